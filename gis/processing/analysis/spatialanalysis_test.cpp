// Whether two geometries relate, and how (Inside).
#include "gis/processing/analysis/spatialanalysis.h"

#include "gis/processing/analysis/analysis_test.h"

namespace {

using namespace analysistest;

// Gtest builds a new fixture for each test, so the tool starts every test with its default flags
// and tolerance. Within one test it is shared by all cases, and what one call leaves in it is
// still there for the next.
class SpatialAnalysis : public Fixture {
protected:
    // Frees what a case made.
    template <class T> T* Keep(T* g)
    {
        // Takes ownership until the fixture goes. The returned pointer stays good while the vector
        // grows, because only the unique_ptr moves, not the element.
        kept.emplace_back(g);
        return g;
    }
    std::vector<std::unique_ptr<TElement>> kept;
    TSpatialAnalysisTool tool;
};

TEST_F(SpatialAnalysis, NothingPointsAndTextsNeverRelateAndLeaveTheFlagsClear)
{
    TAreaElement* square = Keep(Area(Box(0, 0, 10, 10)));
    TPointElement* inside = Keep(Point(5, 5));
    auto* text = Keep(new TTextElement());
    text->SetMinX(5);
    text->SetMinY(5);
    // Both orders are tried, since Relate picks its predicate by the class of the first geometry
    // and then the second. The point and the text sit at (5,5), well inside the square, so the
    // refusal comes from the class and not from the position.
    TGeometry* cases[][2] = {{nullptr, square}, {square, nullptr}, {inside, square}, {square, inside},
        {inside, Keep(Point(5, 5))}, {text, square}, {square, text}};
    for (auto& c : cases) {
        // Raised before each call: the checks for false below then prove that Relate clears the
        // flags even when it finds no predicate.
        tool.Inside = true;
        tool.Over = true;
        EXPECT_FALSE(tool.Relate(c[0], c[1]));
        EXPECT_FALSE(tool.Inside);
        EXPECT_FALSE(tool.Over);
    }
}

// The near ends (10,0) and (10.5,0.5) are about 0.71 apart, within the tolerance of 1, but each
// projects beyond the end of the other line's segment. The vertex (12,0.5) lies more than 2 from
// the end (10,0), so no test reaches it.
TEST_F(SpatialAnalysis, LinesRelateByVerticesSegmentsAndCrossings)
{
    struct Case {
        const char* what;
        TRing a, b;
        double tolerance;
        bool notEnds;
        bool relate;
    } cases[] = {
        {"crossing", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, 0, false, true},
        {"apart", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, 0, false, false},
        {"within the tolerance", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, 1.5, false, true},
        // A shared end is on the other line's segment at distance 0, even
        // without the vertex test.
        {"shared end", {{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}, 0, true, true},
        // Two ends near each other but on neither segment: only the
        // vertex test finds them, and NotEnds leaves it out.
        {"near ends", {{0, 0}, {10, 0}}, {{10.5, 0.5}, {20, 5}}, 1, false, true},
        {"near ends, NotEnds", {{0, 0}, {10, 0}}, {{10.5, 0.5}, {20, 5}}, 1, true, false},
        {"a vertex near a segment", {{0, 0}, {10, 0}}, {{5, 0.5}, {5, 8}}, 1, true, true},
        {"a vertex off the segment's end", {{0, 0}, {10, 0}}, {{12, 0.5}, {12, 8}}, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tool.Tolerance = c.tolerance;
        tool.NotEnds = c.notEnds;
        EXPECT_EQ(tool.Relate(Keep(Line(c.a)), Keep(Line(c.b))), c.relate);
        EXPECT_EQ(tool.Relate(Keep(Line(c.b)), Keep(Line(c.a))), c.relate);
    }
}

// The corner case runs along y = x + 9.5 and cuts the square between (0,9.5) and (0.5,10). Its
// vertices and its midpoint (-1,8.5) are all outside, so only the boundary crossing relates it and
// Inside stays false.
TEST_F(SpatialAnalysis, ALineInsideAlongOrAcrossAnArea)
{
    TAreaElement* square = Keep(Area(Box(0, 0, 10, 10)));
    struct Case {
        const char* what;
        TRing line;
        bool relate, inside;
    } cases[] = {
        {"inside", {{2, 2}, {8, 8}}, true, true},
        {"a vertex inside", {{5, 5}, {20, 5}}, true, true},
        // Both vertices outside, the midpoint inside.
        {"a midpoint inside", {{-5, 5}, {15, 5}}, true, true},
        {"along the boundary", {{0, 2}, {0, 8}}, true, true},
        // Across a corner: no vertex and no midpoint inside.
        {"across a corner", {{-5, 4.5}, {3, 12.5}}, true, false},
        // Through the corner vertex only: touching does not count.
        {"through a corner", {{-1, 9}, {1, 11}, {20, 11}}, false, false},
        {"outside", {{12, 0}, {12, 10}}, false, false},
        {"one vertex", {{5, 5}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPolyLineElement* line = Keep(Line(c.line));
        EXPECT_EQ(tool.Relate(line, square), c.relate);
        // Read before the next Relate, which clears the flag and sets it anew for the swapped
        // order.
        EXPECT_EQ(tool.Inside, c.inside);
        EXPECT_EQ(tool.Relate(square, line), c.relate);
        EXPECT_EQ(tool.Inside, c.inside);
    }
}

TEST_F(SpatialAnalysis, AreasRelateWhenTheyOverlapNotWhenTheyOnlyTouch)
{
    struct Case {
        const char* what;
        TRing a, b;
        bool relate;
    } cases[] = {
        {"overlapping", Box(0, 0, 10, 10), Box(5, 5, 15, 15), true},
        {"sharing a side", Box(0, 0, 10, 10), Box(10, 0, 20, 10), false},
        {"touching at a corner", Box(0, 0, 10, 10), Box(10, 10, 20, 20), false},
        {"one in the other", Box(0, 0, 10, 10), Box(2, 2, 4, 4), true},
        {"apart", Box(0, 0, 10, 10), Box(11, 0, 20, 10), false},
        // A cross, the reference points placed outside the other.
        {"crossing", Box(0, 4, 20, 6), Box(9, -10, 11, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAreaElement* a = Keep(Area(c.a));
        TAreaElement* b = Keep(Area(c.b));
        // Moves the reference points to x = 2 in the flat box and y = -8 in the tall one, each
        // outside the other box. No vertex lies in the other box either, but side midpoints do:
        // (10,4) of the flat box is within the tall one.
        if (std::string(c.what) == "crossing") {
            a->SetAbsRefX(2);
            b->SetAbsRefY(-8);
        }
        EXPECT_EQ(tool.Relate(a, b), c.relate);
        EXPECT_EQ(tool.Relate(b, a), c.relate);
    }
}

TEST_F(SpatialAnalysis, AHoleKeepsAnAreaFromWhatLiesInIt)
{
    TAreaElement* ring = Keep(Area(Box(0, 0, 30, 30), 1, 1));
    ring->AddHole(Area(Box(10, 10, 20, 20)));
    // The small box and the line's vertices and midpoint all lie in the hole from 10 to 20. The
    // last box reaches x = 25, past the hole's side at 20 and into the solid part, so it relates.
    EXPECT_FALSE(tool.Relate(ring, Keep(Area(Box(12, 12, 18, 18)))));
    EXPECT_FALSE(tool.Relate(Keep(Line({{12, 12}, {18, 18}})), ring));
    EXPECT_TRUE(tool.Relate(ring, Keep(Area(Box(12, 12, 25, 18)))));
}

TEST_F(SpatialAnalysis, AMultiAreaRelatesByAnyOfItsParts)
{
    auto* multi = Keep(new TMultiAreaElement());
    multi->AddAndUpdateRect(Area(Box(0, 0, 10, 10)));
    multi->AddAndUpdateRect(Area(Box(50, 0, 60, 10)));
    multi->RecalculateRect();
    // Overlaps only the second part, from 50 to 60. The box from 20 to 40 in the next check lies
    // in the gap between the parts and must not relate.
    EXPECT_TRUE(tool.Relate(multi, Keep(Area(Box(55, 5, 70, 7)))));
    EXPECT_FALSE(tool.Relate(multi, Keep(Area(Box(20, 0, 40, 10)))));
    EXPECT_TRUE(tool.Relate(Keep(Line({{58, -5}, {58, 5}})), multi));
    EXPECT_TRUE(tool.Inside);
    // Between the parts, inside the multi-area's rectangle.
    EXPECT_FALSE(tool.Relate(Keep(Line({{20, 2}, {40, 2}})), multi));
}

TEST_F(SpatialAnalysis, BoundariesComparedSegmentBySegment)
{
    TPolyLineElement* one = Keep(Line({{5, 5}}));
    TPolyLineElement* cross = Keep(Line({{0, 0}, {10, 10}}));
    // A single vertex makes no segment, so there is nothing to compare even with closing asked
    // for, although (5,5) lies on the other line.
    EXPECT_FALSE(tool.Relate_2PolyElements(one, cross, true, true, true));
    // Overlapping segments count only when asked, and then set Inside.
    TPolyLineElement* along = Keep(Line({{2, 2}, {8, 8}}));
    tool.Inside = false;
    EXPECT_FALSE(tool.Relate_2PolyElements(along, cross, false, false, false));
    EXPECT_FALSE(tool.Inside);
    EXPECT_TRUE(tool.Relate_2PolyElements(along, cross, false, false, true));
    EXPECT_TRUE(tool.Inside);
    // The closing segment of the first, (0,10)-(10,0), crosses the second.
    TPolyLineElement* open = Keep(Line({{10, 0}, {20, 0}, {20, 10}, {0, 10}}));
    // The overlap above left Inside true. It is lowered by hand so that the last check shows a
    // plain crossing does not raise it.
    tool.Inside = false;
    // The top side from (20,10) to (0,10) passes through the end (10,10) of the second line, and
    // such a touch does not count. Only the closing segment crosses it properly, at (5,5).
    EXPECT_FALSE(tool.Relate_2PolyElements(open, cross, false, false, false));
    EXPECT_TRUE(tool.Relate_2PolyElements(open, cross, true, false, false));
    EXPECT_FALSE(tool.Inside);
}

}  // namespace
