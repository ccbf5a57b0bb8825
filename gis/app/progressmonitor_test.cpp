// The progress monitor: one panel per running operation, known by the
// element that sends its progress messages; the monitor ends its task when
// the last operation ends.
#include "core/registration.h"
#include "core/tools/tool.h"
#include "gis/app/maintool.h"
#include "gis/app/progressmonitor.h"
#include "gis/geometry/wcsworld.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// Runs a real main tool with two plain tools that act as the senders of progress. The headless
// service records what the monitor reports, so the tests can check both the panels and the
// recorded calls.
class ProgressMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterMainToolClasses();
        main = new TMainTool();
        world = main->CreateWorld();
        for (TTool*& t : tools) main->AddTool(t = new TTool());
    }
    void TearDown() override
    {
        // Messages still queued may name elements of this world, so they are handled before it is
        // deleted.
        ProcessPendingMessages();
        delete world;
    }
    dx::ui::HeadlessUi ui;
    // Declared after ui, so it is destroyed first, while the service it refers to still exists.
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TTool* tools[2] = {};
};

TEST_F(ProgressMonitorTest, PanelsFollowTheirOperations)
{
    TTool* a = tools[0];
    TTool* b = tools[1];
    // The minimum is not 0, so a position that starts at it can be told from the field's default.
    a->StartProgress("Kopíruji", 2, 9);
    ProcessPendingMessages();
    TProgressMonitor* monitor = main->ProgressMonitor();
    ASSERT_NE(monitor, nullptr);
    bool isTool = false;
    for (int i = 0; i < main->ToolCount(); ++i) isTool = isTool || main->Tool(i) == monitor;
    EXPECT_TRUE(isTool);
    EXPECT_EQ(monitor->Caption, "Progress");
    TProcessMonitor* pa = monitor->GetProcessMonitor(a);
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa->ProcessName, "Kopíruji");
    EXPECT_EQ(pa->MinProgress, 2);
    EXPECT_EQ(pa->MaxProgress, 9);
    EXPECT_EQ(pa->Progress, 2);  // the gauge starts at the minimum
    EXPECT_TRUE(pa->GaugeVisible);
    EXPECT_TRUE(pa->Visible);
    EXPECT_FALSE(pa->CanClose());  // the user cannot close a panel

    // An operation without a range shows no gauge until a maximum above 0.
    b->StartProgress("Čekám", 0, 0);
    ProcessPendingMessages();
    TProcessMonitor* pb = monitor->GetProcessMonitor(b);
    ASSERT_NE(pb, nullptr);
    EXPECT_FALSE(pb->GaugeVisible);
    // Two panels of 105 each.
    EXPECT_EQ(monitor->ClientHeight, 210);
    b->SetMaxProgress(0);
    ProcessPendingMessages();
    EXPECT_FALSE(pb->GaugeVisible);
    b->SetMaxProgress(40);
    b->SetProgressText("soubor 3");
    a->SetProgress(7);
    // One pass handles messages from both senders, so the checks below also show that each reached
    // its own panel.
    ProcessPendingMessages();
    EXPECT_TRUE(pb->GaugeVisible);
    EXPECT_EQ(pb->MaxProgress, 40);
    EXPECT_EQ(pb->Text, "soubor 3");
    EXPECT_EQ(pa->Progress, 7);
    // Still the default: the text sent by b did not reach the panel of a.
    EXPECT_EQ(pa->Text, "...");

    a->EndProgress();
    ProcessPendingMessages();
    EXPECT_EQ(monitor->GetProcessMonitor(a), nullptr);
    EXPECT_EQ(monitor->PanelCount(), 1);
    EXPECT_EQ(monitor->ClientHeight, 105);
    EXPECT_TRUE(monitor->Visible);
    // Ending a must not report an end to the service while b is still running.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressEnd).size(), 0u);

    // The last end hides the monitor, which ends its task; the next start
    // makes a new one.
    b->EndProgress();
    // The last end sets off further messages, tm_Done and then tm_QuitTask, and they too must be
    // handled before the monitor is gone. The pointers monitor and pb must not be used after this.
    DrainEngineMessages();
    EXPECT_EQ(main->ProgressMonitor(), nullptr);
    // Just the two tools from SetUp are left; the monitor was a third.
    EXPECT_EQ(main->ToolCount(), 2);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::ProgressEnd).size(), 1u);
    a->StartProgress("Znovu", 0, 1);
    ProcessPendingMessages();
    ASSERT_NE(main->ProgressMonitor(), nullptr);
    EXPECT_EQ(main->ProgressMonitor()->PanelCount(), 1);
    // A new monitor has a height of 80 until its first panel sets it to 105.
    EXPECT_EQ(main->ProgressMonitor()->ClientHeight, 105);
    // Left in the queue for TearDown to handle.
    a->EndProgress();
}

