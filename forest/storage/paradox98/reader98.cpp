#include "forest/storage/paradox98/reader98.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/codetexts.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/rowvalues.h"
#include "forest/storage/plan/builder.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

using dx::tables::TTable;

namespace {

using namespace dx::paradoxvalues;

QString U(const char* text) { return QString::fromUtf8(text); }

const char kIncompatible[] = "Data nejsou kompatibilní s vyr2011. Je třeba provést konverzi.";

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// A column a table lacks is told once per table file and run, not at every
// row of a walk over the unit.
void ReportMissingOnce(const TTable& t, const char* column)
{
    static QSet<QString> told;
    const QString key = t.DatabaseName() + QLatin1Char('/') + t.TableName().toUpper() + QLatin1Char('.')
        + QString::fromLatin1(column).toUpper();
    if (told.contains(key)) return;
    told.insert(key);
    Message(U("V tabulce %1 chybí sloupec %2; jeho hodnoty nebudou načteny.")
                .arg(t.TableName(), QLatin1String(column)));
}

// ---- the reading context: the bound maps of one compartment --------------------------

class TCtx {
public:
    TCtx(TOvr98& module, TVcetneBarev colours) : m(module), barvy(colours) { }

    TOvr98& m;
    TVcetneBarev barvy;

    bool Colours() const { return barvy == VcetneBarvy1; }
    TTable& Table(T98Map map) const { return m.Table(Columns98(map).table); }
    const T98Bound& Bound(T98Map map)
    {
        std::optional<T98Bound>& b = m_bound[size_t(map)];
        if (!b) b = Bind98(map, Table(map));
        return *b;
    }
    // The field index of any column of a table (-1 when absent), cached.
    int Field(T98 table, const char* column)
    {
        auto& cache = m_fields[size_t(table)];
        for (const auto& [name, index] : cache)
            if (name == column) return index;
        const dx::tables::TField* f = m.Table(table).FindField(QLatin1String(column));
        const int index = f ? f->Index() : -1;
        cache.emplace_back(column, index);
        return index;
    }

private:
    std::array<std::optional<T98Bound>, size_t(T98Map::Count)> m_bound;
    std::array<std::vector<std::pair<const char*, int>>, size_t(T98::Count)> m_fields;
};

// ---- into records -------------------------------------------------------------------------

TPropValue ValueOf(TElement* r, const TColumnDef* c)
{
    return dx::detail::ReadColumn(r, TableOfColumn(c), c);
}
TPropValue Value(TElement* r, const char* property)
{
    const TColumnDef* c = Resolve98(&r->ClassType(), property);
    return c ? ValueOf(r, c) : TPropValue();
}

// Stores the value as the property's type; through the property's write
// routine (throughRoutine) or as the stored value.
void Store(TElement* r, const TColumnDef* c, TPropValue v, bool throughRoutine, const TTable* t = nullptr,
    const char* column = "")
{
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        if (std::holds_alternative<double>(v)) v = qint64(std::nearbyint(std::get<double>(v)));
        if (std::holds_alternative<QString>(v)) {
            const QString s = std::get<QString>(v).trimmed();
            bool ok = s.isEmpty();
            const qint64 n = ok ? 0 : s.toLongLong(&ok);
            if (!ok) {
                if (t) Bad(*t, column, U("„%1“ není celé číslo").arg(s));
                return;
            }
            v = n;
        }
        break;
    case TColTyp::Dbl:
        if (std::holds_alternative<qint64>(v)) v = double(std::get<qint64>(v));
        if (std::holds_alternative<QString>(v)) {
            bool ok = false;
            const double d = std::get<QString>(v).trimmed().toDouble(&ok);
            v = ok ? d : 0.0;
        }
        break;
    case TColTyp::Text:
        if (std::holds_alternative<qint64>(v)) v = QString::number(std::get<qint64>(v));
        if (std::holds_alternative<double>(v)) v = QString::number(std::get<double>(v), 'g', 15);
        break;
    }
    if (throughRoutine || !c->field)
        WriteColumnValue(r, c, v);
    else
        SetColumnRaw(r, *TableOfColumn(c), *c, v);
}
void StoreByName(TElement* r, const char* property, const TPropValue& v, bool throughRoutine = true)
{
    if (const TColumnDef* c = Resolve98(&r->ClassType(), property)) Store(r, c, v, throughRoutine);
}

