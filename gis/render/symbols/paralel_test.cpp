/*
 * Checks the parallel line through the tool class, first as a plain function on vertex lists and
 * at the end as a tool with entities for input and output. The geometric tests compare either with
 * points worked out by hand or with a property, such as the distance from the input segment. Two
 * small helpers measure distances, and a third sets up a fresh tool for each call, so no settings
 * carry over between cases.
 */
#include "gis/render/symbols/paralel.h"

#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/symbols/registration.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <numbers>

namespace {

double Dist(TDoubleCoord a, TDoubleCoord b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Taking the vertices by value lets the tests pass braced lists; the vector then converts to the
// span that the const DoIt overload expects.
std::vector<TDoubleCoord> Offset(std::vector<TDoubleCoord> line, double d, bool right, double tol)
{
    TParalel p;
    p.Setup(d, right, tol);
    return p.DoIt(line);
}

// Distance from point p to the segment a-b.
double SegDist(TDoubleCoord p, TDoubleCoord a, TDoubleCoord b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    // The projection of p on the segment as a fraction of its length. Clamping it makes points
    // beyond an end measure to that end, and a zero-length segment measures to a.
    double t = len2 == 0 ? 0 : ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return Dist(p, {a.X + t * dx, a.Y + t * dy});
}

}  // namespace

TEST(Paralel, FewerThanTwoVerticesGiveNothing)
{
    EXPECT_TRUE(Offset({}, 1, true, 0).empty());
    EXPECT_TRUE(Offset({{1, 2}}, 1, true, 0).empty());
}

// Inner vertices of a straight line have an angle of pi, so the corner formula d / sin(pi/2) gives
// exactly d and no vertex is dropped or added.
TEST(Paralel, StraightLineKeepsItsVerticesAtTheDistanceOnTheChosenSide)
{
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {20, 0}, {35, 0}};
    struct Case {
        bool right;
        double y;
    };
    // Travel is along +X, so the right side lies at negative Y.
    for (const Case c : {Case {true, -2.5}, Case {false, 2.5}}) {
        const auto out = Offset(line, 2.5, c.right, 0);
        ASSERT_EQ(out.size(), line.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].X, line[i].X, 1e-9) << i;
            EXPECT_NEAR(out[i].Y, c.y, 1e-9) << i;
        }
    }
}

TEST(Paralel, MitreOutsideAndCornerInsideOfARightAngle)
{
    // A left turn at (10, 0): the right offset runs on the outside, the left
    // one on the inside.
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {10, 10}};
    const double d = 2;
    auto right = Offset(line, d, true, 0);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_NEAR(Dist(right[1], line[1]), d * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(right[1].X, 12, 1e-9);
    EXPECT_NEAR(right[1].Y, -2, 1e-9);
    // The last segment runs along +Y, so its right-hand perpendicular points along +X: (10 + 2,
    // 10).
    EXPECT_NEAR(right[2].X, 12, 1e-9);
    EXPECT_NEAR(right[2].Y, 10, 1e-9);

    auto left = Offset(line, d, false, 0);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_NEAR(left[1].X, 8, 1e-9);
    EXPECT_NEAR(left[1].Y, 2, 1e-9);
}

TEST(Paralel, EveryOffsetSegmentKeepsTheDistanceFromItsSegment)
{
    // A zigzag with turns both ways and of several sharpnesses: each mitred
    // segment lies on the line at distance d from its input segment.
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 3}, {14, -6}, {30, -2}, {31, 9}, {20, 15}};
    for (bool right : {true, false}) {
        const double d = 1.5;
        const auto out = Offset(line, d, right, 0);
        ASSERT_EQ(out.size(), line.size());
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            for (const TDoubleCoord& p : {out[i], out[i + 1]}) {
                const double dx = line[i + 1].X - line[i].X, dy = line[i + 1].Y - line[i].Y;
                // Signed distance from the line through the segment, positive on the right: for a
                // segment along +X it is -Y, so a right offset of 1.5 at Y = -1.5 gives +1.5. Both
                // ends are tested, so a corner must fit the segment before it and the one after
                // it.
                const double across = ((p.X - line[i].X) * dy - (p.Y - line[i].Y) * dx) / std::hypot(dx, dy);
                EXPECT_NEAR(across, right ? d : -d, 1e-9) << "segment " << i << " right " << right;
            }
        }
    }
}

