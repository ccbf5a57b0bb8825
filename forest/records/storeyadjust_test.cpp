// Storey adjustments after an area change and the corrections of age,
// stocking and heights.
//
// Expected numbers are worked by hand from the spruce yield-table values at
// a mean diameter of 30 cm and a mean height of 25 m (the values the stock
// tests derive): table stock per hectare 525.9896 m³, mean-stem volume by
// the tables 0.795024 m³, basal area at full stocking 46.47375 m².
#include "forest/records/storeyadjust.h"

#include "forest/mensuration/growthcurves.h"
#include "forest/records/colourmarks.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

QString S(const char* t) { return QString::fromUtf8(t); }

// The storey has stocking 8, age 90 and 2.5 ha for both of its areas, so a spruce with share 60
// entered by share comes to a total stock of 631 in several tests. Stocks are over bark unless a
// test turns the switch, and the headless UI collects the messages.
class StoreyAdjust : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        storey.SetPropertyStringByName(S("ETAZ"), S("1"));
        storey.m_c.FZAKM = 8;
        storey.m_c.FVEK = 90;
        storey.m_c.FETAZ_PS = 2.5;
        // Behind the reduced area of a species without a table stock; the tests that need reduced
        // areas of 0 set it to 0.
        storey.m_c.FETAZ_PP = 2.5;
    }
    // The switch lives outside the fixture, so it is turned off here too, in case a test stops
    // while it is on.
    void TearDown() override { SetStockUnderBark(false); }

    // A spruce of 30 cm and 25 m with its share and input method text.
    TDrevina* Spruce(int zast, const char* method)
    {
        TDrevinaMN* ds = storey.DrevinaMN();
        // The current count serves as the key, so keys stay distinct while species are only added,
        // and the new species is the last one.
        ds->SetNovyPrvekVzdy(QString::number(ds->Count()));
        TDrevina* d = ds->At(ds->Count() - 1);
        d->SetPropertyStringByName(S("DR_ZKR"), S("SM"));
        d->m_c.FZAST = zast;
        d->m_c.FTLOUSTKA = 30;
        d->m_c.FVYSKA = 25;
        d->Texts().Set(TDrevina_FZPZADZAS, S(method));
        // Cleared last, so that a flag found set later comes from the routine under test and not
        // from this setup.
        d->SetBylEditovan(false);
        return d;
    }
    std::vector<int> SharesOf()
    {
        std::vector<int> v;
        for (int i = 0; i < storey.DrevinaMN()->Count(); ++i) v.push_back(storey.GetIDrevina(i)->m_c.FZAST);
        return v;
    }

    HeadlessUi ui;
    // Declared after ui, so it is destroyed first and does not outlive the object it refers to.
    ScopedUi scoped {ui};
    TEtaz storey;
};

TEST_F(StoreyAdjust, InputMethodsFollowHowTheStockWasDetermined)
{
    struct Case {
        int how;
        const char* text;
    };
    // Code 0 comes after a case that left "1", so its empty text shows a method being cleared and
    // not one that was never set.
    const Case cases[] = {{1, "2"}, {2, "1"}, {3, "4"}, {4, "0"}, {5, "3"}, {6, "1"}, {0, ""}, {7, ""}};
    TDrevina* d = Spruce(100, "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        storey.m_c.FM_Z_ZASOBY = c.how;
        upravZpZadZasDleM_Z_ZASOBY(&storey);
        EXPECT_EQ(d->Texts().Get(TDrevina_FZPZADZAS), S(c.text));
    }
}

TEST_F(StoreyAdjust, AStoreyEnteredByShareIsRecomputedFromTheTablesAndKeepsStockingAndShares)
{
    TDrevina* a = Spruce(60, "0");
    TDrevina* b = Spruce(40, "0");
    // The total of 631 shows that it comes from the unrounded stock per hectare: 252 × 2.5 would
    // be 630.
    upravZasobyZakmZastDleetaz_PS(&storey);
    // 0.8 × 0.6 × 525.9896 = 252.475 -> 252; × 2.5 = 631.19 -> 631;
    // stems 631 / 0.795024 = 793.7 -> 794; basal 46.47375 × 0.8 × 0.6 = 22.31 -> 22.
    EXPECT_EQ(a->m_c.FDR_ZAS_HA2, 252);
    EXPECT_EQ(a->m_c.FDR_ZAS_CEL2, 631);
    EXPECT_EQ(a->m_c.FPOCET_KMENU, 794);
    EXPECT_DOUBLE_EQ(a->m_c.FVYCETNI_ZAKLADNA, 22.0);
    // 0.8 × 0.4 × 525.9896 = 168.317 -> 168; × 2.5 = 420.79 -> 421;
    // stems 421 / 0.795024 = 529.5 -> 530 (529.54); basal 14.87 -> 15.
    EXPECT_EQ(b->m_c.FDR_ZAS_HA2, 168);
    EXPECT_EQ(b->m_c.FDR_ZAS_CEL2, 421);
    EXPECT_EQ(b->m_c.FPOCET_KMENU, 530);
    EXPECT_DOUBLE_EQ(b->m_c.FVYCETNI_ZAKLADNA, 15.0);
    EXPECT_EQ(storey.m_c.FZAKM, 8);
    EXPECT_EQ(SharesOf(), (std::vector<int> {60, 40}));
    EXPECT_TRUE(a->BylEditovan());
    EXPECT_TRUE(b->BylEditovan());
}

