// Segment views of the joining phases move, insert and delete vertices of
// their lines in place and keep their indexes in step with the vertices.
#include "gis/topology/segments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TJoinLine Line(std::vector<TDoubleCoord> c)
{
    TJoinLine l;
    l.Coords = std::move(c);
    return l;
}

TEST(JoinGeometry, PlaneRoutinesOfTheJoiningPhases)
{
    TDoubleCoord x;
    bool on1 = false, on2 = false;
    ASSERT_TRUE(joingeo::IntersectSegments({0, 0}, {10, 0}, {5, -5}, {5, 5}, x, on1, on2));
    EXPECT_EQ(x, (TDoubleCoord {5, 0}));
    EXPECT_TRUE(on1 && on2);
    EXPECT_FALSE(joingeo::IntersectSegments({0, 0}, {10, 0}, {0, 1}, {10, 1}, x, on1, on2));  // parallel
    // Lines that meet beyond the second segment.
    ASSERT_TRUE(joingeo::IntersectSegments({0, 0}, {10, 10}, {0, 4}, {1, 4}, x, on1, on2));
    EXPECT_EQ(x, (TDoubleCoord {4, 4}));
    EXPECT_TRUE(on1);
    EXPECT_FALSE(on2);
    // Touching at an end counts.
    ASSERT_TRUE(joingeo::IntersectSegments({0, 0}, {4, 4}, {4, 4}, {8, 0}, x, on1, on2));
    EXPECT_TRUE(on1 && on2);

    bool on = false;
    double d = 0;
    TDoubleCoord f = joingeo::FootOfPerpendicular({1, 3}, {0, 0}, {4, 4}, on, d);
    EXPECT_NEAR(f.X, 2, 1e-12);
    EXPECT_NEAR(f.Y, 2, 1e-12);
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(on);
    f = joingeo::FootOfPerpendicular({7, 1}, {0, 0}, {4, 0}, on, d);
    EXPECT_EQ(f, (TDoubleCoord {7, 0}));
    EXPECT_FALSE(on);

    EXPECT_TRUE(joingeo::WithinTolerance({0, 0}, {0.3, 0.4}, 0.5));
    EXPECT_FALSE(joingeo::WithinTolerance({0, 0}, {0.35, 0.4}, 0.5));  // each axis within, the distance not

    const TDoubleCoord p = joingeo::PointTowards({0, 0}, {25, 0}, 25.0 / 3, 0);
    EXPECT_NEAR(p.X, 25.0 / 3, 1e-12);
    EXPECT_EQ(joingeo::PointTowards({0, 0}, {25, 0}, 25.0 / 3, 1), (TDoubleCoord {8, 0}));
    EXPECT_EQ(joingeo::PointTowards({0, 0}, {3, 0}, 5, 0), (TDoubleCoord {3, 0}));
}

TEST(Abscissa, MarginsOfAFiveVertexLine)
{
    TJoinLine l = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    struct Case {
        int index;
        bool first, last;
    };
    for (const Case c : {Case {0, true, false}, Case {1, false, false}, Case {3, false, true}}) {
        TAbsc a {&l, c.index};
        EXPECT_EQ(a.IsFirst(), c.first) << c.index;
        EXPECT_EQ(a.IsLast(), c.last) << c.index;
        EXPECT_EQ(a.IsMargin(), c.first || c.last) << c.index;
    }
}

