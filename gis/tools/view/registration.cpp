/*
 * Makes the view tools' classes known to the registry, so that elements can be created by class
 * name.
 */
#include "gis/tools/view/registration.h"

#include "core/model/registry.h"
#include "gis/tools/view/formtoolmanager.h"
#include "gis/tools/view/graphicframe.h"
#include "gis/tools/view/monitors.h"
#include "gis/tools/view/testcontrol.h"

void RegisterViewToolClasses()
{
    static bool done = false;
    // Repeated calls are harmless, so each test's SetUp may call this.
    if (done) return;
    done = true;
    RegisterKavraClass<TCoordMonitorFrame>();
    RegisterKavraClass<TScaleMonitorFrame>();
    RegisterKavraClass<TFormToolManager>();
    RegisterKavraClass<TViewer>();
    RegisterKavraClass<TTestControlTool>();
    RegisterKavraClass<TKavraGraphicFrame>();
}
