/*
 * Runs the keep-only filters on small plans built in memory and compares what is left, written as
 * one short text per stand, and in the main table also the number of records moved to deleted
 * sets. Filters change the compartment they are given, so the case loops build a new plan for each
 * run. The last part works on stored sample units instead: it filters a compartment, saves it,
 * closes the unit and reads the compartment again, which shows that removed records are deleted
 * from storage and the rest come back unchanged.
 */
#include "forest/operations/areafilters.h"

#include "forest/codes/codelistfixtures_test.h"
#include "forest/operations/contentfilters.h"
#include "forest/operations/filterfixture_test.h"
#include "forest/records/records.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QSet>

#include <functional>
#include <memory>

namespace {

// Sub-compartment 1: stand a with stand groups 1, 2, 3, non-forest land 1,
// other land 1 and other area 1, stand b with stand group 1;
// sub-compartment 2: stand a with stand group 1. It installs the
// program's code lists: one plan at a time.
class TAreaPlan : public TFilterCompartment {
public:
    TAreaPlan()
    {
        TDilec* d1 = Sub("1");
        a1 = Stand(d1, "a");
        g11 = Group(a1, "1");
        g12 = Group(a1, "2");
        g13 = Group(a1, "3");
        bzl = Bzl(a1, 1);
        jp = Jp(a1, 1);
        ost = Ost(a1, 1);
        b1 = Stand(d1, "b");
        g1b = Group(b1, "1");
        TDilec* d2 = Sub("2");
        a2 = Stand(d2, "a");
        g2 = Group(a2, "1");

        // The arguments are cadastral code, parcel kind and owner numbers. The values are mixed so
        // that different filters leave different records: code 100 keeps groups 1 and 3, b1 and o1
        // of stand 1a, while parcel kind 2 keeps group 2 and b1 there.
        Land(g11, 100, 1, "1/2");
        Land(g12, 200, 2, "3");
        Land(g13, 100, 1, "1/2");
        Land(bzl, 100, 2, "");
        Land(jp, 200, 1, "");
        Land(ost, 100, 1, "");
        Land(g1b, 200, 2, "");
        Land(g2, 100, 1, "");
        g11->m_c.FUzivatel = 5;
        g12->m_c.FUzivatel = 6;
        g13->m_c.FUzivatel = 5;
        g1b->m_c.FUzivatel = 6;
        g2->m_c.FUzivatel = 5;
        // Code 12 on the group of 2a separates two cases: asking for CHKO 64 leaves group 2 of 1a
        // alone, asking for any CHKO leaves the group of 2a as well.
        g12->m_cPlosny.FCHKO_KOD = 64;
        g13->m_cPlosny.FPR_KOD = 1895;
        g2->m_cPlosny.FCHKO_KOD = 12;

        // Owners "00012" and " 12" would be equal as numbers but must stay apart as texts: the
        // digits "00012" select stand 1a, the digits "12" select 2a once its blank is removed. The
        // overlaps matter too: "21/3" matches a search for the single status 21, although the
        // joined text differs from "21".
        Owner(a1, "00012", 2, "7", "10/32a", "55", "1", "2", "3");
        Owner(b1, "00034", 3, "8", "10", "", "1", "5", "3");
        Owner(a2, " 12", 2, "7", "10", "21/3", "4", "2", "3");
        // The manager list names manager 7 by a text of its own.
        lists.List(TCodeList::TB_OLH, "OLH.DB", {TestCodeLists::Text("Kod"), TestCodeLists::Text("OLH")},
            {{"7", "L 7"}});
        // Office 123, stored with and without the marker 200000, lies in a
        // region of an older code; the other records have no office.
        g11->m_cPlosny.FLES_URAD = 200123;
        g12->m_cPlosny.FLES_URAD = 123;
        // The single row is stored under 200123, yet the region case expects group 2 with office
        // 123 to stay too, so both forms must reach this row. That case also asks for CZ010 while
        // the row holds CZ011, so it depends on the older code being translated.
        lists.List(TCodeList::TB_ORP, "ORP.DB", {TestCodeLists::Text("Kod"), TestCodeLists::Text("KN")},
            {{"200123", "CZ011"}});
    }
    // An empty owner text is still passed on, and such a record counts as having no owner numbers:
    // the case with an empty owner parameter keeps exactly these records.
    static void Land(TLesniPlosnyPrvek* r, int ku, int parcelKind, const char* owners)
    {
        r->m_cPlosny.FKU_KOD1 = ku;
        r->m_cPlosny.FPOT_VLAST = parcelKind;
        r->Nasobny_VlastnikMN()->SetCISLO_TELVcetnePrekryvuLom(U(owners));
    }
    static void Owner(TPorost* p, const char* owner, int kind, const char* manager, const char* categories,
        const char* statuses, const char* l1, const char* l2, const char* l3)
    {
        p->Texts().Set(TPorost_FMAJ_KOD, U(owner));
        p->m_c.FMAJ_DRUH = kind;
        p->Texts().Set(TPorost_FOLH_98, U(manager));
        p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(U(categories));
        // With an empty text the call is skipped, so stand 1b has no status at all. The
        // joined-status filter with an empty parameter keeps such a stand, whereas the
        // single-status filter removes it, because there is no status to compare.
        if (*statuses) p->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(U(statuses));
        p->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), U(l1));
        p->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), U(l2));
        p->SetPropertyStringByName(QStringLiteral("ORG_UROVEN3"), U(l3));
    }

    // As a member it is constructed before the constructor body runs, which adds lists to it, and
    // it lasts as long as the plan whose records are looked up through it.
    TestCodeLists lists;
    // These point into the tree of the compartment. After a filter has run, the tests read through
    // them only records that the filter keeps.
    TPorost *a1, *b1, *a2;
    TPorostniSkupina *g11, *g12, *g13, *g1b, *g2;
    TBezlesi* bzl;
    TJinyPozemek* jp;
    TOstatni* ost;
};

