// A line script creating 10^5 named elements in a loop and saving them as a
// model file, against Python's sqlite3 module inserting the same rows (id,
// name, class, parent) into a database file in one transaction. Both sides
// are timed by process CPU time: the script around DoIt of the interpreter
// (started as the console front end starts it), Python by
// time.process_time() inside the program, so neither start-up counts. Each
// round measures both; the median of the rounds' ratios and their range are
// reported.
#include "app/modules/modules.h"
#include "core/model/entity.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kRows = 100000;

double CpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The peer: one INSERT per row from a Python loop, one transaction.
const char* kPython = R"(import os, sqlite3, sys, time
path = sys.argv[1]
if os.path.exists(path): os.remove(path)
t = time.process_time()
db = sqlite3.connect(path)
db.execute('CREATE TABLE elements(id INTEGER PRIMARY KEY, name TEXT, class TEXT, parent INTEGER)')
with db:
    for i in range(1, %1 + 1):
        db.execute('INSERT INTO elements VALUES (?, ?, ?, ?)', (i, 'e', 'TNameElement', 0))
db.close()
print(time.process_time() - t)
)";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();

    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    mainTool->SetName(QStringLiteral("Main tool"));
    TWCSWorld* world = mainTool->CreateWorld();

    auto* interpreter = new TCommandLine();
    interpreter->SetName(QStringLiteral("bench"));
    interpreter->SetByDDE(true);
    world->WorkPlace()->AddElement(interpreter);

    QTemporaryDir dir;
    const QString modelFile = dir.filePath(QStringLiteral("model.kvr"));
    const QString dbFile = dir.filePath(QStringLiteral("rows.db"));
    const QStringList script = {
        QStringLiteral("I:INTEGER = {0}"),
        QStringLiteral("WHILE I < %1").arg(kRows),
        QStringLiteral("  WORLD.ObjectModel.CREATEELEMENT(NameElement, e)"),
        QStringLiteral("  I = {I + 1}"),
        QStringLiteral("END"),
        QStringLiteral("WORLD.ObjectModel.Save(\"%1\")").arg(modelFile),
        QStringLiteral("WORLD.ObjectModel.Count"),
    };
    const QStringList clear = {QStringLiteral("WORLD.ObjectModel.FREEALL()")};

    std::vector<double> ratios;
    double bestScript = 1e300, bestPython = 1e300;
    QString result;
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        // The elements of the round before go first, untimed.
        interpreter->SetResultLines({});
        interpreter->SetLines(clear);
        interpreter->DoIt();
        ProcessPendingMessages();

        interpreter->SetResultLines({});
        interpreter->SetLines(script);
        const double t0 = CpuSeconds();
        interpreter->DoIt();
        const double scriptSeconds = CpuSeconds() - t0;
        result = interpreter->ResultLines().join(QLatin1Char('|'));
        ProcessPendingMessages();
        if (result != QString::number(kRows) || QFileInfo(modelFile).size() == 0) {
            ok = false;
            break;
        }

        QProcess python;
        python.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kPython).arg(kRows), dbFile});
        if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit
            || python.exitCode() != 0) {
            std::printf("Python: not run (python3 missing or failed)\n");
            ok = false;
            break;
        }
        bool parsed = false;
        const double pythonSeconds
            = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&parsed);
        if (!parsed || pythonSeconds <= 0) {
            ok = false;
            break;
        }
        bestScript = std::min(bestScript, scriptSeconds);
        bestPython = std::min(bestPython, pythonSeconds);
        ratios.push_back(scriptSeconds / pythonSeconds);
        std::printf("round %d: script %.3f s, Python %.3f s, ratio %.2f\n", r + 1, scriptSeconds,
            pythonSeconds, scriptSeconds / pythonSeconds);
    }

    const qint64 fileBytes = QFileInfo(modelFile).size();
    delete world;

    std::printf(
        "script result: %s (model file %lld bytes)\n", result.toUtf8().constData(), (long long)fileBytes);
    if (ratios.empty()) return 1;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf("line script: best %.3f s (%.2f us per element)\n", bestScript, bestScript * 1e6 / kRows);
    std::printf("Python sqlite3: best %.3f s (%.2f us per row)\n", bestPython, bestPython * 1e6 / kRows);
    std::printf("ratio script/Python: median %.2f, range %.2f to %.2f over %zu rounds\n", median,
        sorted.front(), sorted.back(), n);
    return ok ? 0 : 1;
}
