// The overlay of two area layers, 20,000 with 50,000 areas (jittered grids
// over 10 x 10 km, their boundaries wiggled polylines of five vertices, each
// edge once in the layer's line file), against shapely's overlay of the
// same layers in the manner of a union overlay: the pairs that intersect
// found by an STRtree and intersected, and what of each area no area of
// the other layer covers (python3-shapely 1.8 as Debian has it, a program
// of its own, whose loop over the pairs runs in Python). Each
// side's CPU time covers all the user waits for: reading the text files
// and making the layers, then the overlay (ours: TCreateOverlayAreas; the
// peer: its whole process, the interpreter's start included). Alternating
// rounds give one ratio each; the figure is the median. The peak resident
// set of each side is given too.
//
//   bench_overlay [rounds] [python3]
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "core/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/processing/analysis/overlay.h"
#include "gis/processing/analysis/registration.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kSide = 10000;

// The peer: reads both layers' areas, overlays them and prints the count
// of pieces, their total area, its peak resident set in kB and the count
// of pieces under 0.001 m². A piece is one connected area, as ours are:
// what one intersection or difference gives is taken apart into its
// polygons (a multi-polygon where the other layer's boundary cuts an area
// in two, a collection with the lines and points where boundaries touch),
// and only polygons of some area count.
const char* const kPeerScript = R"(import sys, resource
from shapely.geometry import Polygon
from shapely.strtree import STRtree
from shapely.ops import unary_union
def polygons(g):
    if g.is_empty:
        return []
    if g.geom_type == 'Polygon':
        return [g] if g.area > 0 else []
    return [p for h in getattr(g, 'geoms', []) for p in polygons(h)]
def layer(path):
    out = []
    with open(path) as f:
        for row in f:
            v = [float(t) for t in row.split()]
            out.append(Polygon(list(zip(v[0::2], v[1::2]))))
    return out
a = layer(sys.argv[1])
b = layer(sys.argv[2])
tree = STRtree(b)
index = {id(g): k for k, g in enumerate(b)}
pieces = []
cover_a = [[] for _ in a]
cover_b = [[] for _ in b]
for i, g in enumerate(a):
    for h in tree.query(g):
        if not g.intersects(h):
            continue
        x = polygons(g.intersection(h))
        if x:
            pieces.extend(x)
            cover_a[i].append(h)
            cover_b[index[id(h)]].append(g)
for layer_, covers in ((a, cover_a), (b, cover_b)):
    for g, cover in zip(layer_, covers):
        pieces.extend(polygons(g.difference(unary_union(cover)) if cover else g))
total = sum(g.area for g in pieces)
tiny = sum(1 for g in pieces if g.area < 1e-3)
print(len(pieces), total, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, tiny)
)";

