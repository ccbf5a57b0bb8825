// Filling protection, categories and statuses of records from the unit's
// assignment tables (separate tables and KategPor), on small Paradox tables
// installed as the program-wide code lists.
#include "forest/records/unitfill.h"

#include "forest/element/storageoptions.h"
#include "forest/records/multivalue.h"
#include "forest/records/protection.h"
#include "forest/records/records.h"
#include "forest/records/unittablesfixture_test.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace dx::unitfill;
using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::ui::Answer;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

using namespace unitfilltest;
using UnitFill = UnitTables;

// Each kind is searched in its own table, so one element can take its codes from different places:
// g1 gets PO from the whole unit, CHKO from its own row and PP from the sub-compartment.
TEST_F(UnitFill, TheMostSpecificPlaceWinsForEveryElement)
{
    // PorPO: only the whole unit. PorCHKO: the stand 3a1 and its group 1.
    // PorPP: the sub-compartment 3a and the compartment 3.
    WithGroup(TCodeList::TB_PorPO, "PorPO.DB", {Num("PO_KOD")}, {{"0", "", "", "", "1", "12"}});
    // g1 finds the row keyed to group 1 and takes 7 with zone 1. g2 and bzl have no row of their
    // own and fall back to the stand row, 5 with zone 2. h1 and k1 lie in other stands and no
    // wider place has rows, so both codes become 0.
    WithGroup(TCodeList::TB_PorCHKO, "PorCHKO.DB", {Int("CHKO_KOD"), Int("CHKO_Z_KOD")},
        {{"3", "a", "1", "", "1", "5", "2"}, {"3", "a", "1", "1", "2", "7", "1"}});
    // The search stops at the first place with rows: the elements under 3a take 4 and never see
    // the compartment's 9, while k1 in 3b has nothing nearer and takes 9.
    WithGroup(TCodeList::TB_PorPP, "PorPP.DB", {Num("PP_KOD")},
        {{"3", "a", "", "", "1", "4"}, {"3", "", "", "", "2", "9"}});
    struct Want {
        TLesniPlosnyPrvek* e;
        int po, chko, zone, pp;
    };
    for (const Want& w : {Want {g1, 12, 7, 1, 4}, Want {g2, 12, 5, 2, 4}, Want {bzl, 12, 5, 2, 4},
             Want {h1, 12, 0, 0, 4}, Want {k1, 12, 0, 0, 9}}) {
        DoplnPODlePor(w.e);
        DoplnCHKODlePor(w.e);
        DoplnPPDlePor(w.e);
        SCOPED_TRACE(w.e->CeleOznaceni().toStdString());
        EXPECT_EQ(w.e->m_cPlosny.FPO_KOD, w.po);
        EXPECT_EQ(w.e->m_cPlosny.FCHKO_KOD, w.chko);
        EXPECT_EQ(w.e->m_cPlosny.FCHKO_Z_KOD, w.zone);
        EXPECT_EQ(w.e->m_cPlosny.FPP_KOD, w.pp);
        // h1 and k1 find no CHKO row, yet they are marked too, because their PO and PP codes
        // changed.
        EXPECT_TRUE(w.e->BylEditovan());
    }
    // A table the facade cannot give would be reported by a message, so an empty list also shows
    // that all three tables were reached.
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(UnitFill, NothingOfOneElementIsLeftForTheNext)
{
    // Only group 1 of stand 3a1 has rows; the elements filled after it
    // (having codes of their own before) end with nothing.
    WithGroup(TCodeList::TB_PorNP, "PorNP.DB", {Int("NP_KOD"), Int("NP_Z_KOD"), Txt("NP_Z_KOD_2020", 4)},
        {{"3", "a", "1", "1", "1", "3", "2", "B"}});
    WithGroup(TCodeList::TB_PorEVL, "PorEVL.DB", {Num("EVL_KOD")},
        {{"3", "a", "1", "1", "1", "101"}, {"3", "a", "1", "1", "2", "102"}});
    // Codes set beforehand make the reset visible: without them an element that was never written
    // would look the same as one filled with 0 and an empty list.
    for (TLesniPlosnyPrvek* e : std::vector<TLesniPlosnyPrvek*> {g2, h1}) {
        e->m_cPlosny.FNP_KOD = 9;
        e->EVL_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(S("55"));
    }
    for (TLesniPlosnyPrvek* e : All()) {
        DoplnNPDlePor(e);
        DoplnEVLDlePor(e, false, false);
    }
    EXPECT_EQ(g1->m_cPlosny.FNP_KOD, 3);
    EXPECT_EQ(g1->m_cPlosny.FNP_Z_KOD1, 2);
    EXPECT_EQ(g1->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("B"));
    EXPECT_EQ(g1->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), S("101/102"));
    // No row at any place is a result too: the codes go to 0, the stored zone to "0" and the list
    // to empty, instead of keeping what the element had or what g1 read.
    for (TLesniPlosnyPrvek* e : std::vector<TLesniPlosnyPrvek*> {g2, bzl, h1, k1}) {
        SCOPED_TRACE(e->CeleOznaceni().toStdString());
        EXPECT_EQ(e->m_cPlosny.FNP_KOD, 0);
        EXPECT_EQ(e->m_cPlosny.FNP_Z_KOD1, 0);
        EXPECT_EQ(e->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("0"));
        EXPECT_EQ(e->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), QString());
    }
    // Marked edited only where a value changed.
    EXPECT_TRUE(g1->BylEditovan());
    EXPECT_TRUE(g2->BylEditovan());
    EXPECT_TRUE(h1->BylEditovan());
    // Their codes were 0 and their lists empty before the fill, so writing the "nothing found"
    // values does not count as a change.
    EXPECT_FALSE(bzl->BylEditovan());
    EXPECT_FALSE(k1->BylEditovan());
}

