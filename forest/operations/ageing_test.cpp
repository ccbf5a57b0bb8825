#include "forest/operations/ageing.h"

#include "forest/codes/numbers.h"
#include "forest/mensuration/growthcurves.h"
#include "forest/mensuration/species.h"
#include "forest/operations/optable.h"
#include "forest/operations/recompute_test.h"

#include <cmath>

namespace {

using AgeingTest = SmallCompartmentTest;

// Spruce: growth type 0, Chapman-Richards kind 0.
constexpr int kSpruce = 0;

qint32 TableStock(const char* code, qint32 height, qint32 diameter)
{
    TDrevina d;
    d.SetDR_ZKR(U8(code));
    d.m_c.FVYSKA = height;
    d.m_c.FTLOUSTKA = diameter;
    return VypoctenaTabulkovaZasoba(&d);
}

// Heights, diameters and stocks of a spruce of site index 30 whose height
// lies on the growth curve before ageing: after ageing by ten years it lies
// on the same curve at the new age, its diameter grew with the height and
// its stocks follow from the table stock, share, stocking and group area.
TEST_F(AgeingTest, SpruceFollowsItsGrowthCurveInEveryBranch)
{
    struct Case {
        int age;
        bool stat;
        const char* branch;
    };
    const Case cases[] = {
        {20, false, "polynomial"},
        {25, false, "polynomial"},
        {26, false, "chapman"},
        {60, false, "chapman"},
        {80, false, "chapman"},
        {25, true, "polynomial"},
        {79, true, "chapman"},
        {80, true, "height polynomial"},
        {110, true, "height polynomial"},
    };
    const int n = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << (c.stat ? " stat " : " dyn ") << c.branch);
        TOddeleni fresh;
        auto* part = new TDilec();
        fresh.DilecMN()->AddElement(part);
        auto* p = new TPorost();
        part->PorostMN()->AddElement(p);
        p->SetPOR(U8("a"));
        auto* g = new TPorostniSkupina();
        p->PorostniSkupinaMN()->AddElement(g);
        g->SetPSK(U8("1"));
        g->m_cPlosny.FPlocha = 2.5;
        auto* e = new TEtaz();
        g->EtazMN()->AddElement(e);
        e->SetETAZ(U8("1"));
        e->m_c.FVEK = c.age;
        e->m_c.FZAKM = 9;
        auto* d = new TDrevina();
        e->DrevinaMN()->AddElement(d);
        d->SetDR_ZKR(U8("SM"));
        d->m_c.FZAST = 80;
        d->m_c.FBON_A = 30;
        const std::string branch = c.branch;
        const double startHeight = branch == "chapman" ? *ComputeHeightChapmanRichards(c.age, 1, kSpruce, 30)
                                                       : ComputeHeightFromSiteIndexPoly(kSpruce, c.age, 30);
        d->m_c.FVYSKA = RoundHalfEven(startHeight);
        d->m_c.FTLOUSTKA = 24;

        double expected = 0;
        if (branch == "polynomial") {
            expected = ComputeHeightFromSiteIndexPoly(kSpruce, c.age + n, 30);
        } else if (branch == "chapman") {
            const double s = *FindSiteIndexChapmanRichards(c.age, 1, kSpruce, d->m_c.FVYSKA);
            expected = *ComputeHeightChapmanRichards(c.age + n, 1, kSpruce, s);
            // The rounded start height moves the curve by less than a metre.
            EXPECT_NEAR(expected, *ComputeHeightChapmanRichards(c.age + n, 1, kSpruce, 30), 1.0);
        } else {
            double diff = 0;
            const double s = FindSiteIndexFromHeightPoly(kSpruce, diff, c.age, d->m_c.FVYSKA);
            expected = ComputeHeightFromSiteIndexPoly(kSpruce, c.age + n, s);
            EXPECT_NEAR(expected, ComputeHeightFromSiteIndexPoly(kSpruce, c.age + n, 30), 1.0);
        }
        const qint32 oldHeight = d->m_c.FVYSKA;
        if (c.stat)
            PostarsiDynStat(fresh, n, false, false);
        else
            PostarsiDyn(fresh, n);

        EXPECT_EQ(e->m_c.FVEK, c.age + n);
        EXPECT_GT(d->m_c.FVYSKA, oldHeight);
        EXPECT_EQ(d->m_c.FVYSKA, RoundHalfEven(expected));
        EXPECT_EQ(d->m_c.FTLOUSTKA, RoundHalfEven(24.0 * expected / oldHeight));
        const qint32 table = TableStock("SM", d->m_c.FVYSKA, d->m_c.FTLOUSTKA);
        EXPECT_GT(table, 0);
        EXPECT_EQ(d->m_c.FZAS_TAB_HA2, table);
        const double perHectare = table * 0.8 * 0.9;
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, RoundHalfEven(perHectare));
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, RoundHalfEven(perHectare * 2.5));
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(U8("|")).toStdString();
}

