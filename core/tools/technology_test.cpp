// Technologies: sub-tools in their envelope, the active index, quitting
// through messages 2 and 1, sequences and selections, tools built from models.
#include "core/tools/models.h"
#include "core/registration.h"
#include "core/model/registry.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// Appends its tag to the input's text and outputs a new element.
class TStepTool : public TTool {
    KAVRA_CLASS(TStepTool, TTool)
public:
    void DoIt() override
    {
        TTool::DoIt();
        seen = Input();
        auto* out = new TStringEntity();
        // A missing input counts as empty text, so a step tagged a with no input outputs just "a".
        // The cast relies on the input being a TStringEntity, which holds for these tests.
        out->SetValue((seen ? static_cast<TStringEntity*>(seen)->Value() : QString()) + tag);
        // The tool keeps its output by reference number and does not own it, so this list does;
        // TearDown empties it.
        produced.emplace_back(out);
        SetOutput(out);
    }
    QString tag;
    TElement* seen = nullptr;
    // Read through IsPossibleToQuit: false makes the tool drop a quit message without telling its
    // owner.
    bool canQuit = true;
    bool IsPossibleToQuit() override { return canQuit; }
    static inline std::vector<std::unique_ptr<TStringEntity>> produced;
};
KAVRA_IMPLEMENT(TStepTool, "TechnologyTest")

class TZeroTool : public TTool {
    KAVRA_CLASS(TZeroTool, TTool)
public:
    // Counts the question and lets the base set the zero-activity bit, which EndZeroActivity later
    // clears, but answers with ready in place of the base's result.
    bool ReadyForZeroActivity() override
    {
        ++asked;
        TTool::ReadyForZeroActivity();
        return ready;
    }
    bool ready = true;
    int asked = 0;
};
KAVRA_IMPLEMENT(TZeroTool, "TechnologyTest")

// A technology with a published slot for one sub-tool, and a further name
// it answers only by name (as window tools do).
class TSlotTechnology : public TTechnology {
    KAVRA_CLASS(TSlotTechnology, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TSlotTechnology>& b)
    {
        b.prop("Helper", [](TSlotTechnology* t) { return t->helper; },
               [](TSlotTechnology* t, TTool* v) { t->helper = v; });
    }
    // Takes ByNameOnly before the published properties are searched, so the name works for writing
    // although DescribeClass does not list it. Other names go on to the base.
    void SetPropertyStringByName(const QString& name, const QString& value) override
    {
        if (name == QLatin1String("ByNameOnly")) byNameOnly = value;
        else TTechnology::SetPropertyStringByName(name, value);
    }
    TTool* helper = nullptr;
    QString byNameOnly;
};
KAVRA_IMPLEMENT(TSlotTechnology, "TechnologyTest")

// Keeps the protocol lines that reach the main tool.
class TProtocolMainTool : public TTechnology {
    KAVRA_CLASS(TProtocolMainTool, TTechnology)
public:
    // The line is copied before the base call because m is a reference to the pointer, and a
    // handler may leave it null.
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m); t && m->Message == tm_AddToProtocol)
            lines.push_back(t->Text);
        TTechnology::HandleMessage(m, handled);
    }
    std::vector<QString> lines;
};
KAVRA_IMPLEMENT(TProtocolMainTool, "TechnologyTest")

class Technologies : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        // Models create tools by class name, so TStepTool has to be registered; the check keeps a
        // later test in the same run from registering it twice.
        if (!GetKavraClass("TStepTool")) RegisterKavraClass<TStepTool>();
        world = new TWorld();
        world->Install();
        world->SetMainTool(new TTechnology());
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
        TStepTool::produced.clear();
    }
    // Uses the tag as text and name alike. The technology owns the new tool; the returned pointer
    // is only for checking.
    TStepTool* Step(TTechnology& t, const char* tag)
    {
        auto* s = new TStepTool();
        s->tag = QString::fromLatin1(tag);
        s->SetName(QString::fromLatin1(tag));
        t.AddTool(s);
        return s;
    }
    TWorld* world = nullptr;
    // Declared before scoped, which takes it by reference: members are built in this order and
    // destroyed in reverse.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped{ui};
};

TEST_F(Technologies, ActiveToolIndexIsKeptInRange)
{
    TTechnology t;
    EXPECT_EQ(t.GetActiveTool(), nullptr);
    EXPECT_TRUE(t.NoTools());
    Step(t, "a");
    Step(t, "b");
    Step(t, "c");
    // With three tools the valid indexes are 0 to 2. Others are not clamped to the nearest end but
    // read back as -1: 3, one past the last, gives -1 just as 5 and -7 do.
    struct { int write; int read; } cases[] = {{5, -1}, {2, 2}, {-7, -1}, {0, 0}, {3, -1}};
    for (auto c : cases) {
        t.SetActiveToolIndex(c.write);
        EXPECT_EQ(t.GetActiveToolIndex(), c.read) << c.write;
    }
    t.SetActiveTool(t.Tool(1));
    EXPECT_EQ(t.GetActiveToolIndex(), 1);
    EXPECT_EQ(t.GetActiveTool(), t.Tool(1));
    TTool stranger;
    t.SetActiveTool(&stranger);
    EXPECT_EQ(t.GetActiveToolIndex(), -1);
}

