// The script class registry: sorted insertion and lookup, creation by name,
// class entries with their property descriptions, bound instances and
// cloning.
#include "core/model/registry.h"
#include "core/model/messages.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <random>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// AddClass accepts duplicates, so the lookup comes first to avoid adding a second entry when an
// earlier test has already registered T. Tests can then run alone or in any order.
template <class T>
void EnsureRegistered()
{
    if (GetKavraClass(T::StaticClass().name) != &T::StaticClass()) RegisterKavraClass<T>();
}

// A class-typed property whose declared class is no element class.
class TRgOddProperty : public TOwnerEntity {
    KAVRA_CLASS(TRgOddProperty, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRgOddProperty>& b)
    {
        // The accessors handle a plain int, but asKind labels the property as class-typed, which
        // gives SelfCHeck something to report. OddNever differs only in its stored rule, so it
        // shows that unstored properties are passed over.
        b.prop("Odd", [](TRgOddProperty* o) { return o->odd; }, [](TRgOddProperty* o, int v) { o->odd = v; })
            .asKind(tkClass);
        b.prop("OddNever", [](TRgOddProperty* o) { return o->odd; }, [](TRgOddProperty* o, int v) { o->odd = v; })
            .asKind(tkClass)
            .never();
    }
    int odd = 0;
};
KAVRA_IMPLEMENT(TRgOddProperty, "RegistryTest")

QStringList EntryNames(TKavraClasses& reg)
{
    QStringList names;
    for (int i = 0; i < reg.Count(); ++i) names << reg.Get(i)->Name();
    return names;
}

// Such an entry has a name but no element class, which is enough for the sorting tests. The name
// has to be set before AddKavraClass, because it decides the position.
TKavraClass* NamedEntry(const QString& name)
{
    auto* e = new TKavraClass();
    e->SetName(name);
    return e;
}

// Names registered in the given order end up in this order.
struct InsertionCase {
    const char* label;
    QStringList inserted;
    QStringList expected;
};

// GoogleTest finds this by argument lookup and prints the label when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const InsertionCase& c, std::ostream* os) { *os << c.label; }

class RegistryInsertion : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(RegistryInsertion, KeepsEntriesSortedIgnoringCase)
{
    const InsertionCase& c = GetParam();
    TKavraClasses reg;
    for (const QString& n : c.inserted) {
        TKavraClass* e = NamedEntry(n);
        reg.AddKavraClass(e);
        EXPECT_EQ(reg.ActualClass, e);
    }
    EXPECT_EQ(EntryNames(reg), c.expected);
    // Registration numbers follow the order of registration, not of sorting.
    for (int i = 0; i < reg.Count(); ++i) {
        // A fresh registry numbers from 0, so the ID is also an index into the inserted list. For
        // "front", m, p and a get 0, 1 and 2, and the sorted order a, m, p reads back as 2, 0, 1.
        const int number = reg.Get(i)->ID;
        EXPECT_EQ(c.inserted.at(number), reg.Get(i)->Name());
    }
}

// The cases steer insertions through the different exits of Search: before the first entry, behind
// the last, a single existing entry, the bisection, and a hit at the last, first or a middle
// entry. In "equalInTheMiddle", C meets c at index 1 on the first halving and is placed at 2.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryInsertion,
    ::testing::Values(
        InsertionCase{"front", {"m", "p", "a"}, {"a", "m", "p"}},
        InsertionCase{"back", {"m", "a", "z"}, {"a", "m", "z"}},
        InsertionCase{"secondOfTwo", {"b", "a"}, {"a", "b"}},
        InsertionCase{"middleByBisection", {"a", "z", "k", "d", "s", "f", "b"}, {"a", "b", "d", "f", "k", "s", "z"}},
        InsertionCase{"caseIgnored", {"TEntity", "tbase", "TCount", "Tdog"}, {"tbase", "TCount", "Tdog", "TEntity"}},
        InsertionCase{"equalAfterLast", {"a", "b", "B"}, {"a", "b", "B"}},
        InsertionCase{"equalAfterFirst", {"a", "b", "c", "A"}, {"a", "A", "b", "c"}},
        InsertionCase{"equalInTheMiddle", {"a", "c", "e", "g", "C"}, {"a", "c", "C", "e", "g"}}),
    [](const ::testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.label); });

