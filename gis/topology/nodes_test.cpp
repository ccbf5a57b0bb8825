// The order of line ends around a node and the sums of a face walk.
#include "gis/topology/nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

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
        const double a = BranchAngle(1, dy);
        EXPECT_LT(a, 2 * Pi) << dy;
        EXPECT_GT(a, 2 * Pi - 1e-11) << dy;
    }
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
    std::rotate(idx.begin(), idx.begin() + 3, idx.end());
    std::stable_sort(idx.begin(), idx.end(),
        [&](int a, int b) { return CompareBranchDirections(ordered[a], ordered[b]) < 0; });
    for (size_t i = 0; i < idx.size(); ++i) EXPECT_EQ(idx[i], static_cast<int>(i));
    // Length does not matter, only the direction.
    EXPECT_EQ(CompareBranchDirections({2, 2}, {0.5, 0.5}), 0);
}

TEST(BranchDirection, SkipsRepeatedVerticesAtTheEnd)
{
    const std::vector<TDoubleCoord> line = {{0, 0}, {0, 0}, {3, 4}, {5, 5}, {5, 5}};
    EXPECT_EQ(BranchDirection(line, true), (TDoubleCoord {3, 4}));
    EXPECT_EQ(BranchDirection(line, false), (TDoubleCoord {-2, -1}));
    const std::vector<TDoubleCoord> point = {{1, 1}, {1, 1}};
    EXPECT_EQ(BranchDirection(point, true), (TDoubleCoord {}));
    EXPECT_EQ(BranchDirection(std::span<const TDoubleCoord>(), false), (TDoubleCoord {}));
}

TEST(BranchMeanAngle, WeighsTheFirstHalfOfTheLineByLength)
{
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
    const std::vector<TDoubleCoord> west = {{x, y}, {x, y + 2}, {x + 3, y + 2}};
    const std::vector<TDoubleCoord> east = {{x, y}, {x + 3, y}, {x + 3, y + 2}};
    for (TDoubleCoord origin : {TDoubleCoord {x, y}, TDoubleCoord {x + 1, y + 1}}) {
        const double cw = SubAreaValue(west, true, origin) + SubAreaValue(east, false, origin);
        const double ccw = SubAreaValue(east, true, origin) + SubAreaValue(west, false, origin);
        EXPECT_DOUBLE_EQ(cw, 6);
        EXPECT_DOUBLE_EQ(ccw, -6);
    }
    EXPECT_NEAR(SubAreaValue(west, true) + SubAreaValue(east, false), 6, 1e-3);
    EXPECT_EQ(SubAreaValue(std::span<const TDoubleCoord>(west).first(1), true), 0);
}

}  // namespace
