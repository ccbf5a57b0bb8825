/*
 * Works out angles, distances, segment relations, device clipping and quadtree intervals from the
 * numbers passed in, so calls may come in any order. Angles from DegToRadNormalized pass through
 * NormalizeRealAngle and are cut to 40 significant bits at each step, while AngleOfVector stays in
 * full doubles. The routines that take TCoordinate pointers read the coordinates and hand them to
 * the plain-number versions. Clipping is steered by the edge bits of GiveOutcode. The grid
 * routines build on one another, from GridFloor, GridCeil and PowerOfTwoAbove up to whole
 * intervals, and saturate instead of wrapping.
 */
#include "gis/geometry/planegeo.h"

#include "gis/geometry/coordinate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Pascal's Int: the whole part, towards zero, as a real.
double IntPart(double x) { return std::trunc(x); }

// Round, ties to even, into the 32-bit range (a NaN gives 0).
qint32 ClampToInt32(double v)
{
    // A NaN fails both comparisons below and would reach the cast, which is undefined for a value
    // that does not fit.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<qint32>::max();
    if (v <= -2147483648.0) return std::numeric_limits<qint32>::min();
    return qint32(v);
}

qint32 RoundInt32(double v) { return ClampToInt32(std::nearbyint(v)); }

qint32 TruncInt32(double v) { return ClampToInt32(std::trunc(v)); }

qint32 SaturateInt32(qint64 v)
{
    return qint32(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

}  // namespace

double RoundToReal48(double x)
{
    // Infinities and NaN pass through unchanged, because frexp gives no usable exponent for them.
    if (x == 0 || !std::isfinite(x)) return x;
    int exp = 0;
    const double m = std::frexp(x, &exp);  // 0.5 <= |m| < 1
    // The smallest 6-byte real is 2^-128 (exponent byte 1, bias 129);
    // anything smaller is stored as 0.
    if (exp < -127) return 0.0;
    // Scaling |m| by 2^40 puts it between 2^39 and 2^40, so rounding to a whole number keeps
    // exactly 40 significant bits. For x = 1, m is 0.5 and exp is 1: 2^39 is scaled back by 2^-39
    // and gives 1.
    return std::ldexp(std::nearbyint(std::ldexp(m, 40)), exp - 40);
}

// ---- angles and directions ----

double NormalizeAngle(double angle)
{
    // The magnitude is reduced first and the sign applied last: -π/2 becomes π/2 and then 2π - π/2
    // = 3π/2. The strict comparison below leaves a full turn as it is.
    double t = std::abs(angle);
    if (t > kTwoPi) t = t - IntPart(t / kTwoPi) * kTwoPi;
    return angle < 0 ? kTwoPi - t : t;
}

double NormalizeRealAngle(double angle)
{
    const double a = RoundToReal48(angle);
    // IntPart cuts towards zero, so the remainder keeps the sign of a and a negative one needs one
    // more turn: -90 degrees leaves -π/2, which becomes 3π/2.
    double r = RoundToReal48(a - IntPart(a / kTwoPi) * kTwoPi);
    if (r < 0) r = RoundToReal48(r + kTwoPi);
    return r;
}

double DegToRadNormalized(double degrees) { return NormalizeRealAngle(degrees * kPi / 180.0); }

double AngleOfVector(double dx, double dy)
{
    // A vertical direction has no finite dy / dx, so it is settled before the division.
    if (dx == 0) {
        if (dy > 0) return kPi / 2;
        if (dy < 0) return 3 * kPi / 2;
        return kTwoPi;
    }
    // atan covers only -π/2..π/2, the right half plane. Adding π serves the left half: (-1, 1)
    // gives -π/4 + π = 3π/4. Adding 2π lifts the fourth quadrant above 0, and the last step takes
    // it off again where it was too much: (1, 1) gives 9π/4, then π/4.
    double a = std::atan(dy / dx);
    a += dx < 0 ? kPi : kTwoPi;
    if (a > kTwoPi) a -= kTwoPi;
    return a;
}

void GiveDistanceAndAngle(TDoubleCoord p1, TDoubleCoord p2, double& distance, double& angle)
{
    const double dx = p2.X - p1.X;
    const double dy = p2.Y - p1.Y;
    if (dx == 0) {
        // Coinciding points also come here, with distance 0 and direction π/2, unlike
        // AngleOfVector, which gives 2π for them.
        angle = dy >= 0 ? kPi / 2 : 3 * kPi / 2;
        distance = std::abs(dy);
        return;
    }
    angle = std::atan(dy / dx);
    // Nothing is added for dx > 0, so (1, -1) gives -π/4 and not 7π/4.
    if (dx < 0) angle += kPi;
    distance = std::sqrt(dx * dx + dy * dy);
}

double SafeArcCos(double x)
{
    // Rounding comes before the limit tests, so a cosine such as 1 - 1e-15 becomes 1 and gives an
    // exact 0 instead of a tiny angle.
    const double v = RoundToReal48(x);
    if (v >= 1) return 0.0;
    if (v <= -1) return RoundToReal48(kPi);
    // |v| is below 1 here, so the root is not 0. For v = 0.5 the quotient is about 0.577, its arc
    // tangent π/6 and the result π/3.
    return RoundToReal48(kPi / 2 - std::atan(v / std::sqrt(1 - v * v)));
}

double GiveAngleAtVertex(TDoubleCoord p1, TDoubleCoord p2, TDoubleCoord p3)
{
    const auto same = [](TDoubleCoord a, TDoubleCoord b) {
        return std::abs(a.X - b.X) < 1e-10 && std::abs(a.Y - b.Y) < 1e-10;
    };
    // This keeps a zero length out of the division below.
    if (same(p1, p2) || same(p3, p2)) return 0.0;
    const double ax = p1.X - p2.X, ay = p1.Y - p2.Y;
    const double bx = p3.X - p2.X, by = p3.Y - p2.Y;
    // The dot product over both lengths is the cosine. Rounding can push it slightly past ±1,
    // which SafeArcCos accepts. Exchanging p1 and p3 gives the same angle, so the turning
    // direction is lost.
    const double cosine = (ax * bx + ay * by) / (std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by));
    return SafeArcCos(cosine);
}

