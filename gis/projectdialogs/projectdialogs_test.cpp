// The project dialogs headless: each asks through the user-interaction
// service, and the scripted answers drive them; and the main tool opens them
// for the new project, the project set-up, the project manager, the intro
// and its confirmation question.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/registration.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/projectdialogs/registration.h"
#include "gis/projects/engineprojects.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using dx::ui::Answer;
using dx::ui::Interaction;
using Field = TProjectPropertiesPanel::Field;
using Choice = TProjectIntroPanel::Choice;

// Makes an empty file, and an existing one is cut to nothing. The tests need only its name to
// exist. The ASSERT inside leaves just this helper when it fails, so the calling test runs on and
// fails at its own checks.
void Touch(const QString& file)
{
    // QFile::open creates no folders, so the path has to exist before the file is opened.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Notes the numbers of the messages it receives before handling them.
class NotingMainTool : public TMainTool {
public:
    // The number is copied before the base class runs, because the message pointer is passed by
    // reference and the handling may change it. A message is noted whether or not it ends up
    // handled.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (message) seen.push_back(message->Message);
        TMainTool::HandleMessage(message, handled);
    }
    // Grows for the whole life of the tool. A test that looks for a message clears it first, so
    // that a number left by an earlier step cannot satisfy the check.
    std::vector<int> seen;
};

// Gives each test its own engine: a temporary folder as the root, a main tool with its world, and
// a headless user interface that answers from a queue. A test queues the answers, runs a dialog or
// posts a message, then checks the result and the recorded questions.
class ProjectDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so these registrations are repeated within one process and
        // must bear that. The last of them also installs the dialogs that the main tool opens.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        RegisterControlClasses();
        RegisterProjectDialogClasses();
        ASSERT_TRUE(dir.isValid());
        // The closing slash matters, since the tests build their paths by plain joining, such as
        // root + "Skripty" or projects + "LHP.OPR".
        root = dir.path() + QLatin1Char('/');
        // The root directory outlives the fixture, so the former one is kept here and put back in
        // TearDown. Otherwise later tests would resolve paths against a deleted temporary folder.
        savedRoot = GetRootDirectory();
        SetRootDirectory(root);
        // The fixture does not delete the main tool itself; TearDown deletes the world that the
        // tool creates on the next line.
        main = new NotingMainTool();
        world = main->CreateWorld();
        projects = root + QStringLiteral("PROJEKTY/");
        QDir().mkpath(projects);
        QDir().mkpath(root + QStringLiteral("Skripty"));
        TOptions* options = main->Options();
        options->ProjectDirectory = projects;
        options->ScriptDirectory = root + QStringLiteral("Skripty");
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
    }
    void TearDown() override
    {
        // Queued messages can hold pointers to the main tool, as PostMsg(98, main, ...) does, so
        // they are worked off while the world still exists. The headless user interface is also
        // still in place, because members are destroyed after TearDown.
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
    }
    // The questions of one kind in the order they were asked, counted from the last ui.clear().
    // Tests that loop over cases therefore clear first, or the counts would add up.
    std::vector<Interaction> Asked(Interaction::Kind kind) { return ui.interactions(kind); }

    QTemporaryDir dir;
    QString root, savedRoot, projects;
    dx::ui::HeadlessUi ui;
    // Must be declared after ui: it is built from it and, members being destroyed in reverse
    // order, lets go of it before it is gone.
    dx::ui::ScopedUi scoped {ui};
    NotingMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

// ---------------------------------------------------------------- intro

