/*
 * Puts the script classes of the Orvik export, import and filter units into the class registry
 * behind one entry point, whose body runs once per process. Two groups of classes come in through
 * helper functions of their own.
 */
#include "gis/exchange/orvik/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/orvik/blockexport.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/boundarylines.h"
#include "gis/exchange/orvik/dbfexport.h"
#include "gis/exchange/orvik/importsources.h"
#include "gis/exchange/orvik/kindfilter.h"
#include "gis/exchange/orvik/lhcexport.h"
#include "gis/exchange/tables/registration.h"

void RegisterExchangeOrvikClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call that came back here from one of the registrations
    // below would return at once.
    done = true;
    RegisterExchangeTableClasses();
    RegisterKavraClass<TExportDBFClass>();
    RegisterKavraClass<TFiltrDruhuObjektu>();
    RegisterKavraClass<TOrvikBlockReader>();
    RegisterKavraClass<TOrvikBlokReader>();
    RegisterKavraClass<TGetOrvikPathExts>();
    RegisterImportSourceClasses();
    RegisterKavraClass<TExpBlockName>();
    RegisterKavraClass<TPrepareExportLinesToOrvik>();
    RegisterKavraClass<TExportLinesToOrvik>();
    RegisterKavraClass<TPrepareExportAreasToOrvik>();
    RegisterKavraClass<TExportAreasToOrvik>();
    RegisterKavraClass<TExportAreasToOrvikPropsFromAreaQTree>();
    RegisterKavraClass<TExportPointsToOrvik>();
    RegisterLHCExportClasses();
}
