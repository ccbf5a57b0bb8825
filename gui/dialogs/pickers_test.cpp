/*
 * Runs both pickers in their modal loops and checks what a caller finds after exec(): the flag,
 * Edit1 and the current folder. Since exec() blocks, onModal is given its callback beforehand; the
 * callback then receives the open dialog and works its controls as a user would. The file tests
 * share a fixture folder with known contents, while one table puts both dialogs through the same
 * three ways of leaving. The last test reads captions and defaults without showing the window.
 */
#include "gui/dialogs/pickers.h"

#include "platform/ui_widgets/modal_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

using dx::ui::test::onModal;

namespace {

// The texts come in list order, so comparing the result checks the sorting too.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// Opens the folder of the folder list as the user does (Enter on it).
void OpenFolder(TS_VyhlSoHel* picker, const QString& name)
{
    QListWidget* list = picker->DirectoryListBox1();
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    // A failure ends only this helper, not the calling test; it keeps first() below from running
    // on an empty list.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.first());
    // Return activates the current item, which is what the picker listens to; making it current
    // opens nothing by itself. The refill deletes the items, so the pointers in found are stale
    // afterwards.
    QTest::keyClick(list, Qt::Key_Return);
}

// How a window may be left: its confirming button, its cancel button, the
// frame's close box.
enum class Leave { Choose, Cancel, Frame };

}  // namespace

class FilePickerTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QString m_sub;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_sub = m_tmp.filePath(QStringLiteral("sestavy"));
        ASSERT_TRUE(QDir().mkpath(m_sub + QStringLiteral("/starsi")));
        // Two names match *.xls, one of them with its extension in capitals, and the text file
        // must be left out. The files stay empty because the picker looks only at names.
        for (const char* name : {"bilance.xls", "plochy.XLS", "poznamky.txt"}) {
            QFile f(m_sub + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
};

TEST_F(FilePickerTest, FolderWithoutFileReturnsTheFolder)
{
    TS_VyhlSoHel picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Vyhledávání souboru"));
    EXPECT_EQ(picker.OKBtn()->text(), QStringLiteral("Vybrat"));
    EXPECT_EQ(picker.CancelBtn()->text(), QStringLiteral("Opustit"));
    EXPECT_EQ(picker.Maska(), QStringLiteral("*.db"));
    picker.SetMaska(QStringLiteral("*.xls"));
    picker.SetAdresar(m_tmp.path());
    onModal([](QWidget* d) {
        auto* p = static_cast<TS_VyhlSoHel*>(d);
        OpenFolder(p, QStringLiteral("sestavy"));
        // The folder's files that match the mask, letter case aside.
        EXPECT_EQ(Items(p->FileListBox1()), QStringList({"bilance.xls", "plochy.XLS"}));
        EXPECT_EQ(Items(p->DirectoryListBox1()), QStringList({"..", "starsi"}));
        p->OKBtn()->click();
    });
    picker.exec();
    EXPECT_TRUE(picker.vybrano);
    // No file was selected, so Edit1 still holds the folder. It is written with the platform's
    // separators and has to be turned back before comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(picker.Edit1()->text()), m_sub);
    EXPECT_EQ(picker.Adresar(), m_sub);
}

TEST_F(FilePickerTest, ChosenFileAndTheParentFolder)
{
    TS_VyhlSoHel picker;
    picker.SetMaska(QStringLiteral("*.xls"));
    picker.SetAdresar(m_sub + QStringLiteral("/starsi"));
    onModal([](QWidget* d) {
        auto* p = static_cast<TS_VyhlSoHel*>(d);
        OpenFolder(p, QStringLiteral(".."));
        // After the step up, row 0 is bilance.xls, the first by name; selecting it writes the full
        // name to Edit1, without "starsi/.." in it.
        p->FileListBox1()->setCurrentRow(0);
        p->OKBtn()->click();
    });
    picker.exec();
    EXPECT_TRUE(picker.vybrano);
    EXPECT_EQ(QDir::fromNativeSeparators(picker.Edit1()->text()), m_sub + QStringLiteral("/bilance.xls"));
}

TEST_F(FilePickerTest, TypedPathIsTheChoice)
{
    TS_VyhlSoHel picker;
    picker.SetAdresar(m_sub);
    onModal([](QWidget* d) {
        auto* p = static_cast<TS_VyhlSoHel*>(d);
        // The path need not exist: the picker hands back the text as typed.
        p->Edit1()->setText(QStringLiteral("/kdesi/jinde.xls"));
        p->OKBtn()->click();
    });
    picker.exec();
    EXPECT_TRUE(picker.vybrano);
    EXPECT_EQ(picker.Edit1()->text(), QStringLiteral("/kdesi/jinde.xls"));
}

// Every picker: the flag is cleared when shown, set only by choosing.
TEST(Pickers, OnlyTheConfirmingButtonChooses)
{
    // The two dialogs have no common base with a flag, so each row supplies functions to reach it;
    // flag returns a reference because the test also sets it.
    struct Picker {
        const char* name;
        std::function<QDialog*()> make;
        std::function<bool&(QDialog*)> flag;
        std::function<QPushButton*(QDialog*)> choose, cancel;
    };
    const Picker pickers[] = {
        {"TS_VyhlSoHel", [] { return new TS_VyhlSoHel; },
            [](QDialog* d) -> bool& { return static_cast<TS_VyhlSoHel*>(d)->vybrano; },
            [](QDialog* d) { return static_cast<TS_VyhlSoHel*>(d)->OKBtn(); },
            [](QDialog* d) { return static_cast<TS_VyhlSoHel*>(d)->CancelBtn(); }},
        {"TFSPHrTiskSep", [] { return new TFSPHrTiskSep; },
            [](QDialog* d) -> bool& { return static_cast<TFSPHrTiskSep*>(d)->OK; },
            [](QDialog* d) { return static_cast<TFSPHrTiskSep*>(d)->ButANO(); },
            [](QDialog* d) { return static_cast<TFSPHrTiskSep*>(d)->ButNE(); }},
    };
    for (const Picker& p : pickers) {
        std::unique_ptr<QDialog> dialog(p.make());
        // One dialog object goes through all three ways, so the choice made in the first round
        // must not show up in the next two.
        for (const Leave leave : {Leave::Choose, Leave::Cancel, Leave::Frame}) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(static_cast<int>(leave)));
            // A former answer does not survive the next showing.
            p.flag(dialog.get()) = true;
            onModal([&p, leave](QWidget* d) {
                auto* dlg = static_cast<QDialog*>(d);
                // The flag was set to true just before exec(); finding it false while the window
                // is open shows that showing clears it, not closing.
                EXPECT_FALSE(p.flag(dlg));
                if (leave == Leave::Choose)
                    p.choose(dlg)->click();
                else if (leave == Leave::Cancel)
                    p.cancel(dlg)->click();
                else
                    dlg->close();
            });
            dialog->exec();
            EXPECT_EQ(p.flag(dialog.get()), leave == Leave::Choose);
        }
    }
}

