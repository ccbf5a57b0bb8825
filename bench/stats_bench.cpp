// The age-class statistic against SQLite computing the same sums with
// GROUP BY, on the large sample unit (cmake --build build --target
// sample_unit_large):
//
//   bench_stats <data root of the large unit, e.g. build/data-large> [rounds] [whole] [set] [check]
//
// With "whole" the runs read every compartment whole instead of what the
// statistics read (the figures of a run without read plans). With "set"
// only the figures of the whole set of statistics are made; with "check"
// only its agreement with the statements is checked and shown, untimed.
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
// Two more figures: every statistic of the program (the 63 sets of
// examples/allstats.oil, 60 tables) fed the compartments kept in memory
// (fresh sets, no table), and run as a user starts it (ProvedStatistiky
// with all 63 chosen: every compartment loaded, fed, completed, the tables
// written into "vypocty"). The peer prepares one statement per table (and
// one per statistic without a table), 64 in all, on the plan database with
// the unit's PHS database attached (the management sets' justification
// marks), and a round steps all of them and reads every column of every
// row. The statements repeat the statistics' joins and conditions: the
// renewal percentage from its table, the storeys that must name their
// amelioration species, the protection entries of every areal record, the
// default species shares of the target sets, the built-in forest types and
// trophic series. Before timing both sides must agree: for every list its
// row count and the total of an area (or count) column, for every summary
// its sum per key (rows of 0 left out on both sides: fixed rows of a table
// need not come from a statement) and, where the statement gives the
// table's rows one for one, the row count. What SQL cannot reproduce is
// compared as far as it goes:
//   - the species with a measurable mean stem volume (DrevHmot): the volume
//     equations are not in SQL; the statement gives every species whose
//     cylinder holds more than the limit, and ours must be at most as many;
//   - names from the code lists (protected areas, regions, offices, forest
//     types, cadastres) are not in the plan database: they are not compared;
//   - the compact part list of a compartment's protected area (SkOchrPrir)
//     is "Celé odd." and the compartment where the area covers it all, else
//     the parts' marks joined: compared through the keys and areas only;
//   - the species areas (spruce heights, genetic classes) are the stored
//     areas the sample writes, which the program computes anew.
//
// After the rounds, once: where a run's time goes (the walk over the unit
// by the run's read plan, the sets' table rows made again, the tables
// written again into a folder of their own; the rest is feeding).
//
// The unit is copied first: opening it adds the module's link indexes.
#include "bench/benchstats.h"
#include "bench/benchunit.h"

#include "forest/records/records.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/categorylists.h"
#include "forest/stats/fellingvolumes.h"
#include "forest/stats/increments.h"
#include "forest/stats/orglevels.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/standcategories.h"
#include "forest/stats/standprotection.h"
#include "forest/stats/storeylists.h"
#include "forest/stats/targetsets.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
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

// One statement of the peer: the leading `keys` columns form the key of a
// sum, column `value` is summed per key (-1: nothing is summed), and every
// other column is read as text, as a list reads every field it writes.
struct TPeerStatement {
    QString sql;
    int keys = 0;
    int value = -1;
};

// How a check compares our side with its statement.
enum : int {
    kRows = 1,    // the statement gives our rows one for one: the counts agree
    kAtMost = 2,  // the statement gives candidates: ours are at most as many
};

// The check of a statistic beyond the first eighteen against its statement:
// our table's rows (or the set's items) as keys and sums, the statement's
// columns as the same keys (the first columns), the value summed per key
// (the next column) and the other columns read.
struct TCheck {
    const char* statistic;  // the unit's property
    int table;              // 0 its table, 1 the summary table of the storeys by category, -1 its items
    const char* keys;       // our fields forming the key, ";"-separated; "" for a list (one total)
    const char* value;      // our fields summed, "+"-separated; "" for none
    int flags;              // kRows, kAtMost
    double tolerance;       // a key's sums may differ by this much
    double relative;        // and by this share of the peer's sum
    const char* sql;        // the statement, with the fragments below put in
};

// Fragments of the statements. The storeys with their stand group and stand,
// the sums of each storey's species (felling and tending volume, stock).
constexpr const char* kStoreys = " from etaz e join ps s on e.VAZBA = s.ID join porost p on s.VAZBA = p.ID";
constexpr const char* kSpeciesSums = " left join (select VAZBA, sum(DR_TO) t, sum(DR_TV) v, sum(DR_ZAS_CELK) "
                                     "z, sum(DR_ZAS_HA) zh from drevina "
                                     "group by VAZBA) r on r.VAZBA = e.ID";
// A storey that must name its amelioration species (older than 80, a
// felling area, or past the start of its regeneration).
constexpr const char* kMustMzd = "(coalesce(e.VEK, 0) > 80 or coalesce(e.TO_P, 0) > 0.004 or "
                                 "(coalesce(e.POC_OBNOVY, 0) > 0 and coalesce(e.VEK, 0) >= e.POC_OBNOVY))";
// The reduced area of a species: its stock over the table stock, or its
// share of the storey when the table stock is 0.1 or less.
constexpr const char* kReduced
    = "(case when coalesce(r.ZAS_TAB_HA, 0) <= 0.1 then coalesce(r.ZAST, 0) * "
      "e.ETAZ_PP / 100.0 else coalesce(r.DR_ZAS_CELK, 0) * 1.0 / r.ZAS_TAB_HA end)";
// The forest office of an areal record without its marker.
constexpr const char* kOffice
    = "(case when LES_URAD >= 200000 then LES_URAD - 200000 else coalesce(LES_URAD, 0) end)";
// The text of the justification in the stand group's text.
constexpr const char* kDto = "(case when instr(s.PSK_TEXT, 'DTO:') = 0 then '' "
                             "when instr(substr(s.PSK_TEXT, instr(s.PSK_TEXT, 'DTO:') + 4), 'NMD:') = 0 "
                             "then substr(s.PSK_TEXT, instr(s.PSK_TEXT, 'DTO:') + 4) "
                             "else substr(substr(s.PSK_TEXT, instr(s.PSK_TEXT, 'DTO:') + 4), 1, "
                             "instr(substr(s.PSK_TEXT, instr(s.PSK_TEXT, 'DTO:') + 4), 'NMD:') - 1) end)";
// The categories of every stand joined by "/" in their order.
constexpr const char* kCategories = "(select VAZBA, group_concat(trim(KTG_STR), '/') ktg from (select VAZBA, "
                                    "KTG_STR from prekryv order by VAZBA, ID) group by VAZBA)";
