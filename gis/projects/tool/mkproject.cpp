// mkproject: the project of a forest management unit from map layers in CSV
// with a WKT column, as an import makes it, written into a data root.
//
//   mkproject ROOT UNIT YEAR POLYGONS.csv LINES.csv [FOLDER]
//
// The data ("DATA") holds the forest-unit model "LHC" with the unit of that
// number and year and a stand group with its shape for each polygon (by its
// columns odd, dil, por and psk), the parcel model "PARCELY" and under
// "LAYERS" the layers "Porosty" (the stand groups of POLYGONS.csv) and
// "Linie" (the boundaries of LINES.csv) and the empty selections
// "Select_Majitel", "Select_Dotaz" and "Select_Rozhodnuti". The project
// LHP_UNIT_YEAR is entered in the registry of
// ROOT/STORE/PROJECTS.kvr (replacing an entry of the same unit and year) and
// written as ROOT/FOLDER/LHP_UNIT_YEAR.opr with its data file
// LHP_UNIT_YEAR.kvr beside it (FOLDER "PROJEKTY" unless given; the registry
// names a project by its name only, so the same project may be written into
// the project folders of several installations of one root). Faults are
// said on stderr; the exit status is then 1, 2 on wrong arguments, else 0.
#include "app/modules/modules.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapcsv/mapmodel.h"
#include "gis/mapmodel/projects.h"
#include "gis/projects/projectfiles.h"
#include "gis/render/universal.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <iterator>
#include <memory>

namespace {

void Err(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

TRectEntity* Layer(const QString& csv, const QString& name)
{
    TWktTable table;
    QString error;
    if (!ReadWktCsvFile(csv, table, &error)) throw Exception(csv + QStringLiteral(": ") + error);
    return TableToLayer(table, name);
}

// The stand groups of the polygons entered in the forest model, each with
// the polygon's shape, filled in a colour of the palette that its stand's
// number chooses, so that neighbouring stands differ on the map.
void EnterStandGroups(Tgis_ForestModel* forest, qint32 unitNumber, const QString& polygons)
{
    static const qint32 kColours[] = {2, 3, 4, 5, 6, 9, 10, 11};
    std::unique_ptr<TRectEntity> shapes(Layer(polygons, QStringLiteral("PSK")));
    for (int i = 0; i < shapes->Count(); ++i) {
        auto* record = dynamic_cast<TGeometryElement*>(shapes->Get(i));
        TGeometry* shape = record ? record->GetGeometry() : nullptr;
        if (!shape) continue;
        bool ok = false;
        const qint32 compartment = record->GetPropertyStringByName(QStringLiteral("odd")).toInt(&ok);
        const QString stand = record->GetPropertyStringByName(QStringLiteral("por"));
        if (!ok) continue;
        Tgis_PorostniSkupina* group = forest->CreateSkupina(unitNumber, 1, compartment,
            record->GetPropertyStringByName(QStringLiteral("dil")), stand,
            record->GetPropertyStringByName(QStringLiteral("psk")));
        if (!group) continue;
        // The stand group takes the shape over from the record.
        record->RemoveElement(shape);
        group->SetGeometry(shape);
        group->Znacka = 1;
        group->Barva = kColours[static_cast<quint32>(stand.toInt()) % std::size(kColours)];
    }
    forest->UpdateAll();
}

int Write(const QString& root, qint32 unitNumber, qint32 year, const QString& polygons, const QString& lines,
    const QString& folder)
{
    TObjectModel* model = World()->ObjectModel();
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    model->AddElement(data);
    auto* forest = new Tgis_ForestModel();
    forest->SetName(QStringLiteral("LHC"));
    data->AddElement(forest);
    Tgis_LHC* unit = forest->CreateLHCCislo(unitNumber);
    unit->SetName(QString::number(unitNumber));
    unit->ROK = year;
    auto* parcels = new Tgis_ParcelModel();
    parcels->SetName(QStringLiteral("PARCELY"));
    data->AddElement(parcels);
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data->AddElement(layers);
    layers->AddElement(Layer(polygons, QStringLiteral("Porosty")));
    layers->AddElement(Layer(lines, QStringLiteral("Linie")));
    // The selections the desktop program fills with stand groups (an
    // owner's, a query result's, the decisions'): map layers, empty, that
    // the engine's scripts give their looks.
    for (const char* name : {"Select_Majitel", "Select_Dotaz", "Select_Rozhodnuti"}) {
        auto* selection = new TInterpretLayer();
        selection->SetName(QLatin1String(name));
        layers->AddElement(selection);
    }
    EnterStandGroups(forest, unitNumber, polygons);

    const QString registryFile = root + QStringLiteral("STORE/PROJECTS.kvr");
    std::unique_ptr<TElement> loaded;
    if (QFileInfo(registryFile).isFile()) loaded.reset(LoadElementFile(registryFile));
    auto* registry = dynamic_cast<TKavra01Projects*>(loaded.get());
    if (!registry) {
        if (QFileInfo::exists(registryFile))
            throw Exception(
                QStringLiteral("Soubor ") + registryFile + QStringLiteral(" není registr projektů."));
        loaded = std::make_unique<TKavra01Projects>();
        registry = static_cast<TKavra01Projects*>(loaded.get());
        registry->SetName(QStringLiteral("PROJECTS"));
    }
    // The registry finds the unit in the object model's "DATA".
    model->AddElement(loaded.release());

    auto project = std::make_unique<TKAVRALHCProject>();
    project->SetName(QStringLiteral("LHPtmp"));
    project->Author = QStringLiteral("KAVRA01");
    project->Comment = QStringLiteral("BLK");
    project->DataDirectory = folder + QLatin1Char('\\');
    QString oldName;
    if (!registry->AddProject(project.get(), oldName, false, QString()))
        throw Exception(QStringLiteral("Data neobsahují lesní hospodářský celek."));
    const QString projects = root + folder + QLatin1Char('/');
    QDir().mkpath(projects);
    QDir().mkpath(root + QStringLiteral("STORE"));
    SaveModelFileInPlace(data, projects + project->GetName() + QStringLiteral(".kvr"));
    SaveModelFileInPlace(project.get(), projects + project->GetName() + QStringLiteral(".opr"));
    SaveModelFileInPlace(registry, registryFile);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool unitOk = false;
    bool yearOk = false;
    const bool sized = args.size() == 6 || args.size() == 7;
    const qint32 unit = sized ? args[2].toInt(&unitOk) : 0;
    const qint32 year = sized ? args[3].toInt(&yearOk) : 0;
    const QString folder = args.size() == 7 ? args[6] : QStringLiteral("PROJEKTY");
    if (!unitOk || !yearOk || folder.isEmpty() || folder.contains(QLatin1Char('/'))
        || folder.contains(QLatin1Char('\\')) || folder == QLatin1String("..")) {
        Err(QStringLiteral("usage: mkproject ROOT UNIT YEAR POLYGONS.csv LINES.csv [FOLDER]"));
        return 2;
    }
    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    TWCSWorld* world = mainTool->CreateWorld();
    mainTool->SetProtocolSink([](const QString& line) { Err(line); });
    int status = 0;
    try {
        status = Write(QDir(args[1]).absolutePath() + QLatin1Char('/'), unit, year, args[4], args[5], folder);
    } catch (const Exception& e) {
        Err(e.Message());
        status = 1;
    }
    ProcessPendingMessages();
    delete world;
    return status;
}
