#include "gis/tools/graphicform.h"

#include "core/model/registry.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"

#include <algorithm>

namespace {

const char* const kUnit = "t_GraphicForm";
const QString kEnvelopeName = QStringLiteral("Obálka");

enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117, kF7 = 118 };

// The model rectangle an element shows: its own for a rect entity, the
// point's for a coordinate; false for anything else.
bool ElementRect(TElement* element, TDoubleRect& r)
{
    if (auto* rect = dynamic_cast<TRectEntity*>(element)) {
        r = rect->DoubleRect();
        return true;
    }
    if (auto* point = dynamic_cast<TCoordinate*>(element)) {
        r = {point->GetX(), point->GetY(), point->GetX(), point->GetY()};
        return true;
    }
    return false;
}

// Widens the envelope by what an element shows: a rect entity or a point
// itself; a plain entity (a project's data, a folder of layers) by the rect
// entities and points it holds at any depth.
void EnvelopeContents(TRectEntity* envelope, TElement* element)
{
    if (dynamic_cast<TRectEntity*>(element) || dynamic_cast<TCoordinate*>(element)) {
        envelope->UpdateRect(element);
    } else if (auto* entity = dynamic_cast<TEntity*>(element)) {
        for (int i = 0; i < entity->Count(); ++i) EnvelopeContents(envelope, entity->Get(i));
    }
}

}  // namespace

KAVRA_IMPLEMENT(TImageCanvasDevice, kUnit)
KAVRA_IMPLEMENT(TGraphicForm, kUnit)

// ---- the image canvas device

void TImageCanvasDevice::Close()
{
    TBitmapDevice::Close();
    ProcessPendingMessages();
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

// ---- the map window tool

void TGraphicForm::DescribeClass(TClassBuilder<TGraphicForm>& b)
{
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
    CloseWindow();
    FreeEnvelope();
}

TGraphicToolForm* TGraphicForm::GraphicForm() { return dynamic_cast<TGraphicToolForm*>(Form()); }

TImageCanvasDevice* TGraphicForm::ImageDevice() const
{
    return dynamic_cast<TImageCanvasDevice*>(ElementFromHandle(m_device));
}

TUniversalInterpret* TGraphicForm::Universal() const
{
    return dynamic_cast<TUniversalInterpret*>(Interpret());
}

TPageProjection* TGraphicForm::Projection() const
{
    TDevice* device = Device();
    return device ? device->Projection() : nullptr;
}

std::unique_ptr<TToolForm> TGraphicForm::CreateForm()
{
    TToolWindowFactory* factory = ToolWindowFactory();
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
            if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
        };
    }
    return form;
}

void TGraphicForm::CreateDevice()
{
    auto* device = new TImageCanvasDevice();
    m_device = ElementHandle(device);
    SetDevice(device);
}

void TGraphicForm::AttachDevice()
{
    TImageCanvasDevice* device = ImageDevice();
    TGraphicToolForm* form = GraphicForm();
    if (!device || !form) return;
    try {
        QImage* bitmap = form->ImageBitmap();
        if (bitmap != device->Bitmap() || !device->Handle()) device->SetBitmap(bitmap);
        device->SetupPage(this);
    } catch (const std::exception&) {
    }
}

void TGraphicForm::CreateInterpret() { SetInterpret(new TUniversalInterpret()); }

void TGraphicForm::AttachInterpret()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

void TGraphicForm::FreeEnvelope()
{
    auto* envelope = dynamic_cast<TRectEntity*>(ElementFromHandle(m_envelope));
    m_envelope = 0;
    // The wrapped element goes with it only when nothing else holds it.
    if (envelope) FreeElement(envelope);
}

void TGraphicForm::ChangeProjectionTo(TElement* element)
{
    TDevice* device = Device();
    TPageProjection* projection = Projection();
    TDoubleRect r;
    if (!device || !projection || !device->Page() || !ElementRect(element, r)) return;
    // An element without a rectangle yet (an empty layer) shows nothing:
    // the view stays rather than fitting a rectangle that is none.
    if (!TRectangle::IsValid(r)) return;
    try {
        projection->ChangeProjectionByRect(r, device->Page());
    } catch (const std::exception&) {
    }
}

void TGraphicForm::SetInput(TElement* e)
{
    FreeEnvelope();
    if (!e) {
        TExtendedFormTool::SetInput(nullptr);
        return;
    }
    auto* envelope = new TRectEntity();
    envelope->SetName(kEnvelopeName);
    envelope->AddElement(e);
    try {
        EnvelopeContents(envelope, e);
    } catch (const std::exception&) {
    }
    AddElement(envelope);
    m_envelope = ElementHandle(envelope);
    if (dynamic_cast<TRectEntity*>(e) || dynamic_cast<TCoordinate*>(e)) ChangeProjectionTo(e);
    TExtendedFormTool::SetInput(envelope);
}

