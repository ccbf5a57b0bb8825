#pragma once
// What the tests of the forest-unit map's tools share: the registered
// classes, a world and a headless user interaction, rectangles, and a row
// of stand groups drawn by detail lines.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/cadastre/forest/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/topology/areabuild.h"
#include "gis/units/forestmodel.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

// A rectangle from (x, y) of that width and height.
inline TAreaElement* RectArea(double x, double y, double w, double h)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + w / 2);
    a->SetAbsRefY(y + h / 2);
    return a;
}

class ForestToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterUnitClasses();
        RegisterCadastreForestClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
    }
    void TearDown() override
    {
        DrainEngineMessages();
        model.FreeAll();
        detail.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    // A detail line from (x1, y1) to (x2, y2) in the layer.
    static TOrvikLineElement* Line(TEntity* layer, double x1, double y1, double x2, double y2)
    {
        auto* shape = new TPolyLineElement();
        shape->SetCoords({{x1, y1}, {x2, y2}});
        shape->RecalculateRect();
        auto* line = new TOrvikLineElement();
        line->SetGeometry(shape);
        layer->AddElement(line);
        return line;
    }

    // Stand groups in a row of 100 m squares from x = 0 (one per stand
    // designation given, stand "a" or "b" of sub-compartment 1A), drawn by
    // the detail lines of their edges, each edge one line; the areas built
    // from the lines are the stand groups' shapes.
    void DrawRow(const std::vector<const char*>& stands)
    {
        const int n = int(stands.size());
        for (int i = 0; i < n; ++i) {
            Line(&detail, 100.0 * i, 0, 100.0 * (i + 1), 0);
            Line(&detail, 100.0 * i, 100, 100.0 * (i + 1), 100);
        }
        for (int i = 0; i <= n; ++i) Line(&detail, 100.0 * i, 0, 100.0 * i, 100);
        for (int i = 0; i < n; ++i)
            groups.push_back(model.CreateSkupina(
                1, 1, 1, QStringLiteral("A"), QString::fromLatin1(stands[i]), QString::number(i + 1)));
        TAreasFromClearLines build;
        build.SetInput(&detail);
        build.DoIt();
        std::unique_ptr<TElement> built(build.Output());
        build.SetOutput(nullptr);
        auto* areas = dynamic_cast<TEntity*>(built.get());
        ASSERT_NE(areas, nullptr);
        ASSERT_EQ(areas->Count(), n);
        for (int i = 0; i < areas->Count(); ++i) {
            auto* area = dynamic_cast<TAreaElement*>(areas->Get(i));
            ASSERT_NE(area, nullptr);
            groups[size_t(area->AbsRefX() / 100.0)]->AddGeometry(area);
        }
    }

    // The detail line of the layer from (x1, y1) to (x2, y2).
    TPolyLineElement* LineAt(double x1, double y1, double x2, double y2)
    {
        for (int i = 0; i < detail.Count(); ++i) {
            auto* shape = dynamic_cast<TPolyLineElement*>(
                static_cast<TOrvikLineElement*>(detail.Get(i))->GetGeometry());
            const auto c = shape->CoordsView();
            if (c.size() == 2 && c[0].X == x1 && c[0].Y == y1 && c[1].X == x2 && c[1].Y == y2) return shape;
        }
        return nullptr;
    }

    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    Tgis_ForestModel model;
    TPolyLineCollection detail;
    std::vector<Tgis_PorostniSkupina*> groups;
};
