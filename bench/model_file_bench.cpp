// Model files against SQLite: saves and loads a tree of 10^6 small named
// elements under one entity, and one of 10^4 entities with 100 named
// children each; the peer stores the same rows (name, class, parent) in an
// SQLite file in one transaction and selects them back, rebuilding the same
// elements. Time is process CPU time; the load / select-and-rebuild ratio
// is taken per round and its median reported. Peak memory is the growth of
// the resident high-water mark during each phase, each phase starting with
// the heap trimmed.
#include "bench/benchstats.h"
#include "app/modules/modules.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

long StatusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Runs the phase; its time in seconds and the growth of the peak RSS in MiB.
struct Phase {
    double seconds = 0;
    double peakMiB = 0;
    long faults = 0;  // minor page faults: pages the phase touched first
};

long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}
Phase Measure(const std::function<void()>& f)
{
    // Memory freed by an earlier phase goes back to the system first, so
    // that no phase builds its elements in pages another one paid for.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");  // resets the high-water mark
    clear.close();
    const long base = StatusKiB("VmRSS:");
    const long faults = MinorFaults();
    Phase p;
    p.seconds = bench::TimeCpuMs(f) / 1e3;
    p.faults = MinorFaults() - faults;
    p.peakMiB = (StatusKiB("VmHWM:") - base) / 1024.0;
    return p;
}

TOwnerEntity* BuildFlat(int n)
{
    auto* root = new TOwnerEntity();
    root->SetName(QStringLiteral("root"));
    for (int i = 0; i < n; ++i) {
        auto* e = new TNameElement();
        e->SetName(QStringLiteral("e%1").arg(i));
        root->AddElement(e);
    }
    return root;
}

TOwnerEntity* BuildNested(int entities, int children)
{
    auto* root = new TOwnerEntity();
    root->SetName(QStringLiteral("root"));
    for (int i = 0; i < entities; ++i) {
        auto* ent = new TOwnerEntity();
        ent->SetName(QStringLiteral("u%1").arg(i));
        for (int j = 0; j < children; ++j) {
            auto* e = new TNameElement();
            e->SetName(QStringLiteral("e%1").arg(j));
            ent->AddElement(e);
        }
        root->AddElement(ent);
    }
    return root;
}

// The loader's cache of short texts, given to the peer's rebuild so that
// both sides do the same work: a text of up to 24 bytes read before is
// handed out again from a 1,024-slot table direct-mapped by the bytes' hash,
// so that children named alike share one copy of the name.
class ShortTextCache {
public:
    QString Text(const char* p, int n)
    {
        if (n <= 0 || n > kShort) return QString::fromUtf8(p, n);
        quint32 h = 2166136261u;
        for (int i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
        Entry& e = m_slots[(h ^ (h >> 16)) & (kSlots - 1)];
        if (e.size == n && !e.text.isNull() && std::memcmp(e.bytes, p, size_t(n)) == 0) return e.text;
        e.text = QString::fromUtf8(p, n);
        e.size = n;
        std::memcpy(e.bytes, p, size_t(n));
        return e.text;
    }

private:
    static constexpr int kShort = 24;
    static constexpr quint32 kSlots = 1024;
    struct Entry {
        QString text;
        int size = 0;
        char bytes[kShort];
    };
    std::unique_ptr<Entry[]> m_slots{new Entry[kSlots]};
};

struct Row {
    QString name;
    QString cls;
    int parent;
};

// The rows of the tree, parents before children (ids are positions).
std::vector<Row> Rows(TEntity* root)
{
    std::vector<Row> rows;
    rows.push_back({root->GetName(), root->ClassName(), -1});
    std::vector<std::pair<TEntity*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [e, id] = stack.back();
        stack.pop_back();
        for (int i = 0; i < e->Count(); ++i) {
            TElement* c = e->Get(i);
            const int cid = int(rows.size());
            rows.push_back({c->GetName(), c->ClassName(), id});
            if (auto* ce = dynamic_cast<TEntity*>(c)) stack.push_back({ce, cid});
        }
    }
    return rows;
}

void Check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

struct Result {
    double saveS = 1e9, loadS = 1e9, insertS = 1e9, selectS = 1e9;
    double savePeak = 0, loadPeak = 0, insertPeak = 0, selectPeak = 0;
    qint64 fileBytes = 0, dbBytes = 0;
    long elements = 0;
    long loadFaults = 0, selectFaults = 0;
    // Load time over select-and-rebuild time of each round: the two run
    // seconds apart, so a round's ratio is spared most of the drift of a
    // shared machine that the best times of separate phases are not.
    std::vector<double> ratios;
};

