// Code-list text lookups (LookupCodeListText) against a 10^4-row code list
// in each storage mode - a Paradox table and an SQLite query - against
// peers in the same run: an open-addressing table from the same keys to the
// same row values under a hash of a few multiplications (the least a lookup
// can cost), a plain QHash of the same (whose hash of a text is the
// processor's AES rounds), and SQLite answering the keys with an indexed
// point query (prepared statement, bound parameter). Every round
// times each side by process CPU time; the ratios are per round.
#include "bench/benchstats.h"
#include "core/text/texthash.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codelistsamples.h"
#include "forest/codes/tablesearch.h"
#include "forest/element/forestelement.h"
#include "platform/tables/tables.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace dx::tables;

namespace {

constexpr int kRows = 10000;
constexpr int kCalls = 100000;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir dir;
    const QString paradoxPath = dir.filePath(QStringLiteral("BIG.DB"));
    const QString dbPath = dir.filePath(QStringLiteral("ciselniky.s3db"));

    const double genStart = bench::CpuMs();
    WriteLargeParadoxCodeList(paradoxPath, kRows);
    WriteLargeSqliteCodeList(dbPath, QStringLiteral("BIG"), kRows);
    std::printf("code lists of %d rows written in %.0f ms\n", kRows, bench::CpuMs() - genStart);

    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> pick(1, kRows);
    std::vector<QString> keys;
    std::vector<QByteArray> keysUtf8;
    for (int i = 0; i < kCalls; ++i) {
        keys.push_back(LargeCodeListKey(pick(rng)));
        keysUtf8.push_back(keys.back().toUtf8());
    }

    // ---- Paradox ----
    TTable table;
    table.SetTableName(paradoxPath);
    table.Open();
    long long sink = 0;
    auto lookups = [&](TMujTFDQueryTTable t) {
        return [&, t]() {
            QString result;
            for (const QString& key : keys) {
                LookupCodeListText(t, QStringLiteral("Kod"), key, QStringLiteral("POPIS"), false, result);
                sink += result.size();
            }
        };
    };
    // The first lookup builds the table's key index.
    const double paradoxFirst = bench::TimeCpuMs(lookups(&table));

    // ---- SQLite through the table interface ----
    TSqlConnection connection(dbPath);
    connection.Open();
    TQuery query(&connection);
    query.SetSQL(QStringLiteral("Select * from BIG"));
    query.Open();
    lookups (&query)();  // builds the query's key index

    // ---- The row-by-row search every lookup used to make (1/100 of the calls) ----
    const int scanCalls = kCalls / 100;
    const double scanMs = bench::TimeCpuMs([&]() {
        TKSekvenFind finder;
        finder.SetDataSource(&table);
        finder.SetDataField(QStringLiteral("Kod"));
        finder.SetFindStyle(FromTop);
        for (int i = 0; i < scanCalls; ++i)
            if (finder.FindText(keys[i], false))
                sink += table.FieldByName(QStringLiteral("POPIS")).AsString().size();
    }) * 100;

    // ---- Peer: a plain hash of the same keys to the same row values ----
    QHash<QString, QString> hash;
    hash.reserve(kRows);
    for (table.First(); !table.Eof(); table.Next()) {
        const QString key = table.FieldByName(QStringLiteral("Kod")).AsString();
        if (!hash.contains(key)) hash.insert(key, table.FieldByName(QStringLiteral("POPIS")).AsString());
    }
    auto hashLookups = [&]() {
        QString result;
        for (const QString& key : keys) {
            result = hash.value(key);
            sink += result.size();
        }
    };

