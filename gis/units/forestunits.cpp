/*
 * Builds and edits a tree of forest units, from Tgis_LHC down through Tgis_LS, Tgis_Oddeleni,
 * Tgis_Dilec and Tgis_Porost to Tgis_PorostniSkupina, and publishes their values as named
 * properties. A unit holds its children in a collection element, and children find their parents
 * by walking back through the owners of that collection. Lookups in a collection by number or name
 * can go through TForestItemIndex, so a change of key or membership has to be reported to it. A
 * Tgis_Taxator set on a unit overrides those set below it, and setting one lower down breaks the
 * upper assignment into several at the lower level. Areas are summed upwards, while parcel data is
 * read from the parcel group linked to a stand or stand group.
 */
#include "gis/units/forestunits.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

namespace {

// Trims blanks and NUL characters from both ends.
QString TrimBlanks(const QString& s)
{
    // The range [b, e) shrinks from both sides, and the b < e test stops it on a string of blanks,
    // which gives an empty result. Tabs and line breaks are kept, unlike with QString::trimmed.
    qsizetype b = 0;
    qsizetype e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// The parent of class P of an element that sits in a collection of class
// C: the collection's first owner of that class; none when a step fails.
template <class P, class C> P* ParentThrough(const TElement* e)
{
    // Two hops are needed because a unit is owned by the collection, not by the parent unit
    // itself. A unit can also have owners of other kinds, such as a taxator, so the collection
    // class C selects the right path. A unit outside such a collection gives none.
    TEntity* c = e->FindOwnerClass(&C::StaticClass());
    return c ? dynamic_cast<P*>(c->FindOwnerClass(&P::StaticClass())) : nullptr;
}

// Lets the property getters publish 0 for a missing parent, so 0 can mean either no parent or a
// parent numbered 0.
template <class T> qint32 CisloOf(const T* unit) { return unit ? unit->Cislo : 0; }

// The first character of a name, a blank for an empty one.
QChar FirstChar(const QString& name) { return name.isEmpty() ? QLatin1Char(' ') : name[0]; }

// The area shape of a unit; none for another shape or none.
TAreaElement* AreaOf(const TGeometryElement* e) { return dynamic_cast<TAreaElement*>(e->GetGeometry()); }

// Whether a comma-separated list holds the entry as a whole entry (an
// entry that only contains it does not count).
qsizetype EntryIndex(const QStringList& list, const QString& value) { return list.indexOf(value); }

QString AppendEntry(const QString& list, const QString& value)
{
    // An empty value would leave a stray comma, and splitting an empty list would give one empty
    // entry, so both are settled before the split. Adding "1" to "10,21" gives "10,21,1", since
    // neither entry equals "1"; adding "21" changes nothing.
    if (value.isEmpty()) return list;
    if (list.isEmpty()) return value;
    if (EntryIndex(list.split(QLatin1Char(',')), value) >= 0) return list;
    return list + QLatin1Char(',') + value;
}

}  // namespace

// ---------------------------------------------------------------- people

KAVRA_IMPLEMENT(TPersonElement, "E_Person")

void TPersonElement::DescribeClass(TClassBuilder<TPersonElement>& b)
{
    using E = TPersonElement;
    b.prop(
        "FirstName", [](E* e) { return e->FirstName(); }, [](E* e, const QString& v) { e->SetFirstName(v); });
    b.prop(
        "SecondName", [](E* e) { return e->SecondName(); },
        [](E* e, const QString& v) { e->SetSecondName(v); });
    // Computed from the two stored names, so its result follows SwapName at the time of reading or
    // writing.
    b.prop(
         "FullName", [](E* e) { return e->FullName(); }, [](E* e, const QString& v) { e->SetFullName(v); })
        .never();
    b.prop(
        "SwapName", [](E* e) { return e->SwapName; }, [](E* e, bool v) { e->SwapName = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "PIN", [](E* e) { return e->PIN; }, [](E* e, qint32 v) { e->PIN = v; });
}

// Both setters trim, so the stored names have no outer blanks or NUL characters whichever way they
// were set.
void TPersonElement::SetFirstName(const QString& v) { m_firstName = TrimBlanks(v); }
void TPersonElement::SetSecondName(const QString& v) { m_secondName = TrimBlanks(v); }

// SwapName picks which name comes first. With the names "Jan" and "Novak" the result is "Jan
// Novak", or "Novak Jan" when swapped. An empty trailing name adds no separator.
QString TPersonElement::FullName() const
{
    const QString& first = SwapName ? m_secondName : m_firstName;
    const QString& other = SwapName ? m_firstName : m_secondName;
    return other.isEmpty() ? first : first + QLatin1Char(' ') + other;
}

// Splits at the first blank and mirrors the order FullName uses, so SwapName must be set before
// this call. "Jan Novak ml" gives "Jan" and "Novak ml"; with SwapName the first word goes to the
// second name instead. Text of a single word clears the other name.
void TPersonElement::SetFullName(const QString& v)
{
    QString s = v;
    qsizetype lead = 0;
    while (lead < s.size() && s[lead] == QLatin1Char(' ')) ++lead;
    // Leading blanks go first, since otherwise the first blank would be at position 0 and the
    // first part would come out empty.
    s = s.mid(lead);
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    const QString first = blank < 0 ? s : s.left(blank);
    const QString rest = blank < 0 ? QString() : s.mid(blank + 1);
    if (SwapName) {
        SetSecondName(first);
        SetFirstName(rest);
    } else {
        SetFirstName(first);
        SetSecondName(rest);
    }
}

KAVRA_IMPLEMENT(TPerson_Collection, "E_Person")
KAVRA_IMPLEMENT(Tgis_Taxator, "E_LHC")
KAVRA_IMPLEMENT(Tgis_Taxator_Collection, "E_LHC")

void Tgis_Taxator::AddElement(TElement* element)
{
    // Elements that are not forest units, null included, are ignored, and so is a unit this
    // taxator already owns.
    auto* unit = dynamic_cast<Tgis_ForestUnit*>(element);
    if (!unit || element->IsMyOwner(this)) return;
    TPersonElement::AddElement(element);
    // A unit reports the taxator of a higher level before its own. If another one still answers
    // after the add, it stands higher up and would hide this assignment, so it is asked to give up
    // that level.
    Tgis_Taxator* effective = unit->GetTaxator();
    if (effective && effective != this) effective->ResetFU(unit);
}

// Replaces this taxator's assignment at a higher level by assignments at the level of the given
// unit. If A holds compartment 12 and one stand in it is given to B, A leaves the compartment and
// is set on the other stands below it, while the chosen stand keeps B.
void Tgis_Taxator::ResetFU(Tgis_ForestUnit* unit)
{
    if (!unit) return;
    // TaxPro names the level that supplies the unit's effective taxator. "PSK" and "?" match no
    // branch, which leaves nothing to break up.
    const QString level = unit->TaxPro();
    Tgis_ForestUnit* above = nullptr;
    if (level == QLatin1String("ODD"))
        above = unit->GetOddeleni();
    else if (level == QLatin1String("DIL"))
        above = unit->GetDilec();
    else if (level == QLatin1String("POR"))
        above = unit->GetPorost();
    // Stops when the assignment already sits at the unit's own level, or when the upper unit does
    // not belong to this taxator.
    if (!above || &above->ClassType() == &unit->ClassType() || !above->IsMyOwner(this)) return;
    // The removal has to come before the spreading: while the upper unit still has its taxator,
    // the units below report it as theirs and SpreadTaxator would skip them. The unit that started
    // this already has a taxator of its own and is skipped for that reason.
    RemoveElement(above);
    above->SpreadTaxator(this, &unit->ClassType());
}

// ---------------------------------------------------------------- collections

KAVRA_IMPLEMENT(Tgis_ForestModelCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_LSCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_OddeleniCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_DilecCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_PorostCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_PorostniSkupinaCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_TezbaCollection, "E_LHC")
KAVRA_IMPLEMENT(Tgis_UserCollection, "E_LHC")
KAVRA_IMPLEMENT(TGis_LuCollection, "E_LHC")

// ---------------------------------------------------------------- TForestItemIndex

TForestItemIndex::Keys TForestItemIndex::KeysOf(TElement* item) const
{
    // The number counts as a key just for items of the class given to the index. The name is case
    // folded here and in Name, so that both sides compare alike.
    Keys k;
    if (!item) return k;
    if (m_numbered && item->InheritsFrom(m_numbered))
        if (auto* u = dynamic_cast<Tgis_CisloForestUnit*>(item)) {
            k.numbered = true;
            k.number = u->Cislo;
        }
    k.name = item->GetName().toCaseFolded();
    return k;
}

// Enters an item under its keys and tells whether they were free. A key already taken stays with
// the item that was filed first, which gives the same answer as a search from the start of the
// list. The item's own keys are recorded either way, so that it can be unfiled later.
bool TForestItemIndex::File(TElement* item)
{
    // An item filed before keeps its old keys, and the false result makes Build treat a repeated
    // item as a duplicate.
    if (!item || m_keys.contains(item)) return false;
    const Keys k = KeysOf(item);
    const quint32 handle = ElementHandle(item);
    bool free = true;
    if (k.numbered) {
        auto it = m_numbers.constFind(k.number);
        if (it == m_numbers.constEnd())
            m_numbers.insert(k.number, handle);
        else
            free = false;
    }
    if (!m_names.contains(k.name))
        m_names.insert(k.name, handle);
    else
        free = false;
    // The keys and handle are copied because Unfile may run after the item has been renamed,
    // renumbered or destroyed, when they can no longer be asked of it.
    m_keys.insert(item, {k.number, k.numbered, k.name, handle});
    return free;
}

// Works from the recorded keys and uses the pointer just as a map key, so it does not touch the
// item.
void TForestItemIndex::Unfile(const TElement* item)
{
    auto it = m_keys.find(item);
    if (it == m_keys.end()) return;
    const quint32 handle = it->handle;
    if (it->numbered) {
        auto n = m_numbers.find(it->number);
        // The entry may belong to an earlier item with the same number; comparing handles keeps
        // that item findable. The same holds for the name below.
        if (n != m_numbers.end() && *n == handle) m_numbers.erase(n);
    }
    auto n = m_names.find(it->name);
    if (n != m_names.end() && *n == handle) m_names.erase(n);
    m_keys.erase(it);
}

// Files the items in list order, which decides who holds a shared key: with number 5 at positions
// 2 and 7, the item at position 2 is found.
void TForestItemIndex::Build(TEntity& list)
{
    m_numbers.clear();
    m_names.clear();
    m_keys.clear();
    m_duplicates = false;
    const int n = list.Count();
    m_numbers.reserve(n);
    m_names.reserve(n);
    m_keys.reserve(n);
    for (int i = 0; i < n; ++i)
        if (TElement* e = list.Get(i); e && !File(e)) m_duplicates = true;
    m_count = n;
    m_valid = true;
}

// Returns true when it has just rebuilt the index, which tells the caller that a second rebuild
// would bring nothing new. The count check notices additions and removals that were not reported;
// a swap that keeps the count shows up later as a stale entry.
bool TForestItemIndex::Current(TEntity& list)
{
    if (m_valid && list.Count() == m_count) return false;
    Build(list);
    return true;
}

namespace {

// The element of the handle when it is still an item of the list.
TElement* ListedItem(TEntity& list, quint32 handle)
{
    // Handles are stored instead of pointers, so an element that no longer exists resolves to null
    // here.
    TElement* e = ElementFromHandle(handle);
    if (!e) return nullptr;
    // An element that keeps no owners cannot say; the count check stands.
    if (e->GetOwnersCount() > 0 && !e->IsMyOwner(&list)) return nullptr;
    return e;
}

}  // namespace

// Finds the item by number and checks the hit against the item itself. A key that is absent is
// taken as final, while a hit that no longer fits triggers one rebuild and one more try.
// Renumbering must therefore be reported through Rekey, or the new number may not be found.
TElement* TForestItemIndex::Number(TEntity& list, qint32 number)
{
    const bool built = Current(list);
    auto found = [&](bool& stale) -> TElement* {
        stale = false;
        auto it = m_numbers.constFind(number);
        if (it == m_numbers.constEnd()) return nullptr;
        // A hit counts when the element still exists, is still in the list and still has the
        // number. Failing any of these makes the entry stale, which is not the same as the number
        // being absent.
        auto* u = dynamic_cast<Tgis_CisloForestUnit*>(ListedItem(list, *it));
        if (u && u->Cislo == number) return u;
        stale = true;
        return nullptr;
    };
    bool stale = false;
    TElement* e = found(stale);
    // A stale entry: the index missed a change of this list.
    if (stale && !built) {
        Build(list);
        e = found(stale);
    }
    return e;
}

// Follows the same steps as Number, with names compared without regard to case.
TElement* TForestItemIndex::Name(TEntity& list, const QString& name)
{
    const bool built = Current(list);
    const QString key = name.toCaseFolded();
    auto found = [&](bool& stale) -> TElement* {
        stale = false;
        auto it = m_names.constFind(key);
        if (it == m_names.constEnd()) return nullptr;
        TElement* e = ListedItem(list, *it);
        if (e && e->GetName().compare(name, Qt::CaseInsensitive) == 0) return e;
        stale = true;
        return nullptr;
    };
    bool stale = false;
    TElement* e = found(stale);
    if (stale && !built) {
        Build(list);
        e = found(stale);
    }
    return e;
}

void TForestItemIndex::Appended(TElement* item)
{
    Changed();
    if (!m_valid) return;
    // The count is kept in step with the list, as otherwise the next lookup would see a difference
    // and rebuild everything.
    ++m_count;
    // A key already held stays with the earlier item.
    if (!File(item)) m_duplicates = true;
}

// Called after the item has left the list. The pointer may be dangling by then, so it serves as a
// map key and nothing more.
void TForestItemIndex::Removed(const TElement* item)
{
    Changed();
    if (!m_valid) return;
    --m_count;
    // With duplicates around, the removed item may have hidden another one with the same key, and
    // the index does not record which. Marking it invalid leaves the search for the successor to
    // the next Build.
    if (m_duplicates || !m_keys.contains(item)) {
        m_valid = false;
        return;
    }
    Unfile(item);
}

// Called after the number or name has changed: Unfile drops the recorded old keys and File reads
// the new ones. The item keeps its place in the list, so the count stays as it is.
void TForestItemIndex::Rekey(TElement* item)
{
    Changed();
    if (!m_valid) return;
    if (m_duplicates || !m_keys.contains(item)) {
        m_valid = false;
        return;
    }
    Unfile(item);
    // Another item holding the new key may stand before or after this one.
    if (!File(item)) m_valid = false;
}

// ---------------------------------------------------------------- Tgis_ForestModelCollection

Tgis_ForestModelCollection::Tgis_ForestModelCollection() : m_index(&Tgis_CisloForestUnit::StaticClass()) { }

Tgis_ForestModelCollection::~Tgis_ForestModelCollection() { m_index.Reset(); }

Tgis_ForestUnit* Tgis_ForestModelCollection::GetForestUnit(int index)
{
    // Gives none for an index out of range and for an item that is no forest unit, so callers can
    // loop without checks of their own.
    return index >= 0 && index < Count() ? dynamic_cast<Tgis_ForestUnit*>(Get(index)) : nullptr;
}

// Both ways give the first unit with the number in list order; the index saves the scan when
// Indexed() allows it.
Tgis_CisloForestUnit* Tgis_ForestModelCollection::FindCislo(qint32 number)
{
    if (Indexed()) return dynamic_cast<Tgis_CisloForestUnit*>(m_index.Number(*this, number));
    for (int i = 0; i < Count(); ++i)
        if (auto* u = dynamic_cast<Tgis_CisloForestUnit*>(Get(i)); u && u->Cislo == number) return u;
    return nullptr;
}

TElement* Tgis_ForestModelCollection::FindName(const QString& name)
{
    return Indexed() ? m_index.Name(*this, name) : TOwnerEntity::FindElementName(name);
}

void Tgis_ForestModelCollection::AddElement(TElement* element)
{
    // The counts before and after tell whether the base class really appended the element.
    // Reporting an add that did not happen would put the index count out of step.
    const int before = Count();
    TOwnerEntity::AddElement(element);
    if (Count() == before + 1) m_index.Appended(element);
}

void Tgis_ForestModelCollection::InsertElement(int index, TElement* element)
{
    TOwnerEntity::InsertElement(index, element);
    // An insertion can put an item in front of another with the same key and so change which one
    // is first. The index cannot patch that, so it starts over; Put below does the same, since it
    // also replaces an item.
    m_index.Reset();
}

void Tgis_ForestModelCollection::Put(int index, TElement* element)
{
    TOwnerEntity::Put(index, element);
    m_index.Reset();
}

void Tgis_ForestModelCollection::RemoveElement(TElement* element)
{
    const int before = Count();
    TOwnerEntity::RemoveElement(element);
    if (Count() < before) m_index.Removed(element);
}

void Tgis_ForestModelCollection::RemoveElementIndex(int index)
{
    // The element has to be fetched before the removal, because afterwards the index denotes its
    // successor or nothing. The same is done in FreeElementIndex.
    const TElement* element = index >= 0 && index < Count() ? Get(index) : nullptr;
    const int before = Count();
    TOwnerEntity::RemoveElementIndex(index);
    if (Count() < before) m_index.Removed(element);
}

void Tgis_ForestModelCollection::FreeElement(TElement* element)
{
    // The element may be gone afterwards: only its address is reported.
    const int before = Count();
    TOwnerEntity::FreeElement(element);
    if (Count() < before) m_index.Removed(element);
}

void Tgis_ForestModelCollection::FreeElementIndex(int index)
{
    const TElement* element = index >= 0 && index < Count() ? Get(index) : nullptr;
    const int before = Count();
    TOwnerEntity::FreeElementIndex(index);
    if (Count() < before) m_index.Removed(element);
}

void Tgis_ForestModelCollection::FreeAll()
{
    TOwnerEntity::FreeAll();
    m_index.Reset();
}

// Gives the smallest positive number not used as an item name. Names "1", "2" and "4" give 3, and
// so does "x" among them, because names that are not positive numbers are left out. An empty
// collection gives 1.
qint32 Tgis_UserCollection::FindUserID()
{
    QSet<qint64> taken;
    for (int i = 0; i < Count(); ++i) {
        bool ok = false;
        // Read as 64 bits, so a long numeric name is not cut down to a small number that would
        // look taken.
        const qint64 n = Get(i)->GetName().toLongLong(&ok);
        if (ok && n > 0) taken.insert(n);
    }
    qint32 id = 1;
    while (taken.contains(id)) ++id;
    return id;
}

TGis_LU* TGis_LuCollection::GetLu(int index)
{
    return index >= 0 && index < Count() ? dynamic_cast<TGis_LU*>(Get(index)) : nullptr;
}

// ---------------------------------------------------------------- Tgis_ForestUnit

KAVRA_IMPLEMENT(Tgis_ForestUnit, "E_LHC")

void Tgis_ForestUnit::SetName(const QString& name)
{
    // The name has to be stored before KeyChanged, because the index reads the new key from the
    // unit itself.
    TPropertyGeometryElement::SetName(name);
    KeyChanged();
}

// Tells the owners that look units up by key that this one has a new number or name. A unit can
// have several owners; collections and the forest model are told, and others, such as a taxator,
// are passed over. A new way to change a key needs this call too.
void Tgis_ForestUnit::KeyChanged()
{
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (auto* c = dynamic_cast<Tgis_ForestModelCollection*>(owner))
            c->ItemRekeyed(this);
        else if (auto* m = dynamic_cast<Tgis_ForestModel*>(owner))
            m->ItemRekeyed(this);
    }
}

void Tgis_ForestUnit::DescribeClass(TClassBuilder<Tgis_ForestUnit>& b)
{
    using E = Tgis_ForestUnit;
    b.prop(
        "Barva", [](E* e) { return e->Barva; }, [](E* e, qint32 v) { e->Barva = v; });
    b.prop(
        "Znacka", [](E* e) { return e->Znacka; }, [](E* e, qint32 v) { e->Znacka = v; });
    b.prop(
         "Plocha", [](E* e) { return e->GetPlocha(); }, [](E* e, double v) { e->SetPlocha(v); })
        .never();
    b.prop(
         "Vymera", [](E* e) { return e->GetVymera(); }, [](E* e, double v) { e->SetVymera(v); })
        .never();
    b.readOnly("Taxator", [](E* e) { return e->TaxatorName(); }).never();
    b.readOnly("TaxatorPIN", [](E* e) { return e->TaxatorPIN(); }).never();
}

TElementClass Tgis_ForestUnit::MultiElementClass() { return &TMultiAreaElement::StaticClass(); }

// The taxator that owns this very unit, whatever is set above it. The cast needs no check, since
// FindOwnerClass was asked for exactly this class.
Tgis_Taxator* Tgis_ForestUnit::OwnTaxator() const
{
    return static_cast<Tgis_Taxator*>(FindOwnerClass(&Tgis_Taxator::StaticClass()));
}

// The effective taxator. Here it equals the unit's own, while the levels from Tgis_Dilec down
// override this and ask their parent first.
Tgis_Taxator* Tgis_ForestUnit::GetTaxator() const { return OwnTaxator(); }

// Moves the unit from its present taxator to another one; null just releases it. The old link is
// removed first so that the unit has no two taxators at once. AddElement then deals with a
// conflicting assignment higher up.
void Tgis_ForestUnit::SetTaxator(Tgis_Taxator* taxator)
{
    Tgis_Taxator* own = OwnTaxator();
    if (own == taxator) return;
    if (own) own->RemoveElement(this);
    if (taxator) taxator->AddElement(this);
}

void Tgis_ForestUnit::SpreadTaxator(Tgis_Taxator* taxator, TElementClass unitClass)
{
    // The class must match exactly, a derived class does not count. Units that already have an
    // effective taxator are left as they are, so spreading fills gaps and overwrites nothing.
    if (&ClassType() == unitClass && !GetTaxator()) SetTaxator(taxator);
}

QString Tgis_ForestUnit::TaxatorName() const
{
    Tgis_Taxator* t = GetTaxator();
    return t ? t->FullName() : QStringLiteral("-");
}

qint32 Tgis_ForestUnit::TaxatorPIN() const
{
    Tgis_Taxator* t = GetTaxator();
    return t ? t->PIN : 0;
}

// ---------------------------------------------------------------- Tgis_ItemsForestUnit

KAVRA_IMPLEMENT(Tgis_ItemsForestUnit, "E_LHC")

void Tgis_ItemsForestUnit::DescribeClass(TClassBuilder<Tgis_ItemsForestUnit>& b)
{
    using E = Tgis_ItemsForestUnit;
    // The collection is a child: the model file carries it as one.
    b.prop(
         "Items", [](E* e) { return e->Items(); },
         [](E* e, Tgis_ForestModelCollection* v) { e->SetItems(v); })
        .never();
    b.readOnly("NoItems", [](E* e) { return e->NoItems(); }).never();
    b.writeOnly("UpdateAll", [](E* e, bool v) {
         if (v) e->UpdateAll();
     }).never();
}

// Finds the child collection and remembers it by handle. The remembered one is used as long as it
// still exists and still belongs to this unit; otherwise the children are searched by class again.
// A unit type without a collection class gives none, so callers must expect null.
Tgis_ForestModelCollection* Tgis_ItemsForestUnit::Items() const
{
    auto* cached = dynamic_cast<Tgis_ForestModelCollection*>(ElementFromHandle(m_items));
    if (cached && cached->IsMyOwner(this)) return cached;
    m_items = 0;
    TElementClass cls = ItemCollectionClass();
    if (!cls) return nullptr;
    auto* found = dynamic_cast<Tgis_ForestModelCollection*>(
        const_cast<Tgis_ItemsForestUnit*>(this)->FindElementClass(cls));
    m_items = ElementHandle(found);
    return found;
}

// Takes over the given collection and frees the old one together with its place in this unit, so
// pointers to the old collection must not be used afterwards. Null leaves the unit without a
// collection. Setting the present collection again does nothing, which keeps it from being freed.
void Tgis_ItemsForestUnit::SetItems(Tgis_ForestModelCollection* value)
{
    Tgis_ForestModelCollection* old = Items();
    if (old == value) return;
    m_items = 0;
    if (old) FreeElement(old);
    if (value) {
        AddElement(value);
        m_items = ElementHandle(value);
    }
}

bool Tgis_ItemsForestUnit::NoItems() const
{
    Tgis_ForestModelCollection* c = Items();
    return !c || c->Count() == 0;
}

Tgis_ForestUnit* Tgis_ItemsForestUnit::ItemAt(int index) const
{
    Tgis_ForestModelCollection* c = Items();
    TElementClass cls = ItemClass();
    // An item of another class than this level expects gives null, even though the index is in
    // range. The loops over Items() test for this and go on with the next one.
    Tgis_ForestUnit* u = c && cls ? c->GetForestUnit(index) : nullptr;
    return u && u->InheritsFrom(cls) ? u : nullptr;
}

// Creates the collection on first need. A level without a collection class stays without one,
// which is why callers ask Items() again and test the result.
void Tgis_ItemsForestUnit::CheckItems()
{
    if (Items()) return;
    TElementClass cls = ItemCollectionClass();
    if (!cls) return;
    SetItems(dynamic_cast<Tgis_ForestModelCollection*>(cls->create()));
}

// Creates a child without looking for one of the same name, so a caller who wants no duplicates
// has to try GetItemName first. Gives none for levels that have no children.
Tgis_ForestUnit* Tgis_ItemsForestUnit::CreateItemName(const QString& name)
{
    CheckItems();
    Tgis_ForestModelCollection* c = Items();
    TElementClass cls = ItemClass();
    if (!c || !cls) return nullptr;
    auto* item = dynamic_cast<Tgis_ForestUnit*>(cls->create());
    if (!item) return nullptr;
    // Named before it is added, so that the collection files it under its final key at once.
    item->SetName(name);
    c->AddElement(item);
    return item;
}

Tgis_ForestUnit* Tgis_ItemsForestUnit::GetItemName(const QString& name) const
{
    Tgis_ForestModelCollection* c = Items();
    return c ? dynamic_cast<Tgis_ForestUnit*>(c->FindElementName(name)) : nullptr;
}

// Rebuilds the bounding rectangle of a unit without a shape from its children. A unit with its own
// shape, or without children, keeps the rectangle it has.
void Tgis_ItemsForestUnit::UpdateAll()
{
    Tgis_ForestModelCollection* c = Items();
    if (!NoGeometry() || !c || c->Count() == 0) return;
    // Starting from the empty rectangle lets the result shrink when children have moved or gone;
    // extending the old one could only make it grow.
    RectValues() = kEmptyDoubleRect;
    for (int i = 0; i < c->Count(); ++i) {
        Tgis_ForestUnit* item = ItemAt(i);
        if (!item) continue;
        // The child is brought up to date before its rectangle is merged, so the values rise from
        // the bottom of the tree.
        if (auto* sub = dynamic_cast<Tgis_ItemsForestUnit*>(item)) sub->UpdateAll();
        UpdateRect(item);
    }
}

// Adds up the children, which do the same in turn down to the stands, where areas come from
// shapes. A unit without children gives 0. GetVymera runs the same way over the fixed areas.
double Tgis_ItemsForestUnit::GetPlocha()
{
    double sum = 0;
    if (Tgis_ForestModelCollection* c = Items())
        for (int i = 0; i < c->Count(); ++i)
            if (Tgis_ForestUnit* u = ItemAt(i)) sum += u->GetPlocha();
    return sum;
}

double Tgis_ItemsForestUnit::GetVymera()
{
    double sum = 0;
    if (Tgis_ForestModelCollection* c = Items())
        for (int i = 0; i < c->Count(); ++i)
            if (Tgis_ForestUnit* u = ItemAt(i)) sum += u->GetVymera();
    return sum;
}

void Tgis_ItemsForestUnit::SetTaxator(Tgis_Taxator* taxator)
{
    Tgis_ForestUnit::SetTaxator(taxator);
    // The assignment at this level governs the whole subtree.
    if (Tgis_ForestModelCollection* c = Items())
        for (int i = 0; i < c->Count(); ++i)
            if (Tgis_ForestUnit* u = ItemAt(i)) u->SetTaxator(nullptr);
}

// Walks down until it meets units of the wanted class and stops there. Spreading from a
// compartment to stands passes the Tgis_Dilec level without setting anything on it.
void Tgis_ItemsForestUnit::SpreadTaxator(Tgis_Taxator* taxator, TElementClass unitClass)
{
    if (&ClassType() == unitClass) {
        Tgis_ForestUnit::SpreadTaxator(taxator, unitClass);
        return;
    }
    if (Tgis_ForestModelCollection* c = Items())
        for (int i = 0; i < c->Count(); ++i)
            if (Tgis_ForestUnit* u = ItemAt(i)) u->SpreadTaxator(taxator, unitClass);
}

// ---------------------------------------------------------------- Tgis_CisloForestUnit

KAVRA_IMPLEMENT(Tgis_CisloForestUnit, "E_LHC")

void Tgis_CisloForestUnit::DescribeClass(TClassBuilder<Tgis_CisloForestUnit>& b)
{
    using E = Tgis_CisloForestUnit;
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); });
}

