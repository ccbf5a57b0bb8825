// Shapes made of shapes: the chain of a polyline-area read as a ring, its
// plain-area copy, reversing it, the new piece of a cut part put in its
// place, parts taken out with their flags, multi-lines and multi-areas, and
// all three through both model-file formats.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/geometry/modelformat_test.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

using Ring = std::vector<TDoubleCoord>;

// Builds a polyline through the given vertices; the rectangle is calculated once all of them are
// in. The caller gets a bare pointer and hands it to a shape or an owner.
TPolyLineElement* NewLine(const Ring& coords)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& c : coords) line->AddXY(c.X, c.Y);
    line->RecalculateRect();
    return line;
}

// The same for a plain area. The tests give the ring without repeating its first vertex.
TAreaElement* NewArea(const Ring& ring)
{
    auto* a = new TAreaElement();
    for (const TDoubleCoord& c : ring) a->AddXY(c.X, c.Y);
    a->RecalculateRect();
    return a;
}

// Copies the vertices, because the span of a chain shape points into a buffer that its next call
// rebuilds.
Ring View(TPolyElement& shape)
{
    const std::span<const TDoubleCoord> v = shape.CoordsView();
    return Ring(v.begin(), v.end());
}

// One flag per child, so the result also shows how many parts the chain has.
std::vector<bool> Flags(TPolyLineAreaElement& shape)
{
    std::vector<bool> flags;
    for (int i = 0; i < shape.Count(); ++i) flags.push_back(shape.GetOrigin(i));
    return flags;
}

// Gives each test an installed world and a square whose border is made of two polylines running
// from (1,1) to (5,5) on opposite sides.
class Chains : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        // The two borders of the square (1,1)-(5,5): A runs from its first
        // vertex, B from its last.
        a = NewLine({{1, 1}, {5, 1}, {5, 5}});
        b = NewLine({{1, 1}, {1, 5}, {5, 5}});
        shape = std::make_unique<TPolyLineAreaElement>();
        shape->AddPolyLine(a, true);
        shape->AddPolyLine(b, false);
    }
    void TearDown() override
    {
        // Posted messages are delivered while the shape and the world still exist; the shape then
        // goes before the world.
        DrainEngineMessages();
        shape.reset();
        world.reset();
    }

    std::unique_ptr<TWorld> world;
    TPolyLineElement* a = nullptr;
    TPolyLineElement* b = nullptr;
    std::unique_ptr<TPolyLineAreaElement> shape;
};

TEST_F(Chains, APolyLineAreaReadsItsChainAsARing)
{
    // Each border has three vertices and leaves out its last in the direction of travel: 2 + 2 =
    // 4.
    EXPECT_EQ(shape->CoordsCount(), 4);
    EXPECT_EQ(View(*shape), (Ring {{1, 1}, {5, 1}, {5, 5}, {1, 5}}));
    // Index 3 is past the two vertices of A and becomes 1 in B, which read backwards is (5,5),
    // (1,5), (1,1).
    T2DCoordinate* last = shape->GetCoordElement(3);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->DoubleCoord(), (TDoubleCoord {1, 5}));
    EXPECT_EQ(shape->GetCoordElement(4), nullptr);
    // Clockwise? (1,1) -> (5,1) -> (5,5) runs counter-clockwise.
    EXPECT_DOUBLE_EQ(shape->RealWholeArea(), -16);
    EXPECT_DOUBLE_EQ(shape->WholeArea(), 16);
    EXPECT_EQ(shape->DoubleRect(), (TDoubleRect {1, 1, 5, 5}));
    EXPECT_TRUE(shape->XYIsInside(2, 3));
    EXPECT_FALSE(shape->XYIsInside(6, 3));
    EXPECT_TRUE(shape->IsHitByXY(3, 3, 1));
    // The line alone is not enough: the direction asked for must match its flag too.
    EXPECT_TRUE(shape->HasLine(b, false));
    EXPECT_FALSE(shape->HasLine(b, true));
    // Only part 0 has its flag set, which is bit 0 of the first byte.
    EXPECT_EQ(shape->LinesOriginesHex(), "01");
}

