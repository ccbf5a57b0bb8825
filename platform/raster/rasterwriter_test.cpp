// Images written row by row and copied elsewhere: what GDAL's own programs
// read back from them (gdalinfo for the size, the kind of pixels, the
// compression and the place; gdal_translate for every pixel), their world
// files, the refusals with their reasons, and that a file that fails to be
// written whole leaves nothing under its name.
#include "platform/raster/rasterwriter.h"

#include "platform/raster/gdaltools_test.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

using namespace dx::raster;
using namespace dx::raster::test;

namespace {

// Fixture that gives each test its own temporary folder. Tests that compare Files() with an exact
// list rely on the folder starting empty and on removing or naming whatever they put there
// themselves.
class RasterWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure here keeps the test body from running, so the bodies may take
        // the programs and the folder for granted.
        if (!HaveGdalTools() || GdalInfoProgram().isEmpty())
            GTEST_SKIP() << "GDAL's programs (gdal-bin) are not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Hidden files are listed too, so a temporary file left under a name with a leading dot would
    // show. Folders are not listed, which the test with a folder in the image's way depends on.
    // The order is by name, so "map.tfw" comes before "map.tif".
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir dir;
};

// The colour rows of the pattern, rows first .. first + count - 1.
std::vector<unsigned char> PatternRows(int width, int first, int count)
{
    // The rows are packed without padding, so the stride to pass along with them is width * 3, for
    // instance 900 for 300 pixels.
    std::vector<unsigned char> rows(size_t(width) * 3 * count);
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < width; ++i) {
            // The pattern is asked for at the row's place in the whole image, not in the strip, so
            // strips made separately fit together into the same picture as PatternBytes.
            const Rgb c = PatternAt(i, first + j);
            // With a width of 300, pixel 2 of the strip's second row starts at byte (1 * 300 + 2)
            // * 3 = 906.
            unsigned char* p = rows.data() + (size_t(j) * width + i) * 3;
            p[0] = (unsigned char)c.r;
            p[1] = (unsigned char)c.g;
            p[2] = (unsigned char)c.b;
        }
    return rows;
}

// The whole pattern as one block in the byte order of Pixels::bytes for a colour image. The bytes
// are copied, so the result outlives the local vector.
QByteArray PatternBytes(int width, int height)
{
    const std::vector<unsigned char> rows = PatternRows(width, 0, height);
    return QByteArray(reinterpret_cast<const char*>(rows.data()), qsizetype(rows.size()));
}

// A missing key at any step of the chain gives an undefined value that falls through to the
// default, so an image whose information names no compression comes out as "NONE".
QString CompressionOf(const QJsonObject& info)
{
    return info.value(QStringLiteral("metadata"))
        .toObject()
        .value(QStringLiteral("IMAGE_STRUCTURE"))
        .toObject()
        .value(QStringLiteral("COMPRESSION"))
        .toString(QStringLiteral("NONE"));
}

// Splits at CR LF only: a world file with bare LF ends would come back as a single line and fail
// the comparison. A file that cannot be opened gives an empty list, which matches no expected
// content.
QStringList Lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The origin is the outer corner of the upper-left pixel, and the pixel's width and height differ
// so that swapping them shows. A world file names the pixel's centre instead, half a pixel in:
// -740000 + 0.5 / 2 = -739999.75 across and -1040000 - 0.25 / 2 = -1040000.125 down.
const GeoReference kPlace {-740000, -1040000, 0.5, 0.25};

