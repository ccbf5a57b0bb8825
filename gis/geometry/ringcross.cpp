#include "gis/geometry/ringcross.h"

#include "gis/geometry/planegeo.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The 1e-4 box of XYIsInSegmentBox, on Y only: an edge outside it can
// neither hold the point nor meet the ray's line.
constexpr double kBoxTolerance = 1e-4;

bool YInEdgeBox(double y, TDoubleCoord a, TDoubleCoord b)
{
    return y > std::min(a.Y, b.Y) - kBoxTolerance && y < std::max(a.Y, b.Y) + kBoxTolerance;
}

// The Y test: both ends strictly above or both strictly below.
bool FailsYTest(TDoubleCoord a, TDoubleCoord b, double y)
{
    return (a.Y > y && b.Y > y) || (a.Y < y && b.Y < y);
}

// The X test of the rightward ray: both ends strictly left.
bool FailsXTest(TDoubleCoord a, TDoubleCoord b, double x) { return a.X < x && b.X < x; }

// Where the edge meets the ray from (x, y) to (rayEnd, y), if it does.
bool RayCrossing(TDoubleCoord a, TDoubleCoord b, double x, double y, double rayEnd, double& at)
{
    double cy;
    bool parallel, onRay, onEdge;
    IntersectSegments(at, cy, parallel, x, y, rayEnd, y, a.X, a.Y, b.X, b.Y, onRay, onEdge);
    return !parallel && onRay && onEdge;
}

// The walk of the inside test over the edges, in ring order.
class TInsideWalk {
public:
    TInsideWalk(std::span<const TDoubleCoord> ring, TDoubleCoord p)
        : m_p(p), m_startOnRay(ring[0].Y == p.Y && ring[0].X >= p.X), m_onLine(m_startOnRay)
    {
    }

    // False when the point lies on the edge: the answer is then "not
    // inside" at once.
    bool Edge(TDoubleCoord prev, TDoubleCoord cur)
    {
        if (YInEdgeBox(m_p.Y, prev, cur) && XYIsOnSegment(m_p.X, m_p.Y, prev.X, prev.Y, cur.X, cur.Y))
            return false;
        if (FailsYTest(prev, cur, m_p.Y) || FailsXTest(prev, cur, m_p.X)) {
            m_onLine = false;
            return true;
        }
        double at;
        const bool crosses = RayCrossing(prev, cur, m_p.X, m_p.Y, kNoCrossing, at);
        bool counts = false;
        if (cur.Y == m_p.Y) {
            // The edge ends on the line: a run starts, or goes on.
            if (!m_onLine) {
                m_cameFromAbove = prev.Y > m_p.Y;
                m_onLine = true;
            }
        } else if (m_onLine) {
            // The edge leaves a run.
            m_onLine = false;
            if (m_startOnRay && !m_startRunSeen) {
                // The end of the run through V0: its start is at the end of
                // the walk, so it is decided there.
                m_startRunSeen = true;
                m_yAfterStartRun = cur.Y;
            } else {
                counts = m_cameFromAbove ? cur.Y < m_p.Y : cur.Y > m_p.Y;
            }
        } else {
            counts = true;
        }
        if (counts && crosses) ++m_count;
        return true;
    }

    bool Inside(std::span<const TDoubleCoord> ring) const
    {
        int count = m_count;
        if (m_startOnRay) {
            // The run through V0: YLastOff is the last vertex before the end
            // of the walk that lies off the line.
            double yLastOff = 0;
            for (std::size_t i = ring.size() - 1; i >= 1; --i) {
                if (ring[i].Y != m_p.Y) {
                    yLastOff = ring[i].Y;
                    break;
                }
            }
            const double a = m_yAfterStartRun - m_p.Y;
            const double b = yLastOff - m_p.Y;
            if ((a > 0 && b < 0) || (a < 0 && b > 0)) ++count;
        }
        return count % 2 == 1;
    }

private:
    TDoubleCoord m_p;
    bool m_startOnRay;
    bool m_onLine;
    bool m_cameFromAbove = false;
    bool m_startRunSeen = false;
    double m_yAfterStartRun = 0;
    int m_count = 0;
};

