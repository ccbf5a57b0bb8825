/*
 * Edits polylines and shapes, and lets the user pick lines straight from a map layer. On its first
 * activation the layer editor indexes the layer in a quadtree; mouse moves search that index, and
 * a mouse up takes the found line out of its owners and into the edit. Storing files the line back
 * into the layer and the index, and both storing and deleting a picked line lead back through
 * On_Activate to the starting status. EditorStatus decides which mouse events count, and layers,
 * projects and trees are held as handles that are resolved at each use.
 */
#include "gis/tools/edit/lineeditors.h"

#include "core/model/entity.h"
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/lineextractor.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"

#include <cmath>
#include <memory>

namespace {
const char* const kUnitLines = "t_LineEditors";

// The line of an element of a layer: the element, or a map object's shape.
TPolyLineElement* LineOf(TElement* e)
{
    if (auto* line = dynamic_cast<TPolyLineElement*>(e)) return line;
    if (auto* g = dynamic_cast<TGeometryElement*>(e))
        return dynamic_cast<TPolyLineElement*>(g->GetGeometry());
    return nullptr;
}

// Takes the element out of a list that does not own it.
void RemoveFromQuick(TQuickEntity* list, TElement* element)
{
    // The list is rebuilt from the entries to keep, in their old order. Null entries drop out too,
    // so a call with a null element still clears them away.
    std::vector<TElement*> kept;
    for (int i = 0; i < list->Count(); ++i)
        if (TElement* e = list->Get(i); e && e != element) kept.push_back(e);
    list->Clear();
    for (TElement* e : kept) list->AddElement(e);
}
}  // namespace

// ---------------------------------------------------------------- TPolyLineEditor

KAVRA_IMPLEMENT(TPolyLineEditor, kUnitLines)

void TPolyLineEditor::DescribeClass(TClassBuilder<TPolyLineEditor>& b)
{
    b.readOnly("Length", &TPolyLineEditor::Length).never();
}

double TPolyLineEditor::Length() const
{
    TPolyElement* p = PolyElement();
    return p ? p->Length() : 0;
}

void TPolyLineEditor::CreateNewObject() { NewEmptyLine(); }

void TPolyLineEditor::XORDraw() { DrawOutlineAndHandles(false, false); }

void TPolyLineEditor::On_tm_DragDrop(TKavraMessage*&, bool& handled)
{
    // Set before the tests, so the drop counts as handled even when it closes nothing.
    handled = true;
    try {
        if (Snapping() && (Sx != 0 || Sy != 0)) SnapDraw(0, 0);
        TPolyElement* p = PolyElement();
        if (!FCloseEnds || !p || p->CoordsCount() < 2) return;
        Redrawn([&] {
            const int last = p->CoordsCount() - 1;
            // The flag picks the end that moves: in a line of five vertices either vertex 0 takes
            // the coordinates of vertex 4, or vertex 4 those of vertex 0. No vertex is added, so
            // the count stays five.
            if (FHeaderAtTale)
                p->SetCoord(0, p->Coord(last));
            else
                p->SetCoord(last, p->Coord(0));
        });
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Měření: "), e);
    }
}

// ---------------------------------------------------------------- TShapeEditor

KAVRA_IMPLEMENT(TShapeEditor, kUnitLines)

void TShapeEditor::DescribeClass(TClassBuilder<TShapeEditor>& b)
{
    b.readOnly("Length", &TShapeEditor::Length).never();
    b.readOnly("Area", &TShapeEditor::Area).never();
    b.readOnly("GetCursor", [](TShapeEditor* e) { return e->GetCursor(); }).never();
}

double TShapeEditor::Length() const
{
    TPolyElement* p = PolyElement();
    return p ? p->Length() : 0;
}

double TShapeEditor::Area() const
{
    TPolyElement* p = PolyElement();
    const double a = p ? std::abs(p->Area()) : 0;
    return a < 1e-7 ? 0 : a;
}

void TShapeEditor::CreateNewObject() { NewEmptyLine(); }

void TShapeEditor::XORDraw() { DrawOutlineAndHandles(true, true); }

// ---------------------------------------------------------------- TPolyLineEditorNoFrame

KAVRA_IMPLEMENT(TPolyLineEditorNoFrame, kUnitLines)

