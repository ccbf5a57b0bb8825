#include "gis/topology/registration.h"

#include "gis/index/registration.h"
#include "gis/topology/nodes.h"
#include "gis/topology/topobuild.h"

void RegisterTopologyClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIndexClasses();
    // nodes and branches, topology and area building
    RegisterNodeClasses();
    RegisterTopologyBuildingClasses();
}
