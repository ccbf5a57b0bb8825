#include "gui/grids/recordgrid.h"

#include "forest/records/owners.h"
#include "gui/grids/gridfixture_test.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// The owners' grid as the main window sets it up: whatever order the
// columns are configured in, they appear in the record class's order, with
// their headings and widths.
TEST_F(GridWorld, ColumnsInDeclarationOrderWithHeadings)
{
    TmajetkyMN owners;
    owners.SetNovyPrvekVzdy(QStringLiteral("1"));
    TStringGridMuj g(form.get());
    g.SetTallHeaderStyle();
    g.SetObLesMN(&owners);
    g.NastavGrid();
    TVlastnostiSloupcuMN* cols = g.VlastnostiSloupcuMN();
    ASSERT_TRUE(cols);
    EXPECT_GE(cols->Count(), 51);
    for (int i = 0; i < cols->Count(); ++i) cols->At(i)->FViditelny = false;
    const struct {
        const char* property;
        const char* heading;
        int width;
    } shown[] = {{"NamePorostu", "Porosty", 154}, {"CjOU_C", "Čj.OÚ", 70},
        {"MAJ_NAZ_C", "Název@$&majitele", 315}, {"MAJ_KOD_C", "Kód@$&majetku", 70},
        {"OLH_C", "Odbor.les.@$&hospodář", 70}, {"MAJ_DRUH_C", "Druh@$&maj.", 28}};
    for (const auto& s : shown) {
        cols->SetJmenoAktualnihoPrvku(QString::fromLatin1(s.property));
        auto* c = dynamic_cast<TVlastnostiSloupcu*>(cols->AktualniPrvek());
        ASSERT_TRUE(c) << s.property;
        c->FViditelny = true;
        c->FSirka = s.width;
        c->FNadpis = u(s.heading);
    }
    g.PripravZobrazeniGridu();
    g.MnozinuDoGriduAVlastnosti();
    ASSERT_EQ(g.ColCount(), 6);
    const QStringList order
        = {u("MAJ_KOD_C"), u("MAJ_NAZ_C"), u("MAJ_DRUH_C"), u("OLH_C"), u("CjOU_C"), u("NamePorostu")};
    const QList<int> widths = {70, 315, 28, 70, 70, 154};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g.ColumnDescriptor(c)->FNazevProperty, order[c]);
        EXPECT_EQ(g.ColDleProperty(order[c]), c);
        EXPECT_EQ(g.columnWidth(c), widths[c]);
    }
    EXPECT_EQ(g.CellText(1, 0), u("Název@$&majitele"));
    EXPECT_EQ(g.GetColLeft(0), 1);
    EXPECT_EQ(g.GetColLeft(2), 1 + 71 + 316);
    EXPECT_EQ(g.GetRowTop(2), 1 + 46 + 18);  // heading 45, row 17, each with its line
    EXPECT_EQ(g.RowCount(), 2);
    // Hidden columns have no grid column.
    EXPECT_EQ(g.ColDleProperty(QStringLiteral("KU_KOD_C")), -1);
    // Widths scaled to another window size.
    g.PripravZobrazeniGriduDlePomeruStran(100, 150);
    EXPECT_EQ(g.columnWidth(1), 472);  // 150 * 315 / 100 = 472.5, half to even
    EXPECT_EQ(g.columnWidth(2), 42);
}

// The grid reads the records when it paints: a value changed in a record
// shows at the next repaint without any refill.
TEST_F(GridWorld, CellsShowTheRecordsAsTheyAreNow)
{
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->CellText(0, 2), u("BK"));
    const QImage before = grid->grab().toImage();
    Row(2)->SetDR_ZKR(QStringLiteral("DB"));
    EXPECT_EQ(grid->CellText(0, 2), u("DB"));
    grid->viewport()->update();
    EXPECT_NE(grid->grab().toImage(), before);
    Row(2)->SetDR_ZKR(QStringLiteral("BK"));
    EXPECT_EQ(grid->grab().toImage(), before);

    // A record added to the set appears with the next refill.
    set->SetNovyPrvekVzdy(QStringLiteral("KL"));
    EXPECT_EQ(grid->RowCount(), 4);
    grid->MnozinuDoGridu();
    EXPECT_EQ(grid->RowCount(), 5);
    // The refill makes the set's current record the current row.
    EXPECT_EQ(grid->LRow(), 4);
}

