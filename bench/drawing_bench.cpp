// The engine's drawing against MapServer and GDAL on the same polygons.
//
//   bench_drawing png  <areas> [rounds] [view]   outlined areas into a 2000 x 2000 PNG / map2img
//   bench_drawing fill <areas> [rounds]          filled areas, no outline / gdal_rasterize
//   bench_drawing pdf  <areas> [rounds]          an A1 page at 300 dpi into PDF / map2img's cairo PDF
//   bench_drawing desktop <areas> [rounds]       an A1 desktop holding a view of the map, printed by the
//                                                print tool at 300 dpi into PDF / map2img's cairo PDF
//   bench_drawing heap <areas>                   the heap a drawing adds over the loaded map
//   bench_drawing script <stand groups> [rounds] [kavra]
//                                                the sample map built by its kavra script and drawn
//                                                into a 2000 x 2000 PNG / map2img on the same polygons
//                                                (kavra: another build of it to run, an older one say)
//
// The polygons are a tessellation of jittered grid cells whose shared edges
// are bent by a few vertices each (10 to 30 vertices an area, 18 on
// average), with a colour index of the engine's palette each. Our side holds
// them as forest units (Tgis_LS, an area each) in an area layer of a layer
// container, drawn by the universal renderer with the units' renderer
// through a bitmap device (and through the strip device onto the printer
// for the PDF); the peers read the same polygons from a shapefile this
// program writes (with its .qix quadtree made by shptree, as a MapServer
// user would make it), the colours as a "#rrggbb" attribute.
//
// "view" (png only) is the part of the map's side the image shows, 1 by
// default: 0.316 shows a tenth of the map, so that a map of 1e6 areas is seen
// at the density of one of 1e5.
//
// "script" is the sample map of gis/render/layers (samplemap.py, its
// generated forest map of that many stand groups, its model script of four
// layers and its plain drawing script) run by kavra as a whole process,
// against map2img drawing the same polygons from the shapefile ogr2ogr
// makes of them, both as a user waits for them: the start, the reading of
// the script or the map file and shapefile, the drawing and the PNG. Each
// side's fixed cost is stated apart (kavra drawing an empty map, map2img
// with no layer), and the memory: kavra's peak resident set above that of
// the empty map, and the heap the model script makes in this process
// (its peak, and the map it leaves once the script's lines are let go).
//
// Every round times both sides one after the other, alternating which goes
// first: ours by the process's CPU time, the peer by the user and system time
// wait4 reports of the child (bench/benchstats.h). The heap is counted by
// this program's own malloc, which passes every call to the C library's.
#include "app/modules/modules.h"
#include "bench/benchpaths.h"
#include "bench/benchstats.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/device.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/devices/registration.h"
#include "gis/render/devices/tiledevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/registration.h"
#include "gis/render/print/desktop.h"
#include "gis/render/printtools/printtools.h"
#include "gis/render/printtools/registration.h"
#include "gis/render/registration.h"
#include "gis/render/sheets/registration.h"
#include "gis/render/sheets/sheetinterprets.h"
#include "gis/render/universal.h"
#include "gis/units/forestunits.h"
#include "gis/views/views.h"
#include "gui/canvas/printer.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

// ---------------------------------------------------------------- the heap meter

// Under the address sanitizer the sanitizer's allocator stays in place and
// nothing is counted.
#if defined(__SANITIZE_ADDRESS__)
#define DX_BENCH_HEAP_METER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DX_BENCH_HEAP_METER 0
#endif
#endif
#ifndef DX_BENCH_HEAP_METER
#define DX_BENCH_HEAP_METER 1
#endif

#if DX_BENCH_HEAP_METER
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}
#endif

namespace {
// While on, every block allocated adds its usable size and every block freed
// takes its size away (also blocks allocated before): the change of the
// heap since the meter was switched on, and its highest value.
std::atomic<bool> g_metering {false};
std::atomic<int64_t> g_live {0};
std::atomic<int64_t> g_peak {0};

[[maybe_unused]] inline void Count(void* p, int64_t sign)
{
    if (!p || !g_metering.load(std::memory_order_relaxed)) return;
    const int64_t now = g_live.fetch_add(sign * int64_t(malloc_usable_size(p)), std::memory_order_relaxed)
        + sign * int64_t(malloc_usable_size(p));
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) { }
}

void MeterOn()
{
    g_live = 0;
    g_peak = 0;
    g_metering = true;
}

void MeterOff() { g_metering = false; }
}  // namespace

#if DX_BENCH_HEAP_METER
extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Count(p, 1);
    return p;
}
void free(void* p)
{
    Count(p, -1);
    __libc_free(p);
}
void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Count(p, 1);
    return p;
}
void* realloc(void* old, size_t n)
{
    Count(old, -1);
    void* p = __libc_realloc(old, n);
    Count(p ? p : (n ? old : nullptr), 1);
    return p;
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    Count(p, 1);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) { return memalign(size_t(sysconf(_SC_PAGESIZE)), n); }
}
#endif

