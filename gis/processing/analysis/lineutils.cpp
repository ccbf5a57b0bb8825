/*
 * Selects, thins and copies the lines of map layers, mostly by following ownership upwards: a
 * layer's element shows a geometry, and the geometry's owners are the elements that show it and
 * the areas it bounds. A caller sets the layers, which the tools hold as handles, and then runs
 * DoIt, which walks the input and fills the output. TGeneralizeLines changes the geometry in
 * place, TCopyLinesFromTo shares it between source and copy, and THardCopyLinesFromTo duplicates
 * it. TCopyAsSimpleLines instead draws its input on a recording device and has
 * StrokesToSimpleLines turn the strokes into plain lines.
 */
#include "gis/processing/analysis/lineutils.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/processing/analysis/spacefilters.h"
#include "gis/render/interpret.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/defaultscript.h"
#include "gis/render/universal.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TSelectAreasBorders, "Analysis")
KAVRA_IMPLEMENT(TLineFindAreaForLayer, "Analysis")
KAVRA_IMPLEMENT(TFindLinesForLayerName, "Analysis")
KAVRA_IMPLEMENT(TGeneralizeLines, "Analysis")
KAVRA_IMPLEMENT(TCopyAsSimpleLines, "Analysis")
KAVRA_IMPLEMENT(TCopyLinesFromTo, "Analysis")
KAVRA_IMPLEMENT(THardCopyLinesFromTo, "Analysis")

namespace {

void Say(const QString& text) { dx::ui::ui().message(text); }

// The cast makes the result null when the handle leads to something other than an entity, so
// callers test for null before use.
TEntity* EntityOf(quint32 handle) { return dynamic_cast<TEntity*>(ElementFromHandle(handle)); }

// The area an owner of a line stands for: the area itself, or the area a
// hole belongs to; none for anything else.
TAreaElement* CountingArea(TEntity* owner)
{
    auto* area = dynamic_cast<TAreaElement*>(owner);
    if (area && area->IsHole()) return area->HoleOwnerArea();
    return area;
}

// The progress step of the rendering loops: one hundredth of the count,
// within 1..50.
int StepOf(int count) { return std::clamp(count / 100, 1, 50); }

}  // namespace

// ---------------------------------------------------------------- TSelectAreasBorders