// A record freed elsewhere before the next refill is not read when the
// grid paints; a freed set reads as none.
TEST_F(GridWorld, RecordsFreedBeforeTheRefill)
{
    set->FreeElement(Row(2));
    EXPECT_EQ(grid->RowElement(2), nullptr);
    EXPECT_EQ(grid->CellText(0, 2), QString());
    grid->grab();
    grid->MnozinuDoGridu();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CellText(0, 2), u("JD"));
    delete set;
    set = nullptr;
    EXPECT_EQ(grid->ObLesMN(), nullptr);
    grid->grab();
    grid->MnozinuDoGridu();
    EXPECT_EQ(grid->RowCount(), 1);
}

// An edited text is marked and flagged before the checks; a refused one
// beeps 32 times and leaves the record's value.
TEST_F(GridWorld, EditedTextsAreCheckedBeforeTheyAreWritten)
{
    Col("ZAST")->FTypPolozky = QLatin1Char('I');
    Col("DR_ZKR")->FTypPolozky = QLatin1Char('A');
    Col("DR_ZKR")->FPocetZnaku = 4;
    Col("VYCETNI_ZAKLADNA")->FTypPolozky = QLatin1Char('F');
    Col("VYCETNI_ZAKLADNA")->FDesMista = 2;
    struct Case {
        const char* property;
        const char* text;
        bool accepted;
        const char* shown;  // the cell afterwards
    } cases[] = {
        {"ZAST", "40", true, "40"},
        {"ZAST", " 50 ", true, "50"},
        {"ZAST", "4a", false, "50"},
        {"ZAST", "-5", false, "50"},
        {"ZAST", "   ", false, "50"},
        {"ZAST", "", true, "0"},
        {"DR_ZKR", "SM-B", true, "SM-B"},
        {"DR_ZKR", "SM1", false, "SM-B"},
        {"DR_ZKR", "ABCDE", false, "SM-B"},
        {"VYCETNI_ZAKLADNA", "1,25", true, "1.25"},
        {"VYCETNI_ZAKLADNA", "2.5", true, "2.5"},
        {"VYCETNI_ZAKLADNA", "1,255", false, "2.5"},
        {"VYCETNI_ZAKLADNA", "x1", false, "2.5"},
    };
    TDrevina* d = Row(1);
    for (const Case& k : cases) {
        const int col = grid->ColDleProperty(QString::fromLatin1(k.property));
        const QModelIndex index = grid->model()->index(0, col);
        SetBarva(d, QString::fromLatin1(k.property), clYellow);
        d->NastavNebylEditovanVytvorRekurz();
        const int beeps = Beeps();
        const QString before = grid->CellText(col, 1);
        const bool changed = before != u(k.text);
        EXPECT_EQ(grid->model()->setData(index, u(k.text)), k.accepted) << k.property << " " << k.text;
        EXPECT_EQ(Beeps() - beeps, k.accepted ? 0 : 32) << k.text;
        QString shown = grid->CellText(col, 1);
        shown.replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(shown, u(k.shown)) << k.text;
        if (changed) {
            EXPECT_EQ(GetBarva(d, QString::fromLatin1(k.property)), clAqua) << k.text;
            EXPECT_TRUE(d->BylEditovan()) << k.text;
        }
    }
}

// At the length limit the editor takes no more digits or letters, while
// Backspace and the space still work.
TEST_F(GridWorld, LengthLimitInTheEditor)
{
    Col("DR_ZKR")->FPocetZnaku = 3;
    Focus(grid);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->edit(grid->currentIndex());
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("SM"));
    editor->deselect();
    QTest::keyClicks(editor, QStringLiteral("X7Y"));
    EXPECT_EQ(editor->text(), u("SMX"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral(" "));
    EXPECT_EQ(editor->text(), u("SM "));
    // A selection makes room again.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("B"));
    EXPECT_EQ(editor->text(), u("B"));
}

// Without rules Enter moves to the next column of the row and stays in the
// last one; "$" toggles the mark and moves the same way.
TEST_F(GridWorld, EnterAndDollarWithoutRules)
{
    Focus(grid);
    grid->SetLRow(2);
    grid->SetLCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->LCol(), 1);
    EXPECT_EQ(grid->LRow(), 2);
    EXPECT_EQ(set->AktualniPrvek(), Row(2));
    grid->SetLCol(3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->LCol(), 3);

    grid->SetLCol(0);
    Row(2)->NastavNebylEditovanVytvorRekurz();
    QTest::keyClicks(grid, QStringLiteral("$"));
    EXPECT_EQ(GetBarva(Row(2), QStringLiteral("DR_ZKR")), clAqua);
    EXPECT_TRUE(Row(2)->BylEditovan());
    EXPECT_EQ(grid->LCol(), 1);
    grid->SetLCol(0);
    QTest::keyClicks(grid, QStringLiteral("$"));
    EXPECT_EQ(GetBarva(Row(2), QStringLiteral("DR_ZKR")), clYellow);
    // Read-only grids keep their marks.
    grid->SetLCol(0);
    grid->SetPouzeCteni(true);
    QTest::keyClicks(grid, QStringLiteral("$"));
    EXPECT_EQ(GetBarva(Row(2), QStringLiteral("DR_ZKR")), clYellow);
}

