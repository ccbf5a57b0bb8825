// The map windows on the offscreen platform: their input reaches their
// tools as the tools' messages (the wheel at its image position, keys, the
// menu items, drags, resizes once at the end of a run of them), the first
// close request goes to the tool, and the scale dialog offers its scales.
#include "gis/window/graphicwindow.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/registration.h"
#include "gis/tools/extendedform.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/interaction.h"
#include "gis/tools/registration.h"
#include "platform/ui/headlessui.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Counts the messages the window tool gets.
class Monitor : public TTool {
public:
    // Leaves handled false, so counting does not claim the message. The tests rely on this: they
    // count tm_KeyDown and in the same run expect the tool to act on the key by changing its
    // scale.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (message) seen.push_back(message->Message);
    }
    // Counts from the last clear of seen, not from the start of the program; Settle clears it at
    // the end of SetUp.
    int CountOf(int n) const { return int(std::count(seen.begin(), seen.end(), n)); }
    std::vector<int> seen;
};

// Each test starts with the map window exposed, the messages of its start-up delivered and the
// monitor's counts at zero, so an expected count covers the test's own input alone.
class GraphicWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        // Must run before the tool makes its form, because it affects windows made from now on.
        // Without it Form() would give no TGraphic_Form and the cast below would yield null.
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
        tool = new TGraphicForm();
        world->WorkPlace()->AddElement(tool);
        auto* monitors = new TTechnology();
        monitors->SetName("MONITORS");
        tool->AddTool(monitors);
        // Hangs below the window tool in a technology of its own, and so sees the messages that
        // tool gets without replacing any of its tools.
        monitor = new Monitor();
        monitors->AddTool(monitor);
        map = new TRectEntity();
        map->SetByDoubleRect({0, 0, 1000, 800});
        world->WorkPlace()->AddElement(map);
        tool->SetInput(map);
        window = dynamic_cast<TGraphic_Form*>(tool->Form());
        // A fatal failure here skips the test body, but TearDown still runs; by then world and
        // monitor are set.
        ASSERT_NE(window, nullptr);
        tool->DoIt();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
    }
    void TearDown() override
    {
        // Delivers what is still queued while the world exists; after the delete a queued message
        // could reach a tool that is gone.
        DrainEngineMessages();
        delete world;
    }
    // The order matters: a resize is posted only after a pause in the resizing, so the wait lets a
    // pending one be posted, the drain delivers it, and the clear then drops it. Cleared earlier,
    // a late tm_Resize from showing the window would spoil a test's count.
    void Settle()
    {
        QTest::qWait(250);
        DrainEngineMessages();
        monitor->seen.clear();
    }
    // Asks the tool on each call, so a test that zooms reads the projection as it is after the
    // zoom.
    TPageProjection* P() { return tool->Projection(); }

    // Declared before scoped, which refers to it: members are built in this order and destroyed in
    // reverse, so the scope ends while ui still exists. Both also outlive TearDown.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TGraphicForm* tool = nullptr;
    Monitor* monitor = nullptr;
    TRectEntity* map = nullptr;
    // A plain pointer that the fixture does not delete. It dangles once the tool has closed the
    // window, so a test that closes it must watch it through a QPointer.
    TGraphic_Form* window = nullptr;
};

TEST_F(GraphicWindowTest, TheImageIsTheDevicesPageAndKeysReachTheTool)
{
    QWidget* image = window->ImageWidget();
    EXPECT_EQ(tool->Device()->Page()->Width(), image->width());
    EXPECT_EQ(tool->Device()->Page()->Height(), image->height());
    const double scale = tool->Scale();
    QTest::keyClick(window, Qt::Key_F5);
    DrainEngineMessages();
    // F5 halves the scale and F6 doubles it back, s to s/2 to s. The tolerance is relative to s,
    // so it holds for whatever scale the window size gave.
    EXPECT_NEAR(tool->Scale(), scale / 2, 1e-9 * scale);
    QTest::keyClick(window, Qt::Key_F6);
    DrainEngineMessages();
    EXPECT_NEAR(tool->Scale(), scale, 1e-9 * scale);
    // One per key click: a click is a press and a release, and the release adds no tm_KeyDown.
    EXPECT_EQ(monitor->CountOf(tm_KeyDown), 2);
}

