/*
 * Builds the record tree of one compartment from the rows a plan source gives. The walk goes from
 * the compartment through its TDilec parts, stands and groups to storeys and species, and the row
 * ID stored in a record selects the rows of the level below. A row becomes a record in steps:
 * identity, columns by the bound column table, stored designation, colour marks. Column places are
 * resolved at first use and kept with the source until ForgetColumns. A bad value in a
 * compartment, TDilec, stand or storey row ends the build with an Exception; a failure while
 * another record's columns are read is reported and the walk goes on.
 */
#include "forest/storage/plan/builder.h"

#include "forest/storage/plan/packedrows.h"

#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "platform/ui/userinteraction.h"

#include <array>
#include <cassert>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

// ---- the order of children ---------------------------------------------------------------

void PlanOrderSpecies(TEtaz& storey)
{
    // The first species is made current after the sort, since the sort decides which one that is.
    // An empty set leaves early because At(0) needs an element.
    TDrevinaMN* set = storey.DrevinaMN();
    if (set->Count() == 0) return;
    set->setridPodlePropertyLongInt(QStringLiteral("ZAST"), false);
    set->SetAktualniPrvek(set->At(0));
}

// Unlike the species set, this one keeps the record that was current. It is remembered by pointer,
// because its position can change in the sort.
void PlanOrderAfforestation(TEtaz& storey)
{
    TZalesneniMN* set = storey.ZalesneniMN();
    if (set->Count() < 2) return;
    TElement* current = set->AktualniPrvek();
    set->setridPodlePropertyLongInt(QStringLiteral("ZAL_DR_P"), false);
    set->SetAktualniPrvek(current);
}

void PlanOrderCompartment(TOddeleni& compartment)
{
    // Packed species are put in order when they are made.
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TPorostMN* stands = dilce->At(i)->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            TPorostniSkupinaMN* groups = stands->At(j)->PorostniSkupinaMN();
            for (int k = 0; k < groups->Count(); ++k) {
                TEtazMN* storeys = groups->At(k)->EtazMN();
                for (int l = 0; l < storeys->Count(); ++l) {
                    // Only species sets can be packed. Afforestation is read into records at once
                    // in the walk, so it is put in order here in either case.
                    if (!storeys->At(l)->DrevinaMN()->IsPacked()) PlanOrderSpecies(*storeys->At(l));
                    PlanOrderAfforestation(*storeys->At(l));
                }
            }
        }
    }
}

// ---- the row source's defaults -------------------------------------------------------------

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// The column table of a level's rows.
TPlanTable TableOf(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Header:
        return TPlanTable::Header;
    case TPlanLevel::Oddeleni:
        return TPlanTable::Oddeleni;
    case TPlanLevel::Dilec:
        return TPlanTable::Dilec;
    case TPlanLevel::Porost:
        return TPlanTable::Porost;
    case TPlanLevel::Prekryv:
        return TPlanTable::Prekryv;
    case TPlanLevel::ZvlSt:
        return TPlanTable::ZvlSt;
    case TPlanLevel::Bezlesi:
        return TPlanTable::Bezlesi;
    case TPlanLevel::JinyPozemek:
        return TPlanTable::JinyPozemek;
    case TPlanLevel::Ostatni:
        return TPlanTable::Ostatni;
    case TPlanLevel::Skupina:
        return TPlanTable::Skupina;
    case TPlanLevel::Etaz:
        return TPlanTable::Etaz;
    case TPlanLevel::Zalesneni:
        return TPlanTable::Zalesneni;
    case TPlanLevel::Drevina:
        return TPlanTable::Drevina;
    case TPlanLevel::Poskozeni:
        return TPlanTable::Poskozeni;
    case TPlanLevel::Count:
        break;
    }
    // Count is the bound of the enumeration and no level. A debug build stops here; without
    // assertions the result is Count, which must not be used as an index into the arrays of
    // tables.
    assert(false);
    return TPlanTable::Count;
}

// The areal columns of an areal level's rows.
TPlanTable ArealOf(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Bezlesi:
        return TPlanTable::ArealBZL;
    case TPlanLevel::JinyPozemek:
        return TPlanTable::ArealJP;
    case TPlanLevel::Ostatni:
        return TPlanTable::ArealOST;
    // ReadArea calls this with the three land levels above or with the stand group, so the default
    // stands for the group.
    default:
        return TPlanTable::ArealPS;
    }
}

const TColumnDef* Resolve(TElement& r, const char* property)
{
    return ResolvePlanProperty(&r.ClassType(), property);
}

// A property that the record's class does not publish gives a default-constructed value instead of
// an error.
TPropValue Value(TElement& r, const char* property)
{
    const TColumnDef* c = Resolve(r, property);
    return c ? dx::detail::ReadColumn(&r, TableOfColumn(c), c) : TPropValue();
}

// Stores the value through the property's write routine, or as the stored
// value.
void Store(TElement& r, const TColumnDef* c, const TPropValue& v, bool routine)
{
    // A column without a field has no place for a raw value, so it goes through the write routine
    // even when routine is false.
    if (routine || !c->field)
        WriteColumnValue(&r, c, v);
    else
        SetColumnRaw(&r, *TableOfColumn(c), *c, v);
}
void StoreByName(TElement& r, const char* property, const TPropValue& v, bool routine = true)
{
    PlanStore(r, property, v, routine);
}

// The record an entry's property belongs to: the record itself, or the
// storey owning it (kPlanStorey); nullptr when there is none.
TElement* Target(TElement& r, const TPlanColumn& c)
{
    // Rows of afforestation and species can carry columns that belong to their storey. A record of
    // another class, or one without an owner, gives nullptr, and Put and Twins then leave the
    // value out.
    if (!(c.flags & kPlanStorey)) return &r;
    if (auto* z = dynamic_cast<TZalesneni*>(&r)) return z->OwnerEtaz();
    if (auto* d = dynamic_cast<TDrevina*>(&r)) return d->OwnerEtaz();
    return nullptr;
}

void OwnerTransfer(TLesniPlosnyPrvek& r) { PlanOwnerTransfer(r); }

}  // namespace

// Stores by name for callers that have no binding. A property the class does not publish is
// dropped without a message, so one call can serve several classes.
void PlanStore(TElement& r, const char* property, const TPropValue& v, bool routine)
{
    if (const TColumnDef* c = Resolve(r, property)) Store(r, c, v, routine);
}

// The owner code goes over as text and the owner kind as a number, both through the write
// routines. The stand's columns must be in place by then; in the walk they are, because
// ReadStandRow runs before WalkStand. An area without a stand is left as it is.
void PlanOwnerTransfer(TLesniPlosnyPrvek& r)
{
    TPorost* stand = r.OwnerPorost();
    if (!stand) return;
    StoreByName(r, "MAJ_KODtransf", TPropValue(PropValueString(Value(*stand, "MAJ_KOD"))));
    StoreByName(r, "MAJ_DRUHtransf", TPropValue(PropValueOrdinal(Value(*stand, "MAJ_DRUH"))));
}

// ---- what the builder resolved against a source ------------------------------------------

// The place of a twin's mark in the mark sets made for records of a class:
// every such set is made from the class's one list of names, so the mark
// of a key sits at the same place in each (checked by its name).
struct TMarkPlace {
    // Class and number of marks must both match before pos is tried, and the name found there must
    // match as well. The starting count of -1 fits no set, so a place not yet filled leads to the
    // search by key.
    TElementClass cls = nullptr;
    int count = -1;
    int pos = -1;
    QString name;
};

