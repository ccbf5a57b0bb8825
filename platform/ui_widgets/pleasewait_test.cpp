/*
 * Checks the texts, fonts and close guard of the please-wait window, with a scripted service
 * giving the answers. Each answer is queued before the step that may need it, and the questions
 * asked are read back afterwards.
 */
#include "platform/ui_widgets/pleasewait.h"

#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(TFSpPracuj, CaptionAndTexts)
{
    TFSpPracuj window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Upozornění"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.Label1()->text(), QStringLiteral("Prosím o trpělivost, pracuji."));
    EXPECT_TRUE(window.Label1()->font().bold());
    // pixelSize() gives -1 for a font sized in points, so this also checks the unit.
    EXPECT_EQ(window.Label1()->font().pixelSize(), 16);
    EXPECT_EQ(
        window.Label2()->text(), QStringLiteral("Nic nedělějte, nepohybujte s myší, nemačkejte klávesy"));
    EXPECT_FALSE(window.Label2()->font().bold());
    EXPECT_EQ(window.Label2()->font().pixelSize(), 11);
}

TEST(TFSpPracuj, ClosingByHandAsksAndOnlyAYesHidesIt)
{
    HeadlessUi headless;
    ScopedUi installed(headless);
    TFSpPracuj window;
    window.show();

    // The answer has to wait in the queue before close(), because closeEvent asks before close()
    // returns.
    headless.queueYesNo(false);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // "Ano všem" is a yes too.
    headless.queueAnswer(Answer::YesToAll);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());

    const QStringList asked = headless.texts(Interaction::Kind::AskTwoButton);
    // One question for each of the two closes; the assertion stops the test before asked[0] could
    // read an empty list.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0],
        QStringLiteral("Není doporučeno přímo rušit okno \"Prosím o trpělivost\", předtim než zmizí samo.\n"
                       "Pokud nezmizí, je dobré zavolat horkou linku. Chcete přesto zrušit okno ?"));
    // Escape is no way round the question.
    window.show();
    // A plain QWidget does not close on Escape as QDialog does. The queued no would keep the
    // window open even if the key led to the question.
    headless.queueYesNo(false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escape);
    EXPECT_TRUE(window.isVisible());
}