// Every areal record (stand groups, non-forest land, other land, other
// areas) with its stand, rounded area and kind, then its protection entries:
// its own codes and its stand's special statuses.
constexpr const char* kProtection
    = "with el as (select 'P' cls, VAZBA, PSK_P a, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, "
      "NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD, PSK m from ps "
      "union all select 'B', VAZBA, BZL_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, "
      "NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD, BZL from bezlesi "
      "union all select 'J', VAZBA, JP_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, "
      "NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD, JP from jine_poz "
      "union all select 'O', VAZBA, OST_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, "
      "NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD, OST from ost_poz), "
      "e as (select el.*, round(coalesce(a, 0), 2) h, p.ID pid, p.ODD, p.DIL, p.POR, p.ORG_UROVEN1 o1, "
      "p.ORG_UROVEN2 o2, p.ORG_UROVEN3 o3 from el join porost p on p.ID = el.VAZBA), "
      "ent as (select e.*, 'EVL' k, cast(EVL_KOD as integer) c, '0' z from e "
      "where cast(coalesce(EVL_KOD, 0) as integer) <> 0 "
      "union all select e.*, 'NPP', cast(NPP_KOD as integer), '0' from e "
      "where cast(coalesce(NPP_KOD, 0) as integer) <> 0 "
      "union all select e.*, 'NPR', cast(NPR_KOD as integer), '0' from e "
      "where cast(coalesce(NPR_KOD, 0) as integer) <> 0 "
      "union all select e.*, 'ZvlSt', cast(t.ZVL_STATUT as integer), '0' from e join ZvlSt t on t.VAZBA = "
      "e.pid "
      "union all select e.*, 'PO', PO_KOD, '0' from e where PO_KOD > 0 "
      "union all select e.*, 'CHKO', CHKO_KOD, cast(coalesce(CHKO_Z_KOD, 0) as text) from e where CHKO_KOD > "
      "0 "
      "union all select e.*, 'NP', NP_KOD, case when coalesce(trim(NP_Z_KOD_2020), '') in ('', '0') "
      "then case NP_Z_KOD when 1 then 'A' when 2 then 'B' when 3 then 'C' when 4 then 'D' else '0' end "
      "else replace(NP_Z_KOD_2020, ' ', '') end from e where NP_KOD > 0 "
      "union all select e.*, 'PP', PP_KOD, '0' from e where PP_KOD > 0 "
      "union all select e.*, 'PR', PR_KOD, '0' from e where PR_KOD > 0 "
      "union all select e.*, 'SCHU', SCHU_KOD, '0' from e where SCHU_KOD > 0) ";
constexpr const char* kLandKinds
    = "total(case cls when 'P' then h end), total(case cls when 'B' then h end), "
      "total(case cls when 'J' then h end), total(case cls when 'O' then h end)";

// The columns of a row of the task lists after its area: the stand's
// organisation levels, the designation, age, group area, stock and renewal
// percentage; then the volume, urgency and count of the task.
constexpr const char* kTaskColumns
    = ", cast(p.ORG_UROVEN1 as integer), cast(p.ORG_UROVEN2 as integer), e.ODD, "
      "e.DIL, e.POR, e.PSK, e.ETAZ, e.VEK, round(s.PSK_P, 2), r.z, %PROC_HS%";
constexpr const char* kTendingRow
    = "select coalesce(e.TV_POC, 0) * coalesce(e.TV_P, 0) %TASK%, r.v, cast(e.TV_NAL as integer), e.TV_POC";
constexpr const char* kCleaningRow
    = "select coalesce(e.PRO_POC, 0) * coalesce(e.PRO_P, 0) %TASK%, 0, cast(e.PRO_NAL as integer), e.PRO_POC";
constexpr const char* kHasTending = " (coalesce(e.TV_P, 0) > 0.001 or coalesce(r.v, 0) > 0)";
constexpr const char* kJustified
    = "select coalesce(e.TO_P, 0), e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, e.VEK, e.HS, "
      "r.t, e.TO_DUVOD, %DTO% %STOREYS% %SPECIES% where coalesce((select h.SEST_DTO "
      "from phs.TAB_HS h where h.CISLO_HS = e.HS), '') <> 'N' and ";
constexpr const char* kUnder80
    = "(coalesce(e.VEK, 0) < 80 and (coalesce(r.t, 0) > 0 or coalesce(e.TO_P, 0) > 0.001))";
constexpr const char* kThinning = "select coalesce(%AREA%, 0), e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, "
                                  "round(s.PSK_P, 2) from etaz e join ps s on e.VAZBA = s.ID where";
constexpr const char* kTvPlanned = "(coalesce(e.TV_P, 0) > 0.005 or coalesce(e.TV_POC, 0) > 0)";
constexpr const char* kProPlanned = "(coalesce(e.PRO_P, 0) > 0.005 or coalesce(e.PRO_POC, 0) > 0)";