TEST_F(Technologies, CreateToolAddsOneChildEnvelope)
{
    TTechnology t;
    EXPECT_EQ(t.Count(), 0);
    TTool* tool = t.CreateTool("TTool", "x");
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(t.NoTools());
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Get(0), t.Tools());
    // The tool was named x: the lookup ignores case.
    EXPECT_EQ(t.GetToolByName("X"), tool);
    EXPECT_EQ(t.CreateTool("TStringEntity", "not a tool"), nullptr);
    EXPECT_EQ(t.ToolCount(), 1);
}

TEST_F(Technologies, QuittingSubToolIsFreedAtNextPump)
{
    auto* t = new TTechnology();
    world->ObjectModel()->AddElement(t);
    TStepTool* a = Step(*t, "a");
    TStepTool* b = Step(*t, "b");
    TStepTool* c = Step(*t, "c");
    b->PostMsg(tm_QuitTask, b, nullptr, false);
    ProcessPendingMessages();  // 2 reaches b, which posts 1 to its envelope
    ProcessPendingMessages();  // 1 reaches the technology, which frees b
    ASSERT_EQ(t->ToolCount(), 2);
    EXPECT_EQ(t->Tool(0), a);
    EXPECT_EQ(t->Tool(1), c);

    // A refusing tool posts nothing on, so the count stays 2. Both pumps are still needed: after
    // one alone, even a tool about to be freed would be counted.
    c->canQuit = false;
    c->PostMsg(tm_QuitTask, c, nullptr, false);
    ProcessPendingMessages();
    ProcessPendingMessages();
    EXPECT_EQ(t->ToolCount(), 2);
    // One refusing sub-tool is enough to hold the whole technology: a would quit, c would not.
    EXPECT_FALSE(t->IsPossibleToQuit());
}

TEST_F(Technologies, PartsFreedThroughEntityCommandsReadAsAbsent)
{
    // The sub-tool entity, the parameter entity and the else-tool are
    // children a script can free by name; the technology must not keep
    // using them afterwards.
    TSelectTechnology sel;
    Step(sel, "a");
    sel.GetParameters()->AddElement(new TStringEntity());
    auto* elseTool = new TStepTool();
    sel.SetElseTool(elseTool);

    sel.SetPropertyStringByName("ElementToFree", ElementHandleText(sel.Tools()));
    EXPECT_TRUE(sel.NoTools());
    EXPECT_EQ(sel.ToolCount(), 0);
    EXPECT_EQ(sel.GetActiveTool(), nullptr);
    TStepTool* b = Step(sel, "b");  // a new sub-tool entity is made
    EXPECT_EQ(sel.Tool(0), b);

    sel.SetPropertyStringByName("ElementToFree", ElementHandleText(sel.GetParameters()));
    // NoParameters looks without creating, while another GetParameters call would make a new
    // entity.
    EXPECT_TRUE(sel.NoParameters());

    sel.SetPropertyStringByName("ElementToFree", ElementHandleText(elseTool));
    EXPECT_EQ(sel.ElseTool(), nullptr);
    sel.SelIndex = 5;
    sel.DoIt();  // nothing chosen, nothing run
    EXPECT_EQ(sel.Output(), nullptr);
}

TEST_F(Technologies, SequencePassesOutputOn)
{
    TSeqTechnology seq;
    TStepTool* a = Step(seq, "a");
    TStepTool* b = Step(seq, "b");
    TStepTool* c = Step(seq, "c");
    TStringEntity x;
    x.SetValue("x");
    seq.SetInput(&x);
    // The text grows x, xa, xab, xabc. The checks below compare pointers, which shows that b and c
    // get the very element the step before them put out.
    seq.DoIt();
    EXPECT_EQ(a->seen, &x);
    EXPECT_EQ(b->seen, a->Output());
    EXPECT_EQ(c->seen, b->Output());
    EXPECT_EQ(seq.Output(), c->Output());
    // The run moves the sequence's own input along, so running again on x needs another SetInput.
    EXPECT_EQ(seq.Input(), c->Output());
    EXPECT_EQ(static_cast<TStringEntity*>(seq.Output())->Value(), "xabc");
    EXPECT_EQ(a->GetParameters(), seq.GetParameters());  // one parameter entity shared by all
    EXPECT_EQ(seq.GetActiveToolIndex(), 2);
}

