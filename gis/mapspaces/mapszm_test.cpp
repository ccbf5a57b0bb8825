// The base-map sheet system: the lattice, the quarters and parts, the names
// and the sheet at a point.
#include "gis/mapspaces/mapszm.h"

#include "gis/geometry/planegeo.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace dx::basemap;

namespace {

const int kValid[] = {1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 32, 33, 34, 35};

TDoubleCoord Centre(const TCorns& c)
{
    return {(c[0].X + c[1].X + c[2].X + c[3].X) / 4, (c[0].Y + c[1].Y + c[2].Y + c[3].Y) / 4};
}

void ExpectSame(TDoubleCoord a, TDoubleCoord b)
{
    EXPECT_NEAR(a.X, b.X, 1e-6);
    EXPECT_NEAR(a.Y, b.Y, 1e-6);
}

}  // namespace

TEST(BaseMapSheets, EachSheetTakesItsOwnFourNodesAndSharesEdgesWithItsNeighbours)
{
    // Sheet 24 at 1:200000: nodes 24, 25, 34, 35 as (-Y, -X).
    TCorns c;
    ASSERT_TRUE(Sheet200Corners(24, c));
    ExpectSame(c[0], {-635975.52, -1099325.417});
    ExpectSame(c[1], {-540115.869, -1109517.92});
    ExpectSame(c[2], {-644607.742, -1174835.977});
    ExpectSame(c[3], {-547554.817, -1185155.36});

    for (int n : kValid) {
        SCOPED_TRACE(n);
        TCorns own;
        ASSERT_TRUE(Sheet200Corners(n, own));
        // The east neighbour starts where this sheet ends, the south
        // neighbour below it.
        TCorns east, south;
        if (Sheet200Corners(n + 1, east)) {
            ExpectSame(own[1], east[0]);
            ExpectSame(own[3], east[2]);
        }
        if (Sheet200Corners(n + 10, south)) {
            ExpectSame(own[2], south[0]);
            ExpectSame(own[3], south[1]);
        }
        // A proper quadrangle: north-west is west of north-east and north of
        // south-west, and its centre lies inside it and in no other sheet.
        EXPECT_LT(own[0].X, own[1].X);
        EXPECT_GT(own[0].Y, own[2].Y);
        const TDoubleCoord m = Centre(own);
        for (int other : kValid) {
            TCorns o;
            Sheet200Corners(other, o);
            EXPECT_EQ(XYIsInsideQuadrangle(o.data(), m.X, m.Y), other == n) << other;
        }
    }
    // Sheet 16's north-east corner lies beyond node 16 on its row.
    TCorns s16, s15;
    Sheet200Corners(16, s16);
    Sheet200Corners(15, s15);
    EXPECT_GT(s16[1].X - s16[0].X, 0.9 * (s15[1].X - s15[0].X));
    EXPECT_LT(s16[1].X - s16[0].X, 1.1 * (s15[1].X - s15[0].X));

    for (int n : {0, 5, 10, 17, 27, 31, 36, 58}) EXPECT_FALSE(Sheet200Corners(n, c)) << n;
}

TEST(BaseMapSheets, CreateCoversEverySheetAndSelectsNone)
{
    TMapsZM zm;
    EXPECT_EQ(zm.Map200(), 0);
    EXPECT_EQ(zm.Scale(), 200000);
    for (int n : kValid) {
        TCorns c;
        Sheet200Corners(n, c);
        for (const TDoubleCoord& p : c) EXPECT_TRUE(zm.PointIsInside(p.X, p.Y)) << n;
    }
    // The box is no larger than the sheets: its edges are sheet corners.
    double minX = 1e30, maxY = -1e30;
    for (int n : kValid) {
        TCorns c;
        Sheet200Corners(n, c);
        for (const TDoubleCoord& p : c) {
            minX = std::min(minX, p.X);
            maxY = std::max(maxY, p.Y);
        }
    }
    EXPECT_DOUBLE_EQ(zm.MinX(), minX);
    EXPECT_DOUBLE_EQ(zm.MaxY(), maxY);
}

TEST(BaseMapSheets, SelectorsRefuseWhatIsNoSheet)
{
    TMapsZM zm;
    for (int n : {5, 10, 31}) {
        zm.SetMap200(n);
        EXPECT_EQ(zm.Map200(), 0);
        EXPECT_EQ(zm.MapName(), QString());
    }
    zm.SetMap200(24);
    zm.SetMap100(5);
    EXPECT_EQ(zm.Map100(), 0);
    zm.SetMap50(1);  // no 1:100000 sheet selected
    EXPECT_EQ(zm.Map50(), 0);
    zm.SetMap100(1);
    zm.SetMap50(2);
    zm.SetMap10(26);
    EXPECT_EQ(zm.Map10(), 0);
    EXPECT_EQ(zm.GetYCorn(5), 0);
    EXPECT_EQ(zm.GetXCorn(0), 0);
}

