// Rasters drawn onto devices: a raster lands where its georeference says,
// pixel for pixel what gdal_translate makes of the same window at the same
// size (striped and tiled GeoTIFF, PNG with a world file, shrunk and
// magnified, whole and cut into strips, directly and through a tile
// device); only the part inside the raster is drawn; transparent pixels
// keep the drawing below; bilevel rasters draw their foreground in their
// colour; strips follow the memory budget; rasters out of view close their
// files; failures are told in the log. Picture files are stretched into
// their rectangles.
#include "gis/render/raster/rasterinterprets.h"

#include "core/model/messages.h"
#include "gis/engine/options.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/devices/tiledevice.h"
#include "gui/canvas/pdftools_test.h"
#include "platform/raster/gdaltools_test.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

using namespace dx::raster::test;

namespace {

constexpr QRgb kGrey = 0xFF808080;

// A bitmap device over an image of its own; metresPerPixel model metres a
// device pixel, the centre of the page on the centre given.
struct Canvas {
    QImage image;
    TBitmapDevice* device = new TBitmapDevice();
    Canvas(int w, int h, TDoubleCoord centre, double metresPerPixel) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(kGrey);
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        device->Projection()->ChangeProjection(
            centre, metresPerPixel * device->Page()->HRes(), device->Page());
    }
    ~Canvas()
    {
        device->SetBitmap(nullptr);
        delete device;
    }
    TPageProjection* P() const { return device->Projection(); }
    // The model window of the whole page, as gdal_translate's -projwin.
    QStringList ProjWin() const
    {
        auto n = [](double v) { return QString::number(v, 'g', 17); };
        return {QStringLiteral("-projwin"), n(P()->GetModelX(0)), n(P()->GetModelY(0)),
            n(P()->GetModelX(image.width())), n(P()->GetModelY(image.height()))};
    }
};

// Keeps the text messages of numbers 8 and 47 posted meanwhile.
struct Posted {
    QStringList log, status;
    Posted()
    {
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            if (auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam)) {
                if (t->Message == tm_AddToProtocol) log << t->Text;
                if (t->Message == 47) status << t->Text;
            }
            handled = true;
            delete w.lParam;
        });
    }
    ~Posted() { SetApplicationMessageHook(nullptr); }
    QStringList Delivered()
    {
        DrainEngineMessages();
        return log;
    }
};

TMemoryStatus g_memory;
// The memory the program may still take, for the budgets.
struct FixedMemory {
    TMemoryStatusSource previous;
    explicit FixedMemory(quint32 available)
    {
        g_memory = {};
        g_memory.TotalVirtual = g_memory.AvailVirtual = available;
        g_memory.TotalPageFile = g_memory.AvailPageFile = 4000000000u;
        previous = SetMemoryStatusSource([] { return g_memory; });
    }
    ~FixedMemory() { SetMemoryStatusSource(previous); }
};

// Draws the element on the device as a walk of the renderer would.
void Render(TInterpret& renderer, TDevice* device, TElement* element)
{
    renderer.Reset(device);
    if (renderer.IsItsClass(element) && renderer.QProcessBefore(element)) renderer.Process(element);
    renderer.Close();
}

class RasterDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveGdalTools()) GTEST_SKIP() << "GDAL's programs (gdal-bin) are not installed";
        ASSERT_TRUE(dir.isValid());
        RegisterRasterRendererClasses();
        SetRasterSupport(true);
    }
    void TearDown() override { SetRasterSupport(false); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // The pattern of 600 x 400 pixels of 0.5 m from (-740000, -1040000).
    QString MakePattern(const QString& name, const QStringList& options)
    {
        MakeRaster(Path(name), 600, 400, PatternAt, options);
        return Path(name);
    }
    std::unique_ptr<TRaster> Raster(const QString& file)
    {
        auto r = std::make_unique<TRaster>();
        r->SetName(QStringLiteral("R"));
        r->SetFileName(file);
        r->SetActive(true);
        EXPECT_TRUE(r->Active()) << r->ErrorDetail().toStdString();
        return r;
    }
    // gdal_translate's drawing of the canvas's window of the file, at the
    // canvas's size: the window given by its model corners (-projwin,
    // which gdal_translate moves to whole pixels of the raster for nearest
    // sampling) or by the raster's pixels under them (-srcwin, fractions
    // kept). The raster's pixels are 0.5 m from (-740000, -1040000).
    QImage Expected(const QString& file, const Canvas& c, bool byPixels = false)
    {
        const QString out = Path(QStringLiteral("expected.png"));
        QFile::remove(out);
        auto n = [](double v) { return QString::number(v, 'g', 17); };
        QStringList window = c.ProjWin();
        if (byPixels) {
            const double x0 = (c.P()->GetModelX(0) + 740000) / 0.5,
                         y0 = (-1040000 - c.P()->GetModelY(0)) / 0.5;
            window = QStringList {QStringLiteral("-srcwin"), n(x0), n(y0),
                n(c.image.width() * c.P()->MultX() / 0.5), n(c.image.height() * c.P()->MultY() / 0.5)};
        }
        RunTool(GdalTranslate(),
            QStringList {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNG"),
                QStringLiteral("-outsize"), QString::number(c.image.width()),
                QString::number(c.image.height())}
                + window + QStringList {file, out});
        QImage image(out);
        EXPECT_FALSE(image.isNull()) << out.toStdString();
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QTemporaryDir dir;
};

// The number of pixels that differ, the first few reported.
int Differences(const QImage& got, const QImage& expected, const std::string& what)
{
    EXPECT_EQ(got.size(), expected.size()) << what;
    int n = 0;
    for (int y = 0; y < std::min(got.height(), expected.height()); ++y)
        for (int x = 0; x < std::min(got.width(), expected.width()); ++x)
            if ((got.pixel(x, y) | 0xFF000000) != (expected.pixel(x, y) | 0xFF000000) && ++n <= 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got.pixel(x, y)
                              << ", gdal_translate " << expected.pixel(x, y) << std::dec;
    return n;
}

const QStringList kGeo {QStringLiteral("-a_srs"), QStringLiteral("EPSG:5514"), QStringLiteral("-a_ullr"),
    QStringLiteral("-740000"), QStringLiteral("-1040000"), QStringLiteral("-739700"),
    QStringLiteral("-1040200")};

TEST_F(RasterDrawing, LandsWhereItsGeoreferenceSaysPixelForPixel)
{
    const QString striped = MakePattern(QStringLiteral("striped.tif"), kGeo);
    const QString tiled = MakePattern(QStringLiteral("tiled.tif"),
        kGeo
            + QStringList {QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"),
                QStringLiteral("BLOCKXSIZE=64"), QStringLiteral("-co"), QStringLiteral("BLOCKYSIZE=64"),
                QStringLiteral("-co"), QStringLiteral("COMPRESS=DEFLATE")});
    // The PNG is placed by its world file (the centre of its first pixel).
    const QString png
        = MakePattern(QStringLiteral("orto.png"), {QStringLiteral("-of"), QStringLiteral("PNG")});
    WriteFile(Path(QStringLiteral("orto.pgw")), "0.5\n0\n0\n-0.5\n-739999.75\n-1040000.25\n");

    // Views whose corner falls on a corner of a raster pixel are compared
    // with gdal_translate's drawing of their model window; the others with
    // its drawing of the same window in pixels.
    const struct {
        const char* what;
        TDoubleCoord centre;
        double metresPerPixel;
        int w, h;
        bool aligned;
    } views[] = {
        {"one pixel a pixel", {-739850, -1040100}, 0.5, 200, 160, true},
        {"shrunk by three", {-739850, -1040100}, 1.5, 90, 60, true},
        {"shrunk by ten, the whole raster", {-739850, -1040100}, 5, 60, 40, true},
        {"magnified four times", {-739850, -1040100}, 0.125, 160, 120, true},
        {"shrunk by 1.7 from a fraction", {-739851.3, -1040101.7}, 0.85, 150, 110, false},
        {"magnified 2.7 times from a fraction", {-739777.77, -1040033.33}, 0.5 * 0.37, 120, 90, false},
    };
    for (const QString& file : {striped, tiled, png}) {
        auto raster = Raster(file);
        ASSERT_TRUE(raster->Active());
        EXPECT_EQ(raster->DoubleRect(), (TDoubleRect {-740000, -1040200, -739700, -1040000}));
        for (const auto& v : views) {
            Canvas c(v.w, v.h, v.centre, v.metresPerPixel);
            TRasterInterpret renderer;
            Render(renderer, c.device, raster.get());
            const std::string what = QFileInfo(file).fileName().toStdString() + ", " + v.what;
            EXPECT_EQ(Differences(c.image, Expected(file, c, true), what + " (-srcwin)"), 0) << what;
            if (v.aligned) {
                EXPECT_EQ(Differences(c.image, Expected(file, c), what + " (-projwin)"), 0) << what;
            }
        }
    }
}

// The column and row of the pattern's pixel of that colour.
QPoint PatternPixel(QRgb c) { return {qRed(c) + 256 * (qBlue(c) / 16), qGreen(c) + 256 * (qBlue(c) % 16)}; }

TEST_F(RasterDrawing, TurnedViewsTurnTheRaster)
{
    auto raster = Raster(MakePattern(QStringLiteral("striped.tif"), kGeo));
    const struct {
        const char* what;
        TDoubleCoord centre;
        double metresPerPixel, angle;
        double slack;  // raster pixels a drawn pixel may lie from the one under its centre
    } views[] = {
        // Magnified: every device pixel is read from the raster's own pixels.
        {"magnified, turned by 0.5 about the raster's corner", {-739990, -1040010}, 0.2, 0.5, 0},
        // Shrunk: sampled about once a device pixel, so within half of one.
        {"shrunk, turned by 1.2", {-739850, -1040100}, 1.3, 1.2, 0.5 * 1.3 / 0.5 + 1},
        {"turned by -2.9 at the lower right corner", {-739720, -1040180}, 0.6, -2.9, 0.5 * 0.6 / 0.5 + 1},
    };
    for (const auto& v : views) {
        Canvas c(160, 120, v.centre, v.metresPerPixel);
        c.P()->SetAngle(v.angle);
        TRasterInterpret renderer;
        Render(renderer, c.device, raster.get());
        int inside = 0, outside = 0, off = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                double mx = c.P()->GetModelX(x + 0.5), my = c.P()->GetModelY(y + 0.5);
                c.device->TransformOut(mx, my);
                const double rx = (mx + 740000) / 0.5, ry = (-1040000 - my) / 0.5;
                const QRgb got = c.image.pixel(x, y);
                const bool in = rx >= 0 && rx < 600 && ry >= 0 && ry < 400;
                // Right at the raster's edge either answer is taken.
                const bool edge
                    = std::min({std::abs(rx), std::abs(ry), std::abs(600 - rx), std::abs(400 - ry)}) < 1e-6;
                if (!in) {
                    ++outside;
                    if (got != kGrey && !edge)
                        ADD_FAILURE() << v.what << ": drawn outside at " << x << "," << y;
                    continue;
                }
                ++inside;
                const QPoint p = PatternPixel(got);
                const double dx = std::abs(p.x() + 0.5 - rx), dy = std::abs(p.y() + 0.5 - ry);
                if (v.slack == 0 ? (p.x() != int(rx) || p.y() != int(ry)) : (dx > v.slack || dy > v.slack))
                    if (++off <= 5)
                        ADD_FAILURE() << v.what << ": pixel " << x << "," << y << " shows raster " << p.x()
                                      << "," << p.y() << " for " << rx << "," << ry;
            }
        EXPECT_EQ(off, 0) << v.what;
        EXPECT_GT(inside, 3000) << v.what;
        EXPECT_GT(outside, 300) << v.what;
    }
}

TEST_F(RasterDrawing, OnlyThePartInsideTheRasterIsDrawn)
{
    auto raster = Raster(MakePattern(QStringLiteral("striped.tif"), kGeo));
    // The view reaches past the raster's upper-left corner.
    Canvas c(200, 150, {-740010.3, -1039990.6}, 0.3);
    TRasterInterpret renderer;
    Render(renderer, c.device, raster.get());
    int raster_ = 0, grey = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const double mx = c.P()->GetModelX(x + 0.5), my = c.P()->GetModelY(y + 0.5);
            const bool inside = mx >= -740000 && my <= -1040000;
            const QRgb got = c.image.pixel(x, y);
            if (!inside) {
                EXPECT_EQ(got, kGrey) << x << "," << y;
                ++grey;
                continue;
            }
            const Rgb p
                = PatternAt(int(std::floor((mx + 740000) / 0.5)), int(std::floor((-1040000 - my) / 0.5)));
            EXPECT_EQ(got, qRgb(p.r, p.g, p.b)) << x << "," << y;
            ++raster_;
        }
    EXPECT_GT(raster_, 1000);
    EXPECT_GT(grey, 1000);
}

