/*
 * Drives the question boxes, input dialog, please-wait window, progress window, wait cursor and
 * help lookup with real Qt widgets and checks what each user action leads to. Calls such as
 * askFourButton do not return until their dialog ends, so a test first hands onModal a callback
 * and then makes the call; the callback reads the open dialog and ends it by a click, a key or
 * close(). What it saw is kept in locals and mostly checked after the call returns. The
 * please-wait and progress windows are reached through WidgetsUi's accessors instead. The override
 * cursor and the font substitutes belong to the whole process, so a leftover from one test can
 * show in the next.
 */
#include "platform/ui_widgets/anonedialog.h"
#include "platform/ui_widgets/gaugeform.h"
#include "platform/ui_widgets/modal_test.h"
#include "platform/ui_widgets/pleasewait.h"
#include "platform/ui_widgets/questiondialog.h"
#include "platform/ui_widgets/widgetsui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace dx::ui;

using dx::ui::test::buttonWithText;
using dx::ui::test::onModal;

TEST(TAnoNeDialog, LayoutCaptionAndMemo)
{
    TAnoNeDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(dialog.size(), QSize(310, 175));
    // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

    QPlainTextEdit* memo = dialog.Memo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(memo->font().bold());
    // The memo's background must match the button colour, so that the read-only text looks like
    // part of the dialog rather than an edit field.
    EXPECT_EQ(memo->palette().color(QPalette::Base), memo->palette().color(QPalette::Button));
    EXPECT_EQ(memo->document()->blockCount(), 1);
    EXPECT_EQ(memo->toPlainText(), QString());

    // setText appends a line instead of replacing the text. An empty document already has one
    // block, so two calls give three lines, the first of them empty.
    dialog.setText(QStringLiteral("Uložit změny?"));
    dialog.setText(QStringLiteral("Druhý řádek"));
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')),
        QStringList({QString(), QStringLiteral("Uložit změny?"), QStringLiteral("Druhý řádek")}));

    EXPECT_EQ(dialog.BitBtn1()->objectName(), QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialog.BitBtn1()->text(), QStringLiteral("&Ano"));
    EXPECT_EQ(dialog.BitBtn2()->objectName(), QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialog.BitBtn2()->text(), QStringLiteral("&Ne"));
    // The object name is part of the contract: a test below finds the "Ne" button by the name
    // "BitBtn2" alone.
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1")), dialog.BitBtn1());
}

// The dialog ends with its own codes, 6 for "Ano" and 7 for "Ne", not with QDialog's Accepted (1)
// and Rejected (0). Code that compares the result of exec() with QDialog::Accepted would therefore
// miss a yes.
TEST(TAnoNeDialog, ButtonsEndWithTheirResults)
{
    {
        TAnoNeDialog dialog;
        QPoint shownCentre;
        onModal([&](QWidget* w) {
            // The position has to be read while the dialog is open, before the click ends exec().
            shownCentre = w->frameGeometry().center();
            static_cast<TAnoNeDialog*>(w)->BitBtn2()->click();
        });
        EXPECT_EQ(dialog.exec(), 7);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // QRect::center() rounds to whole pixels, so the two centres may differ slightly; the sum
        // of the horizontal and vertical distance may be at most 2.
        EXPECT_LE((shownCentre - screenCentre).manhattanLength(), 2);
    }
    {
        TAnoNeDialog dialog;
        // The click sets the result even though exec() was not called, so this check needs no
        // modal loop.
        dialog.BitBtn1()->click();
        EXPECT_EQ(dialog.result(), 6);
    }
}

TEST(WidgetsUi, AskAnoNeIsTrueOnlyForAno)
{
    WidgetsUi w;
    onModal([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); });
    EXPECT_FALSE(w.askAnoNe(QStringLiteral("Smazat?")));
    onModal([](QWidget* d) {
        auto* dialog = static_cast<TAnoNeDialog*>(d);
        // The memo starts with an empty line before the question, hence endsWith and not a
        // comparison of the whole text.
        EXPECT_TRUE(dialog->Memo()->toPlainText().endsWith(QStringLiteral("Smazat?")));
        dialog->BitBtn1()->click();
    });
    EXPECT_TRUE(w.askAnoNe(QStringLiteral("Smazat?")));
    // Closed without a button: not a yes.
    onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_FALSE(w.askAnoNe(QStringLiteral("Smazat?")));
}

