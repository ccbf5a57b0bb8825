/*
 * Selects elements of an input layer by position, against the areas of a second layer or against
 * one rectangle, and records pen strokes as polylines. Both filters check the input, fetch the
 * result entity, walk the input once and add the matching elements themselves, so the result
 * shares them with the layer. The area filter narrows the areas with a quadtree before it makes an
 * exact test. The device finds its strokes through handles; MoveTo must open a stroke before
 * LineTo can extend it, and Close finishes the last one.
 */
#include "gis/processing/analysis/spacefilters.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/processing/analysis/spatialanalysis.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TSelectGeometryElementsByAreas, "Analysis")
KAVRA_IMPLEMENT(TSelectGeometryElementsByRect, "Analysis")
KAVRA_IMPLEMENT(TPolyLine_Device, "Analysis")

namespace {

void Say(const QString& text) { dx::ui::ui().message(text); }

// The result entity of a filter: its output, made when there is none.
TEntity* ResultOf(TTool* tool)
{
    if (!tool->Output()) tool->SetOutput(new TOwnerEntity());
    // An output that is not an entity gives null here, and both DoIt methods then stop without
    // selecting.
    return dynamic_cast<TEntity*>(tool->Output());
}

// True means that input is set and holds at least one element. A missing or unsuitable input is
// reported with the comment as prefix; an empty one ends the run silently.
bool CheckInput(TTool* tool, const QString& comment, TEntity*& input)
{
    // A null from this cast has two causes, so tool->Input() is tested first below to pick the
    // right message.
    input = dynamic_cast<TEntity*>(tool->Input());
    if (!tool->Input()) {
        Say(comment + QStringLiteral(" Chybí Input!"));
        return false;
    }
    if (!input) {
        Say(comment + QStringLiteral(" Input není entita!"));
        return false;
    }
    return input->Count() > 0;
}

}  // namespace

// ---------------------------------------------------------------- by areas

void TSelectGeometryElementsByAreas::DescribeClass(TClassBuilder<TSelectGeometryElementsByAreas>& b)
{
    using T = TSelectGeometryElementsByAreas;
    // NumberToPropertyName returns these same names, so a rename has to be made in both places.
    b.prop("Areas", &T::Areas, &T::SetAreas);
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
    b.prop(
        "StrictlyInside", [](T* t) { return t->StrictlyInside; },
        [](T* t, bool v) { t->StrictlyInside = v; });
}

TEntity* TSelectGeometryElementsByAreas::Areas() const
{
    // The handle is looked up on each call; null comes back when it leads to no element or to one
    // that is not an entity.
    return dynamic_cast<TEntity*>(ElementFromHandle(m_areas));
}

void TSelectGeometryElementsByAreas::SetAreas(TEntity* e) { m_areas = ElementHandle(e); }

TEntity* TSelectGeometryElementsByAreas::ResultElements() { return ResultOf(this); }

QString TSelectGeometryElementsByAreas::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Areas");
    case 1:
        return QStringLiteral("Output");
    case 2:
        return QStringLiteral("StrictlyInside");
    default:
        return QString();
    }
}

