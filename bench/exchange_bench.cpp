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
// an in-memory table of the file's columns, reading the rows after the
// header as the files are written: values separated by the file's own
// separator (its first line), lines ended by CR LF, no quoting; its CPU
// time as a child process. Before timing, both sides' rows are compared:
// the compartments, stands, species, barren-land and other-land records
// ours made against the rows the import holds, and every species' (ODD,
// DR_ZKR, ZAST, VYSKA, TLOUSTKA) as a whole list, so a peer that reads the
// files otherwise (one column per line, say) stops the benchmark. Each
// round times both; the figure is the median of the rounds' ratios.
#include "bench/benchsqlite3.h"
#include "bench/benchstats.h"

#include "forest/records/records.h"
#include "forest/storage/exchange/sourcefst.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The import of one data file: a table of its columns, then its rows after
// the header (separator, multi-value separator, column count, the names,
// row count), read with the file's separator. The shell's CSV reader takes
// a value up to the separator or the end of the line and drops the CR of a
// CR LF; it would treat a value starting with a quote as quoted, which no
// value of the files does (the comparison below would show it).
std::string ImportScript(const QString& path, const QString& table)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray first = f.readLine();
    if (first.isEmpty()) return {};
    const char separator = first.at(0);
    f.readLine();
    const int n = QString::fromLatin1(f.readLine()).trimmed().toInt();
    QStringList cols;
    for (int i = 0; i < n; ++i)
        cols.append(QLatin1Char('"') + QString::fromLatin1(f.readLine()).trimmed() + QLatin1Char('"'));
    const QString script = QStringLiteral(".mode csv\n.separator \"%5\" \"\\n\"\n"
                                          "create table %1(%2);\n.import --skip %3 '%4' %1\n")
                               .arg(table, cols.join(QLatin1Char(',')))
                               .arg(n + 4)
                               .arg(path, QString(QLatin1Char(separator)));
    return script.toStdString();
}

// What the comparison reads from both sides.
struct TRows {
    long compartments = 0, stands = 0, species = 0, barren = 0, other = 0;
    // ODD, DR_ZKR, ZAST, VYSKA, TLOUSTKA of every species, sorted.
    std::vector<std::string> speciesRows;
};

