// Loading the run-time decree table from a unit's Paradox table or SQLite
// query.
#include "forest/codes/decreeload.h"

#include "forest/mensuration/decree.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace dx::tables;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// Plain ASCII literals go through L; texts with Czech letters need U, because Latin-1 would turn
// each of their UTF-8 bytes into a character of its own.
QString L(const char* s) { return QString::fromLatin1(s); }
QString U(const char* s) { return QString::fromUtf8(s); }

// Without the zone the table lacks "LVS", which is the old layout the loader fails on. That field
// comes last, so the values of a row still match the remaining fields by index.
std::vector<TFieldDef> DecreeFields(bool withZone = true)
{
    std::vector<TFieldDef> f = {{L("oHS"), TFieldType::ftInteger, 0, false},
        {L("LT"), TFieldType::ftString, 120, false}, {L("hDR"), TFieldType::ftString, 40, false},
        {L("p"), TFieldType::ftInteger, 0, false}, {L("DR"), TFieldType::ftString, 200, false}};
    if (withZone) f.push_back({L("LVS"), TFieldType::ftInteger, 0, false});
    return f;
}

// Rows in field order (oHS, LT, hDR, p, DR, LVS).
std::vector<QVariantList> SampleRows()
{
    // The first and third rows hold raw lists with blanks, lower case or missing commas; the
    // second is already in normal form. The expected results are the same for Paradox and SQLite.
    return {
        {43, L(" 3k, 4K "), L("SM"), 20, L("bk, jd"), 0},
        {43, L("3K,4K,"), QString(), 30, L(",BK,JD,DB,"), 0},
        {44, L("5n"), QString(), 35, L("DB"), 5},
    };
}

void WriteParadox(const QString& folder, const std::vector<QVariantList>& rows, bool withZone = true)
{
    QDir().mkpath(folder);
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(L("MelDRVyhl.DB"));
    // The definitions must be set before CreateTable, which builds the file from them.
    t.SetFieldDefs(DecreeFields(withZone));
    t.CreateTable();
    t.Open();
    for (const QVariantList& row : rows) {
        t.Append();
        // The loop is bounded by the table's fields, not by the row, so a row of six values also
        // fits the five-field layout.
        for (int i = 0; i < t.FieldCount(); ++i) t.Fields(i).SetValue(row[i]);
        t.Post();
    }
    t.Close();
}

std::vector<QVariantList> ManyRows(int n)
{
    std::vector<QVariantList> rows;
    // The forest type carries the row number, so "116A," in row 116 proves that the rows kept
    // their order and position.
    for (int i = 1; i <= n; ++i) rows.push_back({i, L("%1A,").arg(i), QString(), i % 100, L(",BK,"), 0});
    return rows;
}

// The run-time table is global and outlives a test, so it is reset on both sides: no test sees
// rows of an earlier one or leaves its own behind.
class DecreeLoad : public testing::Test {
protected:
    void SetUp() override { ResetRuntimeMZDTable(); }
    void TearDown() override { ResetRuntimeMZDTable(); }

    QTemporaryDir dir;
    HeadlessUi ui;
    // Declared after the ui it is built from; members are destroyed in reverse order, so it goes
    // first.
    ScopedUi scoped {ui};
};

// The return type must be void for ASSERT_FALSE to compile. A failed assertion leaves this helper,
// not the test that called it.
void ExpectSampleLoaded()
{
    ASSERT_FALSE(IsRuntimeMZDTableEmpty());
    const strlt_MZD first = GetMZDRow(1);
    EXPECT_EQ(43, first.oHS);
    EXPECT_EQ(L("3K,4K,"), first.LT);
    EXPECT_EQ(L("SM"), first.hdr);
    EXPECT_EQ(20, first.p);
    EXPECT_EQ(L(",BK,JD,"), first.Dr);
    EXPECT_EQ(L("5N,"), GetMZDRow(3).LT);
    EXPECT_EQ(L(",DB,"), GetMZDRow(3).Dr);
    EXPECT_EQ(5, GetMZDRow(3).LVS);

    // The search runs over the loaded rows only.
    int targetSet = 0, share = 0;
    QString species;
    // Rows 1 and 2 both list "3K". With "SM" the search settles on row 1, whose "hDR" is "SM", and
    // gives 20; with "BK" it gives the 30 of row 2, whose "hDR" is empty.
    FindMZDRowsForLT(L("3K"), L("SM"), 0, targetSet, share, species);
    EXPECT_EQ(20, share);
    FindMZDRowsForLT(L("3K"), L("BK"), 0, targetSet, share, species);
    EXPECT_EQ(30, share);
    // The longer type "5N1" is found through the stored "5N,", together with zone 5 from the same
    // row.
    FindMZDRowsForLT(L("5N1"), QString(), 5, targetSet, share, species);
    EXPECT_EQ(44, targetSet);
    EXPECT_EQ(35, share);
    FindMZDRowsForLT(L("0R9"), QString(), 0, targetSet, share, species);  // a built-in row only
    // A share of -1 is how the search reports that no row matched.
    EXPECT_EQ(-1, share);
}

