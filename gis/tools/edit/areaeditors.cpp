/*
 * Two editors that let the user click into an area on the map, highlight it, and edit it in a
 * dialog. The first finds the frame under the click, looks for a stored area there and otherwise
 * builds one from lines of the frame and its neighbours; an accepted new area goes to the store
 * tool. The second prepares areas from the lines in view on activation, and a click looks among
 * the old areas before the prepared ones. Both draw the area in XOR mode before and after the
 * dialog and refer to elements by handles.
 */
#include "gis/tools/edit/areaeditors.h"

#include "core/model/registry.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/lineextractor.h"
#include "gis/topology/areabuild.h"

#include <QBrush>
#include <QPen>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const char* const kUnitAreas = "t_PolyLineAreaEditors";
constexpr qint32 kDefaultColor = 11184810;

QStringList LevelNames(const QString& list)
{
    // Blank entries are dropped and names trimmed: "a, ,b " gives "a" and "b".
    QStringList names;
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
}

TEntity* ChildLevel(TEntity* frame, const QString& name)
{
    // A missing level is not an error: CollectLines skips it, and PickArea finds nothing in it.
    if (!frame || name.trimmed().isEmpty()) return nullptr;
    return dynamic_cast<TEntity*>(frame->FindElementName(name.trimmed()));
}

// The first area of the tree hit at the point (the part of a multi-area).
TAreaElement* PickArea(TElement* in, double x, double y)
{
    if (!in) return nullptr;
    auto pick = std::make_unique<TPickUpAreaElement>();
    pick->X = x;
    pick->Y = y;
    pick->Tolerance = 0;
    pick->SetInput(in);
    pick->DoIt();
    auto* found = dynamic_cast<TAreaElement*>(pick->Output());
    // The result is read before the output is cleared; the picker is then detached, as the tree
    // and the found area outlive it.
    pick->SetInput(nullptr);
    pick->SetOutput(nullptr);
    return found;
}

// Removes every element from the entity without freeing any.
void LetGoOfAll(TEntity* entity)
{
    while (entity && entity->Count() > 0) entity->RemoveElementIndex(entity->Count() - 1);
}

void FreeIfOwnerless(TElement* e)
{
    if (e && e->NoOwners()) TSuperList::FreeItem(e);
}
}  // namespace

// Draws in XOR mode, so a second call with the same area, colour and hatch erases the first. A
// null device or area draws nothing.
void DrawAreaFeedback(TDevice* device, TAreaElement* area, qint32 color, Qt::BrushStyle hatch)
{
    if (!device || !area) return;
    std::unique_ptr<TAreaElement> plain;
    TAreaElement* drawn = area;
    if (auto* fromLines = dynamic_cast<TPolyLineAreaElement*>(area)) {
        // An area made of lines is drawn through a plain area created from it, which lives until
        // the end of this call; if none is created, nothing is drawn.
        plain.reset(fromLines->CreateAreaElement());
        drawn = plain.get();
    }
    if (!drawn) return;
    // Black in XOR mode would leave the picture as it is, so colour 0 is replaced.
    const QColor c = ColorToQColor(color == 0 ? kDefaultColor : color);
    device->SetXorMode(true);
    device->SetPen(QPen(c, 3, Qt::SolidLine));
    device->SetBrush(QBrush(c, hatch));
    device->PolyPolygon(drawn);
    device->SetXorMode(false);
}

// ---------------------------------------------------------------- TPolyLineAreaEditor

KAVRA_IMPLEMENT(TPolyLineAreaEditor, kUnitAreas)

