#include "gis/topology/areabuild.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double SegmentDistance(TDoubleCoord a, TDoubleCoord b, TDoubleCoord p)
{
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0) t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

}  // namespace

int PointInRing(std::span<const TDoubleCoord> ring, TDoubleCoord p, double tolerance)
{
    const size_t n = ring.size();
    if (n == 0) return -1;
    bool inside = false;
    for (size_t k = 0; k < n; ++k) {
        const TDoubleCoord a = ring[k];
        const TDoubleCoord b = ring[(k + 1) % n];
        if (SegmentDistance(a, b, p) <= tolerance) return 0;
        if ((a.Y > p.Y) == (b.Y > p.Y)) continue;
        const double x = a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
        if (x > p.X) inside = !inside;
    }
    return inside ? 1 : -1;
}

bool RingLiesInside(
    std::span<const TDoubleCoord> inner, std::span<const TDoubleCoord> outer, double tolerance)
{
    for (const TDoubleCoord& c : inner) {
        const int where = PointInRing(outer, c, tolerance);
        if (where != 0) return where > 0;
    }
    const size_t n = inner.size();
    for (size_t k = 0; k < n; ++k) {
        const TDoubleCoord a = inner[k];
        const TDoubleCoord b = inner[(k + 1) % n];
        const int where = PointInRing(outer, {(a.X + b.X) / 2, (a.Y + b.Y) / 2}, tolerance);
        if (where != 0) return where > 0;
    }
    return false;
}

std::vector<int> AttachHoles(std::span<const THoleCandidate> areas, double tolerance)
{
    const int count = static_cast<int>(areas.size());
    std::vector<int> result(count, -1);
    std::vector<int> order;
    for (int k = 0; k < count; ++k)
        if (!areas[k].IsHole) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return areas[a].Area < areas[b].Area; });
    for (int h = 0; h < count; ++h) {
        const THoleCandidate& hole = areas[h];
        if (!hole.IsHole) continue;
        auto first = std::upper_bound(
            order.begin(), order.end(), hole.Area, [&](double area, int k) { return area < areas[k].Area; });
        for (auto it = first; it != order.end(); ++it) {
            const THoleCandidate& a = areas[*it];
            if (hole.Rect.MinX < a.Rect.MinX || hole.Rect.MinY < a.Rect.MinY || hole.Rect.MaxX > a.Rect.MaxX
                || hole.Rect.MaxY > a.Rect.MaxY)
                continue;
            if (!RingLiesInside(hole.Ring, a.Ring, tolerance)) continue;
            result[h] = *it;
            break;
        }
    }
    return result;
}
