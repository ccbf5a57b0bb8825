/*
 * Keeps the element tree's two-way links: a parent's child list and, in the owner-keeping classes,
 * each child's list of owners. AddElement writes both sides and RemoveElement undoes both, and the
 * destructors of the owner-keeping classes call back into RemoveElement, so the order of
 * unlisting, dropping the owner and deleting matters throughout. Packed children become real
 * elements when something first touches the list, which is why methods call Touch before they look
 * at m_list. Walks over the whole tree share the ID field as a visit mark, so that elements
 * reachable by several paths are entered once.
 */
#include "core/model/entity.h"

#include "core/model/freeditems.h"
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <cassert>

namespace {
void ShowError(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

// ---------------------------------------------------------------- TNameElement

KAVRA_IMPLEMENT(TNameElement, "Element")

int TNameElement::GetSize() const
{
    // GetName falls back to the class name, so an unnamed element with a non-empty class name
    // still adds 1 (size 0 plus 1), and one named "abc" adds 4.
    const QString n = GetName();
    return TElement::GetSize() + (n.isEmpty() ? 0 : int(m_name.size()) + 1);
}

QString TNameElement::GetName() const { return m_name.isEmpty() ? ClassName() : m_name; }
void TNameElement::SetName(const QString& name) { m_name = name; }

// ---------------------------------------------------------------- owner lists

TOwnerList::Many* TOwnerList::NewMany(int capacity)
{
    // Header and owner pointers share one block, so a single operator delete frees both. With
    // 8-byte pointers and 4-byte ints, room for four takes 8 + 4 * 8 = 40 bytes.
    auto* m = static_cast<Many*>(::operator new(sizeof(Many) + sizeof(TEntity*) * size_t(capacity)));
    m->count = 0;
    m->capacity = capacity;
    return m;
}

void TOwnerList::spill()
{
    if (isMany()) return;
    Many* list = NewMany(4);
    // With no owner held the block starts empty; that is how a first owner that is null gets in,
    // since a null cannot be told from "none" in the one-word form.
    if (TEntity* o = one()) list->items()[list->count++] = o;
    // The block's alignment leaves the lowest bit of its address clear, so that bit can mark the
    // heap form; many() masks it off again.
    m_bits = reinterpret_cast<quintptr>(list) | 1u;
}

void TOwnerList::clear()
{
    // Only the block is freed; the owners it names are not touched or told.
    if (isMany()) ::operator delete(many());
    m_bits = 0;
}

void TOwnerList::add(TEntity* owner)
{
    if (m_bits == 0 && owner) {
        m_bits = reinterpret_cast<quintptr>(owner);
        return;
    }
    // Appends at the end. A second owner comes here, and so does a null one, even as the first.
    insert(size(), owner);
}

void TOwnerList::insert(int index, TEntity* owner)
{
    assert(index >= 0 && index <= size());
    spill();
    Many* list = many();
    if (list->count == list->capacity) {
        Many* bigger = NewMany(list->capacity * 2);
        // Growth doubles the room, 4 to 8 to 16. The old block is freed only after its owners are
        // copied, and m_bits must then be set again because it still holds the old address.
        std::copy(list->items(), list->items() + list->count, bigger->items());
        bigger->count = list->count;
        ::operator delete(list);
        list = bigger;
        m_bits = reinterpret_cast<quintptr>(list) | 1u;
    }
    // The ranges overlap and move up, so the copy runs from the end. Inserting X at 1 in A B C
    // first gives A B B C, then A X B C.
    std::copy_backward(list->items() + index, list->items() + list->count, list->items() + list->count + 1);
    list->items()[index] = owner;
    ++list->count;
}

void TOwnerList::remove(const TEntity* owner)
{
    if (!isMany()) {
        if (one() == owner) m_bits = 0;
        return;
    }
    // The block stays when the count falls to one or zero; only clear() brings the list back to
    // the one-word form.
    Many* list = many();
    TEntity** end = list->items() + list->count;
    TEntity** it = std::find(list->items(), end, owner);
    if (it == end) return;
    std::copy(it + 1, end, it);
    --list->count;
}

bool TOwnerList::has(const TEntity* owner) const
{
    // The check for null keeps an empty list from claiming a null owner. In the heap form a null
    // entry can be found.
    if (!isMany()) return owner && one() == owner;
    const Many* list = many();
    return std::find(list->items(), list->items() + list->count, owner) != list->items() + list->count;
}

namespace {
using OwnerList = TOwnerList;

int OwnerCount(const OwnerList& l) { return l.size(); }

void OwnerAdd(OwnerList& l, TEntity* owner) { l.add(owner); }

void OwnerRemove(OwnerList& l, TEntity* owner) { l.remove(owner); }

void OwnerPut(OwnerList& l, int index, TEntity* owner)
{
    // Index 0 appends rather than inserting in front: putting C at 0 into A B gives A B C. Other
    // indexes insert before that position.
    if (index == 0) {
        l.add(owner);
    } else {
        // Checked here because insert only asserts its range. An index equal to the size is
        // allowed and appends.
        if (index < 0 || index > l.size()) throw EListError(index);
        l.insert(index, owner);
    }
}

bool OwnerHas(const OwnerList& l, const TEntity* owner) { return l.has(owner); }

TEntity* Unwrapped(TEntity* owner)
{
    // Looks through one envelope only, and gives null when that envelope has no owner.
    if (auto* env = dynamic_cast<TEnvelopeEntity*>(owner)) return env->Owner();
    return owner;
}
}  // namespace

// ---------------------------------------------------------------- TOwnerElement

KAVRA_IMPLEMENT(TOwnerElement, "Element")

TOwnerElement::~TOwnerElement()
{
    // Every owner lets go of this element before it disappears.
    for (int i = OwnerCount(m_owners) - 1; i >= 0; --i) {
        if (i >= OwnerCount(m_owners)) continue;
        TEntity* owner = m_owners[i];
        // RemoveElement calls RemoveOwner on this element, so m_owners shrinks during the loop.
        // Walking from the end, with the range check above, keeps the index valid.
        if (owner) owner->RemoveElement(this);
    }
}

int TOwnerElement::GetOwnersCount() const { return OwnerCount(m_owners); }

TEntity* TOwnerElement::GetOwnerEntity(int index) const
{
    // A bad index gives null here, while PutOwner throws for one.
    if (index < 0 || index >= OwnerCount(m_owners)) return nullptr;
    return m_owners[index];
}

void TOwnerElement::PutOwner(int index, TEntity* owner) { OwnerPut(m_owners, index, owner); }
void TOwnerElement::AddOwner(TEntity* owner) { OwnerAdd(m_owners, owner); }
void TOwnerElement::RemoveOwner(TEntity* owner) { OwnerRemove(m_owners, owner); }
bool TOwnerElement::IsMyOwner(const TEntity* owner) const { return OwnerHas(m_owners, owner); }

TEntity* TOwnerElement::FindOwnerClass(TElementClass cls) const
{
    for (int i = 0; i < OwnerCount(m_owners); ++i) {
        TEntity* o = m_owners[i];
        if (o && o->InheritsFrom(cls)) return o;
    }
    return nullptr;
}

TEntity* TOwnerElement::FindOwnerName(const QString& name) const
{
    for (int i = 0; i < OwnerCount(m_owners); ++i) {
        TEntity* o = m_owners[i];
        // The comparison is case-sensitive, unlike FindElementName, which searches the children
        // without regard to case.
        if (o && o->GetName() == name) return o;
    }
    return nullptr;
}

KAVRA_IMPLEMENT(TAliasElement, "Element")

// ---------------------------------------------------------------- TEntity

KAVRA_IMPLEMENT(TEntity, "Element")

void TEntity::DescribeClass(TClassBuilder<TEntity>& b)
{
    // These write-only properties act as commands: assigning an element to one adds, frees or
    // removes it, or adds the children of the assigned entity.
    b.writeOnly("NextElement", &TEntity::SetNextElement).never();
    b.writeOnly("ElementToFree", &TEntity::SetElementToFree).never();
    b.writeOnly("ElementToRemove", &TEntity::SetElementToRemove).never();
    b.writeOnly("AddAllFrom", &TEntity::SetAddAllFrom).never();
    b.writeOnly("AddAllFromRev", &TEntity::SetAddAllFromRev).never();
    b.readOnly("WholeCount", &TEntity::WholeCount).never();
    b.readOnly("Count", &TEntity::Count).never();
    b.readOnly("LastIndex", &TEntity::LastIndex).never();
}

TEntity::~TEntity()
{
    // Packed children were never made: nothing of them to free but the pack.
    delete m_list.takePacked();
    // FreeAll asks NoElements, which unpacks, so the pack has to be gone by now or its children
    // would be made just to be freed. In a destructor this call runs TEntity's own FreeAll, not a
    // derived class's override.
    FreeAll();
}

TEntity::TChildSlot::~TChildSlot() { reset(); }

TEntity::TChildSlot& TEntity::TChildSlot::operator=(std::unique_ptr<TSuperList> list)
{
    // The old content, list or pack, is freed before the new pointer overwrites the only word that
    // refers to it.
    reset();
    m_bits = reinterpret_cast<quintptr>(list.release());
    return *this;
}

void TEntity::TChildSlot::reset()
{
    if (packed())
        delete takePacked();
    else
        delete get();
    m_bits = 0;
}

void TEntity::SetPackedChildren(std::unique_ptr<TPackedChildren> packed)
{
    assert(NoElements());
    // An empty list may still exist from earlier use; it goes first because the slot holds either
    // a list or a pack. A null pack just leaves the entity without children.
    m_list.reset();
    if (packed) m_list.setPacked(packed.release());
}

void TEntity::UnpackChildren()
{
    // Taken out first: what Unpack does to the entity finds no pack.
    std::unique_ptr<TPackedChildren> packed(m_list.takePacked());
    if (packed) packed->Unpack(*this);
}

TSuperList& TEntity::list()
{
    // Unpacking must come first: a packed slot reads as having no list, so the next line would
    // assign a new one and thereby free the pack with its children unmade.
    Touch();
    if (!m_list) m_list = std::make_unique<TSuperList>();
    return *m_list;
}

// Counting makes the list if there is none. NoElements answers the question of emptiness without
// that allocation.
int TEntity::Count() { return list().Count(); }

TElement* TEntity::Get(int index)
{
    Touch();
    if (!m_list) return nullptr;
    return m_list->Get(index);
}

void TEntity::Put(int index, TElement* element)
{
    TSuperList& l = list();
    // An empty list has no entry 0 to replace, so the element is added instead. Put does not call
    // AddOwner in either case, unlike AddElement.
    if (l.Count() == 0 && index == 0) {
        l.Add(element);
        return;
    }
    l.Put(index, element);
}

int TEntity::IndexOf(const TElement* element)
{
    Touch();
    return m_list ? m_list->IndexOf(element) : -1;
}

void TEntity::FreeAll()
{
    if (NoElements()) return;
    TSuperList& l = *m_list;
    if (l.Count() > 200) ProcessPendingMessages();
    TFreedItems freed;
    try {
        for (int i = l.Count() - 1; i >= 0; --i) {
            if (i >= l.Count()) {
                // The loop's own step then lands on the last entry: if i was 5 and the list shrank
                // to 3, i becomes 3, then 2.
                i = l.Count();  // the list shrank while freeing; start again from its end
                continue;
            }
            TElement* child = l.Get(i);
            // An element added twice is listed twice: once freed, its other
            // entries are only dropped.
            if (!child || freed.contains(child)) {
                l.Delete(i);
                continue;
            }
            // Asked while this entity is still among the child's owners, so the answer is given
            // before RemoveOwner changes the count.
            if (child->IsPossibleToFree()) {
                // The child's destructor may take itself off this list; make
                // sure a freed child never stays listed.
                l.Delete(i);
                // Dropped before the delete, so that the child's destructor does not find this
                // owner entry and call back for it.
                child->RemoveOwner(this);
                freed.insert(child);
                delete child;
            } else {
                // The child stays alive and only the link between it and this entity is undone, on
                // both sides.
                child->RemoveOwner(this);
                l.Delete(i);
            }
        }
    } catch (const std::exception& e) {
        ShowError(GetName() + QStringLiteral(" TEntity.FreeAll") + kCrLf + ExceptionText(e));
    }
    // Reached after a caught exception as well, so the list ends empty either way.
    if (m_list) m_list->Clear();
}

void TEntity::HardFreeAll()
{
    if (NoElements()) return;
    try {
        TSuperList& l = *m_list;
        if (l.Count() > 200) ProcessPendingMessages();
        TFreedItems freed;
        for (int i = l.Count() - 1; i >= 0; --i) {
            if (i >= l.Count()) {
                i = l.Count();
                continue;
            }
            TElement* child = l.Get(i);
            // Unlike FreeAll, this does not ask IsPossibleToFree: a child is deleted even if other
            // entities list it, and owner-keeping classes tell those from their destructors. The
            // entry goes first, so a failing child is not met again.
            l.Delete(i);
            if (!child || freed.contains(child)) continue;
            try {
                child->RemoveOwner(this);
                freed.insert(child);
                delete child;
            } catch (...) {
                // one child failing does not stop the others
            }
        }
        l.Clear();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("TEntity.HardFreeAll") + kCrLf + ExceptionText(e));
    }
}

void TEntity::FastFreeAll()
{
    // Without this a packed entity would pass for an empty one, and its children would appear at
    // the next access after the call.
    Touch();
    if (m_list) m_list->FastFreeAll();
}

void TEntity::Clear()
{
    Touch();
    // Only the list is emptied: children are neither freed nor asked to drop this entity as an
    // owner.
    if (m_list) m_list->Clear();
}

TElement* TEntity::CreateElement(const QString& className, const QString& name)
{
    TElementClass cls = GetKavraClass(className);
    if (!cls) return nullptr;
    TElement* e = cls->create();
    // The name is set before adding, so an override of AddElement already sees it. An unknown
    // class name has returned null above and added nothing.
    e->SetName(name);
    AddElement(e);
    return e;
}

void TEntity::AddElement(TElement* element)
{
    if (!element) return;
    element->AddOwner(this);
    // list() unpacks packed children first, so the new element follows them. Duplicates are not
    // checked: adding an element twice lists it twice and calls AddOwner twice.
    list().Add(element);
    // A child that keeps a list of owners names this one.
    assert(element->GetOwnersCount() == 0 || element->IsMyOwner(this));
}

void TEntity::InsertElement(int index, TElement* element)
{
    if (!element) return;
    Touch();
    if (m_list) {
        m_list->Insert(index, element);  // index errors go to the caller
    } else {
        // With no list, 0 is the only valid position; any other index is ignored without an error.
        if (index != 0) return;
        list().Add(element);
    }
    // Comes after the insertion so that an index error leaves the element's owners unchanged.
    element->AddOwner(this);
    assert(element->GetOwnersCount() == 0 || element->IsMyOwner(this));
}

void TEntity::RemoveElement(TElement* element)
{
    // No unpacking is needed: while the children are packed they do not exist as elements, so the
    // given one cannot be among them.
    if (!element || !m_list) return;
    try {
        element->RemoveOwner(this);
    } catch (...) {
        dx::ui::ui().beep();
    }
    // Outside the try block, so the element leaves the list even when RemoveOwner threw.
    m_list->Remove(element);
}

void TEntity::RemoveElementIndex(int index)
{
    Touch();
    if (!m_list || index < 0 || index >= m_list->Count()) return;
    TElement* element = m_list->Get(index);
    if (element) {
        try {
            element->RemoveOwner(this);
        } catch (...) {
            dx::ui::ui().beep();
        }
    }
    // Deleting by position takes off exactly this entry, which also works for a null one.
    m_list->Delete(index);
}

void TEntity::FreeElement(TElement* element)
{
    if (!element || !m_list) return;
    try {
        // Unlisted first, but still naming this entity as an owner while IsPossibleToFree is
        // asked. If it is then deleted, an owner-keeping element calls RemoveElement here from its
        // destructor, and its entry is already gone.
        m_list->Remove(element);
        if (element->IsPossibleToFree())
            delete element;
        else
            element->RemoveOwner(this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("TEntity.FreeElement") + kCrLf + ExceptionText(e));
    }
}

void TEntity::FreeElementIndex(int index)
{
    Touch();
    if (!m_list || index < 0 || index >= m_list->Count()) return;
    try {
        TElement* element = m_list->Get(index);
        m_list->Delete(index);
        if (!element) return;
        if (element->IsPossibleToFree())
            delete element;
        else
            element->RemoveOwner(this);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("TEntity.FreeElement") + kCrLf + ExceptionText(e));
    }
}

