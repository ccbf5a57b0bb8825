/*
 * Runs an embedded map view as a message-driven tool. The constructor joins frame, drawing device,
 * renderer and bitmap, and each input element is wrapped in an envelope before the base class
 * receives it. Most view commands change the projection first and then post a redraw to the tool
 * itself, which is skipped while the tool is idle. A redraw or quit that arrives during a drawing
 * is deferred through a status bit, and on_tm_Done finishes it once the renderer reports. Device,
 * envelope and the element to be freed are held as numeric handles and looked up when needed.
 */
#include "gis/tools/view/graphicframe.h"

#include "core/model/registry.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/mapview.h"

namespace graphicframe {

const char* const kUnit = "t_KavraGraphicFrame";
enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117 };

TGraphicFrameFactory& InstalledFrames()
{
    static TGraphicFrameFactory factory;
    return factory;
}

}  // namespace graphicframe

TGraphicFrameFactory SetGraphicFrameFactory(TGraphicFrameFactory factory)
{
    // The moved-from function is left in an unspecified state, so the next line must assign it
    // before anyone can call it.
    TGraphicFrameFactory previous = std::move(graphicframe::InstalledFrames());
    graphicframe::InstalledFrames() = std::move(factory);
    return previous;
}

KAVRA_IMPLEMENT(TKavraGraphicFrame, graphicframe::kUnit)

void TKavraGraphicFrame::DescribeClass(TClassBuilder<TKavraGraphicFrame>& b)
{
    using E = TKavraGraphicFrame;
    b.prop("ActiveToolName", &E::ActiveToolName, &E::SetActiveToolName).never();
    b.prop("ActiveToolClassName", &E::ActiveToolClassName, &E::SetActiveToolClassName).never();
    // Write-only properties serve as commands: assigning one by name runs its setter, and there is
    // no value to read back.
    b.writeOnly("NewThematic", &E::SetNewThematic).never();
    b.prop("PageColor", &E::PageColor, &E::SetPageColor);
    b.readOnly("Projection", &E::Projection).never();
    b.prop("InterpretScript", &E::InterpretScript, &E::SetInterpretScript).never();
    b.writeOnly("BreakReView", &E::SetBreakReView).never();
    b.writeOnly("ElementForReView", &E::SetElementForReView).never();
    b.writeOnly("ElementForKillReView", &E::SetElementForKillReView).never();
    b.writeOnly("ElementForProjection", &E::SetElementForProjection).never();
    b.writeOnly("ElementForPattern", &E::SetElementForPattern).never();
    b.writeOnly("ReViewByElement", &E::SetReViewByElement).never();
    b.writeOnly("ShiftView", &E::SetShiftView).never();
    b.writeOnly("Zoom", &E::SetZoom).never();
    b.writeOnly("ViewAll", &E::SetViewAll).never();
    // MinScale is a plain field without accessors, so two lambdas stand in for them.
    b.prop(
        "MinScale", [](E* e) { return e->MinScale; }, [](E* e, double v) { e->MinScale = v; });
}

TKavraGraphicFrame::TKavraGraphicFrame()
{
    // The order matters: the renderer can be given a device only when both exist, and the bitmap
    // comes from the frame and goes to the device. Virtual calls in a constructor run this class's
    // versions, so a subclass's overrides of these steps take no part here.
    aFrame();
    CreateViewDevice();
    CreateViewInterpret();
    AttachInterpretDevice();
    AttachFrameBitmap();
    AfterViewCreated();
}

TKavraGraphicFrame::~TKavraGraphicFrame()
{
    // The frame holds a callback that captures this tool, so the two are separated before the
    // tool's members go.
    LeaveFrame();
    FreeEnvelope();
}

