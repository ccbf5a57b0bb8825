// The GIS engine against its peers: GEOS (C API) and Boost.Geometry's
// rtree, on the forest-like map of gis/mapcsv/genforestmap.py.
//
//   bench_gis quadtree POLYGONS.csv [tiles] [rounds]
//       the boxes of the stand groups (the map laid tiles times side by
//       side) plus 3 % long thin boxes (roads, lines of 2 to 5 km): the
//       index built one box at a time, then 10,000 window queries of
//       100 m, 2 km and 20 km; the peer: bgi::rtree (quadratic, 16) built
//       by insert
//   bench_gis pointinarea [rounds]
//       1,000,000 points against a ring of 10,000 vertices; the peer: GEOS
//       prepared contains
//   bench_gis areas LINES.csv [rounds]
//       areas built from the boundary lines; the peer: GEOSPolygonize
//   bench_gis linejoin LINES.csv [rounds]
//       the jittered lines (genforestmap.py --near-miss) joined; the peer:
//       GEOS noding (GEOSNode) and GEOSLineMerge. Every output is checked
//       to be noded: no two lines meet but at their ends.
//   bench_gis linejoin-random [lines] [rounds] [plain]
//       random polylines that cross one another often (300 unless
//       told) joined; the peer: GEOS noding (GEOSNode). Our output is
//       checked to be noded. "plain": the join rules without their index
//       of the segments.
//   bench_gis memory LINES.csv
//       the heap a loaded line layer takes per vertex, ours and GEOS's
//   bench_gis noded LINES.csv
//       whether the lines of a file are noded (the output of a joining
//       written out by mapcsv)
//
// Every figure is taken in one run, CPU time, the median of the rounds'
// ratios (bench/benchstats.h).
#include "bench/benchstats.h"
#include "core/model/elementpool.h"
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/ringcross.h"
#include "gis/index/qtree.h"
#include "gis/index/registration.h"
#include "gis/mapcsv/mapmodel.h"
#include "gis/mapcsv/wktcsv.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/linejoin.h"
#include "gis/topology/registration.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <geos_c.h>

#include <malloc.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, unsigned>;

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "bench_gis: %s\n", what.c_str());
    std::exit(1);
}

TWktTable Load(const char* path)
{
    TWktTable table;
    QString error;
    if (!ReadWktCsvFile(QString::fromLocal8Bit(path), table, &error)) Die(error.toStdString());
    return table;
}

// Times our side and the peer's each round, in turn which goes first. Each
// side answers a check value that must be the same every round, and the
// same for both where sameCheck says so.
struct Pair {
    const char* what;
    std::function<double()> ours;
    std::function<double()> peer;
    bool sameCheck = true;
    // Run before each round of ours, untimed (a fresh input).
    std::function<void()> prepareOurs = {};
};

void RunPair(const Pair& p, int rounds)
{
    std::vector<double> ratios, oursMs, peerMs;
    std::optional<double> oursCheck, peerCheck;
    auto run = [&](const std::function<double()>& side, std::optional<double>& kept, const char* whose) {
        double check = 0;
        const double ms = bench::TimeCpuMs([&] { check = side(); });
        if (kept && *kept != check)
            Die(std::string(p.what) + ": " + whose + " result changed between rounds");
        kept = check;
        return ms;
    };
    for (int r = 0; r < rounds; ++r) {
        double o = 0, q = 0;
        if (p.prepareOurs) p.prepareOurs();
        if (r % 2 == 0) o = run(p.ours, oursCheck, "our");
        q = run(p.peer, peerCheck, "the peer's");
        if (r % 2 == 1) o = run(p.ours, oursCheck, "our");
        oursMs.push_back(o);
        peerMs.push_back(q);
        ratios.push_back(o / q);
    }
    if (p.sameCheck && *oursCheck != *peerCheck)
        Die(std::string(p.what) + ": ours gives " + std::to_string(*oursCheck) + ", the peer "
            + std::to_string(*peerCheck));
    bench::PrintSpread((std::string(p.what) + ", ours / peer").c_str(), bench::SpreadOf(ratios));
    std::printf("  ours %.1f ms, peer %.1f ms (medians); check %.0f\n", bench::SpreadOf(oursMs).median,
        bench::SpreadOf(peerMs).median, *peerCheck);
}

