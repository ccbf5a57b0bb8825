// The chooser window: its parts and sizes, choosing a directory or a file,
// the recent sources it records and shows, ALIAS, leaving, a new directory
// made into a data source.
#include "gui/dialogs/sourcechooser.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "forest/records/records.h"
#include "gui/grids/recordgrid.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "platform/ui_widgets/modal_test.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using dx::sources::TChooserKind;
using dx::sources::TChooserRequest;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;
using dx::ui::test::onModal;

namespace {

// Each test gets a new fixture with its own temporary directories: m_root serves as the writable
// root, m_work holds the folders to choose from. Questions and messages go to m_ui, which answers
// from its queues, so no test waits for a user.
class SourceChooserForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterForestRecordClasses();
        RegisterSourceChooserClasses();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // directories.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_work.isValid());
        dx::paths::setWritableRoot(m_root.path());
        SetRootDirectory(QStringLiteral(DX_TEMPLATE_ROOT "/"));
        dx::sources::SetRecentSourcesSwitch(true);
    }
    void TearDown() override
    {
        // These settings outlive the fixture, so they are put back before m_root deletes the
        // directory they point to.
        dx::sources::SetRecentSourcesSwitch(false);
        SetRootDirectory(QString());
        dx::paths::setWritableRoot(QString());
    }
    QString Dir(const QString& name)
    {
        const QString path = m_work.filePath(name);
        // mkpath creates missing parents and accepts a folder that is already there, so
        // "lhc/601000/data" needs no earlier call for "lhc/601000".
        QDir().mkpath(path);
        return path;
    }
    // Runs the form for the request; `act` works on it once it is open.
    QString Run(const TChooserRequest& request, std::function<void(TS_VyhlSoub1&)> act)
    {
        // Has to be set up before the form runs, because RunSourceChooserForm blocks in exec()
        // until the window closes. For the same reason `act` must end by closing the form, through
        // a button or reject().
        onModal([act](QWidget* w) {
            auto* form = dynamic_cast<TS_VyhlSoub1*>(w);
            ASSERT_NE(form, nullptr);
            act(*form);
        });
        return RunSourceChooserForm(request);
    }
    // aliasShown and newDirectoryShown keep their defaults, under which both buttons are hidden; a
    // test that needs one turns it on. The 0 for listVisibility shows the recent sources.
    TChooserRequest Request(TChooserKind kind, const QString& start)
    {
        TChooserRequest r;
        r.kind = kind;
        r.start = start;
        r.caption = QStringLiteral("Vyber adresář s daty LHC");
        r.mask = QStringLiteral("*.db");
        r.listVisibility = 0;
        return r;
    }

    QTemporaryDir m_root;
    QTemporaryDir m_work;
    HeadlessUi m_ui;
    // Declared after m_ui, so it is destroyed first and does not outlast the object it was given.
    ScopedUi m_scoped {m_ui};
};

TEST_F(SourceChooserForm, PartsCaptionsAndWidthsByListVisibility)
{
    TS_VyhlSoub1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vyhledávání souboru"));
    EXPECT_EQ(form.ButNovAdr()->text(), QStringLiteral("Vytvoř nový adresář"));
    EXPECT_EQ(form.OKBtn()->text(), QStringLiteral("Vybrat"));
    EXPECT_EQ(form.CancelBtn()->text(), QStringLiteral("Opustit"));
    EXPECT_EQ(form.ButAlias()->text(), QStringLiteral("ALIAS"));
    EXPECT_EQ(form.ButUbRad()->text(), QStringLiteral("Uber řádek"));
    // isHidden reports an explicit hide even though this form is never shown; isVisible would be
    // false for every part here.
    EXPECT_TRUE(form.ButAlias()->isHidden());
    EXPECT_EQ(form.stGrmZdroje()->objectName(), QStringLiteral("StGrmZdroje"));

    TStringGridMuj* grid = form.stGrmZdroje();
    // The columns are already there without show(), because the constructor prepares them; only
    // the rows wait for showEvent.
    ASSERT_EQ(grid->ColCount(), 4);
    const char* headings[] = {"LHC_KOD", "LHC_NAZ", "Adresář zdroje dat LHC", "Poslední přihlášení"};
    const int widths[] = {35, 140, 511, 140};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid->CellText(c, 0), QString::fromUtf8(headings[c]));
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }

    form.viditelnostStrGrmZdroje(1);
    EXPECT_EQ(form.width(), 500);
    // The form hides the panel around the grid, not the grid itself, so the parent is asked as
    // well.
    EXPECT_TRUE(grid->isHidden() || grid->parentWidget()->isHidden());
    EXPECT_TRUE(form.ButUbRad()->isHidden());
    form.viditelnostStrGrmZdroje(0);
    EXPECT_EQ(form.width(), 894);
    EXPECT_FALSE(form.ButUbRad()->isHidden());
}

