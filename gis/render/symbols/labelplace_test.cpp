// Label points: the middle of the widest run of the analysis page's middle
// row, found again on finer pages, then by the crossings of a line, then by
// the widest inside stretch, so that every area with an inside gets a point
// inside it; areas without one, and damaged ones, get a finite point and are
// told when the search failed.
#include "gis/render/symbols/labelplace.h"

#include "core/model/entity.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/ringcross.h"
#include "gis/render/symbols/registration.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Ring = std::vector<TDoubleCoord>;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The independent check: inside the outer ring, neither inside nor on any
// hole (the ring tests of the geometry).
bool InsideArea(const Ring& outer, const std::vector<Ring>& holes, TDoubleCoord p)
{
    if (!CoordIsInsideRing(outer, p)) return false;
    for (const Ring& h : holes) {
        if (h.size() < 3) continue;
        if (CoordIsInsideRing(h, p)) return false;
        // On the hole's edge: a hair to either side is inside the hole.
        for (const double d : {1e-3, -1e-3})
            if (CoordIsInsideRing(h, {p.X + d, p.Y}) != CoordIsInsideRing(h, {p.X - d, p.Y})) return false;
    }
    return true;
}

struct Area {
    Area() = default;
    Area(Ring o, std::vector<Ring> h = {}) : outer(std::move(o)), holes(std::move(h)) { }
    Ring outer;
    std::vector<Ring> holes;
    std::vector<std::span<const TDoubleCoord>> views;
    TAreaRings Rings()
    {
        views.assign(holes.begin(), holes.end());
        return {outer, views};
    }
};

Ring Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A comb: a spine along the bottom and thin teeth upwards.
Ring Comb(int teeth, double tooth, double gap, double height)
{
    Ring r {{0, 0}};
    const double width = teeth * tooth + (teeth - 1) * gap;
    r.push_back({width, 0});
    for (int i = teeth - 1; i >= 0; --i) {
        const double x0 = i * (tooth + gap);
        r.push_back({x0 + tooth, height});
        r.push_back({x0, height});
        if (i > 0) {
            r.push_back({x0, 1});
            r.push_back({x0 - gap, 1});
        }
    }
    return r;
}

// Engine messages posted while a test runs.
struct Posted {
    int number;
    QString text;
};
std::vector<Posted> g_posted;

class LabelPlace : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterSymbolClasses(); }
    void SetUp() override
    {
        g_posted.clear();
        SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            auto* t = dynamic_cast<TKavraTextMessage*>(m);
            g_posted.push_back({m->Message, t ? t->Text : QString()});
            handled = true;
            delete m;
        });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        SetApplicationMessageHook(nullptr);
    }
    static std::vector<Posted> Messages()
    {
        QCoreApplication::sendPostedEvents();
        return g_posted;
    }
};

