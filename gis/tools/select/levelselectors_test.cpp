// The layer selectors as the map's active tool: the cursor tells what lies
// under the pointer, clicks and dragged rectangles fill the selection layer
// (Shift toggles, Ctrl takes out), a single selection keeps the object as
// the selector's output, and the symbols of exchange-block lines become
// point objects.
#include "core/text/textutils.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/select/levelselectors.h"
#include "gis/tools/select/linesymbols.h"
#include "gis/tools/select/registration.h"

#include <cmath>
#include <numbers>

namespace {

// Wraps a polyline in a named map object. The shape's rectangle is worked out before the object is
// updated from it. The result has no owner until the caller adds it to a layer.
TGeometryElement* Line(std::vector<TDoubleCoord> coords, const QString& name)
{
    auto* shape = new TPolyLineElement();
    shape->SetCoords(std::move(coords));
    shape->RecalculateRect();
    auto* line = new TGeometryElement();
    line->SetName(name);
    line->SetGeometry(shape);
    line->Update();
    return line;
}

// Three lines of the user layer being edited on the 400 by 300 metres of
// the test map, drawn 1:1 onto the frame's 400 by 300 pixels.
class LevelSelectorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterSelectToolClasses();
        // Makes "$USR" in a layer name stand for the KRESBA layer built below.
        SetActualEditLayer("KRESBA");
        auto* data = new TOwnerEntity();
        data->SetName("Data");
        world->ObjectModel()->AddElement(data);
        layer = new TPolyLineCollection();
        layer->SetName("KRESBA");
        data->AddElement(layer);
        l1 = Line({{1010, 2010}, {1090, 2010}}, "l1");
        // A diagonal whose box is mostly empty, which tells shape tests from box tests. At x 1050
        // it passes y 2145, and at x 1070 y 2167.5, well above a rectangle ending at y 2120.
        l2 = Line({{1010, 2100}, {1090, 2190}}, "l2");
        l3 = Line({{1300, 2250}, {1390, 2250}}, "l3");
        for (TGeometryElement* l : {l1, l2, l3}) layer->AddElement(l);
        layer->Update();
        // A second owner beside the layer: the lines selected are held by both at once.
        selection = new TOwnerEntity();
        selection->SetName("SEL");
        data->AddElement(selection);
    }
    void TearDown() override
    {
        // The edit layer is set through a free function and not through a fixture object, so it is
        // reset here for the tests that follow.
        SetActualEditLayer("USR");
        LinkToolTest::TearDown();
    }
    // Takes model coordinates. At 1:1 one metre is one pixel, so the tests can give distances in
    // metres and compare them with pixel tolerances.
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    void Post(int message, double x, double y, TShiftState shift = 0, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(message, link, button, shift, p.x(), p.y(), true);
        // Handles the posted message before returning, so an expectation placed right after the
        // call sees its effect.
        DrainEngineMessages();
    }
    void Click(double x, double y, TShiftState shift = 0)
    {
        // The release selects what the last move found, so a release alone would act on an older
        // hit.
        Post(tm_MouseMove, x, y, shift);
        Post(tm_MouseUp, x, y, shift);
    }
    void Drag(double x1, double y1, double x2, double y2, TShiftState shift = 0)
    {
        Post(tm_MouseDown, x1, y1, shift);
        // Posted at model point (0, 0), far off the map: the first corner has to come from the
        // button press above.
        Post(tm_StartDrag, 0, 0, shift);
        Post(tm_DragOver, (x1 + x2) / 2, (y1 + y2) / 2, shift);
        Post(tm_DragOver, x2, y2, shift);
        Post(tm_DragEnd, x2, y2, shift);
    }
    TGraphicSelectorNoFrame* Activate(TGraphicSelectorNoFrame* s)
    {
        s->SetName("selector");
        // The tool is named and added first, because it is then made active by that name.
        link->LinkTools()->AddTool(s);
        link->SetActiveToolName("selector");
        DrainEngineMessages();
        return s;
    }
    QStringList Selected()
    {
        QStringList names;
        for (int i = 0; i < selection->Count(); ++i) names << selection->Get(i)->GetName();
        // Rectangles add objects in the reverse of the order the tree gave them, so the names are
        // sorted to compare contents and not order.
        names.sort();
        return names;
    }

    TPolyLineCollection* layer = nullptr;
    TOwnerEntity* selection = nullptr;
    TGeometryElement *l1 = nullptr, *l2 = nullptr, *l3 = nullptr;
};

