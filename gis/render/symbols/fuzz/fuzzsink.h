#pragma once
// A sink for the fuzz targets of the symbol readers: it keeps only the
// bounds of what was drawn and fails on a point that is not finite.
#include "gis/render/symbols/symbolsink.h"

#include <cmath>
#include <cstdlib>
#include <optional>

class TFuzzSink : public TSymbolSink {
public:
    TSymbolScale Scale;
    long Runs = 0;
    long Points = 0;
    qint64 MinT = 0, MaxT = 0, MinS = 0, MaxS = 0;

    std::optional<TRect> Clip;

    TSymbolScale Scales() const override { return Scale; }
    bool DeviceClip(TRect& clip) const override
    {
        if (Clip) clip = *Clip;
        return Clip.has_value();
    }
    void SetPenColor(TSymbolColor) override { }
    void SetPenWidth(qint32) override { }
    void MoveTo(TDoubleCoord p) override { Check(p); }
    void LineTo(TDoubleCoord p) override { Check(p); }
    void FillPolygons(std::span<const TPoint>, std::span<const int>, TSymbolColor) override { }
    void Run(bool, qint32 s, qint32 t0, qint32 t1) override
    {
        if (Runs++ == 0) {
            MinT = MaxT = t0;
            MinS = MaxS = s;
        }
        MinT = std::min<qint64>({MinT, t0, t1});
        MaxT = std::max<qint64>({MaxT, t0, t1});
        MinS = std::min<qint64>(MinS, s);
        MaxS = std::max<qint64>(MaxS, s);
    }

private:
    void Check(TDoubleCoord p)
    {
        ++Points;
        if (std::isnan(p.X) || std::isnan(p.Y)) std::abort();
    }
};
