#include "forest/storage/sqlite/litewriter.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/plan/columns.h"
#include "forest/storage/plan/saver.h"
#include "forest/storage/plan/values.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// Data columns whose value the level writer sets in code (KATEGORIE and
// IZVL_STAT) or that take it from another record (STR_VRS of a storey: the
// owning group's).
bool WrittenByCode(const TPlanColumn& c)
{
    return Is(c.column, "KATEGORIE") || Is(c.column, "IZVL_STAT") || (c.flags & kPlanOfGroup);
}

// The rules of StoredValue that hang on the column's name, found once.
quint8 NameRules(const TPlanColumn& c) { return PlanNameRules(c); }

// StoredValue with the entry's property resolved (def) and its name rules:
// the plan's stored value, through the property's read routine.
// table: the column table of def (TableOfColumn), when known.
std::optional<QVariant> StoredValueOf(TElement* source, const TPlanColumn& c, const TColumnDef* def,
    quint8 rules, const TColumnTable* table = nullptr)
{
    return PlanStoredValue(source, c, def, rules, true, table);
}

// The value an entry stores, taken from the record's property through its
// read routine (from source, the record or the owner it belongs to).
// nullopt: nothing is written (no property, or a value written only when
// there is one); a null variant: the empty value.
std::optional<QVariant> StoredValue(TElement* source, const TPlanColumn& c)
{
    const quint8 rules = NameRules(c);
    if (rules & kPlanRuleUnderBark) return QVariant(QString());
    return StoredValueOf(source, c,
        ResolvePlanProperty(&source->ClassType(), c.writeProperty ? c.writeProperty : c.property), rules);
}

quint32 EditionBits(const TFOVR98VCL& m)
{
    return (m.VerzeProParkV() ? kPlanPark : 0u) | (m.VerzeProMorvel() ? kPlanMorvel : 0u)
        | (m.VerzeProVRMDolvin() ? kPlanVrm : 0u) | (m.VerzeProTalvo() ? kPlanTalvo : 0u)
        | (m.VerzeProArdvel() ? kPlanArdvel : 0u);
}

// The row a level writer fills: the current row of a level's query (an
// update, or the row an append left), or the buffer of a new row that is
// inserted whole (TInsertRow below). Columns are named by the plan's
// literals; Slot answers -1 for a column the table lacks.
class TQueryRow {
public:
    explicit TQueryRow(TDataSet& q) : m_q(q) { }
    int Slot(const char* column) const
    {
        const TField* f = m_q.FindField(QLatin1String(column));
        return f ? f->Index() : -1;
    }
    void Set(int slot, const QVariant& value)
    {
        TField& f = m_q.Fields(slot);
        if (value.isNull())
            f.Clear();
        else
            f.SetValue(value);
    }
    QString Text(int slot) const { return m_q.Fields(slot).AsString(); }
    QString TableName() const { return m_q.TableName(); }
    bool Empty() const { return m_q.IsEmpty(); }

private:
    TDataSet& m_q;
};

