/*
 * Builds areas from a line network and decides which area holds each hole.
 * TCreateAreasFromLinesTool sets up TClearLines, which joins the lines, and then
 * TAreasFromClearLines, which traces faces, hangs enclosed outlines into them as holes and places
 * labels. Areas that already exist take another path: TSubAreasLinear gathers them and asks
 * AttachHoles, which narrows candidates with TRectGrid, while the quadtree variants query a tree
 * for one hole at a time. Both paths settle the geometry with RingLiesInside and compare sizes by
 * the absolute fixed area, so that value must be set before holes are attached. The done mark
 * keeps the quadtree variants from attaching a hole twice.
 */
#include "gis/topology/areabuild.h"

#include "core/model/registry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/multigeometry.h"
#include "gis/topology/linejoin.h"
#include "gis/topology/topobuild.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace {

// Projects p onto the line through a and b and clamps the foot of the perpendicular to the
// segment, so beyond either end the distance is measured to that end point.
double SegmentDistance(TDoubleCoord a, TDoubleCoord b, TDoubleCoord p)
{
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // A segment of zero length keeps t at 0 and yields the distance to a. This avoids a division
    // by zero for repeated vertices, such as a ring whose last vertex equals its first.
    if (len2 > 0) t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

}  // namespace

// Builds the cell lists in two passes over the rectangles: one counts entries per cell, the other
// writes them. Only a view of the rectangles is kept, so the caller's array must outlive the grid
// and stay unchanged.
TRectGrid::TRectGrid(std::span<const TDoubleRect> rects) : m_rects(rects)
{
    bool first = true;
    for (const TDoubleRect& r : rects) {
        // A rectangle with min above max counts as empty: it neither widens the extent nor enters
        // a cell. AttachHoles relies on this to blank out holes without shifting the indices.
        if (r.MinX > r.MaxX || r.MinY > r.MaxY) continue;
        if (first) {
            m_extent = r;
            first = false;
            continue;
        }
        m_extent = {std::min(m_extent.MinX, r.MinX), std::min(m_extent.MinY, r.MinY),
            std::max(m_extent.MaxX, r.MaxX), std::max(m_extent.MaxY, r.MaxY)};
    }
    // With no usable rectangle m_nx stays 0, which At tests before it touches the cell arrays.
    if (first) return;
    // About one cell per rectangle: 500 rectangles give a side of 22, hence 484 cells. The cap of
    // 1024 bounds the offset table for very large inputs.
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(rects.size()))), 1, 1024);
    m_nx = m_ny = side;
    // The lower bound keeps the divisions in CellX and CellY defined when all rectangles lie on
    // one vertical or horizontal line.
    m_cellW = std::max((m_extent.MaxX - m_extent.MinX) / side, 1e-9);
    m_cellH = std::max((m_extent.MaxY - m_extent.MinY) / side, 1e-9);
    m_start.assign(static_cast<size_t>(m_nx) * m_ny + 1, 0);
    auto forCells = [this](const TDoubleRect& r, auto&& f) {
        if (r.MinX > r.MaxX || r.MinY > r.MaxY) return;
        for (int j = CellY(r.MinY); j <= CellY(r.MaxY); ++j)
            for (int i = CellX(r.MinX); i <= CellX(r.MaxX); ++i) f(j * m_nx + i);
    };
    // Counts go one slot past their cell so that the running sum turns them into start offsets.
    // Counts of 2, 0 and 3 are stored as {0, 2, 0, 3} and become {0, 2, 2, 5}; cell 2 then owns
    // items 2 to 4.
    for (const TDoubleRect& r : rects) forCells(r, [this](int c) { ++m_start[c + 1]; });
    for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_items.resize(m_start.back());
    // A separate write cursor for each cell, because m_start must keep the offsets that At reads.
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    // Going through the rectangles by rising index leaves each cell's list sorted, which gives At
    // its ascending order without a sort.
    for (int k = 0; k < static_cast<int>(rects.size()); ++k)
        forCells(rects[k], [&](int c) { m_items[fill[c]++] = k; });
}

// The clamp matters at the far edge: x equal to MaxX would compute column m_nx, one too many, and
// falls into the last column instead. Rectangles and query points go through the same function, so
// a point within a rectangle lands in one of the cells that list it.
int TRectGrid::CellX(double x) const
{
    return std::clamp(static_cast<int>(std::floor((x - m_extent.MinX) / m_cellW)), 0, m_nx - 1);
}

