#pragma once
// The rows of one query of a database of the test server read by psql, for
// the conformance suites of the server databases: each line of psql's
// unaligned answer split into its fields, the first marks columns making
// the row's key, the others stored values.
#include "forest/storage/serverplan/psql_test.h"
#include "forest/unit/sourceconformance_read_test.h"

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

inline std::vector<TStoredRow> PsqlRows(const QString& database, const TPsqlLevel& q)
{
    std::vector<TStoredRow> out;
    const QString answer = dx::plandb::test::Psql(
        QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath(), database, QString::fromLatin1(q.sql));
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
