// The print device draws into a job of the program's printer and ends it;
// coloured lines become bands as wide as the pen when asked, black ones
// stay lines; images are stretched onto the page. The PDF is read back
// with poppler's tools.
#include "gis/render/devices/printdevice.h"

#include "gis/render/devices/registration.h"
#include "gis/render/devices/tiledevice.h"
#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(PrintDevice, ThickLineBands)
{
    // In the first row width 6 gives 3 to each side of a level line, so y runs from -3 to 3. The
    // second turns the same offset onto x, from 10 - 3 to 10 + 3. Width 1 halves to 0 and is
    // raised to 1, and a line without length has no band.
    const struct {
        QLine line;
        int width;
        QPolygon band;
    } cases[] = {
        {{0, 0, 100, 0}, 6, QPolygon({QPoint(0, -3), QPoint(0, 3), QPoint(100, 3), QPoint(100, -3)})},
        {{10, 10, 10, 50}, 6, QPolygon({QPoint(13, 10), QPoint(7, 10), QPoint(7, 50), QPoint(13, 50)})},
        {{0, 0, 100, 0}, 1, QPolygon({QPoint(0, -1), QPoint(0, 1), QPoint(100, 1), QPoint(100, -1)})},
        {{5, 5, 5, 5}, 6, QPolygon()},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(ThickLineBand(tc.line.x1(), tc.line.y1(), tc.line.x2(), tc.line.y2(), tc.width), tc.band)
            << tc.line.x1() << "," << tc.line.y1() << " width " << tc.width;
}

TEST(PrintDevice, DrawsIntoAPdfJobAndEndsIt)
{
    SKIP_WITHOUT_POPPLER();
    RegisterDeviceClasses();
    canvastest::ResetGlobalPrinter();
    QTemporaryDir dir;
    TPrinter& printer = GetGlobalPrinter();
    // The printer is shared by the whole program, so it is reset first, and the file name is set
    // before the device starts the job.
    printer.FileName = dir.filePath(QStringLiteral("mapa.pdf"));
    {
        // The inner block frees the device at its end, which closes the job; the file is read only
        // after that.
        TPrintDevice device(QStringLiteral("Mapa porostů"));
        EXPECT_EQ(device.Name(), QStringLiteral("PRINTER"));
        EXPECT_TRUE(printer.Printing());
        ASSERT_NE(device.Canvas(), nullptr);
        // Resolution in units per metre: a metre has 1000 / 25.4 inches, so 600 per inch would
        // give about 23622.
        EXPECT_NEAR(device.Page()->HRes(), printer.PixelsPerInch() * 1000 / 25.4, 1e-6);
        // One model metre is one device unit.
        device.Projection()->ChangeProjection({0, 0}, device.Page()->HRes(), device.Page());
        // Strips drawn through a tile device arrive stretched to their own
        // size (each covers its part of the page).
        const TMemoryStatusSource previous = SetMemoryStatusSource([] {
            TMemoryStatus s;
            s.AvailVirtual = s.AvailPageFile = 5000000;  // strips of at most 5,000,000 bytes
            return s;
        });
        TTileDevice tiles;
        tiles.SetDevice(&device);
        // The small memory figure is in force only while the tile device is made and attached; the
        // former source is put back at once.
        SetMemoryStatusSource(previous);
        EXPECT_GE(tiles.TilesCount(), 2);
        while (!tiles.LastTile()) {
            // The same rectangle is drawn again for every strip, because each strip holds only its
            // part of the page.
            tiles.Reset();
            tiles.SetPen(QPen(Qt::NoPen));
            tiles.SetBrush(QBrush(Qt::blue));
            tiles.FillRect(-100, -400, 100, -300);
            tiles.Close();
            tiles.NextTile();
        }
        device.SetRasterizeLinesByKavra(true);
        QPen pen(QColor(255, 0, 0));
        pen.setWidth(6);
        device.SetPen(pen);
        device.MoveTo(-200, 300);
        device.LineTo(200, 300);
        // Black takes the plain line path even with bands switched on, so both kinds of line land
        // on one page for comparison.
        pen.setColor(Qt::black);
        device.SetPen(pen);
        device.MoveTo(-200, 200);
        device.LineTo(200, 200);
        QImage green(10, 10, QImage::Format_RGB32);
        green.fill(Qt::green);
        // Placed in device units from the end of the black line, 100 further down; the empty
        // source takes the whole 10 by 10 image and stretches it to 100 by 50.
        device.StretchDrawDevice(device.CurX(), device.CurY() + 100, 100, 50, QRect(), green);

        auto* external = TPrintDevice::CreateExternalPrint();
        EXPECT_EQ(external->Name(), QStringLiteral("extPRINTER"));
        EXPECT_EQ(external->Canvas(), device.Canvas());
        delete external;
        EXPECT_TRUE(printer.Printing()) << "the external device leaves the job open";
    }
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(canvastest::PdfInfoField(printer.FileName, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_EQ(
        canvastest::PdfInfoField(printer.FileName, QStringLiteral("Title")), QStringLiteral("Mapa porostů"));

    // Rendered at the printer's own resolution, so one pixel is one device unit and the sizes
    // below compare directly with the drawn coordinates.
    const QImage page
        = canvastest::PdfPageImage(printer.FileName, 1, printer.PixelsPerInch(), dir.filePath("p"));
    ASSERT_FALSE(page.isNull());
    // The smallest rectangle around the pixels that pass the test; the null rectangle takes on the
    // first match, and no match leaves it empty.
    auto box = [&](auto test) {
        QRect r;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (test(QColor(page.pixel(x, y)))) r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect red = box([](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; });
    const QRect black = box([](QColor c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; });
    const QRect greenBox = box([](QColor c) { return c.green() > 200 && c.red() < 80 && c.blue() < 80; });
    const QRect blue = box([](QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; });
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(black.isEmpty());
    EXPECT_NEAR(red.height(), 6, 1);
    EXPECT_NEAR(red.width(), 400, 2) << "a band ends where the line ends";
    EXPECT_NEAR(black.height(), 6, 1);
    // Half the pen width, 3, beyond each end makes the black line about 406 long against 400 for
    // the band; asking for 4 leaves room for rounding.
    EXPECT_GE(black.width(), red.width() + 4) << "a black line keeps its round ends";
    EXPECT_NEAR(black.top() - red.top(), 100, 1);
    EXPECT_NEAR(greenBox.width(), 100, 2);
    EXPECT_NEAR(greenBox.height(), 50, 2);
    EXPECT_NEAR(blue.width(), 200, 2);
    EXPECT_NEAR(blue.height(), 100, 2);
    // The top of the blue area lies at y = -300 and the red line at 300, 600 apart; the red band
    // starts 3 above its centre line, half its width. The black line at 200 gives 500 + 3 in the
    // same way.
    EXPECT_NEAR(blue.top() - red.top(), 600 + 3, 2);
    EXPECT_NEAR(blue.top() - black.top(), 500 + 3, 2);
    canvastest::ResetGlobalPrinter();
}

// The printer's copies hold for a map page too: the file holds the page
// twice, strips and lines alike.
TEST(PrintDevice, AMapPageInTwoCopies)
{
    SKIP_WITHOUT_POPPLER();
    RegisterDeviceClasses();
    canvastest::ResetGlobalPrinter();
    QTemporaryDir dir;
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = dir.filePath(QStringLiteral("kopie.pdf"));
    // Set before the device begins the job in its constructor.
    printer.SetCopies(2);
    {
        TPrintDevice device(QStringLiteral("Mapa"));
        device.Projection()->ChangeProjection({0, 0}, device.Page()->HRes(), device.Page());
        TTileDevice tiles;
        tiles.SetDevice(&device);
        while (!tiles.LastTile()) {
            tiles.Reset();
            tiles.SetPen(QPen(Qt::NoPen));
            tiles.SetBrush(QBrush(Qt::blue));
            tiles.FillRect(-100, -400, 100, -300);
            tiles.Close();
            tiles.NextTile();
        }
        QPen pen(QColor(255, 0, 0));
        pen.setWidth(6);
        device.SetPen(pen);
        device.MoveTo(-200, 300);
        device.LineTo(200, 300);
    }
    EXPECT_EQ(canvastest::PdfInfoField(printer.FileName, QStringLiteral("Pages")), QStringLiteral("2"));
    // Both pages are rendered alike, at a coarse 50 dots per inch, so that they can be compared
    // pixel by pixel.
    const QImage first = canvastest::PdfPageImage(printer.FileName, 1, 50, dir.filePath("p1"));
    const QImage second = canvastest::PdfPageImage(printer.FileName, 2, 50, dir.filePath("p2"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first, second);
    // Two blank pages would be equal too, so the blue pixels of the first one are counted as well.
    int blue = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QColor c(first.pixel(x, y));
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_GT(blue, 20) << "the strips' fill is on the page";
    canvastest::ResetGlobalPrinter();
}

}  // namespace
