/*
 * Turns window input into queued messages and hands delivered messages to the handlers of a tool.
 * The posting functions create a message, fill it through CreateAll and post it; HandleMessage
 * later picks a handler by the message number. A tool keeps its renderer, cursor list and flash
 * partner as reference numbers and resolves them with a checked cast at each use, so a number that
 * no longer leads to the right type counts as none. Cursor names are registered on first need, and
 * a change of cursor travels to the owners as a message too.
 */
#include "gis/tools/interaction.h"

#include "core/tools/models.h"
#include "core/tools/world.h"
#include "core/values/values.h"

namespace {
const char* const kUnit = "M_intera";
const char* const kToolUnit = "t_InterfaceTool";
}  // namespace

// Shift with Ctrl gives 1 | 4 = 5. The mouse button bits, 8 and up, stay clear here; a caller that
// needs them passes its own state to PostMouse.
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers modifiers)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

TMouseButton MouseButtonFromQt(Qt::MouseButton button)
{
    // A button without a case of its own, Qt::NoButton included, comes out as mbLeft. A handler of
    // mouse moves therefore cannot read mbLeft as proof that the left button is down.
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// ---------------------------------------------------------------- event messages

KAVRA_IMPLEMENT(TKavraCursorEvent, kUnit)

void TKavraCursorEvent::DescribeClass(TClassBuilder<TKavraCursorEvent>& b)
{
    b.prop(
        "Cursor", [](TKavraCursorEvent* m) { return m->FCursor; },
        [](TKavraCursorEvent* m, qint32 v) { m->FCursor = v; });
}

void TKavraCursorEvent::CreateAll(int message, TElement* sender, TElement* receiver, qint32 cursor)
{
    // The cursor number travels in a field of the message, so the base gets a null data pointer.
    TKavraMessage::CreateAll(message, sender, receiver, nullptr, false);
    FCursor = cursor;
}

KAVRA_IMPLEMENT(TKavraShiftEvent, kUnit)

void TKavraShiftEvent::DescribeClass(TClassBuilder<TKavraShiftEvent>& b)
{
    // Scripts see the state as a 32-bit integer; writing keeps the low 8 bits, so 261 is stored as
    // 5.
    b.prop(
        "Shift", [](TKavraShiftEvent* m) { return qint32(m->FShift); },
        [](TKavraShiftEvent* m, qint32 v) { m->FShift = TShiftState(v); });
}

void TKavraShiftEvent::CreateAll(int message, TElement* sender, TElement* receiver, TShiftState shift)
{
    TKavraMessage::CreateAll(message, sender, receiver, nullptr, false);
    FShift = shift;
}

KAVRA_IMPLEMENT(TKavraMouseEvent, kUnit)

void TKavraMouseEvent::DescribeClass(TClassBuilder<TKavraMouseEvent>& b)
{
    // A number outside 0 to 2 is stored as mbLeft, which keeps the field within its enumeration: 3
    // and -1 both become 0.
    b.prop(
        "Button", [](TKavraMouseEvent* m) { return qint32(m->FButton); },
        [](TKavraMouseEvent* m, qint32 v) { m->FButton = v >= 0 && v <= 2 ? TMouseButton(v) : mbLeft; });
    b.prop(
        "X", [](TKavraMouseEvent* m) { return m->FX; }, [](TKavraMouseEvent* m, qint32 v) { m->FX = v; });
    b.prop(
        "Y", [](TKavraMouseEvent* m) { return m->FY; }, [](TKavraMouseEvent* m, qint32 v) { m->FY = v; });
    b.prop(
        "ActiveDevice", [](TKavraMouseEvent* m) { return m->FActiveDevice; },
        [](TKavraMouseEvent* m, bool v) { m->FActiveDevice = v; });
}

void TKavraMouseEvent::CreateAll(int message, TElement* sender, TElement* receiver, TShiftState shift,
    TMouseButton button, qint32 x, qint32 y, bool active)
{
    TKavraShiftEvent::CreateAll(message, sender, receiver, shift);
    FButton = button;
    FX = x;
    FY = y;
    FActiveDevice = active;
}

KAVRA_IMPLEMENT(TKavraKeyEvent, kUnit)

void TKavraKeyEvent::DescribeClass(TClassBuilder<TKavraKeyEvent>& b)
{
    // Writing keeps the low 16 bits: 65563 is stored as 27.
    b.prop(
        "Key", [](TKavraKeyEvent* m) { return qint32(m->FKey); },
        [](TKavraKeyEvent* m, qint32 v) { m->FKey = quint16(v); });
}

void TKavraKeyEvent::CreateAll(
    int message, TElement* sender, TElement* receiver, TShiftState shift, quint16 key)
{
    TKavraShiftEvent::CreateAll(message, sender, receiver, shift);
    FKey = key;
}

KAVRA_IMPLEMENT(TKavraExternalDeviceEvent, kUnit)

void TKavraExternalDeviceEvent::DescribeClass(TClassBuilder<TKavraExternalDeviceEvent>& b)
{
    b.prop(
        "Button", [](TKavraExternalDeviceEvent* m) { return m->FButton; },
        [](TKavraExternalDeviceEvent* m, qint32 v) { m->FButton = v; });
    b.prop(
        "X", [](TKavraExternalDeviceEvent* m) { return m->FX; },
        [](TKavraExternalDeviceEvent* m, double v) { m->FX = v; });
    b.prop(
        "Y", [](TKavraExternalDeviceEvent* m) { return m->FY; },
        [](TKavraExternalDeviceEvent* m, double v) { m->FY = v; });
}

void TKavraExternalDeviceEvent::CreateAll(
    int message, TElement* sender, TElement* receiver, qint32 button, double x, double y)
{
    TKavraMessage::CreateAll(message, sender, receiver, nullptr, false);
    FButton = button;
    FX = x;
    FY = y;
}

void PostDroppedFiles(TElement* tool, const QStringList& files)
{
    // Each text gets a message of its own, and nothing here touches the message after Post.
    auto post = [tool](const QString& text) {
        auto* m = new TKavraTextMessage();
        m->CreateAll(tm_DropFile, tool, tool, nullptr, false);
        m->Text = text;
        m->Post();
    };
    for (const QString& f : files) post(f);
    // The end mark is posted for an empty list as well, so a receiver must cope with an end that
    // no file name came before.
    post(QString());
}

// ---------------------------------------------------------------- TInterfaceTool

KAVRA_IMPLEMENT(TInterfaceTool, kToolUnit)

void TInterfaceTool::DescribeClass(TClassBuilder<TInterfaceTool>& b)
{
    b.writeOnly("Selected", &TInterfaceTool::SetSelected).never();
    b.prop("Active", &TInterfaceTool::Active, &TInterfaceTool::SetActive).never();
    b.prop("Interpret", &TInterfaceTool::Interpret, &TInterfaceTool::SetInterpret);
    b.prop("Cursor", &TInterfaceTool::GetCursor, &TInterfaceTool::SetCursor).never();
    // Writing goes through SetCursorIndex instead of the field, so the range check and the
    // announcement to the owners apply to scripts too.
    b.prop(
         "CursorIndex", [](TInterfaceTool* t) { return t->m_cursor; },
         [](TInterfaceTool* t, qint32 v) { t->SetCursorIndex(v); })
        .never();
    // Each write appends one more cursor to the list; it does not replace the one written before.
    b.writeOnly("NextCursorName", &TInterfaceTool::NewCursorname).never();
    b.prop(
        "CanBeFlash", [](TInterfaceTool* t) { return t->CanBeFlash; },
        [](TInterfaceTool* t, bool v) { t->CanBeFlash = v; });
    b.prop(
        "AllowFlash", [](TInterfaceTool* t) { return t->AllowFlash; },
        [](TInterfaceTool* t, bool v) { t->AllowFlash = v; });
    b.prop("FlashTool", &TInterfaceTool::FlashTool, &TInterfaceTool::SetFlashTool).never();
    b.prop(
        "ShareInput", [](TInterfaceTool* t) { return t->ShareInput; },
        [](TInterfaceTool* t, bool v) { t->ShareInput = v; });
    b.writeOnly("ReRegisterCursors", &TInterfaceTool::SetReRegisterCursors).never();
}

TInterfaceTool::TInterfaceTool() = default;

TInterfaceTool::~TInterfaceTool()
{
    if (!AllowFlash) return;
    if (TInterfaceTool* flash = FlashTool()) {
        // The partner's link is cleared only if it still points here; a flash tool that has since
        // been paired with another tool keeps that pairing.
        if (flash->FlashTool() == this) flash->SetFlashTool(nullptr);
        SetFlashTool(nullptr);
    }
}

void TInterfaceTool::PostMouseEvent(int msg, TElement* receiver, Qt::MouseButton button,
    Qt::KeyboardModifiers shift, qint32 x, qint32 y, bool active)
{
    PostMouse(msg, receiver, MouseButtonFromQt(button), ShiftFromModifiers(shift), x, y, active);
}

void TInterfaceTool::PostKeyEvent(int msg, TElement* receiver, int key, Qt::KeyboardModifiers shift)
{
    // The cast keeps the low 16 bits, so the caller must pass a virtual key code. A Qt code such
    // as Qt::Key_Escape (0x01000000) would arrive as 0.
    PostKey(msg, receiver, quint16(key), ShiftFromModifiers(shift));
}

void TInterfaceTool::PostMouse(
    int msg, TElement* receiver, TMouseButton button, TShiftState shift, qint32 x, qint32 y, bool active)
{
    auto* m = new TKavraMouseEvent();
    m->CreateAll(msg, this, receiver, shift, button, x, y, active);
    m->Post();
}

void TInterfaceTool::PostKey(int msg, TElement* receiver, quint16 key, TShiftState shift)
{
    auto* m = new TKavraKeyEvent();
    m->CreateAll(msg, this, receiver, shift, key);
    m->Post();
}

void TInterfaceTool::PostExternalDeviceEvent(int msg, TElement* receiver, qint32 button, double x, double y)
{
    auto* m = new TKavraExternalDeviceEvent();
    m->CreateAll(msg, this, receiver, button, x, y);
    m->Post();
}

void TInterfaceTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TDeviceTool::HandleMessage(message, handled);
    // The base receives the message by reference and may answer it or leave the pointer null, so
    // both are checked before the number is read.
    if (handled || !message) return;
    // The handlers are virtual, and a call through a member pointer still reaches the override of
    // the descendant. A new number needs a case here and a handler of the same signature.
    Handler h = nullptr;
    switch (message->Message) {
    case tm_BreakInterpret:
        h = &TInterfaceTool::On_tm_BreakInterpret;
        break;
    case tm_ReView:
        h = &TInterfaceTool::On_tm_Review;
        break;
    case tm_ReViewByElement:
        h = &TInterfaceTool::On_tm_ReviewByElement;
        break;
    case tm_BreakAndReView:
        h = &TInterfaceTool::On_tm_BreakAndReview;
        break;
    case tm_Resize:
        // This handler takes only the flag and does not fit the Handler type, so it is called
        // directly.
        On_tm_Resize(handled);
        return;
    case tm_KeyDown:
        h = &TInterfaceTool::On_tm_Keydown;
        break;
    case tm_MouseDown:
        h = &TInterfaceTool::On_tm_MouseDown;
        break;
    case tm_MouseUp:
        h = &TInterfaceTool::On_tm_MouseUp;
        break;
    case tm_MouseMove:
        h = &TInterfaceTool::On_tm_MouseMove;
        break;
    case tm_MouseWheelUp:
        h = &TInterfaceTool::On_tm_MouseWheelUp;
        break;
    case tm_MouseWheelDown:
        h = &TInterfaceTool::On_tm_MouseWheelDown;
        break;
    case tm_StartDrag:
        h = &TInterfaceTool::On_tm_StartDrag;
        break;
    case tm_DragOver:
        h = &TInterfaceTool::On_tm_DragOver;
        break;
    case tm_DragDrop:
        h = &TInterfaceTool::On_tm_DragDrop;
        break;
    case tm_DragEnd:
        h = &TInterfaceTool::On_tm_DragEnd;
        break;
    case tm_Cursor:
        h = &TInterfaceTool::On_tm_Cursor;
        break;
    case tm_ExternalDeviceDown:
        h = &TInterfaceTool::On_tm_ExternalDeviceDown;
        break;
    case tm_ExternalDeviceMove:
        h = &TInterfaceTool::On_tm_ExternalDeviceMove;
        break;
    default:
        return;
    }
    (this->*h)(message, handled);
}

