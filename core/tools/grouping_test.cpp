// The grouping tool (levels, sockets, classes, assignments, rectangles) and
// the INI tool (values, sections as lists, the Windows-directory fallback).
#include "core/tools/grouping.h"
#include "core/registration.h"
#include "core/model/registry.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// The element being filed.
class TGrItem : public TOwnerElement {
    KAVRA_CLASS(TGrItem, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TGrItem>& b)
    {
        b.prop("Kind", [](TGrItem* e) { return e->Kind; }, [](TGrItem* e, const QString& v) { e->Kind = v; });
        // An integer property, so that group names and assignments also go through the conversion
        // of numbers to text.
        b.prop("Num", [](TGrItem* e) { return e->Num; }, [](TGrItem* e, int v) { e->Num = v; });
    }
    QString Kind;
    int Num = 0;
};
KAVRA_IMPLEMENT(TGrItem, "GroupingTest")

// A group class whose "Bad" property refuses every write.
class TGrGroup : public TOwnerEntity {
    KAVRA_CLASS(TGrGroup, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGrGroup>& b)
    {
        b.prop("Good", [](TGrGroup* e) { return e->Good; }, [](TGrGroup* e, const QString& v) { e->Good = v; });
    }
    void SetPropertyStringByName(const QString& name, const QString& value) override
    {
        // DoIt has to swallow this and go on; names other than "Bad" reach the base class as
        // usual.
        if (name == QLatin1String("Bad")) throw Exception(QStringLiteral("refused"));
        TOwnerEntity::SetPropertyStringByName(name, value);
    }
    QString Good;
};
KAVRA_IMPLEMENT(TGrGroup, "GroupingTest")

// Stands in for a bounding-rectangle entity: counts how often it was widened.
class TGrRect : public TOwnerEntity {
    KAVRA_CLASS(TGrRect, TOwnerEntity)
public:
    // Raised by CountingUpdater, once per call for this entity.
    int widened = 0;
};
KAVRA_IMPLEMENT(TGrRect, "GroupingTest")

bool CountingUpdater(TElement* group, TElement*)
{
    auto* r = dynamic_cast<TGrRect*>(group);
    // False tells DoIt and WidenOwners that this is no rectangle, which ends the climb here.
    if (!r) return false;
    ++r->widened;
    return true;
}

TGrItem* Item(const QString& kind, int num)
{
    // The caller must see to the release: either a group tree takes the item over or the test
    // frees it.
    auto* e = new TGrItem();
    e->Kind = kind;
    e->Num = num;
    return e;
}

template <class Level = TPropertyList>
Level* MakeLevel(const QStringList& properties, const QString& delimiter = QString())
{
    auto* level = new Level();
    // The item's name is the property to read; its string starts empty. A leading minus in the
    // name flips the sign of a number.
    for (const QString& p : properties) level->AddNameString(p, QString());
    level->Delimiter = delimiter;
    return level;
}

class Groupper : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The core classes come first, because the tests name several of them as group and socket
        // classes.
        RegisterCoreClasses();
        RegisterGroupingClasses();
        // The registry outlives a single test while SetUp runs before each one, so classes already
        // known are passed over.
        for (TElementClass c : {&TGrItem::StaticClass(), &TGrGroup::StaticClass(), &TGrRect::StaticClass()})
            if (!GetKavraClass(c->name)) RegisterKavraClass(c);
    }
    void TearDown() override
    {
        // Must precede the loop: items freed with the tree then resolve to null, and deleting null
        // does nothing. The loop is left with the items that were not filed.
        delete tool.Output();  // the group tree frees what was filed into it
        for (quint32 h : filed) delete ElementFromHandle(h);
    }
    // Files an item; one left outside the tree is freed at the end.
    TGrItem* File(const QString& kind, int num)
    {
        TGrItem* e = Item(kind, num);
        // Taken while the item is alive. A stored pointer could not tell later whether the tree
        // has already freed it.
        filed.push_back(ElementHandle(e));
        tool.SetInput(e);
        tool.DoIt();
        return e;
    }
    TEntity* Out() { return dynamic_cast<TEntity*>(tool.Output()); }
    TEntity* Child(TElement* parent, const QString& name)
    {
        // Accepts a null parent, so calls can be nested and a missing group shows up as a null
        // result at the end.
        auto* e = dynamic_cast<TEntity*>(parent);
        return e ? dynamic_cast<TEntity*>(e->FindElementName(name)) : nullptr;
    }

    TGroupper tool;
    // Handles of the items made by File, including those the tree took over.
    std::vector<quint32> filed;
};

