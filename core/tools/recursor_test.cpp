// Tree walkers: visit order and levels, NotInside, a walk without input,
// shared and missing children, and the walker that runs tools at its hooks.
#include "core/tools/recursor.h"
#include "core/registration.h"
#include "core/model/registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Logs every hook with the element's name and the level.
class TLogRecursor : public TRecursor {
    KAVRA_CLASS(TLogRecursor, TRecursor)
public:
    bool QProcessBefore(TElement* e) override
    {
        // Level is read while the hook runs, so each entry pins down both the order and the depth
        // of a visit.
        log << QStringLiteral("<%1:%2").arg(e->GetName()).arg(Level);
        return processBefore;
    }
    bool QProcessAfter(TElement* e) override
    {
        log << QStringLiteral(">%1:%2").arg(e->GetName()).arg(Level);
        return false;
    }
    void Process(TElement* e) override { log << QStringLiteral("P%1").arg(e->GetName()); }
    void StartRecursion() override { log << QStringLiteral("start"); }
    QStringList log;
    bool processBefore = false;
};
KAVRA_IMPLEMENT(TLogRecursor, "RecursorTest")

// Records the names of its inputs; leaves an Output unless the input's name
// is in `refuse`.
class TNoteTool : public TTool {
    KAVRA_CLASS(TNoteTool, TTool)
public:
    void DoIt() override
    {
        seen << (Input() ? Input()->GetName() : QStringLiteral("<none>"));
        // One tool serves many elements in turn, so a refusal has to store null; otherwise the
        // Output left for root would let the walk enter a.
        SetOutput(Input() && !refuse.contains(Input()->GetName()) ? Input() : nullptr);
    }
    QStringList seen;
    QStringList refuse;
};
KAVRA_IMPLEMENT(TNoteTool, "RecursorTest")

template <class T = TOwnerEntity>
T* Named(const char* name)
{
    auto* e = new T();
    e->SetName(QString::fromLatin1(name));
    return e;
}

// root { a { a1, a2 }, b { }, c (not an entity) }
class Walkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.SetName("root");
        a = Named("a");
        a->AddElement(Named("a1"));
        a->AddElement(Named("a2"));
        root.AddElement(a);
        root.AddElement(Named("b"));
        // Being no entity, c passes through both hooks but has nothing to enter.
        root.AddElement(Named<TOwnerElement>("c"));
    }
    TOwnerEntity root;
    TOwnerEntity* a = nullptr;
};

TEST_F(Walkers, VisitsDepthFirstWithLevels)
{
    TLogRecursor r;
    r.SetInput(&root);
    r.DoIt();
    EXPECT_EQ(r.log, (QStringList{"start", "<root:1", "<a:2", "<a1:3", ">a1:3", "<a2:3", ">a2:3", ">a:2",
                                  "<b:2", ">b:2", "<c:2", ">c:2", ">root:1"}));
    // Each step down is undone on the way up, so Level ends where DoIt set it.
    EXPECT_EQ(r.Level, 1);
    EXPECT_FALSE(r.Running());
}

TEST_F(Walkers, ProcessRunsWhenTheHookSaysSo)
{
    TLogRecursor r;
    r.processBefore = true;
    // Levels count from the start of the walk: a has level 1 here, though it had 2 when the walk
    // began at root.
    r.SetInput(a);
    r.DoIt();
    // P comes after the before hook and ahead of the children. It appears once per element because
    // QProcessAfter returns false.
    EXPECT_EQ(r.log, (QStringList{"start", "<a:1", "Pa", "<a1:2", "Pa1", ">a1:2", "<a2:2", "Pa2", ">a2:2", ">a:1"}));
}

TEST_F(Walkers, NotInsideVisitsOnlyTheStart)
{
    TLogRecursor r;
    r.SetPropertyBooleanByName("NotInside", true);
    r.SetInput(&root);
    r.DoIt();
    // The start still gets both its hooks; only the step to its children is left out.
    EXPECT_EQ(r.log, (QStringList{"start", "<root:1", ">root:1"}));
}

TEST_F(Walkers, WithoutInputNothingStarts)
{
    TLogRecursor r;
    // An odd starting value shows that DoIt resets Level even when there is no Input to walk.
    r.Level = 7;
    r.DoIt();
    EXPECT_TRUE(r.log.isEmpty());
    EXPECT_EQ(r.Level, 1);
}

TEST_F(Walkers, PlainWalkerLeavesLevelAtOne)
{
    TRecursor r;
    r.SetInput(&root);
    r.DoIt();
    EXPECT_EQ(r.Level, 1);
}

TEST_F(Walkers, SharedChildrenAreVisitedPerListingAndHolesSkipped)
{
    TOwnerEntity* b = static_cast<TOwnerEntity*>(root.Get(1));
    b->AddElement(a->Get(0));  // a1 listed by a and b
    TElement* a2 = a->Get(1);
    // Leaves a hole at index 1 instead of shortening the list, so the walk has to step over a null
    // child.
    a->Put(1, nullptr);
    a2->RemoveOwner(a);
    delete a2;
    TLogRecursor r;
    r.SetInput(&root);
    r.DoIt();
    // The filter matches parts of entries: this one counts the before hooks of a1, once under a
    // and once under b, while the next would catch a2 at either hook.
    EXPECT_EQ(r.log.filter("<a1").size(), 2);
    EXPECT_EQ(r.log.filter("a2").size(), 0);
}

TEST_F(Walkers, ToolsRunAtTheHooksAndDecideEntering)
{
    TNoteTool before, after, goInside;
    // Refusing a keeps a1 and a2 out of all three lists, while a itself still gets its before and
    // after runs.
    goInside.refuse << "a";
    TRecursorWithTools r;
    r.SetBeforeTool(&before);
    r.SetAfterTool(&after);
    r.SetQGoInsideTool(&goInside);
    r.SetInput(&root);
    r.DoIt();
    EXPECT_EQ(before.seen, (QStringList{"root", "a", "b", "c"}));
    // The after hook waits for the children, which puts root last.
    EXPECT_EQ(after.seen, (QStringList{"a", "b", "c", "root"}));
    EXPECT_EQ(goInside.seen, (QStringList{"root", "a", "b"}));  // asked for entities only
    EXPECT_TRUE(r.NoTools());  // the tools are referred to, not owned
}

TEST_F(Walkers, ToolsAreOptionalAndForgottenWhenFreed)
{
    auto* before = new TNoteTool();
    TRecursorWithTools r;
    // The property carries the handle number, not a pointer, which is how it can read 0 once the
    // tool is gone.
    r.SetPropertyIntByName("BeforeTool", qint32(ElementHandle(before)));
    EXPECT_EQ(r.BeforeTool(), before);
    delete before;
    EXPECT_EQ(r.BeforeTool(), nullptr);
    EXPECT_EQ(r.GetPropertyStringByName("BeforeTool"), "0");
    r.SetInput(&root);
    r.DoIt();  // no tools: every entity is entered, nothing runs
    EXPECT_EQ(r.Level, 1);
}

TEST(RecursorRegistration, RegistersTheToolWalkerOnly)
{
    RegisterCoreClasses();
    RegisterRecursorClasses();
    // The repeated call returns at the static flag and must leave the registry as it was.
    RegisterRecursorClasses();
    EXPECT_NE(GetKavraClass("TRecursorWithTools"), nullptr);
    EXPECT_EQ(GetKavraClass("TRecursor"), nullptr);
}

} // namespace