// Each text is sub-compartment and stand, then in brackets the keys of the stand groups followed
// by b, j and o with the numbers of non-forest land, other land and other areas. An unfiltered
// plan has eight area records: six in 1a, one in 1b and one in 2a.
const QStringList kFull = {U("1a[1 2 3 b1 j1 o1]"), U("1b[1]"), U("2a[1]")};

struct TFilterCase {
    const char* what;
    std::function<void(TOddeleni&)> run;
    // A stand emptied by a record filter still appears, as "1b[]", whereas a stand that was itself
    // removed has no entry. This tells the two families of filters apart.
    QStringList left;
    int deleted;  // records (a stand with its subtree counts one) moved to deleted sets
};

TEST(AreaFilters, KeepOnlyTheMatchingRecords)
{
    // The deleted counts follow from the plan. Code 100 removes group 2 and j1 of 1a and the group
    // of 1b, so 3; a code found nowhere removes all 8 area records; a stand filter that leaves one
    // stand counts 2, whatever lay below the others. Manager 7 is found by its list text "L 7" and
    // not by "7", while manager 8, absent from the list, is found by its code. The district "2_ 3"
    // matches nothing because that parameter is compared as passed, blank included.
    const TFilterCase cases[] = {
        // area records
        {"KU 100", [](TOddeleni& o) { smazJineKU_KODy(o, 100); }, {U("1a[1 3 b1 o1]"), U("1b[]"), U("2a[1]")},
            3},
        {"katastr 200", [](TOddeleni& o) { smazJineKatastry(o, 200); },
            {U("1a[2 j1]"), U("1b[1]"), U("2a[]")}, 5},
        {"KU nowhere", [](TOddeleni& o) { smazJineKU_KODy(o, 999); }, {U("1a[]"), U("1b[]"), U("2a[]")}, 8},
        {"parcel kind *", [](TOddeleni& o) { smazJineKAT_PAR_KOD(o, U(" * ")); }, kFull, 0},
        {"parcel kind empty", [](TOddeleni& o) { smazJineKAT_PAR_KOD(o, U("")); }, kFull, 0},
        {"parcel kind 2", [](TOddeleni& o) { smazJineKAT_PAR_KOD(o, U(" 2 ")); },
            {U("1a[2 b1]"), U("1b[1]"), U("2a[]")}, 5},
        {"parcel kind none", [](TOddeleni& o) { smazJineKAT_PAR_KOD(o, U("3")); },
            {U("1a[]"), U("1b[]"), U("2a[]")}, 8},
        {"user 5: land untouched", [](TOddeleni& o) { smazJineUzivatel(o, U("5")); },
            {U("1a[1 3 b1 j1 o1]"), U("1b[]"), U("2a[1]")}, 2},
        {"user *", [](TOddeleni& o) { smazJineUzivatel(o, U("*")); }, kFull, 0},
        {"owners *", [](TOddeleni& o) { smazDleCislo_TEL(o, U("*")); }, kFull, 0},
        {"owners 1/2", [](TOddeleni& o) { smazDleCislo_TEL(o, U("1 / 2")); },
            {U("1a[1 3]"), U("1b[]"), U("2a[]")}, 6},
        {"owners empty: records without", [](TOddeleni& o) { smazDleCislo_TEL(o, U("")); },
            {U("1a[b1 j1 o1]"), U("1b[1]"), U("2a[1]")}, 3},
        {"CHKO 64", [](TOddeleni& o) { smazJinouOchrPrir(o, U("chko"), U("64")); },
            {U("1a[2]"), U("1b[]"), U("2a[]")}, 7},
        {"any CHKO", [](TOddeleni& o) { smazJinouOchrPrir(o, U(" CHKO"), U("*")); },
            {U("1a[2]"), U("1b[]"), U("2a[1]")}, 6},
        {"protection kind *", [](TOddeleni& o) { smazJinouOchrPrir(o, U("*"), U("64")); }, kFull, 0},
        {"protection kind empty", [](TOddeleni& o) { smazJinouOchrPrir(o, U(""), U("64")); }, kFull, 0},
        {"zone kind *", [](TOddeleni& o) { smazJinouZonu1(o, U("*"), U("1")); }, kFull, 0},
        {"office 123", [](TOddeleni& o) { smazJineLES_URADy(o, 123); }, {U("1a[1 2]"), U("1b[]"), U("2a[]")},
            6},
        {"region CZ010", [](TOddeleni& o) { smazDleKraje(o, U("CZ 010")); },
            {U("1a[1 2]"), U("1b[]"), U("2a[]")}, 6},
        {"region *", [](TOddeleni& o) { smazDleKraje(o, U(" * ")); }, kFull, 0},
        {"region empty", [](TOddeleni& o) { smazDleKraje(o, U("")); }, kFull, 0},
        // status 21 of stand 2a, CHKO 64 of group 2, PR 1895 of group 3
        {"statuses, CHKO, PR", [](TOddeleni& o) { SmazPodleZvlStChkoPr(o); },
            {U("1a[1 b1 j1 o1]"), U("1b[1]"), U("2a[]")}, 3},
        // stands
        {"owner 00012", [](TOddeleni& o) { smazDleMAJ_KOD(o, U("00012")); }, {U("1a[1 2 3 b1 j1 o1]")}, 2},
        {"owner 12 (blanks removed)", [](TOddeleni& o) { smazDleMAJ_KOD(o, U("č. 12")); }, {U("2a[1]")}, 2},
        {"owner without digits", [](TOddeleni& o) { smazDleMAJ_KOD(o, U("*")); }, kFull, 0},
        {"owner kind 2", [](TOddeleni& o) { smazDleMaj_Druh(o, U("druh 2")); },
            {U("1a[1 2 3 b1 j1 o1]"), U("2a[1]")}, 1},
        {"owner kind 0", [](TOddeleni& o) { smazDleMaj_Druh(o, U("0")); }, kFull, 0},
        {"manager l7", [](TOddeleni& o) { smazJineOLH(o, U(" l7 ")); }, {U("1a[1 2 3 b1 j1 o1]"), U("2a[1]")},
            1},
        {"manager *", [](TOddeleni& o) { smazJineOLH(o, U("*")); }, kFull, 0},
        {"manager 8 by code", [](TOddeleni& o) { smazJineOLH(o, U("8")); }, {U("1b[1]")}, 2},
        {"manager unknown", [](TOddeleni& o) { smazJineOLH(o, U("7")); }, {}, 3},
        {"categories 10/32a", [](TOddeleni& o) { smazJineKategorie(o, U("10/32 a")); },
            {U("1a[1 2 3 b1 j1 o1]")}, 2},
        {"categories *", [](TOddeleni& o) { smazJineKategorie(o, U("*")); }, kFull, 0},
        {"statuses 55", [](TOddeleni& o) { smazJineZVL_STATUT(o, U("55")); }, {U("1a[1 2 3 b1 j1 o1]")}, 2},
        {"statuses empty: stands without", [](TOddeleni& o) { smazJineZVL_STATUT(o, U("")); }, {U("1b[1]")},
            2},
        {"one status 21", [](TOddeleni& o) { smazJineZVL_STATUTbezPrekryvu(o, U("21")); }, {U("2a[1]")}, 2},
        {"one status empty", [](TOddeleni& o) { smazJineZVL_STATUTbezPrekryvu(o, U("")); }, {}, 3},
        {"one status *", [](TOddeleni& o) { smazJineZVL_STATUTbezPrekryvu(o, U("*")); }, kFull, 0},
        {"levels 1,*,*", [](TOddeleni& o) { SmazJineORG_UROVne(o, U("1"), U("*"), U("*")); },
            {U("1a[1 2 3 b1 j1 o1]"), U("1b[1]")}, 1},
        {"levels *,2,3", [](TOddeleni& o) { SmazJineORG_UROVne(o, U("*"), U("2"), U("3")); },
            {U("1a[1 2 3 b1 j1 o1]"), U("2a[1]")}, 1},
        {"levels 1,5,*", [](TOddeleni& o) { SmazJineORG_UROVne(o, U("1"), U("5"), U("*")); }, {U("1b[1]")},
            2},
        {"levels *,*,*", [](TOddeleni& o) { SmazJineORG_UROVne(o, U("*"), U("*"), U("*")); }, kFull, 0},
        {"district 2_3", [](TOddeleni& o) { smazJineRevir_usek(o, U("2_3")); },
            {U("1a[1 2 3 b1 j1 o1]"), U("2a[1]")}, 1},
        {"district * with blanks", [](TOddeleni& o) { smazJineRevir_usek(o, U(" * ")); }, kFull, 0},
        {"district with a blank", [](TOddeleni& o) { smazJineRevir_usek(o, U("2_ 3")); }, {}, 3},
    };
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        TAreaPlan plan;
        // A wrong starting plan would make the comparisons below meaningless, so the test stops
        // here instead of going on.
        ASSERT_EQ(plan.Left(), kFull);
        c.run(plan.o);
        EXPECT_EQ(plan.Left(), c.left);
        // What is left cannot show where the removed records went. The count proves that they were
        // moved to deleted sets, from which a save can delete their rows.
        EXPECT_EQ(plan.DeletedCount(), c.deleted);
        EXPECT_EQ(plan.ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
    }
}

