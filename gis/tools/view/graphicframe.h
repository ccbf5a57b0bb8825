#pragma once
// A small map a dialog embeds: TKavraGraphicFrame makes its own map frame
// (the window folder installs the factory of its frames; without one it has
// none), draws its input through a universal renderer onto the image canvas
// device of the frame's image and does the view work of the embedded map's
// link tool: redraw, break, show all, zoom and shift, the view fitted to an
// element (never below MinScale), an element highlighted, a thematic map
// taken over, F5 and F6. It switches no tools and leaves the wheel, the
// mouse moves and the clicks alone.
#include "gis/maptools/linktool.h"
#include "gis/tools/formtool.h"

#include <functional>
#include <memory>

class TImageCanvasDevice;
class TInterpretScript;
class TPageProjection;
class TUniversalInterpret;

using TGraphicFrameFactory = std::function<std::unique_ptr<TGraphicToolFrame>()>;
// Installs the factory of the map frames (empty: none); answers the one
// installed before.
TGraphicFrameFactory SetGraphicFrameFactory(TGraphicFrameFactory factory);

class TKavraGraphicFrame : public TKavraFrame {
    KAVRA_CLASS(TKavraGraphicFrame, TKavraFrame)
public:
    // Status bits: draw again once the running drawing has stopped; quit
    // once it has stopped.
    enum : quint16 { st_BREAK_AND_DOIT = 1024, st_DIE = 2048 };

    // The frame, then the device, the renderer, the renderer on the device
    // and the device on the frame's bitmap.
    TKavraGraphicFrame();
    ~TKavraGraphicFrame() override;
    static void DescribeClass(TClassBuilder<TKavraGraphicFrame>& b);

    // A new map frame from the installed factory, its tool this one.
    std::unique_ptr<TWindowPart> CreateFrame() override;
    TGraphicToolFrame* GFrame();
    virtual void CreateViewDevice();
    virtual void CreateViewInterpret();
    virtual void AttachInterpretDevice();
    virtual void AttachFrameBitmap();
    virtual void AfterViewCreated() { }

    TImageCanvasDevice* ImageDevice() const;
    TUniversalInterpret* Universal() const;
    TPageProjection* Projection() const;

    // A previous envelope is freed; a new element is wrapped in a new
    // envelope "Obálka", the view moves to its extent, and the envelope
    // becomes the input of the tool and of its renderer.
    void SetInput(TElement* e) override;
    // Unless idle: a redraw (34 to itself).
    void DoIt() override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // ---- view operations, as on the link tool ----
    void ShowAll();
    void SetViewAll(bool v);
    // "IN" or "OUT" (any case): the scale divided or multiplied by 1.5.
    void SetZoom(const QString& how);
    // "UP", "DOWN", "LEFT", "RIGHT" (any case): by three quarters of the view.
    void SetShiftView(const QString& where);
    // The view fitted to the element, not below MinScale (when above 0).
    void SetElementForProjection(TElement* element);
    void SetElementForPattern(TElement* element);
    void SetElementForReView(TElement* element);
    void SetElementForKillReView(TElement* element);
    void SetReViewByElement(TElement* element);
    void SetBreakReView(bool v);
    // The thematic map as the new input (57 to itself).
    void SetNewThematic(TElement* map);
    QString ActiveToolName();
    // The child tool of that name is selected in its owners (message 4);
    // this tool switches to none itself.
    void SetActiveToolName(const QString& name);
    QString ActiveToolClassName();
    void SetActiveToolClassName(const QString& name);
    qint32 PageColor() const;
    void SetPageColor(qint32 color);
    TInterpretScript* InterpretScript() const;
    void SetInterpretScript(TInterpretScript* script);
    double MinScale = 0;

    // ---- messages ----
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_Resize(bool& handled) override;
    // Esc breaks the drawing, F5 halves and F6 doubles the scale; nothing
    // while idle.
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void On_tm_Cursor(TKavraMessage*& message, bool& handled) override;
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    void on_tm_Done(TKavraMessage*& message, bool& handled) override;
    qint32 GetCursor() override;
    void SetCursor(qint32 cursor) override;

private:
    void ViewChanged();
    void ChangeProjectionTo(TElement* element);
    void FreeEnvelope();
    // The device lets go of the frame's bitmap and the frame of this tool.
    void LeaveFrame();

    quint32 m_device = 0;
    quint32 m_envelope = 0;
    quint32 m_killAfterReview = 0;
};