namespace {

// ---------------------------------------------------------------- the polygons

constexpr double kCell = 100;  // metres
constexpr double kOriginX = 500000;
constexpr double kOriginY = 1000000;

uint64_t Mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb3f93d1c8d53ULL;
    x ^= x >> 33;
    return x;
}

double Unit(uint64_t key) { return double(Mix(key) >> 11) / double(1ULL << 53); }

struct Polygon {
    std::vector<TDoubleCoord> ring;  // clockwise, not closed
    int colorIndex = 1;
};

struct Tessellation {
    int columns = 0;
    int rows = 0;
    std::vector<Polygon> polygons;
    TDoubleRect extent;
    size_t vertices = 0;
};

// The jittered grid corner (i, j).
TDoubleCoord Corner(int i, int j, int columns, int rows)
{
    const uint64_t key = uint64_t(j) * 1000003ULL + uint64_t(i);
    const bool border = i == 0 || j == 0 || i == columns || j == rows;
    const double jx = border ? 0 : (Unit(key * 2 + 1) - 0.5) * 0.5 * kCell;
    const double jy = border ? 0 : (Unit(key * 2 + 2) - 0.5) * 0.5 * kCell;
    return {kOriginX + i * kCell + jx, kOriginY + j * kCell + jy};
}

// The bends of the edge from a to b (without its ends): 1 to 6 vertices off
// the straight line by up to a tenth of a cell, the same for both cells
// sharing the edge.
void Bends(uint64_t edge, TDoubleCoord a, TDoubleCoord b, bool reverse, std::vector<TDoubleCoord>& out)
{
    const int n = 1 + int(Mix(edge) % 6);
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length = std::hypot(dx, dy);
    const double nx = -dy / length, ny = dx / length;
    for (int k = 0; k < n; ++k) {
        const int at = reverse ? n - 1 - k : k;
        const double t = double(at + 1) / (n + 1);
        const double off = (Unit(edge * 7 + uint64_t(at)) - 0.5) * 0.2 * kCell * std::sin(3.14159265 * t);
        out.push_back({a.X + dx * t + nx * off, a.Y + dy * t + ny * off});
    }
}

Tessellation Generate(int count)
{
    Tessellation t;
    t.columns = int(std::ceil(std::sqrt(double(count))));
    t.rows = (count + t.columns - 1) / t.columns;
    t.polygons.resize(size_t(count));
    const auto hEdge = [&](int i, int j) { return (uint64_t(j) * 1000003ULL + uint64_t(i)) * 2; };
    const auto vEdge = [&](int i, int j) { return (uint64_t(j) * 1000003ULL + uint64_t(i)) * 2 + 1; };
    for (int c = 0; c < count; ++c) {
        const int i = c % t.columns, j = c / t.columns;
        Polygon& p = t.polygons[size_t(c)];
        const TDoubleCoord ll = Corner(i, j, t.columns, t.rows), ul = Corner(i, j + 1, t.columns, t.rows),
                           ur = Corner(i + 1, j + 1, t.columns, t.rows),
                           lr = Corner(i + 1, j, t.columns, t.rows);
        // Clockwise with Y up: up the left edge, along the top, down the
        // right edge, back along the bottom. Each edge is bent as it runs
        // from its lower or left end.
        p.ring.push_back(ll);
        Bends(vEdge(i, j), ll, ul, false, p.ring);
        p.ring.push_back(ul);
        Bends(hEdge(i, j + 1), ul, ur, false, p.ring);
        p.ring.push_back(ur);
        Bends(vEdge(i + 1, j), lr, ur, true, p.ring);
        p.ring.push_back(lr);
        Bends(hEdge(i, j), ll, lr, true, p.ring);
        p.colorIndex = 1 + int(Mix(uint64_t(c) + 17) % 15);
        t.vertices += p.ring.size();
    }
    t.extent = {kOriginX, kOriginY, kOriginX + t.columns * kCell, kOriginY + t.rows * kCell};
    return t;
}

// ---------------------------------------------------------------- the shapefile

void PutBE32(std::string& s, int32_t v)
{
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    s.append(b, 4);
}
template <class T> void PutLE(std::string& s, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // the machine is little-endian
    s.append(b, sizeof(T));
}

std::string ShapeHeader(int32_t words, const TDoubleRect& box)
{
    std::string h;
    PutBE32(h, 9994);
    for (int k = 0; k < 5; ++k) PutBE32(h, 0);
    PutBE32(h, words);
    PutLE<int32_t>(h, 1000);
    PutLE<int32_t>(h, 5);  // polygons
    PutLE(h, box.MinX);
    PutLE(h, box.MinY);
    PutLE(h, box.MaxX);
    PutLE(h, box.MaxY);
    for (int k = 0; k < 4; ++k) PutLE(h, 0.0);
    return h;
}

