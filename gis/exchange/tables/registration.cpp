/*
 * Makes the attribute table classes known to the class registry, once per process, after the
 * exchange classes.
 */
#include "gis/exchange/tables/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/tables/dbtable.h"
#include "gis/exchange/tables/namepairs.h"
#include "gis/exchange/tables/orvikdbf.h"

void RegisterExchangeTableClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registering starts, so that a call made from within it would return at once.
    done = true;
    RegisterExchangeClasses();
    RegisterKavraClass<TSourTarNames>();
    RegisterKavraClass<TMovedItemContainer>();
    RegisterKavraClass<TOrvikDBFTable>();
    RegisterKavraClass<TDBFieldsCollection>();
    RegisterKavraClass<TDBFieldDefsCollection>();
    RegisterKavraClass<TDBFieldDefElement>();
    RegisterKavraClass<TDBTableElement>();
}