TEST_F(SourceChooserForm, ChosenDirectoryIsTheResultAndIsRecordedAndShownNextTime)
{
    const QString start = Dir(QStringLiteral("lhc"));
    const QString unit = Dir(QStringLiteral("lhc/601000"));
    const QString result = Run(Request(TChooserKind::DirectoryOrAlias, start), [&](TS_VyhlSoub1& f) {
        EXPECT_EQ(f.Adresar(), start);
        EXPECT_EQ(f.Edit1()->text(), start);
        EXPECT_TRUE(f.ButAlias()->isHidden());
        EXPECT_TRUE(f.ButNovAdr()->isHidden());
        // Moving the tree's current item triggers the same signal as a user's move, so SetAdresar
        // has already rewritten Edit1 when the next line checks it.
        f.DirectoryListBox1()->setCurrentIndex(
            static_cast<QFileSystemModel*>(f.DirectoryListBox1()->model())->index(unit));
        EXPECT_EQ(f.Edit1()->text(), unit);
        QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
    });
    EXPECT_EQ(result, unit);

    // The next chooser shows the entry; a click on its row goes there.
    TS_VyhlSoub1 form;
    // The show event is what activates the state and fills the grid; without it the recorded entry
    // would not be displayed.
    form.show();
    TStringGridMuj* grid = form.stGrmZdroje();
    // Row 0 holds the headings, so one recorded source makes two rows. In CellText the column
    // comes first: (2, 1) is the directory of that source and (3, 1) its time.
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->CellText(2, 1), unit);
    EXPECT_FALSE(grid->CellText(3, 1).isEmpty());
    // Moves away from the recorded directory first, so that the checks below pass only if the
    // click really goes back there.
    form.SetAdresar(start);
    // Setting the row from code takes no source, since only the clicked signal is connected, so
    // the handler is called directly.
    grid->SetLRow(1);
    form.stGrmZdrojeClick();
    EXPECT_EQ(form.Edit1()->text(), unit);
    EXPECT_EQ(form.Adresar(), unit);

    // "Uber řádek" drops the entry from the set.
    form.ButUbRad()->click();
    // The button removes the entry from the set owned by the state, not just from the display: the
    // count goes from 1 to 0 and only the heading row remains.
    EXPECT_EQ(form.State().ZdrojeMN()->Count(), 0);
    EXPECT_EQ(grid->RowCount(), 1);
}