// The name of a numbered unit is a way to set its number: " 12 " sets 12, while "12a" or an empty
// name is ignored and leaves the number as it was. The base SetName is not called.
void Tgis_CisloForestUnit::SetName(const QString& name)
{
    bool ok = false;
    const qint32 n = name.trimmed().toInt(&ok);
    if (ok) SetCislo(n);
}

// The way to renumber a unit that is already in a collection, since writing Cislo directly would
// leave the old number in the index.
void Tgis_CisloForestUnit::SetCislo(qint32 number)
{
    if (Cislo == number) return;
    Cislo = number;
    KeyChanged();
}

Tgis_CisloForestUnit* Tgis_CisloForestUnit::GetItemCislo(qint32 number) const
{
    Tgis_ForestModelCollection* c = Items();
    return c ? c->FindCislo(number) : nullptr;
}

Tgis_CisloForestUnit* Tgis_CisloForestUnit::CreateItemCislo(qint32 number)
{
    CheckItems();
    Tgis_ForestModelCollection* c = Items();
    TElementClass cls = ItemClass();
    if (!c || !cls) return nullptr;
    auto* item = dynamic_cast<Tgis_CisloForestUnit*>(cls->create());
    if (!item) return nullptr;
    // Set directly, because the new unit has no owner yet that would need to be told; adding it
    // files it with this number. An existing unit of the same number is not looked for.
    item->Cislo = number;
    c->AddElement(item);
    return item;
}

