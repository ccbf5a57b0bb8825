#pragma once
// The stand-alone map window: a tool owning a window with the map image, the
// image canvas device that draws into the image's bitmap and a universal
// renderer that draws the tool's input through its interpret script. The
// window only posts its input; the tool lets its monitors and its active
// map tool answer each message first and does the view work itself for what
// they leave: redraw, break, zoom, wheel zoom, pan, show all, redraw after a
// resize, the cursor and the status texts. Every change of the view ends in
// a break-and-redraw (36) and a projection-changed message (56) with the
// view's projection, both to itself, so that its monitors and its active
// tool follow the view.
#include "gis/render/devices/device.h"
#include "gis/tools/extendedform.h"

#include <QPainter>

class TPageProjection;
class TInterpretScript;
class TUniversalInterpret;

// The bitmap device of a map image: closing it shows what was drawn.
class TImageCanvasDevice : public TBitmapDevice {
    KAVRA_CLASS(TImageCanvasDevice, TBitmapDevice)
public:
    // Handles waiting messages, then posts 52 (repaint) to the owners.
    void Close() override;
};

// Engine messages of the map window.
enum : int {
    tm_EndOfPrint = 18,
    tm_Open = 24,
    tm_SaveAs = 25,
    tm_Print = 43,
    tm_NewScale = 48,
    tm_ShowAll = 49,
    tm_ChangeThematicInput = 57,
};

class TGraphicForm : public TExtendedFormTool {
    KAVRA_CLASS(TGraphicForm, TExtendedFormTool)
public:
    // Status bits of the window tool: draw again once the running drawing
    // has stopped; quit once it has stopped.
    enum : quint16 { st_BREAK_AND_DOIT = 1024, st_DIE = 2048 };

    // Makes the window (once), the device and the renderer.
    TGraphicForm();
    ~TGraphicForm() override;
    static void DescribeClass(TClassBuilder<TGraphicForm>& b);

    TGraphicToolForm* GraphicForm();
    TImageCanvasDevice* ImageDevice() const;
    TUniversalInterpret* Universal() const;
    TPageProjection* Projection() const;

    // ---- construction steps ----
    virtual void CreateDevice();
    // Points the device at the bitmap of the window's image.
    virtual void AttachDevice();
    virtual void CreateInterpret();
    virtual void AttachInterpret();
    virtual void AfterCreate() { }

    std::unique_ptr<TToolForm> CreateForm() override;
    // A previous envelope is freed; a new element is wrapped in a new
    // envelope "Obálka", the view moves to its extent, and the envelope
    // becomes the input of the tool and of its renderer.
    void SetInput(TElement* e) override;
    // Shows the window and, unless idle, draws (34 to itself).
    void DoIt() override;
    void SetVisible(bool v) override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // ---- message handlers ----
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    void on_tm_Done(TKavraMessage*& message, bool& handled) override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_ReviewByElement(TKavraMessage*& message, bool& handled) override;
    void On_tm_Resize(bool& handled) override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_Cursor(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*&, bool&) override { }
    void On_tm_MouseMove(TKavraMessage*&, bool&) override { }
    virtual void on_tm_Open(TKavraMessage*&, bool&) { }
    virtual void on_tm_SaveAs(TKavraMessage*&, bool&) { }
    virtual void on_tm_Print(TKavraMessage*&, bool&) { }
    virtual void On_tm_NewScale(TKavraMessage*&, bool&) { }
    virtual void On_tm_RePaint(TKavraMessage*& message, bool& handled);
    virtual void on_tm_ShowAll(TKavraMessage*& message, bool& handled);
    virtual void On_tm_EndOfPrint(TKavraMessage*&, bool& handled) { handled = true; }

    // ---- cursor and status texts ----
    qint32 GetCursor() override;
    void SetCursor(qint32 cursor) override;
    QString GetText() override;
    void SetText(const QString& v) override;
    QString GetText1() override;
    void SetText1(const QString& v) override;
    QString GetText2();
    void SetText2(const QString& v);

    // ---- bulk changes: idle in between ----
    void BeginUpdate() override;
    // Posts 50 when the image was resized meanwhile.
    void EndUpdate() override;

    // ---- view operations ----
    // The view to the input's extent.
    void ShowAll();
    void SetViewAll(bool v);
    // "IN" or "OUT" (any case): the scale divided or multiplied by 1.5.
    void SetZoom(const QString& how);
    // "UP", "DOWN", "LEFT", "RIGHT" (any case): by three quarters of the view.
    void SetShiftView(const QString& where);
    // Zooms to the element (not below MinScale).
    void SetElementForProjection(TElement* element);
    // Draws the element's highlight over the current picture at once.
    virtual void SetElementForPattern(TElement* element);
    // Draws only the element over the current picture.
    void SetElementForReView(TElement* element);
    void SetElementForKillReView(TElement* element);
    // The view to the element's rectangle, then 36.
    void SetReViewByElement(TElement* element);
    void SetBreakReView(bool v);
    // Frees the window; the tool has none afterwards.
    void SetFreeForm(bool v);

    QString ActiveToolName();
    virtual void SetActiveToolName(const QString& name);
    QString ActiveToolClassName();
    void SetActiveToolClassName(const QString& name);
    qint32 PageColor() const;
    void SetPageColor(qint32 color);
    TInterpretScript* InterpretScript() const;
    void SetInterpretScript(TInterpretScript* script);
    double MinScale() const { return m_minScale; }
    void SetMinScale(double v) { m_minScale = v; }

protected:
    // A tool that draws into a frame someone else owns (the embedded map):
    // no window is made.
    struct TNoWindow { };
    explicit TGraphicForm(TNoWindow);
    // Any view change: 36 and 56 with the projection, both to itself.
    void ViewChanged();
    void ChangeProjectionTo(TElement* element);
    // The scale times the factor, the model point under the wheel's cursor
    // kept under it; then 36 and 56. Nothing when already handled.
    void WheelZoom(TKavraMessage* message, bool& handled, double factor);

private:
    void FreeEnvelope();
    void CloseWindow();

    quint32 m_device = 0;
    quint32 m_envelope = 0;
    quint32 m_killAfterReview = 0;
    int m_imageW = 0;
    int m_imageH = 0;
    double m_minScale = 0;
};
