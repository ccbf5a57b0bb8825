// Felling volumes of a species: the thinning values by input method, the
// recorded felling areas of a storey, the regeneration-felling volumes from
// the felling area with the question held for the run, and the control
// values. Every expected number is worked by hand from the values the test
// sets (halves round to even).
#include "forest/records/fellings.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/records/colourmarks.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using dx::ui::Answer;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Decodes the literal as UTF-8, since the expected captions and messages hold Czech letters that a
// Latin-1 reading would garble.
QString S(const char* t) { return QString::fromUtf8(t); }

// Builds one stand with a single group of 2 ha and a single storey, to which each test adds its
// species. Questions and messages go to a headless ui that takes its answers from a queue and
// records what was shown, so a test can check both the result and whether the user was asked.
class Fellings : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The under-bark switch and the held answers belong to the process, not to the fixture.
        // Left over from another test they would change the volumes or suppress a question, so
        // they are reset here and again in TearDown.
        SetStockUnderBark(false);
        FellingVolumeAnswers().Reset();
        stand.PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        group = stand.PorostniSkupina();
        group->SetPropertyFloatByName(S("Plocha"), 2.0);
        group->EtazMN()->SetNovyPrvek(S("1"));
        storey = group->Etaz();
        storey->m_c.FZAKM = 8;
        storey->m_c.FETAZ_PS = 2.0;
        // ETAZ_PP is 3 ha while the group has 2 ha, so a reduced area built on the wrong one of
        // them gives a different number.
        storey->m_c.FETAZ_PP = 3.0;
    }
    void TearDown() override
    {
        SetStockUnderBark(false);
        FellingVolumeAnswers().Reset();
    }
    // A species of the storey with its stock (total and per hectare).
    TDrevina* Species(const char* code, int zasCel, int zasHa)
    {
        storey->DrevinaMN()->SetNovyPrvek(S(code));
        TDrevina* d = storey->Drevina();
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        // Enters the reduced areas as a factor of 0.6.
        d->m_c.FZAST = 60;
        d->m_c.FDR_ZAS_CEL2 = zasCel;
        d->m_c.FDR_ZAS_HA2 = zasHa;
        // Cleared after the setup writes, so that a flag found later comes from the routine under
        // test.
        d->SetBylEditovan(false);
        return d;
    }
    static void Marks(TDrevina* d, const std::vector<const char*>& blue)
    {
        // Creates the set of marks even when the list is empty, and the difference counts: a
        // species with marks but no blue one can be recomputed, while a species without the set is
        // neither fixed nor recomputable.
        d->VlastnostiMNCreate();
        for (const char* n : blue) SetBarva(d, S(n), clAqua);
    }
    // A running total over the whole test, not the number since the last call.
    int Questions() const { return int(ui.interactions(Interaction::Kind::AskFourButton).size()); }

    HeadlessUi ui;
    // Declared after ui, which it refers to, so it is destroyed first and never outlives it.
    ScopedUi scoped {ui};
    TPorost stand;
    // Both pointers are borrowed from the stand and are set anew by SetUp for each test.
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
};

