#include "gis/maptools/selectors.h"

#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

namespace {
const char* const kUnit = "t_GraphicSelectors";
}  // namespace

// ---------------------------------------------------------------- TGraphicSelector

KAVRA_IMPLEMENT(TGraphicSelector, kUnit)

void TGraphicSelector::DescribeClass(TClassBuilder<TGraphicSelector>& b)
{
    b.prop(
        "SelX", [](TGraphicSelector* s) { return s->SelX; },
        [](TGraphicSelector* s, double v) { s->SelX = v; });
    b.prop(
        "SelY", [](TGraphicSelector* s) { return s->SelY; },
        [](TGraphicSelector* s, double v) { s->SelY = v; });
    b.readOnly("Shift", [](TGraphicSelector* s) { return qint32(s->Shift); }).never();
}

void TGraphicSelector::RegisterCursors() { NewCursorname(QStringLiteral("AREASELECT")); }

void TGraphicSelector::On_Activate()
{
    TFrameTool::On_Activate();
    SetOutput(nullptr);
}

void TGraphicSelector::On_DeActivate()
{
    TFrameTool::On_DeActivate();
    SetOutput(nullptr);
    SetCursorIndex(-1);
}

void TGraphicSelector::On_tm_Review(TKavraMessage*&, bool&)
{
    // The drawing covered the outline: nothing is selected any more.
    SetOutput(nullptr);
}

void TGraphicSelector::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse) return;
    handled = true;
    SetOutput(nullptr);
    if (mouse->FButton != mbLeft) {
        if (OnDialog) OnDialog();
        return;
    }
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    SelX = projection->GetModelX(mouse->FX);
    SelY = projection->GetModelY(mouse->FY);
    if (Client) {
        // The host finds what lies at the point itself.
        PostMsgToOwners(tm_ElementSelected, this, false);
        ProcessPendingMessages();
        return;
    }
    Shift = mouse->FShift;
    TRectEntity* found = FindAt(SelX, SelY);
    SetOutput(found);
    if (!found) return;
    XORDraw(found);
    PostMsgToOwners(tm_ElementSelected, found, false);
    ProcessPendingMessages();
}

void TGraphicSelector::XORDraw(TRectEntity* unit)
{
    TDevice* device = Device();
    auto* element = dynamic_cast<TGeometryElement*>(unit);
    TGeometry* geometry = element ? element->GetGeometry() : nullptr;
    if (!device || !geometry) return;
    device->SetXorMode(true);
    const QColor grey(0xAA, 0xAA, 0xAA);
    device->SetPen(QPen(grey, 3, Qt::SolidLine));
    device->SetBrush(QBrush(grey, Qt::DiagCrossPattern));
    auto draw = [&](TElement* area) {
        device->PolyPolygon(area);
        PostMsgToOwners(tm_Repaint, nullptr, false);
        ProcessPendingMessages();
    };
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(geometry)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* area = multi->GetAreaElement(i)) draw(area);
    } else {
        draw(geometry);
    }
    device->SetXorMode(false);
}

// ---------------------------------------------------------------- the two selectors

KAVRA_IMPLEMENT(Tgis_PorostniSkupinaSelector, kUnit)

TRectEntity* Tgis_PorostniSkupinaSelector::FindAt(double x, double y)
{
    return m_index.FindAt(WorldForestModel(World()), x, y);
}

KAVRA_IMPLEMENT(Tgis_ParcelaCastSelector, kUnit)

TRectEntity* Tgis_ParcelaCastSelector::FindAt(double x, double y)
{
    return m_index.FindAt(WorldParcelModel(World()), x, y);
}
