// The table procedures: tables created from field definitions, and the copy
// of a unit's Paradox tables into SQLite checked against pxlib's reading of
// the same files and the sqlite3 program.
#include "gis/tableprocs/tableprocs.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/tables/dbfcheck_test.h"
#include "gis/exchange/tables/registration.h"
#include "platform/encoding/codepage.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

extern "C" {
#include <paradox.h>
}

namespace {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;

// ---- the independent readers ----

QString Sqlite(const QString& database, const QString& sql, const QStringList& options = {})
{
    // Runs the sqlite3 program as a process of its own, so the database is checked by a reader
    // that shares no code with the copy under test. Options go before the database name and the
    // statement.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), QStringList(options) << database << sql);
    // A failure comes back as text instead of a test failure. It matches no expected value, so the
    // comparison that follows shows the error output of sqlite3.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    // Trimming drops the final newline, and also blanks at the two ends of the whole output.
    // Blanks at the start of a later row survive, which the check of " 7 b" in phs_ps relies on.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A value as both sides compare it: numbers by their value, texts as they
// are, "*" for the kinds left out (dates, times, logical, memos).
QString NumberText(double v) { return QString::number(v, 'g', 10); }

// One table as a reader saw it. ok stays false until the table could be read, so an unreadable
// table is not taken for one without rows.
struct TRows {
    bool ok = false;
    QStringList rows;        // sorted: the two readers need not agree on the order
    std::vector<int> kinds;  // pxlib's field types
};

// Reads a Paradox file through pxlib into one text per record, the values joined by "|" in field
// order. SqliteRows builds the same form, so two tables are equal when their sorted rows are.
TRows PxRows(const QString& path)
{
    TRows out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        return out;
    }
    // The header of the file names its own code page. The texts are decoded with it because
    // sqlite3 answers in UTF-8.
    const QByteArray codepage = "CP" + QByteArray::number(px->px_head->px_doscodepage);
    pxfield_t* pf = PX_get_fields(px);
    const int fields = PX_get_num_fields(px);
    for (int i = 0; i < fields; ++i) out.kinds.push_back(pf[i].px_ftype);
    std::vector<char> buf(size_t(PX_get_recordsize(px)));
    out.ok = true;
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        // An unreadable record clears ok and ends the loop. The rows read so far stay in the
        // result, so the caller has to look at ok first.
        if (!PX_get_record(px, r, buf.data())) {
            out.ok = false;
            break;
        }
        QStringList values;
        // The fields lie end to end in the record buffer. With lengths 4, 10 and 40 they start at
        // 0, 4 and 14.
        int offset = 0;
        for (int i = 0; i < fields; ++i) {
            char* data = buf.data() + offset;
            const int len = pf[i].px_flen;
            // The offset moves on before the switch, so a kind that is left out still takes up its
            // bytes and the fields after it are read from the right place.
            offset += len;
            QString v = QStringLiteral("*");
            switch (pf[i].px_ftype) {
            case pxfAlpha: {
                char* s = nullptr;
                v = PX_get_data_alpha(px, data, len, &s) > 0 && s
                    ? dx::encoding::fromCodePage(QByteArray(s), codepage.constData())
                    : QString();
                // pxlib allocates the text through the document's own allocator, so it is given
                // back through the same document.
                if (s) px->free(px, s);
                break;
            }
            case pxfShort: {
                short n = 0;
                // An empty value reads as the type's least number.
                v = PX_get_data_short(px, data, len, &n) > 0 && n != SHRT_MIN ? NumberText(n) : QString();
                break;
            }
            case pxfLong: {
                // The value arrives in a long, which may be wider than the four bytes of the
                // field, so the mark for an empty value is INT_MIN and not LONG_MIN. The ten
                // digits of NumberText are enough for the largest value, 2147483647.
                long n = 0;
                v = PX_get_data_long(px, data, len, &n) > 0 && n != INT_MIN ? NumberText(double(n))
                                                                            : QString();
                break;
            }
            case pxfNumber: {
                double d = 0;
                v = PX_get_data_double(px, data, len, &d) > 0 ? NumberText(d) : QString();
                break;
            }
            default:
                break;
            }
            values << v;
        }
        // The "*" of a kind left out keeps its place in the row, so the position of a value still
        // tells its column.
        out.rows << values.join(QLatin1Char('|'));
    }
    PX_close(px);
    PX_delete(px);
    out.rows.sort();
    return out;
}