template <class Row> void SetField(Row& row, const char* column, const QVariant& value)
{
    if (const int slot = row.Slot(column); slot >= 0) row.Set(slot, value);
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
[[noreturn]] void MissingColumn(const QString& table, const char* column)
{
    throw Exception(
        U("V tabulce %1 chybí sloupec %2; záznam nelze uložit.").arg(table, QLatin1String(column)));
}

// The writing of the entries of the plan tables into a row, for one table,
// one record class and one set of switches, resolved once: for each entry
// that applies, where its column and twin are, its property and its name
// rules. A column the table lacks stops the writing when the row is run
// (Exception naming it), unless the entry writes it only where the table
// has it (kPlanIfPresent, kPlanWriteIfPresent and their twin flags). New
// rows keep their table's plans; an edited row makes one.
struct TColumnPlan {
    struct TOp {
        const TPlanColumn* c;
        bool data;     // the entry writes its data column
        int slot;      // ... which is there (-1: not)
        bool missing;  // ... which is not there and must be
        const TColumnDef* def;
        const TColumnTable* defTable;  // the column table of def
        quint8 rules;
        bool twin;     // the entry may write its twin
        int twinSlot;  // -1: not there
        QString twinKey;
    };
    std::vector<TOp> ops;

    template <class Table>
    TColumnPlan(
        const Table& table, TElementClass cls, const TParts& parts, quint32 editions, TVcetneBarev barvy)
    {
        const bool protection = table.Slot("EVL_KOD") >= 0;
        const bool protectionTwins = table.Slot("EVL_KOD_br") >= 0;
        for (TPlanTable part : parts) {
            const TPlanTableInfo& info = PlanColumns(part);
            for (int i = 0; i < info.count; ++i) {
                const TPlanColumn& c = info.cols[i];
                if (!PlanEditionApplies(c, TPlanFormat::Lite, editions, true)) continue;
                if (c.flags & kPlanProtection && !protection) continue;
                TOp op {&c, false, -1, false, nullptr, nullptr, NameRules(c), false, -1, QString()};
                bool present = true;
                if (c.column && !(c.flags & kPlanNoWrite) && !WrittenByCode(c)) {
                    op.data = true;
                    op.slot = table.Slot(c.column);
                    present = op.slot >= 0;
                    op.missing = !present && !(c.flags & (kPlanIfPresent | kPlanWriteIfPresent));
                    op.def = ResolvePlanProperty(cls, c.writeProperty ? c.writeProperty : c.property);
                    op.defTable = op.def ? TableOfColumn(op.def) : nullptr;
                }
                op.twin = barvy == VcetneBarvy1 && c.twin && !(c.flags & kPlanNoTwinWrite) && present
                    && !(c.flags & kPlanProtection && !protectionTwins);
                if (op.twin) {
                    op.twinSlot = table.Slot(c.twin);
                    op.twinKey = QLatin1String(c.twinWriteKey ? c.twinWriteKey : c.twinKey);
                }
                ops.push_back(std::move(op));
            }
        }
    }

    template <class Row> void Run(TElement* record, Row& row) const
    {
        auto* marked = static_cast<TObecnyLesniPrvek*>(record);
        // A record without colour marks gives every twin the code of no
        // mark (PlanColourCode), found once.
        const bool hasMarks = MarksOf(marked) != nullptr;
        const int noMark = hasMarks ? 0 : (SQLiteStorage() ? 0 : -1);
        for (const TOp& op : ops) {
            std::optional<QVariant> value;
            if (op.data) {
                if (op.missing) MissingColumn(row.TableName(), op.c->column);
                if (op.slot >= 0) {
                    value = StoredValueOf(record, *op.c, op.def, op.rules, op.defTable);
                    if (value) row.Set(op.slot, *value);
                }
            }
            if (!op.twin) continue;
            if (Is(op.c->column, "NP_Z_KOD_2020") && !value) continue;
            if (op.twinSlot < 0) {
                if (op.c->flags & (kPlanTwinIfPresent | kPlanTwinWriteIfPresent)) continue;
                MissingColumn(row.TableName(), op.c->twin);
            }
            row.Set(op.twinSlot, hasMarks ? PlanColourCode(*marked, op.twinKey) : noMark);
        }
    }
};

// Writes the entries of the plan tables into the row, by a plan made for it.
template <class Row>
void WriteColumns(TElement* record, Row& row, const TParts& parts, quint32 editions, TVcetneBarev barvy,
    bool colourSwitchApplies)
{
    TColumnPlan(row, &record->ClassType(), parts, editions, colourSwitchApplies ? barvy : BezBarvy1)
        .Run(record, row);
}

// The record's designation path: the designations of the levels above it.
template <class Row> void WriteDesignationPath(TLesniPrvek& record, Row& row)
{
    if (auto* o = dynamic_cast<TOddeleni*>(record.OwnerTypu(&TOddeleni::StaticClass())))
        SetField(row, "ODD", o->ODD());
    if (auto* d = dynamic_cast<TDilec*>(record.OwnerTypu(&TDilec::StaticClass())))
        SetField(row, "DIL", d->DIL());
    if (auto* p = dynamic_cast<TPorost*>(record.OwnerTypu(&TPorost::StaticClass())))
        SetField(row, "POR", p->POR());
    if (auto* s = dynamic_cast<TPorostniSkupina*>(record.OwnerTypu(&TPorostniSkupina::StaticClass())))
        SetField(row, "PSK", s->PSK());
    if (auto* e = dynamic_cast<TEtaz*>(record.OwnerTypu(&TEtaz::StaticClass())))
        SetField(row, "ETAZ", e->ETAZ());
    if (auto* d = dynamic_cast<TDrevina*>(record.OwnerTypu(&TDrevina::StaticClass())))
        SetField(row, "DR_ZKR", d->DR_ZKR());
}

}  // namespace

