#include "platform/ui_widgets/anonedialog.h"
#include "platform/ui_widgets/widgetsui.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace dx::ui;

namespace {

// Runs `action` on the modal dialog once it is open (inside its exec).
// The polling timer belongs to the application, so one whose dialog never
// opened is still freed with it.
void onModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            timer->setInterval(10);
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(0);
}

QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(TAnoNeDialog, LayoutCaptionAndMemo)
{
    TAnoNeDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(dialog.size(), QSize(310, 175));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

    QPlainTextEdit* memo = dialog.Memo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(memo->font().bold());
    EXPECT_EQ(memo->palette().color(QPalette::Base), memo->palette().color(QPalette::Button));
    EXPECT_EQ(memo->document()->blockCount(), 1);
    EXPECT_EQ(memo->toPlainText(), QString());

    dialog.setText(QStringLiteral("Uložit změny?"));
    dialog.setText(QStringLiteral("Druhý řádek"));
    EXPECT_EQ(memo->toPlainText().split(QLatin1Char('\n')),
              QStringList({QString(), QStringLiteral("Uložit změny?"),
                           QStringLiteral("Druhý řádek")}));

    EXPECT_EQ(dialog.BitBtn1()->objectName(), QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialog.BitBtn1()->text(), QStringLiteral("&Ano"));
    EXPECT_EQ(dialog.BitBtn2()->objectName(), QStringLiteral("BitBtn2"));
    EXPECT_EQ(dialog.BitBtn2()->text(), QStringLiteral("&Ne"));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1")), dialog.BitBtn1());
}

TEST(TAnoNeDialog, ButtonsEndWithTheirResults)
{
    {
        TAnoNeDialog dialog;
        QPoint shownCentre;
        onModal([&](QWidget* w) {
            shownCentre = w->frameGeometry().center();
            static_cast<TAnoNeDialog*>(w)->BitBtn2()->click();
        });
        EXPECT_EQ(dialog.exec(), 7);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((shownCentre - screenCentre).manhattanLength(), 2);
    }
    {
        TAnoNeDialog dialog;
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
        EXPECT_TRUE(dialog->Memo()->toPlainText().endsWith(QStringLiteral("Smazat?")));
        dialog->BitBtn1()->click();
    });
    EXPECT_TRUE(w.askAnoNe(QStringLiteral("Smazat?")));
    // Closed without a button: not a yes.
    onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_FALSE(w.askAnoNe(QStringLiteral("Smazat?")));
}

TEST(WidgetsUi, FourButtonQuestionMapsEveryButton)
{
    struct Case {
        const char* button;
        bool allowCancel;
        Answer expected;
    };
    const Case cases[] = {
        {"Ano", false, Answer::Yes},          {"Ne", false, Answer::No},
        {"Ano všem", false, Answer::YesToAll}, {"Ne všem", false, Answer::NoToAll},
        {"Storno", true, Answer::Cancel},
    };
    WidgetsUi w;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.button);
        bool hadCancel = false;
        onModal([&](QWidget* d) {
            hadCancel = buttonWithText(d, QStringLiteral("Storno")) != nullptr;
            QPushButton* b = buttonWithText(d, text);
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(w.askFourButton(QStringLiteral("Přepsat?"), c.allowCancel), c.expected)
            << c.button;
        EXPECT_EQ(hadCancel, c.allowCancel);
    }
}

TEST(WidgetsUi, YesNoMessageAndInput)
{
    WidgetsUi w;
    onModal([](QWidget* d) {
        static_cast<QMessageBox*>(d)->button(QMessageBox::Yes)->click();
    });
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
    EXPECT_EQ(w.inputText(QStringLiteral("Název"), QStringLiteral("Zadejte"),
                          QStringLiteral("výchozí")),
              std::optional<QString>(QStringLiteral("nové")));
    onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    EXPECT_EQ(w.inputText(QStringLiteral("Název"), QStringLiteral("Zadejte")), std::nullopt);
}

TEST(WidgetsUi, WaitCursorNestsAndUnmatchedOffIsIgnored)
{
    WidgetsUi w;
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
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

TEST(WidgetsUi, PleaseWaitAndProgressWindows)
{
    WidgetsUi w;
    w.pleaseWait(QStringLiteral("Čekejte prosím"));
    ASSERT_NE(w.pleaseWaitWindow(), nullptr);
    EXPECT_TRUE(w.pleaseWaitWindow()->isVisible());
    EXPECT_EQ(w.pleaseWaitWindow()->text(), QStringLiteral("Čekejte prosím"));
    w.pleaseWait(QString());
    EXPECT_EQ(w.pleaseWaitWindow(), nullptr);

    w.progressStart(QStringLiteral("Import"), 0, 20);
    ASSERT_NE(w.progressDialog(), nullptr);
    EXPECT_EQ(w.progressDialog()->windowTitle(), QStringLiteral("Import"));
    w.progressPosition(20);
    w.progressText(QStringLiteral("hotovo"));
    // Reaching the maximum must not close or reset the dialog by itself.
    ASSERT_NE(w.progressDialog(), nullptr);
    EXPECT_EQ(w.progressDialog()->value(), 20);
    EXPECT_EQ(w.progressDialog()->labelText(), QStringLiteral("hotovo"));
    w.progressEnd();
    EXPECT_EQ(w.progressDialog(), nullptr);
    w.progressPosition(3); // after the end: harmless
}
