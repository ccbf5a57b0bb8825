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
#include "platform/testmain/python.h"

#include <QApplication>
#include <QThreadPool>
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

// CTest runs a program in parts (cmake/DxTargets.cmake): DX_TEST_PARTS and
// DX_TEST_PART name the part, every DX_TEST_PARTS-th test from the
// DX_TEST_PART-th on, as Google Test's sharding would. The part becomes the
// program's filter and the variables are taken away, so that a test which
// starts this program again for a test of its own (--gtest_filter) runs it
// whole; Google Test's own variables would be inherited and leave such a
// child with nothing to run.
static void SelectPart()
{
    const QByteArray parts = qgetenv("DX_TEST_PARTS");
    const QByteArray part = qgetenv("DX_TEST_PART");
    qunsetenv("DX_TEST_PARTS");
    qunsetenv("DX_TEST_PART");
    if (parts.isEmpty()) return;
    const int count = parts.toInt();
    const int index = part.toInt();
    if (count < 1 || index < 0 || index >= count) {
        std::fprintf(stderr, "test program: no part %s of %s\n", part.constData(), parts.constData());
        std::exit(2);
    }
    std::string filter;
    int n = 0;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            if (n++ % count != index) continue;
            std::string name = std::string(suite->name()) + '.' + suite->GetTestInfo(j)->name();
            // "-" and ":" separate the patterns of a filter; "?" matches them.
            for (char& c : name)
                if (c == '-' || c == ':') c = '?';
            if (!filter.empty()) filter += ':';
            filter += name;
        }
    }
    // A part without tests runs none.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    SelectPart();
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyQueueBeforeEachTest);
    const int status = RUN_ALL_TESTS();
    dx::testing::StopPython();
    // The pool's idle threads are ended and joined before the leak check
    // at exit stops the program's threads to scan them: a thread ending on
    // its own while it is stopped has crashed that check.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
