#include "gis/window/graphicframe.h"

#include "gis/forms/scriptforms.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The image: it paints the frame's bitmap and hands its input to the frame.
class TFrameImage : public QWidget {
public:
    TFrameImage(QWidget* parent, TImageHost* host) : QWidget(parent), m_host(host)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, *m_host->HostBitmap());
    }
    void resizeEvent(QResizeEvent*) override { m_host->ImageResized(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_host->ImageMouse(tm_MouseDown, e->button(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_host->ImageMouse(tm_MouseMove, e->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton,
            e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_host->ImageMouse(tm_MouseUp, e->button(), e->modifiers(), e->position().toPoint());
    }
    void wheelEvent(QWheelEvent* e) override { m_host->ImageWheel(e); }

private:
    TImageHost* m_host;
};

}  // namespace

TKavraGraphic_Frame::TKavraGraphic_Frame(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("KavraGraphic_Frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new TFrameImage(this, this);
    m_image->setObjectName(QStringLiteral("Image"));
    layout->addWidget(m_image);
    m_input.IsActive = false;
    // The image has its bitmap from the start, so that the tool can set
    // its view before the frame is first shown.
    m_bitmap = QImage(m_image->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
}

TKavraGraphic_Frame::~TKavraGraphic_Frame()
{
    // Whoever paints the bitmap lets go of it first, and the tool of the
    // frame (whose reference to it expires now) no longer hears of it.
    if (OnImageResizing) OnImageResizing();
    OnImageResizing = nullptr;
    m_tool = 0;
}

TWindowPart* TKavraGraphic_Frame::Parent() const
{
    // A client area stands for the window part that holds it.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* part = dynamic_cast<TWindowPart*>(w)) return part;
    return nullptr;
}

void TKavraGraphic_Frame::SetParent(TWindowPart* parent)
{
    QWidget* host = ClientWidgetOf(parent);
    if (!host || host == parentWidget()) return;
    const QRect bounds = geometry();
    setParent(host);
    setGeometry(bounds);
    setVisible(m_visible);
}

void TKavraGraphic_Frame::SetOwner(TWindowPart* owner)
{
    m_owner.reset(owner);
    // The owner frees it: in Qt, its parent does.
    if (QWidget* host = ClientWidgetOf(owner); host && host != parentWidget()) {
        const QRect bounds = geometry();
        setParent(host);
        setGeometry(bounds);
        setVisible(m_visible);
    }
}

void TKavraGraphic_Frame::RefreshImage() { m_image->repaint(); }

void TKavraGraphic_Frame::SetImageCursor(qint32 cursor)
{
    m_cursor = cursor;
    m_image->setCursor(cursor == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}

QPoint TKavraGraphic_Frame::CursorImagePos() const { return m_image->mapFromGlobal(QCursor::pos()); }

TTool* TKavraGraphic_Frame::Tool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_tool)); }

void TKavraGraphic_Frame::SetTool(TTool* tool)
{
    // Only a device tool takes the frame's input; none detaches it.
    if (!tool) {
        m_tool = 0;
        return;
    }
    if (dynamic_cast<TDeviceTool*>(tool)) m_tool = ElementHandle(tool);
}

void TKavraGraphic_Frame::StartSizeMove() { m_sizeMove = true; }

void TKavraGraphic_Frame::EndSizeMove()
{
    m_sizeMove = false;
    ResizeImage();
}

void TKavraGraphic_Frame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    ResizeImage();
}

void TKavraGraphic_Frame::ResizeImage()
{
    if (!isVisible()) return;
    const QSize size = m_image->size();
    if (size.isEmpty()) return;
    if (m_bitmap.size() != size) {
        if (OnImageResizing) OnImageResizing();
        m_bitmap = QImage(size, QImage::Format_RGB32);
        m_bitmap.fill(Qt::white);
    }
    if (m_sizeMove) return;
    TTool* tool = Tool();
    if (!tool || tool->Idle()) return;
    if (size.width() == m_reportedW && size.height() == m_reportedH) return;
    tool->PostMsg(tm_Resize, tool, nullptr, false);
    ProcessPendingMessages();
    m_reportedW = size.width();
    m_reportedH = size.height();
}

void TKavraGraphic_Frame::ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    m_input.Mouse(dynamic_cast<TDeviceTool*>(Tool()), msg, button, shift, pos);
}

void TKavraGraphic_Frame::ImageWheel(QWheelEvent* event)
{
    m_input.Wheel(dynamic_cast<TDeviceTool*>(Tool()), m_image, event);
}
