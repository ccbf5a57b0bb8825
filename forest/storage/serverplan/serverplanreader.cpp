#include "forest/storage/serverplan/serverplanreader.h"

#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/serverplan/rowcolumns.h"

#include <QHash>

using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace {

using namespace dx::plandb;

constexpr THow S = THow::Stored;
constexpr THow W = THow::Set;
constexpr TRead I = TRead::Int;
constexpr TRead R = TRead::Real;
constexpr TRead T = TRead::Text;

// The key columns of the levels below a unit, in their order.
const char* const kStandKey = "ODD, ODD_ID, DIL, POR";

// The rows of a table for one compartment, in the order of the table's key.
TPgResult Rows(TPgConnection& db, const char* table, const QString& orderAfterStand, TServerUnitKey unit,
    TServerCompartmentKey odd)
{
    QString order = QLatin1String(kStandKey);
    if (!orderAfterStand.isEmpty()) order += QLatin1String(", ") + orderAfterStand;
    return db.Exec(QStringLiteral("SELECT * FROM %1 WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2 AND ODD = $3 "
                                  "AND ODD_ID = $4 ORDER BY %2")
                       .arg(QLatin1String(table), order),
        TPgParams {unit.code, unit.id, odd.odd, odd.oddId});
}

class TCompartmentReader {
public:
    TCompartmentReader(TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey key)
        : m_db(db), m_unit(unit), m_key(key)
    {
    }

    std::unique_ptr<TOddeleni> Read()
    {
        auto odd = std::make_unique<TOddeleni>();
        ReadStands(*odd);
        if (m_stands.isEmpty()) return odd;  // no rows: number 0
        ReadCategories();
        ReadBarren();
        ReadOtherLand();
        ReadGroups();
        ReadStoreys();
        ReadSpecies();
        ReadAfforestation();
        ReadDamage();
        // Species and afforestation in the plan's order, as every storage.
        PlanOrderCompartment(*odd);
        return odd;
    }

private:
    TPgResult Level(const char* table, const char* order)
    {
        return Rows(m_db, table, QLatin1String(order), m_unit, m_key);
    }

    void ReadStands(TOddeleni& odd)
    {
        TPgResult rows = Level("POROST", "");
        while (rows.Next()) {
            if (m_stands.isEmpty()) {
                odd.SetName(rows.Text(QStringLiteral("ODD")));
                Put(odd, "ODD", rows.Int(QStringLiteral("ODD")), W);
                odd.SetRId(qint32(rows.Int(QStringLiteral("ODD_ID"))));
            }
            const QString dil = rows.Text(QStringLiteral("DIL"));
            TDilec* dilec = Choose(odd.DilecMN(), dil);
            Put(*dilec, "DIL", dil, W);
            const QString por = rows.Text(QStringLiteral("POR"));
            TPorost* stand = Choose(dilec->PorostMN(), por);
            Put(*stand, "POR", por, W);
            Take(*stand, rows,
                {{"MAJ_KOD", "MAJ_KOD", T, S}, {"PAS_OHR", "PAS_OHR", T, S}, {"HIST_ROZD", "HIST_ROZD", T, S},
                    {"POR_TEXT", "POR_TEXT", T, S}, {"HIST_LHC", "HIST_LHC", I, S},
                    {"HIST_LHPOD", "HIST_LHPOD", T, S}, {"KATEG_ST", "KATEG_ST", T, S},
                    {"DRUH_UZIV_ST", "DRUH_UZIV_ST", I, S}, {"TER_SK_POR_ST", "TER_SK_POR_ST", T, S},
                    {"LES_OBL", "LES_OBL", T, W}, {"OLH", "OLH_98", T, W}});
            // Organisational levels 1 to 3: elements 1 to 3 of the set.
            TOrg_UrovenMN* levels = stand->Org_UrovenMn();
            const char* const columns[] = {"OR_UR1_KOD", "OR_UR2_KOD", "OR_UR3_KOD"};
            for (int k = 0; k < 3; ++k) {
                const QString column = QLatin1String(columns[k]);
                if (levels->Count() < k + 1) levels->SetNovyPrvek(rows.Text(column));
                if (TOrg_Uroven* level = levels->At(k)) Put(*level, "ORG_UROVEN", rows.Int(column), S);
            }
            m_stands.insert(RowKey(rows, {"DIL", "POR"}), stand);
        }
    }

    // The stand of a child row (none: a row whose stand is not read).
    TPorost* StandOf(const TPgResult& rows) const { return m_stands.value(RowKey(rows, {"DIL", "POR"})); }

    void ReadCategories()
    {
        TPgResult rows = Level("PREKRYV", "KATEGORIE");
        while (rows.Next())
            if (TPorost* stand = StandOf(rows)) {
                const QString key = rows.Text(QStringLiteral("KATEGORIE"));
                Put(*Choose(stand->Kategorie1Mn(), key), "KATEGORIE", key, S);
            }
    }

    void ReadBarren()
    {
        TPgResult rows = Level("BEZLESI", "BZL, BZL_ID");
        while (rows.Next())
            if (TPorost* stand = StandOf(rows)) {
                const QString key = rows.Text(QStringLiteral("BZL"));
                TBezlesi* r = Choose(stand->BezlesiMN(), key);
                Put(*r, "BZL", rows.Int(QStringLiteral("BZL")), W);
                Take(*r, rows,
                    {{"KU_KOD", "KU_KOD", I, W}, {"KVAL_P", "KVAL_P", I, S}, {"BZL_P0", "BZL_P0", R, S},
                        {"BZL_V", "BZL_V", R, S}, {"BZL_P", "BZL_P", R, S}, {"BZL_DRUH", "BZL_DRUH", T, S},
                        {"BZL_VYUZ", "BZL_VYUZ", T, S}});
            }
    }

    void ReadOtherLand()
    {
        TPgResult rows = Level("JINE_POZ", "JP, JP_ID, MAJ_KOD");
        while (rows.Next())
            if (TPorost* stand = StandOf(rows)) {
                const QString key = rows.Text(QStringLiteral("JP"));
                TJinyPozemek* r = Choose(stand->JinyPozemekMN(), key);
                Put(*r, "JP", rows.Int(QStringLiteral("JP")), W);
                Take(*r, rows,
                    {{"KU_KOD", "KU_KOD", I, W}, {"LES_URAD", "LES_URAD", I, W}, {"KVAL_P", "KVAL_P", I, S},
                        {"DRUH_POZ", "DRUH_POZ", T, S}, {"JP_P0", "JP_P0", R, S}, {"JP_V", "JP_V", R, S},
                        {"JP_P", "JP_P", R, S}, {"JP_DRUH", "JP_DRUH", T, S}, {"JP_VYUZ", "JP_VYUZ", T, S}});
            }
    }

    void ReadGroups()
    {
        TPgResult rows = Level("POROST_SKUP", "PSK");
        while (rows.Next())
            if (TPorost* stand = StandOf(rows)) {
                const QString key = rows.Text(QStringLiteral("PSK"));
                TPorostniSkupina* g = Choose(stand->PorostniSkupinaMN(), key);
                Put(*g, "PSK", key, W);
                Take(*g, rows,
                    {{"KVAL_P", "KVAL_P", I, S}, {"SLT", "SLT", T, S}, {"TER_TYP", "TER_TYP", T, S},
                        {"PSK_P0", "PSK_P0", R, S}, {"PSK_V", "PSK_V", R, S}, {"PRIB_VZD", "PRIB_VZD", I, S},
                        {"PSK_TEXT", "PSK_TEXT", T, S}, {"LES_URAD", "LES_URAD", I, W},
                        {"PSK_P", "PSK_P", R, W}, {"LT", "LT", T, W}});
                m_groups.insert(RowKey(rows, {"DIL", "POR", "PSK"}), g);
            }
    }

    void ReadStoreys()
    {
        TPgResult rows = Level("ETAZ", "PSK, ETAZ");
        while (rows.Next())
            if (TPorostniSkupina* g = m_groups.value(RowKey(rows, {"DIL", "POR", "PSK"}))) {
                const QString key = rows.Text(QStringLiteral("ETAZ"));
                TEtaz* e = Choose(g->EtazMN(), key);
                Put(*e, "ETAZ", key, W);
                Take(*e, rows,
                    {{"HOSP_TV", "HOSP_TV", T, S}, {"ETAZ_PS", "ETAZ_PS", R, S}, {"ETAZ_PP", "ETAZ_PP", R, S},
                        {"VEK", "VEK", I, S}, {"ZAKM", "ZAKM", I, S}, {"HS", "HS", T, S},
                        {"OBMYTI", "OBMYTI", I, S}, {"OBN_DOBA", "OBN_DOBA", I, S}, {"PRO_P", "PRO_P", R, S},
                        {"PRO_NAL", "PRO_NAL", T, S}, {"PRO_POC", "PRO_POC", I, S}, {"TV_P", "TV_P", R, S},
                        {"TV_NAL", "TV_NAL", T, S}, {"TV_POC", "TV_POC", I, S}, {"TO_P", "TO_P", R, S},
                        {"TO_DUVOD", "TO_DUVOD", T, S}, {"TO_NAL", "TO_NAL", T, S},
                        {"TVYB_P", "TVYB_P", R, S}, {"TVYB_NAL", "TVYB_NAL", T, S},
                        {"ZP_TEZ_ST", "ZP_TEZ_ST", I, S}, {"TER_TYP_ST", "TER_TYP_ST", I, S},
                        {"NALEH_ST", "NALEH_ST", I, S}});
                m_storeys.insert(RowKey(rows, {"DIL", "POR", "PSK", "ETAZ"}), e);
            }
    }

    TEtaz* StoreyOf(const TPgResult& rows) const
    {
        return m_storeys.value(RowKey(rows, {"DIL", "POR", "PSK", "ETAZ"}));
    }

    void ReadSpecies()
    {
        TPgResult rows = Level("DREVINA", "PSK, ETAZ, DR_ZKR");
        while (rows.Next())
            if (TEtaz* e = StoreyOf(rows)) {
                const QString key = rows.Text(QStringLiteral("DR_ZKR"));
                TDrevina* d = Choose(e->DrevinaMN(), key);
                Put(*d, "DR_ZKR", key, W);
                Take(*d, rows,
                    {{"DR_PUVOD", "DR_PUVOD", T, S}, {"GEN_KLAS", "GEN_KLAS", T, S},
                        {"VYB_STR", "VYB_STR", T, S}, {"ZAST", "ZAST", I, S}, {"VYSKA", "VYSKA", I, S},
                        {"TLOUSTKA", "TLOUSTKA", I, S}, {"BON_R", "BON_R", I, S},
                        {"DR_KVAL", "DR_KVAL", T, S}, {"IMISE", "IMISE", T, W}, {"BON_A", "BON_A", I, W},
                        {"DR_ZAS_HA", "DR_ZAS_HA", I, W}, {"DR_ZAS_CEL", "DR_ZAS_CEL", I, W},
                        {"DR_TV", "DR_TV", I, W}, {"DR_TO", "DR_TO", I, W},
                        {"OBJ_SOUSI", "PROC_SOUS", I, S}});
                m_species.insert(RowKey(rows, {"DIL", "POR", "PSK", "ETAZ", "DR_ZKR"}), d);
            }
    }

    void ReadAfforestation()
    {
        TPgResult rows = Level("DREV_ZALES", "PSK, ETAZ, ZAL_DR");
        while (rows.Next())
            if (TEtaz* e = StoreyOf(rows)) {
                const QString key = rows.Text(QStringLiteral("ZAL_DR"));
                TZalesneni* z = Choose(e->ZalesneniMN(), key);
                Put(*z, "ZAL_DR", key, W);
                Put(*e, "ZAL_DRUH", rows.Text(QStringLiteral("ZAL_DRUH")), W);
                Take(*z, rows, {{"ZAL_DR_P", "ZAL_DR_P", I, S}, {"ZAL_P", "ZAL_P", R, W}});
            }
    }

    void ReadDamage()
    {
        TPgResult rows = Level("SKODY", "PSK, ETAZ, DR_ZKR, POSKOZ_D");
        while (rows.Next())
            if (TDrevina* d = m_species.value(RowKey(rows, {"DIL", "POR", "PSK", "ETAZ", "DR_ZKR"}))) {
                const QString key = rows.Text(QStringLiteral("POSKOZ_D"));
                TPoskozeni* p = Choose(d->PoskozeniMN(), key);
                Put(*p, "POSKOZ_D", key, W);
                Take(*p, rows, {{"POSKOZ_R", "POSKOZ_R", I, S}, {"POSKOZ_ST", "POSKOZ_ST", I, S}});
            }
    }

    TPgConnection& m_db;
    TServerUnitKey m_unit;
    TServerCompartmentKey m_key;
    // The records read, by the key texts of their rows.
    QHash<QString, TPorost*> m_stands;
    QHash<QString, TPorostniSkupina*> m_groups;
    QHash<QString, TEtaz*> m_storeys;
    QHash<QString, TDrevina*> m_species;
};

}  // namespace

