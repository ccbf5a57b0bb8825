/*
 * Registers the parcel selector and the model-building classes with the class registry. The static
 * flag is set before the first registration, so a repeated or nested call returns at once and no
 * class is registered twice.
 */
#include "core/model/registry.h"
#include "gis/processing/builders/forestbuild.h"
#include "gis/processing/builders/modelbuild.h"
#include "gis/processing/builders/parcelselector.h"

void RegisterModelBuilderClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TParcelModelSelector>();
    RegisterKavraClass<TCreateModelFromLayer>();
    RegisterKavraClass<TCreateParcelModel>();
    RegisterKavraClass<TCreateForestModel>();
    RegisterKavraClass<TCreateSimpleHighLevelForestModel>();
    RegisterKavraClass<TCreateTEZModel>();
    RegisterKavraClass<TCreateREV>();
    RegisterKavraClass<TCreateLU>();
    RegisterKavraClass<TCreateSRFModel>();
    RegisterKavraClass<TCreateTYPModel>();
}
