/*
 * Places, moves, rotates and edits points of a map layer with the mouse. A press takes a point out
 * of the layer and its quadtree, or makes a new one, and keeps it as the editor's Output;
 * StorePoint later files it, drops it or restores its old place. Meanwhile the point is shown by
 * XOR drawing, so each change is framed by one call that erases and one that draws. The dialog
 * takes part twice: run silently it shapes a new point and may ask for an angle, and run visibly
 * it decides the result.
 */
#include "gis/tools/edit/pointeditor.h"

#include "core/model/registry.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/page.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/topology/cleaning.h"

#include <memory>
#include <numbers>

namespace {
const char* const kUnitPoints = "t_PointEditor";
}  // namespace

KAVRA_IMPLEMENT(TPointEditor, kUnitPoints)

void TPointEditor::DescribeClass(TClassBuilder<TPointEditor>& b)
{
    using E = TPointEditor;
    b.prop("InterpretName", &E::InterpretName, &E::SetInterpretName);
    b.prop("LevelName", &E::LevelName, &E::SetLevelName);
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
}

TPointEditor::~TPointEditor() = default;

// The name is the class name of the current renderer, so reading and setting this property selects
// a renderer by class.
QString TPointEditor::InterpretName() const
{
    TInterpret* i = Interpret();
    return i ? QString(i->ClassType().name) : QString();
}

// An empty name, an unknown class or one that is not derived from TInterpret removes the current
// renderer; XORDraw then shows nothing.
void TPointEditor::SetInterpretName(const QString& name)
{
    TElementClass cls = name.isEmpty() ? nullptr : GetKavraClass(name);
    if (!cls || !cls->InheritsFrom(&TInterpret::StaticClass())) {
        if (TInterpret* old = Interpret()) FreeElement(old);
        return;
    }
    if (auto* made = dynamic_cast<TInterpret*>(cls->create())) SetInterpret(made);
}

// The name is kept beside the handle because On_Activate resolves it again, which covers a layer
// that did not exist yet when the property was set.
void TPointEditor::SetLevelName(const QString& name)
{
    m_levelName = name;
    m_level = ElementHandle(FindLevel(name));
}

TEntity* TPointEditor::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }

TRectEntityQTree* TPointEditor::LevelQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
}

TGeometryElement* TPointEditor::Point() const { return dynamic_cast<TGeometryElement*>(Output()); }

// Only valid rectangle entities are indexed. The new tree is held before the old one is released,
// and StorePoint extends it with each point it files.
void TPointEditor::PrepareQTree()
{
    TEntity* level = Level();
    if (!level) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("LEVEL QT"));
    for (int i = 0; i < level->Count(); ++i)
        if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && r->IsValid()) tree->Extend(r);
    TElement* old = ElementFromHandle(m_levelQT);
    m_levelQT = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
    EndProgress();
}

void TPointEditor::RegisterCursors()
{
    for (const char* name : {"POINTNEW", "POINTOLD", "POINTNEWMOVE", "POINTOLDMOVE"})
        NewCursorname(QString::fromLatin1(name));
}

// Without a layer the editor does not start. The index is built on the first activation that finds
// a layer and reused afterwards.
void TPointEditor::On_Activate()
{
    SetLevelName(m_levelName);
    if (!Level()) return;
    SetHighActivity(true);
    EditorStatus = gesPrepare;
    if (!m_wasActive) PrepareQTree();
    m_wasActive = true;
    EditorStatus = gesSelect;
    QTFinder()->SetStatusBit(TTool::stBusy, false);
    TGraphicEditor::On_Activate();
    SetHighActivity(false);
}

// In XOR mode a second drawing of the same picture wipes out the first. Calls therefore come in
// pairs with the point unchanged between drawing and erasing; changing the point without erasing
// it first would leave a ghost on the screen.
void TPointEditor::XORDraw()
{
    TInterpret* renderer = Interpret();
    TGeometryElement* point = Point();
    TDevice* device = Device();
    if (!renderer || !point || !device) return;
    device->SetXorMode(true);
    renderer->SetInput(point);
    renderer->DoIt();
    device->SetXorMode(false);
    ShowDrawing();
}

void TPointEditor::CHangeSelectCursor()
{
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    if (finder->Busy()) return;
    finder->SetInput(LevelQT());
    // Cleared so that a search without a hit, or without an index, does not keep the previous
    // point as the candidate.
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    finder->Tolerance = ModelLength(PixelTolerance);
    if (LevelQT()) finder->DoIt();
    m_candidate = ElementHandle(finder->Output());
    SetCursorIndex(finder->Output() ? 1 : 0);
}

