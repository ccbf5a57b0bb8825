/*
 * Builds small compartments in memory, runs recompute operations on them and compares the stored
 * fields with numbers worked out by hand. Table-driven cases cover areas that are zero, equal to
 * the group's or no number. Several other tests place an affected record beside one that must stay
 * as it was. The last test looks the operations up by name and runs them on a stand without
 * groups.
 */
#include "forest/operations/recompute.h"

#include "forest/codes/numbers.h"
#include "forest/operations/optable.h"
#include "forest/operations/recompute_test.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/siteindex.h"
#include "forest/records/storeyareas.h"

#include <cmath>

namespace {

using RecomputeTest = SmallCompartmentTest;

// A group of `groupArea` ha with one storey of `storeyArea` ha and one
// species holding the given stocks.
struct StockCase {
    double groupArea;
    double storeyArea;
    qint32 perHectare;
    qint32 total;
    qint32 wantPerHectare;  // after prepoctiDR_ZAS_HA
    qint32 wantTotal;       // after prepoctiDR_ZAS_CEL
    const char* what;
};

// The six cases run with both bark settings and in both directions, 24 runs in all. In the first,
// 80 / 0.5 gives 160 per hectare and 100 × 0.5 gives a total of 50. In the fourth the group has no
// area, yet 30 / 0.25 still gives 120.
TEST_F(RecomputeTest, StocksFollowTheStoreyAreaOnPartOfTheGroupOnly)
{
    const StockCase cases[] = {
        {2.0, 0.5, 100, 80, 160, 50, "storey on part of the group"},
        {2.0, 2.0004, 100, 80, 100, 80, "same area to three decimals: left alone"},
        {2.0, 0.0, 100, 80, 100, 0, "storey without area: no division"},
        {0.0, 0.25, 100, 30, 120, 25, "group without area, storey with area"},
        {2.0, 0.5, 100, -40, 0, 50, "negative total never gives a negative stock"},
        {2.0, std::nan(""), 100, 80, 100, 0, "area no number: no NaN stock"},
    };
    // Stocks are stored over bark: the bark switch changes nothing stored.
    for (const StockCase& c : cases)
        for (bool underBark : {false, true})
            for (bool perHectare : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.what << (underBark ? ", under bark" : ""));
                SetStockUnderBark(underBark);
                // A new compartment per run, because the operation overwrites the stocks that the
                // next run needs as input.
                TOddeleni fresh;
                auto* part = new TDilec();
                fresh.DilecMN()->AddElement(part);
                auto* p = new TPorost();
                part->PorostMN()->AddElement(p);
                auto* g = new TPorostniSkupina();
                p->PorostniSkupinaMN()->AddElement(g);
                g->m_cPlosny.FPlocha = c.groupArea;
                auto* e = new TEtaz();
                g->EtazMN()->AddElement(e);
                e->m_c.FETAZ_PS = c.storeyArea;
                auto* d = new TDrevina();
                e->DrevinaMN()->AddElement(d);
                d->SetDR_ZKR(U8("SM"));
                d->m_c.FDR_ZAS_HA2 = c.perHectare;
                d->m_c.FDR_ZAS_CEL2 = c.total;
                if (perHectare) {
                    prepoctiDR_ZAS_HA(fresh);
                    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, c.wantPerHectare);
                } else {
                    prepoctiDR_ZAS_CEL(fresh);
                    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, c.wantTotal);
                }
                // The operation works over bark inside, so this checks that it puts the switch
                // back to what the run had set.
                EXPECT_EQ(StockUnderBark(), underBark);
            }
}

