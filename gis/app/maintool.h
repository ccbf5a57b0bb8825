#pragma once
// The engine's main tool: it creates the world, receives every engine
// message that names no receiver, keeps the protocol, routes progress to
// the embedding application or to the progress monitor, starts the engine
// with its options and start scripts, runs script files on request and
// gives the engine's parts their services (services.h of gis/engine).
#include "core/tools/technology.h"
#include "gis/engine/services.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;
class TBaseOptions;
class TMemoFormDevice;
class TOptions;
class TProgressMonitor;
class TTool;
class TWCSWorld;

// The embedding application's progress display: the sending element's
// reference number, the message number (10 to 14), the process name, the
// text and the minimum, maximum and position.
using TOnProgressEvent = std::function<void(qint64 id, int event, const QString& name, const QString& text,
    int minValue, int maxValue, int progress)>;
// The embedding application's directory and file choosers: true when the
// user chose; the choice in the last argument.
using TOnSelectDirectoryEvent
    = std::function<bool(const QString& caption, const QString& root, QString& directory)>;
using TOnSelectFileEvent = std::function<bool(
    const QString& caption, const QString& directory, const QString& filter, QString& fileName)>;
// The embedding application's downloader: writes the URL's content into
// the stream; true on success, a reason in statusText otherwise.
using TOnDownloadURLEvent = std::function<bool(const QString& url, QIODevice& content, QString& statusText)>;

// The engine's own downloader, which the network module installs: the URL
// into the file (replacing it only when complete); false, with the reason,
// when it could not. Answers the one it replaces.
using TUrlDownloader = std::function<bool(const QString& url, const QString& fileName, QString* error)>;
TUrlDownloader SetUrlDownloader(TUrlDownloader downloader);

// Loads a cursor file as the application's cursor of the number; the
// windowed program installs it. Answers the one it replaces.
using TCursorLoader = std::function<bool(int number, const QString& fileName)>;
TCursorLoader SetCursorLoader(TCursorLoader loader);

// The picture file formats registered by extension (without the dot, any
// case): the image format name ("jpeg", "png") and the description.
void RegisterPictureFormat(const QString& extension, const QString& description, const QByteArray& format);
// The format of a file by its extension; empty when none is registered.
QByteArray PictureFormatOf(const QString& fileName);
QString PictureFormatDescription(const QString& extension);

class TOldMainTool : public TTechnology {
    KAVRA_CLASS(TOldMainTool, TTechnology)
public:
    TOldMainTool();
    ~TOldMainTool() override;
    static void DescribeClass(TClassBuilder<TOldMainTool>& b);

    // Creates the world, makes this tool its main tool and installs the
    // world as the application's message hook and exception handler.
    TWCSWorld* CreateWorld();

    // Starts the tool: BeforeStart, AddWorkTools, RunStartScripts,
    // LoadplugIns, LoadCursors, RegisterImageFormats.
    void DoIt() override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    virtual void BeforeStart() { }
    virtual void AddWorkTools() { }
    virtual void RunStartScripts() { }
    // The running engine loads no plug-ins and reads no plug-in list.
    virtual void LoadplugIns() { }
    // The cursor files listed in the system register's "CURSORS", made
    // absolute against the engine root: entry i becomes cursor i + 1; a
    // missing file is one protocol line and the next entry follows.
    virtual void LoadCursors();
    // The extension "j" for JPEG and "p" for PNG pictures.
    void RegisterImageFormats();
    // Starts the companion panel program of the program's folder with the
    // program's own file name and 1 as its arguments, without waiting.
    virtual void On_tm_About();
    virtual void on_tm_AddToProtocol(TKavraMessage*& message, bool& handled);
    // The protocol's device or the progress monitor said it is done: the
    // tool forgets it, and the next line or start makes a new one.
    void on_tm_Done(TKavraMessage*& message, bool& handled) override;
    virtual void on_tm_Help() { }
    // Asks "Opravdu ukončit aplikaci ?" and ends the application on Yes.
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    // Empty here; the project's data directory once projects are open.
    virtual QString GetProjectDataDirectoryEx() const { return QString(); }

