// The quadtree files rect entities on its integer grid, grows around new
// ones, answers window and point queries as a scan over the same elements
// would, and shares its elements with their other owners.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/index/qtree.h"
#include "gis/index/registration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace {

TRectEntity* Box(double x0, double y0, double x1, double y1)
{
    auto* r = new TRectEntity();
    r->SetByDoubleRect({x0, y0, x1, y1});
    return r;
}

TDoubleRect BoxOf(TElement* e) { return static_cast<TRectEntity*>(e)->DoubleRect(); }

bool Touch(const TDoubleRect& a, const TDoubleRect& b)
{
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// A tree with the root square set by hand, as the examples of the grid give it.
std::unique_ptr<TRectEntityQTree> Tree(double x, double y, qint32 w)
{
    RegisterIndexClasses();
    auto t = std::make_unique<TRectEntityQTree>();
    t->SetQXMin(x);
    t->SetQYMin(y);
    t->SetQWidth(w);
    return t;
}

std::set<TElement*> AsSet(const std::vector<TElement*>& v) { return {v.begin(), v.end()}; }

std::vector<TElement*> Walk(TQTree* tree, const TDoubleRect& w, double tol = 0)
{
    std::vector<TElement*> out;
    TQTreeWalker walker;
    for (TElement* e = walker.GetFirstElementForRectangle(tree, w.MinX, w.MinY, w.MaxX, w.MaxY, tol); e;
         e = walker.GetNextElement())
        out.push_back(e);
    return out;
}

TEST(QTreeGrid, SquaresAndGrowthFollowThePowerOfTwoGrid)
{
    struct Case {
        double x1, y1, x2, y2;
        qint32 ox, oy, w;
    };
    const Case cases[] = {
        {7.5, 0.5, 8.5, 0.5, 4, 0, 8},        // the interval 4..8 misses 8.5: width doubled
        {0, 0, 0, 0, -1, -1, 1},              // a point: side 1, aligned one step below 0
        {-3.5, -3.5, -0.5, -0.5, -8, -8, 8},  // GridCeil (3) = 4, so side 8; AlignToGrid (8, -3.5) = -8
        {100, 100, 200, 150, 0, 64, 256},     // X: 128 at 0 misses 200, so 256; Y: 64 at 64 doubled
        {-1.2e6, -1.1e6, -1.1e6, -1.0e6, -1310720, -1179648, 262144},
    };
    for (const Case& c : cases) {
        qint32 ox = 0, oy = 0, w = 0;
        ASSERT_TRUE(qtreegrid::SquareForRect(c.x1, c.y1, c.x2, c.y2, ox, oy, w)) << c.x1;
        EXPECT_EQ(ox, c.ox) << c.x1;
        EXPECT_EQ(oy, c.oy) << c.x1;
        EXPECT_EQ(w, c.w) << c.x1;
        // Whatever the grid, the square covers the rectangle.
        EXPECT_LE(ox, std::min(c.x1, c.x2));
        EXPECT_GE(ox + w, std::max(c.x1, c.x2));
        EXPECT_LE(oy, std::min(c.y1, c.y2));
        EXPECT_GE(oy + w, std::max(c.y1, c.y2));
    }
    qint32 o = 0, w = 0;
    ASSERT_TRUE(qtreegrid::ExtendInterval(0, 8, -3.5, 10, o, w));
    EXPECT_EQ(o, -8);
    EXPECT_EQ(w, 32);
    ASSERT_TRUE(qtreegrid::ExtendInterval(0, 8, 1, 2, o, w));
    EXPECT_EQ(o, 0);
    EXPECT_EQ(w, 8);
    // Beyond the 32-bit grid, or not a number: no square rather than a
    // wrapped one.
    EXPECT_FALSE(qtreegrid::SquareForRect(0, 0, 1e12, 1, o, o, w));
    EXPECT_FALSE(qtreegrid::SquareForRect(0, 0, std::nan(""), 1, o, o, w));
    EXPECT_FALSE(qtreegrid::ExtendInterval(0, 8, -5e9, 1, o, w));
}

TEST(QTree, ASideWrittenOnANewTreeKeepsTheCornerAtZero)
{
    RegisterIndexClasses();
    TRectEntityQTree tree;
    tree.SetPropertyIntByName(QStringLiteral("QWidth"), 1024);
    EXPECT_EQ(tree.QXMin(), 0);
    EXPECT_EQ(tree.QYMin(), 0);
    EXPECT_EQ(tree.DoubleRect(), (TDoubleRect {0, 0, 1024, 1024}));
    EXPECT_TRUE(tree.Add(Box(10, 10, 20, 20)));
}

TEST(QTree, FirstExtendSetsTheSquareAndTheRootLeafTakesTheElement)
{
    RegisterIndexClasses();
    TRectEntityQTree tree;
    EXPECT_EQ(tree.QWidth(), 0);
    TRectEntity* e = Box(100, 100, 200, 150);
    EXPECT_TRUE(tree.Extend(e));
    EXPECT_EQ(tree.QXMin(), 0);
    EXPECT_EQ(tree.QYMin(), 64);
    EXPECT_EQ(tree.QWidth(), 256);
    EXPECT_TRUE(tree.IsLeaf());
    EXPECT_EQ(tree.Entries().size(), 1);
    EXPECT_TRUE(e->IsMyOwner(&tree));
    // The published surface reads the same square.
    EXPECT_EQ(tree.GetPropertyFloatByName("MaxX"), 256);
    EXPECT_EQ(tree.GetPropertyIntByName("Elements_Count"), 1);
    EXPECT_TRUE(tree.GetPropertyBooleanByName("IsLeaf"));
}

TEST(QTree, AFullLeafSplitsOnceAndAnElementAcrossTheMiddleIsInEveryQuarterItTouches)
{
    auto tree = Tree(0, 0, 1024);
    for (int i = 0; i < 64; ++i) tree->Add(Box(10 + i, 10, 11 + i, 11));  // all in the lower left
    EXPECT_TRUE(tree->IsLeaf());
    TRectEntity* middle = Box(500, 500, 520, 520);  // touches all four quarters
    EXPECT_TRUE(tree->Add(middle));
    ASSERT_FALSE(tree->IsLeaf());
    EXPECT_EQ(tree->LeavesCount(), 4);
    EXPECT_EQ(tree->ElementsCount(), 64 + 4);
    EXPECT_EQ(middle->GetOwnersCount(), 4);
    for (int i = 0; i < 4; ++i) {
        TQTree* kid = tree->Kid(i);
        EXPECT_EQ(kid->QWidth(), 512);
        EXPECT_EQ(kid->Level(), 1);
        EXPECT_EQ(kid->QXMin(), i & 1 ? 512 : 0);
        EXPECT_EQ(kid->QYMin(), i & 2 ? 512 : 0);
    }
    // The split does not cascade: the lower-left quarter holds 65 now.
    EXPECT_EQ(tree->Kid(0)->Entries().size(), 65);
    EXPECT_TRUE(tree->Kid(0)->IsLeaf());
    // Walking returns the element once per leaf; the bulk query once.
    const TDoubleRect all {0, 0, 1024, 1024};
    const std::vector<TElement*> walked = Walk(tree.get(), all);
    EXPECT_EQ(std::count(walked.begin(), walked.end(), middle), 4);
    std::vector<TElement*> out;
    tree->QueryWindow(all, out);
    EXPECT_EQ(out.size(), 65u);
    EXPECT_EQ(std::count(out.begin(), out.end(), middle), 1);
}

TEST(QTree, AChildMovedByAScriptIsEnteredWhereItIsNow)
{
    // The descent reads the children's squares from their parent: a child
    // whose corner a script writes must be entered at its new place.
    auto tree = Tree(0, 0, 1024);
    for (int i = 0; i < 65; ++i) tree->Add(Box(600 + i, 10, 601 + i, 11));  // all in child 1
    ASSERT_FALSE(tree->IsLeaf());
    TQTree* moved = tree->Kid(3);
    moved->SetPropertyFloatByName("QXMin", 400);
    moved->SetPropertyFloatByName("QYMin", 400);
    ASSERT_EQ(moved->QXMin(), 400);
    TRectEntity* inOverlap = Box(450, 450, 460, 460);  // outside the child's old square
    EXPECT_TRUE(tree->Add(inOverlap));
    EXPECT_TRUE(inOverlap->IsMyOwner(moved));
    EXPECT_TRUE(inOverlap->IsMyOwner(tree->Kid(0)));
    EXPECT_EQ(inOverlap->GetOwnersCount(), 2);
    const std::vector<TElement*> walked = Walk(tree.get(), {455, 455, 455, 455});
    EXPECT_EQ(std::count(walked.begin(), walked.end(), inOverlap), 2);
}

TEST(QTree, ALeafOfSideOneNeverSplits)
{
    auto tree = Tree(0, 0, 1);
    tree->SetMaxLeafCount(2);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(tree->Add(Box(0.5, 0.5, 0.5, 0.5)));
    EXPECT_TRUE(tree->IsLeaf());
    EXPECT_EQ(tree->ElementsCount(), 10);
}

TEST(QTree, AddOutsideStoresNothingWhileExtendGrowsAndKeepsTheOldLeaves)
{
    auto tree = Tree(0, 0, 8);
    tree->SetMaxLeafCount(1);
    TRectEntity* a = Box(1, 1, 2, 2);
    TRectEntity* b = Box(5, 5, 6, 6);
    tree->Add(a);
    tree->Add(b);
    ASSERT_FALSE(tree->IsLeaf());
    TQTree* oldKids[4] = {tree->Kid(0), tree->Kid(1), tree->Kid(2), tree->Kid(3)};
    for (TQTree* kid : oldKids) kid->SetMaxLeafCount(100);

    std::unique_ptr<TRectEntity> far(Box(-20, 1, -10, 2));
    EXPECT_FALSE(tree->Add(far.get()));
    EXPECT_EQ(far->GetOwnersCount(), 0);
    EXPECT_EQ(tree->MissingCount(), 1);  // told, not silently missing
    EXPECT_EQ(tree->ElementsCount(), 2);

    // The box of the growth example: it also lies partly in the old square.
    TRectEntity* grown = Box(-3.5, 1, 10, 2);
    EXPECT_TRUE(tree->Extend(grown));
    // X: origin -8, side 32; Y keeps 0..8; the new root is (-8, 0) of 32.
    EXPECT_EQ(tree->QXMin(), -8);
    EXPECT_EQ(tree->QYMin(), 0);
    EXPECT_EQ(tree->QWidth(), 32);
    TQTree* c0 = tree->Kid(0);
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(c0->QXMin(), -8);
    EXPECT_EQ(c0->QWidth(), 16);
    TQTree* c01 = c0->Kid(1);
    ASSERT_NE(c01, nullptr);
    EXPECT_EQ(c01->QXMin(), 0);
    EXPECT_EQ(c01->QYMin(), 0);
    EXPECT_EQ(c01->QWidth(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c01->Kid(i), oldKids[i]) << i;
    EXPECT_EQ(oldKids[0]->QWidth(), 4);
    EXPECT_TRUE(a->IsMyOwner(oldKids[0]));
    EXPECT_TRUE(b->IsMyOwner(oldKids[3]));
    std::vector<TElement*> out;
    tree->QueryWindow({-8, 0, 24, 32}, out);
    EXPECT_EQ(AsSet(out), (std::set<TElement*> {a, b, grown}));
    // The walker gets up through the re-hung nodes too.
    EXPECT_EQ(AsSet(Walk(tree.get(), {-8, 0, 24, 32})), (std::set<TElement*> {a, b, grown}));
}

TEST(QTree, ScriptsFillTheTreeAndAskItAboutRectangles)
{
    RegisterIndexClasses();
    auto* tree = static_cast<TQTree*>(CreateRegisteredElement(QStringLiteral("TRectEntityQTree")));
    ASSERT_NE(tree, nullptr);
    std::unique_ptr<TQTree> owner(tree);
    tree->SetMaxLeafCount(1);
    TRectEntity* a = Box(10, 10, 20, 20);
    TRectEntity* b = Box(300, 300, 310, 310);
    tree->SetPropertyStringByName(QStringLiteral("NextRectEntity"), ElementHandleText(a));
    tree->SetPropertyStringByName(QStringLiteral("NextRectEntity"), ElementHandleText(b));
    TStringEntity notABox;  // not a rect entity: ignored
    tree->SetPropertyStringByName(QStringLiteral("NextRectEntity"), ElementHandleText(&notABox));
    EXPECT_EQ(tree->GetPropertyIntByName(QStringLiteral("Elements_Count")), 2);
    EXPECT_EQ(tree->GetPropertyIntByName(QStringLiteral("LeavesCount")), 4);
    EXPECT_FALSE(tree->GetPropertyBooleanByName(QStringLiteral("IsLeaf")));
    EXPECT_TRUE(tree->IsComplete());
    // Leaves are there over the whole square; elements only where they lie.
    EXPECT_TRUE(tree->HasLeafOverRectangle({100, 100, 110, 110}));
    EXPECT_FALSE(tree->HasElementOverRectangle({100, 100, 110, 110}));
    EXPECT_TRUE(tree->HasElementOverRectangle({20, 20, 30, 30}));  // touching counts
    EXPECT_FALSE(tree->HasLeafOverRectangle({1000, 1000, 1010, 1010}));
    // Every node finds its parent and its place there.
    for (int i = 0; i < 4; ++i) {
        int index = -1;
        EXPECT_EQ(tree->Kid(i)->GetPaterAndSelfIndex(index), tree);
        EXPECT_EQ(index, i);
    }
    int untouched = 7;
    EXPECT_EQ(tree->GetPaterAndSelfIndex(untouched), nullptr);
    EXPECT_EQ(untouched, 7);
}

TEST(QTree, PointsBelongToSquaresOpenAtTheLowerAndLeftEdges)
{
    auto tree = Tree(0, 0, 8);
    EXPECT_FALSE(tree->XYIsIn(0, 4));
    EXPECT_FALSE(tree->XYIsIn(4, 0));
    EXPECT_TRUE(tree->XYIsIn(8, 4));
    EXPECT_TRUE(tree->XYIsIn(4, 8));
    EXPECT_TRUE(tree->IsOverRectangle(8, 8, 9, 9));  // squares are closed for rectangles
    EXPECT_FALSE(tree->IsOverRectangle(8.001, 0, 9, 9));
}

TEST(QTree, AWindowThatOnlyTouchesALeafEdgeStillVisitsIt)
{
    auto tree = Tree(0, 0, 1024);
    tree->SetMaxLeafCount(1);
    TRectEntity* left = Box(100, 100, 512, 200);  // ends on the middle line
    TRectEntity* right = Box(700, 100, 800, 200);
    tree->Add(left);
    tree->Add(right);
    ASSERT_FALSE(tree->IsLeaf());
    const TDoubleRect edge {512, 0, 600, 300};
    EXPECT_EQ(AsSet(Walk(tree.get(), edge)), std::set<TElement*> {left});
    std::vector<TElement*> out;
    tree->QueryWindow(edge, out);
    EXPECT_EQ(out, std::vector<TElement*> {left});
    // A window beside the tree is no query at all.
    TQTreeWalker walker;
    EXPECT_EQ(walker.GetFirstElementForRectangle(tree.get(), 2000, 0, 3000, 10, 0), nullptr);
    // The tolerance widens the window.
    EXPECT_EQ(walker.GetFirstElementForRectangle(tree.get(), 1030, 150, 1040, 160, 10), nullptr);
    EXPECT_EQ(AsSet(Walk(tree.get(), {810, 150, 820, 160}, 10)), std::set<TElement*> {right});
}

// Boxes like stand groups of a forest map in the national grid: small cells,
// a few per cent long thin ones, and boxes whose edges lie on the grid lines
// of the tree's cells.
std::vector<TDoubleRect> ForestBoxes(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> x(-720000, -700000), y(-1100000, -1080000), size(5, 300);
    std::uniform_int_distribution<int> kind(0, 99), cell(-720000 / 64, -700000 / 64);
    std::vector<TDoubleRect> boxes;
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k < 4) {  // long thin: a road or a stream
            const double x0 = x(rng), y0 = y(rng);
            boxes.push_back(
                k % 2 ? TDoubleRect {x0, y0, x0 + 5000, y0 + 2} : TDoubleRect {x0, y0, x0 + 1, y0 + 4000});
        } else if (k < 10) {  // on the grid lines of cells of side 64
            const double x0 = cell(rng) * 64.0, y0 = -1080000 - 64.0 * (1 + i % 300);
            boxes.push_back({x0, y0, x0 + 64, y0 + 64});
        } else {
            const double x0 = x(rng), y0 = y(rng);
            boxes.push_back({x0, y0, x0 + size(rng), y0 + size(rng)});
        }
    }
    return boxes;
}

