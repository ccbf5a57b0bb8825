// The result tables of a query: their layout from the exported columns,
// values that keep every character, logical fields for Booleans, a row that
// cannot be held told and left out, and tables replaced all or nothing. The
// written tables are read with pxlib (.db) and GDAL's ogrinfo (.dbf).
#include "forest/flat/queryresult.h"

#include "forest/flat/querycolumns.h"
#include "forest/flat/queryresult_test.h"
#include "forest/flat/registration.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dx::tables::TFieldType;

class QueryResult : public ::testing::Test {
protected:
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
    }
    int Messages() const { return int(ui.interactions(dx::ui::Interaction::Kind::Message).size()); }
};

TEST_F(QueryResult, LayoutOfTheExportedColumns)
{
    TKolonkaDotazuMN q;
    q.NovyDotaz();
    std::vector<TQueryResultField> layout = QueryResultLayout(q);
    ASSERT_EQ(layout.size(), 4u);
    const struct {
        const char* name;
        TFieldType type;
        int size;
    } defaults[] = {
        {"ODD", TFieldType::ftInteger, 0},
        {"DIL", TFieldType::ftString, 2},
        {"POR", TFieldType::ftString, 2},
        {"PSK", TFieldType::ftString, 15},
    };
    for (size_t i = 0; i < layout.size(); ++i) {
        EXPECT_EQ(layout[i].name, QLatin1String(defaults[i].name));
        EXPECT_EQ(layout[i].dbaseName, QLatin1String(defaults[i].name));
        if (i != 3) {
            // PSK's type follows the accessor as it gains the column.
            EXPECT_EQ(layout[i].type, defaults[i].type) << defaults[i].name;
            EXPECT_EQ(layout[i].size, defaults[i].size) << defaults[i].name;
        }
    }

    // PSK_TEXT brings three empty companions; long names get unique dBase
    // names of ten characters.
    for (const char* c : {"PSK", "DIL", "POR"})
        q.Najdi(QString::fromLatin1(c))->SetExportovat(QStringLiteral("NE"));
    for (const char* c : {"PSK_TEXT", "ZVL_STATUT", "ZVL_STATUT_XML", "ZVL_STATUT_nazev"})
        q.Najdi(QString::fromLatin1(c))->SetExportovat(QStringLiteral("ANO"));
    layout = QueryResultLayout(q);
    QStringList names, dbase;
    for (const TQueryResultField& f : layout) {
        names << f.name;
        dbase << f.dbaseName;
        EXPECT_LE(f.dbaseName.size(), 10);
    }
    EXPECT_EQ(names,
        QStringList({"ODD", "ZVL_STATUT", "ZVL_STATUT_XML", "ZVL_STATUT_nazev", "PSK_TEXT", "PSK_TEXT1",
            "PSK_TEXT2", "PSK_TEXT3"}));
    EXPECT_EQ(dbase,
        QStringList({"ODD", "ZVL_STATUT", "ZVL_STAT_1", "ZVL_STAT_2", "PSK_TEXT", "PSK_TEXT1", "PSK_TEXT2",
            "PSK_TEXT3"}));
    for (size_t i = 4; i < 8; ++i) {
        EXPECT_EQ(layout[i].type, TFieldType::ftString);
        EXPECT_EQ(layout[i].size, 250);
        EXPECT_EQ(layout[i].column.isEmpty(), i > 4);
    }
}

// Hand-made rows: designations longer than the columns say, a Boolean, a
// float, and a text no field can hold.
std::vector<TQueryResultField> Layout()
{
    return {
        {"ODD", "ODD", TFieldType::ftInteger, 0, "ODD"},
        {"DIL", "DIL", TFieldType::ftString, 1, "DIL"},
        {"POR", "POR", TFieldType::ftString, 1, "POR"},
        {"Jehlicnaty", "Jehlicnaty", TFieldType::ftBoolean, 0, "Jehlicnaty"},
        {"ZAST", "ZAST", TFieldType::ftFloat, 0, "ZAST"},
        {"PSK_TEXT_Dlouhy", "PSK_TEXT_D", TFieldType::ftString, 10, "PSK_TEXT"},
    };
}