// Reads a table of the database into the form PxRows gives. kinds are the field types pxlib found;
// they are matched to the columns by position, since a column may bear another name than its field
// (ZAKM_ET becomes ZAKM).
TRows SqliteRows(const QString& database, const QString& table, const std::vector<int>& kinds)
{
    TRows out;
    const QString json
        = Sqlite(database, QStringLiteral("SELECT * FROM \"%1\";").arg(table), {QStringLiteral("-json")});
    // In JSON mode sqlite3 prints nothing at all for a query without rows, so empty output is a
    // table with no rows and not an error.
    if (json.isEmpty()) {
        out.ok = true;
        return out;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // The failure text of Sqlite is no JSON array, so a failed query, such as one on a table that
    // does not exist, ends here with ok still false.
    if (!doc.isArray()) return out;
    out.ok = true;
    // A QJsonObject orders its keys by name and loses the order of the columns. The names are
    // therefore asked for separately, in table order.
    const QStringList keys
        = Sqlite(database, QStringLiteral("SELECT name FROM pragma_table_info('%1');").arg(table))
              .split(QLatin1Char('\n'));
    for (const QJsonValue& rowValue : doc.array()) {
        const QJsonObject row = rowValue.toObject();
        QStringList values;
        for (int i = 0; i < keys.size() && i < int(kinds.size()); ++i) {
            const QJsonValue v = row.value(keys[i]);
            switch (kinds[size_t(i)]) {
            case pxfAlpha:
                values << v.toString();
                break;
            case pxfShort:
            case pxfLong:
            case pxfNumber:
                // An empty number does not arrive as a JSON number. It then gives its text, which
                // is empty for "" and for null alike, as PxRows gives an empty text for an empty
                // field.
                values << (v.isDouble() ? NumberText(v.toDouble()) : v.toString());
                break;
            default:
                values << QStringLiteral("*");
            }
        }
        out.rows << values.join(QLatin1Char('|'));
    }
    out.rows.sort();
    return out;
}

// Copies the files below one folder to the same relative paths below another, making folders as
// needed. A failed assertion ends only this function, not the test that called it.
void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The rest of the path keeps its leading slash: with from "/s/u", the file
        // "/s/u/data/PS.DB" goes to "/data/PS.DB" below the target.
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

// Creates a Paradox table through the program's own table class and fills it. The first field
// becomes the primary key, so there must be at least one field, and the rows need distinct values
// in it.
void MakeTable(const QString& folder, const QString& file, const std::vector<TFieldDef>& fields,
    const std::vector<std::vector<QVariant>>& rows)
{
    QDir().mkpath(folder);
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.SetFieldDefs(fields);
    t.CreateTable({dx::tables::TIndexDef {QString(), fields[0].Name, dx::tables::ixPrimary, QString()}});
    t.Open();
    for (const auto& row : rows) {
        // Append opens a new record and Post writes it. A null value is skipped between the two,
        // which leaves its field empty in the file.
        t.Append();
        for (size_t i = 0; i < row.size(); ++i)
            if (!row[i].isNull()) t.Fields(int(i)).SetValue(row[i]);
        t.Post();
    }
}

// Each call uses a new tool, so a second copy into the same database can carry nothing over in
// memory from the first.
QString RunCopy(const QString& vyr, const QString& database)
{
    TVyrToSQLite copy;
    copy.VyrDirectory = vyr;
    copy.FileName = database;
    copy.DoIt();
    return copy.Result;
}

// A digest of the whole content, used to show that a file was not changed. A file that cannot be
// opened gives an empty array.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Each test gets its own temporary folder and a user interface that records messages instead of
// showing them, so a test can count them and read their text.
class TableProcs : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeTableClasses();
        RegisterTableProcedureClasses();
    }
    int Messages() { return int(ui.interactions(dx::ui::Interaction::Kind::Message).size()); }
    QString LastMessage()
    {
        const auto m = ui.interactions(dx::ui::Interaction::Kind::Message);
        return m.empty() ? QString() : m.back().text;
    }

    // ui is declared before scoped, which refers to it. Members are destroyed in reverse order, so
    // the scope ends while the interface still exists.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir tmp;
};