// A jittered grid of nx by ny cells over the square, each edge a polyline
// of five vertices (three wiggled between the corners): the areas' rings
// into one file, each edge once into another.
void WriteGrid(const std::string& areasFile, const std::string& linesFile, int nx, int ny, double x0,
    double y0, double w, double h, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double cw = w / nx, ch = h / ny;
    std::vector<TDoubleCoord> p((nx + 1) * (ny + 1));
    auto at = [&](int i, int j) -> TDoubleCoord& { return p[size_t(i) * (ny + 1) + j]; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            at(i, j) = {
                x0 + cw * i + (inner ? jitter(rng) * cw : 0), y0 + ch * j + (inner ? jitter(rng) * ch : 0)};
        }
    // The inner vertices of the edge from corner a to corner b, wiggled
    // across it (none for the layer's outline, which stays straight).
    auto edge = [&](TDoubleCoord a, TDoubleCoord b, bool outline, std::mt19937_64& r) {
        std::vector<TDoubleCoord> v;
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        for (int k = 1; k <= 3; ++k) {
            const double t = k / 4.0, s = outline ? 0 : jitter(r) * 0.1;
            v.push_back({a.X + dx * t - dy * s, a.Y + dy * t + dx * s});
        }
        return v;
    };
    std::ofstream lines(linesFile);
    lines.precision(17);
    // Horizontal edges (i, j)-(i+1, j) and vertical ones (i, j)-(i, j+1).
    std::vector<std::vector<TDoubleCoord>> hor(size_t(nx) * (ny + 1)), ver(size_t(nx + 1) * ny);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            auto& e = hor[size_t(i) * (ny + 1) + j];
            e = edge(at(i, j), at(i + 1, j), j == 0 || j == ny, rng);
            lines << at(i, j).X << ' ' << at(i, j).Y;
            for (auto& c : e) lines << ' ' << c.X << ' ' << c.Y;
            lines << ' ' << at(i + 1, j).X << ' ' << at(i + 1, j).Y << '\n';
        }
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j) {
            auto& e = ver[size_t(i) * ny + j];
            e = edge(at(i, j), at(i, j + 1), i == 0 || i == nx, rng);
            lines << at(i, j).X << ' ' << at(i, j).Y;
            for (auto& c : e) lines << ' ' << c.X << ' ' << c.Y;
            lines << ' ' << at(i, j + 1).X << ' ' << at(i, j + 1).Y << '\n';
        }
    std::ofstream areas(areasFile);
    areas.precision(17);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            std::vector<TDoubleCoord> ring;
            ring.push_back(at(i, j));
            for (auto& c : hor[size_t(i) * (ny + 1) + j]) ring.push_back(c);
            ring.push_back(at(i + 1, j));
            for (auto& c : ver[size_t(i + 1) * ny + j]) ring.push_back(c);
            ring.push_back(at(i + 1, j + 1));
            const auto& top = hor[size_t(i) * (ny + 1) + j + 1];
            for (auto it = top.rbegin(); it != top.rend(); ++it) ring.push_back(*it);
            ring.push_back(at(i, j + 1));
            const auto& left = ver[size_t(i) * ny + j];
            for (auto it = left.rbegin(); it != left.rend(); ++it) ring.push_back(*it);
            for (size_t k = 0; k < ring.size(); ++k) areas << (k ? " " : "") << ring[k].X << ' ' << ring[k].Y;
            areas << '\n';
        }
}

// The rows of a file as vertex lists.
std::vector<std::vector<TDoubleCoord>> ReadRows(const std::string& path)
{
    std::vector<std::vector<TDoubleCoord>> rows;
    std::ifstream in(path);
    std::string row;
    while (std::getline(in, row)) {
        std::vector<TDoubleCoord> v;
        const char* s = row.c_str();
        char* end = nullptr;
        for (;;) {
            const double x = std::strtod(s, &end);
            if (end == s) break;
            s = end;
            const double y = std::strtod(s, &end);
            s = end;
            v.push_back({x, y});
        }
        rows.push_back(std::move(v));
    }
    return rows;
}