TEST_F(UnitFill, ListsTakeTheFoundPlaceOrEveryPlace)
{
    // Two stand rows and one compartment row.
    WithGroup(TCodeList::TB_PorEVL, "PorEVL.DB", {Num("EVL_KOD")},
        {{"3", "", "", "", "1", "300"}, {"3", "a", "1", "", "1", "311"}, {"3", "a", "1", "", "2", "312"}});
    DoplnEVLDlePor(g1, false, false);
    EXPECT_EQ(g1->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), S("311/312"));
    // With every place included the order follows the places and not the table: the compartment's
    // 300 is the first row stored but comes last, after the stand's 311 and 312.
    DoplnEVLDlePor(g1, false, true);
    EXPECT_EQ(g1->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), S("311/312/300"));
    // The whole-compartment switch of the unit reaches the combined run.
    Empty(TCodeList::TB_PorPO, "PorPO.DB", "PO_KOD");
    // The combined run goes through nine tables, so those without a part in this test are
    // installed empty; a table that could not be given would only bring a message and leave its
    // field as it was.
    Empty(TCodeList::TB_PorPP, "PorPP.DB", "PP_KOD");
    Empty(TCodeList::TB_PorPR, "PorPR.DB", "PR_KOD");
    Empty(TCodeList::TB_PorNPP, "PorNPP.DB", "NPP_KOD");
    Empty(TCodeList::TB_PorNPR, "PorNPR.DB", "NPR_KOD");
    Empty(TCodeList::TB_PorSCHU, "PorSCHU.DB", "SCHU_KOD");
    WithGroup(TCodeList::TB_PorCHKO, "PorCHKO.DB", {Int("CHKO_KOD"), Int("CHKO_Z_KOD")}, {});
    WithGroup(TCodeList::TB_PorNP, "PorNP.DB", {Int("NP_KOD"), Int("NP_Z_KOD")}, {});
    holder->options.CelOddZahrn = false;
    // This call chooses its source by the unit's option, and the expected lists are reached only
    // through the separate tables. ask is true here to show that this path puts no question, which
    // the last check confirms.
    DoplnOchrPrirDleKategPor(g2, true);
    EXPECT_EQ(g2->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), S("311/312"));
    holder->options.CelOddZahrn = true;
    DoplnOchrPrirDleKategPor(g2, true);
    EXPECT_EQ(g2->EVL_KODmn()->CISLO_LongIntVcetnePrekryvuLom(), S("311/312/300"));
    EXPECT_TRUE(Questions().empty());
}