TEST(QTree, WindowAndPointQueriesAnswerAsAScanOfTheSameElements)
{
    RegisterIndexClasses();
    std::mt19937 rng(45);
    const std::vector<TDoubleRect> boxes = ForestBoxes(rng, 6000);
    TRectEntityQTree tree;
    std::vector<TElement*> elements;
    for (const TDoubleRect& b : boxes) {
        elements.push_back(Box(b.MinX, b.MinY, b.MaxX, b.MaxY));
        ASSERT_TRUE(tree.Extend(elements.back()));
    }
    EXPECT_TRUE(tree.IsComplete());
    EXPECT_GT(tree.LeavesCount(), 100);
    auto scan = [&](const TDoubleRect& w) {
        std::set<TElement*> hits;
        for (TElement* e : elements)
            if (Touch(BoxOf(e), w)) hits.insert(e);
        return hits;
    };
    std::uniform_real_distribution<double> x(-722000, -698000), y(-1102000, -1078000);
    std::vector<TElement*> out;
    int nonEmpty = 0;
    for (double side : {0.0, 100.0, 2000.0, 20000.0}) {
        for (int i = 0; i < 60; ++i) {
            double x0 = x(rng), y0 = y(rng);
            if (i % 3 == 0) {  // a window whose edges lie on cell borders
                x0 = std::floor(x0 / 256) * 256;
                y0 = std::floor(y0 / 256) * 256;
            }
            const TDoubleRect w {x0, y0, x0 + side, y0 + (i % 5 == 0 ? 1 : side)};
            out.clear();
            tree.QueryWindow(w, out);
            const std::set<TElement*> expected = scan(w);
            EXPECT_EQ(out.size(), expected.size()) << "each element once";
            EXPECT_EQ(AsSet(out), expected) << w.MinX << " " << w.MinY << " " << side;
            EXPECT_EQ(AsSet(Walk(&tree, w)), expected);
            nonEmpty += !expected.empty();
        }
    }
    EXPECT_GT(nonEmpty, 100);
    // Points on the borders between leaves (multiples of small powers of
    // two), on box corners, and on the root's own edges.
    std::vector<TDoubleCoord> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({std::floor(x(rng) / 64) * 64, std::floor(y(rng) / 64) * 64});
    for (int i = 0; i < 100; ++i) points.push_back(BoxOf(elements[size_t(i) * 37]).Min());
    points.push_back({tree.QXMin(), tree.QYMin() + 100});
    points.push_back({tree.QXMin() + 100, tree.QYMin()});
    points.push_back({tree.QXMin(), tree.QYMin()});
    for (const TDoubleCoord& p : points) {
        for (double tol : {0.0, 0.5}) {
            out.clear();
            tree.QueryPoint(p.X, p.Y, tol, out);
            EXPECT_EQ(AsSet(out), scan({p.X - tol, p.Y - tol, p.X + tol, p.Y + tol})) << p.X << " " << p.Y;
        }
    }
}

