#pragma once
// A sink that keeps what a symbol drew: the strokes as polylines in model
// coordinates, the fills and the hatch runs in device units, the pen state
// of each, for the tests to measure.
#include "gis/render/symbols/symbolsink.h"

#include <optional>
#include <vector>

class TRecordingSink : public TSymbolSink {
public:
    struct Stroke {
        std::vector<TDoubleCoord> Points;
        TSymbolColor Color;
        qint32 Width = 0;
    };
    struct RunRec {
        bool Vertical = false;
        qint32 S = 0, T0 = 0, T1 = 0;
        TSymbolColor Color;
    };
    struct Fill {
        std::vector<TPoint> Points;
        std::vector<int> Lengths;
        TSymbolColor Color;
    };

    TSymbolScale Scale;
    std::vector<Stroke> Strokes;  // one per move followed by lines
    std::vector<RunRec> Runs;
    std::vector<Fill> Fills;
    TSymbolColor Pen;
    qint32 PenWidth = 0;
    int Moves = 0;

    std::optional<TRect> Clip;  // the device clip, when set

    TSymbolScale Scales() const override { return Scale; }
    bool DeviceClip(TRect& clip) const override
    {
        if (Clip) clip = *Clip;
        return Clip.has_value();
    }
    void SetPenColor(TSymbolColor color) override { Pen = color; }
    void SetPenWidth(qint32 width) override { PenWidth = width; }
    void MoveTo(TDoubleCoord p) override
    {
        ++Moves;
        m_at = p;
        m_open = false;
    }
    void LineTo(TDoubleCoord p) override
    {
        if (!m_open) {
            Strokes.push_back({{m_at}, Pen, PenWidth});
            m_open = true;
        }
        Strokes.back().Points.push_back(p);
        m_at = p;
    }
    void FillPolygons(
        std::span<const TPoint> points, std::span<const int> lengths, TSymbolColor color) override
    {
        Fills.push_back({{points.begin(), points.end()}, {lengths.begin(), lengths.end()}, color});
    }
    void Run(bool vertical, qint32 s, qint32 t0, qint32 t1) override
    {
        Runs.push_back({vertical, s, t0, t1, Pen});
    }

    // All stroke points' bounds.
    TDoubleRect StrokeBounds() const
    {
        std::vector<TDoubleCoord> all;
        for (const Stroke& s : Strokes) all.insert(all.end(), s.Points.begin(), s.Points.end());
        return BoundsOf(all);
    }

private:
    TDoubleCoord m_at;
    bool m_open = false;
};
