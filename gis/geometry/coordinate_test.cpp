// Coordinates and rectangles: values, corners kept sorted, growing, the
// closed-interval tests, and both model-file formats.
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Called before the property access by text and before the model files are loaded. Two tests call
// it, and both can run in one process, so the three registration calls must bear repetition.
void RegisterAll()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
}

TEST(Coordinate, AxesAndCopies)
{
    T2DCoordinate c(3, 4);
    c.SetZ(9);
    EXPECT_EQ(c.GetZ(), -1);  // a 2D coordinate has no Z
    c.SetCS(7);
    // The caller owns what CreateDuplicate returns; the copy keeps the class and the CS tag as
    // well as the axes.
    std::unique_ptr<TCoordinate> dup(c.CreateDuplicate());
    EXPECT_EQ(dup->ClassType().name, QStringLiteral("T2DCoordinate"));
    EXPECT_EQ(dup->DoubleCoord(), (TDoubleCoord {3, 4}));
    EXPECT_EQ(dup->CS(), 7);
    TDoubleRect region;
    c.GetRegion(region);
    EXPECT_EQ(region, (TDoubleRect {3, 4, 3, 4}));

    T3DCoordinate z;
    z.SetXY(1, 2);
    z.SetZ(5);
    std::unique_ptr<TCoordinate> zdup(z.CreateDuplicate());
    EXPECT_EQ(zdup->GetZ(), 5);
    std::unique_ptr<TElement> env(z.CreateEnvelope());
    EXPECT_EQ(static_cast<TCoordinate*>(env.get())->GetZ(), 5);
    EXPECT_EQ(static_cast<TCoordinate*>(env.get())->GetY(), 2);

    // Through the published properties, as scripts see them.
    RegisterAll();
    EXPECT_TRUE(SetPublishedPropText(&c, QStringLiteral("x"), QStringLiteral("12.5")));
    EXPECT_EQ(c.GetX(), 12.5);
    EXPECT_EQ(GetPublishedPropText(&c, QStringLiteral("Y")), QStringLiteral("4"));
}

TEST(Rectangle, EmptyGrowsToThePointAndStaysValidOnlyWithinRange)
{
    TRectangle r;
    EXPECT_FALSE(r.IsValid());
    // An empty rectangle is held inside out, min 1e30 and max -1e30, so the height is -1e30 - 1e30
    // and the first point replaces all four values.
    EXPECT_EQ(r.Height(), -2e30);
    r.UpdateByXY(5, 7);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {5, 7, 5, 7}));
    EXPECT_EQ(r.Width(), 0);

    TRectangle empty;
    r.UpdateByRectangle(&empty);
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {5, 7, 5, 7}));
    r.UpdateByDoubleRect(kEmptyDoubleRect);  // no test: spans everything and so is invalid
    // Both corners count as points: the min corner (1e30, 1e30) raises the max and the max corner
    // (-1e30, -1e30) lowers the min.
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {-1e30, -1e30, 1e30, 1e30}));
    EXPECT_FALSE(r.IsValid());

    struct Case {
        const char* what;
        TDoubleRect r;
        bool valid;
    };
    // Validity needs min not above max and the values strictly inside ±1e30; a single point
    // passes, which is why the empty rectangle turned valid after one UpdateByXY.
    for (const Case& c : {Case {"point", {1, 1, 1, 1}, true}, Case {"min above max", {2, 0, 1, 1}, false},
             Case {"corner at 1e30", {0, 0, 1e30, 1}, false},
             Case {"corner at -1e30", {-1e30, 0, 1, 1}, false},
             Case {"just inside the range", {-9.9e29, 0, 9.9e29, 1}, true}})
        EXPECT_EQ(TRectangle::IsValid(c.r), c.valid) << c.what;
}

TEST(Rectangle, OverlapIsClosed)
{
    TRectangle base({0, 0, 10, 10});
    struct Case {
        const char* what;
        TDoubleRect other;
        bool overlaps;
    };
    // A shared edge (x = 10) or corner (0, 0) counts as overlap, and a gap of 0.0001 does not.
    // Each pair is asked both ways, since the answer must not depend on the order.
    for (const Case& c : {Case {"edge", {10, 0, 20, 10}, true}, Case {"corner", {-5, -5, 0, 0}, true},
             Case {"beside", {10.0001, 0, 20, 10}, false}, Case {"inside", {2, 2, 3, 3}, true}}) {
        TRectangle other(c.other);
        EXPECT_EQ(base.IsOverlap(&other), c.overlaps) << c.what;
        EXPECT_EQ(other.IsOverlap(&base), c.overlaps) << c.what;
    }
}

