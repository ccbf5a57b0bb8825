// The management set of the current storey by the special rules of the
// unit's code lists, the values that follow from the set (periods,
// management method, minimum share of soil-improving species) and the
// questions asked before a value entered by hand is replaced.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/flat/flattree_test.h"

#include "forest/measures/registration.h"
#include "forest/records/colourmarks.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/errors/exception.h"

#include <gtest/gtest.h>

namespace {

using Kind = dx::ui::Interaction::Kind;

class ManagementSetColumns : public FlatTreeTest {
protected:
    TCiselKavra* kavra = nullptr;
    TEtaz* storey = nullptr;

    void SetUp() override
    {
        FlatTreeTest::SetUp();
        RegisterCodeItemClasses();
        RegisterForestMeasureClasses();
        kavra = new TCiselKavra();
        kavra->SetName(QStringLiteral("CiselKavra"));
        lhc->AddElement(kavra);
        lhc->PorostniSkupinaVzdy()->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        storey = lhc->EtazVzdy();
        storey->SetPropertyStringByName(QStringLiteral("ETAZ"), QStringLiteral("1"));
    }
    void Act(const char* column) { acc->SetPropertyBooleanByName(QLatin1String(column), true); }
    QString HS() { return storey->GetPropertyStringByName(QStringLiteral("HS")); }

    TSpecPodHSPhs* Rule(const char* condition, const char* set, const char* minimum)
    {
        TSpecPodHSPhsMN* rules = kavra->SpecPodHSPhsMN();
        rules->SetNovyPrvek(QString::number(rules->Count() + 1));
        auto* r = dynamic_cast<TSpecPodHSPhs*>(rules->Get(rules->Count() - 1));
        r->SetPropertyStringByName(QStringLiteral("PodminHS"), QString::fromUtf8(condition));
        r->SetPropertyStringByName(QStringLiteral("UrciHS"), QString::fromUtf8(set));
        r->SetPropertyStringByName(QStringLiteral("MinZastoupHS"), QString::fromUtf8(minimum));
        return r;
    }
    TCisHs* SetRow(const char* number, int rotation, int period, int method)
    {
        TCisHsMN* rows = kavra->cisHsMN();
        rows->SetNovyPrvek(QString::number(rows->Count() + 1));
        auto* r = dynamic_cast<TCisHs*>(rows->Get(rows->Count() - 1));
        r->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QLatin1String(number));
        r->SetPropertyLongIntByName(QStringLiteral("OBMYTI"), rotation);
        r->SetPropertyLongIntByName(QStringLiteral("OBN_DOBA"), period);
        r->SetPropertyLongIntByName(QStringLiteral("HOSP_ZP"), method);
        return r;
    }
    TDrevina* AddSpecies(const char* code, int share)
    {
        storey->DrevinaMN()->SetNovyPrvek(QLatin1String(code));
        TDrevina* s = storey->DrevinaMN()->At(storey->DrevinaMN()->Count() - 1);
        s->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QLatin1String(code));
        s->SetPropertyLongIntByName(QStringLiteral("ZAST"), share);
        return s;
    }
    int Share(TSpecPodHSPhs* r) { return r->GetPropertyLongIntByName(QStringLiteral("ZastoupHS")); }
};

// The special rules over the species: a rule above its minimum gives the
// set (the last one winning); otherwise the rule with the largest share
// when it is 50 or more; otherwise the set stays as the program's rules
// left it.
TEST_F(ManagementSetColumns, SpecialRulesCollectTheSharesOfTheirSpecies)
{
    AddSpecies("SM", 60);
    AddSpecies("BK", 40);
    struct Case {
        const char* spruceMinimum;
        const char* beechMinimum;
        const char* spruceCondition;
        int spruceShare;
        int beechShare;
        const char* expected;  // nullptr: what the program's rules give
    };
    const Case cases[] = {
        {"70", "30", "(DR_ZKR='SM')", 60, 40, "B"},     // the beech rule passes its minimum
        {"70", "70", "(DR_ZKR='SM')", 60, 40, "A"},     // none passes: the spruce has 60
        {"50", "30", "(DR_ZKR='SM')", 60, 40, "B"},     // both pass: the last one wins
        {"", "70", "(DR_ZKR='SM')", 60, 40, "A"},       // no minimum is 0
        {"70", "70", "(DR_ZKR='XX')", 0, 40, nullptr},  // 40 at most: nothing assigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.spruceMinimum << "/" << c.beechMinimum << " " << c.spruceCondition);
        kavra->SpecPodHSPhsMN()->SmazVsechnyPrvkyVMnozine();
        storey->SetPropertyStringByName(QStringLiteral("HS"), QString());
        const QString program = storey->GetPropertyStringByName(QStringLiteral("HSdleZatwinNas"));
        TSpecPodHSPhs* spruce = Rule(c.spruceCondition, "A", c.spruceMinimum);
        TSpecPodHSPhs* beech = Rule("(DR_ZKR='BK')", "B", c.beechMinimum);
        Act("VypoctiHospSoub");
        EXPECT_EQ(Share(spruce), c.spruceShare);
        EXPECT_EQ(Share(beech), c.beechShare);
        EXPECT_EQ(HS(), c.expected ? QLatin1String(c.expected) : program);
    }
    // Two rules of 45 each: neither reaches 50.
    kavra->SpecPodHSPhsMN()->SmazVsechnyPrvkyVMnozine();
    storey->DrevinaMN()->At(0)->SetPropertyLongIntByName(QStringLiteral("ZAST"), 45);
    storey->DrevinaMN()->At(1)->SetPropertyLongIntByName(QStringLiteral("ZAST"), 45);
    storey->SetPropertyStringByName(QStringLiteral("HS"), QString());
    const QString program = storey->GetPropertyStringByName(QStringLiteral("HSdleZatwinNas"));
    Rule("(DR_ZKR='SM')", "A", "70");
    Rule("(DR_ZKR='BK')", "B", "70");
    Act("VypoctiHospSoub");
    EXPECT_EQ(HS(), program);
}