TEST(Paralel, ToleranceGivesACircularJoinAtTheDistance)
{
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {10, 10}};
    const double d = 2;
    const auto out = Offset(line, d, true, 10);
    // Trunc((pi/2) / (2 arccos 0.9)) + 2 = 3 points on the arc.
    ASSERT_EQ(out.size(), 5u);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(Dist(out[k], line[1]), d, 1e-9) << k;
    // The arc starts perpendicular to the incoming segment and, at out[3], ends perpendicular to
    // the outgoing one.
    EXPECT_NEAR(out[1].X, 10, 1e-9);
    EXPECT_NEAR(out[1].Y, -2, 1e-9);
    EXPECT_NEAR(out[3].X, 12, 1e-9);
    EXPECT_NEAR(out[3].Y, 0, 1e-9);
    // The chord between arc points stays within the tolerance of d from the arc.
    for (int k = 1; k < 3; ++k) {
        // Two arc points are 45 degrees apart, so the middle of their chord lies 2 cos(22.5°) =
        // 1.848 from the corner. The gap of 0.152 is within the allowed 0.2.
        const TDoubleCoord mid {(out[k].X + out[k + 1].X) / 2, (out[k].Y + out[k + 1].Y) / 2};
        EXPECT_LE(d - Dist(mid, line[1]), d * 0.10 + 1e-12);
    }
    // A slight turn whose chord is below the tolerance gets one point at d.
    const auto slight = Offset({{0, 0}, {10, 0}, {20, 0.5}}, d, true, 10);
    // The line turns by about 0.05 radians, so the chord is about 0.1, below 10 percent of 2, and
    // the vertex yields a single point.
    ASSERT_EQ(slight.size(), 3u);
    EXPECT_NEAR(Dist(slight[1], {10, 0}), d, 1e-9);
}

TEST(Paralel, ToleranceIsClampedTo0And99)
{
    const std::vector<TDoubleCoord> line {{0, 0}, {10, 0}, {10, 10}};
    struct Case {
        double given;
        double same;
    };
    // Each out-of-range tolerance must give the same points as the limit it is clamped to;
    // not-a-number goes to 0, not to 99.
    for (const Case c : {Case {150, 99}, Case {-5, 0}, Case {NAN, 0}}) {
        const auto a = Offset(line, 2, true, c.given);
        const auto b = Offset(line, 2, true, c.same);
        ASSERT_EQ(a.size(), b.size()) << c.given;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(Dist(a[i], b[i]), 0, 1e-12) << c.given;
    }
}

TEST(Paralel, ReversalAndRepeatedVertexStayFinite)
{
    // A line that doubles back on itself, and one with a segment of no length. Both have a vertex
    // angle of 0, where a mitre would divide by zero.
    for (const std::vector<TDoubleCoord>& line : {std::vector<TDoubleCoord> {{0, 0}, {10, 0}, {0, 0}},
             std::vector<TDoubleCoord> {{0, 0}, {10, 0}, {10, 0}, {20, 0}}}) {
        for (double tol : {0.0, 10.0}) {
            const auto out = Offset(line, 1, true, tol);
            ASSERT_GE(out.size(), line.size());
            for (const TDoubleCoord& p : out) {
                EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
                // Both lines lie on the segment from (0,0) to (20,0), so a spike running off from
                // a corner would break this bound of one offset distance.
                EXPECT_LE(SegDist(p, {0, 0}, {20, 0}), 1 + 1e-9);
            }
        }
    }
}

TEST(Paralel, AsAToolItTurnsCoordinateChildrenIntoANewEntity)
{
    RegisterSymbolClasses();
    TRectEntity input;
    input.AddElement(new T2DCoordinate(0, 0));
    input.AddElement(new TRectEntity);  // not a vertex: passed over
    input.AddElement(new T2DCoordinate(10, 0));
    input.AddElement(new T2DCoordinate(10, 10));
    TParalel tool;
    tool.Setup(2, true, 0);
    tool.SetInput(&input);
    tool.DoIt();
    // The tool does not free its output, so the test takes ownership here.
    std::unique_ptr<TElement> owned(tool.Output());
    auto* out = dynamic_cast<TRectEntity*>(owned.get());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Count(), 3);
    // The child that was passed over leaves no gap: index 1 is the corner, though it was the third
    // child of the input.
    auto* corner = dynamic_cast<T2DCoordinate*>(out->Get(1));
    ASSERT_NE(corner, nullptr);
    EXPECT_NEAR(corner->GetX(), 12, 1e-9);
    EXPECT_NEAR(corner->GetY(), -2, 1e-9);
    // Drops the tool's pointer to the entity that the unique_ptr will delete.
    tool.SetOutput(nullptr);

    // Fewer than two vertices: an empty entity.
    TRectEntity single;
    single.AddElement(new T2DCoordinate(1, 1));
    tool.SetInput(&single);
    tool.DoIt();
    std::unique_ptr<TElement> empty(tool.Output());
    ASSERT_NE(dynamic_cast<TRectEntity*>(empty.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TRectEntity*>(empty.get())->Count(), 0);
    tool.SetOutput(nullptr);
    // The entity was declared after the tool and so is destroyed before it; the tool must not keep
    // pointing at it.
    tool.SetInput(nullptr);
}
