/*
 * Checks the fill-ins of forest categories, special statuses, nature protection, notes and the tax
 * code on three levels. The first group of tests runs them on an in-memory compartment whose
 * assignment tables are built row by row, and looks at the stands' rows and at their
 * deleted-children sets. The second group saves a sample unit, opens it again and queries the
 * database file directly, because a row wrongly left in storage shows only there. The last test
 * runs the registered operations on a compartment without stands. Expected deletion texts depend
 * on the order in which rows are removed, which is last row first.
 */
#include "forest/operations/optable.h"
#include "forest/operations/protectionfill.h"
#include "forest/records/colourmarks.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/unittablesfixture_test.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace unitfilltest;

// Compartment 3 of the fixture: stand 3a1 (groups 1 and 2, non-forest land
// 1), stand 3a2 (group 1), stand 3b1 (group 1).
class ProtectionFill : public UnitTables {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the loop below already dereferences the stands s31,
        // s32 and s41.
        UnitTables::SetUp();
        // The stands as read from storage, so that removed rows wait in
        // their deleted-children sets.
        qint32 id = 0;
        // The pre-increment gives the stands the ids 1, 2 and 3, so none of them keeps a zero id.
        for (TPorost* p : {s31, s32, s41}) {
            p->SetPuvodni_oznaceni(p->GetPropertyStringByName(S("POR")));
            p->SetRId(++id);
        }
    }
    TOddeleni& Compartment() { return *unit->OddeleniMN()->At(0); }
    static QString Categories(TPorost* p) { return p->Kategorie1Mn()->KategorieVcetnePrekryvu(); }
    static QString Statuses(TPorost* p) { return p->ZvlStMn()->ZvlStVcetnePrekryvu(); }
    // Joins the codes in the order the rows entered the deletion set, so the text shows the order
    // of removal too: categories "10/32F" removed last first read "32F/10" here. Asking the row
    // which property it has lets one helper serve both the category and the status sets.
    static QString Deleted(TLesniMnozina* set)
    {
        QStringList codes;
        for (int i = 0; i < set->Count(); ++i)
            codes.append(set->Get(i)->GetPropertyStringByName(
                set->Get(i)->HasPropertyByName(S("KATEGORIE")) ? S("KATEGORIE") : S("ZVL_STATUT")));
        return codes.join(QLatin1Char('/'));
    }
    // A row gives compartment, sub-compartment, stand, a running number, the code and its text. A
    // blank stand makes the row hold for the whole sub-compartment. An empty list still sets up
    // the table, only without rows.
    void StandTables(const Rows& categories, const Rows& statuses)
    {
        ByStand(TCodeList::TB_PorKtg, "PorKtg.DB", {Txt("KTG", 4), Txt("TEXT", 50)}, categories);
        ByStand(TCodeList::TB_PorZvl, "PorZvl.DB", {Num("ZVL_KOD"), Txt("TEXT", 50)}, statuses);
    }
};

TEST_F(ProtectionFill, CategoriesFromTheStandTablesReplacedThroughTheDeletionSet)
{
    // Stand 3a1 has two rows of its own, and the row with the blank stand covers sub-compartment
    // a. With CelOddZahrn off the most specific place wins, so 3a1 gets 32A/10 without 21C, 3a2
    // falls back to 21C, and 3b1 finds nothing.
    StandTables(
        {{"3", "a", "1", "1", "32A", ""}, {"3", "a", "1", "2", "10", ""}, {"3", "a", "", "1", "21C", ""}},
        {});
    s31->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("10/32F"));
    s32->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("21C"));
    TKategorie1* kept = s32->Kategorie1Mn()->At(0);
    DoplnKateg(Compartment());
    EXPECT_EQ(Categories(s31), S("32A/10"));
    EXPECT_EQ(Deleted(s31->SmazanyKategorie1Mn()), S("32F/10"));
    // A stand whose rows already are the table's keeps them.
    EXPECT_EQ(s32->Kategorie1Mn()->At(0), kept);
    EXPECT_EQ(s32->SmazanyKategorie1Mn()->Count(), 0);
    // No row for the stand: category 10.
    EXPECT_EQ(Categories(s41), S("10"));
    // The replacement sets no edited flag, so whoever runs it must mark the compartment before
    // saving.
    EXPECT_FALSE(s31->BylEditovan());

    // The whole-compartment switch collects every place.
    holder->options.CelOddZahrn = true;
    DoplnKateg(Compartment());
    EXPECT_EQ(Categories(s31), S("32A/10/21C"));
    // The set still holds 32F/10 from the first run. The present rows 32A/10 no longer read as
    // 32A/10/21C, so both are removed, 10 first and then 32A. The code 10 appears twice because
    // two different rows held it.
    EXPECT_EQ(Deleted(s31->SmazanyKategorie1Mn()), S("32F/10/10/32A"));
}

