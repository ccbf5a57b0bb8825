// The topology of clean lines: nodes, branch order, dangling lines, faces
// and which face holds a part of the network.
#include "gis/topology/topobuild.h"

#include "gis/index/spacecell.h"
#include "gis/index/walkers.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/nodes.h"
#include "platform/ui/headlessui.h"

#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using TLine = std::vector<TDoubleCoord>;

// A network over lines the fixture keeps alive.
struct TNet {
    std::vector<TLine> lines;
    TLineNetwork net;
    explicit TNet(std::vector<TLine> l, bool build = true) : lines(std::move(l))
    {
        for (const TLine& line : lines) net.AddLine(line);
        if (build) net.BuildNodes();
    }
};

int B(int line, bool begin) { return TLineNetwork::BranchOf(line, begin); }

TEST(LineNetwork, OrdersBranchesFromEastCounterClockwise)
{
    // North, west, east and a line a hair above east, filed in that order.
    TNet t({{{0, 0}, {0, 5}}, {{0, 0}, {-5, 0}}, {{0, 0}, {5, 0}}, {{0, 0}, {1e6, 1e-11}}});
    auto& n = t.net;
    ASSERT_EQ(n.NodeCount(), 5);
    const int node = n.NodeOf(B(0, true));
    ASSERT_EQ(n.NodeBranchCount(node), 4);
    EXPECT_EQ(n.NodeBranch(node, 0), B(2, true));  // east
    EXPECT_EQ(n.NodeBranch(node, 1), B(3, true));  // a hair above east
    EXPECT_EQ(n.NodeBranch(node, 2), B(0, true));  // north
    EXPECT_EQ(n.NodeBranch(node, 3), B(1, true));  // west
    EXPECT_EQ(n.NextBranchLeft(B(2, true)), B(3, true));
    EXPECT_EQ(n.NextBranchLeft(B(1, true)), B(2, true));
    EXPECT_EQ(n.NextBranchRight(B(2, true)), B(1, true));
    EXPECT_EQ(n.NextBranchRight(B(0, true)), B(3, true));
    // A node of one branch turns to itself.
    EXPECT_EQ(n.NextBranchLeft(B(0, false)), B(0, false));
    EXPECT_EQ(n.NextBranchRight(B(0, false)), B(0, false));
}

TEST(LineNetwork, SharesANodeOnlyWithinTheTolerance)
{
    struct Case {
        TDoubleCoord a, b;
        bool shared;
    } cases[] = {
        {{0, 0}, {0.00009, 0.00009}, true},
        {{0, 0}, {0.0001, 0}, false},
        {{0, 0}, {-0.00009, 0.00005}, true},
        {{-734000.00004, -1123000.00004}, {-733999.99996, -1122999.99996}, true},
        {{-734000, -1123000}, {-734000, -1123000.0001}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.X << ", " << c.b.Y);
        TNet t({{c.a, {c.a.X + 10, c.a.Y}}, {c.b, {c.b.X, c.b.Y + 10}}});
        EXPECT_EQ(t.net.NodeOf(B(0, true)) == t.net.NodeOf(B(1, true)), c.shared);
        // The node stands where its first end is.
        EXPECT_EQ(t.net.NodeCoord(t.net.NodeOf(B(0, true))), c.a);
    }
}

TEST(LineNetwork, FilesLineEndsIntoTheNodesItIsGiven)
{
    // A square whose corners the caller files; one corner's two ends go to
    // two nodes at the same place (as in two cells of an index).
    std::vector<TLine> lines
        = {{{0, 0}, {0, 10}}, {{10, 10}, {0, 10}}, {{10, 10}, {10, 0}}, {{0, 0}, {10, 0}}};
    TLineNetwork n;
    for (const TLine& l : lines) n.AddLine(l);
    const int sw = n.AddNode({0, 0}), nw = n.AddNode({0, 10}), ne = n.AddNode({10, 10}),
              se = n.AddNode({10, 0});
    const int sw2 = n.AddNode({0, 0});
    n.FileBranch(B(0, true), sw);
    n.FileBranch(B(0, false), nw);
    n.FileBranch(B(1, false), nw);
    n.FileBranch(B(1, true), ne);
    n.FileBranch(B(2, true), ne);
    n.FileBranch(B(2, false), se);
    n.FileBranch(B(3, false), se);
    n.FileBranch(B(3, true), sw2);
    n.OrderBranches();
    EXPECT_EQ(n.NodeOf(B(3, true)), sw2);
    EXPECT_EQ(n.NodeBranchCount(nw), 2);
    EXPECT_EQ(n.NodeBranch(nw, 0), B(1, false));  // east first, then south
    // One walk round both sides of an open chain: no area, no face.
    EXPECT_NEAR(n.WalkArea(B(0, true), {0, 0}), 0, 1e-12);
    n.TraceFaces();
    EXPECT_TRUE(n.Faces().empty());
    EXPECT_EQ(n.RemoveDanglingLines(), 4);
}

TEST(LineNetwork, ClosedLineHasTwoBranchesAtItsNode)
{
    TNet t({{{0, 0}, {4, 0}, {4, 4}, {0, 0}}});
    auto& n = t.net;
    ASSERT_EQ(n.NodeCount(), 1);
    EXPECT_EQ(n.NodeBranchCount(0), 2);
    EXPECT_EQ(n.NodeOf(TLineNetwork::FarBranch(B(0, true))), 0);
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    // Walked from its begin the ring runs counter-clockwise: the outside.
    EXPECT_DOUBLE_EQ(n.Faces()[0].Area, -8);
    EXPECT_DOUBLE_EQ(n.Faces()[1].Area, 8);
    EXPECT_EQ(n.RightFace(B(0, false)), 1);
}

