// The projects of the main tool over a data root of the test's own: opening
// a project with its data file, the restore of a damaged data file from its
// backup, saving, new projects by path, scripts by name and joining the
// projects of another directory.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/params.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/projectfiles.h"
#include "gis/projects/userdata.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using dx::ui::Interaction;

// An unreadable file gives the text "<missing>" and not an empty array, so a test can tell an
// absent file from one that exists with no content.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Missing folders are made first and a former file is cut to the new content. A failed ASSERT
// leaves only this helper; the calling test is marked failed but runs on. The file is closed when
// f goes out of scope, so it can be read as soon as the call returns.
void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A data tree whose one child names its version.
void WriteData(const QString& file, const QString& version)
{
    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    auto* child = new TStringListElement();
    child->SetName(version);
    data.AddElement(child);
    SaveElementFile(&data, file);
}

// The version is the name of the only child. A file that does not load, a root that is no entity,
// and zero or several children all give an empty string, so comparing with a version also proves
// that nothing was added beside it.
QString VersionIn(const QString& file)
{
    std::unique_ptr<TElement> root(LoadElementFile(file));
    auto* entity = dynamic_cast<TEntity*>(root.get());
    return entity && entity->Count() == 1 ? entity->Get(0)->GetName() : QString();
}

// The project lives on the stack and is written through the same element writer as the data files,
// so no project has to be open in the main tool to make one.
void WriteProject(const QString& file, const QString& name)
{
    TKAVRALHCProject project;
    project.SetName(name);
    project.Author = QStringLiteral("KAVRA01");
    project.Comment = QStringLiteral("BLK");
    SaveElementFile(&project, file);
}

void WriteScript(const QString& file, const QString& text) { WriteBytes(file, text.toUtf8()); }

// Each test gets its own data root in a temporary directory and a main tool with its world. A
// headless user interface answers questions from a queue and records them, so a test queues its
// answers before the action and reads Questions() and Messages() after it.
class EngineProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before anything else because the files and scripts below
        // create their elements from registered classes. RegisterProjectClasses also installs the
        // projects that the properties and messages of the main tool reach.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        // The former root is read before the new one is set; otherwise TearDown would put back the
        // temporary directory, which is gone by then.
        savedRoot = GetRootDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        projects = root + QStringLiteral("PROJEKTY/");
        QDir().mkpath(projects);
        QDir().mkpath(root + QStringLiteral("STORE"));
        QDir().mkpath(root + QStringLiteral("Skripty"));
        // The options are pointed into the temporary root: projects in PROJEKTY, scripts in
        // Skripty and the registry file in STORE. The registry therefore does not lie beside the
        // projects, which the join test's result 4 depends on.
        TOptions* options = main->Options();
        options->ProjectDirectory = projects;
        options->ScriptDirectory = root + QStringLiteral("Skripty");
        options->SetStoreDirectory(root + QStringLiteral("STORE"));
        // The world starts with an empty "DATA", so Data() finds an element before any project is
        // opened and a count of 0 means that nothing was loaded.
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
    }
    void TearDown() override
    {
        // Messages still waiting are run while the world exists, since they may refer to it. The
        // root is put back only after the world is deleted.
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
    }
    TEntity* Data() { return dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName("DATA")); }
    // Only a "DATA" with exactly one child has a version here. An empty result therefore stands
    // for no data as well as for data with extra children.
    QString DataVersion()
    {
        TEntity* data = Data();
        return data && data->Count() == 1 ? data->Get(0)->GetName() : QString();
    }
    TKAVRALHCProject* Project() { return dynamic_cast<TKAVRALHCProject*>(main->Project()); }
    // The registry is looked up by name at each call. LoadProjects may replace or remove the
    // element, so a pointer from an earlier call must not be kept across it.
    TKavra01Projects* Registry()
    {
        return dynamic_cast<TKavra01Projects*>(world->ObjectModel()->FindElementName("PROJECTS"));
    }
    QStringList Questions() { return ui.texts(Interaction::Kind::AskYesNoCancel); }
    QStringList Messages() { return ui.texts(Interaction::Kind::Message); }
    // A project file and its data file in the project directory.
    QString AddProject(const QString& name, const QString& version)
    {
        WriteProject(projects + name + ".opr", name);
        // An empty version writes the project file alone, which is how the tests get a project
        // without data or leave room for a data file of their own.
        if (!version.isEmpty()) WriteData(projects + name + ".kvr", version);
        return projects + name + ".opr";
    }

    // Members are destroyed in reverse order, so the directory goes last, and scoped, which refers
    // to ui, ends before ui does. Keep ui declared before scoped.
    QTemporaryDir dir;
    QString root, savedRoot, projects;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TEST_F(EngineProjectsTest, OpeningAProjectReadsItsDataOnceAndTheSameNameAgainDoesNothing)
{
    const QString file = AddProject("LHP_601000_2016", "v1");
    // Setting this property opens the project at once: the expectations follow without running
    // pending messages.
    main->SetPropertyStringByName("ProjectFromFile", file);
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetName(), "LHP_601000_2016");
    EXPECT_EQ(main->Options()->ProjectFile, file);
    EXPECT_EQ(DataVersion(), "v1");
    EXPECT_TRUE(Questions().isEmpty());
    // The same name with the project open reads nothing again.
    WriteData(projects + "LHP_601000_2016.kvr", "v2");
    // The data file now holds "v2", so the "v1" still found in memory proves that this second call
    // did not read it.
    main->SetPropertyStringByName("ProjectFromFile", file);
    EXPECT_EQ(DataVersion(), "v1");
    // With no project open the same name opens it.
    main->SetProject(nullptr);
    main->SetPropertyStringByName("ProjectFromFile", file);
    EXPECT_EQ(DataVersion(), "v2");
}

