// The forest record tree of a large unit against SQLite in the same run:
// building the tree (1,000 compartments, 3,000 sub-compartments, 30,000
// stands, stand groups and storeys, 100,000 species), finds by key, sorting
// 10^5 species by two columns, and the memory of the whole tree against the
// whole database of the same rows.
//
// Each round runs in a child process of its own (every round starts cold,
// on both sides), builds the tree and the database of exactly the same rows
// (every level, the same keys and values), reads both back (a sum over every
// species, so that neither side's work can be skipped) and frees both; the
// figures are the medians of the per-round ratios with their range.
//
// Memory: the tree's heap growth (malloc's bytes in use and its mapped
// blocks, which the shared machine's load does not disturb: the element
// pool's slabs and the table of reference numbers included) over the whole
// tree, every level and every set, per species row and against the pages of
// the in-memory database that holds the same rows. A file database with
// every stored column of every level (what a unit's tables hold for the
// same rows) is reported beside it.
//
// The tree is built the way a storage reader builds it: the rows of each
// compartment are handed to the plan builder (forest/storage/plan) through
// rows held in memory, one compartment at a time; only the builder's work is
// timed (putting the rows in memory is the peer's binding of values). The
// species may be kept packed (packedrows.h): `bench_records [rounds] [off]`
// builds every record at once, as before that store; the time and memory of
// touching every species afterwards are printed beside the build.
//
// A columnar prototype (typed arrays per table, a column made only when a
// row sets it, texts as numbers of distinct strings) is built from the same
// rows in every round: what a store of that kind would cost against both.
#include "bench/benchstats.h"
#include "bench/recordtree_bench.h"
#include "forest/records/records.h"
#include "forest/storage/plan/memoryrows.h"
#include "forest/storage/plan/packedrows.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QHash>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bytes the process's heap holds: malloc's chunks in use plus its mapped blocks.
long HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "SQLite: %s (%s)\n", err ? err : "?", sql);
        std::exit(1);
    }
}

long PragmaLong(sqlite3* db, const char* sql)
{
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    const long v = sqlite3_step(q) == SQLITE_ROW ? long(sqlite3_column_int64(q, 0)) : 0;
    sqlite3_finalize(q);
    return v;
}

// ---- the SQLite side: the same rows, prepared inserts in one transaction ----

struct SqlBuilder {
    sqlite3* db = nullptr;
    sqlite3_stmt *so = nullptr, *sd = nullptr, *sp = nullptr, *sg = nullptr, *se = nullptr, *sv = nullptr;
    sqlite3_int64 oid = 0, did = 0, pid = 0, gid = 0, eid = 0;

