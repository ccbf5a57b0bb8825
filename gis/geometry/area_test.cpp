// Areas and holes: the area values whatever the ring's direction, the
// inside and hit tests, reversing the ring, the hole's owner, and areas with
// holes through both model-file formats (the holder written in place).
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/area.h"
#include "gis/geometry/modelformat_test.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

using Ring = std::vector<TDoubleCoord>;

TAreaElement* NewArea(const Ring& ring)
{
    auto* a = new TAreaElement();
    for (const TDoubleCoord& c : ring) a->AddXY(c.X, c.Y);
    a->RecalculateRect();
    return a;
}

Ring Reversed(Ring r) { return Ring(r.rbegin(), r.rend()); }

// Clockwise (the positive direction of the signed area).
const Ring kSquare {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const Ring kHole {{4, 4}, {4, 6}, {6, 6}, {6, 4}};

class Areas : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
    }
};

// The hole is always taken from the outer ring's magnitude and the sign of
// the ring applies once: entered counter-clockwise the square with its hole
// has -96, never -104.
TEST_F(Areas, AreaValuesDoNotDependOnTheRingsDirection)
{
    struct Case {
        bool outerClockwise;
        bool holeClockwise;
        double realWhole;
        double real;
    };
    const Case cases[] = {
        {true, true, 100, 96},
        {true, false, 100, 96},
        {false, true, -100, -96},
        {false, false, -100, -96},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TAreaElement> area(NewArea(c.outerClockwise ? kSquare : Reversed(kSquare)));
        area->AddHole(NewArea(c.holeClockwise ? kHole : Reversed(kHole)));
        SCOPED_TRACE(
            ::testing::Message() << "outer cw " << c.outerClockwise << ", hole cw " << c.holeClockwise);
        EXPECT_DOUBLE_EQ(area->RealWholeArea(), c.realWhole);
        EXPECT_DOUBLE_EQ(area->RealArea(), c.real);
        EXPECT_DOUBLE_EQ(area->WholeArea(), 100);
        EXPECT_DOUBLE_EQ(area->SavedArea(), 100);
        EXPECT_DOUBLE_EQ(area->Area(), 96);
        EXPECT_DOUBLE_EQ(area->GetPropertyFloatByName("Area"), 96);
        EXPECT_DOUBLE_EQ(area->GetPropertyFloatByName("RealArea"), c.real);
        // Nothing of this turned the vertices into elements.
        EXPECT_TRUE(area->IsCompact());
    }
}

TEST_F(Areas, InsideAndHitTests)
{
    std::unique_ptr<TAreaElement> area(NewArea(kSquare));
    TAreaElement* hole = NewArea(kHole);
    area->AddHole(hole);
    struct Case {
        TDoubleCoord p;
        bool insideNoHoles;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5}, true, false},    // in the hole
        {{2, 5}, true, true},     // between the hole and the outer edge
        {{4, 5}, true, true},     // on the hole's edge: not in the hole
        {{10, 5}, false, false},  // on the outer edge
        {{11, 5}, false, false},  // outside
        {{0.5, 0.5}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.X << ", " << c.p.Y);
        EXPECT_EQ(area->XYIsInsideNoHoles(c.p.X, c.p.Y), c.insideNoHoles);
        EXPECT_EQ(area->XYIsInside(c.p.X, c.p.Y), c.inside);
    }
    EXPECT_EQ(area->GetHoleByXY(5, 5), hole);
    EXPECT_EQ(area->GetHoleByXY(2, 5), nullptr);
    EXPECT_FALSE(area->IsHitByXY(0.5, 5, 1));  // the tolerance square leaves the rectangle
    EXPECT_TRUE(area->IsHitByXY(2, 2, 1));
    EXPECT_FALSE(area->IsHitByXY(5, 5, 0.1));  // in the hole
    EXPECT_TRUE(area->IsCompact());
}

TEST_F(Areas, SwapBorderReversesTheRingAndKeepsTheArea)
{
    std::unique_ptr<TAreaElement> area(NewArea(kSquare));
    area->AddHole(NewArea(kHole));
    area->SetPropertyBooleanByName("SwapBorder", false);  // any value reverses
    EXPECT_DOUBLE_EQ(area->RealWholeArea(), -100);
    EXPECT_DOUBLE_EQ(area->Area(), 96);
    const std::span<const TDoubleCoord> v = area->CoordsView();
    EXPECT_EQ(Ring(v.begin(), v.end()), Reversed(kSquare));
    area->SetSwapBorder(true);
    EXPECT_DOUBLE_EQ(area->RealWholeArea(), 100);
}

