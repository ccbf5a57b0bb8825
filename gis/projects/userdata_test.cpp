// The user data of a unit over a project directory of the test's own: the
// file names, loading with the rename of an older file, saving with the
// backup, the save check, the files made and removed while working, the
// counts and deletions of a layer, and the split into layer files that
// never loses the unit's data, however it is interrupted.
#include "gis/projects/userdata.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/projectfiles.h"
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

#include <csignal>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dx::projects::detail::setProjectFileTestHook;

// Clears the hook when the scope ends, also when a fatal assertion returns early from the test.
// The hooks set here refer to locals of the test, so one left in place could be called after those
// locals are gone.
struct HookReset {
    ~HookReset() { setProjectFileTestHook({}); }
};

// Makes the parent directory first, because opening a file for writing does not create it. An
// existing file is truncated, so writing the same name again replaces its text. A failed open
// returns from this helper alone; the calling test goes on, marked as failed.
void WriteText(const QString& file, const QString& text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// A user data tree with the named collections, each holding `size`
// string children.
void WriteUserData(const QString& file, const QStringList& collections, int size = 2)
{
    TOwnerEntity root;
    root.SetName(QStringLiteral("USERDATA"));
    for (const QString& name : collections) {
        auto* c = new TOwnerEntity();
        c->SetName(name);
        root.AddElement(c);
        // With the default size of 2 a collection gets the children "o0" and "o1", so a count of 2
        // read back later means the whole collection came through the file.
        for (int i = 0; i < size; ++i) {
            auto* item = new TStringListElement();
            item->SetName(QStringLiteral("o%1").arg(i));
            c->AddElement(item);
        }
    }
    SaveElementFile(&root, file);
}

// The names of the root's children, in order; "<none>" when the file does
// not load.
std::string ChildrenIn(const QString& file)
{
    if (!QFileInfo(file).isFile()) return "<missing>";
    std::unique_ptr<TElement> root(LoadElementFile(file));
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity) return "<none>";
    QStringList names;
    for (int i = 0; i < entity->Count(); ++i) names << entity->Get(i)->GetName();
    return names.join(QLatin1Char(',')).toStdString();
}

// One text holds number and order of the entries, so a single comparison checks both, and a
// mismatch is printed readably by the test framework. An empty list gives an empty text.
std::string Joined(const QStringList& texts) { return texts.join(QLatin1Char(',')).toStdString(); }