// Bindings are kept per level as well as per table, because a column's place is asked for in the
// rows of that level. The same table read at two levels would thus have two bindings.
struct TPlanReadPlans {
    struct TLevel {
        // The bindings of the tables read at the level (its own, its areal
        // columns, the header's sample plots), by table.
        std::array<std::unique_ptr<TPlanBinding>, size_t(TPlanTable::Count)> tables;
        // Columns asked by name, by the name's address.
        std::vector<std::pair<const char*, TPlanField>> named;
        // Where each twin's mark sits in a mark set the builder made, by
        // table and entry.
        std::array<std::vector<TMarkPlace>, size_t(TPlanTable::Count)> marks;
    };
    std::array<TLevel, size_t(TPlanLevel::Count)> levels;
    // What packed species sets are read again with (made at the first
    // storey while packing is on; none when the source's rows cannot be).
    std::shared_ptr<dx::plan::TPackContext> pack;
    bool packTried = false;
};

// Constructor and destructor are defined here, where TPlanReadPlans is a complete type; the owning
// pointer needs that to delete it.
TPlanRowSource::TPlanRowSource() = default;
TPlanRowSource::~TPlanRowSource() = default;

// Drops the bindings, the columns asked by name, the mark places and the pack context together;
// the next read resolves them again. References got from Bound end here, so this must not run
// while a row is being read.
void TPlanRowSource::ForgetColumns() { m_plans.reset(); }

TPlanColumnList TPlanRowSource::Columns(TPlanTable table) const
{
    const TPlanTableInfo& info = PlanColumns(table);
    return {info.cols, info.count};
}

// The names are column names in the source's rows. The header has none, and Key turns the nullptr
// into an empty key.
const char* TPlanRowSource::KeyColumn(TPlanLevel level) const
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return "ODD";
    case TPlanLevel::Dilec:
        return "DIL";
    case TPlanLevel::Porost:
        return "POR";
    case TPlanLevel::Prekryv:
        return "KTG_STR";
    case TPlanLevel::ZvlSt:
        return "ZVL_STATUT";
    case TPlanLevel::Bezlesi:
        return "BZL";
    case TPlanLevel::JinyPozemek:
        return "JP";
    case TPlanLevel::Ostatni:
        return "OST";
    case TPlanLevel::Skupina:
        return "PSK";
    case TPlanLevel::Etaz:
        return "ETAZ";
    case TPlanLevel::Zalesneni:
        return "ZAL_DR";
    case TPlanLevel::Drevina:
        return "DR_ZKR";
    case TPlanLevel::Poskozeni:
        return "Druh_poskozeni";
    default:
        return nullptr;
    }
}

// ---- the builder: columns ------------------------------------------------------------------

TPlanBinding& TPlanBuilder::Bound(TPlanLevel level, TPlanTable table)
{
    // Format and editions are fixed in the binding when it is made, so a source that changes them
    // has to call ForgetColumns first. The storey layout may differ from row to row, since readers
    // ask for it anew and pass it to On.
    if (!m_src.m_plans) m_src.m_plans = std::make_unique<TPlanReadPlans>();
    std::unique_ptr<TPlanBinding>& b = m_src.m_plans->levels[size_t(level)].tables[size_t(table)];
    if (!b)
        b = std::make_unique<TPlanBinding>(m_src.Columns(table), m_src.Format(), m_src.Editions(), false,
            [&](const char* column) { return m_src.ColumnIndex(level, column); });
    return *b;
}

// A column the table lacks is kept too, with the index -1, so the source is asked once for it. The
// name is compared by address and stored as a pointer: pass literals, not the text of a temporary.
TPlanField TPlanBuilder::Named(TPlanLevel level, const char* column)
{
    if (!m_src.m_plans) m_src.m_plans = std::make_unique<TPlanReadPlans>();
    std::vector<std::pair<const char*, TPlanField>>& named = m_src.m_plans->levels[size_t(level)].named;
    for (const auto& [name, field] : named)
        if (name == column) return field;
    const TPlanField field {m_src.ColumnIndex(level, column), column};
    named.emplace_back(column, field);
    return field;
}

void TPlanBuilder::ReportMissing(TPlanLevel level, const char* column)
{
    // Told once per source and run, not at every compartment of a walk over
    // the unit.
    static std::mutex lock;
    static std::set<QString> told;
    const QString table = m_src.TableName(level);
    const QString key = m_src.SourceKey() + QLatin1Char('\n') + table.toUpper() + QLatin1Char('.')
        + QString::fromLatin1(column).toUpper();
    {
        // The guard covers only the insertion. The message is shown after it is released, so a
        // window waiting for the user does not hold up another thread that reports a column.
        const std::lock_guard<std::mutex> guard(lock);
        if (!told.insert(key).second) return;
    }
    Message(
        U("V tabulce %1 chybí sloupec %2; jeho hodnoty nebudou načteny.").arg(table, QLatin1String(column)));
}

// Counts the earlier entries that belong to the source's format. With two of the five entries
// before entry 5 foreign to the format, its place is 3, and Columns reports the step a6.
int TPlanBuilder::FormatPlace(const TPlanBinding& b, int entry) const
{
    int place = 0;
    for (int i = 0; i < entry; ++i) place += PlanFormatHas(b.Entry(i), m_src.Format()) ? 1 : 0;
    return place;
}

// nullptr means that the whole level is read. Otherwise the result has one flag per entry, in the
// order of the binding, and an entry whose flag is 0 is passed over.
const std::vector<char>* TPlanBuilder::Read(TPlanLevel level, const TPlanBinding& b) const
{
    const TPlanReadPlan* plan = Partial();
    if (!plan || plan->ReadsWholeLevel(level)) return nullptr;
    return &plan->Entries(level, b.Columns().cols, b.Count());
}

bool TPlanBuilder::Colours() const
{
    const TPlanReadPlan* plan = Partial();
    return m_src.Colours() && (!plan || plan->ReadsColours());
}

// One condition covers the source as a whole, the other a single entry whose value has to pass
// through its write routine whatever the source.
bool TPlanBuilder::Routine(const TPlanColumn& c) const
{
    return m_src.ReadsThroughWriteRoutine() || (c.flags & kPlanW);
}

void TPlanBuilder::Bad(TPlanLevel level, const char* column, const QString& why)
{
    QString where = U("tabulka %1, sloupec %2").arg(m_src.TableName(level), QLatin1String(column));
    // The row's ID is added when it can be read. The ID may itself be damaged, and its error must
    // not take the place of the one being reported, so it is dropped here.
    try {
        const TPlanField id = Named(level, "ID");
        if (id.index >= 0 && !m_src.IsNull(level, id)) where += U(", řádek ID %1").arg(m_src.Text(level, id));
    } catch (const EPlanBadValue&) {
    }
    throw EPlanBadValue(U("Poškozená hodnota (%1): %2").arg(where, why));
}

