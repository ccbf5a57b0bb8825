// The text and point dialogs in their windows: what the tool was told is
// shown, what the person types and picks comes back, and each button ends
// the run with its answer.
#include "gis/window/editdialogs.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/wcsworld.h"
#include "gis/notes/notes.h"
#include "gis/render/registration.h"
#include "gis/render/symbols/textstyles.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/noteeditor.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/registration.h"
#include "gis/window/graphicwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own main tool and a world made by it. The tests put their dialogs into that
// world's work place and run them through Run, which acts as the person at the window.
class EditDialogWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest calls SetUp before every test, so these registrations and installations are
        // repeated within one process and have to bear that.
        RegisterCoreClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterControlClasses();
        RegisterExchangeClasses();
        RegisterEditToolClasses();
        InstallGraphicWindows();
        InstallScriptForms();
        main = new TMainTool();
        world = main->CreateWorld();
    }
    void TearDown() override
    {
        // Queued messages are worked off while the world still exists, as one of them may concern
        // an element in it.
        DrainEngineMessages();
        delete world;
    }
    // Runs the dialog while the person does what the step says in its
    // window.
    void Run(TKavraDialog* dialog, const std::function<void(QDialog*)>& step)
    {
        bool done = false;
        // DoIt does not return while the window is open, so the step is queued beforehand; the
        // zero timer fires once the dialog's own event loop runs. Each step therefore has to end
        // with a click that closes the window.
        QTimer::singleShot(0, [&] {
            auto* window = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda, not the test. Then done stays false and the
            // check after DoIt reports that the step never ran.
            ASSERT_NE(window, nullptr);
            step(window);
            done = true;
        });
        dialog->DoIt();
        EXPECT_TRUE(done);
    }
    template <class W> static W* Child(QDialog* window, const char* name)
    {
        // findChild matches both type and object name, so a widget of the right name but another
        // class also gives null. The EXPECT records the failure without stopping, hence the
        // callers' own null checks.
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TMainTool* main = nullptr;
    TWorld* world = nullptr;
};

TEST_F(EditDialogWindows, TheTextDialogGivesTheTypedTextTheChosenStyleAndItsButtonsAnswers)
{
    auto* dialog = new TSimpleTextDialog();
    world->WorkPlace()->AddElement(dialog);
    TTextStyles styles;
    // Each section is one style: NAZEV gives its name and DRUH its number. The combo joins them as
    // number and name, so the first section reads "5 Popis".
    styles.Load("[STYL]\nNAZEV=Popis\nDRUH=5\n[END]\n[STYL]\nNAZEV=Kota\nDRUH=9\n[END]\n");
    dialog->SetStyly(styles);
    // The style is picked by its number, not by its place in the list: 9 selects the second entry,
    // "9 Kota".
    dialog->SetStyl(9);
    dialog->SetPropertyStringByName(QStringLiteral("Text"), QStringLiteral("12a"));
    dialog->SetPropertyStringByName(QStringLiteral("New"), QStringLiteral("True"));
    Run(dialog, [&](QDialog* window) {
        auto* edit = Child<QLineEdit>(window, "Edit");
        auto* combo = Child<QComboBox>(window, "ed_Styl");
        ASSERT_TRUE(edit && combo);
        EXPECT_EQ(edit->text(), QStringLiteral("12a"));
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("5 Popis"));
        EXPECT_EQ(combo->currentText(), QStringLiteral("9 Kota"));
        // A new text cannot be turned, copied or deleted yet, so these buttons are there but
        // disabled.
        for (const char* name : {"b_Turn", "b_Copy", "b_Delete"}) {
            if (auto* b = Child<QPushButton>(window, name)) {
                EXPECT_FALSE(b->isEnabled()) << name;
            }
        }
        edit->setText(QStringLiteral("12b"));
        // Index 0 is "5 Popis", so Styl() has to change from 9 to 5 once OK ends the run.
        combo->setCurrentIndex(0);
        Child<QPushButton>(window, "b_OK")->click();
    });
    EXPECT_EQ(dialog->Result, tdrOK);
    EXPECT_EQ(dialog->GetPropertyStringByName(QStringLiteral("Text")), QStringLiteral("12b"));
    EXPECT_EQ(dialog->Styl(), 5);

    // From here the text counts as an existing one. This has to enable the three buttons, because
    // click() on a disabled button does nothing and the run would not end.
    dialog->SetNew(false);
    // The same dialog object runs once for each pair, so Result must be set anew by every run and
    // not keep the previous answer.
    for (const auto& [name, result] : {std::pair {"b_Turn", tdrTurn}, std::pair {"b_Copy", tdrCopy},
             std::pair {"b_Delete", tdrDelete}, std::pair {"b_Storno", tdrStorno}}) {
        Run(dialog, [&](QDialog* window) {
            if (auto* b = Child<QPushButton>(window, name)) {
                b->click();
            }
        });
        EXPECT_EQ(dialog->Result, result) << name;
    }
}

