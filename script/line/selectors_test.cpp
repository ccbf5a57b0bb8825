// Selectors over one small tree: what each kind selects, levels, the
// owner rules, repeated runs, and the condition's errors.
#include "script/line/selectors.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "script/line/condcompiler.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Decodes UTF-8 explicitly because expected messages contain accented letters.
QString u(const char* s) { return QString::fromUtf8(s); }

class TSelNode : public TOwnerEntity {
    KAVRA_CLASS(TSelNode, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSelNode>& b)
    {
        // All three test classes publish a property called Kind, so one condition can be evaluated
        // on every element of the tree.
        b.prop(
            "Kind", [](TSelNode* e) { return e->Kind; }, [](TSelNode* e, const QString& v) { e->Kind = v; });
    }
    QString Kind;
};
KAVRA_IMPLEMENT(TSelNode, "SelectorsTest")

class TSelLeaf : public TOwnerElement {
    KAVRA_CLASS(TSelLeaf, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TSelLeaf>& b)
    {
        b.prop(
            "Kind", [](TSelLeaf* e) { return e->Kind; }, [](TSelLeaf* e, const QString& v) { e->Kind = v; });
    }
    QString Kind;
};
KAVRA_IMPLEMENT(TSelLeaf, "SelectorsTest")

// An entity that keeps no owners.
class TSelPlain : public TNameEntity {
    KAVRA_CLASS(TSelPlain, TNameEntity)
public:
    static void DescribeClass(TClassBuilder<TSelPlain>& b)
    {
        b.prop(
            "Kind", [](TSelPlain* e) { return e->Kind; },
            [](TSelPlain* e, const QString& v) { e->Kind = v; });
    }
    QString Kind;
};
KAVRA_IMPLEMENT(TSelPlain, "SelectorsTest")

template <class T> T* Make(TEntity* parent, const char* name, const char* kind)
{
    auto* e = new T();
    e->SetName(u(name));
    e->Kind = u(kind);
    // Joining a parent gives an owner-keeping element its first owner, which the selectors other
    // than TAllSelector require.
    if (parent) parent->AddElement(e);
    return e;
}

// holder { root(r) { e1(m) { e11(m), e12(n) }, e2(n) { e21(m) }, p(m, keeps no owners) { p1(m) } } }
class Selectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs again for each test of the fixture; RegisterSelectorClasses ignores repeats through
        // its static flag.
        RegisterCoreClasses();
        RegisterRecursorClasses();
        RegisterSelectorClasses();
        root = Make<TSelNode>(&holder, "root", "r");
        auto* e1 = Make<TSelNode>(root, "e1", "m");
        Make<TSelLeaf>(e1, "e11", "m");
        Make<TSelLeaf>(e1, "e12", "n");
        auto* e2 = Make<TSelNode>(root, "e2", "n");
        Make<TSelLeaf>(e2, "e21", "m");
        auto* p = Make<TSelPlain>(root, "p", "m");
        Make<TSelLeaf>(p, "p1", "m");
    }
    // Starts at root, not at holder, so root is at Level 1. The returned names are in the order of
    // selection, and the result list stays alive for the caller to delete.
    QStringList Run(TSelector& s)
    {
        s.SetInput(root);
        s.DoIt();
        return Names(s.SelectedElements());
    }
    static QStringList Names(TEntity* list)
    {
        QStringList names;
        for (int i = 0; i < list->Count(); ++i) names << list->Get(i)->GetName();
        return names;
    }
    // Gives root an owner. Without it root would fail HasOwner, and the level cases that expect
    // root would come back without it.
    TOwnerEntity holder;
    TSelNode* root = nullptr;
};

