// The line-end cells file each line under the cells of its two ends, cut a
// full cell into four at its centre and never lose an end.
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/geomstrings.h"
#include "gis/index/registration.h"
#include "gis/index/spacecell.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

namespace {

TPolyLineElement* Line(std::initializer_list<TDoubleCoord> points)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& p : points) line->AddXY(p.X, p.Y);
    line->RecalculateRect();
    return line;
}

std::unique_ptr<TSpaceLineBegEndCell> Cell(double x0, double y0, double x1, double y1)
{
    RegisterIndexClasses();
    auto cell = std::make_unique<TSpaceLineBegEndCell>();
    cell->SetByDoubleRect({x0, y0, x1, y1});
    return cell;
}

// Every line filed under the leaf cells, with the list it is in.
void Leaves(TSpaceLineBegEndCell* cell, int& begins, int& ends, int& leaves)
{
    if (cell->Last()) {
        ++leaves;
        begins += cell->LineBegins() ? cell->LineBegins()->Count() : 0;
        ends += cell->LineEnds() ? cell->LineEnds()->Count() : 0;
        return;
    }
    for (TSpaceLineBegEndCell* kid :
        {cell->LeftBottom(), cell->LeftUpper(), cell->RightBottom(), cell->RightUpper()})
        Leaves(kid, begins, ends, leaves);
}

TEST(SpaceLineBegEndCell, The257thEndDividesTheCellAndTheCentreGoesRightAndUp)
{
    auto cell = Cell(0, 0, 100, 100);
    TOwnerEntity layer;
    for (int i = 0; i < 128; ++i) {
        TPolyLineElement* line = Line({{10 + i * 0.1, 10}, {20, 60 + i * 0.1}});
        layer.AddElement(line);
        cell->AddLine(line, true);
        cell->AddLine(line, false);
    }
    EXPECT_TRUE(cell->Last());
    EXPECT_EQ(cell->GetCount(), 256);
    EXPECT_EQ(cell->LineBegins()->GetName(), QStringLiteral("BEGINS"));
    EXPECT_EQ(cell->LineEnds()->GetName(), QStringLiteral("ENDS"));
    // The list's rectangle grows by the lines it takes.
    EXPECT_EQ(cell->LineBegins()->DoubleRect().MaxY, 60 + 127 * 0.1);

    TPolyLineElement* centre = Line({{50, 50}, {99, 99}});
    layer.AddElement(centre);
    cell->AddLine(centre, true);
    EXPECT_FALSE(cell->Last());
    EXPECT_FALSE(cell->GetPropertyBooleanByName("Last"));
    EXPECT_EQ(cell->HX, 50);
    EXPECT_EQ(cell->HY, 50);
    EXPECT_EQ(cell->LineBegins(), nullptr);
    EXPECT_EQ(cell->GetCount(), 257);
    EXPECT_EQ(cell->GetPropertyIntByName("Count"), 257);
    // The children in the order left-bottom, left-upper, right-bottom,
    // right-upper, named as the users know them.
    ASSERT_EQ(cell->Count(), 4);
    EXPECT_EQ(cell->Get(0)->GetName(), QStringLiteral("LEVY DOLNI"));
    EXPECT_EQ(cell->Get(1)->GetName(), QStringLiteral("LEVY HORNI"));
    EXPECT_EQ(cell->Get(2)->GetName(), QStringLiteral("PRAVY DOLNI"));
    EXPECT_EQ(cell->Get(3)->GetName(), QStringLiteral("PRAVY HORNI"));
    EXPECT_EQ(cell->RightUpper()->DoubleRect(), (TDoubleRect {50, 50, 100, 100}));
    ASSERT_NE(cell->RightUpper()->LineBegins(), nullptr);
    EXPECT_EQ(cell->RightUpper()->LineBegins()->Get(0), centre);
    EXPECT_EQ(cell->LeftBottom()->GetCount(), 128);  // the begins
    EXPECT_EQ(cell->LeftUpper()->GetCount(), 128);   // the ends
    // The lines are shared, not taken: the layer still holds every one.
    EXPECT_EQ(centre->GetOwnersCount(), 2);
    cell.reset();
    EXPECT_EQ(layer.Count(), 129);
    EXPECT_EQ(centre->GetOwnersCount(), 1);
}

