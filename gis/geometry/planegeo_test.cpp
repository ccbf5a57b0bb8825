// The plane-geometry routines against values worked by hand.
#include "gis/geometry/planegeo.h"

#include "gis/geometry/coordinate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Real48, KeepsFortyBitsAndRoundsTiesToEven)
{
    // 1 + 2^-39 is the last value the format holds next to 1.
    EXPECT_EQ(RoundToReal48(1 + std::ldexp(1.0, -39)), 1 + std::ldexp(1.0, -39));
    EXPECT_EQ(RoundToReal48(1 + std::ldexp(1.0, -41)), 1.0);
    // A tie goes to the even neighbour: 1 + 2^-40 down, 1 + 3 * 2^-40 up.
    EXPECT_EQ(RoundToReal48(1 + std::ldexp(1.0, -40)), 1.0);
    EXPECT_EQ(RoundToReal48(1 + 3 * std::ldexp(1.0, -40)), 1 + std::ldexp(1.0, -38));
    EXPECT_EQ(RoundToReal48(-1 - std::ldexp(1.0, -41)), -1.0);
    // About 12 significant digits survive, not 16.
    EXPECT_NE(RoundToReal48(kPi), kPi);
    EXPECT_NEAR(RoundToReal48(kPi), kPi, 4e-12);
    EXPECT_EQ(RoundToReal48(std::ldexp(1.0, -140)), 0.0);
    EXPECT_EQ(RoundToReal48(0.0), 0.0);
}

