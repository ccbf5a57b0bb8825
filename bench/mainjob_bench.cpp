// The main job against SQLite itself, on the large sample unit
// (cmake --build build --target sample_unit_large):
//
//   bench_mainjob <data root of the large unit> [rounds] [kavra program]
//
// e.g. bench_mainjob build/data-large 5 (the engine built with the
// benchmark unless another program is named, e.g. an older build of it)
//
// (a) Time: the console engine (kavra) running examples/unit.oil over the
//     unit, one line per stand (designation, area, main species, stock) and
//     the unit's totals, against the sqlite3 command-line program running a
//     script that prints the same lines from the same database. Both run as
//     child processes, each child's CPU time (user + system) from wait4's
//     rusage, so that both sides pay for starting up and for printing; the
//     two outputs must agree line by line, or the run fails. A warm-up run
//     of each comes first (the engine adds its link indexes to the copy on
//     the first open, which the script then also uses).
// (b) Memory: the engine's peak resident set (the child's max RSS) on
//     copies of the unit cut to its first 100 and 500 compartments and on
//     the whole unit. The engine holds one compartment at a time, so the
//     walk's peak should not grow with the compartments walked; the job
//     itself keeps its output lines in a list until it prints them at the
//     end, so it is also run without keeping the stand lines (the walk
//     alone, the same script less that one line). sqlite3's peak on the
//     whole unit is shown beside it.
//
// The unit and the code lists are copied to a temporary folder first: the
// build's unit stays as it was.
#include "bench/benchfiles.h"
#include "bench/benchpaths.h"
#include "bench/benchstats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The job's lines, from the tables: per stand (in the order the engine
// walks: compartments by ID, sub-compartments by DIL, stands by POR) its
// designation, the sum of its stand groups' areas in hundredths of a
// hectare (each rounded), the main species (the code whose rows, added
// over the stand's groups and storeys, cover the largest area in
// hundredths of a hectare, each row rounded; of equal areas the code that
// sorts first: the least of the inverted area, zero-padded, followed by
// the code; "-" for none) and the sum of its species' stock; then the totals (the
// fellings are the species' regeneration and thinning volumes, the
// non-forest land the sum of its records' areas, each rounded), and the
// source the engine names.
const char* const kJobScript = R"SQL(
create temp table radky as
with sp as (
  select s.VAZBA pid, r.DR_ZKR zkr, coalesce(r.DR_ZAS_CELK, 0) zas,
         cast(round(coalesce(r.PLOCHA_DREVINY, 0) * 100) as integer) pl
  from ps s join etaz e on e.VAZBA = s.ID join drevina r on r.VAZBA = e.ID),
druhy as (select pid, trim(zkr) zkr, sum(pl) pl from sp group by pid, trim(zkr)),
hlavni as (select pid, substr(min(printf('%020d', 4000000000000000000 - pl) || zkr), 21) zkr from druhy
           group by pid),
zasoba as (select pid, sum(zas) zas from sp group by pid),
plocha as (select VAZBA pid, sum(cast(round(coalesce(PSK_P, 0) * 100) as integer)) a from ps group by VAZBA)
select o.ID oid, d.DIL dil, d.ID did, p.POR por, p.ID ppid, o.ODD || d.DIL || p.POR ozn,
       coalesce(pl.a, 0) a, coalesce(h.zkr, '-') zkr, coalesce(z.zas, 0) zas
from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID
left join plocha pl on pl.pid = p.ID left join hlavni h on h.pid = p.ID left join zasoba z on z.pid = p.ID;
select 'porost ' || ozn || ' plocha ' || (a / 100) || '.' || printf('%02d', a % 100) || ' ha, dřevina ' || zkr
       || ', zásoba ' || zas || ' m3'
from radky order by oid, dil, did, por, ppid;
select 'LHC ' || l.LHC_KOD || ' ' || l.LHC_NAZ || ': ' || t.n || ' porostů, plocha ' || (t.a / 100) || '.'
       || printf('%02d', t.a % 100) || ' ha, zásoba ' || t.zas || ' m3'
from (select count(*) n, sum(a) a, sum(zas) zas from radky) t, (select * from lhc order by ID limit 1) l;
select 'těžby ' || ((select coalesce(sum(DR_TO), 0) + coalesce(sum(DR_TV), 0) from drevina)) || ' m3, bezlesí '
       || (b / 100) || '.' || printf('%02d', b % 100) || ' ha'
