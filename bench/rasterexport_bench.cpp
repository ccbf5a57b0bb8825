// Exporting a 20000 x 20000 window of the map as a georeferenced raster: the
// map shows one 20000 x 20000 GeoTIFF (RGB, striped, 1 m pixels, made once by
// gdal_translate from a pattern of our own, as bench_raster makes it); the
// raster export writes the window at 1 m pixels into an uncompressed GeoTIFF
// with its world file (drawn strip by strip into the work file, then copied
// into the target), against gdal_translate -projwin of the same window into
// a GeoTIFF beside it. CPU time of both (the child's CPU for gdal_translate,
// its start included), each round one ratio; the figure is the median. The
// wall time of both is printed too, since both write 1.2 GB (ours twice:
// the work file and the target). The export's peak memory is measured as
// the process's peak resident set (reset before each round) above what it
// held before the round, against the strip budget.
//
//   bench_rasterexport <folder for the images> [rounds]
#include "bench/benchproc.h"
#include "bench/benchraster.h"
#include "bench/benchstats.h"
#include "core/model/entity.h"
#include "gis/engine/options.h"
#include "gis/geometry/rectentity.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/raster/rasterinterprets.h"
#include "gis/render/universal.h"
#include "gis/tools/raster/rasterexport.h"
#include "gis/tools/raster/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kSide = 20000;

double WallMs(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder for the images> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("/raster20000.tif");
    if (!bench::MakePatternRaster(folder, source, kSide)) {
        std::fprintf(stderr, "cannot make %s (gdal_translate of gdal-bin)\n", qPrintable(source));
        return 1;
    }
    const QString ours = folder + QStringLiteral("/export.tif");
    const QString theirs = folder + QStringLiteral("/peer.tif");
    RegisterRasterRendererClasses();
    RegisterUniversalInterpretClasses();
    RegisterRasterToolClasses();
    SetRasterSupport(true);

    // The map: one raster; the renderer draws a TRaster with the raster
    // renderer; its screen a small bitmap.
    auto holder = std::make_unique<TOwnerEntity>();
    auto* map = new TRectEntity();
    holder->AddElement(map);
    auto* raster = new TRaster();
    raster->SetFileName(source);
    raster->SetActive(true);
    if (!raster->Active()) {
        std::fprintf(stderr, "the raster does not open: %s\n", qPrintable(raster->ErrorDetail()));
        return 1;
    }
    map->AddElement(raster);
    auto* window = new TRectEntity();
    window->SetByDoubleRect({0, 0, double(kSide), double(kSide)});
    holder->AddElement(window);
    auto* renderer = new TUniversalInterpret();
    holder->AddElement(renderer);
    auto* script = new TInterpretScript();
    script->SetNewClassName(QStringLiteral("TRaster"));
    script->SetActualInterpretName(QStringLiteral("TRasterInterpret"));
    renderer->SetScript(script);
    renderer->SetInput(map);
    QImage screenImage(200, 200, QImage::Format_RGB32);
    auto* screen = new TBitmapDevice();
    screen->SetBitmap(&screenImage);
    screen->Projection()->ChangeProjection(
        {kSide / 2.0, kSide / 2.0}, 100 * screen->Page()->HRes(), screen->Page());
    renderer->Reset(screen);

    const std::string peer = "gdal_translate -q -projwin 0 " + std::to_string(kSide) + " "
        + std::to_string(kSide) + " 0 " + source.toStdString() + " " + theirs.toStdString() + " >/dev/null";
    std::vector<double> ratios, ourMs, peerMs, ourWall, peerWall, extra;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(ours);
        QFile::remove(theirs);
        malloc_trim(0);
        bench::ResetPeak();
        const long before = bench::StatusKb("VmRSS");
        const auto w0 = std::chrono::steady_clock::now();
        const double ms = bench::TimeCpuMs([&] {
            TRasTest e;
            e.SetInterpret(renderer);
            e.FileName = ours;
            e.PixelSizeH = 1;
            e.PixelSizeV = 1;
            e.Rastyp = 1;
            e.Compress = 0;
            e.ByModel = true;
            e.ExactSize = true;
            e.SetInput(window);
            e.DoIt();
        });
        const double wall = WallMs(w0);
        const long peak = bench::StatusKb("VmHWM");
        const qint64 size = QFileInfo(ours).size();
        if (size < qint64(kSide) * kSide * 3) {
            std::fprintf(stderr, "the export wrote %lld bytes\n", size);
            return 1;
        }
        const double c0 = bench::ChildCpuMs();
        const auto p0 = std::chrono::steady_clock::now();
        if (std::system(peer.c_str()) != 0) {
            std::fprintf(stderr, "gdal_translate failed\n");
            return 1;
        }
        const double pw = WallMs(p0);
        const double pc = bench::ChildCpuMs() - c0;
        ratios.push_back(ms / pc);
        ourMs.push_back(ms);
        peerMs.push_back(pc);
        ourWall.push_back(wall);
        peerWall.push_back(pw);
        extra.push_back((peak - before) / 1024.0);
        std::printf(
            "round %d: export %.0f ms CPU (%.0f wall), gdal_translate %.0f ms CPU (%.0f wall), peak %.1f "
            "MB above the start, %lld bytes\n",
            r + 1, ms, wall, pc, pw, (peak - before) / 1024.0, size);
    }
    QFile::remove(ours);
    QFile::remove(theirs);
    QFile::remove(folder + QStringLiteral("/export.tfw"));
    bench::PrintSpread("raster export / gdal_translate -projwin (CPU)", bench::SpreadOf(ratios));
    bench::PrintSpread("export ms CPU", bench::SpreadOf(ourMs));
    bench::PrintSpread("gdal_translate ms CPU", bench::SpreadOf(peerMs));
    bench::PrintSpread("export ms wall", bench::SpreadOf(ourWall));
    bench::PrintSpread("gdal_translate ms wall", bench::SpreadOf(peerWall));
    bench::PrintSpread("peak MB above the start", bench::SpreadOf(extra));
    std::printf("strip budget %.1f MB\n", kDefaultRasterBudget / 1048576.0);
    renderer->SetDevice(nullptr);
    return 0;
}