TEST_F(UnitFill, NationalParkZone2020StaysWithoutItsColumn)
{
    // The table has no NP_Z_KOD_2020 column. g1 finds the stand row and therefore keeps its stored
    // "C", whereas k1 finds no row at all, and that case writes "0" whether the column exists or
    // not.
    WithGroup(TCodeList::TB_PorNP, "PorNP.DB", {Int("NP_KOD"), Int("NP_Z_KOD")},
        {{"3", "a", "1", "", "1", "2", "1"}});
    g1->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, S("C"));
    k1->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, S("C"));
    DoplnNPDlePor(g1);
    DoplnNPDlePor(k1);
    EXPECT_EQ(g1->m_cPlosny.FNP_KOD, 2);
    EXPECT_EQ(g1->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("C"));
    EXPECT_EQ(k1->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("0"));
    EXPECT_TRUE(k1->BylEditovan());  // the derived zone went from C to 0
}

TEST_F(UnitFill, CategoriesAndStatusesOfAStand)
{
    ByStand(TCodeList::TB_PorKtg, "PorKtg.DB", {Txt("KTG", 4), Txt("TEXT", 50)},
        {{"3", "a", "1", "1", "32A", ""}, {"3", "a", "1", "2", "10", ""}, {"3", "a", "", "1", "21C", ""}});
    // The only status row sits on sub-compartment 3a, so s31 has to go one place up to find its 5.
    ByStand(
        TCodeList::TB_PorZvl, "PorZvl.DB", {Num("ZVL_KOD"), Txt("TEXT", 50)}, {{"3", "a", "", "1", "5", ""}});
    EXPECT_EQ(KTGDlePor(s31, false), S("32A/10"));
    EXPECT_EQ(KTGDlePor(s31, true), S("32A/10/21C"));
    // s32 has no rows of its own and takes the sub-compartment's. s41 in 3b finds none anywhere
    // and gets the default "10"; statuses have no such default and stay empty.
    EXPECT_EQ(KTGDlePor(s32, false), S("21C"));
    EXPECT_EQ(KTGDlePor(s41, false), S("10"));
    EXPECT_EQ(ZVLDlePor(s31, false), S("5"));
    EXPECT_EQ(ZVLDlePor(s41, true), QString());

    s41->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("32F"));
    // Clearing the mark after the setup lets the last check prove that replacing 32F by 10 does
    // not mark the stand as edited.
    s41->SetBylEditovan(false);
    DoplnKTGDlePor(s41);
    EXPECT_EQ(s41->Kategorie1Mn()->KategorieVcetnePrekryvu(), S("10"));
    DoplnZVLDlePor(s31);
    EXPECT_EQ(s31->ZvlStMn()->ZvlStVcetnePrekryvu(), S("5"));
    EXPECT_FALSE(s41->BylEditovan());
}

TEST_F(UnitFill, ARangeIsCancelledAlsoWhenReadingARowFails)
{
    // Tables whose value column is missing: reading the found row raises.
    dx::tables::TTable* po
        = WithGroup(TCodeList::TB_PorPO, "PorPO.DB", {Num("JINY")}, {{"3", "a", "1", "", "1", "1"}});
    dx::tables::TTable* ktg
        = ByStand(TCodeList::TB_PorKtg, "PorKtg.DB", {Txt("JINY", 4)}, {{"3", "a", "1", "1", "32A"}});
    // This row belongs to the whole unit, so both EVL cases pass the empty narrower places before
    // the read raises, and the range to be cancelled is the last one applied.
    dx::tables::TTable* evl
        = WithGroup(TCodeList::TB_PorEVL, "PorEVL.DB", {Num("JINY")}, {{"0", "", "", "", "1", "1"}});
    struct Case {
        const char* what;
        std::function<void()> run;
        dx::tables::TTable* table;
    };
    // The cases cover tables with and without group key, each for the place found and for every
    // place, since these reads apply and cancel their ranges in different ways.
    const Case cases[] = {
        {"single code", [&] { DoplnPODlePor(g1); }, po},
        {"stand list", [&] { KTGDlePor(s31, false); }, ktg},
        {"stand list, every place", [&] { KTGDlePor(s31, true); }, ktg},
        {"element list", [&] { DoplnEVLDlePor(g1, false, false); }, evl},
        {"element list, every place", [&] { DoplnEVLDlePor(g1, false, true); }, evl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.run(), Exception);
        EXPECT_FALSE(c.table->RangeApplied());
        EXPECT_EQ(c.table->RecordCount(), 1);
    }
    // A KategPor without the stand-mark column: the element keeps what it
    // had.
    dx::tables::TTable* kategpor = lists.List(TCodeList::TB_PorKtg1, "KATEGPOR.DB",
        {Int("ODD"), Txt("DIL", 2), Int("ID"), Txt("SpecOchr", 10)}, {{"3", "a", "1", "6"}}, "ODD;DIL;ID");
    // A code set beforehand shows the restore: after the exception the summary has to read PO:5
    // again and not be empty or half filled.
    g1->m_cPlosny.FPO_KOD = 5;
    EXPECT_THROW(DoplnOchrPrirDleKategPor1(g1, false), Exception);
    EXPECT_EQ(dx::protect::Summary(g1), S("PO:5; "));
    EXPECT_FALSE(kategpor->RangeApplied());
}