// A parameter that must be a number and is none stops the filter before it
// removes anything.
TEST(AreaFilters, NoIntegerLeavesTheCompartmentAsItWas)
{
    // "2a" starts with a valid digit, so the case also shows that the whole text must be a number
    // and that the leading 2 is not used alone.
    const std::pair<const char*, std::function<void(TOddeleni&)>> cases[] = {
        {"parcel kind", [](TOddeleni& o) { smazJineKAT_PAR_KOD(o, U("2a")); }},
        {"user", [](TOddeleni& o) { smazJineUzivatel(o, U("pět")); }},
    };
    for (const auto& [what, run] : cases) {
        SCOPED_TRACE(what);
        TAreaPlan plan;
        try {
            run(plan.o);
            // Reached only when the filter returns without throwing. ADD_FAILURE does not leave
            // the test, so the checks after the handler still show what the filter did to the
            // plan.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(U("není platné celé číslo"))) << e.Message().toStdString();
        }
        EXPECT_EQ(plan.Left(), kFull);
        EXPECT_EQ(plan.DeletedCount(), 0);
    }
}

// Removing the element at an index brings the next one there: it is tested
// too, so two failing neighbours both go and the matching ones stay.
TEST(AreaFilters, TheIndexIsTestedAgainAfterARemoval)
{
    TFilterCompartment plan;
    TPorost* p = plan.Stand(plan.Sub("1"), "a");
    // Groups 1 to 7 get these codes, and code 2 keeps 3, 5 and 6. After group 1 is removed, group
    // 2 sits at index 0; a walk that stepped on to index 1 would miss it and leave it in the
    // stand.
    const int codes[] = {1, 1, 2, 1, 2, 2, 1};
    // The QByteArray made for each key is a temporary that lives to the end of the statement, so
    // the pointer from constData is valid during the call to Group but must not be kept after it.
    for (int i = 0; i < 7; ++i)
        plan.Group(p, QByteArray::number(i + 1).constData())->m_cPlosny.FKU_KOD1 = codes[i];
    smazJineKU_KODy(plan.o, 2);
    EXPECT_EQ(plan.Left(), QStringList {U("1a[3 5 6]")});
    // The removed groups wait in the stand's deleted set, for the next save.
    ASSERT_EQ(p->SmazanyPorostniSkupinaMN()->Count(), 4);
    // The deleted set keeps the order of removal, so the group removed first is at index 0.
    EXPECT_EQ(p->SmazanyPorostniSkupinaMN()->At(0)->PSK().trimmed(), U("1"));
}

