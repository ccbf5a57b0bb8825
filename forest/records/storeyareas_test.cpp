// Storey areas that follow the stand-group area, the afforestation area of
// a storey, species areas, stand areas and felling areas from a felling map.
//
// Every expected area is worked by hand: an area is Round(x × 100) / 100
// with halves to even, so e.g. 1.25 ha × 60 % = 75 -> 0.75 ha.
#include "forest/records/storeyareas.h"

#include "forest/records/colourmarks.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dx::ui::Answer;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Decodes the literal as UTF-8, which the Czech captions and messages compared below need for
// their accented letters.
QString S(const char* t) { return QString::fromUtf8(t); }

// Gives a record the mark that keeps a value fixed when the group's area changes. The marks are
// created first so that there is something to colour; clAqua is the colour the header calls blue.
// Call it before the area write, because that write derives the storey flags from the marks.
void Blue(TObecnyLesniPrvek* r, const char* property)
{
    VlastnostiMNCreateKdyzNejsou(r);
    SetBarva(r, S(property), clAqua);
}

// A stored compartment 12 with sub-compartment a, stand 1 and one stand
// group "1" of area 2.0 ha, its storeys added by the tests.
class StoreyAreas : public ::testing::Test {
protected:
    // Builds the tree from the compartment down to one stand group. The answers are reset here
    // because they are held for the whole program run, so an earlier test's reply could otherwise
    // suppress a question.
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        ResetStoreyAreaAnswers();
        compartment.DilecMN()->SetNovyPrvek(S("a"));
        TDilec* d = compartment.Dilec();
        d->PorostMN()->SetNovyPrvek(S("1"));
        TPorost* p = d->Porost();
        p->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        group = p->PorostniSkupina();
        // Set in the field, not through PSK_P_TAX, so that StaraPlocha stays untouched and nothing
        // is propagated while the tree is being built.
        group->m_cPlosny.FPlocha = 2.0;
    }
    // Puts the module-wide answers back so that a "no to all" given here does not reach tests that
    // run later in the same process.
    void TearDown() override { ResetStoreyAreaAnswers(); }

    // A storey of the group with its area, share of the group and stocking;
    // age 60 (no clearing).
    TEtaz* Storey(double etazPS, int podil, int zakm = 8)
    {
        // Storeys are named by count + 1, so the first is "1", the second "2". The fields are
        // filled directly, which lets a test start from areas and shares that do not fit together.
        TEtazMN* es = group->EtazMN();
        es->SetNovyPrvekVzdy(QString::number(es->Count() + 1));
        TEtaz* e = es->At(es->Count() - 1);
        e->m_c.FETAZ_PS = etazPS;
        e->m_c.FPODIL_ET = podil;
        e->m_c.FZAKM = zakm;
        e->m_c.FVEK = 60;
        // Cleared after the set-up, so that an edited flag found later comes from the call being
        // tested.
        e->SetBylEditovan(false);
        return e;
    }
    // Adds an afforestation row with a share in percent and an area in hectares. The two are
    // independent here: the area is not derived from the share, so a test can see whether a write
    // redistributes it. The edited flag is cleared for the same reason as in Storey.
    static TZalesneni* Row(TEtaz* e, int share, double area)
    {
        TZalesneniMN* zs = e->ZalesneniMN();
        zs->SetNovyPrvekVzdy(QString::number(zs->Count()));
        TZalesneni* z = zs->At(zs->Count() - 1);
        z->m_c.FZAL_DR_P = share;
        z->m_c.FZAL_P = area;
        z->SetBylEditovan(false);
        return z;
    }
    // Adds a species with its code and its share in percent. It is static and takes the storey as
    // an argument, so it also serves storeys that belong to no group.
    static TDrevina* Species(TEtaz* e, const char* code, int zast)
    {
        TDrevinaMN* ds = e->DrevinaMN();
        ds->SetNovyPrvekVzdy(QString::number(ds->Count()));
        TDrevina* d = ds->At(ds->Count() - 1);
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        d->m_c.FZAST = zast;
        return d;
    }
    static std::vector<double> Areas(TEtaz* e)
    {
        std::vector<double> v;
        for (int i = 0; i < e->ZalesneniMN()->Count(); ++i) v.push_back(e->GetIZalesneni(i)->m_c.FZAL_P);
        return v;
    }
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }

    // Must stay declared before scoped, which is built from it; members are destroyed in reverse
    // order, so scoped goes first and never outlives the object it refers to.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TOddeleni compartment;
    // Points into the compartment's tree and is not owned by the fixture; it is valid as long as
    // compartment keeps its stand.
    TPorostniSkupina* group = nullptr;
};

