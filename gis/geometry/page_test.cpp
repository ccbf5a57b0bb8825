// The page projection converts both ways through the page's centre, also
// for a page that does not start at 0, fits model rectangles, clamps what
// does not fit 32 bits, and survives both model-file formats.
#include "gis/geometry/page.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr qint32 kMaxInt = std::numeric_limits<qint32>::max();
constexpr qint32 kMinInt = std::numeric_limits<qint32>::min();

// A page of the screen: 96 pixels per inch.
constexpr double kScreenRes = 96 * 1000 / 25.4;

std::unique_ptr<T_Page> MakePage(TRect rect, double res)
{
    auto page = std::make_unique<T_Page>();
    page->SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    page->SetResolution(res, res);
    return page;
}

TEST(RoundClamped, RoundsTiesToEvenWithinThe32BitRange)
{
    struct Case {
        double v;
        qint32 r;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-0.4, 0},
        {1e12, kMaxInt},
        {-1e12, kMinInt},
        {2147483647.4, kMaxInt},
        {-2147483648.4, kMinInt},
        {std::numeric_limits<double>::quiet_NaN(), kMaxInt},
        {std::numeric_limits<double>::infinity(), kMaxInt},
        {-std::numeric_limits<double>::infinity(), kMinInt},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundClamped(c.v), c.r) << c.v;
}

