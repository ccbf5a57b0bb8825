// The windows of the sheets' text dialogs on the offscreen platform: the
// variable-texts grid with its nine rows at least, its columns and its
// font item, "Potvrzení" writing back the rows of the texts and nothing
// more, "Storno" writing nothing; the lines of a text block edited and
// taken back unsorted on OK, kept on cancel.
#include "gis/forms/textforms.h"

#include "core/registration.h"
#include "gis/forms/scriptforms.h"
#include "gis/views/registration.h"
#include "platform/ui/headlessui.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Holds a sheet with four texts, NAZEV, DATUM, MERITKO and AUTOR, as rows 0 to 3, and runs the
// dialog tools on it while a lambda acts as the user in the real window.
class TextForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterViewClasses();
        InstallScriptForms();
        for (const char* name : {"NAZEV", "DATUM", "MERITKO", "AUTOR"}) {
            auto* text = new TText();
            text->SetName(QLatin1String(name));
            // A common starting value, so a text that still reads as a question mark was not
            // written to.
            text->Text = QStringLiteral("?");
            sheet.AddElement(text);
        }
    }
    void TearDown() override
    {
        // Takes away the windows and the factory that InstallScriptForms put in place, so they do
        // not reach into the next test.
        InstallTextDialogWindows(nullptr);
        SetScriptFormFactory(nullptr);
    }
    // Runs the tool; while its window is shown modally, the user acts.
    static void Run(TTool& tool, std::function<void(QDialog&)> user)
    {
        bool acted = false;
        // Fires inside the modal loop that DoIt starts, when the tool's window is already the
        // active one. The references it holds stay valid because DoIt has not returned yet.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            EXPECT_NE(shown, nullptr);
            acted = true;
            if (shown) user(*shown);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the window stayed open";
                stuck->done(-1);
            }
        });
        // Gives the user's acts five seconds. A failed ASSERT in Click or in user leaves the
        // window open, and this is what ends it.
        watchdog.start(5000);
        tool.DoIt();
        EXPECT_TRUE(acted);
    }
    static void Click(QDialog& window, const char* name)
    {
        auto* b = window.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        // Emits clicked directly, without mouse events, so it does not depend on where the button
        // lies.
        b->click();
    }
    static void SetCell(QTableWidget* grid, int row, const QString& text)
    {
        // The rows past the four names have no item in the text column, so one is made first. The
        // grid then owns it.
        if (!grid->item(row, 1)) grid->setItem(row, 1, new QTableWidgetItem());
        grid->item(row, 1)->setText(text);
    }

    dx::ui::HeadlessUi ui;
    // Refers to ui and is therefore declared after it. Members are destroyed in reverse order, so
    // the scope ends while ui still exists.
    dx::ui::ScopedUi scoped {ui};
    TOwnerEntity sheet;
};

TEST_F(TextForms, TheVariableTextsWindowShowsNineRowsAndWritesBackTheTexts)
{
    TVarTextDialog dialog;
    dialog.SetInput(&sheet);
    Run(dialog, [](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Nastavení proměnných textů"));
        auto* grid = window.findChild<QTableWidget*>(QStringLiteral("Grid"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->rowCount(), 9);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Název"));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Text"));
        EXPECT_EQ(grid->columnWidth(0), 100);
        EXPECT_TRUE(grid->horizontalHeader()->stretchLastSection());
        EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("MERITKO"));
        EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("?"));
        EXPECT_FALSE(grid->item(2, 0)->flags() & Qt::ItemIsEditable);
        // Two of the four texts are changed, so the checks can also see that the untouched row 1
        // keeps its question mark.
        SetCell(grid, 0, QStringLiteral("Porostní mapa"));
        SetCell(grid, 3, QStringLiteral("Ing. Novák"));
        SetCell(grid, 6, QStringLiteral("navíc"));  // a row of no text
        Click(window, "Confirm");
    });
    EXPECT_EQ(dialog.GetTextString(0), QStringLiteral("Porostní mapa"));
    EXPECT_EQ(dialog.GetTextString(1), QStringLiteral("?"));
    EXPECT_EQ(dialog.GetTextString(3), QStringLiteral("Ing. Novák"));
    // The entry typed into row 6 added no element: just the first four rows are read back.
    EXPECT_EQ(sheet.Count(), 4);

    Run(dialog, [](QDialog& window) {
        // Changes the text that the first run left alone. If cancelling wrote anything, the
        // question mark would be gone.
        SetCell(window.findChild<QTableWidget*>(QStringLiteral("Grid")), 1, QStringLiteral("zahozeno"));
        Click(window, "Cancel");
    });
    EXPECT_EQ(dialog.GetTextString(1), QStringLiteral("?"));
    EXPECT_TRUE(ui.interactions().empty());  // the window asked, not the service
}

// Uses the window without showing it, since its grid and its font action work without a modal
// loop.
TEST_F(TextForms, MoreTextsThanNineGetARowEach)
{
    QStringList names, texts;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("T%1").arg(i);
        texts << QString::number(i);
    }
    Tf_AskForText form(names, texts);
    EXPECT_EQ(form.Grid()->rowCount(), 12);
    EXPECT_EQ(form.Texts(12), texts);
    // The popup item sets the grid's font to the one chosen.
    QFont chosen = form.Grid()->font();
    // Five points more than the grid has now, so the new size cannot be mistaken for the old one.
    chosen.setPointSize(chosen.pointSize() + 5);
    // Replaces the font dialog, which would wait for a user, with a fixed answer.
    form.ChooseFont = [&](const QFont&) { return std::optional<QFont>(chosen); };
    auto* item = form.Grid()->findChild<QAction*>(QStringLiteral("FontItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Nastavení písma"));
    item->trigger();
    EXPECT_EQ(form.Grid()->font().pointSize(), chosen.pointSize());
    // An empty answer stands for a dialog that was left without choosing. The size set by the
    // first trigger has to remain.
    form.ChooseFont = [](const QFont&) { return std::optional<QFont>(); };
    item->trigger();
    EXPECT_EQ(form.Grid()->font().pointSize(), chosen.pointSize());
}

TEST_F(TextForms, TheLinesOfATextBlockAreEditedInTheirWindow)
{
    TTextBlock block;
    block.SetName(QStringLiteral("Poznamky"));
    block.SetLineTexts({QStringLiteral("b"), QStringLiteral("a")});
    // Sorting turns b, a into a, b, and this is the order the window shows.
    block.SetSorted(true);
    TD_TxtBlkTool tool;
    tool.SetInput(&block);
    Run(tool, [](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Poznamky"));
        auto* edit = window.findChild<QPlainTextEdit*>(QStringLiteral("Edit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("a\nb"));
        edit->setPlainText(QStringLiteral("zadruhé\nzaprvé"));
        Click(window, "Cancel");
    });
    // The editor's text was replaced before Cancel, yet the block still holds its two sorted
    // lines.
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    Run(tool, [](QDialog& window) {
        window.findChild<QPlainTextEdit*>(QStringLiteral("Edit"))
            ->setPlainText(QStringLiteral("zadruhé\nzaprvé"));
        Click(window, "OK");
    });
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("zadruhé"), QStringLiteral("zaprvé")}));
    // The new lines are in alphabetical order already, so their order alone would not tell whether
    // the block still sorts. The flag does.
    EXPECT_FALSE(block.Sorted());
}

}  // namespace
