// The tile layer's renderer over pyramids the tests write (PNG and BMP
// tiles made with QImage): the matrix chosen by the 500-pixel rule, every
// tile where its column and row say (rows from the bottom), tiles cut at
// the view's edges pixel for pixel, a missing tile passed over, views
// beside the matrix, overlapping tiles, a view deep inside a huge matrix,
// the background colour of PNG tiles and a layer with an error.
#include "gis/render/tiles/tilesinterpret.h"

#include "core/registration.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/tiles/registration.h"
#include "gis/render/tiles/tiles.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

class TilesDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterTileLayerClasses();
        ASSERT_TRUE(dir.isValid());
        layer.SetMapDir(dir.path());
    }
    void TearDown() override { Release(); }
    // Lets go of the bitmap drawn last.
    void Release()
    {
        if (!device) return;
        renderer.Close();
        delete device;
        device = nullptr;
    }

    // The description of one or more matrices.
    void Describe(const QString& ext, const QList<QByteArray>& matrices)
    {
        QByteArray xml = "<p><name>T</name><ext>" + ext.toUtf8() + "</ext><TileMatrixSet>";
        for (const QByteArray& m : matrices) xml += m;
        xml += "</TileMatrixSet></p>";
        QFile f(dir.path() + QStringLiteral("/MapTiles.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        layer.ReadDefinition();
        ASSERT_EQ(layer.Error, 0);
    }
    static QByteArray Matrix(
        const char* id, double minX, double minY, int tile, double over, qint64 columns, qint64 rows)
    {
        return QByteArray("<m><ID>") + id + "</ID><MinX>" + QByteArray::number(minX, 'f', 0) + "</MinX><MinY>"
            + QByteArray::number(minY, 'f', 0) + "</MinY><TileWidth>" + QByteArray::number(tile)
            + "</TileWidth><TileHeight>" + QByteArray::number(tile) + "</TileHeight><OverX>"
            + QByteArray::number(over) + "</OverX><OverY>" + QByteArray::number(over)
            + "</OverY><MatrixWidth>" + QByteArray::number(columns) + "</MatrixWidth><MatrixHeight>"
            + QByteArray::number(rows) + "</MatrixHeight></m>";
    }
    // A tile picture whose every pixel tells where it lies: red 4 x its
    // column, green 4 x its row (from the top), blue the tile's own.
    static QImage Tile(int size, int blue)
    {
        QImage image(size, size, QImage::Format_RGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) image.setPixel(x, y, qRgb(4 * x, 4 * y, blue));
        return image;
    }
    void Save(const QImage& image, const QString& name)
    {
        ASSERT_TRUE(image.save(dir.path() + QLatin1Char('/') + name)) << name.toStdString();
    }
    // Draws the layer on a white bitmap of the size, the view centred on
    // (cx, cy) at the metres a pixel shows.
    void Draw(double cx, double cy, double metresPerPixel, int width = 100, int height = 100)
    {
        Release();
        device = new TBitmapDevice();
        device->Page()->SetColor(0xFFFFFF);
        device->NewBitmap(QStringLiteral("%1,%2").arg(width).arg(height));
        device->Projection()->ChangeProjection(
            {cx, cy}, metresPerPixel * device->Page()->HRes(), device->Page());
        renderer.Reset(device);
        renderer.SetInput(&layer);
        renderer.DoIt();
        device->ReleaseCanvas();
    }
    QRgb At(int x, int y) const { return device->Bitmap()->pixel(x, y); }

    QTemporaryDir dir;
    TGis_KavraTilesLayer layer;
    TGis_KavraTilesLayerInterpret renderer;
    TBitmapDevice* device = nullptr;  // attached to the renderer while it draws
};

TEST_F(TilesDrawingTest, TheMatrixIsTheFirstWhoseTilesAreAtMost500PixelsWide)
{
    Describe(QStringLiteral("png"),
        {Matrix("A", 0, 0, 4000, 0, 1, 1), Matrix("B", 0, 0, 2000, 0, 2, 2),
            Matrix("C", 0, 0, 1000, 0, 4, 4)});
    TPageProjection projection;
    T_Page page;
    page.SetRect(0, 0, 100, 100);
    page.SetResolution(1, 1);
    struct Case {
        double metresPerPixel;
        int matrix;
    };
    for (const Case c : {Case {1000.0 / 300, 2},  // 1000 m = 300 pixels, 2000 m = 600
             Case {4, 1},                         // 2000 m = 500 pixels exactly
             Case {1, 2},                         // none is small enough: the last
             Case {100, 0}}) {
        projection.ChangeProjection({0, 0}, c.metresPerPixel, &page);
        EXPECT_EQ(TGis_KavraTilesLayerInterpret::ChooseMatrix(&layer, projection), c.matrix)
            << c.metresPerPixel;
    }
    // A child that is not a matrix ends the choice with nothing.
    layer.InsertElement(0, new TOwnerEntity());
    EXPECT_EQ(TGis_KavraTilesLayerInterpret::ChooseMatrix(&layer, projection), -1);
}

TEST_F(TilesDrawingTest, EveryTileLandsWhereItsColumnAndRowSayCountedFromTheBottom)
{
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 500, 0, 2, 2)});
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            Save(Tile(50, 100 * c + 50 * r), QStringLiteral("L_%1-%2.png").arg(c).arg(r));
    Draw(500, 500, 10);                         // the matrix fills the bitmap, a tile is 50 pixels
    EXPECT_EQ(At(10, 90), qRgb(40, 160, 0));    // column 0, row 0: bottom left
    EXPECT_EQ(At(60, 90), qRgb(40, 160, 100));  // column 1, row 0
    EXPECT_EQ(At(10, 40), qRgb(40, 160, 50));   // column 0, row 1: top left
    EXPECT_EQ(At(99, 0), qRgb(196, 0, 150));
}

