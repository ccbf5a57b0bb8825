// Growing stock of a species: the table values, the recomputation by input
// method with the old and the new tables, the under-bark presentation, the
// control values, stocking and reduced areas, and bad input.
//
// Expected numbers are worked by hand from the spruce yield-table values at
// a mean diameter of 30 cm and a mean height of 25 m:
//   table stock S = 525.9896 m³/ha (new tables 575.9916), mean-stem volume
//   by the tables V = 0.795024 m³, by the volume equation 0.724654 m³,
//   basal area at full stocking 46.47375 m² (new tables 50.89168 m²).
// The storey has stocking ZAKM 8, ETAZ_PS 2.5 ha and ETAZ_PP 3 ha.
#include "forest/records/stock.h"

#include "core/model/properties.h"
#include "forest/records/colourmarks.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

QStringList Messages(const HeadlessUi& ui) { return ui.texts(Interaction::Kind::Message); }

QString S(const char* t) { return QString::fromUtf8(t); }

class Stock : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        storey.SetPropertyStringByName(S("ETAZ"), S("1"));
        storey.m_c.FZAKM = 8;
        storey.m_c.FETAZ_PS = 2.5;
        storey.m_c.FETAZ_PP = 3.0;
    }
    void TearDown() override { SetStockUnderBark(false); }

    // A species of the storey with its code, share, diameter and height.
    TDrevina* Species(const char* code, int zast = 60, int d = 30, int h = 25)
    {
        storey.DrevinaMN()->SetNovyPrvek(S(code));
        TDrevina* s = storey.Drevina();
        s->SetPropertyStringByName(S("DR_ZKR"), S(code));
        s->m_c.FZAST = zast;
        s->m_c.FTLOUSTKA = d;
        s->m_c.FVYSKA = h;
        return s;
    }
    static qint32 Int(TDrevina* d, const char* name) { return d->GetPropertyLongIntByName(S(name)); }
    static void SetInt(TDrevina* d, const char* name, qint32 v) { d->SetPropertyLongIntByName(S(name), v); }

    HeadlessUi ui;
    ScopedUi scoped {ui};
    TEtaz storey;
};

TEST_F(Stock, TableValuesOfBothGenerations)
{
    TDrevina* d = Species("SM");
    EXPECT_EQ(VypoctenaTabulkovaZasoba(d), 526);
    EXPECT_EQ(VypoctenaTabulkovaZasobaPoNovu(d), 576);
    EXPECT_NEAR(HMOT(d), 0.724654, 1e-5);
    EXPECT_NEAR(HMOT_vratTab1(d), 0.795024, 1e-5);
    EXPECT_EQ(HMOT_XML(d), S("0.72"));
    EXPECT_NEAR(VYCETNI_ZAKLADNATabul(d), 46.47375, 1e-4);
    EXPECT_NEAR(VYCETNI_ZAKLADNATabulPoNovu(d), 50.89168, 1e-4);
    // 0.8 × 0.6 × 525.9896 = 252.475; × 2.5 = 631.19.
    EXPECT_EQ(VypoctenaDR_ZAS_HAzTabulek(d), 252);
    EXPECT_EQ(VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d), 631);
    // New tables round the table stock first: 0.8 × 0.6 × 576 = 276.48.
    EXPECT_EQ(VypoctenaDR_ZAS_HAzTabulekPoNovu(d), 276);
    EXPECT_EQ(VypoctenaDR_ZAS_CELzTabulekDleETAZ_PSponovu(d), 691);
    // A growth type without a power law (larch) falls back to the old tables.
    TDrevina* md = Species("MD");
    EXPECT_EQ(VypoctenaTabulkovaZasobaPoNovu(md), VypoctenaTabulkovaZasoba(md));
    EXPECT_GT(VypoctenaTabulkovaZasoba(md), 0);
    // Stems from the stored total over the table mean stem.
    d->m_c.FDR_ZAS_CEL2 = 631;
    EXPECT_EQ(POCET_KMENUVypocteny(d), 794);  // 631 / 0.795024 = 793.69
    d->m_c.FZAS_TAB_HA2 = 526;
    EXPECT_EQ(DR_ZAS_CELzeZASTaZAKM(d), 631);  // 526 × 0.6 × 0.8 × 2.5 = 631.2
}

