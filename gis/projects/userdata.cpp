/*
 * Moves the user data of a forest unit between the object model's "USERDATA" element and its
 * files, which are either one combined file or one file for each layer. A load hangs the file's
 * tree into the model and then runs the after-load script; a save runs the before-save script,
 * writes the "USERDATA" it leaves and frees it. Scripts are steered through the tool's parameters,
 * so these must be set before a script runs. The split turns the combined form into the layered
 * one, and the registry entry records which form a unit has.
 */
#include "gis/projects/userdata.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/geoelement.h"
#include "gis/mapmodel/projects.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/projectfiles.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>
#include <vector>

// Shared by the whole program, not held per project. LoadUserDataCheckSplit and
// CheckUserDataForSave choose the file form by this flag, so it must match the open project before
// either is called.
bool TUserData::UserDataSplitted = false;
bool TUserData::NextUserDataSplitted = false;
bool TUserData::NewUserDataSplitted = false;

namespace {

// 85 is posted before a file is looked for, 84 once a file has its final name, and 86 after a file
// was removed or moved away.
constexpr int tm_FileAfterSave = 84;
constexpr int tm_FileExists = 85;
constexpr int tm_FileDelete = 86;

const QString kUserData = QStringLiteral("USERDATA");
const QString kLoadError = QStringLiteral("Při načítání uživatelských dat došlo k Chybě");

TObjectModel* Model()
{
    TWorld* world = World();
    return world ? world->ObjectModel() : nullptr;
}

TElement* ModelElement(const QString& name)
{
    TObjectModel* model = Model();
    return model ? model->FindElementName(name) : nullptr;
}

void FreeModelElement(const QString& name)
{
    // The model needs no check here: an element can only have been found in a model that exists.
    if (TElement* e = ModelElement(name)) Model()->FreeElement(e);
}

// Frees from the end, so that no remaining child changes its index. Null is accepted, which lets
// callers pass the result of a failed cast.
void EmptyEntity(TEntity* entity)
{
    if (entity)
        while (entity->Count() > 0) entity->FreeElementIndex(entity->Count() - 1);
}

// Runs the message queue before returning, so handlers have acted on the file by the time the
// caller goes on.
void Post(TMainTool& tool, int message, const QString& fileName)
{
    tool.PostTextMsg(message, fileName, &tool);
    ProcessPendingMessages();
}

// The message goes out before the look at the disk, so the answer includes what a handler did. A
// folder of that name counts as missing.
bool Exists(TMainTool& tool, const QString& fileName)
{
    Post(tool, tm_FileExists, fileName);
    return QFileInfo(fileName).isFile();
}

QString WithSeparator(QString dir)
{
    // An empty directory stays empty: adding a slash would turn the file name after it into a path
    // from the root of the file system.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

QString InProjectDirectory(TMainTool& tool, const QString& name)
{
    return ExpandRootPath(WithSeparator(tool.Options()->ProjectDirectory) + name);
}

// The unit and year of the current data; false when they are not known.
bool CurrentUnit(qint32& unit, qint32& year)
{
    // The active unit's registry information comes first; the forest model in "DATA" is asked only
    // when that is missing. On false both outputs keep the values the caller gave them.
    if (auto* cont = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("CONT")))) {
        auto* active = dynamic_cast<TEntity*>(cont->FindElementName(QStringLiteral("ActiveLHC")));
        if (auto* info = active ? active->FindChild<TKavra01LHCInfo>() : nullptr) {
            unit = info->LHCNumber();
            year = info->LHCYear();
            return true;
        }
    }
    auto* data = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("DATA")));
    auto* model
        = data ? dynamic_cast<Tgis_ForestModel*>(data->FindElementName(QStringLiteral("LHC"))) : nullptr;
    // The first unit of the forest model stands for the data.
    Tgis_LHC* lhc = model ? model->FindChild<Tgis_LHC>() : nullptr;
    if (!lhc) return false;
    unit = lhc->Cislo;
    year = lhc->ROK;
    return true;
}

