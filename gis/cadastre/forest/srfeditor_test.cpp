// The area editor of the harvest layer as a person uses it on a small map:
// one stand group of 200 x 200 m split by construction lines into a right
// half and two left quarters. A click builds the area around it from the
// stand group's border, the construction lines and the borders of the
// areas drawn already; the dialog (headless: its answers given by script)
// files it; a click on a filed area changes, deletes or turns it into
// link-loop lines. Every other area of the layer stays as it was.
#include "core/tools/world.h"
#include "gis/cadastre/forest/registration.h"
#include "gis/cadastre/forest/srfeditor.h"
#include "gis/cadastre/forest/tezdialog.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/registration.h"
#include "gis/topology/areabuild.h"
#include "gis/units/forestmodel.h"
#include "gis/units/userareas.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// Does nothing on load and save and keeps just the project-changed flag. The tests read that flag
// to tell a filed area, which sets it, from a cancelled dialog, which must leave it false.
class SrfProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return QString(); }
    bool changed = false;
};

// The rectangle is recalculated once the points are in place, so that it covers them. The result
// is a raw new object that nobody owns yet: the caller has to hand it on, as NewOrvikLine does
// with SetGeometry.
TPolyLineElement* NewLine(std::vector<TDoubleCoord> c)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(std::move(c));
    l->RecalculateRect();
    return l;
}

// Wraps a line in a map object, the form in which the construction layer holds its lines. The
// shape goes in before Update, so that Update already finds it.
TOrvikLineElement* NewOrvikLine(std::vector<TDoubleCoord> c)
{
    auto* e = new TOrvikLineElement();
    e->SetGeometry(NewLine(std::move(c)));
    e->Update();
    return e;
}

// The vertices of an area's outer ring as a set of rounded points, so
// that two rings compare whatever vertex they start at and whichever way
// they run.
std::set<std::pair<long long, long long>> RingPoints(TAreaElement* area)
{
    // The set drops repeated points, so the closing vertex of a ring vanishes: a closed square of
    // five vertices gives four points. The order of the vertices is lost as well, which is why the
    // tests check the area next to the points.
    std::set<std::pair<long long, long long>> points;
    std::unique_ptr<TAreaElement> plain;
    TAreaElement* ring = area;
    // An area made of lines is first turned into a plain ring, which plain owns and which must
    // live until the loop below is done. Any other area is read directly. The area must not be
    // null.
    if (auto* fromLines = dynamic_cast<TPolyLineAreaElement*>(area)) {
        plain.reset(fromLines->CreateAreaElementNoHole());
        ring = plain.get();
    }
    // Coordinates are compared in whole thousandths, so tiny errors from cutting lines do not
    // matter: 1200.0000001 becomes 1200000, the same as 1200.
    for (const TDoubleCoord& c : ring->CoordsView())
        points.insert({std::llround(c.X * 1000), std::llround(c.Y * 1000)});
    return points;
}

// The four corners in the same thousandths as RingPoints, so that the two sets compare directly.
// Box(1100, 2050, 1200, 2150) holds (1100000, 2050000) and three more. The scale of 1000 has to
// stay equal in RingPoints, Box and Plus.
std::set<std::pair<long long, long long>> Box(double x0, double y0, double x1, double y1)
{
    return {{std::llround(x0 * 1000), std::llround(y0 * 1000)},
        {std::llround(x1 * 1000), std::llround(y0 * 1000)},
        {std::llround(x1 * 1000), std::llround(y1 * 1000)},
        {std::llround(x0 * 1000), std::llround(y1 * 1000)}};
}

// The points with those vertices added.
std::set<std::pair<long long, long long>> Plus(
    std::set<std::pair<long long, long long>> points, std::initializer_list<TDoubleCoord> more)
{
    // The tests need this for vertices in the middle of a straight side: an area built from lines
    // keeps a vertex where another line met its border. The set came in by value, so the caller's
    // own stays as it was, and a point already in it adds nothing.
    for (const TDoubleCoord& c : more) points.insert({std::llround(c.X * 1000), std::llround(c.Y * 1000)});
    return points;
}