from (select coalesce(sum(cast(round(coalesce(BZL_P, 0) * 100) as integer)), 0) b from bezlesi);
select 'zdroj LITE';
)SQL";

struct TChild {
    bool ok = false;
    double cpuMs = 0;
    long maxRssKb = 0;
};

// Runs the program with the arguments, the text on its standard input and
// its standard output written to the file (standard error dropped).
TChild Run(const std::vector<std::string>& args, const std::string& input, const std::string& output)
{
    TChild r;
    int in[2];
    if (pipe(in) != 0) return r;
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devnull = open("/dev/null", O_WRONLY);
        if (out < 0 || devnull < 0) _exit(126);
        dup2(out, 1);
        dup2(devnull, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    size_t done = 0;
    while (done < input.size()) {
        const ssize_t n = write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    close(in[1]);
    int status = 0;
    rusage u {};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.ok = true;
    r.cpuMs = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
        + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
    r.maxRssKb = u.ru_maxrss;
    return r;
}

QStringList Lines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A data root with the unit and the code lists of the given one.
void CopyRoot(const QString& from, const QString& to)
{
    bench::CopyDir(from + QStringLiteral("/LHC/601000"), to + QStringLiteral("/LHC/601000"));
    bench::CopyDir(from + QStringLiteral("/CiselLITE"), to + QStringLiteral("/CiselLITE"));
}

// Keeps the first compartments (by ID) of the plan database and the rows
// below them; false on an error.
bool CutTo(const QString& plan, int compartments)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(plan.toUtf8().constData(), &db) != SQLITE_OK) return false;
    const std::string sql = "begin;"
                            "delete from Oddeleni where ID not in (select ID from Oddeleni order by ID limit "
        + std::to_string(compartments)
        + ");"
          "delete from dilec where VAZBA not in (select ID from Oddeleni);"
          "delete from porost where VAZBA not in (select ID from dilec);"
          "delete from ZvlSt where VAZBA not in (select ID from porost);"
          "delete from prekryv where VAZBA not in (select ID from porost);"
          "delete from bezlesi where VAZBA not in (select ID from porost);"
          "delete from jine_poz where VAZBA not in (select ID from porost);"
          "delete from ost_poz where VAZBA not in (select ID from porost);"
          "delete from ps where VAZBA not in (select ID from porost);"
          "delete from etaz where VAZBA not in (select ID from ps);"
          "delete from drevina where VAZBA not in (select ID from etaz);"
          "delete from zalesneni where VAZBA not in (select ID from etaz);"
          "delete from poskoz where VAZBA not in (select ID from drevina);"
          "commit; vacuum;";
    char* error = nullptr;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "cutting the unit: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds] [kavra program]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString sqlite3Tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3Tool.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 program is not installed\n");
        return 2;
    }
    const std::string kavra = argc > 3 ? std::string(argv[3]) : std::string(kBenchKavra);
    const std::string script = kBenchUnitScript;
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString planInRoot = QStringLiteral("/LHC/601000/data/601000.s3db");
    if (!QFileInfo::exists(source + planInRoot)) {
        std::fprintf(stderr, "no unit at %s\n", qPrintable(source + planInRoot));
        return 2;
    }

    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("whole"));
    CopyRoot(source, root);
    const std::string plan = (root + planInRoot).toStdString();
    const std::string oursOut = tmp.filePath(QStringLiteral("ours.txt")).toStdString();
    const std::string peerOut = tmp.filePath(QStringLiteral("peer.txt")).toStdString();
    auto ours = [&](const QString& dataRoot) {
        return Run({kavra, "--root", dataRoot.toStdString(), script}, std::string(), oursOut);
    };
    auto peer = [&] { return Run({sqlite3Tool.toStdString(), "-batch", plan}, kJobScript, peerOut); };

    // Warm-up, and the check that both print the same.
    const TChild first = ours(root);
    const TChild firstPeer = peer();
    if (!first.ok || !firstPeer.ok) {
        std::fprintf(stderr, "%s failed\n", first.ok ? "sqlite3" : "kavra");
        return 1;
    }
    const QStringList ourLines = Lines(QString::fromStdString(oursOut));
    const QStringList peerLines = Lines(QString::fromStdString(peerOut));
    if (ourLines != peerLines || ourLines.size() < 2) {
        std::fprintf(stderr, "the outputs differ: %lld lines against %lld\n", qint64(ourLines.size()),
            qint64(peerLines.size()));
        for (qsizetype i = 0; i < std::min(ourLines.size(), peerLines.size()); ++i)
            if (ourLines[i] != peerLines[i]) {
                std::fprintf(stderr, "  first difference, line %lld:\n  kavra:   %s\n  sqlite3: %s\n",
                    qint64(i + 1), qPrintable(ourLines[i]), qPrintable(peerLines[i]));
                break;
            }
        return 1;
    }
    std::printf("large unit: %lld lines, both sides agree; totals: %s\n", qint64(ourLines.size()),
        qPrintable(ourLines[ourLines.size() - 2]));

    // (a) time
    std::vector<double> ratios, oursMs, peerMs;
    long peerRss = 0;
    for (int r = 0; r < rounds; ++r) {
        const TChild a = ours(root);
        const TChild b = peer();
        if (!a.ok || !b.ok || b.cpuMs <= 0) {
            std::fprintf(stderr, "round %d failed\n", r + 1);
            return 1;
        }
        if (Lines(QString::fromStdString(oursOut)) != ourLines) {
            std::fprintf(stderr, "round %d: the job printed other lines\n", r + 1);
            return 1;
        }
        oursMs.push_back(a.cpuMs);
        peerMs.push_back(b.cpuMs);
        ratios.push_back(a.cpuMs / b.cpuMs);
        peerRss = std::max(peerRss, b.maxRssKb);
    }
    bench::PrintSpread("main job / sqlite3 script printing the same lines (CPU)", bench::SpreadOf(ratios));
    const bench::Spread o = bench::SpreadOf(oursMs), p = bench::SpreadOf(peerMs);
    std::printf("  kavra %.0f ms (%.0f to %.0f), sqlite3 %.0f ms (%.0f to %.0f)\n", o.median, o.low, o.high,
        p.median, p.low, p.high);

    // (b) memory against the compartments walked
    const QString walkOnly = tmp.filePath(QStringLiteral("walk.oil"));
    {
        QFile in(QString::fromStdString(script)), out(walkOnly);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return 1;
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.trimmed().startsWith("VYPIS.NextValue = {'porost ")) out.write(line + '\n');
    }
    auto peak = [&](const QString& dataRoot, const std::string& oil, qint64& stands) {
        const TChild c = Run({kavra, "--root", dataRoot.toStdString(), oil}, std::string(), oursOut);
        const QStringList lines = Lines(QString::fromStdString(oursOut));
        // The unit's line of totals (the fellings and the source follow it).
        stands = -1;
        const QRegularExpression total(QStringLiteral("^LHC .*: (\\d+) porost"));
        for (const QString& line : lines)
            if (const QRegularExpressionMatch m = total.match(line); m.hasMatch())
                stands = m.captured(1).toLongLong();
        return c.ok ? c.maxRssKb : -1L;
    };
    std::printf("peak resident set (KB) by compartments walked: the job; the walk alone\n");
    for (const int n : {100, 500, 0}) {
        QString cutRoot = root;
        if (n > 0) {
            cutRoot = tmp.filePath(QStringLiteral("cut%1").arg(n));
            CopyRoot(source, cutRoot);
            if (!CutTo(cutRoot + planInRoot, n)) return 1;
            ours(cutRoot);  // the link indexes
        }
        qint64 stands = 0, walkStands = 0;
        const long job = peak(cutRoot, script, stands);
        const long walk = peak(cutRoot, walkOnly.toStdString(), walkStands);
        if (job < 0 || walk < 0 || stands < 0 || stands != walkStands) {
            std::fprintf(stderr, "kavra failed on %d compartments\n", n);
            return 1;
        }
        std::printf("  %5s compartments, %6lld stands: %6ld; %6ld\n",
            n > 0 ? qPrintable(QString::number(n)) : "all", stands, job, walk);
    }
    std::printf("  sqlite3 script on the whole unit: %ld\n", peerRss);
    return 0;
}