// With rules Enter jumps to the rule's target, runs the immediate actions
// at once and the enter and exit actions once the key has been handled.
TEST_F(GridWorld, EnterFollowsTheRules)
{
    const QString key = QStringLiteral("StGrmDrevina#DR_ZKR");
    Jump(key, QStringLiteral("TestStav = 1::NAPRED"), QStringLiteral("stGrmDrevina#vycetni_zakladna"));
    Jump(key, QStringLiteral("VZDY::ZPET"), QStringLiteral("StGrmDrevina#VYSKA"));
    Action<TAkcePoEntru>(key, QStringLiteral("Prepocti"), QStringLiteral("VZDY"));
    Action<TAkcePoExitu>(key, QStringLiteral("Uloz"), QStringLiteral("VZDY"));
    Action<TAkcePoEntruIhned>(key, QStringLiteral("ObnovObrazovku"), QStringLiteral("VZDY"));
    int refreshes = 0;
    grid->OnRefreshWindow = [&] { ++refreshes; };
    Focus(grid);
    grid->SetLRow(3);
    grid->SetLCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    // No forward rule holds: the backward one answers.
    EXPECT_EQ(grid->LCol(), 2);
    EXPECT_EQ(ActionLog(), QStringList({u("ObnovObrazovku=1")}));
    QApplication::processEvents();
    EXPECT_EQ(ActionLog(), QStringList({u("ObnovObrazovku=1"), u("Uloz=1"), u("Prepocti=1")}));
    EXPECT_EQ(refreshes, 1);

    TestStav() = 1;
    grid->SetLCol(0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->LCol(), 3);
    EXPECT_EQ(grid->LRow(), 3);
    QApplication::processEvents();
}

// Moving with LRow runs no exit actions; leaving an edited cell otherwise
// does.
TEST_F(GridWorld, LRowMovesWithoutExitActions)
{
    Action<TAkcePoExitu>(QStringLiteral("StGrmDrevina#ZAST"), QStringLiteral("Uloz"), QStringLiteral("VZDY"));
    grid->SetLRow(1);
    grid->SetLCol(1);
    ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), QStringLiteral("30")));
    grid->SetLRow(2);
    EXPECT_TRUE(ActionLog().isEmpty());
    grid->SetLCol(1);
    ASSERT_TRUE(grid->model()->setData(grid->currentIndex(), QStringLiteral("31")));
    grid->SetLCol(2);
    EXPECT_EQ(ActionLog(), QStringList({u("Uloz=1")}));
    // The window may refuse a move.
    grid->OnSelectCell = [](int, int row, bool& allow) { allow = row != 3; };
    grid->SetLRow(3);
    EXPECT_EQ(grid->LRow(), 2);
}

TEST_F(GridWorld, ColDlePropertyTakesTheLastDescriptor)
{
    EXPECT_EQ(grid->ColDleProperty(QStringLiteral("zast")), 1);
    EXPECT_EQ(grid->ColDleProperty(QStringLiteral("NENI")), -1);
    TVlastnostiSloupcuMN* cols = grid->VlastnostiSloupcuMN();
    auto* twin = new TVlastnostiSloupcu();
    twin->SetName(QStringLiteral("druhy"));
    twin->FNazevProperty = QStringLiteral("ZAST");
    twin->FIndexPropertyVElementu = Col("ZAST")->FIndexPropertyVElementu;
    twin->FViditelny = true;
    twin->FSirka = 40;
    cols->AddElement(twin);
    grid->PripravZobrazeniGridu();
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->ColDleProperty(QStringLiteral("ZAST")), 4);
}

