// The script-built controls pass their properties to their controls, post
// their scripts when the controls' events fire, and fill their lists from
// the elements of their input.
#include "gis/controls/controlelements.h"
#include "gis/controls/fakecontrols_test.h"
#include "gis/controls/kavradialog.h"
#include "gis/controls/registration.h"
#include "gis/tools/tooltest_test.h"
#include "platform/encoding/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A test first puts a FakeScriptFormFactory on its stack if it wants real controls, then makes
// tools through Make, feeds them through Entity or their properties, and checks the
// FakeScriptControl behind Script(). Without that factory a tool has no control at all, which one
// test relies on. The elements live in the work place of the shared world, so loops over many
// cases free their tools as they go.
class ControlsTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Make creates tools by class name, so the classes must be registered before any test body
        // runs.
        RegisterControlClasses();
    }
    // A control tool of the class by its registered name, in the work place.
    TKavraControlTool* Make(const char* className)
    {
        TElement* e
            = world->WorkPlace()->CreateElement(QString::fromLatin1(className), QStringLiteral("prvek"));
        auto* tool = dynamic_cast<TKavraControlTool*>(e);
        // EXPECT and not ASSERT, because the fatal form works only in functions returning void. A
        // wrong class name is reported here and the caller still receives null, so callers rely on
        // the name being a registered TKavraControlTool.
        EXPECT_NE(tool, nullptr) << className;
        return tool;
    }
    // An entity of string elements: name and value each.
    TStringListElement* Entity(const QList<QPair<QString, QString>>& items)
    {
        // The work place takes the list over in AddElement, so tests do not delete it. The pairs
        // keep their order: Get(0) is the element of the first pair, which the index checks of the
        // list tests build on.
        auto* list = new TStringListElement();
        list->SetName("seznam");
        for (const auto& [name, value] : items) list->AddNameString(name, value);
        world->WorkPlace()->AddElement(list);
        return list;
    }
};

TEST_F(ControlsTest, PropertiesReachTheControlOfEachClass)
{
    // The factory must exist before the first Make and outlive the tools' use of their controls,
    // so it stands at the top of the test.
    FakeScriptFormFactory factory;
    const struct {
        const char* cls;
        const char* name;
        const char* value;
    } cases[] = {
        {"TKavra_Button", "Caption", "&Uložit"},
        {"TKavra_Button", "ModalResult", "1"},
        {"TKavra_Button", "Font_Name", "Arial"},
        {"TKavra_Label", "Caption", "Porost:"},
        {"TKavra_Label", "AutoSize", "True"},
        {"TKavra_Label", "Font_Size", "10"},
        {"TKavra_Panel", "Caption", "Souřadnice"},
        {"TKavra_Panel", "Color", "255"},
        {"TKavra_ScrollBox", "AutoScroll", "False"},
        {"TKavra_ScrollBox", "Horiz", "False"},
        {"TKavra_ScrollBox", "Vert", "False"},
        {"TKavra_ScrollBox", "Color", "65280"},
        {"TKavra_ComboBox", "Text", "smrk"},
        {"TKavra_ComboBox", "DropDownCount", "20"},
        {"TKavra_ListBox", "MultiSelect", "True"},
        {"TKavra_ListBox", "ExtendedSelect", "True"},
        {"TKavra_ListBox", "Color", "16711680"},
        {"TKavra_CheckListBox", "Color", "12632256"},
        {"TKavra_Edit", "Text", "601000"},
        {"TKavra_Edit", "Font_Style", "[fsBold]"},
        {"TKavra_CheckBox", "Caption", "Jen porosty"},
        {"TKavra_CheckBox", "Checked", "True"},
        {"TKavra_CheckBox", "Allignment", "taLeftJustify"},
        {"TKavra_RadioButton", "Checked", "True"},
        {"TKavra_RadioButton", "Allignment", "taLeftJustify"},
        {"TKavra_RadioGroup", "Caption", "Měřítko"},
        {"TKavra_RadioGroup", "Columns", "3"},
        {"TKavra_Memo", "Scrollbars", "ssBoth"},
        {"TKavra_Memo", "WordWrap", "False"},
        {"TKavra_Gauge", "BackColor", "8421504"},
        {"TKavra_Gauge", "ForeColor", "255"},
        {"TKavra_Gauge", "MinValue", "10"},
        {"TKavra_Gauge", "MaxValue", "500"},
        {"TKavra_Gauge", "Progress", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name);
        TKavraControlTool* tool = Make(c.cls);
        ASSERT_NE(tool->Script(), nullptr);
        const QString before = tool->GetPropertyStringByName(c.name);
        // The value written must differ from the one the control starts with, otherwise a setter
        // that does nothing would pass. This is why AutoScroll, Horiz, Vert and WordWrap are
        // tested with False, and AutoSize and Checked with True. A new row needs a value that is
        // not the default.
        EXPECT_NE(before, c.value);
        tool->SetPropertyStringByName(c.name, c.value);
        EXPECT_EQ(tool->GetPropertyStringByName(c.name), c.value);
        // A second tool of the class keeps its own value: the value is the
        // control's, not the class's.
        TKavraControlTool* other = Make(c.cls);
        // The first tool is still alive with its changed value here, so a value kept in a static
        // or shared place would show up in the second tool.
        EXPECT_EQ(other->GetPropertyStringByName(c.name), before);
        world->WorkPlace()->FreeElement(tool);
        world->WorkPlace()->FreeElement(other);
    }
}