// ---------------------------------------------------------------- GEOS

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~Geos() { GEOS_finish_r(h); }

    GEOSGeometry* Line(const std::vector<TDoubleCoord>& coords) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(coords.size()), 2);
        for (unsigned i = 0; i < coords.size(); ++i)
            GEOSCoordSeq_setXY_r(h, seq, i, coords[i].X, coords[i].Y);
        return GEOSGeom_createLineString_r(h, seq);
    }

    GEOSGeometry* Ring(const std::vector<TDoubleCoord>& coords) const
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(coords.size()), 2);
        for (unsigned i = 0; i < coords.size(); ++i)
            GEOSCoordSeq_setXY_r(h, seq, i, coords[i].X, coords[i].Y);
        return GEOSGeom_createLinearRing_r(h, seq);
    }

    std::vector<TDoubleCoord> Coords(const GEOSGeometry* g) const
    {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, g);
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        std::vector<TDoubleCoord> out(n);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, seq, i, &out[i].X, &out[i].Y);
        return out;
    }
};

std::vector<std::vector<TDoubleCoord>> LinesOf(const TWktTable& table)
{
    std::vector<std::vector<TDoubleCoord>> lines;
    for (const TWktRecord& r : table.Records)
        for (const TWktPart& p : r.Shape.Parts)
            if (p.Coords.size() >= 2) lines.push_back(p.Coords);
    return lines;
}

// ---------------------------------------------------------------- noding check