// ---------------------------------------------------------------- Tgis_LHC

KAVRA_IMPLEMENT(Tgis_LHC, "E_LHC")

void Tgis_LHC::DescribeClass(TClassBuilder<Tgis_LHC>& b)
{
    using E = Tgis_LHC;
    b.prop(
        "Nazev", [](E* e) { return e->Nazev; }, [](E* e, const QString& v) { e->Nazev = v; });
    // Another name for Cislo. Writing goes through SetCislo, so the index learns of the new
    // number.
    b.prop(
         "LHC_KOD", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    b.prop(
        "LHC_QVT", [](E* e) { return e->LHC_QVT; }, [](E* e, qint32 v) { e->LHC_QVT = v; });
    b.prop(
        "ROK", [](E* e) { return e->ROK; }, [](E* e, qint32 v) { e->ROK = v; });
    b.prop(
        "LHC_TAX", [](E* e) { return e->LHC_TAX; }, [](E* e, const QString& v) { e->LHC_TAX = v; });
}

TElementClass Tgis_LHC::ItemCollectionClass() const { return &Tgis_LSCollection::StaticClass(); }
TElementClass Tgis_LHC::ItemClass() const { return &Tgis_LS::StaticClass(); }

// ---------------------------------------------------------------- Tgis_LS

KAVRA_IMPLEMENT(Tgis_LS, "E_LHC")

void Tgis_LS::DescribeClass(TClassBuilder<Tgis_LS>& b)
{
    using E = Tgis_LS;
    b.readOnly("LUs", [](E* e) { return e->LUs(); }).never();
    b.readOnly("NoLus", [](E* e) { return e->NoLus(); }).never();
    b.readOnly("_LHC", [](E* e) { return e->GetLHC(); }).never();
    b.prop(
        "Nazev", [](E* e) { return e->Nazev; }, [](E* e, const QString& v) { e->Nazev = v; });
    b.readOnly("LHC", [](E* e) { return CisloOf(e->GetLHC()); }).never();
    b.readOnly("LHC_QVT", [](E* e) {
         Tgis_LHC* l = e->GetLHC();
         return l ? l->LHC_QVT : 0;
     }).never();
    // LS_KOD and REVIR are two names for Cislo, so writing one changes the other. The property LS
    // below is a separate field with a value of its own.
    b.prop(
         "LS_KOD", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    b.prop(
         "REVIR", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    b.prop(
        "LS", [](E* e) { return e->LS; }, [](E* e, qint32 v) { e->LS = v; });
    b.prop(
        "LS_NAZ", [](E* e) { return e->LS_NAZ; }, [](E* e, const QString& v) { e->LS_NAZ = v; });
    b.prop(
         "REV_NAZ", [](E* e) { return e->Nazev; }, [](E* e, const QString& v) { e->Nazev = v; })
        .never();
    b.prop(
        "REV_TYP", [](E* e) { return e->REV_TYP; }, [](E* e, qint32 v) { e->REV_TYP = v; });
    b.prop(
        "KR", [](E* e) { return e->KR; }, [](E* e, qint32 v) { e->KR = v; });
    b.prop(
        "KR_NAZ", [](E* e) { return e->KR_NAZ; }, [](E* e, const QString& v) { e->KR_NAZ = v; });
    b.prop(
        "USEK", [](E* e) { return e->USEK; }, [](E* e, qint32 v) { e->USEK = v; });
    b.prop(
        "USEK_NAZ", [](E* e) { return e->USEK_NAZ; }, [](E* e, const QString& v) { e->USEK_NAZ = v; });
    b.prop(
        "Poznamka", [](E* e) { return e->Poznamka; }, [](E* e, const QString& v) { e->Poznamka = v; });
}

TElementClass Tgis_LS::ItemCollectionClass() const { return &Tgis_OddeleniCollection::StaticClass(); }
TElementClass Tgis_LS::ItemClass() const { return &Tgis_Oddeleni::StaticClass(); }
Tgis_LHC* Tgis_LS::GetLHC() const { return ParentThrough<Tgis_LHC, Tgis_LSCollection>(this); }

// A second child collection beside the one Items() gives, found and remembered in the same way.
// The two differ by class, so neither search can pick up the other.
TGis_LuCollection* Tgis_LS::LUs() const
{
    auto* cached = dynamic_cast<TGis_LuCollection*>(ElementFromHandle(m_lus));
    if (cached && cached->IsMyOwner(this)) return cached;
    auto* found = dynamic_cast<TGis_LuCollection*>(
        const_cast<Tgis_LS*>(this)->FindElementClass(&TGis_LuCollection::StaticClass()));
    m_lus = ElementHandle(found);
    return found;
}

bool Tgis_LS::NoLus() const
{
    TGis_LuCollection* c = LUs();
    return !c || c->Count() == 0;
}

// Returns the existing unit of that name or creates one, unlike CreateItemName, which creates
// without asking. The collection itself is made when the first one is needed.
TGis_LU* Tgis_LS::CreateLUName(const QString& name)
{
    TGis_LuCollection* c = LUs();
    if (!c) {
        c = new TGis_LuCollection();
        AddElement(c);
        m_lus = ElementHandle(c);
    }
    if (auto* found = dynamic_cast<TGis_LU*>(c->FindElementName(name))) return found;
    auto* lu = new TGis_LU();
    // The name comes before the add so that the collection files the new unit under its key.
    lu->SetName(name);
    c->AddElement(lu);
    return lu;
}

// ---------------------------------------------------------------- TGis_LU

KAVRA_IMPLEMENT(TGis_LU, "E_LHC")

void TGis_LU::DescribeClass(TClassBuilder<TGis_LU>& b)
{
    using E = TGis_LU;
    b.readOnly("_LHC", [](E* e) { return e->GetLHC(); }).never();
    b.readOnly("_LS", [](E* e) { return e->GetLS(); }).never();
    // A field of its own here, whereas on Tgis_LS the property of the same name stands for Cislo.
    b.prop(
        "REVIR", [](E* e) { return e->REVIR; }, [](E* e, qint32 v) { e->REVIR = v; });
    // The same value as Cislo, which carries it in a model file.
    b.prop(
         "LU_KOD", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    b.prop(
        "LU_NAZ", [](E* e) { return e->Nazev; }, [](E* e, const QString& v) { e->Nazev = v; });
    b.prop(
        "LU_TYP", [](E* e) { return e->LU_TYP; }, [](E* e, qint32 v) { e->LU_TYP = v; });
}

// The path goes through TGis_LuCollection, because these units hang beside the compartments and
// not in the Items() collection of the Tgis_LS.
Tgis_LS* TGis_LU::GetLS() const { return ParentThrough<Tgis_LS, TGis_LuCollection>(this); }

Tgis_LHC* TGis_LU::GetLHC() const
{
    Tgis_LS* ls = GetLS();
    return ls ? ls->GetLHC() : nullptr;
}

// ---------------------------------------------------------------- Tgis_Oddeleni

KAVRA_IMPLEMENT(Tgis_Oddeleni, "E_LHC")

namespace {

// The links and numbers every unit from the compartment down publishes.
template <class E> void DescribeUpperLinks(TClassBuilder<E>& b)
{
    b.readOnly("_LHC", [](E* e) { return e->GetLHC(); }).never();
    b.readOnly("_LS", [](E* e) { return e->GetLS(); }).never();
    b.readOnly("LHC", [](E* e) { return CisloOf(e->GetLHC()); }).never();
    b.readOnly("LHC_QVT", [](E* e) {
         Tgis_LHC* l = e->GetLHC();
         return l ? l->LHC_QVT : 0;
     }).never();
}

// TaxPro tells from which level the taxator comes: writing _Taxator on a unit that shows "ODD"
// breaks up the assignment of the compartment.
template <class E> void DescribeTaxator(TClassBuilder<E>& b)
{
    b.prop(
         "_Taxator", [](E* e) { return e->GetTaxator(); }, [](E* e, Tgis_Taxator* v) { e->SetTaxator(v); })
        .never();
    b.readOnly("TaxPro", [](E* e) { return e->TaxPro(); }).never();
}

}  // namespace

void Tgis_Oddeleni::DescribeClass(TClassBuilder<Tgis_Oddeleni>& b)
{
    using E = Tgis_Oddeleni;
    DescribeUpperLinks(b);
    b.readOnly("LS_KOD", [](E* e) { return CisloOf(e->GetLS()); }).never();
    b.prop(
         "Oddeleni", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    b.prop(
         "ODD", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->SetCislo(v); })
        .never();
    DescribeTaxator(b);
}

TElementClass Tgis_Oddeleni::ItemCollectionClass() const { return &Tgis_DilecCollection::StaticClass(); }
TElementClass Tgis_Oddeleni::ItemClass() const { return &Tgis_Dilec::StaticClass(); }
Tgis_LS* Tgis_Oddeleni::GetLS() const { return ParentThrough<Tgis_LS, Tgis_OddeleniCollection>(this); }

Tgis_LHC* Tgis_Oddeleni::GetLHC() const
{
    Tgis_LS* ls = GetLS();
    return ls ? ls->GetLHC() : nullptr;
}

// The texts given by the TaxPro methods are compared in Tgis_Taxator::ResetFU, so a change here
// has to be made there too. "?" means that no taxator is in effect.
QString Tgis_Oddeleni::TaxPro() const { return OwnTaxator() ? QStringLiteral("ODD") : QStringLiteral("?"); }

// ---------------------------------------------------------------- Tgis_Dilec

KAVRA_IMPLEMENT(Tgis_Dilec, "E_LHC")

void Tgis_Dilec::DescribeClass(TClassBuilder<Tgis_Dilec>& b)
{
    using E = Tgis_Dilec;
    DescribeUpperLinks(b);
    b.readOnly("_Oddeleni", [](E* e) { return e->GetOddeleni(); }).never();
    b.readOnly("LS_Kod", [](E* e) { return CisloOf(e->GetLS()); }).never();
    // Published as a 16-bit number, though Cislo itself has 32 bits.
    b.readOnly("Oddeleni", [](E* e) { return qint16(CisloOf(e->GetOddeleni())); }).never();
    // Just the first character is published: a unit named "B1" shows B, and an unnamed one a
    // blank. The full name stays available through GetName.
    b.readOnly("Dilec", [](E* e) { return FirstChar(e->GetName()); }).never();
    b.readOnly("DIL", [](E* e) { return FirstChar(e->GetName()); }).never();
    DescribeTaxator(b);
}

TElementClass Tgis_Dilec::ItemCollectionClass() const { return &Tgis_PorostCollection::StaticClass(); }
TElementClass Tgis_Dilec::ItemClass() const { return &Tgis_Porost::StaticClass(); }

Tgis_Oddeleni* Tgis_Dilec::GetOddeleni() const
{
    return ParentThrough<Tgis_Oddeleni, Tgis_DilecCollection>(this);
}

// The links to higher levels go through the direct parent, which asks its own parent in turn. A
// gap anywhere on the way gives null, so units can be asked before they are placed in the tree.
Tgis_LS* Tgis_Dilec::GetLS() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    return o ? o->GetLS() : nullptr;
}

Tgis_LHC* Tgis_Dilec::GetLHC() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    return o ? o->GetLHC() : nullptr;
}

// The parent's answer comes first, so an assignment at the compartment hides one made here. The
// unit's own taxator counts when nothing is set above.
Tgis_Taxator* Tgis_Dilec::GetTaxator() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    if (Tgis_Taxator* t = o ? o->GetTaxator() : nullptr) return t;
    return OwnTaxator();
}

// Must take the same path as GetTaxator, since ResetFU uses this text to find the unit that holds
// the effective taxator.
QString Tgis_Dilec::TaxPro() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    if (o && o->GetTaxator()) return o->TaxPro();
    return OwnTaxator() ? QStringLiteral("DIL") : QStringLiteral("?");
}