// A user data file's tree; none for a link, a missing file or one that
// does not load.
std::unique_ptr<TElement> LoadTree(const QString& fileName)
{
    const QString file = dx::paths::resolve(fileName);
    // The link test uses the resolved path, the same one that is then loaded. The caller owns the
    // returned tree.
    if (dx::paths::isLink(file) || !QFileInfo(file).isFile()) return nullptr;
    return std::unique_ptr<TElement>(LoadElementFile(file));
}

// Runs an options' script while it is named.
void RunOptionScript(TMainTool& tool, const QString& script)
{
    if (!script.isEmpty()) tool.ExecuteScript(script);
}

void RunScriptOfScriptDirectory(TMainTool& tool, const QString& name)
{
    const QString file = ExpandRootPath(WithSeparator(tool.Options()->ScriptDirectory) + name);
    // A missing script is only a protocol line, and the caller carries on as if it had run.
    if (!dx::paths::exists(file)) {
        tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
        return;
    }
    tool.ExecuteScript(QFileInfo(file).absoluteFilePath());
}

// Null when the model has no "PROJECTS" or when that element is of another class; callers must
// test for it.
TKavra01Projects* Registry()
{
    return dynamic_cast<TKavra01Projects*>(ModelElement(QStringLiteral("PROJECTS")));
}

QString RegistryFile(TMainTool& tool)
{
    return ExpandRootPath(
        WithSeparator(tool.Options()->GetStoreDirectory()) + QStringLiteral("PROJECTS.kvr"));
}

// A missing list reads as an empty one. The answer is a list of its own, so callers may remove
// entries from it without changing the model.
QStringList ListOf(const QString& name)
{
    auto* list = dynamic_cast<TStringListElement*>(ModelElement(name));
    return list ? list->CreateStringList() : QStringList();
}

void EmptyList(const QString& name) { EmptyEntity(dynamic_cast<TEntity*>(ModelElement(name))); }

// For unit 101, year 2020 and layer "USR" the split form gives "UDSL_101_2020_USR.kvr" and the
// combined form "USERDATA_101_2020.kvr", where the layer plays no part in the name.
QString FileOf(TMainTool& tool, qint32 unit, qint32 year, const QString& layer, bool splitted)
{
    return splitted ? TUserData::LayerFileName(tool, QStringLiteral("%1_%2").arg(unit).arg(year), layer)
                    : TUserData::UnitFileName(tool, unit, year);
}

// One layer of split data written for checking: its final name and the
// name it was written under.
struct TStagedLayer {
    // Both names are the same when the layer was written without staging.
    QString target;
    QString staged;
};