void TPolyLineEditorNoFrame::DescribeClass(TClassBuilder<TPolyLineEditorNoFrame>& b)
{
    using E = TPolyLineEditorNoFrame;
    b.prop("LevelName", &E::LevelName, &E::SetLevelName);
    b.prop(
        "SnapLevels", [](E* e) { return e->SnapLevels; }, [](E* e, const QString& v) { e->SnapLevels = v; });
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop(
        "Topology", [](E* e) { return e->Topology; }, [](E* e, bool v) { e->Topology = v; });
    b.prop(
        "AuxProjectsName", [](E* e) { return e->AuxProjectsName; },
        [](E* e, const QString& v) { e->AuxProjectsName = v; });
    b.prop(
        "AuxLevelName", [](E* e) { return e->AuxLevelName; },
        [](E* e, const QString& v) { e->AuxLevelName = v; });
    b.prop(
        "AuxSnapLevels", [](E* e) { return e->AuxSnapLevels; },
        [](E* e, const QString& v) { e->AuxSnapLevels = v; });
    b.prop(
        "ActualProjectName", [](E* e) { return e->ActualProjectName; },
        [](E* e, const QString& v) { e->ActualProjectName = v; });
    b.prop(
        "OnProjectChangeScript", [](E* e) { return e->OnProjectChangeScript; },
        [](E* e, const QString& v) { e->OnProjectChangeScript = v; });
    b.prop(
        "CheckLineClass", [](E* e) { return e->CheckLineClass; },
        [](E* e, bool v) { e->CheckLineClass = v; });
}

TPolyLineEditorNoFrame::~TPolyLineEditorNoFrame() = default;

void TPolyLineEditorNoFrame::SetLevelName(const QString& name)
{
    // The name is kept even when no such level is found, which lets PrepareQTree repeat the lookup
    // later.
    m_levelName = name;
    m_level = ElementHandle(FindLevel(name));
}

TRectEntityQTree* TPolyLineEditorNoFrame::LevelQT() const
{
    // Null until PrepareQTree has found the layer and filled a tree, so callers test the result.
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
}

TRectEntityQTree* TPolyLineEditorNoFrame::SnapQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_snapQT));
}

void TPolyLineEditorNoFrame::SetLevelQT(TRectEntityQTree* tree)
{
    // The old tree is fetched before its handle is overwritten and released after the new one is
    // held. The comparison keeps a tree that is set again from being released while in use.
    TElement* old = ElementFromHandle(m_levelQT);
    m_levelQT = ElementHandle(tree);
    Hold(tree);
    if (old && old != tree) Release(old);
}

void TPolyLineEditorNoFrame::SetSnapQT(TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(m_snapQT);
    m_snapQT = ElementHandle(tree);
    Hold(tree);
    if (old && old != tree) Release(old);
}

TEntity* TPolyLineEditorNoFrame::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }

TEntity* TPolyLineEditorNoFrame::ActualLevel() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_actualLevel));
}

TEntity* TPolyLineEditorNoFrame::ActualProject() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_actualProject));
}

TEntity* TPolyLineEditorNoFrame::AuxProjects() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_auxProjects));
}

void TPolyLineEditorNoFrame::RegisterCursors()
{
    // The order of the names gives the indexes passed to SetCursorIndex: LINESELECT is 0 and
    // NOSELECT is 5. Inserting a name in the middle would shift the cursors that
    // CHangeSelectCursor shows.
    for (const char* name :
        {"LINESELECT", "MOVE_POINT", "INSERT_POINT", "SNAP_LPOINT", "SNAP_LBODY", "NOSELECT"})
        NewCursorname(QString::fromLatin1(name));
}

void TPolyLineEditorNoFrame::SendProjectChange()
{
    if (OnProjectChangeScript.isEmpty()) return;
    // The message is posted and the queue run at once, so callers must set ActualProjectName and
    // the current project and level before they call this.
    PostTextMsg(tm_RunScript, OnProjectChangeScript);
    ProcessPendingMessages();
}

void TPolyLineEditorNoFrame::Collect(TEntity* level, TEntity* into)
{
    if (!level || !into) return;
    // A quadtree takes elements through Extend, which places them by rectangle; any other entity
    // just gets them added.
    auto* tree = dynamic_cast<TRectEntityQTree*>(into);
    for (int i = 0; i < level->Count(); ++i) {
        TElement* e = level->Get(i);
        // With CheckLineClass on, elements that neither are nor hold a polyline stay out of the
        // index and so can never be picked.
        if (CheckLineClass && !LineOf(e)) continue;
        auto* r = dynamic_cast<TRectEntity*>(e);
        if (!r || !r->IsValid()) continue;
        if (tree)
            tree->Extend(r);
        else
            into->AddElement(r);
    }
}

