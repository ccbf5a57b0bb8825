/*
 * Runs the registrations that sheet rendering needs, once per process, the renderer base classes
 * first.
 */
#include "gis/render/sheets/registration.h"

#include "gis/mapspaces/registration.h"
#include "gis/render/registration.h"
#include "gis/render/sheets/basemapinterpret.h"
#include "gis/render/sheets/grids.h"
#include "gis/render/sheets/sheetinterprets.h"
#include "gis/views/registration.h"

void RegisterSheetRendererClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls, so that a registration leading back here returns at once.
    done = true;
    RegisterRenderClasses();
    RegisterViewClasses();
    RegisterSheetInterpretClasses();
    RegisterGridClasses();
    RegisterMapSpaceModuleClasses();
    RegisterBaseMapInterpretClasses();
}