// Areas compared row by row (floating-point sums of hundredths).
void ExpectAreas(const std::vector<double>& got, const std::vector<double>& want)
{
    // A size mismatch leaves this helper before the loop can index past the end of got. The
    // calling test still carries on with its next statement.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "row " << i;
}

// ---- species areas -----------------------------------------------------------------

TEST_F(StoreyAreas, SpeciesAreasAddUpToTheStandArea)
{
    struct Case {
        double etazPP;
        std::vector<int> shares;
        std::vector<double> areas;
    };
    const Case cases[] = {
        {1.23, {60, 40}, {0.74, 0.49}},            // 73.8 -> 74, 49.2 -> 49
        {1.25, {50, 50}, {0.63, 0.62}},            // 62.5 -> 62 twice; the first takes 0.01
        {1.0, {20, 50, 30}, {0.2, 0.5, 0.3}},      // exact
        {0.07, {34, 33, 33}, {0.03, 0.02, 0.02}},  // 2.38, 2.31, 2.31 -> 0.02 each; 0.01 to the first largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etazPP);
        TEtaz e;
        e.m_c.FETAZ_PP = c.etazPP;
        for (int s : c.shares) Species(&e, "SM", s);
        // Read through the column: reading recomputes the storey's species.
        std::vector<double> got;
        // With several species the distribution runs once per read, so it has to start again from
        // the shares each time. Adding the remainder to an earlier result would make the areas
        // drift between the first read and the last.
        for (int i = 0; i < e.DrevinaMN()->Count(); ++i)
            got.push_back(e.GetIDrevina(i)->GetPropertyFloatByName(S("PLOCHA_DREVINY")));
        ExpectAreas(got, c.areas);
    }
}

TEST_F(StoreyAreas, SpeciesAreaTextHasTwoDecimalsAndAPoint)
{
    TEtaz e;
    e.m_c.FETAZ_PP = 1.5;
    TDrevina* d = Species(&e, "SM", 100);
    EXPECT_EQ(d->GetPropertyStringByName(S("PLOCHA_DREVINY_XML")), S("1.50"));
    // Writing stores the value (a species outside a storey keeps it).
    TDrevina loose;
    // The blanks around the number are dropped before conversion, so " 0.37 " is stored as 0.37.
    loose.SetPropertyStringByName(S("PLOCHA_DREVINY_XML"), S(" 0.37 "));
    EXPECT_DOUBLE_EQ(loose.m_c.FPLOCHA_DREVINY, 0.37);
}

// ---- afforestation area ----------------------------------------------------------------

TEST_F(StoreyAreas, AfforestationAreaIsSplitByShareAndTheLargestTakesTheRest)
{
    TEtaz* e = Storey(1.0, 100);
    Row(e, 34, 0.0);
    Row(e, 33, 0.35);
    Row(e, 33, 0.0);
    // 1.05: 0.36 (35.7), 0.35 (34.65), 0.35; sum 1.06; the first ends at 0.35.
    e->SetPropertyFloatByName(S("ZAL_P"), 1.05);
    ExpectAreas(Areas(e), {0.35, 0.35, 0.35});
    // The storey's area is also readable as ZAL_P_ETAZ: 3 × 0.35 = 1.05. The tolerance allows for
    // adding hundredths in binary floating point.
    EXPECT_NEAR(e->GetPropertyFloatByName(S("ZAL_P_ETAZ")), 1.05, 1e-9);
    EXPECT_TRUE(e->GetIZalesneni(0)->BylEditovan());
    EXPECT_FALSE(e->GetIZalesneni(1)->BylEditovan());  // 0.35 before
    EXPECT_TRUE(e->GetIZalesneni(2)->BylEditovan());

    TEtaz empty;
    // With no rows there is nowhere to keep the area, so the write leaves no trace and the sum
    // stays 0.
    SetPlochaZalesneni(&empty, 1.0);  // no rows: nothing
    EXPECT_EQ(PlochaZalesneni(&empty), 0.0);
}

