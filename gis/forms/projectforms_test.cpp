// The project dialogs over their Qt widgets on the offscreen platform: the
// controls and texts of each form, the rules between its controls, and the
// results of the ways out of each dialog.
#include "gis/forms/projectforms.h"

#include "gis/controls/registration.h"
#include "gis/engine/options.h"
#include "gis/forms/scriptforms.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/projectdialogs/registration.h"
#include "gis/tools/tooltest_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Field = TProjectPropertiesPanel::Field;

// Each test gets the real Qt factories, installed in SetUp and taken out again in TearDown. The
// helpers find widgets by object name and play the user: a dialog shown with show() is clicked
// directly, a modal one is driven through Run.
class ProjectFormsTest : public ToolsTest {
protected:
    void SetUp() override
    {
        // The factories must be in place before a test body constructs its dialog, since the
        // dialog's window comes from them. InstallScriptForms also installs the project forms, so
        // one call covers both.
        ToolsTest::SetUp();
        RegisterControlClasses();
        RegisterMapModelClasses();
        InstallScriptForms();
    }
    void TearDown() override
    {
        // Both factories are held process-wide, so they are cleared here, before the base class
        // takes down its own part. Left in place, they would give later tests Qt windows they did
        // not ask for.
        SetScriptFormFactory(nullptr);
        SetProjectFormFactory(nullptr);
        ToolsTest::TearDown();
    }
    // The form interface and QDialog are sibling bases of one object, so a dynamic_cast is needed
    // to cross from one to the other. It gives null if the form is not a Qt dialog, hence the
    // assertion after each call.
    static QDialog* Window(TKavraDialog& dialog) { return dynamic_cast<QDialog*>(dialog.Form()); }
    // Searches the whole tree of descendants, not just the direct children, and takes any QObject
    // class, so it finds a QTimer too. A miss is a non-fatal failure and returns null: the caller
    // still has to check before using the result.
    template <class W> static W* Child(QWidget* window, const char* name)
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Runs the dialog; while it is shown modally, the user acts.
    static int Run(TKavraDialog& dialog, std::function<void(QDialog&)> user)
    {
        bool acted = false;
        // Queued before DoIt, which blocks: the zero timer fires inside the dialog's own event
        // loop, when the dialog is already the active modal widget. The callback has to close the
        // dialog, otherwise Run waits for the watchdog.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            EXPECT_NE(shown, nullptr);
            acted = true;
            // EXPECT_NE does not leave the lambda, so null has to be tested again here.
            if (shown) user(*shown);
        });
        // Ends a dialog that the callback left open after five seconds. The result is then -1,
        // which no test expects, so the run fails instead of hanging. As a local object the timer
        // dies with Run and cannot hit a later dialog.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog stayed open";
                stuck->done(-1);
            }
        });
        watchdog.start(5000);
        dialog.DoIt();
        // Catches a DoIt that came back without running an event loop, in which case the callback
        // never had its turn.
        EXPECT_TRUE(acted);
        return dialog.Result;
    }
    // A separate void function because ASSERT_NE returns from the function it stands in; a null
    // button ends this click but not the test. As in Qt generally, click() on a disabled button
    // does nothing.
    static void Click(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        b->click();
    }
};

