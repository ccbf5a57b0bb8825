#include "gui/celltext/celltext.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

// The turned-font angles of the painters that have one, in tenths of a
// degree; painters are used on the GUI thread only.
QHash<const QPainter*, int>& Angles()
{
    static QHash<const QPainter*, int> angles;
    return angles;
}

int RoundHalfEven(double v) { return int(std::nearbyint(v)); }

QFontMetrics Metrics(const QPainter& p) { return QFontMetrics(p.font(), p.device()); }

}  // namespace

int CanvasTextWidth(const QPainter& p, const QString& text) { return Metrics(p).horizontalAdvance(text); }

int CanvasTextHeight(const QPainter& p, const QString&)
{
    // A line's height is the font's, whatever the text: an empty line of a
    // marked text takes its place like any other.
    return Metrics(p).height();
}

namespace {

// CanvasTextOut with the metrics of the painter's font already at hand.
void TextOutWith(QPainter& p, const QFontMetrics& fm, int x, int y, const QString& text)
{
    const int angle = CanvasFontAngle(&p);
    if (angle == 0) {
        p.drawText(QPoint(x, y + fm.ascent()), text);
        return;
    }
    p.save();
    p.translate(x, y);
    p.rotate(-angle / 10.0);
    p.drawText(QPoint(0, fm.ascent()), text);
    p.restore();
}

}  // namespace

void CanvasTextOut(QPainter& p, int x, int y, const QString& text) { TextOutWith(p, Metrics(p), x, y, text); }

void TextOutRightAligned(QPainter& p, int x, int y, const QString& text)
{
    CanvasTextOut(p, x - CanvasTextWidth(p, text), y, text);
}

void TextOutRightWithMargin(QPainter& p, int x, int y, const QString& text)
{
    CanvasTextOut(p, x - CanvasTextWidth(p, text) - CanvasTextWidth(p, QStringLiteral("I")), y, text);
}

void TextOutCentered(QPainter& p, int x1, int x2, const QString& text, int y)
{
    CanvasTextOut(p, (x1 + x2 - CanvasTextWidth(p, text)) / 2, y, text);
}

void TextOutCenteredRotated(QPainter& p, int a, int b, const QString& text, int y)
{
    CanvasTextOut(p, (a + b - CanvasTextHeight(p, text)) / 2, y, text);
}

void SetCanvasFontAngle(QPainter* p, double angleDegrees)
{
    if (!p) return;
    const int tenths = RoundHalfEven(angleDegrees * 10);
    if (tenths == 0)
        Angles().remove(p);
    else
        Angles().insert(p, tenths);
}

int CanvasFontAngle(const QPainter* p) { return Angles().value(p, 0); }

void ForgetCanvasFontAngle(const QPainter* p) { Angles().remove(p); }

namespace {

// One line of `width` pixels written at y by the alignment: left at `left`,
// right ending one "I" before `right`, centred between the two.
void DrawAlignedLine(QPainter& p, const QFontMetrics& fm, int left, int right, int y, const QString& line,
    int width, TPoziceTisku align)
{
    switch (align) {
    case naPravo:
        TextOutWith(p, fm, right - width - fm.horizontalAdvance(QLatin1Char('I')), y, line);
        break;
    case uprostred:
        TextOutWith(p, fm, (left + right - width) / 2, y, line);
        break;
    default:
        TextOutWith(p, fm, left, y, line);
        break;
    }
}

}  // namespace

bool DrawWrappedText(QPainter& p, int left, int right, bool& lastLineFits, bool draw, const QString& text,
    TPoziceTisku align, int bottom, int top)
{
    const QLatin1StringView marker(kLineMarker);
    const QFontMetrics fm = Metrics(p);
    // A line's height is the font's, whatever the text.
    const int lineHeight = fm.height();
    const int w = right - left - 1;
    int y = top;
    lastLineFits = true;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(marker, from);
        const QString paragraph = at < 0 ? text.mid(from) : text.mid(from, at - from);
        from = at < 0 ? text.size() : at + marker.size();
        const int width = fm.horizontalAdvance(paragraph);
        lastLineFits = width <= w;
        if (lastLineFits) {
            if (draw) DrawAlignedLine(p, fm, left, right, y, paragraph, width, align);
            y += lineHeight;
            continue;
        }
        // Word wrap: as many words per line as fit; a word wider than the
        // cell stands on a line of its own and overflows.
        const QStringList words = paragraph.trimmed().split(QLatin1Char(' '));
        int next = 0;
        while (next < words.size() && y < bottom) {
            QString line = words[next++];
            while (next < words.size()) {
                const QString longer = line + QLatin1Char(' ') + words[next];
                if (fm.horizontalAdvance(longer) > w) break;
                line = longer;
                ++next;
            }
            if (draw) TextOutWith(p, fm, left, y, line);
            y += lineHeight;
        }
    }
    return y < bottom;
}

bool DrawWrappedTextFit(QPainter& p, int left, int right, const QString& text, TPoziceTisku align,
    bool shrink, int bottom, int top)
{
    const QFont found = p.font();
    const bool byPixels = found.pointSize() <= 0;
    auto size = [&]() { return byPixels ? p.font().pixelSize() : p.font().pointSize(); };
    auto setSize = [&](int s) {
        QFont f = p.font();
        if (byPixels)
            f.setPixelSize(s);
        else
            f.setPointSize(s);
        p.setFont(f);
    };
    constexpr int kSmallest = 7;
    if (shrink && !text.contains(QLatin1StringView(kLineMarker))) {
        // The common cell: one line that fits at the size found. The shrink
        // loop would not shrink it, so it is laid out once and drawn.
        const QFontMetrics fm = Metrics(p);
        const int width = fm.horizontalAdvance(text);
        if (width <= right - left - 1 && top + fm.height() < bottom) {
            DrawAlignedLine(p, fm, left, right, top, text, width, align);
            return true;
        }
    }
    if (shrink) {
        bool fits = true;
        bool ok = DrawWrappedText(p, left, right, fits, false, text, align, bottom, top);
        while ((!ok || !fits) && size() > kSmallest) {
            setSize(size() - 1);
            ok = DrawWrappedText(p, left, right, fits, false, text, align, bottom, top);
        }
    }
    bool fits = true;
    const bool result = DrawWrappedText(p, left, right, fits, true, text, align, bottom, top);
    if (size() == (byPixels ? found.pixelSize() : found.pointSize())) return result;
    QFont restored = p.font();
    restored.setFamily(found.family());
    if (byPixels)
        restored.setPixelSize(found.pixelSize());
    else
        restored.setPointSize(found.pointSize());
    p.setFont(restored);
    return result;
}

bool DrawWrappedTextShrinking(
    QPainter& p, int left, int right, const QString& text, TPoziceTisku align, int bottom, int top)
{
    return DrawWrappedTextFit(p, left, right, text, align, true, bottom, top);
}

QString MemoToMarkedText(const QStringList& memo)
{
    QString out;
    for (const QString& line : memo) {
        if (out.isEmpty())
            out = line;
        else
            out += QString::fromLatin1(kLineMarker) + line;
    }
    return out;
}

QStringList MarkedTextToMemo(const QString& text) { return text.split(QString::fromLatin1(kLineMarker)); }

int LayoutXToDevice(int extent, double x) { return RoundHalfEven(x / 28.6 * extent); }

int LayoutYToDevice(int extent, double y) { return RoundHalfEven(y / 20.0 * extent); }
