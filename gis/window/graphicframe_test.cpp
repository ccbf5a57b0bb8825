// The map frame of the embedded map on the offscreen platform: the link
// tool draws into its image, the image's mouse and wheel input reaches the
// tool as its messages (inactive until the first mouse-up), a resize during
// a size-move waits for its end, and a frame that goes takes its bitmap
// from the tool first.
#include "gis/window/graphicframe.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/maptools/registration.h"
#include "gis/render/registration.h"
#include "gis/tools/registration.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Notes the mouse events the link tool gets, with their active flag.
class Seeing : public TInterfaceTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (auto* m = dynamic_cast<TKavraMouseEvent*>(message))
            seen.push_back({m->Message, m->FActiveDevice});
        if (message && message->Message == tm_Resize) ++resizes;
    }
    std::vector<std::pair<int, bool>> seen;
    int resizes = 0;
};

class GraphicFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterMapToolClasses();
        main = new TMainTool();
        world = main->CreateWorld();
        link = new TGraphicLinkTool();
        main->AddTool(link);
        seeing = new Seeing();
        link->Monitors()->AddTool(seeing);
        frame = new TKavraGraphic_Frame();
        frame->resize(300, 200);
        link->SetGFrame(frame);
        map = new TRectEntity();
        map->SetByDoubleRect({0, 0, 1000, 800});
        world->WorkPlace()->AddElement(map);
        link->SetInput(map);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QTest::qWait(50);
        DrainEngineMessages();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        delete frame;
        delete world;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TGraphicLinkTool* link = nullptr;
    Seeing* seeing = nullptr;
    TKavraGraphic_Frame* frame = nullptr;
    TRectEntity* map = nullptr;
};

TEST_F(GraphicFrameTest, TheImageIsTheDevicesPageAndItsInputReachesTheTool)
{
    QWidget* image = frame->ImageWidget();
    EXPECT_EQ(link->Device()->Page()->Width(), image->width());
    EXPECT_EQ(link->Device()->Page()->Height(), image->height());
    EXPECT_EQ(frame->Tool(), link);
    seeing->seen.clear();
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(25, 35));
    DrainEngineMessages();
    const std::vector<std::pair<int, bool>> want {
        {tm_MouseDown, false}, {tm_MouseUp, false}, {tm_MouseDown, true}};
    EXPECT_EQ(seeing->seen, want);
    EXPECT_TRUE(frame->IsActive());

    // The wheel zooms the view about the point.
    const double scale = link->Scale();
    const QPoint at(image->width() / 4, image->height() / 3);
    QWheelEvent wheel(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    DrainEngineMessages();
    EXPECT_NEAR(link->Scale(), scale * 1.5, 1e-9 * scale);

    // A tool that is no device tool is not taken; none detaches.
    TTool plain;
    frame->SetTool(&plain);
    EXPECT_EQ(frame->Tool(), link);
    frame->SetTool(nullptr);
    EXPECT_EQ(frame->Tool(), nullptr);
    frame->SetTool(link);
}

TEST_F(GraphicFrameTest, AResizeDuringASizeMoveWaitsForItsEnd)
{
    seeing->resizes = 0;
    link->StartSizeMove();
    frame->resize(360, 240);
    QTest::qWait(20);
    DrainEngineMessages();
    EXPECT_EQ(seeing->resizes, 0);
    EXPECT_EQ(frame->ImageWidth(), 360);
    link->EndSizeMove();
    DrainEngineMessages();
    EXPECT_EQ(seeing->resizes, 1);
    EXPECT_EQ(link->Device()->Page()->Width(), 360);
    // The same size again posts nothing.
    link->EndSizeMove();
    DrainEngineMessages();
    EXPECT_EQ(seeing->resizes, 1);
}

TEST_F(GraphicFrameTest, AFrameThatGoesFirstLeavesTheToolWithoutIt)
{
    auto* device = dynamic_cast<TBitmapDevice*>(link->Device());
    ASSERT_EQ(device->Bitmap(), frame->ImageBitmap());
    delete frame;
    frame = nullptr;
    EXPECT_EQ(link->GFrame(), nullptr);
    EXPECT_EQ(device->Bitmap(), nullptr);
    link->DoIt();
    link->SetZoom("IN");
    DrainEngineMessages();
}

}  // namespace
