// The forest-record book: keys and computed columns of a row, activity
// texts, the annual report and its cache, the bark-beetle balance,
// selecting a row by key, bad input, and the book from a script.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/recordbook.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "forest/codes/ciselnik.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace dx::tables;

namespace {

// One row as the tests write it: {ODD, DIL, POR, PSK, ETAZ, MAJ_KOD, Vykon,
// PodVykon, Rok, Mesic, Den, Plocha, Mnozstvi, JeMZD}.
struct RowSpec {
    // Tests write rows as positional lists, so the order of these fields must not change. What is
    // left off takes its default: {1, "a", "1", "1"} is a row of 1 January 2023 with activity 0
    // and no area or quantity.
    qint32 odd = 1;
    const char* dil = "a";
    const char* por = "1";
    const char* psk = "1";
    const char* etaz = "";
    const char* maj = "";
    qint32 vykon = 0, pod = 0, rok = 2023, mesic = 1, den = 1;
    double plocha = 0, mnozstvi = 0;
    // Text, not a flag: the report test uses "ANO" for a row that counts as MZD and "ne" for one
    // that does not.
    const char* mzd = "";
};

// Shared ground of the book tests. Each test makes its own books, fills them with Add and reads
// the results by property name, so the column tables and their read routines are exercised
// together with the calculations.
class RecordBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCodeListClasses();
        RegisterRecordBookClasses();
    }
    // Adds a row through its published properties, as grids and scripts do.
    TRadekLHEvidence* Add(TRadekLHEvidenceMN& book, const RowSpec& s)
    {
        // The name only has to tell the rows apart; it does not enter the key. The new row becomes
        // current and is fetched from there.
        book.SetNovyPrvekVzdy(QStringLiteral("r%1").arg(book.Count()));
        auto* r = dynamic_cast<TRadekLHEvidence*>(book.AktualniPrvek());
        // The function returns a pointer, so an ASSERT macro, which returns without a value,
        // cannot be used here; the check and the early return stand in for it.
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        // Each of these writes changes a column of a listed row, so a summary computed before Add
        // is stale after it.
        r->SetPropertyLongIntByName(QStringLiteral("ODD"), s.odd);
        r->SetPropertyStringByName(QStringLiteral("DIL"), QString::fromUtf8(s.dil));
        r->SetPropertyStringByName(QStringLiteral("POR"), QString::fromUtf8(s.por));
        r->SetPropertyStringByName(QStringLiteral("PSK"), QString::fromUtf8(s.psk));
        r->SetPropertyStringByName(QStringLiteral("ETAZ"), QString::fromUtf8(s.etaz));
        r->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QString::fromUtf8(s.maj));
        r->SetPropertyLongIntByName(QStringLiteral("Vykon"), s.vykon);
        r->SetPropertyLongIntByName(QStringLiteral("PodVykon"), s.pod);
        r->SetPropertyLongIntByName(QStringLiteral("Rok"), s.rok);
        r->SetPropertyLongIntByName(QStringLiteral("Mesic"), s.mesic);
        r->SetPropertyLongIntByName(QStringLiteral("Den"), s.den);
        r->SetPropertyFloatByName(QStringLiteral("Plocha"), s.plocha);
        r->SetPropertyFloatByName(QStringLiteral("Mnozstvi"), s.mnozstvi);
        r->SetPropertyStringByName(QStringLiteral("JeMZD"), QString::fromUtf8(s.mzd));
        return r;
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
};

// Reads by name, so the same helper serves rows of the book and columns of the report.
QString Key(TElement* e) { return e->GetPropertyStringByName(QStringLiteral("OddDilPorPskEtMinus")); }
// Used on integer columns such as PU and MU too, which lets one loop check areas and quantities
// alike.
double Dbl(TElement* e, const char* p) { return e->GetPropertyFloatByName(QString::fromLatin1(p)); }
qint32 Int(TElement* e, const char* p) { return e->GetPropertyLongIntByName(QString::fromLatin1(p)); }

