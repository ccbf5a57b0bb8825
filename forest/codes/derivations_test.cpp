// Site-type, growth-table and bark derivations, over Paradox tables and
// SQLite queries alike.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/codes/derivations.h"

#include "forest/element/forestelement.h"
#include "forest/mensuration/decree.h"
#include "platform/tables/tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <limits>
#include <memory>

using namespace dx::tables;

namespace {

// Lets the case tables below hold plain character pointers and turn them into QString only at the
// call.
QString L(const char* s) { return QString::fromLatin1(s); }

// Checks the species split first, then the conversions that depend on it, so a wrong factor can be
// told from a wrong classification.
TEST(BarkConversion, SoftwoodsAndBroadleaves)
{
    struct Case {
        const char* code;
        bool softwood;
    };
    // The last two codes, one empty and one unknown, show that anything unrecognised counts as a
    // broadleaf.
    const Case species[] = {
        {"SM", true},
        {"BO", true},
        {"MD", true},
        {"JD", true},
        {"DG", true},
        {"BOK", true},
        {"BK", false},
        {"DB", false},
        {"OS", false},
        {"KR", false},
        {"", false},
        {"QQQ", false},
    };
    for (const Case& c : species) EXPECT_EQ(c.softwood, IsSoftwoodSpecies(L(c.code))) << c.code;

    struct Value {
        int value;
        const char* code;
        int underBark, overBark;
    };
    // Each value is converted in both directions on its own, not there and back. For 91 "SM" that
    // is 82.73, rounded to 83, and 100.1, rounded to 100. The negative row shows that rounding is
    // symmetric about zero: -86.956 becomes -87.
    const Value values[] = {
        {100, "SM", 91, 110},
        {100, "BK", 87, 115},
        {91, "SM", 83, 100},
        {87, "BK", 76, 100},
        {0, "SM", 0, 0},
        {-100, "DB", -87, -115},
        {1000, "KR", 870, 1150},
    };
    for (const Value& c : values) {
        EXPECT_EQ(c.underBark, ConvertToUnderBark(c.value, L(c.code))) << c.value << " " << c.code;
        EXPECT_EQ(c.overBark, ConvertToOverBark(c.value, L(c.code))) << c.value << " " << c.code;
    }
    // Beyond the integer range the result saturates instead of overflowing.
    EXPECT_EQ(std::numeric_limits<int>::max(), ConvertToOverBark(std::numeric_limits<int>::max(), L("BK")));
    // Dividing by a factor below 1 pushes the smallest integer past the range, so this checks the
    // lower limit as the line above does the upper.
    EXPECT_EQ(std::numeric_limits<int>::min(), ConvertToOverBark(std::numeric_limits<int>::min(), L("BK")));
}

// Spot checks on both sides of the age limits and of the class range; the next test covers the
// table in full.
TEST(RelativeSiteClassTable, RowsAndColumns)
{
    struct Case {
        const char* code;
        int age, absolute, relative;
    };
    // As a worked case, "SM" at class 16 reads column (16 - 8) / 2 = 4. At age 60 row 1 holds 7
    // there, and at 61 row 2 holds 8. Classes 7, 9 and 42 give columns 0, 0 and 17, hence the
    // zeros.
    const Case cases[] = {
        {"SM", 60, 10, 9}, {"SM", 60, 16, 7}, {"SM", 61, 16, 8},  // row 1 / row 2
        {"SM", 80, 18, 7}, {"SM", 81, 18, 8},                     // row 2 / row 3
        {"SM", 60, 41, 1}, {"SM", 60, 9, 0}, {"SM", 60, 42, 0}, {"SM", 60, 7, 0}, {"KR", 60, 16, 7},
        {"QQQ", 81, 18, 8},  // counted as spruce
        {"BO", 70, 24, 3}, {"MD", 50, 20, 6}, {"MD", 51, 20, 5}, {"JD", 50, 18, 7}, {"JD", 51, 18, 8},
        {"DB", 90, 16, 7}, {"DB", 30, 12, 8}, {"BK", 80, 22, 5}, {"BK", 81, 22, 6}, {"JS", 90, 10, 3},
        {"OL", 90, 22, 4}, {"TP", 90, 28, 7}, {"HB", 40, 20, 4}, {"HB", 60, 20, 3}, {"AK", 40, 22, 6},
        {"AK", 60, 22, 5}, {"DG", 90, 38, 4}, {"BR", 90, 22, 2}, {"OS", 90, 22, 2},
        {" OS ", 90, 22, 2},  // OS is taken as birch
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.relative, GetRelSiteClassFromTable(L(c.code), c.age, c.absolute))
            << c.code << " age " << c.age << " class " << c.absolute;
}

// Every value of the relative site-class table, reached through the species
// and age that select each row; columns are the absolute classes 10, 12, ... 40.
TEST(RelativeSiteClassTable, EveryRowAsTabled)
{
    struct Row {
        // Used only in the failure message; the row itself is reached through code and age.
        int row;
        const char* code;
        int age;
        int values[16];
    };
    // A second, written-out copy of the table, so a slip in the production table shows up as a
    // mismatch. A deliberate change there has to be made here too. Row 20 is left out because no
    // species leads to it.
    const Row rows[] = {
        {1, "SM", 60, {9, 9, 9, 7, 7, 6, 5, 4, 3, 3, 2, 1, 1, 1, 1, 1}},
        {2, "SM", 70, {9, 9, 9, 8, 7, 6, 5, 5, 4, 3, 2, 1, 1, 1, 1, 1}},
        {3, "SM", 90, {9, 9, 9, 8, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1}},
        {4, "BO", 60, {9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
        {5, "BO", 70, {9, 9, 8, 7, 7, 6, 5, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
        {6, "BO", 90, {9, 9, 8, 8, 7, 6, 5, 4, 3, 1, 1, 1, 1, 1, 1, 1}},
        {7, "JD", 50, {9, 9, 9, 9, 7, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
        {8, "JD", 51, {9, 9, 9, 9, 8, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1}},
        {9, "MD", 50, {9, 9, 8, 7, 6, 6, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1}},
        {10, "MD", 51, {9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
        {11, "DG", 100, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 3}},
        {12, "BK", 80, {9, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1}},
        {13, "BK", 81, {9, 9, 9, 8, 7, 6, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1}},
        {14, "DB", 60, {9, 8, 7, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
        {15, "DB", 80, {9, 9, 8, 7, 6, 5, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1}},
        {16, "DB", 81, {9, 9, 8, 7, 7, 6, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1}},
        {17, "JS", 100, {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1}},
        {18, "OL", 100, {5, 5, 5, 5, 5, 5, 4, 3, 2, 2, 1, 1, 1, 1, 1, 1}},
        {19, "BR", 100, {3, 3, 3, 3, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {21, "AK", 50, {9, 9, 9, 8, 7, 7, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {22, "AK", 51, {9, 8, 8, 7, 6, 6, 5, 4, 1, 1, 1, 1, 1, 1, 1, 1}},
        {23, "TP", 100, {9, 9, 9, 9, 9, 9, 9, 9, 8, 7, 6, 1, 1, 1, 1, 1}},
        {24, "HB", 50, {9, 9, 8, 7, 6, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {25, "HB", 51, {9, 9, 8, 6, 5, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        for (int i = 1; i <= 16; ++i) {
            // Runs from 10 to 40, and with the odd neighbour to 41, so the two loops together
            // cover the whole valid range.
            const int absolute = 8 + 2 * i;
            // The odd class above reads the same column (halved, truncated).
            for (int a : {absolute, absolute + 1})
                EXPECT_EQ(r.values[i - 1], GetRelSiteClassFromTable(L(r.code), r.age, a))
                    << "row " << r.row << " column " << i << " class " << a;
        }
    }
}

TEST(GeneralizePLT, CutAndGeneralised)
{
    // The pairs "2Kh" and "2KH", and "2DV" and "2Dv", differ only in case and pin the exact
    // comparison. "5B12" is cut but not in the list, so it keeps its third character.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"2Kh", "2K-"},
        {"2KH", "2KH"},
        {"2Khx", "2K-"},
        {"0Kd", "0K-"},
        {"9Zg", "9Z-"},
        {"2DV", "2D-"},
        {"2Dv", "2Dv"},
        {"5B1", "5B1"},
        {"5B12", "5B1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(L(c.expected), GeneralizePLT(L(c.code))) << c.code;
}

// The table argument is left to its default throughout, since the result does not depend on it.
// The last two cases, an unknown type and an empty one, must both give 0.
TEST(CilHSByDecree, TargetSetOfForestType)
{
    ResetRuntimeMZDTable();
    EXPECT_EQ(51, GetCilHSForLTByDecree(L("5N1"), 5));
    EXPECT_EQ(21, GetCilHSForLTByDecree(L("1K1e"), 0));
    EXPECT_EQ(1, GetCilHSForLTByDecree(L("0R9"), 0));
    EXPECT_EQ(0, GetCilHSForLTByDecree(L("9Q"), 0));
    EXPECT_EQ(0, GetCilHSForLTByDecree(QString(), 0));
}

// ---- Tables in both storage forms ------------------------------------------------

struct TableContent {
    // Without an extension: the Paradox branch adds ".DB", the SQLite branch uses it as the SQL
    // table name.
    QString name;
    std::vector<TFieldDef> fields;
    // Field names joined by semicolons. Their order is the search order, so it must match the
    // order in which the lookups pass their key values.
    QString key;
    // Values are stored by position, so each row must list them in the order of the fields.
    std::vector<QVariantList> rows;
};

// One table as a Paradox file (primary index on the key) or as an SQLite
// table read by "select * from" with the key as client-side index.
class Backend {
public:
    // Builds and fills the table in the given folder, which has to exist for as long as this
    // object is used. Both branches leave the data set closed or not yet opened, so the lookups'
    // own opening is tested as well.
    Backend(bool sqlite, const TableContent& content, const QString& folder) : m_sqlite(sqlite)
    {
        if (sqlite) {
            m_connection = std::make_unique<TSqlConnection>(QDir(folder).filePath(QStringLiteral("t.s3db")));
            m_connection->Open();
            QStringList columns, marks;
            // Knows two column types only: strings become TEXT and everything else INTEGER.
            // Another field type in a test table would need a case here.
            for (const TFieldDef& f : content.fields) {
                columns << f.Name + (f.DataType == TFieldType::ftString ? L(" TEXT") : L(" INTEGER"));
                marks << L("?");
            }
            m_connection->ExecSQL(L("CREATE TABLE %1 (%2)").arg(content.name, columns.join(L(", "))));
            for (const QVariantList& row : content.rows)
                m_connection->ExecSQL(
                    L("INSERT INTO %1 VALUES (%2)").arg(content.name, marks.join(L(", "))), row);
            // The query keeps a plain pointer to the connection, which therefore has to outlive
            // it.
            auto query = std::make_unique<TQuery>(m_connection.get());
            query->SetSQL(L("select * from ") + content.name);
            // Without an index the query would have no key for the nearest-row search and the
            // ranges.
            query->SetIndexFieldNames(content.key);
            m_dataSet = std::move(query);
        } else {
            auto table = std::make_unique<TTable>();
            table->SetDatabaseName(folder);
            table->SetTableName(content.name + L(".DB"));
            table->SetFieldDefs(content.fields);
            // The primary index on the same key gives the Paradox table the order the SQLite query
            // gets from its index fields.
            table->CreateTable({{QString(), content.key, ixPrimary, QString()}});
            table->Open();
            for (const QVariantList& row : content.rows) {
                table->Append();
                for (qsizetype i = 0; i < row.size(); ++i) table->Fields(int(i)).SetValue(row[i]);
                table->Post();
            }
            table->Close();  // the lookups open it themselves
            m_dataSet = std::move(table);
        }
    }
    // Hands out a pointer without giving up ownership; the result is valid only while this object
    // lives.
    TMujTFDQueryTTable Ref() const { return m_dataSet.get(); }
    // Goes to a ModeGuard in each test, so that the mode set there fits the storage under test.
    TTypDatLHP Mode() const { return m_sqlite ? DBlite : vyr98; }

private:
    bool m_sqlite;
    // Declared before the data set so that it is destroyed after it, as members go in reverse
    // order. Stays null for Paradox.
    std::unique_ptr<TSqlConnection> m_connection;
    std::unique_ptr<TDataSet> m_dataSet;
};

TFieldDef Text(const char* name, int size) { return {L(name), TFieldType::ftString, size, false}; }
// Integer fields carry size 0; only text fields need a length.
TFieldDef Int(const char* name) { return {L(name), TFieldType::ftInteger, 0, false}; }

// Runs each test once per storage form; the parameter is true for SQLite and false for Paradox.
class Derivations : public testing::TestWithParam<bool> {
protected:
    // Each test instance gets its own directory, so the fixed file names cannot clash. The Backend
    // is local to the test body and is gone before this member removes the files.
    QTemporaryDir dir;
};

// The generator replaces the numeric suffix in the test names with the storage form.
INSTANTIATE_TEST_SUITE_P(
    Storage, Derivations, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info) {
        return info.param ? std::string("Sqlite") : std::string("Paradox");
    });

// Rows whose last two values are 0 serve the current increment, the others mainly the mean ones.
// The 99 is expected by no case, so it would reveal a current increment read from the row meant
// for the means.
TableContent GrowthTable()
{
    TableContent s;
    s.name = L("RustTab");
    s.fields = {Text("DR_ZKR", 3), Int("BONITA"), Int("VEK"), Int("VEK_PRED"), Int("BEZNPRIR"), Int("Z_HR_H"),
        Int("CELKPROD")};
    s.key = L("DR_ZKR;BONITA;VEK;VEK_PRED");
    s.rows = {
        {L("SM"), 28, 20, 25, 11, 0, 0},
        {L("SM"), 28, 40, 50, 12, 125, 375},
        {L("SM"), 28, 40, 100, 99, 250, 350},
        {L("SM"), 28, 60, 65, 13, 0, 0},
        {L("SM"), 28, 120, 125, 9, 0, 0},
        {L("SM"), 28, 120, 130, 8, 1300, 2600},
        {L("BK"), 30, 60, 65, 15, 0, 0},
        {L("BK"), 30, 60, 100, 14, 700, 1000},
        {L("XXX"), 20, 40, 45, 5, 0, 0},
        {L("XXX"), 20, 40, 100, 6, 300, 500},
    };
    return s;
}

TEST_P(Derivations, GrowthTableIncrements)
{
    Backend table(GetParam(), GrowthTable(), dir.path());
    ModeGuard mode(table.Mode());

    struct Case {
        const char* code;
        int age, siteClass, rotation;
        bool underBark;
        int current, meanMain, meanTotal;
    };
    // The under-bark cases follow from rounded values: 15, 7 and 10 times 0.86956 are 13.04, 6.09
    // and 8.70, giving 13, 6 and 9. "SMC" uses the spruce rows and the softwood factor, so 11
    // becomes 10.
    const Case cases[] = {
        // Decade 20 for the current increment, then 40 for the mean ones;
        // 250/100 and 350/100 round half to even.
        {"SM", 25, 28, 100, false, 11, 2, 4},
        // Age 135 and rotation 140 are limited to 120 and 130.
        {"SM", 135, 28, 140, false, 9, 10, 20},
        // Rotation 0: no mean increments.
        {"SM", 65, 28, 0, false, 13, 0, 0},
        {"SM", 65, 28, 4, false, 13, 0, 0},
        // Nearest row: (40, 45) is not in the table, (40, 50) follows it;
        // rotation 53 counts as 50: 125/50 = 2.5 and 375/50 = 7.5.
        {"SM", 47, 28, 53, false, 12, 2, 8},
        // Maple is looked up under beech, the broadleaves' representative.
        {"JV", 60, 30, 100, false, 15, 7, 10},
        {"JV", 60, 30, 100, true, 13, 6, 9},
        {"SMC", 25, 28, 100, true, 10, 2, 4},
        // A species of the "others" group: the "XXX" rows.
        {"KR", 45, 20, 100, false, 5, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " age " << c.age << " rotation " << c.rotation);
        // Starting at -1 makes an output the function failed to set stand out, since 0 is a
        // legitimate result.
        int current = -1, meanMain = -1, meanTotal = -1;
        LookupGrowthTableIncrements(table.Ref(), L(c.code), c.age, c.siteClass, c.rotation, c.underBark,
            current, meanMain, meanTotal);
        EXPECT_EQ(c.current, current);
        EXPECT_EQ(c.meanMain, meanMain);
        EXPECT_EQ(c.meanTotal, meanTotal);
    }
}

TEST_P(Derivations, GrowthTableMissingOrWithoutField)
{
    int current = -1, meanMain = -1, meanTotal = -1;
    // The -1 values must be overwritten even though the function returns early.
    LookupGrowthTableIncrements({}, L("SM"), 50, 28, 100, false, current, meanMain, meanTotal);
    EXPECT_EQ(0, current);
    EXPECT_EQ(0, meanMain);
    EXPECT_EQ(0, meanTotal);

    TableContent content = GrowthTable();
    content.name = L("RustTab2");
    content.fields.pop_back();  // no CELKPROD
    // Rows are filled by position, so the value has to go together with its field.
    for (QVariantList& row : content.rows) row.removeLast();
    Backend table(GetParam(), content, dir.path());
    ModeGuard mode(table.Mode());
    // The rotation has to be at least 5 here: below that the missing field is not read and nothing
    // would be thrown.
    EXPECT_ANY_THROW(
        LookupGrowthTableIncrements(table.Ref(), L("SM"), 50, 28, 100, false, current, meanMain, meanTotal));
}

// Apart from "2Kh", the PLT values are not in the list of generalised types. Both lookups
// therefore agree on them, and a difference points to the generalising step.
TableContent PltTable()
{
    TableContent s;
    s.name = L("PLT_LT");
    s.fields = {Text("LT", 6), Text("PLO", 6), Text("PLT", 4)};
    // The region is the second key part, so rows of one forest type are visited in region order,
    // which the before and after cases rely on.
    s.key = L("LT;PLO");
    s.rows = {
        // Sub-region row before and after the region row in key order.
        {L("5B1"), L("31"), L("5Bx")},
        {L("5B1"), L("31a"), L("5Bs")},
        {L("4A1"), L("39b"), L("4Ab")},
        {L("4A1"), L("40"), L("4Ax")},
        // Containing rows: region beats the bare containment.
        {L("6K1"), L("17"), L("6Kr")},
        {L("6K2"), L("99"), L("6Kz")},
        // Bare containment only: the first row stays.
        {L("7S1"), L("10"), L("7Sa")},
        {L("7S2"), L("20"), L("7Sb")},
        // PLO containing the region, both rows: the later wins.
        {L("8N1"), L("15"), L("8Na")},
        {L("8N2"), L("25"), L("8Nb")},
        // Exact type with PLO containing the region beats a containing type.
        {L("2D1"), L("17"), L("2Dm")},
        {L("2D15"), L("27"), L("2Dq")},
        // A row outside the forest type's range would otherwise match.
        {L("19K"), L("1"), L("1Kq")},
        {L("9K1"), L("2"), L("9Kw")},
        // A natural forest type that is generalised.
        {L("2K1"), L("10"), L("2Kh")},
    };
    return s;
}

TEST_P(Derivations, NaturalForestType)
{
    Backend table(GetParam(), PltTable(), dir.path());
    ModeGuard mode(table.Mode());

    struct Case {
        const char* type;
        const char* region;
        const char* subRegion;
        const char* found;        // FindPLTForLT
        const char* generalized;  // GetPLTForLT
    };
    // In the first case row "31" ranks 5 and row "31a" then replaces it with 6. For "4A1" the rank
    // 6 row comes first and the later region row must not displace it. For "2D1" with region "7",
    // the exact type ranks 2, so the containing "2D15" row at rank 1 loses.
    const Case cases[] = {
        {"5B1", "31", "31a", "5Bs", "5Bs"},
        {" 5b1x ", " 3 1", "31A", "5Bs", "5Bs"},  // normalised input
        {"5B1", "31", "31z", "5Bx", "5Bx"},       // region only
        {"4A1", "40", "39b", "4Ab", "4Ab"},       // sub-region first in key order
        {"6K", "17", "", "6Kr", "6Kr"},
        {"7S", "50", "", "7Sa", "7Sa"},
        {"8N", "5", "", "8Nb", "8Nb"},
        {"2D1", "7", "", "2Dm", "2Dm"},
        {"9K", "1", "", "9Kw", "9Kw"},
        {"2K1", "10", "", "2Kh", "2K-"},
        // No row: the series fallback, "3K-" for short types.
        {"3C2", "1", "", "3C-", "3C-"},
        {"5C", "1", "", "3K-", "3K-"},
        {"3", "1", "", "3K-", "3K-"},
        // Empty type: nothing found; GetPLTForLT falls back to the argument.
        {"", "1", "", "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.type << "' " << c.region << "/" << c.subRegion);
        // A leftover value here would survive if the function did not clear its output first.
        QString plt = L("stale");
        FindPLTForLT(L(c.type), L(c.region), L(c.subRegion), plt, table.Ref());
        EXPECT_EQ(L(c.found), plt);
        // Reuses the variable with the previous answer in it, so this call has to reset it as
        // well.
        GetPLTForLT(L(c.type), L(c.region), L(c.subRegion), plt, table.Ref());
        EXPECT_EQ(L(c.generalized), plt);
    }
}

TEST_P(Derivations, NaturalForestTypeWithoutUsableTable)
{
    TableContent empty = PltTable();
    empty.name = L("PLT_LT0");
    // The table exists and opens but has no rows, which leads to the series fallback and not to
    // the empty result of an unusable table.
    empty.rows.clear();
    Backend table(GetParam(), empty, dir.path());
    ModeGuard mode(table.Mode());

    QString plt;
    // All three are shorter than three characters, so each gives the fixed fallback whatever its
    // own first characters are.
    for (const char* type : {"5", "5B", "3K"}) {
        FindPLTForLT(L(type), L("31"), QString(), plt, table.Ref());
        EXPECT_EQ(L("3K-"), plt) << type;
    }
    FindPLTForLT(L("5B1"), L("31"), QString(), plt, table.Ref());
    EXPECT_EQ(L("5B-"), plt);

    // No table, or one that cannot be opened: empty, and GetPLTForLT takes
    // the first two characters of the argument.
    FindPLTForLT(L("5B1"), L("31"), QString(), plt, {});
    EXPECT_TRUE(plt.isEmpty());
    // The type is cut from the argument itself, giving "2K-", which the generalising step then
    // leaves as it is.
    GetPLTForLT(L("2Kh1"), L("31"), QString(), plt, {});
    EXPECT_EQ(L("2K-"), plt);

    // Only the Paradox form is tried: opening a table in a folder that does not exist fails, and
    // the lookup has to swallow that error.
    if (!GetParam()) {
        TTable missing;
        missing.SetDatabaseName(dir.filePath(L("nowhere")));
        missing.SetTableName(L("PLT_LT.DB"));
        // Shows that the output is cleared before the attempt to open, and not only after a
        // successful search.
        plt = L("stale");
        FindPLTForLT(L("5B1"), L("31"), QString(), plt, &missing);
        EXPECT_TRUE(plt.isEmpty());
    }
}

}  // namespace
