// The page furniture renderers on a 200 x 100 image on which one sheet
// unit is one pixel (sheet (x, y) is device (x, 100 - y)): a view draws its
// model at its own centre and at its scale times the sheet's, only inside
// its frame and only the visible part of it, and gives the device back as
// it found it, also when its model's drawing fails; the default script of
// a view's universal renderer comes from the builder of that name; texts
// under 2 pixels are left out; a text block writes as many lines as its
// frame holds; a rectangle takes its pen and brush; the handles of a
// selection frame keep their size at any scale; the sheets of the state
// map series take the colour of their class and their label below its
// threshold.
#include "gis/render/sheets/registration.h"
#include "gis/render/sheets/sheetinterprets.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/universal.h"
#include "gis/views/drawstyles.h"
#include "gis/views/textblocks.h"
#include "gis/views/views.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 100;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

// What the test's area renderer saw of the device when it drew.
struct TSeen {
    int calls = 0;
    double scale = 0, angle = 0, virtualScale = 0;
    TDoubleCoord center;
    TRect clip;
    bool clipping = false;
    bool fail = false;  // the drawing raises after it drew
};
TSeen g_seen;

// Fills areas red and remembers the device's state.
class TTestAreaInterpret : public TInterpret {
    KAVRA_CLASS(TTestAreaInterpret, TInterpret)
public:
    bool IsItsClass(TElement* e) override { return ElementAs<TAreaElement>(e) != nullptr; }
    bool QProcessBefore(TElement* e) override { return ElementAs<TAreaElement>(e) != nullptr; }
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* e) override
    {
        TDevice* d = Device();
        g_seen.calls++;
        g_seen.scale = d->Projection()->Scale();
        g_seen.angle = d->Projection()->Angle();
        g_seen.virtualScale = d->Projection()->VirtualScale();
        g_seen.center = d->Projection()->CenterPoint();
        g_seen.clip = d->Page()->ClipRegion();
        g_seen.clipping = d->Page()->Clipping();
        d->SetPen(QPen(Qt::red));
        d->SetBrush(QBrush(Qt::red));
        d->Polygon(e);
        if (g_seen.fail) throw Exception(QStringLiteral("kresba selhala"));
    }
};
KAVRA_IMPLEMENT(TTestAreaInterpret, "SheetsTest")

// The default class-to-renderer builder as the view renderer asks for it:
// a script that draws areas with the renderer above.
class TUniversalOrvikScriptCreator : public TTool {
    KAVRA_CLASS(TUniversalOrvikScriptCreator, TTool)
public:
    void DoIt() override
    {
        auto* script = new TInterpretScript();
        script->SetName(QStringLiteral("vychozi"));
        script->SetNewClassAndInterpret(&TAreaElement::StaticClass(), new TTestAreaInterpret());
        SetOutput(script);
    }
};
KAVRA_IMPLEMENT(TUniversalOrvikScriptCreator, "SheetsTest")

// A bitmap device that also records what is written and drawn.
class TRecordingDevice : public TBitmapDevice {
    KAVRA_CLASS(TRecordingDevice, TBitmapDevice)
public:
    struct Text {
        double x, y;
        QString text;
        int pixels;
    };
    void TextOut(double x, double y, const QString& text) override
    {
        texts.push_back({x, y, text, Font()->pixelSize()});
        TBitmapDevice::TextOut(x, y, text);
    }
    void Rectangle(double x1, double y1, double x2, double y2) override
    {
        rectangles.push_back({x1, y1, x2, y2});
        TBitmapDevice::Rectangle(x1, y1, x2, y2);
    }
    std::vector<Text> texts;
    std::vector<TDoubleRect> rectangles;
};
KAVRA_IMPLEMENT(TRecordingDevice, "SheetsTest")

TAreaElement* Box(double x0, double y0, double x1, double y1)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    a->RecalculateRect();
    return a;
}