void TSelectAreasBorders::DescribeClass(TClassBuilder<TSelectAreasBorders>& b)
{
    using T = TSelectAreasBorders;
    b.prop("Lines", &T::Lines, &T::SetLines);
    b.prop("Areas", &T::Areas, &T::SetAreas);
    b.prop(
        "Outer", [](T* t) { return t->Outer; }, [](T* t, bool v) { t->Outer = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

TEntity* TSelectAreasBorders::Lines() const { return EntityOf(m_lines); }
void TSelectAreasBorders::SetLines(TEntity* e) { m_lines = ElementHandle(e); }
TEntity* TSelectAreasBorders::Areas() const { return EntityOf(m_areas); }
void TSelectAreasBorders::SetAreas(TEntity* e) { m_areas = ElementHandle(e); }

// Keeps the output as a child of the tool. The base setter runs before the old output is freed, so
// Output() already gives the new one by then. An old output that is not a child of the tool is
// left alone, and setting the same element again changes nothing.
void TSelectAreasBorders::SetOutput(TElement* e)
{
    TElement* old = Output();
    if (old == e) return;
    TTool::SetOutput(e);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

// Makes the list on first use and returns the same one afterwards, so a second DoIt adds to the
// earlier result unless the output is replaced. The result is null when the caller's output is not
// an entity.
TEntity* TSelectAreasBorders::ResultLines()
{
    if (!Output()) SetOutput(new TOwnerEntity());
    return dynamic_cast<TEntity*>(Output());
}

// Takes a line by the areas among its geometry's owners that belong to the Areas layer. Without
// Outer one such area is enough. With Outer there must be exactly one distinct area: a border
// between areas A and B is left out, while one with A on one side only is taken.
void TSelectAreasBorders::DoIt()
{
    TEntity* lines = Lines();
    TEntity* areas = Areas();
    if (!lines || lines->Count() == 0) {
        Say(Comment + QStringLiteral(": Vrstva linií není nastavena nebo je prázdná!"));
        return;
    }
    if (!areas || areas->Count() == 0) {
        Say(Comment + QStringLiteral(": Vrstva ploch není nastavena nebo je prázdná!"));
        return;
    }
    TEntity* result = ResultLines();
    if (!result) return;
    StartProgress(Comment, 0, lines->LastIndex());
    const QString total = QString::number(lines->Count());
    int selected = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* element = dynamic_cast<TOrvikLineElement*>(lines->Get(i));
        TGeometry* g = element ? element->GetGeometry() : nullptr;
        // Elements of other classes and lines without a geometry have no owners to examine and are
        // passed over.
        if (!g) continue;
        TAreaElement* first = nullptr;
        bool take = false;
        bool rejected = false;
        for (int k = 0; k < g->GetOwnersCount() && !rejected; ++k) {
            TAreaElement* area = CountingArea(g->GetOwnerEntity(k));
            // Areas from other layers are ignored here, so with Outer a neighbour outside the
            // Areas layer does not make a border an inner one.
            if (!area || !area->FindFirstClassWithOwnerInOwners(&TGeometryElement::StaticClass(), areas))
                continue;
            if (!first) {
                first = area;
                if (!Outer) {
                    take = true;
                    break;
                }
            } else if (area != first) {
                // Only a different area rejects the line. Meeting the same area again, for
                // instance once directly and once through its hole, still counts as one, because
                // CountingArea maps both to the same object.
                rejected = true;
            }
        }
        if (Outer && first && !rejected) take = true;
        if (!take) continue;
        // The element itself is added, not a copy, so the result refers to the same lines as the
        // input layer.
        result->AddElement(element);
        SetProgressText(QString::number(selected) + QLatin1Char('/') + total);
        ++selected;
    }
    EndProgress();
}

// ---------------------------------------------------------------- TLineFindAreaForLayer

void TLineFindAreaForLayer::DescribeClass(TClassBuilder<TLineFindAreaForLayer>& b)
{
    b.prop("Layer", &TLineFindAreaForLayer::Layer, &TLineFindAreaForLayer::SetLayer);
}

TEntity* TLineFindAreaForLayer::Layer() const { return EntityOf(m_layer); }
void TLineFindAreaForLayer::SetLayer(TEntity* e) { m_layer = ElementHandle(e); }

QString TLineFindAreaForLayer::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Layer") : QString();
}

void TLineFindAreaForLayer::DoIt()
{
    // Clearing first means that a failed search leaves a null output and never the area of an
    // earlier run.
    SetOutput(nullptr);
    TEntity* layer = Layer();
    // The input has to be the polyline geometry itself; an element that merely shows one fails the
    // cast and ends the search.
    auto* line = dynamic_cast<TPolyLineElement*>(Input());
    if (!layer || !line) return;
    for (int k = 0; k < line->GetOwnersCount(); ++k) {
        TAreaElement* area = CountingArea(line->GetOwnerEntity(k));
        if (area && area->FindClassWithOwnerInOwners(&TGeometryElement::StaticClass(), layer)) {
            // The first match in owner order wins, so for a line between two areas of the layer
            // the order of its owners decides. For a hole the output is the area around it.
            SetOutput(area);
            return;
        }
    }
}

// ---------------------------------------------------------------- TFindLinesForLayerName

void TFindLinesForLayerName::DescribeClass(TClassBuilder<TFindLinesForLayerName>& b)
{
    using T = TFindLinesForLayerName;
    b.prop(
        "LayerName", [](T* t) { return t->LayerName; }, [](T* t, const QString& v) { t->LayerName = v; });
    b.prop(
        "NotLayerName", [](T* t) { return t->NotLayerName; },
        [](T* t, const QString& v) { t->NotLayerName = v; });
}

QString TFindLinesForLayerName::NumberToPropertyName(int number)
{
    // Every number other than 0 gives NotLayerName, so a caller cannot tell from the result that
    // it has run past the last property.
    return number == 0 ? QStringLiteral("LayerName") : QStringLiteral("NotLayerName");
}

// Looks two levels up: from the line to the elements that show it, then to the names of those
// elements' owners. A line shown in both "roads" and "draft" is dropped when LayerName is roads
// and NotLayerName is draft, even if the input holds only its "roads" element.
void TFindLinesForLayerName::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->Count() == 0) return;
    if (!Output()) SetOutput(new TPolyLineCollection());
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) return;
    // An empty name becomes an empty list, which matches nothing. An empty LayerName therefore
    // selects no line at all, while an empty NotLayerName excludes none.
    const QStringList wanted = LayerName.isEmpty() ? QStringList() : CommaTextItems(LayerName);
    const QStringList unwanted = NotLayerName.isEmpty() ? QStringList() : CommaTextItems(NotLayerName);
    // One of the entity's direct owners is named in the list.
    auto ownedByNamed = [](TElement* e, const QStringList& names) {
        // The comparison is case-sensitive and reaches direct owners only; a named group further
        // up is not found.
        for (int k = 0; k < e->GetOwnersCount(); ++k)
            if (TEntity* o = e->GetOwnerEntity(k); o && names.contains(o->GetName(), Qt::CaseSensitive))
                return true;
        return false;
    };
    for (int i = 0; i < input->Count(); ++i) {
        auto* element = dynamic_cast<TGeometryElement*>(input->Get(i));
        auto* line = element ? dynamic_cast<TPolyLineElement*>(element->GetGeometry()) : nullptr;
        if (!line) continue;
        bool included = false;
        bool excluded = false;
        // Only an exclusion ends the walk. After an inclusion it must go on, because a later owner
        // may still exclude the line.
        for (int k = 0; k < line->GetOwnersCount() && !excluded; ++k) {
            auto* shower = dynamic_cast<TGeometryElement*>(line->GetOwnerEntity(k));
            if (!shower) continue;
            if (!included && ownedByNamed(shower, wanted)) included = true;
            if (ownedByNamed(shower, unwanted)) excluded = true;
        }
        if (included && !excluded) output->AddElement(element);
    }
}