void TPolyLineAreaEditor::DescribeClass(TClassBuilder<TPolyLineAreaEditor>& b)
{
    using E = TPolyLineAreaEditor;
    b.prop(
        "LevelName", [](E* e) { return e->LevelName; }, [](E* e, const QString& v) { e->LevelName = v; });
    b.prop(
        "WorkingLinesLevels", [](E* e) { return e->WorkingLinesLevels; },
        [](E* e, const QString& v) { e->WorkingLinesLevels = v; });
    b.prop(
        "CopyLinesLevels", [](E* e) { return e->CopyLinesLevels; },
        [](E* e, const QString& v) { e->CopyLinesLevels = v; });
    b.prop("NeighbourhoodTool", &E::NeighbourhoodTool, &E::SetNeighbourhoodTool).never();
    b.prop(
        "NeighbourhoodWorkingLinesLevels", [](E* e) { return e->NeighbourhoodWorkingLinesLevels; },
        [](E* e, const QString& v) { e->NeighbourhoodWorkingLinesLevels = v; });
    b.prop(
        "NeighbourhoodCopyLinesLevels", [](E* e) { return e->NeighbourhoodCopyLinesLevels; },
        [](E* e, const QString& v) { e->NeighbourhoodCopyLinesLevels = v; });
}

TPolyLineAreaEditor::~TPolyLineAreaEditor() = default;

TTool* TPolyLineAreaEditor::NeighbourhoodTool() const
{
    return dynamic_cast<TTool*>(ElementFromHandle(m_neighbourhood));
}

void TPolyLineAreaEditor::SetNeighbourhoodTool(TTool* tool) { ExchangeSubTool(m_neighbourhood, tool); }

TAreaElement* TPolyLineAreaEditor::Area() const
{
    return dynamic_cast<TAreaElement*>(ElementFromHandle(m_area));
}

TEntity* TPolyLineAreaEditor::Frame() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_frame)); }

void TPolyLineAreaEditor::SetArea(TAreaElement* area)
{
    TAreaElement* old = Area();
    // The handle changes and the new area is held before the old one is released, so Area() does
    // not lead to an area already let go. Null just lets go of the old one.
    m_area = ElementHandle(area);
    if (area) Hold(area);
    if (old && old != area) Release(old);
}

void TPolyLineAreaEditor::RegisterCursors() { NewCursorname(QStringLiteral("SELECTAREA")); }

void TPolyLineAreaEditor::On_Activate()
{
    TGraphicEditor::On_Activate();
    EditorStatus = gesSelect;
}

void TPolyLineAreaEditor::XORDraw()
{
    TAreaElement* area = Area();
    if (!area) return;
    DrawAreaFeedback(Device(), area, Color, Qt::BDiagPattern);
    ShowDrawing();
    ProcessPendingMessages();
}

void TPolyLineAreaEditor::CollectLines(
    TEntity* frame, TEntity* lines, const QString& copyLevels, const QString& workingLevels)
{
    auto extractor = std::make_unique<TLineExtractor>();
    extractor->SetOutput(lines);
    auto take = [&](const QString& list, bool copies) {
        extractor->CopyLines = copies;
        for (const QString& name : LevelNames(list))
            if (TEntity* level = ChildLevel(frame, name)) {
                extractor->SetInput(level);
                extractor->DoIt();
            }
    };
    // Lines of the copy levels enter as copies, those of the working levels as themselves;
    // TakeBoundaryLines later removes the latter from their levels.
    take(copyLevels, true);
    take(workingLevels, false);
    extractor->SetInput(nullptr);
    extractor->SetOutput(nullptr);
}

namespace {

// The boundary lines of a filed area (and of its holes) leave every owner
// that is not an area, so that the area alone holds them.
void TakeBoundaryLines(TAreaElement* area)
{
    // The outer ring and its holes are treated alike: an area with two holes gives three rings.
    std::vector<TAreaElement*> rings {area};
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i))) rings.push_back(hole);
    for (TAreaElement* ring : rings)
        for (int i = 0; i < ring->Count(); ++i) {
            auto* line = dynamic_cast<TPolyLineElement*>(ring->Get(i));
            if (!line) continue;
            // Backwards, because each removal shortens the line's list of owners and moves the
            // later ones down.
            for (int k = line->GetOwnersCount() - 1; k >= 0; --k) {
                TEntity* owner = line->GetOwnerEntity(k);
                if (owner && !dynamic_cast<TAreaElement*>(owner)) owner->RemoveElement(line);
            }
        }
}

}  // namespace

