// The vertex editors as the map uses them: the link tool routes the
// frame's clicks, drags and keys to the active editor, which digitises,
// snaps, moves and deletes vertices, draws its feedback in XOR (a store
// leaves the picture as it was), files the element with its store tool and
// tells the main tool that the project changed.
#include "core/model/entity.h"
#include "core/tools/tool.h"
#include "gis/controls/kavradialog.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/grapheditor.h"
#include "gis/tools/edit/killers.h"
#include "gis/tools/edit/lineeditors.h"
#include "gis/tools/edit/measuretools.h"
#include "gis/tools/edit/nodeeditor.h"
#include "gis/tools/edit/noteeditor.h"
#include "gis/tools/edit/pointeditor.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/snapping.h"
#include "gis/topology/nodes.h"
#include "platform/errors/exception.h"

#include "core/values/values.h"
#include "gis/notes/notes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Virtual key codes.
constexpr quint16 kBack = 8, kTab = 9, kEnter = 13, kEsc = 27, kDelete = 46;

// The projects as the main tool sees them: the changed flag only.
class ChangeNotingProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return dataDir; }
    bool changed = false;
    QString dataDir;
};

// Files what it is given into a layer and counts its runs.
class LayerStore : public TTool {
public:
    void DoIt() override
    {
        ++runs;
        if (layer && Input()) layer->AddElement(Input());
    }
    TEntity* layer = nullptr;
    int runs = 0;
};

// Reports the element it was told as selected at a left release.
class PickingSelector : public TInterfaceTool {
public:
    void On_tm_MouseUp(TKavraMessage*&, bool& handled) override
    {
        handled = true;
        PostMsgToOwners(7, ElementFromHandle(pick), false);
    }
    void On_tm_MouseMove(TKavraMessage*&, bool&) override { ++moves; }
    bool IKnowIDontHaveAnyCursors() override { return true; }
    quint32 pick = 0;
    int moves = 0;
};

TPolyLineElement* NewLine(std::vector<TDoubleCoord> c)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(std::move(c));
    l->RecalculateRect();
    return l;
}

std::vector<TDoubleCoord> Vertices(TPolyElement* p)
{
    const std::span<const TDoubleCoord> v = p->CoordsView();
    return {v.begin(), v.end()};
}

// The map of the link tool's test: 400 by 300 metres shown on the 400 by
// 300 pixels of the frame, one line in a layer and in its quadtree.
class EditorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterEditToolClasses();
        previousProjects = SetMainToolProjects(&projects);
        layer = new TOwnerEntity();
        layer->SetName(QStringLiteral("LIN_USR"));
        // Beside the map, not in it: the map's drawing stays as it was.
        world->WorkPlace()->AddElement(layer);
        existing = NewLine({{1100, 2100}, {1200, 2100}});
        layer->AddElement(existing);
        tree = std::make_unique<TRectEntityQTree>();
        tree->Extend(existing);
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetMainToolProjects(previousProjects);
        LinkToolTest::TearDown();
        tree.reset();
    }
    // The editor joins the link tool's map tools and becomes the active one.
    template <class E> E* Use(E* editor)
    {
        editor->SetName(QStringLiteral("Editor"));
        editor->SetDevice(link->Device());
        link->LinkTools()->AddTool(editor);
        link->SetActiveToolName(QStringLiteral("Editor"));
        DrainEngineMessages();
        return editor;
    }
    TPointLineSnapTool* Snap(double distance)
    {
        auto* snap = new TPointLineSnapTool();
        snap->SetFrameQT(tree.get());
        snap->SnapDistance = distance;
        snap->SnapToLine = true;
        snap->SnapToLinePoint = true;
        snap->SnapToLineBody = true;
        return snap;
    }
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    void Post(int msg, QPoint p, TMouseButton button = mbLeft)
    {
        link->PostMouse(msg, link, button, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // A person's click: the pointer comes, presses and lets go.
    void Click(double x, double y, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        Post(tm_MouseMove, p, button);
        Post(tm_MouseDown, p, button);
        Post(tm_MouseUp, p, button);
    }
    // A drag from one model point to another in a few steps.
    void Drag(double x1, double y1, double x2, double y2)
    {
        const QPoint a = Pixel(x1, y1), b = Pixel(x2, y2);
        Post(tm_MouseMove, a);
        Post(tm_MouseDown, a);
        Post(tm_StartDrag, a);
        for (int i = 1; i <= 4; ++i) Post(tm_DragOver, a + (b - a) * i / 4);
        Post(tm_DragDrop, b);
        Post(tm_DragEnd, b);
        Post(tm_MouseUp, b);
    }
    void Key(quint16 key, TShiftState shift = 0)
    {
        link->PostKey(tm_KeyDown, link, key, shift);
        DrainEngineMessages();
    }

    ChangeNotingProjects projects;
    TMainToolProjects* previousProjects = nullptr;
    TOwnerEntity* layer = nullptr;
    TPolyLineElement* existing = nullptr;
    std::unique_ptr<TRectEntityQTree> tree;
};

TEST_F(EditorTest, ThreeClicksDrawALineWhoseEndSnapsOntoAVertexAndTheStoreMarksTheProjectChanged)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    editor->SetSnapTool(Snap(5));
    auto* store = new LayerStore();
    store->layer = layer;
    editor->SetStoreTool(store);
    editor->On_Activate();
    ASSERT_NE(editor->PolyElement(), nullptr);
    const QImage before = frame->image.copy();

    Click(1050, 2250);
    Click(1150, 2200);
    // Two metres off the existing line's end: the vertex is taken exactly.
    Click(1201.5, 2101.2);
    TPolyElement* drawn = editor->PolyElement();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->CoordsCount(), 3);
    EXPECT_EQ(drawn->Coord(2).X, 1200);
    EXPECT_EQ(drawn->Coord(2).Y, 2100);
    EXPECT_NEAR(drawn->Coord(0).X, 1050, 1.01);
    EXPECT_NEAR(drawn->Coord(0).Y, 2250, 1.01);
    EXPECT_TRUE(editor->Modified);
    EXPECT_NE(frame->image, before) << "the line is shown while it is drawn";
    EXPECT_FALSE(projects.changed);

    Key(kEnter, ssCtrl);
    EXPECT_EQ(store->runs, 1);
    ASSERT_EQ(layer->Count(), 2);
    auto* filed = dynamic_cast<TPolyLineElement*>(layer->Get(1));
    ASSERT_EQ(filed, drawn);
    EXPECT_EQ(Vertices(filed).back(), (TDoubleCoord {1200, 2100}));
    EXPECT_TRUE(projects.changed) << "closing must ask to save the new line";
    // The editor starts the next line; its feedback is gone from the map.
    EXPECT_NE(editor->PolyElement(), filed);
    EXPECT_EQ(editor->PolyElement()->CoordsCount(), 0);
    EXPECT_FALSE(editor->Modified);
    EXPECT_EQ(frame->image, before);
}

