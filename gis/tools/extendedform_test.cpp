// The extended form tool makes the tool of a pressed button its active map
// tool: the one before is deactivated, or suspended while a flash tool
// stands in; a tool that may not be left keeps the window. Monitors see
// every message, tasks fill the task menus, and a shortcut script runs its
// script on its key. The window is a fake that keeps what is set.
#include "gis/render/devices/device.h"
#include "gis/tools/extendedform.h"
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/frameselect.h"
#include "gis/tools/tooltest_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// A map tool that counts its activations and flash hooks.
class MapTool : public TFrameTool {
public:
    // The cursor question is answered with true up front, so a tool built without cursors can be
    // used in every test here.
    bool IKnowIDontHaveAnyCursors() override { return true; }
    // Setting stubborn makes the tool refuse to be left, which is how the tests keep it active
    // against a press, a null selection or a newly selected task.
    bool IsPossibleToDeactivate() override { return !stubborn; }
    void On_Activate() override
    {
        // The counter is added to the base activation and does not replace it, so the tool still
        // goes through its real change of state.
        ++activations;
        TFrameTool::On_Activate();
    }
    void On_DeActivate() override
    {
        ++deactivations;
        TFrameTool::On_DeActivate();
    }
    // Unlike the activation hooks, the two flash hooks only count and do not call the base.
    void StartFlashTool() override { ++flashStarts; }
    void EndFlashTool() override { ++flashEnds; }
    // The flag is overwritten with handlesKeys whatever it held before, while the review and
    // cursor handlers below leave it alone.
    void On_tm_Keydown(TKavraMessage*&, bool& handled) override
    {
        ++keys;
        handled = handlesKeys;
    }
    void On_tm_Review(TKavraMessage*&, bool&) override { ++reviews; }
    void On_tm_Cursor(TKavraMessage*&, bool&) override { ++cursors; }
    bool stubborn = false;
    bool handlesKeys = false;
    int activations = 0, deactivations = 0, flashStarts = 0, flashEnds = 0, keys = 0, reviews = 0,
        cursors = 0;
};

// A tool that is only run.
class RunTool : public TTool {
public:
    void DoIt() override
    {
        ++runs;
        // The checked state has to be sampled in the middle of the run, because the button is
        // unchecked again by the time Press returns. Without an action the sample stays false.
        if (action) checkedWhileRunning = action->Checked;
    }
    int runs = 0;
    TKavraAction* action = nullptr;
    bool checkedWhileRunning = false;
};

// A window tool that keeps its status texts.
class StatusWindow : public TExtendedFormTool {
public:
    QString GetText() override { return text; }
    void SetText(const QString& v) override { text = v; }
    QString GetText1() override { return text1; }
    void SetText1(const QString& v) override { text1 = v; }
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override { --updates; }
    // text1 starts as "x" so that finding it empty after a press shows that the window really
    // cleared it.
    QString text, text1 = "x";
    // Goes up with BeginUpdate and down with EndUpdate, so zero after an operation means that the
    // calls were balanced.
    int updates = 0;
};

// Notes every message and marks it handled when told to.
class Monitor : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        // Only the message code is kept, not the pointer, so the list can still be read after the
        // message is gone.
        seen.push_back(message->Message);
        handled = handles;
    }
    bool handles = false;
    std::vector<int> seen;
};

