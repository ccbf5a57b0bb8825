#include "app/modules/modules.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/codeitems.h"
#include "forest/codes/forestrecursors.h"
#include "forest/codes/recordbook.h"
#include "forest/codes/tableclasses.h"
#include "forest/model/base/forestelement.h"
#include "forest/model/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gis/app/maintool.h"
#include "gis/geometry/rectentity.h"
#include "script/line/registration.h"

namespace {

// Each module after the modules whose classes its classes derive from.
const TKavraModule kModules[] = {
    {"core", RegisterCoreClasses},
    {"core.stream", RegisterStreamClasses},
    {"script.line", RegisterScriptLineClasses},
    {"gis.geometry", RegisterGeometryClasses},
    {"gis.app", RegisterMainToolClasses},
    {"forest.model", RegisterForestBaseClasses},
    {"forest.codes.tables", RegisterForestCodesHelperClasses},
    {"forest.codes", RegisterCodeListClasses},
    {"forest.codes.items", RegisterCodeItemClasses},
    {"forest.codes.book", RegisterRecordBookClasses},
    {"forest.codes.recursors", RegisterForestRecursorClasses},
    {"forest.model.records", RegisterForestRecordClasses},
    {"forest.unit", RegisterForestUnitClasses},
};

} // namespace

std::span<const TKavraModule> ProgramModules() { return kModules; }

void RegisterProgramModules() { RegisterKavraModules(kModules); }
