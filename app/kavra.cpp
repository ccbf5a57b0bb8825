// kavra: the engine's console front end. Starts the engine headless as the
// program does (classes registered in module order, the world and the main
// tool created, engine messages delivered through the event loop), runs a
// script file and then each -e line with one interpreter, so variables and
// functions carry over, and prints the result lines of each run. Exits 1
// when a script line failed or an error was shown to the user, 2 on wrong
// arguments, else 0.
//
// With --window the engine runs as the desktop engine does: its tools get
// windows of their own (a map window tool its map window), and after the
// script and the lines kavra goes on while one of its windows is shown.
// Without it no window can be made.
//
// A script file whose first line holds "PROGRAM" (in any letter case) is a
// block-structured program, as the script editor tells them: it is
// compiled and run as the editor runs it, with the editor's lines printed
// ("Compiling...", "    [OK]...", "Running...", "    [OK]...Done", or
// "    [Error]..." with the compiler's message, line and position), then
// every variable the program declared itself as "NAME = value". A compile
// error or an error that ends the run fails kavra.
//
// A data root that holds the engine's settings file Kavra01.ini is started
// as the engine starts: its options are read and the start scripts run
// (the option StartScript, then SysReg.Oil and Model.Oil of the script
// directory), before the script of the command line. A root without that
// file is a plain data folder: nothing runs before the script.
#include "app/modules/modules.h"
#include "core/model/messages.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "forest/mensuration/volumetables.h"
#include "forest/unit/lesnicelek.h"
#include "gis/app/maintool.h"
#include "gis/cadastre/forest/window/forestforms.h"
#include "gis/cadastre/window/cadastreforms.h"
#include "gis/exchange/modelscript/window/layerimportform.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapspacetools/window/mapspacesform.h"
#include "gis/tools/orvik/window/orvikforms.h"
#include "gis/window/graphicwindow.h"
#include "gui/inspect/inspectforms.h"
#include "gui/scripteditor/commandlinedlg.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/block/compiler_program.h"
#include "script/block/runtree.h"
#include "script/line/commandline.h"

#include <QFile>
#include <QFileInfo>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

void Out(FILE* f, const QString& s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
    std::fflush(f);
}

// The lines of a script file that is a block-structured program (its first
// line holds "PROGRAM"); false for any other file. The file is read as the
// line interpreter reads its scripts: a byte-order mark selects UTF-8 or
// UTF-16, anything else is code page 1250.
bool ReadBlockProgram(const QString& fileName, QStringList& lines)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QStringList read = BlockProgramLines(f.readAll());
    if (read.isEmpty() || !read.first().toUpper().contains(QLatin1String("PROGRAM"))) return false;
    lines = read;
    return true;
}

// Compiles and runs a block-structured program as the script editor does;
// false when it did not compile or an error ended the run.
bool RunBlockProgram(TWorld* world, const QStringList& lines)
{
    Out(stdout, QStringLiteral("Compiling..."));
    if (TElement* old = world->ObjectModel()->FindElementName(QStringLiteral("PROGRAM")))
        world->ObjectModel()->FreeElement(old);
    TOilProgram* program = nullptr;
    QStringList variables;
    try {
        program = CompileBlockProgram(lines, false, &variables);
    } catch (const TCompilerError& e) {
        Out(stdout,
            QStringLiteral("    [Error]...") + e.Message() + u' ' + QString::number(e.Line()) + u' '
                + QString::number(e.Position()));
        return false;
    }
    program->SetName(QStringLiteral("PROGRAM"));
    world->ObjectModel()->AddElement(program);
    Out(stdout, QStringLiteral("    [OK]..."));
    Out(stdout, QStringLiteral("Running..."));
    bool ok = true;
    try {
        program->DoIt();
        Out(stdout, QStringLiteral("    [OK]...Done"));
    } catch (const std::exception& e) {
        Out(stdout, QStringLiteral("    [Error]...!"));
        Out(stderr, ExceptionText(e));
        ok = false;
    }
    ProcessPendingMessages();
    DrainEngineMessages();
    for (const QString& line : ProgramVariableLines(program, variables)) Out(stdout, line);
    return ok;
}

