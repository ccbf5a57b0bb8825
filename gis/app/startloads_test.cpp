// The stored models of the start: the project registry and the thematic
// maps from the store's model files or their scripts, each once however
// often they are loaded, and the loading scripts that run only while their
// element is missing.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/testroot_test.h"
#include "gis/render/annotations/symbolzloader.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef DX_SHIPPED_SCRIPTS
#error "DX_SHIPPED_SCRIPTS names the engine scripts of the repository"
#endif

namespace {

std::string Joined(const QStringList& list) { return list.join(QLatin1String(" | ")).toStdString(); }

const QStringList kLoadingScripts
    = {"Maps.OIL", "Projects.OIL", "Rasters_Load.OIL", "Katastrs_Load.OIL", "CodeBooks_Load.OIL",
        "UserLayers_LoadShared.OIL", "UserLayers_Load.OIL", "MapsInfo_Load.OIL", "SymbolZ_Load.OIL"};

class StartLoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterMapModelClasses();
        RegisterMainToolClasses();
        RegisterSymbolZLoader();
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
        savedRoot = GetRootDirectory();
        savedStore = GetStoreDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        main->SetArguments({});
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Skripty")));
        main->Options()->ScriptDirectory = QStringLiteral("Skripty");
        main->Options()->SetStoreDirectory(QStringLiteral("STORE"));
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        SetStoreDirectory(savedStore);
        ResetEngineServiceDirectory();
    }
    void CopyShippedScripts()
    {
        const QDir shipped(QStringLiteral(DX_SHIPPED_SCRIPTS));
        const QStringList files = shipped.entryList(QDir::Files);
        ASSERT_FALSE(files.isEmpty());
        for (const QString& f : files)
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), root + "Skripty/" + f)) << f.toStdString();
    }
    // A script of the script directory that records its name in "PARAMS".
    void RecordingScript(const QString& name)
    {
        QFile f(root + "Skripty/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("WORLD.MainTool.Params.NextValue = \"" + name + "\"\n").toUtf8());
    }
    QStringList Ran()
    {
        QStringList ran;
        TStringListElement* params = ScriptParams();
        for (int i = 0; params && i < params->Count(); ++i) ran << params->GetString(i);
        return ran;
    }
    QStringList ModelNames()
    {
        QStringList names;
        TObjectModel* model = world->ObjectModel();
        for (int i = 0; i < model->Count(); ++i) names << model->Get(i)->GetName();
        return names;
    }
    TElement* Model(const QString& name) { return world->ObjectModel()->FindElementName(name); }

    QTemporaryDir dir;
    QString root;
    QString savedRoot;
    QString savedStore;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

}  // namespace

