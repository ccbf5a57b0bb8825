// Two-column code-list lookups: the last matching row, blanks, and an index
// that follows edits of the table.
#include "forest/codes/pairlookup.h"

#include "platform/tables/tables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

TFieldDef Text(const char* name) { return {QLatin1String(name), TFieldType::ftString, 20, false}; }

TEST(PairLookup, LastMatchingRowAndEdits)
{
    // Declared before the table, so the table is destroyed first and the folder is removed after
    // it.
    QTemporaryDir dir;
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("ORGUR2.DB"));
    t.SetFieldDefs({Text("ORG_UR1"), Text("KOD"), Text("POPIS")});
    t.CreateTable();
    t.Open();
    // The first and third rows share the pair (1, 2), the second differs from them only in
    // ORG_UR1, and the fourth has a blank in both key columns.
    const char* rows[][3]
        = {{"1", "2", "first"}, {"5", "2", "other"}, {"1", "2", "last"}, {" 7", "1 ", "blank"}};
    for (const auto& r : rows) {
        t.Append();
        for (int i = 0; i < 3; ++i) t.Fields(i).SetAsString(QLatin1String(r[i]));
        t.Post();
    }
    t.Close();  // opened by the lookup

    QString result = QStringLiteral("untouched");
    // Both rows with the pair (1, 2) match and the later one must win. The lower-case field name
    // must find the column as well.
    EXPECT_TRUE(LookupLastRowByTwoColumns(&t, QStringLiteral("org_ur1"), QStringLiteral("1"),
        QStringLiteral("KOD"), QStringLiteral("2"), QStringLiteral("POPIS"), false, result));
    EXPECT_EQ(result, QStringLiteral("last"));
    // KOD 2 alone fits three rows, so this answer depends on the first column being compared too.
    EXPECT_TRUE(LookupLastRowByTwoColumns(&t, QStringLiteral("ORG_UR1"), QStringLiteral("5"),
        QStringLiteral("KOD"), QStringLiteral("2"), QStringLiteral("POPIS"), false, result));
    EXPECT_EQ(result, QStringLiteral("other"));

    // Blanks count unless they are removed.
    result = QStringLiteral("untouched");
    EXPECT_FALSE(LookupLastRowByTwoColumns(&t, QStringLiteral("ORG_UR1"), QStringLiteral("7"),
        QStringLiteral("KOD"), QStringLiteral("1"), QStringLiteral("POPIS"), false, result));
    // A lookup without a match must leave the caller's text alone.
    EXPECT_EQ(result, QStringLiteral("untouched"));
    // The cells " 7" and "1 " now compare as 7 and 1. Table and columns are the same as in the
    // call before, so the changed blank handling alone must bring a new index.
    EXPECT_TRUE(LookupLastRowByTwoColumns(&t, QStringLiteral("ORG_UR1"), QStringLiteral("7"),
        QStringLiteral("KOD"), QStringLiteral("1"), QStringLiteral("POPIS"), true, result));
    EXPECT_EQ(result, QStringLiteral("blank"));

    // An edit of the table is seen by the next lookup.
    t.First();
    // Two steps from the first row reach the third, the one described as "last".
    t.MoveBy(2);
    t.Edit();
    // The row now holds the pair (1, 3), which leaves "first" as the only row with (1, 2).
    t.FieldByName(QStringLiteral("KOD")).SetAsString(QStringLiteral("3"));
    t.Post();
    EXPECT_TRUE(LookupLastRowByTwoColumns(&t, QStringLiteral("ORG_UR1"), QStringLiteral("1"),
        QStringLiteral("KOD"), QStringLiteral("2"), QStringLiteral("POPIS"), false, result));
    EXPECT_EQ(result, QStringLiteral("first"));

    // A missing column or no table answers no match.
    EXPECT_FALSE(LookupLastRowByTwoColumns(&t, QStringLiteral("NENI"), QStringLiteral("1"),
        QStringLiteral("KOD"), QStringLiteral("2"), QStringLiteral("POPIS"), false, result));
    // A default reference holds no dataset, so the lookup returns before it asks for fields.
    EXPECT_FALSE(
        LookupLastRowByTwoColumns(TMujTFDQueryTTable(), QStringLiteral("ORG_UR1"), QStringLiteral("1"),
            QStringLiteral("KOD"), QStringLiteral("2"), QStringLiteral("POPIS"), false, result));
}

}  // namespace
