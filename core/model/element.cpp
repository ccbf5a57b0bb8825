#include "core/model/element.h"

#include "core/model/elementpool.h"
#include "core/model/entity.h"
#include "core/model/freeditems.h"
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <bit>
#include <cassert>
#include <cstdlib>
#include <new>

// ---------------------------------------------------------------- exceptions

EListError::EListError(int index) : Exception(QStringLiteral("List index out of bounds (%1)").arg(index)) { }

// ---------------------------------------------------------------- TSuperList

TElement* TSuperList::Get(int index) const
{
    if (index < 0 || index >= Count()) throw EListError(index);
    return m_items[size_t(index)];
}

void TSuperList::Put(int index, TElement* item)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    m_items[size_t(index)] = item;
}

int TSuperList::Add(TElement* item)
{
    m_items.push_back(item);
    return Count() - 1;
}

void TSuperList::Insert(int index, TElement* item)
{
    if (index < 0 || index > Count()) throw EListError(index);
    m_items.insert(m_items.begin() + index, item);
}

void TSuperList::Delete(int index)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    m_items.erase(m_items.begin() + index);
}

int TSuperList::Remove(TElement* item)
{
    // From the end: what goes is most often what came last (a tree is
    // freed last child first, and each child takes itself off its owner's
    // list), so this costs a step, not the length of the list.
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i] == item) {
            m_items.erase(m_items.begin() + std::ptrdiff_t(i));
            return int(i);
        }
    return -1;
}

int TSuperList::IndexOf(const TElement* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) return int(i);
    return -1;
}

void TSuperList::Exchange(int a, int b)
{
    if (a < 0 || a >= Count()) throw EListError(a);
    if (b < 0 || b >= Count()) throw EListError(b);
    std::swap(m_items[size_t(a)], m_items[size_t(b)]);
}

void TSuperList::FreeItem(TElement* item)
{
    if (item && item->IsPossibleToFree()) delete item;
}

void TSuperList::FreeAll()
{
    TFreedItems seen;  // an item listed twice is freed once
    for (int i = Count() - 1; i >= 0; --i) {
        if (i >= Count()) continue;  // freeing may have shortened the list
        TElement* item = m_items[size_t(i)];
        if (!item || seen.contains(item)) continue;
        seen.insert(item);
        FreeItem(item);
    }
}

void TSuperList::FastFreeItem(TElement* item)
{
    if (!item) return;
    if (auto* ent = dynamic_cast<TEntity*>(item)) ent->FastFreeAll();
    delete item;
}

void TSuperList::FastFreeAll()
{
    // Take the items first: freeing an item must not find itself listed here.
    std::vector<TElement*> items;
    items.swap(m_items);
    TFreedItems seen;  // an item listed twice is freed once
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!*it || seen.contains(*it)) continue;
        seen.insert(*it);
        FastFreeItem(*it);
    }
}

// ---------------------------------------------------------------- handles

namespace {
// Reference numbers of live elements: an open-addressing table (linear
// probing, deletion by backward shift) sized to the live elements. Numbers
// are scattered by a multiplicative hash: numbers handed out one after
// another would otherwise fill one unbroken run of cells, and every removal
// would shift the whole rest of that run. It is looked up on nearly every step of a script, so it avoids
// the general-purpose hash's per-lookup overheads; it is plain data with no
// constructor, so it works for elements made during static initialisation,
// and it is never freed (elements may outlive the statics at exit).
struct HandleSlot {
    quint32 handle;  // 0: free
    TElement* element;
};
struct HandleTable {
    HandleSlot* cells = nullptr;
    quint32 mask = 0;    // capacity - 1 (capacity a power of two), 0 while empty
    quint32 shift = 64;  // 64 - log2(capacity)
    quint32 count = 0;
    quint32 next = 1;

    // Fibonacci hashing: the top bits of the product.
    quint32 home(quint32 h) const { return quint32((quint64(h) * 0x9E3779B97F4A7C15ULL) >> shift) & mask; }

