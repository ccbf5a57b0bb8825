/*
 * A static flag lets the first call run four registration routines in order; later calls return at
 * once.
 */
#include "gis/geoprocs/registration.h"

#include "gis/geometry/rectentity.h"
#include "gis/geoprocs/coordprocs.h"
#include "gis/geoprocs/geoprocs.h"
#include "gis/geoprocs/printerinfo.h"

void RegisterGeoProcedureClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the routines run, so a nested call returns instead of recursing.
    done = true;
    RegisterGeometryClasses();
    RegisterGeometryProcedureClasses();
    RegisterCoordinateProcedureClasses();
    RegisterPrinterProcedureClasses();
}