TLiteTable LiteTableOfRecord(const TLesniPrvek& record)
{
    const TLevel* l = LevelOf(record);
    return l ? l->table : TLiteTable::Count;
}

namespace {

class TInsertRow;
void WriteColumns(TElement* record, TInsertRow& row, const TParts& parts, quint32 editions,
    TVcetneBarev barvy, bool colourSwitchApplies);

// What every level writer does with its row (see litewriter.h): the
// columns, the designation path, the level's own rules, the designation as
// written, then post(); failures with the writer's own message. begin()
// readies the row first.
template <class Row, class BeginRow, class PostRow>
void WriteLevelRow(TLesniPrvek& record, const TLevel& level, Row& row, quint32 editions, TVcetneBarev barvy,
    BeginRow begin, PostRow post)
{
    std::optional<TStockOverBarkScope> stock;
    if (level.table == TLiteTable::DR) stock.emplace();
    // Where the writer is, for the messages of the storey (a code), the
    // species and the special status (a label): the columns, the colour
    // twins, the post.
    enum class TStep { Columns, Twins, Post } step = TStep::Columns;
    // The sub-compartment's trace: the row and the record as they were.
    QString trace;
    if (level.table == TLiteTable::DL && !row.Empty()) {
        auto text = [&row](const char* column) {
            const int slot = row.Slot(column);
            return slot >= 0 ? row.Text(slot) : QString();
        };
        const auto& dil = static_cast<TDilec&>(record);
        trace = text("VAZBA") + QLatin1Char(',') + text("DIL") + QLatin1Char(',') + text("ID")
            + QLatin1Char('=') + QString::number(dil.Vazba()) + QLatin1Char(',') + dil.Puvodni_oznaceni()
            + QLatin1Char(':') + dil.DIL() + QLatin1Char(',') + QString::number(dil.RId());
    }
    try {
        begin();
        WriteColumns(&record, row, level.parts, editions, barvy, true);
        step = TStep::Twins;
        WriteDesignationPath(record, row);
        if (level.table == TLiteTable::POROST) {
            // The stand's main category as a number (0 without categories).
            auto& stand = static_cast<TPorost&>(record);
            SetField(row, "KATEGORIE", stand.Kategorie1Mn()->KATEGORIEint());
            if (barvy == VcetneBarvy1)
                SetField(row, "KATEGORIE_br", PlanColourCode(stand, QStringLiteral("KATEGORIE")));
        }
        if (level.table == TLiteTable::ETAZ) {
            // The owning group's STR_VRS (the reader gives it to the group).
            for (const TPlanColumn* c = PlanColumns(TPlanTable::Etaz).cols;
                 c != PlanColumns(TPlanTable::Etaz).cols + PlanColumns(TPlanTable::Etaz).count; ++c) {
                if (!(c->flags & kPlanOfGroup) || !PlanEditionApplies(*c, TPlanFormat::Lite, editions, true))
                    continue;
                const int slot = row.Slot(c->column);
                if (slot < 0) continue;  // only when present
                if (TPorostniSkupina* g = static_cast<TEtaz&>(record).OwnerPorostniSkupina())
                    if (const auto v = StoredValue(g, *c)) row.Set(slot, *v);
            }
        }
        if (level.table == TLiteTable::ZvlSt) {
            // The status number: the digits of its code, 0 when none.
            const int code = row.Slot("ZVL_STATUT");
            if (code < 0) throw Exception(U("Field 'ZVL_STATUT' not found"));
            const QString digits = KeepDigits(row.Text(code));
            bool ok = false;
            const int n = digits.toInt(&ok);
            SetField(row, "IZVL_STAT", ok ? n : 0);
        }
        // The designation as written: the record counts as stored from now.
        if (const int key = row.Slot(level.key); key >= 0) record.SetPuvodni_oznaceni(row.Text(key));
        step = TStep::Post;
        post();
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        if (!level.message) throw Exception(PlanRecordLabel(record) + U(": ") + error);
        QString text;
        switch (level.table) {
        case TLiteTable::DL:
            text = U(level.message) + trace;
            break;
        case TLiteTable::ZvlSt:
            text = U("Chyba \"")
                + (step == TStep::Columns      ? U("1")
                        : step == TStep::Twins ? U("4")
                                               : U("6"))
                + U("\"") + U(level.message) + record.CeleOznaceni();
            break;
        case TLiteTable::ETAZ:
            text = U(level.message) + QLatin1Char('"') + record.CeleOznaceni() + U("\" do tabulky DB ic=")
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
            text = U(level.message) + record.CeleOznaceni();
            break;
        }
        // The writer's own message, then the save stops with the reason.
        dx::ui::ui().message(text, dx::ui::MessageKind::Warning);
        throw Exception(text + U(" (") + record.CeleOznaceni() + U(": ") + error + QLatin1Char(')'));
    }
}

const TLevel& LevelOrThrow(const TLesniPrvek& record)
{
    const TLevel* level = LevelOf(record);
    if (!level)
        throw Exception(U("Záznam třídy ") + record.ClassName() + U(" nemá tabulku v databázi SQLite."));
    return *level;
}

}  // namespace