TEST_F(Groupper, FilesIntoNestedGroupsCreatedOnFirstNeed)
{
    // The criterion is a plain entity here, so its children are taken as levels in their order:
    // Kind outside, Num inside.
    auto* criterion = new TOwnerEntity();
    criterion->AddElement(MakeLevel({"Kind"}));
    criterion->AddElement(new TOwnerElement());  // not a level: passed over
    criterion->AddElement(MakeLevel({"Num"}));
    tool.SetCriterion(criterion);
    TGrItem* a1 = File("A", 1);
    // The lower-case kind must land in group A, because groups are found without regard to letter
    // case.
    TGrItem* a1b = File("a", 1);
    TGrItem* b2 = File("B", 2);

    ASSERT_NE(Out(), nullptr);
    EXPECT_EQ(Out()->ClassName(), "TOwnerEntity");
    // The property was empty before the first run; DoIt stored its default there.
    EXPECT_EQ(tool.OwnerClass, "TNameEntity");
    // Three items but two outer groups, as the first two share A.
    EXPECT_EQ(Out()->Count(), 2);
    TEntity* groupA1 = Child(Child(Out(), "A"), "1");
    ASSERT_NE(groupA1, nullptr);
    EXPECT_EQ(groupA1->ClassName(), "TNameEntity");
    EXPECT_EQ(groupA1->Count(), 2);
    // The group keeps the order in which the items were filed.
    EXPECT_EQ(groupA1->Get(0), a1);
    EXPECT_EQ(groupA1->Get(1), a1b);
    TEntity* groupB2 = Child(Child(Out(), "B"), "2");
    ASSERT_NE(groupB2, nullptr);
    EXPECT_EQ(groupB2->Get(0), b2);
}

TEST_F(Groupper, ASingleLevelNamesTheGroupByItsJoinedValues)
{
    // The minus in "-Num" turns 3 into "-3" and -4 into "4". An empty value and a property that
    // does not exist both leave nothing to join, so the group gets the placeholder name.
    struct Case {
        QStringList properties;
        QString delimiter;
        QString kind;
        int num;
        QString group;
    } cases[] = {
        {{"Kind"}, "", "X", 0, "X"},
        {{"Kind", "Num"}, "/", "X", 7, "X/7"},
        {{"Kind", "-Num"}, ";", "X", 3, "X;-3"},
        {{"-Num"}, "", "", -4, "4"},
        {{"Kind"}, "", "", 0, "___"},
        {{"NoSuchProperty"}, "", "X", 0, "___"},
    };
    for (const Case& c : cases) {
        // A new tool for each row, so no group or default class carries over from the row before.
        TGroupper t;
        t.SetCriterion(MakeLevel(c.properties, c.delimiter));
        TGrItem* e = Item(c.kind, c.num);
        t.SetInput(e);
        t.DoIt();
        // Declared after the tool and therefore destroyed before it.
        std::unique_ptr<TElement> out(t.Output());  // frees the filed element too
        auto* root = dynamic_cast<TEntity*>(out.get());
        ASSERT_NE(root, nullptr);
        // Stops the test on a wrong count, because the lines below use the first child.
        ASSERT_EQ(root->Count(), 1) << qPrintable(c.group);
        EXPECT_EQ(root->Get(0)->GetName(), c.group);
        EXPECT_EQ(dynamic_cast<TEntity*>(root->Get(0))->Get(0), e);
    }
}

TEST_F(Groupper, SocketsHoldTheElementsOfTheirGroup)
{
    auto* level = MakeLevel<TPropsAndClass>({"Kind"});
    // Group and socket get different classes, so a mix-up of the two names would show.
    level->OwnerClassName = "TStringEntity";
    level->SocketName = "Items";
    level->SocketClassName = "TOwnerEntity";
    tool.SetCriterion(level);
    TGrItem* first = File("A", 1);
    // The same kind again must reuse both the group and its socket: one child in the group, two
    // items in the socket.
    TGrItem* second = File("A", 2);
    TEntity* group = Child(Out(), "A");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->ClassName(), "TStringEntity");
    ASSERT_EQ(group->Count(), 1);
    TEntity* socket = Child(group, "Items");
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->ClassName(), "TOwnerEntity");
    EXPECT_EQ(socket->Count(), 2);
    EXPECT_EQ(socket->Get(0), first);
    EXPECT_EQ(socket->Get(1), second);
    // The socket owns the item.
    EXPECT_TRUE(first->IsMyOwner(socket));
}

