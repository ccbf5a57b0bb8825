/*
 * Hands the classes of the map tools, the position monitor and the selectors to the class registry
 * in one call.
 */
#include "gis/maptools/registration.h"

#include "core/model/registry.h"
#include "gis/maptools/interactive.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/positionmonitor.h"
#include "gis/maptools/selectors.h"

void RegisterMapToolClasses()
{
    // Lets each user, such as every test's SetUp, call this without registering the classes twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TInteractiveTool>();
    RegisterKavraClass<TStandardViewer>();
    RegisterKavraClass<TShiftImage>();
    RegisterKavraClass<TExtendedLinkToolGroup>();
    RegisterKavraClass<TGraphicLinkTool>();
    RegisterKavraClass<TLHCPositionMonitor>();
    RegisterKavraClass<TGraphicSelector>();
    RegisterKavraClass<Tgis_PorostniSkupinaSelector>();
    RegisterKavraClass<Tgis_ParcelaCastSelector>();
}