// ---------------------------------------------------------------- TGeneralizeLines

void TGeneralizeLines::DescribeClass(TClassBuilder<TGeneralizeLines>& b)
{
    using T = TGeneralizeLines;
    b.prop(
        "Tolerance", [](T* t) { return t->Tolerance; }, [](T* t, double v) { t->Tolerance = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

QString TGeneralizeLines::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Tolerance") : QStringLiteral("Comment");
}

namespace {

// The vertices a line keeps: from the last vertex back, a chord grows as
// long as every vertex it passes lies within the tolerance of it.
std::vector<int> DroppedVertices(std::span<const TDoubleCoord> v, double tolerance)
{
    // Both end vertices always stay, as only indexes strictly between two kept vertices are
    // pushed. Lines of fewer than three vertices give an empty list.
    std::vector<int> dropped;
    int a = int(v.size()) - 1;
    int j = a - 1;
    // Here from is the higher index and to the lower, and the vertices strictly between them are
    // tested.
    auto chordHolds = [&](int from, int to) {
        for (int k = to + 1; k < from; ++k) {
            bool on = false;
            double fx = 0, fy = 0, d = 0;
            GiveFootOfPerpendicular(on, fx, fy, v[k].X, v[k].Y, v[from].X, v[from].Y, v[to].X, v[to].Y, d);
            // Written as a negated comparison so that a distance that is not a number also breaks
            // the chord.
            if (!(d <= tolerance)) return false;
        }
        return true;
    };
    // Vertex a is the last one kept and j the far end of the chord so far. For (0,0), (5,0),
    // (10,0), (10,5), (10,10) and a small tolerance, the chord from 4 reaches 2 but not 1, so 3 is
    // dropped; the next chord, from 2, reaches 0 and drops 1. The result is 3, 1.
    while (j >= 0) {
        const int end = j - 1;
        if (end >= 0 && a - end >= 2 && chordHolds(a, end)) {
            --j;
            continue;
        }
        if (a - j >= 2)
            for (int k = a - 1; k > j; --k) dropped.push_back(k);
        a = j;
        --j;
    }
    return dropped;  // descending
}

}  // namespace

// Thins the lines in place, so other elements that show the same geometry change with it.
void TGeneralizeLines::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    // Zero, negative and not-a-number tolerances all fail this test. The replacement is stored in
    // the property and stays there after the run.
    if (!(Tolerance > 0)) Tolerance = 0.001;
    if (Comment.isEmpty()) Comment = GetName();
    StartProgress(Comment, 0, input->LastIndex());
    for (int i = 0; i < input->Count(); ++i) {
        SetProgress(i);
        TElement* element = input->Get(i);
        TPolyLineElement* line = nullptr;
        if (auto* orvik = dynamic_cast<TOrvikLineElement*>(element))
            line = dynamic_cast<TPolyLineElement*>(orvik->GetGeometry());
        else
            line = dynamic_cast<TPolyLineElement*>(element);
        // A chain of other lines has no vertices of its own to drop.
        if (!line || dynamic_cast<TMultiPolyLineElement*>(line) || line->CoordsCount() < 3) continue;
        const std::span<const TDoubleCoord> view = line->CoordsView();
        const std::vector<TDoubleCoord> v(view.begin(), view.end());
        // Descending indexes are needed here: deleting a vertex shifts the ones after it, and the
        // indexes still to come are all lower.
        for (int k : DroppedVertices(v, Tolerance)) line->DeleteCoord(k);
    }
    EndProgress();
}

// ---------------------------------------------------------------- TCopyAsSimpleLines

void StrokesToSimpleLines(TTool& tool, TEntity* strokes, TEntity* output)
{
    // The lower bound of 1 in StepOf keeps the modulo below from dividing by zero. For 250 strokes
    // the step is 2, for 20 it is 1 and for 10000 it is 50.
    const int step = StepOf(strokes->Count());
    tool.SetMaxProgress(strokes->LastIndex());
    // The strokes are taken from the last to the first while n counts upwards for the progress
    // bar, so the last stroke is added to the output first.
    for (int i = strokes->Count() - 1, n = 0; i >= 0; --i, ++n) {
        if (n % step == 0) {
            tool.SetProgress(n);
            ProcessPendingMessages();
        }
        auto* stroke = dynamic_cast<TPolyLineElement*>(strokes->Get(i));
        if (!stroke) continue;
        auto* line = new TOrvikLineElement();
        line->Druh = 1;
        line->Barva = 13;
        line->Znacka = 0;
        // The stroke itself becomes the geometry, without a clone, and the three fields above give
        // every line the same look whatever the source was.
        line->SetGeometry(stroke);
        output->AddElement(line);
    }
    // AddElement is used in the loop, so the extent is brought up to date once at the end rather
    // than per line.
    if (auto* r = dynamic_cast<TRectEntity*>(output)) r->Update();
}

void TCopyAsSimpleLines::DescribeClass(TClassBuilder<TCopyAsSimpleLines>& b)
{
    using T = TCopyAsSimpleLines;
    b.prop("Device", &T::Device, &T::SetDevice);
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
    b.prop(
        "InterpretName", [](T* t) { return t->InterpretName; },
        [](T* t, const QString& v) { t->InterpretName = v; });
}

TDevice* TCopyAsSimpleLines::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }
void TCopyAsSimpleLines::SetDevice(TDevice* d) { m_device = ElementHandle(d); }

