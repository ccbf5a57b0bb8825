// The windows of the form, control group and extended form tools on the
// offscreen platform: dropped files reach the tool as one message per file
// and an empty one, moving and sizing raise the size-move flag for one run,
// "Konec" quits the control group, tool-bar buttons and task menu items
// select their tools and show their actions' check marks and images, and
// the installer gives each tool its kind of window.
#include "gis/window/toolforms.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/controlelements.h"
#include "gis/controls/registration.h"
#include "gis/controlsex/pageforms.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/registration.h"
#include "gis/tools/extendedform.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/registration.h"
#include "gis/window/graphicwindow.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The texts of the files dropped on a tool's window.
template <class Base> class DropRecorder : public Base {
public:
    // Reads the name from a text message and notes its sender. A message of another class leaves
    // both lists alone but is still marked handled. The two lists grow together, so senders[i]
    // belongs to texts[i].
    void on_tm_DropFile(TKavraMessage*& message, bool& handled) override
    {
        if (auto* text = dynamic_cast<TKavraTextMessage*>(message)) {
            texts << text->Text;
            senders.push_back(message->Sender());
        }
        handled = true;
    }
    QStringList texts;
    // Only compared by address in the tests, so the recorder does not own these elements.
    std::vector<TElement*> senders;
};

// Notes every message the tool sees, then handles it as the tool does.
class RecordingControlGroup : public TControlGroup {
public:
    // The number is taken before the base handler runs: message is a reference to the caller's
    // pointer, so the handler is free to change what it points to. A null message is passed on but
    // not recorded.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (message) seen.push_back(message->Message);
        TControlGroup::HandleMessage(message, handled);
    }
    std::vector<int> seen;
};

// A listener the extended window tests hang under their tool. It keeps the number of each message
// that reaches it and, for selections, the element that was selected.
class Monitor : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        // Handled is cleared even for a null message, so listening does not count as handling.
        handled = false;
        if (!message) return;
        seen.push_back(message->Message);
        // For a selection the message's data is the tool chosen; the tests compare it by address
        // with the tool they looked up by name.
        if (message->Message == tm_ToolSelected) selected.push_back(message->Data());
    }
    std::vector<int> seen;
    std::vector<TElement*> selected;
};

