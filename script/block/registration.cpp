#include "script/block/registration.h"

#include "core/model/registry.h"
#include "script/block/debug.h"

// The nodes of the run-time tree are left out on purpose: the compiler
// creates them directly, and scripts cannot create them by name. The
// programs (found by class in the object model), breakpoints, the debug
// messages and their listener can be.
void RegisterScriptBlockClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TOilProgram>();
    RegisterKavraClass<TDBOilProgram>();
    RegisterKavraClass<TOilBreakPoint>();
    RegisterKavraClass<TLineMessage>();
    RegisterKavraClass<TErrorMessage>();
    RegisterKavraClass<TOilDebugListener>();
}
