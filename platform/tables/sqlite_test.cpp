// SQLite datasets: client-side indexes, bound parameters, editing.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

// Gives each test its own database file in a new temporary directory, filled with the same seven
// rows. The directory is declared before the connection, so it is destroyed after it and the
// file's folder outlives the connection.
class SqliteQuery : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TSqlConnection conn;

    void SetUp() override
    {
        conn.SetDatabaseName(dir.path() + "/ciselniky.s3db");
        conn.Open();
        conn.ExecSQL("create table PorKtg1 (ODDELENI varchar(5), DILEC varchar(2), "
                     "POROST varchar(2), ID integer, Kategorie varchar(10))");
        struct R {
            const char* o;
            const char* d;
            const char* p;
            int id;
            const char* k;
        };
        // The rows are picked for the index tests: ID 1 occurs twice, so ID alone is no unique
        // key; DILEC holds both 'b' and 'B'; and the rows are inserted out of key order, so a
        // sorted result cannot come from insertion order.
        const R rows[] = {{"12", "a", "1", 2, "32"}, {"12", "B", "", 3, "10"}, {"12", "a", "1", 1, "21a"},
            {"12", "b", "2", 4, "22"}, {"13", "a", "1", 7, "10"}, {"12", "z", "1", 5, "31"},
            {"0", "", "", 1, "10"}};
        for (const R& r : rows)
            conn.ExecSQL("insert into PorKtg1 values (?, ?, ?, ?, ?)", {r.o, r.d, r.p, r.id, r.k});
    }

    // Walks the dataset from first row to last in its current order and range. It moves the cursor
    // and leaves it at Eof, so a test that needs a current row must position again afterwards.
    QStringList ids(TDataSet& ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsString();
        return out;
    }
};

TEST_F(SqliteQuery, IndexFieldListGivesKeySearchAndRanges)
{
    TQuery q(&conn);
    q.SetSQL("Select * from PorKtg1");
    // All four fields take part in the order, from left to right; the key searches and the range
    // below rely on this index being set.
    q.SetIndexFieldNames("ODDELENI;DILEC;POROST;ID");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID").DataType(), TFieldType::ftInteger);
    EXPECT_EQ(q.FieldByName("DILEC").Size(), 2);
    EXPECT_EQ(q.TableName(), "PorKtg1");
    EXPECT_TRUE(q.Updatable());
    // Integer ID: 1 < 2 as numbers within the same stand.
    EXPECT_EQ(ids(q), (QStringList {"1", "1", "2", "4", "3", "5", "7"}));

    // Between SetRangeStart and ApplyRange the field assignments fill the two bounds and not a
    // row, which is why the later checks still find the table's values unchanged.
    q.SetRangeStart();
    q.FieldByName("ODDELENI").SetAsString("12");
    q.FieldByName("DILEC").SetAsString("");
    q.FieldByName("POROST").SetAsString("");
    q.FieldByName("ID").SetAsString("-1");
    q.SetRangeEnd();
    q.FieldByName("ODDELENI").SetAsString("12");
    // The upper bound is a capital 'Z'. Lower case sorts before upper case, so the row with DILEC
    // 'z' (ID 5) still lies inside the range, while stands 0 and 13 fall outside it.
    q.FieldByName("DILEC").SetAsString("Z");
    q.FieldByName("POROST").SetAsString("z");
    q.FieldByName("ID").SetAsString("99999");
    q.ApplyRange();
    EXPECT_EQ(ids(q), (QStringList {"1", "2", "4", "3", "5"}));

    q.CancelRange();
    // A key may give just the leading index fields. 12/b stops at ID 4, not at 12/B with ID 3.
    EXPECT_TRUE(q.FindKey({"12", "b"}));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 4);
    q.EditKey();
    q.FieldByName("ODDELENI").SetAsString("12");
    q.FieldByName("DILEC").SetAsString("c");
    // No row has DILEC 'c' in stand 12, so the search settles on the next row in index order,
    // 12/z.
    q.GotoNearest();
    EXPECT_EQ(q.FieldByName("DILEC").AsString(), "z");
    q.FindNearest({"12", "a", "1", "2"});  // text key against an integer field
    // Two rows share 12/a/1 and differ by ID alone. Kategorie 32 belongs to ID 2; a stop at ID 1
    // would give 21a.
    EXPECT_EQ(q.FieldByName("Kategorie").AsString(), "32");

    // A named client-side index, descending on ID.
    q.AddIndex("ById", "ID", 0, "ID");
    q.SetIndexName("ById");
    EXPECT_EQ(ids(q), (QStringList {"7", "5", "4", "3", "2", "1", "1"}));
    EXPECT_THROW(q.SetIndexName("Missing"), EDatabaseError);
    // A refused index name leaves the index chosen before in force.
    EXPECT_EQ(q.IndexName(), "ById");
}

