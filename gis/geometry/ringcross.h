#pragma once
// Crossings of an area's boundary ring with a horizontal ray or line: the
// point-in-area test of every area hit test, and the crossings the label
// placement needs to put a label in the middle of an inside stretch.
//
// A ring is the area's vertices in order, V0 ... Vn-1; its edges are
// (V0, V1), ..., (Vn-2, Vn-1) and the closing edge (Vn-1, V0). A ring of
// fewer than 3 vertices has no inside and no crossings. An edge meets the
// ray where IntersectSegments (planegeo.h) finds both on the ray and on the
// edge; a horizontal edge never does. A run of vertices lying exactly on the
// ray's line counts as one crossing when the boundary passes from one side
// of the line to the other there, and as none when it only touches.
#include "gis/geometry/doublecoord.h"

#include <QtGlobal>

#include <cstdint>
#include <span>
#include <vector>

// The positions a crossing routine leaves when it finds nothing.
constexpr double kNoCrossing = 1e20;

// True when p lies strictly inside the ring: the rightward ray from p
// crosses it an odd number of times. A point on the boundary (XYIsOnSegment
// of any edge, with its 1e-4 box and 1e-9 line tolerances) is not inside.
bool CoordIsInsideRing(std::span<const TDoubleCoord> ring, TDoubleCoord p);

// The edges that cross the whole horizontal line through (x, y), counted
// without any run handling (a vertex on the line counts for both its
// edges), and the crossing nearest to x on each side (kNoCrossing if none).
void GiveHorizontalCrossings(std::span<const TDoubleCoord> ring, double& nearestLeft, double& nearestRight,
    double x, double y, int& count);

// The crossings of the rightward ray from (x, y), with runs on the ray's
// line counted as CoordIsInsideRing counts them, and the X of the two
// nearest to x (kNoCrossing if none). A run through V0 is counted as the
// inside test counts it, at the point where the boundary leaves it.
void GiveRightCrossings(std::span<const TDoubleCoord> ring, double& nearest, double& secondNearest, double x,
    double y, int& count);

// A ring prepared for many inside tests: its edges are listed by horizontal
// bands, so that a test reads only the edges near the point's Y instead of
// every edge. CoordIsInside answers exactly as CoordIsInsideRing does.
//
// The prepared ring keeps a view of the vertices, not a copy: the vertices
// must stay in place and unchanged while it is used (an area's vertex view
// is valid until the shape changes). Building it costs one pass over the
// edges; its memory is about 4 bytes per edge and band entry, limited to a
// few entries per edge.
class TPreparedRing {
public:
    TPreparedRing() = default;
    explicit TPreparedRing(std::span<const TDoubleCoord> ring);
    bool CoordIsInside(TDoubleCoord p) const;
    std::span<const TDoubleCoord> Ring() const { return m_ring; }
    // Band entries per edge, for the benchmark's report.
    double EntriesPerEdge() const;

private:
    std::span<const TDoubleCoord> m_ring;
    double m_base = 0;                   // the lower end of the first band
    double m_invHeight = 0;              // 1 / band height
    int m_bands = 0;                     // 0: no index, every edge is read
    std::vector<std::uint32_t> m_start;  // band b lists m_edges[m_start[b] .. m_start[b + 1])
    std::vector<std::uint32_t> m_edges;  // edge i runs from vertex i to vertex i + 1 (or 0)
};