// SetUp makes the map and its layers, Editor() then adds the tool under test, and Click or Move
// drive it through posted messages. The order matters: the editor looks its levels up when their
// names are written, so the layers must exist by then, and the dialog's answers must be queued
// before the click that opens it.
class SrfEditorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterAreaBuildingClasses();
        RegisterEditToolClasses();
        RegisterCadastreForestClasses();
        // The former handler is kept for TearDown to put back. projects is a member of the
        // fixture, so a pointer to it left behind would outlive it.
        previous = SetMainToolProjects(&projects);
        // The names given here and in Layer form the paths that Editor() writes, such as
        // ObjectModel.Data.DET. Renaming one side alone leaves the editor without its levels.
        data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        model = new Tgis_ForestModel();
        model->SetName(QStringLiteral("Model"));
        data->AddElement(model);
        det = Layer<TAreaCollection>("DET");
        tez = Layer<TAreaCollection>("TEZ");
        constr = Layer<TPolyLineCollection>("CONSTR_LIN");
        slu = Layer<TPolyLineCollection>("SLU_LIN");
        // The stand group 1100..1300 x 2050..2250.
        group = model->CreateSkupina(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"));
        auto* shape = new TAreaElement();
        // The ring is given closed, its first point repeated at the end. It measures 200 x 200 m,
        // 40000 m2, and the reference point set below is its middle.
        shape->SetCoords({{1100, 2050}, {1100, 2250}, {1300, 2250}, {1300, 2050}, {1100, 2050}});
        shape->RecalculateRect();
        shape->SetAbsRefX(1200);
        shape->SetAbsRefY(2150);
        group->AddGeometry(shape);
        group->Update();
        det->AddElement(group);
        det->ResetAndUpdate();
        // The construction lines: the right half apart, the left half in
        // two quarters.
        constr->AddElement(NewOrvikLine({{1200, 2050}, {1200, 2250}}));
        // This line ends at (1200, 2150), halfway up the vertical one, where that line has no
        // vertex. The building has to cut the vertical line there, and so the ring of the right
        // half has a fifth point on its left side.
        constr->AddElement(NewOrvikLine({{1100, 2150}, {1200, 2150}}));
        constr->ResetAndUpdate();
    }
    void TearDown() override
    {
        // Messages still waiting are handled while the editor, the layers and the project handler
        // are in place, before any of them is taken down.
        DrainEngineMessages();
        SetMainToolProjects(previous);
        LinkToolTest::TearDown();
    }
    template <class L> L* Layer(const char* name)
    {
        auto* layer = new L();
        layer->SetName(QLatin1String(name));
        data->AddElement(layer);
        return layer;
    }
    // Makes the editor with its dialog, activates it and returns it. The four link-loop defaults
    // all differ, so that a value landing in the wrong field shows up in the test of the link-loop
    // lines.
    TEditorSRFPloch* Editor(bool srfOnly = false)
    {
        auto* editor = new TEditorSRFPloch();
        editor->SetName(QStringLiteral("Editor"));
        editor->SetFrameLevelName(QStringLiteral("ObjectModel.Data.DET"));
        editor->SetTargetLevelName(QStringLiteral("ObjectModel.Data.TEZ"));
        editor->ConstructLevelName = QStringLiteral("ObjectModel.Data.CONSTR_LIN");
        editor->SluLevelName = QStringLiteral("ObjectModel.Data.SLU_LIN");
        editor->DefSluGroup = 7;
        editor->DefSluColor = 5;
        editor->DefSluSymbol = 3;
        editor->DefSluSymbolExtra = 2001;
        dialog = new TTezPDialog();
        dialog->SRFOnly = srfOnly;
        dialog->BordToSluAllow = true;
        // The editor owns the dialog from here on; the fixture's dialog member is a plain pointer
        // and must not be deleted.
        editor->SetDialogTool(dialog);
        editor->SetDevice(link->Device());
        link->LinkTools()->AddTool(editor);
        // The tool is found by the name set above, so the two must match. Draining the queue
        // completes the activation before a test looks at the quadtrees.
        link->SetActiveToolName(QStringLiteral("Editor"));
        DrainEngineMessages();
        return editor;
    }
    // Map metres become whole pixels, so a point can shift a little. The tests therefore click in
    // the middle of a piece or well outside the stand group, not close to a border.
    QPoint Pixel(double x, double y) { return {P()->GetPageX(x), P()->GetPageY(y)}; }
    void Move(double x, double y)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseMove, link, mbLeft, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // A whole click as the mouse gives it: move, press, release, each handled before the next is
    // posted. A dialog opened by the click runs inside this call, so its answers have to be
    // waiting already.
    void Click(double x, double y, TShiftState shift = 0)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseMove, link, mbLeft, shift, p.x(), p.y(), true);
        DrainEngineMessages();
        link->PostMouse(tm_MouseDown, link, mbLeft, shift, p.x(), p.y(), true);
        DrainEngineMessages();
        link->PostMouse(tm_MouseUp, link, mbLeft, shift, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // The dialog's answers: the button, then the fixed area, the method,
    // the urgency and the hatch.
    void AnswerOK(const char* area, const char* zpusob, const char* nalehavost, const char* srafa)
    {
        // The answers are used up in the order they are queued. AnswerOK("1", "2", "3", "1005")
        // queues 1 for the button, then 1, 2, 3 and 1005; a null among the first three leaves that
        // answer out.
        ui.queueInput(QStringLiteral("1"));
        for (const char* v : {area, zpusob, nalehavost})
            if (v) ui.queueInput(QString::fromUtf8(v));
        ui.queueInput(QString::fromUtf8(srafa));
    }
    TTEZPlocha* Harvest(int i) { return dynamic_cast<TTEZPlocha*>(tez->Get(i)); }
    static TAreaElement* Shape(TGeometryElement* g)
    {
        // Gives null for a null object and also when its geometry is not an area. The tests use
        // the result without checking it, so they assert the object first.
        return g ? dynamic_cast<TAreaElement*>(g->GetGeometry()) : nullptr;
    }
    // Files the left-bottom quarter as a harvest area by a click.
    TTEZPlocha* FileLeftBottom(TEditorSRFPloch*)
    {
        AnswerOK("1", "2", "3", "1005");
        Click(1150, 2100);
        // No answer may be left over: one too many would be taken by the next dialog and shift all
        // its values. The new area is then read from the end of the layer, and null comes back if
        // nothing was filed.
        EXPECT_EQ(ui.pendingAnswers(), 0);
        return tez->Count() > 0 ? Harvest(tez->Count() - 1) : nullptr;
    }

    SrfProjects projects;
    TMainToolProjects* previous = nullptr;
    TOwnerEntity* data = nullptr;
    Tgis_ForestModel* model = nullptr;
    Tgis_PorostniSkupina* group = nullptr;
    TAreaCollection* det = nullptr;
    TAreaCollection* tez = nullptr;
    TPolyLineCollection* constr = nullptr;
    TPolyLineCollection* slu = nullptr;
    TTezPDialog* dialog = nullptr;
};