// Gives a test its own root directory, main tool and world, and catches what the tested functions
// show outwardly: file events go into `events` as text and messages into the headless user
// interface. Tests put elements into the model and files into `projects`, call TUserData and
// compare the directory, the model and these records.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts below name classes as text, such as OwnerEntity and TKavra01UserLayerInfo,
        // and files are read back into typed elements, so the classes are registered before a
        // script runs or a file is loaded.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        ASSERT_TRUE(dir.isValid());
        // The paths below are joined by plain concatenation, so `root` and `projects` must both
        // end with a slash.
        root = dir.path() + QLatin1Char('/');
        // The root directory is shared by the whole process. It is read before it is replaced, so
        // that TearDown can put it back, and replaced before the main tool is made.
        savedRoot = GetRootDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        projects = root + QStringLiteral("PROJEKTY/");
        QDir().mkpath(projects);
        QDir().mkpath(root + QStringLiteral("STORE"));
        QDir().mkpath(root + QStringLiteral("Skripty"));
        TOptions* options = main->Options();
        options->ProjectDirectory = projects;
        options->ScriptDirectory = root + QStringLiteral("Skripty");
        options->SetStoreDirectory(root + QStringLiteral("STORE"));
        // An event is noted as its message number and the file name, for example "85
        // USERDATA_7.kvr". The directory is cut off by length and not compared, so the text is
        // meaningful just for files under `projects`.
        main->On_FileAfterSaveEvent = [this](const QString& f) { events << "84 " + f.mid(projects.size()); };
        main->On_FileExistsEvent = [this](const QString& f) { events << "85 " + f.mid(projects.size()); };
        main->On_FileDeleteEvent = [this](const QString& f) { events << "86 " + f.mid(projects.size()); };
        // These flags are static and outlive a test, and a test may leave one set; without the
        // reset the next test would depend on the order of running.
        TUserData::UserDataSplitted = false;
        TUserData::NextUserDataSplitted = false;
        TUserData::NewUserDataSplitted = false;
    }
    void TearDown() override
    {
        // Messages still queued are handled while the world exists; they may refer to the main
        // tool or to elements of the model. After that the world is deleted and the shared
        // directories are put back.
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
    }
    TObjectModel* Model() { return world->ObjectModel(); }
    // Null both for a name that is not in the model and for an element that is no entity. The
    // tests use it to check presence as well as absence.
    TEntity* Element(const QString& name) { return dynamic_cast<TEntity*>(Model()->FindElementName(name)); }
    // "DATA" with the forest unit and year of the data.
    void SetUnit(qint32 unit, qint32 year)
    {
        // The unit hangs in a forest model "LHC" under "DATA", where the user data functions look
        // for it outside continual mode. SetUnit(7, 2020) thus leads to the file
        // "USERDATA_7_2020.kvr".
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        auto* model = new Tgis_ForestModel();
        model->SetName(QStringLiteral("LHC"));
        data->AddElement(model);
        model->CreateLHCCislo(unit)->ROK = year;
        Model()->AddElement(data);
    }
    QString Script(const QString& name, const QString& text)
    {
        // Answers the full path, which is what the script options take. Calling it again with the
        // same name replaces the script, so one option can be given a new script between two
        // saves.
        const QString file = root + QStringLiteral("Skripty/") + name;
        WriteText(file, text);
        return file;
    }
    // The texts add up over the test until `ui.clear()`, so a test that expects one message per
    // round must clear them between the rounds.
    QStringList Messages() { return ui.texts(dx::ui::Interaction::Kind::Message); }

    // Declared first and therefore destroyed last. Its destructor removes the directory with all
    // files of the test, at a time when TearDown has already put the former root back.
    QTemporaryDir dir;
    QString root, savedRoot, projects;
    QStringList events;
    dx::ui::HeadlessUi ui;
    // Must stay after `ui`, which it refers to: members are destroyed in reverse order, so the
    // headless interface is uninstalled before it goes away.
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TEST_F(UserDataTest, FileNamesFollowTheUnitOfTheDataOrTheSplitParameters)
{
    // The model has no "DATA" yet, so unit and year are unknown, and the answer is an empty name
    // and not a path made of zeros.
    EXPECT_EQ(TUserData::GetUserDataFileName(*main), "");
    EXPECT_EQ(TUserData::GetUserDataLHCYearstring(*main), "");
    SetUnit(7, 2020);
    EXPECT_EQ(TUserData::GetUserDataFileName(*main), projects + "USERDATA_7_2020.kvr");
    EXPECT_EQ(TUserData::GetUserDataOldFileName(*main), projects + "USERDATA_7.kvr");
    EXPECT_EQ(TUserData::GetUserDataLHCYearstring(*main), "7_2020");
    // While splitting, the unit and year of the split, whatever is loaded.
    main->SetParam("SPLIT", "true");
    // The split parameters change the unit and year string from "7_2020" to "5_2019", and with it
    // the layer file names. The name of the whole user data file does not depend on them and still
    // follows the loaded unit 7.
    main->SetParam("LHC_KOD", "5");
    main->SetParam("LHC_Year", "2019");
    EXPECT_EQ(TUserData::LayerFileName(*main, TUserData::GetUserDataLHCYearstring(*main), "ARE1"),
        projects + "UDSL_5_2019_ARE1.kvr");
    EXPECT_EQ(TUserData::GetUserDataFileName(*main), projects + "USERDATA_7_2020.kvr");
}

TEST_F(UserDataTest, AnOlderFileWithoutTheYearIsRenamedWithItsBackupAndLoaded)
{
    SetUnit(7, 2020);
    WriteUserData(projects + "USERDATA_7.kvr", {"ARE_USR"});
    // The backup gets another collection than the file itself, so that the check after the rename
    // can tell the two apart and would notice them exchanged.
    WriteUserData(projects + "USERDATA_7.KV_", {"LIN_USR"});
    events.clear();
    // The element "nacteno" serves as a mark: it is in the model if the script after loading has
    // run.
    main->Options()->AfterLoadUserDataScript
        = Script("after.oil", "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, nacteno)\n");
    ASSERT_TRUE(TUserData::LoadUserData(*main));
    EXPECT_EQ(ChildrenIn(projects + "USERDATA_7_2020.kvr"), "ARE_USR");
    EXPECT_EQ(ChildrenIn(projects + "USERDATA_7_2020.KV_"), "LIN_USR");
    EXPECT_FALSE(QFile::exists(projects + "USERDATA_7.kvr"));
    EXPECT_FALSE(QFile::exists(projects + "USERDATA_7.KV_"));
    // The first 85 asks for the file with the year, which is not there. Each of the two renames
    // then gives 85 and 86 with the old name and 84 with the new one, so the list has 1 + 3 + 3 =
    // 7 entries, the data file before its backup.
    EXPECT_EQ(Joined(events),
        "85 USERDATA_7_2020.kvr,85 USERDATA_7.kvr,86 USERDATA_7.kvr,84 USERDATA_7_2020.kvr,85 "
        "USERDATA_7.KV_,86 USERDATA_7.KV_,84 USERDATA_7_2020.KV_");
    ASSERT_NE(Element("USERDATA"), nullptr);
    EXPECT_EQ(Element("USERDATA")->Get(0)->GetName(), "ARE_USR");
    EXPECT_NE(Element("nacteno"), nullptr);

    // An explicit name that is missing, and no file at all: nothing loads.
    EXPECT_FALSE(TUserData::LoadUserData(*main, projects + "jiny.kvr"));
    // Now neither the file with the year nor the older one exists, so there is nothing to load and
    // nothing to rename.
    QFile::remove(projects + "USERDATA_7_2020.kvr");
    EXPECT_FALSE(TUserData::LoadUserData(*main));
}

