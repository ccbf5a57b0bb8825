/*
 * Registers the engine and render classes, then those of print composition; a static flag makes
 * every later call return at once.
 */
#include "gis/render/print/registration.h"

#include "gis/engine/registration.h"
#include "gis/render/print/desktop.h"
#include "gis/render/print/desktopinterpret.h"
#include "gis/render/registration.h"

void RegisterPrintCompositionClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineClasses();
    RegisterRenderClasses();
    RegisterDesktopClasses();
    RegisterDesktopInterpretClasses();
}
