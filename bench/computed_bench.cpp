// The values the record model computes from the stored columns, against
// SQLite computing the same sums with GROUP BY over the same rows, on the
// large sample unit (cmake --build build --target sample_unit_large):
//
//   bench_computed <plan.s3db of the large unit> [rounds]
//
// Every compartment is read into the record tree once, untimed, and kept.
// A round then times, on our side, for every storey its totals (stock in
// total and per hectare, stems, basal area, thinning and regeneration
// volumes), its share sum and its kind of measure; for every stand group
// its stand area from the storeys and its stocking; for every stand its
// stand land. The change clock is moved on before each round, so nothing
// kept from the round before is used: each round computes from scratch, as
// the peer does. The peer, in the same process on a copy of the same
// database, steps prepared statements that compute the same sums per
// storey, stand group and stand with GROUP BY and reads every result row.
// Both sides add their results into checksums that must agree (the integer
// sums exactly), or the run fails.
//
// Scope: the first figure is the computation alone, the compartments held
// in memory (their loading untimed); the second is what a user waits for:
// every compartment loaded from the plan database (every level, as the
// values read the whole tree below a compartment) and computed, one at a
// time.
#include "bench/benchfiles.h"
#include "bench/benchplan.h"
#include "bench/benchstats.h"

#include "forest/element/changeclock.h"
#include "forest/records/areas.h"
#include "forest/records/proposals.h"
#include "forest/records/records.h"
#include "forest/records/shares.h"
#include "forest/records/totals.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litereader.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// What both sides add up: exact integer sums and the floating-point area
// sums (compared to a hundredth of a hectare per thousand records).
struct TChecksum {
    qint64 stock = 0, stockHa = 0, stems = 0, thinning = 0, felling = 0, shares = 0, kinds = 0;
    double basal = 0, standArea = 0, stocking = 0, standLand = 0;
    qint64 storeys = 0, groups = 0, stands = 0;
};

// The storeys' sums, the stand groups' areas from their storeys and the
// stands' stand land, each with GROUP BY over the rows below. The kind of
// measure: 10 when the thinning volume is below the regeneration volume,
// else 11 when the thinning area exceeds the cleaning area by more than
// 0.005 ha, else 12 when there is a cleaning area above 0.005 ha, else 0.
const char* const kStoreySums = R"SQL(
select e.ID, coalesce(t.zas, 0), coalesce(t.zasha, 0), coalesce(t.kmenu, 0), coalesce(t.zakl, 0),
       coalesce(t.tv, 0), coalesce(t.tto, 0), coalesce(t.zast, 0),
       case when coalesce(t.tv, 0) < coalesce(t.tto, 0) then 10
            when coalesce(e.TV_P, 0) - coalesce(e.PRO_P, 0) > 0.005 then 11
            when coalesce(e.PRO_P, 0) > 0.005 then 12 else 0 end
from etaz e left join (
  select VAZBA, sum(DR_ZAS_CELK) zas, sum(DR_ZAS_HA) zasha, sum(POCET_KMENU) kmenu,
         sum(VYCETNI_ZAKLADNA) zakl, sum(DR_TV) tv, sum(DR_TO) tto, sum(ZAST) zast
  from drevina group by VAZBA) t on t.VAZBA = e.ID
)SQL";
const char* const kGroupAreas = R"SQL(
select s.ID, sum(e.ETAZ_PP),
       case when round(s.PSK_P, 2) > 0 then sum(e.ZAKM * e.ETAZ_PS) / round(s.PSK_P, 2) else 0 end
from ps s join etaz e on e.VAZBA = s.ID group by s.ID
)SQL";
const char* const kStandLand = "select VAZBA, sum(round(PSK_P, 2)) from ps group by VAZBA";

