// The order of line ends around a node and the sums of a face walk.
#include "gis/topology/nodes.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// A unit vector with rounded parts: for 180 degrees Y is about 1.2e-16 and not 0, so it lies a
// hair before due west and still in the first half plane.
TDoubleCoord Degrees(double deg)
{
    const double a = deg * Pi / 180;
    return {std::cos(a), std::sin(a)};
}

TEST(BranchAngle, RunsFromZeroAtEastToBelowTwoPi)
{
    struct Case {
        double dx, dy, angle;
    } cases[] = {
        {1, 0, 0},
        {0, 0, 0},
        {0, 1, Pi / 2},
        {-1, 0, Pi},
        {0, -1, 3 * Pi / 2},
        {1, -1, 7 * Pi / 4},
        {-1, 1, 3 * Pi / 4},
        {1e6, 1e-12, 1e-18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        EXPECT_NEAR(BranchAngle(c.dx, c.dy), c.angle, 1e-15);
    }
    // Right below east: the largest angle there is, never 2π.
    for (double dy : {-1e-300, -1e-17, -1e-12}) {
        // Doubles near 2π are about 9e-16 apart, so for the two smaller values of dy adding the
        // full turn gives 2π exactly and the result must be pulled below it. For -1e-12 the
        // difference survives the addition.
        const double a = BranchAngle(1, dy);
        EXPECT_LT(a, 2 * Pi) << dy;
        EXPECT_GT(a, 2 * Pi - 1e-11) << dy;
    }
    // A fifth of a degree apart across east, yet at opposite ends of the range.
    EXPECT_LT(BranchAngle(Degrees(0.1).X, Degrees(0.1).Y), BranchAngle(Degrees(359.9).X, Degrees(359.9).Y));
}

TEST(BranchOrder, IsCounterClockwiseFromEastAlsoAcrossZero)
{
    // The directions in their one right order; east and the hairs above
    // and below it are apart even where an angle would round them together.
    const std::vector<TDoubleCoord> ordered = {
        {1, 0},
        {1, 1e-300},
        {1e6, 1e-12},
        Degrees(0.1),
        Degrees(90),
        Degrees(180),
        Degrees(270),
        Degrees(359.9),
        {1e6, -1e-12},
        {1, -1e-300},
    };
    // Checks each pair both ways round, so a comparison that was right for neighbours but not
    // across the half planes, or not antisymmetric, would show.
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(CompareBranchDirections(ordered[i], ordered[i]), 0) << i;
        for (size_t j = i + 1; j < ordered.size(); ++j) {
            EXPECT_EQ(CompareBranchDirections(ordered[i], ordered[j]), -1) << i << " before " << j;
            EXPECT_EQ(CompareBranchDirections(ordered[j], ordered[i]), 1) << j << " after " << i;
        }
    }
    // Any filing order sorts into the same order.
    std::vector<int> idx(ordered.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(idx.size() - 1 - i);
    // The ten indices start as 9 down to 0 and become 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, an order
    // neither sorted nor simply reversed.
    std::rotate(idx.begin(), idx.begin() + 3, idx.end());
    std::stable_sort(idx.begin(), idx.end(),
        [&](int a, int b) { return CompareBranchDirections(ordered[a], ordered[b]) < 0; });
    for (size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(idx[i], static_cast<int>(i));
    // Length does not matter, only the direction.
    EXPECT_EQ(CompareBranchDirections({2, 2}, {0.5, 0.5}), 0);
}

TEST(BranchDirection, SkipsRepeatedVerticesAtTheEnd)
{
    // From the end the start is (5, 5); its repeat is skipped and (3, 4) gives (-2, -1). From the
    // begin the second (0, 0) is skipped in the same way.
    const std::vector<TDoubleCoord> line = {{0, 0}, {0, 0}, {3, 4}, {5, 5}, {5, 5}};
    EXPECT_EQ(BranchDirection(line, true), (TDoubleCoord {3, 4}));
    EXPECT_EQ(BranchDirection(line, false), (TDoubleCoord {-2, -1}));
    // Without a second place there is no direction, and the result is the zero vector, as for an
    // empty line.
    const std::vector<TDoubleCoord> point = {{1, 1}, {1, 1}};
    EXPECT_EQ(BranchDirection(point, true), (TDoubleCoord {}));
    EXPECT_EQ(BranchDirection(std::span<const TDoubleCoord>(), false), (TDoubleCoord {}));
}

TEST(BranchMeanAngle, WeighsTheFirstHalfOfTheLineByLength)
{
    // Five vertices count n / 2 + 1 = 3 segments, so the last one does not matter. In the first
    // such case the weights 1, 2 and 1 give (π/2 + 0 + π/2) / 4 = π/4. Across east, two equal
    // segments cancel and the third leaves a third of its angle.
    struct Case {
        const char* what;
        std::vector<TDoubleCoord> line;
        bool fromBegin;
        double angle;
    } cases[] = {
        {"three vertices: the first segment", {{0, 0}, {1, 1}, {5, 0}}, true, Pi / 4},
        // 5 vertices: the first three segments, north 1, east 2, north 1.
        {"five vertices", {{0, 0}, {0, 1}, {2, 1}, {2, 2}, {9, -9}}, true, (Pi / 2 + 0 + Pi / 2) / 4},
        {"five vertices from the end", {{9, -9}, {2, 2}, {2, 1}, {0, 1}, {0, 0}}, false,
            (Pi / 2 + 0 + Pi / 2) / 4},
        // Segments just above and just below east mean east, not west.
        {"across east", {{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {4, 0}}, true, std::atan(0.01) / 3},
        {"across east, mostly below", {{0, 0}, {1, -0.01}, {2, 0}, {3, -0.01}, {4, 0}}, true,
            2 * Pi - std::atan(0.01) / 3},
        {"a repeated vertex adds nothing", {{0, 0}, {0, 0}, {0, 1}, {0, 2}, {7, 7}}, true, Pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double a = BranchMeanAngle(c.line, c.fromBegin);
        // The mean of the case mostly below east is negative before a full turn is added, so the
        // range is checked apart from the value.
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * Pi);
        EXPECT_NEAR(a, c.angle, 1e-12);
    }
}

TEST(SubAreaValue, SumsToTheClockwiseAreaOfAClosedWalk)
{
    // A 3 × 2 rectangle in the national grid, walked clockwise in two lines
    // that run in opposite directions.
    const double x = -734512.37, y = -1123456.81;
    // West from its begin and then east from its end go up the left side, along the top, down the
    // right side and back along the bottom.
    const std::vector<TDoubleCoord> west = {{x, y}, {x, y + 2}, {x + 3, y + 2}};
    const std::vector<TDoubleCoord> east = {{x, y}, {x + 3, y}, {x + 3, y + 2}};
    // With the corner as origin the top edge gives 3 · (2 + 2) / 2 = 6 and the bottom 0. With (x +
    // 1, y + 1) top and bottom give 3 each. The sum is the same, and near the ring it keeps nearly
    // all its digits.
    for (TDoubleCoord origin : {TDoubleCoord {x, y}, TDoubleCoord {x + 1, y + 1}}) {
        const double cw = SubAreaValue(west, true, origin) + SubAreaValue(east, false, origin);
        const double ccw = SubAreaValue(east, true, origin) + SubAreaValue(west, false, origin);
        EXPECT_DOUBLE_EQ(cw, 6);
        EXPECT_DOUBLE_EQ(ccw, -6);
    }
    // With the origin left at (0, 0) each horizontal edge contributes millions and the area is a
    // small difference of them, hence the wider tolerance.
    EXPECT_NEAR(SubAreaValue(west, true) + SubAreaValue(east, false), 6, 1e-3);
    // One vertex makes no segment.
    EXPECT_EQ(SubAreaValue(std::span<const TDoubleCoord>(west).first(1), true), 0);
}

}  // namespace

// ---------------------------------------------------------------- the element classes

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Lines and nodes with their owners; nodes go first, as an index of nodes
// goes before the layer of lines.
struct TNet {
    std::unique_ptr<TOwnerEntity> lines {new TOwnerEntity()};
    std::unique_ptr<TOwnerEntity> nodes {new TOwnerEntity()};
    // The order of the members would destroy the nodes first too; the explicit reset keeps that
    // order if the members are ever rearranged.
    ~TNet() { nodes.reset(); }
    // The line belongs to lines; callers get a borrowed pointer.
    TPolyLineElement* Line(std::vector<TDoubleCoord> coords)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(coords));
        l->RecalculateRect();
        lines->AddElement(l);
        return l;
    }
    TNode* Node()
    {
        auto* n = new TNode();
        nodes->AddElement(n);
        return n;
    }
    // Files both ends of every line at the node at that place (made when
    // missing) and links the branches to the nodes at the other ends.
    void Connect()
    {
        // Two passes are needed: a branch finds its far end only when the node there has a branch
        // for it, so all ends are filed before any are linked.
        for (int i = 0; i < lines->Count(); ++i) {
            auto* l = static_cast<TPolyLineElement*>(lines->Get(i));
            for (bool begin : {true, false}) {
                const TDoubleCoord p = l->GetOrientedCoord(0, begin);
                TNode* at = nullptr;
                for (int k = 0; k < nodes->Count() && !at; ++k) {
                    auto* n = static_cast<TNode*>(nodes->Get(k));
                    // Places are compared exactly, so line ends meet only when their coordinates
                    // are the same doubles. A node without a coordinate would count as lying at
                    // (0, 0).
                    if (n->NodeX() == p.X && n->NodeY() == p.Y) at = n;
                }
                (at ? at : Node())->AddLine(l, begin);
            }
        }
        for (int k = 0; k < nodes->Count(); ++k) {
            auto* n = static_cast<TNode*>(nodes->Get(k));
            for (int b = 0; b < n->BranchCount(); ++b) {
                TNode* far = nullptr;
                TNodeBranch* farBranch = nullptr;
                n->Branch(b)->GiveLineSecondNodeBranch(far, farBranch);
                // This link is what lets a face walk start from the branch.
                n->Branch(b)->SetNode(far);
            }
        }
    }
};

