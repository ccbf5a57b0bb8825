/*
 * Runs four registration functions in a fixed order behind a static flag, so the repeated call
 * from each test's SetUp does nothing.
 */
#include "gis/procedures/registration.h"

#include "gis/engine/registration.h"
#include "gis/procedures/elementprocs.h"
#include "gis/procedures/valueprocs.h"
#include "script/line/registration.h"

void RegisterProcedureClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterScriptLineClasses();
    RegisterEngineClasses();
    RegisterElementProcedureClasses();
    RegisterValueProcedureClasses();
}
