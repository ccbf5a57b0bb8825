/*
 * Describes the plan database's tables as constant data: what each hangs under, which columns key
 * its rows, and three visiting orders. TableKey and ParentTable both look a name up through Info
 * in one map, which is built on first use. The orders are separate literal lists, not derived from
 * the map, so a change to the table tree has to be carried into them by hand.
 */
#include "forest/storage/serverplan/unittables.h"

#include <cassert>
#include <map>

namespace dx::plandb {

namespace {

struct TTableInfo {
    QString parent;
    // Starts with the parent's whole key, so a row's parent can be found from its leading columns.
    QStringList key;
};

const std::map<QString, TTableInfo>& Tables()
{
    static const std::map<QString, TTableInfo> tables = [] {
        // The lists grow along the tree: unit has 2 columns, stand 6, group 7, storey 8, species
        // 9. Changing one of them changes the keys of all tables built on it.
        const QStringList unit {QStringLiteral("LHC_KOD"), QStringLiteral("LHC_KOD_ID")};
        const QStringList stand = unit
            + QStringList {QStringLiteral("ODD"), QStringLiteral("ODD_ID"), QStringLiteral("DIL"),
                QStringLiteral("POR")};
        const QStringList group = stand + QStringList {QStringLiteral("PSK")};
        const QStringList storey = group + QStringList {QStringLiteral("ETAZ")};
        const QStringList species = storey + QStringList {QStringLiteral("DR_ZKR")};
        const QStringList other
            = stand + QStringList {QStringLiteral("JP"), QStringLiteral("JP_ID"), QStringLiteral("MAJ_KOD")};
        std::map<QString, TTableInfo> t;
        t[QStringLiteral("LHC")] = {QString(), unit};
        t[QStringLiteral("MAJETEK")]
            = {QStringLiteral("LHC"), unit + QStringList {QStringLiteral("MAJ_KOD")}};
        t[QStringLiteral("POROST")] = {QStringLiteral("LHC"), stand};
        t[QStringLiteral("PREKRYV")]
            = {QStringLiteral("POROST"), stand + QStringList {QStringLiteral("KATEGORIE")}};
        t[QStringLiteral("POROST_SKUP")] = {QStringLiteral("POROST"), group};
        t[QStringLiteral("PS_V_KU")]
            = {QStringLiteral("POROST_SKUP"), group + QStringList {QStringLiteral("KU_KOD")}};
        t[QStringLiteral("ETAZ")] = {QStringLiteral("POROST_SKUP"), storey};
        t[QStringLiteral("DREVINA")] = {QStringLiteral("ETAZ"), species};
        // The deepest chain: the 9 species columns plus POSKOZ_D give 10, and the parents run
        // DREVINA, ETAZ, POROST_SKUP, POROST, LHC.
        t[QStringLiteral("SKODY")]
            = {QStringLiteral("DREVINA"), species + QStringList {QStringLiteral("POSKOZ_D")}};
        t[QStringLiteral("DREV_ZALES")]
            = {QStringLiteral("ETAZ"), storey + QStringList {QStringLiteral("ZAL_DR")}};
        t[QStringLiteral("BEZLESI")] = {
            QStringLiteral("POROST"), stand + QStringList {QStringLiteral("BZL"), QStringLiteral("BZL_ID")}};
        t[QStringLiteral("JINE_POZ")] = {QStringLiteral("POROST"), other};
        t[QStringLiteral("PARC_PL_JP")] = {QStringLiteral("JINE_POZ"),
            other
                + QStringList {QStringLiteral("PAR_SKU_KN"), QStringLiteral("PAR_CIS"),
                    QStringLiteral("PAR_POD"), QStringLiteral("PAR_DIL")}};
        return t;
    }();
    return tables;
}

const TTableInfo& Info(const QString& table)
{
    // The map's names are upper case and compared exactly, so "etaz" is found only because of the
    // upper-casing. The name must be in the map.
    const auto at = Tables().find(table.toUpper());
    assert(at != Tables().end());
    return at->second;
}

}  // namespace

QStringList TableKey(const QString& table) { return Info(table).key; }

// The empty parent of LHC is what ends a climb up the tree.
QString ParentTable(const QString& table) { return Info(table).parent; }

const QStringList& CopyOrder()
{
    static const QStringList order {QStringLiteral("MAJETEK"), QStringLiteral("POROST"),
        QStringLiteral("BEZLESI"), QStringLiteral("JINE_POZ"), QStringLiteral("PREKRYV"),
        QStringLiteral("POROST_SKUP"), QStringLiteral("PS_V_KU"), QStringLiteral("ETAZ"),
        QStringLiteral("DREV_ZALES"), QStringLiteral("DREVINA"), QStringLiteral("SKODY")};
    return order;
}

// Exactly CopyOrder reversed, with LHC added at the end; keep the two in step when either changes.
const QStringList& UnitUpdateOrder()
{
    static const QStringList order {QStringLiteral("SKODY"), QStringLiteral("DREVINA"),
        QStringLiteral("DREV_ZALES"), QStringLiteral("ETAZ"), QStringLiteral("PS_V_KU"),
        QStringLiteral("POROST_SKUP"), QStringLiteral("PREKRYV"), QStringLiteral("JINE_POZ"),
        QStringLiteral("BEZLESI"), QStringLiteral("POROST"), QStringLiteral("MAJETEK"),
        QStringLiteral("LHC")};
    return order;
}

// A list of its own, differing from UnitUpdateOrder in members and sequence. LHC is not in it.
const QStringList& EmptyOrder()
{
    static const QStringList order {QStringLiteral("SKODY"), QStringLiteral("DREVINA"),
        QStringLiteral("DREV_ZALES"), QStringLiteral("ETAZ"), QStringLiteral("BEZLESI"),
        QStringLiteral("JINE_POZ"), QStringLiteral("PARC_PL_JP"), QStringLiteral("PREKRYV"),
        QStringLiteral("POROST_SKUP"), QStringLiteral("POROST"), QStringLiteral("MAJETEK")};
    return order;
}

}  // namespace dx::plandb