TEST_F(Areas, HolesKnowTheAreaTheyBelongTo)
{
    std::unique_ptr<TAreaElement> area(NewArea(kSquare));
    TAreaElement* hole = NewArea(kHole);
    EXPECT_EQ(area->Holes(), nullptr);
    area->SetPropertyStringByName("NextHole", ElementHandleText(hole));
    ASSERT_NE(area->Holes(), nullptr);
    EXPECT_EQ(area->Holes()->OwnerArea(), area.get());
    EXPECT_TRUE(hole->IsHole());
    EXPECT_EQ(hole->HoleOwnerArea(), area.get());
    EXPECT_EQ(area->HoleOwnerArea(), nullptr);
    // The holder grows with its holes; the area keeps its own rectangle.
    EXPECT_EQ(area->Holes()->DoubleRect(), (TDoubleRect {4, 4, 6, 6}));
    EXPECT_EQ(area->DoubleRect(), (TDoubleRect {0, 0, 10, 10}));
    EXPECT_EQ(area->Count(), 4);  // the holes are no children
}

// The holder is the area's; one that a script took in elsewhere is freed
// there without leaving the area a dangling holder, and one still held
// elsewhere outlives the area.
TEST_F(Areas, AHolderTakenInElsewhereIsTheirs)
{
    std::unique_ptr<TAreaElement> area(NewArea(kSquare));
    area->AddHole(NewArea(kHole));
    {
        TOwnerEntity other;
        other.AddElement(area->Holes());
    }
    EXPECT_EQ(area->Holes(), nullptr);
    EXPECT_DOUBLE_EQ(area->Area(), 100);
    EXPECT_TRUE(area->XYIsInside(5, 5));

    TOwnerEntity keeper;
    auto* second = NewArea(kSquare);
    second->AddHole(NewArea(kHole));
    THolesEntity* holder = second->Holes();
    keeper.AddElement(holder);
    delete second;
    ASSERT_EQ(keeper.Get(0), holder);
    EXPECT_EQ(holder->OwnerArea(), nullptr);
    EXPECT_EQ(holder->Count(), 1);
}

class AreaFiles : public Areas, public ::testing::WithParamInterface<FormatCase> {
protected:
    void Save(TElement* root, const QString& path) { SaveInFormat(root, path, GetParam().oldFormat); }
    QTemporaryDir dir;
};

// The holes, their vertices, IsHole and the holder's owner come back, also
// when a loaded area is saved again.
TEST_P(AreaFiles, AreasWithHolesSurviveSaveLoadAndSaveAgain)
{
    ASSERT_TRUE(dir.isValid());
    TOwnerEntity root;
    TAreaElement* area = NewArea(kSquare);
    root.AddElement(area);
    area->AddHole(NewArea(kHole));
    area->AddHole(NewArea({{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
    area->SetFixedArea(0.0096);
    area->SetFixedAreaIndex(3);
    root.AddElement(NewArea({{20, 0}, {20, 5}, {25, 5}}));  // without holes

    auto check = [&](TElement* top) {
        auto* r = dynamic_cast<TEntity*>(top);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 2);
        auto* a = dynamic_cast<TAreaElement*>(r->Get(0));
        ASSERT_NE(a, nullptr);
        const std::span<const TDoubleCoord> v = a->CoordsView();
        EXPECT_EQ(Ring(v.begin(), v.end()), kSquare);
        EXPECT_FALSE(a->IsHole());
        ASSERT_NE(a->Holes(), nullptr);
        EXPECT_EQ(a->Holes()->OwnerArea(), a);
        ASSERT_EQ(a->Holes()->Count(), 2);
        auto* h = dynamic_cast<TAreaElement*>(a->Holes()->Get(0));
        ASSERT_NE(h, nullptr);
        const std::span<const TDoubleCoord> hv = h->CoordsView();
        EXPECT_EQ(Ring(hv.begin(), hv.end()), kHole);
        EXPECT_TRUE(h->IsHole());
        EXPECT_EQ(h->HoleOwnerArea(), a);
        EXPECT_DOUBLE_EQ(a->Area(), 95);
        EXPECT_FALSE(a->XYIsInside(5, 5));
        if (!GetParam().oldFormat) {  // the older format carries no published values
            EXPECT_DOUBLE_EQ(a->GetFixedArea(), 0.0096);
            EXPECT_EQ(a->GetFixedAreaIndex(), 3);
        }
        auto* plain = dynamic_cast<TAreaElement*>(r->Get(1));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->Holes(), nullptr);
        EXPECT_EQ(plain->CoordsCount(), 3);
    };
    const QString first = dir.filePath(GetParam().file);
    Save(&root, first);
    std::unique_ptr<TElement> loaded(LoadElementFile(first));
    check(loaded.get());
    const QString second = dir.filePath(QStringLiteral("again_") + GetParam().file);
    Save(loaded.get(), second);
    std::unique_ptr<TElement> again(LoadElementFile(second));
    check(again.get());
}

INSTANTIATE_TEST_SUITE_P(BothFormats, AreaFiles,
    ::testing::Values(FormatCase {"areas.kvr", false}, FormatCase {"areas.tpf", true}), FormatName);

}  // namespace
