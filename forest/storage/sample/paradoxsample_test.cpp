// The sample unit the build wrote into the 1998 Paradox table set matches
// the SQLite one: the same rows per table (code lists included), every
// VAZBA names a parent row, and a second run writes the same tables.
#include "forest/storage/template98/template98.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

extern "C" {
#include <paradox.h>
}

namespace {

// Both values are compile definitions. Every test but the last reads a tree that must already have
// been written there; only the last one runs the program itself.
const QString kRoot = QStringLiteral(DX_SAMPLE_ROOT);
const QString kUnit = QStringLiteral(DX_SAMPLE_UNIT);

// Holds one pxlib document for its lifetime: created here, closed and deleted in the destructor. A
// file that cannot be opened leaves open false, and the caller has to look at it.
struct TPxTable {
    pxdoc_t* px = PX_new();
    bool open = false;
    explicit TPxTable(const QString& path) { open = PX_open_file(px, QFile::encodeName(path).constData()) == 0; }
    ~TPxTable()
    {
        PX_close(px);
        PX_delete(px);
    }
    // An unopened table gives -1, so it cannot be mistaken for an empty one with 0 rows.
    int Rows() const { return open ? PX_get_num_records(px) : -1; }
    // The values of a number or long field of every row.
    std::vector<long> Column(const char* name) const
    {
        // Records are fixed-width buffers, so a field is found by adding up the lengths of the
        // fields before it: after fields of 8 and 4 bytes the next one starts at offset 12. An
        // unknown name gives an empty vector.
        std::vector<long> values;
        pxfield_t* pf = PX_get_fields(px);
        int offset = 0, index = -1;
        for (int i = 0; i < PX_get_num_fields(px); ++i) {
            if (QString::fromLatin1(pf[i].px_fname).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
            offset += pf[i].px_flen;
        }
        if (index < 0)
            return values;
        std::vector<char> buf(size_t(PX_get_recordsize(px)));
        for (int r = 0; r < Rows(); ++r) {
            if (!PX_get_record(px, r, buf.data()))
                continue;
            double d = 0;
            long l = 0;
            // pxlib returns a positive result only when the field holds a value. Empty fields are
            // therefore skipped and the vector can be shorter than Rows(), which the VAZBA test
            // relies on.
            if (pf[index].px_ftype == pxfNumber && PX_get_data_double(px, buf.data() + offset, 8, &d) > 0)
                values.push_back(long(d));
            else if (pf[index].px_ftype == pxfLong && PX_get_data_long(px, buf.data() + offset, 4, &l) > 0)
                values.push_back(l);
        }
        return values;
    }
};

QString DataDir() { return kRoot + "/LHC98/" + kUnit + "/data/"; }

// Runs the sqlite3 command-line tool, which must be on the path. Failure is reported in the
// returned text, which then starts with '<'; callers test for that or let the conversion to a
// number fail.
QString SqliteQuery(const QString& database, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {database, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

long SqliteCount(const QString& sql)
{
    bool ok = false;
    // Text that is no number, the failure message included, becomes -1 instead of a count of 0.
    const long n = SqliteQuery(kRoot + "/LHC/" + kUnit + "/data/" + kUnit + ".s3db", sql).toLong(&ok);
    return ok ? n : -1;
}

} // namespace

TEST(ParadoxSample, SameRowsPerTableAsTheSqliteUnit)
{
    // The note tables are held against porost and ps because even an empty note has one line; a
    // note above 255 characters would add a second and break the equality. NAVRH has no SQLite
    // counterpart, so its count is put together: each afforestation row, each storey with PRO_P,
    // and each species once for a positive TV_P of its storey and once more for a positive TO_P.
    const struct {
        const char* paradox;
        const char* sql;
    } cases[] = {
        {"LHC.DB", "select count(*) from lhc"},
        {"ODDELENI.DB", "select count(*) from Oddeleni"},
        {"DILEC.DB", "select count(*) from dilec"},
        {"POROST.DB", "select count(*) from porost"},
        {"POR_POZN.DB", "select count(*) from porost"},
        {"PREKRYV.DB", "select count(*) from prekryv"},
        {"ZvlSt.DB", "select count(*) from ZvlSt"},
        {"BEZLESI.DB", "select count(*) from bezlesi"},
        {"JINE_POZ.DB", "select count(*) from jine_poz"},
        {"OST_POZ.DB", "select count(*) from ost_poz"},
        {"PS.DB", "select count(*) from ps"},
        {"PS_POZN.DB", "select count(*) from ps"},
        {"ETAZ.DB", "select count(*) from etaz"},
        {"DREVINA.DB", "select count(*) from drevina"},
        {"POSKOZ.DB", "select count(*) from poskoz"},
        {"ID.DB", "select count(*) from id"},
        {"NAVRH.DB",
         "select (select count(*) from zalesneni) + (select count(*) from etaz where PRO_P > 0)"
         " + (select count(*) from drevina d join etaz e on d.VAZBA = e.ID where e.TV_P > 0)"
         " + (select count(*) from drevina d join etaz e on d.VAZBA = e.ID where e.TO_P > 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paradox);
        TPxTable t(DataDir() + c.paradox);
        // This has to stop the test: Rows() and SqliteCount both use -1 for failure, so two
        // failures would otherwise compare as equal.
        ASSERT_TRUE(t.open);
        EXPECT_EQ(t.Rows(), SqliteCount(QString::fromLatin1(c.sql)));
    }
}

// Every table of the 1998 set that the SQLite sample also has (same name,
// case ignored) holds as many rows as there; the national code lists and
// the unit's code tables are all filled, none left empty.
TEST(ParadoxSample, EveryTableOfBothLayoutsHasTheSameRows)
{
    using dx::template98::TFolder;
    const auto tables = dx::template98::ReadTemplate(QStringLiteral(DX_TEMPLATE98_TABLES));
    const QString unitDir = kRoot + "/LHC/" + kUnit;
    const QString paradoxDir = kRoot + "/LHC98/" + kUnit;
    int compared = 0, codeLists = 0;
    for (const auto& t : tables) {
        SCOPED_TRACE(t.file.toStdString());
        const QString name = QFileInfo(t.file).completeBaseName();
        QString database, paradox;
        switch (t.folder) {
        case TFolder::Data:
            database = unitDir + "/data/" + kUnit + ".s3db";
            paradox = paradoxDir + "/data/" + t.file;
            break;
        case TFolder::Phs:
            // The stand categories lie in a SQLite file of their own, while the Paradox set keeps
            // them in the PHS folder with the other unit tables.
            database = unitDir + (name.compare("KATEGPOR", Qt::CaseInsensitive) == 0 ? "/PHS/KategPor.s3db"
                                                                                       : "/PHS/PHS.s3db");
            paradox = paradoxDir + "/PHS/" + t.file;
            break;
        case TFolder::Ciselnik:
            database = kRoot + "/CiselLITE/ciselniky.s3db";
            paradox = kRoot + "/LHC98/CISELNIK/" + t.file;
            break;
        }
        // Looks up the table's name as SQLite spells it, since the two layouts differ in case. An
        // empty answer means that only the Paradox set has the table, and it is skipped.
        const QString sqliteName =
            SqliteQuery(database, QStringLiteral("select name from sqlite_master where type = 'table'"
                                                 " and lower(name) = lower('%1')").arg(name));
        if (sqliteName.isEmpty())
            continue;
        // A failed query gives a text starting with '<', not an empty one, so it ends the test
        // here instead of passing for a table name.
        ASSERT_FALSE(sqliteName.startsWith('<')) << sqliteName.toStdString();
        TPxTable px(paradox);
        ASSERT_TRUE(px.open);
        const long rows = SqliteQuery(database, QStringLiteral("select count(*) from \"%1\"").arg(sqliteName)).toLong();
        EXPECT_EQ(px.Rows(), rows);
        ++compared;
        if (t.folder != TFolder::Data) {
            EXPECT_GT(px.Rows(), 0) << "an empty code list";
            // Adds 1 for a national code list and 0 for a table of the unit's PHS folder.
            codeLists += t.folder == TFolder::Ciselnik;
        }
    }
    // Guards against a layout change that silently compares nothing.
    EXPECT_GT(compared, 40);
    EXPECT_GT(codeLists, 20);
}

TEST(ParadoxSample, EveryVazbaNamesAParentRow)
{
    // Each pair says that VAZBA in the child holds an ID of the parent. Both kinds of other land
    // hang under the stand here, unlike in the older set, where they hang under the compartment.
    const struct {
        const char* child;
        const char* parent;
    } links[] = {
        {"ODDELENI.DB", "LHC.DB"},  {"DILEC.DB", "ODDELENI.DB"}, {"POROST.DB", "DILEC.DB"},
        {"POR_POZN.DB", "POROST.DB"}, {"PREKRYV.DB", "POROST.DB"}, {"ZvlSt.DB", "POROST.DB"},
        {"BEZLESI.DB", "POROST.DB"}, {"JINE_POZ.DB", "POROST.DB"}, {"OST_POZ.DB", "POROST.DB"},
        {"PS.DB", "POROST.DB"},      {"PS_POZN.DB", "PS.DB"},      {"ETAZ.DB", "PS.DB"},
        {"DREVINA.DB", "ETAZ.DB"},   {"NAVRH.DB", "ETAZ.DB"},      {"POSKOZ.DB", "DREVINA.DB"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.child);
        const auto ids = TPxTable(DataDir() + l.parent).Column("ID");
        const std::set<long> parents(ids.begin(), ids.end());
        const auto vazby = TPxTable(DataDir() + l.child).Column("VAZBA");
        // Column leaves out empty fields, so a missing VAZBA shows only as a difference in size:
        // 10 rows with one of them empty give 9 values.
        EXPECT_EQ(vazby.size(), size_t(TPxTable(DataDir() + l.child).Rows()));
        for (long v : vazby)
            EXPECT_TRUE(parents.count(v)) << "VAZBA " << v;
    }
    // IDs of the proposal rows are unique.
    const auto navrh = TPxTable(DataDir() + "NAVRH.DB").Column("ID");
    EXPECT_EQ(std::set<long>(navrh.begin(), navrh.end()).size(), navrh.size());
}

// What a Paradox file holds, read through pxlib: the layout (fields, key
// count, code page) and every record's bytes. The header also carries the
// time of the last change and memory addresses of the writing process,
// which differ from run to run and carry nothing of the table.
static QByteArray PxContent(const QString& path)
{
    TPxTable t(path);
    // Errors come back as text in place of the content, so the caller must rule them out before it
    // compares.
    if (!t.open)
        return "cannot open";
    QByteArray out;
    const pxhead_t* head = t.px->px_head;
    out += QByteArray::number(head->px_filetype) + ";" + QByteArray::number(head->px_primarykeyfields) + ";"
         + QByteArray::number(head->px_doscodepage) + ";" + QByteArray::number(t.Rows()) + "\n";
    pxfield_t* pf = PX_get_fields(t.px);
    for (int i = 0; i < PX_get_num_fields(t.px); ++i)
        out += QByteArray(pf[i].px_fname) + ":" + QByteArray::number(pf[i].px_ftype) + ":"
             + QByteArray::number(pf[i].px_flen) + "\n";
    std::vector<char> buf(size_t(PX_get_recordsize(t.px)));
    for (int r = 0; r < t.Rows(); ++r) {
        if (!PX_get_record(t.px, r, buf.data()))
            return "unreadable record " + QByteArray::number(r);
        out += QByteArray(buf.data(), qsizetype(buf.size()));
    }
    return out;
}

TEST(ParadoxSample, TwoRunsWriteTheSameFiles)
{
    // Both runs get the same sources and differ only in the output folder, so a difference in the
    // tables comes from the program.
    QTemporaryDir a, b;
    for (const QTemporaryDir* d : {&a, &b}) {
        QProcess p;
        p.start(QStringLiteral(DX_MKSAMPLE), {"--schema", QStringLiteral(DX_SCHEMA_DIR), "--sources",
                                              QStringLiteral(DX_SOURCES_DIR), "--out", d->path(),
                                              "--template98", QStringLiteral(DX_TEMPLATE98_TABLES)});
        ASSERT_TRUE(p.waitForFinished(600000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    int files = 0;
    QDirIterator it(a.path() + "/LHC98", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts the first folder's path off and puts the second's before the rest, which starts at
        // "/LHC98".
        const QString other = b.path() + path.mid(a.path().size());
        ASSERT_TRUE(QFileInfo::exists(other)) << other.toStdString();
        const QByteArray content = PxContent(path);
        // Checked apart from the comparison, because a file unreadable in both runs would give the
        // same error text twice and count as equal.
        EXPECT_FALSE(content.startsWith("cannot open") || content.startsWith("unreadable"))
            << path.toStdString() << ": " << content.toStdString();
        EXPECT_EQ(content, PxContent(other)) << path.toStdString();
        ++files;
    }
    // An empty or misplaced folder would pass the loop without a single comparison.
    EXPECT_GT(files, 20);
}