TElement* TEntity::FindElementClass(TElementClass cls)
{
    Touch();
    if (!m_list || !cls) return nullptr;
    for (TElement* e : *m_list)
        if (e && e->InheritsFrom(cls)) return e;
    return nullptr;
}

TElement* TEntity::FindElementName(const QString& name)
{
    Touch();
    if (!m_list) return nullptr;
    // The first match in list order wins. Named classes return their class name when unnamed, so a
    // search for a class name can find an unnamed child.
    for (TElement* e : *m_list)
        if (e && e->GetName().compare(name, Qt::CaseInsensitive) == 0) return e;
    return nullptr;
}

TElement* TEntity::FindElementByProperty(const QString& propertyName, const QString& value)
{
    Touch();
    if (!m_list) return nullptr;
    for (TElement* e : *m_list)
        if (e && e->GetPropertyStringByName(propertyName).compare(value, Qt::CaseInsensitive) == 0) return e;
    return nullptr;
}

int TEntity::GetClassCount(TElementClass cls)
{
    Touch();
    int n = 0;
    if (m_list)
        for (TElement* e : *m_list)
            if (e && e->InheritsFrom(cls)) ++n;
    return n;
}

void TEntity::GetElements(TEntity* other, int from, int to)
{
    if (!other || to < from) return;
    // Both ends are included: 2 to 4 adds three elements. They are shared, not moved, as the other
    // entity keeps them; AddElement skips null ones.
    for (int i = from; i <= to; ++i) AddElement(other->Get(i));
}