// Species without a growth curve keep their values; their storey still ages
// and every mark goes back to the plain one.
TEST_F(AgeingTest, SpeciesWithoutCurveKeepValuesStoreyAgesMarksReset)
{
    ASSERT_EQ(GetGrowthSpeciesType(U8("KR")), 13);
    ASSERT_EQ(GetGrowthSpeciesType(U8("XYZ")), 14);
    TPorostniSkupina* g = Group("1", 1.0);
    TEtaz* e = Storey(g, "1", 40, 10, 1.0);
    TDrevina* kr = Species(e, "KR", 60, 5, 8, 20);
    TDrevina* unknown = Species(e, "XYZ", 40, 12, 14, 24);
    for (TDrevina* d : {kr, unknown}) {
        d->m_c.FZAS_TAB_HA2 = 55;
        d->m_c.FDR_ZAS_HA2 = 33;
        d->m_c.FDR_ZAS_CEL2 = 33;
        SetBarva(d, U8("VYSKA"), clAqua);
    }
    SetBarva(&o, U8("ODD"), clAqua);
    SetBarva(part, U8("DIL"), clAqua);
    SetBarva(stand, U8("POR"), clAqua);
    SetBarva(g, U8("PSK"), clAqua);
    SetBarva(e, U8("VEK"), clAqua);
    ASSERT_EQ(GetBarva(g, U8("PSK")), clAqua);
    ASSERT_EQ(GetBarva(e, U8("VEK")), clAqua);

    PostarsiDyn(o, 7);

    EXPECT_EQ(e->m_c.FVEK, 47);
    for (TDrevina* d : {kr, unknown}) {
        SCOPED_TRACE(d->DR_ZKR().toStdString());
        EXPECT_EQ(d->m_c.FZAS_TAB_HA2, 55);
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 33);
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 33);
        EXPECT_EQ(GetBarva(d, U8("VYSKA")), clInfoBk);
    }
    EXPECT_EQ(kr->m_c.FVYSKA, 5);
    EXPECT_EQ(kr->m_c.FTLOUSTKA, 8);
    EXPECT_EQ(unknown->m_c.FVYSKA, 12);
    EXPECT_EQ(GetBarva(e, U8("VEK")), clInfoBk);
    EXPECT_EQ(GetBarva(g, U8("PSK")), clInfoBk);
    EXPECT_EQ(GetBarva(stand, U8("POR")), clInfoBk);
    // Sub-compartments and the compartment keep their marks.
    EXPECT_EQ(GetBarva(part, U8("DIL")), clAqua);
    EXPECT_EQ(GetBarva(&o, U8("ODD")), clAqua);
    EXPECT_TRUE(Messages().isEmpty());
}

// Diameters: without height, the new diameter comes from the height alone
// (h + 0.5) when there was no diameter and is 0 when there was one; the
// Stat form drops diameters below 7 cm. A stocking of 0 gives no stock and
// stays 0.
TEST_F(AgeingTest, DiametersWithoutHeightSmallDiametersAndZeroStocking)
{
    TPorostniSkupina* g = Group("1", 3.0);
    TEtaz* young = Storey(g, "1", 10, 0, 3.0);
    TDrevina* bare = Species(young, "SM", 50, 0, 0, 30);
    TDrevina* noHeight = Species(young, "SM", 50, 0, 5, 30);
    const double h = ComputeHeightFromSiteIndexPoly(kSpruce, 30, 30);

    PostarsiDyn(o, 20);

    EXPECT_EQ(bare->m_c.FVYSKA, RoundHalfEven(h));
    EXPECT_EQ(bare->m_c.FTLOUSTKA, RoundHalfEven(h + 0.5));
    EXPECT_EQ(noHeight->m_c.FTLOUSTKA, 0);
    EXPECT_EQ(young->m_c.FZAKM, 0);
    for (TDrevina* d : {bare, noHeight}) {
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 0);
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 0);
    }

    // A thin young spruce: its grown diameter stays below 7 cm.
    TEtaz* thin = Storey(g, "2", 12, 10, 3.0);
    TDrevina* d = Species(thin, "SM", 100, 3, 2, 30);
    PostarsiDynStat(o, 2, false, false);
    EXPECT_GT(d->m_c.FVYSKA, 3);
    EXPECT_EQ(d->m_c.FTLOUSTKA, 0);
    EXPECT_TRUE(Messages().isEmpty());
}

