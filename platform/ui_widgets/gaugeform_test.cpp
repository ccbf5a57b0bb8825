/*
 * Checks the progress window's range handling, its hold on the wait cursor, its delayed deletion
 * and the answer of its confirmation box. The override cursor is shared by the whole application,
 * so the cursor tests first make sure that none is set and end by checking that none is left.
 */
#include "platform/ui_widgets/gaugeform.h"
#include "platform/ui_widgets/modal_test.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(TF_gaugeForm, ProgressIsIgnoredWhileTheMaximumIsZero)
{
    TF_gaugeForm form;
    EXPECT_EQ(form.objectName(), QStringLiteral("F_gaugeForm"));
    EXPECT_EQ(form.MaxValue(), 100);
    form.setProgress(30);
    EXPECT_EQ(form.Progress(), 30);

    form.setMaxValue(0);
    // Read after the maximum has changed, because that change can itself reset the bar's position.
    const int before = form.Progress();
    form.setProgress(5);
    EXPECT_EQ(form.Progress(), before);

    form.setMaxValue(50);
    form.setProgress(20);
    EXPECT_EQ(form.Progress(), 20);
    // Past the end the bar stays full.
    form.setProgress(80);
    EXPECT_EQ(form.Progress(), 50);
}

TEST(TF_gaugeForm, ShowingSetsTheHourglassAndClosingRestoresItAndFreesTheForm)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Created with new because closing deletes it; the QPointer turns null at that moment, which
    // the end of the test relies on.
    QPointer<TF_gaugeForm> form = new TF_gaugeForm;
    EXPECT_FALSE(form->DoCloseQuery());
    form->show();
    // If this second show pushed the cursor again, the single restore on closing would leave one
    // behind and the null check after close() would fail.
    form->show();  // once only
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    EXPECT_TRUE(form->close());
    EXPECT_TRUE(form->DoCloseQuery());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(form);  // freed later, from the event loop
    // No event loop runs in the test, so the posted deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST(TF_gaugeForm, DestroyingAShownFormRestoresTheCursor)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // Lives on the stack and is never closed, so the destructor alone has to restore the
        // cursor.
        TF_gaugeForm form;
        form.show();
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Nothing is left to be freed twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TF_gaugeForm, RealyCloseIsTrueOnlyForOk)
{
    TF_gaugeForm form;
    for (bool ok : {true, false}) {
        QString shown;
        // The handler has to be in place first, because RealyClose does not return until the box
        // is closed, and the click in the handler is what closes it.
        test::onModal([&](QWidget* d) {
            // The cast holds because the modal window RealyClose opens is a QMessageBox.
            auto* box = static_cast<QMessageBox*>(d);
            shown = box->text();
            EXPECT_NE(box->button(QMessageBox::Cancel), nullptr);
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(form.RealyClose(QStringLiteral("Přerušit výpočet?")), ok);
        EXPECT_EQ(shown, QStringLiteral("Přerušit výpočet?"));
    }
}
