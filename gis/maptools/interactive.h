#pragma once
// The interactive map tools the user picks from the map's tool bar: the
// base of the map tools and the two view tools of the embedded map. The
// zoom window drags a rectangle to zoom to or clicks to centre the map;
// the pan tool drags the map picture with the hand. Both post their view
// changes to their owners (the link tool's group, which hands them to the
// link tool): 36 to draw again and 56 with the new projection.
#include "gis/tools/interaction.h"

#include <QImage>
#include <QRect>

// The base of the interactive map tools: an interface tool with an icon
// name and the script's selection.
class TInteractiveTool : public TInterfaceTool {
    KAVRA_CLASS(TInteractiveTool, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TInteractiveTool>& b);
    QString Icon;

protected:
    // After a finished zoom or pan a tool standing in for another one (a
    // flash tool) hands the map back: message 4 with that tool.
    void FlashReturn();
};

// "Změna výřezu": a dragged rectangle becomes the view, a click centres it.
class TStandardViewer : public TInteractiveTool {
    KAVRA_CLASS(TStandardViewer, TInteractiveTool)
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
class TShiftImage : public TInteractiveTool {
    KAVRA_CLASS(TShiftImage, TInteractiveTool)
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
