// The quadtree tools index map objects, find them at a point and tell the
// user when the index could not take every one of them.
#include "gis/topology/cleaning.h"

#include "core/model/registry.h"
#include "gis/geometry/geometry.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test runs with its own HeadlessUi installed, so the messages a test reads from ui come from
// that test alone.
class QuadtreeTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so this registration must bear being repeated within one
        // process.
        RegisterTopologyClasses();
        previous = dx::ui::setUi(&ui);
    }
    void TearDown() override { dx::ui::setUi(previous); }

    static TRectEntity* Box(TEntity& layer, TDoubleRect r)
    {
        auto* e = new TRectEntity();
        e->SetByDoubleRect(r);
        layer.AddElement(e);
        return e;
    }
    static TPolyLineElement* Line(TEntity& layer, std::vector<TDoubleCoord> c)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        // The rectangle follows from the vertices, so it is worked out after SetCoords and before
        // a tree sees the line.
        l->RecalculateRect();
        layer.AddElement(l);
        return l;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::UserInteraction* previous = nullptr;
};

TEST_F(QuadtreeTools, AreMadeByNameAndTakePositionalArguments)
{
    struct Case {
        const char* name;
        const char* firstArgument;
    };
    // Positions 0 and 3 must give the same name, because the overrides ignore the number they are
    // passed. The two tools without an override of their own are expected to give an empty name.
    for (const Case c :
        {Case {"TAddEntityToQTree", "Output"}, Case {"TQTreeHasElementOverRectangle", "REntity"},
            Case {"TFindRectEntityInQTreeByXY", ""}, Case {"TGeometryCheckTool", ""}}) {
        std::unique_ptr<TElement> e(CreateRegisteredElement(QString::fromLatin1(c.name)));
        auto* tool = dynamic_cast<TTool*>(e.get());
        ASSERT_NE(tool, nullptr) << c.name;
        EXPECT_EQ(tool->NumberToPropertyName(0), QString::fromLatin1(c.firstArgument)) << c.name;
        EXPECT_EQ(tool->NumberToPropertyName(3), QString::fromLatin1(c.firstArgument)) << c.name;
    }
}

TEST_F(QuadtreeTools, AddEntityIndexesRectEntitiesAndReportsWhatItCannotHold)
{
    TOwnerEntity layer;
    Box(layer, {0, 0, 10, 10});
    Box(layer, {50, 50, 60, 70});
    layer.AddElement(new TRectEntity());    // no valid rectangle: left out, no failure
    layer.AddElement(new TStringEntity());  // no rect entity
    TAddEntityToQTree tool;
    tool.SetInput(&layer);
    tool.DoIt();
    // No output was set, so the tool made this tree, and the test frees it. Declared after layer,
    // it is destroyed before the boxes it refers to.
    std::unique_ptr<TElement> out(tool.Output());
    auto* tree = dynamic_cast<TRectEntityQTree*>(out.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Name(), QStringLiteral("REQT"));
    EXPECT_EQ(tree->ElementsCount(), 2);
    EXPECT_TRUE(tree->IsComplete());
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // A box beyond the integer grid cannot be held: the user hears of it.
    TOwnerEntity far;
    Box(far, {1e12, 1e12, 1e12 + 5, 1e12 + 5});
    TAddEntityToQTree again;
    again.SetInput(&far);
    // The second run extends the tree of the first instead of making one. The far box raises
    // MissingCount to 1 while the two elements indexed before stay counted.
    again.SetOutput(tree);
    again.DoIt();
    EXPECT_EQ(tree->MissingCount(), 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {IncompleteIndexText(1)});
    EXPECT_EQ(tree->ElementsCount(), 2);
}

