/*
 * Makes the tile and WMS layers and their renderers known to the class registry; the flag is set
 * before the work, so a repeated or nested call returns at once.
 */
#include "gis/render/tiles/registration.h"

#include "core/model/registry.h"
#include "gis/app/maintool.h"
#include "gis/render/registration.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/tilesinterpret.h"
#include "gis/render/tiles/wms.h"
#include "gis/render/tiles/wmsinterpret.h"

void RegisterTileLayerClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRenderClasses();
    RegisterMainToolClasses();
    RegisterTilesClasses();
    RegisterWmsLayerClasses();
    RegisterKavraClass<TGis_KavraTilesLayerInterpret>();
    RegisterKavraClass<Tgis_WMSLayerInterpret>();
}
