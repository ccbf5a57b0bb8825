/*
 * Implements the procedures with which scripts create, run, free, find, copy, reorder and edit
 * elements. A procedure takes its subject from Input and its arguments from the properties
 * published in DescribeClass, and DoIt leaves the outcome in Output, in a Result string or in the
 * subject itself. NumberToPropertyName gives the argument properties their positions, and
 * classNamed turns a class name into a registered class. The freeing procedures and TDoIt may
 * destroy the very objects they work with, so they check for running scripts or look handles up
 * again before going on. Registration at the end makes the classes known by name.
 */
#include "gis/procedures/elementprocs.h"

#include "core/model/registry.h"
#include "core/tools/technology.h"
#include "core/values/values.h"
#include "platform/errors/exception.h"
#include "script/line/commandline.h"

#include <QSet>

KAVRA_IMPLEMENT(TCreateElement, "ElementProcs")
KAVRA_IMPLEMENT(TCreate, "ElementProcs")
KAVRA_IMPLEMENT(TFindOrCreateElement, "ElementProcs")
KAVRA_IMPLEMENT(TCreateTool, "ElementProcs")
KAVRA_IMPLEMENT(TDoIt, "ElementProcs")
KAVRA_IMPLEMENT(TFree, "ElementProcs")
KAVRA_IMPLEMENT(TFreeAll, "ElementProcs")
KAVRA_IMPLEMENT(TAddElement, "ElementProcs")
KAVRA_IMPLEMENT(TFindOwnerByClass, "ElementProcs")
KAVRA_IMPLEMENT(TFindOwnerByName, "ElementProcs")
KAVRA_IMPLEMENT(TFindElementByName, "ElementProcs")
KAVRA_IMPLEMENT(TFindElementByClass, "ElementProcs")
KAVRA_IMPLEMENT(TFindElementByProperty, "ElementProcs")
KAVRA_IMPLEMENT(TFindClassInOwnersWithOwner, "ElementProcs")
KAVRA_IMPLEMENT(TIsMyOwner, "ElementProcs")
KAVRA_IMPLEMENT(TCreateElementCopy, "ElementProcs")
KAVRA_IMPLEMENT(TMoveElement, "ElementProcs")
KAVRA_IMPLEMENT(TGetPropertyStringByName, "ElementProcs")
KAVRA_IMPLEMENT(TSetPropertyStringByName, "ElementProcs")
KAVRA_IMPLEMENT(TInc, "ElementProcs")

namespace {

// The name at a position counted from 0, or an empty string outside the list: with two names,
// number 1 gives the second and number 2 gives nothing.
QString nameAt(int number, std::initializer_list<const char*> names)
{
    if (number < 0 || number >= int(names.size())) return QString();
    return QString::fromLatin1(names.begin()[number]);
}

// Whether the element is outer or lies inside it (outer is one of its
// owners, or an owner of an owner ...).
bool liesIn(TElement* element, const TElement* outer)
{
    // An element may have several owners, and two paths upwards can meet in the same one.
    // Remembering the owners seen keeps each from being queued twice and ends the search even if
    // the owners form a ring.
    QSet<const TElement*> seen;
    std::vector<TElement*> todo {element};
    while (!todo.empty()) {
        TElement* x = todo.back();
        todo.pop_back();
        // Tested before the owners are looked at, so an element counts as lying in itself. The
        // starting element must not be null, since it is used without a check.
        if (x == outer) return true;
        for (int i = 0; i < x->GetOwnersCount(); ++i) {
            TEntity* o = x->GetOwnerEntity(i);
            if (o && !seen.contains(o)) {
                seen.insert(o);
                todo.push_back(o);
            }
        }
    }
    return false;
}

// A registered class by its name, letter case ignored; like the commands of
// the interpreter, the name may leave out the leading "T".
TElementClass classNamed(const QString& name)
{
    // Without this test an empty name would go on to the second lookup and ask for a class called
    // just "T".
    if (name.isEmpty()) return nullptr;
    // The name as given is tried first, so the prefix is added only when that fails: "TFree" is
    // found at once, "Free" by the second lookup as "TFree".
    if (TElementClass cls = GetKavraClass(name)) return cls;
    return GetKavraClass(QLatin1Char('T') + name);
}

// Never returns, so the callers need no return after it. They call it before changing anything,
// which leaves their input and output as they were. The message says that an object in which a
// script is running cannot be freed.
[[noreturn]] void refuseFree()
{
    throw Exception(QStringLiteral("Nelze uvolnit objekt, ve kterém běží skript"));
}

}  // namespace

