// The snap tool puts a point onto the nearest vertex of the lines around
// it, or else onto the nearest point of their segments, never onto the
// line being edited; the pick-up walkers find the first shape of their kind
// under a point.
#include "gis/tools/edit/snapping.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/tools/edit/registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The rectangle is computed here because the trees file a line by it; SetCoords alone is not
// relied on for that.
TPolyLineElement* Line(std::vector<TDoubleCoord> c)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(std::move(c));
    l->RecalculateRect();
    return l;
}

// An axis-parallel square with (x, y) as its lower left corner. The ring is closed: the fifth
// coordinate repeats the first.
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    return a;
}

// Three lines in two trees. In the first, a is an L of three vertices, so index 1 is its only
// inner one, and b has two vertices and so nothing but ends. In the second, c is reached through
// its map object.
class Snapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes must be registered before a test can create the tool by its name or set its
        // properties as strings.
        RegisterCoreClasses();
        RegisterEditToolClasses();
        frameQT = std::make_unique<TRectEntityQTree>();
        snapQT = std::make_unique<TRectEntityQTree>();
        a = Line({{0, 0}, {10, 0}, {10, 10}});
        b = Line({{20, 0}, {30, 0}});
        frameQT->Extend(a);
        frameQT->Extend(b);
        // A line held by a map object, in the second tree.
        c = Line({{0, 20}, {10, 20}});
        object = new TGeometryElement();
        object->SetGeometry(c);
        object->Update();
        snapQT->Extend(object);
        snap = std::make_unique<TPointLineSnapTool>();
        snap->SetFrameQT(frameQT.get());
        snap->SetSnapQT(snapQT.get());
        snap->SnapToLine = true;
        snap->SnapToLinePoint = true;
        snap->SnapToLineBody = true;
    }
    // The tool goes first, since it refers to both trees without owning them.
    void TearDown() override
    {
        snap.reset();
        frameQT.reset();
        snapQT.reset();
    }
    std::unique_ptr<TRectEntityQTree> frameQT;
    std::unique_ptr<TRectEntityQTree> snapQT;
    std::unique_ptr<TPointLineSnapTool> snap;
    // Bare pointers kept for comparing with Output; the tests never delete them.
    TPolyLineElement* a = nullptr;
    TPolyLineElement* b = nullptr;
    TPolyLineElement* c = nullptr;
    TGeometryElement* object = nullptr;
};

// One row of the table below. For a vertex the index is that vertex's place in its line, for a
// segment the place of the vertex it starts at. The coordinates sx and sy count only when a snap
// is expected.
struct SnapCase {
    const char* what;
    double x, y, distance;
    bool toPoint, toBody, notEnds, tabuA;
    int status;
    double sx, sy;
    int index;
    bool wasEnd;
    char line;  // 'a', 'b', 'c' or 0 for none
};