TEST_F(SrfEditorTest, AClickInAStandGroupBuildsTheSmallestAreaAroundItAndTheDialogFilesIt)
{
    TEditorSRFPloch* editor = Editor();
    ASSERT_NE(editor->FrameQT(), nullptr);
    ASSERT_NE(editor->ConstructQT(), nullptr);
    ASSERT_NE(editor->SluQT(), nullptr) << "the link-loop layer, empty yet";
    EXPECT_EQ(editor->EditorStatus, gesSelect);
    TTEZPlocha* filed = FileLeftBottom(editor);
    ASSERT_EQ(tez->Count(), 1);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(RingPoints(Shape(filed)), Box(1100, 2050, 1200, 2150));
    // The quarter is 100 x 100 m, 10000 m2. The fixed area is a separate value in hectares, typed
    // in the dialog, hence the 1 on the next line.
    EXPECT_NEAR(Shape(filed)->Area(), 10000, 1e-6);
    EXPECT_DOUBLE_EQ(Shape(filed)->GetFixedArea(), 1);
    EXPECT_EQ(filed->Zpusob, 2);
    EXPECT_EQ(filed->Nalehavost, 3);
    EXPECT_EQ(filed->Znacka, 1005);
    EXPECT_EQ(filed->Barva, 15);
    EXPECT_FALSE(filed->UUID().isEmpty());
    EXPECT_GT(filed->TimeStamp(), 0);
    EXPECT_TRUE(projects.changed) << "message 29 marks the project changed";
    EXPECT_EQ(editor->EditorStatus, gesSelect);
    EXPECT_EQ(editor->Area(), nullptr);
    EXPECT_EQ(editor->Lines(), nullptr);
    // The dialog showed the stand group and the drawn area, and proposed
    // the fixed area in hectares.
    const auto inputs = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_TRUE(inputs[0].text.contains(QStringLiteral("1 1 A a 1"))) << inputs[0].text.toStdString();
    EXPECT_TRUE(inputs[0].text.contains(QStringLiteral("plocha: 10000 m2"))) << inputs[0].text.toStdString();
    EXPECT_FALSE(inputs[0].text.contains(QString::fromUtf8("Zrušit"))) << "a new area cannot be deleted";
    EXPECT_EQ(inputs[1].defaultValue, QStringLiteral("1"));
    // The construction lines the area was built of are the area's now.
    // (a map object whose line the area took goes: none is left empty).
    for (int i = 0; i < constr->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(constr->Get(i));
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->GetGeometry(), nullptr) << "an object of nothing left in the layer";
        EXPECT_FALSE(line->GetGeometry()->IsMyOwner(Shape(filed)))
            << "a line of the area stayed in the layer";
    }
}

