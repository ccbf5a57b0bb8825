/*
 * Checks the by-name property containers, their small tables and the property browsers mostly
 * through their public calls, often by property name and text as a script would. The container
 * tests follow a value from a typed write through the child it creates to a read in another type.
 * The table tests share a fixture with two columns and two rows, and follow how the header decides
 * which cell a name reaches. The browser tests free or replace the watched object midway, so they
 * own it through smart pointers. The last test covers class registration.
 */
#include "core/values/dynprops.h"

#include "core/model/properties.h"
#include "core/model/registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// ---------------------------------------------------------------- dynamic properties

TEST(DynPropList, WritingANewNameAppendsAValueOfTheWrittenType)
{
    // One case per typed setter: the name it writes, the class of child it must create, and the
    // text that child gives back. The float case expects the full scientific form with its leading
    // blank, so a change in number formatting shows up here as well.
    struct Case {
        const char* name;
        std::function<void(TDynamicProperties&)> write;
        const char* className;
        const char* text;
    } cases[] = {
        {"s", [](TDynamicProperties& d) { d.SetPropertyStringByName("s", "abc"); }, "TStringElement", "abc"},
        {"f", [](TDynamicProperties& d) { d.SetPropertyFloatByName("f", 2.5); }, "TFloatElement",
         " 2.50000000000000E+0000"},
        {"i", [](TDynamicProperties& d) { d.SetPropertyLongIntByName("i", 5); }, "TIntegerElement", "5"},
        {"j", [](TDynamicProperties& d) { d.SetPropertyIntByName("j", -6); }, "TIntegerElement", "-6"},
        {"b", [](TDynamicProperties& d) { d.SetPropertyBooleanByName("b", true); }, "TBooleanElement", "true"},
    };
    // Each case gets a fresh list, so index 0 is the child just created. The ASSERT leaves the
    // whole test when the count is wrong, which keeps the following Get(0) from working on an
    // empty list.
    for (const Case& c : cases) {
        TDynamicProperties d;
        c.write(d);
        ASSERT_EQ(d.Count(), 1) << c.name;
        EXPECT_EQ(d.Get(0)->ClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(d.Get(0)->GetName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(d.HasPropertyByName(QString::fromLatin1(c.name)));
        EXPECT_EQ(d.GetPropertyStringByName(QString::fromLatin1(c.name)), QString::fromLatin1(c.text));
    }
}

// The setter's type matters only when the child is created. Later writes of another type are
// converted to the type the child already has, and reads convert the other way.
TEST(DynPropList, AnExistingValueKeepsItsType)
{
    TDynamicProperties d;
    d.SetPropertyLongIntByName("n", 5);
    TElement* n = d.Get(0);
    EXPECT_EQ(d.GetPropertyStringByName("n"), "5");
    // Names match without regard to letter case: "N" reaches the child "n". Comparing the pointer
    // as well as the count shows that the child was written in place and not replaced by a new
    // one.
    d.SetPropertyStringByName("N", "7");
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Get(0), n);
    EXPECT_EQ(d.GetPropertyIntByName("n"), 7);
    EXPECT_DOUBLE_EQ(d.GetPropertyFloatByName("n"), 7.0);
    EXPECT_TRUE(d.GetPropertyBooleanByName("n"));
    d.SetPropertyStringByName("n", "not a number");  // ignored by an integer
    EXPECT_EQ(d.GetPropertyIntByName("n"), 7);

    d.SetPropertyStringByName("s", "x");
    d.SetPropertyIntByName("s", 12);
    EXPECT_EQ(d.GetPropertyStringByName("s"), "12");
    EXPECT_EQ(d.Get(1)->ClassName(), "TStringElement");
    // A boolean written into a string child is stored as the text "FALSE", whereas a boolean child
    // in the first test reads back as "true" in lower case.
    d.SetPropertyBooleanByName("s", false);
    EXPECT_EQ(d.GetPropertyStringByName("s"), "FALSE");
}

// Reading an absent name gives the zero value of the asked type and creates no child. The second
// half tries each of the five setters on a locked list, since each of them could append.
TEST(DynPropList, AbsentNamesReadEmptyAndLockedListsStayUnchanged)
{
    TDynamicProperties d;
    EXPECT_FALSE(d.HasPropertyByName("x"));
    EXPECT_EQ(d.GetPropertyStringByName("x"), QString());
    EXPECT_EQ(d.GetPropertyIntByName("x"), 0);
    EXPECT_EQ(d.GetPropertyLongIntByName("x"), 0);
    EXPECT_EQ(d.GetPropertyFloatByName("x"), 0.0);
    EXPECT_FALSE(d.GetPropertyBooleanByName("x"));

    // This child has to be created before the lock is set; afterwards the same call would add
    // nothing.
    d.SetPropertyStringByName("kept", "1");
    d.Locked = true;
    d.SetPropertyStringByName("x", "a");
    d.SetPropertyFloatByName("x", 1);
    d.SetPropertyLongIntByName("x", 1);
    d.SetPropertyIntByName("x", 1);
    d.SetPropertyBooleanByName("x", true);
    EXPECT_EQ(d.Count(), 1);
    d.SetPropertyStringByName("kept", "2");  // existing values are still written
    EXPECT_EQ(d.GetPropertyStringByName("kept"), "2");
}

TEST(DynPropList, LockedIsAStoredPublishedProperty)
{
    TDynamicProperties d;
    const TPropInfo* p = d.ClassType().Prop("Locked");
    ASSERT_NE(p, nullptr);
    // Asked for this particular object with Locked still false, so the property counts as stored
    // even at its default value.
    EXPECT_TRUE(p->IsStoredFor(&d));
    SetPublishedPropText(&d, "Locked", "True");
    EXPECT_TRUE(d.Locked);
}

// The copy is deep: simple values keep their class, and a table among the children is copied with
// its rows. The order of children is checked through the indexes 0 to 2.
TEST(DynPropList, MakeSelfCopyCopiesValuesAndNestedSets)
{
    TDynamicProperties d;
    d.SetName("props");
    d.SetPropertyIntByName("a", 1);
    d.SetPropertyStringByName("b", "x");
    auto* set = new TDynamicPropertiesSet();
    set->SetName("table");
    set->Header()->SetNextAttribute("C");
    set->SetNewRow(true);
    // The table becomes the third child of d and the test does not free it; that is why it is made
    // with new and not on the stack.
    d.AddElement(set);

    std::unique_ptr<TDynamicProperties> copy(d.MakeSelfCopy());
    EXPECT_EQ(copy->GetName(), "props");
    ASSERT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->Get(0)->ClassName(), "TIntegerElement");
    EXPECT_EQ(copy->GetPropertyIntByName("a"), 1);
    EXPECT_EQ(copy->GetPropertyStringByName("b"), "x");
    auto* setCopy = dynamic_cast<TDynamicPropertiesSet*>(copy->Get(2));
    ASSERT_NE(setCopy, nullptr);
    EXPECT_NE(setCopy, set);
    EXPECT_EQ(setCopy->GetName(), "table");
    EXPECT_EQ(setCopy->Rows()->Count(), 1);

    // A write to the copy must not show in the source, which would happen if both lists shared the
    // child "a".
    copy->SetPropertyIntByName("a", 2);
    EXPECT_EQ(d.GetPropertyIntByName("a"), 1);
}