TEST(PlaneGeometry, AngleOfVectorGivesTheHalfOpenRangeAboveZero)
{
    struct Case {
        double dx, dy, angle;
    };
    const Case cases[] = {
        {1, 0, 2 * kPi},
        {0, 0, 2 * kPi},
        {-1, 0, kPi},
        {0, 1, kPi / 2},
        {0, -1, 3 * kPi / 2},
        {1, -1, 7 * kPi / 4},
        {1, 1, kPi / 4},
        {-1, 1, 3 * kPi / 4},
        {-1, -1, 5 * kPi / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(AngleOfVector(c.dx, c.dy), c.angle, 1e-15) << c.dx << "," << c.dy;
}

TEST(PlaneGeometry, DistanceAndAngleAreNotNormalised)
{
    struct Case {
        TDoubleCoord to;
        double distance, angle;
    };
    const Case cases[] = {
        {{1, -1}, std::sqrt(2.0), -kPi / 4},
        {{0, -2}, 2, 3 * kPi / 2},
        {{0, 0}, 0, kPi / 2},
        {{-3, 4}, 5, kPi - std::atan(4.0 / 3.0)},
        {{-3, -4}, 5, kPi + std::atan(4.0 / 3.0)},
    };
    for (const Case& c : cases) {
        double d = -1, a = -1;
        GiveDistanceAndAngle({0, 0}, c.to, d, a);
        EXPECT_NEAR(d, c.distance, 1e-15) << c.to.X << "," << c.to.Y;
        EXPECT_NEAR(a, c.angle, 1e-15) << c.to.X << "," << c.to.Y;
    }
}

TEST(PlaneGeometry, NormalisedAngles)
{
    EXPECT_DOUBLE_EQ(NormalizeAngle(-4 * kPi), 2 * kPi);
    EXPECT_DOUBLE_EQ(NormalizeAngle(2 * kPi), 2 * kPi);
    EXPECT_DOUBLE_EQ(NormalizeAngle(0), 0);
    EXPECT_NEAR(NormalizeAngle(5 * kPi), kPi, 1e-14);
    EXPECT_NEAR(NormalizeAngle(-kPi / 2), 3 * kPi / 2, 1e-15);

    EXPECT_NEAR(NormalizeRealAngle(-kPi / 2), 3 * kPi / 2, 1e-11);
    EXPECT_NEAR(NormalizeRealAngle(7 * kPi), kPi, 1e-11);
    // The result is the 6-byte real: whatever comes out survives rounding.
    for (double a : {-kPi / 2, 7 * kPi, 0.3, 1e3, 2 * kPi, -2 * kPi, -1e-13}) {
        const double r = NormalizeRealAngle(a);
        EXPECT_EQ(RoundToReal48(r), r);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 2 * kPi);
    }
    EXPECT_NEAR(DegToRadNormalized(-90), 3 * kPi / 2, 1e-11);
    EXPECT_NEAR(DegToRadNormalized(450), kPi / 2, 1e-11);
}

TEST(PlaneGeometry, ArcCosAndAngleAtVertex)
{
    EXPECT_EQ(SafeArcCos(1.5), 0.0);
    EXPECT_EQ(SafeArcCos(1.0), 0.0);
    EXPECT_NEAR(SafeArcCos(-1.0), kPi, 1e-11);
    EXPECT_NEAR(SafeArcCos(-7.0), kPi, 1e-11);
    EXPECT_NEAR(SafeArcCos(0.5), kPi / 3, 1e-11);
    EXPECT_NEAR(SafeArcCos(0.0), kPi / 2, 1e-11);

    struct Case {
        TDoubleCoord p1, p2, p3;
        double angle;
    };
    const Case cases[] = {
        {{5, 5}, {5, 5}, {9, 1}, 0},                  // p1 on the vertex
        {{0, 0}, {5, 5}, {5 + 5e-11, 5 - 5e-11}, 0},  // p3 within 1e-10
        {{0, 0}, {5, 0}, {10, 0}, kPi},               // straight through
        {{0, 0}, {5, 0}, {5, 3}, kPi / 2},            // right angle
        {{1, 0}, {0, 0}, {1, 1}, kPi / 4},
        {{-1, 0}, {0, 0}, {1, 1}, 3 * kPi / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(GiveAngleAtVertex(c.p1, c.p2, c.p3), c.angle, 1e-11) << c.angle;
}

TEST(PlaneGeometry, SidesOfDirectedLines)
{
    struct Case {
        TDoubleCoord p1, p2, p3;
        bool right, left;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {5, -1}, true, false}, {{0, 0}, {10, 0}, {5, 1}, false, true},
        {{0, 0}, {10, 0}, {20, 0}, false, false},  // on the line: neither
        {{0, 0}, {0, 10}, {1, 5}, true, false},    // up the Y axis
        {{0, 0}, {-10, 0}, {5, 1}, true, false},   // westwards
        {{3, 3}, {3, 3}, {9, 2}, true, false},     // p1 = p2 runs along +X
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XYIsRightOfLine(c.p1, c.p2, c.p3), c.right) << c.p3.X << "," << c.p3.Y;
        EXPECT_EQ(XYIsLeftOfLine(c.p1.X, c.p1.Y, c.p2.X, c.p2.Y, c.p3.X, c.p3.Y), c.left)
            << c.p3.X << "," << c.p3.Y;
    }
}

TEST(PlaneGeometry, CoordinateElementsAreReadThroughTheirAccessors)
{
    // A 3D coordinate and a 2D one; the routines read X and Y only.
    T3DCoordinate a;
    a.SetXY(0, 0);
    a.SetZ(100);
    T2DCoordinate b(5, 0), c(5, 3);
    EXPECT_NEAR(GiveAngleAtVertexCoord(&a, &b, &c), kPi / 2, 1e-11);
    T2DCoordinate below(3, -1), above(3, 1);
    EXPECT_TRUE(CoordIsRightOfLine(&a, &b, &below));
    EXPECT_FALSE(CoordIsRightOfLine(&a, &b, &above));
    EXPECT_TRUE(SegmentBoxesOverlapCoord(&a, &b, {5, 0}, {9, 9}, 0));
    EXPECT_FALSE(SegmentBoxesOverlapCoord(&a, &b, {5.5, 0}, {9, 9}, 0.4));
}

TEST(PlaneGeometry, PointsAndDistances)
{
    EXPECT_EQ(GiveDistance(1, 1, 4, 5), 5);
    EXPECT_TRUE(PointsAreWithinTolerance(0, 0, 0.3, 0.4, 0.5));
    // Both offsets are within, the distance is not.
    EXPECT_FALSE(PointsAreWithinTolerance(0, 0, 0.4, 0.4, 0.5));
    EXPECT_TRUE(PointsAreEqual(1, 2, 1, 2));
    EXPECT_FALSE(PointsAreEqual(1, 2, 1, 2 + 1e-15));

    TDoubleCoord r {-1, -1};
    GivePointByDistanceAndAngle({1, 2}, r, kPi / 2, 3);
    EXPECT_NEAR(r.X, 1, 1e-15);
    EXPECT_NEAR(r.Y, 5, 1e-15);
    GivePointByDistanceAndAngle({1, 2}, r, 0.7, -3);  // negative distance: no move
    EXPECT_EQ(r, (TDoubleCoord {1, 2}));

    struct Towards {
        double x1, y1, x2, y2, maxDistance, grid, x, y;
    };
    const Towards cases[] = {
        {0, 0, 30, 40, 10, 0, 6, 8},     // shortened to 10
        {0, 0, 30, 40, 100, 0, 30, 40},  // within reach
        {0, 0, 0, 0, 0, 0, 0, 0},        // no distance
        {0, 0, 30, 40, 10, 4, 8, 8},     // 6 and 8 snapped to a 4 grid
        {0, 0, 5, 7, 100, 2, 4, 8},      // 2.5 and 3.5 ties to even: 2 and 4
        {0, 0, -5, -7, 100, 2, -4, -8},  // and below zero
    };
    for (const Towards& c : cases) {
        double x = -99, y = -99;
        GivePointTowards(x, y, c.x1, c.y1, c.x2, c.y2, c.maxDistance, c.grid);
        EXPECT_NEAR(x, c.x, 1e-12) << c.x2 << "," << c.y2;
        EXPECT_NEAR(y, c.y, 1e-12) << c.x2 << "," << c.y2;
    }

    double a = 3, b = 1;
    OrderDoubles(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    qint32 i = 7, j = -2;
    OrderIntegers(i, j);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(j, 7);
    SwapIntegers(i, j);
    EXPECT_EQ(i, 7);
    SwapDoubles(a, b);
    EXPECT_EQ(a, 3);
}

TEST(PlaneGeometry, SegmentBoxes)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3, x4, y4, tolerance;
        bool overlap;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 10, 0, 20, 5, 0, true},      // touching at x = 10
        {10, 10, 0, 0, 20, 5, 10.5, 0, 0, false},   // reversed ends, 0.5 apart
        {10, 10, 0, 0, 20, 5, 10.5, 0, 0.5, true},  // bridged by the tolerance
        {0, 0, 10, 10, 0, 11, 10, 12, 0.9, false},  // above
        {0, 11, 10, 12, 0, 0, 10, 10, 0.9, false},  // below
        {0, 11, 10, 12, 0, 0, 10, 10, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentBoxesOverlap(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, c.tolerance), c.overlap)
            << c.x3 << "," << c.y3 << " tol " << c.tolerance;

    struct OnCase {
        double x, y;
        bool inBox, onSegment;
    };
    // The segment (0, 0)-(10, 0).
    const OnCase on[] = {
        {5, 0, true, true},
        {10 + 5e-5, 0, true, true},  // beyond the end but within 1e-4
        {-5e-5, 0, true, true},
        {10 + 1e-4, 0, false, false},  // the widened bound itself is out
        {5, 1e-8, true, false},        // off the line by 1e-8
        {5, 5e-10, true, true},
        {5, 2e-4, false, false},
    };
    for (const OnCase& c : on) {
        EXPECT_EQ(XYIsInSegmentBox(c.x, c.y, 0, 0, 10, 0), c.inBox) << c.x << "," << c.y;
        EXPECT_EQ(XYIsOnSegment(c.x, c.y, 0, 0, 10, 0), c.onSegment) << c.x << "," << c.y;
    }
    // A vertical segment compares X; a sloped one the vertical offset.
    EXPECT_TRUE(XYIsOnSegment(3, 5, 3, 0, 3, 10));
    EXPECT_FALSE(XYIsOnSegment(3 + 2e-9, 5, 3, 0, 3, 10));
    EXPECT_TRUE(XYIsOnSegment(2, 4, 0, 0, 5, 10));
    EXPECT_FALSE(XYIsOnSegment(2, 4 + 2e-9, 0, 0, 5, 10));
}