void TPolyLineEditorNoFrame::PrepareQTree()
{
    // The name may have been set before the layer existed, so it is looked up again here.
    SetLevelName(m_levelName);
    TEntity* level = Level();
    if (!level) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("LEVEL QT"));
    Collect(level, tree);
    m_auxProjects = 0;
    if (!AuxProjectsName.isEmpty()) {
        // The auxiliary entity holds projects. The AuxLevelName layer of each one goes into the
        // same tree as the main layer, so a single search under the cursor covers them all.
        TEntity* aux = FindLevel(AuxProjectsName);
        m_auxProjects = ElementHandle(aux);
        for (int i = 0; aux && i < aux->Count(); ++i)
            if (auto* member = dynamic_cast<TEntity*>(aux->Get(i)))
                Collect(FindLevelInEntity(member, AuxLevelName), tree);
    }
    // This releases the former tree, so the snap tool is given the new one straight after it.
    SetLevelQT(tree);
    if (TPointLineSnapTool* snap = SnapTool()) snap->SetFrameQT(tree);
    EndProgress();
    // Comes last because it reads AuxProjects(), which is set above.
    PrepareSnapQTree();
}

void TPolyLineEditorNoFrame::PrepareSnapQTree()
{
    TPointLineSnapTool* snap = SnapTool();
    if (SnapLevels.isEmpty() || !snap) return;
    const QStringList items = SnapLevels.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (items.isEmpty()) return;
    StartProgress(QStringLiteral("Příprava chňapáků..."), 0, int(items.size()));
    // The lines are only listed here: they stay their layers'.
    auto lines = std::make_unique<TQuickEntity>();
    auto extract = [&](TEntity* level) {
        if (!level) return false;
        SetProgressText(QStringLiteral("Hledání linií v ") + level->GetName());
        auto extractor = std::make_unique<TLineExtractor>();
        auto* found = new TQuickEntity();
        extractor->SetOutput(found);
        extractor->NoDuplicates = true;
        extractor->SetInput(level);
        extractor->DoIt();
        for (int i = 0; i < found->Count(); ++i) lines->AddElement(found->Get(i));
        found->Clear();
        return true;
    };
    bool last = false;
    // Only the result for the last name counts below: with "A,B", a missing A and a found B still
    // let the auxiliary projects be searched, while a missing B does not.
    for (const QString& item : items) last = extract(FindLevel(item.trimmed()));
    TEntity* aux = AuxProjects();
    if (aux && !AuxSnapLevels.isEmpty()) {
        // Each lookup only while the one before it found its level.
        for (const QString& item : AuxSnapLevels.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            for (int i = 0; last && i < aux->Count(); ++i)
                if (auto* member = dynamic_cast<TEntity*>(aux->Get(i)))
                    last = extract(FindLevelInEntity(member, item.trimmed()));
            if (!last) break;
        }
    }
    // When no line was found, the former snap tree stays in use, both here and in the snap tool.
    if (lines->Count() > 0) {
        SetProgressText(QStringLiteral("chňapáci lezou na strom"));
        auto* tree = new TRectEntityQTree();
        tree->SetName(QStringLiteral("SNAP QT"));
        for (int i = 0; i < lines->Count(); ++i)
            if (auto* r = dynamic_cast<TRectEntity*>(lines->Get(i)); r && r->IsValid()) tree->Extend(r);
        SetSnapQT(tree);
        snap->SetSnapQT(tree);
    }
    lines->Clear();
    EndProgress();
}

void TPolyLineEditorNoFrame::On_Activate()
{
    SetHighActivity(true);
    // The script and the indexing below can run pending messages. In this status mouse down and
    // mouse up are ignored and a move only records the position, so no line is picked from a
    // half-built index.
    EditorStatus = gesPrepare;
    ActualProjectName = QStringLiteral("Main");
    m_actualProject = 0;
    m_actualLevel = 0;
    SendProjectChange();
    // The index is built on the first activation only. StoreObject and DeleteObject also come
    // through here, and a rebuild after each edit would walk all the layers again; StoreObject
    // keeps the tree current by extending it.
    const bool first = !m_wasActive;
    m_wasActive = true;
    if (first) PrepareQTree();
    m_finderBusy = false;
    m_foundLine = false;
    // When new objects are allowed there is nothing to pick: the editor goes straight to editing a
    // line that may be changed and deleted, with the main layer as the place StoreObject files it.
    if (CanCreateNewObject) {
        EditorStatus = gesEdit;
        FreeToDelete = true;
        FreeToChangeGeometry = true;
        if (TKavraDialog* dialog = Dialog()) dialog->SendStatus();
        m_actualLevel = m_level;
    } else {
        EditorStatus = gesSelect;
    }
    // Leaving the editor took the layer's index from the snap tool.
    if (TPointLineSnapTool* snap = SnapTool(); snap && LevelQT()) snap->SetFrameQT(LevelQT());
    m_attributesBackedUp = false;
    TPolyLineEditor::On_Activate();
    SetHighActivity(false);
}

