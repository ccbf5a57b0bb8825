// Walking a whole unit through the unit data set against reading the same
// unit with the storage reader alone, on the large sample unit
// (cmake --build build --target sample_unit_large):
//
//   bench_unit_walk <data root of the large unit, e.g. build/data-large> [rounds]
//
// Ours: the data set, opened from the unit's folder once, reads its first
// compartment and then every next one until the end (each compartment
// built, handed to the unit's tree, the one before freed).
// Peer: TLiteReader on its own connection to the same plan database reads
// every compartment by its row ID and compartment key, in the same order,
// and frees it.
//
// The same for the 1998 Paradox copy of the large unit (LHC98) when the
// data root has one: the data set against ReadOddeleniDB98 on a module of
// its own, walking the compartment table from its first row to its end.
//
// The unit is copied first: opening it adds the module's link indexes.
#include "bench/benchfiles.h"
#include "bench/benchstats.h"

#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/reader98.h"
#include "forest/storage/settings.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litereader.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <tuple>
#include <vector>

namespace {

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestUnitClasses();

    // The data root: LHC/<unit>/data/<unit>.s3db and CiselLITE.
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList units
        = QDir(root + QStringLiteral("/LHC")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (units.isEmpty()) {
        std::fprintf(stderr, "no unit under %s/LHC\n", argv[1]);
        return 2;
    }
    QTemporaryDir tmp;
    bench::CopyDir(
        root + QStringLiteral("/LHC/") + units.first(), tmp.filePath(QStringLiteral("LHC/") + units.first()));
    bench::CopyDir(root + QStringLiteral("/CiselLITE"), tmp.filePath(QStringLiteral("CiselLITE")));
    SetRootDirectory(tmp.path() + QLatin1Char('/'));
    dx::paths::setWritableRoot(tmp.filePath(QStringLiteral("writable")));
    const QString folder = tmp.filePath(QStringLiteral("LHC/") + units.first() + QStringLiteral("/data"));

    TLesniCelek unit;
    unit.NajdiTypDatLHP(false, folder, true, false, true, false);
    if (unit.jmenoLite().isEmpty()) {  // no SQLite plan database found
        std::fprintf(stderr, "no SQLite unit in %s\n", qPrintable(folder));
        return 2;
    }
    unit.nactiPrvniOddeleni();  // opens the module, builds the compartment list

    // The peer reads the compartments the walk reaches, in the walk's order.
    dx::tables::TSqlConnection peerPlan(QDir(folder).filePath(unit.jmenoLite()));
    peerPlan.Open();
    std::vector<std::tuple<qint64, qint64, qint64>> rows;
    {
        dx::tables::TQuery q(&peerPlan);
        q.SetSQL(QStringLiteral("select VAZBA, ODD, ID from Oddeleni order by VAZBA, ODD, ID"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.emplace_back(q.Fields(0).AsLargeInt(), q.Fields(1).AsLargeInt(), q.Fields(2).AsLargeInt());
    }
    TLiteReader reader(peerPlan, unit.Source()->Edition());
    std::printf("large unit %s: %zu compartments\n", qPrintable(units.first()), rows.size());

    std::vector<double> ratios, ours, peer;
    for (int r = 0; r < rounds; ++r) {
        int walked = 0;
        const double a = bench::TimeCpuMs([&] {
            unit.nactiPrvniOddeleniBezSeznamu();
            ++walked;
            while (!unit.KonecOddeleni()) {
                unit.nactiOddeleni();
                ++walked;
            }
        });
        int read = 0;
        const double b = bench::TimeCpuMs([&] {
            for (const auto& [vazba, odd, id] : rows) {
                reader.ReadCompartment(vazba, odd, id, BezBarvy1).reset();
                ++read;
            }
        });
        if (walked != read) {
            std::fprintf(stderr, "the walk reached %d compartments, the reader %d\n", walked, read);
            return 1;
        }
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(a / b);
    }
    bench::PrintSpread("walk the unit through the data set / TLiteReader alone", bench::SpreadOf(ratios));
    std::printf("  data set %.1f ms, reader %.1f ms (medians, %zu compartments)\n",
        bench::SpreadOf(ours).median, bench::SpreadOf(peer).median, rows.size());

    // The 1998 Paradox copy.
    const QString p98 = root + QStringLiteral("/LHC98/") + units.first();
    if (!QFileInfo(p98 + QStringLiteral("/data")).isDir()) {
        std::printf("no 1998 copy of the unit under %s/LHC98\n", argv[1]);
        return 0;
    }
    bench::CopyDir(p98, tmp.filePath(QStringLiteral("LHC98/") + units.first()));
    bench::CopyDir(root + QStringLiteral("/LHC98/CISELNIK"), tmp.filePath(QStringLiteral("LHC98/CISELNIK")));
    const QString folder98 = tmp.filePath(QStringLiteral("LHC98/") + units.first() + QStringLiteral("/data"));
    TLesniCelek unit98;
    unit98.NajdiTypDatLHP(false, folder98, true, false, true, false);
    if (!unit98.SourceAbilities().tableFolder || !unit98.SourceAbilities().writes) {
        std::fprintf(stderr, "no 1998 unit in %s\n", qPrintable(folder98));
        return 2;
    }
    unit98.nactiPrvniOddeleni();
    TOvr98Options options;
    options.dataDirectory = folder98;
    options.programDirectory = tmp.filePath(QStringLiteral("LHC98"));
    options.readOnly = true;
    TOvr98 peer98(options);
    peer98.FormCreate();
    std::vector<double> ratios98, ours98, peers98;
    for (int r = 0; r < rounds; ++r) {
        int walked = 0;
        const double a = bench::TimeCpuMs([&] {
            unit98.nactiPrvniOddeleniBezSeznamu();
            ++walked;
            while (!unit98.KonecOddeleni()) {
                unit98.nactiOddeleni();
                ++walked;
            }
        });
        int read = 0;
        const double b = bench::TimeCpuMs([&] {
            dx::tables::TTable& odd = peer98.Table(T98::ODD);
            for (odd.First(); !odd.Eof(); ++read) ReadOddeleniDB98(peer98, BezBarvy1).reset();
        });
        if (walked != read) {
            std::fprintf(stderr, "the 1998 walk reached %d compartments, the reader %d\n", walked, read);
            return 1;
        }
        ours98.push_back(a);
        peers98.push_back(b);
        ratios98.push_back(a / b);
    }
    bench::PrintSpread(
        "walk the 1998 unit through the data set / ReadOddeleniDB98 alone", bench::SpreadOf(ratios98));
    std::printf("  data set %.1f ms, reader %.1f ms (medians)\n", bench::SpreadOf(ours98).median,
        bench::SpreadOf(peers98).median);
    SetRootDirectory(QString());
    return 0;
}
