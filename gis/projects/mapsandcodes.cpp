/*
 * Saves and loads the models that the main tool keeps in files of its own, and runs the scripts
 * that build or print the others. Elements are passed on through the object model: "WORK" carries
 * import parameters and loaded trees to the scripts, and "KATASTR" is what gets saved as cadastre
 * data. Script names without a directory go through the options' script directory, while options'
 * scripts are run as they are set there. Most steps depend on order, since options and "WORK" have
 * to be filled before the script that follows them runs. InstallEngineMaps hands the one instance
 * to the main tool.
 */
#include "gis/projects/mapsandcodes.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/engine/options.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/projectfiles.h"
#include "gis/units/parcels.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#include <memory>

namespace {

// Both are posted with a file name as text: 84 names the backup after a save, 85 the file about to
// be read, whether or not it exists.
constexpr int tm_FileAfterSave = 84;
constexpr int tm_FileExists = 85;

const QString kWork = QStringLiteral("WORK");
const QString kKatastr = QStringLiteral("KATASTR");
const QString kLoadFailed = QStringLiteral("Při načítání dat Katastru došlo k Chybě");

TObjectModel* Model()
{
    // Without a world there is no model either, so callers test one pointer only.
    TWorld* world = World();
    return world ? world->ObjectModel() : nullptr;
}

TElement* ModelElement(const QString& name)
{
    TObjectModel* model = Model();
    return model ? model->FindElementName(name) : nullptr;
}

// Frees every element of that name, not just the first; none at all is fine.
void FreeModelElement(const QString& name)
{
    TObjectModel* model = Model();
    if (!model) return;
    while (TElement* element = model->FindElementName(name)) model->FreeElement(element);
}

QString WithSeparator(QString dir)
{
    // "Skripty" becomes "Skripty/", while "Skripty/" stays. An empty directory stays empty,
    // because a lone "/" would turn a relative name into an absolute one.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
        dir += QLatin1Char('/');
    return dir;
}

void FileExistsEvent(TMainTool& tool, const QString& fileName)
{
    tool.PostTextMsg(tm_FileExists, fileName, &tool);
    // Delivered at once, so that whatever answers the message has finished before the caller looks
    // at the file.
    ProcessPendingMessages();
}

void SetEditorData(TMainTool& tool) { tool.ExecuteScript(tool.Options()->EditorDataScript); }

// A script of the script directory; a missing one is one protocol line.
void RunScript(TMainTool& tool, const QString& name)
{
    const QString file = ExpandRootPath(WithSeparator(tool.Options()->ScriptDirectory) + name);
    if (!dx::paths::exists(file)) {
        tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Nelze nalézt soubor ") + file);
        return;
    }
    tool.ExecuteScript(QFileInfo(dx::paths::resolve(file)).absoluteFilePath());
}

// The scratch entity "WORK" of the object model, made when missing, with
// nothing in it.
TEntity* EmptyWork()
{
    // Null only without an object model; callers then give up before touching anything.
    TObjectModel* model = Model();
    if (!model) return nullptr;
    auto* work = dynamic_cast<TEntity*>(model->FindElementName(kWork));
    if (!work) {
        work = new TOwnerEntity();
        work->SetName(kWork);
        model->AddElement(work);
    }
    while (work->Count() > 0) work->FreeElementIndex(work->Count() - 1);
    return work;
}

// The model file's tree; none for a missing file, a link or one that does
// not read as a model.
std::unique_ptr<TElement> ReadModelFile(const QString& fileName)
{
    // The link test is made on the resolved name, the same one that is loaded afterwards.
    const QString file = dx::paths::resolve(fileName);
    if (dx::paths::isLink(file) || !QFileInfo(file).isFile()) return nullptr;
    return std::unique_ptr<TElement>(LoadElementFile(file));
}

}  // namespace

void TEngineMaps::SaveMaps(TMainTool& tool)
{
    TElement* element = ModelElement(QStringLiteral("MAPS"));
    if (!element) return;
    auto* maps = dynamic_cast<TThematicMaps*>(element);
    if (!maps) {
        tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Project Error: Maps not found"));
        return;
    }
    // What the maps build from the data is not stored; it comes back after
    // the write, whether or not the write succeeded.
    maps->Clear();
    // SetReset must follow on both ways out; the exception still reaches the caller.
    try {
        SaveModelFileInPlace(maps, tool.StoreFileName(QStringLiteral("Maps.kvr")));
    } catch (...) {
        maps->SetReset(true);
        throw;
    }
    maps->SetReset(true);
}

