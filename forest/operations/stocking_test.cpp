/*
 * Runs the stock operations on small compartments in memory and compares the fields they leave
 * behind. Where a result rests on a mensuration table or a computed stocking, the expected value
 * comes from the same function the operation calls, so what is tested is the choice of records and
 * the arithmetic around it, not the tables. Records that must be skipped carry start values that
 * an unwanted write would replace. The stock-table operation is run through the operation table,
 * which also covers the passing of its argument.
 */
#include "forest/operations/stocking.h"

#include "forest/codes/codelistfixtures_test.h"
#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/mensuration/stemvolume.h"
#include "forest/operations/optable.h"
#include "forest/operations/stockfixture_test.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/stock.h"

#include <gtest/gtest.h>

namespace {

// The storey pointer is initialised from c, so c has to be declared first.
class StockOpsTest : public ::testing::Test {
protected:
    TStockCompartment c;
    TEtaz* e = c.storey;
};

TEST_F(StockOpsTest, StocksFromShareAndStockingKeepABlueTableStock)
{
    // Differs from the fixture's 2 ha; the total of 450 below is 180 × 2.5.
    c.group->m_cPlosny.FPlocha = 2.5;
    e->m_c.FM_Z_ZASOBY = 4;
    e->m_c.FZAKM = 9;
    TDrevina* d = c.AddSpecies(e, "SM", 50);
    // The record needs its property container before a colour mark can be set on it.
    d->VlastnostiMNCreate();
    SetBarva(d, QStringLiteral("ZAS_TAB_HA"), clAqua);
    // The mark keeps this value, which makes the result independent of the yield tables: 400 ×
    // 50/100 × 9/10 = 180.
    d->m_c.FZAS_TAB_HA2 = 400;
    // A storey whose stock is not determined by method 4 stays as it was.
    TEtaz* other = c.AddStorey(c.group, "2");
    other->m_c.FM_Z_ZASOBY = 1;
    other->m_c.FZAKM = 9;
    TDrevina* untouched = c.AddSpecies(other, "BK", 50);
    untouched->m_c.FZAS_TAB_HA2 = 400;
    untouched->m_c.FDR_ZAS_HA2 = 11;

    ZasobyZeZastAZakm(*c.o);
    EXPECT_EQ(d->m_c.FZAS_TAB_HA2, 400);
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 180);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 450);
    EXPECT_EQ(untouched->m_c.FDR_ZAS_HA2, 11);
    EXPECT_FALSE(d->BylEditovan());

    // A stocking of 0 gives no stock, never a negative one; ZAKM stays 0.
    e->m_c.FZAKM = 0;
    ZasobyZeZastAZakm(*c.o);
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 0);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 0);
    EXPECT_EQ(e->m_c.FZAKM, 0);
}

TEST_F(StockOpsTest, CoppiceOakOnlyForOakOfCoppiceStoreys)
{
    e->Texts().Set(TEtaz_FHOSP_TV, QStringLiteral("N"));
    e->m_c.FVEK = 40;
    e->m_c.FZAKM = 10;
    e->m_c.FETAZ_PS = 2.0;
    // The trailing blank checks that the code is compared with its spaces removed. Each species is
    // computed from its own share, so it does not matter that the three shares of this storey add
    // up to 150.
    TDrevina* oak = c.AddSpecies(e, "DB ", 50);
    oak->m_c.FVYSKA = 14;
    TDrevina* oak2 = c.AddSpecies(e, "DBZ", 50);
    oak2->m_c.FVYSKA = 14;
    TDrevina* beech = c.AddSpecies(e, "BK", 50);
    beech->m_c.FZAS_TAB_HA2 = 123;
    TEtaz* high = c.AddStorey(c.group, "2");
    high->Texts().Set(TEtaz_FHOSP_TV, QStringLiteral("V"));
    high->m_c.FVEK = 40;
    TDrevina* highOak = c.AddSpecies(high, "DB", 100);
    // Age, height and species match the oaks above; only the storey's HOSP_TV differs, so the
    // table stock of 0 expected below shows that this field decides.
    highOak->m_c.FVYSKA = 14;

    DoplnVymlDub(*c.o);
    const int table = InterpolateVymlDubTable(40, 14);
    // With a table value of 0 the comparisons below would hold even if nothing had been written.
    ASSERT_GT(table, 0);
    for (TDrevina* d : {oak, oak2}) {
        EXPECT_EQ(d->m_c.FZAS_TAB_HA2, table);
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, RoundHalfEven(table * 0.5));
        // A share of 50 at full stocking halves the table value, and the area of 2 ha doubles it
        // again before rounding, so the total equals the table value itself.
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, RoundHalfEven(table * 0.5 * 2.0));
    }
    EXPECT_EQ(beech->m_c.FZAS_TAB_HA2, 123);
    EXPECT_EQ(highOak->m_c.FZAS_TAB_HA2, 0);
}

