/*
 * Adds the two savers and two loaders to the class registry; a static flag makes later calls
 * return at once.
 */
#include "core/stream/registration.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"

void RegisterStreamClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TSaver>();
    RegisterKavraClass<TSave>();
    RegisterKavraClass<TLoader>();
    RegisterKavraClass<TLoad>();
}