// ---- creating ----

void TCreateElement::DescribeClass(TClassBuilder<TCreateElement>& b)
{
    b.prop(
        "NameOfClass", [](TCreateElement* t) { return t->NameOfClass; },
        [](TCreateElement* t, const QString& v) { t->NameOfClass = v; });
    b.prop(
        "ElementName", [](TCreateElement* t) { return t->ElementName; },
        [](TCreateElement* t, const QString& v) { t->ElementName = v; });
}

// The names must match those published in DescribeClass. Their order is the numbering, so a new
// argument belongs at the end; inserting one earlier would shift the meaning of the later numbers.
QString TCreateElement::NumberToPropertyName(int number)
{
    return nameAt(number, {"NameOfClass", "ElementName"});
}

// Returns null for an unknown class, which the callers check. The new element has a name but no
// owner; the caller decides whether it is added anywhere.
TElement* TCreateElement::MakeElement() const
{
    TElementClass cls = classNamed(NameOfClass);
    if (!cls) return nullptr;
    TElement* e = cls->create();
    e->SetName(ElementName);
    return e;
}

void TCreateElement::DoIt()
{
    // The entity is checked before the element is made, so a wrong input creates nothing that
    // would be left without an owner. Such an early return leaves Output as it was.
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    TElement* e = MakeElement();
    if (!e) return;
    entity->AddElement(e);
    SetOutput(e);
}

// Differs from TCreateElement in that the input is not looked at and the element is added to no
// entity; it is only handed out through Output.
void TCreate::DoIt()
{
    if (TElement* e = MakeElement()) SetOutput(e);
}

void TFindOrCreateElement::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    TElementClass cls = classNamed(NameOfClass);
    if (!cls) return;
    // Search and creation are both left to the entity, so MakeElement is not used here and an
    // element that already fits is not doubled.
    SetOutput(entity->FindOrCreateElementName(cls, ElementName));
}

void TCreateTool::DescribeClass(TClassBuilder<TCreateTool>& b)
{
    b.prop(
        "NameOfTool", [](TCreateTool* t) { return t->NameOfTool; },
        [](TCreateTool* t, const QString& v) { t->NameOfTool = v; });
    b.prop(
        "ElementName", [](TCreateTool* t) { return t->ElementName; },
        [](TCreateTool* t, const QString& v) { t->ElementName = v; });
}

QString TCreateTool::NumberToPropertyName(int number)
{
    return nameAt(number, {"NameOfTool", "ElementName"});
}

void TCreateTool::DoIt()
{
    auto* technology = dynamic_cast<TTechnology*>(Input());
    if (!technology) return;
    TElementClass cls = classNamed(NameOfTool);
    // The class is checked before an object is created, so naming a class that is no tool leaves
    // nothing behind to free.
    if (!cls || !cls->InheritsFrom(&TTool::StaticClass())) return;
    auto* tool = dynamic_cast<TTool*>(cls->create());
    if (!tool) return;
    tool->SetName(ElementName);
    // The name is set before the technology receives the tool, so the tool never appears there
    // unnamed.
    technology->AddTool(tool);
    SetOutput(tool);
}

// ---- running and freeing ----