// The statistics after the first eighteen, in the order of the program's
// list of every statistic, each with its statement.
const TCheck kChecks[] = {
    // The task lists: a row per storey with a task (the tending list a row
    // per cleaning and one per tending felling).
    {"LUkolyTezby", 0, "", "PLOCHA_TEZ", kRows, 1e-6, 1e-9,
        "select coalesce(e.TO_P, 0) %TASK%, r.t, cast(e.TO_NAL as integer), 1, s.PSK_TEXT %STOREYS% "
        "%SPECIES% "
        "where (coalesce(e.VEK, 0) > 0 and %MZD%) or coalesce(r.t, 0) > 0"},
    {"LUkolyTV", 0, "", "PLOCHA_TEZ", kRows, 1e-6, 1e-9,
        "%CLEANING%, 'Prořezavka' %STOREYS% %SPECIES% where coalesce(e.PRO_P, 0) > 0.001 "
        "union all %TENDING%, 'Těž.vych.' %STOREYS% %SPECIES% where %HAS_TENDING%"},
    {"LUkolyTVDo40", 0, "", "PLOCHA_TEZ", kRows, 1e-6, 1e-9,
        "%TENDING% %STOREYS% %SPECIES% where %HAS_TENDING% and coalesce(e.VEK, 0) <= 40"},
    {"LUkolyTVNad40", 0, "", "PLOCHA_TEZ", kRows, 1e-6, 1e-9,
        "%TENDING% %STOREYS% %SPECIES% where %HAS_TENDING% and coalesce(e.VEK, 0) > 40"},
    {"LUkolyProrez", 0, "", "PLOCHA_TEZ", kRows, 1e-6, 1e-9,
        "%CLEANING% %STOREYS% %SPECIES% where coalesce(e.PRO_P, 0) > 0.001"},
    // A row per afforestation record (the table the reports read).
    {"LUkolyZalesneni", 0, "", "ZAL_P", kRows, 1e-6, 1e-9,
        "select coalesce(z.ZAL_P, 0), cast(p.ORG_UROVEN1 as integer), cast(p.ORG_UROVEN2 as integer), e.ODD, "
        "e.DIL, "
        "e.POR, e.PSK, e.ETAZ, round(s.PSK_P, 2), s.StareOzn, e.ZAL_DRUH, z.ZAL_DR, z.ZAL_DR_P, e.HS, "
        "p.LES_OBL, "
        "p.LES_PODOBL, s.LT, s.CIL_HS, s.LVS, e.MZD from zalesneni z join etaz e on z.VAZBA = e.ID "
        "join ps s on e.VAZBA = s.ID join porost p on s.VAZBA = p.ID"},
    // The felling lists: large fellings, fellings to be justified.
    {"LVelkeTezbyMN", 0, "", "PL_TEZBY", kRows, 1e-6, 1e-9,
        "select coalesce(e.TO_P, 0), e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, e.VEK, %PROC_HS%, "
        "%PROC_HS% / 100.0 * round(s.PSK_P, 2), r.t %STOREYS% %SPECIES% where round(s.PSK_P, 2) > 3.999 "
        "and (%PROC_HS% >= 50 or coalesce(e.TO_P, 0) / round(s.PSK_P, 2) * 100 >= 50)"},
    {"LDuvodyTezbyVsechnyMN", 0, "", "PL_TEZBY", kRows, 1e-6, 1e-9,
        "%JUSTIFIED% (%UNDER80% or cast(e.TO_DUVOD as integer) between 1 and 6 or coalesce(e.TO_P, 0) > "
        "1.001)"},
    {"LDuvodyTezbyPod80letMN", 0, "", "PL_TEZBY", kRows, 1e-6, 1e-9, "%JUSTIFIED% %UNDER80%"},
    {"LDuvodyTezbyVetsi1HaMN", 0, "", "PL_TEZBY", kRows, 1e-6, 1e-9,
        "%JUSTIFIED% coalesce(e.TO_P, 0) > 1.001"},
    // Areas per target management set: the stand group's, the one of the
    // storey's management set, the group's with its species shares (the
    // default shares the run writes into the unit's PHS folder).
    {"PlochyCilHSzLTMN", 0, "CilHS", "PLOCHA", 0, 1e-6, 1e-9,
        "select cast(coalesce(s.CIL_HS, 0) as text), total(round(s.PSK_P, 2)) from ps s group by 1"},
    {"PlochyCilHSzHSMN", 0, "CilHS", "PLOCHA", 0, 1e-6, 1e-9,
        "select cast((coalesce(cast(trim(e.HS) as integer), 0) % 1000) / 10 as text), total(e.ETAZ_PP) "
        "from etaz e group by 1"},
    {"PlochyCilHSDrevMN", 0, "CilHS;DREV", "PlochaDr", kRows, 1e-6, 1e-9,
        "with shares(c, dr, proc) as (values %SHARES%), g as (select coalesce(CIL_HS, 0) c, "
        "total(round(PSK_P, 2)) a from ps group by 1), podily as (select cast(g.c as text) c, h.dr, "
        "g.a * h.proc / 100.0 pl, g.a a, h.proc from g join shares h on h.c = g.c) "
        "select c, dr, pl, a, proc from podily union all select 'Cel', dr, total(pl), "
        "(select total(pl) from podily), total(pl) / (select total(pl) from podily) * 100 from podily group "
        "by dr"},
    // Nature protection: of the unit, and per compartment and levels.
    {"PlochyOchrPrirMN", 0, "OchrPrir;SpecOchr;Zona", "porPuda+Bzl_Pl+Jine_Pl+Ost_PL", kRows, 1e-6, 1e-9,
        "%PROTECTION% select k, c, z, total(h), %LAND_KINDS% from ent group by k, c, z"},
    {"SkupinyOchrPrirMN", 0, "OchrPrir;SpecOchr;Zona;OrgUr1;OrgUr2;OrgUr3;ODD",
        "porPuda+Bzl_Pl+Jine_Pl+Ost_PL", kRows, 1e-6, 1e-9,
        "%PROTECTION%, total as (select ODD, count(*) n from e group by ODD) select k, c, z, trim(o1), "
        "trim(o2), "
        "trim(o3), ent.ODD, total(h), case when count(*) = total.n then 'Celé odd.' || ent.ODD "
        "else group_concat(trim(DIL) || trim(POR) || '(' || trim(m) || ')') end, %LAND_KINDS% "
        "from ent join total on total.ODD = ent.ODD group by k, c, z, o1, o2, o3, ent.ODD"},
    // Spruce heights: the spruce area per storey age and height (items, no table).
    {"PlochyVEK_VyskaMN", -1, "nVEK;nVyska", "nRedPlocha", kRows, 1e-6, 1e-9,
        "select e.VEK, r.VYSKA, total(r.PLOCHA_DREVINY) from drevina r join etaz e on r.VAZBA = e.ID "
        "where trim(r.DR_ZKR) = 'SM' and e.VEK > 19 and r.VYSKA > 1 group by 1, 2"},
    // Site classification: forest type by the category of the first storey's
    // management set and by the target set, against the built-in types,
    // trophic series, vegetation zone, natural forest region.
    {"PlochyLesnichTypu1MN", 0, "CHS;LT", "PLOCHA", kRows, 1e-6, 1e-9,
        "select case when length(trim(e.HS)) < 2 then trim(e.HS) else substr(trim(e.HS), length(trim(e.HS)) "
        "- 1, "
        "1) end, trim(s.LT), total(round(s.PSK_P, 2)) from ps s join etaz e on e.ID = (select f.ID from etaz "
        "f "
        "where f.VAZBA = s.ID order by f.ETAZ, f.ID limit 1) group by 1, 2"},
    {"PlochyLesnichTypuCil_HSMN", 0, "CHS;LT", "PLOCHA", kRows, 1e-6, 1e-9,
        "select cast(coalesce(s.CIL_HS, 0) as text), trim(s.LT), total(round(s.PSK_P, 2)) from ps s "
        "where exists (select 1 from etaz e where e.VAZBA = s.ID) group by 1, 2"},
    {"PlochyLesnichTypuKelmarekMN", 0, "LT", "PLOCHA", 0, 1e-6, 1e-9,
        "select case when trim(s.LT) in (%SITE_TYPES%) then trim(s.LT) else trim(s.SLT) end, "
        "total(round(s.PSK_P, 2)) from ps s group by 1"},
    {"PlochyTrofickychRadMN", 0, "TROF_RAD", "PLOCHA", 0, 1e-6, 1e-9,
        "select %TROPHIC%, total(round(s.PSK_P, 2)) from ps s where length(s.LT) >= 2 and %TROPHIC% is not "
        "null "
        "group by 1"},
    {"PlochyLvsMN", 0, "LVS", "PLOCHA", kRows, 1e-6, 1e-9,
        "select cast(coalesce(s.LVS, 0) as text), total(round(s.PSK_P, 2)) from ps s group by 1"},
    {"PlochyPloMN", 0, "PLO", "PLOCHA", kRows, 1e-6, 1e-9,
        "select trim(p.LES_OBL), total(round(s.PSK_P, 2)) from ps s join porost p on s.VAZBA = p.ID group by "
        "1"},
    // Damage: bark peeling per species and age class, species per pollution
    // zone of the stand and damage zone of the species (zones 0/1 to 4b).
    {"PlochyDR_LoupaniMN", 0, "DR_ZKR;VEK_ST", "PLOCHA", 0, 1e-6, 1e-6,
        "select trim(r.DR_ZKR), min((e.VEK + 9) / 10, 17), total(%REDUCED% * k.Stupen_poskozeni / 100.0), "
        "total(r.DR_ZAS_CELK * k.Stupen_poskozeni / 100.0) from poskoz k join drevina r on k.VAZBA = r.ID "
        "join etaz e on r.VAZBA = e.ID where k.Druh_poskozeni = 26 and (e.VEK + 9) / 10 > 0 group by 1, 2"},
    {"PlochyDR_ImiseMN", 0, "PAS_OHR;DR_ZKR", "PLOCHA01+PLOCHA1+PLOCHA2+PLOCHA3a+PLOCHA3b+PLOCHA4a+PLOCHA4b",
        kRows, 1e-6, 1e-6,
        "select upper(replace(coalesce(p.PAS_OHR, ''), ' ', '')), coalesce(trim(r.DR_ZKR), '-+-'), "
        "total(case when r.IMISE in ('0/1', '1', '2', '3a', '3b', '4a', '4b') then %REDUCED% end), "
        "total(r.DR_ZAS_CELK), total(r.ZAST * e.ETAZ_PP / 100.0) %STOREYS% left join drevina r on r.VAZBA = "
        "e.ID "
        "group by 1, 2"},
    // Land per forest manager of the stands.
    {"PlochyOLHMN", 0, "Kod", "PUPFL", kRows, 1e-6, 1e-9,
        "select trim(p.OLH), total(l.a), total(l.s) from porost p left join (select VAZBA, round(PSK_P, 2) "
        "a, "
        "round(PSK_P, 2) s from ps union all select VAZBA, round(BZL_P, 2), 0 from bezlesi union all "
        "select VAZBA, round(JP_P, 2), 0 from jine_poz) l on l.VAZBA = p.ID group by 1"},
    // Areas by forest office: species of genetic class A and B, land by
    // parcel kind, land by kind.
    {"PlochyORP_FenKlasMN", 0, "ORP;DR_ZKR;LES_OBL", "PLOCHAA+PLOCHAB", kRows, 1e-6, 1e-6,
        "select %OFFICE%, trim(r.DR_ZKR), trim(p.LES_OBL), total(r.PLOCHA_DREVINY), "
        "total(case when trim(r.GEN_KLAS) = 'A' then r.PLOCHA_DREVINY end) from drevina r "
        "join etaz e on r.VAZBA = e.ID join ps s on e.VAZBA = s.ID join porost p on s.VAZBA = p.ID "
        "where trim(r.GEN_KLAS) in ('A', 'B') group by 1, 2, 3"},
    {"PlochyORP_KatParKodMN", 0, "ORP", "PLOCHA11+PLOCHA12+PLOCHA13+PLOCHA14+PLOCHAJC", kRows, 1e-6, 1e-9,
        "select o, total(a), total(case when v = 11 then a end), total(case when v = 12 then a end), "
        "total(case when v = 13 then a end), total(case when v = 14 then a end) from (select %OFFICE% o, "
        "coalesce(POT_VLAST, 0) v, round(PSK_P, 2) a from ps union all select %OFFICE%, coalesce(POT_VLAST, "
        "0), "
        "round(BZL_P, 2) from bezlesi union all select %OFFICE%, coalesce(POT_VLAST, 0), round(JP_P, 2) "
        "from jine_poz) group by o"},
    {"PlochyORP_SK_BzlJpOstMN", 0, "ORP", "PLOCHSKU+PLOCHBZL+PLOCHJP+PLOCHOST", kRows, 1e-6, 1e-9,
        "select o, total(h), %LAND_KINDS% from (select %OFFICE% o, 'P' cls, round(PSK_P, 2) h from ps "
        "union all select %OFFICE%, 'B', round(BZL_P, 2) from bezlesi union all select %OFFICE%, 'J', "
        "round(JP_P, 2) from jine_poz union all select %OFFICE%, 'O', round(OST_P, 2) from ost_poz) group by "
        "o"},
    // Tending areas, the units of the spatial division, afforestation kinds.
    {"PlochyVychZasahMN", 0, "VZasah", "PLOCHA", kRows, 1e-6, 1e-9,
        "select 'PROREZAVKA', total(PRO_P), total(case when PRO_NAL = '1' then PRO_P end) from etaz "
        "where PRO_P > 0 union all select 'PROBIRKAdo40', total(TV_P), total(case when TV_NAL = '1' then "
        "TV_P "
        "end) from etaz where TV_P > 0 and coalesce(VEK, 0) <= 40 union all select 'PROBIRKAnad40', "
        "total(TV_P), "
        "total(case when TV_NAL = '1' then TV_P end) from etaz where TV_P > 0 and coalesce(VEK, 0) > 40 "
        "union all select 'CELKEM', total(case when PRO_P > 0 then PRO_P else 0 end + case when TV_P > 0 "
        "then TV_P else 0 end), total(case when PRO_P > 0 and PRO_NAL = '1' then PRO_P else 0 end + "
        "case when TV_P > 0 and TV_NAL = '1' then TV_P else 0 end) from etaz"},
    {"PlochyAPocetJPRLMN", 0, "JPRL", "POCET", kRows, 0.5, 0,
        "with land(a) as (select (select total(round(PSK_P, 2)) from ps) + (select total(round(BZL_P, 2)) "
        "from bezlesi) + (select total(round(JP_P, 2)) from jine_poz)) "
        "select 'ODDELENI', count(*), (select a from land) from Oddeleni union all select 'DILEC', count(*), "
        "(select a from land) from dilec union all select 'POROST', count(*), (select a from land) from "
        "porost "
        "union all select 'SKUPINA', count(*), total(round(PSK_P, 2)) from ps union all select 'ETAZ', "
        "count(*), total(ETAZ_PP) from etaz union all select 'DREVINA', total(max(1, (select count(*) "
        "from drevina r where r.VAZBA = e.ID))), 0 from etaz e"},
    {"PlochyZAl_DRUHMN", 0, "ZAl_DRUH", "PLOCHA", 0, 1e-6, 1e-9,
        "select trim(d), total(a) from (select e.ZAL_DRUH d, total(z.ZAL_P) a from etaz e join zalesneni z "
        "on z.VAZBA = e.ID group by e.ID having total(z.ZAL_P) > 0.001) group by 1"},
    // The selected storeys, and their species (items, no table).
    {"VybLHPBolvekMN", 0, "", "Etaz_PP", kRows, 1e-6, 1e-9,
        "select e.ETAZ_PP, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, round(s.PSK_P, 2), e.ETAZ_PS, k.ktg, t.st, "
        "s.LT, "
        "s.KU_KOD, e.HS, e.VEK, e.ZAKM, r.zh, r.z, e.PRO_NAL, e.PRO_POC, e.PRO_P, e.TV_NAL, e.TV_POC, r.v, "
        "e.TV_P, "
        "e.PROC_HS, e.OBMYTI, e.OBN_DOBA, r.t, e.TO_P, e.MZD, e.ZAL_DRUH, z.a %STOREYS% %SPECIES% "
        "left join %CATEGORIES% k on k.VAZBA = p.ID left join (select VAZBA, group_concat(ZVL_STATUT, '/') "
        "st "
        "from ZvlSt group by VAZBA) t on t.VAZBA = p.ID left join (select VAZBA, total(ZAL_P) a from "
        "zalesneni "
        "group by VAZBA) z on z.VAZBA = e.ID"},
    {"VybLHPBolvekDrevinyMN", -1, "", "nZAST", kRows, 1e-6, 1e-9,
        "select r.ZAST, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, e.ETAZ_PP, e.ETAZ_PS, s.LT, s.KU_KOD, e.HS, "
        "e.VEK, "
        "e.ZAKM, r.DR_ZKR, r.TLOUSTKA, r.VYSKA, r.GEN_KLAS, r.BON_A, r.DR_ZAS_HA, r.DR_ZAS_CELK, r.DR_TV, "
        "r.DR_TO, "
        "s.CIL_HS, p.LES_OBL, p.ORG_UROVEN1 || '-' || p.ORG_UROVEN2 || '-' || p.ORG_UROVEN3, s.LES_URAD, k.r "
        "%STOREYS% left join drevina r on r.VAZBA = e.ID left join (select VAZBA, total(Stupen_poskozeni) r "
        "from poskoz where Druh_poskozeni in (7, 26) group by VAZBA) k on k.VAZBA = r.ID"},
    // Stock lists. The mean stem volume comes from the volume equations,
    // which SQL does not have: the statement gives every species whose
    // cylinder (diameter and height) holds more than the limit, a superset.
    {"LSeznDrevinHmotnMN", 0, "", "", kAtMost, 0, 0,
        "select e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, r.DR_ZKR, r.ZAST, r.TLOUSTKA, r.VYSKA from drevina r "
        "join etaz e on r.VAZBA = e.ID where r.TLOUSTKA > 0 and r.VYSKA >= 1.3 and "
        "3.14159 * r.TLOUSTKA * r.TLOUSTKA * r.VYSKA / 40000 > 0.05"},
    {"LZpusobZjZasobMN", 0, "", "PSK_P", kRows, 1e-6, 1e-9,
        "select round(s.PSK_P, 2), e.Metoda_zjisteni_zasoby, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ from etaz e "
        "join ps s on e.VAZBA = s.ID where coalesce(e.Metoda_zjisteni_zasoby, 0) not in (0, 4)"},
    {"LHoliny_vxyzMN", 0, "", "ETAZ_PP", kRows, 1e-6, 1e-9,
        "select e.ETAZ_PP, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ from etaz e where coalesce(e.VEK, 0) = 0 and "
        "e.ETAZ glob '*[vxyz]*' and not exists (select 1 from drevina r where r.VAZBA = e.ID)"},
    {"LMytEtZakm6MN", 0, "", "PL_TEZBY", kRows, 1e-6, 1e-9,
        "select coalesce(e.TO_P, 0), e.HS, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, e.ZAKM, round(s.PSK_P, 2), "
        "r.t, "
        "r.z %STOREYS% %SPECIES% where coalesce(e.ZAKM, 0) <= 6 and coalesce(e.VEK, 0) > 20 and %MZD%"},
    // Storeys by category and management set (a list and its summary), by
    // administration, district and management set.
    {"LEtazeDleKtgHSMN", 0, "", "ETAZ_PP", kRows, 1e-6, 1e-9,
        "select e.ETAZ_PP, k.ktg, e.HS, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ from etaz e join ps s on e.VAZBA "
        "= s.ID "
        "left join %CATEGORIES% k on k.VAZBA = s.VAZBA"},
    {"LEtazeDleKtgHSMN", 1, "KTG;HS", "PLOCHA", kRows, 1e-6, 1e-9,
        "select coalesce(k.ktg, ''), trim(e.HS), total(e.ETAZ_PP) from etaz e join ps s on e.VAZBA = s.ID "
        "left join %CATEGORIES% k on k.VAZBA = s.VAZBA group by 1, 2"},
    {"LEtazeDleReviruHSMN", 0, "", "ETAZ_PP", kRows, 1e-6, 1e-9,
        "select e.ETAZ_PP, p.ORG_UROVEN1 || ' ' || p.ORG_UROVEN2, e.HS, e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ "
        "%STOREYS%"},
    // The cleaning and thinning lists.
    {"LPlanovaneProrezavky", 0, "", "PLOPROB", kRows, 1e-6, 1e-9, "%THIN(e.PRO_P)% %PRO_PLANNED%"},
    {"LPlanovaneProrezavkyNal1", 0, "", "PLOPROB", kRows, 1e-6, 1e-9,
        "%THIN(e.PRO_P)% %PRO_PLANNED% and replace(e.PRO_NAL, ' ', '') = '1'"},
    {"LProbirkaDo40", 0, "", "PLOPROB", kRows, 1e-6, 1e-9,
        "%THIN(e.TV_P)% %TV_PLANNED% and coalesce(e.VEK, 0) <= 40"},
    {"LProbirkaDo40Nal1", 0, "", "PLOPROB", kRows, 1e-6, 1e-9,
        "%THIN(e.TV_P)% %TV_PLANNED% and coalesce(e.VEK, 0) <= 40 and replace(e.TV_NAL, ' ', '') = '1'"},
    {"LProbirkaNad40", 0, "", "PLOPROB", kRows, 1e-6, 1e-9,
        "%THIN(e.TV_P)% %TV_PLANNED% and coalesce(e.VEK, 0) > 40"},
    {"LProbirkaNad40Nal1", 0, "", "PLOPROB", kRows, 1e-6, 1e-9,
        "%THIN(e.TV_P)% %TV_PLANNED% and coalesce(e.VEK, 0) > 40 and replace(e.TV_NAL, ' ', '') = '1'"},
};

