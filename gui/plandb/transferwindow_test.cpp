// The transfer window on a scratch copy of the sample server plan database
// (unit 601000 ID 1 with compartments 1 to 40, ID 2 with 1 and 2).
#include "gui/plandb/transferwindow.h"

#include "forest/storage/plandb/scripteddialogs_test.h"
#include "forest/storage/serverplan/psql_test.h"
#include "platform/pgsql/scratchdb_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using dx::plandb::ScopedPlanDbDialogs;
using dx::plandb::test::TScriptedPlanDbDialogs;

namespace {

// PostgreSQL clients take a host that begins with a slash as a socket directory, so the path is
// made absolute.
const QString kSocket = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();

QString U(const char* s) { return QString::fromUtf8(s); }

// The first column of every row of a window's grid.
QStringList FirstColumn(const TFDtbVyb& window)
{
    QStringList values;
    const auto* model = window.DBVyber()->model();
    for (int r = 0; r < model->rowCount(); ++r) values.append(model->index(r, 0).data().toString());
    return values;
}

// Runs as one story in which each step builds on the state left by the previous one. Dialog
// answers are queued before the click that asks for them: dialogs.units for the choice of a
// destination, dialogs.ends for the question at the end of a transaction.
TEST(TFDtbVyb, CopiedCompartmentIsListedByTheCheckWindowUntilNe)
{
    const QString database = QStringLiteral("transfer_window");
    const dx::pg::TPgSettings settings
        = dx::pg::test::ScratchDatabase(kSocket, QStringLiteral("serverplan"), database);
    // The ui and the dialogs are declared before the scopes that install them, so they outlive
    // those scopes.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scopedUi(ui);
    TScriptedPlanDbDialogs dialogs;
    ScopedPlanDbDialogs scopedDialogs(dialogs);

    // A QPointer, because the window deletes itself after closing and the test checks that below.
    QPointer<TFDtbVyb> window = OpenTransferWindow("601000", "1", U("Ločenice"), settings);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), U("Výběry 601000-1 Ločenice"));
    EXPECT_EQ(window->LLHC_KOD()->text(), QStringLiteral("601000"));
    EXPECT_EQ(window->LLHC_NAZ()->text(), U("Ločenice"));
    EXPECT_EQ(window->DBVyber()->model()->rowCount(), 40);
    EXPECT_FALSE(window->LMazano()->isVisible());
    EXPECT_TRUE(window->LLHC_KODcopy()->text().isEmpty());

    // The same unit cannot open twice.
    EXPECT_EQ(OpenTransferWindow("601000", "1", U("Ločenice"), settings), nullptr);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(),
        U("Nelze připojit databázi. Pravděpodobně se snažíš otevří podruhé stejný LHC."));

    // Stands of compartment 3 through "Výběr POR", then back to the
    // compartments and compartment 3 copied into 601000 ID 2.
    QTest::mouseClick(window->ButPOR(), Qt::LeftButton);
    EXPECT_EQ(window->DBVyber()->model()->columnCount(), 4);
    QTest::mouseClick(window->ButODD(), Qt::LeftButton);
    window->DBVyber()->setCurrentIndex(window->DBVyber()->model()->index(2, 0));
    // Row 2 counts from zero, so it is compartment 3. Setting the current index fires
    // currentRowChanged, which passes the row on to the transfer.
    EXPECT_EQ(window->Transfer().Value("ODD"), QStringLiteral("3"));
    dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    QTest::mouseClick(window->ButCopy(), Qt::LeftButton);
    // Run refreshes the labels before mouseClick returns, so no waiting is needed.
    EXPECT_EQ(window->LLHC_KODcopy()->text(), QStringLiteral("601000"));
    EXPECT_EQ(window->LLHC_KOD_IDCopy()->text(), QStringLiteral("2"));
    EXPECT_EQ(window->LLHC_NAZcopy()->text(), U("Ločenice (verze 2)"));
    EXPECT_EQ(window->LOdd()->text(), QStringLiteral("3"));
    EXPECT_EQ(window->InfoEdit()->text(), U("Hotovo - Kopírování oddělění proběhlo."));

    // The check window lists it before anything is committed.
    QTest::mouseClick(window->ButDestinLHC(), Qt::LeftButton);
    QPointer<TFDtbVyb> check = window->FDtbVyb1();
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(check->FDtbVybPuvodni(), window.data());
    EXPECT_EQ(check->windowTitle(), U("Kontrola 601000-2 Ločenice (verze 2)"));
    // Compartments 1 and 2 were there before; 3 is the uncommitted copy, visible because the view
    // shares the window's connection.
    EXPECT_EQ(FirstColumn(*check), (QStringList {"1", "2", "3"}));
    // isHidden() is true for a widget hidden explicitly, whereas isVisible() would also depend on
    // the parent being shown.
    for (QPushButton* b : {check->ButTrans(), check->ButMove(), check->ButCopy(), check->ButDestinLHC(),
             check->ButDelete(), check->ButDeleteBezBZL()})
        EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
    // The query runs outside the window's connection and sees committed rows only, so the copied
    // compartment still counts 0.
    EXPECT_EQ(dx::plandb::test::Psql(kSocket, database,
                  "select count(*) from porost where lhc_kod=601000 and lhc_kod_id=2 and odd=3"),
        "0");
    // Closing the check window hides it; the button shows it again.
    check->close();
    // closeEvent ignores the close of a check window, so the object must still exist.
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isVisible());
    QTest::mouseClick(window->ButDestinLHC(), Qt::LeftButton);
    EXPECT_EQ(window->FDtbVyb1(), check.data());
    EXPECT_TRUE(check->isVisible());

    // "NE": the copy is gone and the check window with it.
    dialogs.ends.push_back(false);
    QTest::mouseClick(window->ButTrans(), Qt::LeftButton);
    // Ending the transaction drops the view, and the callback deletes the check window during the
    // click.
    EXPECT_FALSE(check);
    EXPECT_EQ(window->InfoEdit()->text(), U("Změny z poslední transakce byly opět smazány."));
    EXPECT_TRUE(window->LLHC_KODcopy()->text().isEmpty());
    EXPECT_TRUE(window->RichEdit1()->toPlainText().isEmpty());
    // The destination was cleared with the transaction, so the button asks for a unit again and
    // needs a new answer.
    dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    QTest::mouseClick(window->ButDestinLHC(), Qt::LeftButton);
    ASSERT_TRUE(window->FDtbVyb1());
    // The new view lists only 1 and 2, which shows that the copy was undone.
    EXPECT_EQ(FirstColumn(*window->FDtbVyb1()), (QStringList {"1", "2"}));

    // A deletion marks the window; closing asks and "ANO" keeps it.
    window->DBVyber()->setCurrentIndex(window->DBVyber()->model()->index(39, 0));
    // Row 39 is the last of 40, compartment 40. Its deletion leaves the 39 rows expected below.
    QTest::mouseClick(window->ButDelete(), Qt::LeftButton);
    EXPECT_TRUE(window->LMazano()->isVisible());
    EXPECT_EQ(window->InfoEdit()->text(), U("Hotovo - Mazání oddělění proběhlo."));
    EXPECT_EQ(window->DBVyber()->model()->rowCount(), 39);
    dialogs.ends.push_back(true);
    window->close();
    // One question came from "Ukonči transakci", the other from closing the window.
    EXPECT_EQ(dialogs.endsAsked, 2);
    // Delete-on-close only posts the deletion and no event loop runs here, so the posted event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // Now 0 means that the deletion was committed, since this query sees nothing uncommitted.
    EXPECT_EQ(dx::plandb::test::Psql(kSocket, database,
                  "select count(*) from porost where lhc_kod=601000 and lhc_kod_id=1 and odd=40"),
        "0");
    // Closed: the unit opens again.
    QPointer<TFDtbVyb> again = OpenTransferWindow("601000", "1", U("Ločenice"), settings);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->DBVyber()->model()->rowCount(), 39);
    // Deleted without close(), so closeEvent does not run and no answer has to be queued.
    delete again.data();
}

}  // namespace