    // ---- options ----
    // The options element; none in the base.
    virtual TBaseOptions* GetOptions() { return nullptr; }
    // Takes the element as the options (the base keeps none).
    virtual void SetOptions(TBaseOptions*) { }
    // The INI file of the options: the first command-line argument ending in
    // ".INI" (any case) that names an existing file, else the program's file
    // name with the extension ".INI" in the working directory.
    virtual QString IniFileName() const;
    // The engine root when one is set, else the program's folder; with a
    // trailing separator.
    QString WorkingDirectory() const;
    // Reads the options from the INI file (LoadOptions).
    void ReadIniFile() { LoadOptions(); }
    // The options from and to the INI file (options.h of gis/engine);
    // nothing without options. Storing raises dx::ini::EIniFileException
    // when the file cannot be written.
    virtual void LoadOptions();
    virtual void StoreOptions();
    // An option's text by property name (any case); empty without it.
    QString OptionPropString(const QString& name);
    // True when that text begins with "T" ("True"); never raises.
    bool OptionBooleanProp(const QString& name);

    // ---- protocol ----
    // The protocol window's device: made by the first log line, none before
    // and after it said it is done.
    TMemoFormDevice* Protocol() const;
    // Every line that reached the protocol, and an optional sink that sees
    // each line as it arrives (the console writes it to stderr).
    const QStringList& ProtocolLines() const { return m_protocolLines; }
    void SetProtocolSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }
    // Log lines (message 8) are dropped.
    bool NoProtocol = false;

    // ---- progress ----
    // The monitor, made on first use as one of the tool's tools; none until
    // a progress start reached it and after its last operation ended.
    TProgressMonitor* ProgressMonitor() const;

    // ---- the embedding application's events ----
    TOnProgressEvent On_Progress_Event;
    TOnSelectDirectoryEvent On_SelectDirectory_Event;
    TOnSelectFileEvent On_SelectFile_Event;
    TOnDownloadURLEvent On_DownloadURL_Event;

    // A failed WMS image request hands the layer's name and image kind to
    // scripts (process-wide).
    static bool DoSolveWMSError;

    // The computer's and the user's names; "?" when they cannot be read.
    static QString ComputerName();
    static QString UserName();

    // The cursor files installed, by cursor number.
    const QMap<int, QString>& InstalledCursors() const { return m_cursors; }

    // The companion panel program, in the program's folder.
    static QString CompanionProgram();

protected:
    // Starts a program without waiting, in its own folder; virtual so that
    // tests see what would be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments);

private:
    void RouteProgress(TKavraMessage* message, bool& handled);
    TProgressMonitor* GetOrCreateProgressMonitor();

    QStringList m_protocolLines;
    std::function<void(const QString&)> m_sink;
    quint32 m_protocol = 0;  // reference numbers: freed elsewhere reads as none
    quint32 m_monitor = 0;
    QMap<int, QString> m_cursors;
};

class TMainTool;

// The projects of the main tool: the project messages (98 new project, 100
// save the project data, 114 import, 115 a script by name) and the project
// commands scripts write, answered by the project folder above this one,
// which installs itself at registration. Without it these do nothing.
class TMainToolProjects {
public:
    virtual ~TMainToolProjects() = default;
    virtual void HandleMessage(TMainTool& tool, TKavraMessage*& message, bool& handled) = 0;
    virtual void LoadProjectFromFile(TMainTool& tool, const QString& fileName) = 0;
    virtual void SaveProjectData(TMainTool& tool) = 0;
    virtual void SaveProjects(TMainTool& tool) = 0;
    // The open project's Modified; false without a project.
    virtual bool ProjectChanged(TMainTool& tool) = 0;
    virtual void SetProjectChanged(TMainTool& tool, bool changed) = 0;
    // The folder of the open project's extra data; empty when the data
    // name no unit.
    virtual QString ProjectDataDirectoryEx(TMainTool& tool) = 0;
    // The user data of the projects: whether the open project's are split
    // into layer files, what the next project opened takes, what the next
    // imported project is entered with; and the save check of changed user
    // data. Without the projects false, unwritable and nothing.
    enum class UserDataFlag { Splitted, NextSplitted, NewSplitted };
    virtual bool GetUserDataFlag(UserDataFlag) { return false; }
    virtual void SetUserDataFlag(UserDataFlag, bool) { }
    virtual void CheckUserDataForSave(TMainTool&) { }
};
// Process-wide; answers the one it replaces.
TMainToolProjects* SetMainToolProjects(TMainToolProjects* projects);
TMainToolProjects* MainToolProjects();