    static void Step(sqlite3_stmt* s)
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    void Prepare()
    {
        Exec(db, "CREATE TABLE odd(id INTEGER PRIMARY KEY, odd INTEGER)");
        Exec(db, "CREATE TABLE dil(id INTEGER PRIMARY KEY, vazba INTEGER, dil TEXT)");
        Exec(db, "CREATE TABLE por(id INTEGER PRIMARY KEY, vazba INTEGER, por TEXT)");
        Exec(db, "CREATE TABLE psk(id INTEGER PRIMARY KEY, vazba INTEGER, psk TEXT)");
        Exec(db, "CREATE TABLE etaz(id INTEGER PRIMARY KEY, vazba INTEGER, etaz TEXT, vek INTEGER)");
        Exec(db, "CREATE TABLE drv(id INTEGER PRIMARY KEY, vazba INTEGER, dr_zkr TEXT, zast INTEGER)");
        sqlite3_prepare_v2(db, "INSERT INTO odd(odd) VALUES(?)", -1, &so, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO dil(vazba, dil) VALUES(?, ?)", -1, &sd, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO por(vazba, por) VALUES(?, ?)", -1, &sp, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO psk(vazba, psk) VALUES(?, ?)", -1, &sg, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO etaz(vazba, etaz, vek) VALUES(?, ?, ?)", -1, &se, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO drv(vazba, dr_zkr, zast) VALUES(?, ?, ?)", -1, &sv, nullptr);
    }
    void Finish()
    {
        for (sqlite3_stmt* s : {so, sd, sp, sg, se, sv}) sqlite3_finalize(s);
    }
    void Compartment(int o)
    {
        sqlite3_bind_int(so, 1, o);
        Step(so);
        oid = sqlite3_last_insert_rowid(db);
    }
    void SubCompartment(char d)
    {
        const char dil[2] = {d, 0};
        sqlite3_bind_int64(sd, 1, oid);
        sqlite3_bind_text(sd, 2, dil, -1, SQLITE_TRANSIENT);
        Step(sd);
        did = sqlite3_last_insert_rowid(db);
    }
    void Stand(int p)
    {
        char por[12];
        std::snprintf(por, sizeof por, "%d", p);
        sqlite3_bind_int64(sp, 1, did);
        sqlite3_bind_text(sp, 2, por, -1, SQLITE_TRANSIENT);
        Step(sp);
        pid = sqlite3_last_insert_rowid(db);
    }
    void Group()
    {
        sqlite3_bind_int64(sg, 1, pid);
        sqlite3_bind_text(sg, 2, "1", -1, SQLITE_STATIC);
        Step(sg);
        gid = sqlite3_last_insert_rowid(db);
    }
    void Storey(int age)
    {
        sqlite3_bind_int64(se, 1, gid);
        sqlite3_bind_text(se, 2, "1", -1, SQLITE_STATIC);
        sqlite3_bind_int(se, 3, age);
        Step(se);
        eid = sqlite3_last_insert_rowid(db);
    }
    void Species(int s, int share)
    {
        sqlite3_bind_int64(sv, 1, eid);
        sqlite3_bind_text(sv, 2, bench::kCodes[s], -1, SQLITE_STATIC);
        sqlite3_bind_int(sv, 3, share);
        Step(sv);
    }
};

// ---- the tree through the plan builder ----

// The levels' rows of one compartment in memory, as a reader of a table set
// hands them to the builder.
class BenchRows : public TPlanMemoryRows {
public:
    QString TableName(TPlanLevel level) const override { return QString::fromLatin1(PlanLevel(level).name); }
    QString SourceKey() const override { return QStringLiteral("bench"); }
    TPlanFormat Format() const override { return TPlanFormat::Lite; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return true; }
    bool RowsReplayable() const override { return true; }
};

// Puts each compartment's rows in memory and builds the compartment from
// them, into the tree's compartment set; buildMs is the builder's CPU time.
struct PlanTreeBuilder {
    bench::Tree& t;
    BenchRows rows;
    double buildMs = 0;
    qint64 id = 0, odd = 0, dil = 0, por = 0, psk = 0, etaz = 0;