TEST_F(ControlsTest, ClassesThatDoNotTakeOverAPropertyIgnoreIt)
{
    FakeScriptFormFactory factory;
    const struct {
        const char* cls;
        const char* name;
        const char* value;
        const char* read;
    } cases[] = {
        // The button keeps the control's auto-size to itself.
        {"TKavra_Button", "AutoSize", "True", "False"},
        {"TKavra_Edit", "Caption", "text", ""},
        {"TKavra_Edit", "Color", "255", "0"},
        {"TKavra_Splitter", "Font_Name", "Arial", ""},
        {"TKavra_Gauge", "Caption", "text", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name);
        TKavraControlTool* tool = Make(c.cls);
        // The write has to pass quietly: a script may set a property the class does not support
        // and goes on. The following read then gives the neutral value, for example 0 for the
        // color of an edit although 255 was written.
        tool->SetPropertyStringByName(c.name, c.value);
        EXPECT_EQ(tool->GetPropertyStringByName(c.name), c.read);
        world->WorkPlace()->FreeElement(tool);
    }
}

TEST_F(ControlsTest, WithoutAControlPropertiesReadNothingAndSomeRaise)
{
    // No factory is made in this test, so the tools have no control and each getter falls back to
    // its own neutral value. The fallbacks differ by type: an empty text, False, 0, or -1 for the
    // index of a radio group, where 0 would mean the first item.
    const struct {
        const char* cls;
        const char* name;
        const char* read;  // "Err": the read fails
    } cases[] = {
        {"TKavra_Button", "Caption", ""},
        {"TKavra_Label", "AutoSize", "False"},
        {"TKavra_ComboBox", "Text", ""},
        {"TKavra_ComboBox", "SelectedElement", "0"},
        {"TKavra_Edit", "Text", "Err"},
        {"TKavra_ListBox", "Color", "Err"},
        {"TKavra_CheckBox", "Allignment", "taRightJustify"},
        {"TKavra_RadioGroup", "ItemIndex", "-1"},
        {"TKavra_StringGrid", "AValue", ""},
        {"TKavra_Memo", "LastText", ""},
        {"TKavra_Gauge", "Progress", "0"},
        {"TKavra_CheckListBox", "CheckedString", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name);
        TKavraControlTool* tool = Make(c.cls);
        EXPECT_EQ(tool->Control(), nullptr);
        // The same "1" is written to every property to show that nothing is remembered without a
        // control: the gauge's Progress still reads 0. Writing by name must return normally even
        // for the list box's Color, whose accessors raise Exception without a control.
        tool->SetPropertyStringByName(c.name, "1");
        const QString read = tool->GetPropertyStringByName(c.name);
        // Reading by name turns an exception into a text starting with "Err", so the failure is
        // recognised by its prefix and the wording stays free.
        if (QString(c.read) == "Err") {
            EXPECT_TRUE(read.startsWith("Err")) << read.toStdString();
        } else {
            EXPECT_EQ(read, c.read);
        }
        world->WorkPlace()->FreeElement(tool);
    }
}

