// libFuzzer target of the label point search: any bytes are read as an
// area of an outer ring and up to three holes, their coordinates small
// integers at four scales or values that are no plain numbers (NaN, the
// infinities, the largest and smallest magnitudes). The point must be
// finite; a point said to be inside must be inside by the ring tests; and
// an area of map-sized coordinates said to have no inside must have none:
// no point of a grid over its rectangle nor beside the middle of any edge
// is inside with the points around it (an edge running back on itself
// gives a seam that the ring tests see inside or outside by rounding).
#include "gis/render/symbols/labelplace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <vector>

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

double Coordinate(Bytes& in)
{
    constexpr double kSpecial[]
        = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), 1e308, -1e308, 1e-300, 5e15, -0.0};
    constexpr double kScale[] = {1, 1.0 / 64, 1e-3, 1000};
    const uint8_t tag = in.Next();
    if (tag >= 248) return kSpecial[tag - 248];
    const auto low = in.Next();
    const auto value = int16_t(uint16_t(low | (in.Next() << 8)));
    return value * kScale[tag % 4];
}

std::vector<TDoubleCoord> Ring(Bytes& in)
{
    std::vector<TDoubleCoord> ring(in.Next() % 40);
    for (TDoubleCoord& c : ring) {
        c.X = Coordinate(in);
        c.Y = Coordinate(in);
    }
    return ring;
}

bool Finite(TDoubleCoord c) { return std::isfinite(c.X) && std::isfinite(c.Y); }

bool MapSized(const TAreaRings& rings)
{
    auto sized = [](std::span<const TDoubleCoord> ring) {
        return std::all_of(ring.begin(), ring.end(),
            [](const TDoubleCoord& c) { return std::abs(c.X) <= 1e8 && std::abs(c.Y) <= 1e8; });
    };
    if (!sized(rings.Outer)) return false;
    for (std::span<const TDoubleCoord> hole : rings.Holes)
        if (!sized(hole)) return false;
    return true;
}

// Some point of the area inside it, looked for on a grid and beside the
// middle of every edge of the outer ring.
bool AnyInside(const TAreaRings& rings)
{
    if (rings.Outer.size() < 3) return false;
    const TDoubleRect r = BoundsOf(rings.Outer);
    const double e = std::max(r.MaxX - r.MinX, r.MaxY - r.MinY) * 1e-6;
    // Inside, and so are the points around it.
    const auto solid = [&](TDoubleCoord p) {
        for (const TDoubleCoord q : {p, TDoubleCoord {p.X + e, p.Y}, TDoubleCoord {p.X - e, p.Y},
                 TDoubleCoord {p.X, p.Y + e}, TDoubleCoord {p.X, p.Y - e}})
            if (!LabelPointIsInside(rings, q)) return false;
        return true;
    };
    for (int i = 1; i < 32; ++i)
        for (int j = 1; j < 32; ++j)
            if (solid({r.MinX + (r.MaxX - r.MinX) * i / 32, r.MinY + (r.MaxY - r.MinY) * j / 32}))
                return true;
    const size_t n = rings.Outer.size();
    for (size_t k = 0; k < n; ++k) {
        const TDoubleCoord a = rings.Outer[k], b = rings.Outer[(k + 1) % n];
        const TDoubleCoord mid {a.X / 2 + b.X / 2, a.Y / 2 + b.Y / 2};
        const double d = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y)) * 1e-3;
        for (const TDoubleCoord off :
            {TDoubleCoord {d, 0}, TDoubleCoord {-d, 0}, TDoubleCoord {0, d}, TDoubleCoord {0, -d}})
            if (solid({mid.X + off.X, mid.Y + off.Y})) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in {data, size};
    const int holeCount = in.Next() % 4;
    const std::vector<TDoubleCoord> outer = Ring(in);
    std::vector<std::vector<TDoubleCoord>> holes;
    for (int i = 0; i < holeCount; ++i) holes.push_back(Ring(in));
    const std::vector<std::span<const TDoubleCoord>> views(holes.begin(), holes.end());
    const TAreaRings rings {outer, views};

    TAreaLabelSearch search;
    const TLabelPoint got = search.Place(rings);
    if (!Finite(got.Point)) std::abort();
    if (got.Inside() && !LabelPointIsInside(rings, got.Point)) std::abort();
    // Only at the sizes of maps: with coordinates of 1e15 a sliver a
    // nanometre wide is below the rounding of the ring tests themselves,
    // which then answer inside and outside by chance.
    if (got.Method == TLabelMethod::Outside && MapSized(rings) && AnyInside(rings)) std::abort();
    // The installed placer's answer is the search's.
    const TDoubleCoord placed = AreaLabelSearchPoint(rings);
    if (!(placed == got.Point)) std::abort();
    return 0;
}
