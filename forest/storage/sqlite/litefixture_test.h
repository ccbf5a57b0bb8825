/*
 * Builds a throwaway unit on disk for each test and opens real modules on it. SetUp makes the
 * folder, redirects the writable root and the user interface, and lets MakeUnit create the
 * databases. A test then adds its own rows through Exec, opens a module with OpenModule and can
 * check the stored result with Sqlite3. Whatever a module is to see while loading must be written
 * before OpenModule, because that call already runs the whole of FormCreate.
 */
#pragma once
// A small SQLite unit for the storage tests: a plan database with the plan
// tables (only the columns the row operations use), a PHS database with the
// decree and a few settings tables, and an empty code-list database. The
// writable root (dvx.ini) lies inside the fixture's folder.
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "forest/storage/sqlite/litemodule.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Googletest makes a new fixture object for every test, so no test sees the databases of another.
// Process-wide state, such as the run-time decree table, is not covered by that; the tests that
// fill it reset it themselves.
class LiteUnitTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui, from which it is made, so that it is destroyed first even if TearDown
    // did not run.
    std::unique_ptr<dx::ui::ScopedUi> m_scopedUi;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestRecordClasses();
        dx::paths::setWritableRoot(Path("root"));
        SetBezDotazuNaAdresar(false);
        m_scopedUi = std::make_unique<dx::ui::ScopedUi>(m_ui);
        MakeUnit("unit");
    }
    void TearDown() override
    {
        m_scopedUi.reset();
        dx::paths::setWritableRoot(QString());
    }

    QString Path(const QString& relative) const { return m_tmp.filePath(relative); }
    QString PlanPath(const QString& unit = QStringLiteral("unit")) const
    {
        return Path(unit + QStringLiteral("/data/plan.s3db"));
    }
    QString PhsPath(const QString& unit = QStringLiteral("unit")) const
    {
        return Path(unit + QStringLiteral("/PHS/PHS.s3db"));
    }

    // Each call has a connection of its own that ends with the call, so the change is in the file
    // before a module opens it. SQLite creates a database file that is missing; MakeUnit gets its
    // files that way.
    static void Exec(const QString& database, const QString& sql, const QVariantList& params = {})
    {
        dx::tables::TSqlConnection c(database);
        c.Open();
        c.ExecSQL(sql, params);
    }

    // Call it once per unit name: the plain "create table" statements fail on a unit that already
    // has its tables.
    void MakeUnit(const QString& unit)
    {
        QDir().mkpath(Path(unit + QStringLiteral("/data")));
        QDir().mkpath(Path(unit + QStringLiteral("/PHS")));
        QDir().mkpath(Path(QStringLiteral("CiselLITE")));
        const QString plan = PlanPath(unit);
        for (const char* sql : {"create table lhc (ID integer, LHC_KOD text)",
                 "create table Oddeleni (ID integer, VAZBA integer, ODD integer)",
                 "create table dilec (ID integer, VAZBA integer, ODD integer, DIL text)",
                 "create table porost (ID integer, VAZBA integer, ODD integer, DIL text, POR text)",
                 "create table ps (ID integer, VAZBA integer, PSK text)",
                 "create table etaz (ID integer, VAZBA integer, ETAZ text)",
                 "create table drevina (ID integer, VAZBA integer, DR_ZKR text)",
                 "create table poskoz (VAZBA integer, DR_ZKR text, DRUH_POSKOZENI integer)",
                 "create table zalesneni (ID integer, VAZBA integer, DR_ZKR text)",
                 "create table bezlesi (ID integer, VAZBA integer, BZL integer)",
                 "create table jine_poz (ID integer, VAZBA integer, JP integer)",
                 "create table ost_poz (ID integer, VAZBA integer, OST integer)",
                 "create table prekryv (ID integer, VAZBA integer, Ktg_Str text)",
                 "create table ZvlSt (ID integer, VAZBA integer, ZVL_STATUT text)",
                 "create table id (TABULKA text, ID integer)", "insert into lhc values (1, '123456')"})
            Exec(plan, QString::fromLatin1(sql));
        const QString phs = PhsPath(unit);
        // MelDrVyhl starts without rows and without the optional LVS column, so a unit loads with
        // the built-in decree rows until a test inserts some.
        for (const char* sql : {"create table MelDrVyhl (oHS integer, LT text, hDR text, p integer, DR text)",
                 "create table Majetky (MAJ_KOD text, MAJ_NAZ text)",
                 "create table orgur1 (KOD text, POPIS text)", "insert into Majetky values ('1', 'Obec')",
                 "insert into orgur1 values ('A', 'Polesi')"})
            Exec(phs, QString::fromLatin1(sql));
        // The units of a test share this database, so the second MakeUnit finds the table already
        // there.
        Exec(CodeListPath(), QStringLiteral("create table if not exists CIS_DREV (DR_ZKR text)"));
    }

    QString CodeListPath() const { return Path(QStringLiteral("CiselLITE/ciselniky.s3db")); }

    // An exception from FormCreate reaches the caller and frees the module; a test that wants to
    // inspect a module after a failed creation has to construct it directly.
    std::unique_ptr<TFOVR98VCL> OpenModule(const QString& unit = QStringLiteral("unit"))
    {
        TLiteModuleOptions options;
        options.codeListDatabase = CodeListPath();
        auto m = std::make_unique<TFOVR98VCL>(PlanPath(unit), options);
        m->FormCreate();
        return m;
    }

    // The first column of every row of a query, through the sqlite3 tool,
    // so that what was written is read by something other than our reader.
    static QStringList Sqlite3(const QString& database, const QString& sql)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        // Without the tool the caller gets this one marker line, so a comparison with expected
        // rows fails visibly.
        if (tool.isEmpty()) return {QStringLiteral("<no sqlite3 tool>")};
        QProcess p;
        p.start(tool, {database, sql});
        p.waitForFinished(30000);
        QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Output "11\n12\n" splits into "11", "12" and an empty tail, which is dropped; no output
        // at all gives an empty list.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};