// The renewal percentage of a storey by its age over the rotation and its
// regeneration period in decades, looked up in a text of three-digit cells.
QString ProcHsSql()
{
    static const int kTable[8][6] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 8}, {0, 0, 4, 12, 18, 18},
        {12, 25, 30, 29, 25, 22}, {86, 67, 50, 40, 33, 29}, {100, 100, 88, 67, 50, 40},
        {100, 100, 100, 100, 88, 67}, {100, 100, 100, 100, 100, 100}};
    QString cells;
    for (const auto& row : kTable)
        for (int v : row) cells += QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
    const QString k = QStringLiteral("cast(round(coalesce(e.OBN_DOBA, 0) / 10.0) as integer)");
    const QString r
        = QStringLiteral("max(0, min(7, (coalesce(e.VEK, 0) - coalesce(e.OBMYTI, 0) + 49) / 10))");
    return QStringLiteral(
        "(case when %1 between 1 and 6 then cast(substr('%2', (%3 * 6 + %1 - 1) * 3 + 1, 3) "
        "as integer) else 0 end)")
        .arg(k, cells, r);
}

// A statement with its fragments put in.
QString StatementOf(const TCheck& c)
{
    QString sql = QLatin1String(c.sql);
    // Fragments that hold fragments go first.
    const std::pair<const char*, QString> outer[] = {
        {"%JUSTIFIED%", QLatin1String(kJustified)},
        {"%TENDING%", QLatin1String(kTendingRow)},
        {"%CLEANING%", QLatin1String(kCleaningRow)},
    };
    for (const auto& [name, text] : outer) sql.replace(QLatin1String(name), text);
    sql.replace(QLatin1String("%TASK%"), QLatin1String(kTaskColumns));
    // "%THIN(area)%": the thinning list's rows of that area.
    static const QRegularExpression thin(QStringLiteral("%THIN\\(([^)]*)\\)%"));
    if (const auto m = thin.match(sql); m.hasMatch())
        sql.replace(m.capturedStart(), m.capturedLength(),
            QString::fromLatin1(kThinning).replace(QLatin1String("%AREA%"), m.captured(1)));
    QStringList shares;
    for (const TCilHSDrevRadek& r : VychoziCilHSDrev())
        shares << QStringLiteral("(%1, '%2', %3)")
                      .arg(QLatin1String(r.cilHS), QLatin1String(r.drev))
                      .arg(r.procento);
    QStringList types;
    for (const TRadekSLT& t : TabulkaSLT()) types << QLatin1Char('\'') + t.kod + QLatin1Char('\'');
    // The series of the second letter of the forest type.
    QString trophic = QStringLiteral("(case substr(s.LT, 2, 1)");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        QString key, text;
        if (TPlochyTrofickychRadMN::RadaPismene(QLatin1Char(letter), key, text))
            trophic += QStringLiteral(" when '%1' then '%2'").arg(QLatin1Char(letter)).arg(text);
    }
    trophic += QStringLiteral(" end)");
    const std::pair<const char*, QString> inner[] = {
        {"%STOREYS%", QLatin1String(kStoreys)},
        {"%SPECIES%", QLatin1String(kSpeciesSums)},
        {"%PROC_HS%", ProcHsSql()},
        {"%MZD%", QLatin1String(kMustMzd)},
        {"%HAS_TENDING%", QLatin1String(kHasTending)},
        {"%UNDER80%", QLatin1String(kUnder80)},
        {"%DTO%", QLatin1String(kDto)},
        {"%REDUCED%", QLatin1String(kReduced)},
        {"%OFFICE%", QLatin1String(kOffice)},
        {"%CATEGORIES%", QLatin1String(kCategories)},
        {"%PROTECTION%", QLatin1String(kProtection)},
        {"%LAND_KINDS%", QLatin1String(kLandKinds)},
        {"%TV_PLANNED%", QLatin1String(kTvPlanned)},
        {"%PRO_PLANNED%", QLatin1String(kProPlanned)},
        {"%SHARES%", shares.join(QStringLiteral(", "))},
        {"%SITE_TYPES%", types.join(QStringLiteral(", "))},
        {"%TROPHIC%", trophic},
    };
    for (const auto& [name, text] : inner) sql.replace(QLatin1String(name), text);
    return sql;
}