// ---- renderer

void ReplaceToolRenderer(TDeviceTool& tool, quint32& renderer, TInterpret* interpret)
{
    if (auto* old = dynamic_cast<TInterpret*>(ElementFromHandle(renderer))) {
        // Leaving here matters: further down the old renderer is freed, which would destroy the
        // very one the tool is to keep.
        if (old == interpret) return;
        if (interpret) {
            try {
                // Device and input are read from the old renderer while it still exists. If
                // SetDevice throws, SetInput is skipped, but the replacement goes on.
                interpret->SetDevice(old->Device());
                interpret->SetInput(old->Input());
            } catch (const std::exception&) {
            }
        }
        // The number is cleared before the old renderer is freed, so code that runs during the
        // freeing does not find it through the tool. With a null replacement the work amounts to
        // this removal.
        renderer = 0;
        tool.FreeElement(old);
    } else if (interpret) {
        try {
            interpret->SetDevice(tool.Device());
            interpret->SetInput(tool.Input());
        } catch (const std::exception&) {
        }
    }
    renderer = ElementHandle(interpret);
    // A renderer that is already a child of the tool is not added a second time.
    if (interpret && tool.IndexOf(interpret) < 0) tool.AddElement(interpret);
}

void PassInputToRenderer(TInterpret* interpret, TElement* input)
{
    if (!interpret) return;
    try {
        // A renderer that refuses the input by an exception does not stop the caller; the tool
        // keeps its new input regardless.
        interpret->SetInput(input);
    } catch (const std::exception&) {
    }
}

