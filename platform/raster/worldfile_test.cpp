// World files: six numbers in order, blank lines and blanks around them
// allowed; anything else (too few, a word, a zero step, a file too long)
// refused with its reason; the names a world file may have, found in any
// letter case.
#include "platform/raster/worldfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace dx::raster;

namespace {

TEST(WorldFile, ParsesSixNumbersInTheirOrder)
{
    const struct {
        const char* text;
        WorldFile expected;
    } cases[] = {
        {"0.5\n0\n0\n-0.5\n-740000.25\n-1040000.25\n", {0.5, 0, 0, -0.5, -740000.25, -1040000.25}},
        // Windows line ends, blanks, blank lines, exponents, a plus sign.
        {"  2.0 \r\n\r\n0\r\n0\r\n-2e0\r\n+1.5E+2\t\r\n-3.25e-1\r\n", {2, 0, 0, -2, 150, -0.325}},
        // No line end after the last number; lines after the sixth ignored.
        {"1\n0.1\n0.2\n-1\n10\n20", {1, 0.1, 0.2, -1, 10, 20}},
        {"1\n0\n0\n-1\n10\n20\nnot looked at\n", {1, 0, 0, -1, 10, 20}},
        {".5\n0\n0\n-5.\n0\n0\n", {0.5, 0, 0, -5, 0, 0}},
    };
    for (const auto& c : cases) {
        WorldFile w;
        QString error;
        ASSERT_TRUE(ParseWorldFile(QByteArray(c.text), w, &error)) << c.text << error.toStdString();
        EXPECT_EQ(w.a, c.expected.a) << c.text;
        EXPECT_EQ(w.d, c.expected.d) << c.text;
        EXPECT_EQ(w.b, c.expected.b) << c.text;
        EXPECT_EQ(w.e, c.expected.e) << c.text;
        EXPECT_EQ(w.c, c.expected.c) << c.text;
        EXPECT_EQ(w.f, c.expected.f) << c.text;
    }
}

TEST(WorldFile, RefusesWhatIsNoWorldFileWithItsReason)
{
    const struct {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"", "0 čísel"},
        {"1\n0\n0\n-1\n10\n", "5 čísel"},
        {"1\n0\nzero\n-1\n10\n20\n", "Řádek 3"},
        {"1\n0\n0 0\n-1\n10\n20\n", "Řádek 3"},
        {"1\n0\n0\n-1\n10\n1,5\n", "Řádek 6"},
        {"1\n0\n0\n-1\nnan\n20\n", "Řádek 5"},
        {"1\n0\n0\n-1\ninf\n20\n", "Řádek 5"},
        {"1\n0\n0\n-1\n1e999\n20\n", "Řádek 5"},
        {"1\n0\n0\n-1\n1e\n20\n", "Řádek 5"},
        {"1\n0\n0\n-1\n-\n20\n", "Řádek 5"},
        {"0\n0\n0\n-1\n10\n20\n", "nulovou"},
        {"1\n0\n0\n0.0\n10\n20\n", "nulovou"},
        {QByteArray("1\n0\n0\n-1\n10\n20\n") + QByteArray(5000, ' '), "delší"},
        {QByteArray("1\n0\n\0\n-1\n10\n20\n", 14), "Řádek 3"},
    };
    for (const auto& c : cases) {
        WorldFile w;
        w.a = 42;
        QString error;
        EXPECT_FALSE(ParseWorldFile(c.text, w, &error)) << c.text.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason)))
            << c.text.toStdString() << " -> " << error.toStdString();
        EXPECT_EQ(w.a, 42) << "a refused file changed the result";
    }
}

TEST(WorldFile, NamesBesideTheImageFoundInAnyCase)
{
    EXPECT_EQ(WorldFileSuffixes(QStringLiteral("tif")),
        (QStringList {QStringLiteral("tfw"), QStringLiteral("tifw"), QStringLiteral("wld")}));
    EXPECT_EQ(WorldFileSuffixes(QStringLiteral("PNG")),
        (QStringList {QStringLiteral("pgw"), QStringLiteral("pngw"), QStringLiteral("wld")}));
    EXPECT_EQ(WorldFileSuffixes(QString()), QStringList {QStringLiteral("wld")});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto touch = [&](const QString& name, const QByteArray& bytes = "1\n0\n0\n-1\n0\n0\n") {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString image = dir.filePath(QStringLiteral("Mapa.v1.TIF"));
    touch(QStringLiteral("Mapa.v1.TIF"));
    EXPECT_EQ(FindWorldFile(image), QString());
    touch(QStringLiteral("mapa.v1.WLD"));
    EXPECT_EQ(FindWorldFile(image), dir.filePath(QStringLiteral("mapa.v1.WLD")));
    touch(QStringLiteral("MAPA.V1.tfw"));
    EXPECT_EQ(FindWorldFile(image), dir.filePath(QStringLiteral("MAPA.V1.tfw")));
    // Names that differ only in letter case: the one in the image's own
    // case wins, whichever comes first in the folder.
    const QString lower = dir.filePath(QStringLiteral("map.tif"));
    const QString upper = dir.filePath(QStringLiteral("MAP.TIF"));
    touch(QStringLiteral("MAP.TFW"));
    touch(QStringLiteral("Map.tfw"));
    touch(QStringLiteral("map.tfw"));
    EXPECT_EQ(FindWorldFile(lower), dir.filePath(QStringLiteral("map.tfw")));
    EXPECT_EQ(FindWorldFile(upper), dir.filePath(QStringLiteral("MAP.TFW")));
    EXPECT_EQ(
        FindWorldFile(dir.filePath(QStringLiteral("Map.tif"))), dir.filePath(QStringLiteral("Map.tfw")));
    // Another image's world file is not this one's.
    EXPECT_EQ(FindWorldFile(dir.filePath(QStringLiteral("Mapa.TIF"))), QString());

    WorldFile w;
    QString error;
    EXPECT_TRUE(ReadWorldFile(dir.filePath(QStringLiteral("MAPA.V1.tfw")), w, &error)) << error.toStdString();
    EXPECT_FALSE(ReadWorldFile(dir.filePath(QStringLiteral("none.tfw")), w, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.tfw"))) << error.toStdString();
    touch(QStringLiteral("big.tfw"), QByteArray(int(kMaxWorldFileBytes) + 1, '1'));
    EXPECT_FALSE(ReadWorldFile(dir.filePath(QStringLiteral("big.tfw")), w, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("delší"))) << error.toStdString();
}

}  // namespace