// Each input method, old tables, on a species without colour marks (the
// method comes from ZPZADZAS); the values each method starts from.
TEST_F(Stock, RecomputationFollowsTheInputMethod)
{
    struct Case {
        const char* method;
        const char* given;
        double value;
        qint32 tab, ha, cel, stems;
        double basal;
    };
    const Case cases[] = {
        // by share: everything from the tables; basal 0.8 × 46.474 × 0.6 = 22.3
        {"0", nullptr, 0, 526, 252, 631, 794, 22},
        {"5", nullptr, 0, 526, 252, 631, 794, 22},
        // per hectare 300: total 750, stems 750 / 0.795 = 943.4, basal 300 / 526 × 46.474 = 26.5
        {"1", "DR_ZAS_HA", 300, 526, 300, 750, 943, 27},
        // total 500: per hectare 200, basal 17.7, stems 628.9
        {"2", "DR_ZAS_CEL", 500, 526, 200, 500, 629, 18},
        // 1000 stems of 0.72465 m³: total 724.65, per hectare 290, basal 25.6
        {"3", "POCET_KMENU", 1000, 526, 290, 725, 1000, 26},
        // basal area 30: per hectare 30 / 46.474 × 526 = 339.5, total 850, stems 1069.2
        {"4", "VYCETNI_ZAKLADNA", 30, 526, 340, 850, 1069, 30},
    };
    for (const Case& c : cases) {
        TDrevina* d = Species("SM");
        d->SetPropertyStringByName(S("ZPZADZAS"), S(c.method));
        if (c.given) d->SetPropertyStringByName(S(c.given), QString::number(c.value));
        d->SetBylEditovan(false);
        VypoctiZasoby(d);
        EXPECT_EQ(Int(d, "ZAS_TAB_HA"), c.tab) << c.method;
        EXPECT_EQ(Int(d, "DR_ZAS_HA"), c.ha) << c.method;
        EXPECT_EQ(Int(d, "DR_ZAS_CEL"), c.cel) << c.method;
        EXPECT_EQ(Int(d, "POCET_KMENU"), c.stems) << c.method;
        EXPECT_EQ(d->m_c.FVYCETNI_ZAKLADNA, c.basal) << c.method;
        EXPECT_TRUE(d->BylEditovan()) << c.method;
        // A second run changes nothing and so marks nothing.
        d->SetBylEditovan(false);
        VypoctiZasoby(d);
        EXPECT_FALSE(d->BylEditovan()) << c.method;
        storey.PresunDoSmazDrevina(d);
    }
}

TEST_F(Stock, NewTablesTakeTheNewStockAndBasalArea)
{
    TDrevina* d = Species("SM");
    d->SetPropertyStringByName(S("ZPZADZAS"), S("0"));
    VypoctiZasobyPonovu(d);
    EXPECT_EQ(Int(d, "ZAS_TAB_HA"), 576);
    EXPECT_EQ(Int(d, "DR_ZAS_HA"), 276);
    EXPECT_EQ(Int(d, "DR_ZAS_CEL"), 691);
    EXPECT_EQ(Int(d, "POCET_KMENU"), 869);    // 691 / 0.795024 = 869.2
    EXPECT_EQ(d->m_c.FVYCETNI_ZAKLADNA, 24);  // 0.8 × 50.892 × 0.6 = 24.4
    // Rule B with the new basal area: 300 / 576 × 50.892 = 26.5.
    d->SetPropertyStringByName(S("ZPZADZAS"), S("1"));
    SetInt(d, "DR_ZAS_HA", 300);
    VypoctiZasobyPonovu(d);
    EXPECT_EQ(d->m_c.FVYCETNI_ZAKLADNA, 27);
    // The basal-area method divides by the new basal area: 30 / 50.892 × 576 = 339.5.
    d->SetPropertyStringByName(S("ZPZADZAS"), S("4"));
    d->m_c.FVYCETNI_ZAKLADNA = 30;
    VypoctiZasobyPonovu(d);
    EXPECT_EQ(Int(d, "DR_ZAS_HA"), 340);
}