TEST_F(RecordBook, KeysAndComputedColumnsOfARow)
{
    TRadekLHEvidenceMN book;
    // The two keys differ only in the fill character. Padding to four places makes compartment 7
    // ("---7") come before 12 ("--12") in plain character order. A number of five digits such as
    // 12345 is neither padded nor cut.
    const struct {
        RowSpec row;
        const char* minus;
        const char* blanks;
        const char* etaz;
    } cases[] = {
        // No stand group and no storey: the normalised empty storey mark.
        {{7, "A", "1", "", ""}, "---7A1", "   7A1", ""},
        {{12, "b", "3", "1", "2"}, "--12b3 1  2 ", "  12b3 1  2 ", " 2 "},
        // No storey stored: the part of the stand group before "/".
        {{12, "b", "3", "2/3", ""}, "--12b3 2 / 3  2 ", "  12b3 2 / 3  2 ", " 2 "},
        {{12345, "", "", "", ""}, "12345", "12345", ""},
    };
    for (const auto& c : cases) {
        TRadekLHEvidence* r = Add(book, c.row);
        EXPECT_EQ(Key(r), QString::fromUtf8(c.minus)) << c.minus;
        EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("OddDilPorPskEt")), QString::fromUtf8(c.blanks));
        EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("ETAZ")), QString::fromUtf8(c.etaz));
    }
    // The date and activity texts checked below are fixed-width, zero-filled parts set side by
    // side: four places for the activity, five for a year and three for each other part.
    TRadekLHEvidence* r = Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 4, 9});
    for (auto [p, v] : {std::pair {"RokZadani", 2024}, {"MesicZadani", 1}, {"DenZadani", 2},
             {"ZadaniHodina", 13}, {"ZadaniMinuta", 5}, {"ZadaniVterina", 59}})
        r->SetPropertyLongIntByName(QString::fromLatin1(p), v);
    // 111, 5, 2023, 4 and 9 become 0111, 005, 02023, 004 and 009.
    EXPECT_EQ(
        r->GetPropertyStringByName(QStringLiteral("VykPodvykDat")), QStringLiteral("011100502023004009"));
    // Year, month and activity: 02023, 004, 0111.
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("RokMesicVykon")), QStringLiteral("020230040111"));
    // 02024, 001, 002 for the date of entry, then 013, 005, 059 for its time.
    EXPECT_EQ(
        r->GetPropertyStringByName(QStringLiteral("CasZadani")), QStringLiteral("02024001002013005059"));
    // 111 * 1000 + 5.
    EXPECT_EQ(Int(r, "Kod"), 111005);
    // Computed columns cannot be written and are not stored.
    const TPropInfo* kod = r->ClassType().Prop(QStringLiteral("Kod"));
    // A null here would make the next line crash, so the test stops instead of going on.
    ASSERT_NE(kod, nullptr);
    EXPECT_FALSE(kod->CanWrite());
    // The stand group is stored as written and read normalised.
    r->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("2a"));
    EXPECT_EQ(r->Texts().Get(TRadek_FPSK), QStringLiteral("2a"));
    // The number is set right in two places and the letter takes the third: "2a" reads as " 2a",
    // as "1" reads as " 1 ".
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("PSK")), QStringLiteral(" 2a"));
}

