// Management sets of a storey by the rule tables. Scores are worked by hand:
// a species of share z whose rule row has MinProcento m adds
// z x (1 / ((m - 0.01) x 2 / 100) - 0.5) to its set, which for m = 50 is
// z x 0.50020004 and for m = 40 is z x 0.75031258.
#include "forest/measures/mgmtset.h"

#include "forest/measures/measures_test.h"

#include <gtest/gtest.h>

namespace {

class MgmtSet : public ::testing::Test, public TSmallPlan {
protected:
    void SetUp() override
    {
        stand.options.PocitatHSdleZatwinPostaru = false;
        auto* types = new TLesTypPhs();
        types->SetSloupec(0, S("5S"));
        types->SetSloupec(1, S("6K"));
        kavra->LesTypPhsMN()->AddElement(types);
        group->SetPropertyStringByName(S("LT"), S("5S1"));  // column 0
        Categories("10");
    }
    void Matrix(int cisRadku, const char* col0, const char* col1 = "")
    {
        auto* r = new THospSoubPhs();
        r->m_c.FCisRad1 = cisRadku;
        r->SetSloupec(0, S(col0));
        r->SetSloupec(1, S(col1));
        kavra->HospSoubPhsMN()->AddElement(r);
    }
    TDrKtgPhs* Rule(int cisRadku, const char* ktg, const char* main, const char* supporting = "",
        int minProc = 50, const char* condition = "")
    {
        auto* r = new TDrKtgPhs();
        r->m_c.FCisRadku = cisRadku;
        r->m_c.FMinProcento = minProc;
        r->m_texts.Set(TDrKtgPhs::kKtg_ZvlSt, S(ktg));
        r->m_texts.Set(TDrKtgPhs::kKtgPhs, S(ktg));
        r->m_texts.Set(TDrKtgPhs::kZkrDrev, S(main));
        r->m_texts.Set(TDrKtgPhs::kDrevPodpur, S(supporting));
        r->m_texts.Set(TDrKtgPhs::kSpecPodminka, S(condition));
        kavra->DrKtgPhsMN()->AddElement(r);
        return r;
    }
    void ClearSpecies()
    {
        while (storey->DrevinaMN()->Count()) storey->DrevinaMN()->FreeElementIndex(0);
        while (storey->ZalesneniMN()->Count()) storey->ZalesneniMN()->FreeElementIndex(0);
    }
    QString Computed()
    {
        QString error;
        return UrciHSdleZatwin(storey, error);
    }
};

// The combined layout: rows from the last to the first, categories and
// statuses in Ktg_ZvlSt; the vote by main score, then by main + supporting.
TEST_F(MgmtSet, CombinedRowsAndTheVote)
{
    Matrix(1, "41");
    Matrix(2, "21");
    Rule(1, "10", "SM,JD", "BK");    // position 0
    Rule(2, "10:55", "BO", "", 40);  // position 1: needs status 55
    struct Case {
        std::vector<std::pair<const char*, int>> species;
        const char* statuses;
        const char* lt;
        const char* hs;
        const char* error;
    } cases[] = {
        // 100 x 0.5002 = 50.02 >= 50: the first choice.
        {{{"SM", 100}}, "", "5S1", "41", ""},
        // SM 40: "41" 20.008; BK 60 has no main row: "-1" 30.012, and as a
        // supporting species "41" 30.012. The best main score 30.012 is
        // below 50, so main + supporting decide: "41" 50.02 against 30.012.
        {{{"SM", 40}, {"BK", 60}}, "", "5S1", "41", ""},
        // Status 55 present: BO matches position 1 with MinProcento 40:
        // 100 x 0.7503 = 75.03.
        {{{"BO", 100}}, "55", "5S1", "21", ""},
        // Forest type 6K2 is column 1, blank in row 2: the nearest left cell.
        {{{"BO", 100}}, "55", "6K2", "21", ""},
        // Without status 55 BO has no row at all: "-1" wins, the error is
        // the collected one.
        {{{"BO", 100}}, "", "5S1", "",
            "V ZATWIN jsem nenašel odpovídající řádek pro kategorii, zvl.st. a ochranu přírody. "},
        // A forest type without a column.
        {{{"SM", 100}}, "", "7Z1", "", "Lesni typ \"7Z1\" neni v ZATWin. "},
    };
    for (const Case& c : cases) {
        ClearSpecies();
        for (const auto& [code, share] : c.species) Species(code, share);
        Statuses(c.statuses);
        group->SetPropertyStringByName(S("LT"), S(c.lt));
        QString error;
        EXPECT_EQ(UrciHSdleZatwin(storey, error), S(c.hs)) << c.species.front().first << " " << c.lt;
        EXPECT_EQ(error, S(c.error)) << c.species.front().first << " " << c.lt;
    }
}

TEST_F(MgmtSet, RowPositionAndShareSumsOfTheMatchedRow)
{
    Matrix(1, "41");
    Rule(1, "10", "SM,JD", "BK");
    Rule(1, "99", "SM", "");
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("ProcHlavDrKtgPhs")), -1);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("ProcPodpurDrKtgPhs")), -1);
    Species("SM", 60);
    Species("JD", 30);
    Species("BK", 10);
    const TRuleLookup main = NajdiRadekDrKtgPhs(storey, kavra, S("JD"), false);
    EXPECT_EQ(main.hs, S("41"));
    EXPECT_EQ(main.minProcento, 50);
    EXPECT_EQ(storey->FcisRadku_DrKtgPhs, 0);  // matched at position 0 after position 1 failed
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("ProcHlavDrKtgPhs")), 90);
    EXPECT_EQ(storey->GetPropertyLongIntByName(S("ProcPodpurDrKtgPhs")), 10);
    // A matrix row that does not exist, and a cell that is blank up to the
    // first column.
    Rule(7, "10", "DB");
    TRuleLookup missing = NajdiRadekDrKtgPhs(storey, kavra, S("DB"), false);
    EXPECT_EQ(missing.error, S("V Zatwin neexistuje řádek číslo 7"));
    EXPECT_EQ(missing.minProcento, 50);  // written although the mapping failed
    Matrix(7, "");
    missing = NajdiRadekDrKtgPhs(storey, kavra, S("DB"), false);
    EXPECT_EQ(missing.error, S("  Hosp.soub=. je divný."));
    EXPECT_EQ(missing.hs, S("9999"));
}

