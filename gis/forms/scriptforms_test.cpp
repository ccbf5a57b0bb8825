// The dialog and control tools over their Qt widgets on the offscreen
// platform: a person fills an edit and presses a button of a modal dialog
// and the script reads what was typed; the ways of leaving the dialog give
// their results; lists, grids and memos show what their tools give them and
// report what the user did.
#include "gis/forms/scriptforms.h"

#include "gis/controls/controlelements.h"
#include "gis/controls/kavradialog.h"
#include "gis/controls/registration.h"
#include "gis/controlsex/viewcontrols.h"
#include "gis/tools/tooltest_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Gives the tests dialogs and controls built by hand over real Qt widgets. A test makes a dialog
// with Make, adds tools, lets Run show it modally while a lambda plays the user, then reads the
// tools back and frees the dialog through the workplace.
class FormsTest : public ToolsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so what is registered here
        // lives within the base fixture's own span.
        ToolsTest::SetUp();
        RegisterControlClasses();
        RegisterViewControlClasses();
        InstallScriptForms();
    }
    void TearDown() override
    {
        // The factory and the makers are set through free functions and outlive the fixture
        // object. Null takes them away, so a later test in the same process does not start with
        // them.
        SetScriptFormFactory(nullptr);
        SetViewControlMakers(nullptr, nullptr);
        ToolsTest::TearDown();
    }
    // Hands the new element to the workplace under the given name, and the tests end its life with
    // FreeElement rather than delete. The name is read as Latin-1, so an accented UTF-8 literal
    // would come out garbled.
    template <class T> T* Make(const char* name)
    {
        auto* t = new T();
        t->SetName(QString::fromLatin1(name));
        world->WorkPlace()->AddElement(t);
        return t;
    }
    // Runs the dialog; while it is shown modally, the user acts.
    int Run(TKavraDialog* dialog, std::function<void(QDialog&)> user)
    {
        // The timer lambda holds this flag and user by reference. That works because DoIt keeps
        // this frame alive while the dialog is modal.
        bool acted = false;
        // A zero timer fires once an event loop runs. Here that is the dialog's own modal loop, so
        // by then the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            EXPECT_NE(shown, nullptr);
            acted = true;
            // An ASSERT that fails inside user leaves just that lambda and not Run. The dialog
            // then stays up until the watchdog ends it.
            if (shown) user(*shown);
        });
        // A dialog the user's acts did not close fails the test, not the run.
        QTimer watchdog;
        // Being local, the timer dies when Run returns, so a dialog closed in time leaves no late
        // shot to hit the next one.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* stuck = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "the dialog stayed open";
                // Ends the modal loop with -1, which none of the tests expects as a result, so a
                // stuck dialog cannot pass for one that was left properly.
                stuck->done(-1);
            }
        });
        watchdog.start(5000);
        dialog->DoIt();
        // Fails when DoIt came back without running an event loop, in which case user was not
        // called and its checks proved nothing.
        EXPECT_TRUE(acted);
        return dialog->Result;
    }
};