TEST_F(RasterWriterTest, ColourRowsMakeAGeoTiffWithItsWorldFile)
{
    const QString path = Path(QStringLiteral("map.tif"));
    QString error;
    auto writer = RasterWriter::Create(path, {300, 200, false, Compression::Lzw, kPlace}, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    // Bottom half first, then the top: rows go where they are told.
    std::vector<unsigned char> bottom = PatternRows(300, 100, 100), top = PatternRows(300, 0, 100);
    ASSERT_TRUE(writer->WriteRows(100, 100, bottom.data(), 900, &error)) << error.toStdString();
    ASSERT_TRUE(writer->WriteRows(0, 100, top.data(), 900, &error)) << error.toStdString();
    // Read back before the file is finished.
    std::vector<unsigned char> back(900 * 2);
    // Rows 150 and 151 lie in the half that was written first, so this also shows that writing the
    // top half afterwards left them alone.
    ASSERT_TRUE(writer->ReadRows(150, 2, back.data(), 900, &error)) << error.toStdString();
    EXPECT_EQ(back, PatternRows(300, 150, 2));
    // Nothing under the name until the file is whole.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(writer->Finish(true, &error)) << error.toStdString();
    // The exact list proves two things at once: both files have arrived under their names and the
    // temporary ones are gone.
    EXPECT_EQ(Files(), (QStringList {QStringLiteral("map.tfw"), QStringLiteral("map.tif")}));

    const QJsonObject info = GdalInfo(path);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {300, 200}));
    // The order is GDAL's: origin x, pixel width, rotation, origin y, rotation, row step. The step
    // is negative because y falls from one row to the next, although the layout holds the pixel
    // height as a positive number.
    EXPECT_EQ(GeoTransformOf(info), (std::vector<double> {-740000, 0.5, 0, -1040000, 0, -0.25}));
    EXPECT_EQ(info.value(QStringLiteral("bands")).toArray().size(), 3);
    EXPECT_EQ(CompressionOf(info), QStringLiteral("LZW"));
    const Pixels px = PixelsOf(path, Path(QStringLiteral("check.ppm")));
    EXPECT_EQ(px.channels, 3);
    EXPECT_EQ(px.bytes, PatternBytes(300, 200));
    // The world file names the centre of the upper-left pixel.
    EXPECT_EQ(Lines(Path(QStringLiteral("map.tfw"))),
        (QStringList {QStringLiteral("0.5000000000"), QStringLiteral("0.0000000000"),
            QStringLiteral("0.0000000000"), QStringLiteral("-0.2500000000"),
            QStringLiteral("-739999.7500000000"), QStringLiteral("-1040000.1250000000")}));
}