void TDoIt::DoIt()
{
    auto* tool = dynamic_cast<TTool*>(Input());
    // A procedure given itself as input would call its own DoIt without end.
    if (!tool || tool == this) return;
    // The handles are taken before the run, because afterwards neither pointer may be followed
    // until it is known that its object still exists.
    const quint32 handle = ElementHandle(tool);
    const quint32 self = ElementHandle(this);
    tool->DoIt();
    // The tool may have freed itself, or what holds this procedure.
    if (ElementFromHandle(self) != this) return;
    // The tool is looked up again by its handle. If it is gone, Output stays unchanged; otherwise
    // the tool's own output is passed on, so a script can continue with it.
    if (auto* same = dynamic_cast<TTool*>(ElementFromHandle(handle))) SetOutput(same->Output());
}

void TFree::DoIt()
{
    TElement* in = Input();
    if (!in) return;
    // Freeing a running script, or what holds one, would pull the ground
    // from under it.
    if (HoldsRunningScript(in, true)) refuseFree();
    // Deleting the input would here delete the object whose method is running; the call does
    // nothing instead.
    if (in == this) return;
    // Both links are cleared while this object surely still exists. After the delete it may be
    // gone itself, and the links could not be reset any more.
    SetInput(nullptr);
    SetOutput(nullptr);
    // The input may hold this procedure: nothing of it is touched after.
    delete in;
}

void TFreeAll::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    // The flag is false here and true in TFree: there the input itself is deleted, here the entity
    // stays and only its content goes.
    if (HoldsRunningScript(entity, false)) refuseFree();
    // The output may be one of the elements about to be freed, so it is dropped first. The input
    // can stay, as the entity survives.
    SetOutput(nullptr);
    // The entity may hold this procedure: nothing of it is touched after.
    entity->FreeAll();
}

void TAddElement::DescribeClass(TClassBuilder<TAddElement>& b)
{
    // The property holds an element and not a text, so it goes through the getter and setter of
    // the class instead of plain field access.
    b.prop("ElementToAdd", &TAddElement::ElementToAdd, &TAddElement::SetElementToAdd);
}

QString TAddElement::NumberToPropertyName(int number) { return nameAt(number, {"ElementToAdd"}); }

void TAddElement::DoIt()
{
    // Example of a refused addition: a note lies in a layer and the layer in a map. Adding the map
    // to the layer makes liesIn climb from the layer to the map and find it, so nothing is added.
    auto* entity = dynamic_cast<TEntity*>(Input());
    TElement* e = ElementToAdd();
    if (!entity) return;
    // An entity never holds itself or one of its own owners: the tree
    // would hold a cycle that freeing it never leaves.
    if (e && !liesIn(entity, e)) entity->AddElement(e);
    // The element is passed on even when the addition was refused, so Output is no sign that the
    // entity now holds it.
    SetOutput(e);
}

// ---- finding ----

void TFindOwnerByClass::DescribeClass(TClassBuilder<TFindOwnerByClass>& b)
{
    b.prop(
        "OwnerClass", [](TFindOwnerByClass* t) { return t->OwnerClass; },
        [](TFindOwnerByClass* t, const QString& v) { t->OwnerClass = v; });
}

QString TFindOwnerByClass::NumberToPropertyName(int number) { return nameAt(number, {"OwnerClass"}); }

// A missing input or an unknown class name leaves the former Output in place; the same holds for
// the searches by name and by class below. A script that reuses the procedure can therefore still
// see an earlier result.
void TFindOwnerByClass::DoIt()
{
    TElement* in = Input();
    TElementClass cls = classNamed(OwnerClass);
    if (in && cls) SetOutput(in->FindOwnerClass(cls));
}

void TFindOwnerByName::DescribeClass(TClassBuilder<TFindOwnerByName>& b)
{
    b.prop(
        "OwnerName", [](TFindOwnerByName* t) { return t->OwnerName; },
        [](TFindOwnerByName* t, const QString& v) { t->OwnerName = v; });
}

QString TFindOwnerByName::NumberToPropertyName(int number) { return nameAt(number, {"OwnerName"}); }

void TFindOwnerByName::DoIt()
{
    if (TElement* in = Input()) SetOutput(in->FindOwnerName(OwnerName));
}

