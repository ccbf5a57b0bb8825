#pragma once
// The sqlite3 program as a benchmark's peer: a child process fed a script,
// timed by its rusage.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace bench {

// Runs the sqlite3 program on the database with the script on its standard
// input; the child's CPU time (user + system) in milliseconds, -1 on failure.
inline double Sqlite3ChildCpuMs(
    const std::string& tool, const std::string& database, const std::string& script)
{
    int in[2];
    if (pipe(in) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 1);
        execl(tool.c_str(), tool.c_str(), "-batch", database.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    size_t done = 0;
    while (done < script.size()) {
        const ssize_t n = write(in[1], script.data() + done, script.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    close(in[1]);
    int status = 0;
    rusage u {};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3
        + (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1e3;
}

}  // namespace bench
