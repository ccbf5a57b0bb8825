// What the fuzz targets of the plan databases on the server share: tables
// given as texts and a connection's answers from them, instead of a server
// (dx::pg::TPgConnection::SetAnswers).
//
// The input: a line "#TABLE COLUMN|COLUMN|..." starts a table, each line
// after it is a row, values split at '|' ("\N" is NULL, missing values at
// the end too). A statement's table is the one after FROM; "SELECT *"
// answers its rows as they stand (in the input's order, which a server
// would keep only if the rows were sorted), a list of columns answers those
// (DISTINCT once each, LIMIT 1 the first); a table or column the input
// lacks is the server's error. WHERE is not looked at: a reader gets rows
// of other units and compartments too.
#pragma once

#include "platform/pgsql/pgconnection.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace dx::fuzz {

using dx::pg::EPgError;
using dx::pg::TPgResult;
using TRow = std::vector<std::optional<QByteArray>>;

struct TTableRows {
    std::vector<QByteArray> columns;
    std::vector<TRow> rows;
};

// The tables of the input by their names in upper case (at most 256 rows
// each).
inline std::map<QByteArray, TTableRows> Tables(const QByteArray& input)
{
    std::map<QByteArray, TTableRows> tables;
    TTableRows* current = nullptr;
    for (const QByteArray& line : input.split('\n')) {
        if (line.startsWith('#')) {
            const qsizetype blank = line.indexOf(' ');
            current = &tables[line.mid(1, blank < 0 ? -1 : blank - 1).toUpper()];
            current->columns.clear();
            current->rows.clear();
            if (blank >= 0)
                for (const QByteArray& c : line.mid(blank + 1).split('|'))
                    current->columns.push_back(c.trimmed());
        } else if (current && current->rows.size() < 256) {
            TRow row;
            for (const QByteArray& v : line.split('|')) {
                if (v == "\\N")
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(v);
            }
            current->rows.push_back(std::move(row));
        }
    }
    return tables;
}

// The result of one statement over the tables (see above).
inline TPgResult Answer(const std::map<QByteArray, TTableRows>& tables, const QString& sql)
{
    static const QRegularExpression select(
        QStringLiteral("^\\s*SELECT\\s+(DISTINCT\\s+)?(.*?)\\s+FROM\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = select.match(sql);
    if (!m.hasMatch()) throw EPgError(QStringLiteral("syntax error"), QStringLiteral("42601"));
    const auto table = tables.find(m.captured(3).toUpper().toUtf8());
    if (table == tables.end())
        throw EPgError(
            QStringLiteral("relation \"%1\" does not exist").arg(m.captured(3)), QStringLiteral("42P01"));
    const TTableRows& t = table->second;
    const QString list = m.captured(2).trimmed();
    if (list == QLatin1String("*")) return dx::pg::MakeTextResult(t.columns, t.rows);
    std::vector<QByteArray> names;
    std::vector<size_t> places;
    for (const QString& name : list.split(QLatin1Char(','))) {
        const QByteArray wanted = name.trimmed().toUtf8();
        const auto at = std::find_if(t.columns.begin(), t.columns.end(),
            [&](const QByteArray& c) { return c.compare(wanted, Qt::CaseInsensitive) == 0; });
        if (at == t.columns.end())
            throw EPgError(
                QStringLiteral("column \"%1\" does not exist").arg(name.trimmed()), QStringLiteral("42703"));
        names.push_back(wanted.toLower());
        places.push_back(size_t(at - t.columns.begin()));
    }
    std::vector<TRow> rows;
    for (const TRow& row : t.rows) {
        TRow picked;
        for (size_t p : places) picked.push_back(p < row.size() ? row[p] : std::nullopt);
        if (!m.captured(1).isEmpty() && std::find(rows.begin(), rows.end(), picked) != rows.end()) continue;
        rows.push_back(std::move(picked));
        if (sql.contains(QLatin1String("LIMIT 1"))) break;
    }
    return dx::pg::MakeTextResult(names, rows);
}

}  // namespace dx::fuzz
