#include "gis/render/symbols/labelplace.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/geometry/ringcross.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kPageSizes[] = {500, 1000, 5000, 10000};

// Bands tried by the stretch search before it settles for the widest inside
// stretch found so far.
constexpr int kStretchBands = 16;

// Halves first: the centre of a rectangle wider than the largest number.
TDoubleCoord Centre(const TDoubleRect& r) { return {r.MinX / 2 + r.MaxX / 2, r.MinY / 2 + r.MaxY / 2}; }

// The largest coordinate searched: beyond it the products of the ring
// tests overflow and their answers stop agreeing with each other.
constexpr double kLargestCoordinate = 1e150;

bool Searchable(std::span<const TDoubleCoord> ring)
{
    // Written so that NaN fails too.
    return std::all_of(ring.begin(), ring.end(), [](const TDoubleCoord& c) {
        return std::abs(c.X) <= kLargestCoordinate && std::abs(c.Y) <= kLargestCoordinate;
    });
}

bool OnRingEdge(std::span<const TDoubleCoord> ring, TDoubleCoord p)
{
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
        if (XYIsOnSegment(p.X, p.Y, a.X, a.Y, b.X, b.Y)) return true;
    }
    return false;
}

// Every crossing of the rings with the horizontal line at y, which passes
// through no vertex, appended to xs.
void LineCrossings(std::span<const TDoubleCoord> ring, double y, std::vector<double>& xs)
{
    const size_t n = ring.size();
    if (n < 3) return;
    for (size_t i = 0; i < n; ++i) {
        const TDoubleCoord a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
        if ((a.Y < y) == (b.Y < y)) continue;
        xs.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
    }
}

// The heights where two edges of the rings cross: rings that cross each
// other (a hole over the outer ring's edge, a ring through itself) change
// the order of their edges there. Only for rings of at most
// kMaxCrossingEdges edges together, every pair being tried.
constexpr size_t kMaxCrossingEdges = 4096;

void AddCrossingHeights(const TAreaRings& rings, std::vector<double>& ys)
{
    struct Edge {
        TDoubleCoord a, b;
    };
    std::vector<Edge> edges;
    auto addEdges = [&](std::span<const TDoubleCoord> ring) {
        if (ring.size() < 3) return;
        for (size_t i = 0; i < ring.size(); ++i) edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
    };
    addEdges(rings.Outer);
    for (std::span<const TDoubleCoord> hole : rings.Holes) addEdges(hole);
    if (edges.size() > kMaxCrossingEdges) return;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        const double eLo = std::min(e.a.Y, e.b.Y), eHi = std::max(e.a.Y, e.b.Y);
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const Edge& f = edges[j];
            if (std::max(f.a.Y, f.b.Y) < eLo || std::min(f.a.Y, f.b.Y) > eHi) continue;
            const double dx1 = e.b.X - e.a.X, dy1 = e.b.Y - e.a.Y;
            const double dx2 = f.b.X - f.a.X, dy2 = f.b.Y - f.a.Y;
            const double den = dx1 * dy2 - dy1 * dx2;
            if (den == 0) continue;
            const double t = ((f.a.X - e.a.X) * dy2 - (f.a.Y - e.a.Y) * dx2) / den;
            const double u = ((f.a.X - e.a.X) * dy1 - (f.a.Y - e.a.Y) * dx1) / den;
            if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(e.a.Y + t * dy1);
        }
    }
}

// The middle of the widest inside stretch on the lines halfway between
// neighbouring heights of vertices (and of edge crossings when asked), the
// tallest bands first: such a line meets edges only, never a vertex, and
// within a band the edges keep their order, so that every part of the
// inside reaches the band's middle line.
bool WidestStretch(const TAreaRings& rings, bool withCrossings, TDoubleCoord& point)
{
    std::vector<double> ys;
    auto addYs = [&](std::span<const TDoubleCoord> ring) {
        if (ring.size() >= 3)
            for (const TDoubleCoord& c : ring) ys.push_back(c.Y);
    };
    addYs(rings.Outer);
    for (std::span<const TDoubleCoord> hole : rings.Holes) addYs(hole);
    if (withCrossings) AddCrossingHeights(rings, ys);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    struct Band {
        double height, y;
    };
    std::vector<Band> bands;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const double y = ys[i] + (ys[i + 1] - ys[i]) / 2;
        if (y > ys[i] && y < ys[i + 1]) bands.push_back({ys[i + 1] - ys[i], y});
    }
    std::stable_sort(
        bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.height > b.height; });
    double bestWidth = -1;
    int tried = 0;
    std::vector<double> xs;
    for (const Band& band : bands) {
        if (bestWidth >= 0 && tried >= kStretchBands) break;
        ++tried;
        xs.clear();
        LineCrossings(rings.Outer, band.y, xs);
        for (std::span<const TDoubleCoord> hole : rings.Holes) LineCrossings(hole, band.y, xs);
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double width = xs[k + 1] - xs[k];
            if (!(width > bestWidth)) continue;
            const TDoubleCoord mid {xs[k] + width / 2, band.y};
            if (!LabelPointIsInside(rings, mid)) continue;
            bestWidth = width;
            point = mid;
        }
    }
    return bestWidth >= 0;
}