TEST_F(ProjectDialogsTest, IntroResultFollowsTheChoiceTheUserNames)
{
    // The rows also fix how answers are matched: surrounding spaces and letter case do not count,
    // and the closing colon of the last-project caption may be left out. A caption that is known
    // but disabled gives 2, just like an unknown one.
    const struct {
        const char* name;
        QString lastProject;
        std::optional<QString> answer;  // none: the input is cancelled
        int result;
    } cases[] = {
        {"new", QString(), QStringLiteral("Vytvořit nový projekt"), 4},
        {"existing, typed loosely", QString(), QStringLiteral("  otevřít EXISTUJÍCÍ projekt "), 5},
        {"last", QStringLiteral("C:/P/LHP.opr"), QStringLiteral("Otevřít poslední projekt:"), 6},
        {"last without a last project", QString(), QStringLiteral("Otevřít poslední projekt"), 2},
        {"something else", QString(), QStringLiteral("Smazat projekt"), 2},
        {"Storno", QStringLiteral("C:/P/LHP.opr"), std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // The dialog asks from within DoIt, so the answer has to be waiting before the call.
        ui.queueInput(c.answer);
        TProjectIntroDialog dialog;
        // In the rows with an empty name this call leaves the last-project choice disabled, which
        // is why naming that choice there ends in 2 and not 6.
        dialog.SetLastProjectName(c.lastProject);
        dialog.DoIt();
        EXPECT_EQ(dialog.Result, c.result);
        const auto asked = Asked(Interaction::Kind::InputText);
        // A fatal check, because the next lines read asked[0]. It also shows that a bad answer is
        // not followed by a second question.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Úvodní dialog projektů"));
        // The choices offered, with the checked one ("Vytvořit nový
        // projekt" at start) prefilled.
        EXPECT_EQ(
            asked[0].text.contains(QStringLiteral("Otevřít poslední projekt:")), !c.lastProject.isEmpty());
        EXPECT_EQ(asked[0].defaultValue, QStringLiteral("Vytvořit nový projekt"));
    }
}

// The rules of the form's controls, which the plain panel keeps as the
// window's controls do (the Qt panel runs the same table in gis/forms).
TEST_F(ProjectDialogsTest, IntroControlsFollowTheirRules)
{
    // The panel is used without a dialog, so these checks cover the rules of the controls alone
    // and need no queued answers.
    std::unique_ptr<TProjectIntroPanel> panel = MakePlainIntroPanel();
    EXPECT_EQ(panel->Selected(), Choice::NewProject);
    EXPECT_FALSE(panel->LastProjectEnabled());
    panel->SetLastProject(QString());
    EXPECT_FALSE(panel->LastProjectEnabled());
    EXPECT_EQ(panel->LastProject(), QString());
    panel->SetLastProject(QStringLiteral("LHP_1_2020.opr"));
    EXPECT_TRUE(panel->LastProjectEnabled());
    EXPECT_EQ(panel->LastProject(), QStringLiteral("LHP_1_2020.opr"));
    // An empty name later changes nothing.
    panel->SetLastProject(QString());
    EXPECT_EQ(panel->LastProject(), QStringLiteral("LHP_1_2020.opr"));

    // NewProject comes last since it is already selected at the start; placed first, it would pass
    // even if Select did nothing.
    for (Choice choice : {Choice::OpenProject, Choice::OpenLastProject, Choice::NewProject}) {
        panel->Select(choice);
        EXPECT_EQ(panel->Selected(), choice);
    }

    // The automatic opening needs the dialog hidden; showing it again ends
    // the automatic opening.
    panel->SetAutoLastProject(true);
    // The two flags are coupled in one direction each. Automatic opening on forces hiding on, and
    // hiding off forces automatic opening off. Setting hiding on again does not bring automatic
    // opening back, and switching automatic opening off leaves the dialog hidden.
    EXPECT_TRUE(panel->DontViewDialog());
    panel->SetDontViewDialog(false);
    EXPECT_FALSE(panel->AutoLastProject());
    panel->SetDontViewDialog(true);
    EXPECT_FALSE(panel->AutoLastProject());
    panel->SetAutoLastProject(false);
    EXPECT_TRUE(panel->DontViewDialog());
}

// Goes through the properties by their names and string values, as a script would, and compares
// with the C++ accessors. Boolean properties read as "True" and "False".
TEST_F(ProjectDialogsTest, IntroPropertiesAreReadAndWrittenByScripts)
{
    // Created with new because the work place takes it as an element; FreeElement at the end
    // disposes of it, so the test must not delete it as well.
    auto* dialog = new TProjectIntroDialog();
    world->WorkPlace()->AddElement(dialog);
    dialog->SetPropertyStringByName(QStringLiteral("LastProjectName"), QStringLiteral("LHP.opr"));
    EXPECT_TRUE(dialog->Panel().LastProjectEnabled());
    EXPECT_EQ(dialog->GetPropertyStringByName(QStringLiteral("OpenLastProject")), QStringLiteral("False"));
    dialog->SetPropertyStringByName(QStringLiteral("OpenLastProject"), QStringLiteral("True"));
    EXPECT_TRUE(dialog->OpenLastProject());
    // This property was not written here: it reads "True" because switching OpenLastProject on
    // also hides the dialog.
    EXPECT_EQ(dialog->GetPropertyStringByName(QStringLiteral("DontViewDialog")), QStringLiteral("True"));
    world->WorkPlace()->FreeElement(dialog);
}

// ---------------------------------------------------------------- source data

TEST_F(ProjectDialogsTest, SourceDataDialogNamesTheProjectAfterTheFreeName)
{
    // With an empty folder the base name stays bare. Once LHP.OPR exists the numbering starts at
    // 1, and with LHP1.OPR there too the result is LHP2.
    EXPECT_EQ(TKavra01PDialog::FreeProjectName(projects, "LHP"), QStringLiteral("LHP"));
    Touch(projects + "LHP.OPR");
    EXPECT_EQ(TKavra01PDialog::FreeProjectName(projects, "LHP"), QStringLiteral("LHP1"));
    Touch(projects + "LHP1.OPR");
    EXPECT_EQ(TKavra01PDialog::FreeProjectName(projects, "LHP"), QStringLiteral("LHP2"));
    // A folder relative to the engine root.
    EXPECT_EQ(TKavra01PDialog::FreeProjectName(QStringLiteral("PROJEKTY"), "LHP"), QStringLiteral("LHP2"));
}

TEST_F(ProjectDialogsTest, SourceDataDialogMakesTheProjectOfTheSourceOrNothing)
{
    // With LHP and LHP1 taken, a confirmed dialog must arrive at LHP2, which shows that DoIt
    // searches the folder even though ProjectDirectory is given relative to the root.
    Touch(projects + "LHP.OPR");
    Touch(projects + "LHP1.OPR");
    const struct {
        const char* name;
        std::optional<QString> kind;
        bool asksPath;  // the kind was understood, so the path is asked
        std::optional<QString> path;
        int result;
        QString comment;
        // The colon tells two states apart. The panel starts with "Cesta k souboru XML:", and that
        // text stays when no kind was understood; choosing XML replaces it with the same words
        // without the colon.
        QString pathCaption;
    } cases[] = {
        {"XML", QStringLiteral("soubor XML"), true, QStringLiteral("C:/Data/lhp.xml"), 1, "XML",
            "Cesta k souboru XML"},
        {"Orvik", QStringLiteral("data Orvik (BLK)"), true, QStringLiteral("C:/Data/BLK/"), 1, "BLK",
            "Složka s bloky Orviku (adr. *.BLK)"},
        {"kind cancelled", std::nullopt, false, std::nullopt, 2, QString(), "Cesta k souboru XML:"},
        {"path cancelled", QStringLiteral("data Orvik (BLK)"), true, std::nullopt, 2, QString(),
            "Složka s bloky Orviku (adr. *.BLK)"},
        {"unknown kind", QStringLiteral("Shapefile"), false, std::nullopt, 2, QString(),
            "Cesta k souboru XML:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        ui.queueInput(c.kind);
        // The path is queued only where the dialog gets as far as asking for it. An answer left
        // over would fail the pendingAnswers check below and would be taken by the next question.
        if (c.asksPath) ui.queueInput(c.path);
        TKavra01PDialog dialog;
        dialog.ProjectDirectory = QStringLiteral("PROJEKTY");
        dialog.DoIt();
        EXPECT_EQ(dialog.Result, c.result);
        EXPECT_EQ(ui.pendingAnswers(), 0);
        EXPECT_EQ(dialog.Panel().PathCaption(), c.pathCaption);
        // Read before TakeNewProject, because taking the project also clears Output. The pointer
        // is kept to compare with the one handed over.
        auto* project = dynamic_cast<TKAVRALHCProject*>(dialog.Output());
        if (c.result != 1) {
            EXPECT_EQ(project, nullptr);
            EXPECT_EQ(dialog.TakeNewProject(), nullptr);
            continue;
        }
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetName(), QStringLiteral("LHP2"));
        EXPECT_EQ(project->Author, QStringLiteral("KAVRA01"));
        EXPECT_EQ(project->Comment, c.comment);
        // The path can be dereferenced here because the rows with result 1 are the ones that carry
        // a path; the others have left the loop body at the continue.
        EXPECT_EQ(project->ExternalDataDirectory, *c.path);
        EXPECT_EQ(project->ExternalParcelDirectory, QString());
        EXPECT_EQ(project->ExportDataDirectory, QString());
        EXPECT_EQ(project->ExportParcelDirectory, QString());
        // The folder as written, not resolved.
        EXPECT_EQ(project->DataDirectory, QStringLiteral("PROJEKTY"));
        // From here the test owns the project and frees it at the end of the pass. The dialog has
        // given it up, so its own destruction afterwards does not free it a second time.
        std::unique_ptr<TKAVRALHCProject> taken(dialog.TakeNewProject());
        EXPECT_EQ(taken.get(), project);
        EXPECT_EQ(dialog.Output(), nullptr);
    }
}

TEST_F(ProjectDialogsTest, SourceDataBrowseAsksTheMainToolsChooserFirst)
{
    // A chooser of the main tool takes the place of the service completely: when the user cancels
    // in it, the service is not asked as a second try, hence 0 service choices in that row.
    const struct {
        const char* name;
        bool xml;
        bool handler;        // the main tool has a chooser
        bool chosen;         // the user chose
        int serviceChoices;  // asked through the user-interaction service
    } cases[] = {
        {"XML by the main tool", true, true, true, 0},
        {"XML by the main tool, cancelled", true, true, false, 0},
        {"XML by the service", true, false, true, 1},
        {"XML by the service, cancelled", true, false, false, 1},
        {"Orvik by the main tool", false, true, true, 0},
        {"Orvik by the service", false, false, true, 1},
        {"Orvik by the service, cancelled", false, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        QStringList handlerCalls;
        // The handlers of the previous pass captured that pass's local variables by reference, so
        // they are removed before anything could call them. Without a handler the dialog turns to
        // the service.
        main->On_SelectFile_Event = nullptr;
        main->On_SelectDirectory_Event = nullptr;
        if (c.handler && c.xml)
            main->On_SelectFile_Event
                = [&](const QString& caption, const QString& start, const QString& filter, QString& file) {
                      handlerCalls << caption << start << filter;
                      // Filled in even when the choice is cancelled, so that row proves that the
                      // returned flag decides and not the file name.
                      file = QStringLiteral("/d/vybrany.xml");
                      return c.chosen;
                  };
        if (c.handler && !c.xml)
            main->On_SelectDirectory_Event
                = [&](const QString& caption, const QString& rootFolder, QString& folder) {
                      handlerCalls << caption << rootFolder;
                      folder = QStringLiteral("/d/BLK");
                      return c.chosen;
                  };
        if (!c.handler)
            ui.queueInput(c.chosen ? std::optional<QString>(c.xml ? "/s/f.xml" : "/s/BLK") : std::nullopt);
        TKavra01PDialog dialog;
        // Panel() works before DoIt has run. The selected source decides which chooser the button
        // opens, so it is set before OnBrowse.
        dialog.Panel().Select(c.xml ? TSourceDataPanel::Source::XML : TSourceDataPanel::Source::Orvik);
        dialog.Panel().SetPath(QStringLiteral("/puvodni/a.xml"));
        dialog.Panel().OnBrowse();  // the button "..."
        QString expected = QStringLiteral("/puvodni/a.xml");
        if (c.chosen)
            expected = c.handler ? (c.xml ? "/d/vybrany.xml" : "/d/BLK") : (c.xml ? "/s/f.xml" : "/s/BLK");
        EXPECT_EQ(dialog.Panel().Path(), expected);
        if (c.handler && c.xml) {
            // The chooser starts in the folder of the path already written: "/puvodni/a.xml" gives
            // "/puvodni".
            EXPECT_EQ(handlerCalls, (QStringList {"Vyberte soubor XML", "/puvodni", "standard XML|*.XML"}));
        }
        if (c.handler && !c.xml) {
            // Unlike the file chooser, the folder chooser gets an empty root folder, although the
            // path edit is filled in this case too.
            EXPECT_EQ(handlerCalls, (QStringList {"Výběr složky s daty Orviku", ""}));
        }
        const auto files = Asked(Interaction::Kind::ChooseFile);
        const auto folders = Asked(Interaction::Kind::ChooseFolder);
        // Both kinds are added up, so a question of the wrong kind would be counted as well; the
        // captions below then tell which one it was.
        EXPECT_EQ(int(files.size() + folders.size()), c.serviceChoices);
        if (!files.empty()) {
            EXPECT_EQ(files[0].caption, QStringLiteral("Vyberte soubor XML"));
        }
        if (!folders.empty()) {
            EXPECT_EQ(folders[0].caption, QStringLiteral("Výběr složky s daty Orviku"));
        }
    }
    // The main tool lives on into TearDown, where pending messages are still handled, while the
    // variables the handlers captured end with this test.
    main->On_SelectFile_Event = nullptr;
    main->On_SelectDirectory_Event = nullptr;
}

// ---------------------------------------------------------------- confirmation

TEST_F(ProjectDialogsTest, ConfirmationAnswersItsResultAndConfirmYesNoOnlyForAno)
{
    // The numbers do not follow the order of the buttons: No is 3 and Cancel is 2. Callers that
    // compare results must not assume that 2 means No.
    const struct {
        Answer answer;
        int result;
    } cases[] = {{Answer::Yes, 1}, {Answer::No, 3}, {Answer::Cancel, 2}};
    for (const auto& c : cases) {
        ui.clear();
        ui.queueAnswer(c.answer);
        EXPECT_EQ(ShowConfirmDialog(QStringLiteral("Projekt: X"), QStringLiteral("Importovat?")), c.result);
        // Each dialog takes one answer from the queue, so the same answer is queued again for the
        // second one.
        ui.queueAnswer(c.answer);
        // ConfirmYesNo folds No and Cancel into false; a caller that must tell them apart needs
        // ShowConfirmDialog.
        EXPECT_EQ(ConfirmYesNo(QStringLiteral("Smazat?")), c.result == 1);
        const auto asked = Asked(Interaction::Kind::AskYesNoCancel);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Projekt: X"));
        EXPECT_EQ(asked[0].text, QStringLiteral("Importovat?"));
        EXPECT_EQ(asked[1].caption, QStringLiteral("?"));
        EXPECT_EQ(asked[1].text, QStringLiteral("Smazat?"));
    }
    // The text reads empty while there is no window.
    TKavraConfirmDialog dialog;
    dialog.SetText(QStringLiteral("Otázka"));
    EXPECT_EQ(dialog.Text(), QString());
}

// The engine's confirmation goes through the dialog once it is installed.
TEST_F(ProjectDialogsTest, TheEnginesConfirmationIsTheConfirmationDialog)
{
    ui.queueAnswer(Answer::No);
    // Goes in through the main tool and not the dialog, and checks that the numeric results 3 and
    // 2 arrive as the matching TConfirmResult values.
    EXPECT_EQ(
        main->Confirm(QStringLiteral("Projekt: A"), QStringLiteral("Naimportovat?")), TConfirmResult::No);
    ui.queueAnswer(Answer::Cancel);
    EXPECT_EQ(
        main->Confirm(QStringLiteral("Projekt: A"), QStringLiteral("Naimportovat?")), TConfirmResult::Cancel);
    EXPECT_EQ(Asked(Interaction::Kind::AskYesNoCancel).size(), 2u);
    // The dialogs are in place without any step in this test, since the registration in SetUp
    // installed them.
    EXPECT_EQ(MainToolDialogs() != nullptr, true);
}

// ---------------------------------------------------------------- project properties

TEST_F(ProjectDialogsTest, ExportFoldersFollowTheImportFoldersUntilTheyDiffer)
{
    std::unique_ptr<TProjectPropertiesPanel> panel = MakePlainPropertiesPanel();
    const struct {
        Field import, exportField;
        // A pointer to the panel's flag, so that one loop body can check both pairs of folders.
        bool TProjectPropertiesPanel::*modified;
    } pairs[] = {
        {Field::ExternalData, Field::ExportData, &TProjectPropertiesPanel::ExportDataModified},
        {Field::ParcelData, Field::ExportParcel, &TProjectPropertiesPanel::ExportParcelModified},
    };
    // Both pairs run on the same panel, so the second pass also starts with the first pair already
    // filled in.
    for (const auto& p : pairs) {
        panel->SetText(p.import, QStringLiteral("C:/Import"));
        EXPECT_EQ(panel->Text(p.exportField), QStringLiteral("C:/Import"));
        EXPECT_FALSE((*panel).*p.modified);
        // The same folder in another case still follows.
        panel->SetText(p.exportField, QStringLiteral("c:/import"));
        // The flag comes from comparing the two texts without regard to case, not from the mere
        // fact that the export field was written.
        EXPECT_FALSE((*panel).*p.modified);
        panel->SetText(p.import, QStringLiteral("C:/Jinam"));
        EXPECT_EQ(panel->Text(p.exportField), QStringLiteral("C:/Jinam"));
        // A different export folder stops the following.
        panel->SetText(p.exportField, QStringLiteral("C:/Export"));
        // Once the folders differ, the next change of the import folder leaves the export text at
        // "C:/Export". Writing "C:/DALSI", equal to "C:/Dalsi" but for case, clears the flag and
        // the following resumes.
        EXPECT_TRUE((*panel).*p.modified);
        panel->SetText(p.import, QStringLiteral("C:/Dalsi"));
        EXPECT_EQ(panel->Text(p.exportField), QStringLiteral("C:/Export"));
        // Made the same again, it follows again.
        panel->SetText(p.exportField, QStringLiteral("C:/DALSI"));
        EXPECT_FALSE((*panel).*p.modified);
        panel->SetText(p.import, QStringLiteral("C:/Posledni"));
        EXPECT_EQ(panel->Text(p.exportField), QStringLiteral("C:/Posledni"));
    }
}

TEST_F(ProjectDialogsTest, PropertiesOfAProjectAreEditedInPlace)
{
    // Lives on the stack and belongs to the test, so the dialog may edit it but must not free it.
    // ExportDataDirectory is left empty on purpose, while ExportParcelDirectory is set to differ
    // from its import folder.
    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHP_1_2020"));
    project.Author = QStringLiteral("A");
    project.Comment = QStringLiteral("XML");
    project.ExternalDataDirectory = QStringLiteral("C:/Ext");
    project.ExternalParcelDirectory = QStringLiteral("C:/Par");
    project.ExportParcelDirectory = QStringLiteral("C:/ParOut");
    project.DataDirectory = QStringLiteral("C:/Proj");

    // The cancelled pass comes first and already fills ExportDataDirectory with "C:/Ext". The
    // confirmed pass therefore starts from a filled folder, and ExportDataModified is still false
    // because the two folders are equal.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TLHCProjectDialog dialog;
        dialog.SetName(QStringLiteral("Vlastnosti"));
        dialog.ProjectDirectory = projects;
        dialog.SetInput(&project);
        // Without a window this dialog comes down to one yes/no question: yes confirms with result
        // 1, no gives 2.
        ui.queueYesNo(confirm);
        dialog.DoIt();
        TProjectPropertiesPanel& panel = dialog.Panel();
        // An empty export folder first takes its import folder; a set one
        // stays and is told apart.
        EXPECT_EQ(panel.Text(Field::ExportData), QStringLiteral("C:/Ext"));
        EXPECT_FALSE(panel.ExportDataModified);
        EXPECT_EQ(panel.Text(Field::ExportParcel), QStringLiteral("C:/ParOut"));
        EXPECT_TRUE(panel.ExportParcelModified);
        EXPECT_EQ(panel.Text(Field::Data), QStringLiteral("C:/Proj"));
        // The data folder can be edited for a new project only; for an existing one it is shown
        // but locked.
        EXPECT_FALSE(panel.DataEnabled());
        EXPECT_FALSE(dialog.NewProject);
        // Checked before the branch on purpose: the empty export folder is filled in the project
        // itself even when the dialog is then cancelled.
        EXPECT_EQ(project.ExportDataDirectory, QStringLiteral("C:/Ext"));
        if (!confirm) {
            EXPECT_EQ(dialog.Result, 2);
            EXPECT_EQ(dialog.Output(), nullptr);
            EXPECT_EQ(project.GetName(), QStringLiteral("LHP_1_2020"));
            continue;
        }
        EXPECT_EQ(dialog.Output(), &project);
        EXPECT_EQ(dialog.TakeNewProject(), nullptr);  // the input is not the dialog's
        EXPECT_EQ(project.GetName(), QStringLiteral("LHP_1_2020"));
        EXPECT_EQ(project.Author, QStringLiteral("A"));
        EXPECT_EQ(project.ExternalParcelDirectory, QStringLiteral("C:/Par"));
        EXPECT_EQ(project.ExportParcelDirectory, QStringLiteral("C:/ParOut"));
        // Confirming replaces the dialog's ProjectDirectory, set to the test folder above, with
        // the project's own data folder.
        EXPECT_EQ(dialog.ProjectDirectory, QStringLiteral("C:/Proj"));
    }
}

TEST_F(ProjectDialogsTest, PropertiesOfANewProjectSuggestAFreeName)
{
    const struct {
        const char* name;
        QStringList existing;
        QString suggested;
    } cases[] = {
        {"empty folder", {}, "Nový projekt"},
        {"taken", {"Nový projekt.OPR"}, "Nový projekt1"},
        {"two taken", {"Nový projekt.OPR", "Nový projekt1.OPR"}, "Nový projekt2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs exactly its own files in the folder; those of the case before would push
        // the suggested number up.
        QDir(projects).removeRecursively();
        QDir().mkpath(projects);
        for (const QString& file : c.existing) Touch(projects + file);
        TLHCProjectDialog dialog;
        dialog.SetName(QStringLiteral("Novy"));
        dialog.ProjectDirectory = projects;
        ui.queueYesNo(true);
        // No Input is set, which is what makes the dialog treat this as a new project.
        dialog.DoIt();
        EXPECT_TRUE(dialog.NewProject);
        EXPECT_TRUE(dialog.Panel().DataEnabled());
        // The test takes the new project over and frees it. Its name is the suggestion left
        // unchanged, as no one edits the form between opening and confirming.
        std::unique_ptr<TKAVRALHCProject> project(dialog.TakeNewProject());
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetName(), c.suggested);
        EXPECT_EQ(project->DataDirectory, projects);
    }
}

TEST_F(ProjectDialogsTest, PropertiesFolderButtonStartsAtAnExistingFolderOnly)
{
    const struct {
        const char* name;
        QString current;
        // Where the folder choice is expected to start. For a folder that does not exist it is
        // empty, yet the choice is still offered and its answer still goes into the edit.
        QString start;
        std::optional<QString> chosen;
        QString after;
    } cases[] = {
        {"existing folder", root + "Skripty", root + "Skripty", root + "PROJEKTY", root + "PROJEKTY"},
        {"missing folder", root + "nic", QString(), root + "PROJEKTY", root + "PROJEKTY"},
        {"cancelled", root + "Skripty", root + "Skripty", std::nullopt, root + "Skripty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        TLHCProjectDialog dialog;
        dialog.Panel().SetText(Field::ExternalData, c.current);
        // The folder choice takes its answer from the same queue as the text inputs; an empty
        // optional stands for cancelling.
        ui.queueInput(c.chosen);
        dialog.Panel().OnBrowse(Field::ExternalData);
        const auto asked = Asked(Interaction::Kind::ChooseFolder);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].defaultValue, c.start);
        EXPECT_EQ(dialog.Panel().Text(Field::ExternalData), c.after);
        // The export folder follows the chosen import folder.
        EXPECT_EQ(dialog.Panel().Text(Field::ExportData), c.after);
    }
}