int TRectGrid::CellY(double y) const
{
    return std::clamp(static_cast<int>(std::floor((y - m_extent.MinY) / m_cellH)), 0, m_ny - 1);
}

// The vector found is cleared and refilled, so a caller can reuse one buffer over many look-ups.
void TRectGrid::At(TDoubleCoord p, std::vector<int>& found) const
{
    found.clear();
    if (m_nx == 0 || p.X < m_extent.MinX || p.X > m_extent.MaxX || p.Y < m_extent.MinY || p.Y > m_extent.MaxY)
        return;
    const int c = CellY(p.Y) * m_nx + CellX(p.X);
    for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
        const TDoubleRect& r = m_rects[m_items[k]];
        // Sharing a cell only makes a rectangle a candidate; the exact comparison is still needed.
        if (p.X >= r.MinX && p.X <= r.MaxX && p.Y >= r.MinY && p.Y <= r.MaxY) found.push_back(m_items[k]);
    }
}

// Casts a ray from p towards larger X and flips the state at each edge crossed, so the ring's
// direction does not matter. The boundary test runs on each edge before the crossing test and
// overrides any count so far. An empty ring has everything outside.
int PointInRing(std::span<const TDoubleCoord> ring, TDoubleCoord p, double tolerance)
{
    const size_t n = ring.size();
    if (n == 0) return -1;
    bool inside = false;
    for (size_t k = 0; k < n; ++k) {
        const TDoubleCoord a = ring[k];
        const TDoubleCoord b = ring[(k + 1) % n];
        if (SegmentDistance(a, b, p) <= tolerance) return 0;
        // An end level with p counts as not above it, so a vertex on the ray is not counted twice.
        // With p.Y = 5, an edge from Y 2 to 5 is skipped and the next one from 5 to 8 is examined.
        // Horizontal edges are skipped too, which keeps the division below away from zero.
        if ((a.Y > p.Y) == (b.Y > p.Y)) continue;
        const double x = a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
        if (x > p.X) inside = !inside;
    }
    return inside ? 1 : -1;
}

// One point off the boundary settles the answer, so the result is meaningful only for rings that
// do not cross each other. For a hole (0,40), (0,60), (20,60), (20,40) in a square from 0 to 100,
// the first two vertices lie on the west side and give 0; (20,60) gives 1 and decides.
bool RingLiesInside(
    std::span<const TDoubleCoord> inner, std::span<const TDoubleCoord> outer, double tolerance)
{
    for (const TDoubleCoord& c : inner) {
        const int where = PointInRing(outer, c, tolerance);
        if (where != 0) return where > 0;
    }
    // Reached when no vertex of inner decided, as when its vertices all touch outer's boundary but
    // its segments cut across the interior. Midpoints then tell such a ring from one that follows
    // the boundary.
    const size_t n = inner.size();
    for (size_t k = 0; k < n; ++k) {
        const TDoubleCoord a = inner[k];
        const TDoubleCoord b = inner[(k + 1) % n];
        const int where = PointInRing(outer, {(a.X + b.X) / 2, (a.Y + b.Y) / 2}, tolerance);
        if (where != 0) return where > 0;
    }
    return false;
}

