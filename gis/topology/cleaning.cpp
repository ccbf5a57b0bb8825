/*
 * Cleans map layers: it drops objects without geometry, degenerate lines and duplicate lines,
 * areas and points, and also builds and queries the quadtree used along the way. A tool's DoIt
 * casts Input() to the kind it needs and returns early when the cast fails. The area and point
 * searches share TDuplicateSearch, which indexes the layer, sorts hits into ERR (to be freed) and
 * ERR_N (left for the user), and frees ERR only after the last query. Duplicate lines are
 * recognised by shared ownership of one shape instead, without the index. The pseudo-border search
 * leaves its input alone and collects matches in a new output entity.
 */
#include "gis/topology/cleaning.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/topology/exchangehooks.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>

KAVRA_IMPLEMENT(TAddEntityToQTree, "TopoClean")
KAVRA_IMPLEMENT(TFindRectEntityInQTreeByXY, "TopoClean")
KAVRA_IMPLEMENT(TQTreeHasElementOverRectangle, "TopoClean")
KAVRA_IMPLEMENT(TGeometryCheckTool, "TopoClean")
KAVRA_IMPLEMENT(TFreeNoGeometryElements, "TopoClean")
KAVRA_IMPLEMENT(TRemoveNoGeometryElements, "TopoClean")
KAVRA_IMPLEMENT(TClearNoValidLines, "TopoClean")
KAVRA_IMPLEMENT(TFreeDuplicateGeometryLines, "TopoClean")
KAVRA_IMPLEMENT(TFreeDuplicateGeometryAreas, "TopoClean")
KAVRA_IMPLEMENT(TFreeDuplicateGeometryPoints, "TopoClean")
KAVRA_IMPLEMENT(TFindAreaPseudoBorders, "TopoClean")

// ---------------------------------------------------------------- TAddEntityToQTree

