// Spruce heights and site indexes by age on compartments built in memory.
#include "forest/stats/spruceheights.h"

#include "forest/mensuration/growthcurves.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

namespace {

class SpruceHeights : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

TPlochyVEK_Vyska* Item(TPlochyVEK_VyskaMN& set, int i) { return dynamic_cast<TPlochyVEK_Vyska*>(set.Get(i)); }

// An item added as the walk adds one.
void Put(TPlochyVEK_VyskaMN& set, int age, int height, double area)
{
    auto* item = new TPlochyVEK_Vyska();
    item->nVEK = age;
    item->nVyska = height;
    item->nRedPlocha = area;
    set.AddElement(item);
}

TEST_F(SpruceHeights, SpruceByAgeAndHeight)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s1 = c.Skupina(QStringLiteral("1"));
    TPorostniSkupina* s2 = c.Skupina(QStringLiteral("2"));
    // Two spruce rows of age 85 and height 27 in two stand groups add to
    // one item; young storeys, low spruce and other species are left out.
    TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s1, QStringLiteral("1"), 85, 2.0), QStringLiteral("SM"), 100, 27);
    TEtaz* e2 = TTestOddeleni::Etaz(s2, QStringLiteral("1"), 85, 1.0);
    TTestOddeleni::Drevina(e2, QStringLiteral(" SM"), 50, 27);
    TTestOddeleni::Drevina(e2, QStringLiteral("BK"), 50, 27);
    TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s2, QStringLiteral("2"), 19, 1.0), QStringLiteral("SM"), 100, 8);
    TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s2, QStringLiteral("3"), 20, 1.0), QStringLiteral("SM"), 100, 1);
    TTestOddeleni::Drevina(
        TTestOddeleni::Etaz(s2, QStringLiteral("4"), 190, 0.5), QStringLiteral("SM"), 100, 60);

    TPlochyVEK_VyskaMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Get(0)->GetName(), QStringLiteral("PlochyVEK_Vyska 085_027"));
    EXPECT_EQ(Item(set, 0)->nVEK, 85);
    EXPECT_EQ(Item(set, 0)->nVyska, 27);
    // A spruce alone in its storey has the storey's area; one of two
    // species at 50 % half of it.
    EXPECT_NEAR(Item(set, 0)->nRedPlocha, 2.0 + 0.5, 1e-9);
    EXPECT_EQ(set.Get(1)->GetName(), QStringLiteral("PlochyVEK_Vyska 190_060"));

    // The matrix: age 85 in row 8, its site index's column; the storey of
    // 190 years in the last row; percentages of the whole spruce area.
    set.doplnProcRedPlochy();
    const int column = TPlochyVEK_VyskaMN::SloupecBonity(FindSiteIndexKorf(85, 27));
    EXPECT_NEAR(set.zastoupBonit(8, column), 2.5, 1e-9);
    double last = 0;
    for (int j = 1; j <= kSloupceBonit; ++j) last += set.zastoupBonit(kRadkyBonit, j);
    EXPECT_NEAR(last, 0.5, 1e-9);
    EXPECT_NEAR(Item(set, 0)->nProcRedPlochy, 100 * 2.5 / 3.0, 1e-9);
    EXPECT_EQ(Item(set, 0)->StRedPlochy, 1);
    // Computed afresh: a second call does not add again.
    set.doplnProcRedPlochy();
    EXPECT_NEAR(set.zastoupBonit(8, column), 2.5, 1e-9);
    EXPECT_EQ(set.zastoupBonit(0, column), 0.0);
    EXPECT_EQ(set.zastoupBonit(kRadkyBonit + 1, 1), 0.0);
    // A spruce of 60 m has its median height too.
    EXPECT_EQ(set.VyskaMedianu(188), 60);
}

TEST_F(SpruceHeights, RowsColumnsAndSizeClasses)
{
    const std::pair<int, int> rows[] = {{20, 2}, {30, 2}, {31, 3}, {39, 3}, {40, 4}, {50, 4}, {51, 5},
        {59, 5}, {171, 17}, {175, 17}, {179, 17}, {180, 17}, {400, 17}};
    for (const auto& [age, row] : rows) EXPECT_EQ(TPlochyVEK_VyskaMN::RadekVeku(age), row) << age;
    const std::pair<int, int> columns[] = {{16, 1}, {17, 1}, {30, 8}, {44, 15}, {0, 1}, {60, 15}};
    for (const auto& [index, column] : columns)
        EXPECT_EQ(TPlochyVEK_VyskaMN::SloupecBonity(index), column) << index;
    const std::pair<double, int> classes[] = {{0.51, 1}, {0.5, 2}, {0.41, 2}, {0.4, 3}, {0.3, 4}, {0.2, 5},
        {0.1, 6}, {0.075, 7}, {0.05, 8}, {0.025, 9}, {0.01, 10}, {0.005, 11}, {0.0, 11}};
    for (const auto& [percent, size] : classes)
        EXPECT_EQ(TPlochyVEK_VyskaMN::StupenPlochy(percent), size) << percent;

    // An item of exactly 0.5 % of the spruce area is of class 2.
    TPlochyVEK_VyskaMN set;
    Put(set, 60, 20, 0.5);
    Put(set, 60, 22, 99.5);
    set.doplnProcRedPlochy();
    EXPECT_DOUBLE_EQ(Item(set, 0)->nProcRedPlochy, 0.5);
    EXPECT_EQ(Item(set, 0)->StRedPlochy, 2);

    // Items without area: no percentage, nothing divided by zero.
    TPlochyVEK_VyskaMN empty;
    Put(empty, 60, 20, 0.0);
    empty.doplnProcRedPlochy();
    EXPECT_EQ(Item(empty, 0)->nProcRedPlochy, 0.0);
    EXPECT_EQ(Item(empty, 0)->StRedPlochy, 11);
    EXPECT_EQ(empty.VyskaMedianu(60), -1);
}

TEST_F(SpruceHeights, MedianHeightOfAnAge)
{
    TPlochyVEK_VyskaMN set;
    Put(set, 60, 20, 2.0);
    Put(set, 60, 30, 1.0);
    Put(set, 100, 25, 1.0);
    Put(set, 100, 35, 1.0);
    EXPECT_EQ(set.VyskaMedianu(80), -1);  // no item within 5 years
    EXPECT_EQ(set.VyskaMedianu(64), 20);
    EXPECT_EQ(set.VyskaMedianu(55), 20);
    EXPECT_EQ(set.VyskaMedianu(54), -1);
    // Equal halves: the running sum reaches half at the lower height.
    EXPECT_EQ(set.VyskaMedianu(100), 25);
    Put(set, 102, 30, 3.0);
    EXPECT_EQ(set.VyskaMedianu(100), 30);
}

}  // namespace