TEST_F(RasterDrawing, StripsFollowTheMemoryBudgetWithoutSeams)
{
    const QString file = MakePattern(QStringLiteral("striped.tif"), kGeo);
    auto raster = Raster(file);
    // 1000 x 700 device pixels of colour take 2,100,000 bytes: one strip
    // with 8,000,000 bytes free, two of 350 rows with 2,000,000.
    QImage first;
    for (const auto& [available, strips] : {std::pair {8000000u, 1}, std::pair {2000000u, 2}}) {
        Posted posted;
        FixedMemory memory(available);
        Canvas c(1000, 700, {-739850, -1040100}, 0.25);
        TRasterInterpret renderer;
        Render(renderer, c.device, raster.get());
        const std::string what = "strips: " + std::to_string(strips);
        EXPECT_EQ(Differences(c.image, Expected(file, c), what), 0) << what;
        DrainEngineMessages();
        ASSERT_FALSE(posted.status.isEmpty());
        EXPECT_EQ(posted.status.front(), QStringLiteral("striped.tif Počet dlaždic %1").arg(strips));
        EXPECT_EQ(posted.status.filter(QStringLiteral(". dlaždice z %1").arg(strips)).size(), strips);
        EXPECT_EQ(posted.status.back(), QStringLiteral("striped.tif Interpretace skončena "));
    }
}