TEST(Abscissa, DividingKeepsTheIndexesOfTheRunInStep)
{
    TJoinLine l = Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    TJoinLine m = Line({{0, 5}, {10, 5}, {20, 5}});
    TAbscSet set;
    set.AppendLine(&l);
    set.AppendLine(&m);
    TAbsc* piece = set.CreateDividedWith(set[1], {15, 0});
    ASSERT_EQ(l.Coords.size(), 5u);
    EXPECT_EQ(l.Coords[2], (TDoubleCoord {15, 0}));
    EXPECT_EQ(set[1].P2(), (TDoubleCoord {15, 0}));
    EXPECT_EQ(piece->Index, 2);
    EXPECT_TRUE(piece->IsNew);
    EXPECT_EQ(set[2].Index, 2);  // not renumbered before the insertion
    set.InsertAbsc(2, piece);
    ASSERT_EQ(set.Count(), 6);
    EXPECT_EQ(set[2].Index, 2);
    EXPECT_EQ(set[3].Index, 3);
    EXPECT_EQ(set[3].P1(), (TDoubleCoord {20, 0}));
    EXPECT_EQ(set[4].Index, 0);  // the other line's run is left alone
    EXPECT_EQ(set[5].Index, 1);
    EXPECT_EQ(set.FirstRunCount(), 4);
    EXPECT_TRUE(set.IsChanged());

    // Deleting removes the segment's first vertex; the run moves down.
    set.DeleteAbsc(2);
    EXPECT_EQ(l.Coords, (std::vector<TDoubleCoord> {{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
    ASSERT_EQ(set.Count(), 5);
    EXPECT_EQ(set[2].Index, 2);
    EXPECT_EQ(set[3].Index, 0);
    EXPECT_FALSE(set.IsChanged());
    set.DeleteAbsc(7);  // beyond the end: nothing
    EXPECT_EQ(set.Count(), 5);

    set.InsertAbsc(99, set.Make(&m, 5));  // beyond the end: appended as it is
    EXPECT_EQ(set[5].Index, 5);
}

TEST(Abscissa, EndPropertiesTellWhereAPieceEnds)
{
    TJoinLine l = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    TJoinLine m = Line({{0, 5}, {1, 5}, {2, 5}, {3, 5}});
    TAbscSet set;
    set.AppendLine(&l);
    set.Append(set.Make(&m, 0));
    set.Append(set.Make(&m, 1));
    set[1].IsNewEnd = true;
    bool e, p, lg;
    set.GiveEndProps(0, e, p, lg);  // the next one is a cut point
    EXPECT_TRUE(!e && !p && lg);
    set.GiveEndProps(1, e, p, lg);
    EXPECT_TRUE(!e && !p && !lg);
    set.GiveEndProps(2, e, p, lg);  // the line's last segment, the next one another line's
    EXPECT_TRUE(e && p && !lg);
    set.GiveEndProps(4, e, p, lg);  // the end of the set, not of the line
    EXPECT_TRUE(e && !p && !lg);
    EXPECT_EQ(set.LastOfRun(3), 4);
    EXPECT_EQ(set.LastOfRun(1), 2);
    EXPECT_TRUE(set.ContainLine(&m));
    TJoinLine other = Line({{0, 0}, {1, 1}});
    EXPECT_FALSE(set.ContainLine(&other));
}

TEST(Abscissa, SnappingOntoPointsAndSegments)
{
    TJoinLine l = Line({{0, 0}, {10, 0.3}});
    TJoinLine old = Line({{-5, 0}, {5, 0}, {10, 0}});
    TAbsc a {&l, 0};
    TAbsc o0 {&old, 0}, o1 {&old, 1};

    // A vertex 0.3 from the old vertex (10, 0): near with snap 0.5, not with 0.2.
    double d = 0;
    TDoubleCoord p;
    EXPECT_TRUE(a.IsJoinedPoint(false, o1, false, 0.5, d, p));
    EXPECT_NEAR(d, 0.3, 1e-12);
    EXPECT_FALSE(a.IsJoinedPoint(false, o1, false, 0.2, d, p));
    a.FixedEnd = true;
    EXPECT_FALSE(a.IsJoinedPoint(false, o1, false, 0.5, d, p));
    EXPECT_FALSE(a.JoinToAbscPoint(false, o1, false, 0.5));
    EXPECT_EQ(l.Coords[1], (TDoubleCoord {10, 0.3}));
    // JoinToPoint moves even a fixed vertex.
    EXPECT_TRUE(a.JoinToPoint(false, {10, 0}, 0.5));
    EXPECT_EQ(l.Coords[1], (TDoubleCoord {10, 0}));

    // A vertex that is a vertex of the old segment never snaps onto it.
    TDoubleCoord foot;
    l.Coords = {{5, 0}, {5, 3}};
    EXPECT_FALSE(a.IsJoinToAbsc(true, o0, 0.5, d, foot));
    EXPECT_FALSE(a.IsJoinToAbsc(true, o1, 0.5, d, foot));

    // A begin 0.3 beside the middle of an old segment moves to its foot and is fixed.
    l.Coords = {{2, 0.3}, {2, 5}};
    a.FixedBegin = false;
    ASSERT_TRUE(a.JoinToAbsc(true, o0, 0.5, foot));
    EXPECT_EQ(foot, (TDoubleCoord {2, 0}));
    EXPECT_EQ(l.Coords[0], (TDoubleCoord {2, 0}));
    EXPECT_TRUE(a.FixedBegin);
    l.Coords[0] = {3, 0.3};
    EXPECT_FALSE(a.JoinToAbsc(true, o0, 0.5, foot));  // fixed: stays
    EXPECT_EQ(l.Coords[0], (TDoubleCoord {3, 0.3}));
}

TEST(Abscissa, RelationOfAPointToASegment)
{
    TJoinLine s = Line({{-10, 0}, {0, 0}, {10, 0}});
    TJoinLine o = Line({{5, 1}, {9.5, 1}, {20, 20}});
    const TAbsc seg {&s, 1};
    struct Case {
        const char* what;
        TDoubleCoord point;
        double snap;
        bool nearPoint, danger;
    };
    const Case cases[] = {
        {"beside the middle", {5, 1}, 2, true, false},
        {"foot 0.5 from the end, 1 beside", {9.5, 1}, 2, true, true},
        {"not below the snap distance", {5, 1}, 1, false, false},
        {"foot outside the segment", {12, 0.5}, 2, false, false},
        {"the vertex before the segment", {-10, 0}, 20, false, false},
    };
    for (const Case& c : cases) {
        o.Coords[0] = c.point;
        const TAbsc other {&o, 0};
        bool nearPoint = true, danger = true;
        TDoubleCoord p, foot;
        seg.RelationToPoint(other, true, c.snap, nearPoint, danger, p, foot);
        EXPECT_EQ(nearPoint, c.nearPoint) << c.what;
        EXPECT_EQ(danger, c.danger) << c.what;
        if (c.nearPoint) {
            EXPECT_EQ(foot, (TDoubleCoord {c.point.X, 0})) << c.what;
        }
    }
    // A point that is a vertex of the segment, and the same segment itself.
    o.Coords[0] = {10, 0};
    bool nearPoint = true, danger = true;
    TDoubleCoord p, foot;
    seg.RelationToPoint(TAbsc {&o, 0}, true, 5, nearPoint, danger, p, foot);
    EXPECT_FALSE(nearPoint);
    seg.RelationToPoint(seg, true, 5, nearPoint, danger, p, foot);
    EXPECT_FALSE(nearPoint);
    EXPECT_TRUE(seg.IsIdenticalTo(seg));
    TJoinLine rev = Line({{10, 0}, {0, 0}});
    EXPECT_TRUE(seg.IsIdenticalTo(TAbsc {&rev, 0}));
}

}  // namespace
