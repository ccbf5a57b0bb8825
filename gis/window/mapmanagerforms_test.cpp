// The map manager's windows on the offscreen platform, used as a person
// uses them: choosing a map in the frame's list, switching a layer off in
// the modal editor's strip, ticking, colouring and moving layers in the
// non-modal editor's list.
#include "gis/window/mapmanagerforms.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/registration.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmanager/mapmanager.h"
#include "gis/mapmanager/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/render/registration.h"
#include "gis/tools/registration.h"
#include "gis/window/graphicwindow.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Notes the messages its tools post to it.
class NotingOwner : public TTechnology {
public:
    // Leaves the message unhandled and notes its number and data, so a test can check what a tool
    // sent and in which order.
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        // Set before the null check, so the caller gets a definite answer on both paths.
        handled = false;
        if (!message) return;
        numbers.push_back(message->Message);
        data.push_back(message->Data());
    }
    // Both lists grow by one entry per message, so data[i] belongs to numbers[i]. A test that
    // clears one must clear the other.
    std::vector<int> numbers;
    std::vector<TElement*> data;
};

// Builds the same small world for each test: the map Lesy with an area, a line and a point layer,
// and the map Katastr with no layers, which is the chosen one at the start. Tests create their own
// tool and hand it the maps.
class MapManagerFormsTest : public ::testing::Test {
protected:
    // The classes are registered and the windows installed before any object is made. The
    // installed windows apply only to tools created afterwards, so a tool made earlier would not
    // get the forms that the tests cast to.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterMapModelClasses();
        RegisterThematicLayerClasses();
        RegisterControlClasses();
        RegisterMapManagerClasses();
        InstallScriptForms();
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
        owner = new NotingOwner();
        world->WorkPlace()->AddElement(owner);
        maps = new TThematicMaps();
        maps->SetName(QStringLiteral("MAPS"));
        world->WorkPlace()->AddElement(maps);
        lesy = maps->NewMap(QStringLiteral("Lesy"));
        for (const char* name : {"ARE_POR", "LIN_CESTY", "PNT_BODY"}) {
            auto* layer = dynamic_cast<TThematicLayer*>(lesy->NewLayer(QString::fromLatin1(name)));
            ASSERT_NE(layer, nullptr);
            // The type is the first three letters of the name, so "LIN_CESTY" becomes "LIN". The
            // modal editor's test relies on this to get the line strip for the second layer.
            layer->LayerType = QString::fromLatin1(name).left(3);
            auto* data = new TOwnerEntity();
            data->AddElement(new TOwnerElement());
            layer->AddElement(data);
        }
        katastr = maps->NewMap(QStringLiteral("Katastr"));
        // Chooses the second map by its name. The frame's test starts from here and moves up to
        // Lesy.
        maps->MapName = QStringLiteral("Katastr");
        // Messages posted while the maps were built are delivered now, not in the middle of a
        // test.
        DrainEngineMessages();
    }
    void TearDown() override
    {
        // Queued messages are delivered while the elements of the world still exist; after the
        // delete it would be too late.
        DrainEngineMessages();
        delete world;
        InstallMapManagerWindows();  // the colour dialog a test replaced
    }
    // Looks the layer up by its present position, so the result follows the order in the map:
    // Layer(1) is LIN_CESTY until the drag in the last test and PNT_BODY after it. Gives null when
    // the entry is not a thematic layer.
    TThematicLayer* Layer(int i) { return dynamic_cast<TThematicLayer*>(lesy->Get(i)); }
    // Reads the order from the map itself, so a move is checked in the data and not just in the
    // list widget.
    QStringList LayerNames()
    {
        QStringList names;
        for (int i = 0; i < lesy->Count(); ++i) names << lesy->Get(i)->GetName();
        return names;
    }
    // Clicks the middle of a cell. The height comes from the row and the x position from the
    // header: a column that starts at 100 and is 40 wide is clicked at 120. The click goes to the
    // viewport, which is where an item view takes its mouse events, so the row must be scrolled
    // into view.
    static void ClickRow(QTreeWidget* list, int row, int column = 0, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        const int left = list->header()->sectionViewportPosition(column);
        const QPoint at(left + list->header()->sectionSize(column) / 2, r.center().y());
        QTest::mouseClick(list->viewport(), button, {}, at);
    }

    // Must stay declared before scoped, which is built from it; members are destroyed in reverse
    // order, so ui outlives scoped.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    NotingOwner* owner = nullptr;
    TThematicMaps* maps = nullptr;
    TThematicMap* lesy = nullptr;
    TThematicMap* katastr = nullptr;
};

