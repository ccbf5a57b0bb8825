#include "gis/geoprocs/printerinfo.h"

#include "core/model/registry.h"
#include "gis/geometry/coordinate.h"
#include "gis/render/devices/printdevice.h"
#include "gui/canvas/printer.h"
#include "platform/paths/rootpaths.h"

#include <memory>

KAVRA_IMPLEMENT(TPrinterInfo, "GeoProcs")

QString TPrinterInfo::NumberToPropertyName(int number)
{
    return number < 0 ? QString() : QStringLiteral("Output");
}

void TPrinterInfo::DoIt()
{
    if (!Output()) SetOutput(new T2DCoordinate());
    auto* size = dynamic_cast<T2DCoordinate*>(Output());
    if (!size) return;
    TPrinter& printer = GetGlobalPrinter();
    // The job runs into a file of its own: no paper comes out, no dialog
    // asks, and the printer's own target stays for the next print.
    const QString former = printer.FileName;
    printer.FileName = ExpandRootPath(QStringLiteral("0.prn"));
    std::unique_ptr<TPrintDevice> device;
    try {
        device = std::make_unique<TPrintDevice>(QString());
    } catch (const std::exception&) {
        // A job of somebody else's is running, or none can begin: the size
        // is not known.
    }
    if (device) {
        size->SetXY(device->RealWidth(), device->RealHeight());
        printer.Abort();
        device.reset();
    }
    printer.FileName = former;
}

void RegisterPrinterProcedureClasses() { RegisterKavraClass<TPrinterInfo>(); }
