// A user query over the large sample unit against SQLite running the same
// question as one SELECT with joins over the same plan database
// (cmake --build build --target sample_unit_large):
//
//   bench_query <data root of the large unit, e.g. build/data-large> [rounds]
//
// The query: three conditions on two levels, the stand group's area over
// one hectare (PSK_P > 1) and its storeys older than 80 years with a
// stocking of at least 7 (VEK > 80, ZAKM >= 7), exporting the catalogue's
// defaults (ODD, DIL, POR, PSK).
//
// Ours: WalkQuery over the unit's data set, opened once (untimed): it reads
// every compartment from the plan database, walks it with the compiled
// conditions against the flat accessor and reads each match's exported
// columns into a row; the result tables are not written (their writing is
// timed apart and printed beside).
// Peer: SQLite in the same process on its own connection to the same
// database, one prepared SELECT joining the five levels from the
// compartment to the storey with the same conditions, stepped to its end
// with every exported column read.
// Both sides' matches are compared key by key before timing; each side goes
// first in every other round; CPU time, median of the rounds' ratios.
// Beside it: the walk of the unit alone (every compartment read, no
// condition), to show what the query's time is made of.
//
// The unit is copied first: opening it adds the module's link indexes.
#include "bench/benchstats.h"
#include "bench/benchunit.h"

#include "forest/flat/query.h"
#include "forest/flat/registration.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char* const kPeerSql = "select o.ODD, d.DIL, r.POR, p.PSK from Oddeleni o"
                             " join dilec d on d.VAZBA = o.ID join porost r on r.VAZBA = d.ID"
                             " join ps p on p.VAZBA = r.ID join etaz e on e.VAZBA = p.ID"
                             " where p.PSK_P > 1 and e.VEK > 80 and e.ZAKM >= 7";

// The peer's rows as "ODD/DIL/POR/PSK" keys.
QStringList PeerRows(sqlite3_stmt* st)
{
    QStringList keys;
    sqlite3_reset(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const qint64 odd = sqlite3_column_int64(st, 0);
        QString key = QString::number(odd);
        for (int c = 1; c < 4; ++c)
            key += QLatin1Char('/')
                + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).trimmed();
        keys << key;
    }
    return keys;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterScriptLineClasses();
    RegisterForestFlatClasses();

    bench::TLargeUnitCopy copy;
    if (!copy.Open(QDir(QString::fromLocal8Bit(argv[1])).absolutePath())) return 2;
    TLesniCelek& unit = copy.unit;
    const QString& folder = copy.folder;

    TKolonkaDotazuMN query;
    query.NovyDotaz();
    query.SetNazev(QStringLiteral("bench"));
    query.Najdi(QStringLiteral("PSK_P"), QStringLiteral("PorostniSkupina"))
        ->SetPodminka(QStringLiteral(">1"));
    query.Najdi(QStringLiteral("VEK"), QStringLiteral("Etaz"))->SetPodminka(QStringLiteral(">80"));
    query.Najdi(QStringLiteral("ZAKM"), QStringLiteral("Etaz"))->SetPodminka(QStringLiteral("(ZAKM>=7)"));
    const std::vector<TQueryResultField> layout = QueryResultLayout(query);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(QDir(folder).filePath(unit.jmenoLite())).constData(), &db,
            SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the plan database\n");
        return 2;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kPeerSql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot prepare: %s\n", sqlite3_errmsg(db));
        return 2;
    }

    std::vector<std::vector<QVariant>> rows;
    auto ours = [&] {
        rows.clear();
        const QString error = WalkQuery(unit, query, [&](const TNastaveniODD&, TElement* accessor) {
            rows.push_back(ReadQueryResultRow(layout, accessor));
        });
        if (!error.isEmpty()) {
            std::fprintf(stderr, "query error: %s\n", qPrintable(error));
            std::exit(1);
        }
    };

    // Both sides agree before anything is timed.
    ours();
    QStringList mine;
    for (const auto& r : rows)
        mine << r[0].toString() + QLatin1Char('/') + r[1].toString().trimmed() + QLatin1Char('/')
                + r[2].toString().trimmed() + QLatin1Char('/') + r[3].toString().trimmed();
    QStringList theirs = PeerRows(st);
    mine.sort();
    theirs.sort();
    if (mine != theirs) {
        std::fprintf(stderr, "the query found %lld matches, SQLite %lld; they differ\n",
            (long long)mine.size(), (long long)theirs.size());
        return 1;
    }
    std::printf("large unit %s: %lld matches\n", qPrintable(copy.code), (long long)mine.size());

    std::vector<double> ratios, oursMs, peerMs, walkMs, writeMs;
    qsizetype peerCount = 0;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        auto peer = [&] { peerCount = PeerRows(st).size(); };
        if (r % 2 == 0) {
            a = bench::TimeCpuMs(ours);
            b = bench::TimeCpuMs(peer);
        } else {
            b = bench::TimeCpuMs(peer);
            a = bench::TimeCpuMs(ours);
        }
        if (qsizetype(rows.size()) != peerCount) {
            std::fprintf(
                stderr, "round %d: %zu matches against %lld\n", r, rows.size(), (long long)peerCount);
            return 1;
        }
        ratios.push_back(a / b);
        oursMs.push_back(a);
        peerMs.push_back(b);
        // What the query's time is made of: the walk of the unit alone.
        walkMs.push_back(bench::TimeCpuMs([&] {
            unit.nactiPrvniOddeleniBezSeznamu();
            while (!unit.KonecOddeleni()) unit.nactiOddeleni();
        }));
        TQueryRunResult written;
        writeMs.push_back(bench::TimeCpuMs([&] {
            WriteQueryResultTables(
                copy.tmp.filePath(QStringLiteral("dotazVysl")), QStringLiteral("bench"), layout, rows, written);
        }));
    }
    bench::PrintSpread("query over the unit / SQLite SELECT with joins", bench::SpreadOf(ratios));
    std::printf(
        "  query %.1f ms, SQLite %.1f ms; the walk of the unit alone %.1f ms; writing both result tables "
        "%.1f ms (medians)\n",
        bench::SpreadOf(oursMs).median, bench::SpreadOf(peerMs).median, bench::SpreadOf(walkMs).median,
        bench::SpreadOf(writeMs).median);
    sqlite3_finalize(st);
    sqlite3_close(db);
    SetRootDirectory(QString());
    return 0;
}