// ---------------------------------------------------------------- sets

class DynPropSet : public ::testing::Test {
protected:
    // A set with the attributes A and B and two rows.
    void SetUp() override
    {
        // Attributes come before rows because a row cannot be made without them. Of "B=text kept"
        // the part before "=" becomes the column name and the rest the attribute's value.
        // Afterwards row 1 is the current one, since each new row is selected.
        set.Header()->SetNextAttribute("A");
        set.Header()->SetNextAttribute("B=text kept");
        set.SetNewRow(true);
        set.SetNewRow(true);
    }
    TDynamicPropertiesSetRow* row(int i) { return dynamic_cast<TDynamicPropertiesSetRow*>(set.Rows()->Get(i)); }
    TDynamicPropertiesSet set;
};

TEST_F(DynPropSet, PartsAreNamedChildrenCreatedOnce)
{
    TDynamicPropertiesSetHeader* h = set.Header();
    EXPECT_EQ(h->GetName(), "HEADER");
    EXPECT_EQ(set.Rows()->GetName(), "ROWS");
    // A second call must return the same header. Creating another one would also raise the count
    // of two children checked next.
    EXPECT_EQ(set.Header(), h);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(h->PropSet(), &set);
    EXPECT_EQ(set.Rows()->PropSet(), &set);
    // A row is a grandchild of the set, below "ROWS", yet it must find the same set as the header
    // and the row list do.
    EXPECT_EQ(row(0)->PropSet(), &set);
    EXPECT_EQ(h->Get(1)->GetName(), "B");
    EXPECT_EQ(dynamic_cast<TStringElement*>(h->Get(1))->GetAsString(), "text kept");
}

