// The map manager frame and the thematic-map editors without Qt windows:
// what they show of a set of maps, what their controls write into the
// maps, the messages and scripts they post, and what of their edits a
// saved maps file keeps.
#include "gis/mapmanager/mapmanager.h"

#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/text/textutils.h"
#include "gis/controls/fakecontrols_test.h"
#include "gis/controls/registration.h"
#include "gis/mapmanager/registration.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/tools/tooltest_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// A data layer with that many objects.
TOwnerEntity* DataLayer(int objects)
{
    // The caller takes the returned entity and hands it to a layer with AddElement. An object
    // count of 0 gives a data layer that exists but is empty, a different case from a layer with
    // no data child at all.
    auto* data = new TOwnerEntity();
    for (int i = 0; i < objects; ++i) data->AddElement(new TOwnerElement());
    return data;
}

// The type may be left out, in which case LayerType stays an empty string and the name or AsText
// has to tell what the layer is. If the cast fails, the expectation is recorded and null is
// returned, but callers use the result without testing it.
TThematicLayer* AddLayer(TThematicMap* map, const QString& name, const QString& type = QString())
{
    auto* layer = dynamic_cast<TThematicLayer*>(map->NewLayer(name));
    EXPECT_NE(layer, nullptr);
    if (layer) layer->LayerType = type;
    return layer;
}

// Reads the direct children in their stored order, so comparing the result checks both which
// children there are and their sequence.
QStringList ChildNames(TEntity* entity)
{
    QStringList names;
    for (int i = 0; i < entity->Count(); ++i) names << entity->Get(i)->GetName();
    return names;
}

// Builds one set of maps in the work place for each test. The tests rely on the child order of
// "Lesy": rows and strips 0 to 3 are the area layer, the line layer, the text layer and the
// connection. Tests that add layers append them behind these, so the first four indexes stay
// valid.
class MapManagerTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterMapModelClasses();
        RegisterThematicLayerClasses();
        RegisterControlClasses();
        RegisterMapManagerClasses();
        owner = new RecordingOwner();
        world->WorkPlace()->AddElement(owner);
        maps = new TThematicMaps();
        maps->SetName(QStringLiteral("MAPS"));
        world->WorkPlace()->AddElement(maps);
        // "Lesy": an area layer with data, a line layer with empty data, a
        // text layer without data and a joining connection of two layers.
        lesy = maps->NewMap(QStringLiteral("Lesy"));
        area = AddLayer(lesy, QStringLiteral("ARE_POR"), QStringLiteral("ARE"));
        area->AddElement(DataLayer(3));
        line = AddLayer(lesy, QStringLiteral("LIN_CESTY"), QStringLiteral("LIN"));
        line->AddElement(DataLayer(0));
        text = AddLayer(lesy, QStringLiteral("TXT_POPIS"));
        // No layer type was given, so this flag is what makes the layer a text layer for both
        // editors.
        text->AsText = true;
        connection = new TThematicConnection();
        connection->SetName(QStringLiteral("LIN_X_CONNECT"));
        // Type 1 marks a joining connection, which gets a strip and a row of its own in the
        // editors. A connection left at type 0 gets no strip.
        connection->ConnectionType = 1;
        lesy->AddElement(connection);
        // Both joined layers stay without data, which is why the connection's row is expected
        // greyed in the layer list.
        joinedA = new TThematicLayer();
        joinedA->SetName(QStringLiteral("LIN_X"));
        joinedB = new TThematicLayer();
        joinedB->SetName(QStringLiteral("LIN_Y"));
        connection->AddElement(joinedA);
        connection->AddElement(joinedB);
        world->WorkPlace()->AddElement(joinedA);  // the other set's map owns them too
        world->WorkPlace()->AddElement(joinedB);
        // "Katastr": one layer; "Prazdna": none.
        katastr = maps->NewMap(QStringLiteral("Katastr"));
        AddLayer(katastr, QStringLiteral("ARE_PARC"), QStringLiteral("ARE"))->AddElement(DataLayer(1));
        maps->NewMap(QStringLiteral("Prazdna"));
        // This child of the set is a connection and not a map. The frame leaves it out of its
        // entries while both editors list it, so the expected lists differ by "_CONNECT".
        auto* setConnection = new TThematicConnection();
        setConnection->SetName(QStringLiteral("_CONNECT"));
        maps->AddElement(setConnection);
        // The lower case is deliberate: the name must match the entry "Katastr" whatever its case,
        // and the frame then writes the entry's own spelling back.
        maps->MapName = QStringLiteral("katastr");
    }
    void TearDown() override
    {
        // Both hooks outlive a single test, while the functions put into them capture locals of
        // the test body by reference. They are emptied here so that a later test cannot call into
        // variables that are gone.
        MapColorChooser() = nullptr;
        TThematicMapsEditor::FormMaker() = nullptr;
        ToolsTest::TearDown();
    }
    // The messages the owner got since the last call, as numbers.
    std::vector<int> Posted()
    {
        // Messages wait in a queue, so they have to be delivered before the record is read.
        // Clearing the record afterwards makes each call report just what came since the one
        // before. Tests that need a message's data drain by hand instead, as this helper keeps the
        // numbers alone.
        DrainEngineMessages();
        std::vector<int> numbers = owner->Numbers();
        owner->messages.clear();
        return numbers;
    }
    TMapManagerFrame* NewFrame()
    {
        auto* frame = new TMapManagerFrame();
        // The frame has to be a tool of the recording owner, because that is where its posted
        // messages are read from.
        owner->AddTool(frame);
        return frame;
    }

    RecordingOwner* owner = nullptr;
    TThematicMaps* maps = nullptr;
    TThematicMap* lesy = nullptr;
    TThematicMap* katastr = nullptr;
    TThematicLayer* area = nullptr;
    TThematicLayer* line = nullptr;
    TThematicLayer* text = nullptr;
    TThematicConnection* connection = nullptr;
    TThematicLayer* joinedA = nullptr;
    TThematicLayer* joinedB = nullptr;
};

