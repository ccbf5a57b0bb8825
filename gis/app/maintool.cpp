/*
 * Runs the engine's main tool in two layers: the base holds the world, protocol, progress and
 * start sequence, and the derived class adds options, scripts, projects, file events and quitting.
 * A start goes through DoIt, which runs the start scripts, loads the cursors and then delivers the
 * messages posted meanwhile. A message passes the base handler first, and the derived switch sees
 * what that left unhandled. Projects, dialogs, windows and maps are reached through installed
 * pointers that may be null, so callers test them at each use. The protocol device, monitor,
 * options and project are remembered by handle and looked up again when needed.
 */
#include "gis/app/maintool.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/models.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/progressmonitor.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/engine/params.h"
#include "gis/engine/registration.h"
#include "gis/exchange/switches.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/render/devices/textdevices.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"
#include "script/line/commandline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSysInfo>

#include <memory>
#include <utility>

namespace {

// Message numbers, compared with the Message field of what arrives. HandleMessage uses many of
// them as case labels, so two used there must not share a value, or the switch no longer compiles.
constexpr int tm_Help = 31;
constexpr int tm_About = 32;
constexpr int tm_EndOfDDEScript = 21;
constexpr int tm_ModelChanged = 29;
constexpr int tm_ShowText = 47;
constexpr int tm_FileBeforeLoad = 83;
constexpr int tm_FileAfterSave = 84;
constexpr int tm_FileExists = 85;
constexpr int tm_FileDelete = 86;
constexpr int tm_SetOptions = 106;
constexpr int tm_Run = 112;
constexpr int tm_Intro = 113;
constexpr int tm_Param = 119;
constexpr int tm_SetPalette = 122;
constexpr int tm_Explore = 39;
constexpr int tm_ExploreOwners = 40;
constexpr int tm_EditElement = 63;
constexpr int tm_OIL = 88;
constexpr int tm_ExploreMapSheets = 153;
constexpr int tm_ImportBlk = 102;
constexpr int tm_NewProject = 98;
constexpr int tm_SaveProject = 100;
constexpr int tm_Import = 114;
constexpr int tm_Export = 115;
constexpr int tm_SetUpProject = 107;
constexpr int tm_ProjectManager = 117;

// The block import: the layer import dialog at the data directory, the
// model script made of its lines and the model built by that script, added
// to the object model as "DATA". The three tools come from the modules
// that register them; without them, or when anything fails, nothing
// happens.
void ImportBlocks(TMainTool& main, TWorld* world, const QString& dataDirectory)
{
    if (!world) return;
    const QString classes[] = {QStringLiteral("TLayerImportDialog"), QStringLiteral("TModelScriptCreator"),
        QStringLiteral("TModelByScriptCreator")};
    // The array deletes the three tools on each way out, including the early returns and an
    // exception.
    std::unique_ptr<TTool> tools[3];
    // All three tools must exist before the first one runs, so a missing module ends the import
    // before any dialog appears.
    for (int i = 0; i < 3; ++i) {
        if (!GetKavraClass(classes[i])) return;
        tools[i].reset(dynamic_cast<TTool*>(CreateRegisteredElement(classes[i])));
        if (!tools[i]) return;
    }
    try {
        TTool* dialog = tools[0].get();
        TTool* creator = tools[1].get();
        TTool* builder = tools[2].get();
        dialog->SetPropertyStringByName(QStringLiteral("InitialDir"), dataDirectory);
        creator->SetPropertyStringByName(QStringLiteral("DataDirectory"), dataDirectory);
        dialog->DoIt();
        TElement* lines = dialog->Output();
        if (!lines) return;
        // The lines are the caller's once the dialog has made them.
        dialog->SetOutput(nullptr);
        // NoOwners() decides who frees the lines: with no owner they are deleted when the try
        // block ends, otherwise they are left to their owner.
        std::unique_ptr<TElement> ownLines(lines->NoOwners() ? lines : nullptr);
        creator->SetInput(lines);
        creator->DoIt();
        // The creator must let go of the lines here, because ownLines is destroyed before the
        // tools are.
        creator->SetInput(nullptr);
        TElement* script = creator->Output();
        if (!script) return;
        builder->SetInput(script);
        builder->DoIt();
        TElement* model = builder->Output();
        if (!model) return;
        // The model is taken out of the builder first, since the builder is destroyed on return
        // while the model lives on in the object model.
        builder->SetOutput(nullptr);
        model->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(model);
        // HandleMessage answers this message by marking the open project as changed.
        main.PostMsg(tm_ModelChanged, &main, model, false);
    } catch (const std::exception&) {
    }
}

// The pointer is a local static returned by reference, so it is initialised on first use. A module
// can therefore install its projects during static initialisation, whatever order the source files
// are initialised in.
TMainToolProjects*& InstalledProjects()
{
    static TMainToolProjects* projects = nullptr;
    return projects;
}

const QString kQuitQuestion = QStringLiteral("Opravdu ukončit aplikaci ?");

// Empty until SetUrlDownloader fills it; Download tests it before the call.
TUrlDownloader& Downloader()
{
    static TUrlDownloader downloader;
    return downloader;
}

// LoadCursors calls the loader with the cursor number and the file name; a false result keeps that
// cursor out of m_cursors.
TCursorLoader& CursorLoader()
{
    static TCursorLoader loader;
    return loader;
}

struct TPictureFormat {
    QString description;
    QByteArray format;
};

// The keys are extensions in lower case. Registration and both lookups fold the case themselves,
// so callers may pass any.
QHash<QString, TPictureFormat>& PictureFormats()
{
    static QHash<QString, TPictureFormat> formats;
    return formats;
}

// Without an application object Qt cannot tell the program's path, so the /proc link of the
// running process is resolved instead. Where that link does not exist, the result is empty.
QString ProgramFile()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// A script file to run: a file (not a folder) of that name in any letter
// case.
bool ScriptFileExists(const QString& name)
{
    return !name.isEmpty() && QFileInfo(dx::paths::resolve(name)).isFile();
}

// A name read from the system into a buffer of 254 characters.
QString SystemName(const QString& value)
{
    // An unknown name becomes "?", so the callers get something to show.
    if (value.isEmpty()) return QStringLiteral("?");
    // A buffer of 254 characters holds 253 and the terminating zero: a name of 300 characters is
    // cut to its first 253.
    return value.left(253);
}

}  // namespace

