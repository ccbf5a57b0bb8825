// libFuzzer target of opening and reading an image: the input's first byte
// picks the image's name ("in.tif", "in.png", "in.jpg" or "in.bmp" by its
// two low bits) and, when its next bit is set, the second byte is the
// length of a world file ("in.wld") taken from the bytes after it; the
// rest is the image. An image that opens must report a sane size and
// georeference, and every read of it (the whole image shrunk, a window
// magnified, one reaching past its edges with opacity, the levels)
// must either succeed or fail with a reason, never write outside the
// target it was given.
#include "cmake/fuzz/fuzzinput.h"
#include "platform/raster/rasterfile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace dx::raster;

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr int kPad = 16;

// Reads the grid into a target with guard bytes around and between its
// rows; aborts when a guard byte changed or a failure gave no reason.
enum class As { Rgb, Rgba, Levels };

void Read(RasterFile& file, const SampleGrid& grid, As as)
{
    const bool levels = as == As::Levels;
    const qsizetype row = qsizetype(grid.cols) * (as == As::Levels ? 1 : as == As::Rgba ? 4 : 3);
    const qsizetype stride = row + kPad;
    std::vector<unsigned char> target(size_t(stride * grid.rows + 2 * kPad), kGuard);
    unsigned char* first = target.data() + kPad;
    QString error;
    const bool ok = levels ? file.ReadLevels(grid, first, stride, &error)
                           : (as == As::Rgba ? file.ReadRgba(grid, first, stride, &error)
                                             : file.ReadRgb(grid, first, stride, &error));
    if (!ok && error.isEmpty()) std::abort();
    for (qsizetype i = 0; i < kPad; ++i)
        if (target[size_t(i)] != kGuard) std::abort();
    for (int j = 0; j < grid.rows; ++j)
        for (qsizetype k = row; k < stride; ++k)
            if (first[j * stride + k] != kGuard) std::abort();
    if (levels && ok)
        for (int j = 0; j < grid.rows; ++j)
            for (qsizetype k = 0; k < row; ++k) {
                const unsigned char v = first[j * stride + k];
                if (v != 0 && v != 255 && v != kGuard) std::abort();
            }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const char* const kNames[] = {"in.tif", "in.png", "in.jpg", "in.bmp"};
    const QString dir = dx::fuzz::InputFolder(QStringLiteral("rasteropen_fuzz"));
    for (const char* name : kNames) QFile::remove(dir + QLatin1Char('/') + QLatin1String(name));
    QFile::remove(dir + QStringLiteral("/in.wld"));
    const QString image = dir + QLatin1Char('/') + QLatin1String(kNames[data[0] & 3]);
    size_t at = 1;
    if ((data[0] & 4) && size >= 2) {
        const size_t length = std::min<size_t>(data[1], size - 2);
        dx::fuzz::WriteInput(dir + QStringLiteral("/in.wld"), data + 2, length);
        at = 2 + length;
    }
    dx::fuzz::WriteInput(image, data + at, size - at);

    QString error;
    std::unique_ptr<RasterFile> file = RasterFile::Open(image, &error);
    if (!file) {
        if (error.isEmpty()) std::abort();
        return 0;
    }
    const RasterInfo& info = file->Info();
    if (info.width <= 0 || info.height <= 0 || info.bands <= 0) std::abort();
    if (!(info.geo.pixelWidth > 0) || !(info.geo.pixelHeight > 0)) std::abort();
    if (!std::isfinite(info.geo.originX) || !std::isfinite(info.geo.originY)) std::abort();
    if (info.geoSource == GeoSource::None && (info.geo.originX != 0 || info.geo.pixelWidth != 1))
        std::abort();

    const int cols = std::min(info.width, 24), rows = std::min(info.height, 24);
    const double dx = double(info.width) / cols, dy = double(info.height) / rows;
    Read(*file, {0, 0, dx, dy, cols, rows}, As::Rgb);
    Read(*file, {info.width / 3.0 + 0.3, info.height / 3.0 + 0.7, 0.37, 0.41, 9, 7}, As::Rgb);
    Read(*file, {-2.5, -1.75, dx * 1.3, dy * 1.1, cols, rows}, As::Rgba);
    Read(*file, {0, 0, dx, dy, cols, rows}, As::Levels);
    return 0;
}
