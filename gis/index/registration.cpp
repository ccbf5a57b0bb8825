#include "gis/index/registration.h"

#include "gis/geometry/rectentity.h"

void RegisterIndexClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
}
