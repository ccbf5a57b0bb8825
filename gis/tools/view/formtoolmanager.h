#pragma once
// The stand-alone map window: TFormToolManager owns the window "Zobrazovač"
// (imagewindow.h), draws its input through a universal renderer onto the
// image canvas device of the window's image, shows the pointer's model
// coordinates and the scale in the window's labels, lists its tools in the
// menu "&Nástroje" and routes the window's input to the one active tool
// first; what that tool leaves, the manager answers itself: redraw, break,
// wheel zoom about the pointer, keys, the scale dialog, show all, resize,
// printing, quick view. Every manager makes its rectangle-zoom tool
// TViewer at once. Scripts make managers by class name; one that is to
// print once drawn (CloseAfterPrinting) prints after its first drawing and
// quits when the printing has ended.
#include "gis/maptools/interactive.h"
#include "gis/tools/view/imagewindow.h"

class TImageCanvasDevice;
class TInterpretScript;
class TPageProjection;
class TUniversalInterpret;

class TFormToolManager : public TInteractiveTool {
    KAVRA_CLASS(TFormToolManager, TInteractiveTool)
public:
    // Status bits: draw again once the running drawing has stopped; quit
    // once it has stopped.
    enum : quint16 { st_BREAK_AND_DOIT = 1024, st_DIE = 2048 };

    // The window, the device drawing into its image, the renderer and the
    // viewer, in this order.
    TFormToolManager();
    ~TFormToolManager() override;
    static void DescribeClass(TClassBuilder<TFormToolManager>& b);

    // ---- construction steps ----
    virtual void CreateForm();
    virtual void CreateDevice();
    // Points the device at the bitmap of the window's image and sets its
    // page up for the image's size.
    virtual void AttachBitmap();
    virtual void CreateInterpret();
    virtual void AttachInterpretDevice();
    virtual void CreateViewer();

    TImageToolWindow* Form() const { return m_form.get(); }
    TImageCanvasDevice* ImageDevice() const;
    TUniversalInterpret* Universal() const;
    TPageProjection* Projection() const;

    // ---- the tools ----
    // Takes the tool in: it draws on the manager's device, knows its
    // manager, gets a menu item and becomes the active tool (without being
    // activated).
    virtual void SetNextTool(TInteractiveTool* tool);
    // With a menu item of the tool's class name, captioned with its name,
    // whose click selects it.
    TTool* AddTool(TTool* tool) override;
    TTool* InsertTool(int index, TTool* tool) override;
    void RemoveTool(TTool* tool) override;
    void FreeTool(TTool* tool) override;
    // Frees every tool once.
    void FreeTools();
    void SetActiveToolIndex(int index) override;
    QString ActiveToolName();
    void SetActiveToolName(const QString& name);
    QString ActiveToolClassName();
    void SetActiveToolClassName(const QString& name);
    // Deactivates the active tool and activates this one on the manager's
    // device and input; its class is checked in the menu and the image
    // shows its cursor.
    void SelectTool(TInteractiveTool* tool);

    // ---- the window ----
    int Left() const;
    void SetLeft(int v);
    int Top() const;
    void SetTop(int v);
    int Width() const;
    void SetWidth(int v);
    int Height() const;
    void SetHeight(int v);
    QString Caption() const;
    void SetCaption(const QString& v);
    bool Visible() const;
    // Also sets the device's page up for the image.
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    qint32 FormCursor() const;
    void SetFormCursor(qint32 cursor);
    void SetFreeForm(bool v);
    // The picture of the window's image from or into a file (its format by
    // the name's suffix). A failure is told to the user.
    void SetLoadFromFile(const QString& fileName);
    void SetSaveToFile(const QString& fileName);
    // true hides the window's menus but the view's and selects the viewer;
    // false shows them.
    void SetSimpleMenu(bool v);
    bool QuickView() const { return m_quickView; }
    void SetQuickView(bool v);
    bool Tile() const;
    void SetTile(bool v);
    void SetPrinterChanged(bool v);

    // ---- the view ----
    qint32 PageColor() const;
    void SetPageColor(qint32 color);
    TInterpretScript* InterpretScript() const;
    void SetInterpretScript(TElement* script);
    void SetBreakReView(bool v);
    void SetElementForReView(TElement* element);
    void SetElementForKillReView(TElement* element);
    // The view to the input's extent.
    void ShowAll();

    // A previous envelope is freed; a new element is wrapped in a new
    // envelope "Obálka", the view fits it, and the envelope becomes the
    // input of the manager and of its renderer; then the main tool runs
    // the window's transparency script.
    void SetInput(TElement* e) override;
    // Shows the window and draws (34 to itself).
    void DoIt() override;

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    void on_tm_Done(TKavraMessage*& message, bool& handled) override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_Resize(TKavraMessage*& message, bool& handled) override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled) override;
    virtual void on_tm_ToolSelected(TKavraMessage*& message, bool& handled);
    virtual void on_tm_Print(TKavraMessage*& message, bool& handled);
    virtual void On_tm_QuickView(TKavraMessage*& message, bool& handled);
    virtual void On_tm_RePaint(TKavraMessage*& message, bool& handled);
    virtual void On_tm_NewScale(TKavraMessage*& message, bool& handled);
    virtual void on_tm_ShowAll(TKavraMessage*& message, bool& handled);
    virtual void On_tm_EndOfPrint(TKavraMessage*& message, bool& handled);

    int NextToolIndex = -1;
    bool CloseAfterPrinting = false;
    QString PrintToFileName;
    bool SilentMode = false;
    QString OnPrinterChangedScript;

private:
    void FreeEnvelope();
    void FreeWindow();
    void ChangeProjectionTo(TElement* element);
    void WheelZoom(TKavraMessage* message, bool& handled, double factor);
    void ShowScale();

    std::unique_ptr<TImageToolWindow> m_form;
    quint32 m_device = 0;
    quint32 m_envelope = 0;
    bool m_quickView = false;
    bool m_printedOnce = false;
};

// "Prohlížeč": the manager's rectangle zoom. A rectangle dragged with the
// left button becomes the view; a click (or a drag of two pixels or less,
// or one towards the upper left) centres the view on the release point.
class TViewer : public TInteractiveTool {
    KAVRA_CLASS(TViewer, TInteractiveTool)
public:
    TViewer();
    // The viewer keeps its name whatever it is given.
    void SetName(const QString& name) override;
    qint32 Cursor() override { return 16; }
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;
    // Esc breaks the drawing, F5 halves and F6 doubles the scale; the key
    // stays unhandled, so that the manager answers it too.
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;

    // Left, top, right and bottom in pixels of the image, as dragged.
    QRect ShiftRect() const { return m_rect; }

private:
    void DrawRect();
    void Stretch(TKavraMouseEvent* m);
    // The view to the rectangle, or centred on the release point.
    void Release(TKavraMouseEvent* m);
    QRect m_rect;
    bool m_drawn = false;
    bool m_pressed = false;
};
