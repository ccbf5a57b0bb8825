#include "gis/engine/registration.h"

#include "core/model/registry.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"

namespace {

void PrepareWorldPalette()
{
    SetProcessColorPalette(EnginePalette());
    InitDefaultPalette();
}

}  // namespace

void RegisterEngineClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TRGB_Color>();
    RegisterKavraClass<TColorPalette>();
    RegisterKavraClass<TBaseOptions>();
    RegisterKavraClass<TOptions>();
    SetColorPaletteInitializer(&PrepareWorldPalette);
}