TEST_F(Groupper, AnExistingGroupWithoutItsSocketGetsOne)
{
    auto* level = MakeLevel<TPropsAndClass>({"Kind"});
    // OwnerClassName is left empty because the group exists already and no class is needed to
    // create one.
    level->SocketName = "Items";
    level->SocketClassName = "TOwnerEntity";
    tool.SetCriterion(level);
    auto* root = new TOwnerEntity();
    auto* existing = new TOwnerEntity();
    existing->SetName("A");
    root->AddElement(existing);
    // An output set beforehand is kept as the root instead of being replaced by a new one.
    tool.SetOutput(root);
    TGrItem* e = File("A", 1);
    // The group was found by its name, so no second A was added next to it.
    EXPECT_EQ(root->Count(), 1);
    TEntity* socket = Child(existing, "Items");
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->Get(0), e);
}

TEST_F(Groupper, GroupClassesComeFromTheLevelThenTheToolThenTOwnerEntity)
{
    // Each row sets the class names and gives the group class expected from them. With
    // "TNothingSuch" on the level and TGrGroup on the tool, the level's name is passed over and
    // the tool's is used; with "TNothingSuch" on the tool as well as nothing on the level,
    // TOwnerEntity is left.
    struct Case {
        QString levelClass;
        QString socketClass;
        QString toolClass;
        QString groupClass;
        // Whether the item is expected in a child named S rather than in the group itself.
        bool socket;
    } cases[] = {
        {"", "", "", "TNameEntity", false},
        {"", "", "TGrGroup", "TGrGroup", false},
        {"TStringEntity", "", "TGrGroup", "TStringEntity", false},
        {"TNothingSuch", "", "TGrGroup", "TGrGroup", false},
        {"", "", "TNothingSuch", "TOwnerEntity", false},
        {"", "TNothingSuch", "", "TNameEntity", false},  // an unknown socket class: no socket
        {"", "TOwnerEntity", "", "TNameEntity", true},
    };
    for (const Case& c : cases) {
        TGroupper t;
        auto* level = MakeLevel<TPropsAndClass>({"Kind"});
        level->OwnerClassName = c.levelClass;
        level->SocketName = "S";
        level->SocketClassName = c.socketClass;
        t.SetCriterion(level);
        // An empty name is replaced by TNameEntity inside DoIt, which is why the first row expects
        // that class.
        t.OwnerClass = c.toolClass;
        TGrItem* e = Item("A", 1);
        t.SetInput(e);
        t.DoIt();
        std::unique_ptr<TElement> out(t.Output());  // frees the filed element too
        // The cast of the root is unchecked; it holds because DoIt makes a TOwnerEntity when no
        // output is set.
        auto* group = dynamic_cast<TEntity*>(static_cast<TEntity*>(out.get())->Get(0));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->ClassName(), c.groupClass) << qPrintable(c.levelClass + "/" + c.toolClass);
        // The level always has a socket name, so it is the socket class alone that decides whether
        // there is a socket.
        TElement* holder = c.socket ? group->FindElementName("S") : group;
        ASSERT_NE(dynamic_cast<TEntity*>(holder), nullptr);
        EXPECT_EQ(static_cast<TEntity*>(holder)->Get(0), e) << qPrintable(c.socketClass);
    }
}

