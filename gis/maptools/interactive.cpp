/*
 * Turns window input into engine messages and lets tools act on them by posting further messages
 * to their owners. The base tool posts mouse and key messages, dispatches the ones it receives to
 * virtual handlers, and forwards break and redraw requests to its renderer. The zoom and pan tools
 * change the projection of their device, then ask their owners for a redraw and announce the
 * projection. Both depend on the order of a gesture: press or drag start sets up state, drag-overs
 * update it, and the end of the drag consumes or clears it.
 */
#include "gis/maptools/interactive.h"

#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"

#include <QPainter>
#include <optional>

namespace {
const char* const kUnit = "t_InteractiveTools";
// Windows virtual-key codes, compared with the FKey of a key message; they are not Qt::Key values.
enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117 };

// Null for a message of another class; the handlers then return and leave handled as it was.
TKavraMouseEvent* Mouse(TKavraMessage* message) { return dynamic_cast<TKavraMouseEvent*>(message); }

// Null when the tool has no device, so callers that use the projection test it first.
TPageProjection* ProjectionOf(TDeviceTool* tool)
{
    TDevice* device = tool->Device();
    return device ? device->Projection() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- TInteractiveTool

KAVRA_IMPLEMENT(TInteractiveTool, kUnit)

void TInteractiveTool::DescribeClass(TClassBuilder<TInteractiveTool>& b)
{
    using E = TInteractiveTool;
    // An interactive tool shows no icon of its own.
    b.prop(
         "Icon", [](E*) { return QString(); }, [](E*, const QString&) {})
        .never();
    b.readOnly("Cursor", [](E* t) { return t->Cursor(); }).never();
    b.prop("Interpret", &E::Interpret, &E::SetInterpret).never();
    b.readOnly("Manager", &E::Manager).never();
    // Assigning either value posts the selection; the bool itself is ignored.
    b.writeOnly("Select", [](E* t, bool) { t->Select(t); }).never();
}

void TInteractiveTool::PostMouseEvent(int msg, TElement* receiver, Qt::MouseButton button,
    Qt::KeyboardModifiers shift, qint32 x, qint32 y, bool active)
{
    PostMouse(msg, receiver, MouseButtonFromQt(button), ShiftFromModifiers(shift), x, y, active);
}

// The key is cut to 16 bits without translation, so it must already be a virtual-key code:
// Qt::Key_Escape (0x01000000) would arrive as 0.
void TInteractiveTool::PostKeyEvent(int msg, TElement* receiver, int key, Qt::KeyboardModifiers shift)
{
    PostKey(msg, receiver, quint16(key), ShiftFromModifiers(shift));
}

void TInteractiveTool::PostMouse(
    int msg, TElement* receiver, TMouseButton button, TShiftState shift, qint32 x, qint32 y, bool active)
{
    auto* m = new TKavraMouseEvent();
    m->CreateAll(msg, this, receiver, shift, button, x, y, active);
    m->Post();
}

void TInteractiveTool::PostKey(int msg, TElement* receiver, quint16 key, TShiftState shift)
{
    auto* m = new TKavraKeyEvent();
    m->CreateAll(msg, this, receiver, shift, key);
    m->Post();
}

// The renderer is kept as a handle and looked up at each call; the result is null when the handle
// yields no TInterpret, so the handlers test it before use.
TInterpret* TInteractiveTool::Interpret() const
{
    return dynamic_cast<TInterpret*>(ElementFromHandle(m_interpret));
}

void TInteractiveTool::SetInterpret(TInterpret* interpret)
{
    ReplaceToolRenderer(*this, m_interpret, interpret);
}

void TInteractiveTool::SetInput(TElement* e)
{
    TDeviceTool::SetInput(e);
    PassInputToRenderer(Interpret(), e);
}

TInteractiveTool* TInteractiveTool::Manager() const
{
    return dynamic_cast<TInteractiveTool*>(ElementFromHandle(m_manager));
}

void TInteractiveTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TDeviceTool::HandleMessage(message, handled);
    // The base takes the pointer by reference and may have answered the message or cleared it;
    // dispatching then would handle it twice or read through null.
    if (handled || !message) return;
    using Handler = void (TInteractiveTool::*)(TKavraMessage*&, bool&);
    // The handlers are virtual, so calling through the member pointer still reaches the override
    // of a derived tool.
    Handler h = nullptr;
    switch (message->Message) {
    case tm_BreakInterpret:
        h = &TInteractiveTool::On_tm_BreakInterpret;
        break;
    case tm_ReView:
        h = &TInteractiveTool::On_tm_Review;
        break;
    case tm_BreakAndReView:
        h = &TInteractiveTool::On_tm_BreakAndReview;
        break;
    case tm_Resize:
        h = &TInteractiveTool::On_tm_Resize;
        break;
    case tm_KeyDown:
        h = &TInteractiveTool::On_tm_Keydown;
        break;
    case tm_MouseDown:
        h = &TInteractiveTool::On_tm_MouseDown;
        break;
    case tm_MouseUp:
        h = &TInteractiveTool::On_tm_MouseUp;
        break;
    case tm_MouseMove:
        h = &TInteractiveTool::On_tm_MouseMove;
        break;
    case tm_MouseWheelUp:
        h = &TInteractiveTool::On_tm_MouseWheelUp;
        break;
    case tm_MouseWheelDown:
        h = &TInteractiveTool::On_tm_MouseWheelDown;
        break;
    case tm_StartDrag:
        h = &TInteractiveTool::On_tm_StartDrag;
        break;
    case tm_DragOver:
        h = &TInteractiveTool::On_tm_DragOver;
        break;
    case tm_DragDrop:
        h = &TInteractiveTool::On_tm_DragDrop;
        break;
    case tm_DragEnd:
        h = &TInteractiveTool::On_tm_DragEnd;
        break;
    default:
        return;
    }
    (this->*h)(message, handled);
}

