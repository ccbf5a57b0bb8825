// Prepared statements stepped row by row.
#include "platform/tables/sqlstatement.h"

#include "platform/tables/tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::tables;

// Uses one statement for several runs, so the order of steps, resets and bindings is itself under
// test.
TEST(SqlStatement, BindsStepsAndReadsEveryStorageClass)
{
    QTemporaryDir dir;
    TSqlConnection conn(dir.path() + "/t.s3db");
    conn.Open();
    conn.ExecSQL("create table T (VAZBA integer, ID integer, F real, S text, B blob)");
    conn.ExecSQL("insert into T values (1, 10, 2.5, 'žluť', x'00ff')");
    // Same parent as the row above, but with nulls, so one run meets both values and NULLs.
    conn.ExecSQL("insert into T values (1, 11, null, null, null)");
    conn.ExecSQL("insert into T values (2, 12, 1, 'x', null)");

    TSqlStatement st;
    ASSERT_TRUE(st.Prepare(conn, "select ID, F, S, B from T where VAZBA = ? order by ID"));
    EXPECT_EQ(st.ParameterCount(), 1);
    ASSERT_EQ(st.ColumnCount(), 4);
    EXPECT_EQ(st.ColumnName(2), "S");

    // The first 1 is the parameter's position, counted from 1; columns are counted from 0.
    st.BindInt64(1, 1);
    ASSERT_EQ(st.Step(), TSqlStep::Row);
    EXPECT_EQ(st.ColumnType(0), TSqlType::Integer);
    EXPECT_EQ(st.ColumnInt64(0), 10);
    EXPECT_EQ(st.ColumnType(1), TSqlType::Float);
    EXPECT_DOUBLE_EQ(st.ColumnDouble(1), 2.5);
    EXPECT_EQ(st.ColumnType(2), TSqlType::Text);
    EXPECT_EQ(st.ColumnText(2), QString::fromUtf8("žluť"));
    EXPECT_EQ(st.ColumnType(3), TSqlType::Blob);
    ASSERT_EQ(st.Step(), TSqlStep::Row);
    EXPECT_EQ(st.ColumnType(1), TSqlType::Null);
    // NULL reads as empty text, so ColumnType is what tells it from a stored empty string.
    EXPECT_EQ(st.ColumnText(2), QString());
    EXPECT_EQ(st.Step(), TSqlStep::Done);

    // Reset keeps the binding; a new binding gives the other parent's rows.
    st.Reset();
    ASSERT_EQ(st.Step(), TSqlStep::Row);
    EXPECT_EQ(st.ColumnInt64(0), 10);
    st.Reset();
    st.BindInt64(1, 2);
    ASSERT_EQ(st.Step(), TSqlStep::Row);
    EXPECT_EQ(st.ColumnInt64(0), 12);
    st.Reset();
    // A comparison with NULL is never true in SQL, so the run ends without a row.
    st.BindNull(1);
    EXPECT_EQ(st.Step(), TSqlStep::Done);

    // Without an index on VAZBA every run scans the table.
    EXPECT_GT(st.FullScanSteps(), 0);
    EXPECT_GT(st.TakeFullScanSteps(), 0);
    EXPECT_EQ(st.FullScanSteps(), 0);

    // A moved statement is the same statement; the old one holds nothing.
    TSqlStatement moved = std::move(st);
    EXPECT_FALSE(st.Prepared());
    EXPECT_TRUE(moved.Prepared());
}

TEST(SqlStatement, MissingTableIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    TSqlConnection conn(dir.path() + "/t.s3db");
    conn.Open();
    TSqlStatement st;
    EXPECT_FALSE(st.Prepare(conn, "select * from Nikde"));
    EXPECT_FALSE(st.Prepared());
    // The reason stays readable although no statement is held, because the connection's handle is
    // kept after a failed Prepare.
    EXPECT_TRUE(st.ErrorText().contains("Nikde")) << st.ErrorText().toStdString();
    EXPECT_EQ(st.ParameterCount(), 0);
}