// The keys of a check: how many of the statement's first columns form one.
int KeysOf(const TCheck& c)
{
    return QLatin1String(c.keys).isEmpty() ? 0
                                           : int(QString::fromLatin1(c.keys).split(QLatin1Char(';')).size());
}

// The whole set of statistics against SQLite statements giving the same
// rows: for the first eighteen statistics the sums of every statistic's
// table (storey areas per age class and per pair of periods, stock and dry
// volume per species) and the rows of every list (seed stands, storeys and
// species by age stage), each list a statement joining the levels down to
// its rows with their designations; then one statement per table of every
// other statistic (kChecks). The plan database and the unit's PHS database
// (the management sets' justification marks) are opened read-only.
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
    // The statements of the first eighteen statistics.
    static constexpr size_t kFirst = 18;
    TSetPeer(const QString& plan, const QString& phs)
    {
        if (sqlite3_open_v2(plan.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK)
            return;
        const QString attach = QStringLiteral("attach database 'file:%1?mode=ro' as phs").arg(phs);
        if (sqlite3_exec(m_db, attach.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot attach %s: %s\n", qPrintable(phs), sqlite3_errmsg(m_db));
            return;
        }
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
        std::vector<TPeerStatement> statements;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            // The sums' keys are all their columns but the last, the value.
            const bool list = (i >= 4 && i < 12) || (i >= 13 && i < 16);
            statements.push_back({sql[i], 0, -1});
            if (!list) {
                sqlite3_stmt* probe = nullptr;
                if (sqlite3_prepare_v2(m_db, sql[i].toUtf8().constData(), -1, &probe, nullptr) == SQLITE_OK) {
                    statements.back().keys = statements.back().value = sqlite3_column_count(probe) - 1;
                    sqlite3_finalize(probe);
                }
            }
        }
        for (const TCheck& c : kChecks)
            statements.push_back(
                {StatementOf(c), KeysOf(c), QLatin1String(c.value).isEmpty() ? -1 : KeysOf(c)});
        for (const TPeerStatement& s : statements) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, s.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "cannot prepare: %s\n%s\n", sqlite3_errmsg(m_db), qPrintable(s.sql));
                return;
            }
            m_st.push_back(st);
            m_statements.push_back(s);
        }
    }
    ~TSetPeer()
    {
        for (sqlite3_stmt* st : m_st) sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    bool Ok() const { return m_st.size() == kFirst + std::size(kChecks); }
    // Per statement: its rows' count, and the value per key (the key
    // columns joined by "/"; one key "" for a list).
    struct TResult {
        std::vector<qint64> rows;
        std::vector<std::map<QString, double>> sums;
    };
    // Run() fills each statement's CPU time (ms) into `times` when given.
    TResult Run(std::vector<double>* times = nullptr)
    {
        TResult r;
        r.sums.resize(m_st.size());
        if (times) times->assign(m_st.size(), 0);
        for (size_t i = 0; i < m_st.size(); ++i) {
            const double start = times ? bench::CpuMs() : 0;
            sqlite3_stmt* st = m_st[i];
            const TPeerStatement& s = m_statements[i];
            qint64 n = 0;
            double total = 0;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++n;
                // Every column is read, as the program writes every field.
                for (int c = 0; c < columns; ++c)
                    if (c != s.value) (void)sqlite3_column_text(st, c);
                if (s.value < 0) continue;
                const double v = sqlite3_column_double(st, s.value);
                if (s.keys == 0) {
                    total += v;
                    continue;
                }
                QString key;
                for (int c = 0; c < s.keys; ++c)
                    key += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                               .trimmed()
                        + QLatin1Char('/');
                r.sums[i][key] += v;
            }
            if (s.value >= 0 && s.keys == 0) r.sums[i][QString()] = total;
            sqlite3_reset(st);
            r.rows.push_back(n);
            if (times) (*times)[i] = bench::CpuMs() - start;
        }
        return r;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_st;
    std::vector<TPeerStatement> m_statements;
};