// The share of a storey or its area, by which of the two was entered
// (blue); a group without area gives no share.
TEST_F(RecomputeTest, ShareOrAreaByTheMarks)
{
    struct Case {
        double groupArea;
        TColor shareMark;
        TColor areaMark;
        qint32 wantShare;
        double wantArea;
        const char* what;
    };
    // The rows expect clAqua and clFuchsia to count as blue, and clInfoBk, clWhite and clYellow
    // not to. From 0.75 of 3.0 ha the share is 25. From a share of 40 the area is 1.2 ha, and with
    // 3.333 ha it is 133.32 hundredths, stored as 1.33.
    const Case cases[] = {
        {3.0, clInfoBk, clInfoBk, 25, 0.75, "share from the areas"},
        {3.0, clYellow, clAqua, 25, 0.75, "area fixed: share from the areas"},
        {3.0, clAqua, clWhite, 40, 1.2, "share fixed: area from the share"},
        {3.333, clFuchsia, clInfoBk, 40, 1.33, "area rounded to hundredths"},
        {3.0, clAqua, clFuchsia, 40, 0.75, "both fixed: nothing changes"},
        {0.0, clInfoBk, clInfoBk, 40, 0.75, "group without area: nothing changes"},
        {0.75, clInfoBk, clInfoBk, 40, 0.75, "same area: left alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPorostniSkupina* g = Group("1", c.groupArea);
        TEtaz* e = Storey(g, "1", 50, 10, 0.75);
        // Starts away from the 25 that 0.75 of 3.0 ha gives, so a recomputed share can be told
        // from an untouched one.
        e->m_c.FPODIL_ET = 40;
        SetBarva(e, U8("PODIL_ET"), c.shareMark);
        SetBarva(e, U8("ETAZ_PS"), c.areaMark);
        prepoctiPodil_EtAEtaz_PS(o);
        EXPECT_EQ(e->m_c.FPODIL_ET, c.wantShare);
        EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, c.wantArea);
        OdeberZaznam(g);  // the next case makes its own group "1"
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(RecomputeTest, OnlyStoreyOfAGroupTakesTheWholeGroup)
{
    TPorostniSkupina* one = Group("1", 2.4);
    TEtaz* only = Storey(one, "1", 40, 10, 1.0);
    only->m_c.FPODIL_ET = 40;
    // Groups with two storeys and with none lie on either side of the single-storey condition; the
    // shares of 50 must stay.
    TPorostniSkupina* two = Group("2", 2.0);
    TEtaz* a = Storey(two, "1", 40, 10, 1.0);
    TEtaz* b = Storey(two, "2", 10, 10, 0.5);
    a->m_c.FPODIL_ET = b->m_c.FPODIL_ET = 50;
    Group("3", 1.0);

    UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P(o);

    EXPECT_EQ(only->m_c.FPODIL_ET, 100);
    EXPECT_DOUBLE_EQ(only->m_c.FETAZ_PS, 2.4);
    EXPECT_EQ(a->m_c.FPODIL_ET, 50);
    EXPECT_DOUBLE_EQ(b->m_c.FETAZ_PS, 0.5);
}

// A storey on part of its group: share, stocking scaled to the storey's
// area, stock per hectare; the stocking of a storey without stock capped at
// 10, a stocking of 0 kept; then the group's reduced areas.
TEST_F(RecomputeTest, StockingAndStocksOfAStoreyOnPartOfTheGroup)
{
    TPorostniSkupina* g = Group("1", 2.0);
    // The four storeys take different paths. A stocking of 4 scales to 2.0 × 4 / 1.0 = 8. The next
    // scales to 2.0 × 8 / 0.5 = 32 and, without stock, is cut to 10. The 0 is not scaled, and the
    // storey without area is skipped, so its 33 and 7 remain.
    TEtaz* stocked = Storey(g, "1", 60, 4, 1.0);
    TDrevina* d1 = Species(stocked, "SM", 70);
    TDrevina* d2 = Species(stocked, "BK", 30);
    d1->m_c.FDR_ZAS_CEL2 = 210;
    d2->m_c.FDR_ZAS_CEL2 = 90;
    TEtaz* empty = Storey(g, "2", 10, 8, 0.5);
    Species(empty, "SM", 100);
    TEtaz* zero = Storey(g, "3", 5, 0, 0.5);
    TEtaz* noArea = Storey(g, "4", 5, 7, 0.0);
    noArea->m_c.FPODIL_ET = 33;

    prepoctiPodil_ET_parcPl_ZakmNaPS_ET(o);

    EXPECT_EQ(stocked->m_c.FPODIL_ET, 50);
    EXPECT_EQ(stocked->m_c.FZAKM, 8);
    EXPECT_EQ(d1->m_c.FDR_ZAS_HA2, 210);
    EXPECT_EQ(d2->m_c.FDR_ZAS_HA2, 90);
    EXPECT_EQ(empty->m_c.FPODIL_ET, 25);
    EXPECT_EQ(empty->m_c.FZAKM, 10);  // 32 without stock: capped
    EXPECT_EQ(zero->m_c.FZAKM, 0);
    EXPECT_EQ(noArea->m_c.FZAKM, 7);
    EXPECT_EQ(noArea->m_c.FPODIL_ET, 33);
    // The reduced areas fill the group.
    double sum = 0;
    // The storey without area is included: the reduced areas of all four together have to reach
    // the group's 2.0 ha.
    for (TEtaz* e : {stocked, empty, zero, noArea}) {
        EXPECT_TRUE(std::isfinite(e->m_c.FETAZ_PP));
        EXPECT_GE(e->m_c.FETAZ_PP, 0.0);
        sum += e->m_c.FETAZ_PP;
    }
    EXPECT_NEAR(sum, 2.0, 1e-9);
}

TEST_F(RecomputeTest, TotalStocksOfAStoreyOnPartOfTheGroup)
{
    TPorostniSkupina* g = Group("1", 4.0);
    TEtaz* e = Storey(g, "1", 60, 9, 1.5);
    TDrevina* d = Species(e, "SM", 100);
    d->m_c.FDR_ZAS_HA2 = 301;
    // Has the area of the group, so it is passed over; otherwise its total of 7 would become 100 ×
    // 4.0 = 400.
    TEtaz* same = Storey(g, "2", 60, 9, 4.0);
    TDrevina* untouched = Species(same, "SM", 100);
    untouched->m_c.FDR_ZAS_HA2 = 100;
    untouched->m_c.FDR_ZAS_CEL2 = 7;

    prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET(o);

    EXPECT_EQ(e->m_c.FPODIL_ET, 38);      // 37.5 to the even neighbour
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 452);  // 451.5 to the even neighbour
    EXPECT_EQ(e->m_c.FZAKM, 9);
    EXPECT_EQ(untouched->m_c.FDR_ZAS_CEL2, 7);
}

// A storey beside the others keeps its own area as its reduced area; the
// other takes the rest of the group.
TEST_F(RecomputeTest, ReducedAreasWithAStoreyBesideTheOthers)
{
    TPorostniSkupina* g = Group("1", 3.0);
    TEtaz* main = Storey(g, "1", 80, 8, 3.0);
    Species(main, "SM", 100);
    TEtaz* beside = Storey(g, "2", 20, 10, 0.8);
    Species(beside, "BK", 100);
    // Puts this storey beside the others, so 0.8 ha is set aside for it and 3.0 − 0.8 = 2.2 ha is
    // left for the first storey.
    beside->SetPropertyStringByName(U8("EtVedle"), U8("A"));

    prepoctiETAZ_PPzPSK_PdleQVT(o);

    EXPECT_NEAR(beside->m_c.FETAZ_PP, 0.8, 1e-9);
    EXPECT_NEAR(main->m_c.FETAZ_PP, 2.2, 1e-9);
}

TEST_F(RecomputeTest, SiteIndexRepairedInStoreysOlderThan35)
{
    TPorostniSkupina* g = Group("1", 1.0);
    // Ages 35 and 36 sit on both sides of the limit. The species start with a stored site index of
    // 12, which the one in the storey aged 35 has to keep.
    TEtaz* at35 = Storey(g, "1", 35, 10, 0.5);
    TDrevina* kept = Species(at35, "SM", 100, 20, 20, 12);
    TEtaz* at36 = Storey(g, "2", 36, 10, 0.5);
    TDrevina* blue = Species(at36, "SM", 60, 20, 20, 12);
    TDrevina* plain = Species(at36, "SM", 40, 20, 20, 12);
    SetBarva(blue, U8("BON_A"), clAqua);
    SetBarva(plain, U8("BON_A"), clWhite);

    OpravBonity(o);

    EXPECT_EQ(kept->m_c.FBON_A, 12);
    const qint32 computed = BON_AVypoctena(plain);
    // Without this check the test could pass with nothing repaired, if the computed index happened
    // to be 12 already.
    EXPECT_NE(computed, 12);
    EXPECT_EQ(blue->m_c.FBON_A, computed);
    EXPECT_EQ(plain->m_c.FBON_A, computed);
    EXPECT_EQ(GetBarva(blue, U8("BON_A")), clYellow);
    EXPECT_EQ(GetBarva(plain, U8("BON_A")), clWhite);
}

TEST_F(RecomputeTest, SpeciesAndAfforestationSortedByShare)
{
    TPorostniSkupina* g = Group("1", 1.0);
    TEtaz* e = Storey(g, "1", 30, 10, 1.0);
    // Shares go in as 20, 50, 30, so that the sorted order SM, JD, BK differs from the order of
    // entry.
    Species(e, "BK", 20);
    TDrevina* sm = Species(e, "SM", 50);
    Species(e, "JD", 30);
    // Set on the JD row, at index 2 before sorting; the test expects SM, which has the largest
    // share, to carry the flag afterwards.
    e->DrevinaMN()->At(2)->m_c.FJedinaProTO_P = true;
    e->m_c.FTO_P = 0.4;
    Afforestation(e, "DB", 10, 0.1);
    Afforestation(e, "BO", 90, 0.9);

    SrovnejDrevinyPodleZastoupeni(o);

    QStringList order;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i) order << e->DrevinaMN()->At(i)->DR_ZKR().trimmed();
    EXPECT_EQ(order, (QStringList {U8("SM"), U8("JD"), U8("BK")}));
    EXPECT_TRUE(sm->m_c.FJedinaProTO_P);
    EXPECT_EQ(e->ZalesneniMN()->At(0)->m_c.FZAL_DR_P, 90);
    EXPECT_TRUE(Messages().isEmpty());  // the felling area did not change
}