void TEntity::ExchangeElements(TElement* e1, TElement* e2) { list().Exchange(IndexOf(e1), IndexOf(e2)); }

void TEntity::ExchangeElementsIndex(int i1, int i2)
{
    Touch();
    if (m_list) m_list->Exchange(i1, i2);
}

TElement* TEntity::FindOrCreateElementName(TElementClass cls, const QString& name)
{
    // An existing child is returned whatever its class, so callers must not assume it is a cls.
    if (TElement* e = FindElementName(name)) return e;
    if (!cls) return nullptr;
    TElement* e = cls->create();
    e->SetName(name);
    AddElement(e);
    return e;
}

TElement* TEntity::GetElement(const QString& name)
{
    if (auto* aliases = FindChild<TAliases>())
        if (TElement* e = aliases->GetAlias(name)) return e;
    return FindElementName(name);
}

void TEntity::SetElement(const QString& name, TElement* element)
{
    auto* aliases = FindChild<TAliases>();
    if (!aliases) {
        aliases = new TAliases();
        AddElement(aliases);
    }
    if (TElement* old = aliases->GetAlias(name)) {
        if (old == element) return;  // writing the same element again must not free it
        FreeElement(old);
    }
    // A null element makes both calls do nothing: the alias keeps its old reference, which reads
    // as none if the old element was freed above.
    aliases->SetAlias(name, element);
    AddElement(element);
}