// The statistics of the program: the first eighteen (their tables checked
// one by one below), then those of kChecks.
std::vector<QString> AllStatistics()
{
    std::vector<QString> names = {QStringLiteral("PlochyVEK_STMN"), QStringLiteral("PlochyObmytObnDobaMN"),
        QStringLiteral("KubikyVEK_STdrevMN"), QStringLiteral("KubikySousiMN"),
        QStringLiteral("UznanePorostyMN"), QStringLiteral("LEtazStup1MN"), QStringLiteral("LEtazStup1DrevMN"),
        QStringLiteral("LViceEtazStup1aMN"), QStringLiteral("LViceEtazStup2aMN"),
        QStringLiteral("LViceEtazStup3aMN"), QStringLiteral("LViceEtazStup4aMN"),
        QStringLiteral("LViceEtazStupVseMN"), QStringLiteral("OddeleniPoOrgUrovnichMN"),
        QStringLiteral("KategPorMN"), QStringLiteral("PorostyPoKategoriichMN"),
        QStringLiteral("PorostyPoKategoriichBzlJpMN"), QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"),
        QStringLiteral("LKubikyTezbyDleDrevin")};
    for (const TCheck& c : kChecks)
        if (names.back() != QLatin1String(c.statistic)) names.push_back(QLatin1String(c.statistic));
    return names;
}
// The tables a run of every statistic writes: all but those of the seed
// stands, the afforestation list, the spruce heights and the species of
// the selected storeys, and two of the storeys by category.
const int kAllTables = 60;