TEST_F(UnitFill, KategPorRowsOfTheElementOrOfTheStand)
{
    // Columns: ODD, DIL, POR, ID, Kategorie, Poznamka, Org_Uroven2,
    // PskBzlJp, SpecOchr, ochrPrir, ZONA.
    KategPor({
        {"3", "a", "1", "1", "", "", "", "", "12", "CHKO", "2"},
        {"3", "a", "1", "2", "", "", "55", "", "777", "", ""},
        {"3", "a", "1", "3", "", "", "", "1", "5", "PO", ""},
        {"3", "a", "1", "4", "", "", "", "1", "", "PR", ""},  // no code: ignored
        {"3", "a", "1", "5", "", "", "56", " 1", "6", "", ""},
        {"3", "a", "1", "6", "", "", "", "", "8", "XYZ", ""},  // unknown kind
        {"3", "a", "1", "7", "", "", "3", "", "4", "", "B2"},  // national park by Org_Uroven2
        {"3", "a", "", "1", "", "", "", "", "9", "SCHU", ""},
        {"0", "", "", "1", "", "", "", "", "10", "NPP", ""},
    });
    // With ochrPrir empty the kind follows from Org_Uroven2: row 2 ends as EVL:777 and row 7 as
    // NP:4. The key is compared without blanks, so " 1" in row 5 belongs to group 1 and its 6
    // replaces the 5 of row 3.
    for (TLesniPlosnyPrvek* e : All()) DoplnOchrPrirDleKategPor1(e, false);
    // Group 1 takes only its own rows (the later PO row overwrites).
    EXPECT_EQ(dx::protect::Summary(g1), S("PO:6; "));
    // g2 and bzl match no keyed row, so the unkeyed rows of the stand apply to them; row 6 adds
    // nothing because its kind is unknown.
    const QString stand = S("EVL:777; CHKO:12; CHKO-Z:2; NP:4; NP-Z:2; NP-Z2020:B2; ");
    EXPECT_EQ(dx::protect::Summary(g2), stand);
    EXPECT_EQ(dx::protect::Summary(bzl), stand);
    EXPECT_EQ(dx::protect::Summary(h1), S("SCHU:9; "));
    EXPECT_EQ(dx::protect::Summary(k1), S("NPP:10; "));
    EXPECT_TRUE(g1->BylEditovan());
    EXPECT_TRUE(Questions().empty());
}

TEST_F(UnitFill, KategPorWithoutProtectionColumnsClearsProtection)
{
    // The second argument leaves out the protection columns, so the row gives no code; the fill
    // still replaces the old protection, and PO 5 disappears.
    KategPor({{"3", "a", "1", "1", "32A", "", "56"}}, false);
    g1->m_cPlosny.FPO_KOD = 5;
    DoplnOchrPrirDleKategPor1(g1, false);
    EXPECT_EQ(dx::protect::Summary(g1), QString());
    EXPECT_TRUE(g1->BylEditovan());
}

