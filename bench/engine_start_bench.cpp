// The engine's start without a window against the model-file loads it
// makes, timed alone:
//
//   bench_engine_start SCRIPTS [rounds] [projects] [maps]
//
// e.g. bench_engine_start data/Skripty 31 (the engine scripts of the
// repository; twenty projects and ten maps unless given).
//
// The data root is written once, as the engine's tests write it: the
// registry of the projects and the thematic maps in its store, a project
// file per project, Kavra01.ini, and the engine scripts copied from SCRIPTS,
// with one line added to Model.Oil that gives "DATA" the layers entity the
// maps name, so that every map links its layers as on a user's machine.
//
// One round, in CPU time of this process:
//  - the start: a new world with the main tool, the options read from
//    Kavra01.ini and the main tool's DoIt (start scripts, maps, registry,
//    the models of the loading scripts), with the messages it posted
//    delivered; the world is freed after the clock stops;
//  - the loads alone: the two model files the start reads (PROJECTS.kvr,
//    Maps.kvr) read by the model-file loader, freed after the clock stops.
// The round's ratio is start / loads; the figure is the median of the
// rounds. A breakdown round then times the start's steps one by one. The
// benchmark fails when the start does not leave the projects and maps.
#include "app/modules/modules.h"
#include "bench/benchstats.h"
#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/testroot_test.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

bool Fail(const QString& what)
{
    std::fprintf(stderr, "FAIL: %s\n", what.toUtf8().constData());
    return false;
}

struct TStarted {
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TStarted NewEngine()
{
    TStarted s;
    s.main = new TMainTool();
    s.main->MayQuit = false;
    s.main->SetArguments({});
    s.world = s.main->CreateWorld();
    // The protocol's lines are kept, not shown.
    s.main->SetProtocolSink([](const QString&) {});
    s.main->ReadIniFile();
    return s;
}

void Deliver()
{
    ProcessPendingMessages();
    DrainEngineMessages();
}

bool CheckStarted(TWorld* world, int projects, int maps)
{
    auto* registry = dynamic_cast<TKavra01Projects*>(world->ObjectModel()->FindElementName("PROJECTS"));
    auto* set = dynamic_cast<TThematicMaps*>(world->ObjectModel()->FindElementName("MAPS"));
    if (!registry || registry->LHCs()->Count() != projects) return Fail("the registry is not complete");
    if (!set || set->Count() != maps) return Fail("the maps are not complete");
    auto* first = maps > 0 ? dynamic_cast<TThematicMap*>(set->Get(0)) : nullptr;
    if (maps > 0 && (!first || first->Count() == 0)) return Fail("the maps have no layers");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: bench_engine_start SCRIPTS [rounds] [projects] [maps]\n", stderr);
        return 2;
    }
    const QString scripts = args[1];
    const int rounds = args.size() > 2 ? args[2].toInt() : 31;
    const int projects = args.size() > 3 ? args[3].toInt() : 20;
    const int maps = args.size() > 4 ? args[4].toInt() : 10;

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();

    QTemporaryDir dir;
    if (!dir.isValid()) return Fail("no temporary folder"), 1;
    const TTestRoot root = WriteTestRoot(dir.path(), projects, maps);
    QDir().mkpath(root.root + "Skripty");
    for (const QString& f : QDir(scripts).entryList(QDir::Files))
        if (!QFile::copy(QDir(scripts).filePath(f), root.root + "Skripty/" + f))
            return Fail("cannot copy " + f), 1;
    {
        QFile model(root.root + "Skripty/Model.Oil");
        if (!model.open(QIODevice::Append)) return Fail("no Model.Oil in " + scripts), 1;
        model.write("WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).CREATEELEMENT(OwnerEntity, LAYERS)\n");
        for (const char* layer : {"Porosty", "Linie", "Body"})
            model.write(QByteArray("WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).FINDELEMENTBYNAME(LAYERS)."
                                   "CREATEELEMENT(RectEntity, ")
                + layer + ")\n");
        QFile ini(root.root + "Kavra01.ini");
        if (!ini.open(QIODevice::WriteOnly)) return Fail("cannot write Kavra01.ini"), 1;
        ini.write(
            "[Options]\r\nScriptDirectory=Skripty\r\nStoreDirectory=STORE\r\nProjectDirectory=PROJEKTY\r\n");
    }
    SetRootDirectory(root.root);