// The bad file is a readable element file whose root is a plain owner entity, so it is its type
// that gets refused. The project, its data and the option ProjectFile must all still be those of
// the good file.
TEST_F(EngineProjectsTest, AProjectFileThatIsNoProjectChangesNothing)
{
    const QString good = AddProject("LHP_601000_2016", "v1");
    main->SetPropertyStringByName("ProjectFromFile", good);
    const QString bad = projects + "bad.opr";
    WriteData(bad, "not a project");
    main->SetPropertyStringByName("ProjectFromFile", bad);
    EXPECT_EQ(Project()->GetName(), "LHP_601000_2016");
    EXPECT_EQ(DataVersion(), "v1");
    EXPECT_EQ(main->Options()->ProjectFile, good);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains("bad.opr"));
}

TEST_F(EngineProjectsTest, AProjectWithoutDataAsksForTheImport)
{
    const QString file = AddProject("LHP_700001_2017", QString());
    // The answer has to be queued before the property is set, because the question is asked during
    // that call.
    ui.queueYesNo(false);
    main->SetPropertyStringByName("ProjectFromFile", file);
    ASSERT_EQ(Questions().size(), 1);
    EXPECT_EQ(Questions()[0], "Projekt neobsahuje dosud žádná data, přejete si je nyní naimportovat ?");
    EXPECT_EQ(ui.interactions(Interaction::Kind::AskYesNoCancel)[0].caption, "Projekt: LHP_700001_2017");
    EXPECT_EQ(Data()->Count(), 0);

    // Yes runs the import: its script builds the data, the project is
    // saved with its data file.
    main->Options()->ImportScript = root + "Skripty/Import.oil";
    WriteScript(main->Options()->ImportScript,
        "WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).CREATEELEMENT(StringListElement, importovano)\n");
    // Without this the project would count as already open under the same name and the second
    // opening would do nothing.
    main->SetProject(nullptr);
    ui.queueYesNo(true);
    main->SetPropertyStringByName("ProjectFromFile", file);
    ProcessPendingMessages();
    // The import is checked in memory and then in the file. The unmodified project shows that the
    // save came after the import, which by itself leaves the project changed.
    EXPECT_EQ(DataVersion(), "importovano");
    EXPECT_EQ(VersionIn(projects + "LHP_700001_2017.kvr"), "importovano");
    EXPECT_FALSE(Project()->Modified());
}