// Twenty registered projects and ten maps in the store: the start finds
// them with their names and lookups, the engine's own loading scripts build
// the rest, and loading again, or building a new model, leaves each element
// once with the same content.
TEST_F(StartLoads, TheStoreLoadsOnceHoweverOftenItIsLoaded)
{
    const TTestRoot testRoot = WriteTestRoot(root, 20, 10);
    CopyShippedScripts();
    QStringList looked;
    main->On_FileExistsEvent = [&](const QString& f) { looked << f; };
    int newModels = 0;
    main->OnNewModelEvent = [&] { ++newModels; };

    const QStringList expectedNames = {"DATA", "MAPS", "PROJECTS", "RASTERS", "KATASTRS", "CISELNIKY",
        "USERLAYERS_SHARED", "USERLAYERS", "MapsInfo", "SymbolZ"};
    struct Step {
        const char* label;
        std::function<void()> run;
        int newModels;
    };
    const std::vector<Step> steps = {
        {"start", [&] { main->DoIt(); }, 1},
        {"registry again", [&] { main->LoadProjects(); }, 1},
        {"maps again", [&] { main->LoadMaps(); }, 1},
        {"maps by script", [&] { main->SetPropertyBooleanByName(QStringLiteral("DoLoadMaps"), true); }, 1},
        {"reactivated",
            [&] {
                world->ObjectModel()->AddElement(new TOwnerEntity());
                main->DoItReActivate();
            },
            2},
    };
    for (const Step& step : steps) {
        looked.clear();
        step.run();
        ProcessPendingMessages();
        // A load that replaces its element appends it anew: the order changes,
        // the names stay.
        QStringList names = ModelNames();
        if (std::string(step.label) == "start") {
            EXPECT_EQ(Joined(names), Joined(expectedNames));
        }
        names.sort();
        QStringList sortedExpected = expectedNames;
        sortedExpected.sort();
        EXPECT_EQ(Joined(names), Joined(sortedExpected)) << step.label;
        EXPECT_EQ(newModels, step.newModels) << step.label;
        auto* registry = dynamic_cast<TKavra01Projects*>(Model("PROJECTS"));
        ASSERT_NE(registry, nullptr) << step.label;
        EXPECT_EQ(registry->LHCs()->Count(), 20) << step.label;
        TKavra01LHCInfo* sample = registry->GetLHCInfo(601000, 2016, true);
        ASSERT_NE(sample, nullptr) << step.label;
        EXPECT_EQ(sample->ProjectName, "LHP_601000_2016") << step.label;
        TKavra01LHCInfo* last = registry->GetLHCInfo(700019, 0);
        ASSERT_NE(last, nullptr) << step.label;
        EXPECT_EQ(last->LHCYear(), 2020) << step.label;
        auto* maps = dynamic_cast<TThematicMaps*>(Model("MAPS"));
        ASSERT_NE(maps, nullptr) << step.label;
        ASSERT_EQ(maps->Count(), 10) << step.label;
        EXPECT_EQ(maps->Get(0)->GetName(), "Mapa 1") << step.label;
        EXPECT_EQ(maps->Get(9)->GetName(), "Mapa 10") << step.label;
        EXPECT_EQ(maps->MapName, "Mapa 1") << step.label;
        // The files are named before they are looked for.
        const bool loadsRegistry
            = std::string(step.label) != "maps again" && std::string(step.label) != "maps by script";
        const bool loadsMaps = std::string(step.label) != "registry again";
        EXPECT_EQ(looked.contains(testRoot.registryFile), loadsRegistry) << step.label;
        EXPECT_EQ(looked.contains(testRoot.mapsFile), loadsMaps) << step.label;
    }
    for (const QString& line : main->ProtocolLines()) {
        EXPECT_FALSE(line.startsWith(QLatin1String("Nelze nalézt"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String(".kvr"))) << line.toStdString();
    }
}

// Without a store the engine's own scripts build every element empty, of
// the class its readers expect.
TEST_F(StartLoads, TheShippedScriptsBuildEmptyModelsWithoutAStore)
{
    CopyShippedScripts();
    main->DoIt();
    ProcessPendingMessages();
    struct Expected {
        const char* name;
        const char* className;
    };
    const std::vector<Expected> expected = {{"MAPS", "TThematicMaps"}, {"PROJECTS", "TKavra01Projects"},
        {"RASTERS", "TOwnerEntity"}, {"KATASTRS", "TKavra01KatastrRepository"},
        {"CISELNIKY", "TKavra01CodeBooks"}, {"USERLAYERS_SHARED", "TOwnerEntity"},
        {"USERLAYERS", "TOwnerEntity"}, {"MapsInfo", "TKavra01MapInfo"}, {"SymbolZ", "TKavra_SymbolZ"}};
    for (const Expected& e : expected) {
        TElement* element = Model(QString::fromLatin1(e.name));
        ASSERT_NE(element, nullptr) << e.name;
        EXPECT_EQ(element->ClassName(), QString::fromLatin1(e.className)) << e.name;
    }
    auto* registry = dynamic_cast<TKavra01Projects*>(Model("PROJECTS"));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->LHCs()->Count(), 0);
    EXPECT_EQ(dynamic_cast<TThematicMaps*>(Model("MAPS"))->Count(), 0);
    EXPECT_TRUE(main->ProtocolLines().isEmpty()) << main->ProtocolLines().join('|').toStdString();
    // Nothing is written at the start.
    EXPECT_FALSE(QFileInfo::exists(root + "STORE"));
}

// A loading script runs only for an element the object model lacks.
TEST_F(StartLoads, LoadingScriptsRunOnlyForMissingElements)
{
    for (const QString& script : kLoadingScripts) RecordingScript(script);
    struct Case {
        const char* label;
        QStringList present;
        QStringList ran;
    };
    const std::vector<Case> cases = {
        {"nothing there", {},
            {"Projects.OIL", "Rasters_Load.OIL", "Katastrs_Load.OIL", "CodeBooks_Load.OIL",
                "UserLayers_LoadShared.OIL", "UserLayers_Load.OIL", "MapsInfo_Load.OIL", "SymbolZ_Load.OIL"}},
        {"rasters and symbols built before", {"RASTERS", "SymbolZ"},
            {"Projects.OIL", "Katastrs_Load.OIL", "CodeBooks_Load.OIL", "UserLayers_LoadShared.OIL",
                "UserLayers_Load.OIL", "MapsInfo_Load.OIL"}},
        {"shared user layers only", {"USERLAYERS_SHARED", "KATASTRS", "CISELNIKY", "MapsInfo"},
            {"Projects.OIL", "Rasters_Load.OIL", "UserLayers_Load.OIL", "SymbolZ_Load.OIL"}},
        // The registry is loaded anew every time: its script runs although
        // one is there.
        {"everything there",
            {"PROJECTS", "RASTERS", "KATASTRS", "CISELNIKY", "USERLAYERS_SHARED", "USERLAYERS", "MapsInfo",
                "SymbolZ"},
            {"Projects.OIL"}},
    };
    for (const Case& c : cases) {
        world->SetObjectModel(nullptr);
        for (const QString& name : c.present) {
            auto* e = new TOwnerEntity();
            e->SetName(name);
            world->ObjectModel()->AddElement(e);
        }
        main->LoadStoredModels();
        EXPECT_EQ(Joined(Ran()), Joined(c.ran)) << c.label;
        EXPECT_EQ(Model("PROJECTS"), nullptr) << c.label;
        EXPECT_TRUE(main->ProtocolLines().isEmpty()) << c.label;
    }
}