TEST_F(Technologies, SelectionFallsBackToElseTool)
{
    TSelectTechnology sel;
    TStepTool* a = Step(sel, "a");
    Step(sel, "b");
    TStringEntity x;
    sel.SetInput(&x);

    sel.SelIndex = 0;
    sel.DoIt();
    EXPECT_EQ(sel.Output(), a->Output());

    auto* other = new TStepTool();
    other->tag = "e";
    sel.SetElseTool(other);
    // Two sub-tools make 0 and 1 valid; -1, 2 and 9 lie outside and select the else-tool.
    for (int index : {-1, 2, 9}) {
        sel.SelIndex = index;
        // Cleared each round: otherwise the first round's output could satisfy the later checks
        // even if nothing ran.
        sel.SetOutput(nullptr);
        sel.DoIt();
        EXPECT_EQ(sel.Output(), other->Output()) << index;
    }
    EXPECT_FALSE(sel.Running());

    TSelectTechnology empty;
    empty.SelIndex = 3;
    empty.DoIt();  // no sub-tools, no else tool: nothing happens
    EXPECT_EQ(empty.Output(), nullptr);
}

TEST_F(Technologies, ZeroActivityAsksEverySubTool)
{
    TTechnology t;
    auto* z1 = new TZeroTool();
    auto* z2 = new TZeroTool();
    auto* z3 = new TZeroTool();
    // The first tool refuses, so the counts below prove that the asking goes on after a no, though
    // the result is already settled.
    z1->ready = false;
    t.AddTool(z1);
    t.AddTool(z2);
    t.AddTool(z3);
    EXPECT_FALSE(t.ReadyForZeroActivity());
    EXPECT_EQ(z2->asked, 1);
    EXPECT_EQ(z3->asked, 1);
    t.EndZeroActivity();
    // The base call in TZeroTool set this bit, so a false here shows that the end was passed on to
    // the sub-tools.
    EXPECT_FALSE(z3->ZeroActivity());
}

TEST_F(Technologies, ToolsFromModels)
{
    auto* model = new TToolModel();
    model->SetName("root");
    model->ElementClassName = "TTechnology";
    TToolModel* first = model->NewToolName("first");
    first->ElementClassName = "TStepTool";
    first->NewPropertyName("Busy")->Value = "True";
    model->NewToolName("unknown")->ElementClassName = "TNoSuchClass";
    model->NewToolName("entity")->ElementClassName = "TStringEntity";

    auto* t = new TTechnology();
    world->ObjectModel()->AddElement(t);
    t->SetSelfModel(model);
    t->CreateSelfByModel();
    ASSERT_EQ(t->ToolCount(), 1);
    EXPECT_EQ(t->Tool(0)->ClassName(), "TStepTool");
    EXPECT_EQ(t->Tool(0)->GetName(), "first");
    EXPECT_TRUE(t->Tool(0)->Busy());  // the property model's value was applied
    t->Tool(0)->SetPropertyBooleanByName("Busy", false);
    t->UpdateModel();
    // By name, the property collection answers with the reference number of the property model;
    // the saved text is in that model's Value, checked next.
    EXPECT_EQ(first->FindModelProperties()->GetPropertyStringByName("Busy"), ElementHandleText(first->FindModelProperties()->FindElementName("Busy")));
    EXPECT_EQ(static_cast<TPropertyModel*>(first->FindModelProperties()->FindElementName("Busy"))->Value, "False");

    auto* recorder = world->MainTool();
    (void)recorder;
    ProcessPendingMessages();  // the two refusals went to the protocol; nothing crashed
}

TEST_F(Technologies, ModelToolsAttachByNameAndRefusalsGoToTheProtocol)
{
    // Replaces the fixture's main tool before any model is read, so that the refusals land in
    // lines.
    auto* protocol = new TProtocolMainTool();
    world->SetMainTool(protocol);

    auto* model = new TToolModel();
    model->SetName("root");
    TToolModel* helper = model->NewToolName("helper");
    helper->ElementClassName = "TStepTool";
    helper->AttachToPropertyName = "Helper";
    TToolModel* other = model->NewToolName("other");
    other->ElementClassName = "TStepTool";
    other->AttachToPropertyName = "ByNameOnly";
    model->NewToolName("unknown")->ElementClassName = "TNoSuchClass";
    model->NewToolName("entity")->ElementClassName = "TStringEntity";

    auto* t = new TSlotTechnology();
    world->ObjectModel()->AddElement(t);
    t->SetSelfModel(model);
    t->CreateSelfByModel();
    // Four models, two tools: the refused ones leave no gap, so helper is 0 and other is 1.
    ASSERT_EQ(t->ToolCount(), 2);
    // The published slot holds the new tool; a name answered only by name
    // receives the tool's reference number as text.
    EXPECT_EQ(t->helper, t->Tool(0));
    EXPECT_EQ(t->byNameOnly, ElementHandleText(t->Tool(1)));

    ProcessPendingMessages();
    // Refusals are posted, not delivered at once, so lines fills only at the pump above, in the
    // order of the models.
    ASSERT_EQ(protocol->lines.size(), 2u);
    EXPECT_EQ(protocol->lines[0], "Unknown class: TNoSuchClass");
    EXPECT_EQ(protocol->lines[1], "Class: TStringEntity is not a Tool");
}

} // namespace