void Run(const char* title, TOwnerEntity* tree, int rounds, const QString& dir)
{
    Result r;
    const QString kvr = dir + QStringLiteral("/bench.kvr");
    const QString db3 = dir + QStringLiteral("/bench.s3db");
    const std::vector<Row> rows = Rows(tree);
    r.elements = long(rows.size());

    for (int round = 0; round < rounds; ++round) {
        Phase save = Measure([&] { SaveElementFile(tree, kvr); });
        r.saveS = std::min(r.saveS, save.seconds);
        r.savePeak = std::max(r.savePeak, save.peakMiB);
        r.fileBytes = QFileInfo(kvr).size();

        TElement* loaded = nullptr;
        Phase load = Measure([&] { loaded = LoadElementFile(kvr); });
        if (!loaded || dynamic_cast<TEntity*>(loaded)->WholeCount() + 1 != r.elements) {
            std::fprintf(stderr, "load failed\n");
            std::exit(1);
        }
        delete loaded;
        r.loadS = std::min(r.loadS, load.seconds);
        r.loadPeak = std::max(r.loadPeak, load.peakMiB);
        r.loadFaults = load.faults;

        QFile::remove(db3);
        sqlite3* db = nullptr;
        Check(sqlite3_open(db3.toUtf8().constData(), &db), db);
        Phase insert = Measure([&] {
            Check(sqlite3_exec(db, "CREATE TABLE el(id INTEGER PRIMARY KEY, name TEXT, class TEXT, parent INTEGER)",
                               nullptr, nullptr, nullptr), db);
            Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
            sqlite3_stmt* st = nullptr;
            Check(sqlite3_prepare_v2(db, "INSERT INTO el VALUES(?,?,?,?)", -1, &st, nullptr), db);
            for (size_t i = 0; i < rows.size(); ++i) {
                const QByteArray name = rows[i].name.toUtf8();
                const QByteArray cls = rows[i].cls.toUtf8();
                sqlite3_bind_int(st, 1, int(i));
                sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, cls.constData(), int(cls.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 4, rows[i].parent);
                Check(sqlite3_step(st), db);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        });
        sqlite3_close(db);
        r.insertS = std::min(r.insertS, insert.seconds);
        r.insertPeak = std::max(r.insertPeak, insert.peakMiB);
        r.dbBytes = QFileInfo(db3).size();

        TElement* rebuilt = nullptr;
        Phase select = Measure([&] {
            sqlite3* rdb = nullptr;
            Check(sqlite3_open(db3.toUtf8().constData(), &rdb), rdb);
            Check(sqlite3_exec(rdb, "BEGIN", nullptr, nullptr, nullptr), rdb);
            sqlite3_stmt* st = nullptr;
            Check(sqlite3_prepare_v2(rdb, "SELECT id, name, class, parent FROM el ORDER BY id", -1, &st, nullptr), rdb);
            std::vector<TElement*> byId;
            byId.reserve(rows.size());
            QByteArray lastClass;
            TElementClass cls = nullptr;
            ShortTextCache names;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const char* c = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                if (lastClass != c) {
                    lastClass = c;
                    cls = GetKavraClass(QString::fromUtf8(c));
                }
                TElement* e = cls->create();
                e->SetName(names.Text(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                      sqlite3_column_bytes(st, 1)));
                const int parent = sqlite3_column_int(st, 3);
                if (parent >= 0) static_cast<TEntity*>(byId[size_t(parent)])->AddElement(e);
                byId.push_back(e);
            }
            sqlite3_finalize(st);
            Check(sqlite3_exec(rdb, "COMMIT", nullptr, nullptr, nullptr), rdb);
            sqlite3_close(rdb);
            rebuilt = byId.empty() ? nullptr : byId[0];
        });
        delete rebuilt;
        r.selectS = std::min(r.selectS, select.seconds);
        r.selectPeak = std::max(r.selectPeak, select.peakMiB);
        r.selectFaults = select.faults;
        r.ratios.push_back(load.seconds / select.seconds);
    }

    const double n = double(r.elements);
    std::printf("\n%s: %ld elements\n", title, r.elements);
    bench::PrintSpread("ratio load / select-and-rebuild (CPU time)", bench::SpreadOf(r.ratios));
    std::printf("| what | s | elements/s | file bytes | peak MiB |\n|---|---|---|---|---|\n");
    std::printf("| KVR0 save | %.3f | %.0f | %lld | %.0f |\n", r.saveS, n / r.saveS, (long long)r.fileBytes, r.savePeak);
    std::printf("| SQLite insert | %.3f | %.0f | %lld | %.0f |\n", r.insertS, n / r.insertS, (long long)r.dbBytes, r.insertPeak);
    std::printf("| KVR0 load | %.3f | %.0f | | %.0f |\n", r.loadS, n / r.loadS, r.loadPeak);
    std::printf("| SQLite select and rebuild | %.3f | %.0f | | %.0f |\n", r.selectS, n / r.selectS, r.selectPeak);
    std::printf("(times are the best rounds'; their ratios: load / select %.2f, save / insert %.2f)\n",
                r.loadS / r.selectS, r.saveS / r.insertS);
    std::printf("minor page faults (last round): load %ld, select and rebuild %ld\n", r.loadFaults,
                r.selectFaults);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    RegisterProgramModules();
    QTemporaryDir dir;
    {
        std::unique_ptr<TOwnerEntity> flat(BuildFlat(1000000));
        Run("10^6 named elements under one entity", flat.get(), rounds, dir.path());
    }
    {
        std::unique_ptr<TOwnerEntity> nested(BuildNested(10000, 100));
        Run("10^4 entities with 100 named children each", nested.get(), rounds, dir.path());
    }
    return 0;
}
