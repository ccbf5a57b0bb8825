/*
 * Registers the script classes of the Orvik tools, after those of the stream, exchange and edit
 * modules, once per program run.
 */
#include "gis/tools/orvik/registration.h"

#include "core/model/registry.h"
#include "core/stream/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/orvik/led30loader.h"
#include "gis/tools/orvik/orvikdialogs.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "gis/tools/orvik/orvikpointdialog.h"

void RegisterOrvikToolClasses()
{
    // Set before the calls below, so that a call made again, even from inside one of them, returns
    // at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterStreamClasses();
    RegisterExchangeClasses();
    RegisterEditToolClasses();
    RegisterKavraClass<TOrvikDruh>();
    RegisterKavraClass<TOrvikDruhCollection>();
    RegisterKavraClass<TOrvikDruhy>();
    RegisterKavraClass<TSimpleColordialog>();
    RegisterKavraClass<TOrvikLineDialog>();
    RegisterKavraClass<TOrvikPointDialog>();
    RegisterKavraClass<TLed30Loader>();
}