// A new mark makes marks left by earlier walks count as unvisited.
int TEntity::WholeCount() { return CountMarked(NewVisitMark()); }

int TEntity::CountMarked(qint32 mark)
{
    Touch();
    // Overwrites the stored ID. Marking before descending is what ends the walk when entities
    // contain each other.
    ID = mark;
    int sum = 0;
    if (m_list) {
        for (TElement* e : *m_list) {
            if (!e || e->ID == mark) continue;
            if (auto* ent = dynamic_cast<TEntity*>(e))
                sum += ent->CountMarked(mark);
            else
                e->ID = mark;
        }
    }
    // Adds every list entry, so a shared element counts once per listing, though its own children
    // are entered once. If a root lists A and B, and both list X, the result is 1 + 1 + 2 = 4; the
    // root itself is not counted.
    return sum + (m_list ? m_list->Count() : 0);
}

bool TEntity::NoElements() const
{
    Touch();
    return !m_list || m_list->Count() == 0;
}

TElement* TEntity::CreateEnvelope()
{
    Touch();
    TElement* env = TElement::CreateEnvelope();
    auto* ent = dynamic_cast<TEntity*>(env);
    if (ent && m_list) {
        for (TElement* child : *m_list) {
            if (!child) continue;
            // Children without owners get an envelope of their own, recursively; those with owners
            // are listed directly and gain the new envelope as a further owner.
            if (child->NoOwners())
                ent->AddElement(child->CreateEnvelope());
            else
                ent->AddElement(child);
        }
    }
    return env;
}