void UlozPolozkyLite(TLesniPrvek& record, TFOVR98VCL& m, TVcetneBarev barvy)
{
    const TLevel& level = LevelOrThrow(record);
    TDataSet& q = m.RawQuery(level.table);
    TQueryRow row(q);
    WriteLevelRow(
        record, level, row, EditionBits(m), barvy, [&q] { BeginEdit(q); }, [&q] { q.Post(); });
}

// ---- New rows written whole -----------------------------------------------------------

namespace {

// The columns of one plan table and where each column the writers name is
// (resolved once per name: the names are the plan's literals), with the
// insert statements made so far, one per shape (the columns a row sets).
struct TInsertTable {
    QString name;
    std::vector<dx::tables::TFieldDef> fields;
    QHash<QString, int> byName;                             // upper-cased name -> slot
    std::vector<QString> upperNames;                        // by slot
    mutable std::unordered_map<const char*, int> literals;  // the writers' literals -> slot
    std::unordered_map<std::string, std::unique_ptr<dx::tables::TSqlStatement>> statements;
    // The update statements made so far, one per shape (the columns changed).
    std::unordered_map<std::string, std::unique_ptr<dx::tables::TSqlStatement>> updates;
    // Where each field of the level's query is among the columns (-1: not
    // a column), for the query it was worked out for.
    const void* mappedQuery = nullptr;
    std::vector<int> querySlots;
    // The column plans made so far, by record class, parts and switches.
    struct TPlanKey {
        TElementClass cls;
        const TParts* parts;
        quint32 editions;
        TVcetneBarev barvy;
        bool operator==(const TPlanKey&) const = default;
    };
    std::vector<std::pair<TPlanKey, std::unique_ptr<struct TColumnPlan>>> plans;

