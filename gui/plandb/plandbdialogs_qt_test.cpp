// The installed windows answer the plan databases' questions.
#include "gui/plandb/plandbdialogs_qt.h"

#include "gui/plandb/plandbforms.h"
#include "gui/plandb/plandbforms_test.h"
#include "platform/ui/headlessui.h"
#include "platform/ui_widgets/modal_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace dx::plandb;
using dx::plandb::test::Type;
using dx::ui::test::onModal;

namespace {

// The modal window shown as the dialog expected; another one is closed and
// the test fails.
template <class T> T* Shown(QWidget* modal)
{
    // The cast is checked at run time, so a wrong window gives null and the callers must return
    // before touching its controls.
    auto* dialog = dynamic_cast<T*>(modal);
    if (!dialog) {
        ADD_FAILURE() << "another window: " << modal->objectName().toStdString();
        // Closing the unexpected window lets its exec() return; otherwise the test would wait in
        // it for ever.
        modal->close();
    }
    return dialog;
}

// Members are built in this order and destroyed in reverse: m_ui and m_dialogs exist before the
// scoped objects that install them, and outlive them. Keep each scoped member below the object it
// is given.
class WidgetsDialogsTest : public ::testing::Test {
protected:
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scopedUi {m_ui};
    TWidgetsPlanDbDialogs m_dialogs;
    ScopedPlanDbDialogs m_scoped {m_dialogs};
};

TEST_F(WidgetsDialogsTest, LoginOffersTheEntryAndReturnsWhatWasTyped)
{
    TLoginEntry entry {QStringLiteral("LHP"), QStringLiteral("dx"), QString()};
    // The handler is set up before the question is asked, because VybBase does not return until
    // the window has closed.
    onModal([](QWidget* d) {
        auto* login = Shown<TFVybBase>(d);
        if (!login) return;
        EXPECT_EQ(login->EAlias()->text(), QStringLiteral("LHP"));
        EXPECT_EQ(login->EUserName()->text(), QStringLiteral("dx"));
        EXPECT_TRUE(login->EPassword()->text().isEmpty());
        // Typing replaces the offered text: "dx" becomes "dxheslo", not the two joined.
        Type(login->EUserName(), QStringLiteral("dxheslo"));
        Type(login->EPassword(), QStringLiteral("dxheslo-test"));
        login->ButOK()->click();
    });
    ASSERT_TRUE(planDbDialogs().VybBase(entry));
    EXPECT_EQ(entry.alias, QStringLiteral("LHP"));
    EXPECT_EQ(entry.userName, QStringLiteral("dxheslo"));
    EXPECT_EQ(entry.password, QStringLiteral("dxheslo-test"));

    // Shown again with what was typed; "Storno" leaves the entry as it was.
    onModal([](QWidget* d) {
        auto* login = static_cast<TFVybBase*>(d);
        EXPECT_EQ(login->EPassword()->text(), QStringLiteral("dxheslo-test"));
        Type(login->EAlias(), QStringLiteral("QVT"));
        login->ButStorno()->click();
    });
    EXPECT_FALSE(planDbDialogs().VybBase(entry));
    EXPECT_EQ(entry.alias, QStringLiteral("LHP"));
}

TEST_F(WidgetsDialogsTest, UnitIsAnsweredTrimmedOnceBothAreIntegers)
{
    QString code = QStringLiteral("601000"), id = QStringLiteral("1");
    onModal([](QWidget* d) {
        auto* unit = Shown<TFVybLHCID>(d);
        if (!unit) return;
        EXPECT_EQ(unit->ELHC_KOD()->text(), QStringLiteral("601000"));
        EXPECT_EQ(unit->ELHC_KOD_ID()->text(), QStringLiteral("1"));
        // "12a" is not an integer, so the first OK must leave the window open; " 123 " is then
        // accepted and comes back as "123".
        Type(unit->ELHC_KOD_ID(), QStringLiteral("12a"));
        unit->ButOK()->click();
        EXPECT_TRUE(unit->isVisible());
        Type(unit->ELHC_KOD_ID(), QStringLiteral(" 123 "));
        unit->ButOK()->click();
        // If the second OK were refused too, this ends exec() so that the test fails instead of
        // hanging.
        if (unit->isVisible()) unit->reject();
    });
    ASSERT_TRUE(planDbDialogs().VybLHCID(code, id));
    EXPECT_EQ(code, QStringLiteral("601000"));
    EXPECT_EQ(id, QStringLiteral("123"));
    // Exactly one message is expected, from the refused "12a"; the accepted attempt adds none.
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QString::fromUtf8("Zadání není v pořádku.")});

    onModal([](QWidget* d) {
        auto* unit = static_cast<TFVybLHCID*>(d);
        // The typed "5" stays in the window: code is written back only after the `vybrano` check,
        // so it is still "601000" below.
        Type(unit->ELHC_KOD(), QStringLiteral("5"));
        unit->ButStorno()->click();
    });
    EXPECT_FALSE(planDbDialogs().VybLHCID(code, id));
    EXPECT_EQ(code, QStringLiteral("601000"));
}

TEST_F(WidgetsDialogsTest, TransactionEnd)
{
    onModal([](QWidget* d) {
        if (auto* t = Shown<TFUkonTrans>(d)) t->ButOK()->click();
    });
    EXPECT_TRUE(planDbDialogs().UkonTrans());
    onModal([](QWidget* d) {
        if (auto* t = Shown<TFUkonTrans>(d)) t->ButStorno()->click();
    });
    EXPECT_FALSE(planDbDialogs().UkonTrans());
}

TEST_F(WidgetsDialogsTest, CompartmentIdIsWhatTheEditHolds)
{
    onModal([](QWidget* d) {
        auto* odd = Shown<TFVyODDID>(d);
        if (!odd) return;
        EXPECT_EQ(odd->LODD()->text(), QStringLiteral("4"));
        // The count is asserted before the cells are read, since item() returns null for a row
        // that does not exist.
        ASSERT_EQ(odd->DBGrid1()->rowCount(), 2);
        EXPECT_EQ(odd->DBGrid1()->item(0, 0)->text(), QStringLiteral("4"));
        EXPECT_EQ(odd->DBGrid1()->item(1, 0)->text(), QStringLiteral("-1"));
        EXPECT_EQ(odd->EODD_IDNove()->text(), QStringLiteral("4"));
        Type(odd->EODD_IDNove(), QStringLiteral("40"));
        // Closed without OK on purpose: the answer is still the typed "40", not the proposed "4".
        odd->close();
    });
    EXPECT_EQ(planDbDialogs().VyODDID(
                  QStringLiteral("4"), {QStringLiteral("4"), QStringLiteral("-1")}, QStringLiteral("4")),
        QStringLiteral("40"));
}

}  // namespace