void TEngineMaps::SwitchContinualData(TMainTool& tool, bool continual)
{
    if (continual) {
        // The project is closed before its data are replaced, and the editor data script runs
        // last, when the continual set is there.
        tool.SetProject(nullptr);
        TEngineProjects::CreateNewDATA(tool);
        tool.CreateContinualProjects();
        SetEditorData(tool);
    } else {
        TEngineProjects::CreateNewDATA(tool);
        FreeModelElement(QStringLiteral("CONT"));
    }
}

void TEngineMaps::LoadKatastr(TMainTool& tool, qint32 id)
{
    // Set before the script starts, so the number is in place while it runs.
    tool.Options()->ActualKatastr = id;
    RunScript(tool, QStringLiteral("Katastr_Load.OIL"));
}

void TEngineMaps::NewKatastr(TMainTool& tool, const QString& path, qint32 id)
{
    // Leaving continual mode replaces the data and frees "CONT", so it comes before anything of
    // the new cadastre is made.
    tool.SetContinual(false);
    TEntity* work = EmptyWork();
    if (!work) return;
    auto* imp = new TStringListElement();
    imp->SetName(QStringLiteral("KIMP"));
    // From here "WORK" owns the list; the next EmptyWork frees it.
    work->AddElement(imp);
    imp->SetStringByName(QStringLiteral("Path"), path);
    imp->SetStringByName(QStringLiteral("aID"), QString::number(id));
    if (id < 0) {
        // Callers have named this script with a trailing blank, which is no
        // part of a file name where the scripts come from.
        RunScript(tool, QStringLiteral("Katastr_Import.oil"));
        return;
    }
    // An empty path is refused before expansion, so it cannot pass as the directory it would
    // expand to. "KIMP" stays in "WORK" even when this returns.
    if (path.isEmpty() || !QFileInfo(dx::paths::resolve(ExpandRootPath(path))).isDir()) return;
    TOptions* options = tool.Options();
    options->ActualKatastr = id;
    tool.ExecuteScript(options->ImportParcelScript);
    const QString file = GetKatastrFileName(id);
    // Takes the bare name, such as "KATASTR_705.kvr" for 705, and adds the project directory
    // itself. If the write raises, the registry is left without the entry.
    SaveKatastrData(tool, file);
    if (auto* registry = dynamic_cast<TKavra01Projects*>(ModelElement(QStringLiteral("PROJECTS")))) {
        registry->AddKatastr(path, file, options->ProjectDirectory);
        TEngineProjects::SaveRegistry(tool);
    }
    SetEditorData(tool);
}

void TEngineMaps::SaveKatastrData(TMainTool& tool, const QString& fileName)
{
    const QString file = ExpandRootPath(WithSeparator(tool.Options()->ProjectDirectory) + fileName);
    TElement* katastr = ModelElement(kKatastr);
    // Nothing to write: the file and its backup stay as they are.
    if (!katastr) return;
    // Asked before the save, because afterwards the file exists in either case and a first save
    // has no backup to announce.
    const bool hadFile = dx::paths::exists(file);
    SaveModelFileWithBackup(katastr, file);
    if (hadFile) tool.PostTextMsg(tm_FileAfterSave, ChangeFileExt(file, QStringLiteral(".KV_")), &tool);
}

bool TEngineMaps::LoadKatastrData(TMainTool& tool, const QString& fileName)
{
    // Emptied before the file is read, so a failed load leaves "WORK" empty and not with the
    // former cadastre.
    TEntity* work = EmptyWork();
    if (!work) return false;
    tool.SetProgressText(QStringLiteral("Čtení datového souboru katastru..."));
    ProcessPendingMessages();
    // No project directory is added here, unlike in SaveKatastrData: the caller gives the whole
    // path.
    const QString file = ExpandRootPath(fileName);
    FileExistsEvent(tool, file);
    std::unique_ptr<TElement> root = ReadModelFile(file);
    if (!root) {
        dx::ui::ui().message(kLoadFailed, dx::ui::MessageKind::Error);
        return false;
    }
    work->AddElement(root.release());
    tool.ExecuteScript(tool.Options()->AfterLoadKatastrScript);
    SetEditorData(tool);
    return true;
}

namespace {

// The registered cadastres' numbers, in the registry's order.
QList<qint32> RegisteredKatastrs()
{
    // A number entered twice is kept once, so it is neither listed nor loaded twice.
    QList<qint32> numbers;
    auto* registry = dynamic_cast<TKavra01Projects*>(ModelElement(QStringLiteral("PROJECTS")));
    TKavra01KatastrEntity* list = registry ? registry->Katastrs() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i)
        if (auto* info = dynamic_cast<TKavra01KatastrInfo*>(list->Get(i));
            info && !numbers.contains(info->KatastrNumber()))
            numbers << info->KatastrNumber();
    return numbers;
}

