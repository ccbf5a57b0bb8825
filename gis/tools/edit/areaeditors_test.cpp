// The area editors from lines as the map uses them: a click inside the
// lines around a place builds the area there, shows it hatched while the
// dialog runs and files what the dialog made; a stored area is picked
// instead, and the dialog's 3 deletes it, or only its part or its shape.
#include "core/model/entity.h"
#include "core/tools/tool.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/edit/areaeditors.h"
#include "gis/tools/edit/registration.h"
#include "gis/topology/areabuild.h"

#include <deque>
#include <functional>

namespace {

// Of all the project callbacks only the changed flag keeps state here. The tests read it to see
// that filing or deleting an area marks the project as changed.
class AreaProjects : public TMainToolProjects {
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

// Answers as it is told; on OK without an object it makes one whose shape
// is a plain copy of the area shown.
class AnsweringAreaDialog : public TKavraDialog {
public:
    // Notes what the editor handed over before an answer is given. whileShown runs inside the call
    // because the hatch is on the image only as long as the dialog runs.
    void DoIt() override
    {
        ++runs;
        shown = dynamic_cast<TAreaElement*>(Input());
        given = Output();
        if (whileShown) whileShown();
        // With no answer queued the result is 2, the cancel of these tests, so a dialog a test did
        // not expect makes no object.
        Result = answers.empty() ? 2 : answers.front();
        if (!answers.empty()) answers.pop_front();
        // An area assembled from lines makes its own plain copy. When that yields nothing, or the
        // area is a plain one, the coordinates are copied by hand. Either way the new object gets
        // a shape of its own and not the one the editor is showing. An object that came in as
        // Output is left as it is.
        if (Result == 1 && !Output() && shown) {
            auto* object = new TGeometryElement();
            auto* fromLines = dynamic_cast<TPolyLineAreaElement*>(shown);
            TAreaElement* copy = fromLines ? fromLines->CreateAreaElement() : nullptr;
            if (!copy) {
                copy = new TAreaElement();
                copy->SetCoords({shown->CoordsView().begin(), shown->CoordsView().end()});
                copy->RecalculateRect();
            }
            object->SetGeometry(copy);
            object->Update();
            SetOutput(object);
        }
    }
    std::deque<int> answers;
    int runs = 0;
    TAreaElement* shown = nullptr;
    TElement* given = nullptr;
    std::function<void()> whileShown;
};

// Finds the frame when the point lies in its rectangle.
class OneFrameSelector : public TFrameSelector {
public:
    // A point outside gives a null output, which clears the frame found by an earlier click.
    void DoIt() override { SetOutput(frame && frame->PointIsInside(X, Y) ? frame : nullptr); }
    TRectEntity* frame = nullptr;
};

// Stands for the store tool of the frame editor, which hands it the result as Input. What arrives
// in the frame test is the area itself and not the object the dialog made: the stored element
// casts to TAreaElement there.
class FilingStore : public TTool {
public:
    void DoIt() override
    {
        if (level && Input()) level->AddElement(Input());
    }
    TEntity* level = nullptr;
};

TPolyLineElement* Line(std::vector<TDoubleCoord> c)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(std::move(c));
    l->RecalculateRect();
    return l;
}

// A closed ring of five points, the last repeating the first, with (x0, y0) as the corner of least
// x and y. Square(1100, 2100, 50) covers 1100..1150 by 2100..2150.
TAreaElement* Square(double x0, double y0, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
    a->RecalculateRect();
    return a;
}

// Two squares of 100 m side, A (1100..1200) and B (1200..1300) over
// 2100..2200, drawn by three clean lines: A's outer sides, the shared side
// and B's outer sides.
void AddTwoSquares(TEntity* level)
{
    // All three lines end at the same two points, (1200, 2100) and (1200, 2200), and touch nowhere
    // else. The first and second line close A, the second and third close B, so the shared side is
    // needed for both rings.
    level->AddElement(Line({{1200, 2100}, {1100, 2100}, {1100, 2200}, {1200, 2200}}));
    level->AddElement(Line({{1200, 2100}, {1200, 2200}}));
    level->AddElement(Line({{1200, 2100}, {1300, 2100}, {1300, 2200}, {1200, 2200}}));
}

// Builds the tree the level expressions of the editors name: ObjectModel.Data.LIN for the lines
// and ObjectModel.Data.ARE for the stored areas. Both levels start empty, and each test fills them
// before it activates an editor.
class AreaEditorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterAreaBuildingClasses();
        RegisterEditToolClasses();
        // The handler that was installed is kept so that TearDown can put it back; projects is a
        // member and dies with the fixture.
        previous = SetMainToolProjects(&projects);
        data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        lines = new TRectEntity();
        lines->SetName(QStringLiteral("LIN"));
        data->AddElement(lines);
        areas = new TRectEntity();
        areas->SetName(QStringLiteral("ARE"));
        data->AddElement(areas);
    }
    void TearDown() override
    {
        // Messages still waiting are worked off first, while the test's projects object is
        // installed and the base fixture still stands.
        DrainEngineMessages();
        SetMainToolProjects(previous);
        LinkToolTest::TearDown();
    }
    // Names the editor, gives it the device and only then activates it, because activation is the
    // moment the editor without a frame builds its areas from the lines in view. The drain lets
    // queued work finish, so the editor is ready for clicks on return.
    template <class E> E* Use(E* editor)
    {
        editor->SetName(QStringLiteral("Editor"));
        editor->SetDevice(link->Device());
        link->LinkTools()->AddTool(editor);
        link->SetActiveToolName(QStringLiteral("Editor"));
        DrainEngineMessages();
        return editor;
    }
    // The lines have to be in LIN before this call, since the areas on offer are built during the
    // activation in Use. Lines added afterwards would count only from the next activation.
    TPolyLineAreaEditorNoFrame* NoFrame()
    {
        auto* editor = new TPolyLineAreaEditorNoFrame();
        editor->SetOldAreasLevel(QStringLiteral("ObjectModel.Data.ARE"));
        editor->SetLinesLevel(QStringLiteral("ObjectModel.Data.LIN"));
        dialog = new AnsweringAreaDialog();
        editor->SetDialog(dialog);
        return Use(editor);
    }
    // Takes map coordinates and turns them into pixels of the page. Move, press and release are
    // drained one by one, so each is handled before the next is posted; the editors do their work
    // on the release.
    void Click(double x, double y)
    {
        const QPoint p(P()->GetPageX(x), P()->GetPageY(y));
        for (int msg : {tm_MouseMove, tm_MouseDown, tm_MouseUp}) {
            link->PostMouse(msg, link, mbLeft, 0, p.x(), p.y(), true);
            DrainEngineMessages();
        }
    }
    // Counts whatever is drawn on the image, the hatch and anything else alike, so a test can
    // compare it only with a rough lower bound.
    int NonWhite() const
    {
        int n = 0;
        for (int y = 0; y < frame->image.height(); ++y)
            for (int x = 0; x < frame->image.width(); ++x)
                if (frame->image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
        return n;
    }

    AreaProjects projects;
    TMainToolProjects* previous = nullptr;
    TOwnerEntity* data = nullptr;
    TRectEntity* lines = nullptr;
    TRectEntity* areas = nullptr;
    AnsweringAreaDialog* dialog = nullptr;
};