// base.shp, .shx and .dbf (fields BARVA, the colour index, and RGB,
// "#rrggbb" of the palette's colour).
void WriteShapefile(const Tessellation& t, const std::string& base)
{
    std::string shp, shx;
    int64_t offsetWords = 50;
    for (size_t r = 0; r < t.polygons.size(); ++r) {
        const std::vector<TDoubleCoord>& ring = t.polygons[r].ring;
        const int points = int(ring.size()) + 1;  // closed
        const int32_t contentWords = (4 + 32 + 4 + 4 + 4 + 16 * points) / 2;
        PutBE32(shx, int32_t(offsetWords));
        PutBE32(shx, contentWords);
        PutBE32(shp, int32_t(r + 1));
        PutBE32(shp, contentWords);
        PutLE<int32_t>(shp, 5);
        TDoubleRect box {ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
        for (const TDoubleCoord& c : ring) {
            box.MinX = std::min(box.MinX, c.X);
            box.MinY = std::min(box.MinY, c.Y);
            box.MaxX = std::max(box.MaxX, c.X);
            box.MaxY = std::max(box.MaxY, c.Y);
        }
        PutLE(shp, box.MinX);
        PutLE(shp, box.MinY);
        PutLE(shp, box.MaxX);
        PutLE(shp, box.MaxY);
        PutLE<int32_t>(shp, 1);
        PutLE<int32_t>(shp, points);
        PutLE<int32_t>(shp, 0);
        for (int k = 0; k < points; ++k) {
            PutLE(shp, ring[size_t(k) % ring.size()].X);
            PutLE(shp, ring[size_t(k) % ring.size()].Y);
        }
        offsetWords += 4 + contentWords;
    }
    std::ofstream(base + ".shp", std::ios::binary) << ShapeHeader(int32_t(offsetWords), t.extent) << shp;
    std::ofstream(base + ".shx", std::ios::binary)
        << ShapeHeader(int32_t(50 + 4 * t.polygons.size()), t.extent) << shx;

    std::string dbf;
    dbf += char(3);
    dbf += char(126);
    dbf += char(12);
    dbf += char(14);
    PutLE<uint32_t>(dbf, uint32_t(t.polygons.size()));
    PutLE<uint16_t>(dbf, uint16_t(32 + 2 * 32 + 1));
    PutLE<uint16_t>(dbf, uint16_t(1 + 3 + 7));
    dbf.append(20, '\0');
    const auto field = [&](const char* name, char type, int length) {
        char d[32] = {};
        std::strncpy(d, name, 10);
        d[11] = type;
        d[16] = char(length);
        dbf.append(d, 32);
    };
    field("BARVA", 'N', 3);
    field("RGB", 'C', 7);
    dbf += char(0x0D);
    for (const Polygon& p : t.polygons) {
        const QColor c = ColorToQColor(ColorIndexToColor(p.colorIndex));
        char row[16];
        std::snprintf(row, sizeof row, " %3d#%02x%02x%02x", p.colorIndex, c.red(), c.green(), c.blue());
        dbf.append(row, 11);
    }
    dbf += char(0x1A);
    std::ofstream(base + ".dbf", std::ios::binary) << dbf;
}

// ---------------------------------------------------------------- our map

struct Map {
    std::unique_ptr<TInterpretContainer> root;
    TAreaCollection* layer = nullptr;
};

Map Load(const Tessellation& t)
{
    Map m;
    m.root = std::make_unique<TInterpretContainer>();
    m.layer = new TAreaCollection();
    for (const Polygon& p : t.polygons) {
        auto* area = new TAreaElement();
        area->SetCoords(p.ring);
        area->RecalculateRect();
        auto* unit = new Tgis_LS();
        unit->SetGeometry(area);
        unit->Barva = p.colorIndex;
        unit->Znacka = 1;
        m.layer->AddElement(unit);
    }
    m.layer->SetByDoubleRect(t.extent);
    m.root->AddElement(m.layer);
    return m;
}

// The universal renderer of one pass: area layers by the units' renderer,
// which fills each in its colour (or in green, forced, without outline).
std::unique_ptr<TUniversalInterpret> Renderer(TElement* input, bool fillOnly)
{
    auto* areas = new Tgis_LSInterpret();
    if (fillOnly) {
        areas->SetUseColor(true);
        areas->SetColor(0x008000);
    }
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TAreaCollection::StaticClass(), areas);
    auto universal = std::make_unique<TUniversalInterpret>();
    universal->SetScript(script);
    universal->SetInput(input);
    return universal;
}

// Draws the map into a new bitmap of size x size showing the rectangle and,
// unless the file name is empty, writes it.
void DrawBitmap(TElement* input, const TDoubleRect& view, int size, bool fillOnly, const QString& file)
{
    auto* device = new TBitmapDevice();
    device->Page()->SetColor(0xFFFFFF);
    device->NewBitmap(QStringLiteral("%1,%1").arg(size));
    device->Projection()->ChangeProjectionByRect(view, device->Page());
    std::unique_ptr<TUniversalInterpret> universal = Renderer(input, fillOnly);
    universal->AddElement(device);  // the renderer owns it
    universal->Reset(device);
    universal->DoIt();
    universal->Close();
    if (!file.isEmpty()) device->SaveToFile(file);
}

// ---------------------------------------------------------------- the peers

