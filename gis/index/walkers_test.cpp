// The line walkers visit every line under their input once, however many
// ways lead to it, search lines by rectangle and load the line-end index.
#include "core/model/messages.h"
#include "core/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/index/qtree.h"
#include "gis/index/registration.h"
#include "gis/index/spacecell.h"
#include "gis/index/walkers.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

TPolyLineElement* Line(std::initializer_list<TDoubleCoord> points)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& p : points) line->AddXY(p.X, p.Y);
    line->RecalculateRect();
    return line;
}

std::set<TElement*> Children(TEntity* e)
{
    std::set<TElement*> s;
    for (int i = 0; i < e->Count(); ++i) s.insert(e->Get(i));
    return s;
}

class Walkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterIndexClasses();
        // Engine messages reach their receivers; progress starts are counted.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (m->Message == tm_StartProgress) ++progressStarts;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetApplicationMessageHook(nullptr);
    }
    int progressStarts = 0;
};

TEST_F(Walkers, ALineSearchWithoutRectangleFindsEveryLineOnceWhateverLeadsToIt)
{
    TOwnerEntity layer;
    auto* objectA = new TOwnerEntity();
    auto* objectB = new TOwnerEntity();
    layer.AddElement(objectA);
    layer.AddElement(objectB);
    TPolyLineElement* shared = Line({{0, 0}, {100, 0}});
    objectA->AddElement(shared);
    objectB->AddElement(shared);  // two map objects show the same line
    TPolyLineElement* wide = Line({{0, 10}, {900, 900}});
    layer.AddElement(wide);
    // ... and a quadtree under the layer holds the wide line in several leaves.
    auto* tree = new TRectEntityQTree();
    tree->SetMaxLeafCount(1);
    layer.AddElement(tree);
    tree->Extend(wide);
    tree->Extend(Line({{5, 5}, {6, 6}}));
    ASSERT_GT(wide->GetOwnersCount(), 2);
    wide->SetIsDone(true);  // a mark left over from earlier work

    THledacLinii search;
    search.SetInput(&layer);
    search.DoIt();
    auto* found = dynamic_cast<TPolyLineString*>(search.Output());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, search.NalezeneLinie());
    EXPECT_TRUE(found->IsMyOwner(&search));
    EXPECT_EQ(found->Count(), 3);
    EXPECT_EQ(Children(found).size(), 3u);
    EXPECT_EQ(found->DoubleRect(), (TDoubleRect {0, 0, 900, 900}));
    EXPECT_GT(search.PocetLinii(), 3);  // every way to a line counts
    EXPECT_EQ(progressStarts, 0);
}

TEST_F(Walkers, TheWalkFindsLinesInsideShapesWithoutMakingTheirVerticesElements)
{
    TOwnerEntity layer;
    auto* shape = new TPolyElement();  // a shape that holds a line among its children
    for (int i = 0; i < 1000; ++i) shape->AddXY(i, i % 7);
    TPolyLineElement* inner = Line({{0, 0}, {5, 5}});
    shape->TEntity::AddElement(inner);
    layer.AddElement(shape);
    ASSERT_TRUE(shape->IsCompact());
    THledacLinii search;
    search.SetInput(&layer);
    search.DoIt();
    EXPECT_EQ(Children(search.NalezeneLinie()), std::set<TElement*> {inner});
    EXPECT_TRUE(shape->IsCompact());
}

TEST_F(Walkers, ALineTouchingTheSearchRectangleIsTakenIntoTheGivenOutput)
{
    TPolyLineString result;  // outlives the layer: it frees what it took last
    TOwnerEntity layer;
    TPolyLineElement* touching = Line({{0, 0}, {10, 10}});
    TPolyLineElement* beside = Line({{10.5, 0}, {20, 9.9}});
    layer.AddElement(touching);
    layer.AddElement(beside);
    THledacLinii search;
    search.SetInput(&layer);
    search.SetOutput(&result);
    search.SetRect(10, 10, 30, 30);
    search.DoIt();
    EXPECT_EQ(Children(&result), std::set<TElement*> {touching});
    EXPECT_EQ(search.Count(), 0);  // nothing made: the output was given
}

TEST_F(Walkers, ProgressIsShownFromTheHundredAndFirstLine)
{
    for (int n : {100, 101}) {
        progressStarts = 0;
        TOwnerEntity layer;
        for (int i = 0; i < n; ++i) layer.AddElement(Line({{double(i), 0}, {double(i), 1}}));
        THledacLinii search;
        search.SetInput(&layer);
        search.DoIt();
        DrainEngineMessages();
        EXPECT_EQ(progressStarts, n > 100 ? 1 : 0) << n;
        EXPECT_FALSE(search.InProgress());  // and it ends with the walk
        EXPECT_EQ(search.NalezeneLinie()->Count(), n);
    }
}