std::vector<TServerUnitKey> ServerPlanUnits(TPgConnection& db)
{
    std::vector<TServerUnitKey> units;
    TPgResult rows
        = db.Exec(QStringLiteral("SELECT LHC_KOD, LHC_KOD_ID FROM LHC ORDER BY LHC_KOD, LHC_KOD_ID"));
    while (rows.Next()) units.push_back({qint32(rows.Int(0)), qint32(rows.Int(1))});
    return units;
}

bool ReadLHCHeaderSQL(TPgConnection& db, TLHC& unit, TServerUnitKey key)
{
    TPgResult rows = db.Exec(QStringLiteral("SELECT * FROM LHC WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2"),
        TPgParams {key.code, key.id});
    if (!rows.Next()) return false;
    Take(unit, rows,
        {{"LHC_KOD", "LHC_KOD", I, S}, {"LHC_KOD_ID", "LHC_KOD_ID", I, S}, {"LHC_NAZ", "LHC_NAZ", T, S},
            {"LHP_OD", "LHP_OD", T, S}, {"LHP_DO", "LHP_DO", T, S}, {"ETAT_TO", "ETAT_TO", I, S}});
    Put(unit, "ETAT_TV", rows.Int(QStringLiteral("ETAT_TC")) - rows.Int(QStringLiteral("ETAT_TO")), S);
    return true;
}

