/*
 * Finds the views and texts of a map sheet by name, giving null for a child of another kind, and
 * publishes the sheet's save text through a setter that beeps. One registration function enters
 * the sheet classes in the class registry.
 */
#include "gis/mapsheets/mapsheets.h"

#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/views/views.h"
#include "platform/ui/userinteraction.h"

namespace {
const char* const kUnit = "E_mapsht";
}

KAVRA_IMPLEMENT(TMapSheetTemplate, kUnit)
KAVRA_IMPLEMENT(TmapSheet, kUnit)
KAVRA_IMPLEMENT(TMapSheets, kUnit)

void TmapSheet::DescribeClass(TClassBuilder<TmapSheet>& b)
{
    b.prop("Save", &TmapSheet::Save, &TmapSheet::SetSave);
}

TView* TmapSheet::GetViewByName(const QString& name) { return dynamic_cast<TView*>(FindElementName(name)); }

TText* TmapSheet::GetTextByName(const QString& name) { return dynamic_cast<TText*>(FindElementName(name)); }

void TmapSheet::SetSave(const QString& text)
{
    dx::ui::ui().beep();
    FSaveStr = text;
}

void RegisterMapSheetKinds()
{
    // Set on the first call, so a repeated call registers nothing twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TMapSheetTemplate>();
    RegisterKavraClass<TmapSheet>();
    RegisterKavraClass<TMapSheets>();
}
