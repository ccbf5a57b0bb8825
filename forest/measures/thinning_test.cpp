// Thinning by the thinning rules and cleaning by the management set's
// measure for the age. Volumes are worked by hand from DR_ZAS_CEL 510 and
// DR_ZAS_HA 210: 45 % gives Round(229.5) = 230 and Round(94.5) = 94 (halves
// to even).
#include "forest/measures/thinning.h"

#include "forest/measures/measures_test.h"
#include "forest/records/colourmarks.h"
#include "forest/records/stock.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a fresh storey and reaches the members of the plan (storey, stand, kavra)
// directly through the second base class. The helpers add rules and species one by one, so a test
// spells out the rule order it depends on.
class Thinning : public ::testing::Test, public TSmallPlan {
protected:
    void SetUp() override
    {
        SetStockUnderBark(false);
        storey->m_c.FETAZ_PS = 2.5;
        // At 30 the storey lies under the limit of 40 for TV_NAL; tests about age overwrite this
        // value.
        storey->m_c.FVEK = 30;
    }
    // Appends at the end of the rule list, so the order of the calls is the order in which the
    // rules compete and a later call overrides an earlier one for the same species.
    TProbirkaPhs* Rule(const char* species, int percent, const char* condition = "")
    {
        auto* r = new TProbirkaPhs();
        r->m_texts.Set(TProbirkaPhs::kDrevina, S(species));
        r->m_texts.Set(TProbirkaPhs::kPodminka, S(condition));
        // The same percentage in each slot makes the result independent of the slot the storey's
        // age selects.
        for (qint32& p : r->m_c.FProcTV) p = percent;
        kavra->ProbirkaPhsMN()->AddElement(r);
        return r;
    }
    TDrevina* Stocked(const char* code, int zast)
    {
        TDrevina* d = Species(code, zast);
        d->SetPropertyLongIntByName(S("DR_ZAS_CEL"), 510);
        d->SetPropertyLongIntByName(S("DR_ZAS_HA"), 210);
        return d;
    }
    static qint32 Int(TDrevina* d, const char* name) { return d->GetPropertyLongIntByName(S(name)); }
};

TEST_F(Thinning, StoreyValuesUrgencyByAgeAndMarks)
{
    VlastnostiMNCreateKdyzNejsou(storey);
    // Yellow beforehand, so that finding clInfoBk at the end proves the marks were set by the
    // call.
    SetBarva(storey, S("TV_P_TAX"), clYellow);
    SetBarva(storey, S("TV_NAL"), clYellow);
    // 40 and 41 sit on both sides of the limit. The expected values alternate, so a TV_NAL left
    // over from the previous run would fail the next case.
    const struct {
        int vek;
        const char* nal;
    } cases[] = {{40, "1"}, {41, "0"}, {5, "1"}, {120, "0"}};
    for (const auto& c : cases) {
        storey->m_c.FVEK = c.vek;
        // Cleared in each round; otherwise the flag from the round before would satisfy the last
        // check.
        storey->SetBylEditovan(false);
        navrhniNavrhniTVpuvProEtaz(storey);
        EXPECT_EQ(storey->GetPropertyStringByName(S("TV_NAL")), S(c.nal)) << c.vek;
        EXPECT_DOUBLE_EQ(storey->m_c.FTV_P, 2.5);
        EXPECT_EQ(storey->m_c.FTV_POC, 1);
        EXPECT_TRUE(storey->BylEditovan());
    }
    EXPECT_EQ(GetBarva(storey, S("TV_P_TAX")), clInfoBk);
    EXPECT_EQ(GetBarva(storey, S("TV_NAL")), clInfoBk);
}

TEST_F(Thinning, PercentVolumesAndTheAdmixtureAdjustment)
{
    Rule("SM,DB,BR", 45);
    // Lists none of the species tested below. Being the last rule, it would give 60 if the species
    // list were ignored.
    Rule("LP", 60);
    struct Case {
        const char* code;
        int zast;
        bool spare;
        int percent, tv, perHa;
    } cases[] = {
        {"SM", 30, false, 45, 230, 94}, {"SM", 20, false, 45, 230, 94},  // setting off: no adjustment
        {"SM", 20, true, 15, 76, 32},    // a third: Round(76.5) = 76, Round(31.5) = 32
        {"DB", 20, true, 22, 112, 46},   // halved, truncated: 112.2, 46.2
        {"BR", 20, true, 90, 459, 189},  // doubled
        {"SM", 25, true, 45, 230, 94},   // 25 % is no small admixture
    };
    // The storey is emptied before each case, so one species at a time is thinned and the
    // adjustment depends on its own share and the option alone.
    for (const Case& c : cases) {
        stand.options.ZasetrovatHodnotnePrimesy = c.spare;
        while (storey->DrevinaMN()->Count()) storey->DrevinaMN()->FreeElementIndex(0);
        TDrevina* d = Stocked(c.code, c.zast);
        navrhniNavrhniTVpuvProEtaz(storey);
        EXPECT_EQ(Int(d, "N_ProcentoTV"), c.percent) << c.code << " " << c.zast << " " << c.spare;
        EXPECT_EQ(Int(d, "DR_TV"), c.tv) << c.code << " " << c.zast << " " << c.spare;
        EXPECT_EQ(Int(d, "N_ObjemHaTV"), c.perHa) << c.code << " " << c.zast << " " << c.spare;
    }
}

