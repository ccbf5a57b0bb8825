/*
 * Builds small forest code lists and unit tables with fixed contents, plus generated lists of any
 * length, and writes them as Paradox files or SQLite databases. The contents are defined once as
 * table descriptions, and two generic writers turn a description into either form, so both kinds
 * of dataset can be expected to give the same answers. The national lists go into one folder or
 * one database, while the unit tables in SQLite form are split over two databases. Rows are
 * matched to fields purely by position, so reordering fields means reordering the values of each
 * row too.
 */
#include "forest/codes/codelistsamples.h"

#include "platform/tables/paradoxfill.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TIndexDef;
using dx::tables::TSqlConnection;
using dx::tables::TTable;

namespace {

// One table described independently of its storage. An empty name for one form makes the writers
// that test for it skip the table there. Each row must hold its values in the order of fields, one
// value per field.
struct SampleTable {
    QString paradoxFile;  // empty: SQLite only
    QString sqliteTable;  // empty: Paradox only
    std::vector<TFieldDef> fields;
    QString primaryKey;  // ";"-separated leading fields; empty: none
    std::vector<QVariantList> rows;
};

TFieldDef Text(const char* name, int size)
{
    return {QLatin1String(name), TFieldType::ftString, size, false};
}
TFieldDef Int(const char* name) { return {QLatin1String(name), TFieldType::ftInteger, 0, false}; }
// Texts with Czech or German letters must pass through here: QLatin1String would turn each UTF-8
// byte of such a letter into a character of its own.
QString U(const char* s) { return QString::fromUtf8(s); }

// Rows are listed in ascending key order. The SQLite writer creates no key, so this listing is
// what gives both forms the same first row and the same sequence.
std::vector<SampleTable> NationalTables()
{
    std::vector<SampleTable> t;
    t.push_back({QStringLiteral("Cis_LT.db"), QStringLiteral("CisLT"), {Text("Kod", 4), Text("POPIS", 60)},
        QStringLiteral("Kod"),
        {{QStringLiteral("3K1"), U("kyselá bučina na svahu")}, {QStringLiteral("4B1"), U("bohatá bučina")},
            {QStringLiteral("5S1"), U("svěží jedlová bučina")},
            {QStringLiteral("6K1"), U("kyselá smrková bučina")}}});
    // CKOD is three characters wide and the two-letter codes carry a trailing blank. The blank is
    // part of the key: a whole-value lookup of "SM " finds the row, one of "SM" does not.
    t.push_back({QStringLiteral("CIS_DREV.DB"), QStringLiteral("CIS_DREV"),
        {Text("CKOD", 3), Text("POPIS_CS", 40), Text("KOD_NEM", 4), Text("POP_NEMEC", 40), Int("Cislo_SLHP"),
            Int("Cislo_Slhp186")},
        QStringLiteral("CKOD"),
        {{QStringLiteral("BK "), U("buk lesní"), QStringLiteral("Bu"), U("Rotbuche"), 20, 54},
            {QStringLiteral("BO "), U("borovice lesní"), QStringLiteral("Ki"), U("Waldkiefer"), 5, 21},
            {QStringLiteral("DB "), U("dub letní"), QStringLiteral("SEi"), U("Stieleiche"), 11, 33},
            {QStringLiteral("JD "), U("jedle bělokorá"), QStringLiteral("Ta"), U("Weißtanne"), 2, 10},
            {QStringLiteral("SM "), U("smrk ztepilý"), QStringLiteral("Fi"), U("Gemeine Fichte"), 1, 2}}});
    t.push_back({QStringLiteral("Kategori.db"), QStringLiteral("KATEGORI"),
        {Text("KOD", 3), Text("POPIS", 60)}, QStringLiteral("KOD"),
        {{QStringLiteral("10"), U("les hospodářský")},
            {QStringLiteral("21C"), U("les ochranný - vysokohorský pod hranicí stromové vegetace")},
            {QStringLiteral("32A"), U("les zvláštního určení - pásma hygienické ochrany vod")},
            {QStringLiteral("32E"), U("les zvláštního určení - lesy výzkumné")}}});
    t.push_back({QStringLiteral("ZVL_STAT.DB"), QStringLiteral("ZVL_STAT"),
        {Text("Kod", 3), Text("POPIS", 60)}, QStringLiteral("Kod"),
        {{QStringLiteral("1"), U("národní park")}, {QStringLiteral("2"), U("chráněná krajinná oblast")}}});
    t.push_back({QString(), QStringLiteral("ZVL_STBzOchr"), {Text("Kod", 3), Text("POPIS", 60)}, QString(),
        {{QStringLiteral("1"), U("zvláštní stav bez ochrany přírody")}}});
    // Cadastral area 600032 is left out on purpose for the lookups: 600016 is answered here, "ORP
    // 4105" giving 4105 + 100000 = 104105, while 600032 has to go through the municipality.
    t.push_back({QStringLiteral("KuOrpKraj.DB"), QStringLiteral("KuOrpKraj"),
        {Int("KU_KOD"), Text("ORP", 10)}, QStringLiteral("KU_KOD"),
        {{600016, QStringLiteral("ORP 4105")}, {600024, QStringLiteral("ORP 4106")}}});
    t.push_back(
        {QStringLiteral("KU6.DB"), QString(), {Text("Kod", 6), Text("POPIS", 40)}, QStringLiteral("Kod"),
            {{QStringLiteral("600016"), U("Adamov u Českých Budějovic")},
                {QStringLiteral("600024"), U("Ločenice")}, {QStringLiteral("600032"), U("Nové Hrady")}}});
    // First step of the municipality way: 600032 gives 544841 here, which the Obce rows turn into
    // 3112, so the ORP number is 3112 + 200000 = 203112. The KODOB values must therefore exist in
    // Obce as well.
    t.push_back({QStringLiteral("KU.DB"), QString(), {Int("KODKU6"), Int("KODOB")}, QStringLiteral("KODKU6"),
        {{600016, 544256}, {600024, 544701}, {600032, 544841}}});
    // One table over both uses of the 6-digit cadastral areas in SQLite mode.
    t.push_back({QString(), QStringLiteral("KU6"),
        {Text("Kod", 6), Text("POPIS", 40), Int("KODKU6"), Int("KODOB")}, QString(),
        {{QStringLiteral("600016"), U("Adamov u Českých Budějovic"), 600016, 544256},
            {QStringLiteral("600024"), U("Ločenice"), 600024, 544701},
            {QStringLiteral("600032"), U("Nové Hrady"), 600032, 544841}}});
    t.push_back({QStringLiteral("Obce.db"), QStringLiteral("Obce"), {Int("KODOB"), Int("CISORP")},
        QStringLiteral("KODOB"), {{544256, 3101}, {544701, 3102}, {544841, 3112}}});
    return t;
}

// Every table here needs a Paradox name, because the Paradox writer for units does not skip empty
// ones. The four rows of stand 12/A/1 exercise the joining rules: categories 32A, 0, 32A, 41
// become "32A/41" and states 5, 0, 5, 7 become "5/7", while remarks keep their repeats.
std::vector<SampleTable> UnitTables()
{
    std::vector<SampleTable> t;
    t.push_back({QStringLiteral("TAB_HS.DB"), QStringLiteral("TAB_HS"),
        {Text("CISLO_HS", 3), Text("NAZEV_HS", 60), Text("SEST_DTO", 3)}, QStringLiteral("CISLO_HS"),
        {{QStringLiteral("01"), U("exponovaná stanoviště"), QStringLiteral("ANO")},
            {QStringLiteral("45"), U("živná stanoviště středních poloh"), QStringLiteral("NE")}}});
    t.push_back({QStringLiteral("MAJETKY.DB"), QStringLiteral("MAJETKY"),
        {Int("MAJ_KOD"), Text("MAJ_NAZ", 60), Text("OLH", 10), Text("MAJ_DRUH", 2)},
        QStringLiteral("MAJ_KOD"),
        {{1, U("Obec Ločenice"), QStringLiteral("101"), QStringLiteral("O")},
            {2, U("Jan Novák"), QStringLiteral("101"), QStringLiteral("F")}}});
    t.push_back({QStringLiteral("PorPO.DB"), QStringLiteral("PorPO"),
        {Text("ODDELENI", 4), Text("DILEC", 2), Text("POROST", 2), Text("PSKBzlJp", 4), Text("ID", 6),
            Text("PO_KOD", 8), Text("TEXT", 40)},
        QStringLiteral("ODDELENI;DILEC;POROST;PSKBzlJp;ID"),
        {{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
            QStringLiteral("1"), QStringLiteral("CZ0311"), U("Novohradské hory")}}});
    // Compartment 12 has rows of two stands; compartment 0 is unit-wide.
    t.push_back({QStringLiteral("KATEGPOR.DB"), QStringLiteral("kategpor"),
        {Text("ODD", 4), Text("DIL", 2), Text("POR", 2), Text("ID", 6), Text("Kategorie", 4),
            Text("Poznamka", 60), Text("Org_Uroven2", 8)},
        QStringLiteral("ODD;DIL;POR;ID"),
        {{QStringLiteral("0"), QString(), QString(), QStringLiteral("1"), QStringLiteral("10"),
             U("celý majetek"), QString()},
            {QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("32A"), U("pásmo vod"), QStringLiteral("5")},
            {QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"),
                QStringLiteral("0"), QString(), QStringLiteral("0")},
            {QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("3"),
                QStringLiteral("32A"), U("pásmo vod"), QStringLiteral("5")},
            {QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("4"),
                QStringLiteral("41"), U("výzkum"), QStringLiteral("7")},
            {QStringLiteral("12"), QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("1"),
                QStringLiteral("21C"), QString(), QString()}}});
    return t;
}

void WriteParadox(const QString& folder, const SampleTable& table)
{
    QDir().mkpath(folder);
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(table.paradoxFile);
    t.SetFieldDefs(table.fields);
    std::vector<TIndexDef> indexes;
    // A primary index is described by its field list alone, with an empty name. Without a key no
    // index is created and rows stay in the order of insertion.
    if (!table.primaryKey.isEmpty())
        indexes.push_back({QString(), table.primaryKey, dx::tables::ixPrimary, QString()});
    t.CreateTable(indexes);
    t.Open();
    // Posting row by row is affordable only because these tables have a handful of rows; the large
    // list takes another way.
    for (const QVariantList& row : table.rows) {
        t.Append();
        for (qsizetype i = 0; i < row.size(); ++i) t.Fields(int(i)).SetValue(row[i]);
        t.Post();
    }
    t.Close();
}

// Only text and integer fields are told apart, which covers what Text and Int produce. The field
// width is dropped, since SQLite does not enforce one.
QString SqlType(const TFieldDef& f)
{
    return f.DataType == TFieldType::ftString ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

// Needs an open connection and leaves the transaction to the caller. The primary key of the
// description is not carried over.
void WriteSqlite(TSqlConnection& c, const SampleTable& table)
{
    const QString name = QLatin1Char('"') + table.sqliteTable + QLatin1Char('"');
    // Makes a second run on the same database possible. SQLite drops the indexes of a table along
    // with it, so an index created later under the same name does not collide either.
    c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    QStringList columns, marks;
    // One column and one placeholder per field: KuOrpKraj gives ("KU_KOD" INTEGER, "ORP" TEXT) and
    // VALUES (?, ?). A row with a different number of values would not fit the insert.
    for (const TFieldDef& f : table.fields) {
        columns << QLatin1Char('"') + f.Name + QStringLiteral("\" ") + SqlType(f);
        marks << QStringLiteral("?");
    }
    c.ExecSQL(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QStringLiteral(", "))));
    const QString insert
        = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, marks.join(QStringLiteral(", ")));
    for (const QVariantList& row : table.rows) c.ExecSQL(insert, row);
}

