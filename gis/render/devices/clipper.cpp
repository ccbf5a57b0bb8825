/*
 * Cuts integer device points against a rectangle, as closed rings or as open chains. The ring
 * class notes in its constructor which edges are crossed; Orezavej then hands m_points from stage
 * to stage, each replacing it with its output. The chain function keeps no state between calls and
 * leaves the arithmetic of a single segment to shared helpers.
 */
#include "gis/render/devices/clipper.h"

#include "gis/geometry/page.h"

#include <cstdlib>
#include <limits>

TOrezavacPloch::TOrezavacPloch(const TRect& clip, std::vector<QPoint> ring)
    : m_clip(clip), m_points(std::move(ring))
{
    // The comparisons are strict, so a point on the border counts as inside: with Right 100, x =
    // 100 sets no flag and x = 101 does.
    for (const QPoint& p : m_points) {
        if (p.x() < clip.Left) m_podMinX = true;
        if (p.y() < clip.Top) m_podMinY = true;
        if (p.x() > clip.Right) m_nadMaxX = true;
        if (p.y() > clip.Bottom) m_nadMaxY = true;
    }
}

void TOrezavacPloch::Orezavej()
{
    // MaxY comes last, so its crossings, one row below the rectangle, are not tested by another
    // stage.
    const std::pair<bool, TEdge> stages[] = {{m_podMinX, TEdge::MinX}, {m_podMinY, TEdge::MinY},
        {m_nadMaxX, TEdge::MaxX}, {m_nadMaxY, TEdge::MaxY}};
    for (const auto& [needed, edge] : stages) {
        if (m_maloMista || m_points.empty()) break;
        if (needed) Stage(edge);
    }
    if (m_maloMista) m_points.clear();
}

void TOrezavacPloch::Stage(TEdge edge)
{
    const std::vector<QPoint> in = std::move(m_points);
    // A point adds at most two points, the crossing before it and itself.
    const size_t capacity = 2 * in.size();
    std::vector<QPoint> out;
    out.reserve(capacity);
    auto outside = [&](const QPoint& p) {
        switch (edge) {
        case TEdge::MinX:
            return p.x() < m_clip.Left;
        case TEdge::MinY:
            return p.y() < m_clip.Top;
        case TEdge::MaxX:
            return p.x() > m_clip.Right;
        case TEdge::MaxY:
            return p.y() > m_clip.Bottom;
        }
        return false;
    };
    auto put = [&](QPoint p) {
        if (out.size() >= capacity) {
            m_maloMista = true;
            return;
        }
        out.push_back(p);
    };
    // The crossing of P-C with the edge, computed in floating point.
    auto crossing = [&](const QPoint& p, const QPoint& c) {
        // Called only when exactly one of P and C is outside, so the divisor is not zero. For
        // Right 100, P (50,10) and C (150,50), y is 50 * 40 / 100 + 10 = 30.
        const double px = p.x(), py = p.y(), cx = c.x(), cy = c.y();
        switch (edge) {
        case TEdge::MinX:
            return QPoint(m_clip.Left, RoundClamped((m_clip.Left - px) * (cy - py) / (cx - px) + py));
        case TEdge::MaxX:
            return QPoint(m_clip.Right, RoundClamped((m_clip.Right - px) * (cy - py) / (cx - px) + py));
        case TEdge::MinY:
            return QPoint(RoundClamped((m_clip.Top - py) * (cx - px) / (cy - py) + px), m_clip.Top);
        case TEdge::MaxY:
            return QPoint(RoundClamped((m_clip.Bottom - py) * (cx - px) / (cy - py) + px),
                qint32(qMin<qint64>(qint64(m_clip.Bottom) + 1, std::numeric_limits<qint32>::max())));
        }
        return c;
    };
    // Starting from the last point covers the closing edge too. In a ring already closed, that
    // edge has no length and adds no crossing.
    QPoint p = in.back();
    for (const QPoint& c : in) {
        const bool cOut = outside(c);
        const bool pOut = outside(p);
        if (cOut) {
            if (!pOut) put(crossing(p, c));
        } else {
            if (pOut) put(crossing(p, c));
            put(c);
        }
        if (m_maloMista) return;
        p = c;
    }
    if (out.size() > 2 && out.back() != out.front()) put(out.front());
    m_points = std::move(out);
}

std::vector<std::vector<QPoint>> ClipOpenChain(const TRect& clip, const std::vector<QPoint>& chain)
{
    std::vector<std::vector<QPoint>> parts;
    std::vector<QPoint> current;
    auto flush = [&] {
        if (current.size() >= 2) parts.push_back(std::move(current));
        // A moved-from vector has unspecified contents, so it is cleared in either case; a lone
        // point is dropped here.
        current.clear();
    };
    for (size_t i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1];
        const QPoint b = chain[i];
        bool inside = false, needsClipping = false;
        ClassifySegmentByRect(clip, a.x(), a.y(), b.x(), b.y(), inside, needsClipping);
        if (inside) {
            if (current.empty()) current.push_back(a);
            current.push_back(b);
            continue;
        }
        // Neither inside nor to be clipped means wholly outside, which ends the current part.
        if (!needsClipping) {
            flush();
            continue;
        }
        qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool visible = false;
        ClipSegmentToRect(clip, a.x(), a.y(), b.x(), b.y(), x1, y1, x2, y2, visible);
        if (!visible) {
            flush();
            continue;
        }
        QPoint s(x1, y1), e(x2, y2);
        // The clipper may hand the part back against the input's direction.
        const auto dist = [](QPoint u, QPoint v) {
            return std::llabs(qint64(u.x()) - v.x()) + std::llabs(qint64(u.y()) - v.y());
        };
        if (dist(s, a) > dist(e, a)) std::swap(s, e);
        if (s != a) flush();  // the chain enters here from outside
        if (current.empty()) current.push_back(s);
        // A segment that only touches a corner has s equal to e. The point is not doubled, so it
        // cannot pass for a part of its own.
        if (current.back() != e) current.push_back(e);
        if (e != b) flush();  // the chain leaves here
    }
    flush();
    return parts;
}