TEST_F(Thinning, DoubledAdmixtureIsLimitedTo100)
{
    stand.options.ZasetrovatHodnotnePrimesy = true;
    // 60 doubled would be 120; held at 100, the volumes equal the full stocks.
    Rule("BR", 60);
    TDrevina* d = Stocked("BR", 20);
    navrhniNavrhniTVpuvProEtaz(storey);
    EXPECT_EQ(Int(d, "N_ProcentoTV"), 100);
    EXPECT_EQ(Int(d, "DR_TV"), 510);
    EXPECT_EQ(Int(d, "N_ObjemHaTV"), 210);
}

TEST_F(Thinning, LastApplicableRuleWinsAndConditionsAreTested)
{
    Rule("SM", 10);
    Rule("SM", 20, " v Z d y ");  // always, without compiling
    // False for SM with 30 but true for BK with 70, so testing the wrong species would show up as
    // 30 instead of 20.
    Rule("SM", 30, "ZAST > 50");  // the species is under test
    Rule("JD", 40);
    TDrevina* sm = Stocked("SM", 30);
    TDrevina* bk = Stocked("BK", 70);  // no rule lists BK
    for (TDrevina* d : {sm, bk}) {
        VlastnostiMNCreateKdyzNejsou(d);
        SetBarva(d, S("DR_TV"), clYellow);
    }
    // Arbitrary values that must survive, since no rule lists BK.
    bk->SetPropertyLongIntByName(S("N_ProcentoTV"), 7);
    bk->SetPropertyLongIntByName(S("DR_TV"), 8);
    // SM was added first, so a loop that left its last species current would fail the check below.
    storey->DrevinaMN()->SetAktualniPrvek(sm);
    navrhniNavrhniTVpuvProEtaz(storey);
    EXPECT_EQ(Int(sm, "N_ProcentoTV"), 20);
    EXPECT_EQ(Int(bk, "N_ProcentoTV"), 7);
    EXPECT_EQ(Int(bk, "DR_TV"), 8);
    EXPECT_EQ(storey->DrevinaMN()->AktualniPrvek(), sm);  // restored
    EXPECT_EQ(GetBarva(sm, S("DR_TV")), clInfoBk);
    EXPECT_EQ(GetBarva(bk, S("DR_TV")), clYellow);
    EXPECT_TRUE(bk->BylEditovan());  // every species is marked edited
    sm->m_c.FZAST = 60;
    navrhniNavrhniTVpuvProEtaz(storey);
    EXPECT_EQ(Int(sm, "N_ProcentoTV"), 30);
    EXPECT_EQ(Int(sm, "DR_TV"), 153);  // 30 % of 510
}

TEST_F(Thinning, ConditionThatDoesNotCompileIsReportedAndSkipsTheRule)
{
    Rule("SM", 20);
    // Placed last on purpose: if a failed condition counted as met, this rule would override the
    // 20 before it.
    Rule("SM", 30, "ZAST >");
    TDrevina* sm = Stocked("SM", 30);
    navrhniNavrhniTVpuvProEtaz(storey);
    EXPECT_EQ(Int(sm, "N_ProcentoTV"), 20);
    const auto messages = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(S("Chybná podmínka \"ZAST >\"")))
        << messages[0].text.toStdString();
}

TEST_F(Thinning, MeasureOfTheManagementSetAndCleaningByIt)
{
    auto* hs = new TCisHs();
    hs->SetPropertyStringByName(S("CISLO_HS"), S("41"));
    hs->m_c.FOBMYTI = 100;
    hs->m_c.FOBN_DOBA = 20;
    hs->m_c.FPOC_PROR = 10;
    hs->m_c.FPOC_PROB = 30;
    hs->m_c.FPOC_MYTKLID = 90;
    kavra->cisHsMN()->AddElement(hs);
    // The number must equal CISLO_HS above; this is how the storey finds its management set.
    storey->SetPropertyStringByName(S("HS"), S("41"));
    // Against the limits set above, 5 lies before FPOC_PROR 10, 20 between it and FPOC_PROB 30,
    // and 40 between 30 and FPOC_MYTKLID 90.
    const struct {
        int vek;
        const char* measure;
        double proP;
    } cases[] = {{20, "p1", 2.5}, {40, "v10", 0}, {5, "o", 0}};
    for (const auto& c : cases) {
        storey->m_c.FVEK = c.vek;
        // Reset so that the 2.5 written for age 20 cannot leak into the ages where no cleaning is
        // due.
        storey->m_c.FPRO_P = 0;
        EXPECT_EQ(storey->GetPropertyStringByName(S("zasahDlePHS")), S(c.measure));
        navrhniProrezavkuDlePHS1(storey);
        EXPECT_DOUBLE_EQ(storey->m_c.FPRO_P, c.proP) << c.vek;
        if (c.proP > 0) {
            EXPECT_EQ(storey->GetPropertyStringByName(S("PRO_NAL")), S("1"));
            EXPECT_EQ(storey->m_c.FPRO_POC, 1);
        }
    }
    storey->SetPropertyStringByName(S("HS"), S("99"));
    EXPECT_EQ(zasahDlePHS(storey), S("neni soubor"));
    // Belongs to no plan, hence has no code lists to search.
    TEtaz lonely;
    EXPECT_EQ(zasahDlePHS(&lonely), S("neni CiselKavra"));
}

}  // namespace