// Installs a downloader and returns the former one, so that a caller can put it back later. The
// old value is moved out before the new one overwrites it.
TUrlDownloader SetUrlDownloader(TUrlDownloader downloader)
{
    TUrlDownloader previous = std::move(Downloader());
    Downloader() = std::move(downloader);
    return previous;
}

// Works as SetUrlDownloader does. A loader has to be installed before DoIt reaches LoadCursors to
// have a say in the start.
TCursorLoader SetCursorLoader(TCursorLoader loader)
{
    TCursorLoader previous = std::move(CursorLoader());
    CursorLoader() = std::move(loader);
    return previous;
}

// Registering an extension again replaces its former entry, because QHash::insert overwrites the
// value under an equal key.
void RegisterPictureFormat(const QString& extension, const QString& description, const QByteArray& format)
{
    PictureFormats().insert(extension.toLower(), {description, format});
}

// The key is the part after the last dot: "plan.v2.P" is looked up as "p". A name without a
// suffix, or with an unregistered one, gives an empty array.
QByteArray PictureFormatOf(const QString& fileName)
{
    const auto it = PictureFormats().constFind(QFileInfo(fileName).suffix().toLower());
    return it == PictureFormats().constEnd() ? QByteArray() : it->format;
}

// Takes the bare extension, not a file name as PictureFormatOf does, and gives an empty string for
// an unregistered one.
QString PictureFormatDescription(const QString& extension)
{
    const auto it = PictureFormats().constFind(extension.toLower());
    return it == PictureFormats().constEnd() ? QString() : it->description;
}

// ---------------------------------------------------------------- TOldMainTool

KAVRA_IMPLEMENT(TOldMainTool, "MainTool")

bool TOldMainTool::DoSolveWMSError = false;

void TOldMainTool::DescribeClass(TClassBuilder<TOldMainTool>& b)
{
    b.readOnly("Protocol", &TOldMainTool::Protocol).never();
    b.prop(
        "NoProtocol", [](TOldMainTool* t) { return t->NoProtocol; },
        [](TOldMainTool* t, bool v) { t->NoProtocol = v; });
    b.readOnly("ProjectDataDirectoryEx", [](TOldMainTool* t) {
         return t->GetProjectDataDirectoryEx();
     }).never();
    // The flag is static, so a write through one tool changes it for all of them.
    b.prop(
         "DoSolveWMSError", [](TOldMainTool*) { return TOldMainTool::DoSolveWMSError; },
         [](TOldMainTool*, bool v) { TOldMainTool::DoSolveWMSError = v; })
        .never();
}

TOldMainTool::TOldMainTool() = default;
TOldMainTool::~TOldMainTool() = default;

// The order matters: the tool gets its world, the world gets its main tool, and Install() comes
// last, when both links are in place.
TWCSWorld* TOldMainTool::CreateWorld()
{
    auto* world = new TWCSWorld();
    SetWorld(world);
    world->SetMainTool(this);
    world->Install();
    return world;
}

// RunStartScripts has to stay ahead of LoadCursors: the cursor list is read from the system
// register as it stands at that moment, so entries a script added later would be missed.
void TOldMainTool::DoIt()
{
    TTechnology::DoIt();
    BeforeStart();
    AddWorkTools();
    RunStartScripts();
    LoadplugIns();
    LoadCursors();
    RegisterImageFormats();
}

void TOldMainTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TTechnology::HandleMessage(message, handled);
    // The pointer is passed by reference, so the base handler may have cleared it; it is tested
    // again before it is read.
    if (handled || !message) return;
    const int n = message->Message;
    if (n == tm_Done) {
        on_tm_Done(message, handled);
    } else if (n == tm_AddToProtocol) {
        on_tm_AddToProtocol(message, handled);
    } else if (n >= tm_StartProgress && n <= tm_ProgressText) {
        RouteProgress(message, handled);
    } else if (n == tm_Help) {
        on_tm_Help();
    } else if (n == tm_About) {
        On_tm_About();
    }
}

// Sends progress to the callback when one is set, otherwise to a progress monitor created on
// demand. With the callback the message counts as handled whatever its type; the monitor decides
// that for itself.
void TOldMainTool::RouteProgress(TKavraMessage* message, bool& handled)
{
    const int n = message->Message;
    if (!On_Progress_Event) {
        TProgressMonitor* monitor = GetOrCreateProgressMonitor();
        // HandleMessage takes the pointer by reference, so the monitor works on a copy and cannot
        // change the caller's.
        TKavraMessage* m = message;
        monitor->HandleMessage(m, handled);
        return;
    }
    handled = true;
    // The sender goes out as a number, so the callback can tell several processes apart without
    // holding element pointers.
    const qint64 id = ElementHandle(message->Sender());
    auto* pm = dynamic_cast<TProgressMessage*>(message);
    // The end is recognised by its number before the type is looked at, so its name and range are
    // not passed on even if the message carries them.
    if (n == tm_EndProgress) {
        On_Progress_Event(id, n, QString(), QString(), 0, 0, 0);
    } else if (n == tm_ProgressText) {
        auto* tm = dynamic_cast<TKavraTextMessage*>(message);
        On_Progress_Event(id, n, QString(), tm ? tm->Text : QString(), 0, 0, 0);
    } else if (pm) {
        // A progress message with range 0 to 100 at 40 arrives in the callback as its process
        // name, an empty text, 0, 100 and 40.
        On_Progress_Event(id, n, pm->ProcessName, QString(), pm->MinProgress, pm->MaxProgress, pm->Progress);
    } else {
        // A start or step message of another type still reaches the callback, with empty texts and
        // zeros.
        On_Progress_Event(id, n, QString(), QString(), 0, 0, 0);
    }
}