std::unique_ptr<TWindowPart> TKavraGraphicFrame::CreateFrame()
{
    // Calling an empty std::function throws, so a missing factory is answered with no frame
    // instead.
    if (!graphicframe::InstalledFrames()) return nullptr;
    std::unique_ptr<TGraphicToolFrame> frame = graphicframe::InstalledFrames()();
    if (!frame) return nullptr;
    frame->SetTool(this);
    // The old bitmap goes: nothing may paint it any more.
    frame->OnImageResizing = [this] {
        // The device is looked up when the callback runs, not when it is set, because the frame is
        // made before the device. On_tm_Resize attaches the new bitmap afterwards.
        if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    };
    return frame;
}

TGraphicToolFrame* TKavraGraphicFrame::GFrame() { return dynamic_cast<TGraphicToolFrame*>(aFrame()); }

// Runs on quitting and again in the destructor, so each step checks what is still there. The
// frame's tool is cleared only if it is still this one; another tool that has taken the frame over
// keeps it.
void TKavraGraphicFrame::LeaveFrame()
{
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    if (TGraphicToolFrame* frame = GFrame()) {
        frame->OnImageResizing = nullptr;
        if (frame->Tool() == this) frame->SetTool(nullptr);
    }
}

void TKavraGraphicFrame::CreateViewDevice() { m_device = mapview::NewImageDevice(*this); }

void TKavraGraphicFrame::CreateViewInterpret() { SetInterpret(new TUniversalInterpret()); }

void TKavraGraphicFrame::AttachInterpretDevice()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

void TKavraGraphicFrame::AttachFrameBitmap()
{
    if (TGraphicToolFrame* frame = GFrame())
        mapview::AttachBitmap(*this, ImageDevice(), frame->ImageBitmap());
}

TImageCanvasDevice* TKavraGraphicFrame::ImageDevice() const { return mapview::ImageDevice(m_device); }

TUniversalInterpret* TKavraGraphicFrame::Universal() const
{
    return dynamic_cast<TUniversalInterpret*>(Interpret());
}

TPageProjection* TKavraGraphicFrame::Projection() const { return mapview::Projection(*this); }

void TKavraGraphicFrame::FreeEnvelope() { mapview::FreeEnvelope(*this, m_envelope); }

void TKavraGraphicFrame::ChangeProjectionTo(TElement* element) { mapview::FitView(*this, element); }

// The old envelope is freed first, since m_envelope can hold only one handle. Null input leaves
// the tool with no envelope and passes null on to the base class.
void TKavraGraphicFrame::SetInput(TElement* e)
{
    FreeEnvelope();
    if (!e) {
        TKavraFrame::SetInput(nullptr);
        return;
    }
    m_envelope = mapview::WrapInEnvelope(*this, e);
    TKavraFrame::SetInput(ElementFromHandle(m_envelope));
}

void TKavraGraphicFrame::DoIt()
{
    if (!Idle()) PostMsg(tm_ReView, this, nullptr, false);
}

void TKavraGraphicFrame::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // The base class goes first and only what it leaves unhandled is treated here. It receives the
    // message pointer by reference and may change it, hence the null check after the call.
    TKavraFrame::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_ShowAll:
        ShowAll();
        handled = true;
        // The view has been fitted even when the tool is idle; only the redraw is left out.
        if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
        break;
    case tm_Repaint:
        handled = true;
        if (TGraphicToolFrame* frame = GFrame()) frame->RefreshImage();
        break;
    case tm_ProjectionChanged:
        handled = true;
        break;
    case tm_ChangeThematicInput:
        handled = true;
        mapview::ChangeInputKeepingView(*this, message->Data());
        break;
    default:
        break;
    }
}

// ---- drawing, break and quit

