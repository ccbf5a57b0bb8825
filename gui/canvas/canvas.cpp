#include "gui/canvas/canvas.h"

#include "platform/fonts/substitutions.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>

namespace {

QFont MakeFont(const QString& name, int points, bool bold, int dpi)
{
    QFont f(name);
    // A size in points is an em of size * dpi / 72 device units, as a
    // printer font of that size is.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * dpi / 72.0))));
    f.setBold(bold);
    // Widths must not depend on the device: the recording measures on an
    // image, the page is drawn on a printer or into a PDF file.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The design font names resolve to installed fonts through the program's
// substitutions; every canvas makes sure they are registered before it
// makes its first font, whether or not a window has done so.
void EnsureFontSubstitutions()
{
    static const bool installed = [] {
        dx::ui::InstallFontSubstitutions();
        return true;
    }();
    (void)installed;
}

}  // namespace

TCanvas::TCanvas(QPainter* painter, int dpi) : m_painter(painter), m_dpi(dpi > 0 ? dpi : 96)
{
    EnsureFontSubstitutions();
}

TCanvas::~TCanvas() = default;

const QFont& TCanvas::CurrentFont()
{
    if (m_fontSize != m_state.fontSize || m_fontBold != m_state.fontBold || m_fontName != m_state.fontName) {
        m_font = MakeFont(m_state.fontName, m_state.fontSize, m_state.fontBold, m_dpi);
        m_fontName = m_state.fontName;
        m_fontSize = m_state.fontSize;
        m_fontBold = m_state.fontBold;
        m_fontApplied = false;  // the painter holds the former font
    }
    return m_font;
}

void TCanvas::ApplyFont()
{
    if (!m_painter) return;
    const QFont& font = CurrentFont();
    // Setting a font makes the painter resolve it for its device again, and
    // a page sets its fonts tens of thousands of times: the font is set only
    // when the painter holds another (a new font of ours, or one that
    // someone drawing through the painter set).
    if (m_fontApplied && m_painter->font() == m_appliedFont) return;
    m_painter->setFont(font);
    m_appliedFont = m_painter->font();
    m_fontApplied = true;
    m_measured = false;
}

int TCanvas::MeasuredWidth(const QString& text)
{
    // A text placed by its width (right-aligned, centred) is measured once
    // to place it and again to fill its cell: the second time is answered
    // from the first.
    if (m_measured && m_measuredText == text) return m_measuredWidth;
    m_measuredWidth = m_painter->fontMetrics().horizontalAdvance(text);
    m_measuredText = text;
    m_measured = true;
    return m_measuredWidth;
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (!m_painter || text.isEmpty()) return;
    ApplyFont();
    const QFontMetrics fm = m_painter->fontMetrics();
    // A turned text is drawn in a system turned about its point; a plain one
    // straight where it goes (a page holds thousands of them, and every
    // saved state is more work and more bytes in a PDF file).
    const bool turned = m_state.escapement != 0;
    QPoint at(x, y);
    if (turned) {
        m_painter->save();
        m_painter->translate(at);
        m_painter->rotate(-m_state.escapement / 10.0);
        at = QPoint();
    }
    if (m_state.brushStyle == TBrushStyle::Solid)
        m_painter->fillRect(QRect(at, QSize(MeasuredWidth(text), fm.height())), m_state.brushColor);
    // The pen stays the text's colour after it: whatever draws next sets
    // its own (a rule its pen), and texts of one colour in a row set none.
    m_painter->setPen(m_state.fontColor);
    m_painter->drawText(at + QPoint(0, fm.ascent()), text);
    if (turned) m_painter->restore();
}

int TCanvas::TextWidth(const QString& text)
{
    if (!m_painter) return 0;
    ApplyFont();
    return MeasuredWidth(text);
}

int TCanvas::TextHeight(const QString&)
{
    if (!m_painter) return 0;
    ApplyFont();
    return m_painter->fontMetrics().height();
}

void TCanvas::Polyline(const std::vector<QPoint>& points)
{
    if (!m_painter || points.size() < 2) return;
    QPen pen(m_state.penColor);
    pen.setWidth(std::max(1, m_state.penWidth));
    pen.setCapStyle(Qt::FlatCap);
    // A printer's dotted pen: dots and gaps of three units each (the dash
    // pattern counts in pen widths). Qt's own dot line is a dot of one
    // width and a gap of two, which at printer resolution nearly vanishes.
    if (m_state.penStyle == TPenStyle::Dot) pen.setDashPattern({3.0, 3.0});
    // The pen is set, not saved and restored around the rule: rules of one
    // pen in a row set it once, and a text sets its own colour.
    m_painter->setPen(pen);
    m_painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TCanvas::FillRect(const QRect& r)
{
    if (m_painter) m_painter->fillRect(r, m_state.brushColor);
}

bool TCanvas::NewPage() { return false; }

QFont CanvasFontOf(const TCanvasState& state, int dpi)
{
    EnsureFontSubstitutions();
    return MakeFont(state.fontName, state.fontSize, state.fontBold, dpi > 0 ? dpi : 96);
}

QRect TextCellOf(const TCanvasOp& op)
{
    const QRect cell(op.at, QSize(std::max(1, op.width), std::max(1, op.height)));
    if (op.state.escapement == 0) return cell;
    QTransform turn;
    turn.translate(op.at.x(), op.at.y());
    turn.rotate(-op.state.escapement / 10.0);
    turn.translate(-op.at.x(), -op.at.y());
    return turn.mapRect(QRectF(cell)).toAlignedRect();
}

// ---- recording ---------------------------------------------------------------------

TRecordingCanvas::TRecordingCanvas(int dpi)
    : TCanvas(nullptr, dpi), m_image(std::make_unique<QImage>(1, 1, QImage::Format_ARGB32))
{
    const int dpm = static_cast<int>(std::lround(PixelsPerInch() / 0.0254));
    m_image->setDotsPerMeterX(dpm);
    m_image->setDotsPerMeterY(dpm);
    m_measure = std::make_unique<QPainter>(m_image.get());
}

TRecordingCanvas::~TRecordingCanvas() { m_measure->end(); }

void TRecordingCanvas::TextOut(int x, int y, const QString& text)
{
    TCanvasOp op;
    op.kind = TCanvasOp::Text;
    op.state = State();
    op.at = QPoint(x, y);
    op.text = text;
    op.width = TextWidth(text);
    op.height = TextHeight(text);
    m_ops.push_back(std::move(op));
}

int TRecordingCanvas::TextWidth(const QString& text)
{
    m_measure->setFont(CurrentFont());
    return m_measure->fontMetrics().horizontalAdvance(text);
}

int TRecordingCanvas::TextHeight(const QString&)
{
    m_measure->setFont(CurrentFont());
    return m_measure->fontMetrics().height();
}

void TRecordingCanvas::Polyline(const std::vector<QPoint>& points)
{
    TCanvasOp op;
    op.kind = TCanvasOp::Polyline;
    op.state = State();
    op.points = points;
    m_ops.push_back(std::move(op));
}

void TRecordingCanvas::FillRect(const QRect& r)
{
    TCanvasOp op;
    op.kind = TCanvasOp::FillRect;
    op.state = State();
    op.rect = r;
    m_ops.push_back(std::move(op));
}

bool TRecordingCanvas::NewPage()
{
    TCanvasOp op;
    op.kind = TCanvasOp::NewPage;
    op.state = State();
    m_ops.push_back(std::move(op));
    return m_paged;
}

std::vector<QString> TRecordingCanvas::Texts() const
{
    std::vector<QString> out;
    for (const TCanvasOp& op : m_ops)
        if (op.kind == TCanvasOp::Text) out.push_back(op.text);
    return out;
}

QRect TRecordingCanvas::Bounds() const
{
    QRect b;
    for (const TCanvasOp& op : m_ops) {
        switch (op.kind) {
        case TCanvasOp::Text:
            b = b.united(TextCellOf(op));
            break;
        case TCanvasOp::Polyline:
            for (const QPoint& p : op.points) b = b.united(QRect(p, QSize(1, 1)));
            break;
        case TCanvasOp::FillRect:
            b = b.united(op.rect);
            break;
        case TCanvasOp::NewPage:
            break;
        }
    }
    return b;
}

void TRecordingCanvas::Replay(TCanvas& target) const
{
    for (const TCanvasOp& op : m_ops) {
        target.SetState(op.state);
        switch (op.kind) {
        case TCanvasOp::Text:
            target.TextOut(op.at.x(), op.at.y(), op.text);
            break;
        case TCanvasOp::Polyline:
            target.Polyline(op.points);
            break;
        case TCanvasOp::FillRect:
            target.FillRect(op.rect);
            break;
        case TCanvasOp::NewPage:
            target.NewPage();
            break;
        }
    }
}
