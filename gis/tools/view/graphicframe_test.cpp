// The small map a dialog embeds: it makes its own map frame and draws into
// it, fits the view to an element no closer than its smallest scale, and
// answers F5 and F6 and the link tool's view commands, but not the wheel.
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/view/graphicframe.h"
#include "gis/tools/view/registration.h"

namespace {

// Gives each test a tool with a fake frame and a 400 by 300 map element as its input.
class GraphicFrameTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterMapToolClasses();
        RegisterViewToolClasses();
        // The factory must be installed before the tool is built, because the constructor asks for
        // its frame. The tool side gets ownership of the frame; made is only a pointer for looking
        // at it.
        previous = SetGraphicFrameFactory([this] {
            auto frame = std::make_unique<FakeFrame>();
            made = frame.get();
            return frame;
        });
        tool = new TKavraGraphicFrame();
        world->WorkPlace()->AddElement(tool);
        map = new TRectEntity();
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        tool->SetInput(map);
        // Messages posted by the setup are worked off here, so a test starts from a settled view.
        DrainEngineMessages();
    }
    void TearDown() override
    {
        ToolsTest::TearDown();
        // The installed factory captures this fixture, so it must not stay behind when the fixture
        // is gone.
        SetGraphicFrameFactory(previous);
    }
    void Key(quint16 key)
    {
        tool->PostKey(tm_KeyDown, tool, key, 0);
        // Keys are only posted; draining makes their effect visible when the helper returns.
        DrainEngineMessages();
    }
    TPageProjection* P() { return tool->Projection(); }

    TGraphicFrameFactory previous;
    FakeFrame* made = nullptr;
    TKavraGraphicFrame* tool = nullptr;
    TRectEntity* map = nullptr;
};

TEST_F(GraphicFrameTest, TheToolDrawsIntoAFrameOfItsOwn)
{
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tool->GFrame(), made);
    EXPECT_EQ(made->Tool(), tool);
    EXPECT_EQ(tool->ImageDevice()->Bitmap(), &made->image);
    EXPECT_EQ(tool->Device()->Page()->Width(), 400);
    EXPECT_EQ(tool->Device()->Page()->Height(), 300);
    auto* envelope = dynamic_cast<TRectEntity*>(tool->Input());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetName(), "Obálka");
    const TDoubleRect v = P()->ModelView();
    EXPECT_LE(v.MinX, 1000 + 1e-6);
    EXPECT_GE(v.MaxX, 1400 - 1e-6);
    // A drawing clears the frame's image to the page colour.
    tool->SetPageColor(0x0000FF);
    // Black differs from the page colour, so the pixel check below can pass only if a drawing has
    // really cleared the image.
    made->image.fill(Qt::black);
    tool->DoIt();
    DrainEngineMessages();
    // The page colour keeps red in its lowest byte, so 0x0000FF comes out as pure red.
    EXPECT_EQ(made->image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_GT(made->refreshes, 0);
}

TEST_F(GraphicFrameTest, FittingToASmallElementStopsAtTheSmallestScale)
{
    auto* stone = new TRectEntity();
    stone->SetByDoubleRect({1200, 2100, 1201, 2101});
    world->WorkPlace()->AddElement(stone);
    tool->SetElementForProjection(stone);
    const double fitted = tool->Scale();
    // The fitted scale has to lie below 2000, or the first case couldn't show the limit at work.
    ASSERT_LT(fitted, 2000);
    const struct {
        double minScale, want;
    } cases[] = {{2000, 2000}, {0, fitted}, {-5, fitted}};
    for (const auto& k : cases) {
        // The whole map is shown again before each case, so no case starts from the view the last
        // one left.
        tool->SetViewAll(true);
        tool->MinScale = k.minScale;
        tool->SetElementForProjection(stone);
        EXPECT_DOUBLE_EQ(tool->Scale(), k.want) << k.minScale;
        // Raising the scale must keep the centre: the element spans 1200 to 1201, so its middle is
        // 1200.5.
        EXPECT_NEAR(P()->CenterPoint().X, 1200.5, 1e-6) << k.minScale;
    }
}

TEST_F(GraphicFrameTest, KeysAndViewCommandsButNoWheel)
{
    const double scale = tool->Scale();
    Key(116);
    EXPECT_DOUBLE_EQ(tool->Scale(), scale / 2);
    Key(117);
    EXPECT_DOUBLE_EQ(tool->Scale(), scale);
    // No other key acts, and the wheel zooms nothing.
    const TDoubleCoord centre = P()->CenterPoint();
    // 118 is the code right after the F6 one, so this catches a key range that reaches too far.
    Key(118);
    tool->PostMouse(tm_MouseWheelUp, tool, mbMiddle, 0, 10, 10, true);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(tool->Scale(), scale);
    EXPECT_DOUBLE_EQ(P()->CenterPoint().X, centre.X);
    // The link tool's commands.
    tool->SetPropertyStringByName("Zoom", "in");
    // Lower case and the property route are checked together here; the direct call with upper case
    // below undoes the step.
    EXPECT_NEAR(tool->Scale(), scale / 1.5, 1e-9 * scale);
    tool->SetZoom("OUT");
    EXPECT_NEAR(tool->Scale(), scale, 1e-9 * scale);
    tool->SetZoom("sideways");
    EXPECT_NEAR(tool->Scale(), scale, 1e-9 * scale);
    const TDoubleRect view = P()->ModelView();
    tool->SetShiftView("Left");
    // The shift is measured against the view width taken before the move: three quarters of it,
    // towards smaller X.
    EXPECT_NEAR(P()->CenterPoint().X, centre.X - 0.75 * (view.MaxX - view.MinX), 1e-6);
    // While idle, keys and zoom do nothing.
    tool->SetStatusBit(TTool::stIdle, true);
    Key(116);
    tool->SetZoom("IN");
    EXPECT_NEAR(tool->Scale(), scale, 1e-9 * scale);
}

TEST_F(GraphicFrameTest, WithoutAFrameFactoryThereIsNoFrame)
{
    SetGraphicFrameFactory(nullptr);
    TKavraGraphicFrame bare;
    EXPECT_EQ(bare.GFrame(), nullptr);
    // Without a frame there is no bitmap to draw on, and the zoom must still get through.
    bare.SetZoom("IN");
    SetGraphicFrameFactory(previous);
}

}  // namespace