// Runs the program, its output to /dev/null; the CPU time of the child
// (user and system) in milliseconds (-1 when it failed) and its peak
// resident set in kB.
struct ChildRun {
    double ms = -1;
    long maxRssKb = 0;
};

ChildRun RunChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ChildRun run;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

// The CPU time of the child alone, as RunChild gives it.
double RunPeer(const std::vector<std::string>& args) { return RunChild(args).ms; }

void WriteMapfile(const std::string& path, const std::string& shapes, const TDoubleRect& view, int width,
    int height, const char* format)
{
    std::ofstream f(path);
    f << "MAP\n  SIZE " << width << " " << height << "\n";
    f.precision(17);
    f << "  EXTENT " << view.MinX << " " << view.MinY << " " << view.MaxX << " " << view.MaxY << "\n";
    f << "  IMAGECOLOR 255 255 255\n  IMAGETYPE " << format << "\n"
      << "  OUTPUTFORMAT\n    NAME \"png24\"\n    DRIVER \"AGG/PNG\"\n    MIMETYPE \"image/png\"\n"
      << "    IMAGEMODE RGB\n    EXTENSION \"png\"\n  END\n"
      << "  OUTPUTFORMAT\n    NAME \"pdf\"\n    DRIVER \"CAIRO/PDF\"\n    MIMETYPE \"application/x-pdf\"\n"
      << "    IMAGEMODE RGB\n    EXTENSION \"pdf\"\n  END\n"
      << "  LAYER\n    NAME \"areas\"\n    TYPE POLYGON\n    STATUS DEFAULT\n    DATA \"" << shapes << "\"\n"
      << "    CLASS\n      STYLE\n        COLOR [RGB]\n        OUTLINECOLOR 0 0 0\n        WIDTH 1\n"
      << "      END\n    END\n  END\nEND\n";
}

// The peer's A1 page for our page of width x height device units: the same
// paper in points (its cairo PDF output has 72 units an inch) and the model
// rectangle of our printable part (the paper less 12 points a side) on the
// same part of it, written into its map file; gives the peer's command.
struct A1Peer {
    int width = 0, height = 0;
    std::vector<std::string> command;
};

A1Peer WriteA1Peer(const TPrinter& printer, const TDoubleRect& extent, int width, int height,
    const std::string& shapes, const std::string& dir)
{
    A1Peer peer;
    const double points = 72.0 / printer.PixelsPerInch();
    const QSizeF paper = printer.PaperSize.size(QPageSize::Point);
    peer.width = int(std::lround(paper.width()));
    peer.height = int(std::lround(paper.height()));
    const double perPoint = std::max(
        (extent.MaxX - extent.MinX) / (width * points), (extent.MaxY - extent.MinY) / (height * points));
    const double cx = (extent.MinX + extent.MaxX) / 2, cy = (extent.MinY + extent.MaxY) / 2;
    const TDoubleRect view {cx - perPoint * peer.width / 2, cy - perPoint * peer.height / 2,
        cx + perPoint * peer.width / 2, cy + perPoint * peer.height / 2};
    WriteMapfile(dir + "/areas-pdf.map", shapes, view, peer.width, peer.height, "pdf");
    peer.command = {"map2img", "-m", dir + "/areas-pdf.map", "-o", dir + "/mapserver.pdf"};
    return peer;
}

std::string Number(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

long RssKb()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

long MaxRssKb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Rounds {
    std::vector<double> ratios, ours, peer;
    void Add(double o, double p)
    {
        ours.push_back(o);
        peer.push_back(p);
        ratios.push_back(o / p);
    }
    void Print(const char* peerName) const
    {
        bench::PrintSpread("ratio", bench::SpreadOf(ratios));
        bench::PrintSpread("ours ms", bench::SpreadOf(ours));
        bench::PrintSpread((std::string(peerName) + " ms").c_str(), bench::SpreadOf(peer));
    }
};

// Times ours and the peer once each, alternating which goes first.
template <class Ours> void Round(Rounds& rounds, int r, Ours ours, const std::vector<std::string>& peer)
{
    double o = 0, p = 0;
    if (r % 2 == 0) o = bench::TimeCpuMs(ours);
    p = RunPeer(peer);
    if (r % 2 == 1) o = bench::TimeCpuMs(ours);
    if (p < 0) {
        std::fprintf(stderr, "%s failed\n", peer[0].c_str());
        std::exit(1);
    }
    rounds.Add(o, p);
}

// ---------------------------------------------------------------- the sample map by its script

// Writes, through samplemap.py's own functions, the sample map of `cells`
// stand groups into work: model.oil (the model script alone), draw.oil (the
// model script and the plain drawing into ours.png), base.oil (the drawing
// of an empty map), the shapefile porosty.shp of the same polygons and
// colours, porosty.map (map2img's drawing of it over the same extent) and
// empty.map (the same map without its layer).
const char* const kSampleMapPrep = R"PY(
import math, os, subprocess, sys
src, cells, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
sys.path.insert(0, os.path.join(src, "gis", "render", "layers"))
import samplemap as s
s.CELLS = cells
# The map grows with the square root of its stand groups; the image stays.
s.MPP = 1.45 * max(1.0, math.sqrt(cells / 300.0)) * 1.1
m = s.Map(work)
model = "\n".join(s.model_script(m)) + "\n"
with open(os.path.join(s.HERE, "samplemap_plain.oil"), encoding="utf-8") as f:
    draw = f.read()
for key, value in (("@SIZE@", "%d,%d" % (s.SIZE, s.SIZE)), ("@CX@", s.num(m.centre[0])),
                   ("@CY@", s.num(m.centre[1])), ("@MPP@", repr(s.MPP)),
                   ("@PNG@", os.path.join(work, "ours.png"))):
    draw = draw.replace(key, value)
def write(name, text):
    with open(os.path.join(work, name), "w", encoding="utf-8") as f:
        f.write(text)
write("model.oil", model)
write("draw.oil", model + draw)
write("base.oil", "M:TInterpretContainer\nM = CREATE(InterpretContainer, mapa)\n" + draw)
csv = os.path.join(work, "porosty.csv")
with open(csv, "w", encoding="utf-8") as f:
    f.write("id;barva;wkt\n")
    for i, g in enumerate(m.groups, 1):
        f.write("%d;#%02x%02x%02x;%s\n" % ((i,) + s.rgb(g["colour"]) + (g["shape"].wkt,)))
shapefile = os.path.join(work, "porosty.shp")
subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", shapefile, csv, "-oo", "SEPARATOR=SEMICOLON",
                "-oo", "GEOM_POSSIBLE_NAMES=wkt", "-oo", "KEEP_GEOM_COLUMNS=NO", "-nln", "porosty"],
               check=True)
