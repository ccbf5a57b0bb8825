// Redrawing the map window against drawing the same map into a bitmap
// device, and how soon a break request stops a drawing:
//
//   bench_mapwindow [areas] [rounds]      (default 100000 areas, 7 rounds)
//
// The map is a jittered grid of quadrilateral forest units (Tgis_LS, ten
// vertices each, a colour index of the palette each) in an area layer of a
// layer container. Ours is the map window tool with its window on the
// offscreen platform, its image 1600 x 1000: a redraw is message 34 to the
// tool, handled with every message it brings (the repaints, the done
// reports) until the renderer is idle. The peer is the same universal
// renderer and script drawing into a bitmap device of 1600 x 1000 pixels
// (reset, walk, close). Both run one after the other in every round (each
// first in every other round), by the process's CPU time; the figure is the
// median of the rounds' ratios (ours / peer).
//
// The break: a redraw starts, a timer due 100 ms later posts Esc to the
// window tool as the window posts it (the timer, like the window's own
// input, is seen only when the drawing looks at the queue), and the time
// from when the key was due until the renderer is idle again is taken by
// the wall clock (the median and range of the rounds).
#include "bench/benchgrid.h"
#include "bench/benchpaths.h"
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/registration.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/registration.h"
#include "gis/render/registration.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/registration.h"
#include "gis/units/forestunits.h"
#include "gis/units/registration.h"
#include "gis/window/graphicwindow.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// The key press that breaks the drawing is due this long after its start.
constexpr int kBreakAfterMs = 100;

// The grid of forest units (benchgrid.h) in a map container.
TInterpretContainer* MakeMap(int count, TDoubleRect& extent)
{
    TAreaCollection* layer = bench::MakeGridLayer(count);
    extent = layer->DoubleRect();
    auto* root = new TInterpretContainer();
    root->AddElement(layer);
    root->SetByDoubleRect(extent);
    return root;
}

TInterpretScript* Script()
{
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TAreaCollection::StaticClass(), new Tgis_LSInterpret());
    return script;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterEngineClasses();
    RegisterGeometryClasses();
    RegisterUnitClasses();
    RegisterDeviceClasses();
    RegisterRenderClasses();
    RegisterLayerRendererClasses();
    RegisterToolClasses();
    InitDefaultPalette();
    SetEngineServiceDirectory(QString::fromUtf8(kBenchBuildDir) + QStringLiteral("/data"));
    InstallGraphicWindows();
    auto* main = new TMainTool();
    TWCSWorld* world = main->CreateWorld();

    TDoubleRect extent;
    TInterpretContainer* map = MakeMap(count, extent);
    world->WorkPlace()->AddElement(map);

    // Ours: the map window, its image 1600 x 1000.
    auto* window = new TGraphicForm();
    world->WorkPlace()->AddElement(window);
    window->SetInterpretScript(Script());
    window->SetPageColor(0xFFFFFF);
    window->SetInput(map);
    auto* form = dynamic_cast<TGraphic_Form*>(window->Form());
    if (!form) {
        std::fprintf(stderr, "no map window\n");
        return 1;
    }
    form->resize(kWidth, kHeight);
    window->DoIt();
    for (int i = 0; i < 3; ++i) {
        QWidget* image = form->ImageWidget();
        form->resize(form->width() + kWidth - image->width(), form->height() + kHeight - image->height());
        QApplication::processEvents();
        form->ResizeImage();
    }
    window->SetViewAll(true);
    auto settle = [&] {
        for (int i = 0; i < 100 && (EngineMessagesPending() || window->Interpret()->Busy()); ++i) {
            ProcessPendingMessages();
            DrainEngineMessages();
        }
    };
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 400) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
    std::printf("%d areas; the window's image %dx%d, the page %dx%d\n", count, form->ImageWidth(),
        form->ImageHeight(), window->Device()->Page()->Width(), window->Device()->Page()->Height());

    // The peer: the same renderer and script into a bitmap device.
    auto* device = new TBitmapDevice();
    device->Page()->SetColor(0xFFFFFF);
    device->NewBitmap(QStringLiteral("%1,%2").arg(kWidth).arg(kHeight));
    device->Projection()->ChangeProjectionByRect(extent, device->Page());
    auto* universal = new TUniversalInterpret();
    universal->SetScript(Script());
    universal->SetInput(map);
    universal->AddElement(device);
    world->WorkPlace()->AddElement(universal);

    auto ours = [&] {
        window->PostMsg(tm_ReView, window, nullptr, false);
        settle();
    };
    auto peer = [&] {
        device->Reset();
        universal->Reset(device);
        universal->DoIt();
        universal->Close();
        device->Close();
    };
    std::vector<double> ratios;
    double oursMs = 0, peerMs = 0;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        if (r % 2 == 0) {
            a = bench::TimeCpuMs(ours);
            b = bench::TimeCpuMs(peer);
        } else {
            b = bench::TimeCpuMs(peer);
            a = bench::TimeCpuMs(ours);
        }
        oursMs += a;
        peerMs += b;
        ratios.push_back(a / b);
    }
    bench::PrintSpread("map window redraw / bitmap device drawing", bench::SpreadOf(ratios));
    std::printf("  mean: map window %.0f ms, bitmap device %.0f ms\n", oursMs / rounds, peerMs / rounds);

    // The break.
    std::vector<double> breaks;
    int late = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer sinceStart;
        bool drawing = false, posted = false;
        QTimer::singleShot(kBreakAfterMs, [&] {
            drawing = window->Interpret()->Busy();
            posted = true;
            window->PostKey(tm_KeyDown, window, 27, 0);
        });
        sinceStart.start();
        window->PostMsg(tm_ReView, window, nullptr, false);
        settle();
        const double stopped = double(sinceStart.elapsed());
        while (!posted) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        settle();
        if (getenv("DX_BENCH_VERBOSE")) std::printf("  stopped at %.0f ms\n", stopped);
        if (drawing)
            breaks.push_back(stopped - kBreakAfterMs);
        else
            ++late;
    }
    if (late) std::printf("(%d of %d drawings ended before the break)\n", late, rounds);
    bench::PrintSpread("a break stops the drawing after (ms, wall clock)", bench::SpreadOf(breaks));
    delete world;
    return 0;
}