// The layers of "USERLAYERS_LOCAL" (inside "WORK" while "Split" is true),
// each gathered by the before-save script into "USERDATA" and written; the
// modified ones only unless splitting. With stage, each goes to a name
// beside its layer file and is read back: its tree must hold what was
// written. Raises when a layer cannot be written or checked.
std::vector<TStagedLayer> WriteLayers(TMainTool& tool, bool stage)
{
    const bool split = tool.GetParamAsBoolean(QStringLiteral("Split"));
    TEntity* layers = nullptr;
    if (split) {
        auto* work = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("WORK")));
        layers = work ? dynamic_cast<TEntity*>(work->FindElementName(QStringLiteral("USERLAYERS_LOCAL")))
                      : nullptr;
    } else {
        // Must run before the layers are looked up, as their Modified flags are read right after
        // it.
        RunScriptOfScriptDirectory(tool, QStringLiteral("BeforeSaveUserData_CheckModify.OIL"));
        layers = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("USERLAYERS_LOCAL")));
    }
    std::vector<TStagedLayer> written;
    if (!layers) return written;
    const QString unitYear = TUserData::GetUserDataLHCYearstring(tool);
    // The names are copied before any layer is written, because the scripts run in the next loop
    // may change the layers' container.
    QStringList names;
    for (int i = 0; i < layers->Count(); ++i) {
        auto* info = dynamic_cast<TKavra01UserLayerInfo*>(layers->Get(i));
        // While splitting, each layer is taken whatever its class or flag, since the combined file
        // will no longer hold the others.
        if (split || (info && info->Modified)) names << layers->Get(i)->GetName();
    }
    for (const QString& name : names) {
        // These two parameters tell the before-save script which single layer to gather.
        // "OnlyLayer" is set back straight after it, so that a later save of all user data with
        // the same script is not narrowed to one layer.
        tool.SetParam(QStringLiteral("OnlyLayer"), QStringLiteral("true"));
        tool.SetParam(QStringLiteral("LayerName"), name);
        RunOptionScript(tool, tool.Options()->BeforeSaveUserDataScript);
        tool.SetParam(QStringLiteral("OnlyLayer"), QStringLiteral("false"));
        auto* data = dynamic_cast<TEntity*>(ModelElement(kUserData));
        // When the script gathers nothing, the layer is passed over and its existing file stays as
        // it was.
        if (!data) continue;
        const QString target = TUserData::LayerFileName(tool, unitYear, name);
        const QString file = stage ? target + QStringLiteral(".split") : target;
        // Counted now because the element is freed before the file is read back.
        const int children = data->Count();
        try {
            SaveModelFileInPlace(data, file);
        } catch (const Exception&) {
            // The gathered data are freed on failure as well as on success, so that they are not
            // taken for the data of another layer.
            FreeModelElement(kUserData);
            throw;
        }
        FreeModelElement(kUserData);
        written.push_back({target, file});
        if (!stage) continue;
        std::unique_ptr<TElement> back = LoadTree(file);
        auto* entity = dynamic_cast<TEntity*>(back.get());
        // The check compares the number of direct children: if 4 were written, a readable tree
        // with 4 passes, while one with 3 or no tree at all raises.
        if (!entity || entity->Count() != children)
            throw Exception(QStringLiteral("Soubor uživatelské vrstvy nelze přečíst: ") + file);
    }
    return written;
}

}  // namespace

// ---------------------------------------------------------------- names

QString TUserData::GetUserDataLHCYearstring(TMainTool& tool)
{
    // Here the unit and year come from the parameters, which can name a unit other than the one
    // now open.
    if (tool.GetParamAsBoolean(QStringLiteral("SPLIT")))
        return tool.GetParam(QStringLiteral("LHC_KOD")) + QLatin1Char('_')
            + tool.GetParam(QStringLiteral("LHC_Year"));
    qint32 unit = 0;
    qint32 year = 0;
    // An empty string means that the unit is not known; LoadUserData and SaveUserData test for it
    // and do nothing with files then.
    if (!CurrentUnit(unit, year)) return QString();
    return QStringLiteral("%1_%2").arg(unit).arg(year);
}

QString TUserData::GetUserDataFileName(TMainTool& tool)
{
    qint32 unit = 0;
    qint32 year = 0;
    if (!CurrentUnit(unit, year)) return QString();
    return UnitFileName(tool, unit, year);
}

// The name without the year, as "USERDATA_101.kvr". LoadUserData looks for it when the name with
// the year is missing, and moves it to the newer name.
QString TUserData::GetUserDataOldFileName(TMainTool& tool)
{
    qint32 unit = 0;
    qint32 year = 0;
    if (!CurrentUnit(unit, year)) return QString();
    return InProjectDirectory(tool, QStringLiteral("USERDATA_%1.kvr").arg(unit));
}

QString TUserData::UnitFileName(TMainTool& tool, qint32 unit, qint32 year)
{
    return InProjectDirectory(tool, QStringLiteral("USERDATA_%1_%2.kvr").arg(unit).arg(year));
}

QString TUserData::LayerFileName(TMainTool& tool, const QString& unitYear, const QString& layer)
{
    return InProjectDirectory(
        tool, QStringLiteral("UDSL_") + unitYear + QLatin1Char('_') + layer + QStringLiteral(".kvr"));
}

// ---------------------------------------------------------------- files

