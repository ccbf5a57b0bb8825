// The map window tool takes the messages its window posts (mouse, wheel,
// key, resize, break) and does the view work: the tests post them as the
// window does, without a window of Qt, and read the view and the messages
// the tool posts in answer. A slow map shows that a break stops a drawing
// at once and that a quit waits for the drawing to stop.
#include "gis/tools/graphicform.h"

#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/tooltest_test.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace {

// A window whose image is a bitmap of its own that a test resizes.
class FakeGraphicForm : public FakeFormOf<TGraphicToolForm> {
public:
    FakeGraphicForm() : image(400, 300, QImage::Format_RGB32) { image.fill(Qt::white); }
    QImage* ImageBitmap() override { return &image; }
    int ImageWidth() const override { return image.width(); }
    int ImageHeight() const override { return image.height(); }
    void RefreshImage() override { ++refreshes; }
    QString StatusText(int panel) const override { return status[panel]; }
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    qint32 ImageCursor() const override { return cursor; }
    void SetImageCursor(qint32 c) override { cursor = c; }
    bool Dragging() const override { return dragging; }
    void SetDragCursor(qint32 c) override { dragCursor = c; }
    QPoint CursorImagePos() const override { return mouse; }
    // The image takes a new size as the window does.
    void Resize(int w, int h)
    {
        if (OnImageResizing) OnImageResizing();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
    }

    QImage image;
    QString status[3];
    qint32 cursor = 0, dragCursor = 0;
    bool dragging = false;
    QPoint mouse;
    int refreshes = 0;
};

class GraphicFactory : public TToolWindowFactory {
public:
    GraphicFactory() : m_previous(SetToolWindowFactory(this)) { }
    ~GraphicFactory() override { SetToolWindowFactory(m_previous); }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        if (kind != TFormKind::Graphic) return nullptr;
        auto form = std::make_unique<FakeGraphicForm>();
        last = form.get();
        return form;
    }
    std::unique_ptr<TWindowPart> CreateFrame() override { return nullptr; }
    FakeGraphicForm* last = nullptr;

private:
    TToolWindowFactory* m_previous;
};

// Sees every message the window tool gets, handles none.
class Monitor : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (message) seen.push_back(message->Message);
    }
    int CountOf(int number) const { return int(std::count(seen.begin(), seen.end(), number)); }
    std::vector<int> seen;
};

// Draws an element by waiting: a map of many of them draws slowly.
class SlowInterpret : public TInterpret {
public:
    void DoIt() override
    {
        QThread::msleep(2);
        ++drawn;
    }
    int drawn = 0;
};

class GraphicFormTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        window = new TGraphicForm();
        world->WorkPlace()->AddElement(window);
        form = factory.last;
        auto* monitors = new TTechnology();
        monitors->SetName("MONITORS");
        window->AddTool(monitors);
        monitor = new Monitor();
        monitors->AddTool(monitor);
        map = new TRectEntity();
        map->SetName("map");
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        window->SetInput(map);
        DrainEngineMessages();
        monitor->seen.clear();
    }
    // A map of n elements drawn by the slow renderer.
    SlowInterpret* MakeSlowMap(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto* a = new TAreaElement();
            a->SetByDoubleRect(
                {1000.0 + i % 40 * 10, 2000.0 + i / 40 * 10, 1009.0 + i % 40 * 10, 2009.0 + i / 40 * 10});
            map->AddElement(a);
        }
        auto* script = new TInterpretScript();
        auto* slow = new SlowInterpret();
        script->SetPassesCount(1);
        script->SetPass(0);
        script->CreateAndAddClass(&TAreaElement::StaticClass(), slow);
        window->SetInterpretScript(script);
        return slow;
    }
    TPageProjection* P() { return window->Projection(); }
    void Key(int key, TShiftState shift = 0)
    {
        window->PostKey(tm_KeyDown, window, quint16(key), shift);
        DrainEngineMessages();
    }

    GraphicFactory factory;
    TGraphicForm* window = nullptr;
    FakeGraphicForm* form = nullptr;
    Monitor* monitor = nullptr;
    TRectEntity* map = nullptr;
};