TEST_F(ProjectFormsTest, IntroFormShowsItsControlsAndTheirRules)
{
    TProjectIntroDialog dialog;
    QDialog* window = Window(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TProjectIntroDialog_Form"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Úvodní dialog projektů"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* newProject = Child<QRadioButton>(window, "r_NewProject");
    auto* openProject = Child<QRadioButton>(window, "r_OpenProject");
    auto* lastProject = Child<QRadioButton>(window, "r_OpenLastProject");
    auto* label = Child<QLabel>(window, "l_LastProject");
    auto* autoLast = Child<QCheckBox>(window, "c_AutoLastProject");
    auto* dontView = Child<QCheckBox>(window, "c_DontViewDialog");
    ASSERT_TRUE(newProject && openProject && lastProject && label && autoLast && dontView);
    EXPECT_EQ(newProject->text(), QStringLiteral("Vytvořit nový projekt"));
    EXPECT_EQ(openProject->text(), QStringLiteral("Otevřít existující projekt"));
    EXPECT_EQ(lastProject->text(), QStringLiteral("Otevřít poslední projekt:"));
    EXPECT_EQ(autoLast->text(), QStringLiteral("Automaticky otevírat poslední projekt"));
    EXPECT_EQ(dontView->text(), QStringLiteral("Tento dialog si napříště strčit za klobouk"));
    EXPECT_EQ(Child<QPushButton>(window, "b_OK")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(Child<QPushButton>(window, "b_Storno")->text(), QStringLiteral("&Storno"));
    // State without a last project: a new project is the default choice, and the last project's
    // radio button and label are both disabled.
    EXPECT_TRUE(newProject->isChecked());
    EXPECT_FALSE(lastProject->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(label->wordWrap());
    for (const char* picture : {"Image1", "Image2", "Image3"})
        EXPECT_NE(Child<QLabel>(window, picture), nullptr);

    // A null name counts as no last project. The next call reaches the same setting through its
    // property name, and a non-empty name enables both the button and the label.
    dialog.SetLastProjectName(QString());
    EXPECT_FALSE(lastProject->isEnabled());
    dialog.SetPropertyStringByName(QStringLiteral("LastProjectName"), QStringLiteral("/P/LHP_1_2020.opr"));
    EXPECT_TRUE(lastProject->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("/P/LHP_1_2020.opr"));

    // show() returns at once, so the clicks can follow here without Run and its nested event loop.
    window->show();
    // The user's clicks: the check boxes hold each other, the radio buttons
    // exclude each other.
    Click(autoLast);
    // Ticking the automatic opening ticks the other box with it. In the opposite direction,
    // unticking the second box below also clears the first, so opening automatically while still
    // viewing the dialog is not a reachable state.
    EXPECT_TRUE(autoLast->isChecked());
    EXPECT_TRUE(dontView->isChecked());
    EXPECT_TRUE(dialog.OpenLastProject());
    EXPECT_TRUE(dialog.DontViewDialog());
    Click(dontView);
    EXPECT_FALSE(dontView->isChecked());
    EXPECT_FALSE(autoLast->isChecked());
    Click(openProject);
    EXPECT_TRUE(openProject->isChecked());
    EXPECT_FALSE(newProject->isChecked());
    EXPECT_FALSE(lastProject->isChecked());
    window->hide();
}

TEST_F(ProjectFormsTest, IntroResultsFollowTheButtonAndTheChoice)
{
    // OK gives 4, 5 or 6 by the chosen radio button; the first row leaves the default, a new
    // project, and so expects 4. Storno gives 2 although another choice was made before it.
    const struct {
        const char* radio;  // none: left as it is
        const char* button;
        int result;
    } cases[] = {
        {nullptr, "b_OK", 4},
        {"r_OpenProject", "b_OK", 5},
        {"r_OpenLastProject", "b_OK", 6},
        {"r_OpenProject", "b_Storno", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TProjectIntroDialog dialog;
        // Without a name the last project's button is disabled, the click on it would have no
        // effect, and the third case would end with 4 instead of 6.
        dialog.SetLastProjectName(QStringLiteral("LHP.opr"));
        const int result = Run(dialog, [&](QDialog& shown) {
            if (c.radio) Click(Child<QRadioButton>(&shown, c.radio));
            Click(Child<QPushButton>(&shown, c.button));
        });
        EXPECT_EQ(result, c.result);
    }
}

// The main tool's intro: what the user leaves in the two check boxes goes
// into the options, whichever button closed the window.
TEST_F(ProjectFormsTest, MainToolIntroStoresTheCheckBoxesTheUserLeft)
{
    RegisterProjectDialogClasses();
    TOptions* options = main->Options();
    options->ProjectFile = QStringLiteral("/P/LHP_1_2020.opr");
    options->DontViewProjectIntroDialog = false;
    options->AutoOpenLastProject = false;
    // The cases build on each other, because the options carry over. From false and false, the
    // first click ticks both boxes. The second dialog starts with both ticked, and its click on
    // the second box clears both. The third starts with both clear, and the same click now ticks
    // that box alone.
    const struct {
        const char* box;
        const char* button;
        bool dontView, autoOpen;
    } cases[] = {
        {"c_AutoLastProject", "b_Storno", true, true},
        {"c_DontViewDialog", "b_OK", false, false},
        {"c_DontViewDialog", "b_Storno", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        bool lastOffered = false;
        // The main tool makes this dialog itself, so the test has no object to pass to Run and
        // reaches the window through the active modal widget. The timer has to be started first,
        // as the call below returns only after the window is closed.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            // Kept in a variable and checked after the call, which shows that the file name from
            // the options reached both the button and the label.
            lastOffered = Child<QRadioButton>(shown, "r_OpenLastProject")->isEnabled()
                && Child<QLabel>(shown, "l_LastProject")->text() == QStringLiteral("/P/LHP_1_2020.opr");
            Click(Child<QCheckBox>(shown, c.box));
            // An existing project: message 99, which does nothing.
            Click(Child<QRadioButton>(shown, "r_OpenProject"));
            Click(Child<QPushButton>(shown, c.button));
        });
        main->ViewProjectIntroDialog();
        EXPECT_TRUE(lastOffered);
        EXPECT_EQ(options->DontViewProjectIntroDialog, c.dontView);
        EXPECT_EQ(options->AutoOpenLastProject, c.autoOpen);
    }
}

TEST_F(ProjectFormsTest, SourceDataFormNamesThePathAfterTheSourceAndBrowsesForIt)
{
    TKavra01PDialog dialog;
    dialog.ProjectDirectory = QStringLiteral("PROJEKTY");
    QDialog* window = Window(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TKavra01PDialog_form"));
    auto* xml = Child<QRadioButton>(window, "rb_XML");
    auto* orvik = Child<QRadioButton>(window, "rb_Orvik");
    auto* pathLabel = Child<QLabel>(window, "l_Path");
    auto* path = Child<QLineEdit>(window, "ed_Path");
    auto* browse = Child<QPushButton>(window, "Button1");
    ASSERT_TRUE(xml && orvik && pathLabel && path && browse);
    EXPECT_NE(Child<QLabel>(window, "Label1"), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
        QStringLiteral("Zvolte typ zdrojových dat:"));
    EXPECT_EQ(xml->text(), QStringLiteral("soubor XML"));
    EXPECT_EQ(orvik->text(), QStringLiteral("data Orvik (BLK)"));
    EXPECT_TRUE(xml->isChecked());
    // The label starts with a colon at its end, while the text that a later click on the same
    // choice sets has none; the two checks of the XML label differ for that reason.
    EXPECT_EQ(pathLabel->text(), QStringLiteral("Cesta k souboru XML:"));
    EXPECT_EQ(browse->text(), QStringLiteral("..."));

    window->show();
    Click(orvik);
    EXPECT_EQ(pathLabel->text(), QStringLiteral("Složka s bloky Orviku (adr. *.BLK)"));
    // "..." with the Orvik data: the folder choice; cancelled, the path stays.
    path->setText(QStringLiteral("puvodni"));
    // The answer is queued before the click because the browse handler runs inside it. An empty
    // optional plays the user cancelling the choice.
    ui.queueInput(std::nullopt);
    Click(browse);
    EXPECT_EQ(path->text(), QStringLiteral("puvodni"));
    ui.queueInput(QStringLiteral("/data/BLK"));
    Click(browse);
    EXPECT_EQ(path->text(), QStringLiteral("/data/BLK"));
    Click(xml);
    EXPECT_EQ(pathLabel->text(), QStringLiteral("Cesta k souboru XML"));
    // The same browse button asks for a file once XML is chosen; with the Orvik data it asked for
    // a folder.
    ui.queueInput(QStringLiteral("/data/lhp.xml"));
    Click(browse);
    EXPECT_EQ(path->text(), QStringLiteral("/data/lhp.xml"));
    // Two folder questions are expected, as the cancelled one is recorded like the answered one,
    // and a single file question.
    const auto folders = ui.interactions(dx::ui::Interaction::Kind::ChooseFolder);
    const auto files = ui.interactions(dx::ui::Interaction::Kind::ChooseFile);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].caption, QStringLiteral("Výběr složky s daty Orviku"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].caption, QStringLiteral("Vyberte soubor XML"));
    window->hide();

    // Confirmed with the typed path: the project of the XML source.
    const int result = Run(dialog, [&](QDialog& shown) {
        // The field is cleared because typed keys are added to what it holds: /data/lhp.xml would
        // otherwise stay in front of the new path. keyClicks sends real key events, so the path
        // arrives as a user would type it.
        QLineEdit* edit = Child<QLineEdit>(&shown, "ed_Path");
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("/jinam/a.xml"));
        Click(Child<QPushButton>(&shown, "b_OK"));
    });
    EXPECT_EQ(result, 1);
    // The test takes the project over from the dialog and frees it through this pointer.
    std::unique_ptr<TKAVRALHCProject> project(dialog.TakeNewProject());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Comment, QStringLiteral("XML"));
    EXPECT_EQ(project->ExternalDataDirectory, QStringLiteral("/jinam/a.xml"));
}