TEST(QTree, APointOnTheRootsLowerOrLeftEdgeFindsWhatLiesThere)
{
    auto tree = Tree(0, 0, 256);
    tree->SetMaxLeafCount(1);
    TRectEntity* onLeftEdge = Box(0, 10, 5, 20);
    TRectEntity* onBorder = Box(120, 120, 128, 128);  // its corner is the middle point
    tree->Add(onLeftEdge);
    tree->Add(onBorder);
    tree->Add(Box(200, 200, 210, 210));
    ASSERT_FALSE(tree->IsLeaf());
    for (int i = 0; i < 4; ++i) tree->Kid(i)->SetMaxLeafCount(100);
    std::vector<TElement*> out;
    tree->QueryPoint(0, 15, 0, out);
    EXPECT_EQ(out, std::vector<TElement*> {onLeftEdge});
    out.clear();
    tree->QueryPoint(128, 128, 0, out);
    EXPECT_EQ(out, std::vector<TElement*> {onBorder});
    // Within the tolerance across a border: found from the leaf beside.
    TRectEntity* nearBorder = Box(60, 140, 127.8, 150);  // in the upper-left quarter only
    tree->Add(nearBorder);
    ASSERT_EQ(nearBorder->GetOwnersCount(), 1);
    out.clear();
    tree->QueryPoint(128.2, 145, 0.5, out);
    EXPECT_EQ(out, std::vector<TElement*> {nearBorder});
}

