#pragma once
// The interactive tools. TInteractiveTool is the base of the tools a form
// tool manager (the stand-alone map window "Zobrazovač") holds: a device
// tool with a renderer, the window's input dispatched to a handler per
// message, and the manager that owns it. The zoom window and the pan tool
// of the embedded map are interface tools: the zoom window drags a
// rectangle to zoom to or clicks to centre the map; the pan tool drags the
// map picture with the hand. Both post their view changes to their owners
// (the link tool's group, which hands them to the link tool): 36 to draw
// again and 56 with the new projection.
#include "gis/tools/interaction.h"

#include <QImage>
#include <QRect>

class TInteractiveTool : public TDeviceTool {
    KAVRA_CLASS(TInteractiveTool, TDeviceTool)
public:
    static void DescribeClass(TClassBuilder<TInteractiveTool>& b);

    // ---- input turned into messages (the tool as sender) ----
    void PostMouseEvent(int msg, TElement* receiver, Qt::MouseButton button, Qt::KeyboardModifiers shift,
        qint32 x, qint32 y, bool active) override;
    void PostKeyEvent(int msg, TElement* receiver, int key, Qt::KeyboardModifiers shift) override;
    void PostMouse(
        int msg, TElement* receiver, TMouseButton button, TShiftState shift, qint32 x, qint32 y, bool active);
    void PostKey(int msg, TElement* receiver, quint16 key, TShiftState shift);

    // ---- renderer ----
    TInterpret* Interpret() const;
    // The new renderer takes the old one's device and input (or, without an
    // old one, the tool's device and input; failures ignored) and becomes a
    // child; the old one is freed.
    virtual void SetInterpret(TInterpret* interpret);
    // Also the renderer's input.
    void SetInput(TElement* e) override;

    // The cursor number the tool's window shows while the tool is active.
    virtual qint32 Cursor() { return 0; }
    // The manager that holds the tool (not owned), none outside one.
    TInteractiveTool* Manager() const;
    void SetManager(TInteractiveTool* manager) { m_manager = ElementHandle(manager); }

    // Lets the tool base answer 0 to 3, then dispatches 9, 34, 36, 50 and
    // 66 to 75 to the handlers below; others stay unhandled.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // ---- handlers (empty unless said otherwise) ----
    virtual void On_tm_Keydown(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseDown(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseUp(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseMove(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseWheelUp(TKavraMessage*&, bool&) { }
    virtual void On_tm_MouseWheelDown(TKavraMessage*&, bool&) { }
    virtual void On_tm_StartDrag(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragOver(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragDrop(TKavraMessage*&, bool&) { }
    virtual void On_tm_DragEnd(TKavraMessage*&, bool&) { }
    // With an input and a renderer: the renderer's review of the message
    // (busy or idle alike).
    virtual void On_tm_Review(TKavraMessage*& message, bool& handled);
    // Leaves handled false.
    virtual void On_tm_Resize(TKavraMessage*&, bool&) { }
    // A busy renderer is told to stop; handled either way when there is one.
    virtual void On_tm_BreakInterpret(TKavraMessage*& message, bool& handled);
    // A busy renderer stops and draws again; an idle one gets message 34 to
    // the message's receiver with its data.
    virtual void On_tm_BreakAndReview(TKavraMessage*& message, bool& handled);
    virtual void On_Activate() { }
    virtual void On_DeActivate() { }

    // A menu item's handler: message 4 with the tool to every owner.
    void Select(TElement* sender);

private:
    quint32 m_interpret = 0;
    quint32 m_manager = 0;
};

// "Změna výřezu": a dragged rectangle becomes the view, a click centres it.
class TStandardViewer : public TInterfaceTool {
    KAVRA_CLASS(TStandardViewer, TInterfaceTool)
public:
    void RegisterCursors() override;
    // Stops a running drawing and starts a rectangle at a left press.
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    // The rubber rectangle follows the pointer (drawn in XOR on the map).
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    // The rectangle's model rectangle becomes the view.
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;
    // A click centres the view on the point at the same scale.
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    // Esc stops a drawing; F5 and F6 halve and double the scale.
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;

    QRect ShiftRect() const { return m_rect; }

private:
    void DrawRect();
    void ViewChanged();
    QRect m_rect;
    bool m_drawn = false;
};

// "Posun": the picture follows the dragging hand, and the view moves by the
// distance at the drop.
class TShiftImage : public TInterfaceTool {
    KAVRA_CLASS(TShiftImage, TInterfaceTool)
public:
    void RegisterCursors() override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragDrop(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;

private:
    QImage m_picture;
    QPoint m_start;
    QPoint m_prev;
    bool m_startDrag = false;
    bool m_started = false;
};