// A filter on a compartment made since loading frees what it removes: there
// is nothing stored to delete.
TEST(AreaFilters, RecordsOfANewCompartmentAreFreed)
{
    TFilterCompartment plan;
    TOddeleni fresh;
    // SetNovyPrvek leaves the new element as the current one, and Dilec(), Porost() and
    // PorostniSkupina() return the current one. Each level must therefore be created before the
    // next is reached through it.
    fresh.DilecMN()->SetNovyPrvek(U("1"));
    fresh.Dilec()->PorostMN()->SetNovyPrvek(U("a"));
    TPorost* p = fresh.Dilec()->Porost();
    for (const char* psk : {"1", "2"}) {
        p->PorostniSkupinaMN()->SetNovyPrvek(U(psk));
        // Group "1" gets code 1 and group "2" code 2, so the filter for code 2 has one group to
        // remove and one to keep.
        p->PorostniSkupina()->m_cPlosny.FKU_KOD1 = *psk == '1' ? 1 : 2;
    }
    smazJineKU_KODy(fresh, 2);
    ASSERT_EQ(p->PorostniSkupinaMN()->Count(), 1);
    // The group is gone from the stand and is not in its deleted set either, unlike in the
    // previous test, where the removed groups wait there.
    EXPECT_EQ(p->SmazanyPorostniSkupinaMN()->Count(), 0);
}

