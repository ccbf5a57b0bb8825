/*
 * Keeps a tree of rules that decides which renderer draws an element. A rule answers either for
 * one element or for a class with its descendants, holds its renderer as a child, and a class rule
 * also holds a list of narrower rules. Placing a rule sorts it into this tree, and a lookup
 * descends from the script, preferring the narrower rule and, among equals, the later one. The
 * script is itself the outermost class rule, keeps one list of rules for each pass, and is driven
 * through properties that create, find or change one actual rule and leave an error code behind.
 */
#include "gis/render/interpretscript.h"

#include "core/model/registry.h"
#include "gis/render/interpret.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

namespace {
const char* const kUnit = "InterpretScript";

// Null stands for both an empty and an unregistered name; the script's setters turn it into
// errClass.
TElementClass RegisteredClass(const QString& name) { return name.isEmpty() ? nullptr : GetKavraClass(name); }

// A rule nested in a rule of the same class was given before it (placing a
// class rule moves the older one under it) and is overridden by it: its own
// renderer no longer answers, the rules nested in it still do.
// The script's own renderer is only the fallback: a rule for all elements
// nested in the script is no such rule.
bool Superseded(const TISClass* owner, const TISInstance* item)
{
    auto* c = dynamic_cast<const TISClass*>(item);
    return c && c->ElementClass() == owner->ElementClass() && !dynamic_cast<const TInterpretScript*>(owner);
}
}  // namespace

// ---------------------------------------------------------------- TISInstance

KAVRA_IMPLEMENT(TISInstance, kUnit)

void TISInstance::DescribeClass(TClassBuilder<TISInstance>& b)
{
    b.prop("Interpret", &TISInstance::Interpret, &TISInstance::SetInterpret).never();
    // A reference: written as the element's number when the element comes
    // earlier in the same file (the map saved with its script), so that a
    // loaded rule answers for the loaded element.
    b.prop("Element", &TISInstance::Element, &TISInstance::SetElement);
}

// The renderer is not kept in a field but looked up among the children each time, so one that
// arrives through AddElement counts as well.
TInterpret* TISInstance::Interpret() const { return FindChild<TInterpret>(); }

// Replaces the renderer so that the rule has one at most. Giving the same renderer again must
// return early, or it would be freed and then added. The name is refreshed by AddElement, or
// directly when the renderer is only taken away.
void TISInstance::SetInterpret(TInterpret* interpret)
{
    TInterpret* old = Interpret();
    if (old == interpret) return;
    if (old) FreeElement(old);
    if (interpret)
        AddElement(interpret);
    else
        SetCombineName();
}

void TISInstance::AddElement(TElement* element)
{
    TOwnerEntity::AddElement(element);
    if (dynamic_cast<TInterpret*>(element)) SetCombineName();
}

void TISInstance::SetElement(TElement* element)
{
    m_element = ElementHandle(element);
    SetCombineName();
}

// Compares identity, and a rule without an element does not match a null argument.
bool TISInstance::ItsMyElement(TElement* element) const { return element && element == Element(); }

// Here the element's own class must be exactly cls; the class rule overrides this and accepts
// descendants too.
bool TISInstance::ItsMyClass(TElementClass cls) const
{
    TElement* e = Element();
    return e && cls && &e->ClassType() == cls;
}

TInterpret* TISInstance::InterpretForElement(TElement* element)
{
    return ItsMyElement(element) ? Interpret() : nullptr;
}

void TISInstance::Reset(TDevice* device)
{
    if (TInterpret* i = Interpret()) i->Reset(device);
}

void TISInstance::Close()
{
    if (TInterpret* i = Interpret()) i->Close();
}

QString TISInstance::InterpretName(const TInterpret* interpret)
{
    return interpret ? interpret->ClassType().name : QString();
}

// Builds a name such as "a(TAreaElement):TRectInterpret" from the element, its class and the
// renderer's class. Missing parts are left out, and when nothing is known the old name stays.
void TISInstance::SetCombineName()
{
    QString name;
    if (TElement* e = Element()) name = e->GetName() + "(" + e->ClassType().name + ")";
    const QString interpret = InterpretName(Interpret());
    if (!interpret.isEmpty()) name += ":" + interpret;
    if (!name.isEmpty()) SetName(name);
}

// ---------------------------------------------------------------- TISInstances

KAVRA_IMPLEMENT(TISInstances, kUnit)