TEST(QTree, ElementsStayWithTheirOtherOwnersWhenTheTreeIsEmptiedOrFreed)
{
    RegisterIndexClasses();
    TOwnerEntity layer;
    TRectEntity* shared = Box(10, 10, 600, 600);  // in several leaves and in the layer
    layer.AddElement(shared);
    TRectEntity* alone = Box(700, 700, 710, 710);
    TRectEntity* aloneWide = Box(100, 400, 900, 600);  // the tree's alone, in several leaves
    const quint32 hShared = ElementHandle(shared), hWide = ElementHandle(aloneWide);
    quint32 hAlone = ElementHandle(alone);
    auto tree = std::make_unique<TRectEntityQTree>();
    tree->SetMaxLeafCount(2);
    for (TRectEntity* e : {shared, alone, aloneWide, Box(1, 1, 2, 2), Box(900, 900, 901, 901)})
        tree->Extend(e);
    ASSERT_GT(shared->GetOwnersCount(), 2);
    tree->Empty();
    EXPECT_EQ(ElementFromHandle(hShared), shared);
    EXPECT_EQ(shared->GetOwnersCount(), 1);
    EXPECT_EQ(ElementFromHandle(hAlone), nullptr);
    EXPECT_EQ(ElementFromHandle(hWide), nullptr);
    EXPECT_GT(tree->LeavesCount(), 1);  // the nodes stay
    EXPECT_EQ(tree->ElementsCount(), 0);

    tree->Extend(shared);
    tree->Extend(alone = Box(700, 700, 710, 710));
    hAlone = ElementHandle(alone);
    tree.reset();
    EXPECT_EQ(ElementFromHandle(hShared), shared);
    EXPECT_TRUE(shared->IsMyOwner(&layer));
    EXPECT_EQ(ElementFromHandle(hAlone), nullptr);

    // An element freed by someone else leaves the tree.
    tree = std::make_unique<TRectEntityQTree>();
    tree->SetMaxLeafCount(1);
    TRectEntity* gone = Box(0, 0, 300, 300);
    tree->Extend(Box(200, 200, 250, 250));
    tree->Extend(gone);
    delete gone;
    std::vector<TElement*> out;
    tree->QueryWindow({0, 0, 1000, 1000}, out);
    EXPECT_EQ(out.size(), 1u);
}

