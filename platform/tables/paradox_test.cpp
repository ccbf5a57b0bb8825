// The Paradox back end read against tables that pxlib writes directly.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;
using fixtures::Column;

namespace {

// The tests index rows by this order: 1 is NAZEV and 2 is CISLO, both in ltRows and in what
// readWithPxlib returns. The lengths add up to a record of 63 bytes.
const std::vector<Column> kLtColumns = {
    {"KOD", pxfAlpha, 6},
    {"NAZEV", pxfAlpha, 40},
    {"CISLO", pxfLong, 4},
    {"PLOCHA", pxfNumber, 8},
    {"DATUM", pxfDate, 4},
    {"PLATNY", pxfLogical, 1},
};

const QString kSmrk = QString::fromUtf8("Smrk ztepilý");
// These 31 characters take 31 bytes in a single-byte code page but 43 in UTF-8, more than the 40
// of NAZEV, so the whole text comes back only if it was stored in the code page.
const QString kKun = QString::fromUtf8("Žluťoučký kůň úpěl ďábelské ódy");

// The key order is BK, DB, SM, while the positions here are SM 0, BK 1, DB 2; tests that change a
// row before writing use the positions. BK holds a false and DB a null in PLATNY, to tell the two
// apart.
fixtures::Rows ltRows()
{
    // Written out of key order on purpose.
    return {
        {QStringLiteral("SM"), kSmrk, 5, 12.5, QDate(2020, 1, 31), true},
        {QStringLiteral("BK"), kKun, 20, QVariant(), QDate(1998, 12, 1), false},
        {QStringLiteral("DB"), QStringLiteral("Dub"), QVariant(), 0.25, QVariant(), QVariant()},
    };
}

// Reads a table's rows with pxlib alone (first columns as text or numbers),
// for checking what the layer wrote.
std::vector<std::vector<QString>> readWithPxlib(const QString& path, int* primaryKeys = nullptr,
    unsigned long* encryption = nullptr, int* codepage = nullptr)
{
    // Rows come back in the order pxlib gives them, one string per column. The three optional
    // pointers receive header values that the table layer itself is not asked for.
    std::vector<std::vector<QString>> out;
    pxdoc_t* px = PX_new();
    EXPECT_GE(PX_open_file(px, QFile::encodeName(path).constData()), 0);
    if (primaryKeys) *primaryKeys = px->px_head->px_primarykeyfields;
    if (encryption) *encryption = px->px_head->px_encryption;
    if (codepage) *codepage = px->px_head->px_doscodepage;
    // Set before any text is fetched, so that alpha fields arrive as UTF-8, which fromUtf8 below
    // relies on.
    PX_set_targetencoding(px, "UTF-8");
    const int n = PX_get_num_fields(px);
    pxfield_t* pf = PX_get_fields(px);
    std::vector<char> buf(PX_get_recordsize(px));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, buf.data());
        std::vector<QString> row;
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = buf.data() + off;
            off += pf[i].px_flen;
            // A field of zero bytes is a null and becomes a null string. A stored 0 is not caught
            // here, since Paradox flips the sign bit of integers: a long 0 is 80 00 00 00 and
            // reads as "0".
            if (std::all_of(p, p + pf[i].px_flen, [](char c) { return c == 0; })) {
                row.push_back(QString());
                continue;
            }
            if (pf[i].px_ftype == pxfAlpha) {
                char* v = nullptr;
                row.push_back(
                    PX_get_data_alpha(px, p, pf[i].px_flen, &v) > 0 ? QString::fromUtf8(v) : QString());
                // pxlib allocates the text, so it is freed through the same document's allocator.
                if (v) px->free(px, v);
            } else if (pf[i].px_ftype == pxfLong || pf[i].px_ftype == pxfAutoInc) {
                long v = 0;
                row.push_back(PX_get_data_long(px, p, 4, &v) > 0 ? QString::number(v) : QString());
            } else {
                // Types that are not decoded still add an empty entry, which keeps the later
                // columns at their own index.
                row.push_back(QString());
            }
        }
        out.push_back(row);
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

// Gives each test an empty folder of its own. Tables opened by a test are destroyed before the
// folder, because it is a member of this base class.
class ParadoxTable : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // Opens for reading and writing with default settings. A failed open throws EDatabaseError,
    // which fails a test that does not expect it.
    std::unique_ptr<TTable> open(const QString& name)
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(dir.path());
        t->SetTableName(name);
        t->Open();
        return t;
    }
};

// The parameter is the code page number, used both to write the fixture and to check what the
// layer reports.
class ParadoxCodePage : public ParadoxTable, public ::testing::WithParamInterface<int> { };