// Builds a named window with a device, an input and one tool group, "Nastroje", whose bar is
// therefore form->toolBars[0] in every test. Groups that a test adds get the bars after it.
class ExtendedFormTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        window = std::make_unique<StatusWindow>();
        window->SetName("Mapa");
        // Asking for the form makes the factory create it, so factory.lastForm may be read only
        // after this call.
        ASSERT_NE(window->Form(), nullptr);
        form = factory.lastForm;
        device = new TDevice();
        window->SetDevice(device);
        window->SetInput(&input);
        window->SetNewGroupName("Nastroje");
        group = dynamic_cast<TExtendedToolGroup*>(window->GetToolByName("Nastroje"));
        ASSERT_NE(group, nullptr);
    }
    // A tool of the group with its button.
    template <class T> T* Add(const char* name, const char* hint = "")
    {
        // The tool must be in the group before its action is set up, and the action is named after
        // the tool: "Posun" gives "Action_Posun".
        auto* tool = new T();
        tool->SetName(name);
        group->AddTool(tool);
        TToolAction* action = group->NewToolAction();
        action->SetTool(tool);
        // The hint is more than a tooltip here: pressing the button puts it into the window's
        // status text.
        action->Hint = QString::fromUtf8(hint);
        return tool;
    }
    // Presses the tool's button.
    void Press(TTool* tool)
    {
        TToolAction* action = group->FindActionByTool(tool);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with the button unpressed.
        ASSERT_NE(action, nullptr);
        action->Execute();
        // Execute only posts the selection of the tool. Nothing has been selected until the queue
        // is drained, so checks made before this line would see the old state.
        DrainEngineMessages();
    }
    // The tool must have a button in the group, since the action found is used without a null
    // check.
    bool Checked(TTool* tool) { return group->FindActionByTool(tool)->Checked; }

    // Declared before the window, so it is installed when SetUp asks for the form and is destroyed
    // only after the window has gone. The same order keeps input alive for as long as the window
    // refers to it.
    FakeFactory factory;
    TRectEntity input;
    std::unique_ptr<StatusWindow> window;
    // Borrowed: the factory hands the form out as a unique_ptr, and this is only a way for the
    // tests to look at it.
    FakeForm* form = nullptr;
    TDevice* device = nullptr;
    TExtendedToolGroup* group = nullptr;
};

TEST_F(ExtendedFormTest, APressedButtonMakesItsToolTheActiveOne)
{
    auto* a = Add<MapTool>("Posun", "Posun mapy");
    auto* b = Add<MapTool>("Lupa", "Zvětšení");
    ASSERT_EQ(form->toolBars.size(), 1u);
    EXPECT_EQ(form->toolBars[0]->platform.value("Name"), "tb_Nastroje");
    // The buttons follow the order in which Add was called, and the names are read from the
    // actions at this moment, not when the buttons were inserted.
    EXPECT_EQ(form->toolBars[0]->Names(), (QStringList {"Action_Posun", "Action_Lupa"}));

    Press(a);
    EXPECT_EQ(window->GetActiveTool(), a);
    EXPECT_EQ(window->ActiveGroup(), group);
    EXPECT_EQ(a->activations, 1);
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(a->Device(), device);
    EXPECT_EQ(a->Input(), &input);
    EXPECT_TRUE(Checked(a));
    EXPECT_EQ(window->text, "Posun mapy");
    // The press also clears the second text, which had started as "x".
    EXPECT_EQ(window->text1, "");

    Press(b);
    EXPECT_EQ(window->GetActiveTool(), b);
    EXPECT_EQ(a->deactivations, 1);
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(Checked(a));
    EXPECT_TRUE(Checked(b));
    EXPECT_EQ(window->text, "Zvětšení");

    // The active tool again: only its button is checked again.
    group->FindActionByTool(b)->Checked = false;
    Press(b);
    EXPECT_TRUE(Checked(b));
    // The count is still 1 from the first press, so selecting the active tool again does not run
    // its activation twice.
    EXPECT_EQ(b->activations, 1);

    // None: the group lets go of the tool, which is not deactivated.
    window->SetToolToSelect(nullptr);
    EXPECT_EQ(window->GetActiveTool(), nullptr);
    // Still zero: selecting nothing unchecks the button and forgets the tool, but On_DeActivate is
    // not called on this path.
    EXPECT_EQ(b->deactivations, 0);
    EXPECT_FALSE(Checked(b));
}

