// Holes go to the smallest area around them.
#include "gis/topology/areabuild.h"

#include "core/model/messages.h"
#include "core/tools/tool.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using TRing = std::vector<TDoubleCoord>;

TRing Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

TEST(RectGrid, FindsWhatAScanOfAllRectanglesFinds)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-1000, 1000), size(0, 300);
    std::vector<TDoubleRect> rects;
    for (int k = 0; k < 500; ++k) {
        const double x = at(rng), y = at(rng);
        rects.push_back({x, y, x + size(rng), y + (k % 50 == 0 ? 2000 : size(rng))});
    }
    rects.push_back({1, 1, 0, 0});  // empty: never found
    rects.push_back({5, 5, 5, 5});  // a point
    const TRectGrid grid(rects);
    std::vector<TDoubleCoord> points
        = {{5, 5}, {rects[0].MinX, rects[0].MinY}, {rects[3].MaxX, rects[3].MaxY}};
    for (int k = 0; k < 2000; ++k) points.push_back({at(rng) * 1.2, at(rng) * 1.2});
    std::vector<int> found;
    for (TDoubleCoord p : points) {
        std::vector<int> expected;
        for (int k = 0; k < static_cast<int>(rects.size()); ++k) {
            const TDoubleRect& r = rects[k];
            if (p.X >= r.MinX && p.X <= r.MaxX && p.Y >= r.MinY && p.Y <= r.MaxY) expected.push_back(k);
        }
        grid.At(p, found);
        ASSERT_EQ(found, expected) << p.X << ", " << p.Y;
    }
    EXPECT_TRUE((grid.At({5, 5}, found), !found.empty()));
    const TRectGrid none {std::span<const TDoubleRect>()};
    none.At({0, 0}, found);
    EXPECT_TRUE(found.empty());
}

TEST(PointInRing, TellsInsideOutsideAndBoundary)
{
    const TRing notch = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 0}};
    struct Case {
        TDoubleCoord p;
        int where;
    } cases[] = {
        {{1, 1}, 1},
        {{5, 3}, -1},  // in the notch
        {{5, 8}, 1},
        {{0, 5}, 0},
        {{4, 3}, 0},
        {{10, 10}, 0},
        {{11, 5}, -1},
        {{-1e-3, 5}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInRing(notch, c.p, 1e-9), c.where) << c.p.X << ", " << c.p.Y;
}

struct TLayer {
    std::vector<TRing> rings;
    std::vector<THoleCandidate> areas;
    void Add(TRing ring, bool hole)
    {
        rings.push_back(std::move(ring));
        areas.emplace_back();
        areas.back().IsHole = hole;
    }
    // Fills in rings, absolute areas and rectangles once all rings are in.
    std::vector<int> Attach()
    {
        for (size_t k = 0; k < rings.size(); ++k) {
            const TRing& r = rings[k];
            double sum = 0;
            TDoubleRect rect {r[0].X, r[0].Y, r[0].X, r[0].Y};
            for (size_t i = 0; i < r.size(); ++i) {
                const TDoubleCoord a = r[i];
                const TDoubleCoord b = r[(i + 1) % r.size()];
                sum += (b.X - a.X) * (b.Y + a.Y) / 2;
                rect = {std::min(rect.MinX, a.X), std::min(rect.MinY, a.Y), std::max(rect.MaxX, a.X),
                    std::max(rect.MaxY, a.Y)};
            }
            areas[k].Ring = rings[k];
            areas[k].Area = std::abs(sum);
            areas[k].Rect = rect;
        }
        return AttachHoles(areas);
    }
};

TEST(AttachHoles, HoleGoesToTheSmallestAreaAroundIt)
{
    TLayer l;
    l.Add(Box(0, 0, 100, 100), false);  // 0
    l.Add(Box(0, 0, 100, 100), true);   // 1: the outline of 0
    l.Add(Box(10, 10, 60, 60), false);  // 2
    l.Add(Box(10, 10, 60, 60), true);   // 3: goes to 0
    l.Add(Box(20, 20, 30, 30), false);  // 4
    l.Add(Box(20, 20, 30, 30), true);   // 5: goes to 2, not 0
    l.Add(Box(200, 0, 210, 10), true);  // 6: held by nothing
    l.Add(Box(21, 21, 22, 22), true);   // 7: goes to 4
    EXPECT_EQ(l.Attach(), (std::vector<int> {-1, -1, -1, 0, -1, 2, -1, 4}));
}