void TEntity::HandleMessage(TKavraMessage*&, bool&) { }

void TEntity::OnTimer()
{
    Touch();
    if (!m_list) return;
    // Goes by index and reads the count again at each step, because a child's handler may add or
    // remove children, which would invalidate iterators.
    for (int i = 0; i < m_list->Count(); ++i)
        if (TElement* e = m_list->Get(i)) e->OnTimer();
}

int TEntity::CountWholeSize()
{
    Touch();
    // Uses the current mark and does not take a new one, so the caller must have done that:
    // children still carrying this mark are left out of the sum.
    const qint32 mark = CurrentVisitMark();
    ID = mark;
    int sum = GetSize();
    if (m_list)
        for (TElement* e : *m_list)
            if (e && e->ID != mark) sum += e->CountWholeSize();
    return sum;
}

void TEntity::ResetIDs()
{
    Touch();
    const qint32 mark = CurrentVisitMark();
    // ID ends as the current visit mark, not as zero. As in CountWholeSize, children already
    // carrying the mark are skipped.
    ID = mark;
    if (m_list)
        for (TElement* e : *m_list)
            if (e && e->ID != mark) e->ResetIDs();
}

void TEntity::SetAddAllFrom(TElement* e)
{
    auto* ent = dynamic_cast<TEntity*>(e);
    // Adding an entity's children to itself is refused. Otherwise the elements become shared, as
    // the source keeps its list.
    if (!ent || ent == this) return;
    const int n = ent->Count();
    for (int i = 0; i < n; ++i) AddElement(ent->Get(i));
}