TEST(PageProjection, ConvertsThroughThePageCentre)
{
    const double res = 3779.53;
    struct Case {
        const char* what;
        TRect rect;
        TPoint centre;  // the device point that shows the centre point
    };
    const Case cases[] = {
        {"page at 0", {0, 0, 1000, 800}, {500, 400}},
        // The page's own centre, wherever it starts.
        {"page at (100, 50)", {100, 50, 1100, 850}, {600, 450}},
        {"page at negative units", {-300, -200, 700, 600}, {200, 200}},
        {"odd extent", {0, 0, 1001, 801}, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = MakePage(c.rect, res);
        TPageProjection p;
        p.ChangeProjection({100, 200}, 5000, page.get());
        EXPECT_NEAR(p.MultX(), 5000 / res, 1e-12);
        EXPECT_NEAR(p.MultX(), 1.32291, 1e-5);
        EXPECT_EQ(p.MultY(), p.MultX());
        const TDoubleCoord m = p.GetModelPoint(c.centre.X, c.centre.Y);
        EXPECT_NEAR(m.X, 100, 1e-9);
        EXPECT_NEAR(m.Y, 200, 1e-9);
        EXPECT_EQ(p.GetPageX(100), c.centre.X);
        EXPECT_EQ(p.GetPageY(200), c.centre.Y);
        EXPECT_EQ(p.GetPagePoint(100, 200), c.centre);
        // Y grows north in the model and down on the page.
        EXPECT_GT(p.GetModelY(c.centre.Y - 10), 200);
        EXPECT_EQ(p.GetPageY(200 + 10 * p.MultY()), c.centre.Y - 10);
        // The view is the page rectangle in the model, lower left first.
        const TDoubleRect view = p.ModelView();
        EXPECT_NEAR(view.MinX, 100 - (c.centre.X - c.rect.Left) * p.MultX(), 1e-9);
        EXPECT_NEAR(view.MaxX, 100 + (c.rect.Right - c.centre.X) * p.MultX(), 1e-9);
        EXPECT_NEAR(view.MinY, 200 - (c.rect.Bottom - c.centre.Y) * p.MultY(), 1e-9);
        EXPECT_NEAR(view.MaxY, 200 + (c.centre.Y - c.rect.Top) * p.MultY(), 1e-9);
        EXPECT_EQ(p.GetPageRect(view.MinX, view.MinY, view.MaxX, view.MaxY), c.rect);
        EXPECT_TRUE(p.IsOK());
    }
}

TEST(PageProjection, CentresOnTheClipRegionOnlyWhenAskedTo)
{
    auto page = MakePage({0, 0, 1000, 800}, 1000);
    page->SetClipRegion({200, 100, 400, 301});
    TPageProjection p;
    page->SetClipping(true);
    p.ChangeProjection({-700000, -1100000}, 1000, page.get());
    EXPECT_EQ(p.GetPagePoint(-700000, -1100000), (TPoint {500, 400}));
    page->SetCenterToClipRegion(true);
    p.SetScale(1000);
    EXPECT_EQ(p.GetPagePoint(-700000, -1100000), (TPoint {300, 200}));
    // The clip view is the clip region's, the whole view the page's.
    const TDoubleRect clip = p.CLipModelView();
    EXPECT_NEAR(clip.MinX, -700000 - 100, 1e-6);
    EXPECT_NEAR(clip.MaxY, -1100000 + 100, 1e-6);
    EXPECT_NEAR(clip.MinY, -1100000 - 101, 1e-6);
    EXPECT_NEAR(p.ModelView().MinX, -700000 - 300, 1e-6);
    page->SetClipping(false);
    EXPECT_EQ(p.CLipModelView(), p.ModelView());
    // Writing the clip view sets the clip region from the model rectangle.
    p.SetCLipModelView({-700050, -1100020, -699950, -1099980});
    EXPECT_EQ(page->ClipRegion(), (TRect {250, 180, 350, 220}));
}

TEST(PageProjection, FarPointsClampAndZeroFactorsGiveZero)
{
    auto page = MakePage({0, 0, 1000, 800}, kScreenRes);
    TPageProjection p;
    // Nothing set up: every factor is 0.
    EXPECT_EQ(p.GetPageX(5), 0);
    EXPECT_EQ(p.GetPagePoint(5, 5), (TPoint {0, 0}));
    EXPECT_EQ(p.GetPageLength(5), 0);
    EXPECT_EQ(p.GetPageLengthHoriz1(5), 0);
    EXPECT_FALSE(p.IsOK());
    p.ChangeProjection({100, 200}, 5000, page.get());
    EXPECT_EQ(p.GetPageX(1e300), kMaxInt);
    EXPECT_EQ(p.GetPagePoint(1e300, 200).X, kMaxInt);
    EXPECT_EQ(p.GetPageX(-1e300), kMinInt);
    EXPECT_EQ(p.GetPageY(-1e300), kMaxInt);  // south is down the page
    EXPECT_EQ(p.GetPageX(std::nan("")), kMaxInt);
    EXPECT_EQ(p.GetPageLength(1e300), kMaxInt);
}

TEST(PageProjection, LengthsAndAreas)
{
    // 2 units per metre across, 4 down: MultX 500, MultY 250 at scale 1000.
    auto page = std::make_unique<T_Page>();
    page->SetRect(0, 0, 100, 100);
    page->SetResolution(2, 4);
    TPageProjection p;
    p.ChangeProjection({1, 1}, 1000, page.get());
    EXPECT_EQ(p.MultX(), 500);
    EXPECT_EQ(p.MultY(), 250);
    EXPECT_EQ(p.UniMult(), 500);
    EXPECT_EQ(p.GetModelLength(3), 1500);
    EXPECT_EQ(p.GetModelLengthHoriz(3), 1500);
    EXPECT_EQ(p.GetModelLengthVert(3), 750);
    EXPECT_EQ(p.GetModelArea(2, 3), 2 * 500 * 3 * 250);
    EXPECT_EQ(p.GetPageLength(625), 2);  // 2.5 to the even neighbour
    EXPECT_EQ(p.GetPageLengthVert1(875), 4);
    EXPECT_EQ(p.GetPageLengthHoriz1(1250), 2);
    std::unique_ptr<T2DCoordinate> c(p.GetModelPointElement(50, 50));
    EXPECT_EQ(c->DoubleCoord(), (TDoubleCoord {1, 1}));
}

TEST(PageProjection, FittingARectangleShowsAllOfIt)
{
    struct Case {
        const char* what;
        TRect page;
        TDoubleRect model;
        double scale;
    };
    // Pages of 1 m by 1 m at 1000 units per metre.
    const Case cases[] = {
        {"twice as wide as tall", {0, 0, 1000, 1000}, {0, 0, 2000, 1000}, 2000},
        {"twice as tall as wide", {0, 0, 1000, 1000}, {0, 0, 1000, 2000}, 2000},
        // The page's extent, not its right edge, sets the scale.
        {"page not at 0", {100, 50, 1100, 1050}, {-700000, -1100000, -698000, -1099000}, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = MakePage(c.page, 1000);
        TPageProjection p;
        p.ChangeProjectionByRect(c.model, page.get());
        EXPECT_NEAR(p.Scale(), c.scale, 1e-9);
        EXPECT_NEAR(p.Center_X(), (c.model.MinX + c.model.MaxX) / 2, 1e-9);
        EXPECT_NEAR(p.Center_Y(), (c.model.MinY + c.model.MaxY) / 2, 1e-9);
        const TDoubleRect view = p.ModelView();
        EXPECT_LE(view.MinX, c.model.MinX + 1e-6);
        EXPECT_LE(view.MinY, c.model.MinY + 1e-6);
        EXPECT_GE(view.MaxX, c.model.MaxX - 1e-6);
        EXPECT_GE(view.MaxY, c.model.MaxY - 1e-6);
        // The model view written is the one read back along its longer side.
        TPageProjection q;
        q.SetPage(page.get());
        q.SetModelView(c.model);
        EXPECT_EQ(q.ModelView(), view);
    }
    // From a rectangle element.
    auto page = MakePage({0, 0, 1000, 1000}, 1000);
    TRectangle r({10, 20, 30, 40});
    TPageProjection p;
    p.ChangeProjectionByRectangle(&r, page.get());
    EXPECT_NEAR(p.Scale(), 20, 1e-12);
    EXPECT_NEAR(p.Center_X(), 20, 1e-12);
}

TEST(PageProjection, AZeroResolutionLeavesTheFactors)
{
    auto good = MakePage({0, 0, 1000, 800}, 1000);
    auto bad = MakePage({0, 0, 1000, 800}, 0);
    TPageProjection p;
    p.ChangeProjection({100, 200}, 5000, good.get());
    const double multX = p.MultX(), addY = p.AddY();
    // The error reaches the caller after centre, scale and page are stored.
    EXPECT_THROW(p.ChangeProjection({300, 400}, 7000, bad.get()), Exception);
    EXPECT_EQ(p.CenterPoint(), (TDoubleCoord {300, 400}));
    EXPECT_EQ(p.Scale(), 7000);
    EXPECT_EQ(p.Page(), bad.get());
    EXPECT_EQ(p.MultX(), multX);
    EXPECT_EQ(p.AddY(), addY);
    EXPECT_THROW(p.ChangeProjectionSimple(bad.get()), Exception);
    // Fitting swallows it and changes nothing.
    p.SetModelView({0, 0, 10, 10});
    EXPECT_EQ(p.CenterPoint(), (TDoubleCoord {300, 400}));
    EXPECT_EQ(p.MultX(), multX);
    // A page freed elsewhere reads as none and nothing recomputes.
    p.ChangeProjection({100, 200}, 5000, good.get());
    good.reset();
    EXPECT_EQ(p.Page(), nullptr);
    p.SetScale(10000);
    EXPECT_EQ(p.Scale(), 10000);
    EXPECT_EQ(p.MultX(), multX);
    EXPECT_EQ(p.ModelView(), TDoubleRect {});
}

TEST(PageProjection, SimpleProjectionMeasuresMetresOfPage)
{
    for (const TRect rect : {TRect {0, 0, 1000, 800}, TRect {100, 50, 1100, 850}}) {
        SCOPED_TRACE(rect.Left);
        auto page = MakePage(rect, 1000);
        TPageProjection p;
        p.ChangeProjectionSimple(page.get());
        EXPECT_EQ(p.Scale(), 1);
        EXPECT_NEAR(p.AddX(), -rect.Left * 0.001, 1e-15);
        // The lower left corner is the origin, the upper right (1, 0.8).
        const TDoubleCoord ll = p.GetModelPoint(rect.Left, rect.Bottom);
        const TDoubleCoord ur = p.GetModelPoint(rect.Right, rect.Top);
        EXPECT_NEAR(ll.X, 0, 1e-12);
        EXPECT_NEAR(ll.Y, 0, 1e-12);
        EXPECT_NEAR(ur.X, 1, 1e-12);
        EXPECT_NEAR(ur.Y, 0.8, 1e-12);
    }
}

TEST(Projection, VirtualScaleAngleOkAndAssign)
{
    TPageProjection p;
    EXPECT_EQ(p.VirtualScale(), 5000);
    p.SetVirtualScale(0);
    EXPECT_EQ(p.VirtualScale(), 5000);
    p.SetVirtualScale(2500);
    EXPECT_EQ(p.VirtualScale(), 2500);

    struct Ok {
        TDoubleCoord centre;
        double scale;
        bool ok;
    };
    const Ok oks[] = {
        {{0, 0}, 5000, false},
        {{1, 0}, 5000, true},
        {{0, -1}, 5000, true},
        {{1, 1}, 0, false},
        {{1, 1}, -5, false},
        {{1, 1}, 1e30, false},
        {{1, 1}, 9.9e29, true},
    };
    for (const Ok& c : oks) {
        TProjection q;
        q.SetCenterPoint(c.centre);
        q.SetScale(c.scale);
        EXPECT_EQ(q.IsOK(), c.ok) << c.centre.X << "," << c.centre.Y << " " << c.scale;
    }

    // The rotation centre follows the centre while it is (0, 0).
    auto page = MakePage({0, 0, 1000, 800}, 1000);
    p.ChangeProjection({5, 6}, 100, page.get());
    p.SetAngle(0.5);
    EXPECT_EQ(p.RotateCenter_X(), 5);
    EXPECT_EQ(p.RotateCenter_Y(), 6);
    p.ChangeProjection({7, 8}, 100, page.get());
    p.SetAngle(0.7);
    EXPECT_EQ(p.RotateCenter_X(), 5);
    EXPECT_EQ(p.Angle(), 0.7);

    // Assign recomputes from the centre and scale, takes the virtual scale
    // as read and leaves angle and rotation centre.
    TPageProjection target;
    target.SetPage(page.get());
    TPageProjection source;
    auto other = MakePage({0, 0, 500, 500}, 10);
    source.ChangeProjection({1000, 2000}, 300, other.get());
    target.Assign(&source);
    EXPECT_EQ(target.CenterPoint(), (TDoubleCoord {1000, 2000}));
    EXPECT_EQ(target.Scale(), 300);
    EXPECT_EQ(target.VirtualScale(), 5000);
    EXPECT_EQ(target.MultX(), source.MultX());
    EXPECT_EQ(target.AddY(), source.AddY());
    EXPECT_EQ(target.Page(), page.get());
    EXPECT_EQ(target.Angle(), 0);
}

TEST(Page, AssignCopiesAllButTheHandler)
{
    T_Page a;
    a.SetRectPoints({1, 2}, {3, 4});
    a.SetResolution(5, 6);
    a.SetColor(0x123456);
    a.SetClipRegion({7, 8, 9, 10});
    a.SetClipping(true);
    a.SetCenterToClipRegion(true);
    T_Page b;
    b.Assign(&a);
    EXPECT_EQ(b.Rect(), (TRect {1, 2, 3, 4}));
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Resolution(), (TDoubleCoord {5, 6}));
    EXPECT_EQ(b.Color(), 0x123456);
    EXPECT_EQ(b.ClipRegion(), (TRect {7, 8, 9, 10}));
    EXPECT_TRUE(b.Clipping());
    EXPECT_TRUE(b.CenterToClipRegion());
    TPageProjection notAPage;
    b.Assign(&notAPage);
    EXPECT_EQ(b.Color(), 0x123456);
    // A rectangle from a damaged file spans more than 32 bits: the extent
    // wraps, the centre stays inside, nothing overflows.
    b.SetRect(kMinInt, kMinInt, kMaxInt, kMaxInt);
    b.SetClipping(false);
    EXPECT_EQ(b.Width(), -1);
    EXPECT_EQ(b.CentrePoint(), (TPoint {-1, -1}));
}

// The page's 56-byte record as the file must hold it, written by hand.
QByteArray PageRecord(const T_Page& page)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    s << quint16(0) << qint32(page.Color()) << page.HRes() << page.VRes();
    for (const TRect& r : {page.Rect(), page.ClipRegion()}) s << r.Left << r.Top << r.Right << r.Bottom;
    s << quint8(page.Clipping()) << quint8(page.CenterToClipRegion());
    return bytes;
}

