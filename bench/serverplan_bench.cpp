// Reading a unit from the server plan database (PostgreSQL) into the record
// tree, against the psql program fetching the same rows, on the large
// sample unit (cmake --build build-rel --target sample_unit_large, which
// writes its rows for the server too: data-large/serverplan/
// serverplan.data.sql):
//
//   bench_serverplan <data root of the large unit, e.g. build-rel/data-large> [rounds]
//
// The benchmark starts a server of its own (scripts/pgserver.sh) in a
// temporary folder of the build tree, loads the schema and the large
// unit's rows, and stops it at the end, also when a round fails or the
// run is interrupted (Ctrl+C, SIGTERM).
//
// Ours, two ways: a new connection, the unit's header, its compartment
// list, and every compartment read into its records and freed, (1) each
// compartment on its own (ReadOddeleniSQL: nine queries a compartment, sent
// in one exchange with the server) and (2) by a walk reading the rows of
// 100 compartments per query (TServerCompartmentWalk, as the unit source
// walks a unit; the nine queries of a run in one exchange). The peer: one
// psql process connecting and running, for each table the reader reads
// (the header too), the ordered query of the unit's rows (COPY (SELECT *
// ... ORDER BY the keys the reader walks) TO STDOUT \g FILE: what \copy
// does, but with the unit's key bound from psql variables rather than
// written into the text). The tables carry their parents' keys, so the
// rows of a level come straight from its table: the joins of the SQLite
// peer are not needed.
//
// The server's work lies outside both processes and both wait for it, so
// the figure is the ratio of the wall times of the whole read (the
// connection included). The CPU times are printed beside it: ours is the
// process's, psql's its child rusage, and the server backend's CPU for our
// connection is read from /proc. Each of the three goes first in every
// third round; after every round the rows psql wrote must be as many,
// table by table, as the records each of ours made. Our progress texts go
// to a progress line that keeps the last one, as the window's does.
#include "bench/benchpaths.h"
#include "bench/benchstats.h"

#include "forest/records/records.h"
#include "forest/storage/serverplan/serverplanreader.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The server's folder and the script that stops it, for the signal
// handler (which may call only async-signal-safe functions).
char g_script[1024];
char g_dir[1024];

void StopServerFromSignal(int signal)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/bash", "bash", g_script, "stop", g_dir, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
    _exit(128 + signal);
}

// A server running for the benchmark's lifetime; stopped when destroyed.
class TBenchServer {
public:
    TBenchServer(const std::string& dir, const std::vector<std::string>& sqlFiles) : m_dir(dir)
    {
        std::snprintf(g_script, sizeof g_script, "%s", kBenchPgServerScript);
        std::snprintf(g_dir, sizeof g_dir, "%s", dir.c_str());
        std::signal(SIGINT, StopServerFromSignal);
        std::signal(SIGTERM, StopServerFromSignal);
        std::string command = "bash '" + std::string(kBenchPgServerScript) + "' start '" + dir + "'";
        for (const std::string& f : sqlFiles) command += " '" + f + "'";
        command += " >'" + dir + ".start.log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            Stop();  // a failed start may still leave a server behind
            throw std::runtime_error("the server did not start; see " + dir + ".start.log");
        }
    }
    ~TBenchServer() { Stop(); }
    TBenchServer(const TBenchServer&) = delete;
    TBenchServer& operator=(const TBenchServer&) = delete;

private:
    void Stop()
    {
        const std::string command = "bash '" + std::string(kBenchPgServerScript) + "' stop '" + m_dir + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "the server in %s did not stop\n", m_dir.c_str());
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }

    std::string m_dir;
};

double WallMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The tables a unit is read from, each with the order of its rows as the
// reader walks them (after the unit's key).
struct TLevel {
    const char* table;
    const char* order;
};
const TLevel kLevels[] = {
    {"LHC", "LHC_KOD"},
    {"POROST", "ODD, ODD_ID, DIL, POR"},
    {"PREKRYV", "ODD, ODD_ID, DIL, POR, KATEGORIE"},
    {"BEZLESI", "ODD, ODD_ID, DIL, POR, BZL, BZL_ID"},
    {"JINE_POZ", "ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD"},
    {"POROST_SKUP", "ODD, ODD_ID, DIL, POR, PSK"},
    {"ETAZ", "ODD, ODD_ID, DIL, POR, PSK, ETAZ"},
    {"DREVINA", "ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR"},
    {"DREV_ZALES", "ODD, ODD_ID, DIL, POR, PSK, ETAZ, ZAL_DR"},
    {"SKODY", "ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR, POSKOZ_D"},
};

