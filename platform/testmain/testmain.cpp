// Test entry point: every test program runs inside a QApplication so that
// posted engine messages and widgets work (offscreen under CTest).
//
// The paths the test programs are compiled with (the sample unit the build
// writes, the templates, the fixtures of the source tree, the test server's
// socket folder) are relative to the build folder, so that nothing compiled
// depends on where the clone lies and a clone in another folder shares the
// compiler cache. Before any static object of the program is made, the
// program therefore moves into its build folder: the nearest folder above
// the program that holds CMakeCache.txt.
#include <QApplication>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

__attribute__((constructor(101))) void EnterBuildFolder()
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        std::fprintf(stderr, "test program: cannot find its own path\n");
        std::exit(2);
    }
    std::string dir(exe, static_cast<size_t>(n));
    for (;;) {
        const size_t slash = dir.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        dir.resize(slash);
        if (access((dir + "/CMakeCache.txt").c_str(), F_OK) == 0) {
            if (chdir(dir.c_str()) != 0) break;
            return;
        }
    }
    std::fprintf(stderr, "test program: no build folder (CMakeCache.txt) above %s\n", exe);
    std::exit(2);
}

// Every test starts from an empty event queue: what an earlier test of the
// program posted and left waiting (an engine message, a queued call) is
// delivered before the next test begins, to whoever listens then (for
// engine messages nobody, which frees them), so that a test that listens
// for posted messages sees only its own, whether it runs alone or with the
// whole program.
class EmptyQueueBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { QCoreApplication::sendPostedEvents(); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyQueueBeforeEachTest);
    return RUN_ALL_TESTS();
}