// Looks up candidates by one corner of each hole's rectangle and runs the checks from cheap to
// costly: size, rectangle, then the ring test, whose cost grows with the vertex counts of both
// rings.
std::vector<int> AttachHoles(std::span<const THoleCandidate> areas, double tolerance)
{
    const int count = static_cast<int>(areas.size());
    std::vector<int> result(count, -1);
    // Holes keep this inverted rectangle, so the grid never offers them as holders while its
    // indices still match those of areas.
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
            // The strict size test keeps an area from taking its own outline: a 2500 hole passes
            // over the 2500 area it surrounds and goes on to a larger one. Among equally large
            // holders the first one found stays.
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

// ---------------------------------------------------------------- the tools

namespace {

const char* const kUnit = "AreaBuilding";

void Tell(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// The walk under an element: entities are entered, shapes are not (their
// children are vertices or border lines).
template <class F> void WalkUnder(TElement* root, F&& visit)
{
    // An explicit stack instead of recursion, so deep nesting cannot exhaust the call stack. The
    // seen set makes an element reachable by several routes count once and ends the walk on
    // cycles; a null root simply visits nothing.
    std::vector<TElement*> stack {root};
    std::unordered_set<const TElement*> seen;
    while (!stack.empty()) {
        TElement* e = stack.back();
        stack.pop_back();
        if (!e || !seen.insert(e).second) continue;
        // The root is reported only when it is itself a shape; a container passed as root just
        // supplies its children.
        if (e != root || dynamic_cast<TPolyElement*>(e)) visit(e);
        if (dynamic_cast<TPolyElement*>(e)) continue;
        auto* entity = dynamic_cast<TEntity*>(e);
        if (!entity) continue;
        // Pushed last to first, so that children are popped, and therefore visited, in their
        // stored order.
        for (int k = entity->Count() - 1; k >= 0; --k) stack.push_back(entity->Get(k));
    }
}

// The sign of the fixed area is dropped, and anything that is not an area, null included, counts
// as 0.
double AbsFixedArea(TElement* e)
{
    auto* a = dynamic_cast<TAreaElement*>(e);
    return a ? std::abs(a->GetFixedArea()) : 0;
}

}  // namespace

std::vector<TAreaElement*> CollectAreas(TElement* root)
{
    std::vector<TAreaElement*> found;
    WalkUnder(root, [&](TElement* e) {
        if (auto* a = dynamic_cast<TAreaElement*>(e)) found.push_back(a);
    });
    return found;
}

std::vector<TPolyLineElement*> CollectLines(TElement* root)
{
    std::vector<TPolyLineElement*> found;
    WalkUnder(root, [&](TElement* e) {
        auto* l = dynamic_cast<TPolyLineElement*>(e);
        if (l && !dynamic_cast<TMultiPolyLineElement*>(l)) found.push_back(l);
    });
    return found;
}

// Applies the same tests as AttachHoles, but to candidates from a point query on the tree. It
// neither reads nor sets the done mark; that is left to its callers.
bool AttachHoleInQTree(TAreaElement* hole, TQTree* tree)
{
    if (!hole || !tree) return false;
    const std::span<const TDoubleCoord> ring = hole->CoordsView();
    if (ring.empty()) return false;
    const TDoubleRect hr = hole->DoubleRect();
    const double size = std::abs(hole->GetFixedArea());
    std::vector<TElement*> found;
    tree->QueryPoint(ring[0].X, ring[0].Y, 0, found);
    TAreaElement* best = nullptr;
    for (TElement* f : found) {
        auto* a = dynamic_cast<TAreaElement*>(f);
        if (!a || a == hole || a->IsHole()) continue;
        const double area = std::abs(a->GetFixedArea());
        if (area <= size || (best && area >= std::abs(best->GetFixedArea()))) continue;
        const TDoubleRect r = a->DoubleRect();
        if (hr.MinX < r.MinX || hr.MinY < r.MinY || hr.MaxX > r.MaxX || hr.MaxY > r.MaxY) continue;
        if (!RingLiesInside(ring, a->CoordsView(), 1e-9)) continue;
        best = a;
    }
    if (!best) return false;
    best->AddHole(hole);
    return true;
}

int AttachHolesInQTree(TQTree* tree)
{
    if (!tree) return 0;
    std::vector<TElement*> all;
    const double far = 1e300;
    // The window is wide enough to take in the whole tree. The elements are collected before the
    // first hole is attached, so the loop runs over a fixed list.
    tree->QueryWindow({-far, -far, far, far}, all);
    int attached = 0;
    int visited = 0;
    for (TElement* e : all) {
        auto* hole = dynamic_cast<TAreaElement*>(e);
        if (!hole || !hole->IsHole() || hole->IsDone()) continue;
        // Marked before the attempt, so a hole that finds no holder is not tried again by a later
        // call either.
        hole->SetIsDone(true);
        if (AttachHoleInQTree(hole, tree)) ++attached;
        if ((++visited & 255) == 0) ProcessPendingMessages();
    }
    return attached;
}

// ---------------------------------------------------------------- TSubAreaMakerInQTree

KAVRA_IMPLEMENT(TSubAreaMakerInQTree, kUnit)

void TSubAreaMakerInQTree::DescribeClass(TClassBuilder<TSubAreaMakerInQTree>& b)
{
    b.prop("AreaQTree", &TSubAreaMakerInQTree::AreaQTree, &TSubAreaMakerInQTree::SetAreaQTree);
}

// The tree is held as a handle and resolved on each call; the result is null when the handle does
// not lead to a tree of this type.
TRectEntityQTree* TSubAreaMakerInQTree::AreaQTree() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_qtree));
}