// Four outcomes are told apart: a row outside a book, a book without a code table, a code found in
// the table, and a code the table does not have.
TEST_F(RecordBook, ActivityTextsFromTheCodeTableOrTheirFallbacks)
{
    TRadekLHEvidence loose;
    loose.SetPropertyLongIntByName(QStringLiteral("Vykon"), 111);
    // The code table hangs on the book, so a row without a book has nowhere to look and answers
    // empty texts, not the fallback ones.
    EXPECT_EQ(loose.GetPropertyStringByName(QStringLiteral("NazevCinnosti")), QString());
    EXPECT_EQ(loose.GetPropertyStringByName(QStringLiteral("Srafa")), QString());

    TRadekLHEvidenceMN book;
    TRadekLHEvidence* r = Add(book, {1, "a", "1", "1", "", "", 111, 5});
    TRadekLHEvidence* unknown = Add(book, {1, "a", "1", "1", "", "", 999, 1});
    // No code table: the lookup's no-table text and "*".
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("NazevCinnosti")), QStringLiteral("*zz1*111005"));
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("Srafa")), QStringLiteral("*"));

    ModeGuard paradox(NeniLHP);
    // Declared before the table, so the table is destroyed first and the directory is removed
    // after it.
    QTemporaryDir dir;
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("Vykony.DB"));
    t.SetFieldDefs({{QStringLiteral("Kod"), TFieldType::ftInteger, 0},
        {QStringLiteral("POPIS"), TFieldType::ftString, 40},
        {QStringLiteral("SRAFA"), TFieldType::ftString, 10}});
    // The table is made from the name and field definitions set above, so they have to come first.
    t.CreateTable();
    t.Open();
    t.Append();
    // The code is stored as the single number that Kod computes, 111 * 1000 + 5, not as activity
    // and sub-activity apart.
    t.Fields(0).SetValue(111005);
    t.Fields(1).SetValue(QStringLiteral("nahodilá těžba kůrovcová"));
    t.Fields(2).SetValue(QStringLiteral("XX"));
    t.Post();
    // The book does not own the table. The table is a local declared after the book and would go
    // away before it, so it is detached again at the end of the test.
    book.ciselVykonPodVykon = &t;
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("NazevCinnosti")),
        QStringLiteral("nahodilá těžba kůrovcová"));
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("Srafa")), QStringLiteral("XX"));
    // 999 * 1000 + 1 is not in the table. The mark zz2 sets a missing code apart from zz1, a
    // missing table.
    EXPECT_EQ(
        unknown->GetPropertyStringByName(QStringLiteral("NazevCinnosti")), QStringLiteral("*zz2*999001"));
    book.ciselVykonPodVykon = TMujTFDQueryTTable();
    t.Close();
}

