#include "gui/canvas/canvas.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

struct FontCase {
    const char* name;
    int points;
    bool bold;
};

const FontCase kFonts[] = {
    {"ARIAL", 3, false},
    {"ARIAL", 6, false},
    {"Arial", 7, false},
    {"ARIAL", 9, true},
    {"Arial CE", 12, true},
    {"MS Sans Serif", 24, false},
};

const char* const kTexts[] = {"Oddělení:", "Plocha porostu", "Kategorie/překryv:", "123.45", "WWWiii  ,.",
    "Žluťoučký kůň úpěl ďábelské ódy"};

// The pixels of the rectangle that have the colour.
int CountPixels(const QImage& image, const QRect& r, QRgb colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

}  // namespace

// The documents lay their pages out with a recording's measures (the book
// measures before it draws), so a recording must measure exactly as the
// canvas of the printed page does at the same resolution.
TEST(Canvas, RecordingMeasuresAsThePdfPage)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(300);
    QPainter painter(&pdf);
    TCanvas page(&painter, 300);
    TRecordingCanvas recording(300);
    for (const FontCase& f : kFonts) {
        for (TCanvas* c : {static_cast<TCanvas*>(&page), static_cast<TCanvas*>(&recording)}) {
            c->SetFontName(QString::fromLatin1(f.name));
            c->SetFontSize(f.points);
            c->SetFontBold(f.bold);
        }
        const int em = static_cast<int>(std::lround(f.points * 300 / 72.0));
        for (const char* t : kTexts) {
            const QString text = QString::fromUtf8(t);
            SCOPED_TRACE(QStringLiteral("%1 %2 pt %3: %4")
                             .arg(f.name)
                             .arg(f.points)
                             .arg(f.bold)
                             .arg(text)
                             .toStdString());
            EXPECT_EQ(recording.TextWidth(text), page.TextWidth(text));
            EXPECT_EQ(recording.TextHeight(text), page.TextHeight(text));
            // The line is a little taller than the em of size * dpi / 72.
            EXPECT_GE(page.TextHeight(text), em);
            EXPECT_LE(page.TextHeight(text), em * 13 / 10 + 1);
        }
    }
    painter.end();
}

TEST(Canvas, RecordingKeepsCallsAndReplaysThem)
{
    TRecordingCanvas rec(300);
    rec.SetFontName(QStringLiteral("ARIAL"));
    rec.SetFontSize(9);
    rec.TextOut(100, 200, QStringLiteral("Plocha:"));
    rec.SetFontEscapement(900);
    rec.TextOut(400, 600, QStringLiteral("Zakm."));
    rec.SetFontEscapement(0);
    rec.SetPenWidth(3);
    rec.SetPenStyle(TPenStyle::Dot);
    rec.Line(50, 700, 900, 700);
    rec.SetBrushColor(Qt::yellow);
    rec.FillRect(QRect(60, 60, 20, 30));
    EXPECT_TRUE(rec.NewPage());
    rec.SetPaged(false);
    EXPECT_FALSE(rec.NewPage());

    ASSERT_EQ(rec.Ops().size(), 6u);
    const TCanvasOp& text = rec.Ops()[0];
    EXPECT_EQ(text.at, QPoint(100, 200));
    EXPECT_EQ(text.width, rec.TextWidth(QStringLiteral("Plocha:")));
    EXPECT_GT(text.height, 0);
    EXPECT_EQ(TextCellOf(text), QRect(100, 200, text.width, text.height));
    // A turned text runs upwards from its point; its line lies to the right.
    const TCanvasOp& turned = rec.Ops()[1];
    EXPECT_EQ(TextCellOf(turned), QRect(400, 600 - turned.width, turned.height, turned.width));
    EXPECT_EQ(rec.Ops()[2].state.penStyle, TPenStyle::Dot);
    EXPECT_EQ(rec.Ops()[2].state.penWidth, 3);
    EXPECT_EQ(rec.Ops()[3].state.brushColor, QColor(Qt::yellow));
    EXPECT_EQ(rec.Texts(), (std::vector<QString> {QStringLiteral("Plocha:"), QStringLiteral("Zakm.")}));
    EXPECT_EQ(rec.Bounds(), QRect(QPoint(50, 60), QPoint(900, 700)));

    TRecordingCanvas copy(300);
    rec.Replay(copy);
    ASSERT_EQ(copy.Ops().size(), rec.Ops().size());
    for (size_t i = 0; i < rec.Ops().size(); ++i) {
        const TCanvasOp& a = rec.Ops()[i];
        const TCanvasOp& b = copy.Ops()[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.at, b.at) << i;
        EXPECT_EQ(a.text, b.text) << i;
        EXPECT_EQ(a.width, b.width) << i;
        EXPECT_EQ(a.points, b.points) << i;
        EXPECT_EQ(a.rect, b.rect) << i;
        EXPECT_EQ(a.state.fontSize, b.state.fontSize) << i;
        EXPECT_EQ(a.state.escapement, b.state.escapement) << i;
    }
}