TEST_F(Stock, GuardsLeaveValuesAsTheyWere)
{
    // Total given, no storey area: per hectare and basal area stay, stems follow.
    storey.m_c.FETAZ_PS = 0;
    TDrevina* d = Species("SM");
    d->SetPropertyStringByName(S("ZPZADZAS"), S("2"));
    d->m_c.FDR_ZAS_HA2 = 111;
    d->m_c.FDR_ZAS_CEL2 = 500;
    d->m_c.FVYCETNI_ZAKLADNA = 7;
    VypoctiZasoby(d);
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 111);
    EXPECT_EQ(d->m_c.FVYCETNI_ZAKLADNA, 7);
    EXPECT_EQ(d->m_c.FPOCET_KMENU, 629);
    storey.m_c.FETAZ_PS = 2.5;
    // A tree too small for the tables: per hectare given, basal area 0.
    TDrevina* small = Species("BK", 40, 4, 3);
    small->SetPropertyStringByName(S("ZPZADZAS"), S("1"));
    small->m_c.FDR_ZAS_HA2 = 50;
    small->m_c.FVYCETNI_ZAKLADNA = 9;
    VypoctiZasoby(small);
    EXPECT_EQ(small->m_c.FZAS_TAB_HA2, 0);
    EXPECT_EQ(small->m_c.FDR_ZAS_CEL2, 125);
    EXPECT_EQ(small->m_c.FVYCETNI_ZAKLADNA, 0);
    // Basal area given for a tree too small: only the table stock changes.
    small->SetPropertyStringByName(S("ZPZADZAS"), S("4"));
    small->m_c.FZAS_TAB_HA2 = 77;
    small->m_c.FDR_ZAS_HA2 = 50;
    small->m_c.FDR_ZAS_CEL2 = 60;
    small->m_c.FPOCET_KMENU = 70;
    VypoctiZasoby(small);
    EXPECT_EQ(small->m_c.FZAS_TAB_HA2, 0);
    EXPECT_EQ(small->m_c.FDR_ZAS_HA2, 50);
    EXPECT_EQ(small->m_c.FDR_ZAS_CEL2, 60);
    EXPECT_EQ(small->m_c.FPOCET_KMENU, 70);
    // No method recognised: only the table stock.
    small->SetPropertyStringByName(S("ZPZADZAS"), S("9"));
    VypoctiZasoby(small);
    EXPECT_EQ(small->m_c.FDR_ZAS_HA2, 50);
}

TEST_F(Stock, ColourMarksChooseTheMethodAndSelectionForestHasItsOwn)
{
    TDrevina* d = Species("SM");
    d->SetPropertyStringByName(S("ZPZADZAS"), S("0"));  // ignored once marks exist
    d->VlastnostiMNCreate();
    SetBarva(d, S("DR_ZAS_HA"), clAqua);
    SetBarva(d, S("POCET_KMENU"), clFuchsia);
    d->m_c.FPOCET_KMENU = 1000;
    d->m_c.FDR_ZAS_HA2 = 1;
    VypoctiZasoby(d);  // by stems, which win over the stock per hectare
    EXPECT_EQ(d->m_c.FDR_ZAS_CEL2, 725);
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 290);

    // A selection forest derives the stock per hectare from the total.
    TLHC lhc;
    lhc.OddeleniMN()->SetNovyPrvek(S("1"));
    TOddeleni* o = lhc.Oddeleni();
    o->DilecMN()->SetNovyPrvek(S("a"));
    o->Dilec()->PorostMN()->SetNovyPrvek(S("1"));
    TPorost* p = o->Dilec()->Porost();
    p->SetPropertyStringByName(S("Vyb_Les"), S("A"));
    p->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
    TPorostniSkupina* g = p->PorostniSkupina();
    g->EtazMN()->SetNovyPrvek(S("1"));
    TEtaz* e = g->Etaz();
    e->m_c.FETAZ_PS = 2.5;
    e->DrevinaMN()->SetNovyPrvek(S("SM"));
    TDrevina* v = e->Drevina();
    v->SetPropertyStringByName(S("DR_ZKR"), S("SM"));
    v->m_c.FDR_ZAS_CEL2 = 500;
    ASSERT_EQ(v->ZpZadZasT(), dleVyb_LesDolvin);
    VypoctiZasoby(v);
    EXPECT_EQ(v->m_c.FDR_ZAS_HA2, 200);
    e->m_c.FETAZ_PS = 0;
    VypoctiZasoby(v);
    EXPECT_EQ(v->m_c.FDR_ZAS_HA2, 500);
}