// The value of a map entry's data column as its kind reads it.
TPropValue ColumnValue(const TTable& t, int index, const T98Column& col)
{
    switch (col.kind) {
    case T98Kind::Int:
        return TPropValue(IntAt(t, index, col.column));
    case T98Kind::Float: {
        const double d = FloatAt(t, index, col.column);
        return TPropValue(col.flags & k98R6 ? RoundTo6Decimals(d) : d);
    }
    case T98Kind::Digits:
        return TPropValue(qint64(DigitsToIntSafe(TextAt(t, index))));
    case T98Kind::Text:
    case T98Kind::TextReadInt:
        return TPropValue(TextAt(t, index));
    }
    return TPropValue();
}

// Whether the generic loops read this entry's data column.
bool ReadsData(const T98Column& col, quint32 skip)
{
    return col.column && col.property && !(col.flags & (k98NoRead | k98Special | skip));
}

// One entry's data column into the record.
// The record column of a map entry for the record's class, resolved once per
// map, class and entry for the run (a map's records are of one class).
const TColumnDef* EntryColumn(TElement* r, T98Map map, int i)
{
    struct TResolved {
        TElementClass cls = nullptr;
        std::vector<const TColumnDef*> defs;
        std::vector<bool> done;
    };
    static std::array<TResolved, size_t(T98Map::Count)> cache;
    const TElementClass cls = &r->ClassType();
    TResolved& c = cache[size_t(map)];
    if (c.cls != cls) {
        const int n = Columns98(map).count;
        c.cls = cls;
        c.defs.assign(size_t(n), nullptr);
        c.done.assign(size_t(n), false);
    }
    if (!c.done[size_t(i)]) {
        c.defs[size_t(i)] = Resolve98(cls, Columns98(map).cols[i].property);
        c.done[size_t(i)] = true;
    }
    return c.defs[size_t(i)];
}

void ReadEntry(TCtx& x, TElement* r, T98Map map, int i)
{
    const T98Bound& b = x.Bound(map);
    const T98Column& col = b.map->cols[i];
    const TTable& t = x.Table(map);
    if (!EditionApplies98(col, x.m.Edition(), false, !x.m.nutnoNacitatData2010aStarsi)) return;
    if (col.flags & k98Protection && b.protection < 0) return;
    const int index = b.data[size_t(i)];
    if (index < 0) {
        if (!(col.flags & k98IfPresent)) ReportMissingOnce(t, col.column);
        return;
    }
    const TColumnDef* c = EntryColumn(r, map, i);
    if (!c) return;
    Store(r, c, ColumnValue(t, index, col), col.flags & k98W, &t, col.column);
}

// The data columns of a map, in its order; skip: entries with any of these
// flags are left out.
void ReadColumns(TCtx& x, TElement* r, T98Map map, quint32 skip = 0)
{
    const T98MapInfo& info = Columns98(map);
    for (int i = 0; i < info.count; ++i)
        if (ReadsData(info.cols[i], skip)) ReadEntry(x, r, map, i);
}

// The colour twins of a map into marks; storey: the record of entries
// marked k98Storey (nullptr: they are left out). A twin the table lacks
// marks nothing.
void ReadTwins(
    TCtx& x, TObecnyLesniPrvek* r, T98Map map, TObecnyLesniPrvek* storey = nullptr, quint32 skip = 0)
{
    if (!x.Colours()) return;
    const T98Bound& b = x.Bound(map);
    const TTable& t = x.Table(map);
    for (int i = 0; i < b.map->count; ++i) {
        const T98Column& col = b.map->cols[i];
        if (!col.twin || !col.twinKey || col.flags & (k98NoTwinRead | skip)) continue;
        if (!EditionApplies98(col, x.m.Edition(), false, !x.m.nutnoNacitatData2010aStarsi)) continue;
        if (col.flags & k98Protection && (b.protection < 0 || b.protectionTwin < 0)) continue;
        // Twins of columns read only when present go with their column.
        if (col.flags & k98IfPresent && col.column && b.data[size_t(i)] < 0) continue;
        const int index = b.twin[size_t(i)];
        if (index < 0) continue;
        TObecnyLesniPrvek* target = col.flags & k98Storey ? storey : r;
        if (!target) continue;
        VlastnostiMNCreateKdyzNejsou(target);
        SetBarva(target, QLatin1String(col.twinKey), BarvaCodeToColor(int(IntAt(t, index, col.twin))));
    }
}