// The refusal is asked of the tool being left, before anything changes, so neither tool sees an
// activation hook and the buttons end up as they were.
TEST_F(ExtendedFormTest, AToolThatMayNotBeLeftKeepsTheWindow)
{
    auto* a = Add<MapTool>("Editor");
    auto* b = Add<MapTool>("Lupa");
    Press(a);
    // Set only after the first press, when the tool is already active and has become the one that
    // must agree to be left.
    a->stubborn = true;
    Press(b);
    EXPECT_EQ(window->GetActiveTool(), a);
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(a->deactivations, 0);
    EXPECT_EQ(b->activations, 0);
    EXPECT_FALSE(Checked(b));
    EXPECT_TRUE(Checked(a));
    // Selecting nothing has to pass the same question as selecting another tool.
    window->SetToolToSelect(nullptr);
    EXPECT_EQ(window->GetActiveTool(), a);
}

TEST_F(ExtendedFormTest, AFlashToolStandsInAndTheSuspendedToolResumes)
{
    auto* editor = Add<MapTool>("Editor", "Editace");
    auto* zoom = Add<MapTool>("Lupa", "Lupa");
    auto* pan = Add<MapTool>("Posun", "Posun");
    auto* other = Add<MapTool>("Mereni", "Měření");
    // A flash needs both sides: AllowFlash on the tool that is active and CanBeFlash on the one
    // pressed. The measuring tool has only AllowFlash, so pressing it later is an ordinary change
    // of tool.
    editor->AllowFlash = true;
    other->AllowFlash = true;
    zoom->CanBeFlash = true;
    pan->CanBeFlash = true;

    Press(editor);
    Press(zoom);  // start: the editor is suspended, not deactivated
    EXPECT_EQ(window->GetActiveTool(), zoom);
    EXPECT_EQ(editor->FlashTool(), zoom);
    EXPECT_EQ(zoom->FlashTool(), editor);
    EXPECT_EQ(editor->flashStarts, 1);
    EXPECT_EQ(editor->deactivations, 0);
    // A suspended tool still counts as active although the window's active tool is now another
    // one.
    EXPECT_TRUE(editor->Active());
    // While a flash tool stands in, its hint is shown with " > F" appended, and the mark
    // disappears when the suspended tool resumes.
    EXPECT_EQ(window->text, "Lupa > F");

    Press(pan);  // swap: the pan stands in for the editor now
    EXPECT_EQ(window->GetActiveTool(), pan);
    EXPECT_EQ(pan->FlashTool(), editor);
    EXPECT_EQ(editor->FlashTool(), pan);
    EXPECT_EQ(zoom->deactivations, 1);
    EXPECT_EQ(window->text, "Posun > F");

    Press(editor);  // return: links cleared, the editor resumes
    EXPECT_EQ(window->GetActiveTool(), editor);
    EXPECT_EQ(editor->FlashTool(), nullptr);
    EXPECT_EQ(pan->FlashTool(), nullptr);
    EXPECT_EQ(pan->deactivations, 1);
    // One start and one end for the whole excursion, although two flash tools took part in it.
    EXPECT_EQ(editor->flashEnds, 1);
    EXPECT_EQ(editor->activations, 1);  // no new activation
    EXPECT_EQ(window->text, "Editace");

    Press(zoom);   // a flash again
    Press(other);  // leave: the suspended editor and the flash tool go
    EXPECT_EQ(window->GetActiveTool(), other);
    EXPECT_EQ(editor->deactivations, 1);
    EXPECT_EQ(zoom->deactivations, 2);
    EXPECT_EQ(other->activations, 1);
}

TEST_F(ExtendedFormTest, APlainToolRunsWithItsButtonCheckedMeanwhile)
{
    auto* map = Add<MapTool>("Posun");
    auto* run = Add<RunTool>("Tisk");
    // The action exists only once Add has returned, and it must be set before the press for DoIt
    // to sample its state.
    run->action = group->FindActionByTool(run);
    Press(map);
    Press(run);
    EXPECT_EQ(run->runs, 1);
    EXPECT_TRUE(run->checkedWhileRunning);
    EXPECT_FALSE(Checked(run));
    EXPECT_TRUE(Checked(map));
    // A tool that is only run never becomes the active one, so the map tool keeps the window and
    // its checked button throughout.
    EXPECT_EQ(window->GetActiveTool(), map);
}