TEST_F(UserDataTest, AFileThatDoesNotLoadKeepsTheFormerUserData)
{
    SetUnit(7, 2020);
    const QString file = projects + "USERDATA_7_2020.kvr";
    WriteUserData(file, {"ARE_USR"});
    main->Options()->AfterLoadUserDataScript
        = Script("after.oil", "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, nacteno)\n");
    ASSERT_TRUE(TUserData::LoadUserData(*main));
    // The mark of the successful load is renamed, so that a "nacteno" found later could come just
    // from a new run of the script. Its absence below shows that the script is not run after a
    // failed load.
    Element("nacteno")->SetName("predtim");
    // Three kinds of unreadable content: an empty file, a few bytes of text, and a longer block of
    // equal bytes. The length 11 is 3 + 1 + 7, since the escape ends before the "g", which is no
    // hexadecimal digit.
    for (const QByteArray& bytes :
        {QByteArray(), QByteArray("KVR\x01garbage", 11), QByteArray(4096, '\xff')}) {
        SCOPED_TRACE(bytes.size());
        ui.clear();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // The bytes must be on the disk before the load opens the file by its name; closing writes
        // out what is still buffered.
        f.close();
        EXPECT_FALSE(TUserData::LoadUserData(*main));
        EXPECT_EQ(Joined(Messages()), "Při načítání uživatelských dat došlo k Chybě");
        ASSERT_NE(Element("USERDATA"), nullptr);
        EXPECT_EQ(Element("USERDATA")->Get(0)->GetName(), "ARE_USR");
        EXPECT_EQ(Element("nacteno"), nullptr);
    }
}

TEST_F(UserDataTest, SavingKeepsTheFormerFileAsBackupAndClearsTheProjectsChange)
{
    SetUnit(7, 2020);
    auto* project = new TKAVRALHCProject();
    project->SetName("LHP_7_2020");
    main->SetProject(project);
    const QString file = projects + "USERDATA_7_2020.kvr";
    const QString backup = projects + "USERDATA_7_2020.KV_";
    // The script builds "USERDATA" with a single collection, whose name shows in the file which
    // save wrote it. The project is marked as changed first, otherwise the cleared mark could not
    // be observed.
    auto save = [&](const QString& collection) {
        main->Options()->BeforeSaveUserDataScript = Script("before.oil",
            "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERDATA)\n"
            "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, "
                + collection + ")\n");
        project->SetModified(true);
        TUserData::SaveUserData(*main);
    };
    save("ARE_PRVNI");
    EXPECT_EQ(ChildrenIn(file), "ARE_PRVNI");
    // There was no former file at the first save, so there is nothing to keep as a backup. The
    // second save moves "ARE_PRVNI" into it.
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_FALSE(project->Modified());
    // The gathered element exists for the time of the save alone; it is gone from the model
    // afterwards, so the next script can create it anew.
    EXPECT_EQ(Element("USERDATA"), nullptr);
    EXPECT_EQ(main->GetParam("SaveActualLayerOnly"), "false");
    save("ARE_DRUHY");
    EXPECT_EQ(ChildrenIn(file), "ARE_DRUHY");
    EXPECT_EQ(ChildrenIn(backup), "ARE_PRVNI");

    // Under another name: the project stays changed.
    project->SetModified(true);
    // The script of the last `save` is still set, hence "ARE_DRUHY" in the copy. The third
    // argument reaches the script as the text parameter "SaveActualLayerOnly", which the save
    // before had set to "false".
    TUserData::SaveUserData(*main, projects + "kopie.kvr", true);
    EXPECT_EQ(ChildrenIn(projects + "kopie.kvr"), "ARE_DRUHY");
    EXPECT_TRUE(project->Modified());
    EXPECT_EQ(main->GetParam("SaveActualLayerOnly"), "true");
}