TEST_F(StoreyAreas, TheRecordedAfforestationAreaDistributesByTheSumOfShares)
{
    struct Case {
        const char* what;
        std::vector<int> shares;
        std::vector<double> after;
    };
    // Both rows start at 0.1 ha, so an unchanged 0.1 shows that the write left them alone. In the
    // second case the shares add up to 60, giving 0.4 + 0.2 = 0.6 of the 1.0 ha written; the
    // missing 0.4 is not handed to any row.
    const Case cases[] = {
        {"shares add up to 0", {0, 0}, {0.1, 0.1}},
        {"below 100: share of x, no remainder", {40, 20}, {0.4, 0.2}},
        {"exactly 100", {70, 30}, {0.7, 0.3}},
        {"above 100", {70, 40}, {0.1, 0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEtaz e;
        for (int s : c.shares) Row(&e, s, 0.1);
        e.SetPropertyFloatByName(S("ZAL_P_TAX"), 1.0);
        // The recorded area is stored whatever the shares add up to, so it can differ from the
        // rows' sum.
        EXPECT_DOUBLE_EQ(e.m_c.FZAL_P_TAX, 1.0);
        ExpectAreas(Areas(&e), c.after);
    }
    // Read: the recorded value above 0.001 ha, otherwise the rows' sum.
    TEtaz e;
    Row(&e, 50, 0.25);
    Row(&e, 50, 0.5);
    // 0.0005 is below the 0.001 ha limit and counts as not recorded, so the read falls back to
    // 0.25 + 0.5 = 0.75.
    e.m_c.FZAL_P_TAX = 0.0005;
    EXPECT_NEAR(e.GetPropertyFloatByName(S("ZAL_P_TAX")), 0.75, 1e-12);
    // Above the limit the recorded 0.6 wins, although the rows still add up to 0.75.
    e.m_c.FZAL_P_TAX = 0.6;
    EXPECT_DOUBLE_EQ(e.GetPropertyFloatByName(S("ZAL_P_TAX")), 0.6);
}

TEST_F(StoreyAreas, TheRowOfTheLargestAreaMakesTheRowsMatchTheRecordedArea)
{
    TEtaz e;
    Row(&e, 40, 0.3);
    TZalesneni* big = Row(&e, 60, 0.5);
    e.m_c.FZAL_P_TAX = 1.0;
    // The shares add up to 100 and the rows to 0.8, so the larger row takes the missing 1.0 - 0.8
    // = 0.2 and goes from 0.5 to 0.7. The other row is not touched.
    upravPlochuZalesneni(&e);
    ExpectAreas(Areas(&e), {0.3, 0.7});
    EXPECT_TRUE(big->BylEditovan());
    // Shares not adding up to 100: nothing.
    TEtaz f;
    Row(&f, 40, 0.3);
    Row(&f, 50, 0.5);
    f.m_c.FZAL_P_TAX = 1.0;
    upravPlochuZalesneni(&f);
    ExpectAreas(Areas(&f), {0.3, 0.5});
}

// ---- the group's area ---------------------------------------------------------------

TEST_F(StoreyAreas, AGroupAreaAtOrBelowATenthOfAnAreIsIgnored)
{
    TEtaz* e = Storey(2.0, 100);
    // A value unlike any other here, so that an ignored write which still overwrote the previous
    // area would show.
    group->m_cPlosny.FStaraPlocha = 1.7;
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 0.0005);
    // Exactly at the limit: the area must be greater than 0.001, so 0.001 itself is refused.
    group->SetPropertyFloatByName(S("PSK_P"), 0.001);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FPlocha, 2.0);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FStaraPlocha, 1.7);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 2.0);
    group->SetPropertyFloatByName(S("PSK_P"), 0.5);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FPlocha, 0.5);
    EXPECT_DOUBLE_EQ(group->GetPropertyFloatByName(S("PSK_P_TAX")), 0.5);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 2.0);  // PSK_P alone propagates nothing
}

TEST_F(StoreyAreas, OneStoreyTakesTheNewArea)
{
    TEtaz* e = Storey(2.0, 80);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 2.5);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FStaraPlocha, 2.0);
    // A storey that is alone takes the whole new area. Its share of 80 is neither applied, which
    // would give 2.0, nor corrected to 100.
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 2.5);
    EXPECT_EQ(e->m_c.FPODIL_ET, 80);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PP, 2.5);
    EXPECT_TRUE(e->m_c.FETAZ_PSMenit);
    EXPECT_TRUE(e->BylEditovan());
    EXPECT_TRUE(group->BylEditovan());
}

TEST_F(StoreyAreas, SeveralStoreysShareTheNewAreaByTheirShares)
{
    TEtaz* a = Storey(1.2, 60, 8);
    TEtaz* b = Storey(0.8, 40, 6);
    // The storey areas come first, 60 % and 40 % of 1.25, because the stand areas are then
    // weighted by stocking × the new ETAZ_PS. The rounded stand areas 0.83 + 0.42 already make
    // 1.25, so no difference is left to give to the largest.
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 1.25);
    EXPECT_DOUBLE_EQ(a->m_c.FETAZ_PS, 0.75);
    EXPECT_DOUBLE_EQ(b->m_c.FETAZ_PS, 0.5);
    // Stand areas by stocking: W = 8 × 0.75 + 6 × 0.5 = 9;
    // 0.75 × 1.25 × 8 / 9 = 0.8333 -> 0.83, 0.5 × 1.25 × 6 / 9 = 0.4167 -> 0.42.
    EXPECT_NEAR(a->m_c.FETAZ_PP, 0.83, 1e-9);
    EXPECT_NEAR(b->m_c.FETAZ_PP, 0.42, 1e-9);
}