void TGraphicForm::DoIt()
{
    SetVisible(true);
    if (!Idle()) PostMsg(tm_ReView, this, nullptr, false);
}

void TGraphicForm::SetVisible(bool v)
{
    TExtendedFormTool::SetVisible(v);
    AttachDevice();
}

void TGraphicForm::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TExtendedFormTool::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_EndOfPrint:
        On_tm_EndOfPrint(message, handled);
        break;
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
    case tm_ChangeThematicInput: {
        handled = true;
        TPageProjection* projection = Projection();
        const double cx = projection ? projection->CenterPoint().X : 0;
        const double cy = projection ? projection->CenterPoint().Y : 0;
        const double scale = projection ? projection->Scale() : 0;
        SetInput(message->Data());
        if (projection && cx != 0 && cy != 0) {
            try {
                projection->ChangeProjection({cx, cy}, scale, Device()->Page());
            } catch (const std::exception&) {
            }
        } else {
            PostMsg(tm_ProjectionChanged, this, projection, false);
        }
        break;
    }
    default:
        break;
    }
}

// ---- drawing, break and quit

void TGraphicForm::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    if (Idle()) return;
    TInterpret* interpret = Interpret();
    if (interpret && interpret->Busy()) {
        SetStatusBit(st_BREAK_AND_DOIT, true);
        interpret->SetBreakWork(true);
        handled = true;
        return;
    }
    if (TDevice* device = Device()) device->SetXorMode(false);
    TExtendedFormTool::On_tm_Review(message, handled);
    handled = true;
    // A drawing broken off does not report done itself: the restart or the
    // quit it was broken for must not wait for a report that never comes.
    if (interpret && (StatusBit(st_BREAK_AND_DOIT) || StatusBit(st_DIE)))
        interpret->PostMsg(tm_Done, this, nullptr, false);
    if (TTool* active = GetActiveTool()) PostMsg(tm_ReView, active, nullptr, false);
    ProcessPendingMessages();
    PostMsg(tm_Done, nullptr, this, false);
    if (TElement* kill = ElementFromHandle(m_killAfterReview)) {
        m_killAfterReview = 0;
        if (message && message->Data() == kill) FreeElement(kill);
    }
}

void TGraphicForm::On_tm_ReviewByElement(TKavraMessage*& message, bool& handled)
{
    if (Idle()) return;
    TInterpret* interpret = Interpret();
    if (interpret && interpret->Busy()) {
        SetStatusBit(st_BREAK_AND_DOIT, true);
        interpret->SetBreakWork(true);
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
    if (StatusBit(st_DIE)) {
        SetStatusBit(st_DIE, false);
        CloseWindow();
        TTool::on_tm_QuitTask(message, handled);
    } else if (StatusBit(st_BREAK_AND_DOIT)) {
        SetStatusBit(st_BREAK_AND_DOIT, false);
        DoIt();
    }
}

void TGraphicForm::on_tm_QuitTask(TKavraMessage*& message, bool& handled)
{
    TInterpret* interpret = Interpret();
    if (interpret && interpret->Busy()) {
        SetStatusBit(st_DIE, true);
        interpret->SetBreakWork(true);
        handled = true;
        return;
    }
    CloseWindow();
    TTool::on_tm_QuitTask(message, handled);
}

void TGraphicForm::CloseWindow()
{
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    FreeWindow();
}

void TGraphicForm::On_tm_Resize(bool& handled)
{
    handled = true;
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
    if (TGraphicToolForm* form = GraphicForm()) form->RefreshImage();
}

// ---- view

void TGraphicForm::ViewChanged()
{
    PostMsg(tm_BreakAndReView, this, nullptr, false);
    PostMsg(tm_ProjectionChanged, this, Projection(), false);
}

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
    ShowAll();
    if (!Idle()) ViewChanged();
}

void TGraphicForm::SetZoom(const QString& how)
{
    if (Idle()) return;
    const QString h = how.trimmed().toUpper();
    if (h == QLatin1String("IN"))
        SetScale(Scale() / 1.5);
    else if (h == QLatin1String("OUT"))
        SetScale(Scale() * 1.5);
    else
        return;
    ViewChanged();
}

void TGraphicForm::SetShiftView(const QString& where)
{
    TPageProjection* projection = Projection();
    if (Idle() || !projection) return;
    const QString w = where.trimmed().toUpper();
    try {
        const TDoubleRect view = projection->ModelView();
        const double width = view.MaxX - view.MinX;
        const double height = view.MaxY - view.MinY;
        TDoubleCoord c = projection->CenterPoint();
        if (w == QLatin1String("UP"))
            c.Y += 0.75 * height;
        else if (w == QLatin1String("DOWN"))
            c.Y -= 0.75 * height;
        else if (w == QLatin1String("RIGHT"))
            c.X += 0.75 * width;
        else if (w == QLatin1String("LEFT"))
            c.X -= 0.75 * width;
        else
            return;
        projection->SetCenterPoint(c);
    } catch (const std::exception&) {
        return;
    }
    ViewChanged();
}

