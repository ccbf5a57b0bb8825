// The embedded map component's operations on projects, the forest-unit
// registry, user data, thematic maps and layer settings. Most hand the work
// to the main tool or to an engine script; the component adds the activity
// test, the registry lookups, the Error codes and the file names of its
// forest-unit operations.
#include "core/model/element.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/maptools/linktool.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/mapsandcodes.h"
#include "gis/projects/projectfiles.h"
#include "gis/projects/userdata.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

// These numbers are posted to the main tool, and tm_OIL to the link tool as well, so they have to
// agree with what the receivers handle.
constexpr int tm_Explore = 39;
constexpr int tm_OIL = 88;
constexpr int tm_NewProject = 98;
constexpr int tm_Import = 114;
constexpr int tm_FileExists = 85;

// Null before a world exists. There is no activity test here, so the lookups built on it also work
// after a deactivation; callers that need an active component test m_active themselves.
TObjectModel* Model()
{
    TWorld* world = World();
    return world ? world->ObjectModel() : nullptr;
}

// The first child of the object model of the class.
template <class T> T* ModelElementOfClass()
{
    // Only direct children are searched, in model order. The dynamic_cast also accepts classes
    // derived from T, and null means either no model or no such child.
    TObjectModel* model = Model();
    if (!model) return nullptr;
    for (int i = 0; i < model->Count(); ++i)
        if (auto* e = dynamic_cast<T*>(model->Get(i))) return e;
    return nullptr;
}

// Callers cast the result with dynamic_cast, which passes null through, so a missing model and an
// element of another class both end as null.
TElement* ModelElementNamed(const QString& name)
{
    TObjectModel* model = Model();
    return model ? model->FindElementName(name) : nullptr;
}

// Wraps each name in double quotes and joins them with commas without spaces: the names A and B
// give "A","B".
QString Quoted(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names) quoted << u'"' + name + u'"';
    return quoted.join(u',');
}

}  // namespace

// ---- lookups ----

TEntity* TKavra01::Maps() const { return m_active ? ModelElementOfClass<TThematicMaps>() : nullptr; }

// Null while inactive, even if the registry is still in the model, so callers have to test the
// result.
TKavra01Projects* TKavra01::Projects() const
{
    return m_active ? ModelElementOfClass<TKavra01Projects>() : nullptr;
}

// Null in three cases: the component is inactive, there is no main tool, or the main tool's
// project is of another class or absent.
TKAVRALHCProject* TKavra01::Project() const
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    return main ? dynamic_cast<TKAVRALHCProject*>(main->Project()) : nullptr;
}

TEntity* TKavra01::EditLayers() const
{
    return m_active ? dynamic_cast<TEntity*>(ModelElementNamed(QStringLiteral("UserLayers"))) : nullptr;
}

TEntity* TKavra01::Layers() const
{
    // A two-step lookup: DATA in the object model, then LAYERS inside DATA. A failure at either
    // step gives null.
    if (!m_active) return nullptr;
    auto* data = dynamic_cast<TEntity*>(ModelElementNamed(QStringLiteral("DATA")));
    return data ? dynamic_cast<TEntity*>(data->FindElementName(QStringLiteral("LAYERS"))) : nullptr;
}

// The result ends in a separator so that callers can append a file name directly. An empty setting
// gets none, since a lone separator would turn it into a path of its own before ExpandRootPath
// sees it.
QString TKavra01::ProjectDirectoryPath() const
{
    TMainTool* main = EngineMainTool();
    QString dir = main && main->Options() ? main->Options()->ProjectDirectory : QString();
    if (!dir.isEmpty()) IncludeBackslash(dir);
    return ExpandRootPath(dir);
}

// Does nothing and sets no Error when there is no main tool, so the public methods that use it
// test for activity first and report err_NotActive themselves. The name is relative to the VIRERA
// script folder.
void TKavra01::RunVireraScript(const QString& name)
{
    if (TMainTool* main = EngineMainTool()) main->ExecuteScript(QStringLiteral("VIRERA\\") + name);
}

// ---- engine commands ----