// A 10 × 10 square of four lines, each in its own direction.
std::vector<TLine> Square(double x, double y, double s)
{
    return {{{x, y}, {x, y + s}}, {{x + s, y + s}, {x, y + s}}, {{x + s, y + s}, {x + s, y}},
        {{x, y}, {x + s, y}}};
}

TEST(LineNetwork, KeepsLinesWithoutFiniteCoordinatesOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<TLine> lines = Square(0, 0, 10);
    lines.push_back({{0, 0}, {nan, 5}, {3, 3}});
    lines.push_back({{10, 10}, {inf, 0}});
    lines.push_back({{1e300, -1e300}, {-1e300, 1e300}});  // finite, far off
    lines.push_back({{1e300, -1e300}, {1e300, 1e300}});
    TNet t(std::move(lines));
    auto& n = t.net;
    EXPECT_FALSE(n.HasBranch(B(4, true)));
    EXPECT_FALSE(n.HasBranch(B(5, false)));
    EXPECT_TRUE(n.HasBranch(B(6, true)));
    EXPECT_EQ(n.NodeOf(B(6, true)), n.NodeOf(B(7, true)));
    EXPECT_EQ(n.NodeBranchCount(n.NodeOf(B(0, true))), 2);
    n.RemoveDanglingLines();
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    EXPECT_NEAR(n.Faces()[n.RightFace(B(0, true))].Area, 100, 1e-9);
}

TEST(LineNetwork, SquareGivesItsInsideAndItsOutside)
{
    TNet t(Square(-734000, -1123000, 10));
    auto& n = t.net;
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    // From the west line's begin, going north, the inside is on the right.
    const int inside = n.RightFace(B(0, true));
    const int outside = n.RightFace(B(0, false));
    ASSERT_GE(inside, 0);
    ASSERT_GE(outside, 0);
    EXPECT_NEAR(n.Faces()[inside].Area, 100, 1e-9);
    EXPECT_NEAR(n.Faces()[outside].Area, -100, 1e-9);
    EXPECT_EQ(n.Faces()[inside].BranchCount, 4);
    EXPECT_NEAR(n.WalkArea(B(2, true), n.NodeCoord(0)), 100, 1e-9);
    // Every branch is on exactly one face.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(n.RightFace(b), (b == 0 || b == 3 || b == 4 || b == 7) ? inside : outside) << b;
    EXPECT_EQ(n.EnclosingFaces(), (std::vector<int> {-1, -1}));
}

TEST(LineNetwork, DanglingLinesAreWalkedOnBothSidesAndThenRemovedToTheLast)
{
    std::vector<TLine> lines = Square(0, 0, 10);
    // A chain of three lines hanging into the square from its south-west
    // corner, and a spur from the chain's middle.
    lines.push_back({{0, 0}, {2, 2}});
    lines.push_back({{2, 2}, {3, 5}, {4, 4}});
    lines.push_back({{4, 4}, {6, 6}});
    lines.push_back({{4, 4}, {5, 2}});
    TNet t(std::move(lines));
    auto& n = t.net;
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    const int inside = n.RightFace(B(0, true));
    EXPECT_NEAR(n.Faces()[inside].Area, 100, 1e-9);
    EXPECT_EQ(n.Faces()[inside].BranchCount, 4 + 2 * 4);
    EXPECT_EQ(n.RightFace(B(5, true)), inside);
    EXPECT_EQ(n.RightFace(B(5, false)), inside);

    EXPECT_EQ(n.RemoveDanglingLines(), 4);
    for (int k = 4; k < 8; ++k) EXPECT_TRUE(n.IsRemoved(k)) << k;
    EXPECT_EQ(n.NodeBranchCount(n.NodeOf(B(0, true))), 2);
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    EXPECT_EQ(n.Faces()[n.RightFace(B(0, true))].BranchCount, 4);
    EXPECT_EQ(n.RightFace(B(4, true)), -1);
    // Two lines joined at a node of two branches are a ring, not a dangle.
    TNet ring({{{0, 0}, {5, 5}, {10, 0}}, {{10, 0}, {5, -5}, {0, 0}}});
    EXPECT_EQ(ring.net.RemoveDanglingLines(), 0);
}

TEST(LineNetwork, FaceOfManyLinesGetsItsArea)
{
    // A ring of 30000 lines around one face: no walk is cut short by a
    // fixed count of branches.
    const int count = 30000;
    std::vector<TLine> lines;
    const double r = 1000;
    auto at = [&](int k) {
        const double a = -2 * std::numbers::pi * k / count;  // clockwise
        return TDoubleCoord {r * std::cos(a), r * std::sin(a)};
    };
    for (int k = 0; k < count; ++k) lines.push_back({at(k), at(k + 1 == count ? 0 : k + 1)});
    TNet t(std::move(lines));
    auto& n = t.net;
    n.TraceFaces();
    ASSERT_EQ(n.Faces().size(), 2u);
    const int inside = n.RightFace(B(0, true));
    ASSERT_GE(inside, 0);
    const double expected = count * r * r * std::sin(2 * std::numbers::pi / count) / 2;
    EXPECT_NEAR(n.Faces()[inside].Area, expected, expected * 1e-12);
    EXPECT_EQ(n.Faces()[inside].BranchCount, count);
    EXPECT_EQ(n.RightFace(B(count / 2, false)), n.RightFace(B(0, false)));
}

