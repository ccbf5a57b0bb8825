/*
 * Registers the general renderers together with the classes they rely on, which come first in the
 * order of calls; a flag set before the first call makes any later call return at once.
 */
#include "gis/render/general/registration.h"

#include "core/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/notes/registration.h"
#include "gis/render/general/generalinterprets.h"
#include "gis/render/general/interprettables.h"
#include "gis/render/registration.h"
#include "script/line/registration.h"

void RegisterGeneralRendererClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCoreClasses();
    RegisterScriptLineClasses();
    RegisterRenderClasses();
    RegisterMapModelClasses();
    RegisterNoteClasses();
    RegisterInterpretTableClasses();
    RegisterGeneralInterpretClasses();
}