TProgressMonitor* TOldMainTool::ProgressMonitor() const
{
    return dynamic_cast<TProgressMonitor*>(ElementFromHandle(m_monitor));
}

// The monitor becomes a tool of this one and just its handle is kept. Once on_tm_Done has cleared
// that handle, the next progress message makes a new monitor.
TProgressMonitor* TOldMainTool::GetOrCreateProgressMonitor()
{
    if (TProgressMonitor* monitor = ProgressMonitor()) return monitor;
    auto* monitor = new TProgressMonitor();
    AddTool(monitor);
    m_monitor = ElementHandle(monitor);
    return monitor;
}

TMemoFormDevice* TOldMainTool::Protocol() const
{
    return dynamic_cast<TMemoFormDevice*>(ElementFromHandle(m_protocol));
}

// A line goes to three places: the device, m_protocolLines and the sink if one is set. NoProtocol
// switches off all three. The handled flag is not touched.
void TOldMainTool::on_tm_AddToProtocol(TKavraMessage*& message, bool&)
{
    if (NoProtocol) return;
    TMemoFormDevice* device = Protocol();
    // The device is made before the text is checked, so even an empty message brings the protocol
    // into being.
    if (!device) {
        device = new TMemoFormDevice();
        AddElement(device);
        m_protocol = ElementHandle(device);
    }
    auto* tm = dynamic_cast<TKavraTextMessage*>(message);
    if (!tm || tm->Text.isEmpty()) return;
    device->WriteLnText(tm->Text);
    m_protocolLines.append(tm->Text);
    if (m_sink) m_sink(tm->Text);
}

// Forgets the protocol device or the monitor when it reports that it is done, so that the next use
// creates a new one. Other senders leave the message unhandled.
void TOldMainTool::on_tm_Done(TKavraMessage*& message, bool& handled)
{
    if (!message) return;
    const quint32 sender = ElementHandle(message->Sender());
    // The test for zero is needed because an unset handle is zero as well: a message with handle 0
    // for its sender would otherwise match a protocol that does not exist.
    if (sender != 0 && sender == m_protocol) {
        m_protocol = 0;
        handled = true;
    } else if (sender != 0 && sender == m_monitor) {
        m_monitor = 0;
        handled = true;
    }
}

// The message counts as handled even when the user says no. On yes, exit(0) only tells the event
// loop to end, so this method still returns to its caller.
void TOldMainTool::on_tm_QuitTask(TKavraMessage*&, bool& handled)
{
    handled = true;
    if (dx::ui::ui().askYesNo(kQuitQuestion) && QCoreApplication::instance())
        QCoreApplication::instance()->exit(0);
}

// Cursor numbers are list positions counted from 1, and a skipped entry keeps its number. With
// three names of which the second is missing, m_cursors gets the numbers 1 and 3.
void TOldMainTool::LoadCursors()
{
    TWorld* world = World();
    if (!world) return;
    TStringListElement* list = world->SystemRegister()->Cursors();
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString name = ExpandRootPath(list->GetString(i));
        if (!dx::paths::exists(name)) {
            PostTextMsg(
                tm_AddToProtocol, QStringLiteral("Cursor file: ") + name + QStringLiteral(" not found"));
            continue;
        }
        // With no loader installed, an existing file is enough to record the cursor. A cursor the
        // loader refuses is left out without a protocol line.
        if (CursorLoader() && !CursorLoader()(i + 1, name)) continue;
        m_cursors.insert(i + 1, name);
    }
}

void TOldMainTool::RegisterImageFormats()
{
    RegisterPictureFormat(QStringLiteral("j"), QStringLiteral("JPEG image "), "jpeg");
    RegisterPictureFormat(QStringLiteral("p"), QStringLiteral("Portable Network Graphics"), "png");
}

QString TOldMainTool::CompanionProgram()
{
    // IncludeBackslash works on the variable it is given, hence the named local instead of a
    // direct call on GetExeDir().
    QString dir = GetExeDir();
    return IncludeBackslash(dir) + QStringLiteral("KAVRAPanel");
}

void TOldMainTool::On_tm_About() { StartDetached(CompanionProgram(), {ProgramFile(), QStringLiteral("1")}); }

// True means that the process was started; it says nothing about how the program ends.
bool TOldMainTool::StartDetached(const QString& program, const QStringList& arguments)
{
    // The program runs in its own folder; the engine's current directory
    // stays, since relative data names are read against it.
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

QString TOldMainTool::ComputerName() { return SystemName(QSysInfo::machineHostName()); }

// LOGNAME is read when USER is unset or empty; when both are, SystemName gives "?".
QString TOldMainTool::UserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
    return SystemName(name);
}

// The root directory, or the program's folder when no root is set. The separator is added here
// because IniFileName appends a bare file name.
QString TOldMainTool::WorkingDirectory() const
{
    QString dir = GetRootDirectory();
    if (dir.isEmpty()) dir = GetExeDir();
    return IncludeBackslash(dir);
}

