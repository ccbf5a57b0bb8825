// The default label point lies inside the area, on the widest inside
// stretch when the rectangle's centre is not inside; an installed placer
// replaces it, and one that raises gives the centre.
#include "gis/geometry/labelplacer.h"

#include "gis/geometry/ringcross.h"
#include "platform/errors/exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ring = std::vector<TDoubleCoord>;

bool InsideArea(const Ring& outer, const std::vector<Ring>& holes, TDoubleCoord p)
{
    if (!CoordIsInsideRing(outer, p)) return false;
    for (const Ring& h : holes)
        if (CoordIsInsideRing(h, p)) return false;
    return true;
}

TEST(AreaLabel, DefaultPointLiesOnTheWidestInsideStretch)
{
    struct Case {
        const char* what;
        Ring outer;
        std::vector<Ring> holes;
        // The expected X (NaN: only inside), and the band the Y must lie in.
        double x, minY, maxY;
    };
    const Case cases[] = {
        {"square: the centre", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, 5, 5, 5},
        // A U whose notch holds the centre: the full width 0..10 is below
        // the notch's floor at y = 2.
        {"U", {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {3, 2}, {3, 10}, {0, 10}}, {}, 5, 0, 2},
        // A hole around the centre: the widest stretches pass beside it.
        {"hole at the centre", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, 5, 0,
            10},
        // The centre (5, 5) on the hole's edge is not inside the area; the
        // first full-width line below the hole wins.
        {"centre on a hole's edge", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{5, 2}, {8, 2}, {8, 8}, {5, 8}}},
            5, 0, 2},
        // An L: the bottom arm 0..30 wide is the widest; the centre (15, 15)
        // lies outside.
        {"L", {{0, 0}, {30, 0}, {30, 5}, {5, 5}, {5, 30}, {0, 30}}, {}, 15, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::span<const TDoubleCoord>> holes(c.holes.begin(), c.holes.end());
        const TAreaRings rings {c.outer, holes};
        const TDoubleCoord p = PlaceAreaLabel(rings);
        EXPECT_TRUE(InsideArea(c.outer, c.holes, p)) << p.X << "," << p.Y;
        for (const Ring& h : c.holes) EXPECT_FALSE(CoordIsInsideRing(h, p));
        EXPECT_NEAR(p.X, c.x, 1e-9);
        EXPECT_GE(p.Y, c.minY);
        EXPECT_LE(p.Y, c.maxY);
    }
    // No area: the centre, or the origin for no vertices at all.
    const Ring two = {{0, 0}, {4, 2}};
    EXPECT_EQ(PlaceAreaLabel({two, {}}), (TDoubleCoord {2, 1}));
    EXPECT_EQ(PlaceAreaLabel({}), (TDoubleCoord {0, 0}));
}

TDoubleCoord Corner(const TAreaRings& rings) { return rings.Outer.front(); }

TDoubleCoord Failing(const TAreaRings&) { throw Exception("no place"); }

TEST(AreaLabel, AnInstalledPlacerReplacesTheDefault)
{
    const Ring u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 2}, {3, 2}, {3, 10}, {0, 10}};
    const TAreaRings rings {u, {}};
    SetAreaLabelPlacer(&Corner);
    EXPECT_EQ(PlaceAreaLabel(rings), (TDoubleCoord {0, 0}));
    // A placer that raises leaves the rectangle's centre, even outside.
    SetAreaLabelPlacer(&Failing);
    EXPECT_EQ(PlaceAreaLabel(rings), (TDoubleCoord {5, 5}));
    SetAreaLabelPlacer(nullptr);
    EXPECT_EQ(AreaLabelPlacer(), &DefaultAreaLabelPoint);
    EXPECT_TRUE(CoordIsInsideRing(u, PlaceAreaLabel(rings)));
}

}  // namespace