// Each row is sent to report columns by its activity and sub-activity. The amounts are chosen so
// that a row counted in a wrong place changes a checked sum.
TEST_F(RecordBook, AnnualReportColumnsFollowTheRules)
{
    TRadekLHEvidenceMN book;
    // Held by stand key: stand 1 (two rows), stand 2, then a row of another year.
    Add(book, {1, "a", "1", "1", "", "A", 10, 0, 2023, 3, 1, 1.5, 0});
    // Sub-activity 51 goes to ZalesneniNelesnichPud alone; its 0.25 must not appear in Zalesneni.
    Add(book, {1, "a", "1", "1", "", "A", 11, 51, 2023, 4, 1, 0.25, 0});
    // Counts twice on purpose: in Zalesneni and, because of "ANO", in ZalesneniMZD.
    Add(book, {1, "a", "1", "1", "", "A", 11, 3, 2023, 4, 1, 0.5, 0, "ANO"});
    Add(book, {1, "a", "1", "1", "", "A", 11, 4, 2023, 4, 1, 0.75, 0, "ne"});
    Add(book, {1, "a", "1", "1", "", "A", 111, 2, 2023, 5, 1, 2.0, 10.5});  // thinning: area and PU
    Add(book, {1, "a", "2", "1", "", "B", 25, 0, 2023, 5, 1, 3.0, 0});
    Add(book, {1, "a", "2", "1", "", "B", 111, 5, 2023, 6, 1, 0, 2.5});   // bark beetle: MN and Kurovec
    Add(book, {1, "a", "2", "1", "", "B", 111, 15, 2023, 6, 1, 0, 3.5});  // final felling
    Add(book, {1, "a", "2", "1", "", "B", 111, 99, 2023, 6, 1, 0, 100});  // no rule
    Add(book, {1, "a", "3", "1", "", "B", 42, 0, 2023, 6, 1, 9, 9});      // no rule: no column
    Add(book, {1, "a", "4", "1", "", "B", 10, 0, 2022, 6, 1, 9, 9});      // another year

    TSloupecRocniVykazMN* report = book.GetRocniVykaz(2023, QString());
    // The total and stands 1 and 2. Stand 3 has only a row that no rule takes and stand 4 only a
    // row of 2022, so neither gets a column.
    ASSERT_EQ(report->Count(), 3);
    EXPECT_EQ(report->VypoctenoZaRok, 2023);
    TSloupecRocniVykaz* total = report->At(0);
    TSloupecRocniVykaz* s1 = report->At(1);
    TSloupecRocniVykaz* s2 = report->At(2);
    // The total column comes first and has compartment 0 with all texts empty, hence this short
    // key.
    EXPECT_EQ(Key(total), QStringLiteral("---0"));
    // No storey was stored, so the stand group "1" supplies it and " 1 " appears twice in the key.
    EXPECT_EQ(Key(s1), QStringLiteral("---1a1 1  1 "));
    EXPECT_EQ(s1->GetPropertyStringByName(QStringLiteral("Etaz")), QStringLiteral(" 1 "));
    EXPECT_EQ(Key(s2), QStringLiteral("---1a2 1  1 "));

    EXPECT_DOUBLE_EQ(Dbl(s1, "VznikHoliny"), 1.5);
    EXPECT_DOUBLE_EQ(Dbl(s1, "ZalesneniNelesnichPud"), 0.25);
    // 0.5 + 0.75, the two rows of activity 11 other than sub-activity 51.
    EXPECT_DOUBLE_EQ(Dbl(s1, "Zalesneni"), 1.25);
    EXPECT_DOUBLE_EQ(Dbl(s1, "ZalesneniMZD"), 0.5);
    EXPECT_DOUBLE_EQ(Dbl(s1, "Probirky40"), 2.0);
    EXPECT_EQ(Int(s1, "PU"), 10);  // 10.5 rounds to even
    EXPECT_DOUBLE_EQ(Dbl(s2, "Prorezavky"), 3.0);
    EXPECT_EQ(Int(s2, "MN"), 2);  // 2.5 rounds to even
    EXPECT_EQ(Int(s2, "Kurovec"), 2);
    EXPECT_EQ(Int(s2, "MU"), 4);  // 3.5 rounds to even
    // MN 2 + MU 4. Kurovec is a part of MN shown separately, so adding it again would give 8.
    EXPECT_EQ(Int(s2, "TezbaCelkem"), 6);

    EXPECT_DOUBLE_EQ(Dbl(total, "VznikHoliny"), 1.5);
    EXPECT_DOUBLE_EQ(Dbl(total, "Zalesneni"), 1.25);
    EXPECT_DOUBLE_EQ(Dbl(total, "Prorezavky"), 3.0);
    EXPECT_EQ(Int(total, "PU"), 10);
    EXPECT_EQ(Int(total, "PN"), 0);  // no row fills it
    // PU 10 + MU 4 + MN 2 over both stands.
    EXPECT_EQ(Int(total, "TezbaCelkem"), 16);

    // Owner filter: owner B only.
    report = book.GetRocniVykaz(2023, QStringLiteral("B"));
    // The total and stand 2. The new request changed the set from three columns to two, so the
    // column pointers taken above are not used any more.
    ASSERT_EQ(report->Count(), 2);
    EXPECT_EQ(Key(report->At(1)), QStringLiteral("---1a2 1  1 "));
    EXPECT_DOUBLE_EQ(Dbl(report->At(0), "VznikHoliny"), 0.0);
}

// The total column exists even when nothing was counted, so callers can read element 0 of a
// computed report without checking the count.
TEST_F(RecordBook, EmptyBookGivesOnlyTheTotalColumn)
{
    TRadekLHEvidenceMN book;
    TSloupecRocniVykazMN* report = book.GetRocniVykaz(2020, QString());
    ASSERT_EQ(report->Count(), 1);
    for (const char* p : {"ZalesneniNelesnichPud", "VznikHoliny", "Zalesneni", "ZalesneniMZD", "Prorezavky",
             "Probirky40", "PU", "MU", "PN", "MN", "Kurovec", "TezbaCelkem"})
        EXPECT_EQ(Dbl(report->At(0), p), 0.0) << p;
}

