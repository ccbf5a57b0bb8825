#pragma once
// Plane geometry shared by the whole GIS engine: angles and directions,
// distances, points at a distance, segment intersection and projection, box
// tests, clipping of device lines, the quadrangle test of map sheets and the
// integer power-of-two grid of the quadtree.
//
// Every routine works on plain numbers or TDoubleCoord values, keeps no
// state, allocates nothing and raises on no finite input. Angles are radians
// counted counter-clockwise from the positive X axis; lengths are model
// units (metres). "Round" is rounding to the nearest integer with ties to the
// even neighbour. Comparisons are exact unless a tolerance is named.
#include "gis/geometry/doublecoord.h"

#include <QtGlobal>

class TCoordinate;

// A rectangle and a point in device units (Y grows downwards, Top < Bottom).
struct TRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TPoint {
    qint32 X = 0;
    qint32 Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// ---- the 6-byte real ----
// Text and symbol angles are kept, as they always were, in the 6-byte real
// of the old files and dialogs: a sign, a 39-bit stored mantissa behind an
// implied leading one (40 significant bits, about 12 decimal digits) and an
// 8-bit exponent. Rounding a double to it (ties to even) gives the same
// numbers those angles always had; a magnitude below the format's smallest
// (2^-129) becomes 0.
double RoundToReal48(double x);

// ---- angles and directions ----
// 0..2π with both ends possible: 2π stays 2π, -4π gives 2π.
double NormalizeAngle(double angle);
// 0 <= result < 2π, computed in the 6-byte real.
double NormalizeRealAngle(double angle);
// Degrees to radians, normalised as NormalizeRealAngle.
double DegToRadNormalized(double degrees);
// Direction of (dx, dy) in (0, 2π]: the positive X axis and the zero vector
// give 2π, not 0.
double AngleOfVector(double dx, double dy);
// Distance and direction from p1 to p2; the direction is not normalised
// (it lies between -π/2 and 3π/2).
void GiveDistanceAndAngle(TDoubleCoord p1, TDoubleCoord p2, double& distance, double& angle);
// Arc cosine that takes arguments beyond ±1 as ±1 (6-byte real).
double SafeArcCos(double x);
// The angle 0..π at p2 between the directions to p1 and p3; 0 when p1 or p3
// coincides with p2 within 1e-10 on both axes.
double GiveAngleAtVertex(TDoubleCoord p1, TDoubleCoord p2, TDoubleCoord p3);
double GiveAngleAtVertexCoord(const TCoordinate* c1, const TCoordinate* c2, const TCoordinate* c3);
// p3 lies strictly right (clockwise) of the directed line p1 -> p2; for
// p1 = p2 the line runs along +X.
bool XYIsRightOfLine(TDoubleCoord p1, TDoubleCoord p2, TDoubleCoord p3);
bool CoordIsRightOfLine(const TCoordinate* c1, const TCoordinate* c2, const TCoordinate* c3);
// (x, y) lies strictly left of the directed line (x1, y1) -> (x2, y2).
bool XYIsLeftOfLine(double x1, double y1, double x2, double y2, double x, double y);

// ---- points and distances ----
double GiveDistance(double x1, double y1, double x2, double y2);
bool PointsAreWithinTolerance(double x1, double y1, double x2, double y2, double tolerance);
bool PointsAreEqual(double x1, double y1, double x2, double y2);
// r = p moved by distance in the direction angle; r = p for distances below
// 1e-20 (negative ones included).
void GivePointByDistanceAndAngle(TDoubleCoord p, TDoubleCoord& r, double angle, double distance);
// (x2, y2), or the point maxDistance from (x1, y1) towards it when it is
// farther; then snapped to the grid when grid is not 0.
void GivePointTowards(
    double& x, double& y, double x1, double y1, double x2, double y2, double maxDistance, double grid);
void SwapDoubles(double& a, double& b);
void SwapIntegers(qint32& a, qint32& b);
// Exchange when b < a, so that a <= b afterwards.
void OrderDoubles(double& a, double& b);
void OrderIntegers(qint32& a, qint32& b);

// ---- segments ----
// The bounding boxes of segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4)
// overlap, each widened by the tolerance.
bool SegmentBoxesOverlap(
    double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double tolerance);
// The same with the first segment given by two coordinate elements.
bool SegmentBoxesOverlapCoord(
    const TCoordinate* c1, const TCoordinate* c2, TDoubleCoord p3, TDoubleCoord p4, double tolerance);
// (x, y) lies in the segment's box widened by 1e-4 on every side (the
// widened bounds themselves are outside).
bool XYIsInSegmentBox(double x, double y, double x1, double y1, double x2, double y2);
// In the segment's box and off its line by less than 1e-9, measured
// vertically (horizontally for a vertical segment).
bool XYIsOnSegment(double x, double y, double x1, double y1, double x2, double y2);
// The foot (fx, fy) of the perpendicular from (x, y) to the segment's line,
// whether it lies in the segment's box, and its distance from (x, y).
void GiveFootOfPerpendicular(bool& onSegment, double& fx, double& fy, double x, double y, double x1,
    double y1, double x2, double y2, double& distance);
// The intersection of the lines through segment 1 and segment 2. onFirst
// and onSecond tell whether it lies on each segment (bounds included); when
// parallel is set, x and y mean nothing and both flags are false.
void IntersectSegments(double& x, double& y, bool& parallel, double x1, double y1, double x2, double y2,
    double x3, double y3, double x4, double y4, bool& onFirst, bool& onSecond);
// The two segments meet; touching at an end counts, parallel ones never do.
bool SegmentsIntersect(
    double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// ---- device clipping (Cohen-Sutherland) ----
enum TOutcodeFlag : quint8 { ocLeft = 1, ocRight = 2, ocBottom = 4, ocTop = 8 };
quint8 GiveOutcode(const TRect& rect, qint32 x, qint32 y);
void ClassifySegmentByRect(
    const TRect& rect, qint32 x1, qint32 y1, qint32 x2, qint32 y2, bool& inside, bool& needsClipping);
// The part of the segment inside the rectangle, rounded to integers. The
// point that was moved is always the one outside, so the result may run
// against the input: a segment from inside to outside comes back with its
// inside end second.
void ClipSegmentToRect(const TRect& rect, qint32 x1, qint32 y1, qint32 x2, qint32 y2, qint32& cx1,
    qint32& cy1, qint32& cx2, qint32& cy2, bool& visible);

// ---- quadrangles ----
// Corners 1..4 as quad[0..3], visited as the ring 1, 2, 4, 3; the point is
// inside unless it lies strictly left of an edge (points on an edge are
// inside). Map sheets number them upper-left, upper-right, lower-left,
// lower-right, which makes the ring clockwise.
bool XYIsInsideQuadrangle(const TDoubleCoord quad[4], double x, double y);

// ---- the integer grid of the quadtree ----
// Results beyond the 32-bit range saturate at its ends.
// Trunc(x), minus 1 for x < 0 (-2.0 gives -3).
qint32 GridFloor(double x);
// Trunc(x), plus 1 for x > 0 (2.0 gives 3).
qint32 GridCeil(double x);
// The smallest power of two strictly above n (n >= 0); 1 for n <= 0.
qint32 PowerOfTwoAbove(qint32 n);
qint32 PowerOfTwoAboveReal(double x);
// Round(x) for step <= 0; the largest multiple of step at or below x for
// x > 0; one to two steps below x for x <= 0.
qint32 AlignToGrid(qint32 step, double x);
// A power-of-two interval that covers aMin..aMax.
void GridIntervalForRange(qint32& origin, qint32& width, double aMin, double aMax);
// A grid square over the rectangle: both origins and the larger width.
void GridSquareForRect(
    qint32& originX, qint32& originY, qint32& width, double x1, double y1, double x2, double y2);
// The interval (origin, width) grown by powers of two until it covers
// aMin..aMax; origin = width = 0 is an interval not yet set up. A width that
// would stay 0 is taken as 1, so the result always has a width.
void ExtendGridInterval(
    qint32 origin, qint32 width, qint32& newOrigin, double aMin, double aMax, qint32& newWidth);