TEST_F(Groupper, AssignmentsFillTheGroupAndFailuresAreSkipped)
{
    tool.SetCriterion(MakeLevel({"Kind"}));
    tool.OwnerClass = "TGrGroup";
    // The refused pair goes first, so the later check of Good proves that the loop went on after
    // the exception.
    tool.SetPropertyStringByName("NextAssigment", "Bad=Kind");
    // Not stored at all, which is why two pairs are counted below and not three.
    tool.SetPropertyStringByName("NextAssigment", "no equals sign");
    // The blanks around the equals sign must not become part of the property names.
    tool.SetPropertyStringByName("NextAssigment", "Good = Num");
    ASSERT_NE(tool.Assignments(), nullptr);
    EXPECT_EQ(tool.Assignments()->Count(), 2);
    File("A", 42);
    auto* group = dynamic_cast<TGrGroup*>(Child(Out(), "A"));
    ASSERT_NE(group, nullptr);
    // The integer arrives as text.
    EXPECT_EQ(group->Good, "42");
}

TEST_F(Groupper, DoItEmptyBuildsAndFillsGroupsButFilesNothing)
{
    tool.SetCriterion(MakeLevel({"Kind"}));
    tool.OwnerClass = "TGrGroup";
    tool.SetPropertyStringByName("NextAssigment", "Good=Kind");
    tool.DoItEmpty = true;
    TGrItem* e = File("A", 1);
    auto* group = dynamic_cast<TGrGroup*>(Child(Out(), "A"));
    ASSERT_NE(group, nullptr);
    // The assignment ran although nothing was filed.
    EXPECT_EQ(group->Good, "A");
    EXPECT_EQ(group->Count(), 0);
    // Still without an owner, so TearDown frees it through its handle.
    EXPECT_TRUE(e->NoOwners());
}

TEST_F(Groupper, NothingHappensWithoutInputOrCriterion)
{
    // Held here because no run in this test files it.
    std::unique_ptr<TGrItem> e(Item("A", 1));
    tool.SetInput(e.get());
    tool.DoIt();
    EXPECT_EQ(tool.Output(), nullptr);
    // DoIt gave up before it stored the default class or made an output.
    EXPECT_EQ(tool.OwnerClass, "");
    // Cleared so that the second run has a criterion but no input, the opposite of the first.
    tool.SetInput(nullptr);
    tool.SetCriterion(MakeLevel({"Kind"}));
    tool.DoIt();
    EXPECT_EQ(tool.Output(), nullptr);
}

TEST_F(Groupper, SettingTheCriterionFreesTheOldOne)
{
    TPropertyList* first = MakeLevel({"Kind"});
    tool.SetCriterion(first);
    // Taken before the criterion is replaced, to ask afterwards whether the object still exists.
    const quint32 firstHandle = ElementHandle(first);
    // The criterion is a child of the tool as well as its property.
    EXPECT_EQ(tool.IndexOf(first), 0);
    tool.SetCriterion(first);  // the same again: kept
    EXPECT_EQ(tool.Count(), 1);
    TPropertyList* second = MakeLevel({"Num"});
    tool.SetCriterion(second);
    // A null result shows that the old level was freed, not just taken out of the children.
    EXPECT_EQ(ElementFromHandle(firstHandle), nullptr);
    EXPECT_EQ(tool.Criterion(), second);
    EXPECT_EQ(tool.Count(), 1);
    // Null frees the current criterion and adds nothing in its place.
    tool.SetCriterion(nullptr);
    EXPECT_EQ(tool.Count(), 0);
}

TEST_F(Groupper, GroupsThatAreNoEntitiesStopTheFiling)
{
    auto* criterion = new TOwnerEntity();
    criterion->AddElement(MakeLevel({"Kind"}));
    criterion->AddElement(MakeLevel({"Num"}));
    tool.SetCriterion(criterion);
    // A registered class that is no entity: group A is made, but cannot be the parent for the Num
    // level.
    tool.OwnerClass = "TStringElement";
    TGrItem* e = File("A", 1);
    ASSERT_NE(Out(), nullptr);
    // The group stays in the root even though the descent stopped at it.
    EXPECT_EQ(Out()->Count(), 1);
    EXPECT_TRUE(e->NoOwners());

    // With one level the descent succeeds, and the filing stops later, where DoIt needs an entity
    // to add the item to.
    TGroupper single;
    single.SetCriterion(MakeLevel({"Kind"}));
    single.OwnerClass = "TStringElement";
    // The item has no owner after the first run, so a second tool may take it as input.
    single.SetInput(e);
    single.DoIt();
    std::unique_ptr<TElement> out(single.Output());
    EXPECT_TRUE(e->NoOwners());
}