// By date, the two rows of stand 1 are separated by one of stand 2. Joining only neighbouring rows
// would give stand 1 two columns and a count of 4.
TEST_F(RecordBook, ABookHeldByDateStillGivesOneColumnPerStand)
{
    TRadekLHEvidenceMN book;
    book.Druhtrideni = EvDleDatumu;
    Add(book, {1, "a", "1", "1", "", "", 10, 0, 2023, 1, 1, 1.0});
    Add(book, {1, "a", "2", "1", "", "", 10, 0, 2023, 2, 1, 2.0});
    Add(book, {1, "a", "1", "1", "", "", 10, 0, 2023, 3, 1, 4.0});
    TSloupecRocniVykazMN* report = book.GetRocniVykaz(2023, QString());
    ASSERT_EQ(report->Count(), 3);
    // 1.0 + 4.0, the January and March rows of stand 1.
    EXPECT_DOUBLE_EQ(Dbl(report->At(1), "VznikHoliny"), 5.0);
    EXPECT_DOUBLE_EQ(Dbl(report->At(2), "VznikHoliny"), 2.0);
    EXPECT_DOUBLE_EQ(Dbl(report->At(0), "VznikHoliny"), 7.0);
}

// The report is cached per book, year and owner code, and a change of the
// rows is seen at the next request.
TEST_F(RecordBook, CachedReportBelongsToItsBookAndGoesStaleOnChange)
{
    TRadekLHEvidenceMN first, second;
    TRadekLHEvidence* row = Add(first, {1, "a", "1", "1", "", "A", 10, 0, 2023, 1, 1, 1.0});
    Add(second, {2, "b", "1", "1", "", "A", 10, 0, 2023, 1, 1, 8.0});

    TSloupecRocniVykazMN* r1 = first.GetRocniVykaz(2023, QString());
    TSloupecRocniVykazMN* r2 = second.GetRocniVykaz(2023, QString());
    // Both requests name the same year and owner, so only a cache kept in each book can answer
    // them differently.
    EXPECT_NE(r1, r2);
    EXPECT_DOUBLE_EQ(Dbl(r1->At(0), "VznikHoliny"), 1.0);
    EXPECT_DOUBLE_EQ(Dbl(r2->At(0), "VznikHoliny"), 8.0);
    EXPECT_EQ(Key(r2->At(1)), QStringLiteral("---2b1 1  1 "));

    // A column written by hand survives a repeated request: nothing changed.
    r1->At(0)->SetPropertyLongIntByName(QStringLiteral("PN"), 3);
    // No row fills PN, so a fresh computation would answer 0. The 3 therefore shows that the
    // cached columns came back, and that writing a report column does not count as a change of the
    // book's rows.
    EXPECT_EQ(Int(first.GetRocniVykaz(2023, QString())->At(0), "PN"), 3);

    // Editing a row, adding one, removing one: each is seen.
    row->SetPropertyFloatByName(QStringLiteral("Plocha"), 2.0);
    // Year and owner are as before, so only the edited area can have caused the new computation.
    EXPECT_DOUBLE_EQ(Dbl(first.GetRocniVykaz(2023, QString())->At(0), "VznikHoliny"), 2.0);
    TRadekLHEvidence* added = Add(first, {1, "a", "1", "1", "", "B", 10, 0, 2023, 1, 1, 0.5});
    // 2.0 + 0.5, the rows of owners A and B together.
    EXPECT_DOUBLE_EQ(Dbl(first.GetRocniVykaz(2023, QString())->At(0), "VznikHoliny"), 2.5);
    // The same year for another owner is computed anew.
    EXPECT_DOUBLE_EQ(Dbl(first.GetRocniVykaz(2023, QStringLiteral("B"))->At(0), "VznikHoliny"), 0.5);
    // The row is freed, so the pointer added must not be used after this.
    first.FreeElement(added);
    // Asks for the same year and owner as the request before the removal, so a stale cache would
    // still answer 0.5.
    EXPECT_DOUBLE_EQ(Dbl(first.GetRocniVykaz(2023, QStringLiteral("B"))->At(0), "VznikHoliny"), 0.0);
    // The bark-beetle balance goes stale the same way.
    TRadekLHEvidence* beetle = Add(first, {1, "a", "1", "1", "", "", 700, 0, 2023, 3, 1, 0, 5});
    // Activity 700 adds to the balance. The 5 recorded in March are carried through the following
    // months to December.
    EXPECT_EQ(Int(first.GetSoucetKurovce(2023)->getMesicKurovce(12), "KonecnyStav"), 5);
    beetle->SetPropertyFloatByName(QStringLiteral("Mnozstvi"), 7);
    EXPECT_EQ(Int(first.GetSoucetKurovce(2023)->getMesicKurovce(12), "KonecnyStav"), 7);
}

