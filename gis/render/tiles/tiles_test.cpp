// Tile pyramids: the description MapTiles.xml read into the layer's
// matrices (their rectangles with and without overlap, the layer's
// rectangle around them, malformed numbers as 0, a missing or broken file,
// a second reading), the tile file names, the links of matrix sets with
// their limits, and a layer kept in a model file.
#include "gis/render/tiles/tiles.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/render/tiles/registration.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test its own temporary folder and a fresh layer already pointing at it. A test writes
// a description, has the layer read it and checks the children, so no state passes from one test
// to another except the registered classes.
class TilesLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        // Runs before each test, but its flag lets it work only for the first one.
        RegisterTileLayerClasses();
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        // The temporary path has no delimiter at its end, so each test also relies on SetMapDir
        // adding one.
        layer.SetMapDir(dir.path());
    }
    void Write(const QByteArray& xml)
    {
        // Opening for writing truncates the file, so a second Write replaces the description. The
        // file is closed when f goes out of scope, before the layer reads it.
        QFile f(dir.path() + QStringLiteral("/MapTiles.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    // Values are passed as text so that tests can give malformed numbers or a decimal comma. One
    // size and one overlap serve both directions.
    static QByteArray Matrix(const char* id, const char* minX, const char* minY, const char* tile,
        const char* over, const char* columns, const char* rows)
    {
        // The first piece has to be a QByteArray, because + cannot join two plain character
        // pointers.
        return QByteArray("<level><ID>") + id + "</ID><MinX>" + minX + "</MinX><MinY>" + minY
            + "</MinY><TileWidth>" + tile + "</TileWidth><TileHeight>" + tile + "</TileHeight><OverX>" + over
            + "</OverX><OverY>" + over + "</OverY><MatrixWidth>" + columns + "</MatrixWidth><MatrixHeight>"
            + rows + "</MatrixHeight></level>";
    }
    static QByteArray Description(const QByteArray& matrices)
    {
        // The tags "pyramid" here and "level" above are arbitrary: the parser looks only at the
        // tags inside them.
        return "<?xml version=\"1.0\"?>\n<pyramid><name>Lesy</name><ext>png</ext><TileMatrixSet>" + matrices
            + "</TileMatrixSet></pyramid>";
    }

    // Declared before the layer and therefore destroyed after it, when the folder is removed.
    QTemporaryDir dir;
    TGis_KavraTilesLayer layer;
};

TEST_F(TilesLayerTest, TheDescriptionBecomesMatricesWithTheRectanglesTheirTilesCover)
{
    // Both levels start at the same corner: one tile of 4000 without overlap, then 3 columns and 2
    // rows of 1000 with an overlap of 10.
    Write(Description(Matrix("L1", "1000", "2000", "4000", "0", "1", "1")
        + Matrix("L2", "1000", "2000", "1000", "10", "3", "2")));
    layer.ReadDefinition();
    EXPECT_EQ(layer.Error, 0);
    EXPECT_TRUE(layer.Registered);
    EXPECT_EQ(layer.MapName, QStringLiteral("Lesy"));
    EXPECT_EQ(layer.Ext, QStringLiteral("png"));
    ASSERT_EQ(layer.Count(), 2);
    TGis_KavraTilesMatrix* coarse = layer.GetTileMatrix(0);
    TGis_KavraTilesMatrix* fine = layer.GetTileMatrix(1);
    ASSERT_TRUE(coarse && fine);
    EXPECT_EQ(coarse->Matrix_ID, QStringLiteral("L1"));
    EXPECT_EQ(coarse->GetName(), QStringLiteral("L1"));
    EXPECT_EQ(fine->GetName(), QStringLiteral("L2"));
    // One tile has no overlap to take off: 1000 + 4000 = 5000, and 2000 + 4000 = 6000 upwards.
    EXPECT_DOUBLE_EQ(coarse->MaxX(), 5000);
    EXPECT_DOUBLE_EQ(coarse->MaxY(), 6000);
    // Overlapping tiles: 3 x 1000 less 2 overlaps of 10, 2 x 1000 less one.
    EXPECT_DOUBLE_EQ(fine->OverX, 10);
    EXPECT_DOUBLE_EQ(fine->MinX(), 1000);
    EXPECT_DOUBLE_EQ(fine->MaxX(), 1000 + 3 * 1000 - 2 * 10);
    EXPECT_DOUBLE_EQ(fine->MaxY(), 2000 + 2 * 1000 - 10);
    EXPECT_EQ(fine->MatrixWidth, 3);
    EXPECT_EQ(fine->MatrixHeight, 2);
    EXPECT_FALSE(fine->WMTS);
    // The layer encloses its matrices.
    EXPECT_DOUBLE_EQ(layer.MinX(), 1000);
    EXPECT_DOUBLE_EQ(layer.MinY(), 2000);
    // The far edges come from L1, since L2 ends earlier, at 3980 and 3990.
    EXPECT_DOUBLE_EQ(layer.MaxX(), 5000);
    EXPECT_DOUBLE_EQ(layer.MaxY(), 6000);
    // One past the end and a negative index both answer null instead of failing.
    EXPECT_EQ(layer.GetTileMatrix(2), nullptr);
    EXPECT_EQ(layer.GetTileMatrix(-1), nullptr);
}

TEST_F(TilesLayerTest, NumbersThatAreNotNumbersReadAsZeroAndDecimalsTakeEitherSeparator)
{
    // The matrix element is called "a" here, and MatrixHeight is left out on purpose.
    Write(Description("<a><ID>X</ID><MinX>12.5</MinX><MinY>abc</MinY><TileWidth>100</TileWidth>"
                      "<TileHeight>1e3</TileHeight><OverX>2,5</OverX><OverY>1.5</OverY>"
                      "<MatrixWidth>2</MatrixWidth></a>"));
    layer.ReadDefinition();
    ASSERT_EQ(layer.Error, 0);
    TGis_KavraTilesMatrix* m = layer.GetTileMatrix(0);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->MinX(), 0);  // whole numbers only
    EXPECT_DOUBLE_EQ(m->MinY(), 0);
    // The exponent form is no whole number for the parser, although it stands for 1000.
    EXPECT_DOUBLE_EQ(m->TileHeight, 0);
    EXPECT_DOUBLE_EQ(m->OverX, 2.5);
    EXPECT_DOUBLE_EQ(m->OverY, 1.5);
    EXPECT_EQ(m->MatrixHeight, 0);  // missing
    // Two columns share one overlap, so the right edge is 0 + 200 - 2.5 = 197.5.
    EXPECT_DOUBLE_EQ(m->MaxX(), 2 * 100 - 2.5);
}

TEST_F(TilesLayerTest, AMissingOrBrokenDescriptionLeavesTheLayerEmptyWithItsError)
{
    // A good description comes first, so that the failures below have a child to clear away.
    Write(Description(Matrix("L1", "0", "0", "100", "0", "1", "1")));
    layer.ReadDefinition();
    ASSERT_EQ(layer.Count(), 1);

    Write("<pyramid><TileMatrixSet><a><ID>1</ID></a>");  // cut short
    layer.ReadDefinition();
    EXPECT_EQ(layer.Error, 2);
    EXPECT_EQ(layer.Count(), 0);

    // With the file gone the error changes from 2 to 1, which tells a missing description from a
    // broken one.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/MapTiles.xml")));
    layer.ReadDefinition();
    EXPECT_EQ(layer.Error, 1);
    EXPECT_EQ(layer.Count(), 0);
}

// A matrix ID or an extension that is no plain name would make tile names
// that leave the pyramid's folder: such a description is refused, and such
// names set otherwise name no tile.
TEST_F(TilesLayerTest, MatrixIdsAndExtensionsArePlainNames)
{
    // In each pair only one name is bad, first the IDs and then the extensions, so neither check
    // can hide behind the other.
    const struct {
        const char* id;
        const char* ext;
    } refused[] = {
        {"../elsewhere/x", "png"},
        {"..\\elsewhere\\x", "png"},
        {"/etc/x", "png"},
        {"..", "png"},
        {"C:x", "png"},
        {"L1", "png/../../x"},
        {"L1", "x\\y"},
        {"L1", ".."},
    };
    for (const auto& c : refused) {
        // Names the pair in a failure message, as the checks are the same for each round.
        SCOPED_TRACE(std::string(c.id) + " " + c.ext);
        // Built by hand because Description always writes the extension "png".
        Write(QByteArray("<pyramid><name>Lesy</name><ext>") + c.ext + "</ext><TileMatrixSet>"
            + Matrix(c.id, "0", "0", "100", "0", "1", "1") + "</TileMatrixSet></pyramid>");
        layer.ReadDefinition();
        EXPECT_EQ(layer.Error, 2);
        EXPECT_EQ(layer.Count(), 0);
        TTilesDefinition definition;
        QString error;
        // Here the extension is exchanged afterwards: "png" occurs once in the text, so nothing
        // else changes.
        EXPECT_FALSE(ParseTilesDefinition(
            Description(Matrix(c.id, "0", "0", "1", "0", "1", "1")).replace("png", c.ext), definition,
            &error));
        EXPECT_TRUE(error.contains(QStringLiteral("prosté jméno"))) << error.toStdString();

        // Sets the names directly, past the parser, to show that TileFileName checks them itself.
        // The matrix needs no owner for that.
        TGis_KavraTilesMatrix matrix;
        matrix.Matrix_ID = QString::fromUtf8(c.id);
        layer.Ext = QString::fromUtf8(c.ext);
        EXPECT_EQ(layer.TileFileName(&matrix, 0, 0), QString());
    }
    // Dots inside a name are no folder.
    Write(QByteArray("<pyramid><name>Lesy</name><ext>png</ext><TileMatrixSet>")
        + Matrix("L1.5", "0", "0", "100", "0", "1", "1") + "</TileMatrixSet></pyramid>");
    // The layer still carries Error 2 and a bad extension from the loop; a good reading has to
    // replace both.
    layer.ReadDefinition();
    EXPECT_EQ(layer.Error, 0);
    ASSERT_EQ(layer.Count(), 1);
    EXPECT_EQ(
        layer.TileFileName(layer.GetTileMatrix(0), 2, 3), layer.MapDir() + QStringLiteral("L1.5_2-3.png"));
}

TEST_F(TilesLayerTest, ReadingTwiceKeepsOneSetOfMatricesAndScriptsReadItByWritingAProperty)
{
    Write(Description(
        Matrix("L1", "0", "0", "100", "0", "1", "1") + Matrix("L2", "0", "0", "50", "0", "2", "2")));
    // Writing the property stands for a script's call of ReadDefinition.
    layer.SetPropertyStringByName(QStringLiteral("ReadDefinition"), QStringLiteral("True"));
    layer.SetPropertyStringByName(QStringLiteral("ReadDefinition"), QStringLiteral("True"));
    // Two and not four, because the second reading frees the matrices of the first.
    EXPECT_EQ(layer.Count(), 2);
    EXPECT_EQ(layer.GetPropertyStringByName(QStringLiteral("MapName")), QStringLiteral("Lesy"));
}

TEST_F(TilesLayerTest, TheFolderGetsItsDelimiterAndTilesAreNamedByMatrixColumnAndRow)
{
    // The folder need not exist: neither SetMapDir nor TileFileName touches the disk.
    layer.SetMapDir(QStringLiteral("/data/tiles"));
    EXPECT_EQ(layer.MapDir(), QStringLiteral("/data/tiles/"));
    // A backslash counts as a delimiter too, so nothing is added.
    layer.SetMapDir(QStringLiteral("C:\\mapy\\"));
    EXPECT_EQ(layer.MapDir(), QStringLiteral("C:\\mapy\\"));
    layer.SetMapDir(QStringLiteral("/data/tiles"));
    TGis_KavraTilesMatrix matrix;
    matrix.Matrix_ID = QStringLiteral("L5");
    layer.Ext = QStringLiteral("png");
    // Column before row, both counted from 0.
    EXPECT_EQ(layer.TileFileName(&matrix, 3, 0), QStringLiteral("/data/tiles/L5_3-0.png"));
    EXPECT_EQ(layer.TileFileName(&matrix, 12, 7), QStringLiteral("/data/tiles/L5_12-7.png"));
}

TEST_F(TilesLayerTest, ALinkAnswersItsSetAndLimitsAndReplacingOneFreesTheFormer)
{
    TGis_KavraTilesMatrixSetLink link;
    // Without one set, the first child of the class is taken.
    auto* first = new TGis_KavraTilesMatrixSet();
    first->SetName(QStringLiteral("jtsk"));
    // The limits are added before the set, so the set must be found by its class and not by its
    // position.
    link.AddElement(new TGis_KavraTilesMatrixSetLimits());
    link.AddElement(first);
    // From this call on the link holds the set's reference number.
    EXPECT_EQ(link.MatrixSet(), first);
    ASSERT_NE(link.Limits(), nullptr);

    // A set another entity holds too survives being replaced.
    TOwnerEntity list;
    auto* shared = new TGis_KavraTilesMatrixSet();
    // The list becomes the first owner and the link below the second, so the link's release alone
    // must not destroy the set.
    list.AddElement(shared);
    link.SetMatrixSet(shared);
    EXPECT_EQ(link.MatrixSet(), shared);
    EXPECT_EQ(link.IndexOf(first), -1);
    // The former set is gone and the new one was added as a child, so the count stays the same.
    EXPECT_EQ(link.Count(), 2);  // the limits and the new set
    // Null releases the set without putting another in its place.
    link.SetMatrixSet(nullptr);
    EXPECT_EQ(list.IndexOf(shared), 0);
    EXPECT_EQ(shared->GetOwnersCount(), 1);
    // No other set is among the children, so the search for a first one finds nothing.
    EXPECT_EQ(link.MatrixSet(), nullptr);

    auto* limits = new TGis_KavraTilesMatrixSetLimits();
    auto* one = new TGis_KavraTilesMatrixLimits();
    one->MaxTileRow = 7;
    limits->AddElement(one);
    // A child of another class, which must not pass for limits at index 1 below.
    limits->AddElement(new TOwnerEntity());
    link.SetLimits(limits);
    EXPECT_EQ(link.Limits(), limits);
    // The limits found earlier are replaced as well, and the set was released before, so only the
    // new limits remain.
    EXPECT_EQ(link.Count(), 1);
    EXPECT_EQ(limits->GetTileMatrixLimits(0), one);
    EXPECT_EQ(limits->GetTileMatrixLimits(1), nullptr);
    EXPECT_EQ(link.GetPropertyStringByName(QStringLiteral("Limits")), ElementHandleText(limits));
}

TEST_F(TilesLayerTest, ALayerAndItsMatricesComeBackFromAModelFile)
{
    Write(Description(Matrix("L1", "10", "20", "100", "2,5", "3", "4")));
    layer.SetName(QStringLiteral("dlazdice"));
    // Set before the reading, which touches neither MapID nor Plocha.
    layer.MapID = QStringLiteral("M7");
    layer.Plocha = 5;
    layer.ReadDefinition();
    const QString file = dir.path() + QStringLiteral("/layer.kvr");
    SaveElementFile(&layer, file);
    // The loaded element belongs to the test, which frees it through the pointer.
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* again = dynamic_cast<TGis_KavraTilesLayer*>(loaded.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->MapDir(), layer.MapDir());
    EXPECT_EQ(again->MapID, QStringLiteral("M7"));
    EXPECT_EQ(again->Plocha, 5);
    EXPECT_TRUE(again->Registered);
    ASSERT_EQ(again->Count(), 1);
    TGis_KavraTilesMatrix* m = again->GetTileMatrix(0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Matrix_ID, QStringLiteral("L1"));
    EXPECT_DOUBLE_EQ(m->OverX, 2.5);
    EXPECT_EQ(m->MatrixHeight, 4);
    // ReadDefinition is not called on the loaded layer, so the rectangle is expected from the
    // model file: 3 tiles of 100 less 2 overlaps of 2.5 reach 10 + 300 - 5 = 305.
    EXPECT_DOUBLE_EQ(m->MaxX(), 10 + 300 - 5);
}

}  // namespace
