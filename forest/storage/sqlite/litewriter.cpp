#include "forest/storage/sqlite/litewriter.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/plan/columns.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

using TParts = std::vector<TPlanTable>;

// The plan tables of a level, in the order they are written.
struct TLevel {
    TLiteTable table;
    TElementClass (*cls)();
    TParts parts;
    const char* key;      // the column of the record's own designation
    const char* message;  // head of the failure message
};

template <class T> TElementClass ClassOf() { return &T::StaticClass(); }

using PT = TPlanTable;
const std::vector<TLevel>& Levels()
{
    // The message of a writer that reports its own failures; nullptr: the
    // failure reaches the caller as it is.
    static const std::vector<TLevel> levels = {
        {TLiteTable::Odd, ClassOf<TOddeleni>, {PT::Oddeleni}, "ODD", nullptr},
        {TLiteTable::DL, ClassOf<TDilec>, {PT::Dilec}, "DIL", "chyb UlozPolozkyDilce_DBVCL:"},
        {TLiteTable::POROST, ClassOf<TPorost>, {PT::Porost}, "POR", nullptr},
        {TLiteTable::Prekryv, ClassOf<TKategorie1>, {PT::Prekryv}, "KTG_STR",
            "Chyba při ukládání kategorie : "},
        {TLiteTable::ZvlSt, ClassOf<TZvlSt>, {PT::ZvlSt}, "ZVL_STATUT", " při ukládání ZvlSt : "},
        {TLiteTable::SK, ClassOf<TPorostniSkupina>, {PT::Skupina, PT::ArealPS}, "PSK", nullptr},
        {TLiteTable::BZL, ClassOf<TBezlesi>, {PT::Bezlesi, PT::ArealBZL}, "BZL",
            "Chyba při ukládání bezlesí : "},
        {TLiteTable::JINE, ClassOf<TJinyPozemek>, {PT::JinyPozemek, PT::ArealJP}, "JP",
            "Chyba při ukládání jiného pozemku : "},
        {TLiteTable::OST, ClassOf<TOstatni>, {PT::Ostatni, PT::ArealOST}, "OST",
            "Chyba při ukládání ostatní plochy : "},
        {TLiteTable::ETAZ, ClassOf<TEtaz>, {PT::Etaz}, "ETAZ", "Nemohu uložit etáž "},
        {TLiteTable::DR, ClassOf<TDrevina>, {PT::Drevina}, "DR_ZKR", ""},
        {TLiteTable::Poskoz, ClassOf<TPoskozeni>, {PT::Poskozeni}, "Druh_poskozeni", nullptr},
        {TLiteTable::Zalesneni, ClassOf<TZalesneni>, {PT::Zalesneni}, "ZAL_DR",
            "Chyba při ukládání zalesnění :"},
    };
    return levels;
}

const TLevel* LevelOf(const TElement& record)
{
    for (const TLevel& l : Levels())
        if (record.InheritsFrom(l.cls())) return &l;
    return nullptr;
}

bool Is(const char* a, const char* b) { return a && qstricmp(a, b) == 0; }
bool StartsWith(const char* a, const char* prefix) { return a && qstrnicmp(a, prefix, qstrlen(prefix)) == 0; }

// Data columns whose value the level writer sets in code (KATEGORIE and
// IZVL_STAT) or that take it from another record (STR_VRS of a storey: the
// owning group's).
bool WrittenByCode(const TPlanColumn& c)
{
    return Is(c.column, "KATEGORIE") || Is(c.column, "IZVL_STAT") || (c.flags & kPlanOfGroup);
}

QVariant ToVariant(const TColumnDef* c, const TPropValue& v)
{
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        return QVariant(qint64(PropValueOrdinal(v)));
    case TColTyp::Dbl:
        return QVariant(PropValueFloat(v));
    case TColTyp::Text:
        return QVariant(PropValueString(v));
    }
    return {};
}

