// The palette editor: the grid and the spin edits, the buttons' work, OK
// with changes, and the editor run by the engine.
#include "gui/dialogs/paletteeditor.h"

#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets an empty temporary folder and its own HeadlessUi, which records messages and
// questions and answers them in place of a user. The member order matters: scoped refers to ui,
// and members are destroyed in reverse order, so ui outlives it.
class PaletteEditorTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QList<TPaletteRow> TwoRows() const
    {
        return {{RGBToColor(255, 0, 0), QStringLiteral("červená")},
            {RGBToColor(0, 128, 0), QStringLiteral("les")}};
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
};

}  // namespace

TEST_F(PaletteEditorTest, GridShowsTheRows)
{
    TFormColor form(TwoRows(), QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Color palette"));
    EXPECT_FALSE(form.Modified());
    // The form is not shown here, so isVisible() would be false whatever the label's state;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(form.ModifiedLabel->isHidden());
    ASSERT_EQ(form.DG->rowCount(), 2);
    EXPECT_EQ(form.DG->columnCount(), 3);
    EXPECT_EQ(form.DG->item(1, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(form.DG->item(0, 1)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(form.DG->item(0, 2)->text(), QStringLiteral("červená"));
    EXPECT_EQ(form.Rows(), TwoRows());
    EXPECT_TRUE(form.OldPalette->isChecked());
    EXPECT_FALSE(form.OldPalette->isEnabled());
    EXPECT_EQ(form.OrigBtn->toolTip(), QStringLiteral("Načtení základní čisté palety"));
    // Only the names are edited in the grid.
    EXPECT_TRUE(form.DG->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(form.DG->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(form.DG->item(0, 0)->flags() & Qt::ItemIsEditable);

    TFormColor named(TwoRows(), QStringLiteral("/x/PALETA.TXT"));
    EXPECT_EQ(named.windowTitle(), QStringLiteral("/x/PALETA.TXT"));
}

TEST_F(PaletteEditorTest, RowColourFromSpinsAndSwatch)
{
    TFormColor form(TwoRows(), QString());
    form.DG->setCurrentCell(1, 2);
    // Selecting loads the row's colour without changing anything.
    EXPECT_EQ(form.ed_R->value(), 0);
    EXPECT_EQ(form.ed_G->value(), 128);
    EXPECT_EQ(form.ed_B->value(), 0);
    EXPECT_FALSE(form.Modified());

    // Only blue is set; red 0 and green 128 have to come along from the selected row, giving (0,
    // 128, 200).
    form.ed_B->setValue(200);
    EXPECT_EQ(form.Rows()[1].color, RGBToColor(0, 128, 200));
    EXPECT_TRUE(form.Modified());
    EXPECT_FALSE(form.ModifiedLabel->isHidden());

    // A swatch click asks for a colour; a cancelled choice changes nothing.
    std::optional<TColor> answer = RGBToColor(1, 2, 3);
    // Row 1 is still the current one, so the expected (255, 0, 0) shows that the clicked row's
    // colour is offered, not the selected row's.
    form.ChooseColor = [&](TColor current) {
        EXPECT_EQ(current, RGBToColor(255, 0, 0));
        return answer;
    };
    emit form.DG->cellClicked(0, 1);
    EXPECT_EQ(form.Rows()[0].color, RGBToColor(1, 2, 3));
    answer.reset();
    // The first callback expects (255, 0, 0), but row 0 is now (1, 2, 3), so one without that
    // check takes its place.
    form.ChooseColor = [&](TColor) { return answer; };
    emit form.DG->cellClicked(0, 1);
    EXPECT_EQ(form.Rows()[0].color, RGBToColor(1, 2, 3));
    emit form.DG->cellClicked(0, 2);  // not the swatch: no question

    TFormColor names(TwoRows(), QString());
    names.DG->item(1, 2)->setText(QStringLiteral("smrk"));
    EXPECT_TRUE(names.Modified());
    EXPECT_EQ(names.Rows()[1].name, QStringLiteral("smrk"));
}

TEST_F(PaletteEditorTest, OrigLoadAndSave)
{
    TFormColor form(TwoRows(), Path(QStringLiteral("old.txt")));
    form.ed_R->setValue(9);  // no row selected: nothing
    // Selecting row 0 loads its red, 255, over the 9 set above. Without that the next setValue(9)
    // would be no change and QSpinBox would emit no signal.
    form.DG->setCurrentCell(0, 0);
    form.ed_R->setValue(9);
    ASSERT_TRUE(form.Modified());

    // The reset drops the unsaved edit and the file name with it, so the file choice below starts
    // from an empty name.
    form.OrigBtn->click();
    EXPECT_EQ(form.Rows(), DefaultPaletteRows());
    EXPECT_EQ(form.FileName(), QString());
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Color palette"));

    // File components run from 0 to 63, colours from 0 to 255, so 63 becomes 255. The second line
    // has no name and gets its colour value as text: blue sits in the high byte, 255 * 65536 =
    // 16711680, the 0xFF0000 expected below.
    Write(QStringLiteral("PALETA.TXT"),
        dx::encoding::toCodePage(QStringLiteral("63 0 0 červená\r\n0 0 63\r\n"), "CP1250"));
    QString offered;
    form.ChooseOpenFile = [&](const QString& start) {
        offered = start;
        return std::optional<QString>(Path(QStringLiteral("PALETA.TXT")));
    };
    form.LoadBtn->click();
    EXPECT_EQ(offered, QString());
    EXPECT_EQ(form.Rows(),
        (QList<TPaletteRow> {{RGBToColor(255, 0, 0), QStringLiteral("červená")},
            {RGBToColor(0, 0, 255), QString::number(0xFF0000)}}));
    EXPECT_EQ(form.FileName(), Path(QStringLiteral("PALETA.TXT")));
    EXPECT_EQ(form.windowTitle(), form.FileName());

    form.DG->item(0, 2)->setText(QStringLiteral("rudá"));
    form.ChooseSaveFile = [&](const QString& start) {
        offered = start;
        return std::optional<QString>(Path(QStringLiteral("nova.txt")));
    };
    form.SaveBtn->click();
    EXPECT_EQ(offered, Path(QStringLiteral("PALETA.TXT")));
    // Writing scales back, 255 to 63, and right-aligns each component to three characters. The
    // name made from the value is written like a typed one, so it is an ordinary name once the
    // file is read again.
    EXPECT_EQ(Read(QStringLiteral("nova.txt")),
        dx::encoding::toCodePage(QStringLiteral(" 63   0   0 rudá\r\n  0   0  63 16711680\r\n"), "CP1250"));
    EXPECT_EQ(form.FileName(), Path(QStringLiteral("nova.txt")));
    EXPECT_FALSE(form.Modified());

    // Files that cannot be read or written are told and change nothing.
    EXPECT_FALSE(form.LoadFrom(Path(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(form.SaveTo(Path(QStringLiteral("no/such/folder.txt"))));
    EXPECT_EQ(form.FileName(), Path(QStringLiteral("nova.txt")));
    // One message for each of the two failures; the load and the save that worked before added
    // none.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 2u);
}

TEST_F(PaletteEditorTest, OkWithChangesAsksToSave)
{
    TFormColor form(TwoRows(), Path(QStringLiteral("PALETA.TXT")));
    int saves = 0;
    form.ChooseSaveFile = [&](const QString& start) {
        ++saves;
        return std::optional<QString>(start);
    };
    form.accept();  // nothing changed: no question
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    form.DG->item(0, 2)->setText(QStringLiteral("rudá"));
    ui.queueYesNo(true);
    form.accept();
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Paleta byla změněna - uložit?"));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(Read(QStringLiteral("PALETA.TXT")).contains("rud"));

    // The save cleared the modified state, so it takes a new edit to bring the question up again.
    // The one queued answer is used up by now.
    form.DG->item(0, 2)->setText(QStringLiteral("jiná"));
    form.accept();  // answered no: nothing written, closed with OK all the same
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The engine runs the editor on its palette; OK takes the rows back.
TEST_F(PaletteEditorTest, EngineRunsTheEditor)
{
    // The palette, its file name and the installed editor belong to the engine, not to a form, so
    // the test starts from known values and puts the palette and the editor back at the end.
    InitDefaultPalette();
    SetPaletteFileName(QString());
    const TPaletteEditor previous = SetPaletteEditor({});
    InstallPaletteEditor();
    // EditPalette() returns only after the dialog is closed, so the steps are queued first; the
    // zero timer fires once the dialog's event loop runs and the form is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* form = dynamic_cast<TFormColor*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // The row is selected first because a spin edit changes just the selected row. Entry 13
        // has green and blue 0 by default, hence (10, 0, 0) below.
        form->DG->setCurrentCell(13, 2);
        form->ed_R->setValue(10);
        form->DG->item(13, 2)->setText(QStringLiteral("skoro černá"));
        form->OKBtn->click();  // the question to save is answered no
    });
    EXPECT_TRUE(EditPalette());
    EXPECT_EQ(ColorIndexToColor(13), RGBToColor(10, 0, 0));
    EXPECT_EQ(EnginePalette()->Entry(13)->GetName(), QStringLiteral("skoro černá"));

    QTimer::singleShot(0, [] {
        auto* form = dynamic_cast<TFormColor*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Orig fills only the form's grid. Cancel then discards it, so the engine keeps the name
        // given in the first run.
        form->OrigBtn->click();
        form->CancelBtn->click();
    });
    EXPECT_FALSE(EditPalette());
    EXPECT_EQ(EnginePalette()->Entry(13)->GetName(), QStringLiteral("skoro černá"));
    SetPaletteEditor(previous);
    InitDefaultPalette();
}

// F1 asks for the help topic "TFormColor_" and the name of the control that
// has the focus, also from the parts Qt builds inside a control (the spin
// edits' line edits, the grid's viewport); the form stays open.
TEST_F(PaletteEditorTest, F1AsksForTheFocusedControlsTopic)
{
    TFormColor form(TwoRows(), QString());
    form.show();
    // A widget gets the keyboard focus only in the active window; before that focusWidget() could
    // be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        QWidget* control;
        const char* topic;
    };
    const Case cases[] = {
        {form.DG, "TFormColor_DG"},
        {form.DG->viewport(), "TFormColor_DG"},
        {form.ed_R, "TFormColor_ed_R"},
        {form.ed_B, "TFormColor_ed_B"},
        {form.OrigBtn, "TFormColor_OrigBtn"},
        {form.OKBtn, "TFormColor_OKBtn"},
        {form.ColorCount, "TFormColor_ColorCount"},
    };
    for (const Case& c : cases) {
        c.control->setFocus();
        // Emptied for each control, so the comparison with a one-entry list also catches a press
        // that asks twice, say from an inner widget and again from its parent.
        ui.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::ShowHelp), QStringList {QLatin1String(c.topic)});
        EXPECT_TRUE(form.isVisible()) << c.topic;
        EXPECT_FALSE(form.Modified()) << c.topic;
    }
}