TEST(Node, KeepsItsBranchesCounterClockwiseFromEast)
{
    TNet t;
    TNode* n = t.Node();
    auto* north = t.Line({{0, 0}, {0, 5}});
    // Filed by its end, so it leaves the node towards (-5, 0), due west.
    auto* west = t.Line({{-5, 0}, {0, 0}});
    auto* east = t.Line({{0, 0}, {5, 0}});
    // Its angle is about -1e-17, which a full turn would round to 2π; it has to come last and
    // still stay below 2π.
    auto* below = t.Line({{0, 0}, {1e6, -1e-11}});
    // North, west, east, below is not the direction order: east has to be put in front of two
    // branches filed before it.
    TNodeBranch* bn = n->AddLine(north, true);
    TNodeBranch* bw = n->AddLine(west, false);
    TNodeBranch* be = n->AddLine(east, true);
    TNodeBranch* bb = n->AddLine(below, true);
    EXPECT_EQ(n->AddLine(east, true), be);  // filed once
    ASSERT_EQ(n->BranchCount(), 4);
    EXPECT_EQ(n->Branch(0), be);
    EXPECT_EQ(n->Branch(1), bn);
    EXPECT_EQ(n->Branch(2), bw);
    EXPECT_EQ(n->Branch(3), bb);
    EXPECT_EQ(be->Angle(), 0);
    EXPECT_NEAR(bn->Angle(), Pi / 2, 1e-15);
    EXPECT_NEAR(bw->Angle(), Pi, 1e-15);
    EXPECT_LT(bb->Angle(), 2 * Pi);
    // From the last branch the step left wraps to the first, and the step right from the first
    // wraps to the last.
    EXPECT_EQ(n->GetNextBranchLeft(bb), be);
    EXPECT_EQ(n->GetNextBranchLeft(be), bn);
    EXPECT_EQ(n->GetNextBranchRight(be), bb);
    EXPECT_EQ(n->GetNextBranchRight(bn), be);
    // Belongs to no node, so there is no index to step from.
    TNodeBranch stranger;
    EXPECT_EQ(n->GetNextBranchLeft(&stranger), nullptr);
    EXPECT_EQ(n->GetNextBranchRight(nullptr), nullptr);
    // The lines follow the branches as children, each once, and the node
    // is one of their owners.
    EXPECT_EQ(n->Count(), 8);
    // North was the first line filed and has been pushed back to index 4 by the branches inserted
    // before it.
    EXPECT_EQ(n->Get(4), north);
    EXPECT_TRUE(north->IsMyOwner(n));
    EXPECT_EQ(n->DoubleRect().MinX, -5);
    EXPECT_EQ(n->DoubleRect().MaxX, 1e6);
    EXPECT_EQ(n->GetBranchOfLine(west, false), bw);
    // The begin of west lies at (-5, 0) and was not filed here.
    EXPECT_EQ(n->GetBranchOfLine(west, true), nullptr);
    EXPECT_EQ(n->GetBranchOfLineSimp(west), bw);
    // Vertex 1 counted from the end of west is its begin.
    EXPECT_EQ(bw->X2(), -5);
    EXPECT_EQ(bw->Y2(), 0);
    EXPECT_EQ(n->GetPropertyIntByName("BranchCount"), 4);
    // The sign of the tolerance is dropped, so 0.5 is within 0.6; in the next check the distance
    // equals the tolerance and misses.
    EXPECT_TRUE(n->IsHitByXY(0.5, 0, -0.6));
    EXPECT_FALSE(n->IsHitByXY(0.5, 0, 0.5));
    T2DCoordinate c(0, 0.1);
    EXPECT_TRUE(n->IsHit(&c, 0.2));
    EXPECT_FALSE(n->IsHit(nullptr, 0.2));
}