TEST(AreaFilters, DistrictByCadastralTable)
{
    TAreaPlan plan;
    auto table = std::make_unique<dx::tables::TQuery>();
    table->SetFieldDefs({{U("KOD_KU"), dx::tables::TFieldType::ftString, 10},
        {U("REVIR"), dx::tables::TFieldType::ftString, 10}});
    table->CreateTable();
    // Code 200 is left out on purpose: group 2 and j1 of 1a and the group of 1b carry it, get a
    // marker text instead of a district and are removed. Code 300 belongs to no record of the
    // plan.
    for (const auto& [ku, revir] : {std::pair {"100", "Horní"}, std::pair {"300", "Dolní"}}) {
        table->Append();
        table->Fields(0).SetAsString(U(ku));
        table->Fields(1).SetAsString(U(revir));
        table->Post();
    }
    smazJineKURevir(plan.o, table.get(), U("Horní"));
    EXPECT_EQ(plan.Left(), (QStringList {U("1a[1 3 b1 o1]"), U("1b[]"), U("2a[1]")}));
}

// Without the table no record names a district.
TEST(AreaFilters, DistrictWithoutTableKeepsNothing)
{
    TAreaPlan plan;
    // With no table every code gives a marker text, which equals no district name, so the area
    // records all go while the three stands remain.
    smazJineKURevir(plan.o, nullptr, U("Horní"));
    EXPECT_EQ(plan.Left(), (QStringList {U("1a[]"), U("1b[]"), U("2a[]")}));
}