// Goes the whole way round: properties set on the tools reach the widgets, key and mouse events
// change them, and the result, the text and the posted scripts are read back from the tool side.
TEST_F(FormsTest, TheUserFillsAnEditAndPressesAButtonAndTheScriptReadsTheText)
{
    auto* dialog = Make<TKavraDialog>("Porost");
    // The standard buttons are still created as children of the window, just not visible, so the
    // lambda below can find b_OK and check that.
    dialog->SetPropertyStringByName("HideStandardButtons", "True");
    auto* edit = new TKavra_Edit();
    auto* button = new TKavra_Button();
    dialog->AddTool(edit);
    dialog->AddTool(button);
    edit->SetPropertyStringByName("Top", "10");
    edit->SetPropertyStringByName("OnChangeScript", "zmena.oil");
    button->SetPropertyStringByName("Top", "40");
    button->SetPropertyStringByName("Caption", "&Uložit");
    // A click on this button leaves the dialog with this number. It is what Run returns below.
    button->SetPropertyStringByName("ModalResult", "1");
    button->SetPropertyStringByName("OnClickScript", "ulozit.oil");

    const int result = Run(dialog, [](QDialog& shown) {
        auto* line = shown.findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        // Sends six separate key strokes, so the edit's text changes six times and not once.
        QTest::keyClicks(line, "601000");
        QPushButton* press = nullptr;
        // The window holds the standard buttons too, so the first button found need not be this
        // one. The text is compared with its ampersand because QPushButton keeps the mnemonic mark
        // in text().
        for (QPushButton* b : shown.findChildren<QPushButton*>())
            if (b->text() == "&Uložit") press = b;
        ASSERT_NE(press, nullptr);
        // The standard buttons are hidden.
        EXPECT_FALSE(shown.findChild<QPushButton*>("b_OK")->isVisible());
        QTest::mouseClick(press, Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    // The dialog is closed by now, yet the tool still tells the typed text, as a script that runs
    // after the dialog needs it.
    EXPECT_EQ(edit->GetPropertyStringByName("Text"), "601000");
    // Scripts are posted as engine messages, so main records them only once the queue is drained.
    DrainEngineMessages();
    // One change script per typed character, then the button's.
    EXPECT_EQ(main->scripts.count("zmena.oil"), 6);
    EXPECT_EQ(main->scripts.last(), "ulozit.oil");
    world->WorkPlace()->FreeElement(dialog);
}

// Runs one fresh dialog for each row of the table. The rows differ in how the lambda leaves the
// window and in the result expected from it.
TEST_F(FormsTest, EachWayOfLeavingTheDialogGivesItsResult)
{
    const struct {
        const char* name;
        std::function<void(QDialog&, TKavraDialog&)> leave;
        int result;
    } cases[] = {
        {"OK",
            [](QDialog& d, TKavraDialog&) {
                QTest::mouseClick(d.findChild<QPushButton*>("b_OK"), Qt::LeftButton);
            },
            1},
        {"Storno",
            [](QDialog& d, TKavraDialog&) {
                // Storno and the window's close box share the result 2, so a script cannot tell
                // them apart by Result.
                QTest::mouseClick(d.findChild<QPushButton*>("b_Storno"), Qt::LeftButton);
            },
            2},
        {"close box", [](QDialog& d, TKavraDialog&) { d.close(); }, 2},
        {"Enter in the window",
            [](QDialog& d, TKavraDialog& t) {
                // Enter presses no button: the dialog stays until the script
                // sets its result.
                QTest::keyClick(&d, Qt::Key_Return);
                EXPECT_TRUE(d.isVisible());
                // Setting the property while the window is shown ends the modal loop without a
                // button, and Run returns 5.
                t.SetPropertyStringByName("ModalResult", "5");
            },
            5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = Make<TKavraDialog>("Dotaz");
        dialog->SetPropertyStringByName("OKText", "&Ano");
        // A stale value that no case expects. The lambda finds 0 in its place, which shows that
        // DoIt clears Result before showing the window. Without that, an old result could pass for
        // a new one.
        dialog->Result = 77;
        const int result = Run(dialog, [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QPushButton*>("b_OK")->text(), "&Ano");
            EXPECT_EQ(dialog->Result, 0);
            c.leave(d, *dialog);
        });
        EXPECT_EQ(result, c.result);
        world->WorkPlace()->FreeElement(dialog);
    }
}

// Writes one property per row and reads it back through the tool. The controls pile up in a single
// dialog, so a control also has to work beside those added before it.
TEST_F(FormsTest, ThePropertiesOfEachControlReachItsWidget)
{
    auto* dialog = Make<TKavraDialog>("Vlastnosti");
    // Each value must differ from what a new control reports, because the loop checks that before
    // writing. A row that repeats a default, such as Enabled with True, would fail there.
    const struct {
        TControlTool* tool;
        const char* name;
        const char* value;
    } cases[] = {
        {new TKavra_Button(), "Caption", "&Tisk"},
        {new TKavra_Button(), "Font_Style", "[fsBold,fsItalic]"},
        {new TKavra_Label(), "Caption", "Dřevina:"},
        {new TKavra_Label(), "Font_Name", "DejaVu Sans"},
        {new TKavra_Panel(), "Color", "255"},
        {new TKavra_ScrollBox(), "Horiz", "False"},
        {new TKavra_ComboBox(), "Text", "jedle"},
        {new TKavra_ComboBox(), "DropDownCount", "20"},
        {new TKavra_ListBox(), "MultiSelect", "True"},
        {new TKavra_Edit(), "Text", "12,5"},
        {new TKavra_Edit(), "Width", "200"},
        {new TKavra_Edit(), "Enabled", "False"},
        {new TKavra_Edit(), "Visible", "False"},
        {new TKavra_CheckBox(), "Checked", "True"},
        {new TKavra_CheckBox(), "Allignment", "taLeftJustify"},
        {new TKavra_RadioButton(), "Caption", "Porosty"},
        {new TKavra_RadioGroup(), "Columns", "2"},
        {new TKavra_RadioGroup(), "Enabled", "False"},
        {new TKavra_Memo(), "WordWrap", "False"},
        {new TKavra_Memo(), "Scrollbars", "ssVertical"},
        {new TKavra_Gauge(), "MaxValue", "250"},
        {new TKavra_Gauge(), "ForeColor", "65280"},
    };
    for (const auto& c : cases) {
        // Names the class and the property in a failure, since the rows share the same checks.
        SCOPED_TRACE(std::string(c.tool->ClassName().toStdString()) + "." + c.name);
        // AddTool answers with the tool it took. Going on with a refused tool would leave the
        // checks below without a control in the dialog.
        ASSERT_EQ(dialog->AddTool(c.tool), c.tool);
        // Shows that the value read later comes from the write and was not there from the start.
        EXPECT_NE(c.tool->GetPropertyStringByName(c.name), c.value);
        c.tool->SetPropertyStringByName(c.name, c.value);
        EXPECT_EQ(c.tool->GetPropertyStringByName(c.name), c.value);
        // Every control sits in the dialog, over its buttons.
        auto* widget = dynamic_cast<QWidget*>(c.tool->Control());
        ASSERT_NE(widget, nullptr);
        // window() climbs to the top-level widget, while Parent() below looks one step up.
        // Together they show the control is a direct child of the dialog's form.
        EXPECT_EQ(widget->window(), dynamic_cast<QWidget*>(dialog->DialogForm()));
        EXPECT_EQ(c.tool->Control()->Parent(), dialog->DialogForm());
    }
    world->WorkPlace()->FreeElement(dialog);
}

TEST_F(FormsTest, ListsShowTheirElementsAndReportTheUsersChoice)
{
    auto* entity = new TStringListElement();
    entity->SetName("dreviny");
    // The order of adding is the order of the rows: SM is 0, BK is 1 and JD is 2. The checks below
    // count on it.
    entity->AddNameString("SM", "smrk");
    entity->AddNameString("BK", "buk");
    entity->AddNameString("JD", "jedle");
    world->WorkPlace()->AddElement(entity);
    auto* dialog = Make<TKavraDialog>("Vyber");
    auto* combo = new TKavra_ComboBox();
    auto* checks = new TKavra_CheckListBox();
    dialog->AddTool(combo);
    dialog->AddTool(checks);
    // Two properties make up one row's text, joined without a separator, so Name JD and Value
    // jedle show as JDjedle.
    combo->NamePropertiesString = "Name,Value";
    combo->OnChangeScript = "vyber.oil";
    combo->SetInput(entity);
    checks->OnClickCheckScript = "zaskrtnuti.oil";
    checks->SetInput(entity);
    // Checks by name and not by row number. JD is the third element, so row 2 becomes checked.
    checks->SetPropertyStringByName("CheckedString", "JD");

    auto* comboWidget = dynamic_cast<QComboBox*>(combo->Control());
    ASSERT_NE(comboWidget, nullptr);
    EXPECT_EQ(comboWidget->count(), 3);
    EXPECT_EQ(comboWidget->itemText(2), "JDjedle");
    // After filling, the combo stands on its first row though nobody chose it. This is the row
    // from which the Down key moves later.
    EXPECT_EQ(comboWidget->currentText(), "SMsmrk");
    auto* listWidget = dynamic_cast<QListWidget*>(checks->Control());
    ASSERT_NE(listWidget, nullptr);
    EXPECT_EQ(listWidget->item(2)->checkState(), Qt::Checked);
    // Checking a row does not choose it. The list still has no current row.
    EXPECT_EQ(listWidget->currentRow(), -1);
    // Filling and checking by the script posted nothing.
    DrainEngineMessages();
    EXPECT_TRUE(main->scripts.isEmpty());

    Run(dialog, [&](QDialog& d) {
        comboWidget->setFocus();
        // One step down from row 0 goes to row 1, the element BK.
        QTest::keyClick(comboWidget, Qt::Key_Down);
        // The check is set on the widget's item and not through the tool, so to the tool it looks
        // like the user's act, unlike the CheckedString written before.
        listWidget->item(0)->setCheckState(Qt::Checked);
        d.accept();
    });
    EXPECT_EQ(combo->SelectedElement(), entity->Get(1));
    // The names come in the order of the list and not of the checking: JD was checked first, yet
    // SM stands before it.
    EXPECT_EQ(checks->GetPropertyStringByName("CheckedString"), "SM,JD");
    DrainEngineMessages();
    EXPECT_TRUE(main->scripts.contains("vyber.oil"));
    EXPECT_TRUE(main->scripts.contains("zaskrtnuti.oil"));
    world->WorkPlace()->FreeElement(dialog);
}

// The tree and list views in a dialog, used by a person: the tree's root
// opened and closed by the keys, a child chosen; the list's rows and
// columns as the view holds them, a row ticked, a column's header clicked,
// a row chosen; each reaches the view and posts its script, and filling by
// the script posts nothing.
TEST_F(FormsTest, TreeAndListViewsShowTheirElementsAndTellWhatTheUserDid)
{
    auto* entity = new TStringListElement();
    entity->SetName("dreviny");
    entity->AddNameString("SM", "smrk");
    entity->AddNameString("BK", "buk");
    entity->AddNameString("JD", "jedle");
    world->WorkPlace()->AddElement(entity);
    auto* dialog = Make<TKavraDialog>("Pohledy");
    auto* tree = new TKavra_TreeView();
    auto* list = new TKavra_ListView();
    dialog->AddTool(tree);
    dialog->AddTool(list);
    // The two views have different types, so the list names their common base to hold both.
    for (auto* view : std::initializer_list<TKavraControlTool*> {tree, list}) {
        view->SetPropertyStringByName("Width", "200");
        view->SetPropertyStringByName("Height", "120");
    }
    // The tree ends at 120, so a list starting at 130 does not lie over it and the header click
    // below lands on the list.
    list->SetPropertyStringByName("Top", "130");
    tree->OnSelectScript = "strom.oil";
    tree->SetInput(entity);
    // The list has its name column already. This adds a second one, headed Hodnota, and the next
    // line makes it show the element's Value, for example buk for BK.
    list->Columns()->NextColumnName("Hodnota");
    list->Columns()->LastColumn()->PropertyName = "Value";
    list->CheckBoxes = true;
    list->CheckByProperty = false;
    list->AutoSort = true;
    list->OnChangeScript = "zmena.oil";
    list->OnSelectScript = "radek.oil";
    list->SetOnColumnClickScript("sloupec.oil");
    list->SetInput(entity);
    // Lets pending events run, so that the widgets are read after any work the views put off.
    QTest::qWait(0);

    auto* treeWidget = dynamic_cast<QTreeWidget*>(tree->Control());
    auto* listWidget = dynamic_cast<QTreeWidget*>(list->Control());
    ASSERT_NE(treeWidget, nullptr);
    ASSERT_NE(listWidget, nullptr);
    ASSERT_EQ(treeWidget->topLevelItemCount(), 1);
    QTreeWidgetItem* root = treeWidget->topLevelItem(0);
    EXPECT_EQ(root->text(0), "dreviny");
    // The root has no child items yet but still shows that it can be opened. Its children are made
    // when the user opens it.
    EXPECT_EQ(root->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(root->childCount(), 0);
    // The root is current from the start, so the keys below act on it without a click first.
    EXPECT_EQ(treeWidget->currentItem(), root);
    ASSERT_EQ(listWidget->topLevelItemCount(), 3);
    EXPECT_EQ(listWidget->headerItem()->text(0), "Name");
    EXPECT_EQ(listWidget->headerItem()->text(1), "Hodnota");
    EXPECT_EQ(listWidget->topLevelItem(1)->text(0), "BK");
    EXPECT_EQ(listWidget->topLevelItem(1)->text(1), "buk");
    EXPECT_EQ(listWidget->topLevelItem(0)->checkState(0), Qt::Unchecked);
    DrainEngineMessages();
    // Empties the record, so the scripts looked for after Run can come only from what happens from
    // here on.
    main->scripts.clear();

    Run(dialog, [&](QDialog& d) {
        // The tree: Right opens the root, Down chooses its second child.
        treeWidget->setFocus();
        // Right opens the current item. The wait after it lets queued work finish before the
        // children are counted.
        QTest::keyClick(treeWidget, Qt::Key_Right);
        QTest::qWait(0);
        ASSERT_EQ(treeWidget->topLevelItem(0)->childCount(), 3);
        EXPECT_EQ(treeWidget->topLevelItem(0)->child(2)->text(0), "JD");
        // The steps go from the root to SM and then to BK, which is entity->Get(1).
        QTest::keyClick(treeWidget, Qt::Key_Down);
        QTest::keyClick(treeWidget, Qt::Key_Down);
        // The list: the first row ticked, the value column's header
        // clicked, the last row chosen.
        QTreeWidgetItem* first = listWidget->topLevelItem(0);
        first->setCheckState(0, Qt::Checked);
        // The rectangle of the second header section in the coordinates of the header's viewport.
        // The click goes to the viewport, since that is the widget of a header that takes mouse
        // events.
        const QRect section(listWidget->header()->sectionViewportPosition(1), 0,
            listWidget->header()->sectionSize(1), listWidget->header()->height());
        QTest::mouseClick(listWidget->header()->viewport(), Qt::LeftButton, {}, section.center());
        listWidget->setFocus();
        listWidget->setCurrentItem(listWidget->topLevelItem(2));
        d.accept();
    });
    EXPECT_EQ(tree->SelectedElement(), entity->Get(1));
    // The path joins the names from the root down with dots, and the root goes by the name of the
    // entity itself.
    EXPECT_EQ(tree->SelectedPath(), "dreviny.BK");
    EXPECT_EQ(list->ChangedElement(), entity->Get(0));
    EXPECT_TRUE(list->ChangedIsChecked());
    // The list's added columns count from 0 without the name column, so header section 1 is
    // Column(0), and SortByIndex is 0 for the same reason.
    EXPECT_EQ(list->ActualColumn(), list->Columns()->Column(0));
    EXPECT_EQ(list->SortByIndex, 0);
    EXPECT_EQ(list->SelectedElement(), entity->Get(2));
    DrainEngineMessages();
    // Asks whether each script was posted, not how often, because the keys passed over more than
    // one item on their way.
    for (const char* script : {"strom.oil", "zmena.oil", "sloupec.oil", "radek.oil"})
        EXPECT_TRUE(main->scripts.contains(script)) << script;

    // Closing the root by the keys drops its level; the view shows it so.
    treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    QTest::keyClick(treeWidget, Qt::Key_Left);
    QTest::qWait(0);
    ASSERT_EQ(tree->Roots().size(), 1u);
    EXPECT_FALSE(tree->Roots().front()->expanded);
    // Closing removes the child items and keeps the indicator, so the root is back in the state it
    // had before it was first opened.
    EXPECT_EQ(treeWidget->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(treeWidget->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    world->WorkPlace()->FreeElement(dialog);
}

TEST_F(FormsTest, AGridAddressesTheCellTheUserSelectsAndAMemoKeepsItsLines)
{
    auto* dialog = Make<TKavraDialog>("Tabulka");
    auto* grid = new TKavra_StringGrid();
    auto* memo = new TKavra_Memo();
    dialog->AddTool(grid);
    dialog->AddTool(memo);
    memo->SetPropertyStringByName("Top", "130");
    // AValue writes to the cell that ACol and ARow point at. In a new grid that is column 0, row
    // 0, as the table's item shows further down.
    grid->SetPropertyStringByName("AValue", "Dřevina");
    // A radio group chooses among the items it was given.
    auto* group = new TKavra_RadioGroup();
    dialog->AddTool(group);
    // There are no items yet, so index 0 points at nothing and the group stays at -1, which means
    // none chosen.
    group->SetPropertyStringByName("ItemIndex", "0");
    EXPECT_EQ(group->GetPropertyStringByName("ItemIndex"), "-1");
    // Three items give the indexes 0 to 2, so the 2 set below picks the last. Setting -1
    // afterwards takes the choice back.
    for (const char* item : {"1:5000", "1:10000", "1:25000"})
        group->SetPropertyStringByName("NextItem", item);
    group->SetPropertyStringByName("ItemIndex", "2");
    EXPECT_EQ(group->GetPropertyStringByName("ItemIndex"), "2");
    group->SetPropertyStringByName("ItemIndex", "-1");
    EXPECT_EQ(group->GetPropertyStringByName("ItemIndex"), "-1");
    auto* table = dynamic_cast<QTableWidget*>(grid->Control());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "Dřevina");

    // An empty memo's last line is a new one.
    EXPECT_EQ(memo->GetPropertyStringByName("LastText"), "");
    memo->SetPropertyStringByName("LastText", "první");
    // NextText adds a line even when the text is empty. The three writes give three lines, hence
    // two line breaks in a row.
    memo->SetPropertyStringByName("NextText", "");
    memo->SetPropertyStringByName("NextText", "třetí");
    auto* text = dynamic_cast<QPlainTextEdit*>(memo->Control());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "první\n\ntřetí");
    EXPECT_EQ(memo->GetPropertyStringByName("LastText"), "třetí");
    memo->SetPropertyStringByName("ClearIt", "True");
    EXPECT_EQ(memo->GetPropertyStringByName("LastText"), "");
    // A cleared memo has no line, so this write makes an empty one and NextText goes below it.
    // LastText reads as empty both before and after, and just the leading line break in the widget
    // shows the difference.
    memo->SetPropertyStringByName("LastText", "");
    memo->SetPropertyStringByName("NextText", "druhá");
    EXPECT_EQ(text->toPlainText(), "\ndruhá");

    Run(dialog, [&](QDialog& d) {
        // visualRect answers in viewport coordinates, so the click is sent to the viewport and not
        // to the table, whose headers would shift it.
        const QRect cell = table->visualRect(table->model()->index(1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        d.accept();
    });
    EXPECT_EQ(grid->GetPropertyStringByName("ACol"), "1");
    EXPECT_EQ(grid->GetPropertyStringByName("ARow"), "1");
    // The click moved the address to column 1, row 1, so the value lands there and not in the
    // first cell written above.
    grid->SetPropertyStringByName("AValue", "42");
    EXPECT_EQ(table->item(1, 1)->text(), "42");
    // A cell outside the grid is not there to write.
    grid->SetPropertyStringByName("ACol", "5");
    grid->SetPropertyStringByName("AValue", "x");
    EXPECT_EQ(grid->GetPropertyStringByName("AValue"), "");
    world->WorkPlace()->FreeElement(dialog);
}

// Checks three ways of placing a control: inside another control, aligned to the sides of its
// host, and anchored so that it follows a change of the host's size.
TEST_F(FormsTest, ControlsNestAndAlignInTheirHosts)
{
    auto* dialog = Make<TKavraDialog>("Panely");
    auto* panel = new TKavra_Panel();
    dialog->AddTool(panel);
    panel->SetPropertyStringByName("Height", "60");
    panel->SetPropertyStringByName("Align", "alTop");
    auto* edit = new TKavra_Edit();
    panel->AddTool(edit);
    edit->SetPropertyStringByName("Align", "alClient");
    auto* box = new TKavra_ScrollBox();
    dialog->AddTool(box);
    box->SetPropertyStringByName("Align", "alClient");
    auto* label = new TKavra_Label();
    box->AddTool(label);
    // Lies far below the visible part of the box, so the box has something to scroll to.
    label->SetPropertyStringByName("Top", "500");
    label->SetPropertyStringByName("Caption", "dole");

    EXPECT_EQ(edit->Control()->Parent(), panel->Control());
    EXPECT_EQ(label->Control()->Parent(), box->Control());
    EXPECT_EQ(panel->Control()->Parent(), dialog->DialogForm());
    // The at sign reaches the widget's own properties.
    edit->SetPropertyStringByName("@Hint", "Číslo porostu");
    EXPECT_EQ(dynamic_cast<QWidget*>(edit->Control())->toolTip(), "Číslo porostu");
    // The default maximum of a QLineEdit, read straight from the Qt property. A name the widget
    // does not have reads as empty text and is no error.
    EXPECT_EQ(edit->GetPropertyStringByName("@maxLength"), "32767");
    EXPECT_EQ(edit->GetPropertyStringByName("@NoSuchProperty"), "");

    // A button anchored right and bottom moves with the dialog's corner, a
    // memo anchored on all sides stretches.
    auto* button = new TKavra_Button();
    dialog->AddTool(button);
    button->SetPropertyStringByName("Left", "100");
    button->SetPropertyStringByName("Top", "100");
    // With left and top released and right and bottom held, the button keeps its distance to the
    // lower right corner and moves without changing size.
    button->SetPropertyStringByName("AnchorLeft", "False");
    button->SetPropertyStringByName("AnchorTop", "False");
    button->SetPropertyStringByName("AnchorRight", "True");
    button->SetPropertyStringByName("AnchorBottom", "True");
    auto* memo = new TKavra_Memo();
    dialog->AddTool(memo);
    memo->SetPropertyStringByName("Width", "50");
    memo->SetPropertyStringByName("Height", "40");
    // Left and top are not set here and hold by default, so adding right and bottom fixes all four
    // sides and the memo stretches.
    memo->SetPropertyStringByName("AnchorRight", "True");
    memo->SetPropertyStringByName("AnchorBottom", "True");
    // Taken before the size changes, so the expected shifts follow from the dialog's real starting
    // size. Were it 320 wide, dw would be -20 and the button would move from 100 to 80.
    const QSize before(dialog->Width(), dialog->Height());
    dialog->SetPropertyStringByName("Width", "300");
    dialog->SetPropertyStringByName("Height", "250");
    const int dw = 300 - before.width(), dh = 250 - before.height();
    EXPECT_EQ(button->GetPropertyStringByName("Left"), QString::number(100 + dw));
    EXPECT_EQ(button->GetPropertyStringByName("Top"), QString::number(100 + dh));
    EXPECT_EQ(memo->GetPropertyStringByName("Width"), QString::number(50 + dw));
    EXPECT_EQ(memo->GetPropertyStringByName("Height"), QString::number(40 + dh));
    EXPECT_EQ(memo->GetPropertyStringByName("Left"), "0");
    Run(dialog, [&](QDialog& d) {
        // Lets the pending layout and resize events run, so the geometry read below is the settled
        // one.
        QApplication::processEvents();
        // The panel across the top, the edit filling it, the box the rest
        // above the buttons.
        EXPECT_EQ(panel->GetPropertyStringByName("Width"), "300");
        EXPECT_EQ(panel->GetPropertyStringByName("Top"), "0");
        EXPECT_EQ(box->GetPropertyStringByName("Top"), "60");
        // Of the height of 250 the panel takes 60 at the top and the standard buttons keep 43 at
        // the bottom, which leaves 147 for the box.
        EXPECT_EQ(box->GetPropertyStringByName("Height"), QString::number(250 - 60 - 43));
        EXPECT_GT(edit->Control()->Width(), 250);
        // The box scrolls down to its label.
        auto* area = dynamic_cast<QAbstractScrollArea*>(box->Control());
        ASSERT_NE(area, nullptr);
        // The label starts at 500 and the box shows at most 147, so the scroll range has to be at
        // least 353.
        EXPECT_GT(area->verticalScrollBar()->maximum(), 300);
        d.reject();
    });
    EXPECT_EQ(dialog->Result, 2);
    world->WorkPlace()->FreeElement(dialog);
}

// Notes the dropped file names.
class DropNotingDialog : public TKavraDialog {
public:
    // Takes the place of the dialog's own handling. A message that carries no text is marked as
    // handled too, but adds nothing to files.
    void on_tm_DropFile(TKavraMessage*& message, bool& handled) override
    {
        if (auto* t = dynamic_cast<TKavraTextMessage*>(message)) files << t->Text;
        handled = true;
    }
    // Holds the names in the order in which their messages arrive.
    QStringList files;
};

TEST_F(FormsTest, FilesDroppedOnTheDialogReachItsTool)
{
    auto* dialog = Make<DropNotingDialog>("Soubory");
    auto* form = dynamic_cast<QDialog*>(dialog->DialogForm());
    ASSERT_NE(form, nullptr);
    // Plays Qt's own order of a drag: the enter event first, and the drop only if the enter was
    // accepted. Returns whether the form took the drag.
    auto drop = [form] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/data/a.kvr"), QUrl::fromLocalFile("/data/b c.txt"),
            QUrl::fromLocalFile("/data/č.oil")});
        // sendEvent delivers before it returns, so the events may point to the mime data on the
        // stack.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form, &event);
        return true;
    };
    // Not accepting drops: refused.
    EXPECT_FALSE(drop());
    dialog->SetPropertyStringByName("AcceptDropFiles", "True");
    EXPECT_TRUE(drop());
    // The drop posts one message per file, so the list stays empty until the queue is drained.
    DrainEngineMessages();
    // Three files give four entries: an empty text follows the last name and marks the end. Spaces
    // and accented letters come through unchanged.
    EXPECT_EQ(dialog->files, (QStringList {"/data/a.kvr", "/data/b c.txt", "/data/č.oil", ""}));
    world->WorkPlace()->FreeElement(dialog);
}

}  // namespace
