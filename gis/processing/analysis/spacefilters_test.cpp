// The space filters and the polyline recording device.
#include "gis/processing/analysis/spacefilters.h"

#include "gis/processing/analysis/analysis_test.h"
#include "gis/render/devices/device.h"

namespace {

using namespace analysistest;

// Adds to the shared fixture a way to compare a whole result, both its content and its order, in
// one expectation.
class SpaceFilters : public Fixture {
protected:
    // The names of the result's elements in order.
    static QStringList Names(TEntity* e)
    {
        QStringList names;
        // A null entity gives an empty list, so a missing result shows up as a failed comparison
        // and not as a crash.
        for (int i = 0; e && i < e->Count(); ++i) names << e->Get(i)->GetName();
        return names;
    }
};

// Checks the default mode with areas, lines and points, and with elements that must be left out.
TEST_F(SpaceFilters, ByAreasSelectsWhatRelatesOnceInInputOrder)
{
    TLayer filter(QStringLiteral("plochy"));
    filter.Add(Area(Box(0, 0, 10, 10)));
    // The two areas overlap between x = 8 and x = 10, so an element placed there meets both
    // filters.
    filter.Add(Area(Box(8, 0, 20, 10)));
    filter.Add(Line({{0, 50}, {10, 50}}));  // no area: never a filter
    TLayer input(QStringLiteral("vstup"));
    // This area starts at x = 30, beyond the right border 20 of the second filter, and so must be
    // missing from the result.
    input.Add(Area(Box(30, 0, 40, 10)), QStringLiteral("far"));
    // At x = 9 the line lies in both areas, yet it may appear in the result only once.
    input.Add(Line({{9, 5}, {9, 8}}), QStringLiteral("in both"));
    input.Add(Area(Box(10, 0, 20, 10)), QStringLiteral("touching the first, in the second"));
    input.Add(Point(2, 2), QStringLiteral("point"));
    // Both ends lie outside the filters, so the line has to be found by what happens between them.
    input.Add(Line({{-5, 5}, {30, 5}}), QStringLiteral("across"));
    // The point lies on the filter layer's line, which shows that a line selects nothing even when
    // it is hit.
    input.Add(Point(0, 50), QStringLiteral("on the line"));
    input.layer->AddElement(new TPropertyGeometryElement());  // no shape

    TSelectGeometryElementsByAreas tool;
    tool.SetInput(input.get());
    tool.SetAreas(filter.get());
    tool.DoIt();
    // The tool made this output itself, so the test takes ownership of it.
    std::unique_ptr<TEntity> result(tool.ResultElements());
    EXPECT_EQ(Names(result.get()),
        QStringList({"in both", "touching the first, in the second", "point", "across"}));
    // Comment was left empty, so the tool built it from the two layer names.
    EXPECT_EQ(tool.Comment, QStringLiteral("Filtrování vstup podle plochy"));
    EXPECT_TRUE(Messages().isEmpty());
    // The selected elements are shared, not copied.
    EXPECT_EQ(result->Get(0), input.layer->Get(1));
}

// Runs the same layers in both modes, so that the two expected lists show exactly what
// StrictlyInside removes.
TEST_F(SpaceFilters, ByAreasStrictlyInsideTakesReferencePoints)
{
    TLayer filter;
    filter.Add(Area(Box(0, 0, 10, 10)));
    TLayer input;
    // Overlapping, its reference point outside.
    input.Add(Area(Box(5, 0, 15, 10), 12, 5), QStringLiteral("overlap"));
    // The box is the same as the one before; only the reference point differs, 7 against 12, and 7
    // lies within 0 to 10.
    input.Add(Area(Box(5, 0, 15, 10), 7, 5), QStringLiteral("reference inside"));
    // Crossing the area, its label point (half length) outside.
    input.Add(Line({{5, 5}, {40, 5}}), QStringLiteral("long line"));
    auto* multi = new TMultiAreaElement();
    // The first part lies far outside the filter, so the strict mode must go on to the second
    // part, which lies wholly inside.
    multi->AddAndUpdateRect(Area(Box(30, 0, 40, 10)));
    multi->AddAndUpdateRect(Area(Box(4, 4, 6, 6)));
    input.Add(multi, QStringLiteral("second part inside"));

    for (bool strictly : {false, true}) {
        SCOPED_TRACE(strictly);
        TSelectGeometryElementsByAreas tool;
        tool.SetInput(input.get());
        tool.SetAreas(filter.get());
        tool.StrictlyInside = strictly;
        // Here the caller supplies the output, and the tool has to fill it without making another.
        auto* result = new TGeometryElementCollection();
        tool.SetOutput(result);
        tool.DoIt();
        EXPECT_EQ(tool.ResultElements(), result);
        EXPECT_EQ(Names(result),
            strictly ? QStringList({"reference inside", "second part inside"})
                     : QStringList({"overlap", "reference inside", "long line", "second part inside"}));
        // The result's rectangle covers what it holds.
        EXPECT_EQ(result->MaxX(), 40);
        while (result->Count() > 0) result->RemoveElementIndex(0);
        delete result;
    }
}

// Goes through the conditions that stop the run early, each with its message or with none.
TEST_F(SpaceFilters, ByAreasReportsMissingLayersAndIgnoresEmptyOnes)
{
    TLayer filter, input, empty;
    filter.Add(Area(Box(0, 0, 10, 10)));
    input.Add(Point(1, 1));
    TOwnerElement notAnEntity;
    struct Case {
        TElement* input;
        TEntity* areas;
        const char* message;
    } cases[] = {
        {nullptr, filter.get(), "F: Chybí Input!"},
        {&notAnEntity, filter.get(), "F: Input není entita!"},
        {input.get(), nullptr, "F:Chybí Plochy pro filtrování!"},
        {empty.get(), filter.get(), nullptr},
        {input.get(), empty.get(), nullptr},
    };
    // Messages are cleared for each case, so every comparison sees only its own run. The prefix
    // "F:" shows that the caller's Comment opens each message.
    for (const Case& c : cases) {
        ui.clear();
        TSelectGeometryElementsByAreas tool;
        tool.Comment = QStringLiteral("F:");
        tool.SetInput(c.input);
        tool.SetAreas(c.areas);
        tool.DoIt();
        EXPECT_EQ(Messages(), c.message ? QStringList(QString::fromUtf8(c.message)) : QStringList());
        // None of the refused runs may leave an output behind, not even an empty one.
        EXPECT_EQ(tool.Output(), nullptr);
    }
}

// Covers the three ways to set the rectangle: not at all, by its limits, and by an element.
TEST_F(SpaceFilters, ByRectSelectsOverlappingRectanglesAndNothingForFourZeros)
{
    TLayer input;
    input.Add(Point(0, 0), QStringLiteral("origin"));
    input.Add(Area(Box(5, 5, 8, 8)), QStringLiteral("square"));
    input.Add(Line({{10, 0}, {10, 20}}), QStringLiteral("on the edge"));
    input.Add(Area(Box(11, 0, 20, 10)), QStringLiteral("beyond"));
    {
        TSelectGeometryElementsByRect tool;
        tool.SetInput(input.get());
        tool.DoIt();
        std::unique_ptr<TEntity> result(tool.ResultElements());
        // The point named "origin" would overlap a rectangle of zeros, so an empty result proves
        // that four zeros are handled separately.
        EXPECT_EQ(result->Count(), 0);
    }
    {
        TSelectGeometryElementsByRect tool;
        tool.SetInput(input.get());
        // MinX and MinY keep their zeros; one limit other than zero is enough to make the
        // rectangle count.
        tool.MaxX = 10;
        tool.MaxY = 10;
        tool.DoIt();
        std::unique_ptr<TEntity> result(tool.ResultElements());
        // The line at x = 10 touches the border and is selected; the area from 11 is left out.
        EXPECT_EQ(Names(result.get()), QStringList({"origin", "square", "on the edge"}));
    }
    {
        // The rectangle of an element replaces the limits; positional
        // argument 1 is then the output.
        std::unique_ptr<TAreaElement> frame(Area(Box(6, 6, 12, 7)));
        TSelectGeometryElementsByRect tool;
        tool.SetInput(input.get());
        tool.SetRectElement(frame.get());
        EXPECT_EQ(tool.NumberToPropertyName(1), QStringLiteral("Output"));
        tool.DoIt();
        std::unique_ptr<TEntity> result(tool.ResultElements());
        // The frame spans x from 6 to 12 and y from 6 to 7: the square reaches 8, the line stands
        // at 10 and the last area starts at 11, while the origin stays outside.
        EXPECT_EQ(Names(result.get()), QStringList({"square", "on the edge", "beyond"}));
        // The limits were zero before the run, so these values were copied from the frame.
        EXPECT_EQ(tool.MinX, 6);
        EXPECT_EQ(tool.MaxY, 7);
    }
    TSelectGeometryElementsByRect tool;
    EXPECT_EQ(tool.NumberToPropertyName(1), QStringLiteral("MinX"));
    EXPECT_EQ(tool.NumberToPropertyName(5), QStringLiteral("Output"));
    EXPECT_EQ(tool.NumberToPropertyName(6), QString());
}

// A device that counts what reaches it.
class TCountingDevice : public TDevice {
public:
    void MoveTo(double, double) override { ++moves; }
    void LineTo(double, double) override { ++lines; }
    void Polyline(TElement*) override { ++polylines; }
    int moves = 0, lines = 0, polylines = 0;
};

// Follows the strokes through their whole life: recorded, dropped when too short, ignored without
// a target, and kept after the device lets go of them.
TEST_F(SpaceFilters, TheDeviceRecordsStrokesAndPassesTheRestOn)
{
    auto* target = new TCountingDevice();
    auto* strokes = new TPolyLineCollection();
    TPolyLine_Device device;
    device.AddElement(target);
    device.SetDevice(target);
    device.SetLines(strokes);
    device.Reset();
    device.MoveTo(0, 0);
    device.MoveTo(1, 1);  // a stroke of one vertex is freed
    device.LineTo(5, 1);
    device.LineTo(5, 5);
    device.MoveTo(10, 10);
    device.LineTo(20, 10);
    std::unique_ptr<TPolyLineElement> drawn(Line({{0, 0}, {3, 3}}));
    device.Polyline(drawn.get());
    device.Close();
    // Three calls of MoveTo leave two strokes, because the first got no second vertex.
    ASSERT_EQ(strokes->Count(), 2);
    auto* first = dynamic_cast<TPolyLineElement*>(strokes->Get(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->CoordsCount(), 3);
    EXPECT_EQ(first->MaxX(), 5);
    EXPECT_EQ(first->MaxY(), 5);
    // A minimum of 1 and not 0 shows that the freed stroke at the origin left no trace in the
    // rectangle.
    EXPECT_EQ(strokes->MinX(), 1);
    EXPECT_EQ(strokes->MaxX(), 20);
    // Moves and lines are recorded only; the polyline went on.
    EXPECT_EQ(target->moves + target->lines, 0);
    EXPECT_EQ(target->polylines, 1);
    // A line without a stroke, and strokes without Lines, are ignored.
    device.Reset();
    // Reset dropped the active stroke, so this point must neither extend the last polyline nor
    // start a new one.
    device.LineTo(30, 30);
    EXPECT_EQ(strokes->Count(), 2);
    // The entity is the device's child: it lives on while another holds it.
    TPolyLineCollection keeper;
    keeper.AddElement(strokes);
    device.MoveTo(30, 30);
    device.LineTo(40, 30);
    device.Close();
    ASSERT_EQ(strokes->Count(), 3);
    // The device releases its hold here, and the collection survives because keeper still has it.
    device.SetLines(nullptr);
    EXPECT_EQ(keeper.Count(), 1);
    // With no Lines set, MoveTo opens no stroke, so LineTo and Close have nothing to work on.
    device.MoveTo(0, 0);
    device.LineTo(1, 1);
    device.Close();
    EXPECT_EQ(strokes->Count(), 3);
    EXPECT_EQ(dynamic_cast<TPolyLineElement*>(strokes->Get(2))->CoordsCount(), 2);
}

}  // namespace
