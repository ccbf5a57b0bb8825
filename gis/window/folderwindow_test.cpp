// The scripts' folder window as a person uses it: it opens on the folder
// given, "Nový adr." with a typed name and "Použít" makes the folder under
// the selected one and selects it, and the choice comes back to the script
// on OK; "Storno" leaves the folder as it was.
#include "gis/window/folderwindow.h"

#include "core/registration.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the action once the folder window is shown.
void WhenShown(std::function<void(QDialog*)> action)
{
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == QStringLiteral("FolderWindow")) {
                action(d);
                return;
            }
        ADD_FAILURE() << "no folder window";
    });
}

QPushButton* Button(QDialog* d, const QString& text)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(FolderWindow, ANewFolderIsMadeSelectedAndChosen)
{
    RegisterCoreClasses();
    RegisterScriptToolClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InstallFolderWindow();
    TSelectDirDialog tool;
    tool.Directory = dir.path();
    tool.Caption = QStringLiteral("Kam uložit");
    WhenShown([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Kam uložit"));
        EXPECT_EQ(FolderWindowSelection(d), QDir::toNativeSeparators(dir.path()));
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("NewFolderName"));
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(name->isVisible());
        QTest::mouseClick(Button(d, QStringLiteral("Nový adr.")), Qt::LeftButton);
        EXPECT_TRUE(name->isVisible());
        QTest::keyClicks(name, QStringLiteral("Porosty"));
        QTest::mouseClick(Button(d, QStringLiteral("Použít")), Qt::LeftButton);
        EXPECT_FALSE(name->isVisible());
        EXPECT_TRUE(d->findChild<QStatusBar*>()->currentMessage().endsWith(QStringLiteral("Porosty")));
        QTest::mouseClick(Button(d, QStringLiteral("OK")), Qt::LeftButton);
    });
    tool.DoIt();
    EXPECT_TRUE(tool.result);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("Porosty"))).exists());
    EXPECT_EQ(QDir::cleanPath(tool.Directory), QDir::cleanPath(dir.filePath(QStringLiteral("Porosty"))));

    const QString before = tool.Directory;
    WhenShown([](QDialog* d) { QTest::mouseClick(Button(d, QStringLiteral("Storno")), Qt::LeftButton); });
    tool.DoIt();
    EXPECT_FALSE(tool.result);
    EXPECT_EQ(tool.Directory, before);
    SetFolderWindow(nullptr);
}

}  // namespace