// A rule row's special condition is tested against the storey.
TEST_F(MgmtSet, SpecialConditionOfARow)
{
    Matrix(1, "41");
    Matrix(2, "21");
    Rule(1, "10", "SM");
    Rule(2, "10", "SM", "", 50, "VEK > 50 AND ZAKM >= 8");
    Species("SM", 100);
    const struct {
        int vek, zakm;
        const char* hs;
    } cases[] = {{60, 9, "21"}, {60, 7, "41"}, {50, 9, "41"}};
    for (const auto& c : cases) {
        storey->m_c.FVEK = c.vek;
        storey->m_c.FZAKM = c.zakm;
        EXPECT_EQ(Computed(), S(c.hs)) << c.vek << " " << c.zakm;
    }
}

TEST_F(MgmtSet, AfforestationVotesWithoutSpeciesAndNeitherIsAnError)
{
    Matrix(1, "41");
    Rule(1, "10", "SM");
    Afforestation("SM", 100);
    EXPECT_EQ(Computed(), S("41"));
    ClearSpecies();
    QString error;
    EXPECT_EQ(UrciHSdleZatwin(storey, error), QString());
    EXPECT_EQ(error, S("Nelze určit HS. V etaži nejsou ani dreviny, ani zalesnění."));
}

TEST_F(MgmtSet, SeparateColumnsTestCategoriesStatusesAndProtection)
{
    kavra->DrKtgPhsMN()->SetKTGaZvlStDohromady(false);
    Matrix(1, "41");
    Matrix(2, "21");
    Matrix(3, "43");
    Matrix(4, "45");
    Matrix(5, "47");
    Rule(1, "10", "SM");
    Rule(2, "10/32", "SM");
    Rule(3, "10", "SM")->SetPropertyStringByName(S("CHKOphs"), S("V"));
    Rule(4, "10", "SM")->SetPropertyStringByName(S("EVLphs"), S("2"));
    Rule(5, "10", "SM")->SetPropertyStringByName(S("PPphs"), S("2"));
    Species("SM", 100);
    struct Case {
        const char* categories;
        int chko;
        const char* evl;
        int pp;
        const char* hs;
    } cases[] = {
        {"10", 0, "", 0, "41"},
        {"10/32", 0, "", 0, "21"},  // both categories of the row present
        {"32", 0, "", 0, ""},       // one of them is not enough
        {"10", 5, "", 0, "43"},     // "V": any non-zero code
        {"10", 0, "2", 0, "45"},
        {"10", 0, "3", 0, "41"},  // EVL 2 is not among the codes
        {"10", 0, "", 2, "47"},   // PP must be the code 2
        {"10", 0, "", 3, "41"},
    };
    for (const Case& c : cases) {
        Categories(c.categories);
        group->SetPropertyLongIntByName(S("CHKO_KOD"), c.chko);
        group->SetPropertyLongIntByName(S("PP_KOD"), c.pp);
        group->EVL_KODmn()->SetCISLO_LongIntVcetnePrekryvu(S(c.evl));
        EXPECT_EQ(Computed(), S(c.hs)) << c.categories << " " << c.chko << " " << c.evl << " " << c.pp;
    }
    // The same row list in the combined layout passes with either category.
    kavra->DrKtgPhsMN()->SetKTGaZvlStDohromady(true);
    Categories("32");
    EXPECT_EQ(Computed(), S("21"));  // row 2 is the only one listing 32
}

