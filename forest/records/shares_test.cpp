// Species shares: shares from stock with the correcting species and the
// question, ordering and lookups, completion of empty shares, afforestation
// shares from areas and the new species row.
//
// Stocks are given by their stored values: a species' reduced area is its
// total stock DR_ZAS_CEL over its table stock ZAS_TAB_HA (or, with no table
// stock, ZAST × ETAZ_PP / 100), so every expected share below is worked by
// hand from those two numbers.
#include "forest/records/shares.h"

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

// A species row: code, share before, stored total stock, table stock, input
// method text (ZPZADZAS) and whether its share is fixed (blue).
struct Sp {
    const char* code;
    int zast;
    int stock;
    int table;
    // Text 0 marks a share entered by share; the cases below use 5 for free correction and 1 or 2
    // for species not entered by share.
    const char* method = "0";
    bool blue = false;
};

// googletest builds a new fixture for each test, so rows, storey and recorded interactions start
// fresh. Only program-wide settings survive from one test to the next, and SetUp and TearDown deal
// with those.
class Shares : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        SetNabizetZast100(false);
        storey.SetPropertyStringByName(S("ETAZ"), S("1"));
        storey.m_c.FZAKM = 8;
        storey.m_c.FETAZ_PS = 2.0;
        // This area counts only for species without table stock: a share of 50 then gives a
        // reduced area of 50 × 2.0 / 100 = 1.0.
        storey.m_c.FETAZ_PP = 2.0;
    }
    // The option is program-wide and outlives the fixture. TearDown also runs after a failed
    // ASSERT, so it cannot leak into later tests.
    void TearDown() override { SetNabizetZast100(false); }

    // Appends one species row and returns a pointer to it. The set holds the row, so the loops
    // below fetch new pointers after emptying the set.
    TDrevina* Add(const Sp& s)
    {
        TDrevinaMN* ds = storey.DrevinaMN();
        // The count before insertion serves as the row's name, giving 0, 1, 2 and so on. The
        // lookup after it relies on the new row being the last one.
        ds->SetNovyPrvekVzdy(QString::number(ds->Count()));
        TDrevina* d = ds->At(ds->Count() - 1);
        d->SetPropertyStringByName(S("DR_ZKR"), S(s.code));
        d->m_c.FZAST = s.zast;
        d->m_c.FDR_ZAS_CEL2 = s.stock;
        d->m_c.FZAS_TAB_HA2 = s.table;
        d->Texts().Set(TDrevina_FZPZADZAS, S(s.method));
        if (s.blue) {
            // A row may have no marks object yet (the last test expects a null one), so it is made
            // before the colour is set.
            VlastnostiMNCreateKdyzNejsou(d);
            SetBarva(d, S("ZAST"), clAqua);
        }
        // Cleared last, after all the set-up writes, so that a flag found later comes from the
        // routine under test.
        d->SetBylEditovan(false);
        return d;
    }
    // The pointers come back in list order, so d[i] is the i-th species given. They stay with
    // their rows when the storey is sorted.
    std::vector<TDrevina*> AddAll(std::initializer_list<Sp> list)
    {
        std::vector<TDrevina*> out;
        for (const Sp& s : list) out.push_back(Add(s));
        return out;
    }
    // Reads the shares in the storey's present order, so after sorting the result shows the order
    // as well.
    std::vector<int> SharesOf()
    {
        std::vector<int> v;
        for (int i = 0; i < storey.DrevinaMN()->Count(); ++i) v.push_back(storey.GetIDrevina(i)->m_c.FZAST);
        return v;
    }
    // The afforestation counterpart of Add. Tests that look only at shares pass an area of 0.
    TZalesneni* AddRow(const char* code, int share, double area)
    {
        TZalesneniMN* zs = storey.ZalesneniMN();
        zs->SetNovyPrvekVzdy(QString::number(zs->Count()));
        TZalesneni* z = zs->At(zs->Count() - 1);
        z->SetPropertyStringByName(S("ZAL_DR"), S(code));
        z->m_c.FZAL_DR_P = share;
        z->m_c.FZAL_P = area;
        z->SetBylEditovan(false);
        return z;
    }
    // Returns only the yes/no questions recorded since the last clear of ui; messages and beeps
    // are looked up separately.
    std::vector<Interaction> Questions() const { return ui.interactions(Interaction::Kind::AskYesNo); }

    HeadlessUi ui;
    // Must be declared after ui: members are built in order and destroyed in reverse, so the scope
    // never outlives the object it refers to.
    ScopedUi scoped {ui};
    TEtaz storey;
};