    TElement* find(quint32 h) const
    {
        if (!cells) return nullptr;
        for (quint32 i = home(h);; i = (i + 1) & mask) {
            const HandleSlot& s = cells[i];
            if (s.handle == h) return s.element;
            if (s.handle == 0) return nullptr;
        }
    }
    bool contains(quint32 h) const { return find(h) != nullptr; }

    void place(quint32 h, TElement* e)
    {
        quint32 i = home(h);
        while (cells[i].handle != 0) i = (i + 1) & mask;
        cells[i] = HandleSlot {h, e};
    }
    void resize(quint32 capacity)  // a power of two above the live count
    {
        HandleSlot* old = cells;
        const quint32 oldCap = cells ? mask + 1 : 0;
        cells = static_cast<HandleSlot*>(std::calloc(capacity, sizeof(HandleSlot)));
        if (!cells) throw std::bad_alloc();
        mask = capacity - 1;
        shift = 64 - quint32(std::countr_zero(capacity));
        for (quint32 i = 0; i < oldCap; ++i)
            if (old[i].handle) place(old[i].handle, old[i].element);
        std::free(old);
    }
    void insert(quint32 h, TElement* e)
    {
        if (!cells)
            resize(64);
        else if ((count + 1) * 2 > mask + 1)
            resize((mask + 1) * 2);  // at most half full
        place(h, e);
        ++count;
    }
    // The element that was listed under h (none when h was not listed).
    TElement* remove(quint32 h)
    {
        if (!cells) return nullptr;
        quint32 i = home(h);
        while (cells[i].handle != h) {
            if (cells[i].handle == 0) return nullptr;
            i = (i + 1) & mask;
        }
        TElement* const gone = cells[i].element;
        // Pull back later entries of the run that may now sit nearer home.
        for (quint32 j = (i + 1) & mask; cells[j].handle != 0; j = (j + 1) & mask) {
            const quint32 k = home(cells[j].handle);
            // Entry j may fill the hole at i when its home is not in (i, j].
            const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!between) {
                cells[i] = cells[j];
                i = j;
            }
        }
        cells[i] = HandleSlot {0, nullptr};
        --count;
        return gone;
    }
};
constinit HandleTable g_handles;
qint32 g_visitMark = 0;
}  // namespace

namespace {
// The first number of an element (kept out of line: asking again for a
// number already given is the frequent case).
[[gnu::noinline]] quint32 NumberElement(TElement* el, quint32& slot)
{
    HandleTable& t = g_handles;
    quint32 h = t.next;
    while (h == 0 || t.contains(h)) ++h;  // never hand out a live number twice
    t.next = h + 1;
    t.insert(h, el);
    slot = h;
    return h;
}
}  // namespace

quint32 ElementHandle(const TElement* e)
{
    if (!e) return 0;
    auto* el = const_cast<TElement*>(e);
    if (el->m_handle != 0) {
        // A number once given names its element until the element goes.
        assert(g_handles.find(el->m_handle) == el);
        return el->m_handle;
    }
    return NumberElement(el, el->m_handle);
}

TElement* ElementFromHandle(qint64 handle)
{
    // Numbers outside 1 .. 2^32 - 1 name nothing; so does a number whose
    // element is gone.
    if (handle <= 0 || handle > 0xFFFFFFFFLL) return nullptr;
    TElement* e = g_handles.find(quint32(handle));
    // Only live elements are listed, each under its own number.
    assert(!e || e->m_handle == quint32(handle));
    return e;
}

QString ElementHandleText(const TElement* e) { return QString::number(ElementHandle(e)); }

TElement* ElementFromHandleText(const QString& text)
{
    bool ok = false;
    qint64 h = text.trimmed().toLongLong(&ok);
    return ok ? ElementFromHandle(h) : nullptr;
}

