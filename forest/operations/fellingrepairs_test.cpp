// Repairs of fellings, thinnings and management sets on a small
// compartment in memory.
#include "forest/operations/fellingrepairs.h"

#include "forest/operations/compartmentplan_test.h"
#include "forest/operations/optable.h"
#include "forest/records/colourmarks.h"
#include "forest/records/storeyareas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class FellingRepairs : public ::testing::Test, public TCompartmentPlan { };

// Areas snap to a storey of 2 ha within their tolerances; a felling snapped
// to the storey fells the whole stock (never a negative one) and the
// afforestation that matched the felling follows it.
TEST_F(FellingRepairs, InterventionAreasSnapToTheStorey)
{
    struct Case {
        double tv, pro, to, zal;
        double tvAfter, proAfter, toAfter, zalAfter;
        bool wholeStock;
    };
    const Case cases[] = {
        {1.995, 1.995, 0, 0, 2.0, 2.0, 0, 0, false}, {1.985, 1.985, 0, 0, 1.985, 1.985, 0, 0, false},
        {2.005, 2.005, 0, 0, 2.005, 2.005, 0, 0, false}, {0.0005, 0, 2.005, 2.0, 0.0005, 0, 2.0, 2.0, true},
        {0, 0, 1.975, 1.97, 0, 0, 2.0, 2.0, true},
        {0, 0, 1.965, 1.96, 0, 0, 1.965, 1.965, false},  // no snap; ZAL_P follows TO_P
        {0, 0, 1.975, 1.5, 0, 0, 2.0, 1.5, true},        // too far apart: stays
    };
    for (const Case& c : cases) {
        while (o.DilecMN()->Count() > 0) o.DilecMN()->FreeElement(o.DilecMN()->At(0));
        TEtaz* e = SingleStorey();
        e->m_c.FETAZ_PS = 2.0;
        e->m_c.FTV_P = c.tv;
        e->m_c.FPRO_P = c.pro;
        e->m_c.FTO_P = c.to;
        if (c.zal > 0) Afforestation(e, "BK", 100, c.zal);
        TDrevina* sm = Species(e, "SM", 60);
        sm->m_c.FDR_ZAS_CEL2 = 500;
        sm->m_c.FDR_TO2 = 100;
        TDrevina* bk = Species(e, "BK", 40);
        bk->m_c.FDR_ZAS_CEL2 = -3;  // broken stock
        bk->m_c.FDR_TO2 = 0;
        OpravTezbyCele(o);
        EXPECT_DOUBLE_EQ(e->m_c.FTV_P, c.tvAfter) << c.tv;
        EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, c.proAfter) << c.pro;
        EXPECT_DOUBLE_EQ(e->m_c.FTO_P, c.toAfter) << c.to;
        EXPECT_NEAR(PlochaZalesneni(e), c.zalAfter, 0.006) << c.to;  // hundredths
        EXPECT_EQ(sm->m_c.FDR_TO2, c.wholeStock ? 500 : 100) << c.to;
        EXPECT_EQ(bk->m_c.FDR_TO2, 0) << c.to;
        EXPECT_EQ(e->m_c.FZAKM, 0);
    }
}

// The felling volume follows stock per hectare × felling area where it
// was not entered by hand, within the total stock, never negative.
TEST_F(FellingRepairs, FellingVolumeFromStockAndArea)
{
    TEtaz* e = SingleStorey();
    e->m_c.FTO_P = 0.5;
    struct Case {
        int ha, cel, to;
        bool blue;
        int after;
    };
    const Case cases[] = {
        {300, 600, 100, false, 150},  // recomputed
        {300, 600, 151, false, 151},  // within 1 m³: left
        {300, 600, 100, true, 100},   // entered by hand
        {300, 120, 10, false, 120},   // limited to the stock
        {-40, 600, 30, false, 0},     // a negative stock gives no negative felling
    };
    std::vector<TDrevina*> species;
    for (const Case& c : cases) {
        TDrevina* d = Species(e, "SM", 20);
        d->VlastnostiMNCreate();
        d->m_c.FDR_ZAS_HA2 = c.ha;
        d->m_c.FDR_ZAS_CEL2 = c.cel;
        d->m_c.FDR_TO2 = c.to;
        if (c.blue) SetBarva(d, U8("DR_TO"), clAqua);
        species.push_back(d);
    }
    OpravTezbyDrBile(o);
    for (size_t i = 0; i < species.size(); ++i) EXPECT_EQ(species[i]->m_c.FDR_TO2, cases[i].after) << i;

    // A felling area that is no number counts as none.
    e->m_c.FTO_P = std::numeric_limits<double>::quiet_NaN();
    OpravTezbyDrBile(o);
    EXPECT_EQ(species[0]->m_c.FDR_TO2, 0);
    EXPECT_EQ(species[2]->m_c.FDR_TO2, 100);
    EXPECT_EQ(Messages(), 0);
}

