/*
 * Checks the form's texts, its untouched values, the result flag for each way of leaving, and what
 * the percentage fields accept from the keyboard. The runs are modal, so each action is registered
 * before exec and carried out while the form is open.
 */
#include "gui/dialogs/fellingdialog.h"

#include "platform/ui_widgets/modal_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using dx::ui::test::onModal;

TEST(TFVypMaj, CaptionsAndDefaults)
{
    TFVypMaj dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Způsob výpočtu maximální těžby majitele"));
    EXPECT_EQ(dialog.Label1()->text(), QStringLiteral("Navýšit těžbu předmýtní o"));
    EXPECT_EQ(dialog.Label2()->text(), QStringLiteral("Navýšit těžbu mýtní o "));
    EXPECT_EQ(dialog.Label3()->text(), QStringLiteral("Navýšit těžbu celkem o "));
    EXPECT_EQ(dialog.OKBtn()->text(), QStringLiteral("Provést"));
    EXPECT_EQ(dialog.CancelBtn()->text(), QStringLiteral("Opustit"));
}

TEST(TFVypMaj, AcceptedWithoutEditsGivesZeroPercentEverywhere)
{
    TFVypMaj dialog;
    onModal([](QWidget* d) { static_cast<TFVypMaj*>(d)->OKBtn()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.vybrano);
    for (QLineEdit* edit : {dialog.EdPredm(), dialog.EdMytni(), dialog.EdCelk()}) {
        bool ok = false;
        // A failed conversion also returns 0, so the value alone would not tell an untouched "0"
        // from an empty field; ok does.
        EXPECT_EQ(edit->text().toInt(&ok), 0) << edit->objectName().toStdString();
        EXPECT_TRUE(ok);
    }
}

TEST(TFVypMaj, OnlyProvestSelects)
{
    // A former "Provést" does not carry over: every run starts unselected.
    const struct {
        const char* how;
        // The lambdas capture nothing and therefore convert to plain function pointers.
        void (*leave)(TFVypMaj*);
    } cases[] = {
        {"Opustit", [](TFVypMaj* d) { d->CancelBtn()->click(); }},
        {"frame", [](TFVypMaj* d) { d->close(); }},
        {"Escape", [](TFVypMaj* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        TFVypMaj dialog;
        // The first run ends with the confirming button, so the second starts with the flag still
        // true and can show that it gets cleared.
        onModal([](QWidget* d) { static_cast<TFVypMaj*>(d)->OKBtn()->click(); });
        dialog.exec();
        ASSERT_TRUE(dialog.vybrano);
        onModal([&c](QWidget* d) {
            auto* felling = static_cast<TFVypMaj*>(d);
            EXPECT_FALSE(felling->vybrano);
            c.leave(felling);
        });
        dialog.exec();
        EXPECT_FALSE(dialog.vybrano) << c.how;
    }
}

TEST(TFVypMaj, PercentagesTakeWholeNumbersOnly)
{
    TFVypMaj dialog;
    dialog.show();
    // Focus takes effect only in an active window, so the test waits before focusing the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* edit = dialog.EdPredm();
    edit->setFocus();
    // The field starts with "0"; with it selected, the first digit replaces it and the result is
    // "15", not "015".
    edit->selectAll();
    // The validator refuses "x" and the comma one key at a time, while 1 and 5 get through.
    QTest::keyClicks(edit, QStringLiteral("1x5,"));
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
}
