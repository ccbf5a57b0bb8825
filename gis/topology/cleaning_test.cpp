// The quadtree tools index map objects, find them at a point and tell the
// user when the index could not take every one of them.
#include "gis/topology/cleaning.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/topology/exchangehooks.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuadtreeTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTopologyClasses();
        previous = dx::ui::setUi(&ui);
    }
    void TearDown() override { dx::ui::setUi(previous); }

    static TRectEntity* Box(TEntity& layer, TDoubleRect r)
    {
        auto* e = new TRectEntity();
        e->SetByDoubleRect(r);
        layer.AddElement(e);
        return e;
    }
    static TPolyLineElement* Line(TEntity& layer, std::vector<TDoubleCoord> c)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        l->RecalculateRect();
        layer.AddElement(l);
        return l;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::UserInteraction* previous = nullptr;
};

TEST_F(QuadtreeTools, AreMadeByNameAndTakePositionalArguments)
{
    struct Case {
        const char* name;
        std::vector<const char*> arguments;  // the property of argument 0, 1, ...
    };
    const Case cases[] = {
        {"TAddEntityToQTree", {"Output", "Output", "Output"}},
        {"TQTreeHasElementOverRectangle", {"REntity", "REntity"}},
        {"TFindRectEntityInQTreeByXY", {""}},
        {"TGeometryCheckTool", {""}},
        {"TFreeDuplicateGeometryLines", {"WithoutPrompt", ""}},
        {"TFreeDuplicateGeometryAreas", {"Params", "WithoutPrompt", "Down", ""}},
        {"TFreeDuplicateGeometryPoints", {"Params", "Tolerance", "WithOutPrompt", ""}},
        {"TClearNoValidLines", {"WithoutPrompt", ""}},
        {"TFindAreaPseudoBorders", {""}},
        {"TFreeNoGeometryElements", {""}},
        {"TRemoveNoGeometryElements", {""}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TElement> e(CreateRegisteredElement(QString::fromLatin1(c.name)));
        auto* tool = dynamic_cast<TTool*>(e.get());
        ASSERT_NE(tool, nullptr) << c.name;
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(tool->NumberToPropertyName(int(i)), QString::fromLatin1(c.arguments[i])) << c.name << i;
    }
    // Names are matched whatever their letter case.
    TFreeDuplicateGeometryPoints points;
    points.SetPropertyNumber(2, QStringLiteral("true"));
    points.SetPropertyNumber(1, QStringLiteral("2.5"));
    EXPECT_TRUE(points.WithoutPrompt);
    EXPECT_EQ(points.Tolerance, 2.5);
    TFreeDuplicateGeometryAreas areas;
    areas.SetPropertyNumber(2, QStringLiteral("true"));
    EXPECT_TRUE(areas.down);
}

TEST_F(QuadtreeTools, AddEntityIndexesRectEntitiesAndReportsWhatItCannotHold)
{
    TOwnerEntity layer;
    Box(layer, {0, 0, 10, 10});
    Box(layer, {50, 50, 60, 70});
    layer.AddElement(new TRectEntity());    // no valid rectangle: left out, no failure
    layer.AddElement(new TStringEntity());  // no rect entity
    TAddEntityToQTree tool;
    tool.SetInput(&layer);
    tool.DoIt();
    std::unique_ptr<TElement> out(tool.Output());
    auto* tree = dynamic_cast<TRectEntityQTree*>(out.get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Name(), QStringLiteral("REQT"));
    EXPECT_EQ(tree->ElementsCount(), 2);
    EXPECT_TRUE(tree->IsComplete());
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // A box beyond the integer grid cannot be held: the user hears of it.
    TOwnerEntity far;
    Box(far, {1e12, 1e12, 1e12 + 5, 1e12 + 5});
    TAddEntityToQTree again;
    again.SetInput(&far);
    again.SetOutput(tree);
    again.DoIt();
    EXPECT_EQ(tree->MissingCount(), 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {IncompleteIndexText(1)});
    EXPECT_EQ(tree->ElementsCount(), 2);
}

TEST_F(QuadtreeTools, HasElementOverRectangleAnswersOnlyWithARectEntity)
{
    TOwnerEntity layer;
    Box(layer, {0, 0, 10, 10});
    TRectEntityQTree tree;
    tree.Extend(layer.Get(0));
    TQTreeHasElementOverRectangle tool;
    tool.SetInput(&tree);
    tool.Result = QStringLiteral("before");
    TStringEntity notARect;
    tool.SetREntity(&notARect);
    EXPECT_EQ(tool.REntity(), nullptr);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("before"));
    TRectEntity near, away;
    near.SetByDoubleRect({9, 9, 12, 12});
    away.SetByDoubleRect({20, 20, 30, 30});
    tool.SetREntity(&near);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("true"));
    tool.SetPropertyNumber(0, ElementHandleText(&away));
    EXPECT_EQ(tool.REntity(), &away);
    tool.DoIt();
    EXPECT_EQ(tool.Result, QStringLiteral("false"));
}