// Whether no two of the lines meet but at ends of both (a shared end
// point), and no line meets itself but at its own closing end. The
// segments are found by an rtree; any crossing, touching of an inner
// point or overlap is a fault. Answers the first fault found, or "".
std::string NodingFault(const std::vector<std::vector<TDoubleCoord>>& lines)
{
    struct Seg {
        unsigned line, index;
    };
    std::vector<std::pair<BBox, Seg>> segs;
    for (unsigned l = 0; l < lines.size(); ++l)
        for (unsigned i = 0; i + 1 < lines[l].size(); ++i) {
            const TDoubleCoord a = lines[l][i], b = lines[l][i + 1];
            segs.push_back({BBox(BPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)),
                                BPoint(std::max(a.X, b.X), std::max(a.Y, b.Y))),
                {l, i}});
        }
    bgi::rtree<std::pair<BBox, Seg>, bgi::quadratic<16>> tree(segs.begin(), segs.end());
    auto isEnd = [&](unsigned l, TDoubleCoord c) { return c == lines[l].front() || c == lines[l].back(); };
    auto cross = [](TDoubleCoord o, TDoubleCoord a, TDoubleCoord b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
    };
    std::vector<std::pair<BBox, Seg>> found;
    for (const auto& [box, s] : segs) {
        found.clear();
        tree.query(bgi::intersects(box), std::back_inserter(found));
        const TDoubleCoord a = lines[s.line][s.index], b = lines[s.line][s.index + 1];
        for (const auto& [box2, t] : found) {
            if (t.line < s.line || (t.line == s.line && t.index <= s.index)) continue;
            if (t.line == s.line && t.index == s.index + 1) continue;  // neighbours share their vertex
            const TDoubleCoord c = lines[t.line][t.index], d = lines[t.line][t.index + 1];
            const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
            const bool proper
                = ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
            char where[160];
            std::snprintf(where, sizeof where, " (lines %u and %u near %.3f %.3f)", s.line, t.line, a.X, a.Y);
            if (proper) return std::string("two lines cross") + where;
            if (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0) {
                // Collinear: overlapping beyond one shared point is a fault.
                const bool xs = std::abs(b.X - a.X) >= std::abs(b.Y - a.Y);
                auto key = [&](TDoubleCoord p) { return xs ? p.X : p.Y; };
                const double lo = std::max(std::min(key(a), key(b)), std::min(key(c), key(d)));
                const double hi = std::min(std::max(key(a), key(b)), std::max(key(c), key(d)));
                if (lo < hi) return std::string("two lines overlap") + where;
            }
            // A touch: the point shared must be an end of both lines.
            for (const TDoubleCoord p : {a, b, c, d}) {
                const bool onAB = cross(a, b, p) == 0 && std::min(a.X, b.X) <= p.X
                    && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y && p.Y <= std::max(a.Y, b.Y);
                const bool onCD = cross(c, d, p) == 0 && std::min(c.X, d.X) <= p.X
                    && p.X <= std::max(c.X, d.X) && std::min(c.Y, d.Y) <= p.Y && p.Y <= std::max(c.Y, d.Y);
                if (onAB && onCD && !(isEnd(s.line, p) && isEnd(t.line, p)))
                    return std::string("two lines touch away from their ends") + where;
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------- benchmarks

int Quadtree(int argc, char** argv)
{
    if (argc < 3) Die("quadtree POLYGONS.csv [tiles] [rounds]");
    const TWktTable table = Load(argv[2]);
    const int tiles = argc > 3 ? std::atoi(argv[3]) : 1;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    std::vector<TDoubleRect> cells;
    for (const TWktRecord& r : table.Records) cells.push_back(BoundsOf(r.Shape.Parts.front().Coords));
    if (cells.empty()) Die("no polygons");
    TDoubleRect map = cells.front();
    for (const TDoubleRect& c : cells) {
        map.MinX = std::min(map.MinX, c.MinX);
        map.MinY = std::min(map.MinY, c.MinY);
        map.MaxX = std::max(map.MaxX, c.MaxX);
        map.MaxY = std::max(map.MaxY, c.MaxY);
    }
    // The tiles laid in rows of as many as make the whole about square.
    const double width = map.MaxX - map.MinX, height = map.MaxY - map.MinY;
    const int columns = int(std::ceil(std::sqrt(double(tiles))));
    std::vector<TDoubleRect> boxes;
    for (int t = 0; t < tiles; ++t) {
        const double dx = (t % columns) * width, dy = (t / columns) * height;
        for (const TDoubleRect& c : cells)
            boxes.push_back({c.MinX + dx, c.MinY + dy, c.MaxX + dx, c.MaxY + dy});
    }
    map.MaxX += (std::min(tiles, columns) - 1) * width;
    map.MaxY += ((tiles - 1) / columns) * height;
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> ux(map.MinX, map.MaxX), uy(map.MinY, map.MaxY), len(2000, 5000);
    const size_t thin = boxes.size() * 3 / 100;
    for (size_t i = 0; i < thin; ++i) {
        const double x = ux(rng), y = uy(rng), l = len(rng);
        boxes.push_back(i % 2 ? TDoubleRect {x, y, x + l, y + 5} : TDoubleRect {x, y, x + 5, y + l});
    }
    std::printf("%zu boxes (%zu long thin ones), map %.0f x %.0f m\n", boxes.size(), thin,
        map.MaxX - map.MinX, map.MaxY - map.MinY);

    // Our elements: a rect entity per box, held by a layer so that freeing
    // a tree frees none of them (the peer's boxes, too, exist before).
    RegisterIndexClasses();
    TOwnerEntity layer;
    std::vector<TElement*> elements;
    elements.reserve(boxes.size());
    for (const TDoubleRect& b : boxes) {
        auto* e = new TRectEntity();
        e->SetByDoubleRect(b);
        layer.AddElement(e);
        elements.push_back(e);
    }
    auto buildOurs = [&] {
        auto tree = std::make_unique<TRectEntityQTree>();
        for (TElement* e : elements)
            if (!tree->Extend(e)) Die("the quadtree did not take a box");
        return tree;
    };

    using Tree = bgi::rtree<BValue, bgi::quadratic<16>>;
    auto buildPeer = [&](Tree& tree) {
        for (unsigned i = 0; i < boxes.size(); ++i)
            tree.insert(
                {BBox(BPoint(boxes[i].MinX, boxes[i].MinY), BPoint(boxes[i].MaxX, boxes[i].MaxY)), i});
    };
    RunPair({"build, one box at a time",
                [&] {
                    const std::unique_ptr<TRectEntityQTree> tree = buildOurs();
                    return double(elements.size() - size_t(tree->MissingCount()));
                },
                [&] {
                    Tree tree;
                    buildPeer(tree);
                    return double(tree.size());
                }},
        rounds);

    const std::unique_ptr<TRectEntityQTree> ours = buildOurs();
    std::printf("  our quadtree: %d leaves, %.2f entries per element\n", ours->LeavesCount(),
        double(ours->ElementsCount()) / double(elements.size()));
    Tree tree;
    buildPeer(tree);
    for (const double size : {100.0, 2000.0, 20000.0}) {
        std::vector<TDoubleRect> windows;
        for (int i = 0; i < 10000; ++i) {
            const double x = ux(rng), y = uy(rng);
            windows.push_back({x - size / 2, y - size / 2, x + size / 2, y + size / 2});
        }
        std::vector<BValue> found;
        std::vector<TElement*> hits;
        const std::string what = "10,000 windows of " + std::to_string(int(size)) + " m";
        RunPair({what.c_str(),
                    [&] {
                        double n = 0;
                        for (const TDoubleRect& w : windows) {
                            hits.clear();
                            ours->QueryWindow(w, hits);
                            n += double(hits.size());
                        }
                        return n;
                    },
                    [&] {
                        double n = 0;
                        for (const TDoubleRect& w : windows) {
                            found.clear();
                            tree.query(bgi::intersects(BBox(BPoint(w.MinX, w.MinY), BPoint(w.MaxX, w.MaxY))),
                                std::back_inserter(found));
                            n += double(found.size());
                        }
                        return n;
                    }},
            rounds);
    }
    return 0;
}

int PointInArea(int argc, char** argv)
{
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // A ring of 10,000 vertices with a radius that swings by a third, so
    // that it is far from convex, about 20 km across in the national grid.
    std::vector<TDoubleCoord> ring;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = 10000 * (1 + 0.33 * std::sin(37 * a) + 0.05 * std::sin(411 * a));
        ring.push_back({-750000 + r * std::cos(a), -1050000 + r * std::sin(a)});
    }
    ring.push_back(ring.front());
    const TDoubleRect box = BoundsOf(ring);
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> ux(box.MinX, box.MaxX), uy(box.MinY, box.MaxY);
    std::vector<TDoubleCoord> points(1000000);
    for (TDoubleCoord& p : points) p = {ux(rng), uy(rng)};

    Geos g;
    std::vector<GEOSGeometry*> geosPoints;
    geosPoints.reserve(points.size());
    for (const TDoubleCoord& p : points) geosPoints.push_back(GEOSGeom_createPointFromXY_r(g.h, p.X, p.Y));
    // Both sides prepare the ring in the time: GEOS builds its index at the
    // first test of a prepared geometry.
    const std::span<const TDoubleCoord> open(ring.data(), ring.size() - 1);
    RunPair({"1,000,000 points in a ring of 10,000 vertices",
                [&] {
                    const TPreparedRing prepared(open);
                    double inside = 0;
                    for (const TDoubleCoord& p : points) inside += prepared.CoordIsInside(p);
                    return inside;
                },
                [&] {
                    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(g.h, g.Ring(ring), nullptr, 0);
                    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, polygon);
                    double inside = 0;
                    for (GEOSGeometry* p : geosPoints)
                        inside += GEOSPreparedContains_r(g.h, prepared, p) == 1;
                    GEOSPreparedGeom_destroy_r(g.h, prepared);
                    GEOSGeom_destroy_r(g.h, polygon);
                    return inside;
                }},
        rounds);
    std::printf("  our prepared ring: %.2f band entries per edge\n", TPreparedRing(open).EntriesPerEdge());
    for (GEOSGeometry* p : geosPoints) GEOSGeom_destroy_r(g.h, p);
    return 0;
}

// A layer of bare polylines, one per line.
std::unique_ptr<TPolyLineCollection> LineLayer(const std::vector<std::vector<TDoubleCoord>>& lines)
{
    auto layer = std::make_unique<TPolyLineCollection>();
    for (const auto& l : lines) {
        auto* line = new TPolyLineElement();
        line->SetCoords(l);
        line->RecalculateRect();
        layer->AddAndUpdateRect(line);
    }
    return layer;
}

// Every polyline under the element, depth first.
void CollectLines(TElement* e, std::vector<std::vector<TDoubleCoord>>& out)
{
    if (auto* line = dynamic_cast<TPolyLineElement*>(e)) {
        const std::span<const TDoubleCoord> v = line->CoordsView();
        out.emplace_back(v.begin(), v.end());
        return;
    }
    if (auto* entity = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < entity->Count(); ++i) CollectLines(entity->Get(i), out);
}

void RegisterEngine()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    RegisterIndexClasses();
    RegisterTopologyClasses();
}

