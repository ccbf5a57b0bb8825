/*
 * Finds which areas cover each other, by cutting the plane along all boundary lines and asking for
 * every resulting piece which source areas lie over it. The boundaries are copied, cleaned
 * together and built into pieces; then one reference point of each piece is looked up in quadtrees
 * of the source areas. Each hit is recorded in an overlay element, which shows the piece as its
 * geometry and answers prefixed property names from the covering elements. The lines, pieces and
 * trees are held by the tool as children, so they can still be inspected after the run. The steps
 * depend on their order, because a single point can speak for a piece only when no source boundary
 * runs through it.
 */
#include "gis/processing/analysis/overlay.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geomstrings.h"
#include "gis/index/qtree.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <memory>
#include <unordered_set>
#include <vector>

KAVRA_IMPLEMENT(TOverlayGeometryElement, "Analysis")
KAVRA_IMPLEMENT(TCreateOverlayAreas, "Analysis")

// ---------------------------------------------------------------- TOverlayGeometryElement

void TOverlayGeometryElement::DescribeClass(TClassBuilder<TOverlayGeometryElement>& b)
{
    using E = TOverlayGeometryElement;
    b.prop("A1", &E::A1, &E::SetA1).never();
    b.prop("A2", &E::A2, &E::SetA2).never();
    b.readOnly("IsA1", &E::IsA1).never();
    b.readOnly("IsA2", &E::IsA2).never();
    b.readOnly("IsEmpty", &E::IsEmpty).never();
    b.readOnly("IsFull", &E::IsFull).never();
    b.readOnly("Area", &E::Area).never();
    b.readOnly("FixedArea", &E::FixedArea).never();
    b.readOnly("FixedAreaIndex", &E::FixedAreaIndex).never();
}

void TOverlayGeometryElement::Exchange(quint32& handle, TElement* e)
{
    TElement* old = ElementFromHandle(handle);
    if (old == e) return;
    // The handle is switched before the old element is let go, so it never refers to an element
    // that has just been freed. An element that is already a child is not added again, for
    // instance when the same one serves as both A1 and A2. Null only clears the slot.
    handle = ElementHandle(e);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

double TOverlayGeometryElement::Area() const
{
    auto* area = dynamic_cast<TAreaElement*>(GetGeometry());
    // A piece whose geometry is missing or is no area counts as 0, as it does in the two fixed
    // variants below.
    return area ? area->Area() : 0;
}

double TOverlayGeometryElement::FixedArea() const
{
    auto* area = dynamic_cast<TAreaElement*>(GetGeometry());
    return area ? area->GetFixedArea() : 0;
}

qint32 TOverlayGeometryElement::FixedAreaIndex() const
{
    auto* area = dynamic_cast<TAreaElement*>(GetGeometry());
    return area ? area->GetFixedAreaIndex() : 0;
}

void TOverlayGeometryElement::GetClearPropertyName(const QString& name, QString& prefix, QString& rest)
{
    // The length test comes first so that the third character can be read. "A1_Name" splits into
    // "A1_" and "Name", and "A1_" alone leaves an empty rest. "A3_Name" and "a1_Name" match no
    // prefix and come back whole in rest.
    if (name.size() > 2 && (name[0] == QLatin1Char('A') || name[0] == QLatin1Char('G'))
        && (name[1] == QLatin1Char('1') || name[1] == QLatin1Char('2')) && name[2] == QLatin1Char('_')) {
        prefix = name.left(3);
        rest = name.mid(3);
    } else {
        prefix.clear();
        rest = name;
    }
}

TElement* TOverlayGeometryElement::Routed(const QString& prefix)
{
    // Requires a prefix as GetClearPropertyName delivers it, not an empty one, since its
    // characters are read without a test. An "A" prefix yields the covering element itself. A "G"
    // prefix yields the part of its geometry at the piece's position, or null when the cover is
    // missing or is no geometry element.
    TElement* element = prefix[1] == QLatin1Char('1') ? A1() : A2();
    if (prefix[0] == QLatin1Char('A')) return element;
    auto* shown = dynamic_cast<TGeometryElement*>(element);
    return shown ? shown->GetSimpleGeometryByXY(X(), Y(), 0) : nullptr;
}

bool TOverlayGeometryElement::HasPropertyByName(const QString& name)
{
    QString prefix, rest;
    GetClearPropertyName(name, prefix, rest);
    if (prefix.isEmpty()) return TGeometryElement::HasPropertyByName(name);
    TElement* target = Routed(prefix);
    // A prefixed name is unknown when nothing covers the piece on that side, even if the same
    // property exists on other pieces. Reading it then gives an empty text.
    return target && target->HasPropertyByName(rest);
}

QString TOverlayGeometryElement::GetPropertyStringByName(const QString& name)
{
    QString prefix, rest;
    GetClearPropertyName(name, prefix, rest);
    if (prefix.isEmpty()) return TGeometryElement::GetPropertyStringByName(name);
    TElement* target = Routed(prefix);
    return target ? target->GetPropertyStringByName(rest) : QString();
}

void TOverlayGeometryElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    TGeometryElement::SetPropertyStringByName(name, value);
}

