/*
 * Keeps child lists in order and sorts existing ones, both through one binary search,
 * FindSortedPosition. The sorted entities use it to choose the slot of a new child and again to
 * find a child by key, so it relies on the children being in order already. The TSortElements
 * tools build an ordered working list with the same search, taking the order from CompareElements,
 * and then write it back over the slots of their Input. TSortedEntity::AddElements adds many
 * elements to several entities and works out the order once for those with the same children.
 */
#include "core/tools/sorting.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"

#include <algorithm>

namespace {
const char* const kUnit = "Sorting";

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Values that are neither less nor greater count as equal, which includes a pair with a NaN in it.
template <class T>
int CompareNumbers(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A hole in a child list reads like a missing property.
QString PropText(TElement* e, const QString& name) { return e ? e->GetPropertyStringByName(name) : QString(); }
qint32 PropInt(TElement* e, const QString& name) { return e ? e->GetPropertyIntByName(name) : 0; }

// CompareTextLocale of texts folded already.
int CompareFoldedLocale(const QString& a, const QString& b) { return Sign(QString::localeAwareCompare(a, b)); }
} // namespace

// Folding first makes "Ab" and "aB" equal, so names that differ only in case count as the same
// name in the searches below.
int CompareTextLocale(const QString& a, const QString& b)
{
    return CompareFoldedLocale(a.toCaseFolded(), b.toCaseFolded());
}

// compare(i) gives the sign of the key against item i, and the items must be in ascending order
// under it. The result is the index of an equal item, or -1. insertIndex is the slot for a new
// item, with -1 meaning append, so an empty list gives -1 for both.
int FindSortedPosition(int count, const std::function<int(int)>& compare, int& insertIndex)
{
    insertIndex = -1;
    if (count <= 0) return -1;
    // Trying the last item first lets additions that arrive in order finish after one comparison.
    int c = compare(count - 1);
    if (c > 0) return -1;
    if (c == 0) return count - 1;
    if (count == 1) {
        insertIndex = 0;
        return -1;
    }
    c = compare(0);
    if (c < 0) {
        insertIndex = 0;
        return -1;
    }
    if (c == 0) {
        insertIndex = 1;
        return 0;
    }
    // From here on item lo is below the key and item hi above it. For 25 in 10, 20, 30, 40 the
    // middles 1 and 2 narrow lo and hi from 0 and 3 to 1 and 2, so 25 goes in at 2.
    int lo = 0;
    int hi = count - 1;
    while (hi - lo >= 2) {
        const int mid = lo + (hi - lo) / 2;
        c = compare(mid);
        if (c == 0) {
            // The slot is right after the match, not after the whole run of equals: for b in a, b,
            // b, b, c the middle is 2 and the slot 3, ahead of the last b.
            insertIndex = mid + 1;
            return mid;
        }
        if (c > 0) lo = mid;
        else hi = mid;
    }
    insertIndex = hi;
    return -1;
}

// ---------------------------------------------------------------- TCustomSortedEntity

KAVRA_IMPLEMENT(TCustomSortedEntity, kUnit)

int TCustomSortedEntity::FindIndex(const QString& key, int& insertIndex)
{
    return FindSortedPosition(
        Count(), [&](int i) { return Compare(key, Get(i)); }, insertIndex);
}

int TCustomSortedEntity::Compare(const QString& key, TElement* child)
{
    return CompareTextLocale(key, child ? child->GetName() : QString());
}

// ---------------------------------------------------------------- TSortedByPropertyEntity

KAVRA_IMPLEMENT(TSortedByPropertyEntity, kUnit)

void TSortedByPropertyEntity::DescribeClass(TClassBuilder<TSortedByPropertyEntity>& b)
{
    // Setting the name does not reorder children already listed, and the search needs them in
    // order of this property, so it belongs before the first addition.
    b.prop("PropertyName", [](TSortedByPropertyEntity* e) { return e->PropertyName; },
           [](TSortedByPropertyEntity* e, const QString& v) { e->PropertyName = v; });
}

void TSortedByPropertyEntity::AddElement(TElement* element)
{
    if (!element) return;
    int insertIndex = -1;
    // The returned index is ignored: an equal key does not stop the addition, it only puts the
    // child next to its equal.
    FindIndex(element->GetPropertyStringByName(PropertyName), insertIndex);
    if (insertIndex < 0) TCustomSortedEntity::AddElement(element);
    else InsertElement(insertIndex, element);
}

int TSortedByPropertyEntity::Compare(const QString& key, TElement* child)
{
    return CompareTextLocale(key, child ? child->GetPropertyStringByName(PropertyName) : QString());
}

// When several children share the key, the result is the one the search meets first, which need
// not be the first in the list.
TElement* TSortedByPropertyEntity::FindElementByProperty(const QString& key)
{
    int insertIndex = -1;
    const int i = FindIndex(key, insertIndex);
    return i >= 0 ? Get(i) : nullptr;
}

// ---------------------------------------------------------------- TSortedEntity

KAVRA_IMPLEMENT(TSortedEntity, kUnit)

void TSortedEntity::DescribeClass(TClassBuilder<TSortedEntity>& b)
{
    b.prop("NoDuplicates", [](TSortedEntity* e) { return e->NoDuplicates; },
           [](TSortedEntity* e, bool v) { e->NoDuplicates = v; });
}

void TSortedEntity::AddElement(TElement* element)
{
    if (!element) return;
    // This looks for the same object, not the same name; two elements with equal names are both
    // kept.
    if (NoDuplicates && IndexOf(element) >= 0) return;
    // Counts additions, not positions. It comes after the checks above, so a refused element uses
    // up no number.
    element->ID = m_added++;
    const QString name = element->GetName();
    int insertIndex = -1;
    FindSortedPosition(
        Count(), [&](int i) {
            TElement* child = Get(i);
            return CompareTextLocale(name, child ? child->GetName() : QString());
        },
        insertIndex);
    if (insertIndex < 0) TOwnerEntity::AddElement(element);
    else InsertElement(insertIndex, element);
}

TElement* TSortedEntity::FindElementName(const QString& name)
{
    int insertIndex = -1;
    // The comparison has to match the one in AddElement, or the search would turn to the wrong
    // half of the list.
    const int i = FindSortedPosition(
        Count(), [&](int k) {
            TElement* child = Get(k);
            return CompareTextLocale(name, child ? child->GetName() : QString());
        },
        insertIndex);
    return i >= 0 ? Get(i) : nullptr;
}

// Adds the elements in turn to each distinct target and returns those added to the first one. Null
// targets and null elements are skipped. With noSameName an element is left out when the target
// already holds its name, including a name added earlier in the same call.
std::vector<TElement*> TSortedEntity::AddElements(
    const std::vector<TSortedEntity*>& into, const std::vector<TElement*>& elements, bool noSameName)
{
    std::vector<TSortedEntity*> targets;
    for (TSortedEntity* e : into)
        if (e && std::find(targets.begin(), targets.end(), e) == targets.end()) targets.push_back(e);
    if (targets.empty()) return {};
    TSortedEntity* first = targets.front();
    const int n = first->Count();
    std::vector<TElement*> children;
    children.reserve(size_t(n));
    for (int i = 0; i < n; ++i) children.push_back(first->Get(i));
    // Entities holding other children (or another NoDuplicates) are done
    // on their own, in their turn.
    const bool noDuplicates = first->NoDuplicates;
    std::vector<bool> alike;
    for (TSortedEntity* t : targets) {
        bool same = t->Count() == n && t->NoDuplicates == noDuplicates;
        // Alike means the same child objects in the same slots; only then does the order worked
        // out for the first target hold for this one too.
        for (int i = 0; same && i < n; ++i) same = t->Get(i) == children[size_t(i)];
        alike.push_back(same);
    }

    // The new order, as the additions one after the other make it, with
    // every name folded once.
    struct Item {
        QString key;
        TElement* element;
    };
    std::vector<Item> order;
    order.reserve(children.size() + elements.size());
    for (TElement* c : children) order.push_back({c ? c->GetName().toCaseFolded() : QString(), c});
    std::vector<TElement*> added;
    added.reserve(elements.size());
    for (TElement* e : elements) {
        if (!e) continue;
        // The order grows with each accepted element, so this also catches an element given twice
        // in the same call.
        if (noDuplicates
            && std::any_of(order.begin(), order.end(), [e](const Item& item) { return item.element == e; }))
            continue;
        const QString key = e->GetName().toCaseFolded();
        int insertIndex = -1;
        const int found = FindSortedPosition(
            int(order.size()), [&](int i) { return CompareFoldedLocale(key, order[size_t(i)].key); },
            insertIndex);
        if (noSameName && found >= 0) continue;
        order.insert(insertIndex < 0 ? order.end() : order.begin() + insertIndex, Item {key, e});
        added.push_back(e);
    }
    std::vector<TElement*> answer = added;
    for (size_t k = 0; k < targets.size(); ++k) {
        TSortedEntity* t = targets[k];
        // Only the exact class takes the shared path, since a derived class may place or refuse
        // elements differently.
        if (&t->ClassType() != &TSortedEntity::StaticClass()) {
            // A class of its own adds and finds its own way.
            if (k == 0) answer.clear();
            for (TElement* e : elements)
                if (e && !(noSameName && t->FindElementName(e->GetName()))) {
                    t->AddElement(e);
                    if (k == 0) answer.push_back(e);
                }
            continue;
        }
        if (!alike[k]) {
            // In the inner call t is the first target and so matches itself, which ends the
            // recursion after one level.
            AddElements({t}, elements, noSameName);
            continue;
        }
        // Each target numbers from its own counter, so an element added to several ends with the
        // ID given by the last.
        for (TElement* e : added) e->ID = t->m_added++;
        TSuperList& l = t->list();
        // The list is rewritten directly, without AddElement, so the owner link is made separately
        // below, and only for the added elements.
        l.Clear();
        for (const Item& item : order) l.Add(item.element);
        for (TElement* e : added) e->AddOwner(t);
    }
    return answer;
}

// ---------------------------------------------------------------- TSortElements

KAVRA_IMPLEMENT(TSortElements, kUnit)

void TSortElements::DescribeClass(TClassBuilder<TSortElements>& b)
{
    b.prop("PropertyName", [](TSortElements* t) { return t->PropertyName; },
           [](TSortElements* t, const QString& v) { t->PropertyName = v; });
    b.prop("PropertyName1", [](TSortElements* t) { return t->PropertyName1; },
           [](TSortElements* t, const QString& v) { t->PropertyName1 = v; });
    b.prop("Down", [](TSortElements* t) { return t->Down; }, [](TSortElements* t, bool v) { t->Down = v; });
}

// A constant 1 places each child after the last, so without an override the order stays as it was,
// or is reversed with Down.
int TSortElements::CompareElements(TElement*, TElement*) { return 1; }

QString TSortElements::NumberToPropertyName(int number)
{
    // Tested first, so Down wins if DownPropertyNumber answers 0 or 1.
    if (number == DownPropertyNumber()) return QStringLiteral("Down");
    if (number == 0) return QStringLiteral("PropertyName");
    if (number == 1) return QStringLiteral("PropertyName1");
    return QString();
}

TQuickEntity* TSortElements::WorkList()
{
    auto* work = dynamic_cast<TQuickEntity*>(ElementFromHandle(m_work));
    if (!work) {
        work = new TQuickEntity();
        // As an element of the tool the list stays for later runs. It is reached through its
        // handle, so a new one is made if the old one has been freed.
        AddElement(work);
        m_work = ElementHandle(work);
    }
    return work;
}

void TSortElements::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->NoElements() || input->Count() == 0) return;
    TQuickEntity* work = WorkList();
    work->Clear();
    try {
        const int n = input->Count();
        int holes = 0;
        for (int i = 0; i < n; ++i) {
            TElement* child = input->Get(i);
            if (!child) {  // the working list takes no holes; they go last
                ++holes;
                continue;
            }
            int insertIndex = -1;
            // Insertion by binary search: each child is compared with those already placed. Equal
            // children need not keep their input order, since a new one may land inside a run of
            // equals.
            FindSortedPosition(
                work->Count(), [&](int k) { return CompareElements(child, work->Get(k)); }, insertIndex);
            if (insertIndex < 0) work->AddElement(child);
            else work->InsertElement(insertIndex, child);
        }
        const int last = n - 1;
        // Each slot is written once, from the back with Down. For 3, hole, 1, 2 the working list
        // is 1, 2, 3, which gives 1, 2, 3, hole, or with Down hole, 3, 2, 1.
        for (int i = 0; i <= last; ++i) input->Put(Down ? last - i : i, i < n - holes ? work->Get(i) : nullptr);
    } catch (...) {
        // The working list must never free the input's children with the tool.
        work->Clear();
        throw;
    }
    work->Clear();
}

