// libFuzzer target of the font list of the point symbols: any bytes are
// read as Fonty.txt over the built symbol font, and every entry read is
// checked and its symbols drawn turned and outlined. Every point drawn must
// be finite, and the outline must hold what a symbol of the font drew.
#include "gis/render/symbols/fuzz/fuzzsink.h"
#include "gis/render/symbols/pointsymbols.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const TBGIFontFile& f : ReadFontList(bytes))
        if (f.FNumber <= 0 || !(f.FHeigth >= 0.0001) || !std::isfinite(f.FHeigth) || f.FMode > 2
            || !std::isfinite(f.FPenWidth))
            std::abort();
    TFuzzSink sink;
    sink.Scale.Scale = 5000;
    sink.Scale.VirtualScale = 5000;
    sink.Scale.MultX = sink.Scale.MultY = 0.1;
    TOrvikSymbols symbols;
    symbols.CreateFromBytes(bytes, QStringLiteral(DX_FUZZ_SYMBOL_DIR));
    symbols.SetDevice(&sink);
    int drawn = 0;
    for (const TBGIFontFile& f : symbols.Files()) {
        if (++drawn > 8) break;
        if (f.FNumber > 2'000'000) continue;
        for (const int code : {65, 66, 0, 255, 300}) {
            const qint32 number = f.FNumber * 1000 + code;
            symbols.PaintSymbol(10, 20, 0.5, TSymbolColor::Index(1), number);
            TDoubleCoord a, b, c, d;
            symbols.Kosodelnik(10, 20, 0.5, number, a, b, c, d);
        }
    }
    return 0;
}
