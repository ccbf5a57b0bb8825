/*
 * Runs both pickers modally against small known lists and checks what the user sees and what the
 * caller can read afterwards. Each choice test goes through every way of leaving the window on one
 * and the same picker, which also proves that a result does not carry over from one run to the
 * next. The decision types are built in memory by the fixture, while the operations are written to
 * a dBase table in a temporary directory and read back through the picker's own table.
 */
#include "gui/codepickers/codepickers.h"

#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "gui/grids/recordgrid.h"
#include "platform/tables/tables.h"
#include "platform/ui_widgets/modal_test.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dx::tables::TFieldType;
using dx::tables::TTable;
using dx::ui::test::onModal;

namespace {

// How a window may be left: its confirming button, its cancel button, the
// frame's close box.
enum class Leave { Choose, Cancel, Frame };
// Both choice tests loop over this list, so a new way of leaving belongs here as well as in
// LeaveBy.
constexpr Leave kLeaves[] = {Leave::Choose, Leave::Cancel, Leave::Frame};

void LeaveBy(QDialog* d, Leave leave, QPushButton* choose, QPushButton* cancel)
{
    if (leave == Leave::Choose)
        choose->click();
    else if (leave == Leave::Cancel)
        cancel->click();
    else
        d->close();
}

class DecisionTypePickerTest : public ::testing::Test {
protected:
    // The grid is given only a plain pointer to this list. The list is a fixture member and the
    // pickers are locals of the test bodies, so it outlives them.
    std::unique_ptr<TTypRozhodnutiMN> m_list;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterCodeItemClasses();
        // The unit's decision-type list the caller puts into the grid.
        m_list = std::make_unique<TTypRozhodnutiMN>();
        // The order matters: the grid's row 0 is its header, so these items become rows 1, 2 and
        // 3, and the tests address them by those numbers.
        for (const auto& [kind, code, text] : {std::tuple {"R", "17", "rozhodnutí o kácení"},
                 std::tuple {"S", "2", "stavební povolení"}, std::tuple {"P", "5", "poznámka"}}) {
            auto* item = new TTypRozhodnuti();
            item->SetPropertyStringByName(QStringLiteral("Typ_Dokum"), QString::fromUtf8(kind));
            item->SetPropertyStringByName(QStringLiteral("Kod"), QString::fromUtf8(code));
            item->SetPropertyStringByName(QStringLiteral("Popis"), QString::fromUtf8(text));
            m_list->AddElement(item);
        }
    }
};

}  // namespace

TEST_F(DecisionTypePickerTest, GridShowsTypeCodeAndDescription)
{
    TFVybRozh picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Vyber typ rozhodnutí"));
    EXPECT_EQ(picker.GroupVybRozhod()->title(), QStringLiteral("Rozhodnutí,povolení,poznámky  -  číselník"));
    EXPECT_TRUE(picker.GroupVybRozhod()->font().bold());
    EXPECT_EQ(picker.ButVyb()->text(), QStringLiteral("Vybrat rozhodnutí"));
    EXPECT_EQ(picker.ButStor()->text(), QStringLiteral("Storno"));
    // The grid exists only after the builder has run; the constructor leaves the pointer null.
    EXPECT_EQ(picker.StGrmTypRozhod, nullptr);

    picker.VytvorNastavStGrmTypRozhod();
    TStringGridMuj* grid = picker.StGrmTypRozhod;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("StGrmTypRozhod"));
    EXPECT_EQ(grid->parentWidget(), picker.GroupVybRozhod());
    EXPECT_EQ(grid->PrvniRadaHeigth(), 30);
    EXPECT_EQ(grid->ZobrazeniGridu(), vybranePole);
    EXPECT_TRUE(grid->MenitRowHeights());
    // Exactly three columns, in this order.
    ASSERT_EQ(grid->ColCount(), 3);
    // Names, widths and alignments mirror the column table in VytvorNastavStGrmTypRozhod, so the
    // two must be changed together.
    const std::tuple<const char*, int, TPoziceTisku> expected[]
        = {{"Typ_Dokum", 70, uprostred}, {"Kod", 70, uprostred}, {"Popis", 700, naLevo}};
    for (int col = 0; col < 3; ++col) {
        TVlastnostiSloupcu* c = grid->ColumnDescriptor(col);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->FNazevProperty, QLatin1String(std::get<0>(expected[col])));
        EXPECT_EQ(c->FSirka, std::get<1>(expected[col]));
        EXPECT_EQ(c->FPoziceTisku, std::get<2>(expected[col]));
    }
    EXPECT_EQ(grid->ColumnDescriptor(2)->FNadpis, QStringLiteral("Druh@$&rozhodnutí"));

    // The caller's list replaces the window's own set.
    grid->SetObLesMN(m_list.get());
    // Setting the list is not the whole job: the caller also has to move its items into the grid.
    // Three items and the header row then make 4 rows.
    grid->MnozinuDoGridu();
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->CellText(2, 2), QStringLiteral("stavební povolení"));
    // Built again, the grid is replaced, not doubled.
    picker.VytvorNastavStGrmTypRozhod();
    // The rebuild has freed the first grid, so the local pointer taken above must not be used from
    // here on.
    EXPECT_EQ(picker.GroupVybRozhod()->findChildren<TStringGridMuj*>().size(), 1);
}