TEST_F(SrfEditorTest, AnEditBesideAnAreaDrawnAlreadyKeepsThatAreaWhole)
{
    TEditorSRFPloch* editor = Editor();
    TTEZPlocha* first = FileLeftBottom(editor);
    ASSERT_NE(first, nullptr);
    TAreaElement* firstShape = Shape(first);
    const auto before = RingPoints(firstShape);
    // The number of lines is kept besides the ring, because a border line cut in two at an
    // existing vertex leaves the same points and the same area but raises the count.
    const int firstLines = firstShape->Count();
    // The next area runs along the first one's top and right border, which
    // the stand group's border and the construction lines cover too.
    AnswerOK("2", "1", "1", "1007");
    Click(1250, 2150);
    ASSERT_EQ(tez->Count(), 2) << "no area of the layer is lost";
    EXPECT_EQ(Harvest(0), first);
    EXPECT_EQ(Shape(first), firstShape);
    EXPECT_EQ(firstShape->Count(), firstLines);
    EXPECT_EQ(RingPoints(firstShape), before);
    EXPECT_NEAR(firstShape->Area(), 10000, 1e-6);
    TTEZPlocha* second = Harvest(1);
    ASSERT_NE(second, nullptr);
    // Four corners and (1200, 2150), where the horizontal construction line and the corner of the
    // first area meet the left side. The area is 100 x 200 m, 20000 m2.
    EXPECT_EQ(RingPoints(Shape(second)), Plus(Box(1200, 2050, 1300, 2250), {{1200, 2150}}));
    EXPECT_NEAR(Shape(second)->Area(), 20000, 1e-6);
    // A third area in the last free quarter keeps both.
    AnswerOK("1", "1", "1", "1");
    Click(1150, 2200);
    ASSERT_EQ(tez->Count(), 3);
    EXPECT_EQ(RingPoints(firstShape), before);
    EXPECT_NEAR(Shape(second)->Area(), 20000, 1e-6);
    EXPECT_EQ(RingPoints(Shape(Harvest(2))), Box(1100, 2150, 1200, 2250));
}