TEST_F(ExtendedFormTest, MonitorsSeeEveryMessageAndTheActiveToolNotRedrawsOrCursors)
{
    auto* monitors = new TTechnology();
    // The window recognises its monitors by this name alone, without regard to case: the shortcut
    // test below uses "MONITORS".
    monitors->SetName("monitors");
    window->AddTool(monitors);
    ASSERT_EQ(window->Monitors(), monitors);
    auto* first = new Monitor();
    auto* second = new Monitor();
    // The first monitor claims to have handled everything, to show that this hides the messages
    // neither from the second monitor nor from the active tool.
    first->handles = true;
    monitors->AddTool(first);
    monitors->AddTool(second);
    auto* tool = Add<MapTool>("Posun");
    Press(tool);
    // Pressing the button has already sent messages through the window, so both lists start afresh
    // before the three messages under test.
    first->seen.clear();
    second->seen.clear();

    window->PostKey(tm_KeyDown, window.get(), 113, 0);
    window->PostMsg(tm_ReView, window.get(), nullptr, false);
    auto* cursor = new TKavraCursorEvent();
    cursor->CreateAll(tm_Cursor, tool, window.get(), 3);
    cursor->Post();
    DrainEngineMessages();
    for (Monitor* m : {first, second}) {
        EXPECT_EQ(m->seen, (std::vector<int> {tm_KeyDown, tm_ReView, tm_Cursor}));
    }
    // Of the three messages only the key reaches the active tool. The redraw and the cursor
    // message stop at the monitors, so those counters stay at zero.
    EXPECT_EQ(tool->keys, 1);
    EXPECT_EQ(tool->reviews, 0);
    EXPECT_EQ(tool->cursors, 0);

    // A status text message sets the text.
    window->PostTextMsg(tm_ShowText, "Měřítko 1:5000", window.get());
    DrainEngineMessages();
    EXPECT_EQ(window->text, "Měřítko 1:5000");
}

TEST_F(ExtendedFormTest, AFrameToolTakesTheFrameSelectorItNames)
{
    auto* selectors = new TTechnology();
    selectors->SetName("FrameSelectors");
    window->AddTool(selectors);
    auto* units = new TForestModelSelector();
    units->SetName("Porosty");
    auto* parcels = new TFrameSelector();
    parcels->SetName("Parcely");
    selectors->AddTool(units);
    selectors->AddTool(parcels);
    auto* tool = Add<MapTool>("Vyber");
    // Written in lower case while the selector is called "Porosty": the match ignores case.
    tool->FrameName = "porosty";
    Press(tool);
    // Pressing the tool both makes the selector the window's active one and hands it to the tool.
    EXPECT_EQ(window->ActiveFrameSelector(), units);
    EXPECT_EQ(tool->FrameSelector(), units);
}

// A technology of tools with models, as tasks are.
TTechnology* Tasks(std::initializer_list<const char*> names)
{
    // The caller owns the returned tree; the tests put it into a unique_ptr.
    auto* tasks = new TTechnology();
    auto* model = new TToolModel();
    tasks->SetSelfModel(model);
    for (const char* name : names) {
        auto* task = new TTechnology();
        task->SetName(name);
        auto* taskModel = new TToolModel();
        // The alias is what the menus show. For "A" the task's caption is "Úloha A", its only tool
        // is named "nA" and that tool's caption is "Nástroj A".
        taskModel->Alias = QStringLiteral("Úloha ") + QString::fromLatin1(name);
        task->SetSelfModel(taskModel);
        auto* subModel = new TToolModel();
        subModel->Alias = QStringLiteral("Nástroj ") + QString::fromLatin1(name);
        auto* sub = new MapTool();
        sub->SetName(QStringLiteral("n") + QString::fromLatin1(name));
        sub->SetSelfModel(subModel);
        task->AddTool(sub);
        tasks->AddTool(task);
    }
    return tasks;
}