// Each input element is compared with the areas whose rectangles meet its own, and the first area
// that accepts it decides.
void TSelectGeometryElementsByAreas::DoIt()
{
    TEntity* input = nullptr;
    if (!CheckInput(this, Comment, input)) return;
    TEntity* areas = Areas();
    if (!areas) {
        Say(Comment + QStringLiteral("Chybí Plochy pro filtrování!"));
        return;
    }
    if (areas->Count() == 0) return;
    // Only an empty Comment is filled in, so a caller's text is kept. Layers named vstup and
    // plochy give "Filtrování vstup podle plochy". The text stays in the property after the run.
    if (Comment.isEmpty())
        Comment
            = QStringLiteral("Filtrování ") + input->GetName() + QStringLiteral(" podle ") + areas->GetName();
    // From here on every way out has to call EndProgress, as the early return below does.
    StartProgress(Comment, 0, input->LastIndex());
    SetProgressText(QStringLiteral("Příprava..."));

    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("Filter QT"));
    // The tree is handed to the tool as a child, so this method does not delete it.
    AddElement(tree);
    {
        TAddEntityToQTree add;
        add.SetInput(areas);
        add.SetOutput(tree);
        // The helper tool takes over this tool's progress setting, so a quiet run stays quiet
        // while the tree is filled.
        add.SetStatusBit(stNoProgress, NoProgress());
        add.DoIt();
    }

    SetProgressText(QStringLiteral("Filtrování..."));
    // The result is fetched only after all the checks, so a run refused by them creates no output.
    TEntity* result = ResultElements();
    if (!result) {
        EndProgress();
        return;
    }
    TSpatialAnalysisTool analysis;
    std::vector<TElement*> candidates;
    for (int i = 0; i < input->Count(); ++i) {
        // Progress moves at elements 0, 50, 100 and so on, which keeps the cost of message
        // handling low in large layers.
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        TElement* element = input->Get(i);
        auto* ge = dynamic_cast<TGeometryElement*>(element);
        TGeometry* g = ge ? ge->GetGeometry() : nullptr;
        // Elements without a shape cannot be placed and are passed over.
        if (!g) continue;
        candidates.clear();
        // The query compares rectangles only, so each candidate still needs the exact test below.
        tree->QueryWindow(g->DoubleRect(), candidates);
        auto* area = dynamic_cast<TAreaElement*>(g);
        auto* line = dynamic_cast<TPolyLineElement*>(g);
        // Points and texts are judged by their reference point in both modes; shapes of other
        // kinds are never selected.
        const bool pointLike = dynamic_cast<TPointElement*>(g) || dynamic_cast<TTextElement*>(g);
        if (!area && !line && !pointLike) continue;
        for (TElement* c : candidates) {
            auto* cge = dynamic_cast<TGeometryElement*>(c);
            auto* filter = cge ? dynamic_cast<TAreaElement*>(cge->GetGeometry()) : nullptr;
            // The areas layer may also hold lines or points; these never act as filters.
            if (!filter) continue;
            bool selected = false;
            if (area) {
                if (!StrictlyInside) {
                    selected = analysis.Relate_Area_Area(filter, area);
                } else if (auto* multi = dynamic_cast<TMultiAreaElement*>(area)) {
                    // One part with its reference point in the filter is enough to select the
                    // whole multi-area, so the loop stops at the first hit.
                    for (int k = 0; k < multi->Count() && !selected; ++k)
                        if (TAreaElement* part = multi->GetAreaElement(k))
                            selected = filter->IsHitByXY(part->AbsRefX(), part->AbsRefY(), 0);
                } else {
                    selected = filter->IsHitByXY(area->AbsRefX(), area->AbsRefY(), 0);
                }
            } else if (line && !StrictlyInside) {
                selected = analysis.Relate_Line_Area(line, filter);
            } else {
                // Lines reach this branch only with StrictlyInside, and are then treated like
                // points.
                selected = filter->IsHitByXY(g->AbsRefX(), g->AbsRefY(), 0);
            }
            if (selected) {
                result->AddElement(element);
                // Without this break an element lying in two overlapping areas would be added
                // twice.
                break;
            }
        }
    }
    // The rectangle is recomputed once after all additions; results without a rectangle skip this.
    if (auto* r = dynamic_cast<TRectEntity*>(result)) r->ResetAndUpdate();
    EndProgress();
}

// ---------------------------------------------------------------- by rectangle

