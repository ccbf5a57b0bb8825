/*
 * Tests the preview window by drawing on its canvas, calling ZobrazObraz and examining the
 * resulting image. They cover the smallest size, growth with the drawing, the stacking of pages
 * and the upper size limit. DarkRows reduces an image to the rows that were drawn on, so that
 * positions can be compared exactly.
 */
#include "gui/print/preview.h"

#include "gui/canvas/canvas.h"

#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Rows of the image that hold a dark pixel.
std::vector<int> DarkRows(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                rows.push_back(y);
                // One dark pixel is enough; leaving the row here keeps it from being listed twice.
                break;
            }
    return rows;
}

}  // namespace

TEST(TFCanvOR, ShowsAnImageOfAtLeastTheDesignSize)
{
    TFCanvOR preview;
    EXPECT_EQ(preview.Image1()->objectName(), QStringLiteral("Image1"));
    EXPECT_EQ(preview.ScrollBox()->widget(), preview.Image1());
    preview.ImageCanvas().Line(10, 10, 200, 10);
    preview.ZobrazObraz();
    EXPECT_EQ(preview.Obraz().size(), QSize(1500, 1500));
    EXPECT_EQ(preview.Image1()->size(), QSize(1500, 1500));
    EXPECT_EQ(DarkRows(preview.Obraz()), std::vector<int>({10}));
}

TEST(TFCanvOR, ImageGrowsToWhatWasDrawn)
{
    TFCanvOR preview;
    TCanvas& c = preview.ImageCanvas();
    // Both ends of the line lie beyond 1500, so the image has to grow in width and in height.
    c.Line(100, 2400, 2304, 2400);
    c.TextOut(50, 1800, QStringLiteral("Hospodářská kniha"));
    preview.ZobrazObraz();
    const QImage image = preview.Obraz();
    EXPECT_GT(image.width(), 2304);
    EXPECT_GT(image.height(), 2400);
    EXPECT_EQ(qGray(image.pixel(2000, 2400)), 0);
    // The text is there, near where it was put.
    const std::vector<int> rows = DarkRows(image);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int y) { return y > 1800 && y < 1830; }));
}

TEST(TFCanvOR, PagesOfAStandStandOneBelowTheOther)
{
    // Each preview page is drawn in page coordinates from the same top; the
    // page feed puts the next one a page step lower.
    TFCanvOR preview;
    preview.SetKrokStranky(1188);
    TCanvas& c = preview.ImageCanvas();
    c.Line(0, 30, 400, 30);
    EXPECT_TRUE(c.NewPage());
    c.Line(0, 30, 400, 30);
    c.NewPage();
    c.SetBrushColor(Qt::black);
    c.FillRect(QRect(0, 30, 400, 2));
    preview.ZobrazObraz();
    // The second line lands at 30 + 1188 = 1218. The rectangle after two feeds starts at 30 + 2376
    // = 2406 and is two pixels high, hence 2406 and 2407.
    EXPECT_EQ(DarkRows(preview.Obraz()), std::vector<int>({30, 1218, 2406, 2407}));
    EXPECT_GT(preview.Obraz().height(), 2407);
}

TEST(TFCanvOR, AbsurdPositionsDoNotMakeAnAbsurdImage)
{
    TFCanvOR preview;
    // The end point lies far past the limit but still within int, with room for the margin that
    // ZobrazObraz adds before clamping.
    preview.ImageCanvas().Line(0, 10, 100, 2000000000);
    preview.ZobrazObraz();
    EXPECT_EQ(preview.Obraz().height(), TFCanvOR::kNejvetsiObraz);
}