TEST_F(Stock, UnderBarkSwitchPresentsAndTakesVolumesUnderBark)
{
    TDrevina* sm = Species("SM");
    TDrevina* bk = Species("BK", 40);
    sm->m_c.FDR_ZAS_HA2 = 300;
    bk->m_c.FDR_ZAS_HA2 = 300;
    SetStockUnderBark(true);
    EXPECT_EQ(Int(sm, "DR_ZAS_HA"), 273);  // 300 × 0.90909
    EXPECT_EQ(Int(bk, "DR_ZAS_HA"), 261);  // 300 × 0.86956
    SetInt(sm, "DR_ZAS_HA", 273);          // 273 / 0.90909 = 300.3
    EXPECT_EQ(sm->m_c.FDR_ZAS_HA2, 300);
    // All thirteen volumes, the alias of the table stock among them.
    for (const char* n : {"ZAS_TAB_HA", "DR_ZAS_TAB", "DR_ZAS_CEL", "DR_TO", "DR_TV", "N_ObjemHaTV", "TVyb",
             "TL8_16", "TL16_24", "TL24_36", "TL36_52", "TL52_72", "TL72_plus"}) {
        SetInt(sm, n, 100);
        EXPECT_EQ(Int(sm, n), 100) << n;
        SetStockUnderBark(false);
        EXPECT_EQ(Int(sm, n), 110) << n;  // 100 / 0.90909
        SetStockUnderBark(true);
    }
    // Edited and taxation setters go through the same conversion.
    sm->SetBylEditovan(false);
    SetInt(sm, "DR_ZAS_HAed", 273);
    EXPECT_EQ(sm->m_c.FDR_ZAS_HA2, 300);
    EXPECT_FALSE(sm->BylEditovan());  // 273 is what it already shows
    SetInt(sm, "DR_ZAS_CEL_TAX", 450);
    EXPECT_EQ(sm->m_c.FDR_ZAS_CEL2, 495);  // 450 / 0.90909 = 495.0
    // A recomputation while the switch is on stores over bark and leaves
    // the switch on, also across the nested stem count.
    sm->SetPropertyStringByName(S("ZPZADZAS"), S("0"));
    VypoctiZasoby(sm);
    EXPECT_TRUE(StockUnderBark());
    EXPECT_EQ(sm->m_c.FZAS_TAB_HA2, 526);
    EXPECT_EQ(sm->m_c.FDR_ZAS_HA2, 252);
    EXPECT_EQ(sm->m_c.FPOCET_KMENU, 794);
    EXPECT_EQ(POCET_KMENUVypocteny(sm), 794);
    EXPECT_TRUE(StockUnderBark());
    // The diameter classes add up in the presented unit.
    SetStockUnderBark(false);
    for (const auto& [n, v] :
        std::initializer_list<std::pair<const char*, qint32>> {{"TL8_16", 10}, {"TL16_24", 20},
            {"TL24_36", 30}, {"TL36_52", 40}, {"TL52_72", 50}, {"TL72_plus", 60}, {"TVyb", 99}})
        SetInt(sm, n, v);
    Zasoba_z_TL_ST(sm);
    EXPECT_EQ(Int(sm, "DR_ZAS_CEL"), 210);
}

