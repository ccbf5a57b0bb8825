// Joining lines at nodes of two line ends, plain and Orvik, on small
// layers drawn for each case.
#include "gis/processing/analysis/lines/linejoining.h"

#include "gis/geometry/multigeometry.h"
#include "gis/processing/analysis/lines/lines_test.h"

namespace {

class LineJoining : public LineLayers { };

TEST_F(LineJoining, SimpleLinesMergeAtPseudoNodes)
{
    // A chain of three lines in mixed directions, a T whose centre has three
    // branches, and a ring of one line.
    Line(layer.get(), {{0, 0}, {10, 0}});
    Line(layer.get(), {{20, 5}, {10, 0}});
    Line(layer.get(), {{20, 5}, {30, 5}, {30, 15}});
    Line(layer.get(), {{100, 0}, {110, 0}});
    Line(layer.get(), {{110, 0}, {120, 0}});
    Line(layer.get(), {{110, 0}, {110, 10}});
    TPolyLineElement* ring = Line(layer.get(), {{200, 0}, {210, 0}, {210, 10}, {200, 0}});
    TJoinSimpleLines join;
    join.SetInput(layer.get());
    join.DoIt();
    DrainEngineMessages();
    ASSERT_EQ(layer->Count(), 5);
    // The chain is one line that runs through both former nodes, whichever
    // of its lines survived.
    const std::vector<TDoubleCoord> forward {{0, 0}, {10, 0}, {20, 5}, {30, 5}, {30, 15}};
    const std::vector<TDoubleCoord> backward(forward.rbegin(), forward.rend());
    int chains = 0;
    for (int i = 0; i < layer->Count(); ++i) {
        auto* l = dynamic_cast<TPolyLineElement*>(layer->Get(i));
        ASSERT_TRUE(l);
        const std::vector<TDoubleCoord> c = Coords(l);
        if (c.size() == 5) {
            ++chains;
            EXPECT_TRUE(c == forward || c == backward);
            EXPECT_DOUBLE_EQ(l->MaxY(), 15);
        } else {
            EXPECT_LE(c.size(), 4u);
        }
    }
    EXPECT_EQ(chains, 1);
    EXPECT_EQ(Coords(ring).size(), 4u);
}

class OrvikJoining : public LineLayers {
protected:
    // Two Orvik lines meeting at (10, 0): the first from (0, 0), the second
    // from the node (both begin there when bothBegin).
    std::pair<TOrvikLineElement*, TOrvikLineElement*> Pair(
        bool bothBegin, quint8 p1, quint8 p2, qint16 s1, qint16 s2, qint16 d2 = 1)
    {
        auto* e1 = Orvik(layer.get(),
            bothBegin ? std::vector<TDoubleCoord> {{10, 0}, {0, 0}}
                      : std::vector<TDoubleCoord> {{0, 0}, {10, 0}},
            1, p1, s1);
        auto* e2 = Orvik(layer.get(), {{10, 0}, {20, 0}, {20, 10}}, d2, p2, s2);
        return {e1, e2};
    }
    void Run(TJoinOrvikLines& join)
    {
        join.SetInput(layer.get());
        join.DoIt();
        DrainEngineMessages();
    }
};

TEST_F(OrvikJoining, EqualLinesJoin)
{
    auto [e1, e2] = Pair(false, 2, 2, 0, 0);
    TJoinOrvikLines join;
    Run(join);
    // The first branch of the node (due east) is the second line's: it
    // survives and takes the first one's vertices.
    ASSERT_EQ(layer->Count(), 1);
    EXPECT_EQ(layer->Get(0), e2);
    auto* l = dynamic_cast<TPolyElement*>(e2->GetGeometry());
    ASSERT_TRUE(l);
    EXPECT_EQ(Coords(l), (std::vector<TDoubleCoord> {{0, 0}, {10, 0}, {20, 0}, {20, 10}}));
    (void)e1;
}

TEST_F(OrvikJoining, Rules)
{
    struct Case {
        const char* what;
        bool bothBegin;
        quint8 p1, p2;
        qint16 s1, s2, d2;
        const char* switches;
        int left;      // lines in the layer afterwards
        int survivor;  // 1 or 2, 0 when not joined
    } cases[] = {
        {"accuracy differs", false, 1, 2, 0, 0, 1, "", 2, 0},
        {"accuracy ignored", false, 1, 2, 0, 0, 1, "p", 1, 2},
        {"both with symbols", false, 0, 0, 3, 3, 1, "P", 2, 0},
        {"the first branch's line with a symbol", false, 0, 0, 0, 3, 1, "", 1, 2},
        {"the other line with a symbol", false, 0, 0, 3, 0, 1, "", 1, 1},
        {"kinds differ", false, 0, 0, 0, 0, 2, "", 2, 0},
        {"both begin", true, 0, 0, 0, 0, 1, "", 1, 2},
        {"both begin, same direction", true, 0, 0, 0, 0, 1, "dir", 2, 0},
        {"continuing, same direction", false, 0, 0, 0, 0, 1, "Dir", 1, 2},
    };
    for (const Case& c : cases) {
        layer->FreeAll();
        auto [e1, e2] = Pair(c.bothBegin, c.p1, c.p2, c.s1, c.s2, c.d2);
        TJoinOrvikLines join;
        if (*c.switches)
            join.SetPropertyStringByName(QStringLiteral("NextSwitch"), QString::fromUtf8(c.switches));
        Run(join);
        EXPECT_EQ(layer->Count(), c.left) << c.what;
        if (c.survivor == 0) continue;
        TOrvikLineElement* kept = c.survivor == 1 ? e1 : e2;
        ASSERT_EQ(layer->Get(0), kept) << c.what;
        auto* l = dynamic_cast<TPolyElement*>(kept->GetGeometry());
        ASSERT_TRUE(l) << c.what;
        EXPECT_EQ(l->CoordsCount(), 4) << c.what;
    }
}

// A line of the reference layer takes part in the topology but is not
// merged.
TEST_F(OrvikJoining, ReferenceLinesStay)
{
    Orvik(layer.get(), {{0, 0}, {10, 0}}, 1);
    TPolyLineCollection ref;
    Orvik(&ref, {{10, 0}, {20, 0}}, 1);
    TJoinOrvikLines join;
    join.SetRefLines(&ref);
    Run(join);
    EXPECT_EQ(layer->Count(), 1);
    EXPECT_EQ(ref.Count(), 1);
    EXPECT_EQ(join.Lines()->Count(), 2);
}

}  // namespace