QString LabelError(TDoubleCoord p)
{
    return QStringLiteral("Chyba umístění pop.bodu u plochy \r\n") + QString::number(p.X, 'g', 15)
        + QStringLiteral(" ; ") + QString::number(p.Y, 'g', 15);
}

void Report(TElement* sender, TDoubleCoord p)
{
    if (sender) {
        sender->PostTextMsg(tm_AddToProtocol, LabelError(p));
    } else {
        TElement anonymous;
        anonymous.PostTextMsg(tm_AddToProtocol, LabelError(p));
    }
}

class WaitCursor {
public:
    WaitCursor() { dx::ui::ui().setWaitCursor(true); }
    ~WaitCursor() { dx::ui::ui().setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- TPolygonList

int TPolygonList::PointsCount() const
{
    int n = 0;
    for (const TIntegerPolygon& ring : m_rings) n += ring.Count();
    return n;
}

// ---------------------------------------------------------------- TAnalDevice

TAnalDevice::TAnalDevice() : m_projection(std::make_unique<TPageProjection>()) { }

TAnalDevice::~TAnalDevice() = default;

void TAnalDevice::SetupPage()
{
    if (!m_page) m_page = std::make_unique<T_Page>();
    if (m_pageSize < MinPageSize) m_pageSize = MinPageSize;
    m_page->SetRect(0, 0, m_pageSize, m_pageSize);
    m_page->SetClipRegion(m_page->Rect());
    m_page->SetResolution(Resolution, Resolution);
    m_projection->ChangeProjection(m_projection->CenterPoint(), m_projection->Scale(), m_page.get());
}

void TAnalDevice::ChangeProjectionByRect(const TDoubleRect& modelRect)
{
    m_projection->ChangeProjectionByRect(modelRect, m_page.get());
}

TPoint TAnalDevice::DevicePoint(TDoubleCoord c) const { return m_projection->GetPagePoint(c.X, c.Y); }

TDoubleCoord TAnalDevice::ModelPoint(TPoint p) const { return m_projection->GetModelPoint(p.X, p.Y); }

TIntegerPolygon TAnalDevice::Convert(std::span<const TDoubleCoord> ring) const
{
    TIntegerPolygon out;
    out.Points.reserve(ring.size());
    for (const TDoubleCoord& c : ring) out.Points.push_back(DevicePoint(c));
    return out;
}

// ---------------------------------------------------------------- TAnalArea

void TAnalArea::UvodniZpracovaniPolyHranice(const TPolygonList& list, int& PocetHran, int& NejnizsiY)
{
    m_edges.clear();
    m_edges.reserve(size_t(list.PointsCount()));
    qint64 lowest = 10000;
    for (int r = 0; r < list.Count(); ++r) {
        const std::vector<TPoint>& ring = list.Get(r).Points;
        const size_t n = ring.size();
        for (size_t j = 0; j < n; ++j) {
            lowest = std::min<qint64>(lowest, ring[j].Y);
            const TPoint& prev = ring[(j + n - 1) % n];
            const TPoint& cur = ring[j];
            qint64 s1 = prev.Y, s2 = cur.Y;
            if (s1 == s2) continue;
            // Slope and adjusted end in single precision, as the hatching
            // keeps them.
            const float k = float(double(qint64(cur.X) - prev.X) / double(s2 - s1));
            float t2 = float(cur.X);
            qint64 sNext = s2;
            for (size_t m = 1; m <= n; ++m) {
                const qint64 s = ring[(j + m) % n].Y;
                if (s != s2) {
                    sNext = s;
                    break;
                }
            }
            // Where the ring passes straight through a vertex, the edge gives
            // its last row to the next edge: the vertex counts once.
            if (s1 < s2 && s2 < sNext) {
                t2 -= k;
                s2 -= 1;
            } else if (s1 > s2 && s2 > sNext) {
                t2 += k;
                s2 += 1;
            }
            Edge e;
            e.top = std::max(s1, s2);
            e.rows = std::abs(s2 - s1) + 1;
            e.t = s1 == e.top ? qint64(prev.X) * 1000 : qint64(std::nearbyint(double(t2) * 1000));
            e.step = qint64(std::nearbyint(double(k) * 1000));
            m_edges.push_back(e);
            m_top = m_edges.size() == 1 ? e.top : std::max(m_top, e.top);
        }
    }
    PocetHran = int(m_edges.size());
    NejnizsiY
        = int(std::clamp<qint64>(lowest, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

TPoint TAnalArea::FindCentroid(const TPolygonList& list)
{
    int count = 0, lowest = 0;
    UvodniZpracovaniPolyHranice(list, count, lowest);
    if (count == 0) return {0, 0};
    const qint64 m = (m_top - lowest) / 2 + lowest;
    // The edges live on row m, each at its x there: the top's x less a step
    // for every row scanned down to m.
    m_crossings.clear();
    for (const Edge& e : m_edges) {
        if (e.top < m) continue;
        const qint64 down = e.top - m;
        if (down >= e.rows) continue;
        m_crossings.push_back(e.t - e.step * down);
    }
    std::sort(m_crossings.begin(), m_crossings.end());
    qint64 bestStart = 0, bestEnd = 0, bestWidth = -1;
    for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
        const qint64 start = m_crossings[i] / 1000, end = m_crossings[i + 1] / 1000;
        if (end - start > bestWidth) {
            bestWidth = end - start;
            bestStart = start;
            bestEnd = end;
        }
    }
    if (bestWidth < 0) return {0, 0};
    const auto clamp = [](qint64 v) {
        return qint32(
            std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    };
    return {clamp(bestStart + (bestEnd - bestStart) / 2), clamp(m)};
}

// ---------------------------------------------------------------- the search

bool LabelPointIsInside(const TAreaRings& rings, TDoubleCoord p)
{
    if (!CoordIsInsideRing(rings.Outer, p)) return false;
    for (std::span<const TDoubleCoord> hole : rings.Holes)
        if (hole.size() >= 3 && (CoordIsInsideRing(hole, p) || OnRingEdge(hole, p))) return false;
    return true;
}

TLabelPoint TAreaLabelSearch::Place(const TAreaRings& rings, TElement* sender)
{
    TLabelPoint result;
    bool damaged = !Searchable(rings.Outer);
    for (std::span<const TDoubleCoord> hole : rings.Holes) damaged = damaged || !Searchable(hole);
    const TDoubleRect rect = BoundsOf(rings.Outer);
    const double width = rect.MaxX - rect.MinX, height = rect.MaxY - rect.MinY;
    if (damaged || !std::isfinite(width) || !std::isfinite(height)) {
        // No search on coordinates that are not numbers or too large for
        // the ring tests: the centre of the vertices that are numbers.
        TDoubleRect finite;
        bool any = false;
        for (const TDoubleCoord& c : rings.Outer) {
            if (!std::isfinite(c.X) || !std::isfinite(c.Y)) continue;
            if (!any)
                finite = {c.X, c.Y, c.X, c.Y};
            else
                Include(finite, c);
            any = true;
        }
        result.Point = Centre(finite);
        if (!std::isfinite(result.Point.X) || !std::isfinite(result.Point.Y)) result.Point = {};
        result.Method = TLabelMethod::Damaged;
        Report(sender, result.Point);
        return result;
    }

    if (rings.Outer.size() >= 3) {
        for (int size : kPageSizes) {
            PolygonList.Clear();
            Device.SetPageSize(size);
            Device.SetupPage();
            Device.ChangeProjectionByRect(rect);
            PolygonList.Add(Device.Convert(rings.Outer));
            for (std::span<const TDoubleCoord> hole : rings.Holes)
                if (!hole.empty()) PolygonList.Add(Device.Convert(hole));
            const TDoubleCoord p = Device.ModelPoint(AnalArea.FindCentroid(PolygonList));
            if (LabelPointIsInside(rings, p)) {
                PolygonList.Clear();
                return {p, TLabelMethod::Raster, size};
            }
        }
        PolygonList.Clear();
    }

    // The crossings of a line from the left edge: at half the height, else
    // at 30 % of it.
    TDoubleCoord p {rect.MinX, rect.MinY + height * 0.5};
    double nearest = kNoCrossing, second = kNoCrossing;
    int count = 0;
    bool crossed = false;
    GiveRightCrossings(rings.Outer, nearest, second, p.X - 1, p.Y, count);
    if (count >= 2 && count % 2 == 0) {
        crossed = true;
    } else {
        p.Y = rect.MinY + height * 0.3;
        GiveRightCrossings(rings.Outer, nearest, second, p.X - 1e10, p.Y, count);
        crossed = count >= 2 && count % 2 == 0;
    }
    if (crossed) {
        p.X = (nearest + second) / 2;
        if (LabelPointIsInside(rings, p)) return {p, TLabelMethod::Crossings, 0};
    }
    // The line missed the inside (a hole, a sliver, a line through a
    // vertex): the widest stretch anywhere.
    for (bool withCrossings : {false, true})
        if (TDoubleCoord stretch; WidestStretch(rings, withCrossings, stretch))
            return {stretch, TLabelMethod::Stretch, 0};
    if (crossed) Report(sender, p);
    return {p, TLabelMethod::Outside, 0};
}

TDoubleCoord AreaLabelSearchPoint(const TAreaRings& rings)
{
    // One search per thread, its pages and buffers kept from area to area.
    thread_local std::unique_ptr<TAreaLabelSearch> search;
    if (!search) search = std::make_unique<TAreaLabelSearch>();
    return search->Place(rings).Point;
}

// ---------------------------------------------------------------- TAreaPointPlacer

KAVRA_IMPLEMENT(TAreaPointPlacer, "Symbols")

void TAreaPointPlacer::DescribeClass(TClassBuilder<TAreaPointPlacer>& b)
{
    b.prop("NotRectify", &TAreaPointPlacer::NotRectify, &TAreaPointPlacer::SetNotRectify);
}

TAreaLabelSearch& TAreaPointPlacer::Search()
{
    if (!m_search) m_search = std::make_unique<TAreaLabelSearch>();
    return *m_search;
}

void TAreaPointPlacer::DoIt()
{
    SetOutput(Input());
    auto* area = dynamic_cast<TAreaElement*>(Input());
    if (!area) return;
    try {
        // A multi-area has no ring of its own: its point goes into its
        // largest part.
        TAreaElement* rings = area;
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(area)) {
            double largest = -1;
            for (int i = 0; i < multi->Count(); ++i) {
                TAreaElement* part = multi->GetAreaElement(i);
                if (!part || dynamic_cast<TMultiAreaElement*>(part)) continue;
                if (const double size = part->Area(); size > largest) {
                    largest = size;
                    rings = part;
                }
            }
        }
        std::vector<std::span<const TDoubleCoord>> holes;
        if (THolesEntity* holder = rings->Holes())
            for (int i = 0; i < holder->Count(); ++i)
                if (auto* hole = dynamic_cast<TPolyElement*>(holder->Get(i)))
                    holes.push_back(hole->CoordsView());
        m_last = Search().Place(TAreaRings {rings->CoordsView(), holes}, this);
        area->SetAbsRefX(m_last.Point.X);
        area->SetAbsRefY(m_last.Point.Y);
    } catch (const std::exception&) {
        m_last = TLabelPoint {{area->CenterX(), area->CenterY()}, TLabelMethod::Outside, 0};
        area->SetAbsRefX(area->CenterX());
        area->SetAbsRefY(area->CenterY());
    }
}

// ---------------------------------------------------------------- TMultiAreaPointPlacer

KAVRA_IMPLEMENT(TMultiAreaPointPlacer, "Symbols")

void TMultiAreaPointPlacer::DescribeClass(TClassBuilder<TMultiAreaPointPlacer>& b)
{
    b.readOnly("PointPlacer", &TMultiAreaPointPlacer::PointPlacer);
    b.readOnly("ProcessAreaCount", &TMultiAreaPointPlacer::ProcessAreaCount);
}

void TMultiAreaPointPlacer::DoIt()
{
    if (!dynamic_cast<TEntity*>(Input())) return;
    WaitCursor cursor;
    TAreaPointPlacer placer;
    placer.SetNotRectify(true);
    m_placer = &placer;
    m_count = 0;
    try {
        TRecursor::DoIt();
    } catch (const std::exception&) {
        // The areas placed so far keep their points.
    }
    m_placer = nullptr;
}

bool TMultiAreaPointPlacer::QProcessBefore(TElement* element)
{
    return dynamic_cast<TAreaElement*>(element) && !dynamic_cast<TMultiAreaElement*>(element);
}

bool TMultiAreaPointPlacer::QGoInside(TElement* element)
{
    if (dynamic_cast<TMultiAreaElement*>(element)) return true;
    return TRecursor::QGoInside(element) && !dynamic_cast<TPolyElement*>(element);
}

void TMultiAreaPointPlacer::Process(TElement* element)
{
    if (!m_placer) return;
    m_placer->SetInput(element);
    m_placer->DoIt();
    ++m_count;
}

void RegisterLabelPlacement()
{
    RegisterRecursorClasses();
    RegisterKavraClass<TAreaPointPlacer>();
    RegisterKavraClass<TMultiAreaPointPlacer>();
    SetAreaLabelPlacer(&AreaLabelSearchPoint);
}
