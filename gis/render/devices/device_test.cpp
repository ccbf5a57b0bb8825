// The canvas device draws known shapes into an image: lines leave out their
// end pixel, polygons are clipped to the page's clip rectangle (open chains
// stay open), holes stay empty, XOR drawing undoes itself, the turned view
// turns what it should, and the forwarding device answers none without a
// target.
#include "gis/render/devices/device.h"

#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/render/devices/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Expected pixels in the canvas tests are worked out by hand for this size, and the projection
// centre (50, 50) is half of it. Changing it means recomputing them.
constexpr int kSize = 100;

// A 100 x 100 image on which one model metre is one pixel: model (x, y) is
// device (x, 100 - y).
struct TestCanvas {
    // Declared before the device, so it is destroyed after it: the device's painter works directly
    // on this image and must never outlive it.
    QImage image {kSize, kSize, QImage::Format_RGB32};
    std::unique_ptr<TBitmapDevice> device;

    // The order matters: SetBitmap takes the page from the image, and ChangeProjection then reads
    // the page's resolution. The white fill comes first, so that whatever is not white later was
    // drawn by the device.
    TestCanvas()
    {
        RegisterDeviceClasses();
        image.fill(Qt::white);
        device = std::make_unique<TBitmapDevice>();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        // The scale is set to the page's own resolution in pixels per metre, so the two cancel and
        // one model metre covers one pixel.
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
        device->SetPen(QPen(Qt::black));
        device->SetBrush(QBrush(Qt::black));
    }
    // Detaches the image while it still exists; the members are only destroyed after this body has
    // run.
    ~TestCanvas() { device->SetBitmap(nullptr); }