// ---------------------------------------------------------------- Tgis_Porost

KAVRA_IMPLEMENT(Tgis_Porost, "E_LHC")

namespace {

// The links and numbers the stand and the stand group share.
template <class E> void DescribeStandLinks(TClassBuilder<E>& b)
{
    DescribeUpperLinks(b);
    b.readOnly("_Oddeleni", [](E* e) { return e->GetOddeleni(); }).never();
    b.readOnly("_Dilec", [](E* e) { return e->GetDilec(); }).never();
    b.readOnly("LS_Kod", [](E* e) { return CisloOf(e->GetLS()); }).never();
    b.readOnly("Oddeleni", [](E* e) { return qint16(CisloOf(e->GetOddeleni())); }).never();
    b.readOnly("Dilec", [](E* e) {
         Tgis_Dilec* d = e->GetDilec();
         return d ? FirstChar(d->GetName()) : QChar(QLatin1Char(' '));
     }).never();
    DescribeTaxator(b);
}

// What the stand and the stand group read of the parcel group under
// them: 0, "0" or empty without one.
template <class E> void DescribeCadastre(TClassBuilder<E>& b)
{
    b.prop(
         "SkupinaParcel", [](E* e) { return e->GetSkupinaParcel(); },
         [](E* e, Tgis_SkupinaParcel* v) { e->SetSkupinaParcel(v); })
        .never();
    // These values are read through the parcel group at the time of asking and are not copied into
    // the unit, so they follow changes of the group. What the getter of E returns decides whose
    // group it is: a stand has its own, a stand group may fall back on its stand.
    b.readOnly("Majitel", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         return g ? g->GetMajitel() : nullptr;
     }).never();
    b.readOnly("OLH", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         return g ? g->GetOLH() : nullptr;
     }).never();
    b.readOnly("SK_PARC", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         return g ? g->Cislo : 0;
     }).never();
    b.readOnly("KU_KOD", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         Tgis_Katastr* k = g ? g->GetKatastr() : nullptr;
         return k ? k->Cislo : 0;
     }).never();
    b.readOnly("VLASTNIK", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         Tgis_Majitel* m = g ? g->GetMajitel() : nullptr;
         return m ? m->Cislo : QStringLiteral("0");
     }).never();
    b.readOnly("KATPAR_KOD", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         return quint8(g ? g->KATPAR_KOD : 0);
     }).never();
}

}  // namespace