TEST_F(GraphicFormTest, TheInputIsWrappedAndShownWhole)
{
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window->Device()->Page()->Width(), 400);
    EXPECT_EQ(window->Device()->Page()->Height(), 300);
    ASSERT_NE(window->Input(), nullptr);
    EXPECT_EQ(window->Input()->GetName(), QStringLiteral("Obálka"));
    EXPECT_EQ(window->Interpret()->Input(), window->Input());
    const TDoubleRect view = P()->ModelView();
    EXPECT_LE(view.MinX, 1000.001);
    EXPECT_GE(view.MaxX, 1399.999);
    EXPECT_LE(view.MinY, 2000.001);
    EXPECT_GE(view.MaxY, 2299.999);
    EXPECT_NEAR(P()->CenterPoint().X, 1200, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, 2150, 1e-6);

    // A new input frees the old envelope but never the element it wrapped.
    auto* other = new TRectEntity();
    other->SetByDoubleRect({0, 0, 10, 10});
    world->WorkPlace()->AddElement(other);
    window->SetInput(other);
    // An element without a rectangle leaves the view as it was.
    const double scale = window->Scale();
    auto* empty = new TRectEntity();
    world->WorkPlace()->AddElement(empty);
    window->SetInput(empty);
    EXPECT_EQ(window->Scale(), scale);
    EXPECT_NEAR(P()->CenterPoint().X, 5, 1e-6);
    window->SetInput(nullptr);
    EXPECT_EQ(window->Input(), nullptr);
    EXPECT_EQ(map->GetName(), "map");
    EXPECT_NEAR(P()->CenterPoint().X, 5, 1e-6);
}

// A plain entity as input (a project's data with its folders) is shown
// whole by the rectangles of what it holds, however deep.
TEST_F(GraphicFormTest, ShowAllOfAPlainEntityCoversTheRectanglesItHolds)
{
    auto* data = new TOwnerEntity();
    world->WorkPlace()->AddElement(data);
    auto* near = new TRectEntity();
    near->SetByDoubleRect({-600, -1100, -500, -1000});
    data->AddElement(near);
    auto* folder = new TOwnerEntity();
    data->AddElement(folder);
    auto* far = new TRectEntity();
    far->SetByDoubleRect({-300, -900, -200, -800});
    folder->AddElement(far);
    folder->AddElement(new TOwnerEntity());
    window->SetInput(data);
    window->SetViewAll(true);
    const TDoubleRect view = P()->ModelView();
    EXPECT_LE(view.MinX, -599.999);
    EXPECT_GE(view.MaxX, -200.001);
    EXPECT_LE(view.MinY, -1099.999);
    EXPECT_GE(view.MaxY, -800.001);
    EXPECT_NEAR(P()->CenterPoint().X, -400, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, -950, 1e-6);
    window->SetInput(nullptr);
}

TEST_F(GraphicFormTest, KeysZoomPanShowAllAndBreak)
{
    struct Case {
        const char* name;
        int key;
        TShiftState shift;
        double scaleFactor;  // of the scale before
        bool centreOnMouse;  // the centre moves to the point under the mouse
        int breaks;          // messages 9 seen
    };
    const Case cases[] = {
        {"F5 zooms in", 116, 0, 0.5, false, 0},
        {"F6 zooms out", 117, 0, 2.0, false, 0},
        {"F7 centres", 118, 0, 1.0, true, 0},
        {"Esc breaks", 27, 0, 1.0, false, 1},
        {"an unknown key", 65, 0, 1.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ShowAll();
        form->mouse = QPoint(300, 50);
        const double scale = window->Scale();
        const TDoubleCoord under = P()->GetModelPoint(300, 50);
        const TDoubleCoord centre = P()->CenterPoint();
        monitor->seen.clear();
        Key(c.key, c.shift);
        EXPECT_NEAR(window->Scale(), scale * c.scaleFactor, 1e-9 * scale);
        const TDoubleCoord expected = c.centreOnMouse ? under : centre;
        EXPECT_NEAR(P()->CenterPoint().X, expected.X, 1e-6);
        EXPECT_NEAR(P()->CenterPoint().Y, expected.Y, 1e-6);
        EXPECT_EQ(monitor->CountOf(tm_BreakInterpret), c.breaks);
        const bool viewChanged = c.scaleFactor != 1.0 || c.centreOnMouse;
        EXPECT_EQ(monitor->CountOf(tm_BreakAndReView), viewChanged ? 1 : 0);
    }
    // Ctrl+F5 shows the whole input again.
    window->SetScale(window->Scale() / 10);
    Key(116, ssCtrl);
    EXPECT_NEAR(P()->CenterPoint().X, 1200, 1e-6);
    EXPECT_GE(P()->ModelView().MaxX, 1399.999);
}

TEST_F(GraphicFormTest, AWheelStepKeepsThePointUnderTheCursor)
{
    const double start = window->Scale();
    const QPoint at[] = {{10, 20}, {390, 280}, {200, 150}, {77, 251}};
    const int wheel[] = {tm_MouseWheelUp, tm_MouseWheelUp, tm_MouseWheelDown, tm_MouseWheelDown};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TDoubleCoord under = P()->GetModelPoint(at[i].x(), at[i].y());
        const double scale = window->Scale();
        monitor->seen.clear();
        window->PostMouse(wheel[i], window, mbMiddle, 0, at[i].x(), at[i].y(), true);
        DrainEngineMessages();
        EXPECT_NEAR(window->Scale(), scale * (wheel[i] == tm_MouseWheelUp ? 0.75 : 1.5), 1e-9 * scale);
        // Half a pixel at most: the page's middle is its width halved.
        const double pixel = P()->GetModelLength(1);
        EXPECT_NEAR(P()->GetModelPoint(at[i].x(), at[i].y()).X, under.X, pixel / 2 + 1e-9);
        EXPECT_NEAR(P()->GetModelPoint(at[i].x(), at[i].y()).Y, under.Y, pixel / 2 + 1e-9);
        EXPECT_EQ(monitor->CountOf(tm_BreakAndReView), 1);
    }
    // Two steps in and two out are not where they began.
    EXPECT_NEAR(window->Scale() / start, 1.265625, 1e-9);
}

