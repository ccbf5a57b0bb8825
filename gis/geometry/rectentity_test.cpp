// Rect entities: the rectangle made on demand, the relative reference point
// and its anchors, growing by what is filed in them, the region tests, and
// both model-file formats.
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/rectentity.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The tests that make envelopes or write and load model files call this first. Both may run in one
// process, so the three registrations can be repeated there.
void RegisterAll()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
}

// The caller owns the result: the tests below either wrap it in a unique_ptr, delete it themselves
// or hand it to a parent entity. The reference point keeps its initial fractions (0, 0), so it
// starts at the minimum corner.
TRectEntity* Box(double x0, double y0, double x1, double y1)
{
    auto* r = new TRectEntity();
    r->SetByDoubleRect({x0, y0, x1, y1});
    return r;
}

TEST(RectEntity, NewEntityHasNoRectangleUntilWritten)
{
    TRectEntity e;
    EXPECT_EQ(e.DoubleRect(), kEmptyDoubleRect);
    // The size is that of the bare object, which shows that DoubleRect made no rectangle element.
    // It is checked before any call to Rect, which would make one.
    EXPECT_EQ(e.GetSize(), int(sizeof(TRectEntity)));  // nothing made by reading
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(e.RelRefX(), 0);
    EXPECT_EQ(e.RelRefY(), 0);
    // Writing the absolute point moves the box onto it. With no rectangle yet, both x bounds land
    // on 5, and the width then reads as the substitute 0.00001 instead of 0.
    e.SetX(5);
    EXPECT_EQ(e.MinX(), 5);
    EXPECT_EQ(e.MaxX(), 5);
    EXPECT_EQ(e.X(), 5);
    EXPECT_EQ(e.Width(), 0.00001);
}

TEST(RectEntity, RectangleElementShowsTheEntitysValues)
{
    TRectEntity e;
    TRectangle* r = e.Rect();
    EXPECT_EQ(e.Rect(), r);
    // Growing an empty rectangle by a point gives a rectangle with no extent at that point, here
    // (1, 2), and the entity sees it at once because the element works on the entity's own values.
    r->UpdateByXY(1, 2);
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {1, 2, 1, 2}));
    e.Move(1, 1);
    EXPECT_EQ(r->MinX(), 2);
    r->Max()->SetY(10);  // a corner of the element writes the entity too
    EXPECT_EQ(e.MaxY(), 10);

    // A rectangle given to the entity becomes its rectangle.
    auto* given = new TRectangle({5, 6, 7, 8});
    // This frees the element held so far, so r must not be used from here on. The entity takes
    // over given, which is why the test never deletes it.
    e.SetRect(given);
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {5, 6, 7, 8}));
    EXPECT_EQ(e.Rect(), given);
    given->Move(-5, 0);
    EXPECT_EQ(e.MinX(), 0);
    // Another entity's rectangle gives its values and stays with it.
    TRectEntity other;
    // The argument is already bound to e, so only its values are taken: e keeps its element, and
    // the two entities move independently afterwards.
    other.SetRect(e.Rect());
    EXPECT_EQ(other.DoubleRect(), (TDoubleRect {0, 6, 2, 8}));
    other.Move(100, 0);
    EXPECT_EQ(e.MinX(), 0);
    EXPECT_EQ(other.Rect()->MinX(), 100);
    // Passing null empties the values but does not free the bound element: given is still read two
    // lines below and shows the emptied rectangle.
    e.SetRect(nullptr);
    EXPECT_FALSE(e.IsValid());
    EXPECT_EQ(given->DoubleRect(), kEmptyDoubleRect);
    // A duplicate is free of the entity.
    std::unique_ptr<TRectangle> dup(other.Rect()->CreateDuplicate());
    EXPECT_FALSE(dup->IsBound());
    other.Move(1, 0);
    EXPECT_EQ(dup->MinX(), 100);
}