cx, cy = m.centre
half = s.SIZE / 2
mapfile = s.MAPFILE.format(size=s.SIZE, shapefile=shapefile, minx=s.num(cx - half * s.MPP),
                           miny=s.num(cy - (half - 1) * s.MPP), maxx=s.num(cx + (half - 1) * s.MPP),
                           maxy=s.num(cy + half * s.MPP))
write("porosty.map", mapfile)
cut = mapfile.index("  LAYER")
write("empty.map", mapfile[:cut] + "END\n")
print("%d stand groups, %d script lines" % (len(m.groups), model.count("\n")))
)PY";

int ScriptMode(int argc, char** argv, int cells, int rounds, const std::string& kavra)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string work = std::string(kBenchBuildDir) + "/bench/drawing/samplemap" + std::to_string(cells);
    const std::string root = work + "/root";
    QDir().mkpath(QString::fromStdString(root));
    if (!QFile::exists(QString::fromStdString(work + "/empty.map"))) {
        const std::string prep = work + "/prep.py";
        std::ofstream(prep) << kSampleMapPrep;
        const double ms = RunPeer(
            {"/usr/bin/python3", "-W", "ignore", prep, kBenchSourceDir, std::to_string(cells), work});
        if (ms < 0) {
            std::fprintf(stderr, "preparing the sample map failed\n");
            return 1;
        }
        std::printf("sample map of %d stand groups prepared in %.0f ms of the child's CPU\n", cells, ms);
    }
    const std::vector<std::string> ours {kavra, "--root", root, work + "/draw.oil"};
    const std::vector<std::string> peer {
        "map2img", "-m", work + "/porosty.map", "-o", work + "/mapserver.png"};
    QFile::remove(QString::fromStdString(work + "/ours.png"));
    const ChildRun first = RunChild(ours);
    if (first.ms < 0 || !QFile::exists(QString::fromStdString(work + "/ours.png"))) {
        std::fprintf(stderr, "kavra failed on %s/draw.oil\n", work.c_str());
        return 1;
    }
    const QImage image(QString::fromStdString(work + "/ours.png"));
    long drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != 0xFFFFFFFFu;
    std::printf("%d stand groups: kavra drew %ld pixels that are not white into %d x %d\n", cells, drawn,
        image.width(), image.height());

    Rounds all;
    std::vector<double> oursRss;
    for (int r = 0; r < rounds; ++r) {
        ChildRun o, p;
        if (r % 2 == 0) o = RunChild(ours);
        p = RunChild(peer);
        if (r % 2 == 1) o = RunChild(ours);
        if (o.ms < 0 || p.ms < 0) {
            std::fprintf(stderr, "a side failed\n");
            return 1;
        }
        all.Add(o.ms, p.ms);
        oursRss.push_back(double(o.maxRssKb));
    }
    std::printf("the sample map built by its script and drawn into PNG (kavra) / map2img, both whole\n");
    all.Print("map2img");

    // The fixed costs: kavra drawing an empty map, map2img without a layer.
    std::vector<double> baseMs, emptyMs, baseRss;
    for (int r = 0; r < rounds; ++r) {
        const ChildRun b = RunChild({kavra, "--root", root, work + "/base.oil"});
        const ChildRun e = RunChild({"map2img", "-m", work + "/empty.map", "-o", work + "/empty.png"});
        if (b.ms < 0 || e.ms < 0) {
            std::fprintf(stderr, "a fixed cost's run failed\n");
            return 1;
        }
        baseMs.push_back(b.ms);
        emptyMs.push_back(e.ms);
        baseRss.push_back(double(b.maxRssKb));
    }
    bench::PrintSpread("kavra, an empty map drawn (its fixed cost), ms", bench::SpreadOf(baseMs));
    bench::PrintSpread("map2img without a layer (its fixed cost), ms", bench::SpreadOf(emptyMs));
    const double rss = bench::SpreadOf(oursRss).median, base = bench::SpreadOf(baseRss).median;
    std::printf("kavra's peak RSS: %.1f MB, %.1f MB above the empty map's %.1f MB\n", rss / 1024,
        (rss - base) / 1024, base / 1024);

    // The model script in this process, its heap metered.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    TWCSWorld* world = mainTool->CreateWorld();
    auto* interpreter = new TCommandLine();
    interpreter->SetByDDE(true);
    world->WorkPlace()->AddElement(interpreter);
    interpreter->SetFileName(QString::fromStdString(work + "/model.oil"));
    const double ms = bench::CpuMs();
    MeterOn();
    interpreter->DoIt();
    interpreter->SetLines({});
    MeterOff();
    const double runMs = bench::CpuMs() - ms;
    for (const QString& line : interpreter->ResultLines())
        if (line.startsWith(QLatin1String("ERROR "))) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            return 1;
        }
    const int64_t peak = g_peak, left = g_live;
    std::printf("the model script in this process: %.0f ms of CPU, heap peak +%.1f MB, the map left +%.1f MB "
                "(peak / map %.2f)\n",
        runMs, peak / 1e6, left / 1e6, left > 0 ? double(peak) / double(left) : 0.0);
    delete world;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "bench_drawing png|fill|pdf|desktop|heap|script <areas> [rounds] [view]\n");
        return 2;
    }
    if (!DX_BENCH_HEAP_METER) std::printf("(a sanitizer build: the heap is not counted)\n");
    const std::string mode = argv[1];
    const int count = std::atoi(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const double viewPart = argc > 4 ? std::atof(argv[4]) : 1.0;
    if (mode == "script") return ScriptMode(argc, argv, count, rounds, argc > 4 ? argv[4] : kBenchKavra);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterEngineClasses();
    RegisterDeviceClasses();
    RegisterRenderClasses();
    RegisterLayerRendererClasses();
    RegisterSheetRendererClasses();
    RegisterPrintToolClasses();
    InitDefaultPalette();
    SetEngineServiceDirectory(QString::fromUtf8(kBenchBuildDir) + QStringLiteral("/data"));

    const std::string dir = std::string(kBenchBuildDir) + "/bench/drawing";
    QDir().mkpath(QString::fromStdString(dir));
    const std::string shapes = dir + "/areas" + std::to_string(count);

    double ms = bench::CpuMs();
    const Tessellation t = Generate(count);
    std::printf("%d areas, %zu vertices (%.1f an area), generated in %.0f ms\n", count, t.vertices,
        double(t.vertices) / count, bench::CpuMs() - ms);
    if (mode != "heap" && !QFile::exists(QString::fromStdString(shapes + ".qix"))) {
        ms = bench::CpuMs();
        WriteShapefile(t, shapes);
        const double shptree = RunPeer({"shptree", shapes + ".shp"});
        std::printf("shapefile written in %.0f ms, its quadtree by shptree in %.0f ms\n", bench::CpuMs() - ms,
            shptree);
    }

    const long rssBefore = RssKb();
    ms = bench::CpuMs();
    MeterOn();
    Map map = Load(t);
    MeterOff();
    const int64_t mapBytes = g_live;
    std::printf("loaded in %.0f ms: %.1f MB of heap (%.0f bytes a vertex, %.0f an area), RSS +%.0f MB\n",
        bench::CpuMs() - ms, mapBytes / 1e6, double(mapBytes) / double(t.vertices), double(mapBytes) / count,
        (RssKb() - rssBefore) / 1024.0);

    if (mode == "png" || mode == "fill") {
        const bool fill = mode == "fill";
        const int size = 2000;
        const double side = std::max(t.extent.MaxX - t.extent.MinX, t.extent.MaxY - t.extent.MinY) * viewPart;
        const double cx = (t.extent.MinX + t.extent.MaxX) / 2, cy = (t.extent.MinY + t.extent.MaxY) / 2;
        const TDoubleRect view {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
        const QString ours = QString::fromStdString(dir + (fill ? "/ours-fill.bmp" : "/ours.png"));
        std::vector<std::string> peer;
        if (!fill) {
            WriteMapfile(dir + "/areas.map", shapes, view, size, size, "png24");
            peer = {"map2img", "-m", dir + "/areas.map", "-o", dir + "/mapserver.png"};
        } else {
            peer = {"gdal_rasterize", "-q", "-burn", "0", "-burn", "128", "-burn", "0", "-init", "255", "-ot",
                "Byte", "-ts", std::to_string(size), std::to_string(size), "-te", Number(view.MinX),
                Number(view.MinY), Number(view.MaxX), Number(view.MaxY), "-of", "GTiff", shapes + ".shp",
                dir + "/gdal-fill.tif"};
        }
        std::printf("%s, view %.0f m square (%.2f of the side), %d x %d\n",
            fill ? "fill only into BMP / gdal_rasterize into an uncompressed GTiff"
                 : "outlined areas into PNG / map2img AGG PNG (RGB)",
            side, viewPart, size, size);
        Rounds all;
        for (int r = 0; r < rounds; ++r)
            Round(
                all, r, [&] { DrawBitmap(map.root.get(), view, size, fill, ours); }, peer);
        all.Print(fill ? "gdal_rasterize" : "map2img");
        if (!fill) {
            // As the user waits: the map read from its model file as well
            // (the peer reads its shapefile in its figure), and the peer's
            // fixed cost, map2img without a layer.
            const QString kvr = QString::fromStdString(dir + "/areas" + std::to_string(count) + ".kvr");
            SaveElementFile(map.root.get(), kvr);
            Rounds loaded;
            std::unique_ptr<TElement> read;  // freed outside the timed part
            for (int r = 0; r < rounds; ++r) {
                read.reset();
                Round(
                    loaded, r,
                    [&] {
                        read.reset(LoadElementFile(kvr));
                        if (!read) {
                            std::fprintf(stderr, "the map's model file did not load\n");
                            std::exit(1);
                        }
                        DrawBitmap(read.get(), view, size, false, ours);
                    },
                    peer);
            }
            std::printf("the map read from its model file and drawn / map2img\n");
            loaded.Print("map2img");
            const std::string empty = dir + "/empty.map";
            WriteMapfile(empty, shapes, view, size, size, "png24");
            {
                std::ifstream in(empty);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                const size_t cut = text.find("  LAYER");
                std::ofstream(empty) << text.substr(0, cut) << "END\n";
            }
            std::vector<double> fixed;
            for (int r = 0; r < rounds; ++r)
                fixed.push_back(RunPeer({"map2img", "-m", empty, "-o", dir + "/empty.png"}));
            bench::PrintSpread("map2img without a layer (its fixed cost), ms", bench::SpreadOf(fixed));
        }
        if (fill) {
            // The same without writing a file: ours drawing alone against the
            // peer into a raster in memory.
            std::vector<std::string> mem = peer;
            mem[mem.size() - 3] = "MEM";
            mem.back() = "mem";
            Rounds draw;
            for (int r = 0; r < rounds; ++r)
                Round(
                    draw, r, [&] { DrawBitmap(map.root.get(), view, size, fill, QString()); }, mem);
            std::printf("drawing alone / gdal_rasterize into MEM\n");
            draw.Print("gdal_rasterize MEM");
        }
        // What was drawn: the pixels that are not white.
        const QImage image(ours);
        long drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        std::printf("ours: %ld of %d pixels not white\n", drawn, size * size);
    } else if (mode == "pdf") {
        // A1 portrait at 300 dpi, the whole map fitted onto the page.
        TPrinter& printer = GetGlobalPrinter();
        printer.PaperSize = QPageSize(QPageSize::A1);
        const QString ours = QString::fromStdString(dir + "/ours.pdf");
        printer.FileName = ours;
        const int width = printer.PageWidth(), height = printer.PageHeight();
        const A1Peer a1 = WriteA1Peer(printer, t.extent, width, height, shapes, dir);
        const std::vector<std::string>& peer = a1.command;
        std::printf("A1 at %d dpi: our page %d x %d device units, the peer's %d x %d points\n",
            printer.PixelsPerInch(), width, height, a1.width, a1.height);
        int64_t peakHeap = 0;
        int strips = 0;
        const long rssDrawing = RssKb();
        const auto print = [&] {
            MeterOn();
            {
                TPrintDevice device(QStringLiteral("Mapa"));
                device.Projection()->ChangeProjectionByRect(t.extent, device.Page());
                std::unique_ptr<TUniversalInterpret> universal = Renderer(map.root.get(), false);
                universal->Reset(&device);
                universal->SetTileDevice(new TTileDevice());
                universal->SetTile(true);
                universal->DoIt();
                strips = universal->TileDevice()->TilesCount();
                universal->Close();
                universal->SetDevice(nullptr);
            }
            MeterOff();
            peakHeap = std::max(peakHeap, int64_t(g_peak));
        };
        Rounds all;
        for (int r = 0; r < rounds; ++r) Round(all, r, print, peer);
        all.Print("map2img cairo PDF");
        const qint64 pdfBytes = QFile(ours).size();
        bool critical = false;
        const qint64 budget = TileMemoryBudget(0, SystemMemoryStatus(), critical);
        std::printf("%d strips, strip budget %.1f MB; the page whole would be %.1f MB of pixels\n", strips,
            budget / 1e6, double(width) * height * 4 / 1e6);
        std::printf(
            "printing: heap peak +%.1f MB over the loaded map (the PDF file %.1f MB, held whole by the "
            "printer until the job ends); RSS peak %.1f MB, %.1f MB above the loaded map\n",
            peakHeap / 1e6, pdfBytes / 1e6, MaxRssKb() / 1024.0, (MaxRssKb() - rssDrawing) / 1024.0);
    } else if (mode == "desktop") {
        // An A1 desktop of the printable size at 300 dpi holding one view of
        // the whole map, as a map sheet is printed: the print tool (silent,
        // into the file) tiles the desktop into printer pages (one here)
        // and the map window's renderer draws the sheet, whose view draws
        // its model by the same renderer of the units as the other modes.
        TPrinter& printer = GetGlobalPrinter();
        printer.PaperSize = QPageSize(QPageSize::A1);
        const QString ours = QString::fromStdString(dir + "/desktop.pdf");
        const int width = printer.PageWidth(), height = printer.PageHeight();
        const double metresPerUnit = 0.0254 / printer.PixelsPerInch();
        // A little inside the printable area, so that the tiling gives one
        // page.
        const double paperW = width * metresPerUnit * 0.999, paperH = height * metresPerUnit * 0.999;
        const A1Peer a1 = WriteA1Peer(printer, t.extent, width, height, shapes, dir);
        const std::vector<std::string>& peer = a1.command;
        const double cx = (t.extent.MinX + t.extent.MaxX) / 2, cy = (t.extent.MinY + t.extent.MaxY) / 2;
        std::printf("A1 at %d dpi: the desktop %.4f x %.4f m of paper, the peer's page %d x %d points\n",
            printer.PixelsPerInch(), paperW, paperH, a1.width, a1.height);

        // The sheet: the desktop and its view of the whole map. The map's
        // root is held here too, so that the view lets go of it without
        // freeing it.
        TOwnerEntity holder;
        holder.AddElement(map.root.get());
        auto* window = new TOwnerEntity();
        holder.AddElement(window);
        auto* desktop = new TDesktop();
        desktop->SetByDoubleRect({0, 0, paperW, paperH});
        window->AddElement(desktop);
        auto* view = new TView();
        view->SetByDoubleRect({0, 0, paperW, paperH});
        view->SetModelCenterX(cx);
        view->SetModelCenterY(cy);
        view->SetScale(
            std::max((t.extent.MaxX - t.extent.MinX) / paperW, (t.extent.MaxY - t.extent.MinY) / paperH));
        view->SetModel(map.root.get());
        desktop->AddElement(view);
        // The map window's renderer: the desktop is the paper (no renderer,
        // its content drawn), the view by a view renderer whose own script
        // draws the units as the other modes do.
        std::unique_ptr<TUniversalInterpret> units = Renderer(nullptr, false);
        auto* viewRenderer = new TViewInterpret();
        viewRenderer->SetInterpretScript(units->Script());
        auto* script = new TInterpretScript();
        script->SetPassesCount(1);
        script->SetPass(0);
        script->CreateAndAddClass(&TDesktop::StaticClass(), nullptr);
        script->CreateAndAddClass(&TView::StaticClass(), viewRenderer);
        auto* universal = new TUniversalInterpret();
        universal->SetScript(script);
        universal->SetInput(window);
        auto* screen = new TBitmapDevice();
        screen->NewBitmap(QStringLiteral("10,10"));
        universal->SetDevice(screen);
        holder.AddElement(universal);
        const auto print = [&] {
            TPrint tool;
            tool.FileName = ours;
            tool.SilentMode = true;
            tool.SetInput(universal);
            tool.DoIt();
        };
        Rounds all;
        for (int r = 0; r < rounds; ++r) Round(all, r, print, peer);
        all.Print("map2img cairo PDF");
        std::printf(
            "the PDF file %.1f MB; RSS peak %.1f MB\n", QFile(ours).size() / 1e6, MaxRssKb() / 1024.0);
        view->SetModel(nullptr);
        holder.RemoveElement(map.root.get());
    } else if (mode == "heap") {
        const int size = 2000;
        const TDoubleRect& view = t.extent;
        // The device and its image are made before the meter runs: what
        // is measured is the drawing itself.
        auto* device = new TBitmapDevice();
        device->Page()->SetColor(0xFFFFFF);
        device->NewBitmap(QStringLiteral("%1,%1").arg(size));
        device->Projection()->ChangeProjectionByRect(view, device->Page());
        std::unique_ptr<TUniversalInterpret> universal = Renderer(map.root.get(), false);
        universal->AddElement(device);
        for (const double part : {1.0, 0.316}) {
            const double side = (view.MaxX - view.MinX) * part;
            const double cx = (view.MinX + view.MaxX) / 2, cy = (view.MinY + view.MaxY) / 2;
            device->Projection()->ChangeProjectionByRect(
                {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2}, device->Page());
            MeterOn();
            universal->Reset(device);
            universal->DoIt();
            universal->Close();
            MeterOff();
            const int64_t peak = g_peak, left = g_live;
            std::printf("view %.3f of the side: drawing peak +%lld bytes (%.3f a vertex of the map), %lld "
                        "left after it\n",
                part, (long long)peak, double(peak) / double(t.vertices), (long long)left);
        }
    }
    return 0;
}