// A data file that does not read: Yes puts the backup in its place (the
// damaged content then lies under the backup's name); a damaged backup puts
// both back; No or a missing backup changes no file.
TEST_F(EngineProjectsTest, ADamagedDataFileIsRestoredFromItsBackup)
{
    const QString file = AddProject("LHP_601000_2016", QString());
    const QString data = projects + "LHP_601000_2016.kvr";
    const QString backup = projects + "LHP_601000_2016.KV_";
    WriteData(backup, "zaloha");
    // The exact bytes of the good backup are kept because the cases overwrite and exchange the
    // files; each case writes both files afresh from them.
    const QByteArray good = Bytes(backup);
    struct Case {
        const char* name;
        QByteArray damaged;  // the data file
        bool backupDamaged;
        bool yes;
        const char* loaded;  // the version in DATA afterwards, "" none
        bool exchanged;      // the files changed names
    };
    const Case cases[] = {
        {"yes", "KVR0 useknuto", false, true, "zaloha", true},
        {"no", "KVR0 useknuto", false, false, "", false},
        {"backup damaged too", QByteArray(40, '\xff'), true, true, "", false},
        {"empty data file", "", false, true, "zaloha", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The questions and messages of the former case are dropped, so the counts below belong to
        // this case alone.
        ui.clear();
        main->SetProject(nullptr);
        WriteBytes(data, c.damaged);
        WriteBytes(backup, c.backupDamaged ? QByteArray("také poškozeno") : good);
        const QByteArray backupBefore = Bytes(backup);
        ui.queueYesNo(c.yes);
        // A damaged backup leads to a second question after the failed restore, so a second answer
        // is queued. The answer is yes again, yet the files must end under their first names.
        if (c.backupDamaged) ui.queueYesNo(true);
        main->SetPropertyStringByName("ProjectFromFile", file);
        EXPECT_EQ(DataVersion(), c.loaded);
        // In the case "yes" the data file ends with the good backup's bytes and the backup with
        // "KVR0 useknuto". In the case "no" both keep what they had. Comparing bytes shows that
        // the files were renamed or left alone, not written anew.
        EXPECT_EQ(Bytes(data), c.exchanged ? backupBefore : c.damaged);
        EXPECT_EQ(Bytes(backup), c.exchanged ? c.damaged : backupBefore);
        // No file with this extension may remain in the project directory, whether the exchange
        // succeeded or was taken back.
        EXPECT_FALSE(QFileInfo::exists(projects + "LHP_601000_2016.KV1"));
        ASSERT_GE(Questions().size(), 1);
        EXPECT_TRUE(Questions()[0].startsWith("Při načítání dat Projektu došlo k Chybě"));
        EXPECT_EQ(Questions().size(), c.backupDamaged ? 2 : 1);
        main->Options()->ProjectFile.clear();
    }

    // Without a backup: the message, and the data file stays.
    QFile::remove(backup);
    WriteBytes(data, "KVR0 useknuto");
    ui.clear();
    main->SetProject(nullptr);
    // The user agrees to the restore, so the message comes from the backup not being there and not
    // from a refusal.
    ui.queueYesNo(true);
    main->SetPropertyStringByName("ProjectFromFile", file);
    EXPECT_EQ(Messages(), QStringList {"Je to smutné, ale záložní soubor neexistuje! Bůh žehnej GISu."});
    EXPECT_EQ(Bytes(data), "KVR0 useknuto");
}

TEST_F(EngineProjectsTest, SavingTheProjectKeepsTheFormerDataFileAsBackup)
{
    const QString file = AddProject("LHP_601000_2016", "v1");
    // The bytes are taken before the project is opened, so the later comparison proves that the
    // backup is the former file itself and not a new writing of the same data.
    const QByteArray first = Bytes(projects + "LHP_601000_2016.kvr");
    main->SetPropertyStringByName("ProjectFromFile", file);
    Data()->Get(0)->SetName("v2");
    main->SetPropertyBooleanByName("ProjectChanged", true);
    EXPECT_TRUE(main->GetPropertyBooleanByName("ProjectChanged"));
    // The save is asked for by message 100, which is only queued here; the files change when
    // ProcessPendingMessages runs it.
    main->PostMsg(100, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(VersionIn(projects + "LHP_601000_2016.kvr"), "v2");
    EXPECT_EQ(Bytes(projects + "LHP_601000_2016.KV_"), first);
    EXPECT_FALSE(Project()->Modified());
    // The project file is written again and reads as the project.
    std::unique_ptr<TElement> saved(LoadElementFile(file));
    ASSERT_NE(dynamic_cast<TKAVRALHCProject*>(saved.get()), nullptr);
    EXPECT_EQ(saved->GetName(), "LHP_601000_2016");

    // A data file that cannot be replaced (a folder in its place): the
    // message, the project stays changed and the backup stays.
    main->SetPropertyBooleanByName("ProjectChanged", true);
    const QString data = projects + "LHP_601000_2016.kvr";
    QFile::remove(data);
    // This makes a folder with the data file's name and another folder inside it. As it is not
    // empty, a plain remove or rename cannot clear it away, so the save has to fail at this place.
    QDir().mkpath(data + "/x");
    main->SetPropertyBooleanByName("DoSaveProjectData", true);
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Project()->Modified());
    EXPECT_EQ(Bytes(projects + "LHP_601000_2016.KV_"), first);
    // Only files are listed, hidden ones too, so the folder in the data file's place does not
    // appear, but a temporary file left by the failed save would.
    const QStringList left = QDir(projects).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList {"LHP_601000_2016.KV_", "LHP_601000_2016.opr"}));
}

