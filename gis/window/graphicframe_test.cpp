// The map frame of the embedded map on the offscreen platform: the link
// tool draws into its image, the image's mouse and wheel input reaches the
// tool as its messages (inactive until the first mouse-up), a resize during
// a size-move waits for its end, and a frame that goes takes its bitmap
// from the tool first.
#include "gis/window/graphicframe.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/kavradialog.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/maptools/registration.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/lineinterprets.h"
#include "gis/render/registration.h"
#include "gis/tools/registration.h"
#include "gis/tools/view/graphicframe.h"
#include "gis/tools/view/registration.h"
#include "gis/window/imagetoolwindow.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// Runs step once the next modal window shows (checked every 20 ms, for at
// most ten seconds).
void WhenModal(std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start(20);
}

int Count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// A dialog holds a small map as a script builds it: the view tool added to
// the dialog puts its map frame into the dialog's window at the bounds the
// script gives, and the map drawn there shows in the window: the page in its
// colour, the line in the renderer's red.
TEST(GraphicFrameInADialog, TheDialogsSmallMapDrawsInItsWindow)
{
    RegisterCoreClasses();
    RegisterGeometryClasses();
    RegisterRenderClasses();
    RegisterToolClasses();
    RegisterMapToolClasses();
    RegisterViewToolClasses();
    InstallScriptForms();
    InstallImageToolWindows();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    auto* main = new TMainTool();
    std::unique_ptr<TWCSWorld> world(main->CreateWorld());

    auto* dialog = new TKavraDialog();
    world->WorkPlace()->AddElement(dialog);
    dialog->SetPropertyStringByName(QStringLiteral("Caption"), QString::fromUtf8("Náhled"));
    dialog->SetPropertyStringByName(QStringLiteral("Width"), QStringLiteral("260"));
    dialog->SetPropertyStringByName(QStringLiteral("Height"), QStringLiteral("240"));
    auto* small = new TKavraGraphicFrame();
    dialog->AddTool(small);
    for (const auto& [name, value] :
        {std::pair {"Left", "10"}, {"Top", "12"}, {"Width", "220"}, {"Height", "150"}, {"Visible", "True"}})
        small->SetPropertyStringByName(QString::fromLatin1(name), QString::fromLatin1(value));
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    auto* lines = new TPolyLineElementInterpret();
    lines->SetColor(0x0000FF);  // blue-green-red: red
    script->CreateAndAddClass(&TPolyLineElement::StaticClass(), lines);
    small->SetInterpretScript(script);
    small->SetPageColor(0xFFFFFF);
    auto* map = new TRectEntity();
    auto* line = new TPolyLineElement();
    line->SetCoords({{0, 0}, {1000, 800}, {1000, 0}});
    line->RecalculateRect();
    map->AddAndUpdateRect(line);
    world->WorkPlace()->AddElement(map);
    small->SetInput(map);

    QString failure;
    QRect bounds;
    bool inTheWindow = false, pageMatches = false;
    int redInBitmap = 0, redOnScreen = 0, whiteOnScreen = 0;
    WhenModal([&](QWidget* window) {
        // The frame class has no meta-object of its own: found by its type.
        TKavraGraphic_Frame* frame = nullptr;
        for (QWidget* w : window ? window->findChildren<QWidget*>() : QList<QWidget*>())
            if (auto* f = dynamic_cast<TKavraGraphic_Frame*>(w)) frame = f;
        if (!frame) {
            failure = QStringLiteral("the dialog holds no map frame");
            if (window) dialog->SetModalResult(2);
            return;
        }
        QTest::qWait(100);
        // Fitted to the map at the frame's size, as "show all" does.
        small->ShowAll();
        DrainEngineMessages();
        small->DoIt();
        DrainEngineMessages();
        inTheWindow = frame->window() == window && frame->isVisible();
        bounds = frame->geometry();
        pageMatches = small->Device()->Page()->Width() == frame->ImageWidget()->width()
            && small->Device()->Page()->Height() == frame->ImageWidget()->height();
        redInBitmap = Count(*frame->ImageBitmap(), qRgb(255, 0, 0));
        const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        redOnScreen = Count(shown, qRgb(255, 0, 0));
        whiteOnScreen = Count(shown, qRgb(255, 255, 255));
        if (const QString dir = qEnvironmentVariable("DX_SHOTS_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            window->grab().save(dir + QStringLiteral("/dialog_small_map.png"));
        }
        if (auto* ok = window->findChild<QPushButton*>(QStringLiteral("b_OK")))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            window->close();
    });
    dialog->DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialog->Result, 1);
    EXPECT_TRUE(inTheWindow);
    EXPECT_EQ(bounds, QRect(10, 12, 220, 150));
    EXPECT_TRUE(pageMatches);
    // Three strokes across the view: hundreds of red pixels, in the
    // bitmap and on the screen alike, on a white page.
    EXPECT_GT(redInBitmap, 300);
    EXPECT_GT(redOnScreen, 300);
    EXPECT_GT(whiteOnScreen, 220 * 150 / 2);
    DrainEngineMessages();
}

}  // namespace