void Tgis_Porost::DescribeClass(TClassBuilder<Tgis_Porost>& b)
{
    using E = Tgis_Porost;
    DescribeStandLinks(b);
    // Reading gives the first character, but writing replaces the whole name by the single
    // character.
    b.prop(
         "Porost", [](E* e) { return FirstChar(e->GetName()); },
         [](E* e, QChar v) { e->SetName(QString(v)); })
        .never();
    b.prop(
         "POR", [](E* e) { return FirstChar(e->GetName()); }, [](E* e, QChar v) { e->SetName(QString(v)); })
        .never();
    b.prop(
        "HOS", [](E* e) { return e->HOS; }, [](E* e, const QString& v) { e->HOS = v; });
    // The same value as HOS, which carries it in a model file.
    b.prop(
         "HOS_Number", [](E* e) { return e->HOS_Number(); },
         [](E* e, qint32 v) { e->HOS = QString::number(v); })
        .never();
    b.prop(
        "KVAL_P", [](E* e) { return e->KVAL_P; }, [](E* e, quint8 v) { e->KVAL_P = v; });
    b.prop(
        "KATS", [](E* e) { return e->KATS; }, [](E* e, const QString& v) { e->KATS = v; });
    b.prop(
         "KAT", [](E* e) { return e->KAT(); }, [](E* e, const QString& v) { e->SetKAT(v); })
        .never();
    b.writeOnly("NextKAT", [](E* e, const QString& v) { e->AddKAT(v); }).never();
    b.prop(
        "ZVL_STATUT", [](E* e) { return e->ZVL_STATUT; }, [](E* e, const QString& v) { e->ZVL_STATUT = v; });
    b.writeOnly("NextZVL_STATUT", [](E* e, const QString& v) { e->AddZVL_STATUT(v); }).never();
    b.prop(
        "KAT_Poznamka", [](E* e) { return e->KAT_Poznamka; },
        [](E* e, const QString& v) { e->KAT_Poznamka = v; });
    b.prop(
        "MultiKatastr", [](E* e) { return e->MultiKatastr; }, [](E* e, bool v) { e->MultiKatastr = v; });
    DescribeCadastre(b);
}

