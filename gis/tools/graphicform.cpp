/*
 * Turns messages and property writes into changes of the page projection and then posts a redraw
 * instead of drawing on the spot. Messages are also handled while a drawing runs, so a redraw or
 * quit that arrives meanwhile is kept as a status bit and taken up by on_tm_Done once the renderer
 * has stopped. The device draws into a bitmap that belongs to the window, so it must let go of it
 * before the bitmap is replaced or the window freed, and AttachDevice gives it the new one.
 * Between BeginUpdate and EndUpdate the tool is idle and asks for no redraw. Without a window the
 * methods that need one do nothing or return an empty value.
 */
#include "gis/tools/graphicform.h"

#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/tools/mapview.h"

#include <algorithm>

namespace {

const char* const kUnit = "t_GraphicForm";

// These are Windows virtual-key codes, compared with FKey of the key event in On_tm_Keydown.
enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117, kF7 = 118 };

}  // namespace

KAVRA_IMPLEMENT(TImageCanvasDevice, kUnit)
KAVRA_IMPLEMENT(TGraphicForm, kUnit)

// ---- the image canvas device

void TImageCanvasDevice::Close()
{
    // The base class closes first, so the repaint is posted only for a finished drawing;
    // On_tm_RePaint answers it by refreshing the window's image.
    TBitmapDevice::Close();
    ProcessPendingMessages();
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

// ---- the map window tool

void TGraphicForm::DescribeClass(TClassBuilder<TGraphicForm>& b)
{
    // Text access by name, such as SetPropertyStringByName, depends on these names. The write-only
    // entries act as commands: writing "IN" to Zoom runs SetZoom, and no value can be read back.
    b.writeOnly("NextTool", [](TGraphicForm*, TTool*) {}).never();
    b.prop("ActiveToolName", &TGraphicForm::ActiveToolName, &TGraphicForm::SetActiveToolName).never();
    b.prop("ActiveToolClassName", &TGraphicForm::ActiveToolClassName, &TGraphicForm::SetActiveToolClassName)
        .never();
    b.prop("PageColor", &TGraphicForm::PageColor, &TGraphicForm::SetPageColor);
    b.readOnly("Projection", &TGraphicForm::Projection).never();
    b.prop("InterpretScript", &TGraphicForm::InterpretScript, &TGraphicForm::SetInterpretScript).never();
    b.writeOnly("BreakReView", &TGraphicForm::SetBreakReView).never();
    b.writeOnly("ElementForReView", &TGraphicForm::SetElementForReView).never();
    b.writeOnly("ElementForKillReView", &TGraphicForm::SetElementForKillReView).never();
    b.writeOnly("ElementForProjection", &TGraphicForm::SetElementForProjection).never();
    b.writeOnly("ElementForPattern", &TGraphicForm::SetElementForPattern).never();
    b.writeOnly("ReViewByElement", &TGraphicForm::SetReViewByElement).never();
    b.writeOnly("ShiftView", &TGraphicForm::SetShiftView).never();
    b.writeOnly("Zoom", &TGraphicForm::SetZoom).never();
    b.writeOnly("ViewAll", &TGraphicForm::SetViewAll).never();
    b.writeOnly("FreeForm", &TGraphicForm::SetFreeForm).never();
    b.prop("MinScale", &TGraphicForm::MinScale, &TGraphicForm::SetMinScale);
    b.prop("Text2", &TGraphicForm::GetText2, &TGraphicForm::SetText2).never();
}

TGraphicForm::TGraphicForm()
{
    // The window comes first because AttachDevice needs its bitmap, and the device comes before
    // AttachInterpret, which hands it to the renderer. Virtual calls made here reach this class's
    // versions, not the overrides of a derived class.
    Form();
    CreateDevice();
    AttachDevice();
    CreateInterpret();
    AttachInterpret();
    AfterCreate();
}

TGraphicForm::TGraphicForm(TNoWindow)
{
    CreateDevice();
    AttachDevice();
    CreateInterpret();
    AttachInterpret();
    AfterCreate();
}

TGraphicForm::~TGraphicForm()
{
    // The device lets go of the window's bitmap and the window goes while
    // this tool is whole.
    if (TGraphicToolForm* form = dynamic_cast<TGraphicToolForm*>(FormIfMade()))
        form->OnImageResizing = nullptr;
    // The resize callback captures this tool, so it is cleared before the window goes.
    CloseWindow();
    FreeEnvelope();
}

// Null when there is no window or it is of another kind, so callers test the result each time.
TGraphicToolForm* TGraphicForm::GraphicForm() { return dynamic_cast<TGraphicToolForm*>(Form()); }

TImageCanvasDevice* TGraphicForm::ImageDevice() const { return mapview::ImageDevice(m_device); }

TUniversalInterpret* TGraphicForm::Universal() const
{
    return dynamic_cast<TUniversalInterpret*>(Interpret());
}

TPageProjection* TGraphicForm::Projection() const { return mapview::Projection(*this); }

std::unique_ptr<TToolForm> TGraphicForm::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
    // With no factory, or one that makes no graphic form, the tool is left without a window.
    if (!factory) return nullptr;
    std::unique_ptr<TToolForm> form = factory->CreateForm(TFormKind::Graphic);
    if (!form) return nullptr;
    form->SetKeyPreview(true);
    BindFormEvents(*form);
    form->SetTool(this);
    form->SetIsPossibleToClose(false);
    if (auto* graphic = dynamic_cast<TGraphicToolForm*>(form.get())) {
        // The old bitmap goes: nothing may paint it any more.
        graphic->OnImageResizing = [this] {
            // The device is looked up when the callback runs, not when it is bound. It stays
            // without a bitmap until AttachDevice runs again.
            if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
        };
    }
    return form;
}