// Our rows of a check: per key (the key fields' texts joined by "/") the
// sum of the value fields, and the number of rows.
struct TOurs {
    qint64 rows = 0;
    std::map<QString, double> sums;
};
TOurs OursOf(TLesniMnozina* set, const TCheck& c)
{
    TOurs out;
    const QStringList keys = QString::fromLatin1(c.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList values = QString::fromLatin1(c.value).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (c.table < 0) {
        for (int i = 0; i < set->Count(); ++i) {
            TElement* item = set->Get(i);
            QString key;
            for (const QString& k : keys)
                key += item->GetPropertyStringByName(k).trimmed() + QLatin1Char('/');
            double v = 0;
            for (const QString& f : values) v += item->GetPropertyFloatByName(f);
            ++out.rows;
            if (!values.isEmpty()) out.sums[key] += v;
        }
        return out;
    }
    auto* stat = dynamic_cast<TStatistikaMN*>(set);
    const TStatTabulka t
        = c.table == 1 ? dynamic_cast<TEtazeDleKtgHSMN*>(set)->TabulkaJenHS() : stat->Tabulka();
    auto field = [&](const QString& name) {
        for (size_t f = 0; f < t.fields.size(); ++f)
            if (t.fields[f].name == name) return int(f);
        std::fprintf(stderr, "%s: no field %s\n", c.statistic, qPrintable(name));
        return -1;
    };
    std::vector<int> keyFields, valueFields;
    for (const QString& k : keys) keyFields.push_back(field(k));
    for (const QString& f : values) valueFields.push_back(field(f));
    for (const auto& row : t.rows) {
        QString key;
        for (int f : keyFields)
            key += (f >= 0 ? row[size_t(f)].toString().trimmed() : QString()) + QLatin1Char('/');
        double v = 0;
        for (int f : valueFields) v += f >= 0 ? row[size_t(f)].toDouble() : 0;
        ++out.rows;
        if (!values.isEmpty()) out.sums[key] += v;
    }
    return out;
}

// Whether our rows agree with the statement's: the row counts as the check
// says, and every key's sum within the tolerance (keys whose sums are
// within the tolerance of 0 on both sides count as absent: fixed rows of a
// table need not come from the statement).
bool CheckAgrees(const TCheck& c, const TOurs& ours, qint64 peerRows, std::map<QString, double> peer)
{
    bool ok = true;
    if ((c.flags & kRows) && ours.rows != peerRows) ok = false;
    if ((c.flags & kAtMost) && ours.rows > peerRows) ok = false;
    std::map<QString, double> mine = ours.sums;
    std::erase_if(mine, [&](const auto& kv) { return std::fabs(kv.second) <= c.tolerance; });
    std::erase_if(peer, [&](const auto& kv) { return std::fabs(kv.second) <= c.tolerance; });
    QString first;
    if (mine.size() != peer.size()) ok = false;
    for (const auto& [key, v] : peer) {
        const auto it = mine.find(key);
        if (it == mine.end() || std::fabs(it->second - v) > c.tolerance + c.relative * std::fabs(v)) {
            ok = false;
            if (first.isEmpty())
                first
                    = QStringLiteral("%1: ours %2, SQLite %3")
                          .arg(key,
                              it == mine.end() ? QStringLiteral("none") : QString::number(it->second, 'f', 6))
                          .arg(v, 0, 'f', 6);
        }
    }
    for (const auto& [key, v] : mine)
        if (!peer.count(key) && first.isEmpty())
            first = QStringLiteral("%1: ours %2, SQLite none").arg(key).arg(v);
    if (!ok)
        std::fprintf(stderr,
            "the whole set: %s (table %d) differs: %lld rows, SQLite %lld; %zu keys, SQLite %zu; %s\n",
            c.statistic, c.table, (long long)ours.rows, (long long)peerRows, mine.size(), peer.size(),
            qPrintable(first));
    return ok;
}

// Whether the sets of a run over the unit hold what the peer's statements
// give: the same sums (stock and dry volume to a unit per species row, as
// each row's volume is rounded) and lists of the same length, and every
// check of kChecks.
bool SetAgrees(TLesniCelek& unit, const TSetPeer::TResult& peer, const std::vector<double>& times)
{
    auto set = [&](const QString& name) { return unit.StatistickaMnozinaKdyzJe(name); };
    const std::vector<QString> all = AllStatistics();
    bool ok = true;
    auto check = [&](bool same, const QString& what) {
        if (!same) std::fprintf(stderr, "the whole set: %s differ\n", qPrintable(what));
        ok = ok && same;
    };
    double area = 0;
    if (auto* vek = dynamic_cast<TPlochyVEK_STMN*>(set(QStringLiteral("PlochyVEK_STMN"))))
        for (int i = 0; i < vek->Count(); ++i)
            if (auto* item = dynamic_cast<TPlochyVEK_ST*>(vek->Get(i))) area += item->nPlocha1;
    check(std::fabs(area - peer.sums[0].begin()->second) < 1e-6, QStringLiteral("the age-class areas"));
    double periods = 0, peerPeriods = 0;
    if (auto* obmyti = set(QStringLiteral("PlochyObmytObnDobaMN"))) {
        for (int i = 0; i < obmyti->Count(); ++i)
            periods += dynamic_cast<TPlochyObmytObnDoba*>(obmyti->Get(i))->nPlocha;
        check(obmyti->Count() == int(peer.rows[1]), QStringLiteral("the pairs of periods"));
    }
    for (const auto& [key, v] : peer.sums[1]) peerPeriods += v;
    check(std::fabs(periods - peerPeriods) < 1e-6, QStringLiteral("the period areas"));
    auto volumes = [&](const QString& name, size_t statement, auto item) {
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
    volumes(QStringLiteral("KubikyVEK_STdrevMN"), 2, [](TElement* e) {
        auto* item = dynamic_cast<TKubikyVEK_STdrev*>(e);
        return std::pair(item->nDrev.trimmed(), item->nVEK_ST_kubiky);
    });
    volumes(QStringLiteral("KubikySousiMN"), 3, [](TElement* e) {
        auto* item = dynamic_cast<TKubikySousi*>(e);
        return std::pair(item->FdrevinaKub.trimmed(), item->Kub);
    });
    for (size_t i = 4; i < 12; ++i) {
        TLesniMnozina* s = set(all[i]);
        check(s && s->Count() == int(peer.rows[i]), all[i]);
    }
    // The land balance: a row per levels and compartment with the land.
    double land = 0, peerLand = 0;
    if (TLesniMnozina* s = set(QStringLiteral("OddeleniPoOrgUrovnichMN"))) {
        check(s->Count() == int(peer.rows[12]), QStringLiteral("the organisation levels"));
        for (int i = 0; i < s->Count(); ++i)
            land += dynamic_cast<TOddeleniPoOrgUrovnich*>(s->Get(i))->NPlCelk;
    }
    for (const auto& [key, v] : peer.sums[12]) peerLand += v;
    check(land > 0 && std::fabs(land - peerLand) < 1e-6 * double(peer.rows[12] + 1),
        QStringLiteral("the land balance"));
    for (size_t i = 13; i < 16; ++i) {
        TLesniMnozina* s = set(all[i]);
        check(s && s->Count() == int(peer.rows[i]), all[i]);
    }
    TLesniMnozina* prirusty = set(QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"));
    check(prirusty && prirusty->Count() == int(peer.rows[16]),
        QStringLiteral("the increments by category and set"));
    // Felling volumes: one item per species and class with a planned
    // volume (items of computed volumes alone come on top).
    int planned = 0;
    double volume = 0, peerVolume = 0;
    if (TLesniMnozina* s = set(QStringLiteral("LKubikyTezbyDleDrevin")))
        for (int i = 0; i < s->Count(); ++i) {
            auto* item = dynamic_cast<TKubikyTezbyDleDrevin*>(s->Get(i));
            planned += item->Objem_TezSkut > 0;
            volume += item->Objem_TezSkut;
        }
    for (const auto& [key, v] : peer.sums[17]) peerVolume += v;
    check(planned == int(peer.rows[17]) && std::fabs(volume - peerVolume) < 0.5,
        QStringLiteral("the felling volumes"));
    for (size_t i = 0; i < std::size(kChecks); ++i) {
        const TCheck& c = kChecks[i];
        TLesniMnozina* s = set(QLatin1String(c.statistic));
        const size_t statement = TSetPeer::kFirst + i;
        if (!s) {
            check(false, QLatin1String(c.statistic));
            continue;
        }
        const TOurs ours = OursOf(s, c);
        ok = CheckAgrees(c, ours, peer.rows[statement], peer.sums[statement]) && ok;
        double mine = 0, theirs = 0;
        for (const auto& [key, v] : ours.sums) mine += v;
        for (const auto& [key, v] : peer.sums[statement]) theirs += v;
        std::printf("  %s%s: %lld rows (SQLite %lld), total %.2f (SQLite %.2f), SQLite %.1f ms\n",
            c.statistic, c.table == 1 ? " (summary)" : "", (long long)ours.rows,
            (long long)peer.rows[statement], mine, theirs, times[statement]);
    }
    for (size_t i = 0; i < TSetPeer::kFirst; ++i)
        std::printf(
            "  %s: SQLite %lld rows, %.1f ms\n", qPrintable(all[i]), (long long)peer.rows[i], times[i]);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr, "usage: %s <data root of the large unit> [rounds] [whole] [set] [check]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    bool wholeReads = false, setOnly = false, checkOnly = false;
    for (int i = 3; i < argc; ++i) {
        wholeReads = wholeReads || QLatin1String(argv[i]) == QLatin1String("whole");
        setOnly = setOnly || QLatin1String(argv[i]) == QLatin1String("set");
        checkOnly = checkOnly || QLatin1String(argv[i]) == QLatin1String("check");
    }
    setOnly = setOnly || checkOnly;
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
    if (wholeReads) {
        whole.emplace(unit, &everything);
        std::printf("every compartment read whole\n");
    }
    const QString& folder = copy.folder;
    const QString phs = QDir(unit.PHSNazev()).filePath(QStringLiteral("PHS.s3db"));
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
        TSums sink;
        bench::PrintRounds(what, bench::Alternate(rounds, ours, [&] { sink = peer.Run(); }));
    };
    // "set": the figures of the whole set of statistics alone.
    if (!setOnly)
        measure("age classes and normal areas from the compartments in memory / SQLite GROUP BY",
            [&] { Feed(compartments, true); });
    // The whole set's own work: the compartments in memory fed into fresh
    // sets of every statistic (no table written), against the statements of
    // the whole set.
    if (!checkOnly) {
        TSetPeer memoryPeer(QDir(folder).filePath(unit.jmenoLite()), phs);
        if (!memoryPeer.Ok()) return 1;
        auto feedAll = [&] {
            std::vector<TStatistikaMN*> sets;
            for (const QString& name : AllStatistics()) {
                unit.UvolniStatistickouMnozinu(name);
                auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozina(name));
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
        bench::PrintRounds("the whole set of statistics fed the compartments in memory / SQLite statements",
            bench::Alternate(rounds, feedAll, [&] { memoryPeer.Run(); }));
    }
    compartments.clear();
    bool written = true;
    if (!setOnly) {
        measure("the whole run: load, feed, complete, write plVek and ObmObnD / SQLite GROUP BY", [&] {
            written = ProvedStatistiky(unit, {QStringLiteral("PlochyVEK_STMN")}).size() == 2 && written;
        });
        // What the whole run spends on loading: the same walk without the statistic.
        measure("the walk alone: every compartment loaded through the data set / SQLite GROUP BY", [&] {
            unit.nactiPrvniOddeleni();
            while (!unit.KonecOddeleni()) unit.nactiOddeleni();
        });
    }
    if (!written) {
        std::fprintf(stderr, "a run did not write its two tables\n");
        return 1;
    }

    // The whole set of statistics as a user starts it, against statements
    // giving the same sums and rows; both agree before anything is timed.
    TSetPeer setPeer(QDir(folder).filePath(unit.jmenoLite()), phs);
    if (!setPeer.Ok()) return 1;
    QStringList all;
    for (const QString& name : AllStatistics()) all << name;
    const qsizetype tables = ProvedStatistiky(unit, all).size();
    std::vector<double> times;
    const TSetPeer::TResult expectedSet = setPeer.Run(&times);
    std::printf("the whole set of statistics against its statements, once:\n");
    if (tables != kAllTables || !SetAgrees(unit, expectedSet, times)) {
        std::fprintf(
            stderr, "the whole set of statistics disagrees with SQLite (%lld tables)\n", (long long)tables);
        return 1;
    }
    if (checkOnly) return 0;
    bench::PrintRounds(
        "the whole set of statistics as a user starts it (63 sets, 60 tables) / SQLite statements",
        bench::Alternate(
            rounds, [&] { written = ProvedStatistiky(unit, all).size() == kAllTables && written; },
            [&] { setPeer.Run(); }));
    if (!written) {
        std::fprintf(stderr, "a run did not write its tables\n");
        return 1;
    }

    // Where a run's time goes, once, after the last run: the walk over the
    // unit by the run's read plan (the union of the statistics' plans), the
    // sets' table rows made again, and the tables written again into a
    // folder of their own. What remains of a run is feeding the sets and
    // completing them.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    std::vector<TStatistikaMN*> sets;  // those that write a table
    for (const QString& name : AllStatistics())
        if (auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozinaKdyzJe(name))) {
            plan.Add(set->PlanCteni());
            if (!StatTabulkaSady(name).isEmpty()) sets.push_back(set);
        }
    const double walk = bench::TimeCpuMs([&] {
        const TLesniCelek::TReadPlanScope planned(unit, &plan);
        unit.nactiPrvniOddeleni();
        while (!unit.KonecOddeleni()) unit.nactiOddeleni();
    });
    QTemporaryDir again;
    const TCilTabulky cil {again.path(), QString()};
    std::vector<TStatTabulka> made;
    const double rows = bench::TimeCpuMs([&] {
        for (TStatistikaMN* set : sets) {
            made.push_back(set->Tabulka());
            if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(set)) made.push_back(ktg->TabulkaJenHS());
        }
    });
    int n = 0;
    const double writing = bench::TimeCpuMs([&] {
        for (const TStatTabulka& t : made)
            ZapisStatTabulku({cil.folder, QStringLiteral("t%1.dbf").arg(++n)}, t, {});
    });
    std::printf(
        "where a run's time goes (once): the walk by the run's read plan %.0f ms, the table rows of "
        "the sets %.0f ms, writing the %d tables %.0f ms (the rest: feeding and completing the sets)\n",
        walk, rows, n, writing);
    return 0;
}