class SheetRenderers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterSheetRendererClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scoped = std::make_unique<dx::ui::ScopedUi>(ui);
        g_seen = {};
        image.fill(Qt::white);
        device = new TRecordingDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        device->Projection()->ChangeProjection({100, 50}, device->Page()->HRes(), device->Page());
    }
    void TearDown() override
    {
        device->SetBitmap(nullptr);
        delete device;
        scoped.reset();
        DrainEngineMessages();
        world.reset();
    }
    QRgb At(int x, int y) const { return image.pixel(x, kHeight - y) | 0xFF000000; }
    void Walk(TInterpret& renderer, TElement* from)
    {
        renderer.Reset(device);
        renderer.SetInput(from);
        renderer.DoIt();
        renderer.Close();
    }
    // A view of the frame (x, y, w, h) on the sheet centred on (1000, 2000)
    // at 1:10, its model a red box over model (1000, 2000)-(5000, 5000).
    static TView* RedView(double x, double y, double w, double h)
    {
        auto* view = new TView();
        view->SetMinX(x);
        view->SetMinY(y);
        view->SetWidth(w);
        view->SetHeight(h);
        view->SetModelCenterX(1000);
        view->SetModelCenterY(2000);
        view->SetScale(10);
        view->AddToModel(Box(1000, 2000, 5000, 5000));
        return view;
    }

    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scoped;
    std::unique_ptr<TWorld> world;
    QImage image {kWidth, kHeight, QImage::Format_RGB32};
    TRecordingDevice* device = nullptr;
};

TEST_F(SheetRenderers, AViewDrawsItsModelInsideItsFrame)
{
    RegisterKavraClass<TUniversalOrvikScriptCreator>();
    std::unique_ptr<TView> view(RedView(20, 20, 60, 40));
    view->SetAngle(0);
    view->SetVirtualScale(2500);
    TViewInterpret renderer;
    ASSERT_NE(renderer.InterpretScript(), nullptr);
    EXPECT_EQ(renderer.InterpretScript()->Name(), QStringLiteral("vychozi"));
    const TDoubleCoord centerBefore = device->Projection()->CenterPoint();
    const double scaleBefore = device->Projection()->Scale();
    const TRect clipBefore = device->Page()->ClipRegion();
    Walk(renderer, view.get());

    // Model (1000, 2000) is the frame's middle (50, 40); at 1:10 the box
    // reaches right and up out of the frame and is cut at its edges.
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_DOUBLE_EQ(g_seen.scale, 10 * scaleBefore);
    EXPECT_DOUBLE_EQ(g_seen.virtualScale, 2500);
    EXPECT_TRUE(g_seen.clipping);
    EXPECT_EQ(At(55, 45), kRed);
    EXPECT_EQ(At(78, 58), kRed);
    EXPECT_EQ(At(45, 45), kWhite);  // left of model 1000
    EXPECT_EQ(At(55, 35), kWhite);  // below model 2000
    EXPECT_EQ(At(85, 45), kWhite);  // right of the frame
    EXPECT_EQ(At(55, 65), kWhite);  // above the frame
    // The device as it was.
    EXPECT_EQ(device->Projection()->CenterPoint().X, centerBefore.X);
    EXPECT_EQ(device->Projection()->CenterPoint().Y, centerBefore.Y);
    EXPECT_EQ(device->Projection()->Scale(), scaleBefore);
    EXPECT_EQ(device->Page()->ClipRegion().Right, clipBefore.Right);
    EXPECT_FALSE(device->Page()->Clipping());
    EXPECT_FALSE(device->Page()->CenterToClipRegion());
    // Only a script is taken.
    TTextBlock notScript;
    renderer.SetInterpretScript(&notScript);
    EXPECT_EQ(renderer.InterpretScript()->Name(), QStringLiteral("vychozi"));
}