TEST_P(ParadoxCodePage, FieldsRowsAndCzechText)
{
    // One key field makes KOD the primary key although the records are not in its order, so the
    // layer has to sort them itself.
    fixtures::writeParadox(path("CIS_LT.DB"), kLtColumns, ltRows(), GetParam(), 1);
    // Lower-case name, no extension: found case-insensitively.
    auto t = open(QStringLiteral("cis_lt"));
    EXPECT_EQ(t->CodePage(), QStringLiteral("CP%1").arg(GetParam()));

    struct FieldCase {
        const char* name;
        TFieldType type;
        int size;
    };
    // Size is given for text only: the numbers and dates take 4 or 8 bytes in the file and still
    // report 0.
    const FieldCase fields[] = {
        {"KOD", TFieldType::ftString, 6},
        {"NAZEV", TFieldType::ftString, 40},
        {"CISLO", TFieldType::ftInteger, 0},
        {"PLOCHA", TFieldType::ftFloat, 0},
        {"DATUM", TFieldType::ftDate, 0},
        {"PLATNY", TFieldType::ftBoolean, 0},
    };
    ASSERT_EQ(t->FieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(t->Fields(i).FieldName(), QLatin1String(fields[i].name));
        EXPECT_EQ(t->Fields(i).DataType(), fields[i].type);
        EXPECT_EQ(t->Fields(i).Size(), fields[i].size);
    }
    EXPECT_EQ(t->IndexFields(), QStringList {QStringLiteral("KOD")});
    EXPECT_EQ(t->RecordCount(), 3);

    // Primary-key order, whatever the order in the file.
    t->First();
    EXPECT_EQ(t->FieldByName("kod").AsString(), "BK");
    EXPECT_EQ(t->FieldByName("NAZEV").AsString(), kKun);
    EXPECT_EQ(t->FieldByName("CISLO").AsInteger(), 20);
    EXPECT_TRUE(t->FieldByName("PLOCHA").IsNull());
    EXPECT_EQ(t->FieldByName("DATUM").AsDateTime().date(), QDate(1998, 12, 1));
    EXPECT_FALSE(t->FieldByName("PLATNY").AsBoolean());
    // A stored false must not be taken for a null; row DB below has the real null.
    EXPECT_FALSE(t->FieldByName("PLATNY").IsNull());
    t->Next();
    EXPECT_EQ(t->FieldByName("KOD").AsString(), "DB");
    EXPECT_TRUE(t->FieldByName("CISLO").IsNull());
    // A null integer reads as 0, so only IsNull tells it from a stored zero.
    EXPECT_EQ(t->FieldByName("CISLO").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(t->FieldByName("PLOCHA").AsFloat(), 0.25);
    EXPECT_TRUE(t->FieldByName("PLATNY").IsNull());
    t->Next();
    EXPECT_EQ(t->FieldByName("NAZEV").AsString(), kSmrk);
    EXPECT_EQ(t->FieldByName("PLOCHA").AsString(), "12.5");
    // Dates turn into text as day.month.year without leading zeros.
    EXPECT_EQ(t->FieldByName("DATUM").AsString(), "31.1.2020");
    t->Next();
    EXPECT_TRUE(t->Eof());
}

TEST_P(ParadoxCodePage, ChangesRewriteTheFileInItsCodePage)
{
    fixtures::writeParadox(path("Cis_LT.db"), kLtColumns, ltRows(), GetParam(), 1);
    {
        // The block ends the table's life before pxlib opens the same file, so the check reads
        // what is on disk after the close.
        auto t = open(QStringLiteral("CIS_LT.DB"));
        ASSERT_TRUE(t->FindKey({QStringLiteral("DB")}));
        t->Edit();
        t->FieldByName("NAZEV").SetAsString(QString::fromUtf8("Dub zimní"));
        t->Post();
        t->Append();
        t->FieldByName("KOD").SetAsString("AAA");
        t->FieldByName("NAZEV").SetAsString(QString::fromUtf8("Čerstvá řada"));
        t->FieldByName("CISLO").SetAsInteger(7);
        t->Post();
        EXPECT_EQ(t->FieldByName("KOD").AsString(), "AAA");  // the posted row is current
        // The row was appended but its key sorts before BK, so it becomes record 1 and the cursor
        // goes there with it.
        EXPECT_EQ(t->RecNo(), 1);
        ASSERT_TRUE(t->FindKey({QStringLiteral("SM")}));
        t->Delete();
        // Three rows, one added, one deleted.
        EXPECT_EQ(t->RecordCount(), 3);
    }
    int keys = 0, cp = 0;
    const auto rows = readWithPxlib(path("Cis_LT.db"), &keys, nullptr, &cp);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(cp, GetParam());
    ASSERT_EQ(rows.size(), 3u);
    // The rewritten file holds its records in key order, AAA, BK, DB, although the fixture had
    // them as SM, BK, DB.
    EXPECT_EQ(rows[0][0], "AAA");
    EXPECT_EQ(rows[0][1], QString::fromUtf8("Čerstvá řada"));
    EXPECT_EQ(rows[0][2], "7");
    EXPECT_EQ(rows[1][0], "BK");
    EXPECT_EQ(rows[1][1], kKun);
    EXPECT_EQ(rows[2][1], QString::fromUtf8("Dub zimní"));
}

// The two pages place many Czech letters on different bytes, so reading or writing with the wrong
// one shows up in the compared texts.
INSTANTIATE_TEST_SUITE_P(CodePages, ParadoxCodePage, ::testing::Values(1250, 852));

// A stand-category table: four text key fields.
const std::vector<Column> kKtgColumns = {
    {"ODD", pxfAlpha, 5},
    {"DIL", pxfAlpha, 2},
    {"POR", pxfAlpha, 2},
    {"ID", pxfAlpha, 6},
    {"Kategorie", pxfAlpha, 10},
};

// ID alone is not unique: both 0///1 and 12/a/1/1 have ID 1. A row is identified by the four key
// fields together, and Kategorie lies outside the key.
fixtures::Rows ktgRows()
{
    auto r = [](const char* o, const char* d, const char* p, const char* id, const char* k) {
        return std::vector<QVariant> {QString::fromLatin1(o), QString::fromLatin1(d), QString::fromLatin1(p),
            QString::fromLatin1(id), QString::fromLatin1(k)};
    };
    return {r("0", "", "", "1", "10"), r("12", "a", "1", "1", "21a"), r("12", "a", "1", "2", "32"),
        r("12", "B", "", "3", "10"), r("12", "b", "2", "4", "22"), r("12", "z", "1", "5", "31"),
        r("12", "", "", "6", "11"), r("13", "a", "1", "7", "10"), r("120", "a", "1", "8", "33")};
}

// Each test starts with the nine rows open in primary-key order. The order, as ODD/DIL/POR/ID, is
// 0///1, 12///6, 12/a/1/1, 12/a/1/2, 12/b/2/4, 12/B//3, 12/z/1/5, 120/a/1/8, 13/a/1/7; the
// expected values in the tests follow from it.
class ParadoxKeys : public ParadoxTable {
protected:
    std::unique_ptr<TTable> t;
    void SetUp() override
    {
        fixtures::writeParadox(path("PORKTG1.DB"), kKtgColumns, ktgRows(), 1250, 4);
        t = open(QStringLiteral("PorKtg1.db"));
    }
    // Names the current row by its key, with empty parts left empty: "12/B//3" has no POR.
    QString here() const
    {
        return t->FieldByName("ODD").AsString() + "/" + t->FieldByName("DIL").AsString() + "/"
            + t->FieldByName("POR").AsString() + "/" + t->FieldByName("ID").AsString();
    }
    // Moves the cursor to the end, so a test that needs the position must set it again afterwards.
    QStringList walk()
    {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next()) out << t->FieldByName("ID").AsString();
        return out;
    }
};