void TFindElementByName::DescribeClass(TClassBuilder<TFindElementByName>& b)
{
    b.prop(
        "ElementName", [](TFindElementByName* t) { return t->ElementName; },
        [](TFindElementByName* t, const QString& v) { t->ElementName = v; });
}

QString TFindElementByName::NumberToPropertyName(int number) { return nameAt(number, {"ElementName"}); }

void TFindElementByName::DoIt()
{
    if (auto* entity = dynamic_cast<TEntity*>(Input())) SetOutput(entity->FindElementName(ElementName));
}

void TFindElementByClass::DescribeClass(TClassBuilder<TFindElementByClass>& b)
{
    b.prop(
        "ClassOfElement", [](TFindElementByClass* t) { return t->ClassOfElement; },
        [](TFindElementByClass* t, const QString& v) { t->ClassOfElement = v; });
}

QString TFindElementByClass::NumberToPropertyName(int number) { return nameAt(number, {"ClassOfElement"}); }

// The class name is resolved on each run and not when the property is set, so ClassOfElement may
// be changed freely between runs.
void TFindElementByClass::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    TElementClass cls = classNamed(ClassOfElement);
    if (entity && cls) SetOutput(entity->FindElementClass(cls));
}

void TFindElementByProperty::DescribeClass(TClassBuilder<TFindElementByProperty>& b)
{
    b.prop(
        "PropertyName", [](TFindElementByProperty* t) { return t->PropertyName; },
        [](TFindElementByProperty* t, const QString& v) { t->PropertyName = v; });
    b.prop(
        "PropertyValue", [](TFindElementByProperty* t) { return t->PropertyValue; },
        [](TFindElementByProperty* t, const QString& v) { t->PropertyValue = v; });
}

QString TFindElementByProperty::NumberToPropertyName(int number)
{
    return nameAt(number, {"PropertyName", "PropertyValue"});
}

void TFindElementByProperty::DoIt()
{
    // Cleared first, so that a wrong input or two empty arguments give null and not the result of
    // an earlier run.
    SetOutput(nullptr);
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    // With both arguments the entity is searched for a property with that value. With only one,
    // whichever it is, that text is taken as an element name: an empty PropertyName and the
    // PropertyValue "buk" look for the element named "buk".
    const bool hasName = !PropertyName.isEmpty();
    const bool hasValue = !PropertyValue.isEmpty();
    if (hasName && hasValue)
        SetOutput(entity->FindElementByProperty(PropertyName, PropertyValue));
    else if (hasName || hasValue)
        SetOutput(entity->FindElementName(hasName ? PropertyName : PropertyValue));
}

void TFindClassInOwnersWithOwner::DescribeClass(TClassBuilder<TFindClassInOwnersWithOwner>& b)
{
    b.prop(
        "NameOfClass", [](TFindClassInOwnersWithOwner* t) { return t->NameOfClass; },
        [](TFindClassInOwnersWithOwner* t, const QString& v) { t->NameOfClass = v; });
    b.prop("anOwner", &TFindClassInOwnersWithOwner::anOwner, &TFindClassInOwnersWithOwner::SetAnOwner);
    b.prop(
        "aFirst", [](TFindClassInOwnersWithOwner* t) { return t->aFirst; },
        [](TFindClassInOwnersWithOwner* t, bool v) { t->aFirst = v; });
}

QString TFindClassInOwnersWithOwner::NumberToPropertyName(int number)
{
    return nameAt(number, {"NameOfClass", "anOwner", "aFirst"});
}

// Needs all three: the input whose owners are searched, the entity given as anOwner and a known
// class. If one is missing, Output is null. aFirst chooses between the two searches the element
// offers.
void TFindClassInOwnersWithOwner::DoIt()
{
    SetOutput(nullptr);
    TElement* in = Input();
    TEntity* owner = anOwner();
    TElementClass cls = classNamed(NameOfClass);
    if (!in || !owner || !cls) return;
    SetOutput(aFirst ? in->FindFirstClassWithOwnerInOwners(cls, owner)
                     : in->FindClassWithOwnerInOwners(cls, owner));
}