// ---- shares from stock -------------------------------------------------------------

TEST_F(Shares, SharesFollowTheReducedAreasAndRoundHalvesToEven)
{
    // Same table stock 400, stocks 500 and 300: reduced areas 1.25 and 0.75
    // of 2.0, shares 62.5 and 37.5 -> 62 and 38; the sum is 100 at once.
    auto d = AddAll({{"SM", 50, 500, 400}, {"BK", 50, 300, 400}});
    VypoctiZastoupeni(&storey);
    EXPECT_EQ(SharesOf(), (std::vector<int> {62, 38}));
    EXPECT_TRUE(Questions().empty());
    // FVolny holds the share from before the computation, 50 for both, not the new 62 or 38.
    EXPECT_EQ(d[0]->m_c.FVolny, 50);
    EXPECT_EQ(d[1]->m_c.FVolny, 50);
    EXPECT_TRUE(d[0]->BylEditovan());
    EXPECT_TRUE(d[1]->BylEditovan());
}

TEST_F(Shares, ASmallDifferenceGoesSilentlyToTheLargestShareEnteredByShare)
{
    // Reduced areas 7.04, 2.93 and 0.03 of 10: 70.4, 29.3, 0.3 -> 70, 29, 0
    // (sum 99); the first species (70, by share) takes the missing one.
    auto d = AddAll({{"SM", 60, 704, 100}, {"BK", 29, 293, 100}, {"JD", 1, 3, 100}});
    VypoctiZastoupeni(&storey);
    EXPECT_EQ(SharesOf(), (std::vector<int> {71, 29, 0}));
    // The difference is 1, within the limit of 50, SM is not blue and 71 is not negative, so no
    // question is due.
    EXPECT_TRUE(Questions().empty());
    EXPECT_TRUE(d[0]->BylEditovan());
    EXPECT_FALSE(d[1]->BylEditovan());  // 29 before and after
    EXPECT_TRUE(d[2]->BylEditovan());   // 1 -> 0
}

TEST_F(Shares, AFarOffSumAsksAndNoPutsTheOldSharesBack)
{
    // SM is fixed at 10 (reduced area 7), BK gets 3 of 10 -> 30; sum 40.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // Both answers must start from the same shares, so the rows and the recorded questions of
        // the previous pass are dropped first.
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        ui.clear();
        auto d = AddAll({{"SM", 10, 700, 100, "0", true}, {"BK", 80, 300, 100}});
        // The answer has to be queued before the call, because the question is asked and answered
        // inside it.
        ui.queueYesNo(yes);
        VypoctiZastoupeni(&storey);
        const auto q = Questions();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].caption, S("Dotaz na změnu zastoupení."));
        EXPECT_EQ(q[0].text,
            S("Součet zastoupení jednotlivých dřevin je roven 40, a měl by být 100\nMá se zastoupení přesto "
              "změnit?"));
        if (yes) {
            // After the computation BK leads with 30 against 10, so it takes the whole missing 60
            // and ends at 90.
            EXPECT_EQ(SharesOf(), (std::vector<int> {10, 90}));
            EXPECT_TRUE(d[1]->BylEditovan());
        } else {
            EXPECT_EQ(SharesOf(), (std::vector<int> {10, 80}));
            // BK was 30 for a moment but is back at 80. The flag follows the final share, so
            // neither row counts as edited.
            EXPECT_FALSE(d[0]->BylEditovan());
            EXPECT_FALSE(d[1]->BylEditovan());
        }
        // SM stays at 10 under both answers, so its mark must not turn yellow.
        EXPECT_EQ(GetBarva(d[0], S("ZAST")), clAqua);
    }
}