// The first argument with the suffix INI, in any letter case, decides. If that file does not exist
// the search stops, so for "a.ini b.ini" with a.ini missing the default name is used and b.ini is
// not tried.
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
    // completeBaseName cuts at the last dot: a program "map.2.bin" gives "map.2.INI", and a
    // program without a suffix keeps its whole name.
    return WorkingDirectory() + QFileInfo(ProgramFile()).completeBaseName() + QStringLiteral(".INI");
}

// The leading :: is needed here and in the next three methods: inside the class the plain name
// would find the method itself and hide the free function.
void TOldMainTool::LoadOptions() { ::LoadOptions(GetOptions(), IniFileName()); }

void TOldMainTool::StoreOptions() { ::StoreOptions(GetOptions(), IniFileName()); }

QString TOldMainTool::OptionPropString(const QString& name) { return ::OptionPropString(GetOptions(), name); }

bool TOldMainTool::OptionBooleanProp(const QString& name) { return ::OptionBooleanProp(GetOptions(), name); }

// ---------------------------------------------------------------- TMainTool

KAVRA_IMPLEMENT(TMainTool, "MainTool")

bool TMainTool::No_BDE = false;

namespace {
// The attribute tables below read the main tool's flag as their switch.
[[maybe_unused]] const bool kNoBdeShared = (dx::exchange::SetNoBdeSource(&TMainTool::No_BDE), true);
}  // namespace

// Publishes the tool's properties by name. Several are commands: writing them runs a script, loads
// maps or saves projects. Those served by the projects or maps read as false or empty, and ignore
// writes, while the pointer behind them is null.
void TMainTool::DescribeClass(TClassBuilder<TMainTool>& b)
{
    b.readOnly("Options", &TMainTool::Options).never();
    b.readOnly("IniFileName", [](TMainTool* t) { return t->IniFileName(); });
    b.readOnly("ScriptDirectory", &TMainTool::ScriptDirectory);
    b.readOnly("ExePath", [](TMainTool*) { return TMainTool::ExePath(); });
    // The script parameters, the list "PARAMS" of the object model.
    b.readOnly("Params", [](TMainTool*) { return ScriptParams(); }).never();
    // The script runs to its end and the pending messages are delivered before the write returns.
    b.writeOnly("ExecuteScript", [](TMainTool* t, const QString& v) { t->ExecuteScript(v); }).never();
    b.prop("ScriptSender", &TMainTool::ScriptSender, &TMainTool::SetScriptSender).never();
    b.writeOnly("GeneralEvent", [](TMainTool* t, const QString& v) { t->SetGeneralEvent(v); }).never();
    // The flag is static and also serves the attribute tables through SetNoBdeSource, so a write
    // reaches beyond this one tool.
    b.prop(
         "No_BDE", [](TMainTool*) { return TMainTool::No_BDE; },
         [](TMainTool*, bool v) { TMainTool::No_BDE = v; })
        .never();
    b.prop(
         "No_FileEvents", [](TMainTool* t) { return t->No_FileEvents; },
         [](TMainTool* t, bool v) { t->No_FileEvents = v; })
        .never();
    b.prop("ActualAction", &TMainTool::ActualAction, &TMainTool::SetActualAction).never();
    // What the embedding component's tool bar once showed: read as nothing,
    // written to no effect.
    for (const char* name : {"Text", "ActualActionCaption", "ActualActionScript", "ActualActionHint"})
        b.prop(
             QString::fromLatin1(name), [](TMainTool*) { return QString(); },
             [](TMainTool*, const QString&) {})
            .never();
    for (const char* name :
        {"MinProgress", "MaxProgress", "Progress", "ActualActionImageIndex", "ImageHeight", "ImageWidth"})
        b.prop(
             QString::fromLatin1(name), [](TMainTool*) { return 0; }, [](TMainTool*, int) {})
            .never();
    for (const char* name : {"ProgressVisible", "ActualActionVisible", "ShowActionCaptions"})
        b.prop(
             QString::fromLatin1(name), [](TMainTool*) { return false; }, [](TMainTool*, bool) {})
            .never();
    b.writeOnly("NewImage", [](TMainTool*, const QString&) {}).never();
    // Only true loads the maps; writing false does nothing.
    b.writeOnly("DoLoadMaps", [](TMainTool* t, bool v) {
         if (v) t->LoadMaps();
     }).never();
    // A write that failed is said in the protocol; the former file stays.
    b.writeOnly("DoSaveMaps", [](TMainTool* t, bool v) {
         if (!v || !MainToolMaps()) return;
         try {
             MainToolMaps()->SaveMaps(*t);
         } catch (const std::exception& e) {
             t->PostTextMsg(tm_AddToProtocol, QStringLiteral("Mapy nelze uložit: ") + ExceptionText(e));
         }
     }).never();
    // The cadastres a script loads and unloads.
    b.writeOnly("LoadKatastr", [](TMainTool* t, qint32 v) {
         if (MainToolMaps()) MainToolMaps()->LoadKatastrNumber(*t, v);
     }).never();
    b.writeOnly("LoadKatastrData", [](TMainTool* t, const QString& v) {
         if (MainToolMaps()) MainToolMaps()->LoadKatastrFile(*t, v);
     }).never();
    b.prop(
         "LoadedKatastrs",
         [](TMainTool* t) { return MainToolMaps() ? MainToolMaps()->LoadedKatastrs(*t) : QString(); },
         [](TMainTool* t, const QString& v) {
             if (MainToolMaps()) MainToolMaps()->SetLoadedKatastrs(*t, v);
         })
        .never();
    // Scripts announce that they changed the rasters, maps, VRS or TYP
    // settings; the embedding application hears it.
    b.writeOnly("RastersChange", [](TMainTool* t, bool v) {
         if (v && t->OnRastersChangeEvent) t->OnRastersChangeEvent();
     }).never();
    b.writeOnly("MapsChange", [](TMainTool* t, bool v) {
         if (v && t->OnMapsCHangeEvent) t->OnMapsCHangeEvent();
     }).never();
    b.writeOnly("VrsChange", [](TMainTool* t, bool v) {
         if (v && t->OnVrsChangeEvent) t->OnVrsChangeEvent();
     }).never();
    b.writeOnly("TypChange", [](TMainTool* t, bool v) {
         if (v && t->OnTypChangeEvent) t->OnTypChangeEvent();
     }).never();
    b.prop("Continual", &TMainTool::Continual, &TMainTool::SetContinual).never();
    b.prop(
         "ContinualYear", [](TMainTool* t) { return t->ContinualYear; },
         [](TMainTool* t, qint32 v) { t->ContinualYear = v; })
        .never();
    b.prop("Editor", &TMainTool::Editor, &TMainTool::SetEditor).never();
    b.writeOnly("TimeToAutoSave", [](TMainTool*, bool) {}).never();
    b.writeOnly("AutoSaveNeeded", [](TMainTool* t, bool v) { t->AutoSaveNeeded = v; }).never();

    b.prop("Project", &TMainTool::Project, &TMainTool::SetProject).never();
    b.prop(
         "ProjectChanged",
         [](TMainTool* t) { return MainToolProjects() && MainToolProjects()->ProjectChanged(*t); },
         [](TMainTool* t, bool v) {
             if (MainToolProjects()) MainToolProjects()->SetProjectChanged(*t, v);
         })
        .never();
    b.writeOnly("ProjectFromFile", [](TMainTool* t, const QString& v) {
         if (MainToolProjects()) MainToolProjects()->LoadProjectFromFile(*t, v);
     }).never();
    // The new project is built before the write returns.
    b.writeOnly("NewProjectFromPath", [](TMainTool* t, const QString& v) {
         t->PostTextMsg(tm_NewProject, v, t);
         ProcessPendingMessages();
     }).never();
    // The written value is not looked at: writing false saves as well, here and in DoSaveProjects.
    b.writeOnly("DoSaveProjectData", [](TMainTool* t, bool) {
         if (MainToolProjects()) MainToolProjects()->SaveProjectData(*t);
     }).never();
    b.writeOnly("DoSaveProjects", [](TMainTool* t, bool) {
         if (MainToolProjects()) MainToolProjects()->SaveProjects(*t);
     }).never();
    b.prop(
         "DataProfileName", [](TMainTool* t) { return t->DataProfileName; },
         [](TMainTool* t, const QString& v) { t->DataProfileName = v; })
        .never();
    b.prop(
         "NoAutoSave", [](TMainTool* t) { return t->NoAutoSave; },
         [](TMainTool* t, bool v) { t->NoAutoSave = v; })
        .never();

    // The user data: the split flags kept by the projects, the layer being
    // edited and the user layers.
    using Flag = TMainToolProjects::UserDataFlag;
    const std::pair<const char*, Flag> flags[] = {{"UserDataSplitted", Flag::Splitted},
        {"NextUserDataSplitted", Flag::NextSplitted}, {"NewUserDataSplitted", Flag::NewSplitted}};
    for (const auto& entry : flags) {
        // Each lambda captures its own copy of the flag, because the lambdas are called long after
        // the array and the loop variable are gone.
        const Flag flag = entry.second;
        b.prop(
             QString::fromLatin1(entry.first),
             [flag](TMainTool*) { return MainToolProjects() && MainToolProjects()->GetUserDataFlag(flag); },
             [flag](TMainTool*, bool v) {
                 if (MainToolProjects()) MainToolProjects()->SetUserDataFlag(flag, v);
             })
            .never();
    }
    b.prop(
         "ActualEditLayer", [](TMainTool* t) { return t->ActualEditLayer(); },
         [](TMainTool* t, const QString& v) { t->SetActualEditLayer(v); })
        .never();
    b.prop(
         "ActualEditLayerChanged", &TMainTool::ActualEditLayerChanged, &TMainTool::SetActualEditLayerChanged)
        .never();
    b.readOnly("EditLayers", &TMainTool::EditLayers).never();
}