TEST_F(ProtectionFill, CategoriesAndStatusesFromTheCombinedTable)
{
    // With this option off, both source functions read the combined stand table, where one row
    // carries a category and a status together.
    holder->options.DoplnovatKtgZvlOchrZeSamostTabulek = false;
    // Columns: ODD, DIL, POR, ID, Kategorie, Poznamka, Org_Uroven2, PskBzlJp,
    // SpecOchr, ochrPrir, ZONA.
    KategPor({{"3", "a", "1", "1", "32A", "", "5"}, {"3", "a", "1", "2", "10", "", "55"}});
    s31->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("7"));
    DoplnKateg(Compartment());
    DoplnZvlST1(Compartment());
    EXPECT_EQ(Categories(s31), S("32A/10"));
    EXPECT_EQ(Statuses(s31), S("5/55"));
    EXPECT_EQ(Deleted(s31->SmazanyZvlStMn()), S("7"));
    // A stand without a row ends with no status at all; statuses have no default such as category
    // 10.
    EXPECT_EQ(Statuses(s41), QString());
}

TEST_F(ProtectionFill, StatusVariantsKeepBlueOrAllPresentStatuses)
{
    StandTables({}, {{"3", "a", "1", "1", "5", ""}, {"3", "a", "1", "2", "2", ""}});
    s31->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("9/4/5"));
    TZvlSt* blue = s31->ZvlStMn()->At(1);
    VlastnostiMNCreateKdyzNejsou(blue);
    // The row 4 survives the pass that drops unmarked rows, so clAqua on ZVL_STATUT is a colour
    // that counts as the blue mark.
    SetBarva(blue, S("ZVL_STATUT"), clAqua);
    DoplnZvlSTBezSmazaniModrych(Compartment());
    // The blue 4 stays though the table no longer lists it; 9 and 5 leave
    // through the deletion set and the table's 5 and 2 come in, in code
    // order.
    EXPECT_EQ(Statuses(s31), S("2/4/5"));
    // The pass runs from the last index down: index 2 (code 5) goes first, index 1 is blue and
    // stays, index 0 (code 9) follows. The 5 is deleted although the table lists it, and comes
    // back as a new row.
    EXPECT_EQ(Deleted(s31->SmazanyZvlStMn()), S("5/9"));
    EXPECT_TRUE(s31->ZvlStMn()->IndexOf(blue) >= 0);

    // Adding keeps every present row; a code held twice stays once, the
    // other row deleted.
    s32->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("4/7/4"));
    TZvlSt* seven = s32->ZvlStMn()->At(1);
    TZvlSt* lastFour = s32->ZvlStMn()->At(2);
    // The table has no row for 3a2, so nothing is added there and only the merging of equal codes
    // shows. Going backwards, the 4 at index 2 is met first and kept, then the 7, and the 4 at
    // index 0 is the repeat that leaves. Ordering by code then puts the kept 4 before the 7.
    DoplnZvlSTBezSmazaniVsech(Compartment());
    EXPECT_EQ(Statuses(s32), S("4/7"));
    EXPECT_EQ(s32->ZvlStMn()->At(0), lastFour);
    EXPECT_EQ(s32->ZvlStMn()->At(1), seven);
    EXPECT_EQ(Deleted(s32->SmazanyZvlStMn()), S("4"));
    EXPECT_EQ(Statuses(s31), S("2/4/5"));
    // For 3a1 the table's 5 and 2 are already present, so this run deletes nothing and the count
    // stays at the two rows of the earlier operation.
    EXPECT_EQ(s31->SmazanyZvlStMn()->Count(), 2);
}

