/*
 * Holds the one table of the program's modules and hands it to the class registration. A row pairs
 * a module name with a function, and RegisterProgramModules passes the whole table on in one call,
 * while ProgramModules lets a caller read the same rows without running them. Registration has to
 * come before anything that builds a class by its name, so the main of mkquery does it before
 * making its query and the test fixtures do it first in SetUp. A row may do other work than
 * registering classes: gis.app.download installs the function the engine downloads through.
 */
#include "app/modules/modules.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "forest/batch/batch.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/tableclasses.h"
#include "forest/element/forestelement.h"
#include "forest/entry/cursorrules.h"
#include "forest/flat/registration.h"
#include "forest/measures/registration.h"
#include "forest/query/forestrecursors.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/stats/registration.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "forest/xlsreports/registration.h"
#include "gis/annotations/registration.h"
#include "gis/app/maintool.h"
#include "gis/cadastre/forest/dialog/registration.h"
#include "gis/cadastre/forest/registration.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/comparison/compare.h"
#include "gis/conditionfilter/conditionfilter.h"
#include "gis/controls/registration.h"
#include "gis/controlsex/viewcontrols.h"
#include "gis/engine/registration.h"
#include "gis/exchange/modelscript/modelscripts.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/shape/shapeexport.h"
#include "gis/exchange/tables/registration.h"
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "gis/exchange/xml/registration.h"
#include "gis/fileprocs/fileprocs.h"
#include "gis/geometry/rectentity.h"
#include "gis/geoprocs/registration.h"
#include "gis/index/registration.h"
#include "gis/inspect/inspect.h"
#include "gis/mapmanager/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapsheets/registration.h"
#include "gis/mapspaces/registration.h"
#include "gis/mapspacetools/mapspacesframe.h"
#include "gis/maptools/registration.h"
#include "gis/notes/registration.h"
#include "gis/procedures/registration.h"
#include "gis/processing/analysis/annotations/registration.h"
#include "gis/processing/analysis/lines/nodeconnections.h"
#include "gis/processing/analysis/registration.h"
#include "gis/processing/builders/modelbuild.h"
#include "gis/processing/imports/model/parcelimport.h"
#include "gis/projectdialogs/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/raster/raster.h"
#include "gis/render/annotations/registration.h"
#include "gis/render/devices/textdevices.h"
#include "gis/render/general/registration.h"
#include "gis/render/layers/registration.h"
#include "gis/render/print/registration.h"
#include "gis/render/printtools/registration.h"
#include "gis/render/raster/rasterinterprets.h"
#include "gis/render/registration.h"
#include "gis/render/sheets/registration.h"
#include "gis/render/symbols/registration.h"
#include "gis/render/tiles/registration.h"
#include "gis/scriptrun/scriptrun.h"
#include "gis/scripttools/scripttools.h"
#include "gis/tableprocs/tableprocs.h"
#include "gis/taskforms/taskform.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/orvik/registration.h"
#include "gis/tools/raster/registration.h"
#include "gis/tools/registration.h"
#include "gis/tools/select/registration.h"
#include "gis/tools/view/registration.h"
#include "gis/topology/registration.h"
#include "gis/units/registration.h"
#include "gis/views/registration.h"
#include "platform/net/net.h"
#include "script/block/registration.h"
#include "script/line/registration.h"