// Stores the pointer without taking ownership: the former one is returned and not deleted, so a
// caller can restore it. Passing null uninstalls the projects.
TMainToolProjects* SetMainToolProjects(TMainToolProjects* projects)
{
    return std::exchange(InstalledProjects(), projects);
}

TMainToolProjects* MainToolProjects() { return InstalledProjects(); }

namespace {
// While this is null, Confirm falls back to the plain yes, no and cancel question, and the project
// dialogs do not appear.
TMainToolDialogs*& InstalledDialogs()
{
    static TMainToolDialogs* dialogs = nullptr;
    return dialogs;
}
}  // namespace

// As with the projects, the former dialogs are returned and stay the caller's to restore or
// delete.
TMainToolDialogs* SetMainToolDialogs(TMainToolDialogs* dialogs)
{
    return std::exchange(InstalledDialogs(), dialogs);
}

TMainToolDialogs* MainToolDialogs() { return InstalledDialogs(); }

namespace {
// While this is null, tm_OIL is still marked as handled but opens no window.
TMainToolWindows*& InstalledWindows()
{
    static TMainToolWindows* windows = nullptr;
    return windows;
}
}  // namespace

TMainToolWindows* SetMainToolWindows(TMainToolWindows* windows)
{
    TMainToolWindows* old = InstalledWindows();
    InstalledWindows() = windows;
    return old;
}

TMainToolWindows* MainToolWindows() { return InstalledWindows(); }