TEST_F(SrfEditorTest, ShiftClicksJoinNeighbouringPiecesAndAPlainClickOpensTheDialog)
{
    TEditorSRFPloch* editor = Editor();
    // With Shift the click builds the area but opens no dialog, and the editor stays in edit
    // status so that the next click can add the upper quarter.
    Click(1150, 2100, ssShift);
    EXPECT_EQ(editor->EditorStatus, gesEdit);
    Click(1150, 2200, ssShift);
    // On the area already taken and outside the stand group nothing
    // changes; the plain click on the taken piece opens the dialog.
    Click(1350, 2100, ssShift);
    ASSERT_NE(editor->Area(), nullptr);
    // The side shared by the two quarters is gone, but its ends (1100, 2150) and (1200, 2150) stay
    // as vertices of the joined ring.
    EXPECT_EQ(RingPoints(editor->Area()), Plus(Box(1100, 2050, 1200, 2250), {{1100, 2150}, {1200, 2150}}));
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::InputText).empty())
        << "the dialog waits for the plain click";
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("2"));
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("1"));
    Click(1150, 2100);
    ASSERT_EQ(tez->Count(), 1);
    EXPECT_NEAR(Shape(Harvest(0))->Area(), 20000, 1e-6);
    EXPECT_EQ(RingPoints(Shape(Harvest(0))), Plus(Box(1100, 2050, 1200, 2250), {{1100, 2150}, {1200, 2150}}));
    const auto inputs = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_GE(inputs.size(), 2u);
    EXPECT_TRUE(inputs[0].text.contains(QStringLiteral("plocha: 20000 m2"))) << inputs[0].text.toStdString();
    EXPECT_EQ(inputs[1].defaultValue, QStringLiteral("2")) << "20000 m2 proposed as 2 ha";
}