// Compartments a run of the walk reads at once.
constexpr size_t kWalkRun = 100;

// Records per table made by our side, rows per table written by psql.
using TCounts = std::map<std::string, long>;

struct TSide {
    double wallMs = 0;
    double cpuMs = 0;
    double serverCpuMs = -1;  // the backend's CPU, when it could be read
    TCounts counts;
};

// CPU time (user + system) of a process of this machine, from /proc; -1
// when it cannot be read.
double ProcessCpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name in parentheses; utime and stime
    // are the 14th and 15th of the line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// Our read; run 0: each compartment by ReadOddeleniSQL, else by a walk
// reading runs of that many compartments.
TSide ReadOurs(const dx::pg::TPgSettings& settings, size_t run)
{
    TSide side;
    const double wall = WallMs();
    const double cpu = bench::CpuMs();
    dx::pg::TPgConnection db;
    db.Open(settings);
    const TServerUnitKey unit = ServerPlanUnits(db).front();
    TLHC header;
    if (ReadLHCHeaderSQL(db, header, unit)) ++side.counts["LHC"];
    const std::vector<TServerCompartmentKey> keys = ServerPlanCompartments(db, unit);
    TServerCompartmentWalk walk(db, unit, keys, std::max<size_t>(run, 1));
    for (const TServerCompartmentKey& key : keys) {
        const std::unique_ptr<TOddeleni> odd = run ? walk.ReadAndAdvance() : ReadOddeleniSQL(db, unit, key);
        TCounts& n = side.counts;
        for (int i = 0; i < odd->DilecMN()->Count(); ++i) {
            TDilec* dil = odd->DilecMN()->At(i);
            n["POROST"] += dil->PorostMN()->Count();
            for (int j = 0; j < dil->PorostMN()->Count(); ++j) {
                TPorost* stand = dil->PorostMN()->At(j);
                n["PREKRYV"] += stand->Kategorie1Mn()->Count();
                n["BEZLESI"] += stand->BezlesiMN()->Count();
                n["JINE_POZ"] += stand->JinyPozemekMN()->Count();
                n["POROST_SKUP"] += stand->PorostniSkupinaMN()->Count();
                for (int k = 0; k < stand->PorostniSkupinaMN()->Count(); ++k) {
                    TPorostniSkupina* group = stand->PorostniSkupinaMN()->At(k);
                    n["ETAZ"] += group->EtazMN()->Count();
                    for (int m = 0; m < group->EtazMN()->Count(); ++m) {
                        TEtaz* storey = group->EtazMN()->At(m);
                        n["DREVINA"] += storey->DrevinaMN()->Count();
                        n["DREV_ZALES"] += storey->ZalesneniMN()->Count();
                        for (int q = 0; q < storey->DrevinaMN()->Count(); ++q)
                            n["SKODY"] += storey->DrevinaMN()->At(q)->PoskozeniMN()->Count();
                    }
                }
            }
        }
        ++n["compartments"];
    }
    side.cpuMs = bench::CpuMs() - cpu;
    side.wallMs = WallMs() - wall;
    // Untimed: the server's share of our read.
    dx::pg::TPgResult backend = db.Exec(QStringLiteral("SELECT pg_backend_pid()"));
    if (backend.Next()) side.serverCpuMs = ProcessCpuMs(backend.Int(0));
    return side;
}

// Runs psql with the arguments; its wall time and CPU time (user + system).
TSide RunPsql(const std::vector<std::string>& args)
{
    TSide side;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double wall = WallMs();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start psql");
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u {};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("psql failed");
    side.wallMs = WallMs() - wall;
    side.cpuMs = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
        + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
    return side;
}

long LinesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return long(f.readAll().count('\n'));
}