TEST_F(EditorTest, AConfirmedChangeMarksTheProjectChangedAndAnUnconfirmedOneIsAskedForAtQuit)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    auto* store = new LayerStore();
    store->layer = layer;
    editor->SetStoreTool(store);
    editor->On_Activate();
    Click(1050, 2250);
    Click(1150, 2200);
    editor->ConfirmClick();
    DrainEngineMessages();
    EXPECT_EQ(layer->Count(), 2);
    EXPECT_TRUE(projects.changed);

    // A line being drawn when the program is to end is not lost silently:
    // the user is asked, and "Storno" keeps the program and the line.
    projects.changed = false;
    Click(1060, 2250);
    Click(1160, 2200);
    ui.queueAnswer(dx::ui::Answer::Cancel);
    EXPECT_FALSE(main->IsPossibleToQuit());
    EXPECT_EQ(editor->PolyElement()->CoordsCount(), 2);
    // "Ano" stores it.
    ui.queueAnswer(dx::ui::Answer::Yes);
    EXPECT_TRUE(main->IsPossibleToQuit());
    DrainEngineMessages();
    EXPECT_EQ(layer->Count(), 3);
    EXPECT_TRUE(projects.changed);
}

TEST_F(EditorTest, KeysAndDragsWorkOnTheVerticesAtTheActiveEnd)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    editor->On_Activate();
    TPolyElement* p = editor->PolyElement();
    // Backspace on a one-vertex line does nothing.
    Click(1050, 2050);
    Key(kBack);
    EXPECT_EQ(p->CoordsCount(), 1);
    Click(1150, 2050);
    Click(1150, 2150);
    ASSERT_EQ(p->CoordsCount(), 3);
    EXPECT_EQ(editor->ActualCrdIndex(), 2);
    // A click on the first vertex makes it the active end: new vertices go
    // before it.
    Click(p->Coord(0).X, p->Coord(0).Y);
    EXPECT_TRUE(editor->HeaderAtTale());
    EXPECT_EQ(editor->ActualCrdIndex(), 0);
    Click(1000 + 20, 2050);
    ASSERT_EQ(p->CoordsCount(), 4);
    EXPECT_NEAR(p->Coord(0).X, 1020, 1.01);
    Key(kBack);
    EXPECT_EQ(p->CoordsCount(), 3);
    EXPECT_NEAR(p->Coord(0).X, 1050, 1.01);

    // Dragging a segment inserts a vertex; dragging a vertex moves it.
    Drag(1150, 2100, 1180, 2100);
    ASSERT_EQ(p->CoordsCount(), 4);
    EXPECT_NEAR(p->Coord(2).X, 1180, 1.01);
    EXPECT_NEAR(p->Coord(2).Y, 2100, 1.01);
    Drag(1180, 2100, 1190, 2110);
    ASSERT_EQ(p->CoordsCount(), 4);
    EXPECT_NEAR(p->Coord(2).X, 1190, 1.01);

    // Delete frees the active vertex; with none active nothing goes.
    Key(kDelete);
    EXPECT_EQ(p->CoordsCount(), 3);
    editor->SetPolyElementBackUp(nullptr);
    EXPECT_EQ(editor->ActualCrdIndex(), -1);
    Key(kDelete);
    EXPECT_EQ(p->CoordsCount(), 3);

    // Dragging the first vertex onto the last closes the line at the drop.
    const TDoubleCoord last = p->Coord(2);
    Drag(p->Coord(0).X, p->Coord(0).Y, last.X + 2, last.Y + 1);
    EXPECT_EQ(p->Coord(0), p->Coord(2));
}

TEST_F(EditorTest, ADragOverAVertexThatAKeyDeletedMovesNothing)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    editor->On_Activate();
    TPolyElement* p = editor->PolyElement();
    Click(1050, 2050);
    Click(1150, 2050);
    Click(1250, 2050);
    // The pointer rests on the last vertex, which the key then deletes.
    Post(tm_MouseMove, Pixel(1250, 2050));
    EXPECT_EQ(editor->MovedCrdIndex(), 2);
    Key(kBack);
    ASSERT_EQ(p->CoordsCount(), 2);
    const QPoint at = Pixel(1250, 2050);
    Post(tm_MouseDown, at);
    Post(tm_StartDrag, at);
    Post(tm_DragOver, Pixel(1260, 2080));
    Post(tm_DragEnd, Pixel(1260, 2080));
    // The press added a vertex at the pointer; nothing else was moved.
    ASSERT_EQ(p->CoordsCount(), 3);
    EXPECT_NEAR(p->Coord(0).X, 1050, 1.01);
    EXPECT_NEAR(p->Coord(1).X, 1150, 1.01);
}

TEST_F(EditorTest, TheSelectToolPicksTheElementWhichLeavesItsLayerAndIndexUntilItIsStored)
{
    auto* editor = new TPolyLineEditor();
    auto* select = new PickingSelector();
    select->pick = ElementHandle(existing);
    editor->SetSelectTool(select);
    auto* store = new LayerStore();
    store->layer = layer;
    editor->SetStoreTool(store);
    Use(editor);
    EXPECT_EQ(editor->ActiveSubTool(), select);
    // While it selects, the select tool alone gets the input.
    Post(tm_MouseMove, Pixel(1150, 2100));
    EXPECT_EQ(select->moves, 1);
    // A selection of another sender is no selection.
    link->LinkTools()->PostMsg(7, editor, existing, false);
    DrainEngineMessages();
    EXPECT_EQ(editor->PolyElement(), nullptr);
    EXPECT_EQ(layer->IndexOf(existing), 0);

    Click(1150, 2100);
    ASSERT_EQ(editor->PolyElement(), existing);
    EXPECT_EQ(editor->Input(), existing);
    EXPECT_EQ(editor->ActiveSubTool(), nullptr);
    EXPECT_FALSE(editor->NewObject());
    EXPECT_LT(layer->IndexOf(existing), 0);
    std::vector<TElement*> inTree;
    tree->QueryWindow({1000, 2000, 1400, 2300}, inTree);
    EXPECT_TRUE(inTree.empty());
    EXPECT_EQ(existing->GetOwnersCount(), 1);
    EXPECT_TRUE(existing->IsMyOwner(editor));

    // The end vertex moves; "Ne" at Esc puts the line back as it was.
    editor->SetPolyElementBackUp(dynamic_cast<TPolyElement*>(editor->CreateObjectCopy()));
    Drag(1200, 2100, 1220, 2130);
    EXPECT_NEAR(existing->Coord(1).X, 1220, 1.01);
    EXPECT_TRUE(editor->Modified);
    ui.queueAnswer(dx::ui::Answer::No);
    Key(kEsc);
    EXPECT_EQ(Vertices(existing), (std::vector<TDoubleCoord> {{1100, 2100}, {1200, 2100}}));
    EXPECT_EQ(store->runs, 1);
    EXPECT_EQ(layer->IndexOf(existing), 0);
    EXPECT_FALSE(existing->IsMyOwner(editor));
    // Back to selection.
    EXPECT_EQ(editor->ActiveSubTool(), select);
}

