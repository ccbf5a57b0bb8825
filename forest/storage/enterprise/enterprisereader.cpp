#include "forest/storage/enterprise/enterprisereader.h"

#include "core/text/textutils.h"
#include "forest/codes/codenorm.h"
#include "forest/element/columns.h"
#include "forest/records/areas.h"
#include "forest/records/recordcolumns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/columns.h"
#include "forest/storage/plandb/plandbdialogs.h"
#include "forest/storage/plandb/rowcolumns.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>

using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;
using dx::plandb::TQueryRows;

namespace {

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

// Writes the property through its write routine (through: true) or into
// its field as it is.
void Store(TElement& r, const char* property, const TPropValue& v, bool through = true)
{
    const TColumnDef* c = ResolvePlanProperty(&r.ClassType(), property);
    if (!c) return;
    if (through || !c->field)
        WriteColumnValue(&r, c, v);
    else
        SetColumnRaw(&r, *TableOfColumn(c), *c, v);
}

// The rows of one compartment as the builder's row source: one query per
// table, a child's rows found by the key columns of its parent.
class TEnterpriseSource final : public dx::plandb::TQueryRowSource {
public:
    TEnterpriseSource(TPgConnection& db, qint32 lhcId, qint32 odd) : m_odd(odd)
    {
        using L = TPlanLevel;
        auto rows = [&](const char* table, const char* order) {
            return std::make_shared<TQueryRows>(
                db.Exec(QStringLiteral("SELECT * FROM %1 WHERE LHC_ID = $1 AND ODD = $2 ORDER BY %2")
                            .arg(QLatin1String(table), QLatin1String(order)),
                    TPgParams {lhcId, odd}));
        };
        auto below = [&](const char* table, const char* order) {
            return rows(table, (QByteArray(kStandKey) + ", " + order).constData());
        };
        // The compartment's row: its first sub-compartment's.
        auto subCompartments = rows("T_DIL", "DIL");
        SetLevel(L::Oddeleni, subCompartments, "T_DIL", {"ODD"}, "ODD");
        SetLevel(L::Dilec, subCompartments, "T_DIL", {"ODD"}, "DIL");
        SetLevel(L::Porost, rows("T_POR", kStandKey), "T_POR", {"ODD", "DIL"});
        const std::initializer_list<const char*> stand = {"ODD", "DIL", "POR", "MAJ_KOD"};
        SetLevel(L::Prekryv, below("T_KATEG", "KATEGORIE"), "T_KATEG", stand);
        SetLevel(L::ZvlSt, below("T_ZVS", "ZVL_STATUT"), "T_ZVS", stand);
        SetLevel(L::Bezlesi, below("T_BZL", "BZL"), "T_BZL", stand);
        SetLevel(L::JinyPozemek, below("T_JP", "JP"), "T_JP", stand);
        SetLevel(L::Skupina, below("T_PSK", "PSK"), "T_PSK", stand);
        SetLevel(L::Etaz, below("T_ETAZ", "PSK, ETAZ"), "T_ETAZ", {"ODD", "DIL", "POR", "MAJ_KOD", "PSK"});
        SetLevel(L::Zalesneni, below("T_ZAL_DR", "PSK, ETAZ, ZAL_DR"), "T_ZAL_DR",
            {"ODD", "DIL", "POR", "MAJ_KOD", "PSK", "ETAZ"});
        SetLevel(L::Drevina, below("T_DREVIN", "PSK, ETAZ, DR_ZKR, PROC_SOUS"), "T_DREVIN",
            {"ODD", "DIL", "POR", "MAJ_KOD", "PSK", "ETAZ"});
        SetLevel(L::Poskozeni, below("T_POSKOZ", "PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D"), "T_POSKOZ",
            {"ODD", "DIL", "POR", "MAJ_KOD", "PSK", "ETAZ", "DR_ZKR", "PROC_SOUS"});
        // A category's PORADI is its row's ID; the degree of damage tells
        // with its kind an empty row.
        Alias(L::Prekryv, "ID", "PORADI");
        Alias(L::Poskozeni, "Stupen_poskozeni", "POSKOZ_R");
        m_key = QStringLiteral("QVT %1/%2 %3").arg(db.Settings().host, db.Settings().database).arg(lhcId);
    }

    std::unique_ptr<TOddeleni> Read()
    {
        if (!StartGroup(TPlanLevel::Oddeleni, {QString::number(m_odd)}) || !Step(TPlanLevel::Oddeleni)) {
            // No sub-compartment: the compartment of the number alone.
            auto odd = std::make_unique<TOddeleni>();
            odd->SetName(QString::number(m_odd));
            Store(*odd, "ODD", TPropValue(qint64(m_odd)));
            return odd;
        }
        return BuildCompartment();
    }

    QString SourceKey() const override { return m_key; }
    TPlanFormat Format() const override { return TPlanFormat::Enterprise; }
    const char* KeyColumn(TPlanLevel level) const override
    {
        if (level == TPlanLevel::Prekryv) return "KATEGORIE";
        if (level == TPlanLevel::Poskozeni) return "POSKOZ_D";
        return TPlanRowSource::KeyColumn(level);
    }
    // Two stand rows of one designation are two owners' (MAJ_KOD).
    QString StandRowText(const QString&) const override
    {
        return QStringLiteral(" MAJ_KOD=") + TextOf(TPlanLevel::Porost, "MAJ_KOD");
    }