TInterpret* TCopyAsSimpleLines::Interpret() const
{
    return dynamic_cast<TInterpret*>(ElementFromHandle(m_interpret));
}

// The handle is switched before the old renderer is freed, so Interpret() never leads to the one
// being destroyed. A renderer the tool does not hold as a child is not freed.
void TCopyAsSimpleLines::SetInterpret(TInterpret* i)
{
    TInterpret* old = Interpret();
    if (old == i) return;
    m_interpret = ElementHandle(i);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (i && IndexOf(i) < 0) AddElement(i);
}

QString TCopyAsSimpleLines::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Device");
    case 1:
        return QStringLiteral("Comment");
    case 2:
        return QStringLiteral("Output");
    case 3:
        return QStringLiteral("InterpretName");
    default:
        return QString();
    }
}

void TCopyAsSimpleLines::DoIt()
{
    // Error stays 1 through the checks of device, input and output, and is cleared once all three
    // are usable.
    Error = 1;
    TDevice* target = Device();
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!target || !input) return;
    if (!Output()) {
        auto* made = new TGeometryElementCollection();
        SetOutput(made);
        // A list made here becomes a child of the tool, whereas one set by the caller is not
        // adopted.
        AddElement(made);
    }
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) return;
    Error = 0;

    TInterpret* renderer = nullptr;
    if (!InterpretName.isEmpty()) {
        TElement* made = CreateRegisteredElement(InterpretName);
        // The registry can create any registered class, so the object is kept only if it is a
        // renderer; otherwise it is deleted, as nothing else holds it yet.
        renderer = dynamic_cast<TInterpret*>(made);
        if (!renderer) {
            delete made;
            return;
        }
    } else {
        auto* universal = new TUniversalInterpret();
        TUniversalOrvikScriptCreator creator;
        creator.NoRect = true;
        creator.DoIt();
        universal->SetScript(dynamic_cast<TInterpretScript*>(creator.Output()));
        renderer = universal;
    }
    // Hands the new renderer to the tool and frees the one left from an earlier run. It remains
    // after DoIt, unlike the device and the stroke list below.
    SetInterpret(renderer);
    renderer->SetNoRect(true);

    auto* device = new TPolyLine_Device();
    AddElement(device);
    auto* strokes = new TGeometryElementCollection();
    AddElement(strokes);
    // The renderer draws on the recording device, which puts its polylines in strokes and is given
    // the real device as its own target. All links are made before Reset and the first drawing.
    device->SetLines(strokes);
    device->SetDevice(target);
    renderer->SetDevice(device);

    StartProgress(Comment, 0, input->LastIndex());
    const int step = StepOf(input->Count());
    device->Reset();
    for (int i = 0; i < input->Count(); ++i) {
        if (i % step == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        renderer->SetInput(input->Get(i));
        renderer->DoIt();
    }
    // Both are closed while strokes is still attached, so anything added on closing still reaches
    // the list.
    device->Close();
    renderer->Close();
    renderer->SetInput(nullptr);
    // Detaches the list before the device is freed, because the strokes are still needed for the
    // conversion.
    device->SetLines(nullptr);
    FreeElement(device);

    // The conversion sets a new maximum on the progress already started, so EndProgress has to
    // wait until it is over.
    StrokesToSimpleLines(*this, strokes, output);
    FreeElement(strokes);
    EndProgress();
}