TEST(PageProjection, BothModelFormatsKeepPageAndProjection)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        const QString file = dir.filePath(older ? QStringLiteral("old.kvr") : QStringLiteral("new.kvr"));
        QByteArray record;
        {
            auto root = std::make_unique<TOwnerEntity>();
            root->SetName(QStringLiteral("device"));
            // Other elements first, so that the page is not the first record.
            for (int i = 0; i < 7; ++i) root->AddElement(new T2DCoordinate(i, i));
            auto* page = new T_Page();
            page->SetName(QStringLiteral("page"));
            page->SetRect(100, 50, 1100, 850);
            page->SetResolution(kScreenRes, kScreenRes * 2);
            page->SetColor(0x00FF8040);
            page->SetClipRegion({110, 60, 1000, 800});
            page->SetClipping(true);
            root->AddElement(page);
            auto* p = new TPageProjection();
            p->SetName(QStringLiteral("projection"));
            p->ChangeProjection({-700000.5, -1100000.25}, 5000, page);
            p->SetVirtualScale(10000);
            root->AddElement(p);
            record = PageRecord(*page);
            if (older)
                SaveElementFileOlder(root.get(), file);
            else
                SaveElementFile(root.get(), file);
        }
        if (older) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(record.size(), 56);
            EXPECT_TRUE(f.readAll().contains(record));
        }
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* root = dynamic_cast<TOwnerEntity*>(back.get());
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->Count(), 9);
        auto* page = dynamic_cast<T_Page*>(root->Get(7));
        auto* p = dynamic_cast<TPageProjection*>(root->Get(8));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(page->Name(), QStringLiteral("page"));
        EXPECT_EQ(page->Color(), 0x00FF8040);
        EXPECT_TRUE(page->Clipping());
        EXPECT_EQ(p->Name(), QStringLiteral("projection"));
        EXPECT_EQ(p->Page(), page);
        EXPECT_EQ(p->CenterPoint(), (TDoubleCoord {-700000.5, -1100000.25}));
        EXPECT_EQ(p->Scale(), 5000);
        EXPECT_EQ(p->VirtualScale(), 10000);
        if (older) {
            // Only the older record keeps the page's rectangle and
            // resolution; the projection is recomputed from them.
            EXPECT_EQ(page->Rect(), (TRect {100, 50, 1100, 850}));
            EXPECT_EQ(page->ClipRegion(), (TRect {110, 60, 1000, 800}));
            EXPECT_EQ(page->VRes(), kScreenRes * 2);
            EXPECT_EQ(p->GetPagePoint(-700000.5, -1100000.25), (TPoint {600, 450}));
            EXPECT_NEAR(p->MultY(), 5000 / (kScreenRes * 2), 1e-15);
        }
    }
}

