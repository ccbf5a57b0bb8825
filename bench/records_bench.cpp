// The forest record tree of a large unit against SQLite in the same run:
// building the tree (1,000 compartments, 30,000 stand groups, 100,000
// species), finds by key, sorting 10^5 species by two columns, and memory
// per species record and for the whole tree against the database size.
#include "bench/benchstats.h"
#include "bench/recordtree_bench.h"
#include "forest/records/records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// CPU time of this process (time the shared machine's other work takes is
// not counted), with the interface of the wall clock it replaces.
struct CpuTimer {
    double t0 = 0;
    void start() { t0 = bench::CpuMs(); }
    void restart() { start(); }
    qint64 nsecsElapsed() const { return qint64((bench::CpuMs() - t0) * 1e6); }
};

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The species columns as SQLite columns (the stored ones, aliases left out).
std::vector<const TColumnDef*> SpeciesColumns()
{
    std::vector<const TColumnDef*> out;
    for (const TColumnRef& r : ColumnsOf(&TDrevina::StaticClass()))
        if (!(r.def->flags & (kColAlias | kColReadOnly))) out.push_back(r.def);
    return out;
}

} // namespace

using bench::BuildTree;
using bench::kCodes;
using bench::Tree;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterForestRecordClasses();

    // ---- building the tree ----
    const long rss0 = ResidentBytes();
    CpuTimer timer;
    timer.start();
    Tree tree;
    BuildTree(tree);
    const double treeMs = double(timer.nsecsElapsed()) / 1e6;
    const long treeBytes = ResidentBytes() - rss0;

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE odd(id INTEGER PRIMARY KEY, odd INTEGER)");
    Exec(db, "CREATE TABLE dil(id INTEGER PRIMARY KEY, vazba INTEGER, dil TEXT)");
    Exec(db, "CREATE TABLE por(id INTEGER PRIMARY KEY, vazba INTEGER, por TEXT)");
    Exec(db, "CREATE TABLE psk(id INTEGER PRIMARY KEY, vazba INTEGER, psk TEXT)");
    Exec(db, "CREATE TABLE etaz(id INTEGER PRIMARY KEY, vazba INTEGER, etaz TEXT, vek INTEGER)");
    Exec(db, "CREATE TABLE drv(id INTEGER PRIMARY KEY, vazba INTEGER, dr_zkr TEXT, zast INTEGER)");
    timer.restart();
    Exec(db, "BEGIN");
    {
        sqlite3_stmt *so, *sd, *sp, *sg, *se, *sv;
        sqlite3_prepare_v2(db, "INSERT INTO odd(odd) VALUES(?)", -1, &so, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO dil(vazba, dil) VALUES(?, ?)", -1, &sd, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO por(vazba, por) VALUES(?, ?)", -1, &sp, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO psk(vazba, psk) VALUES(?, ?)", -1, &sg, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO etaz(vazba, etaz, vek) VALUES(?, ?, ?)", -1, &se, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO drv(vazba, dr_zkr, zast) VALUES(?, ?, ?)", -1, &sv, nullptr);
        auto step = [](sqlite3_stmt* s) { sqlite3_step(s); sqlite3_reset(s); };
        int species = 0, n = 0;
        for (int o = 1; o <= 1000; ++o) {
            sqlite3_bind_int(so, 1, o);
            step(so);
            const sqlite3_int64 oid = sqlite3_last_insert_rowid(db);
            for (int d = 0; d < 3; ++d) {
                const char dil[2] = {char('a' + d), 0};
                sqlite3_bind_int64(sd, 1, oid);
                sqlite3_bind_text(sd, 2, dil, -1, SQLITE_STATIC);
                step(sd);
                const sqlite3_int64 did = sqlite3_last_insert_rowid(db);
                for (int p = 1; p <= 10; ++p) {
                    sqlite3_bind_int64(sp, 1, did);
                    sqlite3_bind_int(sp, 2, p);
                    step(sp);
                    sqlite3_bind_int64(sg, 1, sqlite3_last_insert_rowid(db));
                    sqlite3_bind_text(sg, 2, "1", -1, SQLITE_STATIC);
                    step(sg);
                    sqlite3_bind_int64(se, 1, sqlite3_last_insert_rowid(db));
                    sqlite3_bind_text(se, 2, "1", -1, SQLITE_STATIC);
                    sqlite3_bind_int(se, 3, 20 + (n % 100));
                    step(se);
                    const sqlite3_int64 eid = sqlite3_last_insert_rowid(db);
                    const int k = (o * 30 + d * 10 + p) % 3 == 0 ? 4 : 3;
                    for (int s = 0; s < k && species < 100000; ++s, ++species, ++n) {
                        sqlite3_bind_int64(sv, 1, eid);
                        sqlite3_bind_text(sv, 2, kCodes[s], -1, SQLITE_STATIC);
                        sqlite3_bind_int(sv, 3, 10 + 10 * s);
                        step(sv);
                    }
                }
            }
        }
        for (sqlite3_stmt* s : {so, sd, sp, sg, se, sv}) sqlite3_finalize(s);
    }
    Exec(db, "COMMIT");
    const double sqlTreeMs = double(timer.nsecsElapsed()) / 1e6;

    // ---- 10^5 finds by key ----
    const int n = 100000;
    TDrevinaMN keyed;
    for (int i = 0; i < n; ++i) keyed.SetNovyPrvekVzdy(QStringLiteral("k%1").arg(i));
    sqlite3* kdb = nullptr;
    sqlite3_open(":memory:", &kdb);
    Exec(kdb, "CREATE TABLE k(id INTEGER PRIMARY KEY, name TEXT)");
    Exec(kdb, "BEGIN");
    {
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(kdb, "INSERT INTO k(name) VALUES(?)", -1, &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            const QByteArray name = QStringLiteral("DREV k%1").arg(i).toUtf8();
            sqlite3_bind_text(ins, 1, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    Exec(kdb, "COMMIT");
    Exec(kdb, "CREATE INDEX ki ON k(name COLLATE NOCASE)");
    std::mt19937 rng(7);
    std::vector<int> probes(static_cast<size_t>(n));
    for (int& p : probes) p = int(rng() % unsigned(n));
    std::vector<QString> keys;
    keys.reserve(probes.size());
    for (int p : probes) keys.push_back(QStringLiteral("k%1").arg(p));
    keyed.prvekDleJmena(keys[0]);  // the index is built on the first find
    timer.restart();
    int hits = 0;
    for (const QString& k : keys) hits += keyed.prvekDleJmena(k) != nullptr;
    const double findMs = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(kdb, "SELECT id FROM k WHERE name = ? COLLATE NOCASE", -1, &q, nullptr);
    std::vector<QByteArray> sqlKeys;
    for (const QString& k : keys) sqlKeys.push_back((QStringLiteral("DREV ") + k).toUtf8());
    timer.restart();
    int sqlHits = 0;
    for (const QByteArray& k : sqlKeys) {
        sqlite3_bind_text(q, 1, k.constData(), int(k.size()), SQLITE_STATIC);
        sqlHits += sqlite3_step(q) == SQLITE_ROW;
        sqlite3_reset(q);
    }
    const double sqlFindMs = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_finalize(q);

    // ---- sorting 10^5 species by two columns ----
    for (int i = 0; i < n; ++i) {
        TDrevina* d = keyed.At(i);
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QString::fromLatin1(kCodes[rng() % 8]));
        d->SetPropertyLongIntByName(QStringLiteral("ZAST"), int(rng() % 100));
    }
    timer.restart();
    keyed.setridPodlePropertyLongInt(QStringLiteral("ZAST"), true);
    keyed.setridPodlePropertyString(QStringLiteral("DR_ZKR"), true);  // stable: ZAST within a code
    const double sortMs = double(timer.nsecsElapsed()) / 1e6;
    Exec(kdb, "CREATE TABLE s(id INTEGER PRIMARY KEY, dr_zkr TEXT, zast INTEGER)");
    Exec(kdb, "BEGIN");
    {
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(kdb, "INSERT INTO s(dr_zkr, zast) VALUES(?, ?)", -1, &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            sqlite3_bind_text(ins, 1, kCodes[rng() % 8], -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 2, int(rng() % 100));
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    Exec(kdb, "COMMIT");
    timer.restart();
    sqlite3_prepare_v2(kdb, "SELECT id FROM s ORDER BY dr_zkr, zast", -1, &q, nullptr);
    long rows = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++rows;
    sqlite3_finalize(q);
    const double sqlSortMs = double(timer.nsecsElapsed()) / 1e6;

    // ---- memory: species records and the tree against a database file ----
    const long rssA = ResidentBytes();
    {
        TDrevinaMN many;
        for (int i = 0; i < n; ++i) {
            many.SetNovyPrvekVzdy(QStringLiteral("x"));
            TDrevina* d = many.Current();
            d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QString::fromLatin1(kCodes[i % 8]));
            d->SetPropertyLongIntByName(QStringLiteral("ZAST"), i % 100);
        }
        const long perSpecies = (ResidentBytes() - rssA) / n;
        // The same species with every stored column in a database file.
        const auto cols = SpeciesColumns();
        const char* path = "/tmp/dx_records_bench.s3db";
        std::remove(path);
        sqlite3* fdb = nullptr;
        sqlite3_open(path, &fdb);
        QString create = QStringLiteral("CREATE TABLE drv(id INTEGER PRIMARY KEY, vazba INTEGER");
        QString insert = QStringLiteral("INSERT INTO drv VALUES(NULL, ?");
        for (const TColumnDef* c : cols) {
            create += QStringLiteral(", ") + QString::fromLatin1(c->name) +
                      (c->typ == TColTyp::Text ? QStringLiteral(" TEXT") : QStringLiteral(" NUMERIC"));
            insert += QStringLiteral(", ?");
        }
        sqlite3_exec(fdb, (create + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr);
        Exec(fdb, "BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(fdb, (insert + QStringLiteral(")")).toUtf8().constData(), -1, &ins, nullptr);
        for (int i = 0; i < tree.species; ++i) {
            TDrevina* d = many.At(i % n);
            sqlite3_bind_int(ins, 1, i / 3);
            for (size_t k = 0; k < cols.size(); ++k) {
                const QByteArray v = d->GetPropertyStringByName(QString::fromLatin1(cols[k]->name)).toUtf8();
                sqlite3_bind_text(ins, int(k) + 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        Exec(fdb, "COMMIT");
        sqlite3_close(fdb);
        FILE* f = std::fopen(path, "rb");
        long fileBytes = 0;
        if (f) {
            std::fseek(f, 0, SEEK_END);
            fileBytes = std::ftell(f);
            std::fclose(f);
        }
        std::remove(path);
        std::printf("species records: %d, stand groups: 30000, compartments: %d\n", tree.species,
                    tree.compartments->Count());
        std::printf("build tree      %9.1f ms   SQLite inserts %9.1f ms   ratio %.2f\n", treeMs, sqlTreeMs,
                    treeMs / sqlTreeMs);
        std::printf("10^5 finds      %9.1f ms   SQLite lookups %9.1f ms   ratio %.2f (hits %d/%d)\n", findMs,
                    sqlFindMs, findMs / sqlFindMs, hits, sqlHits);
        std::printf("sort 2 columns  %9.1f ms   SQLite ORDER BY %8.1f ms   ratio %.2f (%ld rows)\n", sortMs,
                    sqlSortMs, sortMs / sqlSortMs, rows);
        std::printf("memory per species record %ld bytes; database file per species row %.0f bytes\n",
                    perSpecies, double(fileBytes) / tree.species);
        std::printf("whole tree in memory %.1f MB; species table file %.1f MB; ratio %.2f\n", treeBytes / 1e6,
                    fileBytes / 1e6, double(treeBytes) / double(fileBytes));
    }
    sqlite3_close(db);
    sqlite3_close(kdb);
    return 0;
}