void TAddEntityToQTree::DoIt()
{
    // Uses the tree already set as Output(), or makes one named REQT when there is none. This lets
    // TDuplicateSearch pass in its own tree and have it filled in place.
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    if (!Output()) {
        auto* made = new TRectEntityQTree();
        made->SetName(QStringLiteral("REQT"));
        SetOutput(made);
    }
    auto* tree = dynamic_cast<TRectEntityQTree*>(Output());
    if (!tree || input->Count() == 0) return;
    const int last = input->LastIndex();
    StartProgress(QStringLiteral("Tvorba QTree"), 0, last);
    SetProgressText(QStringLiteral("Bude se ukládat ")
        + input->GetPropertyStringByName(QStringLiteral("Count")) + QStringLiteral(" elementů"));
    // Progress is refreshed about thirty times on a long layer, but at most once per ten elements:
    // last = 900 gives a step of 30, last = 100 gives 3, raised to 10.
    const int k = std::max(last / 30, 10);
    int missing = 0;
    // The live Count() is checked beside last because pending messages are processed inside the
    // loop and the entity may have shrunk meanwhile. Elements that are not a valid TRectEntity are
    // passed over without counting as missing.
    for (int i = 0; i <= last && i < input->Count(); ++i) {
        auto* e = dynamic_cast<TRectEntity*>(input->Get(i));
        if (e && e->IsValid() && !tree->Extend(e)) ++missing;
        if (i % k == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
    }
    SetProgressText(QStringLiteral("OK."));
    ProcessPendingMessages();
    // An element the tree could not hold would be missing from every query.
    if (missing > 0) dx::ui::ui().message(IncompleteIndexText(missing), dx::ui::MessageKind::Warning);
}

// ---------------------------------------------------------------- TFindRectEntityInQTreeByXY

void TFindRectEntityInQTreeByXY::DescribeClass(TClassBuilder<TFindRectEntityInQTreeByXY>& b)
{
    b.prop(
        "X", [](TFindRectEntityInQTreeByXY* t) { return t->X; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->X = v; });
    b.prop(
        "Y", [](TFindRectEntityInQTreeByXY* t) { return t->Y; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->Y = v; });
    b.prop(
        "Tolerance", [](TFindRectEntityInQTreeByXY* t) { return t->Tolerance; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->Tolerance = v; });
}

namespace {

// Both edges are inclusive, so a point lying on the border between two kids is looked for in both.
// A half-open test would miss an element stored on the other side.
bool ClosedSquareHolds(const TQTree* node, double x, double y)
{
    const TDoubleRect s = node->Square();
    return s.MinX <= x && x <= s.MaxX && s.MinY <= y && y <= s.MaxY;
}

// Depth first through every node whose closed square holds the point.
TElement* FindInLeaves(TQTree* node, double x, double y, double tolerance)
{
    // This test prunes the whole subtree, so only branches around the point are walked. The first
    // hit in kid order wins; it is not necessarily the nearest element.
    if (!ClosedSquareHolds(node, x, y)) return nullptr;
    if (node->IsLeaf()) {
        const TQTreeEntries& entries = node->Entries();
        for (int i = 0; i < entries.size(); ++i) {
            auto* r = dynamic_cast<TRectEntity*>(entries.element(i));
            if (r && r->IsHitByXY(x, y, tolerance)) return r;
        }
        return nullptr;
    }
    for (int i = 0; i < 4; ++i)
        if (TQTree* kid = node->Kid(i))
            if (TElement* hit = FindInLeaves(kid, x, y, tolerance)) return hit;
    return nullptr;
}

}  // namespace

void TFindRectEntityInQTreeByXY::DoIt()
{
    // The busy bit stops a nested call from running the search again while one is under way. It
    // has to be cleared on each way out, hence the rethrowing handler: a bit left set would make
    // later calls return at once.
    if (Busy()) return;
    SetStatusBit(stBusy, true);
    try {
        // Cleared before the search, so an input that is not a TRectEntityQTree leaves a null
        // output and not the hit of an earlier run.
        SetOutput(nullptr);
        if (auto* tree = dynamic_cast<TRectEntityQTree*>(Input()))
            SetOutput(FindInLeaves(tree, X, Y, Tolerance));
    } catch (...) {
        SetStatusBit(stBusy, false);
        throw;
    }
    SetStatusBit(stBusy, false);
}

// ---------------------------------------------------------------- TQTreeHasElementOverRectangle

void TQTreeHasElementOverRectangle::DescribeClass(TClassBuilder<TQTreeHasElementOverRectangle>& b)
{
    b.prop("REntity", &TQTreeHasElementOverRectangle::REntity, &TQTreeHasElementOverRectangle::SetREntity);
}

// The rectangle is kept as a handle and looked up on each call, so callers must expect null when
// the handle no longer leads to a TRectEntity.
TRectEntity* TQTreeHasElementOverRectangle::REntity() const
{
    return dynamic_cast<TRectEntity*>(ElementFromHandle(m_rentity));
}

void TQTreeHasElementOverRectangle::SetREntity(TElement* e)
{
    // An element of another type is stored as handle 0, which drops the previous rectangle as
    // well.
    m_rentity = dynamic_cast<TRectEntity*>(e) ? ElementHandle(e) : 0;
}

void TQTreeHasElementOverRectangle::DoIt()
{
    auto* tree = dynamic_cast<TQTree*>(Input());
    TRectEntity* r = REntity();
    if (!tree || !r) return;
    // The answer is the text "true" or "false". When the tree or the rectangle is missing, the
    // method has already returned and Result keeps its earlier value.
    Result
        = tree->HasElementOverRectangle(r->DoubleRect()) ? QStringLiteral("true") : QStringLiteral("false");
}

// ---------------------------------------------------------------- TGeometryCheckTool

void TGeometryCheckTool::DescribeClass(TClassBuilder<TGeometryCheckTool>& b)
{
    b.prop("Layer", &TGeometryCheckTool::Layer, &TGeometryCheckTool::SetLayer);
}

// Resolved from the handle on each call; null when it does not lead to an entity.
TEntity* TGeometryCheckTool::Layer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_layer)); }
void TGeometryCheckTool::SetLayer(TEntity* e) { m_layer = ElementHandle(e); }

// ---------------------------------------------------------------- layer cleaning

