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

// A uniform grid over rectangles for point look-ups: each rectangle is
// listed in every cell it overlaps, so a look-up reads one cell.
class TRectGrid {
public:
    explicit TRectGrid(std::span<const TDoubleRect> rects);
    // The indices of the rectangles that hold p (closed), in ascending order.
    void At(TDoubleCoord p, std::vector<int>& found) const;

private:
    std::span<const TDoubleRect> m_rects;
    TDoubleRect m_extent;
    int m_nx = 0;
    int m_ny = 0;
    double m_cellW = 1;
    double m_cellH = 1;
    std::vector<int> m_start;  // CSR offsets per cell
    std::vector<int> m_items;
    int CellX(double x) const;
    int CellY(double y) const;
};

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