// The value an entry stores, taken from the record's property through its
// read routine (from source, the record or the owner it belongs to).
// nullopt: nothing is written (no property, or a value written only when
// there is one); a null variant: the empty value.
std::optional<QVariant> StoredValue(TElement* source, const TPlanColumn& c)
{
    // The under-bark corrections: never written.
    if (StartsWith(c.column, "STAV_ZPRAC") || Is(c.column, "TO_STAV_ZPRAC") || Is(c.column, "TV_STAV_ZPRAC"))
        return QVariant(QString());
    const TColumnDef* def
        = ResolvePlanProperty(&source->ClassType(), c.writeProperty ? c.writeProperty : c.property);
    if (!def) return std::nullopt;
    QVariant v = ToVariant(def, dx::detail::ReadColumn(source, TableOfColumn(def), def));
    if (c.kind == TPlanKind::Digits) {
        bool ok = false;
        const qint64 n = KeepDigits(v.toString()).toLongLong(&ok);
        v = QVariant(ok ? n : qint64(0));
    }
    if (c.flags & kPlanRound2) v = QVariant(RoundToPowerOf10(-2, v.toDouble()));
    if (c.flags & kPlanDigitsOnWrite) v = QVariant(DigitsOrZero(v.toString()));
    if (c.flags & kPlanNoBlanksOnWrite) v = QVariant(RemoveSpaces(v.toString()));
    if (c.flags & kPlanTrimOnWrite) v = QVariant(v.toString().trimmed());
    if (c.flags & kPlanStockYear) {
        const qint64 y = StockYearToStored(v.toLongLong());
        return y < 0 ? QVariant() : QVariant(y);
    }
    if (Is(c.column, "IMISE") && v.toString() == QLatin1String("0/1")) v = QVariant(QStringLiteral("01"));
    // Organisation levels and the 2020 park zone only when there is one.
    if ((StartsWith(c.column, "ORG_UROVEN") || Is(c.column, "NP_Z_KOD_2020")) && v.toString().isEmpty())
        return std::nullopt;
    return v;
}

quint32 EditionBits(const TFOVR98VCL& m)
{
    return (m.VerzeProParkV() ? kPlanPark : 0u) | (m.VerzeProMorvel() ? kPlanMorvel : 0u)
        | (m.VerzeProVRMDolvin() ? kPlanVrm : 0u) | (m.VerzeProTalvo() ? kPlanTalvo : 0u)
        | (m.VerzeProArdvel() ? kPlanArdvel : 0u);
}

void SetField(TDataSet& q, const QString& column, const QVariant& value)
{
    if (TField* f = q.FindField(column)) {
        if (value.isNull())
            f->Clear();
        else
            f->SetValue(value);
    }
}

void BeginEdit(TDataSet& q)
{
    if (q.State() != TDataSetState::dsEdit && q.State() != TDataSetState::dsInsert) {
        if (q.IsEmpty())
            q.Insert();
        else
            q.Edit();
    }
}

// A column the plan stores that the table lacks: the save cannot go on.
[[noreturn]] void MissingColumn(const TDataSet& q, const char* column)
{
    throw Exception(
        U("V tabulce %1 chybí sloupec %2; záznam nelze uložit.").arg(q.TableName(), QLatin1String(column)));
}

// Writes the entries of the plan tables into the current row. A column the
// table lacks stops the writing (Exception naming it), unless the entry
// stores it only where the table has it.
void WriteColumns(TElement* record, TDataSet& q, const TParts& parts, quint32 editions, TVcetneBarev barvy,
    bool colourSwitchApplies)
{
    const bool protection = q.FindField(QStringLiteral("EVL_KOD")) != nullptr;
    const bool protectionTwins = q.FindField(QStringLiteral("EVL_KOD_br")) != nullptr;
    for (TPlanTable part : parts) {
        const TPlanTableInfo& info = PlanColumns(part);
        for (int i = 0; i < info.count; ++i) {
            const TPlanColumn& c = info.cols[i];
            if (!PlanEditionApplies(c, TPlanFormat::Lite, editions, true)) continue;
            if (c.flags & kPlanProtection && !protection) continue;
            bool present = true;
            std::optional<QVariant> value;
            if (c.column && !(c.flags & kPlanNoWrite) && !WrittenByCode(c)) {
                present = q.FindField(QLatin1String(c.column)) != nullptr;
                if (!present && !(c.flags & kPlanIfPresent)) MissingColumn(q, c.column);
                if (present) {
                    value = StoredValue(record, c);
                    if (value) SetField(q, QLatin1String(c.column), *value);
                }
            }
            if (!colourSwitchApplies || barvy != VcetneBarvy1 || !c.twin || c.flags & kPlanNoTwinWrite)
                continue;
            if (!present) continue;
            if (c.flags & kPlanProtection && !protectionTwins) continue;
            if (Is(c.column, "NP_Z_KOD_2020") && !value) continue;
            if (!q.FindField(QLatin1String(c.twin))) {
                if (c.flags & kPlanTwinIfPresent) continue;
                MissingColumn(q, c.twin);
            }
            SetField(q, QLatin1String(c.twin),
                LiteColourCode(*static_cast<TObecnyLesniPrvek*>(record),
                    QLatin1String(c.twinWriteKey ? c.twinWriteKey : c.twinKey)));
        }
    }
}