// Selective display shows the selected records in set order; deleting a
// row frees the record of that visible row.
TEST_F(GridWorld, SelectiveDisplayAndRowCommands)
{
    Row(2)->SetSelekt(false);
    grid->SetSelektivniZobrazeni(true);
    grid->MnozinuDoGridu();
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CellText(0, 1), u("SM"));
    EXPECT_EQ(grid->CellText(0, 2), u("JD"));
    const quint32 jd = ElementHandle(grid->RowElement(2));
    const quint32 bk = ElementHandle(set->Get(1));
    grid->SetLRow(2);
    grid->SmazRadek();
    EXPECT_EQ(ElementFromHandle(jd), nullptr);
    EXPECT_NE(ElementFromHandle(bk), nullptr);
    EXPECT_EQ(set->Count(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->LRow(), 1);

    grid->SetSelektivniZobrazeni(false);
    grid->PridejRadek();
    EXPECT_EQ(set->Count(), 3);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->LRow(), 3);
    grid->SetLRow(1);
    grid->ZkopirujRadek();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->CellText(0, 4), u("SM"));
    EXPECT_NE(grid->RowElement(4), grid->RowElement(1));
}

TEST_F(GridWorld, EmptyOrNoSetShowsTheHeadingOnly)
{
    TDrevinaMN empty;
    grid->SetObLesMN(&empty);
    grid->MnozinuDoGriduAVlastnosti();
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->LRow(), 0);
    EXPECT_EQ(grid->ColCount(), 4);
    grid->SmazRadek();  // nothing to delete
    EXPECT_EQ(grid->RowCount(), 1);
    grid->MnozinuZGridu();
    EXPECT_EQ(grid->ObLesMN(), nullptr);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_TRUE(grid->PouzeCteni());
    EXPECT_FALSE(grid->KontrolovatSdileni());
    grid->grab();  // paints the heading alone
}

TEST_F(GridWorld, ReadOnlySwitch)
{
    grid->SetLRow(1);
    grid->SetLCol(3);
    grid->SetPouzeCteni(true);
    EXPECT_TRUE(set->PouzeCteni());
    EXPECT_FALSE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
    EXPECT_EQ(grid->LCol(), 2);  // beyond the second column: one to the left
    grid->SetPouzeCteni(false);
    EXPECT_FALSE(grid->PouzeCteni());
    EXPECT_TRUE(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable);
}

// A row whose text does not fit grows when painted and goes back to the
// default height at the next refill.
TEST_F(GridWorld, GrowingRows)
{
    TmajetkyMN owners;
    for (const char* key : {"1", "2"}) owners.SetNovyPrvekVzdy(QString::fromLatin1(key));
    TStringGridMuj g(form.get());
    g.setGeometry(0, 0, 300, 200);
    g.SetTallHeaderStyle();
    g.SetObLesMN(&owners);
    g.NastavGrid();
    TVlastnostiSloupcuMN* cols = g.VlastnostiSloupcuMN();
    for (int i = 0; i < cols->Count(); ++i)
        cols->At(i)->FViditelny = cols->At(i)->FNazevProperty == u("MAJ_NAZ_C");
    g.PripravZobrazeniGridu();
    g.setColumnWidth(0, 40);
    g.SetMenitRowHeights(true);
    auto* first = static_cast<Tmajetky*>(owners.Get(0));
    first->SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Lesy obce Horni Dolni"));
    g.MnozinuDoGriduAVlastnosti();
    form->show();
    g.grab();
    QApplication::processEvents();
    EXPECT_GT(g.rowHeight(0), 17);
    EXPECT_EQ(g.rowHeight(1), 17);
    first->SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C"), QStringLiteral("Les"));
    g.MnozinuDoGridu();
    EXPECT_EQ(g.rowHeight(0), 17);
}

// A grid destroyed while it holds the focus: the focus leaves it while the
// widget's own destructor runs, after the grid's parts are gone; its exit
// handling must not run then (AddressSanitizer would report the use of the
// destroyed grid).
TEST_F(GridWorld, DestroyedWhileFocused)
{
    TmajetkyMN owners;
    owners.SetNovyPrvekVzdy(QStringLiteral("1"));
    auto* g = new TStringGridMuj(form.get());
    g->SetObLesMN(&owners);
    g->NastavGrid();
    g->MnozinuDoGridu();
    form->show();
    QApplication::setActiveWindow(form.get());
    g->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(g->hasFocus());
    const auto before = form->findChildren<TStringGridMuj*>().size();
    delete g;
    QApplication::processEvents();
    EXPECT_EQ(form->findChildren<TStringGridMuj*>().size(), before - 1);
}