TEST_F(EditorTest, AOneVertexElementIsReleasedWithoutStoreAndTwoSwapsRestoreTheDirection)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    auto* store = new LayerStore();
    store->layer = layer;
    editor->SetStoreTool(store);
    editor->On_Activate();
    Click(1050, 2050);
    const quint32 single = ElementHandle(editor->PolyElement());
    editor->StoreObject();
    DrainEngineMessages();
    EXPECT_EQ(store->runs, 0);
    EXPECT_FALSE(projects.changed);
    EXPECT_EQ(ElementFromHandle(single), nullptr) << "freed: nobody took it";

    // A line of a polyline-area swapped twice is as it was, flags too.
    auto* area = new TPolyLineAreaElement();
    auto* border = NewLine({{1000, 2000}, {1000, 2100}, {1100, 2100}});
    area->AddPolyLine(border, true);
    area->AddPolyLine(NewLine({{1100, 2100}, {1000, 2000}}), true);
    world->WorkPlace()->AddElement(area);
    editor->SetPolyElement(border);
    const auto before = Vertices(border);
    editor->SwapDirection();
    EXPECT_EQ(Vertices(border).front(), (TDoubleCoord {1100, 2100}));
    EXPECT_FALSE(area->GetOrigin(0));
    EXPECT_TRUE(area->GetOrigin(1));
    EXPECT_TRUE(editor->Swap);
    editor->SwapDirection();
    EXPECT_EQ(Vertices(border), before);
    EXPECT_TRUE(area->GetOrigin(0));
    EXPECT_FALSE(editor->Swap);
    editor->SetPolyElement(nullptr);
    EXPECT_TRUE(border->IsMyOwner(area));
}

// The line action's editor: it indexes its layer once, picks a line under a
// click itself, files it back and records what it deletes.
class NoFrameTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        layers = new TOwnerEntity();
        layers->SetName(QStringLiteral("LAYERS"));
        data->AddElement(layers);
        users = new TGeometryElementCollection();
        users->SetName(QStringLiteral("LIN_USR"));
        layers->AddElement(users);
        object = new TPropertyGeometryElement();
        object->SetGeometry(NewLine({{1100, 2200}, {1200, 2200}}));
        object->Update();
        object->CreateUUID();
        users->AddElement(object);
        snapLayer = new TOwnerEntity();
        snapLayer->SetName(QStringLiteral("LIN_DET"));
        layers->AddElement(snapLayer);
        snapLayer->AddElement(NewLine({{1300, 2000}, {1300, 2250}}));
    }
    TPolyLineEditorNoFrame* Editor(bool newLines)
    {
        auto* editor = new TPolyLineEditorNoFrame();
        editor->CanCreateNewObject = newLines;
        editor->PixelTolerance = 10;
        editor->SetLevelName(QStringLiteral("ObjectModel.Data.LAYERS.LIN_USR"));
        editor->SnapLevels = QStringLiteral("ObjectModel.Data.LAYERS.LIN_DET");
        auto* snap = new TPointLineSnapTool();
        snap->SnapDistance = 2;
        snap->SnapToLine = true;
        snap->SnapToLinePoint = true;
        editor->SetSnapTool(snap);
        return Use(editor);
    }
    TOwnerEntity* data = nullptr;
    TOwnerEntity* layers = nullptr;
    TGeometryElementCollection* users = nullptr;
    TPropertyGeometryElement* object = nullptr;
    TOwnerEntity* snapLayer = nullptr;
};

TEST_F(NoFrameTest, NewLinesSnapToTheSnapLayersAndGoIntoTheEditLayer)
{
    TPolyLineEditorNoFrame* editor = Editor(true);
    EXPECT_EQ(editor->Level(), users);
    ASSERT_NE(editor->LevelQT(), nullptr);
    ASSERT_NE(editor->SnapQT(), nullptr);
    EXPECT_EQ(editor->EditorStatus, gesEdit);
    Click(1250, 2150);
    Click(1299, 2249);
    Key(kEnter, ssCtrl);
    ASSERT_EQ(users->Count(), 2);
    auto* line = dynamic_cast<TPolyLineElement*>(users->Get(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Coord(1), (TDoubleCoord {1300, 2250}));
    EXPECT_TRUE(projects.changed);
    // Filed into the layer's index too: it can be picked again.
    std::vector<TElement*> found;
    editor->LevelQT()->QueryPoint(1270, 2200, 1, found);
    EXPECT_NE(std::find(found.begin(), found.end(), line), found.end());
}

TEST_F(NoFrameTest, APickedLineIsEditedAndFiledBackOrDeletedWithItsRecord)
{
    TPolyLineEditorNoFrame* editor = Editor(false);
    ASSERT_EQ(editor->EditorStatus, gesSelect);
    Click(1150, 2201);
    ASSERT_EQ(editor->GElement(), object);
    EXPECT_EQ(editor->EditorStatus, gesEdit);
    EXPECT_EQ(users->Count(), 0);
    Drag(1200, 2200, 1200, 2240);
    Key(kEnter, ssCtrl);
    ASSERT_EQ(users->Count(), 1);
    EXPECT_EQ(users->Get(0), object);
    EXPECT_NEAR(object->GetGeometry()->DoubleRect().MaxY, 2240, 1.01);
    EXPECT_TRUE(projects.changed);
    EXPECT_EQ(editor->EditorStatus, gesSelect);

    // Tab with a changed line does nothing; Ctrl+Delete deletes the line and
    // the layer records its identity.
    const QString uuid = object->UUID();
    const quint32 ref = ElementHandle(object);
    // The line runs from (1100, 2200) to (1200, 2240) now.
    Click(1150, 2220);
    ASSERT_EQ(editor->GElement(), object);
    Drag(1100, 2200, 1100, 2190);
    Key(kTab);
    EXPECT_EQ(editor->GElement(), object);
    Key(kDelete, ssCtrl);
    EXPECT_EQ(ElementFromHandle(ref), nullptr);
    EXPECT_EQ(users->Count(), 0);
    EXPECT_NE(users->FindDeletedUUID(uuid), nullptr);
    EXPECT_EQ(editor->EditorStatus, gesSelect);
}

TEST_F(EditorTest, FindLevelReadsTheScriptLinesResultAsAnEntity)
{
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("Data"));
    world->ObjectModel()->AddElement(data);
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data->AddElement(layers);
    auto* user = new TOwnerEntity();
    user->SetName(QStringLiteral("USR"));
    layers->AddElement(user);
    struct {
        const char* line;
        TEntity* found;
    } cases[] = {
        {"ObjectModel.Data.LAYERS.USR", user},
        {"ObjectModel.Data.LAYERS.$USR", user},
        {"ObjectModel.Data.LAYERS.$usr", user},
        {"ObjectModel.Data.LAYERS.NOSUCH", nullptr},
        // The layers not loaded yet.
        {"ObjectModel.Data.NOLAYERS.LIN_USR", nullptr},
        {"ObjectModel.Data.Name", nullptr},
        {"", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(TGraphicEditor::FindLevel(QString::fromLatin1(k.line)), k.found);
    }
    EXPECT_EQ(TGraphicEditor::FindLevelInEntity(data, QStringLiteral("LAYERS.USR")), user);
    // A level that is not there is looked for quietly: editors are made
    // before the project's layers are loaded.
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty())
        << ui.texts(dx::ui::Interaction::Kind::Message).join(u'|').toStdString();
}