TInterpret* TInterfaceTool::Interpret() const
{
    return dynamic_cast<TInterpret*>(ElementFromHandle(m_interpret));
}

void TInterfaceTool::SetInterpret(TInterpret* interpret)
{
    ReplaceToolRenderer(*this, m_interpret, interpret);
}

void TInterfaceTool::SetInput(TElement* e)
{
    TDeviceTool::SetInput(e);
    PassInputToRenderer(Interpret(), e);
}

void TInterfaceTool::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    // When one of the three conditions fails, handled stays as it came, which is false when called
    // from HandleMessage.
    if (Idle() || !Input() || !interpret) return;
    interpret->On_tm_ReView(message, handled);
}

void TInterfaceTool::On_tm_ReviewByElement(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (Idle() || !Input() || !interpret) return;
    interpret->On_tm_ReViewByElement(message, handled);
}

void TInterfaceTool::On_tm_BreakInterpret(TKavraMessage*&, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (!interpret) return;
    // Only a busy renderer gets the break flag; an idle one is left untouched, yet the message
    // still counts as handled.
    if (interpret->Busy()) interpret->SetBreakWork(true);
    handled = true;
}

void TInterfaceTool::On_tm_BreakAndReview(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (!interpret) return;
    bool busy = false;
    try {
        busy = interpret->Busy();
        if (busy) interpret->SetStatusBit(stBreakReview, true);
    } catch (const std::exception&) {
        // If the query or the setting of the bit throws, the renderer is treated as idle, so a
        // review is still posted below.
        busy = false;
    }
    // The review goes through the queue instead of being drawn from within this handler.
    if (!busy && message) PostMsg(tm_ReView, message->Receiver(), message->Data(), message->KillData);
    handled = true;
}