    int Slot(const char* column) const
    {
        if (!column) return -1;
        if (auto it = literals.find(column); it != literals.end()) return it->second;
        const int slot = byName.value(QString::fromLatin1(column).toUpper(), -1);
        literals.emplace(column, slot);
        return slot;
    }
};

// The designations of the levels above a record (WriteDesignationPath),
// kept for the owner they were found for: the siblings written one after
// the other find them again without walking up the tree. Valid within one
// save (the records stay as they are while it writes).
struct TPathCache {
    const TEntity* owner = nullptr;
    std::array<std::optional<QVariant>, 6> values;

    void Clear() { owner = nullptr; }
    const std::array<std::optional<QVariant>, 6>& Of(TLesniPrvek& record)
    {
        const TEntity* first = record.GetOwnersCount() == 1 ? record.GetOwnerEntity(0) : nullptr;
        if (first && first == owner) return values;
        values = {};
        if (auto* o = dynamic_cast<TOddeleni*>(record.OwnerTypu(&TOddeleni::StaticClass())))
            values[0] = QVariant(o->ODD());
        if (auto* d = dynamic_cast<TDilec*>(record.OwnerTypu(&TDilec::StaticClass())))
            values[1] = QVariant(d->DIL());
        if (auto* p = dynamic_cast<TPorost*>(record.OwnerTypu(&TPorost::StaticClass())))
            values[2] = QVariant(p->POR());
        if (auto* s = dynamic_cast<TPorostniSkupina*>(record.OwnerTypu(&TPorostniSkupina::StaticClass())))
            values[3] = QVariant(s->PSK());
        if (auto* e = dynamic_cast<TEtaz*>(record.OwnerTypu(&TEtaz::StaticClass())))
            values[4] = QVariant(e->ETAZ());
        if (auto* d = dynamic_cast<TDrevina*>(record.OwnerTypu(&TDrevina::StaticClass())))
            values[5] = QVariant(d->DR_ZKR());
        owner = first;
        return values;
    }
};

// The buffer of a new row: a value per column and whether the writer set
// it; an unset column keeps its default.
class TInsertRow {
public:
    TInsertRow(TInsertTable& table, TPathCache& path)
        : m_table(table), m_path(path), m_values(table.fields.size()), m_set(table.fields.size(), '0')
    {
    }
    // A stored row: the buffer starts with the row's values (values, one
    // per column of the table), nothing set.
    TInsertRow(TInsertTable& table, TPathCache& path, std::vector<QVariant> values)
        : m_table(table), m_path(path), m_values(std::move(values)), m_set(table.fields.size(), '0')
    {
    }
    TPathCache& Path() { return m_path; }
    int Slot(const char* column) const { return m_table.Slot(column); }
    void Set(int slot, const QVariant& value)
    {
        m_values[size_t(slot)] = dx::tables::SqlFieldValue(value, m_table.fields[size_t(slot)]);
        m_set[size_t(slot)] = '1';
    }
    QString Text(int slot) const
    {
        return dx::tables::SqlFieldText(m_values[size_t(slot)], m_table.fields[size_t(slot)].DataType);
    }
    QString TableName() const { return m_table.name; }
    bool Empty() const { return false; }
    // The table's column plan for the record class, parts and switches.
    const TColumnPlan& Plan(const TClassInfo& cls, const TParts& parts, quint32 editions, TVcetneBarev barvy);
    const std::vector<QVariant>& Values() const { return m_values; }
    // Which columns are set, one '0' or '1' each: the shape of the insert.
    const std::string& Shape() const { return m_set; }

private:
    TInsertTable& m_table;
    TPathCache& m_path;
    std::vector<QVariant> m_values;
    std::string m_set;
};

// The designation path of a new row, as WriteDesignationPath writes it.
void WriteDesignationPath(TLesniPrvek& record, TInsertRow& row)
{
    static const char* const columns[6] = {"ODD", "DIL", "POR", "PSK", "ETAZ", "DR_ZKR"};
    const auto& values = row.Path().Of(record);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i]) SetField(row, columns[i], *values[i]);
}