bool XYIsRightOfLine(TDoubleCoord p1, TDoubleCoord p2, TDoubleCoord p3)
{
    const double a = AngleOfVector(p2.X - p1.X, p2.Y - p1.Y);
    // This is the signed distance of p3 from the line, positive on the left. For (0, 0) -> (1, 0)
    // and p3 = (0, -1) it is about -1, so p3 lies right.
    return std::sin(a) * (p1.X - p3.X) - std::cos(a) * (p1.Y - p3.Y) < 0;
}

double GiveAngleAtVertexCoord(const TCoordinate* c1, const TCoordinate* c2, const TCoordinate* c3)
{
    return GiveAngleAtVertex(c1->DoubleCoord(), c2->DoubleCoord(), c3->DoubleCoord());
}

bool CoordIsRightOfLine(const TCoordinate* c1, const TCoordinate* c2, const TCoordinate* c3)
{
    return XYIsRightOfLine(c1->DoubleCoord(), c2->DoubleCoord(), c3->DoubleCoord());
}

bool XYIsLeftOfLine(double x1, double y1, double x2, double y2, double x, double y)
{
    // The cross product of the line's direction and the vector to the point, multiplied out; it
    // needs no trigonometry. For (0, 0) -> (1, 0) and (0, 1) it is 1, so the point lies left.
    return (y1 - y2) * x + (x2 - x1) * y + (x1 * y2 - x2 * y1) > 0;
}

// ---- points and distances ----

double GiveDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

bool PointsAreWithinTolerance(double x1, double y1, double x2, double y2, double tolerance)
{
    // The axis tests reject distant points before the square root is taken. The last test makes
    // the region a circle: an offset of (3, 3) passes both axes at tolerance 4 but is 4.24 away.
    return std::abs(x1 - x2) <= tolerance && std::abs(y1 - y2) <= tolerance
        && GiveDistance(x1, y1, x2, y2) <= tolerance;
}