TEST_F(MapManagerFormsTest, ChoosingAMapInTheFrameShowsIt)
{
    auto* tool = new TMapManagerFrame();
    owner->AddTool(tool);
    tool->SetMaps(maps);
    DrainEngineMessages();
    auto* frame = dynamic_cast<TMapManager_Frame*>(tool->aFrame());
    ASSERT_NE(frame, nullptr);
    QComboBox* combo = frame->Combo();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Katastr");
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_EQ(frame->SettingsButton()->toolTip(), "Nastavení map a zobrazení vrstev");
    QStringList menu;
    for (QAction* a : frame->Menu()->actions()) menu << a->text();
    EXPECT_EQ(menu,
        (QStringList {"Nastavení vrstev", "Vypnout všechny vrstvy", "Zapnout všechny vrstvy", "Obnovit mapy",
            "Profily map"}));
    // Forgets what the setup of the frame posted, so that the comparison below sees only the
    // effect of the key press.
    owner->numbers.clear();
    owner->data.clear();

    frame->show();
    combo->setFocus();
    // Moves from row 1, Katastr, to row 0, Lesy. A key press makes the combo box emit its
    // activated signal as a user's choice does; setting the index from code would not.
    QTest::keyClick(combo, Qt::Key_Up);
    DrainEngineMessages();
    EXPECT_EQ(combo->currentText(), "Lesy");
    EXPECT_EQ(maps->MapName, "Lesy");
    // Compares the whole list, so an extra, missing or reordered message fails too. It is an
    // ASSERT because data[0] is read next and must exist.
    ASSERT_EQ(owner->numbers, (std::vector<int> {tm_ChangeThematicMap, 36}));
    EXPECT_EQ(owner->data[0], lesy);
    frame->hide();
}

TEST_F(MapManagerFormsTest, ModalEditorStripSwitchesALayerOff)
{
    auto* tool = new TMapManagerFrame();
    owner->AddTool(tool);
    // Lesy has to be the chosen map before the editor opens, since Katastr would give no strips to
    // check.
    maps->MapName = QStringLiteral("Lesy");
    tool->SetMaps(maps);
    DrainEngineMessages();
    QStringList captions, strips;
    QString windowTitle;
    bool ran = false;
    // SettingsButtonClicked returns only after the modal dialog is closed, so the checks are
    // queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        windowTitle = dialog->windowTitle();
        // The widgets have no meta-object of their own: found by name.
        auto* form = dynamic_cast<TThematicMapsEditor_Form*>(
            dialog->findChild<QWidget*>(QStringLiteral("ThematicMapsEditor_Form")));
        ASSERT_NE(form, nullptr);
        // Names and captions are copied into strings of the test, because choosing another map
        // further down replaces the strips.
        for (TThematicLayerEditor_Frame* f : form->StripFrames()) {
            strips << f->objectName();
            captions << f->LayerName()->text();
        }
        ASSERT_EQ(form->StripFrames().size(), 3u);
        // The line layer got the line strip.
        EXPECT_NE(dynamic_cast<TThematicLinesLayerEditor_Frame*>(form->StripFrames()[1]), nullptr);
        QCheckBox* active = form->StripFrames()[0]->ActiveBox();
        EXPECT_TRUE(active->isChecked());
        QTest::mouseClick(active, Qt::LeftButton);
        auto* lines = dynamic_cast<TThematicLinesLayerEditor_Frame*>(form->StripFrames()[1]);
        // Both clicks on the strips come before the other map is chosen, while these frames are
        // still the ones shown.
        if (lines) QTest::mouseClick(lines->LinePointsBox(), Qt::LeftButton);
        // Another map: its (no) strips.
        ClickRow(form->MapList(), 1);
        EXPECT_TRUE(form->StripFrames().empty());
        ran = true;
        // Ends the modal loop, which lets SettingsButtonClicked return and the test go on.
        QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
    });
    tool->SettingsButtonClicked();
    // Shows that the queued checks got as far as the close button; a failed ASSERT inside the
    // lambda leaves only the lambda, not the test.
    ASSERT_TRUE(ran);
    EXPECT_TRUE(windowTitle.startsWith(QStringLiteral("Lesy"))) << windowTitle.toStdString();
    EXPECT_EQ(strips, (QStringList {"ThematicLayer_0", "ThematicLayer_1", "ThematicLayer_2"}));
    EXPECT_EQ(captions, (QStringList {"ARE_POR", "LIN_CESTY", "PNT_BODY"}));
    // Read from the layers after the dialog has gone: the strips' changes were stored in the map
    // and outlived the switch to Katastr.
    EXPECT_TRUE(Layer(0)->SwitchedOff());
    EXPECT_TRUE(Layer(1)->LinePoints);
}