TEST_F(Selectors, EachKindSelectsItsShareOfTheMatches)
{
    // The walk order is root, e1, e11, e12, e2, e21, p, p1, and the expected names follow it. This
    // is why the first 'n' is e12, although e2 lies higher in the tree. At level 3 with onlyLevel,
    // e1, e2 and p are entered without being tested, so their matching children still appear.
    struct Case {
        const char* className;
        const char* condition;
        int maxlevel;
        bool onlyLevel;
        QStringList expected;
    } cases[] = {
        // Owner-keeping matches only: p keeps no owners.
        {"TAllSelector", "Kind = 'm'", 0, false, {"e1", "e11", "e21", "p1"}},
        // e1 matches, so e11 below it is not looked at; p has no owner.
        {"TFirstSelector", "Kind = 'm'", 0, false, {"e1", "e21", "p1"}},
        {"TAbsFirstSelector", "Kind = 'm'", 0, false, {"e1"}},
        {"TAbsFirstSelector", "Kind = 'n'", 0, false, {"e12"}},
        {"TAllSelector", "Kind = 'zz'", 0, false, {}},
        {"TLevelSelector", "Kind <> 'n'", 1, false, {"root"}},
        {"TLevelSelector", "Kind <> 'n'", 1, true, {"root"}},
        {"TLevelSelector", "Kind <> 'n'", 2, false, {"root", "e1"}},
        {"TLevelSelector", "Kind <> 'n'", 2, true, {"e1"}},
        {"TLevelSelector", "Kind = 'm'", 3, true, {"e11", "e21", "p1"}},
        {"TLevelSelector", "Kind = 'm'", 3, false, {"e1", "e11", "e21", "p1"}},
    };
    for (const Case& c : cases) {
        // Creating by name also checks that the class is registered and can be constructed through
        // the registry.
        std::unique_ptr<TElement> created(CreateRegisteredElement(u(c.className)));
        auto* s = dynamic_cast<TSelector*>(created.get());
        ASSERT_NE(s, nullptr) << c.className;
        s->SetPropertyStringByName("Condition", u(c.condition));
        // The table is applied uniformly, so Maxlevel and OnlyLevel are also set on kinds that do
        // not declare them; their results must not change.
        s->SetPropertyIntByName("Maxlevel", c.maxlevel);
        s->SetPropertyBooleanByName("OnlyLevel", c.onlyLevel);
        EXPECT_EQ(Run(*s), c.expected) << c.className << " " << c.condition << " " << c.maxlevel;
        // The list is not a child of the selector, so each case deletes its own.
        delete s->SelectedElements();
    }
}

TEST_F(Selectors, AllSelectorTakesAnUnownedStartButFirstSelectorsDoNot)
{
    TSelNode loose;
    loose.Kind = "m";
    TAllSelector all;
    all.Condition = "Kind = 'm'";
    all.SetInput(&loose);
    all.DoIt();
    std::unique_ptr<TEntity> allList(all.SelectedElements());
    EXPECT_EQ(allList->Count(), 1);
    // Takes the stack object out of the list before the list is destroyed. It also leaves loose
    // without an owner again; while listed it would count one, and the first selector below would
    // accept it.
    allList->RemoveElementIndex(0);

    TFirstSelector first;
    first.Condition = "Kind = 'm'";
    first.SetInput(&loose);
    first.DoIt();
    std::unique_ptr<TEntity> firstList(first.SelectedElements());
    // The condition matches here too; only the missing owner keeps the element out.
    EXPECT_EQ(firstList->Count(), 0);
}

TEST_F(Selectors, ARepeatedRunListsEachMatchOnce)
{
    TAllSelector s;
    s.Condition = "Kind = 'm'";
    const QStringList first = Run(s);
    TEntity* list = s.SelectedElements();
    const QStringList second = Run(s);
    EXPECT_EQ(second, first);
    EXPECT_EQ(s.SelectedElements(), list);  // the same list, emptied and filled again
    // The emptied list released the elements, which stay in the tree.
    TElement* e1 = root->Get(0);
    // The two owners are root and the result list. A third would mean that the entry from the
    // first run had been left behind.
    EXPECT_EQ(e1->GetOwnersCount(), 2);

    s.Condition = "Kind = 'n'";
    EXPECT_EQ(Run(s), (QStringList {"e12", "e2"}));
    // e1 does not match 'n', so emptying the list leaves root as its only owner.
    EXPECT_EQ(e1->GetOwnersCount(), 1);
    delete list;
    // The deleted list still held e2, yet root keeps all three children: e1, e2 and p.
    EXPECT_EQ(root->Count(), 3);
}

