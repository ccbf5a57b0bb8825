// libFuzzer target of the line symbol reader: any bytes are read as
// linzn.txt, and every symbol read is drawn along a polyline with turns
// both ways, a reversal and a repeated vertex, with and without ShowAll
// and clipping. Every point drawn must be finite.
#include "gis/render/symbols/fuzz/fuzzsink.h"
#include "gis/render/symbols/linesymbols.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<TDoubleCoord> line {{0, 0}, {30, 0}, {30, 25}, {50, 5}, {50, 5}, {10, 5}, {60, 5}};
    TSymbolScale scale;
    scale.Scale = 1000;
    scale.VirtualScale = 1000;
    scale.MultX = scale.MultY = 0.1;
    bool readerOk = false;
    TCteniParametru reader(bytes, readerOk);
    TCteniLiniovychZnacek cteni(reader, scale, QString());
    while (!reader.Konec()) {
        const auto r = reader.DejRadek();
        if (!(r.JeToInfo && r.HodnotaParametru == u"LINIOVAZNACKA")) continue;
        auto z = cteni.CtiLiniovouZnacku(0);
        if (!z) continue;
        if (z->Kod < 0 || z->Znacky.empty()) std::abort();
        for (const bool all : {false, true}) {
            z->ShowAll = all;
            TFuzzSink sink;
            sink.Scale = scale;
            z->ZobrazLinii(sink, TSymbolColor::Index(1), line, !all, TDoubleRect {20, -5, 40, 10});
        }
    }
    return 0;
}