// A folder typed into the path line is the one chosen, whether the user
// presses Enter there or clicks "Vybrat": absolute, relative to the
// directory shown, or the folder of a file typed.
TEST_F(SourceChooserForm, TypedFolderIsTheChosenOne)
{
    const QString start = Dir(QStringLiteral("lhc"));
    const QString unit = Dir(QStringLiteral("lhc/601000/data"));
    const QString other = Dir(QStringLiteral("jinde/LHP.2020"));
    {
        // Gives the last case an existing file, whose own folder should then be chosen.
        QFile plan(unit + QStringLiteral("/LHP.s3db"));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString typed;
        QString chosen;
        bool enter;
    };
    // Relative paths start at <work>/lhc: "601000/data" gives <work>/lhc/601000/data, and
    // "../jinde/LHP.2020" climbs to <work>/jinde/LHP.2020. The second case adds spaces and a
    // closing slash, which must not show in the result. "601000/DATA" must find the folder named
    // "data", so letter case does not decide. The dot in "LHP.2020" must not make that folder pass
    // for a file.
    const Case cases[] = {
        {unit, unit, true},
        {QStringLiteral("  ") + other + QStringLiteral("/ "), other, false},
        {QStringLiteral("601000/data"), unit, true},
        {QStringLiteral("601000/DATA"), unit, false},
        {QStringLiteral("../jinde/LHP.2020"), other, true},
        {unit + QStringLiteral("/LHP.s3db"), unit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString result = Run(Request(TChooserKind::DirectoryOrAlias, start), [&](TS_VyhlSoub1& f) {
            // Edit1 opens with the start directory in it; selecting it all makes the typed keys
            // replace that text instead of adding to it.
            f.Edit1()->selectAll();
            QTest::keyClicks(f.Edit1(), c.typed);
            // Enter works through the default button, so both ways end in OKBtnClick.
            if (c.enter)
                QTest::keyClick(f.Edit1(), Qt::Key_Return);
            else
                QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
        });
        EXPECT_EQ(result, c.chosen);
    }
    EXPECT_TRUE(m_ui.texts(Interaction::Kind::Message).isEmpty());
    // The typed folder is the one the recent sources keep.
    TS_VyhlSoub1 form;
    form.show();
    // The six runs choose only two folders, unit four times and other twice, so a folder chosen
    // again must not add a second entry.
    EXPECT_EQ(form.State().ZdrojeMN()->Count(), 2);
}

// A typed path that names nothing is refused with its text, and the form
// stays open on the directory it showed.
TEST_F(SourceChooserForm, TypedFolderThatDoesNotExistIsRefused)
{
    const QString start = Dir(QStringLiteral("lhc"));
    const QString result = Run(Request(TChooserKind::DirectoryOrAlias, start), [&](TS_VyhlSoub1& f) {
        // No such folder exists under start, to which the relative name is joined.
        f.Edit1()->setText(QStringLiteral("601001"));
        QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Adresar(), start);
        // The refusal leaves the window open, so the test has to leave it by another way or exec()
        // would not return.
        QTest::mouseClick(f.CancelBtn(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QStringLiteral("NicSeNevybralo"));
    EXPECT_EQ(m_ui.texts(Interaction::Kind::Message),
        QStringList {QStringLiteral("Adresář \"601001\" neexistuje.")});
    EXPECT_FALSE(QFileInfo::exists(dx::sources::RecentSourcesPath()));
}

// A folder typed after "Vytvoř nový adresář" is chosen instead of the new
// one, and no data source is made in it.
TEST_F(SourceChooserForm, TypedFolderAfterANewOneMakesNoDataSource)
{
    const QString parent = Dir(QStringLiteral("lhc"));
    const QString other = Dir(QStringLiteral("jiny"));
    // Answers the question for the new directory's name, asked when the button is clicked.
    m_ui.queueInput(QStringLiteral("novy"));
    TChooserRequest r = Request(TChooserKind::DirectoryOrAlias, parent);
    r.newDirectoryShown = true;
    const QString result = Run(r, [&](TS_VyhlSoub1& f) {
        f.ButNovAdr()->click();
        ASSERT_TRUE(f.zmacknutNovAdr());
        f.Edit1()->setText(other);
        f.OKBtn()->click();
    });
    EXPECT_EQ(result, other);
    // Typing another folder clears zmacknutNovAdr, so OK neither asks about a database nor puts
    // files in either folder. The new directory itself stays on disk, empty of files.
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::AskYesNo).empty());
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(parent + QStringLiteral("/novy")).entryList(QDir::Files).isEmpty());
}

