// Intervention proposals written by name on a small unit: cleaning,
// tending by the decree and by the unit's thinning rules (the admixture
// adjustment of each variant, the last applying rule, conditions seeing the
// species as current), felling with its species volumes, afforestation, the
// proposal of the management set and the cancelling with its question.
#include "forest/flat/flatactions.h"
#include "forest/flat/flatacts_test.h"

#include "forest/rules/mgmtsetrules.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a storey with species and rules, runs actions by name through Act and reads the
// resulting properties back. The fixture's storey has an area of 1.23 and an age of 30, and the
// expected areas and volumes below are computed from these and from the stocks given to Stocked.
// Where a test runs several actions in a row, the later ones start from the values the earlier
// ones left, so their order matters.
class FlatProposals : public FlatActionTest {
protected:
    TEtaz* e = nullptr;
    void SetUp() override
    {
        FlatActionTest::SetUp();
        e = AddStorey(QStringLiteral(" 1 "));
        e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 1.23);
        e->SetPropertyLongIntByName(QStringLiteral("VEK"), 30);
    }
    // Adds a rule at the end of the unit's set, so the calls' order is the order of evaluation.
    // Every age slot gets the same percentage, which makes the result independent of the storey's
    // age. The species may be a comma-separated list, and the default empty condition applies to
    // all of them.
    TProbirkaPhs* Rule(const char* species, int percent, const char* condition = "")
    {
        auto* r = new TProbirkaPhs();
        r->m_texts.Set(TProbirkaPhs::kDrevina, QString::fromUtf8(species));
        r->m_texts.Set(TProbirkaPhs::kPodminka, QString::fromUtf8(condition));
        for (qint32& p : r->m_c.FProcTV) p = percent;
        kavra->ProbirkaPhsMN()->AddElement(r);
        return r;
    }
    // The share decides whether the admixture adjustment applies (below 25), and the two stocks
    // are the bases of DR_TV and N_ObjemHaTV. With the defaults 10 percent gives 40 and 20.
    TDrevina* Stocked(const char* code, int share, int total = 400, int perHa = 200)
    {
        TDrevina* d = AddSpecies(e, QString::fromLatin1(code), share);
        d->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_CEL"), total);
        d->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA"), perHa);
        return d;
    }
};

TEST_F(FlatProposals, CleaningAndTendingHeaderFollowTheStorey)
{
    // The storey needs a mark list first: without one the action skips the reset of the marks.
    VlastnostiMNCreateKdyzNejsou(e);
    SetBarva(e, QStringLiteral("PRO_P"), clAqua);
    Act("NavrhniPror");
    EXPECT_DOUBLE_EQ(Dbl(e, "PRO_P"), 1.23);
    EXPECT_EQ(Text(e, "PRO_NAL"), QStringLiteral("1"));
    EXPECT_EQ(Int(e, "PRO_POC"), 1);
    EXPECT_EQ(Colour(e, "PRO_P"), clInfoBk) << "a filled field no longer shows as typed";
    EXPECT_TRUE(e->BylEditovan());

    // The two ages lie on either side of the inclusive limit of 40.
    for (const auto& [age, urgency] : {std::pair {40, "1"}, std::pair {41, "0"}}) {
        e->SetPropertyLongIntByName(QStringLiteral("VEK"), age);
        Act("NavrhniTVJenPlochu");
        EXPECT_EQ(Text(e, "TV_NAL"), QLatin1String(urgency)) << age;
        EXPECT_DOUBLE_EQ(Dbl(e, "TV_P"), 1.23);
        EXPECT_EQ(Int(e, "TV_POC"), 1);
    }
}

