/*
 * Publishes fields of a forest unit's nested records as named properties of one accessor object,
 * so that a condition or a caller sees the current position as a flat row. DescribeClass walks the
 * column tables once and gives each distinct name a property whose getter and setter end in ReadAt
 * and WriteAt. These find the record by walking down from the unit through the current element of
 * each set, then use the column's own routine or the record's property of the same field. Reads
 * make no records, while writes may make placeholders on the way. A column's position over all
 * tables links its property to its slot in a shared cache, so the table order must stay fixed
 * while the program runs. The condition hook places an accessor on a given record by changing the
 * current elements of its chain and puts them back afterwards.
 */
#include "forest/flat/flataccessor.h"

#include "core/model/registry.h"
#include "forest/flat/registration.h"
#include "forest/records/recordbook.h"
#include "forest/records/rulehooks.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

KAVRA_IMPLEMENT(TLHCPrezCele, "LHCPrezCele")

std::span<const TFlatColumnTable> AllFlatColumnTables()
{
    // The array is static because the returned span and the published properties point into these
    // tables for as long as the program runs. The order decides both the column positions and
    // which entry wins when a name stands twice.
    static const TFlatColumnTable tables[] = {
        FlatColumnsOfStand(),
        FlatColumnsOfOwner(),
        FlatColumnsOfStandGroup(),
        FlatColumnsOfChecks(),
        FlatActionsOfRows(),
        FlatActionsOfProposals(),
        FlatActionsOfStock(),
        FlatActionsOfSite(),
    };
    return tables;
}