void TSelectGeometryElementsByRect::DescribeClass(TClassBuilder<TSelectGeometryElementsByRect>& b)
{
    using T = TSelectGeometryElementsByRect;
    b.prop("RectElement", &T::RectElement, &T::SetRectElement);
    b.prop(
        "MinX", [](T* t) { return t->MinX; }, [](T* t, double v) { t->MinX = v; });
    b.prop(
        "MinY", [](T* t) { return t->MinY; }, [](T* t, double v) { t->MinY = v; });
    b.prop(
        "MaxX", [](T* t) { return t->MaxX; }, [](T* t, double v) { t->MaxX = v; });
    b.prop(
        "MaxY", [](T* t) { return t->MaxY; }, [](T* t, double v) { t->MaxY = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

TEntity* TSelectGeometryElementsByRect::ResultElements() { return ResultOf(this); }

QString TSelectGeometryElementsByRect::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("RectElement");
    case 1:
        // With a RectElement the four limits are not needed as arguments, so the output moves up
        // from position 5 to position 1.
        return RectElement() ? QStringLiteral("Output") : QStringLiteral("MinX");
    case 2:
        return QStringLiteral("MinY");
    case 3:
        return QStringLiteral("MaxX");
    case 4:
        return QStringLiteral("MaxY");
    case 5:
        return QStringLiteral("Output");
    default:
        return QString();
    }
}

void TSelectGeometryElementsByRect::DoIt()
{
    TEntity* input = nullptr;
    if (!CheckInput(this, Comment, input)) return;
    if (TElement* re = RectElement()) {
        auto* r = dynamic_cast<TRectEntity*>(re);
        if (!r) return;
        // The limits are overwritten, so after the run the properties show the rectangle that was
        // used.
        MinX = r->MinX();
        MinY = r->MinY();
        MaxX = r->MaxX();
        MaxY = r->MaxY();
    }
    TEntity* result = ResultElements();
    if (!result) return;
    // Four zeros mean that no rectangle was given, so even a point at the origin is not selected
    // then.
    if (!(MinX == 0 && MinY == 0 && MaxX == 0 && MaxY == 0)) {
        for (int i = 0; i < input->Count(); ++i) {
            auto* r = dynamic_cast<TRectEntity*>(input->Get(i));
            // The comparisons include the borders: with MaxX = 10 a line at x = 10 is selected,
            // while an area starting at 11 is not.
            if (r && r->IsValid() && r->MinX() <= MaxX && MinX <= r->MaxX() && r->MinY() <= MaxY
                && MinY <= r->MaxY())
                result->AddElement(r);
        }
    }
    if (auto* r = dynamic_cast<TRectEntity*>(result)) r->Update();
}

// ---------------------------------------------------------------- the recording device

void TPolyLine_Device::DescribeClass(TClassBuilder<TPolyLine_Device>& b)
{
    b.prop("Lines", &TPolyLine_Device::Lines, &TPolyLine_Device::SetLines);
}

TEntity* TPolyLine_Device::Lines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }

void TPolyLine_Device::SetLines(TEntity* e)
{
    TEntity* old = Lines();
    // Setting the same entity again must stop here, or the code below would free the entity it is
    // meant to keep.
    if (old == e) return;
    m_lines = ElementHandle(e);
    // A stroke of the entity let go of is no longer drawn into.
    m_active = 0;
    if (old) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

TPolyLineElement* TPolyLine_Device::ActiveLine() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_active));
}

void TPolyLine_Device::MoveTo(double x, double y)
{
    TEntity* lines = Lines();
    if (!lines) return;
    // This has to come before m_active is replaced; otherwise a single-vertex stroke would stay in
    // Lines and a longer one would lack its rectangle.
    FinishLine();
    auto* line = new TPolyLineElement();
    lines->AddElement(line);
    m_active = ElementHandle(line);
    line->AddXY(x, y);
}

void TPolyLine_Device::LineTo(double x, double y)
{
    // Without an active stroke the point is dropped, as after Reset or before the first MoveTo.
    if (TPolyLineElement* line = ActiveLine()) line->AddXY(x, y);
}

void TPolyLine_Device::FinishLine()
{
    TPolyLineElement* line = ActiveLine();
    if (!line) return;
    if (line->CoordsCount() >= 2) {
        line->RecalculateRect();
        line->CalculateLabelProps();
        // A finished stroke stays active until MoveTo, Reset or SetLines replaces or clears it.
        return;
    }
    // The handle is cleared before the polyline is freed, so it never refers to a deleted stroke.
    m_active = 0;
    TEntity* lines = Lines();
    // The entity that holds the stroke must free it, so that its list keeps no dead entry; a
    // stroke outside Lines is deleted directly.
    if (lines && lines->IndexOf(line) >= 0)
        lines->FreeElement(line);
    else
        delete line;
}

void TPolyLine_Device::Reset() { m_active = 0; }

void TPolyLine_Device::Close()
{
    TEntity* lines = Lines();
    if (!lines) return;
    // The last stroke needs its own rectangle before the rectangle of Lines is updated from it.
    FinishLine();
    if (auto* r = dynamic_cast<TRectEntity*>(lines)) r->Update();
}