TEST(AttachHoles, HoleSharingABoundaryLineWithItsAreaIsAttached)
{
    // An island whose west side runs along the west side of the square it
    // lies in, and one that touches it only at a corner; both sit in a
    // larger square too.
    TLayer l;
    l.Add(Box(-50, -50, 150, 150), false);                           // 0
    l.Add(Box(0, 0, 100, 100), false);                               // 1
    l.Add(Box(0, 40, 20, 60), true);                                 // 2: shares (0,40)-(0,60) with 1
    l.Add({{100, 100}, {90, 95}, {95, 90}}, true);                   // 3: touches 1 at its corner
    l.Add({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, 0}}, true);  // 4: 1's own outline
    EXPECT_EQ(l.Attach(), (std::vector<int> {-1, -1, 1, 1, 0}));
}

}  // namespace

// ---------------------------------------------------------------- the tools

namespace {

// A layer of lines that frees them (and whatever areas the test keeps).
struct TLines {
    std::unique_ptr<TPolyLineString> layer {new TPolyLineString()};
    TPolyLineElement* Line(std::vector<TDoubleCoord> coords)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(coords));
        l->RecalculateRect();
        layer->AddAndUpdateRect(l);
        return l;
    }
    void Box(double x0, double y0, double x1, double y1)
    {
        Line({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
    }
};

std::vector<TAreaElement*> AreasOf(TElement* out)
{
    std::vector<TAreaElement*> v;
    auto* s = dynamic_cast<TEntity*>(out);
    for (int k = 0; s && k < s->Count(); ++k) v.push_back(dynamic_cast<TAreaElement*>(s->Get(k)));
    return v;
}

int HoleCount(TAreaElement* a) { return a->Holes() ? a->Holes()->Count() : 0; }

TEST(AreasFromClearLines, BuildsEveryFaceWithItsHolesAndLabel)
{
    TLines t;
    const double x = -734000, y = -1123000;
    // Two squares side by side sharing the line x + 10.
    t.Line({{x + 10, y}, {x, y}, {x, y + 10}, {x + 10, y + 10}});
    t.Line({{x + 10, y + 10}, {x + 10, y}});
    t.Line({{x + 10, y}, {x + 20, y}, {x + 20, y + 10}, {x + 10, y + 10}});
    // In the left one a ring with a smaller ring inside; a dangle hangs
    // off the larger ring, and a lone line lies in the right square.
    t.Box(x + 2, y + 2, x + 8, y + 8);
    t.Box(x + 4, y + 4, x + 6, y + 6);
    t.Line({{x + 8, y + 5}, {x + 9, y + 5}, {x + 9, y + 6}});
    t.Line({{x + 12, y + 2}, {x + 18, y + 8}});
    std::unique_ptr<TAreasFromClearLines> tool(new TAreasFromClearLines());
    tool->SetInput(t.layer.get());
    tool->DoIt();
    std::unique_ptr<TElement> out(tool->Output());
    ASSERT_TRUE(dynamic_cast<TAreaString*>(out.get()));
    const auto areas = AreasOf(out.get());
    ASSERT_EQ(areas.size(), 4u);
    // Smallest first: the inner ring, the ring less it, the squares.
    const double expected[] = {4, 36 - 4, 100, 100 - 36};
    std::vector<double> got;
    for (TAreaElement* a : areas) got.push_back(a->Area());
    std::vector<double> want(std::begin(expected), std::end(expected));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << k;
    for (TAreaElement* a : areas) {
        EXPECT_FALSE(a->IsHole());
        EXPECT_EQ(a->GetFixedArea(), 0);
        EXPECT_TRUE(a->XYIsInside(a->AbsRefX(), a->AbsRefY())) << a->Area();
        // No area runs along the dangle or the lone line.
        for (int k = 0; k < a->Count(); ++k) {
            auto* line = dynamic_cast<TPolyLineElement*>(a->Get(k));
            ASSERT_TRUE(line);
            EXPECT_NE(line, t.layer->Get(5));
            EXPECT_NE(line, t.layer->Get(6));
        }
    }
    // Each ring's outside is a hole of the face around it, not of itself.
    auto byArea = [&](double area) {
        for (TAreaElement* a : areas)
            if (std::abs(a->Area() - area) < 1e-6) return a;
        return static_cast<TAreaElement*>(nullptr);
    };
    ASSERT_TRUE(byArea(64) && byArea(32) && byArea(4) && byArea(100));
    EXPECT_EQ(HoleCount(byArea(64)), 1);
    EXPECT_EQ(HoleCount(byArea(32)), 1);
    EXPECT_EQ(HoleCount(byArea(4)), 0);
    EXPECT_EQ(HoleCount(byArea(100)), 0);
    // The shared line borders both squares.
    auto* shared = t.layer->Get(1);
    int owners = 0;
    for (TAreaElement* a : areas) owners += a->IndexOf(shared) >= 0;
    EXPECT_EQ(owners, 2);
    out.reset();
}

// A polyline-area over the given lines, each walked from its begin.
TPolyLineAreaElement* AreaOver(std::initializer_list<TPolyLineElement*> lines, bool hole, double fixedArea)
{
    auto* a = new TPolyLineAreaElement();
    int k = 0;
    for (TPolyLineElement* l : lines) {
        a->SetOrigin(k++, true);
        a->AddAndUpdateRect(l);
    }
    a->SetIsHole(hole);
    a->SetFixedArea(fixedArea);
    return a;
}

TEST(SubAreasLinear, HoleSharingABoundaryLineGoesToTheSmallestAreaAroundIt)
{
    // Area A: a 10 × 10 square whose west side is cut at y 4 and 6. Hole H
    // runs along A's west side between those cuts (the same line object)
    // and round a 2 × 2 square into A. H is also inside the larger B.
    TLines t;
    auto* w1 = t.Line({{0, 0}, {0, 4}});
    auto* w2 = t.Line({{0, 4}, {0, 6}});
    auto* w3 = t.Line({{0, 6}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    auto* h1 = t.Line({{0, 6}, {2, 6}, {2, 4}, {0, 4}});
    auto* b = t.Line({{-20, -20}, {-20, 30}, {30, 30}, {30, -20}, {-20, -20}});
    std::unique_ptr<TAreaString> areas(new TAreaString());
    TPolyLineAreaElement* outer = AreaOver({b}, false, 2500);
    TPolyLineAreaElement* a = AreaOver({w1, w2, w3}, false, 100);
    TPolyLineAreaElement* hole = AreaOver({w2, h1}, true, 4);
    TPolyLineAreaElement* outline = AreaOver({w1, w2, w3}, true, 100);  // A's own outside
    for (auto* e : {outer, a, hole, outline}) areas->AddAndUpdateRect(e);
    std::unique_ptr<TSubAreasLinear> tool(new TSubAreasLinear());
    tool->SetInput(areas.get());
    tool->DoIt();
    std::unique_ptr<TElement> out(tool->Output());
    const auto result = AreasOf(out.get());
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], a);  // smaller first
    EXPECT_EQ(result[1], outer);
    ASSERT_EQ(HoleCount(a), 1);
    EXPECT_EQ(a->Holes()->Get(0), hole);
    ASSERT_EQ(HoleCount(outer), 1);
    EXPECT_EQ(outer->Holes()->Get(0), outline);
    EXPECT_EQ(a->GetFixedArea(), 0);
    EXPECT_TRUE(hole->IsDone());
    out.reset();
    areas.reset();
}

TEST(SortAreasByAbsWholeArea, ComparesTheSizeOfTheFixedArea)
{
    std::unique_ptr<TAreaElement> small(new TAreaElement()), large(new TAreaElement());
    small->SetFixedArea(-3);
    large->SetFixedArea(5);
    TSortAreasByAbsWholeArea sort;
    EXPECT_EQ(sort.CompareElements(small.get(), large.get()), -1);
    EXPECT_EQ(sort.CompareElements(large.get(), small.get()), 1);
    large->SetFixedArea(-3);
    EXPECT_EQ(sort.CompareElements(small.get(), large.get()), 0);
}

TEST(ClearLines, SnapDistanceIsPositiveAndSelfTestOn)
{
    std::unique_ptr<TClearLines> t(new TClearLines());
    EXPECT_TRUE(t->SelfTest);
    for (double v : {0.0, -1.0}) {
        t->SetPropertyFloatByName("SnapDistance", v);
        EXPECT_EQ(t->GetPropertyFloatByName("SnapDistance"), 0.01) << v;
    }
    t->SetPropertyFloatByName("SnapDistance", 0.5);
    EXPECT_EQ(t->SnapDistance(), 0.5);
}

TEST(CreateAreasFromLinesTool, JoinsCrossingLinesAndBuildsTheirFaces)
{
    // A square drawn as one closed line and a line across it: once joined,
    // the square has two halves.
    TLines t;
    t.Box(0, 0, 10, 10);
    t.Line({{5, -3}, {5, 13}});
    // Like the world: the receiver handles the message, then it is freed.
    SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
        if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
        TKavraMessage* m = w.lParam;
        if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
        delete m;
    });
    struct TUnhook {
        ~TUnhook() { SetApplicationMessageHook(nullptr); }
    } unhook;
    std::unique_ptr<TCreateAreasFromLinesTool> tool(new TCreateAreasFromLinesTool());
    ASSERT_EQ(tool->ToolCount(), 2);
    EXPECT_TRUE(dynamic_cast<TClearLines*>(tool->Tool(0)));
    EXPECT_TRUE(dynamic_cast<TAreasFromClearLines*>(tool->Tool(1)));
    tool->SetInput(t.layer.get());
    tool->DoIt();
    std::unique_ptr<TElement> out(tool->Output());
    const auto areas = AreasOf(out.get());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0]->Area(), 50, 1e-9);
    EXPECT_NEAR(areas[1]->Area(), 50, 1e-9);
    EXPECT_EQ(tool->Tool(0)->Output(), t.layer.get());
    out.reset();
}

}  // namespace