// A real as the comparison writes it (both sides the same way).
std::string Real(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

TRows OurRows(const QString& folder)
{
    TRows rows;
    TExchangeUnitSource source(IsKvo99a, folder);
    source.First();
    while (auto odd = source.ReadAndAdvance(BezBarvy1)) {
        ++rows.compartments;
        const std::string oddName = odd->GetPropertyStringByName(QStringLiteral("ODD")).toStdString();
        for (int i = 0; i < odd->DilecMN()->Count(); ++i) {
            TDilec* dil = odd->DilecMN()->At(i);
            for (int j = 0; j < dil->PorostMN()->Count(); ++j) {
                TPorost* stand = dil->PorostMN()->At(j);
                ++rows.stands;
                rows.barren += stand->BezlesiMN()->Count();
                rows.other += stand->JinyPozemekMN()->Count();
                for (int k = 0; k < stand->PorostniSkupinaMN()->Count(); ++k) {
                    TPorostniSkupina* group = stand->PorostniSkupinaMN()->At(k);
                    for (int m = 0; m < group->EtazMN()->Count(); ++m) {
                        TDrevinaMN* set = group->EtazMN()->At(m)->DrevinaMN();
                        for (int q = 0; q < set->Count(); ++q) {
                            TDrevina* dr = set->At(q);
                            ++rows.species;
                            rows.speciesRows.push_back(oddName + '|'
                                + dr->GetPropertyStringByName(QStringLiteral("DR_ZKR")).toStdString() + '|'
                                + std::to_string(dr->GetPropertyIntByName(QStringLiteral("ZAST"))) + '|'
                                + Real(dr->GetPropertyFloatByName(QStringLiteral("VYSKA"))) + '|'
                                + Real(dr->GetPropertyFloatByName(QStringLiteral("TLOUSTKA"))));
                        }
                    }
                }
            }
        }
    }
    std::sort(rows.speciesRows.begin(), rows.speciesRows.end());
    return rows;
}

// The same from the peer's tables: the import, then the counts and the
// species rows as lines of text.
bool PeerRows(const std::string& tool, const std::string& import, TRows& rows)
{
    const std::string script = import
        + ".mode list\n.separator \"|\" \"\\n\"\n"
          "select count(*) from (select ODD from PP union select ODD from BZL union select ODD from JP);\n"
          "select count(*) from (select ODD, DIL, POR from PP union select ODD, DIL, POR from BZL "
          "union select ODD, DIL, POR from JP);\n"
          "select count(*) from PP where DR_ZKR <> '';\n"
          "select count(*) from BZL;\n"
          "select count(*) from JP;\n"
          "select ODD, DR_ZKR, cast(ZAST as integer), printf('%.3f', cast(VYSKA as real)), "
          "printf('%.3f', cast(TLOUSTKA as real)) from PP where DR_ZKR <> '';\n";
    QProcess p;
    p.start(QString::fromStdString(tool), {QStringLiteral("-batch"), QStringLiteral(":memory:")});
    if (!p.waitForStarted()) return false;
    p.write(script.data(), qint64(script.size()));
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return false;
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty()) {
        std::fprintf(stderr, "sqlite3 said: %s\n", err.left(400).constData());
        return false;
    }
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    if (lines.size() < 5) return false;
    long* counts[] = {&rows.compartments, &rows.stands, &rows.species, &rows.barren, &rows.other};
    for (int i = 0; i < 5; ++i) *counts[i] = lines[i].toLong();
    for (qsizetype i = 5; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) rows.speciesRows.push_back(lines[i].toStdString());
    std::sort(rows.speciesRows.begin(), rows.speciesRows.end());
    return true;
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
    std::string script;
    for (const char* name : {"LHC", "PP", "BZL", "JP"})
        script += ImportScript(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".FST"),
            QString::fromLatin1(name));

    // Both sides must hold the same rows before anything is timed.
    {
        const TRows a = OurRows(folder);
        TRows b;
        if (!PeerRows(tool, script, b)) {
            std::fprintf(stderr, "sqlite3 failed on the import or its check\n");
            return 1;
        }
        const long ca[] = {a.compartments, a.stands, a.species, a.barren, a.other};
        const long cb[] = {b.compartments, b.stands, b.species, b.barren, b.other};
        const char* what[] = {"compartments", "stands", "species", "barren land", "other land"};
        bool same = true;
        for (int i = 0; i < 5; ++i) {
            if (ca[i] != cb[i]) {
                std::fprintf(stderr, "%s: ours %ld, sqlite3 %ld\n", what[i], ca[i], cb[i]);
                same = false;
            }
        }
        if (a.speciesRows != b.speciesRows) {
            size_t i = 0;
            while (
                i < a.speciesRows.size() && i < b.speciesRows.size() && a.speciesRows[i] == b.speciesRows[i])
                ++i;
            std::fprintf(stderr, "species rows differ at %zu: ours '%s', sqlite3 '%s'\n", i,
                i < a.speciesRows.size() ? a.speciesRows[i].c_str() : "(none)",
                i < b.speciesRows.size() ? b.speciesRows[i].c_str() : "(none)");
            same = false;
        }
        if (!same) return 1;
        std::printf("both sides hold %ld compartments, %ld stands, %ld species (each species' ODD, DR_ZKR, "
                    "ZAST, VYSKA, TLOUSTKA alike), %ld barren and %ld other land rows\n",
            a.compartments, a.stands, a.species, a.barren, a.other);
    }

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
    bench::PrintSpread("sqlite3 .import with the files' separator, ms", bench::SpreadOf(peer));
    bench::PrintSpread("ratio", bench::SpreadOf(ratios));
    return 0;
}