TEST_F(QuadtreeTools, FindByXYSearchesEveryLeafWhoseClosedSquareHoldsThePoint)
{
    TOwnerEntity layer;
    TRectEntityQTree tree;
    tree.SetMaxLeafCount(1);
    tree.SetForRectangle(0, 0, 100, 100);
    const TDoubleRect s = tree.Square();
    const double mid = s.MinX + tree.QWidth() / 2;
    const double y = s.MinY + tree.QWidth() / 4;
    // Right of the middle border, not touching it; another leaf's filler.
    TPolyLineElement* right = Line(layer, {{mid + 0.2, y}, {mid + 1, y}});
    TPolyLineElement* filler = Line(layer, {{s.MinX + 1, s.MaxY - 2}, {s.MinX + 2, s.MaxY - 1}});
    // Starting on the root's lower-left edge.
    TPolyLineElement* edge = Line(layer, {{s.MinX, y}, {s.MinX + 1, y + 1}});
    for (TElement* e :
        {static_cast<TElement*>(right), static_cast<TElement*>(filler), static_cast<TElement*>(edge)})
        ASSERT_TRUE(tree.Extend(e));
    ASSERT_FALSE(tree.IsLeaf());

    struct Case {
        const char* what;
        double x, y, tolerance;
        TElement* found;
    };
    const Case cases[] = {
        {"on the border between two leaves", mid, y, 0.5, right},
        {"on the root's lower edge", s.MinX, y, 0, edge},
        {"inside a leaf", mid + 0.5, y, 0.01, right},
        {"nothing there", mid + 10, y + 10, 0.5, nullptr},
        {"outside the root", s.MinX - 1, y, 0.5, nullptr},
    };
    TFindRectEntityInQTreeByXY tool;
    tool.SetInput(&tree);
    for (const Case& c : cases) {
        tool.X = c.x;
        tool.Y = c.y;
        tool.Tolerance = c.tolerance;
        tool.DoIt();
        EXPECT_EQ(tool.Output(), c.found) << c.what;
    }
    tool.SetStatusBit(TTool::stBusy, true);  // a call while running is ignored
    tool.X = mid;
    tool.Y = y;
    tool.SetOutput(filler);
    tool.DoIt();
    EXPECT_EQ(tool.Output(), filler);
}

// ---------------------------------------------------------------- layer cleaning

// The line map object of the exchange formats, as that module installs it.
class TExchangeLine : public TGeometryElement {
    KAVRA_CLASS(TExchangeLine, TGeometryElement)
};
KAVRA_IMPLEMENT(TExchangeLine, "cleaning_test")

struct TExchangeLines : TExchangeServices {
    bool IsExchangeLine(const TElement* e) const override { return dynamic_cast<const TExchangeLine*>(e); }
};

class LayerCleaning : public QuadtreeTools {
protected:
    template <class T = TGeometryElement> static T* Object(TEntity& layer, TGeometry* shape)
    {
        auto* o = new T();
        if (shape) o->SetGeometry(shape);
        layer.AddElement(o);
        return o;
    }
    static TPolyLineElement* Shape(std::vector<TDoubleCoord> c)
    {
        auto* l = new TPolyLineElement();
        l->SetCoords(std::move(c));
        l->RecalculateRect();
        return l;
    }
    static TAreaElement* Ring(double x, double y, double side)
    {
        auto* a = new TAreaElement();
        a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
        a->RecalculateRect();
        a->SetAbsRefX(x + side / 2);
        a->SetAbsRefY(y + side / 2);
        return a;
    }
    static TPointElement* Point(double x, double y)
    {
        auto* p = new TPointElement();
        p->SetMinX(x);
        p->SetMinY(y);
        return p;
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }
};