// The control values replace the stocks; an entry way the control values
// do not handle is reported and gives the table value, never a negative or
// undefined stock.
TEST_F(RecomputeTest, StocksSetToTheirControlValues)
{
    TPorostniSkupina* g = Group("1", 2.0);
    TEtaz* e = Storey(g, "1", 60, 10, 2.0);
    // Entered as a total: 500 over 2.0 ha must give 250 per hectare. The next species goes the
    // other way, 120 × 2.0 = 240.
    TDrevina* byTotal = Species(e, "SM", 50, 25, 28, 30);
    byTotal->Texts().Set(TDrevina_FZPZADZAS, U8("3"));
    byTotal->m_c.FDR_ZAS_CEL2 = 500;
    TDrevina* byHectare = Species(e, "BK", 50, 25, 28, 30);
    byHectare->Texts().Set(TDrevina_FZPZADZAS, U8("1"));
    byHectare->m_c.FDR_ZAS_HA2 = 120;
    // A storey area of 0, an unhandled entry way and a negative starting stock meet in one
    // species, so that the lower limit of 0 is put to the test.
    TEtaz* bare = Storey(g, "2", 60, 10, 0.0);
    TDrevina* odd = Species(bare, "SM", 100, 25, 28, 30);
    odd->Texts().Set(TDrevina_FZPZADZAS, U8("9"));
    odd->m_c.FDR_ZAS_HA2 = -5;

    SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny(o);

    EXPECT_EQ(byTotal->m_c.FDR_ZAS_HA2, 250);
    EXPECT_EQ(byTotal->m_c.FDR_ZAS_CEL2, 500);
    EXPECT_EQ(byHectare->m_c.FDR_ZAS_CEL2, 240);
    EXPECT_EQ(odd->m_c.FDR_ZAS_CEL2, 0);
    EXPECT_GE(odd->m_c.FDR_ZAS_HA2, 0);
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_TRUE(Messages()[0].endsWith(U8("Chybný zp.zad.zas.-Počítám DR_ZAS_HA z tabulek.")));
}

