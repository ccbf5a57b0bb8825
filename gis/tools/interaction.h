#pragma once
// Window input as engine messages, and the tools that take it. A window
// never acts on input itself: it posts mouse, wheel, drag and key events to
// the tool that owns it, which handles them on the main thread when the
// queue delivers them. TInterfaceTool dispatches each message number to a
// handler a descendant overrides, holds the renderer that redraws its input,
// keeps the names of the mouse cursors it shows and can stand in briefly for
// another map tool (a flash tool).
#include "core/model/messages.h"
#include "gis/render/devices/devicetool.h"
#include "gis/render/interpret.h"

class TIntegerListElement;

// The message numbers of window input and of the tools that answer it
// (34, 35 and 52 are the renderers', interpret.h).
enum : int {
    tm_ToolSelected = 4,          // data: the tool, none to deselect
    tm_TaskSelected = 5,          // data: the task tool
    tm_ExternalTaskSelected = 6,  // data: the technology of the tasks
    tm_BreakInterpret = 9,
    tm_BreakAndReView = 36,
    tm_ShowText = 47,  // text message
    tm_Resize = 50,
    tm_Show = 54,
    tm_Hide = 55,
    tm_ProjectionChanged = 56,  // data: the view's projection
    tm_KeyDown = 66,
    tm_MouseDown = 67,
    tm_MouseUp = 68,
    tm_MouseMove = 69,
    tm_MouseWheelUp = 70,
    tm_MouseWheelDown = 71,
    tm_StartDrag = 72,
    tm_DragOver = 73,
    tm_DragDrop = 74,
    tm_DragEnd = 75,
    tm_DropFile = 77,  // text message: one full file name, empty after the last
    tm_Cursor = 78,
    tm_ExternalDeviceDown = 80,
    tm_ExternalDeviceMove = 82,
    tm_RunScript = 112,  // text message to the main tool: the script file
};

// The shift state of an input event: keys held and mouse buttons down.
enum TShiftFlag : quint8 {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = quint8;
// The keys of Qt's modifiers (shift, alt and ctrl; the others are dropped).
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers modifiers);

// The mouse buttons of an event.
enum TMouseButton : quint8 { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
TMouseButton MouseButtonFromQt(Qt::MouseButton button);

class TKavraCursorEvent : public TKavraMessage {
    KAVRA_CLASS(TKavraCursorEvent, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TKavraCursorEvent>& b);
    void CreateAll(int message, TElement* sender, TElement* receiver, qint32 cursor);
    qint32 FCursor = 0;  // the screen cursor number
};

class TKavraShiftEvent : public TKavraMessage {
    KAVRA_CLASS(TKavraShiftEvent, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TKavraShiftEvent>& b);
    void CreateAll(int message, TElement* sender, TElement* receiver, TShiftState shift);
    TShiftState FShift = 0;
};

class TKavraMouseEvent : public TKavraShiftEvent {
    KAVRA_CLASS(TKavraMouseEvent, TKavraShiftEvent)
public:
    static void DescribeClass(TClassBuilder<TKavraMouseEvent>& b);
    // The position in pixels of the map image; active: the window has passed
    // on its first mouse-up.
    void CreateAll(int message, TElement* sender, TElement* receiver, TShiftState shift, TMouseButton button,
        qint32 x, qint32 y, bool active);
    TMouseButton FButton = mbLeft;
    qint32 FX = 0;
    qint32 FY = 0;
    bool FActiveDevice = false;
};

class TKavraKeyEvent : public TKavraShiftEvent {
    KAVRA_CLASS(TKavraKeyEvent, TKavraShiftEvent)
public:
    static void DescribeClass(TClassBuilder<TKavraKeyEvent>& b);
    // The key is a 16-bit virtual key code (27 Esc, 112 to 123 F1 to F12).
    void CreateAll(int message, TElement* sender, TElement* receiver, TShiftState shift, quint16 key);
    quint16 FKey = 0;
};

// An outside pointing device reports a button number and a position already
// in model coordinates.
class TKavraExternalDeviceEvent : public TKavraMessage {
    KAVRA_CLASS(TKavraExternalDeviceEvent, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TKavraExternalDeviceEvent>& b);
    void CreateAll(int message, TElement* sender, TElement* receiver, qint32 button, double x, double y);
    qint32 FButton = 0;
    double FX = 0;
    double FY = 0;
};

// The renderer of a tool that draws through one (its reference number held
// by the tool): a new one takes over the device and input of the one before
// (which the tool frees), or the tool's own when there was none, and joins
// the tool's children. The same renderer again changes nothing.
void ReplaceToolRenderer(TDeviceTool& tool, quint32& renderer, TInterpret* interpret);
// The renderer, when there is one, draws the tool's new input.
void PassInputToRenderer(TInterpret* interpret, TElement* input);

class TInterfaceTool : public TDeviceTool {
    KAVRA_CLASS(TInterfaceTool, TDeviceTool)
public:
    TInterfaceTool();
    // A tool that lets a flash tool stand in for it forgets it, and the
    // flash tool forgets this one.
    ~TInterfaceTool() override;
    static void DescribeClass(TClassBuilder<TInterfaceTool>& b);

