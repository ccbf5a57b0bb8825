// Images read through GDAL: what the file says of itself (size, bands,
// kind, compression, tiles, georeference from GeoTIFF tags or a world
// file, the tags winning), windowed reads sampled exactly at the centres
// of the target pixels (checked against images whose every pixel names
// its own column and row), transparency kept, and formats, pixel types
// and georeferences that cannot be drawn refused with their reason. The
// images are made by GDAL's own programs from pictures the tests write.
#include "platform/raster/rasterfile.h"

#include "platform/raster/gdaltools_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

using namespace dx::raster;

namespace {

using namespace dx::raster::test;

// gtest builds a new fixture for each test, so the tests share no files: a test makes its images
// in its own temporary folder with Make, opens them through Open, and compares what RasterFile
// says or reads with values worked out by hand or from PatternAt.
class RasterFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the programs
        // reports skipped tests and not failed ones.
        if (!HaveGdalTools()) GTEST_SKIP() << "GDAL's programs (gdal-bin) are not installed";
        // A fatal failure here also stops the body, so no test writes through a path in a folder
        // that could not be made.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The pattern picture of that size turned by gdal_translate into the
    // file, with the options given.
    QString Make(const QString& name, int w, int h, const QStringList& options = {})
    {
        MakeRaster(Path(name), w, h, PatternAt, options);
        return Path(name);
    }
    // Opens an image that is expected to be readable and puts the refusal reason into the test's
    // output. ASSERT_TRUE cannot be used in a function that returns a value, so a failed open
    // comes back as null and the caller must check the pointer before using it.
    std::unique_ptr<RasterFile> Open(const QString& path)
    {
        QString error;
        auto file = RasterFile::Open(path, &error);
        EXPECT_TRUE(file) << error.toStdString();
        return file;
    }
    // Deletes the folder with its images when the fixture is destroyed. The RasterFile objects are
    // locals of the test bodies, so they are gone before that.
    QTemporaryDir dir;
};

TEST_F(RasterFileTest, ReportsWhatTheFileIs)
{
    const QString striped = Make(QStringLiteral("striped.tif"), 300, 200,
        {QStringLiteral("-a_srs"), QStringLiteral("EPSG:5514"), QStringLiteral("-a_ullr"),
            QStringLiteral("-740000"), QStringLiteral("-1040000"), QStringLiteral("-739850"),
            QStringLiteral("-1040100")});
    auto file = Open(striped);
    ASSERT_TRUE(file);
    const RasterInfo& s = file->Info();
    EXPECT_EQ(s.format, QStringLiteral("GTiff"));
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.bands, 3);
    EXPECT_EQ(s.kind, PixelKind::Rgb);
    EXPECT_FALSE(s.masked);
    EXPECT_FALSE(s.tiled);
    EXPECT_EQ(s.compression, Compression::None);
    EXPECT_EQ(s.fileSize, QFileInfo(striped).size());
    EXPECT_EQ(s.geoSource, GeoSource::Internal);
    // The corners given to -a_ullr span 150 x 100 model units over 300 x 200 pixels, hence 0.5
    // both ways. The origin is the upper-left corner unchanged, since these tags name the outer
    // corner and not a pixel centre.
    EXPECT_DOUBLE_EQ(s.geo.originX, -740000);
    EXPECT_DOUBLE_EQ(s.geo.originY, -1040000);
    EXPECT_DOUBLE_EQ(s.geo.pixelWidth, 0.5);
    EXPECT_DOUBLE_EQ(s.geo.pixelHeight, 0.5);

    // Neither 600 nor 300 is a multiple of the tile size, 256 when no BLOCKXSIZE is given, so this
    // image has partly filled tiles at its right and lower edges.
    auto tiled = Open(Make(QStringLiteral("tiled.tif"), 600, 300,
        {QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"),
            QStringLiteral("COMPRESS=LZW")}));
    ASSERT_TRUE(tiled);
    EXPECT_TRUE(tiled->Info().tiled);
    EXPECT_EQ(tiled->Info().blockWidth, 256);
    EXPECT_EQ(tiled->Info().compression, Compression::Lzw);
    // No georeference: pixels are model units from (0, 0).
    EXPECT_EQ(tiled->Info().geoSource, GeoSource::None);
    EXPECT_EQ(tiled->Info().geo.originX, 0);
    EXPECT_EQ(tiled->Info().geo.pixelWidth, 1);
}