TEST_F(ExtendedFormTest, TasksFillTheMenusAndASelectedTaskBringsItsTools)
{
    // The order matters: "Nastroje" already has bar 0, so the tasks get bar 1 and the task tools
    // bar 2.
    window->SetNewGroupName("Tasks");
    window->SetNewGroupName("TaskTools");
    ASSERT_NE(window->Tasks(), nullptr);
    ASSERT_NE(window->TaskTools(), nullptr);
    ASSERT_EQ(form->toolBars.size(), 3u);
    FakeToolBar* taskBar = form->toolBars[1];
    taskBar->floating = true;  // its floating window fits the buttons
    // A local of the test body, so the tasks are freed before the fixture's window, which has to
    // cope with losing them.
    std::unique_ptr<TTechnology> tasks(Tasks({"A", "B", "C"}));
    window->PostMsg(tm_ExternalTaskSelected, window.get(), tasks.get(), false);
    DrainEngineMessages();
    // With the fake bar's default buttons of 23 by 22 and three tasks, the width is 23 + 4 + 15 =
    // 42 and the height 3 * 26 + 40 = 118.
    EXPECT_EQ(taskBar->floatWidth, 23 + 2 * 2 + 15);
    EXPECT_EQ(taskBar->floatHeight, 3 * (22 + 2 + 2) + 40);
    QStringList menu;
    for (TKavraAction* a : form->tasksMenu) menu << a->Caption;
    // The menu lists the tasks in the reverse of their order in the technology.
    EXPECT_EQ(menu, (QStringList {"Úloha C", "Úloha B", "Úloha A"}));
    EXPECT_TRUE(form->tasksVisible);
    EXPECT_EQ(window->updates, 0);

    // Indices start at zero, so this is task B.
    TTool* b = tasks->Tool(1);
    window->SetToolToSelect(b);
    DrainEngineMessages();
    EXPECT_EQ(window->ActiveTask(), b);
    EXPECT_TRUE(window->Tasks()->FindActionByTool(b)->Checked);
    ASSERT_EQ(form->taskToolsMenu.size(), 1);
    EXPECT_EQ(form->taskToolsMenu[0]->Caption, "Nástroj B");
    EXPECT_EQ(form->taskToolsCaption, "Úloha B");
    EXPECT_EQ(window->TaskTools()->ToolCount(), 1);
    // Only a lower bound: the menu bar has to be rebuilt for the new list and again for the
    // selected task, but further rebuilds are allowed.
    EXPECT_GE(form->menuRebuilds, 2);

    // Another task replaces the task tools; the same one only re-checks.
    TTool* c = tasks->Tool(2);
    window->SetToolToSelect(c);
    // No draining is needed in between: SetToolToSelect, called directly, changes the active task
    // at once.
    EXPECT_EQ(window->ActiveTask(), c);
    ASSERT_EQ(form->taskToolsMenu.size(), 1);
    EXPECT_EQ(form->taskToolsMenu[0]->Caption, "Nástroj C");
    EXPECT_EQ(window->TaskTools()->Tool(0)->GetName(), "nC");
    window->SetToolToSelect(c);
    EXPECT_EQ(window->ActiveTask(), c);

    // A tool of the task tools that may not be left blocks another task.
    auto* tool = dynamic_cast<MapTool*>(window->TaskTools()->Tool(0));
    ASSERT_NE(tool, nullptr);
    window->SetToolToSelect(tool);
    EXPECT_EQ(window->GetActiveTool(), tool);
    tool->stubborn = true;
    window->SetToolToSelect(b);
    // The question goes to the active tool, not to the task, so a stubborn tool of task C also
    // holds its task in place.
    EXPECT_EQ(window->ActiveTask(), c);
    EXPECT_FALSE(window->Tasks()->FindActionByTool(b)->Checked);
    // The external list is not replaced either.
    std::unique_ptr<TTechnology> more(Tasks({"D"}));
    window->PostMsg(tm_ExternalTaskSelected, window.get(), more.get(), false);
    DrainEngineMessages();
    // Still the three tasks A, B and C; a list that had been taken over would leave the single
    // entry D.
    EXPECT_EQ(form->tasksMenu.size(), 3);
    // The refusal is lifted before the task lists and the window are destroyed.
    tool->stubborn = false;
}