qint64 IntOf(TCtx& x, T98 table, const char* column)
{
    const TTable& t = x.m.Table(table);
    return IntAt(t, x.Field(table, column), column);
}
QString TextOf(TCtx& x, T98 table, const char* column)
{
    return TextAt(x.m.Table(table), x.Field(table, column));
}
bool Has(TCtx& x, T98 table, const char* column) { return x.Field(table, column) >= 0; }

// The stored office code of the row, with the municipality code derived
// from KU_KOD where the stored one is of the old form.
void ReadOfficeCode(TCtx& x, TLesniPlosnyPrvek* r, T98 table)
{
    qint64 stored = IntOf(x, table, "LES_URAD");
    const qint64 ku = IntOf(x, table, "KU_KOD");
    if (OfficeCodeNeedsRepair98(stored, ku)) {
        try {
            if (RecordReachesCodeList(r)) {
                int orp = 0;
                r->Ciselnik()->VypORP(int(ku), orp);
                if (orp > 0) stored = StoredOfficeCode98(orp);
            }
        } catch (const Exception&) {
            // The stored value stays.
        }
    }
    StoreByName(r, "LLES_URAD", TPropValue(stored), false);
}

// The stand's note lines: the first line's twin marks POR_TEXT.
void PorostNotes(TCtx& x, TPorost& stand)
{
    TTable& t = x.m.Table(T98::POR_POZN);
    if (!t.Active()) return;
    t.First();
    if (x.Colours() && !t.Eof()) {
        const int twin = x.Field(T98::POR_POZN, "Poznamka_br");
        if (twin >= 0) {
            VlastnostiMNCreateKdyzNejsou(&stand);
            SetBarva(
                &stand, QStringLiteral("POR_TEXT"), BarvaCodeToColor(int(IntAt(t, twin, "Poznamka_br"))));
        }
    }
    QString text;
    const int note = x.Field(T98::POR_POZN, "Poznamka");
    for (; !t.Eof(); t.Next()) text += TextAt(t, note);
    StoreByName(&stand, "POR_TEXT", TPropValue(text), false);
}

// The stand group's note lines, in table order; the last line's twin marks
// PSK_TEXT.
void SkupinaNotes(TCtx& x, TPorostniSkupina& g)
{
    TTable& notes = x.m.Table(T98::PS_POZN);
    QString text;
    if (notes.Active()) {
        const int note = x.Field(T98::PS_POZN, "Poznamka");
        const int twin = x.Field(T98::PS_POZN, "Poznamka_br");
        for (notes.First(); !notes.Eof(); notes.Next()) {
            text += TextAt(notes, note);
            if (x.Colours() && twin >= 0) {
                VlastnostiMNCreateKdyzNejsou(&g);
                SetBarva(
                    &g, QStringLiteral("PSK_TEXT"), BarvaCodeToColor(int(IntAt(notes, twin, "Poznamka_br"))));
            }
        }
    }
    StoreByName(&g, "PSK_TEXT", TPropValue(text), false);
}

// Where a view's cursor is, as the storey's proposal columns read it.
double AreaOf(TCtx& x, T98 view) { return FloatAt(x.m.Table(view), x.Field(view, "N_Plocha"), "N_Plocha"); }

// The row of a felling view that carries the storey's area: the first with
// an area that is not 0; the last row when all are 0.
void GoToAreaRow(TCtx& x, T98 view)
{
    TTable& t = x.m.Table(view);
    t.First();
    while (AreaOf(x, view) == 0) {
        t.Next();
        if (t.Eof()) break;
    }
}

void StoreyFelling(TCtx& x, TEtaz& e, T98 view, const char* area, const char* urgency, const char* count,
    const char* areaMark, const char* countMark, bool reason)
{
    TTable& t = x.m.Table(view);
    if (!t.Active() || t.IsEmpty()) {
        StoreByName(&e, area, TPropValue(0.0));
        if (count) StoreByName(&e, count, TPropValue(qint64(0)));
        StoreByName(&e, urgency, TPropValue(QString()));
        if (reason) StoreByName(&e, "TO_DUVOD", TPropValue(QString()));
        return;
    }
    if (view == T98::Pror)
        t.First();
    else
        GoToAreaRow(x, view);
    StoreByName(&e, area, TPropValue(RoundTo6Decimals(AreaOf(x, view))));
    StoreByName(&e, urgency, TPropValue(TextOf(x, view, "N_Nalehavost")));
    if (count) StoreByName(&e, count, TPropValue(IntOf(x, view, "Pocet_Zasahu")));
    if (reason) StoreByName(&e, "TO_DUVOD", TPropValue(TextOf(x, view, "Duvod")));
    if (!x.Colours()) return;
    VlastnostiMNCreateKdyzNejsou(&e);
    auto mark = [&](const char* twin, const char* key) {
        if (Has(x, view, twin)) SetBarva(&e, QLatin1String(key), BarvaCodeToColor(int(IntOf(x, view, twin))));
    };
    mark("N_Plocha_br", areaMark);
    mark("N_Nalehavost_br", urgency);
    mark("Pocet_Zasahu_br", countMark);
}

