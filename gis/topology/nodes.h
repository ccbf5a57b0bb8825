#pragma once
// Nodes and branches of a planar line network: the order of the line ends
// around a node and the values a face walk sums.
//
// A branch is one end of a line as seen from the node it stands at. The
// branches of a node are kept counter-clockwise from due east; turning to
// the next branch is an index step, and following a line to its other node
// and turning there walks around a face of the network with the face on the
// right.
#include "gis/geometry/doublecoord.h"

#include <span>

// The direction of the vector (dx, dy) in radians counter-clockwise from the
// positive X axis, in [0, 2π): due east is 0, a direction a hair below east
// is just below 2π (never 2π itself), the zero vector gives 0.
double BranchAngle(double dx, double dy);

// The one order of branch directions around a node, counter-clockwise from
// due east: -1 when a comes before b, 1 when after, 0 for the same
// direction. Decided on the vectors themselves (half plane, then the sign
// of the cross product), so directions that differ are never tied by the
// rounding of an angle, also right above and right below east. Branches of
// the same direction keep the order in which they were filed.
int CompareBranchDirections(TDoubleCoord a, TDoubleCoord b);

// The direction in which a line leaves its end: from the end vertex to the
// first following vertex that is not at the same place (vertex 0 to 1 from
// that end unless a vertex repeats). (0, 0) when every vertex is at one
// place or there are fewer than two.
TDoubleCoord BranchDirection(std::span<const TDoubleCoord> coords, bool fromBegin);

// The angle of the line at its end (BranchAngle of BranchDirection).
double BranchLineAngle(std::span<const TDoubleCoord> coords, bool fromBegin);

// The mean direction in which a line leaves its end: for at most three
// vertices BranchLineAngle; otherwise the mean of the angles of the first
// (vertex count div 2) + 1 segments counted from that end, each weighted by
// its length. The angles are taken within half a turn of the first
// segment's, so that segments on both sides of east average to east and
// not to west; the result is in [0, 2π).
double BranchMeanAngle(std::span<const TDoubleCoord> coords, bool fromBegin);

// The trapezoid sum of an open line walked from its begin (fromBegin) or
// from its end: the sum of (x2 - x1) · (y2 + y1) / 2 over its segments,
// with every coordinate taken relative to origin. Summed over the lines of a
// closed walk it is the signed area of the ring, positive for a clockwise
// ring whatever the origin; an origin near the ring keeps the digits that
// coordinates of a national grid would otherwise eat.
double SubAreaValue(std::span<const TDoubleCoord> coords, bool fromBegin, TDoubleCoord origin = {});