// The nearest crossings of the label placement: x becomes the nearest when
// it is strictly closer than the nearest, else the second when strictly
// closer than that.
void Offer(double from, double x, double& nearest, double& second)
{
    if (std::abs(from - nearest) > std::abs(from - x)) {
        second = nearest;
        nearest = x;
    } else if (std::abs(from - second) > std::abs(from - x)) {
        second = x;
    }
}

}  // namespace

bool CoordIsInsideRing(std::span<const TDoubleCoord> ring, TDoubleCoord p)
{
    const std::size_t n = ring.size();
    if (n < 3) return false;
    TInsideWalk walk(ring, p);
    for (std::size_t i = 0; i < n; ++i) {
        if (!walk.Edge(ring[i], ring[i + 1 < n ? i + 1 : 0])) return false;
    }
    return walk.Inside(ring);
}

void GiveHorizontalCrossings(std::span<const TDoubleCoord> ring, double& nearestLeft, double& nearestRight,
    double x, double y, int& count)
{
    nearestLeft = nearestRight = kNoCrossing;
    count = 0;
    const std::size_t n = ring.size();
    if (n < 3) return;
    for (std::size_t i = 0; i < n; ++i) {
        const TDoubleCoord a = ring[i];
        const TDoubleCoord b = ring[i + 1 < n ? i + 1 : 0];
        if (FailsYTest(a, b, y)) continue;
        double at;
        if (RayCrossing(a, b, x, y, kNoCrossing, at)) {
            ++count;
            if (std::abs(x - nearestRight) > std::abs(x - at)) nearestRight = at;
        } else if (RayCrossing(a, b, x, y, -kNoCrossing, at)) {
            ++count;
            if (std::abs(x - nearestLeft) > std::abs(x - at)) nearestLeft = at;
        }
    }
}

void GiveRightCrossings(std::span<const TDoubleCoord> ring, double& nearest, double& secondNearest, double x,
    double y, int& count)
{
    nearest = secondNearest = kNoCrossing;
    count = 0;
    const std::size_t n = ring.size();
    if (n < 3) return;
    const bool startOnRay = ring[0].Y == y && ring[0].X >= x;
    bool onLine = startOnRay;
    bool cameFromAbove = true;
    bool startRunSeen = false;
    double yAfterStartRun = 0;
    double startRunX = ring[0].X;
    double yLastOff = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TDoubleCoord prev = ring[i];
        const TDoubleCoord cur = ring[i + 1 < n ? i + 1 : 0];
        if (startOnRay && cur.Y != y) yLastOff = cur.Y;
        // An edge beside the ray leaves a run as it is.
        if (FailsYTest(prev, cur, y) || FailsXTest(prev, cur, x)) continue;
        double at;
        const bool crosses = RayCrossing(prev, cur, x, y, kNoCrossing, at);
        bool counts = false;
        if (cur.Y == y) {
            if (!onLine) {
                cameFromAbove = prev.Y > y;
                onLine = true;
            }
        } else if (onLine) {
            onLine = false;
            if (startOnRay && !startRunSeen) {
                startRunSeen = true;
                yAfterStartRun = cur.Y;
                if (crosses) startRunX = at;
            } else {
                counts = cameFromAbove ? cur.Y < y : cur.Y > y;
            }
        } else {
            counts = true;
        }
        if (counts && crosses) {
            ++count;
            Offer(x, at, nearest, secondNearest);
        }
    }
    if (startOnRay) {
        const double a = yAfterStartRun - y;
        const double b = yLastOff - y;
        if ((a > 0 && b < 0) || (a < 0 && b > 0)) {
            ++count;
            Offer(x, startRunX, nearest, secondNearest);
        }
    }
}

// ---- the prepared ring ----

namespace {

// Band entries allowed per edge; a ring whose edges span more bands than
// that (long spikes across the whole ring) gets fewer, wider bands.
constexpr double kMaxEntriesPerEdge = 4;
constexpr int kMinIndexedEdges = 16;

}  // namespace