Tgis_ParcelModel* DataParcelModel()
{
    auto* data = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("DATA")));
    return data ? data->FindChild<Tgis_ParcelModel>() : nullptr;
}

}  // namespace

// Gives for example "705,710"; a cadastre that is loaded but not registered does not appear.
QString TEngineMaps::LoadedKatastrs(TMainTool&)
{
    Tgis_ParcelModel* model = DataParcelModel();
    QStringList loaded;
    if (model)
        for (qint32 number : RegisteredKatastrs())
            if (model->KatastrLoaded(number)) loaded << QString::number(number);
    return loaded.join(QLatin1Char(','));
}

// With 5, 7 and 9 registered and 5 and 7 loaded, "7, 9" drops the shapes of 5, leaves 7 alone and
// loads 9. Numbers missing from the registry are ignored, and an empty text unloads all registered
// ones.
void TEngineMaps::SetLoadedKatastrs(TMainTool& tool, const QString& numbers)
{
    QList<qint32> wanted;
    for (const QString& text : numbers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Blanks around a number are allowed; a part that is no number is skipped without a
        // message.
        const qint32 number = text.trimmed().toInt(&ok);
        if (ok) wanted << number;
    }
    // The list is a copy, so a load script that changes the registry does not disturb the loop.
    for (qint32 number : RegisteredKatastrs()) {
        // Each time anew: a load may replace the data's parcel model.
        Tgis_ParcelModel* model = DataParcelModel();
        const bool loaded = model && model->KatastrLoaded(number);
        if (wanted.contains(number) && !loaded)
            LoadKatastr(tool, number);
        else if (!wanted.contains(number) && loaded)
            model->DropKatastrShapes(number);
    }
}

QString TEngineMaps::GetKatastrFileName(qint32 id)
{
    return QStringLiteral("KATASTR_") + QString::number(id) + QStringLiteral(".kvr");
}

QString TEngineMaps::EditorModelFileName() { return ExpandRootPath(QStringLiteral("LEDEDITOR.KVR")); }

void TEngineMaps::LoadEditorModelFile(TMainTool& tool)
{
    const QString file = EditorModelFileName();
    FileExistsEvent(tool, file);
    if (!dx::paths::exists(file)) return;
    TWorld* world = World();
    TSystemRegister* reg = world ? world->SystemRegister() : nullptr;
    if (!reg) return;
    // The loader has put the reason of a file that does not read into the
    // protocol.
    if (std::unique_ptr<TElement> root = ReadModelFile(file)) reg->AddElement(root.release());
}

void TEngineMaps::SaveEditorModelFile(TMainTool&)
{
    TWorld* world = World();
    TSystemRegister* reg = world ? world->SystemRegister() : nullptr;
    if (!reg) return;
    // Without "EDITOR", or with one of another class, the file stays as it is.
    if (auto* editor = dynamic_cast<TToolModel*>(reg->FindElementName(QStringLiteral("EDITOR"))))
        SaveModelFileInPlace(editor, EditorModelFileName());
}

void TEngineMaps::PrintMap(TMainTool& tool)
{
    TObjectModel* model = Model();
    if (!model) return;
    // An existing list is used again, so repeated prints do not pile up lists.
    auto* info = dynamic_cast<TStringListElement*>(model->FindElementName(QStringLiteral("MAPINFO")));
    if (!info) {
        info = new TStringListElement();
        info->SetName(QStringLiteral("MAPINFO"));
        model->AddElement(info);
    }
    info->SetStringByName(QStringLiteral("MSD"), ExpandRootPath(QStringLiteral("MAP.MSD")));
    tool.ExecuteScript(ExpandRootPath(QStringLiteral("MAP.OIL")));
}

TKavra01LHCInfo* ActiveContinualEntry()
{
    auto* cont = dynamic_cast<TEntity*>(ModelElement(QStringLiteral("CONT")));
    TElement* active = cont ? cont->FindElementName(QStringLiteral("ActiveLHC")) : nullptr;
    if (auto* entry = dynamic_cast<TKavra01LHCInfo*>(active)) return entry;
    // The active element may be the entry itself or an entity that holds it.
    auto* holder = dynamic_cast<TEntity*>(active);
    return holder ? holder->FindChild<TKavra01LHCInfo>() : nullptr;
}

void InstallEngineMaps()
{
    // Static, because the main tool keeps using the pointer after this returns.
    static TEngineMaps maps;
    SetMainToolMaps(&maps);
}
