/*
 * Puts the analysis classes into the class registry, after the layer renderer and tool classes.
 * The single function may be called from several places, as a static flag lets only the first call
 * do the work. A new analysis class is registered by adding its line to the list.
 */
#include "gis/processing/analysis/registration.h"

#include "core/model/registry.h"
#include "gis/processing/analysis/arearebuild.h"
#include "gis/processing/analysis/lineutils.h"
#include "gis/processing/analysis/overlay.h"
#include "gis/processing/analysis/setops.h"
#include "gis/processing/analysis/spacefilters.h"
#include "gis/processing/analysis/spatialanalysis.h"
#include "gis/processing/analysis/textlines.h"
#include "gis/render/layers/registration.h"
#include "gis/tools/registration.h"

void RegisterAnalysisClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registering starts, so a call that came back here through the two functions
    // below would return at once instead of recursing.
    done = true;
    RegisterLayerRendererClasses();
    RegisterToolClasses();
    RegisterKavraClass<TSpatialAnalysisTool>();
    RegisterKavraClass<TSelectGeometryElementsByAreas>();
    RegisterKavraClass<TSelectGeometryElementsByRect>();
    RegisterKavraClass<TPolyLine_Device>();
    RegisterKavraClass<TSelectAreasBorders>();
    RegisterKavraClass<TLineFindAreaForLayer>();
    RegisterKavraClass<TFindLinesForLayerName>();
    RegisterKavraClass<TGeneralizeLines>();
    RegisterKavraClass<TCopyAsSimpleLines>();
    RegisterKavraClass<TCopyLinesFromTo>();
    RegisterKavraClass<THardCopyLinesFromTo>();
    RegisterKavraClass<TOverlayGeometryElement>();
    RegisterKavraClass<TCreateOverlayAreas>();
    // The base class goes in ahead of the three operations derived from it.
    RegisterKavraClass<TGeometryTool>();
    RegisterKavraClass<TGeometryUnion>();
    RegisterKavraClass<TGeometryDifference>();
    RegisterKavraClass<TGeometryIntersection>();
    RegisterKavraClass<TAreaLayerReconstruction>();
    RegisterKavraClass<TIntegrateAreaLayers>();
    RegisterKavraClass<TCreateAreasFromLinesAndPoints>();
    RegisterKavraClass<TBGIFTool>();
    RegisterKavraClass<TCheckOrvikTextRectangle>();
    RegisterKavraClass<TSeparateNoNumberTexts>();
    RegisterKavraClass<TOrvikTextToLines>();
    RegisterKavraClass<TOrvikTextToShapes>();
    RegisterKavraClass<TOrvikPointToLines>();
    RegisterKavraClass<TOrvikPointToShapes>();
}