TEST_F(SqliteQuery, ParametersAreBoundNotPasted)
{
    // Pasted between quotes, this text would end the literal and drop the table. Bound, it must
    // come back character for character.
    const QString hostile = "x'); drop table PorKtg1; --";
    EXPECT_EQ(conn.ExecSQL("insert into PorKtg1 (ODDELENI, Kategorie) values (?, ?)", {"99", hostile}), 1);
    TQuery q(&conn);
    q.SetSQL("select Kategorie from PorKtg1 where Kategorie = :k");
    // Values are given by position, so the single one fills the named parameter :k.
    q.SetParams({hostile});
    q.Open();
    // An assertion and not an expectation, because the next line reads a field of the row.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsString(), hostile);
    EXPECT_FALSE(q.Updatable());  // not a plain "select *"
    EXPECT_THROW(q.Edit(), EDatabaseError);
    q.Close();

    // Editing through the dataset binds too.
    TQuery t(&conn);
    // A condition does not stop editing as long as the query selects every column of the one
    // table.
    t.SetSQL("select * from PorKtg1 where ODDELENI = ?");
    t.SetParams({"99"});
    t.Open();
    t.Edit();
    t.FieldByName("Kategorie").SetAsString("a'b\";--");
    t.Post();
    // Seven rows from SetUp and the one inserted above: the table survived both texts, and the
    // edit added no row.
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from PorKtg1").toInt(), 8);
    EXPECT_EQ(
        conn.ExecSQLScalar("select Kategorie from PorKtg1 where ODDELENI = '99'").toString(), "a'b\";--");
    EXPECT_THROW(conn.ExecSQL("select ?", {}), EDatabaseError);  // a value is missing
    EXPECT_THROW(conn.ExecSQL("selec nonsense"), EDatabaseError);
}

TEST_F(SqliteQuery, EditInsertDeleteReachTheDatabase)
{
    TQuery q(&conn);
    q.SetSQL("select * from PorKtg1");
    // The order by ID decides where the appended row lands and which row is last when one is
    // deleted.
    q.SetIndexFieldNames("ID");
    q.Open();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    EXPECT_THROW(q.Post(), EDatabaseError);  // not in edit or insert state

    ASSERT_TRUE(q.FindKey({5}));
    q.Edit();
    EXPECT_EQ(q.State(), TDataSetState::dsEdit);
    q.FieldByName("Kategorie").SetAsString(QString::fromUtf8("Přírodní"));
    q.Post();
    q.Append();
    EXPECT_EQ(q.State(), TDataSetState::dsInsert);
    q.FieldByName("ODDELENI").SetAsString("14");
    // ID 0 is lower than all the others, so the appended row moves to the front once it is posted.
    q.FieldByName("ID").SetAsInteger(0);
    q.Post();
    EXPECT_EQ(q.FieldByName("ODDELENI").AsString(), "14");
    EXPECT_EQ(q.RecNo(), 1);  // sorted in by its key
    // ID 7 is the last row in index order; deleting it leaves no row after the cursor, hence Eof.
    ASSERT_TRUE(q.FindKey({7}));
    q.Delete();
    EXPECT_TRUE(q.Eof());
    // Seven rows, one appended and one deleted.
    EXPECT_EQ(q.RecordCount(), 7);

    // These checks go through the connection and not through the dataset, so they see what was
    // written to the table and not the rows the query holds.
    EXPECT_EQ(conn.ExecSQLScalar("select Kategorie from PorKtg1 where ID = 5").toString(),
        QString::fromUtf8("Přírodní"));
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from PorKtg1 where ODDELENI = '14'").toInt(), 1);
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from PorKtg1 where ID = 7").toInt(), 0);

    // Reopening reads what the database holds.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 7);

    // Emptying removes the rows and keeps the dataset open, unlike DeleteTable, which is refused
    // until it is closed.
    q.EmptyTable();
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from PorKtg1").toInt(), 0);
    EXPECT_THROW(q.DeleteTable(), EDatabaseError);  // open
}

