// A cadastral exchange file of about 50 MB (a grid of rectangular parcels
// with their survey points, boundary lines, connections, parcels and
// number texts, written once into the folder given) read into the parcel
// model by the exchange-file builder, against `ogr2ogr -f GPKG` of the
// same file. CPU time of both (the child's CPU for ogr2ogr, which includes
// its start), each round one ratio; the figure is the median. The peak
// memory of our reading is stated too: the process's peak resident set
// (reset before the first reading) less what it held before, and the
// child's peak.
//
//   bench_vfk <folder for the file> [rounds] [side] [ours]
//
// With "ours" only our side runs (its CPU time per round is printed).
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/imports/model/parcelimport.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// side x side parcels of 10 x 10 m.
bool MakeFile(const QString& path, int side)
{
    // An existing file is used as it is, without a look at its content. The caller puts side into
    // the file name, so another grid size gets a file of its own.
    if (QFile::exists(path)) return true;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Point identifiers start at 1 and run along j first, with side + 1 points to each i. With
    // side 380, point(0, 0) is 1, point(1, 0) is 382 and the last, point(380, 380), is 145161.
    auto point = [&](int i, int j) { return 1 + i * (side + 1) + j; };
    // A neighbour outside the grid gives an empty text, which leaves the parcel field of an outer
    // boundary line empty.
    auto parcel = [&](int i, int j) {
        return i < 0 || j < 0 || i >= side || j >= side ? QByteArray()
                                                        : QByteArray::number(9000000 + i * side + j);
    };
    f.write("&HVERZE;\"3.2\"\n&HCODEPAGE;\"WE8ISO8859P2\"\n");
    // The values of each &D line below have to follow the column order named in the &B line of the
    // same block.
    f.write("&BSOBR;ID N30;STAV_DAT N2;KATUZE_KOD N6;CISLO_ZPMZ N5;CISLO_BODU N12;SOURADNICE_Y N10.2;"
            "SOURADNICE_X N10.2;KODCHB_KOD N2\n");
    // Both loops include side, as n parcels in a row need n + 1 corners. The 'f' format keeps
    // 1100000 from being written with an exponent.
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j <= side; ++j)
            f.write("&DSOBR;" + QByteArray::number(point(i, j)) + ";0;600001;12;"
                + QByteArray::number(point(i, j)) + ";" + QByteArray::number(600000 + 10.0 * i, 'f', 2) + ";"
                + QByteArray::number(1100000 + 10.0 * j, 'f', 2) + ";3\n");
    // Each edge yields rows for two blocks. The HP rows are collected here while the SBP block is
    // being written, and follow under their own heading.
    QByteArray hp;
    f.write("&BSBP;BP_ID N30;PORADOVE_CISLO_BODU N38;OB_ID N30;HP_ID N30;DPM_ID N30;PARAMETRY_SPOJENI T100;"
            "STAV_DAT N2\n");
    int line = 0;
    // One edge is two SBP rows, its end points numbered 1 and 2, joined by the identifier of their
    // HP row. The first edge gets 5000001.
    auto edge = [&](int p1, int p2, const QByteArray& l, const QByteArray& r) {
        const QByteArray id = QByteArray::number(5000000 + ++line);
        f.write("&DSBP;" + QByteArray::number(p1) + ";1;;" + id + ";;\"1\";0\n&DSBP;" + QByteArray::number(p2)
            + ";2;;" + id + ";;\"1\";0\n");
        hp += "&DHP;" + id + ";0;1;" + l + ";" + r + "\n";
    };
    // Edges running along i lie between parcels j - 1 and j; at j = 0 the first neighbour is
    // empty, at j = side the second. The next loop does the same for edges along j. Together they
    // make 2 * side * (side + 1) edges, 289560 for side 380.
    for (int i = 0; i < side; ++i)
        for (int j = 0; j <= side; ++j) edge(point(i, j), point(i + 1, j), parcel(i, j - 1), parcel(i, j));
    for (int i = 0; i <= side; ++i)
        for (int j = 0; j < side; ++j) edge(point(i, j), point(i, j + 1), parcel(i - 1, j), parcel(i, j));
    f.write("&BHP;ID N30;STAV_DAT N2;TYPPPD_KOD N10;PAR_ID_1 N30;PAR_ID_2 N30\n");
    f.write(hp);
    f.write("&BPAR;ID N30;STAV_DAT N2;KATUZE_KOD N6;KATUZE_KOD_PUV N6;DRUH_CISLOVANI_PAR N1;"
            "KMENOVE_CISLO_PAR N5;PODDELENI_CISLA_PAR N3;DIL_PARCELY N1;VYMERA_PARCELY N9;ZPVYPA_KOD N4;"
            "DRUPOZ_KOD N2;TEL_ID N30\n");
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            f.write("&DPAR;" + parcel(i, j) + ";0;600001;600001;2;" + QByteArray::number(1 + i * side + j)
                + ";;;100;;10;\n");
    f.write(
        "&BOP;ID N30;STAV_DAT N2;OPAR_TYPE T10;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;TEXT T255;PAR_ID N30\n");
    // The text stands in the middle of its parcel, 5 m from each edge, and repeats the number
    // written in the PAR row.
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            f.write("&DOP;" + QByteArray::number(7000000 + i * side + j) + ";0;\"PC\";"
                + QByteArray::number(600005 + 10.0 * i, 'f', 2) + ";"
                + QByteArray::number(1100005 + 10.0 * j, 'f', 2) + ";\""
                + QByteArray::number(1 + i * side + j) + "\";" + parcel(i, j) + "\n");
    f.write("&K\n");
    return f.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_vfk <folder> [rounds] [side]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int side = argc > 3 ? std::atoi(argv[3]) : 380;
    // The word is looked for only as the fourth argument, so rounds and side must be given before
    // it.
    const bool oursOnly = argc > 4 && QByteArray(argv[4]) == "ours";
    const QString vfk = folder + QStringLiteral("/grid") + QString::number(side) + QStringLiteral(".vfk");
    if (!MakeFile(vfk, side)) {
        std::fprintf(stderr, "bench_vfk: cannot write %s\n", qPrintable(vfk));
        return 1;
    }
    RegisterCoreClasses();
    RegisterUnitClasses();
    RegisterLabelPlacement();
    RegisterParcelImportClasses();
    TWorld world;
    world.Install();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    int parcels = 0;
    // Each call starts with an empty model and empty entities. Freeing them is part of the call
    // and so of its measured time.
    auto ours = [&] {
        Tgis_ParcelModel model;
        // The tool is given the addresses of these objects; the inner block ends its life before
        // their contents are freed.
        TRectEntity arePar, linPar;
        {
            TCreateParcelModelFromISKN tool;
            tool.SetParcelModel(&model);
            tool.SetARE_PAR(&arePar);
            tool.SetLIN_PAR(&linPar);
            tool.FileName = vfk;
            tool.DoIt();
            // A failed reading ends the whole benchmark, so no figure comes from a partial model.
            if (tool.Error != 0) std::exit(1);
            parcels = arePar.Count();
        }
        model.FreeAll();
        arePar.FreeAll();
        linPar.FreeAll();
    };
    const QString gpkg = folder + QStringLiteral("/out.gpkg");
    long peerPeakKb = 0;
    auto peer = [&] {
        QFile::remove(gpkg);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The GDAL driver keeps a database of the file it has read and could reuse it in a later
        // round; this setting makes it read the file anew.
        env.insert(QStringLiteral("OGR_VFK_DB_OVERWRITE"), QStringLiteral("YES"));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GPKG"), gpkg, vfk});
        // Waits without a time limit. The usage of children asked for below covers only those that
        // have ended and been waited for.
        p.waitForFinished(-1);
        rusage u {};
        getrusage(RUSAGE_CHILDREN, &u);
        peerPeakKb = u.ru_maxrss;
    };
    // This order matters: the peak is reset and the present size noted before anything is read.
    // With 60000 kB before and a peak of 162400 kB, the printed figure is 100.0 MB.
    bench::ResetPeak();
    const long before = bench::StatusKb("VmRSS");
    ours();
    std::printf("peak memory of our reading: %.1f MB (file %.1f MB), %d parcels\n",
        (bench::StatusKb("VmHWM") - before) / 1024.0, QFile(vfk).size() / 1048576.0, parcels);
    if (oursOnly) {
        for (int i = 0; i < rounds; ++i)
            std::printf("round %d: ours %.0f ms CPU\n", i + 1, bench::TimeCpuMs(ours));
        return 0;
    }
    const bench::Rounds r = bench::Alternate(rounds, ours, peer, bench::TimeChildCpuMs);
    // Printed after the rounds because only the peer's runs set the value.
    std::printf("peak memory of ogr2ogr (largest child so far): %.1f MB\n", peerPeakKb / 1024.0);
    bench::PrintRoundsAgainst(
        "exchange file into the parcel model, ours / ogr2ogr -f GPKG", r, "ours", "ogr2ogr");
    return 0;
}