TEST_F(SrfEditorTest, TheCursorSaysWhatLiesUnderThePointer)
{
    TEditorSRFPloch* editor = Editor();
    FileLeftBottom(editor);
    // This point lies in a filed area and in the stand group at once, and the filed area decides
    // the cursor: 0 there, 1 over a free part of the stand group, 2 outside both.
    Move(1150, 2100);
    EXPECT_TRUE(editor->TargetFound) << "an area drawn already, inside the stand group too";
    EXPECT_EQ(editor->CursorIndex(), 0);
    Move(1250, 2100);
    EXPECT_TRUE(editor->FrameFound);
    EXPECT_FALSE(editor->TargetFound);
    EXPECT_EQ(editor->CursorIndex(), 1);
    Move(1350, 2100);
    EXPECT_FALSE(editor->FrameFound || editor->TargetFound);
    EXPECT_EQ(editor->CursorIndex(), 2);
    // A click outside does nothing.
    Click(1350, 2100);
    EXPECT_EQ(tez->Count(), 1);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(SrfEditorTest, AFiledAreaIsChangedOrDeletedWithItsLinesGivenBackAsConstructionLines)
{
    TEditorSRFPloch* editor = Editor();
    TTEZPlocha* first = FileLeftBottom(editor);
    AnswerOK("2", "1", "1", "1007");
    Click(1250, 2150);
    ASSERT_EQ(tez->Count(), 2);
    TTEZPlocha* second = Harvest(1);
    const auto secondRing = RingPoints(Shape(second));
    const QString firstUuid = first->UUID();

    // Changed: the values as typed, the shape as it was.
    ui.clear();
    // The record of the dialogs was cleared just before, so inputs[0] below belongs to this click
    // and not to the two earlier filings.
    AnswerOK("0.9", "4", "2", "1009");
    Click(1150, 2100);
    ASSERT_EQ(tez->Count(), 2);
    EXPECT_EQ(first->Zpusob, 4);
    EXPECT_EQ(first->Znacka, 1009);
    EXPECT_DOUBLE_EQ(Shape(first)->GetFixedArea(), 0.9);
    auto inputs = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs[0].text.contains(QString::fromUtf8("3 Zrušit plochu")));
    EXPECT_EQ(inputs[1].defaultValue, QStringLiteral("1")) << "the stored fixed area offered";

    // Deleted with its lines given back: those the neighbour does not share.
    ui.clear();
    // Button 3 deletes the area; the yes that follows asks for its border to be given back as
    // construction lines.
    ui.queueInput(QStringLiteral("3"));
    ui.queueYesNo(true);
    // The group is not empty before the deletion, so the lines given back are counted from here
    // and looked up from this index on.
    const int constructionBefore = editor->ConstructGroup()->Count();
    Click(1150, 2100);
    ASSERT_EQ(tez->Count(), 1);
    EXPECT_EQ(Harvest(0), second);
    EXPECT_EQ(RingPoints(Shape(second)), secondRing) << "the neighbour keeps its border";
    EXPECT_NE(tez->FindDeletedUUID(firstUuid), nullptr);
    TEntity* group = editor->ConstructGroup();
    ASSERT_EQ(group->Count(), constructionBefore + 3)
        << "the bottom, left and top sides; the right one is the neighbour's";
    for (int i = constructionBefore; i < group->Count(); ++i) {
        // The lines given back lie in the group as bare lines, not wrapped in map objects like
        // those of the construction layer.
        auto* line = dynamic_cast<TPolyLineElement*>(group->Get(i));
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->IsMyOwner(Shape(second)));
    }
    // The lines given back build the quarter again.
    AnswerOK("1", "1", "1", "1");
    // The three lines given back do not close the quarter by themselves. Its right side comes from
    // the border of the second area, which takes part as a copy, and so that area's ring must come
    // out unchanged again.
    Click(1150, 2100);
    ASSERT_EQ(tez->Count(), 2);
    EXPECT_EQ(RingPoints(Shape(Harvest(1))), Box(1100, 2050, 1200, 2150));
    EXPECT_EQ(RingPoints(Shape(second)), secondRing);
}

TEST_F(SrfEditorTest, ABorderBecomesLinkLoopLinesWithoutTheStandGroupsOwnBorder)
{
    TEditorSRFPloch* editor = Editor();
    FileLeftBottom(editor);
    ui.clear();
    ui.queueInput(QStringLiteral("4"));
    Click(1150, 2100);
    ASSERT_EQ(tez->Count(), 1) << "the area stays";
    TEntity* group = editor->SluGroup();
    ASSERT_NE(group, nullptr);
    std::vector<TOrvikLineElement*> made;
    for (int i = 0; i < group->Count(); ++i)
        if (auto* line = dynamic_cast<TOrvikLineElement*>(group->Get(i))) made.push_back(line);
    // The left and bottom sides run along the stand group's border and give no line. The other
    // two, 100 m each, meet at (1200, 2150) and make one line of 200 m.
    ASSERT_EQ(made.size(), 1u) << "the top and the right side joined into one line";
    EXPECT_EQ(made[0]->Druh, 7);
    EXPECT_EQ(made[0]->Barva, 5);
    EXPECT_EQ(made[0]->Znacka, 3);
    EXPECT_EQ(made[0]->Symbol, 2001);
    auto* shape = dynamic_cast<TPolyLineElement*>(made[0]->GetGeometry());
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(shape->Length(), 200, 1e-6);
    EXPECT_NEAR(shape->MinX(), 1100, 1e-6);
    EXPECT_NEAR(shape->MaxY(), 2150, 1e-6);
    EXPECT_NEAR(shape->MinY(), 2050, 1e-6);
    ASSERT_NE(editor->SluQT(), nullptr) << "later clicks use the new line";
    // Once more: the border now runs along a link-loop line and gives none.
    ui.queueInput(QStringLiteral("4"));
    Click(1150, 2100);
    int lines = 0;
    for (int i = 0; i < group->Count(); ++i)
        lines += dynamic_cast<TOrvikLineElement*>(group->Get(i)) != nullptr;
    EXPECT_EQ(lines, 1);
}

