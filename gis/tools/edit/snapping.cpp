/*
 * Finds map geometry at or near a point. The pick-up walkers share one recursive walk: DoIt clears
 * the result state, QGoInside and QProcessBefore select elements by class, and the first hit at
 * (X, Y) becomes the output and ends the search through Found. The line snap tool works
 * differently: its DoIt gathers candidate polylines from spatial trees into one reused list,
 * searches their vertices and, if none qualifies, their segments. Both searches compare against a
 * best distance or angle that DoIt must reset beforehand.
 */
#include "gis/tools/edit/snapping.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"

#include <cmath>
#include <unordered_set>

namespace {
const char* const kUnit = "t_Snap";

// Window tolerance of the candidate search, model units.
constexpr double kWindowTolerance = 1.0;
}  // namespace

// ---------------------------------------------------------------- TPickUpGeometry

KAVRA_IMPLEMENT(TPickUpGeometry, kUnit)

void TPickUpGeometry::DescribeClass(TClassBuilder<TPickUpGeometry>& b)
{
    // X, Y and Tolerance are inputs that DoIt leaves alone; Found, Multi and MultiElement are
    // results that it resets on each run.
    b.prop(
        "Found", [](TPickUpGeometry* t) { return t->Found; },
        [](TPickUpGeometry* t, bool v) { t->Found = v; });
    b.prop(
        "X", [](TPickUpGeometry* t) { return t->X; }, [](TPickUpGeometry* t, double v) { t->X = v; });
    b.prop(
        "Y", [](TPickUpGeometry* t) { return t->Y; }, [](TPickUpGeometry* t, double v) { t->Y = v; });
    b.prop(
        "Tolerance", [](TPickUpGeometry* t) { return t->Tolerance; },
        [](TPickUpGeometry* t, double v) { t->Tolerance = v; });
    b.prop(
        "Multi", [](TPickUpGeometry* t) { return t->Multi; },
        [](TPickUpGeometry* t, bool v) { t->Multi = v; });
    b.prop("MultiElement", &TPickUpGeometry::MultiElement, &TPickUpGeometry::SetMultiElement);
}

// The element is held as a handle and resolved on each read; the cast gives null if the handle
// leads to nothing or to something other than a TGeometry.
TGeometry* TPickUpGeometry::MultiElement() const
{
    return dynamic_cast<TGeometry*>(ElementFromHandle(m_multi));
}

void TPickUpGeometry::SetMultiElement(TGeometry* g) { m_multi = ElementHandle(g); }

void TPickUpGeometry::DoIt()
{
    // The reset must come before the walk: a Found left over from the last run would make
    // QGoInside and Process refuse everything.
    Found = false;
    Multi = false;
    m_multi = 0;
    TRecursor::DoIt();
}

void TPickUpGeometry::GoInside(TElement* element)
{
    auto* shape = dynamic_cast<TPolyElement*>(element);
    if (!shape) {
        TRecursor::GoInside(element);
        return;
    }
    // The vertices of a shape stay in their compact store: only its other
    // children (the parts of a shape made of parts) are walked.
    if (NotInside) return;
    // Visiting works on a copy of the pointers, so a change to the shape's list during a visit
    // cannot invalidate the loop. A shape without a list gives an empty copy.
    std::vector<TElement*> children;
    if (const TSuperList* list = shape->List()) children.assign(list->begin(), list->end());
    ++Level;
    for (TElement* child : children) {
        // Leaves by break, not return, so that Level is still decremented below.
        if (Found) break;
        if (child && !dynamic_cast<TCoordinate*>(child)) Visit(child);
    }
    --Level;
}

bool TPickUpGeometry::QGoInside(TElement* element) { return !Found && TRecursor::QGoInside(element); }

// Answers false for every element; the walkers below override it to select the classes they test.
bool TPickUpGeometry::QProcessBefore(TElement*) { return false; }

void TPickUpGeometry::Process(TElement* element)
{
    // A null element or one that is not a TGeometry is ignored, and once something is found later
    // elements cannot replace it.
    auto* g = dynamic_cast<TGeometry*>(element);
    if (Found || !g) return;
    Found = g->IsHitByXY(X, Y, Tolerance);
    if (Found) SetOutput(g);
}

// ---------------------------------------------------------------- the four walkers

