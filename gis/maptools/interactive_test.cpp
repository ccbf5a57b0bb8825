// The view tools of the embedded map: the zoom window makes a dragged
// rectangle the view (whichever way it was dragged) and centres the view on
// a click; the pan tool moves the view by the distance the hand dragged the
// picture, which follows the hand meanwhile.
#include "gis/geometry/page.h"
#include "gis/maptools/interactive.h"
#include "gis/maptools/maptools_test.h"
#include "gis/render/devices/device.h"

namespace {

class ViewToolsTest : public LinkToolTest {
protected:
    template <class T> T* Use(bool canBeFlash = true)
    {
        auto* tool = new T();
        tool->SetName("tool");
        tool->CanBeFlash = canBeFlash;
        link->LinkTools()->AddTool(tool);
        link->SetActiveToolName("tool");
        return tool;
    }
    void Post(int msg, int x, int y, TMouseButton button = mbLeft)
    {
        link->PostMouse(msg, link, button, 0, x, y, true);
        DrainEngineMessages();
    }
};

TEST_F(ViewToolsTest, TheZoomWindowShowsTheDraggedRectangle)
{
    auto* viewer = Use<TStandardViewer>();
    ASSERT_EQ(link->GetActiveTool(), viewer);
    // Both directions of the drag give the same view.
    const QRect drags[]
        = {QRect(QPoint(100, 50), QPoint(300, 200)), QRect(QPoint(300, 200), QPoint(100, 50))};
    for (const QRect& d : drags) {
        link->ShowAll();
        const TDoubleRect want = P()->GetModelRect(100, 50, 300, 200);
        const double pixel = P()->GetModelLength(1);
        Post(tm_MouseDown, d.left(), d.top());
        Post(tm_StartDrag, 0, 0);
        Post(tm_DragOver, (d.left() + d.right()) / 2, (d.top() + d.bottom()) / 2);
        Post(tm_DragOver, d.right(), d.bottom());
        // The rubber rectangle is on the picture while dragging.
        EXPECT_NE(frame->image.pixel(200, 50), QColor(Qt::white).rgb());
        Post(tm_DragDrop, d.right(), d.bottom());
        Post(tm_DragEnd, d.right(), d.bottom());
        const TDoubleRect v = P()->ModelView();
        EXPECT_NEAR((v.MinX + v.MaxX) / 2, (want.MinX + want.MaxX) / 2, 1e-6);
        EXPECT_NEAR((v.MinY + v.MaxY) / 2, (want.MinY + want.MaxY) / 2, 1e-6);
        EXPECT_LE(v.MinX, want.MinX + pixel);
        EXPECT_GE(v.MaxY, want.MaxY - pixel);
        EXPECT_LT(v.MaxX - v.MinX, 0.6 * 400);
    }
    // A click centres the view on the point at the same scale.
    link->ShowAll();
    const double scale = link->Scale();
    const TDoubleCoord under = P()->GetModelPoint(50, 250);
    Post(tm_MouseUp, 50, 250);
    EXPECT_NEAR(P()->CenterPoint().X, under.X, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, under.Y, 1e-6);
    EXPECT_DOUBLE_EQ(link->Scale(), scale);
    // Another button does not move the view.
    Post(tm_MouseUp, 300, 20, mbRight);
    EXPECT_NEAR(P()->CenterPoint().X, under.X, 1e-6);
}

TEST_F(ViewToolsTest, ThePanToolMovesTheMapWithTheHand)
{
    auto* pan = Use<TShiftImage>();
    ASSERT_EQ(link->GetActiveTool(), pan);
    frame->image.setPixel(10, 10, qRgb(255, 0, 0));
    const TDoubleCoord centre = P()->CenterPoint();
    const double pixel = P()->GetModelLengthHoriz(1);
    Post(tm_StartDrag, 0, 0);
    EXPECT_EQ(pan->CursorIndex(), 1);
    Post(tm_DragOver, 100, 100);
    Post(tm_DragOver, 200, 150);
    // The picture follows: the red pixel is 100 right and 50 down.
    EXPECT_EQ(frame->image.pixel(110, 60), qRgb(255, 0, 0));
    Post(tm_DragDrop, 200, 150);
    Post(tm_DragEnd, 200, 150);
    EXPECT_EQ(pan->CursorIndex(), 0);
    EXPECT_NEAR(P()->CenterPoint().X, centre.X - 100 * pixel, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, centre.Y + 50 * P()->GetModelLengthVert(1), 1e-6);
}

TEST_F(ViewToolsTest, AFlashToolHandsTheMapBackToItsMaster)
{
    auto* master = new TInterfaceTool();
    master->SetName("editor");
    master->AllowFlash = true;
    link->LinkTools()->AddTool(master);
    link->SetActiveToolName("editor");
    auto* viewer = Use<TStandardViewer>();
    EXPECT_EQ(link->GetActiveTool(), viewer);
    EXPECT_EQ(viewer->FlashTool(), master);
    Post(tm_MouseUp, 200, 150);
    DrainEngineMessages();
    EXPECT_EQ(link->GetActiveTool(), master);
}

// The base of a form tool manager's tools: each message of the window to
// its handler, the renderer's redraw even while the tool is idle, a new
// renderer taking over the old one's device and input.
class NotingInteractive : public TInteractiveTool {
public:
    void On_tm_Keydown(TKavraMessage*&, bool&) override { seen.push_back(66); }
    void On_tm_MouseDown(TKavraMessage*&, bool&) override { seen.push_back(67); }
    void On_tm_MouseUp(TKavraMessage*&, bool&) override { seen.push_back(68); }
    void On_tm_MouseMove(TKavraMessage*&, bool&) override { seen.push_back(69); }
    void On_tm_MouseWheelUp(TKavraMessage*&, bool&) override { seen.push_back(70); }
    void On_tm_MouseWheelDown(TKavraMessage*&, bool&) override { seen.push_back(71); }
    void On_tm_StartDrag(TKavraMessage*&, bool&) override { seen.push_back(72); }
    void On_tm_DragOver(TKavraMessage*&, bool&) override { seen.push_back(73); }
    void On_tm_DragDrop(TKavraMessage*&, bool&) override { seen.push_back(74); }
    void On_tm_DragEnd(TKavraMessage*&, bool&) override { seen.push_back(75); }
    void On_tm_Resize(TKavraMessage*&, bool&) override { seen.push_back(50); }
    void On_tm_BreakInterpret(TKavraMessage*&, bool&) override { seen.push_back(9); }
    void On_tm_BreakAndReview(TKavraMessage*&, bool&) override { seen.push_back(36); }
    std::vector<int> seen;
};

class CountingRenderer : public TInterpret {
public:
    void On_tm_ReView(TKavraMessage*, bool& handled) override
    {
        ++reviews;
        handled = true;
    }
    int reviews = 0;
};

TEST_F(ViewToolsTest, AnInteractiveToolDispatchesTheWindowsMessages)
{
    auto* owner = new RecordingOwner();
    main->AddTool(owner);
    auto* tool = new NotingInteractive();
    owner->AddTool(tool);
    const std::vector<int> numbers {9, 36, 50, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 35, 78, 80};
    for (int n : numbers) {
        if (n == tm_KeyDown)
            tool->PostKey(n, tool, 27, 0);
        else
            tool->PostMouse(n, tool, mbLeft, 0, 1, 2, true);
    }
    DrainEngineMessages();
    // Review by element, cursor and outside-device messages are no input of
    // this base.
    EXPECT_EQ(tool->seen, std::vector<int>(numbers.begin(), numbers.end() - 3));
    // A menu item's click selects the tool in its owners.
    tool->Select(tool);
    DrainEngineMessages();
    ASSERT_FALSE(owner->messages.empty());
    EXPECT_EQ(owner->messages.back().number, tm_ToolSelected);
    EXPECT_EQ(owner->messages.back().data, tool);
    // No icon of its own; the base shows the default cursor.
    tool->SetPropertyStringByName("Icon", "lupa");
    EXPECT_EQ(tool->GetPropertyStringByName("Icon"), "");
    EXPECT_EQ(tool->GetPropertyStringByName("Cursor"), "0");
}

TEST_F(ViewToolsTest, AnInteractiveToolsRendererTakesOverAndDrawsEvenWhenIdle)
{
    auto* tool = new TInteractiveTool();
    world->WorkPlace()->AddElement(tool);
    auto* device = new TBitmapDevice();
    tool->SetDevice(device);
    tool->SetInput(map);
    // The first renderer gets the tool's device and input.
    auto* first = new CountingRenderer();
    tool->SetInterpret(first);
    EXPECT_EQ(first->Device(), device);
    EXPECT_EQ(first->Input(), map);
    // The next one takes them from it, and the old one goes.
    const quint32 firstHandle = ElementHandle(first);
    auto* second = new CountingRenderer();
    tool->SetInterpret(second);
    EXPECT_EQ(ElementFromHandle(firstHandle), nullptr);
    EXPECT_EQ(tool->Interpret(), second);
    EXPECT_EQ(second->Device(), device);
    EXPECT_EQ(second->Input(), map);
    // The tool's input is the renderer's.
    auto* other = new TRectEntity();
    world->WorkPlace()->AddElement(other);
    tool->SetInput(other);
    EXPECT_EQ(second->Input(), other);
    // The redraw asks no idle flag; without an input there is none.
    tool->SetStatusBit(TTool::stIdle, true);
    tool->PostMsg(tm_ReView, tool, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(second->reviews, 1);
    tool->SetInput(nullptr);
    tool->PostMsg(tm_ReView, tool, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(second->reviews, 1);
}

}  // namespace