TEST_F(ParadoxKeys, IndexOrderIsCaseInsensitiveWithLowerCaseFirst)
{
    // "" < "a" < "b" < "B" < "z"; "12" < "120" < "13" as text.
    QStringList ids = walk();
    // Row 4 (b, POR 2) comes before row 3 (B, empty POR): the case of DIL decides before POR is
    // looked at.
    EXPECT_EQ(ids, (QStringList {"1", "6", "1", "2", "4", "3", "5", "8", "7"}))
        << ids.join(",").toStdString();
}

TEST_F(ParadoxKeys, KeySearch)
{
    struct Case {
        const char* what;
        QVariantList key;
        bool exact;
        bool found;
        const char* at;  // row after the search ("" = unchanged)
        bool eof;
    };
    // A partial key compares the leading fields alone. "A" sorts after "a" and before "b", so the
    // exact search finds nothing, while the nearest one takes the first row not below it,
    // 12/b/2/4. Past the last key the cursor stays on the last row with Eof set.
    const Case cases[] = {
        {"full key", {"12", "a", "1", "2"}, true, true, "12/a/1/2", false},
        {"partial key: first row of it", {"12", "b"}, true, true, "12/b/2/4", false},
        {"case counts in an exact search", {"12", "A"}, true, false, "", false},
        {"missing key leaves the cursor", {"12", "c"}, true, false, "", false},
        {"nearest: equal", {"12", "z"}, false, true, "12/z/1/5", false},
        {"nearest: next greater", {"12", "c"}, false, true, "12/z/1/5", false},
        {"nearest: upper case sorts after lower", {"12", "A"}, false, true, "12/b/2/4", false},
        {"nearest: numbers as text", {"121"}, false, true, "13/a/1/7", false},
        {"nearest past the end", {"9"}, false, true, "13/a/1/7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->Last();
        // This row is neither the first nor the last, and Prior clears the Eof that Last has set,
        // so a search that moves the cursor or touches Eof by mistake is noticed.
        t->Prior();  // a known start: 120/a/1/8
        const QString before = here();
        if (c.exact) {
            EXPECT_EQ(t->FindKey(c.key), c.found);
        } else {
            t->FindNearest(c.key);
        }
        EXPECT_EQ(here(), *c.at ? QString::fromLatin1(c.at) : before);
        EXPECT_EQ(t->Eof(), c.eof);
        EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    }

    // The same through the key buffer.
    t->SetKey();
    // In this state field writes go to the key buffer and leave the row alone.
    EXPECT_EQ(t->State(), TDataSetState::dsSetKey);
    t->FieldByName("ODD").SetAsString("12");
    t->FieldByName("DIL").SetAsString("z");
    EXPECT_EQ(t->FieldByName("DIL").AsString(), "z");  // reads the key buffer
    // POR and ID were not set, so the search uses two fields and stops at the first row that has
    // them.
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(here(), "12/z/1/5");
    t->EditKey();  // keeps ODD and DIL
    t->FieldByName("DIL").SetAsString("B");
    t->GotoNearest();
    // DIL is changed from z to B and ODD is still 12, which only works if EditKey kept the buffer.
    EXPECT_EQ(here(), "12/B//3");
}

TEST_F(ParadoxKeys, RangesOfTheStandLookup)
{
    // Sets the leading key fields of both bounds, applies the range and returns the IDs inside it.
    // Neither list may be longer than the four names.
    auto range = [&](QVariantList from, QVariantList to) {
        t->SetRangeStart();
        const char* names[] = {"ODD", "DIL", "POR", "ID"};
        for (int i = 0; i < from.size(); ++i) t->FieldByName(names[i]).SetValue(from[i]);
        t->SetRangeEnd();
        for (int i = 0; i < to.size(); ++i) t->FieldByName(names[i]).SetValue(to[i]);
        t->ApplyRange();
        return walk();
    };
    struct Case {
        const char* what;
        QVariantList from, to;
        QStringList ids;
    };
    // Bounds compare as text: "-1" sorts before the digits and "99999" after all IDs here, so
    // together they let any ID through. For b with an empty POR the result is empty, because the
    // only b row has POR 2, which lies above the upper bound.
    const Case cases[] = {
        {"compartment with any sub-compartment: '' to 'Z' holds a-z and A-Z", {"12", "", "", "-1"},
            {"12", "Z", "z", "99999"}, {"6", "1", "2", "4", "3", "5"}},
        {"one stand", {"12", "a", "1", "-1"}, {"12", "a", "1", "99999"}, {"1", "2"}},
        {"sub-compartment without stand", {"12", "B", "", "-1"}, {"12", "B", "", "99999"}, {"3"}},
        {"case decides between b and B", {"12", "b", "", "-1"}, {"12", "b", "", "99999"}, {}},
        {"unit-wide row", {"0", "", "", "-1"}, {"0", "", "", "99999"}, {"1"}},
        {"partial keys", {"12", "b"}, {"12", "z"}, {"4", "3", "5"}},
        {"no such compartment", {"14"}, {"14"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(range(c.from, c.to), c.ids);
        EXPECT_EQ(t->RecordCount(), c.ids.size());
        EXPECT_EQ(t->IsEmpty(), c.ids.isEmpty());
    }

    // Exclusive ends and SetRange.
    t->SetRangeStart();
    t->FieldByName("ODD").SetAsString("12");
    t->FieldByName("DIL").SetAsString("a");
    // The flag belongs to the bound being set, so it is given once for each. With partial bounds
    // it leaves out all rows that match them: both a rows at the start and the z row at the end.
    t->SetKeyExclusive(true);
    t->SetRangeEnd();
    t->FieldByName("ODD").SetAsString("12");
    t->FieldByName("DIL").SetAsString("z");
    t->SetKeyExclusive(true);
    t->ApplyRange();
    EXPECT_EQ(walk(), (QStringList {"4", "3"}));

    t->SetRange({"13"}, {"13"});
    EXPECT_EQ(walk(), QStringList {"7"});
    // A key search stays inside the range.
    EXPECT_FALSE(t->FindKey({"12", "a"}));
    // The nearest key to 0 in the whole table would be 0///1; within the range it is the range's
    // first row.
    t->FindNearest({"0"});
    EXPECT_EQ(here(), "13/a/1/7");
    EXPECT_TRUE(t->RangeApplied());
    t->CancelRange();
    EXPECT_FALSE(t->RangeApplied());
    EXPECT_EQ(t->RecordCount(), 9);
    // Cancelling the range also leaves the cursor on the first of the nine rows.
    EXPECT_EQ(here(), "0///1");
}

TEST_F(ParadoxKeys, NavigationAndBookmarks)
{
    t->First();
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 1);
    // Prior on the first row stays there and keeps Bof set.
    t->Prior();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->MoveBy(3), 3);
    EXPECT_EQ(t->RecNo(), 4);
    // Marks row 4, 12/a/1/2, whose Kategorie is 32; the range further down is chosen to leave it
    // out.
    const auto bm = t->GetBookmark();
    const QString marked = here();
    // MoveBy returns the rows really moved: from 4 only 5 remain up to 9, and from 9 only 8 back
    // to 1.
    EXPECT_EQ(t->MoveBy(100), 5);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 9);
    EXPECT_EQ(t->MoveBy(-100), -8);
    EXPECT_TRUE(t->Bof());
    t->Last();
    EXPECT_TRUE(t->Eof());
    t->Prior();
    // Leaving the last row clears Eof.
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 8);

    // A bookmark survives a change of index and fails outside a range.
    t->SetIndexFieldNames("Kategorie;ID");
    EXPECT_EQ(t->IndexFields(), (QStringList {"Kategorie", "ID"}));
    ASSERT_TRUE(t->GotoBookmark(bm));
    EXPECT_EQ(here(), marked);
    t->SetRange({"1"}, {"19"});
    // As text, "1" to "19" takes in the three rows with 10 and the one with 11. The marked row,
    // 32, is outside, so its bookmark fails until the range is cancelled.
    EXPECT_EQ(t->RecordCount(), 4);
    EXPECT_FALSE(t->GotoBookmark(bm));
    EXPECT_FALSE(t->BookmarkValid(bm));
    t->CancelRange();
    EXPECT_TRUE(t->BookmarkValid(bm));

    // Locate is sequential on any field.
    t->SetIndexFieldNames("");
    // The empty index name above brings the primary order back. The stored value is 21a, so "21A"
    // matches only with the case option; without it the search fails and the cursor stays.
    EXPECT_TRUE(t->Locate("Kategorie", {"21A"}, TDataSet::loCaseInsensitive));
    EXPECT_EQ(here(), "12/a/1/1");
    EXPECT_FALSE(t->Locate("Kategorie", {"21A"}));
    EXPECT_EQ(here(), "12/a/1/1");
    EXPECT_TRUE(t->Locate("ODD;Kategorie", {"12", "3"}, TDataSet::loPartialKey));
    // "3" matches the start of 32, and this is the first such row with ODD 12 in key order.
    EXPECT_EQ(here(), "12/a/1/2");
    EXPECT_EQ(t->Lookup("ID", {"5"}, "DIL").toString(), "z");
    // Lookup returns a value from another row and leaves the cursor where it was.
    EXPECT_EQ(here(), "12/a/1/2");
}