TEST(Registry, ManyNamesInRandomOrderStaySortedAndAreFound)
{
    QStringList names;
    // The letter repeats after 26 names, but the number keeps every name unique: 0, 26 and 52 give
    // TAClass0, TAClass26 and TAClass52. That is why the order check below can demand strictly
    // less.
    for (int i = 0; i < 60; ++i) names << QStringLiteral("T%1Class").arg(QChar(u'A' + i % 26)) + QString::number(i);
    // A fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::shuffle(names.begin(), names.end(), rng);
    TKavraClasses reg;
    for (const QString& n : names) reg.AddKavraClass(NamedEntry(n));
    ASSERT_EQ(reg.Count(), names.size());
    for (int i = 1; i < reg.Count(); ++i)
        EXPECT_LT(reg.Get(i - 1)->Name().compare(reg.Get(i)->Name(), Qt::CaseInsensitive), 0) << i;
    for (const QString& n : names) {
        // Asking in lower case shows that lookup ignores case just as the sorting does.
        TKavraClass* found = reg.GetKavraClassByName(n.toLower());
        ASSERT_NE(found, nullptr) << n.toStdString();
        EXPECT_EQ(found->Name(), n);
        EXPECT_EQ(reg.ActualClass, found);
    }
    TKavraClass* before = reg.ActualClass;
    // These misses leave Search at different places: the empty name, A, T and TAClass sort before
    // the first entry, TZZZ behind the last, and TMClass12x falls between neighbours after the
    // bisection.
    for (const char* missing : {"", "A", "T", "TZZZ", "TAClass", "TMClass12x"})
        EXPECT_EQ(reg.GetKavraClassByName(missing), nullptr) << missing;
    EXPECT_EQ(reg.ActualClass, before);  // a failed lookup leaves it
}

TEST(Registry, AddClassDescribesTheClass)
{
    TKavraClasses reg;
    // The flag is switched off between registrations to show that it acts per AddClass call: the
    // first two entries get property children and TStringEntity gets none. The null class is
    // ignored and adds no entry.
    reg.ShowPropertiesFlag = true;
    reg.AddClass(&TEntity::StaticClass());
    reg.AddClass(&TElement::StaticClass());
    reg.ShowPropertiesFlag = false;
    reg.AddClass(&TStringEntity::StaticClass());
    reg.AddClass(nullptr);
    EXPECT_EQ(EntryNames(reg), QStringList({"TElement", "TEntity", "TStringEntity"}));

    TKavraClass* entity = reg.GetKavraClassByName("TENTITY");
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->ElementClass(), &TEntity::StaticClass());
    // TEntity was registered first and so has number 0, although it sorts behind TElement.
    EXPECT_EQ(entity->ID, 0);
    EXPECT_EQ(reg.GetClass("telement"), &TElement::StaticClass());
    EXPECT_EQ(reg.GetKavraClassByName("TElement")->ID, 1);
    // Shown properties are child elements named after the properties.
    ASSERT_EQ(entity->Count(), entity->PropCount());
    // Children stand in the order of the property list, so one position serves both the child
    // elements and the position queries.
    for (int i = 0; i < entity->Count(); ++i) EXPECT_EQ(entity->Get(i)->Name(), entity->GetPropertyName(i));
    EXPECT_EQ(reg.GetKavraClassByName("TStringEntity")->Count(), 0);
    EXPECT_EQ(entity->GetPropertyStringByName("AncestorClassName"), "TElement");
    EXPECT_EQ(entity->GetPropertyStringByName("ElementClassName"), "TEntity");
    EXPECT_EQ(entity->GetPropertyStringByName("Unit_Name"), "Element");
    EXPECT_TRUE(entity->IsClassName("tentity"));
    // The registry's own published flags.
    EXPECT_EQ(reg.GetPropertyStringByName("ShowProperties"), "False");
    // Writing this flag is accepted but changes nothing: its setter discards the value and its
    // getter returns false.
    reg.SetPropertyBooleanByName("SortByName", true);
    EXPECT_EQ(reg.GetPropertyStringByName("SortByName"), "False");
    // Where GetClass would return null for an unknown name, FindClass throws.
    EXPECT_THROW(reg.FindClass("TNothing"), EClassNotFound);
}