// A colour image in square blocks filled window by window, column after
// column as the map's tiles come, straight from 32-bit words 0xAARRGGBB
// whose rows are padded: GDAL's own programs read every pixel back, the
// alpha left out; a window outside the image, or a bilevel image, is
// refused with the reason.
TEST_F(RasterWriterTest, ColourWindowsFromWordsFillABlockedImage)
{
    const QString path = Path(QStringLiteral("tiles.tif"));
    // The windows fit neither the image nor its blocks. Across they start at 0, 250 and 500, the
    // last only 100 wide; down at 0, 125 and 250, the last only 50 high. Columns 250 to 255 of the
    // first block column come with the second window, so a block already partly filled has to keep
    // its earlier pixels when it is written again.
    constexpr int kWidth = 600, kHeight = 300, kTileW = 250, kTileH = 125;
    NewRaster layout {kWidth, kHeight, false, Compression::None, kPlace};
    layout.tiled = true;
    QString error;
    auto writer = RasterWriter::Create(path, layout, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    // Three words of padding follow each row's 250 pixels, so the stride is 253 * 4 = 1012 bytes.
    const qsizetype stride = (kTileW + 3) * 4;
    std::vector<quint32> words(size_t(stride / 4) * kTileH);
    for (int tx = 0; tx < kWidth; tx += kTileW)
        for (int ty = 0; ty < kHeight; ty += kTileH) {
            const int w = std::min(kTileW, kWidth - tx), h = std::min(kTileH, kHeight - ty);
            // Refilled for each window, so that padding or words outside a clipped window would
            // stand out as wrong pixels if the writer took them for image data.
            std::fill(words.begin(), words.end(), 0xDEADBEEFu);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    const Rgb c = PatternAt(tx + i, ty + j);
                    // The alpha is neither 0 nor 255, so it would be noticed if it slipped into
                    // one of the colours.
                    words[size_t(j) * size_t(stride / 4) + size_t(i)]
                        = 0x12000000u | (quint32(c.r) << 16) | (quint32(c.g) << 8) | quint32(c.b);
                }
            ASSERT_TRUE(writer->WriteRgb32(
                tx, ty, w, h, reinterpret_cast<const unsigned char*>(words.data()), stride, &error))
                << error.toStdString();
        }
    // Columns 590 to 609 of an image 600 wide: the window begins inside and ends outside. The
    // refusal must leave the writer usable, as the same one is finished and compared pixel by
    // pixel below.
    EXPECT_FALSE(writer->WriteRgb32(
        kWidth - 10, 0, 20, 1, reinterpret_cast<const unsigned char*>(words.data()), stride, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("neleží"))) << error.toStdString();
    ASSERT_TRUE(writer->Finish(false, &error)) << error.toStdString();
    const QJsonObject info = GdalInfo(path);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.value(QStringLiteral("bands")).toArray().at(0).toObject().value(QStringLiteral("block")),
        (QJsonArray {256, 256}));
    const Pixels px = PixelsOf(path, Path(QStringLiteral("check.ppm")));
    EXPECT_EQ(px.channels, 3);
    EXPECT_EQ(px.bytes, PatternBytes(kWidth, kHeight));

    auto bilevel
        = RasterWriter::Create(Path(QStringLiteral("bw.tif")), {16, 16, true, Compression::None, kPlace});
    ASSERT_TRUE(bilevel);
    // The window lies within the 16 x 16 image, so being bilevel is the only ground for the
    // refusal.
    EXPECT_FALSE(bilevel->WriteRgb32(
        0, 0, 1, 1, reinterpret_cast<const unsigned char*>(words.data()), stride, &error));
    bilevel->Discard();
}