TEST_F(ParadoxKeys, EditingStatesAndErrors)
{
    t->First();
    EXPECT_EQ(t->State(), TDataSetState::dsBrowse);
    // Nothing is being edited, so neither a post nor a field write is accepted. For an unknown
    // name FieldByName throws, while FindField returns null.
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_THROW(t->FieldByName("ID").SetAsString("x"), EDatabaseError);
    EXPECT_THROW(t->FieldByName("NOPE"), EDatabaseError);
    EXPECT_EQ(t->FindField("nope"), nullptr);

    t->Edit();
    EXPECT_EQ(t->State(), TDataSetState::dsEdit);
    t->FieldByName("Kategorie").SetAsString("99");
    t->Cancel();
    EXPECT_EQ(t->FieldByName("Kategorie").AsString(), "10");

    // A duplicate primary key is refused and nothing is written.
    t->Insert();
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    t->FieldByName("ODD").SetAsString("12");
    t->FieldByName("DIL").SetAsString("a");
    t->FieldByName("POR").SetAsString("1");
    t->FieldByName("ID").SetAsString("1");
    EXPECT_THROW(t->Post(), EDatabaseError);
    // The refused post leaves the insert pending, so it has to be cancelled before the table is
    // used further. The cursor is then back on the first row, which the edits below change.
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 9);

    // Text longer than the field is cut to its size.
    t->Edit();
    t->FieldByName("Kategorie").SetAsString("0123456789ABC");
    t->Post();
    EXPECT_EQ(t->FieldByName("Kategorie").AsString(), "0123456789");

    // Moving away posts a pending edit.
    t->Edit();
    t->FieldByName("Kategorie").SetAsString("77");
    // Next posts the edit before it moves. Kategorie is not in the key, so the row remains the
    // first one and First finds the new value there.
    t->Next();
    t->First();
    EXPECT_EQ(t->FieldByName("Kategorie").AsString(), "77");

    // Deleting the last row leaves Eof set, so "while not Eof" loops end.
    t->Last();
    t->Delete();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecordCount(), 8);
    t->EmptyTable();
    EXPECT_TRUE(t->IsEmpty());
    // Closed first, so that pxlib checks the emptied file itself and not the dataset's view of it.
    t->Close();
    EXPECT_TRUE(readWithPxlib(path("PORKTG1.DB")).empty());
}