qint32 NewVisitMark()
{
    qint32 mark;
    do {
        mark = -qint32(QRandomGenerator::global()->bounded(3, 32000));
    } while (mark == g_visitMark);
    g_visitMark = mark;
    return mark;
}

qint32 CurrentVisitMark() { return g_visitMark; }

void ProcessPendingMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- TElement

TElement::TElement() = default;

// Builds with the address sanitizer keep elements on the plain heap, where
// its quarantine and checks of freed memory apply.
#if defined(__SANITIZE_ADDRESS__)
void* TElement::operator new(std::size_t size) { return ::operator new(size); }
void TElement::operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
#else
void* TElement::operator new(std::size_t size) { return TElementPool::Program().Allocate(size); }
void TElement::operator delete(void* p, std::size_t size) noexcept
{
    TElementPool::Program().Release(p, size);
}
#endif

TElement::~TElement()
{
    if (m_handle) {
        [[maybe_unused]] TElement* listed = g_handles.remove(m_handle);
        assert(listed == this);  // its number named it, and names none from now on
    }
}

const TClassInfo& TElement::StaticClass()
{
    static const TClassInfo* ci = dx::detail::BuildClassInfo<TElement>("TElement", nullptr, "Element");
    return *ci;
}

void TElement::DescribeClass(TClassBuilder<TElement>& b)
{
    b.prop("ID", &TElement::GetID, &TElement::SetID).never().def(-1);
    b.prop("Name", &TElement::GetName, &TElement::SetName).storedIf(&TElement::StoreName);
    b.readOnly("OwnersCount", &TElement::GetOwnersCount).never();
    b.readOnly("Size", &TElement::GetSize).never();
    b.readOnly("WholeSize", &TElement::GetWholeSize).never();
    b.readOnly("_ClassName", &TElement::GetClassNameProp).never();
}

int TElement::GetSize() const { return ClassType().instanceSize; }

int TElement::GetWholeSize()
{
    NewVisitMark();
    return CountWholeSize();
}

int TElement::CountWholeSize()
{
    ID = CurrentVisitMark();
    return GetSize();
}

QString TElement::GetName() const { return ClassName(); }
void TElement::SetName(const QString&) { }

TEntity* TElement::GetOwnerEntity(int) const { return nullptr; }
void TElement::PutOwner(int, TEntity*) { }

TElement* TElement::CreateEnvelope()
{
    TElement* e = ClassType().createZero();
    e->SetName(QStringLiteral("Obálka: ") + GetName());
    return e;
}

void TElement::HandleMessage(TKavraMessage*&, bool&) { }

void TElement::OwnersHandleMessage(TKavraMessage*& message, bool& handled)
{
    for (int i = 0; i < GetOwnersCount() && !handled; ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (!owner) continue;
        try {
            owner->HandleMessage(message, handled);
        } catch (const std::exception&) {
            dx::ui::ui().message(QString::number(message ? message->Message : 0), dx::ui::MessageKind::Error);
        }
    }
    handled = true;
}

void TElement::SendMsg(int message, TElement* receiver, TElement* data, bool)
{
    auto* m = new TKavraMessage();
    m->CreateAll(message, this, receiver, data, false);
    m->Send();
}

void TElement::PostMsg(int message, TElement* receiver, TElement* data, bool)
{
    auto* m = new TKavraMessage();
    m->CreateAll(message, this, receiver, data, false);
    m->Post();
}

void TElement::SendMsgToOwners(int message, TElement* data, bool killData)
{
    for (int i = 0; i < GetOwnersCount(); ++i) SendMsg(message, GetOwnerEntity(i), data, killData);
}

void TElement::PostMsgToOwners(int message, TElement* data, bool killData)
{
    for (int i = 0; i < GetOwnersCount(); ++i) PostMsg(message, GetOwnerEntity(i), data, killData);
}