TEST_F(ExtendedFormTest, TheTaskMenusNeverListAnActionOfAGroupFreedOrEmptiedElsewhere)
{
    window->SetNewGroupName("Tasks");
    window->SetNewGroupName("TaskTools");
    std::unique_ptr<TTechnology> tasks(Tasks({"A", "B"}));
    window->PostMsg(tm_ExternalTaskSelected, window.get(), tasks.get(), false);
    DrainEngineMessages();
    // Selecting task A fills the second menu with its single tool, so both menus have something to
    // lose.
    window->SetToolToSelect(tasks->Tool(0));
    DrainEngineMessages();
    ASSERT_EQ(window->TasksMenu().size(), 2);
    ASSERT_EQ(window->TaskToolsMenu().size(), 1);
    // The task tools emptied by someone else, then the tasks' group freed:
    // the menus lose their actions with them.
    window->TaskTools()->MakeEmpty();
    EXPECT_TRUE(window->TaskToolsMenu().isEmpty());
    // Emptying the task tools must leave the other menu alone; it loses its two entries only when
    // its own group is freed.
    EXPECT_EQ(window->TasksMenu().size(), 2);
    window->FreeElement(window->Tasks());
    EXPECT_EQ(window->Tasks(), nullptr);
    EXPECT_TRUE(window->TasksMenu().isEmpty());
}

TEST_F(ExtendedFormTest, ToolModelsMakeButtonsSeparatorsAndDividers)
{
    auto* model = new TToolModel();
    // "." and "|" are not tools: they become a separator and a divider, and their other model
    // values are not turned into a button.
    for (const char* name : {"Posun", ".", "Lupa", "|"}) {
        TToolModel* sub = model->NewToolName(name);
        sub->ElementClassName = "TInterfaceTool";
        sub->Alias = QStringLiteral("Tlačítko ") + QString::fromLatin1(name);
        sub->Comment = QStringLiteral("Nápověda ") + QString::fromLatin1(name);
        sub->ImageIndex = 4;
    }
    group->SetSelfModel(model);
    group->CreateSelfByModel();
    // Four models give two tools, since the gaps add to the bar but not to the group.
    EXPECT_EQ(group->ToolCount(), 2);
    EXPECT_EQ(form->toolBars[0]->Names(), (QStringList {"Action_Posun", ".", "Action_Lupa", "|"}));
    // The search ignores case and also sets the group's actual action, to which the Actual...
    // properties below refer.
    group->FindActionName("action_lupa");
    TKavraAction* lupa = group->ActualAction();
    ASSERT_NE(lupa, nullptr);
    EXPECT_EQ(lupa->Caption, "Tlačítko Lupa");
    EXPECT_EQ(lupa->Hint, "Nápověda Lupa");
    EXPECT_EQ(group->GetPropertyStringByName("ActualImageIndex"), "4");
    // Lupa is the third model but tool 1, because the separator before it is not counted.
    EXPECT_EQ(group->GetPropertyStringByName("ActualTool"), ElementHandleText(group->Tool(1)));
    group->FindActionName("nic");
    // A failed search clears the actual action, so the image index reads as -1 and no longer as
    // Lupa's 4.
    EXPECT_EQ(group->GetPropertyStringByName("ActualImageIndex"), "-1");
    group->SetPropertyStringByName("ActualHint", "x");  // no actual action: ignored

    // Emptying takes buttons, actions and tools.
    group->SetPropertyStringByName("Empty", "True");
    EXPECT_TRUE(group->Empty());
    EXPECT_TRUE(group->Actions().empty());
    EXPECT_TRUE(form->toolBars[0]->buttons.isEmpty());
}

TEST_F(ExtendedFormTest, MistakesAreReportedToTheProtocol)
{
    // SetUp has already made a group of this name, so the request is refused with a report.
    window->SetPropertyStringByName("NewGroupName", "Nastroje");
    // The tool belongs to the test and was never added to a group, which is what both calls below
    // object to.
    auto stray = std::make_unique<MapTool>();
    stray->SetName("Bludny");
    window->SetToolToSelect(stray.get());
    window->SetActiveTool(stray.get());
    // The two ways of choosing a tool report separately and with slightly different wording, in
    // the order of the calls.
    EXPECT_EQ(Protocol(),
        (QStringList {"Group named Nastroje already exists !", "Tool: Bludny is not component of Mapa",
            "Tool Bludny is not component of Mapa"}));
    EXPECT_EQ(window->GetActiveTool(), nullptr);
}