TEST_F(FellingRepairs, ThinningByPercent)
{
    TEtaz* e = SingleStorey();
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    g->m_cPlosny.FPlocha = 3.0;
    e->m_c.FTV_P = 1.0;
    TDrevina* blue = Species(e, "SM", 50);
    blue->VlastnostiMNCreate();
    SetBarva(blue, U8("N_ProcentoTV"), clFuchsia);
    blue->m_c.FDR_ZAS_CEL2 = 301;
    blue->m_c.FN_ProcentoTV = 50;
    blue->m_c.FDR_TV2 = 7;
    TDrevina* plain = Species(e, "BK", 30);
    plain->m_c.FDR_ZAS_CEL2 = 200;
    plain->m_c.FN_ProcentoTV = 50;
    plain->m_c.FDR_TV2 = 7;
    TDrevina* whole = Species(e, "JD", 20);  // 100 % without a blue mark
    whole->m_c.FDR_ZAS_HA2 = 250;
    whole->m_c.FDR_ZAS_CEL2 = 90;
    whole->m_c.FN_ProcentoTV = 100;
    OpravProbirky100(o);
    EXPECT_EQ(blue->m_c.FDR_TV2, 150);  // 150.5 to even
    EXPECT_EQ(plain->m_c.FDR_TV2, 7);
    EXPECT_EQ(whole->m_c.FDR_TV2, 90);
    EXPECT_EQ(whole->m_c.FN_ObjemHaTV2, 250);

    // Thinning over the whole group: the percentage rule does not apply.
    e->m_c.FTV_P = 3.0004;
    blue->m_c.FDR_TV2 = 7;
    OpravProbirky100(o);
    EXPECT_EQ(blue->m_c.FDR_TV2, 7);
}

TEST_F(FellingRepairs, FellingReasonOfYoungStoreys)
{
    struct Case {
        int vek, start;
        double toP;
        int volume;
        const char* reason;
        const char* after;
    };
    const Case cases[] = {
        {60, 70, 0.5, 0, "", "4"}, {70, 70, 0.5, 0, "0", "6"},
        {79, 70, 0, 12, " 0 ", "6"},                             // a felling by volume only
        {80, 90, 0.5, 0, "", ""},                                // 80 years: left
        {60, 70, 0.5, 0, "5", "5"}, {60, 70, 0.001, 0, "", ""},  // no felling
    };
    TPorost* p = Stand("1", "1");
    TPorostniSkupina* g = Group(p, "1");
    std::vector<TEtaz*> storeys;
    int n = 0;
    for (const Case& c : cases) {
        TEtaz* e = Storey(g, QByteArray::number(++n).constData());
        e->m_c.FVEK = c.vek;
        e->m_c.FPOC_OBNOVY = c.start;
        e->m_c.FTO_P = c.toP;
        if (c.volume) Species(e, "SM", 100)->m_c.FDR_TO2 = c.volume;
        e->Texts().Set(TEtaz_FTO_DUVOD, U8(c.reason));
        storeys.push_back(e);
    }
    OpravDuvodTez0Ml80LetNa4a6(o);
    for (size_t i = 0; i < storeys.size(); ++i)
        EXPECT_EQ(storeys[i]->Texts().Get(TEtaz_FTO_DUVOD).trimmed(), U8(cases[i].after)) << i;
}

