// The thematic maps file, the change announcements of scripts, continual
// mode, cadastres with their data files, the editor model file and the map
// print over a data root of the test's own.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/mapsandcodes.h"
#include "gis/projects/projectfiles.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using dx::ui::Interaction;

std::string Joined(const QStringList& list) { return list.join(QLatin1String(" | ")).toStdString(); }

// Makes the missing directories too. A failed assertion leaves only this helper, not the calling
// test.
void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The name of the one child of the file's root; empty when the file does
// not read or its root has another number of children.
QString VersionIn(const QString& file)
{
    // Loaded from disk afresh, so the answer never comes from the object model. The tests name the
    // child "v1", "v2" and so on to tell which save a file holds.
    std::unique_ptr<TElement> root(LoadElementFile(file));
    auto* entity = dynamic_cast<TEntity*>(root.get());
    return entity && entity->Count() == 1 ? entity->Get(0)->GetName() : QString();
}

// Gives each test a temporary data root, a main tool with its world, and scripts that only record
// that they ran. Tests call the tool or TEngineMaps, then compare Ran(), the protocol, the user
// messages and the files on disk. The root and store directories are process-wide, so SetUp
// remembers them and TearDown puts them back.
class MapsAndCodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes before any model file is read or script run. RegisterProjectClasses
        // also installs the TEngineMaps that the tests reach through properties of the main tool.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        ASSERT_TRUE(dir.isValid());
        // Ends with a slash, so the tests append relative names directly.
        root = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
        // Both have to be read before SetRootDirectory and SetStoreDirectory change them.
        savedRoot = GetRootDirectory();
        savedStore = GetStoreDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        main->SetArguments({});
        projects = root + QStringLiteral("PROJEKTY/");
        QDir().mkpath(projects);
        QDir().mkpath(root + QStringLiteral("STORE"));
        QDir().mkpath(root + QStringLiteral("Skripty"));
        TOptions* options = main->Options();
        // Given without a trailing separator, so the code under test has to add it before a file
        // name.
        options->ProjectDirectory = QStringLiteral("PROJEKTY");
        options->ScriptDirectory = QStringLiteral("Skripty");
        options->SetStoreDirectory(QStringLiteral("STORE"));
        // These scripts carry their directory in the option, because they are run directly and not
        // looked up in the script directory.
        options->EditorDataScript = QStringLiteral("Skripty/EditorData.OIL");
        options->ImportParcelScript = QStringLiteral("Skripty/ImportParcel.OIL");
        options->AfterLoadKatastrScript = QStringLiteral("Skripty/AfterLoadKatastr.OIL");
        options->CreateContinualProjectsScript = QStringLiteral("Skripty/CreateContinual.OIL");
        // A script missing from this list would leave a "Nelze nalézt soubor" line in the protocol
        // and no entry in Ran().
        for (const char* name : {"EditorData.OIL", "AfterLoadKatastr.OIL", "Katastr_Import.oil",
                 "Katastr_Load.OIL", "Rasters_Project_Check.OIL", "VRS_Project_Check.OIL",
                 "TYP_Project_Check.OIL", "DATA.Oil", "Maps.OIL"})
            RecordingScript(QString::fromLatin1(name));
        // Leaves an empty "KATASTR" behind, which NewKatastr then has to find and save.
        RecordingScript("ImportParcel.OIL", "WORLD.ObjectModel.CREATEELEMENT(TOwnerEntity, KATASTR)\n");
        // The set "CONT" made here is how the tests see that continual mode was built, and later
        // freed.
        RecordingScript("CreateContinual.OIL", "WORLD.ObjectModel.CREATEELEMENT(TOwnerEntity, CONT)\n");
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
    }
    void TearDown() override
    {
        // An assertion can end a test while its hook is still set; the hook would then make saves
        // of later tests fail.
        dx::projects::detail::setProjectFileTestHook({});
        // Messages still waiting refer to this tool and are delivered while it and the world
        // exist.
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        SetStoreDirectory(savedStore);
        ResetEngineServiceDirectory();
    }
    // A script of the script directory that records its name in "PARAMS",
    // then runs the extra lines.
    void RecordingScript(const QString& name, const QString& extra = QString())
    {
        // For "DATA.Oil" the first line becomes WORLD.MainTool.Params.NextValue = "DATA.Oil". It
        // stands before the extra lines, so the name is recorded ahead of their effects.
        WriteBytes(root + "Skripty/" + name,
            ("WORLD.MainTool.Params.NextValue = \"" + name + "\"\n" + extra).toUtf8());
    }
    QStringList Ran()
    {
        // Names in the order the scripts ran, repeated when a script ran twice; empty when there
        // is no parameter list.
        QStringList ran;
        TStringListElement* params = ScriptParams();
        for (int i = 0; params && i < params->Count(); ++i) ran << params->GetString(i);
        return ran;
    }
    void ClearRan()
    {
        // Called between steps so that Ran() shows only the scripts of the next one. Freed from
        // the end, so no index shifts.
        if (TStringListElement* params = ScriptParams())
            while (params->Count() > 0) params->FreeElementIndex(params->Count() - 1);
    }
    TElement* Model(const QString& name) { return world->ObjectModel()->FindElementName(name); }
    TEntity* Work() { return dynamic_cast<TEntity*>(Model("WORK")); }
    QStringList Messages() { return ui.texts(Interaction::Kind::Message); }
    // "KATASTR" in the object model, its one child named version.
    void SetKatastr(const QString& version)
    {
        while (TElement* old = Model("KATASTR")) world->ObjectModel()->FreeElement(old);
        // Built only after the former ones are freed, so a lookup by name cannot find an older
        // version.
        auto* katastr = new TOwnerEntity();
        katastr->SetName(QStringLiteral("KATASTR"));
        auto* child = new TOwnerEntity();
        child->SetName(version);
        katastr->AddElement(child);
        world->ObjectModel()->AddElement(katastr);
    }
    QStringList Protocol()
    {
        // Protocol lines are posted as messages and reach the list only once those are processed.
        ProcessPendingMessages();
        return main->ProtocolLines();
    }

    // Declared first and so destroyed last of these members; its directory is removed with it.
    QTemporaryDir dir;
    QString root, savedRoot, savedStore, projects;
    dx::ui::HeadlessUi ui;
    // Follows ui, because it is made from it and has to be gone before it.
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

}  // namespace