// An empty list in only means every table that has an SQLite name. The names are compared with
// letter case, so "kategpor" must be spelled as in the description.
void WriteSqliteDatabase(
    const QString& path, const std::vector<SampleTable>& tables, const QStringList& only = {})
{
    QDir().mkpath(QFileInfo(path).path());
    TSqlConnection c(path);
    c.Open();
    // A single transaction spares SQLite a separate commit for each inserted row.
    c.StartTransaction();
    for (const SampleTable& table : tables)
        if (!table.sqliteTable.isEmpty() && (only.isEmpty() || only.contains(table.sqliteTable)))
            WriteSqlite(c, table);
    c.Commit();
    c.Close();
}

}  // namespace

void WriteSampleParadoxCodeLists(const QString& folder)
{
    for (const SampleTable& table : NationalTables())
        if (!table.paradoxFile.isEmpty()) WriteParadox(folder, table);
}

void WriteSampleSqliteCodeLists(const QString& databasePath)
{
    WriteSqliteDatabase(databasePath, NationalTables());
}

void WriteSampleUnitParadoxTables(const QString& folder)
{
    for (const SampleTable& table : UnitTables()) WriteParadox(folder, table);
}

void WriteSampleUnitSqliteDatabases(const QString& folder, bool withStandCategories)
{
    const std::vector<SampleTable> tables = UnitTables();
    WriteSqliteDatabase(folder + QStringLiteral("/PHS.s3db"), tables,
        {QStringLiteral("TAB_HS"), QStringLiteral("MAJETKY"), QStringLiteral("PorPO")});
    // Without stand categories the second database is just not written; one left from an earlier
    // call stays where it is.
    if (withStandCategories)
        WriteSqliteDatabase(folder + QStringLiteral("/KategPor.s3db"), tables, {QStringLiteral("kategpor")});
}

