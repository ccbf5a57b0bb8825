/*
 * Registers the symbol classes once; the flag is set before the calls, so a repeated or nested
 * call returns at once.
 */
#include "gis/render/symbols/registration.h"

#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/render/symbols/paralel.h"
#include "gis/render/symbols/strokefont.h"

void RegisterSymbolClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TParalel>();
    RegisterKavraClass<TBGIText>();
    RegisterKavraClass<TBGIFont>();
    RegisterLabelPlacement();
}
