// Area layers rebuilt from lines.
#include "gis/processing/analysis/arearebuild.h"

#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geomstrings.h"
#include "gis/processing/analysis/analysis_test.h"

#include <map>

namespace {

using namespace analysistest;

// A line layer of Orvik lines.
struct TLines {
    TPolyLineCollection layer;
    void Add(const TRing& coords)
    {
        // The lines are made on the heap while the layer is a plain member, so the destructor
        // below has to free them.
        auto* e = new TOrvikLineElement();
        e->SetGeometry(Line(coords));
        layer.AddAndUpdateRect(e);
    }
    // Two squares side by side, the middle line at x = middle.
    void TwoSquares(double middle = 10)
    {
        // Three polylines meet at the nodes (middle, 0) and (middle, 10): the left border, the
        // shared line and the right border. The areas come to middle * 10 and (20 - middle) * 10,
        // so 100 and 100 by default, or 120 and 80 for middle = 12.
        Add({{middle, 0}, {0, 0}, {0, 10}, {middle, 10}});
        Add({{middle, 10}, {middle, 0}});
        Add({{middle, 0}, {20, 0}, {20, 10}, {middle, 10}});
    }
    ~TLines() { layer.FreeAll(); }
};

// An area bounded by one closed polyline.
TPolyLineAreaElement* PolyArea(const TRing& ring, double rx, double ry)
{
    // The first point is repeated at the end to close the polyline, so four corners give five
    // points. The ring must not be empty.
    TRing closed = ring;
    closed.push_back(ring[0]);
    auto* a = new TPolyLineAreaElement();
    a->AddPolyLine(Line(closed), true);
    a->RecalculateRect();
    a->SetAbsRefX(rx);
    a->SetAbsRefY(ry);
    return a;
}

double AreaOf(TGeometryElement* e)
{
    auto* a = dynamic_cast<TAreaElement*>(e->GetGeometry());
    // The value -1 stands for an element without an area and cannot be mistaken for one of the
    // sizes expected in these tests.
    return a ? a->Area() : -1;
}

class AreaRebuild : public Fixture { };

TEST_F(AreaRebuild, ReconstructionGivesEachElementTheNewAreaAtItsReferencePoint)
{
    TLines lines;
    lines.TwoSquares(12);  // the middle line was moved from 10 to 12
    TLayer areas;
    // The reference points decide the outcome: (5, 5) lies left of the moved line at 12 and (15,
    // 5) right of it, while (45, 5) is in neither new area. The last element has no geometry at
    // all.
    TGeometryElement* left = areas.Add(Area(Box(0, 0, 10, 10), 5, 5), QStringLiteral("left"));
    TGeometryElement* right = areas.Add(Area(Box(10, 0, 20, 10), 15, 5), QStringLiteral("right"));
    TGeometryElement* lost = areas.Add(Area(Box(40, 0, 50, 10), 45, 5), QStringLiteral("lost"));
    TGeometryElement* bare = areas.Add(nullptr, QStringLiteral("bare"));
    TAreaLayerReconstruction tool;
    tool.SetLines(&lines.layer);
    tool.SetAreas(areas.get());
    tool.DoIt();
    // The tool posts its protocol entries instead of writing them directly, so they have to be
    // delivered before logged is compared.
    DrainEngineMessages();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_NEAR(AreaOf(left), 120, 1e-9);
    EXPECT_NEAR(AreaOf(right), 80, 1e-9);
    // The old geometry was replaced, not just resized: the builder's areas are bounded by
    // polylines.
    EXPECT_TRUE(dynamic_cast<TPolyLineAreaElement*>(left->GetGeometry()));
    // The new area keeps the old reference point.
    EXPECT_EQ(left->GetGeometry()->X(), 5);
    EXPECT_EQ(right->GetGeometry()->Y(), 5);
    // No new area was found, so the old 10 by 10 square is still there.
    EXPECT_NEAR(AreaOf(lost), 100, 1e-9);
    EXPECT_TRUE(bare->NoGeometry());
    // Only the element whose search failed is logged. The bare one is passed over before a search
    // is made.
    EXPECT_EQ(logged, QStringList(QStringLiteral("NewArea lost: lost")));
}

TEST_F(AreaRebuild, TwoElementsInOneNewAreaAndAMultiArea)
{
    TLines lines;
    lines.TwoSquares();
    TLayer areas;
    // Both reference points, (2, 5) and (8, 5), fall into the same new area, the left square from
    // 0 to 10.
    TGeometryElement* first = areas.Add(Area(Box(0, 0, 5, 10), 2, 5), QStringLiteral("first"));
    TGeometryElement* second = areas.Add(Area(Box(5, 0, 10, 10), 8, 5), QStringLiteral("second"));
    auto* multi = new TMultiAreaElement();
    // This part's point lies in the right square, so the small 2 by 2 part is to be replaced by
    // the whole square of 100.
    multi->AddAndUpdateRect(Area(Box(12, 0, 14, 2), 13, 1));
    multi->AddAndUpdateRect(Area(Box(30, 0, 32, 2), 31, 1));  // in no new area
    TGeometryElement* parts = areas.Add(multi, QStringLiteral("parts"));
    TAreaLayerReconstruction tool;
    tool.SetLines(&lines.layer);
    tool.SetAreas(areas.get());
    tool.DoIt();
    DrainEngineMessages();
    // The first in layer order takes the area; the second loses its part
    // and moves the area's reference point to its own.
    EXPECT_NEAR(AreaOf(first), 100, 1e-9);
    EXPECT_TRUE(second->NoGeometry());
    EXPECT_EQ(first->GetGeometry()->X(), 8);
    // The multi-area: the part at (13, 1) replaced, the other kept.
    ASSERT_EQ(parts->GetGeometry(), multi);
    ASSERT_EQ(multi->Count(), 2);
    // The new area is appended behind the part that stayed, so the order of the parts changes.
    // Summing makes the check independent of it: 100 for the new square and 2 * 2 = 4 for the old
    // part.
    double sum = 0;
    for (int i = 0; i < multi->Count(); ++i) sum += multi->GetAreaElement(i)->Area();
    EXPECT_NEAR(sum, 100 + 4, 1e-9);
    // One entry, for the part at (31, 1). The element that came second is not logged, because its
    // search did find an area, only one already given away.
    EXPECT_EQ(logged, QStringList(QStringLiteral("NewArea lost: parts")));
}

TEST_F(AreaRebuild, ReconstructionNeedsBothLayersAndMapObjects)
{
    TLines lines, none;
    lines.TwoSquares();
    TLayer areas, empty;
    areas.Add(Area(Box(0, 0, 10, 10)));
    // One layer is empty in each pair, so each run stops at its own check and gives one message.
    for (auto [l, a] :
        {std::pair<TEntity*, TEntity*> {&none.layer, areas.get()}, {&lines.layer, empty.get()}}) {
        TAreaLayerReconstruction tool;
        tool.SetLines(l);
        tool.SetAreas(a);
        tool.DoIt();
    }
    TLayer wrong;
    // The area is put into the layer directly, without an element around it, so the first type
    // check in the loop fails.
    wrong.layer->AddElement(Area(Box(0, 0, 10, 10)));
    TLayer lineObjects;
    // Here the element is of the right kind but its geometry is a line, which leads to the second
    // type check.
    lineObjects.Add(Line({{1, 1}, {2, 2}}));
    // These checks come after the building step, so the lines must be good enough to yield areas;
    // otherwise the tool would return before giving a message.
    for (TEntity* a : {wrong.get(), lineObjects.get()}) {
        TAreaLayerReconstruction tool;
        tool.SetLines(&lines.layer);
        tool.SetAreas(a);
        tool.DoIt();
    }
    // The messages are compared in the order of the four runs.
    EXPECT_EQ(Messages(),
        QStringList({"Rekonstrukce ploch vyžaduje funkčni vrstvu linií",
            "Rekonstrukce ploch vyžaduje funkčni vrstvu ploch",
            "Vrstva ploch neobsahuje Geometry elementy, končíme...",
            "Vrstva ploch neobsahuje plochy jako geometrii, končíme..."}));
}

TEST_F(AreaRebuild, IntegrationGivesLayerTwoPrecedence)
{
    TLayer big, small;
    // The layers' areas are bounded by polylines, which the tool collects.
    big.Add(PolyArea(Box(0, 0, 20, 20), 1, 1), QStringLiteral("big"));
    // The small square lies inside the big one, and its point (7, 7) is within both layers, so
    // only the search order can decide. The next one overlaps nothing and shows that areas found
    // in layer 2 alone are kept.
    small.Add(PolyArea(Box(5, 5, 10, 10), 7, 7), QStringLiteral("small"));
    small.Add(PolyArea(Box(30, 0, 40, 10), 35, 5), QStringLiteral("apart"));
    TIntegrateAreaLayers tool;
    tool.SetAreas1(big.get());
    tool.SetAreas2(small.get());
    tool.DoIt();
    // Set by the tool itself, as neither line layer was given.
    EXPECT_TRUE(tool.NoLines);
    EXPECT_TRUE(Messages().isEmpty());
    auto* out = dynamic_cast<TEntity*>(tool.Output());
    ASSERT_TRUE(out);
    std::map<QString, double> got;
    for (int i = 0; i < out->Count(); ++i) {
        auto* e = dynamic_cast<TGeometryElement*>(out->Get(i));
        ASSERT_TRUE(e);
        // Clones, not the layers' elements.
        EXPECT_NE(e, big.layer->Get(0));
        // Sizes are added up by name, so the check does not depend on the order of the output or
        // on how many areas one source element gets.
        got[e->GetName()] += AreaOf(e);
    }
    const std::map<QString, double> expected = {{"big", 400 - 25}, {"small", 25}, {"apart", 100}};
    // The count has to be compared before the loop, because got[name] would insert a missing name
    // and change the size.
    EXPECT_EQ(got.size(), expected.size());
    for (auto& [name, area] : expected) EXPECT_NEAR(got[name], area, 1e-9) << name.toStdString();
    EXPECT_EQ(tool.Comment, QStringLiteral("Area layers integration"));
}

TEST_F(AreaRebuild, IntegrationChecksItsLayers)
{
    TLayer a, empty;
    a.Add(Area(Box(0, 0, 1, 1)));
    // Left empty on purpose of the check: a line layer counts as given when it is set, so the two
    // last cases fail for the missing partner and not for its content.
    TPolyLineCollection lines;
    struct Case {
        TEntity *a1, *a2, *l1, *l2;
        const char* message;
    } cases[] = {
        {empty.get(), a.get(), nullptr, nullptr, "I Areas1 chybí nebo je prázdná!"},
        {a.get(), nullptr, nullptr, nullptr, "I Areas2 chybí nebo je prázdná!"},
        {a.get(), a.get(), &lines, nullptr, "I Lines chybí nebo je prázdná!"},
        {a.get(), a.get(), nullptr, &lines, "I Lines chybí nebo je prázdná!"},
    };
    for (const Case& c : cases) {
        // The recorded messages are shared by the cases, so they are cleared to compare just one
        // run's message.
        ui.clear();
        TIntegrateAreaLayers tool;
        tool.Comment = QStringLiteral("I");
        tool.SetAreas1(c.a1);
        tool.SetAreas2(c.a2);
        tool.SetLines1(c.l1);
        tool.SetLines2(c.l2);
        tool.DoIt();
        EXPECT_EQ(Messages(), QStringList(QString::fromUtf8(c.message)));
        auto* out = dynamic_cast<TEntity*>(tool.Output());
        // Even a refused run leaves an output entity, since it is made before the layers are
        // checked.
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Count(), 0);
    }
}

