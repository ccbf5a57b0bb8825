// The exports of the map: the georeferenced raster of a rectangle at a
// pixel size (its size, place, kind and compression as gdalinfo reads
// them, its world file, and its pixels against gdal_translate's cut of the
// raster the map shows), and the picture of the view in PNG (the page
// colour transparent), JPEG and BMP with its world file. An export whose
// rows cannot be written stops with its reason and leaves nothing under
// the target's name.
#include "gis/tools/raster/rasterexport.h"

#include "gis/tools/raster/rastertools_test.h"

#include "gis/render/devices/tiledevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/raster/rasterinterprets.h"
#include "gis/render/universal.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>

using namespace dx::raster::test;

namespace {

// The map shows one raster of the pattern, a metre a pixel, over most of
// the view: from (1000, 2300) to (1300, 2050).
class ExportTest : public RasterToolsTest {
protected:
    void SetUp() override
    {
        RasterToolsTest::SetUp();
        if (IsSkipped()) return;
        RegisterRasterRendererClasses();
        renderer = dynamic_cast<TUniversalInterpret*>(link->Interpret());
        ASSERT_NE(renderer, nullptr);
        auto* script = new TInterpretScript();
        script->SetNewClassName(QStringLiteral("TRaster"));
        script->SetActualInterpretName(QStringLiteral("TRasterInterpret"));
        renderer->SetScript(script);
        source = MakeAt(QStringLiteral("map.tif"), 300, 250, 1000, 2300);
        raster = new TRaster();
        raster->SetFileName(source);
        raster->SetActive(true);
        ASSERT_TRUE(raster->Active()) << raster->ErrorDetail().toStdString();
        map->AddElement(raster);
        out = Path(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    QStringList OutFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // gdal_translate's cut of the source: the window from (x0, y1) to (x1,
    // y0) at the size given, nearest pixels.
    QByteArray SourceCut(double x0, double y0, double x1, double y1, int w, int h)
    {
        const QString cut = Path(QStringLiteral("cut.tif"));
        RunTool(GdalTranslate(),
            {QStringLiteral("-q"), QStringLiteral("-projwin"), QString::number(x0), QString::number(y1),
                QString::number(x1), QString::number(y0), QStringLiteral("-outsize"), QString::number(w),
                QString::number(h), QStringLiteral("-r"), QStringLiteral("nearest"), source, cut});
        return PixelsOf(cut, Path(QStringLiteral("cut.ppm"))).bytes;
    }
    TRectEntity* Window(const TDoubleRect& r)
    {
        auto* w = new TRectEntity();
        w->SetByDoubleRect(r);
        world->WorkPlace()->AddElement(w);
        return w;
    }
    std::unique_ptr<TRasTest> RasterExport(const QString& name)
    {
        auto e = std::make_unique<TRasTest>();
        e->SetInterpret(renderer);
        e->FileName = out + QLatin1Char('/') + name;
        e->PixelSizeH = 1;
        e->PixelSizeV = 1;
        e->Rastyp = 1;
        return e;
    }

    TUniversalInterpret* renderer = nullptr;
    TRaster* raster = nullptr;
    QString source;
    QString out;
};

TEST_F(ExportTest, ARectangleBecomesAGeoTiffWithItsWorldFileAndTheMapsPixels)
{
    auto e = RasterExport(QStringLiteral("export.tif"));
    e->ByModel = true;
    e->ExactSize = true;
    e->SetInput(Window({1050, 2100, 1250, 2250}));
    e->Compress = 4;
    TDevice* screen = renderer->Device();
    e->DoIt();
    EXPECT_EQ(renderer->Device(), screen) << "the renderer draws on the map again";
    EXPECT_FALSE(renderer->Tile());
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty())
        << ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();

    const QString file = out + QStringLiteral("/export.tif");
    const QJsonObject info = GdalInfo(file);
    EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {200, 150}));
    EXPECT_EQ(GeoTransformOf(info), (std::vector<double> {1050, 1, 0, 2250, 0, -1}));
    EXPECT_EQ(info.value(QStringLiteral("metadata"))
                  .toObject()
                  .value(QStringLiteral("IMAGE_STRUCTURE"))
                  .toObject()
                  .value(QStringLiteral("COMPRESSION"))
                  .toString(),
        QStringLiteral("LZW"));
    EXPECT_EQ(OutFiles(), (QStringList {QStringLiteral("export.tfw"), QStringLiteral("export.tif")}));
    EXPECT_EQ(
        PixelsOf(file, Path(QStringLiteral("e.ppm"))).bytes, SourceCut(1050, 2100, 1250, 2250, 200, 150));
}