TEST_F(StoreyAdjust, AStoreyEnteredDirectlyGetsStockingAndSharesFromItsStock)
{
    storey.m_c.FETAZ_PS = 2.0;
    storey.m_c.FETAZ_PP = 2.0;
    TDrevina* a = Spruce(50, "1");  // by stock per hectare
    TDrevina* b = Spruce(50, "1");
    a->m_c.FDR_ZAS_HA2 = 200;
    // The stored table stock of 400 is used here, not the 525.9896 of the yield table, which makes
    // the reduced areas per hectare 0.5 and 0.25.
    a->m_c.FZAS_TAB_HA2 = 400;
    b->m_c.FDR_ZAS_HA2 = 100;
    b->m_c.FZAS_TAB_HA2 = 400;
    upravZasobyZakmZastDleetaz_PS(&storey);
    // Totals 200 × 2 = 400 and 200; stems 400 / 0.795024 = 503.1 -> 503,
    // 200 / 0.795024 = 251.6 -> 252; basal 200 / 400 × 46.47375 = 23.24 -> 23,
    // 100 / 400 × 46.47375 = 11.62 -> 12.
    EXPECT_EQ(a->m_c.FDR_ZAS_CEL2, 400);
    EXPECT_EQ(b->m_c.FDR_ZAS_CEL2, 200);
    EXPECT_EQ(a->m_c.FPOCET_KMENU, 503);
    EXPECT_EQ(b->m_c.FPOCET_KMENU, 252);
    EXPECT_DOUBLE_EQ(a->m_c.FVYCETNI_ZAKLADNA, 23.0);
    EXPECT_DOUBLE_EQ(b->m_c.FVYCETNI_ZAKLADNA, 12.0);
    // Reduced areas 400 / 400 = 1.0 and 0.5, S = 1.5: stocking 1.5 / 2 × 10
    // = 7.5 -> 8 (even); shares 66.7 -> 67 and 33.3 -> 33.
    EXPECT_EQ(storey.m_c.FZAKM, 8);
    EXPECT_EQ(SharesOf(), (std::vector<int> {67, 33}));
}

TEST_F(StoreyAdjust, WithoutStockTheSharesStayButTheLargestStillTakesTheDifference)
{
    Spruce(50, "1");
    Spruce(30, "1");
    // The sum of 0 is below the 0.003 limit, so the stocking keeps its 8. The shares make 80, and
    // the missing 20 goes to the first species: 50 + 20 = 70.
    storey.m_c.FETAZ_PP = 0;  // no table stock and no stand area: reduced areas 0
    upravZasobyZakmZastDleetaz_PS(&storey);
    EXPECT_EQ(storey.m_c.FZAKM, 8);
    EXPECT_EQ(SharesOf(), (std::vector<int> {70, 30}));
}

