/*
 * A static flag makes this run once per process: the first call registers five classes, then calls
 * InstallMainToolDialogs; later calls return at once.
 */
#include "gis/projectdialogs/registration.h"

#include "core/model/registry.h"
#include "gis/projectdialogs/projectdialogs.h"

void RegisterProjectDialogClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TProjectIntroDialog>();
    RegisterKavraClass<TKavra01PDialog>();
    RegisterKavraClass<TKavraConfirmDialog>();
    RegisterKavraClass<TLHCProjectDialog>();
    RegisterKavraClass<TLHCProjectManager>();
    InstallMainToolDialogs();
}