namespace {

void Tell(const QString& text) { dx::ui::ui().message(text); }

// Gives the geometry behind a map object. An element that is itself a bare geometry, not wrapped
// in a TGeometryElement, yields null here.
TGeometry* ShapeOf(TElement* e)
{
    auto* g = dynamic_cast<TGeometryElement*>(e);
    return g ? g->GetGeometry() : nullptr;
}

// A property's text, or a mark no property reads when the object has none.
QString PropertyText(TElement* e, const QString& name)
{
    // A property that throws while being read is treated like one that is absent, so a single bad
    // object does not stop the cleaning of the layer.
    try {
        if (e->HasPropertyByName(name)) return e->GetPropertyStringByName(name);
    } catch (const std::exception&) {
    }
    return QStringLiteral("\x01");
}

// Decides whether a geometric duplicate may be removed automatically. With an empty list every
// pair agrees. Two objects that both lack a property also agree on it, while one that lacks it
// differs from one whose value is empty text.
bool SameParams(TElement* a, TElement* b, const QStringList& params)
{
    for (const QString& name : params)
        if (PropertyText(a, name) != PropertyText(b, name)) return false;
    return true;
}

// The working entities a duplicate search keeps as its children.
struct TDuplicateSearch {
    TTool& tool;
    TRectEntityQTree* tree = nullptr;
    TOwnerEntity* err = nullptr;
    TOwnerEntity* errN = nullptr;

    explicit TDuplicateSearch(TTool& t, TEntity* input) : tool(t)
    {
        // Working entities left from an earlier run are freed first. They stay under the tool
        // after a run so ERR_N can be inspected, and without this step they would pile up under
        // the same names.
        for (const char* name : {"LEVEL QT", "ERR", "ERR_N", "Internal Err"})
            if (TElement* old = tool.FindElementName(QString::fromLatin1(name))) tool.FreeElement(old);
        tree = new TRectEntityQTree();
        tree->SetName(QStringLiteral("LEVEL QT"));
        tool.AddElement(tree);
        // A local filler tool does the indexing. Its output is set beforehand, so it extends this
        // tree and makes none of its own.
        TAddEntityToQTree fill;
        fill.SetInput(input);
        fill.SetOutput(tree);
        fill.DoIt();
        err = Make("ERR");
        errN = Make("ERR_N");
        Make("Internal Err");
    }
    TOwnerEntity* Make(const char* name)
    {
        auto* e = new TOwnerEntity();
        e->SetName(QString::fromLatin1(name));
        tool.AddElement(e);
        return e;
    }
    // A linear search through both lists, called for every object and candidate, so its cost grows
    // with the number of duplicates found. A marked object is neither marked again nor used as the
    // reference that condemns others.
    bool Marked(TElement* e) const { return err->IndexOf(e) >= 0 || errN->IndexOf(e) >= 0; }
    // Only records the verdict: same parameters go to ERR, differing ones to ERR_N. Nothing is
    // freed here, so the tree and the candidate lists stay valid during the search.
    void Sort(TElement* c, bool same) { (same ? err : errN)->AddElement(c); }
    // Frees the objects of ERR (last to first) after the index let go; a
    // collection records their UUIDs as deleted when asked to.
    int FreeFound(TEntity* input, bool recordDeleted)
    {
        // The tree refers to the objects about to be freed, so it goes first. No query may follow,
        // since the pointer is null from here on.
        tool.FreeElement(tree);
        tree = nullptr;
        auto* collection = recordDeleted ? dynamic_cast<TGeometryElementCollection*>(input) : nullptr;
        const int n = err->Count();
        for (int i = n - 1; i >= 0; --i) {
            TElement* e = err->Get(i);
            // Taken off ERR before it is freed, so the list does not keep a pointer to a dead
            // object. The UUID also has to be read before the free below.
            err->RemoveElementIndex(i);
            if (collection)
                if (auto* g = dynamic_cast<TGeometryElement*>(e)) collection->AddDeletedUUID(g->UUID());
            input->FreeElement(e);
        }
        return n;
    }
};

}  // namespace

void TFreeNoGeometryElements::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    // Runs backwards so that freeing an element does not shift the ones still to be visited.
    for (int i = input->Count() - 1; i >= 0; --i) {
        TElement* e = input->Get(i);
        if (auto* g = dynamic_cast<TGeometryElement*>(e); g && g->NoGeometry()) input->FreeElement(e);
    }
}