TEST_F(Groupper, RectanglesWidenUpTheOwnerChainOfRectGroups)
{
    // The hook is shared by the whole program, so the previous one is kept and put back at the
    // end.
    const TRectUpdater saved = GetRectUpdater();
    SetRectUpdater(&CountingUpdater);

    auto* criterion = new TOwnerEntity();
    criterion->AddElement(MakeLevel({"Kind"}));
    criterion->AddElement(MakeLevel({"Num"}));
    tool.SetCriterion(criterion);
    tool.OwnerClass = "TGrRect";
    // This owner lies above the output, outside the tree the tool builds, and must be reached by
    // the climb.
    auto* top = new TGrRect();
    auto* root = new TGrRect();
    top->AddElement(root);
    tool.SetOutput(root);
    File("A", 1);
    File("A", 2);
    auto* groupA = dynamic_cast<TGrRect*>(Child(root, "A"));
    auto* groupA1 = dynamic_cast<TGrRect*>(Child(groupA, "1"));
    ASSERT_NE(groupA1, nullptr);
    // The items differ in Num, so each inner group is widened once, while A, the root and the
    // owner above it are widened once for each of the two items.
    EXPECT_EQ(groupA1->widened, 1);
    EXPECT_EQ(groupA->widened, 2);
    EXPECT_EQ(root->widened, 2);
    EXPECT_EQ(top->widened, 2);

    // A target that is no rectangle entity widens nothing above it.
    tool.OwnerClass = "TOwnerEntity";
    File("B", 1);
    // The hook answers false for the new group, so its owners are not visited and the count stays
    // at 2.
    EXPECT_EQ(root->widened, 2);

    SetRectUpdater(saved);
    // TearDown deletes the output; handing it the topmost entity frees the root along with it.
    tool.SetOutput(top);
}

// ---------------------------------------------------------------- INI tool

class IniTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("test.ini");
        // One value holds a second equals sign, and one section has no keys, for the splitting and
        // empty-section tests.
        Write(path, "[Main]\r\na=1\r\nb=x=y\r\nz=plain\r\n[Empty]\r\n");
        // The path has a folder part, so it is kept as given and not looked up elsewhere.
        tool.SetFileName(path);
        tool.Section = "Main";
    }
    static void Write(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        // A failed ASSERT returns from this function only, which therefore has to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QStringList Items(TStringListElement* list)
    {
        QStringList items;
        // Joins name and string with a bar, so "1|" means an item named 1 with an empty string.
        for (int i = 0; i < list->Count(); ++i) items << list->GetNameAtIndex(i) + "|" + list->GetString(i);
        return items;
    }
    QTemporaryDir dir;
    QString path;
    TIniFileTool tool;
};

TEST_F(IniTool, ValueReadsTheKeyOrTheDefault)
{
    // The second row shows that letter case does not matter in section and key names; the last two
    // show that a missing key and a missing section both give the default.
    struct Case {
        QString section;
        QString ident;
        QString expected;
    } cases[] = {
        {"Main", "a", "1"}, {"main", "B", "x=y"}, {"Main", "missing", "dflt"}, {"Other", "a", "dflt"},
    };
    tool.DefaultValue = "dflt";
    for (const Case& c : cases) {
        tool.Section = c.section;
        tool.Ident = c.ident;
        EXPECT_EQ(tool.GetPropertyStringByName("Value"), c.expected) << qPrintable(c.ident);
    }
    tool.SetFileName(dir.filePath("missing.ini"));
    // Empty although DefaultValue is still set, because the default applies only when the file
    // exists.
    EXPECT_EQ(tool.GetValue(), "");
}

