// Fitting moving lines to fixed lines within the attraction distance, and
// the division of a line that tells its owners of the new piece.
#include "gis/processing/analysis/lines/linejoining.h"

#include "gis/processing/analysis/lines/lines_test.h"

namespace {

class Gravity : public LineLayers {
protected:
    int Run(double gravity, bool gindex = false)
    {
        tool = std::make_unique<TSynchronizeLinesByGravity>();
        tool->SetLines(layer.get());
        tool->SetFixedLines(fixed.get());
        tool->Gravity = gravity;
        tool->GIndexSetting = gindex;
        tool->DoIt();
        DrainEngineMessages();
        return tool->Error;
    }
    void TearDown() override
    {
        tool.reset();
        LineLayers::TearDown();
    }
    std::unique_ptr<TSynchronizeLinesByGravity> tool;
};

TEST_F(Gravity, MissingLayers)
{
    EXPECT_EQ(Run(1), 1);
    Line(layer.get(), {{0, 0}, {1, 0}});
    EXPECT_EQ(Run(1), 2);
    // Positional arguments: the fixed lines, the gravity, the test flag.
    TSynchronizeLinesByGravity t;
    EXPECT_EQ(t.NumberToPropertyName(0), QStringLiteral("FixedLines"));
    EXPECT_EQ(t.NumberToPropertyName(1), QStringLiteral("Gravity"));
    EXPECT_EQ(t.NumberToPropertyName(2), QStringLiteral("Test"));
}

// Both ends of a moving line meet the same fixed line: it takes the fixed
// line's course.
TEST_F(Gravity, ComplementaryLineTakesTheFixedCourse)
{
    TPolyLineElement* f = Line(fixed.get(), {{0, 0}, {50, 0}, {100, 0}});
    TPolyLineElement* m = Line(layer.get(), {{0.4, 0.3}, {50, 0.5}, {99.7, -0.2}});
    ASSERT_EQ(Run(1, true), 0);
    ASSERT_EQ(layer->Count(), 1);
    EXPECT_EQ(Coords(m), Coords(f));
    EXPECT_EQ(Coords(f), (std::vector<TDoubleCoord> {{0, 0}, {50, 0}, {100, 0}}));
    EXPECT_GE(m->GIndex(), 200);
    EXPECT_DOUBLE_EQ(m->MaxX(), 100);
}

// A shorter moving line whose far end lies at a vertex of the fixed line
// takes the fixed line up to that vertex.
TEST_F(Gravity, ShorterLineTakesTheFixedPart)
{
    Line(fixed.get(), {{0, 0}, {50, 0}, {100, 0}});
    Line(fixed.get(), {{50, 0}, {50, 50}});
    TPolyLineElement* m = Line(layer.get(), {{0.3, 0.2}, {25, 0.6}, {50.2, 0.4}});
    ASSERT_EQ(Run(1), 0);
    EXPECT_EQ(Coords(m), (std::vector<TDoubleCoord> {{0, 0}, {50, 0}}));
}

// Lines far apart stay as they were; a line shorter than the gravity keeps
// its free end.
TEST_F(Gravity, FarAndShortLinesStay)
{
    Line(fixed.get(), {{0, 0}, {100, 0}});
    TPolyLineElement* far = Line(layer.get(), {{0, 10}, {100, 10}});
    TPolyLineElement* shortLine = Line(layer.get(), {{200, 0.5}, {200.5, 0.5}});
    Line(fixed.get(), {{200, 0}, {300, 0}});
    ASSERT_EQ(Run(1), 0);
    EXPECT_EQ(Coords(far), (std::vector<TDoubleCoord> {{0, 10}, {100, 10}}));
    EXPECT_EQ(Coords(shortLine), (std::vector<TDoubleCoord> {{200, 0.5}, {200.5, 0.5}}));
}

// The node of most branches is the target unless the nearest node lies
// at less than half its distance.
TEST_F(Gravity, NearestNodeWhenMuchNearer)
{
    struct Case {
        double nearest;
        TDoubleCoord expected;
    } cases[] = {{0.44, {0.44, 0}}, {0.46, {0, -0.9}}};
    for (const Case& c : cases) {
        layer->FreeAll();
        fixed->FreeAll();
        // Fixed: three lines from (0, -0.9), one from (nearest, 0).
        Line(fixed.get(), {{0, -0.9}, {0, -50}});
        Line(fixed.get(), {{0, -0.9}, {50, -0.9}});
        Line(fixed.get(), {{0, -0.9}, {-50, -0.9}});
        Line(fixed.get(), {{c.nearest, 0}, {40, 0}});
        // Moving: two lines from (0, 0).
        TPolyLineElement* a = Line(layer.get(), {{0, 0}, {60, 60}});
        TPolyLineElement* b = Line(layer.get(), {{0, 0}, {-60, 60}});
        ASSERT_EQ(Run(1), 0);
        EXPECT_EQ(a->Coord(0), c.expected) << c.nearest;
        EXPECT_EQ(b->Coord(0), c.expected) << c.nearest;
        tool.reset();
    }
}

// With no attraction only coincident nodes pair up: a moving line whose
// ends lie on a fixed line's ends takes its course.
TEST_F(Gravity, ZeroGravityMatchesCoincidentNodes)
{
    Line(fixed.get(), {{0, 0}, {100, 0}});
    TPolyLineElement* m = Line(layer.get(), {{0, 0}, {50, 1}, {100, 0}});
    TPolyLineElement* off = Line(layer.get(), {{0, 10}, {100, 10}});
    ASSERT_EQ(Run(0), 0);
    EXPECT_EQ(Coords(m), (std::vector<TDoubleCoord> {{0, 0}, {100, 0}}));
    EXPECT_EQ(Coords(off), (std::vector<TDoubleCoord> {{0, 10}, {100, 10}}));
}

TEST_F(Gravity, DividedLineTellsItsOwners)
{
    TOrvikLineElement* e = Orvik(layer.get(), {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, 5);
    auto* line = static_cast<TPolyElement*>(e->GetGeometry());
    TPolyElement* piece = DivideLineAtVertex(line, 2);
    ASSERT_TRUE(piece);
    EXPECT_EQ(Coords(piece), (std::vector<TDoubleCoord> {{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(Coords(line), (std::vector<TDoubleCoord> {{10, 10}, {20, 10}}));
    // The layer took the twin of the Orvik line for the new piece.
    ASSERT_EQ(layer->Count(), 2);
    auto* twin = dynamic_cast<TOrvikLineElement*>(layer->Get(1));
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->GetGeometry(), piece);
    EXPECT_EQ(twin->Druh, 5);
    EXPECT_FALSE(DivideLineAtVertex(line, 0));
    EXPECT_FALSE(DivideLineAtVertex(line, 1));
}

}  // namespace