void TGraphicForm::CreateDevice() { m_device = mapview::NewImageDevice(*this); }

void TGraphicForm::AttachDevice()
{
    // Can be called repeatedly: the window may hold a different bitmap after each resize.
    if (TGraphicToolForm* form = GraphicForm())
        mapview::AttachBitmap(*this, ImageDevice(), form->ImageBitmap());
}

void TGraphicForm::CreateInterpret() { SetInterpret(new TUniversalInterpret()); }

void TGraphicForm::AttachInterpret()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

void TGraphicForm::FreeEnvelope() { mapview::FreeEnvelope(*this, m_envelope); }

// Moves the view only; asking for a redraw is left to the callers. An element without a rectangle
// leaves centre and scale as they were.
void TGraphicForm::ChangeProjectionTo(TElement* element) { mapview::FitView(*this, element); }

void TGraphicForm::SetInput(TElement* e)
{
    // The old envelope goes even when the new input is null. The element it wrapped is not freed
    // with it.
    FreeEnvelope();
    if (!e) {
        TExtendedFormTool::SetInput(nullptr);
        return;
    }
    m_envelope = mapview::WrapInEnvelope(*this, e);
    // Input() therefore returns the envelope, and the caller's element is found inside it.
    TExtendedFormTool::SetInput(ElementFromHandle(m_envelope));
}

void TGraphicForm::DoIt()
{
    SetVisible(true);
    // The drawing starts when the posted message is handled, so this returns before anything is
    // drawn.
    if (!Idle()) PostMsg(tm_ReView, this, nullptr, false);
}

void TGraphicForm::SetVisible(bool v)
{
    TExtendedFormTool::SetVisible(v);
    AttachDevice();
}

void TGraphicForm::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // The base class may take the message or clear the pointer, hence both tests after it.
    TExtendedFormTool::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_EndOfPrint:
        On_tm_EndOfPrint(message, handled);
        break;
    // The open, save, print and new-scale handlers are empty in this class and leave handled
    // false; a derived class takes these messages by overriding them.
    case tm_Open:
        on_tm_Open(message, handled);
        break;
    case tm_SaveAs:
        on_tm_SaveAs(message, handled);
        break;
    case tm_Print:
        on_tm_Print(message, handled);
        break;
    case tm_NewScale:
        On_tm_NewScale(message, handled);
        break;
    case tm_ShowAll:
        on_tm_ShowAll(message, handled);
        break;
    case tm_Repaint:
        On_tm_RePaint(message, handled);
        break;
    case tm_ChangeThematicInput:
        handled = true;
        // Unlike SetInput, this keeps a view already chosen: centre 1111, 2222 at scale 1234
        // survives the new input. A centre of 0, 0 counts as no view yet and moves to the input.
        mapview::ChangeInputKeepingView(*this, message->Data());
        break;
    default:
        break;
    }
}

// ---- drawing, break and quit

