// libFuzzer target of the world-file reader: any bytes as a world file.
// A file that is read gives six finite numbers with both steps not 0, and
// the same numbers written back out read again as they were; a file that
// is refused has a reason and leaves the result as it was.
#include "platform/raster/worldfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using dx::raster::ParseWorldFile;
using dx::raster::WorldFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    WorldFile w;
    w.a = 42;
    QString error;
    if (!ParseWorldFile(bytes, w, &error)) {
        if (error.isEmpty() || w.a != 42) std::abort();
        return 0;
    }
    const double values[] = {w.a, w.d, w.b, w.e, w.c, w.f};
    for (double v : values)
        if (!std::isfinite(v)) std::abort();
    if (w.a == 0 || w.e == 0) std::abort();
    QByteArray again;
    for (double v : values) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g\n", v);
        again += text;
    }
    WorldFile back;
    if (!ParseWorldFile(again, back, &error)) std::abort();
    if (back.a != w.a || back.d != w.d || back.b != w.b || back.e != w.e || back.c != w.c || back.f != w.f)
        std::abort();
    return 0;
}