int Areas(int argc, char** argv)
{
    if (argc < 3) Die("areas LINES.csv [rounds]");
    const std::vector<std::vector<TDoubleCoord>> lines = LinesOf(Load(argv[2]));
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    Geos g;
    std::vector<GEOSGeometry*> geoms;
    for (const auto& l : lines) geoms.push_back(g.Line(l));
    std::printf("%zu lines\n", lines.size());
    // Ours: the areas of the clean lines (TAreasFromClearLines, what GEOS
    // polygonize is to noded lines), each round on a fresh layer.
    RegisterEngine();
    std::unique_ptr<TPolyLineCollection> layer;
    RunPair({"areas from the lines",
                [&] {
                    TAreasFromClearLines tool;
                    tool.SetInput(layer.get());
                    tool.DoIt();
                    ProcessPendingMessages();
                    std::unique_ptr<TElement> areas(tool.Output());
                    auto* string = dynamic_cast<TEntity*>(areas.get());
                    return string ? double(string->Count()) : -1.0;
                },
                [&] {
                    GEOSGeometry* faces = GEOSPolygonize_r(g.h, geoms.data(), unsigned(geoms.size()));
                    if (!faces) Die("GEOSPolygonize failed");
                    const double n = GEOSGetNumGeometries_r(g.h, faces);
                    GEOSGeom_destroy_r(g.h, faces);
                    return n;
                },
                true, [&] { layer = LineLayer(lines); }},
        rounds);
    for (GEOSGeometry* l : geoms) GEOSGeom_destroy_r(g.h, l);
    return 0;
}

