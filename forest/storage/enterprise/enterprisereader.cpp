#include "forest/storage/enterprise/enterprisereader.h"

#include "forest/codes/codenorm.h"
#include "forest/records/areas.h"
#include "forest/records/recordcolumns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/serverplan/plandbdialogs.h"
#include "forest/storage/serverplan/rowcolumns.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <utility>

using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;
using namespace dx::plandb;

namespace {

constexpr THow S = THow::Stored;
constexpr THow W = THow::Set;
constexpr TRead I = TRead::Int;
constexpr TRead R = TRead::Real;
constexpr TRead T = TRead::Text;
constexpr TRead D = TRead::Digits;

// The key columns of a stand below its compartment, in the tables' order.
const char* const kStandKey = "DIL, POR, MAJ_KOD";

// The name of the first row's column, or the code between two "-" when
// there is no row.
QString FirstName(TPgResult rows, const QString& code)
{
    if (!rows.Next()) return QLatin1Char('-') + code + QLatin1Char('-');
    return rows.Text(0);
}

// The code as the integer the code lists keep; none when it is no number
// of their range (no list holds it).
std::optional<qint32> CodeNumber(const QString& code)
{
    bool ok = false;
    const qint32 n = code.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}

class TCompartmentReader {
public:
    TCompartmentReader(TPgConnection& db, qint32 lhcId, qint32 odd) : m_db(db), m_lhcId(lhcId), m_odd(odd) { }

    std::unique_ptr<TOddeleni> Read()
    {
        auto odd = std::make_unique<TOddeleni>();
        odd->SetName(QString::number(m_odd));
        Put(*odd, "ODD", qint64(m_odd), W);
        ReadSubCompartments(*odd);
        ReadStands();
        ReadGroups();
        ReadStoreys();
        ReadSpecies();
        ReadDamage();
        ReadAfforestation();
        FinishStoreys();
        FinishGroups();
        ReadSpecialStatus();
        ReadCategories();
        ReadBarren();
        ReadOtherLand();
        PlanOrderCompartment(*odd);
        return odd;
    }

private:
    // The rows of a table for the compartment, in the order of its key.
    TPgResult Level(const char* table, const char* order)
    {
        return m_db.Exec(QStringLiteral("SELECT * FROM %1 WHERE LHC_ID = $1 AND ODD = $2 ORDER BY %2")
                             .arg(QLatin1String(table), QLatin1String(order)),
            TPgParams {m_lhcId, m_odd});
    }
    TPgResult BelowStand(const char* table, const char* order)
    {
        return Level(table, (QByteArray(kStandKey) + ", " + order).constData());
    }

    static QString StandKey(const TPgResult& rows) { return RowKey(rows, {"DIL", "POR", "MAJ_KOD"}); }
    static QString GroupKey(const TPgResult& rows) { return RowKey(rows, {"DIL", "POR", "MAJ_KOD", "PSK"}); }
    static QString StoreyKey(const TPgResult& rows)
    {
        return RowKey(rows, {"DIL", "POR", "MAJ_KOD", "PSK", "ETAZ"});
    }

    void ReadSubCompartments(TOddeleni& odd)
    {
        TPgResult rows = Level("T_DIL", "DIL");
        while (rows.Next()) {
            const QString dil = rows.Text(QStringLiteral("DIL"));
            TDilec* d = Choose(odd.DilecMN(), dil);
            Put(*d, "DIL", dil, W);
            m_subCompartments.insert(dil, d);
        }
    }