TEST_F(Snapping, TakesTheNearestVertexBeforeAnySegmentPointAndNeverTheTabuLine)
{
    // Some rows worked out. From (10.5, 0.2) the vertex (10, 0) is about 0.54 away, within 1. From
    // (5, 0.1) the vertices (0, 0) and (10, 0) are both about 5.001 away, within 6, so the first
    // wins although the segment is only 0.1 away. From (20.5, 0.5) the end (20, 0) is in reach,
    // but NotEnds bars it and the segment gives (20.5, 0). From (10.4, 0.3) the upright segment is
    // 0.4 away and the flat one 0.5, hence index 1.
    const SnapCase cases[] = {
        {"the nearest vertex", 10.5, 0.2, 1, true, true, false, false, 1, 10, 0, 1, false, 'a'},
        {"a vertex in reach beats a nearer segment point; the first of equal ones wins", 5, 0.1, 6, true,
            true, false, false, 1, 0, 0, 0, true, 'a'},
        {"a vertex exactly at the snap distance", 0, -3, 3, true, true, false, false, 1, 0, 0, 0, true, 'a'},
        {"a segment point exactly at the snap distance", 25, 2, 2, true, true, false, false, 2, 25, 0, 0,
            false, 'b'},
        {"no end of a two-vertex line, but its segment", 20.5, 0.5, 1, true, true, true, false, 2, 20.5, 0, 0,
            false, 'b'},
        {"an inner vertex is no end", 10.2, 0.2, 1, true, true, true, false, 1, 10, 0, 1, false, 'a'},
        {"the tabu line gives neither vertex nor segment", 10.5, 0.2, 1, true, true, false, true, 0, 0, 0, -1,
            false, 0},
        {"a map object's line in the second tree", 9.8, 20.3, 1, true, true, false, false, 1, 10, 20, 1, true,
            'c'},
        {"segments only", 10.4, 0.3, 1, false, true, false, false, 2, 10, 0.3, 1, false, 'a'},
        {"vertices only, none in reach", 5, 0.4, 1, true, false, false, false, 0, 0, 0, -1, false, 0},
        {"nothing in reach", 15, 5, 1, true, true, false, false, 0, 0, 0, -1, false, 0},
    };
    // One tool serves all rows, so a row that expects nothing also proves that DoIt clears the
    // last result: the tabu row expects index -1 right after a row that found index 1.
    for (const SnapCase& k : cases) {
        SCOPED_TRACE(k.what);
        snap->X = k.x;
        snap->Y = k.y;
        snap->SnapDistance = k.distance;
        snap->SnapToLinePoint = k.toPoint;
        snap->SnapToLineBody = k.toBody;
        snap->NotEnds = k.notEnds;
        // Set for each row, as the tabu line would otherwise stay in force for the rows after it.
        snap->SetTabuElement(k.tabuA ? a : nullptr);
        snap->DoIt();
        EXPECT_EQ(snap->SnapStatus, k.status);
        EXPECT_EQ(snap->Snapped, k.status != 0);
        EXPECT_EQ(snap->SnapIndex, k.index);
        EXPECT_EQ(snap->WasEnd, k.wasEnd);
        TElement* expected = k.line == 'a' ? a : k.line == 'b' ? b : k.line == 'c' ? c : nullptr;
        EXPECT_EQ(snap->Output(), expected);
        // After a miss the snap coordinates are left unchecked.
        if (k.status != 0) {
            EXPECT_NEAR(snap->SnapX, k.sx, 1e-9);
            EXPECT_NEAR(snap->SnapY, k.sy, 1e-9);
        }
    }
}

TEST_F(Snapping, DoesNothingWithoutTheFirstTreeOrWithoutTheMasterSwitch)
{
    // The point is about 0.22 from the vertex (10, 20) of c, which only the second tree holds.
    // This first snap must succeed, or the misses below would prove nothing.
    snap->X = 10.2;
    snap->Y = 20.1;
    snap->SnapDistance = 1;
    snap->DoIt();
    ASSERT_EQ(snap->SnapStatus, 1);

    // The second tree alone is never searched.
    snap->SetFrameQT(nullptr);
    snap->DoIt();
    EXPECT_FALSE(snap->Snapped);
    EXPECT_EQ(snap->SnapStatus, 0);
    EXPECT_EQ(snap->Output(), nullptr);

    // With the first tree back in place, the master switch is the only thing left that can stop
    // the snap.
    snap->SetFrameQT(frameQT.get());
    snap->SnapToLine = false;
    snap->DoIt();
    EXPECT_EQ(snap->SnapStatus, 0);
    EXPECT_EQ(snap->SnapIndex, -1);

    // A tree freed elsewhere reads as none.
    snap->SnapToLine = true;
    // Frees the tree while the tool still refers to it, without telling the tool.
    frameQT.reset();
    EXPECT_EQ(snap->FrameQT(), nullptr);
    snap->DoIt();
    EXPECT_EQ(snap->SnapStatus, 0);
}