namespace {

// ---- the record property behind a column ---------------------------------------------

// The property a column forwards to, found once per column (by its position
// over all tables) and record class.
struct TFieldCache {
    TElementClass cls = nullptr;
    const TPropInfo* prop = nullptr;
};

// Number of entries over all tables, duplicates included, since a duplicate takes up a position
// too.
int TotalColumns()
{
    static const int n = [] {
        int count = 0;
        for (const TFlatColumnTable& t : AllFlatColumnTables()) count += int(t.size());
        return count;
    }();
    return n;
}

// One slot for each position. The vector gets its full size at once and is not resized here, so a
// reference to a slot stays valid.
std::vector<TFieldCache>& FieldCaches()
{
    static std::vector<TFieldCache> caches(static_cast<size_t>(TotalColumns()));
    return caches;
}

// The position of the entry over all tables; -1 for an entry of no table.
int PositionOf(const TFlatColumn* col)
{
    // Sum of the sizes of the tables passed so far. With tables of 3 and 5 entries, the third
    // entry of the second table gets 3 + 2 = 5.
    int base = 0;
    // The built-in < on pointers into different arrays has no specified result; std::less gives a
    // total order over them.
    const std::less<const TFlatColumn*> less;
    for (const TFlatColumnTable& t : AllFlatColumnTables()) {
        if (!t.empty() && !less(col, t.data()) && less(col, t.data() + t.size()))
            return base + int(col - t.data());
        base += int(t.size());
    }
    return -1;
}

const char* FieldName(const TFlatColumn& col) { return col.field ? col.field : col.name; }

// Each slot remembers one record class, the last one seen, and is filled again when a record of
// another class comes. The test is on the class and not on the property, so a failed lookup is
// remembered as well. An entry outside the tables has position -1 and is looked up by name at each
// call.
const TPropInfo* FieldProp(TElement* record, const TFlatColumn& col, int position)
{
    const TClassInfo* cls = &record->ClassType();
    if (position < 0) return cls->Prop(QString::fromLatin1(FieldName(col)));
    TFieldCache& c = FieldCaches()[size_t(position)];
    if (c.cls != cls) {
        c.prop = cls->Prop(QString::fromLatin1(FieldName(col)));
        c.cls = cls;
    }
    return c.prop;
}

bool IsTextKind(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString || k == tkUString; }

// A value as the record property of that kind takes it.
TPropValue ToPropKind(const TPropInfo& p, const TPropValue& v)
{
    // Kinds not listed here, such as object references, pass through unchanged.
    if (IsTextKind(p.kind)) return TLHCPrezCele::ToColumnType(TColTyp::Text, v);
    if (p.kind == tkFloat) return TLHCPrezCele::ToColumnType(TColTyp::Dbl, v);
    if (p.kind == tkInteger || p.kind == tkInt64 || p.kind == tkEnumeration || p.kind == tkChar
        || p.kind == tkWChar || p.kind == tkSet)
        return TLHCPrezCele::ToColumnType(TColTyp::Int, v);
    return v;
}

// A property that is absent or has no getter yields an empty value in the column's type, not the
// column's `missing` text; that text stands for an absent record.
TPropValue ReadFieldAt(TElement* record, const TFlatColumn& col, int position)
{
    const TPropInfo* p = FieldProp(record, col, position);
    if (!p || !p->get) return TLHCPrezCele::ToColumnType(col.typ, TPropValue());
    return TLHCPrezCele::ToColumnType(col.typ, p->get(record));
}

void WriteFieldAt(TElement* record, const TFlatColumn& col, int position, const TPropValue& value)
{
    const TPropInfo* p = FieldProp(record, col, position);
    // A write to an absent or read-only property is dropped without a message.
    if (!p || !p->set) return;
    p->set(record, ToPropKind(*p, value));
}

// ---- levels ---------------------------------------------------------------------------

TFlatLevel ParentLevel(TFlatLevel level)
{
    // Each step goes one level up and ends at Unit, which stops the path loops of RecordForRead
    // and RecordForWrite. The longest path starts at Damage and has 7 entries: Damage, Species,
    // Storey, StandGroup, Stand, SubCompartment, Compartment. A new level must keep the path
    // within their arrays of 8.
    switch (level) {
    case TFlatLevel::Compartment:
        return TFlatLevel::Unit;
    case TFlatLevel::SubCompartment:
        return TFlatLevel::Compartment;
    case TFlatLevel::Stand:
        return TFlatLevel::SubCompartment;
    case TFlatLevel::StandGroup:
    case TFlatLevel::NonForest:
    case TFlatLevel::OtherLand:
    case TFlatLevel::OtherArea:
    case TFlatLevel::Category:
    case TFlatLevel::SpecialStatus:
        return TFlatLevel::Stand;
    case TFlatLevel::Storey:
        return TFlatLevel::StandGroup;
    case TFlatLevel::Species:
    case TFlatLevel::Afforestation:
    case TFlatLevel::EvidenceRow:
        return TFlatLevel::Storey;
    case TFlatLevel::Damage:
        return TFlatLevel::Species;
    case TFlatLevel::Unit:
    case TFlatLevel::None:
        break;
    }
    return TFlatLevel::Unit;
}

// Whether the record holds a child set of the class (the live set is made
// before its deleted-records twin, so a record without a child of the class
// has no set of the level yet).
template <class S> bool HasSet(TElement* parent) { return FlatHasChildSet(parent, &S::StaticClass()); }

// The level's set below the parent record; with create false none where
// the parent has not made the set yet (nothing is made).
TLesniMnozina* SetOfLevel(TFlatLevel level, TElement* parent, bool create)
{
    // The cast makes a parent of the wrong class give no set instead of a bad access. HasSet is
    // asked before the parent's accessor method, because calling that method is what may make the
    // set. EvidenceRow takes no notice of `create`.
    switch (level) {
    case TFlatLevel::Compartment:
        if (auto* u = dynamic_cast<TLHC*>(parent); u && (create || HasSet<TOddeleniMN>(u)))
            return u->OddeleniMN();
        break;
    case TFlatLevel::SubCompartment:
        if (auto* o = dynamic_cast<TOddeleni*>(parent); o && (create || HasSet<TDilecMN>(o)))
            return o->DilecMN();
        break;
    case TFlatLevel::Stand:
        if (auto* d = dynamic_cast<TDilec*>(parent); d && (create || HasSet<TPorostMN>(d)))
            return d->PorostMN();
        break;
    case TFlatLevel::StandGroup:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TPorostniSkupinaMN>(p)))
            return p->PorostniSkupinaMN();
        break;
    case TFlatLevel::NonForest:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TBezlesiMN>(p)))
            return p->BezlesiMN();
        break;
    case TFlatLevel::OtherLand:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TJinyPozemekMN>(p)))
            return p->JinyPozemekMN();
        break;
    case TFlatLevel::OtherArea:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TOstatniMN>(p)))
            return p->OstatniMN();
        break;
    case TFlatLevel::Category:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TKategorie1MN>(p)))
            return p->Kategorie1Mn();
        break;
    case TFlatLevel::SpecialStatus:
        if (auto* p = dynamic_cast<TPorost*>(parent); p && (create || HasSet<TZvlStMN>(p)))
            return p->ZvlStMn();
        break;
    case TFlatLevel::Storey:
        if (auto* g = dynamic_cast<TPorostniSkupina*>(parent); g && (create || HasSet<TEtazMN>(g)))
            return g->EtazMN();
        break;
    case TFlatLevel::Species:
        if (auto* e = dynamic_cast<TEtaz*>(parent); e && (create || HasSet<TDrevinaMN>(e)))
            return e->DrevinaMN();
        break;
    case TFlatLevel::Afforestation:
        if (auto* e = dynamic_cast<TEtaz*>(parent); e && (create || HasSet<TZalesneniMN>(e)))
            return e->ZalesneniMN();
        break;
    case TFlatLevel::EvidenceRow:
        // The storey's view of the unit's book: not a record of the plan.
        if (auto* e = dynamic_cast<TEtaz*>(parent)) return e->RadekLHEvidenceMN();
        break;
    case TFlatLevel::Damage:
        if (auto* d = dynamic_cast<TDrevina*>(parent); d && (create || HasSet<TPoskozeniMN>(d)))
            return d->PoskozeniMN();
        break;
    case TFlatLevel::Unit:
    case TFlatLevel::None:
        break;
    }
    return nullptr;
}