TEST_F(UserDataTest, TheSaveCheckAsksAndSettlesTheFilesMadeWhileWorking)
{
    SetUnit(7, 2020);
    auto* project = new TKAVRALHCProject();
    project->SetName("LHP_7_2020");
    main->SetProject(project);
    main->Options()->BeforeSaveUserDataScript = Script("before.oil",
        "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERDATA)\n"
        "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, ARE_USR)\n");
    auto* made = new TStringListElement();
    made->SetName("Files_New");
    Model()->AddElement(made);
    auto* removed = new TStringListElement();
    removed->SetName("Files_Delete");
    Model()->AddElement(removed);
    // The three files cover the possible entries: `kept` stands in the list of new files, `gone`
    // in the list of deleted ones, and `again` in both, as a file made and deleted again in the
    // same session.
    const QString kept = projects + "foto.jpg", again = projects + "zvuk.wav", gone = projects + "stary.jpg";
    for (const QString& f : {kept, again, gone}) WriteText(f, "x");
    made->AddString(kept);
    made->AddString(again);
    removed->AddString(again);
    removed->AddString(gone);

    // Unchanged: nothing is asked, saved or settled.
    bool answer = false;
    int asked = 0;
    // The handler reads `answer` by reference, so the test changes the user's reply later without
    // setting a new handler. The counter shows whether the question was put at all.
    main->OnSaveUserdataEvent = [&](bool& toSave) {
        ++asked;
        toSave = answer;
    };
    TUserData::CheckUserDataForSave(*main);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(made->Count(), 2);
    EXPECT_TRUE(QFile::exists(kept));
    // The user says no: nothing is saved, and the files made while working
    // go with the work given up; those to be deleted stay.
    project->SetModified(true);
    TUserData::CheckUserDataForSave(*main);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(projects + "USERDATA_7_2020.kvr"));
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_TRUE(QFile::exists(gone));
    EXPECT_EQ(made->Count(), 0);
    EXPECT_EQ(removed->Count(), 0);
    // The refused save removed these two files and emptied both lists, so they are made and
    // entered again. `gone` was spared and still exists.
    for (const QString& f : {kept, again}) WriteText(f, "x");
    made->AddString(kept);
    made->AddString(again);
    removed->AddString(again);
    removed->AddString(gone);

    answer = true;
    events.clear();
    TUserData::CheckUserDataForSave(*main);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_FALSE(QFile::exists(gone));
    // A kept file is announced with 84 like a saved one. The file in both lists disappears without
    // that message, and the deleted one is announced with 86.
    EXPECT_TRUE(events.contains("84 foto.jpg"));
    EXPECT_FALSE(events.contains("84 zvuk.wav"));
    EXPECT_TRUE(events.contains("86 stary.jpg"));
    EXPECT_EQ(made->Count(), 0);
    EXPECT_EQ(removed->Count(), 0);
    EXPECT_EQ(ChildrenIn(projects + "USERDATA_7_2020.kvr"), "ARE_USR");
    // The mark is cleared only when the user data and the project's "DATA" have both been written,
    // so this checks the second save as well.
    EXPECT_FALSE(project->Modified());

    // Opening a project removes the new files of work not saved.
    made->AddString(kept);
    // The save above already removed this file. An entry whose file is missing must not stop the
    // lists from being emptied.
    removed->AddString(gone);
    TUserData::SolveNewOrDeleteFiles_Start(*main);
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_EQ(made->Count(), 0);
    EXPECT_EQ(removed->Count(), 0);
}

// A journal entry that climbs out with ".." or is no full path removes no
// file, at a save and at the start alike.
TEST_F(UserDataTest, JournalEntriesThatAreNoPlainFullPathsRemoveNothing)
{
    auto* made = new TStringListElement();
    made->SetName("Files_New");
    Model()->AddElement(made);
    auto* removed = new TStringListElement();
    removed->SetName("Files_Delete");
    Model()->AddElement(removed);
    const QString victim = root + "mimo.txt";
    WriteText(victim, "x");
    // Lies in the current directory of the process, so a relative entry names a file that really
    // exists and would be hit if the entry were simply passed on to a removal.
    const QString relative = QStringLiteral("dx_journal_relative.txt");
    WriteText(QDir::current().filePath(relative), "x");
    const QString climbing = projects + "DATAEX/7_2020/img/../../../mimo.txt";
    const struct {
        const char* list;
        QString entry;
        QString file;
    } cases[] = {
        {"Files_Delete", climbing, victim},
        {"Files_Delete", relative, QDir::current().filePath(relative)},
        {"Files_New", climbing, victim},
        {"Files_New", relative, QDir::current().filePath(relative)},
    };
    // Runs the four cases at a save and again at the start, eight rounds in all. The files are not
    // written anew between them, so a removal in one round would also fail the later ones.
    for (bool atStart : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(atStart).arg(c.list, c.entry).toStdString());
            TStringListElement* list = QLatin1String(c.list) == QLatin1String("Files_New") ? made : removed;
            list->AddString(c.entry);
            // A new file deleted again is removed at a save.
            if (list == made) removed->AddString(c.entry);
            if (atStart)
                TUserData::SolveNewOrDeleteFiles_Start(*main);
            else
                TUserData::SolveNewOrDeleteFiles(*main);
            EXPECT_TRUE(QFile::exists(c.file));
            // A refused entry is still taken off the list, so it does not come back at the next
            // save or start.
            EXPECT_EQ(made->Count(), 0);
            EXPECT_EQ(removed->Count(), 0);
        }
    // This file is outside the temporary directory, which therefore does not clean it up.
    QFile::remove(QDir::current().filePath(relative));
}