TEST_F(Stock, ControlValuesByInputCode)
{
    TDrevina* d = Species("SM");
    d->m_c.FDR_ZAS_HA2 = 300;
    d->m_c.FDR_ZAS_CEL2 = 500;
    struct Case {
        const char* code;
        qint32 ha, cel;
        bool error;
    };
    const Case cases[] = {
        {"0", 252, 631, false},
        {"", 252, 631, false},
        {"  ", 252, 631, false},
        {"1", 300, 750, false},
        {"4", 300, 750, false},
        {"2", 200, 500, false},
        {"3", 200, 500, false},
        {"5", 252, 631, true},
        {"x", 252, 631, true},
    };
    for (const Case& c : cases) {
        d->SetPropertyStringByName(S("ZPZADZAS"), S(c.code));
        ui.clear();
        EXPECT_EQ(Int(d, "KontrolniDR_ZAS_HADleETAZ_PS"), c.ha) << c.code;
        EXPECT_EQ(Int(d, "KontrolniDR_ZAS_CEL"), c.cel) << c.code;
        const QStringList m = Messages(ui);
        if (!c.error) {
            EXPECT_TRUE(m.isEmpty()) << c.code;
            continue;
        }
        ASSERT_EQ(m.size(), 2) << c.code;
        EXPECT_EQ(m[0], d->CeleOznaceni() + S("Chybný zp.zad.zas.-Počítám DR_ZAS_HA z tabulek."));
        EXPECT_EQ(m[1], d->CeleOznaceni() + S("Chybný zp.zad.zas.-Počítám DR_ZAS_CEL z tabulek."));
    }
    // "6" is per hectare for the first, an error for the second.
    d->SetPropertyStringByName(S("ZPZADZAS"), S("6"));
    EXPECT_EQ(Int(d, "KontrolniDR_ZAS_HADleETAZ_PS"), 300);
    // A division by a storey of no area is reported and falls back.
    storey.m_c.FETAZ_PS = 0;
    d->SetPropertyStringByName(S("ZPZADZAS"), S("2"));
    ui.clear();
    EXPECT_EQ(Int(d, "KontrolniDR_ZAS_HADleETAZ_PS"), 252);
    EXPECT_EQ(Messages(ui).size(), 1);
}