// Activity 700 adds and 111 with sub-activity 5 takes away. Each month starts from the closing
// balance of the one before, January from element 0.
TEST_F(RecordBook, BarkBeetleBalanceByMonth)
{
    TRadekLHEvidenceMN book;
    Add(book, {1, "a", "1", "1", "", "", 700, 0, 2021, 5, 1, 0, 30});  // earlier years: carried over
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2022, 5, 1, 0, 12});
    Add(book, {1, "a", "1", "1", "", "", 700, 0, 2023, 2, 3, 0, 10});
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 11, 10, 0, 4});  // November
    // The month of a felling depends on its day: the 10th of November stays in November, the 20th
    // moves on to the next month.
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 11, 20, 0, 5});  // counts in December
    // December has no next month in the year, so a late day changes nothing here.
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 12, 20, 0, 6});  // stays in December
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2024, 1, 1, 0, 99});   // later: not counted
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 13, 1, 0, 99});  // no such month
    Add(book, {1, "a", "1", "1", "", "", 111, 6, 2023, 3, 1, 0, 99});   // another felling

    TMesicKurovceMN* m = book.GetSoucetKurovce(2023);
    ASSERT_EQ(m->Count(), 13);
    EXPECT_EQ(m->VypoctenoZaRok, 2023);
    // 30 recorded in 2021 less 12 felled in 2022.
    EXPECT_EQ(Int(m->getMesicKurovce(0), "KonecnyStav"), 18);
    EXPECT_EQ(Int(m->getMesicKurovce(2), "Prirustek"), 10);
    // 18 carried over + 10 recorded in February.
    EXPECT_EQ(Int(m->getMesicKurovce(2), "KonecnyStav"), 28);
    EXPECT_EQ(Int(m->getMesicKurovce(11), "Ubytek"), 4);
    EXPECT_EQ(Int(m->getMesicKurovce(11), "KonecnyStav"), 24);
    // 5 moved on from 20 November + 6 of December itself.
    EXPECT_EQ(Int(m->getMesicKurovce(12), "Ubytek"), 11);
    // 24 at the end of November less 11. The rows of 2024, of month 13 and of sub-activity 6, each
    // with 99, would show at once if they were counted.
    EXPECT_EQ(Int(m->getMesicKurovce(12), "KonecnyStav"), 13);
    EXPECT_EQ(m->getMesicKurovce(13), nullptr);
    EXPECT_EQ(m->getMesicKurovce(-1), nullptr);
}