TEST_F(RasterDrawing, StripLayoutOfTheBudget)
{
    // 2000 x 2000 device pixels: colour rows of 6000 bytes go in 2 strips
    // of 1000 rows with the default budget, bilevel rows of 2000 in one.
    auto any = [](int) { return true; };
    TStripPlan colour = PlanStrips(6000, 2000, kDefaultRasterBudget, any);
    EXPECT_EQ(colour.strips, 2);
    EXPECT_EQ(colour.rows, 1000);
    TStripPlan bilevel = PlanStrips(2000, 2000, kDefaultRasterBudget, any);
    EXPECT_EQ(bilevel.strips, 1);
    EXPECT_EQ(bilevel.rows, 2000);
    // Odd heights: rows rounded up, then no more strips than cover them.
    TStripPlan odd = PlanStrips(6000, 2001, kDefaultRasterBudget, any);
    EXPECT_EQ(odd.strips, 2);
    EXPECT_EQ(odd.rows, 1001);
    TStripPlan many = PlanStrips(3000, 1001, 1000000, any);
    EXPECT_EQ(many.rows, 251);
    EXPECT_EQ(many.strips, 4);
    // No budget: one strip whatever its size.
    EXPECT_EQ(PlanStrips(6000, 30000, 0, any).strips, 1);
    // A bitmap the system refuses halves the rows until one is granted.
    TStripPlan refused = PlanStrips(6000, 2000, 0, [](int rows) { return rows <= 300; });
    EXPECT_EQ(refused.rows, 250);
    EXPECT_EQ(refused.strips, 8);
    EXPECT_EQ(PlanStrips(6000, 2000, 0, [](int) { return false; }).strips, 0);

    bool critical = false;
    EXPECT_EQ(RasterMemoryBudget(0, 4000000000LL, critical), 8000000);
    EXPECT_FALSE(critical);
    EXPECT_EQ(RasterMemoryBudget(3000000, 4000000000LL, critical), 3000000);
    EXPECT_EQ(RasterMemoryBudget(0, 5000000, critical), 5000000);
    EXPECT_EQ(RasterMemoryBudget(0, 1999999, critical), 0);
    EXPECT_TRUE(critical);
}

