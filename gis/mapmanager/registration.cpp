/*
 * Makes the map manager's four classes known through RegisterKavraClass on the first call; a
 * static flag turns repeat calls into no-ops.
 */
#include "gis/mapmanager/registration.h"

#include "core/model/registry.h"
#include "gis/mapmanager/colordialogtool.h"
#include "gis/mapmanager/mapmanager.h"

void RegisterMapManagerClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TMapManagerFrame>();
    RegisterKavraClass<TThematicMapsEditor>();
    RegisterKavraClass<TThematicMaps_Editor>();
    RegisterKavraClass<TKavra_ColorDialog>();
}