// ---------------------------------------------------------------- the main tool

TEST_F(ProjectDialogsTest, NewProjectMessageWithoutAPathAsksTheSourceDataDialog)
{
    // Left: nothing is built.
    ui.queueInput(std::nullopt);
    // PostMsg only queues the message. The dialog runs, and takes its answer, inside
    // ProcessPendingMessages, so the answer must be queued before that.
    main->PostMsg(98, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(main->Project(), nullptr);
    // Cancelling the dialog is an ordinary outcome and must not leave an error set on the main
    // tool.
    EXPECT_EQ(main->Error, 0);

    // Described: the project is the new one and its import is posted.
    ui.queueInput(QStringLiteral("soubor XML"));
    ui.queueInput(QStringLiteral("C:/Data/lhp.xml"));
    // Cleared so that the 114 looked for below can come only from this second run.
    main->seen.clear();
    main->PostMsg(98, main, nullptr, false);
    ProcessPendingMessages();
    auto* project = dynamic_cast<TKAVRALHCProject*>(main->Project());
    ASSERT_NE(project, nullptr);
    // The bare name shows that the cancelled run left no project file behind and that the search
    // ran in the main tool's project folder, which is empty here.
    EXPECT_EQ(project->GetName(), QStringLiteral("LHP"));
    EXPECT_EQ(project->Comment, QStringLiteral("XML"));
    EXPECT_EQ(project->ExternalDataDirectory, QStringLiteral("C:/Data/lhp.xml"));
    EXPECT_NE(std::find(main->seen.begin(), main->seen.end(), 114), main->seen.end());
}

TEST_F(ProjectDialogsTest, SetUpProjectMessageEditsTheProjectAndSavesIt)
{
    // Without a project nothing is asked.
    main->PostMsg(107, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_TRUE(ui.interactions().empty());

    auto* project = new TKAVRALHCProject();
    project->SetName(QStringLiteral("LHP_5_2021"));
    project->ExternalDataDirectory = QStringLiteral("C:/Ext");
    main->SetProject(project);
    main->Options()->ProjectFile = projects + "LHP_5_2021.opr";
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // Removed in each pass, so the file loaded below must have been written by this one and
        // not by the pass before.
        QFile::remove(main->Options()->ProjectFile);
        ui.clear();
        ui.queueYesNo(confirm);
        main->PostMsg(107, main, nullptr, false);
        ProcessPendingMessages();
        const auto asked = Asked(Interaction::Kind::AskYesNo);
        ASSERT_EQ(asked.size(), 1u);
        // Either way the project file is written, with the export folder
        // filled in from the import folder.
        std::unique_ptr<TElement> saved(LoadElementFile(main->Options()->ProjectFile));
        auto* back = dynamic_cast<TKAVRALHCProject*>(saved.get());
        // Null both when no file could be loaded and when it holds an element of another class, so
        // one check covers the two.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetName(), QStringLiteral("LHP_5_2021"));
        EXPECT_EQ(back->ExportDataDirectory, QStringLiteral("C:/Ext"));
    }
}

TEST_F(ProjectDialogsTest, ProjectManagerMessageShowsTheManager)
{
    // No answer is queued here: the test settles that the manager was shown once, not how it was
    // closed.
    main->PostMsg(117, main, nullptr, false);
    ProcessPendingMessages();
    EXPECT_EQ(Asked(Interaction::Kind::AskYesNo).size(), 1u);
}

TEST_F(ProjectDialogsTest, IntroOfTheMainToolActsOnTheChoiceAndKeepsTheCheckBoxes)
{
    const QString last = projects + "LHP_9_2019.opr";
    {
        // The project exists in this block only to be written to disk. It is gone before the intro
        // runs, so opening the last project has to load the file.
        TKAVRALHCProject project;
        project.SetName(QStringLiteral("LHP_9_2019"));
        SaveElementFile(&project, last);
    }
    const struct {
        const char* name;
        std::optional<QString> answer;
        // The number of the message the choice should lead to. Opening the last project gives
        // neither 98 nor 99; it shows in the project the main tool then holds.
        int posted;  // 0: none
        bool opened;
    } cases[] = {
        {"new", QStringLiteral("Vytvořit nový projekt"), 98, false},
        {"existing", QStringLiteral("Otevřít existující projekt"), 99, false},
        {"last", QStringLiteral("Otevřít poslední projekt"), 0, true},
        {"Storno", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The project, its file name and both options are set again for each case, since the case
        // before may have opened a project or changed them.
        main->SetProject(nullptr);
        main->Options()->ProjectFile = last;
        main->Options()->DontViewProjectIntroDialog = true;
        main->Options()->AutoOpenLastProject = true;
        ui.clear();
        ui.queueInput(c.answer);
        // A new project posted by the intro is then left in its own dialog.
        if (c.posted == 98) ui.queueInput(std::nullopt);
        main->seen.clear();
        // Called directly, the intro asks even though DontViewProjectIntroDialog is set; the
        // queued answer being used up below confirms it.
        main->ViewProjectIntroDialog();
        ProcessPendingMessages();
        const bool posted98 = std::find(main->seen.begin(), main->seen.end(), 98) != main->seen.end();
        const bool posted99 = std::find(main->seen.begin(), main->seen.end(), 99) != main->seen.end();
        EXPECT_EQ(posted98, c.posted == 98);
        EXPECT_EQ(posted99, c.posted == 99);
        EXPECT_EQ(main->Project() != nullptr, c.opened);
        // For the "new" case this covers two answers, the intro's choice and the cancelled source
        // dialog, so it also proves that message 98 really opened that dialog.
        EXPECT_EQ(ui.pendingAnswers(), 0);
        EXPECT_EQ(ui.scriptMismatches(), 0);
        // The check boxes started as stored and went back into the options.
        EXPECT_TRUE(main->Options()->DontViewProjectIntroDialog);
        EXPECT_TRUE(main->Options()->AutoOpenLastProject);
    }
}

}  // namespace