// Gathers the lines of the frame and its neighbours, builds areas from them and returns the first
// that contains X, Y, or null. The result is already held by the editor; the line set and the
// other areas are let go before the return.
TAreaElement* TPolyLineAreaEditor::BuildArea(TEntity* frame)
{
    auto* lines = new TRectEntity();
    lines->SetName(QStringLiteral("Founded lines"));
    Hold(lines);
    CollectLines(frame, lines, CopyLinesLevels, WorkingLinesLevels);
    if (TTool* neighbours = NeighbourhoodTool()) {
        auto* around = new TOwnerEntity();
        // The neighbourhood tool turns the frame into a list of neighbouring entities, whose lines
        // are chosen by their own pair of level lists.
        neighbours->SetInput(frame);
        neighbours->SetOutput(around);
        neighbours->DoIt();
        for (int i = 0; i < around->Count(); ++i)
            if (auto* other = dynamic_cast<TEntity*>(around->Get(i)))
                CollectLines(other, lines, NeighbourhoodCopyLinesLevels, NeighbourhoodWorkingLinesLevels);
        neighbours->SetInput(nullptr);
        neighbours->SetOutput(nullptr);
        // The neighbours are not this method's to free, so the list is emptied before it is freed
        // itself.
        LetGoOfAll(around);
        FreeIfOwnerless(around);
    }
    for (int i = 0; i < lines->Count(); ++i)
        if (auto* line = dynamic_cast<TPolyLineElement*>(lines->Get(i))) line->RecalculateRect();
    lines->ResetAndUpdate();
    TAreaElement* found = nullptr;
    if (lines->Count() == 0) {
        PostTextMsg(tm_AddToProtocol, GetName() + QStringLiteral(": No lines for Area Found! "));
    } else {
        auto builder = std::make_unique<TCreateAreasFromLinesTool>();
        builder->SetInput(lines);
        builder->DoIt();
        // Owned here if it is a new element. If the builder hands the lines back, they are left to
        // the Release below; owning them here too would let go of them twice.
        std::unique_ptr<TElement> built(builder->Output() != lines ? builder->Output() : nullptr);
        builder->SetOutput(nullptr);
        builder->SetInput(nullptr);
        if (auto* areas = dynamic_cast<TEntity*>(built.get())) {
            for (int i = 0; i < areas->Count() && !found; ++i)
                if (auto* a = dynamic_cast<TAreaElement*>(areas->Get(i)); a && a->IsHitByXY(X, Y, 0))
                    found = a;
            if (found) {
                // Held before it leaves the built areas, so it is not without an owner in between
                // and survives when they are freed at the end of this block.
                Hold(found);
                areas->RemoveElement(found);
            }
        }
        // The other areas go with the built string.
    }
    Release(lines);
    return found;
}

void TPolyLineAreaEditor::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || ZeroActivity() || EditorStatus == gesPrepare || m->FButton != mbLeft) return;
    // From here the click counts as handled, even if no frame or area is found. High activity must
    // be ended before each return.
    handled = true;
    SetHighActivity(true);
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    // Forgets the frame of the previous click, so that without a selector, or with one that finds
    // nothing, the click ends below.
    m_frame = 0;
    TFrameSelector* selector = FrameSelector();
    if (selector) {
        selector->X = X;
        selector->Y = Y;
        selector->DoIt();
        m_frame = ElementHandle(dynamic_cast<TEntity*>(selector->Output()));
    }
    TEntity* frame = Frame();
    if (!frame) {
        SetHighActivity(false);
        return;
    }
    TAreaElement* stored = PickArea(ChildLevel(frame, LevelName), X, Y);
    if (stored) {
        SetArea(stored);
        SetOutput(stored);
        PostMsgToOwners(tm_ElementSelected, stored, false);
    }
    SetInput(stored);
    if (!stored) {
        TAreaElement* made = BuildArea(frame);
        SetArea(made);
        if (made) SetOutput(made);
    }
    TAreaElement* area = Area();
    TKavraDialog* dialog = Dialog();
    if (area && dialog) {
        // The first XORDraw shows the area; the second, after the dialog, erases it. Result is
        // read once DoIt has returned.
        XORDraw();
        dialog->SetCaption(stored ? QStringLiteral("Stará plocha") : QStringLiteral("Nová plocha"));
        if (dialog->HasPropertyByName(QStringLiteral("Frame")))
            dialog->SetPropertyStringByName(QStringLiteral("Frame"), ElementHandleText(frame));
        dialog->SetInput(area);
        dialog->SetOutput(nullptr);
        dialog->DoIt();
        XORDraw();
        if (dialog->Result == 1) {
            // Result 1 accepts the area. A stored one is already in its level, so just a new one
            // is passed to the store tool.
            if (TTool* store = StoreTool(); store && !stored) {
                // Filed: the working lines now belong to the area alone.
                // Until then they stay in their levels, so that a cancelled
                // area leaves them where they were.
                TakeBoundaryLines(area);
                if (store->HasPropertyByName(QStringLiteral("FrameSelector")))
                    store->SetPropertyStringByName(
                        QStringLiteral("FrameSelector"), ElementHandleText(selector));
                store->SetInput(area);
                store->DoIt();
            }
            PostMsgToOwners(tm_ReViewByElement, area, false);
            PostMsg(tm_ModelChanged, nullptr, nullptr, false);
            // The messages refer to the area, so they are processed before SetArea(nullptr) lets
            // go of it.
            ProcessPendingMessages();
        }
        dialog->SetInput(nullptr);
        dialog->SetOutput(nullptr);
    }
    if (area) {
        SetInput(nullptr);
        SetOutput(nullptr);
        SetArea(nullptr);
    }
    SetHighActivity(false);
}