TEST_F(Stock, StockingAndReducedAreas)
{
    TDrevina* sm = Species("SM", 60);
    TDrevina* bk = Species("BK", 40);
    sm->m_c.FZAS_TAB_HA2 = 526;
    sm->m_c.FDR_ZAS_HA2 = 252;
    sm->m_c.FDR_ZAS_CEL2 = 631;
    bk->m_c.FZAS_TAB_HA2 = 400;
    bk->m_c.FDR_ZAS_HA2 = 100;
    // Stocking by stock: 252 / 526 × 10 = 4.79; 100 / 400 × 10 = 2.5 (half to even).
    EXPECT_EQ(Int(sm, "ZAKM_DRV"), 5);
    EXPECT_EQ(Int(bk, "ZAKM_DRV"), 2);
    // One species without stock: all follow ZAKM × ZAST / 100.
    bk->m_c.FDR_ZAS_HA2 = 0;
    EXPECT_EQ(Int(bk, "ZAKM_DRV"), 3);           // 3.2
    EXPECT_NEAR(sm->m_c.fZAKM_DRV, 4.8, 1e-12);  // refreshed by reading the other species
    EXPECT_EQ(Int(sm, "ZAKM_DRV"), 5);

    EXPECT_EQ(NejmensiTabulkovaZasoba(&storey), 400);
    EXPECT_EQ(Int(sm, "DR_ZAS_CELzeZASTaZAKM"), 631);  // 631.2
    EXPECT_EQ(EtazZAS_CELzeZASTaZAKM(&storey), 951);   // + 400 × 0.4 × 0.8 × 2.5 = 320

    // Reduced areas: 631 / 526 = 1.19962 ha; a species without table stock
    // covers its share of the stand area, 40 % of 3 ha.
    bk->m_c.FZAS_TAB_HA2 = 0;
    EXPECT_NEAR(RedukovanaPlochaDrDleZasoby(sm), 631.0 / 526, 1e-12);
    EXPECT_NEAR(RedukovanaPlochaDrDleZasoby(bk), 1.2, 1e-12);
    EXPECT_NEAR(RedukovanaPlochaEtDleZasoby(&storey), 631.0 / 526 + 1.2, 1e-12);
    EXPECT_NEAR(PocitaneZakmeneniFlo(&storey), (631.0 / 526 + 1.2) / 2.5 * 10, 1e-9);
    EXPECT_EQ(PocitaneZakmeneniInt(&storey), 10);  // 9.6
    EXPECT_EQ(ZastoupenizRedukPl(sm), 60);         // 1.19962 × 100 / (8 × 2.5 / 10)
    EXPECT_EQ(ZastoupenizRedukPl(bk), 60);
    storey.m_c.FETAZ_PS = 0.0001;  // below both thresholds
    EXPECT_EQ(PocitaneZakmeneniFlo(&storey), 0);
    EXPECT_EQ(ZastoupenizRedukPl(sm), 0);
    // No table stock below 9999 at all.
    sm->m_c.FZAS_TAB_HA2 = bk->m_c.FZAS_TAB_HA2 = 9999;
    EXPECT_EQ(NejmensiTabulkovaZasoba(&storey), 0);
}

TEST_F(Stock, DryTreesAndTableStockOfASubtree)
{
    TDrevina* d = Species("SM");
    d->m_c.FDR_ZAS_CEL2 = 631;
    d->m_c.FPROC_SOUS = 10;
    EXPECT_EQ(Int(d, "OBJ_SOUS"), 63);
    SetInt(d, "OBJ_SOUS", 126);
    EXPECT_EQ(d->m_c.FPROC_SOUS, 20);  // 19.97
    d->m_c.FDR_ZAS_CEL2 = 0;
    SetInt(d, "OBJ_SOUS", 126);
    EXPECT_EQ(d->m_c.FPROC_SOUS, 0);
    // The walk over a subtree fills the table stock, switch off, and restores it.
    SetStockUnderBark(true);
    storey.VypoctiVsechnyTabulkoveZasoby();
    EXPECT_EQ(d->m_c.FZAS_TAB_HA2, 526);
    EXPECT_TRUE(StockUnderBark());
}

