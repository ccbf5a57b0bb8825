// A 20000 x 20000 GeoTIFF (RGB, striped, uncompressed, 1 m pixels, made by
// gdal_translate from a pattern of our own in the folder given, once)
// drawn whole into a 2000 x 2000 bitmap device by the raster renderer,
// strip by strip within its default budget, against gdal_translate
// -outsize 2000 2000 of the same file into memory (/vsimem/). CPU time of
// both (the child's CPU for gdal_translate, which includes its start), each
// round one ratio; the figure is the median. The drawing's peak memory is
// measured too: the process's peak resident set (reset before each round)
// less what it held before the target image was made, against the strip
// budget plus the target image.
//
//   bench_raster <folder for the image> [rounds]
#include "bench/benchproc.h"
#include "bench/benchraster.h"
#include "bench/benchstats.h"
#include "gis/engine/options.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/render/raster/rasterinterprets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kRasterSide = 20000;
constexpr int kTargetSide = 2000;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder for the image> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/raster20000.tif");
    if (!bench::MakePatternRaster(folder, file, kRasterSide)) {
        std::fprintf(stderr, "cannot make %s (gdal_translate of gdal-bin)\n", qPrintable(file));
        return 1;
    }
    RegisterRasterRendererClasses();
    SetRasterSupport(true);
    const std::string peer
        = "gdal_translate -q -outsize 2000 2000 " + file.toStdString() + " /vsimem/out.tif >/dev/null";

    std::vector<double> ratios, ours, peers, extra;
    const double budgetMb = kDefaultRasterBudget / 1048576.0;
    const double targetMb = kTargetSide * double(kTargetSide) * 4 / 1048576.0;
    // A small drawing first, so that the libraries have set themselves up.
    {
        QImage image(10, 10, QImage::Format_RGB32);
        auto* device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Projection()->ChangeProjection({100, 19900}, device->Page()->HRes(), device->Page());
        TRaster raster;
        raster.SetFileName(file);
        raster.SetByDoubleRect({0, 0, kRasterSide, kRasterSide});
        TRasterInterpret renderer;
        renderer.Reset(device);
        renderer.Process(&raster);
        renderer.Close();
        device->SetBitmap(nullptr);
        delete device;
    }
    for (int r = 0; r < rounds; ++r) {
        // What the last round freed goes back to the system, so that each
        // round's peak counts its own memory.
        malloc_trim(0);
        bench::ResetPeak();
        const long before = bench::StatusKb("VmRSS");
        QRgb corner = 0;
        const double ms = bench::TimeCpuMs([&] {
            QImage image(kTargetSide, kTargetSide, QImage::Format_RGB32);
            image.fill(Qt::white);
            auto* device = new TBitmapDevice();
            device->SetBitmap(&image);
            device->Projection()->ChangeProjection(
                {kRasterSide / 2.0, kRasterSide / 2.0}, 10 * device->Page()->HRes(), device->Page());
            TRaster raster;
            raster.SetFileName(file);
            raster.SetByDoubleRect({0, 0, kRasterSide, kRasterSide});
            TRasterInterpret renderer;
            renderer.Reset(device);
            renderer.Process(&raster);
            renderer.Close();
            device->SetBitmap(nullptr);
            delete device;
            corner = image.pixel(kTargetSide - 1, kTargetSide - 1);
        });
        const long peak = bench::StatusKb("VmHWM");
        const double c0 = bench::ChildCpuMs();
        if (std::system(peer.c_str()) != 0) {
            std::fprintf(stderr, "gdal_translate failed\n");
            return 1;
        }
        const double theirs = bench::ChildCpuMs() - c0;
        ours.push_back(ms);
        peers.push_back(theirs);
        ratios.push_back(ms / theirs);
        extra.push_back((peak - before) / 1024.0);
        std::printf("round %d: renderer %.0f ms, gdal_translate %.0f ms, peak %.1f MB above the start (%ld "
                    "kB before), "
                    "corner pixel %08x\n",
            r + 1, ms, theirs, (peak - before) / 1024.0, before, corner);
    }
    bench::PrintSpread("raster renderer / gdal_translate -outsize (CPU)", bench::SpreadOf(ratios));
    bench::PrintSpread("renderer ms", bench::SpreadOf(ours));
    bench::PrintSpread("gdal_translate ms", bench::SpreadOf(peers));
    bench::PrintSpread("peak MB above the start", bench::SpreadOf(extra));
    std::printf(
        "strip budget %.1f MB + target image %.1f MB = %.1f MB\n", budgetMb, targetMb, budgetMb + targetMb);
    return 0;
}
