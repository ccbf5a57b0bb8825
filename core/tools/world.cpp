/*
 * Implements the root element of the engine and the application-level services around it. The
 * constructor attaches the shared class registry; the system register, object model and work place
 * are made on first read, while a main tool exists only once one is set. Install() makes a world
 * current and routes engine messages and reported exceptions to it, each message going to its
 * receiver or, when it names none, to the main tool. The destructor withdraws those hooks before
 * it frees the children. The application settings live in one static record, so worlds share them.
 */
#include "core/tools/world.h"

#include "core/tools/models.h"
#include "core/model/registry.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {
// Not owned. Install() and SetWorld() set it, and the destructor clears it only when it still
// points at the world being destroyed.
TWorld* g_world = nullptr;
TOwnerElement* g_testElement = nullptr;

// The application object's settings (no windows are needed to keep them).
struct ApplicationSettings {
    QString helpFile;
    QString hint;
    bool showHint = true;
    int hintColor = 0xE1FFFF;
    int hintPause = 500;
    QString title;
};
ApplicationSettings& app()
{
    static ApplicationSettings s;
    return s;
}
} // namespace

TWorld* World() { return g_world; }
// Changes the reference alone; unlike Install(), it leaves the message hook and exception handler
// as they are.
void SetWorld(TWorld* world) { g_world = world; }

KAVRA_IMPLEMENT(TObjectModel, "World")
KAVRA_IMPLEMENT(TWorkPlace, "World")
KAVRA_IMPLEMENT(TWorld, "World")

void TWorld::DescribeClass(TClassBuilder<TWorld>& b)
{
    b.readOnly("Application", [](TWorld*) -> TElement* { return nullptr; });
    b.readOnly("ApplicExeName", [](TWorld*) { return TWorld::ApplicExeName(); });
    b.readOnly("ApplicDir", [](TWorld*) { return TWorld::ApplicDir(); });
    b.prop("ApplicHelpFile", [](TWorld*) { return app().helpFile; },
           [](TWorld*, const QString& v) { app().helpFile = v; });
    b.prop("ApplicHint", [](TWorld*) { return app().hint; }, [](TWorld*, const QString& v) { app().hint = v; });
    b.prop("ApplicShowHint", [](TWorld*) { return app().showHint; }, [](TWorld*, bool v) { app().showHint = v; });
    b.prop("ApplicHintColor", [](TWorld*) { return app().hintColor; }, [](TWorld*, int v) { app().hintColor = v; });
    b.prop("ApplicHintPause", [](TWorld*) { return app().hintPause; }, [](TWorld*, int v) { app().hintPause = v; });
    b.readOnly("ApplicMainForm", [](TWorld*) -> TElement* { return nullptr; });
    // While the stored title is empty, this reads as the application name known to Qt.
    b.prop("ApplicTitle",
           [](TWorld*) { return app().title.isEmpty() ? QCoreApplication::applicationName() : app().title; },
           [](TWorld*, const QString& v) { app().title = v; });
    b.writeOnly("TestElement", [](TWorld*, TOwnerElement* e) { g_testElement = e; });
    b.prop("MainTool", &TWorld::MainTool, &TWorld::SetMainTool);
    b.prop("SystemRegister", &TWorld::SystemRegister, &TWorld::SetSystemRegister);
    // The empty setter accepts an assignment and ignores it, so the registry cannot be replaced
    // through this property.
    b.prop("ObjectClasses", &TWorld::ObjectClasses, [](TWorld*, TOwnerEntity*) {});
    b.prop("WorkPlace", &TWorld::WorkPlace, &TWorld::SetWorkPlace);
    b.prop("ObjectModel", &TWorld::ObjectModel, &TWorld::SetObjectModel);
    b.prop("UID", [](TWorld* w) { return w->UID; }, [](TWorld* w, const QString& v) { w->UID = v; });
}

TWorld::TWorld()
{
    ObjectClasses();
}

