#include "gis/geometry/rectentity.h"

#include <algorithm>

void TRectangle::Extend(double x, double y)
{
    if (!IsValid()) {
        MinX = MaxX = x;
        MinY = MaxY = y;
        return;
    }
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
}

void TRectangle::Extend(const TRectangle& r)
{
    if (!r.IsValid()) return;
    Extend(r.MinX, r.MinY);
    Extend(r.MaxX, r.MaxY);
}

KAVRA_IMPLEMENT(TRectEntity, "Geometry")

void TRectEntity::DescribeClass(TClassBuilder<TRectEntity>& b)
{
    b.prop(
        "MinX", [](TRectEntity* e) { return e->m_rect.MinX; },
        [](TRectEntity* e, double v) { e->m_rect.MinX = v; });
    b.prop(
        "MinY", [](TRectEntity* e) { return e->m_rect.MinY; },
        [](TRectEntity* e, double v) { e->m_rect.MinY = v; });
    b.prop(
        "MaxX", [](TRectEntity* e) { return e->m_rect.MaxX; },
        [](TRectEntity* e, double v) { e->m_rect.MaxX = v; });
    b.prop(
        "MaxY", [](TRectEntity* e) { return e->m_rect.MaxY; },
        [](TRectEntity* e, double v) { e->m_rect.MaxY = v; });
}

void UpdateRect(TRectEntity* entity, TElement* element)
{
    if (!entity || !element) return;
    if (auto* r = dynamic_cast<TRectEntity*>(element)) {
        TRectangle rect = entity->Rect();
        rect.Extend(r->Rect());
        entity->SetRect(rect);
    }
}

#include "core/model/registry.h"
#include "core/tools/grouping.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/wcsworld.h"

namespace {
// The grouping tool's hook: widens a bounding-rectangle group.
bool UpdateGroupRect(TElement* group, TElement* element)
{
    auto* rect = dynamic_cast<TRectEntity*>(group);
    if (!rect) return false;
    UpdateRect(rect, element);
    return true;
}
}  // namespace

void RegisterGeometryClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TRectEntity>();
    RegisterKavraClass<TWCSWorld>();
    // Geometry elements, areas, multi-geometries and layers.
    RegisterKavraClass<TGeometryElementRIP>();
    RegisterKavraClass<TGeometryElementCollection>();
    RegisterKavraClass<TPointCollection>();
    RegisterKavraClass<TPolyLineCollection>();
    RegisterKavraClass<TTextCollection>();
    RegisterKavraClass<TAreaCollection>();
    RegisterKavraClass<TComplicatedGECollection>();
    SetRectUpdater(&UpdateGroupRect);
}
