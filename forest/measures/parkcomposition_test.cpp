// Composition class of a stand group under the national-park rules. The
// rule row asks for spruce at 60 % and beech at 20 % and admits the species
// listed in V_DR. Areas are ZAST x ETAZ_PS / 100 summed per code.
#include "forest/measures/parkcomposition.h"

#include "forest/measures/measures_test.h"
#include "forest/rules/parkrules.h"

#include <gtest/gtest.h>

namespace {

class ParkComposition : public ::testing::Test, public TSmallPlan {
protected:
    void SetUp() override
    {
        row = new TTalvoRSH();
        row->TVL = 3;
        row->SLT_LT[1] = S("5S");
        row->HL_DR[1] = S("SM");
        row->ZAST_DR[1] = 60;
        row->HL_DR[2] = S("BK");
        row->ZAST_DR[2] = 20;
        kavra->TalvoRSHMN()->AddElement(row);
        group->m_cPlosny.FCIL_HS = 3;
        group->SetPropertyStringByName(S("LT"), S("5S1"));
        storey->m_c.FETAZ_PS = 2.0;
        group->EtazMN()->SetNovyPrvek(S("2"));
        second = group->Etaz();
        second->m_c.FETAZ_PS = 1.0;
    }
    TTalvoRSH* row = nullptr;
    TEtaz* second = nullptr;
};

TEST_F(ParkComposition, ClassesByTheSharesOfTheMainSpecies)
{
    struct Case {
        std::vector<std::pair<const char*, int>> first, second;
        const char* admitted;
        const char* expected;
    } cases[] = {
        // SM 1.6 ha, BK 0.4, JD 1.0 of 3.0: SM 53.3 % (0.889 of 60), BK
        // 13.3 % (0.667 of 20): both at 50 %, not at 75 %.
        {{{"SM", 80}, {"BK", 20}}, {{"JD", 100}}, "JD", "2"},
        // BK 1.4 ha (46.7 %): both main species at 75 %, JD is absent and
        // no other species is admitted.
        {{{"SM", 80}, {"BK", 20}}, {{"BK", 100}}, "JD", "2"},
        // ... and with BK admitted.
        {{{"SM", 80}, {"BK", 20}}, {{"BK", 100}}, "BK", "1"},
        // SM 0.4 ha of 3.0 (13.3 %): below half of 60.
        {{{"SM", 20}, {"BK", 80}}, {{"JD", 100}}, "JD", "3"},
        // The codes are summed over both storeys: SM 1.0 + 0.5 of 3.0 = 50 %
        // (0.83 of 60), BK 1.0 + 0.5 = 50 %.
        {{{"SM", 50}, {"BK", 50}}, {{"SM", 50}, {"BK", 50}}, "", "2"},
    };
    for (const Case& c : cases) {
        for (TEtaz* e : {storey, second})
            while (e->DrevinaMN()->Count()) e->DrevinaMN()->FreeElementIndex(0);
        for (const auto& [code, share] : c.first) Species(code, share, storey);
        for (const auto& [code, share] : c.second) Species(code, share, second);
        row->V_DR[1] = S(c.admitted);
        EXPECT_EQ(PrvniMistoPSKDleRadkuTalvoRSH(group, row), S(c.expected))
            << c.expected << " " << c.admitted;
        EXPECT_EQ(group->GetPropertyStringByName(S("PrvniMistoPSKDleTalvoRSH")), S(c.expected));
    }
}

TEST_F(ParkComposition, GeneticClassDAndEmptyGroups)
{
    EXPECT_EQ(PrvniMistoPSKDleRadkuTalvoRSH(group, row), S("3"));  // no species: no area
    Species("SM", 90, storey);
    Species("BK", 10, storey)->SetPropertyStringByName(S("GEN_KLAS"), S("D"));
    EXPECT_EQ(PrvniMistoPSKDleRadkuTalvoRSH(group, row), S("4"));
}

TEST_F(ParkComposition, NoRuleRowIsReportedAndGivesZero)
{
    group->m_cPlosny.FCIL_HS = 4;  // no row of stand type 4
    EXPECT_EQ(PrvniMistoPSKDleTalvoRSH(group), S("0"));
    const auto messages = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, S("nenasel Radek RSH"));
}

TEST_F(ParkComposition, ClassIsWrittenIntoTheNote)
{
    Species("SM", 80, storey);
    Species("BK", 20, storey);
    Species("JD", 100, second);  // class "2", as in the first case above
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "ZnakPSKDleTalvo=2;"}, {"abc", "ZnakPSKDleTalvo=2;abc"},
        {"x ZnakPSKDleTalvo=1;rest", "x ZnakPSKDleTalvo=2;rest"},
        {"xZnakPSKDleTalvo=1", "xZnakPSKDleTalvo=2;1"},  // no ";" after the old class: all of it stays
    };
    for (const auto& c : cases) {
        group->SetPropertyStringByName(S("TxtNepis"), S(c.before));
        PrvniMistoPSKDleTalvoDoPozn(group);
        EXPECT_EQ(group->GetPropertyStringByName(S("TxtNepis")), S(c.after)) << c.before;
    }
}

}  // namespace