TEST_F(GraphicFormTest, ZoomAndShiftViewByText)
{
    struct Case {
        const char* property;
        const char* value;
        double scaleFactor;
        double dxViews, dyViews;  // centre moved by view widths and heights
    };
    const Case cases[] = {
        {"Zoom", "IN", 1 / 1.5, 0, 0},
        {"Zoom", "out", 1.5, 0, 0},
        {"Zoom", "sideways", 1, 0, 0},
        {"ShiftView", "up", 1, 0, 0.75},
        {"ShiftView", "DOWN", 1, 0, -0.75},
        {"ShiftView", "Left", 1, -0.75, 0},
        {"ShiftView", "RIGHT", 1, 0.75, 0},
        {"ShiftView", "there", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.property, c.value).toStdString());
        window->ShowAll();
        const double scale = window->Scale();
        const TDoubleRect view = P()->ModelView();
        const TDoubleCoord centre = P()->CenterPoint();
        monitor->seen.clear();
        window->SetPropertyStringByName(c.property, c.value);
        DrainEngineMessages();
        EXPECT_NEAR(window->Scale(), scale * c.scaleFactor, 1e-9 * scale);
        EXPECT_NEAR(P()->CenterPoint().X, centre.X + c.dxViews * (view.MaxX - view.MinX), 1e-6);
        EXPECT_NEAR(P()->CenterPoint().Y, centre.Y + c.dyViews * (view.MaxY - view.MinY), 1e-6);
        const bool changed = c.scaleFactor != 1 || c.dxViews != 0 || c.dyViews != 0;
        EXPECT_EQ(monitor->CountOf(tm_BreakAndReView), changed ? 1 : 0);
    }
}

TEST_F(GraphicFormTest, BetweenBeginAndEndUpdateNothingMovesAndOneResizeFollows)
{
    window->BeginUpdate();
    const double scale = window->Scale();
    Key(116);
    window->SetPropertyStringByName("Zoom", "IN");
    window->SetPropertyStringByName("ShiftView", "UP");
    form->Resize(500, 200);
    form->Resize(520, 210);
    DrainEngineMessages();
    EXPECT_EQ(window->Scale(), scale);
    EXPECT_EQ(monitor->CountOf(tm_BreakAndReView), 0);
    window->EndUpdate();
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_Resize), 1);
    // The device draws into the new bitmap, on a page of its size.
    EXPECT_EQ(window->ImageDevice()->Bitmap(), &form->image);
    EXPECT_EQ(window->Device()->Page()->Width(), 520);
    EXPECT_EQ(window->Device()->Page()->Height(), 210);

    // Without a resize meanwhile, no resize message.
    monitor->seen.clear();
    window->BeginUpdate();
    window->EndUpdate();
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_Resize), 0);
}