void TIsMyOwner::DescribeClass(TClassBuilder<TIsMyOwner>& b)
{
    b.prop("anEntity", &TIsMyOwner::anEntity, &TIsMyOwner::SetAnEntity);
}

QString TIsMyOwner::NumberToPropertyName(int number) { return nameAt(number, {"anEntity"}); }

void TIsMyOwner::DoIt()
{
    TElement* in = Input();
    TEntity* entity = anEntity();
    // The answer is a lower-case text and is never left empty: a missing input or entity gives
    // "false" just as a failed test does.
    Result = in && entity && in->IsMyOwner(entity) ? QStringLiteral("true") : QStringLiteral("false");
}

// ---- copying and moving ----

void TCreateElementCopy::DoIt()
{
    // The former output is let go before copying, so without an input the result is null. The copy
    // is not added to any entity here.
    SetOutput(nullptr);
    if (TElement* in = Input()) SetOutput(CloneElement(in));
}

void TMoveElement::DescribeClass(TClassBuilder<TMoveElement>& b)
{
    b.prop("anElement", &TMoveElement::anElement, &TMoveElement::SetAnElement);
    b.prop(
        "Where", [](TMoveElement* t) { return t->Where; },
        [](TMoveElement* t, const QString& v) { t->Where = v; });
    b.prop(
        "aNumber", [](TMoveElement* t) { return t->aNumber; },
        [](TMoveElement* t, qint32 v) { t->aNumber = v; });
}

QString TMoveElement::NumberToPropertyName(int number)
{
    return nameAt(number, {"anElement", "Where", "aNumber"});
}

// Works on anEntity and anIndex, which DoIt must have set. With five elements, index 1 and count
// 10, the target 11 is cut to the last index 4, and the exchanges 1-2, 2-3 and 3-4 follow.
// Exchanging neighbours keeps the order of the other elements. A negative count runs no exchange.
void TMoveElement::MoveDown(int count)
{
    const int last = anEntity->LastIndex();
    // Added in 64 bits, because a count near the upper limit of int would overflow when the index
    // is added.
    const qint64 target = qint64(anIndex) + count;
    const int end = target >= last ? last : int(target);
    for (int i = anIndex; i < end; ++i) anEntity->ExchangeElementsIndex(i, i + 1);
}

// The mirror of MoveDown, stopping at index 0: from index 3 with count 2 the target is 1, reached
// by the exchanges 3-2 and 2-1.
void TMoveElement::MoveUp(int count)
{
    const qint64 target = qint64(anIndex) - count;
    const int end = target <= 0 ? 0 : int(target);
    for (int i = anIndex; i > end; --i) anEntity->ExchangeElementsIndex(i, i - 1);
}

void TMoveElement::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    TElement* element = anElement();
    // The element must already belong to the entity; the procedure reorders and never adds.
    if (!entity || !element || !element->IsMyOwner(entity)) return;
    anEntity = entity;
    anIndex = entity->IndexOf(element);
    if (anIndex < 0) return;
    // A number left at 0 counts as one step, so a script may leave it out.
    const int number = aNumber == 0 ? 1 : aNumber;
    // Only the first letter matters, in either case: "Down", "down" and "d" mean the same, and an
    // empty text also moves down. A letter other than D, U, F and L changes nothing.
    const QChar letter = Where.isEmpty() ? QLatin1Char('D') : Where.at(0).toUpper();
    // Moving to the first or last place is a run of exchanges as well: the
    // element never leaves the entity, so no owner lets go of it.
    switch (letter.unicode()) {
    case u'D':
        MoveDown(number);
        break;
    case u'U':
        MoveUp(number);
        break;
    // Going up by its own index takes the element exactly to 0; the number argument is not used
    // for F and L.
    case u'F':
        MoveUp(anIndex);
        break;
    case u'L':
        MoveDown(entity->LastIndex() - anIndex);
        break;
    default:
        break;
    }
    anEntity = nullptr;
}