// The measuring tools report what the user clicks through the link tool's
// events and start again at a right click, never storing anything.
TEST_F(EditorTest, MeasuringReportsLengthAndAreaAndARightClickStartsAgain)
{
    struct Reported {
        double value = -1, value1 = -1, area = -1;
        int count = 0;
    } length, area;
    link->OnLengthChanged = [&](double v, double v1, double a) { length = {v, v1, a, length.count + 1}; };
    link->OnAreaChanged = [&](double v, double v1, double a) { area = {v, v1, a, area.count + 1}; };
    auto* meter = Use(new TMeasureLengthTool());
    meter->UserScript = QStringLiteral("konec_mereni.oil");
    const TDoubleCoord points[] = {{1000 + 30, 2000 + 40}, {1000 + 60, 2000 + 80}, {1000 + 60, 2000 + 120}};
    for (const TDoubleCoord& p : points) Click(p.X, p.Y);
    // Clicks land on whole pixels: the values are those of the vertices.
    TPolyElement* line = meter->PolyElement();
    ASSERT_EQ(line->CoordsCount(), 3);
    const auto v = Vertices(line);
    const double first = std::hypot(v[1].X - v[0].X, v[1].Y - v[0].Y);
    const double second = std::hypot(v[2].X - v[1].X, v[2].Y - v[1].Y);
    EXPECT_NEAR(first, 50, 2);
    EXPECT_NEAR(length.value, first + second, 1e-6);
    EXPECT_NEAR(length.value1, second, 1e-6);
    EXPECT_NEAR(meter->Length(), first + second, 1e-9);
    EXPECT_NEAR(length.area, meter->Area(), 1e-6);
    EXPECT_GT(length.area, 100);

    Click(1200, 2200, mbRight);
    EXPECT_EQ(meter->PolyElement()->CoordsCount(), 0);
    EXPECT_EQ(length.value, 0);
    EXPECT_EQ(main->scripts, QStringList {QStringLiteral("konec_mereni.oil")});
    EXPECT_FALSE(projects.changed) << "a measurement changes no data";
    EXPECT_EQ(layer->Count(), 1);

    // The area tool: a square of 50 by 40 metres, collinear points nothing.
    auto* areaTool = new TMeasureAreaTool();
    areaTool->SetName(QStringLiteral("Area"));
    areaTool->SetDevice(link->Device());
    link->LinkTools()->AddTool(areaTool);
    link->SetActiveToolName(QStringLiteral("Area"));
    DrainEngineMessages();
    EXPECT_EQ(meter->PolyElement()->CoordsCount(), 0) << "leaving the tool clears it without a question";
    Click(1100, 2100);
    Click(1150, 2100);
    EXPECT_EQ(area.value, 0) << "two vertices enclose nothing";
    Click(1150, 2140);
    Click(1100, 2140);
    TPolyElement* ring = areaTool->PolyElement();
    ASSERT_EQ(ring->CoordsCount(), 4);
    const auto r = Vertices(ring);
    const double expected = std::abs((r[1].X - r[0].X) * (r[2].Y - r[1].Y));
    EXPECT_NEAR(expected, 2000, 150);
    EXPECT_NEAR(area.value, expected, 1e-6);
    EXPECT_NEAR(areaTool->Area(), expected, 1e-6);
    Key(kEsc);
    EXPECT_EQ(areaTool->PolyElement()->CoordsCount(), 0);
    EXPECT_EQ(area.value, 0);
    for (const TDoubleCoord& p :
        {TDoubleCoord {1100, 2100}, TDoubleCoord {1150, 2100}, TDoubleCoord {1200, 2100}})
        Click(p.X, p.Y);
    EXPECT_EQ(areaTool->Area(), 0) << "collinear vertices";
    EXPECT_TRUE(areaTool->IsPossibleToDeactivate());
}

// The node editor over a small network: three lines meet at (1200, 2100),
// one of them bends twice.
class NodeEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        net = new TOwnerEntity();
        net->SetName(QStringLiteral("NET"));
        data->AddElement(net);
        bent = NewLine({{1100, 2100}, {1130, 2160}, {1160, 2160}, {1200, 2100}});
        up = NewLine({{1200, 2100}, {1200, 2200}});
        right = NewLine({{1300, 2100}, {1200, 2100}});
        for (TPolyLineElement* l : {bent, up, right}) net->AddElement(l);
        editor = new TNodeEditor();
        editor->LevelName = QStringLiteral("ObjectModel.Data.NET");
        editor->PixelTolerance = 5;
        Use(editor);
    }
    void ClickWith(double x, double y, TShiftState shift, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        for (int msg : {tm_MouseMove, tm_MouseDown, tm_MouseUp}) {
            link->PostMouse(msg, link, button, shift, p.x(), p.y(), true);
            DrainEngineMessages();
        }
    }
    void MoveTo(double x, double y)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseMove, link, mbLeft, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    TOwnerEntity* net = nullptr;
    TPolyLineElement* bent = nullptr;
    TPolyLineElement* up = nullptr;
    TPolyLineElement* right = nullptr;
    TNodeEditor* editor = nullptr;
};

TEST_F(NodeEditorTest, ANodeMovesWithEveryLineEndAtItAndTheProjectIsChanged)
{
    ASSERT_NE(editor->NodeQT(), nullptr);
    ASSERT_EQ(editor->EditorStatus, gesSelect);
    // A plain click on the node selects it and starts the move.
    ClickWith(1200, 2100, 0);
    ASSERT_EQ(editor->EditorStatus, gesSetup);
    EXPECT_EQ(editor->SelectedNodeCount(), 1);
    MoveTo(1220, 2080);
    const QPoint to = Pixel(1220, 2080);
    link->PostMouse(tm_MouseUp, link, mbLeft, 0, to.x(), to.y(), true);
    DrainEngineMessages();
    EXPECT_EQ(editor->EditorStatus, gesSelect);
    const TDoubleCoord moved = up->Coord(0);
    EXPECT_NEAR(moved.X, 1220, 1.01);
    EXPECT_NEAR(moved.Y, 2080, 1.01);
    // Joined as before: the same point on all three lines; the far ends stay.
    EXPECT_EQ(bent->Coord(3), moved);
    EXPECT_EQ(right->Coord(1), moved);
    EXPECT_EQ(up->Coord(1), (TDoubleCoord {1200, 2200}));
    EXPECT_EQ(bent->Coord(2), (TDoubleCoord {1160, 2160}));
    EXPECT_TRUE(projects.changed);
    EXPECT_FALSE(editor->IsSelect);
    // The node is found at its new place, no more at the old one.
    ClickWith(moved.X, moved.Y, ssShift);
    EXPECT_EQ(editor->SelectedNodeCount(), 1);
    ClickWith(1160, 2160, 0, mbRight);
    EXPECT_EQ(editor->SelectedNodeCount(), 1) << "a right click on something keeps the selection";
    ClickWith(1250, 2250, 0, mbRight);
    EXPECT_EQ(editor->SelectedNodeCount(), 0);
}

