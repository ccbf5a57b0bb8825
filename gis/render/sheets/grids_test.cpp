// Grids of crosses and lines over the page: the steps counted from
// multiples of the step (toward zero, so that the first may lie outside
// the page), every cross its two strokes, a grid of too many steps or of
// no step left out and the user told once per drawing, and the grids set
// by name as scripts set them.
#include "gis/render/sheets/grids.h"
#include "gis/render/sheets/registration.h"

#include "core/model/properties.h"
#include "core/registration.h"
#include "gis/render/devices/device.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the moves and lines drawn.
class TStrokeDevice : public TDevice {
    KAVRA_CLASS(TStrokeDevice, TDevice)
public:
    void MoveTo(double x, double y) override { moves.push_back({x, y}); }
    void LineTo(double, double) override { ++lines; }
    std::vector<TDoubleCoord> moves;
    long lines = 0;
};
KAVRA_IMPLEMENT(TStrokeDevice, "GridsTest")

class Grids : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterSheetRendererClasses();
        scoped = std::make_unique<dx::ui::ScopedUi>(ui);
        device = new TStrokeDevice();
        device->Page()->SetRect(0, 0, 100, 100);
        device->Page()->SetClipRegion({0, 0, 100, 100});
        device->Page()->SetResolution(1, 1);
    }
    void TearDown() override
    {
        delete device;
        scoped.reset();
    }
    // The page shows the model rectangle (the page is square).
    void Show(double minX, double minY, double size)
    {
        device->Projection()->ChangeProjectionByRect({minX, minY, minX + size, minY + size}, device->Page());
    }
    void Walk(TInterpret& renderer, TElement* from)
    {
        device->moves.clear();
        device->lines = 0;
        renderer.Reset(device);
        renderer.SetInput(from);
        renderer.DoIt();
        renderer.Close();
    }
    int Messages() { return int(ui.interactions(dx::ui::Interaction::Kind::Message).size()); }

    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scoped;
    TStrokeDevice* device = nullptr;
};

TEST_F(Grids, ACrossGridOfAtMostAThousandStepsIsDrawn)
{
    TCross cross;
    EXPECT_TRUE(SetPublishedPropText(&cross, QStringLiteral("Step"), QStringLiteral("100")));
    EXPECT_EQ(cross.Width, 100);
    EXPECT_EQ(cross.Height, 100);
    cross.Size = 10;
    TInterpretKrizku renderer;
    struct Case {
        double size;
        bool drawn;
    } cases[] = {{90000, true}, {100000, true}, {150000, false}};
    for (const Case& c : cases) {
        Show(0, 0, c.size);
        const int before = Messages();
        Walk(renderer, &cross);
        const long n = long(c.size / 100) + 1;
        EXPECT_EQ(device->lines, c.drawn ? 2 * n * n : 0) << c.size;
        EXPECT_EQ(Messages() - before, c.drawn ? 0 : 1) << c.size;
        if (c.drawn) {
            EXPECT_EQ(renderer.PolomerKrizku, 5);
        }
    }
    const auto shown = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(shown.empty());
    // A grid is an element without a name of its own: it answers its class.
    EXPECT_EQ(shown.back().text,
        QStringLiteral("Objekt TCross:") + cross.Name()
            + QStringLiteral(" má vzhledem k zobrazované ploše nevhodně nastavenou šířku či výšku"));
}

TEST_F(Grids, TheFirstStepIsAMultipleOfTheStepTowardZero)
{
    struct Case {
        double minX;
        double firstX;
    } cases[] = {{-1050, -1000}, {1050, 1000}, {-50, 0}, {0, 0}};
    TInterpretKrizku crosses;
    TLinesInterpret lines;
    for (const Case& c : cases) {
        TCross cross;
        cross.SetStep(100);
        cross.Size = 20;
        Show(c.minX, 500, 1000);
        Walk(crosses, &cross);
        ASSERT_FALSE(device->moves.empty());
        // The first stroke: the vertical one of the first cross.
        EXPECT_DOUBLE_EQ(device->moves[0].X, c.firstX) << c.minX;
        EXPECT_DOUBLE_EQ(device->moves[0].Y, 500 - 10) << c.minX;

        TLines grid;
        grid.Width = 100;
        grid.Height = 250;
        Walk(lines, &grid);
        // Vertical lines first, from the page's bottom; then horizontal ones.
        EXPECT_DOUBLE_EQ(device->moves[0].X, c.firstX) << c.minX;
        EXPECT_DOUBLE_EQ(device->moves[0].Y, 500);
        const int vertical = int((c.minX + 1000 - c.firstX) / 100) + 1;
        ASSERT_EQ(int(device->moves.size()), vertical + 5);  // rows at 500, 750, ... 1500
        EXPECT_DOUBLE_EQ(device->moves[size_t(vertical)].X, c.minX);
        EXPECT_DOUBLE_EQ(device->moves[size_t(vertical)].Y, 500);
    }
}

TEST_F(Grids, AGridWithoutAStepIsNotDrawnAndToldOncePerDrawing)
{
    TLines grid;
    grid.Width = 0;
    grid.Height = 10;
    TLines second;
    second.Width = 10;
    second.Height = -1;
    TOwnerEntity both;
    TLinesInterpret renderer;
    Show(0, 0, 100);
    Walk(renderer, &grid);
    EXPECT_EQ(device->lines, 0);
    EXPECT_EQ(Messages(), 1);
    // Two bad grids in one drawing: one message.
    renderer.Reset(device);
    renderer.SetInput(&grid);
    renderer.DoIt();
    renderer.SetInput(&second);
    renderer.DoIt();
    renderer.Close();
    EXPECT_EQ(Messages(), 2);
    // Only exactly a grid's own class is drawn by its renderer.
    EXPECT_TRUE(renderer.IsItsClass(&grid));
    EXPECT_TRUE(renderer.QProcessBefore(&grid));
    TCross cross;
    EXPECT_FALSE(renderer.IsItsClass(&cross));
}

}  // namespace