// A store file that is there but does not load is one protocol line (the
// loader's, with the reason); its
// script does not build an empty model in its place (which saving would
// write over the file), and the file stays as it was.
TEST_F(StartLoads, AStoreFileThatDoesNotLoadIsReportedAndKept)
{
    RecordingScript(QStringLiteral("Projects.OIL"));
    RecordingScript(QStringLiteral("Maps.OIL"));
    const TTestRoot testRoot = WriteTestRoot(root, 3, 2);
    QFile whole(testRoot.registryFile);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray good = whole.readAll();
    whole.close();
    ASSERT_GT(good.size(), 40);
    const std::vector<std::pair<const char*, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"not a model file", QByteArray("[Options]\r\nStoreDirectory=STORE\r\n")},
        {"cut in half", good.left(good.size() / 2)},
        {"header only", good.left(8)},
    };
    for (const auto& [label, bytes] : damaged) {
        QFile f(testRoot.registryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const qsizetype before = main->ProtocolLines().size();
        main->LoadProjects();
        ProcessPendingMessages();
        EXPECT_EQ(Model("PROJECTS"), nullptr) << label;
        // One line: the file and what is wrong with it.
        const QStringList lines = main->ProtocolLines().mid(before);
        ASSERT_EQ(lines.size(), 1) << label << Joined(lines);
        EXPECT_TRUE(lines[0].startsWith(testRoot.registryFile + ": ")) << label << Joined(lines);
        EXPECT_TRUE(Ran().isEmpty()) << label;
        QFile again(testRoot.registryFile);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes) << label;
    }
}

// The maps file's root is known by the name "MAPS" whatever the file called
// it, so that loading the maps again replaces them instead of adding a
// second set beside them.
TEST_F(StartLoads, MapsOfAnotherRootNameAreLoadedOnce)
{
    const TTestRoot testRoot = WriteTestRoot(root, 1, 3);
    std::unique_ptr<TElement> maps(LoadElementFile(testRoot.mapsFile));
    ASSERT_NE(maps, nullptr);
    maps->SetName(QStringLiteral("Mapy uživatele"));
    SaveElementFile(maps.get(), testRoot.mapsFile);
    for (int i = 0; i < 3; ++i) {
        main->LoadMaps();
        EXPECT_EQ(Joined(ModelNames()), "MAPS") << i;
        ASSERT_NE(dynamic_cast<TThematicMaps*>(Model("MAPS")), nullptr) << i;
        EXPECT_EQ(dynamic_cast<TThematicMaps*>(Model("MAPS"))->Count(), 3) << i;
    }
    EXPECT_TRUE(Ran().isEmpty());
}

// The user's own maps, kept outside the set, join the maps at every load:
// once each, and they outlive the set they were joined to when it is freed
// by the next load.
TEST_F(StartLoads, TheUsersMapsJoinEachLoadOnce)
{
    const TTestRoot testRoot = WriteTestRoot(root, 1, 3);
    {
        std::unique_ptr<TElement> maps(LoadElementFile(testRoot.mapsFile));
        auto* set = dynamic_cast<TThematicMaps*>(maps.get());
        ASSERT_NE(set, nullptr);
        set->UserMapsPath = QStringLiteral("WORLD.ObjectModel.USERMAPS");
        SaveElementFile(set, testRoot.mapsFile);
    }
    auto* userMaps = new TThematicMaps();
    userMaps->SetName(QStringLiteral("USERMAPS"));
    userMaps->NewMap(QStringLiteral("Moje mapa"));
    userMaps->NewMap(QStringLiteral("Pracovní mapa"));
    world->ObjectModel()->AddElement(userMaps);
    for (int i = 0; i < 3; ++i) {
        main->LoadMaps();
        ProcessPendingMessages();
        auto* set = dynamic_cast<TThematicMaps*>(Model("MAPS"));
        ASSERT_NE(set, nullptr) << i;
        QStringList names;
        for (int m = 0; m < set->Count(); ++m) names << set->Get(m)->GetName();
        EXPECT_EQ(Joined(names), "Mapa 1 | Mapa 2 | Mapa 3 | Moje mapa | Pracovní mapa") << i;
        ASSERT_EQ(Model("USERMAPS"), userMaps) << i;
        EXPECT_EQ(userMaps->Count(), 2) << i;
    }
}
