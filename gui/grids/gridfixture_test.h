/*
 * Builds for each test a window with a record grid over three records, SM, BK and JD, showing four
 * columns with editing on and the comma as decimal separator. Tests reach records by grid row and
 * descriptors by property name, and read refusals from the recorded beeps.
 */
#pragma once
// A window with a record grid over a small species set, and the cursor-rule
// world, for the grid tests.
#include "gui/grids/recordgrid.h"

#include "core/text/textutils.h"
#include "forest/entry/cursorrules_test.h"
#include "forest/records/records.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

class GridWorld : public RuleWorld {
protected:
    std::unique_ptr<QWidget> form;
    // Owned by the fixture; the grid does not delete it.
    TDrevinaMN* set = nullptr;
    TStringGridMuj* grid = nullptr;
    QChar oldSeparator;

    void SetUp() override
    {
        RuleWorld::SetUp();
        RegisterForestRecordClasses();
        oldSeparator = DecimalSeparator();
        SetDecimalSeparator(QLatin1Char(','));
        form = std::make_unique<QWidget>();
        form->resize(600, 300);
        set = new TDrevinaMN();
        for (const char* zkr : {"SM", "BK", "JD"}) {
            set->SetNovyPrvekVzdy(QString::fromLatin1(zkr));
            auto* d = static_cast<TDrevina*>(set->AktualniPrvek());
            // Relies on the record just added being the set's current one.
            d->SetDR_ZKR(QString::fromLatin1(zkr));
        }
        grid = new TStringGridMuj(form.get());
        grid->setObjectName(QStringLiteral("StGrmDrevina"));
        grid->setGeometry(0, 0, 500, 200);
        grid->SetTallHeaderStyle();
        grid->SetObLesMN(set);
        // The set must be given before this call, since the columns are made from its class, and
        // Show needs those columns.
        grid->NastavGrid();
        Show({"DR_ZKR", "ZAST", "VYSKA", "VYCETNI_ZAKLADNA"});
        grid->MnozinuDoGriduAVlastnosti();
        // SetTallHeaderStyle switched editing off.
        grid->SetEditing(true);
    }
    void TearDown() override
    {
        // The window goes first, so that its grid has stopped listening before the records are
        // deleted.
        form.reset();
        delete set;
        SetDecimalSeparator(oldSeparator);
        RuleWorld::TearDown();
    }

    // Shows exactly these properties' columns, as the main window sets them up.
    void Show(std::initializer_list<const char*> names)
    {
        TVlastnostiSloupcuMN* cols = grid->VlastnostiSloupcuMN();
        for (int i = 0; i < cols->Count(); ++i) cols->At(i)->FViditelny = false;
        for (const char* n : names) {
            cols->SetJmenoAktualnihoPrvku(QString::fromLatin1(n));
            auto* c = dynamic_cast<TVlastnostiSloupcu*>(cols->AktualniPrvek());
            // A failed assertion leaves Show but not the test that called it.
            ASSERT_TRUE(c) << n;
            c->FViditelny = true;
            c->FSirka = 60;
        }
        grid->PripravZobrazeniGridu();
    }
    TVlastnostiSloupcu* Col(const char* property)
    {
        return grid->ColumnDescriptor(grid->ColDleProperty(QString::fromLatin1(property)));
    }
    // Row 1 is the first record, as row 0 is the heading.
    TDrevina* Row(int row) { return static_cast<TDrevina*>(grid->RowElement(row)); }
    // Shows the window and gives the grid the focus (the offscreen platform
    // activates windows too).
    void Focus(QWidget* w)
    {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        w->setFocus();
        QApplication::processEvents();
    }
    int Beeps() const { return int(ui.interactions(dx::ui::Interaction::Kind::Beep).size()); }
};