void TInteractiveTool::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (!Input() || !interpret) return;
    interpret->On_tm_ReView(message, handled);
}

void TInteractiveTool::On_tm_BreakInterpret(TKavraMessage*&, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (!interpret) return;
    // The break flag is set only on a busy renderer, so an idle one does not carry a stop request
    // into its next drawing.
    if (interpret->Busy()) interpret->SetBreakWork(true);
    handled = true;
}

// A busy renderer only gets a status bit, and no redraw message is posted here for it. An idle one
// gets tm_ReView posted with the same receiver, data and KillData.
void TInteractiveTool::On_tm_BreakAndReview(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (!interpret) return;
    bool busy = false;
    try {
        busy = interpret->Busy();
        if (busy) interpret->SetStatusBit(stBreakReview, true);
    } catch (const std::exception&) {
        // If asking or flagging the renderer throws, it counts as idle, so the redraw is still
        // requested by message.
        busy = false;
    }
    if (!busy && message) PostMsg(tm_ReView, message->Receiver(), message->Data(), message->KillData);
    handled = true;
}

void TInteractiveTool::Select(TElement*) { PostMsgToOwners(tm_ToolSelected, this, false); }

// ---------------------------------------------------------------- view tools of the embedded map

namespace {

// After a finished zoom or pan a tool standing in for another one (a flash
// tool) hands the map back: message 4 with that tool.
void FlashReturn(TInterfaceTool* tool)
{
    TInterfaceTool* master = tool->FlashTool();
    if (!tool->CanBeFlash || !master) return;
    ProcessPendingMessages();
    tool->PostMsgToOwners(tm_ToolSelected, master, false);
}

}  // namespace

// ---------------------------------------------------------------- TStandardViewer

KAVRA_IMPLEMENT(TStandardViewer, kUnit)

void TStandardViewer::RegisterCursors() { NewCursorname(QStringLiteral("WAIT")); }