TEST(TFSPHrTiskSep, CaptionsAndDefaults)
{
    TFSPHrTiskSep d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Homadný tisk separátů"));
    EXPECT_EQ(d.Edit1()->text(), QStringLiteral("0"));
    const std::tuple<QCheckBox*, const char*, bool> checks[] = {
        {d.CheckPlTabulku(), "Tisknout plochovou tabulku", true},
        {d.CheckHospKnihu(), "Tisknout hospodářskou knihu", true},
        {d.CheckProtokol(), "Tisknout protokol o předání", true},
        {d.CheckUzaviratAzPo(), "Uzavirat tisk až po všech separátech", false},
        {d.CheckVcetneParcel(), "Tisknout včetně parcel", false},
    };
    for (const auto& [box, text, checked] : checks) {
        EXPECT_EQ(box->text(), QString::fromUtf8(text));
        EXPECT_EQ(box->isChecked(), checked) << text;
    }
    QStringList endings;
    for (int i = 0; i < d.ButKonc()->count(); ++i) endings << d.ButKonc()->itemText(i);
    EXPECT_EQ(endings, QStringList({"", "PDF", "XPS"}));
    // The empty first entry is the current one, so no extension is given unless the user picks or
    // types one.
    EXPECT_EQ(d.ButKonc()->currentText(), QString());
    EXPECT_EQ(d.ButANO()->text(), QStringLiteral("ANO"));
    EXPECT_EQ(d.ButNE()->text(), QStringLiteral("NE"));
}