TEST_F(Chains, CreateAreaElementCopiesTheChainClosedAndTheHoles)
{
    auto* hole = new TPolyLineAreaElement();
    // One polyline that ends where it starts is a whole border by itself: a unit square, whose
    // repeated vertex the chain view drops.
    hole->AddPolyLine(NewLine({{2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 2}}), true);
    shape->AddHole(hole);
    shape->SetFixedArea(0.0015);
    shape->SetAbsRefX(2);  // re-anchored: the box stays
    shape->SetAbsRefY(5);
    std::unique_ptr<TAreaElement> plain(shape->CreateAreaElement());
    EXPECT_EQ(plain->ClassType().name, "TAreaElement");
    // Unlike the chain's view, the plain copy repeats (1,1) at the end.
    EXPECT_EQ(View(*plain), (Ring {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}));
    EXPECT_DOUBLE_EQ(plain->WholeArea(), 16);
    // The square's 16 less the hole's 1.
    EXPECT_DOUBLE_EQ(plain->Area(), 15);
    EXPECT_DOUBLE_EQ(plain->GetFixedArea(), 0.0015);
    EXPECT_EQ(plain->DoubleRect(), shape->DoubleRect());
    // The box runs from 1 to 5 both ways: (2 - 1) / 4 = 0.25 across and (5 - 1) / 4 = 1 up.
    EXPECT_DOUBLE_EQ(plain->RelRefX(), 0.25);
    EXPECT_DOUBLE_EQ(plain->RelRefY(), 1);
    EXPECT_EQ(plain->UUID(), QString());
    // The copy's vertices are its own: the border lines are untouched.
    plain->SetCoord(0, {0, 0});
    EXPECT_EQ(a->Coord(0), (TDoubleCoord {1, 1}));
    EXPECT_FALSE(shape->XYIsInside(2.5, 2.5));  // in the hole
}

TEST_F(Chains, SwapBorderReversesTheChainAndTurnsEveryFlag)
{
    const double before = shape->RealWholeArea();
    shape->SetSwapBorder(true);
    ASSERT_EQ(shape->Count(), 2);
    EXPECT_EQ(shape->Get(0), b);
    EXPECT_EQ(shape->Get(1), a);
    // The flags look the same as before, but they now belong to exchanged parts: B is read
    // forwards and A backwards, giving (1,1) (1,5) (5,5) (5,1).
    EXPECT_EQ(Flags(*shape), (std::vector<bool> {true, false}));
    // The same square walked the other way round changes only the sign, from -16 to 16.
    EXPECT_DOUBLE_EQ(shape->RealWholeArea(), -before);
    EXPECT_TRUE(a->IsMyOwner(shape.get()));
}

// A part cut in two (it keeps the second half, the new piece is the first)
// gets the piece beside it on the side where the chain meets the first half.
TEST_F(Chains, TheNewPieceOfACutPartGoesWhereTheChainMeetsIt)
{
    // For each cut part and angle, the index where the piece is expected and the flag it should
    // carry.
    struct Case {
        int part;
        double angle;
        int at;
        bool flag;
    };
    const Case cases[] = {
        {0, 0, 0, true},     // A runs from its first vertex: the piece before it
        {1, 0, 2, false},    // B runs backwards: the piece after it
        {0, 1.5, 0, false},  // a part with an angle turns the piece's flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        auto chain = std::make_unique<TPolyLineAreaElement>();
        TPolyLineElement* pa = NewLine({{1, 1}, {5, 1}, {5, 5}});
        TPolyLineElement* pb = NewLine({{1, 1}, {1, 5}, {5, 5}});
        chain->AddPolyLine(pa, true);
        chain->AddPolyLine(pb, false);
        TPolyLineElement* cut = c.part == 0 ? pa : pb;
        // Set before the message is delivered, since the angle is read when the piece is inserted.
        cut->SetAngle(c.angle);
        // Lies away from the square on purpose: x = 9 is outside the old box, which ended at 5, so
        // the check of MaxX shows that the rectangle grew.
        TPolyLineElement* piece = NewLine({{9, 9}, {9, 8}});
        cut->PostMsgToOwners(tm_DivideGeometry, piece, false);
        // The cut is only posted above; the chain takes the piece in when the messages are
        // delivered here.
        DrainEngineMessages();
        ASSERT_EQ(chain->Count(), 3);
        EXPECT_EQ(chain->Get(c.at), piece);
        EXPECT_EQ(chain->GetOrigin(c.at), c.flag);
        // The old parts are looked up by pointer, as an insertion at 0 moves both. Their own flags
        // must move with them, even when the piece's flag is turned.
        EXPECT_EQ(chain->GetOrigin(chain->IndexOf(pa)), true);
        EXPECT_EQ(chain->GetOrigin(chain->IndexOf(pb)), false);
        EXPECT_EQ(chain->MaxX(), 9);  // the rectangle covers the piece
    }
}