// A small unit: ps and etaz in the data folder, ps in PHS beside it.
void MakeSmallUnit(const QString& root)
{
    // The first field is a number of its own, since MakeTable makes it the key. PSK holds codes
    // with inner and leading blanks, POPIS holds quotes and a piece of SQL, and the last record
    // leaves three fields empty.
    const std::vector<TFieldDef> ps = {{QStringLiteral("ID"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("PSK"), TFieldType::ftString, 10, false},
        {QStringLiteral("POPIS"), TFieldType::ftString, 40, false},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0, false},
        {QStringLiteral("ZAKM_ET"), TFieldType::ftSmallint, 0, false}};
    const std::vector<std::vector<QVariant>> rows
        = {{1, QStringLiteral("1 a 2"), QStringLiteral("Má \"uvozovky\" a 'apostrof'"), 12.5, 3},
            {2, QStringLiteral(" 7 b"), QStringLiteral("\"); DROP TABLE ps; --"), 0.25, 1},
            {3, QStringLiteral("9"), QVariant(), QVariant(), QVariant()}};
    // One file name is written in small letters and the other in capitals. Both must be found, and
    // both tables get names in small letters.
    MakeTable(root + QStringLiteral("/data"), QStringLiteral("ps.db"), ps, rows);
    MakeTable(root + QStringLiteral("/data"), QStringLiteral("ETAZ.DB"),
        {{QStringLiteral("ETAZ"), TFieldType::ftString, 4, false},
            {QStringLiteral("DRUH"), TFieldType::ftString, 4, false}},
        {{QStringLiteral("0 1"), QStringLiteral("SM")}});
    // The same rows as in the data folder, so a difference between ps and phs_ps can come only
    // from how the copy treats the two folders.
    MakeTable(root + QStringLiteral("/PHS"), QStringLiteral("ps.db"), ps, rows);
    // A file with another extension. It must give neither a table nor a message.
    QFile note(root + QStringLiteral("/data/readme.txt"));
    note.open(QIODevice::WriteOnly);
    note.write("not a table");
}

}  // namespace

TEST_F(TableProcs, TheSample1998SetCopiesRowForRowAsPxlibReadsIt)
{
    const QString unit = QStringLiteral(DX_SAMPLE_ROOT "/LHC98/" DX_SAMPLE_UNIT);
    ASSERT_TRUE(QFileInfo(unit + QStringLiteral("/data")).isDir()) << unit.toStdString();
    // The test works on a copy below the temporary folder and leaves the sample files as they are.
    CopyTree(unit, tmp.filePath(QStringLiteral("unit")));
    const QString database = tmp.filePath(QStringLiteral("vyr.s3db"));
    // Twice: the second copy replaces the rows of the first.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(RunCopy(tmp.filePath(QStringLiteral("unit/data")), database), QStringLiteral("0"));
        EXPECT_EQ(Messages(), 0) << LastMessage().toStdString();
        int tables = 0;
        for (const char* folder : {"data", "PHS"}) {
            const QString prefix
                = QLatin1String(folder) == QLatin1String("PHS") ? QStringLiteral("phs_") : QString();
            const QFileInfoList files
                = QDir(tmp.filePath(QStringLiteral("unit/") + QLatin1String(folder)))
                      .entryInfoList({QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files);
            for (const QFileInfo& f : files) {
                // The table name the copy is expected to give: "PS.DB" of the folder PHS becomes
                // "phs_ps", and that of data "ps".
                const QString table = prefix + f.completeBaseName().toLower();
                SCOPED_TRACE(table.toStdString());
                const TRows px = PxRows(f.absoluteFilePath());
                ASSERT_TRUE(px.ok);
                // The count is taken by the database itself. It would show rows doubled by the
                // second run before any values are compared.
                EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT count(*) FROM \"%1\";").arg(table)),
                    QString::number(px.rows.size()));
                const TRows sql = SqliteRows(database, table, px.kinds);
                ASSERT_TRUE(sql.ok);
                // Stand and storey codes lose their blanks, as the copy writes them.
                QStringList expected = px.rows, got = sql.rows;
                // The names carry their prefix here, so phs_ps is not meant and is compared with
                // its blanks. In the two tables named, blanks are dropped from the whole row on
                // both sides, so this test does not check them there; the small unit does.
                if (table == QLatin1String("ps") || table == QLatin1String("etaz")) {
                    for (QString& r : expected) r.remove(QLatin1Char(' '));
                    for (QString& r : got) r.remove(QLatin1Char(' '));
                    // Dropping blanks can change the order, so both lists are sorted again. " 7 b"
                    // comes before "1 a 2", but "7b" comes after "1a2".
                    expected.sort();
                    got.sort();
                }
                // Ends the test on different lengths, since the loop below indexes both lists by
                // the same number.
                ASSERT_EQ(got.size(), expected.size());
                for (qsizetype r = 0; r < got.size(); ++r)
                    ASSERT_EQ(got[r].toStdString(), expected[r].toStdString()) << "row " << r;
                ++tables;
            }
        }
        // Without this, folders in which no table was found would pass, as the loops above would
        // compare nothing.
        EXPECT_GT(tables, 10);
    }
    // Nothing is left beside the database.
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("vyr.s3db")});
}