// Each row sets the three thinning values, lets the marks choose the method and checks that the
// given value stays while the other two follow. A second run must then find nothing to change, so
// the recomputation is stable on its own rounded results.
TEST_F(Fellings, ThinningValuesFollowTheInputMethodOfTheBlueMarks)
{
    struct Case {
        const char* what;
        std::vector<const char*> blue;
        // False leaves the species without a set of marks, which is not the same as a set holding
        // no blue mark.
        bool marks;
        double tvP;
        int stockHa, p, n, v;  // before
        const char* method;
        int expP, expN, expV;  // after
    };
    // The edge rows show where a division or a product has no sense. A total on an area of 0 keeps
    // its 100 and gives 0 per hectare and 0 %; a per-hectare value without stock keeps its 30 and
    // gives 0 %; a negative or NaN area still gives 25 per hectare but a total of 0.
    const Case cases[] = {
        // 250 × 10 % = 25 per ha; × 1.5 ha = 37.5 → 38.
        {"no marks: percentage", {}, false, 1.5, 250, 10, 0, 0, "1", 10, 25, 38},
        {"blue percentage", {"N_ProcentoTV"}, true, 1.5, 250, 10, 99, 99, "1", 10, 25, 38},
        // 30 / 250 = 12 %; 30 × 1.5 = 45.
        {"blue per hectare", {"N_ObjemHaTV"}, true, 1.5, 250, 0, 30, 0, "2", 12, 30, 45},
        // 100 / 1.5 = 66.7 → 67 per ha; 67 / 250 = 26.8 → 27 %.
        {"blue per hectare and total: the total", {"N_ObjemHaTV", "DR_TV"}, true, 1.5, 250, 0, 30, 100, "3",
            27, 67, 100},
        {"total on no thinning area", {"DR_TV"}, true, 0, 250, 5, 30, 100, "3", 0, 0, 100},
        {"per hectare without stock", {"N_ObjemHaTV"}, true, 1.5, 0, 7, 30, 0, "2", 0, 30, 45},
        {"percentage on a negative area", {}, false, -2, 250, 10, 0, 50, "1", 10, 25, 0},
        {"percentage on an area that is no number", {}, false, std::nan(""), 250, 10, 0, 50, "1", 10, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storey->m_c.FTV_P = c.tvP;
        TDrevina* d = Species("SM", 500, c.stockHa);
        if (c.marks) Marks(d, c.blue);
        d->m_c.FN_ProcentoTV = c.p;
        d->m_c.FN_ObjemHaTV2 = c.n;
        d->m_c.FDR_TV2 = c.v;
        vypoctiTVDleZpZadTV(d);
        EXPECT_EQ(d->GetPropertyStringByName(S("ZpZadTV")), S(c.method));
        EXPECT_EQ(d->m_c.FN_ProcentoTV, c.expP);
        EXPECT_EQ(d->m_c.FN_ObjemHaTV2, c.expN);
        EXPECT_EQ(d->m_c.FDR_TV2, c.expV);
        EXPECT_TRUE(d->BylEditovan());
        // Again: nothing changes, nothing is flagged.
        d->SetBylEditovan(false);
        vypoctiTVDleZpZadTV(d);
        EXPECT_FALSE(d->BylEditovan());
        // Removes the species before the next row, which would otherwise add another record named
        // SM to the same storey.
        storey->DrevinaMN()->FreeElement(d);
    }
}

TEST_F(Fellings, TheRecordedThinningAreaRecomputesEverySpecies)
{
    TDrevina* a = Species("SM", 500, 250);
    TDrevina* b = Species("BK", 200, 100);
    a->m_c.FN_ProcentoTV = 10;
    b->m_c.FN_ProcentoTV = 20;
    // Written straight to the field, past the column routine, so nothing is recomputed yet. The
    // total stays 0 although 10 % of 250 on 1 ha would give 25, which shows that the equal write
    // below is ignored.
    storey->m_c.FTV_P = 1.0;
    storey->SetPropertyFloatByName(S("TV_P_TAX"), 1.0);  // the same area: nothing
    EXPECT_EQ(a->m_c.FDR_TV2, 0);
    EXPECT_FALSE(a->BylEditovan());
    storey->SetPropertyFloatByName(S("TV_P_TAX"), 1.5);
    EXPECT_DOUBLE_EQ(storey->m_c.FTV_P, 1.5);
    // 25 per ha × 1.5 = 37.5 → 38; 20 per ha × 1.5 = 30.
    EXPECT_EQ(a->m_c.FDR_TV2, 38);
    EXPECT_EQ(b->m_c.FDR_TV2, 30);
    EXPECT_TRUE(a->BylEditovan());
    EXPECT_TRUE(b->BylEditovan());
    EXPECT_DOUBLE_EQ(storey->GetPropertyFloatByName(S("TV_P_TAX")), 1.5);
}

// The volume is the stock per hectare of group area times the new area, plus the 30 of the TBH
// part. For 1.99 ha that is 597 + 30 = 627, cut to the stock of 600; for 2.5 ha it is 750 + 30 =
// 780 and stays. An area equal to the group's at three decimals gives the stock itself, without
// the 30. From a former area of 0 the result is the 30 alone.
TEST_F(Fellings, TheRecordedFellingAreaSetsTheSpeciesVolumes)
{
    struct Case {
        const char* what;
        double toP, x;
        int expected;  // DR_TO of a recomputable species of 600 m³, 300 m³/ha
    };
    // Group area 2 ha; TBH_P 0.2 ha at 50 %: 300 × 0.2 × 50 % = 30.
    const Case cases[] = {
        {"the whole group", 0.5, 2.0, 600},
        {"the whole group to three decimals", 0.5, 2.0004, 600},
        {"a part of the group", 0.5, 1.0, 330},  // 300 + 30
        {"no felling before", 0.0, 0.3, 30},
        {"more than the stock within the group", 0.5, 1.99, 600},  // 627 capped
        {"more than the group", 0.5, 2.5, 780},                    // 750 + 30, not capped
        {"a negative area counts as none", 0.5, -1.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storey->m_c.FTO_P = c.toP;
        storey->m_c.FTBH_P = 0.2;
        storey->m_c.FProcentoTBH = 50;
        // The three species differ only in their marks and start from the volumes 1, 2 and 3. Only
        // the one with marks and no blue one is rewritten, so the other two must still show their
        // own starting number.
        TDrevina* free = Species("SM", 600, 300);
        Marks(free, {});
        free->m_c.FDR_TO2 = 1;
        TDrevina* fixed = Species("BK", 600, 300);
        Marks(fixed, {"DR_TO"});
        fixed->m_c.FDR_TO2 = 2;
        TDrevina* unmarked = Species("JD", 600, 300);
        unmarked->m_c.FDR_TO2 = 3;
        storey->SetPropertyFloatByName(S("TO_P_TAX"), c.x);
        EXPECT_EQ(free->m_c.FDR_TO2, c.expected);
        EXPECT_TRUE(free->BylEditovan());
        EXPECT_EQ(fixed->m_c.FDR_TO2, 2);
        EXPECT_EQ(unmarked->m_c.FDR_TO2, 3);
        // The area is stored as given, even -1.0 or 2.5; counting a negative area as none concerns
        // the volumes only.
        EXPECT_DOUBLE_EQ(storey->m_c.FTO_P, c.x);
        storey->DrevinaMN()->FreeAll();
    }
}

TEST_F(Fellings, TheSameFellingAreaChangesNothing)
{
    storey->m_c.FTO_P = 0.5;
    TDrevina* d = Species("SM", 600, 300);
    Marks(d, {});
    // Not what 0.5 ha would give (600 / 2 × 0.5 = 150), so a 7 at the end proves that the volume
    // was not recomputed.
    d->m_c.FDR_TO2 = 7;
    SetTO_P_TAX(storey, 0.5);
    EXPECT_EQ(d->m_c.FDR_TO2, 7);
    EXPECT_FALSE(d->BylEditovan());
}

TEST_F(Fellings, AfforestationAreaOfAClearFellingFollowsOnlyWhenRecomputable)
{
    // No afforestation rows: the area to afforest is 0 and is written.
    storey->VlastnostiMNCreate();
    storey->m_c.FTO_P = 0.5;
    storey->m_c.FZAL_P_TAX = 0.7;
    storey->SetPropertyStringByName(S("ZAL_DRUH"), S("1"));
    // Each call passes an area different from the one before, because an unchanged area ends the
    // write before it reaches the afforestation area.
    SetTO_P_TAX(storey, 1.0);
    EXPECT_DOUBLE_EQ(storey->m_c.FZAL_P_TAX, 0.7);  // not a clear felling
    storey->SetPropertyStringByName(S("ZAL_DRUH"), S("3"));
    SetBarva(storey, S("ZAL_P_TAX"), clFuchsia);
    SetTO_P_TAX(storey, 1.5);
    EXPECT_DOUBLE_EQ(storey->m_c.FZAL_P_TAX, 0.7);  // fixed by a blue mark
    SetBarva(storey, S("ZAL_P_TAX"), clYellow);
    SetTO_P_TAX(storey, 1.2);
    EXPECT_DOUBLE_EQ(storey->m_c.FZAL_P_TAX, 0.0);
}

// Runs five species of equal stock through one call, so the method and the marks alone decide
// which of them get the 150. The second part raises the area above the group's 2 ha, where the
// method no longer matters and only a blue mark holds a volume back.
TEST_F(Fellings, VolumesFromTheFellingArea)
{
    storey->m_c.FTO_P = 0.5;
    struct Row {
        const char* code;
        const char* method;
        std::vector<const char*> blue;
        bool marks;
        int expected;  // from 600 m³ on 2 ha: 600 / 2 × 0.5 = 150
    };
    const Row rows[] = {
        {"SM", "1", {}, false, 150},                             // method 1 or 3: computed without marks
        {"JD", "3", {}, false, 150}, {"BO", "2", {}, false, 9},  // method 2 and no recomputable mark: left
        {"MD", "2", {}, true, 150},                              // method 2 with a recomputable mark
        {"BK", "3", {"DR_TO"}, true, 9},                         // blue: left
    };
    std::vector<TDrevina*> species;
    for (const Row& r : rows) {
        TDrevina* d = Species(r.code, 600, 300);
        d->SetPropertyStringByName(S("ZpZadTO"), S(r.method));
        if (r.marks) Marks(d, r.blue);
        // A value the formula does not give here, so a species that still shows it was left alone.
        d->m_c.FDR_TO2 = 9;
        species.push_back(d);
    }
    // The switch is on when the routine starts, so the expected 150 also checks that the computing
    // uses the stored volumes.
    SetStockUnderBark(true);
    DR_TOPodlePlochy(storey);
    EXPECT_TRUE(StockUnderBark());  // put back
    for (size_t i = 0; i < species.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(species[i]->m_c.FDR_TO2, rows[i].expected);
    }
    EXPECT_EQ(Questions(), 0);  // no felling method 4 to 6: no question

    // The whole group: every species not marked blue takes its whole stock.
    storey->m_c.FTO_P = 2.001;
    DR_TOPodlePlochy(storey);
    // BO, skipped in the first part for want of a recomputable mark, takes its whole stock here;
    // BK keeps its 9 because of the blue mark.
    const int whole[] = {600, 600, 600, 600, 9};
    for (size_t i = 0; i < species.size(); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(species[i]->m_c.FDR_TO2, whole[i]);
    }
}

// Follows the held answer through its states by the running number of questions. A plain no or yes
// lets the next call ask again (1, then 2), an answer for all silences the calls after it (3), and
// another felling method starts with a question of its own (4).
TEST_F(Fellings, TheVolumeQuestionIsHeldPerFellingMethodForTheRun)
{
    storey->m_c.FTO_P = 0.5;
    TDrevina* d = Species("SM", 600, 300);
    d->SetPropertyStringByName(S("ZpZadTO"), S("1"));
    storey->SetPropertyStringByName(S("TO_ZPUSOB"), S("5"));

    ui.queueAnswer(Answer::No);
    d->m_c.FDR_TO2 = 9;
    SetStockUnderBark(true);
    DR_TOPodlePlochy(storey);
    EXPECT_TRUE(StockUnderBark());  // put back after a no too
    SetStockUnderBark(false);
    EXPECT_EQ(d->m_c.FDR_TO2, 9);
    ASSERT_EQ(Questions(), 1);
    const Interaction q = ui.interactions(Interaction::Kind::AskFourButton).front();
    EXPECT_EQ(q.caption, S("Dotaz na výpočet kubíků těžby ."));
    EXPECT_TRUE(q.text.startsWith(S("Etaž :") + storey->CeleOznaceni()));
    EXPECT_TRUE(q.text.endsWith(S("Mají se vypočítat kubíky těžby je-li způsob těžby 5?")));
    EXPECT_EQ(FellingVolumeAnswers().State(5), TFellingVolumeAnswers::NoAskAgain);

    ui.queueAnswer(Answer::Yes);  // asked again
    DR_TOPodlePlochy(storey);
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(d->m_c.FDR_TO2, 150);

    ui.queueAnswer(Answer::NoToAll);
    // The yes before left 150 here, so the volume is set back to 9; otherwise a refused
    // computation could not be told from a done one.
    d->m_c.FDR_TO2 = 9;
    DR_TOPodlePlochy(storey);
    DR_TOPodlePlochy(storey);  // no further question, no volumes
    EXPECT_EQ(Questions(), 3);
    EXPECT_EQ(d->m_c.FDR_TO2, 9);

    // Method 4 has its own answer.
    storey->SetPropertyStringByName(S("TO_ZPUSOB"), S("4"));
    // The no for all given for method 5 must not silence method 4. The second call asks nothing
    // and computes from the held yes.
    ui.queueAnswer(Answer::YesToAll);
    DR_TOPodlePlochy(storey);
    DR_TOPodlePlochy(storey);
    EXPECT_EQ(Questions(), 4);
    EXPECT_EQ(d->m_c.FDR_TO2, 150);
    EXPECT_TRUE(ui.interactions(Interaction::Kind::AskFourButton).back().text.endsWith(S("těžby 4?")));

    // Method 5 still holds its no for all at this point, so the check shows that Reset clears an
    // answer given for the whole run.
    FellingVolumeAnswers().Reset();
    EXPECT_EQ(FellingVolumeAnswers().State(5), TFellingVolumeAnswers::YesAskAgain);
}

TEST_F(Fellings, AGroupWithoutAreaLeavesTheVolumeAlone)
{
    group->SetPropertyFloatByName(S("Plocha"), 0.0);
    storey->m_c.FTO_P = 0.5;
    TDrevina* d = Species("SM", 600, 300);
    d->SetPropertyStringByName(S("ZpZadTO"), S("1"));
    // The volume is divided by the group's area, so with 0 ha there is no divisor. The 9 must
    // survive instead of becoming 0 or an unbounded number.
    d->m_c.FDR_TO2 = 9;
    dopoctiTO(d);
    EXPECT_EQ(d->m_c.FDR_TO2, 9);
}

// Works through the read-only values on one species, changing its fields step by step, so later
// expectations depend on the assignments before them. Most values are read by column name, which
// checks the published column together with the function behind it.
TEST_F(Fellings, ControlAndComputedValues)
{
    storey->m_c.FTV_P = 1.5;
    storey->m_c.FVEK = 25;
    storey->m_c.FZAKM = 9;
    TDrevina* d = Species("BO", 510, 255);
    d->m_c.FTLOUSTKA = 30;
    d->m_c.FN_ProcentoTV = 10;
    d->m_c.FN_ObjemHaTV2 = 33;
    d->m_c.FDR_TV2 = 100;
    d->m_c.FDR_TO2 = 100;
    d->m_c.FZAS_TAB_HA2 = 400;
    struct Method {
        const char* method;
        int expected;
    };
    // "1": 255 / 100 × 10 = 25.5 → 26; "3": 100 / 1.5 = 66.7 → 67.
    for (const Method& m : {Method {"1", 26}, Method {"2", 33}, Method {"3", 67}, Method {"x", 33}}) {
        // An unknown method such as "x" falls back to the stored value per hectare, so it gives
        // the same 33 as method "2".
        d->SetPropertyStringByName(S("ZpZadTV"), S(m.method));
        EXPECT_EQ(d->GetPropertyLongIntByName(S("KontrolniN_ObjemHaTV")), m.expected) << m.method;
    }
    d->SetPropertyStringByName(S("ZpZadTV"), S("3"));
    // So small an area counts as none: the result is 0, not 100 / 0.0005 = 200000.
    storey->m_c.FTV_P = 0.0005;
    EXPECT_EQ(KontrolniN_ObjemHaTV(d), 0);

    // Pine (group 3) of age 25 at stocking 9: (14 × 5 + 7 × 5) / 10 = 10.5 → 10 %.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("SpocteneN_ProcentoTV")), 10);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("SpocteneN_ObjemHaTV")), 26);  // 25.5
    // This is 10 % of the whole stock of 510. The thinning area, by now 0.0005 ha, has no part in
    // it.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("SpocteneDR_TV")), 51);
    // (0.1 × 0.3 + 0.7) × 30 = 21.9 → 22.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("PrumerTloustTVzeSpoctenehoProcentaTV")), 22);
    // 100 / 510 = 0.196: (0.0588 + 0.7) × 30 = 22.76 → 23.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("PrumerTloustTV")), 23);
    d->m_c.FDR_TV2 = 50;
    d->m_c.FDR_ZAS_CEL2 = 500;
    EXPECT_EQ(PrumerTloustTV(d), 22);  // (0.1 × 0.3 + 0.7) × 30 = 21.9
    // Without thinning the diameter is 0; the formula alone would give 0.7 × 30 = 21 for trees
    // that were never cut.
    d->m_c.FDR_TV2 = 0;
    EXPECT_EQ(PrumerTloustTV(d), 0);

    // 0.9 × 3 × 0.6 = 1.62 ha; 100 / 400 = 0.25.
    EXPECT_NEAR(d->GetPropertyFloatByName(S("RedukovanaPlocha")), 1.62, 1e-12);
    EXPECT_DOUBLE_EQ(d->GetPropertyFloatByName(S("RedukovanaPlochaDrevT0")), 0.25);
    // A second species with a felled volume but no table stock. It must add 0 to the storey's sum,
    // which stays 0.25, instead of dividing 30 by 0.
    TDrevina* other = Species("SM", 0, 0);
    other->m_c.FDR_TO2 = 30;
    other->m_c.FZAS_TAB_HA2 = 0;  // no table stock: 0
    EXPECT_DOUBLE_EQ(RedukovanaPlochaDrevT0(other), 0);
    EXPECT_DOUBLE_EQ(storey->GetPropertyFloatByName(S("RedukovanaPlochaT0")), 0.25);

    // Without code lists there is no growth table: every increment is 0.
    for (const char* n : {"BeznyPrirTab", "PMPTab", "CPPTab", "BeznyPrirSkut", "PMPSkut", "DR_PMP", "CPPSkut",
             "DR_CPP", "DR_CBP"})
        EXPECT_EQ(d->GetPropertyLongIntByName(S(n)), 0) << n;
}

// DR_CBP reads as the computed, capped increment but writes into the stored field. That is why the
// value written through it is read back as ffDR_CBP, the name that gives the stored number.
TEST_F(Fellings, TheStoredIncrementIsWrittenThroughEitherName)
{
    TDrevina* d = Species("SM", 0, 0);
    d->SetPropertyLongIntByName(S("DR_CBP"), 17);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("ffDR_CBP")), 17);
    d->SetPropertyLongIntByName(S("ffDR_CBP"), 18);
    EXPECT_EQ(d->m_c.FDR_CBP, 18);
}

