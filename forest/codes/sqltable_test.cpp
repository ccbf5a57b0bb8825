// The table interface over Paradox tables and SQLite queries: what each
// mode does, emptying a query's table, and refusing a dataset of the wrong
// kind.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/codes/sqltable.h"

#include "forest/element/forestelement.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dx::tables;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// Keeps only Message interactions, so a test can compare the exact list of texts and an empty list
// means that no message was shown.
QStringList Messages(const HeadlessUi& ui) { return ui.texts(Interaction::Kind::Message); }

// An SQLite database with a few tables of numbered rows.
class LiteFixture : public ::testing::Test {
protected:
    // Each test gets its own database with three tables of five rows, ID 1 to 5 and TEXT r1 to r5.
    // The third table has a double quote in its name, so statements that paste a name in unquoted
    // fail on it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn = std::make_unique<TSqlConnection>(dir.filePath(QStringLiteral("t.s3db")));
        conn->Open();
        for (const QString& t :
            {QStringLiteral("PorPO"), QStringLiteral("PorPP"), QStringLiteral("Por\"PO")}) {
            // Inside a quoted SQL identifier a quote is written twice: Por"PO goes into the
            // statement as "Por""PO".
            conn->ExecSQL(QStringLiteral("CREATE TABLE \"%1\" (ID INTEGER, TEXT TEXT)")
                              .arg(QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\""))));
            for (int i = 1; i <= 5; ++i)
                conn->ExecSQL(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)")
                                  .arg(QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\""))),
                    {i, QStringLiteral("r%1").arg(i)});
        }
    }
    // Counts through the connection and not through the query under test, so the result shows what
    // is really left in the database.
    int Count(const QString& table)
    {
        return conn
            ->ExecSQLScalar(QStringLiteral("SELECT count(*) FROM \"%1\"")
                                .arg(QString(table).replace(QStringLiteral("\""), QStringLiteral("\"\""))))
            .toInt();
    }
    // The query keeps working on conn, so it has to be gone before the fixture is; as a local of
    // the test body it is.
    std::unique_ptr<TQuery> OpenQuery(const QString& sql)
    {
        auto q = std::make_unique<TQuery>(conn.get());
        q->SetSQL(sql);
        q->Open();
        return q;
    }

    // Members are destroyed in reverse order: scoped goes before the ui it refers to, and the
    // connection goes before the directory that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<TSqlConnection> conn;
    ModeGuard mode {DBlite};
    HeadlessUi ui;
    ScopedUi scoped {ui};
};

TEST_F(LiteFixture, FlagsAreFalseAndTableNameIsOnlyRemembered)
{
    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    TMujTFDQueryTTable ref(q.get());
    // For a query both setters are accepted without effect: the getters still answer false after
    // true was set.
    ref.SetExclusive(true);
    ref.SetReadOnly(true);
    EXPECT_FALSE(ref.Exclusive());
    EXPECT_FALSE(ref.ReadOnly());

    // The new name is readable from the wrapper, but the query keeps its text and its five rows of
    // PorPO.
    ref.SetTableName(QStringLiteral("PorPP"));
    EXPECT_EQ(ref.TableName(), QStringLiteral("PorPP"));
    EXPECT_EQ(q->SQL(), QStringLiteral("Select * from PorPO"));
    EXPECT_EQ(q->RecordCount(), 5);
}

TEST_F(LiteFixture, PostWhileBrowsingDoesNothing)
{
    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    TMujTFDQueryTTable ref(q.get());
    EXPECT_NO_THROW(ref.post());
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);

    // The freshly opened query stands on ID 1, and once it is in edit state the same post() does
    // write the row.
    q->Edit();
    q->FieldByName(QStringLiteral("TEXT")).SetAsString(QStringLiteral("changed"));
    ref.post();
    // Read back through the connection, so the test proves that the change reached the table and
    // not just the query's buffer.
    EXPECT_EQ(conn->ExecSQLScalar(QStringLiteral("SELECT TEXT FROM PorPO WHERE ID = 1")).toString(),
        QStringLiteral("changed"));
}