int UnmarkedColourCode() { return SQLiteStorage() ? 0 : -1; }

// ---- the published columns -------------------------------------------------------------

// What a published column's property keeps in its getterData.
struct TPublished {
    // Points into a static table, so the copy kept in the property info does not go stale.
    const TFlatColumn* col;
    qintptr position;
};

// The bytes are copied out because getterData is plain storage; TPublished must therefore stay a
// struct that can be copied with memcpy.
TPublished Decode(const TPropInfo& p)
{
    TPublished r;
    std::memcpy(&r, p.getterData, sizeof(TPublished));
    return r;
}

TPropValue ReadAt(TLHCPrezCele* acc, const TFlatColumn& col, int position)
{
    // An action column gives its default here, and its operation does not run.
    if (!(col.access & kFlatRead)) return TLHCPrezCele::MissingValue(col);
    TElement* record = acc->RecordForRead(col.level, col.lookup);
    // This test comes before the general default because the code for "no colour" depends on the
    // storage in use at run time, which a fixed `missing` text cannot express.
    if (!record && col.read == &FlatReadColourCode) return TPropValue(qint64(UnmarkedColourCode()));
    if (!record) return TLHCPrezCele::MissingValue(col);
    if (col.read) return TLHCPrezCele::ToColumnType(col.typ, col.read(*acc, record, col));
    return ReadFieldAt(record, col, position);
}

void WriteAt(TLHCPrezCele* acc, const TFlatColumn& col, int position, const TPropValue& value)
{
    // Access is checked before the record is looked up, since RecordForWrite may create
    // placeholders; a refused write must leave the unit as it was.
    if (!(col.access & (kFlatWrite | kFlatAction))) return;
    TElement* record = acc->RecordForWrite(col.level, col.lookup);
    if (!record) return;
    // The routine gets the value unconverted. For an action column it also runs for a value of 0,
    // so the routine itself must test the value.
    if (col.write)
        col.write(*acc, record, col, value);
    else
        WriteFieldAt(record, col, position, value);
}

// The direct readers the condition language calls. A plain column reads
// the record property's own direct reader where it has one.
qint64 DirectOrdinal(const TPropInfo& pi, TElement* e)
{
    const TPublished d = Decode(pi);
    auto* acc = static_cast<TLHCPrezCele*>(e);
    const TFlatColumn& col = *d.col;
    // Text columns and columns with a read routine need the conversions of ReadAt, so they skip
    // the shortcut.
    if (!col.read && col.typ != TColTyp::Text) {
        TElement* record = acc->RecordForRead(col.level, col.lookup);
        if (!record) return PropValueOrdinal(TLHCPrezCele::MissingValue(col));
        const TPropInfo* p = FieldProp(record, col, int(d.position));
        // A text property behind a number column has to be parsed, which ReadFieldAt does through
        // ToColumnType.
        if (p && p->getOrdinal && !IsTextKind(p->kind)) {
            const qint64 v = p->getOrdinal(*p, record);
            // A Boolean column reports only 0 or 1, so a stored 4 reads as 1, the same as through
            // the slower path.
            return col.typ == TColTyp::Bool ? (v != 0 ? 1 : 0) : v;
        }
        return PropValueOrdinal(ReadFieldAt(record, col, int(d.position)));
    }
    return PropValueOrdinal(ReadAt(acc, col, int(d.position)));
}

