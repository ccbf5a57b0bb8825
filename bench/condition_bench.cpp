// Evaluating a compiled condition over many elements against SQLite
// scanning an in-memory table of the same rows, in the same run; each round
// times both by process CPU time.
#include "bench/benchstats.h"
#include "core/model/entity.h"
#include "core/model/registry.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <QCoreApplication>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

// A small element with a published float and a published text.
class TBenchStand : public TOwnerElement {
    KAVRA_CLASS(TBenchStand, TOwnerElement)
public:
    // Publishes the two fields under names through getter and setter lambdas; the condition text
    // compiled in main refers to them as AREA and KIND.
    static void DescribeClass(TClassBuilder<TBenchStand>& b)
    {
        b.prop("Area", [](TBenchStand* e) { return e->area; }, [](TBenchStand* e, double v) { e->area = v; });
        b.prop("Kind", [](TBenchStand* e) { return e->kind; }, [](TBenchStand* e, const QString& v) { e->kind = v; });
    }
    double area = 0;
    QString kind;
};
KAVRA_IMPLEMENT(TBenchStand, "Bench")

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = 100000;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const char* kinds[] = {"X", "Y", "Z", "XX"};

    // The fixed seed gives the same sequence of rows in each run, so match counts can be compared
    // between runs of the same build.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> areaDist(0.0, 40.0);
    std::uniform_int_distribution<int> kindDist(0, 3);
    std::vector<std::unique_ptr<TBenchStand>> stands;
    stands.reserve(n);

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (AREA REAL, KIND TEXT)", nullptr, nullptr, nullptr);
    // One transaction spans all the inserts; otherwise each INSERT would be a transaction of its
    // own and filling the table would take longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &ins, nullptr);
    // Each pass draws one area and one kind and stores them on both sides, so element i and the
    // i-th inserted row hold equal values.
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<TBenchStand>();
        s->area = areaDist(rng);
        const char* kind = kinds[kindDist(rng)];
        s->kind = QString::fromLatin1(kind);
        sqlite3_bind_double(ins, 1, s->area);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds here because
        // the kinds are string literals.
        sqlite3_bind_text(ins, 2, kind, -1, SQLITE_STATIC);
        sqlite3_step(ins);
        // A stepped statement must be reset before new values can be bound to it in the next pass.
        sqlite3_reset(ins);
        stands.push_back(std::move(s));
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    // Compiled once, outside the timing, from the same expression as the SQL below. With areas
    // uniform over 0 to 40 and four equally likely kinds, about 0.75 * 0.25 of the rows match,
    // some 18750 of 100000.
    std::unique_ptr<TCondition> condition(CreateCondition(QStringLiteral("(AREA > 10) AND (KIND = 'X')")));
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE (AREA > 10) AND (KIND = 'X')", -1, &query, nullptr);

    // Each round times both sides by process CPU time and yields one ratio.
    std::vector<double> condMs, sqlMs, ratios;
    long condCount = 0, sqlCount = 0;
    for (int r = 0; r < rounds; ++r) {
        condMs.push_back(bench::TimeCpuMs([&] {
            long count = 0;
            for (const auto& s : stands)
                if (IsConditionTrue(s.get(), condition.get())) ++count;
            condCount = count;
        }));
        sqlMs.push_back(bench::TimeCpuMs([&] {
            // Rewinds the statement left on its result row by the previous round, so the step
            // scans the table again.
            sqlite3_reset(query);
            if (sqlite3_step(query) == SQLITE_ROW) sqlCount = sqlite3_column_int64(query, 0);
        }));
        ratios.push_back(condMs.back() / sqlMs.back());
    }
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(query);
    sqlite3_close(db);

    bench::PrintSpread("ratio condition / SQLite", bench::SpreadOf(ratios));
    std::printf("rows: %d, matches: condition %ld, SQLite %ld\n", n, condCount, sqlCount);
    const bench::Spread c = bench::SpreadOf(condMs), q = bench::SpreadOf(sqlMs);
    // Milliseconds times 1e6 are nanoseconds, so a median of 2 ms over 100000 rows prints as 20.0
    // ns/row.
    std::printf("condition: median %.3f ms (%.3f to %.3f), %.1f ns/row\n", c.median, c.low, c.high, c.median * 1e6 / n);
    std::printf("SQLite:    median %.3f ms (%.3f to %.3f), %.1f ns/row\n", q.median, q.low, q.high, q.median * 1e6 / n);
    // The counts are those of the last round; a mismatch makes the run fail.
    return condCount == sqlCount ? 0 : 1;
}
