// The coordinate systems: S-JTSK inverts every sign (checked against the
// national grid of PROJ where cs2cs is installed), Gauss-Krüger is the
// internal system, and the world's library makes each system once.
#include "gis/geometry/wcs.h"

#include "gis/geometry/coordinate.h"
#include "gis/geometry/wcsworld.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

TEST(WCS, SystemsNameTheirAxesAndConvertTriples)
{
    struct Case {
        TWCS* wcs;
        int id;
        const char* names[3];
        TWCSReal in[3], ics[3];
    };
    TJTSK jtsk;
    TGauss_Kruger gk;
    const Case cases[] = {
        {&jtsk, 1, {"Y", "X", "Vyska"}, {650000, 1100000, 300}, {-650000, -1100000, -300}},
        {&jtsk, 1, {"Y", "X", "Vyska"}, {-0.25L, 0, 1e-3L}, {0.25L, 0, -1e-3L}},
        {&gk, 2, {"X", "Y", "Z"}, {650000, 1100000, 300}, {650000, 1100000, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.wcs->WCSID(), c.id);
        EXPECT_EQ(c.wcs->GetPropertyStringByName("ID"), QString::number(c.id));
        EXPECT_EQ(c.wcs->Coord1Name(), QLatin1String(c.names[0]));
        EXPECT_EQ(c.wcs->Coord2Name(), QLatin1String(c.names[1]));
        EXPECT_EQ(c.wcs->GetPropertyStringByName("Coord3Name"), QLatin1String(c.names[2]));
        TWCSReal x = 9, y = 9, z = 9;
        c.wcs->GiveICS(c.in[0], c.in[1], c.in[2], x, y, z);
        EXPECT_EQ(x, c.ics[0]);
        EXPECT_EQ(y, c.ics[1]);
        EXPECT_EQ(z, c.ics[2]);
        TWCSReal a = 9, b = 9, d = 9;
        c.wcs->GiveDEZFromICS(x, y, z, a, b, d);
        EXPECT_EQ(a, c.in[0]);
        EXPECT_EQ(b, c.in[1]);
        EXPECT_EQ(d, c.in[2]);
        // The WGS84 conversions belong elsewhere: the outputs stay.
        auto* geo = dynamic_cast<TGeographic_DEZ*>(c.wcs);
        ASSERT_NE(geo, nullptr);
        x = 1, y = 2, z = 3;
        geo->GiveWGS84(c.in[0], c.in[1], c.in[2], x, y, z);
        geo->GiveDEZFromWGS84(c.in[0], c.in[1], c.in[2], x, y, z);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
        EXPECT_EQ(z, 3);
    }
    // The extended real keeps what a double would lose.
    const TWCSReal fine = 1100000.0L + 1e-12L;
    TWCSReal x, y, z;
    jtsk.GiveICS(0, fine, 0, x, y, z);
    EXPECT_EQ(y, -fine);
}

TEST(WCS, ElementsAreConvertedInPlace)
{
    TJTSK jtsk;
    T3DCoordinate c;
    c.SetXY(650000.5, 1100000.25);
    c.SetZ(300);
    EXPECT_EQ(jtsk.RecalculateToICS(&c), &c);
    EXPECT_EQ(c.DoubleCoord(), (TDoubleCoord {-650000.5, -1100000.25}));
    EXPECT_EQ(c.GetZ(), -300);
    jtsk.RecalculateToICS(&c);
    EXPECT_EQ(c.DoubleCoord(), (TDoubleCoord {650000.5, 1100000.25}));
    EXPECT_EQ(c.GetZ(), 300);
    jtsk.RecalculateFromICS(&c);
    EXPECT_EQ(c.GetX(), -650000.5);
    // A 2D coordinate has no height to invert.
    T2DCoordinate flat(1, 2);
    jtsk.RecalculateFromICS(&flat);
    EXPECT_EQ(flat.DoubleCoord(), (TDoubleCoord {-1, -2}));
    EXPECT_EQ(flat.GetZ(), -1);
    TGauss_Kruger gk;
    EXPECT_EQ(gk.RecalculateToICS(&flat), &flat);
    EXPECT_EQ(flat.DoubleCoord(), (TDoubleCoord {-1, -2}));
    EXPECT_EQ(jtsk.RecalculateToICS(nullptr), nullptr);
}

// The internal system is the national grid EPSG:5514 (east, north), and an
// S-JTSK pair (Y, X) is the westing and southing of EPSG:5513, which PROJ
// takes as (southing, westing).
TEST(WCS, SJtskSignsMatchTheNationalGrid)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (tool.isEmpty()) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
    TJTSK jtsk;
    const TWCSReal sjtskY = 650123.5, sjtskX = 1100456.25;
    TWCSReal x, y, z;
    jtsk.GiveICS(sjtskY, sjtskX, 0, x, y, z);
    QProcess proj;
    proj.start(tool,
        {QStringLiteral("-f"), QStringLiteral("%.4f"), QStringLiteral("EPSG:5513"),
            QStringLiteral("EPSG:5514")});
    ASSERT_TRUE(proj.waitForStarted());
    proj.write(
        QStringLiteral("%1 %2 0\n").arg(double(sjtskX), 0, 'f', 4).arg(double(sjtskY), 0, 'f', 4).toLatin1());
    proj.closeWriteChannel();
    ASSERT_TRUE(proj.waitForFinished(30000));
    const QStringList out = QString::fromLatin1(proj.readAllStandardOutput()).simplified().split(' ');
    ASSERT_GE(out.size(), 2) << proj.readAllStandardError().constData();
    EXPECT_NEAR(out[0].toDouble(), double(x), 1e-3);
    EXPECT_NEAR(out[1].toDouble(), double(y), 1e-3);
}

