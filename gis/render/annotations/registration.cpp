/*
 * Runs a set of class registrations once per process, the prerequisites first and this folder's
 * own interpreters and symbol loader last.
 */
#include "gis/render/annotations/registration.h"

#include "core/model/registry.h"
#include "gis/annotations/registration.h"
#include "gis/notes/registration.h"
#include "gis/render/annotations/annotationinterprets.h"
#include "gis/render/annotations/symbolzloader.h"
#include "gis/render/layers/registration.h"
#include "gis/views/registration.h"

void RegisterAnnotationRendererClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls, so that a call coming back here returns at once.
    done = true;
    RegisterLayerRendererClasses();
    RegisterNoteClasses();
    RegisterAnnotationClasses();
    RegisterViewClasses();
    RegisterKavraClass<TGeometryTextAnnotationInterpret>();
    RegisterKavraClass<TGis_NoteInterpret>();
    RegisterSymbolZLoader();
}
