// Reading a unit from the institute's exchange files through the unit
// source against the sqlite3 program importing the same files, on the
// large sample unit (cmake --build build-rel --target sample_unit_large,
// which writes its exchange copy too):
//
//   bench_exchange <data root of the large unit, e.g. build-rel/data-large> [rounds]
//
// Ours: TExchangeUnitSource on LHCFST/<unit>/data walks the unit from its
// first compartment to its end, each compartment assembled from PP.FST,
// BZL.FST and JP.FST into its records (both passes of every row) and freed.
// Peer: the sqlite3 program imports each data file (LHC, PP, BZL, JP) into
// an in-memory table of the file's columns (".import" of the rows after
// the header); its CPU time as a child process. Each round times both; the
// figure is the median of the rounds' ratios.
#include "bench/benchsqlite3.h"
#include "bench/benchstats.h"

#include "forest/records/records.h"
#include "forest/storage/exchange/sourcefst.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

// The ".import" script of one data file: a table of its columns, then its
// rows after the header (separator, multi-value separator, column count,
// the names, row count).
std::string ImportScript(const QString& path, const QString& table)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    f.readLine();
    f.readLine();
    const int n = QString::fromLatin1(f.readLine()).trimmed().toInt();
    QStringList cols;
    for (int i = 0; i < n; ++i)
        cols.append(QLatin1Char('"') + QString::fromLatin1(f.readLine()).trimmed() + QLatin1Char('"'));
    const QString script = QStringLiteral("create table %1(%2);\n.import --csv --skip %3 '%4' %1\n")
                               .arg(table, cols.join(QLatin1Char(',')))
                               .arg(n + 4)
                               .arg(path);
    return script.toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestRecordClasses();

    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QStringLiteral("/LHCFST");
    const QStringList units = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (units.isEmpty()) {
        std::fprintf(stderr, "no unit under %s\n", qPrintable(root));
        return 2;
    }
    const QString folder = root + QLatin1Char('/') + units.first() + QStringLiteral("/data");
    const std::string tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3")).toStdString();
    if (tool.empty()) {
        std::fprintf(stderr, "no sqlite3 program\n");
        return 2;
    }
    std::string script = ".separator ;\n";
    for (const char* name : {"LHC", "PP", "BZL", "JP"})
        script += ImportScript(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".FST"),
            QString::fromLatin1(name));

    std::vector<double> ours, peer, ratios;
    int compartments = 0;
    for (int r = 0; r < rounds; ++r) {
        const double ms = bench::TimeCpuMs([&] {
            TExchangeUnitSource source(IsKvo99a, folder);
            compartments = 0;
            source.First();
            while (auto c = source.ReadAndAdvance(BezBarvy1)) ++compartments;
        });
        const double sq = bench::Sqlite3ChildCpuMs(tool, ":memory:", script);
        if (sq <= 0) {
            std::fprintf(stderr, "sqlite3 failed on the import\n");
            return 1;
        }
        ours.push_back(ms);
        peer.push_back(sq);
        ratios.push_back(ms / sq);
    }
    std::printf("exchange files of %s: %d compartments\n", qPrintable(units.first()), compartments);
    bench::PrintSpread("source walk, ms", bench::SpreadOf(ours));
    bench::PrintSpread("sqlite3 .import, ms", bench::SpreadOf(peer));
    bench::PrintSpread("ratio", bench::SpreadOf(ratios));
    return 0;
}
