// The dialog that chooses the block of a plan's map export, without a
// window: its fields taken back on OK and handed to the line export, whose
// block is read back; the blocks already there kept whole under the suffix;
// a folder that cannot be written or a backup that cannot be made told to
// the user, with nothing written and nothing exported.
#include "gis/exchange/orvik/lhcexportdialog.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/lhcexport.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lhcexportdialog_test {

using dx::ui::Interaction;

constexpr double kX0 = -700000.0, kY0 = -1100000.0;

// The headless user interface records what is asked and told and answers from a queue. With no
// form installed the dialog asks it, so a queued yes stands for OK and a queued no for cancel.
class LHCExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterExchangeOrvikClasses();
        SetWorld(&world);
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The installed form is one for the whole process, and those of the tests refer to local
        // variables, so it must not outlive the test.
        SetExportLHCShow(nullptr);
        scope.reset();
        SetWorld(nullptr);
    }

    void AddLine(double dy)
    {
        auto* g = new TPolyLineElement();
        g->SetCoords({{kX0, kY0 + dy}, {kX0 + 10, kY0 + dy}});
        g->RecalculateRect();
        auto* e = new TOrvikLineElement();
        e->SetGeometry(g);
        e->Druh = 7;
        lines.AddElement(e);
    }
    // The line export into the block the dialog left.
    void Export(const TExportLHCDialog& dialog)
    {
        // No joining is asked for, so the block gets as many lines as the collection holds. An
        // empty BlockName, left by a cancelled or refused dialog, makes this do nothing.
        TExportLHCLines tool;
        tool.SetStatusBit(TTool::stNoProgress, true);
        tool.BlockName = dialog.BlockName;
        tool.SetLinesEntity(&lines);
        tool.DoIt();
    }
    // Gives -1 when no lines could be read, which keeps that case apart from a block with 0 lines.
    static int LinesIn(const QString& block)
    {
        TOrvikBlokReader reader(block);
        std::unique_ptr<TPolyLineCollection> read(reader.ReadLines());
        return read ? read->Count() : -1;
    }
    // Errors add up over the whole test, so later checks count the earlier ones as well.
    QStringList Errors() const
    {
        QStringList out;
        for (const Interaction& i : ui.interactions(Interaction::Kind::Message))
            if (i.messageKind == dx::ui::MessageKind::Error) out << i.text;
        return out;
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    TWorld world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    QTemporaryDir dir;
    TPolyLineCollection lines;
};

TEST_F(LHCExportDialog, IsRegisteredForScriptsAndPutsTheFolderBeforeTheBlock)
{
    EXPECT_TRUE(GetKavraClass(QStringLiteral("TExportLHCDialog")));
    // The separator is added just once: with or without one at its end, the folder gives the same
    // path, and without a folder the name stays as it is.
    const struct {
        QString directory;
        QString expected;
    } cases[] = {
        {QStringLiteral("/data/out"), QStringLiteral("/data/out/E.BLK")},
        {QStringLiteral("/data/out/"), QStringLiteral("/data/out/E.BLK")},
        {QString(), QStringLiteral("E.BLK")},
    };
    for (const auto& c : cases) {
        TExportLHCDialog dialog;
        dialog.Directory = c.directory;
        dialog.BlockName = QStringLiteral("E.BLK");
        // Filled by the form, which then answers cancel, so that the writing check is not reached
        // and /data/out is not touched.
        QString shown;
        SetExportLHCShow([&](TExportLHCForm& form) {
            shown = form.Block;
            return false;
        });
        dialog.DoIt();
        EXPECT_EQ(shown, c.expected) << c.directory.toStdString();
        // Storno: nothing for the export tools.
        EXPECT_EQ(dialog.Result, 2);
        EXPECT_TRUE(dialog.BlockName.isEmpty());
    }
}