TEST_F(TableProcs, ValuesAreStoredAsTheyAreAndCodesWithoutBlanks)
{
    MakeSmallUnit(tmp.filePath(QStringLiteral("u")));
    const QString database = tmp.filePath(QStringLiteral("out.s3db"));
    // The path ends in a slash here. The sibling PHS must be found all the same, which the table
    // phs_ps below shows.
    ASSERT_EQ(RunCopy(tmp.filePath(QStringLiteral("u/data/")), database), QStringLiteral("0"));
    EXPECT_EQ(Messages(), 0) << LastMessage().toStdString();
    EXPECT_EQ(
        Sqlite(database, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;")),
        QStringLiteral("etaz\nphs_ps\nps"));
    // ZAKM is the Paradox field ZAKM_ET under its name in the database. The record with empty
    // fields prints as "9|||"; as the columns are NOT NULL, these are empty values and not NULL.
    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT PSK, POPIS, PLOCHA, ZAKM FROM ps ORDER BY ID;")),
        QStringLiteral("1a2|Má \"uvozovky\" a 'apostrof'|12.5|3\n7b|\"); DROP TABLE ps; --|0.25|1\n9|||"));
    // The codes of the PHS table keep their blanks, unlike those of ps.
    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT PSK FROM phs_ps ORDER BY ID;")),
        QStringLiteral("1 a 2\n 7 b\n9"));
    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT ETAZ, DRUH FROM etaz;")), QStringLiteral("01|SM"));
    // Only the end of the statement is compared, from the table name on, so its opening words are
    // left free.
    const QString schema = Sqlite(database, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='ps';"));
    EXPECT_TRUE(schema.endsWith(
        QStringLiteral("`ps` (`ID` INT NOT NULL, `PSK` VARCHAR(10) NOT NULL, `POPIS` "
                       "VARCHAR(40) NOT NULL, `PLOCHA` FLOAT NOT NULL, `ZAKM` SMALLINT NOT NULL)")))
        << schema.toStdString();
}

TEST_F(TableProcs, AFailedFolderKeepsTheDatabaseAsItWasAndALinkIsNotWrittenThrough)
{
    MakeSmallUnit(tmp.filePath(QStringLiteral("u")));
    const QString database = tmp.filePath(QStringLiteral("out.s3db"));
    // The database exists before the copy and holds a table that no Paradox file stands for. The
    // statement prints nothing, hence the empty text.
    ASSERT_EQ(Sqlite(database, QStringLiteral("CREATE TABLE other(a); INSERT INTO other VALUES ('kept');")),
        QString());
    // A table file that is no table ends the copy of its folder.
    QFile broken(tmp.filePath(QStringLiteral("u/data/zzz.db")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(3000, 'x'));
    // Closing writes the buffered bytes out, so the copy finds all 3000 of them in the file.
    broken.close();
    // A folder that fails does not change the result, which stays "0". The failure is told by the
    // one message counted below.
    ASSERT_EQ(RunCopy(tmp.filePath(QStringLiteral("u/data")), database), QStringLiteral("0"));
    ASSERT_EQ(Messages(), 1);
    EXPECT_TRUE(LastMessage().endsWith(QStringLiteral("::: "))) << LastMessage().toStdString();
    // The tables before the failure, the other folder's and the old ones.
    EXPECT_EQ(
        Sqlite(database, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;")),
        QStringLiteral("etaz\nother\nphs_ps\nps"));
    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT a FROM other;")), QStringLiteral("kept"));
    EXPECT_EQ(
        QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("out.s3db")});

    // A name that is a symbolic link is refused; its target stays.
    const QString real = tmp.filePath(QStringLiteral("real.s3db"));
    ASSERT_TRUE(QFile::copy(database, real));
    const QString link = tmp.filePath(QStringLiteral("link.s3db"));
    ASSERT_TRUE(QFile::link(real, link));
    const QByteArray before = Digest(real);
    EXPECT_EQ(RunCopy(tmp.filePath(QStringLiteral("u/data")), link), QStringLiteral("0"));
    EXPECT_EQ(Digest(real), before);
    // Putting a finished file in place under this name would replace the link itself and leave its
    // target alone, so the digest would not show it. Hence this separate check.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Messages(), 2);  // refused before anything is read
}

// A missing folder is the case with result "1". It gives a message, and no database file may be
// left behind.
TEST_F(TableProcs, AMissingFolderAnswersOne)
{
    EXPECT_EQ(RunCopy(tmp.filePath(QStringLiteral("chybi")), tmp.filePath(QStringLiteral("x.s3db"))),
        QStringLiteral("1"));
    EXPECT_EQ(LastMessage(), QStringLiteral("Složka vyru neexistuje!"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("x.s3db"))));
}