TEST_F(LayerCleaning, InvalidLinesGoWithTheirMapObjects)
{
    TOwnerEntity layer;
    struct Case {
        const char* what;
        std::vector<TDoubleCoord> coords;
        bool invalid;
    };
    const std::vector<Case> cases {
        {"one vertex", {{0, 0}}, true},
        {"two vertices 1e-9 apart", {{5, 5}, {5 + 1e-9, 5 - 1e-9}}, true},
        {"two vertices 0.005 apart", {{5, 5}, {5.005, 5}}, false},
        {"three vertices on one point", {{7, 7}, {7, 7}, {7, 7}}, true},
        {"a line", {{0, 0}, {1, 0}, {1, 1}}, false},
    };
    std::vector<TElement*> kept;
    for (const Case& c : cases) {
        TElement* bare = Line(layer, c.coords);
        TElement* object = Object(layer, Shape(c.coords));
        if (!c.invalid) kept.insert(kept.end(), {bare, object});
    }
    Object(layer, nullptr);                        // no shape: an error
    kept.push_back(Object(layer, Ring(0, 0, 0)));  // no line: not looked at
    TClearNoValidLines tool;
    tool.SetInput(&layer);
    tool.DoIt();
    EXPECT_EQ(tool.ErrorCount, 7);
    EXPECT_EQ(tool.Result, QStringLiteral("7"));
    ASSERT_EQ(layer.Count(), int(kept.size()));
    for (int i = 0; i < layer.Count(); ++i) EXPECT_EQ(layer.Get(i), kept[size_t(i)]);
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Bylo odstraněno 7 chybných liní!")});
    tool.SetPropertyNumber(0, QStringLiteral("true"));
    EXPECT_TRUE(tool.WithoutPrompt);
    tool.DoIt();
    EXPECT_EQ(tool.ErrorCount, 0);
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(LayerCleaning, MapObjectsWithoutShapeAreFreedOrRemoved)
{
    TOwnerEntity layer;
    TGeometryElement* keep = Object(layer, Shape({{0, 0}, {1, 1}}));
    TGeometryElement* removed = Object(layer, nullptr);
    auto* held = new TGeometryElement();
    layer.AddElement(held);
    TOwnerEntity other;  // a second owner keeps it alive when it is only removed
    other.AddElement(held);
    TRemoveNoGeometryElements remove;
    remove.SetInput(&layer);
    remove.DoIt();
    EXPECT_EQ(layer.Count(), 1);
    EXPECT_EQ(other.IndexOf(held), 0);
    ASSERT_EQ(removed->GetOwnersCount(), 0);  // only taken out of the layer
    delete removed;
    layer.AddElement(new TGeometryElement());
    TFreeNoGeometryElements free;
    free.SetInput(&layer);
    free.DoIt();
    ASSERT_EQ(layer.Count(), 1);
    EXPECT_EQ(layer.Get(0), keep);
}

TEST_F(LayerCleaning, ObjectsSharingOneLineKeepTheFirstAndDoubleEntriesGo)
{
    TExchangeLines exchange;
    struct Installed {
        explicit Installed(TExchangeServices* s) { SetExchangeServices(s); }
        ~Installed() { SetExchangeServices(nullptr); }
    } installed(&exchange);
    TOwnerEntity layer;
    layer.SetName(QStringLiteral("linie"));
    TPolyLineElement* shared = Shape({{0, 0}, {10, 0}});
    auto* first = Object<TExchangeLine>(layer, shared);
    auto* second = Object<TExchangeLine>(layer, nullptr);
    second->AddElement(shared);                             // the same shape under a second object
    auto* plain = Object(layer, Shape({{0, 0}, {10, 0}}));  // not an exchange line: never looked at
    auto* listedTwice = Object<TExchangeLine>(layer, Shape({{0, 5}, {10, 5}}));
    layer.AddElement(listedTwice);
    TFreeDuplicateGeometryLines tool;
    tool.SetInput(&layer);
    tool.DoIt();
    const std::vector<TElement*> expected {first, plain, listedTwice};
    ASSERT_EQ(layer.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layer.Get(i), expected[size_t(i)]) << i;
    EXPECT_EQ(first->GetGeometry(), shared);
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("linie Bylo odstraněno 1 duplicit, 1 násobných vlastnictví")});
}