// An edit of the project's own layers (its data, not the user's data)
// confirmed on the map and then left: answered no, the data file stays as
// it was; answered yes, the edit is in the data file with the former one
// as its backup; a data file that cannot be written leaves the project
// changed.
TEST_F(EngineProjectsTest, LeavingAChangedProjectWithYesKeepsTheEditsOfItsData)
{
    const QString file = AddProject("LHP_601000_2016", "v1");
    const QString data = projects + "LHP_601000_2016.kvr";
    const QByteArray first = Bytes(data);
    main->SetPropertyStringByName("ProjectFromFile", file);
    bool answer = false;
    int asked = 0;
    // The handler stands for the user's answer. It holds answer and asked by reference, so
    // changing answer later changes the reply, and asked counts how often the question came.
    main->OnSaveUserdataEvent = [&](bool& toSave) {
        ++asked;
        toSave = answer;
    };
    Data()->Get(0)->SetName("v2");
    main->SetPropertyBooleanByName("ProjectChanged", true);
    TUserData::CheckUserDataForSave(*main);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Bytes(data), first);
    EXPECT_TRUE(Project()->Modified());

    answer = true;
    // The refusal left the project changed, so the check asks a second time without a new edit.
    TUserData::CheckUserDataForSave(*main);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(VersionIn(data), "v2");
    EXPECT_EQ(Bytes(projects + "LHP_601000_2016.KV_"), first);

    Data()->Get(0)->SetName("v3");
    main->SetPropertyBooleanByName("ProjectChanged", true);
    QFile::remove(data);
    QDir().mkpath(data + "/x");
    TUserData::CheckUserDataForSave(*main);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Project()->Modified()) << "nothing of the project was written";
}