void TRemoveNoGeometryElements::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    for (int i = input->Count() - 1; i >= 0; --i) {
        TElement* e = input->Get(i);
        // Takes the object off the list without freeing it, in contrast to
        // TFreeNoGeometryElements.
        if (auto* g = dynamic_cast<TGeometryElement*>(e); g && g->NoGeometry()) input->RemoveElementIndex(i);
    }
}

void TClearNoValidLines::DescribeClass(TClassBuilder<TClearNoValidLines>& b)
{
    b.prop(
        "WithoutPrompt", [](TClearNoValidLines* t) { return t->WithoutPrompt; },
        [](TClearNoValidLines* t, bool v) { t->WithoutPrompt = v; });
}

// Number 0 is this tool's own property; other numbers are passed to the base class unchanged.
QString TClearNoValidLines::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("WithoutPrompt") : TResultTool::NumberToPropertyName(number);
}

// Walks the layer from the end and frees lines that have no extent. Objects that report
// NoGeometry() are freed and counted too, whatever their type. The total goes to ErrorCount and,
// as text, to Result.
void TClearNoValidLines::DoIt()
{
    ErrorCount = 0;
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    const int last = input->LastIndex();
    const bool progress = input->Count() >= 101;
    if (progress) StartProgress(Name(), 0, last);
    for (int i = last; i >= 0; --i) {
        // Message processing inside the loop may shorten the layer, so an index past its end is
        // skipped.
        if (i >= input->Count()) continue;
        if (progress && i % 50 == 0) {
            // Progress counts upwards while i counts down: with last = 249, i = 200 reports 49.
            SetProgress(last - i);
            SetProgressText(QString::number(last - i) + QStringLiteral("/") + QString::number(ErrorCount));
            ProcessPendingMessages();
        }
        TElement* e = input->Get(i);
        // The layer may hold bare polylines or map objects wrapping one. A bare polyline is taken
        // directly, while for a map object the pointer is replaced by its geometry, which becomes
        // null for anything but a polyline.
        TPolyLineElement* line = dynamic_cast<TPolyLineElement*>(e);
        if (auto* g = dynamic_cast<TGeometryElement*>(e)) {
            if (g->NoGeometry()) {
                input->FreeElement(e);
                ++ErrorCount;
                continue;
            }
            line = dynamic_cast<TPolyLineElement*>(g->GetGeometry());
        }
        if (!line) continue;
        const std::span<const TDoubleCoord> v = line->CoordsView();
        // Fewer than two vertices is never a line. Two vertices count as one point when they
        // differ by at most 1e-8 on both axes, so (0,0) and (0,1e-9) is removed. With three or
        // more, only a length of exactly zero is invalid, so a tiny closed loop survives.
        bool invalid = v.size() < 2;
        if (v.size() == 2) invalid = std::abs(v[0].X - v[1].X) <= 1e-8 && std::abs(v[0].Y - v[1].Y) <= 1e-8;
        if (v.size() > 2) invalid = line->Length() == 0;
        if (!invalid) continue;
        input->FreeElement(e);  // a map object frees its shape with it
        ++ErrorCount;
    }
    Result = QString::number(ErrorCount);
    if (!WithoutPrompt)
        Tell(QStringLiteral("Bylo odstraněno ") + QString::number(ErrorCount)
            + QStringLiteral(" chybných liní!"));
}

void TFreeDuplicateGeometryLines::DescribeClass(TClassBuilder<TFreeDuplicateGeometryLines>& b)
{
    b.prop(
        "WithoutPrompt", [](TFreeDuplicateGeometryLines* t) { return t->WithoutPrompt; },
        [](TFreeDuplicateGeometryLines* t, bool v) { t->WithoutPrompt = v; });
}

QString TFreeDuplicateGeometryLines::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("WithoutPrompt") : TTool::NumberToPropertyName(number);
}

