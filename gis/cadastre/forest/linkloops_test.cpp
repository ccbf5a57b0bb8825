// The link-loop editors on a small map as a person uses them: lines of the
// detail layer clicked into the link-loop layer with the loop where the
// click was, back again, loops repaired, and pairs of half loops placed
// between two detail lines and deleted; the dialogs answered by script.
#include "gis/cadastre/forest/linkloops.h"

#include "core/tools/world.h"
#include "gis/cadastre/forest/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/snapping.h"

#include <cmath>
#include <numbers>

namespace {

// Drives the two editors by posting mouse messages to the test link, then reads the result
// straight from the layers, the line geometry and the editors' status. LinkLoopTest builds the
// layers and two detail lines, puts one editor on the link and offers Move and Click; HalfLoopTest
// reuses all of that with the half-loop editor. LoopProjects stands in for the project handling
// and only remembers whether an edit marked the project as changed. Dialog answers must be queued
// before the click that needs them, because Click drains the messages and the dialog asks during
// that drain.
class LoopProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return QString(); }
    // Tests that check a second edit set this back to false first, so that a later true belongs to
    // that edit.
    bool changed = false;
};

// Returns a new line element that the caller has to place in a collection; SetUp adds both of its
// lines to det. The coordinates go in before the rectangle and label properties are calculated, as
// those depend on them.
TOrvikLineElement* NewOrvikLine(std::vector<TDoubleCoord> c, qint16 druh)
{
    auto* shape = new TPolyLineElement();
    shape->SetCoords(std::move(c));
    shape->RecalculateRect();
    shape->CalculateLabelProps();
    auto* e = new TOrvikLineElement();
    e->SetGeometry(shape);
    e->Druh = druh;
    e->Update();
    return e;
}

class LinkLoopTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterEditToolClasses();
        RegisterCadastreForestClasses();
        // The call hands back the handler installed until now, which TearDown needs to restore it.
        previous = SetMainToolProjects(&projects);
        data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        det = new TPolyLineCollection();
        det->SetName(QStringLiteral("LIN_DET"));
        data->AddElement(det);
        slu = new TPolyLineCollection();
        slu->SetName(QStringLiteral("LIN_SLU"));
        data->AddElement(slu);
        // Both lines are horizontal and run from x 1100 to 1300: the border at y 2100 with kind 1,
        // the road at y 2200 with kind 9. The coordinates in the tests are chosen around these,
        // and only kind 1 is in the list that Loops sets.
        border = NewOrvikLine({{1100, 2100}, {1300, 2100}}, 1);
        det->AddElement(border);
        road = NewOrvikLine({{1100, 2200}, {1300, 2200}}, 9);
        det->AddElement(road);
        det->ResetAndUpdate();
    }
    // Messages still waiting are delivered while the test's handler is installed. It is then taken
    // out, because projects is a member of the fixture and dies with it.
    void TearDown() override
    {
        DrainEngineMessages();
        SetMainToolProjects(previous);
        LinkToolTest::TearDown();
    }
    // The name has to be set before the tool is made active, since activation finds it by that
    // name. The final drain lets the activation finish, so that a test can look at the search
    // trees right after this returns. The fixed name allows for one editor per test.
    template <class E> E* Use(E* editor)
    {
        editor->SetName(QStringLiteral("Editor"));
        editor->SetDevice(link->Device());
        link->LinkTools()->AddTool(editor);
        link->SetActiveToolName(QStringLiteral("Editor"));
        DrainEngineMessages();
        return editor;
    }
    // All properties are set before Use activates the editor, as activation already depends on
    // them: with RepairOnly set, no tree is made for the detail layer. The dialog is kept in the
    // fixture so that a test can work its check box directly.
    TSluckovani* Loops(bool repair = false)
    {
        auto* editor = new TSluckovani();
        editor->SetDetLevel(QStringLiteral("ObjectModel.Data.LIN_DET"));
        editor->SetSLULevel(QStringLiteral("ObjectModel.Data.LIN_SLU"));
        editor->PixelTolerance = 5;
        editor->Slucka = 2001;
        editor->RepairOnly = repair;
        editor->SetDruhyList(QStringLiteral("1, 2"));
        editor->ErrorDruhMessage = QStringLiteral("Na tomto druhu linie nemůže být slučka");
        dialog = new TSluckovaniDialog();
        editor->SetDialog(dialog);
        return Use(editor);
    }
    // Takes map coordinates and posts the page pixel. QPoint holds whole numbers, so the map
    // points used must survive the trip to pixels and back for the close comparisons of the
    // reference point to hold.
    void Move(double x, double y, TMouseButton button = mbLeft)
    {
        const QPoint p(P()->GetPageX(x), P()->GetPageY(y));
        link->PostMouse(tm_MouseMove, link, button, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // Moves there first, as a real pointer would, so that the editor has handled a move at the
    // point before the button goes down. Each message is drained on its own, which keeps press and
    // release in separate steps.
    void Click(double x, double y, TMouseButton button = mbLeft)
    {
        Move(x, y, button);
        const QPoint p(P()->GetPageX(x), P()->GetPageY(y));
        link->PostMouse(tm_MouseDown, link, button, 0, p.x(), p.y(), true);
        DrainEngineMessages();
        link->PostMouse(tm_MouseUp, link, button, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    static TGeometry* Shape(TOrvikElement* e) { return e->GetGeometry(); }

    LoopProjects projects;
    TMainToolProjects* previous = nullptr;
    TOwnerEntity* data = nullptr;
    TPolyLineCollection* det = nullptr;
    TPolyLineCollection* slu = nullptr;
    TOrvikLineElement* border = nullptr;
    TOrvikLineElement* road = nullptr;
    TSluckovaniDialog* dialog = nullptr;
};

// The pointer at 1180, 2102 is 2 above the border. The loop lands at the foot of the
// perpendicular, 1180, 2100, and its angle points from the click down to the line: a step of 0,
// -2, which gives -pi/2.
TEST_F(LinkLoopTest, AClickMovesADetailLineIntoTheLinkLoopLayerWithItsLoopAtTheClick)
{
    TSluckovani* editor = Loops();
    ASSERT_NE(editor->DetQT(), nullptr);
    ASSERT_NE(editor->SluQT(), nullptr);
    Move(1180, 2102);
    EXPECT_TRUE(editor->FoundOnDet);
    EXPECT_EQ(editor->CursorIndex(), 1) << "DET_SLU";
    // 1 is sdrOK, the answer that confirms the move.
    ui.queueInput(QStringLiteral("1"));
    Click(1180, 2102);
    EXPECT_EQ(ui.pendingAnswers(), 0);
    ASSERT_EQ(slu->Count(), 1);
    // The element itself changes its owner; no copy is made, so pointers to the line stay good.
    EXPECT_EQ(slu->Get(0), border);
    EXPECT_EQ(det->Count(), 1);
    EXPECT_FALSE(border->IsMyOwner(det));
    EXPECT_EQ(border->Symbol, 2001);
    TGeometry* shape = Shape(border);
    EXPECT_NEAR(shape->AbsRefX(), 1180, 1e-6);
    EXPECT_NEAR(shape->AbsRefY(), 2100, 1e-6);
    EXPECT_NEAR(shape->Angle(), -std::numbers::pi / 2, 1e-9) << "from the click to the line";
    EXPECT_TRUE(projects.changed);
    EXPECT_EQ(editor->Line(), nullptr);

    // Clicked again, now in the link-loop layer: back at once, no dialog,
    // no loop.
    projects.changed = false;
    // Forgets the first click's dialog, so that the check for no text input below covers the
    // second click alone.
    ui.clear();
    Move(1180, 2101);
    EXPECT_FALSE(editor->FoundOnDet);
    EXPECT_EQ(editor->CursorIndex(), 2) << "SLU_DET";
    Click(1180, 2101);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::InputText).empty());
    EXPECT_EQ(slu->Count(), 0);
    EXPECT_EQ(det->Count(), 2);
    EXPECT_EQ(border->Symbol, 0);
    EXPECT_TRUE(projects.changed);
}

TEST_F(LinkLoopTest, ALineOfAKindNotListedIsRefusedWithTheMessage)
{
    TSluckovani* editor = Loops();
    Move(1200, 2201);
    // The kind is checked on the move already: 9 is not in the list 1, 2, so the cursor warns
    // before any click.
    EXPECT_TRUE(editor->ErrorDruh);
    EXPECT_EQ(editor->CursorIndex(), 6) << "SLUVAR";
    Click(1200, 2201);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QString::fromUtf8("Na tomto druhu linie nemůže být slučka")});
    EXPECT_EQ(slu->Count(), 0);
    EXPECT_EQ(road->Symbol, 0);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::InputText).empty());
    // Storno on a listed line leaves it in the detail layer without a loop.
    ui.queueInput(QStringLiteral("2"));
    Click(1200, 2100);
    EXPECT_EQ(slu->Count(), 0);
    EXPECT_EQ(border->Symbol, 0);
    EXPECT_TRUE(border->IsMyOwner(det));
    // Covers both clicks: neither the refusal nor Storno may mark the project as changed.
    EXPECT_FALSE(projects.changed);
}