// Every node's level, corner, side and count of elements, depth first.
QString Shape(TQTree* node)
{
    QString s = QStringLiteral("(%1 %2 %3 %4 %5")
                    .arg(node->Level())
                    .arg(node->QXMin())
                    .arg(node->QYMin())
                    .arg(node->QWidth())
                    .arg(node->Entries().size());
    for (int i = 0; i < 4; ++i)
        if (TQTree* kid = node->Kid(i)) s += Shape(kid);
    return s + QLatin1Char(')');
}

// A polyline is filed under the leaves its segments touch, not every leaf
// its box touches; a line that touches none of them (a single vertex) is
// reported instead of silently missing.
TEST(QTree, PolylinesAreFiledByTheirSegments)
{
    auto tree = Tree(0, 0, 1024);
    tree->SetMaxLeafCount(1);
    tree->Add(Box(10, 10, 20, 20));
    tree->Add(Box(900, 900, 910, 910));
    ASSERT_FALSE(tree->IsLeaf());
    for (int i = 0; i < 4; ++i) tree->Kid(i)->SetMaxLeafCount(100);
    // An L along the left and the top: its box covers all four quarters,
    // its segments miss the lower-right one.
    auto* ell = new TPolyLineElement();
    for (TDoubleCoord p : {TDoubleCoord {100, 100}, {100, 900}, {900, 900}}) ell->AddXY(p.X, p.Y);
    ell->RecalculateRect();
    EXPECT_TRUE(tree->Add(ell));
    EXPECT_EQ(ell->GetOwnersCount(), 3);
    EXPECT_FALSE(ell->IsMyOwner(tree->Kid(1)));
    std::vector<TElement*> out;
    tree->QueryWindow({600, 100, 1000, 400}, out);  // the lower-right quarter only
    EXPECT_TRUE(out.empty());

    auto* dot = new TPolyLineElement();
    dot->AddXY(300, 300);
    dot->RecalculateRect();
    ASSERT_TRUE(dot->IsValid());
    EXPECT_FALSE(tree->Add(dot));
    EXPECT_EQ(tree->MissingCount(), 1);
    EXPECT_EQ(dot->GetOwnersCount(), 0);
    delete dot;
}