// Gives each test a main tool, its world and a headless user interface. Tests put their tools on
// the world's work place through Add and ask them for their windows. Since the tools post rather
// than send many messages, a test has to call DrainEngineMessages before it looks at the effect of
// a click, a menu choice or a drop.
class ToolFormsTest : public ::testing::Test {
protected:
    // The classes are registered and the window factory installed before the world exists, so
    // whatever tool a test adds later finds its kind of window when Form or aFrame is asked for.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterControlClasses();
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
    }
    void TearDown() override
    {
        // Messages still queued name tools of this world as sender or receiver, so they are
        // delivered while those tools exist, before the world is deleted.
        DrainEngineMessages();
        delete world;
        // The delay is static and shared by all windows, so it is set to 150 after each test;
        // otherwise the 100 of the size-move test would carry over to the tests after it.
        TFormHelper::SizeMoveEndMs = 150;
    }
    // Puts the tool on the work place and hands back the same pointer with its own type, so a test
    // can create and keep a tool in one expression.
    template <class T> T* Add(T* tool)
    {
        world->WorkPlace()->AddElement(tool);
        return tool;
    }
    // Drops the files' URLs on the widget.
    static void Drop(QWidget* target, const QList<QUrl>& urls)
    {
        // The events hold only a pointer to this data. Keeping it on the stack works because
        // sendEvent returns after the event has been handled.
        QMimeData data;
        data.setUrls(urls);
        // The enter event has to go first: Qt passes a drop to the widget that accepted the drag
        // when it entered, so a window that refuses here gets no files from the drop below.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Declared before scoped, which refers to it: members are built in order and destroyed in
    // reverse, so the scope ends while the interface still exists.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

// Checks the window class each tool receives, and that the control group and the extended form
// tool are already bound to their windows without anyone calling SetTool.
TEST_F(ToolFormsTest, EachToolGetsItsKindOfWindow)
{
    auto* plain = Add(new TFormTool());
    auto* group = Add(new TControlGroup());
    auto* extended = Add(new TExtendedFormTool());
    auto* graphic = Add(new TGraphicForm());
    auto* frame = Add(new TKavraFrame());
    auto* plainWindow = dynamic_cast<TKAVRAForm*>(plain->Form());
    ASSERT_NE(plainWindow, nullptr);
    EXPECT_EQ(plainWindow->Caption(), QStringLiteral("KAVRAForm"));
    // A plain form tool does not bind itself to its window.
    EXPECT_EQ(plainWindow->Tool(), nullptr);
    auto* groupWindow = dynamic_cast<TControlGroupForm*>(group->Form());
    ASSERT_NE(groupWindow, nullptr);
    EXPECT_EQ(groupWindow->Tool(), group);
    EXPECT_EQ(groupWindow->Caption(), QStringLiteral("ControlGroupForm"));
    auto* extendedWindow = dynamic_cast<TExtendedKAVRA_Form*>(extended->Form());
    ASSERT_NE(extendedWindow, nullptr);
    EXPECT_EQ(extendedWindow->Tool(), extended);
    EXPECT_NE(dynamic_cast<TGraphic_Form*>(graphic->Form()), nullptr);
    EXPECT_NE(dynamic_cast<TKavraQtFrame*>(frame->aFrame()), nullptr);
    // Installing again changes nothing.
    TToolWindowFactory* factory = ToolWindowFactory();
    // The factory falls back on the one installed before it, so a second install that wrapped it
    // again would show up here as a different pointer.
    InstallGraphicWindows();
    EXPECT_EQ(ToolWindowFactory(), factory);
}

// Runs the drop through both window classes, which share the helper that filters and posts the
// files. The order of the URLs must be kept: dropping b and then a gives b, a and the closing
// empty text.
TEST_F(ToolFormsTest, DroppedFilesReachTheToolOneByOneThenAnEmptyText)
{
    // An empty texts list means that no message came at all, not even the closing empty one; a
    // drop that was taken ends with an empty text.
    struct Case {
        const char* what;
        bool extended;
        bool accept;
        QList<QUrl> urls;
        QStringList texts;
    };
    const QUrl a = QUrl::fromLocalFile("/data/porosty.oil");
    // The spaces may be encoded in the URL. The expected texts go through toLocalFile, so the tool
    // must receive the plain path.
    const QUrl b = QUrl::fromLocalFile("/data/mapa s mezerou.lay");
    // Not a local file, so it is left out of the messages: beside a file only the file is
    // reported, and alone it does not even cause the closing empty text.
    const QUrl web(QStringLiteral("http://example.org/x.oil"));
    const std::vector<Case> cases = {
        {"two files on the plain window", false, true, {a, b}, {a.toLocalFile(), b.toLocalFile(), ""}},
        {"two files on the extended window", true, true, {b, a}, {b.toLocalFile(), a.toLocalFile(), ""}},
        {"one file among links", true, true, {web, a}, {a.toLocalFile(), ""}},
        {"links only", false, true, {web}, {}},
        {"a window that takes no files", false, false, {a}, {}},
        {"an extended window that takes no files", true, false, {a, b}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two recorders are different types, so one branch is cast to the common TFormTool to
        // give the conditional a single type.
        TFormTool* tool = c.extended ? static_cast<TFormTool*>(Add(new DropRecorder<TExtendedFormTool>()))
                                     : Add(new DropRecorder<TFormTool>());
        TToolForm* form = tool->Form();
        ASSERT_NE(form, nullptr);
        // The plain window knows its tool only when someone binds it.
        if (!c.extended) form->SetTool(tool);
        tool->SetAcceptDropFiles(c.accept);
        EXPECT_EQ(tool->AcceptDropFiles(), c.accept);
        // TToolForm is not a QWidget. The window inherits from both, so the cast goes across the
        // object at run time.
        Drop(dynamic_cast<QWidget*>(form), c.urls);
        // The files are posted, not sent, so the recorder's list is still empty until the queue is
        // drained.
        DrainEngineMessages();
        // Each instance of the template has its own texts member and the base has none, so the
        // cast back must follow the same flag that chose the type above.
        const QStringList texts = c.extended ? static_cast<DropRecorder<TExtendedFormTool>*>(tool)->texts
                                             : static_cast<DropRecorder<TFormTool>*>(tool)->texts;
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(ToolFormsTest, DroppedFilesComeFromTheToolItself)
{
    auto* tool = Add(new DropRecorder<TExtendedFormTool>());
    tool->SetAcceptDropFiles(true);
    Drop(dynamic_cast<QWidget*>(tool->Form()), {QUrl::fromLocalFile("/a.oil")});
    DrainEngineMessages();
    // One file makes two messages, the name and the closing empty text, and both must carry the
    // tool as sender.
    ASSERT_EQ(tool->senders.size(), 2u);
    EXPECT_EQ(tool->senders[0], tool);
    EXPECT_EQ(tool->senders[1], tool);
}

// Follows one run through the helper: the first step raises the flag and calls the start handler,
// further steps only prolong the run, and the end handler is called once after the steps stop.
TEST_F(ToolFormsTest, MovingOrSizingRaisesTheSizeMoveFlagForOneRun)
{
    // The waits below are built around this value: 20 ms between steps keeps the run alive, while
    // 250 and 300 ms are long enough to end it. Changing one means checking the others.
    TFormHelper::SizeMoveEndMs = 100;
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        TFormTool* tool = extended ? Add(new TExtendedFormTool()) : Add(new TFormTool());
        QWidget* window = dynamic_cast<QWidget*>(tool->Form());
        ASSERT_NE(window, nullptr);
        // Helper is declared separately in each window class and not in a shared base, so the
        // right class has to be named to reach it.
        TFormHelper& helper = extended ? dynamic_cast<TExtendedKAVRA_Form*>(window)->Helper()
                                       : dynamic_cast<TKAVRAForm*>(window)->Helper();
        int starts = 0, ends = 0;
        helper.OnStartSizeMove = [&] { ++starts; };
        helper.OnEndSizeMove = [&] { ++ends; };
        // A hidden window is not being moved by anyone.
        window->resize(400, 300);
        EXPECT_FALSE(helper.SizeMove());
        tool->SetVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Showing the window may itself move or size it. The wait lets such a run end, and only
        // then are the counters cleared.
        QTest::qWait(250);
        starts = ends = 0;
        // Each pass uses new values, widths 420, 430, 440, 450 and left edges 30 to 33, because Qt
        // sends no event when the geometry stays the same. The eight changes must still count as
        // one start.
        for (int i = 0; i < 4; ++i) {
            window->resize(420 + 10 * i, 300);
            window->move(30 + i, 40);
            QTest::qWait(20);
            EXPECT_TRUE(helper.SizeMove());
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(ends, 0);
        QTest::qWait(300);
        EXPECT_FALSE(helper.SizeMove());
        EXPECT_EQ(ends, 1);
        tool->SetVisible(false);
    }
}

// Checks both halves of this window: the menu, whose quit item turns into a message to the tool,
// and the control bar, which is the Qt parent of what is placed in the window.
TEST_F(ToolFormsTest, TheControlGroupsWindowQuitsOnKonecAndHostsTheControls)
{
    auto* group = Add(new RecordingControlGroup());
    auto* window = dynamic_cast<TControlGroupForm*>(group->Form());
    ASSERT_NE(window, nullptr);
    QStringList items;
    for (QAction* a : window->MainMenu()->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList {"Okna", "Konec"}));
    QMenu* windows = window->MainMenu()->actions()[0]->menu();
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->actions().isEmpty());
    // The hint ends with a space, and the comparison is exact.
    EXPECT_EQ(window->Quit()->toolTip(), QStringLiteral("Ukončení "));

    window->Quit()->trigger();
    DrainEngineMessages();
    // The whole list is compared, so this also shows that nothing else reached the group before or
    // along with the quit message.
    EXPECT_EQ(group->seen, std::vector<int> {tm_QuitTask});

    // A frame added to the group goes into its control bar, and the window
    // part it is shown in is the window.
    auto* frame = new TKavraFrame();
    group->AddTool(frame);
    auto* qtFrame = dynamic_cast<TKavraQtFrame*>(frame->aFrame());
    ASSERT_NE(qtFrame, nullptr);
    // Two parents are meant here: the Qt parent is the control bar that holds the frame on screen,
    // while Parent and Owner answer in terms of window parts and give the window itself.
    EXPECT_EQ(qtFrame->parentWidget(), window->ClientWidget());
    EXPECT_EQ(qtFrame->Parent(), window);
    EXPECT_EQ(qtFrame->Owner(), window);
}

TEST_F(ToolFormsTest, ControlsGoOnThePlainWindowAndFollowItsSize)
{
    InstallScriptForms();
    auto* tool = Add(new TFormTool());
    auto* window = dynamic_cast<TKAVRAForm*>(tool->Form());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(367, 227));
    auto* button = new TKavra_Button();
    tool->AddTool(button);
    auto* widget = dynamic_cast<QWidget*>(button->Control());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), window);
    button->SetLeft(10);
    button->SetTop(10);
    button->SetWidth(100);
    // With the window 367 wide and the button from 10 to 110, the distance to the right edge is
    // 257. At a width of 467 the right edge moves to 210 while the left stays at 10, which gives
    // the 200 expected below.
    button->SetAnchor(akRight, true);
    tool->SetVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(widget->isVisible());
    // Anchored on both sides, the button stretches with the window.
    tool->SetWidth(467);
    EXPECT_EQ(widget->width(), 200);

    tool->SetVisible(false);
}