// Writes the entries of the plan tables into a new row by the table's plan.
void WriteColumns(TElement* record, TInsertRow& row, const TParts& parts, quint32 editions,
    TVcetneBarev barvy, bool colourSwitchApplies)
{
    row.Plan(record->ClassType(), parts, editions, colourSwitchApplies ? barvy : BezBarvy1).Run(record, row);
}

const TColumnPlan& TInsertRow::Plan(
    const TClassInfo& cls, const TParts& parts, quint32 editions, TVcetneBarev barvy)
{
    const TInsertTable::TPlanKey key {&cls, &parts, editions, barvy};
    for (const auto& [k, plan] : m_table.plans)
        if (k == key) return *plan;
    m_table.plans.emplace_back(key, std::make_unique<TColumnPlan>(m_table, &cls, parts, editions, barvy));
    return *m_table.plans.back().second;
}

}  // namespace

// Whether a value a writer sets would store what the row holds: the same
// kind and the same value (numbers bit for bit). Anything else counts as a
// change and is written.
bool SameStoredValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return aNull == bNull;
    if (a.metaType() != b.metaType()) return false;
    switch (a.metaType().id()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::Int:
        return a.toInt() == b.toInt();
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray();
    default:
        return false;
    }
}

struct TLiteRowInserter::Impl {
    TFOVR98VCL& m;
    qint64 schema = -1;
    std::array<std::unique_ptr<TInsertTable>, size_t(TLiteTable::Count)> tables;
    dx::tables::TSqlStatement schemaVersion;
    TPathCache path;
    // The cells of the save that is listing them; none: not listing.
    std::optional<TLiteWrittenCells> written;

    explicit Impl(TFOVR98VCL& module) : m(module) { }

    TInsertTable& Table(TLiteTable t)
    {
        std::unique_ptr<TInsertTable>& table = tables[size_t(t)];
        if (!table) {
            auto made = std::make_unique<TInsertTable>();
            made->name = QLatin1String(LiteTableInfo(t).tableName);
            made->fields = dx::tables::SqlTableFields(m.PlanConnection(), made->name);
            if (made->fields.empty())
                throw Exception(U("Tabulku %1 nelze zapsat: v databázi není.").arg(made->name));
            for (size_t i = 0; i < made->fields.size(); ++i) {
                made->upperNames.push_back(made->fields[i].Name.toUpper());
                made->byName.insert(made->upperNames.back(), int(i));
            }
            table = std::move(made);
        }
        return *table;
    }