TEST_F(RasterFileTest, WorldFilePlacesAnImageWithoutTags)
{
    const QString png
        = Make(QStringLiteral("Ortofoto.PNG"), 40, 30, {QStringLiteral("-of"), QStringLiteral("PNG")});
    // The world file names the centre of the upper-left pixel.
    WriteFile(Path(QStringLiteral("ortofoto.pgw")), "2\n0\n0\n-2\n-740001\n-1040001\n");
    // The image is "Ortofoto.PNG" and its world file "ortofoto.pgw": the two must be matched
    // without regard to case, also where the file system tells cases apart.
    auto file = Open(png);
    ASSERT_TRUE(file);
    const RasterInfo& i = file->Info();
    EXPECT_EQ(i.format, QStringLiteral("PNG"));
    EXPECT_EQ(i.compression, Compression::Deflate);
    EXPECT_EQ(i.geoSource, GeoSource::WorldFile);
    // Half a pixel leads from the named centre to the outer corner: -740001 - 2 / 2 = -740002 in
    // X. In Y the corner lies above the centre, so -1040001 + 2 / 2 = -1040000. The negative
    // fourth number of the world file becomes a positive pixelHeight.
    EXPECT_DOUBLE_EQ(i.geo.originX, -740002);
    EXPECT_DOUBLE_EQ(i.geo.originY, -1040000);
    EXPECT_DOUBLE_EQ(i.geo.pixelWidth, 2);
    EXPECT_DOUBLE_EQ(i.geo.pixelHeight, 2);

    // A GeoTIFF's own tags win over a world file beside it.
    const QString tif = Make(QStringLiteral("tags.tif"), 10, 10,
        {QStringLiteral("-a_ullr"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("110"),
            QStringLiteral("190")});
    // Its numbers would give a pixel size of 5 and an origin of (-2.5, 2.5), far from the tags' 1
    // and (100, 200), so the checks below show which source was taken.
    WriteFile(Path(QStringLiteral("tags.tfw")), "5\n0\n0\n-5\n0\n0\n");
    auto tagged = Open(tif);
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->Info().geoSource, GeoSource::Internal);
    EXPECT_DOUBLE_EQ(tagged->Info().geo.originX, 100);
    EXPECT_DOUBLE_EQ(tagged->Info().geo.pixelWidth, 1);

    // A plain TIFF takes its world file.
    const QString plain = Make(QStringLiteral("plain.tif"), 10, 10);
    // The extension in capitals must be found beside a lower-case ".tif" too.
    WriteFile(Path(QStringLiteral("plain.TFW")), "0.25\n0\n0\n-0.25\n1000.125\n2000.125\n");
    auto placed = Open(plain);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Info().geoSource, GeoSource::WorldFile);
    // Half of 0.25 is 0.125, so the corner is 1000.125 - 0.125 = 1000 in X and 2000.125 + 0.125 =
    // 2000.25 in Y. These values are exact in binary.
    EXPECT_DOUBLE_EQ(placed->Info().geo.originX, 1000);
    EXPECT_DOUBLE_EQ(placed->Info().geo.originY, 2000.25);
}

