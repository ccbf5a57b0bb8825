// Views and their projections: the defaults of a new view, the frame
// mapped to the model and back, fitting a model rectangle, following a
// control view (and a ring of views that name each other), a centre that
// reading, drawing, saving and loading never move, the model kept as a
// child (the one replaced let go of), and the model read from the model
// script through a builder of the test's own under the builder's name.
#include "gis/views/views.h"
#include "gis/views/viewsfixture_test.h"

#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/tools/tool.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/views/drawstyles.h"

#include <QTemporaryDir>

namespace {

// The model builder as a view uses it, under the builder's class name: it
// remembers what it was given and answers a model of a known rectangle.
struct TBuilderCall {
    int runs = 0;
    TElement* input = nullptr;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool cutLayer = false;
    bool compatibility30 = false;
};
TBuilderCall g_call;

class TModelByScriptCreator : public TTool {
    KAVRA_CLASS(TModelByScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelByScriptCreator>& b)
    {
        using C = TModelByScriptCreator;
        b.prop(
            "MinX", [](C* c) { return c->minX; }, [](C* c, double v) { c->minX = v; });
        b.prop(
            "MinY", [](C* c) { return c->minY; }, [](C* c, double v) { c->minY = v; });
        b.prop(
            "MaxX", [](C* c) { return c->maxX; }, [](C* c, double v) { c->maxX = v; });
        b.prop(
            "MaxY", [](C* c) { return c->maxY; }, [](C* c, double v) { c->maxY = v; });
        b.prop(
            "CutLayer", [](C* c) { return c->cutLayer; }, [](C* c, bool v) { c->cutLayer = v; });
        b.prop(
            "Compatibility30", [](C* c) { return c->compatibility30; },
            [](C* c, bool v) { c->compatibility30 = v; });
    }
    void DoIt() override
    {
        g_call.runs++;
        g_call.input = Input();
        g_call.minX = minX;
        g_call.minY = minY;
        g_call.maxX = maxX;
        g_call.maxY = maxY;
        g_call.cutLayer = cutLayer;
        g_call.compatibility30 = compatibility30;
        auto* model = new TRectEntity();
        model->SetName(QStringLiteral("built"));
        model->SetByDoubleRect({4000, 6000, 5000, 8000});
        SetOutput(model);
    }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool cutLayer = false;
    bool compatibility30 = false;
};
KAVRA_IMPLEMENT(TModelByScriptCreator, "ViewsTest")

class Views : public ViewsTest {
protected:
    // A 0.2 x 0.1 frame at (0.05, 0.02) on its sheet.
    static TView* Frame(const QString& name = QStringLiteral("V"))
    {
        auto* view = new TView();
        view->SetName(name);
        view->SetMinX(0.05);
        view->SetMinY(0.02);
        view->SetWidth(0.2);
        view->SetHeight(0.1);
        return view;
    }
    static void ExpectRect(const TDoubleRect& r, double minX, double minY, double maxX, double maxY)
    {
        EXPECT_NEAR(r.MinX, minX, 1e-9);
        EXPECT_NEAR(r.MinY, minY, 1e-9);
        EXPECT_NEAR(r.MaxX, maxX, 1e-9);
        EXPECT_NEAR(r.MaxY, maxY, 1e-9);
    }
};

TEST_F(Views, ANewViewHasItsDefaults)
{
    std::unique_ptr<TView> view(Frame());
    EXPECT_EQ(view->BrushColor, 16777215);
    EXPECT_EQ(view->BrushStyle, kBrushClear);
    EXPECT_EQ(view->PenStyle, kPenDot);
    EXPECT_EQ(view->PenColor, 12632256);
    EXPECT_EQ(view->PenWidth, 0);
    EXPECT_EQ(view->Scale(), 0);
    EXPECT_EQ(view->ModelCenterX(), 0);
    EXPECT_EQ(view->ModelCenterY(), 0);
    EXPECT_EQ(view->GetPropertyStringByName(QStringLiteral("VirtualScale")), QStringLiteral("5000"));
    // Without a scale the frame covers nothing.
    ExpectRect(view->ModelRect(), 0, 0, 0, 0);
    ASSERT_NE(view->Projection(), nullptr);
    EXPECT_EQ(view->Projection()->View(), view.get());
    EXPECT_GE(view->IndexOf(view->Projection()), 0);
}

TEST_F(Views, TheFrameMapsToTheModelAndBack)
{
    std::unique_ptr<TView> view(Frame());
    view->SetModelCenterX(1000);
    view->SetModelCenterY(2000);
    view->SetScale(5000);
    ExpectRect(view->ModelRect(), 500, 1750, 1500, 2250);
    EXPECT_NEAR(view->GetPropertyFloatByName(QStringLiteral("ModelMinX")), 500, 1e-9);
    EXPECT_NEAR(view->GetPropertyFloatByName(QStringLiteral("ModelMaxY")), 2250, 1e-9);
    TViewProjection* p = view->Projection();
    EXPECT_NEAR(p->GetViewX(1000), 0.1, 1e-12);
    EXPECT_NEAR(p->GetModelY(0), 1750, 1e-9);
    EXPECT_NEAR(p->GetModelX(0.2), 1500, 1e-9);
    EXPECT_NEAR(p->GetViewLength(250), 0.05, 1e-12);
    ExpectRect(p->ModelView(), 500, 1750, 1500, 2250);
    ExpectRect(p->GetViewRect(500, 1750, 1500, 2250), 0, 0, 0.2, 0.1);
    // Y grows upwards in both.
    EXPECT_GT(p->GetViewY(2100), p->GetViewY(2000));
}

TEST_F(Views, FittingARectangleTakesTheLargerScaleAndItsCentre)
{
    struct Case {
        TDoubleRect rect;
        double scale;
    } cases[] = {
        {{0, 0, 1000, 200}, 5000},     // kx = 5000 >= ky = 2000
        {{100, 300, 200, 500}, 2000},  // ky = 2000 > kx = 500
        {{0, 0, 400, 200}, 2000},      // equal: ky
    };
    for (const Case& c : cases) {
        std::unique_ptr<TView> view(Frame());
        view->Projection()->SetModelView(c.rect);
        EXPECT_NEAR(view->Scale(), c.scale, 1e-9);
        EXPECT_NEAR(view->ModelCenterX(), (c.rect.MinX + c.rect.MaxX) / 2, 1e-9);
        EXPECT_NEAR(view->ModelCenterY(), (c.rect.MinY + c.rect.MaxY) / 2, 1e-9);
        const TDoubleRect r = view->ModelRect();
        EXPECT_LE(r.MinX, c.rect.MinX + 1e-9);
        EXPECT_GE(r.MaxX, c.rect.MaxX - 1e-9);
        EXPECT_LE(r.MinY, c.rect.MinY + 1e-9);
        EXPECT_GE(r.MaxY, c.rect.MaxY - 1e-9);
    }
    // A projection bound to no view changes nothing.
    TViewProjection loose;
    loose.SetScale(5000);
    loose.SetCenter_X(10);
    EXPECT_EQ(loose.Scale(), 0);
    EXPECT_EQ(loose.Center_X(), 0);
}

TEST_F(Views, AViewFollowsItsControlView)
{
    TOwnerEntity sheet;
    TView* main = Frame(QStringLiteral("HLAVNI"));
    TView* detail = Frame(QStringLiteral("DETAIL"));
    sheet.AddElement(main);
    sheet.AddElement(detail);
    main->SetModelCenterX(100);
    main->SetModelCenterY(200);
    main->SetScale(1000);
    detail->SetScale(500);
    detail->ControlViewName = QStringLiteral("hlavni");
    detail->ModelDeltaX = 10;
    detail->ModelDeltaY = -20;
    EXPECT_EQ(detail->ControlView(), main);
    EXPECT_NEAR(detail->ModelCenterX(), 110, 1e-9);
    EXPECT_NEAR(detail->ModelCenterY(), 180, 1e-9);
    // The value is written into the view's own projection.
    EXPECT_NEAR(detail->Projection()->Center_X(), 110, 1e-9);
    // Moving the control view moves the frame of the one following it.
    main->SetModelCenterX(1100);
    const TDoubleRect r = detail->ModelRect();
    EXPECT_NEAR((r.MinX + r.MaxX) / 2, 1110, 1e-9);
    // A name that is no sibling view: the view's own centre.
    detail->ControlViewName = QStringLiteral("NIKDO");
    EXPECT_EQ(detail->ControlView(), nullptr);
    EXPECT_NEAR(detail->ModelCenterX(), 1110, 1e-9);
}

TEST_F(Views, ViewsThatNameEachOtherKeepTheirOwnCentres)
{
    TOwnerEntity sheet;
    TView* a = Frame(QStringLiteral("A"));
    TView* b = Frame(QStringLiteral("B"));
    TView* c = Frame(QStringLiteral("C"));
    sheet.AddElement(a);
    sheet.AddElement(b);
    sheet.AddElement(c);
    a->ControlViewName = QStringLiteral("B");
    b->ControlViewName = QStringLiteral("A");
    c->ControlViewName = QStringLiteral("C");
    a->ModelDeltaX = 5;
    b->ModelDeltaX = 7;
    a->SetModelCenterX(10);
    b->SetModelCenterX(20);
    c->SetModelCenterX(30);
    for (TView* v : {a, b, c}) v->SetScale(1000);
    EXPECT_NEAR(a->ModelCenterX(), 10, 1e-9);
    EXPECT_NEAR(b->ModelCenterX(), 20, 1e-9);
    EXPECT_NEAR(c->ModelCenterX(), 30, 1e-9);
    EXPECT_NO_THROW((void)a->ModelRect());
}

// Opening and closing a view never moves its centre, offsets or not: the
// centre read, the frame computed, the view drawn (which writes the centre
// back into the projection) and the view saved and loaded again.
TEST_F(Views, OpeningAndClosingAViewNeverMovesItsCentre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<TView> view(Frame(QStringLiteral("MAPA")));
    view->SetModelCenterX(1000);
    view->SetModelCenterY(2000);
    view->SetScale(5000);
    view->ModelDeltaX = 10;
    view->ModelDeltaY = -30;
    view->SetAngle(0.25);
    view->SetVirtualScale(2500);
    const TDoubleRect first = view->ModelRect();
    for (int i = 0; i < 3; ++i) {
        view->SetModelCenterX(view->ModelCenterX());  // what drawing a view does
        view->SetModelCenterY(view->ModelCenterY());
        view->ResetBoundary();
        ExpectRect(view->ModelRect(), first.MinX, first.MinY, first.MaxX, first.MaxY);
    }
    for (int round = 0; round < 3; ++round) {
        const QString file = dir.filePath(QStringLiteral("view%1.kvr").arg(round));
        SaveElementFile(view.get(), file);
        std::unique_ptr<TElement> loaded(LoadElementFile(file));
        auto* again = dynamic_cast<TView*>(loaded.get());
        ASSERT_NE(again, nullptr) << round;
        loaded.release();
        view.reset(again);
        EXPECT_NEAR(view->ModelCenterX(), 1000, 1e-9) << round;
        EXPECT_NEAR(view->ModelCenterY(), 2000, 1e-9) << round;
        EXPECT_NEAR(view->Scale(), 5000, 1e-9) << round;
        EXPECT_NEAR(view->Angle(), 0.25, 1e-12) << round;
        EXPECT_NEAR(view->VirtualScale(), 2500, 1e-9) << round;
        EXPECT_EQ(view->ModelDeltaX, 10) << round;
        ExpectRect(view->ModelRect(), first.MinX, first.MinY, first.MaxX, first.MaxY);
        // One projection, bound to the loaded view.
        EXPECT_EQ(view->GetClassCount(&TViewProjection::StaticClass()), 1) << round;
        EXPECT_EQ(view->Projection()->View(), view.get()) << round;
    }
}

TEST_F(Views, AModelSavedWithTheViewIsItsModelAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<TView> view(Frame());
    view->SetScale(1000);
    view->GetModelScript()->AddLayerOrParameter(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    auto* area = new TRectEntity();
    area->SetName(QStringLiteral("plocha"));
    area->SetByDoubleRect({0, 0, 10, 10});
    view->AddToModel(area);
    const QString file = dir.filePath(QStringLiteral("view.kvr"));
    SaveElementFile(view.get(), file);
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* again = dynamic_cast<TView*>(loaded.get());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->Model(), nullptr);
    EXPECT_EQ(again->Model()->Name(), QStringLiteral("VIEWMODEL"));
    EXPECT_NE(again->FindChild<TModelScript>(), nullptr);
    EXPECT_EQ(again->GetModelScript()->Count(), 1);
}

// A model file can hand one view the projection of another: the other view
// keeps it, bound to itself, and this one keeps its own.
TEST_F(Views, AProjectionOfAnotherViewStaysThatViewsOwn)
{
    std::unique_ptr<TView> first(Frame());
    std::unique_ptr<TView> second(Frame());
    first->SetScale(1000);
    second->SetScale(2000);
    TViewProjection* shared = first->Projection();
    TViewProjection* own = second->Projection();
    second->AddElement(shared);
    EXPECT_EQ(first->Projection(), shared);
    EXPECT_EQ(shared->View(), first.get());
    EXPECT_EQ(second->Projection(), own);
    EXPECT_EQ(own->View(), second.get());
    EXPECT_LT(second->IndexOf(shared), 0);
    EXPECT_EQ(first->Scale(), 1000);
    EXPECT_EQ(second->Scale(), 2000);
}

TEST_F(Views, TheModelIsAChildAndTheOneReplacedIsLetGo)
{
    std::unique_ptr<TView> view(Frame());
    // The first element added makes a model "VIEWMODEL" that grows by it.
    auto* a = new TRectEntity();
    a->SetByDoubleRect({0, 0, 10, 10});
    view->AddToModel(a);
    auto* b = new TRectEntity();
    b->SetByDoubleRect({20, 5, 30, 40});
    view->AddToModel(b);
    auto* model = dynamic_cast<TRectEntity*>(view->Model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Name(), QStringLiteral("VIEWMODEL"));
    EXPECT_EQ(model->Count(), 2);
    ExpectRect(model->DoubleRect(), 0, 0, 30, 40);
    EXPECT_GE(view->IndexOf(model), 0);

    // A model the view alone held goes when another takes its place; one
    // held elsewhere too stays with its other owner.
    const quint32 held = ElementHandle(model);
    TOwnerEntity data;
    auto* shared = new TRectEntity();
    data.AddElement(shared);
    view->SetModel(shared);
    EXPECT_EQ(ElementFromHandle(held), nullptr);
    EXPECT_EQ(view->Model(), shared);
    TRectEntity* interest = view->CreateInterestModel();
    EXPECT_EQ(view->Model(), interest);
    EXPECT_EQ(interest->Name(), QStringLiteral("Předmět zájmu"));
    EXPECT_EQ(data.IndexOf(shared), 0);
    EXPECT_LT(view->IndexOf(shared), 0);
    // By name, as scripts set it.
    EXPECT_TRUE(SetPublishedObjectProp(view.get(), QStringLiteral("Model"), shared));
    EXPECT_EQ(view->Model(), shared);
}

TEST_F(Views, TheModelIsReadFromTheModelScriptWithinTheFrame)
{
    RegisterKavraClass<TModelByScriptCreator>();
    std::unique_ptr<TView> view(Frame());
    // Without a model script the model stays and no builder runs.
    auto* kept = new TRectEntity();
    view->SetModel(kept);
    g_call = {};
    view->SetReadModel(true);
    EXPECT_EQ(g_call.runs, 0);
    EXPECT_EQ(view->Model(), kept);

    // A valid projection: only the frame's window is read.
    view->GetModelScript()->AddLayerOrParameter(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    view->SetModelCenterX(1000);
    view->SetModelCenterY(2000);
    view->SetScale(5000);
    EXPECT_TRUE(SetPublishedPropText(view.get(), QStringLiteral("ReadModel"), QStringLiteral("True")));
    EXPECT_EQ(g_call.runs, 1);
    EXPECT_EQ(g_call.input, view->FindChild<TModelScript>());
    EXPECT_EQ(g_call.minX, 500);
    EXPECT_EQ(g_call.minY, 1750);
    EXPECT_EQ(g_call.maxX, 1500);
    EXPECT_EQ(g_call.maxY, 2250);
    EXPECT_TRUE(g_call.cutLayer);
    EXPECT_TRUE(g_call.compatibility30);
    ASSERT_NE(view->Model(), nullptr);
    EXPECT_EQ(view->Model()->Name(), QStringLiteral("VIEWMODEL"));
    EXPECT_EQ(view->ModelCenterX(), 1000);

    // Without a valid projection the whole script is read and the view
    // centred on what came, its scale unchanged.
    std::unique_ptr<TView> fresh(Frame());
    fresh->GetModelScript()->AddLayerOrParameter(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    fresh->SetScale(2000);
    g_call = {};
    fresh->SetReadModel(true);
    EXPECT_EQ(g_call.runs, 1);
    EXPECT_EQ(g_call.minX, 0);
    EXPECT_EQ(g_call.maxY, 0);
    EXPECT_EQ(fresh->ModelCenterX(), 4500);
    EXPECT_EQ(fresh->ModelCenterY(), 7000);
    EXPECT_EQ(fresh->Scale(), 2000);
    // Reading again keeps one model.
    fresh->SetReadModel(true);
    EXPECT_EQ(fresh->GetClassCount(&TRectEntity::StaticClass())
            - fresh->GetClassCount(&TModelScript::StaticClass()),
        1);
}

}  // namespace
