// Holes go to the smallest area around them.
#include "gis/topology/areabuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