// Three exports go into one block, with one, two and three lines. A backup is made before its
// export, so it holds the lines of the export before: 1 after the second run, 2 after the third.
TEST_F(LHCExportDialog, TheChosenBlockIsExportedAndTheOldOneKeptUnderTheSuffix)
{
    const QString block = Path(QStringLiteral("OUT/E.BLK"));
    AddLine(0);
    {
        TExportLHCDialog first;
        first.BlockName = block;
        ui.queueYesNo(true);
        first.DoIt();
        ASSERT_EQ(first.Result, 1);
        EXPECT_EQ(first.BlockName, block);
        Export(first);
    }
    ASSERT_EQ(LinesIn(block), 1);
    // Kept to show later that the backup has the same files as the block had before it was written
    // again.
    const QStringList before = QDir(block).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(before.isEmpty());

    // The form names the block and asks for the backup.
    AddLine(5);
    TExportLHCDialog dialog;
    // The form below replaces these, and the path is checked only after OK, so ELSEWHERE must not
    // be made.
    dialog.Directory = Path(QStringLiteral("ELSEWHERE"));
    dialog.BlockName = QStringLiteral("X.BLK");
    dialog.ControlDirectory = QStringLiteral("/control");
    // Stands for a user who edits the fields: the new values must come back into the tool, and the
    // backup must be of the block chosen here.
    SetExportLHCShow([&](TExportLHCForm& form) {
        EXPECT_EQ(form.ControlDirectory, QStringLiteral("/control"));
        form.Block = block;
        form.Backup = true;
        form.BackupName = QStringLiteral("_old");
        form.ControlDirectory = Path(QStringLiteral("CTL"));
        return true;
    });
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    EXPECT_EQ(dialog.BlockName, block);
    EXPECT_EQ(dialog.ControlDirectory, Path(QStringLiteral("CTL")));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();
    Export(dialog);

    EXPECT_EQ(LinesIn(block), 2);
    const QString backup = block + QStringLiteral("_old");
    EXPECT_EQ(LinesIn(backup), 1);
    EXPECT_EQ(QDir(backup).entryList(QDir::Files, QDir::Name), before);
    EXPECT_FALSE(QDir(Path(QStringLiteral("ELSEWHERE"))).exists());
    // Only the block and its backup; no temporary folder left.
    EXPECT_EQ(
        QDir(Path(QStringLiteral("OUT"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList {QStringLiteral("E.BLK"), QStringLiteral("E.BLK_old")}));

    // A second backup replaces the first one whole.
    SetExportLHCShow(nullptr);
    AddLine(10);
    TExportLHCDialog again;
    again.BlockName = block;
    // With the form removed, Backup and BackupName go through the question unchanged, as set on
    // the tool.
    again.Backup = true;
    again.BackupName = QStringLiteral("_old");
    ui.queueYesNo(true);
    again.DoIt();
    ASSERT_EQ(again.Result, 1);
    Export(again);
    EXPECT_EQ(LinesIn(block), 3);
    // 2 and not 1: the older backup was replaced by a copy of the block as it stood before this
    // export.
    EXPECT_EQ(LinesIn(backup), 2);
    EXPECT_EQ(
        QDir(Path(QStringLiteral("OUT"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList {QStringLiteral("E.BLK"), QStringLiteral("E.BLK_old")}));
}

TEST_F(LHCExportDialog, AFolderThatCannotBeWrittenIsToldAndNothingIsWritten)
{
    AddLine(0);
    // A plain file where a folder of the path should be.
    QFile file(Path(QStringLiteral("PLAIN")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TExportLHCDialog dialog;
    // The way up from PLAIN/SUB/E.BLK passes two names that do not exist and stops at PLAIN, which
    // exists but is a file, so the check fails and no folder is made.
    dialog.Directory = Path(QStringLiteral("PLAIN/SUB"));
    dialog.BlockName = QStringLiteral("E.BLK");
    // The user agrees, so the result 2 comes from the check and not from a cancel.
    ui.queueYesNo(true);
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, 2);
    EXPECT_TRUE(dialog.BlockName.isEmpty());
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nelze zapisovat"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(Path(QStringLiteral("PLAIN")))) << errors[0].toStdString();
    Export(dialog);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("PLAIN")});
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(LHCExportDialog, ABackupThatCannotBeMadeStopsTheExportAndLeavesTheBlock)
{
    const QString block = Path(QStringLiteral("E.BLK"));
    AddLine(0);
    {
        TExportLHCDialog first;
        first.BlockName = block;
        ui.queueYesNo(true);
        first.DoIt();
        Export(first);
    }
    ASSERT_EQ(LinesIn(block), 1);
    // If an export ran after this, the block would hold 2 lines; the final count of 1 shows that
    // none did.
    AddLine(5);

    // No suffix: the backup would be the block itself.
    {
        TExportLHCDialog dialog;
        dialog.BlockName = block;
        dialog.Backup = true;
        ui.queueYesNo(true);
        dialog.DoIt();
        EXPECT_EQ(dialog.Result, 2);
        EXPECT_TRUE(dialog.BlockName.isEmpty());
        ASSERT_EQ(Errors().size(), 1);
        Export(dialog);
    }
    // The copy's temporary place is taken by a file: no backup, and the
    // backup that was there stays as it was.
    QDir().mkpath(block + QStringLiteral("_old"));
    // Clearing the temporary place removes a folder, not a file of that name, so the copy cannot
    // make its folder there. It fails before any rename, and the empty _old folder made above
    // stays as the backup.
    QFile stray(block + QStringLiteral("_old.part~"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    {
        TExportLHCDialog dialog;
        dialog.BlockName = block;
        dialog.Backup = true;
        dialog.BackupName = QStringLiteral("_old");
        ui.queueYesNo(true);
        dialog.DoIt();
        EXPECT_EQ(dialog.Result, 2);
        EXPECT_TRUE(dialog.BlockName.isEmpty());
        ASSERT_EQ(Errors().size(), 2);
        EXPECT_TRUE(Errors()[1].contains(QStringLiteral("nelze vytvořit"))) << Errors()[1].toStdString();
        Export(dialog);
    }
    EXPECT_EQ(LinesIn(block), 1);
    EXPECT_TRUE(QDir(block + QStringLiteral("_old")).isEmpty());
}

TEST_F(LHCExportDialog, APickedFolderThatDoesNotExistIsMadeOnlyWhenTheUserAgrees)
{
    const QString existing = dir.path();
    const QString fresh = Path(QStringLiteral("NEW/BLK"));

    // The start is the field's folder when it exists, else none.
    ui.queueInput(existing);
    // An existing folder comes back at once, with no question asked.
    EXPECT_EQ(TExportLHCForm::PickDirectory(existing), existing);
    ui.queueInput(std::nullopt);
    EXPECT_EQ(TExportLHCForm::PickDirectory(Path(QStringLiteral("missing"))), std::nullopt);
    const auto asked = ui.interactions(Interaction::Kind::ChooseFolder);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].defaultValue, existing);
    EXPECT_EQ(asked[1].defaultValue, QString());

    ui.queueInput(fresh);
    ui.queueYesNo(false);
    EXPECT_EQ(TExportLHCForm::PickDirectory(QString()), std::nullopt);
    // A refusal must leave nothing, not even the folder NEW above the one chosen.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("NEW"))));

    ui.queueInput(fresh);
    ui.queueYesNo(true);
    EXPECT_EQ(TExportLHCForm::PickDirectory(QString()), fresh);
    EXPECT_TRUE(QFileInfo(fresh).isDir());
}

// A script makes the dialog by its class name in the object model, runs it
// and reads its block; Storno leaves the block empty, so that the export
// does nothing.
TEST_F(LHCExportDialog, AScriptRunsTheDialogAndReadsItsBlock)
{
    // Each run has a command line of its own; what lasts between runs is the dialog, which the
    // script makes in the world's object model.
    const auto run = [](const QString& script) {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLines(script.split(QLatin1Char('\n')));
        cl.DoIt();
        return cl.ResultLines();
    };
    // The last line only names a property, and its value is the one result line; the lines before
    // it give none.
    const QString script = QStringLiteral("WORLD.ObjectModel.CREATEELEMENT(TExportLHCDialog, Dlg)\n"
                                          "WORLD.ObjectModel.Dlg.Directory = \"%1\"\n"
                                          "WORLD.ObjectModel.Dlg.BlockName = \"E.BLK\"\n"
                                          "WORLD.ObjectModel.Dlg.DOIT()\n"
                                          "WORLD.ObjectModel.Dlg.BlockName")
                               .arg(dir.path());
    // Looks the dialog up anew each time, because it is freed between the runs and the second
    // script makes another under the same name.
    const auto dialog = [&] {
        return dynamic_cast<TExportLHCDialog*>(world.ObjectModel()->FindElementName(QStringLiteral("Dlg")));
    };
    ui.queueYesNo(true);
    EXPECT_EQ(run(script), QStringList {Path(QStringLiteral("E.BLK"))});
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->Result, 1);
    world.ObjectModel()->FreeElement(dialog());

    ui.queueYesNo(false);
    run(script);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->Result, 2);
    EXPECT_TRUE(dialog()->BlockName.isEmpty());
    world.ObjectModel()->FreeElement(dialog());

    // Two runs, two questions: with no form installed, each goes to the two-button question under
    // the dialog's caption.
    const auto asked = ui.interactions(Interaction::Kind::AskTwoButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("ExportLHCDialog_Form"));
}

}  // namespace lhcexportdialog_test
