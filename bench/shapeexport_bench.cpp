// 1e5 polygons (squares of 5 vertices, every tenth with a hole, in the
// national grid) exported as a shapefile with its attribute table of two
// fields (the record number and the kind) and its projection, against
// `ogr2ogr -f "ESRI Shapefile"` of the same layer from a CSV with WKT
// written once into the folder given. Both sides are timed whole, as a
// user waits for them: ours the export tool's run (the layer is in memory
// already), the peer's the child's CPU (its start, its reading of the CSV
// and its writing). Each round gives one ratio; the figure is the median.
//
//   bench_shapeexport <folder> [rounds]
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/shape/shapeexport.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCount = 100000;

std::vector<TDoubleCoord> Square(double x, double y, double side)
{
    return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}};
}

void Corner(int i, double& x, double& y)
{
    x = -745000 + (i % 316) * 30.0;
    y = -1045000 + (i / 316) * 30.0;
}

bool WriteCsv(const QString& csv)
{
    if (QFile::exists(csv)) return true;
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("RECNO,DRUH,WKT\n");
    const auto ring = [](const std::vector<TDoubleCoord>& r) {
        QByteArray out = "(";
        for (size_t k = 0; k < r.size(); ++k)
            out += (k ? "," : "") + QByteArray::number(r[k].X, 'f', 2) + ' '
                + QByteArray::number(r[k].Y, 'f', 2);
        return out + ")";
    };
    for (int i = 0; i < kCount; ++i) {
        double x, y;
        Corner(i, x, y);
        // Clockwise outer rings and anticlockwise holes, as the file keeps them.
        QByteArray row = QByteArray::number(i + 1) + ',' + QByteArray::number(i % 50) + ",\"POLYGON ("
            + ring(Square(x, y, 20));
        if (i % 10 == 0) {
            auto hole = Square(x + 5, y + 5, 10);
            std::reverse(hole.begin(), hole.end());
            row += ',' + ring(hole);
        }
        f.write(row + ")\"\n");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_shapeexport <folder> [rounds]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const QString csv = folder + QStringLiteral("/polygons.csv");
    if (!WriteCsv(csv)) return 1;
    RegisterCoreClasses();
    RegisterExchangeClasses();
    RegisterExchangeShapeClasses();
    TGeometryElementCollection layer;
    for (int i = 0; i < kCount; ++i) {
        double x, y;
        Corner(i, x, y);
        auto* area = new TAreaElement();
        area->SetCoords(Square(x, y, 20));
        area->RecalculateRect();
        if (i % 10 == 0) {
            auto* hole = new TAreaElement();
            hole->SetCoords(Square(x + 5, y + 5, 10));
            hole->RecalculateRect();
            area->AddHole(hole);
        }
        auto* e = new TOrvikAreaElement();
        e->SetGeometry(area);
        e->Druh = qint16(i % 50);
        layer.AddElement(e);
    }
    auto ours = [&] {
        TExportSHPFile tool;
        tool.SetLayer(&layer);
        tool.FileName = folder + QStringLiteral("/ours.shp");
        tool.ExportDBF = true;
        tool.NextFieldDef(QStringLiteral("RECNO,N,9"));
        tool.NextFieldDef(QStringLiteral("DRUH,N,4"));
        tool.TransferModel()->AddNameString(QStringLiteral("RecNo"), QStringLiteral("RECNO"));
        tool.TransferModel()->AddNameString(QStringLiteral("Druh"), QStringLiteral("DRUH"));
        tool.DoIt();
    };
    auto peer = [&] {
        QFile::remove(folder + QStringLiteral("/peer.shp"));
        QProcess p;
        p.start(QStringLiteral("ogr2ogr"),
            {QStringLiteral("-overwrite"), QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"),
                folder + QStringLiteral("/peer.shp"), csv, QStringLiteral("-oo"),
                QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
                QStringLiteral("KEEP_GEOM_COLUMNS=NO"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:5514"),
                QStringLiteral("-nlt"), QStringLiteral("POLYGON")});
        p.waitForFinished(600000);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "ogr2ogr failed: %s\n", p.readAllStandardError().constData());
            std::exit(1);
        }
    };
    const bench::Rounds r = bench::Alternate(rounds, ours, peer, bench::TimeChildCpuMs);
    bench::PrintRoundsAgainst("shapefile of 1e5 polygons, ours / ogr2ogr", r, "ours", "ogr2ogr");
    return 0;
}