// An area layer and its line layer made from the files.
void Load(const std::string& areasFile, const std::string& linesFile, TGeometryElementCollection& areas,
    TGeometryElementCollection& lines)
{
    for (auto& ring : ReadRows(areasFile)) {
        auto* a = new TAreaElement();
        a->SetCoords(std::move(ring));
        a->RecalculateRect();
        a->SetAbsRefX(a->CenterX());
        a->SetAbsRefY(a->CenterY());
        auto* e = new TGeometryElement();
        e->SetGeometry(a);
        areas.AddAndUpdateRect(e);
    }
    for (auto& v : ReadRows(linesFile)) {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(v));
        l->RecalculateRect();
        auto* e = new TGeometryElement();
        e->SetGeometry(l);
        lines.AddAndUpdateRect(e);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string python = argc > 2 ? argv[2] : "/usr/bin/python3";
    RegisterCoreClasses();
    RegisterAnalysisClasses();

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    auto file = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)).toStdString(); };
    const std::string a1 = file("a1.txt"), l1 = file("l1.txt"), a2 = file("a2.txt"), l2 = file("l2.txt");
    const std::string script = file("peer.py"), out = file("peer.out");
    std::ofstream(script) << kPeerScript;
    // 20,000 cells of 100 by 50 m and 50,000 cells of 50 by 40 m, the
    // second grid shifted against the first.
    WriteGrid(a1, l1, 100, 200, 0, 0, kSide, kSide, 1);
    WriteGrid(a2, l2, 200, 250, 13, 7, kSide, kSide, 2);

    long ourPieces = 0, ourPeakKb = 0, peerPieces = 0, peerPeakKb = 0, ourTiny = 0, peerTiny = 0;
    double ourTotal = 0, peerTotal = 0;
    auto ours = [&] {
        bench::ResetPeak();
        const long before = bench::StatusKb("VmRSS");
        auto areas1 = std::make_unique<TGeometryElementCollection>();
        auto lines1 = std::make_unique<TGeometryElementCollection>();
        auto areas2 = std::make_unique<TGeometryElementCollection>();
        auto lines2 = std::make_unique<TGeometryElementCollection>();
        Load(a1, l1, *areas1, *lines1);
        Load(a2, l2, *areas2, *lines2);
        auto tool = std::make_unique<TCreateOverlayAreas>();
        tool->SetA1_Areas(areas1.get());
        tool->SetA1_Lines(lines1.get());
        tool->SetA2_Areas(areas2.get());
        tool->SetA2_Lines(lines2.get());
        tool->DoIt();
        auto* pieces = dynamic_cast<TEntity*>(tool->Output());
        ourPieces = pieces ? pieces->Count() : 0;
        ourTotal = 0;
        ourTiny = 0;
        for (int i = 0; i < ourPieces; ++i) {
            const double area = static_cast<TOverlayGeometryElement*>(pieces->Get(i))->Area();
            ourTotal += area;
            if (area < 1e-3) ++ourTiny;
        }
        ourPeakKb = bench::StatusKb("VmHWM") - before;
        tool.reset();
        lines2.reset();
        areas2.reset();
        lines1.reset();
        areas1.reset();
    };
    double peerMs = 0;
    auto peer = [&] {
        const double start = bench::ChildCpuMs();
        const std::string cmd = python + " " + script + " " + a1 + " " + a2 + " > " + out;
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "the peer failed (%s with python3-shapely)\n", python.c_str());
            std::exit(1);
        }
        peerMs = bench::ChildCpuMs() - start;
        std::ifstream in(out);
        in >> peerPieces >> peerTotal >> peerPeakKb >> peerTiny;
    };
    bench::Rounds r;
    for (int i = 0; i < rounds; ++i) {
        double oursMs = 0;
        bench::InTurn(
            i, [&] { oursMs = bench::TimeCpuMs(ours); }, peer);
        r.Add(oursMs, peerMs);
        std::printf("round %d: ours %.0f ms (%ld pieces, %ld under 0.001 m², area %.1f), shapely %.0f ms "
                    "(%ld pieces, "
                    "%ld under 0.001 m², area %.1f)\n",
            i + 1, oursMs, ourPieces, ourTiny, ourTotal, peerMs, peerPieces, peerTiny, peerTotal);
    }
    bench::PrintRoundsAgainst("overlay of 2e4 with 5e4 areas, ours / shapely (CPU)", r, "ours", "shapely");
    std::printf("  peak resident set: ours %ld MB above the start, shapely %ld MB (the whole process)\n",
        ourPeakKb / 1024, peerPeakKb / 1024);
    // A figure counts only for the same result: as many connected pieces
    // covering the same area. The peer's difference of an area and the
    // union of what covers it leaves slivers of a few square millimetres
    // where the two layers' boundaries cross (none of ours is so small), so
    // the pieces are compared from 0.001 m² up.
    bool same = true;
    if (ourPieces - ourTiny != peerPieces - peerTiny) {
        std::printf("  THE RESULTS DIFFER: ours %ld pieces of 0.001 m² or more, shapely %ld\n",
            ourPieces - ourTiny, peerPieces - peerTiny);
        same = false;
    }
    if (std::abs(ourTotal - peerTotal) > 1e-9 * std::abs(peerTotal)) {
        std::printf("  THE RESULTS DIFFER: ours cover %.3f m², shapely %.3f m²\n", ourTotal, peerTotal);
        same = false;
    }
    return same ? 0 : 1;
}