void TUserData::DelFil(TMainTool& tool, const QString& fileName)
{
    if (!Exists(tool, fileName)) return;
    QFile::remove(fileName);
    // Posted after the removal, and not at all when there was no such file.
    Post(tool, tm_FileDelete, fileName);
}

namespace {
// Moves an existing file: 86 with the old and 84 with the new name; a move
// that fails is a protocol line and leaves the file where it was.
void MoveExisting(TMainTool& tool, const QString& fileName, const QString& newFileName)
{
    // The failure goes no further than the protocol, so a caller that needs the new file must look
    // for it itself, as LoadUserData does.
    try {
        MoveFileChecked(fileName, newFileName);
    } catch (const Exception& e) {
        tool.PostTextMsg(tm_AddToProtocol, e.Message());
        return;
    }
    Post(tool, tm_FileDelete, fileName);
    Post(tool, tm_FileAfterSave, newFileName);
}
}  // namespace

// A missing source is no error: nothing is moved and neither 84 nor 86 is posted.
void TUserData::RenFil(TMainTool& tool, const QString& fileName, const QString& newFileName)
{
    if (Exists(tool, fileName)) MoveExisting(tool, fileName, newFileName);
}

// ---------------------------------------------------------------- load

bool TUserData::LoadUserData(TMainTool& tool, const QString& fileName)
{
    QString file = fileName;
    // An empty name means the current unit's combined file, and only then is the older name
    // without the year tried.
    if (file.isEmpty()) {
        file = GetUserDataFileName(tool);
        if (file.isEmpty()) return false;
    }
    if (!Exists(tool, file)) {
        if (!fileName.isEmpty()) return false;
        const QString old = GetUserDataOldFileName(tool);
        if (!Exists(tool, old)) return false;
        MoveExisting(tool, old, file);
        // The backup follows its file, so that "USERDATA_101.KV_" becomes "USERDATA_101_2020.KV_"
        // and still belongs to the data it was made from.
        const QString oldBackup = ChangeFileExt(old, QStringLiteral(".KV_"));
        RenFil(tool, oldBackup, ChangeFileExt(file, QStringLiteral(".KV_")));
        // MoveExisting does not tell whether it succeeded, so the result is read from the disk.
        if (!QFileInfo(file).isFile()) return false;
    }
    // The new tree is loaded and checked before the old "USERDATA" is freed; a file that cannot be
    // read leaves the model as it was.
    std::unique_ptr<TElement> root = LoadTree(file);
    if (!dynamic_cast<TEntity*>(root.get())) {
        dx::ui::ui().message(kLoadError, dx::ui::MessageKind::Error);
        return false;
    }
    // The earlier element has to go first, or a lookup by name could find it instead of the new
    // one. The root takes the fixed name whatever it was called in the file, and the model owns it
    // before the script runs.
    FreeModelElement(kUserData);
    root->SetName(kUserData);
    Model()->AddElement(root.release());
    RunOptionScript(tool, tool.Options()->AfterLoadUserDataScript);
    return true;
}

void TUserData::LoadUserDataSplitted(TMainTool& tool)
{
    TObjectModel* model = Model();
    if (!model) return;
    auto* local = dynamic_cast<TEntity*>(model->FindElementName(QStringLiteral("USERLAYERS_LOCAL")));
    if (!local) {
        local = new TOwnerEntity();
        local->SetName(QStringLiteral("USERLAYERS_LOCAL"));
        model->AddElement(local);
    }
    // Layers left from an earlier load are dropped, also when the container was already there.
    EmptyEntity(local);
    // Copied first, since each load below runs a script that may change the model's layers.
    QStringList names;
    if (auto* layers = dynamic_cast<TEntity*>(model->FindElementName(QStringLiteral("USERLAYERS"))))
        for (int i = 0; i < layers->Count(); ++i) names << layers->Get(i)->GetName();
    const QString unitYear = GetUserDataLHCYearstring(tool);
    for (const QString& name : names) {
        const QString file = LayerFileName(tool, unitYear, name);
        // Each load replaces the "USERDATA" of the layer before it, so the after-load script must
        // take over what is needed before the next file comes. A layer without a file is skipped
        // without an error.
        if (Exists(tool, file)) LoadUserData(tool, file);
    }
    // Runs once, after the last layer, when all the loads are done.
    RunScriptOfScriptDirectory(tool, QStringLiteral("AfterLoadUserData_ResetLayers.OIL"));
}