// Runs one question per button. Only the "Storno" row passes allowCancel = true, so the same table
// also proves that the cancel button appears on request and stays away otherwise.
TEST(WidgetsUi, FourButtonQuestionMapsEveryButton)
{
    struct Case {
        const char* button;
        bool allowCancel;
        Answer expected;
    };
    const Case cases[] = {
        {"Ano", false, Answer::Yes},
        {"Ne", false, Answer::No},
        {"Ano všem", false, Answer::YesToAll},
        {"Ne všem", false, Answer::NoToAll},
        {"Storno", true, Answer::Cancel},
    };
    WidgetsUi w;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.button);
        bool hadCancel = false;
        onModal([&](QWidget* d) {
            QPushButton* storno = buttonWithText(d, QStringLiteral("Storno"));
            // A missing button and a hidden one both count as "no cancel offered". This is read
            // before the click, because closing the dialog hides its buttons as well.
            hadCancel = storno && storno->isVisible();
            QPushButton* b = buttonWithText(d, text);
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(w.askFourButton(QStringLiteral("Přepsat?"), c.allowCancel), c.expected) << c.button;
        EXPECT_EQ(hadCancel, c.allowCancel);
    }
}

// These three calls use Qt's stock QMessageBox and QInputDialog, which is why the callbacks can
// cast to those types and press standard buttons.
TEST(WidgetsUi, YesNoMessageAndInput)
{
    WidgetsUi w;
    onModal([](QWidget* d) { static_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(w.askYesNo(QStringLiteral("Pokračovat?"), QStringLiteral("Dotaz")));

    QString shownText;
    onModal([&](QWidget* d) {
        auto* box = static_cast<QMessageBox*>(d);
        shownText = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Pozor"));
        box->button(QMessageBox::Ok)->click();
    });
    w.message(QStringLiteral("Soubor chybí"), MessageKind::Warning, QStringLiteral("Pozor"));
    EXPECT_EQ(shownText, QStringLiteral("Soubor chybí"));

    onModal([](QWidget* d) {
        auto* input = static_cast<QInputDialog*>(d);
        EXPECT_EQ(input->textValue(), QStringLiteral("výchozí"));
        input->setTextValue(QStringLiteral("nové"));
        input->accept();
    });
    EXPECT_EQ(w.inputText(QStringLiteral("Název"), QStringLiteral("Zadejte"), QStringLiteral("výchozí")),
        std::optional<QString>(QStringLiteral("nové")));
    onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    // A rejected dialog gives nullopt, which callers can tell apart from an empty string that the
    // user confirmed.
    EXPECT_EQ(w.inputText(QStringLiteral("Název"), QStringLiteral("Zadejte")), std::nullopt);
}

TEST(WidgetsUi, ASecretInputIsHiddenWhileTyped)
{
    WidgetsUi w;
    for (const bool secret : {false, true}) {
        // NoEcho is neither of the two modes expected below, so a callback that did not run cannot
        // pass for a correct result.
        QLineEdit::EchoMode mode = QLineEdit::NoEcho;
        QString shown;
        onModal([&](QWidget* d) {
            auto* input = static_cast<QInputDialog*>(d);
            mode = input->textEchoMode();
            auto* edit = input->findChild<QLineEdit*>();
            if (edit) {
                // The text goes into the line edit itself, because displayText() shows what the
                // user would see: the plain text in normal mode, mask characters in password mode.
                // The value returned by inputText must be the plain text in both.
                edit->setText(QStringLiteral("tajne"));
                shown = edit->displayText();
            }
            input->accept();
        });
        EXPECT_EQ(w.inputText(QStringLiteral("dx@lhp"), QStringLiteral("PASSWORD :"), QString(), secret),
            std::optional<QString>(QStringLiteral("tajne")))
            << secret;
        EXPECT_EQ(mode, secret ? QLineEdit::Password : QLineEdit::Normal) << secret;
        EXPECT_EQ(shown.contains(QStringLiteral("tajne")), !secret) << secret;
    }
}

// The nesting depth runs 0, 0, 1, 2, 1, 0, 0 through the calls below. The cursor must be present
// while the depth is above zero and gone once it is back at zero.
TEST(WidgetsUi, WaitCursorNestsAndUnmatchedOffIsIgnored)
{
    WidgetsUi w;
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // An unmatched "off" must not push the depth below zero. At -1, the two "on" calls would reach
    // only 1, and the first "off" after them would already remove the cursor.
    w.setWaitCursor(false);
    w.setWaitCursor(true);
    w.setWaitCursor(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.setWaitCursor(false);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    w.setWaitCursor(false);
    w.setWaitCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WidgetsUi, FourButtonQuestionIsTheProgramsQuestionBox)
{
    WidgetsUi w;
    QStringList lines;
    QString title;
    bool allShown = false;
    onModal([&](QWidget* d) {
        auto* dialog = dynamic_cast<TdotazF1*>(d);
        ASSERT_NE(dialog, nullptr);
        // The question is split at its line breaks into the labels: "Etaž 1\nZměnit?" fills Label1
        // and Label2 and leaves Label3 empty.
        lines = {dialog->Label1()->text(), dialog->Label2()->text(), dialog->Label3()->text()};
        title = dialog->windowTitle();
        // isVisible() has to be asked while the box is open; after the click it would be false for
        // both buttons.
        allShown = dialog->ButAnoVsem()->isVisible() && dialog->ButNeVsem()->isVisible();
        dialog->OKBtn()->click();
    });
    EXPECT_EQ(w.askFourButton(QStringLiteral("Etaž 1\nZměnit?"), false, QStringLiteral("Dotaz na změnu")),
        Answer::Yes);
    EXPECT_EQ(lines, QStringList({QStringLiteral("Etaž 1"), QStringLiteral("Změnit?"), QString()}));
    EXPECT_EQ(title, QStringLiteral("Dotaz na změnu"));
    EXPECT_TRUE(allShown);
}

TEST(WidgetsUi, FourButtonQuestionClosedWithoutAButton)
{
    // Without a cancel button the box's own answer stands: no, not to all;
    // with one, leaving the box cancels.
    const struct {
        bool allowCancel;
        Answer expected;
    } cases[] = {{false, Answer::No}, {true, Answer::Cancel}};
    WidgetsUi w;
    // Both ways of leaving without a button, closing the window and pressing Escape, must give the
    // same answer, so each case asks the question twice.
    for (const auto& c : cases) {
        onModal([](QWidget* d) { d->close(); });
        EXPECT_EQ(w.askFourButton(QStringLiteral("Přepsat?"), c.allowCancel), c.expected) << c.allowCancel;
        onModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        EXPECT_EQ(w.askFourButton(QStringLiteral("Přepsat?"), c.allowCancel), c.expected) << c.allowCancel;
    }
}

TEST(WidgetsUi, TwoButtonQuestionShowsOnlyAnoAndNe)
{
    WidgetsUi w;
    bool onlyTwo = false;
    onModal([&](QWidget* d) {
        auto* dialog = dynamic_cast<TdotazF1*>(d);
        ASSERT_NE(dialog, nullptr);
        // The two-, three- and four-button questions share the TdotazF1 box and differ in the
        // buttons shown, so the test looks at visibility. CancelBtn is the "Ne" button here; the
        // one that cancels is ButStorno.
        onlyTwo = dialog->OKBtn()->isVisible() && dialog->CancelBtn()->isVisible()
            && !dialog->ButAnoVsem()->isVisible() && !dialog->ButNeVsem()->isVisible()
            && !dialog->ButStorno()->isVisible();
        dialog->OKBtn()->click();
    });
    EXPECT_TRUE(w.askTwoButton(QStringLiteral("Zrušit?")));
    EXPECT_TRUE(onlyTwo);
    // Enter alone answers the focused "Ne".
    onModal([](QWidget* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Return); });
    EXPECT_FALSE(w.askTwoButton(QStringLiteral("Zrušit?")));
    onModal([](QWidget* d) { d->close(); });
    EXPECT_FALSE(w.askTwoButton(QStringLiteral("Zrušit?")));
}

// Unlike the four-button question without a cancel button, where leaving the box means no, leaving
// this box means Cancel. A caller asking whether to quit can thus tell "Ne" from a user who backed
// out.
TEST(WidgetsUi, YesNoCancelQuestionShowsAnoNeAndStornoAndMapsEachWayOut)
{
    const struct {
        const char* way;
        Answer expected;
    } cases[] = {
        {"Ano", Answer::Yes},
        {"Ne", Answer::No},
        {"Storno", Answer::Cancel},
        {"close", Answer::Cancel},
        {"Escape", Answer::Cancel},
    };
    WidgetsUi w;
    for (const auto& c : cases) {
        const QString way = QString::fromUtf8(c.way);
        bool threeButtons = false;
        QString title;
        onModal([&](QWidget* d) {
            auto* dialog = dynamic_cast<TdotazF1*>(d);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            threeButtons = dialog->OKBtn()->isVisible() && dialog->CancelBtn()->isVisible()
                && dialog->ButStorno()->isVisible() && !dialog->ButAnoVsem()->isVisible()
                && !dialog->ButNeVsem()->isVisible();
            // "close" and "Escape" are ways of leaving the box, not button texts, so they are
            // sorted out before the search by text.
            if (way == QLatin1String("close"))
                d->close();
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                buttonWithText(d, way)->click();
        });
        EXPECT_EQ(w.askYesNoCancel(QStringLiteral("Opravdu ukončit aplikaci ?"), QStringLiteral("Konec")),
            c.expected)
            << c.way;
        EXPECT_TRUE(threeButtons) << c.way;
        EXPECT_EQ(title, QStringLiteral("Konec"));
    }
}

TEST(WidgetsUi, PleaseWaitWindowIsOneNonModalWindowOnTop)
{
    WidgetsUi w;
    // Showing the window returns at once instead of waiting for the user, so the test can inspect
    // it directly. It must not be modal, or it would block the rest of the program's windows.
    w.pleaseWait(TFSpPracuj::DefaultText());
    TFSpPracuj* window = w.pleaseWaitWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    w.pleaseWait(QStringLiteral("Načítám data"));
    EXPECT_EQ(w.pleaseWaitWindow(), window);  // still the one window
    EXPECT_EQ(window->Label1()->text(), QStringLiteral("Načítám data"));
    // An empty text is the signal that the wait is over: it removes the window, and the accessor
    // returns null from then on.
    w.pleaseWait(QString());
    EXPECT_EQ(w.pleaseWaitWindow(), nullptr);
}

TEST(WidgetsUi, ClosingThePleaseWaitWindowAsksInTheQuestionBox)
{
    WidgetsUi w;
    ScopedUi installed(w);
    w.pleaseWait(TFSpPracuj::DefaultText());
    // A QPointer turns null when its object is destroyed. That lets the test tell a window that is
    // merely hidden from one that was freed, which a plain pointer could not.
    QPointer<TFSpPracuj> window = w.pleaseWaitWindow();
    ASSERT_TRUE(window);

    QString asked;
    onModal([&](QWidget* d) {
        auto* dialog = dynamic_cast<TdotazF1*>(d);
        ASSERT_NE(dialog, nullptr);
        asked = dialog->Label1()->text() + QLatin1Char('|') + dialog->Label2()->text();
        dialog->CancelBtn()->click();
    });
    // close() does not return until the question it raises has been answered. Answering no refuses
    // the close, so the window must still be visible on the next line.
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(asked,
        QStringLiteral("Není doporučeno přímo rušit okno \"Prosím o trpělivost\", předtim než zmizí samo.|"
                       "Pokud nezmizí, je dobré zavolat horkou linku. Chcete přesto zrušit okno ?"));

    onModal([](QWidget* d) { static_cast<TdotazF1*>(d)->OKBtn()->click(); });
    window->close();
    ASSERT_TRUE(window);  // hidden, not freed
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(w.pleaseWaitWindow(), window.data());
    // The command that showed it frees it.
    w.pleaseWait(QString());
    EXPECT_FALSE(window);
}

TEST(WidgetsUi, ProgressGoesToTheProgressForm)
{
    WidgetsUi w;
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Starting a progress also turns on the wait cursor, and progressEnd turns it off again; the
    // check before this line makes sure the cursor seen later comes from this call.
    w.progressStart(QStringLiteral("Import"), 0, 20);
    TF_gaugeForm* form = w.progressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(form->MaxValue(), 20);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    w.progressPosition(20);
    w.progressText(QStringLiteral("hotovo 100%"));
    // Reaching the maximum must not close or reset the form by itself.
    ASSERT_NE(w.progressForm(), nullptr);
    EXPECT_EQ(form->Progress(), 20);
    // The text of progressText replaces the bar's own label as given; the "100%" in it is not
    // computed from position and maximum.
    EXPECT_EQ(form->ProgressBar()->text(), QStringLiteral("hotovo 100%"));
    w.progressMaximum(40);
    EXPECT_EQ(form->MaxValue(), 40);
    w.progressEnd();
    EXPECT_EQ(w.progressForm(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    w.progressPosition(3);  // after the end: harmless
}

// The user may close the progress window while the task is still running. The task knows nothing
// of it and goes on calling progressPosition, progressText and progressEnd, so these must cope
// with a form that no longer exists.
TEST(WidgetsUi, ProgressFormClosedByTheUserIsForgotten)
{
    WidgetsUi w;
    w.progressStart(QStringLiteral("Import"), 0, 10);
    QPointer<TF_gaugeForm> form = w.progressForm();
    ASSERT_TRUE(form);
    form->close();
    EXPECT_TRUE(form->DoCloseQuery());
    // The cursor is restored as soon as the window is closed, before the form is freed and before
    // the task calls progressEnd.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The form frees itself from the event loop; the task keeps reporting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test runs no event loop of its own, so the deferred deletion had to be delivered by hand
    // above; only then does the QPointer turn null and the accessor forget the form.
    EXPECT_FALSE(form);
    EXPECT_EQ(w.progressForm(), nullptr);
    w.progressPosition(5);
    w.progressText(QStringLiteral("dál"));
    w.progressEnd();
}

// A task that can stop shows "Přerušit"; pressing it, or closing the
// window, is seen at the task's next step; a plain progress has no button
// and is never stopped.
TEST(WidgetsUi, ProgressCancelButtonStopsTheTask)
{
    WidgetsUi w;
    EXPECT_FALSE(w.progressCancelled());  // nothing shown
    w.progressStart(QStringLiteral("Import"), 0, 10);
    // The button does not exist until progressAllowCancel is called, so null is the expected value
    // for a plain progress.
    EXPECT_EQ(w.progressForm()->CancelButton(), nullptr);
    EXPECT_FALSE(w.progressCancelled());
    w.progressEnd();

    // Both rounds use the same WidgetsUi, first with the button and then by closing the window.
    // The second round therefore also proves that a cancelled progress leaves nothing behind that
    // would stop the next one.
    for (bool byClose : {false, true}) {
        w.progressStart(QStringLiteral("Operace"), 0, 10);
        w.progressAllowCancel();
        QPointer<TF_gaugeForm> form = w.progressForm();
        ASSERT_TRUE(form);
        QPushButton* button = form->CancelButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8("Přerušit"));
        EXPECT_TRUE(button->isVisible());
        // The form must be tall enough to hold the button, otherwise its lower edge would be cut
        // off.
        EXPECT_GE(form->height(), button->geometry().bottom());
        EXPECT_FALSE(w.progressCancelled());
        if (byClose)
            form->close();
        else
            button->click();
        EXPECT_TRUE(w.progressCancelled());
        w.progressPosition(3);
        w.progressEnd();
        // The cancelled state ends with the progress. A task that wants to know whether it was
        // stopped has to ask before it calls progressEnd.
        EXPECT_FALSE(w.progressCancelled());
        // Delivers a pending deletion, so that the next round does not start beside the form of
        // this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WidgetsUi, ConstructionRegistersTheDesignFonts)
{
    // The substitution table is shared by the whole process, and any WidgetsUi built by an earlier
    // test has filled it already. Without clearing the entry first the test would pass even if the
    // constructor did nothing.
    QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
    ASSERT_TRUE(QFont::substitutes(QStringLiteral("MS Sans Serif")).isEmpty());
    WidgetsUi w;
    EXPECT_FALSE(QFont::substitutes(QStringLiteral("MS Sans Serif")).isEmpty());
}

// A help topic opens its page of the help folder (".html" before ".htm",
// the name in any letter case) through the desktop; a topic without a page,
// one that is a path or a pattern, no help folder or a page the desktop
// cannot open tell the user that the help is not there.
TEST(WidgetsUi, HelpOpensTheTopicsPageOrSaysItIsMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString help = root.filePath(QStringLiteral("help"));
    ASSERT_TRUE(QDir().mkpath(help));
    // The names are chosen to catch wrong matches: one differs in letter case, one topic has both
    // extensions, "a.html" is what the pattern "?" would find, and the ".txt" file is not a help
    // page.
    for (const char* name : {"tf_setscale_combo.HTM", "TFormColor_DG.htm", "TFormColor_DG.html", "a.html",
             "TFormColor_OKBtn.txt"}) {
        QFile f(QDir(help).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // This page lies outside the help folder. The topic "../b" would find it if the topic were
    // used as a path.
    ASSERT_TRUE(
        QFile::copy(QDir(help).filePath(QStringLiteral("a.html")), root.filePath(QStringLiteral("b.html"))));

    struct Case {
        const char* topic;
        bool folderSet;
        bool desktopOpens;
        const char* opened;  // the page's name; null: the message instead
    };
    // "TFormColor_DG" appears three times: found with ".html" preferred, not found because no
    // folder is set, and found but refused by the desktop. The last row expects both the attempt
    // to open the page and the message.
    const Case cases[] = {
        {"Tf_SetScale_Combo", true, true, "tf_setscale_combo.HTM"},
        {"TFormColor_DG", true, true, "TFormColor_DG.html"},
        {"TFormColor_ed_R", true, true, nullptr},
        {"TFormColor_OKBtn", true, true, nullptr},
        {"*", true, true, nullptr},
        {"?", true, true, nullptr},
        {"../b", true, true, nullptr},
        {"", true, true, nullptr},
        {"TFormColor_DG", false, true, nullptr},
        {"TFormColor_DG", true, false, "TFormColor_DG.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        WidgetsUi w;
        if (c.folderSet) w.setHelpFolder(help);
        QList<QUrl> asked;
        // Replacing openUrl records the address and decides the outcome, so no browser is started
        // during the test.
        w.openUrl = [&](const QUrl& url) {
            asked << url;
            return c.desktopOpens;
        };
        QString shown;
        // The message is due when no page matches and also when the page was found but could not
        // be opened.
        const bool expectMessage = !c.opened || !c.desktopOpens;
        if (expectMessage)
            onModal([&](QWidget* d) {
                auto* box = qobject_cast<QMessageBox*>(d);
                ASSERT_NE(box, nullptr);
                shown = box->text();
                box->accept();
            });
        w.showHelp(QString::fromLatin1(c.topic));
        if (c.opened) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked.front(), QUrl::fromLocalFile(QDir(help).filePath(QLatin1String(c.opened))));
        } else {
            EXPECT_TRUE(asked.isEmpty());
        }
        // For a topic that opens, the expected text is empty, which checks that no message was
        // seen. The empty topic still gets the message, with nothing between its two spaces.
        EXPECT_EQ(shown,
            expectMessage ? QStringLiteral("Nápověda k tématu ") + QLatin1String(c.topic)
                    + QStringLiteral(" není k dispozici.")
                          : QString());
    }
}