TEST_F(LabelPlace, AnAreaWithAnInsideGetsAPointInIt)
{
    struct Case {
        const char* what;
        Area area;
        // Where the point goes when that is known (NaN: only inside), with
        // its tolerance, and the method that finds it.
        double x, y, tolerance;
        TLabelMethod method;
    };
    const double n = kNaN;
    Case cases[] = {
        // The middle row of the page, the middle of its only run.
        {"rectangle", {Rect(0, 0, 10, 4)}, 5, 2, 1e-9, TLabelMethod::Raster},
        {"rectangle far from the origin", {Rect(-740000, -1040000, -739990, -1039996)}, -739995, -1039998,
            1e-6, TLabelMethod::Raster},
        // The row halfway between the top and bottom vertices crosses the
        // upright arm only (a device unit is 0.06 m).
        {"L", {{{0, 0}, {30, 0}, {30, 5}, {5, 5}, {5, 30}, {0, 30}}}, 2.5, 15, 0.07, TLabelMethod::Raster},
        // Two runs beside the hole: the wider one.
        {"hole left of the middle", {Rect(0, 0, 10, 10), {Rect(3, 3, 5, 7)}}, 7.5, 5, 0.03,
            TLabelMethod::Raster},
        // Two equally wide runs: the left one.
        {"U", {{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {3, 2}, {3, 10}, {0, 10}}}, 1.5, 5, 0.03,
            TLabelMethod::Raster},
        {"C", {{{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 7}, {10, 7}, {10, 10}, {0, 10}}}, 1.5, 5, 0.03,
            TLabelMethod::Raster},
        {"two holes", {Rect(0, 0, 30, 10), {Rect(2, 2, 14, 8), Rect(16, 2, 28, 8)}}, n, n, 0,
            TLabelMethod::Raster},
        {"comb", {Comb(40, 0.05, 2, 100)}, n, n, 0, TLabelMethod::Raster},
        {"thin slanted sliver", {{{0, 0}, {0.002, 0}, {1000.002, 1000}, {1000, 1000}}}, n, n, 0,
            TLabelMethod::Raster},
        // Thinner than a device unit of the finest page: the crossings of
        // the line at half the height.
        {"thin flat sliver", {Rect(0, 0, 1000, 0.001)}, 500, 0.0005, 1e-6, TLabelMethod::Crossings},
        // A frame thinner than a device unit: the line at half the height
        // crosses the outer ring into the hole, so only the widest inside
        // stretch is inside.
        {"thin frame", {Rect(0, 0, 1000, 1000), {Rect(0.01, 0.01, 999.99, 999.99)}}, n, n, 0,
            TLabelMethod::Stretch},
        // A hole left of the middle of a thin ring: the raster and the line
        // both end in it.
        {"thin ring with a slanted hole",
            {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
                {{{0.005, 0.005}, {999.995, 0.005}, {999.995, 999.995}, {0.005, 999.995}, {0.005, 500.1}}}},
            n, n, 0, TLabelMethod::Stretch},
        // Two parts touching at one vertex at the middle height: the
        // middle row and the line both pass through the vertex.
        {"two parts on one ring", {{{0, 0}, {4, 0}, {4, 4}, {8, 4}, {8, 8}, {4, 8}, {4, 4}, {0, 4}}}, n, n, 0,
            TLabelMethod::Stretch},
        // A hole over the outer ring's edges leaves a corner x + y > 15,
        // which no line halfway between two vertex heights reaches; the
        // heights where the rings cross bound the corner.
        {"hole across the edges", {Rect(0, 0, 10, 10), {{{-5, -5}, {20, -5}, {-5, 20}}}}, n, n, 0,
            TLabelMethod::Stretch},
        // Empty holes and holes without an inside are passed over.
        {"empty holes", {Rect(0, 0, 10, 4), {Ring {}, Ring {{5, 2}, {6, 2}}}}, 5, 2, 1e-9,
            TLabelMethod::Raster},
    };
    TAreaLabelSearch search;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TLabelPoint got = search.Place(c.area.Rings());
        EXPECT_TRUE(InsideArea(c.area.outer, c.area.holes, got.Point)) << got.Point.X << " ; " << got.Point.Y;
        EXPECT_TRUE(got.Inside());
        EXPECT_EQ(got.Method, c.method);
        if (!std::isnan(c.x)) {
            EXPECT_NEAR(got.Point.X, c.x, c.tolerance);
            EXPECT_NEAR(got.Point.Y, c.y, c.tolerance);
        }
        // The installed placer gives the same point.
        const TDoubleCoord placed = PlaceAreaLabel(c.area.Rings());
        EXPECT_EQ(placed, got.Point);
    }
    EXPECT_EQ(AreaLabelPlacer(), &AreaLabelSearchPoint);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LabelPlace, CoarsePagesThatMissAreRefined)
{
    // A U with arms a metre wide on a kilometre: on the pages of 500 and
    // 1000 units the left arm is at most a unit wide and its middle falls
    // on its edge; the page of 5000 gives it 5 units.
    Area u {{{0, 0}, {1000, 0}, {1000, 1000}, {999, 1000}, {999, 1}, {1, 1}, {1, 1000}, {0, 1000}}};
    const TLabelPoint got = TAreaLabelSearch().Place(u.Rings());
    EXPECT_EQ(got.Method, TLabelMethod::Raster);
    EXPECT_EQ(got.PageSize, 5000);
    EXPECT_TRUE(InsideArea(u.outer, {}, got.Point));
    EXPECT_NEAR(got.Point.X, 0.5, 0.2);
}