TEST_F(ProtectionFill, CategoryTenOnlyWhereThereIsNone)
{
    s31->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("32A"));
    s32->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("/"));  // one row with no code
    Dopln10kdeNeniKategorie(Compartment());
    EXPECT_EQ(Categories(s31), S("32A"));
    EXPECT_EQ(Categories(s32), S("10"));
    EXPECT_EQ(s32->Kategorie1Mn()->Count(), 1);
    // The joined text of a single blank row is empty, so the stand counts as having no category.
    // The replacement still has to remove that row, otherwise it would stay beside the new 10.
    EXPECT_EQ(s32->SmazanyKategorie1Mn()->Count(), 1);
    EXPECT_EQ(Categories(s41), S("10"));
}

TEST_F(ProtectionFill, NationalParkZonesFromEachStandsOwnStatuses)
{
    // The zoning list is scanned from status 1 to 4 and the last match is kept, so 4 wins over 2
    // whatever their order in this text.
    s31->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("4/2"));
    s31->OstatniMN()->SetNovyPrvek(S("1"));
    TOstatni* ost = s31->Ostatni();
    // Stand 3a2 holds none of the statuses 1 to 4: it keeps its codes and
    // gets nothing of stand 3a1's.
    s32->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("5"));
    h1->m_cPlosny.FNP_KOD = 7;
    h1->m_cPlosny.FNP_Z_KOD1 = 1;
    h1->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, S("A"));
    s41->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S("1"));
    // The zone starts at 2 so that the 0 belonging to status 1 is seen to be written and not
    // skipped.
    k1->m_cPlosny.FNP_Z_KOD1 = 2;
    DoplnOchranuProNorvaku(Compartment());
    for (TLesniPlosnyPrvek* r : {static_cast<TLesniPlosnyPrvek*>(g1), static_cast<TLesniPlosnyPrvek*>(g2),
             static_cast<TLesniPlosnyPrvek*>(bzl)}) {
        EXPECT_EQ(r->m_cPlosny.FNP_KOD, 42);
        EXPECT_EQ(r->m_cPlosny.FNP_Z_KOD1, 3);
        EXPECT_EQ(r->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("C"));
    }
    EXPECT_EQ(ost->m_cPlosny.FNP_KOD, 0);  // other areas are not touched
    EXPECT_EQ(h1->m_cPlosny.FNP_KOD, 7);
    EXPECT_EQ(h1->m_cPlosny.FNP_Z_KOD1, 1);
    EXPECT_EQ(h1->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), S("A"));
    EXPECT_EQ(k1->m_cPlosny.FNP_KOD, 42);
    EXPECT_EQ(k1->m_cPlosny.FNP_Z_KOD1, 0);
    EXPECT_EQ(k1->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), QString());
}

TEST_F(ProtectionFill, TaxCodeByMainCategoryAndPollutionZone)
{
    struct Case {
        const char* categories;
        const char* zone;
        const char* dan;
    };
    // Only the main category counts: "32A/10" is led by 32A and gives A even in zone D. Blanks
    // inside a code are ignored, so " 1 0" is 10 and without a zone gives N. A lower-case zone a
    // is accepted as A, and a stand without a category gives A.
    for (const Case& c : {Case {"10", "C", "N"}, Case {"10", "a", "A"}, Case {" 1 0/32A", "", "N"},
             Case {"32A/10", "D", "A"}, Case {"", "", "A"}}) {
        SCOPED_TRACE(c.categories);
        s31->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S(c.categories));
        s31->Texts().Set(TPorost_FPAS_OHR, S(c.zone));
        // The x is neither of the two possible results, so a group left unwritten would show.
        g1->SetPropertyStringByName(S("DAN"), S("x"));
        DoplnDanDleKat(Compartment());
        EXPECT_EQ(g1->GetPropertyStringByName(S("DAN")), S(c.dan));
        EXPECT_EQ(g2->GetPropertyStringByName(S("DAN")), S(c.dan));
    }
}

