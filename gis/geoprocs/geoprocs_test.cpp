// The plane-geometry procedures: distances and directions, hit tests, the
// direction of a line at a point, reversing a line inside the chains it
// belongs to, and the plain area of an area built from lines.
#include "gis/geoprocs/geoprocs.h"

#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geoprocs/geoprocs_test.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

using Ring = std::vector<TDoubleCoord>;

TPolyLineElement* NewLine(const Ring& coords)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& c : coords) line->AddXY(c.X, c.Y);
    line->RecalculateRect();
    return line;
}

TAreaElement* NewArea(const Ring& ring)
{
    auto* a = new TAreaElement();
    for (const TDoubleCoord& c : ring) a->AddXY(c.X, c.Y);
    a->RecalculateRect();
    return a;
}

Ring View(TPolyElement& shape)
{
    const std::span<const TDoubleCoord> v = shape.CoordsView();
    return Ring(v.begin(), v.end());
}

// A ring read from its lowest vertex onwards, so that two readings of one
// course compare equal whatever vertex they start at.
Ring FromLowest(Ring r)
{
    if (r.empty()) return r;
    auto lowest = std::min_element(r.begin(), r.end(),
        [](const TDoubleCoord& a, const TDoubleCoord& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    std::rotate(r.begin(), lowest, r.end());
    return r;
}

class GeometryProcedures : public GeoProcedureTest {
protected:
    double number(const char* className, TElement* input, const QStringList& args)
    {
        return result(className, input, args).toDouble();
    }
};

TEST_F(GeometryProcedures, DistanceAndDirectionOfTwoPoints)
{
    EXPECT_EQ(result("TDistance", nullptr, {"0", "0", "3", "4"}), "5");
    EXPECT_EQ(result("TDistance", nullptr, {"1", "1", "1", "-2"}), "3");
    const struct {
        const char* x2;
        const char* y2;
        double angle;
    } cases[] = {
        {"1", "-1", -kPi / 4},  // not brought into 0..2π
        {"-1", "0", kPi},
        {"0", "-2", 3 * kPi / 2},
        {"0", "0", kPi / 2},  // the same point
        {"0", "5", kPi / 2},
        {"-1", "-1", 5 * kPi / 4},
        {"1", "1", kPi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << " " << c.y2);
        EXPECT_NEAR(number("T_Angle", nullptr, {"0", "0", c.x2, c.y2}), c.angle, 1e-12);
    }
}

TEST_F(GeometryProcedures, LineDirectionAtAPoint)
{
    auto* object = new TGeometryElement();
    world->ObjectModel()->AddElement(object);
    // Up along +Y, then along +X, then back down.
    object->SetGeometry(NewLine({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    const struct {
        const char* x;
        const char* y;
        const char* tolerance;
        double angle;
    } cases[] = {
        {"0.0005", "5", "0.001", kPi},                          // beside the +Y segment
        {"5", "10.0005", "0.001", 5 * kPi / 2},                 // beside the +X segment: 2π + π/2
        {"10.0005", "5", "0.001", kPi / 2 + 3 * kPi / 2},       // the -Y segment
        {"5", "5", "0.001", 0},                                 // far from every segment
        {"0.0005", "5", "0", kPi},                              // a tolerance of 0 is 0.001
        {"0.002", "5", "0", 0},                                 // and no more
        {"0.002", "5", "0.01", kPi}, {"0.0005", "-3", "1", 0},  // the foot must lie on the segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.tolerance);
        EXPECT_NEAR(number("TLineAngleAtXY", object, {c.x, c.y, c.tolerance}), c.angle, 1e-12);
    }
    // The line itself answers the same; what holds no line gives "0".
    EXPECT_NEAR(number("TLineAngleAtXY", object->GetGeometry(), {"0.0005", "5", "0.001"}), kPi, 1e-12);
    auto* areaObject = new TGeometryElement();
    world->ObjectModel()->AddElement(areaObject);
    areaObject->SetGeometry(NewArea({{0, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(result("TLineAngleAtXY", areaObject, {"0.0005", "5", "0.001"}), "0");
    EXPECT_EQ(result("TLineAngleAtXY", nullptr, {"0", "0", "1"}), "0");
    TPolyLineElement* single = NewLine({{0, 0}});
    world->ObjectModel()->AddElement(single);
    EXPECT_EQ(result("TLineAngleAtXY", single, {"0", "0", "1"}), "0");
}

// A line that borders two areas built from lines, and a multi-line it is a
// part of: reversing it turns its flag in each of them, so that each keeps
// its course.
TEST_F(GeometryProcedures, ReversingALineKeepsTheCourseOfEveryChainItBelongsTo)
{
    // The square (0,0)-(10,10) cut by the shared line S from (5,0) to
    // (5,10) into a left and a right area.
    TPolyLineElement* shared = NewLine({{5, 0}, {5, 10}});
    TPolyLineElement* left = NewLine({{5, 10}, {0, 10}, {0, 0}, {5, 0}});
    TPolyLineElement* right = NewLine({{5, 0}, {10, 0}, {10, 10}, {5, 10}});
    TPolyLineElement* tail = NewLine({{5, 10}, {5, 20}});
    auto* leftArea = new TPolyLineAreaElement();
    leftArea->AddPolyLine(shared, true);
    leftArea->AddPolyLine(left, true);
    auto* rightArea = new TPolyLineAreaElement();
    rightArea->AddPolyLine(right, true);
    rightArea->AddPolyLine(shared, false);
    auto* multi = new TMultiPolyLineElement();
    multi->AddPolyLine(shared, true);
    multi->AddPolyLine(tail, true);
    for (TElement* e : std::initializer_list<TElement*> {leftArea, rightArea, multi})
        world->ObjectModel()->AddElement(e);
    const Ring leftBefore = FromLowest(View(*leftArea));
    const Ring rightBefore = FromLowest(View(*rightArea));
    const Ring multiBefore = View(*multi);
    const double leftAreaBefore = leftArea->RealWholeArea();

    auto* object = new TGeometryElement();
    world->ObjectModel()->AddElement(object);
    object->SetGeometry(shared);
    EXPECT_EQ(result("TLineSwapDirection", object), "1");

    EXPECT_EQ(View(*shared), (Ring {{5, 10}, {5, 0}}));
    EXPECT_FALSE(leftArea->GetOrigin(0));
    EXPECT_TRUE(rightArea->GetOrigin(1));
    EXPECT_FALSE(multi->GetOrigin(0));
    EXPECT_TRUE(leftArea->GetOrigin(1));  // the other parts' flags stay
    EXPECT_TRUE(multi->GetOrigin(1));
    EXPECT_EQ(FromLowest(View(*leftArea)), leftBefore);
    EXPECT_EQ(FromLowest(View(*rightArea)), rightBefore);
    EXPECT_EQ(View(*multi), multiBefore);
    EXPECT_DOUBLE_EQ(leftArea->RealWholeArea(), leftAreaBefore);
    // The label point lies on the middle of the line, turned with it.
    EXPECT_DOUBLE_EQ(shared->AbsRefX(), 5);
    EXPECT_DOUBLE_EQ(shared->AbsRefY(), 5);

    // The line given itself, twice: back as it was.
    EXPECT_EQ(result("TLineSwapDirection", shared), "1");
    EXPECT_EQ(View(*shared), (Ring {{5, 0}, {5, 10}}));
    EXPECT_TRUE(leftArea->GetOrigin(0));
    EXPECT_FALSE(rightArea->GetOrigin(1));
    EXPECT_EQ(FromLowest(View(*leftArea)), leftBefore);

    // Nothing that holds no line changes.
    EXPECT_EQ(result("TLineSwapDirection", leftArea), "0");
    EXPECT_EQ(result("TLineSwapDirection", nullptr), "0");
    EXPECT_EQ(FromLowest(View(*leftArea)), leftBefore);
}

TEST_F(GeometryProcedures, ReversingAMultiLineRunsItsWholeCourseBackwards)
{
    TPolyLineElement* a = NewLine({{0, 0}, {1, 0}, {2, 0}});
    TPolyLineElement* b = NewLine({{3, 1}, {2, 0}});  // travelled from its last vertex
    auto* multi = new TMultiPolyLineElement();
    world->ObjectModel()->AddElement(multi);
    multi->AddPolyLine(a, true);
    multi->AddPolyLine(b, false);
    Ring before = View(*multi);
    EXPECT_EQ(result("TLineSwapDirection", multi), "1");
    // The chain's view leaves out the last part's end: compare the parts'
    // vertices travelled in the new order.
    EXPECT_EQ(multi->Get(0), b);
    EXPECT_EQ(multi->Get(1), a);
    EXPECT_TRUE(multi->GetOrigin(0));
    EXPECT_FALSE(multi->GetOrigin(1));
    EXPECT_EQ(View(*a), (Ring {{0, 0}, {1, 0}, {2, 0}}));  // the parts themselves stay
    EXPECT_EQ(View(*multi), (Ring {{3, 1}, {2, 0}, {1, 0}}));
    EXPECT_EQ(before, (Ring {{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(GeometryProcedures, ReversingKeepsVertexElements)
{
    // A line whose vertices were addressed as elements, one of them of
    // another class: the elements change places and stay who they are.
    TPolyLineElement* line = NewLine({{0, 0}, {1, 0}});
    world->ObjectModel()->AddElement(line);
    auto* special = new T3DCoordinate();
    special->SetXY(2, 0);
    special->SetZ(7);
    line->AddElement(special);
    T2DCoordinate* first = line->GetCoordElement(0);
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(line->IsCompact());
    EXPECT_EQ(result("TLineSwapDirection", line), "1");
    EXPECT_EQ(View(*line), (Ring {{2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(line->GetCoordElement(0), special);
    EXPECT_EQ(line->GetCoordElement(2), first);
    EXPECT_EQ(special->GetZ(), 7);
}

TEST_F(GeometryProcedures, HitTestsOfMapObjectsAndShapes)
{
    auto* object = new TGeometryElement();
    world->ObjectModel()->AddElement(object);
    auto* multiArea = new TMultiAreaElement();
    TAreaElement* west = NewArea({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    TAreaElement* east = NewArea({{20, 0}, {20, 10}, {30, 10}, {30, 0}});
    multiArea->AddAndUpdateRect(west);
    multiArea->AddAndUpdateRect(east);
    object->SetGeometry(multiArea);

    const struct {
        TElement* input;
        const char* x;
        const char* y;
        const char* expected;
    } hits[] = {
        {object, "5", "5", "true"}, {object, "25", "5", "true"},
        {object, "15", "5", "false"},  // between the parts
        {multiArea, "25", "5", "true"}, {west, "25", "5", "false"}, {nullptr, "5", "5", "false"},
        {world->ObjectModel(), "5", "5", "false"},  // no shape
    };
    for (const auto& c : hits) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        EXPECT_EQ(result("TIsHitByXY", c.input, {c.x, c.y, "0.1"}), c.expected);
    }

    // The part hit of the map object's shape.
    EXPECT_EQ(call("TGetSimpleGeometryByXY", object, {"25", "5", "0.1"})->Output(), east);
    EXPECT_EQ(call("TGetSimpleGeometryByXY", object, {"5", "5", "0.1"})->Output(), west);
    EXPECT_EQ(call("TGetSimpleGeometryByXY", object, {"15", "5", "0.1"})->Output(), nullptr);
    // Only a map object answers; a shape given itself does not.
    EXPECT_EQ(call("TGetSimpleGeometryByXY", multiArea, {"25", "5", "0.1"})->Output(), nullptr);
}

TEST_F(GeometryProcedures, PlainAreaOfAnAreaBuiltFromLines)
{
    auto* area = new TPolyLineAreaElement();
    world->ObjectModel()->AddElement(area);
    area->AddPolyLine(NewLine({{1, 1}, {5, 1}, {5, 5}}), true);
    area->AddPolyLine(NewLine({{1, 1}, {1, 5}, {5, 5}}), false);
    std::unique_ptr<TTool> tool = call("TGetAreaElement", area);
    std::unique_ptr<TElement> plain(tool->Output());
    auto* copy = dynamic_cast<TAreaElement*>(plain.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->Is<TPolyLineAreaElement>());
    EXPECT_EQ(copy->GetOwnersCount(), 0);
    EXPECT_DOUBLE_EQ(std::abs(copy->RealWholeArea()), 16);
    EXPECT_EQ(View(*copy).size(), 5u);  // the closed ring repeats its first vertex
    // Any other input: nothing, and Output reads none even when set.
    auto* line = NewLine({{0, 0}, {1, 1}});
    world->ObjectModel()->AddElement(line);
    std::unique_ptr<TTool> other = call("TGetAreaElement", line);
    EXPECT_EQ(other->Output(), nullptr);
}

}  // namespace