TEST_F(RasterFileTest, RefusesWhatItCannotDrawWithTheReason)
{
    // A text grid holds a single band, so one band of the colour picture is picked out. The file
    // is sound, and it is its format that must be refused.
    const QString grid = Make(QStringLiteral("grid.asc"), 8, 8,
        {QStringLiteral("-of"), QStringLiteral("AAIGrid"), QStringLiteral("-b"), QStringLiteral("1")});
    const QString wide
        = Make(QStringLiteral("wide.tif"), 8, 8, {QStringLiteral("-ot"), QStringLiteral("UInt16")});
    const QString turned
        = Make(QStringLiteral("turned.png"), 8, 8, {QStringLiteral("-of"), QStringLiteral("PNG")});
    // The second and third numbers are the rotation terms; other than zero they turn the image,
    // which GeoReference has no field for.
    WriteFile(Path(QStringLiteral("turned.pgw")), "1\n0.5\n0.5\n-1\n0\n0\n");
    const QString mirrored
        = Make(QStringLiteral("mirrored.png"), 8, 8, {QStringLiteral("-of"), QStringLiteral("PNG")});
    // The fourth number is positive here, so rows would run up the map, while GeoReference has
    // them go down.
    WriteFile(Path(QStringLiteral("mirrored.pgw")), "1\n0\n0\n1\n0\n0\n");
    const QString badWorld
        = Make(QStringLiteral("badworld.png"), 8, 8, {QStringLiteral("-of"), QStringLiteral("PNG")});
    // A world file has six numbers and this one stops after five. The image must then be refused
    // with the count in the reason, not opened as if it had no georeference.
    WriteFile(Path(QStringLiteral("badworld.wld")), "1\n0\n0\n-1\n0\n");
    WriteFile(Path(QStringLiteral("text.tif")), "this is no image\n");
    {
        // The first 300 bytes are far less than the 64 * 64 * 3 = 12288 bytes of pixels, so the
        // copy cannot hold the whole picture.
        QFile whole(Make(QStringLiteral("whole.tif"), 64, 64));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        WriteFile(Path(QStringLiteral("cut.tif")), whole.read(300));
    }
    // Each reason is a piece of the Czech message that must appear in the error, so the rest of
    // the wording may change freely. A folder is expected to be reported like a missing file.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {grid, "neumíme číst"},
        {Path(QStringLiteral("text.tif")), "neumíme číst"},
        {wide, "UInt16"},
        {turned, "otočený nebo zrcadlený"},
        {mirrored, "otočený nebo zrcadlený"},
        {badWorld, "5 čísel"},
        {Path(QStringLiteral("missing.tif")), "neexistuje"},
        {dir.path(), "neexistuje"},
        {Path(QStringLiteral("cut.tif")), "cut.tif"},
    };
    for (const auto& c : cases) {
        QString error;
        auto file = RasterFile::Open(c.path, &error);
        if (!file) {
            // The literals are UTF-8, so they are decoded as such; otherwise the accented letters
            // would not match.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
                << c.path.toStdString() << ": " << error.toStdString();
            continue;
        }
        // A file cut short may open (its header is whole): then reading it
        // fails with the reason, and nothing pretends to have worked.
        ASSERT_EQ(c.path, Path(QStringLiteral("cut.tif"))) << "opened: " << c.path.toStdString();
        std::vector<unsigned char> rgb(64 * 64 * 3);
        EXPECT_FALSE(file->ReadRgb({0, 0, 1, 1, 64, 64}, rgb.data(), 64 * 3, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("cut.tif"))) << error.toStdString();
    }
}

// Reads the grid into a target filled with a marker colour and checks
// every target pixel: the pattern's pixel under its centre, or the marker
// where the centre lies outside the raster.
void ExpectSamples(RasterFile& file, const SampleGrid& g, const char* what)
{
    const int w = file.Info().width, h = file.Info().height;
    const qsizetype stride = 3 * qsizetype(g.cols) + 5;  // rows need not be packed
    // Zero in the padding and 1, 2, 3 in the pixels are two different marks: the first shows a
    // write past a row's end, the second a pixel that was left alone.
    std::vector<unsigned char> target(size_t(stride * g.rows), 0);
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            unsigned char* p = target.data() + j * stride + 3 * i;
            p[0] = 1, p[1] = 2, p[2] = 3;
        }
    QString error;
    // A fatal failure leaves only this helper, so the calling test goes on to its next grid. A
    // grid wholly outside the raster must also return true here, with nothing written.
    ASSERT_TRUE(file.ReadRgb(g, target.data(), stride, &error)) << what << ": " << error.toStdString();
    int wrong = 0;
    for (int j = 0; j < g.rows; ++j)
        for (int i = 0; i < g.cols; ++i) {
            // The sample rule of SampleGrid written out again, independent of the reader. With x0
            // = 0 and dx = 10 the first point is 5.0, on the border of columns 4 and 5, and floor
            // gives column 5, as pixels include their left edge and not their right one.
            const double sx = g.x0 + (i + 0.5) * g.dx, sy = g.y0 + (j + 0.5) * g.dy;
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            const Rgb expected = inside ? PatternAt(int(std::floor(sx)), int(std::floor(sy))) : Rgb {1, 2, 3};
            const unsigned char* p = target.data() + j * stride + 3 * i;
            const Rgb got {p[0], p[1], p[2]};
            // The counter goes up for each wrong pixel but only the first five are printed, so a
            // shifted image does not flood the output. The total is checked after the loop.
            if (got != expected && ++wrong <= 5)
                ADD_FAILURE() << what << ": target (" << i << ", " << j << ") sample (" << sx << ", " << sy
                              << ") got " << got.r << "," << got.g << "," << got.b << " expected "
                              << expected.r << "," << expected.g << "," << expected.b;
        }
    EXPECT_EQ(wrong, 0) << what;
    // Nothing written past the rows' ends.
    for (int j = 0; j < g.rows; ++j)
        for (qsizetype k = 3 * qsizetype(g.cols); k < stride; ++k)
            ASSERT_EQ(target[size_t(j * stride + k)], 0) << what << " wrote past a row";
}