TEST_F(NodeEditorTest, TheSelectionFollowsAVertexThatCtrlDeletedOrInsertedBeforeIt)
{
    // Shift selects the inner vertex (1160, 2160), index 2.
    ClickWith(1160, 2160, ssShift);
    ASSERT_EQ(editor->SelectedPoints(bent), std::vector<int> {2});
    // Ctrl deletes the vertex before it: the selection keeps the vertex.
    ClickWith(1130, 2160, ssCtrl);
    ASSERT_EQ(bent->CoordsCount(), 3);
    EXPECT_EQ(editor->SelectedPoints(bent), std::vector<int> {1});
    EXPECT_EQ(bent->Coord(1), (TDoubleCoord {1160, 2160}));
    // Ctrl on the first segment inserts a vertex before it.
    ClickWith(1130, 2130, ssCtrl);
    ASSERT_EQ(bent->CoordsCount(), 4);
    EXPECT_EQ(editor->SelectedPoints(bent), std::vector<int> {2});
    EXPECT_EQ(bent->Coord(2), (TDoubleCoord {1160, 2160}));
    // A selected vertex is never deleted by Ctrl.
    ClickWith(1160, 2160, ssCtrl);
    EXPECT_EQ(bent->CoordsCount(), 4);
    // The move takes the selected vertex, not its new neighbour.
    const TDoubleCoord inserted = bent->Coord(1);
    ClickWith(1160, 2160, 0);
    ASSERT_EQ(editor->EditorStatus, gesSetup);
    MoveTo(1170, 2180);
    const QPoint to = Pixel(1170, 2180);
    link->PostMouse(tm_MouseUp, link, mbLeft, 0, to.x(), to.y(), true);
    DrainEngineMessages();
    EXPECT_NEAR(bent->Coord(2).X, 1170, 1.01);
    EXPECT_NEAR(bent->Coord(2).Y, 2180, 1.01);
    EXPECT_EQ(bent->Coord(1), inserted);
    EXPECT_EQ(bent->Coord(3), (TDoubleCoord {1200, 2100}));
    EXPECT_EQ(bent->Coord(0), (TDoubleCoord {1100, 2100}));
}

TEST_F(NodeEditorTest, ARightReleaseCancelsTheMoveAndARectangleSelectsInnerVertices)
{
    ClickWith(1200, 2100, 0);
    ASSERT_EQ(editor->EditorStatus, gesSetup);
    MoveTo(1230, 2130);
    const QPoint to = Pixel(1230, 2130);
    link->PostMouse(tm_MouseUp, link, mbRight, 0, to.x(), to.y(), true);
    DrainEngineMessages();
    EXPECT_EQ(up->Coord(0), (TDoubleCoord {1200, 2100}));
    EXPECT_FALSE(projects.changed);
    EXPECT_EQ(editor->EditorStatus, gesSelect);

    // A rectangle over the two bends selects both; the line ends outside it
    // stay unselected.
    const QPoint a = Pixel(1120, 2170), b = Pixel(1170, 2150);
    link->PostMouse(tm_MouseDown, link, mbLeft, 0, a.x(), a.y(), true);
    link->PostMouse(tm_StartDrag, link, mbLeft, 0, a.x(), a.y(), true);
    link->PostMouse(tm_DragOver, link, mbLeft, 0, b.x(), b.y(), true);
    link->PostMouse(tm_DragEnd, link, mbLeft, 0, b.x(), b.y(), true);
    DrainEngineMessages();
    EXPECT_EQ(editor->SelectedPoints(bent), (std::vector<int> {1, 2}));
    EXPECT_EQ(editor->SelectedNodeCount(), 0);
    // Two adjacent vertices make one chain between fixed neighbours.
    editor->PrepareTrainingNode();
    ASSERT_EQ(editor->TrainingChains().size(), 1u);
    const auto& chain = editor->TrainingChains()[0];
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_TRUE(chain.front().fixed);
    EXPECT_FALSE(chain[1].fixed);
    EXPECT_FALSE(chain[2].fixed);
    EXPECT_TRUE(chain.back().fixed);
}

// The zip over two layers: the first layer's line A with a line B at its
// end node, the second layer's line C running beside A, and a closed line.
class ZipTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        auto* one = new TOwnerEntity();
        one->SetName(QStringLiteral("ONE"));
        data->AddElement(one);
        auto* two = new TOwnerEntity();
        two->SetName(QStringLiteral("TWO"));
        data->AddElement(two);
        a = NewLine({{1100, 2100}, {1110, 2110}, {1120, 2105}, {1130, 2110}, {1140, 2100}});
        b = NewLine({{1140, 2100}, {1160, 2100}});
        c = NewLine({{1100, 2101}, {1115, 2120}, {1125, 2120}, {1141, 2102}});
        ring = NewLine({{1200, 2200}, {1220, 2200}, {1220, 2220}, {1200, 2200}});
        one->AddElement(a);
        one->AddElement(b);
        two->AddElement(c);
        two->AddElement(ring);
        zip = new TLineBorderZip();
        zip->LevelName = QStringLiteral("ObjectModel.Data.ONE");
        zip->Level1Name = QStringLiteral("ObjectModel.Data.TWO");
        zip->PixelTolerance = 3;
        Use(zip);
    }
    TNode* NodeAt(TRectEntityQTree* tree, double x, double y)
    {
        std::vector<TElement*> found;
        tree->QueryPoint(x, y, 0.5, found);
        for (TElement* e : found)
            if (auto* node = dynamic_cast<TNode*>(e)) return node;
        return nullptr;
    }
    TPolyLineElement *a = nullptr, *b = nullptr, *c = nullptr, *ring = nullptr;
    TLineBorderZip* zip = nullptr;
};