// The link runs over a connection entity that owns the stand and is itself owned by the parcel
// group. A stand that has no connection, or whose connection has no group, gives none.
Tgis_SkupinaParcel* Tgis_Porost::GetSkupinaParcel() const
{
    TEntity* c = FindOwnerClass(&TForest_ParcelConnectionEntity::StaticClass());
    return c ? dynamic_cast<Tgis_SkupinaParcel*>(c->FindOwnerClass(&Tgis_SkupinaParcel::StaticClass()))
             : nullptr;
}

void Tgis_Porost::SetSkupinaParcel(Tgis_SkupinaParcel* g)
{
    Tgis_SkupinaParcel* current = GetSkupinaParcel();
    if (current == g) return;
    // The old group lets go of the stand before the new one takes it, because the getter follows
    // just the first connection it finds.
    if (current) current->RemovePorost(this);
    if (g) g->AddPorost(this);
}

TElementClass Tgis_Porost::ItemCollectionClass() const
{
    return &Tgis_PorostniSkupinaCollection::StaticClass();
}
TElementClass Tgis_Porost::ItemClass() const { return &Tgis_PorostniSkupina::StaticClass(); }
Tgis_Dilec* Tgis_Porost::GetDilec() const { return ParentThrough<Tgis_Dilec, Tgis_PorostCollection>(this); }