// ---------------------------------------------------------------- variants

KAVRA_IMPLEMENT(TSortElementsByString, kUnit)

int TSortElementsByString::CompareElements(TElement* e1, TElement* e2)
{
    return CompareTextLocale(PropText(e1, PropertyName), PropText(e2, PropertyName));
}

KAVRA_IMPLEMENT(TSortElementsByInteger, kUnit)

int TSortElementsByInteger::CompareElements(TElement* e1, TElement* e2)
{
    // Compared, not subtracted: values far apart must not overflow.
    return CompareNumbers(PropInt(e1, PropertyName), PropInt(e2, PropertyName));
}

KAVRA_IMPLEMENT(TSortElementsBy2Integers, kUnit)

int TSortElementsBy2Integers::CompareElements(TElement* e1, TElement* e2)
{
    const int c = CompareNumbers(PropInt(e1, PropertyName), PropInt(e2, PropertyName));
    // The second property only breaks ties: (1, 9) comes before (2, 0), and (1, 3) before (1, 9).
    if (c != 0) return c;
    return CompareNumbers(PropInt(e1, PropertyName1), PropInt(e2, PropertyName1));
}

KAVRA_IMPLEMENT(TSortElementsByFloat, kUnit)

int TSortElementsByFloat::CompareElements(TElement* e1, TElement* e2)
{
    // The property is read as text and parsed again at each comparison, so the order follows the
    // number and not the spelling.
    return CompareNumbers(TextToFloat(PropText(e1, PropertyName)), TextToFloat(PropText(e2, PropertyName)));
}

// ---------------------------------------------------------------- registration

void RegisterSortingClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The shared bases TCustomSortedEntity and TSortElements are not registered here, only the
    // classes that settle what to sort by.
    RegisterKavraClass<TSortedByPropertyEntity>();
    RegisterKavraClass<TSortedEntity>();
    RegisterKavraClass<TSortElementsByString>();
    RegisterKavraClass<TSortElementsByInteger>();
    RegisterKavraClass<TSortElementsBy2Integers>();
    RegisterKavraClass<TSortElementsByFloat>();
}