TEST_F(DynPropSet, NewRowsAreLockedWithOneEmptyCellPerAttribute)
{
    // Two rows were added by the fixture and the later one is selected, so the index is 1 and the
    // current row is row(1).
    EXPECT_EQ(set.GetRow(), 1);
    TDynamicPropertiesSetRow* r = row(0);
    EXPECT_TRUE(r->Locked);
    ASSERT_EQ(r->Count(), 2);
    EXPECT_EQ(r->Get(0)->ClassName(), "TStringElement");
    EXPECT_EQ(r->GetPropertyStringByName("A"), QString());
    EXPECT_EQ(set.GetActualRow(), row(1));
}

TEST_F(DynPropSet, AddingAnAttributeExtendsEveryRowAndDuplicatesChangeNothing)
{
    // Goes through the published property instead of the method, so the test also covers its
    // registration. The two existing rows must then grow from two cells to three.
    set.Header()->SetPropertyStringByName("NextAttribute", "C");
    EXPECT_EQ(set.Header()->Count(), 3);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(row(i)->Count(), 3);
        EXPECT_EQ(row(i)->GetPropertyStringByName("c"), QString());
    }
    // Four texts that add nothing: a duplicate in other letter case, a duplicate whose value
    // differs, an empty text and a value without a name. The rows must not grow either, or cells
    // and columns would no longer line up.
    set.Header()->SetNextAttribute("a");
    set.Header()->SetNextAttribute("A=other");
    set.Header()->SetNextAttribute("");
    set.Header()->SetNextAttribute("=x");
    EXPECT_EQ(set.Header()->Count(), 3);
    EXPECT_EQ(row(0)->Count(), 3);
}

// A name is looked up in the header, and the position found there picks the cell. The child names
// are scrambled first so that a lookup by child name would give a different result.
TEST_F(DynPropSet, CellsAreAddressedByColumnPosition)
{
    TDynamicPropertiesSetRow* r = row(0);
    r->Get(0)->SetName("B");  // child names do not matter
    r->Get(1)->SetName("zzz");
    // "B" is column 1, so the second cell is written although the first cell now bears the name
    // "B". In the same way "a" is column 0 and receives "4", as text, because cells are string
    // elements.
    r->SetPropertyStringByName("B", "second");
    r->SetPropertyIntByName("a", 4);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(r->Get(1))->GetAsString(), "second");
    EXPECT_EQ(dynamic_cast<TTypeElement*>(r->Get(0))->GetAsString(), "4");
    EXPECT_EQ(r->FindElementName("B"), r->Get(1));
    // "zzz" is the name of a child but not of a column, so it finds nothing.
    EXPECT_EQ(r->FindElementName("zzz"), nullptr);

    // Unknown columns are never created, locked or not.
    r->Locked = false;
    r->SetPropertyStringByName("New", "x");
    r->SetPropertyFloatByName("New", 1);
    EXPECT_EQ(r->Count(), 2);
    EXPECT_FALSE(r->HasPropertyByName("New"));
    EXPECT_EQ(row(1)->GetPropertyStringByName("B"), QString());
}

TEST_F(DynPropSet, RowWithoutCellForAnAttributeAndRowOutsideASet)
{
    set.Header()->SetNextAttributesString("C=1");  // refused: rows exist
    EXPECT_EQ(set.Header()->Count(), 2);

    TDynamicPropertiesSetRow* r = row(0);
    // The row now has one cell while the header still lists two columns. Column 1 lies past the
    // row's end, and the lookup must answer none instead of reaching outside the list.
    r->FreeElementIndex(1);
    EXPECT_EQ(r->FindElementName("B"), nullptr);
    EXPECT_EQ(r->GetPropertyStringByName("B"), QString());

    // A row without a set has no header to translate names. Its cell "A" can therefore be neither
    // read nor written by name, and the value stays "v"; the unknown "X" adds no cell either.
    TDynamicPropertiesSetRow loose;
    loose.AddElement(TStringElement::CreateAll("A", "v"));
    EXPECT_EQ(loose.GetPropertyStringByName("A"), QString());
    loose.SetPropertyStringByName("A", "w");
    loose.SetPropertyStringByName("X", "w");
    EXPECT_EQ(loose.Count(), 1);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(loose.Get(0))->GetAsString(), "v");
}

