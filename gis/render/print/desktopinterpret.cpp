/*
 * Draws a desktop by painting the sheet itself and leaving what lies on it to renderers made by
 * registered name. The constructor builds that list; during the walk one test decides whether an
 * element is processed and another whether its children are visited. Classes known only by name
 * are looked up in the registry, so this code does not depend on their headers.
 */
#include "gis/render/print/desktopinterpret.h"

#include "core/model/registry.h"
#include "gis/engine/options.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/devices/device.h"
#include "gis/render/print/desktop.h"
#include "gis/render/sheets/sheetinterprets.h"

namespace {

const char* const kUnit = "I_desktp";

// The furniture renderers in the order the desktop renderer asks them.
const char* const kFurniture[] = {"TSelectedElementInterpret", "TDrawRectInterpret", "TViewInterpret",
    "TTextInterpret", "TTextBlockInterpret"};

// An unregistered class name gives false, so the tests below simply do not match such elements.
bool IsOfClass(TElement* element, const char* className)
{
    TElementClass cls = GetKavraClass(QString::fromLatin1(className));
    return cls && element->InheritsFrom(cls);
}

// Gives null for a name that is unregistered or does not belong to a renderer class.
TInterpret* NewRenderer(const char* className)
{
    TElementClass cls = GetKavraClass(QString::fromLatin1(className));
    if (!cls || !cls->InheritsFrom(&TInterpret::StaticClass())) return nullptr;
    return dynamic_cast<TInterpret*>(CreateRegisteredElement(QString::fromLatin1(className)));
}

}  // namespace

void DrawRectangleOn(TDevice* device, const TDrawRectangle& rect)
{
    if (!device) return;
    device->SetBrush(QBrush(ColorToQColor(rect.BrushColor), BrushStyleToQt(rect.BrushStyle)));
    QPen pen(ColorToQColor(rect.PenColor));
    pen.setStyle(PenStyleToQt(rect.PenStyle));
    device->SetPen(pen);
    // The width is set through the device, not in the QPen, because it is in model units.
    device->SetPenWidth(rect.PenWidth);
    device->Rectangle(rect.MinX(), rect.MinY(), rect.MaxX(), rect.MaxY());
}

KAVRA_IMPLEMENT(TDesktopInterpret, kUnit)

TDesktopInterpret::TDesktopInterpret() { CreateSubInterprets(); }

void TDesktopInterpret::CreateSubInterprets()
{
    for (const char* name : kFurniture) AddSubInterpret(NewRenderer(name));
    if (RasterSupport()) {
        TInterpret* raster = NewRenderer("TRasterInterpret");
        if (raster)
            AddSubInterpret(raster);
        else
            SetRasterSupport(false);
    }
    AddSubInterpret(NewRenderer("TBMPFileInterpret"));
}

bool TDesktopInterpret::IsItsClass(TElement* element) { return ElementAs<TDesktop>(element) != nullptr; }

bool TDesktopInterpret::QProcessBefore(TElement* element)
{
    if (!element) return false;
    return ElementAs<TSelectedElement>(element) || ElementAs<TDesktop>(element) || ElementAs<TText>(element)
        || ElementAs<TDrawRectangle>(element) || IsOfClass(element, "TTextBlock")
        || IsOfClass(element, "TGraphicFileElement") || IsOfClass(element, "TView");
}

bool TDesktopInterpret::QGoInside(TElement* element)
{
    if (!ElementAs<TEntity>(element) || IsOfClass(element, "TView")) return false;
    // This must come before the general answer: texts are entities too, and only the table kind
    // has children to visit.
    if (ElementAs<TText>(element)) return IsOfClass(element, "TGeometryElementTable");
    return true;
}

void TDesktopInterpret::DoIt()
{
    ProcessPendingMessages();
    TInterpret::DoIt();
}

void TDesktopInterpret::Process(TElement* element)
{
    if (auto* desktop = ElementAs<TDesktop>(element)) {
        DrawRectangleOn(Device(), *desktop);
        // A desktop is also a drawn rectangle; returning here keeps it from going through the
        // general processing as well.
        return;
    }
    TInterpret::Process(element);
}

void RegisterDesktopInterpretClasses() { RegisterKavraClass<TDesktopInterpret>(); }