TEST_F(StoreyAreas, AFixedStoreyAreaSetsItsShareAndTheShareMarkTurnsYellow)
{
    TEtaz* a = Storey(0.3, 10);
    Blue(a, "ETAZ_PS");
    Blue(a, "PODIL_ET");
    TEtaz* b = Storey(1.7, 90);
    // With both values blue the area write keeps the area and recomputes the share, 0.3 / 1.2 = 25
    // %, turning that mark yellow. ETAZ_PSzPSK_P called by itself treats the same pair
    // differently: it reports the storey and leaves it alone.
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 1.2);
    EXPECT_DOUBLE_EQ(a->m_c.FETAZ_PS, 0.3);
    EXPECT_EQ(a->m_c.FPODIL_ET, 25);
    EXPECT_EQ(GetBarva(a, S("PODIL_ET")), clYellow);
    EXPECT_DOUBLE_EQ(b->m_c.FETAZ_PS, 1.08);  // 1.2 × 90 = 108
}

TEST_F(StoreyAreas, FellingPartialFellingAndAfforestationFollowTheStorey)
{
    TEtaz* e = Storey(2.0, 100);
    e->m_c.FPRO_P = 0.5;
    e->m_c.FTV_P = 1.0;
    e->m_c.FTO_P = 0.4;
    e->m_c.FTBH_P = 0.2;
    // The rows add up to 0.24 + 0.16 = 0.40, the same as TO_P. That equality is what ties the
    // afforestation to the felling area, so it has to be judged against the old TO_P, not the new
    // one.
    Row(e, 60, 0.24);
    Row(e, 40, 0.16);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 2.5);
    EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, 0.62);  // 0.5 / 2 × 2.5 × 100 = 62.5 -> 62 (halves to even)
    EXPECT_DOUBLE_EQ(e->m_c.FTV_P, 1.25);
    // TO keeps its share of the group: 0.4 / 2.0 = 0.2 of 2.5 = 0.5.
    EXPECT_NEAR(e->m_c.FPodil_TO_P, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 0.5);
    // The afforestation equalled the felling area and follows it: 0.4 / 0.4 × 0.5.
    ExpectAreas(Areas(e), {0.3, 0.2});
    EXPECT_NEAR(e->m_c.FZAL_P_TAX, 0.5, 1e-9);
    // 0.2 / 2.0 × 2.5 = 0.25.
    EXPECT_DOUBLE_EQ(e->m_c.FTBH_P, 0.25);
}

TEST_F(StoreyAreas, TheAfforestationFollowsTheGroupOrTheFellingItEqualled)
{
    // One storey; the group goes from 2.0 to 2.5 ha and the felling area
    // from 0.4 to 0.5 ha (its share 0.2 of the group).
    struct Case {
        const char* what;
        std::vector<double> rows;  // two rows of 50 % each
        bool fixed;
        std::vector<double> after;
        double recorded;
    };
    // The rows' sum decides which area they follow: 2.0 matches the group, 0.4 the felling, 0.6
    // neither. Where the area may follow, the recorded ZAL_P_TAX ends as the rows' sum, even when
    // the rows stay as they were (0.6). For the fixed storey it keeps its initial 0.
    const Case cases[] = {
        {"equal to the group's old area: the new area", {1.0, 1.0}, false, {1.25, 1.25}, 2.5},
        {"equal to the old felling area: the new one", {0.2, 0.2}, false, {0.25, 0.25}, 0.5},
        {"equal to neither: stays", {0.3, 0.3}, false, {0.3, 0.3}, 0.6},
        {"fixed: stays", {1.0, 1.0}, true, {1.0, 1.0}, 0.0},
        {"none", {}, false, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left a storey behind and the group at 2.5 ha. Without this reset the
        // next write would go from 2.5 to 2.5 and nothing would have to follow.
        group->EtazMN()->SmazVsechnyPrvkyVMnozine();
        group->m_cPlosny.FPlocha = 2.0;
        TEtaz* e = Storey(2.0, 100);
        e->m_c.FTO_P = 0.4;
        for (double a : c.rows) Row(e, 50, a);
        if (c.fixed) Blue(e, "ZAL_P_TAX");
        group->SetPropertyFloatByName(S("PSK_P_TAX"), 2.5);
        EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 0.5);
        ExpectAreas(Areas(e), c.after);
        EXPECT_NEAR(e->m_c.FZAL_P_TAX, c.recorded, 1e-9);
    }
}