void TPolyLineEditorNoFrame::CHangeSelectCursor()
{
    if (m_finderBusy) return;
    // The no-select cursor is set first and stays unless the search below finds a line.
    SetCursorIndex(5);
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    finder->SetInput(LevelQT());
    // The output is emptied because On_tm_MouseUp picks whatever the finder holds; a line left
    // from an earlier move must not be taken.
    finder->SetOutput(nullptr);
    finder->X = ActX;
    finder->Y = ActY;
    // The tolerance is given in pixels and turned into model units at the current scale, so the
    // catching distance looks the same on the screen at any zoom.
    finder->Tolerance = ModelLength(PixelTolerance);
    m_foundLine = false;
    if (!LevelQT()) return;
    finder->DoIt();
    m_foundLine = finder->Output() != nullptr;
    if (m_foundLine) SetCursorIndex(0);
}

void TPolyLineEditorNoFrame::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p) return;
    // The position is recorded before the status is looked at, as the search reads ActX and ActY.
    ActX = p->GetModelX(m->FX);
    ActY = p->GetModelY(m->FY);
    if (!Active()) return;
    if (EditorStatus == gesSelect)
        CHangeSelectCursor();
    else if (EditorStatus != gesPrepare && PolyElement())
        FindMovedCrd();
}

void TPolyLineEditorNoFrame::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    // While a line is being selected the press is ignored; the pick happens on mouse up.
    if (EditorStatus == gesEdit || EditorStatus == gesAdd || EditorStatus == gesSetup)
        TPolyLineEditor::On_tm_MouseDown(message, handled);
}

void TPolyLineEditorNoFrame::FindLevel_ProjectEntity(TElement* line)
{
    // Must run before TakeLine, which removes the line from its owners, since the answer is read
    // from those owners. The main layer and "Main" are the defaults, kept when the line lies in
    // the main layer or no matching owner is found.
    TEntity* level = Level();
    m_actualLevel = ElementHandle(level);
    m_actualProject = 0;
    ActualProjectName = QStringLiteral("Main");
    if (!level || !line || line->IsMyOwner(level)) {
        SendProjectChange();
        return;
    }
    for (int i = 0; i < line->GetOwnersCount(); ++i) {
        TEntity* owner = line->GetOwnerEntity(i);
        // A layer of an auxiliary project is recognised by bearing the main layer's name, in any
        // case of letters. If the main layer is "Roads" and the line lies in "roads" of project P,
        // that layer becomes the actual level, and P the actual project if it is a member of the
        // auxiliary projects.
        if (!owner || owner->GetName().compare(level->GetName(), Qt::CaseInsensitive) != 0) continue;
        m_actualLevel = ElementHandle(owner);
        TEntity* aux = AuxProjects();
        for (int k = 0; aux && k < owner->GetOwnersCount(); ++k) {
            TEntity* project = owner->GetOwnerEntity(k);
            if (project && project->IsMyOwner(aux)) {
                m_actualProject = ElementHandle(project);
                ActualProjectName = project->GetName();
                break;
            }
        }
        // The first owner with the right name decides, even if no project was found for it.
        break;
    }
    SendProjectChange();
}

