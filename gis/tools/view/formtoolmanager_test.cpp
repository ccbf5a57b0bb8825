// The stand-alone map window as a script and a person use it: its tools in
// the menu "&Nástroje", the window's input going to the active tool first,
// the viewer's rectangle zoom and click, keys, the wheel, the scale dialog,
// the status labels, and a manager that prints once drawn and closes.
#include "core/text/textutils.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/registration.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/tooltest_test.h"
#include "gis/tools/view/formtoolmanager.h"
#include "gis/tools/view/registration.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Notes the handlers it is given and handles what it is told to.
class NotingTool : public TInteractiveTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (message) seen.push_back(message->Message);
        TInteractiveTool::HandleMessage(message, handled);
        if (message && message->Message == handle) handled = true;
    }
    qint32 Cursor() override { return 7; }
    void On_Activate() override { ++activations; }
    void On_DeActivate() override { ++deactivations; }
    int CountOf(int number) const { return int(std::count(seen.begin(), seen.end(), number)); }
    std::vector<int> seen;
    int handle = -1;
    int activations = 0, deactivations = 0;
};

// Counts its prints instead of printing.
class CountingManager : public TFormToolManager {
public:
    void on_tm_Print(TKavraMessage*&, bool& handled) override
    {
        ++prints;
        handled = true;
    }
    int prints = 0;
};

class FormToolManagerTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterMapToolClasses();
        RegisterViewToolClasses();
        owner = new RecordingOwner();
        main->AddTool(owner);
        manager = new CountingManager();
        owner->AddTool(manager);
        map = new TRectEntity();
        map->SetName("map");
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        manager->SetInput(map);
        DrainEngineMessages();
    }
    TPageProjection* P() { return manager->Projection(); }
    TPlainImageToolWindow* W() { return dynamic_cast<TPlainImageToolWindow*>(manager->Form()); }
    void Mouse(int msg, int x, int y, TMouseButton button = mbLeft, TShiftState shift = 0, bool active = true)
    {
        manager->PostMouse(msg, manager, button, shift, x, y, active);
        DrainEngineMessages();
    }
    void Key(quint16 key)
    {
        manager->PostKey(tm_KeyDown, manager, key, 0);
        DrainEngineMessages();
    }
    NotingTool* Noting()
    {
        auto* tool = new NotingTool();
        tool->SetName("noting");
        manager->SetNextTool(tool);
        return tool;
    }

    RecordingOwner* owner = nullptr;
    CountingManager* manager = nullptr;
    TRectEntity* map = nullptr;
};