TEST_F(SqliteQuery, InMemoryDataset)
{
    // Without any SQL text, field definitions and CreateTable make a dataset that lives in memory,
    // although it was given a connection.
    TQuery m(&conn);
    m.SetFieldDefs({{"KOD", TFieldType::ftString, 3, true}, {"POCET", TFieldType::ftInteger, 0, false}});
    m.CreateTable({{"ByKod", "KOD", 0, ""}});
    m.Append();
    // Only POCET is set, so KOD is still without a value when Post checks the required fields. The
    // failed Post leaves the new row pending, and Cancel drops it.
    m.FieldByName("POCET").SetAsInteger(1);
    EXPECT_THROW(m.Post(), EDatabaseError);  // KOD is required
    m.Cancel();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_TRUE(m.Active());
    EXPECT_TRUE(m.InMemory());
    // Appended as SM, BK, DB, so the order read back below can only come from the index on KOD.
    for (auto [kod, n] : {std::pair {"SM", 3}, {"BK", 1}, {"DB", 2}}) {
        m.Append();
        m.FieldByName("KOD").SetAsString(kod);
        m.FieldByName("POCET").SetAsInteger(n);
        m.Post();
    }
    QStringList order;
    for (m.First(); !m.Eof(); m.Next()) order << m.FieldByName("KOD").AsString();
    EXPECT_EQ(order, (QStringList {"BK", "DB", "SM"}));
    EXPECT_EQ(conn.TableNames(), QStringList {"PorKtg1"});  // nothing reached the database
}