KAVRA_IMPLEMENT(TPickUpPointElement, kUnit)

bool TPickUpPointElement::QGoInside(TElement* e)
{
    // Only TRectEntity containers are entered, and branches of line or area geometry are cut off
    // early. TPointString is not excluded here, whereas the line and area walkers do exclude it.
    if (Found || !dynamic_cast<TRectEntity*>(e)) return false;
    return !dynamic_cast<TAreaString*>(e) && !dynamic_cast<TPolyLineString*>(e)
        && !dynamic_cast<TPolyLineElement*>(e) && !dynamic_cast<TAreaElement*>(e);
}

bool TPickUpPointElement::QProcessBefore(TElement* e) { return !Found && dynamic_cast<TPointElement*>(e); }

KAVRA_IMPLEMENT(TPickUpPolyLineElement, kUnit)

bool TPickUpPolyLineElement::QGoInside(TElement* e)
{
    // Mirrors the point walker: area and point strings are skipped while TPolyLineString is not. A
    // polyline itself is tested as a whole, so it is not entered.
    if (Found || !dynamic_cast<TRectEntity*>(e)) return false;
    return !dynamic_cast<TPolyLineElement*>(e) && !dynamic_cast<TAreaElement*>(e)
        && !dynamic_cast<TAreaString*>(e) && !dynamic_cast<TPointString*>(e);
}

bool TPickUpPolyLineElement::QProcessBefore(TElement* e)
{
    return !Found && dynamic_cast<TPolyLineElement*>(e);
}

KAVRA_IMPLEMENT(TPickUpAreaElement, kUnit)

bool TPickUpAreaElement::QGoInside(TElement* e)
{
    if (Found || !dynamic_cast<TRectEntity*>(e)) return false;
    return !dynamic_cast<TAreaElement*>(e) && !dynamic_cast<TPolyLineElement*>(e)
        && !dynamic_cast<TPolyLineString*>(e) && !dynamic_cast<TPointString*>(e);
}

bool TPickUpAreaElement::QProcessBefore(TElement* e) { return !Found && dynamic_cast<TAreaElement*>(e); }

void TPickUpAreaElement::Process(TElement* element)
{
    if (Found) return;
    // A multi-area is tested part by part so that the output is the part that was hit, with the
    // whole kept in MultiElement. If part 0 misses, part 1 is null and part 2 is hit, the output
    // is part 2 and Multi is true. If no part is hit, the result stays unset and the walk can go
    // on.
    auto* multi = dynamic_cast<TMultiAreaElement*>(element);
    if (!multi) {
        TPickUpGeometry::Process(element);
        return;
    }
    for (int i = 0; i < multi->Count(); ++i) {
        TAreaElement* part = multi->GetAreaElement(i);
        if (!part || !part->IsHitByXY(X, Y, Tolerance)) continue;
        Found = true;
        Multi = true;
        SetMultiElement(multi);
        SetOutput(part);
        return;
    }
}

KAVRA_IMPLEMENT(TPickUpGeometryElement, kUnit)

void TPickUpGeometryElement::DescribeClass(TClassBuilder<TPickUpGeometryElement>& b)
{
    b.prop("ElementClassName", &TPickUpGeometryElement::ElementClassName,
        &TPickUpGeometryElement::SetElementClassName);
}

QString TPickUpGeometryElement::ElementClassName() const
{
    return ElementClass ? QString(ElementClass->name) : QString();
}

void TPickUpGeometryElement::SetElementClassName(const QString& name)
{
    // An empty name removes the class filter, since QProcessBefore treats a null ElementClass as
    // accepting every geometry element.
    ElementClass = name.isEmpty() ? nullptr : GetKavraClass(name);
}

bool TPickUpGeometryElement::QGoInside(TElement* e)
{
    // Stops at TGeometry because hits are tested on the owning geometry element, not on the
    // geometry beneath it.
    return !Found && dynamic_cast<TEntity*>(e) && !dynamic_cast<TGeometry*>(e);
}

bool TPickUpGeometryElement::QProcessBefore(TElement* e)
{
    if (Found || !dynamic_cast<TGeometryElement*>(e)) return false;
    // Compares the exact class, so an element of a class derived from ElementClass does not match.
    return !ElementClass || &e->ClassType() == ElementClass;
}

