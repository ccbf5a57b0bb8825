#include "gis/tools/view/graphicframe.h"

#include "core/model/registry.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"

namespace graphicframe {

const char* const kUnit = "t_KavraGraphicFrame";
const QString kEnvelopeName = QStringLiteral("Obálka");
enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117 };

TGraphicFrameFactory& InstalledFrames()
{
    static TGraphicFrameFactory factory;
    return factory;
}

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

// Widens the envelope by what an element shows, at any depth.
void EnvelopeContents(TRectEntity* envelope, TElement* element)
{
    if (dynamic_cast<TRectEntity*>(element) || dynamic_cast<TCoordinate*>(element)) {
        envelope->UpdateRect(element);
    } else if (auto* entity = dynamic_cast<TEntity*>(element)) {
        for (int i = 0; i < entity->Count(); ++i) EnvelopeContents(envelope, entity->Get(i));
    }
}

}  // namespace graphicframe

TGraphicFrameFactory SetGraphicFrameFactory(TGraphicFrameFactory factory)
{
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
    b.prop(
        "MinScale", [](E* e) { return e->MinScale; }, [](E* e, double v) { e->MinScale = v; });
}

TKavraGraphicFrame::TKavraGraphicFrame()
{
    aFrame();
    CreateViewDevice();
    CreateViewInterpret();
    AttachInterpretDevice();
    AttachFrameBitmap();
    AfterViewCreated();
}

TKavraGraphicFrame::~TKavraGraphicFrame()
{
    LeaveFrame();
    FreeEnvelope();
}

std::unique_ptr<TWindowPart> TKavraGraphicFrame::CreateFrame()
{
    if (!graphicframe::InstalledFrames()) return nullptr;
    std::unique_ptr<TGraphicToolFrame> frame = graphicframe::InstalledFrames()();
    if (!frame) return nullptr;
    frame->SetTool(this);
    // The old bitmap goes: nothing may paint it any more.
    frame->OnImageResizing = [this] {
        if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    };
    return frame;
}

TGraphicToolFrame* TKavraGraphicFrame::GFrame() { return dynamic_cast<TGraphicToolFrame*>(aFrame()); }

void TKavraGraphicFrame::LeaveFrame()
{
    if (TImageCanvasDevice* device = ImageDevice()) device->SetBitmap(nullptr);
    if (TGraphicToolFrame* frame = GFrame()) {
        frame->OnImageResizing = nullptr;
        if (frame->Tool() == this) frame->SetTool(nullptr);
    }
}

void TKavraGraphicFrame::CreateViewDevice()
{
    auto* device = new TImageCanvasDevice();
    m_device = ElementHandle(device);
    SetDevice(device);
}

void TKavraGraphicFrame::CreateViewInterpret() { SetInterpret(new TUniversalInterpret()); }

void TKavraGraphicFrame::AttachInterpretDevice()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

void TKavraGraphicFrame::AttachFrameBitmap()
{
    TImageCanvasDevice* device = ImageDevice();
    TGraphicToolFrame* frame = GFrame();
    if (!device || !frame) return;
    try {
        QImage* bitmap = frame->ImageBitmap();
        if (bitmap != device->Bitmap() || !device->Handle()) device->SetBitmap(bitmap);
        device->SetupPage(this);
    } catch (const std::exception&) {
    }
}

TImageCanvasDevice* TKavraGraphicFrame::ImageDevice() const
{
    return dynamic_cast<TImageCanvasDevice*>(ElementFromHandle(m_device));
}

TUniversalInterpret* TKavraGraphicFrame::Universal() const
{
    return dynamic_cast<TUniversalInterpret*>(Interpret());
}

TPageProjection* TKavraGraphicFrame::Projection() const
{
    TDevice* device = Device();
    return device ? device->Projection() : nullptr;
}

void TKavraGraphicFrame::FreeEnvelope()
{
    auto* envelope = dynamic_cast<TRectEntity*>(ElementFromHandle(m_envelope));
    m_envelope = 0;
    if (envelope) FreeElement(envelope);
}

void TKavraGraphicFrame::ChangeProjectionTo(TElement* element)
{
    TDevice* device = Device();
    TPageProjection* projection = Projection();
    TDoubleRect r;
    if (!device || !projection || !device->Page() || !graphicframe::ElementRect(element, r)) return;
    if (!TRectangle::IsValid(r)) return;
    try {
        projection->ChangeProjectionByRect(r, device->Page());
    } catch (const std::exception&) {
    }
}

void TKavraGraphicFrame::SetInput(TElement* e)
{
    FreeEnvelope();
    if (!e) {
        TKavraFrame::SetInput(nullptr);
        return;
    }
    auto* envelope = new TRectEntity();
    envelope->SetName(graphicframe::kEnvelopeName);
    envelope->AddElement(e);
    try {
        graphicframe::EnvelopeContents(envelope, e);
    } catch (const std::exception&) {
    }
    AddElement(envelope);
    m_envelope = ElementHandle(envelope);
    if (dynamic_cast<TRectEntity*>(e) || dynamic_cast<TCoordinate*>(e)) ChangeProjectionTo(e);
    TKavraFrame::SetInput(envelope);
}

void TKavraGraphicFrame::DoIt()
{
    if (!Idle()) PostMsg(tm_ReView, this, nullptr, false);
}