void TEntity::SetAddAllFromRev(TElement* e)
{
    auto* ent = dynamic_cast<TEntity*>(e);
    if (!ent || ent == this) return;
    // Takes the source from its end: a, b, c are added as c, b, a.
    for (int i = ent->Count() - 1; i >= 0; --i) AddElement(ent->Get(i));
}

// ---------------------------------------------------------------- TAliases

KAVRA_IMPLEMENT(TAliases, "Element")

TElement* TAliases::GetAlias(const QString& name)
{
    auto* a = dynamic_cast<TAliasElement*>(FindElementName(name));
    return a ? a->Target() : nullptr;
}

void TAliases::SetAlias(const QString& name, TElement* element)
{
    // A null cannot clear an alias; an existing one keeps its target.
    if (!element) return;
    auto* a = dynamic_cast<TAliasElement*>(FindElementName(name));
    if (!a) {
        a = new TAliasElement();
        a->SetName(name);
        AddElement(a);
    }
    // An existing alias is redirected in place, so a name keeps a single entry.
    a->SetTarget(element);
}

// ---------------------------------------------------------------- TQuickEntity

KAVRA_IMPLEMENT(TQuickEntity, "Element")

void TQuickEntity::DescribeClass(TClassBuilder<TQuickEntity>& b)
{
    b.writeOnly("ClearIt", &TQuickEntity::SetClearIt).never();
}