TEST_F(StoreyAreas, AFixedFellingVolumeIsNoLongerDerivedFromTheArea)
{
    TEtaz* e = Storey(2.0, 100);
    TDrevina* fixed = Species(e, "SM", 60);
    fixed->Texts().Set(TDrevina_FZpZadTO, S("3"));
    Blue(fixed, "DR_TO");
    TDrevina* free = Species(e, "BK", 40);
    free->Texts().Set(TDrevina_FZpZadTO, S("3"));
    // A blue DR_TO fixes the species' felling, so its ZpZadTO goes from "3" to "2". The unmarked
    // species keeps "3" and goes on following the area.
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 2.5);
    EXPECT_EQ(fixed->Texts().Get(TDrevina_FZpZadTO), S("2"));
    EXPECT_EQ(free->Texts().Get(TDrevina_FZpZadTO), S("3"));
    EXPECT_TRUE(ui.interactions(Interaction::Kind::AskFourButton).empty());  // TO_P_TAX is not fixed
}

TEST_F(StoreyAreas, FixedAreasDoNotFollow)
{
    TEtaz* e = Storey(2.0, 100);
    e->m_c.FPRO_P = 0.5;
    e->m_c.FTV_P = 1.0;
    e->m_c.FTBH_P = 0.2;
    // These are the marks the flags are read from. The write sets the flags itself, so colouring
    // the values beforehand is enough to hold all four areas at their old size.
    for (const char* p : {"ETAZ_PS", "PRO_P", "TV_P_TAX", "TBH_P_TAX"}) Blue(e, p);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 2.5);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 2.0);
    EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, 0.5);
    EXPECT_DOUBLE_EQ(e->m_c.FTV_P, 1.0);
    EXPECT_DOUBLE_EQ(e->m_c.FTBH_P, 0.2);
    EXPECT_FALSE(e->m_c.FETAZ_PSMenit);
    EXPECT_FALSE(e->m_c.FPRO_PMenit);
}

TEST_F(StoreyAreas, AZeroPreviousAreaIsReportedUntilTheUserSaysNo)
{
    TEtaz* e = Storey(1.0, 100);
    group->m_cPlosny.FPlocha = 0;  // previous area 0
    // One reply is queued for the first notice. "Yes" means go on reporting; it does not make the
    // storeys follow, so ETAZ_PS stays 1.0.
    ui.queueYesNo(true);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 1.5);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.0);
    auto q = ui.interactions(Interaction::Kind::AskYesNo);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].caption, S("Oznámení nulové plochy."));
    EXPECT_EQ(q[0].text,
        S("U skupiny ") + group->CeleOznaceni()
            + S(" je plocha skupiny rovna 0. Pravděpodobně chyba v P0110.\n"
                "Má se tento fakt oznamovat i u dalších porostních skupin ?"));
    EXPECT_TRUE(StoreyAreaAnswers().zeroAreaNotice);
    // "Ne": no further notices for the rest of the run.
    group->m_cPlosny.FPlocha = 0;
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 1.5);
    EXPECT_FALSE(StoreyAreaAnswers().zeroAreaNotice);
    group->m_cPlosny.FPlocha = 0;
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 1.5);
    // Three writes from a zero area give two questions: the "no" to the second one silences the
    // third.
    EXPECT_EQ(ui.interactions(Interaction::Kind::AskYesNo).size(), 2u);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.0);
}

