#pragma once
// What the tests of the map model share: the registered classes, a world
// whose object model holds what a test puts there, and the engine messages
// posted meanwhile, recorded by number and text.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/mapmodel/registration.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class MapModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterMapModelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            auto* text = dynamic_cast<TKavraTextMessage*>(m);
            posted.emplace_back(m->Message, text ? text->Text : QString());
            handled = true;
            delete m;
        });
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetApplicationMessageHook(nullptr);
        world.reset();
    }
    // Delivers what waits and answers the messages recorded so far.
    const std::vector<std::pair<int, QString>>& Posted()
    {
        DrainEngineMessages();
        return posted;
    }
    // An entity of that name in the object model.
    TOwnerEntity* ModelEntity(const QString& name)
    {
        auto* e = new TOwnerEntity();
        e->SetName(name);
        world->ObjectModel()->AddElement(e);
        return e;
    }

    std::unique_ptr<TWorld> world;
    std::vector<std::pair<int, QString>> posted;
};