// The maps, cadastres and continual mode of the main tool that need the
// projects: saving the thematic maps and the data switched with continual
// mode, answered by the project folder above this one (mapsandcodes.h),
// which installs itself at registration. Without it these do nothing.
class TMainToolMaps {
public:
    virtual ~TMainToolMaps() = default;
    virtual void SaveMaps(TMainTool& tool) = 0;
    // The data of the switch: on, the open project is closed and the
    // continual set built; off, the data is new and the set freed.
    virtual void SwitchContinualData(TMainTool& tool, bool continual) = 0;
    // The cadastres: one loaded by its number in the registry (the
    // options' ActualKatastr and the script "Katastr_Load.OIL"), a
    // cadastre's data file read into "WORK", and the numbers of the
    // registered cadastres whose maps the data's parcel model holds,
    // joined by ","; written, those listed and not loaded are loaded and
    // those loaded and not listed unloaded.
    virtual void LoadKatastrNumber(TMainTool& tool, qint32 id) = 0;
    virtual bool LoadKatastrFile(TMainTool& tool, const QString& fileName) = 0;
    virtual QString LoadedKatastrs(TMainTool& tool) = 0;
    virtual void SetLoadedKatastrs(TMainTool& tool, const QString& numbers) = 0;
};
// Process-wide; answers the one it replaces.
TMainToolMaps* SetMainToolMaps(TMainToolMaps* maps);
TMainToolMaps* MainToolMaps();

class TKAVRALHCProject;

// The project dialogs of the main tool: the project intro, the source-data
// dialog of a new project (message 98 without a path), the project set-up
// (107), the project manager (117) and the confirmation question, answered
// by the dialog folder above this one, which installs itself at
// registration. Without it there is no intro and no new project from a
// dialog, 107 and 117 do nothing and the confirmation is the
// user-interaction service's yes/no/cancel question.
class TMainToolDialogs {
public:
    virtual ~TMainToolDialogs() = default;
    // Messages 107 and 117; others are left unhandled.
    virtual void HandleMessage(TMainTool& tool, TKavraMessage*& message, bool& handled) = 0;
    // The new project the user described in the source-data dialog (not yet
    // added anywhere; the caller owns it); none when the user left it.
    virtual TKAVRALHCProject* NewProjectDialog(TMainTool& tool) = 0;
    virtual void ViewProjectIntroDialog(TMainTool& tool) = 0;
    virtual TConfirmResult Confirm(const QString& caption, const QString& question) = 0;
};
// Process-wide; answers the one it replaces.
TMainToolDialogs* SetMainToolDialogs(TMainToolDialogs* dialogs);
TMainToolDialogs* MainToolDialogs();

// The windows the main tool opens that only the windowed program has: the
// script editor window of message 88 (on the message's element, else the
// world), which opens without waiting. Without them the message does
// nothing.
class TMainToolWindows {
public:
    virtual ~TMainToolWindows() = default;
    virtual void OpenScriptWindow(TElement* element) = 0;
};
// Process-wide; answers the one it replaces.
TMainToolWindows* SetMainToolWindows(TMainToolWindows* windows);
TMainToolWindows* MainToolWindows();

class TMainTool : public TOldMainTool, public TEngineServices {
    KAVRA_CLASS(TMainTool, TOldMainTool)
public:
    // Gives the engine's parts their services (while no other main tool
    // has taken them over).
    TMainTool();
    ~TMainTool() override;
    static void DescribeClass(TClassBuilder<TMainTool>& b);

    // Starts the engine: the data directory := the current directory, the
    // start of the base (with the start scripts), pending messages, message
    // 113 to itself, then the stored models (LoadStoredModels).
    void DoIt() override;
    // Starts the engine again over a world that lived on: a new object model
    // (CreateNewModel), pending messages, then the stored models.
    void DoItReActivate();
    // The start script (the first argument ending in ".OIL" that names an
    // existing file, else the option StartScript), then "SysReg.Oil" and
    // "Model.Oil" of the script directory (the engine root when none is
    // set), then the maps (LoadMaps); a missing StartScript, SysReg.Oil or
    // Model.Oil is one protocol line and the start goes on.
    void RunStartScripts() override;

