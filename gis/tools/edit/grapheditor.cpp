/*
 * Lets the user pick, edit and frame things on a map, with feedback painted in XOR so that
 * painting the same shape twice restores the picture. TGraphicEditor sends its messages to the
 * select tool until a selection arrives, then takes the chosen element as Output and starts
 * editing it. The lighter tools turn mouse positions into model coordinates through the device's
 * projection and hand them to a script or handler. The rectangle tools keep one order: erase the
 * old shape, change the coordinates, draw again. Sub-tools are kept as handles and looked up at
 * each use, so each lookup may give null.
 */
#include "gis/tools/edit/grapheditor.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/topology/cleaning.h"
#include "script/line/commandline.h"

#include <QRegularExpression>

#include <cmath>

#include <memory>
#include <utility>

namespace {
const char* const kUnit = "t_GraphicEditors";
}  // namespace

// ---------------------------------------------------------------- TGraphicEditor

KAVRA_IMPLEMENT(TGraphicEditor, kUnit)

void TGraphicEditor::DescribeClass(TClassBuilder<TGraphicEditor>& b)
{
    using E = TGraphicEditor;
    b.prop(
        "Color", [](E* e) { return e->Color; }, [](E* e, qint32 v) { e->Color = v; });
    b.prop(
         "Modified", [](E* e) { return e->Modified; }, [](E* e, bool v) { e->Modified = v; })
        .never();
    b.prop(
        "CanCreateNewObject", [](E* e) { return e->CanCreateNewObject; },
        [](E* e, bool v) { e->CanCreateNewObject = v; });
    // Sub-tools are written through their setters, not straight into a field, because a change of
    // tool must also free the old one and take ownership of the new.
    b.prop("SelectTool", &E::SelectTool, &E::SetSelectTool).never();
    b.prop("StoreTool", &E::StoreTool, &E::SetStoreTool).never();
    b.readOnly("NewObject", &E::NewObject).never();
    b.prop("Dialog", &E::Dialog, &E::SetDialog).never();
    b.prop(
        "ConfirmText", [](E* e) { return e->ConfirmText; },
        [](E* e, const QString& v) { e->ConfirmText = v; });
}

TGraphicEditor::~TGraphicEditor() = default;

TInterfaceTool* TGraphicEditor::SelectTool() const
{
    // A handle that does not lead to a TInterfaceTool gives null, so callers test the result each
    // time and do not keep the pointer.
    return dynamic_cast<TInterfaceTool*>(ElementFromHandle(m_selectTool));
}

TTool* TGraphicEditor::StoreTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_storeTool)); }

TKavraDialog* TGraphicEditor::Dialog() const
{
    return dynamic_cast<TKavraDialog*>(ElementFromHandle(m_dialog));
}

TInterfaceTool* TGraphicEditor::ActiveSubTool() const
{
    // m_subTool is a second reference to a tool, not a hold on it; ownership stays with the handle
    // set through ExchangeSubTool.
    return dynamic_cast<TInterfaceTool*>(ElementFromHandle(m_subTool));
}

void TGraphicEditor::ExchangeSubTool(quint32& ref, TTool* tool)
{
    TTool* old = dynamic_cast<TTool*>(ElementFromHandle(ref));
    // Setting the same tool again must stop here, or the tool just passed in would be freed below.
    if (old == tool) return;
    // The reference changes before the old tool is freed, so a getter called during the freeing
    // already finds the new tool.
    ref = ElementHandle(tool);
    if (old) {
        // If the old tool was the one receiving messages, HandleMessage must stop routing to it
        // before it goes away.
        if (ElementFromHandle(m_subTool) == old) m_subTool = 0;
        FreeTool(old);
    }
    if (tool) AddTool(tool);
}

void TGraphicEditor::SetSelectTool(TInterfaceTool* tool) { ExchangeSubTool(m_selectTool, tool); }

void TGraphicEditor::SetStoreTool(TTool* tool) { ExchangeSubTool(m_storeTool, tool); }

void TGraphicEditor::SetDialog(TKavraDialog* dialog) { ExchangeSubTool(m_dialog, dialog); }