TEST_F(GraphicFormTest, ProjectionToAnElementKeepsTheSmallestScale)
{
    auto* tiny = new TRectEntity();
    tiny->SetByDoubleRect({1100, 2100, 1100.5, 2100.5});
    world->WorkPlace()->AddElement(tiny);
    window->SetMinScale(500);
    window->SetElementForProjection(tiny);
    EXPECT_DOUBLE_EQ(window->Scale(), 500);
    EXPECT_NEAR(P()->CenterPoint().X, 1100.25, 1e-6);

    window->SetMinScale(0);
    window->SetElementForProjection(tiny);
    EXPECT_LT(window->Scale(), 500);
}

TEST_F(GraphicFormTest, AChangedThematicInputKeepsAnExistingView)
{
    auto* thematic = new TRectEntity();
    thematic->SetByDoubleRect({5000, 6000, 5100, 6100});
    world->WorkPlace()->AddElement(thematic);
    window->SetScale(1234);
    P()->SetCenterPoint({1111, 2222});
    window->PostMsg(tm_ChangeThematicInput, window, thematic, false);
    DrainEngineMessages();
    EXPECT_NEAR(P()->CenterPoint().X, 1111, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, 2222, 1e-6);
    EXPECT_NEAR(window->Scale(), 1234, 1e-6);
    EXPECT_EQ(static_cast<TEntity*>(window->Input())->Get(0), thematic);

    // A fresh window (centre 0, 0) moves to the new input.
    P()->SetCenterPoint({0, 0});
    window->PostMsg(tm_ChangeThematicInput, window, map, false);
    DrainEngineMessages();
    EXPECT_NEAR(P()->CenterPoint().X, 1200, 1e-6);
}

TEST_F(GraphicFormTest, StatusTextsCursorAndActiveTool)
{
    window->SetPropertyStringByName("Text", "a");
    window->SetPropertyStringByName("Text1", "b");
    window->SetPropertyStringByName("Text2", "c");
    EXPECT_EQ(form->status[0], "a");
    EXPECT_EQ(form->status[1], "b");
    EXPECT_EQ(form->status[2], "c");
    EXPECT_EQ(window->GetPropertyStringByName("Text2"), "c");

    auto* cursor = new TKavraCursorEvent();
    cursor->CreateAll(tm_Cursor, window, window, 7);
    cursor->Post();
    DrainEngineMessages();
    EXPECT_EQ(form->cursor, 7);
    form->dragging = true;
    window->SetCursor(9);
    EXPECT_EQ(form->cursor, 7);
    EXPECT_EQ(form->dragCursor, 9);

    // A tool of the window is chosen by its name in any case, or by its
    // class: the window hears of it as a tool selection (4).
    auto* lupa = new TInterfaceTool();
    lupa->SetName("Lupa");
    window->AddTool(lupa);
    const struct {
        const char* property;
        const char* value;
        int selections;
    } choices[] = {
        {"ActiveToolName", "lupa", 1},
        {"ActiveToolName", "nikdo", 0},
        {"ActiveToolClassName", "TInterfaceTool", 1},
        {"ActiveToolClassName", "TNoSuchTool", 0},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.value);
        monitor->seen.clear();
        window->SetPropertyStringByName(c.property, c.value);
        DrainEngineMessages();
        EXPECT_EQ(monitor->CountOf(tm_ToolSelected), c.selections);
    }

    window->SetPageColor(0x123456);
    EXPECT_EQ(window->GetPropertyStringByName("PageColor"), QString::number(0x123456));
}

