// Reading and writing the coordinate file of an Orvik block (TN.CRD, one
// million coordinates in six-byte reals) against numpy reading and writing
// the same numbers as doubles with fromfile/tofile:
//
//   bench_orvikblock [rounds] [python3]
//
// Ours: the file read whole, every coordinate decoded into doubles, encoded
// again and written whole under a temporary name (as the block writers
// do). Peer: python3 reads the doubles of the same coordinates with
// numpy.fromfile and writes them with tofile, its CPU time as a child
// process. The peer's start (the interpreter and the import of numpy) is
// measured on its own each round and given as well, so the figure is shown
// with and without it. Before timing, the numbers ours decodes are checked
// against those the peer's file holds.
#include "bench/benchproc.h"
#include "bench/benchstats.h"

#include "gis/exchange/orvik/blockfiles.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace dx::orvik;

namespace {

double RunPython(const QString& python, const QString& script, const QStringList& args)
{
    const double before = bench::ChildCpuMs();
    QProcess p;
    p.start(python, QStringList {QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "python failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return bench::ChildCpuMs() - before;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    const QString python = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("python3");
    constexpr int kCount = 1000000;
    QTemporaryDir dir;
    std::vector<TSour> coords(kCount);
    std::vector<double> doubles(size_t(kCount) * 2);
    for (int i = 0; i < kCount; ++i) {
        coords[size_t(i)] = {600000.0 + (i % 1000) * 37.25 + i * 0.001, 1100000.0 + (i / 1000) * 41.5};
        // The peer holds the numbers the block file holds.
        QByteArray b(12, '\0');
        EncodeSour(coords[size_t(i)], b.data());
        const TSour back = DecodeSour(b.constData());
        doubles[size_t(i) * 2] = back.Y;
        doubles[size_t(i) * 2 + 1] = back.X;
    }
    const QString crd = dir.filePath(QStringLiteral("TN.CRD"));
    const QString crdOut = dir.filePath(QStringLiteral("OUT.CRD"));
    const QString raw = dir.filePath(QStringLiteral("coords.f8"));
    const QString rawOut = dir.filePath(QStringLiteral("out.f8"));
    WriteBlockFile(crd, EncodeCoordinates(coords));
    {
        QFile f(raw);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(reinterpret_cast<const char*>(doubles.data()), qint64(doubles.size() * sizeof(double)));
    }
    // Both sides hold the same numbers.
    {
        TRecordFile file;
        file.Load(crd, format::crd::kSize);
        const std::vector<TSour> ours = DecodeCoordinates(file.Bytes());
        for (size_t i = 0; i < ours.size(); ++i)
            if (ours[i].Y != doubles[i * 2] || ours[i].X != doubles[i * 2 + 1]) {
                std::fprintf(stderr, "coordinate %zu differs\n", i);
                return 1;
            }
    }
    const QString peer = QStringLiteral("import sys, numpy\na = numpy.fromfile(sys.argv[1], dtype='<f8')\n"
                                        "assert a.size == %1\na.tofile(sys.argv[2])\n")
                             .arg(kCount * 2);
    const QString start = QStringLiteral("import numpy\n");

    bench::Rounds all, withoutStart;
    for (int r = 0; r < rounds; ++r) {
        double ours = 0, theirs = 0;
        bench::InTurn(
            r,
            [&] {
                ours = bench::TimeCpuMs([&] {
                    TRecordFile file;
                    file.Load(crd, format::crd::kSize);
                    const std::vector<TSour> c = DecodeCoordinates(file.Bytes());
                    WriteBlockFile(crdOut, EncodeCoordinates(c));
                });
            },
            [&] {
                theirs = RunPython(python, peer, {raw, rawOut});
            });
        const double started = RunPython(python, start, {});
        all.Add(ours, theirs);
        withoutStart.Add(ours, std::max(0.1, theirs - started));
    }
    bench::PrintRoundsAgainst(
        "TN.CRD of 1e6 coordinates read and written / numpy fromfile+tofile", all, "ours", "numpy");
    bench::PrintRoundsAgainst(
        "the same / numpy without its start (interpreter and import)", withoutStart, "ours", "numpy");
    return 0;
}