// A species with damage rows counts under the first damage row for which a
// rule holds, once.
TEST_F(ManagementSetColumns, ASpeciesCountsOnceUnderItsFirstFittingDamage)
{
    TDrevina* spruce = AddSpecies("SM", 70);
    AddSpecies("BK", 30);
    TPoskozeniMN* damages = spruce->PoskozeniMN();
    for (int code : {17, 26, 26}) {
        damages->SetNovyPrvek(QString::number(damages->Count() + 1));
        damages->Get(damages->Count() - 1)->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), code);
    }
    TSpecPodHSPhs* bark = Rule("(POSKOZ_D=26)", "P", "60");
    TSpecPodHSPhs* any = Rule("(ZAST>0)", "Z", "100");
    Act("VypoctiHospSoub");
    // The first damage row (17) already lets the second rule hold: the later
    // rows are skipped and the bark rule collects nothing from the spruce.
    EXPECT_EQ(Share(bark), 0);
    EXPECT_EQ(Share(any), 100);
    EXPECT_EQ(HS(), QStringLiteral("Z"));  // the largest share, 100

    kavra->SpecPodHSPhsMN()->SmazVsechnyPrvkyVMnozine();
    bark = Rule("(POSKOZ_D=26)", "P", "60");
    Act("VypoctiHospSoub");
    EXPECT_EQ(Share(bark), 70);  // under the second row, once though two rows carry 26
    EXPECT_EQ(HS(), QStringLiteral("P"));
}

// Without species the last rule that holds gives the set; a rule that does
// not compile is told and skipped. With species it raises.
TEST_F(ManagementSetColumns, RulesOfAStoreyWithoutSpecies)
{
    storey->SetPropertyLongIntByName(QStringLiteral("VEK"), 0);
    Rule("(VEK=0)", "H", "0");
    Rule("(VEK=0", "X", "0");
    Rule("(VEK>5)", "Y", "0");
    Act("VypoctiHospSoub");
    EXPECT_EQ(HS(), QStringLiteral("H"));
    const QStringList messages = ui.texts(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("chyba v podmínce (VEK=0"));
    EXPECT_TRUE(storey->BylEditovan());

    // With species the error leaves the action (a write by name reports it).
    AddSpecies("SM", 100);
    const TFlatColumn* action = nullptr;
    for (const TFlatColumn& col : FlatColumnsOfManagementSet())
        if (qstrcmp(col.name, "VypoctiHospSoub") == 0) action = &col;
    ASSERT_NE(action, nullptr);
    EXPECT_THROW(acc->WriteColumn(*action, TPropValue(qint64(1))), Exception);
}

// A set entered by hand (blue) that the rules would change: the question,
// and the answer decides.
TEST_F(ManagementSetColumns, ASetEnteredByHandIsReplacedOnlyOnYes)
{
    AddSpecies("SM", 100);
    Rule("(DR_ZKR='SM')", "41", "50");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        storey->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("25"));
        VlastnostiMNCreateKdyzNejsou(storey);
        SetBarva(storey, QStringLiteral("HS"), clAqua);
        storey->SetBylEditovan(false);
        ui.clear();
        ui.queueYesNo(yes);
        Act("VypoctiHospSoub");
        const auto asked = ui.interactions(Kind::AskYesNo);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Dotaz na změnu hospodářského souboru."));
        EXPECT_EQ(asked[0].text,
            QStringLiteral("Hospodářský soubor 25 byl zadán ručně, ale dle Zatwin zde má být soubor 41.\n"
                           "Ma se soubor 25 přepsat na 41?\n"));
        EXPECT_EQ(HS(), yes ? QStringLiteral("41") : QStringLiteral("25"));
        EXPECT_EQ(GetBarva(storey, QStringLiteral("HS")), yes ? clYellow : clAqua);
        EXPECT_TRUE(storey->BylEditovan());
    }
    // An unchanged set: no question, nothing marked.
    storey->SetBylEditovan(false);
    ui.clear();
    Act("VypoctiHospSoub");
    EXPECT_TRUE(ui.interactions(Kind::AskYesNo).empty());
    EXPECT_FALSE(storey->BylEditovan());
}