double DirectFloat(const TPropInfo& pi, TElement* e)
{
    const TPublished d = Decode(pi);
    const TFlatColumn& col = *d.col;
    // Integer and Boolean columns go through the ordinal reader, so that both readers agree on
    // their value.
    if (col.typ != TColTyp::Dbl) return double(DirectOrdinal(pi, e));
    auto* acc = static_cast<TLHCPrezCele*>(e);
    if (!col.read) {
        TElement* record = acc->RecordForRead(col.level, col.lookup);
        if (!record) return PropValueFloat(TLHCPrezCele::MissingValue(col));
        const TPropInfo* p = FieldProp(record, col, int(d.position));
        if (p && p->getFloat && !IsTextKind(p->kind)) return p->getFloat(*p, record);
        return PropValueFloat(ReadFieldAt(record, col, int(d.position)));
    }
    return PropValueFloat(ReadAt(acc, col, int(d.position)));
}

// The result may refer to `store` or to text held elsewhere, so the caller must keep `store` alive
// and unchanged while using it. With no record, control falls through to ReadAt, which supplies
// the default text.
const QString& DirectText(const TPropInfo& pi, TElement* e, QString& store)
{
    const TPublished d = Decode(pi);
    const TFlatColumn& col = *d.col;
    auto* acc = static_cast<TLHCPrezCele*>(e);
    if (!col.read && col.typ == TColTyp::Text) {
        TElement* record = acc->RecordForRead(col.level, col.lookup);
        if (record) {
            const TPropInfo* p = FieldProp(record, col, int(d.position));
            if (p && p->getText && IsTextKind(p->kind)) return p->getText(*p, record, store);
            store = PropValueString(ReadFieldAt(record, col, int(d.position)));
            return store;
        }
    }
    store = PropValueString(TLHCPrezCele::ToColumnType(TColTyp::Text, ReadAt(acc, col, int(d.position))));
    return store;
}

// Folds only a to z, whatever the locale: 'a' (97) becomes 'A' (65), and bytes outside that range
// stay as they are.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

struct TAsciiNoCaseHash {
    size_t operator()(std::string_view s) const
    {
        // Letters are folded before hashing because names that TAsciiNoCaseEqual calls equal must
        // have equal hashes, or the set would miss duplicates.
        size_t h = 14695981039346656037ull;
        for (const char c : s) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
        return h;
    }
};

struct TAsciiNoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return AsciiUpper(x) == AsciiUpper(y);
        });
    }
};

// The types of the getter and setter passed to the builder fix the kind of the property, so each
// column type needs its own pair.
void PublishColumn(TClassBuilder<TLHCPrezCele>& b, const TFlatColumn* col, int position)
{
    const QString name = QString::fromLatin1(col->name);
    const bool canRead = col->access & kFlatRead;
    const bool canWrite = col->access & (kFlatWrite | kFlatAction);
    TPropInfo* p = nullptr;
    // Generic because each case passes lambdas of different types. It leaves `p` pointing at the
    // new property in every branch.
    auto publish = [&](auto getter, auto setter) {
        if (canRead && canWrite)
            p = &b.prop(name, getter, setter);
        else if (canRead)
            p = &b.readOnly(name, getter);
        else
            p = &b.writeOnly(name, setter);
    };
    // The lambdas outlive this call, so they capture the position and the entry's address by
    // value.
    const int pos = position;
    switch (col->typ) {
    case TColTyp::Int:
        publish([col, pos](TLHCPrezCele* a) { return qint32(PropValueOrdinal(ReadAt(a, *col, pos))); },
            [col, pos](TLHCPrezCele* a, qint32 v) { WriteAt(a, *col, pos, TPropValue(qint64(v))); });
        break;
    case TColTyp::Dbl:
        publish([col, pos](TLHCPrezCele* a) { return PropValueFloat(ReadAt(a, *col, pos)); },
            [col, pos](TLHCPrezCele* a, double v) { WriteAt(a, *col, pos, TPropValue(v)); });
        break;
    case TColTyp::Bool:
        publish([col, pos](TLHCPrezCele* a) { return PropValueOrdinal(ReadAt(a, *col, pos)) != 0; },
            [col, pos](TLHCPrezCele* a, bool v) { WriteAt(a, *col, pos, TPropValue(qint64(v))); });
        break;
    case TColTyp::Text:
        publish([col, pos](TLHCPrezCele* a) { return PropValueString(ReadAt(a, *col, pos)); },
            [col, pos](TLHCPrezCele* a, QString v) { WriteAt(a, *col, pos, TPropValue(v)); });
        break;
    }
    // The columns are views of the unit's records: never stored with the
    // accessor.
    p->never();
    if (canRead) {
        // Column and position travel inside the property info, so the direct readers need no
        // search through the tables. The assertion stops the build if TPublished outgrows that
        // space.
        static_assert(sizeof(TPublished) <= sizeof(p->getterData));
        const TPublished d {col, position};
        std::memcpy(p->getterData, &d, sizeof(TPublished));
        if (col->typ == TColTyp::Text) {
            p->getText = &DirectText;
        } else {
            p->getOrdinal = &DirectOrdinal;
            p->getFloat = &DirectFloat;
        }
    }
}

