// The line interpreter running a counting loop against Lua 5.4 running the
// same loop, in the same run. The engine is started as the console front end
// starts it (classes registered, the world and the main tool created); the
// Lua figure is the loop's own time (os.clock inside the interpreter), so
// the start of the Lua process does not count.
#include "app/modules/modules.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

    double bestScript = 1e300;
    QString result;
    for (int r = 0; r < rounds; ++r) {
        interpreter->SetResultLines({});
        interpreter->SetLines(script);
        QElapsedTimer t;
        t.start();
        interpreter->DoIt();
        bestScript = std::min(bestScript, t.nsecsElapsed() / 1e6);
        result = interpreter->ResultLines().join(QLatin1Char('|'));
    }
    ProcessPendingMessages();

    double bestLua = 1e300;
    bool luaRan = false;
    for (int r = 0; r < rounds; ++r) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"),
                  {QStringLiteral("-e"),
                   QStringLiteral("local t=os.clock() i=0 while i<100000 do i=i+1 end io.write(os.clock()-t)")});
        if (!lua.waitForFinished(30000) || lua.exitStatus() != QProcess::NormalExit || lua.exitCode() != 0) break;
        bool ok = false;
        const double seconds = QString::fromLatin1(lua.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) break;
        luaRan = true;
        bestLua = std::min(bestLua, seconds * 1e3);
    }

    delete world;

    std::printf("script result: %s\n", result.toUtf8().constData());
    std::printf("line interpreter: %.3f ms (%.1f ns per iteration)\n", bestScript, bestScript * 1e6 / 100000);
    if (!luaRan) {
        std::printf("Lua 5.4: not run (lua5.4 missing or failed)\n");
        return result == QLatin1String("100000") ? 0 : 1;
    }
    std::printf("Lua 5.4:          %.3f ms (%.1f ns per iteration)\n", bestLua, bestLua * 1e6 / 100000);
    std::printf("ratio interpreter/Lua: %.1f\n", bestScript / bestLua);
    return result == QLatin1String("100000") ? 0 : 1;
}