TEST(DecreeNormalisation, ListFields)
{
    EXPECT_EQ(L("1K,2K,"), NormalizeMZDForestTypes(L("1k ,2K")));
    EXPECT_EQ(L("1KE,"), NormalizeMZDForestTypes(L("1Ke,")));
    EXPECT_EQ(QString(), NormalizeMZDForestTypes(QString()));
    EXPECT_EQ(QString(), NormalizeMZDForestTypes(L("   ")));
    EXPECT_EQ(QString(), NormalizeMZDSpeciesList(QString()));
    EXPECT_EQ(QString(), NormalizeMZDSpeciesList(L("  ")));
    EXPECT_EQ(L(",BK,BR,"), NormalizeMZDSpeciesList(L("bk, br")));
    EXPECT_EQ(L(",BK,"), NormalizeMZDSpeciesList(L(",bk")));
    // The blanks go first, which uncovers the commas at both ends, so none is added a second time.
    EXPECT_EQ(L(",BK,"), NormalizeMZDSpeciesList(L(" ,BK, ")));
}

TEST_F(DecreeLoad, ParadoxTableIsCopied)
{
    WriteParadox(dir.path(), SampleRows());
    NactiMelDRVyhlDBKdyzJe(dir.path());
    ExpectSampleLoaded();
    // A normal load must neither show a message nor ask a question.
    EXPECT_TRUE(ui.interactions().empty());
}

TEST_F(DecreeLoad, MissingOrEmptyTableKeepsBuiltInRows)
{
    // This folder does not exist at all, which the loader treats like a folder without the table.
    NactiMelDRVyhlDBKdyzJe(dir.filePath(L("nothing")));
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    // The value 13 comes from the first built-in row, so reading a row still works while the
    // run-time table counts as empty.
    EXPECT_EQ(13, GetMZDRow(1).oHS);

    // The second case has a file with the right fields but no rows; no row is stored, and the
    // built-in ones stay in use.
    WriteParadox(dir.path(), {});
    NactiMelDRVyhlDBKdyzJe(dir.path());
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    EXPECT_TRUE(ui.interactions().empty());
}

TEST_F(DecreeLoad, ShorterTableLeavesNothingOfTheEarlierOne)
{
    // Ten rows come first and three after them, so rows 4 to 10 would keep old values if the
    // loader did not reset the table.
    WriteParadox(dir.filePath(L("a")), ManyRows(10));
    NactiMelDRVyhlDBKdyzJe(dir.filePath(L("a")));
    EXPECT_EQ(L("10A,"), GetMZDRow(10).LT);

    WriteParadox(dir.filePath(L("b")), SampleRows());
    NactiMelDRVyhlDBKdyzJe(dir.filePath(L("b")));
    ExpectSampleLoaded();
    EXPECT_TRUE(GetMZDRow(10).LT.isEmpty());
    int targetSet = 0, share = 0;
    QString species;
    // The type "10A" was in row 10 of the first table; the search must no longer find it.
    FindMZDRowsForLT(L("10A"), QString(), 0, targetSet, share, species);
    EXPECT_EQ(-1, share);

    // A later unit without the table goes back to the built-in rows.
    NactiMelDRVyhlDBKdyzJe(dir.filePath(L("c")));
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
}

TEST_F(DecreeLoad, RowsBeyondTheTableAreReported)
{
    // Two rows more than the 116 that fit, so one message is expected for each of them.
    WriteParadox(dir.path(), ManyRows(118));
    NactiMelDRVyhlDBKdyzJe(dir.path());
    EXPECT_EQ(L("116A,"), GetMZDRow(116).LT);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(2u, messages.size());
    // This table is never opened; it supplies the path in the form the loader puts into its
    // message.
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(L("MelDRVyhl.DB"));
    EXPECT_EQ(L("v tabulce \"") + t.FilePath() + U("\" nesmí být více než 116 řádků."), messages[0].text);
}

TEST_F(DecreeLoad, OldLayoutAsksBeforeDeleting)
{
    // The file is written anew in each pass, as the loader may have deleted it. Both answers must
    // leave the built-in rows in use; they differ in whether the file survives.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "yes" : "no");
        // Drops what the previous pass recorded, so that exactly one question can be expected
        // below.
        ui.clear();
        WriteParadox(dir.path(), SampleRows(), /*withZone=*/false);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(L("MelDRVyhl.DB"));
        const QString path = t.FilePath();

        // The answer has to be queued before the load, because the question is asked inside it.
        ui.queueYesNo(answer);
        NactiMelDRVyhlDBKdyzJe(dir.path());
        EXPECT_TRUE(IsRuntimeMZDTableEmpty());
        EXPECT_EQ(13, GetMZDRow(1).oHS);

        const auto questions = ui.interactions(Interaction::Kind::AskYesNo);
        ASSERT_EQ(1u, questions.size());
        EXPECT_EQ(U("Dotaz na smazání souboru"), questions[0].caption);
        EXPECT_EQ(L("Tabulka \"") + path + U("\" \nmá starý formát a vůbec vypadá divně.\nMám ji smazat?"),
            questions[0].text);
        // The file must still exist after "no" and be gone after "yes".
        EXPECT_EQ(!answer, QFile::exists(path));
    }
}

