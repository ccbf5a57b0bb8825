/*
 * Does the main tool's project work: opening, creating, importing, exporting, saving and joining
 * projects. The open project is held by the tool, while its data and the registry are the elements
 * "DATA" and "PROJECTS" of the world's object model, looked up by name when needed. Opening a
 * project first resets DATA to an empty structure and then reads the data file into it. Creating
 * one only posts an import message, and the handler of that message runs the import script, enters
 * the project in the registry and saves everything. Scripts do much of the work, so the steps
 * around them depend on their order.
 */
#include "gis/projects/engineprojects.h"
#include "gis/projects/mapsandcodes.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/projects/projectfiles.h"
#include "gis/projects/projectviews.h"
#include "gis/projects/userdata.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int tm_NewProject = 98;
constexpr int tm_SaveProject = 100;
constexpr int tm_Import = 114;
constexpr int tm_Export = 115;
constexpr int tm_FileExists = 85;

const QString kData = QStringLiteral("DATA");
const QString kProjects = QStringLiteral("PROJECTS");

const QString kRestoreQuestion = QStringLiteral(
    "Při načítání dat Projektu došlo k Chybě, přejete si obnovu ze záložní souboru?(ANO) Osobně bych "
    "doporučoval ukončit aplikaci a zkusit načtení znovu (NE,STORNO)");
const QString kNoBackup = QStringLiteral("Je to smutné, ale záložní soubor neexistuje! Bůh žehnej GISu.");
const QString kBackupFailedToo
    = QStringLiteral("I při načítání dat Projektu ze zálohy došlo k Chybě, soubory budou vráceny do "
                     "původního stavu bez ohledu "
                     "na Vaši odpověď. Obraťte se s důvěrou na autory programu, naděje umírá poslední.");
const QString kImportQuestion
    = QStringLiteral("Projekt neobsahuje dosud žádná data, přejete si je nyní naimportovat ?");
const QString kNoProject = QStringLiteral("Není inicializován žádný projekt!");

TObjectModel* Model()
{
    TWorld* world = World();
    return world ? world->ObjectModel() : nullptr;
}

// Null when there is no world, no model or no such element; callers cannot tell these apart and
// treat them alike.
TElement* ModelElement(const QString& name)
{
    TObjectModel* model = Model();
    return model ? model->FindElementName(name) : nullptr;
}

// Null both when no project is open and when the open one is of another class.
TKAVRALHCProject* OpenProject(TMainTool& tool) { return dynamic_cast<TKAVRALHCProject*>(tool.Project()); }