TEST(Node, TakesItsPlaceFromTheFirstLineEnd)
{
    TNet t;
    TNode* n = t.Node();
    // Reading a place that is not there gives 0 and does not make the coordinate.
    EXPECT_EQ(n->GetPropertyFloatByName("X"), 0);
    EXPECT_EQ(n->Coord(), nullptr);
    auto* line = t.Line({{7, 8}, {9, 9}});
    // The first line end filed here is (7, 8), and it becomes the node's place.
    TNodeBranch* b = n->AddLine(line, true);
    EXPECT_EQ(n->GetPropertyFloatByName("X"), 7);
    EXPECT_EQ(n->GetPropertyFloatByName("Y"), 8);
    n->SetPropertyFloatByName("Y", 1);
    EXPECT_EQ(n->NodeY(), 1);
    // Written before any line (as a model file does), X makes the place.
    TNode* m = t.Node();
    // The coordinate is made at (0, 0) before X is written, so Y reads 0 until it is written too.
    m->SetPropertyFloatByName("X", 3);
    ASSERT_NE(m->Coord(), nullptr);
    EXPECT_EQ(m->NodeX(), 3);
    EXPECT_EQ(m->NodeY(), 0);
    // One branch: it is its own neighbour on both sides.
    EXPECT_EQ(n->GetNextBranchLeft(b), b);
    EXPECT_EQ(n->GetNextBranchRight(b), b);
    EXPECT_EQ(TNodeBranch().Angle(), 0);
    EXPECT_EQ(TNodeBranch().X2(), 0);
}