// Increments from a small growth table in the program-wide code lists.
class Increments : public Fellings {
protected:
    void SetUp() override
    {
        Fellings::SetUp();
        RegisterCodeListClasses();
        SetCurrentForestUnit(nullptr);
        // Owned by the fixture; the program-wide setting gets only the pointer, so TearDown must
        // clear that setting before it deletes the container.
        m_container = new tciselnik_TB();
        SetCislenikP(m_container);
        using dx::tables::TFieldDef;
        using dx::tables::TFieldType;
        const auto integer = [](const char* n) { return TFieldDef {S(n), TFieldType::ftInteger, 0, false}; };
        m_table = std::make_unique<dx::tables::TTable>();
        m_table->SetDatabaseName(m_dir.path());
        m_table->SetTableName(S("RustTab.DB"));
        // The rows are filled by field position, so the order of these definitions and the order
        // of the values in each row must agree.
        m_table->SetFieldDefs(
            {{S("DR_ZKR"), TFieldType::ftString, 3, false}, integer("BONITA"), integer("VEK"),
                integer("VEK_PRED"), integer("BEZNPRIR"), integer("Z_HR_H"), integer("CELKPROD")});
        // VEK_PRED is part of the key because each species has two rows that are equal in the
        // other three key fields.
        m_table->CreateTable(
            {{QString(), S("DR_ZKR;BONITA;VEK;VEK_PRED"), dx::tables::ixPrimary, QString()}});
        m_table->Open();
        // Spruce of site class 28 and beech of 30 at the decade 40.
        const QVariantList rows[] = {{S("BK"), 30, 40, 45, 900, 0, 0}, {S("BK"), 30, 40, 100, 0, 0, 0},
            {S("SM"), 28, 40, 45, 12, 0, 0}, {S("SM"), 28, 40, 100, 0, 800, 1000}};
        for (const QVariantList& row : rows) {
            m_table->Append();
            for (qsizetype i = 0; i < row.size(); ++i) m_table->Fields(int(i)).SetValue(row[i]);
            m_table->Post();
        }
        m_table->Close();
        // The lists get a bare pointer while m_table keeps the ownership, so the entry must be
        // replaced before the table goes.
        GlobalniCiselnik()->Set(TCodeList::TB_RustTab, m_table.get());
        // Age 45 picks the row with VEK_PRED 45, which carries the current increment, and rotation
        // 100 picks the other one, which carries the two yields behind the mean increments.
        storey->m_c.FVEK = 45;
        storey->m_c.FOBMYTI = 100;
        storey->m_c.FZAKM = 9;
        storey->m_c.FETAZ_PP = 2.5;
    }
    void TearDown() override
    {
        // Takes the table out while the container still exists and before the fixture destroys
        // m_table; the container follows once nothing program-wide points to it.
        GlobalniCiselnik()->Set(TCodeList::TB_RustTab, TMujTFDQueryTTable());
        SetCislenikP(nullptr);
        delete m_container;
        Fellings::TearDown();
    }
    // Declared before m_table, so the table object is destroyed first and the directory with its
    // files is removed after it.
    QTemporaryDir m_dir;
    tciselnik_TB* m_container = nullptr;
    std::unique_ptr<dx::tables::TTable> m_table;
};