// Moves one value in three steps: it is read as the entry's kind says, converted to the type of
// the property, and stored. Since an entry may belong to the storey, the property is looked up in
// the target's class and not in the record's; a class without it drops the value.
void TPlanBuilder::Put(TElement& record, TPlanLevel level, TPlanBinding& b, int entry, TPlanField field)
{
    const TPlanColumn& m = b.Entry(entry);
    TElement* r = Target(record, m);
    if (!r) return;
    const TColumnTable* table = nullptr;
    const TColumnDef* c = b.Property(entry, &r->ClassType(), &table);
    if (!c) return;
    TPropValue v;
    switch (m.kind) {
    case TPlanKind::Int:
        v = m_src.Integer(level, field);
        break;
    case TPlanKind::Float: {
        const double d = m_src.Number(level, field);
        // With kPlanR6 a stored 0.12345678 becomes 0.123457.
        v = m.flags & kPlanR6 ? RoundTo6Decimals(d) : d;
        break;
    }
    case TPlanKind::Text:
    case TPlanKind::TextReadInt:
        v = m_src.Text(level, field);
        break;
    case TPlanKind::Digits:
        v = qint64(DigitsToIntSafe(m_src.Text(level, field)));
        break;
    }
    // Into what the property holds.
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        if (std::holds_alternative<double>(v)) v = qint64(std::nearbyint(std::get<double>(v)));
        if (std::holds_alternative<QString>(v)) {
            const QString s = std::get<QString>(v).trimmed();
            // Blank text counts as 0 and blanks around the digits are allowed, so " 12 " gives 12.
            // Text such as 12a raises through Bad, which names the table, the column and the row.
            bool ok = s.isEmpty();
            const qint64 n = ok ? 0 : s.toLongLong(&ok);
            if (!ok) Bad(level, m.column, U("„%1“ není celé číslo").arg(s));
            v = n;
        }
        break;
    case TColTyp::Dbl:
        if (std::holds_alternative<qint64>(v)) v = double(std::get<qint64>(v));
        // The text is not parsed here. The source reads the field again as a number, so its own
        // rule for numbers applies.
        if (std::holds_alternative<QString>(v)) v = m_src.Number(level, field);
        break;
    case TColTyp::Text:
        if (std::holds_alternative<qint64>(v)) v = QString::number(std::get<qint64>(v));
        // Fifteen significant digits give back the decimal text of usual values: 0.1 becomes 0.1,
        // where seventeen digits would show 0.10000000000000001.
        if (std::holds_alternative<double>(v)) v = QString::number(std::get<double>(v), 'g', 15);
        break;
    }
    // As Store does, with the column's table known.
    if ((Routine(m) || !c->field) && c->write)
        c->write(r, *c, v);
    else if (table)
        SetColumnRaw(r, *table, *c, v);
}

// Reads the entries from the one named by from up to, but not including, the one named by to, in
// the order of the column table. That order matters, because a write routine can act on what
// earlier columns have set, and ReadSpeciesRow converts stocks between two such ranges.
void TPlanBuilder::Columns(TElement& r, TPlanLevel level, TPlanTable table, TPart part, const char* from,
    const char* to, QString* label)
{
    TPlanBinding& b = Bound(level, table);
    const bool layout2011 = m_src.Layout2011();
    const std::vector<char>* read = Read(level, b);
    int i = 0, end = b.Count();
    // An unknown start reads nothing, while an unknown end, below, reads to the last entry.
    if (from) i = b.EntryOf(from) < 0 ? end : b.EntryOf(from);
    if (to && b.EntryOf(to) >= 0) end = b.EntryOf(to);
    // The step reported when a column fails: by the entry's place among
    // those of the source's format. Made only when it is shown (a column
    // failed) or kept (the last entry's, once every column is read), not
    // for every column of every record.
    const auto stepOf = [&](int entry) { return QStringLiteral("a%1").arg(3 + FormatPlace(b, entry)); };
    // first and i stand outside the try block: the handler needs i to name the entry that failed,
    // and the last line needs first to see whether the range held any entry.
    const int first = i;
    try {
        for (; i < end; ++i) {
            const TPlanColumn& c = b.Entry(i);
            TPlanSlot& s = b.Slot(i);
            // Entries without a column exist for their twin alone. Those marked inCode need a rule
            // of their own and are read by the loop in ReadStoreyRow.
            if (!c.column || !c.property || c.flags & kPlanNoRead || s.inCode) continue;
            if (read && !(*read)[size_t(i)]) continue;
            const bool protection = c.flags & kPlanProtection;
            // For TPart::All neither test applies. The other two parts divide the entries between
            // them by the protection flag, so ReadArea can read them in two goes.
            if ((part == TPart::Common && protection) || (part == TPart::Protection && !protection)) continue;
            if (!b.On(i, layout2011)) continue;
            // The property keeps the value it had. A column that may be absent is passed over
            // without a message.
            if (s.column < 0) {
                // Told once per source key, table and column anyway.
                if (!(c.flags & kPlanIfPresent) && !s.told) {
                    ReportMissing(level, c.column);
                    s.told = true;
                }
                continue;
            }
            const TPlanField field {s.column, c.column};
            // For these entries a null leaves the record's value alone, where Put would store what
            // the source gives for a null.
            if (c.flags & kPlanIfValue && m_src.IsNull(level, field)) continue;
            if (c.flags & kPlanOffice)
                m_src.ReadOfficeColumn(r, level, c);
            else
                Put(r, level, b, i, field);
        }
    } catch (...) {
        if (label) *label = stepOf(i);
        throw;
    }
    // An empty range leaves the caller's label unchanged.
    if (label && end > first) *label = stepOf(end - 1);
}

// Sets the colour of the mark behind each twin column. The loop passes over entries by the same
// part and layout conditions as Columns, but a twin column the table lacks is not reported.
void TPlanBuilder::Twins(TElement& r, TPlanLevel level, TPlanTable table, TPart part)
{
    if (!Colours()) return;
    TPlanBinding& b = Bound(level, table);
    if (!b.ReadsTwins()) return;
    const bool layout2011 = m_src.Layout2011();
    // The record's own marks, made at its first twin.
    auto* self = dynamic_cast<TObecnyLesniPrvek*>(&r);
    TVlastnostiMN* selfMarks = nullptr;
    // Bound has made m_plans by now, so the pointer can be used without a check. The list gets one
    // place per entry and is filled as marks are found.
    std::vector<TMarkPlace>& places = m_src.m_plans->levels[size_t(level)].marks[size_t(table)];
    if (places.empty()) places.resize(size_t(b.Count()));
    for (int i = 0; i < b.Count(); ++i) {
        const TPlanColumn& c = b.Entry(i);
        const TPlanSlot& s = b.Slot(i);
        if (!c.twin || !c.twinKey || c.flags & kPlanNoTwinRead) continue;
        const bool protection = c.flags & kPlanProtection;
        if ((part == TPart::Common && protection) || (part == TPart::Protection && !protection)) continue;
        if (!b.On(i, layout2011)) continue;
        // Twins of columns read only when present go with their column.
        if (c.flags & kPlanIfPresent && c.column && s.column < 0) continue;
        if (s.twin < 0) continue;
        TObecnyLesniPrvek* target
            = c.flags & kPlanStorey ? dynamic_cast<TObecnyLesniPrvek*>(Target(r, c)) : self;
        if (!target) continue;
        // The code is read before a mark set is made, so a damaged value raises without leaving a
        // new set behind for it.
        const qint64 code = m_src.Integer(level, TPlanField {s.twin, c.twin});
        TVlastnostiMN* marks = target == self ? selfMarks : nullptr;
        if (!marks) {
            marks = MarksOf(target);
            if (!marks) {
                target->VlastnostiMNCreate();
                marks = MarksOf(target);
                // Only the record's own set is noted as made here. A storey reached through
                // kPlanStorey may get a set too, but its marks are then searched by key.
                if (target == self) m_madeMarks = self;
            }
            if (target == self) selfMarks = marks;
        }
        if (!marks) continue;
        // As SetBarva does; in a set made here the mark is found by its place.
        TVlastnosti* mark = nullptr;
        // Places are used and learned only in a set this builder made for the record. A set that
        // was there before may hold its marks in another order.
        const bool made = target == m_madeMarks;
        TMarkPlace& place = places[size_t(i)];
        if (made && place.cls == &target->ClassType() && place.count == marks->Count()) {
            // The name is compared before the mark is used, so a place that no longer fits costs
            // one search by key and does not colour the wrong mark.
            TElement* e = marks->Get(place.pos);
            if (e && e->GetName() == place.name) mark = dynamic_cast<TVlastnosti*>(e);
        }
        if (!mark) {
            mark = marks->Mark(s.twinKey);
            // The count is taken after Mark has run, so it describes the set in which the position
            // was found.
            if (mark && made)
                place = {&target->ClassType(), marks->Count(), marks->IndexOf(mark), mark->GetName()};
        }
        if (mark) mark->barva = BarvaCodeToColor(int(code));
    }
}