// Works in two passes: first it frees objects whose shape also belongs to another object of the
// layer, then it removes repeated entries of the same object. Coordinates are not compared, so two
// separate shapes with equal vertices are both kept.
void TFreeDuplicateGeometryLines::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->Count() == 0) return;
    const int last = input->LastIndex();
    StartProgress(QStringLiteral("Odstranění duplicitních linií"), 0, last);
    SetProgressText(QStringLiteral("žádné duplicity..."));
    int freed = 0;
    for (int i = last; i >= 0; --i) {
        if (i >= input->Count()) continue;
        SetProgress(i);
        if (i % 50 == 0) ProcessPendingMessages();
        TElement* e = input->Get(i);
        if (!ExchangeServices().IsExchangeLine(e)) continue;
        TGeometry* shape = ShapeOf(e);
        if (!shape) continue;
        // The shape counts as shared only if another of its owners is in this layer; owners
        // elsewhere do not matter. Going from the end keeps the earliest object: if A, B and C
        // share a shape, C is freed, then B, and A finds no other owner left in the layer.
        bool shared = false;
        for (int k = 0; k < shape->GetOwnersCount() && !shared; ++k) {
            TEntity* o = shape->GetOwnerEntity(k);
            shared = o && o != e && input->IndexOf(o) >= 0;
        }
        if (!shared) continue;
        input->FreeElement(e);  // the shape stays with the other object
        ++freed;
        SetProgressText(QStringLiteral("duplicity: ") + QString::number(freed));
    }
    // An object listed more than once is listed once, in its first place.
    std::vector<TElement*> once;
    // Entries are compared by pointer. The list A, B, A gives once = A, B and multiple = 1.
    int multiple = 0;
    for (int i = 0; i < input->Count(); ++i) {
        TElement* e = input->Get(i);
        if (std::find(once.begin(), once.end(), e) != once.end())
            ++multiple;
        else
            once.push_back(e);
    }
    if (multiple > 0) {
        // The list is emptied from the back without freeing the objects, then refilled in order of
        // first appearance. With no repeats it is left untouched.
        for (int i = input->Count() - 1; i >= 0; --i) input->RemoveElementIndex(i);
        for (TElement* e : once) input->AddElement(e);
    }
    if (!WithoutPrompt)
        Tell(input->Name() + QStringLiteral(" Bylo odstraněno ") + QString::number(freed)
            + QStringLiteral(" duplicit, ") + QString::number(multiple)
            + QStringLiteral(" násobných vlastnictví"));
}

void TFreeDuplicateGeometryAreas::DescribeClass(TClassBuilder<TFreeDuplicateGeometryAreas>& b)
{
    b.prop(
        "down", [](TFreeDuplicateGeometryAreas* t) { return t->down; },
        [](TFreeDuplicateGeometryAreas* t, bool v) { t->down = v; });
    b.prop(
        "WithoutPrompt", [](TFreeDuplicateGeometryAreas* t) { return t->WithoutPrompt; },
        [](TFreeDuplicateGeometryAreas* t, bool v) { t->WithoutPrompt = v; });
    b.prop(
        "Params", [](TFreeDuplicateGeometryAreas* t) { return t->Params; },
        [](TFreeDuplicateGeometryAreas* t, const QString& v) { t->Params = v; });
}

// Only 0 to 2 belong to this tool; other numbers go to the base class.
QString TFreeDuplicateGeometryAreas::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Params");
    case 1:
        return QStringLiteral("WithoutPrompt");
    case 2:
        return QStringLiteral("Down");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