// ---- the condition hook --------------------------------------------------------------

// Sets a set's current element without touching the name it remembers of
// the previous one: the hook restores exactly what it found.
struct TCurrentElementAccess : TLesniMnozina {
    // C++ allows a protected base member to be named only through the derived class. The resulting
    // pointer has a base class's type, so it can be applied to a plain set; no
    // TCurrentElementAccess object is needed.
    static void Set(TLesniMnozina* set, TElement* element)
    {
        (set->*(&TCurrentElementAccess::SetAktualniDirect))(element);
    }
};

// An element can have several owners; the first one of class T in index order is taken, or null
// when there is none.
template <class T> T* FirstOwnerOf(TElement* e)
{
    for (int i = 0; i < e->GetOwnersCount(); ++i)
        if (auto* o = dynamic_cast<T*>(e->GetOwnerEntity(i))) return o;
    return nullptr;
}

bool EvaluateAgainst(TElement* element, const QString& condition)
{
    // Covers compiling and evaluating alike, so a condition that fails only at run time is also
    // reported and counts as false. Exceptions of other types pass through to the caller.
    try {
        std::unique_ptr<TCondition> compiled(CreateCondition(condition));
        return compiled && IsConditionTrue(element, compiled.get());
    } catch (const Exception& e) {
        dx::ui::ui().message(
            QStringLiteral("Chybná podmínka \"") + condition + QStringLiteral("\": ") + e.Message(),
            dx::ui::MessageKind::Error);
        return false;
    }
}

}  // namespace

// ---- TLHCPrezCele ------------------------------------------------------------------------

void TLHCPrezCele::DescribeClass(TClassBuilder<TLHCPrezCele>& b)
{
    b.prop("LHCpc", &TLHCPrezCele::LHCpc, &TLHCPrezCele::SetLHCpc).never();
    b.prop("UznanePorostyMNpc", &TLHCPrezCele::UznanePorostyMNpc, &TLHCPrezCele::SetUznanePorostyMNpc)
        .never();
    // Names compared with the letters a to z folded, as UpperAscii folds
    // them; the column names are static, so no text is made of them here.
    std::unordered_set<std::string_view, TAsciiNoCaseHash, TAsciiNoCaseEqual> published {
        "LHCpc", "UznanePorostyMNpc"};
    // Counts every entry, also those skipped as duplicates, to agree with PositionOf. If entry 4
    // is a duplicate, the next one is still 5; counting only published names would make columns
    // share the wrong cache slots.
    int position = 0;
    for (const TFlatColumnTable& table : AllFlatColumnTables()) {
        for (const TFlatColumn& col : table) {
            const int pos = position++;
            if (!published.insert(col.name).second) continue;  // the first entry of a name wins
            PublishColumn(b, &col, pos);
        }
    }
}

TLHC* TLHCPrezCele::LHCpc() const { return dynamic_cast<TLHC*>(ElementFromHandle(m_hLHC)); }
void TLHCPrezCele::SetLHCpc(TLHC* unit) { m_hLHC = ElementHandle(unit); }
TElement* TLHCPrezCele::UznanePorostyMNpc() const { return ElementFromHandle(m_hUznane); }
void TLHCPrezCele::SetUznanePorostyMNpc(TElement* set) { m_hUznane = ElementHandle(set); }