// ---------------------------------------------------------------- TPolyLineAreaEditorNoFrame

KAVRA_IMPLEMENT(TPolyLineAreaEditorNoFrame, kUnitAreas)

void TPolyLineAreaEditorNoFrame::DescribeClass(TClassBuilder<TPolyLineAreaEditorNoFrame>& b)
{
    using E = TPolyLineAreaEditorNoFrame;
    b.prop("OldAreasLevel", &E::OldAreasLevel, &E::SetOldAreasLevel);
    b.prop("NewAreasLevel", &E::NewAreasLevel, &E::SetNewAreasLevel);
    b.prop("FrameAreasLevel", &E::FrameAreasLevel, &E::SetFrameAreasLevel);
    b.prop("LinesLevel", &E::LinesLevel, &E::SetLinesLevel);
    b.prop(
        "KillGeometryOnly", [](E* e) { return e->KillGeometryOnly; },
        [](E* e, bool v) { e->KillGeometryOnly = v; });
}

TPolyLineAreaEditorNoFrame::~TPolyLineAreaEditorNoFrame() = default;

void TPolyLineAreaEditorNoFrame::SetOldAreasLevel(const QString& v)
{
    // The name is kept even if the level is not found yet; OldAreas() then gives null until a
    // later lookup, such as the one in On_Activate, finds it.
    m_oldAreasLevel = v;
    m_oldAreas = ElementHandle(FindLevel(v));
}

void TPolyLineAreaEditorNoFrame::SetNewAreasLevel(const QString& v)
{
    m_newAreasLevel = v;
    SetNewAreas(FindLevel(v));
}

void TPolyLineAreaEditorNoFrame::SetFrameAreasLevel(const QString& v)
{
    m_frameAreasLevel = v;
    m_frameAreas = ElementHandle(FindLevel(v));
}

void TPolyLineAreaEditorNoFrame::SetLinesLevel(const QString& v)
{
    m_linesLevel = v;
    m_lines = ElementHandle(FindLevel(v));
}

TEntity* TPolyLineAreaEditorNoFrame::OldAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_oldAreas));
}
TEntity* TPolyLineAreaEditorNoFrame::FrameAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_frameAreas));
}
TEntity* TPolyLineAreaEditorNoFrame::Lines() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_lines));
}
TEntity* TPolyLineAreaEditorNoFrame::NewAreas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_newAreas));
}
TAreaElement* TPolyLineAreaEditorNoFrame::Area() const
{
    return dynamic_cast<TAreaElement*>(ElementFromHandle(m_area));
}
TGeometryElement* TPolyLineAreaEditorNoFrame::GArea() const
{
    return dynamic_cast<TGeometryElement*>(ElementFromHandle(m_garea));
}