TEST_F(LiteFixture, EmptyTableOfWholeTableQueryDeletesThatTableOnly)
{
    // Both cases run on the same database, so kept must name a table that neither case empties.
    // The second text varies case, spacing and quoting and ends in a semicolon, and must still
    // count as a whole-table select.
    const struct {
        QString sql, emptied, kept;
    } cases[] = {
        {QStringLiteral("Select * from PorPO"), QStringLiteral("PorPO"), QStringLiteral("Por\"PO")},
        {QStringLiteral("select  *  FROM \"PorPP\" ;"), QStringLiteral("PorPP"), QStringLiteral("Por\"PO")},
    };
    for (const auto& c : cases) {
        auto q = OpenQuery(c.sql);
        TMujTFDQueryTTable(q.get()).emptytable();
        // The query has to come back open, empty and with its text unchanged, so that its user can
        // go on with it.
        EXPECT_TRUE(q->Active()) << c.sql.toStdString();
        EXPECT_TRUE(q->IsEmpty());
        EXPECT_EQ(Count(c.emptied), 0);
        EXPECT_EQ(Count(c.kept), 5);
        EXPECT_EQ(q->SQL(), c.sql);
    }
    EXPECT_TRUE(Messages(ui).isEmpty());
}

TEST_F(LiteFixture, EmptyTableQuotesTheTableName)
{
    // The name must be unquoted to Por"PO and quoted again for the delete. PorPO differs by just
    // that quote, so its five rows show that the right table was hit.
    auto q = OpenQuery(QStringLiteral("select * from \"Por\"\"PO\""));
    TMujTFDQueryTTable(q.get()).emptytable();
    EXPECT_EQ(Count(QStringLiteral("Por\"PO")), 0);
    EXPECT_EQ(Count(QStringLiteral("PorPO")), 5);
}

TEST_F(LiteFixture, EmptyTableOfFilteredQueryDeletesOnlyItsRows)
{
    // Replacing "Select *" by "Delete" in the text would have kept the where
    // clause by luck; the rows of the query are what is emptied.
    auto q = OpenQuery(QStringLiteral("Select * from PorPO where ID > 3"));
    // IDs 4 and 5 match the filter and go; 1, 2 and 3 stay, hence the count of 3.
    TMujTFDQueryTTable(q.get()).emptytable();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("PorPO")), 3);
}

