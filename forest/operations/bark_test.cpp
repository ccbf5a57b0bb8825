/*
 * Checks the bark operations on small compartments built in memory, with the inventory controls
 * and table functions called for real. Stock adds a species with chosen stocks to a storey, an
 * operation runs over the whole compartment, and the stored fields are then compared with numbers
 * worked out by hand or with the same control and table functions. The cases sit mostly on the
 * limits: the strict ratios 1.05 and 1.3, the share sum 80, the age 80 and a stocking of 0. The
 * last test goes through the operation table instead of calling the functions directly.
 */
#include "forest/operations/bark.h"

#include "forest/codes/numbers.h"
#include "forest/operations/optable.h"
#include "forest/operations/smallcompartment_test.h"
#include "forest/records/stock.h"

#include <gtest/gtest.h>

namespace {

TDrevina* Stock(
    TSmallCompartment& c, TEtaz* e, const char* code, const char* zpZadZas, int ha, int cel, int zast = 20)
{
    TDrevina* d = c.Species(e, code, zast);
    // This text decides which stock serves as the entered one, and so what the controls are
    // computed from; the tests here use "0", "1" and "2".
    d->Texts().Set(TDrevina_FZPZADZAS, S(zpZadZas));
    d->m_c.FDR_ZAS_HA2 = ha;
    d->m_c.FDR_ZAS_CEL2 = cel;
    return d;
}

struct TSums {
    // No real sum is negative, so a sum that Odkorneni failed to set would show up as -1.
    qint32 v[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    void Run(TOddeleni& o) { Odkorneni(o, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]); }
};

// Control 100 per ha (total 100 over 1 ha, entered as total): under bark
// spruce 91, beech 87; over bark spruce 110, beech 115.
TEST(BarkTest, StocksAreSortedByTheirControlValues)
{
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    e->m_c.FETAZ_PS = 1.0;
    // Against control 100, 95 is 4 away from the under-bark 91 and so counts as too low; 120 is 10
    // away from the over-bark 110 and counts as too high. The other three match exactly.
    for (int ha : {100, 91, 110, 95, 120}) Stock(c, e, "SM", "2", ha, 100);
    Stock(c, e, "BK", "2", 87, 100);
    Stock(c, e, "BK", "2", 115, 100);
    // Entered per ha: the totals are checked against stock per ha x area.
    Stock(c, e, "SM", "1", 100, 91);
    Stock(c, e, "SM", "1", 100, 125);
    TSums s;
    s.Run(c.o);
    // Order as in Odkorneni's parameters: too high, too low, under bark, over bark, correct, first
    // per ha and then for the totals. In the totals 125 is 15 above the over-bark 110, so it is
    // too high, while 91 is under bark.
    const qint32 expected[10] = {120, 95, 91 + 87, 110 + 115, 100 + 100 + 100, 125, 0, 91, 0, 7 * 100};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(s.v[i], expected[i]) << i;
    // The compartment is not changed; an empty one gives zeros.
    EXPECT_EQ(e->DrevinaMN()->At(1)->m_c.FDR_ZAS_HA2, 91);
    TOptionsCompartment empty;
    // The same s is used again, so zeros also prove that the sums are assigned and not added to
    // the previous run's.
    s.Run(empty);
    for (qint32 v : s.v) EXPECT_EQ(v, 0);
}

TEST(BarkTest, StoreysThatLookOverBarkGetTheirControlValues)
{
    struct Case {
        int ha, zast;
        bool reset;
    };
    // Entered as total 100 over 1 ha: the control per ha is 100, the total
    // is its own control (never over bark).
    const Case cases[] = {{106, 90, true}, {105, 90, false}, {130, 90, false}, {129, 90, true},
        {110, 80, false}, {110, 81, true}};
    for (const Case& k : cases) {
        TSmallCompartment c;
        TEtaz* e = c.Storey(c.Group("1"));
        e->m_c.FETAZ_PS = 1.0;
        TDrevina* d = Stock(c, e, "SM", "2", k.ha, 100, k.zast);
        // 50 against a control of 80 is a ratio of 0.625, so the beech adds no share to the sum.
        // It still changes, because a reset covers the whole storey.
        TDrevina* other = Stock(c, e, "BK", "2", 50, 80, 100 - k.zast);
        OpravOdkorneni(c.o);
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, k.reset ? 100 : k.ha) << k.ha << " " << k.zast;
        EXPECT_EQ(other->m_c.FDR_ZAS_HA2, k.reset ? 80 : 50) << k.ha << " " << k.zast;
    }
}

// One species of share 50 whose stock per ha and total both lie 10 % above
// the table values counts twice and resets the storey.
TEST(BarkTest, BothStocksOverBarkCountTwice)
{
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    e->m_c.FETAZ_PS = 2.0;
    e->m_c.FZAKM = 9;
    TDrevina* d = Stock(c, e, "SM", "0", 0, 0, 50);
    d->m_c.FTLOUSTKA = 30;
    d->m_c.FVYSKA = 26;
    const qint32 ha = KontrolniDR_ZAS_HADleETAZ_PS(d);
    const qint32 cel = KontrolniDR_ZAS_CEL(d);
    ASSERT_GT(ha, 100);
    // The cast cuts the fraction off. With a control above 100 that costs less than 0.01 of the
    // ratio, which stays near 1.1 and well inside 1.05 to 1.3.
    d->m_c.FDR_ZAS_HA2 = qint32(ha * 1.1);
    d->m_c.FDR_ZAS_CEL2 = qint32(cel * 1.1);
    OpravOdkorneni(c.o);
    // 50 + 50 = 100 passes the limit of 80; counted once, the share of 50 would leave the stocks
    // as they were.
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, ha);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, cel);
    EXPECT_EQ(c.ui.interactions(dx::ui::Interaction::Kind::Message).size(), 0u);
}

