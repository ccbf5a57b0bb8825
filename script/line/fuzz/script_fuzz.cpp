// libFuzzer target: any bytes as a line script (.oil file). A run must end in
// result lines or reported errors, never in a crash, a hang or a leak.
//
// Each input runs in a world of its own with the interpreter's run limits
// set (lines and milliseconds), so that endless loops end as errors instead
// of hanging the fuzzer. The script file, the root folder and the working
// folder are a temporary folder of the process, where scripts that write
// files (INI files, string lists) write them; run the fuzzer as an
// unprivileged user so that an absolute path cannot reach anything that
// matters (bench/README.md).
#include "core/registration.h"
#include "core/registry.h"
#include "core/technology.h"
#include "core/textutils.h"
#include "core/world.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdint>
#include <vector>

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

void Reach(TElement* e, QSet<TElement*>& seen)
{
    std::vector<TElement*> stack{e};
    while (!stack.empty()) {
        TElement* x = stack.back();
        stack.pop_back();
        if (!x || seen.contains(x)) continue;
        seen.insert(x);
        if (auto* ent = dynamic_cast<TEntity*>(x); ent && ent->List())
            for (TElement* c : *ent->List()) stack.push_back(c);
    }
}

// Reference numbers are handed out in rising order to every element the
// interpreter names; this one is the next to be handed out.
quint32 NextHandle()
{
    TElement probe;
    return ElementHandle(&probe) + 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterScriptLineClasses();
    RegisterKavraClass<TFuzzMainTool>();
    g_dir = QDir::tempPath() + QStringLiteral("/script_fuzz_") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(g_dir);
    QDir::setCurrent(g_dir);
    SetRootDirectory(IncludeBackslash(g_dir));
    g_script = g_dir + QStringLiteral("/input.oil");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(g_script);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const quint32 first = NextHandle();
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

    // Elements the script made and left outside the world (CREATE without
    // a place in the model): every topmost one is freed with what it holds,
    // as their users free them. The class registry is the process's own.
    const quint32 last = NextHandle();
    QSet<TElement*> kept, below;
    Reach(KavraClasses(), kept);
    std::vector<quint32> live;
    for (quint32 h = first; h < last; ++h) {
        TElement* e = ElementFromHandle(h);
        if (!e || kept.contains(e)) continue;
        live.push_back(h);
        if (auto* ent = dynamic_cast<TEntity*>(e); ent && ent->List())
            for (TElement* c : *ent->List()) Reach(c, below);
    }
    for (quint32 h : live) {
        TElement* e = ElementFromHandle(h);
        if (e && !below.contains(e) && !kept.contains(e)) delete e;
    }
    QCoreApplication::processEvents();
    return 0;
}