TEST_F(Shares, TheQuestionNamesTheLastReasonThatApplies)
{
    struct Case {
        const char* what;
        std::initializer_list<Sp> species;
        // Species codes are kept padded to three characters, which is why two blanks follow SM and
        // BK in these texts.
        const char* firstLine;
        // Shares after the answer yes, which applies the correction even when it makes a share
        // negative.
        std::vector<int> afterYes;
    };
    // In the first case BK gets 5 of 10, so 60 + 50 = 110 and SM, the larger, gives up 10. In the
    // second BK gets 0.2 of 10, so 120 + 2 = 122 and BK must take -22. In the third SM comes first
    // of two species at 90 and takes -80.
    const Case cases[] = {
        // SM fixed at 60 and the largest: it must change although entered by hand.
        {"blue", {{"SM", 60, 500, 100, "0", true}, {"BK", 40, 500, 100}},
            "U dřeviny SM  se bude měnit zastoupení, přestože byla zadána ručně.", {50, 50}},
        // BK (free correction) gets 2 of 10, SM fixed at 120: 2 − 22 < 0.
        {"negative", {{"SM", 120, 980, 100, "0", true}, {"BK", 0, 20, 100, "5"}},
            "Po přepočtu bude zastoupení dřeviny BK  záporné.", {120, -20}},
        // SM fixed at 90 and largest, BK 90: 180 is far off and SM blue; far wins.
        {"far over blue", {{"SM", 90, 100, 100, "0", true}, {"BK", 10, 900, 100}},
            "Součet zastoupení jednotlivých dřevin je roven 180, a měl by být 100", {10, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        ui.clear();
        auto d = AddAll(c.species);
        ui.queueYesNo(true);
        VypoctiZastoupeni(&storey);
        const auto q = Questions();
        // A fatal check, because q[0] is read next and an empty list would be indexed out of
        // range.
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].text, S(c.firstLine) + S("\nMá se zastoupení přesto změnit?"));
        EXPECT_EQ(SharesOf(), c.afterYes);
    }
}

TEST_F(Shares, AFixedShareThatIsCorrectedTurnsYellow)
{
    // BK is computed as 50, so the sum is 110. SM has the largest share and must give up 10
    // although it is fixed, which needs the queued yes.
    auto d = AddAll({{"SM", 60, 500, 100, "0", true}, {"BK", 40, 500, 100}});
    ui.queueYesNo(true);
    VypoctiZastoupeni(&storey);
    EXPECT_EQ(SharesOf(), (std::vector<int> {50, 50}));
    // Yellow replaces aqua because the fixed share itself moved from 60 to 50; a fixed share that
    // is kept stays aqua.
    EXPECT_EQ(GetBarva(d[0], S("ZAST")), clYellow);
    EXPECT_TRUE(d[0]->BylEditovan());
}

