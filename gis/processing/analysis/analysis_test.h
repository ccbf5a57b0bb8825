#pragma once
// What the tests of the geometry analysis share: shapes and layers made
// from coordinates, a headless user-interaction service that records the
// messages, and the engine's log texts (message 8) caught as they are
// posted.
#include "core/model/messages.h"
#include "core/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/processing/analysis/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>
#include <vector>

namespace analysistest {

using TRing = std::vector<TDoubleCoord>;

inline TRing Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// A plain area of the ring, its reference point at (rx, ry) or else at the
// centre of its rectangle.
inline TAreaElement* Area(const TRing& ring, double rx = NAN, double ry = NAN)
{
    auto* a = new TAreaElement();
    a->SetCoords(ring);
    a->RecalculateRect();
    a->SetAbsRefX(std::isnan(rx) ? a->CenterX() : rx);
    a->SetAbsRefY(std::isnan(ry) ? a->CenterY() : ry);
    return a;
}

inline TPolyLineElement* Line(const TRing& coords)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(coords);
    l->RecalculateRect();
    l->CalculateLabelProps();
    return l;
}

inline TPointElement* Point(double x, double y)
{
    auto* p = new TPointElement();
    p->SetMinX(x);
    p->SetMinY(y);
    return p;
}

// A map object of the shape, named.
inline TGeometryElement* Object(TGeometry* g, const QString& name = QString())
{
    auto* e = new TPropertyGeometryElement();
    e->SetGeometry(g);
    if (!name.isEmpty()) e->SetName(name);
    return e;
}

// A layer that owns what is added to it.
struct TLayer {
    std::unique_ptr<TGeometryElementCollection> layer {new TGeometryElementCollection()};
    explicit TLayer(const QString& name = QString())
    {
        if (!name.isEmpty()) layer->SetName(name);
    }
    TGeometryElement* Add(TGeometry* g, const QString& name = QString())
    {
        TGeometryElement* e = Object(g, name);
        layer->AddAndUpdateRect(e);
        return e;
    }
    TEntity* get() const { return layer.get(); }
};

// Every test runs with the analysis classes registered, a world, a
// headless service whose messages it can read, and the log texts posted.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterAnalysisClasses();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (auto* t = dynamic_cast<TKavraTextMessage*>(m); t && m->Message == tm_AddToProtocol)
                logged << t->Text;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetApplicationMessageHook(nullptr);
        scope.reset();
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }

    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    QStringList logged;
};

}  // namespace analysistest