TEST(RectEntity, AnchorsMoveTheBoxAroundTheReferencePoint)
{
    std::unique_ptr<TRectEntity> e(Box(100, 200, 110, 204));
    // Position 5 is the fraction (0.5, 0.5). The absolute point stays at (100, 200), so the box of
    // 10 by 4 shifts by half its size: the minimum becomes 100 - 5 = 95 and 200 - 2 = 198.
    e->SetRefPosition(5);
    EXPECT_EQ(e->DoubleRect(), (TDoubleRect {95, 198, 105, 202}));
    EXPECT_EQ(e->X(), 100);
    EXPECT_EQ(e->Y(), 200);
    EXPECT_EQ(e->HorizAllign(), QStringLiteral("CENTER"));
    EXPECT_EQ(e->RefPosition(), 5);
    // Position 9 is the fraction (1, 1), which puts the maximum corner on the point: the minimum
    // is 100 - 10 = 90 and 200 - 4 = 196.
    e->SetRefPosition(9);
    EXPECT_EQ(e->DoubleRect(), (TDoubleRect {90, 196, 100, 200}));
    EXPECT_EQ(e->VertAllign(), QStringLiteral("TOP"));
    e->SetRefPosition(0);  // ignored
    EXPECT_EQ(e->RefPosition(), 9);

    // Every anchor of the table, read back through the relative values.
    for (int v = 1; v <= 9; ++v) {
        e->SetRefPosition(TRefPosition(v));
        EXPECT_EQ(e->RefPosition(), v);
        // The column comes from the division and the row from the remainder. For 6, 5 / 3 = 1
        // gives x = 0.5 and 5 % 3 = 2 gives y = 1, the middle of the top edge. The values 0, 0.5
        // and 1 are exact in binary, so plain equality holds.
        EXPECT_EQ(e->RelRefX(), ((v - 1) / 3) * 0.5) << v;
        EXPECT_EQ(e->RelRefY(), ((v - 1) % 3) * 0.5) << v;
        EXPECT_EQ(e->X(), 100) << v;
    }
    // A fraction that belongs to no anchor reads back as position 0 and alignment OTHER.
    e->SetRelRefX(0.3);
    EXPECT_EQ(e->RefPosition(), 0);
    EXPECT_EQ(e->HorizAllign(), QStringLiteral("OTHER"));
}

TEST(RectEntity, AbsoluteReferenceAndSizeWrites)
{
    std::unique_ptr<TRectEntity> e(Box(100, 200, 110, 204));
    // The box stays, so the fraction has to change: (103 - 100) / 10 = 0.3.
    e->SetAbsRefX(103);
    EXPECT_EQ(e->DoubleRect(), (TDoubleRect {100, 200, 110, 204}));
    EXPECT_DOUBLE_EQ(e->RelRefX(), 0.3);
    // Keeping the point at 103 while the width doubles means the fraction is worked out anew: 3 /
    // 20 = 0.15.
    e->SetWidth(20);  // keeps the minimum corner and the absolute point
    EXPECT_EQ(e->MinX(), 100);
    EXPECT_EQ(e->MaxX(), 120);
    EXPECT_DOUBLE_EQ(e->AbsRefX(), 103);
    // The fraction becomes 2 / 4 = 0.5. With y held at 200, the box runs from 198 to 202.
    e->SetDeltaRefY(2);  // half the height: the box moves, the point stays
    EXPECT_EQ(e->RelRefY(), 0.5);
    EXPECT_EQ(e->Y(), 200);
    EXPECT_EQ(e->MinY(), 198);
    // The whole box shifts by -200, so 198..202 becomes -2..2.
    e->SetY(0);
    EXPECT_EQ(e->Y(), 0);
    EXPECT_EQ(e->MaxY(), 2);

    // Alignment names in any letter case; anything else is ignored.
    struct Case {
        const char* text;
        double rel;
    };
    std::unique_ptr<TRectEntity> a(Box(0, 0, 10, 10));
    // One entity goes through all the cases, so their order matters: the empty text expects the
    // 0.5 left by the case before it.
    for (const Case& c : {Case {"left", 0}, Case {"RIGHT", 1}, Case {"Center", 0.5}, Case {"middle", 0.5},
             Case {"", 0.5}, Case {"lEfT", 0}}) {
        a->SetHorizAllign(QString::fromLatin1(c.text));
        EXPECT_EQ(a->RelRefX(), c.rel) << c.text;
    }
    a->SetVertAllign(QStringLiteral("top"));
    EXPECT_EQ(a->RelRefY(), 1);
    a->SetVertAllign(QStringLiteral("down"));
    EXPECT_EQ(a->RelRefY(), 0);
}