TEST_F(Shares, AStoreyWithoutStockKeepsItsSharesAndNeverDividesByZero)
{
    struct Case {
        const char* what;
        int stock;
        int table;
        double etazPP;
    };
    // Comparisons with NaN are false, so a check that only asks whether the sum is 0.00001 or less
    // would let this case through to the division.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reduced areas are 0 / 400 = 0 in the first case, 60 × 0 / 100 = 0 in the second and NaN
    // in the third, where the stock of 500 does not count because there is no table stock.
    const Case cases[] = {
        {"no stock, with table stock", 0, 400, 2.0},
        {"no table stock, no stand area", 0, 0, 0.0},
        {"no table stock, stand area not a number", 500, 0, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        ui.clear();
        // Replaces the 2.0 from SetUp, since without table stock the area decides the result.
        storey.m_c.FETAZ_PP = c.etazPP;
        auto d = AddAll({{"SM", 60, c.stock, c.table}, {"BK", 40, c.stock, c.table}});
        VypoctiZastoupeni(&storey);
        EXPECT_EQ(SharesOf(), (std::vector<int> {60, 40}));
        EXPECT_TRUE(Questions().empty());
        EXPECT_FALSE(d[0]->BylEditovan());
        EXPECT_FALSE(d[1]->BylEditovan());
    }
}

TEST_F(Shares, AStoreyOfOneUncodedSpeciesIsLeftAlone)
{
    TDrevina* d = Add({"", 30, 500, 100});
    // The 7 is a marker: had the computation started, FVolny would now hold the previous share of
    // 30.
    d->m_c.FVolny = 7;
    VypoctiZastoupeni(&storey);
    EXPECT_EQ(d->m_c.FZAST, 30);
    EXPECT_EQ(d->m_c.FVolny, 7);
    // A separate storey that never had a species, as opposed to one whose set was emptied.
    TEtaz empty;
    VypoctiZastoupeni(&empty);  // no species: nothing at all
    EXPECT_EQ(ZastoupeniDrevin(&empty), 0);
}

TEST_F(Shares, TheCorrectingSpeciesPrefersFreeCorrectionThenShareThenAny)
{
    struct Case {
        const char* what;
        std::initializer_list<Sp> species;
        int expected;  // index, -1 for none
    };
    // Stocks are 0 throughout because the choice depends only on the share and the input method.
    const Case cases[] = {
        {"free correction beats a larger share", {{"SM", 70, 0, 0, "0"}, {"BK", 20, 0, 0, "5"}}, 1},
        {"by share beats direct entry", {{"SM", 70, 0, 0, "1"}, {"BK", 20, 0, 0, "0"}}, 1},
        {"first of equal ones", {{"SM", 40, 0, 0, "0"}, {"BK", 40, 0, 0, "0"}}, 0},
        {"any when none by share", {{"SM", 30, 0, 0, "1"}, {"BK", 70, 0, 0, "2"}}, 1},
        {"no species", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        auto d = AddAll(c.species);
        // The test for -1 comes first, so the empty list of the last case is never indexed.
        EXPECT_EQ(drevinaVeKtereSeMuzeOpravovatZastoupeni(&storey), c.expected < 0 ? nullptr : d[c.expected]);
    }
}

// ---- order and lookups ---------------------------------------------------------------

TEST_F(Shares, SortingPutsTheLargestFirstAndMovesTheOnlySpeciesFlags)
{
    auto d = AddAll({{"SM", 20, 0, 0}, {"BK", 50, 0, 0}, {"JD", 30, 0, 0}});
    // The flag starts on JD, which sorts to second place, so it has to leave its row and pass to
    // BK.
    d[2]->m_c.FJedinaProTO_P = true;
    SrovnejDrevinyPodleZastoupeni(&storey);
    EXPECT_EQ(SharesOf(), (std::vector<int> {50, 30, 20}));
    // d[1] is still BK, now the first row; the pointers follow the rows and not the positions.
    EXPECT_TRUE(d[1]->m_c.FJedinaProTO_P);
    EXPECT_FALSE(d[2]->m_c.FJedinaProTO_P);
    EXPECT_FALSE(d[1]->m_c.FJedinaProTV_P);  // nobody had it: nobody gets it

    AddRow("SM", 10, 0);
    AddRow("BK", 90, 0);
    SrovnejZalesneniPodleZastoupeni(&storey);
    EXPECT_EQ(storey.GetIZalesneni(0)->m_c.FZAL_DR_P, 90);
    EXPECT_EQ(storey.GetIZalesneni(1)->m_c.FZAL_DR_P, 10);
}

TEST_F(Shares, LookupsByCodeIgnoreBlanksAndCaseAndTakeTheLastMatch)
{
    // SM appears twice so that the lookup has to choose; the later row, with 30, is expected.
    auto d = AddAll({{"SM", 20, 0, 0}, {"BK", 50, 0, 0}, {"SM", 30, 0, 0}});
    // Blanks are removed on both sides, so the blank inside the given code and the padding of the
    // stored one do not matter.
    EXPECT_EQ(DrevinaDleDR_ZKR(&storey, S(" s m")), d[2]);
    EXPECT_EQ(DrevinaDleDR_ZKR(&storey, S("bk")), d[1]);
    EXPECT_EQ(DrevinaDleDR_ZKR(&storey, S("JD")), nullptr);
    TZalesneni* z = AddRow("BK", 50, 0);
    EXPECT_EQ(ZalesneniDleDR_ZKR(&storey, S("b K")), z);
    EXPECT_EQ(ZalesneniDleDR_ZKR(&storey, S("SM")), nullptr);
}

TEST_F(Shares, TheSpeciesOfTheLargestShareFallsBackToAfforestationThenXxx)
{
    EXPECT_EQ(DrevinaSMaxZast(&storey), S("xxx"));
    AddRow("DB", 30, 0);
    AddRow("LP", 70, 0);
    EXPECT_EQ(DrevinaSMaxZast(&storey), S("LP "));  // codes are kept padded to three characters
    // Species come before afforestation rows even with smaller shares: 40 is taken although LP has
    // 70. SM and BK tie, and the first of them is returned.
    AddAll({{"SM", 40, 0, 0}, {"BK", 40, 0, 0}, {"JD", 20, 0, 0}});
    EXPECT_EQ(DrevinaSMaxZast(&storey), S("SM "));
    // The same answer must come through the column of that name, which shows that the column is
    // bound to this lookup.
    EXPECT_EQ(storey.GetPropertyStringByName(S("DrevinaSMaxZast")), S("SM "));
}

TEST_F(Shares, TheHighestShareIsComparedWithOtherCodesOnly)
{
    auto d = AddAll({{"SM", 40, 0, 0}, {"BK", 40, 0, 0}, {"SM", 50, 0, 0}, {"JD", 10, 0, 0}});
    // SM 40 is beaten by the other SM only, which does not count, but BK ties.
    EXPECT_FALSE(MaNejvyssiZastZEtaze(d[0]));
    EXPECT_FALSE(MaNejvyssiZastZEtaze(d[1]));  // SM 50 is higher
    // The largest share under another code is BK's 40, below 50, and the other SM row is not
    // compared.
    EXPECT_TRUE(MaNejvyssiZastZEtaze(d[2]));
    EXPECT_FALSE(MaNejvyssiZastZEtaze(d[3]));
    EXPECT_TRUE(d[2]->GetPropertyBooleanByName(S("MaNejvyssiZastZEtaze")));
}

TEST_F(Shares, TheDescriptionListsSiteIndexAgeStockingAndShares)
{
    storey.m_c.FVEK = 60;
    auto d = AddAll({{"SM", 60, 0, 0}, {"BK", 40, 0, 0}});
    d[0]->m_c.FBON_A = 28;
    // The site index is read from the current species, so SM has to be selected for the 28 to
    // appear.
    storey.DrevinaMN()->SetAktualniPrvek(d[0]);
    EXPECT_EQ(PopisBonVekZakmZast(&storey), S("28 60 8 SM 60, BK 40"));
    // Without a current species the site index is empty but its separator stays, so the text
    // begins with a blank.
    storey.DrevinaMN()->SetAktualniPrvek(nullptr);
    EXPECT_EQ(storey.GetPropertyStringByName(S("PopisBonVekZakmZast")), S(" 60 8 SM 60, BK 40"));
}

TEST_F(Shares, SumsOfSharesAreColumnsOfTheStorey)
{
    AddAll({{"SM", 60, 0, 0}, {"BK", 45, 0, 0}});
    AddRow("DB", 30, 0);
    AddRow("LP", 50, 0);
    // The sum is reported as it is, 105, and not capped at 100. Afforestation rows are summed
    // apart from it.
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ZastoupeniDrevin")), 105);
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ZastoupeniDrevinZal")), 80);
}

// ---- completing shares ---------------------------------------------------------------

TEST_F(Shares, EmptyRowsGetOnePerCentFromTheLastLargestRow)
{
    struct Case {
        std::vector<int> before;
        std::vector<int> after;
    };
    // In the first case two rows are empty, so the 60 gives 2 and becomes 58. In the last one two
    // per cents are needed but the donor has 1, so nothing is handed out, not even in part.
    const Case cases[] = {
        {{60, 40, 0, 0}, {58, 40, 1, 1}}, {{50, 50, 0}, {50, 49, 1}},  // the later of equal rows gives
        {{100}, {100}}, {{0, 0}, {0, 0}},                              // nothing to give
        {{1, 0, 0}, {1, 0, 0}},                                        // too little to give
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before));
        storey.DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        storey.ZalesneniMN()->SmazVsechnyPrvkyVMnozine();
        // Both sets get the same shares, since the two overloads have to give the same result.
        for (int s : c.before) {
            Add({"SM", s, 0, 0});
            AddRow("SM", s, 0);
        }
        Dopln1procentoDoRadkuBezZastoupeni(storey.DrevinaMN());
        Dopln1procentoDoRadkuBezZastoupeni(storey.ZalesneniMN());
        EXPECT_EQ(SharesOf(), c.after);
        std::vector<int> rows;
        for (int i = 0; i < storey.ZalesneniMN()->Count(); ++i)
            rows.push_back(storey.GetIZalesneni(i)->m_c.FZAL_DR_P);
        EXPECT_EQ(rows, c.after);
        // Exactly the changed rows are flagged: for 60, 40, 0, 0 these are the first, third and
        // fourth, while the 40 stays unflagged.
        for (int i = 0; i < int(c.before.size()); ++i)
            EXPECT_EQ(storey.GetIDrevina(i)->BylEditovan(), c.before[i] != c.after[i]) << i;
    }
}