bool PointsAreEqual(double x1, double y1, double x2, double y2) { return x1 == x2 && y1 == y2; }

void GivePointByDistanceAndAngle(TDoubleCoord p, TDoubleCoord& r, double angle, double distance)
{
    if (distance < 1e-20) {
        r = p;
        return;
    }
    r = {p.X + distance * std::cos(angle), p.Y + distance * std::sin(angle)};
}

void GivePointTowards(
    double& x, double& y, double x1, double y1, double x2, double y2, double maxDistance, double grid)
{
    const double d = GiveDistance(x1, y1, x2, y2);
    // The test d > 0 prevents a division by zero when both points coincide and maxDistance is
    // negative.
    if (d > 0 && d > maxDistance) {
        x = x1 + (x2 - x1) * maxDistance / d;
        y = y1 + (y2 - y1) * maxDistance / d;
    } else {
        x = x2;
        y = y2;
    }
    // Snapping follows the shortening, so the result can end up beyond maxDistance: from (0, 0)
    // towards (10, 0) with maxDistance 5 and grid 3, x goes from 5 to 6.
    if (grid != 0) {
        x = std::nearbyint(x / grid) * grid;
        y = std::nearbyint(y / grid) * grid;
    }
}

void SwapDoubles(double& a, double& b) { std::swap(a, b); }
void SwapIntegers(qint32& a, qint32& b) { std::swap(a, b); }

void OrderDoubles(double& a, double& b)
{
    if (b < a) std::swap(a, b);
}

void OrderIntegers(qint32& a, qint32& b)
{
    if (b < a) std::swap(a, b);
}

// ---- segments ----

bool SegmentBoxesOverlap(
    double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double tolerance)
{
    // The parameters are copies, so the caller's end points keep their order.
    OrderDoubles(x1, x2);
    OrderDoubles(y1, y2);
    OrderDoubles(x3, x4);
    OrderDoubles(y3, y4);
    // The tolerance is the largest gap allowed between the two boxes, counted once: 0..1 and
    // 1.5..2 overlap at 0.5 but not at 0.4.
    if (y3 > y2 + tolerance || y1 > y4 + tolerance) return false;
    if (x3 > x2 + tolerance || x1 > x4 + tolerance) return false;
    return true;
}

bool SegmentBoxesOverlapCoord(
    const TCoordinate* c1, const TCoordinate* c2, TDoubleCoord p3, TDoubleCoord p4, double tolerance)
{
    return SegmentBoxesOverlap(
        c1->GetX(), c1->GetY(), c2->GetX(), c2->GetY(), p3.X, p3.Y, p4.X, p4.Y, tolerance);
}

bool XYIsInSegmentBox(double x, double y, double x1, double y1, double x2, double y2)
{
    // The margin gives the box of a horizontal or vertical segment some thickness; with strict
    // comparisons it would otherwise hold no point.
    constexpr double tol = 1e-4;
    return x > std::min(x1, x2) - tol && x < std::max(x1, x2) + tol && y > std::min(y1, y2) - tol
        && y < std::max(y1, y2) + tol;
}

bool XYIsOnSegment(double x, double y, double x1, double y1, double x2, double y2)
{
    // The tests below measure against the endless line, so the box must first limit the point to
    // the segment's extent.
    if (!XYIsInSegmentBox(x, y, x1, y1, x2, y2)) return false;
    if (std::abs(x2 - x1) < 1e-9) return std::abs(x - x1) < 1e-9;
    return std::abs((y - y1) - (y2 - y1) * (x - x1) / (x2 - x1)) < 1e-9;
}