TPreparedRing::TPreparedRing(std::span<const TDoubleCoord> ring) : m_ring(ring)
{
    const std::size_t n = ring.size();
    if (n < kMinIndexedEdges || n >= std::size_t(UINT32_MAX)) return;
    double lo = ring[0].Y, hi = ring[0].Y;
    for (const TDoubleCoord& c : ring) {
        if (!std::isfinite(c.X) || !std::isfinite(c.Y)) return;  // read every edge
        lo = std::min(lo, c.Y);
        hi = std::max(hi, c.Y);
    }
    m_base = lo - 2 * kBoxTolerance;
    const double span = (hi + 2 * kBoxTolerance) - m_base;
    // About one band per edge to begin with, fewer while the entries exceed
    // the budget.
    for (std::size_t bands = std::bit_ceil(n); bands >= 1; bands /= 2) {
        const double invHeight = double(bands) / span;
        if (!std::isfinite(invHeight) || invHeight <= 0) continue;
        m_bands = int(bands);
        m_invHeight = invHeight;
        const auto bandOf = [this](double v) {
            const double b = std::floor((v - m_base) * m_invHeight);
            return int(std::clamp(b, 0.0, double(m_bands - 1)));
        };
        std::size_t entries = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
            entries += std::size_t(bandOf(std::max(a.Y, b.Y) + kBoxTolerance)
                           - bandOf(std::min(a.Y, b.Y) - kBoxTolerance))
                + 1;
        }
        if (double(entries) > kMaxEntriesPerEdge * double(n) && bands > 1) continue;
        m_start.assign(std::size_t(m_bands) + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
            const int from = bandOf(std::min(a.Y, b.Y) - kBoxTolerance);
            const int to = bandOf(std::max(a.Y, b.Y) + kBoxTolerance);
            for (int k = from; k <= to; ++k) ++m_start[std::size_t(k) + 1];
        }
        for (int k = 0; k < m_bands; ++k) m_start[std::size_t(k) + 1] += m_start[std::size_t(k)];
        m_edges.resize(entries);
        std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
        // Edges go in in ring order, so each band lists them in ring order.
        for (std::size_t i = 0; i < n; ++i) {
            const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
            const int from = bandOf(std::min(a.Y, b.Y) - kBoxTolerance);
            const int to = bandOf(std::max(a.Y, b.Y) + kBoxTolerance);
            for (int k = from; k <= to; ++k) m_edges[fill[std::size_t(k)]++] = std::uint32_t(i);
        }
        return;
    }
    m_bands = 0;
}

double TPreparedRing::EntriesPerEdge() const
{
    return m_ring.empty() || m_bands == 0 ? 1.0 : double(m_edges.size()) / double(m_ring.size());
}

bool TPreparedRing::CoordIsInside(TDoubleCoord p) const
{
    if (m_bands == 0) return CoordIsInsideRing(m_ring, p);
    if (std::isnan(p.X) || std::isnan(p.Y)) return false;
    const std::size_t n = m_ring.size();
    // The bands were assigned by the same clamped rule: a point beyond the
    // ring's extent reads the outermost band, whose edges all miss it.
    const double bandReal = std::floor((p.Y - m_base) * m_invHeight);
    const auto band = std::size_t(std::clamp(bandReal, 0.0, double(m_bands - 1)));
    TInsideWalk walk(m_ring, p);
    // The walk visits the listed edges whose box holds the point's Y, in
    // ring order. Every edge it skips would fail the Y test, which only ends
    // a run; but a run is only ever followed by an edge that starts on the
    // line, and that edge is listed: skipping changes nothing.
    for (std::uint32_t k = m_start[band]; k < m_start[band + 1]; ++k) {
        const std::size_t i = m_edges[k];
        const TDoubleCoord a = m_ring[i], b = m_ring[i + 1 < n ? i + 1 : 0];
        if (YInEdgeBox(p.Y, a, b) && !walk.Edge(a, b)) return false;
    }
    return walk.Inside(m_ring);
}