// XOR drawing undoes itself: a second call with the same corners restores the map, and m_drawn
// flips to tell whether the outline is visible. The corners must therefore not change while
// m_drawn is true. Without a device nothing is drawn and the flag stays.
void TStandardViewer::DrawRect()
{
    TDevice* device = Device();
    if (!device) return;
    device->SetXorMode(true);
    device->SetPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    const QRect r = m_rect;
    device->MoveToDevice(r.left(), r.top());
    device->LineToDevice(r.right(), r.top());
    device->LineToDevice(r.right(), r.bottom());
    device->LineToDevice(r.left(), r.bottom());
    device->LineToDevice(r.left(), r.top());
    m_drawn = !m_drawn;
}

void TStandardViewer::ViewChanged()
{
    if (TDevice* device = Device()) {
        // XOR mode and the wide pen are left over from the rectangle; the coming redraw would
        // otherwise start with them.
        device->SetXorMode(false);
        device->SetPen(QPen(Qt::black, 1));
    }
    PostMsgToOwners(tm_BreakAndReView, nullptr, false);
    PostMsgToOwners(tm_ProjectionChanged, ProjectionOf(this), false);
    FlashReturn(this);
}

void TStandardViewer::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m) return;
    ProcessPendingMessages();
    PostMsgToOwners(tm_BreakInterpret, nullptr, false);
    // Another button has stopped the running drawing by now, but it starts no rectangle and stays
    // unhandled.
    if (m->FButton != mbLeft) return;
    // Mouse coordinates are the two corners of the rectangle, kept as they
    // come (right may lie left of left until the end).
    m_rect = QRect(QPoint(m->FX, m->FY), QPoint(m->FX, m->FY));
    m_drawn = false;
    handled = true;
}

void TStandardViewer::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    ProcessPendingMessages();
    handled = true;
}

void TStandardViewer::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m) return;
    // Erase at the old corners before moving them. With the outline at right 150 and the pointer
    // now at 160, drawing first at 160 would leave the line at 150 on the map.
    if (m_drawn) DrawRect();
    m_rect.setRight(m->FX);
    m_rect.setBottom(m->FY);
    DrawRect();
    PostMsgToOwners(tm_Repaint, nullptr, false);
    handled = true;
}

void TStandardViewer::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    handled = true;
    if (m_drawn) DrawRect();
    ProcessPendingMessages();
    // Dragging leftwards from x 300 to x 100 leaves right below left; normalizing swaps the sides
    // before the model rectangle is computed. The release position is not read here, so the last
    // drag-over decides the corner.
    const QRect r = m_rect.normalized();
    TPageProjection* projection = ProjectionOf(this);
    if (projection) {
        try {
            projection->SetModelView(projection->GetModelRect(r.left(), r.top(), r.right(), r.bottom()));
        } catch (const std::exception&) {
        }
    }
    // Runs even when the projection refused the rectangle, so the pen is reset and a flash tool
    // still hands the map back.
    ViewChanged();
}

void TStandardViewer::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || m->FButton != mbLeft) return;
    handled = true;
    if (m_drawn) DrawRect();
    if (TPageProjection* projection = ProjectionOf(this)) {
        try {
            projection->SetCenterPoint(projection->GetModelPoint(m->FX, m->FY));
        } catch (const std::exception&) {
        }
    }
    ViewChanged();
}