void TGraphicForm::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    if (Idle()) return;
    TInterpret* interpret = Interpret();
    // Only the bit is kept, not the request. Several requests during one drawing thus end in a
    // single restart, which DoIt posts without an element.
    if (mapview::DeferWhileDrawing(*this, interpret, st_BREAK_AND_DOIT)) {
        handled = true;
        return;
    }
    // In xor mode the map would be combined with the pixels already there instead of covering
    // them.
    if (TDevice* device = Device()) device->SetXorMode(false);
    // Messages are handled during this call, so the restart and quit bits may be set after it
    // though they were clear before.
    TExtendedFormTool::On_tm_Review(message, handled);
    handled = true;
    // A drawing broken off does not report done itself: the restart or the
    // quit it was broken for must not wait for a report that never comes.
    if (interpret && (StatusBit(st_BREAK_AND_DOIT) || StatusBit(st_DIE)))
        interpret->PostMsg(tm_Done, this, nullptr, false);
    if (TTool* active = GetActiveTool()) PostMsg(tm_ReView, active, nullptr, false);
    ProcessPendingMessages();
    // The sender here is the tool, so on_tm_Done ignores this report; only one sent by the
    // renderer leads to a restart or quit.
    PostMsg(tm_Done, nullptr, this, false);
    if (TElement* kill = ElementFromHandle(m_killAfterReview)) {
        // Cleared before the element is freed, so it is not freed twice. The comparison with the
        // message's data keeps a redraw of something else from freeing it.
        m_killAfterReview = 0;
        if (message && message->Data() == kill) FreeElement(kill);
    }
}

void TGraphicForm::On_tm_ReviewByElement(TKavraMessage*& message, bool& handled)
{
    if (Idle()) return;
    TInterpret* interpret = Interpret();
    // If a drawing is running, the restart redraws the whole map, not just this element.
    if (mapview::DeferWhileDrawing(*this, interpret, st_BREAK_AND_DOIT)) {
        handled = true;
        return;
    }
    if (TDevice* device = Device()) device->SetXorMode(false);
    TExtendedFormTool::On_tm_ReviewByElement(message, handled);
    handled = true;
    ProcessPendingMessages();
    PostMsg(tm_Done, nullptr, this, false);
}

void TGraphicForm::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    handled = true;
    if (!message || !dynamic_cast<TUniversalInterpret*>(message->Sender())) return;
    // Quit is tested first: when both bits are set, the window goes and no new drawing starts.
    if (StatusBit(st_DIE)) {
        SetStatusBit(st_DIE, false);
        CloseWindow();
        // The qualified call goes straight to TTool and passes by the deferral in this class's own
        // handler.
        TTool::on_tm_QuitTask(message, handled);
    } else if (StatusBit(st_BREAK_AND_DOIT)) {
        SetStatusBit(st_BREAK_AND_DOIT, false);
        DoIt();
    }
}

void TGraphicForm::on_tm_QuitTask(TKavraMessage*& message, bool& handled)
{
    // Freeing the window now would take the bitmap away from a drawing still in progress;
    // on_tm_Done finishes the quit later.
    if (mapview::DeferWhileDrawing(*this, Interpret(), st_DIE)) {
        handled = true;
        return;
    }
    CloseWindow();
    TTool::on_tm_QuitTask(message, handled);
}

void TGraphicForm::CloseWindow()
{
    // The bitmap is part of the window, so the device must drop it first.
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    FreeWindow();
}