TEST(Registry, GlobalLookupIgnoresCase)
{
    EnsureRegistered<TEntity>();
    EnsureRegistered<TElement>();
    ASSERT_NE(KavraClasses(), nullptr);
    for (const char* n : {"tentity", "TENTITY", "TEntity"}) EXPECT_EQ(GetKavraClass(n), &TEntity::StaticClass()) << n;
    EXPECT_EQ(FindKavraClass("telement"), &TElement::StaticClass());
    // The lookup just above was the latest successful one, so ActualClass now points at the
    // TElement entry.
    EXPECT_EQ(KavraClasses()->ActualClass->ElementClass(), &TElement::StaticClass());
    EXPECT_EQ(GetKavraClass("Entity"), nullptr);  // no "T" retry here
}

TEST(Registry, FindKavraClassRaisesClassNotFound)
{
    // With at least one class registered the global registry exists, so the exception comes from
    // the failed search and not from the branch for a missing registry.
    EnsureRegistered<TElement>();
    try {
        FindKavraClass("Nothing");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Caught as the base class to read the message through it; the cast below then proves the
        // concrete type.
        EXPECT_EQ(e.Message(), QString::fromUtf8("Kavra nenašel třídu Nothing"));
        EXPECT_NE(dynamic_cast<const EClassNotFound*>(&e), nullptr);
    }
}