TEST_F(ExtendedFormTest, AShortcutScriptRunsItsScriptOnItsKey)
{
    auto* monitors = new TTechnology();
    monitors->SetName("MONITORS");
    window->AddTool(monitors);
    auto* shortcuts = new TKavraShortCutScripts();
    monitors->AddTool(shortcuts);
    // The part before the bar is the key and the part after it the comment. Blanks around the bar
    // are dropped, so "F2 | Zoom" gives "F2" and "Zoom".
    shortcuts->SetPropertyStringByName("NewShortCutScriptName", "F2 | Zoom");
    // The script just made is the actual one, so the file name goes to it; the next
    // NewShortCutScriptName moves that on to the new script.
    shortcuts->SetPropertyStringByName("ActualScript", "zoom.oil");
    EXPECT_EQ(shortcuts->GetPropertyStringByName("ActualShortCut"), "F2");
    EXPECT_EQ(shortcuts->GetPropertyStringByName("ActualComment"), "Zoom");
    shortcuts->SetPropertyStringByName("NewShortCutScriptName", "Ctrl+F2|Celek");
    shortcuts->SetPropertyStringByName("ActualScript", "celek.oil");
    TKavraShortCutScript* celek = shortcuts->ActualShortCutScript();
    // The name is put together again with a blank in place of the bar.
    EXPECT_EQ(celek->GetName(), "Ctrl+F2 Celek");
    EXPECT_EQ(celek->GetPropertyStringByName("RealShortCut"), QString::number(scCtrl | 113));

    // Key 113 is F2, and the modifiers have to match exactly: the plain key runs only the first
    // script and the one with Ctrl only the second. Key 114 belongs to no script and adds nothing.
    window->PostKey(tm_KeyDown, window.get(), 113, 0);
    window->PostKey(tm_KeyDown, window.get(), 113, ssCtrl);
    window->PostKey(tm_KeyDown, window.get(), 114, 0);
    DrainEngineMessages();
    EXPECT_EQ(main->scripts, (QStringList {"zoom.oil", "celek.oil"}));
    ASSERT_EQ(main->senders.size(), 2u);
    EXPECT_NE(main->senders[0], nullptr);

    // A name without a bar is the comment only.
    TKavraShortCutScript plain;
    plain.SetName("Jen komentář");
    EXPECT_EQ(plain.Comment, "Jen komentář");
    // Code 0 means no shortcut.
    EXPECT_EQ(plain.ShortCutCode(), 0);
}

TEST(ShortCutText, TextsAndCodes)
{
    // Each row gives a text, its code and the text made from that code. The last differs from the
    // first where case is put right, as "ctrl+f5" becomes "Ctrl+F5". Unknown keys, unknown
    // modifiers and a modifier without a key give 0, which turns back into an empty text.
    const struct {
        const char* text;
        int code;
        const char* back;
    } cases[] = {
        {"F2", 113, "F2"},
        {"ctrl+f5", scCtrl | 116, "Ctrl+F5"},
        {"Shift+Alt+Del", scShift | scAlt | 46, "Shift+Alt+Del"},
        {"Q", 'Q', "Q"},
        {"Ctrl+0", scCtrl | '0', "Ctrl+0"},
        {"Esc", 27, "Esc"},
        {"F13", 0, ""},
        {"", 0, ""},
        {"Hyper+X", 0, ""},
        {"Ctrl+", 0, ""},
    };
    for (const auto& c : cases) {
        // Names the row in the failure message, since the checks share the same two lines.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.text)), c.code);
        EXPECT_EQ(ShortCutToText(c.code), QString::fromLatin1(c.back));
    }
    quint16 key = 0;
    quint8 shift = 0;
    // The code is taken apart into a key and a set of modifiers, with the sc flags turned into ss
    // flags; ShortCut has to put the same code together again.
    ShortCutToKey(scCtrl | scShift | 65, key, shift);
    EXPECT_EQ(key, 65);
    EXPECT_EQ(shift, ssCtrl | ssShift);
    EXPECT_EQ(ShortCut(key, shift), scCtrl | scShift | 65);
}

}  // namespace