// The line is put into the link-loop layer by hand, with symbol, reference point and angle set,
// before Loops activates the editor. Each click opens the dialog again: the first answer picks
// what to change, moves then alter the geometry directly, and the next answer keeps or undoes it.
// Storno must therefore bring back the values held from before the move, here 1150, 2100 and 0.5.
TEST_F(LinkLoopTest, InRepairModeStornoPutsAMovedLoopBack)
{
    det->RemoveElement(border);
    slu->AddElement(border);
    slu->ResetAndUpdate();
    border->Symbol = 2001;
    TGeometry* shape = Shape(border);
    shape->SetAbsRefX(1150);
    shape->SetAbsRefY(2100);
    shape->SetAngle(0.5);
    TSluckovani* editor = Loops(true);
    EXPECT_EQ(editor->DetQT(), nullptr) << "repair mode indexes the link-loop layer only";
    Move(1150, 2101);
    EXPECT_EQ(editor->CursorIndex(), 5) << "SLUREPAIR";
    ui.queueInput(QStringLiteral("4"));  // the position
    Click(1150, 2101);
    EXPECT_EQ(editor->Status(), ssPosition);
    Move(1250, 2104);
    EXPECT_NEAR(shape->AbsRefX(), 1250, 1e-6) << "the loop follows the pointer along the line";
    ui.queueInput(QStringLiteral("2"));  // Storno
    Click(1250, 2104);
    EXPECT_EQ(editor->Status(), ssFind);
    EXPECT_NEAR(shape->AbsRefX(), 1150, 1e-6);
    EXPECT_NEAR(shape->AbsRefY(), 2100, 1e-6);
    EXPECT_DOUBLE_EQ(shape->Angle(), 0.5);
    EXPECT_EQ(border->Symbol, 2001);
    EXPECT_TRUE(border->IsMyOwner(slu));
    EXPECT_TRUE(projects.changed) << "message 29: the loop had moved";

    // The angle, confirmed this time.
    projects.changed = false;
    ui.queueInput(QStringLiteral("3"));
    Click(1150, 2101);
    EXPECT_EQ(editor->Status(), ssAngle);
    Move(1150, 2150);
    // The angle runs from the reference point 1150, 2100 to the pointer at 1150, 2150: straight
    // up, so pi/2.
    EXPECT_NEAR(shape->Angle(), std::numbers::pi / 2, 1e-9);
    ui.queueInput(QStringLiteral("1"));
    // This point is 50 away from the line and the click still confirms, since the line was already
    // picked when the angle mode began.
    Click(1150, 2150);
    EXPECT_NEAR(shape->Angle(), std::numbers::pi / 2, 1e-9);
    EXPECT_TRUE(projects.changed);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(LinkLoopTest, TheDialogsCheckBoxHidesTheLoopAtOnceAndAClickBeyondTheEndsMovesNothing)
{
    TSluckovani* editor = Loops();
    // Gives the editor its line without a click, so that the check box can be tried with no dialog
    // run.
    editor->SetInput(border);
    border->Symbol = 2001;
    // The editor learns of the check box through a message, so the queue is drained before the
    // symbol is read.
    dialog->SluckaClicked(false);
    DrainEngineMessages();
    EXPECT_EQ(border->Symbol, 0);
    EXPECT_FALSE(dialog->Panel().ButtonsEnabled());
    dialog->SluckaClicked(true);
    DrainEngineMessages();
    EXPECT_EQ(border->Symbol, 2001);
    EXPECT_TRUE(dialog->Panel().ButtonsEnabled());

    TGeometry* shape = Shape(border);
    shape->SetAbsRefX(1200);
    shape->SetAbsRefY(2100);
    // The border ends at 1100 and 1300, so both values lie 50 beyond an end and have no
    // perpendicular foot on the line. The reference point must stay at 1200 and not jump to the
    // nearer end.
    for (double x : {1050.0, 1350.0}) {
        editor->X = x;
        editor->Y = 2101;
        editor->SetPointOnLine();
        EXPECT_NEAR(shape->AbsRefX(), 1200, 1e-9) << x;
    }
    editor->SetInput(nullptr);
}

class HalfLoopTest : public LinkLoopTest {
protected:
    // MinDistance and GroupColor are left unset on purpose of the checks below, which expect the
    // editor to use 2.0 and 13 for them.
    TPulslucky* Halves()
    {
        auto* editor = new TPulslucky();
        editor->SetDetLevel(QStringLiteral("ObjectModel.Data.LIN_DET"));
        editor->SetSLULevel(QStringLiteral("ObjectModel.Data.LIN_SLU"));
        editor->PixelTolerance = 4;
        editor->Slucka = 3005;
        editor->Group = 8;
        return Use(editor);
    }
    // Gives null when the element at that index is not a point.
    TOrvikPointElement* Point(int i) { return dynamic_cast<TOrvikPointElement*>(slu->Get(i)); }
};

TEST_F(HalfLoopTest, APairIsPlacedByTwoClicksOnDetailLinesFacingEachOther)
{
    TPulslucky* editor = Halves();
    EXPECT_DOUBLE_EQ(editor->MinDistance, 2.0);
    Move(1150, 2103);
    EXPECT_TRUE(editor->Snapped);
    EXPECT_EQ(editor->CursorIndex(), 3) << "PULSLUNEW";
    Click(1150, 2103);
    EXPECT_EQ(editor->Status(), ssFirst);
    EXPECT_NEAR(editor->First.Y, 2100, 1e-9);
    // Leaving ssFirst needs no line nearby: y 2150 is 50 from both lines, yet the editor goes on
    // to ssSecond. Only the second half has to snap.
    Click(1160, 2150);
    EXPECT_EQ(editor->Status(), ssSecond);
    // Away from every line a click does nothing; the placement stays open.
    Click(1160, 2150);
    EXPECT_EQ(editor->Status(), ssSecond);
    EXPECT_EQ(slu->Count(), 0);
    Move(1150, 2196);
    EXPECT_TRUE(editor->Snapped);
    Click(1150, 2196);
    EXPECT_EQ(editor->Status(), ssFind);
    ASSERT_EQ(slu->Count(), 2);
    TOrvikPointElement* first = Point(0);
    TOrvikPointElement* second = Point(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Presnost tells the halves apart: 10 for the first, 11 for the second.
    EXPECT_EQ(first->Presnost, 10);
    EXPECT_EQ(second->Presnost, 11);
    EXPECT_EQ(first->Barva, 13) << "GroupColor 0 stands for 13";
    EXPECT_EQ(first->Znacka, 3005);
    EXPECT_EQ(second->Druh, 8);
    EXPECT_NEAR(first->GetGeometry()->AbsRefY(), 2100, 1e-9);
    EXPECT_NEAR(second->GetGeometry()->AbsRefY(), 2200, 1e-9);
    // Halves that face each other are turned by half a circle, for example pi/2 and -pi/2. The
    // absolute value leaves open which one has the larger angle.
    EXPECT_NEAR(
        std::abs(first->GetGeometry()->Angle() - second->GetGeometry()->Angle()), std::numbers::pi, 1e-9);
    EXPECT_TRUE(projects.changed);
}

TEST_F(HalfLoopTest, HalvesTooCloseAreRefused)
{
    TPulslucky* editor = Halves();
    // The limit itself is allowed: with MinDistance 2, a gap of 1.5 brings one message and stores
    // nothing, while 2.0 stores both halves. 1102 - 1100 is exact in a double, so rounding cannot
    // tip the case on the limit.
    for (double gap : {1.5, 2.0}) {
        SCOPED_TRACE(gap);
        slu->FreeAll();
        ui.clear();
        editor->First = {1100, 2100};
        editor->Second = {1100 + gap, 2100};
        editor->StoreSlu();
        EXPECT_EQ(slu->Count(), gap < 2 ? 0 : 2);
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), gap < 2 ? 1 : 0);
    }
}

