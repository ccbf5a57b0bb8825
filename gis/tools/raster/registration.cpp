/*
 * Enters the raster tools' classes in the class registry after the raster classes they work with;
 * the flag makes repeated calls, such as one from each test's set-up, harmless.
 */
#include "gis/tools/raster/registration.h"

#include "core/model/registry.h"
#include "gis/raster/raster.h"
#include "gis/tools/raster/rasterexport.h"
#include "gis/tools/raster/rastertools.h"

void RegisterRasterToolClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterRasterClasses();
    RegisterKavraClass<TRasterDialog>();
    RegisterKavraClass<TRasterManipulator>();
    RegisterKavraClass<TLoadRasters>();
    RegisterKavraClass<TTopRaster_Device>();
    RegisterKavraClass<TMapExportTool>();
    RegisterKavraClass<TRasTest>();
    RegisterKavraClass<TExportToBitmap>();
}
