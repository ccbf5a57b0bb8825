// libFuzzer target of the area symbol reader: any bytes are read as
// Srafy.txt at two scales, and every symbol read fills a square with a
// hole and a thin sliver, whole and within a clip. The hatch runs must
// stay on the rows or columns of the area, within its extent and the clip,
// and the clip adds no run. The pattern is anchored at the top-left corner
// of the area's bounds, as the renderers anchor it.
#include "gis/render/symbols/fuzz/fuzzsink.h"
#include "gis/render/symbols/hatching.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TPoint points[] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {10, 10}, {30, 10}, {30, 30}, {10, 30},
        {5, 45}, {35, 46}, {5, 47}};
    const int lengths[] = {4, 4, 3};
    for (double mult : {1.0, 1e-6}) {
        TSymbolScale scale;
        scale.Scale = 1000;
        scale.VirtualScale = 1000;
        scale.MultX = scale.MultY = mult;
        scale.HRes = scale.VRes = 1000;
        bool readerOk = false;
        TCteniParametru reader(bytes, readerOk);
        TCteniPlosnychZnacek cteni(reader, scale);
        for (const auto& z : cteni.CtiVsechnyZnacky()) {
            if (z->Kod < 0) std::abort();
            for (const TVrstvaSraf& layer : z->Znacky)
                if (layer.Uhel < 0 || layer.Uhel > 3 || layer.Srafy.empty()) std::abort();
            TFuzzSink sink;
            sink.Scale = scale;
            z->VyplnPlochu(sink, points, lengths, 0, 0);
            if (sink.Runs > 0 && (sink.MinS < 0 || sink.MaxS > 47 || sink.MinT < 0 || sink.MaxT > 47))
                std::abort();
            TFuzzSink clipped;
            clipped.Scale = scale;
            clipped.Clip = TRect {12, 5, 33, 20};
            z->VyplnPlochu(clipped, points, lengths, 0, 0);
            if (clipped.Runs > sink.Runs) std::abort();
            if (clipped.Runs > 0
                && (clipped.MinS < 5 || clipped.MaxS > 33 || clipped.MinT < 5 || clipped.MaxT > 33))
                std::abort();
        }
    }
    return 0;
}