// The model follows the records by their change notices, without a refill:
// a value written by code repaints its row, a record added to or freed from
// the set inserts or removes its row, the set's current record becomes the
// current row. Each change is told once the events run.
TEST_F(GridWorld, ChangesOfTheRecordsReachTheModel)
{
    QAbstractItemModel* model = grid->model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // A value written by code (the grid is not involved).
    Row(3)->SetDR_ZKR(QStringLiteral("DB"));
    EXPECT_EQ(model->data(model->index(2, 0)), u("DB"));
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    const auto from = changed[0][0].value<QModelIndex>();
    const auto to = changed[0][1].value<QModelIndex>();
    EXPECT_EQ(from.row(), 2);
    EXPECT_EQ(to.row(), 2);
    EXPECT_EQ(from.column(), 0);
    EXPECT_EQ(to.column(), 3);

    // Many writes before the events run are told once.
    changed.clear();
    for (int i = 0; i < 100; ++i) Row(1)->SetPropertyStringByName(QStringLiteral("ZAST"), QString::number(i));
    QApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(model->data(model->index(0, 1)), u("99"));

    // A record added at the end: its row is inserted there, and it becomes
    // the current row as the set's current record.
    grid->SetLRow(2);
    set->SetNovyPrvekVzdy(QStringLiteral("KL"));
    static_cast<TDrevina*>(set->AktualniPrvek())->SetDR_ZKR(QStringLiteral("KL"));
    EXPECT_EQ(grid->RowCount(), 4);
    QApplication::processEvents();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->CellText(0, 4), u("KL"));
    EXPECT_EQ(grid->LRow(), 4);

    // A record inserted in the middle and one freed.
    auto* js = new TDrevina();
    js->SetName(QStringLiteral("JS"));
    js->SetDR_ZKR(QStringLiteral("JS"));
    set->InsertElement(1, js);
    QApplication::processEvents();
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(grid->CellText(0, 2), u("JS"));
    set->FreeElement(Row(3));  // BK, now the third row
    QApplication::processEvents();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toInt(), 2);
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->CellText(0, 3), u("DB"));
    EXPECT_EQ(reset.count(), 0);

    // The set's current record moved by code.
    set->SetAktualniPrvek(Row(1));
    QApplication::processEvents();
    EXPECT_EQ(grid->LRow(), 1);

    // Sorted: the rows are the set's new order, the current record keeps
    // being the current row.
    grid->SetLRow(3);  // DB
    set->setridPodlePropertyString(QStringLiteral("DR_ZKR"), true);
    set->SetAktualniPrvek(grid->RowElement(3));
    grid->FlushNotices();
    EXPECT_EQ(reset.count(), 1);
    QStringList order;
    for (int r = 1; r < grid->RowCount(); ++r) order << grid->CellText(0, r);
    EXPECT_EQ(order, QStringList({u("DB"), u("JS"), u("KL"), u("SM")}));
    EXPECT_EQ(grid->CellText(0, grid->LRow()), u("DB"));

    // A value changed and a row inserted before it at one go: the changed
    // record's row is told at its new place.
    changed.clear();
    Row(2)->SetDR_ZKR(QStringLiteral("JV"));  // JS
    auto* bo = new TDrevina();
    bo->SetName(QStringLiteral("BO"));
    set->InsertElement(0, bo);
    grid->FlushNotices();
    EXPECT_EQ(grid->CellText(0, 3), u("JV"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_LE(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_GE(changed[0][1].value<QModelIndex>().row(), 2);
}

// A selective grid shows the selected records of the set as it is after a
// change; a grid without a set, or whose set went, hears nothing.
TEST_F(GridWorld, NoticesOfSelectiveAndUnboundGrids)
{
    grid->SetSelektivniZobrazeni(true);
    Row(2)->SetSelekt(false);
    set->SetNovyPrvekVzdy(QStringLiteral("KL"));
    grid->FlushNotices();
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->CellText(0, 2), u("JD"));

    // Unbound: the set's changes leave the grid alone.
    grid->MnozinuZGridu();
    QSignalSpy any(grid->model(), &QAbstractItemModel::rowsInserted);
    set->SetNovyPrvekVzdy(QStringLiteral("LP"));
    QApplication::processEvents();
    EXPECT_EQ(any.count(), 0);
    EXPECT_EQ(grid->RowCount(), 1);

    // A set freed while bound: its rows go with it, nothing freed is read.
    grid->SetObLesMN(set);
    grid->MnozinuDoGridu();
    ASSERT_EQ(grid->RowCount(), 5);
    delete set;
    set = nullptr;
    QApplication::processEvents();
    EXPECT_EQ(grid->RowCount(), 1);
    grid->grab();
}