// The periods and the management method of the set's code-list row; none
// found gives 0 and 1.
TEST_F(ManagementSetColumns, PeriodsAndMethodOfTheSet)
{
    SetRow("41", 110, 30, 3);
    SetRow("43", 120, 40, 2);
    TPorostniSkupina* group = storey->OwnerPorostniSkupina();
    struct Case {
        const char* hs;
        int rotation, period, start, method;
    };
    const Case cases[] = {{"41", 110, 30, 91, 3}, {" 43 ", 120, 40, 101, 2}, {"99", 0, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hs);
        storey->SetPropertyStringByName(QStringLiteral("HS"), QLatin1String(c.hs));
        storey->SetBylEditovan(false);
        Act("VypoctiObmytiObnDobu");
        EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("OBMYTI")), c.rotation);
        EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("OBN_DOBA")), c.period);
        EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("POC_OBNOVY")), c.start);
        EXPECT_TRUE(storey->BylEditovan());
        storey->SetBylEditovan(false);
        group->SetBylEditovan(false);
        Act("VypoctiHOSP_ZP");
        EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("HOSP_ZP")), c.method);
        EXPECT_FALSE(storey->BylEditovan());
    }
    // The row found becomes the current row; none found clears it.
    EXPECT_EQ(kavra->cisHsMN()->AktualniPrvek(), nullptr);
}

// The minimum share of soil-improving species: cleared where none is
// needed, the prescribed one otherwise; one entered by hand only after the
// user agrees.
TEST_F(ManagementSetColumns, MinimumShareFilledFromTheSet)
{
    const bool needed = storey->GetPropertyBooleanByName(QStringLiteral("MusiBytMZD"));
    const int prescribed = storey->GetPropertyLongIntByName(QStringLiteral("MZDDleHS"));
    storey->SetPropertyStringByName(QStringLiteral("MZDs"), QStringLiteral("7"));
    storey->SetBylEditovan(false);
    Act("DoplnMZD");
    if (needed) {
        EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("MZDi")), prescribed);
        EXPECT_EQ(storey->BylEditovan(), prescribed != 7);
    } else {
        EXPECT_EQ(storey->GetPropertyStringByName(QStringLiteral("MZDs")), QString());
    }

    // Entered by hand: "Ne" keeps it, "Ano" marks it white and goes on.
    storey->SetPropertyStringByName(QStringLiteral("MZDs"), QStringLiteral("7"));
    VlastnostiMNCreateKdyzNejsou(storey);
    SetBarva(storey, QStringLiteral("MZDs"), clFuchsia);
    ui.queueYesNo(false);
    Act("DoplnMZD");
    EXPECT_EQ(storey->GetPropertyStringByName(QStringLiteral("MZDs")), QStringLiteral("7"));
    EXPECT_EQ(GetBarva(storey, QStringLiteral("MZDs")), clFuchsia);
    const auto asked = ui.interactions(Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Dotaz"));
    EXPECT_EQ(asked[0].text,
        QStringLiteral("V etáži už je MZD zadáno ručně.\nMám jej zrušit a navrhnout dle PHS?\n"));
    ui.queueYesNo(true);
    Act("DoplnMZD");
    EXPECT_EQ(GetBarva(storey, QStringLiteral("MZDs")), clWhite);
    EXPECT_NE(storey->GetPropertyStringByName(QStringLiteral("MZDs")), QStringLiteral("7"));

    // A unit that fills no minimum share: the storey needs none and the
    // action clears it.
    for (const int way : {0, 1, 2}) {
        acc->SetPropertyLongIntByName(QStringLiteral("ZpusobVyplneniPovinnehoMZD"), way);
        EXPECT_EQ(int(lhc->FZpusobVyplneniPovinnehoMZD), way);
    }
    acc->SetPropertyLongIntByName(QStringLiteral("ZpusobVyplneniPovinnehoMZD"), 7);  // no such way
    EXPECT_EQ(int(lhc->FZpusobVyplneniPovinnehoMZD), 2);
    EXPECT_FALSE(acc->ClassType().Prop(QStringLiteral("ZpusobVyplneniPovinnehoMZD"))->CanRead());
}

}  // namespace