TEST_F(UnitFill, TheQuestionKeepsOrRestoresAndAnoVsemHoldsForTheRun)
{
    KategPor({{"3", "a", "1", "1", "", "", "", "", "6", "PO", ""},
        {"3", "a", "2", "1", "", "", "", "", "6", "PO", ""},
        {"3", "b", "1", "1", "", "", "", "", "6", "PO", ""}});
    // Every element starts with 5 while KategPor gives 6, since the question is put only when
    // earlier protection exists and differs from the computed one.
    for (TLesniPlosnyPrvek* e : All()) e->m_cPlosny.FPO_KOD = 5;
    // The direct calls do not look at this option, but DoplnOchrPrir further down does and would
    // otherwise read the separate tables.
    holder->options.DoplnovatKtgZvlOchrZeSamostTabulek = false;
    ui.queueAnswer(Answer::No);
    DoplnOchrPrirDleKategPor1(g1, true);
    EXPECT_EQ(g1->m_cPlosny.FPO_KOD, 5);
    EXPECT_TRUE(g1->BylEditovan());  // the mark stays
    ASSERT_EQ(Questions().size(), 1u);
    const Interaction q = Questions().front();
    EXPECT_EQ(q.caption, S("Dotaz na změnu ."));
    EXPECT_EQ(q.text,
        S("Vypočtená hodnota ochrany přírody je jiná než hodnota na obrazovce. Má se změnit?\n"
          "Původní hodnota  :PO:5; \nVypočtená hodnota:PO:6; "));

    ui.queueAnswer(Answer::Yes);
    DoplnOchrPrirDleKategPor1(g2, true);
    EXPECT_EQ(g2->m_cPlosny.FPO_KOD, 6);
    // No answer is queued for this call, and the count of two below shows that it asked nothing.
    DoplnOchrPrirDleKategPor1(bzl, false);  // no question without ask
    EXPECT_EQ(bzl->m_cPlosny.FPO_KOD, 6);
    EXPECT_EQ(Questions().size(), 2u);

    // The third question is the last one: its answer outlives the call, so the fill of s41 changes
    // k1 without asking. It is held for the whole program run, hence a later test that expects a
    // question needs it cleared first.
    ui.queueAnswer(Answer::YesToAll);
    DoplnOchrPrirDleKategPor1(h1, true);
    EXPECT_TRUE(ProtectionYesToAll());
    DoplnOchrPrir(s41);  // asks no more
    EXPECT_EQ(h1->m_cPlosny.FPO_KOD, 6);
    EXPECT_EQ(k1->m_cPlosny.FPO_KOD, 6);
    EXPECT_EQ(Questions().size(), 3u);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(UnitFill, NoQuestionWithoutEarlierProtection)
{
    KategPor({{"3", "a", "1", "1", "", "", "", "", "6", "PO", ""}});
    holder->options.DoplnovatKtgZvlOchrZeSamostTabulek = false;
    // Only bzl is filled. Its protection was empty before, so nothing can be lost and no question
    // is put although the value changes.
    DoplnOchrPrirJenBzlJineOst(s31);
    EXPECT_EQ(bzl->m_cPlosny.FPO_KOD, 6);
    EXPECT_EQ(g1->m_cPlosny.FPO_KOD, 0);  // stand groups are left alone
    EXPECT_TRUE(Questions().empty());
}

TEST_F(UnitFill, CategoriesAndStatusesFromKategPorAsColumns)
{
    // Categories are compared without blanks, so " 32 A" repeats 32A and is dropped, and the
    // status "0" is left out, which gives 32A/10 and 5/55. s41 has no nearer rows and ends with 10
    // and no status.
    dx::tables::TTable* t = KategPor({{"0", "", "", "1", "10", "", ""}, {"3", "a", "1", "1", "32A", "", "5"},
        {"3", "a", "1", "2", " 32 A", "", "0"}, {"3", "a", "1", "3", "10", "", "55"}});
    struct Case {
        TPorost* stand;
        const char* categories;
        const char* statuses;
    };
    for (const Case& c : {Case {s31, "32A/10", "5/55"}, Case {s41, "10", ""}}) {
        EXPECT_EQ(
            c.stand->GetPropertyStringByName(S("KategorieVcetnePrekryvu_zTabulkyPorostu")), S(c.categories));
        EXPECT_EQ(c.stand->GetPropertyStringByName(S("ZvlStVcetnePrekryvu_zTabulkyPorostu")), S(c.statuses));
        EXPECT_FALSE(t->RangeApplied());
    }
}

}  // namespace