void TKavra01::ExploreWorld()
{
    // Error is written only on failure here and in the similar commands below; it is not cleared
    // on entry, so a value left by an earlier call survives a successful one.
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    // The message is only queued by the post; processing the pending messages right after it lets
    // the command run before the method returns.
    main->PostMsg(tm_Explore, main, World(), false);
    ProcessPendingMessages();
}

void TKavra01::ScriptCommandWindow()
{
    // Unlike its neighbours this has no activity test and reports no Error: without a main tool
    // the call simply has no effect.
    TMainTool* main = EngineMainTool();
    if (!main) return;
    main->PostMsg(tm_OIL, nullptr, nullptr, false);
    ProcessPendingMessages();
}

void TKavra01::Import()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->PostMsg(tm_Import, main, nullptr, false);
    ProcessPendingMessages();
}

void TKavra01::OILEditor()
{
    TGraphicLinkTool* tool = m_active ? Tool() : nullptr;
    if (!tool) {
        Error = err_NotActive;
        return;
    }
    // Goes to the link tool, not the main tool, and the queue is not processed here, so the
    // message waits until messages are next handled.
    tool->PostMsg(tm_OIL, nullptr, nullptr, false);
}

void TKavra01::NewProjectDialog()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->PostMsg(tm_NewProject, main, nullptr, false);
    ProcessPendingMessages();
    ReactivateMonitor();
}

void TKavra01::NewProject(const QString& path, const QString& dataProfile)
{
    // Cleared first because Error is this method's only result: after the call it tells about this
    // project and not about an earlier failure.
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    // The message text carries only the path, so the data profile has to be in the main tool
    // before the message is handled.
    main->DataProfileName = dataProfile;
    main->PostTextMsg(tm_NewProject, path, main);
    ProcessPendingMessages();
    // The main tool's own Error can be read only now, after the posted request has been processed.
    // Any positive value is reported to the host as err_MainTool, without the detail.
    if (main->Error > 0) Error = err_MainTool;
    ReactivateMonitor();
}

void TKavra01::LoadProject(const QString& projectName)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    // Without a projects object the load is skipped without an Error, and the display below is
    // still refreshed.
    if (TMainToolProjects* projects = MainToolProjects()) projects->LoadProjectFromFile(*main, projectName);
    // The map shows the data just read (the notice of new data may come
    // before they are in place).
    ShowCurrentInput();
    ReactivateMonitor();
}

int TKavra01::LoadProjectDataFromKVR(const QString& fileName, const QString& dataType)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return 0;
    }
    // The engine's result is passed on unchanged. An inactive component answers 0 above, so the
    // host needs Error to tell that case apart.
    return TEngineProjects::LoadProjectDataFormKVR(*main, fileName, dataType);
}

// When inactive this returns 1, where LoadProjectDataFromKVR returns 0; a host must not treat the
// two results alike.
int TKavra01::JoinProjects(const QString& sourcePath)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return 1;
    }
    return TEngineProjects::JoinProjects(*main, sourcePath);
}

void TKavra01::SaveProjectAsContinual()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->SaveProjectAsContinual();
}

void TKavra01::ClearData()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    TEngineProjects::CreateNewDATA(*main);
}

QString TKavra01::GetParam(const QString& name) const
{
    // An inactive component gives an empty string and leaves Error alone, whereas SetParam reports
    // err_NotActive.
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    return main ? main->GetParam(name) : QString();
}

void TKavra01::SetParam(const QString& name, const QString& value)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->SetParam(name, value);
}

void TKavra01::ExecuteScript(const QString& script)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->ExecuteScript(script);
}

void TKavra01::PrintMap()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    TEngineMaps::PrintMap(*main);
}

// ---- the forest-unit registry ----

QString TKavra01::FillLHCsString() const
{
    TKavra01Projects* registry = Projects();
    if (!registry) return QString();
    TKavra01LHCEntity* units = registry->LHCs();
    QStringList names;
    for (int i = 0; i < units->Count(); ++i) names << units->Get(i)->GetName();
    // A missing registry and an empty one look the same to the host: both give an empty string.
    return names.isEmpty() ? QString() : Quoted(names);
}