// Bad or missing input never gives a negative, infinite or NaN value, nor
// a crash; a species code the tables lack is reported on recomputation.
TEST_F(Stock, BadInputGivesZeroOrTheFallback)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* code;
        int zast, d, h, zakm;
        double ps, pp;
    };
    const Case cases[] = {
        {"SM", 60, 0, 25, 8, 2.5, 3},
        {"SM", 60, -30, 25, 8, 2.5, 3},
        {"SM", 60, 30, 0, 8, 2.5, 3},
        {"SM", 60, 30, -25, 8, 2.5, 3},
        {"SM", -60, 30, 25, 8, 2.5, 3},
        {"SM", 60, 30, 25, -8, 2.5, 3},
        {"SM", 60, 30, 25, 8, -2.5, -3},
        {"SM", 60, 30, 25, 8, 0, 0},
        {"SM", 60, 30, 25, 8, nan, nan},
        {"SM", 60, 30, 25, 8, inf, inf},
        {"SM", 60, 30, 25, 8, 1e-300, 0},
        {"QQ", 60, 30, 25, 8, 2.5, 3},
        {"", 60, 30, 25, 8, 2.5, 3},
        {"KR", 60, 30, 25, 8, 2.5, 3},
        {"SM", 60, 30, 25, 8, 1e12, 1e12},
    };
    const char* ints[] = {"VypoctenaTabulkovaZasoba", "VypoctenaTabulkovaZasobaPoNovu",
        "VypoctenaDR_ZAS_HAzTabulek", "VypoctenaDR_ZAS_HAzTabulekPoNovu",
        "VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS", "VypoctenaDR_ZAS_CELzTabulekDleETAZ_PSponovu",
        "DR_ZAS_CELzeZASTaZAKM", "POCET_KMENUVypocteny", "KontrolniDR_ZAS_HADleETAZ_PS",
        "KontrolniDR_ZAS_CEL", "ZAKM_DRV", "ZastoupenizRedukPl", "OBJ_SOUS"};
    const char* doubles[] = {"HMOT", "HMOT_vratTab1", "VYCETNI_ZAKLADNATabul", "VYCETNI_ZAKLADNATabulPoNovu",
        "RedukovanaPlochaDrDleZasoby"};
    for (const Case& c : cases) {
        const QString label = QString::fromLatin1(c.code) + QLatin1Char(' ') + QString::number(c.d)
            + QLatin1Char(' ') + QString::number(c.ps);
        storey.m_c.FZAKM = c.zakm;
        storey.m_c.FETAZ_PS = c.ps;
        storey.m_c.FETAZ_PP = c.pp;
        TDrevina* d = Species(c.code[0] ? c.code : "SM", c.zast, c.d, c.h);
        if (!c.code[0]) d->Texts().Set(TDrevina_FDR_ZKR, QString());
        d->m_c.FPROC_SOUS = -5;
        for (const char* method : {"0", "1", "2", "3", "4", "9"}) {
            d->SetPropertyStringByName(S("ZPZADZAS"), S(method));
            d->m_c.FDR_ZAS_HA2 = -300;
            d->m_c.FDR_ZAS_CEL2 = 500;
            d->m_c.FPOCET_KMENU = 1000;
            d->m_c.FVYCETNI_ZAKLADNA = method[0] == '4' ? 30 : nan;
            for (bool fresh : {false, true}) {
                if (fresh) d->m_c.FDR_ZAS_HA2 = 300;
                VypoctiZasoby(d);
                VypoctiZasobyPonovu(d);
                for (qint32 v : {d->m_c.FZAS_TAB_HA2, d->m_c.FDR_ZAS_CEL2, d->m_c.FPOCET_KMENU})
                    EXPECT_GE(v, 0) << qPrintable(label) << " method " << method;
                for (const char* n : ints) EXPECT_GE(Int(d, n), 0) << qPrintable(label) << " " << n;
                for (const char* n : doubles) {
                    const double v = d->GetPropertyFloatByName(S(n));
                    EXPECT_TRUE(std::isfinite(v) && v >= 0) << qPrintable(label) << " " << n << " " << v;
                }
            }
        }
        for (auto f : {&PocitaneZakmeneniFlo, &RedukovanaPlochaEtDleZasoby}) {
            const double v = f(&storey);
            EXPECT_TRUE(std::isfinite(v) && v >= 0) << qPrintable(label);
        }
        EXPECT_GE(PocitaneZakmeneniInt(&storey), 0);
        EXPECT_GE(NejmensiTabulkovaZasoba(&storey), 0);
        EXPECT_GE(EtazZAS_CELzeZASTaZAKM(&storey), 0);
        storey.PresunDoSmazDrevina(d);
    }
    // The unknown code was reported, with the species' label; a species
    // without yield tables of its own (KR) or without a code was not.
    ui.clear();
    storey.m_c.FETAZ_PS = 2.5;
    TDrevina* unknown = Species("QQ");
    VypoctiZasoby(unknown);
    const QStringList m = Messages(ui);
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(unknown->CeleOznaceni())) << qPrintable(m[0]);
    EXPECT_TRUE(m[0].contains(S("QQ"))) << qPrintable(m[0]);
    ui.clear();
    VypoctiZasoby(Species("KR"));
    EXPECT_TRUE(Messages(ui).isEmpty());
    // A species outside a storey has no stocking or area: 0, not a crash.
    TDrevina loose;
    loose.SetPropertyStringByName(S("DR_ZKR"), S("SM"));
    loose.m_c.FTLOUSTKA = 30;
    loose.m_c.FVYSKA = 25;
    loose.m_c.FZAST = 60;
    EXPECT_EQ(VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(&loose), 0);
    EXPECT_EQ(ZAKM_DRV(&loose), 0);
    EXPECT_EQ(ZastoupenizRedukPl(&loose), 0);
}