// A page form as a script builds one: three pages by name, tabs of those
// captions named Tab0 to Tab2 in the window's page control, a button placed
// on the second page shown in its tab, a page renamed, the active page set
// and read; a page frame (320 by 240) gets its pages the same way.
TEST_F(ToolFormsTest, PageFormsAndFramesHoldTheirPagesAsTabs)
{
    InstallScriptForms();
    RegisterPageFormClasses();
    auto* tool = Add(new TKavraPageForm());
    // Setting this property works as a command: each assignment adds one more page instead of
    // replacing a value. The names go through UTF-8 because one of them has an accented letter.
    for (const char* name : {"Porosty", "Majitelé", "Mapa"})
        tool->SetPropertyStringByName(QStringLiteral("NewPageName"), QString::fromUtf8(name));
    auto* window = dynamic_cast<TKAVRAPage_Form*>(tool->Form());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KAVRAPage_Form"));
    QTabWidget* tabs = window->Tabs();
    EXPECT_EQ(tabs->objectName(), QStringLiteral("PageControl"));
    ASSERT_EQ(tabs->count(), 3);
    // The object names count from zero in the order of adding and do not depend on the captions.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->widget(i)->objectName(), QStringLiteral("Tab%1").arg(i));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Majitelé"));
    ASSERT_EQ(tool->ToolCount(), 3);
    auto* second = dynamic_cast<TKavraFormPage*>(tool->Tool(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Control()->Owner(), static_cast<TWindowPart*>(window));

    auto* button = new TKavra_Button();
    second->AddTool(button);
    auto* widget = dynamic_cast<QWidget*>(button->Control());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), tabs->widget(1));
    // A page's caption follows the name of its tool, so renaming the tool is enough to change the
    // tab.
    second->SetName(QStringLiteral("Vlastníci"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Vlastníci"));

    tool->SetPropertyStringByName(QStringLiteral("ActivePageIndex"), QStringLiteral("1"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tool->GetPropertyStringByName(QStringLiteral("ActivePageIndex")), QStringLiteral("1"));
    tool->SetVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The button shows because its page, index 1, was made active before the window was shown; a
    // tab widget hides the contents of its other pages.
    EXPECT_TRUE(widget->isVisible());
    // The page control fills the window as it is sized.
    tool->SetWidth(500);
    EXPECT_EQ(tabs->width(), window->width());
    // The user clicks the last tab.
    QTabBar* bar = tabs->tabBar();
    // The choice is made by a real click, so this checks the way back: the tool must report the
    // index the user picked, not the 1 it was last given.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(tool->ActivePageIndex(), 2);
    EXPECT_FALSE(widget->isVisible());
    tool->SetVisible(false);

    auto* frameTool = Add(new TKavraPageFrame());
    frameTool->NewPageName(QStringLiteral("A"));
    frameTool->NewPageName(QStringLiteral("B"));
    auto* frame = dynamic_cast<TKavraPage_Frame*>(frameTool->aFrame());
    ASSERT_NE(frame, nullptr);
    // The frame has been given no parent window here, so this is its own starting size.
    EXPECT_EQ(frame->size(), QSize(320, 240));
    ASSERT_EQ(frame->Tabs()->count(), 2);
    EXPECT_EQ(frame->Tabs()->widget(1)->objectName(), QStringLiteral("Tab1"));
    EXPECT_EQ(frame->Tabs()->tabText(0), QStringLiteral("A"));
    // Freeing the tools frees their windows and pages.
    world->WorkPlace()->FreeElement(tool);
    world->WorkPlace()->FreeElement(frameTool);
}

// The window asks OnCanResize about a new size. On a refusal it goes back to the old size and
// OnResize is not called; on consent the size stays and OnResize is called once.
TEST_F(ToolFormsTest, ASizeTheToolRefusesIsUndone)
{
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        TFormTool* tool = extended ? Add(new TExtendedFormTool()) : Add(new TFormTool());
        TToolForm* window = tool->Form();
        ASSERT_NE(window, nullptr);
        // A hidden window hears of its size only once shown.
        tool->SetVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dynamic_cast<QWidget*>(window)));
        bool refuse = true;
        int asked = 0, resized = 0;
        // The answer goes out through the third argument. The lambda holds refuse by reference, so
        // changing the variable later changes the answer without setting the handler again.
        window->OnCanResize = [&](int&, int&, bool& resize) {
            ++asked;
            resize = !refuse;
        };
        window->OnResize = [&] { ++resized; };
        const int before = window->Height();
        tool->SetHeight(before + 50);
        EXPECT_EQ(window->Height(), before);
        // Going back to the old size is itself a resize, and it must not ask the tool a second
        // time.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(resized, 0);
        refuse = false;
        tool->SetHeight(before + 50);
        EXPECT_EQ(window->Height(), before + 50);
        EXPECT_EQ(resized, 1);
        tool->SetVisible(false);
    }
}