    auto start = [&](bool check) {
        TStarted s;
        const double ms = bench::TimeCpuMs([&] {
            s = NewEngine();
            s.main->DoIt();
            Deliver();
        });
        const bool ok = !check || CheckStarted(s.world, projects, maps);
        if (ok && check) {
            for (const QString& line : s.main->ProtocolLines())
                if (line.contains("Nelze") || line.contains(".kvr")) {
                    Fail("the start reported: " + line);
                    delete s.world;
                    return -1.0;
                }
        }
        delete s.world;
        Deliver();
        return ok ? ms : -1.0;
    };
    auto loads = [&] {
        std::unique_ptr<TElement> registry;
        std::unique_ptr<TElement> set;
        const double ms = bench::TimeCpuMs([&] {
            registry.reset(LoadElementFile(root.registryFile));
            set.reset(LoadElementFile(root.mapsFile));
        });
        if (!registry || !set) return -1.0;
        return ms;
    };

    // Warm-up, with the checks.
    if (start(true) < 0 || loads() < 0) return 1;

    std::vector<double> ratios, startMs, loadMs;
    for (int r = 0; r < rounds; ++r) {
        const double s = start(r == 0);
        const double l = loads();
        if (s < 0 || l < 0) return 1;
        startMs.push_back(s);
        loadMs.push_back(l);
        ratios.push_back(s / l);
    }
    std::printf(
        "engine start with %d projects and %d maps against its model-file loads alone\n", projects, maps);
    bench::PrintSpread("start / loads", bench::SpreadOf(ratios));
    bench::PrintSpread("start, CPU ms", bench::SpreadOf(startMs));
    bench::PrintSpread("loads alone, CPU ms", bench::SpreadOf(loadMs));

    // Where the start's time goes: its steps one by one, median of the
    // rounds, in the order the start takes them.
    const QStringList steps = {"world and options", "start scripts", "maps (Maps.kvr and reset)",
        "registry (PROJECTS.kvr)", "models of the loading scripts", "messages", "freeing the world"};
    std::vector<std::vector<double>> stepMs(size_t(steps.size()));
    for (int r = 0; r < rounds; ++r) {
        TStarted s;
        size_t i = 0;
        auto step = [&](const std::function<void()>& f) { stepMs[i++].push_back(bench::TimeCpuMs(f)); };
        step([&] { s = NewEngine(); });
        step([&] {
            s.main->ExecuteScript(s.main->ScriptDirectory() + "SysReg.Oil");
            s.main->ExecuteScript(s.main->ScriptDirectory() + "Model.Oil");
        });
        step([&] { s.main->LoadMaps(); });
        step([&] { s.main->LoadProjects(); });
        step([&] {
            s.main->LoadRasters();
            s.main->LoadKatastrs();
            s.main->LoadCodeBooks();
            s.main->LoadUserLayers();
            s.main->LoadMapsInfo();
            s.main->LoadSymbolZ();
        });
        step([&] { Deliver(); });
        if (r == 0 && !CheckStarted(s.world, projects, maps)) return 1;
        step([&] {
            delete s.world;
            Deliver();
        });
    }
    std::printf("the start's steps, CPU ms (median of %d rounds):\n", rounds);
    for (size_t i = 0; i < stepMs.size(); ++i)
        std::printf(
            "  %-32s %.3f\n", steps[qsizetype(i)].toUtf8().constData(), bench::SpreadOf(stepMs[i]).median);
    return 0;
}
