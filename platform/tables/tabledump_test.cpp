// The dump tool, run as a person would run it.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;

namespace {

// Runs the dump program as a separate process against tables made in a temporary folder, and
// compares its exit code and standard output with the expected text. One Paradox, one dBase and
// one SQLite file are written first, then a table of cases is run over them, each through a fresh
// process. The cases only read, so they share the files and their order does not matter.
struct DumpRun {
    int code;
    QString out, err;
};

DumpRun tabledump(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(DX_TABLEDUMP_PATH), args);
    // A program that fails to start or runs past 20 seconds gives -1, a code no case expects, so
    // the comparison fails instead of hanging.
    if (!p.waitForFinished(20000)) return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
        QString::fromUtf8(p.readAllStandardError())};
}

TEST(Tabledump, ParadoxDbaseAndSqliteTables)
{
    QTemporaryDir dir;
    // SM is written before BK, yet the dump must list BK first, in key order. The tab inside BK's
    // name must come out as a backslash and t, or it would read as a column break; its null N
    // prints as nothing after the last tab.
    fixtures::writeParadox(dir.path() + "/DREVINY.DB",
        {{"KOD", pxfAlpha, 3}, {"NAZEV", pxfAlpha, 20}, {"N", pxfShort, 2}},
        {{"SM", QString::fromUtf8("smrk ztepilý"), 1}, {"BK", QString::fromUtf8("buk\tlesní"), QVariant()}},
        852, 1);
    fixtures::writeDbase(dir.path() + "/atr.dbf", {{"ID", 'N', 5}, {"TXT", 'C', 8}},
        {{7, QString::fromUtf8("řeka")}}, "CP1250");
    {
        // The block destroys the connection before the tool opens the same file.
        TSqlConnection conn(dir.path() + "/lhp.s3db");
        conn.ExecSQL("create table ODDELENI (ODD integer, NAZ text)");
        conn.ExecSQL("insert into ODDELENI values (?, ?)", {5, QString::fromUtf8("Údolí")});
    }

    const QString paradox = QString::fromUtf8("table: DREVINY.DB\n"
                                              "codepage: CP852\n"
                                              "primary key: KOD\n"
                                              "field: KOD String 3\n"
                                              "field: NAZEV String 20\n"
                                              "field: N Smallint 0\n"
                                              "rows: 2\n"
                                              "KOD\tNAZEV\tN\n"
                                              "BK\tbuk\\tlesní\t\n"
                                              "SM\tsmrk ztepilý\t1\n");
    struct Case {
        const char* what;
        QStringList args;
        int code;
        QString out;
    };
    // Names are asked for in another case than on disk, and the dump must print the stored one:
    // ATR.DBF gives atr.dbf.
    const Case cases[] = {
        {"Paradox by path, any case, no extension", {dir.path() + "/dreviny"}, 0, paradox},
        {"Paradox by folder and name", {dir.path(), "Dreviny.db"}, 0, paradox},
        {"dBase", {dir.path() + "/ATR.DBF"}, 0,
            QString::fromUtf8("table: atr.dbf\ncodepage: CP1250\nprimary key: \n"
                              "field: ID Integer 0\nfield: TXT String 8\nrows: 1\n"
                              "ID\tTXT\n7\třeka\n")},
        {"SQLite table", {dir.path() + "/LHP.s3db", "oddeleni"}, 0,
            QString::fromUtf8("table: ODDELENI\nprimary key: \nfield: ODD Integer 0\n"
                              "field: NAZ String 0\nrows: 1\nODD\tNAZ\n5\tÚdolí\n")},
        {"SQLite table list", {dir.path() + "/lhp.s3db"}, 0, "ODDELENI\n"},
        {"missing table", {dir.path() + "/nic.db"}, 1, ""},
        {"missing SQLite table", {dir.path() + "/lhp.s3db", "NIC"}, 1, ""},
        {"no arguments", {}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DumpRun r = tabledump(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out);
        // A failing run must explain itself on standard error, while its standard output stays
        // empty.
        if (c.code != 0) {
            EXPECT_FALSE(r.err.isEmpty());
        }
    }
}

}  // namespace