// ---------------------------------------------------------------- the frame

TEST_F(MapManagerTest, FrameListsTheMapsAndShowsTheChosenOne)
{
    TMapManagerFrame* frame = NewFrame();
    frame->SetMaps(maps);
    // Only maps are listed; the actual one (named in another case) is
    // selected and shown even though MapName names it already.
    EXPECT_EQ(frame->Entries(), (QStringList {"Lesy", "Katastr", "Prazdna"}));
    EXPECT_EQ(frame->SelectedIndex(), 1);
    DrainEngineMessages();
    // Asserted and not just expected, since the next line indexes the first message. The order
    // counts too: the change of map is announced before the redraw.
    ASSERT_EQ(owner->Numbers(), (std::vector<int> {tm_ChangeThematicMap, tm_BreakAndReView}));
    EXPECT_EQ(owner->messages[0].data, katastr);
    // The name was "katastr" before, so this shows that the spelling is replaced by the entry's.
    EXPECT_EQ(maps->MapName, "Katastr");
    owner->messages.clear();

    // Choosing the same map again posts nothing; another map is shown.
    frame->ComboSelected(1);
    EXPECT_TRUE(Posted().empty());
    frame->ComboSelected(0);
    DrainEngineMessages();
    ASSERT_EQ(owner->Numbers(), (std::vector<int> {tm_ChangeThematicMap, tm_BreakAndReView}));
    EXPECT_EQ(owner->messages[0].data, lesy);
    EXPECT_EQ(maps->MapName, "Lesy");
    owner->messages.clear();

    // Writing MapChange by script acts on the selected entry alone.
    frame->SetPropertyStringByName(QStringLiteral("MapChange"), QStringLiteral("True"));
    EXPECT_TRUE(Posted().empty());
    // No entry selected: nothing.
    frame->ComboSelected(-1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(maps->MapName, "Lesy");
}

TEST_F(MapManagerTest, FrameWithoutMatchingOrWithoutSetShowsNothing)
{
    TMapManagerFrame* frame = NewFrame();
    // No entry has this name, so the selection is -1, and the set keeps the name instead of being
    // switched to some first map.
    maps->MapName = QStringLiteral("Neni");
    frame->SetMaps(maps);
    EXPECT_EQ(frame->SelectedIndex(), -1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(maps->MapName, "Neni");

    frame->SetMaps(nullptr);
    EXPECT_TRUE(frame->Entries().isEmpty());
    EXPECT_TRUE(Posted().empty());

    // A set freed behind the frame's back: the frame lets go of it.
    frame->SetMaps(maps);
    world->WorkPlace()->FreeElement(maps);
    // The fixture's pointer is cleared because the set it pointed to no longer exists.
    maps = nullptr;
    EXPECT_EQ(frame->Maps(), nullptr);
    // Index 0 was a valid entry while the set lived. Choosing it now must neither reach the freed
    // set nor post anything.
    frame->ComboSelected(0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(MapManagerTest, FrameMenuRunsTheMapScriptsAndOpensTheEditor)
{
    // One row for each menu command: the scripts it must run, in order, and how many times the
    // modal editor must open.
    struct Case {
        TMapManagerCommand command;
        QStringList scripts;
        int editorRuns;
    };
    const Case cases[] = {
        {TMapManagerCommand::LayerSettings, {}, 1},
        {TMapManagerCommand::RenewMaps, {"VAV\\NewMaps.OIL"}, 0},
        {TMapManagerCommand::SwitchOffAll, {"VAV\\Maps_Actual_SwitchOff.OIL"}, 1},
        {TMapManagerCommand::SwitchOnAll, {"VAV\\Maps_Actual_SwitchOn.OIL"}, 1},
        {TMapManagerCommand::Profiles, {"VAV\\Etc\\Maps\\Profiles\\Maps_Profiles.OIL"}, 0},
    };
    TMapManagerFrame* frame = NewFrame();
    frame->SetMaps(maps);
    // Setting the maps has already posted the change to "Katastr"; those messages are taken out
    // before the commands are tried.
    Posted();
    int runs = 0;
    QStringList scriptsBeforeEditor;
    // The fake form stands in for the window, and its user function runs where a person would work
    // with it. The editor pointer is captured by value because it is a parameter of this function
    // and would be gone when the form runs; the counters are captured by reference so the test can
    // read them.
    TThematicMapsEditor::FormMaker() = [&](TThematicMapsEditor* editor) -> std::unique_ptr<TDialogForm> {
        auto form = std::make_unique<FakeDialogForm>();
        form->user = [&, editor](FakeDialogForm&) {
            ++runs;
            // A copy taken at the moment the editor opens. Comparing it with the full list later
            // proves the order of script and editor, which the final list alone could not show.
            scriptsBeforeEditor = main->scripts;
            EXPECT_EQ(editor->Input(), maps);
            EXPECT_EQ(editor->PostTool(), frame);
        };
        return form;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        main->scripts.clear();
        runs = 0;
        scriptsBeforeEditor.clear();
        frame->RunCommand(c.command);
        // Whatever the command posted is delivered first, so the scripts and editor runs compared
        // below are complete.
        DrainEngineMessages();
        EXPECT_EQ(main->scripts, c.scripts);
        EXPECT_EQ(runs, c.editorRuns);
        // The switching scripts have run before the editor shows the maps.
        if (c.editorRuns) {
            EXPECT_EQ(scriptsBeforeEditor, c.scripts);
        }
        for (TElement* sender : main->senders) EXPECT_EQ(sender, frame);
        main->senders.clear();
    }
    // The button, a double click and the script property do the same.
    runs = 0;
    frame->SettingsButtonClicked();
    frame->ComboDoubleClicked();
    frame->SetPropertyStringByName(QStringLiteral("Setting"), QStringLiteral("True"));
    // One run for each of the three ways in: the button, the double click and the property.
    EXPECT_EQ(runs, 3);
}

// ---------------------------------------------------------------- the modal editor

TEST_F(MapManagerTest, ModalEditorShowsOneStripPerLayerAndJoiningConnection)
{
    // Written in capitals to check that the modal editor, like the frame, finds the actual map
    // whatever the case of its name.
    maps->MapName = QStringLiteral("LESY");
    TThematicMapsEditor editor;
    editor.AddCaption = QStringLiteral("(okno 1)");
    std::vector<std::tuple<QString, QString, TLayerStripKind, bool>> strips;
    QString caption;
    TThematicMapsEditor::FormMaker() = [&](TThematicMapsEditor*) -> std::unique_ptr<TDialogForm> {
        auto form = std::make_unique<FakeDialogForm>();
        form->user = [&](FakeDialogForm& f) {
            caption = f.caption;
            // The strips are copied while the form runs, which shows that they are already built
            // and bound by the time the window can be used.
            for (const auto& s : editor.Strips())
                strips.emplace_back(s->Name, s->LayerCaption, s->Kind, s->LayerConnection);
        };
        return form;
    };
    // A type-0 connection inside the map gets no strip.
    auto* setLink = new TThematicConnection();
    setLink->SetName(QStringLiteral("SET_CONNECT"));
    // The link becomes the fifth child of the map, yet four strips are expected below, so it is
    // left out and does not use up a strip number.
    lesy->AddElement(setLink);
    editor.SetInput(maps);
    editor.DoIt();
    EXPECT_EQ(editor.MapEntries(), (QStringList {"Lesy", "Katastr", "Prazdna", "_CONNECT"}));
    EXPECT_EQ(editor.SelectedMap(), 0);
    EXPECT_EQ(caption, "Lesy (okno 1)");
    using S = std::tuple<QString, QString, TLayerStripKind, bool>;
    // Each row holds the strip's name, its caption, its kind and whether it stands for a
    // connection. The connection is a plain strip although its name starts with "LIN", so that
    // prefix does not give it the boxes of a line strip.
    const std::vector<S> expected {
        {"ThematicLayer_0", "ARE_POR", TLayerStripKind::Plain, false},
        {"ThematicLayer_1", "LIN_CESTY", TLayerStripKind::Lines, false},
        {"ThematicLayer_2", "TXT_POPIS", TLayerStripKind::Text, false},
        {"ThematicLayer_3", "LIN_X_CONNECT", TLayerStripKind::Plain, true},
    };
    EXPECT_EQ(strips, expected);

    // A map without layers: no strips, its name in the caption.
    editor.SelectMap(2);
    EXPECT_TRUE(editor.Strips().empty());
    EXPECT_EQ(editor.WindowCaption(), "Prazdna (okno 1)");
    // An entry out of range leaves everything as it was.
    editor.SelectMap(7);
    // The set has four entries, 0 to 3. Index 7 is refused and the earlier choice, 2, remains.
    EXPECT_EQ(editor.SelectedMap(), 2);

    // Not a set of maps: nothing is listed and no window runs.
    TThematicMapsEditor other;
    bool shown = false;
    TThematicMapsEditor::FormMaker() = [&](TThematicMapsEditor*) -> std::unique_ptr<TDialogForm> {
        shown = true;
        return std::make_unique<FakeDialogForm>();
    };
    // The input is a single map and not a set of maps, so there is nothing to list.
    other.SetInput(lesy);
    other.DoIt();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(other.MapEntries().isEmpty());
}

TEST_F(MapManagerTest, LayerStripBindingShowsTheLayersSettings)
{
    struct Case {
        const char* name;
        QString layerName;
        QString setupScript;
        bool colorVisible, setupVisible, halfWidth;
    };
    const Case cases[] = {
        {"no setup script: colours shown", "ARE_A", "", true, false, false},
        {"a TILE_ layer with a setup script: half button and colours", "tile_ortofoto", "setup.oil", true,
            true, true},
        {"another layer with a setup script: button without colours", "ARE_B", "setup.oil", false, true,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer stands alone on the stack, outside any map. It is declared before the strip,
        // so the strip that refers to it is destroyed first.
        TThematicLayer layer;
        layer.SetName(c.layerName);
        layer.SetupScript = c.setupScript;
        layer.SetColor(0x00FF00);
        layer.SetUseColor(true);
        layer.SetSwitchedOff(true);
        TThematicLayerStrip strip(TLayerStripKind::Plain);
        strip.SetLayer(&layer);
        EXPECT_EQ(strip.Layer(), &layer);
        EXPECT_TRUE(strip.ActiveVisible);
        // The strip shows the opposite of what the layer stores: switched off is true, so active
        // is false.
        EXPECT_FALSE(strip.Active);
        EXPECT_EQ(strip.ColorVisible, c.colorVisible);
        EXPECT_EQ(strip.SetupVisible, c.setupVisible);
        EXPECT_EQ(strip.SetupHalfWidth, c.halfWidth);
        EXPECT_EQ(strip.SetupScript, c.setupScript);
        // The colour values are compared just for rows that show them; for a hidden colour no
        // value is required.
        if (c.colorVisible) {
            EXPECT_EQ(strip.Color, 0x00FF00);
            EXPECT_TRUE(strip.UseColor);
        }
    }

    // The line strip shows the vertices and thin lines (and its other
    // boxes) as the layer holds them.
    line->SetLinePoints(true);
    line->SetFillBackGround(true);
    TThematicLayerStrip lines(TLayerStripKind::Lines);
    lines.SetLayer(line);
    EXPECT_TRUE(lines.LinePoints);
    EXPECT_FALSE(lines.SimpleLines);
    EXPECT_TRUE(lines.FillBackGround);

    // The text strip: the offered items and the size; with virtual data the
    // property list is hidden.
    text->ItemsString = QStringLiteral("CISLO,NAZEV,PLOCHA");
    // The chosen property is the middle one of the three items, so the strip cannot pass by
    // showing the first or last item.
    text->SetPropertyName(QStringLiteral("NAZEV"));
    text->SetTextSize(2.5);
    TThematicLayerStrip texts(TLayerStripKind::Text);
    texts.SetLayer(text);
    EXPECT_TRUE(texts.PropertyListVisible);
    EXPECT_EQ(texts.Items, (QStringList {"CISLO", "NAZEV", "PLOCHA"}));
    EXPECT_EQ(texts.PropName, "NAZEV");
    EXPECT_EQ(texts.SizeText, FormatGeneralFloat(2.5));
    text->VirtualData = true;
    // A new strip is bound after the flag changes, because the layer's state is read when the
    // strip is set to it.
    TThematicLayerStrip virtualTexts(TLayerStripKind::Text);
    virtualTexts.SetLayer(text);
    EXPECT_FALSE(virtualTexts.PropertyListVisible);

    // Not a thematic layer: no layer, active and colour hidden.
    TThematicLayerStrip none(TLayerStripKind::Plain);
    // A map is given where a layer is expected. The strip then holds no layer, and the clicks
    // below must cope with that.
    none.SetLayer(lesy);
    EXPECT_EQ(none.Layer(), nullptr);
    EXPECT_FALSE(none.ActiveVisible);
    EXPECT_FALSE(none.ColorVisible);
    none.ActiveClicked(false);  // nothing to write, nothing breaks
    none.SetupClicked();
    EXPECT_TRUE(main->scripts.isEmpty());
}

TEST_F(MapManagerTest, StripControlsWriteIntoTheLayers)
{
    std::vector<qint32> offered;
    // Stands in for the colour dialog: it notes the colour it was offered and answers with a fixed
    // one, so the test sees both what goes in and what comes back.
    MapColorChooser() = [&](qint32 color) -> std::optional<qint32> {
        offered.push_back(color);
        return 0x0000FF;
    };
    TThematicMapsEditor editor;
    maps->MapName = QStringLiteral("Lesy");
    editor.SetInput(maps);
    editor.DoIt();  // no window: lists and binds, runs nothing
    // The references below need these four strips to exist. They point into strips owned by the
    // editor, so no other map may be selected while they are in use.
    ASSERT_EQ(editor.Strips().size(), 4u);
    TThematicLayerStrip& areaStrip = *editor.Strips()[0];
    TThematicLayerStrip& lineStrip = *editor.Strips()[1];
    TThematicLayerStrip& textStrip = *editor.Strips()[2];
    TThematicLayerStrip& joinStrip = *editor.Strips()[3];

    areaStrip.ActiveClicked(false);
    EXPECT_TRUE(area->SwitchedOff());
    areaStrip.UseColorClicked(true);
    EXPECT_TRUE(area->UseColor());
    areaStrip.ColorPanelClicked();
    EXPECT_EQ(area->Color(), 0x0000FF);
    // The dialog was opened once and offered 0, the colour the layer had before the click. This is
    // checked before the line strip opens the dialog a second time.
    EXPECT_EQ(offered, (std::vector<qint32> {0}));

    lineStrip.LinePointsClicked(true);
    lineStrip.SimpleLinesClicked(true);
    lineStrip.FillBackGroundClicked(true);
    lineStrip.UseLinePointsColorClicked(true);
    lineStrip.LinePointsColorPanelClicked();
    EXPECT_TRUE(line->LinePoints);
    EXPECT_TRUE(line->SimpleLines);
    EXPECT_TRUE(line->FillBackGround);
    EXPECT_TRUE(line->UseLinePointsColor);
    EXPECT_EQ(line->LinePointsColor, 0x0000FF);

    textStrip.PropNameEdited(QStringLiteral("CISLO"));
    EXPECT_EQ(text->PropertyName, "CISLO");
    // Choosing from the list changes both the layer and the name shown in the strip, so the two
    // agree afterwards.
    textStrip.ItemChosen(QStringLiteral("PLOCHA"));
    EXPECT_EQ(text->PropertyName, "PLOCHA");
    EXPECT_EQ(textStrip.PropName, "PLOCHA");
    // The size: a number is taken; a text that is none (half-typed, empty,
    // mistyped) leaves the layer's size, which the edit shows again.
    struct Size {
        const char* text;
        bool taken;
        double size;
    };
    // The rows build on each other, so their order matters. "3" gives 3, then "2,5" with a decimal
    // comma gives 2.5; "3x" and the empty text are refused and leave 2.5; "4.5" with a point is
    // taken again.
    for (const Size& c : {Size {"3", true, 3}, Size {"2,5", true, 2.5}, Size {"3x", false, 2.5},
             Size {"", false, 2.5}, Size {"4.5", true, 4.5}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textStrip.SizeEdited(QString::fromLatin1(c.text)), c.taken);
        EXPECT_DOUBLE_EQ(text->TextSize, c.size);
        if (!c.taken) {
            EXPECT_EQ(textStrip.SizeText, FormatGeneralFloat(c.size));
        }
    }

    // A connection strip writes every thematic layer of the connection.
    joinStrip.ActiveClicked(false);
    joinStrip.UseColorClicked(true);
    for (TThematicLayer* l : {joinedA, joinedB}) {
        EXPECT_TRUE(l->SwitchedOff());
        EXPECT_TRUE(l->UseColor());
    }
    // A cancelled colour dialog changes nothing.
    MapColorChooser() = [](qint32) -> std::optional<qint32> { return std::nullopt; };
    TThematicLayerStrip again(TLayerStripKind::Plain);
    // This strip is made by hand and not by the editor, so it is given the chooser directly. The
    // chooser answers with no colour, as a cancelled dialog does.
    again.ColorDialog = MapColorChooser();
    again.SetLayer(area);
    again.ColorPanelClicked();
    // Still the colour chosen through the first strip, not 0 and not a default.
    EXPECT_EQ(area->Color(), 0x0000FF);
}

TEST_F(MapManagerTest, ConnectionStripShowsItsFirstLayer)
{
    // Just the first joined layer is changed; the second keeps its defaults. The values expected
    // below can therefore come from the first layer alone.
    joinedA->SetSwitchedOff(true);
    joinedA->SetColor(77);
    joinedA->SetUseColor(true);
    TThematicLayerStrip strip(TLayerStripKind::Plain);
    strip.LayerConnection = true;
    strip.SetConnection(connection);
    EXPECT_FALSE(strip.Active);
    EXPECT_EQ(strip.Color, 77);
    EXPECT_TRUE(strip.UseColor);

    TThematicConnection empty;
    TThematicLayerStrip emptyStrip(TLayerStripKind::Plain);
    // With no layer to read from, the strip falls back to being active and not using a colour.
    emptyStrip.SetConnection(&empty);
    EXPECT_TRUE(emptyStrip.Active);
    EXPECT_FALSE(emptyStrip.UseColor);

    TThematicLayerStrip notOne(TLayerStripKind::Plain);
    // A layer is given where a connection is expected, and the strip hides its controls as it does
    // for a wrong layer.
    notOne.SetConnection(area);
    EXPECT_FALSE(notOne.ActiveVisible);
    EXPECT_FALSE(notOne.ColorVisible);
}

TEST_F(MapManagerTest, SetupButtonAndRedrawPostTheirMessages)
{
    area->SetupScript = QStringLiteral("VAV\\Setup.OIL");
    TThematicLayerStrip strip(TLayerStripKind::Plain);
    strip.SetLayer(area);
    strip.SetupClicked();
    ASSERT_EQ(main->scripts, (QStringList {"VAV\\Setup.OIL"}));
    // The script's sender is the layer whose button was clicked, not the strip.
    EXPECT_EQ(main->senders.at(0), area);

    TMapManagerFrame* frame = NewFrame();
    Posted();
    struct Case {
        bool direct;
        bool ownerGets;
    };
    // Posted normally, the redraw request arrives at the frame's owner as tm_Review. With
    // DirectPost set, the owner gets nothing.
    for (const Case c : {Case {false, true}, Case {true, false}}) {
        SCOPED_TRACE(c.direct);
        TThematicMapsEditor editor;
        editor.SetPostTool(frame);
        editor.DirectPost = c.direct;
        editor.ReviewClicked();
        EXPECT_EQ(Posted(), c.ownerGets ? std::vector<int> {tm_Review} : std::vector<int> {});
    }
    // This editor has no post tool, so asking for a redraw through the property has nowhere to go
    // and must post nothing.
    TThematicMapsEditor nobody;
    nobody.SetPropertyStringByName(QStringLiteral("ReView"), QStringLiteral("True"));
    EXPECT_TRUE(Posted().empty());
}

// ---------------------------------------------------------------- the non-modal editor

TEST_F(MapManagerTest, LayerListShowsImagesTicksAndColours)
{
    // No type is given here, so the image has to come from the name. The lower-case "pnt_" still
    // gives the image for points, 3.
    auto* points = AddLayer(lesy, QStringLiteral("pnt_body"));
    points->AddElement(DataLayer(2));
    points->SetSwitchedOff(true);
    auto* raster = AddLayer(lesy, QStringLiteral("RAS_ORTO"));
    raster->AddElement(DataLayer(1));
    auto* other = AddLayer(lesy, QStringLiteral("SEL_VYBER"));
    other->AddElement(DataLayer(1));
    other->SetUseColor(true);
    other->SetColor(0x123456);

    TThematicMaps_Editor editor;
    maps->MapName = QStringLiteral("Lesy");
    editor.SetInput(maps);
    EXPECT_EQ(editor.MapEntries(), (QStringList {"Lesy", "Katastr", "Prazdna", "_CONNECT"}));
    EXPECT_EQ(editor.SelectedMap(), 0);
    EXPECT_EQ(editor.WindowCaption(), "Lesy");
    EXPECT_TRUE(editor.Layers().empty()) << "filled only when a map is selected";

    editor.SelectMap(0);
    struct Row {
        QString caption;
        int image;
        bool checked;
        qint32 textColor;
    };
    // Colours are plain numbers with red in the lowest byte: 255 is full red, and 11184810 is
    // 0xAAAAAA, an even grey.
    const qint32 red = 255, grey = 11184810, black = 0;
    // Adding 7 to an image gives its greyed form, used when a layer is switched off or has nothing
    // to show. The text colour follows the data alone: "pnt_body" is switched off but has two
    // objects, so its image is 3 + 7 = 10 while its text stays black. The tick follows the switch
    // alone, so empty layers remain ticked.
    const std::vector<Row> rows {
        {"ARE_POR", 2, true, black},
        {"LIN_CESTY", 1 + 7, true, grey},      // empty data
        {"TXT_POPIS", 5 + 7, true, red},       // a text layer without data
        {"LIN_X_CONNECT", 1 + 7, true, grey},  // its first layer shows nothing
        {"pnt_body", 3 + 7, false, black},     // switched off
        {"RAS_ORTO", 0, true, black},
        {"SEL_VYBER", 1, true, black},
    };
    ASSERT_EQ(editor.Layers().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].caption.toStdString());
        EXPECT_EQ(editor.Layers()[i].Caption, rows[i].caption);
        EXPECT_EQ(editor.Layers()[i].Image, rows[i].image);
        EXPECT_EQ(editor.Layers()[i].Checked, rows[i].checked);
        EXPECT_EQ(editor.EntryTextColor(int(i)), rows[i].textColor);
    }
    EXPECT_EQ(editor.EntryColor(6), 0x123456);
    EXPECT_TRUE(editor.EntryUsesColor(6));
    EXPECT_FALSE(editor.EntryUsesColor(0));
    // The colour cell: inset 2 when the colour is used, 7 when not.
    EXPECT_EQ(TThematicMaps_Editor::ColorCell(100, 20, 40, true), QRect(QPoint(102, 22), QPoint(123, 38)));
    // The arguments are the left, top and bottom edges, and the cell is 25 wide. With inset 7 it
    // runs from 100 + 7 = 107 to 125 - 7 = 118 across and from 20 + 7 = 27 to 40 - 7 = 33 down.
    EXPECT_EQ(TThematicMaps_Editor::ColorCell(100, 20, 40, false), QRect(QPoint(107, 27), QPoint(118, 33)));
}

TEST_F(MapManagerTest, TickingSwitchesLayersOnlyWhileShown)
{
    // Added behind the four layers of the fixture, so the raster is row 4.
    AddLayer(lesy, QStringLiteral("RAS_ORTO"))->AddElement(DataLayer(1));
    TThematicMaps_Editor editor;
    editor.OnReviewScript = QStringLiteral("review.oil");
    editor.SetInput(maps);
    editor.SelectMap(0);
    // Not shown yet: ticks are not taken.
    EXPECT_TRUE(editor.IgnoreChanges());
    editor.SetEntryChecked(0, false);
    EXPECT_FALSE(area->SwitchedOff());
    EXPECT_TRUE(main->scripts.isEmpty());

    editor.OnFormShow();
    EXPECT_FALSE(editor.IgnoreChanges());
    // The steps run one after another on the same editor, so each starts from the state the last
    // one left, and the number of reviews is a running total.
    struct Step {
        int row;
        bool checked;
        bool switchedOff;  // of the row's layer after the step
        int image;
        int reviews;  // runs of the review script so far
    };
    // The image is worked out from the tick and the data: row 0 goes from 2 to 9 and back to 2.
    // Row 1 has no objects and shows 8 whether ticked or not; adding 7 again would give 15. For
    // the raster 0 + 7 is 7, so exactly 7 has to count as greyed.
    const Step steps[] = {
        {0, false, true, 2 + 7, 1},
        {0, false, true, 2 + 7, 1},  // no real change: nothing
        {0, true, false, 2, 2},
        // The empty line layer stays greyed, never raised twice.
        {1, false, true, 1 + 7, 3},
        {1, true, false, 1 + 7, 4},
        // A raster's greyed image is 7 itself: ticked again it is 0.
        {4, false, true, 0 + 7, 5},
        {4, true, false, 0, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row * 10 + s.checked);
        editor.SetEntryChecked(s.row, s.checked);
        // Rows and children of the map share their indexes here. Row 3 is the connection, for
        // which this cast would give null, so the steps leave it out.
        auto* layer = dynamic_cast<TThematicLayer*>(lesy->Get(s.row));
        EXPECT_EQ(layer->SwitchedOff(), s.switchedOff);
        EXPECT_EQ(editor.Layers()[s.row].Image, s.image);
        EXPECT_EQ(editor.Layers()[s.row].Checked, !s.switchedOff);
        EXPECT_EQ(main->scripts.size(), s.reviews);
    }
    for (TElement* sender : main->senders) EXPECT_EQ(sender, &editor);
    // A connection's entry takes no tick.
    editor.SetEntryChecked(3, false);
    EXPECT_TRUE(editor.Layers()[3].Checked);
    EXPECT_FALSE(joinedA->SwitchedOff());
    // The total is still that of the last step, so the refused tick did not run the review script
    // either.
    EXPECT_EQ(main->scripts.size(), 6);
}

TEST_F(MapManagerTest, ColourClicksChooseOrToggleTheColour)
{
    MapColorChooser() = [](qint32) -> std::optional<qint32> { return 0xABCDEF; };
    TThematicMaps_Editor editor;
    editor.OnReviewScript = QStringLiteral("review.oil");
    editor.SetInput(maps);
    editor.SelectMap(0);
    editor.OnFormShow();
    // The second argument tells the two clicks apart: true opens the colour dialog, false toggles
    // the use of the colour. Choosing a colour does not switch its use on.
    editor.ColorCellClicked(0, true);
    EXPECT_EQ(area->Color(), 0xABCDEF);
    EXPECT_FALSE(area->UseColor());
    editor.ColorCellClicked(0, false);
    EXPECT_TRUE(area->UseColor());
    EXPECT_EQ(main->scripts.size(), 2) << "a ticked row is redrawn";
    // An unticked row changes without a redraw; a connection not at all.
    editor.SetEntryChecked(0, false);
    // Unticking the row ran the review script itself, so the record is emptied before the click
    // that must not run it.
    main->scripts.clear();
    editor.ColorCellClicked(0, false);
    EXPECT_FALSE(area->UseColor());
    EXPECT_TRUE(main->scripts.isEmpty());
    editor.ColorCellClicked(3, false);
    EXPECT_FALSE(joinedA->UseColor());
}

TEST_F(MapManagerTest, DraggingReordersTheMapsLayers)
{
    // Both numbers are positions before the move: the entry to take and the entry to put it in
    // front of. A target of -1 means the end of the list.
    struct Case {
        const char* name;
        int from, before;
        QStringList order;
    };
    const QStringList start {"ARE_POR", "LIN_CESTY", "TXT_POPIS", "LIN_X_CONNECT"};
    // Moving 0 before 2 lands at position 1, because taking the entry out first shifts the later
    // ones up by one. The target entry counts, not the final index.
    const Case cases[] = {
        {"up onto the entry above", 2, 1, {"ARE_POR", "TXT_POPIS", "LIN_CESTY", "LIN_X_CONNECT"}},
        {"to the top", 3, 0, {"LIN_X_CONNECT", "ARE_POR", "LIN_CESTY", "TXT_POPIS"}},
        {"down before a later entry", 0, 2, {"LIN_CESTY", "ARE_POR", "TXT_POPIS", "LIN_X_CONNECT"}},
        {"onto empty space: to the end", 0, -1, {"LIN_CESTY", "TXT_POPIS", "LIN_X_CONNECT", "ARE_POR"}},
        {"onto itself: nothing", 1, 1, start},
        {"out of range: nothing", 9, 0, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map in its first order again.
        for (const QString& name : start) {
            TElement* e = lesy->FindElementName(name);
            lesy->RemoveElement(e);
            lesy->AddElement(e);
        }
        TThematicMaps_Editor editor;
        editor.SetInput(maps);
        editor.SelectMap(0);
        editor.MoveEntry(c.from, c.before);
        EXPECT_EQ(ChildNames(lesy), c.order);
        // The editor's own list is compared as well as the map, since a move has to change both
        // alike.
        QStringList listed;
        for (const TLayerListEntry& e : editor.Layers()) listed << e.Caption;
        EXPECT_EQ(listed, c.order);
        // Nothing was freed or doubled on the way.
        EXPECT_EQ(area->GetOwnersCount(), 1);
        EXPECT_EQ(area->Count(), 1);
    }
    // Without a selected map nothing moves.
    TThematicMaps_Editor editor;
    // SelectMap is not called, so the editor has a set but no chosen map. The last two cases above
    // moved nothing, so the map is still in its starting order.
    editor.SetInput(maps);
    editor.MoveEntry(0, 1);
    EXPECT_EQ(ChildNames(lesy), start);
}

TEST_F(MapManagerTest, EditedMapsAreSavedAndReadBack)
{
    MapColorChooser() = [](qint32) -> std::optional<qint32> { return 0x00C0FF; };
    TThematicMapsEditor modal;
    maps->MapName = QStringLiteral("Lesy");
    // Both editors work on the same set, so the saved file has to hold the strip edits and the
    // reordering together.
    modal.SetInput(maps);
    modal.DoIt();
    modal.Strips()[0]->ActiveClicked(false);
    modal.Strips()[0]->ColorPanelClicked();
    modal.Strips()[1]->LinePointsClicked(true);
    modal.Strips()[2]->SizeEdited(QStringLiteral("4.5"));
    TThematicMaps_Editor list;
    list.SetInput(maps);
    list.SelectMap(0);
    list.MoveEntry(2, 0);  // the text layer to the top

    // Saved as the main tool saves the maps: their data dropped first.
    maps->Clear();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Maps.kvr"));
    SaveElementFile(maps, file);
    // The pointer owns the whole loaded tree; the map and layers taken from it below are borrowed
    // and must not be freed.
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* back = dynamic_cast<TThematicMaps*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->MapName, "Lesy");
    auto* map = dynamic_cast<TThematicMap*>(back->FindElementName(QStringLiteral("Lesy")));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(ChildNames(map), (QStringList {"TXT_POPIS", "ARE_POR", "LIN_CESTY", "LIN_X_CONNECT"}));
    // The text layer was moved to the top, so the area layer is now child 1 and the line layer
    // child 2.
    auto* savedArea = dynamic_cast<TThematicLayer*>(map->Get(1));
    auto* savedLine = dynamic_cast<TThematicLayer*>(map->Get(2));
    auto* savedText = dynamic_cast<TThematicLayer*>(map->Get(0));
    ASSERT_TRUE(savedArea && savedLine && savedText);
    EXPECT_TRUE(savedArea->SwitchedOff());
    EXPECT_EQ(savedArea->Color(), 0x00C0FF);
    EXPECT_TRUE(savedLine->LinePoints);
    EXPECT_DOUBLE_EQ(savedText->TextSize, 4.5);
    // The data layers were not written.
    EXPECT_EQ(savedArea->Count(), 0);

    // The file itself holds the layer names in the new order.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const qsizetype textAt = bytes.indexOf("TXT_POPIS");
    const qsizetype areaAt = bytes.indexOf("ARE_POR");
    const qsizetype lineAt = bytes.indexOf("LIN_CESTY");
    // A name that is not found gives -1. Checking the first position is enough, as each later one
    // must then be greater than the one before it and so cannot be -1.
    ASSERT_GE(textAt, 0);
    EXPECT_LT(textAt, areaAt);
    EXPECT_LT(areaAt, lineAt);
}

}  // namespace