// Every group becomes 1 ha and its storeys follow it, also those whose
// area was fixed.
TEST_F(RecomputeTest, GroupsSetTo1Ha)
{
    TPorostniSkupina* g = Group("1", 2.0);
    // Group fills FPlocha but not FVymera, which the operation overwrites. The storeys' 1.5 and
    // 0.5 ha match their shares of 75 and 25, hence 0.75 and 0.25 ha at the end.
    g->m_cPlosny.FVymera = 2.0;
    TEtaz* a = Storey(g, "1", 60, 10, 1.5);
    a->m_c.FPODIL_ET = 75;
    TEtaz* b = Storey(g, "2", 20, 10, 0.5);
    b->m_c.FPODIL_ET = 25;
    SetBarva(a, U8("ETAZ_PS"), clAqua);

    NastavPlochyNa1Ha(o);

    // The operation itself assigns FVymera and FPlocha0, not FPlocha, so this checks that the area
    // read through Plocha follows them.
    EXPECT_DOUBLE_EQ(Plocha(g), 1.0);
    EXPECT_DOUBLE_EQ(g->m_cPlosny.FVymera, 1.0);
    EXPECT_DOUBLE_EQ(g->m_cPlosny.FPlocha0, 1.0);
    EXPECT_EQ(GetBarva(a, U8("ETAZ_PS")), clWhite);
    EXPECT_NEAR(a->m_c.FETAZ_PS, 0.75, 1e-9);
    EXPECT_NEAR(b->m_c.FETAZ_PS, 0.25, 1e-9);
}

TEST_F(RecomputeTest, EveryOperationIsInTheTable)
{
    // The names are listed by hand, so a new operation needs its name added here to be covered.
    for (const char* name : {"prepoctiDR_ZAS_HA", "prepoctiDR_ZAS_CEL", "prepoctiPodil_EtAEtaz_PS",
             "UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P", "prepoctiPodil_ET_parcPl_ZakmNaPS_ET",
             "prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET", "prepoctiETAZ_PPzPSK_PdleQVT",
             "SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny", "OpravBonity", "OpravTVDreviny",
             "SrovnejDrevinyPodleZastoupeni", "SrovnejZalesneniPodleZastoupeni", "NastavPlochyNa1Ha"}) {
        const TOperation* op = FindOperation(U8(name));
        ASSERT_TRUE(op) << name;
        EXPECT_TRUE(op->params.empty());
        TOperationArgs none;
        op->run(o, none);  // an empty stand: nothing to do, nothing asked
    }
    EXPECT_TRUE(ui.interactions().empty());
}

}  // namespace
