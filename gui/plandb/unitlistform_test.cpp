// The window "Seznam LHC" on a scratch copy of the sample server plan
// database: the grid shows the unit list and follows it, the buttons run
// the maintenance with scripted dialogs.
#include "gui/plandb/unitlistform.h"

#include "gui/plandb/transferwindow.h"

#include "forest/storage/serverplan/unitlistfixture_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace dx::plandb;
using namespace dx::plandb::test;

// The window over the same scratch databases as the unit list.
using UnitListWindow = UnitListFixture;

namespace {

QString GridUnit(QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return QStringLiteral("none");
    const QAbstractItemModel* m = grid->model();
    return m->index(current.row(), 0).data().toString() + QLatin1Char('/')
        + m->index(current.row(), 1).data().toString();
}

}  // namespace

TEST_F(UnitListWindow, TheWindowShowsTheUnitsAndItsButtonsRunTheMaintenance)
{
    Open("form_unitlist");
    TFU_DTB_LES form(m_ini);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Seznam LHC"));
    EXPECT_FALSE(form.DBGrid1()->isVisibleTo(&form));
    EXPECT_FALSE(form.Button1()->isVisibleTo(&form));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QTableView* grid = form.GU_LHC();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("LHC_KOD"));
    EXPECT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("601001"));
    EXPECT_EQ(GridUnit(grid), QStringLiteral("601000/1"));
    EXPECT_EQ(form.Edit1()->text(), QStringLiteral("Tabulka LHC nastavena."));

    // Choosing a row in the grid moves the unit list.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    ASSERT_TRUE(form.Data().CurrentUnit());
    EXPECT_EQ(form.Data().CurrentUnit()->id, 2);

    // Copy: the grid gets the new unit and stands on it; the log shows the copy.
    m_dialogs.units = {std::pair<QString, QString>("700000", "4")};
    QTest::mouseClick(form.ButCopyLHC(), Qt::LeftButton);
    EXPECT_EQ(m_dialogs.shown, QStringList({"601000/2"}));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(GridUnit(grid), QStringLiteral("700000/4"));
    EXPECT_EQ(form.Edit1()->text(), QStringLiteral("Hotovo - zkopírováno LHC"));
    EXPECT_TRUE(
        form.RichEdit1()->toPlainText().contains(QStringLiteral("V tabulce SKODY jsem všechno zkopíroval.")));
    EXPECT_EQ(Count("porost", 700000, 4), Count("porost", 601000, 2));

    // Renumber it, then delete it.
    m_dialogs.units = {std::pair<QString, QString>("700001", "1")};
    QTest::mouseClick(form.Button3(), Qt::LeftButton);
    EXPECT_EQ(GridUnit(grid), QStringLiteral("700001/1"));
    EXPECT_EQ(Count("porost", 700001, 1), Count("porost", 601000, 2));
    m_ui.queueAnswer(dx::ui::Answer::Yes);
    QTest::mouseClick(form.Button5(), Qt::LeftButton);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(GridUnit(grid), QStringLiteral("601001/1"));
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod in (700000, 700001)"), "0");

    // "VybČárka" puts the listing in place of the grid, and back.
    QTest::mouseClick(form.Button4(), Qt::LeftButton);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(form.DBGrid1()->isVisible());
    EXPECT_EQ(form.RichEdit1()->toPlainText(), QString());
    QTest::mouseClick(form.Button4(), Qt::LeftButton);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(form.DBGrid1()->isVisible());

    // "LHC výběry" opens the transfer window of the current unit on the
    // list's settings; a replaced handler runs instead.
    QTest::mouseClick(form.ButLHCVybery(), Qt::LeftButton);
    TFDtbVyb* transfer = nullptr;
    for (QObject* child : form.children())
        if (auto* w = dynamic_cast<TFDtbVyb*>(child)) transfer = w;
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->windowTitle().startsWith(QStringLiteral("Výběry 601001-1 ")));
    transfer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int transfers = 0;
    form.OnLHCVybery = [&] { ++transfers; };
    QTest::mouseClick(form.ButLHCVybery(), Qt::LeftButton);
    EXPECT_EQ(transfers, 1);
    Psql("insert into lhc (lhc_kod, lhc_kod_id) values (500000, 1)");
    QTest::mouseClick(form.Button6(), Qt::LeftButton);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(GridUnit(grid), QStringLiteral("601001/1"));
    EXPECT_EQ(m_dialogs.logins, 2);  // the list's connection and the copy's
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
}

TEST_F(UnitListWindow, TheChooserAnswersTheUnitTheListStoodOnWhenClosed)
{
    Open("form_chooser");
    QTimer::singleShot(0, [] {
        TFU_DTB_LES* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TFU_DTB_LES*>(w); f && f->isVisible()) form = f;
        if (!form) return;  // the exec below would wait: the test times out
        form->GU_LHC()->setCurrentIndex(form->GU_LHC()->model()->index(2, 0));
        form->close();
    });
    const std::optional<TServerUnitKey> chosen = ChooseServerPlanUnit(m_ini);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (TServerUnitKey {601001, 1}));
}