TEST_F(QuadtreeTools, HasElementOverRectangleAnswersOnlyWithARectEntity)
{
    TOwnerEntity layer;
    Box(layer, {0, 0, 10, 10});
    TRectEntityQTree tree;
    tree.Extend(layer.Get(0));
    TQTreeHasElementOverRectangle tool;
    tool.SetInput(&tree);
    // A marker that is neither "true" nor "false" shows that DoIt leaves Result alone when no rect
    // entity is set.
    tool.Result = QStringLiteral("before");
    TStringEntity notARect;
    tool.SetREntity(&notARect);
    EXPECT_EQ(tool.REntity(), nullptr);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("before"));
    TRectEntity near, away;
    // The indexed box ends at 10, so near shares the square from 9 to 10 with it, while away
    // starts at 20 and misses it.
    near.SetByDoubleRect({9, 9, 12, 12});
    away.SetByDoubleRect({20, 20, 30, 30});
    tool.SetREntity(&near);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("true"));
    // Argument 0 resolves to REntity, and the element is passed as handle text, the way a script
    // would set it.
    tool.SetPropertyNumber(0, ElementHandleText(&away));
    EXPECT_EQ(tool.REntity(), &away);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("false"));
}

TEST_F(QuadtreeTools, FindByXYSearchesEveryLeafWhoseClosedSquareHoldsThePoint)
{
    TOwnerEntity layer;
    TRectEntityQTree tree;
    // With one element allowed per leaf, three lines force the root to split; the border case
    // below means nothing in an unsplit tree.
    tree.SetMaxLeafCount(1);
    tree.SetForRectangle(0, 0, 100, 100);
    // Positions are derived from the square the tree reports, not from the rectangle asked for, so
    // that mid falls exactly on the border between leaves.
    const TDoubleRect s = tree.Square();
    const double mid = s.MinX + tree.QWidth() / 2;
    const double y = s.MinY + tree.QWidth() / 4;
    // Right of the middle border, not touching it; another leaf's filler.
    TPolyLineElement* right = Line(layer, {{mid + 0.2, y}, {mid + 1, y}});
    TPolyLineElement* filler = Line(layer, {{s.MinX + 1, s.MaxY - 2}, {s.MinX + 2, s.MaxY - 1}});
    // Starting on the root's lower-left edge.
    TPolyLineElement* edge = Line(layer, {{s.MinX, y}, {s.MinX + 1, y + 1}});
    for (TElement* e :
        {static_cast<TElement*>(right), static_cast<TElement*>(filler), static_cast<TElement*>(edge)})
        ASSERT_TRUE(tree.Extend(e));
    ASSERT_FALSE(tree.IsLeaf());

    struct Case {
        const char* what;
        double x, y, tolerance;
        TElement* found;
    };
    // In the first case the point is on the border and the line starts 0.2 to its right, within
    // the tolerance of 0.5, so the right-hand leaf must be searched. In the last, the point is 1
    // left of the root and 0.5 does not reach the edge line either.
    const Case cases[] = {
        {"on the border between two leaves", mid, y, 0.5, right},
        {"on the root's lower edge", s.MinX, y, 0, edge},
        {"inside a leaf", mid + 0.5, y, 0.01, right},
        {"nothing there", mid + 10, y + 10, 0.5, nullptr},
        {"outside the root", s.MinX - 1, y, 0.5, nullptr},
    };
    TFindRectEntityInQTreeByXY tool;
    tool.SetInput(&tree);
    for (const Case& c : cases) {
        tool.X = c.x;
        tool.Y = c.y;
        tool.Tolerance = c.tolerance;
        // The same tool serves all cases, so a miss must also clear the element found by the case
        // before it.
        tool.DoIt();
        EXPECT_EQ(tool.Output(), c.found) << c.what;
    }
    tool.SetStatusBit(TTool::stBusy, true);  // a call while running is ignored
    tool.X = mid;
    tool.Y = y;
    // The tolerance is still 0.5 from the last case, so a search here would find right; keeping
    // filler proves that the busy tool did not search.
    tool.SetOutput(filler);
    tool.DoIt();
    EXPECT_EQ(tool.Output(), filler);
}

}  // namespace
