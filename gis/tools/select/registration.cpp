/*
 * Registers the selection tools' classes with the class registry, once per program run. The static
 * flag is set before the first registration, so a repeated or nested call returns at once and
 * registers nothing twice.
 */
#include "gis/tools/select/registration.h"

#include "core/model/registry.h"
#include "gis/tools/select/frameselectors.h"
#include "gis/tools/select/levelselectors.h"
#include "gis/tools/select/linesymbols.h"

void RegisterSelectToolClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TPolyLineSelector>();
    RegisterKavraClass<TAreaSelector>();
    RegisterKavraClass<TPointSelector>();
    RegisterKavraClass<TGraphicSelectorNoFrame>();
    RegisterKavraClass<TPolyLineSelectorNoFrame>();
    RegisterKavraClass<TQTreeSelector>();
    RegisterKavraClass<TDoubleQTreeSelector>();
    RegisterKavraClass<TExtractSymbolsFromLines>();
}