// A directory name with a separator after it; empty stays empty (the
// engine root).
QString WithSeparator(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

// The directory part of a file name with its separator, as given.
QString DirectoryPart(const QString& fileName)
{
    // The later of the two separators wins, so "a\b/c.opr" gives "a\b/". With neither present both
    // searches give -1 and the result is empty.
    const qsizetype slash
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

// Tests nothing itself: it posts the file name and processes the pending messages, so handlers can
// react before the caller goes on to test or open the file.
void FileExistsEvent(TMainTool& tool, const QString& fileName)
{
    tool.PostTextMsg(tm_FileExists, fileName, &tool);
    ProcessPendingMessages();
}

void Progress(TMainTool& tool, const QString& text)
{
    tool.SetProgressText(text);
    ProcessPendingMessages();
}

void ShowMessage(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Information)
{
    dx::ui::ui().message(text, kind);
}

// Runs a script of the script directory when it is there; a missing one is
// one protocol line when missingIsNoted.
void RunScriptOfScriptDirectory(TMainTool& tool, const QString& name, bool missingIsNoted)
{
    const QString file = ExpandRootPath(WithSeparator(tool.Options()->ScriptDirectory) + name);
    if (!dx::paths::exists(file)) {
        if (missingIsNoted) tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
        return;
    }
    tool.ExecuteScript(QFileInfo(file).absoluteFilePath());
}

void SetEditorData(TMainTool& tool) { tool.ExecuteScript(tool.Options()->EditorDataScript); }

QString RegistryFile(TMainTool& tool)
{
    return ExpandRootPath(
        WithSeparator(tool.Options()->GetStoreDirectory()) + QStringLiteral("PROJECTS.kvr"));
}

// The data file's tree in place of "DATA" when it reads as one; the former
// "DATA" is freed then. False, with nothing changed, otherwise.
bool ReadDataFile(const QString& fileName)
{
    const QString file = dx::paths::resolve(fileName);
    // Links and anything that is not an ordinary file are refused before the loader sees them.
    if (dx::paths::isLink(file) || !QFileInfo(file).isFile()) return false;
    TElement* root = LoadElementFile(file);
    if (!root) return false;
    if (root->GetName().compare(kData, Qt::CaseInsensitive) != 0) {
        // Not a project's data: the model keeps its own.
        delete root;
        return false;
    }
    TObjectModel* model = Model();
    // The old tree goes before the new one is added, so the model never holds two elements named
    // "DATA". It goes only now, after the new one has passed the name check.
    if (TElement* old = model->FindElementName(kData)) model->FreeElement(old);
    model->AddElement(root);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- registry

void TEngineProjects::LoadProjects(TMainTool& tool)
{
    // The main tool reads the registry as at its start (its file, else the
    // script that builds it); what is read must be a registry.
    tool.LoadProjects();
    TObjectModel* model = Model();
    if (!model) return;
    TElement* root = model->FindElementName(kProjects);
    if (!root || dynamic_cast<TKavra01Projects*>(root)) return;
    // A root of the wrong class must not stay: SaveRegistry checks only that an element named
    // "PROJECTS" exists and would write it over the registry file.
    model->FreeElement(root);
    tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Soubor projektů nelze načíst: ") + RegistryFile(tool));
}

void TEngineProjects::SaveProjects(TMainTool& tool) { SaveRegistry(tool); }

void TEngineProjects::SaveRegistry(TMainTool& tool)
{
    TElement* registry = ModelElement(kProjects);
    if (!registry) return;
    // A failed write is shown to the user and not passed on, so callers continue as after a
    // successful save.
    try {
        SaveModelFileInPlace(registry, RegistryFile(tool));
    } catch (const Exception& e) {
        ShowMessage(e.Message(), dx::ui::MessageKind::Error);
    }
}

// ---------------------------------------------------------------- project

bool TEngineProjects::ProjectChanged(TMainTool& tool)
{
    TKAVRALHCProject* project = OpenProject(tool);
    return project && project->Modified();
}

void TEngineProjects::SetProjectChanged(TMainTool& tool, bool changed)
{
    if (TKAVRALHCProject* project = OpenProject(tool)) project->SetModified(changed);
}

namespace {
// Returns the static flag by reference, so the getter and the setter share one mapping.
// NewSplitted leaves the switch and takes the final return.
bool& UserDataFlagOf(TMainToolProjects::UserDataFlag flag)
{
    switch (flag) {
    case TMainToolProjects::UserDataFlag::Splitted:
        return TUserData::UserDataSplitted;
    case TMainToolProjects::UserDataFlag::NextSplitted:
        return TUserData::NextUserDataSplitted;
    case TMainToolProjects::UserDataFlag::NewSplitted:
        break;
    }
    return TUserData::NewUserDataSplitted;
}
}  // namespace

bool TEngineProjects::GetUserDataFlag(UserDataFlag flag) { return UserDataFlagOf(flag); }

void TEngineProjects::SetUserDataFlag(UserDataFlag flag, bool value) { UserDataFlagOf(flag) = value; }

void TEngineProjects::CheckUserDataForSave(TMainTool& tool) { TUserData::CheckUserDataForSave(tool); }

// Names the extra data folder of the current unit: number 401 and year 2015 give "DATAEX/401_2015"
// under the project directory, without a closing separator. The folder is only named, not created.
// An empty string means that the unit is missing or its number or year is still 0.
QString TEngineProjects::ProjectDataDirectoryEx(TMainTool& tool)
{
    // In continual mode no project is open: the unit active in the
    // continual set names the folder.
    if (tool.Continual()) {
        TKavra01LHCInfo* entry = ActiveContinualEntry();
        if (!entry || entry->LHCNumber() == 0 || entry->LHCYear() == 0) return QString();
        return ProjectPath(
            tool, QStringLiteral("DATAEX/%1_%2").arg(entry->LHCNumber()).arg(entry->LHCYear()), QString());
    }
    auto* data = dynamic_cast<TEntity*>(ModelElement(kData));
    auto* model
        = data ? dynamic_cast<Tgis_ForestModel*>(data->FindElementName(QStringLiteral("LHC"))) : nullptr;
    // The first Tgis_LHC child of the model names the folder, even if more follow.
    Tgis_LHC* unit = model ? model->FindChild<Tgis_LHC>() : nullptr;
    if (!unit || unit->Cislo == 0 || unit->ROK == 0) return QString();
    return ProjectPath(tool, QStringLiteral("DATAEX/%1_%2").arg(unit->Cislo).arg(unit->ROK), QString());
}

namespace {
struct TYearCheck {
    qint32 unit = 0;
    qint32 year = 0;
    bool armed = false;
};
TYearCheck& YearCheck()
{
    static TYearCheck check;
    return check;
}
}  // namespace

// Works in two calls. With setup it stores the expected year and arms the check; without setup it
// ignores its arguments and writes the stored year into the model's current unit. After
// CheckLHCYear(5, 2020, true), a loaded unit with ROK 2019 is set to 2020 by CheckLHCYear(0, 0,
// false).
void TEngineProjects::CheckLHCYear(qint32 unit, qint32 year, bool setup)
{
    TYearCheck& check = YearCheck();
    if (setup) {
        check = {unit, year, true};
        return;
    }
    if (!check.armed || check.year == 0) return;
    auto* data = dynamic_cast<TEntity*>(ModelElement(kData));
    auto* model
        = data ? dynamic_cast<Tgis_ForestModel*>(data->FindElementName(QStringLiteral("LHC"))) : nullptr;
    // Leaves the check armed, so a later call can still apply the year once a model exists.
    if (!model) return;
    // A model just read has no current unit yet: its first one then.
    Tgis_LHC* current = model->ActualLHC();
    if (!current) current = model->FindChild<Tgis_LHC>();
    if (current && current->ROK != check.year) current->ROK = check.year;
    // Disarmed even when the year already agreed or the model had no unit, so the stored year is
    // not applied again to the next project opened.
    check.armed = false;
}

// Talks to the script through tool parameters: the file name and data type go in, and "Result"
// comes back as text and is returned as a number. The type decides what is refreshed afterwards.
int TEngineProjects::LoadProjectDataFormKVR(TMainTool& tool, const QString& fileName, const QString& dataType)
{
    tool.SetParam(QStringLiteral("DataFromKVR"), QStringLiteral("true"));
    tool.SetParam(QStringLiteral("FileName"), fileName);
    tool.SetParam(QStringLiteral("DataType"), dataType);
    // Has to come before the script runs, while the present user data is still in place.
    if (dataType == QLatin1String("DATA")) TUserData::CheckUserDataForSave(tool);
    RunScriptOfScriptDirectory(tool, QStringLiteral("LoadProjectDataFromKVR.oil"), true);
    bool ok = false;
    // Surrounding blanks are accepted, so " 1 " counts as 1; text that is not a number counts as
    // 0.
    int result = tool.GetParam(QStringLiteral("Result")).trimmed().toInt(&ok);
    if (!ok) result = 0;
    // The registry, settings and user data are refreshed only after a DATA load that reported 1.
    // The VRS and TYP checks below run whatever the result.
    if (dataType == QLatin1String("DATA") && result == 1) {
        LoadProjects(tool);
        tool.CheckProjectSettings();
        TUserData::LoadUserDataCheckSplit(tool);
    }
    if (dataType == QLatin1String("VRS")) tool.CheckProjectVRS();
    if (dataType == QLatin1String("TYP")) tool.CheckProjectTYP();
    SetEditorData(tool);
    return result;
}

// The extension is given with its dot, or empty for a folder: directory "P", name "LHP1" and
// ".OPR" give "P/LHP1.OPR" before the root is expanded.
QString TEngineProjects::ProjectPath(TMainTool& tool, const QString& name, const QString& extension)
{
    return ExpandRootPath(WithSeparator(tool.Options()->ProjectDirectory) + name + extension);
}

void TEngineProjects::LoadProjectFromFile(TMainTool& tool, const QString& fileName)
{
    TOptions* options = tool.Options();
    // Compares the names exactly as written, so the same file under another spelling is loaded
    // again.
    if (OpenProject(tool) && options->ProjectFile == fileName) return;
    tool.StartProgress(QStringLiteral("Otevírání projektu: ") + fileName, 0, 0);
    Progress(tool, QStringLiteral("Čtení projektového souboru ..."));
    FileExistsEvent(tool, fileName);
    const QString file = dx::paths::resolve(ExpandRootPath(fileName));
    // A link is treated like an unreadable file. Both end below with null, as does a file holding
    // an element of another class, which is then deleted.
    TElement* loaded = dx::paths::isLink(file) ? nullptr : LoadElementFile(file);
    auto* project = dynamic_cast<TKAVRALHCProject*>(loaded);
    // Nothing has been replaced up to here, so after a failure the former project stays open with
    // its data.
    if (!project) {
        delete loaded;
        ShowMessage(
            QStringLiteral("Projektový soubor nelze načíst: ") + fileName, dx::ui::MessageKind::Error);
        tool.EndProgress();
        return;
    }
    Progress(tool, QStringLiteral("Kontrola uložení původního projektu ..."));
    // Must precede SetProject and CreateNewDATA, which replace the project and the data this check
    // is about.
    TUserData::CheckUserDataForSave(tool);
    tool.SetProject(project);
    // The flag for the next project takes effect only now, so the check above still worked with
    // the former project's flag.
    TUserData::UserDataSplitted = TUserData::NextUserDataSplitted;
    options->ProjectFile = fileName;
    // Clears the former project's data before the new file is read. If that reading fails, the
    // model holds the empty structure and not another project's data.
    CreateNewDATA(tool);
    // The folder the project file was opened from replaces whatever directory was read from the
    // file, so a project moved together with its data is still found.
    project->DataDirectory = DirectoryPart(fileName);

    bool import = false;
    // A missing data file is no error: the user is offered an import instead. The result of
    // LoadProjectData is not used, so the steps below also run on the empty structure.
    if (project->DataFileExists())
        LoadProjectData(tool);
    else
        import = tool.Confirm(QStringLiteral("Projekt: ") + project->GetName(), kImportQuestion)
            == TConfirmResult::Yes;

    RunScriptOfScriptDirectory(tool, QStringLiteral("DataCheck.oil"), false);
    // Applies a year armed earlier with setup; it has to wait until the units are in the model.
    CheckLHCYear(0, 0, false);
    LoadProjects(tool);
    tool.CheckProjectSettings();
    TUserData::SolveNewOrDeleteFiles_Start(tool);
    TUserData::LoadUserDataCheckSplit(tool);
    LoadProjectionInfo(tool);
    SetEditorData(tool);
    tool.EndProgress();
    // Posted after EndProgress, as the import opens a progress display of its own.
    if (import) tool.PostMsg(tm_Import, &tool, nullptr, false);
}

// Reads the project's data file into the model, or its backup if the user agrees. True means that
// one of the two is now in place as DATA; on false, DATA is as it was before the call.
bool TEngineProjects::LoadProjectData(TMainTool& tool)
{
    TKAVRALHCProject* project = OpenProject(tool);
    if (!project) return false;
    const QString file = project->DataFileName();
    Progress(tool, QStringLiteral("Čtení datového souboru ..."));
    if (ReadDataFile(file)) return true;

    const QString caption = QStringLiteral("Projekt: ") + project->GetName();
    if (tool.Confirm(caption, kRestoreQuestion) != TConfirmResult::Yes) return false;
    const QString backup = ChangeFileExt(file, QStringLiteral(".KV_"));
    FileExistsEvent(tool, backup);
    if (!dx::paths::exists(backup)) {
        ShowMessage(kNoBackup, dx::ui::MessageKind::Error);
        return false;
    }
    // A third name for the exchange, beside the data file and its backup: for "LHP1.kvr" the three
    // are "LHP1.kvr", "LHP1.KV_" and "LHP1.KV1".
    const QString swap = ChangeFileExt(file, QStringLiteral(".KV1"));
    FileExistsEvent(tool, swap);
    try {
        ExchangeWithBackup(file, backup, swap);
    } catch (const Exception& e) {
        ShowMessage(e.Message(), dx::ui::MessageKind::Error);
        return false;
    }
    Progress(tool, QStringLiteral("Čtení záložního datového souboru ..."));
    // After the exchange the backup stands under the data file's own name, so the same name is
    // read again.
    if (ReadDataFile(file)) return true;
    // The answer is ignored, as the text itself says: exchanging once more puts both files back
    // under their former names.
    tool.Confirm(caption, kBackupFailedToo);
    try {
        ExchangeWithBackup(file, backup, swap);
    } catch (const Exception& e) {
        ShowMessage(e.Message(), dx::ui::MessageKind::Error);
    }
    return false;
}

// Does nothing without both an open project and a DATA element. After the data it writes the
// project file as well, so a caller needs no separate SaveProject.
void TEngineProjects::SaveProjectData(TMainTool& tool)
{
    TKAVRALHCProject* project = OpenProject(tool);
    TElement* data = ModelElement(kData);
    if (!project || !data) return;
    try {
        SaveModelFileWithBackup(data, project->DataFileName());
    } catch (const Exception& e) {
        // The project stays changed: nothing of it was saved.
        ShowMessage(e.Message(), dx::ui::MessageKind::Error);
        return;
    }
    project->SetModified(false);
    SaveProject(tool);
}

void TEngineProjects::SaveProject(TMainTool& tool)
{
    TKAVRALHCProject* project = OpenProject(tool);
    const QString file = tool.Options()->ProjectFile;
    if (!project || file.isEmpty()) return;
    try {
        SaveModelFileInPlace(project, ExpandRootPath(file));
        // Reached only when the project file was written, since an exception above skips it.
        SaveProjectionInfo(tool);
    } catch (const Exception& e) {
        ShowMessage(e.Message(), dx::ui::MessageKind::Error);
    }
}

// Unlike the other save methods it catches nothing: a failed write reaches the caller as an
// exception.
void TEngineProjects::SaveData(TElement* data, const QString& fileName)
{
    SaveModelFileInPlace(data, fileName);
}

void TEngineProjects::ImportData(TMainTool& tool)
{
    Progress(tool, QStringLiteral("Probíhá import externích dat ..."));
    tool.ExecuteScript(tool.Options()->ImportScript);
    if (TKAVRALHCProject* project = OpenProject(tool)) {
        // Marking it changed marks its changes as not exported: this first.
        project->SetModified(true);
        project->LastChangesExported = true;
    }
}

void TEngineProjects::CreateNewDATA(TMainTool& tool)
{
    Progress(tool, QStringLiteral("Rušení stávajících dat..."));
    if (auto* data = dynamic_cast<TEntity*>(ModelElement(kData)))
        while (data->Count() > 0) data->FreeElementIndex(data->Count() - 1);
    if (auto* maps = dynamic_cast<TThematicMapEntity*>(ModelElement(QStringLiteral("MAPS")))) maps->Clear();
    Progress(tool, QStringLiteral("Vytváření struktury nových dat ..."));
    RunScriptOfScriptDirectory(tool, QStringLiteral("DATA.Oil"), true);
    Progress(tool, QStringLiteral("Struktura nových dat zdárně vytvořena"));
    // Called after the structure script, so the receiver finds the new structure and not the
    // emptied one.
    if (tool.OnNewDATAEvent) tool.OnNewDATAEvent();
}

// Builds an unsaved project from a path to source data; the caller owns it. "D:/in/a.xml" is of
// kind XML and must exist, otherwise null is returned. Any other path is taken as a folder, is not
// checked for existence and gets a closing separator; it is KVR3 if it holds "KVR000", else BLK.
TKAVRALHCProject* TEngineProjects::CreateProjectByPath(TMainTool& tool, const QString& path)
{
    QString source = path;
    QString kind;
    if (QFileInfo(path).suffix().compare(QLatin1String("XML"), Qt::CaseInsensitive) == 0) {
        if (!dx::paths::exists(ExpandRootPath(path))) return nullptr;
        kind = QStringLiteral("XML");
    } else {
        source = WithSeparator(path);
        kind = dx::paths::exists(ExpandRootPath(source + QStringLiteral("KVR000"))) ? QStringLiteral("KVR3")
                                                                                    : QStringLiteral("BLK");
    }
    auto* project = new TKAVRALHCProject();
    project->SetName(QStringLiteral("LHPtmp"));
    project->Author = QStringLiteral("KAVRA01");
    // Carries more than a remark: the import handler compares this text to choose the import
    // script.
    project->Comment = kind;
    project->ExternalDataDirectory = source;
    project->DataDirectory = tool.Options()->ProjectDirectory;
    return project;
}

// Returns the first free name: with LHP.OPR and LHP1.OPR present the answer is "LHP2", and a gap
// left by a deleted project is filled again. Nothing is reserved, so the same name comes back
// until its file exists.
QString TEngineProjects::FindProjectName(TMainTool& tool)
{
    const QString base = QStringLiteral("LHP");
    if (!dx::paths::exists(ProjectPath(tool, base, QStringLiteral(".OPR")))) return base;
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!dx::paths::exists(ProjectPath(tool, name, QStringLiteral(".OPR")))) return name;
    }
}

void TEngineProjects::DeleteProject(TMainTool& tool, const QString& projectName)
{
    for (const char* ext : {".opr", ".kvr", ".kv_"}) {
        // Each extension has its own try, so a removal that throws does not stop the remaining
        // ones.
        try {
            RemoveFileChecked(ProjectPath(tool, projectName, QString::fromLatin1(ext)));
        } catch (const Exception&) {
            // Nothing is reported: the registry no longer names the file.
        }
    }
}

// Moves the projects of another directory into this one and merges its registry. Returns 5 if the
// source is no directory and 4 if either registry is missing or unreadable. A single project's
// trouble does not stop the loop: 2 stands for a missing data file and 3 for a failed copy, and
// the last one met is returned. Entries whose project file is missing or unreadable are skipped
// without a code.
int TEngineProjects::JoinProjects(TMainTool& tool, const QString& sourcePath)
{
    const QString source = WithSeparator(ExpandRootPath(sourcePath));
    if (!QFileInfo(source).isDir()) return 5;
    const QString sourceRegistryFile = source + QStringLiteral("PROJECTS.kvr");
    FileExistsEvent(tool, sourceRegistryFile);
    auto* target = dynamic_cast<TKavra01Projects*>(ModelElement(kProjects));
    if (!target || !dx::paths::exists(sourceRegistryFile) || dx::paths::isLink(sourceRegistryFile)) return 4;
    // Owns the whole source registry, including its entries; an entry that is to survive must be
    // taken out before this is released.
    std::unique_ptr<TElement> loaded(LoadElementFile(dx::paths::resolve(sourceRegistryFile)));
    auto* sourceRegistry = dynamic_cast<TKavra01Projects*>(loaded.get());
    if (!sourceRegistry) return 4;

    int result = 0;
    TKavra01LHCEntity* entries = sourceRegistry->LHCs();
    // Runs backwards because a joined entry is removed from this list, which would shift the
    // entries still to be visited in a forward loop.
    for (int i = entries->Count() - 1; i >= 0; --i) {
        auto* entry = dynamic_cast<TKavra01LHCInfo*>(entries->Get(i));
        if (!entry) continue;
        const QString projectFile = source + entry->ProjectName + QStringLiteral(".opr");
        FileExistsEvent(tool, projectFile);
        if (!dx::paths::exists(projectFile) || dx::paths::isLink(projectFile)) continue;
        std::unique_ptr<TElement> project(LoadElementFile(dx::paths::resolve(projectFile)));
        if (!project) continue;
        const QString dataFile = source + entry->ProjectName + QStringLiteral(".kvr");
        FileExistsEvent(tool, dataFile);
        if (!dx::paths::exists(dataFile)) {
            result = 2;
            continue;
        }
        // Files are renamed after the unit: number 401 and year 2015 give "LHP_401_2015", whatever
        // the source called them.
        const QString newName = QStringLiteral("LHP_%1_%2").arg(entry->LHCNumber()).arg(entry->LHCYear());
        project->SetName(newName);
        // The joined project's files are complete in their places before
        // anything is removed: a failure leaves this directory's project
        // and the source's files as they were.
        const QString newData = ProjectPath(tool, newName, QStringLiteral(".kvr"));
        const QString newProject = ProjectPath(tool, newName, QStringLiteral(".opr"));
        const QString stagedData = newData + QStringLiteral(".tmp");
        const QString stagedProject = newProject + QStringLiteral(".tmp");
        try {
            CopyFileChecked(dataFile, stagedData);
            SaveModelFileInPlace(project.get(), stagedProject);
            MoveFileChecked(stagedData, newData);
            MoveFileChecked(stagedProject, newProject);
        } catch (const Exception& e) {
            // Either staged file may not exist, depending on the step that failed; QFile::remove
            // then just returns false.
            QFile::remove(stagedData);
            QFile::remove(stagedProject);
            tool.PostTextMsg(tm_AddToProtocol, e.Message());
            result = 3;
            continue;
        }
        if (TKavra01LHCInfo* old = target->GetLHCInfo(entry->LHCNumber(), entry->LHCYear(), false)) {
            // An old project under another name loses all its files. Under the same name its files
            // have just been replaced by the joined ones, so DeleteProject would remove the new
            // project; only the backup of the old data is left to delete.
            if (old->ProjectName.compare(newName, Qt::CaseInsensitive) != 0)
                DeleteProject(tool, old->ProjectName);
            else
                RemoveFileChecked(ProjectPath(tool, newName, QStringLiteral(".kv_")));
            target->LHCs()->FreeElement(old);
        }
        // The project is already in its new place, so a leftover source file is only noted in the
        // protocol and the entry is still joined.
        try {
            RemoveFileChecked(projectFile);
            RemoveFileChecked(dataFile);
        } catch (const Exception& e) {
            tool.PostTextMsg(tm_AddToProtocol, e.Message());
        }
        entry->ProjectName = newName;
        // Takes the entry out of the source list without freeing it, before the target adopts it.
        // If it stayed there, releasing the source registry would free it under the target.
        entries->RemoveElement(entry);
        target->LHCs()->AddElement(entry);
    }
    // Frees the source registry with the entries that were not joined; the joined ones now belong
    // to the target.
    loaded.reset();
    SaveRegistry(tool);
    return result;
}

// ---------------------------------------------------------------- messages

void TEngineProjects::HandleMessage(TMainTool& tool, TKavraMessage*& message, bool& handled)
{
    switch (message->Message) {
    case tm_SaveProject:
        handled = true;
        SaveProjectData(tool);
        break;
    case tm_NewProject: {
        handled = true;
        tool.Error = 0;
        auto* text = dynamic_cast<TKavraTextMessage*>(message);
        TKAVRALHCProject* project = nullptr;
        if (text && !text->Text.isEmpty()) {
            project = CreateProjectByPath(tool, text->Text);
            // Error 1 tells the sender that the path gave no project. Leaving the dialog further
            // down keeps Error at 0.
            if (!project) {
                tool.Error = 1;
                break;
            }
        } else {
            // Without a path the user describes the source data in the
            // project dialog; leaving it (or no dialogs) builds nothing.
            if (MainToolDialogs()) project = MainToolDialogs()->NewProjectDialog(tool);
            if (!project) break;
        }
        // From here on the open project counts, not the continual set; ProjectDataDirectoryEx, for
        // one, chooses by this mode.
        tool.SetContinual(false);
        tool.StartProgress(QStringLiteral("Tvorba nového projektu: ") + project->GetName(), 0, 0);
        CreateNewDATA(tool);
        tool.SetProject(project);
        // The import is queued and not called directly, so it runs as a message of its own with
        // the new project already set.
        tool.PostMsg(tm_Import, &tool, nullptr, false);
        tool.EndProgress();
        break;
    }
    case tm_Import: {
        handled = true;
        TKAVRALHCProject* project = OpenProject(tool);
        if (!project) {
            ShowMessage(kNoProject);
            break;
        }
        TOptions* options = tool.Options();
        // Held from here until the saves below are done, so that no automatic save is made of
        // half-imported data.
        tool.NoAutoSave = true;
        tool.StartProgress(QStringLiteral("Import"), 0, 0);
        Progress(tool, QStringLiteral("Probíhá import externích dat "));
        // The match is exact. "BLK" and any comment a user has typed lead to the ordinary import
        // script.
        if (project->Comment == QLatin1String("XML"))
            tool.ExecuteScript(options->ImportXMLScript);
        else if (project->Comment == QLatin1String("KVR3"))
            tool.ExecuteScript(ExpandRootPath(QStringLiteral("VIRERA/ImportKVR3.oil")));
        else
            tool.ExecuteScript(options->ImportScript);
        tool.EndProgress();
        SetEditorData(tool);
        ProcessPendingMessages();
        ProcessPendingMessages();
        // Without a registry the import still goes on and the project is saved, just not entered.
        if (auto* registry = dynamic_cast<TKavra01Projects*>(ModelElement(kProjects))) {
            QString oldName;
            registry->AddProject(project, oldName, TUserData::NewUserDataSplitted, tool.DataProfileName);
        }
        // The name is read only after AddProject, so the file follows the name the project has by
        // then.
        const QString file = ProjectPath(tool, project->GetName(), QStringLiteral(".OPR"));
        // Has to be set before SaveProject, which takes its target from this option and does
        // nothing while it is empty.
        options->ProjectFile = file;
        SaveProject(tool);
        SaveProjectData(tool);
        SaveProjects(tool);
        tool.CheckProjectSettings();
        RunScriptOfScriptDirectory(tool, QStringLiteral("DataProfileCheck.oil"), false);
        tool.NoAutoSave = false;
        break;
    }
    case tm_Export: {
        handled = true;
        auto* text = dynamic_cast<TKavraTextMessage*>(message);
        if (!text) break;
        QString name = text->Text;
        // Removes the first "&" and the blanks around it: "Export & LHC" becomes "ExportLHC", and
        // the script is then taken from the option "ExportLHCScript". A text without "&" is used
        // as it stands, untrimmed.
        if (const qsizetype amp = name.indexOf(QLatin1Char('&')); amp >= 0)
            name = name.left(amp).trimmed() + name.mid(amp + 1).trimmed();
        tool.NoAutoSave = true;
        tool.ExecuteScript(tool.OptionPropString(name + QStringLiteral("Script")));
        tool.NoAutoSave = false;
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- registration

void RegisterProjectClasses()
{
    // Static because the main tool is given only its address, which has to stay valid after this
    // function returns.
    static TEngineProjects projects;
    SetMainToolProjects(&projects);
    InstallEngineMaps();
}