TEST_F(ParadoxKeys, KeyViolationsWhateverTheCurrentIndex)
{
    // The primary order searches for the key; another order looks at every row.
    for (const char* index : {"", "Kategorie", "ID;ODD;DIL;POR"}) {
        SCOPED_TRACE(index);
        // The empty name selects the primary order, the others an order in which equal keys need
        // not lie next to each other.
        t->SetIndexFieldNames(index);
        // When Post throws, the dataset is still in insert state, so the caller has to cancel.
        const auto insert = [&](const char* dil, const char* id) {
            t->Insert();
            t->FieldByName("ODD").SetAsString("12");
            t->FieldByName("DIL").SetAsString(dil);
            t->FieldByName("POR").SetAsString("1");
            t->FieldByName("ID").SetAsString(id);
            t->Post();
        };
        EXPECT_THROW(insert("a", "1"), EDatabaseError);
        t->Cancel();
        // A key differing only in case is another key.
        insert("A", "1");
        // Without options Locate tells case apart and so finds the added row, not 12/a/1/1.
        // Deleting it brings the table back to nine rows for the next index.
        ASSERT_TRUE(t->Locate("ODD;DIL;POR;ID", {"12", "A", "1", "1"}));
        t->Delete();
        // An edit may keep its own key, not take another row's.
        ASSERT_TRUE(t->Locate("ODD;DIL;POR;ID", {"12", "a", "1", "2"}));
        t->Edit();
        t->FieldByName("Kategorie").SetAsString("40");
        t->Post();
        t->Edit();
        // Changes the key from 12/a/1/2 to 12/a/1/1, which another row has.
        t->FieldByName("ID").SetAsString("1");
        EXPECT_THROW(t->Post(), EDatabaseError);
        t->Cancel();
        EXPECT_EQ(t->RecordCount(), 9);
    }
}

TEST_F(ParadoxTable, ReadOnlyAndExclusiveOpens)
{
    fixtures::writeParadox(path("T.DB"), kLtColumns, ltRows(), 1250, 1);
    // The first open holds the table while the exclusive one is tried. The names "t.db" and "T"
    // both lead to T.DB, so the clash is found by file and not by spelling.
    TTable ro;
    ro.SetDatabaseName(dir.path());
    ro.SetTableName("t.db");
    ro.SetReadOnly(true);
    ro.Open();
    EXPECT_FALSE(ro.CanModify());
    EXPECT_THROW(ro.Edit(), EDatabaseError);
    EXPECT_THROW(ro.Append(), EDatabaseError);
    EXPECT_THROW(ro.Delete(), EDatabaseError);

    TTable ex;
    ex.SetDatabaseName(dir.path());
    ex.SetTableName("T");
    ex.SetExclusive(true);
    EXPECT_THROW(ex.Open(), EDatabaseError);  // another dataset has it open
    ro.Close();
    ex.Open();
    TTable other;
    other.SetDatabaseName(dir.path());
    other.SetTableName("T");
    // An exclusive open keeps out a later ordinary one, and the same object can open once the
    // exclusive one is closed.
    EXPECT_THROW(other.Open(), EDatabaseError);
    ex.Close();
    other.Open();
    EXPECT_EQ(other.RecordCount(), 3);

    TTable missing;
    missing.SetDatabaseName(dir.path());
    missing.SetTableName("NONE");
    EXPECT_THROW(missing.Open(), EDatabaseError);
}