TEST_F(ControlsTest, EventsPostTheirScriptsOnlyWhenNamed)
{
    FakeScriptFormFactory factory;
    using Fire = void (*)(FakeScriptControl&);
    const Fire click = [](FakeScriptControl& c) { c.OnClick(); };
    // Setting the text is what fires the change event. The loop sets the same text twice, once
    // before and once after the script is named, and expects a post from the second, so the fake
    // has to fire even when the text stays equal.
    const Fire change = [](FakeScriptControl& c) { c.SetText("nový"); };
    const Fire check = [](FakeScriptControl& c) { c.OnClickCheck(); };
    const struct {
        const char* cls;
        const char* property;
        Fire fire;
    } cases[] = {
        {"TKavra_Button", "OnClickScript", click},
        {"TKavra_Panel", "OnClickScript", click},
        {"TKavra_ListBox", "OnClickScript", click},
        {"TKavra_CheckListBox", "OnClickScript", click},
        {"TKavra_CheckListBox", "OnClickCheckScript", check},
        {"TKavra_CheckBox", "OnClickScript", click},
        {"TKavra_RadioGroup", "OnClickScript", click},
        {"TKavra_Edit", "OnChangeScript", change},
        {"TKavra_ComboBox", "OnChangeScript", change},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.property);
        TKavraControlTool* tool = Make(c.cls);
        FakeScriptControl* control = dynamic_cast<FakeScriptControl*>(tool->Script());
        ASSERT_NE(control, nullptr);
        // The main tool records scripts and senders across all cases, so both lists are emptied
        // before each one. Otherwise the exact comparisons below would count the posts of earlier
        // classes.
        main->scripts.clear();
        main->senders.clear();
        // Nothing named: nothing posted.
        c.fire(*control);
        // Draining comes before the check because a post shows up in main->scripts only after the
        // queue is processed. Without it an unwanted post would go unnoticed here and surface
        // after the second firing.
        DrainEngineMessages();
        EXPECT_TRUE(main->scripts.isEmpty());
        tool->SetPropertyStringByName(c.property, "udalost.oil");
        c.fire(*control);
        // Posted, not waited for.
        EXPECT_TRUE(main->scripts.isEmpty());
        DrainEngineMessages();
        EXPECT_EQ(main->scripts, QStringList {"udalost.oil"});
        ASSERT_EQ(main->senders.size(), 1u);
        // The message carries the tool whose control fired, so one script file can serve several
        // controls and still tell them apart.
        EXPECT_EQ(main->senders[0], tool);
        world->WorkPlace()->FreeElement(tool);
    }
}