// The renderer's tile device, remembering the largest tile bitmap it had.
class TMeasuredTiles : public TTransparentTileDevice {
public:
    void SetDevice(TDevice* device) override
    {
        TTransparentTileDevice::SetDevice(device);
        Note();
    }
    void NextTile() override
    {
        TTransparentTileDevice::NextTile();
        Note();
    }
    void Note()
    {
        if (const QImage* b = Bitmap()) largest = std::max(largest, qint64(b->width()) * b->height() * 3);
    }
    qint64 largest = 0;
};

// A window far larger than the screen's tiles: the export draws it in the
// smallest tiles, its two bitmaps within that budget, and the pixels are
// still gdal_translate's; the renderer's tiles keep their own budget.
TEST_F(ExportTest, ALargeWindowIsDrawnInTilesOfTheSmallestBudget)
{
    auto* tiles = new TMeasuredTiles();
    renderer->SetTileDevice(tiles);
    auto e = RasterExport(QStringLiteral("large.tif"));
    e->ByModel = true;
    e->ExactSize = true;
    e->SetInput(Window({1000, 2050, 1300, 2300}));
    e->PixelSizeH = 0.25;
    e->PixelSizeV = 0.25;
    e->DoIt();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty())
        << ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(renderer->TileDevice(), tiles);
    EXPECT_EQ(tiles->MemoryBudget, 0) << "the screen's tiles keep the configured budget";
    EXPECT_GT(tiles->largest, 0);
    EXPECT_LE(2 * tiles->largest, kMinimumTileBudget);
    const QString file = out + QStringLiteral("/large.tif");
    EXPECT_EQ(GdalInfo(file).value(QStringLiteral("size")).toArray(), (QJsonArray {1200, 1000}));
    EXPECT_EQ(
        PixelsOf(file, Path(QStringLiteral("l.ppm"))).bytes, SourceCut(1000, 2050, 1300, 2300, 1200, 1000));
}