// Each alignment is tried with a fresh frame in an empty client area, comparing the frame's
// rectangle with the area between the bars.
TEST_F(ToolFormsTest, AnAlignedFrameFillsItsSideOfTheWindow)
{
    auto* tool = Add(new TExtendedFormTool());
    auto* window = dynamic_cast<TExtendedKAVRA_Form*>(tool->Form());
    ASSERT_NE(window, nullptr);
    tool->SetVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The check gets the frame's rectangle and that of the client area. Both are in the client
    // area's coordinates, so a top or left edge at the border is 0.
    struct Case {
        TAlign align;
        std::function<bool(const QRect&, const QRect&)> fits;
    };
    const std::vector<Case> cases = {
        {TAlign::alClient, [](const QRect& f, const QRect& area) { return f == area; }},
        {TAlign::alTop,
            [](const QRect& f, const QRect& area) {
                return f.top() == 0 && f.width() == area.width() && f.height() == 40;
            }},
        {TAlign::alLeft,
            [](const QRect& f, const QRect& area) {
                return f.left() == 0 && f.height() == area.height() && f.width() == 60;
            }},
        {TAlign::alBottom,
            [](const QRect& f, const QRect& area) {
                return f.bottom() == area.bottom() && f.width() == area.width() && f.height() == 40;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        auto* frame = new TKavraFrame();
        tool->AddTool(frame);
        auto* qtFrame = dynamic_cast<TKavraQtFrame*>(frame->aFrame());
        ASSERT_NE(qtFrame, nullptr);
        // The size is set before the alignment because a side keeps one of the two: top and bottom
        // keep the height of 40 and take the full width, left keeps the width of 60 and takes the
        // full height.
        qtFrame->SetWidth(60);
        qtFrame->SetHeight(40);
        qtFrame->SetAlign(c.align);
        EXPECT_EQ(qtFrame->parentWidget(), window->ClientWidget());
        EXPECT_TRUE(qtFrame->isVisible());
        EXPECT_TRUE(c.fits(qtFrame->geometry(), window->ClientWidget()->rect()))
            << qtFrame->geometry().x() << "," << qtFrame->geometry().y() << " " << qtFrame->width() << "x"
            << qtFrame->height();
        // The frame must be gone before the next pass, or it would still take up its side and the
        // next one would not get the whole area.
        tool->FreeTool(frame);
        delete qtFrame;
    }
}

// Adds an extended form tool with a listener to the basic fixture. Tests make groups with Group,
// call Show when they need real clicks, press a button or choose a menu item, drain the queue, and
// then compare the listener's records and the active tool with what the window shows.
class ExtendedWindowTest : public ToolFormsTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since Add needs the world it creates.
        ToolFormsTest::SetUp();
        tool = Add(new TExtendedFormTool());
        auto* monitors = new TTechnology();
        // The listener is placed in a branch of this name under the tool; the selections the tests
        // check are the ones that reach it there.
        monitors->SetName("MONITORS");
        tool->AddTool(monitors);
        monitor = new Monitor();
        monitors->AddTool(monitor);
        window = dynamic_cast<TExtendedKAVRA_Form*>(tool->Form());
        ASSERT_NE(window, nullptr);
    }
    // A group of map tools, each with a button of its caption.
    TExtendedToolGroup* Group(const QString& name, const QStringList& captions)
    {
        // Setting the name creates the group, which is then fetched by that name. A failure is
        // reported with EXPECT and a null return, because ASSERT cannot be used in a function that
        // returns a value; callers check for null.
        tool->SetNewGroupName(name);
        auto* group = dynamic_cast<TExtendedToolGroup*>(tool->GetToolByName(name));
        EXPECT_NE(group, nullptr);
        if (!group) return nullptr;
        for (const QString& caption : captions) {
            auto* t = new TInterfaceTool();
            // The tool's name equals its caption, so tests can find the tool of a button with
            // GetToolByName.
            t->SetName(caption);
            auto* model = new TToolModel();
            // The model supplies what the button shows: Alias becomes the caption and Comment the
            // hint. The index -1 means no image. It is attached before the tool is added to the
            // group, whose button is taken from it.
            model->Alias = caption;
            model->Comment = QStringLiteral("Nápověda ") + caption;
            model->ImageIndex = -1;
            t->SetSelfModel(model);
            group->AddToolByModel(t);
        }
        return group;
    }
    // An ASSERT that fails in here leaves only this helper, and the test that called it goes on.
    void Show()
    {
        tool->SetVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QToolButton* Button(TKavraToolBar* bar, int index)
    {
        // A separator has no QToolButton, so the cast gives null for it; tests check the result
        // before clicking.
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->ButtonAction(index)));
    }
    std::vector<bool> Checks(TKavraToolBar* bar)
    {
        // One entry for each position, separators included, so the vector lines up with the button
        // indexes.
        std::vector<bool> checks;
        for (int i = 0; i < bar->ButtonCount(); ++i) checks.push_back(bar->ButtonAction(i)->isChecked());
        return checks;
    }

    TExtendedFormTool* tool = nullptr;
    Monitor* monitor = nullptr;
    TExtendedKAVRA_Form* window = nullptr;
};