TEST_F(LiteFixture, RowByRowFailureIsReportedAndTheRestDeleted)
{
    // The trigger refuses to delete ID 3 alone. The condition ID >= 1 matches all five rows but
    // keeps the text from being a whole-table select, which forces deletion row by row; the
    // ordering puts the refused row in third place.
    conn->ExecSQL(QStringLiteral("CREATE TRIGGER keep3 BEFORE DELETE ON PorPO WHEN old.ID = 3 "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    auto q = OpenQuery(QStringLiteral("Select * from PorPO where ID >= 1 order by ID"));
    TMujTFDQueryTTable(q.get()).emptytable();
    // One failure gives one message and does not stop the loop: four rows go and the refused one
    // remains.
    EXPECT_EQ(Messages(ui), QStringList {QStringLiteral("VyprazdniTabulku chyba na radku 3")});
    EXPECT_EQ(Count(QStringLiteral("PorPO")), 1);
}

TEST_F(LiteFixture, DeleteTableIsRefused)
{
    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    q->Close();
    // Even with the query closed the call ends in a message and not an exception, and the table
    // keeps its rows.
    TMujTFDQueryTTable(q.get()).deletetable();
    EXPECT_EQ(Messages(ui), QStringList {QString::fromUtf8("při lite nejde deletetable")});
    EXPECT_EQ(Count(QStringLiteral("PorPO")), 5);
}

TEST_F(LiteFixture, DatasetOfTheOtherKindIsRefused)
{
    TTable table;
    // Construction with the wrong form succeeds; the mismatch shows when a method needs the
    // dataset. The default-constructed wrapper, which has no dataset, throws in the same way.
    TMujTFDQueryTTable ref(&table, TTableForm::Sqlite);
    EXPECT_THROW(ref.setkey(), Exception);
    EXPECT_THROW(ref.post(), Exception);
    EXPECT_THROW(TMujTFDQueryTTable().State(), Exception);

    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    EXPECT_THROW(TMujTFDQueryTTable(q.get(), TTableForm::Paradox).TableName(), Exception);
}

// A bare dataset gives its own form, whatever unit is current.
TEST_F(LiteFixture, BareDatasetTakesTheFormOfItsKind)
{
    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    TTable table;
    // Overrides the fixture's DBlite mode, so the query below is recognised by its own type while
    // the current mode says otherwise.
    ModeGuard paradox(NeniLHP);
    EXPECT_TRUE(TMujTFDQueryTTable(q.get()).IsSqlite());
    EXPECT_FALSE(TMujTFDQueryTTable(&table).IsSqlite());
    EXPECT_NO_THROW(TMujTFDQueryTTable(q.get()).post());
    EXPECT_FALSE(TMujTFDQueryTTable(q.get()).ReadOnly());
}

TEST_F(LiteFixture, KeySearchAndRangeOnTheQueryIndex)
{
    auto q = OpenQuery(QStringLiteral("Select * from PorPO"));
    // Key search and ranges work on the index fields, so an index on ID has to be chosen first.
    q->SetIndexFieldNames(QStringLiteral("ID"));
    TMujTFDQueryTTable ref(q.get());
    // After setkey() the assignment to ID fills the search key and does not edit the current row;
    // gotokey() then moves to ID 4.
    ref.setkey();
    q->FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    EXPECT_TRUE(ref.gotokey());
    EXPECT_EQ(q->FieldByName(QStringLiteral("TEXT")).AsString(), QStringLiteral("r4"));

    // Both bounds are inclusive: 2 to 3 leaves two rows, and cancelling brings back all five.
    ref.SetRangeStart();
    q->FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    ref.SetRangeEnd();
    q->FieldByName(QStringLiteral("ID")).SetAsInteger(3);
    ref.ApplyRange();
    EXPECT_EQ(q->RecordCount(), 2);
    ref.CancelRange();
    EXPECT_EQ(q->RecordCount(), 5);
}

TEST(SqlTableParadox, CancelRangeReopensOnTheFirstRow)
{
    ModeGuard mode(NeniLHP);
    QTemporaryDir dir;
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("Cis.db"));
    t.SetFieldDefs({{QStringLiteral("KOD"), TFieldType::ftString, 4, false}});
    t.CreateTable({{QString(), QStringLiteral("KOD"), ixPrimary, QString()}});
    t.Open();
    for (const char* k : {"A", "B", "C", "D"}) {
        t.Append();
        t.FieldByName(QStringLiteral("KOD")).SetAsString(QLatin1String(k));
        t.Post();
    }
    TMujTFDQueryTTable ref(&t);
    ref.SetRangeStart();
    t.FieldByName(QStringLiteral("KOD")).SetAsString(QStringLiteral("B"));
    ref.SetRangeEnd();
    t.FieldByName(QStringLiteral("KOD")).SetAsString(QStringLiteral("C"));
    ref.ApplyRange();
    // Moves from B to C, so that standing on A after CancelRange() cannot be a leftover of the
    // earlier position.
    t.Next();
    ASSERT_EQ(t.RecordCount(), 2);

    ref.CancelRange();
    EXPECT_TRUE(t.Active());
    EXPECT_FALSE(t.RangeApplied());
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.FieldByName(QStringLiteral("KOD")).AsString(), QStringLiteral("A"));

    // The Paradox flags are the table's own.
    t.Close();
    // Set while the table is closed, then read from both the wrapper and the table to show that
    // they share one flag.
    ref.SetReadOnly(true);
    EXPECT_TRUE(ref.ReadOnly());
    EXPECT_TRUE(t.ReadOnly());
    EXPECT_EQ(ref.TableName(), QStringLiteral("Cis.db"));
}

TEST(SqlTableText, WholeTableOfSelect)
{
    // An empty table name means that the text is not a plain select of one whole table: a
    // condition, a second statement, a column list or a second table each rule it out. Accepted
    // names lose their quotes or brackets but keep their letter case.
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"Select * from PorPO", "PorPO"},
        {"  SELECT * FROM porpo ; ", "porpo"},
        {"select * from \"Por\"\"PO\"", "Por\"PO"},
        {"select * from [Cis LT]", "Cis LT"},
        {"select * from `x`", "x"},
        {"Select * from PorPO where ID = 1", ""},
        {"Select * from PorPO; drop table x", ""},
        {"Select ID from PorPO", ""},
        {"Select * from a, b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeTableOfSelect(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
    EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

}  // namespace
