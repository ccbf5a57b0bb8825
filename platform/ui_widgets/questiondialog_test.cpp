/*
 * Drives the question box and the input box with clicks, keys and close requests, then checks the
 * flags, focus and label texts they leave. Where a test calls exec(), which blocks, it first hands
 * an action to onModal, whose timer fires inside that exec(). The other tests use show(), which
 * returns at once, or never open the box.
 */
#include "platform/ui_widgets/inputdialog.h"
#include "platform/ui_widgets/modal_test.h"
#include "platform/ui_widgets/questiondialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(TdotazF1, OpensWithHiddenAllButtonsAndTheFocusOnNe)
{
    TdotazF1 dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("dotazF1"));
    EXPECT_TRUE(dialog.font().bold());
    EXPECT_EQ(dialog.OKBtn()->text(), QStringLiteral("Ano"));
    EXPECT_EQ(dialog.CancelBtn()->text(), QStringLiteral("Ne"));
    EXPECT_EQ(dialog.ButAnoVsem()->text(), QStringLiteral("Ano všem"));
    EXPECT_EQ(dialog.ButNeVsem()->text(), QStringLiteral("Ne všem"));
    // The label starts with three blanks rather than empty, hence the trimming.
    EXPECT_EQ(dialog.Label3()->text().trimmed(), QString());

    // Both are set by hand, so that false after show() proves a reset and not just the initial
    // values.
    dialog.odpoved = true;
    dialog.vsem = true;
    dialog.show();
    // QApplication::focusWidget() reports a widget only while a window of the program is active,
    // so the focus check below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Showing resets the answer of a former run.
    EXPECT_FALSE(dialog.odpoved);
    EXPECT_FALSE(dialog.vsem);
    EXPECT_TRUE(dialog.OKBtn()->isVisible());
    EXPECT_TRUE(dialog.CancelBtn()->isVisible());
    EXPECT_FALSE(dialog.ButAnoVsem()->isVisible());
    EXPECT_FALSE(dialog.ButNeVsem()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.CancelBtn());
}

TEST(TdotazF1, EveryButtonSetsBothFieldsAndCloses)
{
    struct Case {
        // A pointer to the accessor, not to a button, because each round makes its own dialog and
        // the buttons do not exist yet when the table is built.
        QPushButton* (TdotazF1::*button)() const;
        bool odpoved;
        bool vsem;
    };
    const Case cases[] = {
        {&TdotazF1::OKBtn, true, false},
        {&TdotazF1::CancelBtn, false, false},
        {&TdotazF1::ButAnoVsem, true, true},
        {&TdotazF1::ButNeVsem, false, true},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so no flag set by the previous button can make this one
        // pass.
        TdotazF1 dialog;
        dialog.ButAnoVsem()->show();
        dialog.ButNeVsem()->show();
        dialog.show();
        QPushButton* button = (dialog.*c.button)();
        // No event loop is needed: click() runs the handler directly, and done() has hidden the
        // box by the time it returns.
        button->click();
        EXPECT_EQ(dialog.odpoved, c.odpoved) << button->text().toStdString();
        EXPECT_EQ(dialog.vsem, c.vsem) << button->text().toStdString();
        EXPECT_TRUE(dialog.answered());
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(TdotazF1, ClosedByTheFrameOrEscapeAnswersNoNotToAll)
{
    // The first round closes the box as its frame would, the second presses Escape.
    for (bool escape : {false, true}) {
        TdotazF1 dialog;
        dialog.ButAnoVsem()->show();
        dialog.ButNeVsem()->show();
        // Registered before exec(), which does not return until this action has closed the box.
        test::onModal([escape](QWidget* d) {
            if (escape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        dialog.exec();
        EXPECT_FALSE(dialog.odpoved) << escape;
        EXPECT_FALSE(dialog.vsem) << escape;
        // This is what separates a closed box from a click on "Ne", which leaves the same two
        // flags false but counts as answered.
        EXPECT_FALSE(dialog.answered()) << escape;
    }
}

TEST(TdotazF1, TextLinesGoToTheThreeLabels)
{
    const struct {
        const char* text;
        const char* label1;
        const char* label2;
        const char* label3;
    } cases[] = {
        {"Jedna", "Jedna", "", ""},
        {"a\nb\nc", "a", "b", "c"},
        // Lines past the third stay in the last label.
        {"a\nb\nc\nd", "a", "b", "c\nd"},
    };
    // One dialog serves all cases in turn, so each text must fully replace the one before. The
    // first case also shows that the blanks in the third label give way to an empty text.
    TdotazF1 dialog;
    for (const auto& c : cases) {
        dialog.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.Label1()->text(), QString::fromUtf8(c.label1)) << c.text;
        EXPECT_EQ(dialog.Label2()->text(), QString::fromUtf8(c.label2)) << c.text;
        EXPECT_EQ(dialog.Label3()->text(), QString::fromUtf8(c.label3)) << c.text;
    }
}

TEST(TFdotazZad, ApplyAndCancelSetTheAnswer)
{
    TFdotazZad dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FdotazZad"));
    EXPECT_EQ(dialog.Edit1()->text(), QStringLiteral("Edit1"));
    EXPECT_EQ(dialog.Edit2()->text(), QStringLiteral("Edit1"));
    EXPECT_EQ(dialog.OKBtn()->text(), QStringLiteral("Aplikuj"));
    EXPECT_EQ(dialog.CancelBtn()->text(), QStringLiteral("Storno"));
    EXPECT_EQ(dialog.ComboBox1, nullptr);
    EXPECT_EQ(dialog.ComboBox2, nullptr);

    test::onModal([](QWidget* d) {
        auto* input = static_cast<TFdotazZad*>(d);
        // Asks the dialog for its own focus child, which does not depend on the window being
        // active as QApplication::focusWidget() does.
        EXPECT_EQ(input->focusWidget(), input->CancelBtn());
        EXPECT_FALSE(input->CheckBox1()->isVisible());
        input->Edit1()->setText(QStringLiteral("Lesní úsek"));
        input->OKBtn()->click();
    });
    dialog.exec();
    EXPECT_TRUE(dialog.odpoved);
    // Closing only hides the box; the object lives on the stack, so its fields can still be read.
    EXPECT_EQ(dialog.Edit1()->text(), QStringLiteral("Lesní úsek"));

    // Opened again, the former answer is gone; "Storno" and the frame say no.
    test::onModal([](QWidget* d) {
        // The flag was true after the first run of this same object, so false here comes from the
        // reset in showEvent.
        EXPECT_FALSE(static_cast<TFdotazZad*>(d)->odpoved);
        static_cast<TFdotazZad*>(d)->CancelBtn()->click();
    });
    dialog.exec();
    EXPECT_FALSE(dialog.odpoved);
    test::onModal([](QWidget* d) { d->close(); });
    dialog.exec();
    EXPECT_FALSE(dialog.odpoved);
}
