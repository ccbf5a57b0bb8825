// A form tool manager's Qt window on the offscreen platform, used by mouse
// and menu: its image is the manager's page, a drag in the image zooms to
// the rectangle, a right click opens the pop-up menu, the menu "&Nástroje"
// lists the viewer checked, a simple window hides its menus, and the first
// close asks the manager, which frees the window.
#include "gis/window/imagetoolwindow.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/maptools/registration.h"
#include "gis/render/registration.h"
#include "gis/tools/registration.h"
#include "gis/tools/view/formtoolmanager.h"
#include "gis/tools/view/graphicframe.h"
#include "gis/tools/view/registration.h"
#include "gis/window/graphicframe.h"
#include "gis/window/graphicwindow.h"
#include "platform/ui/headlessui.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class ImageToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterMapToolClasses();
        RegisterViewToolClasses();
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
        manager = new TFormToolManager();
        // Held by the work place, the manager outlives its quit.
        world->WorkPlace()->AddElement(manager);
        map = new TRectEntity();
        map->SetByDoubleRect({0, 0, 1000, 800});
        world->WorkPlace()->AddElement(map);
        manager->SetInput(map);
        window = dynamic_cast<TStandardImageWindow*>(manager->Form());
        ASSERT_NE(window, nullptr);
        manager->DoIt();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Window()));
        QTest::qWait(250);
        DrainEngineMessages();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        delete world;
    }
    TPageProjection* P() { return manager->Projection(); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TFormToolManager* manager = nullptr;
    TRectEntity* map = nullptr;
    TStandardImageWindow* window = nullptr;
};

TEST_F(ImageToolWindowTest, ADragInTheImageZoomsAndARightClickOpensThePopup)
{
    TStandardImageForm* form = window->Window();
    QWidget* image = form->ImageWidget();
    EXPECT_EQ(form->windowTitle(), "Zobrazovač");
    EXPECT_EQ(manager->Device()->Page()->Width(), image->width());
    EXPECT_EQ(manager->Device()->Page()->Height(), image->height());
    // Every drawing shows the scale.
    EXPECT_EQ(form->LabelM()->text(), "M 1 : " + QString::number(std::llround(manager->Scale())));

    const double scale = manager->Scale();
    const QPoint from(40, 30), to(image->width() / 2, image->height() / 2);
    const TDoubleRect want = P()->GetModelRect(from.x(), from.y(), to.x(), to.y());
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * i / 4),
            QPointF(image->mapToGlobal(from + (to - from) * i / 4)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(image, &move);
    }
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(50);
    DrainEngineMessages();
    EXPECT_LT(manager->Scale(), scale / 2);
    const TDoubleRect v = P()->ModelView();
    EXPECT_NEAR((v.MinX + v.MaxX) / 2, (want.MinX + want.MaxX) / 2, P()->GetModelLength(2));
    EXPECT_NEAR((v.MinY + v.MaxY) / 2, (want.MinY + want.MaxY) / 2, P()->GetModelLength(2));

    // The pointer's coordinates follow the mouse.
    QTest::mouseMove(image, QPoint(10, 10));
    DrainEngineMessages();
    EXPECT_FALSE(form->LabelX()->text().isEmpty());
    EXPECT_NE(form->LabelX()->text(), "x:");

    QTest::mouseClick(image, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    DrainEngineMessages();
    EXPECT_TRUE(form->PopupMenu1()->isVisible());
    form->PopupMenu1()->hide();
}

TEST_F(ImageToolWindowTest, TheToolsMenuAndTheSimpleWindow)
{
    TStandardImageForm* form = window->Window();
    auto* tools = form->findChild<QMenu*>("Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->actions().size(), 1);
    EXPECT_EQ(tools->actions()[0]->text(), "Prohlížeč");
    EXPECT_TRUE(tools->actions()[0]->isChecked());
    manager->SetPropertyStringByName("SimpleMenu", "True");
    EXPECT_FALSE(form->findChild<QMenu*>("Soubor1")->menuAction()->isVisible());
    EXPECT_FALSE(tools->menuAction()->isVisible());
    EXPECT_FALSE(form->Item("Model1")->isVisible());
    // The view's menu stays.
    EXPECT_TRUE(form->findChild<QMenu*>("View")->menuAction()->isVisible());
}

TEST_F(ImageToolWindowTest, TheFirstCloseAsksTheManagerWhichFreesTheWindow)
{
    QPointer<QWidget> alive(window->Window());
    EXPECT_FALSE(window->Window()->close());
    EXPECT_TRUE(alive);
    DrainEngineMessages();
    EXPECT_EQ(manager->Form(), nullptr);
    EXPECT_FALSE(alive);
}

}  // namespace

namespace {

// A dialog's small map on the offscreen platform: the tool gets the
// embedded map's Qt frame, draws the map into its image at the image's
// size, and the wheel over the image leaves the scale alone.
TEST_F(ImageToolWindowTest, ASmallMapDrawsIntoTheQtMapFrame)
{
    auto* small = new TKavraGraphicFrame();
    world->WorkPlace()->AddElement(small);
    auto* frame = dynamic_cast<TKavraGraphic_Frame*>(small->GFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Tool(), small);
    frame->resize(300, 200);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(250);
    DrainEngineMessages();
    small->SetPageColor(0x00FF00);
    small->SetInput(map);
    small->DoIt();
    DrainEngineMessages();
    QWidget* image = frame->ImageWidget();
    EXPECT_EQ(small->Device()->Page()->Width(), image->width());
    EXPECT_EQ(frame->ImageBitmap()->pixel(1, 1), qRgb(0, 255, 0));
    const double scale = small->Scale();
    const QPoint at(image->width() / 2, image->height() / 2);
    QWheelEvent wheel(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(small->Scale(), scale);
    frame->hide();
}

}  // namespace