TEST_F(EditDialogWindows, ThePointDialogShowsAndTakesTheValueAndEnablesTheAngleOnRequest)
{
    auto* dialog = new TSimplePointDialog();
    world->WorkPlace()->AddElement(dialog);
    // ValueName says which property of the input the spin box edits. With "Cislo" the box starts
    // at the point's 3, and the 7 entered is written back to point.Cislo on OK.
    dialog->SetPropertyStringByName(QStringLiteral("ValueName"), QStringLiteral("Cislo"));
    dialog->SetPropertyStringByName(QStringLiteral("ValueCaption"), QStringLiteral("Věk:"));
    // The limit is passed as text and becomes the spin box's maximum. The 7 set below stays under
    // 9, so QSpinBox does not clamp it.
    dialog->SetPropertyStringByName(QStringLiteral("MaxValue"), QStringLiteral("9"));
    TOrvikPointElement point;
    point.SetGeometry(new TPointElement());
    point.Cislo = 3;
    dialog->SetInput(&point);
    Run(dialog, [&](QDialog* window) {
        auto* value = Child<QSpinBox>(window, "ed_Value");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->value(), 3);
        EXPECT_EQ(value->maximum(), 9);
        // AllowAngleChange has not been set yet, so the angle button starts disabled.
        EXPECT_FALSE(Child<QPushButton>(window, "b_Angle")->isEnabled());
        value->setValue(7);
        Child<QPushButton>(window, "b_OK")->click();
    });
    EXPECT_EQ(dialog->Result, pdrOK);
    EXPECT_EQ(point.Cislo, 7);

    dialog->SetPropertyStringByName(QStringLiteral("AllowAngleChange"), QStringLiteral("True"));
    Run(dialog, [&](QDialog* window) { Child<QPushButton>(window, "b_Angle")->click(); });
    EXPECT_EQ(dialog->Result, pdrAngle);
    // Choosing the angle leaves a mark on the dialog besides its Result.
    EXPECT_TRUE(dialog->AngleCHange);
    Run(dialog, [&](QDialog* window) { Child<QPushButton>(window, "b_Delete")->click(); });
    EXPECT_EQ(dialog->Result, pdrDelete);
    EXPECT_EQ(point.Cislo, 7);
    // The point lives on the stack and is gone when the test body ends, while the dialog stays in
    // the world until TearDown. It must not keep the pointer.
    dialog->SetInput(nullptr);
}

// The note's window edits the note's text; "Smazat Poznámku" answers 3 and
// is offered only for a note that is stored already.
TEST_F(EditDialogWindows, TheNoteWindowEditsTheTextAndDeletesOnlyAStoredNote)
{
    auto* dialog = new TGis_NoteDialog();
    world->WorkPlace()->AddElement(dialog);
    auto* note = new Tgis_Note();
    note->Text = QStringLiteral("buk");
    world->WorkPlace()->AddElement(note);
    dialog->SetInput(note);
    // NewObject marks the note as not yet stored, which is what disables the delete button in the
    // first run.
    dialog->NewObject = true;
    Run(dialog, [&](QDialog* window) {
        auto* memo = Child<QPlainTextEdit>(window, "Memo");
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("buk"));
        EXPECT_FALSE(Child<QPushButton>(window, "b_DeleteNote")->isEnabled());
        memo->setPlainText(QStringLiteral("buk a jedle"));
        Child<QPushButton>(window, "b_OK")->click();
    });
    EXPECT_EQ(dialog->Result, 1);
    EXPECT_EQ(note->Text, QStringLiteral("buk a jedle"));
    // The same note now counts as stored, so the second run finds the delete button enabled.
    dialog->NewObject = false;
    Run(dialog, [&](QDialog* window) {
        auto* b = Child<QPushButton>(window, "b_DeleteNote");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isEnabled());
        b->click();
    });
    EXPECT_EQ(dialog->Result, 3);
    dialog->SetInput(nullptr);
}

}  // namespace
