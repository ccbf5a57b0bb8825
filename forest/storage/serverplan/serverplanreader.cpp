#include "forest/storage/serverplan/serverplanreader.h"

#include "forest/storage/serverplan/rowcolumns.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <algorithm>
#include <cassert>
#include <cmath>

using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace {

enum class THow : quint8 { Set, Stored };
enum class TRead : quint8 { Int, Real, Text };

// The value of a column of the current row as the reader takes it.
TPropValue Value(const TPgResult& rows, int column, TRead read)
{
    switch (read) {
    case TRead::Int:
        return rows.Int(column);
    case TRead::Real:
        return rows.Double(column);
    case TRead::Text:
        break;
    }
    return rows.Text(column);
}

using dx::plandb::AsColumn;

// Where a property of a record class is written: its column (through the
// write routine, or into the field as it is) or, for a property computed in
// code (OLH_98, PROC_SOUS ...), its published name. Found once per class
// and property; the names are the record classes' own (a wrong one is a
// mistake in this file).
struct TTarget {
    const TClassInfo* cls = nullptr;
    const TColumnDef* column = nullptr;
    const TColumnTable* table = nullptr;  // set when the value goes into the field as it is
    QString name;
};

TTarget TargetOf(const TElement& record, const char* property, THow how)
{
    TTarget t;
    t.cls = &record.ClassType();
    t.column = FindColumn(t.cls, property);
    if (t.column && how == THow::Stored && t.column->field) t.table = TableOfColumn(t.column);
    t.name = QLatin1String(property);
    assert(t.column || t.cls->Prop(t.name));
    return t;
}

void Write(TElement& record, const TTarget& t, const TPropValue& v)
{
    if (t.column) {
        const TPropValue value = AsColumn(v, t.column->typ);
        if (t.table)
            SetColumnRaw(&record, *t.table, *t.column, value);
        else
            WriteColumnValue(&record, t.column, value);
        return;
    }
    if (const qint64* i = std::get_if<qint64>(&v))
        record.SetPropertyLongIntByName(t.name, qint32(*i));
    else if (const double* d = std::get_if<double>(&v))
        record.SetPropertyFloatByName(t.name, *d);
    else if (const QString* s = std::get_if<QString>(&v))
        record.SetPropertyStringByName(t.name, *s);
}

// Writes the property of the record: through its write routine (Set) or
// into its field as it is (Stored).
void Put(TElement& record, const char* property, const TPropValue& v, THow how)
{
    Write(record, TargetOf(record, property, how), v);
}

// The same for a property written into many records: its target is found
// for the first record (and again for a record of another class).
class TPut {
public:
    TPut(const char* property, THow how) : m_property(property), m_how(how) { }
    void operator()(TElement& record, const TPropValue& v)
    {
        if (m_target.cls != &record.ClassType()) m_target = TargetOf(record, m_property, m_how);
        Write(record, m_target, v);
    }

private:
    const char* m_property;
    THow m_how;
    TTarget m_target;
};

// Column -> property of one table, read as the reader reads the column.
struct TColumn {
    const char* column;
    const char* property;
    TRead read;
    THow how;
};

constexpr THow S = THow::Stored;
constexpr THow W = THow::Set;
constexpr TRead I = TRead::Int;
constexpr TRead R = TRead::Real;
constexpr TRead T = TRead::Text;

// The columns of one table written into one record class: the places of the
// columns in a result (found once per result) and the targets of the
// properties (once per class).
class TBinding {
public:
    explicit TBinding(std::initializer_list<TColumn> columns) : m_columns(columns) { }

    void Bind(const TPgResult& rows)
    {
        m_places.clear();
        for (const TColumn& c : m_columns) m_places.push_back(Place(rows, c.column));
    }

    // The current row's columns into the record.
    void Take(TElement& record, const TPgResult& rows)
    {
        if (m_targets.empty() || m_targets.front().cls != &record.ClassType()) {
            m_targets.clear();
            for (const TColumn& c : m_columns) m_targets.push_back(TargetOf(record, c.property, c.how));
        }
        for (size_t k = 0; k < m_columns.size(); ++k)
            Write(record, m_targets[k], Value(rows, m_places[k], m_columns[k].read));
    }

    // The place of a column in the result; raises when it has none.
    static int Place(const TPgResult& rows, const char* column)
    {
        const QString name = QLatin1String(column);
        const int place = rows.ColumnIndex(name);
        if (place < 0) throw dx::pg::EPgError(QStringLiteral("Sloupec %1 ve výsledku není.").arg(name));
        return place;
    }

private:
    std::vector<TColumn> m_columns;
    std::vector<int> m_places;
    std::vector<TTarget> m_targets;
};

// The levels below a unit: the table, the order of its rows after the
// stand key (the columns the reader walks), and the key columns of the
// row's parent record after the compartment.
struct TLevelDef {
    const char* table;
    const char* order;
    std::initializer_list<const char*> parent;
};

enum TLevelId {
    Stands,
    Categories,
    Barren,
    OtherLand,
    Groups,
    Storeys,
    Species,
    Afforestation,
    Damage,
    LevelCount
};

const TLevelDef kLevels[LevelCount] = {
    {"POROST", "", {"DIL", "POR"}},
    {"PREKRYV", "KATEGORIE", {"DIL", "POR"}},
    {"BEZLESI", "BZL, BZL_ID", {"DIL", "POR"}},
    {"JINE_POZ", "JP, JP_ID, MAJ_KOD", {"DIL", "POR"}},
    {"POROST_SKUP", "PSK", {"DIL", "POR"}},
    {"ETAZ", "PSK, ETAZ", {"DIL", "POR", "PSK"}},
    {"DREVINA", "PSK, ETAZ, DR_ZKR", {"DIL", "POR", "PSK", "ETAZ"}},
    {"DREV_ZALES", "PSK, ETAZ, ZAL_DR", {"DIL", "POR", "PSK", "ETAZ"}},
    {"SKODY", "PSK, ETAZ, DR_ZKR, POSKOZ_D", {"DIL", "POR", "PSK", "ETAZ", "DR_ZKR"}},
};

bool operator<(TServerCompartmentKey a, TServerCompartmentKey b)
{
    return a.odd != b.odd ? a.odd < b.odd : a.oddId < b.oddId;
}

// The rows of one level for a run of compartments (first to last by their
// keys), in the order of the table's key, walked compartment by
// compartment.
class TLevelRows {
public:
    void Read(TPgConnection& db, TLevelId level, TServerUnitKey unit, TServerCompartmentKey first,
        TServerCompartmentKey last)
    {
        const TLevelDef& def = kLevels[level];
        QString order = QStringLiteral("ODD, ODD_ID, DIL, POR");
        if (*def.order) order += QLatin1String(", ") + QLatin1String(def.order);
        const QString where = first == last
            ? QStringLiteral("ODD = $3 AND ODD_ID = $4")
            : QStringLiteral("(ODD, ODD_ID) >= ($3, $4) AND (ODD, ODD_ID) <= ($5, $6)");
        TPgParams params {unit.code, unit.id, first.odd, first.oddId};
        if (!(first == last)) {
            params.emplace_back(last.odd);
            params.emplace_back(last.oddId);
        }
        m_rows = db.Exec(
            QStringLiteral("SELECT * FROM %1 WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2 AND %2 ORDER BY %3")
                .arg(QLatin1String(def.table), where, order),
            params);
        m_odd = TBinding::Place(m_rows, "ODD");
        m_oddId = TBinding::Place(m_rows, "ODD_ID");
        m_parent.clear();
        for (const char* c : def.parent) m_parent.push_back(TBinding::Place(m_rows, c));
        Advance();
    }

    // True while the current row is one of the compartment's; rows of
    // compartments before it are passed over.
    bool At(TServerCompartmentKey key)
    {
        while (m_on && m_key < key) Advance();
        return m_on && m_key == key;
    }
    void Advance()
    {
        m_on = m_rows.Next();
        m_parentKey.resize(0);  // keeps its room for the next row
        if (m_on) m_key = {qint32(m_rows.Int(m_odd)), qint32(m_rows.Int(m_oddId))};
    }

    const TPgResult& Row() const { return m_rows; }

    // The key texts of the current row that name its parent record (DIL,
    // POR, PSK ...), joined; a child finds its parent by them.
    const QString& ParentKey()
    {
        if (m_parentKey.isEmpty()) {
            m_parentKey.reserve(64);
            for (int place : m_parent) {
                m_parentKey += m_rows.Text(place);
                m_parentKey += QChar(0x1f);
            }
        }
        return m_parentKey;
    }
    // The same with the row's own key column after the parent's.
    QString OwnKey(int place)
    {
        const QString own = m_rows.Text(place);
        QString key;
        key.reserve(ParentKey().size() + own.size() + 1);
        key += ParentKey();
        key += own;
        key += QChar(0x1f);
        return key;
    }

    int Place(const char* column) const { return TBinding::Place(m_rows, column); }

private:
    TPgResult m_rows;
    bool m_on = false;
    TServerCompartmentKey m_key;
    int m_odd = -1;
    int m_oddId = -1;
    std::vector<int> m_parent;
    QString m_parentKey;  // of the current row, made when first asked for
};

// A step of the reading on the progress line of the user-interaction
// service.
void Report(const QString& text) { dx::ui::ui().progressText(text); }
void Report(const char* head, TLesniPrvek& record)
{
    Report(QString::fromUtf8(head) + record.CeleOznaceni());
}

// Chooses the record of the key in the set (the current one, made when
// missing) and returns it.
template <class Set> auto Choose(Set* set, const QString& key)
{
    set->SetNovyNeboAktualniPrvek(key);
    auto* record = set->Current();
    assert(record);
    return record;
}

// Builds compartments from the rows of a run of compartments: one query per
// level for the whole run, the compartments taken in the order of their
// keys.
class TCompartmentReader {
public:
    TCompartmentReader(
        TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey first, TServerCompartmentKey last)
    {
        for (int level = 0; level < LevelCount; ++level)
            m_levels[level].Read(db, TLevelId(level), unit, first, last);
        const TLevelRows& stands = m_levels[Stands];
        m_dil = stands.Place("DIL");
        m_por = stands.Place("POR");
        const char* const org[] = {"OR_UR1_KOD", "OR_UR2_KOD", "OR_UR3_KOD"};
        for (int k = 0; k < 3; ++k) m_org[k] = stands.Place(org[k]);
        m_kategorie = m_levels[Categories].Place("KATEGORIE");
        m_bzl = m_levels[Barren].Place("BZL");
        m_jp = m_levels[OtherLand].Place("JP");
        m_psk = m_levels[Groups].Place("PSK");
        m_etaz = m_levels[Storeys].Place("ETAZ");
        m_drZkr = m_levels[Species].Place("DR_ZKR");
        m_zalDr = m_levels[Afforestation].Place("ZAL_DR");
        m_zalDruh = m_levels[Afforestation].Place("ZAL_DRUH");
        m_poskozD = m_levels[Damage].Place("POSKOZ_D");
        m_stand.Bind(stands.Row());
        m_barren.Bind(m_levels[Barren].Row());
        m_otherLand.Bind(m_levels[OtherLand].Row());
        m_group.Bind(m_levels[Groups].Row());
        m_storey.Bind(m_levels[Storeys].Row());
        m_species.Bind(m_levels[Species].Row());
        m_afforestation.Bind(m_levels[Afforestation].Row());
        m_damage.Bind(m_levels[Damage].Row());
    }

    // The compartment of the key; keys are asked for in ascending order.
    std::unique_ptr<TOddeleni> Read(TServerCompartmentKey key)
    {
        m_key = key;
        m_stands.clear();
        m_groups.clear();
        m_storeys.clear();
        m_speciesByKey.clear();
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
    void ReadStands(TOddeleni& odd)
    {
        TLevelRows& level = m_levels[Stands];
        for (; level.At(m_key); level.Advance()) {
            const TPgResult& rows = level.Row();
            if (m_stands.isEmpty()) {
                const int oddPlace = level.Place("ODD");
                odd.SetName(rows.Text(oddPlace));
                Put(odd, "ODD", rows.Int(oddPlace), W);
                odd.SetRId(m_key.oddId);
            }
            Report(QString::fromUtf8("před načtením porostu "));
            const QString dil = rows.Text(m_dil);
            TDilec* dilec = Choose(odd.DilecMN(), dil);
            m_putDil(*dilec, dil);
            const QString por = rows.Text(m_por);
            TPorost* stand = Choose(dilec->PorostMN(), por);
            m_putPor(*stand, por);
            Report("načten porost ", *stand);
            m_stand.Take(*stand, rows);
            // Organisational levels 1 to 3: elements 1 to 3 of the set.
            TOrg_UrovenMN* levels = stand->Org_UrovenMn();
            for (int k = 0; k < 3; ++k) {
                if (levels->Count() < k + 1) levels->SetNovyPrvek(rows.Text(m_org[k]));
                if (TOrg_Uroven* orgLevel = levels->At(k)) m_putOrgUroven(*orgLevel, rows.Int(m_org[k]));
            }
            Report("načteny polozky porostu ", *stand);
            m_stands.insert(level.ParentKey(), stand);
        }
    }

    // The stand of a child row (none: a row whose stand is not read).
    TPorost* StandOf(TLevelRows& level) const { return m_stands.value(level.ParentKey()); }

    void ReadCategories()
    {
        TLevelRows& level = m_levels[Categories];
        for (; level.At(m_key); level.Advance())
            if (TPorost* stand = StandOf(level)) {
                Report(QString::fromUtf8("Před načtením kategorie "));
                const QString key = level.Row().Text(m_kategorie);
                TKategorie1* category = Choose(stand->Kategorie1Mn(), key);
                m_putKategorie(*category, key);
                Report("načtena kategorie ", *category);
            }
    }

    void ReadBarren()
    {
        TLevelRows& level = m_levels[Barren];
        for (; level.At(m_key); level.Advance())
            if (TPorost* stand = StandOf(level)) {
                Report(QString::fromUtf8("Před načtením bezlesi "));
                const TPgResult& rows = level.Row();
                TBezlesi* r = Choose(stand->BezlesiMN(), rows.Text(m_bzl));
                m_putBzl(*r, rows.Int(m_bzl));
                m_barren.Take(*r, rows);
                Report("načteno bezlesí ", *r);
            }
    }

    void ReadOtherLand()
    {
        TLevelRows& level = m_levels[OtherLand];
        for (; level.At(m_key); level.Advance())
            if (TPorost* stand = StandOf(level)) {
                Report(QString::fromUtf8("Před načtením jiných pozemků "));
                const TPgResult& rows = level.Row();
                TJinyPozemek* r = Choose(stand->JinyPozemekMN(), rows.Text(m_jp));
                m_putJp(*r, rows.Int(m_jp));
                m_otherLand.Take(*r, rows);
                Report("načten jiný pozemek ", *r);
            }
    }

    void ReadGroups()
    {
        TLevelRows& level = m_levels[Groups];
        for (; level.At(m_key); level.Advance())
            if (TPorost* stand = StandOf(level)) {
                Report(QString::fromUtf8("Před načtením porostní skupiny "));
                const QString key = level.Row().Text(m_psk);
                TPorostniSkupina* g = Choose(stand->PorostniSkupinaMN(), key);
                m_putPsk(*g, key);
                m_group.Take(*g, level.Row());
                Report("načtena porostní skupina ", *g);
                m_groups.insert(level.OwnKey(m_psk), g);
            }
    }

    void ReadStoreys()
    {
        TLevelRows& level = m_levels[Storeys];
        for (; level.At(m_key); level.Advance())
            if (TPorostniSkupina* g = m_groups.value(level.ParentKey())) {
                Report(QString::fromUtf8("pred načtením etáže "));
                const QString key = level.Row().Text(m_etaz);
                TEtaz* e = Choose(g->EtazMN(), key);
                m_putEtaz(*e, key);
                m_storey.Take(*e, level.Row());
                Report("načtena etáž ", *e);
                m_storeys.insert(level.OwnKey(m_etaz), e);
            }
    }

    void ReadSpecies()
    {
        TLevelRows& level = m_levels[Species];
        for (; level.At(m_key); level.Advance())
            if (TEtaz* e = m_storeys.value(level.ParentKey())) {
                const QString key = level.Row().Text(m_drZkr);
                TDrevina* d = Choose(e->DrevinaMN(), key);
                m_putDrZkr(*d, key);
                m_species.Take(*d, level.Row());
                m_speciesByKey.insert(level.OwnKey(m_drZkr), d);
            }
    }

    void ReadAfforestation()
    {
        TLevelRows& level = m_levels[Afforestation];
        for (; level.At(m_key); level.Advance())
            if (TEtaz* e = m_storeys.value(level.ParentKey())) {
                const TPgResult& rows = level.Row();
                const QString key = rows.Text(m_zalDr);
                TZalesneni* z = Choose(e->ZalesneniMN(), key);
                m_putZalDr(*z, key);
                m_putZalDruh(*e, rows.Text(m_zalDruh));
                m_afforestation.Take(*z, rows);
            }
    }

    void ReadDamage()
    {
        TLevelRows& level = m_levels[Damage];
        for (; level.At(m_key); level.Advance())
            if (TDrevina* d = m_speciesByKey.value(level.ParentKey())) {
                const QString key = level.Row().Text(m_poskozD);
                TPoskozeni* p = Choose(d->PoskozeniMN(), key);
                m_putPoskozD(*p, key);
                m_damage.Take(*p, level.Row());
            }
    }

    TLevelRows m_levels[LevelCount];
    TServerCompartmentKey m_key;
    // Places of the key columns in their results.
    int m_dil = -1, m_por = -1, m_org[3] = {-1, -1, -1}, m_kategorie = -1, m_bzl = -1, m_jp = -1, m_psk = -1,
        m_etaz = -1, m_drZkr = -1, m_zalDr = -1, m_zalDruh = -1, m_poskozD = -1;
    // The key columns and the columns written into other records.
    TPut m_putDil {"DIL", W}, m_putPor {"POR", W}, m_putOrgUroven {"ORG_UROVEN", S},
        m_putKategorie {"KATEGORIE", S}, m_putBzl {"BZL", W}, m_putJp {"JP", W}, m_putPsk {"PSK", W},
        m_putEtaz {"ETAZ", W}, m_putDrZkr {"DR_ZKR", W}, m_putZalDr {"ZAL_DR", W},
        m_putZalDruh {"ZAL_DRUH", W}, m_putPoskozD {"POSKOZ_D", W};
    // The other columns of each level.
    TBinding m_stand {{"MAJ_KOD", "MAJ_KOD", T, S}, {"PAS_OHR", "PAS_OHR", T, S},
        {"HIST_ROZD", "HIST_ROZD", T, S}, {"POR_TEXT", "POR_TEXT", T, S}, {"HIST_LHC", "HIST_LHC", I, S},
        {"HIST_LHPOD", "HIST_LHPOD", T, S}, {"KATEG_ST", "KATEG_ST", T, S},
        {"DRUH_UZIV_ST", "DRUH_UZIV_ST", I, S}, {"TER_SK_POR_ST", "TER_SK_POR_ST", T, S},
        {"LES_OBL", "LES_OBL", T, W}, {"OLH", "OLH_98", T, W}};
    TBinding m_barren {{"KU_KOD", "KU_KOD", I, W}, {"KVAL_P", "KVAL_P", I, S}, {"BZL_P0", "BZL_P0", R, S},
        {"BZL_V", "BZL_V", R, S}, {"BZL_P", "BZL_P", R, S}, {"BZL_DRUH", "BZL_DRUH", T, S},
        {"BZL_VYUZ", "BZL_VYUZ", T, S}};
    TBinding m_otherLand {{"KU_KOD", "KU_KOD", I, W}, {"LES_URAD", "LES_URAD", I, W},
        {"KVAL_P", "KVAL_P", I, S}, {"DRUH_POZ", "DRUH_POZ", T, S}, {"JP_P0", "JP_P0", R, S},
        {"JP_V", "JP_V", R, S}, {"JP_P", "JP_P", R, S}, {"JP_DRUH", "JP_DRUH", T, S},
        {"JP_VYUZ", "JP_VYUZ", T, S}};
    TBinding m_group {{"KVAL_P", "KVAL_P", I, S}, {"SLT", "SLT", T, S}, {"TER_TYP", "TER_TYP", T, S},
        {"PSK_P0", "PSK_P0", R, S}, {"PSK_V", "PSK_V", R, S}, {"PRIB_VZD", "PRIB_VZD", I, S},
        {"PSK_TEXT", "PSK_TEXT", T, S}, {"LES_URAD", "LES_URAD", I, W}, {"PSK_P", "PSK_P", R, W},
        {"LT", "LT", T, W}};
    TBinding m_storey {{"HOSP_TV", "HOSP_TV", T, S}, {"ETAZ_PS", "ETAZ_PS", R, S},
        {"ETAZ_PP", "ETAZ_PP", R, S}, {"VEK", "VEK", I, S}, {"ZAKM", "ZAKM", I, S}, {"HS", "HS", T, S},
        {"OBMYTI", "OBMYTI", I, S}, {"OBN_DOBA", "OBN_DOBA", I, S}, {"PRO_P", "PRO_P", R, S},
        {"PRO_NAL", "PRO_NAL", T, S}, {"PRO_POC", "PRO_POC", I, S}, {"TV_P", "TV_P", R, S},
        {"TV_NAL", "TV_NAL", T, S}, {"TV_POC", "TV_POC", I, S}, {"TO_P", "TO_P", R, S},
        {"TO_DUVOD", "TO_DUVOD", T, S}, {"TO_NAL", "TO_NAL", T, S}, {"TVYB_P", "TVYB_P", R, S},
        {"TVYB_NAL", "TVYB_NAL", T, S}, {"ZP_TEZ_ST", "ZP_TEZ_ST", I, S}, {"TER_TYP_ST", "TER_TYP_ST", I, S},
        {"NALEH_ST", "NALEH_ST", I, S}};
    TBinding m_species {{"DR_PUVOD", "DR_PUVOD", T, S}, {"GEN_KLAS", "GEN_KLAS", T, S},
        {"VYB_STR", "VYB_STR", T, S}, {"ZAST", "ZAST", I, S}, {"VYSKA", "VYSKA", I, S},
        {"TLOUSTKA", "TLOUSTKA", I, S}, {"BON_R", "BON_R", I, S}, {"DR_KVAL", "DR_KVAL", T, S},
        {"IMISE", "IMISE", T, W}, {"BON_A", "BON_A", I, W}, {"DR_ZAS_HA", "DR_ZAS_HA", I, W},
        {"DR_ZAS_CEL", "DR_ZAS_CEL", I, W}, {"DR_TV", "DR_TV", I, W}, {"DR_TO", "DR_TO", I, W},
        {"OBJ_SOUSI", "PROC_SOUS", I, S}};
    TBinding m_afforestation {{"ZAL_DR_P", "ZAL_DR_P", I, S}, {"ZAL_P", "ZAL_P", R, W}};
    TBinding m_damage {{"POSKOZ_R", "POSKOZ_R", I, S}, {"POSKOZ_ST", "POSKOZ_ST", I, S}};
    // The records read of the current compartment, by the key texts of
    // their rows.
    QHash<QString, TPorost*> m_stands;
    QHash<QString, TPorostniSkupina*> m_groups;
    QHash<QString, TEtaz*> m_storeys;
    QHash<QString, TDrevina*> m_speciesByKey;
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
    TBinding header {{"LHC_KOD", "LHC_KOD", I, S}, {"LHC_KOD_ID", "LHC_KOD_ID", I, S},
        {"LHC_NAZ", "LHC_NAZ", T, S}, {"LHP_OD", "LHP_OD", T, S}, {"LHP_DO", "LHP_DO", T, S},
        {"ETAT_TO", "ETAT_TO", I, S}};
    header.Bind(rows);
    header.Take(unit, rows);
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
    return TCompartmentReader(db, unit, compartment, compartment).Read(compartment);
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

// The rows of the run of compartments being walked.
struct TServerCompartmentWalk::TRun {
    TRun(TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey first, TServerCompartmentKey last)
        : reader(db, unit, first, last)
    {
    }
    TCompartmentReader reader;
};

TServerCompartmentWalk::TServerCompartmentWalk(
    TPgConnection& db, TServerUnitKey unit, std::vector<TServerCompartmentKey> compartments, size_t run)
    : m_db(db), m_unit(unit), m_compartments(std::move(compartments)), m_runLength(std::max<size_t>(run, 1))
{
}

TServerCompartmentWalk::~TServerCompartmentWalk() = default;

void TServerCompartmentWalk::Seek(size_t position)
{
    if (!(m_run && position >= m_position && position < m_runEnd)) m_run.reset();
    m_position = position;
}

std::unique_ptr<TOddeleni> TServerCompartmentWalk::ReadAndAdvance()
{
    if (AtEnd()) return nullptr;
    // The place moves on first: a compartment whose rows cannot be read,
    // or whose run cannot, is passed over by the next call.
    const size_t at = m_position++;
    if (!m_run || at >= m_runEnd) {
        // The next run: compartments in ascending order of their keys.
        m_run.reset();
        m_runEnd = at + 1;
        while (m_runEnd < m_compartments.size() && m_runEnd - at < m_runLength
            && m_compartments[m_runEnd - 1] < m_compartments[m_runEnd])
            ++m_runEnd;
        m_run = std::make_unique<TRun>(m_db, m_unit, m_compartments[at], m_compartments[m_runEnd - 1]);
    }
    return m_run->reader.Read(m_compartments[at]);
}
