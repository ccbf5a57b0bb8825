/*
 * Registers the geometry classes and then the device classes, once per process, so that other
 * registration functions can call it first.
 */
#include "gis/render/devices/registration.h"

#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/devicetool.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/devices/tiledevice.h"

void RegisterDeviceClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the work, so a call that comes back here from RegisterGeometryClasses returns at
    // once.
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TDevice>();
    RegisterKavraClass<TCanvasDevice>();
    RegisterKavraClass<TBitmapDevice>();
    RegisterKavraClass<TDevice_Device>();
    RegisterKavraClass<TDeviceTool>();
    RegisterKavraClass<TMemoryElement>();
    RegisterKavraClass<TTileDevice>();
    RegisterKavraClass<TTransparentTileDevice>();
    RegisterKavraClass<TPrintDevice>();
}