void TSubAreaMakerInQTree::SetAreaQTree(TRectEntityQTree* tree) { m_qtree = ElementHandle(tree); }

void TSubAreaMakerInQTree::DoIt()
{
    auto* tree = dynamic_cast<TRectEntityQTree*>(Input());
    if (!tree) return;
    // Must be set before the base class runs, because ProcessArea fetches the tree through
    // AreaQTree.
    SetAreaQTree(tree);
    m_pocetPloch = 0;
    TProchazecPlochGauge::DoIt();
}

void TSubAreaMakerInQTree::ProcessArea(TAreaElement* area)
{
    // Counts areas of both kinds, so the gauge follows the whole walk and not just the holes.
    ++m_pocetPloch;
    GaugeSet(m_pocetPloch);
    if (!area->IsHole() || area->IsDone()) return;
    AttachHoleInQTree(area, AreaQTree());
    area->SetIsDone(true);
}

// ---------------------------------------------------------------- TSortAreasByAbsWholeArea

KAVRA_IMPLEMENT(TSortAreasByAbsWholeArea, kUnit)

int TSortAreasByAbsWholeArea::CompareElements(TElement* e1, TElement* e2)
{
    const double a = AbsFixedArea(e1);
    const double b = AbsFixedArea(e2);
    return a > b ? 1 : (a < b ? -1 : 0);
}

// ---------------------------------------------------------------- TSubAreasLinear

namespace {

// Attaches the holes among the areas to the smallest area around each and
// marks them done; the areas come sorted by the absolute fixed area.
void AttachHolesOf(std::vector<TAreaElement*>& areas, TTool* progress, bool showProgress)
{
    // Reorders the caller's vector as a side effect, and TSubAreasLinear depends on that order for
    // its output. Done marks left from earlier runs are cleared before anything else.
    const int count = static_cast<int>(areas.size());
    if (showProgress) progress->SetProgressText(QStringLiteral("Whole areas"));
    for (int k = 0; k < count; ++k) {
        if (auto* g = dynamic_cast<TGeometry*>(areas[k])) g->SetIsDone(false);
        if (showProgress && k % 10 == 0) progress->SetProgress(k);
    }
    if (showProgress) progress->SetProgressText(QStringLiteral("Sort"));
    std::stable_sort(areas.begin(), areas.end(),
        [](TAreaElement* a, TAreaElement* b) { return AbsFixedArea(a) < AbsFixedArea(b); });
    if (showProgress) progress->SetProgressText(QStringLiteral("Process holes"));
    // Filled only after the sort, so candidates, holder and areas share one index. The rings are
    // views into the areas' own coordinates and must stay valid until AttachHoles returns.
    std::vector<THoleCandidate> candidates(count);
    for (int k = 0; k < count; ++k) {
        TAreaElement* a = areas[k];
        candidates[k].IsHole = a->IsHole();
        candidates[k].Area = AbsFixedArea(a);
        candidates[k].Rect = a->DoubleRect();
        // Holes are judged by their ring, areas by theirs: read both once.
        candidates[k].Ring = a->CoordsView();
    }
    const std::vector<int> holder = AttachHoles(candidates);
    for (int k = 0; k < count; ++k) {
        if (!candidates[k].IsHole) continue;
        areas[k]->SetIsDone(true);
        if (holder[k] >= 0) areas[holder[k]]->AddHole(areas[k]);
        if (showProgress && k % 10 == 0) progress->SetProgress(k);
        if ((k & 1023) == 0) ProcessPendingMessages();
    }
}

}  // namespace

KAVRA_IMPLEMENT(TSubAreasLinear, kUnit)

void TSubAreasLinear::DoIt()
{
    // The output exists before the input is looked at, so a null input or one without areas still
    // yields an empty area string.
    auto* out = new TAreaString();
    SetOutput(out);
    std::vector<TAreaElement*> areas = CollectAreas(Input());
    const bool showProgress = areas.size() > 100;
    if (showProgress) StartProgress(QStringLiteral("Holes"), 0, static_cast<int>(areas.size()));
    AttachHolesOf(areas, this, showProgress);
    if (showProgress) SetProgressText(QStringLiteral("Remove holes"));
    for (TAreaElement* a : areas) {
        // The fixed areas, those of holes included, may be cleared only now: sorting and attaching
        // both measured size by them.
        a->SetFixedArea(0);
        if (!a->IsHole()) out->AddElement(a);
    }
    if (showProgress) EndProgress();
}