TEST_F(SqliteQuery, TheSqliteToolSeesWhatThePostWrote)
{
    const QString tool = QStandardPaths::findExecutable("sqlite3");
    if (tool.isEmpty()) GTEST_SKIP() << "sqlite3 command-line tool not installed";
    {
        // The block ends the query before the connection is closed below.
        TQuery q(&conn);
        q.SetSQL("select * from PorKtg1");
        q.Open();
        q.Append();
        q.FieldByName("ODDELENI").SetAsString("20");
        q.FieldByName("Kategorie").SetAsString(QString::fromUtf8("Žďár"));
        q.FieldByName("ID").SetAsInteger(42);
        q.Post();
    }
    // Closed first, so that the other process reads what is in the file and not something only
    // this connection holds.
    conn.Close();
    QProcess p;
    // typeof(ID) shows the storage class: 42 must have been bound as an integer, not stored as
    // text.
    p.start(tool,
        {dir.path() + "/ciselniky.s3db",
            "select ODDELENI || '|' || Kategorie || '|' || ID || '|' || typeof(ID) "
            "from PorKtg1 where ODDELENI = '20'"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(
        QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::fromUtf8("20|Žďár|42|integer"));
}

// A row written by a statement of its own is taken into an open query at
// its place in the index order, changed, or dropped, with nothing else
// read again; the current row stays current. A query with a condition
// takes in only rows that meet it.
TEST_F(SqliteQuery, RefreshRowTakesInOneRowWrittenPastTheQuery)
{
    TQuery q(&conn);
    q.SetSQL("select * from PorKtg1");
    q.SetIndexFieldNames("ODDELENI;DILEC;POROST;ID");
    q.Open();
    ASSERT_TRUE(q.Locate("ID", {4}));
    // ID is an ordinary column and not the rowid, so the rowid RefreshRow needs has to be looked
    // up.
    const auto rowidOf = [this](int id) {
        return conn.ExecSQLScalar("select rowid from PorKtg1 where ID = ?", {id}).toLongLong();
    };
    // The key 12/a/1/9 sorts ahead of the current row, ID 4. The cursor must follow its row and
    // not keep its position number.
    conn.ExecSQL("insert into PorKtg1 values ('12', 'a', '1', 9, 'new')");
    q.RefreshRow(rowidOf(9));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(q.RecordCount(), 8);
    // The update changes a key field too: the row has to move from the 'a' rows to just after
    // 12/z/1/5.
    conn.ExecSQL("update PorKtg1 set Kategorie = 'changed', DILEC = 'z' where ID = 9");
    q.RefreshRow(rowidOf(9));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 4);
    EXPECT_EQ(ids(q), (QStringList {"1", "1", "2", "4", "3", "5", "9", "7"}));
    ASSERT_TRUE(q.Locate("ID", {9}));
    EXPECT_EQ(q.FieldByName("Kategorie").AsString(), "changed");
    // The rowid is taken while the row still exists; after the delete the look-up would find
    // nothing.
    const qint64 gone = rowidOf(9);
    conn.ExecSQL("delete from PorKtg1 where ID = 9");
    q.RefreshRow(gone);
    EXPECT_EQ(ids(q), (QStringList {"1", "1", "2", "4", "3", "5", "7"}));

    TQuery only13(&conn);
    only13.SetSQL("select * from PorKtg1 where ODDELENI = ?");
    only13.SetParams({"13"});
    only13.Open();
    // One of the two rows meets the condition. Refreshing ID 10 must add nothing, and ID 11 joins
    // the rows of stand 13.
    conn.ExecSQL("insert into PorKtg1 values ('12', 'c', '1', 10, 'x'), ('13', 'c', '1', 11, 'y')");
    only13.RefreshRow(rowidOf(10));
    only13.RefreshRow(rowidOf(11));
    EXPECT_EQ(ids(only13), (QStringList {"7", "11"}));
}

// Statements a connection keeps prepared never hold a table: one whose rows
// were not all read lets the table be dropped, and the same text runs again
// on the table made anew with other columns.
TEST_F(SqliteQuery, KeptStatementsHoldNoTableAndFollowItsNewColumns)
{
    // Reads one value of a seven-row result, which leaves the statement short of its end. SQLite
    // refuses to drop a table while a statement is still reading it.
    EXPECT_EQ(conn.ExecSQLScalar("select ID from PorKtg1 order by ID").toInt(), 1);
    conn.ExecSQL("drop table PorKtg1");
    // ID moves from fourth column to second, so a result layout remembered from the old table
    // would read the wrong one.
    conn.ExecSQL("create table PorKtg1 (Extra text, ID integer)");
    conn.ExecSQL("insert into PorKtg1 values ('a', 42)");
    EXPECT_EQ(conn.ExecSQLScalar("select ID from PorKtg1 order by ID").toInt(), 42);
    TQuery q(&conn);
    q.SetSQL("select * from PorKtg1");
    q.Open();
    q.Edit();
    q.FieldByName("Extra").SetAsString("b");
    q.Post();
    EXPECT_EQ(conn.ExecSQLScalar("select Extra from PorKtg1").toString(), "b");
}

}  // namespace