TEST_F(ProjectFormsTest, ConfirmationFormHasThreeButtonsWithTheirResults)
{
    // The close box has to give the same result as Storno: closing a visible QDialog calls
    // reject(), which the form turns into result 2.
    const struct {
        const char* button;  // none: the close box
        int result;
    } cases[] = {{"b_OK", 1}, {"b_No", 3}, {"b_Storno", 2}, {nullptr, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        TKavraConfirmDialog dialog;
        dialog.SetCaption(QStringLiteral("Projekt: A"));
        dialog.SetText(
            QStringLiteral("Projekt neobsahuje dosud žádná data, přejete si je nyní naimportovat ?"));
        QDialog* window = Window(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("TKavraConfirmDialog_Form"));
        EXPECT_EQ(dialog.Text(),
            QStringLiteral("Projekt neobsahuje dosud žádná data, přejete si je nyní naimportovat ?"));
        auto* message = Child<QLabel>(window, "l_Message");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->wordWrap());
        EXPECT_TRUE(message->alignment().testFlag(Qt::AlignHCenter));
        EXPECT_EQ(Child<QPushButton>(window, "b_OK")->text(), QStringLiteral("&Ano"));
        EXPECT_EQ(Child<QPushButton>(window, "b_No")->text(), QStringLiteral("&Ne"));
        EXPECT_EQ(Child<QPushButton>(window, "b_Storno")->text(), QStringLiteral("&Storno"));
        QPoint centre;
        const int result = Run(dialog, [&](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), QStringLiteral("Projekt: A"));
            // Measured while the window is shown and compared after Run. The callback also reads
            // the caption set before the window opened.
            centre = shown.frameGeometry().center();
            if (c.button)
                Click(Child<QPushButton>(&shown, c.button));
            else
                shown.close();
        });
        EXPECT_EQ(result, c.result);
        const QRect screen = window->screen()->availableGeometry();
        // The tolerance of two pixels covers rounding, since QRect::center() yields whole pixels
        // for both the window and the screen.
        EXPECT_LE((centre - screen.center()).manhattanLength(), 2);
    }
}