// ---------------------------------------------------------------- TAreasFromClearLines

KAVRA_IMPLEMENT(TAreasFromClearLines, kUnit)

void TAreasFromClearLines::DescribeClass(TClassBuilder<TAreasFromClearLines>&) { }

// The output stays null until the last step, so a missing input or an exception on the way leaves
// no half-built result behind.
void TAreasFromClearLines::DoIt()
{
    SetOutput(nullptr);
    TElement* input = Input();
    if (!input) return;
    auto* entity = dynamic_cast<TEntity*>(input);
    // Counts the direct children of the input, not the lines found beneath them.
    const bool showProgress = entity && entity->Count() > 100;
    if (showProgress) StartProgress(QStringLiteral("Tvorba ploch"), 0, 7);
    auto step = [&](const char* text) {
        if (showProgress) SetProgressText(QString::fromUtf8(text));
    };
    auto done = [&](int position) {
        if (showProgress) SetProgress(position);
    };

    step("Načítání linií do QTREE");
    const std::vector<TPolyLineElement*> lines = CollectLines(input);
    // Lines enter the network in the order of the vector, since LineOf later answers an index into
    // lines.
    TLineNetwork net;
    for (TPolyLineElement* l : lines) net.AddLine(l->CoordsView());
    done(1);
    step("Vytváření uzlů v QTREE");
    net.BuildNodes();
    done(2);
    step("Zapojování uzlů v QTree");
    // Has to come before the faces are traced; otherwise lines that bound nothing could end up in
    // an area's border.
    net.RemoveDanglingLines();
    done(3);
    step("Rušení QTree vazeb na linie");
    done(4);

    step("Tvorba ploch v QTree");
    net.TraceFaces();
    const auto faces = net.Faces();
    // Runs parallel to faces, so the indices in EnclosingFaces and order apply to it directly.
    std::vector<TPolyLineAreaElement*> made(faces.size(), nullptr);
    for (size_t f = 0; f < faces.size(); ++f) {
        auto* area = new TPolyLineAreaElement();
        int k = 0;
        for (int b : net.FaceBranches(faces[f])) {
            // The walking direction is stored for position k before the line at that position is
            // added, so both must advance together.
            area->SetOrigin(k++, TLineNetwork::IsBegin(b));
            area->AddAndUpdateRect(lines[TLineNetwork::LineOf(b)]);
        }
        // The sign of the traced area separates the two kinds of face: positive for an area,
        // negative for the outside of a connected part. The sign then lives on only in the hole
        // flag.
        area->SetIsHole(faces[f].Area < 0);
        area->SetFixedArea(std::abs(faces[f].Area));
        made[f] = area;
        if ((f & 1023) == 0) ProcessPendingMessages();
    }
    done(5);

    step("Tvorba Enkláv v QTree");
    const std::vector<int> holder = net.EnclosingFaces();
    std::vector<int> order;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].Area > 0) {
            order.push_back(static_cast<int>(f));
        } else if (holder[f] >= 0) {
            made[holder[f]]->AddHole(made[f]);
        } else {
            // The outside of a part that no face holds: no area.
            delete made[f];
            made[f] = nullptr;
        }
    }
    // Only positive faces are in order, so this puts the smallest area first; equal ones keep the
    // order in which they were traced.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return faces[a].Area < faces[b].Area; });
    auto* out = new TAreaString();
    for (int f : order) out->AddAndUpdateRect(made[f]);
    done(6);

    step("Tvorba popisových bodů ploch");
    // Views of the current area's holes, refilled for each area, so that the label can be placed
    // clear of them. This is why holes have to be attached before this step.
    std::vector<std::span<const TDoubleCoord>> holes;
    for (int f : order) {
        TPolyLineAreaElement* area = made[f];
        holes.clear();
        if (THolesEntity* h = area->Holes()) {
            for (int k = 0; k < h->Count(); ++k)
                if (auto* hole = dynamic_cast<TPolyElement*>(h->Get(k))) holes.push_back(hole->CoordsView());
        }
        const TDoubleCoord label = PlaceAreaLabel(TAreaRings {area->CoordsView(), holes});
        area->SetAbsRefX(label.X);
        area->SetAbsRefY(label.Y);
        area->SetFixedArea(0);
    }
    done(7);
    step("OK.");
    SetOutput(out);
    if (showProgress) EndProgress();
}

