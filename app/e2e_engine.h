// What the engine's window programs under a real X server share: the
// engine started as kavra --window starts it, the script that shows a map
// in a map window run, and that window found; the failure line the check
// scripts look for, and the pause that lets the window system and the
// engine catch up (the drawing runs on messages, the window's resize step
// waits for the end of a size-move).
#pragma once

#include "app/modules/modules.h"
#include "core/model/messages.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "gis/tools/graphicform.h"
#include "gis/window/graphicwindow.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "script/line/commandline.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <functional>

namespace e2e {

inline int Fail(const QString& why)
{
    std::fprintf(stderr, "FAIL: %s\n", why.toUtf8().constData());
    return 1;
}

inline void Settle(int ms)
{
    QTest::qWait(ms);
    DrainEngineMessages();
    QTest::qWait(50);
    DrainEngineMessages();
}

// The engine with the map window its script showed.
struct MapWindow {
    TWCSWorld* world = nullptr;
    TGraphic_Form* window = nullptr;
    TGraphicForm* tool = nullptr;
};

// Starts the engine on the data root with the program's modules, the map
// windows and what installWindows adds, runs the script and finds the map
// window it showed, exposed. Answers an empty text, or why it failed (the
// world made is in `started` all the same).
inline QString StartMapWindow(const QString& root, const QString& script,
    const std::function<void()>& installWindows, MapWindow& started)
{
    QString folder = root;
    SetRootDirectory(IncludeBackslash(folder));
    RegisterProgramModules();
    if (installWindows) installWindows();
    InstallGraphicWindows();
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    started.world = mainTool->CreateWorld();
    auto* interpreter = new TCommandLine();
    interpreter->SetByDDE(true);
    started.world->WorkPlace()->AddElement(interpreter);
    interpreter->SetFileName(script);
    interpreter->DoIt();
    DrainEngineMessages();
    for (const QString& line : interpreter->ResultLines())
        if (line.startsWith(QLatin1String("ERROR "))) return line;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = dynamic_cast<TGraphic_Form*>(w); g && g->isVisible()) started.window = g;
    if (!started.window) return QStringLiteral("the script showed no map window");
    started.tool = dynamic_cast<TGraphicForm*>(started.window->Tool());
    if (!started.tool) return QStringLiteral("the map window has no map window tool");
    if (!QTest::qWaitForWindowExposed(started.window))
        return QStringLiteral("the map window was never shown");
    return {};
}

}  // namespace e2e