void TKavraGraphicFrame::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    if (Idle()) return;
    TInterpret* interpret = Interpret();
    // While a drawing runs, this request is not carried out here: the redraw bit goes along with
    // the call, and on_tm_Done starts the new drawing through DoIt.
    if (mapview::DeferWhileDrawing(*this, interpret, st_BREAK_AND_DOIT)) {
        handled = true;
        return;
    }
    if (TDevice* device = Device()) device->SetXorMode(false);
    TKavraFrame::On_tm_Review(message, handled);
    handled = true;
    // A redraw or quit may have been requested while the base class was drawing. The message is
    // posted through the renderer because on_tm_Done acts only on a sender that is a
    // TUniversalInterpret.
    if (interpret && (StatusBit(st_BREAK_AND_DOIT) || StatusBit(st_DIE)))
        interpret->PostMsg(tm_Done, this, nullptr, false);
    ProcessPendingMessages();
    // The handle is cleared before the element is freed, so it can't be looked up again. The
    // element is freed only when this very message carried it.
    if (TElement* kill = ElementFromHandle(m_killAfterReview)) {
        m_killAfterReview = 0;
        if (message && message->Data() == kill) FreeElement(kill);
    }
}

void TKavraGraphicFrame::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    handled = true;
    if (!message || !dynamic_cast<TUniversalInterpret*>(message->Sender())) return;
    // Quitting wins over redrawing when both bits are set. Each bit is cleared before its action,
    // so a later tm_Done doesn't repeat it.
    if (StatusBit(st_DIE)) {
        SetStatusBit(st_DIE, false);
        LeaveFrame();
        TTool::on_tm_QuitTask(message, handled);
    } else if (StatusBit(st_BREAK_AND_DOIT)) {
        SetStatusBit(st_BREAK_AND_DOIT, false);
        DoIt();
    }
}

void TKavraGraphicFrame::on_tm_QuitTask(TKavraMessage*& message, bool& handled)
{
    // Quitting during a drawing is put off under st_DIE; on_tm_Done then takes the same two steps
    // as below.
    if (mapview::DeferWhileDrawing(*this, Interpret(), st_DIE)) {
        handled = true;
        return;
    }
    LeaveFrame();
    TTool::on_tm_QuitTask(message, handled);
}

void TKavraGraphicFrame::On_tm_Resize(bool& handled)
{
    handled = true;
    // The frame's bitmap is attached even while idle, because the resizing callback has taken the
    // old one from the device.
    AttachFrameBitmap();
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TKavraGraphicFrame::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (Idle() || !key) return;
    switch (key->FKey) {
    case graphicframe::kEsc:
        PostMsg(tm_BreakInterpret, this, nullptr, false);
        handled = true;
        return;
    case graphicframe::kF5:
    case graphicframe::kF6:
        // The scale is a denominator-like number: smaller means closer. From 10000, F5 gives 5000
        // and F6 gives 20000.
        SetScale(key->FKey == graphicframe::kF5 ? Scale() / 2 : Scale() * 2);
        ViewChanged();
        handled = true;
        return;
    default:
        return;
    }
}

void TKavraGraphicFrame::On_tm_Cursor(TKavraMessage*& message, bool& handled)
{
    if (auto* cursor = dynamic_cast<TKavraCursorEvent*>(message)) {
        SetCursor(cursor->FCursor);
        handled = true;
    }
}

qint32 TKavraGraphicFrame::GetCursor()
{
    TGraphicToolFrame* frame = GFrame();
    return frame ? frame->ImageCursor() : 0;
}

void TKavraGraphicFrame::SetCursor(qint32 cursor)
{
    TGraphicToolFrame* frame = GFrame();
    if (!frame) return;
    // During a drag the drag cursor is the one set, while GetCursor reads the image cursor in
    // either case.
    if (frame->Dragging())
        frame->SetDragCursor(cursor);
    else
        frame->SetImageCursor(cursor);
}

// ---- view

void TKavraGraphicFrame::ViewChanged() { mapview::PostViewChanged(*this); }

void TKavraGraphicFrame::ShowAll()
{
    if (TElement* input = Input()) ChangeProjectionTo(input);
}