void TFreeDuplicateGeometryAreas::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) {
        if (!WithoutPrompt) Tell(Name() + QStringLiteral("Input není nastaven nebo není entitou"));
        return;
    }
    // The kind of layer is judged by its first object alone, so a layer that starts with something
    // other than an area is refused as a whole.
    if (input->Count() == 0 || !dynamic_cast<TAreaElement*>(ShapeOf(input->Get(0)))) {
        if (!WithoutPrompt) Tell(Name() + QStringLiteral("Vrstva neobsahuje plochy"));
        return;
    }
    const QStringList params = CommaTextItems(Params);
    StartProgress(QStringLiteral("Odstranění duplicitních ploch"), 0, input->LastIndex());
    SetProgressText(QStringLiteral("příprava ..."));
    // The index is filled here, before either pass. The object passes below only mark, so the
    // layer keeps its length until FreeFound.
    TDuplicateSearch search(*this, input);
    int internal = 0, external = 0;

    SetProgressText(QStringLiteral("Odstranění interních překryvů..."));
    for (int i = 0; i < input->Count(); ++i) {
        SetProgressText(QStringLiteral("internal: ") + QString::number(internal)
            + QStringLiteral("/ external: ") + QString::number(external));
        TElement* e = input->Get(i);
        if (search.Marked(e)) continue;
        auto* multi = dynamic_cast<TMultiAreaElement*>(ShapeOf(e));
        if (!multi || multi->Count() < 2) continue;
        // Null parts are left out, so positions in this list need not match those in the
        // multi-area. That is why parts are later freed by pointer.
        std::vector<TAreaElement*> parts;
        for (int k = 0; k < multi->Count(); ++k)
            if (TAreaElement* p = multi->GetAreaElement(k)) parts.push_back(p);
        // Parts are marked first and freed afterwards, so the comparisons do not touch a freed
        // part. A part is dropped when its reference point falls inside an earlier, unmarked part.
        std::vector<bool> marked(parts.size(), false);
        for (size_t p = 0; p + 1 < parts.size(); ++p) {
            if (marked[p]) continue;
            bool any = false;
            for (size_t q = p + 1; q < parts.size(); ++q)
                if (!marked[q] && parts[p]->IsHitByXY(parts[q]->AbsRefX(), parts[q]->AbsRefY(), 0))
                    marked[q] = any = true;
            // Counts parts that cover at least one other, not the parts removed: if part 0 covers
            // parts 1 and 2, internal rises by one and two parts are freed.
            internal += any;
        }
        for (size_t q = parts.size(); q-- > 0;)
            if (marked[q]) multi->FreeElement(parts[q]);
    }

    std::vector<TElement*> candidates;
    const int n = input->Count();
    for (int step = 0; step < n; ++step) {
        // The object visited first is kept and the ones it covers are marked, so the direction
        // decides the survivor. With n = 5 and down set, the visit goes 4, 3, 2, 1, 0 and later
        // objects win.
        const int i = down ? n - 1 - step : step;
        auto* u = dynamic_cast<TGeometryElement*>(input->Get(i));
        if (!u || search.Marked(u)) continue;
        TGeometry* shape = u->GetGeometry();
        if (!shape) continue;
        const TDoubleRect r = u->DoubleRect();
        // The window is the object's rectangle widened by 1 on each side. It only gathers
        // candidates; the hit tests below decide.
        search.tree->QueryWindow({r.MinX - 1, r.MinY - 1, r.MaxX + 1, r.MaxY + 1}, candidates);
        for (TElement* c : candidates) {
            if (c == u || search.Marked(c)) continue;
            TGeometry* cShape = ShapeOf(c);
            if (!cShape) continue;
            const bool same = SameParams(u, c, params);
            auto* multi = dynamic_cast<TMultiAreaElement*>(cShape);
            if (multi && multi->Count() > 1) {
                // Counts how many parts have their reference point inside the current shape. If
                // all do, the parameters decide between ERR and ERR_N. If only some do, the object
                // goes to ERR_N regardless: with 2 of 3 inside, freeing it would lose the part
                // outside. With none inside it is not marked.
                int inside = 0, parts = 0;
                for (int k = 0; k < multi->Count(); ++k)
                    if (TAreaElement* p = multi->GetAreaElement(k)) {
                        ++parts;
                        inside += shape->IsHitByXY(p->AbsRefX(), p->AbsRefY(), 0);
                    }
                if (inside == parts)
                    search.Sort(c, same);
                else if (inside > 0)
                    search.Sort(c, false);
            } else if (shape->IsHitByXY(cShape->AbsRefX(), cShape->AbsRefY(), 0)) {
                search.Sort(c, same);
                ++external;
            }
        }
    }
    SetProgressText(QStringLiteral("Rušení duplicit: ") + QString::number(external));
    // Asks for the UUIDs of freed areas to be recorded as deleted, which happens only when the
    // layer is a TGeometryElementCollection. ERR_N is untouched, so its count is still valid for
    // the message.
    search.FreeFound(input, true);
    if (!WithoutPrompt)
        Tell(input->Name() + QStringLiteral(" Bylo odstraněno ") + QString::number(internal)
            + QStringLiteral(" interních a ") + QString::number(external)
            + QStringLiteral(" externích překryvů. ") + QString::number(search.errN->Count())
            + QStringLiteral(" nelze řešit automaticky."));
}