TEST_F(LabelPlace, AreasWithoutAnInsideGetAFinitePoint)
{
    struct Case {
        const char* what;
        Area area;
        TDoubleCoord point;  // NaN: only finite
        TLabelMethod method;
        bool told;  // engine message 8
    };
    const double n = kNaN;
    Case cases[] = {
        {"no vertices", {}, {0, 0}, TLabelMethod::Outside, false},
        {"two vertices", {{{0, 0}, {4, 2}}}, {0, 0.6}, TLabelMethod::Outside, false},
        // No edge off a row: the left edge at 30 % of the height, silently.
        {"no height", {{{0, 5}, {10, 5}, {4, 5}}}, {0, 5}, TLabelMethod::Outside, false},
        // The line's crossings give a point on the boundary: told.
        {"no width", {{{0, 0}, {5, 5}, {10, 10}}}, {5, 5}, TLabelMethod::Outside, true},
        {"one point", {{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, {3, 3}, TLabelMethod::Outside, false},
        // Coordinates that are not numbers: the centre of the finite ones.
        {"NaN vertex", {{{0, 0}, {10, 0}, {n, 5}, {10, 10}, {0, 10}}}, {5, 5}, TLabelMethod::Damaged, true},
        {"NaN in a hole", {Rect(0, 0, 10, 4), {{{1, 1}, {n, n}, {2, 2}}}}, {5, 2}, TLabelMethod::Damaged,
            true},
        {"infinite vertex", {{{0, 0}, {kInf, 0}, {0, 10}}}, {0, 5}, TLabelMethod::Damaged, true},
        {"extent beyond numbers", {{{-1e308, 0}, {1e308, 0}, {0, 10}}}, {0, 5}, TLabelMethod::Damaged, true},
        // Beyond the size the ring tests can work with.
        {"vertex of 1e200", {{{0, 0}, {1e200, 0}, {0, 10}}}, {5e199, 5}, TLabelMethod::Damaged, true},
        {"all NaN", {{{n, n}, {n, n}, {n, n}}}, {0, 0}, TLabelMethod::Damaged, true},
    };
    TAreaLabelSearch search;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_posted.clear();
        const TLabelPoint got = search.Place(c.area.Rings());
        EXPECT_EQ(got.Method, c.method);
        EXPECT_FALSE(got.Inside());
        EXPECT_TRUE(std::isfinite(got.Point.X) && std::isfinite(got.Point.Y));
        EXPECT_NEAR(got.Point.X, c.point.X, 1e-9);
        EXPECT_NEAR(got.Point.Y, c.point.Y, 1e-9);
        const std::vector<Posted> posted = Messages();
        ASSERT_EQ(posted.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(posted[0].number, tm_AddToProtocol);
            EXPECT_EQ(posted[0].text,
                QStringLiteral("Chyba umístění pop.bodu u plochy \r\n%1 ; %2")
                    .arg(QString::number(c.point.X, 'g', 15), QString::number(c.point.Y, 'g', 15)));
        }
    }
    // The same search still places a good area after the damaged ones.
    Area square {Rect(0, 0, 10, 4)};
    EXPECT_EQ(search.Place(square.Rings()).Point, (TDoubleCoord {5, 2}));
}

TEST_F(LabelPlace, TheScanTakesTheWidestRunOfTheMiddleRow)
{
    auto list = [](std::vector<std::vector<TPoint>> rings) {
        TPolygonList l;
        for (auto& r : rings) l.Add(TIntegerPolygon {std::move(r)});
        return l;
    };
    struct Case {
        const char* what;
        TPolygonList list;
        int edges, lowest;
        TPoint point;
    };
    Case cases[] = {
        {"nothing", list({}), 0, 10000, {0, 0}},
        {"only rows", list({{{0, 5}, {10, 5}, {3, 5}}}), 0, 5, {0, 0}},
        {"rectangle", list({{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}), 2, 0, {5, 3}},
        // The left side passes straight through (0, 5): its two edges share
        // that row once, so the row holds two crossings, not three.
        {"vertex passed through", list({{{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}}}), 3, 0, {5, 5}},
        // Runs 0..4 and 6..10 beside the hole: equally wide, the left one.
        {"hole in the middle", list({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 2}, {6, 2}, {6, 8}, {4, 8}}}),
            4, 0, {2, 5}},
        {"wider right run", list({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {4, 2}, {4, 8}, {2, 8}}}), 4,
            0, {7, 5}},
        // A triangle: the slanted edges step by their slope down to row 10.
        {"triangle", list({{{10, 0}, {20, 20}, {0, 20}}}), 2, 0, {10, 10}},
        // The lowest row starts at 10000, the largest of the finest page:
        // rings below it give a row without a run.
        {"points beyond the page", list({{{0, 20000}, {10, 20000}, {10, 20010}, {0, 20010}}}), 2, 10000,
            {0, 0}},
    };
    TAnalArea scan;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        int edges = -1, lowest = -1;
        scan.UvodniZpracovaniPolyHranice(c.list, edges, lowest);
        EXPECT_EQ(edges, c.edges);
        EXPECT_EQ(lowest, c.lowest);
        const TPoint p = scan.FindCentroid(c.list);
        EXPECT_EQ(p.X, c.point.X);
        EXPECT_EQ(p.Y, c.point.Y);
    }
}