void TQuickEntity::AddElement(TElement* element)
{
    if (!element) return;
    // AddOwner is deliberately not called, so the elements do not know of this list. It must be
    // emptied before it is destroyed, because the base destructor runs FreeAll on whatever is
    // still listed.
    list().Add(element);
}

void TQuickEntity::InsertElement(int index, TElement* element)
{
    if (!element) return;
    if (List()) {
        list().Insert(index, element);
    } else if (index == 0) {
        list().Add(element);
    }
}

// ---------------------------------------------------------------- TEnvelopeEntity

KAVRA_IMPLEMENT(TEnvelopeEntity, "Element")

void TEnvelopeEntity::DescribeClass(TClassBuilder<TEnvelopeEntity>& b)
{
    b.writeOnly("Owner", &TEnvelopeEntity::SetOwner).never();
}

void TEnvelopeEntity::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // Without an owner there is nobody to pass the message to.
    if (!m_owner || !message) return;
    // The receiver is changed before passing on, so the owner's handler sees itself as the
    // addressee.
    message->SetReceiver(m_owner);
    m_owner->HandleMessage(message, handled);
}

TEntity* TEnvelopeEntity::FindOwnerClass(TElementClass cls) const
{
    if (InheritsFrom(cls)) return const_cast<TEnvelopeEntity*>(this);
    // Looks at the envelope and its direct owner only; FindClassInOwners is the one that goes on
    // through the owner's own search.
    if (m_owner && m_owner->InheritsFrom(cls)) return m_owner;
    return nullptr;
}

TElement* TEnvelopeEntity::FindClassInOwners(TElementClass cls)
{
    if (InheritsFrom(cls)) return this;
    return m_owner ? m_owner->FindClassInOwners(cls) : nullptr;
}

TElement* TEnvelopeEntity::FindClassWithOwnerInOwners(TElementClass cls, const TEntity* owner)
{
    // An envelope that is itself of the class ends the search with none; otherwise the owner
    // carries it on.
    if (InheritsFrom(cls)) return nullptr;
    return m_owner ? m_owner->FindClassWithOwnerInOwners(cls, owner) : nullptr;
}

TElement* TEnvelopeEntity::FindFirstClassWithOwnerInOwners(TElementClass cls, const TEntity* owner)
{
    if (InheritsFrom(cls)) return nullptr;
    return m_owner ? m_owner->FindFirstClassWithOwnerInOwners(cls, owner) : nullptr;
}

// ---------------------------------------------------------------- TNameEntity

KAVRA_IMPLEMENT(TNameEntity, "Element")

int TNameEntity::GetSize() const
{
    // An unnamed entity adds nothing here, while one named "abc" adds 3 + 1 = 4.
    return TElement::GetSize() + (m_name.isEmpty() ? 0 : int(m_name.size()) + 1);
}

QString TNameEntity::GetName() const { return m_name.isEmpty() ? ClassName() : m_name; }
void TNameEntity::SetName(const QString& name) { m_name = name; }

// ---------------------------------------------------------------- TOwnerEntity

KAVRA_IMPLEMENT(TOwnerEntity, "Element")