void TGraphicForm::On_tm_Resize(bool& handled)
{
    handled = true;
    // The device gets the new bitmap before the redraw is posted, so the drawing goes into an
    // image of the new size.
    AttachDevice();
    if (TGraphicToolForm* form = GraphicForm()) {
        m_imageW = form->ImageWidth();
        m_imageH = form->ImageHeight();
    }
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TGraphicForm::On_tm_RePaint(TKavraMessage*&, bool& handled)
{
    handled = true;
    // Only shows the existing bitmap again; the map is not redrawn.
    if (TGraphicToolForm* form = GraphicForm()) form->RefreshImage();
}

// ---- view

void TGraphicForm::ViewChanged() { mapview::PostViewChanged(*this); }

void TGraphicForm::ShowAll()
{
    if (TElement* input = Input()) ChangeProjectionTo(input);
}

void TGraphicForm::on_tm_ShowAll(TKavraMessage*&, bool& handled)
{
    ShowAll();
    handled = true;
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TGraphicForm::SetViewAll(bool v)
{
    if (!v) return;
    // The view moves even while idle; only the announcement is held back.
    ShowAll();
    if (!Idle()) ViewChanged();
}

void TGraphicForm::SetZoom(const QString& how)
{
    // A smaller scale is a closer view: from 3000, "IN" gives 2000 and "OUT" gives 4500. An
    // unknown word changes nothing and posts nothing.
    if (!Idle() && mapview::StepZoom(*this, how)) ViewChanged();
}

void TGraphicForm::SetShiftView(const QString& where)
{
    // With a view 400 wide, "LEFT" moves the centre by -300 in X; "UP" raises Y. Unknown words are
    // ignored.
    if (!Idle() && mapview::ShiftView(*this, where)) ViewChanged();
}

void TGraphicForm::SetElementForProjection(TElement* element)
{
    if (!Input() || !element) return;
    ChangeProjectionTo(element);
    // A limit of 0 means none. With 500, an element half a unit wide is shown at scale 500, still
    // centred.
    if (m_minScale > 0 && Scale() < m_minScale) SetScale(m_minScale);
    if (!Idle()) ViewChanged();
}

void TGraphicForm::SetElementForPattern(TElement* element)
{
    if (!element || !Device()) return;
    mapview::DrawHighlight(*this, element);
    // The highlight goes straight into the bitmap, so the image must be refreshed for it to
    // appear; no redraw of the map is posted.
    if (TGraphicToolForm* form = GraphicForm()) form->RefreshImage();
    ProcessPendingMessages();
}

void TGraphicForm::SetElementForReView(TElement* element)
{
    if (!Idle()) PostMsg(tm_ReView, this, element, false);
}

void TGraphicForm::SetElementForKillReView(TElement* element)
{
    // While idle nothing is posted or remembered, so the element is not freed.
    if (Idle()) return;
    m_killAfterReview = ElementHandle(element);
    PostMsg(tm_ReView, this, element, true);
}

void TGraphicForm::SetReViewByElement(TElement* element)
{
    // The view is moved before Idle is asked, so an idle tool changes its view but posts no
    // redraw.
    if (mapview::ViewToElement(*this, element) && !Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TGraphicForm::SetBreakReView(bool)
{
    TInterpret* interpret = Interpret();
    // The written value is not looked at. No restart bit is set, so the drawing just stops.
    if (interpret && interpret->Busy()) interpret->SetBreakWork(true);
}

void TGraphicForm::SetFreeForm(bool v)
{
    if (v && Form()) CloseWindow();
}

void TGraphicForm::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (Idle() || !key) return;
    switch (key->FKey) {
    case kEsc:
        // The running drawing stops at its next look at the queue, not a
        // round of messages later.
        if (TInterpret* interpret = Interpret(); interpret && interpret->Busy())
            interpret->SetBreakWork(true);
        // Posted even when nothing is being drawn.
        PostMsg(tm_BreakInterpret, this, nullptr, false);
        handled = true;
        return;
    case kF5:
        if (key->FShift & ssCtrl) {
            SetViewAll(true);
        } else {
            SetScale(Scale() / 2);
            ViewChanged();
        }
        handled = true;
        return;
    case kF6:
        SetScale(Scale() * 2);
        ViewChanged();
        handled = true;
        return;
    case kF7: {
        TGraphicToolForm* form = GraphicForm();
        TPageProjection* projection = Projection();
        // Without a window or projection the key stays unhandled.
        if (!form || !projection) return;
        const QPoint p = form->CursorImagePos();
        try {
            // The pixel is converted with the old view, then becomes the new centre. If the
            // conversion throws, the view stays and the key is left unhandled.
            projection->SetCenterPoint(projection->GetModelPoint(p.x(), p.y()));
        } catch (const std::exception&) {
            return;
        }
        ViewChanged();
        handled = true;
        return;
    }
    default:
        return;
    }
}

void TGraphicForm::WheelZoom(TKavraMessage* message, bool& handled, double factor)
{
    if (handled) return;
    handled = true;
    if (mapview::ZoomAbout(*this, dynamic_cast<TKavraMouseEvent*>(message), factor)) ViewChanged();
}

void TGraphicForm::On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled)
{
    // The wheel factors are not inverses: one step in and one out gives 0.75 * 1.5 = 1.125 times
    // the starting scale.
    WheelZoom(message, handled, 0.75);
}

void TGraphicForm::On_tm_MouseWheelDown(TKavraMessage*& message, bool& handled)
{
    WheelZoom(message, handled, 1.5);
}

// ---- cursor, texts, updates

qint32 TGraphicForm::GetCursor()
{
    TGraphicToolForm* form = GraphicForm();
    return form ? form->ImageCursor() : 0;
}

void TGraphicForm::SetCursor(qint32 cursor)
{
    TGraphicToolForm* form = GraphicForm();
    if (!form) return;
    // During a drag only the drag cursor changes; the image keeps its own.
    if (form->Dragging())
        form->SetDragCursor(cursor);
    else
        form->SetImageCursor(cursor);
}

void TGraphicForm::On_tm_Cursor(TKavraMessage*& message, bool& handled)
{
    if (auto* cursor = dynamic_cast<TKavraCursorEvent*>(message)) {
        SetCursor(cursor->FCursor);
        handled = true;
    }
}

QString TGraphicForm::GetText()
{
    // Text, Text1 and Text2 are status panels 0, 1 and 2. Without a window reading gives an empty
    // string and writing is dropped.
    TGraphicToolForm* form = GraphicForm();
    return form ? form->StatusText(0) : QString();
}
void TGraphicForm::SetText(const QString& v)
{
    if (TGraphicToolForm* form = GraphicForm()) form->SetStatusText(0, v);
}
QString TGraphicForm::GetText1()
{
    TGraphicToolForm* form = GraphicForm();
    return form ? form->StatusText(1) : QString();
}
void TGraphicForm::SetText1(const QString& v)
{
    if (TGraphicToolForm* form = GraphicForm()) form->SetStatusText(1, v);
}
QString TGraphicForm::GetText2()
{
    TGraphicToolForm* form = GraphicForm();
    return form ? form->StatusText(2) : QString();
}
void TGraphicForm::SetText2(const QString& v)
{
    if (TGraphicToolForm* form = GraphicForm()) form->SetStatusText(2, v);
}

void TGraphicForm::BeginUpdate()
{
    SetStatusBit(stIdle, true);
    if (TGraphicToolForm* form = GraphicForm()) {
        m_imageW = form->ImageWidth();
        m_imageH = form->ImageHeight();
    }
}

void TGraphicForm::EndUpdate()
{
    // Idle ends before the resize is posted, so On_tm_Resize can ask for a redraw. Only the start
    // and end sizes count: 400x300 to 500x200 to 520x210 posts one message, and a return to
    // 400x300 posts none.
    SetStatusBit(stIdle, false);
    TGraphicToolForm* form = GraphicForm();
    if (form && (form->ImageWidth() != m_imageW || form->ImageHeight() != m_imageH))
        PostMsg(tm_Resize, this, nullptr, false);
}

// ---- properties

QString TGraphicForm::ActiveToolName() { return mapview::ActiveToolName(*this); }

void TGraphicForm::SetActiveToolName(const QString& name)
{
    // The first tool whose name matches wins; an unknown name does nothing.
    for (int i = 0; i < ToolCount(); ++i) {
        TTool* tool = Tool(i);
        if (tool && tool->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            // The window holds its tools: it hears of the selection.
            PostMsg(tm_ToolSelected, this, tool, false);
            return;
        }
    }
}

QString TGraphicForm::ActiveToolClassName() { return mapview::ActiveToolClassName(*this); }

void TGraphicForm::SetActiveToolClassName(const QString& name)
{
    // An unknown class name raises.
    if (TTool* tool = mapview::ToolOfClass(*this, FindKavraClass(name)))
        PostMsg(tm_ToolSelected, this, tool, false);
}

qint32 TGraphicForm::PageColor() const { return mapview::PageColor(*this); }

void TGraphicForm::SetPageColor(qint32 color) { mapview::SetPageColor(*this, color); }

TInterpretScript* TGraphicForm::InterpretScript() const
{
    // Null when the renderer is not a universal one.
    TUniversalInterpret* universal = Universal();
    return universal ? universal->Script() : nullptr;
}

void TGraphicForm::SetInterpretScript(TInterpretScript* script)
{
    TUniversalInterpret* universal = Universal();
    // A null script is ignored, so the current one stays in use.
    if (universal && script) universal->SetScript(script);
}