// Zero padding makes text order equal number order: 42 gives "K00042", which sorts before
// "K00100". Up to 99999 the key fills exactly the 6 characters of Kod; a larger number would give
// 7.
QString LargeCodeListKey(int i) { return QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')); }

namespace {
// Both storage names stay empty, so the caller supplies the target. Keys run from 1 to n, hence
// "K00000" is a key that is certain to be missing.
SampleTable LargeTable(int n)
{
    SampleTable t {QString(), QString(), {Text("Kod", 6), Text("POPIS", 40)}, QStringLiteral("Kod"), {}};
    t.rows.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) t.rows.push_back({LargeCodeListKey(i), QStringLiteral("Popis %1").arg(i)});
    return t;
}
}  // namespace

void WriteLargeParadoxCodeList(const QString& path, int n)
{
    // Written in one pass: the table layer writes a Paradox file whole after
    // every posted row, which is right for editing but makes 10^4 single
    // inserts quadratic.
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    const SampleTable sample = LargeTable(n);
    TTable t;
    t.SetDatabaseName(QFileInfo(path).path());
    t.SetTableName(QFileInfo(path).fileName());
    t.SetFieldDefs(sample.fields);
    // Creates the file with its structure and key but no rows. The table object is never opened;
    // the rows are then written straight to the file it names.
    t.CreateTable({{QString(), sample.primaryKey, dx::tables::ixPrimary, QString()}});
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(sample.rows.size());
    for (const QVariantList& row : sample.rows) rows.emplace_back(row.begin(), row.end());
    dx::tables::FillParadoxTable(t.FilePath(), rows);
}

void WriteLargeSqliteCodeList(const QString& databasePath, const QString& table, int n)
{
    SampleTable t = LargeTable(n);
    // Must be set before WriteSqlite, which builds all its statements from this name.
    t.sqliteTable = table;
    QDir().mkpath(QFileInfo(databasePath).path());
    TSqlConnection c(databasePath);
    c.Open();
    c.StartTransaction();
    WriteSqlite(c, t);
    // Created after the inserts, so it is built once over the finished rows instead of being
    // updated with each one. The small sample tables get no such index.
    c.ExecSQL(QStringLiteral("CREATE INDEX \"%1_Kod\" ON \"%1\" (\"Kod\")").arg(table));
    c.Commit();
    c.Close();
}
