// Continual loading: a pan of one view width against reading the parts
// that come into view straight from their files and freeing those that
// leave:
//
//   bench_continual [objects] [rounds]      (default 200 objects, 9 rounds)
//
// The continual set is that of the tests (gis/continual/contset_test.h):
// four units side by side, each 16 x 16 compartment parts of 100 m, every
// compartment file with a layer of that many map objects, its compartment
// and its district; one map-text and one generalised part per unit. The
// view is 400 x 300 m (12 parts) at 1:5000. A round pans the view one view
// width to the right and back, each pan a pass of the loader that frees the
// 12 parts leaving the view and reads the 12 coming in (their layers
// attached to the map layers, their compartments put into the forest-unit
// model, each posted for drawing to a receiver that does nothing). The
// peer, in the same round: the same 12 files read by the model-file
// reader (LoadElementFile) and 12 such roots freed. Both run in every round
// (each first in every other round), by the process's CPU time; the figure
// is the median of the rounds' ratios (one pass / the peer).
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "gis/app/maintool.h"
#include "gis/continual/continual.h"
#include "gis/continual/contset_test.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/projects/engineprojects.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A receiver of the drawing messages that draws nothing.
class Sink : public TOwnerEntity {
public:
    void HandleMessage(TKavraMessage*&, bool& handled) override { handled = true; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterScriptLineClasses();
    RegisterMainToolClasses();
    RegisterMapModelClasses();
    RegisterProjectClasses();

    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
    SetRootDirectory(root);
    auto* main = new TMainTool();
    TWCSWorld* world = main->CreateWorld();
    main->SetArguments({});
    QDir().mkpath(root + "PROJEKTY");
    main->Options()->ProjectDirectory = QStringLiteral("PROJEKTY");
    auto* sink = new Sink();
    main->AddElement(sink);

    contset::Grid grid;
    grid.units = 4;
    grid.parts = 16;
    grid.objects = objects;
    const QString folder = contset::Build(*world, root + "PROJEKTY", grid);
    TContinualLoader loader;
    const TDoubleRect left {1001, 1001, 1399, 1299};
    const TDoubleRect right {1401, 1001, 1799, 1299};
    auto pass = [&](const TDoubleRect& r) { loader.Pass(*main, {r, 5000}, sink); };
    pass(left);
    ProcessPendingMessages();

    // The parts of the right view: their files and the compartments.
    QStringList files;
    for (int j = 10; j <= 12; ++j)
        for (int i = 14; i <= 17; ++i) {
            const int u = i / 16;
            QString f = folder + contset::OddPart(grid, u, contset::Compartment(grid, i % 16, j));
            files << f.replace(QLatin1Char('\\'), QLatin1Char('/'));
        }
    std::vector<std::unique_ptr<TElement>> held;
    for (const QString& f : files) held.emplace_back(LoadElementFile(f));
    auto peer = [&] {
        std::vector<std::unique_ptr<TElement>> read;
        for (const QString& f : files) read.emplace_back(LoadElementFile(f));
        held.clear();  // the parts leaving
        held = std::move(read);
    };
    auto count = [&](const char* path) {
        TEntity* e = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName("CONT"));
        e = e ? dynamic_cast<TEntity*>(e->FindElementName("LOAD")) : nullptr;
        e = e ? dynamic_cast<TEntity*>(e->FindElementName(path)) : nullptr;
        return e ? e->Count() : -1;
    };
    std::vector<double> ratios;
    double oursMs = 0, peerMs = 0;
    for (int r = 0; r < rounds; ++r) {
        // To the right and back: two passes, two peers.
        for (const TDoubleRect* to : {&right, &left}) {
            double a, b;
            if (r % 2) {
                b = bench::TimeCpuMs(peer);
                a = bench::TimeCpuMs([&] { pass(*to); });
            } else {
                a = bench::TimeCpuMs([&] { pass(*to); });
                b = bench::TimeCpuMs(peer);
            }
            if (count("ODD") != 12) {
                std::printf("FAIL: %d compartment parts loaded after a pan, not 12\n", count("ODD"));
                return 1;
            }
            ratios.push_back(a / b);
            oursMs += a;
            peerMs += b;
        }
    }
    std::printf(
        "%d objects per part, 12 parts in and 12 out per pan, %d pans\n", objects, int(ratios.size()));
    bench::PrintSpread("pan pass / reading and freeing the parts directly", bench::SpreadOf(ratios));
    std::printf(
        "mean CPU ms per pan: pass %.3f, direct %.3f\n", oursMs / ratios.size(), peerMs / ratios.size());
    held.clear();
    delete world;
    return 0;
}