// Missing or bad areas, quantities and dates never give a negative,
// infinite or undefined value.
TEST_F(RecordBook, BadInputNeverGivesNegativeOrUndefinedValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TRadekLHEvidenceMN book;
    // An undefined, negative or infinite area counts as 0, so one bad row does not spoil the sum
    // of the others.
    Add(book, {1, "a", "1", "1", "", "", 10, 0, 2023, 1, 1, nan});
    Add(book, {1, "a", "1", "1", "", "", 10, 0, 2023, 1, 1, -4});
    Add(book, {1, "a", "1", "1", "", "", 11, 1, 2023, 1, 1, inf});
    Add(book, {1, "a", "1", "1", "", "", 111, 1, 2023, 1, 1, 0, nan});
    Add(book, {1, "a", "1", "1", "", "", 111, 13, 2023, 1, 1, 0, 1e30});
    // 1e30 is far beyond a 32-bit integer. The quantity has to be limited before it is converted,
    // as converting an out-of-range double is undefined in C++.
    Add(book, {1, "a", "1", "1", "", "", 111, 15, 2023, 1, 1, 0, 1e30});
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 1, 1, 0, -50});
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 2023, 2, 1, 0, 7});  // felled, never recorded
    Add(book, {1, "a", "1", "1", "", "", 700, 0, 0, 0, 0, 0, 100});   // no date: an earlier year
    TSloupecRocniVykazMN* report = book.GetRocniVykaz(2023, QString());
    // Starts at 0 so that the total column is held to the same rule as the stands.
    for (int i = 0; i < report->Count(); ++i) {
        TSloupecRocniVykaz* c = report->At(i);
        for (const char* p : {"VznikHoliny", "Zalesneni", "PU", "MU", "MN", "Kurovec", "TezbaCelkem"}) {
            const double v = Dbl(c, p);
            EXPECT_TRUE(std::isfinite(v) && v >= 0) << p << " = " << v;
        }
    }
    // The limit is the largest integer itself; a sum that wrapped round would come out negative.
    EXPECT_EQ(Int(report->At(0), "MU"), std::numeric_limits<qint32>::max());
    TMesicKurovceMN* m = book.GetSoucetKurovce(2023);
    for (int i = 0; i <= 12; ++i)
        for (const char* p : {"Ubytek", "Prirustek", "KonecnyStav"})
            EXPECT_GE(Int(m->getMesicKurovce(i), p), 0) << i << p;
    // The felling of -50 in January counts as 0. Subtracted as written it would raise the balance
    // to 143.
    EXPECT_EQ(Int(m->getMesicKurovce(12), "KonecnyStav"), 93);  // 100 carried, 7 felled

    // Felling more than was ever recorded empties the balance, never below.
    TRadekLHEvidenceMN felledOnly;
    Add(felledOnly, {1, "a", "1", "1", "", "", 111, 5, 2022, 5, 1, 0, 12});
    Add(felledOnly, {1, "a", "1", "1", "", "", 111, 5, 2023, 2, 1, 0, 7});
    TMesicKurovceMN* f = felledOnly.GetSoucetKurovce(2023);
    // 12 felled with nothing recorded gives 0, not -12, so no debt is carried into the year asked
    // for.
    EXPECT_EQ(Int(f->getMesicKurovce(0), "KonecnyStav"), 0);
    // The 7 felled in February find an empty balance and leave it at 0.
    EXPECT_EQ(Int(f->getMesicKurovce(12), "KonecnyStav"), 0);
}

// A row without a year happened before any year asked for: it counts in
// the balance carried over from the earlier years, never in a month.
TEST_F(RecordBook, BarkBeetleRowsWithoutAYearCountWithTheEarlierYears)
{
    TRadekLHEvidenceMN book;
    Add(book, {1, "a", "1", "1", "", "", 700, 0, 0, 0, 0, 0, 30});  // no date at all
    // The year decides before the month does: with year 0 the 12 go to the carried balance,
    // although month 5 alone would point to May.
    Add(book, {1, "a", "1", "1", "", "", 111, 5, 0, 5, 1, 0, 12});  // a month, no year
    Add(book, {1, "a", "1", "1", "", "", 700, 0, 2023, 3, 1, 0, 10});
    TMesicKurovceMN* m = book.GetSoucetKurovce(2023);
    // 30 less 12, both from rows without a year.
    EXPECT_EQ(Int(m->getMesicKurovce(0), "KonecnyStav"), 18);
    EXPECT_EQ(Int(m->getMesicKurovce(5), "Ubytek"), 0);
    EXPECT_EQ(Int(m->getMesicKurovce(3), "Prirustek"), 10);
    // 18 carried over + 10 recorded in March.
    EXPECT_EQ(Int(m->getMesicKurovce(12), "KonecnyStav"), 28);
}