TEST_F(Walkers, TheLineEndIndexHoldsBothEndsOfEveryLine)
{
    TOwnerEntity layer;
    layer.SetName(QStringLiteral("vrstva"));
    for (int i = 0; i < 300; ++i) layer.AddElement(Line({{i * 3.0, 0}, {i * 3.0 + 1, 500}}));
    TPolyLineElement* ring = Line({{10, 10}, {20, 10}, {20, 20}, {10, 10}});
    layer.AddElement(ring);
    auto* extent = new TRectEntity();  // the loader's parameter, freed with it
    extent->SetByDoubleRect({0, 0, 1000, 1000});

    TReadLinesIntoQTree loader;
    loader.SetInput(&layer);
    loader.AddParameter(extent);
    loader.DoIt();
    std::unique_ptr<TSpaceLineBegEndCell> index(dynamic_cast<TSpaceLineBegEndCell*>(loader.Output()));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetName(), QStringLiteral("QTREE"));
    EXPECT_EQ(index->DoubleRect(), (TDoubleRect {0, 0, 1000, 1000}));
    EXPECT_EQ(index->GetCount(), 2 * 301);
    EXPECT_FALSE(index->Last());
    EXPECT_EQ(loader.GaugeModulo(), 10);
    EXPECT_EQ(index->MissingCount(), 0);
    // The ring is under both lists of one cell.
    TSpaceLineBegEndCell* cell = index.get();
    while (!cell->Last()) cell = cell->LeftBottom();
    ASSERT_NE(cell->LineBegins(), nullptr);
    ASSERT_NE(cell->LineEnds(), nullptr);
    EXPECT_GE(cell->LineBegins()->IndexOf(ring), 0);
    EXPECT_GE(cell->LineEnds()->IndexOf(ring), 0);
    index.reset();
    EXPECT_EQ(layer.Count(), 301);  // the lines stay with the layer
    EXPECT_EQ(ring->GetOwnersCount(), 1);
}

// A line-end index whose cell lost a quarter (a damaged model file) cannot
// file the ends that fall there: each failure is shown, and the loader says
// that the index is incomplete instead of handing it on as if whole.
TEST_F(Walkers, EndsThatCannotBeFiledAreShownAndTheIndexCalledIncomplete)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    auto index = std::make_unique<TSpaceLineBegEndCell>();
    index->SetByDoubleRect({0, 0, 100, 100});
    auto* lowerLeft = new TSpaceLineBegEndCell();
    lowerLeft->SetName(QStringLiteral("LEVY DOLNI"));
    lowerLeft->SetByDoubleRect({0, 0, 50, 50});
    index->AddElement(lowerLeft);  // the other three quarters are missing
    TOwnerEntity layer;
    TPolyLineElement* line = Line({{10, 10}, {90, 90}});
    layer.AddElement(line);
    EXPECT_TRUE(index->AddLine(line, true));
    EXPECT_FALSE(index->AddLine(line, false));
    EXPECT_EQ(index->MissingCount(), 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("Error: TSpaceLineBegEndCell.AddLine")});

    // The loader's own index is whole: it says nothing, and the wait cursor
    // is off again.
    ui.clear();
    TReadLinesIntoQTree loader;
    loader.SetInput(&layer);
    auto* extent = new TRectEntity();
    extent->SetByDoubleRect({0, 0, 100, 100});
    loader.AddParameter(extent);
    loader.DoIt();
    std::unique_ptr<TSpaceLineBegEndCell> built(loader.QTree());
    EXPECT_EQ(built->MissingCount(), 0);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
    EXPECT_EQ(ui.waitCursorDepth(), 0);
    index.reset();
}

TEST_F(Walkers, AnExtentWithoutRectangleBuildsNoIndex)
{
    TOwnerEntity layer;
    layer.AddElement(Line({{0, 0}, {1, 1}}));
    auto* empty = new TRectEntity();
    TPolyLineString before;
    TReadLinesIntoQTree loader;
    loader.SetInput(&layer);
    loader.SetOutput(&before);
    loader.AddParameter(empty);
    loader.DoIt();
    EXPECT_EQ(loader.Output(), &before);
    EXPECT_EQ(loader.QTree(), nullptr);
}

TAreaElement* Square(double x, double y, double side)
{
    auto* area = new TAreaElement();
    for (TDoubleCoord p : {TDoubleCoord {x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}})
        area->AddXY(p.X, p.Y);
    area->RecalculateRect();
    return area;
}

TEST_F(Walkers, AnAreaSearchTakesHolesOnlyWhenAskedTo)
{
    TOwnerEntity layer;
    TAreaElement* outer = Square(0, 0, 100);
    TAreaElement* hole = Square(40, 40, 10);
    outer->AddHole(hole);
    TAreaElement* far = Square(500, 500, 10);
    layer.AddElement(outer);
    layer.AddElement(far);
    for (bool includeHoles : {false, true}) {
        SCOPED_TRACE(includeHoles);
        THledacPloch search;
        search.SetPropertyBooleanByName(QStringLiteral("IncludeHoles"), includeHoles);
        search.SetInput(&layer);
        search.SetRect(0, 0, 100, 100);
        search.DoIt();
        auto* found = dynamic_cast<TAreaString*>(search.Output());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, search.AreaString());
        const std::set<TElement*> expected
            = includeHoles ? std::set<TElement*> {outer, hole} : std::set<TElement*> {outer};
        EXPECT_EQ(Children(found), expected);
        EXPECT_EQ(search.PocetPloch(), includeHoles ? 3 : 2);
        EXPECT_TRUE(outer->IsCompact());
    }
    // Only an entity is searched.
    TNameElement plain;
    THledacPloch none;
    none.SetInput(&plain);
    none.DoIt();
    EXPECT_EQ(none.Output(), nullptr);
}

}  // namespace