// A saved tree comes back with its squares, its leaves and each element
// shared by the leaves that held it, and answers queries as before.
TEST(QTree, AModelFileGivesBackTheTreeAndItsQueries)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterIndexClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("qtree.kvr"));
    std::mt19937 rng(7);
    const std::vector<TDoubleRect> boxes = ForestBoxes(rng, 400);
    int leaves = 0, entries = 0;
    QString shape;
    {
        TRectEntityQTree tree;
        tree.SetMaxLeafCount(16);
        for (const TDoubleRect& b : boxes) tree.Extend(Box(b.MinX, b.MinY, b.MaxX, b.MaxY));
        leaves = tree.LeavesCount();
        entries = tree.ElementsCount();
        shape = Shape(&tree);
        ASSERT_GT(entries, int(boxes.size()));  // some are shared by leaves
        SaveElementFile(&tree, file);
    }
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* tree = dynamic_cast<TRectEntityQTree*>(back.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->LeavesCount(), leaves);
    EXPECT_EQ(tree->ElementsCount(), entries);
    EXPECT_EQ(tree->MaxLeafCount(), 16);
    EXPECT_EQ(Shape(tree), shape);
    std::vector<TElement*> all;
    tree->QueryWindow(tree->Square(), all);
    ASSERT_EQ(all.size(), boxes.size());
    std::uniform_real_distribution<double> x(-722000, -698000), y(-1102000, -1078000);
    for (int i = 0; i < 50; ++i) {
        const double x0 = x(rng), y0 = y(rng);
        const TDoubleRect w {x0, y0, x0 + 3000, y0 + 3000};
        std::set<TElement*> expected;
        for (TElement* e : all)
            if (Touch(BoxOf(e), w)) expected.insert(e);
        std::vector<TElement*> out;
        tree->QueryWindow(w, out);
        EXPECT_EQ(out.size(), expected.size());
        EXPECT_EQ(AsSet(out), expected);
    }
}