TEST_F(ProjectFormsTest, PropertiesFormFollowsTheImportFoldersAndKeepsTheFocus)
{
    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHP_1_2020"));
    project.ExternalDataDirectory = QStringLiteral("/imp");
    TLHCProjectDialog dialog;
    dialog.SetInput(&project);
    QDialog* window = Window(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TLHCProjectDialog_Form"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const struct {
        const char* edit;
        const char* button;
        const char* label;
    } rows[] = {
        {"ed_Name", nullptr, "Název projektu:"},
        {"ed_Author", nullptr, "Autor:"},
        {"ed_ExternalData", "b_ExtData", "Datová složka pro import/export:"},
        {"ed_Data", "b_Data", "Složka projektu:"},
        {"ed_ParcelData", "b_ParcelData", "Složka pro Import/export Parcel:"},
        {"ed_ExportData", "b_ExportData", "Složka pro export (je-li odlišná):"},
        {"ed_ExportParcel", "b_ExportParcel", "Složka pro export Parcel:"},
    };
    // The captions are looked up by their text, because the table gives object names just for the
    // edits and buttons. Rows with a null button, the name and the author, have nothing to browse
    // for.
    QStringList labels;
    for (QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.edit);
        EXPECT_NE(Child<QLineEdit>(window, row.edit), nullptr);
        if (row.button) {
            EXPECT_EQ(Child<QPushButton>(window, row.button)->text(), QStringLiteral("..."));
        }
        EXPECT_TRUE(labels.contains(QString::fromUtf8(row.label)));
    }
    EXPECT_NE(Child<QPlainTextEdit>(window, "m_Comment"), nullptr);
    EXPECT_TRUE(labels.contains(QStringLiteral("komentář:")));
    auto* timer = Child<QTimer>(window, "Timer1");
    ASSERT_NE(timer, nullptr);
    // The timer ticks once a second and must run just while the window is open: it is checked
    // before, during and after the modal run.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isActive());

    // The starting values are the failing ones, false for the timer and true for the enabled
    // state, so the checks below fail if the callback never ran.
    bool timerWhileShown = false;
    QString exportFollowed, exportKept;
    bool dataEnabled = true;
    const int result = Run(dialog, [&](QDialog& shown) {
        timerWhileShown = timer->isActive();
        dataEnabled = Child<QLineEdit>(&shown, "ed_Data")->isEnabled()
            || Child<QPushButton>(&shown, "b_Data")->isEnabled();
        QLineEdit* import = Child<QLineEdit>(&shown, "ed_ExternalData");
        QLineEdit* exportEdit = Child<QLineEdit>(&shown, "ed_ExportData");
        // From /imp the import folder becomes /imp2 and the export folder follows it. Once the
        // user has typed /exp there, the next key makes the import /imp23 and the export stays at
        // /exp.
        QTest::keyClicks(import, QStringLiteral("2"));
        exportFollowed = exportEdit->text();
        exportEdit->clear();
        QTest::keyClicks(exportEdit, QStringLiteral("/exp"));
        QTest::keyClicks(import, QStringLiteral("3"));
        exportKept = exportEdit->text();
        Click(Child<QPushButton>(&shown, "b_OK"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(timerWhileShown);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(dataEnabled);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vlastnosti projektu: LHP_1_2020"));
    EXPECT_EQ(exportFollowed, QStringLiteral("/imp2"));
    EXPECT_EQ(exportKept, QStringLiteral("/exp"));
    // After OK the project holds both folders as they were last typed.
    EXPECT_EQ(project.ExternalDataDirectory, QStringLiteral("/imp23"));
    EXPECT_EQ(project.ExportDataDirectory, QStringLiteral("/exp"));
}

TEST_F(ProjectFormsTest, ProjectManagerIsOnlyTheButtonPanel)
{
    TLHCProjectManager manager;
    manager.SetCaption(QStringLiteral("Stav projektu:LHP"));
    QDialog* window = Window(manager);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("TLHCProjectManager_Form"));
    // The standard buttons sit in the panel outside the client widget, so an empty client widget
    // means that this dialog adds no controls of its own.
    QWidget* client = ClientWidgetOf(dynamic_cast<TWindowPart*>(manager.Form()));
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->findChildren<QWidget*>().isEmpty());
    const int result = Run(manager, [&](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Stav projektu:LHP"));
        Click(Child<QPushButton>(&shown, "b_OK"));
    });
    EXPECT_EQ(result, 1);
}

}  // namespace