TEST(SpaceLineBegEndCell, AClosedLineIsFiledUnderBothListsOfOneCell)
{
    auto cell = Cell(0, 0, 100, 100);
    TPolyLineElement* ring = Line({{5, 5}, {50, 5}, {50, 50}, {5, 5}});
    cell->AddLine(ring, true);
    cell->AddLine(ring, false);
    ASSERT_NE(cell->LineBegins(), nullptr);
    ASSERT_NE(cell->LineEnds(), nullptr);
    EXPECT_EQ(cell->LineBegins()->Get(0), ring);
    EXPECT_EQ(cell->LineEnds()->Get(0), ring);
    EXPECT_EQ(cell->GetCount(), 2);
    // Held by the two lists alone: freed with the index (LSan tells).
}

// Ends far outside the cell on one side, and ends all in one point: the
// cells divide a bounded number of times and every end stays filed.
TEST(SpaceLineBegEndCell, EndsThatNoDivisionSeparatesAreAllKept)
{
    struct Case {
        const char* what;
        TDoubleCoord begin;
    };
    const Case cases[] = {
        {"one point", {30, 30}},
        {"far outside", {-5000, 7000}},
        {"on the corner", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = Cell(0, 0, 100, 100);
        for (int i = 0; i < 600; ++i) cell->AddLine(Line({c.begin, {60, 60 + i * 0.01}}), true);
        EXPECT_EQ(cell->GetCount(), 600);
        int begins = 0, ends = 0, leaves = 0;
        Leaves(cell.get(), begins, ends, leaves);
        EXPECT_EQ(begins, 600);
        EXPECT_EQ(ends, 0);
        EXPECT_LE(leaves, 4 * TSpaceLineBegEndCell::kMaxDepth);
        EXPECT_EQ(cell->MissingCount(), 0);
    }
}

// A divided index comes back from its model file with its cells, lists and
// centres, and goes on filing ends where it left off.
TEST(SpaceLineBegEndCell, AModelFileGivesBackTheCells)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cells.kvr"));
    {
        auto cell = Cell(0, 0, 100, 100);
        for (int i = 0; i < 200; ++i) {
            TPolyLineElement* line = Line({{i * 0.4, 10}, {90, 20 + i * 0.3}});
            cell->AddLine(line, true);
            cell->AddLine(line, false);
        }
        ASSERT_FALSE(cell->Last());
        SaveElementFile(cell.get(), file);
    }
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* cell = dynamic_cast<TSpaceLineBegEndCell*>(back.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->Last());
    EXPECT_EQ(cell->HX, 50);
    EXPECT_EQ(cell->HY, 50);
    EXPECT_EQ(cell->GetCount(), 400);
    ASSERT_NE(cell->LeftBottom(), nullptr);
    ASSERT_NE(cell->RightBottom(), nullptr);
    EXPECT_EQ(cell->LeftBottom()->GetCount() + cell->RightBottom()->GetCount()
            + cell->RightUpper()->GetCount() + cell->LeftUpper()->GetCount(),
        400);
    // Begins at x = 0.4 i: 125 left, 75 right; ends at y = 20 + 0.3 i: 100
    // below, 100 above.
    ASSERT_NE(cell->RightBottom()->LineBegins(), nullptr);
    EXPECT_EQ(cell->RightBottom()->LineBegins()->Count(), 75);
    EXPECT_EQ(cell->RightBottom()->LineEnds()->Count(), 100);
    cell->AddLine(Line({{99, 1}, {2, 3}}), true);
    EXPECT_EQ(cell->RightBottom()->LineBegins()->Count(), 76);
}

}  // namespace