// Sets Error to err_NoRegistry or err_NotRegistered on failure but leaves it as it was on success,
// so callers set it to err_OK beforehand. The entry still belongs to the registry and must not be
// deleted by the caller.
TKavra01LHCInfo* TKavra01::FindStrictEntry(qint32 lhcKod, qint32 lhcYear)
{
    TKavra01Projects* registry = Projects();
    if (!registry) {
        Error = err_NoRegistry;
        return nullptr;
    }
    TKavra01LHCInfo* entry = registry->GetLHCInfo(lhcKod, lhcYear, true);
    if (!entry) Error = err_NotRegistered;
    return entry;
}

bool TKavra01::RenumberLHC(qint32 lhcOld, qint32 lhcNew)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return false;
    }
    // Arguments and result travel through a named list in the object model, because the script
    // call itself takes only a script name.
    auto* list = new TStringListElement();
    list->SetName(QStringLiteral("LHC_RENUM"));
    list->SetIntegerByName(QStringLiteral("LHC_OLD"), lhcOld);
    list->SetIntegerByName(QStringLiteral("LHC_NEW"), lhcNew);
    // Preset to False so that a script that fails early or never runs counts as a failure.
    list->SetStringByName(QStringLiteral("Result"), QStringLiteral("False"));
    // A handle is kept because the plain pointer may dangle once the script has run; looking the
    // handle up again shows whether the list still exists.
    const quint32 handle = ElementHandle(list);
    Model()->AddElement(list);
    RunVireraScript(QStringLiteral("LHCRenumber.oil"));
    // The script may have freed the list itself.
    auto* after = dynamic_cast<TStringListElement*>(ElementFromHandle(handle));
    // With the list gone its Result is lost too, so the answer is false whatever the script did.
    if (!after) return false;
    // Read before the list is freed on the next line.
    const bool result = after->GetBooleanByName(QStringLiteral("Result"));
    Model()->FreeElement(after);
    return result;
}

bool TKavra01::DeleteLHC(qint32 lhcKod, qint32 lhcYear)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return false;
    }
    TKavra01LHCInfo* entry = FindStrictEntry(lhcKod, lhcYear);
    if (!entry) return false;
    // Has to come while the entry is still registered, since the called method looks it up again
    // and tests its Continual flag. Its result is ignored: the unit is deleted either way.
    if (entry->Continual) DeleteLHC_Continual(lhcKod, lhcYear);
    const QString dir = ProjectDirectoryPath();
    // The files go before the entry, because their names are built from entry->ProjectName.
    TUserData::DelFil(*main, TUserData::UnitFileName(*main, lhcKod, lhcYear));
    TUserData::DelFil(*main, dir + entry->ProjectName + QStringLiteral(".opr"));
    TUserData::DelFil(*main, dir + entry->ProjectName + QStringLiteral(".kvr"));
    // The entry is destroyed here and must not be used afterwards. The registry is saved only
    // after this, so that the stored copy no longer lists the unit.
    Projects()->LHCs()->FreeElement(entry);
    TEngineProjects::SaveRegistry(*main);
    ProcessPendingMessages();
    return true;
}

bool TKavra01::DeleteLHC_Continual(qint32 lhcKod, qint32 lhcYear)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return false;
    }
    TKavra01LHCInfo* entry = FindStrictEntry(lhcKod, lhcYear);
    // A registered unit without continual data returns false with Error still err_OK, so the host
    // can tell it from an unknown unit.
    if (!entry || !entry->Continual) return false;
    QString name = QString::number(lhcKod);
    // The year is part of the name only when positive: 601000 with 2021 gives 601000_2021, with 0
    // just 601000. The same name serves for the .kvr file and for the folder beside it.
    if (lhcYear > 0) name += u'_' + QString::number(lhcYear);
    const QString folder = ProjectDirectoryPath() + QStringLiteral("CONTINUAL/");
    TUserData::DelFil(*main, folder + name + QStringLiteral(".kvr"));
    const QString unitFolder = folder + name;
    // Posted and processed before the folder is listed, so the main tool has handled this message
    // by the time the deletions begin.
    main->PostTextMsg(tm_FileExists, unitFolder + QStringLiteral("/*.*"), main);
    ProcessPendingMessages();
    // Hidden files are included, but subfolders and the folder itself stay. A folder that does not
    // exist gives an empty list, and the loop does nothing.
    const QDir dir(unitFolder);
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden))
        TUserData::DelFil(*main, dir.filePath(file));
    // Cleared before the registry is saved, so the stored entry agrees with the deleted files and
    // a second call returns false.
    entry->Continual = false;
    TEngineProjects::SaveRegistry(*main);
    ProcessPendingMessages();
    return true;
}