// Creates a tool by class name, adds it to this one and runs it on the input. The input may be
// null, as when tm_ExploreMapSheets found no sheets.
void TMainTool::OpenInspectionTool(const QString& className, TElement* input, bool owners)
{
    // The tool's class is registered by the module that has its window;
    // without it the message does nothing.
    if (!GetKavraClass(className)) return;
    auto* tool = dynamic_cast<TTool*>(CreateRegisteredElement(className));
    if (!tool) return;
    AddTool(tool);
    // These properties are set before SetInput and DoIt, so the tool already has them when it
    // starts.
    if (owners) {
        tool->SetPropertyBooleanByName(QStringLiteral("ShowOwners"), true);
        tool->SetPropertyStringByName(QStringLiteral("Caption"), QStringLiteral("Model vlastníků"));
    }
    tool->SetInput(input);
    tool->DoIt();
}

QString TMainTool::GetProjectDataDirectoryEx() const
{
    // The projects read the object model only; the tool stays as it is.
    return MainToolProjects() ? MainToolProjects()->ProjectDataDirectoryEx(const_cast<TMainTool&>(*this))
                              : QString();
}

// Replaces the open project; null closes it. The old one is freed if it is still a child of this
// tool, and the new one becomes a child unless it already is.
void TMainTool::SetProject(TElement* project)
{
    TElement* old = Project();
    // Without this test, setting the same project again would free it and then add the freed
    // element.
    if (old == project) return;
    // The handle is cleared before the old project is freed, so code that runs during the deletion
    // finds no project instead of a dying one.
    m_project = 0;
    if (old && IndexOf(old) >= 0) FreeElement(old);
    if (project) {
        if (IndexOf(project) < 0) AddElement(project);
        m_project = ElementHandle(project);
    }
}

// The first main tool takes the role of engine services; one created while that role is filled
// leaves it alone.
TMainTool::TMainTool()
{
    if (!EngineServices()) SetEngineServices(this);
}

// Withdraws the services only if they are this tool's own, so destroying a second tool does not
// cut off the first.
TMainTool::~TMainTool()
{
    if (EngineServices() == static_cast<TEngineServices*>(this)) SetEngineServices(nullptr);
}

// Creates the options on first use and makes them a child of the tool. If the handle no longer
// leads to options, a new set with default values takes their place.
TBaseOptions* TMainTool::GetOptions()
{
    if (auto* options = dynamic_cast<TBaseOptions*>(ElementFromHandle(m_options))) return options;
    auto* options = new TOptions();
    AddElement(options);
    m_options = ElementHandle(options);
    return options;
}

// Frees the former options if they are a child, but not when the same object is set again. The new
// ones are not added as a child here, unlike those GetOptions creates.
void TMainTool::SetOptions(TBaseOptions* options)
{
    TElement* old = ElementFromHandle(m_options);
    if (old && old != options && IndexOf(old) >= 0) FreeElement(old);
    m_options = ElementHandle(options);
}

// Null when SetOptions was given options of another class, which is why the callers test the
// result.
TOptions* TMainTool::Options() { return dynamic_cast<TOptions*>(GetOptions()); }

QString TMainTool::IniFileName() const { return EngineIniFileName(); }

QString TMainTool::ScriptDirectory()
{
    TOptions* options = Options();
    QString dir = options ? options->ScriptDirectory : QString();
    return IncludeBackslash(dir);
}

QString TMainTool::ExePath() { return GetExeDir(); }

// A list set in m_arguments replaces the command line, even when it is empty. From the real
// command line the program name is dropped.
QStringList TMainTool::Arguments() const
{
    if (m_arguments) return *m_arguments;
    return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
}

// The data directory is set before the base sequence because the start scripts run inside it and
// may read or change the option. What they posted is delivered before tm_Intro enters the queue.
void TMainTool::DoIt()
{
    if (TOptions* options = Options()) options->DataDirectory = QDir::currentPath();
    TOldMainTool::DoIt();
    ProcessPendingMessages();
    PostMsg(tm_Intro, this, nullptr, false);
    LoadStoredModels();
}

// An empty name does nothing, which RunStartScripts relies on when there is no start script. Calls
// can nest: a delivered tm_Run message leads back here through RunScript.
void TMainTool::ExecuteScript(const QString& fileName)
{
    if (fileName.isEmpty()) return;
    TOptions* options = Options();
    const QString name = ExpandScriptName(fileName, options ? options->ScriptDirectory : QString());
    auto interpreter = std::make_unique<TCommandLine>();
    interpreter->SetFileName(name);
    interpreter->DoIt();
    // The interpreter is destroyed before the messages are delivered, so a handler that runs
    // another script does not find the finished one still alive.
    interpreter.reset();
    ProcessPendingMessages();
}

// Runs at most one start script, then the two engine scripts, then loads the maps. An argument
// goes before the script named in the options.
void TMainTool::RunStartScripts()
{
    QString startScript;
    for (const QString& arg : Arguments()) {
        if (QFileInfo(arg).suffix().toUpper() != QLatin1String("OIL")) continue;
        if (ScriptFileExists(arg)) startScript = arg;
        // The first OIL argument decides: for "a.oil b.oil" with a.oil missing, b.oil is not tried
        // and the script from the options is used.
        break;
    }
    TOptions* options = Options();
    if (startScript.isEmpty() && options && !options->StartScript.isEmpty()) {
        // A start script named in the options that is not there is one
        // protocol line, as the other start scripts are.
        const QString file = ExpandScriptName(options->StartScript, options->ScriptDirectory);
        if (dx::paths::exists(file))
            startScript = file;
        else
            PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
    }
    ExecuteScript(startScript);

    RunEngineScript(QStringLiteral("SysReg.Oil"));
    // The event is raised after Model.Oil has run, and not at all when its file was not found.
    if (RunEngineScript(QStringLiteral("Model.Oil")) && OnNewModelEvent) OnNewModelEvent();
    LoadMaps();
}

