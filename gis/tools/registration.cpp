/*
 * Enters the interaction events, the tools, forms and frames, and the projection classes in the
 * class registry, through which code can find a class by its name and create it. The work is done
 * on the first call, and later calls return at once.
 */
#include "gis/tools/registration.h"

#include "core/model/registry.h"
#include "gis/tools/extendedform.h"
#include "gis/tools/frameselect.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/lineextractor.h"
#include "gis/tools/viewhistory.h"

void RegisterToolClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    // A class added to these tools needs its own line here, or a lookup by its name will not find
    // it through this function.
    RegisterKavraClass<TKavraCursorEvent>();
    RegisterKavraClass<TKavraShiftEvent>();
    RegisterKavraClass<TKavraMouseEvent>();
    RegisterKavraClass<TKavraKeyEvent>();
    RegisterKavraClass<TKavraExternalDeviceEvent>();
    RegisterKavraClass<TInterfaceTool>();
    RegisterKavraClass<TFrameSelector>();
    RegisterKavraClass<TFrameTool>();
    RegisterKavraClass<TForestModelSelector>();
    RegisterKavraClass<TLineExtractor>();
    RegisterKavraClass<TFormTool>();
    RegisterKavraClass<TKavraFrame>();
    RegisterKavraClass<TControlTool>();
    RegisterKavraClass<TControlGroup>();
    RegisterKavraClass<TExtendedToolGroup>();
    RegisterKavraClass<TMenuGroup>();
    RegisterKavraClass<TExtendedFormTool>();
    RegisterKavraClass<TKavraShortCutScript>();
    RegisterKavraClass<TKavraShortCutScripts>();
    RegisterKavraClass<TImageCanvasDevice>();
    RegisterKavraClass<TGraphicForm>();
    RegisterKavraClass<TProjectionInfo>();
    RegisterKavraClass<TProjectionInfoEntity>();
    RegisterKavraClass<TProjectionInfoModel>();
    RegisterKavraClass<TProjectionsFrame>();
}