TEST_F(AreaEditorTest, AClickBuildsTheAreaAroundItShowsItHatchedAndFilesTheDialogsObject)
{
    AddTwoSquares(lines);
    TPolyLineAreaEditorNoFrame* editor = NoFrame();
    ASSERT_NE(editor->NewAreas(), nullptr);
    EXPECT_EQ(editor->NewAreas()->Count(), 2) << "the two squares the lines in view form";
    // Taken before the click, so that comparing whole images afterwards proves the XOR drawing was
    // undone to the last pixel.
    const QImage before = frame->image.copy();
    int hatched = 0;
    dialog->whileShown = [&] { hatched = NonWhite(); };
    dialog->answers = {1};
    Click(1250, 2150);
    ASSERT_EQ(dialog->runs, 1);
    ASSERT_NE(dialog->shown, nullptr);
    EXPECT_EQ(dialog->given, nullptr) << "a new area has no object yet";
    EXPECT_NEAR(dialog->shown->MinX(), 1200, 1e-9);
    EXPECT_NEAR(dialog->shown->MaxX(), 1300, 1e-9);
    EXPECT_GT(hatched, 1000) << "the area is hatched while the dialog runs";
    EXPECT_EQ(frame->image, before) << "and the hatch is gone after it";
    ASSERT_EQ(areas->Count(), 1);
    auto* filed = dynamic_cast<TGeometryElement*>(areas->Get(0));
    ASSERT_NE(filed, nullptr);
    auto* shape = dynamic_cast<TAreaElement*>(filed->GetGeometry());
    ASSERT_NE(shape, nullptr);
    // The absolute value makes the check independent of the direction in which the ring was
    // assembled; 100 m by 100 m gives 10000.
    EXPECT_NEAR(std::abs(shape->Area()), 10000, 1e-6);
    EXPECT_NEAR(areas->MinX(), 1200, 1e-9) << "the level's rectangle takes the area";
    EXPECT_TRUE(projects.changed);
    EXPECT_EQ(lines->Count(), 3) << "the lines stay in their level";

    // The stored area is picked now: the dialog gets it with its object.
    dialog->answers = {2};
    // The same point lies in the area filed a moment ago and in the square the lines form. The
    // stored one has to win, or each further click would offer a duplicate.
    Click(1250, 2150);
    ASSERT_EQ(dialog->runs, 2);
    EXPECT_EQ(dialog->given, filed);
    EXPECT_EQ(dialog->shown, shape);
    EXPECT_EQ(areas->Count(), 1);

    // Outside both squares nothing is shown.
    Click(1350, 2250);
    EXPECT_EQ(dialog->runs, 2);
}

