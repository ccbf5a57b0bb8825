// Rect entities widen to cover what is filed in them.
#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"

#include <gtest/gtest.h>

namespace {

TRectEntity* Rect(double x0, double y0, double x1, double y1)
{
    auto* r = new TRectEntity();
    r->SetRect(TRectangle {x0, y0, x1, y1});
    return r;
}

TEST(RectEntity, UpdateRectWidensByValidRectanglesOnly)
{
    std::unique_ptr<TRectEntity> group(Rect(0, 0, 1, 1));
    std::unique_ptr<TRectEntity> far(Rect(5, -2, 6, 3));
    UpdateRect(group.get(), far.get());
    EXPECT_EQ(group->Rect().MinX, 0);
    EXPECT_EQ(group->Rect().MinY, -2);
    EXPECT_EQ(group->Rect().MaxX, 6);
    EXPECT_EQ(group->Rect().MaxY, 3);
    EXPECT_TRUE(group->NoElements());  // nothing is added

    std::unique_ptr<TRectEntity> invalid(new TRectEntity());
    TStringEntity other;
    UpdateRect(group.get(), invalid.get());
    UpdateRect(group.get(), &other);
    UpdateRect(group.get(), nullptr);
    EXPECT_EQ(group->Rect().MaxX, 6);

    std::unique_ptr<TRectEntity> empty(new TRectEntity());
    UpdateRect(empty.get(), far.get());
    EXPECT_TRUE(empty->Rect().IsValid());
    EXPECT_EQ(empty->GetPropertyFloatByName("MinX"), 5);
}

}  // namespace