Tgis_Oddeleni* Tgis_Porost::GetOddeleni() const
{
    Tgis_Dilec* d = GetDilec();
    return d ? d->GetOddeleni() : nullptr;
}

Tgis_LS* Tgis_Porost::GetLS() const
{
    Tgis_Dilec* d = GetDilec();
    return d ? d->GetLS() : nullptr;
}

Tgis_LHC* Tgis_Porost::GetLHC() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    return o ? o->GetLHC() : nullptr;
}

// Asks upwards through Tgis_Dilec, which asks the compartment, so the highest assignment wins.
Tgis_Taxator* Tgis_Porost::GetTaxator() const
{
    Tgis_Dilec* d = GetDilec();
    if (Tgis_Taxator* t = d ? d->GetTaxator() : nullptr) return t;
    return OwnTaxator();
}

QString Tgis_Porost::TaxPro() const
{
    Tgis_Dilec* d = GetDilec();
    if (d && d->GetTaxator()) return d->TaxPro();
    return OwnTaxator() ? QStringLiteral("POR") : QStringLiteral("?");
}

double Tgis_Porost::GetPlocha()
{
    // Hectares either way, so that the sums of the levels above add like
    // with like.
    if (TAreaElement* a = AreaOf(this)) return a->Area() / 10000.0;
    return Tgis_ItemsForestUnit::GetPlocha();
}

double Tgis_Porost::GetVymera()
{
    // Like Plocha: without a shape of its own the stand's stand groups
    // carry the fixed areas, and the levels above sum the stands'.
    if (NoGeometry()) return Tgis_ItemsForestUnit::GetVymera();
    TAreaElement* a = AreaOf(this);
    return a ? a->GetFixedArea() : 0.0;
}

// The first entry of the list is the main one; the rest follow in the order they were added.
QString Tgis_Porost::KAT() const { return KATS.section(QLatin1Char(','), 0, 0); }

// Makes the value the main entry without losing the others: with KATS "10,21,32", setting "32"
// gives "32,10,21", and setting "40" gives "40,10,21,32". An empty value is ignored, so this
// cannot clear the list.
void Tgis_Porost::SetKAT(const QString& value)
{
    if (value.isEmpty()) return;
    // Splitting an empty string gives one empty entry, which would come back from the join as a
    // trailing comma.
    QStringList list = KATS.isEmpty() ? QStringList() : KATS.split(QLatin1Char(','));
    const qsizetype at = EntryIndex(list, value);
    if (at == 0) return;
    if (at > 0) list.removeAt(at);
    list.prepend(value);
    KATS = list.join(QLatin1Char(','));
}

void Tgis_Porost::AddKAT(const QString& value) { KATS = AppendEntry(KATS, value); }
void Tgis_Porost::AddZVL_STATUT(const QString& value) { ZVL_STATUT = AppendEntry(ZVL_STATUT, value); }