TISInstance* TISInstances::Item(int index) { return ElementAs<TISInstance>(Get(index)); }

// ---------------------------------------------------------------- TISClass

KAVRA_IMPLEMENT(TISClass, kUnit)

void TISClass::DescribeClass(TClassBuilder<TISClass>& b)
{
    b.prop("ElementClassName", &TISClass::ElementClassName, &TISClass::SetElementClassName);
    // Reading this property creates the list when the rule has none yet, because it goes through
    // Instances.
    b.readOnly("Instances", [](TISClass* c) { return c->Instances(); }).never();
}

// Changes the class and the name but not the place in the tree. A rule that already has an owner
// must be taken out and placed again with NextClass, as SetActualClassName does.
void TISClass::SetElementClass(TElementClass cls)
{
    m_class = cls;
    SetCombineName();
}

QString TISClass::ElementClassName() const { return m_class ? m_class->name : QString(); }

void TISClass::SetElementClassName(const QString& name) { SetElementClass(RegisteredClass(name)); }

// Creates the list on first use. Code that only looks something up goes through InstancesIfAny
// instead, so that a lookup does not change the tree.
TISInstances* TISClass::Instances()
{
    if (TISInstances* list = InstancesIfAny()) return list;
    auto* list = new TISInstances();
    AddElement(list);
    return list;
}

TISInstances* TISClass::InstancesIfAny() const { return FindChild<TISInstances>(); }

bool TISClass::NoInstance() const
{
    TISInstances* list = InstancesIfAny();
    return !list || list->Count() == 0;
}

bool TISClass::ItsMyElement(TElement* element) const
{
    return element && m_class && element->ClassType().InheritsFrom(m_class);
}

bool TISClass::ItsMyClass(TElementClass cls) const { return cls && m_class && cls->InheritsFrom(m_class); }

// The return value tells whether a nested rule answered, and result tells with what. The two are
// separate because true with a null result is a valid answer: the element has a rule without a
// renderer, and the caller must not fall back to its own one.
bool TISClass::NestedInterpret(TElement* element, TInterpret*& result)
{
    TISInstances* list = InstancesIfAny();
    if (!list) return false;
    const int n = list->Count();
    // Each scan runs from the last rule back, so that of two rules for one
    // element or one class the later answers. A rule's answer stands even
    // when it is no renderer.
    for (int i = n - 1; i >= 0; --i) {
        // Class rules are left to the next scan, so a rule for this very element wins over any
        // class rule in the same list, wherever it stands.
        TISInstance* item = list->Item(i);
        if (item && !ElementAs<TISClass>(item) && item->ItsMyElement(element)) {
            result = item->Interpret();
            return true;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        auto* c = ElementAs<TISClass>(list->Item(i));
        if (c && !Superseded(this, c) && c->ItsMyElement(element)) {
            // The nested class rule answers in full: first its own nested rules, then its own
            // renderer.
            result = c->InterpretForElement(element);
            return true;
        }
    }
    // The rules nested in overridden rules of this class still count.
    for (int i = n - 1; i >= 0; --i) {
        auto* c = ElementAs<TISClass>(list->Item(i));
        // NestedInterpret is called rather than InterpretForElement, which leaves out the
        // overridden rule's own renderer. Its class equals that of this rule, which the element
        // has already passed, so it is not tested again.
        if (c && Superseded(this, c) && c->NestedInterpret(element, result)) return true;
    }
    return false;
}

// Suppose the script holds a rule for class A with renderer R, and nested in it a rule for element
// x with renderer S. Then x gets S, other elements of A get R, and the rest get the script's own
// renderer, which may be null.
TInterpret* TISClass::InterpretForElement(TElement* element)
{
    if (!ItsMyElement(element)) return nullptr;
    TInterpret* result = nullptr;
    if (NestedInterpret(element, result)) return result;
    return Interpret();
}

void TISClass::Reset(TDevice* device)
{
    // The rule's own renderer is prepared outside the try block, so its failure goes to the
    // caller. For a nested rule that caller is the loop below, one level up, which reports it and
    // goes on.
    TISInstance::Reset(device);
    TISInstances* list = InstancesIfAny();
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        TISInstance* item = list->Item(i);
        if (!item) continue;
        // One rule failing leaves the others ready.
        try {
            item->Reset(device);
        } catch (const std::exception& e) {
            dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        }
    }
}

