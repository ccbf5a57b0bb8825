#pragma once
// psql run against a database of the test server, from outside the
// program's own connections: what it sees is committed.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace dx::plandb::test {

// psql's unaligned answer to one query on database (its rows one a line).
inline QString Psql(const QString& socketDir, const QString& database, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(DX_PSQL_EXE),
        {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-h"), socketDir, QStringLiteral("-U"), QStringLiteral("dx"), QStringLiteral("-d"),
            database, QStringLiteral("-c"), sql});
    // A statement that waits for a lock the program holds would otherwise
    // pass as an empty answer once the wait runs out.
    EXPECT_TRUE(p.waitForFinished(60000)) << sql.toStdString() << ": psql did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sql.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << sql.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The rows of table in a unit (optionally only those matching extra, an
// SQL condition of the test's own) without the unit columns, one JSON
// object a line in a fixed order: rows of two units compare equal when the
// same rows were copied.
inline QString UnitRows(const QString& socketDir, const QString& database, const QString& table, int code,
    int id, const QString& extra = QString())
{
    return Psql(socketDir, database,
        QStringLiteral("select (to_jsonb(t) - 'lhc_kod' - 'lhc_kod_id')::text as r from %1 t "
                       "where lhc_kod = %2 and lhc_kod_id = %3%4 order by r")
            .arg(table)
            .arg(code)
            .arg(id)
            .arg(extra.isEmpty() ? QString() : QStringLiteral(" and ") + extra));
}

// The tables of a unit from the stands down.
inline QStringList StandLevelTables()
{
    return {QStringLiteral("porost"), QStringLiteral("prekryv"), QStringLiteral("porost_skup"),
        QStringLiteral("ps_v_ku"), QStringLiteral("etaz"), QStringLiteral("drevina"), QStringLiteral("skody"),
        QStringLiteral("drev_zales"), QStringLiteral("bezlesi"), QStringLiteral("jine_poz"),
        QStringLiteral("parc_pl_jp")};
}

}  // namespace dx::plandb::test