TFindRectEntityInQTreeByXY* TGraphicEditor::QTFinder()
{
    // The finder is looked up by handle each time; if the handle no longer leads to one, a new
    // finder is made, owned by the editor and remembered.
    if (auto* f = dynamic_cast<TFindRectEntityInQTreeByXY*>(ElementFromHandle(m_finder))) return f;
    auto* f = new TFindRectEntityInQTreeByXY();
    AddElement(f);
    m_finder = ElementHandle(f);
    return f;
}

void TGraphicEditor::Hold(TElement* e)
{
    // The ownership test keeps a second call for the same element from adding it twice.
    if (e && !e->IsMyOwner(this)) AddElement(e);
}

void TGraphicEditor::Release(TElement* e)
{
    // Only an element the editor really owns is let go, so a stray call cannot free something that
    // belongs to others.
    if (!e || !e->IsMyOwner(this)) return;
    RemoveElement(e);
    if (e->NoOwners()) TSuperList::FreeItem(e);
}

void TGraphicEditor::SetOutput(TElement* e)
{
    // The old element is read before the base call replaces it. The new one is held before the old
    // one is released, and setting the same element again skips the release, which could otherwise
    // free the element still in use.
    TElement* old = Output();
    TFrameTool::SetOutput(e);
    Hold(e);
    if (old && old != e) Release(old);
}

TElement* TGraphicEditor::CreateObjectCopy()
{
    TElement* input = Input();
    return input ? CloneElement(input) : nullptr;
}

void TGraphicEditor::On_tm_ElementSelected(TKavraMessage*& message, bool& handled)
{
    TInterfaceTool* select = SelectTool();
    if (!message || !select || message->Sender() != select) return;
    handled = true;
    TElement* chosen = message->Data();
    // Setting Input makes NewObject false. A selection that carries no element still goes on to
    // StartEditing, with Input null and NewObject true.
    SetInput(chosen);
    // The owners are stripped before SetOutput because SetOutput makes the editor an owner; the
    // other way round, the editor's own hold would be stripped too.
    if (chosen) RemoveElementOwners(chosen);
    SetOutput(chosen);
    // With no active sub-tool, HandleMessage gives the messages that follow to TFrameTool. The
    // base activation, which On_Activate left out while the select tool ran, is made up for just
    // below.
    m_subTool = 0;
    select->On_DeActivate();
    TFrameTool::On_Activate();
    StartEditing();
    XORDraw();
}

void TGraphicEditor::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TInterfaceTool* sub = ActiveSubTool();
    if (!sub || !message) {
        TFrameTool::HandleMessage(message, handled);
        return;
    }
    // The flag is cleared so that it reports only what the branch taken below does with the
    // message.
    handled = false;
    switch (message->Message) {
    case tm_ElementSelected:
        On_tm_ElementSelected(message, handled);
        break;
    case tm_Cursor:
        On_tm_Cursor(message, handled);
        break;
    default:
        sub->HandleMessage(message, handled);
        break;
    }
}

void TGraphicEditor::On_tm_Cursor(TKavraMessage*& message, bool& handled)
{
    if (!message) return;
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (!owner) continue;
        // Each owner gets its own copy of the pointer and its own flag, because HandleMessage
        // takes both by reference. One owner can then neither change the pointer for the next nor
        // clear a "handled" set by an earlier one.
        TKavraMessage* m = message;
        bool h = false;
        owner->HandleMessage(m, h);
        handled = handled || h;
    }
}

void TGraphicEditor::On_Activate()
{
    // The editor is marked active here because the select branch returns before
    // TFrameTool::On_Activate; that call follows in On_tm_ElementSelected once something is
    // chosen.
    SetActive(true);
    SetInput(nullptr);
    if (TInterfaceTool* select = SelectTool()) {
        m_subTool = ElementHandle(select);
        // The select tool needs the editor's device and frame selector before its own activation,
        // so both are passed on first.
        if (select->Device() != Device()) select->SetDevice(Device());
        if (auto* frameTool = dynamic_cast<TFrameTool*>(select)) frameTool->SetFrameSelector(FrameSelector());
        select->On_Activate();
        return;
    }
    TFrameTool::On_Activate();
    if (CanCreateNewObject) CreateNewObject();
    m_subTool = 0;
    XORDraw();
}

