/*
 * Three tools turn line work into areas and link the areas to elements through reference points.
 * The path is the same in each: run an area builder over the lines, put areas in a quadtree, then
 * look up a point in it with tolerance 0 to pair geometry with element. The reconstruction and the
 * point tool index the new areas and search them with old reference points or label points, while
 * the integration indexes the old layers and searches them with the new areas' reference points.
 * Layers are kept as handles and resolved on access, so a run first fetches them and checks that
 * they are there and not empty. The helpers in the unnamed namespace hold the steps the tools
 * share.
 */
#include "gis/processing/analysis/arearebuild.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/tools/lineextractor.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TAreaLayerReconstruction, "Analysis")
KAVRA_IMPLEMENT(TIntegrateAreaLayers, "Analysis")
KAVRA_IMPLEMENT(TCreateAreasFromLinesAndPoints, "Analysis")

namespace {

void Say(const QString& text) { dx::ui::ui().message(text); }

// Answers null when the handle leads to an element that is not an entity, so callers test for null
// instead of for the type.
TEntity* EntityOf(quint32 handle) { return dynamic_cast<TEntity*>(ElementFromHandle(handle)); }

// A missing layer and a layer without elements count as the same failure.
bool Empty(TEntity* e) { return !e || e->Count() == 0; }

// A quadtree of the layer's rect entities, named, as the tool's child.
TRectEntityQTree* TreeOf(TTool* tool, TEntity* layer, const QString& name)
{
    auto* tree = new TRectEntityQTree();
    tree->SetName(name);
    tool->AddElement(tree);
    TAddEntityToQTree add;
    add.SetInput(layer);
    add.SetOutput(tree);
    // The inner tool takes over the calling tool's setting, so a run without progress display
    // stays quiet here too.
    add.SetStatusBit(TTool::stNoProgress, tool->NoProgress());
    add.DoIt();
    return tree;
}

// The first element of the tree at the point (tolerance 0).
TElement* FindAt(TFindRectEntityInQTreeByXY& finder, TRectEntityQTree* tree, double x, double y)
{
    // One finder serves many searches, against different trees if need be. The hit is read before
    // the output is cleared, so a search does not start with the previous hit as its output.
    finder.SetInput(tree);
    finder.X = x;
    finder.Y = y;
    finder.Tolerance = 0;
    finder.DoIt();
    TElement* found = finder.Output();
    finder.SetOutput(nullptr);
    return found;
}

// Runs an area builder over the lines and answers its output entity (none
// when it made nothing or answered the lines themselves).
TEntity* BuildAreas(TTool& builder, TEntity* lines)
{
    // Input and output are both detached before the return, because the callers' builders are
    // locals that end right after this call while the lines and the areas live on. The caller
    // takes over the returned entity and has to give it an owner.
    builder.SetInput(lines);
    builder.DoIt();
    TElement* out = builder.Output();
    builder.SetOutput(nullptr);
    builder.SetInput(nullptr);
    // Must come before the delete below: the lines belong to the caller and are not a result to
    // dispose of.
    if (out == lines) return nullptr;
    auto* entity = dynamic_cast<TEntity*>(out);
    // A result of another type would have no holder after this point, so it is deleted here; for a
    // null result the delete does nothing.
    if (!entity) delete out;
    return entity;
}

}  // namespace

// ---------------------------------------------------------------- TAreaLayerReconstruction