// Each activation offers the areas of the lines there are then, none when
// there are no lines.
TEST_F(AreaEditorTest, AnActivationWithoutLinesOffersNoAreasOfAnEarlierOne)
{
    AddTwoSquares(lines);
    TPolyLineAreaEditorNoFrame* editor = NoFrame();
    ASSERT_NE(editor->NewAreas(), nullptr);
    ASSERT_EQ(editor->NewAreas()->Count(), 2);
    // A second editor is needed only to take the activity away, so that naming the first one again
    // is a real new activation.
    auto* other = new TPolyLineAreaEditorNoFrame();
    other->SetName(QStringLiteral("Other"));
    other->SetDevice(link->Device());
    link->LinkTools()->AddTool(other);
    link->SetActiveToolName(QStringLiteral("Other"));
    DrainEngineMessages();
    // Freed while the other editor is active, so the first one can learn of it only by building
    // its areas anew. Its list must then be there but empty, not null and not the two squares of
    // before.
    lines->FreeAll();
    link->SetActiveToolName(QStringLiteral("Editor"));
    DrainEngineMessages();
    ASSERT_NE(editor->NewAreas(), nullptr);
    EXPECT_EQ(editor->NewAreas()->Count(), 0);
    // An OK is queued on purpose: if an old area were still offered, the dialog would run and an
    // object would be filed, and both checks below would fail.
    dialog->answers = {1};
    Click(1250, 2150);
    EXPECT_EQ(dialog->runs, 0) << "no area of the earlier lines is offered";
    EXPECT_EQ(areas->Count(), 0);
}

TEST_F(AreaEditorTest, DeletingTakesThePartOfAMultiAreaTheShapeOrTheWholeObject)
{
    auto* multiObject = new TGeometryElement();
    auto* multi = new TMultiAreaElement();
    multi->AddElement(Square(1100, 2100, 50));
    multi->AddElement(Square(1300, 2100, 50));
    multi->RecalculateRect();
    multiObject->SetGeometry(multi);
    multiObject->Update();
    areas->AddElement(multiObject);
    auto* single = new TGeometryElement();
    single->SetGeometry(Square(1100, 2200, 50));
    single->Update();
    areas->AddElement(single);
    areas->ResetAndUpdate();
    // One short open line away from the squares cannot close an area, so whatever the clicks below
    // hit is a stored area.
    lines->AddElement(Line({{1000, 2000}, {1001, 2001}}));
    TPolyLineAreaEditorNoFrame* editor = NoFrame();

    dialog->answers = {3};
    // Hits the second part, 1300..1350 by 2100..2150. The part that stays ends at 1150, which is
    // what the check of MaxX looks for.
    Click(1320, 2120);
    ASSERT_EQ(dialog->runs, 1);
    EXPECT_EQ(dialog->given, multiObject);
    ASSERT_EQ(areas->Count(), 2);
    ASSERT_EQ(multi->Count(), 1) << "only the part under the click goes";
    EXPECT_NEAR(multi->MaxX(), 1150, 1e-9);
    EXPECT_TRUE(projects.changed);

    editor->KillGeometryOnly = true;
    dialog->answers = {3};
    Click(1120, 2220);
    ASSERT_EQ(areas->Count(), 2) << "the object stays";
    EXPECT_EQ(single->GetGeometry(), nullptr);

    editor->KillGeometryOnly = false;
    dialog->answers = {3};
    // The multi-area is down to one part by now, and deleting that last part takes the whole
    // object with it. What stays is the single object, which lost its shape in the step before.
    Click(1120, 2120);
    ASSERT_EQ(areas->Count(), 1);
    EXPECT_EQ(areas->Get(0), single);
}