// Scripts reach the user data's flags, the edited layer's change and the
// user layers through the main tool's properties.
TEST_F(UserDataTest, TheMainToolsPropertiesReachTheUserData)
{
    struct Case {
        const char* property;
        bool* flag;
    };
    const Case cases[] = {{"UserDataSplitted", &TUserData::UserDataSplitted},
        {"NextUserDataSplitted", &TUserData::NextUserDataSplitted},
        {"NewUserDataSplitted", &TUserData::NewUserDataSplitted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        main->SetPropertyStringByName(QString::fromLatin1(c.property), "true");
        EXPECT_TRUE(*c.flag);
        // The flag is written as "true" and read back as "True", so a script that compares the
        // text must allow for the different case.
        EXPECT_EQ(main->GetPropertyStringByName(QString::fromLatin1(c.property)), "True");
        *c.flag = false;
        EXPECT_EQ(main->GetPropertyStringByName(QString::fromLatin1(c.property)), "False");
    }
    // Only the flag written changes.
    main->SetPropertyStringByName("NextUserDataSplitted", "true");
    EXPECT_FALSE(TUserData::UserDataSplitted);
    EXPECT_FALSE(TUserData::NewUserDataSplitted);

    const QString before = main->ActualEditLayer();
    // Puts the edited layer's name back when the test body is left, which is before TearDown and
    // so while the main tool can still be used.
    struct Restore {
        TMainTool* main;
        QString layer;
        ~Restore() { main->SetActualEditLayer(layer); }
    } restore {main, before};
    EXPECT_EQ(main->EditLayers(), nullptr);
    main->SetPropertyStringByName("ActualEditLayer", "ARE1");
    main->SetPropertyStringByName("ActualEditLayerChanged", "true");  // no layers: no effect, no harm
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "False");

    auto* layers = new TOwnerEntity();
    layers->SetName("USERLAYERS");
    Model()->AddElement(layers);
    auto* are = new TKavra01UserLayerInfo();
    are->SetName("ARE1");
    layers->AddElement(are);
    auto* lin = new TKavra01UserLayerInfo();
    lin->SetName("LIN1");
    layers->AddElement(lin);
    EXPECT_EQ(main->EditLayers(), layers);
    EXPECT_EQ(main->ActualEditLayer(), "ARE1");
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "False");
    // The property has no value of its own: it reads and writes `Modified` of the layer named by
    // "ActualEditLayer". Setting it here marks ARE1 and leaves LIN1 alone, and after the switch to
    // "lin1" it reads False although ARE1 is still marked.
    main->SetPropertyStringByName("ActualEditLayerChanged", "true");
    EXPECT_TRUE(are->Modified);
    EXPECT_FALSE(lin->Modified);
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "True");
    // Names are compared without regard to case.
    main->SetPropertyStringByName("ActualEditLayer", "lin1");
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "False");
    lin->Modified = true;
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "True");
    main->SetPropertyStringByName("ActualEditLayerChanged", "false");
    EXPECT_FALSE(lin->Modified);
    EXPECT_TRUE(are->Modified);
    // A name that matches no layer reads as unchanged, even though ARE1 is marked at this point.
    main->SetPropertyStringByName("ActualEditLayer", "ZADNA");
    EXPECT_EQ(main->GetPropertyStringByName("ActualEditLayerChanged"), "False");
}

// The imported project's registry entry takes NewUserDataSplitted.
TEST_F(UserDataTest, AnImportedProjectIsEnteredWithTheNewSplitFlag)
{
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split);
        // Removes what the round before put into the model. With the old registry left in place,
        // the lookup of unit 7 and year 2020 could answer the entry of the first round, with its
        // flag.
        Model()->FreeElement(Model()->FindElementName("PROJECTS"));
        Model()->FreeElement(Model()->FindElementName("DATA"));
        SetUnit(7, 2020);
        auto* registry = new TKavra01Projects();
        registry->SetName("PROJECTS");
        Model()->AddElement(registry);
        auto* project = new TKAVRALHCProject();
        project->SetName("LHP");
        main->SetProject(project);
        main->SetPropertyStringByName("NewUserDataSplitted", split ? "true" : "false");
        // Posting just queues the message; the entry is made when the pending messages are
        // processed, so the registry must not be looked at before that.
        main->PostMsg(114, main, nullptr, false);
        ProcessPendingMessages();
        TKavra01LHCInfo* entry = registry->GetLHCInfo(7, 2020);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->UserDataSplitted, split);
    }
}

// Quitting saves the changed user data before the question, so also when
// the user stays.
TEST_F(UserDataTest, QuittingSavesTheChangedUserDataFirst)
{
    SetUnit(7, 2020);
    auto* project = new TKAVRALHCProject();
    project->SetName("LHP_7_2020");
    main->SetProject(project);
    main->Options()->BeforeSaveUserDataScript = Script("before.oil",
        "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERDATA)\n"
        "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, ARE_USR)\n");
    project->SetModified(true);
    const QString file = projects + "USERDATA_7_2020.kvr";
    // The reply is queued before the message is processed, because the question comes up while it
    // is handled. False means that the user stays, so the test goes on with a living main tool.
    ui.queueYesNo(false);
    main->PostMsg(2, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(ChildrenIn(file), "ARE_USR");
    EXPECT_FALSE(project->Modified());
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskYesNoCancel).size(), 1);

    // Unchanged: nothing is written again.
    QFile::remove(file);
    // The file was removed and the project is unchanged, so a file appearing again would prove a
    // needless save. The interface was not cleared, hence two questions in total.
    ui.queueYesNo(false);
    main->PostMsg(2, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskYesNoCancel).size(), 2);
}

