/*
 * Registers the note classes once: a static flag ends repeated calls early, and the geometry and
 * file procedure classes go first.
 */
#include "gis/notes/registration.h"

#include "core/model/registry.h"
#include "gis/fileprocs/fileprocs.h"
#include "gis/geometry/rectentity.h"
#include "gis/notes/notes.h"

void RegisterNoteClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterFileProcedureClasses();
    RegisterKavraClass<Tgis_Note>();
    RegisterKavraClass<Tgis_PointElement>();
    RegisterKavraClass<Tgis_NoteTransfer>();
    RegisterKavraClass<Tgis_NoteKillData>();
}