void TPickUpGeometryElement::Process(TElement* element)
{
    auto* e = dynamic_cast<TGeometryElement*>(element);
    if (Found || !e) return;
    if (e->IsHitByXY(X, Y, Tolerance)) {
        Found = true;
        SetOutput(e);
    }
}

// ---------------------------------------------------------------- TSnapTool

KAVRA_IMPLEMENT(TSnapTool, kUnit)

void TSnapTool::DescribeClass(TClassBuilder<TSnapTool>& b)
{
    // SnapDistance, X and Y are inputs. The others are results which the line snap tool writes;
    // SnapX and SnapY keep their old values on a miss, so read them only when Snapped is true.
    b.prop(
        "SnapDistance", [](TSnapTool* t) { return t->SnapDistance; },
        [](TSnapTool* t, double v) { t->SnapDistance = v; });
    b.prop(
        "Snapped", [](TSnapTool* t) { return t->Snapped; }, [](TSnapTool* t, bool v) { t->Snapped = v; });
    b.prop(
        "X", [](TSnapTool* t) { return t->X; }, [](TSnapTool* t, double v) { t->X = v; });
    b.prop(
        "Y", [](TSnapTool* t) { return t->Y; }, [](TSnapTool* t, double v) { t->Y = v; });
    b.prop(
        "SnapX", [](TSnapTool* t) { return t->SnapX; }, [](TSnapTool* t, double v) { t->SnapX = v; });
    b.prop(
        "SnapY", [](TSnapTool* t) { return t->SnapY; }, [](TSnapTool* t, double v) { t->SnapY = v; });
    b.prop(
        "SnapStatus", [](TSnapTool* t) { return t->SnapStatus; },
        [](TSnapTool* t, qint32 v) { t->SnapStatus = v; });
}

// ---------------------------------------------------------------- TPointLineSnapTool

KAVRA_IMPLEMENT(TPointLineSnapTool, kUnit)

void TPointLineSnapTool::DescribeClass(TClassBuilder<TPointLineSnapTool>& b)
{
    using T = TPointLineSnapTool;
    b.prop("FrameQT", &T::FrameQT, &T::SetFrameQT);
    b.prop("SnapQT", &T::SnapQT, &T::SetSnapQT);
    b.prop("TabuElement", &T::TabuElement, &T::SetTabuElement);
    b.readOnly("SnapLines", &T::SnapLines).never();
    b.prop(
        "SnapInAngle", [](T* t) { return t->SnapInAngle; }, [](T* t, bool v) { t->SnapInAngle = v; });
    b.prop(
        "Angle", [](T* t) { return t->Angle; }, [](T* t, double v) { t->Angle = v; });
    b.prop(
        "AngleTolerance", [](T* t) { return t->AngleTolerance; },
        [](T* t, double v) { t->AngleTolerance = v; });
    b.prop(
        "Xa", [](T* t) { return t->Xa; }, [](T* t, double v) { t->Xa = v; });
    b.prop(
        "Ya", [](T* t) { return t->Ya; }, [](T* t, double v) { t->Ya = v; });
    b.prop(
        "SnapToPoint", [](T* t) { return t->SnapToPoint; }, [](T* t, bool v) { t->SnapToPoint = v; });
    b.prop(
        "SnapToLine", [](T* t) { return t->SnapToLine; }, [](T* t, bool v) { t->SnapToLine = v; });
    b.prop(
        "SnapToLinePoint", [](T* t) { return t->SnapToLinePoint; },
        [](T* t, bool v) { t->SnapToLinePoint = v; });
    b.prop(
        "SnapToLineBody", [](T* t) { return t->SnapToLineBody; },
        [](T* t, bool v) { t->SnapToLineBody = v; });
    b.prop(
        "SnapIndex", [](T* t) { return t->SnapIndex; }, [](T* t, qint32 v) { t->SnapIndex = v; });
    b.prop(
        "NotEnds", [](T* t) { return t->NotEnds; }, [](T* t, bool v) { t->NotEnds = v; });
    b.prop(
        "WasEnd", [](T* t) { return t->WasEnd; }, [](T* t, bool v) { t->WasEnd = v; });
}

