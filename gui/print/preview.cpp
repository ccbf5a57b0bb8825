/*
 * Records drawing calls, shifts them by preview page, and paints them onto an image shown in a
 * scrolling window. The caller sets the page step, draws on ImageCanvas, then calls ZobrazObraz,
 * which sizes the image from the recorded bounds and replays the record onto it. The shift is
 * applied while recording, so the bounds and the replay already contain the pages in their final
 * places.
 */
#include "gui/print/preview.h"

#include "gui/canvas/canvas.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keeps the calls like the recording canvas, each moved down by the origin
// of the current preview page.
class TPreviewCanvas : public TRecordingCanvas {
public:
    TPreviewCanvas() : TRecordingCanvas(96) { }

    int m_krok = 0;

    void TextOut(int x, int y, const QString& text) override
    {
        // The x position stays as given, since pages are stacked vertically.
        TRecordingCanvas::TextOut(x, y + m_origin, text);
    }
    void Polyline(const std::vector<QPoint>& points) override
    {
        std::vector<QPoint> moved(points);
        for (QPoint& p : moved) p.ry() += m_origin;
        TRecordingCanvas::Polyline(moved);
    }
    void FillRect(const QRect& r) override { TRecordingCanvas::FillRect(r.translated(0, m_origin)); }
    bool NewPage() override
    {
        // The shift adds up with each feed: a step of 1188 puts the third page at 2376. Changing
        // m_krok later affects just the feeds still to come.
        m_origin += m_krok;
        return true;
    }

private:
    int m_origin = 0;
};

}  // namespace

struct TFCanvOR::Impl {
    TPreviewCanvas canvas;
};

TFCanvOR::TFCanvOR(QWidget* parent) : QDialog(parent), m_impl(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("FCanvOR"));
    // The window's own colour, as a plain form has.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setBackgroundRole(QPalette::Window);
    m_image1 = new QLabel;
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image1->resize(kNejmensiObraz, kNejmensiObraz);
    m_scroll->setWidget(m_image1);
    layout->addWidget(m_scroll);

    QSize size(1000, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    resize(size);
}

TFCanvOR::~TFCanvOR() = default;

TCanvas& TFCanvOR::ImageCanvas() { return m_impl->canvas; }

// A negative step counts as 0, so a feed cannot move the origin upwards.
void TFCanvOR::SetKrokStranky(int pixels) { m_impl->canvas.m_krok = std::max(0, pixels); }

int TFCanvOR::KrokStranky() const { return m_impl->canvas.m_krok; }

void TFCanvOR::ZobrazObraz()
{
    const TPreviewCanvas& canvas = m_impl->canvas;
    const QRect drawn = canvas.Bounds();
    // A text's recorded cell is its font size high; the margin takes in the
    // rest of its line and the width of the pens.
    constexpr int kOkraj = 40;
    int width = kNejmensiObraz, height = kNejmensiObraz;
    if (!drawn.isEmpty()) {
        // QRect::right and bottom are the last pixel inside, hence the 1 added before the margin.
        // A drawing whose bottom is 2400 gives a height of 2441.
        width = std::clamp(drawn.right() + 1 + kOkraj, kNejmensiObraz, kNejvetsiObraz);
        height = std::clamp(drawn.bottom() + 1 + kOkraj, kNejmensiObraz, kNejvetsiObraz);
    }
    m_obraz = QImage(width, height, QImage::Format_RGB32);
    // 96 dots per inch as dots per metre: 96 / 0.0254 is about 3779.5, which rounds to 3780.
    const int dpm = static_cast<int>(96 / 0.0254 + 0.5);
    m_obraz.setDotsPerMeterX(dpm);
    m_obraz.setDotsPerMeterY(dpm);
    m_obraz.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter painter(&m_obraz);
        TCanvas target(&painter, canvas.PixelsPerInch());
        canvas.Replay(target);
    }
    m_image1->setPixmap(QPixmap::fromImage(m_obraz));
    // The scroll area does not resize its widget by itself, so the label must take the image's
    // size for the scroll bars to reach all of it.
    m_image1->resize(m_obraz.size());
    m_image1->update();
}