TEST_F(StoreyAdjust, AMixedStoreyCorrectsTheShareOfTheSpeciesEnteredByShare)
{
    // Code 4 keeps the mixed path; under another code the first species would lose its entry by
    // share.
    storey.m_c.FM_Z_ZASOBY = 4;
    TDrevina* a = Spruce(60, "0");  // by share; no table stock stored
    TDrevina* b = Spruce(40, "1");  // by stock per hectare
    b->m_c.FDR_ZAS_HA2 = 100;
    b->m_c.FZAS_TAB_HA2 = 400;
    upravZasobyZakmZastDleetaz_PS(&storey);
    // B: total 100 × 2.5 = 250, reduced area 250 / 400 = 0.625; A: reduced
    // area 60 × 2.5 / 100 = 1.5; S = 2.125; B's share 29.4 -> 29; the sum 89
    // is corrected on A: 71.
    EXPECT_EQ(SharesOf(), (std::vector<int> {71, 29}));
    // A recomputed with 71: 0.8 × 0.71 × 525.9896 = 298.76 -> 299; × 2.5 =
    // 746.9 -> 747; stems 747 / 0.795024 = 939.6 -> 940; basal 26.40 -> 26.
    EXPECT_EQ(a->m_c.FDR_ZAS_HA2, 299);
    EXPECT_EQ(a->m_c.FDR_ZAS_CEL2, 747);
    EXPECT_EQ(a->m_c.FPOCET_KMENU, 940);
    EXPECT_DOUBLE_EQ(a->m_c.FVYCETNI_ZAKLADNA, 26.0);
    EXPECT_EQ(b->m_c.FDR_ZAS_CEL2, 250);
    EXPECT_EQ(storey.m_c.FZAKM, 8);
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(StoreyAdjust, AMixedStoreyWithoutStockReportsTheDirectlyEnteredSpecies)
{
    storey.m_c.FM_Z_ZASOBY = 4;
    // With neither stand area nor table stock both reduced areas are 0, so no share can be
    // derived. The first species is skipped because it is entered by share, which leaves exactly
    // one message, for the second.
    storey.m_c.FETAZ_PP = 0;
    Spruce(60, "0");
    TDrevina* b = Spruce(40, "1");
    upravZasobyZakmZastDleetaz_PS(&storey);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
        S("V etáži ") + b->CeleOznaceni() + S(" je zpusob zjištění zasob různý od 0, ale SumaZasoby =0"));
    EXPECT_EQ(SharesOf()[1], 40);
}

TEST_F(StoreyAdjust, AMixedStoreyOfAnotherDeterminationIsTreatedAsDirect)
{
    // Code 2 disagrees with the mixed texts "0" and "1". The first species must be turned to "1"
    // before the computation, or its entered stock of 300 would be replaced from the tables.
    storey.m_c.FM_Z_ZASOBY = 2;  // by stock per hectare
    TDrevina* a = Spruce(60, "0");
    TDrevina* b = Spruce(40, "1");
    a->m_c.FDR_ZAS_HA2 = 300;
    a->m_c.FZAS_TAB_HA2 = 500;
    b->m_c.FDR_ZAS_HA2 = 200;
    b->m_c.FZAS_TAB_HA2 = 500;
    upravZasobyZakmZastDleetaz_PS(&storey);
    EXPECT_EQ(a->Texts().Get(TDrevina_FZPZADZAS), S("1"));
    // Totals 750 and 500, reduced areas 1.5 and 1.0, S = 2.5: stocking 10,
    // shares 60 and 40.
    EXPECT_EQ(a->m_c.FDR_ZAS_CEL2, 750);
    EXPECT_EQ(b->m_c.FDR_ZAS_CEL2, 500);
    EXPECT_EQ(storey.m_c.FZAKM, 10);
    EXPECT_EQ(SharesOf(), (std::vector<int> {60, 40}));
}

TEST_F(StoreyAdjust, ATinyOrUnusableStoreyAreaChangesNothingAndTheSwitchIsRestored)
{
    // 0.0009 lies just under the limit of 0.001. NaN has its own case because a plain "less than"
    // comparison would let it through.
    for (double ps : {0.0009, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(ps);
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        storey.m_c.FETAZ_PS = ps;
        TDrevina* d = Spruce(100, "0");
        // If the routine went on, entry by share would replace 123 with 0.8 × 525.9896, rounded to
        // 421.
        d->m_c.FDR_ZAS_HA2 = 123;
        // Turned on so that there is a state to put back, even though the routine returns early.
        SetStockUnderBark(true);
        upravZasobyZakmZastDleetaz_PS(&storey);
        EXPECT_TRUE(StockUnderBark());
        EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 123);
        EXPECT_FALSE(d->BylEditovan());
        SetStockUnderBark(false);
    }
}

TEST_F(StoreyAdjust, ASelectionForestTakesItsStockPerHectareFromTheTotal)
{
    // The selection mark is found through the group and its stand, so this test builds a storey
    // with owners; the fixture's storey has none.
    TDilec section;
    section.PorostMN()->SetNovyPrvek(S("1"));
    TPorost* stand = section.Porost();
    stand->SetPropertyStringByName(S("Vyb_Les"), S("A"));
    stand->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
    TPorostniSkupina* g = stand->PorostniSkupina();
    g->EtazMN()->SetNovyPrvek(S("1"));
    TEtaz* e = g->Etaz();
    e->m_c.FETAZ_PS = 2.5;
    e->DrevinaMN()->SetNovyPrvek(S("SM"));
    TDrevina* d = e->Drevina();
    d->m_c.FDR_ZAS_CEL2 = 1001;
    upravZasobyZakmZastDleetaz_PS(e);
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 400);  // 1001 / 2.5 = 400.4
    // Going back from the rounded 400 would give 1000, so 1001 shows that the total was left
    // alone.
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 1001);
}