TEST_F(RasterWriterTest, BilevelRowsAreBitsWithSetMeaningWhite)
{
    // 13 pixels a row: two bytes, three bits of the second unused.
    auto white = [](int x, int y) { return (x + 2 * y) % 3 != 0; };
    const int w = 13, h = 9;
    // The unused bits start cleared, and the comparison after reading back takes in whole bytes,
    // so those three bits are expected to come back cleared as well.
    std::vector<unsigned char> rows(size_t(2 * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (white(x, y)) rows[size_t(2 * y + x / 8)] |= (unsigned char)(0x80 >> (x % 8));
    // The number of each coding goes into the file name and later picks its expected name, so both
    // follow the values of the Compression enum.
    for (Compression c : {Compression::None, Compression::PackBits, Compression::CcittFax3,
             Compression::CcittFax4, Compression::CcittRle}) {
        const QString path = Path(QStringLiteral("bw%1.tif").arg(int(c)));
        QString error;
        auto writer = RasterWriter::Create(path, {w, h, true, c, kPlace}, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        ASSERT_TRUE(writer->WriteRows(0, h, rows.data(), 2, &error)) << error.toStdString();
        // Filled with ones beforehand, so that bytes ReadRows failed to set could not pass for the
        // cleared bits expected there.
        std::vector<unsigned char> back(rows.size(), 0xFF);
        ASSERT_TRUE(writer->ReadRows(0, h, back.data(), 2, &error)) << error.toStdString();
        EXPECT_EQ(back, rows) << int(c);
        ASSERT_TRUE(writer->Finish(false, &error)) << error.toStdString();
        const QJsonObject info = GdalInfo(path);
        const QJsonObject band = info.value(QStringLiteral("bands")).toArray().at(0).toObject();
        EXPECT_EQ(band.value(QStringLiteral("metadata"))
                      .toObject()
                      .value(QStringLiteral("IMAGE_STRUCTURE"))
                      .toObject()
                      .value(QStringLiteral("NBITS"))
                      .toString(),
            QStringLiteral("1"));
        // Indexed by the enum's value, so the order must match it. LZW is not tried in this loop,
        // but its entry keeps CCITTRLE at its index.
        const char* names[] = {"NONE", "PACKBITS", "CCITTFAX3", "CCITTFAX4", "LZW", "CCITTRLE"};
        EXPECT_EQ(CompressionOf(info), QLatin1String(names[int(c)]));
        const Pixels px = PixelsOf(path, Path(QStringLiteral("check.pgm")));
        // Fatal on purpose: the loops below index w * h = 117 bytes and would run past the end of
        // a shorter result.
        ASSERT_EQ(px.bytes.size(), w * h) << int(c);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(px.bytes[y * w + x], white(x, y) ? 1 : 0) << int(c) << " " << x << "," << y;
    }
    // The first coding's file was finished without asking for a world file, so none may stand
    // beside it.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("bw0.tfw"))));
}

TEST_F(RasterWriterTest, WhatCannotBeWrittenIsRefusedWithTheReason)
{
    // Each case spoils one thing in an otherwise acceptable layout: a bilevel coding for colour,
    // two codings that are not written, an empty side, and a pixel width of zero. The reasons are
    // fragments of the Czech messages, so rewording a message means changing it here too.
    struct Case {
        NewRaster layout;
        const char* reason;
    } cases[] = {
        {{100, 10, false, Compression::CcittFax4, kPlace}, "jen pro černobílé"},
        {{100, 10, false, Compression::Jpeg, kPlace}, "kompresí číslo 6"},
        {{100, 10, true, Compression::Other, kPlace}, "kompresí číslo 9"},
        {{0, 10, false, Compression::None, kPlace}, "0 x 10 pixelů"},
        {{10, 10, false, Compression::None, {0, 0, 0, 1}}, "neplatné souřadnice"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(RasterWriter::Create(Path(QStringLiteral("x.tif")), c.layout, &error)) << c.reason;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    // A name that is a link is never written through.
    QFile::link(Path(QStringLiteral("elsewhere.tif")), Path(QStringLiteral("link.tif")));
    QString error;
    // The link points at a file that does not exist, so a check that follows links would take the
    // name for a free one. The link itself has to be noticed, and its target must not come into
    // being.
    EXPECT_FALSE(RasterWriter::Create(
        Path(QStringLiteral("link.tif")), {4, 4, false, Compression::None, kPlace}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolický odkaz"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("elsewhere.tif"))));
    QFile::remove(Path(QStringLiteral("link.tif")));
    // Rows outside the image.
    auto writer
        = RasterWriter::Create(Path(QStringLiteral("small.tif")), {4, 4, false, Compression::None, kPlace});
    ASSERT_TRUE(writer);
    std::vector<unsigned char> row(12 * 2);
    // Rows 3 and 4 of an image with rows 0 to 3: one row outside is enough for the whole request
    // to be refused.
    EXPECT_FALSE(writer->WriteRows(3, 2, row.data(), 12, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("mimo rastr"))) << error.toStdString();
    EXPECT_FALSE(writer->ReadRows(-1, 1, row.data(), 12, &error));
    // Destroying the writer without Finish is what removes the temporary file, so it has to happen
    // before the folder is listed.
    writer.reset();
    // A writer given up leaves nothing behind.
    EXPECT_EQ(Files(), QStringList {});
}

TEST_F(RasterWriterTest, AFileThatCannotBeWrittenWholeLeavesWhatWasThere)
{
    const QString path = Path(QStringLiteral("map.tif"));
    {
        QFile old(path);
        // The inner scope closes this file before the writer starts, so its content is on disk by
        // then.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the map before");
    }
    const int w = 1000, h = 400;
    bool failed = false;
    QString error;
    {
        // The pixels take 1000 * 400 * 3 = 1200000 bytes against a limit of 204800, so the image
        // cannot fit. The limit is declared before the writer, so the writer is destroyed, and
        // cleans up, while the limit object still exists.
        FileSizeLimit limit(200 * 1024);
        auto writer = RasterWriter::Create(path, {w, h, false, Compression::None, kPlace}, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        // Stops at the first failure, so the reason checked below is the one that call gave.
        for (int y = 0; y < h && !failed; y += 50) {
            const std::vector<unsigned char> rows = PatternRows(w, y, 50);
            failed = !writer->WriteRows(y, 50, rows.data(), 3 * w, &error);
        }
        // GDAL may hold blocks in its cache, so the failure can show in WriteRows or only when
        // Finish writes the rest. Either will do, as long as one of them reports it.
        if (!failed) failed = !writer->Finish(true, &error);
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(error.contains(QStringLiteral("nelze zapsat"))) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the map before"));
    // The old file alone is left: no temporary file, and no world file for an image that was never
    // placed.
    EXPECT_EQ(Files(), QStringList {QStringLiteral("map.tif")});
}

TEST_F(RasterWriterTest, CopiesAnImageToANewPlaceKeepingItsPixels)
{
    struct Case {
        const char* name;
        QStringList options;
        bool grey;
        const char* compression;
    } cases[] = {
        {"rgb.tif",
            {QStringLiteral("-co"), QStringLiteral("TILED=YES"), QStringLiteral("-co"),
                QStringLiteral("COMPRESS=LZW")},
            false, "LZW"},
        {"grey.png", {}, true, "NONE"},
        {"plain.bmp", {}, false, "NONE"},
    };
    for (const Case& c : cases) {
        const QString source = Path(QLatin1String(c.name));
        // The source is placed too, 70 x 50 pixels over 70 x 50 units from (100, 200). That is
        // away from the target's place, so a copy that kept the source's position would be found
        // out.
        MakeRaster(source, 70, 50, PatternAt,
            c.options
                + QStringList {QStringLiteral("-a_ullr"), QStringLiteral("100"), QStringLiteral("200"),
                    QStringLiteral("170"), QStringLiteral("150")},
            c.grey);
        // Kept from before the copy and compared after it, to show that copying changes nothing in
        // the source.
        const QByteArray sourceBytes = [&] {
            QFile f(source);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The suffix is not a GeoTIFF's usual one, so the copy must not choose its format by the
        // name. The world file beside it ends in ".ctw".
        const QString target = Path(QStringLiteral("shcit_%1.cit").arg(QFileInfo(source).completeBaseName()));
        QString error;
        ASSERT_TRUE(CopyRaster(source, target, {103.5, 196, 1, 1}, &error)) << error.toStdString();
        const QJsonObject info = GdalInfo(target);
        EXPECT_EQ(info.value(QStringLiteral("size")).toArray(), (QJsonArray {70, 50})) << c.name;
        EXPECT_EQ(GeoTransformOf(info), (std::vector<double> {103.5, 1, 0, 196, 0, -1})) << c.name;
        EXPECT_EQ(CompressionOf(info), QLatin1String(c.compression)) << c.name;
        EXPECT_EQ(PixelsOf(target, Path(QStringLiteral("t.pnm"))).bytes,
            PixelsOf(source, Path(QStringLiteral("s.pnm"))).bytes)
            << c.name;
        // The fifth line is the x of the upper-left pixel's centre: 103.5 + 1 / 2 = 104. If the
        // file is missing, value(4) gives an empty string and the check fails.
        EXPECT_EQ(Lines(WorldFileName(target)).value(4), QStringLiteral("104.0000000000")) << c.name;
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), sourceBytes) << c.name;
    }
    QString error;
    // Five bands: more than colour and alpha are not copied.
    const QString bands = Path(QStringLiteral("bands.tif"));
    // Repeating bands 1 and 2 of the three-band pattern gives the fifth band, one more than
    // kMaxCopyBands.
    MakeRaster(bands, 8, 8, PatternAt,
        {QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("2"),
            QStringLiteral("-b"), QStringLiteral("3"), QStringLiteral("-b"), QStringLiteral("1"),
            QStringLiteral("-b"), QStringLiteral("2")});
    EXPECT_FALSE(CopyRaster(bands, Path(QStringLiteral("x.tif")), kPlace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("5 kanálů"))) << error.toStdString();
    EXPECT_FALSE(CopyRaster(Path(QStringLiteral("none.tif")), Path(QStringLiteral("x.tif")), kPlace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("neexistuje"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.tif"))));
}

// A small tiled TIFF of one grey band whose header claims width x height
// pixels: every tile entry points at the same tile of zeros, so that the
// file stays small whatever it claims.
QByteArray TiledTiffClaiming(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight)
{
    // Tiles are rounded up on each side: 2000000 x 16 pixels in tiles of 4096 x 16 make 489 * 1 =
    // 489. The count must be above one, because TIFF keeps a single offset or byte count in the
    // entry itself and not in a list elsewhere.
    const quint32 tiles = ((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight);
    const quint32 tileBytes = tileWidth * tileHeight;
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    constexpr quint16 kShort = 3, kLong = 4;
    const int entries = 11;
    // The parts follow one another: the directory at 8, its 11 entries of 12 bytes, the list of
    // offsets at 8 + 2 + 132 + 4 = 146, the list of byte counts, and the one tile. With 489 tiles
    // the counts start at 2102 and the tile at 4058. Adding an entry means changing the entry
    // count, from which the rest follows.
    const quint32 ifd = 8, offsets = ifd + 2 + entries * 12 + 4, counts = offsets + 4 * tiles,
                  tile = counts + 4 * tiles;
    // TIFF wants the entries in ascending order of tag. A short value may go through put32 like
    // the long ones, because in little-endian order its two bytes come first in the field, where a
    // reader looks for them.
    const Entry list[entries]
        = {{256, kLong, 1, width}, {257, kLong, 1, height}, {258, kShort, 1, 8}, {259, kShort, 1, 1},
            {262, kShort, 1, 1}, {277, kShort, 1, 1}, {284, kShort, 1, 1}, {322, kLong, 1, tileWidth},
            {323, kLong, 1, tileHeight}, {324, kLong, tiles, offsets}, {325, kLong, tiles, counts}};
    QByteArray bytes;
    // Written byte by byte, low byte first, to agree with the "II" header whatever the byte order
    // of the machine.
    auto put16 = [&](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    // The length is given because the mark ends in a zero byte, which would otherwise be taken for
    // the end of the string.
    bytes.append("II*\0", 4);
    put32(ifd);
    put16(entries);
    for (const Entry& e : list) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put32(e.value);
    }
    // A next-directory offset of zero ends the chain: the file holds one image.
    put32(0);
    for (quint32 i = 0; i < tiles; ++i) put32(tile);
    for (quint32 i = 0; i < tiles; ++i) put32(tileBytes);
    bytes.append(QByteArray(qsizetype(tileBytes), '\0'));
    return bytes;
}

TEST_F(RasterWriterTest, CopyRefusesAHeaderClaimingAHugeSize)
{
    // The side bound is 1048576. The wide and tall images claim only 32000000 bytes, so their side
    // alone refuses them. The vast one passes on both sides but claims 10^12 bytes against the
    // bound of 17179869184.
    struct Case {
        const char* name;
        quint32 width, height, tileWidth, tileHeight;
    } cases[] = {
        {"wide.tif", 2000000, 16, 4096, 16},         // a side over the bound
        {"tall.tif", 16, 2000000, 16, 4096},         // the other side
        {"vast.tif", 1000000, 1000000, 4096, 4096},  // both within, the whole far over
        {"row.tif", 1000000000, 16, 4096, 16},       // one row alone of a gigabyte
    };
    for (const Case& c : cases) {
        const QString source = Path(QLatin1String(c.name));
        WriteFile(source, TiledTiffClaiming(c.width, c.height, c.tileWidth, c.tileHeight));
        QString error;
        // Opened first to show that the header is readable and the claimed size gets through, so
        // that the refusal below comes from the bounds and not from a broken file.
        std::unique_ptr<RasterFile> file = RasterFile::Open(source, &error);
        ASSERT_TRUE(file) << c.name << ": " << error.toStdString();
        EXPECT_EQ(file->Info().width, int(c.width)) << c.name;
        EXPECT_EQ(file->Info().height, int(c.height)) << c.name;
        file.reset();
        const QString target = Path(QStringLiteral("out.cit"));
        EXPECT_FALSE(CopyRaster(source, target, kPlace, &error)) << c.name;
        EXPECT_TRUE(error.contains(QStringLiteral("pixelů na stranu")))
            << c.name << ": " << error.toStdString();
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        EXPECT_FALSE(QFile::exists(WorldFileName(target))) << c.name;
        QFile::remove(source);
    }
    // The side bound is inclusive: exactly 1048576 pixels pass, here with 1048576 * 16 * 4 =
    // 67108864 bytes, and one pixel more does not.
    EXPECT_TRUE(CopySizeAllowed(kMaxCopySide, 16, 4));
    EXPECT_FALSE(CopySizeAllowed(kMaxCopySide + 1, 16, 1));
    EXPECT_FALSE(CopySizeAllowed(16, 16, kMaxCopyBands + 1));
    EXPECT_EQ(Files(), QStringList {});
}

// A failed placing of the image leaves the world file that was there as
// it was: image and world file change together or not at all.
TEST_F(RasterWriterTest, ImageAndWorldFileChangeTogether)
{
    const QString source = Path(QStringLiteral("src.tif"));
    MakeRaster(source, 20, 10, PatternAt);
    const QByteArray oldWorld = "1\r\n0\r\n0\r\n-1\r\n5\r\n5\r\n";
    // The name is taken by a folder: the image's rename fails at the end.
    const QString blocked = Path(QStringLiteral("blocked.tif"));
    ASSERT_TRUE(QDir().mkdir(blocked));
    WriteFile(WorldFileName(blocked), oldWorld);
    auto oldWorldKept = [&](const char* what) {
        QFile f(WorldFileName(blocked));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << what;
        EXPECT_EQ(f.readAll(), oldWorld) << what;
    };
    QString error;
    {
        // Creating succeeds although a folder holds the name, since the pixels go to a temporary
        // name. The clash comes out only at the rename in Finish.
        auto writer = RasterWriter::Create(blocked, {20, 10, false, Compression::None, kPlace}, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        const std::vector<unsigned char> rows = PatternRows(20, 0, 10);
        ASSERT_TRUE(writer->WriteRows(0, 10, rows.data(), 60, &error)) << error.toStdString();
        EXPECT_FALSE(writer->Finish(true, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("nelze uložit"))) << error.toStdString();
    }
    oldWorldKept("writer");
    EXPECT_FALSE(CopyRaster(source, blocked, kPlace, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nelze uložit"))) << error.toStdString();
    oldWorldKept("copy");
    // The folder is not in the list because Files() gives files only. What the list does show is
    // that neither failed attempt left a temporary image or world file.
    EXPECT_EQ(Files(), (QStringList {QStringLiteral("blocked.tfw"), QStringLiteral("src.tif")}));

    // A world file of the same name in another letter case is an older
    // one: it goes when the image is placed anew.
    const QString target = Path(QStringLiteral("map.tif"));
    WriteFile(Path(QStringLiteral("MAP.TFW")), oldWorld);
    ASSERT_TRUE(CopyRaster(source, target, kPlace, &error)) << error.toStdString();
    EXPECT_EQ(Files(),
        (QStringList {QStringLiteral("blocked.tfw"), QStringLiteral("map.tfw"), QStringLiteral("map.tif"),
            QStringLiteral("src.tif")}));
    // The old world file spoke of another place, with the first pixel's centre at (5, 5), so the
    // origin read back shows that the new placing is the one in force.
    std::unique_ptr<RasterFile> copy = RasterFile::Open(target, &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_EQ(copy->Info().geo.originX, kPlace.originX);
}

// New images and their world files get the permissions any new file of
// the user gets (as the umask allows), not those of a private temporary
// file; a file replaced keeps its own.
TEST_F(RasterWriterTest, NewFilesGetTheUsualPermissions)
{
    // The umask is fixed so that the expected result does not hang on the user's setting: 0666
    // without 022 is 0644. It belongs to the whole process, so the former value is kept to be put
    // back.
    const mode_t oldMask = umask(022);
    const QFile::Permissions usual = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::ReadOther;
    const QString source = Path(QStringLiteral("src.tif"));
    MakeRaster(source, 20, 10, PatternAt);
    QString error;
    const QString made = Path(QStringLiteral("made.tif"));
    {
        auto writer = RasterWriter::Create(made, {20, 10, false, Compression::None, kPlace}, &error);
        ASSERT_TRUE(writer) << error.toStdString();
        const std::vector<unsigned char> rows = PatternRows(20, 0, 10);
        ASSERT_TRUE(writer->WriteRows(0, 10, rows.data(), 60, &error)) << error.toStdString();
        ASSERT_TRUE(writer->Finish(true, &error)) << error.toStdString();
    }
    const QString copied = Path(QStringLiteral("copied.cit"));
    ASSERT_TRUE(CopyRaster(source, copied, kPlace, &error)) << error.toStdString();
    for (const QString& file : {made, WorldFileName(made), copied, WorldFileName(copied)})
        EXPECT_EQ(QFileInfo(file).permissions(), usual) << file.toStdString();
    // Replacing a file keeps its permissions.
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::WriteGroup;
    // Group write is a permission that the umask of 022 takes from a new file, so finding it after
    // the second copy shows that the permissions were carried over and not made afresh.
    ASSERT_TRUE(QFile::setPermissions(copied, own));
    ASSERT_TRUE(CopyRaster(source, copied, kPlace, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(copied).permissions(), own);
    umask(oldMask);
}

// The pixels the tests compare: an image that gives none is a failure,
// never an empty match.
TEST_F(RasterWriterTest, PixelsOfAnImageThatGivesNoneFailTheTest)
{
    // Passes only when the call inside reports exactly one non-fatal failure with this text. The
    // first case is a file that does not exist, the second one that exists but holds no image.
    EXPECT_NONFATAL_FAILURE(
        PixelsOf(Path(QStringLiteral("none.tif")), Path(QStringLiteral("n.pnm"))), "no pixels of");
    WriteFile(Path(QStringLiteral("text.tif")), "no image");
    EXPECT_NONFATAL_FAILURE(
        PixelsOf(Path(QStringLiteral("text.tif")), Path(QStringLiteral("t.pnm"))), "no pixels of");
    // The counterpart: a good image gives its full 7 * 5 * 3 = 105 bytes and no failure.
    MakeRaster(Path(QStringLiteral("ok.tif")), 7, 5, PatternAt);
    const Pixels px = PixelsOf(Path(QStringLiteral("ok.tif")), Path(QStringLiteral("ok.pnm")));
    EXPECT_EQ(px.bytes.size(), 7 * 5 * 3);
}

// Works on names alone and does without the fixture, so it also runs where GDAL's programs are
// missing.
TEST(WorldFileName, TakesTheSuffixsFirstAndLastLetter)
{
    // Only the part after the last dot counts, so "x.y.png" keeps its ".y". The added "w" follows
    // the suffix's letter case, and a name without a suffix gets ".wld".
    const std::pair<const char*, const char*> cases[] = {{"/m/a.tif", "/m/a.tfw"}, {"/m/B.TIF", "/m/B.TFW"},
        {"/m/shcit_a.cit", "/m/shcit_a.ctw"}, {"/m/x.y.png", "/m/x.y.pgw"}, {"/m/noext", "/m/noext.wld"}};
    for (const auto& [image, world] : cases)
        EXPECT_EQ(WorldFileName(QLatin1String(image)), QLatin1String(world));
}

}  // namespace