// The renumbering query: a record stays when a row names its old
// designation (blanks aside); a stand group takes the new designation of
// the last such row.
TEST(AreaFilters, KeepOnlyWhatTheRenumberingQueryNames)
{
    using dx::tables::TFieldType;
    auto q = std::make_unique<dx::tables::TQuery>();
    QStringList fields = {U("DILEC"), U("POROST"), U("SKUPINA"), U("NODDELENI"), U("NDILEC"), U("NPOROST")};
    std::vector<dx::tables::TFieldDef> defs;
    for (const QString& f : fields) defs.push_back({f, TFieldType::ftString, 10});
    q->SetFieldDefs(defs);
    q->CreateTable();
    // A row does not say which kind of record it means, so the rows for key 1 in stand 1a keep
    // group 1, b1, j1 and o1 together. Group 2 of 1a and the group of 1b are named by no row, and
    // the last row names a group 2 that stand 2a does not have, so these groups are removed.
    const std::vector<std::vector<const char*>> rows = {
        {" 1", "a ", "1", "7", "A", "b"},  // group 1 of 1a
        {"1", "a", "3", "7", "B", "c"},    // group 3 of 1a, first row
        {"1", "a", " 3 ", "8", "C", "d"},  // group 3 of 1a, the last row wins
        {"1", "a", "1", "9", "X", "y"},    // non-forest land 1 of 1a (and group 1: the last row)
        {"2", "a", "2", "9", "Z", "z"},    // nothing of that designation
    };
    for (const auto& r : rows) {
        q->Append();
        // The values go in by position, so the order within each row above must match the order of
        // the names in fields.
        for (size_t i = 0; i < r.size(); ++i) q->Fields(int(i)).SetAsString(U(r[i]));
        q->Post();
    }
    {
        // The inner block ends this plan, and with it its code lists, before the next plan below
        // installs its own.
        TAreaPlan plan;
        smazCoNejsouVQuery(plan.o, q.get());
        EXPECT_EQ(plan.Left(), (QStringList {U("1a[1 3 b1 j1 o1]"), U("1b[]"), U("2a[]")}));
        // Rows 1 and 4 both name group 1. The later one wins, and its new designation is joined
        // without separators: "9", "X" and "y" give "9Xy".
        EXPECT_EQ(plan.g11->GetPropertyStringByName(U("StareOzn")), U("9Xy"));
        EXPECT_EQ(plan.g13->GetPropertyStringByName(U("StareOzn")), U("8Cd"));
    }

    // A query without the columns removes nothing.
    auto bare = std::make_unique<dx::tables::TQuery>();
    bare->SetFieldDefs({{U("DILEC"), TFieldType::ftString, 10}});
    bare->CreateTable();
    TAreaPlan untouched;
    EXPECT_THROW(smazCoNejsouVQuery(untouched.o, bare.get()), Exception);
    // The same plan serves both calls, so the check after them covers the missing columns and the
    // missing query at once.
    EXPECT_THROW(smazCoNejsouVQuery(untouched.o, nullptr), Exception);
    EXPECT_EQ(untouched.Left(), kFull);
}

// Owner holding size: stands of owners up to 3.0001 ha go with "Nad3ha",
// those above with "Pod3ha"; a stand whose owner the set lacks is reported
// and stays.
TEST(AreaFilters, OwnerHoldingSize)
{
    struct TCase {
        const char* param;
        QStringList left;
    };
    // Owner 00012 holds exactly 3.0001 ha and still counts as small, owner 00034 with 3.0002 ha as
    // large. So "Nad3ha" removes 1a and "Pod3ha" removes 1b. Stand 2a has the owner text " 12",
    // which the set lacks, so it stays in each case.
    const TCase cases[] = {
        {"Nad3ha", {U("1b[1]"), U("2a[1]")}},
        {"Pod3ha", {U("1a[1 2 3 b1 j1 o1]"), U("2a[1]")}},
        {"jiný", kFull},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.param);
        TAreaPlan plan;
        TKodPlochaMN owners;
        for (const auto& [code, area] : {std::pair {"00012", 3.0001}, std::pair {"00034", 3.0002}}) {
            owners.SetNovyPrvek(U(code));
            // SetNovyPrvek takes only the key. The area is then set through the current element,
            // which has to be cast to the element type of this set.
            static_cast<TKodPlocha*>(owners.AktualniPrvek())->m_c.FPlocha = area;
        }
        smazDlePlochyMajitelu(plan.o, U(c.param), owners);
        EXPECT_EQ(plan.Left(), c.left);
        // The message is expected for the unknown text "jiný" as well: that parameter removes
        // nothing, but the stands are still walked and their owners looked up.
        EXPECT_EQ(plan.ui.texts(dx::ui::Interaction::Kind::Message),
            QStringList {plan.a2->CeleOznaceni() + U(" nenalezen majitel")});
    }
    // Here the owner set is empty, so a walk over the stands would report every one of them. No
    // interaction at all shows that these parameters return before the walk.
    for (const char* nothing : {"", "*"}) {
        TAreaPlan plan;
        TKodPlochaMN owners;
        smazDlePlochyMajitelu(plan.o, U(nothing), owners);
        EXPECT_EQ(plan.Left(), kFull);
        EXPECT_TRUE(plan.ui.interactions().empty());
    }
}

