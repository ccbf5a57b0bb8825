// Opening a project whose data file holds many areas against loading the
// same data file with the model-file loader alone:
//
//   bench_project_open SCRIPTS [areas] [rounds]
//
// e.g. bench_project_open data/Skripty 100000 15 (the engine scripts of the
// repository; 100,000 areas and 15 rounds unless given).
//
// The data root is written once, as the engine's tests write it: the
// registry of twenty projects and ten thematic maps in its store, a project
// file per project, Kavra01.ini and the engine scripts copied from SCRIPTS.
// The first project (the unit 601000) gets its data file: "DATA" with the
// forest-unit model "LHC" of that unit and year, the parcel model "PARCELY"
// and the layer "Porosty" under "LAYERS", an area layer of forest units
// (Tgis_LS, an area of eight vertices each on a jittered grid, a colour
// index each), saved by the model-file saver.
//
// One round, in CPU time of this process:
//  - the opening: a started engine (the main tool's DoIt, untimed) is given
//    the project's file as a script gives it ("ProjectFromFile"), and the
//    messages it posts are delivered; the world is freed after the clock
//    stops;
//  - the load alone: the data file read by the model-file loader, freed
//    after the clock stops.
// The two sides alternate which goes first. The round's ratio is opening /
// load; the figure is the median of the rounds. A breakdown round then
// times the opening's steps one by one. The benchmark fails when the
// opening does not leave the project, its unit and every area.
#include "app/modules/modules.h"
#include "bench/benchgrid.h"
#include "bench/benchstats.h"
#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/testroot_test.h"
#include "gis/projects/engineprojects.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

bool Fail(const QString& what)
{
    std::fprintf(stderr, "FAIL: %s\n", what.toUtf8().constData());
    return false;
}

// The project's data file, written by the model-file saver.
void WriteDataFile(const QString& fileName, qint32 unitNumber, qint32 year, int areas)
{
    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    auto* forest = new Tgis_ForestModel();
    forest->SetName(QStringLiteral("LHC"));
    data.AddElement(forest);
    Tgis_LHC* unit = forest->CreateLHCCislo(unitNumber);
    unit->SetName(QString::number(unitNumber));
    unit->ROK = year;
    auto* parcels = new Tgis_ParcelModel();
    parcels->SetName(QStringLiteral("PARCELY"));
    data.AddElement(parcels);
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data.AddElement(layers);
    layers->AddElement(bench::MakeGridLayer(areas));
    SaveElementFile(&data, fileName);
}