// The registry goes through three states: built by the script, written and read back, and replaced
// by a file of the wrong kind.
TEST_F(EngineProjectsTest, TheRegistryIsReadFromItsFileOrBuiltByItsScript)
{
    const QString file = root + "STORE/PROJECTS.kvr";
    // Missing file: the script builds it.
    WriteScript(
        root + "Skripty/Projects.OIL", "WORLD.ObjectModel.CREATEELEMENT(TKavra01Projects, PROJECTS)\n");
    TEngineProjects::LoadProjects(*main);
    ASSERT_NE(Registry(), nullptr);
    TKavra01LHCInfo* info = Registry()->NewLHCInfo();
    info->SetLHCNumber(601000);
    info->SetLHCYear(2016);
    main->SetPropertyBooleanByName("DoSaveProjects", true);
    // The script would build a registry without entries, so finding unit 601000 of 2016 after this
    // call proves that the file was read. The count of 1 shows that the entries are not doubled by
    // a second reading.
    TEngineProjects::LoadProjects(*main);
    ASSERT_NE(Registry(), nullptr);
    EXPECT_NE(Registry()->GetLHCInfo(601000, 2016, true), nullptr);
    EXPECT_EQ(Registry()->LHCs()->Count(), 1);
    // A file that is no registry leaves none and says so.
    WriteData(file, "x");
    TEngineProjects::LoadProjects(*main);
    // The protocol line is there only after the pending messages have run, so it is looked at
    // after this call.
    ProcessPendingMessages();
    EXPECT_EQ(Registry(), nullptr);
    ASSERT_FALSE(main->ProtocolLines().isEmpty());
    EXPECT_TRUE(main->ProtocolLines().last().contains("PROJECTS.kvr"));
}

TEST_F(EngineProjectsTest, NewProjectsByPathAndFreeNames)
{
    QDir().mkpath(root + "kvr3/KVR000");
    QDir().mkpath(root + "blk");
    WriteBytes(root + "lhp.xml", "<x/>");
    struct Case {
        QString path;
        const char* kind;  // nullptr: no project
        QString external;
    };
    // A directory comes back with one closing slash, whether given with it ("blk/") or without
    // ("kvr3"). An XML path stays as it was given, here with "XML" in capitals although the file
    // was written as "lhp.xml".
    const Case cases[] = {
        {root + "kvr3", "KVR3", root + "kvr3/"},
        {root + "blk/", "BLK", root + "blk/"},
        {root + "lhp.XML", "XML", root + "lhp.XML"},
        {root + "chybi.xml", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The project belongs to the caller; nothing here makes it the open one, so the unique_ptr
        // frees it after each case.
        std::unique_ptr<TKAVRALHCProject> p(TEngineProjects::CreateProjectByPath(*main, c.path));
        if (!c.kind) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Comment, c.kind);
        EXPECT_EQ(p->ExternalDataDirectory, c.external);
        EXPECT_EQ(p->GetName(), "LHPtmp");
        EXPECT_EQ(p->Author, "KAVRA01");
        EXPECT_EQ(p->DataDirectory, projects);
    }
    // Message 98 with a missing XML file builds nothing and sets the error.
    main->SetPropertyStringByName("NewProjectFromPath", root + "chybi.xml");
    EXPECT_EQ(main->Error, 1);
    EXPECT_EQ(main->Project(), nullptr);
    // A path that works clears the error left by the missing file before it.
    main->SetPropertyStringByName("NewProjectFromPath", root + "blk");
    EXPECT_EQ(main->Error, 0);
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->Comment, "BLK");

    EXPECT_EQ(TEngineProjects::FindProjectName(*main), "LHP");
    WriteBytes(projects + "LHP.OPR", "");
    // With LHP.OPR present the search goes to numbers: LHP1.OPR is taken as well, so the first
    // free name is LHP2.
    WriteBytes(projects + "LHP1.OPR", "");
    EXPECT_EQ(TEngineProjects::FindProjectName(*main), "LHP2");
}