TEST_F(Snapping, InAngleTakesOnlyWhatLiesAlongTheRay)
{
    // Angles are in radians, counted from the X axis, so minus half pi points down. In the first
    // row the nearest vertices are more than 5 away, out of reach of 3, which leaves the segment.
    // In the second the vertex (10, 0) lies about 0.05 off the ray's direction, inside the
    // tolerance of 0.2.
    struct {
        const char* what;
        double x, y, angle;
        int status;
        double sx, sy;
    } cases[] = {
        // Down from above the line's first segment: the crossing of the ray.
        {"a segment crossed by the ray", 5, 1, -std::numbers::pi / 2, 2, 5, 0},
        {"a vertex on the ray", 10.05, 1, -std::numbers::pi / 2, 1, 10, 0},
        // Up from the same point: the vertex lies behind, the vertical
        // segment runs along the ray and is never crossed.
        {"a vertex behind the ray", 10, 1, std::numbers::pi / 2, 0, 0, 0},
    };
    snap->SnapInAngle = true;
    snap->AngleTolerance = 0.2;
    snap->SnapDistance = 3;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        snap->X = k.x;
        snap->Y = k.y;
        snap->Angle = k.angle;
        snap->DoIt();
        // With a snap distance of 3 the ray ends 4.5 from the point, so in the first row it runs
        // from (5, 1) to (5, -3.5).
        EXPECT_NEAR(snap->Xa, k.x + 4.5 * std::cos(k.angle), 1e-9);
        EXPECT_NEAR(snap->Ya, k.y + 4.5 * std::sin(k.angle), 1e-9);
        EXPECT_EQ(snap->SnapStatus, k.status);
        if (k.status) {
            EXPECT_NEAR(snap->SnapX, k.sx, 1e-9);
            EXPECT_NEAR(snap->SnapY, k.sy, 1e-9);
        }
    }
}

TEST_F(Snapping, TheCandidatesAreEachLineOnceAndTheToolWorksByName)
{
    // A long line filed in many leaves is still one candidate.
    for (int i = 0; i < 200; ++i) frameQT->Extend(Line({{double(i), 50}, {double(i) + 0.5, 50.5}}));
    auto* longLine = Line({{-100, 49}, {400, 49}});
    frameQT->Extend(longLine);
    // The long line passes 0.2 below the point, but the vertex (100, 50) of a short line is 0.8
    // away and within 2, so the vertex is taken.
    snap->X = 100;
    snap->Y = 49.2;
    snap->SnapDistance = 2;
    snap->DoIt();
    // Counted by identity over the candidates of the search just made; a line met in several
    // leaves must not be listed again.
    int seen = 0;
    for (int i = 0; i < snap->SnapLines()->Count(); ++i)
        if (snap->SnapLines()->Get(i) == longLine) ++seen;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(snap->SnapStatus, 1);
    EXPECT_NEAR(snap->SnapX, 100, 1e-9);
    EXPECT_NEAR(snap->SnapY, 50, 1e-9);

    // Scripts reach the tool this way: created by class name, with its properties set from
    // strings.
    std::unique_ptr<TElement> byName(CreateRegisteredElement(QStringLiteral("TPointLineSnapTool")));
    ASSERT_NE(dynamic_cast<TPointLineSnapTool*>(byName.get()), nullptr);
    byName->SetPropertyStringByName(QStringLiteral("SnapDistance"), QStringLiteral("2.5"));
    byName->SetPropertyStringByName(QStringLiteral("NotEnds"), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(static_cast<TPointLineSnapTool*>(byName.get())->SnapDistance, 2.5);
    EXPECT_TRUE(static_cast<TPointLineSnapTool*>(byName.get())->NotEnds);
}

// ---------------------------------------------------------------- pick-up

class PickUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterEditToolClasses();
        // A layer is a rect entity, as the map's collections are.
        layer = std::make_unique<TRectEntity>();
        // The shapes lie apart except for the point, which sits 0.5 above the line, so that one
        // click with a tolerance of 0.6 reaches both.
        line = Line({{0, 0}, {10, 0}});
        lineObject = new TGeometryElement();
        lineObject->SetGeometry(line);
        layer->AddElement(lineObject);
        point = new TPointElement();
        point->SetMinX(5);
        point->SetMinY(0.5);
        layer->AddElement(point);
        area = Square(0, -10, 10);
        layer->AddElement(area);
        multi = new TMultiAreaElement();
        first = Square(20, 0, 5);
        second = Square(30, 0, 5);
        multi->AddElement(first);
        multi->AddElement(second);
        // Done after both parts are in, so that the rectangle can span them, from x = 20 to x =
        // 35.
        multi->RecalculateRect();
        layer->AddElement(multi);
    }
    // Runs one walk over the layer and hands the walker back, so that a test can read its result
    // in the same expression.
    template <class W> W* Walk(W& w, double x, double y, double tolerance)
    {
        w.SetInput(layer.get());
        w.X = x;
        w.Y = y;
        w.Tolerance = tolerance;
        w.DoIt();
        return &w;
    }
    std::unique_ptr<TRectEntity> layer;
    TPolyLineElement* line = nullptr;
    TGeometryElement* lineObject = nullptr;
    TPointElement* point = nullptr;
    TAreaElement* area = nullptr;
    TMultiAreaElement* multi = nullptr;
    TAreaElement* first = nullptr;
    TAreaElement* second = nullptr;
};