TEST_F(FormToolManagerTest, EveryManagerHasItsViewerInTheToolsMenu)
{
    ASSERT_TRUE(W());
    EXPECT_EQ(manager->Caption(), "Zobrazovač");
    auto* viewer = dynamic_cast<TViewer*>(manager->GetActiveTool());
    ASSERT_TRUE(viewer);
    // The viewer keeps its name, draws on the manager's device and knows
    // its manager.
    viewer->SetName("Lupa");
    EXPECT_EQ(viewer->GetName(), "Prohlížeč");
    EXPECT_EQ(manager->ActiveToolName(), "Prohlížeč");
    EXPECT_EQ(viewer->Device(), manager->Device());
    EXPECT_EQ(viewer->Manager(), manager);
    EXPECT_EQ(W()->ToolItemNames(), QStringList {"TViewer"});
    EXPECT_TRUE(W()->ToolItemChecked("tviewer"));

    // A new tool is active at once, without being activated, and checked.
    NotingTool* noting = Noting();
    EXPECT_EQ(manager->GetActiveTool(), noting);
    EXPECT_EQ(noting->activations, 0);
    EXPECT_EQ(noting->Device(), manager->Device());
    EXPECT_FALSE(W()->ToolItemChecked("TViewer"));

    // A click on the viewer's item selects it: the other tool is
    // deactivated, the viewer activated with the manager's input, its
    // class checked and its cursor shown.
    ASSERT_TRUE(W()->ClickToolItem("TViewer"));
    DrainEngineMessages();
    EXPECT_EQ(manager->GetActiveTool(), viewer);
    EXPECT_EQ(noting->deactivations, 1);
    EXPECT_EQ(viewer->Input(), manager->Input());
    EXPECT_TRUE(W()->ToolItemChecked("TViewer"));
    EXPECT_EQ(manager->FormCursor(), 16);

    // By name and by class name, as scripts select them.
    manager->SetPropertyStringByName("ActiveToolName", "noting");
    DrainEngineMessages();
    EXPECT_EQ(manager->GetActiveTool(), noting);
    EXPECT_EQ(noting->activations, 1);
    EXPECT_EQ(manager->FormCursor(), 7);
    manager->SetPropertyStringByName("ActiveToolClassName", "TViewer");
    DrainEngineMessages();
    EXPECT_EQ(manager->ActiveToolClassName(), "TViewer");
    // A class nobody has, or no class at all, selects nothing.
    manager->SetActiveToolClassName("TFormToolManager");
    manager->SetActiveToolClassName("TNoSuchClass");
    DrainEngineMessages();
    EXPECT_EQ(manager->GetActiveTool(), viewer);

    // A simple window hides its menus and falls back to the viewer.
    manager->SetActiveToolName("noting");
    DrainEngineMessages();
    manager->SetPropertyStringByName("SimpleMenu", "True");
    EXPECT_FALSE(W()->MenusVisible());
    EXPECT_EQ(manager->GetActiveTool(), viewer);

    // A tool that quits is freed by the manager, its menu item with it;
    // the active viewer stays.
    noting->PostMsg(tm_QuitTask, noting, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(manager->ToolCount(), 1);
    EXPECT_EQ(manager->GetActiveTool(), viewer);
    EXPECT_EQ(W()->ToolItemNames(), QStringList {"TViewer"});
    manager->FreeTools();
    EXPECT_EQ(manager->ToolCount(), 0);
    EXPECT_TRUE(W()->ToolItemNames().isEmpty());
}

TEST_F(FormToolManagerTest, TheActiveToolHearsTheWindowFirstButNeverARedraw)
{
    NotingTool* noting = Noting();
    const double scale = manager->Scale();
    // Left unhandled by the tool, F5 halves the scale in the manager.
    Key(116);
    EXPECT_EQ(noting->CountOf(tm_KeyDown), 1);
    EXPECT_DOUBLE_EQ(manager->Scale(), scale / 2);
    // Handled by the tool, the manager leaves it.
    noting->handle = tm_KeyDown;
    Key(116);
    EXPECT_DOUBLE_EQ(manager->Scale(), scale / 2);
    // The manager's redraw is never routed to the tool; the tool gets a
    // redraw of its own after each drawing.
    noting->seen.clear();
    manager->PostMsg(tm_ReView, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(noting->CountOf(tm_ReView), 1);
    // The scale label follows every drawing: whole numbers from 10 up, three
    // decimals with a point below, whatever the decimal separator.
    const QChar separator = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    for (const auto& [value, text] : {std::pair {2.5, "2.500"}, std::pair {5000.4, "5000"}}) {
        manager->SetScale(value);
        manager->PostMsg(tm_ReView, manager, nullptr, false);
        DrainEngineMessages();
        EXPECT_EQ(W()->ScaleText(), text) << value;
    }
    // The pointer's model coordinates, three decimals with the program's
    // separator.
    Mouse(tm_MouseMove, 320, 240);
    const TDoubleCoord at = P()->GetModelPoint(320, 240);
    EXPECT_EQ(W()->CoordText(0), QString::number(at.X, 'f', 3).replace('.', ','));
    EXPECT_EQ(W()->CoordText(1), QString::number(at.Y, 'f', 3).replace('.', ','));
    SetDecimalSeparator(separator);
    // A right click opens the pop-up menu there.
    Mouse(tm_MouseUp, 30, 40, mbRight);
    ASSERT_EQ(W()->Popups.size(), 1u);
    EXPECT_EQ(W()->Popups[0], QPoint(30, 40));
}

TEST_F(FormToolManagerTest, TheViewerZoomsToTheDraggedRectangleOrCentresTheClick)
{
    ASSERT_TRUE(dynamic_cast<TViewer*>(manager->GetActiveTool()));
    const QImage before = W()->ImageBitmap()->copy();
    manager->ShowAll();
    const TDoubleRect want = P()->GetModelRect(100, 50, 300, 200);
    const double pixel = P()->GetModelLength(1);
    Mouse(tm_MouseDown, 100, 50);
    Mouse(tm_MouseMove, 200, 120, mbLeft, ssLeft);
    Mouse(tm_MouseMove, 300, 200, mbLeft, ssLeft);
    // The rubber rectangle is on the picture while dragging.
    EXPECT_NE(W()->ImageBitmap()->pixel(200, 50), before.pixel(200, 50));
    Mouse(tm_MouseUp, 300, 200);
    TDoubleRect v = P()->ModelView();
    EXPECT_NEAR((v.MinX + v.MaxX) / 2, (want.MinX + want.MaxX) / 2, 1e-6);
    EXPECT_NEAR((v.MinY + v.MaxY) / 2, (want.MinY + want.MaxY) / 2, 1e-6);
    EXPECT_LE(v.MinX, want.MinX + pixel);
    EXPECT_GE(v.MaxY, want.MaxY - pixel);
    EXPECT_LT(v.MaxX - v.MinX, 0.5 * 400);

    // A window reports a left drag of its image as drag messages: the same
    // view, and a mouse-up after the end of the drag changes nothing.
    manager->ShowAll();
    Mouse(tm_MouseDown, 100, 50);
    Mouse(tm_MouseMove, 101, 51);
    Mouse(tm_StartDrag, 0, 0);
    Mouse(tm_DragOver, 200, 120);
    Mouse(tm_DragOver, 300, 200);
    Mouse(tm_DragDrop, 300, 200);
    Mouse(tm_DragEnd, 300, 200);
    Mouse(tm_MouseUp, 300, 200);
    const TDoubleRect dragged = P()->ModelView();
    EXPECT_NEAR(dragged.MinX, v.MinX, 1e-6);
    EXPECT_NEAR(dragged.MaxY, v.MaxY, 1e-6);
    EXPECT_NEAR(dragged.MaxX, v.MaxX, 1e-6);

    // A drag of two pixels, or one towards the upper left, centres the view
    // on the release point at the same scale.
    const std::pair<QPoint, QPoint> clicks[] = {{{50, 60}, {52, 62}}, {{300, 200}, {100, 50}}};
    for (const auto& [down, up] : clicks) {
        manager->ShowAll();
        const double scale = manager->Scale();
        const TDoubleCoord under = P()->GetModelPoint(up.x(), up.y());
        Mouse(tm_MouseDown, down.x(), down.y());
        Mouse(tm_MouseMove, up.x(), up.y(), mbLeft, ssLeft);
        Mouse(tm_MouseUp, up.x(), up.y());
        EXPECT_NEAR(P()->CenterPoint().X, under.X, 1e-6) << up.x();
        EXPECT_NEAR(P()->CenterPoint().Y, under.Y, 1e-6) << up.x();
        EXPECT_DOUBLE_EQ(manager->Scale(), scale);
    }
    // The right button does not move the view.
    const TDoubleCoord centre = P()->CenterPoint();
    Mouse(tm_MouseDown, 10, 10, mbRight);
    Mouse(tm_MouseUp, 600, 400, mbRight);
    EXPECT_DOUBLE_EQ(P()->CenterPoint().X, centre.X);
}

TEST_F(FormToolManagerTest, KeysWheelAndScaleDialogChangeTheScale)
{
    const double scale = manager->Scale();
    // With the viewer active, F5 halves the scale in the viewer and again in
    // the manager; F6 doubles it twice.
    Key(116);
    EXPECT_DOUBLE_EQ(manager->Scale(), scale / 4);
    Key(117);
    EXPECT_DOUBLE_EQ(manager->Scale(), scale);

    // A wheel step up and one down give the scale back, and the point
    // under the pointer stays under it.
    const TDoubleCoord under = P()->GetModelPoint(100, 80);
    Mouse(tm_MouseWheelUp, 100, 80, mbMiddle);
    EXPECT_LT(manager->Scale(), scale);
    EXPECT_NEAR(P()->GetModelPoint(100, 80).X, under.X, P()->GetModelLength(1));
    Mouse(tm_MouseWheelDown, 100, 80, mbMiddle);
    EXPECT_NEAR(manager->Scale(), scale, 1e-9 * scale);

    // The scale dialog offers the rounded scale; a number becomes the
    // scale, anything else fits the view to the input, a cancel leaves it.
    ui.queueInput(QStringLiteral("2500"));
    manager->PostMsg(tm_NewScale, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(manager->Scale(), 2500);
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].defaultValue, QString::number(std::llround(scale)));
    ui.queueInput(std::nullopt);
    manager->PostMsg(tm_NewScale, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(manager->Scale(), 2500);
    ui.queueInput(QStringLiteral("Zobraz vše"));
    manager->PostMsg(tm_NewScale, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_NEAR(manager->Scale(), scale, 1e-9 * scale);
}

TEST_F(FormToolManagerTest, TheInputIsWrappedAndTheTransparencyScriptRuns)
{
    auto* envelope = dynamic_cast<TRectEntity*>(manager->Input());
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->GetName(), "Obálka");
    EXPECT_EQ(envelope->IndexOf(map), 0);
    EXPECT_EQ(manager->Interpret()->Input(), envelope);
    // The view fits the element.
    const TDoubleRect v = P()->ModelView();
    EXPECT_LE(v.MinX, 1000 + 1e-6);
    EXPECT_GE(v.MaxX, 1400 - 1e-6);
    EXPECT_LE(v.MinY, 2000 + 1e-6);
    EXPECT_GE(v.MaxY, 2300 - 1e-6);
    ASSERT_FALSE(main->scripts.isEmpty());
    EXPECT_TRUE(main->scripts.last().endsWith("FormTool_CheckTransparency.oil"))
        << main->scripts.last().toStdString();
    // A new input frees the old envelope, not the element it wrapped.
    auto* other = new TRectEntity();
    other->SetByDoubleRect({0, 0, 10, 10});
    world->WorkPlace()->AddElement(other);
    const quint32 old = ElementHandle(envelope);
    manager->SetInput(other);
    EXPECT_EQ(ElementFromHandle(old), nullptr);
    EXPECT_EQ(world->WorkPlace()->IndexOf(map) >= 0, true);
}

TEST_F(FormToolManagerTest, AManagerThatPrintsWhenDrawnPrintsOnceAndCloses)
{
    manager->CloseAfterPrinting = true;
    TInterpret* renderer = manager->Interpret();
    ASSERT_TRUE(renderer);
    // A report from anyone but the renderer is no drawing done.
    main->PostMsg(tm_Done, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(manager->prints, 0);
    // The renderer reports each pass; only the first drawing prints.
    renderer->PostMsg(tm_Done, manager, nullptr, false);
    renderer->PostMsg(tm_Done, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(manager->prints, 1);
    // The end of printing tells the owners and quits: the window goes.
    owner->messages.clear();
    manager->PostMsg(tm_EndOfPrint, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(manager->Form(), nullptr);
    const std::vector<int> seen = owner->Numbers();
    EXPECT_NE(std::find(seen.begin(), seen.end(), int(tm_EndOfPrint)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), int(tm_EndTask)), seen.end());
}

TEST_F(FormToolManagerTest, AQuitWaitsForARunningDrawing)
{
    TInterpret* renderer = manager->Interpret();
    renderer->SetStatusBit(TTool::stBusy, true);
    manager->PostMsg(tm_QuitTask, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_TRUE(manager->Form());
    EXPECT_TRUE(renderer->BreakWork());
    // The window's quit is the manager's, not its viewer's.
    EXPECT_TRUE(manager->GetToolByName("Prohlížeč"));
    renderer->SetStatusBit(TTool::stBusy, false);
    renderer->PostMsg(tm_Done, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(manager->Form(), nullptr);
    // Without a window its properties read 0 and ignore writes.
    manager->SetWidth(300);
    EXPECT_EQ(manager->Width(), 0);
    EXPECT_FALSE(manager->Visible());
}

TEST_F(FormToolManagerTest, WindowSwitchesReachTheWindowAndTheRenderer)
{
    auto* universal = manager->Universal();
    ASSERT_TRUE(universal);
    manager->SetPropertyStringByName("Tile", "True");
    EXPECT_TRUE(W()->PrintAsBitmap());
    EXPECT_TRUE(universal->Tile());
    EXPECT_TRUE(universal->TilePart());
    // The quick-view button's message toggles the flag and the button.
    manager->PostMsg(53, manager, nullptr, false);
    DrainEngineMessages();
    EXPECT_TRUE(manager->QuickView());
    EXPECT_TRUE(W()->QuickViewDown());
    // A printer change runs the script set for it, none without one.
    const qsizetype scripts = main->scripts.size();
    manager->SetPrinterChanged(true);
    DrainEngineMessages();
    EXPECT_EQ(main->scripts.size(), scripts);
    manager->OnPrinterChangedScript = QStringLiteral("printer.oil");
    manager->SetPrinterChanged(true);
    DrainEngineMessages();
    EXPECT_EQ(main->scripts.last(), "printer.oil");
    // The page colour is the device page's.
    manager->SetPageColor(0x123456);
    EXPECT_EQ(manager->PageColor(), 0x123456);
}

TEST_F(FormToolManagerTest, ThePictureIsSavedAndLoadedOrTheFailureTold)
{
    QTemporaryDir dir;
    manager->ImageDevice()->ReleaseCanvas();
    W()->ImageBitmap()->fill(qRgb(10, 200, 30));
    const QString file = dir.filePath("view.png");
    manager->SetSaveToFile(file);
    QImage saved(file);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(640, 480));
    EXPECT_EQ(saved.pixel(5, 5), qRgb(10, 200, 30));
    // A picture of another size is stretched into the image.
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    manager->SetLoadFromFile(dir.filePath("small.png"));
    EXPECT_EQ(W()->ImageBitmap()->size(), QSize(640, 480));
    EXPECT_EQ(W()->ImageBitmap()->pixel(320, 240), qRgb(200, 0, 0));
    // The device draws into it again.
    EXPECT_EQ(manager->ImageDevice()->Bitmap(), W()->ImageBitmap());

    const QString nowhere = dir.filePath("no/such/folder/view.png");
    manager->SetSaveToFile(nowhere);
    manager->SetLoadFromFile(dir.filePath("missing.png"));
    const QStringList told = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], "Do souboru " + nowhere + " nejde uložit bitmapa");
    EXPECT_TRUE(told[1].contains("missing.png"));
}

}  // namespace
