// A design file of 1e6 vertices (10,000 line strings of 100 vertices in
// the national grid, written by ogr2ogr from a CSV of our own in the
// folder given, once) read whole by the design-file reader (the file
// loaded and every element decoded), against `ogrinfo -al -q` of the same
// file. CPU time of both (the child's CPU for ogrinfo, which includes its
// start), each round one ratio; the figure is the median. The reader's
// peak memory is stated too: the process's peak resident set (reset before
// the first reading) less what it held before.
//
//   bench_dgn <folder for the file> [rounds]
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "gis/processing/imports/dgnfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

bool MakeFile(const QString& folder, const QString& dgn)
{
    if (QFile::exists(dgn)) return true;
    const QString csv = folder + QStringLiteral("/lines.csv");
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("id,WKT\n");
    for (int l = 0; l < 10000; ++l) {
        QByteArray row = QByteArray::number(l) + ",\"LINESTRING (";
        for (int v = 0; v < 100; ++v) {
            const double x = -745000 + (l % 100) * 150 + v * 1.5;
            const double y = -1045000 + (l / 100) * 100 + 10 * std::sin(v / 7.0 + l);
            row += (v ? "," : "") + QByteArray::number(x, 'f', 3) + ' ' + QByteArray::number(y, 'f', 3);
        }
        f.write(row + ")\"\n");
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"),
        {QStringLiteral("-f"), QStringLiteral("DGN"), dgn, csv, QStringLiteral("-oo"),
            QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-select"), QString(),
            QStringLiteral("-dsco"), QStringLiteral("3D=OFF"), QStringLiteral("-dsco"),
            QStringLiteral("ORIGIN=0,0,0"), QStringLiteral("-dsco"), QStringLiteral("UOR_PER_SUB_UNIT=100"),
            QStringLiteral("-dsco"), QStringLiteral("SUB_UNITS_PER_MASTER_UNIT=10")});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_dgn <folder> [rounds]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const QString dgn = folder + QStringLiteral("/lines.dgn");
    if (!MakeFile(folder, dgn)) {
        std::fprintf(stderr, "bench_dgn: cannot make %s with ogr2ogr\n", qPrintable(dgn));
        return 1;
    }
    size_t vertices = 0;
    auto ours = [&] {
        QByteArray data;
        QString error;
        if (!dx::dgn::OpenDgn(dgn, &data, &error)) std::exit(1);
        const dx::dgn::TDgnDrawing d = dx::dgn::ReadDgn(data);
        vertices = 0;
        for (const auto& e : d.elements) vertices += e.points.size();
    };
    auto peer = [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("ogrinfo"),
            {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), dgn});
        p.waitForFinished(600000);
    };
    // Memory first, while nothing of an earlier reading lies in the heap.
    bench::ResetPeak();
    const long before = bench::StatusKb("VmRSS");
    ours();
    std::printf("peak memory of the reading: %.1f MB (file %.1f MB)\n",
        (bench::StatusKb("VmHWM") - before) / 1024.0, QFile(dgn).size() / 1048576.0);
    const bench::Rounds r = bench::Alternate(rounds, ours, peer, bench::TimeChildCpuMs);
    std::printf("%zu vertices read\n", vertices);
    bench::PrintRoundsAgainst("design file of 1e6 vertices, ours / ogrinfo -al -q", r, "ours", "ogrinfo");
    return 0;
}
