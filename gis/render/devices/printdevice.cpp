/*
 * Draws through the painter of the global printer and ties the print job to the device's lifetime.
 * Begin starts the job and takes its painter; the destructor ends it, while a device from
 * CreateExternalPrint only borrows the painter of a job already open. Moves and lines keep the
 * current position in step, since a coloured line may be filled as a polygon from there instead of
 * being drawn by the base class.
 */
#include "gis/render/devices/printdevice.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {
const char* const kUnit = "Devices";

bool IsBlackOrWhite(const QColor& c)
{
    const qint32 v = QColorToColor(c);
    return v == 0 || v == 0xFFFFFF;
}
}  // namespace

QPolygon ThickLineBand(qint32 x1, qint32 y1, qint32 x2, qint32 y2, int penWidth)
{
    // Integer halving rounds down: a width of 7 gives 3 to each side, a band 6 across.
    const int w = std::max(1, penWidth / 2);
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1) return {};
    // (ox, oy) runs along the line and (oy, -ox) across it. For (0, 0) to (30, 40) with width 10,
    // w is 5 and the length 50, so ox = 3, oy = 4 and the corners are (4, -3), (-4, 3), (26, 43),
    // (34, 37).
    const qint32 ox = RoundClamped(w * dx / length), oy = RoundClamped(w * dy / length);
    QPolygon band;
    band << QPoint(x1 + oy, y1 - ox) << QPoint(x1 - oy, y1 + ox) << QPoint(x2 - oy, y2 + ox)
         << QPoint(x2 + oy, y2 - ox);
    return band;
}

KAVRA_IMPLEMENT(TPrintDevice, kUnit)

void TPrintDevice::DescribeClass(TClassBuilder<TPrintDevice>& b)
{
    b.prop("RasterizeLinesByKavra", &TPrintDevice::RasterizeLinesByKavra,
        &TPrintDevice::SetRasterizeLinesByKavra);
    b.readOnly("ExternalPrint", &TPrintDevice::ExternalPrint).never();
    b.readOnly("Orientation", &TPrintDevice::Orientation).never();
}

TPrintDevice::TPrintDevice()
{
    // The registry makes devices without arguments: such a device waits
    // for a job (CreateExternalPrint and the constructor with a title
    // begin or join one).
}

TPrintDevice::TPrintDevice(const QString& title)
{
    Begin(title.isNull() ? QCoreApplication::applicationName() : title);
}

void TPrintDevice::Begin(const QString& title)
{
    SetName(QStringLiteral("PRINTER"));
    TPrinter& printer = GetGlobalPrinter();
    printer.Title = title;
    // The title is set before the job starts and the painter fetched after it; if BeginDoc throws,
    // the device gets no canvas.
    printer.BeginDoc();
    Page()->SetColor(0xFFFFFF);
    SetCanvas(printer.Canvas().Painter());
}

TPrintDevice* TPrintDevice::CreateExternalPrint()
{
    auto* device = new TPrintDevice();
    device->SetName(QStringLiteral("extPRINTER"));
    device->m_externalPrint = true;
    device->Page()->SetColor(0xFFFFFF);
    TPrinter& printer = GetGlobalPrinter();
    if (printer.Printing()) device->SetCanvas(printer.Canvas().Painter());
    return device;
}

TPrintDevice::~TPrintDevice()
{
    // Read before SetCanvas(nullptr), which would make the device look as if it had begun no job.
    const bool began = Canvas() != nullptr && !m_externalPrint;
    SetCanvas(nullptr);
    TPrinter& printer = GetGlobalPrinter();
    if (!began || !printer.Printing()) return;
    try {
        printer.EndDoc();
    } catch (const std::exception& e) {
        // An exception leaving the destructor would end the program, so the failure is shown
        // instead.
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
}

int TPrintDevice::Orientation() const
{
    return GetGlobalPrinter().Orientation == TPrinterOrientation::Landscape ? 1 : 0;
}

void TPrintDevice::SetCaption(const QString& text) { GetGlobalPrinter().Title = text; }

void TPrintDevice::ThickLine(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    if (!m_canvas) return;
    if (IsBlackOrWhite(m_pen.color())) {
        PreparePainter(false);
        m_canvas->drawLine(QPoint(x1, y1), QPoint(x2, y2));
        return;
    }
    const QPolygon band = ThickLineBand(x1, y1, x2, y2, m_pen.width());
    if (band.isEmpty()) return;
    PreparePainter(false);
    // Set after PreparePainter so that the band is filled in the pen's colour, without an outline
    // that would widen it.
    m_canvas->setPen(Qt::NoPen);
    m_canvas->setBrush(QBrush(m_pen.color()));
    m_canvas->drawPolygon(band);
}

void TPrintDevice::LineToDevice(qint32 x, qint32 y)
{
    if (!m_canvas) return;
    // ThickLine starts from m_canvasPos, so the position moves on only after drawing.
    if (m_rlo && !IsBlackOrWhite(m_pen.color()))
        ThickLine(m_canvasPos.x(), m_canvasPos.y(), x, y);
    else
        TCanvasDevice::LineToDevice(x, y);
    m_canvasPos = QPoint(x, y);
    m_ox = x;
    m_oy = y;
}

void TPrintDevice::MoveToDevice(qint32 x, qint32 y)
{
    TCanvasDevice::MoveToDevice(x, y);
    m_ox = x;
    m_oy = y;
}

void TPrintDevice::StretchDrawDevice(
    qint32 x, qint32 y, qint32 width, qint32 height, const QRect& source, const QImage& image)
{
    if (!m_canvas) return;
    m_canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect from = source.isEmpty() ? image.rect() : source;
    m_canvas->drawImage(QRect(x, y, width, height), image, from);
}