// A node belongs to one tree: its elements are numbered in that tree's
// table of visit marks. Another tree (a script, or a damaged model file that
// gives the node a second parent) does not take it, nor does a node take
// the top of its own tree; both trees answer their queries as before.
TEST(QTree, ANodeOfOneTreeIsNotTakenByAnotherNorTheTopByItsOwnNode)
{
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "InsertElement" : "AddElement");
        auto a = Tree(0, 0, 64);
        a->SetMaxLeafCount(2);
        for (int i = 0; i < 6; ++i) a->Extend(Box(i * 10 + 1, i * 10 + 1, i * 10 + 2, i * 10 + 2));
        ASSERT_FALSE(a->IsLeaf());
        TQTree* node = a->Kid(0);
        ASSERT_NE(node, nullptr);
        auto b = Tree(0, 0, 64);
        auto take = [&](TQTree* into, TElement* e) {
            if (insert)
                into->InsertElement(0, e);
            else
                into->AddElement(e);
        };
        take(b.get(), node);
        take(node, a.get());
        EXPECT_TRUE(b->IsLeaf());
        EXPECT_EQ(b->Count(), 0);
        EXPECT_EQ(node->GetOwnersCount(), 1);
        EXPECT_EQ(a->GetOwnersCount(), 0);
        EXPECT_EQ(a->Top(), a.get());
        std::vector<TElement*> out;
        b->QueryWindow(b->Square(), out);
        b->QueryPoint(5, 5, 1, out);
        EXPECT_TRUE(out.empty());
        a->QueryWindow(a->Square(), out);
        EXPECT_EQ(out.size(), 6u);
    }
}

// Nor is a node put in place of a leaf's element: its elements' numbers
// belong to the other tree's table of visit marks.
TEST(QTree, ANodeIsNotPutInPlaceOfALeafsElement)
{
    auto a = Tree(0, 0, 64);
    a->SetMaxLeafCount(2);
    for (int i = 0; i < 6; ++i) a->Extend(Box(i * 10 + 1, i * 10 + 1, i * 10 + 2, i * 10 + 2));
    ASSERT_FALSE(a->IsLeaf());
    TQTree* node = a->Kid(0);
    ASSERT_NE(node, nullptr);
    auto b = Tree(0, 0, 64);
    b->Extend(Box(1, 1, 2, 2));
    ASSERT_TRUE(b->IsLeaf());
    TElement* held = b->Get(0);
    b->Put(0, node);
    EXPECT_EQ(b->Get(0), held);
    EXPECT_EQ(node->GetOwnersCount(), 1);
    std::vector<TElement*> out;
    b->QueryWindow(b->Square(), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], held);
}

// A leaf class whose overlap test fails for one element in the right half:
// the insertion goes on elsewhere, and says that the index misses a part.
TElement* g_poison = nullptr;

class TFaultyQTree : public TRectEntityQTree {
    KAVRA_CLASS(TFaultyQTree, TRectEntityQTree)
public:
    bool AddElementIfOver(TElement* element, const TDoubleRect& box) override
    {
        if (element == g_poison && QXMin() > 0) throw Exception(QStringLiteral("test"));
        return TRectEntityQTree::AddElementIfOver(element, box);
    }
};
KAVRA_IMPLEMENT(TFaultyQTree, "QTree")

TEST(QTree, AnElementThatCannotBeFiledWholeIsReportedAndTheIndexIsIncomplete)
{
    RegisterIndexClasses();
    TFaultyQTree tree;
    tree.SetQWidth(1024);
    tree.SetMaxLeafCount(1);
    tree.Add(Box(10, 10, 20, 20));
    tree.Add(Box(900, 900, 910, 910));
    ASSERT_FALSE(tree.IsLeaf());
    for (int i = 0; i < 4; ++i) tree.Kid(i)->SetMaxLeafCount(100);
    auto* across = Box(100, 100, 900, 200);  // the lower two quarters
    g_poison = across;
    EXPECT_FALSE(tree.Add(across));
    EXPECT_FALSE(tree.IsComplete());
    EXPECT_EQ(tree.MissingCount(), 1);
    EXPECT_EQ(across->GetOwnersCount(), 1);  // the quarter that could take it
    EXPECT_TRUE(IncompleteIndexText(1).contains(QStringLiteral("neúplný")));

    // Beyond the grid: no wrapped square, the element is reported.
    std::unique_ptr<TRectEntity> huge(Box(0, 0, 1e12, 1));
    EXPECT_FALSE(tree.Extend(huge.get()));
    EXPECT_EQ(tree.MissingCount(), 2);
    EXPECT_EQ(tree.QWidth(), 1024);
    EXPECT_EQ(huge->GetOwnersCount(), 0);
    // Emptying the root starts a complete index again.
    tree.Empty();
    EXPECT_TRUE(tree.IsComplete());
}

// Delivers engine messages to their receivers as the world does; a message
// whose receiver has been freed meanwhile is dropped.
class QTreeMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterIndexClasses();
        SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetApplicationMessageHook(nullptr);
    }
};