TEST_F(ZipTest, TheStretchTakesTheOtherLayersGeometryAndTheLinesAtItsEndsFollow)
{
    ASSERT_NE(zip->NodeQT(), nullptr);
    ASSERT_NE(zip->Node1QT(), nullptr);
    // Picked in either order along the line, the result is the same.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        a->SetCoords({{1100, 2100}, {1110, 2110}, {1120, 2105}, {1130, 2110}, {1140, 2100}});
        b->SetCoords({{1140, 2100}, {1160, 2100}});
        zip->ClearSelect();
        zip->SetL1(a);
        zip->SetL2(c);
        zip->P11 = reversed ? 4 : 0;
        zip->P12 = reversed ? 0 : 4;
        zip->P21 = reversed ? 3 : 0;
        zip->P22 = reversed ? 0 : 3;
        zip->SetN12(reversed ? nullptr : NodeAt(zip->NodeQT(), 1140, 2100));
        zip->SetN11(reversed ? NodeAt(zip->NodeQT(), 1140, 2100) : nullptr);
        zip->ZipIt();
        DrainEngineMessages();
        EXPECT_EQ(Vertices(a), Vertices(c));
        EXPECT_EQ(b->Coord(0), (TDoubleCoord {1141, 2102})) << "the line at the moved node follows it";
        EXPECT_EQ(b->Coord(1), (TDoubleCoord {1160, 2100}));
        EXPECT_EQ(Vertices(c),
            (std::vector<TDoubleCoord> {{1100, 2101}, {1115, 2120}, {1125, 2120}, {1141, 2102}}));
        EXPECT_TRUE(projects.changed);
        EXPECT_EQ(zip->SelStatus, 1);
        projects.changed = false;
    }
}

TEST_F(ZipTest, EveryPickEndsAndABorderWithoutAStretchChangesNothing)
{
    const auto before = Vertices(a);
    struct {
        const char* what;
        TPolyLineElement *l1, *l2;
        int p11, p12, p21, p22;
        const char* message;
    } cases[] = {
        // A closed line picked at its one node twice: both ends on vertex 0.
        {"closed border", a, ring, 0, 4, 0, 0, "Select Error: Point"},
        {"one vertex twice on border 1", a, c, 2, 2, 0, 3, "Select Error: Point"},
        {"an end beyond the line", a, c, 0, 9, 0, 3, "Select Error: Point"},
        {"no second border", a, nullptr, 0, 4, 0, 3, "Select Error: Line"},
        {"one line for both borders", a, a, 0, 4, 1, 3, "Select Error: Line"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ui.clear();
        zip->ClearSelect();
        zip->SetL1(k.l1);
        zip->SetL2(k.l2);
        zip->P11 = k.p11;
        zip->P12 = k.p12;
        zip->P21 = k.p21;
        zip->P22 = k.p22;
        zip->ZipIt();
        DrainEngineMessages();
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {QString::fromLatin1(k.message)});
        EXPECT_EQ(Vertices(a), before);
        EXPECT_FALSE(projects.changed);
        EXPECT_EQ(zip->SelStatus, 1);
        EXPECT_EQ(zip->L1(), nullptr);
    }
    // The closed line's node as both ends of border 2 resolves to one
    // vertex as well.
    TNode* closing = NodeAt(zip->Node1QT(), 1200, 2200);
    ASSERT_NE(closing, nullptr);
    zip->ClearSelect();
    zip->SetL1(a);
    zip->P11 = 0;
    zip->P12 = 4;
    zip->SetL2(ring);
    zip->SetN21(closing);
    zip->SetN22(closing);
    ui.clear();
    zip->ZipIt();
    EXPECT_EQ(
        ui.texts(dx::ui::Interaction::Kind::Message), QStringList {QStringLiteral("Select Error: Point")});
    EXPECT_EQ(Vertices(a), before);
}

// Map notes with photos: the media lie in the project's data folder, new
// files are journaled for the save, a cancelled dialog takes its files back.
class NoteEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        projects.dataDir = dir.path() + QStringLiteral("/DATAEX/601000_2020");
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        notes = new TGeometryElementCollection();
        notes->SetName(QStringLiteral("NOTES"));
        data->AddElement(notes);
        photo = Source("foto.jpg", "first picture");
        other = Source("druha.jpg", "second picture");
        editor = new TGis_Note_Editor();
        editor->LevelName = QStringLiteral("ObjectModel.Data.NOTES");
        editor->SkipConfirm = true;
        dialog = new TGis_NoteDialog();
        dialog->Now = [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30, 12)); };
        editor->SetDialog(dialog);
        Use(editor);
    }
    QString Source(const char* name, const char* content)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Photos() const
    {
        return QDir(projects.dataDir + QStringLiteral("/img")).entryList(QDir::Files);
    }
    QTemporaryDir dir;
    TGeometryElementCollection* notes = nullptr;
    TGis_Note_Editor* editor = nullptr;
    TGis_NoteDialog* dialog = nullptr;
    QString photo, other;
};

TEST_F(NoteEditorTest, TwoPhotosOfOneSecondGetTwoNamesAndACancelTakesThemBack)
{
    QStringList names;
    dialog->OnUserNoteDialog = [&](bool isNew, TGis_NoteDialog* d, Tgis_Note* note, int& result) {
        EXPECT_TRUE(isNew);
        EXPECT_EQ(note->GetName(), QStringLiteral("Mimo les"));
        names << d->AddIMG(photo) << d->AddIMG(other);
        result = 2;
    };
    Click(1150, 2150);
    ASSERT_EQ(names.size(), 2);
    const QString stamp = QStringLiteral("20240315_093012");
    EXPECT_TRUE(names[0].startsWith(QStringLiteral("MLIMG_{"))) << names[0].toStdString();
    EXPECT_TRUE(names[0].endsWith(stamp + QStringLiteral(".jpg"))) << names[0].toStdString();
    EXPECT_NE(names[0], names[1]);
    EXPECT_TRUE(names[1].endsWith(QStringLiteral(".jpg")));
    // Storno: the copies are gone at once, no note is filed.
    EXPECT_TRUE(Photos().isEmpty()) << Photos().join(u' ').toStdString();
    EXPECT_EQ(notes->Count(), 0);
    EXPECT_FALSE(projects.changed);

    // OK: both photos stay under their names with their own content, listed
    // as new for the next save of the project.
    names.clear();
    dialog->OnUserNoteDialog = [&](bool, TGis_NoteDialog* d, Tgis_Note* note, int& result) {
        note->Text = QStringLiteral("Kůrovec");
        names << d->AddIMG(photo) << d->AddIMG(other);
        result = 1;
    };
    Click(1150, 2150);
    ASSERT_EQ(notes->Count(), 1);
    auto* note = dynamic_cast<Tgis_Note*>(notes->Get(0));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text, QStringLiteral("Kůrovec"));
    ASSERT_NE(note->Images(), nullptr);
    EXPECT_EQ(note->Images()->Count(), 2);
    const QString folder = projects.dataDir + QStringLiteral("/img/");
    EXPECT_EQ(Read(folder + names[0]), QByteArray("first picture"));
    EXPECT_EQ(Read(folder + names[1]), QByteArray("second picture"));
    TStringListElement* added = GlobalFileList(QStringLiteral("Files_New"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->CreateStringList(), (QStringList {folder + names[0], folder + names[1]}));
    EXPECT_TRUE(projects.changed);

    // Deleting the note lists both photos for deletion; they stay on disk
    // until the project is saved.
    dialog->OnUserNoteDialog = [](bool isNew, TGis_NoteDialog*, Tgis_Note*, int& result) {
        EXPECT_FALSE(isNew);
        result = 3;
    };
    Click(note->X(), note->Y());
    EXPECT_EQ(notes->Count(), 0);
    TStringListElement* gone = GlobalFileList(QStringLiteral("Files_Delete"));
    EXPECT_EQ(gone->CreateStringList(), (QStringList {folder + names[0], folder + names[1]}));
    EXPECT_EQ(Photos().size(), 2);
}

