#include "gis/topology/registration.h"

#include "gis/index/registration.h"

void RegisterTopologyClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIndexClasses();
}