class TPeer {
public:
    explicit TPeer(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        for (const char* sql : {kStoreySums, kGroupAreas, kStandLand}) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) == SQLITE_OK) m_statements.push_back(s);
        }
    }
    ~TPeer()
    {
        for (sqlite3_stmt* s : m_statements) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    bool Ok() const { return m_statements.size() == 3; }

    TChecksum Run()
    {
        TChecksum c;
        sqlite3_stmt* s = m_statements[0];
        while (sqlite3_step(s) == SQLITE_ROW) {
            c.stock += sqlite3_column_int64(s, 1);
            c.stockHa += sqlite3_column_int64(s, 2);
            c.stems += sqlite3_column_int64(s, 3);
            c.basal += sqlite3_column_double(s, 4);
            c.thinning += sqlite3_column_int64(s, 5);
            c.felling += sqlite3_column_int64(s, 6);
            c.shares += sqlite3_column_int64(s, 7);
            c.kinds += sqlite3_column_int64(s, 8);
            ++c.storeys;
        }
        sqlite3_reset(s);
        s = m_statements[1];
        while (sqlite3_step(s) == SQLITE_ROW) {
            c.standArea += sqlite3_column_double(s, 1);
            c.stocking += sqlite3_column_double(s, 2);
            ++c.groups;
        }
        sqlite3_reset(s);
        s = m_statements[2];
        while (sqlite3_step(s) == SQLITE_ROW) {
            c.standLand += sqlite3_column_double(s, 1);
            ++c.stands;
        }
        sqlite3_reset(s);
        return c;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

template <class S, class F> void ForEach(S* set, F f)
{
    if (!set) return;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = set->At(i)) f(r);
}

TChecksum Ours(const std::vector<std::unique_ptr<TOddeleni>>& compartments)
{
    TChecksum c;
    for (const auto& odd : compartments)
        ForEach(odd->DilecMN(), [&](TDilec* d) {
            ForEach(d->PorostMN(), [&](TPorost* p) {
                c.standLand += PorostniPuda(p);
                ++c.stands;
                ForEach(p->PorostniSkupinaMN(), [&](TPorostniSkupina* s) {
                    if (s->EtazMN()->Count() == 0) return;  // the peer's join has no row for it
                    c.standArea += PSK_PzEtaz_PP(s);
                    c.stocking += Zakm_PSK(s);
                    ++c.groups;
                    ForEach(s->EtazMN(), [&](TEtaz* e) {
                        c.stock += Etaz_ZAS_CELK(e);
                        c.stockHa += Etaz_ZAS_HA(e);
                        c.stems += Etaz_POCET_KMENU(e);
                        c.basal += Etaz_VYCETNI_ZAKLADNA(e);
                        c.thinning += Etaz_TV(e);
                        c.felling += Etaz_TO(e);
                        c.shares += ZastoupeniDrevin(e);
                        c.kinds += DruhVykonu(e);
                        ++c.storeys;
                    });
                });
            });
        });
    return c;
}

bool Agree(const TChecksum& a, const TChecksum& b)
{
    const auto near
        = [](double x, double y, qint64 n) { return std::fabs(x - y) <= 0.01 * double(n) / 1000 + 0.01; };
    return a.stock == b.stock && a.stockHa == b.stockHa && a.stems == b.stems && a.thinning == b.thinning
        && a.felling == b.felling && a.shares == b.shares && a.kinds == b.kinds && a.storeys == b.storeys
        && a.groups == b.groups && a.stands == b.stands && near(a.standArea, b.standArea, a.groups)
        && near(a.standLand, b.standLand, a.stands)
        && std::fabs(a.stocking - b.stocking) <= 0.5 * double(a.groups)
        && std::fabs(a.basal - b.basal) <= 0.5 * double(a.storeys);
}

void Print(const char* who, const TChecksum& c)
{
    std::printf(
        "  %s: %lld storeys, %lld groups, %lld stands; stock %lld, per ha %lld, stems %lld, basal %.1f, "
        "thinning %lld, felling %lld, shares %lld, kinds %lld; stand area %.2f, stocking %.1f, stand land "
        "%.2f\n",
        who, static_cast<long long>(c.storeys), static_cast<long long>(c.groups),
        static_cast<long long>(c.stands), static_cast<long long>(c.stock), static_cast<long long>(c.stockHa),
        static_cast<long long>(c.stems), c.basal, static_cast<long long>(c.thinning),
        static_cast<long long>(c.felling), static_cast<long long>(c.shares), static_cast<long long>(c.kinds),
        c.standArea, c.stocking, c.standLand);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <plan.s3db of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    RegisterForestRecordClasses();

    bench::TUnitCopy unit(QString::fromLocal8Bit(argv[1]));
    TFOVR98VCL& m = *unit.module;
    const QString copy = unit.planPath;
    std::vector<std::unique_ptr<TOddeleni>> compartments;
    {
        TLiteReader reader(m.PlanConnection(), m.Edition());
        for (qint64 id : bench::CompartmentIds(m.PlanConnection()))
            compartments.push_back(reader.ReadCompartment(id, BezBarvy1));
    }
    std::printf("large unit: %zu compartments in memory\n", compartments.size());

    TPeer peer(copy.toStdString());
    if (!peer.Ok()) {
        std::fprintf(stderr, "the peer's statements do not prepare\n");
        return 1;
    }
    const TChecksum first = Ours(compartments);
    const TChecksum expected = peer.Run();
    Print("ours", first);
    Print("SQLite", expected);
    if (!Agree(first, expected)) {
        std::fprintf(stderr, "the two sides disagree\n");
        return 1;
    }

    std::vector<double> ratios, ours, theirs;
    TChecksum sink;
    for (int r = 0; r < rounds; ++r) {
        // Each side first in every other round.
        double a = 0, b = 0;
        const auto runOurs = [&] {
            NoteForestChange();
            a = bench::TimeCpuMs([&] { sink = Ours(compartments); });
        };
        const auto runPeer = [&] { b = bench::TimeCpuMs([&] { sink = peer.Run(); }); };
        if (r % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    bench::PrintSpread(
        "computed totals, shares, kinds of measure and areas / SQLite GROUP BY", bench::SpreadOf(ratios));
    std::printf("  ours %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(ours).median,
        bench::SpreadOf(theirs).median);
    // A value asked again with no change in between.
    const double again = bench::TimeCpuMs([&] { sink = Ours(compartments); });
    std::printf("  again without a change: ours %.1f ms\n", again);

    // The scope a user waits for: every compartment loaded (the values
    // read the whole tree below the compartment: every level is read) and
    // then computed, one compartment at a time.
    const std::vector<qint64> ids = bench::CompartmentIds(m.PlanConnection());
    compartments.clear();
    auto loadAndCompute = [&] {
        TChecksum total;
        TLiteReader reader(m.PlanConnection(), m.Edition());
        for (qint64 id : ids) {
            std::vector<std::unique_ptr<TOddeleni>> one;
            one.push_back(reader.ReadCompartment(id, BezBarvy1));
            const TChecksum c = Ours(one);
            total.stock += c.stock;
            total.storeys += c.storeys;
        }
        return total;
    };
    if (const TChecksum loaded = loadAndCompute();
        loaded.stock != expected.stock || loaded.storeys != expected.storeys) {
        std::fprintf(stderr, "loading and computing disagrees with SQLite\n");
        return 1;
    }
    ratios.clear();
    ours.clear();
    theirs.clear();
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        const auto runOurs = [&] { a = bench::TimeCpuMs([&] { sink = loadAndCompute(); }); };
        const auto runPeer = [&] { b = bench::TimeCpuMs([&] { peer.Run(); }); };
        if (r % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    bench::PrintSpread("the unit loaded and its values computed, as a user waits for them / SQLite GROUP BY",
        bench::SpreadOf(ratios));
    std::printf("  ours %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(ours).median,
        bench::SpreadOf(theirs).median);
    return sink.storeys == expected.storeys ? 0 : 1;
}