TEST(RectEntity, ReferenceCoordinateElement)
{
    std::unique_ptr<TRectEntity> e(Box(0, 0, 10, 10));
    TCoordinate* ref = e->GetRefCoordinate();
    // Unlike SetRelRefX, which would shift the box to hold the absolute point, a write through the
    // element moves the point inside a fixed box: 0 + 0.5 * 10 = 5.
    ref->SetX(0.5);  // the element writes the relative point; the box stays
    EXPECT_EQ(e->X(), 5);
    EXPECT_EQ(e->MinX(), 0);
    e->SetRefCoordinate(new T2DCoordinate(1, 1));
    EXPECT_EQ(e->X(), 10);
    EXPECT_EQ(e->Y(), 10);
    EXPECT_EQ(e->GetRefCoordinate()->GetX(), 1);
    // Null resets the fractions to (0, 0), so the point falls back to the minimum corner.
    e->SetRefCoordinate(nullptr);
    EXPECT_EQ(e->X(), 0);
}

TEST(RectEntity, UpdateRectWidensByPointsAndValidRectanglesOnly)
{
    std::unique_ptr<TRectEntity> group(Box(0, 0, 1, 1));
    std::unique_ptr<TRectEntity> far(Box(5, -2, 6, 3));
    // Each side takes the outer value: the minimum y drops to -2 and the maximum rises to (6, 3),
    // while the minimum x stays 0.
    group->UpdateRect(far.get());
    EXPECT_EQ(group->DoubleRect(), (TDoubleRect {0, -2, 6, 3}));
    EXPECT_TRUE(group->NoElements());  // nothing is added

    TRectEntity invalid;
    TStringEntity other;
    // An entity without a valid rectangle, an element with no place on the map and null all leave
    // the rectangle as it was.
    group->UpdateRect(&invalid);
    group->UpdateRect(&other);
    group->UpdateRect(nullptr);
    EXPECT_EQ(group->DoubleRect(), (TDoubleRect {0, -2, 6, 3}));

    T2DCoordinate point(-4, 9);
    group->UpdateRect(&point);
    EXPECT_EQ(group->DoubleRect(), (TDoubleRect {-4, -2, 6, 9}));

    // Children: Update grows without emptying, ResetAndUpdate starts empty.
    TRectEntity parent;
    parent.SetByDoubleRect({100, 100, 101, 101});
    parent.AddElement(Box(0, 0, 1, 1));
    // AddElement alone does not widen the parent. This call widens it by the new child only, so
    // the minimum is 2 and not the 0 of the child added before.
    parent.AddAndUpdateRect(Box(2, 2, 3, 3));
    EXPECT_EQ(parent.DoubleRect(), (TDoubleRect {2, 2, 101, 101}));
    parent.Update();
    EXPECT_EQ(parent.DoubleRect(), (TDoubleRect {0, 0, 101, 101}));
    // Emptying first drops the starting 100..101 box, which no child accounts for, and leaves just
    // the union of the two children.
    parent.ResetAndUpdate();
    EXPECT_EQ(parent.DoubleRect(), (TDoubleRect {0, 0, 3, 3}));
    // False empties the rectangle and leaves it so; true fills it again from the children.
    parent.SetUpdateNoReset(false);
    EXPECT_FALSE(parent.IsValid());
    parent.SetUpdateNoReset(true);
    EXPECT_EQ(parent.DoubleRect(), (TDoubleRect {0, 0, 3, 3}));
}