TEST(Registry, CreateRegisteredElementRetriesWithT)
{
    EnsureRegistered<TEntity>();
    EnsureRegistered<TStringEntity>();
    // The headless interface has to be in place before the calls, because CreateRegisteredElement
    // reports a failure through the current user interface and the test reads the recorded
    // messages.
    HeadlessUi ui;
    ScopedUi scope(ui);

    // "Entity" is not registered, so the second lookup with the added T finds TEntity. The
    // lower-case name further down already starts with t and is found at once.
    std::unique_ptr<TElement> a(CreateRegisteredElement("Entity"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(&a->ClassType(), &TEntity::StaticClass());
    EXPECT_EQ(a->ID, -1);  // made by the virtual constructor
    std::unique_ptr<TElement> b(CreateRegisteredElement("tstringentity"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(&b->ClassType(), &TStringEntity::StaticClass());
    // A first lookup that misses is not reported as long as the retry succeeds.
    EXPECT_TRUE(ui.interactions().empty());

    // The message puts a T before whatever was asked for, even if the name already has one:
    // TNothing is shown as TTNothing, and an empty name as a lone T.
    const struct {
        const char* asked;
        const char* shown;
    } missing[] = {{"Nothing", "Neregistrovaný element: TNothing"},
                   {"TNothing", "Neregistrovaný element: TTNothing"},
                   {"", "Neregistrovaný element: T"}};
    for (const auto& m : missing) {
        // Without clearing, messages from earlier rounds would add up and the count of one would
        // fail from the second round on.
        ui.clear();
        EXPECT_EQ(CreateRegisteredElement(m.asked), nullptr) << m.asked;
        const auto shown = ui.interactions(Interaction::Kind::Message);
        ASSERT_EQ(shown.size(), 1u) << m.asked;
        EXPECT_EQ(shown[0].text, QString::fromUtf8(m.shown));
        EXPECT_EQ(shown[0].messageKind, dx::ui::MessageKind::Error);
    }
}

TEST(ClassEntry, RootClassHasSixPropertiesAtFixedPositions)
{
    TKavraClass entry;
    entry.SetElementClass(&TElement::StaticClass());
    EXPECT_EQ(entry.Name(), "TElement");
    ASSERT_EQ(entry.PropCount(), 6);
    // Property access goes by position, so a property added to TElement or moved within it shows
    // up here first.
    const QStringList names = {"ID", "Name", "OwnersCount", "Size", "WholeSize", "_ClassName"};
    const TTypeKind kinds[] = {tkInteger, tkUString, tkInteger, tkInteger, tkInteger, tkUString};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entry.GetPropertyName(i), names[i]);
        EXPECT_EQ(entry.GetPropertyTypeKind(i), kinds[i]) << i;
        EXPECT_EQ(entry.PropertyIndex(names[i].toLower()), i);
    }
    EXPECT_EQ(entry.PropertyIndex("name"), 1);
    EXPECT_EQ(entry.PropertyIndex("nothing"), -1);
    // Position 6 is one past the end and -1 lies before the start; GetPropInfo gives null for
    // both, and the queries answer with an empty name or tkUnknown.
    EXPECT_EQ(entry.GetPropertyName(6), QString());
    EXPECT_EQ(entry.GetPropertyTypeKind(-1), tkUnknown);
    EXPECT_EQ(entry.GetPropertyStringByName("AncestorClassName"), QString());
    EXPECT_EQ(entry.GetPropertyIntByName("PropCount"), 6);

    // Access of the positions.
    EXPECT_FALSE(entry.GetPropertyIsReadOnly(0));
    EXPECT_TRUE(entry.GetPropertyIsReadOnly(2));
    EXPECT_TRUE(entry.GetPropertyIsReadOrWriteOnly(5));
    EXPECT_FALSE(entry.GetPropertyIsReadOrWriteOnly(1));
    EXPECT_TRUE(entry.GetPropertyIsReadOnly(9));  // no such position
    EXPECT_TRUE(entry.GetPropertyIsWriteOnly(9));

    TKavraClass entity;
    entity.SetElementClass(&TEntity::StaticClass());
    const int next = entity.PropertyIndex("NextElement");
    // The six root properties keep positions 0 to 5 in the derived class, so its own first
    // property follows at 6.
    EXPECT_EQ(next, 6);
    EXPECT_TRUE(entity.GetPropertyIsWriteOnly(next));
    EXPECT_FALSE(entity.GetPropertyIsReadOnly(next));
    EXPECT_EQ(entity.GetPropertyTypeKind(next), tkClass);
    EXPECT_EQ(entity.GetPropertyClass(next), &TElement::StaticClass());
    // Position 0 is the integer ID, and a property that is not class-typed has no class to report.
    EXPECT_EQ(entity.GetPropertyClass(0), nullptr);

    // Writing none drops the description.
    entity.SetElementClass(nullptr);
    EXPECT_EQ(entity.PropCount(), 0);
    EXPECT_EQ(entity.PropertyIndex("ID"), -1);
    EXPECT_EQ(entity.GetPropertyStringByName("ElementClassName"), QString());
}

TEST(ClassEntry, StoredRuleOnTheClassAndOnABoundInstance)
{
    TKavraClass root;
    // An entry without a class has no list at all, which is a different case from a bad position
    // in an existing list.
    EXPECT_TRUE(root.GetPropertyStored(0));  // no list: stored
    root.SetElementClass(&TElement::StaticClass());
    EXPECT_FALSE(root.GetPropertyStored(0));  // ID: never
    EXPECT_TRUE(root.GetPropertyStored(1));   // Name: decided per object
    EXPECT_FALSE(root.GetPropertyStored(3));  // Size: never

    TKavraInstance inst;
    EXPECT_FALSE(inst.GetPropertyStored(1));  // nothing bound
    TElement plain;
    inst.SetInstance(&plain);
    EXPECT_EQ(inst.Name(), "TElement");
    // The class entry said true for this same property. The bound instance asks the object, and a
    // plain TElement has no name to store.
    EXPECT_FALSE(inst.GetPropertyStored(1));
    TNameElement named;
    inst.SetInstance(&named);
    EXPECT_EQ(inst.Name(), "TNameElement");
    EXPECT_FALSE(inst.GetPropertyStored(1));  // no name stored yet
    named.SetName("Porost");
    // The binding has not changed since the last check; the rule is evaluated on each call, so it
    // sees the new name immediately.
    EXPECT_TRUE(inst.GetPropertyStored(1));
    EXPECT_FALSE(inst.GetPropertyStored(0));
    inst.SetInstance(nullptr);
    // Unbinding also drops the property list, so positions found earlier no longer lead to
    // anything.
    EXPECT_EQ(inst.PropCount(), 0);
    EXPECT_FALSE(inst.GetPropertyStored(1));
}

TEST(ClassEntry, BoundInstanceReadsAndWritesByPosition)
{
    TStringEntity s;
    TKavraInstance inst;
    inst.SetInstance(&s);
    // The position is looked up by name because it depends on the class bound.
    const int value = inst.PropertyIndex("Value");
    inst.SetPropertyValue(value, TPropValue(QStringLiteral("abc")));
    EXPECT_EQ(s.Value(), "abc");
    TPropValue v;
    ASSERT_TRUE(inst.GetPropertyValue(value, v));
    EXPECT_EQ(PropValueString(v), "abc");

    // Read-only: not written; write-only: the holder stays.
    inst.SetPropertyValue(inst.PropertyIndex("Count"), TPropValue(qint64(5)));
    // The write was refused silently: SetPropertyValue returns nothing, so a caller who must know
    // has to check the property's access first.
    EXPECT_EQ(s.Count(), 0);
    TPropValue holder(qint64(99));
    EXPECT_FALSE(inst.GetPropertyValue(inst.PropertyIndex("NextElement"), holder));
    EXPECT_EQ(PropValueOrdinal(holder), 99);
    EXPECT_FALSE(inst.GetPropertyValue(99, holder));
    // A class-typed property through its native value.
    TOwnerElement child;
    // Writing NextElement appends a child instead of replacing a value, as the check on the first
    // child shows.
    inst.SetPropertyValue(inst.PropertyIndex("NextElement"), TPropValue(static_cast<TElement*>(&child)));
    EXPECT_EQ(s.Get(0), &child);
    // The child is a local declared after s and is destroyed before it, so it has to be detached
    // first or s would be left holding a dangling pointer.
    s.RemoveElement(&child);
}

TEST(ClassEntry, SelfCheckReportsStoredClassPropertiesThatAreNoElements)
{
    std::vector<QString> texts;
    // The hook must be set before SelfCHeck posts anything. It keeps only protocol texts without a
    // receiver, marks every message as handled and deletes it, since nobody else will process it.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        TKavraMessage* m = w.lParam;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m); t && t->Message == tm_AddToProtocol && !t->Receiver())
            texts.push_back(t->Text);
        handled = true;
        delete m;
    });
    TKavraClass entry;
    // All three class-typed properties lead to elements, so this first check must add no text. The
    // single text expected at the end therefore belongs to the second class.
    entry.SetElementClass(&TKavraMessage::StaticClass());  // Sender, Receiver, Data: elements
    entry.SelfCHeck();
    entry.SetElementClass(&TRgOddProperty::StaticClass());
    entry.SelfCHeck();
    // Messages are posted, not delivered directly, so the queue has to run while the hook is still
    // set. The hook is removed afterwards because it refers to the local list.
    QCoreApplication::processEvents();
    SetApplicationMessageHook(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "TRgOddProperty property \"Odd\" is not Element");
}