// A projection whose page lies outside the saved tree and was saved before
// in a file of its own: the page's old number is no reference into the new
// file, where it would name the other page.
TEST(PageProjection, APageOutsideTheTreeIsNeverTakenForAnotherPage)
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        auto page = MakePage({0, 0, 800, 600}, kScreenRes);
        page->SetName(QStringLiteral("page"));
        SaveElementFile(page.get(), dir.filePath(QStringLiteral("page.kvr")));
        ASSERT_EQ(page->ID, 0);

        TOwnerEntity root;
        auto* other = new T_Page();
        other->SetName(QStringLiteral("other page"));
        root.AddElement(other);
        auto* p = new TPageProjection();
        p->ChangeProjection({100, 200}, 5000, page.get());
        root.AddElement(p);
        const QString file = dir.filePath(older ? QStringLiteral("tree.tpf") : QStringLiteral("tree.kvr"));
        if (older)
            SaveElementFileOlder(&root, file);
        else
            SaveElementFile(&root, file);

        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* r = dynamic_cast<TOwnerEntity*>(back.get());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Count(), 2);
        auto* loaded = dynamic_cast<TPageProjection*>(r->Get(1));
        ASSERT_NE(loaded, nullptr);
        T_Page* got = loaded->Page();
        EXPECT_NE(got, r->Get(0));
        if (older) {
            EXPECT_EQ(got, nullptr);  // the format holds no element outside the tree
        } else if (got && got != r->Get(0)) {
            // A copy written in place (the current format keeps no
            // resolution, so the projection may refuse it); it belongs to
            // no one.
            EXPECT_EQ(got->Name().toStdString(), "page");
            delete got;
        }
    }
}

}  // namespace