TEST_F(MapManagerFormsTest, LayerListTicksColoursAndMovesLayers)
{
    auto* tool = new TThematicMaps_Editor();
    world->WorkPlace()->AddElement(tool);
    tool->OnReviewScript = QStringLiteral("review.oil");
    tool->SetInput(maps);
    tool->SetVisible(true);
    auto* form = dynamic_cast<TTematicMap_Editor_Form*>(tool->Form());
    ASSERT_NE(form, nullptr);
    // The clicks and the drop below take their points from the rows' positions on screen, so the
    // window has to be shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_FALSE(tool->IgnoreChanges());
    EXPECT_EQ(form->MapList()->headerItem()->text(0), "Mapy:");
    ASSERT_EQ(form->MapList()->topLevelItemCount(), 2);

    // Choose the map: its layers are listed, all ticked.
    ClickRow(form->MapList(), 0);
    TLayerListWidget* list = form->ListLayers();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "LIN_CESTY");
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);

    // Untick the line layer with the keyboard.
    ClickRow(list, 1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    // The click before it landed in the middle of the name and only made the row current; Space is
    // what toggles the tick of the current row.
    QTest::keyClick(list, Qt::Key_Space);
    DrainEngineMessages();
    EXPECT_TRUE(Layer(1)->SwitchedOff());
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(list->topLevelItem(1)->font(0).bold()) << "the chosen entry in bold";

    // A left click in the colour column toggles the colour's use.
    EXPECT_FALSE(Layer(2)->UseColor());
    ClickRow(list, 2, 1);
    EXPECT_TRUE(Layer(2)->UseColor());
    // In the name column neither button changes the colour.
    std::vector<qint32> offered;
    // Stands in for the colour dialog, which would wait for a person. It notes the colour it was
    // offered and answers with a fixed one. It refers to a local variable of this test, so it must
    // not stay installed afterwards; TearDown puts the usual dialog back.
    MapColorChooser() = [&](qint32 color) -> std::optional<qint32> {
        offered.push_back(color);
        return 0x00FF00;
    };
    // Differs from the 0x00FF00 the chooser returns, so a colour changed by mistake would show in
    // the checks that follow.
    Layer(2)->SetColor(0x0000FF);
    ClickRow(list, 2, 0);
    ClickRow(list, 2, 0, Qt::RightButton);
    EXPECT_TRUE(Layer(2)->UseColor());
    EXPECT_EQ(Layer(2)->Color(), 0x0000FF);
    EXPECT_TRUE(offered.empty());
    // The right button in the colour column chooses the colour.
    ClickRow(list, 2, 1, Qt::RightButton);
    // The chooser was asked exactly once and was offered the layer's present colour.
    EXPECT_EQ(offered, (std::vector<qint32> {0x0000FF}));
    EXPECT_EQ(Layer(2)->Color(), 0x00FF00);
    EXPECT_TRUE(Layer(2)->UseColor());

    // Drag the point layer up onto the line layer: it goes before it.
    const QPoint onLine = list->visualItemRect(list->topLevelItem(1)).center();
    // Calls the drop directly, as a real drag would run an event loop of its own. Row 2 dropped on
    // row 1 turns the order 0, 1, 2 into 0, 2, 1.
    list->DropRowAt(2, onLine);
    EXPECT_EQ(LayerNames(), (QStringList {"ARE_POR", "PNT_BODY", "LIN_CESTY"}));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "PNT_BODY");
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Unchecked) << "the line layer keeps its tick";
    // Hides the editor before TearDown deletes the world it was added to.
    tool->SetVisible(false);
}

}  // namespace