void TFreeDuplicateGeometryPoints::DescribeClass(TClassBuilder<TFreeDuplicateGeometryPoints>& b)
{
    b.prop(
        "WithoutPrompt", [](TFreeDuplicateGeometryPoints* t) { return t->WithoutPrompt; },
        [](TFreeDuplicateGeometryPoints* t, bool v) { t->WithoutPrompt = v; });
    b.prop(
        "Params", [](TFreeDuplicateGeometryPoints* t) { return t->Params; },
        [](TFreeDuplicateGeometryPoints* t, const QString& v) { t->Params = v; });
    b.prop(
        "Tolerance", [](TFreeDuplicateGeometryPoints* t) { return t->Tolerance; },
        [](TFreeDuplicateGeometryPoints* t, double v) { t->Tolerance = v; });
}

QString TFreeDuplicateGeometryPoints::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Params");
    case 1:
        return QStringLiteral("Tolerance");
    case 2:
        return QStringLiteral("WithOutPrompt");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

void TFreeDuplicateGeometryPoints::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) {
        if (!WithoutPrompt) Tell(Name() + QStringLiteral("Input není nastaven nebo není entitou"));
        return;
    }
    // The first object decides whether the layer is treated as points or texts; an empty layer
    // gives null and is refused.
    TGeometry* first = input->Count() > 0 ? ShapeOf(input->Get(0)) : nullptr;
    const bool points = dynamic_cast<TPointElement*>(first) != nullptr;
    if (!points && !dynamic_cast<TTextElement*>(first)) {
        if (!WithoutPrompt) Tell(Name() + QStringLiteral("Vrstva neobsahuje body nebo texty"));
        return;
    }
    const QStringList params = CommaTextItems(Params);
    // A tolerance of 0 means 1, because the strict comparison below would otherwise match nothing,
    // not even coincident points.
    const double tolerance = Tolerance == 0 ? 1 : Tolerance;
    StartProgress(QStringLiteral("Odstranění duplicitních ")
            + (points ? QStringLiteral("bodů") : QStringLiteral("textů")),
        0, input->LastIndex());
    TDuplicateSearch search(*this, input);
    int resolved = 0, unresolved = 0;
    std::vector<TElement*> candidates;
    for (int i = 0; i < input->Count(); ++i) {
        SetProgressText(QStringLiteral("nejde: ") + QString::number(unresolved) + QStringLiteral("/ jde: ")
            + QString::number(resolved));
        auto* u = dynamic_cast<TGeometryElement*>(input->Get(i));
        if (!u || search.Marked(u)) continue;
        TGeometry* shape = u->GetGeometry();
        if (!dynamic_cast<TPointElement*>(shape) && !dynamic_cast<TTextElement*>(shape)) continue;
        const double x = u->AbsRefX(), y = u->AbsRefY();
        search.tree->QueryWindow({x - tolerance, y - tolerance, x + tolerance, y + tolerance}, candidates);
        // Marked points do not pass the match on, so chains are not swallowed whole. With
        // tolerance 1 and points at 0, 0.6 and 1.2 on one axis, the first marks the second, the
        // second is then skipped, and the third stays.
        for (TElement* c : candidates) {
            auto* g = dynamic_cast<TGeometryElement*>(c);
            if (!g || g == u || search.Marked(g)) continue;
            // The query window is a square, so its corners reach beyond the tolerance: with
            // tolerance 1, an offset of (0.8, 0.8) is in the window but about 1.13 away. The
            // negated form also rejects a distance that is NaN.
            if (!(std::hypot(g->AbsRefX() - x, g->AbsRefY() - y) < tolerance)) continue;
            const bool same = SameParams(u, g, params);
            search.Sort(g, same);
            ++(same ? resolved : unresolved);
        }
    }
    SetProgressText(QStringLiteral("Rušení duplicit: ") + QString::number(resolved));
    search.FreeFound(input, false);  // points leave no deleted records
    if (!WithoutPrompt)
        Tell(input->Name() + QStringLiteral(" Bylo odstraněno ") + QString::number(resolved)
            + QStringLiteral(" duplicit - ") + QString::number(unresolved)
            + QStringLiteral(" nelze řešit automaticky."));
}