TEST_F(EngineProjectsTest, ImportingDataLeavesTheProjectChangedAndItsChangesExported)
{
    main->Options()->ImportScript = root + "Skripty/Import.oil";
    WriteScript(main->Options()->ImportScript,
        "WORLD.ObjectModel.FINDELEMENTBYNAME(DATA).CREATEELEMENT(StringListElement, importovano)\n");
    main->SetPropertyStringByName("ProjectFromFile", AddProject("LHP", "v1"));
    // The project is unchanged after opening, so the change found below comes from the import.
    ASSERT_FALSE(Project()->Modified());
    TEngineProjects::ImportData(*main);
    // The import adds to what is there: one child read from the data file and one created by the
    // script make 2.
    EXPECT_EQ(Data()->Count(), 2);
    EXPECT_TRUE(Project()->Modified());
    EXPECT_TRUE(Project()->LastChangesExported);
}

TEST_F(EngineProjectsTest, AScriptByNameRunsTheOptionOfThatName)
{
    main->Options()->ExportDETScript = root + "Skripty/ExportDET.oil";
    WriteScript(main->Options()->ExportDETScript, "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, spusteno)\n");
    // The name comes from a menu text: without the "&" and the spaces, all three read "ExportDET"
    // and lead to the option ExportDETScript.
    for (const char* text : {"Export&DET", "Export & DET", "ExportDET"}) {
        SCOPED_TRACE(text);
        TObjectModel* model = world->ObjectModel();
        // The element of the former round is removed, otherwise it would hide a script that did
        // not run.
        if (TElement* old = model->FindElementName("spusteno")) model->FreeElement(old);
        main->PostTextMsg(115, text, main);
        ProcessPendingMessages();
        EXPECT_NE(model->FindElementName("spusteno"), nullptr);
        EXPECT_FALSE(main->NoAutoSave);
    }
}

// A data file whose forest-unit model holds the unit of that year.
void WriteUnitData(const QString& file, qint32 unit, qint32 year)
{
    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    auto* model = new Tgis_ForestModel();
    model->SetName(QStringLiteral("LHC"));
    data.AddElement(model);
    // The year is set on the unit that the model creates, before the tree is written, so the file
    // holds both number and year.
    model->CreateLHCCislo(unit)->ROK = year;
    SaveElementFile(&data, file);
}

TEST_F(EngineProjectsTest, TheExtraDataFolderAndTheYearCheckFollowTheUnitOfTheData)
{
    EXPECT_EQ(main->GetPropertyStringByName("ProjectDataDirectoryEx"), "");
    const QString file = AddProject("LHP_601000_2021", QString());
    WriteUnitData(projects + "LHP_601000_2021.kvr", 601000, 2021);
    // Armed with another year: the unit opened takes it, once.
    TEngineProjects::CheckLHCYear(601000, 2022, true);
    main->SetPropertyStringByName("ProjectFromFile", file);
    // The unit is looked up anew at each call because opening a project replaces the children of
    // "DATA"; a pointer kept from before would be dangling.
    auto lhc = [&] {
        auto* model = dynamic_cast<Tgis_ForestModel*>(Data()->FindElementName("LHC"));
        return model ? model->FindChild<Tgis_LHC>() : nullptr;
    };
    ASSERT_NE(lhc(), nullptr);
    EXPECT_EQ(lhc()->ROK, 2022);
    EXPECT_EQ(main->GetPropertyStringByName("ProjectDataDirectoryEx"), projects + "DATAEX/601000_2022");
    main->SetProject(nullptr);
    main->SetPropertyStringByName("ProjectFromFile", file);
    // The year from the file is back: the check was used up by the first opening, and its
    // correction had changed only the unit in memory, not the data file.
    EXPECT_EQ(lhc()->ROK, 2021);
    EXPECT_EQ(main->GetPropertyStringByName("ProjectDataDirectoryEx"), projects + "DATAEX/601000_2021");
    // Data without the model leave the check armed for the next project.
    TEngineProjects::CheckLHCYear(601000, 2023, true);
    const QString plain = AddProject("LHP", "bez modelu");
    main->SetPropertyStringByName("ProjectFromFile", plain);
    EXPECT_EQ(main->GetPropertyStringByName("ProjectDataDirectoryEx"), "");
    // The project in between had no unit to correct, so the check is still armed and 2023 replaces
    // the 2021 of the file.
    main->SetPropertyStringByName("ProjectFromFile", file);
    EXPECT_EQ(lhc()->ROK, 2023);
}