TEST_F(StoreyAreas, AFixedFellingAreaWithFellingByAreaAsksOnceForAll)
{
    TEtaz* a = Storey(1.0, 50);
    TEtaz* b = Storey(1.0, 50);
    for (TEtaz* e : {a, b}) {
        e->m_c.FTO_P = 0.4;
        Blue(e, "TO_P_TAX");
        Species(e, "SM", 100)->Texts().Set(TDrevina_FZpZadTO, S("3"));
    }
    // A single reply serves two storeys. The first storey asks, and its "no to all" is kept and
    // applied to the second without asking again.
    ui.queueAnswer(Answer::NoToAll);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 3.0);
    const auto q = ui.interactions(Interaction::Kind::AskFourButton);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].caption, S("Dotaz na změnu těž.plochy."));
    EXPECT_EQ(q[0].text,
        S("V etáži ") + a->CeleOznaceni()
            + S(" je plocha TO modrá, ale zpZadTO je 3.\nMá se plocha to změnit?"));
    // After "no" the area is held and the species are brought into line with it: ZpZadTO goes from
    // "3" to "2" and DR_TO is marked blue, so the felling no longer depends on the area.
    for (TEtaz* e : {a, b}) {
        EXPECT_FALSE(e->m_c.FTO_PMenit);
        EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 0.4);
        EXPECT_EQ(e->GetIDrevina(0)->Texts().Get(TDrevina_FZpZadTO), S("2"));
        EXPECT_EQ(GetBarva(e->GetIDrevina(0), S("DR_TO")), clAqua);
    }
    EXPECT_TRUE(StoreyAreaAnswers().regenerationAreaForAll);
}

TEST_F(StoreyAreas, AYesToTheFellingAreaQuestionLetsTheAreaFollow)
{
    TEtaz* e = Storey(2.0, 100);
    e->m_c.FTO_P = 0.4;
    Blue(e, "TO_P_TAX");
    Species(e, "SM", 100)->Texts().Set(TDrevina_FZpZadTO, S("3"));
    // A plain "yes" holds for this storey and is not remembered. It unfixes the felling area by
    // turning its mark yellow, and the area then follows in the same write.
    ui.queueAnswer(Answer::Yes);
    group->SetPropertyFloatByName(S("PSK_P_TAX"), 3.0);
    EXPECT_TRUE(e->m_c.FTO_PMenit);
    EXPECT_EQ(GetBarva(e, S("TO_P_TAX")), clYellow);
    EXPECT_DOUBLE_EQ(e->m_c.FTO_P, 0.6);  // 0.2 of 3.0
    EXPECT_FALSE(StoreyAreaAnswers().regenerationAreaForAll);
}

TEST_F(StoreyAreas, StoreyAreaOrShareFromTheGroup)
{
    TEtaz* a = Storey(0.5, 10);
    Blue(a, "ETAZ_PS");
    TEtaz* b = Storey(0.9, 45);
    TEtaz* c = Storey(0.7, 30);
    Blue(c, "ETAZ_PS");
    Blue(c, "PODIL_ET");
    // Called directly, so the group's current 2.0 ha is used and no previous area is involved. The
    // three storeys cover the cases: area fixed, nothing fixed, both fixed.
    ETAZ_PSzPSK_P(group);
    EXPECT_EQ(a->m_c.FPODIL_ET, 25);         // 0.5 / 2.0
    EXPECT_DOUBLE_EQ(b->m_c.FETAZ_PS, 0.9);  // 45 × 2.0 = 90
    EXPECT_DOUBLE_EQ(c->m_c.FETAZ_PS, 0.7);
    EXPECT_EQ(c->m_c.FPODIL_ET, 30);
    EXPECT_EQ(Messages(),
        QStringList {
            S("U etáže ") + c->CeleOznaceni() + S(" je modrá jak ETAZ_PS tak PODIL_ET. Nebude nic měměno.")});
}

TEST_F(StoreyAreas, StoreysBesideTheOthersKeepTheirAreaAsStandArea)
{
    TEtaz* a = Storey(1.0, 50, 8);
    TEtaz* b = Storey(0.5, 25, 4);
    // The storey beside the others is left out of the weighting, and its 0.5 ha is taken off the
    // group's 2.0 before the rest is shared.
    b->SetPropertyStringByName(S("EtVedle"), S("A"));
    TDrevina* d = Species(a, "SM", 100);
    TZalesneni* z = Row(a, 100, 0.1);
    ETAZ_PPzPSK_PdleQVT(group);
    // F = 0.5, W = 8 × 1.0: 1.0 × 1.5 × 8 / 8 = 1.5.
    EXPECT_DOUBLE_EQ(a->m_c.FETAZ_PP, 1.5);
    EXPECT_DOUBLE_EQ(b->m_c.FETAZ_PP, 0.5);
    // The list's element type is spelled out because the five pointers have different types, from
    // which no common one could be deduced.
    for (TObecnyLesniPrvek* r : std::initializer_list<TObecnyLesniPrvek*> {group, a, b, d, z})
        EXPECT_TRUE(r->BylEditovan());
}

