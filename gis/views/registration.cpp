/*
 * Registers the sheet classes and those they build on. The flag is set before the calls, so a
 * repeated or nested call returns at once.
 */
#include "gis/views/registration.h"

#include "gis/exchange/orvikelements.h"
#include "gis/mapmodel/registration.h"
#include "gis/views/legend.h"
#include "gis/views/symbolz.h"
#include "gis/views/textblocks.h"
#include "gis/views/views.h"

void RegisterViewClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterExchangeClasses();
    RegisterMapModelClasses();
    RegisterSymbolZClasses();
    RegisterTextBlockClasses();
    RegisterLegendClasses();
    RegisterViewProjectionClasses();
}