namespace {

TEST_F(ExtendedFormTest, ActionsRunTheirToolOrScriptAndShowTheirHint)
{
    auto* run = Add<RunTool>("Tisk", "Tisk mapy");
    TToolAction* action = group->FindActionByTool(run);
    // Makes Execute run the tool on the spot in addition to posting its selection.
    action->DirectExecute = true;
    action->SetCLient(true);
    // The setting made on the action is passed on to its tool.
    EXPECT_TRUE(run->Client);
    action->Execute();
    EXPECT_EQ(run->runs, 1);  // once directly; the selection runs it again
    DrainEngineMessages();
    EXPECT_EQ(run->runs, 2);

    // Calls the popup callback that the group gave with its first button, as the real bar would
    // when its popup is asked for.
    form->toolBars[0]->popups[0]();
    auto shown = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Hint: Tisk mapy");

    // A script action runs its file at once and selects nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("akce.oil");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("WORLD.ObjectModel.CREATEELEMENT(StringEntity, akce)\n");
    // Closing writes the buffered text out, so the whole script is on disk before the action reads
    // it.
    file.close();
    TScriptAction* scripted = group->NewScriptAction();
    // The new script action is the group's actual one, so the property reaches it.
    group->SetPropertyStringByName("ActualScript", script);
    EXPECT_EQ(scripted->Script, script);
    scripted->Execute();
    // Checked before the queue is drained, to show that the script ran inside Execute.
    EXPECT_NE(world->ObjectModel()->FindElementName("akce"), nullptr);
    DrainEngineMessages();
    EXPECT_EQ(window->GetActiveTool(), nullptr);
}

TEST_F(ExtendedFormTest, ImagesTakeTheListsSizeAndTheirTopLeftColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither side has the 16 pixels of the list, so the picture has to be brought to size. Only
    // its top left pixel is magenta, so no other pixel could give the expected transparent colour.
    QImage picture(32, 8, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 255));
    const QString file = dir.filePath("lupa.bmp");
    ASSERT_TRUE(picture.save(file));
    QImage exact(16, 16, QImage::Format_RGB32);
    exact.fill(QColor(10, 20, 30));
    const QString exactFile = dir.filePath("posun.png");
    ASSERT_TRUE(exact.save(exactFile));

    group->SetPropertyStringByName("NewImage", file);
    group->SetPropertyStringByName("NewImage", exactFile);
    // The file does not exist, yet it still takes a place in the list with a blank image, so the
    // indices of later images do not shift.
    group->SetPropertyStringByName("NewImage", dir.filePath("neni.bmp"));
    ASSERT_EQ(group->ImageCount(), 3);
    EXPECT_EQ(group->Image(0).size(), QSize(16, 16));
    EXPECT_EQ(group->ImageTransparentColor(0), 255 | (255 << 16));  // magenta, red in the low byte
    // A picture that already has the right size keeps its pixels unchanged.
    EXPECT_EQ(group->Image(1).pixel(5, 5), exact.pixel(5, 5));
    // Red is in the lowest byte: 10 + 20 * 256 + 30 * 65536 = 1971210, the reverse of the order in
    // a QRgb.
    EXPECT_EQ(group->ImageTransparentColor(1), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(group->Image(2).size(), QSize(16, 16));
    EXPECT_EQ(group->ImageTransparentColor(2), 8421504);

    // The group's bar docks on the side it is aligned to.
    group->SetPropertyStringByName("Align", "alLeft");
    // The same side a second time must not dock the bar again, so only one move is recorded.
    group->SetPropertyStringByName("Align", "alLeft");
    ASSERT_EQ(form->docked.size(), 1u);
    EXPECT_EQ(form->docked[0].second, TAlign::alLeft);
    EXPECT_EQ(form->toolBars[0]->align, TAlign::alLeft);
}

}  // namespace
