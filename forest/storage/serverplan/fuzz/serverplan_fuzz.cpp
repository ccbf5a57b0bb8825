// libFuzzer target of the rows of the server plan database: the input
// holds tables as texts, and a connection answers the reader's statements
// from them instead of a server (TPgConnection::SetAnswers), so every value
// a server could send reaches the conversion of rows into records: the unit
// list, the header, the compartment list, each compartment read on its own
// and by the walk in runs, one compartment by its number. A damaged row
// must end in EPgError or Exception, never in a crash, a sanitizer report
// or an endless walk.
//
// The input: a line "#TABLE COLUMN|COLUMN|..." starts a table, each line
// after it is a row, values split at '|' ("\N" is NULL, missing values at
// the end too). A statement's table is the one after FROM; "SELECT *"
// answers its rows as they stand (in the input's order, which a server
// would keep only if the rows were sorted), a list of columns answers those
// (DISTINCT once each, LIMIT 1 the first); a table or column the input
// lacks is the server's error.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/records.h"
#include "forest/storage/serverplan/serverplanreader.h"
#include "platform/errors/exception.h"
#include "platform/pgsql/pgconnection.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {

using dx::pg::EPgError;
using dx::pg::TPgResult;
using TRow = std::vector<std::optional<QByteArray>>;

struct TTableRows {
    std::vector<QByteArray> columns;
    std::vector<TRow> rows;
};

std::map<QByteArray, TTableRows> Tables(const QByteArray& input)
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

TPgResult Answer(const std::map<QByteArray, TTableRows>& tables, const QString& sql)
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "serverplan_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestRecordClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);

    const std::map<QByteArray, TTableRows> tables
        = Tables(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    dx::pg::TPgConnection db;
    db.SetAnswers([&](const QString& sql, const dx::pg::TPgParams&) { return Answer(tables, sql); });
    try {
        const std::vector<TServerUnitKey> units = ServerPlanUnits(db);
        const TServerUnitKey unit = units.empty() ? TServerUnitKey {} : units.front();
        auto lhc = std::make_unique<TLHC>();
        (void)ReadLHCHeaderSQL(db, *lhc, unit);
        std::vector<TServerCompartmentKey> list = ServerPlanCompartments(db, unit);
        if (list.size() > 16) list.resize(16);
        for (const TServerCompartmentKey& key : list) {
            try {
                (void)ReadOddeleniSQL(db, unit, key);
            } catch (const Exception&) {
            }
        }
        TServerCompartmentWalk walk(db, unit, list, 3);
        size_t read = 0;
        while (!walk.AtEnd()) {
            if (++read > list.size()) {
                std::fprintf(stderr, "serverplan_fuzz: the walk does not end\n");
                std::abort();
            }
            try {
                (void)walk.ReadAndAdvance();
            } catch (const Exception&) {
            }
        }
        if (!list.empty()) (void)ReadOddeleniByNumberSQL(db, unit, list.front().odd);
    } catch (const Exception&) {
    }
    ui.clear();
    return 0;
}