// A stored media name is a plain file name in the note's media folder: one
// that climbs out with ".." or names a folder is never journalled for
// deletion, so that no save removes a file outside the folder.
TEST_F(NoteEditorTest, MediaNamesThatLeaveTheMediaFolderAreNeverJournalled)
{
    const QString victim = Source("mimo.txt", "keep me");
    const struct {
        const char* name;
        bool inFolder;
    } cases[] = {
        {"MLIMG_1.jpg", true},
        {"../../../mimo.txt", false},
        {"..", false},
        {"img/../../x.jpg", false},
        {"a\\..\\..\\x.jpg", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(NoteMediaFile(QStringLiteral("img"), name).isEmpty(), !c.inFolder);
        EXPECT_EQ(dialog->GetFullIMGPath(name).isEmpty(), !c.inFolder);
        EXPECT_EQ(dialog->GetFullAUDPath(name).isEmpty(), !c.inFolder);
    }
    const QString folder = projects.dataDir + QStringLiteral("/img/");
    dialog->OnUserNoteDialog = [&](bool, TGis_NoteDialog* d, Tgis_Note* note, int& result) {
        note->CheckImages();
        for (const auto& c : cases)
            if (*c.name) note->Images()->AddNameString(QString::fromLatin1(c.name), QStringLiteral("foto"));
        // Taken off one by name and one by its place in the list.
        d->DelIMG(QStringLiteral("../../../mimo.txt"));
        d->DelIMGIndex(0);
        result = 1;
    };
    Click(1150, 2150);
    ASSERT_EQ(notes->Count(), 1);
    auto* note = dynamic_cast<Tgis_Note*>(notes->Get(0));
    ASSERT_NE(note, nullptr);
    TStringListElement* deleted = GlobalFileList(QStringLiteral("Files_Delete"));
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->CreateStringList(), QStringList {folder + QStringLiteral("MLIMG_1.jpg")});

    // Deleting the note journals only what lies in its folder.
    note->Images()->AddNameString(QStringLiteral("MLIMG_2.jpg"), QStringLiteral("foto"));
    dialog->OnUserNoteDialog = [](bool, TGis_NoteDialog*, Tgis_Note*, int& result) { result = 3; };
    Click(note->X(), note->Y());
    EXPECT_EQ(notes->Count(), 0);
    EXPECT_EQ(deleted->CreateStringList(),
        (QStringList {folder + QStringLiteral("MLIMG_1.jpg"), folder + QStringLiteral("MLIMG_2.jpg")}))
        << deleted->CreateStringList().join(u'|').toStdString();
    EXPECT_EQ(Read(victim), QByteArray("keep me"));
}

// Without a project data folder there is no media folder: a photo is
// refused, never copied under the working folder.
TEST_F(NoteEditorTest, WithoutAProjectDataFolderAPhotoIsRefused)
{
    projects.dataDir.clear();
    EXPECT_TRUE(dialog->IMGPath().isEmpty());
    EXPECT_TRUE(dialog->AUDPath().isEmpty());
    EXPECT_TRUE(dialog->GetFullIMGPath(QStringLiteral("MLIMG_1.jpg")).isEmpty());
    // The working folder is an empty one of the test's own while it runs.
    const QString work = dir.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(work));
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    struct Back {
        QString path;
        ~Back() { QDir::setCurrent(path); }
    } back {was};
    bool refused = false;
    QString added;
    dialog->OnUserNoteDialog = [&](bool, TGis_NoteDialog* d, Tgis_Note*, int& result) {
        try {
            added = d->AddIMG(photo);
        } catch (const Exception&) {
            refused = true;
        }
        result = 2;
    };
    Click(1150, 2150);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
}

// The frame rectangle of a print or an export: dragged inside it moves,
// at an edge it resizes unless its scale is fixed, far outside nothing
// happens, and Enter hands it over.
TEST_F(EditorTest, TheFrameRectangleMovesResizesAndIsConfirmed)
{
    auto* frameRect = new TGeneralRectEditor();
    frameRect->CenterX = 1200;
    frameRect->CenterY = 2150;
    frameRect->Width = 100;
    frameRect->Height = 60;
    std::optional<TDoubleRect> confirmed;
    frameRect->On_ConfirmRect = [&](const TDoubleRect& r, const QRect&) { confirmed = r; };
    Use(frameRect);
    ASSERT_EQ(frameRect->RealRect(), (TDoubleRect {1150, 2120, 1250, 2180}));
    const double pixel = P()->GetModelLength(1);
    auto drag = [&](double x, double y, int dx, int dy) {
        const QPoint a = Pixel(x, y);
        Post(tm_MouseMove, a);
        Post(tm_MouseDown, a);
        Post(tm_StartDrag, a);
        Post(tm_DragOver, a + QPoint(dx, dy));
        Post(tm_DragEnd, a + QPoint(dx, dy));
        Post(tm_MouseUp, a + QPoint(dx, dy));
    };
    // Inside: the whole rectangle moves by the pointer's way.
    drag(1200, 2150, 10, -5);
    TDoubleRect r = frameRect->RealRect();
    EXPECT_NEAR(r.MinX, 1150 + 10 * pixel, 1e-6);
    EXPECT_NEAR(r.MaxY, 2180 + 5 * pixel, 1e-6);
    EXPECT_NEAR(r.MaxX - r.MinX, 100, 1e-6);
    // The right edge: only the width grows.
    drag(r.MaxX, (r.MinY + r.MaxY) / 2, 20, 0);
    EXPECT_NEAR(frameRect->RealRect().MaxX - frameRect->RealRect().MinX, 100 + 20 * pixel, 1e-6);
    EXPECT_NEAR(frameRect->RealRect().MinX, r.MinX, 1e-6);
    // With a fixed scale the edge moves the whole rectangle.
    frameRect->FixScale = true;
    r = frameRect->RealRect();
    drag(r.MaxX, (r.MinY + r.MaxY) / 2, 20, 0);
    EXPECT_NEAR(frameRect->RealRect().MaxX - frameRect->RealRect().MinX, r.MaxX - r.MinX, 1e-6);
    EXPECT_NEAR(frameRect->RealRect().MinX, r.MinX + 20 * pixel, 1e-6);
    // Far outside nothing is dragged.
    r = frameRect->RealRect();
    drag(r.MaxX + 40 * pixel, r.MaxY + 40 * pixel, 15, 15);
    EXPECT_EQ(frameRect->RealRect(), r);
    EXPECT_EQ(frameRect->DragStatus(), 0);
    // Esc does not leave without leave given; Enter confirms.
    Key(kEsc);
    EXPECT_FALSE(frameRect->Confirm);
    Key(kEnter);
    EXPECT_TRUE(frameRect->Confirm);
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(*confirmed, r);
}