TEST(ClassEntry, ShownPropertyReportsItsKind)
{
    TKavraClass entry;
    entry.SetElementClass(&TStringEntity::StaticClass());
    entry.ShowProperties();
    entry.ShowProperties();  // again: the old children go first
    // A count equal to the number of properties proves that the second call replaced the children
    // and did not append to them.
    ASSERT_EQ(entry.Count(), entry.PropCount());
    auto* value = dynamic_cast<TKavraClassProperty*>(entry.FindElementName("Value"));
    ASSERT_NE(value, nullptr);
    // The kind is published as text, by the name of its enumerator.
    EXPECT_EQ(value->GetPropertyStringByName("TypeKind"), "tkUString");
    EXPECT_EQ(value->GetPropertyIntByName("PropIndex"), 0);
    value->SetPropertyStringByName("LostTypeKind", "tkInteger");
    EXPECT_EQ(value->TypeKind(), tkUString);  // only a lost property answers its lost kind
    value->SetPropertyBooleanByName("LostProperty", true);
    EXPECT_EQ(value->GetPropertyStringByName("TypeKind"), "tkInteger");
    TKavraClassProperty unbound;
    EXPECT_EQ(unbound.TypeKind(), tkUnknown);
}

TEST(CloneElement, StringEntityGetsNameAndValueButNoChildrenOrOwners)
{
    TOwnerEntity owner;
    auto* s = new TStringEntity();
    s->SetName("Druh");
    s->SetValue("abc");
    s->AddElement(new TStringEntity());
    // The original gets an owner and a child so that the zero counts on the copy mean something.
    owner.AddElement(s);

    // The caller owns the clone, which belongs to no other element yet.
    std::unique_ptr<TElement> copy(CloneElement(s));
    auto* c = dynamic_cast<TStringEntity*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, s);
    EXPECT_EQ(c->Name(), "Druh");
    EXPECT_TRUE(c->StoreName());
    EXPECT_EQ(c->Value(), "abc");
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(c->GetOwnersCount(), 0);
    EXPECT_EQ(c->ID, -1);  // ID is never stored, so never copied

    // Without a stored name the copy has none either.
    TStringEntity unnamed;
    // The stored rule for Name is false on an unnamed object, so the copy loop skips it and does
    // not write a default name into the clone.
    std::unique_ptr<TElement> c2(CloneElement(&unnamed));
    EXPECT_FALSE(c2->StoreName());
    EXPECT_EQ(CloneElement(nullptr), nullptr);
    TKavraInstance empty;
    EXPECT_EQ(empty.CreateInstanceCopy(), nullptr);
}