// n-th (from 1) row of the view with that code (trimmed) and kind; false
// when there are fewer.
bool GoToNthProposal(TCtx& x, T98 view, const QString& code, int n)
{
    TTable& t = x.m.Table(view);
    const int codeField = x.Field(view, "N_Zkratka_dreviny");
    for (t.First(); !t.Eof(); t.Next())
        if (TextAt(t, codeField).trimmed() == code.trimmed() && --n == 0) return true;
    return false;
}

// The species row's rank among the storey's rows of its code (1 when the
// code occurs once): the proposal row of the same rank belongs to it.
int RankOfSpeciesRow(TCtx& x, const QString& code, int* occurrences)
{
    TTable& dr = x.m.Table(T98::DR);
    const int codeField = x.Field(T98::DR, "DR_ZKR");
    const int current = dr.RecNo();
    int rank = 0, count = 0;
    for (int i = 0;; ++i) {
        const QVariant* row = dr.RowValues(i);
        if (!row) break;
        const QString* text = dr.Fields(codeField).TextRef(row);
        const QString other = text ? *text : row[codeField].toString();
        if (other.trimmed() != code.trimmed()) continue;
        ++count;
        if (i + 1 == current) rank = count;
    }
    *occurrences = count;
    return rank;
}

// The stock values of a proposal row stored under bark (a non-zero
// processing state s) go over bark: the total less s plus 5.
void OverBark(TDrevina& d, const char* total, const char* perHa, int s)
{
    if (s == 0) return;
    const QString code = d.DR_ZKR();
    if (total)
        StoreByName(&d, total,
            TPropValue(qint64(ConvertToOverBark(int(PropValueOrdinal(Value(&d, total))), code)) - s + 5));
    if (perHa)
        StoreByName(
            &d, perHa, TPropValue(qint64(ConvertToOverBark(int(PropValueOrdinal(Value(&d, perHa))), code))));
}

bool FindSpeciesProposal(TCtx& x, T98 view, const QString& code, int kind)
{
    int occurrences = 0;
    const int rank = RankOfSpeciesRow(x, code, &occurrences);
    if (occurrences > 1) return rank > 0 && GoToNthProposal(x, view, code, rank);
    return kind == kKindTV98 ? nastavTezVychObj(x.m, code) : nastavTezObnObj(x.m, code);
}

void DrevinaTending(TCtx& x, TDrevina& d)
{
    TTable& t = x.m.Table(T98::NAVRH);
    const bool found
        = t.Active() && !t.IsEmpty() && FindSpeciesProposal(x, T98::NAVRH, d.DR_ZKR(), kKindTV98);
    if (!found) {
        StoreByName(&d, "DR_TV", TPropValue(qint64(0)));
        StoreByName(&d, "N_ProcentoTV", TPropValue(qint64(0)));
        StoreByName(&d, "N_ObjemHaTV", TPropValue(qint64(0)));
        StoreByName(&d, "ZpZadTV", TPropValue(QString()));
        StoreByName(&d, "TV_STAV_ZPRAC", TPropValue(QString()));
        return;
    }
    StoreByName(&d, "Id_TV", TPropValue(IntOf(x, T98::NAVRH, "ID")));
    ReadColumns(x, &d, T98Map::NavrhTV, k98Storey | k98Key);
    OverBark(d, "DR_TV", "N_ObjemHaTV", DigitsToIntSafe(TextOf(x, T98::NAVRH, "STAV_ZPRAC")));
    StoreByName(&d, "JedinaProTV_P", TPropValue(qint64(AreaOf(x, T98::NAVRH) > 0.001)));
    ReadTwins(x, &d, T98Map::NavrhTV, nullptr, k98Storey);
}

