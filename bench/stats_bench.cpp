// The age-class statistic against SQLite computing the same sums with
// GROUP BY, on the large sample unit (cmake --build build --target
// sample_unit_large):
//
//   bench_stats <data root of the large unit, e.g. build/data-large> [rounds] [whole]
//
// With "whole" the runs read every compartment whole instead of what the
// statistics read (the figures of a run without read plans).
//
// Two figures, each the median of the rounds' ratios:
//   - the statistic's own work: every compartment is read from the unit's
//     source once, untimed, and kept; a round feeds all of them into fresh
//     age-class and rotation sets and completes the normal areas;
//   - the whole run as a user starts it (ProvedStatistiky): every
//     compartment loaded through the unit data set, fed, completed, and the
//     two tables written into "vypocty"; beside it the same walk over the
//     unit without the statistic, to show what the loading takes.
// The peer, in the same process on the same plan database, steps three
// prepared GROUP BY statements giving the same sums (the storey area per
// age class, the spruce heights, site indexes and areas per age class, the
// storey area per pair of periods) and reads every row. Before timing, the
// class and period areas of both sides must agree to a millionth of a
// hectare and the spruce areas to the hundredths the species areas are
// rounded to, or the run fails. Each side goes first in every other round.
//
// A third figure: the whole set of statistics (every set of forest/stats,
// 18 sets writing 17 tables) as a user starts it, against SQLite statements
// giving the same rows and sums (the sums of each table per key, the rows of
// each list with their designations, every column read), checked to agree
// before timing.
//
// The unit is copied first: opening it adds the module's link indexes.
#include "bench/benchstats.h"
#include "bench/benchunit.h"

#include "forest/records/records.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/fellingvolumes.h"
#include "forest/stats/increments.h"
#include "forest/stats/orglevels.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/standcategories.h"
#include "forest/stats/standprotection.h"
#include "forest/stats/storeylists.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct TSums {
    std::map<int, double> classArea;  // class 1 to 30
    std::map<int, double> spruceArea;
    std::map<std::pair<int, int>, double> periodArea;
    double spruceHeight = 0;  // area x height over all classes
};