TEST(WCSWorld, TheLibraryMakesEachSystemOnce)
{
    TWCSWorld world;
    const int children = world.Count();
    TWCS* jtsk = world.GetIDWCS(1);
    ASSERT_NE(dynamic_cast<TJTSK*>(jtsk), nullptr);
    TWCSLibrary* library = world.DEZLibrary();
    EXPECT_EQ(world.Count(), children + 1);
    EXPECT_EQ(world.IndexOf(library), children);
    EXPECT_EQ(library->Count(), 1);
    EXPECT_EQ(world.GetIDWCS(1), jtsk);
    EXPECT_EQ(library->Count(), 1);
    EXPECT_EQ(world.GetIDWCS(3), nullptr);
    EXPECT_EQ(world.GetIDWCS(0), nullptr);
    EXPECT_EQ(library->Count(), 1);
    TWCS* gk = world.GetIDWCS(2);
    ASSERT_NE(dynamic_cast<TGauss_Kruger*>(gk), nullptr);
    EXPECT_EQ(library->Get(1), gk);
    // A system of another ID, listed by hand, is found by its ID.
    auto* other = new TWCS();
    other->SetWCSID(7);
    library->AddElement(other);
    EXPECT_EQ(world.GetIDWCS(7), other);
    EXPECT_EQ(world.DEZLibrary(), library);
}

TEST(WCSWorld, ReplacingTheLibrary)
{
    TWCSWorld world;
    world.GetIDWCS(1);
    const int children = world.Count();
    // Writing none frees the world's library; the next read makes a fresh,
    // empty one rather than handing out the freed one.
    world.SetDEZLibrary(nullptr);
    EXPECT_EQ(world.Count(), children - 1);
    TWCSLibrary* fresh = world.DEZLibrary();
    EXPECT_EQ(fresh->Count(), 0);
    EXPECT_EQ(world.Count(), children);
    // A given library is used but not listed, and stays its giver's.
    TWCSLibrary given;
    world.SetDEZLibrary(&given);
    EXPECT_EQ(world.Count(), children - 1);
    EXPECT_EQ(world.DEZLibrary(), &given);
    EXPECT_LT(world.IndexOf(&given), 0);
    EXPECT_NE(dynamic_cast<TJTSK*>(world.GetIDWCS(1)), nullptr);
    EXPECT_EQ(given.Count(), 1);
    world.SetDEZLibrary(nullptr);
    EXPECT_EQ(given.Count(), 1);  // not freed by the world
    EXPECT_NE(world.DEZLibrary(), &given);
}

}  // namespace
