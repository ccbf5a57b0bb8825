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
#include "forest/storage/plan/builder.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

using dx::tables::TTable;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// A value that cannot be read as what its column holds.
class EBadValue98 : public Exception {
public:
    using Exception::Exception;
};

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

// ---- values of the current row ----------------------------------------------------------

QString Where(const TTable& t, const char* column)
{
    QString where = U("tabulka %1, sloupec %2").arg(t.TableName(), QLatin1String(column));
    if (const dx::tables::TField* id = t.FindField(QStringLiteral("ID")))
        if (id->ValueRef().isValid()) where += U(", řádek ID %1").arg(id->ValueRef().toString());
    return where;
}
[[noreturn]] void Bad(const TTable& t, const char* column, const QString& why)
{
    throw EBadValue98(U("Poškozená hodnota (%1): %2").arg(Where(t, column), why));
}

const QVariant& Raw(const TTable& t, int index) { return t.Fields(index).ValueRef(); }

bool IsIntegerType(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || type == QMetaType::Short || type == QMetaType::UShort
        || type == QMetaType::Bool;
}

QString TextAt(const TTable& t, int index)
{
    if (index < 0) return QString();
    const dx::tables::TField& f = t.Fields(index);
    if (const QString* s = f.TextRef()) return *s;
    const QVariant& v = f.ValueRef();
    if (!v.isValid() || v.isNull()) return QString();
    if (IsIntegerType(v.typeId())) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

double FloatAt(const TTable& t, int index, const char* column)
{
    if (index < 0) return 0;
    const QVariant& v = Raw(t, index);
    if (!v.isValid() || v.isNull()) return 0;
    double d = 0;
    if (IsIntegerType(v.typeId())) {
        d = double(v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
        d = v.toDouble();
    } else {
        QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        d = s.toDouble(&ok);
        if (!ok) d = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) Bad(t, column, U("„%1“ není číslo").arg(v.toString()));
    }
    if (!std::isfinite(d)) Bad(t, column, U("číslo mimo rozsah"));
    return d;
}

qint64 IntAt(const TTable& t, int index, const char* column)
{
    if (index < 0) return 0;
    const QVariant& v = Raw(t, index);
    if (!v.isValid() || v.isNull()) return 0;
    qint64 n = 0;
    if (IsIntegerType(v.typeId())) {
        n = v.toLongLong();
    } else {
        // A whole number written as text or as a real reads as that number;
        // a fraction goes to the nearest, halves to even.
        const double d = FloatAt(t, index, column);
        if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
            Bad(t, column, U("číslo %1 je mimo rozsah").arg(d, 0, 'g', 15));
        n = qint64(std::nearbyint(d));
    }
    if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
        Bad(t, column, U("číslo %1 je mimo rozsah").arg(n));
    return n;
}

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

void MarkSet(TCtx& x, TObecnyLesniPrvek* r)
{
    if (x.Colours()) VlastnostiMNCreateKdyzNejsou(r);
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

void Identity(TCtx& x, TObecnyLesniPrvek* r, T98 table)
{
    r->SetRId(qint32(IntOf(x, table, "ID")));
    r->SetVazba(qint32(IntOf(x, table, "VAZBA")));
}

// "vazba=V  id=I" of the current row.
QString RowText(TCtx& x, T98 table)
{
    return QStringLiteral("vazba=") + TextOf(x, table, "VAZBA") + QStringLiteral("  id=")
        + TextOf(x, table, "ID");
}

void OwnerTransfer(TLesniPlosnyPrvek* r, TPorost* stand)
{
    if (!stand) return;
    StoreByName(r, "MAJ_KODtransf", TPropValue(PropValueString(Value(stand, "MAJ_KOD"))));
    StoreByName(r, "MAJ_DRUHtransf", TPropValue(PropValueOrdinal(Value(stand, "MAJ_DRUH"))));
}

// The stored office code of the row, with the municipality code derived
// from KU_KOD where the stored one is of the old form.
void ReadOfficeCode(TCtx& x, TLesniPlosnyPrvek* r, T98 table)
{
    if (!Has(x, table, "LES_URAD")) {
        ReportMissingOnce(x.m.Table(table), "LES_URAD");
        return;
    }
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

// ---- levels that the row readers share ---------------------------------------------------

void PlosnyCommon(TCtx& x, TLesniPlosnyPrvek& r, T98Map map)
{
    ReadColumns(x, &r, map);
    ReadTwins(x, &r, map);
}

void ReadLand(TCtx& x, TLesniPlosnyPrvek* r, T98Map map, T98Map areal, T98 table, const char* key)
{
    Identity(x, r, table);
    // The designation through its write routine, the cadastre, the office.
    const T98MapInfo& info = Columns98(map);
    for (int i = 0; i < info.count; ++i)
        if (info.cols[i].flags & k98Key) ReadEntry(x, r, map, i);
    r->SetPuvodni_oznaceni(QString::number(IntOf(x, table, key)));
    ReadColumns(x, r, map, k98Key | k98IfPresent);
    ReadOfficeCode(x, r, table);
    OwnerTransfer(r, r->OwnerPorost());
    for (int i = 0; i < info.count; ++i)
        if (ReadsData(info.cols[i], 0) && info.cols[i].flags & k98IfPresent) ReadEntry(x, r, map, i);
    MarkSet(x, r);
    PlosnyCommon(x, *r, areal);
    ReadTwins(x, r, map);
}

}  // namespace

// ---- row readers ---------------------------------------------------------------------------

namespace {

void OddeleniRow(TCtx& x, TOddeleni& odd)
{
    Identity(x, &odd, T98::ODD);
    const QString text = TextOf(x, T98::ODD, "ODD").trimmed();
    odd.SetName(text);
    ReadColumns(x, &odd, T98Map::Oddeleni);
    odd.SetPuvodni_oznaceni(text);
    MarkSet(x, &odd);
    ReadTwins(x, &odd, T98Map::Oddeleni);
}

void DilecRow(TCtx& x, TDilec& dil)
{
    Identity(x, &dil, T98::DL);
    ReadColumns(x, &dil, T98Map::Dilec);
    dil.SetPuvodni_oznaceni(TextOf(x, T98::DL, "DIL"));
    MarkSet(x, &dil);
    ReadTwins(x, &dil, T98Map::Dilec);
}

void PorostRow(TCtx& x, TPorost& stand)
{
    Identity(x, &stand, T98::Porost);
    // ZVL_STATUS, through its write routine, makes the stand's first
    // special status.
    ReadColumns(x, &stand, T98Map::Porost);
    stand.SetPuvodni_oznaceni(TextOf(x, T98::Porost, "POR"));
    if (TZvlStMN* statuses = stand.ZvlStMn(); statuses->Count() == 1)
        StoreByName(statuses->At(0), "Z_Porostu", TPropValue(qint64(1)));
    MarkSet(x, &stand);
    ReadTwins(x, &stand, T98Map::Porost);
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

void SkupinaRow(TCtx& x, TPorostniSkupina& g)
{
    Identity(x, &g, T98::SK);
    ReadColumns(x, &g, T98Map::Skupina, k98IfPresent | k98Park | k98Talvo | k98Ardvel);
    g.SetPuvodni_oznaceni(TextOf(x, T98::SK, "PSK"));
    ReadOfficeCode(x, &g, T98::SK);
    if (Has(x, T98::SK, "TER_TYP")) {
        const QString stored = TextOf(x, T98::SK, "TER_TYP");
        StoreByName(
            &g, "TER_TYP", TPropValue(NoBlanks98(stored) == QLatin1String("0") ? QString() : stored), false);
    } else {
        ReportMissingOnce(x.m.Table(T98::SK), "TER_TYP");
    }
    OwnerTransfer(&g, g.OwnerPorost());
    // The note lines, in table order; the last line's twin marks PSK_TEXT.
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
    // The optional and edition columns.
    const T98MapInfo& info = Columns98(T98Map::Skupina);
    for (int i = 0; i < info.count; ++i)
        if (ReadsData(info.cols[i], 0)
            && info.cols[i].flags & (k98IfPresent | k98Park | k98Talvo | k98Ardvel))
            ReadEntry(x, &g, T98Map::Skupina, i);
    MarkSet(x, &g);
    PlosnyCommon(x, g, T98Map::PlosnyPS);
    ReadTwins(x, &g, T98Map::Skupina);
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

void EtazRow(TCtx& x, TEtaz& e)
{
    TTable& t = x.m.Table(T98::ETAZ);
    Identity(x, &e, T98::ETAZ);
    const T98MapInfo& info = Columns98(T98Map::Etaz);
    auto entry = [&](const char* column) {
        for (int i = 0; i < info.count; ++i)
            if (info.cols[i].column && qstricmp(info.cols[i].column, column) == 0)
                return ReadEntry(x, &e, T98Map::Etaz, i);
    };
    entry("ETAZ");
    e.SetPuvodni_oznaceni(TextOf(x, T98::ETAZ, "ETAZ"));
    entry("HS");
    entry("ETAZ_PP");
    entry("ETAZ_PS");
    // The table's generation: without PODIL_ET it is of 2010 or older.
    auto incompatible = [&] {
        Message(U(kIncompatible));
        throw EIncompatible98(U(kIncompatible));
    };
    if (!x.m.nutnoNacitatData2010aStarsi) {
        if (Has(x, T98::ETAZ, "PODIL_ET")) {
            entry("PODIL_ET");
        } else if (x.m.MoznoNacitatData2010aStarsi) {
            x.m.nutnoNacitatData2010aStarsi = true;
        } else {
            incompatible();
        }
    }
    entry("OBMYTI");
    entry("OBN_DOBA");
    entry("POC_OBNOVY");
    entry("VEK");
    if (x.m.nutnoNacitatData2010aStarsi)
        entry("ZAKM");
    else if (Has(x, T98::ETAZ, "ZAKM_ET"))
        entry("ZAKM_ET");
    else
        incompatible();
    entry("Metoda_zjisteni_zasoby");
    entry("KVAL_HS");
    // Two digits; an empty value is no year (0).
    if (Has(x, T98::ETAZ, "Rok_zjisteni_zasoby"))
        StoreByName(&e, "Rok_zjisteni_zasoby",
            TPropValue(TextOf(x, T98::ETAZ, "Rok_zjisteni_zasoby").trimmed().isEmpty()
                    ? qint64(0)
                    : StockYearFromStored98(IntOf(x, T98::ETAZ, "Rok_zjisteni_zasoby"))),
            false);
    else
        ReportMissingOnce(t, "Rok_zjisteni_zasoby");
    // The minimum share of soil-improving species, a text; as a number an
    // empty text is "none" (-1).
    if (Has(x, T98::ETAZ, "MZD")) {
        const QString mzd = TextOf(x, T98::ETAZ, "MZD").trimmed();
        if (const TColumnDef* c = Resolve98(&e.ClassType(), "MZDs|MZDi")) {
            if (c->typ == TColTyp::Text) {
                WriteColumnValue(&e, c, TPropValue(mzd));
            } else {
                bool ok = mzd.isEmpty();
                const qint64 n = ok ? -1 : mzd.toLongLong(&ok);
                if (!ok) Bad(t, "MZD", U("„%1“ není celé číslo").arg(mzd));
                WriteColumnValue(&e, c, TPropValue(n));
            }
        }
    } else {
        ReportMissingOnce(t, "MZD");
    }
    entry("HOSP_TV");
    if (!x.m.nutnoNacitatData2010aStarsi) entry("EtVedle");
    entry("OMEZ_TEZ");
    entry("TO_ZPUSOB");
    entry("TBH_P");
    entry("ProcentoTBH");
    if (x.m.Edition().VerzeProPark && Has(x, T98::ETAZ, "STR_VRS"))
        if (TPorostniSkupina* g = e.OwnerPorostniSkupina())
            StoreByName(g, "STR_VRS", TPropValue(TextOf(x, T98::ETAZ, "STR_VRS")));
    MarkSet(x, &e);
    ReadTwins(x, &e, T98Map::Etaz);
    // Thinning, tending and renewal felling of the storey.
    StoreyFelling(x, e, T98::Pror, "PRO_P", "PRO_NAL", "PRO_POC", "PRO_P", "PRO_POC", false);
    StoreyFelling(x, e, T98::NAVRH, "TV_P", "TV_NAL", "TV_POC", "TV_P_TAX", "TV_POC", false);
    StoreyFelling(x, e, T98::TEZOB, "TO_P", "TO_NAL", nullptr, "TO_P_TAX", "TO_POC", true);
}

void ZalesneniRow(TCtx& x, TZalesneni& z)
{
    QString step = QStringLiteral("a1");
    try {
        Identity(x, &z, T98::ZAL);
        step = QStringLiteral("a2");
        TEtaz* e = z.OwnerEtaz();
        const QString kind = TextOf(x, T98::ZAL, "N_Druh_vykonu");
        if (e) StoreByName(e, "ZAL_DRUH", TPropValue(kind));
        step = QStringLiteral("a3");
        z.SetPuvodni_oznaceni(kind);
        const T98MapInfo& info = Columns98(T98Map::NavrhZal);
        const char* labels[] = {"a3", "a4", "a5", "a6", "a7"};
        for (int i = 0; i < info.count; ++i) {
            step = QLatin1String(labels[i]);
            if (ReadsData(info.cols[i], k98Storey)) ReadEntry(x, &z, T98Map::NavrhZal, i);
        }
        if (x.Colours()) {
            step = QStringLiteral("a8");
            VlastnostiMNCreateKdyzNejsou(&z);
            step = QStringLiteral("a9");
            ReadTwins(x, &z, T98Map::NavrhZal, e);
            step = QStringLiteral("a12");
        }
    } catch (const Exception& ex) {
        Message(U("Chyba při načítání zalesnění : ") + step + QLatin1Char('\n') + ex.Message());
        try {
            Message(U("Chyba při načítání zalesnění : ") + z.CeleOznaceni());
        } catch (...) {
        }
    }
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

void DrevinaRow(TCtx& x, TDrevina& d)
{
    // The stock values are read as stored, not converted to under bark.
    TStockOverBarkScope overBark;
    try {
        Identity(x, &d, T98::DR);
        ReadColumns(x, &d, T98Map::Drevina);
        d.SetPuvodni_oznaceni(TextOf(x, T98::DR, "DR_ZKR"));
        StoreByName(&d, "DR_STAV_ZPRAC", TPropValue(TextOf(x, T98::DR, "STAV_ZPRAC")), false);
        OverBark(d, "DR_ZAS_CEL", "DR_ZAS_HA", DigitsToIntSafe(TextOf(x, T98::DR, "STAV_ZPRAC")));
        MarkSet(x, &d);
        ReadTwins(x, &d, T98Map::Drevina);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání dřeviny : ") + d.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
    try {
        DrevinaTending(x, d);
    } catch (const Exception& e) {
        Message(
            U("Chyba při načítání těžby výchovné : ") + d.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
    try {
        DrevinaRenewal(x, d);
    } catch (const Exception& e) {
        Message(
            U("Chyba při načítání těžby obnovní : ") + d.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void PoskozeniRow(TCtx& x, TPoskozeni& p)
{
    try {
        p.SetRId(0);
        p.SetVazba(qint32(IntOf(x, T98::Poskoz, "VAZBA")));
        ReadColumns(x, &p, T98Map::Poskoz);
        p.SetPuvodni_oznaceni(QString::number(IntOf(x, T98::Poskoz, "Druh_poskozeni")));
        MarkSet(x, &p);
        ReadTwins(x, &p, T98Map::Poskoz);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání poškození : ") + p.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void Kategorie1Row(TCtx& x, TKategorie1& k)
{
    try {
        Identity(x, &k, T98::PREKRYV1);
        const QString key = TextOf(x, T98::PREKRYV1, "KTG_STR");
        ReadColumns(x, &k, T98Map::Prekryv);
        k.SetPuvodni_oznaceni(key);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání kategorie : ") + k.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void ZvlStRow(TCtx& x, TZvlSt& z)
{
    try {
        Identity(x, &z, T98::ZvlSt);
        ReadColumns(x, &z, T98Map::ZvlSt);
        z.SetPuvodni_oznaceni(TextOf(x, T98::ZvlSt, "ZVL_STATUT"));
    } catch (const Exception& e) {
        Message(U("Chyba při načítání ZvlSt : ") + z.CeleOznaceni() + QLatin1Char('\n') + e.Message());
        return;
    }
    try {
        MarkSet(x, &z);
        ReadTwins(x, &z, T98Map::ZvlSt);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání barva ZvlSt : ") + z.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void LandRow(
    TCtx& x, TLesniPlosnyPrvek& r, T98Map map, T98Map areal, T98 table, const char* key, const char* what)
{
    try {
        ReadLand(x, &r, map, areal, table, key);
    } catch (const Exception& e) {
        Message(U(what) + r.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

T98Map ArealMap(TLesniPlosnyPrvek& r)
{
    if (dynamic_cast<TBezlesi*>(&r)) return T98Map::PlosnyBZL;
    if (dynamic_cast<TJinyPozemek*>(&r)) return T98Map::PlosnyJP;
    if (dynamic_cast<TOstatni*>(&r)) return T98Map::PlosnyOST;
    return T98Map::PlosnyPS;
}

// ---- the walk ------------------------------------------------------------------------------

// Calls f on each row of the table as its master limits it.
template <class F> void EachRow(TOvr98& m, T98 table, F&& f)
{
    TTable& t = m.Table(table);
    if (!t.Active()) return;
    for (t.First(); !t.Eof(); t.Next()) f();
}

// The reading of a row that goes on after a damaged value: the damage is
// reported and the next row is read.
template <class F> void Guarded(const char* table, F&& f)
{
    try {
        f();
    } catch (const EBadValue98& e) {
        Message(
            U("Řádek tabulky %1 nelze načíst a bude vynechán.\n").arg(QLatin1String(table)) + e.Message());
    }
}

void WalkSpecies(TCtx& x, TEtaz* e)
{
    EachRow(x.m, T98::DR, [&] {
        Guarded("DREVINA.DB", [&] {
            const QString code = TextOf(x, T98::DR, "DR_ZKR");
            TDrevinaMN* set = e->DrevinaMN();
            const int before = set->Count();
            set->SetNovyPrvek(code);
            if (!set->Current()) {
                set->SetJmenoAktualnihoPrvku(code);
                TDrevina* existing = set->Current();
                // A wholly dead species row makes way under a name of its own.
                if (existing && PropValueOrdinal(Value(existing, "PROC_SOUS")) == 100) {
                    existing->SetName(set->JmenoProKlic(existing->DR_ZKR() + QStringLiteral("s DREV")));
                    set->SetNovyPrvek(code);
                }
                if (set->Count() == before && IntOf(x, T98::DR, "PROC_SOUS") == 100)
                    set->SetNovyPrvek(code + QStringLiteral("s"));
            }
            // Only a species made for this row takes it: the existing one
            // that the tries above made current keeps its own row.
            TDrevina* d = set->Count() > before ? set->Current() : nullptr;
            if (!d) {
                Message(e->CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina.") + QLatin1Char(' ')
                    + RowText(x, T98::DR));
                return;
            }
            const QString key = set->KratkeJmeno(d);
            DrevinaRow(x, *d);
            // The code read renames the record; a snag row keeps the key it
            // was made under, so that the next row of its code finds the
            // live species.
            if (set->KratkeJmeno(d) != key) d->SetName(set->JmenoProKlic(key));
            // Damage; rows with kind and degree 0 are no damage.
            EachRow(x.m, T98::Poskoz, [&] {
                Guarded("POSKOZ.DB", [&] {
                    const qint64 kind = IntOf(x, T98::Poskoz, "Druh_poskozeni");
                    const qint64 degree = IntOf(x, T98::Poskoz, "Stupen_poskozeni");
                    if (kind == 0 && degree == 0) return;
                    TPoskozeniMN* ps = d->PoskozeniMN();
                    ps->SetNovyPrvek(QString::number(kind));
                    TPoskozeni* p = ps->Current();
                    if (!p) {
                        Message(d->CeleOznaceni() + QString::number(kind)
                            + U(" vyskytuje se duplicitní označení poškození.") + QLatin1Char(' ')
                            + RowText(x, T98::Poskoz));
                        return;
                    }
                    PoskozeniRow(x, *p);
                });
            });
        });
    });
    if (TDrevinaMN* set = e->DrevinaMN(); set->Count() > 0) set->SetAktualniPrvek(set->At(0));
}

void WalkStoreys(TCtx& x, TPorostniSkupina* g)
{
    EachRow(x.m, T98::ETAZ, [&] {
        if (x.m.nastavSetrange1) x.m.nastavSetrange1(x.m);
        const QString key = TextOf(x, T98::ETAZ, "ETAZ");
        TEtazMN* set = g->EtazMN();
        set->SetNovyPrvek(key);
        TEtaz* e = set->Current();
        if (!e) {
            Message(g->CeleOznaceni() + key + U(" vyskytuje se duplicitní označení etáže.")
                + RowText(x, T98::ETAZ));
            return;
        }
        try {
            EtazRow(x, *e);
        } catch (const EBadValue98& ex) {
            // Not a damaged row to skip: the compartment cannot be given.
            throw Exception(
                U("Chyba při načítání etáže : ") + e->CeleOznaceni() + QLatin1Char('\n') + ex.Message());
        }
        EachRow(x.m, T98::ZAL, [&] {
            Guarded("NAVRH.DB", [&] {
                const QString code = TextOf(x, T98::ZAL, "N_Zkratka_dreviny");
                TZalesneniMN* zs = e->ZalesneniMN();
                // The species code read renames the record to the code's
                // stored form, so an earlier record of the code is looked
                // for by the code itself as well.
                bool repeated = false;
                for (int i = 0; i < zs->Count() && !repeated; ++i)
                    repeated = zs->KratkeJmeno(zs->At(i)).trimmed() == code.trimmed();
                TZalesneni* z = nullptr;
                if (!repeated) {
                    zs->SetNovyPrvek(code);
                    z = zs->Current();
                }
                if (!z) {
                    Message(e->CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina k zalesnění.")
                        + QLatin1Char(' ') + RowText(x, T98::ZAL));
                    return;
                }
                ZalesneniRow(x, *z);
            });
        });
        WalkSpecies(x, e);
    });
}

void WalkStand(TCtx& x, TPorost* stand)
{
    PorostNotes(x, *stand);
    // Overlap categories.
    EachRow(x.m, T98::PREKRYV1, [&] {
        Guarded("PREKRYV.DB", [&] {
            const QString key = TextOf(x, T98::PREKRYV1, "KTG_STR");
            TKategorie1MN* set = stand->Kategorie1Mn();
            set->SetNovyPrvek(key);
            TKategorie1* k = set->Current();
            if (!k) {
                Message(stand->CeleOznaceni() + key
                    + U(" vyskytuje se duplicitní označení kategorie v překryvu.")
                    + RowText(x, T98::PREKRYV1));
                return;
            }
            Kategorie1Row(x, *k);
        });
    });
    // Special statuses: a row whose status the stand's own column made
    // fills that record; a status already read from a row is a duplicate.
    if (x.m.Table(T98::ZvlSt).Active()) {
        try {
            EachRow(x.m, T98::ZvlSt, [&] {
                Guarded("ZvlSt.DB", [&] {
                    const QString key = TextOf(x, T98::ZvlSt, "ZVL_STATUT");
                    TZvlStMN* set = stand->ZvlStMn();
                    set->SetNovyPrvek(key);
                    TZvlSt* z = set->Current();
                    if (!z) {
                        set->SetJmenoAktualnihoPrvku(key);
                        z = set->Current();
                        if (!z || !z->BylNoveVytvoren()) {
                            Message(stand->CeleOznaceni()
                                + U(" vyskytuje se duplicitní označení násobného zvl. statutu \"") + key
                                + QStringLiteral("\" ") + RowText(x, T98::ZvlSt));
                            return;
                        }
                    }
                    ZvlStRow(x, *z);
                });
            });
            // The stand's own status that no row carries stays a new record
            // beside the statuses of the rows (none of them is given up for
            // it); the stand is edited so that the next save stores it.
            TZvlStMN* set = stand->ZvlStMn();
            if (set->Count() > 1 && set->At(0)->BylNoveVytvoren()) stand->SetBylEditovan(true);
        } catch (const Exception&) {
        }
    }
    // Barren land: repeated numbers get the letters a, b, ...
    EachRow(x.m, T98::BZL, [&] {
        Guarded("BEZLESI.DB", [&] {
            const qint64 number = IntOf(x, T98::BZL, "BZL");
            if (number == 0) {
                Message(stand->CeleOznaceni() + U(" vyskytuje se chybné označení bezlesi."));
                return;
            }
            TBezlesiMN* set = stand->BezlesiMN();
            const QString key = QString::number(number);
            set->SetNovyPrvek(key);
            for (ushort letter = 'a'; !set->Current() && letter < 0xD800; ++letter)
                set->SetNovyPrvek(key + QChar(letter));
            TBezlesi* b = set->Current();
            if (!b) return;
            const QString made = set->KratkeJmeno(b);
            LandRow(
                x, *b, T98Map::Bezlesi, T98Map::PlosnyBZL, T98::BZL, "BZL", "Chyba při načítání bezlesí : ");
            // The number read renames the record; a repeated number keeps
            // the lettered key it was made under.
            if (set->KratkeJmeno(b) != made) b->SetName(set->JmenoProKlic(made));
        });
    });
    EachRow(x.m, T98::Jine, [&] {
        Guarded("JINE_POZ.DB", [&] {
            TJinyPozemekMN* set = stand->JinyPozemekMN();
            set->SetNovyPrvekVzdy(TextOf(x, T98::Jine, "JP"));
            if (TJinyPozemek* j = set->Current())
                LandRow(x, *j, T98Map::JinyPozemek, T98Map::PlosnyJP, T98::Jine, "JP",
                    "Chyba při načítání jiného pozemku : ");
        });
    });
    EachRow(x.m, T98::OST, [&] {
        Guarded("OST_POZ.DB", [&] {
            TOstatniMN* set = stand->OstatniMN();
            set->SetNovyPrvekVzdy(TextOf(x, T98::OST, "OST"));
            if (TOstatni* o = set->Current())
                LandRow(x, *o, T98Map::Ostatni, T98Map::PlosnyOST, T98::OST, "OST",
                    "Chyba při načítání ostatní plochy : ");
        });
    });
    // Stand groups with their storeys.
    EachRow(x.m, T98::SK, [&] {
        const QString psk = TextOf(x, T98::SK, "PSK");
        TPorostniSkupinaMN* set = stand->PorostniSkupinaMN();
        set->SetNovyPrvek(psk);
        TPorostniSkupina* g = set->Current();
        if (!g) {
            Message(stand->CeleOznaceni() + psk + U(" vyskytuje se duplicitní označení porostní skupiny.")
                + RowText(x, T98::SK));
            return;
        }
        try {
            SkupinaRow(x, *g);
        } catch (const Exception& e) {
            Message(QStringLiteral("Nemohu nacist polozky skupiny ") + stand->CeleOznaceni()
                + QStringLiteral(" \"") + psk + QStringLiteral("\" VAZBA=") + TextOf(x, T98::SK, "VAZBA")
                + QStringLiteral(" id=") + TextOf(x, T98::SK, "ID") + QLatin1Char('\n') + e.Message());
        }
        WalkStoreys(x, g);
    });
    if (TPorostniSkupinaMN* set = stand->PorostniSkupinaMN(); set->Count() > 0)
        set->SetAktualniPrvek(set->At(0));
}

std::unique_ptr<TOddeleni> ReadCompartment(TCtx& x)
{
    auto odd = std::make_unique<TOddeleni>();
    auto fail = [&](const QString& what, TLesniPrvek* r, const Exception& e) {
        throw Exception(U("Chyba při načítání ") + what + QStringLiteral(" : ") + r->CeleOznaceni()
            + QLatin1Char('\n') + e.Message());
    };
    try {
        OddeleniRow(x, *odd);
    } catch (const EBadValue98& e) {
        fail(U("oddělení"), odd.get(), e);
    }
    EachRow(x.m, T98::DL, [&] {
        TDilecMN* dset = odd->DilecMN();
        dset->SetNovyPrvekVzdy(TextOf(x, T98::DL, "DIL"));
        TDilec* dil = dset->Current();
        if (!dil) return;
        try {
            DilecRow(x, *dil);
        } catch (const EBadValue98& e) {
            fail(U("dílce"), dil, e);
        }
        EachRow(x.m, T98::Porost, [&] {
            const QString por = TextOf(x, T98::Porost, "POR");
            TPorostMN* pset = dil->PorostMN();
            pset->SetNovyPrvek(por);
            TPorost* stand = pset->Current();
            if (!stand) {
                Message(dil->CeleOznaceni() + por + U(" vyskytuje se duplicitní označení porostu.")
                    + RowText(x, T98::Porost));
                return;
            }
            try {
                PorostRow(x, *stand);
            } catch (const EBadValue98& e) {
                fail(U("porostu"), stand, e);
            }
            WalkStand(x, stand);
        });
        if (TPorostMN* pset = dil->PorostMN(); pset->Count() > 0) pset->SetAktualniPrvek(pset->At(0));
    });
    // Back on the first sub-compartment and stand rows.
    for (T98 t : {T98::DL, T98::Porost})
        if (x.m.Table(t).Active()) x.m.Table(t).First();
    // Species and afforestation in the plan's order, in every storey.
    PlanOrderCompartment(*odd);
    if (TDilecMN* dset = odd->DilecMN(); dset->Count() > 0) dset->SetAktualniPrvek(dset->At(0));
    odd->NastavNeboVytvorPrvniPorost();
    // Zero entries of the multi-valued protection fields of every stand go.
    for (int i = 0; i < odd->DilecMN()->Count(); ++i) {
        TPorostMN* pset = odd->DilecMN()->At(i)->PorostMN();
        for (int j = 0; j < pset->Count(); ++j) pset->At(j)->SmazNulyVNasOchrPrir();
    }
    return odd;
}

}  // namespace

std::unique_ptr<TOddeleni> ReadOddeleniDB98(TOvr98& m, TVcetneBarev barvy)
{
    TTable& table = m.Table(T98::ODD);
    if (!table.Active() || table.IsEmpty() || table.Eof())
        throw Exception(U("Tabulka oddělení nestojí na žádném řádku."));
    TCtx x(m, barvy);
    std::unique_ptr<TOddeleni> odd;
    try {
        odd = ReadCompartment(x);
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
    TCtx x(m, barvy);
    OddeleniRow(x, odd);
}
void ReadDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    DilecRow(x, dil);
}
void ReadPorostRowDB98(TPorost& stand, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    PorostRow(x, stand);
}
void ReadKategorie1RowDB98(TKategorie1& k, TOvr98& m)
{
    TCtx x(m, BezBarvy1);
    Kategorie1Row(x, k);
}
void ReadZvlStRowDB98(TZvlSt& z, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    ZvlStRow(x, z);
}
void ReadBezlesiRowDB98(TBezlesi& b, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    LandRow(x, b, T98Map::Bezlesi, T98Map::PlosnyBZL, T98::BZL, "BZL", "Chyba při načítání bezlesí : ");
}
void ReadJinyPozemekRowDB98(TJinyPozemek& j, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    LandRow(
        x, j, T98Map::JinyPozemek, T98Map::PlosnyJP, T98::Jine, "JP", "Chyba při načítání jiného pozemku : ");
}
void ReadOstatniRowDB98(TOstatni& o, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    LandRow(
        x, o, T98Map::Ostatni, T98Map::PlosnyOST, T98::OST, "OST", "Chyba při načítání ostatní plochy : ");
}
void ReadSkupinaRowDB98(TPorostniSkupina& g, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    SkupinaRow(x, g);
}
void ReadPlosnyCommonDB98(TLesniPlosnyPrvek& r, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    PlosnyCommon(x, r, ArealMap(r));
}
void ReadEtazRowDB98(TEtaz& e, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    EtazRow(x, e);
}
void ReadZalesneniRowDB98(TZalesneni& z, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    ZalesneniRow(x, z);
}
void ReadDrevinaRowDB98(TDrevina& d, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    DrevinaRow(x, d);
}
void ReadPoskozeniRowDB98(TPoskozeni& p, TOvr98& m, TVcetneBarev barvy)
{
    TCtx x(m, barvy);
    PoskozeniRow(x, p);
}