    void ReadStands()
    {
        TPgResult rows = Level("T_POR", kStandKey);
        while (rows.Next()) {
            TDilec* d = m_subCompartments.value(rows.Text(QStringLiteral("DIL")));
            if (!d) continue;
            const QString por = rows.Text(QStringLiteral("POR"));
            TPorost* stand = Choose(d->PorostMN(), por);
            Put(*stand, "POR", por, W);
            Take(*stand, rows,
                {{"MAJ_KOD", "MAJ_KOD", T, S}, {"PAS_OHR", "PAS_OHR", T, S}, {"SDR_POR", "SDR_POR", T, S},
                    {"HIST_ROZD", "HIST_ROZD", T, S}, {"POR_TEXT", "POR_TEXT", T, S},
                    {"HIST_LHPOD", "HIST_LHPOD", T, S}, {"HIST_LHC", "HIST_LHC", D, S},
                    {"LES_OBL", "LES_OBL", T, W}, {"OLH", "OLH_98", T, W}});
            // Organisational levels 1 to 3: elements 1 to 3 of the set.
            TOrg_UrovenMN* levels = stand->Org_UrovenMn();
            const char* const columns[] = {"ORG_UR1", "ORG_UR2", "ORG_UR3"};
            for (int k = 0; k < 3; ++k) {
                if (levels->Count() < k + 1) levels->SetNovyPrvek(rows.Text(QLatin1String(columns[k])));
                if (TOrg_Uroven* level = levels->At(k))
                    Put(*level, "ORG_UROVEN", Value(rows, columns[k], D), S);
            }
            m_stands.insert(StandKey(rows), stand);
        }
    }

    void ReadGroups()
    {
        TPgResult rows = BelowStand("T_PSK", "PSK");
        while (rows.Next())
            if (TPorost* stand = m_stands.value(StandKey(rows))) {
                const QString key = rows.Text(QStringLiteral("PSK"));
                TPorostniSkupina* g = Choose(stand->PorostniSkupinaMN(), key);
                Put(*g, "PSK_Nactene", key, S);
                Take(*g, rows,
                    {{"PSK_P0", "PSK_P0", R, S}, {"PSK_V", "PSK_V", R, S}, {"SLT", "SLT", T, S},
                        {"TER_TYP", "TER_TYP", T, S}, {"PRIB_VZD", "PRIB_VZD", I, S},
                        {"PSK_TEXT", "PSK_TEXT", T, S}, {"KVAL_P", "KVAL_P", D, S},
                        {"HOSP_ZP", "HOSP_ZP", D, S}, {"PSK_P", "PSK_P", R, W},
                        {"LES_URAD", "LES_URAD", I, W}, {"LT", "LT", T, W}, {"KU_KOD", "KU_KOD", I, W}});
                m_groups.insert(GroupKey(rows), g);
                if (!m_groupOrder.contains(g)) m_groupOrder.append(g);
            }
    }

    void ReadStoreys()
    {
        TPgResult rows = BelowStand("T_ETAZ", "PSK, ETAZ");
        while (rows.Next())
            if (TPorostniSkupina* g = m_groups.value(GroupKey(rows))) {
                const QString key = rows.Text(QStringLiteral("ETAZ"));
                TEtaz* e = Choose(g->EtazMN(), key);
                Put(*e, "ETAZ_nactene", key, S);
                Put(*e, "ETAZ", NormalizeEtazMarkBlankZero(key), W);
                Take(*e, rows,
                    {{"ETAZ_PS", "ETAZ_PS", R, S}, {"ETAZ_PP", "ETAZ_PP", R, S}, {"HS", "HS", T, S},
                        {"OBMYTI", "OBMYTI", I, S}, {"OBN_DOBA", "OBN_DOBA", I, S}, {"VEK", "VEK", I, S},
                        {"ZAKM", "ZAKM", I, S}, {"HOSP_TV", "HOSP_TV", T, S},
                        {"M_Z_ZASOBY", "M_Z_ZASOBY", I, S}, {"PRO_P", "PRO_P", R, S},
                        {"PRO_NAL", "PRO_NAL", T, S}, {"PRO_POC", "PRO_POC", I, S}, {"TV_P", "TV_P", R, S},
                        {"TV_NAL", "TV_NAL", T, S}, {"TV_POC", "TV_POC", I, S}, {"TO_P", "TO_P", R, S},
                        {"TO_NAL", "TO_NAL", T, S}, {"TO_DUVOD", "TO_DUVOD", T, S},
                        {"TO_ZPUSOB", "TO_ZPUSOB", T, S}, {"TVYB_P", "TVYB_P", R, S},
                        {"TVYB_NAL", "TVYB_NAL", T, S}, {"M_TEZ_PROC", "M_TEZ_PROC", R, S},
                        {"ODVOZ_TEZ", "ODVOZ_TEZ", I, S}});
                m_storeys.insert(StoreyKey(rows), e);
                // Written once the storey's species and afforestation are read.
                m_afforestation.append({e, {Value(rows, "ZAL_DRUH", T), Value(rows, "ZAL_P", R)}});
            }
    }