TEST_F(Chains, TakingAPartOutMovesTheLaterFlags)
{
    TPolyLineElement* c = NewLine({{5, 5}, {7, 7}});
    shape->AddPolyLine(c, true);
    shape->SetOrigin(1, false);
    EXPECT_EQ(Flags(*shape), (std::vector<bool> {true, false, true}));
    // Taking out index 0 moves flags 1 and 2 down to 0 and 1.
    shape->RemoveElement(a);
    EXPECT_EQ(Flags(*shape), (std::vector<bool> {false, true}));
    // Once removed, the line no longer belongs to the shape, so the test deletes it.
    delete a;
    a = nullptr;
}

TEST(MultiPolyLine, LengthHitsAndTheHitPart)
{
    RegisterGeometryClasses();
    TMultiPolyLineElement multi;
    TPolyLineElement* first = NewLine({{0, 0}, {3, 4}});
    TPolyLineElement* second = NewLine({{3, 4}, {3, 10}});
    multi.AddPolyLine(first, true);
    multi.AddPolyLine(second, true);
    // The first part is the diagonal of a 3 by 4 box, length 5, and the second runs from y = 4 to
    // 10, length 6.
    EXPECT_DOUBLE_EQ(multi.Length(), 11);
    // Each two-vertex part counts one; the end at (3,10) is in neither the count nor the vertex
    // view.
    EXPECT_EQ(multi.CoordsCount(), 2);
    EXPECT_TRUE(multi.IsHitByXY(3, 7, 0.5));
    EXPECT_FALSE(multi.IsHitByXY(5, 7, 0.5));
    EXPECT_EQ(multi.GetSimpleGeometryByXY(3, 7, 0.5), second);
    EXPECT_EQ(multi.GetSimpleGeometryByXY(20, 7, 0.5), nullptr);
    EXPECT_EQ(multi.DoubleRect(), (TDoubleRect {0, 0, 3, 10}));
    multi.RecalculateRect();  // over the parts, the last one's end included
    EXPECT_EQ(multi.DoubleRect(), (TDoubleRect {0, 0, 3, 10}));
    // Only the second part's end reaches this box.
    EXPECT_TRUE(multi.IsOverRegionEx(2, 9, 4, 11));
    EXPECT_FALSE(multi.IsOverRegionEx(-5, 8, -1, 11));
    // Hexadecimal 02 has only bit 1 set, so part 0 runs backwards and part 1 forwards.
    multi.SetLinesOriginesHex("02");
    EXPECT_FALSE(multi.GetOrigin(0));
    EXPECT_TRUE(multi.GetOrigin(1));
}

// Two separate squares of 10 by 10 and 5 by 5 with a gap between x = 10 and 20, so that a hit in
// the box can be told from a hit in a part.
TEST(MultiArea, SumsOfThePartsAndTheHitPart)
{
    RegisterGeometryClasses();
    TMultiAreaElement multi;
    TAreaElement* left = NewArea({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    TAreaElement* right = NewArea({{20, 0}, {20, 5}, {25, 5}, {25, 0}});
    left->SetFixedArea(0.01);
    left->SetFixedAreaIndex(2);
    right->SetFixedArea(0.0025);
    right->SetFixedAreaIndex(2);
    multi.AddAndUpdateRect(left);
    multi.AddAndUpdateRect(right);
    // 10 * 10 + 5 * 5.
    EXPECT_DOUBLE_EQ(multi.Area(), 125);
    multi.RecalculateRect();
    EXPECT_EQ(multi.DoubleRect(), (TDoubleRect {0, 0, 25, 10}));
    // The fixed values are added in the same way: 0.01 + 0.0025.
    EXPECT_DOUBLE_EQ(multi.GetFixedArea(), 0.0125);
    EXPECT_EQ(multi.GetFixedAreaIndex(), 2);
    EXPECT_TRUE(multi.GetSameFAI());
    // One differing part is enough to make the answer false.
    right->SetFixedAreaIndex(1);
    EXPECT_FALSE(multi.GetSameFAI());
    EXPECT_EQ(multi.GetAreaElement(1), right);
    EXPECT_TRUE(multi.IsHitByXY(22, 2, 1));
    EXPECT_FALSE(multi.IsHitByXY(15, 2, 1));  // between the parts
    EXPECT_EQ(multi.GetSimpleGeometryByXY(22, 2, 1), right);
    EXPECT_EQ(multi.GetSimpleGeometryByXY(15, 2, 1), nullptr);
    EXPECT_TRUE(multi.XYIsInside(5, 5));
    multi.SetSwapBorder(true);  // nothing
    // This ring is clockwise, so its signed area is positive; a reversed ring would give -100.
    EXPECT_DOUBLE_EQ(left->RealWholeArea(), 100);
    TMultiAreaElement empty;
    EXPECT_EQ(empty.GetFixedAreaIndex(), 0);
}

// Runs its tests once per file format; each run writes into its own temporary directory.
class ChainFiles : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
        ASSERT_TRUE(dir.isValid());
    }
    void Save(TElement* root, const QString& path) { SaveInFormat(root, path, GetParam().oldFormat); }
    QTemporaryDir dir;
};

