// Sequential search: start positions, case handling, where the cursor is
// left on success and failure, and counting.
#include "forest/codes/tablesearch.h"

#include "platform/tables/tables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace dx::tables;

// Five rows in a query, with the search object already pointed at KOD. The query is declared after
// its connection, so it is destroyed before it.
class SekvenFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetDatabaseName(dir.filePath(QStringLiteral("c.s3db")));
        db.Open();
        db.ExecSQL(QStringLiteral("create table DREV (KOD text, CISLO real)"));
        // Rows 1..5: SM, bk, SM, BK, JD
        const char* kods[] = {"SM", "bk", "SM", "BK", "JD"};
        // CISLO becomes 1.5, 3, 4.5, 6 and 7.5. A double holds these exactly, which the test for
        // exact equality needs.
        int n = 1;
        for (const char* k : kods)
            db.ExecSQL(QStringLiteral("insert into DREV values (?, ?)"), {QString::fromLatin1(k), n++ * 1.5});
        q.SetConnection(&db);
        q.SetSQL(QStringLiteral("select * from DREV"));
        q.Open();
        f.SetDataSource(&q);
        f.SetDataField(QStringLiteral("KOD"));
    }
    void MoveTo(int recNo)
    {
        // Row numbers count from 1, so row 3 is two steps from the first. MoveTo(1) leaves the
        // query at its beginning, which the FromNext case on row 1 depends on.
        q.First();
        q.MoveBy(recNo - 1);
    }
    QTemporaryDir dir;
    TSqlConnection db;
    TQuery q;
    TKSekvenFind f;
};

TEST_F(SekvenFind, NoSourceOrFieldFindsNothing)
{
    TKSekvenFind empty;
    EXPECT_FALSE(empty.FindText(QStringLiteral("SM"), true));
    EXPECT_EQ(empty.FindTextCount(QStringLiteral("SM")), 0);
    // An unknown field ends the call before the cursor moves, so row 2 stays current.
    f.SetDataField(QStringLiteral("NENI"));
    MoveTo(2);
    EXPECT_FALSE(f.FindText(QStringLiteral("SM"), true));
    EXPECT_EQ(f.FindTextCount(QStringLiteral("SM")), 0);
    EXPECT_EQ(q.RecNo(), 2);
}

TEST_F(SekvenFind, StartPositions)
{
    struct Case {
        TFindStyle style;
        int from;  // row current before the call
        const char* what;
        bool found;
        int recNo;  // row current afterwards
    };
    // Comparison is exact here: from row 2, FromNext steps to row 3 and finds "BK" on row 4.
    const Case cases[] = {
        {FromCurrent, 3, "SM", true, 3},
        {FromNext, 3, "SM", false, 4},  // never the current row itself; fails back to the start position
        {FromNext, 1, "SM", true, 1},   // at the beginning the first row counts
        {FromNext, 2, "BK", true, 4},
        {FromTop, 4, "SM", true, 1},
        {FromTop, 4, "XX", false, 1},  // fails back to the start position, not to row 4
        {FromCurrent, 5, "SM", false, 5},
    };
    for (const Case& c : cases) {
        // The search before has moved the cursor, so each case sets its own starting row.
        MoveTo(c.from);
        f.SetFindStyle(c.style);
        f.SetToBack(false);
        EXPECT_EQ(f.FindText(QString::fromLatin1(c.what), true), c.found) << c.style << " " << c.from;
        EXPECT_EQ(q.RecNo(), c.recNo) << c.style << " " << c.from;
    }
}

TEST_F(SekvenFind, ToBackReturnsToTheRowOfTheCall)
{
    f.SetToBack(true);
    f.SetFindStyle(FromTop);
    MoveTo(4);
    // JD is on row 5, but the bookmark was taken on row 4 before the jump to the top.
    EXPECT_TRUE(f.FindText(QStringLiteral("JD"), true));
    EXPECT_EQ(q.RecNo(), 4);
    EXPECT_FALSE(f.FindText(QStringLiteral("XX"), true));
    EXPECT_EQ(q.RecNo(), 4);
}

TEST_F(SekvenFind, CaseAndNumbers)
{
    f.SetFindStyle(FromTop);
    // An exact search for "bk" stops on row 2; row 4 holds "BK".
    EXPECT_TRUE(f.FindText(QStringLiteral("bk"), true));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_TRUE(f.FindText(QStringLiteral("jd"), false));
    EXPECT_EQ(q.RecNo(), 5);
    EXPECT_FALSE(f.FindText(QStringLiteral("jd"), true));

    f.SetDataField(QStringLiteral("CISLO"));
    // The third row holds 3 * 1.5 = 4.5; there is no tolerance, so 4.4 finds nothing.
    EXPECT_TRUE(f.FindNumber(4.5));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_FALSE(f.FindNumber(4.4));
}

TEST_F(SekvenFind, CountingIgnoresStyleAndLeavesTheCursor)
{
    // From row 5, a search with this style would have no rows left, so a count of 2 shows that
    // counting starts at the top.
    f.SetFindStyle(FromNext);
    f.SetToBack(false);
    MoveTo(5);
    EXPECT_EQ(f.FindTextCount(QStringLiteral("SM")), 2);
    EXPECT_EQ(f.FindTextCount(QStringLiteral("bk")), 1);  // exact
    EXPECT_EQ(q.RecNo(), 5);
}

}  // namespace
