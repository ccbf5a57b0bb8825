// The condition filter's window as a person uses it: values typed into the
// grid, a row added by Enter in the last row, "OK" pressed; the tool then
// holds the condition of the complete rows.
#include "gis/forms/conditionfilterform.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "platform/ui/headlessui.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(ConditionFilterWindow, TypedRowsBecomeTheConditionOnOk)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterConditionFilterClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetConditionFilterDirectory(dir.path());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    InstallConditionFilterWindow();

    TConditionFilterDialog tool;
    tool.FilterProperties = QStringLiteral("Druh,Vek");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* w = dynamic_cast<TConditionFilterWindow*>(tool.Form());
        ASSERT_TRUE(w);
        seen = true;
        QTableWidget* sg = w->SG();
        EXPECT_EQ(sg->rowCount(), 1);
        EXPECT_EQ(sg->item(0, 0)->text().toStdString(), "Druh");
        sg->setFocus();
        sg->setCurrentCell(0, 0);
        QTest::keyClick(sg, Qt::Key_Down);
        EXPECT_EQ(sg->rowCount(), 2);
        sg->setItem(1, 0, new QTableWidgetItem(QStringLiteral("SM")));
        sg->setItem(1, 1, new QTableWidgetItem(QStringLiteral("40")));
        QTest::keyClick(sg, Qt::Key_Return);
        EXPECT_EQ(sg->rowCount(), 3);
        sg->setItem(2, 0, new QTableWidgetItem(QStringLiteral("BK")));  // no age: dropped
        w->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    tool.DoIt();
    EXPECT_TRUE(seen);
    EXPECT_EQ(tool.Condition.toStdString(), "@CONDITION=((Druh='SM')AND(Vek=40))");
    SetConditionFilterFormMaker(nullptr);
    SetConditionFilterDirectory(QString());
}