TEST_F(TilesDrawingTest, TilesThatPassTheViewAreCutAtItsEdgesPixelForPixel)
{
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 500, 0, 2, 2)});
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            Save(Tile(50, 100 * c + 50 * r), QStringLiteral("L_%1-%2.png").arg(c).arg(r));
    // The view 250..1250 x -250..750: every tile is cut on one side or two.
    Draw(750, 250, 10);
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double mx = 250 + (x + 0.5) * 10;
            const double my = 750 - (y + 0.5) * 10;
            QRgb expected = kWhite;
            if (mx < 1000 && my > 0) {
                const int column = int(mx / 500), row = int(my / 500);
                const int px = int((mx - column * 500) / 10), py = int((row * 500 + 500 - my) / 10);
                expected = qRgb(4 * px, 4 * py, 100 * column + 50 * row);
            }
            if (At(x, y) != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TilesDrawingTest, AMissingTileIsPassedOverAndTheRestIsDrawn)
{
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 500, 0, 2, 2)});
    Save(Tile(50, 10), QStringLiteral("L_0-0.png"));
    Save(Tile(50, 20), QStringLiteral("L_1-1.png"));
    Save(Tile(50, 30), QStringLiteral("L_0-1.png"));
    Draw(500, 500, 10);
    EXPECT_EQ(qBlue(At(10, 90)), 10);
    EXPECT_EQ(At(70, 70), kWhite);  // column 1, row 0 has no file
    EXPECT_EQ(qBlue(At(70, 20)), 20);
    EXPECT_EQ(qBlue(At(20, 20)), 30);
}

TEST_F(TilesDrawingTest, AViewBesideTheMatrixDrawsWhatItMeetsAndNothingElse)
{
    Describe(QStringLiteral("png"), {Matrix("L", 1000, 1000, 500, 0, 2, 2)});
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r)
            Save(Tile(50, 1 + c + 2 * r), QStringLiteral("L_%1-%2.png").arg(c).arg(r));
    struct Case {
        double cx, cy;
        int x, y;
        QRgb colour;
    };
    for (const Case c : {
             // left of and below the matrix: its corner tile (column 0, row 0) at the top right
             Case {600, 600, 95, 5, qRgb(4 * 5, 4 * 45, 1)},
             Case {600, 600, 50, 50, kWhite},
             // right of the matrix's last column: nothing
             Case {2600, 1500, 50, 50, kWhite},
             Case {2600, 1500, 0, 0, kWhite},
             // above its top row: nothing
             Case {1500, 2600, 50, 99, kWhite},
         }) {
        Draw(c.cx, c.cy, 10);
        EXPECT_EQ(At(c.x, c.y), c.colour) << c.cx << " " << c.cy << " at " << c.x << "," << c.y;
    }
}