TEST_F(PickUp, EachWalkerFindsTheFirstShapeOfItsKindAndLeavesTheVerticesCompact)
{
    // The point lies on the line: each walker answers its own kind.
    TPickUpPointElement points;
    EXPECT_EQ(Walk(points, 5, 0.5, 0.6)->Output(), point);
    EXPECT_TRUE(points.Found);
    TPickUpPolyLineElement lines;
    EXPECT_EQ(Walk(lines, 5, 0.5, 0.6)->Output(), line);
    TPickUpAreaElement areas;
    EXPECT_EQ(Walk(areas, 5, -5, 0.1)->Output(), area);
    EXPECT_FALSE(areas.Multi);
    EXPECT_EQ(areas.MultiElement(), nullptr);
    // The second part of a multi-area is what is found.
    Walk(areas, 32, 2, 0.1);
    // The point (32, 2) lies in the second square, x from 30 to 35. Output is that part, and the
    // multi-area is given only by MultiElement.
    EXPECT_TRUE(areas.Found);
    EXPECT_TRUE(areas.Multi);
    EXPECT_EQ(areas.Output(), second);
    EXPECT_EQ(areas.MultiElement(), multi);
    // A miss clears what the last walk found.
    Walk(areas, 100, 100, 0.1);
    EXPECT_FALSE(areas.Found);
    EXPECT_FALSE(areas.Multi);
    EXPECT_EQ(areas.MultiElement(), nullptr);
    // The base walker tests nothing.
    TPickUpGeometry base;
    // The same point and tolerance at which the point and line walkers above each had a hit.
    EXPECT_FALSE(Walk(base, 5, 0.5, 0.6)->Found);
    // Walking never turned a shape's vertices into elements.
    EXPECT_TRUE(line->IsCompact());
    EXPECT_TRUE(area->IsCompact());
    EXPECT_TRUE(second->IsCompact());
}

TEST_F(PickUp, TheMapObjectWalkerMatchesItsClassExactly)
{
    auto* property = new TPropertyGeometryElement();
    property->SetGeometry(Line({{0, 5}, {10, 5}}));
    layer->AddElement(property);
    TPickUpGeometryElement objects;
    // The click is always at x = 5 with a tolerance of 0.2, so y = 0.1 reaches only the object on
    // the line at y = 0 and y = 5 only the one added here. A null found means that the object
    // under the point is of another class than the one named.
    struct {
        const char* className;
        double y;
        TElement* found;
        QString readBack;
    } cases[] = {
        {"", 0.1, lineObject, QString()},
        {"", 5, property, QString()},
        {"TGeometryElement", 5, nullptr, QStringLiteral("TGeometryElement")},
        {"TPropertyGeometryElement", 5, property, QStringLiteral("TPropertyGeometryElement")},
        {"TPropertyGeometryElement", 0.1, nullptr, QStringLiteral("TPropertyGeometryElement")},
        // An unknown class name means any map object.
        {"TNoSuchClass", 5, property, QString()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.className);
        // Set through the string property, which covers its registration as well as the lookup of
        // the class.
        objects.SetPropertyStringByName(QStringLiteral("ElementClassName"), QString::fromLatin1(k.className));
        EXPECT_EQ(objects.ElementClassName(), k.readBack);
        Walk(objects, 5, k.y, 0.2);
        EXPECT_EQ(objects.Found, k.found != nullptr);
        EXPECT_EQ(objects.Found ? objects.Output() : nullptr, k.found);
    }
}

}  // namespace
