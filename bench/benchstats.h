#pragma once
// What every benchmark here shares: the clock both sides of a comparison
// are timed by, and the summary of the rounds' ratios.
//
// Each round measures the code and its peer one after the other and yields
// one ratio; a figure is the median of those ratios, with their range. On a
// machine shared with other work a round's two sides see about the same
// load, so their ratio drifts far less than the best times of separate
// phases do.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// CPU time the process has used so far, in milliseconds: the same clock as
// Lua's os.clock(), and time other processes take is not counted.
inline double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The CPU time one run of f takes, in milliseconds.
inline double TimeCpuMs(const std::function<void()>& f)
{
    const double start = CpuMs();
    f();
    return CpuMs() - start;
}

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
    int rounds = 0;
};

// The median (the mean of the middle two for an even count) and range of
// the values; zeros for none.
inline Spread SpreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    s.rounds = int(n);
    return s;
}

// One line heading a benchmark's output: "<what>: median M (L to H, R rounds)".
inline void PrintSpread(const char* what, const Spread& s)
{
    std::printf("%s: median %.2f (%.2f to %.2f, %d rounds)\n", what, s.median, s.low, s.high, s.rounds);
}

// Rounds of a comparison, each side first in every other round: the CPU
// time of each side per round and their ratios (ours / peer).
struct Rounds {
    std::vector<double> ours, peer, ratios;
    // One round's times.
    void Add(double oursMs, double peerMs)
    {
        ours.push_back(oursMs);
        peer.push_back(peerMs);
        ratios.push_back(oursMs / peerMs);
    }
};

// Runs both sides of round number `round`: ours first in the even rounds,
// the peer first in the odd ones.
inline void InTurn(int round, const std::function<void()>& ours, const std::function<void()>& peer)
{
    if (round % 2) {
        peer();
        ours();
    } else {
        ours();
        peer();
    }
}

// Alternating rounds; the peer's time is taken by timePeer (this process's
// CPU time by default, or that of the child programs it runs).
inline Rounds Alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& peer,
    double (*timePeer)(const std::function<void()>&) = TimeCpuMs)
{
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        InTurn(
            i, [&] { a = TimeCpuMs(ours); }, [&] { b = timePeer(peer); });
        r.Add(a, b);
    }
    return r;
}

// The figure of alternating rounds against SQLite: the ratios' spread and
// both sides' medians.
inline void PrintRounds(const char* what, const Rounds& r)
{
    PrintSpread(what, SpreadOf(r.ratios));
    std::printf("  ours %.1f ms, SQLite %.1f ms (medians)\n", SpreadOf(r.ours).median, SpreadOf(r.peer).median);
}

// The figure of alternating rounds against a peer named `peerName`: the
// ratios' spread and both sides' medians.
inline void PrintRoundsAgainst(const char* what, const Rounds& r, const char* oursName, const char* peerName)
{
    PrintSpread(what, SpreadOf(r.ratios));
    std::printf("  %s %.2f ms, %s %.2f ms (medians)\n", oursName, SpreadOf(r.ours).median, peerName,
        SpreadOf(r.peer).median);
}

} // namespace bench
