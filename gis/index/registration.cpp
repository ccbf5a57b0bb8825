/*
 * Registers the geometry classes first and then the index classes, once per process however often
 * it is called.
 */
#include "gis/index/registration.h"

#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/qtree.h"
#include "gis/index/spacecell.h"
#include "gis/index/walkers.h"

void RegisterIndexClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call returns at once too.
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TQTree>();
    RegisterKavraClass<TRectEntityQTree>();
    RegisterKavraClass<TSpaceLineBegEndCell>();
    RegisterKavraClass<TOznacLinie>();
    RegisterKavraClass<THledacLinii>();
    RegisterKavraClass<TReadLinesIntoQTree>();
    RegisterKavraClass<THledacPloch>();
}
