/*
 * Places texts on a page canvas, wraps longer ones into cells and turns areas into printed
 * numbers. Positions come from widths and heights measured in the canvas's current font, so a
 * caller sets the font first. WrappedTextFit runs WrappedText without drawing until a font size
 * suits the cell, then once more to draw, so measuring and drawing share one layout.
 */
#include "gui/print/formtext.h"

#include "gui/canvas/canvas.h"
#include "gui/celltext/celltext.h"

#include "core/text/textutils.h"

#include <QStringList>

#include <cmath>

namespace dx::formtext {

int LetterI(TCanvas& c) { return c.TextWidth(QStringLiteral("I")); }

void RightWithMargin(TCanvas& c, int x, int y, const QString& text)
{
    c.TextOut(x - c.TextWidth(text) - LetterI(c), y, text);
}

void Centered(TCanvas& c, int x1, int x2, int y, const QString& text)
{
    c.TextOut((x1 + x2 - c.TextWidth(text)) / 2, y, text);
}

void Rotated(TCanvas& c, int x, int y, const QString& text)
{
    const int before = c.State().escapement;
    // The escapement is in tenths of a degree, so 900 is a quarter turn.
    c.SetFontEscapement(900);
    c.TextOut(x, y, text);
    c.SetFontEscapement(before);
}

void CenteredRotated(TCanvas& c, int a, int b, int y, const QString& text)
{
    Rotated(c, (a + b - c.TextHeight(text)) / 2, y, text);
}

namespace {

void AlignedLine(TCanvas& c, int left, int right, int y, const QString& line, int width, TPoziceTisku align)
{
    switch (align) {
    case naPravo:
        c.TextOut(right - width - LetterI(c), y, line);
        break;
    case uprostred:
        c.TextOut((left + right - width) / 2, y, line);
        break;
    default:
        c.TextOut(left, y, line);
        break;
    }
}

}  // namespace

bool WrappedText(TCanvas& c, int left, int right, bool& lastLineFits, bool draw, const QString& text,
    TPoziceTisku align, int bottom, int top)
{
    const QLatin1StringView marker(kLineMarker);
    // A line is as high as the font, whatever its letters.
    const int lineHeight = c.TextHeight(QStringLiteral("Ág"));
    const int w = right - left - 1;
    int y = top;
    lastLineFits = true;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(marker, from);
        const QString paragraph = at < 0 ? text.mid(from) : text.mid(from, at - from);
        from = at < 0 ? text.size() : at + marker.size();
        const int width = c.TextWidth(paragraph);
        lastLineFits = width <= w;
        if (lastLineFits) {
            // An empty paragraph draws nothing but still takes a line, so two markers in a row
            // leave a blank line.
            if (draw && !paragraph.isEmpty()) AlignedLine(c, left, right, y, paragraph, width, align);
            y += lineHeight;
            continue;
        }
        // As many words on a line as fit; a word wider than the cell stands
        // on a line of its own.
        const QStringList words = paragraph.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        qsizetype next = 0;
        // Words left over at the bottom are dropped; y has then reached `bottom`, so the answer is
        // false.
        while (next < words.size() && y < bottom) {
            QString line = words[next++];
            while (next < words.size()) {
                const QString longer = line + QLatin1Char(' ') + words[next];
                if (c.TextWidth(longer) > w) break;
                line = longer;
                ++next;
            }
            if (draw) c.TextOut(left, y, line);
            y += lineHeight;
        }
    }
    // The test is strict: three lines of 20 from top 0 end at 60 and do not fit a bottom of 60.
    return y < bottom;
}

bool WrappedTextFit(TCanvas& c, int left, int right, const QString& text, TPoziceTisku align, bool shrink,
    int bottom, int top)
{
    constexpr int kSmallest = 7;
    const int size = c.State().fontSize;
    if (shrink) {
        bool fits = true;
        bool ok = WrappedText(c, left, right, fits, false, text, align, bottom, top);
        // Height and width must both suit. A size of 10 is tried as 9, 8 and 7; one already at 7
        // or less is kept.
        while ((!ok || !fits) && c.State().fontSize > kSmallest) {
            c.SetFontSize(c.State().fontSize - 1);
            ok = WrappedText(c, left, right, fits, false, text, align, bottom, top);
        }
    }
    bool fits = true;
    // Draws even when the smallest size did not fit; the result then tells the caller.
    const bool result = WrappedText(c, left, right, fits, true, text, align, bottom, top);
    c.SetFontSize(size);
    return result;
}

QString Area(double value, int integerDigits)
{
    QString t;
    // With 6 digits 999999.99 stays fixed, while 1234567 becomes 1.23E+06 with the user's
    // separator. Infinite and undefined values also take the second form.
    if (std::isfinite(value) && std::fabs(value) < std::pow(10.0, integerDigits))
        t = QString::number(value, 'f', 2);
    else
        t = QString::number(value, 'E', 2);
    return t.replace(QLatin1Char('.'), DecimalSeparator());
}

}  // namespace dx::formtext