TEST(BarkTest, ZoneReductionsOfTheMainSpecies)
{
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    TDrevina* sm = Stock(c, e, "SM", "1", 1000, 3000);
    // The leading blank shows that the code is compared with its spaces removed.
    TDrevina* jd = Stock(c, e, " JD", "1", 1000, 15);
    TDrevina* bk = Stock(c, e, "BK", "1", 500, 1000);
    TDrevina* db = Stock(c, e, "DB", "1", 400, 800);
    TDrevina* broken = Stock(c, e, "BO", "1", -10, 5);
    UberZasobyvZone2AB(c.o);
    // A second run reduces the reduced stock again: spruce goes 1000, 600, 360. The operation
    // keeps no mark of having run.
    UberZasobyvZone2AB(c.o);
    EXPECT_EQ(sm->m_c.FDR_ZAS_HA2, 360);
    EXPECT_EQ(sm->m_c.FDR_ZAS_CEL2, 1080);
    EXPECT_EQ(jd->m_c.FDR_ZAS_HA2, 10);
    EXPECT_EQ(jd->m_c.FDR_ZAS_CEL2, 0);  // 15 x 0.1 = 1.5 -> 2, x 0.1 = 0.2 -> 0
    EXPECT_EQ(bk->m_c.FDR_ZAS_HA2, 20);
    EXPECT_EQ(db->m_c.FDR_ZAS_HA2, 400);
    EXPECT_EQ(broken->m_c.FDR_ZAS_HA2, 0);   // never negative
    EXPECT_EQ(broken->m_c.FDR_ZAS_CEL2, 1);  // 5 x 0.4 x 0.4 = 0.8
    // Continues from the values above: 360 x 0.8 = 288 for spruce and 20 x 0.3 = 6 for beech.
    UberZasobyvZone2C(c.o);
    EXPECT_EQ(sm->m_c.FDR_ZAS_HA2, 288);
    EXPECT_EQ(bk->m_c.FDR_ZAS_HA2, 6);
}

TEST(BarkTest, OldStandsOfFourSetsGetLowerStocking)
{
    struct Case {
        int vek;
        const char* hs;
        int zakm;
        int expectedZakm;
        bool recomputed;
    };
    // Age 80 is not yet old enough, "451p" fails because the set must match exactly, and stocking
    // 0 is not lowered. Stocking 1 drops to 0 and is still recomputed, which gives a stock of 0.
    const Case cases[] = {{81, "451", 8, 7, true}, {90, "471", 10, 9, true}, {80, "451", 8, 8, false},
        {90, "451p", 8, 8, false}, {90, "452", 8, 8, false}, {90, "453", 0, 0, false},
        {90, "431", 1, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.hs) + " " + std::to_string(k.vek) + " " + std::to_string(k.zakm));
        TSmallCompartment c;
        TEtaz* e = c.Storey(c.Group("1"));
        e->m_c.FVEK = k.vek;
        e->m_c.FZAKM = k.zakm;
        e->m_c.FETAZ_PS = 2.0;
        e->Texts().Set(TEtaz_FHS, S(k.hs));
        TDrevina* d = Stock(c, e, "SM", "1", 777, 1554, 100);
        d->m_c.FTLOUSTKA = 32;
        d->m_c.FVYSKA = 28;
        SnizZakmNad80Let(c.o);
        EXPECT_EQ(e->m_c.FZAKM, k.expectedZakm);
        if (!k.recomputed) {
            EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 777);
            EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 1554);
            continue;
        }
        // The table functions are called after the run, when the storey already holds the lowered
        // stocking, so they give what the operation should have stored.
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, VypoctenaDR_ZAS_HAzTabulek(d));
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d));
        EXPECT_EQ(d->m_c.FPOCET_KMENU, POCET_KMENUVypocteny(d));
        EXPECT_GE(d->m_c.FDR_ZAS_HA2, 0);
        // The share is 100, so the share factor is 1 and is left out here.
        EXPECT_EQ(d->m_c.FVYCETNI_ZAKLADNA,
            double(RoundHalfEven(k.expectedZakm / 10.0 * VYCETNI_ZAKLADNATabul(d))));
        if (k.expectedZakm > 0) {
            EXPECT_GT(d->m_c.FDR_ZAS_HA2, 0);
            EXPECT_LT(d->m_c.FDR_ZAS_HA2, 777);
        } else {
            EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 0);
        }
    }
}

TEST(BarkTest, TheOperationsAreInTheTable)
{
    TSmallCompartment c;
    TEtaz* e = c.Storey(c.Group("1"));
    e->m_c.FETAZ_PS = 1.0;
    Stock(c, e, "SM", "2", 120, 100);
    const TOperation* op = FindOperation(S("Odkorneni"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->kind, TOperationKind::Count);
    ASSERT_EQ(op->params.size(), 10u);
    // Starting from 5 instead of 0 tells adding to the caller's values apart from overwriting
    // them.
    TOperationArgs args(std::vector<TOperationArgs::TValue>(10, qint32(5)));
    op->run(c.o, args);
    op->run(c.o, args);
    EXPECT_EQ(args.Int(0), 5 + 2 * 120);  // summed over the calls
    EXPECT_EQ(args.Int(9), 5 + 2 * 100);
    // The result is set anew by each run, 120 too high plus 0 too low, while the arguments keep
    // growing.
    EXPECT_EQ(args.result, 120);
    for (const char* n : {"OpravOdkorneni", "OdkorniPokudJePrikornnene", "UberZasobyvZone2AB",
             "UberZasobyvZone2C", "SnizZakmNad80Let"})
        EXPECT_TRUE(FindOperation(S(n))) << n;
}

}  // namespace