// EditorStatus starts as gesPrepare, so the answer is no until an editor moves the status on.
bool TGraphicEditor::IsPossibleToDeactivate() { return EditorStatus != gesPrepare; }

void TGraphicEditor::EndFlashTool()
{
    // Counterpart of BeforeFlashReview: that call erases the feedback, this one paints it again.
    // An unpaired call would leave the feedback inverted, shown where it should be gone or gone
    // where it should show.
    XORDraw();
    SetCursorIndex(0);
}

void TGraphicEditor::BeforeFlashReview() { XORDraw(); }

TPageProjection* TGraphicEditor::Projection() const
{
    TDevice* device = Device();
    return device ? device->Projection() : nullptr;
}

double TGraphicEditor::ModelLength(double pixels) const
{
    TPageProjection* p = Projection();
    return p ? p->GetModelLength(pixels) : 0;
}

void TGraphicEditor::ShowDrawing() { PostMsgToOwners(tm_Repaint, nullptr, false); }

TEntity* TGraphicEditor::FindLevel(const QString& level)
{
    QString line = level;
    line.replace(QRegularExpression(QStringLiteral("\\$USR"), QRegularExpression::CaseInsensitiveOption),
        GetActualEditLayer());
    return FindLevelInEntity(nullptr, line);
}

TEntity* TGraphicEditor::FindLevelInEntity(TEntity* entity, const QString& level)
{
    // A blank line is answered at once, without running a command line.
    if (level.trimmed().isEmpty()) return nullptr;
    auto line = std::make_unique<TCommandLine>();
    // A level not there (yet) is none: its error is the line's result, not
    // a message to the user.
    line->SetByDDE(true);
    if (entity) line->SetInput(entity);
    line->SetLine(level);
    line->DoIt();
    // The result text is read as an element reference; an element that is not a TEntity also gives
    // null.
    return dynamic_cast<TEntity*>(ElementFromHandleText(line->ResultLine()));
}

void TGraphicEditor::RemoveElementOwners(TElement* element)
{
    if (!element) return;
    // Walks from the last owner and reads the count again each round, since an owner's
    // RemoveElement may change the list. With 3 owners, the one at index 2 is asked first; if the
    // count is still 3, RemoveOwner drops it directly, and if even that leaves 3, the loop gives
    // up.
    for (int n = element->GetOwnersCount(); n > 0; n = element->GetOwnersCount()) {
        TEntity* owner = element->GetOwnerEntity(n - 1);
        if (owner) owner->RemoveElement(element);
        // An owner that does not let go is dropped all the same: the walk
        // must end.
        if (element->GetOwnersCount() >= n) element->RemoveOwner(owner);
        if (element->GetOwnersCount() >= n) break;
    }
}

// ---------------------------------------------------------------- TSimpleGraphicEditor

KAVRA_IMPLEMENT(TSimpleGraphicEditor, kUnit)

void TSimpleGraphicEditor::DescribeClass(TClassBuilder<TSimpleGraphicEditor>& b)
{
    using E = TSimpleGraphicEditor;
    b.prop(
        "X", [](E* e) { return e->X; }, [](E* e, double v) { e->X = v; });
    b.prop(
        "Y", [](E* e) { return e->Y; }, [](E* e, double v) { e->Y = v; });
    b.prop(
        "MB", [](E* e) { return e->MB; }, [](E* e, qint32 v) { e->MB = v; });
    b.prop(
        "OnMouseDownScript", [](E* e) { return e->OnMouseDownScript; },
        [](E* e, const QString& v) { e->OnMouseDownScript = v; });
    b.prop(
        "OnMouseUpScript", [](E* e) { return e->OnMouseUpScript; },
        [](E* e, const QString& v) { e->OnMouseUpScript = v; });
}