// True means that the file was found and handed to ExecuteScript, not that the script succeeded. A
// missing file costs one protocol line and the start goes on.
bool TMainTool::RunEngineScript(const QString& script)
{
    // An empty script directory is the engine root itself.
    TOptions* options = Options();
    QString dir = options ? options->ScriptDirectory : QString();
    // The separator is added just to a directory that is not empty, so an empty one passes the
    // bare script name to ExpandRootPath.
    if (!dir.isEmpty()) IncludeBackslash(dir);
    const QString file = ExpandRootPath(dir + script);
    if (!ScriptFileExists(file)) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
        return false;
    }
    ExecuteScript(file);
    return true;
}

// Quits in steps: permission, storing the options, saving user data, the question. Each step can
// end in staying, except the storing of options, whose failure is shown and then passed over.
void TMainTool::on_tm_QuitTask(TKavraMessage*&, bool& handled)
{
    handled = true;
    // A refusal here asks and stores nothing, yet the message already counts as handled.
    if (!MayQuit || !IsPossibleToQuit()) return;
    // Written before the question, so also when the user stays; changed
    // user data are saved (or dropped, as the user says) before it too.
    try {
        StoreOptions();
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
    if (MainToolProjects()) {
        try {
            MainToolProjects()->CheckUserDataForSave(*this);
        } catch (const std::exception& e) {
            dx::ui::ui().message(QStringLiteral("Uživatelská data nelze uložit: ") + ExceptionText(e),
                dx::ui::MessageKind::Error);
            // A failed save stops the quitting before the question, so the changed data stay in
            // memory instead of being lost on exit.
            return;
        }
    }
    // No and Cancel both keep the engine running.
    if (dx::ui::ui().askYesNoCancel(kQuitQuestion) == dx::ui::Answer::Yes && QCoreApplication::instance())
        QCoreApplication::instance()->exit(0);
}

void TMainTool::ViewProjectIntroDialog()
{
    if (MainToolDialogs()) MainToolDialogs()->ViewProjectIntroDialog(*this);
}

// Passes the file name in the message to the callback for its kind. No_FileEvents silences all
// four kinds, and a callback that is not set is skipped.
void TMainTool::FileEvent(TKavraMessage* message)
{
    if (No_FileEvents) return;
    auto* tm = dynamic_cast<TKavraTextMessage*>(message);
    if (!tm) return;
    // A pointer to the member avoids copying the callback; it is set by the time it is read,
    // because an unknown message returns from the switch.
    const std::function<void(const QString&)>* handler = nullptr;
    switch (message->Message) {
    case tm_FileBeforeLoad:
        handler = &On_FileBeforeLoadEvent;
        break;
    case tm_FileAfterSave:
        handler = &On_FileAfterSaveEvent;
        break;
    case tm_FileExists:
        handler = &On_FileExistsEvent;
        break;
    case tm_FileDelete:
        handler = &On_FileDeleteEvent;
        break;
    default:
        return;
    }
    if (*handler) (*handler)(tm->Text);
}

// Cases that set handled claim the message. The others, such as the file events, the palette and
// the inspection tools, act on it but leave the flag as it was.
void TMainTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TOldMainTool::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_EndOfDDEScript:
        ScriptReading = false;
        break;
    case tm_ShowText:
        // Claimed without any action, as tm_SetOptions is below.
        handled = true;
        break;
    case tm_ModelChanged:
        // An editor changed the map data: the open project is to be saved.
        handled = true;
        if (MainToolProjects()) MainToolProjects()->SetProjectChanged(*this, true);
        break;
    case tm_FileBeforeLoad:
    case tm_FileAfterSave:
    case tm_FileExists:
    case tm_FileDelete:
        FileEvent(message);
        break;
    case tm_SetOptions:
        handled = true;
        break;
    case tm_Run:
        handled = true;
        if (auto* text = dynamic_cast<TKavraTextMessage*>(message)) {
            // The message is the dispatch's: the script may post and pump.
            const QString script = text->Text;
            RunScript(script, message->Sender());
        }
        break;
    case tm_Param:
        handled = true;
        if (auto* text = dynamic_cast<TKavraTextMessage*>(message)) SetParamFromText(text->Text);
        break;
    case tm_SetPalette:
        EditPalette();
        break;
    case tm_NewProject:
    case tm_SaveProject:
    case tm_Import:
    case tm_Export:
        // The projects set handled themselves; without them these four messages stay unhandled.
        if (MainToolProjects()) MainToolProjects()->HandleMessage(*this, message, handled);
        break;
    case tm_SetUpProject:
    case tm_ProjectManager:
        if (MainToolDialogs()) MainToolDialogs()->HandleMessage(*this, message, handled);
        break;
    case tm_Explore:
    case tm_ExploreOwners:
        OpenInspectionTool(
            QStringLiteral("TExplorer"), message->Data(), message->Message == tm_ExploreOwners);
        break;
    case tm_EditElement:
        OpenInspectionTool(QStringLiteral("TObjectPropertyEditor"), message->Data(), false);
        break;
    case tm_OIL:
        handled = true;
        if (MainToolWindows()) {
            TElement* element = message->Data();
            // A message without an element opens the script window on the world.
            MainToolWindows()->OpenScriptWindow(element ? element : static_cast<TElement*>(World()));
        }
        break;
    case tm_ImportBlk:
        // Without TOptions the current directory serves, the same one DoIt puts into the options
        // at the start.
        ImportBlocks(*this, World(), Options() ? Options()->DataDirectory : QDir::currentPath());
        break;
    // Looks for the first map sheets element in the object model and posts it as tm_Explore, so
    // the case above opens the explorer. If the class is not registered or there is no such
    // element, the explorer is asked for with null data.
    case tm_ExploreMapSheets: {
        TElement* sheets = nullptr;
        TElementClass cls = FindKavraClass(QStringLiteral("TMapSheets"));
        if (TWorld* world = World(); world && cls) {
            TObjectModel* model = world->ObjectModel();
            for (int i = 0; i < model->Count() && !sheets; ++i)
                if (TElement* e = model->Get(i); e && e->InheritsFrom(cls)) sheets = e;
        }
        PostMsg(tm_Explore, this, sheets, false);
        break;
    }
    default:
        break;
    }
}