namespace {

// The edges of a grid of jittered cells over the rectangle at origin, each
// edge a line of five vertices wiggled across it (straight along the
// outline); the corners go to corners.
void GridLines(TLines& t, int nx, int ny, double cell, TDoubleCoord origin, unsigned seed,
    std::vector<TDoubleCoord>& corners)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<TDoubleCoord> p(size_t((nx + 1) * (ny + 1)));
    auto at = [&](int i, int j) -> TDoubleCoord& { return p[size_t(i * (ny + 1) + j)]; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            at(i, j) = {origin.X + cell * i + (inner ? jitter(rng) * cell : 0),
                origin.Y + cell * j + (inner ? jitter(rng) * cell : 0)};
        }
    auto edge = [&](TDoubleCoord a, TDoubleCoord b, bool outline) {
        std::vector<TDoubleCoord> c {a};
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        for (int k = 1; k <= 3; ++k) {
            const double f = k / 4.0, s = outline ? 0 : jitter(rng) * 0.1;
            c.push_back({a.X + dx * f - dy * s, a.Y + dy * f + dx * s});
        }
        c.push_back(b);
        t.Line(c);
    };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j) edge(at(i, j), at(i + 1, j), j == 0 || j == ny);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j) edge(at(i, j), at(i, j + 1), i == 0 || i == nx);
    corners.insert(corners.end(), p.begin(), p.end());
}