void TKavraGraphicFrame::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TKavraFrame::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_ShowAll:
        ShowAll();
        handled = true;
        if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
        break;
    case tm_Repaint:
        handled = true;
        if (TGraphicToolFrame* frame = GFrame()) frame->RefreshImage();
        break;
    case tm_ProjectionChanged:
        handled = true;
        break;
    case tm_ChangeThematicInput: {
        handled = true;
        // The view stays where it was unless it was never placed.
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

void TKavraGraphicFrame::On_tm_Review(TKavraMessage*& message, bool& handled)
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
    TKavraFrame::On_tm_Review(message, handled);
    handled = true;
    if (interpret && (StatusBit(st_BREAK_AND_DOIT) || StatusBit(st_DIE)))
        interpret->PostMsg(tm_Done, this, nullptr, false);
    ProcessPendingMessages();
    if (TElement* kill = ElementFromHandle(m_killAfterReview)) {
        m_killAfterReview = 0;
        if (message && message->Data() == kill) FreeElement(kill);
    }
}

void TKavraGraphicFrame::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    handled = true;
    if (!message || !dynamic_cast<TUniversalInterpret*>(message->Sender())) return;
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
    TInterpret* interpret = Interpret();
    if (interpret && interpret->Busy()) {
        SetStatusBit(st_DIE, true);
        interpret->SetBreakWork(true);
        handled = true;
        return;
    }
    LeaveFrame();
    TTool::on_tm_QuitTask(message, handled);
}

void TKavraGraphicFrame::On_tm_Resize(bool& handled)
{
    handled = true;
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
    if (frame->Dragging())
        frame->SetDragCursor(cursor);
    else
        frame->SetImageCursor(cursor);
}

// ---- view

void TKavraGraphicFrame::ViewChanged()
{
    PostMsg(tm_BreakAndReView, this, nullptr, false);
    PostMsg(tm_ProjectionChanged, this, Projection(), false);
}

void TKavraGraphicFrame::ShowAll()
{
    if (TElement* input = Input()) ChangeProjectionTo(input);
}

void TKavraGraphicFrame::SetViewAll(bool v)
{
    if (!v) return;
    ShowAll();
    if (!Idle()) ViewChanged();
}

void TKavraGraphicFrame::SetZoom(const QString& how)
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

void TKavraGraphicFrame::SetShiftView(const QString& where)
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

void TKavraGraphicFrame::SetElementForProjection(TElement* element)
{
    if (!Input() || !element) return;
    ChangeProjectionTo(element);
    if (MinScale > 0 && Scale() < MinScale) SetScale(MinScale);
    if (!Idle()) ViewChanged();
}

void TKavraGraphicFrame::SetElementForPattern(TElement* element)
{
    TDevice* device = Device();
    if (!element || !device) return;
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TSelectedGeometryInterpret")));
    auto* highlight = dynamic_cast<TInterpret*>(made.get());
    if (!highlight) return;
    try {
        highlight->SetInput(element);
        highlight->Reset(device);
        highlight->DoIt();
        highlight->Close();
    } catch (const std::exception&) {
    }
    made.reset();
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
    m_killAfterReview = ElementHandle(element);
    PostMsg(tm_ReView, this, element, true);
}

void TKavraGraphicFrame::SetReViewByElement(TElement* element)
{
    TPageProjection* projection = Projection();
    TDoubleRect r;
    if (!projection || !graphicframe::ElementRect(element, r)) return;
    try {
        projection->SetModelView(r);
    } catch (const std::exception&) {
        return;
    }
    if (!Idle()) PostMsg(tm_BreakAndReView, this, nullptr, false);
}

void TKavraGraphicFrame::SetBreakReView(bool)
{
    TInterpret* interpret = Interpret();
    if (interpret && interpret->Busy()) interpret->SetBreakWork(true);
}

void TKavraGraphicFrame::SetNewThematic(TElement* map)
{
    PostMsg(tm_ChangeThematicInput, this, map, false);
    ProcessPendingMessages();
}

QString TKavraGraphicFrame::ActiveToolName()
{
    TTool* tool = GetActiveTool();
    return tool ? tool->GetName() : QString();
}

void TKavraGraphicFrame::SetActiveToolName(const QString& name)
{
    if (TTool* tool = GetToolByName(name)) tool->PostMsgToOwners(tm_ToolSelected, tool, false);
}

QString TKavraGraphicFrame::ActiveToolClassName()
{
    TTool* tool = GetActiveTool();
    return tool ? tool->ClassName() : QString();
}

void TKavraGraphicFrame::SetActiveToolClassName(const QString& name)
{
    TElementClass cls = nullptr;
    try {
        cls = FindKavraClass(name);
    } catch (const std::exception&) {
        cls = nullptr;
    }
    if (!cls) return;
    for (int i = 0; i < ToolCount(); ++i) {
        TTool* tool = Tool(i);
        if (tool && tool->InheritsFrom(cls)) {
            tool->PostMsgToOwners(tm_ToolSelected, tool, false);
            return;
        }
    }
}

qint32 TKavraGraphicFrame::PageColor() const
{
    TDevice* device = Device();
    return device && device->Page() ? device->Page()->Color() : 0;
}

void TKavraGraphicFrame::SetPageColor(qint32 color)
{
    TDevice* device = Device();
    if (device && device->Page()) device->Page()->SetColor(color);
}

TInterpretScript* TKavraGraphicFrame::InterpretScript() const
{
    TUniversalInterpret* universal = Universal();
    return universal ? universal->Script() : nullptr;
}

void TKavraGraphicFrame::SetInterpretScript(TInterpretScript* script)
{
    TUniversalInterpret* universal = Universal();
    if (universal && script) universal->SetScript(script);
}