TEST_F(GraphicWindowTest, TheWheelZoomsAboutTheImagePointUnderTheMouse)
{
    QWidget* image = window->ImageWidget();
    // Off the centre on purpose. A zoom about the centre would also give the right scale, but
    // would shift the model point here by a quarter of its distance from the centre, far more than
    // the pixel allowed below.
    const QPoint at(image->width() / 4, image->height() / 3);
    const TDoubleCoord under = P()->GetModelPoint(at.x(), at.y());
    const double scale = tool->Scale();
    // An angle of 120 is one notch of a usual wheel, positive for up. The first position is in the
    // image's own pixels, the second on the screen.
    QWheelEvent wheel(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    DrainEngineMessages();
    EXPECT_NEAR(tool->Scale(), scale * 0.75, 1e-9 * scale);
    // Taken after the zoom, so the tolerance is one pixel at the new scale.
    const double pixel = P()->GetModelLength(1);
    EXPECT_NEAR(P()->GetModelPoint(at.x(), at.y()).X, under.X, pixel);
    EXPECT_NEAR(P()->GetModelPoint(at.x(), at.y()).Y, under.Y, pixel);
}

TEST_F(GraphicWindowTest, ARunOfResizesReachesTheToolOnce)
{
    // Five sizes from 600 x 400 to 680 x 440, 20 ms apart. The drain in each round would deliver a
    // resize posted too early, so the zero below shows that none was posted during the run.
    for (int i = 0; i < 5; ++i) {
        window->resize(600 + 20 * i, 400 + 10 * i);
        QTest::qWait(20);
        DrainEngineMessages();
    }
    EXPECT_EQ(monitor->CountOf(tm_Resize), 0);
    // A pause long enough for the run to count as ended; the one message then stands for the last
    // size.
    QTest::qWait(300);
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_Resize), 1);
    EXPECT_EQ(tool->Device()->Page()->Width(), window->ImageWidget()->width());
}

TEST_F(GraphicWindowTest, TheFirstCloseAsksTheToolWhichClosesTheWindow)
{
    QPointer<QWidget> alive(window);
    // close() returns false because the window refuses the request and passes it to the tool. The
    // window is still alive until the drain lets the tool handle the message and destroy it.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(alive);
    DrainEngineMessages();
    EXPECT_EQ(tool->Form(), nullptr);
    EXPECT_FALSE(alive);
}

TEST_F(GraphicWindowTest, TheTasksOfTheWindowToolFillItsMenus)
{
    tool->SetNewGroupName("Tasks");
    tool->SetNewGroupName("TaskTools");
    auto* tasks = new TTechnology();
    tasks->SetSelfModel(new TToolModel());
    for (const char* name : {"A", "B"}) {
        auto* task = new TTechnology();
        task->SetName(name);
        auto* model = new TToolModel();
        // The menus show the Alias and not the name: the task named A appears as "Úloha A".
        model->Alias = QStringLiteral("Úloha ") + QString::fromLatin1(name);
        task->SetSelfModel(model);
        auto* sub = new TInterfaceTool();
        sub->SetName(QStringLiteral("n") + QString::fromLatin1(name));
        auto* subModel = new TToolModel();
        subModel->Alias = QStringLiteral("Nástroj ") + QString::fromLatin1(name);
        sub->SetSelfModel(subModel);
        task->AddTool(sub);
        tasks->AddTool(task);
    }
    world->WorkPlace()->AddElement(tasks);
    tool->PostMsg(tm_ExternalTaskSelected, tool, tasks, false);
    DrainEngineMessages();
    QStringList items;
    for (QAction* a : window->TasksMenu()->actions()) items << a->text();
    // Sorted because the order of the tasks in the menu is not part of what is tested.
    items.sort();
    EXPECT_EQ(items, (QStringList {"Úloha A", "Úloha B"}));
    EXPECT_TRUE(window->TasksMenu()->menuAction()->isVisible());

    // Choosing a task shows its tools in the second menu.
    for (QAction* a : window->TasksMenu()->actions())
        if (a->text() == QStringLiteral("Úloha B")) a->trigger();
    DrainEngineMessages();
    QStringList tools;
    for (QAction* a : window->TaskToolsMenu()->actions()) tools << a->text();
    // The tool of task A must be absent: the second menu follows the chosen task and does not
    // gather the tools of all tasks.
    EXPECT_EQ(tools, QStringList {"Nástroj B"});
    EXPECT_TRUE(window->TaskToolsMenu()->menuAction()->isVisible());
}

TEST_F(GraphicWindowTest, AGroupFreedBeforeItsWindowLeavesTheBarToTheWindow)
{
    // The window frees the bars of its groups; a group freed first must not.
    for (const char* name : {"Kresleni", "Mereni"}) tool->SetNewGroupName(name);
    auto* group = dynamic_cast<TExtendedToolGroup*>(tool->GetToolByName("Kresleni"));
    ASSERT_NE(group, nullptr);
    TToolBarControl* bar = group->ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->Owner(), nullptr);
    // From here group is a dangling pointer, so the test goes on with the other group, whose bar
    // must still be there.
    tool->FreeTool(group);
    DrainEngineMessages();
    auto* other = dynamic_cast<TExtendedToolGroup*>(tool->GetToolByName("Mereni"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->ToolBar(), nullptr);
}