void DrevinaRenewal(TCtx& x, TDrevina& d)
{
    TTable& t = x.m.Table(T98::TEZOB);
    const bool viewHasRows = t.Active() && !t.IsEmpty();
    const bool found = viewHasRows && FindSpeciesProposal(x, T98::TEZOB, d.DR_ZKR(), kKindTO98);
    if (!found) {
        if (viewHasRows) Message(d.CeleOznaceni() + U(" chybí v TO dřevina. Zruš TO a navrhni jej znovu."));
        StoreByName(&d, "DR_TO", TPropValue(qint64(0)));
        StoreByName(&d, "ZpZadTO", TPropValue(QString()));
        StoreByName(&d, "TO_STAV_ZPRAC", TPropValue(QString()));
        StoreByName(&d, "DR_TVYB", TPropValue(qint64(0)));
        StoreByName(&d, "JedinaProTO_P", TPropValue(qint64(0)));
        return;
    }
    StoreByName(&d, "Id_TO", TPropValue(IntOf(x, T98::TEZOB, "ID")));
    ReadColumns(x, &d, T98Map::NavrhTO, k98Storey | k98Key);
    const QString marker = TextOf(x, T98::TEZOB, "ZpZadTV");
    StoreByName(&d, "ZpZadTO", TPropValue(marker));
    OverBark(d, "DR_TO", nullptr, DigitsToIntSafe(TextOf(x, T98::TEZOB, "STAV_ZPRAC")));
    StoreByName(&d, "DR_TVYB", TPropValue(qint64(0)));
    StoreByName(&d, "JedinaProTO_P", TPropValue(qint64(AreaOf(x, T98::TEZOB) > 0.001)));
    if (!x.Colours()) return;
    ReadTwins(x, &d, T98Map::NavrhTO, nullptr, k98Storey);
    // The marker of the writer: "2" both the species' volume and the
    // storey's area fixed, "3" only the area.
    TEtaz* e = d.OwnerEtaz();
    const QString m = marker.trimmed();
    if (m == QLatin1String("2")) {
        SetBarva(&d, QStringLiteral("DR_TO"), BarvaCodeToColor(5));
        if (e) {
            VlastnostiMNCreateKdyzNejsou(e);
            SetBarva(e, QStringLiteral("TO_P_TAX"), BarvaCodeToColor(5));
        }
    } else if (m == QLatin1String("3") && e) {
        VlastnostiMNCreateKdyzNejsou(e);
        SetBarva(e, QStringLiteral("TO_P_TAX"), BarvaCodeToColor(5));
    }
}

// ---- the row source of the plan builder ------------------------------------------------------

// The plan builder's row source (plan/builder.h): each level's rows are the
// rows of its table as the module's master and detail links limit them to
// the parent's current row.
class TSource98 final : public TParadoxPlanRows {
public:
    TSource98(TOvr98& m, TVcetneBarev colours) : m_x(m, colours) { }

    // The writer's table of each level, except that afforestation is read
    // through its ranged view of the proposal table.
    static T98 TableOf(TPlanLevel level)
    {
        return level == TPlanLevel::Zalesneni ? T98::ZAL : TableOfLevel(level);
    }

