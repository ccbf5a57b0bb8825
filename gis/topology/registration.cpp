#include "gis/topology/registration.h"

#include "core/model/registry.h"
#include "gis/index/registration.h"
#include "gis/topology/linejoin.h"

void RegisterTopologyClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIndexClasses();

    // Line joining.
    RegisterKavraClass<TJoinLines>();
}