TEST_F(StoreyAreas, TheLargestStandAreaTakesTheRoundingDifference)
{
    // Three equal storeys of 2.0 ha: 0.6667 -> 0.67 each, sum 2.01.
    TEtaz* a = Storey(1.0, 0, 5);
    TEtaz* b = Storey(1.0, 0, 5);
    TEtaz* c = Storey(1.0, 0, 5);
    // The shares of 0 play no part; the weights are 5 × 1.0 for each storey. The sum of 2.01 is
    // 0.01 too much, and among equally large areas the first one gives it up.
    ETAZ_PPzPSK_PdleQVT(group);
    EXPECT_NEAR(a->m_c.FETAZ_PP, 0.66, 1e-9);
    EXPECT_NEAR(b->m_c.FETAZ_PP, 0.67, 1e-9);
    EXPECT_NEAR(c->m_c.FETAZ_PP, 0.67, 1e-9);
}

TEST_F(StoreyAreas, AreaQualityTakesTheMapOrTheCadastralAreaAndPutsBackAZero)
{
    TEtaz* e = Storey(2.0, 100);
    group->m_cPlosny.FPlocha0 = 3.456;
    group->m_cPlosny.FVymera = 1.234;
    // Quality 2 is above 1 and so takes Plocha0, 3.456 -> 3.46. Quality 1 below takes Vymera,
    // 1.234 -> 1.23.
    group->SetPropertyLongIntByName(S("PSK_KVAL_Vypocet"), 2);
    EXPECT_EQ(group->m_cPlosny.FKVAL_P, 2);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FStaraPlocha, 2.0);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FPlocha, 3.46);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 3.46);
    group->SetPropertyLongIntByName(S("PSK_KVAL_BezVypoctu"), 1);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FPlocha, 1.23);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.23);
    // A quality whose area is 0 keeps the previous area.
    group->m_cPlosny.FVymera = 0;
    // Quality 0 also reads Vymera, which is now 0. The area falls under 0.001, so the 1.23 from
    // the previous write is put back and the storeys are not recomputed.
    group->SetPropertyLongIntByName(S("PSK_KVAL_Vypocet"), 0);
    EXPECT_DOUBLE_EQ(group->m_cPlosny.FPlocha, 1.23);
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.23);
}

TEST_F(StoreyAreas, FlagsFromMarksAndFromAreas)
{
    TEtaz* a = Storey(2.0, 100);
    a->m_c.FPRO_P = 2.0;
    a->m_c.FTV_P = 1.0;
    Row(a, 100, 2.0);
    // The leading blank is deliberate: " 3" has to count as "3" for TO_PMenit.
    Species(a, "SM", 100)->Texts().Set(TDrevina_FZpZadTO, S(" 3"));
    // Flags from the areas: ETAZ_PS, PRO_P and the afforestation row equal the group's 2.0 ha and
    // follow, while TV_P at 1.0 does not.
    nastavZdaMenitPlochy(&compartment);
    EXPECT_TRUE(a->m_c.FETAZ_PSMenit);
    EXPECT_TRUE(a->m_c.FPRO_PMenit);
    EXPECT_FALSE(a->m_c.FTV_PMenit);
    EXPECT_TRUE(a->m_c.FTO_PMenit);
    EXPECT_TRUE(a->m_c.FPlochaZalesneniMenit);

    // From here the flags come from the marks and the areas no longer matter. White marks let
    // everything follow, and the blue one set afterwards takes TV_P out again.
    NastavBarvynaMenitVse(&compartment);
    EXPECT_EQ(GetBarva(a, S("TO_P_TAX")), clWhite);
    Blue(a, "TV_P_TAX");
    NastavZdaMenitPodleBarev(&compartment);
    EXPECT_TRUE(a->m_c.FETAZ_PSMenit);
    EXPECT_FALSE(a->m_c.FTV_PMenit);
    EXPECT_TRUE(a->m_c.FTO_PMenit);
}

TEST_F(StoreyAreas, FellingShareOfTheGroup)
{
    TEtaz* a = Storey(2.0, 100);
    a->m_c.FTO_P = 0.5;
    doplnPodil_TO_P(&compartment);
    EXPECT_DOUBLE_EQ(a->m_c.FPodil_TO_P, 0.25);
    // 0.0001 is still within the limit that gives a share of 0, so the felling area is not divided
    // by a nearly empty group.
    group->m_cPlosny.FPlocha = 0.0001;
    doplnPodil_TO_P(&compartment);
    EXPECT_DOUBLE_EQ(a->m_c.FPodil_TO_P, 0.0);
}

TEST_F(StoreyAreas, StoreyAreaTexts)
{
    TEtaz* e = Storey(0.755, 100);
    e->m_c.FETAZ_PP = 2.0;
    EXPECT_EQ(e->GetPropertyStringByName(S("ETAZ_PP_XML")), S("2.00"));
    e->SetPropertyStringByName(S("ETAZ_PS_XML"), S(" 1.5 "));
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.5);
    EXPECT_EQ(e->GetPropertyStringByName(S("ETAZ_PS_XML")), S("1.50"));
}