TEST(PlaneGeometry, FootOfPerpendicular)
{
    struct Case {
        double x, y, x1, y1, x2, y2;
        bool on;
        double fx, fy, distance;
    };
    const Case cases[] = {
        {5, 3, 0, 0, 10, 0, true, 5, 0, 3},                // horizontal
        {15, 3, 0, 0, 10, 0, false, 15, 0, 3},             // beyond the end
        {4, 7, 2, 0, 2, 10, true, 2, 7, 2},                // vertical
        {0, 2, 0, 0, 2, 2, true, 1, 1, std::sqrt(2.0)},    // slope 1
        {4, 0, 0, 0, 2, 2, true, 2, 2, std::sqrt(8.0)},    // onto the end point
        {0, 10, 0, 0, 3, 1, true, 3, 1, std::sqrt(90.0)},  // onto the other end
        {10, 0, 0, 0, 3, 1, false, 9, 3, std::sqrt(10.0)},
    };
    for (const Case& c : cases) {
        bool on = !c.on;
        double fx = -1, fy = -1, d = -1;
        GiveFootOfPerpendicular(on, fx, fy, c.x, c.y, c.x1, c.y1, c.x2, c.y2, d);
        EXPECT_EQ(on, c.on) << c.x << "," << c.y;
        EXPECT_NEAR(fx, c.fx, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(fy, c.fy, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(d, c.distance, 1e-12) << c.x << "," << c.y;
    }
}

TEST(PlaneGeometry, IntersectSegments)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool parallel, onFirst, onSecond;
        double x, y;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 5, -5, 5, 5, false, true, true, 5, 0},
        {0, 0, 10, 0, 0, 1, 10, 1, true, false, false, 0, 0},  // both horizontal
        {0, 0, 10, 10, 0, 10, 10, 0, false, true, true, 5, 5},
        {0, 0, 10, 10, 20, 0, 20, 5, false, false, false, 20, 20},             // lines meet beyond both
        {0, 0, 10, 10, 0, 1, 10, 11, true, false, false, 0, 0},                // sloped and parallel
        {100, 100, 110, 100, 105, 90, 105, 100, false, true, true, 105, 100},  // touching at an end
        {5, -5, 5, 5, 0, 0, 10, 0, false, true, true, 5, 0},                   // only the second horizontal
        {0, 0, 10, 0, 20, -5, 20, 5, false, false, true, 20, 0},
        // The ray of the ring tests: horizontal first segment, far end 1e20.
        {3, 5, 1e20, 5, 10, 0, 10, 10, false, true, true, 10, 5},
        {3, 5, 1e20, 5, 0, 0, 0, 10, false, false, true, 0, 5},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        bool parallel = !c.parallel, onFirst = true, onSecond = true;
        IntersectSegments(x, y, parallel, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, onFirst, onSecond);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " x " << c.x3
                                        << "," << c.y3 << "-" << c.x4 << "," << c.y4);
        EXPECT_EQ(parallel, c.parallel);
        EXPECT_EQ(onFirst, c.onFirst);
        EXPECT_EQ(onSecond, c.onSecond);
        if (!c.parallel) {
            EXPECT_NEAR(x, c.x, 1e-9);
            EXPECT_NEAR(y, c.y, 1e-9);
        }
        EXPECT_EQ(SegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.onFirst && c.onSecond);
    }
}