TEST_F(LevelSelectorTest, ClicksAndRectanglesFillTheSelectionLayer)
{
    auto* s = new TGraphicSelectorNoFrame();
    s->LevelName = "WORLD.ObjectModel.Data.$USR";
    s->SelectLevelName = "WORLD.ObjectModel.Data.SEL";
    // Three metres at this scale: a point such as (1050, 2011), one metre off l1, hits it, and
    // (1050, 2144) hits l2.
    s->PixelTolerance = 3;
    s->MultiSelect = true;
    Activate(s);
    ASSERT_EQ(link->GetActiveTool(), s);
    EXPECT_EQ(s->Error, 0);
    EXPECT_EQ(s->Level(), layer);
    ASSERT_TRUE(s->LevelQT());
    EXPECT_EQ(s->LevelQT()->GetName(), "LEVEL QT");

    // Each step: what the user does, then the cursor index and the
    // selection layer.
    const struct {
        const char* what;
        std::function<void()> act;
        // The index dates from the last move. After "click l1" it is still 1, though l1 is
        // selected by then, and the rectangles keep the 0 left by the move to empty ground.
        int cursor;
        // The whole content afterwards, not the change. "shift toggles both" starts from l2 alone,
        // adds l1 and takes l2 out, which leaves l1.
        QStringList selected;
    } steps[] = {
        {"over l1", [&] { Post(tm_MouseMove, 1050, 2011); }, 1, {}},
        {"click l1", [&] { Click(1050, 2011); }, 1, {"l1"}},
        {"over l1 again", [&] { Post(tm_MouseMove, 1051, 2009); }, 2, {"l1"}},
        {"click l2 alone", [&] { Click(1050, 2144); }, 1, {"l2"}},
        {"shift-click l1", [&] { Click(1050, 2010, ssShift); }, 1, {"l1", "l2"}},
        {"shift-click l2 out", [&] { Click(1050, 2144, ssShift); }, 2, {"l1"}},
        {"nowhere", [&] { Post(tm_MouseMove, 1200, 2050); }, 0, {"l1"}},
        {"click nowhere empties", [&] { Click(1200, 2050); }, 0, {}},
        {"a rectangle over l1 and l2", [&] { Drag(1005, 2205, 1095, 2005); }, 0, {"l1", "l2"}},
        {"in l2's box, off the line", [&] { Drag(1070, 2101, 1089, 2120, ssCtrl); }, 0, {"l1", "l2"}},
        {"ctrl takes l1 out", [&] { Drag(1020, 2000, 1030, 2020, ssCtrl); }, 0, {"l2"}},
        {"ctrl over unselected l3", [&] { Drag(1350, 2240, 1360, 2260, ssCtrl); }, 0, {"l2"}},
        {"shift toggles both", [&] { Drag(1095, 2195, 1005, 2005, ssShift); }, 0, {"l1"}},
        {"a plain rectangle never removes", [&] { Drag(1000, 2000, 1399, 2299); }, 0, {"l1", "l2", "l3"}},
    };
    // The steps share one selector and each starts from the selection the previous one left, so
    // they cannot be reordered or run singly.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(s->CursorIndex(), step.cursor);
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_FALSE(s->Dragging());
    }
    // Emptying the selection leaves the lines in their layer.
    Click(1200, 2050);
    EXPECT_TRUE(Selected().isEmpty());
    // The count and the readable name show that l1 left the selection without being destroyed.
    EXPECT_EQ(layer->Count(), 3);
    EXPECT_EQ(l1->GetName(), "l1");
}