// ---- cursors

void TInterfaceTool::EnsureCursors()
{
    if (m_cursorsRegistered) return;
    // The flag must be set before the call. RegisterCursors may use NewCursorname, which goes
    // through Curs back into this method; with the flag still clear that would recurse without
    // end.
    m_cursorsRegistered = true;
    RegisterCursors();
}

TIntegerListElement* TInterfaceTool::Curs()
{
    EnsureCursors();
    if (auto* list = dynamic_cast<TIntegerListElement*>(ElementFromHandle(m_curs))) return list;
    // A new list is made whenever the stored number does not lead to one. If an earlier list has
    // gone, the new one starts empty, because registration does not run again.
    auto* list = new TIntegerListElement();
    list->SetName(QStringLiteral("CURSORS"));
    AddElement(list);
    m_curs = ElementHandle(list);
    return list;
}

bool TInterfaceTool::NoCursors()
{
    EnsureCursors();
    // Looks the list up without creating it, unlike Curs, so the question alone adds no child to
    // the tool.
    auto* list = dynamic_cast<TIntegerListElement*>(ElementFromHandle(m_curs));
    return !list || list->NoElements();
}

void TInterfaceTool::SetNoCursors(bool v)
{
    // Only true acts. The registration flag is left alone, so a list emptied after registration
    // stays empty until cursors are added or registered again.
    if (!v) return;
    if (auto* list = dynamic_cast<TIntegerListElement*>(ElementFromHandle(m_curs))) list->FreeAll();
}