TEST(Rectangle, CornersSortAndSingleValuesDoNot)
{
    TRectangle r({0, 0, 10, 10});
    // (-5, 20) replaces the old max and is then sorted axis by axis against min (0, 0): X gives -5
    // and 0, Y gives 0 and 20.
    r.SetMax(new T2DCoordinate(-5, 20));
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {-5, 0, 0, 20}));
    // The corner elements read and write the rectangle.
    r.Min()->SetX(-8);
    EXPECT_EQ(r.MinX(), -8);
    EXPECT_EQ(r.Max()->GetY(), 20);
    // A corner of another rectangle gives its values and stays with it.
    TRectangle other({1, 2, 3, 4});
    r.SetMin(other.Min());
    EXPECT_EQ(r.MinX(), 0);  // (1, 2) sorted against max (0, 20)
    EXPECT_EQ(r.MaxX(), 1);
    EXPECT_EQ(other.Min()->GetX(), 1);
    // Sorting would put -100 into MinX; the single-value setter leaves the order of min and max to
    // its caller.
    r.SetMaxX(-100);  // not sorted
    EXPECT_EQ(r.MaxX(), -100);
}

TEST(Rectangle, GrowMovesByTheUnclampedDelta)
{
    TRectangle r({0, 0, 20, 10});
    // Each side moves by half the delta asked for, so MinX goes to 0 + 30 / 2 = 15, while the
    // width 20 - 30 is held at 0. Clamping the delta first would have given MinX 10.
    r.Grow(-30, 0);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.MinX(), 15);
    EXPECT_EQ(r.Height(), 10);

    TRectangle g({0, 0, 20, 10});
    g.Grow(4, 2);
    EXPECT_EQ(g.DoubleRect(), (TDoubleRect {-2, -1, 22, 11}));

    TRectangle k({0, 0, 20, 10});
    k.GrowbyKoef(1.5);  // 1.5 times the sides, about the centre
    EXPECT_EQ(k.DoubleRect(), (TDoubleRect {-5, -2.5, 25, 12.5}));
    EXPECT_EQ(k.CenterCoord(), (TDoubleCoord {10, 5}));
    // AsDoubleRect adds 10 units on each side of the stored rectangle: -5 becomes -15 and 12.5
    // becomes 22.5.
    EXPECT_EQ(k.AsDoubleRect(), (TDoubleRect {-15, -12.5, 35, 22.5}));
}

TEST(Rectangle, CopiesAndAssign)
{
    TRectangle r({1, 2, 3, 4});
    std::unique_ptr<TRectangle> dup(r.CreateDuplicate());
    EXPECT_EQ(dup->DoubleRect(), r.DoubleRect());
    std::unique_ptr<TElement> env(r.CreateEnvelope());
    EXPECT_EQ(static_cast<TRectangle*>(env.get())->DoubleRect(), r.DoubleRect());
    TRectangle target;
    T2DCoordinate notARectangle(9, 9);
    // A source of another class changes nothing; had the point been taken over, the target would
    // be valid.
    target.Assign(&notARectangle);
    EXPECT_FALSE(target.IsValid());
    target.Assign(&r);
    EXPECT_EQ(target.DoubleRect(), r.DoubleRect());
}

// Both formats give back coordinates (2D, 3D, the tag) and rectangles.
TEST(Coordinate, BothModelFormatsRoundTrip)
{
    RegisterAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto build = [] {
        auto* root = new TOwnerEntity();
        root->SetName(QStringLiteral("root"));
        auto* a = new T2DCoordinate(-740000.125, -1050000.5);
        a->SetCS(3);
        root->AddElement(a);
        auto* b = new T3DCoordinate();
        // 1e-300 is far below what a float can hold, so a format that narrowed its numbers would
        // give back 0.
        b->SetXY(1e-300, -0.0);
        b->SetZ(412.25);
        root->AddElement(b);
        root->AddElement(new TRectangle({-7e5, -1.2e6, -6.5e5, -1.1e6}));
        root->AddElement(new TRectangle());
        return root;
    };
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        const QString file = dir.filePath(older ? QStringLiteral("old.kvr") : QStringLiteral("new.kvr"));
        {
            // The tree is destroyed at the end of this block, so what is checked later comes from
            // the file alone.
            std::unique_ptr<TOwnerEntity> root(build());
            if (older)
                SaveElementFileOlder(root.get(), file);
            else
                SaveElementFile(root.get(), file);
        }
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* root = dynamic_cast<TOwnerEntity*>(back.get());
        ASSERT_NE(root, nullptr);
        // Elements come back in the order they were added; the checks below rely on it for their
        // indexes.
        ASSERT_EQ(root->Count(), 4);
        auto* a = dynamic_cast<T2DCoordinate*>(root->Get(0));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->DoubleCoord(), (TDoubleCoord {-740000.125, -1050000.5}));
        EXPECT_EQ(a->CS(), 3);
        auto* b = dynamic_cast<T3DCoordinate*>(root->Get(1));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetX(), 1e-300);
        EXPECT_EQ(b->GetZ(), 412.25);
        auto* r = dynamic_cast<TRectangle*>(root->Get(2));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->DoubleRect(), (TDoubleRect {-7e5, -1.2e6, -6.5e5, -1.1e6}));
        auto* e = dynamic_cast<TRectangle*>(root->Get(3));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->DoubleRect(), kEmptyDoubleRect);
    }
}

}  // namespace