void TPolyLineAreaEditorNoFrame::SetNewAreas(TEntity* areas)
{
    TElement* old = NewAreas();
    if (old == areas) return;
    m_newAreas = ElementHandle(areas);
    if (areas) Hold(areas);
    if (old) Release(old);
}

void TPolyLineAreaEditorNoFrame::RegisterCursors() { NewCursorname(QStringLiteral("SELECTAREA")); }

void TPolyLineAreaEditorNoFrame::On_Activate()
{
    // Clicks are ignored until the areas are ready. The levels are looked up before PrepareAreas,
    // which reads the lines and the frames through them.
    EditorStatus = gesPrepare;
    // The levels as they are now: the project may have been opened since
    // the tool was made.
    SetOldAreasLevel(m_oldAreasLevel);
    SetFrameAreasLevel(m_frameAreasLevel);
    SetLinesLevel(m_linesLevel);
    TGraphicEditor::On_Activate();
    PrepareAreas();
    EditorStatus = gesEdit;
}

// Runs on activation, so the areas cover the view as it stood then, widened by the frames that
// reach into it.
void TPolyLineAreaEditorNoFrame::PrepareAreas()
{
    TPageProjection* p = Projection();
    TEntity* lines = Lines();
    if (!p) return;
    TDoubleRect window = p->ModelView();
    if (TEntity* frames = FrameAreas())
        for (int i = 0; i < frames->Count(); ++i)
            if (auto* f = dynamic_cast<TRectEntity*>(frames->Get(i));
                f && f->IsValid() && f->IsOverRegion(window.MinX, window.MinY, window.MaxX, window.MaxY)) {
                // The window grows inside the loop, so the order of the frames counts: with a view
                // from 0 to 100, a frame from 80 to 150 widens it to 150, and a later frame from
                // 140 to 200 then joins too. In the opposite order the frame from 140 would be
                // passed over.
                const TDoubleRect& r = f->DoubleRect();
                window = {std::min(window.MinX, r.MinX), std::min(window.MinY, r.MinY),
                    std::max(window.MaxX, r.MaxX), std::max(window.MaxY, r.MaxY)};
            }
    if (!lines || lines->Count() == 0) {
        // Nothing to build from: the areas of an earlier activation do not
        // stay on offer.
        SetNewAreas(new TRectEntity());
        return;
    }
    auto collected = std::make_unique<TRectEntity>();
    for (int i = 0; i < lines->Count(); ++i)
        if (auto* l = dynamic_cast<TRectEntity*>(lines->Get(i));
            l && l->IsOverRegion(window.MinX, window.MinY, window.MaxX, window.MaxY))
            collected->AddAndUpdateRect(l);
    StartProgress(QStringLiteral("Příprava plochování ve výřezu"), 0, 1);
    auto builder = std::make_unique<TAreasFromClearLines>();
    builder->SetInput(collected.get());
    builder->DoIt();
    TElement* built = builder->Output();
    builder->SetOutput(nullptr);
    builder->SetInput(nullptr);
    // The lines belong to their level, so they leave the collection before it is destroyed.
    LetGoOfAll(collected.get());
    // The prepared areas replace the earlier ones; with a result that is no entity the earlier
    // ones stay.
    if (auto* areas = dynamic_cast<TEntity*>(built))
        SetNewAreas(areas);
    else
        FreeIfOwnerless(built);
    EndProgress();
}

void TPolyLineAreaEditorNoFrame::DrawArea(TAreaElement* area, bool cross)
{
    DrawAreaFeedback(Device(), area, Color, cross ? Qt::DiagCrossPattern : Qt::BDiagPattern);
    ShowDrawing();
}

void TPolyLineAreaEditorNoFrame::XORDraw()
{
    TGeometryElement* garea = GArea();
    auto* multi = garea ? dynamic_cast<TMultiAreaElement*>(garea->GetGeometry()) : nullptr;
    // The parts of a multi-area are drawn together, the clicked one with single hatching and the
    // others crossed.
    if (multi) {
        for (int i = 0; i < multi->Count(); ++i)
            if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i))) DrawArea(part, part != Area());
    } else if (TAreaElement* area = Area()) {
        DrawArea(area, false);
    }
}