    explicit PlanTreeBuilder(bench::Tree& tree) : t(tree)
    {
        const QStringList idv {QStringLiteral("ID"), QStringLiteral("VAZBA")};
        rows.SetColumns(TPlanLevel::Oddeleni, idv + QStringList {QStringLiteral("ODD")});
        rows.SetColumns(TPlanLevel::Dilec, idv + QStringList {QStringLiteral("DIL")});
        rows.SetColumns(TPlanLevel::Porost, idv + QStringList {QStringLiteral("POR")});
        rows.SetColumns(TPlanLevel::Skupina, idv + QStringList {QStringLiteral("PSK")});
        rows.SetColumns(TPlanLevel::Etaz, idv + QStringList {QStringLiteral("ETAZ"), QStringLiteral("VEK")});
        rows.SetColumns(
            TPlanLevel::Drevina, idv + QStringList {QStringLiteral("DR_ZKR"), QStringLiteral("ZAST")});
        for (TPlanLevel l : {TPlanLevel::Prekryv, TPlanLevel::ZvlSt, TPlanLevel::Bezlesi,
                 TPlanLevel::JinyPozemek, TPlanLevel::Ostatni, TPlanLevel::Zalesneni, TPlanLevel::Poskozeni})
            rows.SetColumns(l, idv);
    }
    int Row(TPlanLevel level, qint64 parent, const char* key, const QVariant& value)
    {
        const int r = rows.AddRow(level);
        rows.Set(level, r, "ID", ++id);
        rows.Set(level, r, "VAZBA", parent);
        rows.Set(level, r, key, value);
        return r;
    }
    void Flush()
    {
        if (rows.RowCount(TPlanLevel::Oddeleni) == 0) return;
        rows.StandOnCompartment(0);
        std::unique_ptr<TOddeleni> c;
        buildMs += bench::TimeCpuMs([&] {
            c = TPlanBuilder(rows).BuildCompartment();
            t.compartments->AddElement(c.release());
        });
        rows.ClearRows();
    }
    void Compartment(int o)
    {
        Flush();
        Row(TPlanLevel::Oddeleni, 0, "ODD", o);
        odd = id;
    }
    void SubCompartment(char d)
    {
        Row(TPlanLevel::Dilec, odd, "DIL", QString(QChar(char16_t(d))));
        dil = id;
    }
    void Stand(int p)
    {
        Row(TPlanLevel::Porost, dil, "POR", QString::number(p));
        por = id;
    }
    void Group()
    {
        Row(TPlanLevel::Skupina, por, "PSK", QStringLiteral("1"));
        psk = id;
    }
    void Storey(int age)
    {
        const int r = Row(TPlanLevel::Etaz, psk, "ETAZ", QStringLiteral("1"));
        rows.Set(TPlanLevel::Etaz, r, "VEK", age);
        etaz = id;
    }
    void Species(int s, int share)
    {
        const int r = Row(TPlanLevel::Drevina, etaz, "DR_ZKR", QString::fromLatin1(bench::kCodes[s]));
        rows.Set(TPlanLevel::Drevina, r, "ZAST", share);
        ++t.species;
    }
};

// ---- the columnar prototype ----
// One table per level: the parent's row number, and the columns as typed
// arrays. A column exists only once some row sets it (then it holds every
// row; rows before read zero). Texts are numbers of distinct strings of the
// store (0: empty). A record object would be made from a row only when a
// script or a form touches it; nothing of that is needed to build or walk.
struct ColumnarStore {
    struct Table {
        std::vector<qint32> parent;
        std::vector<std::unique_ptr<std::vector<qint32>>> ints;    // by column number
        std::vector<std::unique_ptr<std::vector<quint32>>> texts;  // by text column number
        int rows = 0;
        int AddRow(qint32 parentRow)
        {
            parent.push_back(parentRow);
            for (auto& c : ints)
                if (c) c->push_back(0);
            for (auto& c : texts)
                if (c) c->push_back(0);
            return rows++;
        }
        template <class V>
        static V& Cell(std::vector<std::unique_ptr<std::vector<V>>>& cols, int col, int rows, int row)
        {
            if (int(cols.size()) <= col) cols.resize(size_t(col) + 1);
            if (!cols[size_t(col)]) cols[size_t(col)] = std::make_unique<std::vector<V>>(size_t(rows), V(0));
            return (*cols[size_t(col)])[size_t(row)];
        }
        void SetInt(int col, int row, qint32 v) { Cell(ints, col, rows, row) = v; }
        void SetText(int col, int row, quint32 v) { Cell(texts, col, rows, row) = v; }
        qint32 Int(int col, int row) const
        {
            return col < int(ints.size()) && ints[size_t(col)] ? (*ints[size_t(col)])[size_t(row)] : 0;
        }
        long Bytes() const
        {
            long b = long(parent.capacity() * sizeof(qint32));
            for (const auto& c : ints)
                if (c) b += long(c->capacity() * sizeof(qint32));
            for (const auto& c : texts)
                if (c) b += long(c->capacity() * sizeof(quint32));
            return b;
        }
    };
    Table odd, dil, por, psk, etaz, drv;
    QHash<QString, quint32> textIds;
    std::vector<QString> textsById {QString()};

