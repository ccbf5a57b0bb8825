// The map link tool draws into its frame's bitmap, routes the frame's input
// through its monitors and its active map tool, selects a map tool when its
// action runs, does the view work and reports it through its events; a
// frame that goes first leaves it without a frame and without the bitmap.
#include "core/model/properties.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/maptools/interactive.h"
#include "gis/maptools/mapactions.h"
#include "gis/maptools/maptools_test.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"

#include <cmath>
#include <optional>

namespace {

// A tool action whose tool notes what it sees.
class SeeingAction : public TToolAction {
public:
    void CreateTool() override
    {
        if (Tool()) return;
        auto* tool = new SeeingTool();
        tool->SetName(Caption);
        SetTool(tool);
        ++made;
    }
    int made = 0;
};

struct View {
    double x = 0, y = 0, scale = 0, virtualScale = 0;
    int count = 0;
};

class LinkTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        link->OnProjectionChanged = [this](double x, double y, double s, double vs) {
            view = {x, y, s, vs, view.count + 1};
        };
    }
    View view;
};

TEST_F(LinkTest, DrawsIntoTheFrameAndShowsItsInputWhole)
{
    EXPECT_EQ(frame->Tool(), link);
    auto* device = dynamic_cast<TBitmapDevice*>(link->Device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Bitmap(), &frame->image);
    EXPECT_EQ(link->Device()->Page()->Width(), 400);
    EXPECT_EQ(link->Input()->GetName(), QStringLiteral("Obálka"));
    EXPECT_NEAR(P()->CenterPoint().X, 1200, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, 2150, 1e-6);
    EXPECT_EQ(link->LinkTools()->GetName(), "LINKTOOLS");
    EXPECT_EQ(link->Monitors()->GetName(), "MONITORS");
    EXPECT_EQ(link->FrameSelectors()->GetName(), "FRAMESELECTORS");
    // The link tool makes no window even where windows can be made.
    EXPECT_EQ(link->Form(), nullptr);

    // A drawing ends in a repaint of the frame and in the done event.
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TRectEntity::StaticClass(), new TInterpret());
    link->SetInterpretScript(script);
    int done = 0;
    link->OnInterpretDone = [&done] { ++done; };
    const int refreshes = frame->refreshes;
    link->DoIt();
    DrainEngineMessages();
    EXPECT_GT(frame->refreshes, refreshes);
    EXPECT_GE(done, 1);
}

// A drawing starts from a clean page: what the data leave free is the page
// colour, white unless someone set another, never the black of a page
// nobody coloured.
TEST_F(LinkTest, ADrawingClearsTheImageToThePageColour)
{
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TRectEntity::StaticClass(), new TInterpret());
    link->SetInterpretScript(script);
    EXPECT_EQ(link->PageColor(), 0xFFFFFF);
    const struct {
        const char* name;
        std::optional<qint32> set;  // PageColor written before the drawing
        QRgb expected;
    } cases[] = {{"as made", std::nullopt, qRgb(255, 255, 255)},
        {"grey set by a script", 0x808080, qRgb(128, 128, 128)},
        // Colours are blue-green-red numbers: 0x0000FF is red.
        {"red", 0x0000FF, qRgb(255, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.set) link->SetPageColor(*c.set);
        // Whatever was in the bitmap before goes.
        frame->image.fill(Qt::black);
        link->DoIt();
        DrainEngineMessages();
        int other = 0;
        for (int y = 0; y < frame->image.height(); ++y)
            for (int x = 0; x < frame->image.width(); ++x)
                if (frame->image.pixel(x, y) != c.expected) ++other;
        EXPECT_EQ(other, 0);
    }
}