TEST_F(SourceChooserForm, AliasAndLeaving)
{
    TChooserRequest r = Request(TChooserKind::DirectoryOrAlias, QStringLiteral("/no/such/folder"));
    r.aliasShown = true;
    EXPECT_EQ(Run(r,
                  [](TS_VyhlSoub1& f) {
                      EXPECT_FALSE(f.ButAlias()->isHidden());
                      // The root has to come from StartDirectoryOf: SetAdresar alone would ignore
                      // the missing folder and keep the working directory set by the constructor.
                      EXPECT_EQ(f.Adresar(), QStringLiteral("/"));
                      QTest::mouseClick(f.ButAlias(), Qt::LeftButton);
                  }),
        QStringLiteral("ALIAS"));
    EXPECT_EQ(Run(r, [](TS_VyhlSoub1& f) { QTest::mouseClick(f.CancelBtn(), Qt::LeftButton); }),
        QStringLiteral("NicSeNevybralo"));
    // Calls reject() directly, without going through CancelBtnClick; the result must still be that
    // nothing was chosen.
    EXPECT_EQ(Run(r, [](TS_VyhlSoub1& f) { f.reject(); }), QStringLiteral("NicSeNevybralo"));
    // Leaving records nothing.
    EXPECT_FALSE(QFileInfo::exists(dx::sources::RecentSourcesPath()));
}

TEST_F(SourceChooserForm, FilePathIsTheSelectedFileMatchingTheMask)
{
    const QString dir = Dir(QStringLiteral("q"));
    for (const char* name : {"a.txt", "dotaz.KVR"}) {
        QFile f(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TChooserRequest r = Request(TChooserKind::FilePath, dir);
    // The lower-case mask has to match "dotaz.KVR" and drop "a.txt", which leaves one row.
    r.mask = QStringLiteral("*.kvr");
    r.listVisibility = 1;
    const QString result = Run(r, [&](TS_VyhlSoub1& f) {
        QListView* files = f.FileListBox1();
        // The model reads the directory in the background, so the row count is polled; taking
        // index(0, 0) at once could give an invalid index.
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 1);
        files->setCurrentIndex(files->model()->index(0, 0, files->rootIndex()));
        EXPECT_EQ(f.Edit1()->text(), dir + QStringLiteral("/dotaz.KVR"));
        f.OKBtn()->click();
    });
    // For a file kind the result is the text of Edit1, not the current directory, so the file name
    // is kept.
    EXPECT_EQ(result, dir + QStringLiteral("/dotaz.KVR"));
}

TEST_F(SourceChooserForm, NewDirectoryBecomesTheChosenSqliteSource)
{
    const QString parent = Dir(QStringLiteral("lhc"));
    Dir(QStringLiteral("lhc/PHS"));
    m_ui.queueInput(QStringLiteral("novy"));
    // A yes to this question is what puts LHP.s3db into the new directory, as checked below.
    m_ui.queueYesNo(true);  // "Mám založit databázi SQLite ?"
    TChooserRequest r = Request(TChooserKind::DirectoryOrAlias, parent);
    r.newDirectoryShown = true;
    const QString result = Run(r, [](TS_VyhlSoub1& f) {
        EXPECT_FALSE(f.ButNovAdr()->isHidden());
        f.ButNovAdr()->click();
        EXPECT_TRUE(f.zmacknutNovAdr());
        f.OKBtn()->click();
    });
    EXPECT_EQ(result, parent + QStringLiteral("/novy"));
    EXPECT_TRUE(QFileInfo(result + QStringLiteral("/LHP.s3db")).isFile());
    // No answer is left over, so both the name and the yes were really asked for.
    EXPECT_EQ(m_ui.pendingAnswers(), 0);

    // Without copying, the new directory stays empty.
    m_ui.queueInput(QStringLiteral("bez"));
    // This kind makes OKBtnClick call OKBezKopirovani, which should ask nothing; only the name is
    // queued for this run.
    r.kind = TChooserKind::DirectoryNoCopy;
    const QString bare = Run(r, [](TS_VyhlSoub1& f) {
        f.ButNovAdr()->click();
        f.OKBtn()->click();
    });
    EXPECT_EQ(bare, parent + QStringLiteral("/bez"));
    EXPECT_TRUE(QDir(bare).entryList(QDir::Files).isEmpty());
    // The count covers both runs: the one question comes from the first, so the second added none.
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::AskYesNo).size(), 1u);
}

}  // namespace