// Turns the point toward the pointer during angle setup. Pending messages are handled before the
// first XORDraw, so they cannot come between erasing and drawing, and IsDraged makes a nested call
// return at once.
void TPointEditor::ChangeAngle()
{
    if (m_busy || IsDraged) return;
    IsDraged = true;
    ProcessPendingMessages();
    XORDraw();
    if (TGeometryElement* point = Point())
        if (TGeometry* g = point->GetGeometry()) {
            double distance = 0, angle = 0;
            GiveDistanceAndAngle({point->X(), point->Y()}, {ActX, ActY}, distance, angle);
            // The stored angle is a quarter turn less than the measured direction: a direction of
            // pi/2 is stored as 0.
            g->SetAngle(angle - std::numbers::pi / 2);
        }
    XORDraw();
    IsDraged = false;
}

// Moves look for a point to pick while selecting, and rotate the pending point during setup; other
// states ignore them.
void TPointEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p) return;
    if (EditorStatus == gesSelect) {
        X = p->GetModelX(m->FX);
        Y = p->GetModelY(m->FY);
        CHangeSelectCursor();
    } else if (EditorStatus == gesSetup) {
        ActX = p->GetModelX(m->FX);
        ActY = p->GetModelY(m->FY);
        ChangeAngle();
    }
}

// The right button runs the dialog on a temporary point to edit point properties. The left button
// starts an edit. During angle setup presses are ignored, so the pending point stays in Output
// until the release stores it.
void TPointEditor::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus == gesSetup || EditorStatus == gesPrepare || ZeroActivity()) return;
    SetHighActivity(true);
    OldX = OldY = OldAngle = 0;
    handled = true;
    TKavraDialog* dialog = Dialog();
    if (m->FButton == mbRight) {
        if (!dialog) return;
        auto shown = std::make_unique<TPointElement>();
        dialog->SetCaption(QStringLiteral("Vlastnost bodu"));
        dialog->SetInput(shown.get());
        dialog->SetOutput(nullptr);
        dialog->DoIt();
        TElement* made = dialog->Output();
        // The dialog gives up both references before the temporary point can be freed at the end
        // of this block.
        dialog->SetInput(nullptr);
        dialog->SetOutput(nullptr);
        if (made && made != shown.get()) {
            // An object that took the point as its shape frees it with itself.
            if (shown->IsMyOwner(dynamic_cast<TEntity*>(made))) shown.release();
            // A result that nobody took over is deleted here, and with it the point if it has
            // become its shape.
            if (made->NoOwners()) delete made;
        }
        return;
    }
    if (m->FButton != mbLeft) return;
    // Holds off ChangeAngle and On_tm_DragOver, which would otherwise draw a point that is still
    // being set up.
    m_busy = true;
    auto* picked = dynamic_cast<TGeometryElement*>(ElementFromHandle(m_candidate));
    SetInput(picked);
    if (!picked) {
        auto* bare = new TPointElement();
        bare->SetMinX(p->GetModelX(m->FX));
        bare->SetMinY(p->GetModelY(m->FY));
        TGeometryElement* made = nullptr;
        if (dialog) {
            dialog->SetInput(bare);
            dialog->SetOutput(nullptr);
            // The dialog runs without a window, only to build its own kind of object around the
            // bare point.
            dialog->DontShowForm = true;
            dialog->DoIt();
            dialog->DontShowForm = false;
            made = dynamic_cast<TGeometryElement*>(dialog->Output());
        }
        // With no dialog or no usable output, a plain TGeometryElement takes the point as its
        // geometry. If the dialog did make an object, the point is attached only when it has no
        // owner yet.
        if (!made) {
            made = new TGeometryElement();
            made->SetGeometry(bare);
        } else if (bare->NoOwners()) {
            made->SetGeometry(bare);
        }
        made->Update();
        SetOutput(made);
    } else {
        // The point leaves the layer and the index while it is edited, so each outcome that keeps
        // it has to file it again in StorePoint. The old position and angle are saved for a
        // cancel.
        RemoveElementOwners(picked);
        SetOutput(picked);
        OldX = picked->X();
        OldY = picked->Y();
        OldAngle = picked->GetGeometry() ? picked->GetGeometry()->Angle() : 0;
    }
    if (TInterpret* renderer = Interpret()) renderer->SetInput(Point());
    XORDraw();
    m_busy = false;
}

void TPointEditor::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    handled = true;
    SetCursorIndex(NewObject() ? 2 : 3);
}