TEST_F(FlatProposals, RuleTablePercentagesAndTheAdmixtureAdjustment)
{
    Rule("SM", 30);
    Rule("BR,BO", 30);
    TDrevina* spruce = Stocked("SM", 20);
    TDrevina* birch = Stocked("BR", 20);
    // Exactly 25 is the first share left unadjusted. Birch has the same rule at a share of 20, so
    // the two show the limit from both sides.
    TDrevina* pine = Stocked("BO", 25);
    TDrevina* current = e->DrevinaMN()->Current();

    // With the switch on, spruce is divided from 30 to 10 and birch is doubled from 30 to 60. With
    // it off below, both get the plain 30.
    lhc->options.ZasetrovatHodnotnePrimesy = true;
    Act("NavrhniTVPuv");
    EXPECT_EQ(Int(spruce, "N_ProcentoTV"), 10);
    EXPECT_EQ(Int(spruce, "DR_TV"), 40);
    EXPECT_EQ(Int(spruce, "N_ObjemHaTV"), 20);
    EXPECT_EQ(Int(birch, "N_ProcentoTV"), 60);
    EXPECT_EQ(Int(pine, "N_ProcentoTV"), 30) << "a share of 25 is never adjusted";
    EXPECT_EQ(e->DrevinaMN()->Current(), current) << "the current species is restored";
    lhc->options.ZasetrovatHodnotnePrimesy = false;
    Act("NavrhniTVPuv");
    EXPECT_EQ(Int(spruce, "N_ProcentoTV"), 30);
    EXPECT_EQ(Int(birch, "N_ProcentoTV"), 30);

    // Table only: doubling always, dividing only when admixtures are spared.
    Act("NavrhniJenKubikyTVTabul");
    EXPECT_EQ(Int(spruce, "N_ProcentoTV"), 30);
    EXPECT_EQ(Int(birch, "N_ProcentoTV"), 60);
    EXPECT_EQ(Int(birch, "DR_TV"), 240);
    // Outlook: only the outlook value changes.
    Rule("BR", 70);
    Act("NavrhniJenKubikyTVTabulVyhledy");
    EXPECT_EQ(birch->FSpocteneN_ProcentoTVVyhled, 100) << "doubled 70 is capped";
    EXPECT_EQ(Int(birch, "N_ProcentoTV"), 60);
}

TEST_F(FlatProposals, HandEnteredSpeciesKeepTheirPercentage)
{
    Rule("SM,BK", 30);
    TDrevina* typed = Stocked("SM", 20);
    TDrevina* other = Stocked("BK", 20);
    typed->SetPropertyLongIntByName(QStringLiteral("N_ProcentoTV"), 50);
    // Both the typed value and its blue mark are needed: the mark is what makes the action keep
    // the 50.
    VlastnostiMNCreateKdyzNejsou(typed);
    SetBarva(typed, QStringLiteral("N_ProcentoTV"), clAqua);
    Act("NavrhniKubikyTVTabulVynechModre");
    EXPECT_EQ(Int(typed, "N_ProcentoTV"), 50);
    EXPECT_EQ(Int(typed, "DR_TV"), 200) << "volumes follow the kept percentage";
    EXPECT_EQ(Colour(typed, "N_ProcentoTV"), clAqua);
    EXPECT_EQ(Int(other, "N_ProcentoTV"), 15) << "beech is halved whatever the switch";
}

TEST_F(FlatProposals, TheLastApplyingRuleDecidesAndConditionsSeeTheSpecies)
{
    // The spaces and lower case check that the always-true word is recognised in any form.
    Rule("SM", 10, " vzdy ");
    Rule("SM", 20, "(ZAST>50)");
    Rule("SM", 40, "(ZAST<50)");
    // Both shares are above 25, so no adjustment blurs which rule won. For 60 the second rule
    // replaces the first and the third fails; for 40 the second fails and the third decides.
    TDrevina* big = Stocked("SM", 60);
    TDrevina* small = Stocked("SM", 40);
    Act("NavrhniTVPuv");
    EXPECT_EQ(Int(big, "N_ProcentoTV"), 20);
    EXPECT_EQ(Int(small, "N_ProcentoTV"), 40);
}