TEST_F(QueryResult, ValuesKeepEveryCharacterAndBooleansAreLogical)
{
    const std::vector<std::vector<QVariant>> rows = {
        {1, QStringLiteral("a"), QStringLiteral("1"), true, 2.5, QStringLiteral("krátký")},
        {12, QStringLiteral("ab"), QStringLiteral("12b"), false, 0.25, QString(QChar(u'ž')).repeated(40)},
        {13, QStringLiteral("c"), QStringLiteral("3"), true, 1.0, QStringLiteral("x").repeated(300)},
        {14, QStringLiteral("d"), QStringLiteral("4"), QVariant(), QVariant(), QVariant()},
    };
    TQueryRunResult r;
    const QString folder = dir.filePath(QStringLiteral("dotazVysl"));
    WriteQueryResultTables(folder, QStringLiteral("vysledek"), Layout(), rows, r);
    EXPECT_EQ(r.rowsWritten, 3);
    // The row with the long text is told (once) and left out; the others stay.
    ASSERT_EQ(Messages(), 1);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message)[0].text.contains(
        QStringLiteral("PSK_TEXT_Dlouhy")));
    EXPECT_EQ(r.paradoxPath, QDir(folder).filePath(QStringLiteral("vysledek.db")));

    const PxTable px = ReadPx(r.paradoxPath);
    ASSERT_TRUE(px.ok);
    ASSERT_EQ(px.fields.size(), 6u);
    EXPECT_EQ(px.fields[0].type, QStringLiteral("long"));
    EXPECT_EQ(px.fields[1].type, QStringLiteral("alpha"));
    EXPECT_GE(px.fields[1].len, 2);
    EXPECT_GE(px.fields[2].len, 3);
    EXPECT_EQ(px.fields[3].type, QStringLiteral("logical"));
    EXPECT_EQ(px.fields[4].type, QStringLiteral("number"));
    EXPECT_EQ(px.fields[5].name, QStringLiteral("PSK_TEXT_Dlouhy"));
    EXPECT_GE(px.fields[5].len, 40);
    ASSERT_EQ(px.rows.size(), 3u);
    EXPECT_EQ(px.rows[0], QStringList({"1", "a", "1", "true", "2.5", "krátký"}));
    EXPECT_EQ(
        px.rows[1], QStringList({"12", "ab", "12b", "false", "0.25", QString(QChar(u'ž')).repeated(40)}));
    EXPECT_EQ(px.rows[2], QStringList({"14", "d", "4", "", "", ""}));

    const OgrTable ogr = ReadOgr(r.dbasePath);
    ASSERT_TRUE(ogr.ok) << ogr.error.toStdString();
    EXPECT_EQ(ogr.featureCount, 3);
    EXPECT_EQ(ogr.fieldTypes.value(QStringLiteral("ODD")), QStringLiteral("Integer"));
    // GDAL shows a logical field as a one-character text of "T" or "F";
    // the field's type in the file's header is the logical type "L".
    EXPECT_EQ(ogr.fieldTypes.value(QStringLiteral("Jehlicnaty")), QStringLiteral("String"));
    EXPECT_EQ(DbaseFieldType(r.dbasePath, 3), 'L');
    EXPECT_EQ(ogr.fieldTypes.value(QStringLiteral("ZAST")), QStringLiteral("Real"));
    EXPECT_EQ(ogr.fieldTypes.value(QStringLiteral("PSK_TEXT_D")), QStringLiteral("String"));
    ASSERT_EQ(ogr.values.size(), 3u);
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("DIL")), QStringLiteral("ab"));
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("POR")), QStringLiteral("12b"));
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("Jehlicnaty")), QStringLiteral("F"));
    EXPECT_EQ(ogr.values[0].value(QStringLiteral("Jehlicnaty")), QStringLiteral("T"));
    EXPECT_EQ(ogr.values[2].value(QStringLiteral("Jehlicnaty")), QStringLiteral("?"));  // dBase: unknown
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("PSK_TEXT_D")), QString(QChar(u'ž')).repeated(40));
}