bool TKavra01::ChangeLHCYear(qint32 lhcKod, qint32 lhcYear, qint32 newYear)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return false;
    }
    TKavra01LHCInfo* entry = FindStrictEntry(lhcKod, lhcYear);
    if (!entry) return false;
    // Asks the registry directly because finding nothing is the good case here, and
    // FindStrictEntry would report it as an error. A new year equal to the old one finds the unit
    // itself and ends in err_YearExists.
    if (Projects()->GetLHCInfo(lhcKod, newYear, true)) {
        Error = err_YearExists;
        return false;
    }
    if (entry->Continual) DeleteLHC_Continual(lhcKod, lhcYear);
    // DeleteLHC_Continual sets Error too; clearing it keeps the outcome of that step from being
    // taken for a failure of the year change.
    Error = err_OK;
    const QString dir = ProjectDirectoryPath();
    // For unit 601000 moved from 2021 to 2022 the names are 601000_2021 and 601000_2022, and the
    // project becomes LHP_601000_2022 whatever it was called before.
    const QString oldName = QString::number(lhcKod) + u'_' + QString::number(lhcYear);
    const QString newName = QString::number(lhcKod) + u'_' + QString::number(newYear);
    TUserData::RenFil(*main, dir + QStringLiteral("USERDATA_") + oldName + QStringLiteral(".kvr"),
        dir + QStringLiteral("USERDATA_") + newName + QStringLiteral(".kvr"));
    const QString project = entry->ProjectName;
    const QString project2 = QStringLiteral("LHP_") + newName;
    const QString projectFile2 = dir + project2 + QStringLiteral(".opr");
    // Renamed first, since the root element is then loaded from the new path and saved back to it.
    TUserData::RenFil(*main, dir + project + QStringLiteral(".opr"), projectFile2);
    // The project file's root carries the project's name.
    if (std::unique_ptr<TElement> root(LoadElementFile(projectFile2)); root) {
        // Reached only if the file could be loaded; otherwise the root's name is left and the
        // change of year goes on.
        root->SetName(project2);
        try {
            SaveModelFileInPlace(root.get(), projectFile2);
        } catch (const Exception& e) {
            // The file keeps its former content whole; the year moves on.
            main->PostTextMsg(tm_AddToProtocol, e.Message());
        }
    }
    TUserData::RenFil(*main, dir + project + QStringLiteral(".kvr"), dir + project2 + QStringLiteral(".kvr"));
    // The old project name is needed for the renames above, so the entry changes only after them,
    // and the registry is saved once name, year and project agree.
    entry->ProjectName = project2;
    entry->SetLHCYear(newYear);
    entry->SetName(newName);
    TEngineProjects::SaveRegistry(*main);
    ProcessPendingMessages();
    return true;
}

// ---- thematic maps ----

void TKavra01::FillMapsList(QStringList* list) const
{
    // An inactive component leaves the host's list untouched; an active one without thematic maps
    // leaves it empty.
    if (!m_active || !list) return;
    list->clear();
    if (TEntity* maps = Maps())
        for (int i = 0; i < maps->Count(); ++i) list->append(maps->Get(i)->GetName());
}

QString TKavra01::FillMapsString() const
{
    QStringList names;
    FillMapsList(&names);
    return names.isEmpty() ? QString() : Quoted(names);
}