TEST_F(RasterFileTest, WindowsAreSampledAtTheCentresOfTheTargetPixels)
{
    // The raster is 700 x 500. In the ninth case in X the last pixels matter: 695.2 + 0.5 * 9 =
    // 699.7 is still inside, though that target pixel reaches to 704.2, and the next point, 708.7,
    // is outside. In the case before it the first point is -4.9 + 5 = 0.1, so that pixel must be
    // written though it starts left of the raster.
    const struct {
        const char* what;
        SampleGrid grid;
    } grids[] = {
        {"whole at its size", {0, 0, 1, 1, 700, 500}},
        {"decimated by ten", {0, 0, 10, 10, 70, 50}},
        {"a window decimated by 3.3 from a fraction", {12.7, 33.1, 3.3, 2.9, 150, 110}},
        {"magnified", {100.2, 200.6, 0.37, 0.41, 300, 200}},
        {"partly left of and above the raster", {-40.5, -33.25, 2.5, 2.5, 100, 80}},
        {"partly right of and below the raster", {650.3, 470.8, 1.7, 1.3, 60, 50}},
        {"a first pixel reaching past the edge, its centre inside", {-4.9, -4.9, 10, 10, 10, 10}},
        {"a last pixel reaching past the edge, its centre inside", {695.2, 495.2, 9, 9, 4, 4}},
        {"wholly outside", {800, 10, 1, 1, 20, 20}},
    };
    // The same grids run over both layouts. Tiles of 64 x 32 do not divide 700 x 500 evenly, so
    // windows cross tile borders and also reach the partly filled tiles at the edges.
    for (const QString& name : {QStringLiteral("striped.tif"), QStringLiteral("tiled.tif")}) {
        QStringList options;
        if (name.startsWith(QLatin1String("tiled")))
            options << QStringLiteral("-co") << QStringLiteral("TILED=YES") << QStringLiteral("-co")
                    << QStringLiteral("BLOCKXSIZE=64") << QStringLiteral("-co")
                    << QStringLiteral("BLOCKYSIZE=32");
        auto file = Open(Make(name, 700, 500, options));
        ASSERT_TRUE(file);
        for (const auto& g : grids)
            ExpectSamples(*file, g.grid, (name + QStringLiteral(": ") + g.what).toUtf8());
    }
}