// Adds an SQLite database in the same temporary folder, so a test can load equal rows from both
// storages and compare them.
class DecreeLoadLite : public DecreeLoad {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so the reset of the run-time table has to be
        // called explicitly.
        DecreeLoad::SetUp();
        connection.SetDatabaseName(dir.filePath(L("PHS.s3db")));
        connection.Open();
        connection.ExecSQL(L("CREATE TABLE MelDrVyhl (oHS INTEGER, LT TEXT, hDR TEXT, p INTEGER, DR TEXT, "
                             "LVS INTEGER)"));
    }
    void Insert(const std::vector<QVariantList>& rows)
    {
        for (const QVariantList& row : rows)
            connection.ExecSQL(L("INSERT INTO MelDrVyhl VALUES (?, ?, ?, ?, ?, ?)"), row);
    }
    // As a member of the derived class it is destroyed before the base's members, so the
    // connection is gone when the temporary folder is removed.
    TSqlConnection connection;
};

TEST_F(DecreeLoadLite, QueryIsCopied)
{
    Insert(SampleRows());
    // The query is handed over closed, which covers the branch where the loader opens it.
    TQuery query(&connection);
    query.SetSQL(L("select * from MelDrVyhl"));
    NactiMelDRVyhlDBKdyzJeVCL(&query);
    ExpectSampleLoaded();
}

// A row without forest types or species keeps them empty on both
// storages.
TEST_F(DecreeLoadLite, EmptyListFieldsStayEmpty)
{
    // Row 1 has a null species list; row 2 has null forest types and a species list of blanks
    // alone. All of them must come out empty, without a lone comma.
    const std::vector<QVariantList> rows
        = {{43, L("3K"), L("SM"), 20, QString(), 0}, {44, QString(), QString(), 35, L("  "), 0}};
    WriteParadox(dir.filePath(L("p")), rows);
    Insert(rows);
    TQuery query(&connection);
    query.SetSQL(L("select * from MelDrVyhl"));
    for (const bool paradox : {true, false}) {
        SCOPED_TRACE(paradox ? "Paradox" : "SQLite");
        if (paradox)
            NactiMelDRVyhlDBKdyzJe(dir.filePath(L("p")));
        else
            NactiMelDRVyhlDBKdyzJeVCL(&query);
        // Rows with empty lists are still stored rows, so the table does not count as empty.
        ASSERT_FALSE(IsRuntimeMZDTableEmpty());
        EXPECT_EQ(L("3K,"), GetMZDRow(1).LT);
        EXPECT_EQ(QString(), GetMZDRow(1).Dr);
        EXPECT_EQ(QString(), GetMZDRow(2).LT);
        EXPECT_EQ(QString(), GetMZDRow(2).Dr);
    }
}

TEST_F(DecreeLoadLite, EmptyMissingOrFailingQueryKeepsBuiltInRows)
{
    // The table exists but has no rows, so the query opens and the copy loop ends at once.
    TQuery empty(&connection);
    empty.SetSQL(L("select * from MelDrVyhl"));
    NactiMelDRVyhlDBKdyzJeVCL(&empty);
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());

    NactiMelDRVyhlDBKdyzJeVCL(nullptr);
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());

    // Setting the text does not run it; the error appears when the loader opens the query and is
    // caught there, so the test sees no exception.
    TQuery broken(&connection);
    broken.SetSQL(L("select * from NoSuchTable"));
    NactiMelDRVyhlDBKdyzJeVCL(&broken);
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    EXPECT_EQ(13, GetMZDRow(1).oHS);
}

TEST_F(DecreeLoadLite, RowsBeyondTheTableAreReported)
{
    // One row too many, so a single message is expected. Its text names the SQLite table and,
    // unlike the Paradox one, has no path.
    Insert(ManyRows(117));
    TQuery query(&connection);
    query.SetSQL(L("select * from MelDrVyhl"));
    NactiMelDRVyhlDBKdyzJeVCL(&query);
    EXPECT_EQ(L("116A,"), GetMZDRow(116).LT);
    const auto messages = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(U("V LiteTabulce MelDrVyhl nesmí být více než 116 řádků."), messages[0].text);
}

}  // namespace