    void BeginRecord(TPlanLevel level, TElement& r) override
    {
        if (level == TPlanLevel::Oddeleni) r.SetName(TextOf(level, "ODD"));
    }
    void EndRecord(TPlanLevel level, TElement& r) override
    {
        switch (level) {
        case TPlanLevel::Porost:
            m_stand = &r;
            break;
        case TPlanLevel::Prekryv:
            // The stand's KAT_SPEC: the digits of its category rows' (the
            // last row's).
            if (m_stand)
                Store(*m_stand, "KAT_SPEC", TPropValue(qint64(DigitsToIntSafe(TextOf(level, "KAT_SPEC")))),
                    false);
            break;
        case TPlanLevel::Skupina:
            Store(r, "PSK_Nactene", TPropValue(TextOf(level, "PSK")), false);
            m_groups.append(static_cast<TPorostniSkupina*>(&r));
            break;
        case TPlanLevel::Etaz: {
            // The mark read names the storey's rows; its ETAZ has a leading
            // zero as a blank.
            const QString mark = TextOf(level, "ETAZ");
            Store(r, "ETAZ_nactene", TPropValue(mark), false);
            Store(r, "ETAZ", TPropValue(NormalizeEtazMarkBlankZero(mark)));
            // Written once the storey's species and afforestation are read.
            m_afforestation.append(
                {static_cast<TEtaz*>(&r), TextOf(level, "ZAL_DRUH"), Number(level, Field(level, "ZAL_P"))});
            break;
        }
        default:
            break;
        }
    }
    void EndCompartment(TOddeleni&) override
    {
        for (const TStoreyAfforestation& a : std::as_const(m_afforestation)) {
            Store(*a.storey, "ZAL_DRUH", TPropValue(a.kind));
            Store(*a.storey, "ZAL_P", TPropValue(a.area));
        }
        // A stand group's designation from its storeys; when another group
        // of the stand has that designation already, the group keeps the
        // text read (two groups of one storey composition would otherwise
        // leave the second without any designation).
        for (TPorostniSkupina* g : std::as_const(m_groups)) {
            const QString derived = PSKzEtaziProKont1(g);
            Store(*g, "PSK",
                TPropValue(
                    TakenInStand(g, derived) ? g->Texts().Get(TPorostniSkupina_FPSK_Nactene) : derived));
        }
    }

private:
    static bool TakenInStand(TPorostniSkupina* g, const QString& mark)
    {
        const QString key = NormalizePSKMark(mark).toUpper().trimmed();
        TLesniMnozina* set = g->OwnerLesniMnozina();
        for (int i = 0; set && i < set->Count(); ++i)
            if (auto* other = dynamic_cast<TPorostniSkupina*>(set->Get(i)); other && other != g)
                if (other->PSK().toUpper().trimmed() == key) return true;
        return false;
    }

    struct TStoreyAfforestation {
        TEtaz* storey;
        QString kind;
        double area;
    };
    qint32 m_odd;
    QString m_key;
    // The stand whose rows below it are read.
    TElement* m_stand = nullptr;
    QList<TPorostniSkupina*> m_groups;
    QList<TStoreyAfforestation> m_afforestation;
};

// The unit's header row as the builder's row source.
class THeaderSource final : public dx::plandb::TQueryRowSource {
public:
    explicit THeaderSource(std::shared_ptr<TQueryRows> rows)
    {
        SetLevel(TPlanLevel::Header, std::move(rows), "T_LHC", {});
    }
    bool First() { return StartGroup(TPlanLevel::Header, {}) && Step(TPlanLevel::Header); }
    QString SourceKey() const override { return QStringLiteral("QVT"); }
    TPlanFormat Format() const override { return TPlanFormat::Enterprise; }
};

}  // namespace

// ---- TFOraQVT ---------------------------------------------------------------------------

bool TFOraQVT::Connect(const QString& iniFile)
{
    return dx::plandb::ConnectEnterpriseDatabase(m_db, iniFile);
}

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
    THeaderSource source(std::make_shared<TQueryRows>(
        db.Exec(QStringLiteral("SELECT * FROM T_LHC WHERE LHC_KOD = $1 AND LHC_ID = $2"),
            TPgParams {key.code, key.id})));
    if (!source.First()) return false;
    TPlanBuilder(source).ReadColumns(unit, TPlanLevel::Header, TPlanTable::Header);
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
    return TEnterpriseSource(db, lhcId, odd).Read();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberQVT(TPgConnection& db, qint32 lhcId, qint32 number)
{
    TPgResult rows = db.Exec(
        QStringLiteral("SELECT ODD FROM T_ODD WHERE LHC_ID = $1 AND ODD = $2"), TPgParams {lhcId, number});
    if (!rows.Next()) return nullptr;
    return ReadOddeleniQVT(db, lhcId, number);
}