void TKavraGraphicFrame::SetViewAll(bool v)
{
    // Only true acts; writing false to the property changes nothing.
    if (!v) return;
    ShowAll();
    if (!Idle()) ViewChanged();
}

void TKavraGraphicFrame::SetZoom(const QString& how)
{
    // Idle is tested first, so an idle tool keeps its scale. A word StepZoom rejects posts no
    // redraw.
    if (!Idle() && mapview::StepZoom(*this, how)) ViewChanged();
}

void TKavraGraphicFrame::SetShiftView(const QString& where)
{
    if (!Idle() && mapview::ShiftView(*this, where)) ViewChanged();
}

void TKavraGraphicFrame::SetElementForProjection(TElement* element)
{
    if (!Input() || !element) return;
    ChangeProjectionTo(element);
    // Fitting a tiny element would zoom in very far, so the scale is raised afterwards. With
    // MinScale 2000, a fitted scale of 500 becomes 2000; zero or a negative MinScale sets no
    // limit.
    if (MinScale > 0 && Scale() < MinScale) SetScale(MinScale);
    if (!Idle()) ViewChanged();
}

void TKavraGraphicFrame::SetElementForPattern(TElement* element)
{
    if (!element || !Device()) return;
    // The highlight is drawn straight onto the device without a redraw message, so the frame must
    // be told to refresh its image.
    mapview::DrawHighlight(*this, element);
    if (TGraphicToolFrame* frame = GFrame()) frame->RefreshImage();
    ProcessPendingMessages();
}

void TKavraGraphicFrame::SetElementForReView(TElement* element)
{
    if (!Idle()) PostMsg(tm_ReView, this, element, false);
}

void TKavraGraphicFrame::SetElementForKillReView(TElement* element)
{
    if (Idle()) return;
    // The handle is recorded before posting, and On_tm_Review compares it with the message's
    // element. An idle tool records nothing and leaves the element alone.
    m_killAfterReview = ElementHandle(element);
    PostMsg(tm_ReView, this, element, true);
}

void TKavraGraphicFrame::SetReViewByElement(TElement* element)
{
    // The view moves even while idle; only the redraw depends on the idle state.
    if (mapview::ViewToElement(*this, element) && !Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TKavraGraphicFrame::SetBreakReView(bool)
{
    TInterpret* interpret = Interpret();
    // The value written is ignored: any assignment asks a busy renderer to stop, and a renderer at
    // rest is left untouched.
    if (interpret && interpret->Busy()) interpret->SetBreakWork(true);
}

void TKavraGraphicFrame::SetNewThematic(TElement* map)
{
    PostMsg(tm_ChangeThematicInput, this, map, false);
    // Pending messages are processed at once, so the caller need not wait for the message loop
    // before the new input is taken up.
    ProcessPendingMessages();
}

QString TKavraGraphicFrame::ActiveToolName() { return mapview::ActiveToolName(*this); }

void TKavraGraphicFrame::SetActiveToolName(const QString& name) { mapview::SelectToolByName(*this, name); }

QString TKavraGraphicFrame::ActiveToolClassName() { return mapview::ActiveToolClassName(*this); }

void TKavraGraphicFrame::SetActiveToolClassName(const QString& name)
{
    mapview::SelectToolByClassName(*this, name);
}

qint32 TKavraGraphicFrame::PageColor() const { return mapview::PageColor(*this); }

void TKavraGraphicFrame::SetPageColor(qint32 color) { mapview::SetPageColor(*this, color); }

TInterpretScript* TKavraGraphicFrame::InterpretScript() const
{
    TUniversalInterpret* universal = Universal();
    return universal ? universal->Script() : nullptr;
}

void TKavraGraphicFrame::SetInterpretScript(TInterpretScript* script)
{
    TUniversalInterpret* universal = Universal();
    // A null script is ignored, so the renderer keeps the one it has.
    if (universal && script) universal->SetScript(script);
}