TEST_F(ControlsTest, AComboBoxShowsTheNamedPropertiesJoinedAndSelectsTheFirstItem)
{
    FakeScriptFormFactory factory;
    TStringListElement* entity = Entity({{"SM", "smrk"}, {"BK", "buk"}});
    auto* combo = dynamic_cast<TKavra_ComboBox*>(Make("TKavra_ComboBox"));
    auto* control = dynamic_cast<FakeScriptControl*>(combo->Script());
    // The names are separated by commas, but the values are joined with nothing between them: Name
    // "SM" and Value "smrk" give "SMsmrk". The property must be set before SetInput, because the
    // texts are built while the list is filled.
    combo->SetPropertyStringByName("NamePropertiesString", "Name,Value");
    combo->SetInput(entity);
    EXPECT_EQ(control->items, (QStringList {"SMsmrk", "BKbuk"}));
    EXPECT_EQ(control->index, 0);
    EXPECT_EQ(combo->SelectedElement(), entity->Get(0));
    // Without the names the items are the elements' names; a new input
    // replaces the items.
    combo->NamePropertiesString.clear();
    // NamePropertiesString is a plain field, so clearing it leaves the shown items alone; only a
    // new SetInput builds them again.
    combo->SetInput(entity);
    EXPECT_EQ(control->items, (QStringList {"SM", "BK"}));
    // An input that is no entity, or an empty one, leaves the list empty
    // and the selection as it was.
    for (TElement* input :
        {static_cast<TElement*>(new TStringElement()), static_cast<TElement*>(new TStringListElement())}) {
        world->WorkPlace()->AddElement(input);
        // An index of 1 is planted so that the control points past the end of the emptied list.
        // SelectedElement must then check the range and return none, not the element that stood
        // there before.
        control->index = 1;
        combo->SetInput(input);
        EXPECT_TRUE(control->items.isEmpty());
        EXPECT_EQ(combo->SelectedElement(), nullptr);
        world->WorkPlace()->FreeElement(input);
    }
    world->WorkPlace()->FreeElement(combo);
}

TEST_F(ControlsTest, AListBoxSelectsByElementAndListsItsSelectionInOneEntity)
{
    FakeScriptFormFactory factory;
    TStringListElement* entity = Entity({{"1a", "x"}, {"1b", "y"}, {"2a", "z"}});
    auto* list = dynamic_cast<TKavra_ListBox*>(Make("TKavra_ListBox"));
    auto* control = dynamic_cast<FakeScriptControl*>(list->Script());
    list->SetInput(entity);
    EXPECT_EQ(control->index, 0);
    list->SetSelectedElement(entity->Get(2));
    EXPECT_EQ(control->index, 2);
    // As a property the selected element is passed as the text of its handle, not as its name.
    EXPECT_EQ(list->GetPropertyStringByName("SelectedElement"), ElementHandleText(entity->Get(2)));
    // An element not listed, or none, selects nothing.
    list->SetSelectedElement(entity);
    EXPECT_EQ(control->index, -1);
    list->SetSelectedElement(entity->Get(1));
    list->SetSelectedElement(nullptr);
    EXPECT_EQ(control->index, -1);

    // One selects: the current item. Many: every selected item, in order.
    list->SetSelectedElement(entity->Get(1));
    // With multiSelect off the answer comes from the current index, here 1, and the selected flags
    // play no part.
    TOwnerEntity* selected = list->SelectedElements();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetName(), "ListBox_Select");
    ASSERT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->Get(0), entity->Get(1));
    control->multiSelect = true;
    control->selected = {true, false, true};
    // The same entity is returned on each call with its content replaced: it held item 1 and now
    // holds items 0 and 2. A caller that keeps the pointer sees it change at the next call.
    EXPECT_EQ(list->SelectedElements(), selected);
    ASSERT_EQ(selected->Count(), 2);
    EXPECT_EQ(selected->Get(0), entity->Get(0));
    EXPECT_EQ(selected->Get(1), entity->Get(2));
    // The selection lends the elements: they stay their input's.
    EXPECT_EQ(entity->Count(), 3);
    // The two owners are the input and "ListBox_Select". Item 0 counts both because the flags have
    // just selected it.
    EXPECT_EQ(entity->Get(0)->GetOwnersCount(), 2);

    // An element freed elsewhere is no longer any item's (once the
    // selection no longer holds it too).
    TElement* gone = entity->Get(2);
    control->multiSelect = false;
    // Called for its effect: the current index is still 1, so the refill drops items 0 and 2 from
    // the selection entity. The input is then the only owner of item 2, and FreeElement below
    // really ends its life.
    list->SelectedElements();
    list->SetSelectedElement(gone);
    entity->FreeElement(gone);
    ASSERT_EQ(entity->Count(), 2);
    control->multiSelect = true;
    // The control's index is still 2, but the reference number stored for that item no longer
    // finds an element, so the result is none. A stored pointer would dangle here.
    EXPECT_EQ(list->SelectedElement(), nullptr);
    control->selected = {true, false, true};
    // Items 0 and 2 are flagged, yet only item 0 still has an element. Freed elements are left out
    // and no null is put into the entity.
    EXPECT_EQ(list->SelectedElements()->Count(), 1);

    world->WorkPlace()->FreeElement(list);
    // Freeing the list box left the input whole.
    EXPECT_EQ(entity->Count(), 2);
    EXPECT_EQ(entity->Get(0)->GetName(), "1a");
}

