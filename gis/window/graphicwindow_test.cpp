// The map window on the offscreen platform: its input reaches the map
// window tool as the tool's messages (the wheel at its image position, keys,
// resizes once at the end of a run of them), the first close request goes
// to the tool, and the scale dialog offers its scales.
#include "gis/window/graphicwindow.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/registration.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/registration.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Counts the messages the window tool gets.
class Monitor : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (message) seen.push_back(message->Message);
    }
    int CountOf(int n) const { return int(std::count(seen.begin(), seen.end(), n)); }
    std::vector<int> seen;
};

class GraphicWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
        tool = new TGraphicForm();
        world->WorkPlace()->AddElement(tool);
        auto* monitors = new TTechnology();
        monitors->SetName("MONITORS");
        tool->AddTool(monitors);
        monitor = new Monitor();
        monitors->AddTool(monitor);
        map = new TRectEntity();
        map->SetByDoubleRect({0, 0, 1000, 800});
        world->WorkPlace()->AddElement(map);
        tool->SetInput(map);
        window = dynamic_cast<TGraphic_Form*>(tool->Form());
        ASSERT_NE(window, nullptr);
        tool->DoIt();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        delete world;
    }
    void Settle()
    {
        QTest::qWait(250);
        DrainEngineMessages();
        monitor->seen.clear();
    }
    TPageProjection* P() { return tool->Projection(); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TGraphicForm* tool = nullptr;
    Monitor* monitor = nullptr;
    TRectEntity* map = nullptr;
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
    EXPECT_NEAR(tool->Scale(), scale / 2, 1e-9 * scale);
    QTest::keyClick(window, Qt::Key_F6);
    DrainEngineMessages();
    EXPECT_NEAR(tool->Scale(), scale, 1e-9 * scale);
    EXPECT_EQ(monitor->CountOf(tm_KeyDown), 2);
}

TEST_F(GraphicWindowTest, TheWheelZoomsAboutTheImagePointUnderTheMouse)
{
    QWidget* image = window->ImageWidget();
    const QPoint at(image->width() / 4, image->height() / 3);
    const TDoubleCoord under = P()->GetModelPoint(at.x(), at.y());
    const double scale = tool->Scale();
    QWheelEvent wheel(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    DrainEngineMessages();
    EXPECT_NEAR(tool->Scale(), scale * 0.75, 1e-9 * scale);
    const double pixel = P()->GetModelLength(1);
    EXPECT_NEAR(P()->GetModelPoint(at.x(), at.y()).X, under.X, pixel);
    EXPECT_NEAR(P()->GetModelPoint(at.x(), at.y()).Y, under.Y, pixel);
}

TEST_F(GraphicWindowTest, ARunOfResizesReachesTheToolOnce)
{
    for (int i = 0; i < 5; ++i) {
        window->resize(600 + 20 * i, 400 + 10 * i);
        QTest::qWait(20);
        DrainEngineMessages();
    }
    EXPECT_EQ(monitor->CountOf(tm_Resize), 0);
    QTest::qWait(300);
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_Resize), 1);
    EXPECT_EQ(tool->Device()->Page()->Width(), window->ImageWidget()->width());
}

TEST_F(GraphicWindowTest, TheFirstCloseAsksTheToolWhichClosesTheWindow)
{
    QPointer<QWidget> alive(window);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(alive);
    DrainEngineMessages();
    EXPECT_EQ(tool->Form(), nullptr);
    EXPECT_FALSE(alive);
}

TEST(ScaleDialog, OffersTheScalesAndShowAll)
{
    Tf_SetScale dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nastavení měřítka"));
    QStringList items;
    for (int i = 0; i < dialog.Combo()->count(); ++i) items << dialog.Combo()->itemText(i);
    EXPECT_EQ(
        items, (QStringList {"100", "1000", "2500", "5000", "10000", "100000", "1000000", "Zobraz vše"}));
}

}  // namespace
