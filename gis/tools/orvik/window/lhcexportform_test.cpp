// The window of the forest-plan map export's dialog under the offscreen
// platform: the fields filled from the tool, the backup shown but not
// editable, a "..." button putting the chosen folder into its field, and
// the fields typed and OK pressed handing the block to the tool; Storno
// leaves it none.
#include "gis/tools/orvik/window/lhcexportform.h"

#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lhcexportform_test {

// Runs step on the export window once it shows (checked every 20 ms, for
// at most ten seconds); none when it never does.
void WhenShown(std::function<void(TExportLHCDialog_Form*)> step)
{
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        auto* window = dynamic_cast<TExportLHCDialog_Form*>(QApplication::activeModalWidget());
        if (window || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            step(window);
        }
    });
    timer->start(20);
}

void Picture(QWidget* window, const char* name)
{
    const QString dir = qEnvironmentVariable("DX_SHOTS_DIR");
    if (dir.isEmpty() || !window) return;
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

class ExportLHCWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InstallExportLHCWindow();
    }
    void TearDown() override { SetExportLHCShow(nullptr); }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope {ui};
    QTemporaryDir dir;
};

TEST_F(ExportLHCWindow, TheFieldsTypedAndOKGiveTheToolItsBlock)
{
    const QString target = dir.filePath(QStringLiteral("OUT/E.BLK"));
    TExportLHCDialog tool;
    tool.Directory = dir.filePath(QStringLiteral("PLAN"));
    tool.BlockName = QStringLiteral("A.BLK");
    tool.ControlDirectory = QStringLiteral("/ctl");
    tool.Backup = true;
    tool.BackupName = QStringLiteral("_old");
    bool seen = false;
    WhenShown([&](TExportLHCDialog_Form* window) {
        ASSERT_TRUE(window);
        seen = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("ExportLHCDialog_Form"));
        EXPECT_EQ(window->BlockEdit()->text(), dir.filePath(QStringLiteral("PLAN/A.BLK")));
        EXPECT_EQ(window->ControlEdit()->text(), QStringLiteral("/ctl"));
        EXPECT_TRUE(window->BackupBox()->isChecked());
        EXPECT_FALSE(window->BackupBox()->isEnabled());
        EXPECT_EQ(window->SuffixEdit()->text(), QStringLiteral("_old"));
        EXPECT_FALSE(window->SuffixEdit()->isEnabled());
        Picture(window, "export_lhc_dialog.png");
        window->BlockEdit()->selectAll();
        QTest::keyClicks(window->BlockEdit(), target);
        window->ControlEdit()->clear();
        QTest::keyClicks(window->ControlEdit(), dir.path());
        QTest::mouseClick(window->OKButton(), Qt::LeftButton);
    });
    tool.DoIt();
    ASSERT_TRUE(seen);
    EXPECT_EQ(tool.Result, 1);
    EXPECT_EQ(tool.BlockName, target);
    EXPECT_EQ(tool.ControlDirectory, dir.path());
    EXPECT_TRUE(tool.Backup);
    EXPECT_EQ(tool.BackupName, QStringLiteral("_old"));
}

TEST_F(ExportLHCWindow, TheButtonPutsTheChosenFolderInItsFieldAndStornoGivesNoBlock)
{
    const QString chosen = dir.filePath(QStringLiteral("NEW"));
    TExportLHCDialog tool;
    tool.BlockName = dir.filePath(QStringLiteral("E.BLK"));
    bool seen = false;
    WhenShown([&](TExportLHCDialog_Form* window) {
        ASSERT_TRUE(window);
        seen = true;
        // A folder that does not exist, made once the user agrees.
        ui.queueInput(chosen);
        ui.queueYesNo(true);
        QTest::mouseClick(window->ControlButton(), Qt::LeftButton);
        EXPECT_EQ(window->ControlEdit()->text(), chosen);
        // Cancelled: the field stays.
        ui.queueInput(std::nullopt);
        QTest::mouseClick(window->BlockButton(), Qt::LeftButton);
        EXPECT_EQ(window->BlockEdit()->text(), dir.filePath(QStringLiteral("E.BLK")));
        window->reject();
    });
    tool.DoIt();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::ChooseFolder);
    ASSERT_EQ(asked.size(), 2u);
    // The block field's folder does not exist: no start folder.
    EXPECT_EQ(asked[1].defaultValue, QString());
    EXPECT_EQ(tool.Result, 2);
    EXPECT_TRUE(tool.BlockName.isEmpty());
}

}  // namespace lhcexportform_test