TEST(AreaFilters, TableEntriesAreFilters)
{
    for (const char* name : {"smazJineLES_URADy", "smazJineKURevir", "smazDlePlochyMajitelu",
             "smazCoNejsouVQuery", "SmazJineORG_UROVne"}) {
        const TOperation* op = FindOperation(U(name));
        // The pointer is used on the next line, so an unknown name must end the test here.
        ASSERT_TRUE(op) << name;
        EXPECT_EQ(op->kind, TOperationKind::Filter);
    }
    // An element that is no set of owner areas is refused before the walk.
    TAreaPlan plan;
    // This is one owner area, not a set of them. The argument carries it as a plain TElement, so
    // the entry has to check the real type itself before it calls the filter.
    TKodPlocha notASet;
    TOperationArgs args({U("Nad3ha"), static_cast<TElement*>(&notASet)});
    EXPECT_THROW(FindOperation(U("smazDlePlochyMajitelu"))->run(plan.o, args), Exception);
    EXPECT_EQ(plan.Left(), kFull);
}

}  // namespace

// ---- saving a filtered compartment ----------------------------------------------------------

namespace {

// What a compartment holds, by stand: stand groups with their storeys and
// species, then the non-forest, other-land and other-area numbers.
QStringList Picture(TOddeleni* c)
{
    // Each stand gives one line, even one with no records left, and the records appear in the
    // order of their sets. Comparing two pictures therefore also checks that stands and records
    // come back in the same order.
    QStringList lines;
    ForEachStand(*c, [&](TPorost& p) {
        QString line = p.CeleOznaceni() + QLatin1Char(':');
        for (int i = 0; i < p.PorostniSkupinaMN()->Count(); ++i) {
            TPorostniSkupina* g = p.PorostniSkupinaMN()->At(i);
            line += QStringLiteral(" [") + g->PSK().trimmed();
            for (int k = 0; k < g->EtazMN()->Count(); ++k) {
                TEtaz* e = g->EtazMN()->At(k);
                line += QLatin1Char(' ') + e->ETAZ().trimmed() + QLatin1Char('(');
                // The species are listed inside the brackets of their storey, so a species that
                // came back under another storey would change the line even if the totals agreed.
                for (int l = 0; l < e->DrevinaMN()->Count(); ++l)
                    line += e->DrevinaMN()->At(l)->DR_ZKR().trimmed() + QLatin1Char(' ');
                line += QLatin1Char(')');
            }
            line += QLatin1Char(']');
        }
        for (int i = 0; i < p.BezlesiMN()->Count(); ++i)
            line += QStringLiteral(" b%1").arg(p.BezlesiMN()->At(i)->m_c.FBZL);
        for (int i = 0; i < p.JinyPozemekMN()->Count(); ++i)
            line += QStringLiteral(" j%1").arg(p.JinyPozemekMN()->At(i)->m_c.FJP);
        for (int i = 0; i < p.OstatniMN()->Count(); ++i)
            line += QStringLiteral(" o%1").arg(p.OstatniMN()->At(i)->m_c.FOST);
        lines << line;
    });
    return lines;
}

// Stand groups, storeys, species and land records of a compartment.
struct TCounts {
    int groups = 0, storeys = 0, species = 0, land = 0;
    TCounts& operator+=(const TCounts& o)
    {
        groups += o.groups, storeys += o.storeys, species += o.species, land += o.land;
        return *this;
    }
    TCounts operator-(const TCounts& o) const
    {
        return {groups - o.groups, storeys - o.storeys, species - o.species, land - o.land};
    }
    // Compares all four counts, so a surplus in one kind of record cannot hide a shortage in
    // another.
    bool operator==(const TCounts&) const = default;
};
// GoogleTest finds this function by argument-dependent lookup and uses it to print the counts in
// failure messages, so it must stay in the namespace of TCounts.
void PrintTo(const TCounts& c, std::ostream* os)
{
    *os << c.groups << " groups, " << c.storeys << " storeys, " << c.species << " species, " << c.land
        << " land";
}

TCounts Count(TOddeleni* c)
{
    TCounts n;
    ForEachStand(*c, [&](TPorost& p) {
        // The three kinds of land records are added into one number, to be set against the sum of
        // the row counts of their three tables.
        n.land += p.BezlesiMN()->Count() + p.JinyPozemekMN()->Count() + p.OstatniMN()->Count();
    });
    ForEachStandGroup(*c, [&](TPorostniSkupina&) { ++n.groups; });
    ForEachStorey(*c, [&](TEtaz& e) {
        ++n.storeys;
        n.species += e.DrevinaMN()->Count();
    });
    return n;
}

class FilterSave : public SampleUnitTest {
protected:
    // Keeps the storeys of one management set in the first compartment
    // where that removes storeys and land records and leaves some storeys,
    // writes the compartment back (as a caller who asks for the filtered
    // compartment to be kept) and reads it again: it holds exactly what the
    // filter left, nothing removed comes back and nothing is doubled. What
    // the filter removed is returned.
    TCounts FilterSaveAndReload(const QString& folder)
    {
        auto u = Open(folder);
        TOddeleni* c = nullptr;
        QString hs;
        for (;;) {
            c = u->LHC()->Oddeleni();
            QSet<QString> sets;
            // Collects the distinct management sets of the storeys. At least two are needed: with
            // a single one the filter would keep every storey and nothing would be removed.
            ForEachStorey(*c, [&](TEtaz& e) { sets.insert(e.Texts().Get(TEtaz_FHS)); });
            if (sets.size() > 1 && Count(c).land > 0) {
                // The order of a QSet is not fixed, so another set may be picked on another run.
                // The checks below therefore rely on differences and on the picture, not on
                // particular numbers.
                hs = *sets.begin();
                break;
            }
            // The end must be tested before the next compartment is read. ADD_FAILURE only records
            // the failure, so the return is what ends the search.
            if (u->KonecOddeleni()) {
                ADD_FAILURE() << "no compartment of several management sets with land records";
                return {};
            }
            // Replaces the current compartment of the unit, which is why c is fetched anew at the
            // top of the loop.
            u->nactiOddeleni();
        }
        // Number and picture are taken as plain values, because c belongs to the unit that is
        // closed before the compartment is read again.
        const int number = c->ODD();
        const TCounts before = Count(c);
        SmazPodleHS(*c, hs);
        const TCounts removed = before - Count(c);
        // These three checks keep the test from passing on a filter that did nothing or removed
        // everything: storeys and land must have gone, and some storeys must be left.
        EXPECT_GT(removed.storeys, 0);
        EXPECT_GT(removed.land, 0);
        EXPECT_GT(Count(c).storeys, 0);
        const QStringList expected = Picture(c);
        EXPECT_TRUE(u->UlozZnovuOddeleni(c));
        // Closing the unit first makes the second Open read what was stored, not the filtered
        // compartment still held in memory.
        u.reset();

        auto again = Open(folder);
        TOddeleni* read = again->OddeleniDleCisla1(number);
        EXPECT_TRUE(read);
        // The expectation above does not stop the helper, so a compartment that was not found must
        // be kept away from Picture.
        if (read) {
            EXPECT_EQ(Picture(read), expected);
        }
        EXPECT_EQ(Messages(), 0);
        return removed;
    }
};

TEST_F(FilterSave, RemovedRowsAreDeletedInSqlite)
{
    // Counts the rows of a whole table by a query of its own, independent of the code that reads
    // compartments. A query without a result line counts as 0.
    const auto rows = [&](const char* table) {
        return Sqlite3(LitePlan(), QStringLiteral("select count(*) from ") + QLatin1String(table))
            .value(0)
            .toInt();
    };
    const auto land = [&] { return rows("bezlesi") + rows("jine_poz") + rows("ost_poz"); };
    // Must be taken before the filter runs. If the tables held 50 groups and the filter removed 3,
    // exactly 47 must remain, so a row deleted from another compartment would show as well.
    const TCounts stored = {rows("ps"), rows("etaz"), rows("drevina"), land()};
    const TCounts removed = FilterSaveAndReload(LiteData());
    EXPECT_EQ((TCounts {rows("ps"), rows("etaz"), rows("drevina"), land()}), stored - removed);
}

// The returned counts are not used here: the check is the comparison inside the helper between the
// saved compartment and the one read again.
TEST_F(FilterSave, RemovedRowsAreDeletedInParadox98) { FilterSaveAndReload(CopyP98(QStringLiteral("P"))); }

}  // namespace