TEST_F(RasterDrawing, StripBitmapRowsAreMultiplesOfEightPixels)
{
    // A view 1001 pixels wide: the strip bitmap is 1008 pixels (3024 bytes a
    // row); with memory for 1000 such rows less one byte the 1000 rows take
    // two strips, which 1001-pixel rows (3003 bytes) would not need.
    MakeRaster(Path(QStringLiteral("wide.tif")), 1200, 1100, PatternAt,
        {QStringLiteral("-a_ullr"), QStringLiteral("0"), QStringLiteral("1100"), QStringLiteral("1200"),
            QStringLiteral("0")});
    auto raster = Raster(Path(QStringLiteral("wide.tif")));
    for (const auto& [available, strips] : {std::pair {3024000u - 1, 2}, std::pair {3024000u, 1}}) {
        Posted posted;
        FixedMemory memory(available);
        Canvas c(1001, 1000, {600, 550}, 1);
        TRasterInterpret renderer;
        Render(renderer, c.device, raster.get());
        DrainEngineMessages();
        ASSERT_FALSE(posted.status.isEmpty());
        EXPECT_EQ(posted.status.front(), QStringLiteral("wide.tif Počet dlaždic %1").arg(strips))
            << available;
        // Its last pixel: model (1100.5, 50.5), raster column 1100, row 1049.
        const Rgb last = PatternAt(1100, 1049);
        EXPECT_EQ(c.image.pixel(1000, 999), qRgb(last.r, last.g, last.b));
    }
}

TEST_F(RasterDrawing, ThroughATileDeviceAsTheMapWindowDraws)
{
    const QString file = MakePattern(
        QStringLiteral("tiled.tif"), kGeo + QStringList {QStringLiteral("-co"), QStringLiteral("TILED=YES")});
    auto raster = Raster(file);
    // 1000 x 800 pixels take 2,400,000 bytes: more than one strip of the
    // tile device with 2,000,000 bytes free.
    Canvas target(1000, 800, {-739850.4, -1040100}, 0.25);
    FixedMemory memory(2000000);
    auto* tiles = new TTileDevice();
    TRasterInterpret renderer;
    tiles->SetDevice(target.device);
    ASSERT_GT(tiles->TilesCount(), 1);
    while (!tiles->LastTile()) {
        tiles->Reset();
        renderer.Reset(tiles);
        renderer.Process(raster.get());
        renderer.Close();
        tiles->Close();
        tiles->NextTile();
    }
    delete tiles;
    EXPECT_EQ(Differences(target.image, Expected(file, target), "through tiles"), 0);
}

TEST_F(RasterDrawing, TransparentPixelsKeepTheDrawingBelow)
{
    // Band 4 (alpha) is band 1 again: the pattern's column modulo 256.
    const QString file = MakePattern(QStringLiteral("alpha.tif"),
        kGeo
            + QStringList {QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"),
                QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("3"), QStringLiteral("-b"),
                QStringLiteral("1"), QStringLiteral("-colorinterp_4"), QStringLiteral("alpha")});
    auto raster = Raster(file);
    Canvas c(100, 40, {-739975, -1040010}, 0.5);  // columns 0 to 99, rows 0 to 39
    TRasterInterpret renderer;
    Render(renderer, c.device, raster.get());
    for (int x : {0, 1, 50, 99})
        for (int y : {0, 39}) {
            const Rgb p = PatternAt(x, y);
            const int a = p.r;
            auto over = [&](int v) { return (v * a + 0x80 * (255 - a) + 127) / 255; };
            EXPECT_EQ(c.image.pixel(x, y), qRgb(over(p.r), over(p.g), over(p.b))) << x << "," << y;
        }
    EXPECT_EQ(c.image.pixel(0, 0), kGrey);  // alpha 0
}

TEST_F(RasterDrawing, BilevelRastersDrawTheirForegroundInTheirColour)
{
    // A dark cross on white paper, rasterised from shapes as a one-bit image
    // of 100 x 100 pixels of 1 m.
    WriteFile(Path(QStringLiteral("cross.csv")),
        "id,WKT\n1,\"POLYGON((40 0,60 0,60 100,40 100,40 0))\"\n2,\"POLYGON((0 70,100 70,100 80,0 80,0 "
        "70))\"\n");
    const QString rasterize = QFileInfo(GdalTranslate()).dir().filePath(QStringLiteral("gdal_rasterize"));
    RunTool(rasterize,
        {QStringLiteral("-q"), QStringLiteral("-burn"), QStringLiteral("0"), QStringLiteral("-init"),
            QStringLiteral("1"), QStringLiteral("-ot"), QStringLiteral("Byte"), QStringLiteral("-co"),
            QStringLiteral("NBITS=1"), QStringLiteral("-te"), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("-tr"), QStringLiteral("1"),
            QStringLiteral("1"), Path(QStringLiteral("cross.csv")), Path(QStringLiteral("cross.tif"))});
    auto raster = Raster(Path(QStringLiteral("cross.tif")));
    EXPECT_EQ(raster->RasTyp(), TRaster::rtBilevel);
    raster->SetColor(0x0000FF);  // red
    for (bool invert : {false, true}) {
        raster->SetInvert(invert);
        Canvas c(100, 100, {50, 50}, 1);
        TRasterInterpret renderer;
        Render(renderer, c.device, raster.get());
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool ink = (x >= 40 && x < 60) || (y >= 20 && y < 30);  // rows go down
                // The foreground in the raster's colour, the rest as it was.
                const QRgb expected = ink != invert ? qRgb(255, 0, 0) : kGrey;
                if (c.image.pixel(x, y) != expected) {
                    ADD_FAILURE() << "invert " << invert << " at " << x << "," << y;
                    return;
                }
            }
    }
}