TEST_F(RasterFileTest, TransparentPixelsKeepWhatLiesUnder)
{
    // Grey with a no-data value: pixels of value 0 are transparent.
    const QString grey = Path(QStringLiteral("grey.pgm"));
    // In the grey picture the first component is the value, so the row reads 0, 60, 120, 180, and
    // the no-data value 0 hits just the first pixel.
    WriteFile(grey,
        Picture(
            4, 1,
            [](int x, int) {
                return Rgb {x * 60, 0, 0};
            },
            true));
    RunTool(GdalTranslate(),
        {QStringLiteral("-q"), QStringLiteral("-a_nodata"), QStringLiteral("0"), grey,
            Path(QStringLiteral("grey.tif"))});
    // Colour with an alpha band: band 4 is the red band again (0, 60, 120,
    // 180 of 255 opaque).
    const QString colour = Path(QStringLiteral("colour.ppm"));
    WriteFile(colour, Picture(4, 1, [](int x, int) { return Rgb {x * 60, 200, 100}; }));
    RunTool(GdalTranslate(),
        {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"),
            QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("3"), QStringLiteral("-b"),
            QStringLiteral("1"), QStringLiteral("-colorinterp_4"), QStringLiteral("alpha"), colour,
            Path(QStringLiteral("alpha.tif"))});

    auto g = Open(Path(QStringLiteral("grey.tif")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Info().kind, PixelKind::Grey);
    EXPECT_TRUE(g->Info().masked);
    // The 7 occurs nowhere in the image, so the three 7s expected first prove that the transparent
    // pixel was skipped and not painted black.
    std::vector<unsigned char> row(12, 7);
    ASSERT_TRUE(g->ReadRgb({0, 0, 1, 1, 4, 1}, row.data(), 12));
    EXPECT_EQ(row, (std::vector<unsigned char> {7, 7, 7, 60, 60, 60, 120, 120, 120, 180, 180, 180}));

    auto a = Open(Path(QStringLiteral("alpha.tif")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Info().kind, PixelKind::Rgb);
    EXPECT_TRUE(a->Info().masked);
    // Zeroed so that the target is black: the blend's share of the old bytes is then zero and the
    // expected values depend on colour and alpha alone.
    row.assign(12, 0);
    ASSERT_TRUE(a->ReadRgb({0, 0, 1, 1, 4, 1}, row.data(), 12));
    // Blended over black: colour x alpha / 255, rounded.
    auto over = [](int c, int alpha) { return (unsigned char)((c * alpha + 127) / 255); };
    // For example over(200, 60) is (12000 + 127) / 255 = 47 in whole numbers; adding 127 before
    // the division rounds to the nearest.
    EXPECT_EQ(row,
        (std::vector<unsigned char> {0, 0, 0, over(60, 60), over(200, 60), over(100, 60), over(120, 120),
            over(200, 120), over(100, 120), over(180, 180), over(200, 180), over(100, 180)}));
    // Unblended with their opacity; a pixel outside the raster is left.
    std::vector<unsigned char> rgba(20, 9);
    // Starting at -1 puts the first sample at -0.5, outside the raster, so its four bytes stay 9.
    // The next pixel is inside but fully transparent: unlike in ReadRgb it is written, with its
    // colour 0, 200, 100 and opacity 0.
    ASSERT_TRUE(a->ReadRgba({-1, 0, 1, 1, 5, 1}, rgba.data(), 20));
    EXPECT_EQ(rgba,
        (std::vector<unsigned char> {
            9, 9, 9, 9, 0, 200, 100, 0, 60, 200, 100, 60, 120, 200, 100, 120, 180, 200, 100, 180}));
    rgba.assign(8, 9);
    // Columns 1 and 2 are read. The file has no alpha band, so a value other than the no-data
    // value must come out with opacity 255.
    ASSERT_TRUE(g->ReadRgba({1, 0, 1, 1, 2, 1}, rgba.data(), 8));
    EXPECT_EQ(rgba, (std::vector<unsigned char> {60, 60, 60, 255, 120, 120, 120, 255}));
}

TEST_F(RasterFileTest, BilevelRastersGiveTheirDarkAndLightPixels)
{
    const QString source = Path(QStringLiteral("bw.pgm"));
    // A dark cross on light paper, as 0 and 1.
    auto ink = [](int x, int y) { return x == 5 || y == 3; };
    // The values are 0 and 1, not 0 and 255, because NBITS=1 below stores them as single bits,
    // which the Group 4 coding requires.
    WriteFile(source,
        Picture(
            12, 8,
            [&](int x, int y) {
                return Rgb {ink(x, y) ? 0 : 1, 0, 0};
            },
            true));
    // Both readings of a bit are tried, so a reader that took 0 as dark without looking at the
    // file's colours would fail on the second.
    for (const char* photometric : {"MINISBLACK", "MINISWHITE"}) {
        const QString tif = Path(QStringLiteral("bw-%1.tif").arg(QLatin1String(photometric)));
        RunTool(GdalTranslate(),
            {QStringLiteral("-q"), QStringLiteral("-co"), QStringLiteral("NBITS=1"), QStringLiteral("-co"),
                QStringLiteral("PHOTOMETRIC=") + QLatin1String(photometric), QStringLiteral("-co"),
                QStringLiteral("COMPRESS=CCITTFAX4"), source, tif});
        auto file = Open(tif);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Info().kind, PixelKind::Bilevel) << photometric;
        EXPECT_EQ(file->Info().compression, Compression::CcittFax4) << photometric;
        // 9 is neither of the two levels, so a pixel left unwritten fails the comparison.
        std::vector<unsigned char> levels(12 * 8, 9);
        ASSERT_TRUE(file->ReadLevels({0, 0, 1, 1, 12, 8}, levels.data(), 12));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                // MINISWHITE stores 0 as white: the same bytes read the other way.
                const bool dark = std::string(photometric) == "MINISBLACK" ? ink(x, y) : !ink(x, y);
                // At (5, 0), on the cross, the stored bit is 0: MINISBLACK must give 0 and
                // MINISWHITE 255. At (0, 0), on the paper, the bit is 1 and the results swap.
                EXPECT_EQ(levels[size_t(y * 12 + x)], dark ? 0 : 255) << photometric << " " << x << "," << y;
            }
    }
}

}  // namespace