TEST_F(ControlsTest, ACheckListBoxChecksByPropertyByNamesAndAll)
{
    FakeScriptFormFactory factory;
    auto* input = new TOwnerEntity();
    world->WorkPlace()->AddElement(input);
    const QList<QPair<const char*, bool>> values = {{"hranice", true}, {"texty", false}, {"plochy", true}};
    for (const auto& [name, value] : values) {
        auto* b = new TBooleanElement();
        b->SetName(name);
        b->SetAsBoolean(value);
        input->AddElement(b);
    }
    auto* box = dynamic_cast<TKavra_CheckListBox*>(Make("TKavra_CheckListBox"));
    auto* control = dynamic_cast<FakeScriptControl*>(box->Script());

    // Without an input names check nothing.
    box->SetCheckedString("hranice");
    EXPECT_EQ(box->CheckedString(), "");

    const struct {
        bool byProperty, reverse;
        std::vector<bool> checked;
    } fills[] = {
        {false, false, {false, false, false}},
        {true, false, {true, false, true}},
        {true, true, {false, true, false}},
    };
    // The three flags are set before SetInput because the check marks are decided right after
    // filling. With values true, false, true, checking by property marks the first and third item,
    // and the reverse marks only the second. The first row also sets CheckPropertyName, which
    // shows that the name alone checks nothing.
    for (const auto& f : fills) {
        SCOPED_TRACE(f.reverse);
        box->CheckByProperty = f.byProperty;
        box->CheckByPropertyReverse = f.reverse;
        box->CheckPropertyName = "Value";
        box->SetInput(input);
        EXPECT_EQ(control->checked, f.checked);
        // A check list box selects no item.
        EXPECT_EQ(control->index, -1);
    }
    // Nothing selected: unchecked, and writes go nowhere.
    EXPECT_FALSE(box->SelectedIsChecked());
    // The index is -1 after filling, so there is no item to write to. The marks left by the last
    // fill, only the second one, must survive.
    box->SetSelectedIsChecked(true);
    EXPECT_EQ(control->checked, (std::vector<bool> {false, true, false}));

    // The names replace the former marks: "texty" loses its mark because it is not named, and
    // "neni" matches no item and is ignored. Reading gives the list's order, not the written one,
    // so the text comes back as "hranice,plochy".
    box->SetPropertyStringByName("CheckedString", "plochy,hranice,neni");
    EXPECT_EQ(control->checked, (std::vector<bool> {true, false, true}));
    EXPECT_EQ(box->GetPropertyStringByName("CheckedString"), "hranice,plochy");
    TOwnerEntity* checked = box->CheckedElements();
    EXPECT_EQ(checked->GetName(), "ListBox_Check");
    ASSERT_EQ(checked->Count(), 2);
    EXPECT_EQ(checked->Get(1), input->Get(2));
    // An empty list of names changes nothing.
    box->SetCheckedString("");
    // Removing all marks therefore goes through CheckAll set to False, as further down, and not
    // through an empty text.
    EXPECT_EQ(box->CheckedString(), "hranice,plochy");

    box->SetPropertyStringByName("CheckAll", "True");
    EXPECT_EQ(box->CheckedString(), "hranice,texty,plochy");
    // Item 1 is "texty", so SelectedIsChecked clears this one mark and leaves its neighbours
    // checked.
    control->index = 1;
    box->SetPropertyStringByName("SelectedIsChecked", "False");
    EXPECT_EQ(box->CheckedString(), "hranice,plochy");
    EXPECT_EQ(box->GetPropertyStringByName("SelectedIsChecked"), "False");
    box->SetPropertyStringByName("CheckAll", "False");
    EXPECT_EQ(box->CheckedString(), "");
    EXPECT_EQ(box->CheckedElements(), checked);
    EXPECT_EQ(checked->Count(), 0);
    world->WorkPlace()->FreeElement(box);
    EXPECT_EQ(input->Count(), 3);
}

