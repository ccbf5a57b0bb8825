/*
 * Finds a point for an area's label and lets another placer be plugged in. PlaceAreaLabel asks the
 * current placer and falls back to the rectangle's centre when it throws. The default rule tries
 * that centre first, then scans horizontal lines, sorts their crossings with all rings and keeps
 * the middle of the widest stretch. The installed placer is one process-wide pointer.
 */
#include "gis/geometry/labelplacer.h"

#include "gis/geometry/planegeo.h"
#include "gis/geometry/ringcross.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Null stands for the default placer.
TAreaLabelPlacer g_placer = nullptr;

// Horizontal lines tried when the centre is outside the area.
constexpr int kScanLines = 15;

TDoubleCoord Centre(const TDoubleRect& r) { return {(r.MinX + r.MaxX) / 2, (r.MinY + r.MaxY) / 2}; }

bool OnRingEdge(std::span<const TDoubleCoord> ring, TDoubleCoord p)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The last vertex joins back to the first, so the closing edge is tested too.
        const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
        if (XYIsOnSegment(p.X, p.Y, a.X, a.Y, b.X, b.Y)) return true;
    }
    return false;
}

bool InsideArea(const TAreaRings& rings, TDoubleCoord p)
{
    if (!CoordIsInsideRing(rings.Outer, p)) return false;
    for (std::span<const TDoubleCoord> hole : rings.Holes)
        if (hole.size() >= 3 && (CoordIsInsideRing(hole, p) || OnRingEdge(hole, p))) return false;
    return true;
}

bool LineTouchesVertex(const TAreaRings& rings, double y)
{
    for (const TDoubleCoord& c : rings.Outer)
        if (c.Y == y) return true;
    for (std::span<const TDoubleCoord> hole : rings.Holes)
        for (const TDoubleCoord& c : hole)
            if (c.Y == y) return true;
    return false;
}

// Every crossing of the ring with the line at y right of x, two at a time
// from the crossing routine. The line passes no vertex, so each crossing is
// one edge.
void CollectCrossings(std::span<const TDoubleCoord> ring, double x, double y, std::vector<double>& xs)
{
    if (ring.size() < 3) return;
    for (std::size_t guard = 0; guard <= ring.size(); ++guard) {
        double nearest, second;
        int count;
        GiveRightCrossings(ring, nearest, second, x, y, count);
        if (count == 0) return;
        xs.push_back(nearest);
        if (count >= 2) xs.push_back(second);
        if (count <= 2) return;
        const double last = count >= 2 ? second : nearest;
        // Steps just past the last stored crossing so it is not found again; beyond 1000 the
        // relative part exceeds 1e-9, giving 1e-6 at 1e6.
        x = last + std::max(1e-9, std::abs(last) * 1e-12);
    }
}

}  // namespace

TDoubleCoord DefaultAreaLabelPoint(const TAreaRings& rings)
{
    const TDoubleRect rect = BoundsOf(rings.Outer);
    const TDoubleCoord centre = Centre(rect);
    if (rings.Outer.size() < 3 || InsideArea(rings, centre)) return centre;
    const double height = rect.MaxY - rect.MinY;
    // Written negated so that a NaN height also ends here.
    if (!(height > 0)) return centre;
    double bestWidth = 0;
    TDoubleCoord best = centre;
    std::vector<double> xs;
    const double start = rect.MinX - 1;
    for (int i = 1; i <= kScanLines; ++i) {
        // Sixteenths of the height keep off the bottom and top edges. Eight nudges add at most 36
        // steps, about 0.027 of the height, less than the 0.0625 between lines.
        double y = rect.MinY + height * i / (kScanLines + 1);
        // A line through a vertex would meet runs and touches; a slightly
        // moved one meets plain edges only.
        for (int nudge = 1; nudge <= 8 && LineTouchesVertex(rings, y); ++nudge)
            y += height * 0.0007548776662466927 * nudge;
        xs.clear();
        CollectCrossings(rings.Outer, start, y, xs);
        for (std::span<const TDoubleCoord> hole : rings.Holes) CollectCrossings(hole, start, y, xs);
        std::sort(xs.begin(), xs.end());
        // From outside, crossings alternate between entering and leaving: outer 0 and 10 with hole
        // 4 and 6 sort to 0, 4, 6, 10, giving stretches 0..4 and 6..10.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double width = xs[k + 1] - xs[k];
            // Strictly wider, so a tie keeps the lowest line and its leftmost stretch.
            if (width > bestWidth) {
                bestWidth = width;
                best = {(xs[k] + xs[k + 1]) / 2, y};
            }
        }
    }
    return best;
}

void SetAreaLabelPlacer(TAreaLabelPlacer placer) { g_placer = placer; }

// Never returns null, so the result can be called directly.
TAreaLabelPlacer AreaLabelPlacer() { return g_placer ? g_placer : &DefaultAreaLabelPoint; }

TDoubleCoord PlaceAreaLabel(const TAreaRings& rings)
{
    try {
        return AreaLabelPlacer()(rings);
    } catch (...) {
        return Centre(BoundsOf(rings.Outer));
    }
}
