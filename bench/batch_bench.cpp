// Operations run over every compartment of the large sample unit with the
// saves, against the sqlite3 program making the same changes with UPDATE
// statements (cmake --build build --target sample_unit_large bench_batch):
//
//   bench_batch <data root of the large unit, e.g. build/data-large> [rounds] [OP[:PARAMS] ...]
//
// The operations default to the ageing of the plan by ten years and the
// recomputing of the stocks after it ("PostarsiDyn:10"
// "SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny"); parameters are ";"-separated as a
// script gives them. Each round works on fresh copies of the unit:
//   - ours: the unit data set opened on its copy (untimed), then every
//     operation run by SpustOperaciNadCelkem over the whole unit, each
//     changed compartment saved; the process's CPU time of the runs;
//   - the peer: the sqlite3 program on a second copy of the untouched plan,
//     fed one transaction of UPDATE statements that set exactly the cells
//     our run changed (every changed column of every changed row, with the
//     values our run stored), timed by the child's rusage (user + system).
// After each round the peer's plan must hold the same values as ours in
// every table, or the run fails. Beside the ratio: the walk of the unit
// alone (an operation that changes nothing: reading and the change check),
// and the fingerprints that tell a changed compartment, over every
// compartment twice as the runner takes them.
#include "bench/benchfiles.h"
#include "bench/benchsqlite3.h"
#include "bench/benchstats.h"
#include "bench/benchunit.h"
#include "forest/batch/batch.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct TStep {
    const TOperation* op = nullptr;
    QStringList params;
};

// Every row of every plan table (but the ID counter), by table and ID: the
// row's values as text.
using TRows = std::map<std::string, std::map<qint64, std::vector<std::string>>>;
struct TPlan {
    TRows rows;
    std::map<std::string, std::vector<std::string>> columns;
};

TPlan ReadPlan(const QString& path)
{
    TPlan plan;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return plan;
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "select name from sqlite_master where type = 'table' and name <> 'id'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
        const std::string sql = "select rowid, * from \"" + t + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        const int n = sqlite3_column_count(st);
        for (int i = 1; i < n; ++i) plan.columns[t].emplace_back(sqlite3_column_name(st, i));
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> values;
            for (int i = 1; i < n; ++i) {
                // Numbers keep their storage class: an integer as integer,
                // a real at full precision.
                const int type = sqlite3_column_type(st, i);
                if (type == SQLITE_NULL)
                    values.emplace_back("NULL");
                else if (type == SQLITE_INTEGER)
                    values.emplace_back(std::to_string(sqlite3_column_int64(st, i)));
                else if (type == SQLITE_FLOAT) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, i));
                    values.emplace_back(buf);
                } else {
                    std::string text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    std::string quoted = "'";
                    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
                    values.emplace_back(quoted + "'");
                }
            }
            plan.rows[t][sqlite3_column_int64(st, 0)] = std::move(values);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return plan;
}