void TElement::PostTextMsg(int message, const QString& text, TElement* receiver)
{
    auto* m = new TKavraTextMessage();
    m->CreateAll(message, this, receiver, nullptr, false);
    m->Text = text;
    m->Post();
}

void TElement::PostTextMsgToOwners(int message, const QString& text)
{
    for (int i = 0; i < GetOwnersCount(); ++i) PostTextMsg(message, text, GetOwnerEntity(i));
}

void TElement::AddOwner(TEntity*) { }
void TElement::RemoveOwner(TEntity*) { }
bool TElement::IsMyOwner(const TEntity*) const { return false; }
TEntity* TElement::FindOwnerClass(TElementClass) const { return nullptr; }
TEntity* TElement::FindOwnerName(const QString&) const { return nullptr; }

TElement* TElement::FindClassInOwners(TElementClass cls)
{
    if (InheritsFrom(cls)) return this;
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* o = GetOwnerEntity(i);
        if (!o) continue;
        if (TElement* r = o->FindClassInOwners(cls)) return r;
    }
    return nullptr;
}

TElement* TElement::FindClassWithOwnerInOwners(TElementClass cls, const TEntity* owner)
{
    if (InheritsFrom(cls) && IsMyOwner(owner)) return this;
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* o = GetOwnerEntity(i);
        if (!o) continue;
        if (TElement* r = o->FindClassWithOwnerInOwners(cls, owner)) return r;
    }
    return nullptr;
}

TElement* TElement::FindFirstClassWithOwnerInOwners(TElementClass cls, const TEntity* owner)
{
    if (InheritsFrom(cls)) return IsMyOwner(owner) ? this : nullptr;
    for (int i = 0; i < GetOwnersCount(); ++i) {
        TEntity* o = GetOwnerEntity(i);
        if (!o) continue;
        if (TElement* r = o->FindFirstClassWithOwnerInOwners(cls, owner)) return r;
    }
    return nullptr;
}

bool TElement::IsPossibleToFree()
{
    const int n = GetOwnersCount();
    if (n <= 1) return true;
    for (int i = 0; i < n; ++i) {
        TEntity* o = GetOwnerEntity(i);
        if (!o || !o->CanFreeElement(this)) return false;
    }
    return true;
}

void TElement::ResetID()
{
    NewVisitMark();
    ResetIDs();
}

void TElement::ResetIDs() { ID = CurrentVisitMark(); }

// Properties by name: the text forms of published properties.
bool TElement::HasPropertyByName(const QString& name) { return FindPublishedPropIndex(this, name) >= 0; }

QString TElement::GetPropertyStringByName(const QString& name) { return GetPublishedPropText(this, name); }

void TElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    SetPublishedPropText(this, name, value);
}

double TElement::GetPropertyFloatByName(const QString& name)
{
    return TextToFloat(GetPropertyStringByName(name));
}

void TElement::SetPropertyFloatByName(const QString& name, double value)
{
    SetPropertyStringByName(name, FormatGeneralFloat(value));
}

qint32 TElement::GetPropertyLongIntByName(const QString& name)
{
    try {
        return qint32(ParseIntText(GetPropertyStringByName(name)));
    } catch (const std::exception&) {
        return 0;
    }
}

void TElement::SetPropertyLongIntByName(const QString& name, qint32 value)
{
    SetPropertyStringByName(name, QString::number(value));
}

qint32 TElement::GetPropertyIntByName(const QString& name) { return GetPropertyLongIntByName(name); }

void TElement::SetPropertyIntByName(const QString& name, qint32 value)
{
    SetPropertyLongIntByName(name, value);
}

bool TElement::GetPropertyBooleanByName(const QString& name)
{
    return TextToBool(GetPropertyStringByName(name));
}

void TElement::SetPropertyBooleanByName(const QString& name, bool value)
{
    SetPropertyStringByName(name, BoolToText(value));
}

// ---------------------------------------------------------------- TYouShallNotPass

KAVRA_IMPLEMENT(TYouShallNotPass, "Element")
