/*
 * Checks the dialogs directly, without the TWidgetsPlanDbDialogs layer: their captions and control
 * names, what each way of closing does to `vybrano`, and what remains in the edits. Since exec()
 * blocks, each test first gives onModal a handler that plays the user in the open window, then
 * calls exec() and examines the dialog afterwards. Tests that reach the unit check install a
 * HeadlessUi, which records the messages so that they can be counted. Ways of closing are listed
 * in tables, and the `how` text names the failing one.
 */
#include "gui/plandb/plandbforms.h"

#include "gui/plandb/plandbforms_test.h"
#include "platform/ui/headlessui.h"
#include "platform/ui_widgets/modal_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using dx::plandb::test::Type;
using dx::ui::test::onModal;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Controls are looked up by objectName, so renaming one in a constructor fails here even if the
// window looks the same.
TEST(PlanDbForms, CaptionsAndNamedControls)
{
    const struct {
        // A factory rather than a dialog, so that the different types share one table and each
        // window lives only for its own turn of the loop.
        std::function<std::unique_ptr<QDialog>()> make;
        const char* caption;
        // objectName and text of the labels and buttons.
        std::vector<std::pair<const char*, const char*>> texts;
        std::vector<const char*> edits;
    } cases[] = {
        {[] { return std::make_unique<TFVybBase>(); }, "Vyběr database LHP :",
            {{"Label1", "ALIAS :"}, {"Label2", "USER NAME :"}, {"Label3", "PASSWORD :"}, {"ButOK", "OK"},
                {"ButStorno", "Storno"}},
            {"EAlias", "EUserName", "EPassword"}},
        {[] { return std::make_unique<TFVybLHCID>(); }, "Zadej LHC",
            {{"Label1", "LHC_KOD :"}, {"Label2", "LHC_KOD_ID :"}, {"ButOK", "OK"}, {"ButStorno", "Storno"}},
            {"ELHC_KOD", "ELHC_KOD_ID"}},
        {[] { return std::make_unique<TFUkonTrans>(); }, "Ukončení transakce",
            {{"ButOK", "ANO - provést definitivně změny"},
                {"ButStorno", "NE - žádná ze změn nebude provedena"}},
            {}},
        {[] { return std::make_unique<TFVyODDID>(); }, "Výběr ODD_ID",
            {{"Label1", "Byla nalezena oddělění :"}, {"Label2", "s níže uvedenými  ID:"},
                {"Label3", "Nové nahrávat s ODD_ID:"}, {"Button1", "OK"}},
            {"EODD_IDNove"}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QDialog> dialog = c.make();
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_EQ(dialog->windowTitle(), U(c.caption));
        for (const auto& [name, text] : c.texts) {
            const QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            const auto* label = qobject_cast<const QLabel*>(w);
            const auto* button = qobject_cast<const QPushButton*>(w);
            // A control that is neither label nor button yields an empty string, which matches
            // none of the texts listed and so fails.
            EXPECT_EQ(label ? label->text() : button ? button->text() : QString(), U(text)) << name;
        }
        for (const char* name : c.edits)
            EXPECT_NE(dialog->findChild<QLineEdit*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST(TFVybBase, OkKeepsWhatWasTypedThePasswordHidden)
{
    TFVybBase dialog;
    dialog.EAlias()->setText(QStringLiteral("LHP"));
    dialog.EUserName()->setText(QStringLiteral("LHP"));
    EXPECT_EQ(dialog.EPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.EUserName()->echoMode(), QLineEdit::Normal);
    onModal([](QWidget* d) {
        auto* login = static_cast<TFVybBase*>(d);
        Type(login->EUserName(), QStringLiteral("dxheslo"));
        Type(login->EPassword(), QStringLiteral("tajne"));
        // displayText() is what the screen shows and text() is what was typed: they agree for the
        // user name, while the password shows only mask characters and still reads back as "tajne"
        // after exec().
        EXPECT_EQ(login->EUserName()->displayText(), QStringLiteral("dxheslo"));
        EXPECT_FALSE(login->EPassword()->displayText().contains(QStringLiteral("tajne")));
        login->ButOK()->click();
    });
    dialog.exec();
    EXPECT_TRUE(dialog.vybrano);
    EXPECT_EQ(dialog.EAlias()->text(), QStringLiteral("LHP"));
    EXPECT_EQ(dialog.EUserName()->text(), QStringLiteral("dxheslo"));
    EXPECT_EQ(dialog.EPassword()->text(), QStringLiteral("tajne"));
}

TEST(TFVybBase, OnlyOkSelects)
{
    const struct {
        const char* how;
        // Plain function pointers suffice because the lambdas in the table capture nothing.
        void (*leave)(TFVybBase*);
    } cases[] = {
        {"Storno", [](TFVybBase* d) { d->ButStorno()->click(); }},
        {"frame", [](TFVybBase* d) { d->close(); }},
        {"Escape", [](TFVybBase* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    // Each case shows the same dialog twice. The first showing ends with OK and makes `vybrano`
    // true; only then does false after the second prove that showEvent cleared it, because a new
    // dialog starts out false anyway.
    for (const auto& c : cases) {
        TFVybBase dialog;
        onModal([](QWidget* d) { static_cast<TFVybBase*>(d)->ButOK()->click(); });
        dialog.exec();
        ASSERT_TRUE(dialog.vybrano);
        // A former "OK" does not carry over to the next showing.
        onModal([&c](QWidget* d) { c.leave(static_cast<TFVybBase*>(d)); });
        dialog.exec();
        EXPECT_FALSE(dialog.vybrano) << c.how;
    }
}

// Walks through one refusal and one success in a single showing. The code "12a" is refused with a
// message while the ID "1" is fine, so one bad field is enough; then " 123 " and " 2" are accepted
// and trimmed to "123" and "2".
TEST(TFVybLHCID, OkStaysOpenUntilBothAreIntegersAndTrimsThem)
{
    dx::ui::HeadlessUi ui;
    // Declared after ui, so it is destroyed first and the recorder outlives its installation.
    dx::ui::ScopedUi scoped(ui);
    TFVybLHCID dialog;
    dialog.ELHC_KOD()->setText(QStringLiteral("601000"));
    dialog.ELHC_KOD_ID()->setText(QStringLiteral("1"));
    onModal([&ui](QWidget* d) {
        auto* unit = static_cast<TFVybLHCID*>(d);
        Type(unit->ELHC_KOD(), QStringLiteral("12a"));
        unit->ButOK()->click();
        EXPECT_TRUE(unit->isVisible());
        // Checked while the window is still open: a refused OK must not set the flag even for a
        // moment, as Escape could follow.
        EXPECT_FALSE(unit->vybrano);
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {U("Zadání není v pořádku.")});
        Type(unit->ELHC_KOD(), QStringLiteral(" 123 "));
        Type(unit->ELHC_KOD_ID(), QStringLiteral(" 2"));
        unit->ButOK()->click();
        // Reached only if the valid input was refused; rejecting ends exec(), which would
        // otherwise never return.
        if (unit->isVisible()) {
            ADD_FAILURE() << "the unit dialog stayed open";
            unit->reject();
        }
    });
    dialog.exec();
    EXPECT_TRUE(dialog.vybrano);
    EXPECT_EQ(dialog.ELHC_KOD()->text(), QStringLiteral("123"));
    EXPECT_EQ(dialog.ELHC_KOD_ID()->text(), QStringLiteral("2"));
    // Still one message in all, so the accepted attempt was silent.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1);
}

TEST(TFVybLHCID, StornoLeavesUnselectedWithoutAnyCheck)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    TFVybLHCID dialog;
    // A code that OK would refuse, so an empty record of interactions shows that Storno closes
    // without running the check.
    dialog.ELHC_KOD()->setText(QStringLiteral("12a"));
    onModal([](QWidget* d) { static_cast<TFVybLHCID*>(d)->ButStorno()->click(); });
    dialog.exec();
    EXPECT_FALSE(dialog.vybrano);
    EXPECT_TRUE(ui.interactions().empty());
}

// Committing needs the explicit ANO button; Escape and the frame must count as NE, so that leaving
// the window by accident does not make the changes final.
TEST(TFUkonTrans, AnoCommitsAnythingElseUndoes)
{
    const struct {
        const char* how;
        void (*leave)(TFUkonTrans*);
        bool commit;
    } cases[] = {
        {"ANO", [](TFUkonTrans* d) { d->ButOK()->click(); }, true},
        {"NE", [](TFUkonTrans* d) { d->ButStorno()->click(); }, false},
        {"Escape", [](TFUkonTrans* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"frame", [](TFUkonTrans* d) { d->close(); }, false},
    };
    for (const auto& c : cases) {
        TFUkonTrans dialog;
        onModal([&c](QWidget* d) { c.leave(static_cast<TFUkonTrans*>(d)); });
        dialog.exec();
        EXPECT_EQ(dialog.vybrano, c.commit) << c.how;
    }
}

// The edit starts with the proposed "3" and the handler types "12". All three ways of closing must
// leave "12", because the caller reads the edit without asking how the window was left.
TEST(TFVyODDID, ShowsTheIdsFoundAndAnswersWhatTheEditHoldsHoweverClosed)
{
    const struct {
        const char* how;
        void (*leave)(TFVyODDID*);
    } cases[] = {
        {"OK", [](TFVyODDID* d) { d->Button1()->click(); }},
        {"Escape", [](TFVyODDID* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"frame", [](TFVyODDID* d) { d->close(); }},
    };
    for (const auto& c : cases) {
        TFVyODDID dialog;
        // A single button means there is no Storno to suggest that the answer could be withdrawn.
        EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 1);
        EXPECT_TRUE(dialog.LODD()->font().bold());
        dialog.LODD()->setText(QStringLiteral("3"));
        dialog.SetFoundIds({QStringLiteral("3"), QStringLiteral("7")});
        dialog.EODD_IDNove()->setText(QStringLiteral("3"));
        // Asserted rather than expected: with fewer rows item(1, 0) would be null and the next
        // line would crash.
        ASSERT_EQ(dialog.DBGrid1()->rowCount(), 2);
        EXPECT_EQ(dialog.DBGrid1()->item(1, 0)->text(), QStringLiteral("7"));
        EXPECT_EQ(dialog.DBGrid1()->horizontalHeaderItem(0)->text(), QStringLiteral("ODD_ID"));
        onModal([&c](QWidget* d) {
            auto* odd = static_cast<TFVyODDID*>(d);
            Type(odd->EODD_IDNove(), QStringLiteral("12"));
            c.leave(odd);
        });
        dialog.exec();
        EXPECT_EQ(dialog.EODD_IDNove()->text(), QStringLiteral("12")) << c.how;
        // The compartment label is only shown, so typing a new ID must leave it unchanged.
        EXPECT_EQ(dialog.LODD()->text(), QStringLiteral("3"));
    }
}

}  // namespace