    quint32 Text(const QString& s)
    {
        if (s.isEmpty()) return 0;
        auto it = textIds.constFind(s);
        if (it != textIds.constEnd()) return *it;
        const quint32 id = quint32(textsById.size());
        textsById.push_back(s);
        textIds.insert(s, id);
        return id;
    }
};

// Column numbers of the prototype's tables (the key first).
enum { kKey = 0, kValue = 1 };

struct ColumnarBuilder {
    ColumnarStore& s;
    int o = -1, d = -1, p = -1, g = -1, e = -1;
    void Compartment(int n)
    {
        o = s.odd.AddRow(-1);
        s.odd.SetInt(kKey, o, n);
    }
    void SubCompartment(char c)
    {
        d = s.dil.AddRow(o);
        s.dil.SetText(kKey, d, s.Text(QString(QChar(char16_t(c)))));
    }
    void Stand(int n)
    {
        p = s.por.AddRow(d);
        s.por.SetText(kKey, p, s.Text(QString::number(n)));
    }
    void Group()
    {
        g = s.psk.AddRow(p);
        s.psk.SetText(kKey, g, s.Text(QStringLiteral("1")));
    }
    void Storey(int age)
    {
        e = s.etaz.AddRow(g);
        s.etaz.SetText(kKey, e, s.Text(QStringLiteral("1")));
        s.etaz.SetInt(kValue, e, age);
    }
    void Species(int k, int share)
    {
        const int r = s.drv.AddRow(e);
        s.drv.SetText(kKey, r, s.Text(QString::fromLatin1(bench::kCodes[k])));
        s.drv.SetInt(kValue, r, share);
    }
};

// ---- reading back: the sum over every species ----

long TreeSum(TOddeleniMN* compartments)
{
    long sum = 0;
    for (int o = 0; o < compartments->Count(); ++o) {
        TDilecMN* dil = compartments->At(o)->DilecMN();
        for (int d = 0; d < dil->Count(); ++d) {
            TPorostMN* por = dil->At(d)->PorostMN();
            for (int p = 0; p < por->Count(); ++p) {
                TPorostniSkupinaMN* psk = por->At(p)->PorostniSkupinaMN();
                for (int g = 0; g < psk->Count(); ++g) {
                    TEtazMN* et = psk->At(g)->EtazMN();
                    for (int e = 0; e < et->Count(); ++e) {
                        TEtaz* storey = et->At(e);
                        sum += storey->m_c.FVEK;
                        TDrevinaMN* drv = storey->DrevinaMN();
                        for (int s = 0; s < drv->Count(); ++s)
                            sum += drv->At(s)->m_c.FZAST + !drv->At(s)->DR_ZKR().isEmpty();
                    }
                }
            }
        }
    }
    return sum;
}

long SqlSum(sqlite3* db)
{
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT (SELECT sum(vek) FROM etaz) + (SELECT sum(zast + (length(dr_zkr) > 0)) FROM drv)", -1, &q,
        nullptr);
    const long v = sqlite3_step(q) == SQLITE_ROW ? long(sqlite3_column_int64(q, 0)) : -1;
    sqlite3_finalize(q);
    return v;
}

long ColumnarSum(const ColumnarStore& s)
{
    long sum = 0;
    for (int e = 0; e < s.etaz.rows; ++e) sum += s.etaz.Int(kValue, e);
    const auto& keys = *s.drv.texts[kKey];
    for (int r = 0; r < s.drv.rows; ++r)
        sum += s.drv.Int(kValue, r) + !s.textsById[keys[size_t(r)]].isEmpty();
    return sum;
}

// ---- the whole database with every stored column, in a file ----

