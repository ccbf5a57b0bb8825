/*
 * Keeps a name-sorted directory of element classes, through which elements are created, copied and
 * inspected. RegisterKavraClass builds the process-wide registry on first use and hands it the
 * class; AddClass wraps that in an entry and inserts it where the binary Search says. Name lookups
 * use the same Search, so an entry must not be renamed once inserted. Entries answer property
 * questions by position from the class's own list, and a bound instance applies that list to one
 * object. Insertions and successful lookups both move ActualClass.
 */
#include "core/model/registry.h"

#include "core/model/messages.h"
#include "platform/ui/userinteraction.h"

EClassNotFound::EClassNotFound(const QString& name) : Exception(QStringLiteral("Kavra nenašel třídu ") + name)
{
}

// ---------------------------------------------------------------- TKavraClassProperty

KAVRA_IMPLEMENT(TKavraClassProperty, "ClassRegistry")

void TKavraClassProperty::DescribeClass(TClassBuilder<TKavraClassProperty>& b)
{
    b.prop(
        "PropIndex", [](TKavraClassProperty* p) { return p->PropIndex; },
        [](TKavraClassProperty* p, int v) { p->PropIndex = v; });
    b.readOnly("TypeKind", &TKavraClassProperty::TypeKind);
    b.prop(
        "LostTypeKind", [](TKavraClassProperty* p) { return p->LostTypeKind; },
        [](TKavraClassProperty* p, TTypeKind v) { p->LostTypeKind = v; });
    b.prop(
        "LostProperty", [](TKavraClassProperty* p) { return p->LostProperty; },
        [](TKavraClassProperty* p, bool v) { p->LostProperty = v; });
    b.prop(
        "TypeMishmash", [](TKavraClassProperty* p) { return p->TypeMishmash; },
        [](TKavraClassProperty* p, bool v) { p->TypeMishmash = v; });
}

TTypeKind TKavraClassProperty::TypeKind() const
{
    // The lost kind wins even while a descriptor is bound: with a tkUString property and
    // LostTypeKind set to tkInteger, the answer changes to tkInteger only once LostProperty is
    // set.
    if (LostProperty) return LostTypeKind;
    return m_prop ? m_prop->kind : tkUnknown;
}

// ---------------------------------------------------------------- TKavraClass

KAVRA_IMPLEMENT(TKavraClass, "ClassRegistry")

void TKavraClass::DescribeClass(TClassBuilder<TKavraClass>& b)
{
    b.readOnly("ElementClassName", &TKavraClass::ElementClassName);
    b.readOnly("AncestorClassName", &TKavraClass::AncestorClassName);
    b.readOnly("PropCount", &TKavraClass::PropCount);
    b.readOnly("Unit_Name", &TKavraClass::Unit_Name).never();
}

void TKavraClass::SetElementClass(TElementClass cls)
{
    // Cleared before the null test, so null leaves an entry without properties, though it keeps
    // the name of its former class. The entry only points at the class's list and owns no copy.
    m_props = nullptr;
    m_class = cls;
    if (!cls) return;
    SetName(cls->name);
    m_props = &cls->props;
}

bool TKavraClass::GetPropertyStored(int index)
{
    const TPropInfo* p = GetPropInfo(index);
    // Without a property list any position counts as stored; with one, an invalid position does
    // not. The rule is judged per class, so a property that depends on the object passes here.
    if (!m_props) return true;
    if (!p) return false;
    return p->stored != TStoredRule::Never;
}

void TKavraClass::ShowProperties()
{
    // Old children go first, so a repeated call does not double them. The new ones point at
    // descriptors inside the class's list, which must stay in place while they live.
    FreeAll();
    if (!m_props) return;
    for (const TPropInfo& p : *m_props) {
        auto* cp = new TKavraClassProperty();
        cp->SetName(p.name);
        cp->Bind(&p);
        AddElement(cp);
    }
}