bool TUserData::LoadUserDataCheckSplit(TMainTool& tool)
{
    if (!UserDataSplitted) return LoadUserData(tool);
    LoadUserDataSplitted(tool);
    // The split form answers true even when no layer file was found.
    return true;
}

// ---------------------------------------------------------------- save

void TUserData::SaveUserData(TMainTool& tool, const QString& fileName, bool actualLayerOnly)
{
    const QString file = fileName.isEmpty() ? GetUserDataFileName(tool) : fileName;
    // Set before the script so that it can read it, and set to "false" as well, so that the value
    // of an earlier call does not linger.
    tool.SetParam(QStringLiteral("SaveActualLayerOnly"),
        actualLayerOnly ? QStringLiteral("true") : QStringLiteral("false"));
    if (file.isEmpty()) return;
    RunOptionScript(tool, tool.Options()->BeforeSaveUserDataScript);
    TElement* data = ModelElement(kUserData);
    // With no data gathered nothing is written, and the project keeps its changed mark.
    if (!data) return;
    try {
        SaveModelFileWithBackup(data, file);
        // Only a save to the unit's own file clears the mark; a copy written under a given name
        // does not count as saving the project. A failed write jumps past this line.
        if (fileName.isEmpty()) MainToolProjects()->SetProjectChanged(tool, false);
    } catch (const Exception& e) {
        // The project stays changed: its user data are not saved.
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
    // Freed after a failed write too.
    FreeModelElement(kUserData);
}

QStringList TUserData::SaveUserDataSplitted(TMainTool& tool)
{
    QStringList files;
    // Without staging the layers go straight to their final names. An exception passes on to the
    // caller, which has to show it.
    for (const TStagedLayer& layer : WriteLayers(tool, false)) files << layer.target;
    return files;
}

void TUserData::CheckUserDataForSave(TMainTool& tool)
{
    TMainToolProjects* projects = MainToolProjects();
    if (!projects || !tool.Project() || !projects->ProjectChanged(tool)) return;
    bool toSave = true;
    // The question is left out when automatic saving is on or no handler is set; toSave then stays
    // true.
    if (!tool.Options()->AutoSaveUserData && tool.OnSaveUserdataEvent) tool.OnSaveUserdataEvent(toSave);
    if (!toSave) {
        // The work is given up: the files it made go with it (the data
        // that named them is replaced or the program ends).
        SolveNewOrDeleteFiles_Start(tool);
        return;
    }
    // The journals are settled before the data are written.
    SolveNewOrDeleteFiles(tool);
    bool userDataSaved = true;
    if (!UserDataSplitted) {
        SaveUserData(tool);
        // SaveUserData shows its own errors and returns nothing, so the mark tells the outcome: it
        // is cleared only when the write succeeded.
        userDataSaved = !projects->ProjectChanged(tool);
    } else {
        try {
            SaveUserDataSplitted(tool);
        } catch (const Exception& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
            userDataSaved = false;
        }
    }
    // What the map's editors change in the project's own layers (the
    // harvest and parcel areas they file, boundary lines moved by the node
    // editor) lies in its data, not in the user data: the data are saved as
    // well, so that no confirmed edit is lost on leaving. The project stays
    // changed when either save fails.
    if (!ModelElement(QStringLiteral("DATA"))) return;
    // The save of the user data may just have cleared the mark, so it is set again for the save of
    // the project's data.
    projects->SetProjectChanged(tool, true);
    projects->SaveProjectData(tool);
    // Saving the data may clear the mark; it is put back so that the unsaved user data still count
    // as a change.
    if (!userDataSaved) projects->SetProjectChanged(tool, true);
}

namespace {

// The journals hold the full paths the note dialog made; an entry that is
// not one (a relative path, which would be taken from the working folder,
// or one that climbs with "..") removes nothing.
bool IsJournalledFile(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    // Whole path parts are compared: "/notes/../a.txt" is refused, while "/notes/a..b.txt" passes.
    const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

}  // namespace

void TUserData::SolveNewOrDeleteFiles(TMainTool& tool)
{
    // With new files a and b and deleted files b and c, a stays and is announced with 84, b is
    // removed without a message, and c is removed and announced with 86.
    QStringList deleted = ListOf(QStringLiteral("Files_Delete"));
    for (const QString& name : ListOf(QStringLiteral("Files_New"))) {
        if (const qsizetype at = deleted.indexOf(name); at >= 0) {
            // Taken off the list so that the second loop does not handle the file again.
            deleted.removeAt(at);
            if (IsJournalledFile(name)) QFile::remove(name);
        } else {
            Post(tool, tm_FileAfterSave, name);
        }
    }
    for (const QString& name : deleted) {
        if (!IsJournalledFile(name) || !QFileInfo::exists(name)) continue;
        QFile::remove(name);
        Post(tool, tm_FileDelete, name);
    }
    // Both journals are emptied, otherwise the next save would act on the same files once more.
    EmptyList(QStringLiteral("Files_New"));
    EmptyList(QStringLiteral("Files_Delete"));
}

// The counterpart for work that is given up: the new files are removed, while those marked for
// deletion stay on the disk because the last saved data may still name them. No messages are
// posted.
void TUserData::SolveNewOrDeleteFiles_Start(TMainTool&)
{
    for (const QString& name : ListOf(QStringLiteral("Files_New")))
        if (IsJournalledFile(name) && QFileInfo::exists(name)) QFile::remove(name);
    EmptyList(QStringLiteral("Files_New"));
    EmptyList(QStringLiteral("Files_Delete"));
}

// ---------------------------------------------------------------- split

bool TUserData::SplitUserData(TMainTool& tool, qint32 unit, qint32 year)
{
    // WriteLayers and the scripts read these, so they are set before the load. "Split" is set back
    // at the end whether or not the split succeeded.
    tool.SetParam(QStringLiteral("Split"), QStringLiteral("true"));
    tool.SetParam(QStringLiteral("LHC_KOD"), QString::number(unit));
    tool.SetParam(QStringLiteral("LHC_Year"), QString::number(year));
    const QString file = UnitFileName(tool, unit, year);
    TKavra01Projects* registry = Registry();
    // The entry may be missing; the files are then split all the same, with nothing to mark in the
    // registry.
    TKavra01LHCInfo* entry = registry ? registry->GetLHCInfo(unit, year, true) : nullptr;
    bool split = false;
    // The name is given, so the older file name without the year is not tried here.
    if (LoadUserData(tool, file)) {
        // Every layer file is written and read back beside its place, then
        // all are moved into place and the registry entry marked and saved;
        // only then is the combined file removed. Until then it stays the
        // unit's user data, and a failure removes what this split wrote.
        std::vector<TStagedLayer> layers;
        int placed = 0;
        try {
            layers = WriteLayers(tool, true);
            // Without this stop, a split that produced no layer file would go on to remove the
            // combined file and the data with it.
            if (layers.empty())
                throw Exception(QStringLiteral("Uživatelská data neobsahují žádnou vrstvu: ") + file);
            for (const TStagedLayer& layer : layers) {
                MoveFileChecked(layer.staged, layer.target);
                // Counts the finished moves so that a failure knows where each layer lies. If the
                // third of 3 moves fails, placed is 2: the first two are removed under their final
                // names and the third under its staged name.
                ++placed;
            }
            if (entry) {
                // The mark has to be in the entry before the registry is written; the handler
                // below takes it back if that write fails.
                entry->UserDataSplitted = true;
                SaveModelFileInPlace(registry, RegistryFile(tool));
            }
            split = true;
        } catch (const Exception& e) {
            if (entry) entry->UserDataSplitted = false;
            for (int i = 0; i < int(layers.size()); ++i)
                QFile::remove(i < placed ? layers[size_t(i)].target : layers[size_t(i)].staged);
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
        // The layers in "WORK" served only this split and are dropped after success and failure
        // alike.
        EmptyEntity(dynamic_cast<TEntity*>(ModelElement(QStringLiteral("WORK"))));
        if (split) {
            DelFil(tool, file);
            // The backup is removed under both spellings of its extension, which are different
            // files where the file system tells case apart.
            DelFil(tool, ChangeFileExt(file, QStringLiteral(".KV_")));
            DelFil(tool, ChangeFileExt(file, QStringLiteral(".kv_")));
        }
    }
    tool.SetParam(QStringLiteral("Split"), QStringLiteral("false"));
    return split;
}

// ---------------------------------------------------------------- identifiers

namespace {
// One element without an identifier: 1 once stamped, else 0.
template <class T> int Stamp(T& element, double now, const QString& userId, bool setUserId)
{
    // An element that has an identifier keeps it along with its time and user, so a second run
    // over the same data changes nothing.
    if (!element.UUID().isEmpty()) return 0;
    element.CreateUUID();
    element.SetTimeStamp(now);
    if (setUserId) element.SetUID(userId);
    return 1;
}

// Stamps the geometry elements of the root's layer collections that have
// no identifier; answers how many.
int StampLayers(TEntity* root, const QString& userId, bool setUserId)
{
    int stamped = 0;
    // Taken once, so that the elements stamped in one pass carry the same time.
    const double now = NowAsDateTime();
    for (int i = 0; i < root->Count(); ++i) {
        auto* layer = dynamic_cast<TEntity*>(root->Get(i));
        if (!layer) continue;
        const QString name = layer->GetName();
        if (name.startsWith(QLatin1String("WMS_"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("TILE_"), Qt::CaseInsensitive))
            continue;
        // The first child that is neither kind ends the work on this layer; the next layer is
        // still looked at.
        for (int j = 0; j < layer->Count(); ++j) {
            // Map objects, or shapes kept directly in the layer.
            TElement* child = layer->Get(j);
            if (auto* element = dynamic_cast<TGeometryElement*>(child))
                stamped += Stamp(*element, now, userId, setUserId);
            else if (auto* shape = dynamic_cast<TGeometry*>(child))
                stamped += Stamp(*shape, now, userId, setUserId);
            else
                break;
        }
    }
    return stamped;
}
}  // namespace

bool TUserData::SetUserDataUUID(
    TMainTool& tool, qint32 unit, qint32 year, const QString& userId, bool setUserId)
{
    TKavra01Projects* registry = Registry();
    TKavra01LHCInfo* entry = registry ? registry->GetLHCInfo(unit, year, true) : nullptr;
    // The result is recorded in the entry, so without one nothing is stamped.
    if (!entry) return false;
    auto* work = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("WORK")));
    EmptyEntity(work);
    QStringList files;
    // The form comes from the unit's own entry and not from the shared flag, because the unit need
    // not be the one that is open.
    if (entry->UserDataSplitted) {
        const QString unitYear = QStringLiteral("%1_%2").arg(unit).arg(year);
        if (auto* layers = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("USERLAYERS"))))
            for (int i = 0; i < layers->Count(); ++i)
                files << LayerFileName(tool, unitYear, layers->Get(i)->GetName());
    } else {
        const QString file = UnitFileName(tool, unit, year);
        // A trial load: when the combined file is missing or unreadable the call ends here, before
        // the entry is marked. Missing files of the split form are merely skipped in the loop.
        if (!QFileInfo(file).isFile() || !dynamic_cast<TEntity*>(LoadTree(file).get())) return false;
        files << file;
    }
    for (const QString& file : files) {
        if (!Exists(tool, file)) continue;
        std::unique_ptr<TElement> loaded = LoadTree(file);
        auto* root = dynamic_cast<TEntity*>(loaded.get());
        if (!root) {
            dx::ui::ui().message(kLoadError, dx::ui::MessageKind::Error);
            continue;
        }
        // "WORK" takes over the tree here, yet root still points to it for the stamping and the
        // save. Without "WORK" the tree stays with loaded and is freed at the end of this pass.
        if (work) {
            // The loaded data as "WORK"'s "USERDATA", replacing an earlier one.
            if (TElement* old = work->FindElementName(kUserData)) work->FreeElement(old);
            root->SetName(kUserData);
            work->AddElement(loaded.release());
        }
        // A file in which nothing was stamped is not rewritten, so its backup is not replaced for
        // nothing either.
        if (StampLayers(root, userId, setUserId) == 0) continue;
        try {
            SaveModelFileWithBackup(root, file);
        } catch (const Exception& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
    }
    entry->UserDataUUIDExists = true;
    TEngineProjects::SaveRegistry(tool);
    EmptyEntity(work);
    return true;
}

// ---------------------------------------------------------------- layers

bool TUserData::QueryUserLayerCounts(TMainTool& tool, qint32 unit, qint32 year, const QString& layer,
    TKavra01UserLayerCounts& counts, bool splitted)
{
    const QString file = FileOf(tool, unit, year, layer, splitted);
    if (!Exists(tool, file)) return false;
    std::unique_ptr<TElement> root = LoadTree(file);
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity) return false;
    // Tells an empty layer from a missing one: for layer "USR", a "LIN_USR" with 3 children gives
    // 3, one without children gives 0, and no such element gives -1.
    auto count = [&](const char* prefix) {
        auto* child = dynamic_cast<TEntity*>(entity->FindElementName(QLatin1String(prefix) + layer));
        return child ? qint32(child->Count()) : -1;
    };
    counts.ARE = count("ARE_");
    counts.LIN = count("LIN_");
    counts.LIN_K = count("LIN_K_");
    counts.PNT = count("PNT_");
    counts.TXT = count("TXT_");
    counts.NOTE = count("NOT_");
    return true;
}