TEST_F(ControlsTest, ARadioGroupAndAGridKeepTheirItemsAndCells)
{
    FakeScriptFormFactory factory;
    TKavraControlTool* group = Make("TKavra_RadioGroup");
    auto* control = dynamic_cast<FakeScriptControl*>(group->Script());
    // NextItem is an action in the form of a property: each write appends one item. ItemIndex
    // counts from 0, so 1 below means the second item.
    group->SetPropertyStringByName("NextItem", "1:5000");
    group->SetPropertyStringByName("NextItem", "1:10000");
    group->SetPropertyStringByName("ItemIndex", "1");
    EXPECT_EQ(control->items, (QStringList {"1:5000", "1:10000"}));
    EXPECT_EQ(group->GetPropertyStringByName("ItemIndex"), "1");

    TKavraControlTool* grid = Make("TKavra_StringGrid");
    auto* cells = dynamic_cast<FakeScriptControl*>(grid->Script());
    // ACol and ARow only store the address, and AValue then reads or writes the cell there, so a
    // script sets the address first. The column comes before the row in Cell(1, 0); the empty
    // Cell(0, 1) proves that the two are not swapped.
    grid->SetPropertyStringByName("ACol", "1");
    grid->SetPropertyStringByName("ARow", "0");
    grid->SetPropertyStringByName("AValue", "Výměra");
    EXPECT_EQ(cells->Cell(1, 0), "Výměra");
    EXPECT_EQ(cells->Cell(0, 1), "");
    // The user selecting a cell addresses it.
    bool can = false;
    // The handler stores column 0 and row 1 in the tool and must set the flag itself, which is why
    // it starts as false. The next AValue then goes to the cell the user picked.
    cells->OnSelectCell(0, 1, can);
    EXPECT_TRUE(can);
    EXPECT_EQ(grid->GetPropertyStringByName("ACol"), "0");
    EXPECT_EQ(grid->GetPropertyStringByName("ARow"), "1");
    grid->SetPropertyStringByName("AValue", "12,5");
    EXPECT_EQ(cells->Cell(0, 1), "12,5");
}

