// The forest units of the map benchmarks: a grid of about count cells of
// 10 m, the inner corners moved by up to a third of a cell and each side
// bent by one vertex, in an area layer named "Porosty" whose rectangle is
// the grid's; the same count gives the same map.
#pragma once

#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/units/forestunits.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench {

// A number in [-0.5, 0.5) made from the key alone.
inline double Jitter(uint64_t key)
{
    key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ULL;
    key = (key ^ (key >> 27)) * 0x94d049bb133111ebULL;
    key ^= key >> 31;
    return double(key >> 11) / double(1ULL << 53) - 0.5;
}

inline TAreaCollection* MakeGridLayer(int count)
{
    const int columns = int(std::ceil(std::sqrt(count * 1.6)));
    const int rows = (count + columns - 1) / columns;
    auto corner = [&](int i, int j) {
        const uint64_t k = uint64_t(i) * 1000003u + uint64_t(j);
        const bool edge = i == 0 || j == 0 || i == columns || j == rows;
        return TDoubleCoord {
            i * 10.0 + (edge ? 0 : Jitter(k) * 6), j * 10.0 + (edge ? 0 : Jitter(k + 7) * 6)};
    };
    auto* layer = new TAreaCollection();
    layer->SetName(QStringLiteral("Porosty"));
    int made = 0;
    for (int j = 0; j < rows && made < count; ++j)
        for (int i = 0; i < columns && made < count; ++i, ++made) {
            const TDoubleCoord c[4]
                = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
            std::vector<TDoubleCoord> ring;
            for (int s = 0; s < 4; ++s) {
                const TDoubleCoord a = c[s], b = c[(s + 1) % 4];
                ring.push_back(a);
                ring.push_back(
                    {(a.X + b.X) / 2 + Jitter(uint64_t(made) * 4 + uint64_t(s)) * 0.8, (a.Y + b.Y) / 2});
            }
            auto* area = new TAreaElement();
            area->SetCoords(ring);
            area->RecalculateRect();
            auto* unit = new Tgis_LS();
            unit->SetGeometry(area);
            unit->Cislo = made + 1;
            unit->Barva = 20 + made % 40;
            unit->Znacka = 1;
            layer->AddElement(unit);
        }
    layer->SetByDoubleRect({0, 0, columns * 10.0, rows * 10.0});
    return layer;
}

}  // namespace bench