TEST_F(LinkTest, ViewOperationsChangeTheProjectionAndReportIt)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        double scaleFactor;       // of the scale before
        double dxViews, dyViews;  // centre moved by view widths and heights
        bool reported;
    };
    const Case cases[] = {
        {"zoom in", [this] { link->SetZoom("IN"); }, 1 / 1.5, 0, 0, true},
        {"zoom out", [this] { link->SetZoom("Out"); }, 1.5, 0, 0, true},
        {"no such zoom", [this] { link->SetZoom("near"); }, 1, 0, 0, false},
        {"shift left", [this] { link->SetShiftView("Left"); }, 1, -0.75, 0, true},
        {"shift up", [this] { link->SetShiftView("Up"); }, 1, 0, 0.75, true},
        {"shift down", [this] { link->SetShiftView("Down"); }, 1, 0, -0.75, true},
        {"shift right", [this] { link->SetShiftView("Right"); }, 1, 0.75, 0, true},
        {"no such shift", [this] { link->SetShiftView("Back"); }, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link->ShowAll();
        const double scale = link->Scale();
        const TDoubleCoord centre = P()->CenterPoint();
        const TDoubleRect v = P()->ModelView();
        view = {};
        c.run();
        DrainEngineMessages();
        EXPECT_NEAR(link->Scale(), scale * c.scaleFactor, 1e-9 * scale);
        EXPECT_NEAR(P()->CenterPoint().X, centre.X + c.dxViews * (v.MaxX - v.MinX), 1e-6);
        EXPECT_NEAR(P()->CenterPoint().Y, centre.Y + c.dyViews * (v.MaxY - v.MinY), 1e-6);
        EXPECT_EQ(view.count, c.reported ? 1 : 0);
        if (!c.reported) continue;
        EXPECT_NEAR(view.x, P()->CenterPoint().X, 1e-9);
        EXPECT_NEAR(view.y, P()->CenterPoint().Y, 1e-9);
        EXPECT_NEAR(view.scale, link->Scale(), 1e-9);
        EXPECT_EQ(view.virtualScale, 5000);
    }

    // The view fits an element, and the whole input again.
    auto* stand = new TRectEntity();
    stand->SetByDoubleRect({1100, 2100, 1110, 2120});
    world->WorkPlace()->AddElement(stand);
    view = {};
    link->SetElementForProjection(stand);
    DrainEngineMessages();
    EXPECT_NEAR(P()->CenterPoint().X, 1105, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, 2110, 1e-6);
    EXPECT_LE(P()->ModelView().MinY, 2100.001);
    EXPECT_GE(P()->ModelView().MaxY, 2119.999);
    EXPECT_LT(P()->ModelView().MaxX - P()->ModelView().MinX, 100);
    EXPECT_EQ(view.count, 1);
    link->SetViewAll(true);
    DrainEngineMessages();
    EXPECT_NEAR(P()->CenterPoint().X, 1200, 1e-6);
    EXPECT_GE(P()->ModelView().MaxX, 1399.999);
    EXPECT_EQ(view.count, 2);
}