    // "update T set c=?, ... where rowid=?" for the columns of the shape,
    // prepared once per table and shape.
    dx::tables::TSqlStatement& UpdateStatement(TInsertTable& table, const std::string& shape)
    {
        auto& st = table.updates[shape];
        if (!st) {
            QString sets;
            for (size_t i = 0; i < shape.size(); ++i) {
                if (shape[i] != '1') continue;
                QString name = table.fields[i].Name;
                name.replace(QLatin1Char('"'), QLatin1String("\"\""));
                sets += (sets.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('"') + name
                    + QStringLiteral("\"=?");
            }
            auto made = std::make_unique<dx::tables::TSqlStatement>();
            const QString sql = QStringLiteral("update \"%1\" set %2 where rowid=?").arg(table.name, sets);
            if (!made->Prepare(m.PlanConnection(), sql)) {
                const QString error = made->ErrorText();
                table.updates.erase(shape);
                throw Exception(QStringLiteral("SQL error: %1 (%2)").arg(error, sql));
            }
            st = std::move(made);
        }
        return *st;
    }

    dx::tables::TSqlStatement& Statement(TInsertTable& table, const std::string& shape)
    {
        auto& st = table.statements[shape];
        if (!st) {
            QString columns, marks;
            for (size_t i = 0; i < shape.size(); ++i) {
                if (shape[i] != '1') continue;
                QString name = table.fields[i].Name;
                name.replace(QLatin1Char('"'), QLatin1String("\"\""));
                columns += (columns.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char('"') + name
                    + QLatin1Char('"');
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            }
            auto made = std::make_unique<dx::tables::TSqlStatement>();
            const QString sql = columns.isEmpty()
                ? QStringLiteral("insert into \"%1\" default values").arg(table.name)
                : QStringLiteral("insert into \"%1\" (%2) values (%3)").arg(table.name, columns, marks);
            if (!made->Prepare(m.PlanConnection(), sql)) {
                const QString error = made->ErrorText();
                table.statements.erase(shape);
                throw Exception(QStringLiteral("SQL error: %1 (%2)").arg(error, sql));
            }
            st = std::move(made);
        }
        return *st;
    }
};

TLiteRowInserter::TLiteRowInserter(TFOVR98VCL& m) : d(std::make_unique<Impl>(m)) { }

TLiteRowInserter::~TLiteRowInserter() = default;

void TLiteRowInserter::CheckSchema()
{
    if (!d->schemaVersion.Prepared()
        && !d->schemaVersion.Prepare(d->m.PlanConnection(), QStringLiteral("pragma schema_version")))
        throw Exception(U("Verzi schématu databáze nelze číst: ") + d->schemaVersion.ErrorText());
    d->schemaVersion.Reset();
    const qint64 version
        = d->schemaVersion.Step() == dx::tables::TSqlStep::Row ? d->schemaVersion.ColumnInt64(0) : -1;
    d->schemaVersion.Reset();
    d->path.Clear();
    if (version == d->schema) return;
    // Columns may have come or gone: the plans and statements are made again.
    for (auto& t : d->tables) t.reset();
    d->schema = version;
}

qint64 TLiteRowInserter::Insert(TLesniPrvek& record, TVcetneBarev barvy, qint64 id, qint64 vazba)
{
    const TLevel& level = LevelOrThrow(record);
    TInsertTable& table = d->Table(level.table);
    TInsertRow row(table, d->path);
    // What an appended row holds before its writer fills it.
    if (id >= 0) SetField(row, "ID", QVariant(id));
    SetField(row, "VAZBA", QVariant(vazba));
    qint64 rowid = -1;
    dx::tables::TDetailQuery& query = d->m.RawQuery(level.table);
    WroteUnlisted();
    WriteLevelRow(
        record, level, row, EditionBits(d->m), barvy, [] {},
        [&] {
            // Whoever listens on the level's table hears of the row.
            query.AnnounceEvent(TDataSet::TDataSetEvent::BeforePost);
            dx::tables::TSqlStatement& st = d->Statement(table, row.Shape());
            st.Reset();
            int parameter = 0;
            for (size_t i = 0; i < row.Shape().size(); ++i)
                if (row.Shape()[i] == '1') st.BindValueInPlace(++parameter, row.Values()[i]);
            const dx::tables::TSqlStep step = st.Step();
            const QString error = step == dx::tables::TSqlStep::Error ? st.ErrorText() : QString();
            st.Reset();
            if (step == dx::tables::TSqlStep::Error) throw Exception(QStringLiteral("SQL error: ") + error);
            rowid = st.LastInsertRowid();
            // The level's query shows the row: the compartment query (every
            // compartment) takes it in, a detail query reads its rows again
            // when next asked for them.
            if (!query.Master()) {
                if (query.Active()) query.RefreshRow(rowid);
            } else {
                query.Invalidate();
            }
            query.AnnounceEvent(TDataSet::TDataSetEvent::AfterPost);
        });
    return rowid;
}

bool TLiteRowInserter::Update(TLesniPrvek& record, TVcetneBarev barvy)
{
    const TLevel& level = LevelOrThrow(record);
    dx::tables::TDetailQuery& query = d->m.RawQuery(level.table);
    // A row being edited or inserted, or none: the query's own writing.
    if (query.State() != TDataSetState::dsBrowse || !query.Active() || query.IsEmpty()) {
        WroteUnlisted();
        UlozPolozkyLite(record, d->m, barvy);
        return true;
    }
    TInsertTable& table = d->Table(level.table);
    const qint64 rowid = query.GetBookmark();
    // The compartment query holds every compartment from when it was read:
    // its row is read again first (gone: the query stands elsewhere).
    if (!query.Master()) {
        query.RefreshRow(rowid);
        if (query.IsEmpty() || query.GetBookmark() != rowid)
            throw Exception(U("Řádek záznamu %1 už v tabulce není.").arg(PlanRecordLabel(record)));
    }
    // The row as the query holds it, column by column of the table; a
    // column the query does not show counts as unknown (always written).
    const int fieldCount = query.FieldCount();
    if (table.mappedQuery != &query || int(table.querySlots.size()) != fieldCount) {
        table.querySlots.assign(size_t(fieldCount), -1);
        for (int i = 0; i < fieldCount; ++i)
            table.querySlots[size_t(i)] = table.byName.value(query.Fields(i).FieldName().toUpper(), -1);
        table.mappedQuery = &query;
    }
    std::vector<QVariant> held(table.fields.size());
    std::vector<char> known(table.fields.size(), 0);
    for (int i = 0; i < fieldCount; ++i) {
        const int slot = table.querySlots[size_t(i)];
        if (slot < 0) continue;
        held[size_t(slot)] = query.Fields(i).Value();
        known[size_t(slot)] = 1;
    }
    TInsertRow row(table, d->path, held);
    bool written = false;
    WriteLevelRow(
        record, level, row, EditionBits(d->m), barvy, [] {},
        [&] {
            std::string shape(table.fields.size(), '0');
            bool any = false;
            for (size_t i = 0; i < shape.size(); ++i)
                if (row.Shape()[i] == '1' && (!known[i] || !SameStoredValue(row.Values()[i], held[i]))) {
                    shape[i] = '1';
                    any = true;
                }
            if (!any) return;
            query.AnnounceEvent(TDataSet::TDataSetEvent::BeforePost);
            dx::tables::TSqlStatement& st = d->UpdateStatement(table, shape);
            st.Reset();
            int parameter = 0;
            for (size_t i = 0; i < shape.size(); ++i)
                if (shape[i] == '1') st.BindValueInPlace(++parameter, row.Values()[i]);
            st.BindInt64(++parameter, rowid);
            const dx::tables::TSqlStep step = st.Step();
            const QString error = step == dx::tables::TSqlStep::Error ? st.ErrorText() : QString();
            st.Reset();
            if (step == dx::tables::TSqlStep::Error) throw Exception(QStringLiteral("SQL error: ") + error);
            if (d->written && d->written->listed) {
                d->written->changes += st.Changes();
                for (size_t i = 0; i < shape.size(); ++i)
                    if (shape[i] == '1')
                        d->written->cells.push_back(
                            {level.table, rowid, table.upperNames[i], row.Values()[i]});
            }
            // The query shows the row as it is now stored.
            query.RefreshRow(rowid);
            written = true;
            query.AnnounceEvent(TDataSet::TDataSetEvent::AfterPost);
        });
    return written;
}

void TLiteRowInserter::StartListing() { d->written.emplace(); }

TLiteWrittenCells TLiteRowInserter::TakeWritten()
{
    TLiteWrittenCells out;
    if (d->written)
        out = std::move(*d->written);
    else
        out.listed = false;
    d->written.reset();
    return out;
}

void TLiteRowInserter::WroteUnlisted()
{
    if (!d->written) return;
    d->written->listed = false;
    d->written->cells.clear();
}

void WriteLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m)
{
    TDataSet& q = m.RawQuery(TLiteTable::LHC);
    TQueryRow row(q);
    BeginEdit(q);
    SetField(row, "ID", unit.RId());
    WriteColumns(&unit, row, {TPlanTable::Header}, EditionBits(m), BezBarvy1, false);
    if (q.FindField(QStringLiteral("LHC_PIL")))
        WriteColumns(&unit, row, {TPlanTable::HeaderPlots}, EditionBits(m), BezBarvy1, false);
    q.Post();
}

QStringList UnresolvedLiteColumns()
{
    QStringList out;
    for (const QString& entry : UnresolvedPlanProperties()) out << entry;
    return out;
}
