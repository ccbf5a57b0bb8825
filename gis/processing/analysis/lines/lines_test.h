/*
 * Draws small line layers for a test case and gives it a world and a user interface to run the
 * tools in. The drawing helpers return raw pointers to elements placed in the given layer, so a
 * case can look at them after a tool has run, while node lists are owned by the fixture. Teardown
 * goes from node lists through layers to the interface and the world.
 */
#pragma once
// The fixture of the line tools' tests: the classes registered, a world,
// the headless user interface and small line layers drawn by each case.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/analysis/lines/nodeconnections.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class LineLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterTopologyClasses();
        RegisterExchangeClasses();
        RegisterLineAnalysisClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        layer = std::make_unique<TPolyLineCollection>();
        fixed = std::make_unique<TPolyLineCollection>();
    }
    void TearDown() override
    {
        // Messages are drained while the layers still exist, and again afterwards for whatever
        // their removal posted. Node lists go before the lines their nodes were built on, and the
        // world goes last.
        DrainEngineMessages();
        held.clear();
        layer.reset();
        fixed.reset();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    static TPolyLineElement* Poly(std::vector<TDoubleCoord> c)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        l->RecalculateRect();
        return l;
    }
    // A bare polyline in the layer.
    TPolyLineElement* Line(TRectEntity* into, std::vector<TDoubleCoord> c)
    {
        TPolyLineElement* l = Poly(std::move(c));
        into->AddAndUpdateRect(l);
        return l;
    }
    // An Orvik line of that kind in the layer.
    TOrvikLineElement* Orvik(
        TRectEntity* into, std::vector<TDoubleCoord> c, qint16 druh, quint8 presnost = 0, qint16 symbol = 0)
    {
        auto* e = new TOrvikLineElement();
        e->SetGeometry(Poly(std::move(c)));
        e->Druh = druh;
        e->Presnost = presnost;
        e->Symbol = symbol;
        // The element is brought up to date before it enters the layer, whose own extent is
        // updated on adding.
        e->ResetAndUpdate();
        into->AddAndUpdateRect(e);
        return e;
    }
    // Runs the node search and keeps its list until the case ends.
    TEntity* Nodes(TEntity* input, qint32 connections, bool all = false)
    {
        auto find = std::make_unique<TFindBreakLineConnections>();
        find->ConnectionsNumber = connections;
        find->AllNodes = all;
        find->SetInput(input);
        find->DoIt();
        // DoIt may change the number: it becomes 0 when all nodes are wanted, and otherwise values
        // below 1 become 1.
        lastConnections = find->ConnectionsNumber;
        auto* out = dynamic_cast<TEntity*>(find->Output());
        if (out) held.emplace_back(out);
        return out;
    }
    static std::vector<TDoubleCoord> Coords(TPolyElement* l)
    {
        // Copied, so the result stays usable after the line changes or is freed.
        const auto v = l->CoordsView();
        return {v.begin(), v.end()};
    }

    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    std::unique_ptr<TPolyLineCollection> layer;
    std::unique_ptr<TPolyLineCollection> fixed;
    std::vector<std::unique_ptr<TElement>> held;
    qint32 lastConnections = 0;
};