TEST_F(AreaRebuild, AreasFromLinesAndLabelPoints)
{
    TLines lines;
    lines.TwoSquares();
    TPolyLineCollection points;
    auto point = [&](double x, double y, qint16 kind) {
        auto* p = new TOrvikPointElement();
        p->SetGeometry(Point(x, y));
        p->Druh = kind;
        points.AddElement(p);
    };
    point(2, 2, 7);
    point(8, 8, 9);  // the same area: nothing more
    point(15, 5, 11);
    point(50, 50, 13);  // in no area
    // Both runs use the same lines and points, so the first must leave them fit for the second.
    for (bool noLines : {false, true}) {
        SCOPED_TRACE(noLines);
        TCreateAreasFromLinesAndPoints tool;
        tool.SetInput(&lines.layer);
        tool.SetPointsEntity(&points);
        tool.AreaClassName = QStringLiteral("TOrvikAreaElement");
        tool.NoLines = noLines;
        // The list is made by this first read; the entry has to be in it before DoIt copies the
        // attributes.
        tool.TransferModel()->SetNextNameIsValue(QStringLiteral("Druh=Druh"));
        tool.DoIt();
        EXPECT_EQ(tool.Error, 0);
        auto* out = dynamic_cast<TEntity*>(tool.Output());
        ASSERT_TRUE(out);
        // Four points give two elements: one point shares an area with an earlier one, and one
        // lies outside.
        ASSERT_EQ(out->Count(), 2);
        // The output follows the order of the points, so the kinds 7 and 11 belong to the first
        // and the third point.
        auto* a = dynamic_cast<TOrvikAreaElement*>(out->Get(0));
        auto* b = dynamic_cast<TOrvikAreaElement*>(out->Get(1));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Druh, 7);
        EXPECT_EQ(b->Druh, 11);
        EXPECT_NEAR(AreaOf(a), 100, 1e-9);
        EXPECT_EQ(a->GetGeometry()->X(), 2);
        // The exact class is compared, because a polyline area is also a TAreaElement and a cast
        // would not tell the two apart.
        EXPECT_EQ(&a->GetGeometry()->ClassType(),
            noLines ? &TAreaElement::StaticClass() : &TPolyLineAreaElement::StaticClass());
        EXPECT_EQ(tool.Lines(), &lines.layer);
    }
    points.FreeAll();
}