// ---- properties by name ----

void TGetPropertyStringByName::DescribeClass(TClassBuilder<TGetPropertyStringByName>& b)
{
    b.prop(
        "PropertyName", [](TGetPropertyStringByName* t) { return t->PropertyName; },
        [](TGetPropertyStringByName* t, const QString& v) { t->PropertyName = v; });
}

// There is one argument, so the same name is returned whatever the number, unlike nameAt, which
// answers only to valid positions.
QString TGetPropertyStringByName::NumberToPropertyName(int) { return QStringLiteral("PropertyName"); }

void TGetPropertyStringByName::DoIt()
{
    // Emptied first, so that a run without an input does not show the value of the run before.
    Result.clear();
    if (TElement* in = Input()) Result = in->GetPropertyStringByName(PropertyName);
}

void TSetPropertyStringByName::DescribeClass(TClassBuilder<TSetPropertyStringByName>& b)
{
    b.prop(
        "PropertyName", [](TSetPropertyStringByName* t) { return t->PropertyName; },
        [](TSetPropertyStringByName* t, const QString& v) { t->PropertyName = v; });
    b.prop(
        "PropertyValue", [](TSetPropertyStringByName* t) { return t->PropertyValue; },
        [](TSetPropertyStringByName* t, const QString& v) { t->PropertyValue = v; });
}

// Number 0 is the property name, and every number above it means the value, so 5 also gives
// PropertyValue; a negative number gives no name.
QString TSetPropertyStringByName::NumberToPropertyName(int number)
{
    if (number < 0) return QString();
    return number == 0 ? QStringLiteral("PropertyName") : QStringLiteral("PropertyValue");
}

void TSetPropertyStringByName::DoIt()
{
    if (TElement* in = Input()) in->SetPropertyStringByName(PropertyName, PropertyValue);
}

void TInc::DescribeClass(TClassBuilder<TInc>& b)
{
    b.prop(
        "IncValue", [](TInc* t) { return t->IncValue; }, [](TInc* t, qint32 v) { t->IncValue = v; });
}

QString TInc::NumberToPropertyName(int number) { return nameAt(number, {"IncValue"}); }

// Only an integer element is changed, and in place; other inputs are ignored. IncValue may be
// negative to count down. Adding 1 to 2147483647 gives -2147483648.
void TInc::DoIt()
{
    auto* counter = dynamic_cast<TIntegerElement*>(Input());
    if (!counter) return;
    // 32-bit arithmetic that wraps instead of overflowing.
    counter->SetAsInteger(qint32(quint32(counter->GetAsInteger()) + quint32(IncValue)));
}

// A new procedure needs a line here besides its KAVRA_IMPLEMENT above, because classes are looked
// up by name in the registry this fills.
void RegisterElementProcedureClasses()
{
    RegisterKavraClass<TCreateElement>();
    RegisterKavraClass<TCreate>();
    RegisterKavraClass<TFindOrCreateElement>();
    RegisterKavraClass<TCreateTool>();
    RegisterKavraClass<TDoIt>();
    RegisterKavraClass<TFree>();
    RegisterKavraClass<TFreeAll>();
    RegisterKavraClass<TAddElement>();
    RegisterKavraClass<TFindOwnerByClass>();
    RegisterKavraClass<TFindOwnerByName>();
    RegisterKavraClass<TFindElementByName>();
    RegisterKavraClass<TFindElementByClass>();
    RegisterKavraClass<TFindElementByProperty>();
    RegisterKavraClass<TFindClassInOwnersWithOwner>();
    RegisterKavraClass<TIsMyOwner>();
    RegisterKavraClass<TCreateElementCopy>();
    RegisterKavraClass<TMoveElement>();
    RegisterKavraClass<TGetPropertyStringByName>();
    RegisterKavraClass<TSetPropertyStringByName>();
    RegisterKavraClass<TInc>();
}