// Scripts read the computed values by name like stored columns; they are
// listed in the column tables and cannot be written or saved.
TEST_F(Stock, ScriptsReadTheColumnsByName)
{
    TDrevina* d = Species("SM");
    d->m_c.FDR_ZAS_CEL2 = 631;
    d->m_c.FZAS_TAB_HA2 = 526;
    d->m_c.FDR_ZAS_HA2 = 252;
    d->m_c.FPROC_SOUS = 10;
    EXPECT_EQ(d->GetPropertyStringByName(S("VypoctenaTabulkovaZasoba")), S("526"));
    EXPECT_EQ(d->GetPropertyStringByName(S("DR_ZAS_TAB")), S("526"));
    EXPECT_EQ(d->GetPropertyLongIntByName(S("VypoctenaDR_ZAS_HAzTabulek")), 252);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("POCET_KMENUVypocteny")), 794);
    EXPECT_EQ(d->GetPropertyStringByName(S("HMOT_XML")), S("0.72"));
    EXPECT_NEAR(d->GetPropertyFloatByName(S("VYCETNI_ZAKLADNATabul")), 46.47375, 1e-4);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("OBJ_SOUS")), 63);
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("NejmensiTabulkovaZasoba")), 526);
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("EtazZAS_CELzeZASTaZAKM")), 631);
    EXPECT_NEAR(storey.GetPropertyFloatByName(S("RedukovanaPlochaEtDleZasoby")), 631.0 / 526, 1e-12);
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("PocitaneZakmeneniInt")), 5);  // 1.1996 / 2.5 × 10 = 4.8

    // Computed values are read-only; the two writable views of stored
    // fields are not saved a second time.
    for (const char* n : {"VypoctenaTabulkovaZasoba", "HMOT", "HMOT_XML", "KontrolniDR_ZAS_CEL", "ZAKM_DRV",
             "RedukovanaPlochaDrDleZasoby", "OBJ_SOUS", "DR_ZAS_TAB"}) {
        EXPECT_NE(FindColumn(&TDrevina::StaticClass(), n), nullptr) << n;
        const TPropInfo* p = d->ClassType().Prop(S(n));
        ASSERT_NE(p, nullptr) << n;
        const bool view = QByteArray(n) == "OBJ_SOUS" || QByteArray(n) == "DR_ZAS_TAB";
        EXPECT_EQ(p->CanWrite(), view) << n;
        if (view) {
            EXPECT_EQ(p->stored, TStoredRule::Never) << n;
        }
    }
    EXPECT_NE(FindColumn(&TEtaz::StaticClass(), "PocitaneZakmeneniFlo"), nullptr);
    // A builder that writes a computed column by name changes no stored field.
    const QString code = d->DR_ZKR();
    WriteColumnValue(d, FindColumn(&TDrevina::StaticClass(), "HMOT_XML"), TPropValue(S("x")));
    WriteColumnValue(
        d, FindColumn(&TDrevina::StaticClass(), "VypoctenaTabulkovaZasoba"), TPropValue(qint64(5)));
    WriteColumnValue(d, FindColumn(&TDrevina::StaticClass(), "ZAKM_DRV"), TPropValue(qint64(5)));
    EXPECT_EQ(d->DR_ZKR(), code);
    EXPECT_EQ(d->m_c.FZAST, 60);
    EXPECT_EQ(d->m_c.fZAKM_DRV, 0);
}

}  // namespace