TEST_F(DynPropSet, RowSelection)
{
    set.SetNewRow(true);  // three rows
    // With three rows the valid indexes are 0 to 2, so 10 becomes 2 and -4 becomes 0, while 1 and
    // 2 pass unchanged.
    struct Case {
        int written, expected;
    } cases[] = {{10, 2}, {-4, 0}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        set.SetPropertyIntByName("Row", c.written);
        EXPECT_EQ(set.GetPropertyIntByName("Row"), c.expected) << c.written;
        EXPECT_EQ(set.GetActualRow(), row(c.expected));
    }
    set.SetPropertyStringByName("FirstRow", "False");  // any write
    EXPECT_EQ(set.GetRow(), 0);
    set.SetPropertyStringByName("LastRow", "True");
    EXPECT_EQ(set.GetRow(), 2);
    set.SetActualRow(row(1));
    EXPECT_EQ(set.GetRow(), 1);
    // This row belongs to no set. Selecting it must leave the index at 1, as the set can only
    // point to one of its own rows.
    TDynamicPropertiesSetRow foreign;
    set.SetActualRow(&foreign);
    EXPECT_EQ(set.GetRow(), 1);
}

TEST(DynPropSetEmpty, NoAttributesNoRows)
{
    TDynamicPropertiesSet set;
    set.SetPropertyStringByName("NewRow", "True");
    EXPECT_EQ(set.Rows()->Count(), 0);
    EXPECT_EQ(set.GetPropertyIntByName("Row"), -1);
    set.SetRow(3);
    // With no rows the last index works out as 0 - 1 = -1, and the result must stay at "no row"
    // whichever way a selection is tried.
    set.SetLastRow(true);
    EXPECT_EQ(set.GetRow(), -1);
    EXPECT_EQ(set.GetActualRow(), nullptr);
}

TEST(DynPropSetEmpty, AttributesStringBeforeRows)
{
    TDynamicPropertiesSet set;
    // Of the five parts, "A=1", " B = 2 " and "A=3" become attributes, with blanks around name and
    // value trimmed. "skip" has no "=", and "=4" has no name, so both are dropped.
    set.Header()->SetPropertyStringByName("NextAttributesString", "A=1, B = 2 ,skip,A=3,=4");
    TDynamicPropertiesSetHeader* h = set.Header();
    ASSERT_EQ(h->Count(), 3);  // no duplicate check here
    EXPECT_EQ(h->Get(1)->GetName(), "B");
    EXPECT_EQ(dynamic_cast<TStringElement*>(h->Get(1))->GetAsString(), "2");
    EXPECT_EQ(h->Get(2)->GetName(), "A");
    set.SetNewRow(true);
    EXPECT_EQ(set.GetActualRow()->Count(), 3);
}