// Runs the tool on the lines as the world would, handling its messages.
std::vector<TAreaElement*> JoinAndBuild(TLines& t, std::unique_ptr<TElement>& out, bool hook = true)
{
    if (hook)
        SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
    struct TUnhook {
        ~TUnhook() { SetApplicationMessageHook(nullptr); }
    } unhook;
    std::unique_ptr<TCreateAreasFromLinesTool> tool(new TCreateAreasFromLinesTool());
    tool->SetInput(t.layer.get());
    tool->DoIt();
    out.reset(tool->Output());
    return AreasOf(out.get());
}

// Lines of several vertices between nodes where four lines meet: every edge
// stays a line between its two corners and every cell is an area.
TEST(CreateAreasFromLinesTool, KeepsEveryEdgeOfAGridWhoseEdgesHaveInnerVertices)
{
    const int nx = 5, ny = 4;
    const double cell = 100;
    TLines t;
    std::vector<TDoubleCoord> p;
    GridLines(t, nx, ny, cell, {0, 0}, 3, p);
    const int edges = t.layer->Count();
    std::unique_ptr<TElement> out;
    const auto areas = JoinAndBuild(t, out);
    ASSERT_EQ(t.layer->Count(), edges);
    std::set<std::pair<size_t, size_t>> seen;
    for (int k = 0; k < t.layer->Count(); ++k) {
        auto* l = dynamic_cast<TPolyLineElement*>(t.layer->Get(k));
        ASSERT_TRUE(l);
        const auto v = l->CoordsView();
        ASSERT_EQ(v.size(), 5u) << k;
        const auto c0 = std::find(p.begin(), p.end(), v.front()),
                   c1 = std::find(p.begin(), p.end(), v.back());
        ASSERT_TRUE(c0 != p.end() && c1 != p.end()) << k;
        EXPECT_TRUE(seen.insert(std::minmax(size_t(c0 - p.begin()), size_t(c1 - p.begin()))).second) << k;
    }
    ASSERT_EQ(areas.size(), size_t(nx * ny));
    double sum = 0;
    for (TAreaElement* a : areas) sum += a->Area();
    EXPECT_NEAR(sum, nx * ny * cell * cell, 1e-6);
}