TEST_F(UserDataTest, ALayerIsCountedAndDeletedInWholeAndSplitData)
{
    const QString whole = projects + "USERDATA_7_2020.kvr";
    // "TXT_A" is left out on purpose and must be counted as -1, not as 0. "ARE_AB" ends with "_AB"
    // and not with "_A", so it shows that the layer name is matched at the end as a whole;
    // "LIN_K_A" does belong to layer A.
    WriteUserData(whole, {"ARE_A", "LIN_A", "LIN_K_A", "PNT_A", "NOT_A", "ARE_AB", "TXT_B"}, 3);
    TKavra01UserLayerCounts counts;
    ASSERT_TRUE(TUserData::QueryUserLayerCounts(*main, 7, 2020, "A", counts, false));
    EXPECT_EQ(counts.ARE, 3);
    EXPECT_EQ(counts.LIN, 3);
    EXPECT_EQ(counts.LIN_K, 3);
    EXPECT_EQ(counts.PNT, 3);
    EXPECT_EQ(counts.TXT, -1);
    EXPECT_EQ(counts.NOTE, 3);
    EXPECT_FALSE(TUserData::QueryUserLayerCounts(*main, 7, 2021, "A", counts, false));
    // The whole file exists, but split data are looked for in "UDSL_7_2020_A.kvr", which has not
    // been written yet.
    EXPECT_FALSE(TUserData::QueryUserLayerCounts(*main, 7, 2020, "A", counts, true));

    EXPECT_TRUE(TUserData::DeleteUserPhysicalLayer(*main, 7, 2020, "A", "PNT", false));
    EXPECT_EQ(ChildrenIn(whole), "ARE_A,LIN_A,LIN_K_A,NOT_A,ARE_AB,TXT_B");
    // The lower case "a" finds the layer too. It takes away the four children left of it, ARE_A,
    // LIN_A, LIN_K_A and NOT_A.
    EXPECT_TRUE(TUserData::DeleteUserLayer(*main, 7, 2020, "a", false));
    EXPECT_EQ(ChildrenIn(whole), "ARE_AB,TXT_B");
    EXPECT_FALSE(TUserData::DeleteUserLayer(*main, 7, 2021, "A", false));

    const QString layer = projects + "UDSL_7_2020_A.kvr";
    WriteUserData(layer, {"ARE_A"});
    // `counts` still holds the numbers of the whole data. LIN going from 3 to -1 shows that a
    // query sets the missing collections as well and does not leave old values.
    ASSERT_TRUE(TUserData::QueryUserLayerCounts(*main, 7, 2020, "A", counts, true));
    EXPECT_EQ(counts.ARE, 2);
    EXPECT_EQ(counts.LIN, -1);
    // In split data the answer is false even when the layer file has been removed, so the removal
    // is checked on the file itself.
    EXPECT_FALSE(TUserData::DeleteUserLayer(*main, 7, 2020, "A", true));
    EXPECT_FALSE(QFile::exists(layer));
}

TEST_F(UserDataTest, GeometryElementsWithoutAnIdentifierAreStamped)
{
    auto* registry = new TKavra01Projects();
    registry->SetName("PROJECTS");
    Model()->AddElement(registry);
    const QString file = projects + "USERDATA_5_2019.kvr";
    EXPECT_FALSE(TUserData::SetUserDataUUID(*main, 5, 2019, "lesnik", true));  // no entry
    TKavra01LHCInfo* info = registry->NewLHCInfo();
    info->SetLHCNumber(5);
    info->SetLHCYear(2019);
    EXPECT_FALSE(TUserData::SetUserDataUUID(*main, 5, 2019, "lesnik", true));  // no file
    EXPECT_FALSE(info->UserDataUUIDExists);

    // A layer: new, already identified, a non-geometry child that ends the
    // walk, and one after it; a map service layer is passed over.
    {
        TOwnerEntity root;
        root.SetName("USERDATA");
        auto* layer = new TOwnerEntity();
        layer->SetName("ARE_A");
        root.AddElement(layer);
        auto* known = new TGeometryElement();
        // Has an identifier before the call and must keep it; an identifier replaced here would
        // break whatever refers to the element by it.
        known->SetUUID("{ZNAMY}");
        for (TElement* e : {static_cast<TElement*>(new TGeometryElement()), static_cast<TElement*>(known),
                 static_cast<TElement*>(new TStringListElement()),
                 static_cast<TElement*>(new TGeometryElement())})
            layer->AddElement(e);
        auto* wms = new TOwnerEntity();
        wms->SetName("wms_A");
        root.AddElement(wms);
        wms->AddElement(new TGeometryElement());
        SaveElementFile(&root, file);
    }
    // Taken byte for byte before the call, to show that the backup is the former file itself and
    // not the former tree saved again.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(TUserData::SetUserDataUUID(*main, 5, 2019, "lesnik", true));
    EXPECT_TRUE(info->UserDataUUIDExists);
    std::unique_ptr<TElement> read(LoadElementFile(file));
    auto* root = dynamic_cast<TEntity*>(read.get());
    ASSERT_NE(root, nullptr);
    auto uuid = [&](int layer, int i) {
        auto* e = dynamic_cast<TGeometryElement*>(dynamic_cast<TEntity*>(root->Get(layer))->Get(i));
        return e ? e->UUID() : QString("<none>");
    };
    auto* stamped = dynamic_cast<TGeometryElement*>(dynamic_cast<TEntity*>(root->Get(0))->Get(0));
    ASSERT_NE(stamped, nullptr);
    EXPECT_TRUE(stamped->UUID().startsWith('{')) << stamped->UUID().toStdString();
    EXPECT_EQ(stamped->UID(), "lesnik");
    EXPECT_GT(stamped->TimeStamp(), 0);
    EXPECT_EQ(uuid(0, 1), "{ZNAMY}");
    // The string element at index 2 ends the walk, so the geometry at index 3 stays without an
    // identifier. The one below "wms_A" does too, because that layer is passed over.
    EXPECT_EQ(uuid(0, 3), "");
    EXPECT_EQ(uuid(1, 0), "");
    QFile backup(projects + "USERDATA_5_2019.KV_");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), before);

    // Nothing left to stamp: the file is not written again.
    QFile::remove(projects + "USERDATA_5_2019.KV_");
    // The call still succeeds, with a different user. Had the file been saved again, the backup
    // just removed would have been back.
    EXPECT_TRUE(TUserData::SetUserDataUUID(*main, 5, 2019, "jiny", true));
    EXPECT_FALSE(QFile::exists(projects + "USERDATA_5_2019.KV_"));
}