TEST_F(ProgressMonitorTest, MessagesOfElementsWithoutAPanelChangeNothing)
{
    tools[0]->StartProgress("A", 0, 5);
    ProcessPendingMessages();
    TProgressMonitor* monitor = main->ProgressMonitor();
    ASSERT_NE(monitor, nullptr);
    TProcessMonitor* panel = monitor->GetProcessMonitor(tools[0]);
    ASSERT_NE(panel, nullptr);
    // Position, maximum, text and end from an element that never started.
    auto* position = new TProgressMessage();
    // The sender is tools[1], which has no panel, so the handler returns before it stores the 4.
    position->CreateAll(tm_Progress, tools[1], nullptr, nullptr, false);
    position->Progress = 4;
    position->Post();
    tools[1]->PostTextMsg(tm_ProgressText, "cizí");
    tools[1]->PostMsg(tm_EndProgress, nullptr, nullptr, false);
    ProcessPendingMessages();
    // The stray end must not free the panel of the other operation.
    EXPECT_EQ(monitor->PanelCount(), 1);
    EXPECT_EQ(panel->Progress, 0);
    EXPECT_EQ(panel->Text, "...");
    // A null element finds no panel.
    EXPECT_EQ(monitor->GetProcessMonitor(nullptr), nullptr);
    tools[0]->EndProgress();
}

// With the embedding application's progress event set, progress never
// reaches a monitor; the event gets the fields each message carries.
TEST_F(ProgressMonitorTest, ProgressEventTakesEveryProgressMessage)
{
    struct Call {
        qint64 id;
        int event;
        QString name, text;
        int min, max, progress;
        // Compares all seven fields, so a value that turns up in the wrong message fails the test.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // The handler writes to the local calls, so all progress has to be processed before this test
    // body ends.
    main->On_Progress_Event
        = [&](qint64 id, int event, const QString& name, const QString& text, int mn, int mx, int p) {
              calls.push_back({id, event, name, text, mn, mx, p});
          };
    TTool* t = tools[0];
    t->StartProgress("Tisk", 1, 8);
    t->SetProgress(5);
    t->SetMaxProgress(12);
    t->SetProgressText("strana 2");
    t->EndProgress();
    ProcessPendingMessages();
    // The event names the sender by its element handle.
    const qint64 id = ElementHandle(t);
    // Fields a message does not carry arrive as 0 or empty, not as earlier values: the position 5
    // comes with the range 0 to 0, not 1 to 8. The start reports position 0, although a panel
    // would begin at the minimum, 1.
    const std::vector<Call> expected = {
        {id, tm_StartProgress, "Tisk", "", 1, 8, 0},
        {id, tm_Progress, "", "", 0, 0, 5},
        {id, tm_MaxProgress, "", "", 0, 12, 0},
        {id, tm_ProgressText, "", "strana 2", 0, 0, 0},
        {id, tm_EndProgress, "", "", 0, 0, 0},
    };
    // Stops the test on a wrong count, before the loop could index past the end of calls.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(calls[i] == expected[i]) << "message " << i;
    // No monitor was made: the tool count stays at two and the service recorded no start.
    EXPECT_EQ(main->ProgressMonitor(), nullptr);
    EXPECT_EQ(main->ToolCount(), 2);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::ProgressStart).empty());
}

}  // namespace
