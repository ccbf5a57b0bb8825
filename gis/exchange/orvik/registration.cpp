#include "gis/exchange/orvik/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/orvik/boundarylines.h"
#include "gis/exchange/orvik/dbfexport.h"
#include "gis/exchange/tables/registration.h"

void RegisterExchangeOrvikClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterExchangeTableClasses();
    RegisterKavraClass<TExportDBFClass>();
}