bool TUserData::DeleteUserLayer(
    TMainTool& tool, qint32 unit, qint32 year, const QString& layer, bool splitted)
{
    const QString file = FileOf(tool, unit, year, layer, splitted);
    if (splitted) {
        DelFil(tool, file);
        return Exists(tool, file);
    }
    if (!Exists(tool, file)) return false;
    std::unique_ptr<TElement> root = LoadTree(file);
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity) return false;
    // For layer "USR" the suffix is "_USR", which matches "ARE_USR", "LIN_USR" and "LIN_K_USR"
    // alike, in any case of letters.
    const QString suffix = QLatin1Char('_') + layer;
    // Runs backwards, because freeing a child moves those behind it down by one and a forward loop
    // would skip the next.
    for (int i = entity->Count() - 1; i >= 0; --i)
        if (entity->Get(i)->GetName().endsWith(suffix, Qt::CaseInsensitive)) entity->FreeElementIndex(i);
    try {
        SaveModelFileInPlace(entity, file);
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        return false;
    }
    return true;
}

bool TUserData::DeleteUserPhysicalLayer(
    TMainTool& tool, qint32 unit, qint32 year, const QString& layer, const QString& layerType, bool splitted)
{
    const QString file = FileOf(tool, unit, year, layer, splitted);
    if (!Exists(tool, file)) return false;
    std::unique_ptr<TElement> root = LoadTree(file);
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity) return true;
    // Exactly one child is meant: type "LIN_K" and layer "USR" give "LIN_K_USR", and "LIN_USR"
    // stays. When there is no such child the file is not written.
    if (TElement* child = entity->FindElementName(layerType + QLatin1Char('_') + layer)) {
        entity->FreeElement(child);
        try {
            SaveModelFileInPlace(entity, file);
        } catch (const Exception& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
    }
    return true;
}