TEST_F(SheetRenderers, OnlyTheVisiblePartOfAViewIsDrawn)
{
    std::unique_ptr<TView> view(RedView(60, 20, 80, 40));
    view->SetAngle(0.5);
    TViewInterpret renderer;
    auto* script = new TInterpretScript();
    script->SetNewClassAndInterpret(&TAreaElement::StaticClass(), new TTestAreaInterpret());
    renderer.SetInterpretScript(script);
    EXPECT_EQ(renderer.InterpretScript(), script);

    // The device shows only its left half.
    device->Page()->SetClipRegion({0, 0, 100, kHeight});
    device->Page()->SetClipping(true);
    const double angleBefore = device->Projection()->Angle();
    g_seen.fail = true;  // and the model's drawing fails after the box
    Walk(renderer, view.get());
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.angle, 0.5);
    EXPECT_EQ(g_seen.clip.Left, 60);
    EXPECT_EQ(g_seen.clip.Right, 100);
    // The model point under the visible part's middle is where the frame
    // puts it: the box begins at the frame's middle (100, 40).
    EXPECT_NEAR(g_seen.center.X, 1000 - 200, 1e-9);
    EXPECT_NEAR(g_seen.center.Y, 2000, 1e-9);
    // Nothing beyond the device's clip; the device as it was.
    EXPECT_EQ(At(105, 45), kWhite);
    EXPECT_EQ(device->Page()->ClipRegion().Right, 100);
    EXPECT_TRUE(device->Page()->Clipping());
    EXPECT_EQ(device->Projection()->Angle(), angleBefore);

    // A frame wholly outside what is visible draws nothing.
    g_seen = {};
    std::unique_ptr<TView> away(RedView(120, 20, 40, 40));
    Walk(renderer, away.get());
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(SheetRenderers, TextsUnderTwoPixelsAreLeftOut)
{
    struct Case {
        double height;
        bool drawn;
        int pixels;
    } cases[] = {{1, false, 0}, {2, true, 2}, {12, true, 12}};
    TTextInterpret renderer;
    for (const Case& c : cases) {
        device->texts.clear();
        TText text;
        text.SetByDoubleRect({10, 50, 80, 50 + c.height});
        text.Text = QStringLiteral("Mapa");
        text.SetFont(QStringLiteral("Arial"), 255, 1, 238);
        Walk(renderer, &text);
        ASSERT_EQ(device->texts.size(), c.drawn ? 1u : 0u) << c.height;
        if (!c.drawn) continue;
        EXPECT_EQ(device->texts[0].x, 10);
        EXPECT_EQ(device->texts[0].y, 50 + c.height);  // the upper left corner
        EXPECT_EQ(device->texts[0].pixels, c.pixels);
        EXPECT_TRUE(device->Font()->bold());
        EXPECT_EQ(device->TextColor(), 255);
    }
}

TEST_F(SheetRenderers, ATextBlockWritesTheLinesItsFrameHolds)
{
    TTextBlock block;
    block.SetByDoubleRect({10, 30, 150, 65});
    block.LineHeight = 15;
    block.TextHeight = 10;
    block.SetLineTexts({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5")});
    TTextBlockInterpret renderer;
    Walk(renderer, &block);
    ASSERT_EQ(device->texts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device->texts[size_t(i)].text, QString::number(i + 1));
        EXPECT_DOUBLE_EQ(device->texts[size_t(i)].y, 65 - 15 * i);
        EXPECT_EQ(device->texts[size_t(i)].pixels, 10);
    }
    // A block without lines writes nothing.
    device->texts.clear();
    TTextBlock empty;
    empty.SetByDoubleRect({10, 30, 150, 65});
    Walk(renderer, &empty);
    EXPECT_TRUE(device->texts.empty());
}

TEST_F(SheetRenderers, ARectangleTakesItsPenAndBrush)
{
    TDrawRectangle rect;
    rect.SetByDoubleRect({20, 20, 60, 60});
    rect.SetPen(0x0000FF, kPenSolid);
    rect.SetBrush(0x00FF00, kBrushSolid);
    rect.PenWidth = 4;
    TDrawRectInterpret renderer;
    Walk(renderer, &rect);
    EXPECT_EQ(At(40, 40), 0xFF00FF00u);
    EXPECT_EQ(At(20, 40), 0xFFFF0000u);  // a pen 4 units wide
    EXPECT_EQ(At(10, 40), kWhite);
    // A clear brush leaves the inside.
    image.fill(Qt::white);
    rect.SetBrush(0x00FF00, kBrushClear);
    Walk(renderer, &rect);
    EXPECT_EQ(At(40, 40), kWhite);
    EXPECT_EQ(At(20, 40), 0xFFFF0000u);
}

TEST_F(SheetRenderers, SelectionHandlesKeepTheirSizeAtAnyScale)
{
    TSelectedElement frame;
    frame.SetByDoubleRect({40, 30, 160, 70});
    TSelectedElementInterpret renderer;
    for (double zoom : {1.0, 0.8}) {
        image.fill(Qt::white);
        device->Projection()->ChangeProjection({100, 50}, device->Page()->HRes() * zoom, device->Page());
        Walk(renderer, &frame);
        // The black squares: count each one's pixels along its middle row.
        int squares = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb c = image.pixel(x, y) | 0xFF000000;
                const bool startsSquare = c == 0xFF808080
                    && (x == 0 || (image.pixel(x - 1, y) | 0xFF000000) == kWhite)
                    && (y == 0 || (image.pixel(x, y - 1) | 0xFF000000) == kWhite);
                if (!startsSquare) continue;
                int w = 0, h = 0;
                while (x + w < kWidth && (image.pixel(x + w, y) | 0xFF000000) == 0xFF808080) ++w;
                while (y + h < kHeight && (image.pixel(x, y + h) | 0xFF000000) == 0xFF808080) ++h;
                if (w == TSelectedElementInterpret::kHandleSize
                    && h == TSelectedElementInterpret::kHandleSize) {
                    ++squares;
                    EXPECT_EQ(image.pixel(x + 5, y + 5) | 0xFF000000, 0xFF000000) << zoom;
                }
            }
        EXPECT_EQ(squares, 8) << zoom;
    }
}