void TFindAreaPseudoBorders::DescribeClass(TClassBuilder<TFindAreaPseudoBorders>& b)
{
    b.prop(
        "RefAreasLayer", &TFindAreaPseudoBorders::RefAreasLayer, &TFindAreaPseudoBorders::SetRefAreasLayer);
    b.prop("RefAreaClassName", &TFindAreaPseudoBorders::RefAreaClassName,
        &TFindAreaPseudoBorders::SetRefAreaClassName);
}

// The class is looked up once, when the name is set. DoIt uses only the stored pointer and adds
// nothing while it is null.
void TFindAreaPseudoBorders::SetRefAreaClassName(const QString& name)
{
    m_refAreaClassName = name;
    RefAreaClass = GetKavraClass(name);
}

TEntity* TFindAreaPseudoBorders::RefAreasLayer() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_refAreasLayer));
}

void TFindAreaPseudoBorders::SetRefAreasLayer(TEntity* e) { m_refAreasLayer = ElementHandle(e); }

// Finds borders that separate two areas belonging to the same reference object. For each shape it
// goes through the areas that own it, asks each for its object of RefAreaClass in the reference
// layer, and reports the border when a later area leads to the same object as the first one found.
void TFindAreaPseudoBorders::DoIt()
{
    // Set before the input is checked, so the output is a fresh, possibly empty, entity even when
    // there is no input.
    auto* out = new TOwnerEntity();
    SetOutput(out);
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    StartProgress(QStringLiteral("Hledání pseudohranic ploch"), 0, input->LastIndex());
    TEntity* layer = RefAreasLayer();
    for (int i = 0; i < input->Count(); ++i) {
        SetProgress(i);
        TGeometry* shape = ShapeOf(input->Get(i));
        if (!shape || !RefAreaClass) continue;
        TElement* ref = nullptr;
        for (int k = 0; k < shape->GetOwnersCount(); ++k) {
            auto* area = dynamic_cast<TAreaElement*>(shape->GetOwnerEntity(k));
            if (!area) continue;
            // An area that serves as a hole is replaced by the area containing it, since the
            // reference object is sought through that one.
            if (TAreaElement* owner = area->HoleOwnerArea()) area = owner;
            TElement* found = area->FindClassWithOwnerInOwners(RefAreaClass, layer);
            if (!found) continue;
            if (!ref) {
                ref = found;
            } else if (found == ref) {
                // If areas P and Q both lead to R, P sets ref and Q matches it. The break keeps
                // the border from being added twice when further areas also match.
                out->AddElement(input->Get(i));
                break;
            }
        }
    }
}

// Splits text into items separated by commas or blanks, where a blank is any character up to the
// space. Quotes protect separators inside an item: a, "b c" gives a and b c, while a b without
// quotes gives two items.
QStringList CommaTextItems(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = int(text.size());
    auto blank = [&](int k) { return k < n && text[k] <= QChar(' '); };
    while (blank(i)) ++i;
    while (i < n) {
        QString item;
        if (text[i] == QChar('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QChar('"')) {
                    // A doubled quote inside a quoted item stands for one quote character, so
                    // "x""y" reads as x"y. A single quote ends the item; if it is missing, the
                    // item runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == QChar('"')) {
                        item += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QChar(',') && text[i] > QChar(' ')) item += text[i++];
        }
        // An item may be empty: in a,,b the second comma is met at once, giving a, an empty item
        // and b. The loop still advances, because that comma is consumed just below.
        items << item;
        while (blank(i)) ++i;
        if (i < n && text[i] == QChar(',')) {
            ++i;
            while (blank(i)) ++i;
            // A trailing comma announces one more item, so "a," gives a and an empty item. The
            // loop would end here without adding it.
            if (i >= n) items << QString();
        }
    }
    return items;
}