int LineJoin(int argc, char** argv)
{
    if (argc < 3) Die("linejoin LINES.csv [rounds]");
    const std::vector<std::vector<TDoubleCoord>> lines = LinesOf(Load(argv[2]));
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    Geos g;
    std::vector<GEOSGeometry*> parts;
    for (const auto& l : lines) parts.push_back(g.Line(l));
    GEOSGeometry* all
        = GEOSGeom_createCollection_r(g.h, GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size()));
    std::printf("%zu lines\n", lines.size());
    // Ours: TJoinLines with a snap distance of 10 cm and its self test, as
    // area building runs it, on a fresh layer each round; the layer's lines
    // are read out for the noding check.
    RegisterEngine();
    std::unique_ptr<TPolyLineCollection> layer;
    std::vector<std::vector<TDoubleCoord>> peerOut, oursOut;
    RunPair({"lines joined (GEOS: noding and line merge)",
                [&] {
                    TJoinLines tool;
                    tool.SnapDistance = 0.1;
                    tool.SelfTest = true;
                    tool.SetInput(layer.get());
                    tool.DoIt();
                    ProcessPendingMessages();
                    std::unique_ptr<TElement> index(tool.Output());
                    oursOut.clear();
                    CollectLines(layer.get(), oursOut);
                    return double(oursOut.size());
                },
                [&] {
                    GEOSGeometry* noded = GEOSNode_r(g.h, all);
                    if (!noded) Die("GEOSNode failed");
                    GEOSGeometry* merged = GEOSLineMerge_r(g.h, noded);
                    if (!merged) Die("GEOSLineMerge failed");
                    const int n = GEOSGetNumGeometries_r(g.h, merged);
                    peerOut.clear();
                    for (int i = 0; i < n; ++i)
                        peerOut.push_back(g.Coords(GEOSGetGeometryN_r(g.h, merged, i)));
                    GEOSGeom_destroy_r(g.h, merged);
                    GEOSGeom_destroy_r(g.h, noded);
                    return double(n);
                },
                false, [&] { layer = LineLayer(lines); }},
        rounds);
    const std::string fault = NodingFault(peerOut);
    std::printf("  the peer's output is %s\n", fault.empty() ? "noded" : ("NOT noded: " + fault).c_str());
    const std::string oursFault = NodingFault(oursOut);
    std::printf("  our output (%zu lines) is %s\n", oursOut.size(),
        oursFault.empty() ? "noded" : ("NOT noded: " + oursFault).c_str());
    GEOSGeom_destroy_r(g.h, all);
    return fault.empty() && oursFault.empty() ? 0 : 1;
}

