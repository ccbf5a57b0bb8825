// The ring crossing tests: inside, boundary and outside points of rings
// whose boundary touches or runs along the ray, the nearest crossings of the
// label placement, and the prepared ring answering as the plain walk does.
#include "gis/geometry/ringcross.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<TDoubleCoord>;

const Ring kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Each edge cut into k pieces: the same area, more vertices, V0 unchanged.
Ring Subdivided(const Ring& ring, int k)
{
    Ring out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const TDoubleCoord a = ring[i], b = ring[(i + 1) % ring.size()];
        for (int j = 0; j < k; ++j) out.push_back({a.X + (b.X - a.X) * j / k, a.Y + (b.Y - a.Y) * j / k});
    }
    return out;
}

struct InsideCase {
    const char* what;
    Ring ring;
    TDoubleCoord p;
    bool inside;
};

std::vector<InsideCase> InsideCases()
{
    // A square with a notch from below whose tip (5, 5) only touches the
    // line y = 5.
    const Ring spikeFromBelow = {{0, 0}, {4, 0}, {5, 5}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The right side has a vertex at y = 5 where the boundary passes upwards.
    const Ring vertexOnSide = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}};
    // A notch from above with its floor on y = 5 between (7, 5) and (3, 5):
    // the run is entered from above and left above.
    const Ring floorRun = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 5}, {3, 5}, {3, 10}, {0, 10}};
    // A step: the boundary comes up to (10, 5), runs left to (8, 5) and
    // goes on upwards: one crossing.
    const Ring stepRun = {{0, 0}, {10, 0}, {10, 5}, {8, 5}, {8, 10}, {0, 10}};
    // The same rings starting on the ray's line (the run through V0).
    const Ring stepFromV0 = {{10, 5}, {8, 5}, {8, 10}, {0, 10}, {0, 0}, {10, 0}};
    const Ring apexV0 = {{10, 5}, {0, 10}, {0, 0}};
    const Ring notchTipV0 = {{6, 5}, {7, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    const Ring floorFromV0 = {{7, 5}, {3, 5}, {3, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {7, 10}};
    return {
        {"square centre", kSquare, {5, 5}, true},
        {"square right edge", kSquare, {10, 5}, false},
        {"square left edge", kSquare, {0, 5}, false},
        {"square corner", kSquare, {0, 0}, false},
        {"square edge within 1e-9", kSquare, {5, 10 - 5e-10}, false},
        {"square just inside", kSquare, {5, 10 - 1e-8}, true},
        {"square outside right", kSquare, {11, 5}, false},
        {"square outside left", kSquare, {-1, 5}, false},
        {"square outside above", kSquare, {5, 10 + 5e-5}, false},
        {"reversed square", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, {5, 5}, true},
        {"spike touch", spikeFromBelow, {2, 5}, true},
        {"spike tip", spikeFromBelow, {5, 5}, false},
        {"right of the spike", spikeFromBelow, {5.5, 5}, true},
        {"inside the notch", spikeFromBelow, {5, 1}, false},
        {"vertex passing upwards", vertexOnSide, {5, 5}, true},
        {"floor run touched", floorRun, {1, 5}, true},
        {"in the notch above the floor", floorRun, {5, 7}, false},
        {"step run crossed", stepRun, {1, 5}, true},
        {"right of the step", stepRun, {9, 7}, false},
        {"step from V0", stepFromV0, {1, 5}, true},
        {"apex V0 passed", apexV0, {5, 5}, true},
        {"apex V0, outside beyond it", apexV0, {11, 5}, false},
        {"notch tip V0 touched", notchTipV0, {2, 5}, true},
        {"floor from V0 touched", floorFromV0, {1, 5}, true},
        {"floor from V0, in the notch", floorFromV0, {5, 7}, false},
        {"two vertices", {{0, 0}, {10, 10}}, {5, 5}, false},
        {"no vertices", {}, {0, 0}, false},
    };
}

TEST(RingCrossing, InsideBoundaryAndOutside)
{
    for (const InsideCase& c : InsideCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CoordIsInsideRing(c.ring, c.p), c.inside);
        // Cut into more pieces the ring has the same inside; prepared (the
        // pieces make it long enough to be indexed) it answers the same.
        const Ring fine = Subdivided(c.ring, 8);
        EXPECT_EQ(CoordIsInsideRing(fine, c.p), c.inside);
        const TPreparedRing prepared(fine);
        EXPECT_EQ(prepared.CoordIsInside(c.p), c.inside);
        EXPECT_EQ(TPreparedRing(c.ring).CoordIsInside(c.p), c.inside);
    }
}

TEST(RingCrossing, HorizontalCrossings)
{
    struct Case {
        const char* what;
        Ring ring;
        double x, y;
        int count;
        double left, right;
    };
    const Case cases[] = {
        {"square", kSquare, 5, 5, 2, 0, 10},
        {"square from the left", kSquare, -1, 5, 2, kNoCrossing, 0},  // both to the right, 0 nearer
        {"step: the horizontal edge never crosses", {{0, 0}, {10, 0}, {10, 5}, {8, 5}, {8, 10}, {0, 10}}, 1,
            5, 3, 0, 8},
        // The vertex (10, 5) counts for both its edges.
        {"vertex on the line", {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, 5, 5, 3, 0, 10},
        {"two vertices", {{0, 0}, {10, 10}}, 5, 5, 0, kNoCrossing, kNoCrossing},
        {"line beside", kSquare, 5, 20, 0, kNoCrossing, kNoCrossing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double left = -1, right = -1;
        int count = -1;
        GiveHorizontalCrossings(c.ring, left, right, c.x, c.y, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(RingCrossing, RightCrossings)
{
    struct Case {
        const char* what;
        Ring ring;
        double x, y;
        int count;
        double nearest, second;
    };
    const Case cases[] = {
        {"square from the left", kSquare, -1, 5, 2, 0, 10},
        {"square from inside", kSquare, 5, 5, 1, 10, kNoCrossing},
        {"square from the right", kSquare, 11, 5, 0, kNoCrossing, kNoCrossing},
        {"spike touch counts nothing", {{0, 0}, {4, 0}, {5, 5}, {6, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 5, 1,
            10, kNoCrossing},
        {"floor run touched", {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 5}, {3, 5}, {3, 10}, {0, 10}}, -1, 5,
            2, 0, 10},
        {"step run crossed where it leaves the line", {{0, 0}, {10, 0}, {10, 5}, {8, 5}, {8, 10}, {0, 10}},
            -1, 5, 2, 0, 8},
        // The run through V0 at (10, 5)..(8, 5) is counted once, where the
        // walk leaves it.
        {"step from V0", {{10, 5}, {8, 5}, {8, 10}, {0, 10}, {0, 0}, {10, 0}}, -1, 5, 2, 0, 8},
        {"apex V0", {{10, 5}, {0, 10}, {0, 0}}, -1, 5, 2, 0, 10},
        {"notch tip V0 touched", {{6, 5}, {7, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, -1, 5, 2, 0,
            10},
        {"two vertices", {{0, 0}, {10, 10}}, -1, 5, 0, kNoCrossing, kNoCrossing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double nearest = -1, second = -1;
        int count = -1;
        GiveRightCrossings(c.ring, nearest, second, c.x, c.y, count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(nearest, c.nearest);
        EXPECT_EQ(second, c.second);
    }
}

// A star-shaped ring on an integer grid: many vertices share a Y with the
// test points, edges run along the test lines, points fall on edges.
Ring GridStar(std::mt19937& rng, int n, int radius)
{
    std::uniform_real_distribution<double> angle(0, 2 * 3.141592653589793);
    std::uniform_int_distribution<int> r(radius / 4, radius);
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (double& a : angles) a = angle(rng);
    std::sort(angles.begin(), angles.end());
    Ring ring;
    for (double a : angles) {
        const double rr = r(rng);
        ring.push_back({std::round(rr * std::cos(a)), std::round(rr * std::sin(a))});
        // Now and then a horizontal edge on the grid.
        if (rng() % 5 == 0) ring.push_back({ring.back().X + double(rng() % 3) - 1, ring.back().Y});
    }
    return ring;
}

TEST(RingCrossing, PreparedRingAnswersAsThePlainWalk)
{
    std::mt19937 rng(45);
    int inside = 0, total = 0;
    for (int round = 0; round < 40; ++round) {
        const int n = 16 + int(rng() % 300);
        const int radius = 8 + int(rng() % 40);
        const Ring ring = GridStar(rng, n, radius);
        const TPreparedRing prepared(ring);
        for (int y = -radius - 1; y <= radius + 1; ++y) {
            for (int x = -radius - 1; x <= radius + 1; ++x) {
                // Grid points meet vertices and runs; the offsets meet the
                // tolerances of the boundary test.
                for (double d : {0.0, 0.5, 5e-5, 2e-4}) {
                    const TDoubleCoord p {x + d, y + (d == 0.5 ? 0.0 : d)};
                    const bool plain = CoordIsInsideRing(ring, p);
                    ASSERT_EQ(prepared.CoordIsInside(p), plain)
                        << "round " << round << " at " << p.X << "," << p.Y;
                    inside += plain;
                    ++total;
                }
            }
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(inside, total / 10);
    EXPECT_LT(inside, total * 9 / 10);
}

TEST(RingCrossing, PreparedRingOfALongRingAndOfSpikes)
{
    // A ring of 10^4 vertices on a circle with a wavy edge, as the forest
    // stands' boundaries are, and points across it.
    Ring ring;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        const double r = 1000 + 30 * std::sin(37 * a);
        ring.push_back({-700000 + r * std::cos(a), -1100000 + r * std::sin(a)});
    }
    const TPreparedRing prepared(ring);
    EXPECT_LE(prepared.EntriesPerEdge(), 4.0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dx(-1100, 1100);
    for (int i = 0; i < 4000; ++i) {
        const TDoubleCoord p {-700000 + dx(rng), -1100000 + dx(rng)};
        ASSERT_EQ(prepared.CoordIsInside(p), CoordIsInsideRing(ring, p)) << p.X << "," << p.Y;
    }
    // A small ring of many vertices has narrow bands: a point on an edge's
    // line just beyond its end, within the boundary's 1e-4 box, often lies
    // in another band than the edge's own extent, and must still be found
    // on the edge.
    Ring small;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * 3.141592653589793 * i / 2000;
        const double r = 0.5 + 0.05 * std::sin(23 * a);
        small.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const TPreparedRing smallPrepared(small);
    int onBoundary = 0;
    for (std::size_t i = 0; i < small.size(); ++i) {
        const TDoubleCoord v = small[i], w = small[(i + 1) % small.size()];
        for (const double s : {-0.05, -0.02, 1.02, 1.05}) {
            const TDoubleCoord p {v.X + (w.X - v.X) * s, v.Y + (w.Y - v.Y) * s};
            const bool plain = CoordIsInsideRing(small, p);
            ASSERT_EQ(smallPrepared.CoordIsInside(p), plain) << i << " " << s;
            // Beyond a convex corner the point lies outside anyway; beyond
            // a concave one only the boundary test keeps it out.
            onBoundary += !plain && CoordIsInsideRing(small, {p.X * 0.999, p.Y * 0.999});
        }
    }
    EXPECT_GT(onBoundary, 100);
    // Long spikes across the whole height: every edge spans every band, so
    // the index takes fewer bands and stays within its budget.
    Ring comb;
    for (int i = 0; i < 200; ++i) {
        comb.push_back({double(i), 0});
        comb.push_back({i + 0.5, 1000});
    }
    comb.push_back({200, -10});
    comb.push_back({0, -10});
    const TPreparedRing combed(comb);
    EXPECT_LE(combed.EntriesPerEdge(), 4.0);
    for (int i = 0; i < 5000; ++i) {
        const TDoubleCoord p {double(rng() % 2010) / 10 - 0.5, double(rng() % 10300) / 10 - 15};
        ASSERT_EQ(combed.CoordIsInside(p), CoordIsInsideRing(comb, p)) << p.X << "," << p.Y;
    }
}

}  // namespace
