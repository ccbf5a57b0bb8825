// Detail queries: the rows of the master's current row, re-read only when
// the master moves, written through to their table.
#include "platform/tables/detailquery.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

// Each test gets its own database in a temporary folder: parent 1 has three children, parent 2 has
// one and parent 3 none, so the tests can meet a full, a short and an empty detail.
class DetailQuery : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TSqlConnection conn;

    void SetUp() override
    {
        conn.SetDatabaseName(dir.path() + "/plan.s3db");
        conn.Open();
        conn.ExecSQL("create table parent (ID integer, NAME text)");
        conn.ExecSQL("create table child (ID integer, VAZBA integer, NAME text)");
        conn.ExecSQL("create index child_link on child (VAZBA)");
        for (int p : {1, 2, 3}) conn.ExecSQL("insert into parent values (?, ?)", {p, QString::number(p)});
        // Each pair is a child's ID and its parent. 12 is inserted before 11, so a list in ID
        // order can only come from the client-side index.
        const int rows[][2] = {{10, 1}, {12, 1}, {11, 1}, {20, 2}};
        for (const auto& r : rows) conn.ExecSQL("insert into child values (?, ?, 'x')", {r[0], r[1]});
    }

    static QStringList ids(TDataSet& ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID").AsString();
        return out;
    }
};

TEST_F(DetailQuery, FollowsTheMastersCurrentRowInIndexOrder)
{
    // With a null master the statement has no where clause, so the two field names given here play
    // no part in what is read.
    TDetailQuery master(&conn, "parent", "VAZBA", nullptr, "ID");
    master.SetIndexFieldNames("ID");
    master.Reopen();
    TDetailQuery child(&conn, "child", "VAZBA", &master, "ID");
    child.SetIndexFieldNames("VAZBA;ID");
    master.First();
    EXPECT_TRUE(child.FollowMaster());
    EXPECT_EQ(ids(child), (QStringList {"10", "11", "12"}));
    EXPECT_FALSE(child.FollowMaster());  // the master has not moved
    master.Next();
    EXPECT_TRUE(child.FollowMaster());
    EXPECT_EQ(ids(child), QStringList {"20"});
    // Parent 3 binds a real value, 3, that no child carries: the detail is empty without any NULL
    // involved.
    master.Next();
    child.FollowMaster();
    EXPECT_TRUE(child.IsEmpty());
    EXPECT_EQ(child.TableName(), "child");
}

TEST_F(DetailQuery, MasterWithoutRowOrInsertingShowsNoRows)
{
    TDetailQuery master(&conn, "parent", "VAZBA", nullptr, "ID");
    master.Reopen();
    TDetailQuery child(&conn, "child", "VAZBA", &master, "ID");
    // Append puts the master into dsInsert, so MasterValue is null and NULL is bound.
    master.Append();
    child.FollowMaster();
    EXPECT_TRUE(child.IsEmpty());
    master.Cancel();
    master.Close();
    // The closed master also gives null, the value already bound, so this call re-reads nothing
    // and the empty rows stay.
    child.FollowMaster();
    EXPECT_TRUE(child.IsEmpty());
}

TEST_F(DetailQuery, AnEditSurvivesUntilTheMasterMovesAndIsThenPosted)
{
    TDetailQuery master(&conn, "parent", "VAZBA", nullptr, "ID");
    master.SetIndexFieldNames("ID");
    master.Reopen();
    TDetailQuery child(&conn, "child", "VAZBA", &master, "ID");
    child.SetIndexFieldNames("VAZBA;ID");
    child.FollowMaster();
    child.Append();
    child.FieldByName("ID").SetAsInteger(13);
    child.FieldByName("VAZBA").SetAsInteger(1);
    // The master still stands on 1, so FollowMaster returns before Reopen could post the new row.
    child.FollowMaster();
    EXPECT_EQ(child.State(), TDataSetState::dsInsert);
    master.Next();
    // The value changes from 1 to 2, so Reopen posts row 13 first and then reads the children of
    // 2.
    child.FollowMaster();
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from child where VAZBA = 1").toInt(), 4);
    // Deleting every shown row leaves the other parents' rows alone.
    while (!child.IsEmpty()) child.Delete();
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from child").toInt(), 4);
    // So does emptying it.
    conn.ExecSQL("insert into child values (30, 3, 'x')");
    master.First();
    child.FollowMaster();
    child.EmptyTable();
    EXPECT_TRUE(child.IsEmpty());
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from child where VAZBA = 1").toInt(), 0);
    // Only row 30 of parent 3 is left.
    EXPECT_EQ(conn.ExecSQLScalar("select count(*) from child").toInt(), 1);
}

}  // namespace