TEST(Node, ClosedLineHasTwoBranchesThatFindEachOther)
{
    TNet t;
    // Begin and end share (0, 0): the begin leaves due east and the end at 45 degrees towards (4,
    // 4), so they are branches 0 and 1 of one node.
    auto* ring = t.Line({{0, 0}, {4, 0}, {4, 4}, {0, 0}});
    t.Connect();
    ASSERT_EQ(t.nodes->Count(), 1);
    auto* n = static_cast<TNode*>(t.nodes->Get(0));
    ASSERT_EQ(n->BranchCount(), 2);
    EXPECT_EQ(n->Count(), 3);  // the line once
    for (int k = 0; k < 2; ++k) {
        TNode* far = nullptr;
        TNodeBranch* other = nullptr;
        n->Branch(k)->GiveLineSecondNodeBranch(far, other);
        EXPECT_EQ(far, n);
        // With two branches, 1 - k is the other one.
        EXPECT_EQ(other, n->Branch(1 - k));
    }
    TNode* found = nullptr;
    TNodeBranch* branch = nullptr;
    GetNodeAndBranchOfLine(ring, false, found, branch);
    EXPECT_EQ(found, n);
    EXPECT_EQ(branch, n->GetBranchOfLine(ring, false));
    // The outputs still hold the node and branch found before, so this also shows that they are
    // cleared.
    GetNodeAndBranchOfLine(nullptr, false, found, branch);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(branch, nullptr);
}