// Sets the position on the geometry and then updates the element around it. Callers erase the XOR
// picture before and draw it after.
void TPointEditor::MoveTo(TKavraMessage* message)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    TGeometryElement* point = Point();
    if (!m || !p || !point) return;
    if (TGeometry* g = point->GetGeometry()) {
        g->SetX(p->GetModelX(m->FX));
        g->SetY(p->GetModelY(m->FY));
    }
    point->Update();
}

void TPointEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    if (m_busy || IsDraged) return;
    handled = true;
    IsDraged = true;
    ProcessPendingMessages();
    XORDraw();
    MoveTo(message);
    XORDraw();
    IsDraged = false;
}

void TPointEditor::On_tm_DragDrop(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m) return;
    handled = true;
    SetCursorIndex(NewObject() ? 0 : 1);
    IsDraged = false;
    XORDraw();
    MoveTo(message);
    XORDraw();
    // Shift held at the drop stores the point without showing the dialog.
    StorePoint(m->FShift & ssShift);
    SetHighActivity(false);
}

void TPointEditor::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || m->FButton != mbLeft || EditorStatus == gesPrepare || (ZeroActivity() && !HighActivity()))
        return;
    handled = true;
    const bool silent = m->FShift & ssShift;
    if (EditorStatus == gesSetup) {
        // Set before StorePoint, because a dialog result of 4 puts the status back to gesSetup.
        EditorStatus = gesSelect;
        StorePoint(silent);
    } else if (Point()) {
        if (TKavraDialog* dialog = Dialog()) {
            dialog->SetInput(Point());
            dialog->DontShowForm = true;
            dialog->DoIt();
            dialog->DontShowForm = false;
            // A dialog whose AngleChange property reads "True", in any letter case, delays
            // storing: mouse moves now rotate the point, and the next release of the left button
            // stores it.
            if (dialog->HasPropertyByName(QStringLiteral("AngleChange"))
                && dialog->GetPropertyStringByName(QStringLiteral("AngleChange"))
                        .compare(QStringLiteral("True"), Qt::CaseInsensitive)
                    == 0) {
                EditorStatus = gesSetup;
                SetHighActivity(false);
                return;
            }
        }
        StorePoint(silent);
    }
    SetHighActivity(false);
}

// Settles the pending point by the dialog's result: 1 files it, 3 leaves it out of the layer, 4
// goes back to angle setup, and other values restore an existing point or drop a new one. In
// silent mode, or without a dialog, the result is 1.
void TPointEditor::StorePoint(bool dontShowDialog)
{
    TGeometryElement* point = Point();
    if (!point) {
        XORDraw();
        return;
    }
    int result = 1;
    if (TKavraDialog* dialog = Dialog()) {
        dialog->SetCaption(NewObject() ? QStringLiteral("Nový") : QStringLiteral("Starý"));
        dialog->SetInput(point);
        dialog->DontShowForm = dontShowDialog;
        dialog->DoIt();
        dialog->DontShowForm = false;
        result = dontShowDialog ? 1 : dialog->Result;
    }
    // Erases the XOR picture before the normal redraw shows the filed point.
    XORDraw();
    auto file = [&] {
        if (TEntity* level = Level()) {
            level->AddElement(point);
            if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(point);
        }
        if (TRectEntityQTree* tree = LevelQT()) tree->Extend(point);
        PostMsgToOwners(tm_ReView, point, false);
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
        ProcessPendingMessages();
    };
    if (result == 1) {
        file();
    } else if (result == 3) {
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    } else if (result == 4) {
        EditorStatus = gesSetup;
        // Setup goes on, so the picture erased above is drawn again, and Output keeps the point.
        XORDraw();
        return;
    } else if (!NewObject()) {
        // A cancelled edit puts back the position and angle saved at the press and files the point
        // again, since the press had taken it out of the layer.
        if (TGeometry* g = point->GetGeometry()) {
            g->SetX(OldX);
            g->SetY(OldY);
            g->SetAngle(OldAngle);
        }
        point->Update();
        file();
    }
    SetInput(nullptr);
    // Filed points stay with their level; the others go with the editor's
    // hold.
    SetOutput(nullptr);
    if (TInterpret* renderer = Interpret()) renderer->SetInput(nullptr);
    // The point may be gone now, so the next mouse move has to find a candidate anew.
    m_candidate = 0;
}

// The message stays unhandled, so resizing goes on as usual after the pending point is drawn.
void TPointEditor::On_tm_Resize(bool& handled)
{
    XORDraw();
    handled = false;
}
