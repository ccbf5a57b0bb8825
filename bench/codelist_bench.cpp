// Code-list text lookups (LookupCodeListText) against a 10^4-row code list
// in each storage mode - a Paradox table and an SQLite query - against
// SQLite answering the same keys with an indexed point query (prepared
// statement, bound parameter), in the same run.
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codelistsamples.h"
#include "forest/codes/tablesearch.h"
#include "forest/model/base/forestelement.h"
#include "platform/tables/tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace dx::tables;

namespace {

constexpr int kRows = 10000;
constexpr int kCalls = 100000;

// Best of the rounds, in milliseconds.
double BestMs(int rounds, const std::function<void()>& run)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir dir;
    const QString paradoxPath = dir.filePath(QStringLiteral("BIG.DB"));
    const QString dbPath = dir.filePath(QStringLiteral("ciselniky.s3db"));

    QElapsedTimer gen;
    gen.start();
    WriteLargeParadoxCodeList(paradoxPath, kRows);
    WriteLargeSqliteCodeList(dbPath, QStringLiteral("BIG"), kRows);
    std::printf("code lists of %d rows written in %.0f ms\n", kRows, gen.nsecsElapsed() / 1e6);

    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> pick(1, kRows);
    std::vector<QString> keys;
    std::vector<QByteArray> keysUtf8;
    for (int i = 0; i < kCalls; ++i) {
        keys.push_back(LargeCodeListKey(pick(rng)));
        keysUtf8.push_back(keys.back().toUtf8());
    }

    // ---- Paradox ----
    SetGlobalniTypDatLHP(NeniLHP);
    TTable table;
    table.SetTableName(paradoxPath);
    table.Open();
    long long sink = 0;
    auto lookups = [&](TMujTFDQueryTTable t) {
        return [&, t]() {
            QString result;
            for (const QString& key : keys) {
                LookupCodeListText(t, QStringLiteral("Kod"), key, QStringLiteral("POPIS"), false,
                                   result);
                sink += result.size();
            }
        };
    };
    // The first lookup builds the table's key index.
    QElapsedTimer first;
    first.start();
    lookups(&table)();
    const double paradoxFirst = first.nsecsElapsed() / 1e6;
    const double paradoxMs = BestMs(rounds, lookups(&table));

    // ---- SQLite through the table interface ----
    SetGlobalniTypDatLHP(DBlite);
    TSqlConnection connection(dbPath);
    connection.Open();
    TQuery query(&connection);
    query.SetSQL(QStringLiteral("Select * from BIG"));
    query.Open();
    const double liteMs = BestMs(rounds, lookups(&query));

    // ---- The row-by-row search every lookup used to make (1/100 of the calls) ----
    const int scanCalls = kCalls / 100;
    const double scanMs = BestMs(1, [&]() {
        TKSekvenFind finder;
        finder.SetDataSource(&table);
        finder.SetDataField(QStringLiteral("Kod"));
        finder.SetFindStyle(FromTop);
        for (int i = 0; i < scanCalls; ++i)
            if (finder.FindText(keys[i], false))
                sink += table.FieldByName(QStringLiteral("POPIS")).AsString().size();
    }) * 100;

    // ---- Peer: SQLite's own indexed point query ----
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT POPIS FROM BIG WHERE Kod = ?", -1, &stmt, nullptr);
    // All calls in one read transaction: SQLite's best case (in autocommit
    // mode every statement also takes and drops the file lock).
    const double peerMs = BestMs(rounds, [&]() {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QByteArray& key : keysUtf8) {
            sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString text = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                    sqlite3_column_bytes(stmt, 0));
                sink += text.size();
            }
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    std::printf("%d lookups, %d-row code list, best of %d rounds\n", kCalls, kRows, rounds);
    std::printf("%-44s %10s %10s %8s\n", "what", "ms", "ns/call", "ratio");
    auto row = [&](const char* what, double ms) {
        std::printf("%-44s %10.2f %10.0f %8.2f\n", what, ms, ms * 1e6 / kCalls, ms / peerMs);
    };
    row("LookupCodeListText, Paradox table", paradoxMs);
    row("  the same, first round (builds the index)", paradoxFirst);
    row("LookupCodeListText, SQLite query", liteMs);
    row("row-by-row search (extrapolated from 1%)", scanMs);
    row("SQLite indexed point query (peer)", peerMs);
    std::printf("(checksum %lld)\n", sink);
    return 0;
}