// A unit's user data of three layers with a registry entry; the loading
// script lists the layers in "WORK", the saving script gathers each.
class SplitTest : public UserDataTest {
protected:
    void SetUp() override
    {
        // Must come first: the paths, the main tool and the model used below are made there.
        UserDataTest::SetUp();
        combined = projects + "USERDATA_5_2019.kvr";
        backup = projects + "USERDATA_5_2019.KV_";
        registry = new TKavra01Projects();
        registry->SetName("PROJECTS");
        Model()->AddElement(registry);
        TKavra01LHCInfo* info = registry->NewLHCInfo();
        info->SetLHCNumber(5);
        info->SetLHCYear(2019);
        // The registry is on the disk from the start with the unit not split, so a split that
        // fails can be compared with a known state there.
        SaveElementFile(registry, registryFile());
        WriteUserData(combined, {"ARE_A", "LIN_B", "PNT_C"});
        WriteUserData(backup, {"ARE_A"});
        // The script lists the layers A, B and C under "WORK", which decides the three files of
        // the split, and frees "USERDATA", so that the script before a save can create it again.
        main->Options()->AfterLoadUserDataScript = Script("after.oil",
            "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, WORK)\n"
            "WORLD.ObjectModel.WORK.CREATEELEMENT(OwnerEntity, USERLAYERS_LOCAL)\n"
            "WORLD.ObjectModel.WORK.USERLAYERS_LOCAL.CREATEELEMENT(TKavra01UserLayerInfo, A)\n"
            "WORLD.ObjectModel.WORK.USERLAYERS_LOCAL.CREATEELEMENT(TKavra01UserLayerInfo, B)\n"
            "WORLD.ObjectModel.WORK.USERLAYERS_LOCAL.CREATEELEMENT(TKavra01UserLayerInfo, C)\n"
            "WORLD.ObjectModel.USERDATA.FREE()\n");
        // Gathers the same two collections whichever layer is being saved. They differ from those
        // of the combined file, so the content shows whether a file was written by the split.
        main->Options()->BeforeSaveUserDataScript = Script("before.oil",
            "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERDATA)\n"
            "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, ARE_X)\n"
            "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, LIN_X)\n");
    }
    QString registryFile() { return root + "STORE/PROJECTS.kvr"; }
    bool Split() { return registry->GetLHCInfo(5, 2019, true)->UserDataSplitted; }
    // Whether the registry file marks the unit's user data split.
    bool SplitOnDisk()
    {
        // Reads the file anew instead of asking `registry`. After a fork the child's changes are
        // not visible in the parent's memory, so the disk is the one place where its result can be
        // seen.
        std::unique_ptr<TElement> read(LoadElementFile(registryFile()));
        auto* stored = dynamic_cast<TKavra01Projects*>(read.get());
        TKavra01LHCInfo* info = stored ? stored->GetLHCInfo(5, 2019, true) : nullptr;
        return info && info->UserDataSplitted;
    }
    // The entries come sorted by name, so they can be compared as one text. Directories and files
    // with another ending are not listed.
    std::string LayerFiles() { return Joined(QDir(projects).entryList({"UDSL_*.kvr"}, QDir::Files)); }
    // The unit's data are whole in one of the two forms, never in none.
    void ExpectWholeOrSplit(bool split)
    {
        const QStringList layers {"UDSL_5_2019_A.kvr", "UDSL_5_2019_B.kvr", "UDSL_5_2019_C.kvr"};
        // The split form does not ask for the combined file to be gone, nor the whole form for
        // layer files to be absent, since a killed split may leave either behind. Tests of a
        // finished split check that separately.
        if (split) {
            EXPECT_EQ(LayerFiles(), Joined(layers));
            for (const QString& f : layers) EXPECT_EQ(ChildrenIn(projects + f), "ARE_X,LIN_X");
        } else {
            EXPECT_EQ(ChildrenIn(combined), "ARE_A,LIN_B,PNT_C");
        }
    }
    TKavra01Projects* registry = nullptr;
    QString combined, backup;
};

