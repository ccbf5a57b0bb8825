// Tools: status bits, parameters, positional arguments, task messages and
// progress messages as they reach the main tool through the event loop.
#include "core/registration.h"
#include "core/model/registry.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// The main tool of these tests: records what reaches it.
class TRecordingMainTool : public TTechnology {
    KAVRA_CLASS(TRecordingMainTool, TTechnology)
public:
    // Records each message before the base call, which may clear m. A text message also lands in
    // texts and a progress message in processNames and values, so one message can add to several
    // lists.
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        numbers.push_back(m->Message);
        senders.push_back(m->Sender());
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m)) texts.push_back(t->Text);
        if (auto* p = dynamic_cast<TProgressMessage*>(m)) {
            processNames.push_back(p->ProcessName);
            values.push_back(p->Progress);
        }
        TTechnology::HandleMessage(m, handled);
    }
    std::vector<int> numbers;
    std::vector<TElement*> senders;
    std::vector<QString> texts;
    std::vector<QString> processNames;
    std::vector<int> values;
};
KAVRA_IMPLEMENT(TRecordingMainTool, "ToolTest")

// A tool with a positional-argument table and a configurable DoIt.
class TArgTool : public TTool {
    KAVRA_CLASS(TArgTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TArgTool>& b)
    {
        b.prop("Width", [](TArgTool* t) { return t->width; }, [](TArgTool* t, int v) { t->width = v; });
    }
    // The argument table: only position 1 has a name, and any other gives the empty name that
    // makes the call a no-op.
    QString NumberToPropertyName(int number) override { return number == 1 ? QStringLiteral("Width") : QString(); }
    void DoIt() override
    {
        TTool::DoIt();
        ++runs;
        lastInput = Input();
    }
    int width = 0;
    // Static because RunToolByClassName deletes the tool before returning, so a test can't ask the
    // object itself. A test that counts must reset it first.
    static inline int runs = 0;
    static inline TElement* lastInput = nullptr;
};
KAVRA_IMPLEMENT(TArgTool, "ToolTest")

class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        if (!GetKavraClass(QStringLiteral("TArgTool"))) RegisterKavraClass<TArgTool>();
        world = new TWorld();
        world->Install();
        mainTool = new TRecordingMainTool();
        world->SetMainTool(mainTool);
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
    }
    TWorld* world = nullptr;
    TRecordingMainTool* mainTool = nullptr;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped{ui};
};

TEST_F(Tools, NewToolDefaults)
{
    TTool t;
    for (const char* name : {"Busy", "Idle", "BreakWork", "InProgress", "NoProgress", "HighActivity"})
        EXPECT_EQ(t.GetPropertyStringByName(QString::fromLatin1(name)), "False") << name;
    EXPECT_EQ(t.Input(), nullptr);
    EXPECT_EQ(t.Output(), nullptr);
    EXPECT_TRUE(t.NoParameters());
    EXPECT_EQ(t.GetPropertyStringByName("Input"), "0");
}

TEST_F(Tools, BreakWorkReadsBothRequestBits)
{
    TTool t;
    t.SetPropertyBooleanByName("BreakWork", true);
    EXPECT_TRUE(t.BreakWork());
    t.SetPropertyBooleanByName("BreakWork", false);
    EXPECT_FALSE(t.BreakWork());
    t.SetStatusBit(TTool::stBreakReview, true);  // a review request alone also counts
    EXPECT_TRUE(t.BreakWork());
    // The review bit was set on its own, yet switching BreakWork off must clear it as well.
    t.SetBreakWork(false);
    EXPECT_FALSE(t.StatusBit(TTool::stBreakReview));
}

TEST_F(Tools, ProgressMessagesInOrderAndNoProgressPostsNothing)
{
    auto* t = new TTool();
    mainTool->AddTool(t);
    t->StartProgress("Počítám", 0, 10);
    EXPECT_TRUE(t->InProgress());
    // These two only queue; EndProgress pumps, so 11 and 14 arrive with 13, in posting order.
    t->SetProgress(5);
    t->SetProgressText("půlka");
    t->EndProgress();
    EXPECT_FALSE(t->InProgress());
    ProcessPendingMessages();
    // Start, value, text and end, in the order of the calls: the text is a plain text message, so
    // it shows up in texts and not among the process names.
    EXPECT_EQ(mainTool->numbers, (std::vector<int>{10, 11, 14, 13}));
    EXPECT_EQ(mainTool->processNames.front(), "Počítám");
    EXPECT_EQ(mainTool->texts, (std::vector<QString>{"půlka"}));
    for (TElement* s : mainTool->senders) EXPECT_EQ(s, t);

    mainTool->numbers.clear();
    auto* quiet = new TTool();
    mainTool->AddTool(quiet);
    // StartProgress returns before setting the in-progress bit, so the two calls after it have
    // nothing to report.
    quiet->SetPropertyBooleanByName("NoProgress", true);
    quiet->StartProgress("x", 0, 1);
    quiet->SetProgress(1);
    quiet->EndProgress();
    ProcessPendingMessages();
    EXPECT_TRUE(mainTool->numbers.empty());
}