TEST_F(IniTool, ValueWritesOnlyIntoAnExistingFile)
{
    tool.Ident = "new";
    tool.SetValue("v");
    // Read through a separate object, so the value must have reached the file.
    EXPECT_EQ(dx::ini::TIniFile(path).ReadString("Main", "new", ""), "v");

    const QString missing = dir.filePath("missing.ini");
    tool.SetFileName(missing);
    tool.SetValue("v");
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(IniTool, SectionsReadAsLists)
{
    // No preset is set, so the list is new and the test has to free it.
    std::unique_ptr<TStringListElement> idents(tool.GetIdentsElement());
    ASSERT_NE(idents, nullptr);
    // Items follow the order in the file, and only the first equals sign of a line splits it.
    EXPECT_EQ(Items(idents.get()), (QStringList{"a|1", "b|x=y", "z|plain"}));

    std::unique_ptr<TStringListElement> values(tool.GetValuesElement());
    ASSERT_NE(values, nullptr);
    // The keys a, b and z are gone; only a value with its own equals sign gives an item with a
    // string.
    EXPECT_EQ(Items(values.get()), (QStringList{"1|", "x|y", "plain|"}));

    tool.Section = "Empty";
    EXPECT_EQ(tool.GetIdentsElement(), nullptr);
    EXPECT_EQ(tool.GetValuesElement(), nullptr);
    tool.Section = "Main";
    tool.SetFileName(dir.filePath("missing.ini"));
    EXPECT_EQ(tool.GetIdentsElement(), nullptr);
    EXPECT_EQ(tool.GetValuesElement(), nullptr);
}

TEST_F(IniTool, PresetListCollectsTheItems)
{
    // A local object: the tool fills it but does not own it.
    TStringListElement preset;
    preset.AddNameString("first", "0");
    tool.SetPreSetStringListElement(&preset);
    // The result is the preset itself, so it must not be freed as a new list would be.
    EXPECT_EQ(tool.GetIdentsElement(), &preset);
    // The item that was there before stays in front, as the section is appended.
    EXPECT_EQ(Items(&preset), (QStringList{"first|0", "a|1", "b|x=y", "z|plain"}));
    tool.Section = "Empty";
    EXPECT_EQ(tool.GetValuesElement(), nullptr);  // no keys: nothing, not the preset
}

TEST_F(IniTool, WritingValuesStoresASectionAndCreatesTheFile)
{
    // The folder does not exist yet either, so the write has to create both.
    const QString created = dir.filePath("sub/created.ini");
    tool.SetFileName(created);
    tool.Section = "Out";
    TStringListElement list;
    list.AddNameString("k1", "v1");
    list.AddNameString("k2", "v 2");
    tool.SetValuesElement(&list);
    ASSERT_TRUE(QFile::exists(created));
    dx::ini::TIniFile ini(created);
    EXPECT_EQ(ini.ReadString("Out", "k1", ""), "v1");
    EXPECT_EQ(ini.ReadString("Out", "k2", ""), "v 2");
    // Existence is tested at each read, so the file is found although it was missing when its name
    // was set.
    std::unique_ptr<TStringListElement> back(tool.GetIdentsElement());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Items(back.get()), (QStringList{"k1|v1", "k2|v 2"}));
}

TEST_F(IniTool, BareNamesFallBackToTheWindowsDirectory)
{
    QTemporaryDir windows;
    ASSERT_TRUE(windows.isValid());
    // Redirects the Windows directory to the temporary folder, so the real one plays no part.
    dx::paths::setWritableRoot(windows.path());
    // A file of this name in the current folder would win over the fallback, hence such an unusual
    // one.
    const QString bare = "dx_grouping_fallback_only_here.ini";
    Write(windows.filePath(bare), "[S]\r\nk=w\r\n");

    tool.SetFileName(bare);
    // Both sides are cleaned because the two paths may be written with different separators.
    EXPECT_EQ(QDir::cleanPath(tool.FileName()), QDir::cleanPath(windows.filePath(bare)));
    tool.Section = "S";
    tool.Ident = "k";
    EXPECT_EQ(tool.GetValue(), "w");

    // A name with a folder part, or a missing file, stays as given.
    tool.SetFileName("sub/" + bare);
    EXPECT_EQ(tool.FileName(), "sub/" + bare);
    tool.SetFileName("dx_grouping_nowhere.ini");
    EXPECT_EQ(tool.FileName(), "dx_grouping_nowhere.ini");
    // The redirection outlives this test while the temporary folder does not, so it is taken back.
    dx::paths::setWritableRoot(QString());
}

TEST(GroupingRegistration, RegistersTheThreeClasses)
{
    RegisterCoreClasses();
    RegisterGroupingClasses();
    // The second call must pass quietly.
    RegisterGroupingClasses();
    for (const char* n : {"TPropsAndClass", "TGroupper", "TIniFileTool"})
        EXPECT_NE(GetKavraClass(QString::fromLatin1(n)), nullptr) << n;
}

} // namespace