// ---------------------------------------------------------------- TClearLines

KAVRA_IMPLEMENT(TClearLines, kUnit)

void TClearLines::DescribeClass(TClassBuilder<TClearLines>& b)
{
    // Goes through the setter, so zero or a negative value set by name also turns into 0.01.
    b.prop("SnapDistance", &TClearLines::SnapDistance, &TClearLines::SetSnapDistance);
    b.prop(
        "SelfTest", [](TClearLines* t) { return t->SelfTest; },
        [](TClearLines* t, bool v) { t->SelfTest = v; });
    b.prop("FixedLines", &TClearLines::FixedLines, &TClearLines::SetFixedLines);
    b.prop(
        "OnlyEnds", [](TClearLines* t) { return t->OnlyEnds; },
        [](TClearLines* t, bool v) { t->OnlyEnds = v; });
}

TClearLines::TClearLines() = default;

TEntity* TClearLines::FixedLines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_fixedLines)); }

void TClearLines::SetFixedLines(TEntity* e) { m_fixedLines = ElementHandle(e); }

void TClearLines::DoIt()
{
    TElement* input = Input();
    // Set before any work, so the input is handed on even when gathering or joining fails and
    // returns early.
    SetOutput(input);
    if (!input) return;
    // The lines to join and the fixed ones, gathered under entities of
    // their own for the joining.
    std::unique_ptr<TRectEntity> found(new TRectEntity());
    // Remains null when there are no fixed lines, and the joiner is then given null.
    std::unique_ptr<TRectEntity> fixed;
    try {
        found->SetName(QString::fromUtf8("Extrakce Geom. linií"));
        for (TPolyLineElement* l : CollectLines(input)) found->AddAndUpdateRect(l);
        if (TEntity* f = FixedLines(); f && !f->NoElements()) {
            fixed.reset(new TRectEntity());
            fixed->SetName(QString::fromUtf8("Extrakce Geom. linií FIX"));
            for (TPolyLineElement* l : CollectLines(f)) fixed->AddAndUpdateRect(l);
        }
    } catch (const std::exception&) {
        Tell(QString::fromUtf8("Chyba při hledání linií"));
        return;
    }
    try {
        std::unique_ptr<TJoinLines> join(new TJoinLines());
        join->SetStatusBit(stNoProgress, NoProgress());
        // The member starts at 0 when the setter was never called, so the default has to be
        // applied here as well.
        join->SnapDistance = m_snapDistance > 0 ? m_snapDistance : 0.01;
        join->SelfTest = SelfTest;
        join->OnlyEnds = OnlyEnds;
        join->CompareOnlyDifferentSource = false;
        join->SetFixedLines(fixed.get());
        join->SetInput(found.get());
        join->DoIt();
        // Takes over a separate result object of the joiner so that it is freed here. When the
        // output is found itself, null is stored instead, because found already has an owner and
        // would be deleted twice.
        std::unique_ptr<TElement> quadtree(join->Output() != found.get() ? join->Output() : nullptr);
    } catch (const std::exception&) {
        Tell(QString::fromUtf8("Chyba při spojování linií"));
    }
}

// ---------------------------------------------------------------- TCreateAreasFromLinesTool

KAVRA_IMPLEMENT(TCreateAreasFromLinesTool, kUnit)

TCreateAreasFromLinesTool::TCreateAreasFromLinesTool()
{
    // The order is essential: faces can be traced only from lines that already meet at their ends.
    AddTool(new TClearLines());
    AddTool(new TAreasFromClearLines());
}

void RegisterAreaBuildingClasses()
{
    // TSubAreasLinear and TSortAreasByAbsWholeArea are made in code only.
    RegisterKavraClass<TSubAreaMakerInQTree>();
    RegisterKavraClass<TCreateAreasFromLinesTool>();
    RegisterKavraClass<TClearLines>();
    RegisterKavraClass<TAreasFromClearLines>();
}