TEST_F(ExtendedWindowTest, TheWindowHasItsMenusAndStatusBar)
{
    EXPECT_EQ(window->Caption(), QStringLiteral("ExtendedKAVRA_Form"));
    EXPECT_EQ(window->StatusBar()->currentMessage(), QStringLiteral("Ahoj"));
    QStringList menus;
    // Hidden menus are left out: those for tasks and task tools are in the bar from the start but
    // stay invisible until they have something to show.
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible()) menus << a->text();
    EXPECT_EQ(menus, QStringList {"Zobrazení"});
    QStringList view;
    for (QAction* a : window->ViewMenu()->actions()) {
        view << a->text();
        EXPECT_TRUE(a->isChecked());
    }
    EXPECT_EQ(view, (QStringList {"Status bar", "Menu"}));
    EXPECT_EQ(window->ViewMenu()->actions()[0]->toolTip(), QStringLiteral("Zobrazení status baru"));
    // The menu group's bar shows once it has buttons.
    EXPECT_TRUE(window->MenuToolBar()->isHidden());
    auto* menu = new TMenuGroup();
    menu->SetName("Menu");
    tool->AddTool(menu);
    EXPECT_EQ(tool->Menu(), menu);
    // The menu group takes over the bar the window already has instead of getting a new one, and
    // its first button makes that bar visible.
    EXPECT_EQ(menu->ToolBar(), window->MenuToolBar());
    auto* t = new TInterfaceTool();
    t->SetName("Soubor");
    t->SetSelfModel(new TToolModel());
    menu->AddToolByModel(t);
    EXPECT_FALSE(window->MenuToolBar()->isHidden());
    EXPECT_EQ(window->MenuToolBar()->ButtonCount(), 1);
}