TEST_F(Shares, AfforestationSharesFollowTheAreas)
{
    struct Case {
        std::vector<double> areas;
        std::vector<int> before;
        std::vector<int> after;
    };
    // In the first case 0.3 of 0.4 is 75 per cent and 0.1 is 25, so no correction is needed. The
    // last case adds up to 0 and must not be divided by.
    const Case cases[] = {
        {{0.3, 0.1}, {0, 0}, {75, 25}},
        // 33.3 each -> 33; the first of the largest takes the missing one.
        {{0.1, 0.1, 0.1}, {0, 0, 0}, {34, 33, 33}},
        // 0.0008 ha in all: nothing changes.
        {{0.0005, 0.0003}, {10, 20}, {10, 20}},
        {{0.0, 0.0}, {10, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.areas));
        storey.ZalesneniMN()->SmazVsechnyPrvkyVMnozine();
        for (size_t i = 0; i < c.areas.size(); ++i) AddRow("SM", c.before[i], c.areas[i]);
        ProcentaZalesneniDlePlochyZalesneni(storey.ZalesneniMN());
        std::vector<int> rows;
        for (int i = 0; i < storey.ZalesneniMN()->Count(); ++i)
            rows.push_back(storey.GetIZalesneni(i)->m_c.FZAL_DR_P);
        EXPECT_EQ(rows, c.after);
    }
}