TEST(LineNetwork, PartsOfTheNetworkGoToTheSmallestFaceAroundThem)
{
    // Square A (0..100) holds square B (10..60), which holds square C
    // (20..30); square D (70..80) is in A beside B. Two squares E, F side
    // by side share a line and lie in B.
    std::vector<TLine> lines;
    for (auto [x, s] : {std::pair {0.0, 100.0}, {10, 50}, {20, 10}, {70, 10}}) {
        const auto sq = Square(x, x == 70 ? 20 : x, s);
        lines.insert(lines.end(), sq.begin(), sq.end());
    }
    lines.push_back({{40, 40}, {40, 50}, {45, 50}});
    lines.push_back({{45, 50}, {50, 50}, {50, 40}, {45, 40}});
    lines.push_back({{45, 40}, {40, 40}});
    lines.push_back({{45, 40}, {45, 50}});
    TNet t(std::move(lines));
    auto& n = t.net;
    n.TraceFaces();
    const auto faces = n.Faces();
    const auto enclosing = n.EnclosingFaces();
    // The outside of each square, and of E and F together.
    auto outside = [&](int line) { return n.RightFace(B(line, false)); };
    auto inside = [&](int line) { return n.RightFace(B(line, true)); };
    EXPECT_EQ(enclosing[outside(0)], -1);
    EXPECT_EQ(enclosing[outside(4)], inside(0));
    EXPECT_EQ(enclosing[outside(8)], inside(4));
    EXPECT_EQ(enclosing[outside(12)], inside(0));
    const int ef = n.RightFace(B(16, false));
    EXPECT_LT(faces[ef].Area, 0);
    EXPECT_NEAR(faces[ef].Area, -100, 1e-9);
    EXPECT_EQ(enclosing[ef], inside(4));
    // Both squares E and F are bounded faces of their own.
    EXPECT_NEAR(faces[n.RightFace(B(19, true))].Area, 50, 1e-9);
    EXPECT_NEAR(faces[n.RightFace(B(19, false))].Area, 50, 1e-9);
    for (size_t f = 0; f < faces.size(); ++f)
        if (faces[f].Area > 0) {
            EXPECT_EQ(enclosing[f], -1) << f;
        }
}

TEST(LineNetwork, ManyIslandsEachFindTheirFace)
{
    // A 60 × 60 grid of cells, one island in every cell but the first row,
    // and one island inside an island.
    const int n = 60;
    std::vector<TLine> lines;
    for (int k = 0; k <= n; ++k) {
        for (int j = 0; j < n; ++j) {
            lines.push_back({{10.0 * k, 10.0 * j}, {10.0 * k, 10.0 * j + 10}});
            lines.push_back({{10.0 * j, 10.0 * k}, {10.0 * j + 10, 10.0 * k}});
        }
    }
    const int gridLines = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i)
        for (int j = 1; j < n; ++j)
            lines.push_back({{10.0 * i + 2, 10.0 * j + 2}, {10.0 * i + 2, 10.0 * j + 8},
                {10.0 * i + 8, 10.0 * j + 8}, {10.0 * i + 8, 10.0 * j + 2}, {10.0 * i + 2, 10.0 * j + 2}});
    lines.push_back({{3, 13}, {3, 17}, {7, 17}, {7, 13}, {3, 13}});
    TNet t(std::move(lines));
    auto& net = t.net;
    net.TraceFaces();
    const auto enclosing = net.EnclosingFaces();
    int holes = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 1; j < n; ++j) {
            const int island = gridLines + i * (n - 1) + (j - 1);
            const int outside = net.RightFace(B(island, false));  // the ring runs clockwise
            ASSERT_GE(outside, 0);
            ASSERT_LT(net.Faces()[outside].Area, 0);
            ++holes;
            // The cell: the face right of its west line going north.
            const int cell = net.RightFace(B(2 * (i * n + j), true));
            EXPECT_NEAR(net.Faces()[cell].Area, 100, 1e-9);
            EXPECT_EQ(enclosing[outside], cell) << i << ", " << j;
        }
    }
    const int inner = net.RightFace(B(net.LineCount() - 1, false));
    const int firstIsland = net.RightFace(B(gridLines, true));
    EXPECT_EQ(enclosing[inner], firstIsland);
    EXPECT_NEAR(net.Faces()[firstIsland].Area, 36, 1e-9);
    EXPECT_EQ(holes, n * (n - 1));
}

