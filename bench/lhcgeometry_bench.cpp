// The forest-unit map of the large unit (30,000 stand groups) built from
// its boundary lines, against GEOS polygonize of the same lines
// (python3-shapely), and its balancing against the same sums as one
// sqlite3 GROUP BY.
//
// The map is the one the build's generator draws to the plan's areas
// (genforestmap.py --unit over the large unit's plan database, which this
// program runs once into the given folder). Each side's CPU covers all the
// user waits for:
//   geometry, ours: the lines read from their CSV file, the stand groups'
//     areas built from them and given to the stand groups under their label
//     points, and the stands' geometry made from the lines that border
//     stands (TCreateLHCGeometry); the peer: the same file read by Python,
//     shapely's polygonize of the lines (the stand groups' faces) and one
//     unary_union of the faces per stand (the stands), the interpreter's
//     start included.
//   balancing, ours: the stands' areas read from the plan database and
//     given to their shapes, then TVyrovnani_ZAK_DET over the whole model;
//     the peer: sqlite3 summing the stand groups' areas per stand in one
//     GROUP BY over the same database, its start included.
// Beside them, the unit's parcel model of its owners is made as the sample
// project's is (BuildParcelModelOfOwners over the unit opened from the
// plan's folder), timed on its own.
// Alternating rounds give one ratio each; the figure is the median.
//
//   bench_lhcgeometry <plan.s3db of the large unit> <work folder> [rounds] [python3]
#include "app/modules/modules.h"
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "core/model/messages.h"
#include "core/tools/world.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/cadastre/forest/balancing.h"
#include "gis/cadastre/forest/lhcgeometry.h"
#include "gis/cadastre/parcels/unitparcels.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/mapcsv/wktcsv.h"
#include "gis/topology/areabuild.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The peer of the geometry: the faces of the lines and one union per
// stand; prints the faces, the stands and their total area.
const char* const kPeerScript = R"(import sys, csv
from collections import defaultdict
from shapely import wkt
from shapely.ops import polygonize, unary_union
from shapely.geometry import Point
from shapely.strtree import STRtree
csv.field_size_limit(1 << 30)
with open(sys.argv[1], newline='') as f:
    rows = list(csv.reader(f, delimiter=';'))
lines = [wkt.loads(r[2]) for r in rows[1:]]
faces = list(polygonize(lines))
with open(sys.argv[2], newline='') as f:
    rows = list(csv.reader(f, delimiter=';'))
head = rows[0]
o, d, p = head.index('odd'), head.index('dil'), head.index('por')
drawn = [wkt.loads(r[-1]) for r in rows[1:]]
keys = [(r[o], r[d], r[p]) for r in rows[1:]]
tree = STRtree(drawn)
index = {id(g): k for k, g in enumerate(drawn)}
stands = defaultdict(list)
for face in faces:
    at = face.representative_point()
    for g in tree.query(at):
        if g.contains(at):
            stands[keys[index[id(g)]]].append(face)
            break
shapes = [unary_union(v) for v in stands.values()]
print(len(faces), len(shapes), sum(s.area for s in shapes))
)";

struct Drawn {
    Tgis_PorostniSkupina* group;
    const std::vector<TDoubleCoord>* ring;
    TDoubleRect rect;
};

// The stand groups' drawn rectangles in a grid of cells, so that an area's
// label point is tried against the few stand groups near it.
struct Buckets {
    double x0 = 0, y0 = 0, size = 1;
    int nx = 1, ny = 1;
    std::vector<std::vector<int>> cells;
    void Fill(const std::vector<Drawn>& drawn, TDoubleRect all)
    {
        size = std::max(1.0,
            std::sqrt((all.MaxX - all.MinX) * (all.MaxY - all.MinY) / std::max<size_t>(1, drawn.size())));
        x0 = all.MinX;
        y0 = all.MinY;
        nx = std::max(1, int((all.MaxX - all.MinX) / size) + 1);
        ny = std::max(1, int((all.MaxY - all.MinY) / size) + 1);
        cells.assign(size_t(nx) * ny, {});
        for (int k = 0; k < int(drawn.size()); ++k) {
            const TDoubleRect& r = drawn[k].rect;
            for (int i = Col(r.MinX); i <= Col(r.MaxX); ++i)
                for (int j = Row(r.MinY); j <= Row(r.MaxY); ++j) cells[size_t(j) * nx + i].push_back(k);
        }
    }
    int Col(double x) const { return std::clamp(int((x - x0) / size), 0, nx - 1); }
    int Row(double y) const { return std::clamp(int((y - y0) / size), 0, ny - 1); }
    const std::vector<int>& At(TDoubleCoord p) const { return cells[size_t(Row(p.Y)) * nx + Col(p.X)]; }
};