// The record's designation path: the designations of the levels above it.
void WriteDesignationPath(TLesniPrvek& record, TDataSet& q)
{
    if (auto* o = dynamic_cast<TOddeleni*>(record.OwnerTypu(&TOddeleni::StaticClass())))
        SetField(q, QStringLiteral("ODD"), o->ODD());
    if (auto* d = dynamic_cast<TDilec*>(record.OwnerTypu(&TDilec::StaticClass())))
        SetField(q, QStringLiteral("DIL"), d->DIL());
    if (auto* p = dynamic_cast<TPorost*>(record.OwnerTypu(&TPorost::StaticClass())))
        SetField(q, QStringLiteral("POR"), p->POR());
    if (auto* s = dynamic_cast<TPorostniSkupina*>(record.OwnerTypu(&TPorostniSkupina::StaticClass())))
        SetField(q, QStringLiteral("PSK"), s->PSK());
    if (auto* e = dynamic_cast<TEtaz*>(record.OwnerTypu(&TEtaz::StaticClass())))
        SetField(q, QStringLiteral("ETAZ"), e->ETAZ());
    if (auto* d = dynamic_cast<TDrevina*>(record.OwnerTypu(&TDrevina::StaticClass())))
        SetField(q, QStringLiteral("DR_ZKR"), d->DR_ZKR());
}

}  // namespace

int LiteColourCode(TObecnyLesniPrvek& record, const QString& propertyName)
{
    const TColor c = GetBarva(&record, propertyName);
    if (c == cl3DLight) return SQLiteStorage() ? 0 : -1;
    return ColorToBarvaCode(c);
}

TLiteTable LiteTableOfRecord(const TLesniPrvek& record)
{
    const TLevel* l = LevelOf(record);
    return l ? l->table : TLiteTable::Count;
}