void TGraphicForm::SetElementForProjection(TElement* element)
{
    if (!Input() || !element) return;
    ChangeProjectionTo(element);
    if (m_minScale > 0 && Scale() < m_minScale) SetScale(m_minScale);
    if (!Idle()) ViewChanged();
}

void TGraphicForm::SetElementForPattern(TElement* element)
{
    TDevice* device = Device();
    if (!element || !device) return;
    auto* highlight
        = dynamic_cast<TInterpret*>(CreateRegisteredElement(QStringLiteral("TSelectedGeometryInterpret")));
    if (!highlight) return;
    try {
        highlight->SetInput(element);
        highlight->Reset(device);
        highlight->DoIt();
        highlight->Close();
    } catch (const std::exception&) {
    }
    delete highlight;
    if (TGraphicToolForm* form = GraphicForm()) form->RefreshImage();
    ProcessPendingMessages();
}

void TGraphicForm::SetElementForReView(TElement* element)
{
    if (!Idle()) PostMsg(tm_ReView, this, element, false);
}

void TGraphicForm::SetElementForKillReView(TElement* element)
{
    if (Idle()) return;
    m_killAfterReview = ElementHandle(element);
    PostMsg(tm_ReView, this, element, true);
}

void TGraphicForm::SetReViewByElement(TElement* element)
{
    TPageProjection* projection = Projection();
    TDoubleRect r;
    if (!projection || !ElementRect(element, r)) return;
    try {
        projection->SetModelView(r);
    } catch (const std::exception&) {
        return;
    }
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TGraphicForm::SetBreakReView(bool)
{
    TInterpret* interpret = Interpret();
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
        if (!form || !projection) return;
        const QPoint p = form->CursorImagePos();
        try {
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
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    TDevice* device = Device();
    TPageProjection* projection = Projection();
    if (!mouse || !device || !projection || !device->Page()) return;
    try {
        const qint32 px = mouse->FX, py = mouse->FY;
        const qint32 w = device->Page()->Width(), h = device->Page()->Height();
        const TDoubleCoord m = projection->GetModelPoint(px, py);
        SetScale(Scale() * factor);
        const double cx = m.X - projection->GetModelLengthHoriz(px - w / 2);
        const double cy = m.Y + projection->GetModelLengthVert(py - h / 2);
        projection->SetCenterPoint({cx, cy});
    } catch (const std::exception&) {
        return;
    }
    ViewChanged();
}

void TGraphicForm::On_tm_MouseWheelUp(TKavraMessage*& message, bool& handled)
{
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
    SetStatusBit(stIdle, false);
    TGraphicToolForm* form = GraphicForm();
    if (form && (form->ImageWidth() != m_imageW || form->ImageHeight() != m_imageH))
        PostMsg(tm_Resize, this, nullptr, false);
}

// ---- properties

QString TGraphicForm::ActiveToolName()
{
    TTool* tool = GetActiveTool();
    return tool ? tool->GetName() : QString();
}

void TGraphicForm::SetActiveToolName(const QString& name)
{
    for (int i = 0; i < ToolCount(); ++i) {
        TTool* tool = Tool(i);
        if (tool && tool->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            // The window holds its tools: it hears of the selection.
            PostMsg(tm_ToolSelected, this, tool, false);
            return;
        }
    }
}

QString TGraphicForm::ActiveToolClassName()
{
    TTool* tool = GetActiveTool();
    return tool ? tool->ClassName() : QString();
}

void TGraphicForm::SetActiveToolClassName(const QString& name)
{
    TElementClass cls = FindKavraClass(name);
    if (!cls) return;
    for (int i = 0; i < ToolCount(); ++i) {
        TTool* tool = Tool(i);
        if (tool && tool->InheritsFrom(cls)) {
            PostMsg(tm_ToolSelected, this, tool, false);
            return;
        }
    }
}

qint32 TGraphicForm::PageColor() const
{
    TDevice* device = Device();
    return device && device->Page() ? device->Page()->Color() : 0;
}

void TGraphicForm::SetPageColor(qint32 color)
{
    TDevice* device = Device();
    if (device && device->Page()) device->Page()->SetColor(color);
}

TInterpretScript* TGraphicForm::InterpretScript() const
{
    TUniversalInterpret* universal = Universal();
    return universal ? universal->Script() : nullptr;
}

void TGraphicForm::SetInterpretScript(TInterpretScript* script)
{
    TUniversalInterpret* universal = Universal();
    if (universal && script) universal->SetScript(script);
}