    void ReadSpecies()
    {
        TPgResult rows = BelowStand("T_DREVIN", "PSK, ETAZ, DR_ZKR, PROC_SOUS");
        while (rows.Next())
            if (TEtaz* e = m_storeys.value(StoreyKey(rows))) {
                const QString key = rows.Text(QStringLiteral("DR_ZKR"));
                TDrevina* d = Choose(e->DrevinaMN(), key);
                Put(*d, "DR_ZKR", key, W);
                Take(*d, rows,
                    {{"PROC_SOUS", "PROC_SOUS", I, S}, {"DR_PUVOD", "DR_PUVOD", T, S}, {"ZAST", "ZAST", I, S},
                        {"VYSKA", "VYSKA", I, S}, {"TLOUSTKA", "TLOUSTKA", I, S},
                        {"GEN_KLAS", "GEN_KLAS", T, S}, {"VYB_STR", "VYB_STR", T, S},
                        {"DR_KVAL", "DR_KVAL", T, S}, {"DR_TVYB", "DR_TVYB", I, S}, {"BON_R", "BON_R", D, S},
                        {"BON_A", "BON_A", I, W}, {"DR_ZAS_HA", "DR_ZAS_HA", I, W},
                        {"DR_ZAS_CEL", "DR_ZAS_CEL", I, W}, {"IMISE", "IMISE", T, W},
                        {"DR_TV", "DR_TV", I, W}, {"DR_TO", "DR_TO", I, W},
                        {"DR_ZAS_TAB", "ZAS_TAB_HA", I, W}});
                m_species.insert(
                    RowKey(rows, {"DIL", "POR", "MAJ_KOD", "PSK", "ETAZ", "DR_ZKR", "PROC_SOUS"}), d);
            }
    }

    void ReadDamage()
    {
        TPgResult rows = BelowStand("T_POSKOZ", "PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D");
        while (rows.Next())
            if (TDrevina* d = m_species.value(
                    RowKey(rows, {"DIL", "POR", "MAJ_KOD", "PSK", "ETAZ", "DR_ZKR", "PROC_SOUS"}))) {
                const QString key = rows.Text(QStringLiteral("POSKOZ_D"));
                TPoskozeni* p = Choose(d->PoskozeniMN(), key);
                Put(*p, "POSKOZ_D", key, W);
                Take(*p, rows, {{"POSKOZ_R", "POSKOZ_R", I, S}});
            }
    }

    void ReadAfforestation()
    {
        TPgResult rows = BelowStand("T_ZAL_DR", "PSK, ETAZ, ZAL_DR");
        while (rows.Next())
            if (TEtaz* e = m_storeys.value(StoreyKey(rows))) {
                const QString key = rows.Text(QStringLiteral("ZAL_DR"));
                TZalesneni* z = Choose(e->ZalesneniMN(), key);
                Put(*z, "ZAL_DR", key, W);
                Take(*z, rows, {{"ZAL_DR_P", "ZAL_DR_P", I, S}});
            }
    }

    void FinishStoreys()
    {
        for (const auto& [e, values] : std::as_const(m_afforestation)) {
            Put(*e, "ZAL_DRUH", values.first, W);
            Put(*e, "ZAL_P", values.second, W);
        }
    }

    // A stand group's designation from its storeys; when another group of
    // the stand has that designation already, the group keeps the text read
    // (two groups of one storey composition would otherwise leave the
    // second without any designation).
    void FinishGroups()
    {
        for (TPorostniSkupina* g : std::as_const(m_groupOrder)) {
            const QString derived = PSKzEtaziProKont1(g);
            Put(*g, "PSK", TakenInStand(g, derived) ? g->Texts().Get(TPorostniSkupina_FPSK_Nactene) : derived,
                W);
        }
    }