TWorld::~TWorld()
{
    // The registry belongs to the process and outlives any world.
    if (m_registry) RemoveElement(m_registry);
    // The installed hooks capture a raw pointer to this world, so they must be gone before it is.
    // A world that is not the current one leaves the reference and the hooks alone.
    if (g_world == this) {
        g_world = nullptr;
        SetApplicationMessageHook(nullptr);
        SetApplicationExceptionHandler(nullptr);
    }
    // Must follow the removal of the registry above, or the shared registry would be freed along
    // with the children.
    FreeAll();
}

QString TWorld::ApplicExeName()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString TWorld::ApplicDir()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Callers can append a file name directly: "/opt/app" becomes "/opt/app/", and a bare "/"
    // stays as it is.
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

TOwnerEntity* TWorld::ObjectClasses()
{
    // Attached once and then cached as a plain pointer, which the registry's process-long life
    // allows.
    if (!m_registry) {
        m_registry = KavraClasses();
        if (m_registry) {
            m_registry->SetName(QStringLiteral("ObjectClasses"));
            AddElement(m_registry);
        }
    }
    return m_registry;
}

TTechnology* TWorld::MainTool()
{
    TTechnology* tool = Held<TTechnology>(m_mainTool);
    // Unlike the other special children, a missing main tool is not created: the virtual Error()
    // is told, and null is returned if it comes back.
    if (!tool) Error();
    return tool;
}

// Setting the tool already held does nothing; otherwise the previous one is freed and the new one
// becomes a child.
void TWorld::SetMainTool(TTechnology* tool) { Replace(m_mainTool, tool); }

TSystemRegister* TWorld::SystemRegister()
{
    return HeldOrNew<TSystemRegister>(m_systemRegister, QStringLiteral("System register"));
}

void TWorld::SetSystemRegister(TSystemRegister* reg) { Replace(m_systemRegister, reg); }

TObjectModel* TWorld::ObjectModel()
{
    return HeldOrNew<TObjectModel>(m_objectModel, QStringLiteral("Object model"));
}

void TWorld::SetObjectModel(TObjectModel* model) { Replace(m_objectModel, model); }

TWorkPlace* TWorld::WorkPlace()
{
    return HeldOrNew<TWorkPlace>(m_workPlace, QStringLiteral("Work place"));
}

void TWorld::SetWorkPlace(TWorkPlace* place) { Replace(m_workPlace, place); }

void TWorld::HandleWinMessage(TWinMsg& msg, bool& handled)
{
    // Messages of other kinds pass through with handled untouched.
    if (msg.message != WM_KAVRAMESSAGE || msg.wParam != KAVRAMESSAGE_WPARAM) return;
    TKavraMessage* message = msg.lParam;
    if (!message) return;
    try {
        // Tested first, so that a message whose receiver has died is not mistaken for one
        // addressed to nobody and given to the main tool.
        if (message->ReceiverGone()) {
            // Its receiver was freed while it waited: nobody to hand it to.
        } else if (TElement* receiver = message->Receiver()) {
            receiver->HandleMessage(message, handled);
        } else if (TTechnology* mainTool = Held<TTechnology>(m_mainTool)) {
            // Set before the call, so the handler sees the main tool itself as the receiver.
            message->SetReceiver(mainTool);
            mainTool->HandleMessage(message, handled);
        }
        delete message;
        msg.lParam = nullptr;
    } catch (...) {
        // A failing handler never escapes the dispatch. The message is the
        // dispatch's whatever state the handler left it in (a handler that
        // took it over set it to none), so it is freed here as well.
        delete message;
        msg.lParam = nullptr;
        handled = true;
    }
}

void TWorld::HandleException(TElement*, const std::exception& e)
{
    dx::ui::ui().message(QStringLiteral("World Level Error :") + ExceptionText(e), dx::ui::MessageKind::Error);
}

void TWorld::Install()
{
    g_world = this;
    SetApplicationMessageHook([this](TWinMsg& m, bool& h) { HandleWinMessage(m, h); });
    SetApplicationExceptionHandler([this](TElement* s, const std::exception& e) { HandleException(s, e); });
}

qint64 StartProgram(const QString& programFile, const QString& parameters)
{
    QStringList args;
    if (!parameters.isEmpty()) args << parameters;
    qint64 pid = 0;
    // Detached: the call returns without waiting for the program to finish.
    if (!QProcess::startDetached(programFile, args, QString(), &pid)) return 0;
    return pid;
}