// Two such grids over each other, cut where they cross: the faces cover
// the union of both rectangles, none of them larger than a cell; also in a
// program with no application to carry engine messages, where the layer
// still gets the pieces of every cut line.
TEST(CreateAreasFromLinesTool, CrossingGridsWhoseEdgesHaveInnerVerticesCoverTheirUnion)
{
    for (bool hook : {true, false}) {
        TLines t;
        std::vector<TDoubleCoord> corners;
        GridLines(t, 5, 4, 100, {0, 0}, 3, corners);
        GridLines(t, 6, 5, 70, {13, 7}, 5, corners);
        const int edges = t.layer->Count();
        std::unique_ptr<TElement> out;
        const auto areas = JoinAndBuild(t, out, hook);
        EXPECT_GT(t.layer->Count(), edges) << hook;
        // 500 x 400, and 420 x 350 at (13, 7) inside it.
        double sum = 0;
        for (TAreaElement* a : areas) {
            sum += a->Area();
            EXPECT_LT(a->Area(), 1.7 * 100 * 100) << hook;
        }
        EXPECT_NEAR(sum, 500.0 * 400, 1e-3) << hook;
        EXPECT_GT(areas.size(), size_t(5 * 4 + 6 * 5)) << hook;
    }
}

TEST(AttachHolesInQTree, HoleGoesToTheSmallestAreaAroundItAlsoWhenTheyShareALine)
{
    TLines t;
    auto* w1 = t.Line({{0, 0}, {0, 4}});
    auto* w2 = t.Line({{0, 4}, {0, 6}});
    auto* w3 = t.Line({{0, 6}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    auto* h1 = t.Line({{0, 6}, {2, 6}, {2, 4}, {0, 4}});
    auto* b = t.Line({{-20, -20}, {-20, 30}, {30, 30}, {30, -20}, {-20, -20}});
    auto* island = t.Line({{20, 20}, {20, 22}, {22, 22}, {22, 20}, {20, 20}});
    std::unique_ptr<TAreaString> keep(new TAreaString());
    TPolyLineAreaElement* outer = AreaOver({b}, false, 2500);
    TPolyLineAreaElement* a = AreaOver({w1, w2, w3}, false, 100);
    TPolyLineAreaElement* hole = AreaOver({w2, h1}, true, 4);
    TPolyLineAreaElement* outline = AreaOver({w1, w2, w3}, true, 100);
    TPolyLineAreaElement* far = AreaOver({island}, true, 4);
    std::unique_ptr<TRectEntityQTree> tree(new TRectEntityQTree());
    for (auto* e : {outer, a, hole, outline, far}) {
        e->SetIsDone(false);
        keep->AddElement(e);
        ASSERT_TRUE(tree->Extend(e));
    }
    EXPECT_EQ(AttachHolesInQTree(tree.get()), 3);
    ASSERT_EQ(HoleCount(a), 1);
    EXPECT_EQ(a->Holes()->Get(0), hole);
    ASSERT_EQ(HoleCount(outer), 2);
    EXPECT_TRUE(hole->IsDone());
    EXPECT_TRUE(outline->IsDone());
    // Done holes are not looked at again.
    EXPECT_EQ(AttachHolesInQTree(tree.get()), 0);
    tree.reset();
    keep.reset();
}

TEST(SubAreaMakerInQTree, AttachesTheHolesOfTheAreaQuadtreeInPlace)
{
    // A 10 × 10 area holding a 2 × 2 hole that touches its west side along
    // a shared line, inside a larger area; an island far off in the larger.
    TLines t;
    auto* w1 = t.Line({{0, 0}, {0, 4}});
    auto* w2 = t.Line({{0, 4}, {0, 6}});
    auto* w3 = t.Line({{0, 6}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    auto* h1 = t.Line({{0, 6}, {2, 6}, {2, 4}, {0, 4}});
    auto* b = t.Line({{-20, -20}, {-20, 30}, {30, 30}, {30, -20}, {-20, -20}});
    std::unique_ptr<TAreaString> keep(new TAreaString());
    TPolyLineAreaElement* outer = AreaOver({b}, false, 2500);
    TPolyLineAreaElement* a = AreaOver({w1, w2, w3}, false, 100);
    TPolyLineAreaElement* hole = AreaOver({w2, h1}, true, 4);
    TPolyLineAreaElement* outline = AreaOver({w1, w2, w3}, true, 100);
    std::unique_ptr<TRectEntityQTree> tree(new TRectEntityQTree());
    for (auto* e : {outer, a, hole, outline}) {
        keep->AddElement(e);
        ASSERT_TRUE(tree->Extend(e));
    }
    hole->SetIsDone(true);  // marks from before are cleared first
    std::unique_ptr<TSubAreaMakerInQTree> tool(new TSubAreaMakerInQTree());
    tool->SetInput(tree.get());
    tool->DoIt();
    EXPECT_EQ(tool->AreaQTree(), tree.get());
    ASSERT_EQ(HoleCount(a), 1);
    EXPECT_EQ(a->Holes()->Get(0), hole);
    ASSERT_EQ(HoleCount(outer), 1);
    EXPECT_EQ(outer->Holes()->Get(0), outline);
    tree.reset();
    keep.reset();
}

}  // namespace

namespace {

TEST(AreasFromClearLines, ShowsItsStepsFromTheHundredAndFirstChild)
{
    int starts = 0;
    QStringList texts;
    std::vector<int> positions;
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
        TKavraMessage* m = w.lParam;
        if (m->Message == tm_StartProgress) ++starts;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m); t && m->Message == tm_ProgressText)
            texts << t->Text;
        if (auto* p = dynamic_cast<TProgressMessage*>(m); p && m->Message == tm_Progress)
            positions.push_back(p->Progress);
        if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
        delete m;
    });
    struct TUnhook {
        ~TUnhook() { SetApplicationMessageHook(nullptr); }
    } unhook;
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        starts = 0;
        texts.clear();
        positions.clear();
        TLines t;
        for (int k = 0; k < n; ++k) t.Box(20.0 * k, 0, 20.0 * k + 10, 10);
        std::unique_ptr<TAreasFromClearLines> tool(new TAreasFromClearLines());
        tool->SetInput(t.layer.get());
        tool->DoIt();
        DrainEngineMessages();
        std::unique_ptr<TElement> out(tool->Output());
        EXPECT_EQ(AreasOf(out.get()).size(), static_cast<size_t>(n));
        EXPECT_FALSE(tool->InProgress());
        if (n == 100) {
            EXPECT_EQ(starts, 0);
            EXPECT_TRUE(texts.isEmpty());
            continue;
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(texts,
            QStringList({QString::fromUtf8("Načítání linií do QTREE"),
                QString::fromUtf8("Vytváření uzlů v QTREE"), QString::fromUtf8("Zapojování uzlů v QTree"),
                QString::fromUtf8("Rušení QTree vazeb na linie"), QString::fromUtf8("Tvorba ploch v QTree"),
                QString::fromUtf8("Tvorba Enkláv v QTree"), QString::fromUtf8("Tvorba popisových bodů ploch"),
                QString::fromUtf8("OK.")}));
        EXPECT_EQ(positions, (std::vector<int> {1, 2, 3, 4, 5, 6, 7}));
        out.reset();
    }
}

}  // namespace