TOwnerEntity::~TOwnerEntity()
{
    for (int i = OwnerCount(m_owners) - 1; i >= 0; --i) {
        if (i >= OwnerCount(m_owners)) continue;
        TEntity* owner = m_owners[i];
        if (!owner) {
            ShowError(QStringLiteral("TOwnerEntity.Destroy: Špatný vlastník"));
            continue;
        }
        try {
            // RemoveElement shrinks m_owners through RemoveOwner. An owner without elements is
            // passed over, and its entry goes with the clear after the loop.
            if (!owner->NoElements()) owner->RemoveElement(this);
        } catch (...) {
            ShowError(QStringLiteral("TOwnerEntity.Destroy: chyba cyklu uvolňování , ") + owner->ClassName()
                + QStringLiteral(" : ") + owner->GetName());
            // A failure ends the loop, so owners nearer the start of the list are not told.
            break;
        }
    }
    m_owners.clear();
}

int TOwnerEntity::GetOwnersCount() const { return OwnerCount(m_owners); }

TEntity* TOwnerEntity::GetOwnerEntity(int index) const
{
    if (index < 0 || index >= OwnerCount(m_owners)) return nullptr;
    TEntity* o = m_owners[index];
    if (!o) {
        ShowError(QStringLiteral("TOwnerEntity(") + GetName()
            + QStringLiteral(").GetOwner: Objekt vlastníka je prázdný"));
        return nullptr;
    }
    return o;
}

void TOwnerEntity::PutOwner(int index, TEntity* owner) { OwnerPut(m_owners, index, owner); }
void TOwnerEntity::AddOwner(TEntity* owner) { OwnerAdd(m_owners, owner); }
void TOwnerEntity::RemoveOwner(TEntity* owner) { OwnerRemove(m_owners, owner); }
bool TOwnerEntity::IsMyOwner(const TEntity* owner) const { return OwnerHas(m_owners, owner); }

TEntity* TOwnerEntity::FindOwnerClass(TElementClass cls) const
{
    for (int i = 0; i < OwnerCount(m_owners); ++i) {
        // An envelope stands for the entity behind it, so the class is tested on that entity;
        // TOwnerElement tests its owners as they are.
        TEntity* o = Unwrapped(m_owners[i]);
        if (o && o->InheritsFrom(cls)) return o;
    }
    return nullptr;
}

TEntity* TOwnerEntity::FindOwnerName(const QString& name) const
{
    for (int i = 0; i < OwnerCount(m_owners); ++i) {
        TEntity* o = Unwrapped(m_owners[i]);
        if (o && o->GetName() == name) return o;
    }
    return nullptr;
}

TElement* TOwnerEntity::CreateSubEntity(TElementClass cls, const QString& name)
{
    // Empty names share one child: a second call with an empty name finds the "no name" element
    // made by the first.
    const QString n = name.isEmpty() ? QStringLiteral("no name") : name;
    if (TElement* e = FindElementName(n)) return e;
    if (!cls) return nullptr;
    TElement* e = cls->create();
    e->SetName(n);
    const int count = Count();
    // Relies on children being non-null and already in name order, so comparing with the last one
    // settles the common append.
    if (count == 0 || Get(count - 1)->GetName() <= n) {
        AddElement(e);
        return e;
    }
    for (int i = 0; i < count; ++i) {
        if (Get(i)->GetName() > n) {
            // Inserts before the first greater name: E into B, D, F goes to index 2, giving B, D,
            // E, F. This order is case-sensitive, while the search for an existing child above is
            // not.
            InsertElement(i, e);
            return e;
        }
    }
    AddElement(e);
    return e;
}

// ---------------------------------------------------------------- TStringEntity

KAVRA_IMPLEMENT(TStringEntity, "Element")

void TStringEntity::DescribeClass(TClassBuilder<TStringEntity>& b)
{
    b.prop("Value", &TStringEntity::Value, &TStringEntity::SetValue);
}