TEST_F(EngineProjectsTest, AModelFileGoesToTheLoadingScriptThroughTheParameters)
{
    // Without the script: one protocol line, the result 0.
    EXPECT_EQ(TEngineProjects::LoadProjectDataFormKVR(*main, "a.kvr", "VRS"), 0);
    ProcessPendingMessages();
    const QStringList lines = main->ProtocolLines();
    // The line is searched for among all lines and only by its ending, because other lines may be
    // present and the script's path before the name depends on the temporary directory.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.endsWith("LoadProjectDataFromKVR.oil");
    })) << lines.join(" | ").toStdString();
    WriteScript(root + "Skripty/LoadProjectDataFromKVR.oil",
        "WORLD.MainTool.Params.NextNameIsValue = \"Result=1\"\n");
    // The script does nothing but set the parameter "Result" to 1, so the returned 1 shows the way
    // back through the parameters. The three parameters checked next show the way in.
    EXPECT_EQ(TEngineProjects::LoadProjectDataFormKVR(*main, "b.kvr", "DATA"), 1);
    EXPECT_EQ(GetParam("DataFromKVR"), "true");
    EXPECT_EQ(GetParam("FileName"), "b.kvr");
    EXPECT_EQ(GetParam("DataType"), "DATA");
}

// The source directory's projects move here under the names of their unit
// and year; the project of a unit already here gives way; a project whose
// data file is missing stays.
class JoinTest : public EngineProjectsTest {
protected:
    // The base class runs first, since root, projects and the world used here exist only after it.
    void SetUp() override
    {
        EngineProjectsTest::SetUp();
        source = root + "ZDROJ/";
        QDir().mkpath(source);
        // Here: unit 601000 of 2016 under an older name.
        auto* here = new TKavra01Projects();
        here->SetName("PROJECTS");
        world->ObjectModel()->AddElement(here);
        Entry(*here, 601000, 2016, "STARY");
        AddProject("STARY", "stara data");
        WriteData(projects + "STARY.KV_", "stara zaloha");
        // There: the same unit and year, another unit, and one without data.
        TKavra01Projects there;
        there.SetName("PROJECTS");
        Entry(there, 601000, 2016, "A");
        Entry(there, 700001, 2017, "B");
        Entry(there, 700002, 2018, "C");
        // The source registry is written beside its project files, while this directory's own
        // registry is so far only in memory.
        SaveElementFile(&there, source + "PROJECTS.kvr");
        WriteProject(source + "A.opr", "A");
        WriteData(source + "A.kvr", "nova data");
        WriteProject(source + "B.opr", "B");
        WriteData(source + "B.kvr", "data B");
        WriteProject(source + "C.opr", "C");
    }
    static void Entry(TKavra01Projects& registry, int unit, int year, const QString& name)
    {
        TKavra01LHCInfo* info = registry.NewLHCInfo();
        info->SetLHCNumber(unit);
        info->SetLHCYear(year);
        info->ProjectName = name;
    }
    QStringList Names()
    {
        QStringList names;
        TKavra01LHCEntity* list = Registry()->LHCs();
        // Every entry must be a TKavra01LHCInfo, as the cast is not checked. The names are sorted
        // afterwards, so the tests do not depend on the order of the registry.
        for (int i = 0; i < list->Count(); ++i)
            names << dynamic_cast<TKavra01LHCInfo*>(list->Get(i))->ProjectName;
        names.sort();
        return names;
    }
    QString source;
};

