// The join rules snap a new line onto the lines around it and mark where
// both have to be cut.
#include "gis/topology/joinrules.h"

#include <gtest/gtest.h>

namespace {

// A joining step: the new line first, then every segment of the old lines.
struct Step {
    std::deque<TJoinLine> lines;
    TAbscSet set;
    TJoinLine* Add(std::vector<TDoubleCoord> c)
    {
        TJoinLine& l = lines.emplace_back();
        l.Coords = std::move(c);
        set.AppendLine(&l);
        return &l;
    }
};

TJoinRuleSettings Snap(double d, bool onlyEnds = false)
{
    TJoinRuleSettings s;
    s.SnapDistance = d;
    s.OnlyEnds = onlyEnds;
    return s;
}

TEST(PointToPoint, EndMovesOntoTheNearestOldVertexAndTheFirstWinsTies)
{
    {
        Step s;
        TJoinLine* l = s.Add({{0, 0}, {10, 0}});
        s.Add({{10.4, 0}, {10.4, 5}});   // 0.4 away
        s.Add({{10.3, 0}, {10.3, -5}});  // 0.3 away: nearer
        JoinPointToPoint(s.set, Snap(0.5));
        EXPECT_EQ(l->Coords[1], (TDoubleCoord {10.3, 0}));
        EXPECT_TRUE(s.set[0].FixedEnd);
    }
    {
        Step s;
        TJoinLine* l = s.Add({{0, 0}, {10, 0}});
        s.Add({{10, 0.3}, {10, 5}});
        s.Add({{10, -0.3}, {10, -5}});  // as near: the first found stays the target
        JoinPointToPoint(s.set, Snap(0.5));
        EXPECT_EQ(l->Coords[1], (TDoubleCoord {10, 0.3}));
    }
    {
        Step s;  // the old line's inner vertex counts, its begin only as a line's first vertex
        TJoinLine* l = s.Add({{0.2, 0}, {10, 0}});
        TJoinLine* old = s.Add({{-5, 5}, {0, 0}, {5, 5}});
        JoinPointToPoint(s.set, Snap(0.5));
        EXPECT_EQ(l->Coords[0], (TDoubleCoord {0, 0}));
        EXPECT_EQ(old->Coords.size(), 3u);  // old lines are not changed by this rule
    }
}

TEST(PointToPoint, OnlyEndsLeavesInnerVerticesAlone)
{
    for (const bool onlyEnds : {false, true}) {
        Step s;
        TJoinLine* l = s.Add({{0, 0}, {5, 0.2}, {10, 0}});
        s.Add({{5, 0}, {5, -5}});
        JoinPointToPoint(s.set, Snap(0.5, onlyEnds));
        EXPECT_EQ(l->Coords[1], (onlyEnds ? TDoubleCoord {5, 0.2} : TDoubleCoord {5, 0})) << onlyEnds;

        Step t;  // the same for the point-to-segment rule
        TJoinLine* m = t.Add({{0, 0}, {5, 0.2}, {10, 0}});
        t.Add({{3, 0}, {7, 0}});
        TJoinRuleSettings st = Snap(0.5, onlyEnds);
        st.DivideOldLine = true;
        JoinNewPointOldAbsc(t.set, st);
        EXPECT_EQ(m->Coords[1], (onlyEnds ? TDoubleCoord {5, 0.2} : TDoubleCoord {5, 0})) << onlyEnds;
    }
}

TEST(NewPointOldAbsc, EndNearTheMiddleOfAnOldSegmentDividesIt)
{
    Step s;
    TJoinLine* l = s.Add({{5, 0.3}, {5, 10}});
    TJoinLine* old = s.Add({{0, 0}, {10, 0}});
    TJoinRuleSettings st = Snap(0.5);
    st.DivideOldLine = true;
    JoinNewPointOldAbsc(s.set, st);
    EXPECT_EQ(l->Coords[0], (TDoubleCoord {5, 0}));
    EXPECT_TRUE(s.set[0].FixedBegin);
    EXPECT_EQ(old->Coords, (std::vector<TDoubleCoord> {{0, 0}, {5, 0}, {10, 0}}));
    ASSERT_EQ(s.set.Count(), 3);
    EXPECT_TRUE(s.set[2].IsNew);
    EXPECT_EQ(s.set[2].Index, 1);

    // The segment rule keeps that vertex as a cut point of the old line.
    JoinAbscAbsc(s.set, {});
    ASSERT_EQ(s.set.Count(), 3);
    EXPECT_TRUE(s.set[2].IsNewEnd);
    EXPECT_EQ(old->Coords.size(), 3u);
}

TEST(NewAbscOldPoint, OldVertexBesideANewSegmentBecomesItsVertex)
{
    {
        Step s;
        TJoinLine* l = s.Add({{0, 0}, {10, 0}});
        TJoinLine* old = s.Add({{4, 0.2}, {4, 5}});
        JoinNewAbscOldPoint(s.set, Snap(0.5));
        EXPECT_EQ(
            l->Coords, (std::vector<TDoubleCoord> {{0, 0}, {4, 0.2}, {10, 0}}));  // the point, not its foot
        ASSERT_EQ(s.set.FirstRunCount(), 2);
        EXPECT_TRUE(s.set[1].IsNewEnd);
        EXPECT_EQ(old->Coords[0], (TDoubleCoord {4, 0.2}));
    }
    {
        Step s;  // nearer to the segment's end than to its line: dangerous, ignored
        TJoinLine* l = s.Add({{0, 0}, {10, 0}});
        s.Add({{9.9, 0.2}, {9.9, 5}});
        JoinNewAbscOldPoint(s.set, Snap(0.5));
        EXPECT_EQ(l->Coords.size(), 2u);
    }
    {
        Step s;  // several points: nearest foot first
        TJoinLine* l = s.Add({{0, 0}, {10, 0}});
        s.Add({{7, 0.1}, {7, 5}});
        s.Add({{3, -0.1}, {3, -5}});
        JoinNewAbscOldPoint(s.set, Snap(0.5));
        EXPECT_EQ(l->Coords, (std::vector<TDoubleCoord> {{0, 0}, {3, -0.1}, {7, 0.1}, {10, 0}}));
        EXPECT_EQ(s.set.FirstRunCount(), 3);
        EXPECT_EQ(s.set[2].Index, 2);
    }
}

TEST(PointsLine, EqualDistancesKeepTheirArrivalOrder)
{
    TJoinLine a, b, c;
    a.Coords = {{1, 1}, {0, 0}};
    b.Coords = {{1, -1}, {0, 0}};
    c.Coords = {{0.5, 1}, {0, 0}};
    TPointsLine pl({0, 0});
    pl.AddPoint(nullptr, true, {9, 9});
    const TAbsc sa {&a, 0}, sb {&b, 0}, sc {&c, 0};
    pl.AddPoint(&sa, true, {1, 0});
    pl.AddPoint(&sb, true, {1, 0});
    pl.AddPoint(&sc, true, {0.5, 0});
    ASSERT_EQ(pl.Count(), 3);
    EXPECT_EQ(pl[0].Line, &c);
    EXPECT_EQ(pl[1].Line, &a);
    EXPECT_EQ(pl[2].Line, &b);
    EXPECT_EQ(pl.StartDist(2), 1);
}

TEST(AbscAbsc, CrossingSegmentsAreBothCutAtOnePoint)
{
    Step s;
    TJoinLine* l = s.Add({{0, 0}, {10, 0}});
    TJoinLine* old = s.Add({{5, -5}, {5, 5}});
    JoinAbscAbsc(s.set, {});
    EXPECT_EQ(l->Coords, (std::vector<TDoubleCoord> {{0, 0}, {5, 0}, {10, 0}}));
    EXPECT_EQ(old->Coords, (std::vector<TDoubleCoord> {{5, -5}, {5, 0}, {5, 5}}));
    ASSERT_EQ(s.set.Count(), 4);
    EXPECT_TRUE(s.set[1].IsNewEnd);
    EXPECT_EQ(s.set[1].Line, l);
    EXPECT_TRUE(s.set[3].IsNewEnd);
    EXPECT_EQ(s.set[3].Line, old);
    EXPECT_EQ(s.set[3].Index, 1);
}

TEST(AbscAbsc, SharedVerticesBecomeCutPoints)
{
    struct Case {
        const char* what;
        std::vector<TDoubleCoord> line, old;
        std::vector<bool> cuts;  // IsNewEnd of every position afterwards
    };
    const Case cases[] = {
        {"an inner vertex of both", {{0, 0}, {5, 0}, {10, 1}}, {{5, -5}, {5, 0}, {6, 5}},
            {false, true, false, true}},
        {"L's end on an inner vertex of the old line", {{0, 0}, {5, 0}}, {{5, -5}, {5, 0}, {6, 5}},
            {false, false, true}},
        {"the old line's end on an inner vertex of L", {{0, 0}, {5, 0}, {10, 1}}, {{5, -5}, {5, 0}},
            {false, true, false}},
        {"end to end: nothing", {{0, 0}, {5, 0}}, {{5, -5}, {5, 0}}, {false, false}},
    };
    for (const Case& c : cases) {
        Step s;
        s.Add(c.line);
        s.Add(c.old);
        JoinAbscAbsc(s.set, {});
        ASSERT_EQ(s.set.Count(), int(c.cuts.size())) << c.what;
        for (int i = 0; i < s.set.Count(); ++i)
            EXPECT_EQ(s.set[i].IsNewEnd, c.cuts[size_t(i)]) << c.what << " " << i;
    }
}

TEST(AbscAbsc, DuplicatedSegmentsAreMarkedForRemoval)
{
    {
        Step s;  // the same stretch the other way round
        s.Add({{0, 0}, {5, 0}, {10, 0}, {10, 5}});
        TJoinLine* old = s.Add({{10, -5}, {10, 0}, {5, 0}, {0, 0}, {-5, -5}});
        JoinAbscAbsc(s.set, {});
        const TAbsc& dup1 = s.set[0];
        const TAbsc& dup2 = s.set[1];
        EXPECT_TRUE(dup1.IsDeleted && dup1.Swap);
        EXPECT_TRUE(dup2.IsDeleted && dup2.Swap);
        ASSERT_NE(dup1.NewAbscissa, nullptr);
        EXPECT_EQ(dup1.NewAbscissa->Line, old);
        EXPECT_EQ(dup1.NewAbscissa->Index, 2);
        EXPECT_FALSE(s.set[2].IsDeleted);
        EXPECT_TRUE(s.set[2].IsNewEnd);  // L goes on alone after the shared stretch
        // The old line is cut where the shared stretch leaves it: before (10,0)->(5,0)...
        EXPECT_TRUE(s.set[4].IsNewEnd);
        // ...and after (5,0)->(0,0), where L's first segment began.
        EXPECT_TRUE(s.set[6].IsNewEnd);
    }
    {
        Step s;  // the same direction
        s.Add({{0, 0}, {5, 0}, {5, 5}});
        TJoinLine* old = s.Add({{-5, 0}, {0, 0}, {5, 0}, {10, 0}});
        JoinAbscAbsc(s.set, {});
        EXPECT_TRUE(s.set[0].IsDeleted);
        EXPECT_FALSE(s.set[0].Swap);
        EXPECT_EQ(s.set[0].NewAbscissa->Line, old);
        EXPECT_TRUE(s.set[3].IsNewEnd);  // old (0,0)->(5,0) starts a piece
        EXPECT_TRUE(s.set[4].IsNewEnd);  // ...and (5,0)->(10,0) the next one
    }
}

TEST(AbscAbsc, SelfTestCutsALineAtItsOwnCrossing)
{
    for (const bool self : {false, true}) {
        Step s;
        TJoinLine* l = s.Add({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}});
        TJoinRuleSettings st;
        st.SelfTest = self;
        JoinAbscAbsc(s.set, st);
        if (!self) {
            EXPECT_EQ(l->Coords.size(), 5u);
            continue;
        }
        EXPECT_EQ(l->Coords,
            (std::vector<TDoubleCoord> {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}, {5, -5}}));
        int cuts = 0;
        for (int i = 0; i < s.set.Count(); ++i) cuts += s.set[i].IsNewEnd;
        EXPECT_EQ(cuts, 2);
        for (int i = 0; i < s.set.Count(); ++i) EXPECT_EQ(s.set[i].Index, i);
    }
}