TEST_F(DynPropSet, MakeSelfCopyAndCopyTo)
{
    row(0)->SetPropertyStringByName("A", "a0");
    row(1)->SetPropertyStringByName("B", "b1");
    set.SetName("table");

    TEntity target;
    set.SetCopyTo(&target);
    // A null target is accepted and ignored; the count of one below comes from the first call
    // alone.
    set.SetCopyTo(nullptr);
    ASSERT_EQ(target.Count(), 1);
    auto* copy = dynamic_cast<TDynamicPropertiesSet*>(target.Get(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "table");
    EXPECT_EQ(copy->Header()->Count(), 2);
    ASSERT_EQ(copy->Rows()->Count(), 2);
    auto* r0 = dynamic_cast<TDynamicPropertiesSetRow*>(copy->Rows()->Get(0));
    auto* r1 = dynamic_cast<TDynamicPropertiesSetRow*>(copy->Rows()->Get(1));
    ASSERT_TRUE(r0 && r1);
    EXPECT_TRUE(r0->Locked);
    EXPECT_EQ(r0->GetPropertyStringByName("A"), "a0");
    EXPECT_EQ(r1->GetPropertyStringByName("b"), "b1");

    // The copy is independent of the original.
    r0->SetPropertyStringByName("A", "changed");
    // Adding a column to the copy extends the rows of the copy. The original must keep two columns
    // and two cells per row, which proves that its header and rows are separate objects.
    copy->Header()->SetNextAttribute("C");
    EXPECT_EQ(row(0)->GetPropertyStringByName("A"), "a0");
    EXPECT_EQ(row(0)->Count(), 2);
    EXPECT_EQ(set.Header()->Count(), 2);
}

// ---------------------------------------------------------------- property browsers

TEST(DynPropProperty, OnePublishedProperty)
{
    auto* s = TStringElement::CreateAll("n", "v");
    // Held by a smart pointer so that the object can be destroyed in the middle of the test while
    // the property still refers to it.
    std::unique_ptr<TStringElement> guard(s);
    TProperty p;
    EXPECT_EQ(p.GetPropString(), QString());
    EXPECT_EQ(p.GetTypeKind(), tkUnknown);
    EXPECT_FALSE(p.GetIsStored());

    p.SetInstance(s);
    // Both the object and an index into its class's property list are needed before anything can
    // be read. The element's own name then follows the chosen property.
    p.SetPropIndex(s->ClassType().PropIndexOf("Value"));
    EXPECT_EQ(p.GetName(), "Value");
    EXPECT_EQ(p.GetTypeKind(), tkUString);
    EXPECT_TRUE(p.GetIsStored());
    EXPECT_EQ(p.GetPropString(), "v");
    p.SetPropString("w");
    EXPECT_EQ(s->GetAsString(), "w");
    // "Value" is a text property, so the integer read gives 0. The same object read through
    // "AsInteger" gives 41 further down, because the kind of the property decides and not its
    // content.
    EXPECT_EQ(p.GetPropLongInt(), 0);

    p.SetPropIndex(s->ClassType().PropIndexOf("AsInteger"));
    EXPECT_FALSE(p.GetIsStored());
    s->SetAsString("41");
    EXPECT_EQ(p.GetPropLongInt(), 41);
    p.SetPropIndex(s->ClassType().PropIndexOf("AsFloat"));
    EXPECT_EQ(p.GetPropLongInt(), 0);  // no ordinal value

    guard.reset();  // a freed object is no object
    EXPECT_EQ(p.GetPropString(), QString());
    EXPECT_EQ(p.GetTypeKind(), tkUnknown);
}

TEST(DynPropInstance, ListsPublishedPropertiesInOrder)
{
    auto s = std::unique_ptr<TStringElement>(TStringElement::CreateAll("Druh", "SM"));
    TInstanceProperties ip;
    EXPECT_EQ(ip.GetInstClassName(), "Unknown class");
    EXPECT_EQ(ip.GetPropCount(), 0);

    ip.SetInstance(s.get());
    EXPECT_EQ(ip.GetName(), "TStringElement_Instance");
    EXPECT_EQ(ip.GetPropertyStringByName("InstClassName"), "TStringElement");
    // Turning the list on fills the browser with one named entry per published property, and
    // turning it off empties it again. The expected names are compared in order, so a newly
    // published property has to be added to the list here.
    ip.SetIsList(true);
    QStringList names;
    for (int i = 0; i < ip.Count(); ++i) names << ip.GetNameAtIndex(i);
    EXPECT_EQ(names, (QStringList{"ID", "Name", "OwnersCount", "Size", "WholeSize", "_ClassName", "Typ",
                                  "TypeAsString", "AsByte", "AsInteger", "AsNativeInt", "AsChar", "AsString",
                                  "AsFloat", "AsBoolean", "Text", "UpperName", "Value", "NameIsValue"}));
    EXPECT_EQ(ip.GetPropCount(), names.size());
    EXPECT_EQ(ip.GetStringByName("Value"), "SM");
    EXPECT_EQ(ip.GetStringByName("NameIsValue"), "Druh=SM");
    EXPECT_EQ(ip.GetStringByName("Typ"), "_String");

    ip.SetIsList(false);
    EXPECT_EQ(ip.Count(), 0);
}

TEST(DynPropInstance, SelectionByNameAndIndex)
{
    auto i = std::unique_ptr<TIntegerElement>(TIntegerElement::CreateValue(3));
    TInstanceProperties ip;
    // Without an object there is no class to search, so the selection stays at -1.
    ip.SetPropName("Value");  // no object: nothing to select
    EXPECT_EQ(ip.GetPropIndex(), -1);

    ip.SetInstance(i.get());
    // The lookup ignores letter case, but the name read back is the one the class published.
    ip.SetPropName("vALUE");
    EXPECT_EQ(ip.GetPropName(), "Value");
    EXPECT_EQ(ip.GetPropIndex(), i->ClassType().PropIndexOf("Value"));
    EXPECT_EQ(ip.GetPropKind(), tkInteger);
    ASSERT_NE(ip.GetActualProperty(), nullptr);
    EXPECT_EQ(ip.GetActualProperty()->GetName(), "Value");
    EXPECT_EQ(ip.GetPropString(), "3");
    ip.SetPropString("8");
    EXPECT_EQ(i->GetAsInteger(), 8);

    ip.SetPropIndex(1);
    EXPECT_EQ(ip.GetPropName(), "Name");
    // Tries the first invalid index on either side of the range, -1 and the count itself. Both
    // must clear the selection, after which reads give empty results.
    for (int bad : {-1, ip.GetPropCount()}) {
        ip.SetPropIndex(bad);
        EXPECT_EQ(ip.GetActualProperty(), nullptr) << bad;
        EXPECT_EQ(ip.GetPropName(), QString());
        EXPECT_EQ(ip.GetPropString(), QString());
        EXPECT_EQ(ip.GetPropKind(), tkUnknown);
    }
    ip.SetPropName("Value");
    // A name that is not found drops the earlier selection of "Value" instead of keeping it;
    // otherwise the "9" written below would reach the object.
    ip.SetPropName("NoSuchProperty");
    EXPECT_EQ(ip.GetPropIndex(), -1);
    ip.SetPropString("9");  // no selection: no effect
    EXPECT_EQ(i->GetAsInteger(), 8);

    ip.SetPropName("Value");
    ip.SetInstance(nullptr);
    EXPECT_EQ(ip.GetActualProperty(), nullptr);
    // Taking the object away clears the selected property but leaves the browser's name as it was
    // set for the last object.
    EXPECT_EQ(ip.GetName(), "TIntegerElement_Instance");
}

TEST(DynPropInstance, ByNameReachesTheObjectUnlessTheNameIsTheBrowsers)
{
    auto f = std::unique_ptr<TFloatElement>(TFloatElement::CreateAll("x", 1.5));
    TInstanceProperties ip;
    // Written as a number, an object is given by its handle, which is how a script passes one
    // through an integer property.
    ip.SetPropertyIntByName("Instance", qint32(ElementHandle(f.get())));
    EXPECT_EQ(ip.GetInstance(), f.get());

    EXPECT_EQ(ip.GetPropertyStringByName("PropCount"), QString::number(ip.GetPropCount()));
    EXPECT_DOUBLE_EQ(ip.GetPropertyFloatByName("Value"), 1.5);
    // Reading a property of the object by name also selects it in the browser, and an unknown
    // name, as tried below, leaves nothing selected.
    EXPECT_EQ(ip.GetPropName(), "Value");
    ip.SetPropertyFloatByName("Value", 4.25);
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), 4.25);
    EXPECT_EQ(ip.GetPropertyStringByName("NoSuch"), QString());
    EXPECT_EQ(ip.GetPropIndex(), -1);

    // The browser's own Name is its own, not the object's.
    EXPECT_EQ(ip.GetPropertyStringByName("Name"), "TFloatElement_Instance");

    f.reset();
    EXPECT_EQ(ip.GetInstClassName(), "Unknown class");
    EXPECT_EQ(ip.GetPropertyStringByName("Value"), QString());
}

// ---------------------------------------------------------------- registration

TEST(DynPropRegistration, RegistersEveryClassOnce)
{
    RegisterDynPropClasses();
    ASSERT_NE(KavraClasses(), nullptr);
    // Compared with the count after the first call and not with a fixed number, so other classes
    // in the registry do not disturb the test.
    const int count = KavraClasses()->Count();
    RegisterDynPropClasses();
    EXPECT_EQ(KavraClasses()->Count(), count);
    for (const char* name : {"TProperties", "TDynamicProperties", "TDynamicPropertiesSet",
                             "TDynamicPropertiesSetHeader", "TDynamicPropertiesSetRows", "TDynamicPropertiesSetRow",
                             "TProperty", "TInstanceProperties"}) {
        EXPECT_NE(GetKavraClass(QString::fromLatin1(name)), nullptr) << name;
    }
}

} // namespace