TEST_F(Increments, GrowthTableIncrementsOfTheReducedArea)
{
    TDrevina* d = Species("SM", 400, 160);
    d->SetPropertyLongIntByName(S("BON_A"), 28);
    // Reduced area 0.9 × 2.5 × 0.6 = 1.35 ha; per hectare 12 current, mean
    // 800 / 100 = 8 and 1000 / 100 = 10.
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"BeznyPrirTab", 12}, {"PMPTab", 8}, {"CPPTab", 10}, {"BeznyPrirSkut", 16},  // 16.2
        {"PMPSkut", 11}, {"DR_PMP", 11},                                                      // 10.8
        {"CPPSkut", 14}, {"DR_CPP", 14},                                                      // 13.5 → 14
        {"DR_CBP", 16}};
    for (const auto& c : cases) EXPECT_EQ(d->GetPropertyLongIntByName(S(c.name)), c.expected) << c.name;
    // Without stock there is no current increment.
    d->m_c.FDR_ZAS_CEL2 = 0;
    EXPECT_EQ(BeznyPrirSkut(d), 0);
    // The loop also read DR_CBP, and 16 is far below 1000, so no report may have been made.
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(Increments, ACurrentIncrementOf1000OrMoreIsReportedAndCapped)
{
    TDrevina* d = Species("BK", 400, 160);
    d->SetPropertyLongIntByName(S("BON_A"), 30);
    // The uncapped value comes back without a report. The single message expected below therefore
    // belongs to the one read of DR_CBP.
    EXPECT_EQ(BeznyPrirSkut(d), 1215);  // 900 × 1.35
    EXPECT_EQ(d->GetPropertyLongIntByName(S("DR_CBP")), 999);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().text, S("Ve dřevině ") + d->CeleOznaceni() + S(" příliš velký CBP."));
    d->m_c.FDR_CBP = 5;  // the stored value is kept apart
    EXPECT_EQ(d->GetPropertyLongIntByName(S("ffDR_CBP")), 5);
}

}  // namespace
