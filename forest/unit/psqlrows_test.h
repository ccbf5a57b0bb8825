#pragma once
// The rows of one query of a database of the test server read by psql, for
// the conformance suites of the server databases: each line of psql's
// unaligned answer split into its fields, the first marks columns making
// the row's key, the others stored values.
#include "forest/storage/serverplan/psql_test.h"
#include "forest/unit/sourceconformance_read_test.h"

#include <QCoreApplication>
#include <QDir>

namespace conformance {

// A level's rows: the query, the number of its leading columns that are
// designations (compartment down), the names of the value columns after
// them.
struct TPsqlLevel {
    TPlanLevel level;
    const char* sql;
    int marks;
    QStringList values;
};

inline QString PgSocket() { return QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath(); }

// A database of the test's own made from the untouched twin of the shared
// one ("<shared>_tpl"), for a test that changes rows or tables; its name.
inline QString ScratchDatabase(const QString& shared)
{
    using dx::plandb::test::Psql;
    // A new name each time: what a source has told of a database is
    // remembered by its name.
    static int made = 0;
    const QString copy
        = QStringLiteral("%1_scratch_%2_%3").arg(shared).arg(QCoreApplication::applicationPid()).arg(++made);
    Psql(PgSocket(), QStringLiteral("postgres"), QStringLiteral("drop database if exists %1").arg(copy));
    Psql(PgSocket(), QStringLiteral("postgres"),
        QStringLiteral("create database %1 template %2_tpl").arg(copy, shared));
    return copy;
}

// The values of a psql row as an SQL list of literals ('a', 'b').
inline QString Literals(const QString& row)
{
    QStringList v = row.split(QLatin1Char('|'));
    v.replaceInStrings(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + v.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

// The columns of a table as psql finds them.
inline QStringList PsqlColumns(const QString& database, const QString& table)
{
    return dx::plandb::test::Psql(PgSocket(), database,
        QStringLiteral("select column_name from information_schema.columns where table_name = '%1' "
                       "order by ordinal_position")
            .arg(table.toLower()))
        .split(QLatin1Char('\n'));
}

inline std::vector<TStoredRow> PsqlRows(const QString& database, const TPsqlLevel& q)
{
    std::vector<TStoredRow> out;
    const QString answer = dx::plandb::test::Psql(PgSocket(), database, QString::fromLatin1(q.sql));
    if (answer.isEmpty()) return out;
    for (const QString& line : answer.split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('|'));
        TStoredRow row {MarksKey(q.level, f.mid(0, q.marks)), {}};
        for (int i = 0; i < q.values.size(); ++i) row.values[q.values[i]] = f.value(q.marks + i);
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace conformance