// Every record of the tree (sets left out) with its parent's row number,
// written to a file database whose tables hold every stored column of
// their level; the file's size.
long FullDatabaseBytes(TOddeleniMN* compartments)
{
    const char* path = "/tmp/dx_records_bench_full.s3db";
    std::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    Exec(db, "BEGIN");
    struct Level {
        std::vector<const TColumnDef*> cols;
        sqlite3_stmt* insert = nullptr;
    };
    QHash<TElementClass, Level*> levels;
    std::vector<std::unique_ptr<Level>> owned;
    auto levelOf = [&](TElement* rec) -> Level* {
        TElementClass cls = &rec->ClassType();
        if (Level* l = levels.value(cls)) return l;
        owned.push_back(std::make_unique<Level>());
        Level* l = owned.back().get();
        QString create
            = QStringLiteral("CREATE TABLE t%1(id INTEGER PRIMARY KEY, vazba INTEGER").arg(levels.size());
        QString insert = QStringLiteral("INSERT INTO t%1 VALUES(NULL, ?").arg(levels.size());
        for (const TColumnRef& r : ColumnsOf(cls)) {
            if (r.def->flags & (kColAlias | kColReadOnly)) continue;
            l->cols.push_back(r.def);
            create += QStringLiteral(", c%1").arg(l->cols.size())
                + (r.def->typ == TColTyp::Text ? QStringLiteral(" TEXT") : QStringLiteral(" NUMERIC"));
            insert += QStringLiteral(", ?");
        }
        Exec(db, (create + QStringLiteral(")")).toUtf8().constData());
        sqlite3_prepare_v2(db, (insert + QStringLiteral(")")).toUtf8().constData(), -1, &l->insert, nullptr);
        levels.insert(cls, l);
        return l;
    };
    std::function<void(TEntity*, sqlite3_int64)> walk = [&](TEntity* set, sqlite3_int64 parent) {
        for (int i = 0; i < set->Count(); ++i) {
            auto* rec = dynamic_cast<TObecnyLesniPrvek*>(set->Get(i));
            if (!rec) continue;
            Level* l = levelOf(rec);
            sqlite3_bind_int64(l->insert, 1, parent);
            for (size_t k = 0; k < l->cols.size(); ++k) {
                const TColumnDef* c = l->cols[k];
                const TPropValue v = dx::detail::ReadColumn(rec, TableOfColumn(c), c);
                if (c->typ == TColTyp::Text) {
                    const QByteArray t = PropValueString(v).toUtf8();
                    sqlite3_bind_text(l->insert, int(k) + 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                } else if (c->typ == TColTyp::Dbl) {
                    sqlite3_bind_double(l->insert, int(k) + 2, PropValueFloat(v));
                } else {
                    sqlite3_bind_int64(l->insert, int(k) + 2, PropValueOrdinal(v));
                }
            }
            sqlite3_step(l->insert);
            sqlite3_reset(l->insert);
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (int c = 0; c < rec->Count(); ++c)
                if (auto* childSet = dynamic_cast<TLesniMnozina*>(rec->Get(c))) walk(childSet, id);
        }
    };
    walk(compartments, 0);
    for (auto& l : owned) sqlite3_finalize(l->insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
    long bytes = 0;
    if (FILE* f = std::fopen(path, "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }
    std::remove(path);
    return bytes;
}

struct RoundResult {
    double treeMs, treeTouchMs, treeFreeMs, sqlMs, sqlFreeMs, colMs;
    long treeBytes, treeTouchedBytes, sqlBytes, colBytes, fullFileBytes;
    bench::TreeRows rows;
    bool agree;
};

// One round: the tree, then the same rows in SQLite and in the columnar
// prototype, each built, measured, read back and freed.
RoundResult RunRound(bool withFullFile)
{
    RoundResult res {};
    // The tree.
    const long heap0 = HeapBytes();
    auto tree = std::make_unique<bench::Tree>();
    {
        PlanTreeBuilder builder(*tree);
        bench::WalkTreeRows(builder);
        builder.Flush();
        res.treeMs = builder.buildMs;
    }
    res.treeBytes = HeapBytes() - heap0;
    // The sum touches every species: packed ones are made into records.
    long treeSum = 0;
    res.treeTouchMs = bench::TimeCpuMs([&] { treeSum = TreeSum(tree->compartments.get()); });
    res.treeTouchedBytes = HeapBytes() - heap0;
    if (withFullFile) res.fullFileBytes = FullDatabaseBytes(tree->compartments.get());
    res.treeFreeMs = bench::TimeCpuMs([&] { tree.reset(); });

    // The same rows in SQLite.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    SqlBuilder sb {db};
    sb.Prepare();
    res.sqlMs = bench::TimeCpuMs([&] {
        Exec(db, "BEGIN");
        res.rows = bench::WalkTreeRows(sb);
        Exec(db, "COMMIT");
    });
    sb.Finish();
    res.sqlBytes = PragmaLong(db, "PRAGMA page_count") * PragmaLong(db, "PRAGMA page_size");
    const long sqlSum = SqlSum(db);
    res.sqlFreeMs = bench::TimeCpuMs([&] { sqlite3_close(db); });

    // The same rows in the columnar prototype.
    auto store = std::make_unique<ColumnarStore>();
    res.colMs = bench::TimeCpuMs([&] {
        ColumnarBuilder cb {*store};
        bench::WalkTreeRows(cb);
    });
    res.colBytes = long(store->textsById.capacity() * sizeof(QString)) + long(store->textIds.capacity()) * 32;
    for (const auto* t : {&store->odd, &store->dil, &store->por, &store->psk, &store->etaz, &store->drv})
        res.colBytes += t->Bytes();
    const long colSum = ColumnarSum(*store);
    res.agree = treeSum == sqlSum && colSum == sqlSum;
    if (!res.agree)
        std::fprintf(stderr, "sums: tree %ld, SQLite %ld, columnar %ld\n", treeSum, sqlSum, colSum);
    return res;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterForestRecordClasses();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool packed = !(argc > 2 && std::strcmp(argv[2], "off") == 0);
    SetPlanPacking(packed);
    // What the builder tells (the columns the bench's tables lack) is not
    // the bench's business.
    dx::ui::HeadlessUi quiet;
    const dx::ui::ScopedUi quietScope(quiet);

    // ---- building the tree, rounds ----
    std::vector<double> buildRatio, treeFreeAll, sqlFreeAll, colBuildRatio, treeMsAll, sqlMsAll, colMsAll;
    std::vector<double> treeBytesPerRow, sqlBytesPerRow, colBytesPerRow, memRatio;
    std::vector<double> touchedBytesPerRow, touchMsAll, buildTouchRatio;
    bench::TreeRows rows;
    long fullFileBytes = 0;
    for (int r = 0; r < rounds; ++r) {
        // Each round runs in a child process of its own, so that every round
        // starts cold on both sides: what the first tree of a process grows
        // (the heap, the program's element pool, the table of reference
        // numbers) is counted in every round, and nothing a round freed is
        // there for the next one.
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const RoundResult res = RunRound(r == 0);
            const ssize_t w = write(fds[1], &res, sizeof res);
            _exit(w == ssize_t(sizeof res) ? 0 : 1);
        }
        close(fds[1]);
        RoundResult res {};
        const ssize_t got = read(fds[0], &res, sizeof res);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got != ssize_t(sizeof res) || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !res.agree) {
            std::fprintf(stderr, "round %d failed (the sides disagree or the child ended badly)\n", r);
            return 1;
        }
        rows = res.rows;
        if (r == 0) fullFileBytes = res.fullFileBytes;
        buildRatio.push_back(res.treeMs / res.sqlMs);
        treeFreeAll.push_back(res.treeFreeMs);
        sqlFreeAll.push_back(res.sqlFreeMs);
        colBuildRatio.push_back(res.colMs / res.sqlMs);
        treeMsAll.push_back(res.treeMs);
        sqlMsAll.push_back(res.sqlMs);
        colMsAll.push_back(res.colMs);
        treeBytesPerRow.push_back(double(res.treeBytes) / rows.species);
        touchedBytesPerRow.push_back(double(res.treeTouchedBytes) / rows.species);
        touchMsAll.push_back(res.treeTouchMs);
        buildTouchRatio.push_back((res.treeMs + res.treeTouchMs) / res.sqlMs);
        sqlBytesPerRow.push_back(double(res.sqlBytes) / rows.species);
        colBytesPerRow.push_back(double(res.colBytes) / rows.species);
        memRatio.push_back(double(res.treeBytes) / double(res.sqlBytes));
    }

    // ---- 10^5 finds by key, rounds ----
    const int n = 100000;
    std::vector<double> findRatio, sortRatio;
    std::mt19937 rng(7);
    for (int r = 0; r < rounds; ++r) {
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
        std::vector<QString> keys;
        std::vector<QByteArray> sqlKeys;
        for (int i = 0; i < n; ++i) {
            keys.push_back(QStringLiteral("k%1").arg(int(rng() % unsigned(n))));
            sqlKeys.push_back((QStringLiteral("DREV ") + keys.back()).toUtf8());
        }
        keyed.prvekDleJmena(keys[0]);  // the index is built on the first find
        int hits = 0, sqlHits = 0;
        const double findMs = bench::TimeCpuMs([&] {
            for (const QString& k : keys) hits += keyed.prvekDleJmena(k) != nullptr;
        });
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(kdb, "SELECT id FROM k WHERE name = ? COLLATE NOCASE", -1, &q, nullptr);
        const double sqlFindMs = bench::TimeCpuMs([&] {
            for (const QByteArray& k : sqlKeys) {
                sqlite3_bind_text(q, 1, k.constData(), int(k.size()), SQLITE_STATIC);
                sqlHits += sqlite3_step(q) == SQLITE_ROW;
                sqlite3_reset(q);
            }
        });
        sqlite3_finalize(q);
        if (hits != n || sqlHits != n) {
            std::fprintf(stderr, "finds missed: %d, %d of %d\n", hits, sqlHits, n);
            return 1;
        }
        findRatio.push_back(findMs / sqlFindMs);

        // ---- sorting 10^5 species by two columns: the same values on both sides ----
        Exec(kdb, "CREATE TABLE s(id INTEGER PRIMARY KEY, dr_zkr TEXT, zast INTEGER)");
        Exec(kdb, "BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(kdb, "INSERT INTO s(dr_zkr, zast) VALUES(?, ?)", -1, &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            const char* code = bench::kCodes[rng() % 8];
            const int share = int(rng() % 100);
            TDrevina* d = keyed.At(i);
            d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QString::fromLatin1(code));
            d->SetPropertyLongIntByName(QStringLiteral("ZAST"), share);
            sqlite3_bind_text(ins, 1, code, -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 2, share);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        Exec(kdb, "COMMIT");
        const double sortMs = bench::TimeCpuMs([&] {
            keyed.setridPodlePropertyLongInt(QStringLiteral("ZAST"), true);
            keyed.setridPodlePropertyString(QStringLiteral("DR_ZKR"), true);  // stable: ZAST within a code
        });
        long sqlOrder = 0, treeOrder = 0;
        const double sqlSortMs = bench::TimeCpuMs([&] {
            sqlite3_prepare_v2(kdb, "SELECT zast FROM s ORDER BY dr_zkr, zast", -1, &q, nullptr);
            for (long i = 0; sqlite3_step(q) == SQLITE_ROW; ++i) sqlOrder += i * sqlite3_column_int(q, 0);
            sqlite3_finalize(q);
        });
        for (int i = 0; i < n; ++i) treeOrder += long(i) * keyed.At(i)->m_c.FZAST;
        if (treeOrder != sqlOrder) {
            std::fprintf(stderr, "the orders differ\n");
            return 1;
        }
        sortRatio.push_back(sortMs / sqlSortMs);
        sqlite3_close(kdb);
    }

    std::printf(
        "rows: %d compartments, %d sub-compartments, %d stands, %d stand groups, %d storeys, %d species "
        "(%d in all)\n",
        rows.compartments, rows.subCompartments, rows.stands, rows.groups, rows.storeys, rows.species,
        rows.Rows());
    std::printf("species %s\n", packed ? "kept packed until touched" : "made into records at once (off)");
    bench::PrintSpread("build tree / SQLite inserts of the same rows", bench::SpreadOf(buildRatio));
    bench::PrintSpread(
        "build tree and touch every species / SQLite inserts", bench::SpreadOf(buildTouchRatio));
    bench::PrintSpread("build columnar prototype / SQLite inserts", bench::SpreadOf(colBuildRatio));
    std::printf(
        "  CPU ms (median): tree %.1f, SQLite %.1f, columnar %.1f; freeing the tree %.1f, closing the "
        "database %.1f\n",
        bench::SpreadOf(treeMsAll).median, bench::SpreadOf(sqlMsAll).median, bench::SpreadOf(colMsAll).median,
        bench::SpreadOf(treeFreeAll).median, bench::SpreadOf(sqlFreeAll).median);
    bench::PrintSpread("whole tree, bytes per species row", bench::SpreadOf(treeBytesPerRow));
    bench::PrintSpread(
        "whole tree with every species touched, bytes per species row", bench::SpreadOf(touchedBytesPerRow));
    std::printf("  touching every species: %.1f CPU ms (median)\n", bench::SpreadOf(touchMsAll).median);
    bench::PrintSpread(
        "whole in-memory database of the same rows, bytes per species row", bench::SpreadOf(sqlBytesPerRow));
    bench::PrintSpread("whole tree / whole in-memory database", bench::SpreadOf(memRatio));
    bench::PrintSpread("columnar prototype, bytes per species row", bench::SpreadOf(colBytesPerRow));
    std::printf(
        "whole database file with every stored column of every level: %.1f MB, %.0f bytes per species row\n",
        fullFileBytes / 1e6, double(fullFileBytes) / rows.species);
    {
        // The same store with every stored column of every level held dense
        // (a typed array per column whether set or not; texts as 4-byte numbers).
        auto rowBytes = [](TElementClass cls) {
            long b = 4;  // the parent's row
            for (const TColumnRef& r : ColumnsOf(cls)) {
                if (r.def->flags & (kColAlias | kColReadOnly)) continue;
                b += r.def->typ == TColTyp::Dbl ? 8 : r.def->typ == TColTyp::Bool ? 1 : 4;
            }
            return b;
        };
        const double dense = double(rowBytes(&TOddeleni::StaticClass()) * rows.compartments
            + rowBytes(&TDilec::StaticClass()) * rows.subCompartments
            + rowBytes(&TPorost::StaticClass()) * rows.stands
            + rowBytes(&TPorostniSkupina::StaticClass()) * rows.groups
            + rowBytes(&TEtaz::StaticClass()) * rows.storeys
            + rowBytes(&TDrevina::StaticClass()) * rows.species);
        std::printf("columnar with every stored column dense: %.0f bytes per species row (species rows %ld "
                    "bytes each)\n",
            dense / rows.species, rowBytes(&TDrevina::StaticClass()));
    }
    bench::PrintSpread("10^5 finds by key / SQLite indexed lookups", bench::SpreadOf(findRatio));
    bench::PrintSpread("sort 10^5 species by 2 columns / SQLite ORDER BY", bench::SpreadOf(sortRatio));
    return 0;
}