TPointLineSnapTool::~TPointLineSnapTool()
{
    // The tool owns the list object but not the lines in it, which come from the trees, so the
    // list is emptied before it is deleted.
    if (m_snapLines) {
        m_snapLines->Clear();
        delete m_snapLines;
    }
}

TRectEntityQTree* TPointLineSnapTool::FrameQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_frameQT));
}

void TPointLineSnapTool::SetFrameQT(TRectEntityQTree* tree) { m_frameQT = ElementHandle(tree); }

TRectEntityQTree* TPointLineSnapTool::SnapQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_snapQT));
}

void TPointLineSnapTool::SetSnapQT(TRectEntityQTree* tree) { m_snapQT = ElementHandle(tree); }

TElement* TPointLineSnapTool::TabuElement() const { return ElementFromHandle(m_tabu); }

void TPointLineSnapTool::SetTabuElement(TElement* e) { m_tabu = ElementHandle(e); }

TQuickEntity* TPointLineSnapTool::SnapLines()
{
    // Created on first use and then kept; the destructor releases it.
    if (!m_snapLines) m_snapLines = new TQuickEntity();
    return m_snapLines;
}

TQTreeWalker* TPointLineSnapTool::QTWalker()
{
    // The walker carries the position between GetFirstElementForRectangle and GetNextElement, so
    // this shared instance can serve just one search at a time.
    if (!m_walker) m_walker = std::make_unique<TQTreeWalker>();
    return m_walker.get();
}

void TPointLineSnapTool::DoIt()
{
    Snapped = false;
    SnapStatus = 0;
    WasEnd = false;
    SnapIndex = -1;
    SetOutput(nullptr);
    if (!FrameQT()) return;
    // Starts above any distance that can be accepted, so the first candidate within range wins.
    // With SnapDistance 5 the start is 10; a candidate at 4 lowers it to 4, and a later one at 4
    // is refused because the comparison is strict. The angle limit works the same way.
    FLastDistance = 2 * SnapDistance;
    FLastAngle = 2 * AngleTolerance;
    if (!SnapToLine) return;
    // Must precede the searches, as both read Xa and Ya in angle mode.
    if (SnapInAngle) PrepareSnapInAngle();
    FindLinesInFrame();
    // Vertices take precedence: a vertex in range ends the run with status 1 even if a segment
    // lies nearer. Status 2 means a segment, 0 no snap.
    if (SnapToLinePoint) {
        TrySnapToLinePoint();
        if (Snapped) {
            SnapStatus = 1;
            return;
        }
    }
    if (SnapToLineBody) {
        TrySnapToLineBody();
        if (Snapped) SnapStatus = 2;
    }
}

void TPointLineSnapTool::PrepareSnapInAngle()
{
    TDoubleCoord far;
    // Replaces Xa and Ya with the far end of a ray from the cursor. At 1.5 times SnapDistance it
    // reaches beyond the snap circle: for 10 the ray is 15 long, and a crossing at 12 is found but
    // later refused by the distance check.
    GivePointByDistanceAndAngle({X, Y}, far, Angle, 1.5 * SnapDistance);
    Xa = far.X;
    Ya = far.Y;
}

void TPointLineSnapTool::FindLinesInFrame()
{
    TQuickEntity* lines = SnapLines();
    lines->Clear();
    // A line can turn up in both trees, or once directly and once through its geometry element;
    // the set keeps it from being listed twice.
    std::unordered_set<TElement*> seen;
    TQTreeWalker* walker = QTWalker();
    for (TRectEntityQTree* tree : {FrameQT(), SnapQT()}) {
        if (!tree) continue;
        for (TElement* e = walker->GetFirstElementForRectangle(tree, X - SnapDistance, Y - SnapDistance,
                 X + SnapDistance, Y + SnapDistance, kWindowTolerance);
             e; e = walker->GetNextElement()) {
            // The list holds the polyline itself, even when the tree returned its owning element.
            // TabuElement is compared with these entries, so it has to be the polyline to have an
            // effect.
            TPolyLineElement* line = dynamic_cast<TPolyLineElement*>(e);
            if (!line)
                if (auto* ge = dynamic_cast<TGeometryElement*>(e))
                    line = dynamic_cast<TPolyLineElement*>(ge->GetGeometry());
            if (line && seen.insert(line).second) lines->AddElement(line);
        }
    }
}