// Two polyline-areas sharing their common border, a multi-line and a
// multi-area: the parts, the flags and the sharing come back.
TEST_P(ChainFiles, ChainsAndMultiAreasSurviveSaveLoadAndSaveAgain)
{
    TOwnerEntity root;
    auto* lines = new TOwnerEntity();
    root.AddElement(lines);
    TPolyLineElement* common = NewLine({{5, 0}, {5, 10}});
    TPolyLineElement* west = NewLine({{5, 0}, {0, 0}, {0, 10}, {5, 10}});
    TPolyLineElement* east = NewLine({{5, 0}, {10, 0}, {10, 10}, {5, 10}});
    lines->AddElement(common);
    lines->AddElement(west);
    lines->AddElement(east);
    auto* left = new TPolyLineAreaElement();
    left->AddPolyLine(west, false);
    // The common border is used forwards here and backwards in the right area: the flag belongs to
    // the chain, not to the shared line.
    left->AddPolyLine(common, true);
    auto* right = new TPolyLineAreaElement();
    right->AddPolyLine(common, false);
    right->AddPolyLine(east, true);
    root.AddElement(left);
    root.AddElement(right);
    auto* multiLine = new TMultiPolyLineElement();
    multiLine->AddPolyLine(west, false);
    multiLine->AddPolyLine(east, true);
    root.AddElement(multiLine);
    auto* multiArea = new TMultiAreaElement();
    multiArea->AddAndUpdateRect(NewArea({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    multiArea->AddAndUpdateRect(NewArea({{3, 0}, {3, 2}, {5, 2}, {5, 0}}));
    root.AddElement(multiArea);

    // Used on both loaded models, so the second round has to keep exactly what the first one did.
    auto check = [&](TElement* top) {
        auto* r = dynamic_cast<TEntity*>(top);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 5);
        auto* l = dynamic_cast<TPolyLineAreaElement*>(r->Get(1));
        auto* rr = dynamic_cast<TPolyLineAreaElement*>(r->Get(2));
        auto* ml = dynamic_cast<TMultiPolyLineElement*>(r->Get(3));
        auto* ma = dynamic_cast<TMultiAreaElement*>(r->Get(4));
        ASSERT_TRUE(l && rr && ml && ma);
        // West read backwards gives (5,10) (0,10) (0,0) and drops (5,0), which the common border
        // then supplies as its first vertex.
        EXPECT_EQ(View(*l), (Ring {{5, 10}, {0, 10}, {0, 0}, {5, 0}}));
        EXPECT_EQ(View(*rr), (Ring {{5, 10}, {5, 0}, {10, 0}, {10, 10}}));
        EXPECT_DOUBLE_EQ(l->WholeArea(), 50);
        EXPECT_DOUBLE_EQ(rr->WholeArea(), 50);
        // Compares pointers: two equal copies of the border would not pass.
        EXPECT_EQ(l->Get(1), rr->Get(0));  // the common border is one line
        EXPECT_EQ(ml->Get(0), l->Get(0));
        // West and east measure 5 + 10 + 5 = 20 each; the common border is not part of the
        // multi-line.
        EXPECT_DOUBLE_EQ(ml->Length(), 40);
        EXPECT_EQ(ml->LinesOriginesHex(), "02");
        EXPECT_DOUBLE_EQ(ma->Area(), 5);
        EXPECT_TRUE(ma->IsHitByXY(4, 1, 0.5));
    };
    const QString first = dir.filePath(GetParam().file);
    Save(&root, first);
    std::unique_ptr<TElement> loaded(LoadElementFile(first));
    check(loaded.get());
    const QString second = dir.filePath(QStringLiteral("again_") + GetParam().file);
    // Saves the loaded model rather than the original, to show that what was read can be written
    // again.
    Save(loaded.get(), second);
    std::unique_ptr<TElement> again(LoadElementFile(second));
    check(again.get());
}

// The flag of each case selects the writer, and FormatName turns it into the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(BothFormats, ChainFiles,
    ::testing::Values(FormatCase {"chains.kvr", false}, FormatCase {"chains.tpf", true}), FormatName);

}  // namespace
