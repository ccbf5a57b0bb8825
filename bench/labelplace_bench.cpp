// Label points of areas against GEOS point-on-surface (C API).
//
//   bench_labelplace [areas] [rounds]
//
// The areas (10,000 unless told) are generated: star-shaped rings of 8 to 64
// vertices with radii between 30 % and 100 % of the star's size, every fifth
// with a hole around its middle, every seventh a thin U, every hundredth a
// frame with a border of a centimetre (no page resolves it), laid on a grid at
// map coordinates of the national grid. Each round places every area's
// label point with the search that registering the symbols installs (as
// area building asks for it, through PlaceAreaLabel) and with
// GEOSPointOnSurface on the same polygons, built beforehand; CPU time, the
// median of the rounds' ratios (bench/benchstats.h). Every point of ours is
// checked to lie inside its area with the geometry's ring tests, and GEOS's
// with GEOSContains.
#include "bench/benchstats.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/ringcross.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/render/symbols/registration.h"

#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace {

using Ring = std::vector<TDoubleCoord>;

struct Area {
    Ring outer;
    std::vector<Ring> holes;
    std::vector<std::span<const TDoubleCoord>> views;
    TAreaRings Rings() const { return {outer, views}; }
};

Ring Star(std::mt19937& rng, TDoubleCoord c, double size, int n, double minRadius)
{
    std::uniform_real_distribution<double> radius(minRadius, 1.0);
    Ring r;
    for (int i = 0; i < n; ++i) {
        const double a = -2 * std::numbers::pi * i / n;  // clockwise
        const double k = radius(rng) * size;
        r.push_back({c.X + k * std::cos(a), c.Y + k * std::sin(a)});
    }
    return r;
}

std::vector<Area> Generate(int count)
{
    std::mt19937 rng(47);
    std::uniform_int_distribution<int> vertices(8, 64);
    std::vector<Area> areas(size_t(count), Area {});
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        Area& a = areas[size_t(i)];
        const TDoubleCoord c {-740000.0 + (i % side) * 250.0, -1040000.0 + (i / side) * 250.0};
        if (i % 100 == 50) {
            // A frame with a border of a centimetre: no page resolves it and
            // the line at half its height ends in the hole.
            const double x = c.X - 50, y = c.Y - 50;
            a.outer = {{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}};
            a.holes.push_back(
                {{x + 0.01, y + 0.01}, {x + 0.01, y + 99.99}, {x + 99.99, y + 99.99}, {x + 99.99, y + 0.01}});
        } else if (i % 7 == 3) {
            // A U of arms 2 m wide, 100 m tall.
            const double x = c.X - 50, y = c.Y - 50;
            a.outer = {{x, y}, {x, y + 100}, {x + 2, y + 100}, {x + 2, y + 2}, {x + 98, y + 2},
                {x + 98, y + 100}, {x + 100, y + 100}, {x + 100, y}};
        } else {
            a.outer = Star(rng, c, 100, vertices(rng), 0.3);
            if (i % 5 == 0) a.holes.push_back(Star(rng, c, 25, 12, 0.8));
        }
        a.views.assign(a.holes.begin(), a.holes.end());
    }
    return areas;
}

bool Inside(const Area& a, TDoubleCoord p)
{
    if (!CoordIsInsideRing(a.outer, p)) return false;
    for (const Ring& h : a.holes)
        if (CoordIsInsideRing(h, p)) return false;
    return true;
}

GEOSGeometry* Linear(GEOSContextHandle_t ctx, const Ring& ring)
{
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(ring.size() + 1), 2);
    for (size_t i = 0; i <= ring.size(); ++i) {
        const TDoubleCoord& c = ring[i % ring.size()];
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(i), c.X, c.Y);
    }
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

GEOSGeometry* Polygon(GEOSContextHandle_t ctx, const Area& a)
{
    std::vector<GEOSGeometry*> holes;
    for (const Ring& h : a.holes) holes.push_back(Linear(ctx, h));
    return GEOSGeom_createPolygon_r(ctx, Linear(ctx, a.outer), holes.data(), unsigned(holes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    RegisterSymbolClasses();
    const std::vector<Area> areas = Generate(count);
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> polygons;
    for (const Area& a : areas) polygons.push_back(Polygon(ctx, a));

    std::vector<TDoubleCoord> ours(areas.size());
    std::vector<double> ratios, oursMs, peerMs;
    double peerSum = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto runOurs = [&] {
            for (size_t i = 0; i < areas.size(); ++i) ours[i] = PlaceAreaLabel(areas[i].Rings());
        };
        const auto runPeer = [&] {
            double sum = 0;
            for (GEOSGeometry* g : polygons) {
                GEOSGeometry* p = GEOSPointOnSurface_r(ctx, g);
                double x = 0;
                GEOSGeomGetX_r(ctx, p, &x);
                sum += x;
                GEOSGeom_destroy_r(ctx, p);
            }
            peerSum = sum;
        };
        double o = 0, q = 0;
        if (r % 2 == 0) o = bench::TimeCpuMs(runOurs);
        q = bench::TimeCpuMs(runPeer);
        if (r % 2 == 1) o = bench::TimeCpuMs(runOurs);
        oursMs.push_back(o);
        peerMs.push_back(q);
        ratios.push_back(o / q);
    }

    // Every point inside: ours by the ring tests, the peer's by GEOS.
    int oursOutside = 0, peerOutside = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        if (!Inside(areas[i], ours[i])) ++oursOutside;
        GEOSGeometry* p = GEOSPointOnSurface_r(ctx, polygons[i]);
        if (GEOSContains_r(ctx, polygons[i], p) != 1) ++peerOutside;
        GEOSGeom_destroy_r(ctx, p);
    }
    // How our points were found, with a search of its own.
    int byMethod[5] = {};
    TAreaLabelSearch search;
    for (const Area& a : areas) ++byMethod[int(search.Place(a.Rings()).Method)];

    std::printf("label points of %d areas, ours / GEOS point-on-surface\n", count);
    bench::PrintSpread("ratio", bench::SpreadOf(ratios));
    bench::PrintSpread("ours ms", bench::SpreadOf(oursMs));
    bench::PrintSpread("GEOS ms", bench::SpreadOf(peerMs));
    std::printf("outside: ours %d, GEOS %d (of %d)\n", oursOutside, peerOutside, count);
    std::printf("found by: page %d, crossings %d, stretch %d, none %d, damaged %d\n", byMethod[0],
        byMethod[1], byMethod[2], byMethod[3], byMethod[4]);
    std::printf("(check %g)\n", peerSum);
    for (GEOSGeometry* g : polygons) GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
    return oursOutside == 0 ? 0 : 1;
}