void TISClass::Close()
{
    TISInstance::Close();
    if (TISInstances* list = InstancesIfAny())
        for (int i = 0; i < list->Count(); ++i)
            if (TISInstance* item = list->Item(i)) item->Close();
}

void TISClass::SetCombineName()
{
    QString name;
    if (m_class) name = "(" + m_class->name + ")";
    const QString interpret = InterpretName(Interpret());
    if (!interpret.isEmpty()) name += ":" + interpret;
    if (!name.isEmpty()) SetName(name);
}

// Puts the rule into the deepest class rule that accepts its element, trying the later rules
// first. NoOwners tells whether a deeper call has already placed it and ends the loop. A rule that
// still has an owner on entry is therefore not moved.
void TISClass::NextInstance(TISInstance* rule)
{
    if (!rule) return;
    TISInstances* list = Instances();
    for (int i = list->Count() - 1; i >= 0 && rule->NoOwners(); --i) {
        auto* c = dynamic_cast<TISClass*>(list->Item(i));
        if (c && c != rule && c->ItsMyElement(rule->Element())) c->NextInstance(rule);
    }
    // No class rule took it, so it belongs directly in this list.
    if (rule->NoOwners()) list->AddElement(rule);
}

// Places a class rule and regroups its neighbours: rules it covers move under it, and a rule that
// covers it takes it in. For example, a new rule for a base class collects the existing rules for
// its descendants and for single elements of them.
void TISClass::NextClass(TISClass* rule)
{
    if (!rule) return;
    TISInstances* list = Instances();
    TElementClass cls = rule->ElementClass();
    // Running backwards keeps the remaining indexes valid when the current entry is removed.
    for (int i = list->Count() - 1; i >= 0; --i) {
        TISInstance* item = list->Item(i);
        if (!item || item == rule) continue;
        auto* c = dynamic_cast<TISClass*>(item);
        if (c) {
            // This test comes before the opposite one because two rules of the same class satisfy
            // both; the older one then goes under the newer, the arrangement Superseded relies on.
            if (c->ElementClass() && rule->ItsMyClass(c->ElementClass())) {
                list->RemoveElement(c);
                rule->AddInstance(c);
            } else if (cls && rule->NoOwners() && c->ItsMyClass(cls)) {
                c->NextClass(rule);
            }
        } else if (rule->ItsMyElement(item->Element())) {
            list->RemoveElement(item);
            rule->AddInstance(item);
        }
    }
    if (rule->NoOwners()) list->AddElement(rule);
}

// Appends without sorting; NextInstance and NextClass are the ones that look for the right place.
void TISClass::AddInstance(TISInstance* rule)
{
    if (rule) Instances()->AddElement(rule);
}

TISInstance* TISClass::GetInstance(int index)
{
    TISInstances* list = InstancesIfAny();
    return list && index >= 0 && index < list->Count() ? list->Item(index) : nullptr;
}

// Replaces the rule at an existing index; a null rule, an index out of range or the same rule
// changes nothing. The old rule is deleted only when no other owner holds it.
void TISClass::PutInstance(int index, TISInstance* rule)
{
    TISInstances* list = Instances();
    if (!rule || index < 0 || index >= list->Count() || list->Get(index) == rule) return;
    TElement* old = list->Get(index);
    list->RemoveElementIndex(index);
    list->InsertElement(index, rule);
    if (old && old->NoOwners()) delete old;
}

TISInstance* TISClass::CreateAndAddInstance(TElement* element, TInterpret* interpret)
{
    auto* rule = new TISInstance();
    // The element is set before the rule is placed, since NextInstance chooses the place by it.
    rule->SetElement(element);
    rule->SetInterpret(interpret);
    NextInstance(rule);
    return rule;
}

TISClass* TISClass::CreateAndAddClass(TElementClass cls, TInterpret* interpret)
{
    auto* rule = new TISClass();
    rule->SetElementClass(cls);
    rule->SetInterpret(interpret);
    NextClass(rule);
    return rule;
}

// ---------------------------------------------------------------- TInterpretScript

KAVRA_IMPLEMENT(TInterpretScript, kUnit)

TInterpretScript::TInterpretScript()
{
    // Everything in the model descends from this class, so the script accepts every element and
    // its own renderer is the last resort.
    m_class = &TElement::StaticClass();
    SetName(QStringLiteral("Interpret Script"));
}