class TPeer {
public:
    explicit TPeer(const QString& plan)
    {
        if (sqlite3_open_v2(plan.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        const char* sql[]
            = {"select min((VEK + 9) / 10, 30), sum(ETAZ_PP) from etaz where (VEK + 9) / 10 > 0 group by 1",
                "select min((e.VEK + 9) / 10, 30), sum(e.ETAZ_PP * d.ZAST / 100.0), "
                "sum(e.ETAZ_PP * d.ZAST / 100.0 * d.VYSKA), sum(e.ETAZ_PP * d.ZAST / 100.0 * d.BON_A) "
                "from drevina d join etaz e on d.VAZBA = e.ID "
                "where trim(d.DR_ZKR) = 'SM' and (e.VEK + 9) / 10 > 0 group by 1",
                "select coalesce(OBMYTI, 0), coalesce(OBN_DOBA, 0), sum(ETAZ_PP) from etaz group by 1, 2"};
        for (const char* s : sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, s, -1, &st, nullptr) != SQLITE_OK) return;
            m_st.push_back(st);
        }
    }
    ~TPeer()
    {
        for (sqlite3_stmt* st : m_st) sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    bool Ok() const { return m_st.size() == 3; }
    TSums Run()
    {
        TSums s;
        while (sqlite3_step(m_st[0]) == SQLITE_ROW)
            s.classArea[sqlite3_column_int(m_st[0], 0)] = sqlite3_column_double(m_st[0], 1);
        sqlite3_reset(m_st[0]);
        while (sqlite3_step(m_st[1]) == SQLITE_ROW) {
            s.spruceArea[sqlite3_column_int(m_st[1], 0)] = sqlite3_column_double(m_st[1], 1);
            s.spruceHeight += sqlite3_column_double(m_st[1], 2);
        }
        sqlite3_reset(m_st[1]);
        while (sqlite3_step(m_st[2]) == SQLITE_ROW)
            s.periodArea[{sqlite3_column_int(m_st[2], 0), sqlite3_column_int(m_st[2], 1)}]
                = sqlite3_column_double(m_st[2], 2);
        sqlite3_reset(m_st[2]);
        return s;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_st;
};

// Our sums, read from the sets before the completion folds the classes.
TSums Feed(const std::vector<std::unique_ptr<TOddeleni>>& compartments, bool complete)
{
    TPlochyVEK_STMN vek;
    TPlochyObmytObnDobaMN obmyti;
    vek.ProvadetVypocet = obmyti.ProvadetVypocet = true;
    for (const auto& c : compartments) {
        vek.SetInputOddeleni(c.get());
        vek.PripoctiOddeleni();
        obmyti.SetInputOddeleni(c.get());
        obmyti.PripoctiOddeleni();
    }
    TSums s;
    for (int q = 1; q <= vek.Count(); ++q) {
        const TPlochyVEK_ST* item = vek.Trida(q);
        if (item->nPlocha1 > 0) s.classArea[q] = item->nPlocha1;
        if (item->plochaProVysku > 0) s.spruceArea[q] = item->plochaProVysku;
        s.spruceHeight += item->PrumVyska;
    }
    for (int i = 0; i < obmyti.Count(); ++i) {
        auto* item = dynamic_cast<TPlochyObmytObnDoba*>(obmyti.Get(i));
        s.periodArea[{item->nObmyti, item->nObnDoba}] = item->nPlocha;
    }
    if (complete) obmyti.DoplnNormalituDoPlochyVEK_ST(&vek);
    return s;
}

bool Agree(const TSums& ours, const TSums& peer, size_t spruceRows)
{
    auto same = [](const auto& a, const auto& b, double tolerance) {
        if (a.size() != b.size()) return false;
        for (const auto& [k, v] : a) {
            const auto it = b.find(k);
            if (it == b.end() || std::fabs(it->second - v) > tolerance) return false;
        }
        return true;
    };
    // Species areas are rounded to hundredths with the remainder given to
    // the largest species: at most a hundredth per species row apart.
    return same(ours.classArea, peer.classArea, 1e-6) && same(ours.periodArea, peer.periodArea, 1e-6)
        && same(ours.spruceArea, peer.spruceArea, 0.01 * double(spruceRows) + 1e-6);
}

// The whole set of statistics against SQLite statements giving the same
// rows: the sums of every statistic's table (storey areas per age class and
// per pair of periods, stock and dry volume per species) and the rows of
// every list (seed stands, storeys and species by age stage), each list a
// statement joining the levels down to its rows with their designations.
class TSetPeer {
public:
    // The land of every stand: stand groups, non-forest land, other land,
    // other areas.
    static constexpr const char* kLand
        = " left join (select VAZBA, sum(PSK_P) a from ps group by 1) s on s.VAZBA = p.ID"
          " left join (select VAZBA, sum(BZL_P) a from bezlesi group by 1) b on b.VAZBA = p.ID"
          " left join (select VAZBA, sum(JP_P) a from jine_poz group by 1) j on j.VAZBA = p.ID"
          " left join (select VAZBA, sum(OST_P) a from ost_poz group by 1) o on o.VAZBA = p.ID";
    // The first land record of every stand: its stand groups, else its
    // non-forest land, else its other land.
    static constexpr const char* kFirstLand
        = "with land as (select VAZBA, NPP_KOD, EVL_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, CHKO_KOD, 1 as k"
          " from ps union all select VAZBA, NPP_KOD, EVL_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, CHKO_KOD, 2"
          " from bezlesi union all select VAZBA, NPP_KOD, EVL_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, "
          "CHKO_KOD, 3"
          " from jine_poz), first as (select * from land l where l.k = (select min(k) from land m"
          " where m.VAZBA = l.VAZBA) group by VAZBA) ";
    static constexpr const char* kChain
        = " from etaz e join ps s on e.VAZBA = s.ID join porost p on s.VAZBA = p.ID"
          " join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID";
    explicit TSetPeer(const QString& plan)
    {
        if (sqlite3_open_v2(plan.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        const QString chain = QString::fromLatin1(kChain);
        const QString many
            = QStringLiteral(" e.VAZBA in (select VAZBA from etaz group by VAZBA having count(*) > 1)");
        const QString rows
            = QStringLiteral("select o.ODD, d.DIL, p.POR, s.PSK, e.ETAZ, s.PSK_P, e.ETAZ_PS, e.VEK") + chain;
        // One row per protection code of the first land record of a stand.
        QStringList protection;
        for (const char* code : {"NPP_KOD", "EVL_KOD", "NPR_KOD", "PR_KOD", "PO_KOD", "SCHU_KOD", "CHKO_KOD"})
            protection << QStringLiteral(
                " union all select p.ODD, p.DIL, p.POR, f.%1 from first f join porost p "
                "on p.ID = f.VAZBA where cast(f.%1 as integer) > 0")
                              .arg(QLatin1String(code));
        const QStringList sql {
            // Sums: the storey area of the age classes, the areas per pair of
            // periods, the stock and the dry volume per species.
            QStringLiteral("select sum(ETAZ_PP) from etaz where (VEK + 9) / 10 > 0"),
            QStringLiteral(
                "select coalesce(OBMYTI, 0), coalesce(OBN_DOBA, 0), sum(ETAZ_PP) from etaz group by 1, 2"),
            QStringLiteral(
                "select trim(r.DR_ZKR), sum(r.DR_ZAS_CELK) from drevina r join etaz e on r.VAZBA = e.ID "
                "where (e.VEK + 9) / 10 > 0 group by 1"),
            QStringLiteral("select trim(r.DR_ZKR), sum(case when trim(r.DR_ZKR) = 'SOJ' then r.DR_ZAS_CELK "
                           "else round(r.DR_ZAS_CELK * r.PROC_SOUS / 100.0) end) from drevina r "
                           "where (case when trim(r.DR_ZKR) = 'SOJ' then r.DR_ZAS_CELK "
                           "else round(r.DR_ZAS_CELK * r.PROC_SOUS / 100.0) end) > 0 group by 1"),
            // Lists: the seed stands, the storeys of the first age stage and
            // their species, the storeys of multi-storey groups by stage.
            QStringLiteral(
                "select o.ODD, d.DIL, p.POR, s.PSK, e.ETAZ, r.DR_ZKR, r.GEN_KLAS, e.VEK, r.BON_A, "
                "e.ZAKM, r.ZAST, s.LVS, s.LT from drevina r join etaz e on r.VAZBA = e.ID "
                "join ps s on e.VAZBA = s.ID join porost p on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID "
                "join Oddeleni o on d.VAZBA = o.ID "
                "where trim(r.GEN_KLAS) in ('A', 'B') or cast(r.VYB_STR as integer) > 0"),
            rows + QStringLiteral(" where (e.VEK + 9) / 10 = 1"),
            QStringLiteral(
                "select o.ODD, d.DIL, p.POR, s.PSK, e.ETAZ, e.ETAZ_PS, e.VEK, e.ZAKM, r.DR_ZKR, r.ZAST, "
                "r.VYSKA from drevina r join etaz e on r.VAZBA = e.ID")
                + chain.mid(chain.indexOf(QStringLiteral(" join ps")))
                + QStringLiteral(" where (e.VEK + 9) / 10 = 1"),
            rows + QStringLiteral(" where (e.VEK + 9) / 10 = 1 and") + many,
            rows + QStringLiteral(" where (e.VEK + 9) / 10 = 2 and") + many,
            rows + QStringLiteral(" where (e.VEK + 9) / 10 = 3 and") + many,
            rows + QStringLiteral(" where (e.VEK + 9) / 10 = 4 and") + many,
            QStringLiteral("select o.ODD, d.DIL, p.POR, s.PSK, e.ETAZ, s.PSK_P, e.ETAZ_PS, s.StareOzn")
                + chain + QStringLiteral(" where") + many,
            // The land balance by organisation levels and compartment.
            QStringLiteral("select p.ORG_UROVEN1, p.ORG_UROVEN2, p.ODD, sum(coalesce(s.a, 0)), "
                           "sum(coalesce(b.a, 0)), sum(coalesce(j.a, 0)), sum(coalesce(o.a, 0)), "
                           "sum(coalesce(s.a, 0) + coalesce(b.a, 0) + coalesce(j.a, 0) + coalesce(o.a, 0)) "
                           "from porost p")
                + QLatin1String(kLand) + QStringLiteral(" group by 1, 2, 3"),
            // Categories but the ordinary one, statuses and the protection
            // codes of every stand's first land record, as rows.
            QString::fromLatin1(kFirstLand)
                + QStringLiteral(
                    "select k.ODD, k.DIL, k.POR, k.KTG_STR from prekryv k where trim(k.KTG_STR) <> '10' "
                    "union all select z.ODD, z.DIL, z.POR, z.ZVL_STATUT from ZvlSt z")
                + protection.join(QString()),
            // A row per category of every stand (or one of none) with the
            // stand's land split by kind, twice: both lists.
            QStringLiteral(
                "select p.ODD, p.DIL, p.POR, coalesce(k.KTG_STR, '0'), s.a, b.a, j.a from porost p "
                "left join prekryv k on k.VAZBA = p.ID")
                + QLatin1String(kLand),
            QStringLiteral(
                "select p.ODD, p.DIL, p.POR, coalesce(k.KTG_STR, '0'), s.a, b.a, j.a from porost p "
                "left join prekryv k on k.VAZBA = p.ID")
                + QLatin1String(kLand),
            // Reduced areas and the age weight by main category and
            // management set.
            QStringLiteral(
                "select (select KTG_STR from prekryv k where k.VAZBA = p.ID order by k.ID limit 1), "
                "e.HS, sum(e.VEK * e.ZAKM / 10.0 * e.ETAZ_PP * r.ZAST / 100.0), "
                "sum(e.ZAKM / 10.0 * e.ETAZ_PP * r.ZAST / 100.0) from drevina r "
                "join etaz e on r.VAZBA = e.ID join ps s on e.VAZBA = s.ID "
                "join porost p on s.VAZBA = p.ID group by 1, 2"),
            // Felling volumes by species and age class with their
            // diameter weights.
            QStringLiteral("select trim(r.DR_ZKR), (e.VEK + 9) / 10, sum(r.DR_TV * r.TLOUSTKA + r.DR_TO * "
                           "r.TLOUSTKA), sum(r.DR_TV + r.DR_TO) from drevina r join etaz e on r.VAZBA = e.ID "
                           "where r.DR_TV > 0 or r.DR_TO > 0 group by 1, 2"),
        };
        for (const QString& text : sql) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "cannot prepare: %s\n%s\n", sqlite3_errmsg(m_db), qPrintable(text));
                return;
            }
            m_st.push_back(st);
        }
    }
    ~TSetPeer()
    {
        for (sqlite3_stmt* st : m_st) sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    bool Ok() const { return m_st.size() == 18; }
    // Per statement: its rows' count, and for the sums the value per key
    // (the first columns joined by "/", the last column the value).
    struct TResult {
        std::vector<qint64> rows;
        std::vector<std::map<QString, double>> sums;
    };
    TResult Run()
    {
        TResult r;
        r.sums.resize(m_st.size());
        for (size_t i = 0; i < m_st.size(); ++i) {
            sqlite3_stmt* st = m_st[i];
            qint64 n = 0;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++n;
                QString key;
                for (int c = 0; c + 1 < columns; ++c)
                    key += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                        + QLatin1Char('/');
                // Every column of a list row is read, as the lists read them.
                if (i >= 4 && i != 12 && i < 16)
                    for (int c = 0; c < columns; ++c) (void)sqlite3_column_text(st, c);
                else
                    r.sums[i][key] += sqlite3_column_double(st, columns - 1);
            }
            sqlite3_reset(st);
            r.rows.push_back(n);
        }
        return r;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_st;
};

// The statistics of the program, in the order of their tables.
const char* const kAllStatistics[] = {"PlochyVEK_STMN", "PlochyObmytObnDobaMN", "KubikyVEK_STdrevMN",
    "KubikySousiMN", "UznanePorostyMN", "LEtazStup1MN", "LEtazStup1DrevMN", "LViceEtazStup1aMN",
    "LViceEtazStup2aMN", "LViceEtazStup3aMN", "LViceEtazStup4aMN", "LViceEtazStupVseMN",
    "OddeleniPoOrgUrovnichMN", "KategPorMN", "PorostyPoKategoriichMN", "PorostyPoKategoriichBzlJpMN",
    "PrirustyPoHS_ZvlSt_KtgMN", "LKubikyTezbyDleDrevin"};
const int kAllTables = 17;

// Whether the sets of a run over the unit hold what the peer's statements
// give: the same sums (stock and dry volume to a unit per species row, as
// each row's volume is rounded) and lists of the same length.
bool SetAgrees(TLesniCelek& unit, const TSetPeer::TResult& peer)
{
    auto set = [&](const char* name) { return unit.StatistickaMnozinaKdyzJe(QLatin1String(name)); };
    bool ok = true;
    auto check = [&](bool same, const char* what) {
        if (!same) std::fprintf(stderr, "the whole set: %s differ\n", what);
        ok = ok && same;
    };
    double area = 0;
    if (auto* vek = dynamic_cast<TPlochyVEK_STMN*>(set("PlochyVEK_STMN")))
        for (int i = 0; i < vek->Count(); ++i)
            if (auto* item = dynamic_cast<TPlochyVEK_ST*>(vek->Get(i))) area += item->nPlocha1;
    check(std::fabs(area - peer.sums[0].begin()->second) < 1e-6, "the age-class areas");
    double periods = 0, peerPeriods = 0;
    if (auto* obmyti = set("PlochyObmytObnDobaMN")) {
        for (int i = 0; i < obmyti->Count(); ++i)
            periods += dynamic_cast<TPlochyObmytObnDoba*>(obmyti->Get(i))->nPlocha;
        check(obmyti->Count() == int(peer.rows[1]), "the pairs of periods");
    }
    for (const auto& [key, v] : peer.sums[1]) peerPeriods += v;
    check(std::fabs(periods - peerPeriods) < 1e-6, "the period areas");
    auto volumes = [&](const char* name, size_t statement, auto item) {
        std::map<QString, double> ours;
        if (TLesniMnozina* s = set(name))
            for (int i = 0; i < s->Count(); ++i) {
                const auto [species, buckets] = item(s->Get(i));
                double sum = 0;
                for (qint32 v : buckets) sum += v;
                ours[species + QLatin1Char('/')] = sum;
            }
        // Each row's volume is rounded on its own: half a unit per row.
        bool same = ours.size() == peer.sums[statement].size();
        for (const auto& [key, v] : peer.sums[statement]) {
            const auto it = ours.find(key);
            same = same && it != ours.end() && std::fabs(it->second - v) <= 0.5 + 1e-3 * std::fabs(v);
        }
        check(same, name);
    };
    volumes("KubikyVEK_STdrevMN", 2, [](TElement* e) {
        auto* item = dynamic_cast<TKubikyVEK_STdrev*>(e);
        return std::pair(item->nDrev.trimmed(), item->nVEK_ST_kubiky);
    });
    volumes("KubikySousiMN", 3, [](TElement* e) {
        auto* item = dynamic_cast<TKubikySousi*>(e);
        return std::pair(item->FdrevinaKub.trimmed(), item->Kub);
    });
    for (size_t i = 4; i < 12; ++i) {
        TLesniMnozina* s = set(kAllStatistics[i]);
        check(s && s->Count() == int(peer.rows[i]), kAllStatistics[i]);
    }
    // The land balance: a row per levels and compartment with the land.
    double land = 0, peerLand = 0;
    if (TLesniMnozina* s = set("OddeleniPoOrgUrovnichMN")) {
        check(s->Count() == int(peer.rows[12]), "the organisation levels");
        for (int i = 0; i < s->Count(); ++i)
            land += dynamic_cast<TOddeleniPoOrgUrovnich*>(s->Get(i))->NPlCelk;
    }
    for (const auto& [key, v] : peer.sums[12]) peerLand += v;
    check(land > 0 && std::fabs(land - peerLand) < 1e-6 * double(peer.rows[12] + 1), "the land balance");
    for (size_t i = 13; i < 16; ++i) {
        TLesniMnozina* s = set(kAllStatistics[i]);
        check(s && s->Count() == int(peer.rows[i]), kAllStatistics[i]);
    }
    TLesniMnozina* prirusty = set("PrirustyPoHS_ZvlSt_KtgMN");
    check(prirusty && prirusty->Count() == int(peer.rows[16]), "the increments by category and set");
    // Felling volumes: one item per species and class with a planned
    // volume (items of computed volumes alone come on top).
    int planned = 0;
    double volume = 0, peerVolume = 0;
    if (TLesniMnozina* s = set("LKubikyTezbyDleDrevin"))
        for (int i = 0; i < s->Count(); ++i) {
            auto* item = dynamic_cast<TKubikyTezbyDleDrevin*>(s->Get(i));
            planned += item->Objem_TezSkut > 0;
            volume += item->Objem_TezSkut;
        }
    for (const auto& [key, v] : peer.sums[17]) peerVolume += v;
    check(planned == int(peer.rows[17]) && std::fabs(volume - peerVolume) < 0.5, "the felling volumes");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds] [whole]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestStatsClasses();

    bench::TLargeUnitCopy copy;
    if (!copy.Open(QDir(QString::fromLocal8Bit(argv[1])).absolutePath())) return 2;
    TLesniCelek& unit = copy.unit;
    // "whole": the runs read every compartment whole, as a run reads it
    // without the statistics' plans.
    const TPlanReadPlan everything;
    std::optional<TLesniCelek::TReadPlanScope> whole;
    if (argc > 3 && QLatin1String(argv[3]) == QLatin1String("whole")) {
        whole.emplace(unit, &everything);
        std::printf("every compartment read whole\n");
    }
    const QString& folder = copy.folder;
    TUnitSource* source = unit.Source();
    if (!source) {
        std::fprintf(stderr, "no source for %s\n", qPrintable(folder));
        return 2;
    }
    // Every compartment once, kept for the statistic's own work.
    std::vector<std::unique_ptr<TOddeleni>> compartments;
    source->First();
    while (auto c = source->ReadAndAdvance(BezBarvy1)) compartments.push_back(std::move(c));
    size_t spruceRows = 0;
    for (const auto& c : compartments)
        for (int i = 0; i < c->DilecMN()->Count(); ++i)
            for (int k = 0; k < c->DilecMN()->At(i)->PorostMN()->Count(); ++k) {
                TPorost* p = c->DilecMN()->At(i)->PorostMN()->At(k);
                for (int s = 0; s < p->PorostniSkupinaMN()->Count(); ++s)
                    for (int e = 0; e < p->PorostniSkupinaMN()->At(s)->EtazMN()->Count(); ++e)
                        spruceRows
                            += size_t(p->PorostniSkupinaMN()->At(s)->EtazMN()->At(e)->DrevinaMN()->Count());
            }
    std::printf("large unit %s: %zu compartments in memory\n", qPrintable(copy.code), compartments.size());

    TPeer peer(QDir(folder).filePath(unit.jmenoLite()));
    if (!peer.Ok()) {
        std::fprintf(stderr, "the peer's statements do not prepare\n");
        return 1;
    }
    const TSums expected = peer.Run();
    if (!Agree(Feed(compartments, false), expected, spruceRows)) {
        std::fprintf(stderr, "the two sides disagree\n");
        return 1;
    }

    auto measure = [&](const char* what, const std::function<void()>& ours) {
        std::vector<double> ratios, a, b;
        for (int r = 0; r < rounds; ++r) {
            double ta = 0, tb = 0;
            TSums sink;
            const auto runOurs = [&] { ta = bench::TimeCpuMs(ours); };
            const auto runPeer = [&] { tb = bench::TimeCpuMs([&] { sink = peer.Run(); }); };
            if (r % 2) {
                runPeer();
                runOurs();
            } else {
                runOurs();
                runPeer();
            }
            a.push_back(ta);
            b.push_back(tb);
            ratios.push_back(ta / tb);
        }
        bench::PrintSpread(what, bench::SpreadOf(ratios));
        std::printf("  ours %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(a).median,
            bench::SpreadOf(b).median);
    };
    measure("age classes and normal areas from the compartments in memory / SQLite GROUP BY",
        [&] { Feed(compartments, true); });
    // The whole set's own work: the compartments in memory fed into fresh
    // sets of every statistic (no table written), against the statements of
    // the whole set.
    {
        TSetPeer memoryPeer(QDir(folder).filePath(unit.jmenoLite()));
        if (!memoryPeer.Ok()) return 1;
        auto feedAll = [&] {
            std::vector<TStatistikaMN*> sets;
            for (const char* name : kAllStatistics) {
                unit.UvolniStatistickouMnozinu(QLatin1String(name));
                auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozina(QLatin1String(name)));
                set->ProvadetVypocet = true;
                sets.push_back(set);
            }
            for (const auto& c : compartments)
                for (TStatistikaMN* set : sets) {
                    set->SetInputOddeleni(c.get());
                    set->PripoctiOddeleni();
                    set->SetInputOddeleni(nullptr);
                }
        };
        std::vector<double> ratios, a, b;
        for (int r = 0; r < rounds; ++r) {
            double ta = 0, tb = 0;
            const auto runOurs = [&] { ta = bench::TimeCpuMs(feedAll); };
            const auto runPeer = [&] { tb = bench::TimeCpuMs([&] { memoryPeer.Run(); }); };
            if (r % 2) {
                runPeer();
                runOurs();
            } else {
                runOurs();
                runPeer();
            }
            a.push_back(ta);
            b.push_back(tb);
            ratios.push_back(ta / tb);
        }
        bench::PrintSpread("the whole set of statistics fed the compartments in memory / SQLite statements",
            bench::SpreadOf(ratios));
        std::printf("  ours %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(a).median,
            bench::SpreadOf(b).median);
    }
    compartments.clear();
    bool written = true;
    measure("the whole run: load, feed, complete, write plVek and ObmObnD / SQLite GROUP BY",
        [&] { written = ProvedStatistiky(unit, {QStringLiteral("PlochyVEK_STMN")}).size() == 2 && written; });
    // What the whole run spends on loading: the same walk without the statistic.
    measure("the walk alone: every compartment loaded through the data set / SQLite GROUP BY", [&] {
        unit.nactiPrvniOddeleni();
        while (!unit.KonecOddeleni()) unit.nactiOddeleni();
    });
    if (!written) {
        std::fprintf(stderr, "a run did not write its two tables\n");
        return 1;
    }

