#include "gis/app/maintool.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/engine/registration.h"
#include "gis/geometry/wcsworld.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QFileInfo>

// ---------------------------------------------------------------- TProgressMonitor

void TProgressMonitor::Handle(TKavraMessage* message)
{
    if (!message) return;
    const quint32 key = ElementHandle(message->Sender());
    auto* pm = dynamic_cast<TProgressMessage*>(message);
    dx::ui::UserInteraction& ui = dx::ui::ui();
    switch (message->Message) {
    case tm_StartProgress: {
        Line line;
        if (pm) {
            line.name = pm->ProcessName;
            line.min = pm->MinProgress;
            line.max = pm->MaxProgress;
        }
        m_lines.insert(key, line);
        ui.progressStart(line.name, line.min, line.max);
        m_shown = true;
        return;
    }
    default:
        break;
    }
    auto it = m_lines.find(key);
    if (it == m_lines.end()) return;  // a sender without a line is ignored
    switch (message->Message) {
    case tm_Progress:
        if (pm) it->value = pm->Progress;
        ui.progressPosition(it->value);
        break;
    case tm_MaxProgress:
        if (pm) it->max = std::max(0, pm->MaxProgress);
        ui.progressMaximum(it->max);
        break;
    case tm_ProgressText:
        if (auto* tm = dynamic_cast<TKavraTextMessage*>(message)) it->text = tm->Text;
        ui.progressText(it->text);
        break;
    case tm_EndProgress:
        m_lines.erase(it);
        if (m_lines.isEmpty()) {
            ui.progressEnd();
            m_shown = false;
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- TOldMainTool

KAVRA_IMPLEMENT(TOldMainTool, "MainTool")

void TOldMainTool::DescribeClass(TClassBuilder<TOldMainTool>& b)
{
    b.prop(
        "ProtocolOff", [](TOldMainTool* t) { return t->ProtocolOff; },
        [](TOldMainTool* t, bool v) { t->ProtocolOff = v; });
}

TOldMainTool::TOldMainTool() = default;
TOldMainTool::~TOldMainTool() = default;

TWCSWorld* TOldMainTool::CreateWorld()
{
    auto* world = new TWCSWorld();
    SetWorld(world);
    world->SetMainTool(this);
    world->Install();
    return world;
}

void TOldMainTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TTechnology::HandleMessage(message, handled);
    if (handled || !message) return;
    const int n = message->Message;
    if (n == tm_AddToProtocol) {
        on_tm_AddToProtocol(message, handled);
    } else if (n >= tm_StartProgress && n <= tm_ProgressText) {
        if (m_progress) {
            auto* pm = dynamic_cast<TProgressMessage*>(message);
            auto* tm = dynamic_cast<TKavraTextMessage*>(message);
            int a = 0, b = 0;
            if (pm) {
                a = n == tm_StartProgress ? pm->MinProgress
                    : n == tm_Progress    ? pm->Progress
                                          : pm->MaxProgress;
                b = pm->MaxProgress;
            }
            m_progress(message->Sender(), n, a, b, tm ? tm->Text : pm ? pm->ProcessName : QString());
            handled = true;
        } else {
            m_monitor.Handle(message);
        }
    }
}

void TOldMainTool::on_tm_AddToProtocol(TKavraMessage*& message, bool&)
{
    if (ProtocolOff) return;
    auto* tm = dynamic_cast<TKavraTextMessage*>(message);
    if (!tm || tm->Text.isEmpty()) return;
    m_protocol.append(tm->Text);
    if (m_sink) m_sink(tm->Text);
}

QString TOldMainTool::WorkingDirectory() const
{
    QString dir = GetRootDirectory();
    if (dir.isEmpty()) dir = GetExeDir();
    return IncludeBackslash(dir);
}

namespace {

QString ProgramFile()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

QString TOldMainTool::IniFileName() const
{
    if (QCoreApplication::instance()) {
        const QStringList args = QCoreApplication::arguments().mid(1);
        for (const QString& arg : args) {
            if (QFileInfo(arg).suffix().toUpper() != QLatin1String("INI")) continue;
            if (dx::paths::exists(arg)) return arg;
            break;
        }
    }
    return WorkingDirectory() + QFileInfo(ProgramFile()).completeBaseName() + QStringLiteral(".INI");
}

void TOldMainTool::LoadOptions() { ::LoadOptions(GetOptions(), IniFileName()); }

void TOldMainTool::StoreOptions() { ::StoreOptions(GetOptions(), IniFileName()); }

QString TOldMainTool::OptionPropString(const QString& name) { return ::OptionPropString(GetOptions(), name); }

bool TOldMainTool::OptionBooleanProp(const QString& name) { return ::OptionBooleanProp(GetOptions(), name); }

// ---------------------------------------------------------------- TMainTool

KAVRA_IMPLEMENT(TMainTool, "MainTool")

namespace {

constexpr int tm_SetOptions = 106;
constexpr int tm_Param = 119;

}  // namespace

void TMainTool::DescribeClass(TClassBuilder<TMainTool>& b)
{
    b.readOnly("Options", &TMainTool::Options).never();
    b.readOnly("IniFileName", [](TMainTool* t) { return t->IniFileName(); });
    b.readOnly("ScriptDirectory", &TMainTool::ScriptDirectory);
    b.readOnly("ExePath", [](TMainTool*) { return TMainTool::ExePath(); });
    // The script parameters, the list "PARAMS" of the object model.
    b.readOnly("Params", [](TMainTool*) { return ScriptParams(); }).never();
}

TBaseOptions* TMainTool::GetOptions()
{
    if (auto* options = dynamic_cast<TBaseOptions*>(ElementFromHandle(m_options))) return options;
    auto* options = new TOptions();
    AddElement(options);
    m_options = ElementHandle(options);
    return options;
}

void TMainTool::SetOptions(TBaseOptions* options)
{
    TElement* old = ElementFromHandle(m_options);
    if (old && old != options && IndexOf(old) >= 0) FreeElement(old);
    m_options = ElementHandle(options);
}

TOptions* TMainTool::Options() { return dynamic_cast<TOptions*>(GetOptions()); }

QString TMainTool::IniFileName() const { return EngineIniFileName(); }

QString TMainTool::ScriptDirectory()
{
    TOptions* options = Options();
    QString dir = options ? options->ScriptDirectory : QString();
    return IncludeBackslash(dir);
}

QString TMainTool::ExePath() { return GetExeDir(); }

void TMainTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TOldMainTool::HandleMessage(message, handled);
    if (!message) return;
    if (message->Message == tm_SetOptions) {
        handled = true;
        return;
    }
    if (message->Message == tm_Param) {
        handled = true;
        if (auto* text = dynamic_cast<TKavraTextMessage*>(message)) SetParamFromText(text->Text);
        return;
    }
    if (message->Message == tm_QuitTask && MayQuit) {
        // Written before the question, so also when the user stays.
        try {
            StoreOptions();
        } catch (const Exception& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
        if (dx::ui::ui().askYesNo(QStringLiteral("Opravdu ukončit aplikaci ?"))) {
            if (QCoreApplication::instance()) QCoreApplication::instance()->exit(0);
        }
        handled = true;
    }
}

QString TMainTool::ActualEditLayer() const { return GetActualEditLayer(); }

void TMainTool::SetActualEditLayer(const QString& name) { ::SetActualEditLayer(name); }

void RegisterMainToolClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineClasses();
    RegisterKavraClass<TOldMainTool>();
    RegisterKavraClass<TMainTool>();
}