TEST_F(GraphicFormTest, ADrawingShowsOnTheImageAndRepaintsIt)
{
    auto* area = new TAreaElement();
    area->SetByDoubleRect({1000, 2000, 1400, 2300});
    map->AddElement(area);
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    auto* slow = new SlowInterpret();
    script->CreateAndAddClass(&TAreaElement::StaticClass(), slow);
    window->SetInterpretScript(script);
    window->SetPageColor(0x0000FF);  // red, as the engine's colours are BGR
    window->DoIt();
    DrainEngineMessages();
    EXPECT_TRUE(form->visible);
    EXPECT_EQ(slow->drawn, 1);
    // The device was cleared to the page colour and closed: the window was
    // told to show it.
    window->ImageDevice()->ReleaseCanvas();
    EXPECT_EQ(form->image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_GE(form->refreshes, 1);
    EXPECT_GE(monitor->CountOf(tm_Repaint), 1);
}

TEST_F(GraphicFormTest, ABreakStopsASlowDrawingWithinAQuarterOfASecond)
{
    SlowInterpret* slow = MakeSlowMap(2000);  // about 4 s to draw whole
    // Esc comes as the window posts it, due 300 ms after the start; like
    // any input it is seen when the drawing next looks at the queue. The
    // time counts from when it was due.
    constexpr int kDueMs = 300;
    bool posted = false;
    QTimer::singleShot(kDueMs, [&] {
        posted = true;
        window->PostKey(tm_KeyDown, window, 27, 0);
    });
    QElapsedTimer sinceStart;
    sinceStart.start();
    window->DoIt();
    DrainEngineMessages();
    const qint64 stopped = sinceStart.elapsed();
    ASSERT_TRUE(posted);
    EXPECT_LT(stopped - kDueMs, 250);
    EXPECT_LT(slow->drawn, 2000);
    EXPECT_FALSE(window->Interpret()->Busy());
}

TEST_F(GraphicFormTest, ARedrawAskedForWhileDrawingRestartsIt)
{
    SlowInterpret* slow = MakeSlowMap(400);
    int startsSeen = 0;
    QTimer::singleShot(150, [&] {
        startsSeen = slow->drawn;
        window->PostMsg(tm_ReView, window, nullptr, false);
    });
    window->DoIt();
    DrainEngineMessages();
    for (int i = 0; i < 50 && window->Interpret()->Busy(); ++i) ProcessPendingMessages();
    DrainEngineMessages();
    EXPECT_GT(startsSeen, 0);
    EXPECT_LT(startsSeen, 400);
    // The first drawing stopped and a whole second one followed.
    EXPECT_GE(slow->drawn - startsSeen, 400);
    EXPECT_FALSE(window->StatusBit(TGraphicForm::st_BREAK_AND_DOIT));
}

TEST_F(GraphicFormTest, F5WhileDrawingStopsItAndDrawsTheNewViewWhole)
{
    SlowInterpret* slow = MakeSlowMap(400);
    const double scale = window->Scale();
    int drawnAtKey = -1;
    QTimer::singleShot(150, [&] {
        drawnAtKey = slow->drawn;
        window->PostKey(tm_KeyDown, window, 116, 0);
    });
    window->DoIt();
    DrainEngineMessages();
    for (int i = 0; i < 50 && (window->Interpret()->Busy() || EngineMessagesPending()); ++i) {
        ProcessPendingMessages();
        DrainEngineMessages();
    }
    EXPECT_NEAR(window->Scale(), scale / 2, 1e-9 * scale);
    EXPECT_EQ(monitor->CountOf(tm_BreakAndReView), 1);
    ASSERT_GT(drawnAtKey, 0);
    ASSERT_LT(drawnAtKey, 400);
    // The first drawing stopped soon after the key (at the next look at
    // the queue, 200 ms of elements of 2 ms at most); the second one, at
    // the new scale, drew the whole map again.
    EXPECT_GE(slow->drawn, drawnAtKey + 400);
    EXPECT_LE(slow->drawn, drawnAtKey + 400 + 110);
    EXPECT_FALSE(window->Interpret()->Busy());
}

TEST_F(GraphicFormTest, QuittingWhileDrawingFreesTheWindowOnlyAfterTheDrawingStopped)
{
    MakeSlowMap(2000);
    bool formWhileBusy = false;
    QTimer::singleShot(100, [&] {
        // The quit is handled while the drawing runs: it waits for it.
        window->PostMsg(tm_QuitTask, window, nullptr, false);
        DrainEngineMessages();
        formWhileBusy = window->Interpret()->Busy() && window->Form() != nullptr
            && window->StatusBit(TGraphicForm::st_DIE);
    });
    window->DoIt();
    DrainEngineMessages();
    for (int i = 0; i < 20; ++i) ProcessPendingMessages();
    DrainEngineMessages();
    EXPECT_TRUE(formWhileBusy);
    EXPECT_EQ(window->Form(), nullptr);
    EXPECT_FALSE(window->Interpret()->Busy());

    // Quitting an idle window frees it at once.
    TGraphicForm* second = new TGraphicForm();
    world->WorkPlace()->AddElement(second);
    ASSERT_NE(second->Form(), nullptr);
    second->PostMsg(tm_QuitTask, second, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(second->Form(), nullptr);
}

TEST_F(GraphicFormTest, ClosingTheImageDevicePostsARepaintToItsOwners)
{
    RecordingOwner owner;
    auto* device = new TImageCanvasDevice();
    owner.AddElement(device);
    device->NewBitmap("10,10");
    device->Close();
    DrainEngineMessages();
    EXPECT_EQ(owner.Numbers(), std::vector<int> {tm_Repaint});
}

}  // namespace