QString TKavra01::ActualMap()
{
    // While the engine has thematic maps, their current name wins and refreshes the stored copy.
    // Without them, or when inactive, the last known name is returned.
    if (auto* maps = dynamic_cast<TThematicMaps*>(Maps())) {
        if (maps->MapName != m_actualMap) m_actualMap = maps->MapName;
    }
    return m_actualMap;
}

void TKavra01::SetActualMap(const QString& name)
{
    // Stored even when inactive, but not applied to the engine later: once thematic maps are
    // available, ActualMap replaces it with their own name.
    m_actualMap = name;
    if (auto* maps = dynamic_cast<TThematicMaps*>(Maps())) maps->MapName = name;
}

void TKavra01::MapDialog()
{
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    RunVireraScript(QStringLiteral("Map_Setup.oil"));
}

void TKavra01::NewMap()
{
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    RunVireraScript(QStringLiteral("Map_New.oil"));
}

// ---- user layers and user data ----

void TKavra01::FillEditLayersList(QStringList* list) const
{
    if (!m_active || !list) return;
    list->clear();
    TEntity* layers = EditLayers();
    if (!layers) return;
    for (int i = 0; i < layers->Count(); ++i) {
        auto* info = dynamic_cast<TKavra01UserLayerInfo*>(layers->Get(i));
        // Layers with Restriction 0 or 1 are offered for editing; 2 and above are left out, as are
        // elements of any other class.
        if (info && info->Restriction < 2) list->append(info->GetName());
    }
}

QString TKavra01::ActualEditLayer() const
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    // An inactive component answers with the layer name USR instead of an empty string, and no
    // Error is set.
    return main ? main->ActualEditLayer() : QStringLiteral("USR");
}

void TKavra01::SetActualEditLayer(const QString& name)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    main->SetActualEditLayer(name);
}

void TKavra01::NewEditLayer()
{
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    RunVireraScript(QStringLiteral("UserLayer_New.oil"));
}

void TKavra01::ActualEditLayerToActualMap()
{
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    RunVireraScript(QStringLiteral("UserLayer_ActualLayerToActualMap.oil"));
}

void TKavra01::LoadUserDataFrom(const QString& fileName)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    TUserData::LoadUserData(*main, fileName);
}

void TKavra01::SaveUserDataTo(const QString& fileName, bool actualLayerOnly)
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    TUserData::SaveUserData(*main, fileName, actualLayerOnly);
}

void TKavra01::CheckUserDataForSave()
{
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    TUserData::CheckUserDataForSave(*main);
}

// False can mean unsplit data or a failed lookup; Error tells which, as the found flag is dropped
// here.
bool TKavra01::LHC_UserDataSplitted(qint32 lhcKod, qint32 lhcYear)
{
    bool found = false;
    return UserDataSplitFlag(lhcKod, lhcYear, found);
}

// Separates "not split" from "could not be looked up" through found, which is true only for a
// registered unit in an active component. It also resets Error, so the methods that begin with it
// need not.
bool TKavra01::UserDataSplitFlag(qint32 lhcKod, qint32 lhcYear, bool& found)
{
    Error = err_OK;
    found = false;
    if (!m_active) {
        Error = err_NotActive;
        return false;
    }
    TKavra01LHCInfo* entry = FindStrictEntry(lhcKod, lhcYear);
    if (!entry) return false;
    found = true;
    return entry->UserDataSplitted;
}

bool TKavra01::LHC_UserDataUUIDIsSet(qint32 lhcKod, qint32 lhcYear)
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return false;
    }
    TKavra01LHCInfo* entry = FindStrictEntry(lhcKod, lhcYear);
    // False covers an unregistered unit too, so callers also have to look at Error.
    return entry ? entry->UserDataUUIDExists : false;
}

bool TKavra01::LHC_SplitUserData(qint32 lhcKod, qint32 lhcYear)
{
    bool found = false;
    const bool split = UserDataSplitFlag(lhcKod, lhcYear, found);
    // Data that is already split also returns false, but with Error at err_OK; a failed lookup
    // leaves its code there.
    if (!found || split) return false;
    return TUserData::SplitUserData(*EngineMainTool(), lhcKod, lhcYear);
}