TEST(BaseMapSheets, QuartersAndPartsCutTheSheet)
{
    TMapsZM zm;
    zm.SetMap200(24);
    zm.SetMap100(1);
    // Corner 4 of the north-west quarter is the centre of sheet 24.
    ExpectSame(zm.Corners(1)[3], Centre(zm.Corners(0)));
    ExpectSame(zm.Corners(1)[0], zm.Corners(0)[0]);

    zm.SetMap50(1);
    zm.SetMap10(13);
    EXPECT_EQ(zm.Map10(), 13);
    // The middle part of the five-by-five cut shares its centre with the
    // 1:50000 sheet.
    ExpectSame(Centre(zm.Corners(4)), Centre(zm.Corners(2)));
    zm.SetMap10(1);
    ExpectSame(zm.Corners(4)[0], zm.Corners(2)[0]);
    zm.SetMap10(25);
    ExpectSame(zm.Corners(4)[3], zm.Corners(2)[3]);

    zm.SetScale(10000);
    zm.SetMap10(7);
    EXPECT_DOUBLE_EQ(zm.ZMCenterX(), Centre(zm.Corners(4)).X);
    EXPECT_DOUBLE_EQ(zm.GetXCorn(3), zm.Corners(4)[2].X);
    const TCorns& c = zm.Corners(4);
    EXPECT_DOUBLE_EQ(zm.Angle(), AngleOfVector(c[3].X - c[2].X, c[3].Y - c[2].Y));
}

TEST(BaseMapSheets, NamesOfTheFiveLevelsAndTheirParsing)
{
    TMapsZM zm;
    zm.SetMap200(24);
    zm.SetMap100(1);
    zm.SetMap50(2);
    zm.SetMap25(3);
    zm.SetMap10(7);
    const struct {
        int scale;
        const char* name;
    } cases[] = {{200000, "24"}, {100000, "24-1"}, {50000, "24-12"}, {25000, "24-123"}, {10000, "24-12-07"}};
    for (const auto& c : cases) {
        zm.SetScale(c.scale);
        EXPECT_EQ(zm.MapName(), QString::fromUtf8(c.name)) << c.scale;
    }
    zm.SetMap200(4);
    zm.SetScale(200000);
    EXPECT_EQ(zm.MapName(), QStringLiteral("04"));

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMapsZM parsed;
    parsed.SetMapName(QStringLiteral("24-12-07"));
    EXPECT_EQ(parsed.Scale(), 10000);
    EXPECT_EQ(parsed.Map200(), 24);
    EXPECT_EQ(parsed.Map100(), 1);
    EXPECT_EQ(parsed.Map50(), 2);
    EXPECT_EQ(parsed.Map10(), 7);
    EXPECT_EQ(parsed.MapName(), QStringLiteral("24-12-07"));
    EXPECT_TRUE(ui.interactions().empty());

    parsed.SetMapName(QStringLiteral("2x-12-07"));
    ASSERT_EQ(ui.interactions().size(), 1);
    EXPECT_EQ(ui.interactions()[0].text, QStringLiteral("Špatné jméno mapy ZM: 2x-12-07"));
    // What was selected before the failure stays.
    EXPECT_EQ(parsed.Map200(), 24);
}

TEST(BaseMapSheets, TheSheetAtAPoint)
{
    TMapsZM zm;
    TCorns c13;
    Sheet200Corners(13, c13);
    const TDoubleCoord m = Centre(c13);
    EXPECT_EQ(zm.GetNameByCoords(m.X, m.Y), QStringLiteral("13"));
    EXPECT_EQ(zm.GetNameByCoords(0, 0), QString());

    // At 1:10000 the name of the part the point lies in, for parts of
    // several sheets.
    for (const char* name : {"24-12-07", "13-43-25", "01-11-01", "35-34-13"}) {
        TMapsZM probe;
        probe.SetMapName(QString::fromUtf8(name));
        const TDoubleCoord p = Centre(probe.Corners(4));
        TMapsZM finder;
        finder.SetScale(10000);
        EXPECT_EQ(finder.GetNameByCoords(p.X, p.Y), QString::fromUtf8(name));
        finder.SetScale(25000);
        EXPECT_EQ(finder.GetNameByCoords(p.X, p.Y).left(5), QString::fromUtf8(name).left(5));
    }
}