TEST_F(LevelSelectorTest, ASingleSelectionIsTheOutputAndAClickOnItChangesNothing)
{
    auto* s = new TGraphicSelectorNoFrame();
    // Names the layer directly and sets no selection layer, so what is selected is kept as the
    // selector's output.
    s->LevelName = "WORLD.ObjectModel.Data.KRESBA";
    s->PixelTolerance = 2;
    s->InterpretAlways = true;
    s->OnSelectScript = "vyber.oil";
    s->DialogScript = "dialog.oil";
    Activate(s);
    EXPECT_EQ(s->Level(), layer);
    // Empties the message queue before counting, because scripts are posted and do not run at
    // once.
    auto scripts = [&](const char* name) {
        DrainEngineMessages();
        return int(main->scripts.count(name));
    };
    // Activation already runs the script at least once, so the later checks count from here and
    // not from zero.
    const int afterActivation = scripts("vyber.oil");
    EXPECT_GE(afterActivation, 1);
    // One metre off l3, within the tolerance of two.
    Click(1340, 2251);
    EXPECT_EQ(s->Output(), l3);
    EXPECT_EQ(scripts("vyber.oil"), afterActivation + 1);
    // The same object again: nothing changes and no script is posted.
    Click(1341, 2250);
    EXPECT_EQ(s->Output(), l3);
    EXPECT_EQ(scripts("vyber.oil"), afterActivation + 1);
    // Without a selection layer the selected cursor comes from comparing the hit with the output,
    // here at the second click's move.
    EXPECT_EQ(s->CursorIndex(), 2);
    // Another button asks for the dialog.
    Post(tm_MouseUp, 1341, 2250, 0, mbRight);
    EXPECT_EQ(scripts("dialog.oil"), 1);
    // A drawing of the map clears the output.
    link->DoIt();
    DrainEngineMessages();
    EXPECT_EQ(s->Output(), nullptr);
    // The fixture's selection layer was not named to this selector and stays empty.
    EXPECT_EQ(selection->Count(), 0);
}

TEST_F(LevelSelectorTest, AMissingLayerIsAnErrorAndClicksDoNothing)
{
    auto* s = new TGraphicSelectorNoFrame();
    // No such layer exists in Data, so Level() is null and the selector refuses clicks.
    s->LevelName = "WORLD.ObjectModel.Data.NENI";
    Activate(s);
    EXPECT_EQ(s->Error, 1);
    EXPECT_EQ(s->Level(), nullptr);
    Click(1050, 2010);
    EXPECT_EQ(s->Output(), nullptr);
    // The line selector needs its selection layer too.
    auto* lines = new TPolyLineSelectorNoFrame();
    lines->LevelName = "WORLD.ObjectModel.Data.$USR";
    // This layer does not exist either, while the object layer does: Error is 1 although Level()
    // is set.
    lines->SelectLevelName = "WORLD.ObjectModel.Data.VYBER";
    lines->SetName("lines");
    link->LinkTools()->AddTool(lines);
    link->SetActiveToolName("lines");
    DrainEngineMessages();
    EXPECT_EQ(lines->Error, 1);
    EXPECT_EQ(lines->Level(), layer);
    Click(1050, 2010);
    // The pointer is right on l1 and the layer has its quadtree; the click fails only because the
    // line selector also asks for the selection layer.
    EXPECT_EQ(lines->Output(), nullptr);
    EXPECT_EQ(FindLevel(""), nullptr);
    // A name that does not lead to a layer gives null, just as the empty one does.
    EXPECT_EQ(FindLevel("WORLD.ObjectModel.Data.l1.Name"), nullptr);
}