std::vector<TServerCompartmentKey> ServerPlanCompartments(TPgConnection& db, TServerUnitKey unit)
{
    std::vector<TServerCompartmentKey> list;
    TPgResult rows = db.Exec(QStringLiteral("SELECT DISTINCT ODD, ODD_ID FROM POROST WHERE LHC_KOD = $1 "
                                            "AND LHC_KOD_ID = $2 ORDER BY ODD, ODD_ID"),
        TPgParams {unit.code, unit.id});
    while (rows.Next()) list.push_back({qint32(rows.Int(0)), qint32(rows.Int(1))});
    return list;
}

std::unique_ptr<TOddeleni> ReadOddeleniSQL(
    TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey compartment)
{
    return TCompartmentReader(db, unit, compartment).Read();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberSQL(
    TPgConnection& db, TServerUnitKey unit, qint32 number, TServerCompartmentKey* found)
{
    TPgResult rows
        = db.Exec(QStringLiteral("SELECT ODD_ID FROM POROST WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2 "
                                 "AND ODD = $3 ORDER BY ODD_ID LIMIT 1"),
            TPgParams {unit.code, unit.id, number});
    if (!rows.Next()) return nullptr;
    const TServerCompartmentKey key {number, qint32(rows.Int(0))};
    if (found) *found = key;
    return ReadOddeleniSQL(db, unit, key);
}
