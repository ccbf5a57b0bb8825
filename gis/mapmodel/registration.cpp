/*
 * Enters the map model's classes in the class registry through one guarded function. The first
 * call registers the unit classes and then the model classes one by one; every later call returns
 * at once. Code that builds on these classes can therefore call it as its own first step, as
 * RegisterThematicLayerClasses does, without asking whether it has already run.
 */
#include "gis/mapmodel/registration.h"

#include "core/model/registry.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/units/registration.h"

void RegisterMapModelClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations start, not after them, so that a call coming back here from
    // inside one of them would return instead of running the whole list a second time.
    done = true;
    RegisterUnitClasses();
    RegisterKavraClass<TKavraProject>();
    RegisterKavraClass<TKAVRALHCProject>();
    RegisterKavraClass<TKavra01Info>();
    RegisterKavraClass<TKavra01LHCInfo>();
    RegisterKavraClass<TKavra01KatastrInfo>();
    RegisterKavraClass<TKavra01LHCEntity>();
    RegisterKavraClass<TKavra01KatastrEntity>();
    RegisterKavraClass<TKavra01Projects>();
    RegisterKavraClass<TKavra01RasterInfo>();
    RegisterKavraClass<TKavra01RasterEntity>();
    RegisterKavraClass<TKavra01LayerInfo>();
    RegisterKavraClass<TKavra01LayerOptionsInfo>();
    RegisterKavraClass<TKavra01UserLayerInfo>();
    RegisterKavraClass<TKavra01StyleInfo>();
    RegisterKavraClass<TKavra01Styles>();
    RegisterKavraClass<TKavra01_42Info>();
    RegisterKavraClass<TKavra01PropertiesInfo>();
    RegisterKavraClass<TKavra01PropertiesSetInfo>();
    RegisterKavraClass<TKavra01Property>();
    RegisterKavraClass<TKavra01Enum>();
    RegisterKavraClass<TKavra01CodeBook>();
    RegisterKavraClass<TKavra01Enums>();
    RegisterKavraClass<TKavra01CodeBooks>();
    RegisterKavraClass<TKavra01MapInfo>();
    RegisterKavraClass<TKavra01MapInfoULayers>();
    RegisterKavraClass<TKavra01MapInfoULayer>();
    RegisterKavraClass<TKavra01KRElement>();
    RegisterKavraClass<TKavra01KatastrRepository>();
    RegisterKavraClass<TLayerScript>();
    RegisterKavraClass<TModelScript>();
    RegisterKavraClass<TThematicMapEntity>();
    RegisterKavraClass<TThematicConnection>();
    RegisterKavraClass<TThematicMap>();
    RegisterKavraClass<TThematicMaps>();
    RegisterKavraClass<TMapProfile>();
}