TEST(RectEntity, RegionTestsAreClosedAndIntersectionNeedsExtent)
{
    std::unique_ptr<TRectEntity> e(Box(0, 0, 10, 10));
    EXPECT_TRUE(e->PointIsInside(10, 0));
    EXPECT_FALSE(e->PointIsInside(10.001, 5));
    // The two rectangles share only the corner (10, 10), which is enough for an overlap on closed
    // bounds.
    EXPECT_TRUE(e->IsOverRegion(10, 10, 20, 20));
    EXPECT_TRUE(e->IsOverRegionEx(-5, -5, 0, 0));
    EXPECT_FALSE(e->IsOverRegion(10.5, 0, 20, 10));
    // IsInsideRegion asks whether the entity lies within the given region; RegionIsInside below
    // asks the reverse.
    EXPECT_TRUE(e->IsInsideRegion(0, 0, 10, 10));
    EXPECT_FALSE(e->IsInsideRegion(0, 0, 9, 10));
    EXPECT_TRUE(e->RegionIsInside(1, 1, 10, 10));
    EXPECT_FALSE(e->RegionIsInside(1, 1, 11, 10));
    EXPECT_FALSE(e->IsHitByXY(10.5, 5, 100));  // the tolerance plays no part here
    T2DCoordinate inside(3, 3);
    EXPECT_TRUE(e->IsHit(&inside, 0));
    EXPECT_FALSE(e->IsHit(nullptr, 0));

    EXPECT_EQ(e->InterSectByRect({5, 5, 20, 20}), (TDoubleRect {5, 5, 10, 10}));
    // The x range shrinks to 10..10. One axis without extent zeroes all four values, although y
    // still spans 0..10.
    EXPECT_EQ(e->InterSectByRect({10, 0, 20, 10}), (TDoubleRect {0, 0, 0, 0}));  // touching only
    EXPECT_EQ(e->InterSectByRect({2, 10, 5, 20}), (TDoubleRect {0, 0, 0, 0}));
}

TEST(RectEntity, AssignAndEnvelopeCopyTheRectangleNotTheReferencePoint)
{
    RegisterAll();
    std::unique_ptr<TRectEntity> src(Box(1, 2, 3, 4));
    src->SetIndex(17);
    src->SetRootID(5);
    src->SetRefCoordinate(new T2DCoordinate(1, 1));
    TRectEntity dst;
    // Assign takes the index but leaves the root ID and the reference point of the target at their
    // defaults.
    dst.Assign(src.get());
    EXPECT_EQ(dst.DoubleRect(), src->DoubleRect());
    EXPECT_EQ(dst.Index(), 17);
    EXPECT_EQ(dst.RootID(), 0);
    EXPECT_EQ(dst.RelRefX(), 0);
    src->Move(100, 0);  // a copy, not the same rectangle
    EXPECT_EQ(dst.MinX(), 1);

    // The envelope is a new element that the caller must free.
    std::unique_ptr<TElement> env(src->CreateEnvelope());
    auto* e = dynamic_cast<TRectEntity*>(env.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DoubleRect(), src->DoubleRect());
    EXPECT_EQ(e->RelRefX(), 0);

    TText text;
    text.SetByDoubleRect({0, 0, 30, 4});
    text.Text = QStringLiteral("Dub 1");
    text.Orientation = 0.5;
    text.AddElement(Box(0, 0, 1000, 1000));
    text.Update();  // keeps its rectangle instead of growing by the child
    EXPECT_EQ(text.DoubleRect(), (TDoubleRect {0, 0, 30, 4}));
    // A text's envelope is itself a TText and carries the text and its orientation along with the
    // rectangle.
    std::unique_ptr<TElement> tenv(text.CreateEnvelope());
    auto* t = dynamic_cast<TText*>(tenv.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, QStringLiteral("Dub 1"));
    EXPECT_EQ(t->Orientation, 0.5);
    EXPECT_EQ(t->MaxY(), 4);
}