// The killer of a class frees every element of it from the entity a script
// line names, after one question; what another entity still holds lives on.
TEST_F(EditorTest, TheKillerDeletesEveryElementOfItsClassAfterOneQuestion)
{
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("Data"));
    world->ObjectModel()->AddElement(data);
    auto* points = new TRectEntity();
    points->SetName(QStringLiteral("BODY"));
    data->AddElement(points);
    std::vector<quint32> refs;
    for (double x : {1100.0, 1110.0, 1120.0}) {
        auto* p = new TPointElement();
        p->SetMinX(x);
        p->SetMinY(2100);
        points->AddElement(p);
        refs.push_back(ElementHandle(p));
    }
    auto* kept = dynamic_cast<TElement*>(ElementFromHandle(refs[2]));
    auto* elsewhere = new TOwnerEntity();
    world->WorkPlace()->AddElement(elsewhere);
    elsewhere->AddElement(kept);
    auto* line = NewLine({{1100, 2100}, {1200, 2100}});
    points->AddElement(line);
    points->ResetAndUpdate();

    auto* killer = new TAllElementKiller();
    main->AddTool(killer);
    killer->SetPropertyStringByName(QStringLiteral("GlobalPath"), QStringLiteral("ObjectModel.Data.BODY"));
    killer->SetPropertyStringByName(QStringLiteral("ElementClassName"), QStringLiteral("TNoSuchClass"));
    killer->ConfirmText = QStringLiteral("Smazat body?");
    ui.queueAnswer(dx::ui::Answer::Yes);
    killer->DoIt();
    EXPECT_EQ(points->Count(), 4);
    EXPECT_TRUE(
        Protocol().join(u' ').contains(QStringLiteral("ElementKiller - unknown class: TNoSuchClass")));

    ui.clear();
    killer->SetPropertyStringByName(QStringLiteral("ElementClassName"), QStringLiteral("TPointElement"));
    ui.queueAnswer(dx::ui::Answer::Yes);
    killer->DoIt();
    DrainEngineMessages();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("Bylo odstraněno celkem 3 elementů")});
    ASSERT_EQ(points->Count(), 1);
    EXPECT_EQ(points->Get(0), line);
    EXPECT_EQ(ElementFromHandle(refs[0]), nullptr);
    EXPECT_EQ(ElementFromHandle(refs[2]), kept) << "another entity still holds it";
    EXPECT_TRUE(projects.changed);

    // A path that names no entity asks nothing.
    ui.clear();
    killer->SetPropertyStringByName(
        QStringLiteral("GlobalPath"), QStringLiteral("ObjectModel.Data.BODY.Name"));
    killer->DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("Nemohu nalézt cestu: ObjectModel.Data.BODY.Name")});
}

// The point editor places a new point with a click, moves a picked one by a
// drag and puts it back where it was when the dialog is cancelled.
TEST_F(EditorTest, PointsArePlacedMovedAndPutBackWhenTheDialogIsCancelled)
{
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("Data"));
    world->ObjectModel()->AddElement(data);
    auto* points = new TOwnerEntity();
    points->SetName(QStringLiteral("BODY"));
    data->AddElement(points);
    auto* old = new TGeometryElement();
    auto* at = new TPointElement();
    at->SetMinX(1100);
    at->SetMinY(2100);
    old->SetGeometry(at);
    old->Update();
    points->AddElement(old);
    auto* editor = new TPointEditor();
    editor->SetLevelName(QStringLiteral("ObjectModel.Data.BODY"));
    editor->PixelTolerance = 5;
    Use(editor);
    ASSERT_NE(editor->LevelQT(), nullptr);

    Click(1250, 2250);
    ASSERT_EQ(points->Count(), 2);
    auto* placed = dynamic_cast<TGeometryElement*>(points->Get(1));
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->X(), 1250, 1.01);
    EXPECT_TRUE(projects.changed);
    EXPECT_EQ(editor->Point(), nullptr);

    // A drag moves the picked point, which is filed again.
    Drag(1100, 2100, 1140, 2160);
    ASSERT_EQ(points->Count(), 2);
    EXPECT_TRUE(old->IsMyOwner(points));
    EXPECT_NEAR(old->X(), 1140, 1.01);
    EXPECT_NEAR(old->Y(), 2160, 1.01);

    // Cancelled in the dialog: back where it was before the drag.
    editor->SetDialog(new TKavraDialog());
    ui.queueYesNo(false);
    Drag(old->X(), old->Y(), 1300, 2120);
    EXPECT_TRUE(old->IsMyOwner(points));
    EXPECT_NEAR(old->X(), 1140, 1.01);
    EXPECT_NEAR(old->Y(), 2160, 1.01);
    EXPECT_EQ(points->Count(), 2);
}

// A right click shows the point dialog over a point of its own, which the
// object the dialog makes takes as its shape: both go once, whatever the
// answer.
TEST_F(EditorTest, ARightClickShowsThePointPropertiesOverATemporaryPoint)
{
    RegisterExchangeClasses();
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("Data"));
    world->ObjectModel()->AddElement(data);
    auto* points = new TOwnerEntity();
    points->SetName(QStringLiteral("BODY"));
    data->AddElement(points);
    auto* editor = new TPointEditor();
    editor->SetLevelName(QStringLiteral("ObjectModel.Data.BODY"));
    auto* dialog = new TSimplePointDialog();
    dialog->SetPropertyStringByName(QStringLiteral("ElementClassName"), QStringLiteral("TOrvikPointElement"));
    editor->SetDialog(dialog);
    Use(editor);
    for (const char* answer : {"2", "3"}) {
        ui.clear();
        ui.queueInput(QString::fromLatin1(answer));
        Click(1250, 2250, mbRight);
        ASSERT_EQ(ui.interactions().size(), 1u) << answer;
        EXPECT_EQ(ui.interactions()[0].kind, dx::ui::Interaction::Kind::InputText);
        EXPECT_EQ(points->Count(), 0);
        EXPECT_EQ(dialog->Output(), nullptr);
    }
}

// The first click after the tool was picked comes without a move the
// editor saw: its vertex lies where the click was, not at the origin.
TEST_F(EditorTest, AClickWithoutAMoveBeforeItPutsTheVertexWhereItWas)
{
    auto* editor = Use(new TPolyLineEditor());
    editor->CanCreateNewObject = true;
    editor->On_Activate();
    const QPoint at = Pixel(1150, 2200);
    Post(tm_MouseDown, at);
    Post(tm_MouseUp, at);
    Click(1250, 2150);
    TPolyElement* drawn = editor->PolyElement();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->CoordsCount(), 2);
    EXPECT_NEAR(drawn->Coord(0).X, 1150, 1.01);
    EXPECT_NEAR(drawn->Coord(0).Y, 2200, 1.01);
    EXPECT_NEAR(drawn->Coord(1).X, 1250, 1.01);
}

}  // namespace