// ---------------------------------------------------------------- copies of lines

void TCopyLinesFromTo::DescribeClass(TClassBuilder<TCopyLinesFromTo>& b)
{
    using T = TCopyLinesFromTo;
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
    b.prop("NewLines", &T::NewLines, &T::SetNewLines);
    b.prop(
        "DontSaveNewLines", [](T* t) { return t->DontSaveNewLines; },
        [](T* t, bool v) { t->DontSaveNewLines = v; });
}

TEntity* TCopyLinesFromTo::NewLines() const { return EntityOf(m_newLines); }
void TCopyLinesFromTo::SetNewLines(TEntity* e) { m_newLines = ElementHandle(e); }

QString TCopyLinesFromTo::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Output") : QStringLiteral("Comment");
}

// On true both references are valid entities. On false the reason has been shown to the user and
// either reference may be null, so callers must return at once.
bool TCopyLinesFromTo::CheckLayers(TEntity*& input, TEntity*& output)
{
    input = dynamic_cast<TEntity*>(Input());
    output = dynamic_cast<TEntity*>(Output());
    if (!Input()) {
        Say(Comment + QStringLiteral(" Chybí zdrojová vrstva!"));
        return false;
    }
    if (!Output()) {
        Say(Comment + QStringLiteral(" Chybí cílová vrstva!"));
        return false;
    }
    if (!input) {
        Say(Comment + QStringLiteral(" zdroj(") + Input()->GetName() + QStringLiteral(") není entita!"));
        return false;
    }
    if (!output) {
        Say(Comment + QStringLiteral(" cíl(") + Output()->GetName() + QStringLiteral(") není entita!"));
        return false;
    }
    return true;
}