// ---- a new species row ---------------------------------------------------------------

TEST_F(Shares, ANewRowIsAddedOnceAndOffersTheMissingShareWhenAsked)
{
    // A distinctive record number, set before the row is added, so that the link of the new row to
    // its storey can be checked.
    storey.SetRId(77);
    Add({"SM", 70, 0, 0});
    SetNabizetZast100(true);
    pridejDrevinuProKolDotAMaly(&storey);
    ASSERT_EQ(storey.DrevinaMN()->Count(), 2);
    TDrevina* d = storey.Drevina();
    EXPECT_EQ(d, storey.GetIDrevina(1));
    EXPECT_EQ(d->DR_ZKR(), S("   "));
    EXPECT_EQ(d->Vazba(), 77);
    // The missing share is 100 - 70 = 30, and the aqua mark makes it a fixed one.
    EXPECT_EQ(d->m_c.FZAST, 30);
    EXPECT_EQ(GetBarva(d, S("ZAST")), clAqua);
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());

    // A second empty row is not made: the existing one is shown.
    storey.DrevinaMN()->SetAktualniPrvek(storey.GetIDrevina(0));
    // SM was made current just before, so the call has to move the selection back to the empty
    // row.
    pridejDrevinuProKolDotAMaly(&storey);
    EXPECT_EQ(storey.DrevinaMN()->Count(), 2);
    EXPECT_EQ(storey.Drevina(), d);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, S("Prázdný dřevinný řádek existuje. Zobrazuji existujicí dřevinný řádek."));
    // Only the presence of a beep is checked, so their number may change freely.
    EXPECT_FALSE(ui.interactions(Interaction::Kind::Beep).empty());
}

TEST_F(Shares, ANewRowWithoutTheOptionHasNoShare)
{
    Add({"SM", 70, 0, 0});
    pridejDrevinuProKolDotAMaly(&storey);
    ASSERT_EQ(storey.DrevinaMN()->Count(), 2);
    EXPECT_EQ(storey.Drevina()->m_c.FZAST, 0);
    // With the option off no share is fixed, so no colour is set and the row has no marks object.
    EXPECT_EQ(MarksOf(storey.Drevina()), nullptr);
}

}  // namespace