TEST_F(FlatProposals, FellingTakesTheSharedAreaAndTheSpeciesVolumes)
{
    TDrevina* d = Stocked("SM", 100, 500);
    // The felling percentage of the management set: 40 at the rotation age
    // with a regeneration period of 40 years.
    for (const auto& [field, value] :
        {std::pair {"VEK", 100}, std::pair {"OBMYTI", 100}, std::pair {"OBN_DOBA", 40}})
        e->SetPropertyLongIntByName(QLatin1String(field), value);
    ASSERT_EQ(Int(e, "PROC_HS"), 40);
    // 40 percent of 1.23 is 49.2 hundredths, rounded to 49, hence the area 0.49.
    Act("NavrhniTO");
    EXPECT_DOUBLE_EQ(Dbl(e, "TO_P"), 0.49);
    EXPECT_EQ(Text(e, "TO_NAL"), QStringLiteral("0"));
    EXPECT_EQ(Text(e, "TO_DUVOD"), QStringLiteral("0"));
    EXPECT_EQ(Text(e, "TO_ZPUSOB"), QStringLiteral("1"));
    EXPECT_EQ(Int(d, "DR_TO"), 98);  // 500 × 0.49 / 2.5

    // A stand group without area: no volume, no failure.
    group->SetPropertyFloatByName(QStringLiteral("Plocha"), 0.0);
    // A zero regeneration period brings the felling percentage to 0, so NavrhniTO falls back to
    // the whole 1.23 while the volume is 0 for want of a group area.
    e->SetPropertyLongIntByName(QStringLiteral("OBN_DOBA"), 0);
    ASSERT_EQ(Int(e, "PROC_HS"), 0);
    Act("NavrhniTO");
    EXPECT_DOUBLE_EQ(Dbl(e, "TO_P"), 1.23);
    EXPECT_EQ(Int(d, "DR_TO"), 0);

    // The area is cleared first, so that any write by the next action would show.
    e->SetPropertyFloatByName(QStringLiteral("TO_P"), 0.0);
    Act("NavrhniTOJenDlePROC_HS");
    EXPECT_DOUBLE_EQ(Dbl(e, "TO_P"), 0.0) << "nothing without a felling percentage";
}

TEST_F(FlatProposals, AfforestationFollowsFellingOrAgeZero)
{
    // The existing 0.5 ends the action before it adds a record, hence the count of 0.
    e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 0.5);
    Act("NavrhniZalesneni");
    EXPECT_EQ(e->ZalesneniMN()->Count(), 0) << "a proposed afforestation is kept";

    e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), 0.0);
    e->SetPropertyFloatByName(QStringLiteral("TO_P"), 0.3);
    Act("NavrhniZalesneni");
    ASSERT_EQ(e->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(Text(e, "ZAL_DRUH"), QStringLiteral("3"));
    EXPECT_NEAR(Dbl(e, "ZAL_P_TAX"), 0.3, 1e-9);

    TEtaz* young = AddStorey(QStringLiteral(" 2 "));
    young->SetPropertyLongIntByName(QStringLiteral("VEK"), 0);
    // The felling area is set here too, to show that age 0 takes precedence: the result is kind
    // "1" with the group's 2.5, not kind "3" with 0.3.
    young->SetPropertyFloatByName(QStringLiteral("TO_P"), 0.3);
    Act("NavrhniZalesneni");
    EXPECT_EQ(Text(young, "ZAL_DRUH"), QStringLiteral("1"));
    EXPECT_NEAR(Dbl(young, "ZAL_P_TAX"), 2.5, 1e-9);
}

TEST_F(FlatProposals, CancellingAsksOnlyWhenThereIsAnIntervention)
{
    TDrevina* d = Stocked("SM", 100);
    Act("NavrhniPror");
    Act("ZeptejZrusZasahy");
    EXPECT_TRUE(Questions().isEmpty()) << "a cleaning alone is no intervention";
    EXPECT_DOUBLE_EQ(Dbl(e, "PRO_P"), 1.23) << "cleaning is not cancelled";

    // No felling percentage is set up here, so the whole storey area of 1.23 is felled and becomes
    // the value to keep or cancel.
    Act("NavrhniTO");
    // The answer has to be queued before the action that asks.
    ui.queueYesNo(false);
    Act("ZeptejZrusZasahy");
    ASSERT_EQ(Questions().size(), 1);
    // The box's lines are joined by line breaks, and the empty third line leaves the one at the
    // end.
    EXPECT_EQ(Questions()[0],
        QStringLiteral("V etáži už je hospodářský zásah.\nMám jej zrušit a navrhnout dle PHS?\n"));
    EXPECT_DOUBLE_EQ(Dbl(e, "TO_P"), 1.23) << "no keeps the felling";
    ui.queueYesNo(true);
    Act("ZeptejZrusZasahy");
    EXPECT_DOUBLE_EQ(Dbl(e, "TO_P"), 0.0);
    // Cancelling the felling must clear the species' volume as well as the storey's area.
    EXPECT_EQ(Int(d, "DR_TO"), 0);
}

}  // namespace