TEST(RectEntity, SelectedElementNamesItsTarget)
{
    TSelectedElement s;
    EXPECT_EQ(s.SelectName(), QString());
    auto* target = Box(0, 0, 1, 1);
    target->SetName(QStringLiteral("porost"));
    s.SetSel(target);
    EXPECT_EQ(s.SelectName(), QStringLiteral("porost"));
    // The selection holds a handle and does not own its target, so the target may be deleted first
    // and Sel then gives null.
    delete target;  // a freed target reads as none
    EXPECT_EQ(s.Sel(), nullptr);
    EXPECT_EQ(s.SelectName(), QString());

    TPathRectInfoElement info;
    info.SetByDoubleRect({0, 0, 1, 1});
    info.Path = QStringLiteral("D:/MAPY/a.vkm");
    info.A = info.L = info.R = true;
    // Day 45000 counted from 30 December 1899 is 15 March 2023, and the half day is noon.
    info.aTime = 45000.5;
    EXPECT_EQ(info.aTimeString(), QStringLiteral("15.3.2023 12:00:00"));
    info.Reset();
    EXPECT_FALSE(info.IsValid());
    EXPECT_FALSE(info.A || info.L || info.R);
    EXPECT_EQ(info.Path, QStringLiteral("D:/MAPY/a.vkm"));
}

// A rect entity's rectangle and reference point come back from both model
// formats (the older one keeps no reference point).
TEST(RectEntity, BothModelFormatsRoundTrip)
{
    RegisterAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same tree goes through both formats. Its scope ends before the load, so the checks see
    // only what came from the file.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        const QString file = dir.filePath(older ? QStringLiteral("old.kvr") : QStringLiteral("new.kvr"));
        {
            auto root = std::make_unique<TRectEntity>();
            // These fractions are exact in binary, so the loaded values can be compared for plain
            // equality.
            root->SetByDoubleRect({-750000.5, -1100000.25, -740000, -1090000});
            // The fraction (0.5, 1) is the middle of the top edge, which the check after loading
            // expects as position 6.
            root->SetRefCoordinate(new T2DCoordinate(0.5, 1));
            root->SetIndex(3);
            auto* empty = new TRectEntity();
            empty->SetName(QStringLiteral("prázdný"));
            root->AddElement(empty);
            auto* text = new TText();
            text->SetByDoubleRect({10, 20, 40, 25});
            text->Text = QStringLiteral("Ždár");
            text->Orientation = 1.25;
            root->AddElement(text);
            // Without width or height: the size read (0.00001) comes back as none.
            root->AddElement(Box(5, 0, 5, 10));
            root->AddElement(Box(7, 8, 7, 8));
            if (older)
                SaveElementFileOlder(root.get(), file);
            else
                SaveElementFile(root.get(), file);
        }
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* root = dynamic_cast<TRectEntity*>(back.get());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->DoubleRect(), (TDoubleRect {-750000.5, -1100000.25, -740000, -1090000}));
        if (!older) {
            EXPECT_EQ(root->RefPosition(), 6);
            EXPECT_EQ(root->Index(), 3);
        }
        // Children come back in the order they were added: the empty entity, the text, then the
        // two boxes lacking an extent.
        ASSERT_EQ(root->Count(), 4);
        EXPECT_EQ(static_cast<TRectEntity*>(root->Get(2))->DoubleRect(), (TDoubleRect {5, 0, 5, 10}));
        EXPECT_EQ(static_cast<TRectEntity*>(root->Get(3))->DoubleRect(), (TDoubleRect {7, 8, 7, 8}));
        auto* empty = dynamic_cast<TRectEntity*>(root->Get(0));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->GetName(), QStringLiteral("prázdný"));
        // Having no rectangle must survive the trip too, and not turn into a box at zero.
        EXPECT_FALSE(empty->IsValid());
        auto* text = dynamic_cast<TText*>(root->Get(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Text, QStringLiteral("Ždár"));
        EXPECT_EQ(text->Orientation, 1.25);
        EXPECT_EQ(text->DoubleRect(), (TDoubleRect {10, 20, 40, 25}));
    }
}

}  // namespace