    static bool TakenInStand(TPorostniSkupina* g, const QString& mark)
    {
        const QString key = NormalizePSKMark(mark).toUpper().trimmed();
        TLesniMnozina* set = g->OwnerLesniMnozina();
        for (int i = 0; set && i < set->Count(); ++i)
            if (auto* other = dynamic_cast<TPorostniSkupina*>(set->Get(i)); other && other != g)
                if (other->PSK().toUpper().trimmed() == key) return true;
        return false;
    }

    void ReadSpecialStatus()
    {
        TPgResult rows = BelowStand("T_ZVS", "ZVL_STATUT");
        QSet<QString> taken;
        while (rows.Next()) {
            const QString key = StandKey(rows);
            TPorost* stand = m_stands.value(key);
            if (!stand || taken.contains(key)) continue;
            taken.insert(key);
            Take(*stand, rows, {{"ZVL_STATUT", "ZVL_STATUT", T, W}});
        }
    }

    void ReadCategories()
    {
        TPgResult rows = BelowStand("T_KATEG", "KATEGORIE");
        while (rows.Next())
            if (TPorost* stand = m_stands.value(StandKey(rows))) {
                const QString key = rows.Text(QStringLiteral("KATEGORIE"));
                TElement* category = Choose(stand->Kategorie1Mn(), key);
                Put(*category, "KATEGORIE", key, S);
                if (auto* c = dynamic_cast<TObecnyLesniPrvek*>(category))
                    c->SetRId(qint32(rows.Int(QStringLiteral("PORADI"))));
                Take(*stand, rows, {{"KAT_SPEC", "KAT_SPEC", D, S}});
            }
    }

    void ReadBarren()
    {
        TPgResult rows = BelowStand("T_BZL", "BZL");
        while (rows.Next())
            if (TPorost* stand = m_stands.value(StandKey(rows))) {
                TBezlesi* r = Choose(stand->BezlesiMN(), rows.Text(QStringLiteral("BZL")));
                Take(*r, rows,
                    {{"BZL", "BZL", I, W}, {"KU_KOD", "KU_KOD", I, W}, {"LES_URAD", "LES_URAD", D, W},
                        {"BZL_P0", "BZL_P0", R, S}, {"BZL_V", "BZL_V", R, S}, {"BZL_P", "BZL_P", R, S},
                        {"BZL_VYUZ", "BZL_VYUZ", T, S}, {"BZL_DRUH", "BZL_DRUH", T, S},
                        {"KVAL_P", "KVAL_P", D, S}});
            }
    }

    void ReadOtherLand()
    {
        TPgResult rows = BelowStand("T_JP", "JP");
        while (rows.Next())
            if (TPorost* stand = m_stands.value(StandKey(rows))) {
                TJinyPozemek* r = Choose(stand->JinyPozemekMN(), rows.Text(QStringLiteral("JP")));
                Take(*r, rows,
                    {{"JP", "JP", I, W}, {"KU_KOD", "KU_KOD", I, W}, {"LES_URAD", "LES_URAD", I, W},
                        {"JP_P0", "JP_P0", R, S}, {"JP_V", "JP_V", R, S}, {"JP_P", "JP_P", R, S},
                        {"KVAL_P", "KVAL_P", I, S}, {"JP_DRUH", "JP_DRUH", T, S},
                        {"JP_VYUZ", "JP_VYUZ", T, S}});
            }
    }

    TPgConnection& m_db;
    qint32 m_lhcId, m_odd;
    // The records read, by the key texts of their rows.
    QHash<QString, TDilec*> m_subCompartments;
    QHash<QString, TPorost*> m_stands;
    QHash<QString, TPorostniSkupina*> m_groups;
    QList<TPorostniSkupina*> m_groupOrder;
    QHash<QString, TEtaz*> m_storeys;
    QHash<QString, TDrevina*> m_species;
    QList<std::pair<TEtaz*, std::pair<TPropValue, TPropValue>>> m_afforestation;
};

}  // namespace

// ---- TFOraQVT ---------------------------------------------------------------------------