TEST_F(Tools, DestroyingToolInProgressEndsIt)
{
    auto* t = new TTool();
    t->StartProgress("x", 0, 1);
    ProcessPendingMessages();
    // No EndProgress was called: the destructor posts the end, so the recorder holds exactly 10
    // and 13.
    delete t;
    ProcessPendingMessages();
    ASSERT_EQ(mainTool->numbers.size(), 2u);
    EXPECT_EQ(mainTool->numbers.back(), 13);
}

TEST_F(Tools, HighActivityOffPostsMessage30OnlyWhileZeroActivityWished)
{
    TTool t;
    t.SetHighActivity(true);
    // Refused because activity is high, but the wish is remembered, so the next line posts message
    // 30 once.
    EXPECT_FALSE(t.ReadyForZeroActivity());
    t.SetHighActivity(false);
    ProcessPendingMessages();
    EXPECT_EQ(mainTool->numbers, (std::vector<int>{30}));
    // Withdraws the wish. The same switching on and off now posts nothing and the count stays 1.
    t.EndZeroActivity();
    t.SetHighActivity(true);
    t.SetHighActivity(false);
    ProcessPendingMessages();
    EXPECT_EQ(mainTool->numbers.size(), 1u);
    EXPECT_TRUE(t.ReadyForZeroActivity());
}

TEST_F(Tools, PositionalArguments)
{
    TArgTool t;
    t.SetPropertyNumber(1, "42");
    EXPECT_EQ(t.width, 42);
    EXPECT_EQ(t.GetPropertyNumber(1), "42");
    // Position 2 has no name: the 7 is dropped, it reads back empty and Width keeps 42.
    t.SetPropertyNumber(2, "7");
    EXPECT_EQ(t.GetPropertyNumber(2), "");
    EXPECT_EQ(t.width, 42);
}

TEST_F(Tools, NamedParametersReplaceAndFree)
{
    TTool t;
    auto* a = new TStringEntity();
    a->SetName("p");
    // Taken while a is alive, because after the replacement the pointer must not be used; a dead
    // number simply looks up as null.
    quint32 ha = ElementHandle(a);
    t.AddNamedParameter(a);
    EXPECT_EQ(t.GetNameParameter("p"), a);
    EXPECT_FALSE(t.NoParameters());
    auto* b = new TStringEntity();
    t.SetNameParameter("p", b);
    EXPECT_EQ(ElementFromHandle(ha), nullptr);  // the previous one was freed
    EXPECT_EQ(t.GetNameParameter("p"), b);
    t.SetPropertyStringByName("NextParameter", ElementHandleText(nullptr));  // none is ignored
}

TEST_F(Tools, SharedParameterEntityLivesUntilLastOwnerLetsGo)
{
    auto* t1 = new TTool();
    auto* t2 = new TTool();
    TParameters* p = t1->GetParameters();
    // Both tools now own p. Deleting t1 leaves it to t2, and deleting t2 frees it, which is
    // checked by number since p may then be dangling.
    t2->SetParameters(p);
    const quint32 hp = ElementHandle(p);
    delete t1;
    EXPECT_NE(ElementFromHandle(hp), nullptr);
    delete t2;
    EXPECT_EQ(ElementFromHandle(hp), nullptr);
}

TEST_F(Tools, RunToolByClassName)
{
    TArgTool::runs = 0;
    TStringEntity input;
    EXPECT_TRUE(RunToolByClassName("ArgTool", &input));  // found with the T prefix
    EXPECT_EQ(TArgTool::runs, 1);
    EXPECT_EQ(TArgTool::lastInput, &input);
    EXPECT_FALSE(RunToolByClassName("StringEntity", &input));  // not a tool: nothing runs
    EXPECT_FALSE(RunToolByClassName("NoSuchTool", &input));
    // An unregistered name is also shown to the user, with the T prefix added: NoSuchTool is
    // reported as TNoSuchTool.
    ASSERT_FALSE(ui.interactions().empty());
    EXPECT_EQ(ui.interactions().back().text, "Neregistrovaný element: TNoSuchTool");
}

TEST_F(Tools, ToolWithoutModelReportsToProtocol)
{
    auto* t = new TArgTool();
    t->SetName("a");
    mainTool->AddTool(t);
    // No model was set, so this applies nothing and only posts a line naming the tool and its
    // class; it arrives at the pump.
    t->CreateSelfByModel();
    ProcessPendingMessages();
    ASSERT_EQ(mainTool->texts.size(), 1u);
    EXPECT_EQ(mainTool->texts[0], "Tool: a class: TArgTool Has no model!");
}

} // namespace