TEST_F(LabelPlace, TheAnalysisPageIsASquareAtTwoHundredUnitsAnInch)
{
    TAnalDevice device;
    device.SetPageSize(100);
    device.SetupPage();
    EXPECT_EQ(device.PageSize(), 500);
    EXPECT_EQ(device.Page()->Rect(), (TRect {0, 0, 500, 500}));
    EXPECT_EQ(device.Page()->ClipRegion(), (TRect {0, 0, 500, 500}));
    EXPECT_DOUBLE_EQ(device.Page()->HRes() * 0.0254, 200);
    // A rectangle twice as wide as high fills the page's width, centred.
    device.ChangeProjectionByRect({100, 200, 300, 300});
    EXPECT_EQ(device.DevicePoint({100, 250}).X, 0);
    EXPECT_EQ(device.DevicePoint({300, 250}).X, 500);
    EXPECT_EQ(device.DevicePoint({200, 300}).Y, 125);
    EXPECT_EQ(device.DevicePoint({200, 200}).Y, 375);
    EXPECT_NEAR(device.ModelPoint({250, 250}).X, 200, 1e-9);
    EXPECT_NEAR(device.ModelPoint({250, 250}).Y, 250, 1e-9);
    device.SetPageSize(10000);
    device.SetupPage();
    device.ChangeProjectionByRect({100, 200, 300, 300});
    EXPECT_EQ(device.DevicePoint({300, 250}).X, 10000);
}

TAreaElement* NewArea(const Ring& ring)
{
    auto* a = new TAreaElement();
    for (const TDoubleCoord& c : ring) a->AddXY(c.X, c.Y);
    a->RecalculateRect();
    return a;
}

TEST_F(LabelPlace, ThePlacerSetsTheReferencePointOnly)
{
    // A frame with a thin border: its hole holds the rectangle's centre.
    std::unique_ptr<TAreaElement> area(NewArea(Rect(0, 0, 1000, 1000)));
    area->AddHole(NewArea(Rect(0.01, 0.01, 999.99, 999.99)));
    const TDoubleRect rect = area->DoubleRect();
    const std::vector<TDoubleCoord> before(area->CoordsView().begin(), area->CoordsView().end());
    TAreaPointPlacer placer;
    placer.SetInput(area.get());
    placer.DoIt();
    EXPECT_EQ(placer.Output(), area.get());
    EXPECT_EQ(placer.LastPoint().Method, TLabelMethod::Stretch);
    EXPECT_TRUE(area->XYIsInside(area->AbsRefX(), area->AbsRefY()));
    EXPECT_NEAR(area->AbsRefX(), placer.LastPoint().Point.X, 1e-9);
    EXPECT_NEAR(area->AbsRefY(), placer.LastPoint().Point.Y, 1e-9);
    EXPECT_EQ(area->DoubleRect(), rect);
    EXPECT_TRUE(
        std::equal(before.begin(), before.end(), area->CoordsView().begin(), area->CoordsView().end()));

    // A multi-area: in its larger part.
    TMultiAreaElement multi;
    multi.AddAndUpdateRect(NewArea(Rect(0, 0, 1, 1)));
    multi.AddAndUpdateRect(NewArea({{3, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {6, 2}, {6, 10}, {3, 10}}));
    placer.SetInput(&multi);
    placer.DoIt();
    EXPECT_TRUE(multi.GetAreaElement(1)->XYIsInside(multi.AbsRefX(), multi.AbsRefY()))
        << multi.AbsRefX() << " ; " << multi.AbsRefY();

    // Anything but an area passes through untouched.
    TOwnerEntity other;
    placer.SetInput(&other);
    placer.DoIt();
    EXPECT_EQ(placer.Output(), &other);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(LabelPlace, TheWalkerPlacesEveryAreaOfATree)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    TOwnerEntity root;
    auto* layer = new TOwnerEntity();
    root.AddElement(layer);
    TAreaElement* u = NewArea({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {3, 2}, {3, 10}, {0, 10}});
    layer->AddElement(u);
    auto* multi = new TMultiAreaElement();
    TAreaElement* left = NewArea(Rect(0, 0, 1, 1));
    TAreaElement* right = NewArea(Rect(3, 0, 5, 2));
    multi->AddAndUpdateRect(left);
    multi->AddAndUpdateRect(right);
    root.AddElement(multi);
    auto* line = new TPolyLineElement();
    line->AddXY(0, 0);
    line->AddXY(5, 5);
    root.AddElement(line);

    TMultiAreaPointPlacer walker;
    walker.SetInput(&root);
    walker.DoIt();
    // The U and both parts; not the multi-area itself.
    EXPECT_EQ(walker.ProcessAreaCount(), 3);
    EXPECT_EQ(walker.PointPlacer(), nullptr);
    for (TAreaElement* a : {u, left, right}) EXPECT_TRUE(a->XYIsInside(a->AbsRefX(), a->AbsRefY()));
    EXPECT_NEAR(u->AbsRefX(), 1.5, 0.03);
    EXPECT_EQ(ui.waitCursorDepth(), 0);

    // Not an entity: nothing happens.
    T2DCoordinate point(1, 1);
    walker.SetInput(&point);
    walker.DoIt();
    EXPECT_EQ(walker.ProcessAreaCount(), 3);
}

}  // namespace
