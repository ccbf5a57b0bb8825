/*
 * Runs five registration functions in a fixed order, so a caller needs one call for the whole
 * module.
 */
#include "gis/mapspaces/registration.h"

#include "gis/mapspaces/guide.h"
#include "gis/mapspaces/mapspace.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/mapspaces/smo.h"
#include "gis/mapspaces/spacetree.h"

void RegisterMapSpaceModuleClasses()
{
    RegisterBaseMapClasses();
    RegisterSpaceClasses();
    RegisterMapSpaceClasses();
    RegisterStateMapClasses();
    RegisterGuideClasses();
}
