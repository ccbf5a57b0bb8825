#include "gis/processing/imports/sheetgrid.h"

#include <gtest/gtest.h>

using namespace dx::sheets;

// The worked sheet: quadrant 1, column 3, row 10 of the default row base,
// named VS-III-10, spans X 15171.872 to 22757.808 and Y 265507.76 to
// 273093.696 (2 x 7585.936 = 15171.872; 35 x 7585.936 = 265507.76). The
// other row bases move it by whole sheets.
TEST(SheetGrid, NamesAndExtents)
{
    TSheetSK s;
    s.Quadrant = 1;
    s.Column = 3;
    s.Row = 10;
    EXPECT_EQ(SheetName(s), QStringLiteral("VS-III-10"));
    EXPECT_EQ(SheetFullName(s), QStringLiteral("VS-III-10"));
    TSheetExtent e = SheetExtentSK(s);
    EXPECT_NEAR(e.MinX, 15171.872, 1e-9);
    EXPECT_NEAR(e.MaxX, 22757.808, 1e-9);
    EXPECT_NEAR(e.MinY, 265507.76, 1e-9);
    EXPECT_NEAR(e.MaxY, 273093.696, 1e-9);
    s.KladCode = 1;
    EXPECT_NEAR(SheetExtentSK(s).MinY, 23 * 7585.936, 1e-9);
    s.KladCode = 2;
    EXPECT_NEAR(SheetExtentSK(s).MinY, 22 * 7585.936, 1e-9);
    s.Quadrant = 3;
    e = SheetExtentSK(s);
    EXPECT_NEAR(e.MinX, -22757.808, 1e-9);
    EXPECT_NEAR(e.MaxX, -15171.872, 1e-9);

    TSheetSK p;
    ASSERT_TRUE(ParseSheetName(QStringLiteral("zj-xii-4-17"), p));
    EXPECT_EQ(p.Quadrant, 3);
    EXPECT_EQ(p.Column, 12);
    EXPECT_EQ(p.Row, 4);
    EXPECT_EQ(p.Section, 17);
    EXPECT_EQ(SheetFullName(p), QStringLiteral("ZJ-XII-4-17"));
    // Parsing stops at the first missing token and clears what was there.
    EXPECT_FALSE(ParseSheetName(QStringLiteral(" VS - IV "), p));
    EXPECT_EQ(p.Quadrant, 1);
    EXPECT_EQ(p.Column, 4);
    EXPECT_EQ(p.Row, 0);
    EXPECT_EQ(p.Section, 0);
    EXPECT_FALSE(ParseSheetName(QStringLiteral("XX-III-2"), p));
    EXPECT_EQ(QuadrantText(7), QStringLiteral("?"));
}

// The sheet a point of sheet coordinates is given holds that point, in
// every quadrant, north and south of the row base, on sheet edges too.
TEST(SheetGrid, ThePointsSheetHoldsThePoint)
{
    const double side = kSheetSide;
    const struct {
        double x, y;
        int q, c;
    } points[] = {
        {-100, 5, 2, 1},
        {100, 5, 1, 1},
        {100, -5, 4, 1},
        {-100, -5, 3, 1},
        {15171.872 + 1, 265507.76 + 1, 1, 3},
        {-3 * side - 0.5, -2.5 * side, 3, 4},
        {2.2 * side, -side, 4, 3},
        {0, 0, 1, 1},
        {-side, -7 * side + 0.25, 3, 2},
        {0.5 * side, 60 * side, 1, 1},
    };
    for (int klad : {0, 1, 2})
        for (const auto& p : points) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << " row base " << klad);
            TSheetSK s;
            s.KladCode = klad;
            QCRByXY_SK(p.x, p.y, klad, s.Quadrant, s.Column, s.Row);
            EXPECT_EQ(s.Quadrant, p.q);
            EXPECT_EQ(s.Column, p.c);
            EXPECT_TRUE(XY_SK_IsInside(s, p.x, p.y)) << SheetName(s).toStdString();
        }
    int q, c, r;
    QCRByXY_SK(15171.872 + 1, 265507.76 + 1, 0, q, c, r);
    EXPECT_EQ(r, 10);
    QCRByXY_SK(100, -5, 0, q, c, r);
    EXPECT_EQ(r, 46);
}

// Sections of a sheet turned in the model: section 1 the north-west, 20
// the south-east, 0 and 21 none; a point finds the section it was placed
// in, and a point on a division line the next one.
TEST(SheetGrid, Sections)
{
    TSheetSK s;
    s.Quadrant = 1;
    s.Column = 2;
    s.Row = 5;
    // A square of side 400 turned a little: north-west, north-east,
    // south-east, south-west.
    s.c1 = {-1000, -2000};
    s.c2 = {-600, -1980};
    s.c3 = {-580, -2380};
    s.c4 = {-980, -2400};
    EXPECT_FALSE(CreateSection(s, 0));
    EXPECT_FALSE(CreateSection(s, 21));
    const auto first = CreateSection(s, 1), last = CreateSection(s, 20);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(SheetFullName(*first), QStringLiteral("VS-II-5-1"));
    EXPECT_DOUBLE_EQ(first->c1.x, -1000);
    EXPECT_DOUBLE_EQ(first->c1.y, -2000);
    EXPECT_DOUBLE_EQ(first->c2.x, -900);
    EXPECT_DOUBLE_EQ(first->c2.y, -1995);
    EXPECT_DOUBLE_EQ(last->c3.x, -580);
    EXPECT_DOUBLE_EQ(last->c3.y, -2380);
    for (int n = 1; n <= 20; ++n) {
        const auto sec = CreateSection(s, n);
        ASSERT_TRUE(sec);
        const double cx = (sec->c1.x + sec->c2.x + sec->c3.x + sec->c4.x) / 4;
        const double cy = (sec->c1.y + sec->c2.y + sec->c3.y + sec->c4.y) / 4;
        EXPECT_EQ(SectionByXY(s, cx, cy), n);
    }
    // On the first column line (north edge at a quarter): column 2.
    const auto one = CreateSection(s, 1);
    EXPECT_EQ(SectionByXY(s, (one->c2.x + one->c3.x) / 2, (one->c2.y + one->c3.y) / 2), 2);
}