void TAreaLayerReconstruction::DescribeClass(TClassBuilder<TAreaLayerReconstruction>& b)
{
    using T = TAreaLayerReconstruction;
    b.prop("Lines", &T::Lines, &T::SetLines);
    b.prop("Areas", &T::Areas, &T::SetAreas);
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

// Both layers are held by handle only; setting them does not make them children of the tool.
TEntity* TAreaLayerReconstruction::Lines() const { return EntityOf(m_lines); }
void TAreaLayerReconstruction::SetLines(TEntity* e) { m_lines = ElementHandle(e); }
TEntity* TAreaLayerReconstruction::Areas() const { return EntityOf(m_areas); }
void TAreaLayerReconstruction::SetAreas(TEntity* e) { m_areas = ElementHandle(e); }

// Works in place: the elements of Areas stay and only their geometry is exchanged. The steps
// depend on their order, since the areas are built from the lines as the cleaning leaves them, and
// the tree is built from those areas. A layer that is missing or empty is reported before any
// progress starts or any line is touched.
void TAreaLayerReconstruction::DoIt()
{
    const QString needs = QStringLiteral("Rekonstrukce ploch vyžaduje funkčni vrstvu ");
    TEntity* lines = Lines();
    TEntity* areas = Areas();
    if (Empty(lines)) {
        Say(needs + QStringLiteral("linií"));
        return;
    }
    if (Empty(areas)) {
        Say(needs + QStringLiteral("ploch"));
        return;
    }
    StartProgress(Comment, 0, 0);
    const QString linesStep = QStringLiteral("Rekonstrukce linií ");
    const QString areasStep = QStringLiteral("Rekonstrukce ploch ");
    SetProgressText(linesStep + QStringLiteral("...čištění"));
    {
        // The cleaning tools get the layer as input and no output is read from them. The builder
        // further down uses the same entity, so the cleaning has to take effect in the caller's
        // own line layer.
        TClearNoValidLines invalid;
        invalid.WithoutPrompt = true;
        invalid.SetInput(lines);
        invalid.DoIt();
        TClearLines clear;
        clear.SetInput(lines);
        clear.DoIt();
    }
    SetProgressText(linesStep + QStringLiteral("...odstranění duplicit"));
    {
        TFreeDuplicateGeometryLines duplicates;
        duplicates.WithoutPrompt = true;
        duplicates.SetInput(lines);
        duplicates.DoIt();
        // The check for invalid lines runs once more on what the duplicate step leaves, so that
        // the builder starts from its result.
        TClearNoValidLines invalid;
        invalid.WithoutPrompt = true;
        invalid.SetInput(lines);
        invalid.DoIt();
    }

    SetProgressText(areasStep + QStringLiteral("...přeplochování"));
    TEntity* built = nullptr;
    {
        TAreasFromClearLines builder;
        built = BuildAreas(builder, lines);
    }
    // Without new areas the old ones are left as they are; only the progress has to be closed.
    if (!built) {
        EndProgress();
        return;
    }
    // The new areas become a child of the tool before the tree is filled from them, and they stay
    // there together with the tree and the finder after the run.
    AddElement(built);
    SetProgressText(areasStep + QStringLiteral("...tvorba QTree"));
    TRectEntityQTree* tree = TreeOf(this, built, QStringLiteral("LEVEL QT"));
    auto* finder = new TFindRectEntityInQTreeByXY();
    AddElement(finder);

    SetProgressText(areasStep + QStringLiteral("...Záměna ploch"));
    SetMaxProgress(areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        SetProgress(i);
        auto* element = dynamic_cast<TGeometryElement*>(areas->Get(i));
        // An element of the wrong kind ends the loop, not just its own turn. Elements before it
        // keep their new areas, those after it their old ones.
        if (!element) {
            Say(QStringLiteral("Vrstva ploch neobsahuje Geometry elementy, končíme..."));
            break;
        }
        TGeometry* g = element->GetGeometry();
        // An element without geometry has no reference point to search with, so it is passed over
        // without a message.
        if (!g) continue;
        auto* area = dynamic_cast<TAreaElement*>(g);
        if (!area) {
            Say(QStringLiteral("Vrstva ploch neobsahuje plochy jako geometrii, končíme..."));
            break;
        }
        // A multi-area passes the cast to TAreaElement above as well, so it has to be told apart
        // here, where its parts are handled one by one.
        auto* multi = dynamic_cast<TMultiAreaElement*>(area);
        // The parts as they are now, handled from the last to the first;
        // new areas go into the multi-area itself, so that the parts still
        // to come stay where they are.
        std::vector<TAreaElement*> parts;
        if (multi) {
            for (int k = 0; k < multi->Count(); ++k)
                if (TAreaElement* part = multi->GetAreaElement(k)) parts.push_back(part);
        } else {
            parts.push_back(area);
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            TAreaElement* part = *it;
            // The old part's reference point is the only link between the element and a new area;
            // the size and shape of the old part play no role.
            const double x = part->AbsRefX(), y = part->AbsRefY();
            auto* fresh = dynamic_cast<TAreaElement*>(FindAt(*finder, tree, x, y));
            // With no new area at the point the old part stays, and only the protocol tells of it.
            // For a multi-area the name is logged once per part that finds nothing.
            if (!fresh) {
                PostTextMsg(tm_AddToProtocol, QStringLiteral("NewArea lost: ") + element->GetName());
                continue;
            }
            // The new area takes over the old point, so that a later run finds the element by the
            // same position. This happens even if the area was given away before: with points at x
            // = 2 and then x = 8 in one area, the first element holds it and its reference point
            // ends at 8.
            fresh->SetAbsRefX(x);
            fresh->SetAbsRefY(y);
            // The old part goes as soon as a new area is found, whether or not that area is still
            // free. A second element in the same new area therefore ends without geometry.
            if (multi)
                multi->FreeElement(part);
            else
                element->SetGeometry(nullptr);
            // Index 0 means not yet given to an element, and 1 marks the area as given. The mark
            // keeps one area object from becoming the geometry of two elements, or two parts of
            // one multi-area.
            if (fresh->GetFixedAreaIndex() == 0) {
                fresh->SetFixedAreaIndex(1);
                if (multi) {
                    multi->AddAndUpdateRect(fresh);
                } else {
                    element->AddGeometry(fresh);
                }
            }
        }
        // A multi-area that lost its last part is taken off the element instead of staying as an
        // empty geometry. Otherwise its rectangle is computed anew, because parts may have been
        // freed from it.
        if (multi) {
            if (multi->Count() == 0)
                element->SetGeometry(nullptr);
            else
                multi->RecalculateRect();
        }
        element->Update();
    }
    EndProgress();
}

// ---------------------------------------------------------------- TIntegrateAreaLayers

void TIntegrateAreaLayers::DescribeClass(TClassBuilder<TIntegrateAreaLayers>& b)
{
    using T = TIntegrateAreaLayers;
    b.prop("Areas1", &T::Areas1, &T::SetAreas1);
    b.prop("Areas2", &T::Areas2, &T::SetAreas2);
    b.prop("Lines1", &T::Lines1, &T::SetLines1);
    b.prop("Lines2", &T::Lines2, &T::SetLines2);
    b.prop(
        "CHangeGeometryOnly", [](T* t) { return t->CHangeGeometryOnly; },
        [](T* t, bool v) { t->CHangeGeometryOnly = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

// The setters of the input layers, and SetLines, store just a handle; SetAreas below also takes
// over the entity as a child.
TEntity* TIntegrateAreaLayers::Areas1() const { return EntityOf(m_areas1); }
void TIntegrateAreaLayers::SetAreas1(TEntity* e) { m_areas1 = ElementHandle(e); }
TEntity* TIntegrateAreaLayers::Areas2() const { return EntityOf(m_areas2); }
void TIntegrateAreaLayers::SetAreas2(TEntity* e) { m_areas2 = ElementHandle(e); }
TEntity* TIntegrateAreaLayers::Lines1() const { return EntityOf(m_lines1); }
void TIntegrateAreaLayers::SetLines1(TEntity* e) { m_lines1 = ElementHandle(e); }
TEntity* TIntegrateAreaLayers::Lines2() const { return EntityOf(m_lines2); }
void TIntegrateAreaLayers::SetLines2(TEntity* e) { m_lines2 = ElementHandle(e); }
TEntity* TIntegrateAreaLayers::Lines() const { return EntityOf(m_lines); }
void TIntegrateAreaLayers::SetLines(TEntity* e) { m_lines = ElementHandle(e); }
TEntity* TIntegrateAreaLayers::Areas() const { return EntityOf(m_areas); }

// Setting the same entity again has to do nothing, or it would be freed and then added back. The
// handle is changed before the old entity is freed, so Areas() no longer leads to it. An entity
// that is not a child of this tool is not freed here, and null just drops the old one.
void TIntegrateAreaLayers::SetAreas(TEntity* e)
{
    TEntity* old = Areas();
    if (old == e) return;
    m_areas = ElementHandle(e);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

// Pairs in the other direction than the reconstruction: each new area asks the old layers which
// element lies at its reference point. Output is made before the checks, so a run that stops with
// a message still leaves an empty entity to read.
void TIntegrateAreaLayers::DoIt()
{
    if (!Output()) {
        auto* made = new TOwnerEntity();
        SetOutput(made);
        AddElement(made);
    }
    auto* output = dynamic_cast<TEntity*>(Output());
    // The default is stored in the member and so stays visible to the caller after the run.
    if (Comment.isEmpty()) Comment = QStringLiteral("Area layers integration");
    const QString missing = QStringLiteral("chybí nebo je prázdná!");
    TEntity* areas1 = Areas1();
    TEntity* areas2 = Areas2();
    if (Empty(areas1)) {
        Say(Comment + QStringLiteral(" Areas1 ") + missing);
        return;
    }
    if (Empty(areas2)) {
        Say(Comment + QStringLiteral(" Areas2 ") + missing);
        return;
    }
    // NoLines is a result here: a value set by the caller is overwritten. Line layers come in
    // pairs, so a single one is refused; only their presence is tested, not their content.
    NoLines = !Lines1() && !Lines2();
    if (!NoLines && (!Lines1() || !Lines2())) {
        Say(Comment + QStringLiteral(" Lines ") + missing);
        return;
    }
    if (!output) return;
    StartProgress(Comment, 0, 0);
    if (NoLines) {
        SetProgressText(QStringLiteral("Hledání linií.."));
        // One collection takes the boundaries of both layers, so that the builder sees them
        // together and can split areas where the layers overlap.
        auto* lines = new TPolyLineCollection();
        lines->SetName(QStringLiteral("Lines"));
        AddElement(lines);
        SetLines(lines);
        for (TEntity* layer : {areas1, areas2}) {
            TLineExtractor extractor;
            extractor.CopyLines = true;
            extractor.SetInput(layer);
            extractor.SetOutput(lines);
            extractor.DoIt();
            // The lines are the collection's; the extractor lets go of it.
            extractor.SetOutput(nullptr);
        }
        lines->ResetAndUpdate();
    }
    // Fetched only now, since the step above may just have set it. If there are no lines, the
    // output gets nothing and the run goes straight to its end.
    TEntity* lines = Lines();
    if (!Empty(lines)) {
        SetProgressText(QStringLiteral("Příprava QTree 1..."));
        TRectEntityQTree* tree1 = TreeOf(this, areas1, QStringLiteral("QT 1"));
        SetProgressText(QStringLiteral("Příprava QTree 2..."));
        TRectEntityQTree* tree2 = TreeOf(this, areas2, QStringLiteral("QT 2"));
        auto* finder = new TFindRectEntityInQTreeByXY();
        AddElement(finder);
        SetProgressText(QStringLiteral("Sofistikovaná tvorba ploch..."));
        {
            TCreateAreasFromLinesTool builder;
            // If nothing is built, null is set here, which also drops the areas of an earlier run.
            SetAreas(BuildAreas(builder, lines));
        }
        SetProgressText(QStringLiteral("Sofistikovaná tvorba ploch ... FINÁLE"));
        if (TEntity* built = Areas()) {
            SetMaxProgress(built->LastIndex());
            for (int i = 0; i < built->Count(); ++i) {
                SetProgress(i);
                auto* area = dynamic_cast<TAreaElement*>(built->Get(i));
                if (!area) continue;
                const double x = area->AbsRefX(), y = area->AbsRefY();
                // The order of the two searches gives layer 2 its precedence. With a 20 by 20
                // square in layer 1 and a 5 by 5 square inside it in layer 2, the inner area (25)
                // finds layer 2, and the rest (400 - 25 = 375) misses there and falls back to
                // layer 1.
                TElement* found = FindAt(*finder, tree2, x, y);
                if (!found) found = FindAt(*finder, tree1, x, y);
                auto* clone = dynamic_cast<TGeometryElement*>(found ? CloneElement(found) : nullptr);
                // An area whose point lies in neither layer, such as a gap enclosed by boundaries,
                // yields no element.
                if (!clone) continue;
                clone->SetGeometry(area);
                // Called once the clone has its new geometry, so the source's follow-up sees the
                // clone with the new area.
                if (auto* source = dynamic_cast<TGeometryElement*>(found)) source->AfterCopy(clone);
                // An output with a rectangle has to grow with each clone; other entities just take
                // the element.
                if (auto* r = dynamic_cast<TRectEntity*>(output))
                    r->AddAndUpdateRect(clone);
                else
                    output->AddElement(clone);
            }
        }
    }
    EndProgress();
}

// ---------------------------------------------------------------- TCreateAreasFromLinesAndPoints

void TCreateAreasFromLinesAndPoints::DescribeClass(TClassBuilder<TCreateAreasFromLinesAndPoints>& b)
{
    using T = TCreateAreasFromLinesAndPoints;
    b.prop(
        "AreaClassName", [](T* t) { return t->AreaClassName; },
        [](T* t, const QString& v) { t->AreaClassName = v; });
    b.prop("PointsEntity", &T::PointsEntity, &T::SetPointsEntity);
    b.readOnly("TransferModel", [](T* t) { return t->TransferModel(); }).never();
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
    b.prop(
        "CommentAreas", [](T* t) { return t->CommentAreas; },
        [](T* t, const QString& v) { t->CommentAreas = v; });
    b.prop(
        "CommentModel", [](T* t) { return t->CommentModel; },
        [](T* t, const QString& v) { t->CommentModel = v; });
    b.prop(
        "NoLines", [](T* t) { return t->NoLines; }, [](T* t, bool v) { t->NoLines = v; });
}

TEntity* TCreateAreasFromLinesAndPoints::PointsEntity() const { return EntityOf(m_points); }
void TCreateAreasFromLinesAndPoints::SetPointsEntity(TEntity* e) { m_points = ElementHandle(e); }

TStringListElement* TCreateAreasFromLinesAndPoints::TransferModel()
{
    // The handle makes later reads return the same list, so entries added before DoIt are the ones
    // it uses.
    if (auto* held = dynamic_cast<TStringListElement*>(ElementFromHandle(m_transfer))) return held;
    auto* made = new TStringListElement();
    AddElement(made);
    m_transfer = ElementHandle(made);
    return made;
}

TEntity* TCreateAreasFromLinesAndPoints::Areas() const { return EntityOf(m_areas); }

// Keeps the same ownership rule as the setter of the integration tool: the areas of an earlier run
// are freed when new ones are set.
void TCreateAreasFromLinesAndPoints::SetAreas(TEntity* e)
{
    TEntity* old = Areas();
    if (old == e) return;
    m_areas = ElementHandle(e);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

// Error is set to the number of the next check before that check is made, so a plain return leaves
// the right code; an unknown class name, for example, returns with 3. It becomes 0 once the inputs
// are accepted, and stays 0 even if the lines enclose no area.
void TCreateAreasFromLinesAndPoints::DoIt()
{
    Error = 1;
    auto* lines = dynamic_cast<TEntity*>(Input());
    if (!lines) return;
    m_lines = ElementHandle(lines);
    if (lines->Count() == 0) return;
    Error = 2;
    TEntity* points = PointsEntity();
    if (Empty(points)) return;
    Error = 3;
    AreaClass = GetKavraClass(AreaClassName);
    // The cast of the created elements further down is static and relies on this test of the
    // class.
    if (!AreaClass || !AreaClass->InheritsFrom(&TGeometryElement::StaticClass())) return;
    Error = 4;
    if (Output() && !dynamic_cast<TEntity*>(Output())) return;
    if (!Output()) {
        auto* made = new TGeometryElementCollection();
        SetOutput(made);
        AddElement(made);
    }
    auto* output = dynamic_cast<TEntity*>(Output());
    Error = 0;
    if (Comment.isEmpty()) Comment = GetName();
    StartProgress(Comment, 0, 0);

    SetProgressText(CommentAreas);
    {
        TAreasFromClearLines builder;
        SetAreas(BuildAreas(builder, lines));
    }
    TEntity* built = Areas();
    SetProgressText(CommentModel);
    if (built) {
        // The tree lives only for this run and is no child of the tool. It is declared before the
        // finder, so the finder, which has the tree as its input, is destroyed first.
        std::unique_ptr<TRectEntityQTree> tree(new TRectEntityQTree());
        tree->SetName(QStringLiteral("Areas QT"));
        {
            TAddEntityToQTree add;
            add.SetInput(built);
            add.SetOutput(tree.get());
            add.SetStatusBit(stNoProgress, NoProgress());
            add.DoIt();
        }
        TFindRectEntityInQTreeByXY finder;
        std::vector<TAreaElement*> used;  // "SA"
        TStringListElement* transfer = TransferModel();
        SetMaxProgress(points->LastIndex());
        for (int i = 0; i < points->Count(); ++i) {
            // Progress and waiting messages are handled at every 50th point only, to keep their
            // cost low in large layers.
            if (i % 50 == 0) {
                SetProgress(i);
                ProcessPendingMessages();
            }
            auto* point = dynamic_cast<TRectEntity*>(points->Get(i));
            if (!point) continue;
            const double x = point->AbsRefX(), y = point->AbsRefY();
            auto* area = dynamic_cast<TAreaElement*>(FindAt(finder, tree.get(), x, y));
            // The first point in layer order claims the area. With points at (2, 2) and (8, 8) in
            // one 10 by 10 square, the second adds no element and its attributes are not used.
            if (!area || std::find(used.begin(), used.end(), area) != used.end()) continue;
            used.push_back(area);
            // Has to come before the shape is derived below, so that a plain area made from this
            // one carries the label point as well.
            area->SetAbsRefX(x);
            area->SetAbsRefY(y);
            auto* element = static_cast<TGeometryElement*>(AreaClass->create());
            TAreaElement* shape = area;
            // With NoLines the element gets a separate area made from the chain; otherwise the
            // built area itself becomes its geometry.
            if (NoLines)
                if (auto* chain = dynamic_cast<TPolyLineAreaElement*>(area))
                    shape = chain->CreateAreaElement();
            element->SetGeometry(shape);
            output->AddElement(element);
            // For an item "A=B" the point's property A is written as text to the element's
            // property B.
            for (int k = 0; k < transfer->Count(); ++k) {
                const QString from = transfer->GetNameAtIndex(k);
                const QString to = transfer->GetString(k);
                element->SetPropertyStringByName(to, point->GetPropertyStringByName(from));
            }
        }
    }
    // The elements were added without touching the output's rectangle, so it is brought up to date
    // once at the end.
    if (auto* r = dynamic_cast<TRectEntity*>(output)) r->Update();
    EndProgress();
}