TEST_F(LayerCleaning, IdenticalAreasWithEqualParamsLeaveOne)
{
    struct Case {
        bool down;
        const char* uid2;
        int left;      // objects left
        int survivor;  // which one stays when only one does
        const char* message;
    };
    const Case cases[] = {
        {false, "a", 1, 0,
            "plochy Bylo odstraněno 0 interních a 1 externích překryvů. 0 nelze řešit automaticky."},
        {true, "a", 1, 1,
            "plochy Bylo odstraněno 0 interních a 1 externích překryvů. 0 nelze řešit automaticky."},
        {false, "b", 2, -1,
            "plochy Bylo odstraněno 0 interních a 1 externích překryvů. 1 nelze řešit automaticky."},
    };
    for (const Case& c : cases) {
        ui.clear();
        TGeometryElementCollection layer;
        layer.SetName(QStringLiteral("plochy"));
        auto* a1 = Object(layer, Ring(0, 0, 10));
        auto* a2 = Object(layer, Ring(0, 0, 10));
        Object(layer, Ring(100, 100, 10));  // apart: stays
        a1->SetUID(QStringLiteral("a"));
        a2->SetUID(QString::fromLatin1(c.uid2));
        a1->SetUUID(QStringLiteral("{1}"));
        a2->SetUUID(QStringLiteral("{2}"));
        TFreeDuplicateGeometryAreas tool;
        tool.SetPropertyNumber(0, QStringLiteral("UID"));
        tool.SetPropertyNumber(2, QString::fromLatin1(c.down ? "true" : "false"));
        tool.SetInput(&layer);
        tool.DoIt();
        EXPECT_EQ(layer.Count(), c.left + 1) << c.down << c.uid2;
        if (c.survivor >= 0) {
            EXPECT_EQ(layer.Get(0), c.survivor == 0 ? a1 : a2);
            EXPECT_NE(layer.FindDeletedUUID(c.survivor == 0 ? QStringLiteral("{2}") : QStringLiteral("{1}")),
                nullptr);
        }
        EXPECT_EQ(Messages(), QStringList {QString::fromUtf8(c.message)}) << c.down << c.uid2;
    }
}

TEST_F(LayerCleaning, PartsOfAMultiAreaInsideAnEarlierPartAreFreed)
{
    TOwnerEntity layer;
    layer.SetName(QStringLiteral("plochy"));
    auto* multi = new TMultiAreaElement();
    TAreaElement* big = Ring(0, 0, 10);
    TAreaElement* far = Ring(50, 50, 10);
    multi->AddAndUpdateRect(big);
    multi->AddAndUpdateRect(Ring(2, 2, 2));  // inside the big one
    multi->AddAndUpdateRect(far);
    Object(layer, multi);
    TFreeDuplicateGeometryAreas tool;
    tool.SetInput(&layer);
    tool.DoIt();
    ASSERT_EQ(multi->Count(), 2);
    EXPECT_EQ(multi->GetAreaElement(0), big);
    EXPECT_EQ(multi->GetAreaElement(1), far);
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral(
            "plochy Bylo odstraněno 1 interních a 0 externích překryvů. 0 nelze řešit automaticky.")});

    TOwnerEntity lines;
    Object(lines, Shape({{0, 0}, {1, 1}}));
    TFreeDuplicateGeometryAreas wrong;
    wrong.SetName(QStringLiteral("A: "));
    wrong.SetInput(&lines);
    wrong.DoIt();
    EXPECT_EQ(Messages().last(), QStringLiteral("A: Vrstva neobsahuje plochy"));
    wrong.SetInput(nullptr);
    wrong.DoIt();
    EXPECT_EQ(Messages().last(), QStringLiteral("A: Input není nastaven nebo není entitou"));
}