// ---------------------------------------------------------------- TCreateOverlayAreas

namespace {

// Resolves the handle at each call, and gives null for an element that is no entity, so the checks
// in DoIt treat such a layer as missing.
TEntity* EntityOf(quint32 handle) { return dynamic_cast<TEntity*>(ElementFromHandle(handle)); }

bool Empty(TEntity* e) { return !e || e->Count() == 0; }

// Copies of every polyline of the layer, in a new string of that name.
TPolyLineString* CopiedLines(TEntity* layer, const QString& name)
{
    auto* copies = new TPolyLineString();
    copies->SetName(name);
    for (TPolyLineElement* line : CollectLines(layer)) {
        // The view only points at the source line's coordinates, so they are copied into a vector
        // of their own. The later cleaning can then change the copies without touching the user's
        // layer. The caller becomes responsible for the returned string.
        const std::span<const TDoubleCoord> v = line->CoordsView();
        auto* copy = new TPolyLineElement();
        copy->SetCoords(std::vector<TDoubleCoord>(v.begin(), v.end()));
        copy->RecalculateRect();
        copies->AddElement(copy);
    }
    copies->ResetAndUpdate();
    return copies;
}

}  // namespace

void TCreateOverlayAreas::DescribeClass(TClassBuilder<TCreateOverlayAreas>& b)
{
    using T = TCreateOverlayAreas;
    b.prop("A1_Areas", &T::A1_Areas, &T::SetA1_Areas);
    b.prop("A2_Areas", &T::A2_Areas, &T::SetA2_Areas);
    b.prop("A1_Lines", &T::A1_Lines, &T::SetA1_Lines);
    b.prop("A2_Lines", &T::A2_Lines, &T::SetA2_Lines);
    b.prop(
        "OneLayer", [](T* t) { return t->OneLayer; }, [](T* t, bool v) { t->OneLayer = v; });
    b.prop(
        "CreateEmpty", [](T* t) { return t->CreateEmpty; }, [](T* t, bool v) { t->CreateEmpty = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

TEntity* TCreateOverlayAreas::A1_Areas() const { return EntityOf(m_a1Areas); }
// The four input layers are remembered by handle only and are not made children, unlike the
// working data set through SetChild.
void TCreateOverlayAreas::SetA1_Areas(TEntity* e) { m_a1Areas = ElementHandle(e); }
TEntity* TCreateOverlayAreas::A2_Areas() const { return EntityOf(m_a2Areas); }
void TCreateOverlayAreas::SetA2_Areas(TEntity* e) { m_a2Areas = ElementHandle(e); }
TEntity* TCreateOverlayAreas::A1_Lines() const { return EntityOf(m_a1Lines); }
void TCreateOverlayAreas::SetA1_Lines(TEntity* e) { m_a1Lines = ElementHandle(e); }
TEntity* TCreateOverlayAreas::A2_Lines() const { return EntityOf(m_a2Lines); }
void TCreateOverlayAreas::SetA2_Lines(TEntity* e) { m_a2Lines = ElementHandle(e); }

void TCreateOverlayAreas::SetChild(quint32& handle, TElement* e)
{
    TElement* old = ElementFromHandle(handle);
    if (old == e) return;
    // Works like Exchange above: the handle moves first, then the replaced child is freed. A new
    // run therefore drops the trees and pieces of the run before.
    handle = ElementHandle(e);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

TPolyLineString* TCreateOverlayAreas::Lines()
{
    if (auto* held = dynamic_cast<TPolyLineString*>(ElementFromHandle(m_lines))) return held;
    auto* made = new TPolyLineString();
    SetChild(m_lines, made);
    return made;
}

TAreaString* TCreateOverlayAreas::Areas() const
{
    return dynamic_cast<TAreaString*>(ElementFromHandle(m_areas));
}
void TCreateOverlayAreas::SetAreas(TAreaString* areas) { SetChild(m_areas, areas); }

TRectEntityQTree* TCreateOverlayAreas::A1QT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_a1qt));
}
void TCreateOverlayAreas::SetA1QT(TRectEntityQTree* tree) { SetChild(m_a1qt, tree); }

TRectEntityQTree* TCreateOverlayAreas::A2QT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_a2qt));
}
void TCreateOverlayAreas::SetA2QT(TRectEntityQTree* tree) { SetChild(m_a2qt, tree); }