// The branch filed for that end of the line, or null when no node has one.
TNodeBranch* BranchOf(TPolyLineElement* line, bool begin)
{
    TNode* n = nullptr;
    TNodeBranch* b = nullptr;
    GetNodeAndBranchOfLine(line, begin, n, b);
    return b;
}

TEST(NodeBranch, WalksTheFaceOnItsRight)
{
    // A 10 × 10 square in the national grid, of four lines in mixed
    // directions, and a line hanging into it.
    const double x = -734000, y = -1123000;
    TNet t;
    auto* west = t.Line({{x, y}, {x, y + 10}});
    auto* north = t.Line({{x + 10, y + 10}, {x, y + 10}});
    auto* east = t.Line({{x + 10, y + 10}, {x + 10, y}});
    auto* south = t.Line({{x, y}, {x + 10, y}});
    auto* dangle = t.Line({{x, y}, {x + 3, y + 4}, {x + 5, y + 5}});
    t.Connect();
    double area = 0;
    bool ok = false;
    int count = 0;
    // Goes up west, along north from its end, down east and back along south from its end. At (x,
    // y) the next branch counter-clockwise is the hanging line, which is walked out and back
    // before west is reached again. Its two sums cancel, so the area stays 100.
    BranchOf(west, true)->GiveRightAreaPropertyAndSet(area, ok, count, false);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(area, 100, 1e-9);
    EXPECT_EQ(count, 4 + 2);  // the dangle on both of its sides
    // From the other end of west the walk goes round the outside counter-clockwise, hence the
    // negative area. It passes (x, y) from west to south and does not enter the hanging line.
    BranchOf(west, false)->GiveRightAreaPropertyAndSet(area, ok, count, false);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(area, -100, 1e-9);
    EXPECT_EQ(count, 4);
    // South from its begin was part of the outside walk, which was told not to mark.
    EXPECT_FALSE(BranchOf(south, true)->NotRegularArea());

    // Marking walks: the second walk of the same face meets the marks.
    BranchOf(east, true)->GiveRightAreaPropertyAndSet(area, ok, count, true);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(area, 100, 1e-9);
    // Both branches of the hanging line lie on the inner face.
    EXPECT_TRUE(BranchOf(dangle, false)->NotRegularArea());
    EXPECT_FALSE(BranchOf(north, true)->NotRegularArea());  // on the outside
    // Only the start is cleared. The first step from it reaches the end of north, which still
    // carries its mark, and the walk fails there.
    BranchOf(west, true)->SetNotRegularArea(false);
    BranchOf(west, true)->GiveRightAreaPropertyAndSet(area, ok, count, true);
    EXPECT_FALSE(ok);

    // Without a linked far node the walk stops at once and succeeds.
    TNodeBranch lone(north, true);
    // A value the walk would not produce, to show that areaValue is left alone when there is no
    // far node.
    area = 7;
    lone.GiveRightAreaPropertyAndSet(area, ok, count, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(area, 7);
    // The mark is set before the missing link ends the walk.
    EXPECT_TRUE(lone.NotRegularArea());
}

TEST(NodeBranch, WalkThatNeverComesBackFailsAtOnce)
{
    // Two nodes both hold the end of one line; the walk from the second
    // one's branch goes round between the other two and never returns.
    for (bool marking : {false, true}) {
        TNet t;
        auto* e = t.Line({{0, 0}, {5, 0}});
        TNode* p = t.Node();
        TNode* q1 = t.Node();
        TNode* q2 = t.Node();
        // Each node has a single branch, so every step turns back along the line. From q2 the walk
        // reaches p; from p it finds q1, filed before q2, and then goes between p and q1.
        TNodeBranch* atP = p->AddLine(e, true);
        TNodeBranch* atQ1 = q1->AddLine(e, false);
        TNodeBranch* start = q2->AddLine(e, false);
        // The links have to be set by hand: without one the start would return at once with ok
        // true and nothing would be tested.
        atP->SetNode(q1);
        atQ1->SetNode(p);
        start->SetNode(p);
        double area = 0;
        bool ok = true;
        int count = 0;
        start->GiveRightAreaPropertyAndSet(area, ok, count, marking);
        EXPECT_FALSE(ok) << marking;
        // The start counts 1, the steps to q1 and back to p make it 3, and the second visit to p
        // ends the walk, whether it is noticed by the mark or by the set of branches met.
        EXPECT_LE(count, 3) << marking;
    }
}

TEST(NodeBranch, MeanAngleOfTheLineEnd)
{
    TNet t;
    // The first three segments go north 1, east 2 and north 1, which average to π/4, while the
    // line itself leaves due north.
    auto* line = t.Line({{0, 0}, {0, 1}, {2, 1}, {2, 2}, {9, -9}});
    TNode* n = t.Node();
    TNodeBranch* b = n->AddLine(line, true);
    EXPECT_NEAR(b->MAngle(), Pi / 4, 1e-12);
    EXPECT_NEAR(b->Angle(), Pi / 2, 1e-15);
    // The described property has to give the same value as the method.
    EXPECT_NEAR(n->Branch(0)->GetPropertyFloatByName("MAngle"), Pi / 4, 1e-12);
}

TEST(Node, LineThatGoesTakesItsBranchesAlong)
{
    TNet t;
    auto* a = t.Line({{0, 0}, {5, 0}});
    auto* b = t.Line({{0, 0}, {0, 5}});
    t.Connect();
    // Connect meets the begin of the first line first, so node 0 is the one at (0, 0) where both
    // lines start.
    auto* n = static_cast<TNode*>(t.nodes->Get(0));
    ASSERT_EQ(n->BranchCount(), 2);
    // The node hears of the line's end through RemoveElement and frees the branch that held it.
    delete a;
    ASSERT_EQ(n->BranchCount(), 1);
    EXPECT_EQ(n->Branch(0)->Line(), b);
    // What remains of two branches and two lines is one of each.
    EXPECT_EQ(n->Count(), 2);
}

TEST(Singularity, FollowsItsVertexWhenTheLineIsDivided)
{
    // The piece has vertices 0 to 3. Indices below 3 move to it unchanged; the cut vertex stays
    // with the divided line as its new vertex 0, and index 5 becomes 5 - 3 = 2.
    struct Case {
        int index;
        bool onPiece;
        int newIndex;
    } cases[] = {{0, true, 0}, {2, true, 2}, {3, false, 0}, {5, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TNet t;
        // The line keeps its six vertices throughout: the singularity works from the message and
        // the piece alone.
        auto* line = t.Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
        auto* piece = t.Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}});  // cut at vertex 3
        auto* s = new TSingularity();
        t.nodes->AddElement(s);
        s->SetLine(line);
        s->SetCoordIndex(c.index);
        // Setting the line also makes the singularity one of its owners, which is how it learns
        // that the line goes.
        EXPECT_TRUE(line->IsMyOwner(s));
        std::unique_ptr<TKavraMessage> m(new TKavraMessage());
        m->CreateAll(tm_DivideGeometry, line, s, piece, false);
        TKavraMessage* msg = m.get();
        // Starts as true to show that HandleMessage resets it; otherwise the division would be
        // passed over.
        bool handled = true;
        s->HandleMessage(msg, handled);
        EXPECT_EQ(s->Line(), c.onPiece ? piece : line);
        EXPECT_EQ(s->CoordIndex(), c.newIndex);
        // Ownership has to follow the pointer: exactly one of the two lines has the singularity as
        // an owner afterwards.
        EXPECT_EQ(line->IsMyOwner(s), !c.onPiece);
        EXPECT_EQ(piece->IsMyOwner(s), c.onPiece);
        EXPECT_EQ(t.lines->IndexOf(line), 0);  // the divided line lives on
        // A message from another line changes nothing.
        m->CreateAll(tm_DivideGeometry, piece == s->Line() ? line : piece, s, piece, false);
        s->HandleMessage(msg, handled);
        EXPECT_EQ(s->CoordIndex(), c.newIndex);
    }
    // A line freed elsewhere is no longer the singularity's.
    TNet t;
    auto* line = t.Line({{0, 0}, {1, 0}});
    auto* s = new TSingularity();
    t.nodes->AddElement(s);
    s->SetLine(line);
    // The singularity outlives its line here and must not keep the pointer.
    delete line;
    EXPECT_EQ(s->Line(), nullptr);
}

}  // namespace