TEST_F(StoreyAdjust, FellingsAreScaledWithTheRecomputedStock)
{
    // The new total of every case is 631 (see above).
    struct Case {
        const char* what;
        int oldStock, to, tv, tvHa;
        int newTo, newTv, newTvHa;
    };
    // The first case scales the thinnings by 631 / 500: 100 gives 126.2 and 40 gives 50.48. In the
    // last one −10 and −5 are still negative after scaling and are raised to 0.
    const Case cases[] = {
        {"the whole stock felled stays the whole stock", 500, 500, 100, 40, 631, 126, 50},
        {"in proportion", 400, 100, 40, 16, 158, 63, 25},  // × 631 / 400: 157.75, 63.1, 25.24
        {"no stock before: no felling", 0, 30, 20, 10, 0, 0, 0},
        {"limited to the stock", 100, 90, 200, 5, 568, 631, 32},  // 567.9; 1262 -> 631; 31.55
        {"never negative", 100, -10, -5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new species for each case, since the run before has already changed stock and
        // fellings.
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        TDrevina* d = Spruce(60, "0");
        d->m_c.FDR_ZAS_CEL2 = c.oldStock;
        d->m_c.FDR_TO2 = c.to;
        d->m_c.FDR_TV2 = c.tv;
        d->m_c.FN_ObjemHaTV2 = c.tvHa;
        vypoctiZasoby_A_UberTezbuProUpravu(&storey);
        EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 631);
        EXPECT_EQ(d->m_c.FDR_TO2, c.newTo);
        EXPECT_EQ(d->m_c.FDR_TV2, c.newTv);
        EXPECT_EQ(d->m_c.FN_ObjemHaTV2, c.newTvHa);
    }
}

TEST_F(StoreyAdjust, TheAgeIsLoweredOnlyAboveFifty)
{
    TDrevina* d = Spruce(100, "0");
    // The curve needs a site index. The expected height is asked from the same curve function, so
    // the test checks the age and index handed over, not the curve itself.
    d->m_c.FBON_A = 28;
    storey.m_c.FVEK = 50;
    UpravVek1(&storey);
    EXPECT_EQ(storey.m_c.FVEK, 50);
    EXPECT_EQ(d->m_c.FVYSKA, 25);
    storey.m_c.FVEK = 51;
    UpravVek1(&storey);
    EXPECT_EQ(storey.m_c.FVEK, 21);
    // The height of the growth curve of site index 28 at age 21.
    EXPECT_EQ(d->m_c.FVYSKA, qint32(std::nearbyint(ComputeHeightForSpeciesCode(S("SM"), 21, 28))));
    EXPECT_LT(d->m_c.FVYSKA, 25);
}

TEST_F(StoreyAdjust, TheStockingIsLoweredFromFour)
{
    TDrevina* d = Spruce(60, "0");
    // One below the limit: the total stays 0 as well, which shows that the recomputation did not
    // run either.
    storey.m_c.FZAKM = 3;
    UpravZakm(&storey);
    EXPECT_EQ(storey.m_c.FZAKM, 3);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 0);
    storey.m_c.FZAKM = 4;
    UpravZakm(&storey);
    EXPECT_EQ(storey.m_c.FZAKM, 2);
    // 0.2 × 0.6 × 525.9896 = 63.12 -> 63; × 2.5 = 157.8 -> 158.
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 63);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 158);
}

TEST_F(StoreyAdjust, HeightsAreLoweredByBands)
{
    // Age 5: no site-index fit, so every height fits and the age stays.
    storey.m_c.FVEK = 5;
    std::vector<TDrevina*> species;
    // One height inside each band, and 20 on the lowest limit, where nothing is taken off: 33 − 5,
    // 30 − 4, 25 − 3, 20.
    for (int h : {33, 30, 25, 20}) {
        TDrevina* d = Spruce(25, "0");
        d->m_c.FVYSKA = h;
        d->m_c.FBON_A = 30;
        species.push_back(d);
    }
    UpravVysky1(&storey);
    std::vector<int> heights;
    for (TDrevina* d : species) heights.push_back(d->m_c.FVYSKA);
    EXPECT_EQ(heights, (std::vector<int> {28, 26, 22, 20}));
    EXPECT_EQ(storey.m_c.FVEK, 5);
    // From 30 to 0: the site index was computed again after the heights were lowered, and at age 5
    // it comes out as 0.
    for (TDrevina* d : species) EXPECT_EQ(d->m_c.FBON_A, 0);
}

TEST_F(StoreyAdjust, NoChangeChangesNothing)
{
    TDrevina* d = Spruce(60, "0");
    // A recomputation from the tables would give this species a total of 631, so 0 shows that none
    // took place.
    UpravBezZmeny1(&storey);
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 0);
    EXPECT_FALSE(d->BylEditovan());
}

}  // namespace