TEST_F(ExportTest, AnOddNumberOfPixelsIsPlacedWhereItsPixelsShowTheMap)
{
    // 201 x 151 pixels of 0.8 m: the map's projection centres the
    // rectangle on the page's centre pixel, and the georeference must say
    // where that puts the pixels.
    auto e = RasterExport(QStringLiteral("odd.tif"));
    e->ByModel = true;
    e->ExactSize = true;
    e->SetInput(Window({1050, 2100, 1050 + 201 * 0.8, 2100 + 151 * 0.8}));
    e->PixelSizeH = 0.8;
    e->PixelSizeV = 0.8;
    e->DoIt();
    const QString file = out + QStringLiteral("/odd.tif");
    const QJsonObject info = GdalInfo(file);
    ASSERT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {201, 151}));
    const std::vector<double> gt = GeoTransformOf(info);
    ASSERT_EQ(gt.size(), 6u);
    EXPECT_NEAR(gt[0], 1050, 0.8);
    EXPECT_NEAR(gt[3], 2100 + 151 * 0.8, 0.8);
    // At the centre of a source pixel, the exported pixel that holds it
    // (its own centre at most 0.4 m away) shows that source pixel.
    const Pixels px = PixelsOf(file, Path(QStringLiteral("o.ppm")));
    ASSERT_EQ(px.bytes.size(), 201 * 151 * 3);
    int wrong = 0;
    for (int sy = 85; sy < 198; sy += 7)
        for (int sx = 55; sx < 208; sx += 11) {
            const double x = 1000 + sx + 0.5, y = 2300 - sy - 0.5;
            const int col = int(std::floor((x - gt[0]) / gt[1])), row = int(std::floor((y - gt[3]) / gt[5]));
            ASSERT_TRUE(col >= 0 && col < 201 && row >= 0 && row < 151) << sx << "," << sy;
            const Rgb want = PatternAt(sx, sy);
            const qsizetype at = (qsizetype(row) * 201 + col) * 3;
            const Rgb got {uchar(px.bytes[at]), uchar(px.bytes[at + 1]), uchar(px.bytes[at + 2])};
            if (!(got == want)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(ExportTest, TheSizeComesFromThePixelSizeAndWithoutARectangleTheViewIsTaken)
{
    // 1000 m east-west by 500 m north-south at half a metre.
    auto e = RasterExport(QStringLiteral("big.tif"));
    e->ByModel = true;
    e->ExactSize = true;
    e->SetInput(Window({0, 0, 1000, 500}));
    e->PixelSizeH = 0.5;
    e->PixelSizeV = 0.5;
    e->DoIt();
    const QJsonObject big = GdalInfo(out + QStringLiteral("/big.tif"));
    EXPECT_EQ(big.value(QStringLiteral("size")).toArray(), (QJsonArray {2000, 1000}));
    EXPECT_EQ(GeoTransformOf(big), (std::vector<double> {0, 0.5, 0, 500, 0, -0.5}));

    // By model without a rectangle: the view, and ByModel goes off. The
    // rectangle of the input grows by 10 units a side without ExactSize.
    auto view = RasterExport(QStringLiteral("view.tif"));
    view->ByModel = true;
    view->DoIt();
    EXPECT_FALSE(view->ByModel);
    EXPECT_EQ(GeoTransformOf(GdalInfo(out + QStringLiteral("/view.tif"))),
        (std::vector<double> {1000, 1, 0, 2300, 0, -1}));
    auto grown = RasterExport(QStringLiteral("grown.tif"));
    grown->ByModel = true;
    grown->SetInput(Window({1100, 2100, 1200, 2200}));
    grown->DoIt();
    EXPECT_EQ(GdalInfo(out + QStringLiteral("/grown.tif")).value(QStringLiteral("size")).toArray(),
        (QJsonArray {120, 120}));
}

TEST_F(ExportTest, ABilevelExportIsBlackWhereAnyChannelIsBelowTheThreshold)
{
    const struct {
        bool forAll;
        const char* name;
    } cases[] = {{false, "any.tif"}, {true, "all.tif"}};
    for (const auto& c : cases) {
        auto e = RasterExport(QLatin1String(c.name));
        e->ByModel = true;
        e->ExactSize = true;
        e->SetInput(Window({1000, 2100, 1040, 2300}));
        e->Rastyp = 0;
        e->Compress = 3;
        e->MaxBlackForAll = c.forAll;
        e->DoIt();
        EXPECT_EQ(e->MaxBlack, 239) << "0 stands for 239";
        const QString file = out + QLatin1Char('/') + QLatin1String(c.name);
        const QJsonObject info = GdalInfo(file);
        EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {40, 200}));
        const Pixels px = PixelsOf(file, Path(QStringLiteral("b.pgm")));
        ASSERT_EQ(px.bytes.size(), 40 * 200);
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 40; ++x) {
                const Rgb s = PatternAt(x, y);
                const int below = int(s.r < 239) + int(s.g < 239) + int(s.b < 239);
                const bool black = c.forAll ? below == 3 : below > 0;
                if (px.bytes[y * 40 + x] != (black ? 0 : 1)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST_F(ExportTest, AnExportWhoseRowsCannotBeWrittenStopsAndLeavesWhatWasThere)
{
    const QString file = out + QStringLiteral("/export.tif");
    {
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("the export of last week");
    }
    auto e = RasterExport(QStringLiteral("export.tif"));
    e->ByModel = true;
    e->ExactSize = true;
    e->SetInput(Window({1000, 2000, 1300, 2300}));
    e->PixelSizeH = 0.25;
    e->PixelSizeV = 0.25;
    {
        FileSizeLimit limit(256 * 1024);
        e->DoIt();
    }
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Err BMP: "))) << messages[0].toStdString();
    EXPECT_TRUE(Protocol().contains(messages[0]));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("the export of last week"));
    EXPECT_EQ(OutFiles(), QStringList {QStringLiteral("export.tif")})
        << "no work file or part of the export is left";
    EXPECT_EQ(renderer->Device(), link->Device());
}

// A pixel size that would make a side longer than an export has is
// refused with the reason, however small it is, and nothing is written.
TEST_F(ExportTest, AnExportLargerThanItsMostPixelsASideIsRefused)
{
    const struct {
        double extent, pixel;
        qint32 pixels;
    } cases[] = {
        {1000, 1, 1000},
        {65536, 1, TTopRaster_Device::kMaxSide},
        {65537, 1, TTopRaster_Device::kMaxSide + 1},
        {1000, 1e-9, TTopRaster_Device::kMaxSide + 1},
        {1000, 1e-300, TTopRaster_Device::kMaxSide + 1},
    };
    for (const auto& c : cases) {
        TTopRaster_Device device;
        device.RAS_dX = c.extent;
        device.RAS_dY = c.extent;
        device.SetRAS_PixelSizeX(c.pixel);
        device.SetRAS_PixelSizeY(c.pixel);
        EXPECT_EQ(device.RAS_Height, c.pixels) << c.extent << " / " << c.pixel;
        EXPECT_EQ(device.RAS_Width, c.pixels) << c.extent << " / " << c.pixel;
    }
    // One side too long, the other a pixel: refused before any file is made.
    TTopRaster_Device device;
    device.RAS_FileName = out + QStringLiteral("/long.tif");
    device.RAS_dX = 1;
    device.RAS_dY = 70000;
    device.SetRAS_PixelSizeX(1);
    device.SetRAS_PixelSizeY(1);
    try {
        device.Reset();
        ADD_FAILURE() << "a raster of 70000 pixels a side was begun";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("pixelů na stranu"))) << e.what();
    }
    device.Close();
    auto e = RasterExport(QStringLiteral("x.tif"));
    e->PixelSizeH = 1e-9;
    e->PixelSizeV = 1e-9;
    e->DoIt();
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("víc než 65536 pixelů na stranu")))
        << messages[0].toStdString();
    EXPECT_TRUE(OutFiles().isEmpty());
}