// ---- felling map -----------------------------------------------------------------------

TEST_F(StoreyAreas, FellingMapValuesGoToTheStoreysHoldingSuchAFelling)
{
    TEtaz* a = Storey(1.0, 50);
    TEtaz* b = Storey(1.0, 50);
    a->m_c.FTV_P = 0.3;
    b->m_c.FPRO_P = 0.2;
    EXPECT_NEAR(group->GetPropertyFloatByName(S("Skup_TV_PRO_P")), 0.5, 1e-12);
    // One storey holds a thinning and the other a cleaning, so both map values have a single place
    // to go. The value replaces the old area, 0.3 -> 0.8, and is not added to it.
    group->SetPropertyFloatByName(S("Skup_TV_P"), 0.8);
    group->SetPropertyFloatByName(S("Skup_PRO_P"), 0.6);
    EXPECT_DOUBLE_EQ(a->m_c.FTV_P, 0.8);
    EXPECT_DOUBLE_EQ(b->m_c.FPRO_P, 0.6);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_DOUBLE_EQ(group->GetPropertyFloatByName(S("Skup_TV_P")), 0.8);
    EXPECT_DOUBLE_EQ(group->GetPropertyFloatByName(S("Skup_PomRek_DomVyst")), 0.0);
}

TEST_F(StoreyAreas, FellingMapValuesThatCannotBePlacedAreReported)
{
    TEtaz* a = Storey(1.0, 50);
    TEtaz* b = Storey(1.0, 50);
    a->m_c.FTV_P = 0.3;
    b->m_c.FTV_P = 0.2;
    // The messages begin with a blank, which belongs to the compared text.
    const QString in = S(" Ve skupině ") + group->CeleOznaceni();
    // Four writes, four refusals: two storeys hold a thinning, none holds a cleaning, and the last
    // two kinds are not loaded at all. The messages are expected in the order of the writes.
    group->SetPropertyFloatByName(S("Skup_TV_P"), 0.8);
    group->SetPropertyFloatByName(S("Skup_PRO_P"), 0.4);
    group->SetPropertyFloatByName(S("Skup_TV_PRO_P"), 0.4);
    group->SetPropertyFloatByName(S("Skup_PomRek_DomVyst"), 0.4);
    EXPECT_DOUBLE_EQ(a->m_c.FTV_P, 0.3);
    EXPECT_DOUBLE_EQ(b->m_c.FTV_P, 0.2);
    EXPECT_DOUBLE_EQ(a->m_c.FPRO_P, 0.0);
    EXPECT_EQ(Messages(),
        (QStringList {in + S(" je předmýtní těžba ve více etážích. To neumím načíst."),
            in + S(" neni v Vyru prořezávka. Ale v těžební mapě je."),
            in + S(" je kombinovaný zásah prořezávka - probírka. To neumím načíst."),
            in + S(" je pomístná rekonstrukce nebo domýcení výstavků. To neumím načíst.")}));
}

TEST_F(StoreyAreas, RegenerationFellingFromTheMapGoesToEveryHolderOrTheOldestStorey)
{
    TEtaz* a = Storey(1.0, 50);
    TEtaz* b = Storey(1.0, 50);
    b->m_c.FVEK = 90;
    // No storey holds a regeneration felling yet, so the value goes to the one aged 90 and not to
    // the one aged 60, without a message.
    group->SetPropertyFloatByName(S("Skup_TO_P"), 0.7);
    EXPECT_DOUBLE_EQ(a->m_c.FTO_P, 0.0);
    EXPECT_DOUBLE_EQ(b->m_c.FTO_P, 0.7);
    EXPECT_TRUE(Messages().isEmpty());

    // Now both storeys hold such a felling, b from the write above. Each gets the full 0.9 and not
    // a part of it, so reading Skup_TO_P afterwards would add up to 1.8.
    a->m_c.FTO_P = 0.2;
    group->SetPropertyFloatByName(S("Skup_TO_P"), 0.9);
    EXPECT_DOUBLE_EQ(a->m_c.FTO_P, 0.9);
    EXPECT_DOUBLE_EQ(b->m_c.FTO_P, 0.9);
    EXPECT_EQ(Messages(),
        QStringList {S(" Ve skupině ") + group->CeleOznaceni()
            + S(" je mytní těžba ve více etážích. Bude načtena do všech etáží, kde je nenulová plocha TO.")});
}

}  // namespace