// The spruce-requirement variant: fir above 59 % votes as spruce, sets
// ending in 9 are given as the set minus 8, classes 1/3/6/9 decide.
TEST_F(MgmtSet, SpruceRequirementVariant)
{
    Matrix(1, "29");
    Matrix(2, "59A");
    Matrix(3, "41");
    Matrix(4, "43");
    Rule(1, "10", "SM", "JD");  // position 0
    Rule(2, "10", "JD");        // position 1
    Rule(3, "10", "BK");        // position 2
    Rule(4, "10", "BO");        // position 3
    struct Case {
        bool spruce;
        std::vector<std::pair<const char*, int>> species;
        std::vector<std::pair<const char*, int>> afforestation;
        const char* hs;
    } cases[] = {
        // JD 70 votes as SM: "29" 35.01 -> "21".
        {true, {{"JD", 70}}, {}, "21"},
        // JD 59 votes as itself: "59A" -> "51A".
        {true, {{"JD", 59}}, {}, "51A"},
        // Normal variant: "59A" main 35.01, "29" supporting 35.01; equal
        // totals leave the larger main score.
        {false, {{"JD", 70}}, {}, "59A"},
        // "43" 25.01 best; S1 "41" 15.01 + S9 "29" 10.00 < 60.
        {true, {{"BO", 50}, {"BK", 30}, {"SM", 20}}, {}, "43"},
        // Afforestation counts twice: "41" 40.02, "29" 20.01, "43" 40.02;
        // "43" takes the tie by its class-3 priority, but S1 + S9 = 60.02
        // >= 60 gives "41".
        {true, {}, {{"BK", 40}, {"SM", 20}, {"BO", 40}}, "41"},
        // Best S1 "41" 45.02 with S1 + S9 below 60 and a class-3 second of
        // 42.52 >= 40: the second wins.
        {true, {{"BK", 90}, {"BO", 85}}, {}, "43"},
        {true, {{"BK", 60}, {"BO", 40}}, {}, "41"},
    };
    for (const Case& c : cases) {
        stand.options.DleBordalaAVrnelikaUpozadovaniSmrku = c.spruce;
        ClearSpecies();
        for (const auto& [code, share] : c.species) Species(code, share);
        for (const auto& [code, share] : c.afforestation) Afforestation(code, share);
        EXPECT_EQ(Computed(), S(c.hs)) << c.hs;
    }
}

TEST_F(MgmtSet, ColumnWritesTheErrorOnlyWhenAskedTo)
{
    Matrix(1, "41");
    Rule(1, "10", "SM");
    Species("SM", 100);
    group->SetPropertyStringByName(S("LT"), S("7Z1"));
    storey->SetPropertyStringByName(S("ChybaHSDlePhs"), S("staré"));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNas")), QString());
    EXPECT_EQ(storey->GetPropertyStringByName(S("ChybaHSDlePhs")), S("staré"));
    storey->SetPropertyStringByName(S("ChybaHSDlePhs"), S("ZAPIS CHYBU"));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNas")), QString());
    EXPECT_EQ(storey->GetPropertyStringByName(S("ChybaHSDlePhs")), S("Lesni typ \"7Z1\" neni v ZATWin. "));
    group->SetPropertyStringByName(S("LT"), S("5S1"));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNas")), S("41"));
}