    // ---- the stored models ----
    // A model file of the store directory: its name made absolute against
    // the engine root.
    QString StoreFileName(const QString& name) const;
    // The registry "PROJECTS" from the store's PROJECTS.kvr, else built by
    // "Projects.OIL"; the thematic maps "MAPS" from the store's Maps.kvr,
    // else built by "Maps.OIL", and then reset when they are a map set. Each
    // frees the elements of its name first, so a second load leaves one;
    // message 85 names the file before it is looked for. A file that is
    // there but does not load is one protocol line and leaves the element
    // out: its script does not run, so nothing built in its place is saved
    // over the file.
    void LoadProjects();
    void LoadMaps();
    // Each runs its loading script of the script directory only when the
    // object model has no element of its name ("RASTERS", "KATASTRS",
    // "CISELNIKY", "USERLAYERS_SHARED" then "USERLAYERS", "MapsInfo",
    // "SymbolZ"). A missing loading script is one protocol line.
    void LoadRasters();
    void LoadKatastrs();
    void LoadCodeBooks();
    void LoadUserLayers();
    void LoadMapsInfo();
    void LoadSymbolZ();
    // The loads of the start after the start scripts, in this order:
    // projects, rasters, cadastres, code books, user layers, map
    // information, point symbols.
    void LoadStoredModels();
    // Frees the whole object model, runs "Model.Oil" for a new one, loads
    // the maps and the stored models again and calls OnNewModelEvent.
    void CreateNewModel();
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // Writes the options, then asks "Opravdu ukončit aplikaci ?" with Yes,
    // No and Cancel; only Yes ends the application. Nothing when a tool
    // refuses to quit.
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    // The project intro dialog offering the last project (the options'
    // ProjectFile): a new project posts message 98, an existing one 99, the
    // last one is opened; its two check boxes then go into the options'
    // DontViewProjectIntroDialog and AutoOpenLastProject. Nothing without
    // the project dialogs.
    void ViewProjectIntroDialog();

    // Runs the script file to its end: "$SCRIPT" (any case) stands for the
    // options' script directory as stored, the name is made absolute
    // against the engine root; then pending messages are processed. An
    // empty name does nothing.
    void ExecuteScript(const QString& fileName);
    // The sender of the script that message 112 runs, else none.
    TElement* ScriptSender() const { return ElementFromHandle(m_scriptSender); }
    void SetScriptSender(TElement* sender) { m_scriptSender = ElementHandle(sender); }

    // The command-line arguments the start looks at; the process's own
    // (without the program) until set.
    QStringList Arguments() const;
    void SetArguments(const QStringList& arguments) { m_arguments = arguments; }

    // The script parameters (params.h of gis/engine).
    QString GetParam(const QString& name) const;
    void SetParam(const QString& name, const QString& value);
    bool GetParamAsBoolean(const QString& name) const;

    // Splits the text at the first "&" into an identifier and a value (both
    // trimmed) and calls OnGeneralEvent with them when the identifier is not
    // empty.
    void SetGeneralEvent(const QString& text);

    // Stored; values above 4 are stored as 4.
    int ActualAction() const { return m_actualAction; }
    void SetActualAction(int value) { m_actualAction = value > 4 ? 4 : value; }

    // The attribute tables of the map layers use the dBase table component
    // (process-wide).
    static bool No_BDE;
    // Messages 83 to 86 call no handler.
    bool No_FileEvents = false;
    // Cleared by message 21.
    bool ScriptReading = false;

    // ---- events ----
    std::function<void(const QString& id, const QString& value)> OnGeneralEvent;
    std::function<void()> OnNewModelEvent;
    std::function<void()> OnNewDATAEvent;
    std::function<void()> OnRastersChangeEvent;
    std::function<void()> OnMapsCHangeEvent;
    std::function<void()> OnVrsChangeEvent;
    std::function<void()> OnTypChangeEvent;
    std::function<void(bool& toSave)> OnSaveUserdataEvent;
    std::function<void(bool continual)> OnContinualChangeEvent;
    std::function<void(const QString& file)> On_FileBeforeLoadEvent;
    std::function<void(const QString& file)> On_FileAfterSaveEvent;
    std::function<void(const QString& file)> On_FileExistsEvent;
    std::function<void(const QString& file)> On_FileDeleteEvent;