void UlozPolozkyLite(TLesniPrvek& record, TFOVR98VCL& m, TVcetneBarev barvy)
{
    const TLevel* level = LevelOf(record);
    if (!level)
        throw Exception(U("Záznam třídy ") + record.ClassName() + U(" nemá tabulku v databázi SQLite."));
    std::optional<TStockOverBarkScope> stock;
    if (level->table == TLiteTable::DR) stock.emplace();
    TDataSet& q = m.RawQuery(level->table);
    // Where the writer is, for the messages of the storey (a code), the
    // species and the special status (a label): the columns, the colour
    // twins, the post.
    enum class TStep { Columns, Twins, Post } step = TStep::Columns;
    // The sub-compartment's trace: the row and the record as they were.
    QString trace;
    if (level->table == TLiteTable::DL && !q.IsEmpty()) {
        auto text = [&q](const char* column) {
            TField* f = q.FindField(QLatin1String(column));
            return f ? f->AsString() : QString();
        };
        const auto& dil = static_cast<TDilec&>(record);
        trace = text("VAZBA") + QLatin1Char(',') + text("DIL") + QLatin1Char(',') + text("ID")
            + QLatin1Char('=') + QString::number(dil.Vazba()) + QLatin1Char(',') + dil.Puvodni_oznaceni()
            + QLatin1Char(':') + dil.DIL() + QLatin1Char(',') + QString::number(dil.RId());
    }
    try {
        BeginEdit(q);
        WriteColumns(&record, q, level->parts, EditionBits(m), barvy, true);
        step = TStep::Twins;
        WriteDesignationPath(record, q);
        if (level->table == TLiteTable::POROST) {
            // The stand's main category as a number (0 without categories).
            auto& stand = static_cast<TPorost&>(record);
            SetField(q, QStringLiteral("KATEGORIE"), stand.Kategorie1Mn()->KATEGORIEint());
            if (barvy == VcetneBarvy1)
                SetField(
                    q, QStringLiteral("KATEGORIE_br"), LiteColourCode(stand, QStringLiteral("KATEGORIE")));
        }
        if (level->table == TLiteTable::ETAZ) {
            // The owning group's STR_VRS (the reader gives it to the group).
            for (const TPlanColumn* c = PlanColumns(TPlanTable::Etaz).cols;
                 c != PlanColumns(TPlanTable::Etaz).cols + PlanColumns(TPlanTable::Etaz).count; ++c) {
                if (!(c->flags & kPlanOfGroup)
                    || !PlanEditionApplies(*c, TPlanFormat::Lite, EditionBits(m), true))
                    continue;
                if (!q.FindField(QLatin1String(c->column))) continue;  // only when present
                if (TPorostniSkupina* g = static_cast<TEtaz&>(record).OwnerPorostniSkupina())
                    if (const auto v = StoredValue(g, *c)) SetField(q, QLatin1String(c->column), *v);
            }
        }
        if (level->table == TLiteTable::ZvlSt) {
            // The status number: the digits of its code, 0 when none.
            const QString digits = KeepDigits(q.FieldByName(QStringLiteral("ZVL_STATUT")).AsString());
            bool ok = false;
            const int n = digits.toInt(&ok);
            SetField(q, QStringLiteral("IZVL_STAT"), ok ? n : 0);
        }
        // The designation as written: the record counts as stored from now.
        if (TField* key = q.FindField(QLatin1String(level->key))) record.SetPuvodni_oznaceni(key->AsString());
        step = TStep::Post;
        q.Post();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        if (!level->message) throw Exception(record.CeleOznaceni() + U(": ") + error);
        QString text;
        switch (level->table) {
        case TLiteTable::DL:
            text = U(level->message) + trace;
            break;
        case TLiteTable::ZvlSt:
            text = U("Chyba \"")
                + (step == TStep::Columns      ? U("1")
                        : step == TStep::Twins ? U("4")
                                               : U("6"))
                + U("\"") + U(level->message) + record.CeleOznaceni();
            break;
        case TLiteTable::ETAZ:
            text = U(level->message) + QLatin1Char('"') + record.CeleOznaceni() + U("\" do tabulky DB ic=")
                + (step == TStep::Columns      ? U("0")
                        : step == TStep::Twins ? U("17")
                                               : U("35"));
            break;
        case TLiteTable::DR:
            // The species writer's message is its step label alone.
            text = step == TStep::Columns ? U("0")
                : step == TStep::Twins    ? U("25")
                : barvy == VcetneBarvy1   ? U("45c")
                                          : U("24");
            break;
        default:
            text = U(level->message) + record.CeleOznaceni();
            break;
        }
        // The writer's own message, then the save stops with the reason.
        dx::ui::ui().message(text, dx::ui::MessageKind::Warning);
        throw Exception(text + U(" (") + record.CeleOznaceni() + U(": ") + error + QLatin1Char(')'));
    }
}

void WriteLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m)
{
    TDataSet& q = m.RawQuery(TLiteTable::LHC);
    BeginEdit(q);
    SetField(q, QStringLiteral("ID"), unit.RId());
    WriteColumns(&unit, q, {TPlanTable::Header}, EditionBits(m), BezBarvy1, false);
    if (q.FindField(QStringLiteral("LHC_PIL")))
        WriteColumns(&unit, q, {TPlanTable::HeaderPlots}, EditionBits(m), BezBarvy1, false);
    q.Post();
}

QStringList UnresolvedLiteColumns()
{
    QStringList out;
    for (const QString& entry : UnresolvedPlanProperties()) out << entry;
    return out;
}