    // The whole set of statistics as a user starts it, against statements
    // giving the same sums and rows; both agree before anything is timed.
    TSetPeer setPeer(QDir(folder).filePath(unit.jmenoLite()));
    if (!setPeer.Ok()) return 1;
    QStringList all;
    for (const char* name : kAllStatistics) all << QLatin1String(name);
    const qsizetype tables = ProvedStatistiky(unit, all).size();
    if (tables != kAllTables || !SetAgrees(unit, setPeer.Run())) {
        std::fprintf(
            stderr, "the whole set of statistics disagrees with SQLite (%lld tables)\n", (long long)tables);
        return 1;
    }
    std::vector<double> ratios, a, b;
    for (int r = 0; r < rounds; ++r) {
        double ta = 0, tb = 0;
        const auto runOurs = [&] {
            ta = bench::TimeCpuMs(
                [&] { written = ProvedStatistiky(unit, all).size() == kAllTables && written; });
        };
        const auto runPeer = [&] { tb = bench::TimeCpuMs([&] { setPeer.Run(); }); };
        if (r % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
        a.push_back(ta);
        b.push_back(tb);
        ratios.push_back(ta / tb);
    }
    bench::PrintSpread(
        "the whole set of statistics as a user starts it (18 sets, 17 tables) / SQLite statements",
        bench::SpreadOf(ratios));
    std::printf(
        "  ours %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(a).median, bench::SpreadOf(b).median);
    if (!written) {
        std::fprintf(stderr, "a run did not write its tables\n");
        return 1;
    }
    return 0;
}