TEST_F(FellingRepairs, RegenerationAgeEndsInOne)
{
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    const int before[] = {0, 81, 100, 80, 5};
    const int after[] = {0, 81, 101, 81, 5};
    std::vector<TEtaz*> storeys;
    for (int i = 0; i < 5; ++i) {
        TEtaz* e = Storey(g, QByteArray::number(i + 1).constData());
        e->m_c.FPOC_OBNOVY = before[i];
        storeys.push_back(e);
    }
    UpravPOC_OBNOVYna1(o);
    UpravPOC_OBNOVYna1(o);  // a second run changes nothing more
    for (int i = 0; i < 5; ++i) EXPECT_EQ(storeys[size_t(i)]->m_c.FPOC_OBNOVY, after[i]) << before[i];
}

// Rotation, regeneration period and start, and the group's management
// method from the unit's list of management sets.
TEST_F(FellingRepairs, ValuesFromTheManagementSetList)
{
    auto* row = new TCisHs();
    row->SetPropertyStringByName(U8("CISLO_HS"), U8("41"));
    row->m_c.FOBMYTI = 110;
    row->m_c.FOBN_DOBA = 30;
    row->m_c.FHOSP_ZP = 2;
    kavra->cisHsMN()->AddElement(row);

    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    TEtaz* listed = Storey(g, "1");
    listed->Texts().Set(TEtaz_FHS, U8("41"));
    listed->m_c.FVEK = 90;
    TEtaz* unlisted = Storey(g, "2");
    unlisted->Texts().Set(TEtaz_FHS, U8("99"));
    unlisted->m_c.FVEK = 40;
    unlisted->m_c.FOBMYTI = 100;
    unlisted->m_c.FOBN_DOBA = 20;
    unlisted->m_c.FPOC_OBNOVY = 91;
    Uprav_Obm_ObnD_PocObn_Zatwin(o);
    EXPECT_EQ(listed->m_c.FOBMYTI, 110);
    EXPECT_EQ(listed->m_c.FOBN_DOBA, 30);
    EXPECT_EQ(listed->m_c.FPOC_OBNOVY, 91);
    EXPECT_EQ(unlisted->m_c.FOBMYTI, 0);
    EXPECT_EQ(unlisted->m_c.FOBN_DOBA, 0);
    EXPECT_EQ(unlisted->m_c.FPOC_OBNOVY, 0);

    // The oldest storey decides the method; a younger one of another set
    // does not; an unlisted oldest storey gives 0.
    TPorostniSkupina* other = Group(Stand("1", "1"), "2");
    TEtaz* old = Storey(other, "1");
    old->Texts().Set(TEtaz_FHS, U8("77"));
    old->m_c.FVEK = 120;
    Storey(other, "2")->Texts().Set(TEtaz_FHS, U8("41"));
    other->m_c.FHOSP_ZP = 5;
    TPorostniSkupina* empty = Group(Stand("1", "1"), "3");
    empty->m_c.FHOSP_ZP = 4;
    UpravHosp_zp_dleHSZatwin(o);
    EXPECT_EQ(g->m_c.FHOSP_ZP, 2);
    EXPECT_EQ(other->m_c.FHOSP_ZP, 0);
    EXPECT_EQ(empty->m_c.FHOSP_ZP, 4);
    ASSERT_EQ(Messages(), 1);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message)[0].startsWith(U8("V porostní skupině ")));
    EXPECT_TRUE(
        ui.texts(dx::ui::Interaction::Kind::Message)[0].endsWith(U8(" neumím nalézt hosp.způsob, etáž=nil")));
}