TEST_F(ExtendedWindowTest, AToolBarButtonSelectsItsToolAndShowsItsCheckMark)
{
    TExtendedToolGroup* group = Group("Kresleni", {"Bod", "Linie", "Plocha"});
    ASSERT_NE(group, nullptr);
    // The separator takes a position of its own, so three tools give four buttons and the expected
    // check marks end with a false for index 3.
    group->NewSeparator("|");
    Show();
    auto* bar = dynamic_cast<TKavraToolBar*>(group->ToolBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->ButtonCount(), 4);
    EXPECT_EQ(bar->ButtonAction(0)->text(), QStringLiteral("Bod"));
    EXPECT_EQ(bar->ButtonAction(1)->toolTip(), QStringLiteral("Nápověda Linie"));
    EXPECT_TRUE(bar->ButtonAction(3)->isSeparator());

    // The steps run in order on the same window, each starting from the active tool the one before
    // left behind.
    struct Step {
        int press;
        const char* selected;
        std::vector<bool> checks;
    };
    // Pressing the checked button again keeps it checked: the tool decides.
    const std::vector<Step> steps = {
        {1, "Linie", {false, true, false, false}},
        {0, "Bod", {true, false, false, false}},
        {0, "Bod", {true, false, false, false}},
        {2, "Plocha", {false, false, true, false}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selected);
        monitor->selected.clear();
        QToolButton* button = Button(bar, s.press);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        DrainEngineMessages();
        // A press makes exactly one selection, also in the third step, where the pressed tool is
        // already the active one.
        ASSERT_EQ(monitor->selected.size(), 1u);
        EXPECT_EQ(monitor->selected[0], group->GetToolByName(s.selected));
        EXPECT_EQ(tool->GetActiveTool(), group->GetToolByName(s.selected));
        // The window shows the new check marks when it is next idle.
        QTest::qWait(250);
        EXPECT_EQ(Checks(bar), s.checks);
    }
}

