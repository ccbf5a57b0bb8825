// The line collector gathers the lines of a tree into its output: through
// nested entities, areas made of lines and their holes, once or as often as
// they are reached, within a level limit that the holes escape.
#include "core/values/values.h"
#include "gis/geometry/multigeometry.h"
#include "gis/tools/lineextractor.h"
#include "gis/tools/tooltest_test.h"

namespace {

// Makes a vertical line from (x, 0) to (x, 10). Nothing owns it yet, so the caller has to add it
// to an entity.
TPolyLineElement* Line(const char* name, double x)
{
    auto* line = new TPolyLineElement();
    line->SetName(name);
    line->AddXY(x, 0);
    line->AddXY(x, 10);
    line->RecalculateRect();
    return line;
}

// Builds the same small tree for each test. L1 hangs in both the root and E, which makes it the
// one line reached twice, and l1 keeps its address so that sharing can be told from copying.
class LineExtractorTest : public ToolsTest {
protected:
    // root: L1, E (L2, L1 again), A of lines L3 and L4 with the hole H of
    // the line L5.
    void SetUp() override
    {
        ToolsTest::SetUp();
        root = std::make_unique<TOwnerEntity>();
        l1 = Line("L1", 1);
        root->AddElement(l1);
        auto* e = new TOwnerEntity();
        root->AddElement(e);
        e->AddElement(Line("L2", 2));
        e->AddElement(l1);
        auto* area = new TPolyLineAreaElement();
        area->AddPolyLine(Line("L3", 3), true);
        area->AddPolyLine(Line("L4", 4), true);
        auto* hole = new TPolyLineAreaElement();
        hole->AddPolyLine(Line("L5", 5), true);
        area->AddHole(hole);
        root->AddElement(area);
    }
    // The names come in the order of the output, so comparing them checks the order of the walk as
    // well as the choice of lines.
    static QStringList Names(TEntity* output)
    {
        QStringList names;
        for (int i = 0; i < output->Count(); ++i) names << output->Get(i)->GetName();
        return names;
    }
    std::unique_ptr<TOwnerEntity> root;
    TPolyLineElement* l1 = nullptr;
};

TEST_F(LineExtractorTest, CollectsTheLinesWithinTheLevelLimitAndTheHolesBeyondIt)
{
    // Without a limit the walk meets L1, then L2 and L1 in E, then the hole's L5 before the area's
    // own L3 and L4. The root is at level 1 and E and A are at level 2, so a limit of 3 cuts
    // nothing off, while a limit of 1 already keeps the walk out of the root.
    const struct {
        int maxLevel;
        bool noDuplicates;
        const char* lines;
    } cases[] = {
        {0, false, "L1 L2 L1 L5 L3 L4"},
        {0, true, "L1 L2 L5 L3 L4"},
        {3, true, "L1 L2 L5 L3 L4"},
        {2, false, "L1 L5"},  // E and A lie at the limit; A's hole is walked
        {1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxLevel);
        TLineExtractor tool;
        tool.SetPropertyStringByName("MaxLevel", QString::number(c.maxLevel));
        tool.SetPropertyBooleanByName("NoDuplicates", c.noDuplicates);
        tool.SetInput(root.get());
        tool.DoIt();
        auto* output = dynamic_cast<TEntity*>(tool.Output());
        ASSERT_NE(output, nullptr);
        // No output was set, so the tool made one itself and must also list it among its elements.
        EXPECT_GE(tool.IndexOf(output), 0);
        EXPECT_EQ(Names(output).join(' '), QString::fromLatin1(c.lines));
    }
}

TEST_F(LineExtractorTest, CopiesAreNewLinesWithTheSameVertices)
{
    TLineExtractor shared;
    shared.SetInput(root.get());
    shared.NoDuplicates = true;
    shared.DoIt();
    auto* sharedOut = dynamic_cast<TEntity*>(shared.Output());
    ASSERT_EQ(sharedOut->Count(), 5);
    // Without CopyLines the output holds the very same line, which gains an owner and stays in the
    // tree.
    EXPECT_EQ(sharedOut->Get(0), l1);
    EXPECT_EQ(l1->GetOwnersCount(), 3);  // root, E and the output

    TLineExtractor copying;
    copying.SetInput(root.get());
    copying.CopyLines = true;
    copying.NoDuplicates = true;
    copying.DoIt();
    auto* copies = dynamic_cast<TEntity*>(copying.Output());
    ASSERT_EQ(copies->Count(), 5);
    auto* copy = dynamic_cast<TPolyLineElement*>(copies->Get(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, l1);
    EXPECT_EQ(copy->ClassType().name, l1->ClassType().name);
    // CopyLine carries over only properties and vertices, so the name must have come through its
    // property loop.
    EXPECT_EQ(copy->GetName(), "L1");
    ASSERT_EQ(copy->CoordsCount(), 2);
    EXPECT_EQ(copy->Coord(1), (TDoubleCoord {1, 10}));
    EXPECT_EQ(Names(copies).join(' '), "L1 L2 L5 L3 L4");
}

// The closed ring has vertices but no lines, so the count stays at the five lines of the fixture.
// IsCompact shows that the walk did not ask for the vertices as elements.
TEST_F(LineExtractorTest, APlainAreaKeepsItsVerticesCompact)
{
    auto* area = new TAreaElement();
    area->SetCoords({{0, 0}, {0, 5}, {5, 5}, {0, 0}});
    root->AddElement(area);
    TLineExtractor tool;
    tool.SetInput(root.get());
    tool.NoDuplicates = true;
    tool.DoIt();
    EXPECT_TRUE(area->IsCompact());
    EXPECT_EQ(dynamic_cast<TEntity*>(tool.Output())->Count(), 5);
}

TEST_F(LineExtractorTest, AnOutputThatIsNoEntityIsReported)
{
    TLineExtractor tool;
    auto* value = new TIntegerElement();
    tool.SetOutput(value);
    tool.SetInput(root.get());
    tool.DoIt();
    // DoIt makes an output only when there is none, so an unsuitable one is reported and left in
    // place, not replaced.
    EXPECT_EQ(tool.Output(), value);
    EXPECT_EQ(Protocol(), QStringList {"ERROR: LineExtractor expected TEntity at output!"});
}

}  // namespace
