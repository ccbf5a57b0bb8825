/*
 * Adds the topology module's classes to the class registry in a fixed order: the index classes,
 * then nodes, the topology and area builders, the line joiner, and last the quadtree and cleaning
 * tools. A static flag lets only the first call do the work, so later calls return at once.
 */
#include "gis/topology/registration.h"

#include "core/model/registry.h"
#include "gis/index/registration.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"
#include "gis/topology/linejoin.h"
#include "gis/topology/nodes.h"
#include "gis/topology/topobuild.h"

void RegisterTopologyClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the first registration, so a call that came back here from one of the functions
    // below would return instead of recursing.
    done = true;
    RegisterIndexClasses();

    // Nodes and branches, topology building and area building.
    RegisterNodeClasses();
    RegisterTopologyBuildingClasses();
    RegisterAreaBuildingClasses();

    // Line joining.
    RegisterKavraClass<TJoinLines>();

    // Quadtree tools and geometry cleaning.
    RegisterKavraClass<TAddEntityToQTree>();
    RegisterKavraClass<TFindRectEntityInQTreeByXY>();
    RegisterKavraClass<TQTreeHasElementOverRectangle>();
    RegisterKavraClass<TGeometryCheckTool>();
    RegisterKavraClass<TFreeDuplicateGeometryLines>();
    RegisterKavraClass<TFreeDuplicateGeometryAreas>();
    RegisterKavraClass<TFreeDuplicateGeometryPoints>();
    RegisterKavraClass<TClearNoValidLines>();
    RegisterKavraClass<TFindAreaPseudoBorders>();
    RegisterKavraClass<TFreeNoGeometryElements>();
    RegisterKavraClass<TRemoveNoGeometryElements>();
}