TElement* TLHCPrezCele::RecordForRead(TFlatLevel level, TFlatLookup lookup)
{
    TLHC* unit = LHCpc();
    if (!unit || level == TFlatLevel::Unit || level == TFlatLevel::None) return unit;
    // Filled from the wanted level upwards and walked backwards. For Storey it holds Storey,
    // StandGroup, Stand, SubCompartment, Compartment, and the loop begins at index 4 with
    // Compartment. Index 0 is the column's own level, the only one where FirstElement applies.
    TFlatLevel path[8];
    int n = 0;
    for (TFlatLevel l = level; l != TFlatLevel::Unit && n < 8; l = ParentLevel(l)) path[n++] = l;
    TElement* record = unit;
    for (int i = n - 1; i >= 0; --i) {
        TLesniMnozina* set = SetOfLevel(path[i], record, false);
        if (!set) return nullptr;
        // Both lookups below make nothing: the set has elements, or none is
        // the answer (and the set's current element is cleared).
        if (i == 0 && lookup == TFlatLookup::FirstElement && set->Count() > 0)
            record = set->AktualniPrvekVzdyN();
        else
            record = set->AktualniPrvekKdyzJe();
        if (!record) return nullptr;
    }
    return record;
}

TElement* TLHCPrezCele::RecordForWrite(TFlatLevel level, TFlatLookup lookup)
{
    TLHC* unit = LHCpc();
    if (!unit || level == TFlatLevel::Unit || level == TFlatLevel::None) return unit;
    TFlatLevel path[8];
    int n = 0;
    for (TFlatLevel l = level; l != TFlatLevel::Unit && n < 8; l = ParentLevel(l)) path[n++] = l;
    TElement* record = unit;
    for (int i = n - 1; i >= 0; --i) {
        // Missing sets and records are made at each level on the way: a write to a storey column
        // in a stand without groups makes a group and then a storey in it. Later writes find these
        // again.
        TLesniMnozina* set = SetOfLevel(path[i], record, true);
        if (!set) return nullptr;
        record = (i == 0 && lookup == TFlatLookup::FirstElement) ? set->AktualniPrvekVzdyN()
                                                                 : set->AktualniPrvekVzdy();
        if (!record) return nullptr;
    }
    return record;
}

// The search through the tables costs time for each call, which published properties avoid by
// carrying their position.
TPropValue TLHCPrezCele::ReadColumn(const TFlatColumn& col) { return ReadAt(this, col, PositionOf(&col)); }

void TLHCPrezCele::WriteColumn(const TFlatColumn& col, const TPropValue& value)
{
    WriteAt(this, col, PositionOf(&col), value);
}

TPropValue TLHCPrezCele::MissingValue(const TFlatColumn& col)
{
    // The text is parsed like any other: "0,5" gives 0.5 in a Dbl column. Without a text the
    // result is the type's empty value.
    return ToColumnType(col.typ, col.missing ? TPropValue(QString::fromUtf8(col.missing)) : TPropValue());
}

TPropValue TLHCPrezCele::ReadField(TElement* record, const TFlatColumn& col)
{
    // Goes straight to the record's property, past the access bits and the read routine, so a
    // column's own routine can call this without calling itself.
    return record ? ReadFieldAt(record, col, PositionOf(&col)) : MissingValue(col);
}

void TLHCPrezCele::WriteField(TElement* record, const TFlatColumn& col, const TPropValue& value)
{
    if (record) WriteFieldAt(record, col, PositionOf(&col), value);
}

