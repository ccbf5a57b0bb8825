#pragma once
// The map link tool: the controller of the map embedded in the main
// window. It draws its input through a universal renderer onto an image
// canvas device whose bitmap is the image of the map frame it is given, gets
// every input of that frame as engine messages, offers each one to its
// monitors and to its one active map tool and does the view work itself for
// what they leave, as the stand-alone map window does. Its map tools live in
// the group "LINKTOOLS", which a list of map actions fills: executing an
// action selects its tool. What happens on the map (a selection, a new view,
// a measured value, the end of a drawing) reaches the embedding component
// through its events.
#include "gis/tools/graphicform.h"

#include <functional>
#include <memory>

class TKavraActionList;

// The frame with the map image that the link tool draws into: the window
// folder implements it over a Qt widget. The frame posts its image's mouse,
// wheel, drag and resize input to its tool.
class TGraphicToolFrame : public TWindowPart {
public:
    // The image's bitmap, as large as the image; the frame makes a new one
    // when the image is resized (OnImageResizing first, so that whoever
    // paints the old one lets go of it) and when it goes.
    virtual QImage* ImageBitmap() = 0;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    // Shows what has been drawn into the bitmap so far.
    virtual void RefreshImage() = 0;
    virtual qint32 ImageCursor() const = 0;
    virtual void SetImageCursor(qint32 cursor) = 0;
    virtual bool Dragging() const = 0;
    virtual void SetDragCursor(qint32 cursor) = 0;
    // Where the mouse is, in pixels of the image.
    virtual QPoint CursorImagePos() const = 0;
    // The tool its input goes to: only a device tool is taken, any other
    // tool is ignored, none detaches the frame.
    virtual TTool* Tool() const = 0;
    virtual void SetTool(TTool* tool) = 0;
    // The owner's window is being moved or resized: the frame waits with
    // its resize until the end, which posts one.
    virtual void StartSizeMove() = 0;
    virtual void EndSizeMove() = 0;

    std::function<void()> OnImageResizing;
};

class TGraphicLinkTool;

// The group of the link tool's map tools, filled from a list of map
// actions: each tool action makes its tool, which joins the group, and
// executing the action selects that tool.
class TExtendedLinkToolGroup : public TExtendedToolGroup {
    KAVRA_CLASS(TExtendedLinkToolGroup, TExtendedToolGroup)
public:
    // Disconnects a list still bound.
    ~TExtendedLinkToolGroup() override;

    TKavraActionList* ActionList() const;
    // The same list again does nothing; another one first disconnects the
    // one bound and frees the group's tools. Then every tool action of the
    // list makes its tool, which joins the group (a device tool gets the
    // link tool's device, a monitor action's tool joins the monitors too)
    // and executing the action selects it. No tool is active afterwards.
    void SetActionList(TKavraActionList* list);
    // Every tool action of the bound list loses its tool and its execute
    // handler; no tool is active and no list is bound.
    void DisconnectActionList();
    TGraphicLinkTool* ExtLinkTool() const;

    static void DescribeClass(TClassBuilder<TExtendedLinkToolGroup>& b);
    // The action of the bound list that the group's "Actual..." properties
    // read and write: the action of the tool selected last, or the one
    // found by name; none without a list.
    TKavraAction* ListActualAction() const;
    // Only an action of the bound list is taken; anything else is none.
    void SetListActualAction(TKavraAction* action);
    // The action of the bound list whose component name is the name (any
    // case) becomes the actual one; none when there is no such action.
    void FindListActionName(const QString& name);

private:
    TKavraAction* m_listActual = nullptr;
    TKavraActionList* m_list = nullptr;
    std::weak_ptr<int> m_listAlive;
};

class TGraphicLinkTool : public TGraphicForm {
    KAVRA_CLASS(TGraphicLinkTool, TGraphicForm)
public:
    // The device (its page white), the renderer and the groups "LINKTOOLS",
    // "MONITORS" and "FRAMESELECTORS"; no window.
    TGraphicLinkTool();
    // The frame lets go of the tool and of the bitmap.
    ~TGraphicLinkTool() override;
    static void DescribeClass(TClassBuilder<TGraphicLinkTool>& b);

    // Not owned: a frame freed elsewhere reads as none. Writing a frame
    // makes this tool the frame's tool and draws into its image.
    TGraphicToolFrame* GFrame() const { return m_frame.get(); }
    void SetGFrame(TGraphicToolFrame* frame);
    TExtendedLinkToolGroup* LinkTools() const;

    std::unique_ptr<TToolForm> CreateForm() override { return nullptr; }
    void AttachDevice() override;
    // Unless idle, draws (34 to itself).
    void DoIt() override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void on_tm_Done(TKavraMessage*& message, bool& handled) override;
    void On_tm_RePaint(TKavraMessage*& message, bool& handled) override;
    void on_tm_Print(TKavraMessage*& message, bool& handled) override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    // A step of the wheel zooms in or out by the same factor, so a step up
    // and a step down bring the scale back where it was.
    void On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled) override;
    qint32 GetCursor() override;
    void SetCursor(qint32 cursor) override;
    // Finds the map tool of that name in "LINKTOOLS" and selects it; the
    // selection has happened when the write returns.
    void SetActiveToolName(const QString& name) override;
    // Also refreshes the frame's image.
    void SetElementForPattern(TElement* element) override;
    // Passed to the renderer.
    void SetNoResetReviewByElement(bool v);
    // Only a rect entity: the view shows its rectangle with a margin of 10
    // model units on every side; unless idle, the map draws again (36).
    void SetReViewByElement(TElement* element);
    void StartSizeMove();
    void EndSizeMove();

    // The embedding component's events.
    std::function<void(TElement* element)> OnSelect;
    std::function<void(double x, double y, double scale, double virtualScale)> OnProjectionChanged;
    std::function<void(double value, double value1, double area)> OnLengthChanged;
    std::function<void(double value, double value1, double area)> OnAreaChanged;
    std::function<void()> OnInterpretDone;

private:
    // The tool actions of the bound list show the active tool's check mark.
    void CheckActions();
    // A new input kept in the view (57) becomes the input of an active tool
    // that shares the map's input too.
    void ShareNewInput(TElement* input);

    TPartRef<TGraphicToolFrame> m_frame;
    quint32 m_linkTools = 0;
};

// The factor of one wheel step of the embedded map: up divides the scale
// by it, down multiplies it.
inline constexpr double kWheelStep = 1.5;

// Engine messages of the map tools.
enum : int {
    tm_ElementSelected = 7,  // data: the selected element
    tm_LengthChanged = 58,   // text: length, last segment and area, ":" between
    tm_AreaChanged = 59,     // text: area and last segment
};

// The numbers of a measuring tool's text: the parts between ":", each
// trimmed, a part that is no number 0.
QList<double> MeasuredValues(const QString& text);
