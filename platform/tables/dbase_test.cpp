// The dBase back end read against files that shapelib writes directly.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <shapefil.h>

using namespace dx::tables;
using fixtures::Column;

namespace {

// Widths and decimals decide the field types read back: POCET, numeric without decimals and
// narrower than 10, becomes ftInteger, while the three decimals of PLOCHA make it ftFloat. The
// shapelib checks address columns by position (1 is NAZEV, 2 is POCET), so the order matters too.
const std::vector<Column> kColumns
    = {{"KOD", 'C', 10}, {"NAZEV", 'C', 30}, {"POCET", 'N', 6}, {"PLOCHA", 'N', 12, 3}, {"DATUM", 'D', 8}};

// File order is the reverse of KOD order, so natural order and an index on KOD can be told apart.
// The second row carries the nulls that the null checks need.
fixtures::Rows rows()
{
    return {{"b2", QString::fromUtf8("Šťovík"), 3, 1.25, QDate(2001, 2, 3)},
        {"A1", QString::fromUtf8("Čáp"), QVariant(), 0.5, QVariant()}};
}

TEST(DbaseTable, CodePageFromCpgFileLanguageDriverOrDefault)
{
    struct Case {
        const char* what;
        const char* stored;  // code page the text is written in
        const char* cpg;     // .cpg text ("" = none)
        QString defaultCp;   // TTable's default
        const char* expected;
    };
    // LDID/100 is the decimal form of 0x64, which dbaseCodePage maps to CP852. Where neither a
    // .cpg file nor the driver byte names a page, openDbase falls back to the table's default.
    const Case cases[] = {
        {"no mark: CP1250", "CP1250", "", QString(), "CP1250"},
        {"cpg names 852", "CP852", "852", QString(), "CP852"},
        {"language driver 0x64", "CP852", "LDID/100", QString(), "CP852"},
        {"default set by the caller", "CP852", "", QStringLiteral("CP852"), "CP852"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        fixtures::writeDbase(dir.path() + "/LESY.DBF", kColumns, rows(), c.stored, c.cpg);
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("lesy.dbf");
        // A null string leaves TTable's own default in force, which the first case expects to be
        // CP1250.
        if (!c.defaultCp.isNull()) t.SetDefaultCodePage(c.defaultCp);
        t.Open();
        EXPECT_EQ(t.CodePage(), QLatin1String(c.expected));
        ASSERT_EQ(t.RecordCount(), 2);
        t.First();
        // The text survives only if it is decoded with the page it was stored in: Š is byte 8A in
        // CP1250 but E6 in CP852.
        EXPECT_EQ(t.FieldByName("NAZEV").AsString(), QString::fromUtf8("Šťovík"));
    }
}

TEST(DbaseTable, FieldsValuesAndWrites)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Lesy.dbf";
    fixtures::writeDbase(file, kColumns, rows(), "CP1250");
    {
        // The inner scope ends the table before shapelib opens the same file for the read-back.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("LESY.DBF");
        t.Open();
        EXPECT_EQ(t.FieldByName("KOD").DataType(), TFieldType::ftString);
        EXPECT_EQ(t.FieldByName("KOD").Size(), 10);
        EXPECT_EQ(t.FieldByName("POCET").DataType(), TFieldType::ftInteger);
        EXPECT_EQ(t.FieldByName("PLOCHA").DataType(), TFieldType::ftFloat);
        EXPECT_EQ(t.FieldByName("DATUM").DataType(), TFieldType::ftDate);
        EXPECT_TRUE(t.IndexFields().isEmpty());  // natural order
        t.First();
        EXPECT_EQ(t.FieldByName("KOD").AsString(), "b2");
        EXPECT_EQ(t.FieldByName("POCET").AsInteger(), 3);
        EXPECT_DOUBLE_EQ(t.FieldByName("PLOCHA").AsFloat(), 1.25);
        EXPECT_EQ(t.FieldByName("DATUM").AsDateTime().date(), QDate(2001, 2, 3));
        t.Next();
        EXPECT_TRUE(t.FieldByName("POCET").IsNull());
        EXPECT_TRUE(t.FieldByName("DATUM").IsNull());

        t.SetIndexFieldNames("KOD");
        EXPECT_TRUE(t.FindKey({"a1"}) == false);  // exact: case counts
        // By character code "a1" sorts after "A1" and before "b2", so a search for the first key
        // not below it would stop at b2. Landing on A1 shows that the index order disregards case,
        // unlike FindKey.
        t.FindNearest({"a1"});
        EXPECT_EQ(t.FieldByName("KOD").AsString(), "A1");

        // The current row is A1, record number 2, so Post rewrites shapelib's record 1 in place.
        t.Edit();
        t.FieldByName("NAZEV").SetAsString(QString::fromUtf8("Čáp bílý"));
        t.Post();
        t.Append();
        t.FieldByName("KOD").SetAsString("C3");
        t.FieldByName("POCET").SetAsInteger(9);
        t.Post();
        // The cursor stands on the appended row, so b2 must be found again before it is deleted.
        ASSERT_TRUE(t.FindKey({"b2"}));
        t.Delete();
    }
    // Read back with shapelib alone.
    DBFHandle h = DBFOpen(QFile::encodeName(file).constData(), "rb");
    ASSERT_NE(h, nullptr);
    // Two original records plus the appended one: a deletion only marks its record and never
    // lowers the count.
    ASSERT_EQ(DBFGetRecordCount(h), 3);
    EXPECT_TRUE(DBFIsRecordDeleted(h, 0));
    EXPECT_FALSE(DBFIsRecordDeleted(h, 1));
    // These are the CP1250 bytes of the edited name, proving that the write encodes with the
    // table's code page.
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(h, 1, 1)), QByteArray("\xC8\xE1p b\xEDl\xFD"));
    EXPECT_EQ(QByteArray(DBFReadStringAttribute(h, 2, 0)), QByteArray("C3"));
    EXPECT_EQ(DBFReadIntegerAttribute(h, 2, 2), 9);
    DBFClose(h);
}