TEST_F(RecordBook, SelectingARowByKey)
{
    TRadekLHEvidenceMN book;
    book.nastavAktualDleOddDilPorPskEtMinus(QStringLiteral("---1a1 1  1 "));
    // With no rows to search, the set's own empty element becomes current, not null.
    EXPECT_EQ(book.AktualniPrvek(), book.GetPrazdny());  // empty book: the blank row

    // The rows are added in the order of their keys, which the search by key relies on.
    TRadekLHEvidence* a = Add(book, {1, "a", "1", "1"});
    TRadekLHEvidence* b = Add(book, {1, "a", "2", "1"});
    TRadekLHEvidence* c = Add(book, {2, "a", "1", "1"});
    // The missing keys cover different places: "---1a3 1  1 " falls between b and c, while the
    // empty key and "---0", the key of a report's total column, come before the first row.
    const struct {
        const char* key;
        TElement* expected;
    } cases[] = {
        {"---1a1 1  1 ", a},
        {"---1a2 1  1 ", b},
        {"---2a1 1  1 ", c},
        {"---1a3 1  1 ", book.GetPrazdny()},
        {"", book.GetPrazdny()},
        {"---0", book.GetPrazdny()},
    };
    for (const auto& k : cases) {
        book.nastavAktualDleOddDilPorPskEtMinus(QString::fromLatin1(k.key));
        EXPECT_EQ(book.AktualniPrvek(), k.expected) << k.key;
    }
    // The current row keeps its place when asked for again.
    book.SetAktualniPrvek(b);
    // The loop above ended on the blank row, so b is made current first and then asked for by its
    // own key.
    book.nastavAktualDleOddDilPorPskEtMinus(QStringLiteral("---1a2 1  1 "));
    EXPECT_EQ(book.AktualniPrvek(), b);
    EXPECT_EQ(b->OwnerRadekLHEvidenceMN(), &book);
}

// The script works by names alone: it creates the book, adds a row, which becomes current, and
// writes its columns. Integers are given in braces and texts in quotes.
TEST_F(RecordBook, ScriptsCreateTheBookAndReadItsRows)
{
    RegisterCoreClasses();
    RegisterScriptLineClasses();
    TCommandLine cl;
    cl.SetByDDE(true);
    // The row must be added before the lines that write to B.AktualniPrvek. The last line names
    // only the variable, which makes the book the result.
    cl.SetLines(QStringList {
        QStringLiteral("B:TElement = CREATE(RadekLHEvidenceMN, kniha)"),
        QStringLiteral("B.NovyPrvek = \"r1\""),
        QStringLiteral("B.AktualniPrvek.ODD = {7}"),
        QStringLiteral("B.AktualniPrvek.DIL = \"A\""),
        QStringLiteral("B.AktualniPrvek.POR = \"1\""),
        QStringLiteral("B.AktualniPrvek.Vykon = {111}"),
        QStringLiteral("B.AktualniPrvek.PodVykon = {5}"),
        QStringLiteral("B.Druhtrideni = \"EvDleDatumu\""),
        QStringLiteral("B"),
    });
    // The lines run only now; SetLines just hands them over.
    cl.DoIt();
    // The script answers the book by its reference number.
    std::unique_ptr<TElement> made(ElementFromHandleText(cl.ResultLines().value(0)));
    auto* b = dynamic_cast<TRadekLHEvidenceMN*>(made.get());
    // On failure the result lines of the script are printed, since they are the only trace of what
    // went wrong in it.
    ASSERT_NE(b, nullptr) << cl.ResultLines().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b->Druhtrideni, EvDleDatumu);
    // The order is published as the name of the enum value, both when the script writes it and
    // when it is read back.
    EXPECT_EQ(b->GetPropertyStringByName(QStringLiteral("Druhtrideni")), QStringLiteral("EvDleDatumu"));
    ASSERT_EQ(b->Count(), 1);
    TRadekLHEvidence* r = b->At(0);
    // The script wrote neither stand group nor storey, so the key ends after the stand.
    EXPECT_EQ(Key(r), QStringLiteral("---7A1"));
    EXPECT_EQ(Int(r, "Kod"), 111005);
    // The script attached no code table, so the fallback text is answered.
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("Srafa")), QStringLiteral("*"));
}

}  // namespace