TEST_F(MapsAndCodesTest, SavingTheMapsWritesOnlyAMapSetAndLoadingReadsItBack)
{
    const QString file = root + "STORE/Maps.kvr";
    // Without "MAPS", and with False, nothing is written.
    main->SetPropertyBooleanByName("DoSaveMaps", true);
    // Nothing named "MAPS" exists yet, so SaveMaps returns before it makes a file.
    EXPECT_FALSE(QFile::exists(file));
    auto* maps = new TThematicMaps();
    maps->SetName(QStringLiteral("MAPS"));
    world->ObjectModel()->AddElement(maps);
    // One named map is enough to recognise the set when it is read back.
    maps->NewMap(QStringLiteral("Porostni"));
    main->SetPropertyBooleanByName("DoSaveMaps", false);
    EXPECT_FALSE(QFile::exists(file));

    main->SetPropertyBooleanByName("DoSaveMaps", true);
    ASSERT_TRUE(QFile::exists(file));
    // Read straight from disk, so the check does not depend on the loading property tested further
    // down.
    std::unique_ptr<TElement> saved(LoadElementFile(file));
    auto* savedMaps = dynamic_cast<TThematicMaps*>(saved.get());
    ASSERT_NE(savedMaps, nullptr);
    ASSERT_EQ(savedMaps->Count(), 1);
    EXPECT_EQ(savedMaps->Get(0)->GetName(), "Porostni");
    // The file is read in place of the maps in memory; "Maps.OIL" does not
    // run while the file is there.
    main->SetPropertyBooleanByName("DoLoadMaps", true);
    // Looked up again by name, as the loaded set is another object than the one made above.
    auto* loaded = dynamic_cast<TThematicMaps*>(Model("MAPS"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Count(), 1);
    EXPECT_FALSE(Ran().contains("Maps.OIL")) << Joined(Ran());

    // "MAPS" of another class: said in the protocol, the file untouched.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    while (TElement* old = Model("MAPS")) world->ObjectModel()->FreeElement(old);
    // The right name on the wrong class: SaveMaps finds the element, but its cast to a map set
    // fails.
    auto* other = new TOwnerEntity();
    other->SetName(QStringLiteral("MAPS"));
    world->ObjectModel()->AddElement(other);
    main->SetPropertyBooleanByName("DoSaveMaps", true);
    EXPECT_TRUE(Protocol().contains("Project Error: Maps not found")) << Joined(Protocol());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even a rewrite with equal maps but other bytes would be noticed.
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MapsAndCodesTest, AMapsFileThatCannotBeWrittenRaisesAndKeepsTheFormerFile)
{
    auto* maps = new TThematicMaps();
    maps->SetName(QStringLiteral("MAPS"));
    world->ObjectModel()->AddElement(maps);
    // The state on disk that has to survive: a file with one map.
    maps->NewMap(QStringLiteral("Prvni"));
    main->SetPropertyBooleanByName("DoSaveMaps", true);
    const QString file = root + "STORE/Maps.kvr";
    ASSERT_TRUE(QFile::exists(file));
    // Only in memory, so afterwards the file must hold one map and the set two.
    maps->NewMap(QStringLiteral("Druha"));
    // The hook is called with the name of each step of a write; throwing at "written" acts as a
    // full disk.
    dx::projects::detail::setProjectFileTestHook([](const char* step) {
        if (std::string(step) == "written") throw Exception(QStringLiteral("disk full"));
    });
    // Called directly, because the exception reaches the caller only on this way; through the
    // property it ends as a protocol line.
    TEngineMaps engineMaps;
    EXPECT_THROW(engineMaps.SaveMaps(*main), Exception);
    // Written by a script: the reason in the protocol.
    main->SetPropertyBooleanByName("DoSaveMaps", true);
    ASSERT_FALSE(Protocol().isEmpty());
    EXPECT_TRUE(Protocol().last().contains("disk full")) << Joined(Protocol());
    // Removed before the checks, so nothing after this fails on its account.
    dx::projects::detail::setProjectFileTestHook({});
    std::unique_ptr<TElement> saved(LoadElementFile(file));
    auto* savedMaps = dynamic_cast<TThematicMaps*>(saved.get());
    ASSERT_NE(savedMaps, nullptr);
    EXPECT_EQ(savedMaps->Count(), 1);
    // SaveMaps clears what the maps build from the data, not the maps themselves, so both are
    // still there after the failed write.
    EXPECT_EQ(maps->Count(), 2);
}

TEST_F(MapsAndCodesTest, ScriptsAnnounceTheirChangesEachToItsOwnEvent)
{
    QStringList heard;
    // Each handler adds its own name, so an event wired to the wrong property shows up as a wrong
    // entry.
    main->OnRastersChangeEvent = [&] { heard << "RastersChange"; };
    main->OnMapsCHangeEvent = [&] { heard << "MapsChange"; };
    main->OnVrsChangeEvent = [&] { heard << "VrsChange"; };
    main->OnTypChangeEvent = [&] { heard << "TypChange"; };
    for (const QString name : {"RastersChange", "MapsChange", "VrsChange", "TypChange"}) {
        heard.clear();
        // These properties work as triggers: False announces nothing, True announces once.
        main->SetPropertyBooleanByName(name, false);
        EXPECT_TRUE(heard.isEmpty()) << name.toStdString();
        main->SetPropertyBooleanByName(name, true);
        // Comparing the whole list also proves that none of the other three handlers was called.
        EXPECT_EQ(heard, QStringList {name});
    }
    // Without handlers the writes do nothing.
    main->OnRastersChangeEvent = nullptr;
    main->SetPropertyBooleanByName("RastersChange", true);
}

TEST_F(MapsAndCodesTest, ContinualModeSwitchesOnceAndBuildsOrFreesTheSet)
{
    QList<bool> changes;
    main->OnContinualChangeEvent = [&](bool on) { changes << on; };
    // An open project, so that the switch has something to close.
    auto* project = new TKAVRALHCProject();
    project->SetName(QStringLiteral("LHP_601000_2016"));
    main->SetProject(project);
    // The current value written again does nothing.
    main->SetPropertyBooleanByName("Continual", false);
    EXPECT_TRUE(Ran().isEmpty()) << Joined(Ran());
    EXPECT_TRUE(changes.isEmpty());

    main->SetPropertyBooleanByName("Continual", true);
    EXPECT_TRUE(main->Continual());
    EXPECT_TRUE(main->GetPropertyBooleanByName("Continual"));
    EXPECT_EQ(main->Project(), nullptr);
    EXPECT_NE(Model("CONT"), nullptr);
    // The order matters: new data first, then the continual set, then the editor data. The three
    // checks follow once the switch is done.
    EXPECT_EQ(Ran(),
        QStringList({"DATA.Oil", "CreateContinual.OIL", "EditorData.OIL", "Rasters_Project_Check.OIL",
            "VRS_Project_Check.OIL", "TYP_Project_Check.OIL"}))
        << Joined(Ran());
    EXPECT_FALSE(main->ZeroActivity());
    ClearRan();
    // Writing True a second time must not build the data and the set again.
    main->SetPropertyBooleanByName("Continual", true);
    EXPECT_TRUE(Ran().isEmpty()) << Joined(Ran());

    main->SetPropertyBooleanByName("Continual", false);
    EXPECT_FALSE(main->Continual());
    EXPECT_EQ(Model("CONT"), nullptr);
    // Switching off runs neither the continual script nor the editor data script; "CONT" is simply
    // freed.
    EXPECT_EQ(Ran(),
        QStringList(
            {"DATA.Oil", "Rasters_Project_Check.OIL", "VRS_Project_Check.OIL", "TYP_Project_Check.OIL"}))
        << Joined(Ran());
    // Four writes, False, True, True and False, give two announcements, because only a real change
    // is told.
    EXPECT_EQ(changes, QList<bool>({true, false}));

    main->SetPropertyIntByName("ContinualYear", 2019);
    EXPECT_EQ(main->GetPropertyIntByName("ContinualYear"), 2019);
}

// A new cadastre by its path and number: what each kind of call leaves in
// "WORK", the options, the scripts run and the files written.
TEST_F(MapsAndCodesTest, NewCadastreByPathAndNumber)
{
    // The directory that the first and last case name; "KN/chybi" is deliberately never made.
    QDir().mkpath(root + "KN/705");
    struct Case {
        const char* path;
        qint32 id;
        QStringList ran;
        qint32 actual;  // the options' ActualKatastr afterwards
        bool written;   // KATASTR_<id>.kvr and the registry file
    };
    // ActualKatastr is set to 3 before each case, so 3 afterwards means untouched. The negative id
    // wins over a good path, and only a path that is a directory, with an id of 0 or more, sets
    // the number and writes. The writing case stands last, because its registry file stays on disk
    // and would break the checks of a case after it.
    const Case cases[] = {
        {"KN/705", -1, {"Katastr_Import.oil"}, 3, false},
        {"KN/chybi", 5, {}, 3, false},
        {"", 6, {}, 3, false},
        {"KN/705", 705, {"ImportParcel.OIL", "EditorData.OIL"}, 705, true},
    };
    // The registry has to be in the object model, or NewKatastr would save the cadastre without
    // entering it.
    auto* registry = new TKavra01Projects();
    registry->SetName(QStringLiteral("PROJECTS"));
    world->ObjectModel()->AddElement(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.id));
        main->SetPropertyBooleanByName("Continual", true);
        ClearRan();
        main->Options()->ActualKatastr = 3;
        // Something left in "WORK" by an earlier step goes.
        if (!Work()) TEngineMaps::NewKatastr(*main, "KN/chybi", 1);
        // In the first round the call above, with a directory that does not exist, has made
        // "WORK"; later rounds still have it.
        ASSERT_NE(Work(), nullptr);
        // A foreign element that must be gone afterwards, when "KIMP" is expected alone.
        Work()->AddElement(new TOwnerEntity());
        while (TElement* old = Model("KATASTR")) world->ObjectModel()->FreeElement(old);

        // Cleared again, because the preparing call may itself have left continual mode and run
        // scripts.
        ClearRan();
        TEngineMaps::NewKatastr(*main, QString::fromLatin1(c.path), c.id);
        EXPECT_FALSE(main->Continual());
        // Holds for every case, also for those that stop at the path: "WORK" is filled before the
        // path is tested.
        ASSERT_EQ(Work()->Count(), 1);
        auto* imp = dynamic_cast<TStringListElement*>(Work()->Get(0));
        ASSERT_NE(imp, nullptr);
        EXPECT_EQ(imp->GetName(), "KIMP");
        EXPECT_EQ(imp->GetStringByName("Path"), QString::fromLatin1(c.path));
        EXPECT_EQ(imp->GetStringByName("aID"), QString::number(c.id));
        // Switching continual mode off runs its scripts first.
        QStringList ran = Ran();
        // Taken out by name. The editor data script is not among them, so an "EditorData.OIL" left
        // in the list comes from NewKatastr itself.
        ran.removeAll("DATA.Oil");
        for (const char* check :
            {"Rasters_Project_Check.OIL", "VRS_Project_Check.OIL", "TYP_Project_Check.OIL"})
            ran.removeAll(check);
        EXPECT_EQ(ran, c.ran) << Joined(ran);
        EXPECT_EQ(main->Options()->ActualKatastr, c.actual);
        // For the first case this is "KATASTR_-1.kvr", which must not appear.
        const QString file = projects + TEngineMaps::GetKatastrFileName(c.id);
        EXPECT_EQ(QFile::exists(file), c.written);
        EXPECT_EQ(QFile::exists(root + "STORE/PROJECTS.kvr"), c.written);
    }
    std::unique_ptr<TElement> saved(LoadElementFile(projects + "KATASTR_705.kvr"));
    ASSERT_NE(saved, nullptr);
    // The root of the file is the "KATASTR" element itself, without a wrapper around it.
    EXPECT_EQ(saved->GetName(), "KATASTR");
    // The number goes into the name as it is, sign included.
    EXPECT_EQ(TEngineMaps::GetKatastrFileName(-3), "KATASTR_-3.kvr");
}