TEST_F(LayerCleaning, PointsNearerThanTheToleranceAreDuplicates)
{
    TOwnerEntity layer;
    layer.SetName(QStringLiteral("body"));
    auto* p0 = Object(layer, Point(0, 0));
    Object(layer, Point(0.5, 0));  // 0.5 away: a duplicate of p0 (tolerance 0 counts as 1)
    auto* p2 = Object(layer, Point(10, 0));
    auto* p3 = Object(layer, Point(11, 0));  // exactly 1 away: not one
    TFreeDuplicateGeometryPoints tool;
    tool.SetInput(&layer);
    tool.DoIt();
    const std::vector<TElement*> expected {p0, p2, p3};
    ASSERT_EQ(layer.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(layer.Get(i), expected[size_t(i)]) << i;
    EXPECT_EQ(Messages(),
        QStringList {QStringLiteral("body Bylo odstraněno 1 duplicit - 0 nelze řešit automaticky.")});

    TOwnerEntity lines;
    Object(lines, Shape({{0, 0}, {1, 1}}));
    TFreeDuplicateGeometryPoints wrong;
    wrong.SetName(QStringLiteral("T: "));
    wrong.SetInput(&lines);
    wrong.DoIt();
    EXPECT_EQ(Messages().last(), QStringLiteral("T: Vrstva neobsahuje body nebo texty"));
}

// A stand of the reference layer: the areas of its parts sit below it.
class TStandRef : public TOwnerEntity {
    KAVRA_CLASS(TStandRef, TOwnerEntity)
};
KAVRA_IMPLEMENT(TStandRef, "cleaning_test")

TEST_F(LayerCleaning, ALineBetweenTwoPartsOfOneStandIsAPseudoBorder)
{
    RegisterKavraClass<TStandRef>();
    for (const bool oneStand : {true, false}) {
        TOwnerEntity stands;
        auto* s1 = new TStandRef();
        auto* s2 = new TStandRef();
        stands.AddElement(s1);
        stands.AddElement(s2);
        TOwnerEntity lines;
        TPolyLineElement* border = Shape({{0, 0}, {0, 10}});
        TGeometryElement* line = Object(lines, border);
        Object(lines, Shape({{50, 0}, {60, 0}}));  // borders no area
        for (TStandRef* stand : {s1, oneStand ? s1 : s2}) {
            auto* area = new TPolyLineAreaElement();
            area->AddPolyLine(border, true);
            Object(*stand, area);
        }
        TFindAreaPseudoBorders tool;
        tool.SetPropertyStringByName(QStringLiteral("RefAreaClassName"), QStringLiteral("TStandRef"));
        EXPECT_EQ(tool.RefAreaClass, &TStandRef::StaticClass());
        tool.SetRefAreasLayer(&stands);
        tool.SetInput(&lines);
        tool.DoIt();
        std::unique_ptr<TElement> out(tool.Output());
        auto* found = dynamic_cast<TEntity*>(out.get());
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->Count(), oneStand ? 1 : 0) << oneStand;
        if (oneStand) {
            EXPECT_EQ(found->Get(0), line);
        }
        while (found->Count() > 0) found->RemoveElementIndex(0);  // it lists them as one more owner
    }
    TFindAreaPseudoBorders unknown;
    unknown.SetRefAreaClassName(QStringLiteral("TNoSuchClass"));
    EXPECT_EQ(unknown.RefAreaClass, nullptr);
}

TEST(CommaText, ItemsAreSeparatedByCommasOrBlanks)
{
    EXPECT_EQ(CommaTextItems(QStringLiteral("Cislo,Druh")), (QStringList {"Cislo", "Druh"}));
    EXPECT_EQ(CommaTextItems(QStringLiteral(" a b ,c")), (QStringList {"a", "b", "c"}));
    EXPECT_EQ(
        CommaTextItems(QStringLiteral("\"x, y\",\"say \"\"hi\"\"\"")), (QStringList {"x, y", "say \"hi\""}));
    EXPECT_TRUE(CommaTextItems(QString()).isEmpty());
}

}  // namespace
