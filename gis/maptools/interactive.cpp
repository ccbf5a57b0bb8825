#include "gis/maptools/interactive.h"

#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"

#include <QPainter>
#include <optional>

namespace {
const char* const kUnit = "t_InteractiveTools";
enum : quint16 { kEsc = 27, kF5 = 116, kF6 = 117 };

TKavraMouseEvent* Mouse(TKavraMessage* message) { return dynamic_cast<TKavraMouseEvent*>(message); }

TPageProjection* ProjectionOf(TDeviceTool* tool)
{
    TDevice* device = tool->Device();
    return device ? device->Projection() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- TInteractiveTool

KAVRA_IMPLEMENT(TInteractiveTool, kUnit)

void TInteractiveTool::DescribeClass(TClassBuilder<TInteractiveTool>& b)
{
    b.prop(
        "Icon", [](TInteractiveTool* t) { return t->Icon; },
        [](TInteractiveTool* t, const QString& v) { t->Icon = v; });
    b.writeOnly("Select", [](TInteractiveTool* t, bool) { t->Select(t); }).never();
}

void TInteractiveTool::FlashReturn()
{
    TInterfaceTool* master = FlashTool();
    if (!CanBeFlash || !master) return;
    ProcessPendingMessages();
    PostMsgToOwners(tm_ToolSelected, master, false);
}

// ---------------------------------------------------------------- TStandardViewer

KAVRA_IMPLEMENT(TStandardViewer, kUnit)

void TStandardViewer::RegisterCursors() { NewCursorname(QStringLiteral("WAIT")); }

void TStandardViewer::DrawRect()
{
    TDevice* device = Device();
    if (!device) return;
    device->SetXorMode(true);
    device->SetPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    const QRect r = m_rect;
    device->MoveToDevice(r.left(), r.top());
    device->LineToDevice(r.right(), r.top());
    device->LineToDevice(r.right(), r.bottom());
    device->LineToDevice(r.left(), r.bottom());
    device->LineToDevice(r.left(), r.top());
    m_drawn = !m_drawn;
}

void TStandardViewer::ViewChanged()
{
    if (TDevice* device = Device()) {
        device->SetXorMode(false);
        device->SetPen(QPen(Qt::black, 1));
    }
    PostMsgToOwners(tm_BreakAndReView, nullptr, false);
    PostMsgToOwners(tm_ProjectionChanged, ProjectionOf(this), false);
    FlashReturn();
}

void TStandardViewer::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m) return;
    ProcessPendingMessages();
    PostMsgToOwners(tm_BreakInterpret, nullptr, false);
    if (m->FButton != mbLeft) return;
    // Mouse coordinates are the two corners of the rectangle, kept as they
    // come (right may lie left of left until the end).
    m_rect = QRect(QPoint(m->FX, m->FY), QPoint(m->FX, m->FY));
    m_drawn = false;
    handled = true;
}

void TStandardViewer::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    ProcessPendingMessages();
    handled = true;
}

void TStandardViewer::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m) return;
    if (m_drawn) DrawRect();
    m_rect.setRight(m->FX);
    m_rect.setBottom(m->FY);
    DrawRect();
    PostMsgToOwners(tm_Repaint, nullptr, false);
    handled = true;
}

void TStandardViewer::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    handled = true;
    if (m_drawn) DrawRect();
    ProcessPendingMessages();
    const QRect r = m_rect.normalized();
    TPageProjection* projection = ProjectionOf(this);
    if (projection) {
        try {
            projection->SetModelView(projection->GetModelRect(r.left(), r.top(), r.right(), r.bottom()));
        } catch (const std::exception&) {
        }
    }
    ViewChanged();
}

void TStandardViewer::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    if (!m || m->FButton != mbLeft) return;
    handled = true;
    if (m_drawn) DrawRect();
    if (TPageProjection* projection = ProjectionOf(this)) {
        try {
            projection->SetCenterPoint(projection->GetModelPoint(m->FX, m->FY));
        } catch (const std::exception&) {
        }
    }
    ViewChanged();
}

void TStandardViewer::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    if (!key) return;
    switch (key->FKey) {
    case kEsc:
        PostMsgToOwners(tm_BreakInterpret, nullptr, false);
        return;
    case kF5:
    case kF6:
        SetScale(key->FKey == kF5 ? Scale() / 2 : Scale() * 2);
        PostMsgToOwners(tm_BreakAndReView, nullptr, false);
        PostMsgToOwners(tm_ProjectionChanged, ProjectionOf(this), false);
        handled = true;
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- TShiftImage

KAVRA_IMPLEMENT(TShiftImage, kUnit)

void TShiftImage::RegisterCursors()
{
    NewCursorname(QStringLiteral("HANDFLAT"));
    NewCursorname(QStringLiteral("HANDGRAB"));
}

void TShiftImage::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    m_picture = QImage();
    m_started = true;
    auto* device = dynamic_cast<TBitmapDevice*>(Device());
    if (device && device->Bitmap()) {
        m_picture = device->Bitmap()->copy();
        m_startDrag = true;
    }
    SetCursorIndex(1);
    handled = true;
}

void TShiftImage::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    auto* device = dynamic_cast<TBitmapDevice*>(Device());
    if (!m || !device || m_picture.isNull()) return;
    handled = true;
    const QPoint at(m->FX, m->FY);
    if (m_startDrag) {
        m_startDrag = false;
        m_start = at;
        m_prev = at;
        return;
    }
    QImage* bitmap = device->Bitmap();
    if (!bitmap || bitmap->size() != m_picture.size()) return;
    // The picture moves with the hand; what it uncovers shows the page.
    const qint32 color = device->Page() ? device->Page()->Color() : 0xFFFFFF;
    // The device's own painter, when it has one open on the bitmap: a
    // second one could not paint it.
    std::optional<QPainter> own;
    QPainter* painter = device->Handle();
    if (!painter) painter = &own.emplace(bitmap);
    painter->save();
    painter->setClipping(false);
    painter->resetTransform();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(bitmap->rect(), QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    painter->drawImage(at - m_start, m_picture);
    painter->restore();
    m_prev = at;
    PostMsgToOwners(tm_Repaint, nullptr, false);
}

void TShiftImage::On_tm_DragDrop(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = Mouse(message);
    TPageProjection* projection = ProjectionOf(this);
    if (!m || !projection || !m_started) return;
    handled = true;
    // Without a drag-over the start is where the drag began to be seen.
    const QPoint start = m_startDrag ? QPoint(m->FX, m->FY) : m_start;
    try {
        const double dx = projection->GetModelLengthHoriz(m->FX - start.x());
        const double dy = projection->GetModelLengthVert(m->FY - start.y());
        TDoubleCoord c = projection->CenterPoint();
        c.X -= dx;
        c.Y += dy;
        projection->SetCenterPoint(c);
    } catch (const std::exception&) {
        return;
    }
    if (TInterfaceTool* master = FlashTool(); CanBeFlash && master) master->BeforeFlashReview();
    PostMsgToOwners(tm_BreakAndReView, Input(), false);
    PostMsgToOwners(tm_ProjectionChanged, projection, false);
}

void TShiftImage::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    handled = true;
    m_picture = QImage();
    m_started = false;
    m_startDrag = false;
    SetCursorIndex(0);
    FlashReturn();
}