void TPointLineSnapTool::TrySnapToLinePoint()
{
    Snapped = false;
    TQuickEntity* lines = SnapLines();
    TElement* tabu = TabuElement();
    for (int l = 0; l < lines->Count(); ++l) {
        auto* line = dynamic_cast<TPolyLineElement*>(lines->Get(l));
        if (!line || line == tabu) continue;
        const std::span<const TDoubleCoord> v = line->CoordsView();
        const int n = int(v.size());
        int first = 0;
        int last = n - 1;
        if (NotEnds) {
            // Without its ends, a line of fewer than three vertices has nothing to offer; with
            // four, vertices 1 and 2 remain.
            if (n < 3) continue;
            first = 1;
            last = n - 2;
        }
        for (int i = first; i <= last; ++i) {
            const TDoubleCoord& p = v[size_t(i)];
            // Cheap square test before the distance. With SnapDistance 5, an offset of (4, 4)
            // passes here but fails the circle test at about 5.66.
            if (std::abs(p.X - X) > SnapDistance || std::abs(p.Y - Y) > SnapDistance) continue;
            const double d = GiveDistance(X, Y, p.X, p.Y);
            if (d > SnapDistance) continue;
            if (SnapInAngle) {
                // In angle mode vertices compete by their deviation from the ray, not by distance,
                // so a farther vertex closer to the direction wins. The negated comparison also
                // drops a NaN angle.
                const double a = GiveAngleAtVertex({Xa, Ya}, {X, Y}, p);
                if (a > AngleTolerance || !(a < FLastAngle)) continue;
                FLastAngle = a;
            } else {
                if (!(d < FLastDistance)) continue;
                FLastDistance = d;
            }
            Snapped = true;
            SetOutput(line);
            SnapX = p.X;
            SnapY = p.Y;
            SnapIndex = i;
            // With NotEnds set, first and last are inner vertices, so they must not count as ends.
            WasEnd = !NotEnds && (i == first || i == last);
        }
    }
}

void TPointLineSnapTool::TrySnapToLineBody()
{
    Snapped = false;
    TQuickEntity* lines = SnapLines();
    TElement* tabu = TabuElement();
    const double x1 = X - SnapDistance, y1 = Y - SnapDistance, x2 = X + SnapDistance, y2 = Y + SnapDistance;
    for (int l = 0; l < lines->Count(); ++l) {
        auto* line = dynamic_cast<TPolyLineElement*>(lines->Get(l));
        if (!line || line == tabu) continue;
        const std::span<const TDoubleCoord> v = line->CoordsView();
        // Written as i + 1 < size because size() - 1 would wrap around for an empty line.
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const TDoubleCoord a = v[i];
            const TDoubleCoord b = v[i + 1];
            double px = 0, py = 0;
            if (!SnapInAngle) {
                if (!SegmentBoxesOverlap(a.X, a.Y, b.X, b.Y, x1, y1, x2, y2, 0)) continue;
                bool on = false;
                double dist = 0;
                // Snaps to the foot of the perpendicular if it lies on the segment. For (0, 0) to
                // (10, 0), a cursor at (4, 3) gives (4, 0) at distance 3, while one at (12, 3) is
                // skipped.
                GiveFootOfPerpendicular(on, px, py, X, Y, a.X, a.Y, b.X, b.Y, dist);
                if (!on) continue;
            } else {
                if (!SegmentBoxesOverlap(a.X, a.Y, b.X, b.Y, X, Y, Xa, Ya, 0)) continue;
                bool parallel = false, onFirst = false, onSecond = false;
                IntersectSegments(px, py, parallel, a.X, a.Y, b.X, b.Y, X, Y, Xa, Ya, onFirst, onSecond);
                // The crossing must lie on both the line's segment and the ray, so lines behind
                // the cursor do not count.
                if (parallel || !onFirst || !onSecond) continue;
            }
            const double d = GiveDistance(X, Y, px, py);
            if (d > SnapDistance || !(d < FLastDistance)) continue;
            Snapped = true;
            FLastDistance = d;
            SetOutput(line);
            SnapX = px;
            SnapY = py;
            // Here the index is that of the segment's starting vertex, not of a snapped vertex as
            // in the vertex search; SnapStatus tells which applies.
            SnapIndex = int(i);
        }
    }
}