// Each StoreSlu appends first half, then second, so indices 0 and 1 are the pair at x 1150 and 2
// and 3 the pair at x 1250. A partner is found by this neighbourhood, so the order in the layer
// matters.
TEST_F(HalfLoopTest, AClickOnAHalfDeletesThePairAfterTheQuestion)
{
    TPulslucky* editor = Halves();
    editor->First = {1150, 2100};
    editor->Second = {1150, 2200};
    editor->StoreSlu();
    editor->First = {1250, 2100};
    editor->Second = {1250, 2200};
    editor->StoreSlu();
    ASSERT_EQ(slu->Count(), 4);
    // The second half of the first pair, its first half just before it.
    Move(1150, 2200);
    EXPECT_EQ(editor->CursorIndex(), 2) << "PULSLU2";
    ui.queueYesNo(true);
    Click(1150, 2200);
    const QStringList asked = ui.texts(dx::ui::Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Byly nalezeny oba body - Opravdu je chcete zrušit?"));
    ASSERT_EQ(slu->Count(), 2);
    // The pair at 1250 has moved up to index 0, which shows that the other pair was the one
    // deleted.
    EXPECT_NEAR(Point(0)->GetGeometry()->AbsRefX(), 1250, 1e-9);
    // Its first half gone first: the second's neighbour before it is none.
    slu->RemoveElementIndex(0);
    ui.clear();
    ui.queueYesNo(true);
    // The layer was changed behind the editor's back, so the editor is activated anew before it
    // has to find the remaining half.
    editor->On_Activate();
    Click(1250, 2200);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskYesNo),
        QStringList {QStringLiteral("Byl nalezen pouze jeden bod  - Opravdu je chcete zrušit?")});
    EXPECT_EQ(slu->Count(), 0);
}

}  // namespace