TEST_F(QTreeMessages, TheNewPieceOfADividedElementIsFiledWhereItLies)
{
    TRectEntityQTree tree;
    tree.SetQWidth(1024);
    tree.SetMaxLeafCount(1);
    tree.Add(Box(10, 10, 20, 20));
    tree.Add(Box(900, 900, 910, 910));
    for (int i = 0; i < 4; ++i) tree.Kid(i)->SetMaxLeafCount(100);
    TRectEntity* cut = Box(100, 100, 900, 200);
    tree.Add(cut);
    ASSERT_EQ(cut->GetOwnersCount(), 2);
    // The cut shape keeps the right part; the new piece is the left one.
    cut->SetByDoubleRect({600, 100, 900, 200});
    TRectEntity* piece = Box(100, 100, 600, 200);
    cut->PostMsgToOwners(tm_DivideGeometry, piece, false);
    DrainEngineMessages();
    EXPECT_EQ(piece->GetOwnersCount(), 2);  // both quarters it touches
    std::vector<TElement*> out;
    tree.QueryWindow({100, 100, 300, 150}, out);
    EXPECT_EQ(out, std::vector<TElement*> {piece});  // the cut shape's box shrank
    out.clear();
    tree.QueryWindow({0, 0, 1024, 1024}, out);
    EXPECT_EQ(out.size(), 4u);  // each once
    EXPECT_TRUE(tree.IsComplete());

    // The lower-left quarter splits: the cut shape, no longer over it, stays
    // in the quarter it lies in and the index is still complete.
    TQTree* lowerLeft = tree.Kid(0);
    lowerLeft->SetMaxLeafCount(3);
    tree.Add(Box(50, 400, 60, 410));
    ASSERT_FALSE(lowerLeft->IsLeaf());
    EXPECT_FALSE(cut->IsMyOwner(lowerLeft));
    EXPECT_EQ(cut->GetOwnersCount(), 1);
    EXPECT_TRUE(tree.IsComplete());
    out.clear();
    tree.QueryWindow({0, 0, 1024, 1024}, out);
    EXPECT_EQ(out.size(), 5u);
}

// A map object's line is cut: the map object clones itself for the first
// part, and every leaf that held it files the clone, once per query.
TEST_F(QTreeMessages, TheCloneOfAMapObjectWhoseLineWasCutIsFiled)
{
    TPolyLineCollection layer;
    auto* object = new TGeometryElement();
    auto* line = new TPolyLineElement();
    for (TDoubleCoord p : {TDoubleCoord {100, 100}, {500, 100}, {900, 100}}) line->AddXY(p.X, p.Y);
    line->RecalculateRect();
    object->SetGeometry(line);
    layer.AddElement(object);
    TRectEntityQTree tree;
    tree.SetQWidth(1024);
    tree.SetMaxLeafCount(1);
    tree.Add(Box(10, 10, 20, 20));
    tree.Add(Box(900, 900, 910, 910));
    for (int i = 0; i < 4; ++i) tree.Kid(i)->SetMaxLeafCount(100);
    ASSERT_TRUE(tree.Add(object));
    ASSERT_EQ(object->GetOwnersCount(), 3);  // the layer and the two lower quarters

    // The cutting tool keeps the second part in the line and hands the
    // first one to the line's owners.
    auto* piece = new TPolyLineElement();
    piece->AddXY(100, 100);
    piece->AddXY(300, 100);
    piece->RecalculateRect();
    line->SetCoords({{300, 100}, {900, 100}});
    line->RecalculateRect();
    line->PostMsgToOwners(tm_DivideGeometry, piece, false);
    DrainEngineMessages();

    ASSERT_EQ(layer.Count(), 2);
    auto* clone = dynamic_cast<TGeometryElement*>(layer.Get(1));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetGeometry(), piece);
    EXPECT_TRUE(clone->IsMyOwner(tree.Kid(0)));
    EXPECT_FALSE(clone->IsMyOwner(tree.Kid(1)));  // the first part lies left
    std::vector<TElement*> out;
    tree.QueryWindow({100, 50, 250, 150}, out);
    EXPECT_EQ(out, std::vector<TElement*> {clone});
    out.clear();
    tree.QueryWindow({0, 0, 1024, 1024}, out);
    EXPECT_EQ(AsSet(out).size(), out.size());
    EXPECT_EQ(out.size(), 4u);
    EXPECT_TRUE(tree.IsComplete());
}

TEST_F(QTreeMessages, AMessageToAFreedLeafIsDropped)
{
    TOwnerEntity layer;
    TRectEntity* cut = Box(100, 100, 200, 200);
    layer.AddElement(cut);
    auto tree = std::make_unique<TRectEntityQTree>();
    tree->Extend(cut);
    TRectEntity* piece = Box(100, 100, 150, 150);
    layer.AddElement(piece);
    cut->PostMsgToOwners(tm_DivideGeometry, piece, false);
    tree.reset();
    DrainEngineMessages();
    EXPECT_EQ(piece->GetOwnersCount(), 1);
}

}  // namespace