    bool Start(TPlanLevel level, qint64) override
    {
        if (!Tab(level).Active()) return false;
        m_started[size_t(level)] = false;
        return true;
    }
    bool Step(TPlanLevel level) override
    {
        TTable& t = Tab(level);
        if (!m_started[size_t(level)]) {
            m_started[size_t(level)] = true;
            t.First();
        } else {
            t.Next();
        }
        if (t.Eof()) return false;
        // The proposal views follow the storey.
        if (level == TPlanLevel::Etaz && m_x.m.nastavSetrange1) m_x.m.nastavSetrange1(m_x.m);
        return true;
    }
    // A table's fields stay while the source lives (one compartment).
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        return m_x.Field(TableOf(level), column);
    }
    QString TableName(TPlanLevel level) const override { return m_x.m.Table(TableOf(level)).TableName(); }
    QString SourceKey() const override { return m_x.m.Table(T98::ODD).DatabaseName(); }
    TPlanFormat Format() const override { return TPlanFormat::P98; }
    quint32 Editions() const override
    {
        const TEditionSettings& e = m_x.m.Edition();
        return (e.VerzeProPark ? kPlanPark : 0u) | (e.VerzeProVRMDolvin ? kPlanVrm : 0u)
            | (e.VerzeProTalvo ? kPlanTalvo : 0u) | (e.VerzeProArdvel ? kPlanArdvel : 0u)
            | (e.VerzeProMorvel ? kPlanMorvel : 0u);
    }
    bool Layout2011() const override { return !m_x.m.nutnoNacitatData2010aStarsi; }
    bool Colours() const override { return m_x.Colours(); }
    bool ReadsThroughWriteRoutine() const override { return false; }

    // Afforestation is kept in NAVRH.DB rows under names of their own; the
    // row's kind is the storey's ZAL_DRUH and the record's stored
    // designation.
    TPlanColumnList Columns(TPlanTable table) const override
    {
        if (table != TPlanTable::Zalesneni) return TPlanRowSource::Columns(table);
        const T98MapInfo& info = Columns98(T98Map::NavrhZal);
        return {info.cols, info.count};
    }
    const char* KeyColumn(TPlanLevel level) const override
    {
        return level == TPlanLevel::Zalesneni ? "N_Zkratka_dreviny" : TPlanRowSource::KeyColumn(level);
    }
    QString StoredDesignation(TPlanLevel level, const QString& key) override
    {
        if (level == TPlanLevel::Oddeleni) return TextOf(m_x, T98::ODD, "ODD").trimmed();
        if (level == TPlanLevel::Zalesneni) return TextOf(m_x, T98::ZAL, "N_Druh_vykonu");
        return key;
    }

    void BeginRecord(TPlanLevel level, TElement& r) override
    {
        if (level == TPlanLevel::Oddeleni) r.SetName(TextOf(m_x, T98::ODD, "ODD").trimmed());
        if (level == TPlanLevel::Etaz) CheckStoreyLayout();
    }
    void ReadOfficeColumn(TElement& r, TPlanLevel level, const TPlanColumn&) override
    {
        if (auto* areal = dynamic_cast<TLesniPlosnyPrvek*>(&r)) ReadOfficeCode(m_x, areal, TableOf(level));
    }
    void EndRecord(TPlanLevel level, TElement& r) override
    {
        switch (level) {
        case TPlanLevel::Porost:
            PorostNotes(m_x, static_cast<TPorost&>(r));
            break;
        case TPlanLevel::Skupina:
            SkupinaNotes(m_x, static_cast<TPorostniSkupina&>(r));
            break;
        case TPlanLevel::Etaz: {
            // Thinning, tending and renewal felling of the storey.
            auto& e = static_cast<TEtaz&>(r);
            StoreyFelling(m_x, e, T98::Pror, "PRO_P", "PRO_NAL", "PRO_POC", "PRO_P", "PRO_POC", false);
            StoreyFelling(m_x, e, T98::NAVRH, "TV_P", "TV_NAL", "TV_POC", "TV_P_TAX", "TV_POC", false);
            StoreyFelling(m_x, e, T98::TEZOB, "TO_P", "TO_NAL", nullptr, "TO_P_TAX", "TO_POC", true);
            break;
        }
        case TPlanLevel::Drevina: {
            auto& d = static_cast<TDrevina&>(r);
            try {
                DrevinaTending(m_x, d);
            } catch (const Exception& e) {
                Message(U("Chyba při načítání těžby výchovné : ") + d.CeleOznaceni() + QLatin1Char('\n')
                    + e.Message());
            }
            try {
                DrevinaRenewal(m_x, d);
            } catch (const Exception& e) {
                Message(U("Chyba při načítání těžby obnovní : ") + d.CeleOznaceni() + QLatin1Char('\n')
                    + e.Message());
            }
            break;
        }
        default:
            break;
        }
    }
    void EndCompartment(TOddeleni& odd) override
    {
        // Back on the first sub-compartment and stand rows.
        for (T98 t : {T98::DL, T98::Porost})
            if (m_x.m.Table(t).Active()) m_x.m.Table(t).First();
        odd.NastavNeboVytvorPrvniPorost();
        // Zero entries of the multi-valued protection fields of every stand go.
        for (int i = 0; i < odd.DilecMN()->Count(); ++i) {
            TPorostMN* pset = odd.DilecMN()->At(i)->PorostMN();
            for (int j = 0; j < pset->Count(); ++j) pset->At(j)->SmazNulyVNasOchrPrir();
        }
    }

