/*
 * Makes the classes for building and filling map sheets known by name, print and view classes
 * first because sheets derive from desktops.
 */
#include "gis/mapsheets/registration.h"

#include "gis/mapsheets/commandfile.h"
#include "gis/mapsheets/mapsheets.h"
#include "gis/mapsheets/sheetfiller.h"
#include "gis/render/print/registration.h"
#include "gis/views/registration.h"

void RegisterMapSheetClasses()
{
    RegisterPrintCompositionClasses();
    RegisterViewClasses();
    RegisterMapSheetKinds();
    RegisterSheetFillerClasses();
    RegisterCommandFileClasses();
}