void TInterpretScript::DescribeClass(TClassBuilder<TInterpretScript>& b)
{
    using S = TInterpretScript;
    b.prop("Error", &S::Error, &S::SetError).never();
    b.readOnly("IsError", &S::IsError).never();
    b.readOnly("ActualItem", &S::ActualItem).never();
    b.writeOnly("NoRect", &S::SetNoRect).never();
    b.prop("PassesCount", &S::PassesCount, &S::SetPassesCount).never();
    b.prop("Pass", &S::Pass, &S::SetPass).never();
    b.writeOnly("NewClassName", &S::SetNewClassName).never();
    // A class reaches a script as its name; one that names no registered
    // class (an empty one too) is no class: Error 2.
    b.writeOnly("NewClass", [](S* s, const QString& name) { s->SetNewClass(RegisteredClass(name)); }).never();
    b.writeOnly("NewElement", &S::SetNewElement).never();
    b.writeOnly("FindElement", &S::SetFindElement).never();
    b.writeOnly("FindClassName", &S::SetFindClassName).never();
    b.writeOnly("FindInterpretName", &S::SetFindInterpretName).never();
    b.prop("ActualElement", &S::ActualElement, &S::SetActualElement).never();
    b.prop("ActualClassName", &S::ActualClassName, &S::SetActualClassName).never();
    b.prop("ActualInterpret", &S::ActualInterpret, &S::SetActualInterpret).never();
    b.prop("ActualInterpretName", &S::ActualInterpretName, &S::SetActualInterpretName).never();
    b.writeOnly("DeleteActualItem", &S::SetDeleteActualItem).never();
}

// Passes are those children that are rule lists, numbered in their order; other children, such as
// the script's own renderer, are skipped. With children renderer, list, list, index 1 gives the
// third child. An index out of range gives null.
TISInstances* TInterpretScript::PassList(int index) const
{
    int k = 0;
    if (const TSuperList* children = List())
        for (TElement* e : *children)
            if (auto* pass = dynamic_cast<TISInstances*>(e)) {
                if (k == index) return pass;
                ++k;
            }
    return nullptr;
}

int TInterpretScript::PassesCount() const
{
    int k = 0;
    if (const TSuperList* children = List())
        for (TElement* e : *children)
            if (dynamic_cast<TISInstances*>(e)) ++k;
    return k;
}

void TInterpretScript::SetPassesCount(int count)
{
    int n = PassesCount();
    if (count < 0 || count == n) return;
    while (n > count) {
        // Passes go from the end, so those that remain keep their numbers.
        FreeElement(PassList(n - 1));
        --n;
    }
    while (n < count) {
        auto* pass = new TISInstances();
        // The number in the name is the index of the pass: growing from 1 to 3 adds "Pass 1" and
        // "Pass 2".
        pass->SetName(QStringLiteral("Pass %1").arg(n));
        AddElement(pass);
        ++n;
    }
    if (m_pass >= count) m_pass = 0;
    if (!ActualItem()) SetActual(nullptr);
}

// Chooses the pass whose rules are worked on, creating the first one when there is none. An index
// out of range sets errPass and selects pass 0.
void TInterpretScript::SetPass(int index)
{
    m_error = errNone;
    if (PassesCount() == 0) SetPassesCount(1);
    if (index < 0 || index >= PassesCount()) {
        m_error = errPass;
        index = 0;
    }
    m_pass = index;
}

TISInstances* TInterpretScript::InstancesIfAny() const { return PassList(m_pass); }

TISInstances* TInterpretScript::Instances()
{
    if (PassesCount() == 0) SetPassesCount(1);
    if (TISInstances* list = PassList(m_pass)) return list;
    m_pass = 0;
    return PassList(0);
}

// The script keeps this fixed name when its renderer changes, unlike the other rules.
void TInterpretScript::SetCombineName() { SetName(QStringLiteral("Interpret Script")); }

// The script itself stands for "no actual rule" when the handle leads to no rule. The result is
// thus not null, and callers compare it with this before they touch it.
TISInstance* TInterpretScript::ActualItem() const
{
    auto* item = dynamic_cast<TISInstance*>(ElementFromHandle(m_actual));
    return item ? item : const_cast<TInterpretScript*>(this);
}