// Shared path of press, release and move. Without a mouse event, a device or a projection nothing
// happens, neither script nor handler, because there would be no model coordinates to report.
void TSimpleGraphicEditor::Mouse(
    TKavraMessage* message, const QString& script, const TOn_CoordsClick& handler)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    TDevice* device = Device();
    TPageProjection* p = device ? device->Projection() : nullptr;
    if (!mouse || !p) return;
    if (!script.isEmpty()) {
        // X, Y and MB are filled before the script is posted, so the script can read the click
        // from them; pending messages are then processed so that it gets its turn before the
        // handler.
        X = p->GetModelX(mouse->FX);
        Y = p->GetModelY(mouse->FY);
        MB = mouse->FButton;
        PostTextMsg(tm_RunScript, script);
        ProcessPendingMessages();
    }
    if (handler)
        handler(
            p->GetModelX(mouse->FX), p->GetModelY(mouse->FY), QPoint(mouse->FX, mouse->FY), mouse->FButton);
}

void TSimpleGraphicEditor::On_tm_MouseDown(TKavraMessage*& message, bool&)
{
    Mouse(message, OnMouseDownScript, On_MouseDown);
}

void TSimpleGraphicEditor::On_tm_MouseUp(TKavraMessage*& message, bool&)
{
    Mouse(message, OnMouseUpScript, On_MouseUp);
}

void TSimpleGraphicEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    // Moves pass no script, so they leave X, Y and MB as they were and only call the handler.
    Mouse(message, QString(), On_MouseMove);
}

// ---------------------------------------------------------------- TSimpleRectEditor

KAVRA_IMPLEMENT(TSimpleRectEditor, kUnit)

void TSimpleRectEditor::RegisterCursors() { NewCursorname(QStringLiteral("SELECTPOINT")); }

void TSimpleRectEditor::On_tm_MouseDown(TKavraMessage*& message, bool&)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse || mouse->FButton != mbLeft) return;
    // Both corners start at the press, and m_drawn is cleared so that the first drag message has
    // nothing to erase.
    m_start = m_end = QPoint(mouse->FX, mouse->FY);
    m_drawn = false;
}

void TSimpleRectEditor::On_tm_StartDrag(TKavraMessage*&, bool&) { ProcessPendingMessages(); }

// Toggles the rectangle: one call paints it, the next with the same corners removes it, and
// m_drawn records which of the two holds. XOR mode stays on between calls until On_tm_DragEnd
// turns it off.
void TSimpleRectEditor::Draw()
{
    TDevice* device = Device();
    if (!device) return;
    device->SetXorMode(true);
    device->SetPen(QPen(QColor(0, 255, 0), 3, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    device->MoveToDevice(m_start.x(), m_start.y());
    device->LineToDevice(m_end.x(), m_start.y());
    device->LineToDevice(m_end.x(), m_end.y());
    device->LineToDevice(m_start.x(), m_end.y());
    device->LineToDevice(m_start.x(), m_start.y());
    m_drawn = !m_drawn;
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

void TSimpleRectEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse) return;
    handled = true;
    // The old rectangle must be erased while m_end still has its old value; moving the corner
    // first would paint a second shape and leave the old one on screen.
    if (m_drawn) Draw();
    m_end = QPoint(mouse->FX, mouse->FY);
    Draw();
}

void TSimpleRectEditor::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    handled = true;
    // The last rectangle is erased and the repaint it posts is given its turn before the handler
    // runs, so the handler does not start with the rubber band still showing.
    if (m_drawn) Draw();
    ProcessPendingMessages();
    TDevice* device = Device();
    if (device) {
        device->SetXorMode(false);
        device->SetPen(QPen(Qt::black, 1));
    }
    TPageProjection* p = device ? device->Projection() : nullptr;
    if (p && On_RectChange) {
        // The drag can go in any direction and pixel Y runs against model Y, so the model corners
        // are sorted: a press at X 50 released at X 20 gives x1 = 20, x2 = 50. ShiftRect is passed
        // unsorted, and its right may be less than its left.
        double x1 = p->GetModelX(m_start.x()), x2 = p->GetModelX(m_end.x());
        double y1 = p->GetModelY(m_start.y()), y2 = p->GetModelY(m_end.y());
        if (x2 < x1) std::swap(x1, x2);
        if (y2 < y1) std::swap(y1, y2);
        On_RectChange(TDoubleRect {x1, y1, x2, y2}, ShiftRect());
    }
    // Posted last, so the rectangle has been handed over before the owners are told to select the
    // flash tool.
    if (CanBeFlash && FlashTool()) PostMsgToOwners(tm_ToolSelected, FlashTool(), false);
}