TEST_F(MgmtSet, CategoriesAreSortedFirstWhenTheOptionSaysSo)
{
    Categories("32/10");
    stand.options.triditKategoriePredHSdleZATWIN = false;
    storey->GetPropertyStringByName(S("HSdleZatwinNas"));
    EXPECT_EQ(stand.Kategorie1Mn()->KategorieVcetnePrekryvu(), S("32/10"));
    stand.options.triditKategoriePredHSdleZATWIN = true;
    storey->GetPropertyStringByName(S("HSdleZatwinNas"));
    EXPECT_EQ(stand.Kategorie1Mn()->KategorieVcetnePrekryvu(), S("10/32"));
}

// The older procedure: category strings in turn, exact comma items.
TEST_F(MgmtSet, OlderProcedureTriesCategoryStringsInTurn)
{
    stand.options.PocitatHSdleZatwinPostaru = true;
    Matrix(1, "41");
    Matrix(2, "21");
    Rule(1, "32", "SM");
    Categories("10/32");
    Species("SM", 100);
    // "10/32", "10/32", "10" fail; "32" (step 7) finds row 1.
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNas")), S("41"));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNasStary")), S("41"));

    // A status: the first string is "10/32:55"; a row for "10:55" is found
    // by step 4 (first category with the status) before step 7.
    Rule(2, "10:55", "SM");
    Statuses("55");
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNasStary")), S("21"));

    // Nothing fits: the first attempt's error when asked for it.
    Categories("77");
    Statuses("");
    storey->SetPropertyStringByName(S("ChybaHSDlePhs"), S(""));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNasStary")), QString());
    EXPECT_EQ(storey->GetPropertyStringByName(S("ChybaHSDlePhs")), S("HS nebylo možno určit"));
    storey->SetPropertyStringByName(S("ChybaHSDlePhs"), S("ZAPIS CHYBU"));
    EXPECT_EQ(storey->GetPropertyStringByName(S("HSdleZatwinNasStary")), QString());
    EXPECT_EQ(storey->GetPropertyStringByName(S("ChybaHSDlePhs")),
        S("Pro drevinu \"SM\" a kategorii \"77\" jsem v Zatwin nenašel odpovídající řádek. "));
}

TEST_F(MgmtSet, OlderProcedureConditionsAndMissingTables)
{
    Matrix(1, "41");
    Matrix(2, "21");
    Rule(1, "10", "SM");
    Rule(2, "10", "SM", "", 50, "VEK > 50");
    Species("SM", 100);
    QString error;
    storey->m_c.FVEK = 60;
    EXPECT_EQ(UrciHSdleZatwinPostaru(storey, error), S("21"));  // the last row taken wins
    EXPECT_EQ(storey->FcisRadku_DrKtgPhs, 2);                   // the row number, not its position
    storey->m_c.FVEK = 40;
    EXPECT_EQ(UrciHSdleZatwinPostaru(storey, error), S("41"));

    // No species and no afforestation: empty without an error.
    ClearSpecies();
    EXPECT_EQ(UrciHSdleZatwinPostaru(storey, error), QString());
    EXPECT_EQ(error, QString());

    // A missing table is a message, and the empty set wins without an error.
    Species("SM", 100);
    while (kavra->HospSoubPhsMN()->Count()) kavra->HospSoubPhsMN()->FreeElementIndex(0);
    ui.clear();
    EXPECT_EQ(UrciHSdleZatwinProKategorie(storey, S("10"), error), QString());
    EXPECT_EQ(error, QString());
    const auto messages = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, S("Chybí údaje v ZATWIN(HospSoubPhsMN)."));
}

TEST_F(MgmtSet, NoContainerNoResultAndNoError)
{
    TEtaz lonely;
    lonely.DrevinaMN()->SetNovyPrvek(S("SM"));
    QString error = S("x");
    EXPECT_EQ(UrciHSdleZatwin(&lonely, error), QString());
    EXPECT_EQ(error, QString());
    EXPECT_EQ(UrciHSdleZatwinPostaru(&lonely, error), QString());
    EXPECT_EQ(error, QString());
}

}  // namespace

namespace {

// Copying a storey copies its stored columns only: the computed management
// set is not worked out (its missing tables would show messages).
TEST(MgmtSetColumns, CopyingAStoreyDoesNotComputeTheSet)
{
    TSmallPlan plan;
    plan.Species("SM", 100);
    std::unique_ptr<TEtaz> copy(plan.storey->KopieEtaze());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(plan.ui.interactions(dx::ui::Interaction::Kind::Message).empty());
    // Reading it does (the older procedure is the default).
    plan.storey->GetPropertyStringByName(S("HSdleZatwinNas"));
    EXPECT_FALSE(plan.ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

}  // namespace