    // ---- Peer: an open-addressing table of the same keys and values whose
    // hash is a few multiplications over the key's code units: the cost of
    // a lookup itself. Qt's hash of a text runs the processor's AES rounds
    // where it has them, which on some processors costs more than the rest
    // of the lookup, so the QHash above measures that hash as much as the
    // lookup.
    struct FlatTable {
        struct Slot {
            quint64 hash = 0;
            int index = -1;
        };
        std::vector<Slot> cells;
        std::vector<QString> keys, values;
        static quint64 Hash(const QString& s) { return dx::text::TextHash(s); }
        void Insert(const QString& key, const QString& value)
        {
            const quint64 h = Hash(key);
            const size_t mask = cells.size() - 1;
            for (size_t i = h & mask;; i = (i + 1) & mask) {
                if (cells[i].index < 0) {
                    cells[i] = {h, int(keys.size())};
                    keys.push_back(key);
                    values.push_back(value);
                    return;
                }
                if (cells[i].hash == h && keys[size_t(cells[i].index)] == key) return;
            }
        }
        const QString* Find(const QString& key) const
        {
            const quint64 h = Hash(key);
            const size_t mask = cells.size() - 1;
            for (size_t i = h & mask; cells[i].index >= 0; i = (i + 1) & mask)
                if (cells[i].hash == h && keys[size_t(cells[i].index)] == key)
                    return &values[size_t(cells[i].index)];
            return nullptr;
        }
    } flat;
    flat.cells.resize(size_t(1) << 15);  // at most a third full
    for (auto it = hash.cbegin(); it != hash.cend(); ++it) flat.Insert(it.key(), it.value());
    auto flatLookups = [&]() {
        QString result;
        for (const QString& key : keys) {
            const QString* found = flat.Find(key);
            result = found ? *found : QString();
            sink += result.size();
        }
    };

    // ---- Peer: SQLite's own indexed point query ----
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT POPIS FROM BIG WHERE Kod = ?", -1, &stmt, nullptr);
    // All calls in one read transaction: SQLite's best case (in autocommit
    // mode every statement also takes and drops the file lock).
    auto pointQueries = [&]() {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QByteArray& key : keysUtf8) {
            sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString text
                    = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        sqlite3_column_bytes(stmt, 0));
                sink += text.size();
            }
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };

    // Each round runs every side once; each reference takes the form of its dataset.
    std::vector<double> paradoxMs, liteMs, hashMs, flatMs, peerMs;
    std::vector<double> paradoxToHash, liteToHash, paradoxToFlat, liteToFlat, paradoxToPeer, liteToPeer;
    for (int r = 0; r < rounds; ++r) {
        paradoxMs.push_back(bench::TimeCpuMs(lookups(&table)));
        liteMs.push_back(bench::TimeCpuMs(lookups(&query)));
        hashMs.push_back(bench::TimeCpuMs(hashLookups));
        flatMs.push_back(bench::TimeCpuMs(flatLookups));
        peerMs.push_back(bench::TimeCpuMs(pointQueries));
        paradoxToHash.push_back(paradoxMs.back() / hashMs.back());
        liteToHash.push_back(liteMs.back() / hashMs.back());
        paradoxToFlat.push_back(paradoxMs.back() / flatMs.back());
        liteToFlat.push_back(liteMs.back() / flatMs.back());
        paradoxToPeer.push_back(paradoxMs.back() / peerMs.back());
        liteToPeer.push_back(liteMs.back() / peerMs.back());
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    bench::PrintSpread("ratio Paradox lookup / table of a cheap hash", bench::SpreadOf(paradoxToFlat));
    bench::PrintSpread("ratio SQLite-query lookup / table of a cheap hash", bench::SpreadOf(liteToFlat));
    bench::PrintSpread("ratio Paradox lookup / QHash", bench::SpreadOf(paradoxToHash));
    bench::PrintSpread("ratio SQLite-query lookup / QHash", bench::SpreadOf(liteToHash));
    bench::PrintSpread("ratio Paradox lookup / SQLite point query", bench::SpreadOf(paradoxToPeer));
    bench::PrintSpread("ratio SQLite-query lookup / SQLite point query", bench::SpreadOf(liteToPeer));
    std::printf("%d lookups, %d-row code list, %d rounds, CPU time, medians\n", kCalls, kRows, rounds);
    std::printf("%-44s %10s %10s %8s %8s\n", "what", "ms", "ns/call", "/QHash", "/SQLite");
    const double hashMedian = bench::SpreadOf(hashMs).median, peerMedian = bench::SpreadOf(peerMs).median;
    auto row = [&](const char* what, double ms) {
        std::printf("%-44s %10.2f %10.0f %8.2f %8.2f\n", what, ms, ms * 1e6 / kCalls, ms / hashMedian,
            ms / peerMedian);
    };
    row("LookupCodeListText, Paradox table", bench::SpreadOf(paradoxMs).median);
    row("  the same, first round (builds the index)", paradoxFirst);
    row("LookupCodeListText, SQLite query", bench::SpreadOf(liteMs).median);
    row("row-by-row search (extrapolated from 1%)", scanMs);
    row("QHash (peer)", hashMedian);
    row("open-addressing table, cheap hash (peer)", bench::SpreadOf(flatMs).median);
    row("SQLite indexed point query (peer)", peerMedian);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