TPropValue TLHCPrezCele::ToColumnType(TColTyp typ, const TPropValue& v)
{
    const QString* text = std::get_if<QString>(&v);
    switch (typ) {
    case TColTyp::Text:
        if (text) return v;
        if (auto p = std::get_if<qint64>(&v)) return TPropValue(QString::number(*p));
        // With 15 digits 0.1 becomes "0.1"; 17 digits would show the binary rounding,
        // 0.10000000000000001.
        if (auto p = std::get_if<double>(&v)) return TPropValue(QString::number(*p, 'g', 15));
        return TPropValue(QString());
    case TColTyp::Int:
        if (text) {
            bool ok = false;
            const QString t = text->trimmed();
            // The whole-number parse comes first because a double cannot hold every 64-bit value
            // exactly. Only when it fails is the text read as a decimal and cut towards zero:
            // "12,7" gives 12, "-3,9" gives -3, "abc" gives 0.
            const qint64 n = t.toLongLong(&ok);
            if (ok) return TPropValue(n);
            const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            return TPropValue(ok ? qint64(d) : qint64(0));
        }
        return TPropValue(PropValueOrdinal(v));
    case TColTyp::Dbl:
        // A decimal comma is accepted as well as a point: "3,25" gives 3.25.
        if (text)
            return TPropValue(
                QString(text->trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        return TPropValue(PropValueFloat(v));
    case TColTyp::Bool:
        // Only "true", "1" and "ano" count as true, so the text "2" is false although the number 2
        // is true.
        if (text) {
            const QString t = text->trimmed();
            return TPropValue(qint64(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || t == QLatin1String("1") || t.compare(QLatin1String("ano"), Qt::CaseInsensitive) == 0));
        }
        return TPropValue(qint64(PropValueOrdinal(v) != 0));
    }
    return v;
}

// ---- shared pieces of the families' routines ----------------------------------------------

bool FlatHasChildSet(TElement* record, TElementClass setClass)
{
    // Only a TEntity can hold child sets, so any other record, or null, answers false.
    auto* e = dynamic_cast<TEntity*>(record);
    return e && e->GetClassCount(setClass) > 0;
}

TPropValue FlatReadColourCode(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    auto* r = dynamic_cast<TObecnyLesniPrvek*>(record);
    if (!r || !col.field) return TPropValue(qint64(UnmarkedColourCode()));
    const TColor c = GetBarva(r, QString::fromLatin1(col.field));
    // Only these five colours have a code to report; any other colour reads as unmarked.
    switch (c) {
    case clYellow:
    case clFuchsia:
    case clAqua:
    case clWhite:
    case clInfoBk:
        return TPropValue(qint64(ColorToBarvaCode(c)));
    default:
        return TPropValue(qint64(UnmarkedColourCode()));
    }
}

// ---- the condition hook --------------------------------------------------------------------

bool PodminkaPlatiProPrezCele(TLesniPrvek* record, const QString& condition)
{
    if (!record) return false;
    // The record's chain up to its unit: each record and the set whose
    // current element it becomes.
    struct TStep {
        TLesniMnozina* set;
        TElement* element;
        // What was current in the set before the hook touched it; may be null.
        TElement* previous;
    };
    std::vector<TStep> chain;
    TLHC* unit = nullptr;
    TElement* e = record;
    // The limit of 16 steps ends the walk even if the owners should form a loop.
    for (int depth = 0; e && depth < 16; ++depth) {
        if ((unit = dynamic_cast<TLHC*>(e))) break;
        TLesniMnozina* set = FirstOwnerOf<TLesniMnozina>(e);
        if (!set) break;
        // The chain is only recorded here; nothing changes until a unit has been found, so the
        // return below has nothing to undo.
        chain.push_back({set, e, set->AktualniPrvek()});
        e = FirstOwnerOf<TLesniPrvek>(set);
    }
    if (!unit) return EvaluateAgainst(record, condition);

    // Restoring in a destructor covers an exception that leaves EvaluateAgainst as well as a
    // normal return. The guard must stand before the loop that changes the sets.
    struct TRestore {
        std::vector<TStep>& chain;
        ~TRestore()
        {
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                TCurrentElementAccess::Set(it->set, it->previous);
        }
    } restore {chain};
    // Only sets from the record up to the unit are positioned. Columns of levels below the record
    // read whatever is current there.
    for (const TStep& s : chain) TCurrentElementAccess::Set(s.set, s.element);
    // Declared after the guard, so the accessor is destroyed before the sets get their old
    // elements back.
    std::unique_ptr<TLHCPrezCele> acc(new TLHCPrezCele());
    acc->SetLHCpc(unit);
    return EvaluateAgainst(acc.get(), condition);
}

void RegisterFlatAccessorClasses()
{
    RegisterKavraClass<TLHCPrezCele>();
    // The rules reach the evaluation through this pointer, so this must run before a rule
    // condition is tested.
    RuleHooks().PodminkaPlati = &PodminkaPlatiProPrezCele;
}