TEST_F(MapsAndCodesTest, SavingCadastreDataKeepsTheFormerFileAsBackupAndNeverLosesIt)
{
    const QString file = projects + "KATASTR_705.kvr";
    const QString backup = projects + "KATASTR_705.KV_";
    // Without "KATASTR" nothing is written and nothing moved away.
    TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr");
    EXPECT_FALSE(QFile::exists(file));
    SetKatastr("v1");
    TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr");
    EXPECT_EQ(VersionIn(file), "v1");
    // A first save has no former file, so there is nothing to keep as a backup.
    EXPECT_FALSE(QFile::exists(backup));
    SetKatastr("v2");
    TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr");
    // Each save moves the versions on by one: v2 is now the file and v1 the backup.
    EXPECT_EQ(VersionIn(file), "v2");
    EXPECT_EQ(VersionIn(backup), "v1");

    while (TElement* old = Model("KATASTR")) world->ObjectModel()->FreeElement(old);
    // With nothing to save, the backup must not be renewed either; otherwise v2 would replace v1
    // there.
    TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr");
    EXPECT_EQ(VersionIn(file), "v2");
    EXPECT_EQ(VersionIn(backup), "v1");

    // A write that fails at any step leaves the data file whole.
    SetKatastr("v3");
    // Three points of one save. The hook throws at the named step and lets the others pass.
    for (const char* failing : {"written", "backup", "renamed"}) {
        SCOPED_TRACE(failing);
        dx::projects::detail::setProjectFileTestHook([failing](const char* step) {
            if (std::string(step) == failing) throw Exception(QStringLiteral("failed"));
        });
        EXPECT_THROW(TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr"), Exception);
        dx::projects::detail::setProjectFileTestHook({});
        const QString version = VersionIn(file);
        // Whether the old or the new version is found depends on how far the save came, so both
        // are right. A missing or unreadable file gives an empty version and fails here.
        EXPECT_TRUE(version == "v2" || version == "v3") << version.toStdString();
    }
}

TEST_F(MapsAndCodesTest, LoadingCadastreDataFillsWorkOrSaysItFailed)
{
    SetKatastr("v1");
    TEngineMaps::SaveKatastrData(*main, "KATASTR_705.kvr");
    const QString file = projects + "KATASTR_705.kvr";
    const QString broken = projects + "KATASTR_1.kvr";
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 3 letters, 2 control bytes and 7 letters make 12.
    WriteBytes(broken, QByteArray("KVR\x00\x01garbage", 12));
    struct Case {
        QString file;
        bool loads;
    };
    // A good file, one that does not read as a model, and one that was never written. The good one
    // goes first, so the failing ones find its tree in "WORK".
    const Case cases[] = {{file, true}, {broken, false}, {projects + "KATASTR_2.kvr", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ClearRan();
        // The user interface keeps the messages of all rounds, so only the increase counts.
        const qsizetype messages = Messages().size();
        EXPECT_EQ(TEngineMaps::LoadKatastrData(*main, c.file), c.loads);
        ASSERT_NE(Work(), nullptr);
        if (c.loads) {
            ASSERT_EQ(Work()->Count(), 1);
            EXPECT_EQ(Work()->Get(0)->GetName(), "KATASTR");
            // The script for the loaded data runs before the one for the editor, each once.
            EXPECT_EQ(Ran(), QStringList({"AfterLoadKatastr.OIL", "EditorData.OIL"}));
            EXPECT_EQ(Messages().size(), messages);
        } else {
            // The tree loaded in the first round is gone too, since "WORK" is emptied before
            // reading.
            EXPECT_EQ(Work()->Count(), 0);
            EXPECT_TRUE(Ran().isEmpty()) << Joined(Ran());
            // Exactly one message, whether the file is broken or missing.
            ASSERT_EQ(Messages().size(), messages + 1);
            EXPECT_EQ(Messages().last(), "Při načítání dat Katastru došlo k Chybě");
        }
    }
    ClearRan();
    // Needs no file of that number: it only sets the option and runs the script.
    TEngineMaps::LoadKatastr(*main, 42);
    EXPECT_EQ(main->Options()->ActualKatastr, 42);
    EXPECT_EQ(Ran(), QStringList {"Katastr_Load.OIL"});
}

TEST_F(MapsAndCodesTest, TheEditorModelFileTheEditorToolAndTheMapPrint)
{
    TSystemRegister* reg = world->SystemRegister();
    ASSERT_NE(reg, nullptr);
    // No file: nothing loaded; no editor model: nothing written.
    TEngineMaps::LoadEditorModelFile(*main);
    EXPECT_EQ(reg->FindElementName("EDITOR"), nullptr);
    TEngineMaps::SaveEditorModelFile(*main);
    EXPECT_FALSE(QFile::exists(root + "LEDEDITOR.KVR"));
    auto* model = new TToolModel();
    model->SetName(QStringLiteral("EDITOR"));
    reg->AddElement(model);
    TEngineMaps::SaveEditorModelFile(*main);
    ASSERT_TRUE(QFile::exists(root + "LEDEDITOR.KVR"));
    // Freed first, so the "EDITOR" found after loading can only come from the file.
    reg->FreeElement(model);
    TEngineMaps::LoadEditorModelFile(*main);
    EXPECT_NE(dynamic_cast<TToolModel*>(reg->FindElementName("EDITOR")), nullptr);

    // The sub-tool "EDITOR", remembered once found and replaced on writing.
    EXPECT_EQ(main->Editor(), nullptr);
    TTool* editor = main->CreateTool(QStringLiteral("TTechnology"), QStringLiteral("EDITOR"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(main->Editor(), editor);
    auto* other = new TTechnology();
    other->SetName(QStringLiteral("JINY"));
    main->SetEditor(other);
    EXPECT_EQ(main->Editor(), other);
    // The new tool is called "JINY", so a lookup of "EDITOR" finding nothing shows that the former
    // one was replaced and not just hidden.
    EXPECT_EQ(main->GetToolByName("EDITOR"), nullptr);
    // Writing the tool that is already set must keep it, not replace it with itself.
    main->SetEditor(other);
    EXPECT_EQ(main->Editor(), other);

    // Placed in the root and not in the script directory, as PrintMap takes it from there.
    WriteBytes(root + "MAP.OIL", "WORLD.MainTool.Params.NextValue = \"MAP.OIL\"\n");
    TEngineMaps::PrintMap(*main);
    // Printed twice, to show that the second print uses the first one's "MAPINFO".
    TEngineMaps::PrintMap(*main);
    auto* info = dynamic_cast<TStringListElement*>(Model("MAPINFO"));
    ASSERT_NE(info, nullptr);
    // One entry after two prints: "MSD" is overwritten by name, not added again.
    EXPECT_EQ(info->Count(), 1);
    EXPECT_EQ(info->GetStringByName("MSD"), ExpandRootPath("MAP.MSD"));
    EXPECT_EQ(Ran(), QStringList({"MAP.OIL", "MAP.OIL"}));
}

// The raster, VRS and TYP checks follow every change of the open data: a
// project opened, its import, a model file handed to the loading script
// (only the check of its kind for VRS and TYP); a new project leaves
// continual mode first.
TEST_F(MapsAndCodesTest, TheProjectChecksFollowEveryChangeOfTheOpenData)
{
    const QStringList checks
        = {"Rasters_Project_Check.OIL", "VRS_Project_Check.OIL", "TYP_Project_Check.OIL"};
    // Other scripts run on these ways too; only the checks are kept, in the order they ran.
    auto checksRun = [&] {
        QStringList ran = Ran();
        ran.erase(
            std::remove_if(ran.begin(), ran.end(), [&](const QString& s) { return !checks.contains(s); }),
            ran.end());
        return ran;
    };
    // The project file and the data file share a directory and a base name and differ in their
    // ending. Both are written before the project is opened.
    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHP_601000_2016"));
    SaveElementFile(&project, projects + "LHP_601000_2016.opr");
    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    SaveElementFile(&data, projects + "LHP_601000_2016.kvr");
    main->SetPropertyStringByName("ProjectFromFile", projects + "LHP_601000_2016.opr");
    ASSERT_NE(main->Project(), nullptr);
    EXPECT_EQ(checksRun(), checks) << Joined(Ran());

    ClearRan();
    // Only posted here; it takes effect when the pending messages are processed.
    main->PostMsg(114, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(checksRun(), checks) << Joined(Ran());

    // Records its name like the others and leaves "Result=1" among the parameters, matching the 1
    // expected from LoadProjectDataFormKVR below.
    RecordingScript("LoadProjectDataFromKVR.oil", "WORLD.MainTool.Params.NextNameIsValue = \"Result=1\"\n");
    struct Case {
        const char* type;
        QStringList ran;
    };
    // "DATA" brings all three checks, "VRS" and "TYP" their own one, and "LHC" none.
    const Case cases[] = {{"DATA", checks}, {"VRS", {"VRS_Project_Check.OIL"}},
        {"TYP", {"TYP_Project_Check.OIL"}}, {"LHC", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClearRan();
        EXPECT_EQ(TEngineProjects::LoadProjectDataFormKVR(*main, "a.kvr", QString::fromLatin1(c.type)), 1);
        EXPECT_EQ(checksRun(), c.ran) << Joined(Ran());
    }

    main->SetContinual(true);
    ASSERT_TRUE(main->Continual());
    QDir().mkpath(root + "LHP/601000");
    // Opening a new project from a path has to end continual mode by itself; no property is
    // written for it here.
    main->SetPropertyStringByName("NewProjectFromPath", root + "LHP/601000");
    EXPECT_FALSE(main->Continual());
}

// In continual mode the extra data folder follows the unit active in the
// continual set, not the data of a project.
TEST_F(MapsAndCodesTest, TheExtraDataFolderFollowsTheActiveContinualUnit)
{
    main->SetContinual(true);
    auto* cont = dynamic_cast<TEntity*>(Model("CONT"));
    ASSERT_NE(cont, nullptr);
    // The set exists but has no "ActiveLHC" yet, which gives an empty folder name and no error.
    EXPECT_EQ(main->GetProjectDataDirectoryEx(), "");
    // An entity around the entry, not the entry itself, so ActiveContinualEntry has to look one
    // level deeper.
    auto* holder = new TOwnerEntity();
    holder->SetName(QStringLiteral("ActiveLHC"));
    cont->AddElement(holder);
    auto* entry = new TKavra01LHCInfo();
    holder->AddElement(entry);
    entry->SetLHCNumber(601000);
    // The number alone is not enough: without a year the folder name stays empty.
    EXPECT_EQ(main->GetProjectDataDirectoryEx(), "");
    entry->SetLHCYear(2016);
    // 601000 and 2016 make "601000_2016" below DATAEX in the project directory.
    EXPECT_EQ(main->GetProjectDataDirectoryEx(), projects + "DATAEX/601000_2016");
    EXPECT_EQ(ActiveContinualEntry(), entry);
    main->SetContinual(false);
    // Switching off has freed "CONT" and everything in it, so the entry pointer from above must
    // not be used any more.
    EXPECT_EQ(ActiveContinualEntry(), nullptr);
    EXPECT_EQ(main->GetProjectDataDirectoryEx(), "");
}

// Each command of the settings runs its own script of the script
// directory, by that name, every time it is called.
TEST_F(MapsAndCodesTest, EachSettingsCommandRunsItsScript)
{
    struct Case {
        std::function<void(TMainTool&)> command;
        const char* script;
    };
    const Case cases[] = {
        {[](TMainTool& t) { t.SaveRasters(); }, "Rasters_Save.OIL"},
        {[](TMainTool& t) { t.CHeckProjectRasters(); }, "Rasters_Project_Check.OIL"},
        {[](TMainTool& t) { t.SaveProjectRasters(); }, "Rasters_Project_Save.OIL"},
        {[](TMainTool& t) { t.SetupProjectRasters(); }, "Rasters_Project_Dialog.OIL"},
        {[](TMainTool& t) { t.SaveKatastrs(); }, "Katastrs_Save.OIL"},
        {[](TMainTool& t) { t.CheckProjectVRS(); }, "VRS_Project_Check.OIL"},
        {[](TMainTool& t) { t.SaveProjectVRS(); }, "VRS_Project_Save.OIL"},
        {[](TMainTool& t) { t.SetupProjectVRS(); }, "VRS_Project_Dialog.OIL"},
        {[](TMainTool& t) { t.CheckProjectTYP(); }, "TYP_Project_Check.OIL"},
        {[](TMainTool& t) { t.SaveProjectTYP(); }, "TYP_Project_Save.OIL"},
        {[](TMainTool& t) { t.SetupProjectTYP(); }, "TYP_Project_Dialog.OIL"},
        {[](TMainTool& t) { t.SaveUserLayers(); }, "UserLayers_Save.OIL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const QString name = QString::fromLatin1(c.script);
        // Missing: one protocol line naming it, and nothing runs.
        QFile::remove(root + "Skripty/" + name);
        ClearRan();
        c.command(*main);
        EXPECT_TRUE(Ran().isEmpty());
        ASSERT_FALSE(Protocol().isEmpty());
        // The message names the full path, which also shows that the root and the script directory
        // were put in front of the name.
        EXPECT_EQ(Protocol().last(), "Nelze nalézt soubor " + root + "Skripty/" + name);
        RecordingScript(name);
        // Run twice, to show that neither the earlier failure nor the first run is remembered.
        c.command(*main);
        c.command(*main);
        EXPECT_EQ(Ran(), QStringList({name, name}));
    }
    // The continual scripts are the options' own; none set runs nothing.
    RecordingScript("SaveContinual.OIL");
    ClearRan();
    // SetUp leaves SaveContinualScript unset, so the script written above must not run although it
    // exists.
    main->SaveProjectAsContinual();
    // SetUp has set this one, so it is cleared to reach the same case.
    main->Options()->CreateContinualProjectsScript.clear();
    main->CreateContinualProjects();
    EXPECT_TRUE(Ran().isEmpty());
    // With the option set, the same command runs the script.
    main->Options()->SaveContinualScript = QStringLiteral("Skripty/SaveContinual.OIL");
    main->SaveProjectAsContinual();
    EXPECT_EQ(Ran(), QStringList {"SaveContinual.OIL"});
}