bool TKavra01::LHC_SetUserDataUUID(qint32 lhcKod, qint32 lhcYear, const QString& userId, bool setUserId)
{
    const bool isSet = LHC_UserDataUUIDIsSet(lhcKod, lhcYear);
    // The lookup above clears Error first, so a positive value can only come from it. An
    // identifier that is already set is never replaced.
    if (Error > 0 || isSet) return false;
    return TUserData::SetUserDataUUID(*EngineMainTool(), lhcKod, lhcYear, userId, setUserId);
}

bool TKavra01::DeleteUserLayer(qint32 lhcKod, qint32 lhcYear, const QString& layerName)
{
    bool found = false;
    const bool split = UserDataSplitFlag(lhcKod, lhcYear, found);
    if (!found) return false;
    // The split state read from the registry is handed on, so the engine need not look it up
    // again.
    return TUserData::DeleteUserLayer(*EngineMainTool(), lhcKod, lhcYear, layerName, split);
}

bool TKavra01::DeleteUserPhysicalLayer(
    qint32 lhcKod, qint32 lhcYear, const QString& layerName, const QString& layerType)
{
    bool found = false;
    const bool split = UserDataSplitFlag(lhcKod, lhcYear, found);
    if (!found) return false;
    return TUserData::DeleteUserPhysicalLayer(
        *EngineMainTool(), lhcKod, lhcYear, layerName, layerType, split);
}

bool TKavra01::QueryUserLayerCounts(
    qint32 lhcKod, qint32 lhcYear, const QString& layerName, TKavra01UserLayerCounts& counts)
{
    bool found = false;
    const bool split = UserDataSplitFlag(lhcKod, lhcYear, found);
    // The host's counts are not written when the unit is not found.
    if (!found) return false;
    return TUserData::QueryUserLayerCounts(*EngineMainTool(), lhcKod, lhcYear, layerName, counts, split);
}

// ---- layer settings and symbols: these work on the engine after a
// deactivation too; before the first activation there is none ----

TElement* TKavra01::GetRasterInfo() const
{
    return World() ? ModelElementOfClass<TKavra01RasterInfo>() : nullptr;
}

TElement* TKavra01::GetVrsInfo() const
{
    // An element named VRS but of another class gives null, so the host never gets an unrelated
    // element.
    return dynamic_cast<TKavra01LayerInfo*>(ModelElementNamed(QStringLiteral("VRS")));
}

TElement* TKavra01::GetTypInfo() const
{
    return dynamic_cast<TKavra01LayerInfo*>(ModelElementNamed(QStringLiteral("TYP")));
}

void TKavra01::CheckRasters()
{
    if (TMainTool* main = EngineMainTool()) {
        // The check runs before the save so that whatever it changes in the project's raster
        // settings is stored; the VRS and TYP pairs below keep the same order.
        main->CHeckProjectRasters();
        main->SaveProjectRasters();
    }
}

void TKavra01::SetupRasters()
{
    if (TMainTool* main = EngineMainTool()) main->SetupProjectRasters();
}

void TKavra01::CheckVrs()
{
    if (TMainTool* main = EngineMainTool()) {
        main->CheckProjectVRS();
        main->SaveProjectVRS();
    }
}

void TKavra01::SetupVrs()
{
    if (TMainTool* main = EngineMainTool()) main->SetupProjectVRS();
}

void TKavra01::CheckTyp()
{
    if (TMainTool* main = EngineMainTool()) {
        main->CheckProjectTYP();
        main->SaveProjectTYP();
    }
}

void TKavra01::SetupTyp()
{
    if (TMainTool* main = EngineMainTool()) main->SetupProjectTYP();
}

qint32 TKavra01::KavraIndexToColor(qint32 index)
{
    const TColor color = ColorIndexToColor(index);
    // An index without a colour gives 0, which is also the value of black, so the host cannot tell
    // the two apart from the result.
    return IsColor(color) ? color : 0;
}