TEST_F(LevelSelectorTest, TheRectangleTestFollowsTheShapesNotTheirBoxes)
{
    auto* area = new TAreaElement();
    // The first vertex is repeated at the end, so the closing side tested by TouchesRectangle has
    // zero length here.
    area->SetCoords({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}});
    area->RecalculateRect();
    auto* areaObject = new TGeometryElement();
    areaObject->SetGeometry(area);
    world->WorkPlace()->AddElement(areaObject);
    const struct {
        TElement* object;
        double minX, minY, maxX, maxY;
        bool touches;
    } cases[] = {
        {l2, 1070, 2101, 1089, 2120, false},  // in the box, below the line
        {l2, 1040, 2125, 1060, 2135, true},   // across the line
        {l2, 1000, 2000, 1011, 2101, true},   // holds the first vertex
        {l1, 1090, 2010, 1100, 2020, true},   // touches the end
        {l1, 1091, 2010, 1100, 2020, false}, {areaObject, 40, 40, 60, 60, true},  // inside the area
        {areaObject, -10, 50, 1, 60, true},                                       // across its side
        {areaObject, 101, 0, 110, 10, false},                                     // beside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.minX).arg(c.minY).arg(c.maxX).arg(c.maxY).toStdString());
        // Worked through: the second rectangle is crossed because l2 is at y 2133.75 where x is
        // 1040, between 2125 and 2135. The fourth shares only the point (1090, 2010) with l1,
        // which counts. The fifth starts one metre further on and already fails on the boxes.
        EXPECT_EQ(TouchesRectangle(c.object, c.minX, c.minY, c.maxX, c.maxY), c.touches);
    }
}

TEST_F(LevelSelectorTest, TheSymbolsOfLinesBecomePoints)
{
    auto* lines = new TOwnerEntity();
    world->WorkPlace()->AddElement(lines);
    // Makes a ten metre line with the given symbol and angle. The angle is set on the shape, where
    // the tool reads it.
    auto makeLine = [&](qint16 symbol, double angle) {
        auto* shape = new TPolyLineElement();
        shape->SetCoords({{500, 600}, {510, 600}});
        shape->RecalculateRect();
        shape->SetAngle(angle);
        auto* line = new TOrvikLineElement();
        line->SetGeometry(shape);
        line->Update();
        line->Symbol = symbol;
        line->Barva = 7;
        lines->AddElement(line);
        return line;
    };
    TOrvikLineElement* withSymbol = makeLine(12, 0.25);
    // Symbol 0 and the plain line after it must give no point; both stand between the two lines
    // that do.
    makeLine(0, 0);
    lines->AddElement(Line({{0, 0}, {1, 1}}, "plain"));
    TOrvikLineElement* second = makeLine(3, 1);

    auto* tool = new TExtractSymbolsFromLines();
    world->WorkPlace()->AddElement(tool);
    tool->Group = 44;
    tool->SetInput(lines);
    tool->DoIt();
    auto* points = dynamic_cast<TPointCollection*>(tool->Output());
    ASSERT_TRUE(points);
    // Four lines went in, two with a positive symbol.
    ASSERT_EQ(points->Count(), 2);
    const struct {
        TOrvikLineElement* line;
        qint16 mark;
        double angle;
    } expected[] = {{withSymbol, 12, 0.25}, {second, 3, 1}};
    // Points follow the order of the lines, so index 0 belongs to withSymbol and 1 to second.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* p = dynamic_cast<TOrvikPointElement*>(points->Get(i));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Znacka, expected[i].mark);
        EXPECT_EQ(p->Barva, 7);
        EXPECT_EQ(p->Druh, 44);
        auto* shape = dynamic_cast<TPointElement*>(p->GetGeometry());
        ASSERT_TRUE(shape);
        EXPECT_DOUBLE_EQ(shape->X(), expected[i].line->X());
        EXPECT_DOUBLE_EQ(shape->Y(), expected[i].line->Y());
        // The point is turned a quarter circle from the line: 0.25 becomes about 1.8208.
        EXPECT_NEAR(shape->Angle(), expected[i].angle + std::numbers::pi / 2, 1e-12);
    }
    // The lines start at x 500, so this holds only if the layer's rectangle was updated after the
    // points went in.
    EXPECT_GE(points->MaxX(), 500);
    // A second run appends to the same layer.
    tool->DoIt();
    EXPECT_EQ(tool->Output(), points);
    // Two points from each run, in the layer the first run made.
    EXPECT_EQ(points->Count(), 4);
}

}  // namespace
