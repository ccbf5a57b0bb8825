#include "gis/index/registration.h"

#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/qtree.h"

void RegisterIndexClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TQTree>();
    RegisterKavraClass<TRectEntityQTree>();
}