// The reduced area of each species (DR_ZAS_CEL over ZAS_TAB_HA) is kept
// across the ageing whatever ZAKM and ZAST say; a group without area gives
// no stock per hectare: the species is reported and its stocks stay finite
// and non-negative.
TEST_F(AgeingTest, StatKeepsReducedAreaAndReportsGroupWithoutArea)
{
    TPorostniSkupina* g = Group("1", 2.0);
    TEtaz* e = Storey(g, "1", 50, 3, 2.0);
    TDrevina* d = Species(e, "SM", 20, 20, 22, 30);
    d->m_c.FZAS_TAB_HA2 = TableStock("SM", 20, 22);
    d->m_c.FDR_ZAS_CEL2 = 300;
    const double reduced = 300.0 / d->m_c.FZAS_TAB_HA2;

    TPorostniSkupina* empty = Group("2", 0.0);
    TEtaz* e0 = Storey(empty, "1", 50, 8, 0.0);
    TDrevina* d0 = Species(e0, "SM", 100, 20, 22, 30);
    d0->m_c.FZAS_TAB_HA2 = TableStock("SM", 20, 22);
    d0->m_c.FDR_ZAS_CEL2 = 200;
    d0->m_c.FDR_ZAS_HA2 = 77;

    PostarsiDynStat(o, 10, false, true);

    EXPECT_GT(d->m_c.FZAS_TAB_HA2, TableStock("SM", 20, 22));
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, RoundHalfEven(d->m_c.FZAS_TAB_HA2 * reduced));
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, RoundHalfEven(d->m_c.FDR_ZAS_CEL2 / 2.0));
    EXPECT_NEAR(double(d->m_c.FDR_ZAS_CEL2) / d->m_c.FZAS_TAB_HA2, reduced, 0.01);

    EXPECT_GE(d0->m_c.FDR_ZAS_CEL2, 0);
    EXPECT_EQ(d0->m_c.FDR_ZAS_HA2, 77);
    EXPECT_EQ(e0->m_c.FVEK, 60);
    EXPECT_EQ(Messages(), QStringList {U8("  Chyba : ") + d0->CeleOznaceni()});
}

// A species whose curve has no value (here a negative new age) is reported
// and keeps its values; the walk goes on, the storey still ages.
TEST_F(AgeingTest, FailedSpeciesIsReportedAndTheWalkGoesOn)
{
    TPorostniSkupina* g = Group("1", 1.0);
    TEtaz* e = Storey(g, "1", 30, 10, 1.0);
    TDrevina* failing = Species(e, "SM", 50, 14, 16, 30);
    TDrevina* kr = Species(e, "KR", 50, 4, 6, 0);
    TEtaz* other = Storey(g, "2", 60, 10, 1.0);
    TDrevina* next = Species(other, "BK", 100, 25, 30, 28);

    PostarsiDyn(o, -40);

    EXPECT_EQ(failing->m_c.FVYSKA, 14);
    EXPECT_EQ(failing->m_c.FTLOUSTKA, 16);
    EXPECT_EQ(kr->m_c.FVYSKA, 4);
    EXPECT_EQ(e->m_c.FVEK, -10);
    EXPECT_LT(next->m_c.FVYSKA, 25);
    EXPECT_EQ(other->m_c.FVEK, 20);
    EXPECT_EQ(Messages(), QStringList {U8("  Chyba : ") + failing->CeleOznaceni()});
}

// Storeys are designated after their new age class and the stand groups
// after their storeys; a group takes a designation another group of the
// stand still holds, because that group is renamed later in the walk.
TEST_F(AgeingTest, StatRenamesStoreysAndGroupsByAgeClass)
{
    TPorostniSkupina* g3 = Group("3", 1.0);
    TEtaz* e3 = Storey(g3, "3", 25, 10, 1.0);
    Species(e3, "SM", 100, 8, 9, 30);
    TPorostniSkupina* g4 = Group("4", 1.0);
    TEtaz* e4 = Storey(g4, "4", 33, 10, 0.7);
    TEtaz* e1 = Storey(g4, "1", 8, 10, 0.3);
    TPorostniSkupina* g6 = Group("6", 1.0);
    TEtaz* e3a = Storey(g6, "3a", 25, 10, 1.0);

    PostarsiDynStat(o, 10, true, false);

    EXPECT_EQ(e3->ETAZ(), U8(" 4 "));
    EXPECT_EQ(g3->PSK(), U8(" 4 "));
    EXPECT_EQ(e4->ETAZ(), U8(" 5 "));
    EXPECT_EQ(e1->ETAZ(), U8(" 2 "));
    EXPECT_EQ(g4->PSK(), U8(" 5 / 2 "));
    EXPECT_EQ(e3a->ETAZ(), U8(" 4a"));
    EXPECT_EQ(g6->PSK(), U8(" 4a"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(U8("|")).toStdString();

    // Without the switch nothing is renamed; n = 0 keeps the ages.
    PostarsiDynStat(o, 0, false, false);
    EXPECT_EQ(e4->m_c.FVEK, 43);
    EXPECT_EQ(g4->PSK(), U8(" 5 / 2 "));
}

TEST_F(AgeingTest, TableEntriesRunTheOperations)
{
    TPorostniSkupina* g = Group("1", 1.0);
    TEtaz* e = Storey(g, "1", 30, 10, 1.0);
    const TOperation* dyn = FindOperation(U8("postarsidyn"));
    const TOperation* stat = FindOperation(U8("PostarsiDynStat"));
    ASSERT_TRUE(dyn && stat);
    EXPECT_EQ(stat->params.size(), 3u);
    EXPECT_EQ(stat->params[2].name, U8("pocitatZredPlochy"));
    TOperationArgs a1({qint32(5)});
    dyn->run(o, a1);
    TOperationArgs a2({qint32(5), true, false});
    stat->run(o, a2);
    EXPECT_EQ(e->m_c.FVEK, 40);
    EXPECT_EQ(e->ETAZ(), U8(" 4 "));
}

}  // namespace
