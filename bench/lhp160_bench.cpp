// Reading the large unit from its LHP 160 copy (data-large/LHC160/<unit>/
// data, written by the target sample_unit_large) through the LHP 160 source
// into records, every compartment, against awk splitting the same files
// into their 65 fixed fields in one pass that touches every field (the sum
// of the fields' lengths and a checksum of their first characters, so
// nothing is skipped). CPU time of both (the child's CPU for awk), each
// round one ratio; the figure is the median.
//
//   bench_lhp160 <data root of the large unit> [rounds]
#include "bench/benchproc.h"
#include "bench/benchstats.h"
#include "forest/records/records.h"
#include "forest/storage/lhp160/source160.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* kAwk
    = R"AWK(BEGIN { n = split("5 1 2 2 1 2 3 1 2 3 2 2 1 1 5 3 4 3 3 5 3 2 3 3 4 2 2 2 1 4 3 5 2 2 2 2 1 2 4 5 3 4 2 4 2 1 4 2 1 4 2 1 4 2 1 4 2 2 1 2 1 1 2 2 1", w, " ")
  at = 1; for (i = 1; i <= n; i++) { s[i] = at; at += w[i] } }
{ for (i = 1; i <= 65; i++) { f = substr($0, s[i], w[i]); len += length(f); sum += index("0123456789", substr(f, 1, 1)) } lines++ }
END { printf "%d lines, %d field characters, checksum %d\n", lines, len, sum })AWK";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    RegisterForestRecordClasses();
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QStringList units = QDir(root + QStringLiteral("/LHC160")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    units.removeAll(QStringLiteral("CISELNIK"));
    if (units.isEmpty()) {
        std::fprintf(stderr, "no LHP 160 unit under %s/LHC160\n", argv[1]);
        return 1;
    }
    const QString folder = root + QStringLiteral("/LHC160/") + units.first() + QStringLiteral("/data");
    const std::string files = (folder + QStringLiteral("/*V")).toStdString();
    const std::string awk = "LC_ALL=C awk '" + std::string(kAwk) + "' " + files + " >/dev/null";

    int compartments = 0, species = 0;
    bool awkFailed = false;
    auto readUnit = [&] {
        compartments = species = 0;
        auto source = OpenLhp160UnitSource(folder, {});
        source->First();
        while (!source->AtEnd())
            if (auto c = source->ReadAndAdvance(VcetneBarvy1)) {
                ++compartments;
                for (int d = 0; d < c->DilecMN()->Count(); ++d)
                    for (int p = 0; p < c->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
                        TPorost* stand = c->DilecMN()->At(d)->PorostMN()->At(p);
                        for (int g = 0; g < stand->PorostniSkupinaMN()->Count(); ++g)
                            species
                                += stand->PorostniSkupinaMN()->At(g)->EtazMN()->At(0)->DrevinaMN()->Count();
                    }
            }
    };
    auto runAwk = [&] {
        if (std::system(awk.c_str()) != 0) awkFailed = true;
    };
    // awk's CPU is that of the child it runs.
    const bench::Rounds r = bench::Alternate(rounds, readUnit, runAwk, bench::TimeChildCpuMs);
    if (awkFailed) {
        std::fprintf(stderr, "awk failed\n");
        return 1;
    }
    for (size_t i = 0; i < r.ratios.size(); ++i)
        std::printf("round %zu: %d compartments, %d species; source %.0f ms, awk %.0f ms\n", i + 1,
            compartments, species, r.ours[i], r.peer[i]);
    bench::PrintRoundsAgainst("LHP 160 source / awk (CPU)", r, "source", "awk");
    std::system(("LC_ALL=C awk '" + std::string(kAwk) + "' " + files).c_str());
    return 0;
}