bool TFOraQVT::Connect(const QString& iniFile) { return ConnectEnterpriseDatabase(m_db, iniFile); }

QString TFOraQVT::OLH_NAZEV(const QString& code)
{
    const auto kod = CodeNumber(code);
    if (!kod) return QLatin1Char('-') + code + QLatin1Char('-');
    return FirstName(m_db.Exec(QStringLiteral("SELECT JMENO FROM C_054 WHERE LHC_ID = $1 AND KOD = $2"),
                         TPgParams {m_lhcId, *kod}),
        code);
}

QString TFOraQVT::MAJ_NAZ(const QString& code, const QString& kind)
{
    const auto kod = CodeNumber(code), druh = CodeNumber(kind);
    if (!kod || !druh) return QLatin1Char('-') + code + QLatin1Char('-');
    return FirstName(
        m_db.Exec(
            QStringLiteral("SELECT MAJ_NAZ FROM C_MAJ WHERE LHC_ID = $1 AND MAJ_KOD = $2 AND MAJ_DRUH = $3"),
            TPgParams {m_lhcId, *kod, *druh}),
        code);
}

QString TFOraQVT::ORG_UROVEN_nazev(int level, const QString& code)
{
    const auto kod = CodeNumber(code);
    if (!kod) return QLatin1Char('-') + code + QLatin1Char('-');
    return FirstName(
        m_db.Exec(QStringLiteral("SELECT POPIS FROM C_ORG_UR WHERE KOD = $1 AND LHC_ID = $2 AND PORADI = $3"),
            TPgParams {*kod, m_lhcId, level}),
        code);
}

QString TFOraQVT::KU_nazev(const QString& code)
{
    const auto kod = CodeNumber(code);
    if (!kod) return QLatin1Char('-') + code + QLatin1Char('-');
    return FirstName(
        m_db.Exec(QStringLiteral("SELECT POPIS FROM C_KU WHERE KOD = $1"), TPgParams {*kod}), code);
}

// ---- reading ------------------------------------------------------------------------------

std::vector<TEnterpriseUnitKey> EnterpriseUnits(TPgConnection& db)
{
    std::vector<TEnterpriseUnitKey> units;
    TPgResult rows = db.Exec(QStringLiteral("SELECT LHC_KOD, LHC_ID FROM T_LHC ORDER BY LHC_KOD, LHC_ID"));
    while (rows.Next()) units.push_back({qint32(rows.Int(0)), qint32(rows.Int(1))});
    return units;
}

bool ReadLHCHeaderQVT(TPgConnection& db, TLHC& unit, TEnterpriseUnitKey key)
{
    TPgResult rows = db.Exec(QStringLiteral("SELECT * FROM T_LHC WHERE LHC_KOD = $1 AND LHC_ID = $2"),
        TPgParams {key.code, key.id});
    if (!rows.Next()) return false;
    Take(unit, rows,
        {{"LHC_KOD", "LHC_KOD", I, S}, {"LHC_ID", "LHC_KOD_ID", I, S}, {"LHC_NAZ", "LHC_NAZ", T, S}});
    return true;
}

std::vector<qint32> EnterpriseCompartments(TPgConnection& db, qint32 lhcId)
{
    std::vector<qint32> list;
    TPgResult rows
        = db.Exec(QStringLiteral("SELECT ODD FROM T_ODD WHERE LHC_ID = $1 AND ODD <> 0 ORDER BY ODD"),
            TPgParams {lhcId});
    while (rows.Next()) list.push_back(qint32(rows.Int(0)));
    return list;
}

std::unique_ptr<TOddeleni> ReadOddeleniQVT(TPgConnection& db, qint32 lhcId, qint32 odd)
{
    return TCompartmentReader(db, lhcId, odd).Read();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberQVT(TPgConnection& db, qint32 lhcId, qint32 number)
{
    TPgResult rows = db.Exec(
        QStringLiteral("SELECT ODD FROM T_ODD WHERE LHC_ID = $1 AND ODD = $2"), TPgParams {lhcId, number});
    if (!rows.Next()) return nullptr;
    return ReadOddeleniQVT(db, lhcId, number);
}
