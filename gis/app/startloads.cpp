// The stored models the main tool loads at its start and when it builds a
// new object model: the project registry and the thematic maps from their
// model files in the store directory (or built by their scripts when the
// files are not there), and the models that only their loading scripts
// build, each run only while its element is missing.
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/mapmodel/thematicmaps.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <memory>

namespace {

constexpr int tm_FileBeforeLoad = 83;
constexpr int tm_FileExists = 85;

TObjectModel* ObjectModelOfWorld() { return World() ? World()->ObjectModel() : nullptr; }

}  // namespace

QString TMainTool::StoreFileName(const QString& name) const
{
    QString dir = GetStoreDirectory();
    if (!dir.isEmpty()) IncludeBackslash(dir);
    return ExpandRootPath(dir + name);
}

void TMainTool::LoadModelFile(const QString& element, const QString& fileName, const QString& script)
{
    TObjectModel* model = ObjectModelOfWorld();
    if (!model) return;
    // Every element of the name goes, so that loading again never leaves
    // two of them.
    while (TElement* old = model->FindElementName(element)) model->FreeElement(old);
    PostTextMsg(tm_FileExists, fileName);
    ProcessPendingMessages();
    if (!dx::paths::exists(fileName)) {
        RunEngineScript(script);
        return;
    }
    // No data file is read through a symbolic link.
    if (dx::paths::isLink(fileName)) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Soubor nelze načíst přes odkaz: ") + fileName);
        return;
    }
    PostTextMsg(tm_FileBeforeLoad, fileName);
    std::unique_ptr<TElement> root(LoadElementFile(dx::paths::resolve(fileName)));
    // The loader has put the reason into the protocol.
    if (!root) return;
    // The element is known by its name; a file whose root is named
    // otherwise would be loaded again beside it.
    root->SetName(element);
    model->AddElement(root.release());
}

void TMainTool::LoadIfMissing(const QString& element, const QString& script)
{
    TObjectModel* model = ObjectModelOfWorld();
    if (!model || model->FindElementName(element)) return;
    RunEngineScript(script);
}

void TMainTool::LoadProjects()
{
    LoadModelFile(QStringLiteral("PROJECTS"), StoreFileName(QStringLiteral("PROJECTS.kvr")),
        QStringLiteral("Projects.OIL"));
}

void TMainTool::LoadMaps()
{
    LoadModelFile(
        QStringLiteral("MAPS"), StoreFileName(QStringLiteral("Maps.kvr")), QStringLiteral("Maps.OIL"));
    TObjectModel* model = ObjectModelOfWorld();
    if (!model) return;
    if (auto* maps = dynamic_cast<TThematicMaps*>(model->FindElementName(QStringLiteral("MAPS"))))
        maps->SetReset(true);
}

void TMainTool::LoadRasters()
{
    LoadIfMissing(QStringLiteral("RASTERS"), QStringLiteral("Rasters_Load.OIL"));
}

void TMainTool::LoadKatastrs()
{
    LoadIfMissing(QStringLiteral("KATASTRS"), QStringLiteral("Katastrs_Load.OIL"));
}

void TMainTool::LoadCodeBooks()
{
    LoadIfMissing(QStringLiteral("CISELNIKY"), QStringLiteral("CodeBooks_Load.OIL"));
}

void TMainTool::LoadUserLayers()
{
    LoadIfMissing(QStringLiteral("USERLAYERS_SHARED"), QStringLiteral("UserLayers_LoadShared.OIL"));
    LoadIfMissing(QStringLiteral("USERLAYERS"), QStringLiteral("UserLayers_Load.OIL"));
}

void TMainTool::LoadMapsInfo()
{
    LoadIfMissing(QStringLiteral("MapsInfo"), QStringLiteral("MapsInfo_Load.OIL"));
}

void TMainTool::LoadSymbolZ()
{
    LoadIfMissing(QStringLiteral("SymbolZ"), QStringLiteral("SymbolZ_Load.OIL"));
}

void TMainTool::LoadStoredModels()
{
    LoadProjects();
    LoadRasters();
    LoadKatastrs();
    LoadCodeBooks();
    LoadUserLayers();
    LoadMapsInfo();
    LoadSymbolZ();
}

void TMainTool::CreateNewModel()
{
    SetProgressText(QStringLiteral("Rušení stávajícího modelu..."));
    ProcessPendingMessages();
    if (World()) World()->SetObjectModel(nullptr);
    SetProgressText(QStringLiteral("Vytváření struktury nového  modelu..."));
    RunEngineScript(QStringLiteral("Model.Oil"));
    LoadMaps();
    LoadStoredModels();
    SetProgressText(QStringLiteral("Struktura nového modelu zdárně vytvořena"));
    if (OnNewModelEvent) OnNewModelEvent();
}

void TMainTool::DoItReActivate()
{
    CreateNewModel();
    ProcessPendingMessages();
    LoadStoredModels();
}