TEST_F(Selectors, ConditionIsCompiledIntoItsOwnParameterAndTool)
{
    TAllSelector s;
    s.Condition = "Kind = 'm'";
    Run(s);
    TCondition* tree = s.CondTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(s.GetParameters()->IndexOf(tree), 0);
    ASSERT_NE(s.GetToolByName("Condition Creator"), nullptr);
    EXPECT_EQ(s.GetToolByName("Condition Creator"), s.CondCreator());
    EXPECT_LT(s.IndexOf(s.SelectedElements()), 0);  // not a child of the selector

    // The handle is taken before the second run because that run frees the tree and leaves the
    // pointer dangling; the handle can still be looked up and then gives null.
    const quint32 oldTree = ElementHandle(tree);
    Run(s);
    EXPECT_EQ(ElementFromHandle(oldTree), nullptr);  // the previous tree was freed
    // Repeated runs must not pile up: the new tree replaces the old parameter, and the same
    // compiler is used again.
    EXPECT_EQ(s.GetParameters()->Count(), 1);
    EXPECT_EQ(s.ToolCount(), 1);
    delete s.SelectedElements();
}

TEST_F(Selectors, BadConditionsFailTheRun)
{
    // Positions count from 1. The unclosed text Kind = 'm has 9 characters, so its error is
    // reported at 10, just past the end. The two blank conditions are rejected by StartRecursion
    // before the compiler is called.
    struct Case {
        const char* condition;
        const char* message;
        int pos;
    } cases[] = {
        {"", "Ocekavam indentifikator", 1},
        {"   ", "Ocekavam indentifikator", 1},
        {"Kind = 'm", "Očekávám uzavření textu: '", 10},
    };
    for (const Case& c : cases) {
        TAllSelector s;
        s.Condition = "Kind = 'm'";
        Run(s);  // leaves matches from a good run
        s.Condition = u(c.condition);
        try {
            Run(s);
            // Reached only if nothing was thrown; without it a condition that wrongly compiles
            // would skip the checks in the handler.
            ADD_FAILURE() << c.condition << " ran";
        } catch (const SyntaxExcept& e) {
            EXPECT_EQ(e.Message(), u(c.message)) << c.condition;
            EXPECT_EQ(e.Pos, c.pos) << c.condition;
        }
        // The matches of the good run are gone because the list is emptied before the condition is
        // checked.
        EXPECT_EQ(s.SelectedElements()->Count(), 0) << c.condition;
        delete s.SelectedElements();
    }
}

TEST_F(Selectors, WithoutInputNothingIsCompiledOrCreated)
{
    TAllSelector s;  // an empty condition would fail if it were compiled
    s.DoIt();
    // Reads Output directly, since SelectedElements would create the missing list and hide the
    // result.
    EXPECT_EQ(s.Output(), nullptr);
    EXPECT_EQ(s.Level, 1);
}

TEST(SelectorRegistration, RegistersTheFourSelectors)
{
    RegisterCoreClasses();
    RegisterSelectorClasses();
    // The second call must be harmless, as several callers may register the same classes.
    RegisterSelectorClasses();
    for (const char* n : {"TAllSelector", "TFirstSelector", "TAbsFirstSelector", "TLevelSelector"})
        EXPECT_NE(GetKavraClass(u(n)), nullptr) << n;
    // The common base stays unknown to the registry.
    EXPECT_EQ(GetKavraClass("TSelector"), nullptr);
}

}  // namespace
