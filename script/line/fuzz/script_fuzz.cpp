// libFuzzer target: any bytes as a line script (.oil file). A run must end in
// result lines or reported errors, never in a crash, a hang or a leak.
//
// Each input runs in a world of its own (freed after it with everything in
// it; elements a script creates and leaves outside the model are the
// script's own leak, as in the program, and stay listed by reference
// number) with the interpreter's run limits set (lines and milliseconds),
// so that endless loops end as errors instead of hanging the fuzzer. The
// script file, the root folder and the working folder are a temporary
// folder of the process (removed at its end), where scripts that write files
// (INI files, string lists) write them; run the fuzzer as an unprivileged
// user so that an absolute path cannot reach anything that matters
// (bench/README.md).
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/text/textutils.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdint>

namespace {

constexpr qint64 kMaxLines = 20000;
constexpr qint64 kMaxMilliseconds = 2000;

QString g_dir;
QString g_script;

// Takes every engine message (CLOSE posts a quit to it) without acting on it.
class TFuzzMainTool : public TTechnology {
    KAVRA_CLASS(TFuzzMainTool, TTechnology)
public:
    void HandleMessage(TKavraMessage*&, bool& handled) override { handled = true; }
};
KAVRA_IMPLEMENT(TFuzzMainTool, "ScriptFuzz")

}  // namespace

// Qt keeps the default collator (QString::localeAwareCompare) and its locale
// for the process's lifetime; LeakSanitizer would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:QCollator\nleak:QLocale::QLocale\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterScriptLineClasses();
    RegisterKavraClass<TFuzzMainTool>();
    g_dir = dx::fuzz::InputFolder(QStringLiteral("script_fuzz"));
    if (!QDir::setCurrent(g_dir))
        dx::fuzz::Fail(QStringLiteral("making ") + g_dir + QStringLiteral(" the working folder"),
            QStringLiteral("chdir failed"));
    SetRootDirectory(IncludeBackslash(g_dir));
    g_script = g_dir + QStringLiteral("/input.oil");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dx::fuzz::WriteInput(g_script, data, size);
    auto* world = new TWorld();
    world->Install();
    world->SetMainTool(new TFuzzMainTool());
    {
        auto* cl = new TCommandLine();
        cl->SetByDDE(true);
        cl->SetMaxLines(kMaxLines);
        cl->SetMaxMilliseconds(kMaxMilliseconds);
        cl->SetFileName(g_script);
        world->WorkPlace()->AddElement(cl);  // freed with the world
        try {
            cl->DoIt();
        } catch (...) {
            // An error must end as a result line, never leave the run.
            __builtin_trap();
        }
    }
    QCoreApplication::processEvents();
    SetWorld(nullptr);
    delete world;
    QCoreApplication::processEvents();
    return 0;
}
