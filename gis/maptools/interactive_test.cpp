// The view tools of the embedded map: the zoom window makes a dragged
// rectangle the view (whichever way it was dragged) and centres the view on
// a click; the pan tool moves the view by the distance the hand dragged the
// picture, which follows the hand meanwhile.
#include "gis/geometry/page.h"
#include "gis/maptools/interactive.h"
#include "gis/maptools/maptools_test.h"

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
    auto* master = new TInteractiveTool();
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

}  // namespace