// The first match wins, and the -1 for an unknown name can go straight into the position queries,
// since GetPropInfo turns it into null.
int TKavraClass::PropertyIndex(const QString& name) const
{
    if (!m_props) return -1;
    for (size_t i = 0; i < m_props->size(); ++i)
        if ((*m_props)[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TPropInfo* TKavraClass::GetPropInfo(int index) const
{
    if (!m_props || index < 0 || index >= int(m_props->size())) return nullptr;
    return &(*m_props)[size_t(index)];
}

QString TKavraClass::GetPropertyName(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    return p ? p->name : QString();
}

TTypeKind TKavraClass::GetPropertyTypeKind(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    return p ? p->kind : tkUnknown;
}

TElementClass TKavraClass::GetPropertyClass(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    return p && p->kind == tkClass ? p->DeclaredClass() : nullptr;
}

bool TKavraClass::GetPropertyIsReadOnly(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    // A missing position also answers true, here and in the two queries below, so true does not
    // prove that the property exists.
    return !p || !p->CanWrite();
}

bool TKavraClass::GetPropertyIsWriteOnly(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    return !p || !p->CanRead();
}

bool TKavraClass::GetPropertyIsReadOrWriteOnly(int index) const
{
    const TPropInfo* p = GetPropInfo(index);
    return !p || !p->CanRead() || !p->CanWrite();
}

bool TKavraClass::IsClassName(const QString& text) const
{
    return GetName().compare(text, Qt::CaseInsensitive) == 0;
}

void TKavraClass::SelfCHeck()
{
    if (!m_props) return;
    for (int i = 0; i < PropCount(); ++i) {
        const TPropInfo& p = (*m_props)[size_t(i)];
        // Properties with the Never rule are passed over, so a class-typed property outside
        // TElement is reported only if it could be stored.
        if (!GetPropertyStored(i) || p.kind != tkClass) continue;
        if (!p.DeclaredClass() || !p.DeclaredClass()->InheritsFrom(&TElement::StaticClass())) {
            PostTextMsg(tm_AddToProtocol,
                GetName() + QStringLiteral(" property \"") + p.name + QStringLiteral("\" is not Element"));
        }
    }
}

void SetProcessRegistryGone();

// ---------------------------------------------------------------- TKavraClasses

KAVRA_IMPLEMENT(TKavraClasses, "ClassRegistry")

void TKavraClasses::DescribeClass(TClassBuilder<TKavraClasses>& b)
{
    b.prop("ShowProperties", &TKavraClasses::GetShowProperties, &TKavraClasses::SetShowProperties);
    b.prop("SortByName", &TKavraClasses::GetSortByName, &TKavraClasses::SetSortByName);
}

TKavraClasses::~TKavraClasses()
{
    // A local registry leaves the global pointer alone. Once the process-wide one clears it,
    // lookups find no registry and the next registration builds a new one.
    if (KavraClasses() == this) SetProcessRegistryGone();
}

bool TKavraClasses::IsPossibleToFree() { return KavraClasses() != this && TOwnerEntity::IsPossibleToFree(); }

bool TKavraClasses::Search(const QString& name, int& index)
{
    const int n = Count();
    auto cmp = [&](int i) { return name.compare(Get(i)->GetName(), Qt::CaseInsensitive); };
    if (n == 0) {
        index = 0;
        return false;
    }
    // Comparing with the last entry first lets names registered in ascending order skip the
    // bisection.
    int c = cmp(n - 1);
    if (c > 0) {
        index = n;
        return false;
    }
    if (c == 0) {
        index = n - 1;
        return true;
    }
    if (n == 1) {
        index = 0;
        return false;
    }
    c = cmp(0);
    if (c < 0) {
        index = 0;
        return false;
    }
    if (c == 0) {
        index = 0;
        return true;
    }
    // Entry low sorts before the name and entry high after it; the loop keeps this true until they
    // are neighbours, and high is then the insertion position. In [a, d, k, z], a search for f
    // goes from (0, 3) to (1, 3) at d, then to (1, 2) at k, and gives 2.
    int low = 0, high = n - 1;
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        c = cmp(mid);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c > 0)
            low = mid;
        else
            high = mid;
    }
    index = high;
    return false;
}

void TKavraClasses::AddKavraClass(TKavraClass* entry)
{
    if (!entry) return;
    int index;
    // Duplicates are kept: an equal name goes right behind the entry found. The entry needs its
    // name before this call, because the position depends on it.
    if (Search(entry->GetName(), index)) ++index;
    InsertElement(index, entry);
    ActualClass = entry;
    entry->ID = m_nextNumber++;
}

namespace {

// A class entry's property children, made when something first asks for
// the entry's children: a start registers hundreds of classes of thousands
// of properties, and hardly any run looks at them as elements.
class TPropertyChildren : public TPackedChildren {
public:
    void Unpack(TEntity& owner) override { static_cast<TKavraClass&>(owner).ShowProperties(); }
};

}  // namespace

void TKavraClasses::AddClass(TElementClass cls)
{
    if (!cls) return;
    auto* entry = new TKavraClass();
    entry->SetElementClass(cls);
    entry->ID = m_nextNumber++;
    // The flag counts at the moment of registration; switching it later does not alter entries
    // already added.
    if (ShowPropertiesFlag && entry->PropCount() > 0)
        entry->SetPackedChildren(std::make_unique<TPropertyChildren>());
    int index;
    if (Search(entry->GetName(), index)) ++index;
    InsertElement(index, entry);
    ActualClass = entry;
}

TKavraClass* TKavraClasses::GetKavraClassByName(const QString& name)
{
    int index;
    if (!Search(name, index)) return nullptr;
    auto* entry = dynamic_cast<TKavraClass*>(Get(index));
    if (entry) ActualClass = entry;
    return entry;
}

TElementClass TKavraClasses::GetClass(const QString& name)
{
    TKavraClass* e = GetKavraClassByName(name);
    return e ? e->ElementClass() : nullptr;
}

TElementClass TKavraClasses::FindClass(const QString& name)
{
    TElementClass c = GetClass(name);
    if (!c) throw EClassNotFound(name);
    return c;
}

// ---------------------------------------------------------------- TKavraInstance

KAVRA_IMPLEMENT(TKavraInstance, "ClassRegistry")

void TKavraInstance::SetInstance(TElement* obj)
{
    // The object is held by plain pointer and must outlive the binding.
    m_instance = obj;
    SetElementClass(obj ? &obj->ClassType() : nullptr);
}

bool TKavraInstance::GetPropertyStored(int index)
{
    const TPropInfo* p = GetPropInfo(index);
    if (!m_instance || !p) return false;
    return p->IsStoredFor(m_instance);
}

bool TKavraInstance::GetPropertyValue(int index, TPropValue& value)
{
    const TPropInfo* p = GetPropInfo(index);
    if (!m_instance || !p || !p->CanRead()) return false;
    value = p->get(m_instance);
    return true;
}

void TKavraInstance::SetPropertyValue(int index, const TPropValue& value)
{
    const TPropInfo* p = GetPropInfo(index);
    if (!m_instance || !p || !p->CanWrite()) return;
    p->set(m_instance, value);
}

TElement* TKavraInstance::CreateInstanceCopy()
{
    if (!m_instance) return nullptr;
    TElement* copy = m_instance->ClassType().create();
    for (int i = 0; i < PropCount(); ++i) {
        const TPropInfo* p = GetPropInfo(i);
        // Skipped properties keep whatever value create() gave the copy. A class-typed value is
        // passed on as a pointer, so original and copy share that element.
        if (!p->CanRead() || !p->CanWrite() || !p->IsStoredFor(m_instance)) continue;
        p->set(copy, p->get(m_instance));
    }
    return copy;
}

// ---------------------------------------------------------------- process-wide

namespace {
TKavraClasses* g_registry = nullptr;
}

TKavraClasses* KavraClasses() { return g_registry; }

void SetProcessRegistryGone() { g_registry = nullptr; }

void RegisterKavraClass(TElementClass cls)
{
    if (!g_registry) {
        g_registry = new TKavraClasses();
        // Must come before AddClass, which reads the flag to decide whether the entry gets
        // property children.
        g_registry->ShowPropertiesFlag = true;
    }
    g_registry->AddClass(cls);
}

TElementClass GetKavraClass(const QString& name) { return g_registry ? g_registry->GetClass(name) : nullptr; }

TElementClass FindKavraClass(const QString& name)
{
    if (!g_registry) throw EClassNotFound(name);
    return g_registry->FindClass(name);
}

TElement* CreateRegisteredElement(const QString& name)
{
    try {
        TElementClass cls = GetKavraClass(name);
        if (!cls) cls = GetKavraClass(QStringLiteral("T") + name);
        if (!cls) {
            dx::ui::ui().message(
                QStringLiteral("Neregistrovaný element: T") + name, dx::ui::MessageKind::Error);
            return nullptr;
        }
        return cls->create();
    } catch (...) {
        // Any exception, even one thrown by create(), ends as null without a message from here.
        return nullptr;
    }
}

TElement* CloneElement(TElement* element)
{
    if (!element) return nullptr;
    TKavraInstance inst;
    inst.SetInstance(element);
    return inst.CreateInstanceCopy();
}
