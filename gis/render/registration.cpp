/*
 * Registers the renderer classes once per process, so callers may repeat the call freely and the
 * first one does all the work.
 */
#include "gis/render/registration.h"

#include "core/model/registry.h"
#include "gis/render/devices/registration.h"
#include "gis/render/interpret.h"
#include "gis/render/textdocument.h"
#include "gis/render/timers.h"
#include "gis/render/universal.h"

void RegisterRenderClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call returns at once.
    done = true;
    RegisterDeviceClasses();
    RegisterKavraClass<TInterpret>();
    RegisterKavraClass<TRectInterpret>();
    RegisterKavraClass<TVirtualInterpret>();
    RegisterKavraClass<TTickElement>();
    RegisterKavraClass<TTimeElement>();
    RegisterUniversalInterpretClasses();
    RegisterTextDocumentClasses();
}