// Whether the point lies inside the closed ring (even-odd).
bool InRing(const std::vector<TDoubleCoord>& ring, TDoubleCoord p)
{
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const TDoubleCoord& a = ring[i];
        const TDoubleCoord& b = ring[j];
        if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

QString StandKey(const QString& odd, const QString& dil, const QString& por)
{
    return odd.trimmed() + QLatin1Char('|') + dil.trimmed() + QLatin1Char('|') + por.trimmed();
}

// The model of one round: the detail lines, the stand groups and the stands.
struct Round {
    Tgis_ForestModel model;
    TGeometryElementCollection detail;
    TAreaCollection stands;
    std::vector<Drawn> drawn;
    TWktTable polygons;
    int placed = 0, built = 0;
    double standArea = 0;
    ~Round()
    {
        stands.FreeAll();
        DrainEngineMessages();
        model.FreeAll();
        detail.FreeAll();
        DrainEngineMessages();
    }
};

bool BuildGeometry(Round& r, const QString& linesCsv, const QString& polygonsCsv)
{
    TWktTable lines;
    QString error;
    if (!ReadWktCsvFile(linesCsv, lines, &error) || !ReadWktCsvFile(polygonsCsv, r.polygons, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return false;
    }
    for (const TWktRecord& rec : lines.Records)
        for (const TWktPart& part : rec.Shape.Parts) {
            auto* shape = new TPolyLineElement();
            shape->SetCoords(part.Coords);
            shape->RecalculateRect();
            auto* line = new TOrvikLineElement();
            line->SetGeometry(shape);
            r.detail.AddElement(line);
        }
    const int odd = r.polygons.Columns.indexOf(QStringLiteral("odd"));
    const int dil = r.polygons.Columns.indexOf(QStringLiteral("dil"));
    const int por = r.polygons.Columns.indexOf(QStringLiteral("por"));
    const int psk = r.polygons.Columns.indexOf(QStringLiteral("psk"));
    TDoubleRect all {1e300, 1e300, -1e300, -1e300};
    for (const TWktRecord& rec : r.polygons.Records) {
        const auto& ring = rec.Shape.Parts.front().Coords;
        Drawn d {r.model.CreateSkupina(
                     1, 1, rec.Values[odd].toInt(), rec.Values[dil], rec.Values[por], rec.Values[psk]),
            &ring, {ring.front().X, ring.front().Y, ring.front().X, ring.front().Y}};
        for (const TDoubleCoord& c : ring) {
            d.rect.MinX = std::min(d.rect.MinX, c.X);
            d.rect.MinY = std::min(d.rect.MinY, c.Y);
            d.rect.MaxX = std::max(d.rect.MaxX, c.X);
            d.rect.MaxY = std::max(d.rect.MaxY, c.Y);
        }
        all = {std::min(all.MinX, d.rect.MinX), std::min(all.MinY, d.rect.MinY),
            std::max(all.MaxX, d.rect.MaxX), std::max(all.MaxY, d.rect.MaxY)};
        r.drawn.push_back(d);
    }
    Buckets buckets;
    buckets.Fill(r.drawn, all);

    TAreasFromClearLines build;
    build.SetInput(&r.detail);
    build.DoIt();
    std::unique_ptr<TElement> made(build.Output());
    build.SetOutput(nullptr);
    build.SetInput(nullptr);
    auto* areas = dynamic_cast<TEntity*>(made.get());
    if (!areas) return false;
    r.built = areas->Count();
    for (int i = 0; i < areas->Count(); ++i) {
        auto* area = dynamic_cast<TAreaElement*>(areas->Get(i));
        const TDoubleCoord at {area->AbsRefX(), area->AbsRefY()};
        for (int k : buckets.At(at)) {
            const Drawn& d = r.drawn[size_t(k)];
            if (at.X < d.rect.MinX || at.X > d.rect.MaxX || at.Y < d.rect.MinY || at.Y > d.rect.MaxY)
                continue;
            if (!InRing(*d.ring, at)) continue;
            d.group->AddGeometry(area);
            ++r.placed;
            break;
        }
    }
    made.reset();

    TCreateLHCGeometry geometry;
    geometry.SetLIN_DET(&r.detail);
    geometry.SetARE_Unit(&r.stands);
    geometry.SetForestModel(&r.model);
    geometry.UnitClassName = QStringLiteral("Tgis_Porost");
    geometry.WithoutFinishPrompt = true;
    geometry.DoIt();
    r.standArea = 0;
    for (int i = 0; i < r.stands.Count(); ++i)
        if (auto* s = dynamic_cast<Tgis_Porost*>(r.stands.Get(i))) r.standArea += s->GetPlocha();
    return geometry.Error == 0;
}

// The stands' areas in the plan (hectares) by "odd|dil|por".
QHash<QString, double> PlanStandAreas(const std::string& plan)
{
    QHash<QString, double> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(plan.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    const char* sql
        = "select o.ODD, d.DIL, p.POR, sum(s.PSK_P) from ps s join porost p on s.VAZBA = p.ID "
          "join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID group by o.ODD, d.DIL, p.POR";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int c) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            };
            out.insert(StandKey(text(0), text(1), text(2)), sqlite3_column_double(st, 3));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Gives each stand its area in the plan and balances the model; the number
// of stands set aside.
int Balance(Round& r, const std::string& plan, int* missing)
{
    const QHash<QString, double> areas = PlanStandAreas(plan);
    *missing = 0;
    for (int i = 0; i < r.stands.Count(); ++i) {
        auto* stand = static_cast<Tgis_Porost*>(r.stands.Get(i));
        const auto found = areas.constFind(
            StandKey(stand->GetOddeleni()->GetName(), stand->GetDilec()->GetName(), stand->GetName()));
        auto* multi = dynamic_cast<TMultiAreaElement*>(stand->GetGeometry());
        auto* first = multi ? multi->GetAreaElement(0) : dynamic_cast<TAreaElement*>(stand->GetGeometry());
        if (found == areas.constEnd() || !first) {
            ++*missing;
            continue;
        }
        first->SetFixedArea(*found);
    }
    TVyrovnani_ZAK_DET balance;
    balance.SetInput(&r.model);
    balance.DoIt();
    balance.SetInput(nullptr);
    return balance.OE() ? balance.OE()->Count() : -1;
}

// The parcel model of the unit's owners, made as mkproject makes the
// sample project's: the unit opened from the plan's folder (the data root
// three folders up), its stand groups read through its cadastres by
// owners.
struct Parcels {
    TUnitParcelModel made;
    int areas = 0;
};

bool BuildParcels(const std::string& plan, Parcels& out)
{
    const QFileInfo file(QString::fromStdString(plan));
    const QString unitData = file.absolutePath();
    QDir root(unitData);
    if (!root.cdUp() || !root.cdUp() || !root.cdUp()) return false;
    // Whatever opening the unit writes for itself goes to a folder of its
    // own, not into the root.
    QTemporaryDir writable;
    dx::paths::setWritableRoot(writable.path());
    SetRootDirectory(root.absolutePath() + QLatin1Char('/'));
    SetBezDotazuNaAdresar(false);
    TOwnerEntity data;
    {
        TLesniCelek source;
        source.NajdiTypDatLHP(false, unitData, true, false, true, false);
        source.nactiPrvniOddeleni();
        out.made = BuildParcelModelOfOwners(source, data);
    }
    out.areas = out.made.Model ? out.made.Model->Count() : 0;
    data.FreeAll();
    DrainEngineMessages();
    dx::paths::setWritableRoot(QString());
    return out.made.Model && out.made.Parts > 0;
}

double RunPeer(const std::string& command)
{
    const double start = bench::ChildCpuMs();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the peer failed: %s\n", command.c_str());
        std::exit(1);
    }
    return bench::ChildCpuMs() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr, "bench_lhcgeometry <plan.s3db of the large unit> <work folder> [rounds] [python3]\n");
        return 2;
    }
    const std::string plan = argv[1];
    const QString work = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const std::string python = argc > 4 ? argv[4] : "/usr/bin/python3";
    const QString linesCsv = work + QStringLiteral("/linie.csv"),
                  polygonsCsv = work + QStringLiteral("/porosty.csv");
    const std::string script = (work + QStringLiteral("/peer.py")).toStdString();
    const std::string out = (work + QStringLiteral("/peer.out")).toStdString();
    std::ofstream(script) << kPeerScript;
    if (!QFileInfo::exists(linesCsv) || !QFileInfo::exists(polygonsCsv)) {
        // The map, drawn once by the build's generator.
        const QString generator = QStringLiteral(DX_SOURCE_DIR "/gis/mapcsv/genforestmap.py");
        const int rc = QProcess::execute(QString::fromStdString(python),
            {generator, QStringLiteral("--unit"), QString::fromStdString(plan), QStringLiteral("--lines"),
                linesCsv, QStringLiteral("--polygons"), polygonsCsv});
        if (rc != 0) {
            std::fprintf(stderr, "the generator failed (%d)\n", rc);
            return 1;
        }
    }

    RegisterProgramModules();
    auto world = std::make_unique<TWorld>();
    world->Install();
    dx::ui::HeadlessUi ui;
    ui.setEcho(false);
    dx::ui::ScopedUi scoped(ui);

    bench::Rounds geometry, balancing;
    std::vector<double> parcelMs;
    long peakKb = 0;
    for (int i = 0; i < rounds; ++i) {
        auto r = std::make_unique<Round>();
        double oursMs = 0, peerMs = 0;
        bool ok = true;
        bench::ResetPeak();
        const long before = bench::StatusKb("VmRSS");
        long peerFaces = 0, peerStands = 0;
        double peerArea = 0;
        bench::InTurn(
            i, [&] { oursMs = bench::TimeCpuMs([&] { ok = BuildGeometry(*r, linesCsv, polygonsCsv); }); },
            [&] {
                peerMs = RunPeer(python + " " + script + " " + linesCsv.toStdString() + " "
                    + polygonsCsv.toStdString() + " > " + out);
                std::ifstream in(out);
                in >> peerFaces >> peerStands >> peerArea;
            });
        peakKb = std::max(peakKb, bench::StatusKb("VmHWM") - before);
        if (!ok) {
            std::fprintf(stderr, "the forest-unit geometry failed\n");
            return 1;
        }
        geometry.Add(oursMs, peerMs);
        std::printf("round %d, geometry: ours %.0f ms (%d areas, %d placed of %zu stand groups, %d stands, "
                    "%.1f ha), shapely %.0f ms (%ld faces, %ld stands, %.1f ha)\n",
            i + 1, oursMs, r->built, r->placed, r->drawn.size(), r->stands.Count(), r->standArea, peerMs,
            peerFaces, peerStands, peerArea / 1e4);

        int aside = 0, missing = 0;
        const std::string sql
            = "select o.ODD, d.DIL, p.POR, sum(s.PSK_P) from ps s join porost p on s.VAZBA = "
              "p.ID join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID group by "
              "o.ODD, d.DIL, p.POR";
        long peerRows = 0;
        bench::InTurn(
            i, [&] { oursMs = bench::TimeCpuMs([&] { aside = Balance(*r, plan, &missing); }); },
            [&] {
                peerMs = RunPeer("sqlite3 -readonly " + plan + " \"" + sql + "\" | wc -l > " + out);
                std::ifstream in(out);
                in >> peerRows;
            });
        balancing.Add(oursMs, peerMs);
        std::printf("round %d, balancing: ours %.0f ms (%d stands set aside, %d without a plan area), "
                    "sqlite3 %.0f ms (%ld stands)\n",
            i + 1, oursMs, aside, missing, peerMs, peerRows);

        Parcels parcels;
        bool made = false;
        parcelMs.push_back(bench::TimeCpuMs([&] { made = BuildParcels(plan, parcels); }));
        if (!made) {
            std::fprintf(stderr, "the parcel model of the owners was not made\n");
            return 1;
        }
        std::printf("round %d, parcel model of the owners: %.0f ms (%d cadastral areas, %d parts, %d stand "
                    "groups left out)\n",
            i + 1, parcelMs.back(), parcels.areas, parcels.made.Parts, parcels.made.LeftOut);
    }
    bench::PrintRoundsAgainst(
        "forest-unit geometry of the large unit, ours / shapely (CPU)", geometry, "ours", "shapely");
    bench::PrintRoundsAgainst(
        "balancing of the large unit, ours / sqlite3 GROUP BY (CPU)", balancing, "ours", "sqlite3");
    std::printf("  peak resident set of the geometry: %ld MB above the start\n", peakKb / 1024);
    std::sort(parcelMs.begin(), parcelMs.end());
    std::printf("  parcel model of the owners: %.0f ms CPU (median of %zu rounds)\n",
        parcelMs[parcelMs.size() / 2], parcelMs.size());
    return 0;
}