// An empty name only clears the error, whereas the NewClass property treats it as an unknown
// class.
void TInterpretScript::SetNewClassName(const QString& name)
{
    m_error = errNone;
    if (name.isEmpty()) return;
    SetNewClass(RegisteredClass(name));
}

void TInterpretScript::SetNewClass(TElementClass cls)
{
    m_error = errNone;
    if (!cls) {
        m_error = errClass;
        return;
    }
    // The new rule becomes the actual one and has no renderer yet. Until it gets one, elements it
    // answers for have none, even if a broader rule could offer one.
    auto* rule = new TISClass();
    rule->SetElementClass(cls);
    SetActual(rule);
    NextClass(rule);
}

void TInterpretScript::SetNewElement(TElement* element)
{
    if (!element) return;
    auto* rule = new TISInstance();
    rule->SetElement(element);
    SetActual(rule);
    NextInstance(rule);
}

// A rule for the element in this list is returned at once. A hit deeper down is only remembered
// while the scan goes on, and a later one replaces it. Class rules that do not accept the element
// are not entered.
TISInstance* TInterpretScript::FindElementRule(TISClass* from, TElement* element)
{
    TISInstance* answer = nullptr;
    TISInstances* list = from->InstancesIfAny();
    if (!list) return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        TISInstance* item = list->Item(i);
        if (!item) continue;
        if (auto* c = dynamic_cast<TISClass*>(item)) {
            if (!c->ItsMyElement(element)) continue;
            if (TISInstance* found = FindElementRule(c, element)) answer = found;
        } else if (item->Element() == element) {
            return item;
        }
    }
    return answer;
}

void TInterpretScript::SetFindElement(TElement* element)
{
    m_error = errNone;
    TISInstance* found = element ? FindElementRule(this, element) : nullptr;
    if (!found) m_error = errNotFound;
    SetActual(found);
}

// Finds the closest class rule, not only an exact one: with a rule for A alone, asking for a
// descendant of A returns the rule for A. When nothing nested fits, the starting rule itself is
// the answer.
TISInstance* TInterpretScript::FindClassRule(TISClass* from, TElementClass cls)
{
    if (from->ElementClass() == cls || from->NoInstance()) return from;
    // The rule given last answers for its class: search from the end.
    TISInstances* list = from->InstancesIfAny();
    for (int i = list->Count() - 1; i >= 0; --i) {
        TISInstance* item = list->Item(i);
        // The exact type is compared, so rules for single elements are skipped and the static cast
        // below is valid.
        if (!item || &item->ClassType() != &TISClass::StaticClass()) continue;
        auto* c = static_cast<TISClass*>(item);
        if (!c->ItsMyClass(cls)) continue;
        TISInstance* found = FindClassRule(c, cls);
        // An overridden rule is no answer, a rule nested in it may be.
        if (!Superseded(from, c) || found != c) return found;
    }
    return from;
}

void TInterpretScript::SetFindClassName(const QString& name)
{
    m_error = errNone;
    TElementClass cls = RegisteredClass(name);
    if (!cls) {
        m_error = errClass;
        SetActual(nullptr);
        return;
    }
    TISInstance* found = FindClassRule(this, cls);
    // Getting the script back means that no class rule fits.
    if (found == this) {
        m_error = errNotFound;
        found = nullptr;
    }
    SetActual(found);
}

// Searches depth first in list order, each rule before those nested in it, and ignores case. The
// script's own renderer is not looked at, because the search begins with the rules in the list.
TISInstance* TInterpretScript::FindByInterpretName(TISClass* from, const QString& name)
{
    TISInstances* list = from->InstancesIfAny();
    if (!list) return nullptr;
    for (int i = 0; i < list->Count(); ++i) {
        TISInstance* item = list->Item(i);
        if (!item) continue;
        if (TInterpret* r = item->Interpret())
            if (InterpretName(r).compare(name, Qt::CaseInsensitive) == 0) return item;
        if (auto* c = dynamic_cast<TISClass*>(item))
            if (TISInstance* found = FindByInterpretName(c, name)) return found;
    }
    return nullptr;
}

void TInterpretScript::SetFindInterpretName(const QString& name)
{
    m_error = errNone;
    TISInstance* found = FindByInterpretName(this, name);
    if (!found) m_error = errNotFound;
    SetActual(found);
}

TElement* TInterpretScript::ActualElement()
{
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return nullptr;
    }
    return item->Element();
}