TEST_F(QueryResult, ARowTheTableRefusesIsToldAndTheOthersAreWritten)
{
    // The dBase float field is 19 characters wide with six decimals: 1e15
    // does not fit and the dBase table refuses the row, which the Paradox
    // table would take. The row is left out of both tables, so that both
    // hold the same rows; the rows around it stay.
    const std::vector<std::vector<QVariant>> rows = {
        {1, QStringLiteral("a"), QStringLiteral("1"), true, 2.5, QStringLiteral("prvni")},
        {2, QStringLiteral("b"), QStringLiteral("2"), false, 1e15, QStringLiteral("odmitnuty")},
        {3, QStringLiteral("c"), QStringLiteral("3"), true, 0.5, QStringLiteral("treti")},
    };
    TQueryRunResult r;
    const QString folder = dir.filePath(QStringLiteral("dotazVysl"));
    WriteQueryResultTables(folder, QStringLiteral("vysledek"), Layout(), rows, r);
    EXPECT_EQ(r.rowsWritten, 2);

    const auto told = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("řádek 2 (ODD 2, DIL b, POR 2)")))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("vysledek.dbf"))) << told[0].toStdString();

    const PxTable px = ReadPx(r.paradoxPath);
    ASSERT_TRUE(px.ok);
    ASSERT_EQ(px.rows.size(), 2u);
    EXPECT_EQ(px.rows[0], QStringList({"1", "a", "1", "true", "2.5", "prvni"}));
    EXPECT_EQ(px.rows[1], QStringList({"3", "c", "3", "true", "0.5", "treti"}));

    const OgrTable ogr = ReadOgr(r.dbasePath);
    ASSERT_TRUE(ogr.ok) << ogr.error.toStdString();
    ASSERT_EQ(ogr.featureCount, 2);
    ASSERT_EQ(ogr.values.size(), 2u);
    EXPECT_EQ(ogr.values[0].value(QStringLiteral("ODD")), QStringLiteral("1"));
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("ODD")), QStringLiteral("3"));
    EXPECT_EQ(ogr.values[1].value(QStringLiteral("PSK_TEXT_D")), QStringLiteral("treti"));
    // Nothing of the work is left beside the tables.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"vysledek.cpg", "vysledek.db", "vysledek.dbf"}));
}

QByteArray Hash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST_F(QueryResult, TablesAreReplacedAllOrNothing)
{
    const QString folder = dir.filePath(QStringLiteral("dotazVysl"));
    TQueryRunResult r;
    WriteQueryResultTables(folder, QStringLiteral("q"), Layout(), {{1, "a", "1", true, 1.0, "t"}}, r);
    const QByteArray db = Hash(r.paradoxPath), dbf = Hash(r.dbasePath);
    ASSERT_FALSE(db.isEmpty());
    ASSERT_FALSE(dbf.isEmpty());

    // The dBase table cannot take a memo field: the run fails after the
    // Paradox table was written, and neither former table changes.
    std::vector<TQueryResultField> bad = Layout();
    bad.push_back({"POZN", "POZN", TFieldType::ftMemo, 0, "POZN"});
    TQueryRunResult failed;
    EXPECT_THROW(WriteQueryResultTables(
                     folder, QStringLiteral("q"), bad, {{2, "b", "2", false, 2.0, "u", "m"}}, failed),
        Exception);
    EXPECT_EQ(Hash(r.paradoxPath), db);
    EXPECT_EQ(Hash(r.dbasePath), dbf);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"q.cpg", "q.db", "q.dbf"}));
    EXPECT_EQ(ReadPx(r.paradoxPath).rows.size(), 1u);

    // A second run replaces both; a table of the name in another letter
    // case goes, so that the new one is the one found.
    QFile::rename(r.dbasePath, QDir(folder).filePath(QStringLiteral("Q.DBF")));
    TQueryRunResult again;
    WriteQueryResultTables(folder, QStringLiteral("q"), Layout(),
        {{1, "a", "1", true, 1.0, "t"}, {2, "b", "2", false, 2.0, "u"}}, again);
    EXPECT_EQ(ReadPx(again.paradoxPath).rows.size(), 2u);
    EXPECT_EQ(ReadOgr(again.dbasePath).featureCount, 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"q.cpg", "q.db", "q.dbf"}));
}

}  // namespace