TEST(CloneElement, ClassTypedPropertiesShareTheReferencedElement)
{
    TElement sender, receiver;
    auto* data = new TElement();
    // The handle allows asking later whether the object still exists without touching a pointer
    // that may be dangling.
    const quint32 hData = ElementHandle(data);
    TKavraMessage m;
    m.CreateAll(12, &sender, &receiver, data, false);
    // With this flag a message frees its data when it is destroyed. The flag is copied too, so
    // both messages would claim the same element.
    m.KillData = true;
    {
        // The inner scope ends the copy's life before the original's, which makes the copy the one
        // that frees the data.
        std::unique_ptr<TElement> copy(CloneElement(&m));
        auto* c = dynamic_cast<TKavraMessage*>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Message, 12);
        EXPECT_EQ(c->Sender(), &sender);
        EXPECT_EQ(c->Receiver(), &receiver);
        // Same address, not merely equal content: cloning does not go deeper than the element
        // itself.
        EXPECT_EQ(c->Data(), data);
        EXPECT_DOUBLE_EQ(c->Time, m.Time);
        EXPECT_TRUE(c->KillData);
    }
    // The copy freed the shared data; the original now finds none to free.
    EXPECT_EQ(ElementFromHandle(hData), nullptr);
    EXPECT_EQ(m.Data(), nullptr);
}

} // namespace

TEST(Registry, AnOwnerLettingGoNeverFreesTheProcessRegistry)
{
    // Registers without checking first, so TEntity may now have two entries. The lookup at the end
    // still gives the same class whichever entry it meets.
    RegisterKavraClass(&TEntity::StaticClass());
    TKavraClasses* registry = KavraClasses();
    TOwnerEntity holder;
    holder.AddElement(registry);
    holder.FreeElement(registry);  // detached, not freed
    EXPECT_EQ(KavraClasses(), registry);
    // The registry survives but the ownership link is gone, so it can be added to the holder again
    // for the second round.
    EXPECT_FALSE(registry->IsMyOwner(&holder));
    holder.AddElement(registry);
    // FreeAll has to respect the same refusal as FreeElement. Had the registry been destroyed, its
    // destructor would have cleared the global pointer and the lookup below would return null.
    holder.FreeAll();
    EXPECT_EQ(GetKavraClass(QStringLiteral("tentity")), &TEntity::StaticClass());
}
