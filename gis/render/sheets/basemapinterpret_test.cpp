// The base-map sheet lines: which levels are drawn at which scale, and only
// the sheets in view.
#include "gis/render/sheets/basemapinterpret.h"
#include "gis/render/sheets/registration.h"

#include "core/registration.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/render/devices/device.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Records where each outline starts and counts the strokes without drawing. DrawSheet makes one
// move per outline, so the number of moves is the number of sheets drawn.
class TMoveDevice : public TDevice {
    KAVRA_CLASS(TMoveDevice, TDevice)
public:
    void MoveTo(double x, double y) override { moves.push_back({x, y}); }
    void LineTo(double, double) override { ++lines; }
    std::vector<TDoubleCoord> moves;
    long lines = 0;
};
KAVRA_IMPLEMENT(TMoveDevice, "BaseMapTest")

bool Meets(const TCorns& c, const TDoubleRect& v)
{
    // Works out the expected answer apart from DrawSheet but by the same rule: boxes that merely
    // touch still meet.
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const TDoubleCoord& p : c) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
    }
    return !(maxX < v.MinX || minX > v.MaxX || maxY < v.MinY || minY > v.MaxY);
}

bool Moved(const std::vector<TDoubleCoord>& moves, TDoubleCoord p)
{
    // The order of drawing does not matter here; one start within 1e-6 of the point on both axes
    // is enough.
    for (const TDoubleCoord& m : moves)
        if (std::abs(m.X - p.X) < 1e-6 && std::abs(m.Y - p.Y) < 1e-6) return true;
    return false;
}

// Gives each test a fresh device with a 1000 by 1000 page. The device is declared last, so it is
// destroyed first, while the user interface set up before it still exists.
class BaseMapLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterSheetRendererClasses();
        device = std::make_unique<TMoveDevice>();
        device->Page()->SetRect(0, 0, 1000, 1000);
        device->Page()->SetClipRegion({0, 0, 1000, 1000});
        device->Page()->SetResolution(1000, 1000);
    }
    TDoubleRect Draw(TMapsZM& zm, TDoubleCoord centre, double scale)
    {
        // The projection must be in place before DoIt, since Process reads its scale and tests the
        // sheets against the view. The records are cleared so that a second Draw in one test
        // counts just its own outlines.
        device->Projection()->ChangeProjection(centre, scale, device->Page());
        device->moves.clear();
        device->lines = 0;
        TInterpretZM renderer;
        renderer.Reset(device.get());
        renderer.SetInput(&zm);
        renderer.DoIt();
        renderer.Close();
        return renderer.Rect();
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TMoveDevice> device;
};

}  // namespace

TEST_F(BaseMapLines, CoarseScalesDrawOnlyTheSheetsOfTheTopLevel)
{
    TMapsZM zm;
    zm.SetScale(10000);
    TCorns c24;
    dx::basemap::Sheet200Corners(24, c24);
    // Centring on a corner instead of the middle of sheet 24 brings the surroundings of that
    // corner into view.
    const TDoubleCoord centre {c24[3].X, c24[3].Y};
    // 5000000 is past the 4000000 limit for 1:100000 sheets, so the object's finer scale of 10000
    // has no effect.
    const TDoubleRect view = Draw(zm, centre, 5000000);
    int expected = 0;
    for (int n = 1; n <= 35; ++n) {
        TCorns c;
        if (dx::basemap::Sheet200Corners(n, c) && Meets(c, view)) {
            ++expected;
            EXPECT_TRUE(Moved(device->moves, c[0])) << n;
        }
    }
    // Without this, the two counts below would also agree if no sheet met the view.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(int(device->moves.size()), expected);
    EXPECT_EQ(device->lines, 4L * expected);

    // Beyond 8000000 Process returns before its first outline.
    Draw(zm, centre, 9000000);
    EXPECT_TRUE(device->moves.empty());
}

TEST_F(BaseMapLines, FineScalesDrawEveryLevelDownToTheObjectsScale)
{
    // The probe is never drawn; it supplies the corners that the drawings of the other objects are
    // checked against.
    TMapsZM probe;
    probe.SetMapName(QStringLiteral("24-12-07"));
    const TCorns part = probe.Corners(4);
    const TDoubleCoord centre {(part[0].X + part[3].X) / 2, (part[0].Y + part[3].Y) / 2};

    TMapsZM zm;
    zm.SetScale(10000);
    // 300000 is under all the limits on the way to 1:10000 (4000000, 2000000 and 400000), so the
    // part and the larger sheets around it are outlined.
    Draw(zm, centre, 300000);
    EXPECT_TRUE(Moved(device->moves, part[0]));
    EXPECT_TRUE(Moved(device->moves, probe.Corners(2)[0]));
    EXPECT_TRUE(Moved(device->moves, probe.Corners(1)[0]));
    // The selections the drawing made are given up afterwards.
    EXPECT_EQ(zm.Map100(), 0);

    // The object's own scale ends the levels: 1:50000 draws no parts.
    TMapsZM coarse;
    // 50000 passes the test for 1:50000 sheets but equals neither 25000 nor 10000, the two values
    // that open the innermost loops.
    coarse.SetScale(50000);
    Draw(coarse, centre, 300000);
    EXPECT_FALSE(Moved(device->moves, part[0]));
    EXPECT_TRUE(Moved(device->moves, probe.Corners(2)[0]));
    // Too coarse a drawing for the parts, fine enough for 1:50000.
    Draw(zm, centre, 1500000);
    EXPECT_FALSE(Moved(device->moves, part[0]));
    EXPECT_TRUE(Moved(device->moves, probe.Corners(2)[0]));
}