TEST_F(ProtectionFill, CarePlanNoteInProtectedLandscapeZones)
{
    const QString note = S("Hospodařit dle schváleného plánu péče.");
    g2->m_cPlosny.FCHKO_Z_KOD = 2;  // not the first group: no note
    h1->m_cPlosny.FCHKO_Z_KOD = 1;
    // Without its group the stand has no first stand group, and the other land record created next
    // must decide alone. The lookup has to cope with the empty group set.
    s41->PorostniSkupinaMN()->FreeElement(k1);
    s41->JinyPozemekMN()->SetNovyPrvek(S("1"));
    s41->JinyPozemek()->m_cPlosny.FCHKO_Z_KOD = 3;
    DoplnTxtPlanPeceDoCHKO(Compartment());
    // The second run must not add the sentence again, hence the counts of 1 below.
    DoplnTxtPlanPeceDoCHKO(Compartment());
    EXPECT_FALSE(s31->Texts().Get(TPorost_FPOR_TEXT).contains(note));
    EXPECT_EQ(s32->Texts().Get(TPorost_FPOR_TEXT).count(note), 1);
    EXPECT_EQ(s41->Texts().Get(TPorost_FPOR_TEXT).count(note), 1);
}

TEST_F(ProtectionFill, ProtectionAndCategoryTextsIntoTheNotesOfEveryStand)
{
    // The three texts go to three different stands: the status text to 3a2, the category text to
    // 3b1 and the protection text below to 3a1. Each of the three steps of DoplnOchrPrirText can
    // therefore be seen to work on its own.
    StandTables({{"3", "b", "1", "1", "32A", "lázně"}}, {{"3", "a", "2", "1", "5", "stav"}});
    // The other protection lists get tables without rows, so only the PorPO row below can supply a
    // protection text. Building the file name from the list's number keeps the names distinct.
    for (TCodeList l : {TCodeList::TB_PorPP, TCodeList::TB_PorPR, TCodeList::TB_PorSCHU, TCodeList::TB_PorNP,
             TCodeList::TB_PorCHKO, TCodeList::TB_PorEVL, TCodeList::TB_PorNPP, TCodeList::TB_PorNPR})
        WithGroup(l, (QString::number(int(l)) + QStringLiteral(".DB")).toLatin1().constData(),
            {Num("KOD"), Txt("TEXT", 50)}, {});
    WithGroup(TCodeList::TB_PorPO, "PorPO.DB", {Num("PO_KOD"), Txt("TEXT", 50)},
        {{"3", "a", "1", "", "1", "1", "ptačí oblast"}});
    DoplnOchrPrirText(Compartment());
    DoplnOchrPrirText(Compartment());
    EXPECT_EQ(s31->Texts().Get(TPorost_FPOR_TEXT).count(S("ptačí oblast")), 1);
    EXPECT_EQ(s32->Texts().Get(TPorost_FPOR_TEXT).count(S("stav")), 1);
    EXPECT_EQ(s41->Texts().Get(TPorost_FPOR_TEXT).count(S("lázně")), 1);
}

TEST_F(ProtectionFill, MostProtectionPrintRowsOfTheCompartment)
{
    bzl->m_cPlosny.FPO_KOD = 5;
    bzl->m_cPlosny.FCHKO_KOD = 2;
    bzl->m_cPlosny.FCHKO_Z_KOD = 1;
    // The expected figure comes from the row counter itself, so the test doesn't depend on the
    // print layout. It must be above 0, or the two modes compared below would give the same
    // result.
    const int bzlRows = dx::prottext::OCHR_PRIR_pocet_RadkuProTisk(bzl);
    ASSERT_GT(bzlRows, 0);
    // Only the non-forest land carries protection here. Counting stand groups alone therefore
    // gives 0, and a maximum of 0 shows no message.
    EXPECT_EQ(maxOCHR_PRIR_pocet_RadkuProTisk(Compartment(), true), 0);
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
    EXPECT_EQ(maxOCHR_PRIR_pocet_RadkuProTisk(Compartment(), false), bzlRows);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, S("ODD 3 ") + QString::number(bzlRows));

    TOperationArgs args({true});
    // Run from the table, the operation takes the flag as its first argument and hands the maximum
    // back in args.result.
    FindOperation(S("maxOCHR_PRIR_pocet_RadkuProTisk"))->run(Compartment(), args);
    EXPECT_EQ(args.result, 0);
}