void TStandardViewer::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (!key) return;
    switch (key->FKey) {
    case kEsc:
        // Esc leaves handled false, unlike the two scale keys.
        PostMsgToOwners(tm_BreakInterpret, nullptr, false);
        return;
    case kF5:
    case kF6:
        // From a scale of 10000, F5 gives 5000 and F6 gives 20000. ViewChanged is not used, so a
        // key press does not end a flash tool's turn.
        SetScale(key->FKey == kF5 ? Scale() / 2 : Scale() * 2);
        PostMsgToOwners(tm_BreakAndReView, nullptr, false);
        PostMsgToOwners(tm_ProjectionChanged, ProjectionOf(this), false);
        handled = true;
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- TShiftImage

KAVRA_IMPLEMENT(TShiftImage, kUnit)

void TShiftImage::RegisterCursors()
{
    // The order matters: index 0 is the resting hand, and index 1 is set while a drag runs.
    NewCursorname(QStringLiteral("HANDFLAT"));
    NewCursorname(QStringLiteral("HANDGRAB"));
}

void TShiftImage::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    m_picture = QImage();
    m_started = true;
    auto* device = dynamic_cast<TBitmapDevice*>(Device());
    if (device && device->Bitmap()) {
        // A deep copy, because each drag-over paints over the device's bitmap and needs the
        // untouched picture again.
        m_picture = device->Bitmap()->copy();
        m_startDrag = true;
    }
    SetCursorIndex(1);
    handled = true;
}

void TShiftImage::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    auto* device = dynamic_cast<TBitmapDevice*>(Device());
    if (!m || !device || m_picture.isNull()) return;
    handled = true;
    const QPoint at(m->FX, m->FY);
    // The first drag-over only fixes the point from which the shift is measured; painting starts
    // with the second.
    if (m_startDrag) {
        m_startDrag = false;
        m_start = at;
        m_prev = at;
        return;
    }
    QImage* bitmap = device->Bitmap();
    // A bitmap replaced by one of another size during the drag no longer matches the saved
    // picture, so it is left alone.
    if (!bitmap || bitmap->size() != m_picture.size()) return;
    // The picture moves with the hand; what it uncovers shows the page.
    const qint32 color = device->Page() ? device->Page()->Color() : 0xFFFFFF;
    // The device's own painter, when it has one open on the bitmap: a
    // second one could not paint it.
    std::optional<QPainter> own;
    QPainter* painter = device->Handle();
    if (!painter) painter = &own.emplace(bitmap);
    // The painter may be the device's own, so its state is saved and restored. Clip and transform
    // are dropped in between, because the shift is counted in bitmap pixels.
    painter->save();
    painter->setClipping(false);
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The page colour holds red in its lowest byte: 0x0000FF is pure red here.
    painter->fillRect(bitmap->rect(), QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    // The offset is taken from the start, not from the last position: a start at (100, 100) and a
    // pointer at (130, 90) put the picture at (30, -10).
    painter->drawImage(at - m_start, m_picture);
    painter->restore();
    m_prev = at;
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

void TShiftImage::On_tm_DragDrop(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    TPageProjection* projection = ProjectionOf(this);
    if (!m || !projection || !m_started) return;
    handled = true;
    // Without a drag-over the start is where the drag began to be seen.
    const QPoint start = m_startDrag ? QPoint(m->FX, m->FY) : m_start;
    try {
        const double dx = projection->GetModelLengthHoriz(m->FX - start.x());
        const double dy = projection->GetModelLengthVert(m->FY - start.y());
        TDoubleCoord c = projection->CenterPoint();
        // The centre moves against the hand. At 2 model units to the pixel, a drag of 50 pixels
        // right and 20 down takes 100 from X and adds 40 to Y, as pixel rows count downwards.
        c.X -= dx;
        c.Y += dy;
        projection->SetCenterPoint(c);
    } catch (const std::exception&) {
        return;
    }
    // The tool being stood in for is told before the redraw is requested.
    if (TInterfaceTool* master = FlashTool(); CanBeFlash && master) master->BeforeFlashReview();
    PostMsgToOwners(tm_BreakAndReView, Input(), false);
    PostMsgToOwners(tm_ProjectionChanged, projection, false);
}

// Clears the drag whether or not a drop came before. The drop needs m_started and m_start, so it
// has to arrive first. The map is handed back here and not at the drop, so a drag without a drop
// also returns it.
void TShiftImage::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    handled = true;
    m_picture = QImage();
    m_started = false;
    m_startDrag = false;
    SetCursorIndex(0);
    FlashReturn(this);
}
