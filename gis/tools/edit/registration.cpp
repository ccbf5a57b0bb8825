/*
 * Makes the map editing classes known to the registry: pick-up walkers, snap tools, dialogs,
 * element editors and measuring tools, with the index classes registered ahead of them. A
 * function-local flag lets the list run through once, so several callers can ask for the
 * registration without agreeing on who comes first.
 */
#include "gis/tools/edit/registration.h"

#include "core/model/registry.h"
#include "gis/index/registration.h"
#include "gis/tools/edit/areaeditors.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/grapheditor.h"
#include "gis/tools/edit/killers.h"
#include "gis/tools/edit/lineeditors.h"
#include "gis/tools/edit/measuretools.h"
#include "gis/tools/edit/nodeeditor.h"
#include "gis/tools/edit/noteeditor.h"
#include "gis/tools/edit/pointeditor.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/edit/texteditor.h"

void RegisterEditToolClasses()
{
    // The flag is set before the work starts, not after it, so a call that re-enters while the
    // list is running returns at once instead of recursing. It also means a later call does not
    // repeat a run that was cut short by an exception.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterIndexClasses();
    // Classes are not discovered automatically here: a new one needs its own line.
    RegisterKavraClass<TPickUpGeometry>();
    RegisterKavraClass<TPickUpPointElement>();
    RegisterKavraClass<TPickUpPolyLineElement>();
    RegisterKavraClass<TPickUpAreaElement>();
    RegisterKavraClass<TPickUpGeometryElement>();
    RegisterKavraClass<TSnapTool>();
    RegisterKavraClass<TPointLineSnapTool>();
    RegisterKavraClass<TSimpleLineDialog>();
    RegisterKavraClass<TLineDialog>();
    RegisterKavraClass<TSimpleTextDialog>();
    RegisterKavraClass<TSimplePointDialog>();
    RegisterKavraClass<TGraphicEditor>();
    RegisterKavraClass<TSimpleGraphicEditor>();
    RegisterKavraClass<TSimpleRectEditor>();
    RegisterKavraClass<TGeneralRectEditor>();
    RegisterKavraClass<TPolyElementEditor>();
    RegisterKavraClass<TAllElementKiller>();
    RegisterKavraClass<TSelectElementKiller>();
    RegisterKavraClass<TPolyLineEditor>();
    RegisterKavraClass<TShapeEditor>();
    RegisterKavraClass<TPolyLineEditorNoFrame>();
    RegisterKavraClass<TMeasureTool>();
    RegisterKavraClass<TMeasureLengthTool>();
    RegisterKavraClass<TMeasureAreaTool>();
    RegisterKavraClass<TNodeEditor>();
    RegisterKavraClass<TLineBorderZip>();
    RegisterKavraClass<TPointEditor>();
    RegisterKavraClass<TSimpleTextEditor>();
    RegisterKavraClass<TPolyLineAreaEditor>();
    RegisterKavraClass<TPolyLineAreaEditorNoFrame>();
    RegisterKavraClass<TGis_NoteDialog>();
    RegisterKavraClass<TGis_Note_Editor>();
}