TEST(PlaneGeometry, DeviceClipping)
{
    const TRect r {0, 0, 100, 50};
    EXPECT_EQ(GiveOutcode(r, 50, 25), 0);
    EXPECT_EQ(GiveOutcode(r, -1, 51), ocLeft | ocBottom);
    EXPECT_EQ(GiveOutcode(r, 101, -1), ocRight | ocTop);
    EXPECT_EQ(GiveOutcode(r, 100, 50), 0);  // the edges are inside

    struct Classify {
        qint32 x1, y1, x2, y2;
        bool inside, needsClipping;
    };
    const Classify classes[] = {
        {10, 10, 90, 40, true, false},
        {10, 10, 150, 40, false, true},
        {-10, 10, -20, 40, false, false},  // both left: nothing visible
        {-10, -10, 150, 60, false, true},
    };
    for (const Classify& c : classes) {
        bool inside = !c.inside, needs = !c.needsClipping;
        ClassifySegmentByRect(r, c.x1, c.y1, c.x2, c.y2, inside, needs);
        EXPECT_EQ(inside, c.inside) << c.x1 << "," << c.y1;
        EXPECT_EQ(needs, c.needsClipping) << c.x1 << "," << c.y1;
    }

    struct Clip {
        qint32 x1, y1, x2, y2;
        bool visible;
        qint32 cx1, cy1, cx2, cy2;
    };
    const Clip clips[] = {
        {10, 10, 90, 40, true, 10, 10, 90, 40},    // inside: unchanged
        {50, 25, 150, 25, true, 100, 25, 50, 25},  // inside to outside: inside end second
        {150, 25, 50, 25, true, 100, 25, 50, 25},  // outside to inside
        // Through both sides: the left end moves to (0, 12.5), then the
        // ends are exchanged and the right one moves to (100, 37.5); both
        // halves round to the even neighbour.
        {-50, 0, 150, 50, true, 100, 38, 0, 12},
        {50, -20, 50, 80, true, 50, 50, 50, 0},       // vertical through top and bottom
        {-10, 60, 200, 70, false, -10, 60, 200, 70},  // below: nothing moves
        {-10, 40, 20, 80, false, 0, 53, 20, 80},      // misses the corner
    };
    for (const Clip& c : clips) {
        qint32 x1 = -7, y1 = -7, x2 = -7, y2 = -7;
        bool visible = !c.visible;
        ClipSegmentToRect(r, c.x1, c.y1, c.x2, c.y2, x1, y1, x2, y2, visible);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(x1, c.cx1);
        EXPECT_EQ(y1, c.cy1);
        EXPECT_EQ(x2, c.cx2);
        EXPECT_EQ(y2, c.cy2);
    }
}