void TInterfaceTool::NewCursorname(const QString& name)
{
    auto* cursor = new TIntegerElement();
    cursor->SetName(name);
    qint32 number = 0;
    if (TWorld* world = World()) {
        if (TStringListElement* list = world->SystemRegister()->Cursors()) {
            // A name found at position 4 of the system list gets number 5, which keeps 0 free for
            // a name that is not found or a tool without a world.
            if (TElement* e = list->FindElementName(name)) number = list->IndexOf(e) + 1;
        }
    }
    cursor->SetAsInteger(number);
    // An unknown name is added too, with number 0, so the positions in the list follow the order
    // of the names. Curs registers the tool's own cursors first, so a name added from outside
    // comes after them.
    Curs()->AddElement(cursor);
}

qint32 TInterfaceTool::GetCursors(int index)
{
    TIntegerListElement* list = Curs();
    if (index < 0 || index >= list->Count()) return 0;
    return list->GetInteger(index);
}

void TInterfaceTool::AnnounceCursor(qint32 cursor)
{
    // A message has a single receiver, so each owner gets its own; a tool without owners posts
    // nothing.
    for (int i = 0; i < GetOwnersCount(); ++i) {
        auto* m = new TKavraCursorEvent();
        m->CreateAll(tm_Cursor, this, GetOwnerEntity(i), cursor);
        m->Post();
    }
}

void TInterfaceTool::SetCursorIndex(int index)
{
    // The test compares with the stored index, not with the last request. With three cursors, a
    // request for 5 stores -1 and announces 0; a second request for 5 announces 0 again, while a
    // request for -1 does nothing.
    if (index == m_cursor) return;
    TIntegerListElement* list = Curs();
    qint32 cursor = 0;
    if (list->NoElements() || index < 0 || index >= list->Count()) {
        m_cursor = -1;
    } else {
        m_cursor = index;
        cursor = list->GetInteger(index);
    }
    AnnounceCursor(cursor);
}

qint32 TInterfaceTool::GetCursor()
{
    TIntegerListElement* list = Curs();
    // After an index outside the list the owners were told 0, but this still answers with the
    // first cursor: for numbers 7 and 3 and index -1 it returns 7.
    if (m_cursor >= 0 && m_cursor < list->Count()) return list->GetInteger(m_cursor);
    if (list->NoElements()) return 0;
    return list->GetInteger(0);
}

// GetCursor keeps answering from the list afterwards, not with the number announced here.
void TInterfaceTool::SetCursor(qint32 cursor) { AnnounceCursor(cursor); }

void TInterfaceTool::SetReRegisterCursors(bool v)
{
    if (!v) return;
    // On a tool not yet registered, Curs runs the registration first; emptying the list before the
    // second run prevents doubled entries. The current index stays as it is and nothing is
    // announced.
    Curs()->FreeAll();
    RegisterCursors();
}

// ---- state

void TInterfaceTool::SetSelected(bool v) { PostMsgToOwners(tm_ToolSelected, v ? this : nullptr, false); }

void TInterfaceTool::Select(TElement*) { PostMsgToOwners(tm_ToolSelected, this, false); }

TInterfaceTool* TInterfaceTool::FlashTool() const
{
    return dynamic_cast<TInterfaceTool*>(ElementFromHandle(m_flashTool));
}

void TInterfaceTool::On_Activate()
{
    // Without this reset a tool activated again with index 0 would return early from
    // SetCursorIndex, and its owners would not be told the cursor.
    m_cursor = -1;
    SetCursorIndex(0);
    // A missing cursor is only reported to the protocol; the tool still becomes active.
    if (!IKnowIDontHaveAnyCursors() && NoCursors())
        PostTextMsg(
            tm_AddToProtocol, QStringLiteral("a tool ") + GetName() + QStringLiteral(" has no cursors !"));
    SetActive(true);
}

void TInterfaceTool::On_DeActivate() { SetActive(false); }

bool TInterfaceTool::IsPossibleToQuit()
{
    // The base can refuse first. After that only an active tool is asked whether it can be
    // deactivated; an inactive one does not hold up quitting.
    if (!TDeviceTool::IsPossibleToQuit()) return false;
    if (Active()) return IsPossibleToDeactivate();
    return true;
}