namespace {

TEST(Node, AModelFileGivesBackNodesBranchesAndSingularities)
{
    // The classes are registered before anything is saved or loaded.
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterTopologyClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nodes.kvr"));
    {
        // The scope ends before the file is loaded, so the elements compared below come from the
        // file and not from this tree.
        std::unique_ptr<TOwnerEntity> root(new TOwnerEntity());
        auto* lines = new TOwnerEntity();
        auto* nodes = new TOwnerEntity();
        root->AddElement(lines);
        root->AddElement(nodes);
        auto line = [&](std::vector<TDoubleCoord> c) {
            auto* l = new TPolyLineElement();
            l->SetCoords(std::move(c));
            l->RecalculateRect();
            lines->AddElement(l);
            return l;
        };
        auto* north = line({{-734000, -1123000}, {-734000, -1122990}});
        // Runs towards the shared point, so it is filed by its end and leaves the node due east.
        auto* east = line({{-733990, -1123000}, {-734000, -1123000}});
        auto* n = new TNode();
        nodes->AddElement(n);
        // North is filed first and east goes in front of it, so the order of the branches in the
        // file differs from the order of the lines.
        n->AddLine(north, true);
        n->AddLine(east, false)->SetNotRegularArea(true);
        auto* s = new TSingularity();
        nodes->AddElement(s);
        s->SetLine(east);
        s->SetCoordIndex(1);
        s->SetSAngle(0.5);
        SaveElementFile(root.get(), file);
        // The nodes go before the lines they refer to, as in TNet.
        nodes->FreeAll();
    }
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* root = dynamic_cast<TOwnerEntity*>(back.get());
    ASSERT_TRUE(root);
    auto* lines = dynamic_cast<TEntity*>(root->Get(0));
    auto* nodes = dynamic_cast<TEntity*>(root->Get(1));
    ASSERT_TRUE(lines && nodes);
    auto* n = dynamic_cast<TNode*>(nodes->Get(0));
    ASSERT_TRUE(n);
    // The place comes back through the X and Y properties, without AddLine being called by the
    // test.
    EXPECT_EQ(n->NodeX(), -734000);
    EXPECT_EQ(n->NodeY(), -1123000);
    ASSERT_EQ(n->BranchCount(), 2);
    // Compares addresses: the branch has to refer to the line loaded under root and not to a copy
    // of it.
    EXPECT_EQ(n->Branch(0)->Line(), lines->Get(1));  // east first
    EXPECT_FALSE(n->Branch(0)->LineBegin());
    EXPECT_TRUE(n->Branch(0)->NotRegularArea());
    EXPECT_EQ(n->Branch(1)->Line(), lines->Get(0));
    EXPECT_TRUE(n->Branch(1)->LineBegin());
    auto* s = dynamic_cast<TSingularity*>(nodes->Get(1));
    ASSERT_TRUE(s);
    // The singularity and the first branch share this line, so both references have to lead to the
    // same loaded object.
    EXPECT_EQ(s->Line(), lines->Get(1));
    EXPECT_EQ(s->CoordIndex(), 1);
    EXPECT_EQ(s->SAngle(), 0.5);
    nodes->FreeAll();
}

}  // namespace