// The parameters are kept behind the free functions, not in the tool, so scripts and the tool work
// on the same values.
QString TMainTool::GetParam(const QString& name) const { return ::GetParam(name); }

void TMainTool::SetParam(const QString& name, const QString& value) { ::SetParam(name, value); }

bool TMainTool::GetParamAsBoolean(const QString& name) const { return ::GetParamAsBoolean(name); }

// Splits the text at the first "&" and trims both parts: "zoom & 3 & 4" gives the id "zoom" and
// the value "3 & 4". Without "&" the whole text is the id and the value is empty; an empty id, as
// in "&3", raises no event.
void TMainTool::SetGeneralEvent(const QString& text)
{
    const int amp = text.indexOf(QLatin1Char('&'));
    const QString id = (amp < 0 ? text : text.left(amp)).trimmed();
    const QString value = amp < 0 ? QString() : text.mid(amp + 1).trimmed();
    if (!id.isEmpty() && OnGeneralEvent) OnGeneralEvent(id, value);
}

QString TMainTool::ActualEditLayer() const { return GetActualEditLayer(); }

void TMainTool::SetActualEditLayer(const QString& name) { ::SetActualEditLayer(name); }

// Null when there is no world, no element named "UserLayers" in the object model, or that element
// is not an entity.
TEntity* TMainTool::EditLayers() const
{
    TWorld* world = World();
    return world ? dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("UserLayers")))
                 : nullptr;
}

namespace {
// Searches by the current layer name on each call, so the result follows a switch to another
// layer. Null when the layer has no record of this type.
TKavra01UserLayerInfo* EditLayerRecord(const TMainTool& tool)
{
    TEntity* layers = tool.EditLayers();
    return layers ? dynamic_cast<TKavra01UserLayerInfo*>(layers->FindElementName(tool.ActualEditLayer()))
                  : nullptr;
}
}  // namespace

// A layer without a record reads as unchanged.
bool TMainTool::ActualEditLayerChanged() const
{
    TKavra01UserLayerInfo* record = EditLayerRecord(*this);
    return record && record->Modified;
}

// Sets the mark on the record of the layer being edited now; without a record the write is
// dropped.
void TMainTool::SetActualEditLayerChanged(bool changed)
{
    if (TKavra01UserLayerInfo* record = EditLayerRecord(*this)) record->Modified = changed;
}

void TMainTool::RunScript(const QString& fileName, TElement* sender)
{
    SetScriptSender(sender);
    // The destructor clears the sender when the method ends, also when the script throws, so a
    // later script does not see a sender that is not its own.
    struct Reset {
        quint32& sender;
        ~Reset() { sender = 0; }
    } reset {m_scriptSender};
    ExecuteScript(fileName);
}

// Tries the tool's own callback, then the installed downloader. Once a callback is set its result
// is final: a failure is returned without trying the downloader. The error pointer may be null.
bool TMainTool::Download(const QString& url, const QString& fileName, QString* error)
{
    if (On_DownloadURL_Event) {
        dx::paths::TSaveFile file(fileName);
        QString status;
        if (!file.open(QIODevice::WriteOnly)) {
            if (error) *error = file.errorString();
            return false;
        }
        if (!On_DownloadURL_Event(url, file, status)) {
            // The callback may have written part of the data before failing, so the writing is
            // cancelled instead of committed.
            file.cancelWriting();
            // The callback's own status text goes first; the general message with the address is
            // used when it left that empty.
            if (error) *error = status.isEmpty() ? QStringLiteral("Stahování selhalo: ") + url : status;
            return false;
        }
        // The commit can fail although the callback succeeded, so success is reported only after
        // it.
        if (!file.commit()) {
            if (error) *error = file.errorString();
            return false;
        }
        return true;
    }
    // The downloader gets the file name, not an open file, so writing the target is its own task,
    // as is filling the error.
    if (Downloader()) return Downloader()(url, fileName, error);
    if (error) *error = QStringLiteral("Stahování není k dispozici.");
    return false;
}

// Note the order of arguments: askYesNoCancel takes the question first and the caption second.
TConfirmResult TMainTool::Confirm(const QString& caption, const QString& question)
{
    if (MainToolDialogs()) return MainToolDialogs()->Confirm(caption, question);
    switch (dx::ui::ui().askYesNoCancel(question, caption)) {
    case dx::ui::Answer::Yes:
        return TConfirmResult::Yes;
    case dx::ui::Answer::No:
        return TConfirmResult::No;
    // An answer other than Yes or No counts as Cancel.
    default:
        return TConfirmResult::Cancel;
    }
}

// The receiver has to be set before Post(), so that the queued message already knows where it
// goes. Null is ignored.
void TMainTool::PostToMainTool(TKavraMessage* message)
{
    if (!message) return;
    message->SetReceiver(this);
    message->Post();
}

void RegisterMainToolClasses()
{
    static bool done = false;
    if (done) return;
    // The flag goes up before the registrations below, so a call that comes back here from one of
    // them returns at once.
    done = true;
    RegisterEngineClasses();
    RegisterTextDeviceClasses();
    RegisterProgressMonitorClasses();
    // The base class is registered before the class derived from it.
    RegisterKavraClass<TOldMainTool>();
    RegisterKavraClass<TMainTool>();
}