    // ---- options ----
    // The options: made as a child of the main tool on first use.
    TBaseOptions* GetOptions() override;
    // Frees the options child, if any, and keeps the element by reference
    // (not as a child).
    void SetOptions(TBaseOptions* options) override;
    TOptions* Options();
    // "Kavra01.ini" in the engine root.
    QString IniFileName() const override;
    // The options' script directory with a trailing separator (a lone
    // separator when none is set); "$SCRIPT" in a script name stands for the
    // directory as the options hold it (ExpandScriptName, enginedirs.h).
    QString ScriptDirectory();
    // The program's folder with a trailing separator.
    static QString ExePath();
    // Whether the application may end when asked to quit (message 2): the
    // console front end never lets the question end it.
    bool MayQuit = true;
    // The name of the user layer being edited: kept only in the program-wide
    // edit-layer text, which level expressions read for "$USR".
    QString ActualEditLayer() const;
    void SetActualEditLayer(const QString& name);
    // The object model's user layers "UserLayers"; none when it has none.
    TEntity* EditLayers() const;
    // The Modified flag of the user layer being edited: false when
    // EditLayers has no record of that name; writing sets the flag only
    // when the record is there.
    bool ActualEditLayerChanged() const;
    void SetActualEditLayerChanged(bool changed);

    // ---- services of the engine's parts ----
    // The script runs with the sender as ScriptSender.
    void RunScript(const QString& fileName, TElement* sender) override;
    // Through the embedding application's downloader when it set one, else
    // through the installed one; the file is replaced only by a complete
    // download.
    bool Download(const QString& url, const QString& fileName, QString* error) override;
    // The yes/no question of the user-interaction service: Yes or No.
    TConfirmResult Confirm(const QString& caption, const QString& question) override;
    void PostToMainTool(TKavraMessage* message) override;

    // ---- projects (TMainToolProjects does the work) ----
    QString GetProjectDataDirectoryEx() const override;
    // The open project, held as a child; none when no project is open.
    // Setting frees the former one.
    TElement* Project() const { return ElementFromHandle(m_project); }
    void SetProject(TElement* project);
    // Passed to the registry when a project is imported.
    QString DataProfileName;
    // Set while an import or an export runs.
    bool NoAutoSave = false;

    // ---- maps and continual mode (mapcommands.cpp) ----
    // Continual mode: no single project is open and the units load piece by
    // piece. Writing the current value does nothing; otherwise the flag is
    // kept and, with the tool at zero activity, the data switched
    // (TMainToolMaps); then the raster, VRS and TYP check scripts run and
    // OnContinualChangeEvent hears the new value.
    bool Continual() const { return m_continual; }
    void SetContinual(bool continual);
    qint32 ContinualYear = 0;
    bool AutoSaveNeeded = false;
    // The sub-tool "EDITOR", looked up on first read and remembered;
    // setting replaces the remembered tool.
    TTool* Editor();
    void SetEditor(TTool* editor);
    // The scripts of the script directory that check, save and edit the
    // project's rasters, VRS and TYP settings, cadastres and user layers.
    void SaveRasters();
    void CHeckProjectRasters();
    void SaveProjectRasters();
    void SetupProjectRasters();
    void SaveKatastrs();
    void CheckProjectVRS();
    void SaveProjectVRS();
    void SetupProjectVRS();
    void CheckProjectTYP();
    void SaveProjectTYP();
    void SetupProjectTYP();
    void SaveUserLayers();
    // The options' CreateContinualProjectsScript and SaveContinualScript.
    void CreateContinualProjects();
    void SaveProjectAsContinual();
    // The three check scripts, as after every project open.
    void CheckProjectSettings();

private:
    void FileEvent(TKavraMessage* message);
    // Messages 39, 40 and 63: a tool of the registered class, added to the
    // main tool's tools, on the element (owners: the explorer of owners).
    void OpenInspectionTool(const QString& className, TElement* input, bool owners);
    // The script of the script directory (the engine root when none is
    // set), made absolute; when it is not there, one protocol line and
    // false.
    bool RunEngineScript(const QString& script);
    void LoadModelFile(const QString& element, const QString& fileName, const QString& script);
    void LoadIfMissing(const QString& element, const QString& script);

    quint32 m_options = 0;  // reference number: options freed elsewhere read as none
    quint32 m_scriptSender = 0;
    quint32 m_project = 0;
    int m_actualAction = 0;
    std::optional<QStringList> m_arguments;
    bool m_continual = false;
    quint32 m_editor = 0;
};

void RegisterMainToolClasses();
