#pragma once
// Area building: which area holds a hole.
//
// A hole is the outer boundary of a connected part of a line network (or any
// ring marked as a hole); it goes to the smallest area around it. Sharing a
// boundary line with that area does not keep it out: what counts is whether
// the hole's ring lies inside the area's ring, judged at a place of the hole
// that is not on the area's boundary.
#include "gis/geometry/doublecoord.h"

#include <span>
#include <vector>

// Where a point is with respect to a ring (closed by its last vertex back
// to the first): strictly inside (1), strictly outside (-1) or on the
// boundary within tolerance (0).
int PointInRing(std::span<const TDoubleCoord> ring, TDoubleCoord p, double tolerance);

// Whether ring inner lies inside ring outer: the first vertex of inner that
// is not on outer's boundary decides, then the first midpoint of one of
// inner's segments that is not; a ring that runs wholly along outer's
// boundary (the outline of the area itself) is not inside.
bool RingLiesInside(
    std::span<const TDoubleCoord> inner, std::span<const TDoubleCoord> outer, double tolerance);

// One area or hole offered to AttachHoles: its outer ring, the absolute
// value of its area and its rectangle.
struct THoleCandidate {
    std::span<const TDoubleCoord> Ring;
    double Area = 0;
    bool IsHole = false;
    TDoubleRect Rect;
};

// For every hole, the index of the smallest area (not a hole) that is
// larger than the hole, whose rectangle holds the hole's rectangle and whose
// ring the hole's ring lies inside; -1 for areas and for holes that nothing
// holds. Equal areas are tried in the given order.
std::vector<int> AttachHoles(std::span<const THoleCandidate> areas, double tolerance = 1e-9);