TEST_F(RasterDrawing, PrintedOntoThePrinterPage)
{
    SKIP_WITHOUT_POPPLER();
    // Four quarters of 100 x 100 pixels of 1 m: red, green above blue, yellow.
    MakeRaster(Path(QStringLiteral("ctvrti.tif")), 200, 200,
        [](int x, int y) {
            if (y < 100) return x < 100 ? Rgb {255, 0, 0} : Rgb {0, 255, 0};
            return x < 100 ? Rgb {0, 0, 255} : Rgb {255, 255, 0};
        },
        {QStringLiteral("-a_ullr"), QStringLiteral("0"), QStringLiteral("200"), QStringLiteral("200"),
            QStringLiteral("0")});
    auto raster = Raster(Path(QStringLiteral("ctvrti.tif")));
    canvastest::ResetGlobalPrinter();
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = Path(QStringLiteral("rastr.pdf"));
    {
        TPrintDevice device(QStringLiteral("Rastr"));
        // One model metre a device unit; a black bar drawn by the device
        // itself right of the raster and below it, from model (200, -10)
        // to (210, 200), to hold the raster's place against.
        device.Projection()->ChangeProjection({100, 100}, device.Page()->HRes(), device.Page());
        TRasterInterpret renderer;
        Render(renderer, &device, raster.get());
        device.SetPen(QPen(Qt::NoPen));
        device.SetBrush(QBrush(Qt::black));
        device.FillRect(200, -10, 210, 200);
        device.FillRect(0, -10, 200, 0);
    }
    const QImage page
        = canvastest::PdfPageImage(printer.FileName, 1, printer.PixelsPerInch(), Path(QStringLiteral("p")));
    canvastest::ResetGlobalPrinter();
    ASSERT_FALSE(page.isNull());
    auto box = [&](int r, int g, int b) {
        QRect found;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c(page.pixel(x, y));
                if (std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    };
    const QRect red = box(255, 0, 0), green = box(0, 255, 0), blue = box(0, 0, 255),
                yellow = box(255, 255, 0);
    const QRect bars = box(0, 0, 0);
    for (const QRect& q : {red, green, blue, yellow}) {
        EXPECT_NEAR(q.width(), 100, 3);
        EXPECT_NEAR(q.height(), 100, 3);
    }
    // The quarters meet (the page's image is smoothed where colours meet).
    EXPECT_NEAR(green.left(), red.right() + 1, 3);
    EXPECT_NEAR(blue.top(), red.bottom() + 1, 3);
    EXPECT_NEAR(yellow.left(), blue.right() + 1, 3);
    // The raster ends where the bars begin.
    ASSERT_NEAR(bars.width(), 210, 2);
    EXPECT_NEAR(bars.right() - 9, yellow.right() + 1, 1);
    EXPECT_NEAR(bars.bottom() - 9, yellow.bottom() + 1, 1);
    EXPECT_NEAR(bars.left(), red.left(), 1);
    EXPECT_NEAR(bars.top(), red.top(), 1);
}

TEST_F(RasterDrawing, OutOfViewRastersCloseAndComeBack)
{
    auto raster = Raster(MakePattern(QStringLiteral("striped.tif"), kGeo));
    Canvas away(50, 50, {0, 0}, 1);
    TRasterInterpret renderer;
    Render(renderer, away.device, raster.get());
    EXPECT_FALSE(raster->Active());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(away.image.pixel(x, y), kGrey);
    Canvas back(50, 50, {-739850, -1040100}, 1);
    Render(renderer, back.device, raster.get());
    EXPECT_TRUE(raster->Active());
    EXPECT_NE(back.image.pixel(25, 25), kGrey);
}

TEST_F(RasterDrawing, FailuresAreToldInTheLog)
{
    auto missing = std::make_unique<TRaster>();
    missing->SetName(QStringLiteral("chybi"));
    missing->SetFileName(Path(QStringLiteral("chybi.tif")));
    missing->SetByDoubleRect({0, 0, 10, 10});
    WriteFile(Path(QStringLiteral("text.tif")), "no image at all");
    auto unreadable = std::make_unique<TRaster>();
    unreadable->SetName(QStringLiteral("text"));
    unreadable->SetFileName(Path(QStringLiteral("text.tif")));
    unreadable->SetByDoubleRect({0, 0, 10, 10});
    Posted posted;
    Canvas c(20, 20, {5, 5}, 1);
    TRasterInterpret renderer;
    Render(renderer, c.device, missing.get());
    Render(renderer, c.device, unreadable.get());
    const QStringList log = posted.Delivered();
    ASSERT_GE(log.size(), 3) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("Rasterchybi : File not exists"));
    EXPECT_TRUE(log.contains(QStringLiteral("Rastertext : File open error")));
    EXPECT_TRUE(log.filter(QStringLiteral("neumíme číst")).size() == 1)
        << log.join(QLatin1Char('\n')).toStdString();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(c.image.pixel(x, y), kGrey);

    // With the option off nothing is drawn and nothing told.
    SetRasterSupport(false);
    Posted quiet;
    auto off = std::make_unique<TRaster>();
    off->SetFileName(Path(QStringLiteral("chybi.tif")));
    off->SetByDoubleRect({0, 0, 10, 10});
    Render(renderer, c.device, off.get());
    EXPECT_EQ(off->Error(), 0);
    EXPECT_TRUE(quiet.Delivered().isEmpty());
    // The renderer's Protocol writes to the log.
    renderer.SetPropertyStringByName(QStringLiteral("Protocol"), QStringLiteral("zpráva"));
    EXPECT_EQ(quiet.Delivered(), QStringList {QStringLiteral("zpráva")});
}