TEST_F(SrfEditorTest, HatchModeFilesAHatchAreaAskingOnlyForTheHatch)
{
    Editor(true);
    // In hatch mode the button is followed by the hatch alone: two answers instead of five. The
    // check for pending answers at the end shows that both were used.
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("1012"));
    Click(1250, 2150);
    ASSERT_EQ(tez->Count(), 1);
    auto* hatch = dynamic_cast<TSRFPlocha*>(tez->Get(0));
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->Znacka, 1012);
    EXPECT_EQ(hatch->Barva, 15);
    EXPECT_DOUBLE_EQ(Shape(hatch)->GetFixedArea(), 0) << "the fixed area is not touched";
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(SrfEditorTest, StornoLeavesTheLayersAsTheyWere)
{
    Editor();
    const int lines = constr->Count();
    ui.queueInput(QStringLiteral("2"));
    Click(1150, 2100);
    EXPECT_EQ(tez->Count(), 0);
    // The count may grow, since building the area cuts the lines it joins and the pieces can come
    // back as more objects than before. It must not shrink, and no object may be left without its
    // shape.
    EXPECT_GE(constr->Count(), lines) << "the construction lines stay in their layer";
    for (int i = 0; i < constr->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(constr->Get(i));
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->GetGeometry(), nullptr);
    }
    EXPECT_FALSE(projects.changed);
}

// Construction lines drawn later across a filed area: building the next
// area cuts the lines it joins, and must not cut the filed area's.
TEST_F(SrfEditorTest, LinesDrawnAcrossAFiledAreaLeaveItWhole)
{
    TEditorSRFPloch* editor = Editor();
    TTEZPlocha* first = FileLeftBottom(editor);
    ASSERT_NE(first, nullptr);
    const auto before = RingPoints(Shape(first));
    const int lines = Shape(first)->Count();
    // The two lines cross at (1150, 2100), the middle of the filed area, and run out past the
    // stand group on both sides. The horizontal one also meets the filed area's right side at
    // (1200, 2100), which is a corner of the piece clicked below.
    constr->AddElement(NewOrvikLine({{1150, 2000}, {1150, 2300}}));
    constr->AddElement(NewOrvikLine({{1000, 2100}, {1400, 2100}}));
    constr->ResetAndUpdate();
    // The quadtrees are built from the levels at one moment, so the editor is activated again
    // after the layer has changed; otherwise it could work with the lines as they were before.
    editor->On_Activate();
    AnswerOK("1", "1", "1", "1");
    Click(1250, 2200);
    ASSERT_EQ(tez->Count(), 2);
    EXPECT_EQ(RingPoints(Shape(first)), before);
    EXPECT_EQ(Shape(first)->Count(), lines);
    EXPECT_NEAR(Shape(first)->Area(), 10000, 1e-6);
    // A fresh area is made from the filed area's own lines, to show that they still close into the
    // full 10000 m2.
    std::unique_ptr<TAreaElement> plain(
        dynamic_cast<TPolyLineAreaElement*>(Shape(first))->CreateAreaElement());
    EXPECT_NEAR(plain->Area(), 10000, 1e-6);
}
}  // namespace