void TPolyLineEditorNoFrame::TakeLine(TRectEntity* line)
{
    // Struck off the near lines so that NextNearLine does not offer the line under edit again.
    RemoveFromQuick(NearLines(), line);
    // During the edit the line is in neither its layer nor the index; StoreObject puts it back
    // into both.
    RemoveElementOwners(line);
    if (auto* g = dynamic_cast<TGeometryElement*>(line))
        SetGElement(g);
    else
        SetPolyElement(dynamic_cast<TPolyElement*>(line));
    SendInfo();
    // Lowered first, so that a line without properties does not get the previous line's values in
    // RestoreObject.
    m_attributesBackedUp = false;
    if (auto* pg = dynamic_cast<TPropertyGeometryElement*>(line)) {
        if (auto* props = dynamic_cast<TDynamicProperties*>(pg->Properties()))
            SetPropertiesCopy(props->MakeSelfCopy());
        // toInt gives 0 for an empty text or one that is not a number.
        Backup_Druh = pg->GetPropertyStringByName(QStringLiteral("Druh")).toInt();
        Backup_Barva = pg->GetPropertyStringByName(QStringLiteral("Barva")).toInt();
        Backup_Znacka = pg->GetPropertyStringByName(QStringLiteral("Znacka")).toInt();
        m_attributesBackedUp = true;
    }
    // The copy is made before StartEditing, while the geometry is still as it was picked.
    SetPolyElementBackUp(dynamic_cast<TPolyElement*>(CreateObjectCopy()));
    StartEditing();
    XORDraw();
    // Callers read FreeToDelete and FreeToChangeGeometry as soon as this method returns, to decide
    // whether the dialog opens.
    TestForDelete();
    TestForChangeGeometry();
    EditorStatus = gesEdit;
}

void TPolyLineEditorNoFrame::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || ZeroActivity() || EditorStatus == gesPrepare) return;
    if (EditorStatus != gesSelect) {
        TPolyLineEditor::On_tm_MouseUp(message, handled);
        return;
    }
    // No new search is made: the line is the one the last mouse move found, the same that changed
    // the cursor.
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    auto* line = dynamic_cast<TRectEntity*>(finder->Output());
    if (!m_foundLine || !line) return;
    handled = true;
    SetHighActivity(true);
    // The near lines are gathered while the picked line is still in the index; TakeLine then
    // strikes it off the list.
    FindNearLines();
    SetInput(line);
    FindLevel_ProjectEntity(line);
    TakeLine(line);
    SetHighActivity(false);
    // A line that may not be deleted or reshaped goes straight to the dialog, as does one picked
    // with the right button.
    if (!FreeToDelete || !FreeToChangeGeometry || m->FButton == mbRight) ExecuteDialog();
}

void TPolyLineEditorNoFrame::NextNearLine()
{
    TQuickEntity* near = NearLines();
    if (near->Count() == 0) return;
    auto* line = dynamic_cast<TRectEntity*>(near->Get(0));
    if (!line) {
        // An entry that is no rectangle entity is dropped and the call ends; the next call tries
        // the one after it.
        RemoveFromQuick(near, near->Get(0));
        return;
    }
    SetInput(line);
    FindLevel_ProjectEntity(line);
    TakeLine(line);
    if (!FreeToDelete || !FreeToChangeGeometry) ExecuteDialog();
}

void TPolyLineEditorNoFrame::RestoreObject()
{
    auto* pg = dynamic_cast<TPropertyGeometryElement*>(GElement());
    // A new object has no former attributes, and the flag tells whether TakeLine saved any for
    // this one.
    if (!NewObject() && pg && m_attributesBackedUp) {
        // The object gets a copy of the saved set, so later changes to it do not reach the backup.
        // The three values follow because they belong to the set just replaced.
        if (TDynamicProperties* copy = PropertiesCopy()) pg->SetProperties(copy->MakeSelfCopy());
        pg->SetPropertyStringByName(QStringLiteral("Druh"), QString::number(Backup_Druh));
        pg->SetPropertyStringByName(QStringLiteral("Barva"), QString::number(Backup_Barva));
        pg->SetPropertyStringByName(QStringLiteral("Znacka"), QString::number(Backup_Znacka));
    }
    TPolyLineEditor::RestoreObject();
}

