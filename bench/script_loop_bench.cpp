// The line interpreter running a counting loop against Lua 5.4 running the
// same loop over a global and over a local variable, in the same run, each
// round measuring all three by process CPU time. The engine is started as
// the console front end starts it (classes registered, the world and the
// main tool created).
#include "bench/benchstats.h"
#include "app/modules/modules.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

    const QStringList script = {
        QStringLiteral("I:INTEGER = {0}"),
        QStringLiteral("WHILE I < 100000"),
        QStringLiteral("  I = {I + 1}"),
        QStringLiteral("END"),
        QStringLiteral("I"),
    };

    // Lua runs the loop once over a global (as the line interpreter's
    // variable is found by name) and once over a local (Lua's fastest form),
    // timing itself with os.clock(): process CPU time, the clock the line
    // interpreter is timed by here, so the start of the Lua process does not
    // count on either side.
    auto runLua = [](const QString& loop, double& ms) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), loop});
        if (!lua.waitForFinished(30000) || lua.exitStatus() != QProcess::NormalExit || lua.exitCode() != 0)
            return false;
        bool ok = false;
        const double seconds = QString::fromLatin1(lua.readAllStandardOutput()).trimmed().toDouble(&ok);
        ms = seconds * 1e3;
        return ok;
    };
    const QString luaGlobal =
        QStringLiteral("local t=os.clock() i=0 while i<100000 do i=i+1 end io.write(os.clock()-t)");
    const QString luaLocal =
        QStringLiteral("local t=os.clock() local i=0 while i<100000 do i=i+1 end io.write(os.clock()-t)");

    std::vector<double> scriptMs, globalMs, localMs, globalRatios, localRatios;
    QString result;
    bool luaRan = true;
    for (int r = 0; r < rounds; ++r) {
        interpreter->SetResultLines({});
        interpreter->SetLines(script);
        scriptMs.push_back(bench::TimeCpuMs([&] { interpreter->DoIt(); }));
        result = interpreter->ResultLines().join(QLatin1Char('|'));
        if (!luaRan) continue;
        double g = 0, l = 0;
        if (!runLua(luaGlobal, g) || !runLua(luaLocal, l) || g <= 0 || l <= 0) {
            luaRan = false;
            continue;
        }
        globalMs.push_back(g);
        localMs.push_back(l);
        globalRatios.push_back(scriptMs.back() / g);
        localRatios.push_back(scriptMs.back() / l);
    }
    ProcessPendingMessages();

    delete world;

    std::printf("script result: %s\n", result.toUtf8().constData());
    if (luaRan) {
        bench::PrintSpread("ratio interpreter / Lua global loop", bench::SpreadOf(globalRatios));
        bench::PrintSpread("ratio interpreter / Lua local loop ", bench::SpreadOf(localRatios));
    }
    auto show = [](const char* what, const std::vector<double>& ms) {
        const bench::Spread s = bench::SpreadOf(ms);
        std::printf("%-18s median %.3f ms (%.3f to %.3f), %.1f ns per iteration\n", what, s.median, s.low,
                    s.high, s.median * 1e6 / 100000);
    };
    show("line interpreter:", scriptMs);
    if (!luaRan) {
        std::printf("Lua 5.4: not run (lua5.4 missing or failed)\n");
        return result == QLatin1String("100000") ? 0 : 1;
    }
    show("Lua 5.4, global:", globalMs);
    show("Lua 5.4, local:", localMs);
    return result == QLatin1String("100000") ? 0 : 1;
}