TEST_F(DecisionTypePickerTest, ChoiceIsTheTypeOfTheCurrentRow)
{
    TFVybRozh picker;
    picker.VytvorNastavStGrmTypRozhod();
    picker.StGrmTypRozhod->SetObLesMN(m_list.get());
    picker.StGrmTypRozhod->MnozinuDoGridu();
    for (const Leave leave : kLeaves) {
        SCOPED_TRACE(static_cast<int>(leave));
        // Set on purpose, so that the check inside the window proves that showing it clears the
        // flag. Without this the first round would pass even if nothing were cleared.
        picker.Vybrat = true;
        // The callback has to be registered before exec, which does not return until the window
        // has been left.
        onModal([leave](QWidget* d) {
            auto* p = static_cast<TFVybRozh*>(d);
            EXPECT_FALSE(p->Vybrat);
            p->StGrmTypRozhod->SetLRow(3);
            LeaveBy(p, leave, p->ButVyb(), p->ButStor());
        });
        picker.exec();
        EXPECT_EQ(picker.Vybrat, leave == Leave::Choose);
    }
    // The last round left by the frame, yet the current row is still row 3, the third item.
    // VybranyTyp does not look at the flag, so a caller has to test Vybrat first.
    ASSERT_NE(picker.VybranyTyp(), nullptr);
    EXPECT_EQ(
        picker.VybranyTyp()->GetPropertyStringByName(QStringLiteral("Popis")), QStringLiteral("poznámka"));
}

TEST(TFVybLHEvid, ChoiceIsTheCurrentRecordOfTheTable)
{
    // Declared first and so destroyed last: the directory is removed only after the tables using
    // its file are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The inner scope ends the writing table's life before the picker opens the same file.
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("vykony.dbf"));
        t.SetTableType(TTable::TTableType::ttDBase);
        // Nazev is the fourth field, which makes it column 3 in the view check below.
        t.SetFieldDefs({{QStringLiteral("Vykon"), TFieldType::ftInteger},
            {QStringLiteral("PodVykon"), TFieldType::ftInteger},
            {QStringLiteral("PrirHol"), TFieldType::ftInteger},
            {QStringLiteral("Nazev"), TFieldType::ftString, 20}});
        t.CreateTable();
        t.Open();
        for (const auto& [vykon, podvykon, nazev] : {std::tuple {1, 0, "těžba"},
                 std::tuple {1, 2, "těžba nahodilá"}, std::tuple {3, 1, "zalesnění"}}) {
            t.Append();
            t.FieldByName(QStringLiteral("Vykon")).SetAsInteger(vykon);
            t.FieldByName(QStringLiteral("PodVykon")).SetAsInteger(podvykon);
            t.FieldByName(QStringLiteral("PrirHol")).SetAsInteger(0);
            t.FieldByName(QStringLiteral("Nazev")).SetAsString(QString::fromUtf8(nazev));
            t.Post();
        }
    }

    TFVybLHEvid picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Vyber vykon, podvýkon  l.h.evidence"));
    EXPECT_EQ(picker.GroupVybLHEvid()->title(), QStringLiteral("Výkon, podvýkon  -  číselník"));
    EXPECT_EQ(picker.ButVyb()->text(), QStringLiteral("Vybrat"));
    EXPECT_EQ(picker.ButEsc()->text(), QStringLiteral("Opustit"));
    TTable* table = picker.Table1();
    table->SetDatabaseName(dir.path());
    table->SetTableName(QStringLiteral("vykony.dbf"));
    table->Open();
    // Starting from the last of three records makes the check meaningful: a window that simply
    // chose its first row would show row 0 instead of row 2.
    table->Last();

    for (const Leave leave : kLeaves) {
        SCOPED_TRACE(static_cast<int>(leave));
        picker.vybrat = true;
        onModal([leave](QWidget* d) {
            auto* p = static_cast<TFVybLHEvid*>(d);
            EXPECT_FALSE(p->vybrat);
            QTableView* grid = p->DBGrid1();
            ASSERT_EQ(grid->model()->rowCount(), 3);
            // The table's current record is the current row when shown.
            EXPECT_EQ(grid->currentIndex().row(), 2);
            EXPECT_EQ(
                grid->model()->data(grid->model()->index(1, 3)).toString(), QStringLiteral("těžba nahodilá"));
            // Row 1 stands for record 2, the one with Vykon 1 and PodVykon 2 that is read after
            // the run.
            grid->setCurrentIndex(grid->model()->index(1, 0));
            LeaveBy(p, leave, p->ButVyb(), p->ButEsc());
        });
        picker.exec();
        EXPECT_EQ(picker.vybrat, leave == Leave::Choose);
        // The record has moved even when the window was cancelled; only the flag tells whether the
        // move counts as a choice.
        EXPECT_EQ(table->FieldByName(QStringLiteral("Vykon")).AsInteger(), 1);
        EXPECT_EQ(table->FieldByName(QStringLiteral("PodVykon")).AsInteger(), 2);
        // Back to the third record, because the next round again expects row 2 to be current when
        // the window is shown.
        table->Last();
    }
}