    using Handler = void (TInterfaceTool::*)(TKavraMessage*&, bool&);

    // ---- input turned into messages (the tool as sender) ----
    void PostMouseEvent(int msg, TElement* receiver, Qt::MouseButton button, Qt::KeyboardModifiers shift,
        qint32 x, qint32 y, bool active) override;
    void PostKeyEvent(int msg, TElement* receiver, int key, Qt::KeyboardModifiers shift) override;
    // The same with the engine's own button and shift state.
    void PostMouse(
        int msg, TElement* receiver, TMouseButton button, TShiftState shift, qint32 x, qint32 y, bool active);
    void PostKey(int msg, TElement* receiver, quint16 key, TShiftState shift);
    virtual void PostExternalDeviceEvent(int msg, TElement* receiver, qint32 button, double x, double y);

    // Clears handled, lets the tool answer 0 to 3, then dispatches the
    // interaction numbers to the handlers below; others stay unhandled.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // ---- renderer ----
    TInterpret* Interpret() const;
    // The new renderer takes the old one's device and input (or, without an
    // old one, the tool's device and input; failures ignored) and becomes a
    // child; the old one is freed.
    virtual void SetInterpret(TInterpret* interpret);
    // Also the renderer's input.
    void SetInput(TElement* e) override;

    // ---- cursors ----
    // The tool's cursor list "CURSORS" (a child, made on first use); the
    // tool's RegisterCursors has run once by then.
    TIntegerListElement* Curs();
    bool NoCursors();
    void SetNoCursors(bool v);
    // Adds the named cursor: its number is its position + 1 in the system
    // register's cursor list, 0 when that does not name it.
    void NewCursorname(const QString& name);
    // The cursor number at that index of the list; 0 outside it.
    qint32 GetCursors(int index);
    int CursorIndex() const { return m_cursor; }
    // Announces the cursor at that index to the owners (message 78);
    // nothing when it is the current index. An index outside the list
    // becomes -1 with cursor 0.
    void SetCursorIndex(int index);
    virtual void RegisterCursors() { }
    // The cursor at the current index; without one the first cursor, 0 for
    // an empty list.
    virtual qint32 GetCursor();
    // Announces the number to the owners without changing the index.
    virtual void SetCursor(qint32 cursor);
    void SetReRegisterCursors(bool v);

    // ---- state ----
    bool Active() const { return Busy(); }
    void SetActive(bool v) { SetStatusBit(stBusy, v); }
    // Posts message 4 to every owner: with the tool as data when selected,
    // none when not.
    void SetSelected(bool v);
    // A button's handler: message 4 with the tool to every owner.
    void Select(TElement* sender);

    bool CanBeFlash = false;
    bool AllowFlash = false;
    bool ShareInput = false;  // a flag for scripts; the engine does not read it
    TInterfaceTool* FlashTool() const;
    void SetFlashTool(TInterfaceTool* tool) { m_flashTool = ElementHandle(tool); }

    // ---- handlers (empty unless said otherwise) ----
    virtual void On_tm_Cursor(TKavraMessage*&, bool&) { }
    virtual void On_tm_Keydown(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseDown(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseUp(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseWheelDown(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseWheelUp(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseMove(TKavraMessage*&, bool&) { }
    virtual void On_tm_StartDrag(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragOver(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragDrop(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragEnd(TKavraMessage*&, bool&) { }
    virtual void On_tm_ExternalDeviceMove(TKavraMessage*&, bool&) { }
    virtual void On_tm_ExternalDeviceDown(TKavraMessage*&, bool&) { }
    // With the tool not idle, an input and a renderer: the renderer's
    // review (element review) of the message.
    virtual void On_tm_Review(TKavraMessage*& message, bool& handled);
    virtual void On_tm_ReviewByElement(TKavraMessage*& message, bool& handled);
    // Leaves handled false.
    virtual void On_tm_Resize(bool&) { }
    // A busy renderer is told to stop; handled either way when there is one.
    virtual void On_tm_BreakInterpret(TKavraMessage*& message, bool& handled);
    // A busy renderer stops and draws again; an idle one gets message 34 to
    // the message's receiver with its data.
    virtual void On_tm_BreakAndReview(TKavraMessage*& message, bool& handled);

    // ---- activation ----
    // Announces the first cursor, reports a tool without cursors (unless
    // IKnowIDontHaveAnyCursors) and becomes active.
    virtual void On_Activate();
    virtual void On_DeActivate();
    virtual bool IKnowIDontHaveAnyCursors() { return false; }
    virtual bool IsPossibleToDeactivate() { return true; }
    bool IsPossibleToQuit() override;
    virtual void StartFlashTool() { }
    virtual void EndFlashTool() { }
    virtual void BeforeFlashReview() { }

private:
    void EnsureCursors();
    void AnnounceCursor(qint32 cursor);

    quint32 m_curs = 0;
    quint32 m_interpret = 0;
    quint32 m_flashTool = 0;
    int m_cursor = -1;
    bool m_cursorsRegistered = false;
};

// Posts the files dropped on a window: one text message 77 per file, in the
// order given, and one with an empty text after the last, sender and
// receiver the window's tool (none: the main tool gets them).
void PostDroppedFiles(TElement* tool, const QStringList& files);
