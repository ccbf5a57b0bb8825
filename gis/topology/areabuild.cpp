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

TRectGrid::TRectGrid(std::span<const TDoubleRect> rects) : m_rects(rects)
{
    bool first = true;
    for (const TDoubleRect& r : rects) {
        if (r.MinX > r.MaxX || r.MinY > r.MaxY) continue;
        if (first) {
            m_extent = r;
            first = false;
            continue;
        }
        m_extent = {std::min(m_extent.MinX, r.MinX), std::min(m_extent.MinY, r.MinY),
            std::max(m_extent.MaxX, r.MaxX), std::max(m_extent.MaxY, r.MaxY)};
    }
    if (first) return;
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(rects.size()))), 1, 1024);
    m_nx = m_ny = side;
    m_cellW = std::max((m_extent.MaxX - m_extent.MinX) / side, 1e-9);
    m_cellH = std::max((m_extent.MaxY - m_extent.MinY) / side, 1e-9);
    m_start.assign(static_cast<size_t>(m_nx) * m_ny + 1, 0);
    auto forCells = [this](const TDoubleRect& r, auto&& f) {
        if (r.MinX > r.MaxX || r.MinY > r.MaxY) return;
        for (int j = CellY(r.MinY); j <= CellY(r.MaxY); ++j)
            for (int i = CellX(r.MinX); i <= CellX(r.MaxX); ++i) f(j * m_nx + i);
    };
    for (const TDoubleRect& r : rects) forCells(r, [this](int c) { ++m_start[c + 1]; });
    for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_items.resize(m_start.back());
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (int k = 0; k < static_cast<int>(rects.size()); ++k)
        forCells(rects[k], [&](int c) { m_items[fill[c]++] = k; });
}

int TRectGrid::CellX(double x) const
{
    return std::clamp(static_cast<int>(std::floor((x - m_extent.MinX) / m_cellW)), 0, m_nx - 1);
}

int TRectGrid::CellY(double y) const
{
    return std::clamp(static_cast<int>(std::floor((y - m_extent.MinY) / m_cellH)), 0, m_ny - 1);
}

void TRectGrid::At(TDoubleCoord p, std::vector<int>& found) const
{
    found.clear();
    if (m_nx == 0 || p.X < m_extent.MinX || p.X > m_extent.MaxX || p.Y < m_extent.MinY || p.Y > m_extent.MaxY)
        return;
    const int c = CellY(p.Y) * m_nx + CellX(p.X);
    for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
        const TDoubleRect& r = m_rects[m_items[k]];
        if (p.X >= r.MinX && p.X <= r.MaxX && p.Y >= r.MinY && p.Y <= r.MaxY) found.push_back(m_items[k]);
    }
}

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
    std::vector<TDoubleRect> rects(count, TDoubleRect {1, 1, 0, 0});
    for (int k = 0; k < count; ++k)
        if (!areas[k].IsHole) rects[k] = areas[k].Rect;
    const TRectGrid grid(rects);
    std::vector<int> candidates;
    for (int h = 0; h < count; ++h) {
        const THoleCandidate& hole = areas[h];
        if (!hole.IsHole) continue;
        // An area that holds the hole's rectangle holds its corner.
        grid.At(hole.Rect.Min(), candidates);
        int best = -1;
        for (int k : candidates) {
            const THoleCandidate& a = areas[k];
            if (a.Area <= hole.Area || (best >= 0 && a.Area >= areas[best].Area)) continue;
            if (hole.Rect.MinX < a.Rect.MinX || hole.Rect.MinY < a.Rect.MinY || hole.Rect.MaxX > a.Rect.MaxX
                || hole.Rect.MaxY > a.Rect.MaxY)
                continue;
            if (!RingLiesInside(hole.Ring, a.Ring, tolerance)) continue;
            best = k;
        }
        result[h] = best;
    }
    return result;
}