TEST(PlaneGeometry, QuadrangleOfAMapSheet)
{
    // 1 upper left, 2 upper right, 3 lower left, 4 lower right; a skewed
    // sheet so that the edges are not the axes.
    const TDoubleCoord quad[4] = {{0, 10}, {10, 12}, {1, 0}, {11, 2}};
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {5, 6, true}, {0.5, 5, true},                        // on the left edge (0,10)-(1,0)
        {5, 11, true},                                       // on the top edge
        {0, 10, true},                                       // a corner
        {0.4, 5, false},                                     // just left of the left edge
        {5, 11.01, false}, {12, 5, false}, {6, 0.9, false},  // under the bottom edge (1,0)-(11,2)
    };
    for (const Case& c : cases)
        EXPECT_EQ(XYIsInsideQuadrangle(quad, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(PlaneGeometry, IntegerGrid)
{
    struct FloorCeil {
        double x;
        qint32 floor, ceil;
    };
    const FloorCeil fc[] = {
        {-2, -3, -2},
        {2, 2, 3},
        {0, 0, 0},
        {2.5, 2, 3},
        {-2.5, -3, -2},
        {1e12, 2147483647, 2147483647},
        {-1e12, -2147483647 - 1, -2147483647 - 1},
    };
    for (const FloorCeil& c : fc) {
        EXPECT_EQ(GridFloor(c.x), c.floor) << c.x;
        EXPECT_EQ(GridCeil(c.x), c.ceil) << c.x;
    }
    struct Pow {
        qint32 n, p;
    };
    const Pow pows[] = {{0, 1}, {-5, 1}, {1, 2}, {4, 8}, {7, 8}, {128, 256}, {1 << 29, 1 << 30}};
    for (const Pow& c : pows) EXPECT_EQ(PowerOfTwoAbove(c.n), c.p) << c.n;
    EXPECT_EQ(PowerOfTwoAboveReal(100), 128);
    EXPECT_EQ(PowerOfTwoAboveReal(1), 4);
    EXPECT_EQ(PowerOfTwoAboveReal(0.5), 2);

    struct Align {
        qint32 step;
        double x;
        qint32 aligned;
    };
    const Align aligns[] = {
        {4, 7.5, 4},
        {4, 0, -4},
        {4, -8, -12},
        {4, -7.5, -12},
        {4, 8, 8},
        {0, 2.5, 2},
        {-1, 3.5, 4},
    };
    for (const Align& c : aligns) EXPECT_EQ(AlignToGrid(c.step, c.x), c.aligned) << c.step << " " << c.x;
}

TEST(PlaneGeometry, GridIntervalsCoverTheirRange)
{
    struct Interval {
        double aMin, aMax;
        qint32 origin, width;
    };
    const Interval cases[] = {
        {7.5, 8.5, 4, 8},   // 4..8 misses 8.5: the width doubles
        {1, 2, 0, 4},       // width 4 at origin 0 covers
        {-3.5, -1, -8, 8},  // width 4, origin one to two steps below
        {0, 0, -1, 1},
    };
    for (const Interval& c : cases) {
        qint32 origin = 99, width = 99;
        GridIntervalForRange(origin, width, c.aMin, c.aMax);
        EXPECT_EQ(origin, c.origin) << c.aMin << ".." << c.aMax;
        EXPECT_EQ(width, c.width) << c.aMin << ".." << c.aMax;
        EXPECT_LE(origin, c.aMin);
        EXPECT_GE(origin + width, c.aMax);
    }

    qint32 ox = 0, oy = 0, w = 0;
    GridSquareForRect(ox, oy, w, 8.5, 100, 7.5, 130);  // X given in reverse
    EXPECT_EQ(ox, 4);
    // Y: 30 -> GridCeil 31 -> 32, origin 96; 96..128 misses 130: 64.
    EXPECT_EQ(oy, 96);
    EXPECT_EQ(w, 64);

    struct Extend {
        qint32 origin, width;
        double aMin, aMax;
        qint32 newOrigin, newWidth;
    };
    const Extend ext[] = {
        {0, 8, 1, 7, 0, 8},       // covered: unchanged
        {0, 8, -3, 7, -8, 32},    // down by 8 * ((0 - -4) div 8 + 1); 8 * P2A((9 + 8) div 8 + 1)
        {0, 8, 1, 20, 0, 32},     // up: 8 * P2A(21 div 8 + 1)
        {0, 0, 2.5, 5.5, 2, 16},  // set up as 2, 4, then 4 * P2A((7 - 2) div 4 + 1)
        {0, 0, 5.5, 5.5, 5, 4},   // a point is set up without width: it grows from 1
    };
    for (const Extend& c : ext) {
        qint32 origin = 99, width = 99;
        ExtendGridInterval(c.origin, c.width, origin, c.aMin, c.aMax, width);
        EXPECT_EQ(origin, c.newOrigin) << c.origin << "+" << c.width << " " << c.aMin << ".." << c.aMax;
        EXPECT_EQ(width, c.newWidth) << c.origin << "+" << c.width << " " << c.aMin << ".." << c.aMax;
        EXPECT_LE(origin, c.aMin);
        EXPECT_GE(origin + width, c.aMax);
    }
}

}  // namespace
