#pragma once
// What a benchmark reads of its own process and its children: the CPU time
// of the children waited for, the lines of /proc/self/status, and the peak
// resident set started again from the current one.
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// The CPU time (user + system) of the children waited for so far.
inline double ChildCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The CPU time of the children that `f` runs and waits for.
inline double TimeChildCpuMs(const std::function<void()>& f)
{
    const double before = ChildCpuMs();
    f();
    return ChildCpuMs() - before;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 without it.
inline long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// The peak resident set (VmHWM) starts again from the current one.
inline void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

}  // namespace bench
