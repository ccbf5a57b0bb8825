/*
 * Registers the dialog's class once; later calls return at the static flag.
 */
#include "gis/cadastre/forest/dialog/registration.h"

#include "core/model/registry.h"
#include "gis/cadastre/forest/dialog/lhcpdialog.h"

void RegisterForestPlanDialogClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TLHCPDialog>();
}
