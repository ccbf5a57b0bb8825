#include "gui/celltext/celltext.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A white canvas with a 10-point font; widths come from the painter's
// font metrics on this device.
struct Canvas {
    QImage image {300, 200, QImage::Format_ARGB32};
    QPainter p;
    Canvas()
    {
        image.fill(Qt::white);
        p.begin(&image);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(10);
        p.setFont(f);
        p.setPen(Qt::black);
    }
    int H() const { return CanvasTextHeight(p, QString()); }
    int W(const QString& s) const { return CanvasTextWidth(p, s); }
};

// The image a block of drawing gives on a fresh canvas.
template <class F> QImage Drawn(F draw)
{
    Canvas c;
    draw(c);
    c.p.end();
    return c.image;
}

QString u(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// A paragraph exactly as wide as the cell keeps one line and its alignment;
// one pixel wider it wraps and is written from the left edge.
TEST(CellText, ExactWidthKeepsAlignmentWiderWrapsLeftAligned)
{
    Canvas c;
    const QString text = u("ab cd");
    const int w = c.W(text);
    const int h = c.H();
    bool fits = false;
    // right - left - 1 == w: one line (ends above top + h + 1).
    EXPECT_TRUE(DrawWrappedText(c.p, 10, 10 + w + 1, fits, false, text, naPravo, 10 + h + 1, 10));
    EXPECT_TRUE(fits);
    // One pixel narrower: two lines, the last paragraph did not fit.
    EXPECT_FALSE(DrawWrappedText(c.p, 10, 10 + w, fits, false, text, naPravo, 10 + h + 1, 10));
    EXPECT_FALSE(fits);
    EXPECT_TRUE(DrawWrappedText(c.p, 10, 10 + w, fits, false, text, naPravo, 10 + 2 * h + 1, 10));

    const QImage oneLine
        = Drawn([&](Canvas& k) { DrawWrappedText(k.p, 10, 10 + w + 1, fits, true, text, naPravo, 100, 10); });
    EXPECT_EQ(oneLine, Drawn([&](Canvas& k) { TextOutRightWithMargin(k.p, 10 + w + 1, 10, text); }));
    const QImage wrapped
        = Drawn([&](Canvas& k) { DrawWrappedText(k.p, 10, 10 + w, fits, true, text, naPravo, 100, 10); });
    EXPECT_EQ(wrapped, Drawn([&](Canvas& k) {
        CanvasTextOut(k.p, 10, 10, u("ab"));
        CanvasTextOut(k.p, 10, 10 + k.H(), u("cd"));
    }));
    const QImage centred = Drawn(
        [&](Canvas& k) { DrawWrappedText(k.p, 10, 10 + w + 1, fits, true, text, uprostred, 100, 10); });
    EXPECT_EQ(centred, Drawn([&](Canvas& k) { TextOutCentered(k.p, 10, 10 + w + 1, text, 10); }));
}

// Line counts of marked and wrapped texts: markers always break, an empty
// piece is an empty line, a word wider than the cell stands alone, wrapping
// stops at the bottom.
TEST(CellText, LinesOfMarkedAndWrappedTexts)
{
    Canvas c;
    const int h = c.H();
    const int wide = c.W(u("slovo slovo slovo"));
    struct Case {
        QString text;
        int width;  // right - left
        int lines;
    } cases[] = {
        {u("a@$&@$&b"), wide, 3}, {u("a@$&b"), wide, 2},
        {u("a@$&"), wide, 1},  // nothing after the last marker: no line
        {u(""), wide, 0},
        {u("dlouheslovo x"), c.W(u("dlouhe")), 2},  // the long word overflows on its own line
        {u("slovo slovo slovo"), c.W(u("slovo slovo")) + 1, 2},
        {u("  slovo slovo  "), c.W(u("slovo")) + 1, 2},  // trimmed before wrapping
    };
    for (const Case& k : cases) {
        bool fits = true;
        EXPECT_TRUE(DrawWrappedText(c.p, 0, k.width, fits, false, k.text, naLevo, k.lines * h + 1, 0))
            << k.text.toStdString();
        if (k.lines > 0) {
            EXPECT_FALSE(DrawWrappedText(c.p, 0, k.width, fits, false, k.text, naLevo, k.lines * h, 0))
                << k.text.toStdString();
        }
    }
    // Wrapping stops at the bottom: the words left over are not written.
    const QImage cut = Drawn([&](Canvas& k) {
        bool fits = true;
        EXPECT_FALSE(DrawWrappedText(
            k.p, 0, k.W(u("aa")) + 1, fits, true, u("aa bb cc dd"), naLevo, 2 * k.H() - 1, 0));
    });
    EXPECT_EQ(cut, Drawn([&](Canvas& k) {
        CanvasTextOut(k.p, 0, 0, u("aa"));
        CanvasTextOut(k.p, 0, k.H(), u("bb"));
    }));
}

// Shrinking lowers the font until the text fits, never below 7 points, and
// gives the painter back its font.
TEST(CellText, ShrinkingFitsOrStopsAtSevenPointsAndRestoresTheFont)
{
    Canvas c;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    f.setBold(true);
    c.p.setFont(f);
    const QString text = u("Výměra poz.@$&vyrovnaná@$&na KN [ha]");
    const int h12 = c.H();
    // Three lines fit at 12 points in 3 * h12 + 1; in 2 * h12 they need a smaller font.
    EXPECT_TRUE(DrawWrappedTextShrinking(c.p, 0, 200, text, uprostred, 2 * h12, 0));
    EXPECT_EQ(c.p.font().pointSize(), 12);
    EXPECT_EQ(c.p.font().family(), f.family());
    EXPECT_TRUE(c.p.font().bold());
    // Nothing fits in 5 pixels: drawn at 7 points, false, font restored.
    EXPECT_FALSE(DrawWrappedTextShrinking(c.p, 0, 200, text, uprostred, 5, 0));
    EXPECT_EQ(c.p.font().pointSize(), 12);
    const QImage shrunk = Drawn([&](Canvas& k) {
        k.p.setFont(f);
        DrawWrappedTextShrinking(k.p, 0, 200, text, naLevo, 5, 0);
    });
    const QImage atSeven = Drawn([&](Canvas& k) {
        QFont seven = f;
        seven.setPointSize(7);
        k.p.setFont(seven);
        bool fits = true;
        DrawWrappedText(k.p, 0, 200, fits, true, text, naLevo, 5, 0);
    });
    EXPECT_EQ(shrunk, atSeven);
    // Without the flag the font is not touched.
    EXPECT_FALSE(DrawWrappedTextFit(c.p, 0, 200, text, naLevo, false, 2 * h12, 0));
}

TEST(CellText, MemoConversions)
{
    EXPECT_EQ(MemoToMarkedText({u(""), u("slovo")}), u("slovo"));
    EXPECT_EQ(MemoToMarkedText({u(""), u(""), u("a"), u(""), u("b")}), u("a@$&@$&b"));
    EXPECT_EQ(MemoToMarkedText({}), QString());
    EXPECT_EQ(MarkedTextToMemo(u("slovo@$&")), QStringList({u("slovo"), u("")}));
    EXPECT_EQ(MarkedTextToMemo(u("a@$&@$&b")), QStringList({u("a"), u(""), u("b")}));
    EXPECT_EQ(MarkedTextToMemo(MemoToMarkedText({u("x"), u("y z")})), QStringList({u("x"), u("y z")}));
}

// Centring truncates toward zero; the right-aligned writers end at x (and
// a letter "I" before it).
TEST(CellText, AlignedWriters)
{
    const QString t = u("Wq");
    const QImage centred = Drawn([&](Canvas& k) { TextOutCentered(k.p, 0, 9, t, 5); });
    const QImage expected = Drawn([&](Canvas& k) { CanvasTextOut(k.p, (9 - k.W(t)) / 2, 5, t); });
    EXPECT_EQ(centred, expected);
    const QImage negative = Drawn([&](Canvas& k) { TextOutCentered(k.p, 0, k.W(t) - 3, t, 5); });
    // (w - 3 - w) / 2 = -1 (toward zero), not -2.
    EXPECT_EQ(negative, Drawn([&](Canvas& k) { CanvasTextOut(k.p, -1, 5, t); }));
    EXPECT_EQ(Drawn([&](Canvas& k) { TextOutRightAligned(k.p, 100, 5, t); }),
        Drawn([&](Canvas& k) { CanvasTextOut(k.p, 100 - k.W(t), 5, t); }));
    EXPECT_EQ(Drawn([&](Canvas& k) { TextOutRightWithMargin(k.p, 100, 5, t); }),
        Drawn([&](Canvas& k) { CanvasTextOut(k.p, 100 - k.W(t) - k.W(u("I")), 5, t); }));
}

// A turned font writes the text at an angle from its anchor; setting 0 (or
// no painter at all) writes level again.
TEST(CellText, TurnedFont)
{
    const QString t = u("Porost");
    const QImage level = Drawn([&](Canvas& k) { CanvasTextOut(k.p, 50, 150, t); });
    const QImage turned = Drawn([&](Canvas& k) {
        SetCanvasFontAngle(&k.p, 90);
        EXPECT_EQ(CanvasFontAngle(&k.p), 900);
        CanvasTextOut(k.p, 50, 150, t);
        SetCanvasFontAngle(&k.p, 0);
    });
    EXPECT_NE(level, turned);
    // The turned text runs upwards: nothing of it right of the anchor's
    // column beyond the text height, some of it above the anchor.
    bool above = false;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 300; ++x)
            if (turned.pixel(x, y) != QColor(Qt::white).rgb()) above = true;
    EXPECT_TRUE(above);
    SetCanvasFontAngle(nullptr, 45);  // nothing happens
    const QImage after = Drawn([&](Canvas& k) {
        SetCanvasFontAngle(&k.p, 30);
        SetCanvasFontAngle(&k.p, 0);
        CanvasTextOut(k.p, 50, 150, t);
        ForgetCanvasFontAngle(&k.p);
    });
    EXPECT_EQ(after, level);
}

TEST(CellText, LayoutUnitsRoundHalfToEven)
{
    struct Case {
        int extent;
        double units;
        int x;
        int y;
    } cases[] = {
        {286, 28.6, 286, 409},                  // 28.6 / 20 * 286 = 408.98
        {1000, 14.3, 500, 715}, {1, 10, 0, 0},  // 0.35 and 0.5 (half to even)
        {3, 10, 1, 2},                          // 1.049 and 1.5
        {5, 10, 2, 2},                          // 1.748 and 2.5
    };
    for (const Case& k : cases) {
        EXPECT_EQ(LayoutXToDevice(k.extent, k.units), k.x) << k.extent << " " << k.units;
        EXPECT_EQ(LayoutYToDevice(k.extent, k.units), k.y) << k.extent << " " << k.units;
    }
}