// Gives the record its mark set even when no twin column turns up in its rows. A set that exists
// is left alone: it may be older than this read, or ReadArea may just have made it, in which case
// m_madeMarks already points to the record.
void TPlanBuilder::MarkSet(TElement& r, TPlanLevel level, TPlanTable table)
{
    if (!Colours()) return;
    auto* record = dynamic_cast<TObecnyLesniPrvek*>(&r);
    if (!record || !Bound(level, table).ReadsTwins() || MarksOf(record)) return;
    record->VlastnostiMNCreate();
    if (MarksOf(record)) m_madeMarks = record;
}

void TPlanBuilder::ReadColumns(TElement& record, TPlanLevel level, TPlanTable table)
{
    Columns(record, level, table);
}

void TPlanBuilder::ReadTwins(TElement& record, TPlanLevel level, TPlanTable table)
{
    // The record comes from the caller, and m_madeMarks may still hold the address of an earlier
    // one. A new record at the same address would otherwise pass for one whose set was made here.
    m_madeMarks = nullptr;
    Twins(record, level, table);
}

qint64 TPlanBuilder::RowId(TPlanLevel level)
{
    const TPlanField id = Named(level, "ID");
    return id.index >= 0 ? m_src.Integer(level, id) : 0;
}

void TPlanBuilder::Identity(TLesniPrvek& r, TPlanLevel level)
{
    // A new row: its record's marks are not yet made here.
    m_madeMarks = nullptr;
    // The walk passes this ID as parentId to the level below, so a record's identity must be set
    // before its children are read.
    r.SetRId(qint32(RowId(level)));
    r.SetVazba(qint32(m_src.Integer(level, Named(level, "VAZBA"))));
}

QString TPlanBuilder::RowText(TPlanLevel level)
{
    return QStringLiteral("vazba=") + m_src.Text(level, Named(level, "VAZBA")) + QStringLiteral("  id=")
        + m_src.Text(level, Named(level, "ID"));
}

QString TPlanBuilder::Key(TPlanLevel level)
{
    const char* column = m_src.KeyColumn(level);
    return column ? m_src.Text(level, Named(level, column)) : QString();
}

// Runs f for each row under the parent. With goesOn a bad value costs that row and the loop
// continues; without it the exception leaves the walk for the caller to judge. Exceptions of other
// kinds pass through in both cases. f may itself walk lower levels, so the source has to keep the
// position of each level apart.
template <class F> void TPlanBuilder::EachRow(TPlanLevel level, qint64 parentId, bool goesOn, F&& f)
{
    // A level the plan does not read is not started: nothing below it is
    // read either.
    if (const TPlanReadPlan* plan = Partial(); plan && !plan->ReadsLevel(level)) return;
    if (!m_src.Start(level, parentId)) return;
    while (m_src.Step(level)) {
        if (!goesOn) {
            f();
            continue;
        }
        try {
            f();
        } catch (const EPlanBadValue& e) {
            Message(U("Řádek tabulky %1 nelze načíst a bude vynechán.\n").arg(m_src.TableName(level))
                + e.Message());
        }
    }
}

// ---- the builder: rows ------------------------------------------------------------------------

void TPlanBuilder::ReadCompartmentRow(TOddeleni& odd)
{
    const TPlanLevel level = TPlanLevel::Oddeleni;
    Identity(odd, level);
    m_src.BeginRecord(level, odd);
    const TPlanTable cols = TPlanTable::Oddeleni;
    Columns(odd, level, cols);
    // The key goes through a number, so the designation asked for has neither blanks nor leading
    // zeros; TDilec parts, stands and groups pass their key as text.
    odd.SetPuvodni_oznaceni(m_src.StoredDesignation(
        level, QString::number(m_src.Integer(level, Named(level, m_src.KeyColumn(level))))));
    MarkSet(odd, level, cols);
    Twins(odd, level, cols);
    m_src.EndRecord(level, odd);
}

void TPlanBuilder::ReadDilecRow(TDilec& dil)
{
    const TPlanLevel level = TPlanLevel::Dilec;
    Identity(dil, level);
    m_src.BeginRecord(level, dil);
    const TPlanTable cols = TPlanTable::Dilec;
    Columns(dil, level, cols);
    dil.SetPuvodni_oznaceni(m_src.StoredDesignation(level, Key(level)));
    MarkSet(dil, level, cols);
    Twins(dil, level, cols);
    m_src.EndRecord(level, dil);
}

void TPlanBuilder::ReadStandRow(TPorost& stand)
{
    const TPlanLevel level = TPlanLevel::Porost;
    Identity(stand, level);
    m_src.BeginRecord(level, stand);
    // ZVL_STATUS, through its write routine, makes the stand's first special
    // status.
    const TPlanTable cols = TPlanTable::Porost;
    Columns(stand, level, cols);
    stand.SetPuvodni_oznaceni(m_src.StoredDesignation(level, Key(level)));
    TZvlStMN* statuses = stand.ZvlStMn();
    // The rows of statuses are read later, in WalkStand, so a single status found here is the one
    // made from the stand's own column, and Z_Porostu marks it as such.
    if (statuses->Count() == 1)
        StoreByName(*statuses->At(0), "Z_Porostu", TPropValue(qint64(1)));
    else if (statuses->Count() > 1)
        Message(U(" V porostu ") + stand.CeleOznaceni() + U(" už jsou zvláštní statuty."));
    MarkSet(stand, level, cols);
    Twins(stand, level, cols);
    m_src.EndRecord(level, stand);
}