// Polylines that cross one another often: n walks of ten vertices in a
// square of 2 km, each step 100 to 500 m in a random direction (turned back
// at the square's edge), from a fixed seed.
std::vector<std::vector<TDoubleCoord>> RandomPolylines(int n)
{
    std::mt19937 rng(8122);
    std::uniform_real_distribution<double> unit(0, 1);
    const double x0 = -750000, y0 = -1100000, side = 2000;
    auto inside = [](double v, double lo, double hi) {
        if (v < lo) return 2 * lo - v;
        if (v > hi) return 2 * hi - v;
        return v;
    };
    std::vector<std::vector<TDoubleCoord>> lines;
    for (int i = 0; i < n; ++i) {
        std::vector<TDoubleCoord> c;
        TDoubleCoord p {x0 + side * unit(rng), y0 + side * unit(rng)};
        c.push_back(p);
        for (int k = 0; k < 9; ++k) {
            const double a = 2 * M_PI * unit(rng), len = 100 + 400 * unit(rng);
            p = {inside(p.X + len * std::cos(a), x0, x0 + side),
                inside(p.Y + len * std::sin(a), y0, y0 + side)};
            c.push_back(p);
        }
        lines.push_back(c);
    }
    return lines;
}

int LineJoinRandom(int argc, char** argv)
{
    const int n = argc > 2 ? std::atoi(argv[2]) : 300;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    // "plain": the join rules walk every segment instead of asking their
    // index, as before the index was there.
    const bool plain = argc > 4 && std::strcmp(argv[4], "plain") == 0;
    const std::vector<std::vector<TDoubleCoord>> lines = RandomPolylines(n);
    Geos g;
    std::vector<GEOSGeometry*> parts;
    for (const auto& l : lines) parts.push_back(g.Line(l));
    GEOSGeometry* all
        = GEOSGeom_createCollection_r(g.h, GEOS_MULTILINESTRING, parts.data(), unsigned(parts.size()));
    std::printf("%zu random polylines\n", lines.size());
    // Ours: the joiner of plain vertex arrays with a snap distance of 10 cm
    // and its self test; the peer: GEOS noding alone.
    std::vector<std::vector<TDoubleCoord>> peerOut, oursOut;
    RunPair({"random polylines noded",
                [&] {
                    TLineJoiner joiner;
                    joiner.Settings.SnapDistance = 0.1;
                    joiner.Settings.SelfTest = true;
                    joiner.Settings.CandidateIndex = !plain;
                    for (size_t i = 0; i < lines.size(); ++i) joiner.AddLine(lines[i], int(i));
                    if (!joiner.Run()) Die("the joining failed");
                    oursOut.clear();
                    for (const TJoinLine* l : joiner.Output()) oursOut.push_back(l->Coords);
                    return double(oursOut.size());
                },
                [&] {
                    GEOSGeometry* noded = GEOSNode_r(g.h, all);
                    if (!noded) Die("GEOSNode failed");
                    const int k = GEOSGetNumGeometries_r(g.h, noded);
                    peerOut.clear();
                    for (int i = 0; i < k; ++i)
                        peerOut.push_back(g.Coords(GEOSGetGeometryN_r(g.h, noded, i)));
                    GEOSGeom_destroy_r(g.h, noded);
                    return double(k);
                },
                false},
        rounds);
    size_t pieces = 0;
    for (const auto& l : peerOut) pieces += l.size() - 1;
    std::printf("  the peer's output: %zu lines, %zu segments\n", peerOut.size(), pieces);
    const std::string oursFault = NodingFault(oursOut);
    std::printf("  our output (%zu lines) is %s\n", oursOut.size(),
        oursFault.empty() ? "noded" : ("NOT noded: " + oursFault).c_str());
    GEOSGeom_destroy_r(g.h, all);
    return oursFault.empty() ? 0 : 1;
}