// Records are the block chain's, in its order, up to the count the header
// gives, as pxlib reads them: checked on files whose chain does not follow
// the blocks' places in the file and whose last records the header leaves
// out.
TEST_F(ParadoxTable, RowsFollowTheBlockChainAsPxlibReadsThem)
{
    // CISLO equals the row's number, so the order of the values shows the order in which blocks
    // were read. A hundred records of 63 bytes fill the four blocks that the chains below need.
    fixtures::Rows rows;
    for (int i = 0; i < 100; ++i)
        rows.push_back({QStringLiteral("K%1").arg(i), QString(), i, 0.5, QVariant(), true});
    const struct {
        const char* name;
        std::vector<int> chain;  // blocks, from 1, in the order the chain takes them
        int dropped;             // records the header no longer counts
    } cases[] = {
        {"in place", {1, 2, 3, 4}, 0},
        {"reversed", {4, 3, 2, 1}, 0},
        {"shuffled, fewer counted", {3, 1, 4, 2}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("RETEZ.DB");
        // Each case starts from a newly written file without a key, so the layer has no key to
        // sort by and the file's own order shows.
        fixtures::writeParadox(file, kLtColumns, rows, 1250);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The header and block numbers are little-endian, low byte first.
        auto put16 = [&](qint64 at, int v) {
            bytes[at] = char(v & 0xff);
            bytes[at + 1] = char((v >> 8) & 0xff);
        };
        auto get16 = [&](qint64 at) { return int(quint8(bytes[at])) | (int(quint8(bytes[at + 1])) << 8); };
        // The header gives its own size at byte 2 and the block size in kilobytes at byte 5; block
        // n starts at headerSize + (n - 1) * blockSize.
        const qint64 headerSize = get16(2), blockSize = qint64(quint8(bytes[5])) * 1024;
        ASSERT_EQ((bytes.size() - headerSize) / blockSize, qint64(c.chain.size()));
        // Each block begins with the numbers of the next and the previous block, and 0 ends the
        // chain. For 3, 1, 4, 2 the second step writes to block 1 the next block 4 and the
        // previous block 3.
        for (size_t k = 0; k < c.chain.size(); ++k) {
            const qint64 at = headerSize + (c.chain[k] - 1) * blockSize;
            put16(at, k + 1 < c.chain.size() ? c.chain[k + 1] : 0);
            put16(at + 2, k > 0 ? c.chain[k - 1] : 0);
        }
        // The header's first and last block must agree with the new chain, or a reader would start
        // in the middle of it.
        put16(0x0E, c.chain.front());
        put16(0x10, c.chain.back());
        // Lowering the count hides the last records of the chain without touching their bytes: 100
        // less 7 leaves 93.
        const int count = get16(6) - c.dropped;
        put16(6, count);
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();

        QStringList pxlibOrder;
        for (const auto& row : readWithPxlib(file)) pxlibOrder << row[2];
        ASSERT_EQ(pxlibOrder.size(), count);
        // Guards against two lists of empty strings comparing equal.
        ASSERT_NE(pxlibOrder.front(), QString()) << "pxlib read no values";
        auto t = open(QStringLiteral("RETEZ.DB"));
        QStringList ours;
        for (t->First(); !t->Eof(); t->Next()) ours << t->FieldByName("CISLO").AsString();
        EXPECT_EQ(ours, pxlibOrder);
    }
}

TEST_F(ParadoxTable, AnOpenReadsTheFileAsItIsNowWhileOtherOpensHoldIt)
{
    // Opens of one file may share the rows read from it: an open made
    // after a write, by another open or from outside, must read what was
    // written, not what the opens still holding the file read before it.
    fixtures::writeParadox(path("T.DB"), kLtColumns, ltRows(), 1250, 1);
    // Writes a row as KOD=CISLO/NAZEV, where a null number shows as nothing: "DB=/Dub".
    const auto rowsOf = [](TTable& t) {
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName("KOD").AsString() + QLatin1Char('=') + t.FieldByName("CISLO").AsString()
                    + QLatin1Char('/') + t.FieldByName("NAZEV").AsString();
        return out;
    };
    auto a = open(QStringLiteral("T.DB"));
    // Both are open before anything changes, so each could hold on to rows read earlier.
    auto b = open(QStringLiteral("T.DB"));
    const QStringList first
        = {QStringLiteral("BK=20/") + kKun, QStringLiteral("DB=/Dub"), QStringLiteral("SM=5/") + kSmrk};
    EXPECT_EQ(rowsOf(*a), first);
    EXPECT_EQ(rowsOf(*b), first);

    a->First();
    a->Edit();
    a->FieldByName("CISLO").SetAsInteger(21);
    a->Post();
    a->Append();
    a->FieldByName("KOD").SetAsString(QStringLiteral("ZZ"));
    a->FieldByName("CISLO").SetAsInteger(1);
    a->Post();
    const QStringList written = {QStringLiteral("BK=21/") + kKun, QStringLiteral("DB=/Dub"),
        QStringLiteral("SM=5/") + kSmrk, QStringLiteral("ZZ=1/")};
    auto c = open(QStringLiteral("T.DB"));
    EXPECT_EQ(rowsOf(*c), written);
    // The other open sees the write as well, without a Refresh.
    EXPECT_EQ(rowsOf(*b), written);
    EXPECT_EQ(rowsOf(*a), written);

    // Another program writes the file anew: as many rows, of other values.
    auto rows = ltRows();
    // Position 0 is SM and 1 is BK. With ZZ added the file has four rows again, as after the
    // writes above.
    rows[0][2] = 6;
    rows[1][1] = QStringLiteral("Buk");
    rows.push_back({QStringLiteral("ZZ"), QString(), 2, QVariant(), QVariant(), QVariant()});
    const QString file = path("T.DB");
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    fixtures::writeParadox(file, kLtColumns, rows, 1250, 1);
    {
        // Later on the clock than any write before, whatever its resolution.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The size must not differ, so that it cannot give the change away; only the contents and
        // the file time do.
        ASSERT_EQ(f.size(), before.size());
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    auto d = open(QStringLiteral("T.DB"));
    const QStringList outside = {QStringLiteral("BK=20/Buk"), QStringLiteral("DB=/Dub"),
        QStringLiteral("SM=6/") + kSmrk, QStringLiteral("ZZ=2/")};
    EXPECT_EQ(rowsOf(*d), outside);
    // An open notices another program's write when it refreshes.
    a->Refresh();
    EXPECT_EQ(rowsOf(*a), outside);
}

TEST_F(ParadoxTable, ARewriteKeepsTheBytesOfRowsItDidNotChange)
{
    // A byte the code page leaves undefined reads as U+FFFD, which no byte
    // stands for: a row the user did not touch must keep it when a change
    // of another row rewrites the file.
    auto rows = ltRows();
    // Position 2 is the DB row. The # only marks the place of the byte that is replaced below, in
    // the file itself, since no QString would convert to it.
    rows[2][1] = QStringLiteral("Dub #");
    fixtures::writeParadox(path("T.DB"), kLtColumns, rows, 1250, 1);
    const auto fileBytes = [&] {
        QFile f(path("T.DB"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray bytes = fileBytes();
    const qsizetype at = bytes.indexOf("Dub #");
    ASSERT_GE(at, 0);
    // One byte replaces one byte four places into "Dub #", so the length and the places of the
    // other fields stay the same.
    bytes[at + 4] = char(0x98);  // undefined in CP1250
    {
        QFile f(path("T.DB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    {
        // The edit touches SM only, but posting it writes the file anew, the DB row included.
        auto t = open(QStringLiteral("T.DB"));
        ASSERT_TRUE(t->FindKey({"SM"}));
        t->Edit();
        t->FieldByName("CISLO").SetAsInteger(6);
        t->Post();
    }
    const QByteArray after = fileBytes();
    // The byte must come through as it was and not turn into the question mark that a conversion
    // back from U+FFFD could give.
    EXPECT_GE(after.indexOf(QByteArray("Dub \x98")), 0);
    EXPECT_LT(after.indexOf(QByteArray("Dub ?")), 0);
    const auto read = readWithPxlib(path("T.DB"));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2][0], QStringLiteral("SM"));
    EXPECT_EQ(read[2][2], QStringLiteral("6"));
}

TEST_F(ParadoxTable, NumberKeysSortAndRangeByTheirValues)
{
    // Keys of integers and reals read from the records' bytes: negative
    // ones, nulls (first), fractions and equal values order as the numbers
    // do, ties by their place in the file.
    const std::vector<Column> columns
        = {{"CISLO", pxfLong, 4}, {"MALE", pxfShort, 2}, {"PLOCHA", pxfNumber, 8}, {"KOD", pxfAlpha, 6}};
    fixtures::Rows rows;
    const QVariant longs[] = {5, -3, QVariant(), 0, 70000, -70000, 5};
    const QVariant shorts[] = {QVariant(), -2, 7, 0, -32000, 32000};
    const QVariant reals[] = {0.5, -0.25, QVariant(), -1e9, 3.0, 1e-3, 0.0, -0.5};
    // The lists have 7, 6 and 8 values, so the combination of row i returns at row i + 168. The
    // 336 rows therefore hold each combination twice, which gives ties on all the number fields.
    for (int i = 0; i < 7 * 6 * 8; ++i)
        rows.push_back({longs[i % 7], shorts[i % 6], reals[i % 8], QStringLiteral("R%1").arg(i)});
    fixtures::writeParadox(path("CISLA.DB"), columns, rows, 1250);
    // Stands for a null in the expected order: a value below all the others, so that nulls come
    // first.
    const auto number = [](const QVariant& v) { return v.isNull() ? -1e300 : v.toDouble(); };
    for (const char* index : {"CISLO;PLOCHA", "PLOCHA;MALE", "MALE;CISLO;PLOCHA"}) {
        SCOPED_TRACE(index);
        const QStringList fields = QString::fromLatin1(index).split(QLatin1Char(';'));
        std::vector<int> expected(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) expected[i] = int(i);
        const auto key = [&](int r) {
            std::vector<double> k;
            for (const QString& f : fields) {
                const int c = f == QLatin1String("CISLO") ? 0 : f == QLatin1String("MALE") ? 1 : 2;
                k.push_back(number(rows[size_t(r)][size_t(c)]));
            }
            return k;
        };
        // Vectors compare field by field, as the index does, and the stable sort leaves ties in
        // file order.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return key(a) < key(b); });
        auto t = open(QStringLiteral("CISLA.DB"));
        t->SetIndexFieldNames(QString::fromLatin1(index));
        // KOD carries the row's number after its R, so "R17" gives back 17 and the two orders can
        // be compared row by row.
        std::vector<int> ours;
        for (t->First(); !t->Eof(); t->Next())
            ours.push_back(t->FieldByName("KOD").AsString().mid(1).toInt());
        EXPECT_EQ(ours, expected);
    }
    // A range on the first two keys of an index of numbers.
    auto t = open(QStringLiteral("CISLA.DB"));
    t->SetIndexFieldNames(QStringLiteral("CISLO;PLOCHA"));
    // Both ends are included. Rows with a null PLOCHA fall outside, because a null sorts below
    // -0.25.
    t->SetRange({5, -0.25}, {5, 0.5});
    int inRange = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i][0] == QVariant(5) && !rows[i][2].isNull() && rows[i][2].toDouble() >= -0.25
            && rows[i][2].toDouble() <= 0.5)
            ++inRange;
    EXPECT_EQ(t->RecordCount(), inRange);
    for (t->First(); !t->Eof(); t->Next()) {
        EXPECT_EQ(t->FieldByName("CISLO").AsInteger(), 5);
        EXPECT_GE(t->FieldByName("PLOCHA").AsFloat(), -0.25);
        EXPECT_LE(t->FieldByName("PLOCHA").AsFloat(), 0.5);
    }
    t->CancelRange();
    ASSERT_TRUE(t->FindKey({-70000}));
    EXPECT_EQ(t->FieldByName("CISLO").AsInteger(), -70000);
    // Each of the seven values fills 336 / 7 = 48 rows. Only the one null sorts before -70000, so
    // its first row is number 1 + 1 * 48 = 49.
    EXPECT_EQ(t->RecNo(), 1 + int(std::count(std::begin(longs), std::end(longs), QVariant())) * 48);
}

TEST_F(ParadoxTable, EncryptedTableNeedsItsPassword)
{
    fixtures::writeParadox(path("HESLO.DB"), kLtColumns, ltRows(), 1250, 1, "81K7P04");
    // The password list belongs to the session and not to a table, so it is cleared here and again
    // at the end to keep the tests independent of each other.
    Session::RemoveAllPasswords();
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName("heslo");
    EXPECT_THROW(t.Open(), EDatabaseError);
    Session::AddPassword("jine");
    // A wrong password in the list does not open the table. Once the right one is added, the open
    // succeeds although the wrong one is still there.
    EXPECT_THROW(t.Open(), EDatabaseError);
    Session::AddPassword("81K7P04");
    Session::AddPassword("81K7P04");
    // Adding a password twice keeps one entry, so the wrong and the right one make two.
    EXPECT_EQ(Session::Passwords().size(), 2);
    t.Open();
    ASSERT_TRUE(t.FindKey({"SM"}));
    EXPECT_EQ(t.FieldByName("NAZEV").AsString(), kSmrk);
    t.Edit();
    t.FieldByName("CISLO").SetAsInteger(6);
    t.Post();
    t.Close();

    // Still encrypted with the same password after the rewrite.
    unsigned long enc = 0;
    // The reader passes no password and still gets the rows, so the encryption value from the
    // header is what shows that the file is encrypted.
    const auto rows = readWithPxlib(path("HESLO.DB"), nullptr, &enc);
    EXPECT_NE(enc, 0u);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][1], kSmrk);
    EXPECT_EQ(rows[2][2], "6");
    Session::RemoveAllPasswords();
}

TEST_F(ParadoxTable, CreateTableWithPrimaryIndexAndAddIndex)
{
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName("Novy.db");
    t.SetFieldDefs({{"ODD", TFieldType::ftInteger, 0, true}, {"NAZEV", TFieldType::ftString, 20, false},
        {"PLOCHA", TFieldType::ftFloat, 0, false}, {"N", TFieldType::ftAutoInc, 0, false}});
    // A Paradox primary key starts at the first field, and NAZEV is the second, so the table is
    // refused. The same object then creates it with ODD.
    EXPECT_THROW(t.CreateTable({{"", "NAZEV", ixPrimary, ""}}), EDatabaseError);
    t.CreateTable({{"", "ODD", ixPrimary, ""}});
    t.Open();
    EXPECT_TRUE(t.IsEmpty());
    struct R {
        int odd;
        const char* name;
        double area;
    };
    for (const R& r : {R {3, "Třetí", 1.5}, R {1, "první", 2.25}, R {2, "Druhé", 0}}) {
        t.Append();
        t.FieldByName("ODD").SetAsInteger(r.odd);
        t.FieldByName("NAZEV").SetAsString(QString::fromUtf8(r.name));
        // Enters the number as text with a decimal comma: 1.5 is given as "1,5".
        t.FieldByName("PLOCHA").SetAsString(QString::number(r.area).replace('.', ','));
        t.Post();
    }
    t.AddIndex("ByName", "NAZEV", ixCaseInsensitive);
    // The order ignores case: by character codes the small p of the second name would come after
    // T. The numbers in N follow the order of posting, not that of the index.
    t.SetIndexName("ByName");
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldByName("NAZEV").AsString() + ":" + t.FieldByName("N").AsString();
    EXPECT_EQ(names,
        (QStringList {
            QString::fromUtf8("Druhé:3"), QString::fromUtf8("první:2"), QString::fromUtf8("Třetí:1")}));
    t.Close();

    int keys = 0;
    const auto rows = readWithPxlib(path("Novy.db"), &keys);
    EXPECT_EQ(keys, 1);
    ASSERT_EQ(rows.size(), 3u);
    // The file itself is in the order of ODD, whatever index was current when it was closed.
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[0][1], QString::fromUtf8("první"));
    EXPECT_EQ(rows[2][1], QString::fromUtf8("Třetí"));
    // Creating the table with a primary index also makes its index file beside it.
    EXPECT_TRUE(QFileInfo::exists(path("Novy.PX")));
}

}  // namespace