namespace {

// The engine downloads what its scripts and parts ask for over HTTP.
void InstallEngineDownloader()
{
    // The lambda captures nothing, so it stays valid after InstallEngineDownloader has returned
    // and can be called at any later time. It hands url, fileName and the error pointer through
    // unchanged and returns what dx::net::Download returns, so the outcome of a download is
    // settled there and not here. The installer takes no arguments and returns nothing, which lets
    // it stand as a row of kModules, directly after gis.app; a program that calls
    // RegisterProgramModules needs no separate call for it. Running it again installs the same
    // function, so a repeated registration changes nothing here.
    SetUrlDownloader([](const QString& url, const QString& fileName, QString* error) {
        return dx::net::Download(url, fileName, error);
    });
}

// Each module after the modules whose classes its classes derive from.
const TKavraModule kModules[] = {
    {"core", RegisterCoreClasses},
    {"core.stream", RegisterStreamClasses},
    {"script.line", RegisterScriptLineClasses},
    {"script.block", RegisterScriptBlockClasses},
    {"gis.geometry", RegisterGeometryClasses},
    {"gis.index", RegisterIndexClasses},
    {"gis.mapspaces", RegisterMapSpaceModuleClasses},
    {"gis.topology", RegisterTopologyClasses},
    {"gis.engine", RegisterEngineClasses},
    {"gis.exchange", RegisterExchangeClasses},
    {"gis.exchange.tables", RegisterExchangeTableClasses},
    {"gis.tableprocs", RegisterTableProcedureClasses},
    {"gis.exchange.orvik", RegisterExchangeOrvikClasses},
    {"gis.exchange.shape", RegisterExchangeShapeClasses},
    {"gis.exchange.xml", RegisterExchangeXmlClasses},
    {"gis.units", RegisterUnitClasses},
    {"gis.mapmodel", RegisterMapModelClasses},
    {"gis.procedures", RegisterProcedureClasses},
    {"gis.comparison", RegisterComparisonClasses},
    {"gis.fileprocs", RegisterFileProcedureClasses},
    {"gis.render.symbols", RegisterSymbolClasses},
    {"gis.render", RegisterRenderClasses},
    {"gis.geoprocs", RegisterGeoProcedureClasses},
    {"gis.render.textdevices", RegisterTextDeviceClasses},
    {"gis.app", RegisterMainToolClasses},
    {"gis.app.download", InstallEngineDownloader},
    {"gis.render.layers", RegisterLayerRendererClasses},
    {"gis.render.print", RegisterPrintCompositionClasses},
    {"gis.raster", RegisterRasterClasses},
    {"gis.render.raster", RegisterRasterRendererClasses},
    {"gis.render.tiles", RegisterTileLayerClasses},
    {"gis.exchange.modelscript", RegisterExchangeModelScriptClasses},
    {"gis.mapmodel.thematic", RegisterThematicLayerClasses},
    {"gis.views", RegisterViewClasses},
    {"gis.render.sheets", RegisterSheetRendererClasses},
    {"gis.mapsheets", RegisterMapSheetClasses},
    {"gis.notes", RegisterNoteClasses},
    {"gis.render.general", RegisterGeneralRendererClasses},
    {"gis.annotations", RegisterAnnotationClasses},
    {"gis.render.annotations", RegisterAnnotationRendererClasses},
    {"gis.projects", RegisterProjectClasses},
    {"gis.tools", RegisterToolClasses},
    {"gis.maptools", RegisterMapToolClasses},
    {"gis.cadastre.parcels", RegisterCadastreParcelClasses},
    {"gis.processing.imports", RegisterParcelImportClasses},
    {"gis.processing.analysis", RegisterAnalysisClasses},
    {"gis.processing.builders", RegisterModelBuilderClasses},
    {"gis.processing.analysis.lines", RegisterLineAnalysisClasses},
    {"gis.processing.analysis.annotations", RegisterTextAnnotationClasses},
    {"gis.scripttools", RegisterScriptToolClasses},
    {"gis.render.printtools", RegisterPrintToolClasses},
    {"gis.tools.view", RegisterViewToolClasses},
    {"gis.tools.select", RegisterSelectToolClasses},
    {"gis.controls", RegisterControlClasses},
    {"gis.controlsex", RegisterViewControlClasses},
    {"gis.cadastre.forest.dialog", RegisterForestPlanDialogClasses},
    {"gis.projectdialogs", RegisterProjectDialogClasses},
    {"gis.tools.edit", RegisterEditToolClasses},
    {"gis.cadastre.forest", RegisterCadastreForestClasses},
    {"gis.tools.orvik", RegisterOrvikToolClasses},
    {"gis.tools.raster", RegisterRasterToolClasses},
    {"gis.mapmanager", RegisterMapManagerClasses},
    {"gis.mapspacetools", RegisterMapSpaceToolClasses},
    {"gis.conditionfilter", RegisterConditionFilterClasses},
    {"gis.inspect", RegisterInspectionClasses},
    {"gis.taskforms", RegisterTaskFormClasses},
    {"gis.scriptrun", RegisterScriptRunClasses},
    {"forest.element", RegisterForestElementClasses},
    {"forest.codes.tables", RegisterForestCodesHelperClasses},
    {"forest.codes", RegisterCodeListClasses},
    {"forest.records.book", RegisterRecordBookClasses},
    {"forest.records", RegisterForestRecordClasses},
    {"forest.query", RegisterForestRecursorClasses},
    {"forest.rules", RegisterCodeItemClasses},
    {"forest.measures", RegisterForestMeasureClasses},
    {"forest.storage", RegisterSourceChooserClasses},
    {"forest.unit", RegisterForestUnitClasses},
    {"forest.stats", RegisterForestStatsClasses},
    {"forest.flat", RegisterForestFlatClasses},
    {"forest.entry", RegisterForestEntryClasses},
    {"forest.batch", RegisterForestBatchClasses},
    {"forest.xlsreports", RegisterForestXlsReportClasses},
    {"gis.exchange.xml.forestplan", RegisterExchangeForestPlanClasses},
};

}  // namespace

// The span points into kModules and copies no row. The table has static storage, so a caller may
// keep the span for the whole run, and its rows are const, so they cannot be changed through it.
// The length comes from the array's type: a row added or dropped shows in size() with no count to
// adjust. The rows come in table order, which does not group them by name: gis.exchange.xml stands
// near the top, while gis.exchange.xml.forestplan is the last row, after the forest modules. A
// caller wanting them by name has to sort a copy.
std::span<const TKavraModule> ProgramModules() { return kModules; }

// A new module needs its row in kModules and no change here, but the place of the row matters: if
// its classes derive from those of gis.render, it goes below that row, as gis.render.layers does,
// wherever its name would seem to put it. The call has to stay repeatable, because the fixtures
// call it in SetUp, which runs once for each test: the three tests of EngineMessages run in one
// process make three calls. A function put into the table must therefore not count on being
// reached through a single call of this one.
void RegisterProgramModules() { RegisterKavraModules(kModules); }
