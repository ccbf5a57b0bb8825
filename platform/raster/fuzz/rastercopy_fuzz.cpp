// libFuzzer target of what is read of an image to copy it elsewhere: its
// size, bands, kind of pixels, compression, colour table and no-data
// value, then every row. The input is written as an image as
// rasteropen_fuzz writes it (the first byte picks "in.tif", "in.png",
// "in.jpg" or "in.bmp" by its two low bits; when its next bit is set, the
// second byte is the length of a world file "in.wld" taken from the bytes
// after it; the rest is the image). An image that opens must report sane
// values and be copied into a GeoTIFF placed elsewhere that opens again
// with the same size, bands and kind and the new place, with its world
// file beside it; a copy that fails must give its reason and leave no file
// under the target's name. One whose header claims more than a copy takes
// must be refused so (the others larger than a fuzz run should write are
// not copied).
#include "cmake/fuzz/fuzzinput.h"
#include "platform/raster/rasterfile.h"
#include "platform/raster/rasterwriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace dx::raster;

namespace {

bool KnownCompression(Compression c)
{
    switch (c) {
    case Compression::None:
    case Compression::PackBits:
    case Compression::CcittFax3:
    case Compression::CcittFax4:
    case Compression::Lzw:
    case Compression::CcittRle:
    case Compression::Jpeg:
    case Compression::Deflate:
    case Compression::Other:
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const char* const kNames[] = {"in.tif", "in.png", "in.jpg", "in.bmp"};
    const QString dir = dx::fuzz::InputFolder(QStringLiteral("rastercopy_fuzz"));
    for (const char* name : kNames) QFile::remove(dir + QLatin1Char('/') + QLatin1String(name));
    for (const char* name : {"in.wld", "out.cit", "out.ctw"})
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(name));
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
    const RasterInfo info = file->Info();
    file.reset();
    if (info.width <= 0 || info.height <= 0 || info.bands <= 0 || !KnownCompression(info.compression))
        std::abort();
    if (info.kind == PixelKind::Rgb && info.bands < 3) std::abort();
    if (info.tiled && (info.blockWidth <= 0 || info.blockHeight <= 0)) std::abort();
    const QString target = dir + QStringLiteral("/out.cit");
    const GeoReference moved {
        info.geo.originX + 12.5, info.geo.originY - 7.25, info.geo.pixelWidth, info.geo.pixelHeight};
    // A header claiming more than a copy takes is refused at once, before
    // anything is allocated or written.
    if (!CopySizeAllowed(info.width, info.height, info.bands)) {
        if (CopyRaster(image, target, moved, &error) || error.isEmpty() || QFile::exists(target)
            || QFile::exists(WorldFileName(target)))
            std::abort();
        return 0;
    }
    // The copy is not made of images larger than a fuzz run should write.
    if (qint64(info.width) * info.height * info.bands > 16 * 1024 * 1024) return 0;
    if (!CopyRaster(image, target, moved, &error)) {
        if (error.isEmpty() || QFile::exists(target)) std::abort();
        return 0;
    }
    std::unique_ptr<RasterFile> copy = RasterFile::Open(target, &error);
    if (!copy) std::abort();
    const RasterInfo& c = copy->Info();
    if (c.width != info.width || c.height != info.height || c.bands != info.bands || c.kind != info.kind)
        std::abort();
    if (c.geoSource != GeoSource::Internal || c.geo.originX != moved.originX
        || c.geo.originY != moved.originY)
        std::abort();
    if (!QFile::exists(WorldFileName(target))) std::abort();
    return 0;
}
