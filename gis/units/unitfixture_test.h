#pragma once
// What the tests of the forest-unit model share: the registered classes
// and a world, square areas, and a small tree built by hand.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/units/forestmodel.h"
#include "gis/units/registration.h"
#include "gis/units/userareas.h"

#include <gtest/gtest.h>

#include <memory>

// A square area from (x, y) with that side.
inline TAreaElement* SquareArea(double side, double x = 0, double y = 0)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    return a;
}

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterUnitClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        world.reset();
    }
    std::unique_ptr<TWorld> world;
};
