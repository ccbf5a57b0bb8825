#include "platform/ui_widgets/translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace dx::ui;

namespace {

// Qt's translation installed for one test and taken out after it, so that
// the other tests see Qt's texts as they were.
class QtTranslations : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallQtTranslations()); }
    void TearDown() override { RemoveQtTranslations(); }
};

}  // namespace

// The standard buttons of Qt's message boxes and button boxes are Czech.
TEST_F(QtTranslations, StandardButtonsSpeakCzech)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ano"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Zrušit"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
}

// The folder chooser (Qt's own dialog, as the windowed program shows it
// without a desktop's dialog) labels its parts in Czech.
TEST_F(QtTranslations, FolderChooserSpeaksCzech)
{
    QFileDialog dialog(nullptr, QStringLiteral("Vyber adresář"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Hledat v:"));
    QStringList buttons;
    for (const QPushButton* b : dialog.findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Zrušit"))) << buttons.join(QLatin1Char('|')).toStdString();
}

// Installing twice keeps one translation; taking it out gives Qt's English.
TEST(QtTranslationsInstall, OnceAndOutAgain)
{
    ASSERT_TRUE(InstallQtTranslations());
    ASSERT_TRUE(InstallQtTranslations());
    RemoveQtTranslations();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}