int Usage()
{
    Out(stderr, QStringLiteral("usage: kavra [--root DIR] [--window] [SCRIPT.oil] [-e LINE]..."));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    bool windowed = false;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--window") windowed = true;
    std::unique_ptr<QCoreApplication> app;
    if (windowed)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavra"));

    QString root;
    QString script;
    QStringList lines;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--root") || a == QLatin1String("-e")) {
            if (i + 1 >= args.size()) return Usage();
            (a == QLatin1String("--root") ? root : lines.emplaceBack()) = args[++i];
        } else if (a == QLatin1String("--window")) {
            continue;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            Usage();
            return 0;
        } else if (script.isEmpty() && !a.startsWith(u'-')) {
            script = a;
        } else {
            return Usage();
        }
    }

    // Questions have nobody to answer them: the headless service answers
    // with the safe choice and echoes what it was asked to stderr.
    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);

    // Without --root the data root is the "data" folder beside the program's
    // folder when there is one: the build writes the sample unit and the
    // volume tables there (build/data for build/app/kavra).
    if (root.isEmpty()) {
        const QString beside = GetExeDir() + QStringLiteral("../data");
        if (QFileInfo(beside).isDir()) root = QFileInfo(beside).canonicalFilePath();
    }
    // A relative root is taken from the working folder once: the engine's
    // own names relative to the root must not be put below it twice.
    if (!root.isEmpty()) {
        root = QFileInfo(root).absoluteFilePath();
        SetRootDirectory(IncludeBackslash(root));
    }

    RegisterProgramModules();
    if (windowed) InstallGraphicWindows();
    if (windowed) InstallOrvikDialogWindows();
    if (windowed) InstallLayerImportWindow();
    if (windowed) InstallCadastreDialogWindows();
    if (windowed) InstallForestDialogWindows();
    if (windowed) InstallScriptEditorWindow();
    if (windowed) InstallInspectionWindows();
    if (windowed) InstallMapSpacesWindow();

    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    mainTool->SetName(QStringLiteral("Main tool"));
    TWCSWorld* world = mainTool->CreateWorld();
    mainTool->SetProtocolSink([](const QString& line) { Out(stderr, line); });
    // The script of the command line is not a start script: it runs after
    // the start, with its results printed.
    mainTool->SetArguments({});
    if (dx::paths::exists(mainTool->IniFileName())) {
        mainTool->ReadIniFile();
        mainTool->DoIt();
        ProcessPendingMessages();
        DrainEngineMessages();
    }

    // The volume tables of the data root; missing ones are reported in the
    // protocol and left out, never an obstacle to starting.
    for (const QString& problem : LoadULTVolumeTables()) mainTool->PostTextMsg(tm_AddToProtocol, problem);

    auto* interpreter = new TCommandLine();
    interpreter->SetName(QStringLiteral("kavra"));
    interpreter->SetByDDE(true);
    world->WorkPlace()->AddElement(interpreter);

    bool failed = false;
    auto run = [&] {
        interpreter->SetResultLines({});
        interpreter->DoIt();
        ProcessPendingMessages();
        // Whole chains of engine messages (the owners of a cut line passing
        // its clone on) arrive before the next line, as on the desktop.
        DrainEngineMessages();
        for (const QString& line : interpreter->ResultLines()) {
            Out(stdout, line);
            if (line.startsWith(QLatin1String("ERROR "))) failed = true;
        }
    };

    QStringList programLines;
    if (!script.isEmpty() && ReadBlockProgram(script, programLines)) {
        if (!RunBlockProgram(world, programLines)) failed = true;
    } else if (!script.isEmpty()) {
        interpreter->SetFileName(script);
        run();
    }
    for (const QString& line : lines) {
        interpreter->SetLine(line);
        run();
    }

    ProcessPendingMessages();
    // The windows the script left shown stay until they are closed.
    auto anyShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) return true;
        return false;
    };
    while (windowed && anyShown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ProcessPendingMessages();
    delete world;
    // An error shown to the user (a unit that cannot be opened, a table
    // that cannot be read) fails the run as an error line of the script
    // does: nothing that printed after it can be taken as whole.
    for (const dx::ui::Interaction& shown : ui.interactions(dx::ui::Interaction::Kind::Message))
        if (shown.messageKind == dx::ui::MessageKind::Error) failed = true;
    return failed ? 1 : 0;
}