TEST_F(ProtectionFill, OperationsAreInTheTable)
{
    for (const char* name : {"DoplnKateg", "DoplnZvlST1", "DoplnZvlSTBezSmazaniModrych",
             "DoplnZvlSTBezSmazaniVsech", "Dopln10kdeNeniKategorie", "doplnDoTabulekKtg_ZvlSt_OchrPrir",
             "DoplnOchrPrir", "DoplnOchrPrirJenBzlJineOst", "DoplnOchrPrirText", "DoplnPoznamkuDleKategPor",
             "DoplnTxtPlanPeceDoCHKO", "DoplnOchranuProNorvaku", "DoplnDanDleKat"}) {
        const TOperation* op = FindOperation(S(name));
        ASSERT_NE(op, nullptr) << name;
        EXPECT_TRUE(op->params.empty()) << name;
        EXPECT_EQ(op->kind, TOperationKind::Edit) << name;
    }
    s31->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S("32A"));
    TOperationArgs args;
    // The name is given in lower case on purpose: the lookup must ignore case.
    FindOperation(S("dopln10kdenenikategorie"))->run(Compartment(), args);
    EXPECT_EQ(Categories(s32), S("10"));
}

}  // namespace

// ---- saved and read back through a real unit -----------------------------------------------

namespace {

// Returns the first stand whose trimmed DIL and POR equal the given texts, or null when there is
// none.
TPorost* StandAt(TOddeleni* c, const char* dil, const char* por)
{
    for (int i = 0; i < c->DilecMN()->Count(); ++i) {
        TDilec* d = c->DilecMN()->At(i);
        if (d->GetPropertyStringByName(S("DIL")).trimmed() != S(dil)) continue;
        for (int j = 0; j < d->PorostMN()->Count(); ++j)
            if (d->PorostMN()->At(j)->GetPropertyStringByName(S("POR")).trimmed() == S(por))
                return d->PorostMN()->At(j);
    }
    return nullptr;
}

class ProtectionFillSaved : public SampleUnitTest {
protected:
    // The categories of stand A/2 and the statuses of stand A/1, with their
    // row counts.
    static std::string Held(TOddeleni& c)
    {
        // The row count stands beside the codes because a leftover row with a blank code would not
        // show in the joined text. A missing stand gives a readable text that fails the comparison
        // instead of a null dereference.
        TPorost* a2 = StandAt(&c, "A", "2");
        TPorost* a1 = StandAt(&c, "A", "1");
        if (!a1 || !a2) return "no stand";
        return QStringLiteral("%1 (%2) %3 (%4)")
            .arg(a2->Kategorie1Mn()->KategorieVcetnePrekryvu())
            .arg(a2->Kategorie1Mn()->Count())
            .arg(a1->ZvlStMn()->ZvlStVcetnePrekryvu())
            .arg(a1->ZvlStMn()->Count())
            .toStdString();
    }
    // Marks the compartment edited as the runner does and saves it.
    static void Save(TLesniCelek& u, TOddeleni& c)
    {
        c.NastavBylEditovan();
        EXPECT_TRUE(u.UlozZnovuOddeleni(&c));
    }
};

// Rows the fill-ins replace are deleted by the save: a reload shows each
// code once, on both storages. The rows replaced were made by an earlier
// save of the same session. The stand table of the SQLite sample unit
// gives stand 1A2 category 32F; the Paradox copy has an empty one (made
// when the unit is opened), which gives 10. Neither gives stand 1A1 a
// status.
TEST_F(ProtectionFillSaved, ReplacedCategoriesAndStatusesLeaveNoRowsBehind)
{
    for (bool p98 : {false, true}) {
        SCOPED_TRACE(p98 ? "Paradox 1998" : "SQLite");
        const QString dir = p98 ? CopyP98(S("P")) : LiteData();
        {
            // The unit lives only in this inner block, so it is closed before the same folder is
            // opened again for the check.
            auto u = Open(dir);
            TOddeleni& c = *u->LHC()->Oddeleni();
            ASSERT_EQ(c.ODD(), 1);
            // The first save turns 10/21C and 4/5 into stored rows. The fill-ins then replace
            // them, and the second save has to delete them from storage by way of the deletion
            // sets.
            NahradKategorie(*StandAt(&c, "A", "2"), S("10/21C"));
            NahradZvlSt(*StandAt(&c, "A", "1"), S("4/5"));
            Save(*u, c);
            DoplnKateg(c);
            DoplnZvlST1(c);
            Save(*u, c);
        }
        // The two spaces before "(0)" are right: the status text between them is empty.
        EXPECT_EQ(Held(*Open(dir)->LHC()->Oddeleni()), p98 ? "10 (1)  (0)" : "32F (1)  (0)");
        EXPECT_EQ(Messages(), 0);
    }
    // The stored rows themselves.
    const QString stand = S("(select ID from porost where ODD = 1 and DIL = 'A' and POR = '%1')");
    // Reads the file directly, so that a row left in storage is found even if loading would not
    // show it.
    EXPECT_EQ(Sqlite3(LitePlan(), S("select KTG_STR from prekryv where VAZBA = ") + stand.arg(2)),
        QStringList {S("32F")});
    EXPECT_EQ(Sqlite3(LitePlan(), S("select count(*) from ZvlSt where VAZBA = ") + stand.arg(1)),
        QStringList {S("0")});
}

// Writing into the unit's stand tables changes the tables, not the
// compartment.
TEST_F(ProtectionFillSaved, StandTablesTakeTheStandsCategoriesAndStatuses)
{
    auto u = Open(LiteData());
    TOddeleni* c = u->LHC()->Oddeleni();
    ASSERT_EQ(c->ODD(), 1);
    TPorost* a2 = StandAt(c, "A", "2");
    ASSERT_TRUE(a2);
    NahradKategorie(*a2, S("21C/32A"));
    NahradZvlSt(*a2, S("5"));
    // Cleared after the preparation above, so that a flag found set at the end could only come
    // from writing the tables.
    c->SetBylEditovan(false);
    int stands = 0;
    for (int i = 0; i < c->DilecMN()->Count(); ++i) stands += c->DilecMN()->At(i)->PorostMN()->Count();
    // The result counts stands, not table rows, so it must equal the number of stands in all
    // sub-compartments.
    EXPECT_EQ(doplnDoTabulekKtg_ZvlSt_OchrPrir(*c), stands);
    const QString phs = Path(S("root/A/PHS/PHS.s3db"));
    // Ordering by ID shows that the rows were written in the order of the text, 21C before 32A.
    EXPECT_EQ(
        Sqlite3(
            phs, S("select KTG from PorKtg where ODDELENI = 1 and DILEC = 'A' and POROST = '2' order by ID")),
        (QStringList {S("21C"), S("32A")}));
    EXPECT_EQ(
        Sqlite3(phs, S("select ZVL_KOD from PorZvl where ODDELENI = 1 and DILEC = 'A' and POROST = '2'")),
        QStringList {S("5")});
    EXPECT_FALSE(c->BylEditovan());
    EXPECT_EQ(Messages(), 0);
}

}  // namespace