// One transaction of UPDATEs that turns `before` into `after`, cell by cell;
// false when rows were added or removed (the peer would need more than
// updates).
bool UpdateScript(const TPlan& before, const TPlan& after, std::string& script, size_t& cells)
{
    script = "BEGIN;\n";
    cells = 0;
    for (const auto& [table, rows] : after.rows) {
        const auto& old = before.rows.at(table);
        if (old.size() != rows.size()) return false;
        const auto& cols = after.columns.at(table);
        for (const auto& [rowid, values] : rows) {
            const auto it = old.find(rowid);
            if (it == old.end()) return false;
            std::string set;
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] != it->second[i]) {
                    set += (set.empty() ? "" : ", ") + std::string("\"") + cols[i] + "\" = " + values[i];
                    ++cells;
                }
            if (!set.empty())
                script += "UPDATE \"" + table + "\" SET " + set + " WHERE rowid = " + std::to_string(rowid)
                    + ";\n";
        }
    }
    script += "COMMIT;\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds] [OP[:PARAMS] ...]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestBatchClasses();

    QStringList named;
    for (int i = 3; i < argc; ++i) named << QString::fromLocal8Bit(argv[i]);
    if (named.isEmpty())
        named = {QStringLiteral("PostarsiDyn:10"), QStringLiteral("SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny")};
    std::vector<TStep> steps;
    for (const QString& entry : named) {
        TStep s;
        s.op = FindOperation(entry.section(QLatin1Char(':'), 0, 0));
        if (!s.op) {
            // The walk and the fingerprints are still measured.
            std::fprintf(stderr, "the operation %s is not in the table (not built yet?): no comparison\n",
                qPrintable(entry.section(QLatin1Char(':'), 0, 0)));
            steps.clear();
            break;
        }
        const QString params = entry.section(QLatin1Char(':'), 1);
        if (!params.isEmpty()) s.params = params.split(QLatin1Char(';'));
        steps.push_back(s);
    }
    const std::string tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3")).toStdString();
    if (tool.empty()) {
        std::fprintf(stderr, "no sqlite3 program\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    std::vector<double> ratios, oursMs, peerMs, walkMs, printMs;
    size_t cells = 0;
    int saved = 0, compartments = 0;
    for (int round = 0; round < rounds; ++round) {
        bench::TLargeUnitCopy copy;
        if (!copy.Open(root)) return 2;
        const QString plan = copy.folder + QLatin1Char('/') + copy.code + QStringLiteral(".s3db");
        QTemporaryDir peerDir;
        const QString peerPlan = peerDir.filePath(QStringLiteral("peer.s3db"));
        QFile::copy(plan, peerPlan);
        const TPlan before = ReadPlan(plan);

        // The walk alone: an operation that changes nothing.
        TOperation nothing;
        nothing.name = QStringLiteral("Nic");
        nothing.run = [](TOddeleni&, TOperationArgs&) {};
        TOperationArgs none;
        walkMs.push_back(bench::TimeCpuMs([&] { SpustOperaciNadCelkem(copy.unit, nothing, none); }));

        // The fingerprints of every compartment, twice each as a run takes them.
        TUnitSource* source = copy.unit.Source();
        source->First();
        double prints = 0;
        while (auto c = source->ReadAndAdvance(copy.unit.VcetneBarev))
            prints += bench::TimeCpuMs([&] {
                volatile quint64 a = OtisknoutOddeleni(*c);
                volatile quint64 b = OtisknoutOddeleni(*c);
                (void)a;
                (void)b;
            });
        printMs.push_back(prints);

        if (steps.empty()) continue;
        // Ours.
        bool failed = false;
        const double ours = bench::TimeCpuMs([&] {
            for (const TStep& s : steps) {
                TOtevreneTabulky tables;
                TOperationArgs args = HodnotyParametru(*s.op, s.params, tables);
                const TDavkaProtokol p = SpustOperaciNadCelkem(copy.unit, *s.op, args);
                failed = failed || p.selhalo || p.preruseno;
                saved = p.Ulozenych();
                compartments = p.Navstivenych();
            }
        });
        if (failed) {
            std::fprintf(stderr, "the run failed: %s\n",
                qPrintable(ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n'))));
            return 1;
        }
        const TPlan after = ReadPlan(plan);

        // The peer: the same cells by UPDATE.
        std::string script;
        if (!UpdateScript(before, after, script, cells)) {
            std::fprintf(stderr, "the run added or removed rows: no UPDATE peer\n");
            return 1;
        }
        const double peer = bench::Sqlite3ChildCpuMs(tool, peerPlan.toStdString(), script);
        if (peer < 0) {
            std::fprintf(stderr, "sqlite3 failed on the update script\n");
            return 1;
        }
        if (ReadPlan(peerPlan).rows != after.rows) {
            std::fprintf(stderr, "the peer's plan differs from ours\n");
            return 1;
        }
        oursMs.push_back(ours);
        peerMs.push_back(peer);
        ratios.push_back(ours / peer);
    }
    if (!ratios.empty()) {
        bench::PrintSpread("operations over the unit with saves / sqlite3 UPDATEs of the same cells",
            bench::SpreadOf(ratios));
        std::printf(
            "ours %.0f ms, sqlite3 %.0f ms; %zu cells changed, %d of %d compartments saved by the last run\n",
            bench::SpreadOf(oursMs).median, bench::SpreadOf(peerMs).median, cells, saved, compartments);
    }
    std::printf(
        "the walk alone (nothing changed): %.0f ms; the fingerprints of every compartment, twice: %.0f ms\n",
        bench::SpreadOf(walkMs).median, bench::SpreadOf(printMs).median);
    return 0;
}