TEST(FirstLine, DegenerateSegmentsAreDeleted)
{
    Step s;
    TJoinLine* l = s.Add({{0, 0}, {0, 0}, {5, 0}, {5.1, 0}, {10, 0}});
    DeleteZeroAbscInFirstLine(s.set, 0);
    EXPECT_EQ(l->Coords, (std::vector<TDoubleCoord> {{0, 0}, {5, 0}, {5.1, 0}, {10, 0}}));
    DeleteZeroAbscInFirstLine(s.set, 0.2);
    EXPECT_EQ(l->Coords, (std::vector<TDoubleCoord> {{0, 0}, {5.1, 0}, {10, 0}}));
    for (int i = 0; i < s.set.Count(); ++i) EXPECT_EQ(s.set[i].Index, i);
}

TEST(DivideAbscs, LongSegmentsEndInEqualPieces)
{
    Step s;
    TJoinLine* l = s.Add({{0, 0}, {25, 0}, {25, 5}});
    DivideAbscs(s.set, 10, 0, true);
    ASSERT_EQ(l->Coords.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.set[i].Length(), 25.0 / 3, 1e-9) << i;
    EXPECT_TRUE(s.set[1].IsNewEnd && s.set[2].IsNewEnd);
    EXPECT_FALSE(s.set[3].IsNew);

    // A rounding grid coarser than the segment leaves no room for a vertex:
    // the segment stays whole (dividing on would never end).
    Step t;
    TJoinLine* m = t.Add({{0, 0}, {0.4, 0}});
    DivideAbscs(t.set, 0.1, 1, false);
    EXPECT_EQ(m->Coords.size(), 2u);
}

}  // namespace