namespace {

// Sub-compartments without stands give every operation of these families
// nothing to do.
TEST(ProtectionSiteAndPollutionOperations, LeaveAnEmptyCompartmentAlone)
{
    RegisterForestRecordClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    // The compartment is made on its own, outside a unit, so the operations have no unit tables to
    // work from.
    TOddeleni o;
    o.DilecMN()->SetNovyPrvek(S("a"));
    o.DilecMN()->SetNovyPrvek(S("b"));
    int run = 0;
    for (const TOperation& op : Operations()) {
        if (op.family != S("Ochrana přírody, kategorie a statuty") && op.family != S("Imisní pásma")
            && op.family != S("Stanoviště a terén"))
            continue;
        SCOPED_TRACE(op.name.toStdString());
        std::vector<TOperationArgs::TValue> values;
        for (const TOperationParam& p : op.params) {
            // Values can be supplied here for yes/no parameters only; an operation of these
            // families with another kind of parameter stops the test at this point.
            ASSERT_EQ(p.kind, TParamKind::Bool);
            values.emplace_back(false);
        }
        TOperationArgs args(values);
        op.run(o, args);
        EXPECT_EQ(args.result, 0);
        ++run;
    }
    // The 14 are the entries of AddProtectionOperations: twelve plain ones and the two pushed with
    // their own settings. The other terms count the other two families, so adding or removing an
    // operation in any of the three means changing this sum.
    EXPECT_EQ(run, 14 + 5 + 8);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(o.DilecMN()->At(i)->PorostMN()->Count(), 0);
        EXPECT_FALSE(o.DilecMN()->At(i)->BylEditovan());
    }
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

}  // namespace