// Texts are drawn on the brush colour while the brush is solid (the book's
// "on white" or "on the fill colour"), and on what is there with a clear
// brush.
TEST(Canvas, TextBackgroundFollowsTheBrush)
{
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QPainter painter(&image);
    TCanvas canvas(&painter, 96);
    canvas.SetFontName(QStringLiteral("ARIAL"));
    canvas.SetFontSize(12);
    canvas.SetBrushColor(Qt::white);
    canvas.TextOut(10, 10, QStringLiteral("Oddělení"));
    const QRect white(10, 10, canvas.TextWidth(QStringLiteral("Oddělení")), canvas.TextHeight(QString()));
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.TextOut(10, 60, QStringLiteral("Oddělení"));
    const QRect clear = white.translated(0, 50);
    painter.end();

    const auto count = [&image](const QRect& r, QRgb colour) { return CountPixels(image, r, colour); };
    const int area = white.width() * white.height();
    EXPECT_EQ(count(white, QColor(Qt::yellow).rgb()), 0);
    EXPECT_GT(count(white, QColor(Qt::white).rgb()), area / 2);
    EXPECT_EQ(count(clear, QColor(Qt::white).rgb()), 0);
    EXPECT_GT(count(clear, QColor(Qt::yellow).rgb()), area / 2);
}

// The canvas keeps the painter's font and the last measured width between
// calls: a change of the state's font, or a font set on the painter by
// someone drawing through it, must still measure and draw in the state's
// font.
TEST(Canvas, MeasuresInTheStateFontAfterEveryKindOfFontChange)
{
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(&painter, 96);
    TRecordingCanvas reference(96);
    const QString text = QStringLiteral("Plocha porostu");
    const auto widthAt = [&](TCanvas& c, int points, bool bold) {
        c.SetFontName(QStringLiteral("ARIAL"));
        c.SetFontSize(points);
        c.SetFontBold(bold);
        return c.TextWidth(text);
    };
    // Sizes back and forth: each width is that of its own font.
    const std::pair<int, bool> fonts[] = {{9, false}, {24, false}, {9, false}, {9, true}, {24, true}};
    for (const auto& [points, bold] : fonts) {
        SCOPED_TRACE(points);
        EXPECT_EQ(widthAt(canvas, points, bold), widthAt(reference, points, bold));
    }
    const int small = widthAt(canvas, 9, false);
    // Someone drawing through the painter sets a font of its own.
    QFont other(QStringLiteral("Arial"));
    other.setPixelSize(60);
    painter.setFont(other);
    EXPECT_EQ(canvas.TextWidth(text), small);
    painter.setFont(other);
    canvas.TextOut(10, 10, text);
    EXPECT_NE(painter.font().pixelSize(), 60) << "the text is drawn in the state's font, not the painter's";
    EXPECT_EQ(canvas.TextWidth(text), small);
    painter.end();
}

// A rule is drawn with the state's pen whatever a text set before it, and a
// text in its font colour whatever a rule set before it.
TEST(Canvas, RulesAndTextsEachDrawInTheirOwnColour)
{
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(&painter, 96);
    canvas.SetFontName(QStringLiteral("ARIAL"));
    canvas.SetFontSize(20);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetPenWidth(3);
    canvas.SetPenColor(Qt::blue);
    canvas.Line(0, 5, 300, 5);
    canvas.SetFontColor(Qt::red);
    canvas.TextOut(10, 20, QStringLiteral("HHHH"));
    canvas.SetPenColor(Qt::green);
    canvas.Line(0, 100, 300, 100);
    canvas.SetFontColor(Qt::black);
    canvas.TextOut(150, 20, QStringLiteral("HHHH"));
    painter.end();

    const auto count
        = [&image](const QRect& r, QColor colour) { return CountPixels(image, r, colour.rgb()); };
    EXPECT_GT(count(QRect(0, 4, 300, 3), Qt::blue), 300);
    EXPECT_GT(count(QRect(0, 99, 300, 3), Qt::green), 300);
    EXPECT_EQ(count(QRect(0, 99, 300, 3), Qt::red), 0);
    EXPECT_GT(count(QRect(10, 20, 130, 40), Qt::red), 20);
    EXPECT_EQ(count(QRect(10, 20, 130, 40), Qt::green), 0);
    EXPECT_GT(count(QRect(150, 20, 140, 40), Qt::black), 20);
    EXPECT_EQ(count(QRect(150, 20, 140, 40), Qt::red), 0);
}