// The frame's working lines become the area's own; its copy lines stay.
TEST_F(AreaEditorTest, InAFrameTheAreaTakesItsWorkingLinesAndAFrameWithoutLinesSaysSo)
{
    // The unit covers 1050..1350 by 2050..2250, so both squares lie inside it. Its child levels
    // are found by the names given to the editor below. The unit's LIN is a different level from
    // the fixture's LIN, which stays empty in this test.
    auto* unit = new TRectEntity();
    unit->SetName(QStringLiteral("unit"));
    unit->SetByDoubleRect({1050, 2050, 1350, 2250});
    data->AddElement(unit);
    auto* working = new TRectEntity();
    working->SetName(QStringLiteral("LIN"));
    unit->AddElement(working);
    auto* border = new TRectEntity();
    border->SetName(QStringLiteral("HRANICE"));
    unit->AddElement(border);
    auto* stored = new TRectEntity();
    stored->SetName(QStringLiteral("PLOCHY"));
    unit->AddElement(stored);
    // A's outer sides are the unit's border (copied); the rest is worked.
    border->AddElement(Line({{1200, 2100}, {1100, 2100}, {1100, 2200}, {1200, 2200}}));
    working->AddElement(Line({{1200, 2100}, {1200, 2200}}));
    working->AddElement(Line({{1200, 2100}, {1300, 2100}, {1300, 2200}, {1200, 2200}}));

    auto* selector = new OneFrameSelector();
    selector->frame = unit;
    world->WorkPlace()->AddElement(selector);
    auto* editor = new TPolyLineAreaEditor();
    editor->LevelName = QStringLiteral("PLOCHY");
    editor->WorkingLinesLevels = QStringLiteral("LIN");
    editor->CopyLinesLevels = QStringLiteral("HRANICE");
    editor->SetFrameSelector(selector);
    dialog = new AnsweringAreaDialog();
    editor->SetDialog(dialog);
    auto* store = new FilingStore();
    store->level = stored;
    editor->SetStoreTool(store);
    Use(editor);

    // Outside the unit nothing happens.
    Click(1380, 2280);
    EXPECT_EQ(dialog->runs, 0);

    // A new area cancelled: every line stays in its level.
    TElement* shared = working->Get(0);
    dialog->answers = {2};
    Click(1150, 2150);
    ASSERT_EQ(dialog->runs, 1);
    EXPECT_EQ(stored->Count(), 0);
    ASSERT_EQ(working->Count(), 2) << "a cancelled area takes no line";
    EXPECT_EQ(working->Get(0), shared);
    EXPECT_EQ(border->Count(), 1);

    dialog->answers = {1};
    Click(1150, 2150);
    ASSERT_EQ(dialog->runs, 2);
    EXPECT_EQ(dialog->given, nullptr) << "a new area has no object yet";
    ASSERT_EQ(stored->Count(), 1);
    auto* area = dynamic_cast<TAreaElement*>(stored->Get(0));
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->MinX(), 1100, 1e-9);
    EXPECT_NEAR(area->MaxX(), 1200, 1e-9);
    EXPECT_EQ(working->Count(), 1) << "the shared side now belongs to the area alone";
    EXPECT_EQ(border->Count(), 1) << "the border was copied";
    EXPECT_TRUE(projects.changed);

    // A click in the stored area picks it; the object the dialog made
    // for the last area is not handed on to this one.
    dialog->answers = {2};
    Click(1150, 2150);
    ASSERT_EQ(dialog->runs, 3);
    EXPECT_EQ(dialog->shown, area);
    EXPECT_EQ(dialog->given, nullptr);
    EXPECT_EQ(dialog->Output(), nullptr);

    // Without lines: said in the protocol, no dialog.
    working->FreeAll();
    border->FreeAll();
    stored->FreeAll();
    // The point is inside the unit, so the frame is still found and the lack of lines alone stops
    // the editor. The protocol text starts with the name of the tool.
    Click(1250, 2150);
    EXPECT_EQ(dialog->runs, 3);
    EXPECT_TRUE(Protocol().contains(QStringLiteral("Editor: No lines for Area Found! ")));
}

}  // namespace