TEST_F(ExportTest, AColourCompressionOnlyABilevelRasterCanHaveIsRefused)
{
    auto e = RasterExport(QStringLiteral("x.tif"));
    e->Compress = 3;
    e->DoIt();
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("kompresí číslo 3"))) << messages[0].toStdString();
    EXPECT_TRUE(OutFiles().isEmpty());
}

TEST_F(ExportTest, TheViewBecomesAPictureWithItsWorldFile)
{
    auto e = std::make_unique<TExportToBitmap>();
    e->SetInterpret(renderer);
    e->FileName = out + QStringLiteral("/view.png");
    e->BMWidth = 400;
    e->BMHeight = 300;
    e->BMFormat = QStringLiteral("PNG");
    e->DoIt();
    const QJsonObject info = GdalInfo(e->FileName);
    EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {400, 300}));
    EXPECT_EQ(GeoTransformOf(info), (std::vector<double> {1000, 1, 0, 2300, 0, -1}));
    EXPECT_EQ(info.value(QStringLiteral("bands")).toArray().size(), 4) << "the page colour is transparent";
    QImage png(e->FileName);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(qAlpha(png.pixel(350, 20)), 0) << "beside the raster";
    const Rgb inside = PatternAt(100, 50);
    EXPECT_EQ(png.pixel(100, 50), qRgba(inside.r, inside.g, inside.b, 255));
    EXPECT_EQ(OutFiles(), (QStringList {QStringLiteral("view.pgw"), QStringLiteral("view.png")}));

    // Any other format is a BMP under the name given; JPEG by its name.
    e->FileName = out + QStringLiteral("/view.tif");
    e->BMFormat = QStringLiteral("tif");
    e->DoIt();
    QFile bmp(e->FileName);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    e->FileName = out + QStringLiteral("/view.jpg");
    e->BMFormat = QStringLiteral("jpg");
    e->CompressionQuality = 250;
    e->DoIt();
    QFile jpg(e->FileName);
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpg.read(2), QByteArray("\xFF\xD8"));
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

}  // namespace