private:
    TTable& Tab(TPlanLevel level) const { return m_x.m.Table(TableOf(level)); }
    TTable& LevelTable(TPlanLevel level) const override { return Tab(level); }

    // The table's generation: without PODIL_ET it is of 2010 or older, which
    // is read through ZAKM when the module may, and refused otherwise.
    void CheckStoreyLayout()
    {
        auto incompatible = [] {
            Message(U(kIncompatible));
            throw EIncompatible98(U(kIncompatible));
        };
        if (!m_x.m.nutnoNacitatData2010aStarsi) {
            if (Has(TPlanLevel::Etaz, "PODIL_ET")) {
            } else if (m_x.m.MoznoNacitatData2010aStarsi) {
                m_x.m.nutnoNacitatData2010aStarsi = true;
            } else {
                incompatible();
            }
        }
        if (!m_x.m.nutnoNacitatData2010aStarsi && !Has(TPlanLevel::Etaz, "ZAKM_ET")) incompatible();
    }

    mutable TCtx m_x;
    std::array<bool, size_t(TPlanLevel::Count)> m_started {};
};

TPlanLevel LevelOf(TLesniPlosnyPrvek& r)
{
    if (dynamic_cast<TBezlesi*>(&r)) return TPlanLevel::Bezlesi;
    if (dynamic_cast<TJinyPozemek*>(&r)) return TPlanLevel::JinyPozemek;
    if (dynamic_cast<TOstatni*>(&r)) return TPlanLevel::Ostatni;
    return TPlanLevel::Skupina;
}

void ReadRow(TPlanLevel level, TElement& r, TOvr98& m, TVcetneBarev barvy)
{
    TSource98 source(m, barvy);
    TPlanBuilder(source).ReadRecord(level, r);
}

}  // namespace

std::unique_ptr<TOddeleni> ReadOddeleniDB98(TOvr98& m, TVcetneBarev barvy)
{
    TTable& table = m.Table(T98::ODD);
    if (!table.Active() || table.IsEmpty() || table.Eof())
        throw Exception(U("Tabulka oddělení nestojí na žádném řádku."));
    TSource98 source(m, barvy);
    std::unique_ptr<TOddeleni> odd;
    try {
        odd = TPlanBuilder(source).BuildCompartment();
    } catch (...) {
        // The next call reads the next compartment: a walk over the unit
        // that reports a damaged compartment goes on with the others.
        if (table.Active()) table.Next();
        throw;
    }
    table.Next();
    return odd;
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98(const QString& number, TOvr98& m, TVcetneBarev barvy)
{
    if (!nastavOddeleni_dleCisla(m, number)) return nullptr;
    return ReadOddeleniDB98(m, barvy);
}

void ReadOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Oddeleni, odd, m, barvy);
}
void ReadDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Dilec, dil, m, barvy);
}
void ReadPorostRowDB98(TPorost& stand, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Porost, stand, m, barvy);
}
void ReadKategorie1RowDB98(TKategorie1& k, TOvr98& m) { ReadRow(TPlanLevel::Prekryv, k, m, BezBarvy1); }
void ReadZvlStRowDB98(TZvlSt& z, TOvr98& m, TVcetneBarev barvy) { ReadRow(TPlanLevel::ZvlSt, z, m, barvy); }
void ReadBezlesiRowDB98(TBezlesi& b, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Bezlesi, b, m, barvy);
}
void ReadJinyPozemekRowDB98(TJinyPozemek& j, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::JinyPozemek, j, m, barvy);
}
void ReadOstatniRowDB98(TOstatni& o, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Ostatni, o, m, barvy);
}
void ReadSkupinaRowDB98(TPorostniSkupina& g, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Skupina, g, m, barvy);
}
void ReadPlosnyCommonDB98(TLesniPlosnyPrvek& r, TOvr98& m, TVcetneBarev barvy)
{
    TSource98 source(m, barvy);
    TPlanBuilder(source).ReadArea(r, LevelOf(r));
}
void ReadEtazRowDB98(TEtaz& e, TOvr98& m, TVcetneBarev barvy) { ReadRow(TPlanLevel::Etaz, e, m, barvy); }
void ReadZalesneniRowDB98(TZalesneni& z, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Zalesneni, z, m, barvy);
}
void ReadDrevinaRowDB98(TDrevina& d, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Drevina, d, m, barvy);
}
void ReadPoskozeniRowDB98(TPoskozeni& p, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Poskozeni, p, m, barvy);
}