TEST_F(TableProcs, CreateTableFromFieldDefinitions)
{
    const QString table = tmp.filePath(QStringLiteral("nova.dbf"));
    {
        TCreateTable create;
        // The properties are set by number, as a call with positional arguments does: number 0 is
        // the table name, 1 and 2 are each one field definition.
        create.SetPropertyStringByName(create.NumberToPropertyName(0), table);
        create.SetPropertyStringByName(create.NumberToPropertyName(1), QStringLiteral("NAME,C,20"));
        create.SetPropertyStringByName(create.NumberToPropertyName(2), QStringLiteral("AREA,N,10,2"));
        create.DoIt();
        EXPECT_EQ(create.Result, QStringLiteral("0"));
        const QStringList dbf = DbfByPython(table);
        ASSERT_GE(dbf.size(), 3);
        EXPECT_EQ(dbf[0], QStringLiteral("NAME C 20 0"));
        EXPECT_EQ(dbf[1], QStringLiteral("AREA N 10 2"));
        // The "--" line ends the list of fields, so its place after two entries shows that the
        // table has just these two.
        EXPECT_EQ(dbf[2], QStringLiteral("--"));
    }
    // Each case gives a table name, its definitions and the expected result. An empty name leaves
    // TableName unset, and the last case has a size that cannot be read as a number but still
    // makes a table.
    struct Case {
        const char* table;
        std::vector<const char*> defs;
        const char* result;
    } cases[] = {
        {"kratka.dbf", {"NAME,C"}, "3"},
        {"", {"NAME,C,20"}, "1"},
        {"prazdna.dbf", {}, "1"},
        {"velikost.dbf", {"KOD,N,x"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TCreateTable create;
        create.TableName = *c.table ? tmp.filePath(QLatin1String(c.table)) : QString();
        for (const char* d : c.defs) create.AddFieldDef(QLatin1String(d));
        create.DoIt();
        EXPECT_EQ(create.Result, QLatin1String(c.result));
        // The file exists exactly when the result is "0", so a refused definition leaves no
        // half-made table.
        EXPECT_EQ(QFileInfo::exists(create.TableName), QLatin1String(c.result) == QLatin1String("0"));
    }
    // A size that is no number gives 3.
    EXPECT_EQ(
        DbfByPython(tmp.filePath(QStringLiteral("velikost.dbf"))).value(0), QStringLiteral("KOD N 3 0"));

    TCreateTable fromFile;
    // A text that names a definition file is not kept as a field. It goes to CRTFileName in
    // capitals and the list stays empty. DoIt is not called, so the file need not exist.
    fromFile.AddFieldDef(QStringLiteral("sablony/def.crt"));
    EXPECT_EQ(fromFile.CRTFileName, QStringLiteral("SABLONY/DEF.CRT"));
    EXPECT_EQ(fromFile.DBFDefinition()->Count(), 0);
}

TEST_F(TableProcs, CommaTextItems)
{
    // An empty item between commas or after the last one counts, so "A," gives two items, while an
    // empty text gives none. A doubled quote inside quotes gives one quote.
    const struct {
        const char* text;
        QStringList items;
    } cases[] = {
        {"NAME,C,20", {"NAME", "C", "20"}},
        {"\"MY NAME\",C,20,2", {"MY NAME", "C", "20", "2"}},
        {"A B,C", {"A", "B", "C"}},
        {"\"a\"\"b\",N", {"a\"b", "N"}},
        {"A,,3", {"A", "", "3"}},
        {"A,", {"A", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dx::tableprocs::CommaTextItems(QLatin1String(c.text)), c.items) << c.text;
    // Accented letters and inner blanks are allowed, because names are written between backquotes.
    // A backquote would end the name early, and a name of blanks alone counts as empty.
    EXPECT_TRUE(dx::tableprocs::IsSafeName(QStringLiteral("phs_ps")));
    EXPECT_TRUE(dx::tableprocs::IsSafeName(QStringLiteral("Výška porostu")));
    EXPECT_FALSE(dx::tableprocs::IsSafeName(QStringLiteral("a`b")));
    EXPECT_FALSE(dx::tableprocs::IsSafeName(QStringLiteral("a\nb")));
    EXPECT_FALSE(dx::tableprocs::IsSafeName(QStringLiteral(" ")));
}