int Run(int argc, char** argv)
{
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString data = QDir(QString::fromLocal8Bit(argv[1]))
                             .absoluteFilePath(QStringLiteral("serverplan/serverplan.data.sql"));
    if (!QFile::exists(data)) {
        std::fprintf(stderr, "no %s (build the target sample_unit_large)\n", qPrintable(data));
        return 2;
    }
    QTemporaryDir work(QString::fromUtf8(kBenchBuildDir) + QStringLiteral("/bench-pg-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", kBenchBuildDir);
        return 1;
    }
    const QString serverDir = work.filePath(QStringLiteral("pg"));
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);

    std::printf("starting the server in %s and loading %s ...\n", qPrintable(serverDir), qPrintable(data));
    std::fflush(stdout);
    const double loadStart = WallMs();
    TBenchServer server(serverDir.toStdString(), {kBenchServerplanSchema, data.toStdString()});
    std::printf("server ready in %.0f s\n", (WallMs() - loadStart) / 1e3);

    dx::pg::TPgSettings settings;
    settings.host = serverDir;
    settings.database = QStringLiteral("serverplan");
    settings.user = QStringLiteral("dx");

    // The unit read: the first of the database (the large unit whole).
    TServerUnitKey unit;
    {
        dx::pg::TPgConnection db;
        db.Open(settings);
        unit = ServerPlanUnits(db).front();
    }
    QString script;
    for (const TLevel& level : kLevels)
        script += QStringLiteral("COPY (SELECT * FROM %1 WHERE LHC_KOD = :'code' AND LHC_KOD_ID = :'id' "
                                 "ORDER BY %2) TO STDOUT \\g '%3/%1.txt'\n")
                      .arg(QLatin1String(level.table), QLatin1String(level.order), outDir);
    const QString scriptFile = work.filePath(QStringLiteral("peer.sql"));
    {
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(script.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(scriptFile));
            return 1;
        }
    }
    const std::vector<std::string> psql = {kBenchPsql, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
        serverDir.toStdString(), "-U", "dx", "-d", "serverplan", "-v", "code=" + std::to_string(unit.code),
        "-v", "id=" + std::to_string(unit.id), "-f", scriptFile.toStdString()};

    // The sides: each compartment on its own, the walk, psql.
    const char* const names[] = {"per compartment", "walk", "psql"};
    std::vector<double> ratios[2], wall[3], cpu[3], serverCpu[2];
    TCounts counts;
    for (int r = 0; r < rounds; ++r) {
        TSide sides[3];
        for (int k = 0; k < 3; ++k) {
            const int side = (r + k) % 3;  // each side first in every third round
            sides[side] = side == 2 ? RunPsql(psql) : ReadOurs(settings, side == 0 ? 0 : kWalkRun);
        }
        for (int side = 0; side < 2; ++side)
            for (const TLevel& level : kLevels) {
                const long rows = LinesOf(
                    outDir + QLatin1Char('/') + QLatin1String(level.table) + QStringLiteral(".txt"));
                if (rows != sides[side].counts[level.table]) {
                    std::fprintf(stderr, "%s: psql wrote %ld rows, %s made %ld records\n", level.table, rows,
                        names[side], sides[side].counts[level.table]);
                    return 1;
                }
            }
        counts = sides[0].counts;
        std::printf("round %d:", r + 1);
        for (int side = 0; side < 3; ++side) {
            wall[side].push_back(sides[side].wallMs);
            cpu[side].push_back(sides[side].cpuMs);
            if (side < 2) {
                ratios[side].push_back(sides[side].wallMs / sides[2].wallMs);
                serverCpu[side].push_back(sides[side].serverCpuMs);
                std::printf(" %s %.0f ms wall (%.0f ms CPU, server %.0f ms);", names[side],
                    sides[side].wallMs, sides[side].cpuMs, sides[side].serverCpuMs);
            } else {
                std::printf(" psql %.0f ms wall (%.0f ms CPU)\n", sides[side].wallMs, sides[side].cpuMs);
            }
        }
        std::fflush(stdout);
    }
    std::printf("unit %d (LHC_KOD_ID %d):", unit.code, unit.id);
    for (const auto& [table, n] : counts) std::printf(" %s %ld", table.c_str(), n);
    std::printf("\n");
    bench::PrintSpread("each compartment on its own / psql (wall)", bench::SpreadOf(ratios[0]));
    bench::PrintSpread("walk / psql (wall)", bench::SpreadOf(ratios[1]));
    for (int side = 0; side < 3; ++side) {
        const std::string name = names[side];
        bench::PrintSpread((name + ", wall ms").c_str(), bench::SpreadOf(wall[side]));
        bench::PrintSpread((name + ", CPU ms of the process").c_str(), bench::SpreadOf(cpu[side]));
        if (side < 2)
            bench::PrintSpread(
                (name + ", CPU ms of the server backend").c_str(), bench::SpreadOf(serverCpu[side]));
    }
    return 0;
}

// The progress line as the program's window shows it: each text replaces
// the one before (the headless service would keep every one of the some
// 100,000 texts a read shows, work the program does not do).
class TProgressLineUi : public dx::ui::HeadlessUi {
public:
    void progressText(const QString& text) override { m_line = text; }

private:
    QString m_line;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    TProgressLineUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestRecordClasses();
    try {
        return Run(argc, argv);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