// The sheets of the state map series as the series' classes name them.
class TSMO_2 : public TRectEntity {
    KAVRA_CLASS(TSMO_2, TRectEntity)
};
class TSMO_5 : public TSMO_2 {
    KAVRA_CLASS(TSMO_5, TSMO_2)
};
class TSMO_10 : public TSMO_5 {
    KAVRA_CLASS(TSMO_10, TSMO_5)
};
class TSMO_50 : public TSMO_10 {
    KAVRA_CLASS(TSMO_50, TSMO_10)
};
class TSMO_25 : public TSMO_5 {
    KAVRA_CLASS(TSMO_25, TSMO_5)
};
KAVRA_IMPLEMENT(TSMO_2, "SheetsTest")
KAVRA_IMPLEMENT(TSMO_5, "SheetsTest")
KAVRA_IMPLEMENT(TSMO_10, "SheetsTest")
KAVRA_IMPLEMENT(TSMO_50, "SheetsTest")
KAVRA_IMPLEMENT(TSMO_25, "SheetsTest")

TEST_F(SheetRenderers, MapSheetsTakeTheColourAndLabelOfTheirClass)
{
    struct Case {
        std::function<TRectEntity*()> make;
        qint32 color;
        double labelBelow;
    } cases[] = {
        {[] { return new TSMO_50(); }, 0x000000, 5000000},
        {[] { return new TSMO_25(); }, 0xFF0000, 2500000},
        {[] { return new TSMO_10(); }, 0x0000FF, 1000000},
        {[] { return new TSMO_5(); }, 0x008000, 500000},
        {[] { return new TSMO_2(); }, 0x000080, 200000},
    };
    TSMO_Interpret renderer;
    for (const Case& c : cases) {
        std::unique_ptr<TRectEntity> sheet(c.make());
        sheet->SetName(QStringLiteral("Brno"));
        sheet->SetByDoubleRect({20, 20, 90, 90});
        qint32 color = -1;
        double below = 0;
        ASSERT_TRUE(TSMO_Interpret::SheetStyle(sheet.get(), color, below));
        EXPECT_EQ(color, c.color) << sheet->ClassName().toStdString();
        EXPECT_EQ(below, c.labelBelow);
        EXPECT_TRUE(renderer.IsItsClass(sheet.get()));
        for (double scale : {c.labelBelow - 1, c.labelBelow}) {
            device->texts.clear();
            device->rectangles.clear();
            const double hres = device->Page()->HRes();
            device->Projection()->ChangeProjection({100, 50}, scale, device->Page());
            // The sheet in the visible part at this scale.
            const double f = scale / hres;
            sheet->SetByDoubleRect({100 - 20 * f, 50 - 20 * f, 100 + 30 * f, 50 + 35 * f});
            Walk(renderer, sheet.get());
            ASSERT_EQ(device->rectangles.size(), 1u);
            EXPECT_EQ(device->Pen()->color(), ColorToQColor(c.color));
            EXPECT_EQ(device->texts.size(), scale < c.labelBelow ? 1u : 0u) << scale;
            if (!device->texts.empty()) {
                EXPECT_EQ(device->texts[0].text, QStringLiteral("Brno"));
                EXPECT_EQ(device->texts[0].pixels, 55 / 7);
                EXPECT_EQ(device->Font()->family(), QStringLiteral("Arial"));
            }
        }
    }
    // Anything else is no sheet.
    TRectEntity plain;
    EXPECT_FALSE(renderer.IsItsClass(&plain));
    // A sheet outside the visible part is not drawn.
    std::unique_ptr<TSMO_25> far(new TSMO_25());
    device->Projection()->ChangeProjection({100, 50}, device->Page()->HRes(), device->Page());
    far->SetByDoubleRect({1000, 1000, 1100, 1100});
    device->rectangles.clear();
    Walk(renderer, far.get());
    EXPECT_TRUE(device->rectangles.empty());
}

}  // namespace