// ---------------------------------------------------------------- TGeneralRectEditor

KAVRA_IMPLEMENT(TGeneralRectEditor, kUnit)

void TGeneralRectEditor::DescribeClass(TClassBuilder<TGeneralRectEditor>& b)
{
    using E = TGeneralRectEditor;
    b.prop(
        "CenterX", [](E* e) { return e->CenterX; }, [](E* e, double v) { e->CenterX = v; });
    b.prop(
        "CenterY", [](E* e) { return e->CenterY; }, [](E* e, double v) { e->CenterY = v; });
    // MinX and MinY are results: PrepareRect and each drag step overwrite them from the other
    // values, so writing them does not move the frame. Set CenterX and CenterY before activation
    // instead.
    b.prop(
        "MinX", [](E* e) { return e->MinX; }, [](E* e, double v) { e->MinX = v; });
    b.prop(
        "MinY", [](E* e) { return e->MinY; }, [](E* e, double v) { e->MinY = v; });
    b.prop(
        "Width", [](E* e) { return e->Width; }, [](E* e, double v) { e->Width = v; });
    b.prop(
        "Height", [](E* e) { return e->Height; }, [](E* e, double v) { e->Height = v; });
    b.prop(
        "FixRatio", [](E* e) { return e->FixRatio; }, [](E* e, bool v) { e->FixRatio = v; });
    b.prop(
        "FixScale", [](E* e) { return e->FixScale; }, [](E* e, bool v) { e->FixScale = v; });
    b.prop(
        "Auto", [](E* e) { return e->Auto; }, [](E* e, bool v) { e->Auto = v; });
    // Writing goes through SetConfirm, so even writing false confirms the rectangle and leaves the
    // tool.
    b.prop(
         "Confirm", [](E* e) { return e->Confirm; }, [](E* e, bool v) { e->SetConfirm(v); })
        .never();
}

// Fills m_real, the rectangle that drawing and dragging work on, from the public fields. Without a
// projection everything stays as it was.
void TGeneralRectEditor::PrepareRect()
{
    TDevice* device = Device();
    TPageProjection* p = device ? device->Projection() : nullptr;
    if (!p) return;
    // A CenterX of 0 counts as "not given" and replaces both coordinates; CenterY is not tested by
    // itself. Width stands for Height below in the same way.
    if (Auto || CenterX == 0) {
        CenterX = p->CenterPoint().X;
        CenterY = p->CenterPoint().Y;
    }
    if (Auto || Width == 0) {
        Width = p->GetModelLengthHoriz(600);
        Height = p->GetModelLengthVert(400);
    }
    // With a centre of 500 and a width of 600, MinX becomes 200 and the right edge 800.
    MinX = CenterX - Width / 2;
    MinY = CenterY - Height / 2;
    m_real = {MinX, MinY, MinX + Width, MinY + Height};
    // A rectangle without height keeps the ratio of the default size.
    m_ratio = Height != 0 ? Width / Height : 1.5;
}

QRect TGeneralRectEditor::PixelRect() const
{
    TDevice* device = Device();
    TPageProjection* p = device ? device->Projection() : nullptr;
    if (!p) return {};
    // Model Y grows upwards and pixel Y downwards, so MaxY gives the top edge and MinY the bottom.
    return QRect(QPoint(p->GetPageX(m_real.MinX), p->GetPageY(m_real.MaxY)),
        QPoint(p->GetPageX(m_real.MaxX), p->GetPageY(m_real.MinY)));
}