// Every storey takes the set the rule tables give; a change is reported
// with the storey, the old and the new set. Without rule rows no set can be
// determined: the set becomes empty.
TEST_F(FellingRepairs, ManagementSetByTheRules)
{
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    TEtaz* changed = Storey(g, "1");
    changed->Texts().Set(TEtaz_FHS, U8("41"));
    Species(changed, "SM", 100);
    TEtaz* same = Storey(g, "2");
    Species(same, "BK", 100);
    UpravHSdleZatwin(o);
    EXPECT_EQ(changed->Texts().Get(TEtaz_FHS), QString());
    EXPECT_EQ(same->Texts().Get(TEtaz_FHS), QString());
    // The rule lookups report the missing tables on their own.
    QStringList changes = ui.texts(dx::ui::Interaction::Kind::Message);
    changes.removeIf([](const QString& m) { return m.startsWith(U8("Chybí údaje v ZATWIN")); });
    EXPECT_EQ(changes, QStringList {changed->CeleOznaceni() + U8(" 41  ")});
}

TEST_F(FellingRepairs, ThinningsReducedByAFifth)
{
    TEtaz* e = SingleStorey();
    TDrevina* d = Species(e, "SM", 100);
    d->m_c.FDR_TV2 = 100;
    d->m_c.FN_ObjemHaTV2 = 45;
    d->m_c.FN_ProcentoTV = 25;
    TDrevina* broken = Species(e, "BK", 0);
    broken->m_c.FDR_TV2 = -10;
    UberProbirky(o);
    UberProbirky(o);
    EXPECT_EQ(d->m_c.FDR_TV2, 64);
    EXPECT_EQ(d->m_c.FN_ObjemHaTV2, 29);  // 45 → 36 → 28.8
    EXPECT_EQ(d->m_c.FN_ProcentoTV, 16);
    EXPECT_EQ(broken->m_c.FDR_TV2, 0);
}

TEST_F(FellingRepairs, ThinningsCancelledInSet451p)
{
    TPorostniSkupina* g = Group(Stand("1", "1"), "1");
    TEtaz* cancelled = Storey(g, "1");
    cancelled->Texts().Set(TEtaz_FHS, U8("451p"));
    TEtaz* kept = Storey(g, "2");
    kept->Texts().Set(TEtaz_FHS, U8("451"));
    for (TEtaz* e : {cancelled, kept}) {
        e->m_c.FTV_P = 1.2;
        e->m_c.FPRO_P = 0.7;
        Species(e, "SM", 100)->m_c.FDR_TV2 = 40;
    }
    g->EtazMN()->SetAktualniPrvek(cancelled);
    OpravProbirkyProHalmer(o);
    EXPECT_EQ(cancelled->m_c.FTV_P, 0);
    EXPECT_EQ(cancelled->m_c.FPRO_P, 0);
    EXPECT_EQ(cancelled->Drevina()->m_c.FDR_TV2, 0);
    EXPECT_EQ(kept->m_c.FTV_P, 1.2);
    EXPECT_EQ(kept->m_c.FPRO_P, 0.7);
    EXPECT_EQ(kept->Drevina()->m_c.FDR_TV2, 40);
    EXPECT_EQ(g->EtazMN()->AktualniPrvek(), kept);  // the last visited
}

TEST_F(FellingRepairs, TableEntries)
{
    for (const char* name : {"OpravTezbyCele", "OpravTezbyDrBile", "OpravProbirky100",
             "OpravDuvodTez0Ml80LetNa4a6", "UpravPOC_OBNOVYna1", "Uprav_Obm_ObnD_PocObn_Zatwin",
             "UpravHosp_zp_dleHSZatwin", "UpravHSdleZatwin", "UberProbirky", "OpravProbirkyProHalmer"}) {
        const TOperation* op = FindOperation(U8(name));
        ASSERT_TRUE(op) << name;
        EXPECT_TRUE(op->params.empty()) << name;
        EXPECT_EQ(op->kind, TOperationKind::Edit) << name;
    }
    // Run through the table like the runner does.
    TEtaz* e = SingleStorey();
    e->m_c.FPOC_OBNOVY = 70;
    TOperationArgs args;
    FindOperation(U8("upravpoc_obnovyna1"))->run(o, args);
    EXPECT_EQ(e->m_c.FPOC_OBNOVY, 71);
}

}  // namespace