void TPolyLineAreaEditorNoFrame::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || ZeroActivity() || EditorStatus == gesPrepare || m->FButton != mbLeft) return;
    handled = true;
    SetHighActivity(true);
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    TEntity* oldAreas = OldAreas();
    TEntity* newAreas = NewAreas();
    if (!oldAreas || !newAreas) {
        SetHighActivity(false);
        return;
    }
    m_garea = 0;
    m_area = 0;
    // Ends at the first hit, as m_garea is then set. m_area becomes the simple geometry under the
    // click, which for a multi-area is one of its parts.
    for (int i = 0; i < oldAreas->Count() && !m_garea; ++i) {
        auto* g = dynamic_cast<TGeometryElement*>(oldAreas->Get(i));
        if (!g || !g->PointIsInside(X, Y) || !g->IsHitByXY(X, Y, 0)) continue;
        m_garea = ElementHandle(g);
        m_area = ElementHandle(dynamic_cast<TAreaElement*>(g->GetSimpleGeometryByXY(X, Y, 0)));
    }
    SetInput(GArea());
    // Prepared areas are consulted when no old area is hit, so m_garea stays empty for a new area;
    // the code below tells the two apart by it.
    if (!GArea()) {
        if (TAreaElement* picked = PickArea(newAreas, X, Y)) {
            m_area = ElementHandle(picked);
            PostMsgToOwners(tm_ElementSelected, picked, false);
        }
    }
    TAreaElement* area = Area();
    TKavraDialog* dialog = Dialog();
    if (area && dialog) {
        TGeometryElement* stored = GArea();
        XORDraw();
        // The dialog gets the simple area as input. Its output starts as the stored element, or
        // null for a new area, and what it holds after an accepted dialog is the element to file.
        dialog->SetInput(area);
        dialog->SetOutput(stored);
        dialog->DoIt();
        // Erased before m_garea and m_area change below, because XORDraw draws what they refer to.
        XORDraw();
        if (dialog->Result == 1) {
            auto* filed = dynamic_cast<TGeometryElement*>(dialog->Output());
            m_garea = ElementHandle(filed);
            if (filed && !filed->IsMyOwner(oldAreas)) {
                oldAreas->AddElement(filed);
                if (auto* r = dynamic_cast<TRectEntity*>(oldAreas)) r->UpdateRect(filed);
            }
            if (filed) PostMsgToOwners(tm_ReViewByElement, filed, false);
            PostMsg(tm_ModelChanged, nullptr, nullptr, false);
            ProcessPendingMessages();
        } else if (dialog->Result == 3 && stored) {
            // Result 3 deletes, and applies to stored areas alone. The rectangle is copied into
            // this entity before anything is removed, so the place can still be announced for
            // redrawing.
            auto* gone = new TRectEntity();
            auto* multi = dynamic_cast<TMultiAreaElement*>(stored->GetGeometry());
            // Of a multi-area with three parts the clicked one goes and two remain. A single
            // remaining part falls to the cases below.
            if (multi && multi->Count() > 1) {
                gone->SetByDoubleRect(area->DoubleRect());
                m_area = 0;
                multi->FreeElement(area);
                multi->RecalculateRect();
                stored->Update();
            } else if (KillGeometryOnly) {
                gone->SetByDoubleRect(stored->DoubleRect());
                m_area = 0;
                stored->SetGeometry(nullptr);
            } else {
                gone->SetByDoubleRect(stored->DoubleRect());
                m_area = 0;
                m_garea = 0;
                oldAreas->FreeElement(stored);
                // The level's rectangle is rebuilt, as it may shrink when an element goes.
                if (auto* r = dynamic_cast<TRectEntity*>(oldAreas)) r->ResetAndUpdate();
            }
            PostMsgToOwners(tm_ReViewByElement, gone, true);
            PostMsg(tm_ModelChanged, nullptr, nullptr, false);
            ProcessPendingMessages();
        }
        dialog->SetInput(nullptr);
        dialog->SetOutput(nullptr);
    }
    SetInput(nullptr);
    // These two are plain references without a hold, so clearing them frees nothing.
    m_area = 0;
    m_garea = 0;
    SetHighActivity(false);
}