TEST_F(StockOpsTest, SubtractingFellingsNeverGoesNegative)
{
    // The area is the storey's ETAZ_PS. In the first case 500 less 150 leaves 350, or 175 per
    // hectare; in the third, dividing the remaining 400 by 0.0005 would give 800000 per hectare,
    // which the threshold prevents.
    const struct {
        double area;
        int stock, felling;
        int wantTotal, wantPerHa;
    } cases[] = {
        {2.0, 500, 150, 350, 175}, {0.0, 500, 150, 350, 0},  // no area: nothing per hectare, no division
        {0.0005, 500, 100, 400, 0},                          // an area of 0.001 ha or less counts as none
        {2.0, 100, 150, 0, 0},                               // more felled than stood: 0, not negative
    };
    for (const auto& t : cases) {
        // A fresh compartment for each case, so no stock or stocking carries over from the one
        // before.
        TStockCompartment k;
        k.storey->m_c.FETAZ_PS = t.area;
        k.storey->m_c.FZAKM = 8;
        TDrevina* d = k.AddSpecies(k.storey, "SM", 100);
        d->m_c.FDR_ZAS_CEL2 = t.stock;
        d->m_c.FDR_TO2 = t.felling;
        OdectiTezby(*k.o);
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, t.wantTotal) << t.area << " " << t.stock;
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, t.wantPerHa) << t.area << " " << t.stock;
        EXPECT_GE(k.storey->m_c.FZAKM, 0);
        // Computed again after the run, from the reduced stocks. The plain comparison holds only
        // while the computed stocking is not negative, because the operation stores 0 in that
        // case.
        EXPECT_EQ(k.storey->m_c.FZAKM, PocitaneZakmeneniInt(k.storey));
    }
    // A storey without planned fellings keeps its stock and stocking.
    TDrevina* d = c.AddSpecies(e, "SM", 100);
    d->m_c.FDR_ZAS_CEL2 = 300;
    e->m_c.FZAKM = 0;
    OdectiTezby(*c.o);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 300);
    EXPECT_EQ(e->m_c.FZAKM, 0);
}

TEST_F(StockOpsTest, StoredIncrementAndComputedStocking)
{
    TDrevina* d = c.AddSpecies(e, "SM", 100);
    // An arbitrary start value that the computed increment has to replace.
    d->m_c.FDR_CBP = 77;
    DoplnCBPdoFDR_CBP(*c.o);
    EXPECT_EQ(d->m_c.FDR_CBP, DR_CBP(d));
    e->m_c.FZAKM = 7;
    DoplnPocitaneZakmeneniIntVsude(*c.o);
    EXPECT_EQ(e->m_c.FZAKM, std::max(PocitaneZakmeneniInt(e), 0));
}

TEST_F(StockOpsTest, IncrementFromTheStockTableByForestType)
{
    TestCodeLists lists;
    dx::tables::TTable* table = lists.List(TCodeList(-1), "ZASTVL.db",
        {TestCodeLists::Text("TVL", 6), TestCodeLists::Text("ZASOBA", 6)}, {{"1", "300"}, {"2", "100"}});
    // Stand "1" is the group's TVL; stand "9" is not in the table.
    c.group->m_c.FPRIB_VZD = 5;
    TPorost* unknown = c.AddStand(c.dilec, "9");
    TPorostniSkupina* lost = c.AddGroup(unknown, "1", 1.0);
    // Gives the group a storey so that it reaches the table lookup; without one it would be passed
    // over earlier and the missing TVL would go untested.
    c.AddStorey(lost, "1");
    lost->m_c.FPRIB_VZD = 42;
    // TVL 2 is in the table with a stock of 100, so only the missing storey can explain that this
    // group keeps its 8.
    TPorost* bare = c.AddStand(c.dilec, "2");
    TPorostniSkupina* noStorey = c.AddGroup(bare, "1", 1.0);
    noStorey->m_c.FPRIB_VZD = 8;

    const TOperation* op = FindOperation(QStringLiteral("VypZasobaDleTVL"));
    ASSERT_TRUE(op);
    TOperationArgs args({table});
    op->run(*c.o, args);
    EXPECT_EQ(c.group->m_c.FPRIB_VZD, ConvertToOverBark(300, QStringLiteral("SM")));
    // The fixed number pins the spruce factor, 300 × 1.1, which the comparison with
    // ConvertToOverBark alone would not do.
    EXPECT_EQ(c.group->m_c.FPRIB_VZD, 330);
    // A forest type the table lacks keeps its value instead of storing -1.
    EXPECT_EQ(lost->m_c.FPRIB_VZD, 42);
    EXPECT_EQ(noStorey->m_c.FPRIB_VZD, 8);
}

}  // namespace
