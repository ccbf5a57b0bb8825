// Snapping over a layer of 100,000 lines: the snap tool the line editors
// run on every mouse move (the nearest vertex within the snap distance, else
// the nearest point of a segment, of the lines the quadtree finds around the
// pointer) against shapely's STRtree nearest query for the same points
// (python3-shapely, a program of its own). Both sides build their index once,
// outside the timing; a round times 20,000 pointer positions on each side,
// the CPU time of the query loop alone (python's time.process_time around
// its loop, the pointer objects made beforehand), and gives one ratio; the
// figure is the median. shapely's nearest query has no search distance, so
// the window query of the same search squares (the candidates alone, no
// distance computed) is timed beside it as a second, stricter peer. The
// slowest single move of ours is reported too, against the 5 ms a mouse
// move may take.
//
//   bench_snap [rounds] [python3]
#include "bench/benchstats.h"
#include "core/registration.h"
#include "gis/geometry/geoelement.h"
#include "gis/index/qtree.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/snapping.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kPoints = 20000;
constexpr double kSide = 10000;  // metres: the layer covers 10 x 10 km
constexpr double kSnap = 5;      // half side of the search square

// The peer: reads the lines and points, builds the tree, then times the
// nearest query of every point and prints the query loop's CPU seconds and
// the tree build's.
const char* const kPeerScript = R"(import sys, time
from shapely.geometry import LineString, Point
from shapely.strtree import STRtree
lines = []
with open(sys.argv[1]) as f:
    for row in f:
        v = [float(t) for t in row.split()]
        lines.append(LineString(list(zip(v[0::2], v[1::2]))))
points = []
with open(sys.argv[2]) as f:
    for row in f:
        x, y = row.split()
        points.append(Point(float(x), float(y)))
t0 = time.process_time()
tree = STRtree(lines)
built = time.process_time() - t0
found = 0
t0 = time.process_time()
for p in points:
    if tree.nearest(p) is not None:
        found += 1
query = time.process_time() - t0
boxes = [p.buffer(%g).envelope for p in points]
t0 = time.process_time()
for b in boxes:
    tree.query(b)
window = time.process_time() - t0
print(query * 1000, built * 1000, found, window * 1000)
)";

struct Peer {
    double queryMs = 0;
    double buildMs = 0;
    long found = 0;
    double windowMs = 0;  // the candidates of the search square alone
};

bool RunPeer(const std::string& python, const std::string& script, const std::string& lines,
    const std::string& points, const std::string& out, Peer& peer)
{
    const std::string cmd = python + " " + script + " " + lines + " " + points + " > " + out;
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(out);
    return bool(in >> peer.queryMs >> peer.buildMs >> peer.found >> peer.windowMs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string python = argc > 2 ? argv[2] : "/usr/bin/python3";
    RegisterCoreClasses();
    RegisterEditToolClasses();

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const std::string linesFile = dir.filePath(QStringLiteral("lines.txt")).toStdString();
    const std::string pointsFile = dir.filePath(QStringLiteral("points.txt")).toStdString();
    const std::string scriptFile = dir.filePath(QStringLiteral("peer.py")).toStdString();
    const std::string outFile = dir.filePath(QStringLiteral("peer.out")).toStdString();
    {
        char script[2048];
        std::snprintf(script, sizeof script, kPeerScript, kSnap);
        std::ofstream(scriptFile) << script;
    }

    // Lines of 2 to 8 vertices, random walks of steps up to 40 m from a
    // random start; the same lines for both sides, written exactly (%.17g).
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> where(0, kSide), step(-40, 40);
    std::uniform_int_distribution<int> vertices(2, 8);
    // The lines belong to the quadtree's leaves once inserted (an element
    // goes with its last owner).
    std::vector<TPolyLineElement*> lines;
    lines.reserve(kLines);
    {
        std::FILE* f = std::fopen(linesFile.c_str(), "w");
        if (!f) return 1;
        for (int i = 0; i < kLines; ++i) {
            std::vector<TDoubleCoord> c;
            double x = where(random), y = where(random);
            const int n = vertices(random);
            for (int k = 0; k < n; ++k) {
                c.push_back({x, y});
                std::fprintf(f, k ? " %.17g %.17g" : "%.17g %.17g", x, y);
                x += step(random);
                y += step(random);
            }
            std::fputc('\n', f);
            auto* line = new TPolyLineElement();
            line->SetCoords(std::move(c));
            line->RecalculateRect();
            lines.push_back(line);
        }
        std::fclose(f);
    }
    std::vector<TDoubleCoord> points;
    {
        std::FILE* f = std::fopen(pointsFile.c_str(), "w");
        if (!f) return 1;
        for (int i = 0; i < kPoints; ++i) {
            const double x = where(random), y = where(random);
            points.push_back({x, y});
            std::fprintf(f, "%.17g %.17g\n", x, y);
        }
        std::fclose(f);
    }

    TRectEntityQTree tree;
    const double buildMs = bench::TimeCpuMs([&] {
        for (TPolyLineElement* line : lines) tree.Extend(line);
    });
    TPointLineSnapTool snap;
    snap.SetFrameQT(&tree);
    snap.SnapToLine = true;
    snap.SnapToLinePoint = true;
    snap.SnapToLineBody = true;
    snap.SnapDistance = kSnap;

    std::vector<double> ratios, windowRatios, ours, theirs, windows, slowest;
    long snapped = 0;
    Peer peer;
    for (int r = 0; r < rounds; ++r) {
        double worst = 0;
        snapped = 0;
        const double ms = bench::TimeCpuMs([&] {
            for (const TDoubleCoord& p : points) {
                const auto t0 = std::chrono::steady_clock::now();
                snap.X = p.X;
                snap.Y = p.Y;
                snap.DoIt();
                snapped += snap.Snapped ? 1 : 0;
                const double one
                    = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                          .count();
                if (one > worst) worst = one;
            }
        });
        if (!RunPeer(python, scriptFile, linesFile, pointsFile, outFile, peer)) {
            std::fprintf(stderr, "the peer failed (%s with python3-shapely)\n", python.c_str());
            return 1;
        }
        ours.push_back(ms);
        theirs.push_back(peer.queryMs);
        ratios.push_back(ms / peer.queryMs);
        windows.push_back(peer.windowMs);
        windowRatios.push_back(ms / peer.windowMs);
        slowest.push_back(worst);
        std::printf("round %d: snap tool %.1f ms (%ld of %d snapped, slowest move %.3f ms), STRtree nearest "
                    "%.1f ms (%ld found), STRtree window query %.1f ms\n",
            r + 1, ms, snapped, kPoints, worst, peer.queryMs, peer.found, peer.windowMs);
    }
    bench::PrintSpread("snap tool / STRtree nearest (CPU)", bench::SpreadOf(ratios));
    bench::PrintSpread(
        "snap tool / STRtree window query of the search square (CPU)", bench::SpreadOf(windowRatios));
    bench::PrintSpread("snap tool ms for all points", bench::SpreadOf(ours));
    bench::PrintSpread("STRtree window query ms for all points", bench::SpreadOf(windows));
    bench::PrintSpread("STRtree nearest ms for all points", bench::SpreadOf(theirs));
    bench::PrintSpread("slowest single move ms (wall)", bench::SpreadOf(slowest));
    std::printf("per move: ours %.2f us, STRtree %.2f us; index built: quadtree %.0f ms, STRtree %.0f ms\n",
        bench::SpreadOf(ours).median * 1000 / kPoints, bench::SpreadOf(theirs).median * 1000 / kPoints,
        buildMs, peer.buildMs);
    return 0;
}