namespace {

TRectEntityQTree* TreeOf(TTool* tool, TEntity* layer, const QString& name)
{
    auto* tree = new TRectEntityQTree();
    tree->SetName(name);
    TAddEntityToQTree add;
    add.SetInput(layer);
    add.SetOutput(tree);
    // The helper follows the calling tool's setting, so a run without progress display stays quiet
    // while the tree is filled too. The tree is handed to the caller, who makes it a child.
    add.SetStatusBit(TTool::stNoProgress, tool->NoProgress());
    add.DoIt();
    return tree;
}

// The first element of the tree that the point hits (tolerance 0).
TElement* HitAt(TRectEntityQTree* tree, double x, double y, std::vector<TElement*>& found)
{
    found.clear();
    // The query only supplies candidates, and IsHitByXY decides. When several areas of a layer
    // overlap at the point, the first in the query's order wins. The caller's vector is cleared
    // and reused, so its earlier contents are lost.
    tree->QueryPoint(x, y, 0, found);
    for (TElement* e : found)
        if (auto* r = dynamic_cast<TRectEntity*>(e); r && r->IsHitByXY(x, y, 0)) return e;
    return nullptr;
}

}  // namespace

void TCreateOverlayAreas::DoIt()
{
    // The class name is stored in Comment and stays there for later runs. All the input checks
    // come before any work, so a run that fails them leaves the earlier output and working data as
    // they were.
    if (Comment.isEmpty()) Comment = GetName();
    auto say = [this](const QString& text) { dx::ui::ui().message(Comment + text); };
    TEntity* a1Areas = A1_Areas();
    TEntity* a2Areas = A2_Areas();
    if (Empty(a1Areas)) return say(QStringLiteral(": A1_Areas chybí nebo je prázdná!"));
    if (Empty(A1_Lines())) return say(QStringLiteral(": A1_Lines chybí nebo je prázdná!"));
    if (!OneLayer) {
        if (Empty(a2Areas)) return say(QStringLiteral(":A2_Areas chybí nebo je prázdná!"));
        if (Empty(A2_Lines())) return say(QStringLiteral(":A2_Lines chybí nebo je prázdná!"));
    }
    StartProgress(Comment, 0, 0);

    // The boundaries of both layers, copied, joined so that they meet only
    // at their ends, and gathered into Lines.
    SetProgressText(QStringLiteral("Kopírování linií"));
    TPolyLineString* a1l = CopiedLines(A1_Lines(), QStringLiteral("A1L"));
    // The copies hang on the tool while they are being cleaned and are freed once their lines have
    // been gathered.
    AddElement(a1l);
    TPolyLineString* a2l = nullptr;
    if (!OneLayer) {
        a2l = CopiedLines(A2_Lines(), QStringLiteral("A2L"));
        AddElement(a2l);
    }
    SetProgressText(QStringLiteral("Kopírování linií ... a spojení linií"));
    TPolyLineString* lines = Lines();
    {
        // The holder brings both layers into one cleaning run, so that lines of A1 and A2 that
        // cross each other are split as well, not just those within a layer. For example (0,
        // 5)-(10, 5) and (5, 0)-(5, 10) then meet at (5, 5) with their ends. It is emptied at the
        // end because a1l and a2l still belong to the tool.
        std::unique_ptr<TRectEntity> holder(new TRectEntity());
        holder->AddAndUpdateRect(a1l);
        if (a2l) holder->AddAndUpdateRect(a2l);
        TClearLines clear;
        clear.SelfTest = true;
        clear.SetInput(holder.get());
        clear.DoIt();
        // Starts with what Lines holds already, so that no line is entered twice, whether it was
        // there before or is collected more than once.
        std::unordered_set<const TElement*> present;
        for (int i = 0; i < lines->Count(); ++i) present.insert(lines->Get(i));
        for (TPolyLineElement* line : CollectLines(holder.get()))
            if (present.insert(line).second) lines->AddElement(line);
        while (holder->Count() > 0) holder->RemoveElementIndex(holder->Count() - 1);
    }
    // Must come after the gathering: by now Lines holds the cleaned lines, and only the strings
    // that carried them are to go.
    FreeElement(a1l);
    if (a2l) FreeElement(a2l);
    SetProgressText(QStringLiteral("Kopírování linií ... příprava pracovních QTree ploch A1"));
    // The trees index the original areas, not the pieces, because the covers recorded later have
    // to be the user's own elements with their properties.
    SetA1QT(TreeOf(this, a1Areas, QStringLiteral("A1 QT")));
    if (!OneLayer) {
        SetProgressText(QStringLiteral("Kopírování linií ... příprava pracovních QTree ploch A2"));
        SetA2QT(TreeOf(this, a2Areas, QStringLiteral("A2 QT")));
    }

    lines->ResetAndUpdate();
    SetProgressText(QStringLiteral("... Čištění linií"));
    {
        TClearNoValidLines invalid;
        invalid.WithoutPrompt = true;
        invalid.SetInput(lines);
        invalid.DoIt();
    }
    SetProgressText(QStringLiteral("... Tvorba překryvných ploch"));
    {
        TAreasFromClearLines builder;
        builder.SetInput(lines);
        builder.DoIt();
        TElement* out = builder.Output();
        // The builder's link is cleared before it goes out of scope, so the result outlives it. A
        // result of another type is deleted, and SetAreas then receives null, which also drops the
        // pieces of an earlier run.
        builder.SetOutput(nullptr);
        auto* built = dynamic_cast<TAreaString*>(out);
        if (!built) delete out;
        SetAreas(built);
    }

    SetProgressText(OneLayer ? QStringLiteral("Finalizace - hledání v překryvů ve vrstvě...")
                             : QStringLiteral("Finalizace - hledání v překrývajících se vrstvách..."));
    // The collection is made and set before the pieces are tested, so a run without pieces still
    // ends with an empty output and not with that of an earlier run.
    auto* output = new TGeometryElementCollection();
    output->SetName(QStringLiteral("OVERLAY"));
    AddElement(output);
    SetOutput(output);
    TAreaString* pieces = Areas();
    if (!pieces) {
        EndProgress();
        return;
    }
    SetMaxProgress(pieces->LastIndex());
    TRectEntityQTree* qt1 = A1QT();
    TRectEntityQTree* qt2 = A2QT();
    std::vector<TElement*> found;
    for (int i = 0; i < pieces->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* piece = dynamic_cast<TAreaElement*>(pieces->Get(i));
        if (!piece) continue;
        // One point stands for the whole piece, as every boundary was made a piece border. Squares
        // spanning 0 to 10 and 5 to 15 in x give three pieces: up to 5 only A1 is hit, from 5 to
        // 10 both, and beyond 10 only A2.
        const double x = piece->AbsRefX(), y = piece->AbsRefY();
        if (!OneLayer) {
            TElement* a1 = HitAt(qt1, x, y, found);
            TElement* a2 = qt2 ? HitAt(qt2, x, y, found) : nullptr;
            // A piece that neither layer covers, such as a gap enclosed by areas, is skipped
            // unless CreateEmpty asks for it.
            if (!a1 && !a2 && !CreateEmpty) continue;
            auto* overlay = new TOverlayGeometryElement();
            overlay->SetGeometry(piece);
            overlay->SetA1(a1);
            overlay->SetA2(a2);
            output->AddAndUpdateRect(overlay);
            continue;
        }
        // Within one layer all the covers are wanted, not just the first, so the tree is asked by
        // window. The piece's rectangle is widened by 1 on each side, 0 to 10 becoming -1 to 11,
        // and the exact hit test then sorts out the surplus candidates.
        TDoubleRect window = piece->DoubleRect();
        window.MinX -= 1;
        window.MinY -= 1;
        window.MaxX += 1;
        window.MaxY += 1;
        found.clear();
        qt1->QueryWindow(window, found);
        TElement* first = nullptr;
        TOverlayGeometryElement* overlay = nullptr;
        for (TElement* e : found) {
            auto* r = dynamic_cast<TRectEntity*>(e);
            if (!r || !r->IsHitByXY(x, y, 0)) continue;
            // The first hit is only remembered, since a piece under a single area is no overlap
            // and yields no element. The second different hit creates the overlay. Which of the
            // two becomes A1 depends on the order of the query.
            if (!first) {
                first = e;
            } else if (!overlay) {
                if (e == first) continue;
                overlay = new TOverlayGeometryElement();
                overlay->SetGeometry(piece);
                overlay->SetA1(first);
                overlay->SetA2(e);
                output->AddAndUpdateRect(overlay);
            } else if (overlay->IndexOf(e) < 0) {
                // A third or later cover becomes a plain child. With hits P, Q and R, A1 is P, A2
                // is Q, and R is found only among the children, out of reach of the prefixed
                // names.
                overlay->AddElement(e);
            }
        }
    }
    EndProgress();
}