TEST_F(ControlsTest, AMemoAppendsReplacesAndKeepsItsLinesInAFile)
{
    FakeScriptFormFactory factory;
    TKavraControlTool* memo = Make("TKavra_Memo");
    auto* control = dynamic_cast<FakeScriptControl*>(memo->Script());
    // The last line of an empty memo is a new one.
    EXPECT_EQ(memo->GetPropertyStringByName("LastText"), "");
    // With no line to replace, the write appends one. Later, with two lines present, the same
    // property overwrites "druhá" and the count stays at two.
    memo->SetPropertyStringByName("LastText", "první");
    EXPECT_EQ(control->lines, QStringList {"první"});
    memo->SetPropertyStringByName("NextText", "druhá");
    memo->SetPropertyStringByName("LastText", "žluťoučký kůň");
    EXPECT_EQ(control->lines, (QStringList {"první", "žluťoučký kůň"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("memo.txt");
    memo->SetPropertyStringByName("SaveToFile", path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Code page 1250 with CR LF: "ž" is 0x9E, "ů" 0xF9.
    EXPECT_EQ(bytes, QByteArray("prvn\xED\r\n\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n"));

    // The memo is emptied so that the lines found after loading can come only from the file.
    memo->SetPropertyStringByName("ClearIt", "True");
    EXPECT_TRUE(control->lines.isEmpty());
    memo->SetPropertyStringByName("LoadFromFile", path);
    EXPECT_EQ(control->lines, (QStringList {"první", "žluťoučký kůň"}));
    // A UTF-8 file with its mark and a last line without a break.
    QFile u(dir.filePath("utf8.txt"));
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.write("\xEF\xBB\xBFjedna\n\ndva");
    u.close();
    memo->SetPropertyStringByName("LoadFromFile", u.fileName());
    // The mark is not part of the first line, the empty middle line is kept, and the last line
    // counts although no break follows it.
    EXPECT_EQ(control->lines, (QStringList {"jedna", "", "dva"}));

    // A save that cannot be written fails loudly and leaves the former file.
    TKavra_Memo* typed = dynamic_cast<TKavra_Memo*>(memo);
    // The methods are called directly because access by property name does not let the exception
    // through to the caller.
    EXPECT_THROW(typed->SaveToFile(dir.filePath("chybi/memo.txt")), Exception);
    EXPECT_THROW(typed->LoadFromFile(dir.filePath("chybi.txt")), Exception);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    // The file and its directory both lose the write right, so neither writing in place nor
    // putting a new file in its place can succeed.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Permission bits do not bind every account, an administrator's for example. Where the
    // directory stays writable the save may succeed, so the check is skipped.
    if (!QFileInfo(dir.path()).isWritable()) {
        EXPECT_THROW(typed->SaveToFile(path), Exception);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
    }
    // The write right is given back so that QTemporaryDir can delete the directory when it goes
    // out of scope.
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(MemoFile, LinesEndWithEveryKindOfBreakInEveryCode)
{
    // A lone CR, a lone LF and the pair CR LF each end one line, so "a\rb\nc\r\n\r\nd" has five
    // lines with an empty fourth. No bytes give no lines, while a single break gives one empty
    // line. The UTF-16 rows pass their length, 10 and 8 bytes, because a plain literal would be
    // cut at its first zero byte. In the little-endian row the bytes 6F 01 form U+016F, "ů".
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\xEF\xBB\xBF\xC5\xBEula\n", {"žula"}},
        {QByteArray("\xFF\xFEk\0\x6F\x01\r\0\n\0", 10), {"ků"}},
        {QByteArray("\xFE\xFF\0x\0\n\0y", 8), {"x", "y"}},
        {"k\xF9\xF2", {"kůň"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(MemoLinesFromBytes(c.bytes), c.lines);
    }
    // An empty line is written as a bare CR LF, so it survives reading the bytes back.
    EXPECT_EQ(MemoBytesFromLines({"kůň", ""}), QByteArray("k\xF9\xF2\r\n\r\n"));
}

TEST_F(ControlsTest, ControlsNestInPanelsAndTheAtSignReachesTheControl)
{
    FakeScriptFormFactory factory;
    TKavraControlTool* panel = Make("TKavra_Panel");
    auto* edit = new TKavra_Edit();
    ASSERT_EQ(panel->AddTool(edit), edit);
    // The edit is made with plain new and gets its control under the panel through AddTool. The
    // panel's control is both the owner, which governs lifetime, and the parent, which governs
    // where it is shown.
    EXPECT_EQ(edit->Control()->Owner(), panel->Control());
    EXPECT_EQ(edit->Control()->Parent(), panel->Control());
    // The at sign is not part of the key: "@Hint" asks the control's own properties for "Hint",
    // which reaches properties the tool class does not declare.
    dynamic_cast<FakeScriptControl*>(edit->Script())->platform.insert("Hint", "Číslo porostu");
    EXPECT_EQ(edit->GetPropertyStringByName("@Hint"), "Číslo porostu");
    // Freeing the panel's tool frees its control with the edit inside.
    world->WorkPlace()->FreeElement(panel);
}

}  // namespace