TEST_F(AreaRebuild, AreasFromLinesAndPointsTellWhereTheyStopped)
{
    TLines lines, none;
    lines.TwoSquares();
    TPolyLineCollection points, noPoints;
    auto* p = new TOrvikPointElement();
    p->SetGeometry(Point(2, 2));
    points.AddElement(p);
    TOwnerElement notEntity;
    // Each failing row has valid values for the checks that come before its own, so the code it
    // expects can only come from the check it is meant for.
    struct Case {
        TElement* input;
        TEntity* points;
        const char* cls;
        TElement* output;
        int error;
    } cases[] = {
        {nullptr, &points, "TOrvikAreaElement", nullptr, 1},
        {&none.layer, &points, "TOrvikAreaElement", nullptr, 1},
        {&lines.layer, &noPoints, "TOrvikAreaElement", nullptr, 2},
        {&lines.layer, &points, "TNoSuchClass", nullptr, 3},
        {&lines.layer, &points, "TPolyLineElement", nullptr, 3},
        {&lines.layer, &points, "TOrvikAreaElement", &notEntity, 4},
        {&lines.layer, &points, "TOrvikAreaElement", nullptr, 0},
    };
    // A new tool for each row keeps the error code and the output of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TCreateAreasFromLinesAndPoints tool;
        tool.SetInput(c.input);
        tool.SetPointsEntity(c.points);
        tool.AreaClassName = QString::fromUtf8(c.cls);
        tool.SetOutput(c.output);
        tool.DoIt();
        EXPECT_EQ(tool.Error, c.error);
    }
    points.FreeAll();
}

}  // namespace