// Detaches the rule from all its owners without deleting it. NextInstance and NextClass place only
// a rule without owners, so this must precede them when a rule moves. The break prevents an
// endless loop when the first owner is no entity.
void TInterpretScript::TakeOut(TISInstance* item)
{
    while (item->GetOwnersCount() > 0)
        if (TEntity* owner = item->GetOwnerEntity(0))
            owner->RemoveElement(item);
        else
            break;
}

void TInterpretScript::SetActualElement(TElement* element)
{
    m_error = errNone;
    if (!element) {
        m_error = errNilElement;
        return;
    }
    TISInstance* item = ActualItem();
    if (item == this || dynamic_cast<TISClass*>(item)) {
        m_error = errNoItem;
        return;
    }
    item->SetElement(element);
    // The place depends on the element, so after the change the rule is taken out and sorted in
    // anew.
    TakeOut(item);
    NextInstance(item);
}

QString TInterpretScript::ActualClassName()
{
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return QString();
    }
    auto* c = dynamic_cast<TISClass*>(item);
    // "NIL" marks a rule for a single element, while an empty string comes back when there is no
    // actual rule or its class is not set.
    return c ? c->ElementClassName() : QStringLiteral("NIL");
}

void TInterpretScript::SetActualClassName(const QString& name)
{
    m_error = errNone;
    auto* c = dynamic_cast<TISClass*>(ActualItem());
    // The script is a class rule too, so the cast succeeds when there is no actual rule; the
    // second test keeps the script's own class from being changed.
    if (!c || c == this) {
        m_error = errNoItem;
        return;
    }
    // The class is checked before the rule is touched, so an unknown name leaves it where it is.
    TElementClass cls = RegisteredClass(name);
    if (!cls) {
        m_error = errClass;
        return;
    }
    c->SetElementClass(cls);
    TakeOut(c);
    NextClass(c);
}

TInterpret* TInterpretScript::ActualInterpret()
{
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return nullptr;
    }
    return item->Interpret();
}

// Every renderer given through the script takes over the script's NoRect setting of that moment; a
// null one only removes the old renderer.
void TInterpretScript::GiveInterpret(TISInstance* item, TInterpret* interpret)
{
    item->SetInterpret(interpret);
    if (interpret) interpret->SetNoRect(m_noRect);
}

void TInterpretScript::SetActualInterpret(TInterpret* interpret)
{
    m_error = errNone;
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return;
    }
    GiveInterpret(item, interpret);
}

QString TInterpretScript::ActualInterpretName()
{
    m_error = errNone;
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return QString();
    }
    TInterpret* interpret = item->Interpret();
    if (!interpret) m_error = errNoInterpret;
    return InterpretName(interpret);
}

void TInterpretScript::SetActualInterpretName(const QString& name)
{
    m_error = errNone;
    TISInstance* item = ActualItem();
    if (item == this) {
        m_error = errNoItem;
        return;
    }
    TElementClass cls = RegisteredClass(name);
    TInterpret* interpret = nullptr;
    // The class must be registered, descend from TInterpret and have a create function.
    if (cls && cls->InheritsFrom(&TInterpret::StaticClass()) && cls->create)
        interpret = dynamic_cast<TInterpret*>(cls->create());
    if (!interpret) m_error = errClass;
    // This runs after a failed creation too: the rule then loses its previous renderer, and
    // errClass is set.
    GiveInterpret(item, interpret);
}

// Writing the property triggers the deletion, whatever the value. The rule leaves its owners
// first, so that no list keeps a pointer to it. The error ends as errNoItem because no rule is
// actual any more.
void TInterpretScript::SetDeleteActualItem(bool)
{
    TISInstance* item = ActualItem();
    if (item == this) return;
    TakeOut(item);
    delete item;
    SetActual(nullptr);
    m_error = errNoItem;
}

void TInterpretScript::SetNewClassAndInterpret(TElementClass cls, TInterpret* interpret)
{
    // With a registered class the new rule is now the actual one, which is how the next call finds
    // where the renderer goes.
    SetNewClass(cls);
    SetActualInterpret(interpret);
}

void RegisterInterpretScriptClasses()
{
    // Later calls return at once, so the classes are registered a single time however many callers
    // ask.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TISInstance>();
    RegisterKavraClass<TISInstances>();
    RegisterKavraClass<TISClass>();
    RegisterKavraClass<TInterpretScript>();
}
