// Starting the console engine against starting Lua:
//
//   bench_startup [rounds] [runs per round] [kavra program] [data root]
//
// e.g. bench_startup 15 (the engine built with the benchmark unless another
// program is named, e.g. an older build of it; a data root is passed to it
// as --root, so that two builds read the same volume tables)
//
// Both sides do the same work: start, run a one-line script that prints
// one line, and exit. The engine runs as a user starts it (its data root
// the build's data folder beside it, as without --root), with the line
// -e "'x'"; Lua runs lua5.4 -e 'io.write("x")'. Each is a child process
// timed by its rusage from wait4 (user + system CPU, and the page faults
// it took), so both pay for loading, relocating and tearing down. A round
// runs each side the given number of times, alternating the two, and
// yields one ratio of the sums; the figure is the median of the rounds'
// ratios. A warm-up run of each comes first, and every run must print
// exactly its line and end well, or the benchmark fails.
#include "bench/benchpaths.h"
#include "bench/benchstats.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TChild {
    bool ok = false;
    double cpuMs = 0;
    long faults = 0;
    std::string out;
};

// Runs the program with the arguments, standard input from /dev/null, its
// standard output collected and its standard error dropped.
TChild Run(const std::vector<std::string>& args)
{
    TChild r;
    int out[2];
    if (pipe(out) != 0) return r;
    const pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        close(out[0]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull < 0) _exit(126);
        dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(devnull, 2);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        r.out.append(buf, size_t(n));
    }
    close(out[0]);
    int status = 0;
    rusage u {};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.ok = true;
    r.cpuMs = (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
        + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
    r.faults = u.ru_minflt + u.ru_majflt;
    return r;
}

// The output without one line break at its end.
std::string Line(std::string s)
{
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string kavra = argc > 3 ? std::string(argv[3]) : std::string(kBenchKavra);
    std::vector<std::string> ours = {kavra, "-e", "'x'"};
    if (argc > 4) ours.insert(ours.begin() + 1, {"--root", argv[4]});
    const std::vector<std::string> peer = {"lua5.4", "-e", "io.write(\"x\")"};

    auto check = [](const TChild& c, const char* who) {
        if (!c.ok || Line(c.out) != "x") {
            std::fprintf(stderr, "%s did not print its line (%s)\n", who, c.ok ? c.out.c_str() : "failed");
            return false;
        }
        return true;
    };
    if (!check(Run(ours), "kavra") || !check(Run(peer), "lua5.4")) return 1;

    std::vector<double> cpuRatios, faultRatios, oursMs, peerMs, oursFaults, peerFaults;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        long fa = 0, fb = 0;
        for (int i = 0; i < runs; ++i) {
            // Alternate which side starts, so neither always follows the other.
            const bool oursFirst = (r + i) % 2 == 0;
            TChild x, y;
            if (oursFirst) {
                x = Run(ours);
                y = Run(peer);
            } else {
                y = Run(peer);
                x = Run(ours);
            }
            if (!check(x, "kavra") || !check(y, "lua5.4")) return 1;
            a += x.cpuMs;
            b += y.cpuMs;
            fa += x.faults;
            fb += y.faults;
        }
        if (b <= 0 || fb <= 0) {
            std::fprintf(stderr, "round %d: lua5.4 took no measurable time\n", r + 1);
            return 1;
        }
        cpuRatios.push_back(a / b);
        faultRatios.push_back(double(fa) / double(fb));
        oursMs.push_back(a / runs);
        peerMs.push_back(b / runs);
        oursFaults.push_back(double(fa) / runs);
        peerFaults.push_back(double(fb) / runs);
    }
    std::printf("%d rounds of %d runs each side\n", rounds, runs);
    bench::PrintSpread("kavra start-up / lua5.4 start-up (CPU)", bench::SpreadOf(cpuRatios));
    const bench::Spread o = bench::SpreadOf(oursMs), p = bench::SpreadOf(peerMs);
    std::printf("  per run: kavra %.2f ms (%.2f to %.2f), lua5.4 %.2f ms (%.2f to %.2f)\n", o.median, o.low,
        o.high, p.median, p.low, p.high);
    bench::PrintSpread("kavra page faults / lua5.4 page faults", bench::SpreadOf(faultRatios));
    const bench::Spread of = bench::SpreadOf(oursFaults), pf = bench::SpreadOf(peerFaults);
    std::printf("  per run: kavra %.0f (%.0f to %.0f), lua5.4 %.0f (%.0f to %.0f)\n", of.median, of.low,
        of.high, pf.median, pf.low, pf.high);
    return 0;
}
