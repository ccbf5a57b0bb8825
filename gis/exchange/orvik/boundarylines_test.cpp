// The boundary lines of areas made of lines: each line once, found from
// its polyline even when the collection starts empty; plain polygons give
// none.
#include "gis/exchange/orvik/boundarylines.h"

#include "core/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <memory>

namespace boundarylines_test {

// Makes a line element around a new polyline and puts it in the layer. SetGeometry links the two,
// which lets the tool get from the polyline back to its line.
TOrvikLineElement* Line(TPolyLineCollection& layer, std::vector<TDoubleCoord> coords)
{
    auto* g = new TPolyLineElement();
    g->SetCoords(std::move(coords));
    g->RecalculateRect();
    auto* e = new TOrvikLineElement();
    e->SetGeometry(g);
    layer.AddElement(e);
    return e;
}

TEST(BoundaryLines, EachLineOnceAndPlainPolygonsNone)
{
    RegisterCoreClasses();
    RegisterExchangeClasses();
    TPolyLineCollection lineLayer;
    // The shared line is the common side of two squares: with left it closes the one from x 0 to
    // 10, with right the one from x 10 to 20.
    TOrvikLineElement* shared = Line(lineLayer, {{10, 0}, {10, 10}});
    TOrvikLineElement* left = Line(lineLayer, {{10, 10}, {0, 10}, {0, 0}, {10, 0}});
    TOrvikLineElement* right = Line(lineLayer, {{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    TAreaCollection areas;
    // The flag tells whether a line is run from its first vertex; false runs it backwards.
    const auto area = [&](std::initializer_list<std::pair<TOrvikLineElement*, bool>> parts) {
        auto* shape = new TPolyLineAreaElement();
        for (const auto& [line, begin] : parts)
            shape->AddPolyLine(static_cast<TPolyElement*>(line->GetGeometry()), begin);
        auto* e = new TOrvikAreaElement();
        e->SetGeometry(shape);
        areas.AddElement(e);
        return e;
    };
    // Four parts are named but three lines expected: the second area meets the shared line again,
    // finds it in the collection and adds only right.
    area({{shared, true}, {left, true}});
    area({{shared, false}, {right, true}});
    // This shape has vertices of its own and no polylines, so it adds nothing and must not spoil
    // the output of the whole run.
    auto* plain = new TAreaElement();
    plain->SetCoords({{0, 0}, {0, 5}, {5, 5}, {0, 0}});
    auto* polygon = new TOrvikAreaElement();
    polygon->SetGeometry(plain);
    areas.AddElement(polygon);

    TExtractLinesForAreas all;
    all.SetInput(&areas);
    all.DoIt();
    TEntity* lines = all.Lines();
    ASSERT_EQ(all.Output(), lines);
    ASSERT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Get(0), shared);
    EXPECT_EQ(lines->Get(1), left);
    EXPECT_EQ(lines->Get(2), right);

    TExtractBoundaryLinesForArea one;
    one.SetInput(polygon);
    // Run alone, the polygon leaves the output unset; reading Lines afterwards makes an empty
    // collection.
    one.DoIt();
    EXPECT_EQ(one.Output(), nullptr);
    EXPECT_EQ(one.Lines()->Count(), 0);

    TPolyLineCollection none;
    TExtractLinesForAreas empty;
    empty.SetInput(&none);
    empty.DoIt();
    EXPECT_EQ(empty.Lines()->Count(), 0);
}

}  // namespace boundarylines_test