TEST(JoinAtNode, JoinsOnTheSideOfTheNodeWithinTheVertexLimit)
{
    const TLine l1 = {{0, 0}, {1, 0}, {2, 0}};  // the node is at (2, 0) or (0, 0)
    const TLine l2 = {{2, 0}, {2, 1}, {2, 2}};
    struct Case {
        bool firstBegins, secondBegins;
        TLine first, second, joined;
    } cases[] = {
        {false, true, l1, l2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {false, false, l1, {{2, 2}, {2, 1}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {true, true, {{2, 0}, {1, 0}, {0, 0}}, l2, {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {true, false, {{2, 0}, {1, 0}, {0, 0}}, {{2, 2}, {2, 1}, {2, 0}},
            {{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        auto joined = JoinAtNode(c.first, c.firstBegins, c.second, c.secondBegins, 0);
        ASSERT_TRUE(joined);
        EXPECT_EQ(*joined, c.joined) << c.firstBegins << c.secondBegins;
    }
    // 150 + 60 - 1 = 209 vertices are over a limit of 200, 150 + 50 - 1 not.
    const TLine long1(150, TDoubleCoord {1, 1});
    EXPECT_FALSE(JoinAtNode(long1, false, TLine(60, TDoubleCoord {1, 1}), true, 200));
    EXPECT_EQ(JoinAtNode(long1, false, TLine(50, TDoubleCoord {1, 1}), true, 200)->size(), 199u);
    EXPECT_EQ(JoinAtNode(long1, false, TLine(60, TDoubleCoord {1, 1}), true, 0)->size(), 209u);
    EXPECT_FALSE(JoinAtNode(long1, false, TLine(1, TDoubleCoord {1, 1}), true, 0));
}

}  // namespace

// ---------------------------------------------------------------- connecting nodes

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// A line with the kind and number that the joining reads by name; it can
// be told to fail when its vertices are read.
class TKindLine : public TPolyLineElement {
    KAVRA_CLASS(TKindLine, TPolyLineElement)
public:
    static void DescribeClass(TClassBuilder<TKindLine>& b)
    {
        b.prop(
            "Druh", [](TKindLine* l) { return l->Druh; }, [](TKindLine* l, qint32 v) { l->Druh = v; });
        b.prop(
            "Cislo", [](TKindLine* l) { return l->Cislo; }, [](TKindLine* l, qint32 v) { l->Cislo = v; });
    }
    std::span<const TDoubleCoord> CoordsView() override
    {
        if (FailReading) throw Exception(QStringLiteral("vrchol nelze přečíst"));
        return TPolyLineElement::CoordsView();
    }
    qint32 Druh = 0;
    qint32 Cislo = 0;
    bool FailReading = false;
};

}  // namespace

KAVRA_IMPLEMENT(TKindLine, "TopologyTest")

namespace {

struct TNodes {
    std::unique_ptr<TOwnerEntity> lines {new TOwnerEntity()};
    std::unique_ptr<TOwnerEntity> nodes {new TOwnerEntity()};
    ~TNodes() { nodes.reset(); }
    TKindLine* Line(std::vector<TDoubleCoord> coords, int kind = 0)
    {
        auto* l = new TKindLine();
        l->SetCoords(std::move(coords));
        l->RecalculateRect();
        l->Druh = kind;
        lines->AddElement(l);
        return l;
    }
    std::map<std::pair<double, double>, TNode*> places;
    // The node at a place, made when missing.
    TNode* At(TDoubleCoord p)
    {
        TNode*& n = places[{p.X, p.Y}];
        if (!n) {
            n = new TNode();
            nodes->AddElement(n);
        }
        return n;
    }
    void File()
    {
        for (int i = 0; i < lines->Count(); ++i) {
            auto* l = static_cast<TKindLine*>(lines->Get(i));
            for (bool begin : {true, false}) At(l->GetOrientedCoord(0, begin))->AddLine(l, begin);
        }
    }
    // Runs the connector on every node, the way the cell walker does.
    void Connect(bool deletePseudoNodes, int maxCoords = 0, bool joinDifferent = false)
    {
        std::unique_ptr<TNodeConector> c(new TNodeConector());
        c->DeletePseudoNode = deletePseudoNodes;
        c->MaxCoordsCount = maxCoords;
        c->JoinDifferentLines = joinDifferent;
        for (int k = 0; k < nodes->Count(); ++k) {
            TElement* n = nodes->Get(k);
            c->SetInput(n);
            c->DoIt();
            if (k < nodes->Count() && nodes->Get(k) != n) --k;  // freed: the same place again
        }
    }
};

std::vector<TDoubleCoord> Straight(TDoubleCoord from, TDoubleCoord step, int count)
{
    std::vector<TDoubleCoord> v;
    for (int k = 0; k < count; ++k) v.push_back({from.X + k * step.X, from.Y + k * step.Y});
    return v;
}

TEST(NodeConector, LinksEveryBranchToTheNodeAtTheOtherEnd)
{
    TNodes t;
    t.Line({{0, 0}, {0, 10}});
    t.Line({{10, 10}, {0, 10}});
    t.Line({{10, 10}, {10, 0}});
    t.Line({{0, 0}, {10, 0}});
    t.File();
    t.Connect(true);  // corners of two lines, but the lines make one ring of four
    ASSERT_EQ(t.nodes->Count(), 1);
    auto* n = static_cast<TNode*>(t.nodes->Get(0));
    ASSERT_EQ(n->BranchCount(), 2);
    // What is left is one closed line through every corner.
    auto* ring = static_cast<TKindLine*>(n->Branch(0)->Line());
    EXPECT_EQ(ring, n->Branch(1)->Line());
    EXPECT_EQ(ring->CoordsCount(), 5);
    EXPECT_EQ(t.lines->Count(), 1);
    EXPECT_NEAR(std::abs(ring->Area()), 100, 1e-9);
    EXPECT_EQ(n->Branch(0)->Node(), n);
    EXPECT_EQ(n->Branch(1)->Node(), n);

    TNodes u;
    u.Line({{0, 0}, {0, 10}});
    u.Line({{10, 10}, {0, 10}});
    u.Line({{10, 10}, {10, 0}});
    u.Line({{0, 0}, {10, 0}});
    u.File();
    u.Connect(false);
    ASSERT_EQ(u.nodes->Count(), 4);
    for (int k = 0; k < 4; ++k) {
        auto* node = static_cast<TNode*>(u.nodes->Get(k));
        for (int b = 0; b < node->BranchCount(); ++b) {
            TNodeBranch* br = node->Branch(b);
            ASSERT_NE(br->Node(), nullptr);
            EXPECT_NE(br->Node(), node);
            EXPECT_NE(br->Node()->GetBranchOfLine(br->Line(), !br->LineBegin()), nullptr);
        }
    }
}

TEST(NodeConector, JoinsTheTwoLinesOfAPseudoNodeWithinTheVertexLimit)
{
    // a: 150 vertices eastwards to the node at (149, 0); b from the node
    // northwards; each far end has two more lines so that it is a real node.
    struct Case {
        int bCount;
        int max;
        bool joined;
    } cases[] = {{60, 200, false}, {50, 200, true}, {60, 0, true}, {51, 200, true}, {52, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bCount << " / " << c.max);
        TNodes t;
        auto* a = t.Line(Straight({0, 0}, {1, 0}, 150));
        auto* b = t.Line(Straight({149, 0}, {0, 1}, c.bCount));
        const TDoubleCoord bFar = b->GetOrientedCoord(0, false);
        t.Line({{0, 0}, {0, -5}});
        t.Line({{0, 0}, {-5, 0}});
        t.Line({bFar, {bFar.X + 5, bFar.Y}});
        t.Line({bFar, {bFar.X - 5, bFar.Y}});
        t.File();
        TNode* farA = t.At({0, 0});
        TNode* farB = t.At(bFar);
        t.Connect(true, c.max);
        EXPECT_EQ(t.nodes->Count(), c.joined ? 6 : 7);
        if (!c.joined) {
            EXPECT_EQ(a->CoordsCount(), 150);
            EXPECT_EQ(b->CoordsCount(), c.bCount);
            continue;
        }
        // One of the two is gone: the line of the node's first branch (b,
        // which leaves northwards) took the other's vertices.
        ASSERT_EQ(t.lines->Count(), 5);
        ASSERT_EQ(t.lines->IndexOf(a), -1);
        ASSERT_EQ(b->CoordsCount(), 150 + c.bCount - 1);
        EXPECT_EQ(b->Coord(0), (TDoubleCoord {0, 0}));
        EXPECT_EQ(b->Coord(149), (TDoubleCoord {149, 0}));
        EXPECT_EQ(b->GetOrientedCoord(0, false), bFar);
        EXPECT_EQ(b->DoubleRect().MinX, 0);
        EXPECT_EQ(b->DoubleRect().MaxY, bFar.Y);
        // The joined line runs between the two far nodes, linked both ways.
        TNodeBranch* atB = farB->GetBranchOfLine(b, false);
        TNodeBranch* atA = farA->GetBranchOfLine(b, true);
        ASSERT_NE(atB, nullptr);
        ASSERT_NE(atA, nullptr);
        EXPECT_EQ(atB->Node(), farA);
        EXPECT_EQ(atA->Node(), farB);
        EXPECT_EQ(farB->BranchCount(), 3);
    }
}

TEST(NodeConector, JoinsALineThatBeginsAtTheNodeAtItsBegin)
{
    TNodes t;
    auto* a = t.Line({{5, 0}, {10, 0}, {10, 5}});  // begins at the node (5, 0)
    auto* b = t.Line({{0, 0}, {2, 1}, {5, 0}});    // ends there
    for (TDoubleCoord stub : {TDoubleCoord {10, 9}, TDoubleCoord {14, 5}}) t.Line({{10, 5}, stub});
    for (TDoubleCoord stub : {TDoubleCoord {-3, 0}, TDoubleCoord {0, -3}}) t.Line({{0, 0}, stub});
    t.File();
    t.Connect(true);
    ASSERT_EQ(t.lines->IndexOf(b), -1);
    EXPECT_EQ(std::vector<TDoubleCoord>(a->CoordsView().begin(), a->CoordsView().end()),
        (std::vector<TDoubleCoord> {{0, 0}, {2, 1}, {5, 0}, {10, 0}, {10, 5}}));
    TNode* west = t.At({0, 0});
    ASSERT_NE(west->GetBranchOfLine(a, true), nullptr);
    EXPECT_EQ(west->GetBranchOfLine(a, true)->Node(), t.At({10, 5}));
}

TEST(NodeConector, KeepsLinesOfDifferentKindsApartUnlessTold)
{
    for (bool joinDifferent : {false, true}) {
        TNodes t;
        auto* a = t.Line({{0, 0}, {5, 0}}, 1);
        auto* b = t.Line({{5, 0}, {5, 5}}, 2);
        for (TDoubleCoord stub : {TDoubleCoord {0, -5}, TDoubleCoord {-5, 0}}) t.Line({{0, 0}, stub});
        for (TDoubleCoord stub : {TDoubleCoord {9, 5}, TDoubleCoord {5, 9}}) t.Line({{5, 5}, stub});
        t.File();
        t.Connect(true, 0, joinDifferent);
        // b leaves the node first and would take a's vertices.
        EXPECT_EQ(t.lines->IndexOf(a) < 0, joinDifferent);
        EXPECT_EQ(b->CoordsCount(), joinDifferent ? 3 : 2);
    }
}

TEST(NodeConector, JoinWithoutANodeAtTheFarEndLeavesNoLinkToTheNodeThatGoes)
{
    // b leaves the pseudo-node first (north) and keeps its far node; a's far
    // end was never filed.
    TNodes t;
    auto* a = t.Line({{0, 0}, {5, 0}});
    auto* b = t.Line({{5, 0}, {5, 5}});
    for (TDoubleCoord stub : {TDoubleCoord {9, 5}, TDoubleCoord {5, 9}}) t.Line({{5, 5}, stub});
    TNode* pseudo = t.At({5, 0});
    pseudo->AddLine(a, false);
    pseudo->AddLine(b, true);
    TNode* north = t.At({5, 5});
    north->AddLine(b, false);
    north->AddLine(static_cast<TKindLine*>(t.lines->Get(2)), true);
    north->AddLine(static_cast<TKindLine*>(t.lines->Get(3)), true);
    t.Connect(false);
    ASSERT_EQ(north->GetBranchOfLine(b, false)->Node(), pseudo);
    std::unique_ptr<TNodeConector> c(new TNodeConector());
    c->DeletePseudoNode = true;
    c->SetInput(pseudo);
    c->DoIt();
    EXPECT_EQ(c->Output(), nullptr);
    ASSERT_EQ(t.nodes->Count(), 1);
    ASSERT_EQ(t.lines->IndexOf(a), -1);
    EXPECT_EQ(b->CoordsCount(), 3);
    EXPECT_EQ(north->GetBranchOfLine(b, false)->Node(), nullptr);
}

TEST(NodeConector, FailedJoinLeavesBothLinesAndTheNodeAsTheyWere)
{
    HeadlessUi ui;
    ScopedUi scope(ui);
    TNodes t;
    auto* a = t.Line({{0, 0}, {5, 0}});
    auto* b = t.Line({{5, 0}, {5, 3}, {5, 5}});
    a->Cislo = 17;
    b->Cislo = 17;
    for (TDoubleCoord stub : {TDoubleCoord {0, -5}, TDoubleCoord {-5, 0}}) t.Line({{0, 0}, stub});
    for (TDoubleCoord stub : {TDoubleCoord {9, 5}, TDoubleCoord {5, 9}}) t.Line({{5, 5}, stub});
    t.File();
    TNode* pseudo = t.At({5, 0});
    a->FailReading = true;
    t.Connect(true);
    a->FailReading = false;
    ASSERT_EQ(t.nodes->IndexOf(pseudo), 1);
    ASSERT_EQ(t.lines->IndexOf(a), 0);
    ASSERT_EQ(t.lines->IndexOf(b), 1);
    EXPECT_EQ(std::vector<TDoubleCoord>(a->CoordsView().begin(), a->CoordsView().end()),
        (std::vector<TDoubleCoord> {{0, 0}, {5, 0}}));
    EXPECT_EQ(b->CoordsCount(), 3);
    EXPECT_EQ(b->Coord(2), (TDoubleCoord {5, 5}));
    // The node stays a node of the network, linked like any other.
    ASSERT_EQ(pseudo->BranchCount(), 2);
    EXPECT_EQ(pseudo->GetBranchOfLine(a, false)->Node(), t.At({0, 0}));
    EXPECT_EQ(pseudo->GetBranchOfLine(b, true)->Node(), t.At({5, 5}));
    const auto shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
        QString::fromUtf8("Chyba při spojování v pseudouzlu linie č.17: vrchol nelze přečíst"));
}

}  // namespace

// ---------------------------------------------------------------- areas of faces

namespace {

TEST(CreateAreaForBranch, TracesTheInsideAsAnAreaAndTheOutsideAsAHole)
{
    const double x = -734000, y = -1123000;
    TNodes t;
    auto* west = t.Line({{x, y}, {x, y + 10}});
    auto* north = t.Line({{x + 10, y + 10}, {x, y + 10}});
    auto* east = t.Line({{x + 10, y + 10}, {x + 10, y}});
    auto* south = t.Line({{x, y}, {x + 10, y}});
    auto* dangle = t.Line({{x, y + 10}, {x + 4, y + 6}});
    t.File();
    t.Connect(false);
    std::unique_ptr<TCreateAreaForBranch> tool(new TCreateAreaForBranch());
    TNodeBranch* inner = t.At({x, y})->GetBranchOfLine(west, true);
    tool->SetInput(inner);
    tool->DoIt();
    std::unique_ptr<TPolyLineAreaElement> area(dynamic_cast<TPolyLineAreaElement*>(tool->Output()));
    ASSERT_TRUE(area);
    EXPECT_NEAR(tool->AreaValue(), 100, 1e-9);
    EXPECT_NEAR(area->GetFixedArea(), 100, 1e-9);
    EXPECT_FALSE(area->IsHole());
    // The border: the four sides and the dangle on both of its sides.
    EXPECT_EQ(area->Count(), 6);
    EXPECT_EQ(area->Get(0), west);
    EXPECT_TRUE(area->GetOrigin(0));
    EXPECT_NEAR(std::abs(area->RealWholeArea()), 100, 1e-9);
    EXPECT_TRUE(area->XYIsInside(area->AbsRefX(), area->AbsRefY()));
    EXPECT_EQ(area->DoubleRect().MinX, x);
    EXPECT_EQ(area->DoubleRect().MaxY, y + 10);
    for (auto* line : {west, east, dangle}) {
        TNode* n = nullptr;
        TNodeBranch* b = nullptr;
        GetNodeAndBranchOfLine(line, true, n, b);
        EXPECT_EQ(b->RightArea(), area.get());
        EXPECT_FALSE(b->NotRegularArea());
    }
    // The same face again: the branch has its area.
    tool->DoIt();
    EXPECT_EQ(tool->Output(), nullptr);

    TNodeBranch* outer = t.At({x, y})->GetBranchOfLine(south, true);
    tool->SetInput(outer);
    tool->DoIt();
    std::unique_ptr<TPolyLineAreaElement> hole(dynamic_cast<TPolyLineAreaElement*>(tool->Output()));
    ASSERT_TRUE(hole);
    EXPECT_TRUE(hole->IsHole());
    EXPECT_NEAR(tool->AreaValue(), -100, 1e-9);
    EXPECT_NEAR(hole->GetFixedArea(), 100, 1e-9);
    EXPECT_EQ(hole->Count(), 4);
    EXPECT_EQ(outer->RightArea(), nullptr);
    EXPECT_EQ(t.At({x + 10, y + 10})->GetBranchOfLine(north, true)->RightArea(), hole.get());
    EXPECT_EQ(outer->LeftArea(), area.get());
    // Neither area nor hole may outlive its lines' nodes in this test.
    t.nodes.reset();
}

TEST(CreateAreaForBranch, FaceOfManyLinesGetsItsArea)
{
    // One ring of 12000 lines: a walk of that many branches is not cut short.
    const int count = 12000;
    TNodes t;
    auto at = [&](int k) {
        const double a = -2 * std::numbers::pi * (k % count) / count;
        return TDoubleCoord {std::round(1e6 * std::cos(a)) / 1e3, std::round(1e6 * std::sin(a)) / 1e3};
    };
    for (int k = 0; k < count; ++k) t.Line({at(k), at(k + 1)});
    t.File();
    t.Connect(false);
    std::unique_ptr<TCreateAreaForBranch> tool(new TCreateAreaForBranch());
    TNodeBranch* start = t.At(at(0))->GetBranchOfLine(static_cast<TKindLine*>(t.lines->Get(0)), true);
    tool->SetInput(start);
    tool->DoIt();
    std::unique_ptr<TElement> area(tool->Output());
    ASSERT_TRUE(area);
    const double expected = count * 1e6 * std::sin(2 * std::numbers::pi / count) / 2;
    EXPECT_NEAR(tool->AreaValue(), expected, expected * 1e-6);
    EXPECT_EQ(static_cast<TPolyLineAreaElement*>(area.get())->Count(), count);
    t.nodes.reset();
}

}  // namespace

// ---------------------------------------------------------------- one cell of the line-end index

namespace {

// A leaf cell as the line-end index fills it: every line in "BEGINS" and
// "ENDS" (all its ends fall into the cell), the lines kept by a layer.
struct TCell {
    std::unique_ptr<TPolyLineString> layer {new TPolyLineString()};
    std::unique_ptr<TRectEntity> cell {new TRectEntity()};
    TPolyLineString* begins = nullptr;
    TPolyLineString* ends = nullptr;
    std::vector<std::unique_ptr<TElement>> areas;
    TCell()
    {
        begins = new TPolyLineString();
        begins->SetName("BEGINS");
        ends = new TPolyLineString();
        ends->SetName("ENDS");
        cell->AddElement(begins);
        cell->AddElement(ends);
    }
    ~TCell()
    {
        cell.reset();
        areas.clear();
    }
    TPolyLineElement* Line(std::vector<TDoubleCoord> coords)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(coords));
        l->RecalculateRect();
        layer->AddElement(l);
        begins->AddElement(l);
        ends->AddElement(l);
        return l;
    }
    TOwnerEntity* Nodes() { return CellNodes(cell.get(), false); }
    TNode* Node(int k) { return static_cast<TNode*>(Nodes()->Get(k)); }
    // The steps of area building on the cell.
    void Build()
    {
        FileCellLineEnds(cell.get());
        std::unique_ptr<TNodeConector> c(new TNodeConector());
        c->MaxCoordsCount = 200;
        ConnectCellNodes(cell.get(), *c);
        RemoveCellDanglingLines(cell.get());
        DropCellEndLists(cell.get());
        CreateCellAreas(cell.get(), [this](TElement* a) { areas.emplace_back(a); });
    }
};

TEST(CellTopology, LineEndsShareANodeWithinTheTolerance)
{
    struct Case {
        TDoubleCoord other;
        int nodes;
    } cases[] = {{{0.00009, 0.00009}, 3}, {{0.0001, 0}, 4}, {{-0.00009, 0}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other.X);
        TCell t;
        auto* a = t.Line({{0, 0}, {0, 5}});
        auto* b = t.Line({c.other, {5, 0}});
        EXPECT_EQ(FileCellLineEnds(t.cell.get()), 4);  // each line from both lists
        ASSERT_TRUE(t.Nodes());
        EXPECT_EQ(t.Nodes()->Count(), c.nodes);
        EXPECT_TRUE(a->IsDone());
        // The first end filed places the node.
        EXPECT_EQ(t.Node(0)->NodeX(), 0);
        EXPECT_EQ(t.Node(0)->GetBranchOfLine(b, true) != nullptr, c.nodes == 3);
    }
}

TEST(CellTopology, SquareGivesAnAreaAndAHole)
{
    TCell t;
    const double x = -734000, y = -1123000;
    t.Line({{x, y}, {x, y + 10}});
    t.Line({{x + 10, y + 10}, {x, y + 10}});
    t.Line({{x + 10, y + 10}, {x + 10, y}});
    t.Line({{x, y}, {x + 10, y}});
    t.Line({{x, y}, {x + 3, y + 3}});  // a dangle
    t.Build();
    EXPECT_EQ(t.cell->FindElementName("BEGINS"), nullptr);
    EXPECT_EQ(t.cell->FindElementName("ENDS"), nullptr);
    EXPECT_EQ(t.layer->Count(), 5);  // the lines stay
    ASSERT_EQ(t.areas.size(), 2u);
    int holes = 0;
    for (auto& e : t.areas) {
        auto* a = dynamic_cast<TPolyLineAreaElement*>(e.get());
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->GetFixedArea(), 100, 1e-9);
        EXPECT_EQ(a->Count(), 4);
        if (a->IsHole()) {
            ++holes;
        } else {
            EXPECT_TRUE(a->XYIsInside(a->AbsRefX(), a->AbsRefY()));
        }
    }
    EXPECT_EQ(holes, 1);
}

TEST(CellTopology, DanglingLinesGoNodeByNodeFromTheEndOfTheList)
{
    // a and b end at (5, 0), whose node comes last in the list: it has two
    // branches when the pass reaches it and stays; the other two go and take
    // their lines' branches with them.
    TCell t;
    t.Line({{0, 0}, {5, 0}});
    t.Line({{10, 0}, {5, 0}});
    FileCellLineEnds(t.cell.get());
    ASSERT_EQ(t.Nodes()->Count(), 3);
    TNode* middle = t.Node(2);
    ASSERT_EQ(middle->BranchCount(), 2);
    RemoveCellDanglingLines(t.cell.get());
    ASSERT_EQ(t.Nodes()->Count(), 1);
    EXPECT_EQ(t.Node(0), middle);
    EXPECT_EQ(middle->BranchCount(), 0);
    EXPECT_EQ(t.layer->Count(), 2);

    // p hangs from B, which a line r ties to D with a loop s. A comes
    // first in the list; when it goes, B (already passed) is left with one
    // branch until the next pass.
    TCell u;
    u.Line({{0, 0}, {5, 0}});                       // p: A to B
    u.Line({{5, 0}, {10, 0}});                      // r: B to D
    u.Line({{10, 0}, {14, 3}, {14, -3}, {10, 0}});  // s: round D
    FileCellLineEnds(u.cell.get());
    ASSERT_EQ(u.Nodes()->Count(), 3);
    TNode* b = u.Node(1);
    TNode* d = u.Node(2);
    RemoveCellDanglingLines(u.cell.get());
    ASSERT_EQ(u.Nodes()->Count(), 2);
    EXPECT_EQ(b->BranchCount(), 1);
    EXPECT_EQ(d->BranchCount(), 3);
    RemoveCellDanglingLines(u.cell.get());
    ASSERT_EQ(u.Nodes()->Count(), 1);
    EXPECT_EQ(u.Node(0), d);
    EXPECT_EQ(d->BranchCount(), 2);
}

TEST(CellTopology, ConnectorJoinsPseudoNodesOfTheCell)
{
    // A ring of three lines: with pseudo-nodes deleted it is one closed
    // line at one node.
    TCell t;
    t.Line({{0, 0}, {10, 0}});
    t.Line({{10, 0}, {5, 8}});
    t.Line({{5, 8}, {0, 0}});
    FileCellLineEnds(t.cell.get());
    std::unique_ptr<TNodeConector> c(new TNodeConector());
    c->DeletePseudoNode = true;
    ConnectCellNodes(t.cell.get(), *c);
    ASSERT_EQ(t.Nodes()->Count(), 1);
    EXPECT_EQ(t.Node(0)->BranchCount(), 2);
    EXPECT_EQ(t.layer->Count(), 1);
    auto* ring = static_cast<TPolyLineElement*>(t.layer->Get(0));
    EXPECT_EQ(ring->CoordsCount(), 4);
    EXPECT_NEAR(std::abs(ring->Area()), 40, 1e-9);
}

}  // namespace

// ---------------------------------------------------------------- the whole index

namespace {

// Runs the steps of area building over the line-end index of the layer and
// answers the area quadtree (the caller frees it and the index).
struct TIndexRun {
    std::unique_ptr<TElement> index;
    std::unique_ptr<TElement> areas;
    int leaves = 0;
    explicit TIndexRun(TEntity* layer)
    {
        std::unique_ptr<TReadLinesIntoQTree> read(new TReadLinesIntoQTree());
        read->SetInput(layer);
        read->DoIt();
        index.reset(read->Output());
        auto run = [this](TTool* tool) {
            std::unique_ptr<TTool> owned(tool);
            tool->SetInput(index.get());
            tool->DoIt();
            return tool->Output();
        };
        auto* connect = new TNodesConector();
        connect->MaxCoordsCount = 200;
        auto* counter = new TProchazecListuQTree();
        counter->SetInput(index.get());
        counter->DoIt();
        leaves = counter->LeavesCount();
        delete counter;
        run(new TPutNodesIntoQTree());
        run(connect);
        run(new TRemoveSingleLinesInQTree());
        run(new TDeleteDirectRelationsToLinesInQTree());
        areas.reset(run(new TCreateAreasForQTree()));
    }
    ~TIndexRun()
    {
        index.reset();  // nodes and branches go; areas keep their lines
        areas.reset();
    }
};

TEST(IndexTools, TraceEveryFaceOfAGridAcrossManyLeaves)
{
    // 20 × 20 cells of 10 m, every side its own line: 840 lines, their ends
    // spread over many leaves of the index.
    const int n = 20;
    std::unique_ptr<TPolyLineString> layer(new TPolyLineString());
    auto add = [&](std::vector<TDoubleCoord> c) {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        l->RecalculateRect();
        layer->AddAndUpdateRect(l);
    };
    const double x = -734000, y = -1123000;
    for (int k = 0; k <= n; ++k) {
        for (int j = 0; j < n; ++j) {
            add({{x + 10.0 * k, y + 10.0 * j}, {x + 10.0 * k, y + 10.0 * j + 10}});
            add({{x + 10.0 * j, y + 10.0 * k}, {x + 10.0 * j + 10, y + 10.0 * k}});
        }
    }
    TIndexRun run(layer.get());
    ASSERT_TRUE(dynamic_cast<TSpaceLineBegEndCell*>(run.index.get()));
    EXPECT_GT(run.leaves, 4);
    auto* tree = dynamic_cast<TRectEntityQTree*>(run.areas.get());
    ASSERT_TRUE(tree);
    std::vector<TElement*> all;
    tree->QueryWindow({x - 1, y - 1, x + 10.0 * n + 1, y + 10.0 * n + 1}, all);
    int areas = 0, holes = 0;
    double sum = 0;
    for (TElement* e : all) {
        auto* a = dynamic_cast<TPolyLineAreaElement*>(e);
        ASSERT_TRUE(a);
        if (a->IsHole()) {
            ++holes;
            EXPECT_NEAR(a->GetFixedArea(), 100.0 * n * n, 1e-6);
        } else {
            ++areas;
            sum += a->GetFixedArea();
            EXPECT_NEAR(a->GetFixedArea(), 100, 1e-9);
            EXPECT_TRUE(a->XYIsInside(a->AbsRefX(), a->AbsRefY()));
        }
    }
    EXPECT_EQ(areas, n * n);
    EXPECT_EQ(holes, 1);
    EXPECT_NEAR(sum, 100.0 * n * n, 1e-6);
    // Lines are still the layer's.
    EXPECT_EQ(layer->Count(), 2 * n * (n + 1));
    // All holes here are outsides no area holds.
    EXPECT_EQ(AttachHolesInQTree(tree), 0);
}

}  // namespace