void TPolyLineEditorNoFrame::StoreObject()
{
    TPolyElement* p = PolyElement();
    // A line of fewer than two vertices is not filed; the edit is just dropped.
    if (p && p->CoordsCount() >= 2) {
        // The rectangle must be right before anything below: the layer, the index and the topology
        // search all go by it.
        p->RecalculateRect();
        p->CalculateLabelProps();
        TRectEntity* object = p;
        if (TGeometryElement* g = GElement()) {
            // An object that already has an identifier keeps it, while the time stamp and user are
            // renewed on each store.
            if (g->UUID().isEmpty()) g->CreateUUID();
            g->SetTimeStamp(NowAsDateTime());
            if (TWorld* world = World()) g->SetUID(world->UID);
            g->Update();
            object = g;
        }
        // The layer found at the pick, so a line from an auxiliary project returns there; for a
        // new line it is the main layer.
        if (TEntity* level = ActualLevel()) {
            level->AddElement(object);
            if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(object);
        }
        if (TRectEntityQTree* tree = LevelQT()) tree->Extend(object);
        if (Modified) PostMsg(tm_ModelChanged, nullptr, ActualProject(), false);
        // Drawn a second time, the outline that was put on the screen during the edit disappears.
        XORDraw();
        if (Topology && Modified) {
            auto* around = new TGeometryElementCollection();
            // The collection starts with the rectangle of the stored object, which ClearTopology
            // reads as its search area.
            around->SetByDoubleRect(object->DoubleRect());
            // The handle is taken before DropEdit and resolved after it, so no pointer is carried
            // across that call.
            const quint32 objectRef = ElementHandle(object);
            DropEdit();
            auto* stored = dynamic_cast<TRectEntity*>(ElementFromHandle(objectRef));
            ClearTopology(ActualLevel(), stored, around);
            PostMsgToOwners(tm_ReViewByElement, around, true);
        } else {
            PostMsgToOwners(tm_ReViewByElement, object, false);
        }
    }
    DropEdit();
    Modified = false;
    Swap = false;
    On_Activate();
    ProcessPendingMessages();
    ProcessPendingMessages();
}

void TPolyLineEditorNoFrame::ClearTopology(
    TEntity* level, TRectEntity* stored, TGeometryElementCollection* around)
{
    TRectEntityQTree* tree = LevelQT();
    if (!tree || !around) return;
    const TDoubleRect r = around->DoubleRect();
    // The walk is finished before anything is added to the collection, because adding changes the
    // owners of the elements being walked.
    std::vector<TElement*> found;
    TQTreeWalker walker;
    for (TElement* e = walker.GetFirstElementForRectangle(tree, r.MinX, r.MinY, r.MaxX, r.MaxY, 1.0); e;
         e = walker.GetNextElement())
        found.push_back(e);
    for (TElement* e : found) {
        auto* re = dynamic_cast<TRectEntity*>(e);
        // Only lines of the stored object's own layer are cleaned together, although the index
        // also holds those of other projects. Lines already in the collection are not added twice.
        if (!re || (level && !re->IsMyOwner(level)) || re->IsMyOwner(around)) continue;
        around->AddAndUpdateRect(re);
    }
    // From 101 elements on, only those over the stored object's rectangle widened by 1 on each
    // side are kept: for X from 10 to 20 that is 9 to 21. The rest are listed first, as removing
    // them in the loop would shift the indexes.
    if (around->Count() > 100 && stored) {
        const TDoubleRect s = stored->DoubleRect();
        std::vector<TElement*> far;
        for (int i = 0; i < around->Count(); ++i) {
            auto* re = dynamic_cast<TRectEntity*>(around->Get(i));
            if (re && re != stored && !re->IsOverRegion(s.MinX - 1, s.MinY - 1, s.MaxX + 1, s.MaxY + 1))
                far.push_back(re);
        }
        for (TElement* e : far) around->RemoveElement(e);
    }
    auto clear = std::make_unique<TClearLines>();
    clear->SetSnapDistance(0);
    clear->SetInput(around);
    clear->DoIt();
    // Cleaning can leave objects with no geometry. Each is taken out of its owners before it is
    // freed, so neither the layer nor the index keeps a pointer to it.
    std::vector<TElement*> empty;
    for (int i = 0; i < around->Count(); ++i)
        if (auto* g = dynamic_cast<TGeometryElement*>(around->Get(i)); g && g->NoGeometry())
            empty.push_back(g);
    for (TElement* e : empty) {
        RemoveElementOwners(e);
        TSuperList::FreeItem(e);
    }
}

void TPolyLineEditorNoFrame::DeleteObject()
{
    // Read before CreateNewObject, which replaces the object under edit; the identifier below is
    // recorded first for the same reason.
    const bool existing = !NewObject();
    if (TGeometryElement* g = GElement())
        if (auto* collection = dynamic_cast<TGeometryElementCollection*>(ActualLevel()))
            collection->AddDeletedUUID(g->UUID());
    // A picked line left its layer in TakeLine, so replacing it here without storing is what
    // deletes it.
    CreateNewObject();
    PostMsg(tm_ModelChanged, nullptr, ActualProject(), false);
    ProcessPendingMessages();
    // After a picked line the editor starts over; after a new one it goes on with the empty line
    // just made.
    if (existing) On_Activate();
}
