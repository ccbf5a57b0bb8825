#pragma once
// What the tests of the sheet classes share: the registered classes, a
// world whose object model holds what a test puts there, and a headless
// user-interaction service that answers from the test's script.
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/views/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterViewClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scoped = std::make_unique<dx::ui::ScopedUi>(ui);
    }
    void TearDown() override
    {
        scoped.reset();
        DrainEngineMessages();
        world.reset();
    }

    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scoped;
    std::unique_ptr<TWorld> world;
};