TEST_F(TilesDrawingTest, OverlappingTilesStartEveryTileWidthLessTheOverlap)
{
    // Tiles of 1000 m overlapping by 10: columns start at 0, 990 and 1980.
    Describe(QStringLiteral("bmp"), {Matrix("L", 0, 0, 1000, 10, 3, 1)});
    for (int c = 0; c < 3; ++c) {
        QImage tile(100, 100, QImage::Format_RGB32);
        tile.fill(qRgb(10 + c, 0, 0));
        Save(tile, QStringLiteral("L_%1-0.bmp").arg(c));
    }
    EXPECT_DOUBLE_EQ(layer.GetTileMatrix(0)->MaxX(), 3 * 1000 - 2 * 10);
    Draw(1500, 500, 10, 300, 100);  // the bitmap shows 0 .. 3000 m
    EXPECT_EQ(qRed(At(98, 50)), 10);
    EXPECT_EQ(qRed(At(99, 50)), 11);  // the second column from 990 m
    EXPECT_EQ(qRed(At(197, 50)), 11);
    EXPECT_EQ(qRed(At(198, 50)), 12);  // the third from 1980 m
    EXPECT_EQ(qRed(At(297, 50)), 12);
    EXPECT_EQ(At(298, 50), kWhite);
}

TEST_F(TilesDrawingTest, AViewDeepInsideAHugeMatrixStartsAtItsOwnColumnAndRow)
{
    // Two billion columns and rows of 1 km: a walk from column 0 would not
    // end in the test's time.
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 1000, 0, 2000000000, 2000000000)});
    Save(Tile(100, 77), QStringLiteral("L_1500000000-1700000000.png"));
    Draw(1500000000500.0, 1700000000500.0, 10);
    EXPECT_EQ(At(50, 50), qRgb(4 * 50, 4 * 50, 77));
}

TEST_F(TilesDrawingTest, PngTilesKeepTheirTransparencyAndTakeTheBackgroundColour)
{
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 1000, 0, 1, 1)});
    QImage tile(100, 100, QImage::Format_ARGB32);
    tile.fill(qRgba(0, 255, 0, 255));
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) tile.setPixel(x, y, qRgba(0, 0, 0, 0));
    Save(tile, QStringLiteral("L_0-0.png"));
    Draw(500, 500, 10);
    EXPECT_EQ(At(20, 50), qRgb(0, 255, 0));
    EXPECT_EQ(At(80, 50), kWhite);  // what lies under a transparent pixel stays

    renderer.UseColor = true;
    renderer.Color = 0x0000FF;  // red
    Draw(500, 500, 10);
    EXPECT_EQ(At(20, 50), qRgb(255, 255, 0));
    EXPECT_EQ(At(80, 50), kWhite);

    // The background colour is for PNG tiles only.
    Describe(QStringLiteral("bmp"), {Matrix("L", 0, 0, 1000, 0, 1, 1)});
    QImage plain(100, 100, QImage::Format_RGB32);
    plain.fill(qRgb(0, 255, 0));
    Save(plain, QStringLiteral("L_0-0.bmp"));
    Draw(500, 500, 10);
    EXPECT_EQ(At(20, 50), qRgb(0, 255, 0));
}

TEST_F(TilesDrawingTest, ALayerWithAnErrorOrAnotherElementIsNotDrawn)
{
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 1000, 0, 1, 1)});
    Save(Tile(100, 5), QStringLiteral("L_0-0.png"));
    layer.Error = 1;
    Draw(500, 500, 10);
    EXPECT_EQ(At(50, 50), kWhite);
    TOwnerEntity other;
    EXPECT_FALSE(renderer.IsItsClass(&other));
    EXPECT_TRUE(renderer.IsItsClass(&layer));
    EXPECT_FALSE(renderer.QGoInside(&layer));
}

// Tiles that overlap by their whole width (or more) never advance: such a
// matrix has nothing to walk, and the drawing ends.
TEST_F(TilesDrawingTest, AMatrixWhoseTilesDoNotAdvanceDrawsNothingAndEnds)
{
    for (const double over : {100.0, 150.0}) {
        Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 100, over, 5, 5)});
        Save(Tile(10, 3), QStringLiteral("L_0-0.png"));
        Draw(50, 50, 1);
        EXPECT_EQ(At(50, 50), kWhite) << over;
    }
}

TEST_F(TilesDrawingTest, TilesOfFewerThanThreePixelsAreNotDrawn)
{
    // The only matrix has tiles of 10 m: at 5 m a pixel they are 2 pixels.
    Describe(QStringLiteral("png"), {Matrix("L", 0, 0, 10, 0, 100, 100)});
    for (int c = 0; c < 3; ++c) Save(Tile(4, 9), QStringLiteral("L_%1-0.png").arg(c));
    Draw(250, 250, 5);
    EXPECT_EQ(At(1, 99), kWhite);
    Draw(50, 50, 1);  // 10 pixels: drawn
    EXPECT_EQ(qBlue(At(1, 99)), 9);
}

}  // namespace