TEST_F(LinkTest, WheelAndKeysOfTheFrameMoveTheView)
{
    const double scale = link->Scale();
    link->PostMouse(tm_MouseWheelUp, link, mbMiddle, 0, 100, 100, true);
    DrainEngineMessages();
    EXPECT_NEAR(link->Scale(), scale / 1.5, 1e-9 * scale);
    // F7 centres on the point under the mouse, which the frame knows.
    frame->mouse = QPoint(300, 50);
    const TDoubleCoord under = P()->GetModelPoint(300, 50);
    link->PostKey(tm_KeyDown, link, 118, 0);
    DrainEngineMessages();
    EXPECT_NEAR(P()->CenterPoint().X, under.X, 1e-6);
    EXPECT_NEAR(P()->CenterPoint().Y, under.Y, 1e-6);
    EXPECT_EQ(view.count, 2);
    // A resize takes the frame's new bitmap.
    frame->OnImageResizing();
    frame->image = QImage(200, 100, QImage::Format_RGB32);
    link->PostMsg(tm_Resize, link, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(dynamic_cast<TBitmapDevice*>(link->Device())->Bitmap(), &frame->image);
    EXPECT_EQ(link->Device()->Page()->Width(), 200);
}

TEST_F(LinkTest, AReviewByElementShowsItsRectangleWithAMargin)
{
    auto* stand = new TRectEntity();
    stand->SetByDoubleRect({1100, 2100, 1110, 2120});
    world->WorkPlace()->AddElement(stand);
    auto* point = new T2DCoordinate();
    point->SetX(1300);
    point->SetY(2250);
    world->WorkPlace()->AddElement(point);
    // A point is no rectangle: the view stays.
    const TDoubleRect before = P()->ModelView();
    link->SetReViewByElement(point);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(P()->ModelView().MinX, before.MinX);
    EXPECT_DOUBLE_EQ(P()->ModelView().MaxY, before.MaxY);

    const int refreshes = frame->refreshes;
    view = {};
    link->SetReViewByElement(stand);
    DrainEngineMessages();
    const TDoubleRect v = P()->ModelView();
    EXPECT_NEAR((v.MinX + v.MaxX) / 2, 1105, 1e-6);
    EXPECT_NEAR((v.MinY + v.MaxY) / 2, 2110, 1e-6);
    EXPECT_LE(v.MinX, 1090 + 1e-6);
    EXPECT_GE(v.MaxX, 1120 - 1e-6);
    EXPECT_LE(v.MinY, 2090 + 1e-6);
    EXPECT_GE(v.MaxY, 2130 - 1e-6);
    // The margin and no more: one side of the view is tight.
    EXPECT_NEAR(std::min(v.MaxX - v.MinX - 30, v.MaxY - v.MinY - 40), 0, 1e-6);
    // The map draws again, but no new projection is reported.
    EXPECT_GT(frame->refreshes, refreshes);
    EXPECT_EQ(view.count, 0);
}

TEST_F(LinkTest, ANewInputInTheSameViewReachesAToolSharingTheInput)
{
    // Each row: whether the active tool shares the map's input, and whether
    // it then works on the new map.
    for (const bool share : {true, false}) {
        SCOPED_TRACE(share);
        auto* pan = new TShiftImage();
        pan->SetName(share ? "pan" : "pan2");
        pan->ShareInput = share;
        link->LinkTools()->AddTool(pan);
        link->SetActiveToolName(pan->GetName());
        ASSERT_EQ(link->GetActiveTool(), pan);
        auto* other = new TRectEntity();
        other->SetByDoubleRect({5000, 6000, 5100, 6100});
        world->WorkPlace()->AddElement(other);
        const TDoubleCoord centre = P()->CenterPoint();
        ASSERT_TRUE(SetPublishedObjectProp(link, "NewThematic", other));
        DrainEngineMessages();
        // The view stays where it was; the map's input is the new one.
        EXPECT_NEAR(P()->CenterPoint().X, centre.X, 1e-6);
        EXPECT_NEAR(P()->CenterPoint().Y, centre.Y, 1e-6);
        auto* envelope = dynamic_cast<TRectEntity*>(link->Input());
        ASSERT_TRUE(envelope);
        EXPECT_GE(envelope->IndexOf(other), 0);
        if (share)
            EXPECT_EQ(pan->Input(), other);
        else
            EXPECT_NE(pan->Input(), other);
    }
}

TEST_F(LinkTest, WheelStepsInAndOutComeBackToTheSameScale)
{
    // Each row: the wheel's steps at one place of the image; up zooms in by
    // the factor 1.5, down zooms out by it, the point under the cursor
    // stays where it is and the scale ends where it began.
    const struct {
        QPoint at;
        std::vector<int> steps;
    } cases[] = {
        {{100, 100}, {tm_MouseWheelUp, tm_MouseWheelDown}},
        {{5, 290}, {tm_MouseWheelDown, tm_MouseWheelUp}},
        {{399, 0},
            {tm_MouseWheelUp, tm_MouseWheelUp, tm_MouseWheelUp, tm_MouseWheelDown, tm_MouseWheelDown,
                tm_MouseWheelDown}},
        {{200, 150}, {tm_MouseWheelDown, tm_MouseWheelDown, tm_MouseWheelUp, tm_MouseWheelUp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        const double start = link->Scale();
        for (int step : c.steps) {
            const TDoubleCoord under = P()->GetModelPoint(c.at.x(), c.at.y());
            const double scale = link->Scale();
            const int before = view.count;
            link->PostMouse(step, link, mbMiddle, 0, c.at.x(), c.at.y(), true);
            DrainEngineMessages();
            EXPECT_NEAR(link->Scale(), step == tm_MouseWheelUp ? scale / 1.5 : scale * 1.5, 1e-9 * scale);
            const double pixel = P()->GetModelLength(1);
            EXPECT_NEAR(P()->GetModelPoint(c.at.x(), c.at.y()).X, under.X, pixel / 2 + 1e-9);
            EXPECT_NEAR(P()->GetModelPoint(c.at.x(), c.at.y()).Y, under.Y, pixel / 2 + 1e-9);
            EXPECT_EQ(view.count, before + 1);
        }
        EXPECT_NEAR(link->Scale(), start, 1e-9 * start);
    }
}

TEST_F(LinkTest, AnActionListFillsTheGroupAndItsActionsSelectTheirTools)
{
    auto* monitor = new SeeingTool();
    link->Monitors()->AddTool(monitor);
    TKavraActionList list;
    auto* first = list.Add<SeeingAction>();
    first->Caption = "first";
    auto* second = list.Add<SeeingAction>();
    second->Caption = "second";
    second->KavraMonitor = true;
    list.Add<TScriptAction>();
    TExtendedLinkToolGroup* group = link->LinkTools();
    group->SetActionList(&list);
    EXPECT_EQ(group->ToolCount(), 2);
    EXPECT_EQ(link->Monitors()->ToolCount(), 2);
    EXPECT_EQ(link->GetActiveTool(), nullptr);
    auto* tool1 = dynamic_cast<SeeingTool*>(first->Tool());
    auto* tool2 = dynamic_cast<SeeingTool*>(second->Tool());
    ASSERT_TRUE(tool1 && tool2);
    EXPECT_EQ(tool1->Device(), link->Device());
    // Binding the same list again makes nothing new.
    group->SetActionList(&list);
    EXPECT_EQ(first->made, 1);

    first->Execute();
    DrainEngineMessages();
    EXPECT_EQ(link->GetActiveTool(), tool1);
    EXPECT_EQ(link->ActiveToolName(), "first");
    EXPECT_TRUE(first->Checked);
    EXPECT_FALSE(second->Checked);
    link->SetActiveToolName("SECOND");
    EXPECT_EQ(link->GetActiveTool(), tool2);
    EXPECT_FALSE(first->Checked);
    EXPECT_TRUE(second->Checked);
    link->SetActiveToolName("nobody");
    EXPECT_EQ(link->GetActiveTool(), tool2);

    // The monitors and the active tool see the frame's input.
    monitor->seen.clear();
    tool1->seen.clear();
    tool2->seen.clear();
    link->PostMouse(tm_MouseMove, link, mbLeft, 0, 5, 5, true);
    DrainEngineMessages();
    EXPECT_EQ(monitor->CountOf(tm_MouseMove), 1);
    EXPECT_EQ(tool2->CountOf(tm_MouseMove), 2);  // a monitor and the active tool
    EXPECT_EQ(tool1->CountOf(tm_MouseMove), 0);

    // Disconnected, the actions hold no tool and select nothing.
    group->DisconnectActionList();
    EXPECT_EQ(first->Tool(), nullptr);
    EXPECT_FALSE(bool(first->OnExecute));
    EXPECT_EQ(link->GetActiveTool(), nullptr);
}

TEST_F(LinkTest, TheGroupsActualActionIsAnActionOfTheBoundList)
{
    TKavraActionList list;
    auto* first = list.Add<SeeingAction>();
    first->Name = "Action_Prvni";
    first->Caption = "first";
    first->Hint = "Prvni nastroj";
    first->ImageIndex = 4;
    auto* second = list.Add<SeeingAction>();
    second->Name = "Action_Druhy";
    second->Caption = "second";
    second->ShortCut = TextToShortCut("F2");
    auto* script = list.Add<TScriptAction>();
    script->Name = "Action_Skript";
    script->Script = "skript.oil";
    TExtendedLinkToolGroup* group = link->LinkTools();
    group->SetActionList(&list);
    auto read = [&](const char* property) { return group->GetPropertyStringByName(property); };
    // Nothing is actual before a tool is selected.
    EXPECT_EQ(read("ActualImageIndex"), "-1");
    EXPECT_EQ(read("ActualCaption"), "");

    // Selecting a tool makes its action the actual one.
    second->Execute();
    DrainEngineMessages();
    EXPECT_EQ(group->ListActualAction(), second);
    EXPECT_EQ(read("ActualCaption"), "Action_Druhy");
    EXPECT_EQ(read("ActualShortCut"), "F2");

    // Found by name, in any case, with what scripts read and write of it.
    const struct {
        const char* name;
        TKavraAction* action;
        const char* hint;
        const char* imageIndex;
        const char* visible;
        const char* script;
    } cases[] = {
        {"action_prvni", first, "Prvni nastroj", "4", "True", ""},
        {"ACTION_SKRIPT", script, "", "-1", "True", "skript.oil"},
        {"Action_Nikdo", nullptr, "", "-1", "False", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        group->SetPropertyStringByName("FindActionName", c.name);
        EXPECT_EQ(group->ListActualAction(), c.action);
        EXPECT_EQ(read("ActualHint"), c.hint);
        EXPECT_EQ(read("ActualImageIndex"), c.imageIndex);
        EXPECT_EQ(read("ActualVisible"), c.visible);
        EXPECT_EQ(read("ActualScript"), c.script);
    }
    group->SetPropertyStringByName("FindActionName", "Action_Prvni");
    group->SetPropertyStringByName("ActualCaption", "Prvni");
    EXPECT_EQ(first->Caption, "Prvni");
    EXPECT_EQ(read("ActualCaption"), "Action_Prvni");
    ASSERT_TRUE(first->Tool());
    EXPECT_EQ(GetPublishedObjectProp(group, "ActualTool"), first->Tool());
    // The group makes no actions of its own.
    group->SetPropertyStringByName("NewToolAction", "x");
    group->SetPropertyStringByName("NewSeparator", "|");
    EXPECT_TRUE(group->Actions().empty());
    EXPECT_EQ(list.Count(), 3);
    // A disconnected list leaves no actual action.
    group->DisconnectActionList();
    EXPECT_EQ(group->ListActualAction(), nullptr);
    EXPECT_EQ(read("ActualHint"), "");
}

TEST_F(LinkTest, SelectionsAndMeasuredValuesReachTheEvents)
{
    TElement* selected = nullptr;
    int selections = 0;
    link->OnSelect = [&](TElement* e) {
        selected = e;
        ++selections;
    };
    QList<double> length, area;
    link->OnLengthChanged = [&](double a, double b, double c) { length = {a, b, c}; };
    link->OnAreaChanged = [&](double a, double b, double c) { area = {a, b, c}; };
    link->PostMsg(tm_ElementSelected, link, map, false);
    link->PostTextMsg(tm_LengthChanged, " 12.5 : 3 :7.25", link);
    link->PostTextMsg(tm_AreaChanged, "100:x", link);
    DrainEngineMessages();
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(selected, map);
    EXPECT_EQ(length, (QList<double> {12.5, 3, 7.25}));
    EXPECT_EQ(area, (QList<double> {100, 0, 0}));
}

TEST_F(LinkTest, AFrameThatGoesLeavesNoDanglingBitmapOrFrame)
{
    auto* device = dynamic_cast<TBitmapDevice*>(link->Device());
    ASSERT_EQ(device->Bitmap(), &frame->image);
    frame.reset();
    EXPECT_EQ(link->GFrame(), nullptr);
    EXPECT_EQ(device->Bitmap(), nullptr);
    // Drawing, repainting and cursors without a frame do nothing.
    link->DoIt();
    link->SetCursor(3);
    link->PostMsg(tm_Repaint, link, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(link->GetCursor(), 0);
}

TEST_F(LinkTest, ALinkToolThatGoesLeavesNoHandlerInTheActionsOrTheFrame)
{
    TKavraActionList list;
    auto* action = list.Add<SeeingAction>();
    link->LinkTools()->SetActionList(&list);
    ASSERT_TRUE(bool(action->OnExecute));
    main->FreeTool(link);
    link = nullptr;
    EXPECT_EQ(action->Tool(), nullptr);
    EXPECT_FALSE(bool(action->OnExecute));
    EXPECT_EQ(frame->Tool(), nullptr);
    EXPECT_FALSE(bool(frame->OnImageResizing));
    action->Execute();
    DrainEngineMessages();
}

TEST_F(LinkTest, AListThatGoesIsNoLongerBound)
{
    auto list = std::make_unique<TKavraActionList>();
    list->Add<SeeingAction>();
    link->LinkTools()->SetActionList(list.get());
    list.reset();
    EXPECT_EQ(link->LinkTools()->ActionList(), nullptr);
    link->LinkTools()->DisconnectActionList();
    link->SetActiveToolName("x");
}

}  // namespace
