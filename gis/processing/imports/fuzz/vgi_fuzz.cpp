// libFuzzer target of the reader of the digital cadastral map's text
// drawings: any bytes in both dialects. Reading ends in parcels, lines and
// texts, never in a crash or a hang: every line handed on has two points or
// more, every coordinate is finite, a ring is only given inside a parcel,
// and a second reading gives the same.
#include "gis/processing/imports/vgifile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dx::vgi;

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "vgi_fuzz: %s\n", what);
    std::abort();
}

struct Counter : TVgiSink {
    int parcels = 0, holes = 0, lines = 0, texts = 0;
    size_t points = 0;
    void Parcel(int, int) override { ++parcels; }
    void Hole() override
    {
        if (parcels == 0) Fail("a hole before any parcel");
        ++holes;
    }
    void Line(const TVgiLine& line, TVgiRing ring) override
    {
        if (line.points.size() < 2) Fail("a line of fewer than two points");
        if (ring != TVgiRing::None && parcels == 0) Fail("a ring outside every parcel");
        if (ring == TVgiRing::Hole && holes == 0) Fail("a hole ring without its hole");
        for (const TVgiPoint& p : line.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) Fail("a coordinate that is not finite");
        points += line.points.size();
        ++lines;
    }
    void Text(const TVgiPoint& at, const QByteArray&) override
    {
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) Fail("a text placed nowhere");
        ++texts;
    }
    bool operator==(const Counter& o) const
    {
        return parcels == o.parcels && holes == o.holes && lines == o.lines && texts == o.texts
            && points == o.points;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IdentifyVgi(bytes);
    for (bool object : {false, true}) {
        Counter first, second;
        for (Counter* c : {&first, &second}) {
            TVgiState state;
            state.objectDialect = object;
            TVgiReader reader(state, *c);
            reader.BeginFile();
            reader.ReadAll(bytes);
            if (state.lineReading) Fail("a line left open after the end");
        }
        if (!(first == second)) Fail("a second reading differs");
    }
    return 0;
}