TEST_F(GraphicWindowTest, AMenuItemOfAFreedTaskGroupDoesNothing)
{
    tool->SetNewGroupName("Tasks");
    auto* group = tool->Tasks();
    ASSERT_NE(group, nullptr);
    auto* tasks = new TTechnology();
    tasks->SetSelfModel(new TToolModel());
    auto* task = new TTechnology();
    task->SetName("A");
    auto* model = new TToolModel();
    model->Alias = QStringLiteral("Úloha A");
    task->SetSelfModel(model);
    tasks->AddTool(task);
    world->WorkPlace()->AddElement(tasks);
    tool->PostMsg(tm_ExternalTaskSelected, tool, tasks, false);
    DrainEngineMessages();
    // Fatal, since the item at index 0 is triggered below. The menu keeps its item after the group
    // is freed, and that leftover item is what the test is about.
    ASSERT_EQ(window->TasksMenu()->actions().size(), 1);
    tool->FreeTool(group);
    DrainEngineMessages();
    // Drops what selecting and freeing posted, so the count covers the trigger alone.
    monitor->seen.clear();
    window->TasksMenu()->actions()[0]->trigger();
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_ToolSelected), 0);
}

// A device tool that notes what its window posts to it.
class RecordingDeviceTool : public TInterfaceTool {
public:
    // Claims every message, even a null one. Each message adds its number to seen; key events also
    // add to keys and mouse events to positions, so the three lists do not match index by index.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = true;
        if (!message) return;
        seen.push_back(message->Message);
        if (auto* key = dynamic_cast<TKavraKeyEvent*>(message)) keys.push_back(key->FKey);
        if (auto* mouse = dynamic_cast<TKavraMouseEvent*>(message))
            positions.push_back({mouse->FX, mouse->FY});
    }
    std::vector<int> seen, keys;
    std::vector<QPoint> positions;
};