void TPlanBuilder::ReadCategoryRow(TLesniPrvek& k, const QString& key)
{
    const TPlanLevel level = TPlanLevel::Prekryv;
    // A failure ends here with a message. The record stays in its set with the columns read so
    // far, and the row after it is read as usual.
    try {
        Identity(k, level);
        m_src.BeginRecord(level, k);
        const TPlanTable cols = TPlanTable::Prekryv;
        Columns(k, level, cols);
        k.SetPuvodni_oznaceni(m_src.StoredDesignation(level, key));
        MarkSet(k, level, cols);
        Twins(k, level, cols);
        m_src.EndRecord(level, k);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání kategorie : ") + k.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void TPlanBuilder::ReadStatusRow(TLesniPrvek& z, const QString& key)
{
    const TPlanLevel level = TPlanLevel::ZvlSt;
    const TPlanTable cols = TPlanTable::ZvlSt;
    try {
        Identity(z, level);
        m_src.BeginRecord(level, z);
        Columns(z, level, cols);
        z.SetPuvodni_oznaceni(m_src.StoredDesignation(level, key));
    } catch (const Exception& e) {
        Message(U("Chyba při načítání ZvlSt : ") + z.CeleOznaceni() + QLatin1Char('\n') + e.Message());
        return;
    }
    // Colours have a try block of their own: when they fail, the values read above are kept and
    // the message names the colours. A failure in the values has returned before this point.
    try {
        MarkSet(z, level, cols);
        Twins(z, level, cols);
        m_src.EndRecord(level, z);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání barva ZvlSt : ") + z.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void TPlanBuilder::ReadArea(TLesniPlosnyPrvek& r, TPlanLevel level)
{
    const TPlanTable cols = ArealOf(level);
    // The forest type and target set: a failure is reported and the
    // protection codes are read all the same.
    try {
        Columns(r, level, cols, TPart::Common);
        Twins(r, level, cols, TPart::Common);
    } catch (const EPlanBadValue& e) {
        Message(U("NactiPolozkyOchrPrirSltLtPlt_DBVCL - chyba v tabulce ") + m_src.QueryName(level)
            + QLatin1Char('\n') + e.Message());
    }
    // EVL_KOD stands for the whole protection group. In a table without it these columns are
    // passed over and not reported one by one, and EVL_KOD_br decides in the same way about their
    // twins. A bad value here is not caught and goes to the caller.
    if (Has(level, "EVL_KOD")) {
        Columns(r, level, cols, TPart::Protection);
        if (Has(level, "EVL_KOD_br")) Twins(r, level, cols, TPart::Protection);
    }
}

void TPlanBuilder::ReadLandRow(TLesniPlosnyPrvek& r, TPlanLevel level)
{
    const char* what = level == TPlanLevel::Bezlesi ? "Chyba při načítání bezlesí : "
        : level == TPlanLevel::JinyPozemek          ? "Chyba při načítání jiného pozemku : "
                                                    : "Chyba při načítání ostatní plochy : ";
    try {
        Identity(r, level);
        m_src.BeginRecord(level, r);
        const TPlanTable cols = TableOf(level);
        Columns(r, level, cols);
        r.SetPuvodni_oznaceni(m_src.StoredDesignation(
            level, QString::number(m_src.Integer(level, Named(level, m_src.KeyColumn(level))))));
        OwnerTransfer(r);
        ReadArea(r, level);
        MarkSet(r, level, cols);
        Twins(r, level, cols);
        m_src.EndRecord(level, r);
    } catch (const Exception& e) {
        Message(U(what) + r.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

void TPlanBuilder::ReadGroupRow(TPorostniSkupina& g)
{
    const TPlanLevel level = TPlanLevel::Skupina;
    Identity(g, level);
    m_src.BeginRecord(level, g);
    const TPlanTable cols = TPlanTable::Skupina;
    Columns(g, level, cols);
    g.SetPuvodni_oznaceni(m_src.StoredDesignation(level, Key(level)));
    // A terrain type "0" (blanks aside) means none.
    TPlanBinding& b = Bound(level, cols);
    // Asking Has first matters: older tables without the column must not be read here, and EntryOf
    // only says that the column table knows it.
    if (const int ter = b.EntryOf("TER_TYP"); ter >= 0 && Has(level, "TER_TYP")) {
        const TPlanColumn* c = &b.Entry(ter);
        QString t = m_src.Text(level, Named(level, "TER_TYP"));
        t.remove(QLatin1Char(' '));
        // Columns has already stored the text as it stands, so this replaces it with an empty one.
        // A value of blank, 0, blank is emptied, while 10 or 00 stays.
        if (t == QLatin1String("0")) StoreByName(g, c->property, TPropValue(QString()), Routine(*c));
    }
    OwnerTransfer(g);
    ReadArea(g, level);
    MarkSet(g, level, cols);
    Twins(g, level, cols);
    m_src.EndRecord(level, g);
}

void TPlanBuilder::ReadStoreyRow(TEtaz& e)
{
    const TPlanLevel level = TPlanLevel::Etaz;
    Identity(e, level);
    m_src.BeginRecord(level, e);
    const TPlanTable cols = TPlanTable::Etaz;
    Columns(e, level, cols);
    e.SetPuvodni_oznaceni(m_src.StoredDesignation(level, Key(level)));
    TPlanBinding& b = Bound(level, cols);
    const bool layout2011 = m_src.Layout2011();
    const std::vector<char>* read = Read(level, b);
    // This loop takes the entries that Columns left out as inCode. The conditions on edition,
    // layout, partial read and missing columns are repeated, since nothing has checked them for
    // these entries yet.
    for (int i = 0; i < b.Count(); ++i) {
        const TPlanColumn& c = b.Entry(i);
        TPlanSlot& s = b.Slot(i);
        if (!c.column || !s.inCode || !b.On(i, layout2011)) continue;
        if (read && !(*read)[size_t(i)]) continue;
        const bool present = s.column >= 0;
        // Told once per source key, table and column anyway: the binding
        // asks once, not at every storey.
        if (!present && !(c.flags & kPlanIfPresent) && !s.told) {
            ReportMissing(level, c.column);
            s.told = true;
        }
        if (!present) continue;
        const TPlanField field {s.column, c.column};
        // Emptiness is tested on the text, because as a number an empty value could not be told
        // from a stored 0, which does go through StockYearFromStored.
        if (c.flags & kPlanStockYear) {
            // Two digits; an empty value is no year (0).
            const qint64 y = m_src.Text(level, field).trimmed().isEmpty()
                ? 0
                : StockYearFromStored(m_src.Integer(level, field));
            StoreByName(e, c.property, TPropValue(y), Routine(c));
        } else if (c.flags & kPlanOfGroup) {
            // The owning stand group's value.
            if (TPorostniSkupina* g = e.OwnerPorostniSkupina())
                StoreByName(*g, c.property, TPropValue(m_src.Text(level, field)));
        } else {
            // The minimum share of soil-improving species, a text; as a
            // number an empty text is "none" (-1).
            const QString mzd = m_src.Text(level, field).trimmed();
            if (const TColumnDef* d = Resolve(e, c.property)) {
                if (d->typ == TColTyp::Text) {
                    WriteColumnValue(&e, d, TPropValue(mzd));
                } else {
                    // An empty text gives -1 and 25 gives 25; anything that is not a whole number
                    // raises through Bad. A class that holds the property as text gets the trimmed
                    // text unchanged.
                    bool ok = mzd.isEmpty();
                    const qint64 n = ok ? -1 : mzd.toLongLong(&ok);
                    if (!ok) Bad(level, c.column, U("„%1“ není celé číslo").arg(mzd));
                    WriteColumnValue(&e, d, TPropValue(n));
                }
            }
        }
    }
    MarkSet(e, level, cols);
    Twins(e, level, cols);
    m_src.EndRecord(level, e);
}

void TPlanBuilder::ReadAfforestationRow(TLesniPrvek& z, const QString& key)
{
    const TPlanLevel level = TPlanLevel::Zalesneni;
    QString step = QStringLiteral("a1");
    try {
        Identity(z, level);
        step = QStringLiteral("a2");
        m_src.BeginRecord(level, z);
        const TPlanTable cols = TPlanTable::Zalesneni;
        // Columns sets step to the entry that failed or, when all went well, to the last one of
        // the range, so the message below can say how far the row got.
        Columns(z, level, cols, TPart::All, nullptr, nullptr, &step);
        z.SetPuvodni_oznaceni(m_src.StoredDesignation(level, key));
        if (Colours()) {
            step = QStringLiteral("a8");
            MarkSet(z, level, cols);
            step = QStringLiteral("a9");
            Twins(z, level, cols);
            step = QStringLiteral("a12");
        }
        m_src.EndRecord(level, z);
    } catch (const Exception& x) {
        Message(U("Chyba při načítání zalesnění : ") + step + QLatin1Char('\n') + x.Message());
        // Naming a half-read record can itself fail. The row has been reported by then, so a
        // second error is dropped here and the walk goes on.
        try {
            Message(U("Chyba při načítání zalesnění : ") + z.CeleOznaceni());
        } catch (...) {
        }
    }
}

void TPlanBuilder::ReadSpeciesRow(TDrevina& d)
{
    const TPlanLevel level = TPlanLevel::Drevina;
    // The stock values are read as stored, not converted to under bark.
    TStockOverBarkScope off;
    try {
        Identity(d, level);
        m_src.BeginRecord(level, d);
        const TPlanTable cols = TPlanTable::Drevina;
        // Stocks stored under bark carry a rounding correction + 5 in their
        // processing-state column (empty: stored over bark); each volume is
        // converted before the columns after it are read.
        auto overBark = [&](const char* state, const char* total, const char* perHa) {
            // For example, a state of 7 with a total of 100 that converts to 110 gives 110 - 2 =
            // 108, and a state of 4 adds 1 instead. An empty state gives 0 and leaves both volumes
            // alone.
            const int n = DigitsToIntSafe(m_src.Text(level, Named(level, state)));
            if (n == 0) return;
            for (const char* property : {total, perHa}) {
                if (!property) continue;
                const int v = int(PropValueOrdinal(Value(d, property)));
                // The correction belongs to the total. The value per hectare is converted without
                // it.
                const qint64 correction = property == total ? n - 5 : 0;
                StoreByName(d, property, TPropValue(qint64(ConvertToOverBark(v, d.DR_ZKR())) - correction));
            }
        };
        // The columns are read in four adjoining ranges, each starting where the one before it
        // ends, with a conversion between them. The conversion asks the record for its species
        // code, so DR_ZKR must be in place before the first one.
        Columns(d, level, cols, TPart::All, nullptr, "DR_TV");
        d.SetPuvodni_oznaceni(m_src.StoredDesignation(level, Key(level)));
        overBark("STAV_ZPRAC", "DR_ZAS_CEL", "DR_ZAS_HA");
        Columns(d, level, cols, TPart::All, "DR_TV", "DR_TO");
        overBark("TV_STAV_ZPRAC", "DR_TV", "N_ObjemHaTV");
        Columns(d, level, cols, TPart::All, "DR_TO", "POC_JEHL");
        // Whatever the columns up to here have put into DR_TVYB is dropped.
        StoreByName(d, "DR_TVYB", TPropValue(qint64(0)));
        overBark("TO_STAV_ZPRAC", "DR_TO", nullptr);
        Columns(d, level, cols, TPart::All, "POC_JEHL", nullptr);
        MarkSet(d, level, cols);
        Twins(d, level, cols);
    } catch (const Exception& x) {
        Message(U("Chyba při načítání dřeviny : ") + d.CeleOznaceni() + QLatin1Char('\n') + x.Message());
    }
    // This stands outside the try block, so the record is finished even when its row failed; the
    // other readers skip it after an error. An error raised here goes to the caller.
    m_src.EndRecord(level, d);
}

void TPlanBuilder::ReadDamageRow(TLesniPrvek& p)
{
    const TPlanLevel level = TPlanLevel::Poskozeni;
    try {
        // Damage rows have no ID of their own.
        m_madeMarks = nullptr;
        // Identity is not used because it takes the ID from the row. Its other two steps,
        // forgetting the made marks and setting VAZBA, are therefore done here by hand.
        p.SetRId(0);
        p.SetVazba(qint32(m_src.Integer(level, Named(level, "VAZBA"))));
        m_src.BeginRecord(level, p);
        const TPlanTable cols = TPlanTable::Poskozeni;
        Columns(p, level, cols);
        p.SetPuvodni_oznaceni(m_src.StoredDesignation(
            level, QString::number(m_src.Integer(level, Named(level, m_src.KeyColumn(level))))));
        MarkSet(p, level, cols);
        Twins(p, level, cols);
        m_src.EndRecord(level, p);
    } catch (const Exception& e) {
        Message(U("Chyba při načítání poškození : ") + p.CeleOznaceni() + QLatin1Char('\n') + e.Message());
    }
}

// Fills a record the caller already has from the current row of the level, without walking to its
// children. The record's class must fit the level, since the casts to a reference throw
// std::bad_cast otherwise. For the header nothing happens.
void TPlanBuilder::ReadRecord(TPlanLevel level, TElement& record)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        ReadCompartmentRow(dynamic_cast<TOddeleni&>(record));
        return;
    case TPlanLevel::Dilec:
        ReadDilecRow(dynamic_cast<TDilec&>(record));
        return;
    case TPlanLevel::Porost:
        ReadStandRow(dynamic_cast<TPorost&>(record));
        return;
    case TPlanLevel::Prekryv:
        ReadCategoryRow(dynamic_cast<TLesniPrvek&>(record), Key(level));
        return;
    case TPlanLevel::ZvlSt:
        ReadStatusRow(dynamic_cast<TLesniPrvek&>(record), Key(level));
        return;
    case TPlanLevel::Bezlesi:
    case TPlanLevel::JinyPozemek:
    case TPlanLevel::Ostatni:
        ReadLandRow(dynamic_cast<TLesniPlosnyPrvek&>(record), level);
        return;
    case TPlanLevel::Skupina:
        ReadGroupRow(dynamic_cast<TPorostniSkupina&>(record));
        return;
    case TPlanLevel::Etaz:
        ReadStoreyRow(dynamic_cast<TEtaz&>(record));
        return;
    case TPlanLevel::Zalesneni:
        ReadAfforestationRow(dynamic_cast<TLesniPrvek&>(record), Key(level));
        return;
    case TPlanLevel::Drevina:
        ReadSpeciesRow(dynamic_cast<TDrevina&>(record));
        return;
    case TPlanLevel::Poskozeni:
        ReadDamageRow(dynamic_cast<TLesniPrvek&>(record));
        return;
    default:
        return;
    }
}

// ---- the builder: the walk ----------------------------------------------------------------

void TPlanBuilder::WalkStand(TPorost& stand)
{
    // ReadStandRow has set this ID; the rows of all the levels below are selected by it.
    const qint64 standId = stand.RId();
    // Category overlaps.
    EachRow(TPlanLevel::Prekryv, standId, true, [&] {
        const QString key = Key(TPlanLevel::Prekryv);
        TKategorie1MN* set = stand.Kategorie1Mn();
        // A key the set already holds makes no record and leaves none current. The test for
        // nullptr after this call is how a repeated row is recognised, here and at the levels
        // below.
        set->SetNovyPrvek(key);
        TKategorie1* k = set->Current();
        if (!k) {
            Message(stand.CeleOznaceni() + m_src.RepeatedCategory(key)
                + U(" vyskytuje se duplicitní označení kategorie v překryvu.")
                + RowText(TPlanLevel::Prekryv));
            return;
        }
        ReadCategoryRow(*k, key);
    });
    // Special statuses: a row whose status the stand's own column made fills
    // that record; a status already read from a row is a repeated one.
    EachRow(TPlanLevel::ZvlSt, standId, true, [&] {
        const QString key = Key(TPlanLevel::ZvlSt);
        TZvlStMN* set = stand.ZvlStMn();
        set->SetNovyPrvek(key);
        TZvlSt* z = set->Current();
        if (!z) {
            set->SetJmenoAktualnihoPrvku(key);
            z = set->Current();
            // Suppose the stand's column made status 5. The first row with 5 finds that new record
            // and fills it; a second row with 5 finds one that no longer counts as new and is
            // reported.
            if (!z || !z->BylNoveVytvoren()) {
                Message(stand.CeleOznaceni()
                    + U(" vyskytuje se duplicitní označení násobného zvl. statutu \"") + key
                    + QStringLiteral("\" ") + RowText(TPlanLevel::ZvlSt));
                return;
            }
        }
        ReadStatusRow(*z, key);
    });
    // The stand's own status that no row carries stays a new record beside
    // the statuses of the rows (none of them is given up for it, which would
    // lose that row's status at the next save); the stand is edited so that
    // the next save stores it.
    if (TZvlStMN* set = stand.ZvlStMn(); set->Count() > 1 && set->At(0)->BylNoveVytvoren())
        stand.SetBylEditovan(true);
    // Barren land: repeated numbers get the letters a, b, ...
    EachRow(TPlanLevel::Bezlesi, standId, true, [&] {
        const qint64 number = m_src.Integer(
            TPlanLevel::Bezlesi, Named(TPlanLevel::Bezlesi, m_src.KeyColumn(TPlanLevel::Bezlesi)));
        // 0 is what a missing or empty number comes to, so such a row is reported and left out
        // instead of being made under the key 0.
        if (number == 0) {
            Message(stand.CeleOznaceni() + U(" vyskytuje se chybné označení bezlesi."));
            return;
        }
        TBezlesiMN* set = stand.BezlesiMN();
        const QString key = QString::number(number);
        set->SetNovyPrvek(key);
        // Three rows numbered 101 get the keys 101, 101a and 101b. The search stops at the first
        // free letter, and the bound keeps it below the surrogate range, where a single code unit
        // is no character.
        for (ushort letter = 'a'; !set->Current() && letter < 0xD800; ++letter)
            set->SetNovyPrvek(key + QChar(letter));
        TBezlesi* b = set->Current();
        if (!b) return;
        const QString made = set->KratkeJmeno(b);
        ReadLandRow(*b, TPlanLevel::Bezlesi);
        // The number read renames the record; a repeated number keeps the
        // lettered key it was made under.
        if (set->KratkeJmeno(b) != made) b->SetName(set->JmenoProKlic(made));
    });
    EachRow(TPlanLevel::JinyPozemek, standId, true, [&] {
        TJinyPozemekMN* set = stand.JinyPozemekMN();
        set->SetNovyPrvekVzdy(Key(TPlanLevel::JinyPozemek));
        // A row for which no record was made is passed over without a message here, unlike a
        // repeated group or category.
        if (TJinyPozemek* j = set->Current()) ReadLandRow(*j, TPlanLevel::JinyPozemek);
    });
    EachRow(TPlanLevel::Ostatni, standId, true, [&] {
        TOstatniMN* set = stand.OstatniMN();
        set->SetNovyPrvekVzdy(Key(TPlanLevel::Ostatni));
        if (TOstatni* o = set->Current()) ReadLandRow(*o, TPlanLevel::Ostatni);
    });
    // Stand groups with their storeys.
    EachRow(TPlanLevel::Skupina, standId, false, [&] {
        const TPlanLevel level = TPlanLevel::Skupina;
        const QString psk = Key(level);
        const QString rowText = QStringLiteral("\"") + psk + QStringLiteral("\" VAZBA=")
            + m_src.Text(level, Named(level, "VAZBA")) + QStringLiteral(" id=")
            + m_src.Text(level, Named(level, "ID"));
        TPorostniSkupinaMN* set = stand.PorostniSkupinaMN();
        set->SetNovyPrvek(psk);
        TPorostniSkupina* g = set->Current();
        if (!g) {
            Message(stand.CeleOznaceni() + psk + U(" vyskytuje se duplicitní označení porostní skupiny.")
                + RowText(level));
            return;
        }
        // A group whose columns fail is reported and kept, and its storeys are still walked: they
        // depend on the row ID, which is set before the columns are read.
        try {
            ReadGroupRow(*g);
        } catch (const Exception& e) {
            Message(QStringLiteral("Nemohu nacist polozky skupiny ") + stand.CeleOznaceni() + QLatin1Char(' ')
                + rowText + QLatin1Char('\n') + e.Message());
        }
        WalkGroup(*g);
    });
    // The walk leaves the last group made as the current one, or none after a repeated row, so the
    // first is chosen again.
    if (TPorostniSkupinaMN* set = stand.PorostniSkupinaMN(); set->Count() > 0)
        set->SetAktualniPrvek(set->At(0));
}

void TPlanBuilder::WalkGroup(TPorostniSkupina& g)
{
    // A bad value is not skipped at this level: leaving out a storey would silently lose the
    // afforestation and species below it.
    EachRow(TPlanLevel::Etaz, g.RId(), false, [&] {
        const QString key = Key(TPlanLevel::Etaz);
        TEtazMN* set = g.EtazMN();
        set->SetNovyPrvek(key);
        TEtaz* e = set->Current();
        if (!e) {
            Message(g.CeleOznaceni() + key + U(" vyskytuje se duplicitní označení etáže.")
                + RowText(TPlanLevel::Etaz));
            return;
        }
        try {
            ReadStoreyRow(*e);
        } catch (const EPlanBadValue& x) {
            // Not a damaged row to skip: the compartment cannot be given.
            throw Exception(
                U("Chyba při načítání etáže : ") + e->CeleOznaceni() + QLatin1Char('\n') + x.Message());
        }
        WalkStorey(*e);
    });
}

void TPlanBuilder::WalkStorey(TEtaz& e)
{
    const qint64 storeyId = e.RId();
    EachRow(TPlanLevel::Zalesneni, storeyId, true, [&] {
        const QString code = Key(TPlanLevel::Zalesneni);
        TZalesneniMN* set = e.ZalesneniMN();
        // The species code read renames the record to the code's stored
        // form, so an earlier record of the code is looked for by the code
        // itself as well.
        bool repeated = false;
        // Comparing trimmed keys catches a code that differs only in its padding, which
        // SetNovyPrvek could take for a new one.
        for (int i = 0; i < set->Count() && !repeated; ++i)
            repeated = set->KratkeJmeno(set->At(i)).trimmed() == code.trimmed();
        TZalesneni* z = nullptr;
        if (!repeated) {
            set->SetNovyPrvek(code);
            z = set->Current();
        }
        if (!z) {
            Message(e.CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina k zalesnění.")
                + QLatin1Char(' ') + RowText(TPlanLevel::Zalesneni));
            return;
        }
        ReadAfforestationRow(*z, code);
    });
    // PackSpecies returns true once the species are dealt with, whether kept packed or built as
    // records. On false it has read no rows, and they are read here in the ordinary way.
    if (!PackSpecies(e)) ReadStoreySpecies(e);
}

bool TPlanBuilder::PackSpecies(TEtaz& e)
{
    // A partial read reads the species it needs as it always did.
    if (!PlanPacking() || !m_src.RowsReplayable() || Partial()) return false;
    if (!m_src.m_plans) m_src.m_plans = std::make_unique<TPlanReadPlans>();
    TPlanReadPlans& plans = *m_src.m_plans;
    if (!plans.packTried) {
        // Set before the attempt, so a source for which no context can be made is not tried again
        // at each storey, even when the attempt raises.
        plans.packTried = true;
        plans.pack = dx::plan::MakePackContext(m_src, *this);
    }
    if (!plans.pack) return false;
    // All storeys of the compartment share one block. BuildCompartment lets go of it before the
    // next compartment, while ranges already handed out go on using theirs.
    if (!m_block) m_block = std::make_shared<dx::plan::TPackBlock>();
    dx::plan::TPackedRange range {plans.pack, m_block};
    // On true the rows are in the block, and the storey gets a packed set only when there are any;
    // a storey without species keeps its plain empty set.
    if (dx::plan::TakeDownSpecies(m_src, *this, *plans.pack, *m_block, e.RId(), range)) {
        if (range.count > 0) e.DrevinaMN()->SetPackedChildren(std::make_unique<TPackedSpecies>(range));
    } else {
        // The source has already stepped through these rows, so the species are built from what
        // was taken down and not by starting the level again.
        dx::plan::BuildSpeciesFromRows(e, range);
    }
    return true;
}

void TPlanBuilder::ReadStoreySpecies(TEtaz& e)
{
    const qint64 storeyId = e.RId();
    EachRow(TPlanLevel::Drevina, storeyId, true, [&] {
        const TPlanLevel level = TPlanLevel::Drevina;
        const QString code = Key(level);
        TDrevinaMN* set = e.DrevinaMN();
        // The count tells later whether any of the attempts below made a new record, since a
        // current record alone may be an older one.
        const int before = set->Count();
        set->SetNovyPrvek(code);
        if (!set->Current()) {
            // Take a snag of 100 % held under SM and a new row SM: the older record is renamed to
            // the key SMs DREV, and the new row gets the plain code.
            set->SetJmenoAktualnihoPrvku(code);
            TDrevina* existing = set->Current();
            // A 100 % snag row makes way under a name of its own.
            if (existing && PropValueOrdinal(Value(*existing, "PROC_SOUS")) == 100) {
                existing->SetName(set->JmenoProKlic(existing->DR_ZKR() + QStringLiteral("s DREV")));
                set->SetNovyPrvek(code);
            }
            // In the opposite case a live SM is there and the row itself is the 100 % snag, so it
            // is made as SMs. When neither is a full snag nothing is made, and the row is reported
            // as a repeated one.
            if (set->Count() == before && m_src.Integer(level, Named(level, "PROC_SOUS")) == 100)
                set->SetNovyPrvek(code + QStringLiteral("s"));
        }
        // Only a species made for this row takes it: an existing one that
        // the tries above made current keeps its own row's values.
        TDrevina* d = set->Count() > before ? set->Current() : nullptr;
        if (!d) {
            Message(e.CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina.") + QLatin1Char(' ')
                + RowText(level));
            return;
        }
        const QString key = set->KratkeJmeno(d);
        ReadSpeciesRow(*d);
        // The code read renames the record; a snag row keeps the key it was
        // made under, so that the next row of its code finds the live species.
        if (set->KratkeJmeno(d) != key) d->SetName(set->JmenoProKlic(key));
        // Damage; rows with kind and degree 0 are no damage.
        EachRow(TPlanLevel::Poskozeni, d->RId(), true, [&] {
            const TPlanLevel pl = TPlanLevel::Poskozeni;
            const qint64 kind = m_src.Integer(pl, Named(pl, m_src.KeyColumn(pl)));
            const qint64 degree = m_src.Integer(pl, Named(pl, "Stupen_poskozeni"));
            // Such a row is dropped before a record is made for it, so it neither shows up as
            // damage nor causes a message about a repeated kind.
            if (PlanNoDamage(kind, degree)) return;
            TPoskozeniMN* ps = d->PoskozeniMN();
            ps->SetNovyPrvek(QString::number(kind));
            TPoskozeni* p = ps->Current();
            if (!p) {
                Message(d->CeleOznaceni() + QString::number(kind)
                    + U(" vyskytuje se duplicitní označení poškození.") + QLatin1Char(' ') + RowText(pl));
                return;
            }
            ReadDamageRow(*p);
        });
    });
}

// Reads the compartment's row where the source stands: this level is neither started nor stepped
// here, so the caller must have placed the source on the row. The tree is returned complete and in
// order; when an exception leaves, the unfinished tree is freed with odd.
std::unique_ptr<TOddeleni> TPlanBuilder::BuildCompartment()
{
    // Each compartment's packed rows in a block of their own, freed with it.
    m_block.reset();
    auto odd = std::make_unique<TOddeleni>();
    // Adds the kind and designation of the record to a bad value and raises it as a plain
    // Exception, which no loop over rows takes for a row to skip.
    auto fail = [](const QString& what, TLesniPrvek& r, const Exception& e) {
        throw Exception(U("Chyba při načítání ") + what + QStringLiteral(" : ") + r.CeleOznaceni()
            + QLatin1Char('\n') + e.Message());
    };
    try {
        ReadCompartmentRow(*odd);
    } catch (const EPlanBadValue& e) {
        fail(U("oddělení"), *odd, e);
    }
    EachRow(TPlanLevel::Dilec, odd->RId(), false, [&] {
        TDilecMN* dset = odd->DilecMN();
        dset->SetNovyPrvekVzdy(Key(TPlanLevel::Dilec));
        TDilec* dil = dset->Current();
        if (!dil) return;
        try {
            ReadDilecRow(*dil);
        } catch (const EPlanBadValue& e) {
            fail(U("dílce"), *dil, e);
        }
        EachRow(TPlanLevel::Porost, dil->RId(), false, [&] {
            const QString por = Key(TPlanLevel::Porost);
            TPorostMN* pset = dil->PorostMN();
            pset->SetNovyPrvek(por);
            TPorost* stand = pset->Current();
            if (!stand) {
                // A repeated stand designation: the row and everything below
                // it is skipped, but the user must learn that stored rows
                // were left out, or a later save would seem to lose them.
                Message(dil->CeleOznaceni() + por + U(" vyskytuje se duplicitní označení porostu.")
                    + m_src.StandRowText(RowText(TPlanLevel::Porost)));
                return;
            }
            try {
                ReadStandRow(*stand);
            } catch (const EPlanBadValue& e) {
                fail(U("porostu"), *stand, e);
            }
            WalkStand(*stand);
        });
        // Reading has left the last stand current, or none after a repeated one; users of the tree
        // start at the first.
        if (TPorostMN* pset = dil->PorostMN(); pset->Count() > 0) pset->SetAktualniPrvek(pset->At(0));
    });
    // Species and afforestation in the plan's order, in every storey.
    PlanOrderCompartment(*odd);
    if (TDilecMN* dset = odd->DilecMN(); dset->Count() > 0) dset->SetAktualniPrvek(dset->At(0));
    // The source gets the compartment after the ordering and with the current records set, so it
    // sees the tree as the caller will.
    m_src.EndCompartment(*odd);
    return odd;
}