TEST_F(ExtendedWindowTest, AButtonShowsItsActionsImageWithItsTransparentColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A red square on a green background: green, the top-left pixel, is
    // the image's transparent colour.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    // The square covers pixels 4 to 11 both ways, so the checks below read the background at (0,
    // 0) and the square at (8, 8).
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const QString file = dir.filePath("bod.bmp");
    ASSERT_TRUE(image.save(file, "BMP"));
    TExtendedToolGroup* group = Group("Kresleni", {});
    ASSERT_NE(group, nullptr);
    // The first image added to the group gets index 0, which the model below refers to.
    group->NewImage(file);
    auto* t = new TInterfaceTool();
    t->SetName("Bod");
    auto* model = new TToolModel();
    model->Alias = "Bod";
    model->ImageIndex = 0;
    t->SetSelfModel(model);
    group->AddToolByModel(t);
    auto* plain = new TInterfaceTool();
    plain->SetName("Bez");
    auto* plainModel = new TToolModel();
    plainModel->Alias = "Bez obrázku";
    plainModel->ImageIndex = -1;
    plain->SetSelfModel(plainModel);
    group->AddToolByModel(plain);
    Show();
    auto* bar = dynamic_cast<TKavraToolBar*>(group->ToolBar());
    ASSERT_NE(bar, nullptr);

    // The picture comes from the image list of the group that has the action. The background pixel
    // must be fully transparent and the red one unchanged.
    const QImage shown = window->ActionImage(group->Actions()[0].get());
    ASSERT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(shown.pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_FALSE(bar->ButtonAction(0)->icon().isNull());
    EXPECT_EQ(Button(bar, 0)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Without an image the button shows its caption.
    EXPECT_TRUE(bar->ButtonAction(1)->icon().isNull());
    EXPECT_EQ(Button(bar, 1)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(Button(bar, 1)->text(), QStringLiteral("Bez obrázku"));

    // A script changing the image index changes the buttons.
    group->Actions()[0]->ImageIndex = -1;
    group->Actions()[1]->ImageIndex = 0;
    // Called directly so the test need not wait for the idle update. The two actions have swapped
    // their image indexes, so one icon must be dropped and the other made, and each button's style
    // must follow.
    window->UpdateActions();
    EXPECT_TRUE(bar->ButtonAction(0)->icon().isNull());
    EXPECT_EQ(Button(bar, 0)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_FALSE(bar->ButtonAction(1)->icon().isNull());
    EXPECT_EQ(Button(bar, 1)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(ExtendedWindowTest, AContextClickOnAToolsButtonShowsItsHint)
{
    TExtendedToolGroup* group = Group("Kresleni", {"Bod"});
    ASSERT_NE(group, nullptr);
    Show();
    auto* bar = dynamic_cast<TKavraToolBar*>(group->ToolBar());
    ASSERT_NE(bar, nullptr);
    QToolButton* button = Button(bar, 0);
    ASSERT_NE(button, nullptr);
    // The signal is emitted directly, in the button's own coordinates, instead of imitating a
    // right click.
    emit button->customContextMenuRequested(QPoint(2, 2));
    // The headless interface records the message in place of showing it, so the popup's text can
    // be read back at once.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {"Hint: Nápověda Bod"});
    EXPECT_TRUE(monitor->selected.empty());
}

TEST_F(ExtendedWindowTest, AGroupMovesToTheBarOfItsSide)
{
    TExtendedToolGroup* group = Group("Kresleni", {"Bod"});
    ASSERT_NE(group, nullptr);
    Show();
    auto* bar = dynamic_cast<TKavraToolBar*>(group->ToolBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window->SideOf(bar), TAlign::alTop);
    // The bar starts at the top, so top comes last to make every step a real move, including the
    // one back.
    for (TAlign side : {TAlign::alLeft, TAlign::alBottom, TAlign::alRight, TAlign::alTop}) {
        SCOPED_TRACE(int(side));
        group->SetAlign(side);
        EXPECT_EQ(window->SideOf(bar), side);
        // The button still selects its tool from there.
        monitor->selected.clear();
        QTest::mouseClick(Button(bar, 0), Qt::LeftButton);
        DrainEngineMessages();
        EXPECT_EQ(monitor->selected.size(), 1u);
    }
}

TEST_F(ExtendedWindowTest, WithoutAutoDockBarsDockOnlyAtTheSidesOrWhereTheyAre)
{
    TExtendedToolGroup* top = Group("Horni", {"Bod"});
    TExtendedToolGroup* left = Group("Levy", {"Linie"});
    ASSERT_TRUE(top && left);
    // Moved before docking is restricted, so the two bars show the two cases: one at a side that
    // is always allowed, one at the top, which is allowed only because it is there.
    left->SetAlign(TAlign::alLeft);
    auto* topBar = dynamic_cast<TKavraToolBar*>(top->ToolBar());
    auto* leftBar = dynamic_cast<TKavraToolBar*>(left->ToolBar());
    ASSERT_TRUE(topBar && leftBar);
    const Qt::ToolBarAreas sides = Qt::LeftToolBarArea | Qt::RightToolBarArea;
    struct Case {
        bool autoDock;
        Qt::ToolBarAreas top, left;
    };
    // The last case turns docking on again and must give back all four areas, so the narrower set
    // of the second case does not stick.
    const std::vector<Case> cases = {
        {true, Qt::AllToolBarAreas, Qt::AllToolBarAreas},
        {false, sides | Qt::TopToolBarArea, sides},
        {true, Qt::AllToolBarAreas, Qt::AllToolBarAreas},
    };
    EXPECT_TRUE(tool->AutoDock());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoDock);
        tool->SetAutoDock(c.autoDock);
        EXPECT_EQ(tool->AutoDock(), c.autoDock);
        EXPECT_EQ(topBar->allowedAreas(), c.top);
        EXPECT_EQ(leftBar->allowedAreas(), c.left);
    }
}

// Walks the chain from task to tool: an outside message brings the tasks into their menu, choosing
// a task fills and names the menu of its tools, and choosing there sets the active tool.
TEST_F(ExtendedWindowTest, ChoosingATaskShowsItsToolsAndItsCheckMark)
{
    // The names matter: the tool treats groups called this way as the sources of the two task
    // menus.
    tool->SetNewGroupName("Tasks");
    tool->SetNewGroupName("TaskTools");
    auto* tasks = new TTechnology();
    tasks->SetSelfModel(new TToolModel());
    for (const char* name : {"A", "B"}) {
        auto* task = new TTechnology();
        task->SetName(name);
        auto* model = new TToolModel();
        model->Alias = QStringLiteral("Úloha ") + QString::fromLatin1(name);
        task->SetSelfModel(model);
        for (const char* sub : {"1", "2"}) {
            auto* t = new TInterfaceTool();
            t->SetName(QString::fromLatin1(name) + QString::fromLatin1(sub));
            auto* subModel = new TToolModel();
            subModel->Alias = QStringLiteral("Nástroj ") + t->GetName();
            t->SetSelfModel(subModel);
            task->AddTool(t);
        }
        tasks->AddTool(task);
    }
    Add(tasks);
    Show();
    // The collection of tasks is handed over as the message's data; it lives on the work place,
    // not under the window's tool. Until a task is chosen only the first menu appears.
    tool->PostMsg(tm_ExternalTaskSelected, tool, tasks, false);
    DrainEngineMessages();
    EXPECT_TRUE(window->TasksMenu()->menuAction()->isVisible());
    EXPECT_FALSE(window->TaskToolsMenu()->menuAction()->isVisible());
    // Triggers the first item with this text and returns at once, since running the action may
    // change the menu being searched. False means there was no such item.
    auto choose = [](QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return true;
            }
        return false;
    };
    auto checked = [](QMenu* menu) {
        QStringList items;
        for (QAction* a : menu->actions())
            if (a->isChecked()) items << a->text();
        return items;
    };
    // Two rounds are needed: the second shows that the mark of B is taken away and that its tools
    // are replaced, not added to.
    for (const char* name : {"B", "A"}) {
        SCOPED_TRACE(name);
        const QString caption = QStringLiteral("Úloha ") + QString::fromLatin1(name);
        ASSERT_TRUE(choose(window->TasksMenu(), caption));
        DrainEngineMessages();
        QTest::qWait(250);
        EXPECT_EQ(checked(window->TasksMenu()), QStringList {caption});
        EXPECT_EQ(window->TaskToolsMenu()->title(), caption);
        QStringList tools;
        for (QAction* a : window->TaskToolsMenu()->actions()) tools << a->text();
        // Sorted because the order of the items is not what is checked here.
        tools.sort();
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(tools, (QStringList {"Nástroj " + n + "1", "Nástroj " + n + "2"}));

        // A tool of the task chosen from its menu becomes the active tool.
        monitor->selected.clear();
        ASSERT_TRUE(choose(window->TaskToolsMenu(), "Nástroj " + n + "2"));
        DrainEngineMessages();
        QTest::qWait(250);
        ASSERT_NE(tool->GetActiveTool(), nullptr);
        EXPECT_EQ(tool->GetActiveTool()->GetName(), n + "2");
        EXPECT_EQ(checked(window->TaskToolsMenu()), QStringList {"Nástroj " + n + "2"});
    }
}

// The menu keeps its item after the group with the action is gone, so both bringing the item up to
// date and choosing it must first find out whether a group still has that action.
TEST_F(ExtendedWindowTest, AMenuItemOfAFreedTaskGroupDoesNothing)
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
    Add(tasks);
    Show();
    tool->PostMsg(tm_ExternalTaskSelected, tool, tasks, false);
    DrainEngineMessages();
    ASSERT_EQ(window->TasksMenu()->actions().size(), 1);
    // The window tool frees the group whose actions its menu shows.
    tool->FreeTool(group);
    DrainEngineMessages();
    // Run once directly and once more by the idle timer during the wait, so both ways of updating
    // meet the item whose action is gone.
    window->UpdateActions();
    QTest::qWait(250);
    // Cleared so that only messages caused by the trigger below are counted, not those from
    // freeing the group.
    monitor->seen.clear();
    window->TasksMenu()->actions()[0]->trigger();
    DrainEngineMessages();
    EXPECT_FALSE(window->TasksMenu()->actions()[0]->isChecked());
    EXPECT_EQ(std::count(monitor->seen.begin(), monitor->seen.end(), tm_ToolSelected), 0);
}

}  // namespace