int Noded(int argc, char** argv)
{
    if (argc < 3) Die("noded LINES.csv");
    const std::vector<std::vector<TDoubleCoord>> lines = LinesOf(Load(argv[2]));
    const std::string fault = NodingFault(lines);
    std::printf("%zu lines: %s\n", lines.size(), fault.empty() ? "noded" : ("NOT noded: " + fault).c_str());
    return fault.empty() ? 0 : 1;
}

// Bytes handed out by the heap and the element pool, the pool's slabs not
// counted as heap (as bench_geometry_memory counts them).
size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    const TElementPool& pool = TElementPool::Program();
    return m.uordblks + m.hblkhd - pool.SlabBytes() + pool.BytesInUse();
}

// The heap a layer takes when a model file of it is loaded.
size_t LoadedBytes(const QString& file)
{
    const size_t before = HeapInUse();
    std::unique_ptr<TElement> layer(LoadElementFile(file));
    if (!layer) Die("cannot load " + file.toStdString());
    const size_t after = HeapInUse();
    return after - before;
}

int Memory(int argc, char** argv)
{
    if (argc < 3) Die("memory LINES.csv");
    const TWktTable table = Load(argv[2]);
    std::vector<std::vector<TDoubleCoord>> lines = LinesOf(table);
    size_t vertices = 0;
    for (const auto& l : lines) vertices += l.size();
    std::printf("%zu lines, %zu vertices\n", lines.size(), vertices);

    Geos g;
    std::vector<GEOSGeometry*> geoms;
    geoms.reserve(lines.size());
    const size_t before = HeapInUse();
    for (const auto& l : lines) geoms.push_back(g.Line(l));
    const double geos = double(HeapInUse() - before) / double(vertices);
    for (GEOSGeometry* l : geoms) GEOSGeom_destroy_r(g.h, l);
    std::printf("GEOS line strings: %.1f bytes per vertex\n", geos);

    // Ours: the lines as bare polylines of a layer, and as map objects with
    // their attributes (what mapcsv writes), each saved to a model file and
    // loaded; the heap the loaded layer holds.
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    QTemporaryDir dir;
    if (!dir.isValid()) Die("no temporary folder");
    {
        TPolyLineCollection bare;
        for (const auto& l : lines) {
            auto* line = new TPolyLineElement();
            line->SetCoords(l);
            line->RecalculateRect();
            bare.AddAndUpdateRect(line);
        }
        SaveElementFile(&bare, dir.filePath("bare.kvr"));
    }
    {
        std::unique_ptr<TRectEntity> objects(TableToLayer(table, QStringLiteral("linie")));
        SaveElementFile(objects.get(), dir.filePath("objects.kvr"));
    }
    const double bare = double(LoadedBytes(dir.filePath("bare.kvr"))) / double(vertices);
    const double objects = double(LoadedBytes(dir.filePath("objects.kvr"))) / double(vertices);
    std::printf("ours, a layer of polylines: %.1f bytes per vertex, %.2f x GEOS\n", bare, bare / geos);
    std::printf("ours, map objects with %lld attributes each: %.1f bytes per vertex, %.2f x GEOS\n",
        (long long)table.Columns.size(), objects, objects / geos);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "quadtree") return Quadtree(argc, argv);
    if (what == "pointinarea") return PointInArea(argc, argv);
    if (what == "areas") return Areas(argc, argv);
    if (what == "linejoin") return LineJoin(argc, argv);
    if (what == "linejoin-random") return LineJoinRandom(argc, argv);
    if (what == "memory") return Memory(argc, argv);
    if (what == "noded") return Noded(argc, argv);
    std::fprintf(
        stderr, "usage: bench_gis quadtree|pointinarea|areas|linejoin|linejoin-random|memory|noded ...\n");
    return 2;
}