// A floating-point value that the field's six decimals show as zero is
// written as a plain zero whatever its sign; other values keep theirs.
TEST(DbaseTable, NoNegativeZeroIsWritten)
{
    // The limit is rounding at six decimals: -4e-7 prints as "-0.000000", has no digit from 1 to 9
    // and is replaced by 0.0, while -6e-7 rounds to "-0.000001" and keeps its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {-0.0, "0.000000"},
        {-8.881784197001252e-16, "0.000000"},
        {-4e-7, "0.000000"},
        {0.0, "0.000000"},
        {-6e-7, "-0.000001"},
        {-1.25, "-1.250000"},
        {2.5, "2.500000"},
    };
    QTemporaryDir dir;
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("nuly.dbf");
        t.SetTableType(TTable::TTableType::ttDBase);
        // createDbaseTable lays out an ftFloat field as 19 wide with 6 decimals, hence the six
        // decimals in the expected texts.
        t.SetFieldDefs({{"PLOCHA", TFieldType::ftFloat, 0, false}});
        t.CreateTable();
        t.Open();
        for (const auto& c : cases) {
            t.Append();
            t.FieldByName("PLOCHA").SetAsFloat(c.value);
            t.Post();
        }
    }
    DBFHandle h = DBFOpen(QFile::encodeName(dir.path() + "/nuly.dbf").constData(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetRecordCount(h), int(std::size(cases)));
    // Each value was appended in turn, so record r belongs to cases[r].
    for (int r = 0; r < DBFGetRecordCount(h); ++r)
        EXPECT_EQ(QByteArray(DBFReadStringAttribute(h, r, 0)).trimmed(), QByteArray(cases[r].text))
            << cases[r].value;
    DBFClose(h);
}

// A table whose extension is in mixed case ("Dendrix_Parcely.dbF", as other
// programs name it) opens, honours its code-page file of any case, and is
// written in place: no second file of another case appears.
TEST(DbaseTable, MixedCaseExtensionOpensReadsAndWritesInPlace)
{
    // None of these table extensions is plain "dbf" or "DBF", so each one takes the path in
    // openDbf that installs the file hooks.
    const struct {
        const char* table;
        const char* cpg;  // the code-page file's extension
    } cases[] = {{"dbF", "Cpg"}, {"Dbf", "cpg"}, {"dBf", "CPG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        QTemporaryDir dir;
        fixtures::writeDbase(dir.path() + "/PARCELY.DBF", kColumns, rows(), "CP852", "852");
        const QString table = dir.path() + "/Dendrix_Parcely." + QLatin1String(c.table);
        // The listing is taken once, before the loop, so the renames do not disturb it.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files)) {
            const QString ext = QFileInfo(f).suffix().toLower() == QLatin1String("dbf")
                ? QLatin1String(c.table)
                : QLatin1String(c.cpg);
            ASSERT_TRUE(QFile::rename(dir.path() + '/' + f, dir.path() + "/Dendrix_Parcely." + ext));
        }
        ASSERT_TRUE(QFileInfo::exists(table));
        ASSERT_TRUE(QFileInfo::exists(dir.path() + "/Dendrix_Parcely." + c.cpg));
        {
            TTable t;
            t.SetDatabaseName(dir.path());
            t.SetTableName(QFileInfo(table).fileName());
            t.Open();
            // CP852 differs from the default page, so this holds only if the renamed code-page
            // file was found.
            EXPECT_EQ(t.CodePage(), QStringLiteral("CP852"));
            ASSERT_EQ(t.RecordCount(), 2);
            t.First();
            EXPECT_EQ(t.FieldByName("NAZEV").AsString(), QString::fromUtf8("Šťovík"));
            t.Append();
            t.FieldByName("KOD").SetAsString("D4");
            t.FieldByName("NAZEV").SetAsString(QString::fromUtf8("Žluva"));
            t.Post();
        }
        // The table and its code-page file; a third entry would mean that the append went to a
        // file named in another case.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
        TTable again;
        again.SetDatabaseName(dir.path());
        again.SetTableName(QFileInfo(table).fileName());
        again.Open();
        ASSERT_EQ(again.RecordCount(), 3);
        // No index is set, so the last row in natural order is the appended record, now read from
        // disk by a fresh table.
        again.Last();
        EXPECT_EQ(again.FieldByName("NAZEV").AsString(), QString::fromUtf8("Žluva"));
    }
}

}  // namespace
