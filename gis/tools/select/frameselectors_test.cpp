// The selectors that pick inside a frame: the frame under the click (found
// by the frame selector the link tool hands them by name), the shape inside
// its local layer found by the pick-up walker of their kind, reported to
// the link tool and kept as the output or in the selection layer.
#include "core/model/registry.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/frameselect.h"
#include "gis/tools/select/frameselectors.h"
#include "gis/tools/select/registration.h"

namespace {

// The walker of the line pick-up as the snapping tools publish it (X, Y,
// Tolerance, the first line hit under the input as the output), here only
// far enough to serve the selectors' test.
class TPickUpPolyLineElement : public TTool {
    KAVRA_CLASS(TPickUpPolyLineElement, TTool)
public:
    static void DescribeClass(TClassBuilder<TPickUpPolyLineElement>& b)
    {
        using W = TPickUpPolyLineElement;
        b.prop(
            "X", [](W* w) { return w->X; }, [](W* w, double v) { w->X = v; });
        b.prop(
            "Y", [](W* w) { return w->Y; }, [](W* w, double v) { w->Y = v; });
        b.prop(
            "Tolerance", [](W* w) { return w->Tolerance; }, [](W* w, double v) { w->Tolerance = v; });
    }
    void DoIt() override
    {
        ++runs;
        SetOutput(Find(Input()));
    }
    TElement* Find(TElement* e)
    {
        if (auto* line = dynamic_cast<TPolyLineElement*>(e))
            return line->IsHitByXY(X, Y, Tolerance) ? line : nullptr;
        auto* entity = dynamic_cast<TEntity*>(e);
        for (int i = 0; entity && i < entity->Count(); ++i)
            if (TElement* hit = Find(entity->Get(i))) return hit;
        return nullptr;
    }
    double X = 0, Y = 0, Tolerance = 0;
    static inline int runs = 0;
};
KAVRA_IMPLEMENT(TPickUpPolyLineElement, "t_TestWalkers")

// The frames of the test: the first child of the input whose rectangle
// holds the point.
class TestFrames : public TFrameSelector {
public:
    void DoIt() override
    {
        SetOutput(nullptr);
        auto* frames = dynamic_cast<TEntity*>(Input());
        for (int i = 0; frames && i < frames->Count(); ++i) {
            auto* frame = dynamic_cast<TRectEntity*>(frames->Get(i));
            if (frame && frame->IsHitByXY(X, Y, 0)) {
                SetOutput(frame);
                return;
            }
        }
    }
};

TPolyLineElement* Shape(double x1, double y1, double x2, double y2)
{
    auto* shape = new TPolyLineElement();
    shape->SetCoords({{x1, y1}, {x2, y2}});
    shape->RecalculateRect();
    return shape;
}

class FrameSelectorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterSelectToolClasses();
        static const bool registered = (RegisterKavraClass<TPickUpPolyLineElement>(), true);
        (void)registered;
        TPickUpPolyLineElement::runs = 0;
        auto* data = new TOwnerEntity();
        data->SetName("Data");
        world->ObjectModel()->AddElement(data);
        selection = new TOwnerEntity();
        selection->SetName("SEL");
        data->AddElement(selection);
        // Two frames side by side; the first holds its lines in "LINIE",
        // the second in another layer.
        frameList = new TOwnerEntity();
        world->WorkPlace()->AddElement(frameList);
        auto frame = [&](double x, const char* layerName) {
            auto* f = new TRectEntity();
            f->SetByDoubleRect({x, 2000, x + 100, 2100});
            auto* layer = new TOwnerEntity();
            layer->SetName(layerName);
            f->AddElement(layer);
            frameList->AddElement(f);
            return layer;
        };
        TOwnerEntity* first = frame(1000, "LINIE");
        a = Shape(1010, 2010, 1090, 2010);
        b = Shape(1010, 2050, 1090, 2050);
        first->AddElement(a);
        first->AddElement(b);
        TOwnerEntity* second = frame(1200, "JINE");
        c = Shape(1210, 2010, 1290, 2010);
        second->AddElement(c);
        auto* frames = new TestFrames();
        frames->SetName("RAMY");
        frames->SetInput(frameList);
        link->FrameSelectors()->AddTool(frames);
        link->OnSelect = [this](TElement* e) { reported.push_back(e); };
    }
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    void Click(double x, double y, TShiftState shift = 0, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseUp, link, button, shift, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    template <class S> S* Activate(const char* name)
    {
        auto* s = new S();
        s->SetName(name);
        s->FrameName = "RAMY";
        s->LocalLevelName = "LINIE";
        s->PixelTolerance = 3;
        link->LinkTools()->AddTool(s);
        link->SetActiveToolName(name);
        DrainEngineMessages();
        return s;
    }

    TOwnerEntity* selection = nullptr;
    TOwnerEntity* frameList = nullptr;
    TPolyLineElement *a = nullptr, *b = nullptr, *c = nullptr;
    std::vector<TElement*> reported;
};

TEST_F(FrameSelectorTest, AClickPicksTheLineInsideTheFrameUnderIt)
{
    auto* s = Activate<TPolyLineSelector>("linie");
    ASSERT_EQ(link->GetActiveTool(), s);
    ASSERT_TRUE(s->FrameSelector());

    const struct {
        const char* what;
        double x, y;
        TMouseButton button;
        TElement* output;
        std::vector<TElement*> reported;
    } clicks[] = {
        {"near a", 1050, 2011, mbLeft, a, {a}},
        {"near b", 1050, 2049, mbLeft, b, {b}},
        {"in the frame, off every line", 1050, 2030, mbLeft, b, {}},
        {"outside every frame", 1150, 2010, mbLeft, b, {}},
        {"the other frame has no LINIE", 1250, 2010, mbLeft, b, {}},
        {"another button", 1050, 2011, mbRight, b, {}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        reported.clear();
        Click(click.x, click.y, 0, click.button);
        EXPECT_EQ(s->Output(), click.output);
        EXPECT_EQ(reported, click.reported);
    }
    // With the frame itself as the place to look, the other frame's line is
    // found too.
    s->LocalLevelName.clear();
    reported.clear();
    Click(1250, 2011);
    EXPECT_EQ(reported, std::vector<TElement*> {c});
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST_F(FrameSelectorTest, ShiftClicksGatherTheLinesInTheSelectionLayer)
{
    auto* s = Activate<TPolyLineSelector>("linie");
    s->SelectLevelName = "WORLD.ObjectModel.Data.SEL";
    s->MultiSelect = true;
    auto selected = [&] {
        std::vector<TElement*> v;
        for (int i = 0; i < selection->Count(); ++i) v.push_back(selection->Get(i));
        return v;
    };
    Click(1050, 2011);
    EXPECT_EQ(selected(), std::vector<TElement*> {a});
    Click(1050, 2049, ssShift);
    EXPECT_EQ(selected(), (std::vector<TElement*> {a, b}));
    Click(1050, 2011, ssShift);
    EXPECT_EQ(selected(), std::vector<TElement*> {b});
    // Without Shift the layer starts again.
    Click(1050, 2011);
    EXPECT_EQ(selected(), std::vector<TElement*> {a});
    // The lines stay in their frame.
    EXPECT_EQ(a->GetOwnersCount(), 2);
}

TEST_F(FrameSelectorTest, WithoutItsWalkerASelectorPicksNothingAndSaysNothing)
{
    auto* s = Activate<TPointSelector>("body");
    Click(1050, 2011);
    EXPECT_EQ(s->Output(), nullptr);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
    EXPECT_EQ(TPickUpPolyLineElement::runs, 0);
}

}  // namespace