    // Takes device coordinates, row 0 at the top. The mask drops the top byte, which holds no
    // colour in an RGB32 image; any colour other than pure white counts as ink.
    bool Ink(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
    // The rectangle is in device units and half-open: with a right edge of 90 the last column
    // painted is 89. The region has no effect on its own account here; clipping is switched on
    // along with it.
    void Clip(TRect r)
    {
        device->Page()->SetClipRegion(r);
        device->Page()->SetClipping(true);
    }
};

// Builds a geometry from model points in the order given and then brings its bounding rectangle up
// to date, which the clipping decision depends on. The ring is not closed here: a caller who wants
// it closed repeats the first point, as Box does.
template <class T> std::unique_ptr<T> Shape(std::initializer_list<TDoubleCoord> points)
{
    auto shape = std::make_unique<T>();
    for (const TDoubleCoord& p : points) shape->AddXY(p.X, p.Y);
    shape->RecalculateRect();
    return shape;
}

// A box from model (x0, y0) to (x1, y1) as a closed ring.
std::unique_ptr<TAreaElement> Box(double x0, double y0, double x1, double y1)
{
    return Shape<TAreaElement>({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// One row of the drawing table: draw works in model coordinates, while ink and clear list device
// pixels that must and must not be painted. Rows thus mirror: a shape at model y 70 to 90 is
// checked at rows 10 to 30.
struct DrawCase {
    const char* name;
    std::function<void(TestCanvas&)> draw;
    std::vector<QPoint> ink;
    std::vector<QPoint> clear;
};

TEST(CanvasDevice, DrawsKnownShapes)
{
    const DrawCase cases[] = {
        {"a thin line leaves out its end pixel",
            [](TestCanvas& c) {
                c.device->MoveTo(10, 50);
                c.device->LineTo(20, 50);
            },
            {{10, 50}, {19, 50}}, {{20, 50}, {9, 50}}},
        {"a chain of lines paints its joints once",
            [](TestCanvas& c) {
                // On the device this runs (10, 60), (20, 60), (20, 70). The first line leaves out
                // the joint (20, 60) and the second paints it as its start; only the end of the
                // chain, (20, 70), stays white.
                c.device->MoveTo(10, 40);
                c.device->LineTo(20, 40);
                c.device->LineTo(20, 30);
            },
            {{10, 60}, {20, 60}, {20, 69}}, {{20, 70}}},
        {"a line is clipped at the clip rectangle",
            [](TestCanvas& c) {
                // The line would run on to column 150. Column 89 is the last inside the clip
                // rectangle; column 90 itself is not checked, only 91 and beyond.
                c.Clip({10, 10, 90, 90});
                c.device->MoveTo(50, 50);
                c.device->LineTo(150, 50);
            },
            {{50, 50}, {89, 50}}, {{91, 50}, {99, 50}}},
        {"a filled polygon leaves out its right and bottom edges",
            [](TestCanvas& c) {
                // Without a pen only the fill is tested. An outline would paint the right and
                // bottom edges too, column 30 and row 30, which the fill leaves out.
                c.device->SetPen(QPen(Qt::NoPen));
                c.device->Polygon(Box(10, 70, 30, 90).get());
            },
            {{10, 10}, {29, 29}, {10, 29}}, {{30, 30}, {30, 15}, {15, 30}, {9, 15}}},
        {"a polygon partly outside the page is filled up to its border",
            [](TestCanvas& c) { c.device->Polygon(Box(-50, -50, 50, 50).get()); },
            {{0, 99}, {48, 52}, {0, 51}}, {{60, 40}, {52, 99}}},
        {"a polygon partly outside the clip rectangle stays inside it",
            [](TestCanvas& c) {
                c.Clip({20, 20, 80, 80});
                c.device->SetPen(QPen(Qt::NoPen));
                c.device->Polygon(Box(0, 0, 100, 100).get());
            },
            {{20, 20}, {50, 50}, {79, 79}}, {{19, 50}, {50, 19}, {80, 50}, {50, 80}}},
        {"a polygon wholly outside draws nothing",
            [](TestCanvas& c) { c.device->Polygon(Box(200, 200, 300, 300).get()); }, {},
            {{0, 0}, {99, 0}, {0, 99}, {99, 99}}},
        {"an open polyline leaving the clip rectangle stays open",
            [](TestCanvas& c) {
                // On the device the chain runs (20, 50), (150, 50), (150, 80), (20, 80). It leaves
                // and re-enters on the right, so two separate pieces must remain, joined neither
                // at column 90 nor at column 20.
                c.Clip({10, 10, 90, 90});
                c.device->Polyline(Shape<TPolyLineElement>({{20, 50}, {150, 50}, {150, 20}, {20, 20}}).get());
            },
            {{20, 50}, {50, 50}, {89, 50}, {50, 80}, {89, 80}},
            // Neither along the clip border nor back to the start.
            {{90, 65}, {89, 65}, {20, 65}, {21, 65}, {90, 60}}},
        {"an area with a hole leaves the hole empty",
            [](TestCanvas& c) {
                c.device->SetPen(QPen(Qt::NoPen));
                auto area = Box(10, 40, 60, 90);
                // release() gives the hole up to the area, so the test no longer frees it. On the
                // device the hole covers columns and rows 25 to 44; column 45 is already painted
                // area again, by the same half-open rule as the outer edge.
                area->AddHole(Box(25, 55, 45, 75).release());
                c.device->PolyPolygon(area.get());
            },
            {{10, 10}, {59, 59}, {24, 35}, {45, 35}}, {{25, 35}, {35, 35}, {44, 44}, {60, 35}}},
        {"a hole clipped away entirely leaves the area drawn",
            [](TestCanvas& c) {
                // The hole lies at device columns and rows 60 to 80, wholly beyond this clip
                // rectangle. Losing that ring must not lose the outer one, which still fills from
                // 10 to 49.
                c.Clip({0, 0, 50, 50});
                c.device->SetPen(QPen(Qt::NoPen));
                auto area = Box(10, 10, 90, 90);
                area->AddHole(Box(60, 20, 80, 40).release());
                c.device->PolyPolygon(area.get());
            },
            {{10, 10}, {40, 40}, {49, 49}}, {{70, 70}, {55, 30}, {50, 30}, {30, 50}}},
        {"a turned view turns polygons and lines but not polylines",
            [](TestCanvas& c) {
                c.device->Projection()->SetRotateCenter_X(50);
                c.device->Projection()->SetRotateCenter_Y(50);
                // A positive angle turns clockwise: an offset (dx, dy) from the centre becomes
                // (dy, -dx). The box below has offsets 20 to 30 by -5 to 5 and so lands on device
                // columns 45 to 55, rows 70 to 80.
                c.device->Projection()->SetAngle(M_PI / 2);
                c.device->SetPen(QPen(Qt::NoPen));
                // Model (75, 50) turns a quarter clockwise about (50, 50)
                // to (50, 25), device (50, 75).
                c.device->Polygon(Box(70, 45, 80, 55).get());
                // The polyline and the line have no fill, so they need the pen back to leave any
                // ink.
                c.device->SetPen(QPen(Qt::black));
                c.device->Polyline(Shape<TPolyLineElement>({{70, 80}, {80, 80}}).get());
                c.device->MoveTo(10, 50);
                c.device->LineTo(20, 50);
            },
            // The polyline at device row 20 unturned; the line from model
            // x 10 to 20 turned to device column 50, rows 10 to 20.
            {{50, 75}, {46, 71}, {72, 20}, {50, 10}, {50, 19}}, {{75, 50}, {50, 25}, {20, 50}, {15, 50}}},
    };
    for (const DrawCase& tc : cases) {
        // A new canvas for each case, because the cases change pen, clip rectangle and rotation
        // and none of that may reach the next one.
        TestCanvas c;
        tc.draw(c);
        for (const QPoint& p : tc.ink)
            EXPECT_TRUE(c.Ink(p.x(), p.y())) << tc.name << " ink at " << p.x() << "," << p.y();
        for (const QPoint& p : tc.clear)
            EXPECT_FALSE(c.Ink(p.x(), p.y())) << tc.name << " clear at " << p.x() << "," << p.y();
    }
}

TEST(Device, TurnsPointsAboutTheRotationCentre)
{
    RegisterDeviceClasses();
    // A plain device is enough, since the rotation uses nothing but the projection, which the
    // constructor makes. No canvas or page size is needed.
    TDevice device;
    TPageProjection* p = device.Projection();
    p->SetRotateCenter_X(100);
    p->SetRotateCenter_Y(200);
    double x = 130, y = 240;
    device.TransformIn(x, y);
    EXPECT_EQ(x, 130) << "no turn at angle 0, whatever the centre";
    EXPECT_EQ(y, 240);
    const struct {
        double angle;
        TDoubleCoord in;
        TDoubleCoord turned;
    } cases[] = {
        // A quarter clockwise: north of the centre becomes east of it.
        {M_PI / 2, {100, 250}, {150, 200}},
        {M_PI, {130, 240}, {70, 160}},
        {-M_PI / 2, {100, 250}, {50, 200}},
        {0.3, {100, 200}, {100, 200}},
    };
    // Half a turn takes the offset (30, 40) to (-30, -40), so (130, 240) becomes (70, 160). The
    // last case is the centre itself, which stays put at any angle. Results are compared with a
    // tolerance because the sine and cosine of these angles are not exact.
    for (const auto& tc : cases) {
        p->SetAngle(tc.angle);
        double tx = tc.in.X, ty = tc.in.Y;
        device.TransformIn(tx, ty);
        EXPECT_NEAR(tx, tc.turned.X, 1e-9) << tc.angle;
        EXPECT_NEAR(ty, tc.turned.Y, 1e-9) << tc.angle;
        // Works on the already turned point, so the two calls must cancel out.
        device.TransformOut(tx, ty);
        EXPECT_NEAR(tx, tc.in.X, 1e-9) << tc.angle;
        EXPECT_NEAR(ty, tc.in.Y, 1e-9) << tc.angle;
    }
}

TEST(CanvasDevice, AnAreaWithoutHolesDrawsAsAPolygon)
{
    // The shape crosses the page border, and with clipping on also the right side of the clip
    // rectangle, so both calls have to clip it. The images must then agree in every pixel, not
    // just in chosen ones.
    for (bool clipping : {false, true}) {
        TestCanvas byPolygon, byPolyPolygon;
        for (TestCanvas* c : {&byPolygon, &byPolyPolygon}) {
            if (clipping) c->Clip({5, 5, 70, 95});
            c->device->SetBrush(QBrush(Qt::red));
        }
        // The fractional coordinates make both ways of drawing round the vertices alike, and the
        // ring is deliberately passed without repeating its first point.
        auto area
            = Shape<TAreaElement>({{-20.3, 10.7}, {60.2, -5.5}, {95.6, 70.1}, {30.4, 130.9}, {10.2, 60.3}});
        byPolygon.device->Polygon(area.get());
        byPolyPolygon.device->PolyPolygon(area.get());
        EXPECT_EQ(byPolygon.image, byPolyPolygon.image) << clipping;
    }
}

TEST(CanvasDevice, XorDrawingTwiceRestoresThePicture)
{
    TestCanvas c;
    // Gives the picture black and white parts, so that the XOR shape drawn later lies over both.
    c.device->Polygon(Box(0, 0, 40, 100).get());
    c.device->MoveTo(0, 10);
    c.device->LineTo(100, 90);
    // A deep copy, which painting into c.image afterwards cannot change.
    const QImage before = c.image.copy();
    c.device->SetXorMode(true);
    c.device->SetPen(QPen(QColor(255, 0, 0)));
    c.device->SetBrush(QBrush(QColor(0, 255, 0)));
    auto area = Box(20, 20, 80, 80);
    c.device->Polygon(area.get());
    EXPECT_NE(c.image.pixel(50, 50) & 0xFFFFFF, before.pixel(50, 50) & 0xFFFFFF);
    // Column 30 lies in the black part: 0 XOR 0x00FF00 is 0x00FF00. Over white the same brush
    // would give 0xFF00FF.
    EXPECT_EQ(c.image.pixel(30, 50) & 0xFFFFFF, 0x00FF00u) << "green XOR black";
    c.device->Polygon(area.get());
    // Compares the whole picture, outline included, since XOR with the same value twice gives back
    // the old one. ASSERT stops at the first difference instead of reporting up to 10000 of them.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(c.image.pixel(x, y) & 0xFFFFFF, before.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(CanvasDevice, XorIsIgnoredOffImages)
{
    RegisterDeviceClasses();
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPicture picture;
    QPainter painter(&picture);
    TCanvasDevice device;
    // The painter is already active here, as SetCanvas requires: its constructor began painting on
    // the picture.
    device.SetCanvas(&painter);
    // A picture has no size of its own.
    device.Page()->SetRect(0, 0, 20, 20);
    device.Page()->SetClipRegion({0, 0, 20, 20});
    device.SetXorMode(true);
    // Black is chosen because it tells the modes apart: XOR with 0 would leave the white image
    // white, while plain drawing turns it black.
    device.SetBrush(QBrush(Qt::black));
    device.SetPen(QPen(Qt::NoPen));
    device.Projection()->ChangeProjection({10, 10}, device.Page()->HRes(), device.Page());
    device.Polygon(Box(0, 0, 10, 10).get());
    // Recording has to be finished before the picture can be played back into the image.
    painter.end();
    QPainter onImage(&image);
    picture.play(&onImage);
    onImage.end();
    EXPECT_EQ(image.pixel(5, 15) & 0xFFFFFF, 0u) << "drawn plainly, not XOR";
}

TEST(CanvasDevice, PageComesFromTheImage)
{
    TestCanvas c;
    const T_Page* page = c.device->Page();
    EXPECT_EQ(page->Rect(), (TRect {0, 0, kSize, kSize}));
    EXPECT_EQ(page->ClipRegion(), page->Rect());
    // 96 dots per inch as dots per metre: 96 * 1000 / 25.4, about 3779.5. The page width in metres
    // on the next line is then 100 / 3779.5, about 0.026.
    EXPECT_NEAR(page->HRes(), 96 * 1000 / 25.4, 1e-9);
    EXPECT_NEAR(c.device->RealWidth(), kSize / page->HRes(), 1e-12);
    // The projection keeps centre and scale across a new canvas.
    c.device->Projection()->ChangeProjection({700, 300}, 5000, c.device->Page());
    QImage other(200, 50, QImage::Format_RGB32);
    c.device->SetBitmap(&other);
    EXPECT_EQ(c.device->Projection()->CenterPoint(), (TDoubleCoord {700, 300}));
    EXPECT_EQ(c.device->Projection()->Scale(), 5000);
    EXPECT_EQ(c.device->Page()->Rect(), (TRect {0, 0, 200, 50}));
    // The second image is declared after the canvas and so is destroyed before it; the device has
    // to let go of it here.
    c.device->SetBitmap(nullptr);
}

TEST(CanvasDevice, LineToTheCurrentPositionDrawsNothing)
{
    TestCanvas c;
    c.device->MoveTo(30, 30);
    // Device (30.2, 70.1) rounds to (30, 70), where the position already is. A line with equal
    // ends consists only of its end pixel, and that one is left out.
    c.device->LineTo(30.2, 29.9);
    EXPECT_EQ(c.device->CurX(), 30);
    EXPECT_EQ(c.device->CurY(), 70);
    EXPECT_FALSE(c.Ink(30, 70));
    // The device moves of the canvas leave the current position.
    c.device->MoveToDevice(5, 5);
    // Runs from the painter's own position (5, 5), not from the current position (30, 70), which
    // the next check finds unchanged.
    c.device->LineToDevice(15, 5);
    EXPECT_EQ(c.device->CurX(), 30);
    EXPECT_TRUE(c.Ink(10, 5));
}

TEST(CanvasDevice, PenWidthIsAModelLengthOfAtLeastOnePixel)
{
    TestCanvas c;
    const struct {
        double length;
        int width;
    } cases[] = {{0.2, 1}, {0, 1}, {3, 3}, {6.4, 6}};
    // At one pixel per metre the length is the width: 0.2 and 0 are raised to 1, and 6.4 becomes
    // 6. The cases share a canvas, so each width also replaces the one before.
    for (const auto& tc : cases) {
        c.device->SetPenWidth(tc.length);
        EXPECT_EQ(c.device->Pen()->width(), tc.width) << tc.length;
    }
}

TEST(CanvasDevice, ActionsByNameAndTheirFailures)
{
    TestCanvas c;
    c.device->Polygon(Box(0, 0, 100, 100).get());
    // Engine colours have red in the lowest byte, Qt's pixel values in the third, so 0x0000FF here
    // is read back as 0xFF0000.
    c.device->Page()->SetColor(0x0000FF);  // red
    c.device->SetAction("reset");
    EXPECT_EQ(c.image.pixel(50, 50) & 0xFFFFFF, 0xFF0000u);
    // An unknown name must simply return; an exception would fail the test.
    c.device->SetAction("nothing");

    // Its Reset fails in place of a real device's, so that the exception has to pass through
    // SetAction, which must catch it and turn it into a message.
    struct TFailingDevice : TDevice {
        void Reset() override { throw Exception("vadné zařízení"); }
    } failing;
    failing.SetName("Mapa");
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    EXPECT_NO_THROW(failing.SetAction("RESET"));
    const QStringList shown = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    // The message carries the device's name on its first line and the exception's text on its
    // second.
    EXPECT_EQ(shown[0], QStringLiteral("Device \"Mapa\"\r\nvadné zařízení"));
}

TEST(CanvasDevice, TextTurnsWithItsOrientation)
{
    // The smallest rectangle around all pixels that are not white; it stays empty when nothing was
    // drawn. QRect's right and bottom are the last pixels inside, not one past them.
    auto inkBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
        return box;
    };
    for (double angle : {0.0, 90.0}) {
        TestCanvas c;
        QFont font("Arial");
        // A size in pixels keeps the text the same height whatever the resolution. The checks
        // compare only position and proportions, so they hold for a substitute font as well.
        font.setPixelSize(20);
        c.device->SetFont(font);
        c.device->SetTextOrientation(angle);
        c.device->TextOutDevice(50, 50, "MMM");
        const QRect box = inkBox(c.image);
        ASSERT_FALSE(box.isEmpty()) << angle;
        if (angle == 0) {
            EXPECT_GE(box.left(), 50);
            EXPECT_GE(box.top(), 50);
            EXPECT_GT(box.width(), box.height());
        } else {
            // Turned counter-clockwise: the text runs upwards from the point.
            EXPECT_LE(box.bottom(), 50);
            // The quarter turn takes the direction from the top of the letters to their foot to
            // the right, so the text's height now extends rightwards from the point.
            EXPECT_GE(box.left(), 50);
            EXPECT_GT(box.height(), box.width());
        }
    }
}

TEST(CanvasDevice, BuffersAreLimitedAndClamped)
{
    TestCanvas c;
    std::vector<QPoint> points;
    // The second point rounds to the same device point as the first, (0, 100), and is dropped. The
    // third would be (1000000, 1000100), and each coordinate is held at 32000.
    auto line = Shape<TPolyLineElement>({{0, 0}, {0.1, 0}, {1e6, -1e6}, {50, 50}});
    ASSERT_TRUE(c.device->FillBuffer(line.get(), points));
    EXPECT_EQ(points, (std::vector<QPoint> {{0, 100}, {32000, 32000}, {50, 50}}));

    // More vertices than the buffer takes: nothing is drawn.
    auto huge = std::make_unique<TAreaElement>();
    // One vertex more than fits: 312500 points of 8 bytes are exactly 2500000 bytes, which is
    // still allowed.
    std::vector<TDoubleCoord> coords(312501);
    // Cycles through (10, 10), (90, 10), (10, 90), (90, 90). Neighbours always differ, so dropping
    // equal points cannot bring the count under the limit, and the diagonals cross at (50, 50),
    // the pixel checked below.
    for (size_t i = 0; i < coords.size(); ++i)
        coords[i] = {10 + double(i % 2) * 80, 10 + double(i % 4 / 2) * 80};
    huge->SetCoords(coords);
    huge->RecalculateRect();
    c.device->Polygon(huge.get());
    c.device->Polyline(huge.get());
    EXPECT_FALSE(c.Ink(50, 50));
    EXPECT_FALSE(c.device->FillBuffer(huge.get(), points));
}

TEST(CanvasDevice, SurvivesCoordinatesBeyondThePage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (bool clipping : {false, true}) {
        TestCanvas c;
        if (clipping) c.Clip({10, 10, 90, 90});
        // Values that fit no integer: converting them to int unchecked is undefined in C++, so
        // they must be limited or rejected before they become device points.
        const std::vector<TDoubleCoord> wild
            = {{50, 50}, {1e300, 50}, {nan, 20}, {-inf, inf}, {30, -1e12}, {50, 50}};
        auto area = std::make_unique<TAreaElement>();
        area->SetCoords(wild);
        area->RecalculateRect();
        auto line = std::make_unique<TPolyLineElement>();
        line->SetCoords(wild);
        line->RecalculateRect();
        c.device->Polygon(area.get());
        c.device->PolyPolygon(area.get());
        c.device->Polyline(line.get());
        c.device->MoveTo(50, 50);
        for (const TDoubleCoord& p : wild) c.device->LineTo(p.X, p.Y);
        c.device->Rectangle(-1e300, 1e300, 1e300, -1e300);
        // Covers the page from border to border, so the infinite edges must be cut to it rather
        // than make the rectangle vanish.
        c.device->FillRect(-inf, -inf, inf, inf);
        c.device->TextOut(nan, nan, "x");
        EXPECT_TRUE(c.Ink(50, 50)) << clipping;  // what lies on the page is drawn
    }
}

TEST(ForwardingDevice, AnswersNoneWithoutATargetAndForwardsWithOne)
{
    RegisterDeviceClasses();
    TDevice_Device forward;
    EXPECT_EQ(forward.TextWidth("abc"), 0);
    EXPECT_EQ(forward.Font(), nullptr);
    EXPECT_EQ(forward.Handle(), nullptr);
    // Without a target the device falls back on the page it made for itself.
    EXPECT_EQ(forward.Page(), forward.FindChild<T_Page>());

    // Declared after the forwarding device and so destroyed first. The forwarding device keeps
    // only a reference number, for which a freed target counts as none.
    TestCanvas c;
    c.device->SetANWCS(7);
    c.device->SetVisible(true);
    forward.SetDevice(c.device.get());
    EXPECT_EQ(forward.Page(), c.device->Page());
    EXPECT_EQ(forward.Projection(), c.device->Projection());
    // ANWCS() and Visible() are not virtual and read the forwarding device's own fields, so
    // SetDevice must have taken the target's values over.
    EXPECT_EQ(forward.ANWCS(), 7);
    EXPECT_TRUE(forward.Visible());
    EXPECT_GT(forward.TextWidth("abc"), 0);
    forward.SetPenWidth(4);  // through the target's pen and the shared projection
    EXPECT_EQ(c.device->Pen()->width(), 4);
    forward.Polygon(Box(10, 10, 20, 20).get());
    EXPECT_TRUE(c.Ink(15, 85));
    forward.SetVisible(false);
    EXPECT_FALSE(c.device->Visible());
}

// A bitmap device given its own image by size, as a script does, and the
// image written to a file while drawing goes on.
TEST(BitmapDevice, MakesItsOwnImageAndSavesIt)
{
    RegisterDeviceClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Counts the pixels of one colour. The top byte is forced to 0xFF, so the colours passed in
    // must be written as opaque.
    const auto count = [](const QImage& image, QRgb color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000) == color;
        return n;
    };

    TBitmapDevice device;
    EXPECT_THROW(device.SaveToFile(dir.filePath("none.png")), Exception);
    // Must come before NewBitmap, which clears the new image to the page colour.
    device.Page()->SetColor(0x00FFFF);  // yellow
    // The blanks before either number are accepted.
    device.NewBitmap(" 40, 30");
    ASSERT_NE(device.Bitmap(), nullptr);
    EXPECT_EQ(device.Bitmap()->size(), QSize(40, 30));
    EXPECT_EQ(device.Page()->Width(), 40);
    device.Projection()->ChangeProjection({20, 15}, device.Page()->HRes(), device.Page());
    device.SetPixel(5, 5, 0x0000FF);
    const QString first = dir.filePath("mapa.png");
    device.SaveToFile(first);
    device.SetPixel(10, 10, 0x00FF00);             // after the save: still drawn
    const QString second = dir.filePath("mapa2");  // no suffix: PNG
    device.SaveToFile(second);

    // Naming the format for the second file proves it: if it were not a PNG the image would be
    // null and fail the size check.
    QImage a(first), b(second, "PNG");
    ASSERT_EQ(a.size(), QSize(40, 30));
    ASSERT_EQ(b.size(), QSize(40, 30));
    EXPECT_EQ(count(a, 0xFFFF0000), 1);
    EXPECT_EQ(count(a, 0xFF00FF00), 0);
    EXPECT_EQ(count(b, 0xFFFF0000), 1);
    EXPECT_EQ(count(b, 0xFF00FF00), 1);
    // All 1200 pixels but the red and the green one are still the page colour, so the first save
    // did not disturb the picture.
    EXPECT_EQ(count(b, 0xFFFFFF00), 40 * 30 - 2);

    // A size that is not two sensible numbers changes nothing.
    for (const char* bad : {"", "40", "40,30,2", "0,10", "10,-1", "a,b", "20000,10", "10;10"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(device.NewBitmap(QString::fromLatin1(bad)), Exception);
        // The image from the earlier successful call must still be in place after each refusal.
        EXPECT_EQ(device.Bitmap()->size(), QSize(40, 30));
    }
    EXPECT_THROW(device.SaveToFile(dir.filePath("no/such/folder/x.png")), Exception);

    // The device's own image goes when another comes, also with KillBitmap
    // (which concerns images given to the device).
    device.SetKillBitmap(true);
    device.NewBitmap("8,8");
    QImage other(5, 5, QImage::Format_RGB32);
    // Must be off before the last SetBitmap: other is a local variable, and with KillBitmap set
    // the device would free it when letting it go.
    device.SetKillBitmap(false);
    device.SetBitmap(&other);
    EXPECT_EQ(device.Bitmap(), &other);
    device.SetBitmap(nullptr);
}

}  // namespace