namespace {

void AddToLayer(TEntity* layer, TElement* element)
{
    // Layers that keep an extent must grow it with the new element, so they take the path that
    // updates the rectangle.
    if (auto* r = dynamic_cast<TRectEntity*>(layer))
        r->AddAndUpdateRect(element);
    else
        layer->AddElement(element);
}

}  // namespace

// Makes new elements in the output that share the source's geometry, so a later change of vertices
// shows in both layers. Lines already shown in the output are skipped, which lets the tool be run
// again to add only what is new.
void TCopyLinesFromTo::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!CheckLayers(input, output)) return;
    auto* fresh = new TPolyLineCollection();
    // The list of a previous run is freed only if it is the tool's child. A new one is made even
    // with DontSaveNewLines and then simply stays empty.
    if (TEntity* old = NewLines(); old && IndexOf(old) >= 0) FreeElement(old);
    SetNewLines(fresh);
    AddElement(fresh);
    StartProgress(Comment, 0, input->LastIndex());
    for (int i = 0; i < input->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* element = dynamic_cast<TGeometryElement*>(input->Get(i));
        TGeometry* g = element ? element->GetGeometry() : nullptr;
        if (!g) continue;
        bool there = false;
        for (int k = 0; k < g->GetOwnersCount() && !there; ++k) {
            TEntity* shower = g->GetOwnerEntity(k);
            // The source element is left out of the test, so only another element showing the same
            // geometry in the output counts as an existing copy.
            there = shower && shower != element && shower->IsMyOwner(output);
        }
        if (there) continue;
        auto* clone = dynamic_cast<TGeometryElement*>(CloneElement(element));
        if (!clone) continue;
        // The geometry is attached before AfterCopy and before the clone enters the layer, so both
        // steps work with a complete element.
        clone->SetGeometry(g);
        element->AfterCopy(clone);
        AddToLayer(output, clone);
        if (!DontSaveNewLines) fresh->AddAndUpdateRect(clone);
    }
    EndProgress();
}

// Copies the element together with its geometry, so later edits of either line leave the other as
// it was. Nothing checks for existing copies: running it twice puts each line in the output twice.
void THardCopyLinesFromTo::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!CheckLayers(input, output)) return;
    StartProgress(Comment, 0, input->LastIndex());
    for (int i = 0; i < input->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* element = dynamic_cast<TGeometryElement*>(input->Get(i));
        auto* line = element ? dynamic_cast<TPolyLineElement*>(element->GetGeometry()) : nullptr;
        if (!line) continue;
        auto* clone = dynamic_cast<TGeometryElement*>(CloneElement(element));
        if (!clone) continue;
        // A chain of other lines is copied as one plain line along it: a
        // chain without its parts would have no vertices.
        auto* copy = dynamic_cast<TMultiPolyLineElement*>(line)
            ? new TPolyLineElement()
            : dynamic_cast<TPolyLineElement*>(CloneElement(line));
        if (!copy) {
            // The clone is in no layer yet, so it has to be deleted here or it would leak.
            delete clone;
            continue;
        }
        const std::span<const TDoubleCoord> view = line->CoordsView();
        // The vertices are added for both kinds of copy, which relies on a cloned line starting
        // without any.
        for (const TDoubleCoord& c : view) copy->AddXY(c.X, c.Y);
        // The rectangle and label values depend on the vertices, so they are computed after the
        // last one is added and before the layer takes the element's extent.
        copy->RecalculateRect();
        copy->CalculateLabelProps();
        clone->SetGeometry(copy);
        element->AfterCopy(clone);
        AddToLayer(output, clone);
    }
    EndProgress();
}