struct TStarted {
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

void Deliver()
{
    ProcessPendingMessages();
    DrainEngineMessages();
}

// An engine started as the program starts it, without a window.
TStarted StartEngine()
{
    TStarted s;
    s.main = new TMainTool();
    s.main->MayQuit = false;
    s.main->SetArguments({});
    s.world = s.main->CreateWorld();
    s.main->SetProtocolSink([](const QString&) {});
    s.main->ReadIniFile();
    s.main->DoIt();
    Deliver();
    return s;
}

void Free(TStarted& s)
{
    delete s.world;
    s = {};
    Deliver();
}

// The child of that name of an entity; none for anything else.
TElement* Child(TElement* parent, const QString& name)
{
    auto* entity = dynamic_cast<TEntity*>(parent);
    return entity ? entity->FindElementName(name) : nullptr;
}

TElement* Layer(TElement* data)
{
    return Child(Child(data, QStringLiteral("LAYERS")), QStringLiteral("Porosty"));
}

bool CheckOpened(const TStarted& s, const QString& name, qint32 unitNumber, qint32 year, int areas)
{
    auto* project = dynamic_cast<TKAVRALHCProject*>(s.main->Project());
    if (!project || project->GetName() != name) return Fail("the project is not open");
    auto* data = s.world->ObjectModel()->FindElementName(QStringLiteral("DATA"));
    auto* forest = dynamic_cast<Tgis_ForestModel*>(Child(data, QStringLiteral("LHC")));
    auto* unit = forest ? forest->FindChild<Tgis_LHC>() : nullptr;
    if (!unit || unit->Cislo != unitNumber || unit->ROK != year) return Fail("the unit is not in the data");
    auto* layer = dynamic_cast<TAreaCollection*>(Layer(data));
    if (!layer || layer->Count() != areas) return Fail("the areas are not all in the data");
    auto* last = dynamic_cast<Tgis_LS*>(layer->Get(areas - 1));
    if (!last || last->Cislo != areas || last->NoGeometry()) return Fail("the last area is not whole");
    auto* registry = dynamic_cast<TKavra01Projects*>(s.world->ObjectModel()->FindElementName("PROJECTS"));
    if (!registry) return Fail("the registry is gone");
    for (const QString& line : s.main->ProtocolLines())
        if (line.contains(QStringLiteral("Nelze")) || line.contains(QStringLiteral("nelze")))
            return Fail("the opening reported: " + line);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: bench_project_open SCRIPTS [areas] [rounds]\n", stderr);
        return 2;
    }
    const QString scripts = args[1];
    const int areas = args.size() > 2 ? args[2].toInt() : 100000;
    const int rounds = args.size() > 3 ? args[3].toInt() : 15;
    if (areas < 1 || rounds < 1) {
        std::fputs("bench_project_open: areas and rounds must be positive\n", stderr);
        return 2;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();

    QTemporaryDir dir;
    if (!dir.isValid()) return Fail("no temporary folder"), 1;
    const TTestRoot root = WriteTestRoot(dir.path(), 20, 10);
    QDir().mkpath(root.root + "Skripty");
    for (const QString& f : QDir(scripts).entryList(QDir::Files))
        if (!QFile::copy(QDir(scripts).filePath(f), root.root + "Skripty/" + f))
            return Fail("cannot copy " + f), 1;
    {
        QFile ini(root.root + "Kavra01.ini");
        if (!ini.open(QIODevice::WriteOnly)) return Fail("cannot write Kavra01.ini"), 1;
        ini.write(
            "[Options]\r\nScriptDirectory=Skripty\r\nStoreDirectory=STORE\r\nProjectDirectory=PROJEKTY\r\n");
    }
    SetRootDirectory(root.root);

    const QString projectFile = root.projectFiles.first();
    const QString name = QFileInfo(projectFile).completeBaseName();
    const QString dataFile = root.projectDirectory + name + QStringLiteral(".kvr");
    const qint32 unitNumber = TestRootUnit(0);
    const qint32 year = TestRootYear(0);
    {
        // The data is written by a world of its own, as a program writing
        // the file would.
        auto* writer = new TMainTool();
        writer->MayQuit = false;
        TWCSWorld* world = writer->CreateWorld();
        WriteDataFile(dataFile, unitNumber, year, areas);
        delete world;
        Deliver();
    }
    std::printf("%d areas; the data file %.1f MB\n", areas, double(QFileInfo(dataFile).size()) / 1e6);

    auto open = [&](bool check) {
        TStarted s = StartEngine();
        const double ms = bench::TimeCpuMs([&] {
            s.main->SetPropertyStringByName("ProjectFromFile", projectFile);
            Deliver();
        });
        const bool ok = !check || CheckOpened(s, name, unitNumber, year, areas);
        Free(s);
        return ok ? ms : -1.0;
    };
    auto load = [&] {
        std::unique_ptr<TElement> data;
        const double ms = bench::TimeCpuMs([&] { data.reset(LoadElementFile(dataFile)); });
        auto* layer = dynamic_cast<TAreaCollection*>(Layer(data.get()));
        if (!layer || layer->Count() != areas) return Fail("the loader did not read every area"), -1.0;
        return ms;
    };

    // Warm-up, with the checks.
    if (open(true) < 0 || load() < 0) return 1;

    std::vector<double> ratios, openMs, loadMs;
    for (int r = 0; r < rounds; ++r) {
        double o = 0, l = 0;
        if (r % 2 == 0) {
            o = open(r == 0);
            l = load();
        } else {
            l = load();
            o = open(false);
        }
        if (o < 0 || l < 0) return 1;
        openMs.push_back(o);
        loadMs.push_back(l);
        ratios.push_back(o / l);
    }
    std::printf("opening a project of %d areas against loading its data file alone\n", areas);
    bench::PrintSpread("opening / load", bench::SpreadOf(ratios));
    bench::PrintSpread("opening, CPU ms", bench::SpreadOf(openMs));
    bench::PrintSpread("load alone, CPU ms", bench::SpreadOf(loadMs));

    // Where the opening's time goes: its steps one by one, as the opening
    // takes them, median of the rounds.
    const QStringList steps = {"the project file (.opr)", "the new data's structure (DATA.Oil)",
        "the data file in place of DATA", "the registry again (PROJECTS.kvr)", "messages"};
    std::vector<std::vector<double>> stepMs(size_t(steps.size()));
    for (int r = 0; r < rounds; ++r) {
        TStarted s = StartEngine();
        TMainTool& tool = *s.main;
        size_t i = 0;
        auto step = [&](const std::function<void()>& f) { stepMs[i++].push_back(bench::TimeCpuMs(f)); };
        TKAVRALHCProject* project = nullptr;
        step([&] {
            project = dynamic_cast<TKAVRALHCProject*>(LoadElementFile(projectFile));
            tool.SetProject(project);
            tool.Options()->ProjectFile = projectFile;
        });
        step([&] {
            TEngineProjects::CreateNewDATA(tool);
            project->DataDirectory = root.projectDirectory;
        });
        step([&] { TEngineProjects::LoadProjectData(tool); });
        step([&] { TEngineProjects::LoadProjects(tool); });
        step([&] { Deliver(); });
        if (r == 0 && !CheckOpened(s, name, unitNumber, year, areas)) return 1;
        Free(s);
    }
    std::printf("the opening's steps, CPU ms (median of %d rounds):\n", rounds);
    for (size_t i = 0; i < stepMs.size(); ++i)
        std::printf(
            "  %-40s %.3f\n", steps[qsizetype(i)].toUtf8().constData(), bench::SpreadOf(stepMs[i]).median);
    return 0;
}