void GiveFootOfPerpendicular(bool& onSegment, double& fx, double& fy, double x, double y, double x1,
    double y1, double x2, double y2, double& distance)
{
    // Steep and level lines are treated apart, because k or its counterpart -1 / k would grow
    // without bound. A segment shrunk to a point takes this first branch.
    if (std::abs(x2 - x1) < 1e-9) {
        fx = x1;
        fy = y;
    } else if (std::abs(y2 - y1) < 1e-9) {
        fx = x;
        fy = y1;
    } else {
        const double k = (y2 - y1) / (x2 - x1);
        const double m = -1 / k;
        // The segment's line, slope k, meets the perpendicular, slope m. Their slopes have
        // opposite signs and differ by at least 2, so the divisor is not 0. For (0, 0)-(2, 2) and
        // the point (2, 0), k = 1 and m = -1 give the foot (1, 1).
        fx = (y1 - y + m * x - k * x1) / (m - k);
        fy = (x1 - x - k * y + m * y1) / (m - k);
    }
    onSegment = XYIsInSegmentBox(fx, fy, x1, y1, x2, y2);
    // The distance is to the line, even when onSegment is false.
    distance = GiveDistance(fx, fy, x, y);
}

namespace {

// The intersection value v lies in the closed range of a and b.
bool InRange(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

void IntersectSegments(double& x, double& y, bool& parallel, double x1, double y1, double x2, double y2,
    double x3, double y3, double x4, double y4, bool& onFirst, bool& onSecond)
{
    onFirst = false;
    onSecond = false;
    parallel = false;
    // (x1, y1) becomes the origin.
    x2 -= x1;
    y2 -= y1;
    x3 -= x1;
    y3 -= y1;
    x4 -= x1;
    y4 -= y1;
    // A line that is not horizontal is X = k * Y + q.
    const bool horizontal1 = std::abs(y2) <= 1e-20;
    const bool horizontal2 = std::abs(y4 - y3) <= 1e-20;
    double k1 = 0, q1 = 0, k2 = 0, q2 = 0;
    if (!horizontal1) {
        k1 = x2 / y2;
        q1 = 0;  // the line passes through the origin
    }
    if (!horizontal2) {
        k2 = (x4 - x3) / (y4 - y3);
        q2 = x3 - k2 * y3;
    }
    x = 0;
    y = 0;
    if (horizontal1 && horizontal2) {
        parallel = true;
    } else if (horizontal1) {
        y = 0;
        x = k2 * y + q2;
    } else if (horizontal2) {
        y = y3;
        x = k1 * y + q1;
    } else {
        // Equating k1 * Y + q1 and k2 * Y + q2 gives Y = (q2 - q1) / d. The limit tests multiply
        // by d rather than divide, so d = 0 counts as parallel. For (0, 0)-(2, 2) and (0, 2)-(2,
        // 0), k1 = 1, k2 = -1 and q2 = 2 give d = 2 and the point (1, 1).
        const double d = k1 - k2;
        if (std::abs(d) > 1e17) {
            parallel = true;
        } else if (std::abs(q2 - q1) >= std::abs(1e20 * d)
            || std::abs(k1 * q2 - k2 * q1) >= std::abs(1e20 * d)) {
            parallel = true;
        } else {
            y = (q2 - q1) / d;
            x = (k1 * q2 - k2 * q1) / d;
        }
    }
    if (!parallel) {
        // One axis is enough, as the point already lies on the line: Y varies along any line that
        // is not horizontal, and X serves for the others. This must run before the origin is moved
        // back.
        onFirst = horizontal1 ? InRange(x, 0, x2) : InRange(y, 0, y2);
        onSecond = horizontal2 ? InRange(x, x3, x4) : InRange(y, y3, y4);
    }
    x += x1;
    y += y1;
}

bool SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    double x, y;
    bool parallel, onFirst, onSecond;
    IntersectSegments(x, y, parallel, x1, y1, x2, y2, x3, y3, x4, y4, onFirst, onSecond);
    return !parallel && onFirst && onSecond;
}

// ---- device clipping ----

quint8 GiveOutcode(const TRect& rect, qint32 x, qint32 y)
{
    quint8 code = 0;
    // Points on an edge get no bit, so all four edges belong to the rectangle.
    if (x < rect.Left)
        code |= ocLeft;
    else if (x > rect.Right)
        code |= ocRight;
    if (y > rect.Bottom)
        code |= ocBottom;
    else if (y < rect.Top)
        code |= ocTop;
    return code;
}

void ClassifySegmentByRect(
    const TRect& rect, qint32 x1, qint32 y1, qint32 x2, qint32 y2, bool& inside, bool& needsClipping)
{
    const quint8 c1 = GiveOutcode(rect, x1, y1);
    const quint8 c2 = GiveOutcode(rect, x2, y2);
    inside = c1 == 0 && c2 == 0;
    // A shared bit puts both ends beyond the same edge. Without one the segment may still miss:
    // for a rectangle 0..10 on both axes, (-5, 4)-(4, -5) passes its corner, and only
    // ClipSegmentToRect finds that out.
    needsClipping = !inside && (c1 & c2) == 0;
}

void ClipSegmentToRect(const TRect& rect, qint32 x1, qint32 y1, qint32 x2, qint32 y2, qint32& cx1,
    qint32& cy1, qint32& cx2, qint32& cy2, bool& visible)
{
    // Cuts are kept in doubles so that rounding does not build up from pass to pass; only the
    // outcodes and the final result use rounded values.
    double ax = x1, ay = y1, bx = x2, by = y2;
    visible = false;
    // Each pass puts the outside point on one more edge line; four passes
    // settle any segment, the bound only guards against a value that does
    // not settle (a NaN cannot arise from integer input).
    for (int pass = 0; pass < 16; ++pass) {
        quint8 ca = GiveOutcode(rect, RoundInt32(ax), RoundInt32(ay));
        quint8 cb = GiveOutcode(rect, RoundInt32(bx), RoundInt32(by));
        if (ca == 0 && cb == 0) {
            visible = true;
            break;
        }
        if ((ca & cb) != 0) break;
        // After this exchange the first point is the outside one, so only that end needs moving
        // below.
        if (ca == 0) {
            std::swap(ax, bx);
            std::swap(ay, by);
            std::swap(ca, cb);
        }
        // A vertical segment has no slope. Left and right need no case, since both ends would
        // share that bit and the loop would have ended.
        if (bx - ax == 0) {
            if (ca & ocBottom)
                ay = rect.Bottom;
            else if (ca & ocTop)
                ay = rect.Top;
            continue;
        }
        // A slope of 0 cannot reach the divisions for bottom and top, because a level segment
        // beyond either edge shares the bit at both ends. With Right = 10, (5, 5)-(15, 5) is
        // exchanged, then cut to (10, 5)-(5, 5).
        const double s = (by - ay) / (bx - ax);
        if (ca & ocLeft) {
            ay = ay + (rect.Left - ax) * s;
            ax = rect.Left;
        } else if (ca & ocRight) {
            ay = ay + (rect.Right - ax) * s;
            ax = rect.Right;
        } else if (ca & ocBottom) {
            ax = ax + (rect.Bottom - ay) / s;
            ay = rect.Bottom;
        } else if (ca & ocTop) {
            ax = ax + (rect.Top - ay) / s;
            ay = rect.Top;
        }
    }
    // The outputs are written even when visible is false; they then hold the points where the loop
    // stopped, so visible must be tested first.
    cx1 = RoundInt32(ax);
    cy1 = RoundInt32(ay);
    cx2 = RoundInt32(bx);
    cy2 = RoundInt32(by);
}

// ---- quadrangles ----

bool XYIsInsideQuadrangle(const TDoubleCoord quad[4], double x, double y)
{
    // The last two corners change places because the stored order would cross itself.
    const TDoubleCoord ring[4] = {quad[0], quad[1], quad[3], quad[2]};
    for (int i = 0; i < 4; ++i) {
        const TDoubleCoord a = ring[i];
        const TDoubleCoord b = ring[(i + 1) % 4];
        // One edge with the point on its left is enough to reject it, which requires a convex ring
        // running clockwise with Y upwards.
        if (XYIsLeftOfLine(a.X, a.Y, b.X, b.Y, x, y)) return false;
    }
    return true;
}

// ---- the integer grid ----

qint32 GridFloor(double x)
{
    // The 64-bit value leaves room for the step below the smallest qint32. -2.5 gives -3 and 2.5
    // gives 2.
    const qint64 t = TruncInt32(x);
    return SaturateInt32(x < 0 ? t - 1 : t);
}

qint32 GridCeil(double x)
{
    const qint64 t = TruncInt32(x);
    return SaturateInt32(x > 0 ? t + 1 : t);
}

qint32 PowerOfTwoAbove(qint32 n)
{
    if (n <= 0) return 1;
    // In 64 bits p can pass 2^30 without overflow. 7 gives 8 and 8 gives 16; from 2^30 upwards the
    // result saturates at 2147483647, which is no power of two.
    qint64 p = 1;
    while (p <= n) p <<= 1;
    return SaturateInt32(p);
}

// GridCeil has already moved up before the strict step, so 2.9 gives 4 but 3.0 gives 8.
qint32 PowerOfTwoAboveReal(double x) { return PowerOfTwoAbove(GridCeil(x)); }

qint32 AlignToGrid(qint32 step, double x)
{
    if (step <= 0) return RoundInt32(x);
    // Integer division truncates towards zero, as the grid always did.
    if (x > 0) return SaturateInt32(qint64(TruncInt32(x) / step) * step);
    // With step 8, -3 becomes -4, then 0 - 1 steps, giving -8; -8 becomes -9, then -1 - 1 steps,
    // giving -16. Zero takes this path too and gives -8.
    return SaturateInt32((qint64(GridFloor(x) / step) - 1) * step);
}

void GridIntervalForRange(qint32& origin, qint32& width, double aMin, double aMax)
{
    width = PowerOfTwoAboveReal(std::abs(aMax - aMin));
    origin = AlignToGrid(width, aMin);
    // Aligning moves the origin below aMin, which can leave aMax outside. For 5..9 the width is 8
    // and the origin 0, so 9 lies beyond 8 and the width becomes 16.
    if (aMax > double(origin) + double(width)) width = SaturateInt32(qint64(width) * 2);
}

void GridSquareForRect(
    qint32& originX, qint32& originY, qint32& width, double x1, double y1, double x2, double y2)
{
    OrderDoubles(x1, x2);
    OrderDoubles(y1, y2);
    qint32 widthX = 0, widthY = 0;
    GridIntervalForRange(originX, widthX, x1, x2);
    GridIntervalForRange(originY, widthY, y1, y2);
    // Each origin was aligned to its own axis width and stays put; the larger width only extends
    // the shorter axis upwards.
    width = std::max(widthX, widthY);
}

void ExtendGridInterval(
    qint32 origin, qint32 width, qint32& newOrigin, double aMin, double aMax, qint32& newWidth)
{
    bool justSet = false;
    if (origin == 0 && width == 0) {
        origin = GridFloor(aMin);
        width = GridCeil(std::abs(aMax - aMin));
        justSet = true;
    }
    // An interval just set up must not return here, as its width still has to be multiplied by a
    // power of two below.
    if (!justSet && aMin >= origin && aMax <= double(origin) + double(width)) {
        newOrigin = origin;
        newWidth = width;
        return;
    }
    // An interval of no width cannot be divided into (a point interval set
    // up above has none): it grows from a width of 1.
    if (width <= 0) width = 1;
    const qint64 w = width;
    qint64 o = origin;
    // The origin moves down by whole widths, so the old interval stays one cell of the new one.
    // With origin 0, width 8 and aMin = -3, GridFloor gives -4 and the origin becomes -8.
    if (aMin < origin) o = origin - w * ((qint64(origin) - GridFloor(aMin)) / w + 1);
    newOrigin = SaturateInt32(o);
    // Including the old upper end keeps the old interval covered even when aMax is lower.
    const double top = std::max(aMax, double(origin) + double(width));
    // Continuing with aMax = 5, top is 8 and GridCeil makes it 9; (9 + 8) / 8 + 1 = 3 widths are
    // raised to 4, so the new interval is -8..24.
    newWidth = SaturateInt32(w * PowerOfTwoAbove(SaturateInt32((qint64(GridCeil(top)) - o) / w + 1)));
}