TEST_F(RasterDrawing, PictureFilesAreStretchedIntoTheirRectangles)
{
    // A picture of 4 x 2 pixels: the left half red, the right half blue.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    ASSERT_TRUE(picture.save(Path(QStringLiteral("obr.png"))));
    TBMPFileInterpret renderer;
    EXPECT_FALSE(renderer.IsItsClass(Raster(Path(QStringLiteral("obr.png"))).get()));

    TBMPFileElement stretched;
    stretched.SetFileName(Path(QStringLiteral("obr.png")));
    stretched.SetByDoubleRect({10, 10, 50, 30});
    Canvas c(60, 40, {30, 20}, 1);
    Render(renderer, c.device, &stretched);
    EXPECT_EQ(c.image.pixel(11, 29 - 10 + 0), qRgb(255, 0, 0));  // model (11, 20)
    EXPECT_EQ(c.image.pixel(49, 11), qRgb(0, 0, 255));
    EXPECT_EQ(c.image.pixel(9, 15), kGrey);
    EXPECT_EQ(c.image.pixel(51, 15), kGrey);

    // Without a size: at its own size from the upper-left corner.
    TGraphicFileElement plain;
    plain.SetFileName(Path(QStringLiteral("obr.png")));
    plain.SetByDoubleRect({5, 35, 5, 35});
    Canvas d(60, 40, {30, 20}, 1);
    Render(renderer, d.device, &plain);
    EXPECT_EQ(d.image.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(d.image.pixel(8, 6), qRgb(0, 0, 255));
    EXPECT_EQ(d.image.pixel(9, 6), kGrey);
    EXPECT_EQ(d.image.pixel(5, 7), kGrey);

    Posted posted;
    TGraphicFileElement gone;
    gone.SetFileName(Path(QStringLiteral("zadny.bmp")));
    Render(renderer, d.device, &gone);
    EXPECT_EQ(posted.Delivered(),
        QStringList {QStringLiteral("Soubor nenalezen: ") + Path(QStringLiteral("zadny.bmp"))});
}

}  // namespace