// Gives 0 for text that is not a whole number, so 0 does not tell apart "0", an empty text and
// something like "12a".
qint32 Tgis_Porost::HOS_Number() const
{
    bool ok = false;
    const qint32 n = HOS.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// ---------------------------------------------------------------- Tgis_PorostniSkupina

KAVRA_IMPLEMENT(Tgis_PorostniSkupina, "E_LHC")

void Tgis_PorostniSkupina::DescribeClass(TClassBuilder<Tgis_PorostniSkupina>& b)
{
    using E = Tgis_PorostniSkupina;
    DescribeStandLinks(b);
    b.prop(
         "_Porost", [](E* e) { return e->GetPorost(); }, [](E* e, Tgis_Porost* v) { e->SetPorost(v); })
        .never();
    b.readOnly("Porost", [](E* e) {
         Tgis_Porost* p = e->GetPorost();
         return p ? FirstChar(p->GetName()) : QChar(QLatin1Char(' '));
     }).never();
    // Written as the fixed area of the shape, which carries it itself.
    b.prop(
        "Vymera", [](E* e) { return e->GetVymera(); }, [](E* e, double v) { e->SetVymera(v); });
    b.readOnly("KVAL_P", [](E* e) { return e->KVAL_P(); }).never();
    b.readOnly("SameKVAL_P", [](E* e) { return e->SameKVAL_P(); }).never();
    // Five names for one and the same value, so writing any of them changes what the others show.
    for (const char* name : {"Skupina", "PSK", "BZL", "OP", "JP"})
        b.prop(
             QString::fromLatin1(name), [](E* e) { return e->GetSkupina(); },
             [](E* e, const QString& v) { e->SetSkupina(v); })
            .never();
    b.readOnly("PureSkupina", [](E* e) { return e->PureSkupina(); }).never();
    // The value belongs to the stand. Writing it from a stand group changes it for the other
    // groups of that stand as well, and without a stand the write is dropped. The other properties
    // below that go through GetPorost work the same way.
    b.prop(
         "HOS", [](E* e) { return e->GetPorost() ? e->GetPorost()->HOS : QStringLiteral("0"); },
         [](E* e, const QString& v) {
             if (Tgis_Porost* p = e->GetPorost()) p->HOS = v;
         })
        .never();
    b.prop(
         "HOS_Number", [](E* e) { return e->GetPorost() ? e->GetPorost()->HOS_Number() : 0; },
         [](E* e, qint32 v) {
             if (Tgis_Porost* p = e->GetPorost()) p->HOS = QString::number(v);
         })
        .never();
    b.prop(
        "VEK_ST", [](E* e) { return e->VEK_ST; }, [](E* e, quint8 v) { e->VEK_ST = v; });
    // Another name for Znacka of the base unit.
    b.prop(
         "KOD_SRF", [](E* e) { return e->Znacka; }, [](E* e, qint32 v) { e->Znacka = v; })
        .never();
    b.prop(
         "KATS", [](E* e) { return e->GetPorost() ? e->GetPorost()->KATS : QString(); },
         [](E* e, const QString& v) {
             if (Tgis_Porost* p = e->GetPorost()) p->KATS = v;
         })
        .never();
    b.prop(
         "KAT", [](E* e) { return e->GetPorost() ? e->GetPorost()->KAT() : QString(); },
         [](E* e, const QString& v) {
             if (Tgis_Porost* p = e->GetPorost()) p->SetKAT(v);
         })
        .never();
    b.writeOnly("NextKAT", [](E* e, const QString& v) {
         if (Tgis_Porost* p = e->GetPorost()) p->AddKAT(v);
     }).never();
    b.prop(
         "ZVL_STATUT", [](E* e) { return e->GetPorost() ? e->GetPorost()->ZVL_STATUT : QString(); },
         [](E* e, const QString& v) {
             if (Tgis_Porost* p = e->GetPorost()) p->ZVL_STATUT = v;
         })
        .never();
    b.writeOnly("NextZVL_STATUT", [](E* e, const QString& v) {
         if (Tgis_Porost* p = e->GetPorost()) p->AddZVL_STATUT(v);
     }).never();
    b.prop(
         "KAT_Poznamka", [](E* e) { return e->GetPorost() ? e->GetPorost()->KAT_Poznamka : QString(); },
         [](E* e, const QString& v) {
             if (Tgis_Porost* p = e->GetPorost()) p->KAT_Poznamka = v;
         })
        .never();
    b.prop(
        "LVS", [](E* e) { return e->LVS; }, [](E* e, quint8 v) { e->LVS = v; });
    DescribeCadastre(b);
    // Publishes a text read from the parcel group, empty without one. The inner lambda copies the
    // function pointer because it is kept after this helper returns. Readers passed in must not
    // capture anything, or they would not convert to a plain function pointer.
    auto text = [&b](const char* name, QString (*read)(Tgis_SkupinaParcel*)) {
        b.readOnly(QString::fromLatin1(name), [read](E* e) {
             Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
             return g ? read(g) : QString();
         }).never();
    };
    auto number = [&b](const char* name, qint32 (*read)(Tgis_SkupinaParcel*)) {
        b.readOnly(QString::fromLatin1(name), [read](E* e) {
             Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
             return g ? read(g) : 0;
         }).never();
    };
    number("KU_KOD_", [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->Cislo_ : 0; });
    text("KU_Nazev",
        [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->Nazev : QString(); });
    number("ORP", [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->ORP : 0; });
    text("ORP_Nazev",
        [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->ORP_Nazev : QString(); });
    text("Kraj", [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->Kraj : QString(); });
    text("Kraj_Nazev",
        [](Tgis_SkupinaParcel* g) { return g->GetKatastr() ? g->GetKatastr()->Kraj_Nazev : QString(); });
    number(
        "MAJ_DRUH", [](Tgis_SkupinaParcel* g) { return g->GetMajitel() ? g->GetMajitel()->MajDruh() : 0; });
    // Written out instead of using the text helper, because the value without an owner is "0" and
    // not an empty text.
    b.readOnly("MAJ_KOD", [](E* e) {
         Tgis_SkupinaParcel* g = e->GetSkupinaParcel();
         Tgis_Majitel* m = g ? g->GetMajitel() : nullptr;
         return m ? m->MajKod() : QStringLiteral("0");
     }).never();
    text("MAJ_Name",
        [](Tgis_SkupinaParcel* g) { return g->GetMajitel() ? g->GetMajitel()->FullName() : QString(); });
    text("MAJ_Adresa",
        [](Tgis_SkupinaParcel* g) { return g->GetMajitel() ? g->GetMajitel()->Adresa : QString(); });
    text("OLH_ID", [](Tgis_SkupinaParcel* g) { return g->GetOLH() ? g->GetOLH()->OLH_ID : QString(); });
    text("OLH_PR_TIT",
        [](Tgis_SkupinaParcel* g) { return g->GetOLH() ? g->GetOLH()->OLH_PR_TIT : QString(); });
    text("OLH_Name", [](Tgis_SkupinaParcel* g) { return g->GetOLH() ? g->GetOLH()->FullName() : QString(); });
    text("OLH_Adresa", [](Tgis_SkupinaParcel* g) { return g->GetOLH() ? g->GetOLH()->Adresa : QString(); });
    // Taken from the first parcel part of the group alone; further parts do not show up here or in
    // LVc.
    number("LV", [](Tgis_SkupinaParcel* g) {
        Tgis_ParcelaCast* c = g->GetFirstParCast();
        return c ? c->LV : 0;
    });
    number("LVc", [](Tgis_SkupinaParcel* g) {
        Tgis_ParcelaCast* c = g->GetFirstParCast();
        return c ? c->LVC : 0;
    });
}

// The group's own link, over the detail connection, goes before the one of its stand. The result
// therefore does not tell whose link it is, and SetSkupinaParcel looks up the own link separately.
Tgis_SkupinaParcel* Tgis_PorostniSkupina::GetSkupinaParcel() const
{
    TEntity* c = FindOwnerClass(&TForest_ParcelDetailConnectionEntity::StaticClass());
    if (auto* own = c
            ? dynamic_cast<Tgis_SkupinaParcel*>(c->FindOwnerClass(&Tgis_SkupinaParcel::StaticClass()))
            : nullptr)
        return own;
    Tgis_Porost* p = GetPorost();
    return p ? p->GetSkupinaParcel() : nullptr;
}

// The first parcel group given to any stand group of a stand is stored at the stand, where the
// others read it too. With an unlinked stand, setting G1 on one group links the stand to G1;
// setting G2 on a second group then gives that group its own link and sets MultiKatastr, while the
// first still reads G1. Without a stand the link is made directly.
void Tgis_PorostniSkupina::SetSkupinaParcel(Tgis_SkupinaParcel* g)
{
    if (Tgis_Porost* p = GetPorost()) {
        Tgis_SkupinaParcel* standGroup = p->GetSkupinaParcel();
        if (!standGroup) {
            p->SetSkupinaParcel(g);
            p->MultiKatastr = false;
            return;
        }
        if (standGroup == g) return;
        p->MultiKatastr = true;
    }
    // Asked directly, since GetSkupinaParcel would give the stand's parcel group when there is no
    // own link, and that one does not hold this unit.
    TEntity* c = FindOwnerClass(&TForest_ParcelDetailConnectionEntity::StaticClass());
    auto* own = c ? dynamic_cast<Tgis_SkupinaParcel*>(c->FindOwnerClass(&Tgis_SkupinaParcel::StaticClass()))
                  : nullptr;
    if (own && own == g) return;
    if (own) own->RemoveSkupina(this);
    if (g) g->AddSkupina(this);
}

Tgis_Porost* Tgis_PorostniSkupina::GetPorost() const
{
    return ParentThrough<Tgis_Porost, Tgis_PorostniSkupinaCollection>(this);
}

// Moves the unit to another stand, or out of its stand when null is given. It is removed and not
// freed, because the same object is added to the new stand afterwards. In between it has no stand,
// so whatever is read from the stand shows its empty value.
void Tgis_PorostniSkupina::SetPorost(Tgis_Porost* value)
{
    Tgis_Porost* current = GetPorost();
    if (current == value) return;
    if (current)
        if (Tgis_ForestModelCollection* c = current->Items()) c->RemoveElement(this);
    if (!value) return;
    // A stand that has had no groups yet may lack the collection to add to.
    value->CheckItems();
    if (Tgis_ForestModelCollection* c = value->Items()) c->AddElement(this);
}

Tgis_Dilec* Tgis_PorostniSkupina::GetDilec() const
{
    Tgis_Porost* p = GetPorost();
    return p ? p->GetDilec() : nullptr;
}

Tgis_Oddeleni* Tgis_PorostniSkupina::GetOddeleni() const
{
    Tgis_Dilec* d = GetDilec();
    return d ? d->GetOddeleni() : nullptr;
}

Tgis_LS* Tgis_PorostniSkupina::GetLS() const
{
    Tgis_Porost* p = GetPorost();
    return p ? p->GetLS() : nullptr;
}

Tgis_LHC* Tgis_PorostniSkupina::GetLHC() const
{
    Tgis_Oddeleni* o = GetOddeleni();
    return o ? o->GetLHC() : nullptr;
}

Tgis_Taxator* Tgis_PorostniSkupina::GetTaxator() const
{
    Tgis_Porost* p = GetPorost();
    if (Tgis_Taxator* t = p ? p->GetTaxator() : nullptr) return t;
    return OwnTaxator();
}

// "PSK" is the lowest level, and ResetFU has no branch for it, because there is nothing below to
// spread to.
QString Tgis_PorostniSkupina::TaxPro() const
{
    Tgis_Porost* p = GetPorost();
    if (p && p->GetTaxator()) return p->TaxPro();
    return OwnTaxator() ? QStringLiteral("PSK") : QStringLiteral("?");
}

// A stand group has no children to sum, so without an area shape it counts as 0 in the stand's
// total.
double Tgis_PorostniSkupina::GetPlocha()
{
    TAreaElement* a = AreaOf(this);
    return a ? a->Area() / 10000.0 : 0.0;
}

double Tgis_PorostniSkupina::GetVymera()
{
    TAreaElement* a = AreaOf(this);
    return a ? a->GetFixedArea() : 0.0;
}

// The part before the first dot: "4.1" gives "4", and a name without a dot is given whole. Blanks
// around it are removed.
QString Tgis_PorostniSkupina::PureSkupina() const
{
    return GetName().section(QLatin1Char('.'), 0, 0).trimmed();
}

// Kept with the area shape and not in the unit, so replacing the shape changes it. Without an area
// shape it is 0.
quint8 Tgis_PorostniSkupina::KVAL_P() const
{
    TAreaElement* a = AreaOf(this);
    return a ? a->GetFixedAreaIndex() : 0;
}

bool Tgis_PorostniSkupina::SameKVAL_P() const
{
    TAreaElement* a = AreaOf(this);
    return a ? a->GetSameFAI() : false;
}

// An empty text sends the question on to the stand, so a stand group can also answer for
// properties that the stand publishes. This applies as well to a property of its own that happens
// to be empty.
QString Tgis_PorostniSkupina::GetPropertyStringByName(const QString& name)
{
    QString v = Tgis_ForestUnit::GetPropertyStringByName(name);
    if (v.isEmpty())
        if (Tgis_Porost* p = GetPorost()) v = p->GetPropertyStringByName(name);
    return v;
}

KAVRA_IMPLEMENT(Tgis_Etaz, "E_LHC")
