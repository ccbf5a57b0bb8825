// Node search, the lines of a node list and the sharp breaks of lines on
// small layers drawn for each case.
#include "gis/processing/analysis/lines/nodeconnections.h"

#include "gis/geometry/page.h"
#include "gis/processing/analysis/lines/lines_test.h"
#include "gis/topology/nodes.h"

#include <cmath>
#include <numbers>

namespace {

// A view that shows one model rectangle.
class TFixedView : public TProjection {
public:
    TDoubleRect ModelView() const override { return View; }
    TDoubleRect View;
};

// A T of three lines meeting at (0, 0) and a lone line: six free ends, one
// node of three branches, two pseudo-less ends of the lone line.
class NodeConnections : public LineLayers {
protected:
    void DrawT()
    {
        Line(layer.get(), {{-10, 0}, {0, 0}});
        Line(layer.get(), {{0, 0}, {10, 0}});
        Line(layer.get(), {{0, 0}, {0, 10}});
        Line(layer.get(), {{20, 20}, {30, 20}, {30, 30}});
    }
    static int Branches(TEntity* nodes, int k) { return static_cast<TNode*>(nodes->Get(k))->BranchCount(); }
};

TEST_F(NodeConnections, NodesByBranchCount)
{
    DrawT();
    struct Case {
        qint32 asked;
        bool all;
        int nodes;
        qint32 readBack;
        int branches;  // of every node found; 0 for mixed
    } cases[] = {
        {1, false, 5, 1, 1},
        {-3, false, 5, 1, 1},
        {3, false, 1, 3, 3},
        {2, false, 0, 2, 0},
        {7, true, 6, 0, 0},
    };
    for (const Case& c : cases) {
        TEntity* nodes = Nodes(layer.get(), c.asked, c.all);
        ASSERT_TRUE(nodes);
        EXPECT_EQ(nodes->Count(), c.nodes) << c.asked;
        EXPECT_EQ(lastConnections, c.readBack) << c.asked;
        if (c.branches > 0) {
            for (int k = 0; k < nodes->Count(); ++k) EXPECT_EQ(Branches(nodes, k), c.branches);
        }
        held.clear();
    }
    // The T's node lies at the crossing.
    TEntity* t = Nodes(layer.get(), 3);
    auto* node = static_cast<TNode*>(t->Get(0));
    EXPECT_DOUBLE_EQ(node->NodeX(), 0);
    EXPECT_DOUBLE_EQ(node->NodeY(), 0);
    // The lines stay where they were.
    EXPECT_EQ(layer->Count(), 4);
}

TEST_F(NodeConnections, InputThatIsNoLayerLeavesTheOutput)
{
    TFindBreakLineConnections find;
    TOwnerEntity notALayer;
    TOwnerEntity out;
    find.SetInput(&notALayer);
    find.SetOutput(&out);
    find.DoIt();
    EXPECT_EQ(find.Output(), &out);
    EXPECT_EQ(out.Count(), 0);
}

// Only lines over the view are read, and a node on the view's edge is
// dropped.
TEST_F(NodeConnections, ByProjection)
{
    DrawT();
    TFixedView view;
    view.View = {-5, -5, 10, 5};
    TFindBreakLineConnections find;
    find.ByProjection = true;
    find.SetProjection(&view);
    find.AllNodes = true;
    find.SetInput(layer.get());
    find.DoIt();
    std::unique_ptr<TElement> out(find.Output());
    auto* nodes = dynamic_cast<TEntity*>(out.get());
    ASSERT_TRUE(nodes);
    // (0, 0) inside; (10, 0) on the edge, (-10, 0) and (0, 10) outside;
    // the lone line is not read.
    ASSERT_EQ(nodes->Count(), 1);
    EXPECT_EQ(Branches(nodes, 0), 3);
}

TEST_F(NodeConnections, LinesOfTheFreeEnds)
{
    auto* a = Orvik(layer.get(), {{0, 0}, {10, 0}}, 1);
    auto* b = Orvik(layer.get(), {{10, 0}, {10, 10}}, 1);
    auto* c = Orvik(layer.get(), {{10, 10}, {0, 0}}, 1);  // closes a triangle
    auto* d = Orvik(layer.get(), {{50, 50}, {60, 50}}, 1);
    TEntity* ends = Nodes(layer.get(), 1);
    ASSERT_EQ(ends->Count(), 2);
    TFindLinesInNodesForEntity lines;
    lines.SetInput(ends);
    lines.SetLinesEntity(layer.get());
    lines.DoIt();
    std::unique_ptr<TElement> out(lines.Output());
    auto* found = dynamic_cast<TEntity*>(out.get());
    ASSERT_TRUE(found);
    // Both free ends belong to d, which is listed once.
    ASSERT_EQ(found->Count(), 1);
    EXPECT_EQ(found->Get(0), d);
    (void)a;
    (void)b;
    (void)c;
}

TEST_F(NodeConnections, Singularities)
{
    // A straight line, a right-angle corner, a corner of exactly 135 degrees
    // and one of 150 degrees.
    Line(layer.get(), {{0, 0}, {5, 0}, {10, 0}});
    TPolyLineElement* corner = Line(layer.get(), {{0, 10}, {10, 10}, {10, 20}});
    TPolyLineElement* exact = Line(layer.get(), {{0, 30}, {10, 30}, {20, 40}});
    const double a150 = std::numbers::pi / 6;
    Line(layer.get(), {{0, 50}, {10, 50}, {10 + 10 * std::cos(a150), 50 + 10 * std::sin(a150)}});
    TFindSingularities find;
    find.SetInput(layer.get());
    find.DoIt();
    EXPECT_EQ(find.Error, 0);
    EXPECT_DOUBLE_EQ(find.Angle, 3 * std::numbers::pi / 4);
    std::unique_ptr<TElement> out(find.Output());
    auto* list = dynamic_cast<TRectEntity*>(out.get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 2);
    auto* s0 = static_cast<TSingularity*>(list->Get(0));
    EXPECT_EQ(s0->Line(), corner);
    EXPECT_EQ(s0->CoordIndex(), 1);
    EXPECT_DOUBLE_EQ(s0->SX(), 10);
    EXPECT_DOUBLE_EQ(s0->SY(), 10);
    EXPECT_NEAR(s0->SAngle(), std::numbers::pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(s0->MinX(), 9);
    EXPECT_DOUBLE_EQ(s0->MaxY(), 11);
    EXPECT_EQ(static_cast<TSingularity*>(list->Get(1))->Line(), exact);
    EXPECT_DOUBLE_EQ(list->MaxY(), 31);

    TFindSingularities wrong;
    wrong.SetInput(nullptr);
    wrong.DoIt();
    EXPECT_EQ(wrong.Error, 1);
}

// Short end segments hide the breaks next to them.
TEST_F(NodeConnections, BorderPointsLeftOut)
{
    TPolyLineElement* zig = Line(layer.get(), {{0, 0}, {0, 5}, {50, 5}, {50, 50}, {55, 50}});
    TPolyLineElement* three = Line(layer.get(), {{0, 100}, {5, 100}, {5, 120}});
    auto run = [&](bool noBorder) {
        TFindSingularities find;
        find.NoBorderPoints = noBorder;
        find.SetInput(layer.get());
        find.DoIt();
        std::unique_ptr<TElement> out(find.Output());
        std::vector<std::pair<TElement*, int>> got;
        auto* list = static_cast<TEntity*>(out.get());
        for (int i = 0; i < list->Count(); ++i) {
            auto* s = static_cast<TSingularity*>(list->Get(i));
            got.emplace_back(s->Line(), s->CoordIndex());
        }
        if (noBorder) {
            EXPECT_DOUBLE_EQ(find.BorderLength, 10);
        }
        return got;
    };
    using P = std::vector<std::pair<TElement*, int>>;
    EXPECT_EQ(run(false), (P {{zig, 1}, {zig, 2}, {zig, 3}, {three, 1}}));
    EXPECT_EQ(run(true), (P {{zig, 2}}));
}

}  // namespace