// Decides what a drag will do: m_drag is left as a set of edges, as dsMove or as 0, and
// On_tm_DragOver acts on it without testing the position again.
void TGeneralRectEditor::ChangeCursor()
{
    const QRect r = PixelRect();
    m_drag = 0;
    const int x = m_mouse.x(), y = m_mouse.y();
    const bool near = x >= r.left() - 10 && x <= r.right() + 10 && y >= r.top() - 10 && y <= r.bottom() + 10;
    // Away from the frame m_drag stays 0, which makes On_tm_DragOver ignore the drag.
    if (!near) {
        SetCursor(Qt::ForbiddenCursor);
        return;
    }
    // With the left edge at pixel 100, x = 108 grabs it and x = 112 does not. Left is tested
    // before right, and top before bottom, so a very narrow frame never has two opposite edges
    // grabbed at once.
    if (std::abs(x - r.left()) < 10)
        m_drag |= dsLeft;
    else if (std::abs(x - r.right()) < 10)
        m_drag |= dsRight;
    if (std::abs(y - r.top()) < 10)
        m_drag |= dsTop;
    else if (std::abs(y - r.bottom()) < 10)
        m_drag |= dsBottom;
    // Inside the frame and off the edges the whole rectangle moves. FixScale turns an edge grab
    // into a move as well, so the size cannot change.
    if (m_drag == 0 || FixScale) {
        m_drag = dsMove;
        SetCursor(Qt::SizeAllCursor);
        return;
    }
    const bool left = m_drag & dsLeft, right = m_drag & dsRight, top = m_drag & dsTop,
               bottom = m_drag & dsBottom;
    // Top-left and bottom-right share one diagonal, the other two corners the opposite one; a
    // single edge gets a straight arrow.
    if ((left && top) || (right && bottom))
        SetCursor(Qt::SizeFDiagCursor);
    else if ((left && bottom) || (right && top))
        SetCursor(Qt::SizeBDiagCursor);
    else if (top || bottom)
        SetCursor(Qt::SizeVerCursor);
    else
        SetCursor(Qt::SizeHorCursor);
}

// Paints or erases the frame from m_real and the current projection. A call meant to erase must
// see the same values as the call that painted, so callers erase before they change either.
void TGeneralRectEditor::XORDraw()
{
    TDevice* device = Device();
    if (!device || !device->Projection()) return;
    const QRect r = PixelRect();
    device->SetXorMode(true);
    const QColor grey(128, 128, 128);
    device->SetBrush(QBrush(Qt::NoBrush));
    device->SetPen(QPen(grey, 3, Qt::SolidLine));
    auto line = [device](QPoint a, QPoint b) {
        device->MoveToDevice(a.x(), a.y());
        device->LineToDevice(b.x(), b.y());
    };
    line(r.topLeft(), r.topRight());
    line(r.topRight(), r.bottomRight());
    line(r.bottomRight(), r.bottomLeft());
    line(r.bottomLeft(), r.topLeft());
    device->SetPen(QPen(grey, 7, Qt::SolidLine));
    // The thick corner brackets sit just outside the thin frame: a left edge at 100 puts them at
    // 96.
    const int l = r.left() - 4, t = r.top() - 4, rr = r.right() + 3, bb = r.bottom() + 3;
    auto bracket = [&](QPoint a, QPoint corner, QPoint b) {
        line(a, corner);
        line(corner, b);
    };
    bracket({l + 30, t}, {l, t}, {l, t + 30});
    bracket({rr - 30, t}, {rr, t}, {rr, t + 30});
    bracket({l + 30, bb}, {l, bb}, {l, bb - 30});
    bracket({rr - 30, bb}, {rr, bb}, {rr, bb - 30});
    // Marks in the middle of the edges are added only when both sides exceed 300 pixels, which
    // leaves them clear of the 30-pixel corner brackets.
    if (r.width() > 300 && r.height() > 300) {
        const int mx = (l + rr) / 2, my = (t + bb) / 2;
        line({mx - 30, t}, {mx + 30, t});
        line({mx - 30, bb}, {mx + 30, bb});
        line({l, my - 30}, {l, my + 30});
        line({rr, my - 30}, {rr, my + 30});
    }
    device->SetXorMode(false);
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

void TGeneralRectEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m) return;
    m_mouse = QPoint(m->FX, m->FY);
    ChangeCursor();
}

void TGeneralRectEditor::On_tm_MouseDown(TKavraMessage*& message, bool&)
{
    // The press position is the starting point for the first step of the drag.
    if (auto* m = dynamic_cast<TKavraMouseEvent*>(message)) m_mouse = QPoint(m->FX, m->FY);
}

void TGeneralRectEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TDevice* device = Device();
    TPageProjection* p = device ? device->Projection() : nullptr;
    if (!m || !p || m_drag == 0) return;
    handled = true;
    const QPoint at(m->FX, m->FY);
    // Each message moves the frame by the distance since the last one, as m_mouse is advanced
    // right after. The minus turns downward pixels into upward model units: going from y 200 to
    // 190 passes -10 and moves the frame up.
    const double dX = p->GetModelLengthHoriz(at.x() - m_mouse.x());
    const double dY = -p->GetModelLengthVert(at.y() - m_mouse.y());
    m_mouse = at;
    // Erases the frame while m_real still holds the old position; the call at the end paints the
    // new one.
    XORDraw();
    TDoubleRect& r = m_real;
    if (m_drag & dsMove) {
        r.MinX += dX;
        r.MaxX += dX;
        r.MinY += dY;
        r.MaxY += dY;
    } else {
        if (m_drag & dsLeft) r.MinX += dX;
        if (m_drag & dsRight) r.MaxX += dX;
        if (m_drag & dsTop) r.MaxY += dY;
        if (m_drag & dsBottom) r.MinY += dY;
        // The dragged side leads and the other follows m_ratio: at 1.5, a width pulled to 900
        // gives a height of 600. In a corner drag the width leads. The rectangle is rebuilt around
        // its centre, so the side that follows grows equally both ways.
        if (FixRatio) {
            CenterX = (m_real.MinX + m_real.MaxX) / 2;
            CenterY = (m_real.MinY + m_real.MaxY) / 2;
            double w = r.MaxX - r.MinX, h = r.MaxY - r.MinY;
            if (m_drag & (dsLeft | dsRight))
                h = w / m_ratio;
            else
                w = h * m_ratio;
            r = {CenterX - w / 2, CenterY - h / 2, CenterX + w / 2, CenterY + h / 2};
        }
    }
    // The public fields follow every step, so scripts see the current frame, and a later
    // activation without Auto starts from it when CenterX and Width are not 0.
    MinX = r.MinX;
    MinY = r.MinY;
    Width = r.MaxX - r.MinX;
    Height = r.MaxY - r.MinY;
    CenterX = (r.MinX + r.MaxX) / 2;
    CenterY = (r.MinY + r.MaxY) / 2;
    XORDraw();
}

void TGeneralRectEditor::Leave()
{
    On_DeActivate();
    PostMsgToOwners(tm_ToolSelected, nullptr, false);
}

void TGeneralRectEditor::SetConfirm(bool)
{
    Confirm = true;
    // The handler gets the rectangle in model units and in pixels before Leave deactivates the
    // tool.
    if (On_ConfirmRect) On_ConfirmRect(m_real, PixelRect());
    Leave();
}

void TGeneralRectEditor::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* k = dynamic_cast<TKavraKeyEvent*>(message);
    if (!k) return;
    if (k->FKey == 13) {
        handled = true;
        SetConfirm(true);
    } else if (k->FKey == 27 && IsPossibleToDeactivate()) {
        handled = true;
        Confirm = true;
        Leave();
    }
}

bool TGeneralRectEditor::IsPossibleToDeactivate()
{
    // The answer starts as no, so without a handler Esc does not leave the tool; Enter does not
    // ask.
    bool possible = false;
    if (on_PossibleToDeacivate) on_PossibleToDeacivate(possible);
    return possible;
}

void TGeneralRectEditor::On_Activate()
{
    TInterfaceTool::On_Activate();
    Confirm = false;
    // The rectangle must be prepared before the first drawing, which reads m_real.
    PrepareRect();
    XORDraw();
}

void TGeneralRectEditor::On_DeActivate()
{
    // Erases only while the tool is active: with no frame on screen, the same call would paint
    // one. The test comes before the base call, which ends the activity.
    if (Active()) XORDraw();
    TInterfaceTool::On_DeActivate();
}

void TGeneralRectEditor::On_tm_Review(TKavraMessage*&, bool&)
{
    // Pending messages get their turn first, so the frame is painted over the finished view.
    ProcessPendingMessages();
    XORDraw();
}