TEST_F(GraphicWindowTest, ThePlainMapWindowPostsItsMenusAndInputToItsTool)
{
    auto* device = new RecordingDeviceTool();
    world->WorkPlace()->AddElement(device);
    // On the stack, so it is destroyed at the end of the test body, before TearDown deletes the
    // world that holds its tool.
    TStandardImageForm form;
    form.SetTool(device);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(250);
    DrainEngineMessages();

    struct Case {
        const char* item;
        std::vector<int> messages;
        std::vector<int> keys;
    };
    // Each row gives an item, the exact messages it must post and their key codes. A leading 9 is
    // the break sent before the message proper. The key codes follow VirtualKey: F5 is 112 + 4 =
    // 116, F6 is 117 and Esc is 27.
    const Case cases[] = {
        {"Otevt1", {24}, {}},
        {"Uloitpodnzvem1", {25}, {}},
        {"Tiskni", {43}, {}},
        {"Prezobraz", {9, 34}, {}},
        {"Mtko1", {9, 48}, {}},
        {"Vevevezu1", {9, 49}, {}},
        {"Pezobraz1", {9, 34}, {}},
        {"meritko", {9, 48}, {}},
        {"All", {9, 49}, {}},
        {"Zvten1", {66}, {116}},
        {"ZmenenF61", {66}, {117}},
        {"Storno2", {66}, {27}},
        {"b_QuickView", {53}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        device->seen.clear();
        device->keys.clear();
        QAction* item = form.Item(c.item);
        ASSERT_NE(item, nullptr);
        item->trigger();
        DrainEngineMessages();
        EXPECT_EQ(device->seen, c.messages);
        EXPECT_EQ(device->keys, c.keys);
    }
    EXPECT_EQ(form.Item("Zvten1")->text(), QStringLiteral("Zvětšení      F5"));

    // The F5 key and the menu item reach the tool as the same key event.
    device->seen.clear();
    device->keys.clear();
    QTest::keyClick(&form, Qt::Key_F5);
    DrainEngineMessages();
    EXPECT_EQ(device->seen, std::vector<int> {66});
    EXPECT_EQ(device->keys, std::vector<int> {116});

    // Printing as a bitmap is a check mark; the printer set-up marks the tool.
    EXPECT_FALSE(form.PrintAsBitmap());
    form.Item("Tile")->trigger();
    EXPECT_TRUE(form.PrintAsBitmap());
    int setups = 0;
    auto saved = TStandardImageForm::RunPrinterSetup;
    // The replacement opens no dialog and answers as if the user chose. It is static and holds a
    // reference to the local setups, so it must be put back before the test ends.
    TStandardImageForm::RunPrinterSetup = [&](QWidget*) { return ++setups > 0; };
    form.Item("Nastaveni")->trigger();
    TStandardImageForm::RunPrinterSetup = saved;
    EXPECT_EQ(setups, 1);

    // The wheel reaches the tool at the image position, as button middle.
    device->seen.clear();
    device->positions.clear();
    QWidget* image = form.ImageWidget();
    const QPoint at(30, 40);
    QWheelEvent wheel(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    DrainEngineMessages();
    EXPECT_EQ(device->seen, std::vector<int> {tm_MouseWheelDown});
    EXPECT_EQ(device->positions, std::vector<QPoint> {at});

    // A click: down and up; a drag: down, start, over, drop, end, and no up.
    device->seen.clear();
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    DrainEngineMessages();
    // No move comes between press and release, so no drag begins and the mouse-up is reported.
    EXPECT_EQ(device->seen, (std::vector<int> {tm_MouseDown, tm_MouseUp}));
    // A drag: down, the move that begins it, and at its end drop and end;
    // a drag seen over the image reports no mouse-up, one never seen over
    // it reports the mouse-up at its end position.
    struct Drag {
        int moves;
        std::vector<int> messages;
    };
    // The first move begins the drag and each later one is a tm_DragOver: three moves give 1 start
    // and 2 overs. With one move there is no over, so the mouse-up follows the end of the drag.
    const Drag drags[] = {
        {1, {tm_MouseDown, tm_MouseMove, tm_StartDrag, tm_DragDrop, tm_DragEnd, tm_MouseUp}},
        {3, {tm_MouseDown, tm_MouseMove, tm_StartDrag, tm_DragOver, tm_DragOver, tm_DragDrop, tm_DragEnd}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.moves);
        device->seen.clear();
        device->positions.clear();
        QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        for (int i = 1; i <= d.moves; ++i) {
            const QPointF p(10 + 5 * i, 10 + 2 * i);
            // For a move Qt names no causing button and gives the held ones separately; the held
            // left button is what makes this a drag.
            QMouseEvent move(
                QEvent::MouseMove, p, image->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(image, &move);
        }
        QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        DrainEngineMessages();
        EXPECT_EQ(device->seen, d.messages);
        // The moves end at (15, 12) or (25, 16), so (40, 30) can come only from the release.
        EXPECT_EQ(device->positions.back(), QPoint(40, 30));
    }

    // The first close is refused and asks the tool to quit; the second is
    // allowed.
    device->seen.clear();
    EXPECT_FALSE(form.close());
    DrainEngineMessages();
    EXPECT_EQ(device->seen, std::vector<int> {tm_QuitTask});
    // The recording tool merely notes the quit, so this close does not depend on the tool doing
    // anything about it.
    EXPECT_TRUE(form.close());
}

TEST(ScaleDialog, OffersTheScalesAndShowAll)
{
    Tf_SetScale dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nastavení měřítka"));
    QStringList items;
    for (int i = 0; i < dialog.Combo()->count(); ++i) items << dialog.Combo()->itemText(i);
    // Compares the order too: the scales ascend and "Zobraz vše" comes last.
    EXPECT_EQ(
        items, (QStringList {"100", "1000", "2500", "5000", "10000", "100000", "1000000", "Zobraz vše"}));
}

// F1 asks for the help topic of the dialog's class and the control that has
// the focus (the combo box's own line edit standing for the combo box);
// other keys ask for nothing.
TEST(ScaleDialog, F1AsksForTheFocusedControlsTopic)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    Tf_SetScale dialog;
    dialog.show();
    // Without an active window there is no focus widget to send the keys to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    struct Case {
        QWidget* control;
        const char* topic;
    };
    // A topic is the class name, an underscore and the control's name. A button not found by its
    // object name gives null, which the loop checks before use.
    const Case cases[] = {
        {dialog.Combo(), "Tf_SetScale_Combo"},
        {dialog.findChild<QWidget*>(QStringLiteral("b_OK")), "Tf_SetScale_b_OK"},
        {dialog.findChild<QWidget*>(QStringLiteral("b_Cancel")), "Tf_SetScale_b_Cancel"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.topic;
        c.control->setFocus();
        ui.clear();
        // F2 goes first: had it asked for help, the list below would hold two topics. Both keys go
        // to the focus widget and not to the control, as the combo box's line edit may hold the
        // focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::ShowHelp), QStringList {QLatin1String(c.topic)});
        EXPECT_TRUE(dialog.isVisible()) << c.topic;
    }
}

}  // namespace