TEST_F(SplitTest, EveryLayerGetsItsFileAndTheCombinedFileGoesLast)
{
    EXPECT_TRUE(TUserData::SplitUserData(*main, 5, 2019)) << Messages().join(", ").toStdString();
    ExpectWholeOrSplit(true);
    EXPECT_TRUE(Split());
    EXPECT_TRUE(SplitOnDisk());
    EXPECT_FALSE(QFile::exists(combined));
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(main->GetParam("Split"), "false");
    EXPECT_EQ(Element("WORK")->Count(), 0);
    // Counts hidden files as well, so apart from the three layer files no temporary file or backup
    // may remain.
    EXPECT_EQ(QDir(projects).entryList(QDir::Files | QDir::Hidden).size(), 3);
    const int deleted = int(events.indexOf("86 USERDATA_5_2019.kvr"));
    ASSERT_GE(deleted, 0);
    EXPECT_LT(events.indexOf("84 UDSL_5_2019_C.kvr"), deleted);
}

TEST_F(SplitTest, AFileThatCannotBeWrittenLeavesTheCombinedFile)
{
    HookReset reset;
    // Checks the state after a failed split, then frees "WORK" and clears the messages, so that
    // the next attempt starts from the same state and again expects exactly one message.
    auto expectUnsplit = [&](bool split) {
        EXPECT_FALSE(split);
        ExpectWholeOrSplit(false);
        EXPECT_EQ(ChildrenIn(backup), "ARE_A");
        EXPECT_EQ(LayerFiles(), "");
        EXPECT_FALSE(Split());
        EXPECT_FALSE(SplitOnDisk());
        EXPECT_EQ(Messages().size(), 1);
        EXPECT_EQ(main->GetParam("Split"), "false");
        Model()->FreeElement(Element("WORK"));
        ui.clear();
    };
    // Each layer file, then the registry, fails to be written.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        // Three layer files and the registry make four "written" steps. With `failAt` 3 the files
        // of A and B pass and the step of C throws; with 4 all layer files are written and the
        // registry fails.
        SCOPED_TRACE(failAt);
        int written = 0;
        setProjectFileTestHook([&](const char* name) {
            if (QByteArray(name) == "written" && ++written == failAt)
                throw Exception(QStringLiteral("disk full"));
        });
        const bool split = TUserData::SplitUserData(*main, 5, 2019);
        // Removed before the round ends, because the hook refers to `written`, which lives for
        // this round alone.
        setProjectFileTestHook({});
        expectUnsplit(split);
    }
    // The second layer's place is taken: the first, already in its place,
    // is removed again.
    ASSERT_TRUE(QDir().mkpath(projects + "UDSL_5_2019_B.kvr/obsah"));
    expectUnsplit(TUserData::SplitUserData(*main, 5, 2019));
    EXPECT_FALSE(QFile::exists(projects + "UDSL_5_2019_A.kvr"));
    EXPECT_EQ(QDir(projects).entryList({"*.split"}, QDir::Files).size(), 0);
}

TEST_F(SplitTest, ASplitKilledAtAnyStepLeavesTheUnitsDataWhole)
{
    // Kills the split at its first step, then at the second and so on, until a child gets through
    // all steps and leaves the loop. The disk is shared, so a round starts on what the killed one
    // left, while a fork copies the parent's memory, where the unit is still unsplit.
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(killAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must end with `_exit`: it skips destructors and exit handlers, which would
        // otherwise remove the temporary directory the parent is still using.
        if (child == 0) {
            int step = 0;
            setProjectFileTestHook([&](const char*) {
                // SIGKILL cannot be caught, so no destructor or error handling tidies up, unlike
                // with the exception in the test before. What is on the disk at this step is what
                // remains.
                if (++step == killAt) ::raise(SIGKILL);
            });
            ::_exit(TUserData::SplitUserData(*main, 5, 2019) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            // The child ends with 0 for a successful split and with 2 for a refused one, so a
            // split that fails without being killed is noticed here.
            ASSERT_EQ(WEXITSTATUS(status), 0);
            ExpectWholeOrSplit(true);
            EXPECT_TRUE(SplitOnDisk());
            EXPECT_FALSE(QFile::exists(combined));
            EXPECT_FALSE(QFile::exists(backup));
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        // Split on the disk only with every layer file whole.
        ExpectWholeOrSplit(SplitOnDisk());
        // Ends the test if the child is still being killed after many rounds, as the loop itself
        // has no bound.
        ASSERT_LT(killAt, 50);
    }
}

}  // namespace