TEST_F(JoinTest, JoinsEveryProjectWithItsDataAndReplacesTheSameUnit)
{
    // The result is 2 because C has no data file, yet A and B are joined all the same: one missing
    // file does not stop the others.
    EXPECT_EQ(TEngineProjects::JoinProjects(*main, source), 2);
    EXPECT_EQ(VersionIn(projects + "LHP_601000_2016.kvr"), "nova data");
    EXPECT_EQ(VersionIn(projects + "LHP_700001_2017.kvr"), "data B");
    std::unique_ptr<TElement> opr(LoadElementFile(projects + "LHP_601000_2016.opr"));
    ASSERT_NE(opr, nullptr);
    EXPECT_EQ(opr->GetName(), "LHP_601000_2016");
    // The older project of unit 601000 and 2016 is removed with its backup, although its files had
    // another name. It is matched by unit and year, not by the project name.
    for (const char* gone : {"STARY.opr", "STARY.kvr", "STARY.KV_"})
        EXPECT_FALSE(QFileInfo::exists(projects + gone)) << gone;
    for (const char* gone : {"A.opr", "A.kvr", "B.opr", "B.kvr"})
        EXPECT_FALSE(QFileInfo::exists(source + gone)) << gone;
    EXPECT_TRUE(QFileInfo::exists(source + "C.opr"));
    EXPECT_EQ(Names(), (QStringList {"LHP_601000_2016", "LHP_700001_2017"}));
    // The registry file holds the joined entries.
    std::unique_ptr<TElement> saved(LoadElementFile(root + "STORE/PROJECTS.kvr"));
    auto* registry = dynamic_cast<TKavra01Projects*>(saved.get());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->LHCs()->Count(), 2);

    EXPECT_EQ(TEngineProjects::JoinProjects(*main, root + "nic"), 5);
    // The project directory exists but holds no PROJECTS.kvr, as the registry is kept in STORE, so
    // the result is 4 and not 5.
    EXPECT_EQ(TEngineProjects::JoinProjects(*main, projects), 4);
}

// A project whose files cannot be written here leaves everything as it was:
// this directory's project of the same unit and the source's files.
TEST_F(JoinTest, AJoinThatCannotWriteDeletesNothing)
{
    // The join is broken off at two different steps. The second round uses the files and registry
    // of the first, so it also depends on the first having changed nothing.
    for (const char* failAt : {"copied", "written"}) {
        SCOPED_TRACE(failAt);
        dx::projects::detail::setProjectFileTestHook([&](const char* step) {
            if (QByteArray(step) == failAt) throw Exception(QStringLiteral("Disk je plný (zkouška)"));
        });
        const int result = TEngineProjects::JoinProjects(*main, source);
        // The hook is global and refers to failAt of this round, so it must be removed before the
        // round ends.
        dx::projects::detail::setProjectFileTestHook({});
        // C still lacks its data file, but the failure to write decides the result: 3 and not 2.
        EXPECT_EQ(result, 3);
        EXPECT_EQ(VersionIn(projects + "STARY.kvr"), "stara data");
        EXPECT_EQ(VersionIn(projects + "STARY.KV_"), "stara zaloha");
        EXPECT_TRUE(QFileInfo::exists(projects + "STARY.opr"));
        for (const char* kept : {"A.opr", "A.kvr", "B.opr", "B.kvr", "C.opr"})
            EXPECT_TRUE(QFileInfo::exists(source + kept)) << kept;
        EXPECT_EQ(Names(), QStringList {"STARY"});
        // The full list of files shows that no temporary or half-copied file of the broken join
        // stays behind.
        EXPECT_EQ(QDir(projects).entryList(QDir::Files | QDir::Hidden),
            (QStringList {"STARY.KV_", "STARY.kvr", "STARY.opr"}));
    }
}

}  // namespace
