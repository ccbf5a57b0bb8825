// The line utilities.
#include "gis/processing/analysis/lineutils.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/processing/analysis/analysis_test.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/topology/areabuild.h"

namespace {

using namespace analysistest;

// A line layer of Orvik lines and the areas built from it.
struct TLinesAndAreas {
    TPolyLineCollection lines;
    // Owns the built string, while areas only borrows the pointers found in it, so those pointers
    // are valid no longer than built is.
    std::unique_ptr<TElement> built;
    std::vector<TAreaElement*> areas;
    TOrvikLineElement* Add(const TRing& coords, const QString& name)
    {
        auto* e = new TOrvikLineElement();
        e->SetGeometry(Line(coords));
        e->SetName(name);
        lines.AddAndUpdateRect(e);
        return e;
    }
    void Build()
    {
        TAreasFromClearLines builder;
        builder.SetInput(&lines);
        builder.DoIt();
        // built takes over the output, and the builder's link to it is cleared before the builder
        // goes out of scope. The string then belongs to this struct alone and outlives the
        // builder.
        built.reset(builder.Output());
        builder.SetOutput(nullptr);
        auto* e = dynamic_cast<TEntity*>(built.get());
        for (int i = 0; e && i < e->Count(); ++i) areas.push_back(dynamic_cast<TAreaElement*>(e->Get(i)));
    }
    // The built area that holds the point.
    TAreaElement* At(double x, double y) const
    {
        // The hit test runs with tolerance 0 in the order of building. The areas in these tests do
        // not overlap, so a point well inside one of them finds just that one.
        for (TAreaElement* a : areas)
            if (a->IsHitByXY(x, y, 0)) return a;
        return nullptr;
    }
    ~TLinesAndAreas()
    {
        // The destructor body runs before the members are destroyed, so the areas have to be
        // dropped by hand here. Otherwise FreeAll would take the lines away while the areas built
        // from them still exist.
        built.reset();
        lines.FreeAll();
    }
};

// A null entity gives an empty list, so a comparison of names alone does not tell a missing result
// from an empty one.
QStringList Names(TEntity* e)
{
    QStringList names;
    for (int i = 0; e && i < e->Count(); ++i) names << e->Get(i)->GetName();
    return names;
}

class LineUtils : public Fixture { };

TEST_F(LineUtils, BordersOfAnAreaLayerAndOuterBorders)
{
    // Two squares side by side and a ring in the left one around a hole.
    TLinesAndAreas t;
    t.Add({{10, 0}, {0, 0}, {0, 10}, {10, 10}}, QStringLiteral("left"));
    t.Add({{10, 10}, {10, 0}}, QStringLiteral("middle"));
    t.Add({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, QStringLiteral("right"));
    t.Add({{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}, QStringLiteral("ring"));
    t.Build();
    // The three areas are the left square without its hole, the inside of the ring, and the right
    // square. The open lines close into squares only together: "left" and "right" each lack the
    // side x = 10, which "middle" supplies to both.
    ASSERT_EQ(t.areas.size(), 3u);
    TLayer layer;
    // The point (1, 1) lies between the outer border and the ring, so this is the left area with
    // the hole. The area inside the ring stays out of the layer until the last case adds it.
    layer.layer->AddElement(Object(t.At(1, 1)));
    layer.layer->AddElement(Object(t.At(15, 5)));
    struct Case {
        bool outer;
        bool inner;  // the area inside the ring is in the layer
        QStringList selected;
    } cases[] = {
        {false, false, {"left", "middle", "right", "ring"}},
        // Between two areas of the layer: not an outer border.
        {true, false, {"left", "right", "ring"}},
        {true, true, {"left", "right"}},
    };
    // The cases share one layer and depend on their order, because the inner area stays once it is
    // added. In the second case the ring bounds one area of the layer and counts as outer; in the
    // third it bounds two and drops out, as "middle" does throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(",").toStdString());
        if (c.inner) layer.layer->AddElement(Object(t.At(5, 5)));
        TSelectAreasBorders tool;
        tool.SetLines(&t.lines);
        tool.SetAreas(layer.get());
        tool.Outer = c.outer;
        tool.DoIt();
        EXPECT_EQ(Names(tool.ResultLines()), c.selected);
    }
    // The result is the tool's; a new output lets go of the old one.
    TSelectAreasBorders tool;
    TEntity* made = tool.ResultLines();
    // The single owner is the tool itself, which took the new entity as its child when it was
    // first read.
    EXPECT_EQ(made->GetOwnersCount(), 1);
    TOwnerEntity kept;
    tool.SetOutput(&kept);
    EXPECT_EQ(tool.IndexOf(&kept), 0);
    // kept lives on the stack, so it must leave the tool's children before the output is cleared.
    // While it is still a child with no other owner, SetOutput would free it.
    tool.RemoveElement(&kept);
    tool.SetOutput(nullptr);

    ui.clear();
    // Each run stops at a different check: the first has areas but no lines, the second has lines
    // but no areas. Comment becomes the prefix of both messages.
    TSelectAreasBorders none;
    none.Comment = QStringLiteral("H");
    none.SetAreas(layer.get());
    none.DoIt();
    none.SetLines(&t.lines);
    none.SetAreas(nullptr);
    none.DoIt();
    EXPECT_EQ(Messages(),
        QStringList({"H: Vrstva linií není nastavena nebo je prázdná!",
            "H: Vrstva ploch není nastavena nebo je prázdná!"}));
    while (layer.layer->Count() > 0) layer.layer->FreeElementIndex(0);
}

TEST_F(LineUtils, TheAreaOfALayerThatALineBounds)
{
    TLinesAndAreas t;
    t.Add({{10, 0}, {0, 0}, {0, 10}, {10, 10}}, QStringLiteral("left"));
    TOrvikLineElement* middle = t.Add({{10, 10}, {10, 0}}, QStringLiteral("middle"));
    t.Add({{10, 0}, {20, 0}, {20, 10}, {10, 10}}, QStringLiteral("right"));
    t.Build();
    TLayer layer;
    // The line "middle" bounds both squares, but the layer shows the right one only, so the search
    // has to pass over the left area and not simply take the first owner.
    layer.layer->AddElement(Object(t.At(15, 5)));
    TLineFindAreaForLayer tool;
    tool.SetLayer(layer.get());
    tool.SetInput(middle->GetGeometry());
    tool.DoIt();
    EXPECT_EQ(tool.Output(), t.At(15, 5));
    tool.SetInput(t.lines.Get(0));  // the map object, not its line
    tool.DoIt();
    // The polyline itself is the expected input. A map object gives null, and this also shows that
    // the area found by the previous run does not linger in Output.
    EXPECT_EQ(tool.Output(), nullptr);
    // The left line bounds an area the layer does not show.
    tool.SetInput(static_cast<TGeometryElement*>(t.lines.Get(0))->GetGeometry());
    tool.DoIt();
    EXPECT_EQ(tool.Output(), nullptr);
    while (layer.layer->Count() > 0) layer.layer->FreeElementIndex(0);
}

TEST_F(LineUtils, LinesByTheNamesOfTheLayersThatShowThem)
{
    TPolyLineCollection a, b, c, input;
    a.SetName(QStringLiteral("A"));
    b.SetName(QStringLiteral("B B"));
    c.SetName(QStringLiteral("c"));
    // line 1 shown in A and B B, line 2 in A only, line 3 in c only.
    TPolyLineElement* shapes[] = {Line({{0, 0}, {1, 1}}), Line({{0, 1}, {1, 2}}), Line({{0, 2}, {1, 3}})};
    // The map object is returned so that it can be put into input as well as into its layer.
    // Shapes passed twice are shared, which is how one polyline comes to be shown by two layers.
    auto show = [](TPolyLineCollection& layer, TPolyLineElement* shape, const char* name) {
        auto* e = new TOrvikLineElement();
        e->SetGeometry(shape);
        e->SetName(QString::fromUtf8(name));
        layer.AddElement(e);
        return e;
    };
    input.AddElement(show(a, shapes[0], "1"));
    // This second object on the first shape is not put into input. It makes layer "B B" count for
    // that shape, yet "1b" itself can never be selected.
    show(b, shapes[0], "1b");
    input.AddElement(show(a, shapes[1], "2"));
    input.AddElement(show(c, shapes[2], "3"));
    struct Case {
        const char* names;
        const char* notNames;
        QStringList selected;
    } cases[] = {
        {"A", "", {"1", "2"}},
        {"\"B B\"", "", {"1"}},
        {"A, c", "\"B B\"", {"2", "3"}},
        {"C", "", {}},  // names compare case-sensitively
        {"", "", {}},
    };
    // With "A, c" wanted and "B B" excluded, shape 1 is shown in A but also in "B B" and falls
    // out, which leaves 2 and 3. The quotes keep a name with a space together as one item, and an
    // empty list of names selects nothing.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.names);
        TFindLinesForLayerName tool;
        tool.SetInput(&input);
        tool.LayerName = QString::fromUtf8(k.names);
        tool.NotLayerName = QString::fromUtf8(k.notNames);
        tool.DoIt();
        std::unique_ptr<TElement> out(tool.Output());
        // The output is a line collection even when no line was selected, so callers can rely on
        // its type.
        EXPECT_TRUE(dynamic_cast<TPolyLineCollection*>(out.get()));
        EXPECT_EQ(Names(dynamic_cast<TEntity*>(out.get())), k.selected);
    }
    while (input.Count() > 0) input.RemoveElementIndex(0);
}

TEST_F(LineUtils, GeneralisingKeepsTheEndsAndWhatLiesOffTheChords)
{
    struct Case {
        const char* what;
        TRing line;
        double tolerance;
        TRing kept;
    } cases[] = {
        {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0, {{0, 0}, {4, 0}}},
        {"a vertex off the line", {{0, 0}, {1, 0}, {2, 0.002}, {3, 0}, {4, 0}}, 0,
            {{0, 0}, {2, 0.002}, {4, 0}}},
        {"within a larger tolerance", {{0, 0}, {1, 0}, {2, 0.002}, {3, 0}, {4, 0}}, 0.01, {{0, 0}, {4, 0}}},
        {"a corner", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}, -1, {{0, 0}, {10, 0}, {10, 10}}},
        {"two vertices", {{0, 0}, {5, 0}}, 0, {{0, 0}, {5, 0}}},
    };
    // The offset 0.002 is above the fallback tolerance 0.001 and below 0.01, so the same line
    // keeps its middle vertex in one case and loses it in the other. In the corner case (10, 0)
    // lies about 7.07 from the chord between the ends and stays, while (5, 0) and (10, 5) lie on
    // the new chords and go.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPolyLineCollection layer;
        auto* orvik = new TOrvikLineElement();
        orvik->SetGeometry(Line(c.line));
        layer.AddElement(orvik);
        layer.AddElement(Line(c.line));  // a bare line is taken itself
        layer.AddElement(Object(Area(Box(0, 0, 1, 1))));
        TGeneralizeLines tool;
        tool.SetInput(&layer);
        tool.Tolerance = c.tolerance;
        tool.DoIt();
        // A tolerance of zero or less is replaced by 0.001, and the replacement is written back
        // into the property.
        EXPECT_EQ(tool.Tolerance, c.tolerance > 0 ? c.tolerance : 0.001);
        // The map object's line and the bare line start from equal vertices and must be thinned
        // alike. Exact comparison is right here because vertices are kept or removed, not
        // recomputed.
        for (TPolyElement* line : {static_cast<TPolyElement*>(orvik->GetGeometry()),
                 static_cast<TPolyElement*>(dynamic_cast<TPolyLineElement*>(layer.Get(1)))}) {
            const auto v = line->CoordsView();
            ASSERT_EQ(v.size(), c.kept.size());
            for (size_t k = 0; k < v.size(); ++k) {
                EXPECT_EQ(v[k].X, c.kept[k].X) << k;
                EXPECT_EQ(v[k].Y, c.kept[k].Y) << k;
            }
        }
    }
}

TEST_F(LineUtils, CopiesShareTheLineOnceHardCopiesHaveTheirOwn)
{
    TPolyLineCollection source, target;
    source.SetName(QStringLiteral("zdroj"));
    auto* e = new TOrvikLineElement();
    e->SetGeometry(Line({{0, 0}, {3, 4}}));
    // A value other than the clone's own geometry, set to show that the attributes of the map
    // object are carried over too.
    e->Druh = 7;
    e->SetName(QStringLiteral("l"));
    source.AddElement(e);
    source.AddElement(Object(Point(1, 1)));
    {
        TCopyLinesFromTo tool;
        tool.SetInput(&source);
        tool.SetOutput(&target);
        tool.DoIt();
        ASSERT_EQ(target.Count(), 2);
        auto* copy = dynamic_cast<TOrvikLineElement*>(target.Get(0));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->Druh, 7);
        // Comparing pointers, not coordinates: the clone refers to the very same polyline, so an
        // edit of that line shows in both layers.
        EXPECT_EQ(copy->GetGeometry(), e->GetGeometry());
        EXPECT_EQ(tool.NewLines()->Count(), 2);
        // A second run finds both already there.
        tool.DoIt();
        EXPECT_EQ(target.Count(), 2);
        // NewLines reflects the latest run only. The two clones listed by the first run are gone
        // from it, although they are still in the target.
        EXPECT_EQ(tool.NewLines()->Count(), 0);
    }
    {
        THardCopyLinesFromTo tool;
        tool.SetInput(&source);
        tool.SetOutput(&target);
        tool.DoIt();
        // The two shared copies from before plus one hard copy make three. The line was copied
        // again although the target shows it already, and the point object was not copied, since
        // it has no polyline.
        ASSERT_EQ(target.Count(), 3);
        auto* copy = dynamic_cast<TOrvikLineElement*>(target.Get(2));
        ASSERT_TRUE(copy);
        auto* line = dynamic_cast<TPolyLineElement*>(copy->GetGeometry());
        ASSERT_TRUE(line);
        EXPECT_NE(line, e->GetGeometry());
        EXPECT_EQ(line->CoordsCount(), 2);
        EXPECT_EQ(line->GetX(1), 3);
        EXPECT_EQ(line->MaxY(), 4);
        EXPECT_EQ(target.MaxY(), 4);
    }
    {
        // A chain of lines is copied as one line along it.
        auto* chain = new TMultiPolyLineElement();
        chain->AddPolyLine(Line({{10, 0}, {20, 0}}), true);
        chain->AddPolyLine(Line({{20, 0}, {20, 10}}), true);
        TPolyLineCollection chains;
        auto* shown = Object(chain);
        chains.AddElement(shown);
        TPolyLineCollection copies;
        THardCopyLinesFromTo tool;
        tool.SetInput(&chains);
        tool.SetOutput(&copies);
        tool.DoIt();
        ASSERT_EQ(copies.Count(), 1);
        auto* line
            = dynamic_cast<TPolyLineElement*>(static_cast<TGeometryElement*>(copies.Get(0))->GetGeometry());
        ASSERT_TRUE(line);
        // The length is compared with the chain's own view, so the test does not settle whether
        // the meeting vertex (20, 0) appears once or twice.
        EXPECT_EQ(line->CoordsView().size(), chain->CoordsView().size());
        EXPECT_GE(line->CoordsCount(), 2);
    }
    ui.clear();
    // An element that is no entity, used first as the source and then as the target. The four runs
    // below each get one check further, so each yields exactly one message.
    TOwnerElement point;
    point.SetName(QStringLiteral("x"));
    TCopyLinesFromTo tool;
    tool.Comment = QStringLiteral("K");
    tool.DoIt();
    tool.SetInput(&source);
    tool.DoIt();
    tool.SetInput(&point);
    tool.SetOutput(&target);
    tool.DoIt();
    tool.SetInput(&source);
    tool.SetOutput(&point);
    tool.DoIt();
    EXPECT_EQ(Messages(),
        QStringList({"K Chybí zdrojová vrstva!", "K Chybí cílová vrstva!", "K zdroj(x) není entita!",
            "K cíl(x) není entita!"}));
}

// Draws every polyline it meets by moves and lines.
class TStrokeTestInterpret : public TInterpret {
    KAVRA_CLASS(TStrokeTestInterpret, TInterpret)
public:
    void Process(TElement* element) override
    {
        auto* line = dynamic_cast<TPolyLineElement*>(element);
        TDevice* device = Device();
        if (!line || !device) return;
        const auto v = line->CoordsView();
        // One move followed by lines makes one stroke per polyline: three vertices give one MoveTo
        // and two LineTo calls. Anything that is no polyline draws nothing, so the point object in
        // the test leaves no stroke.
        for (size_t k = 0; k < v.size(); ++k) {
            if (k == 0)
                device->MoveTo(v[k].X, v[k].Y);
            else
                device->LineTo(v[k].X, v[k].Y);
        }
    }
};

}  // namespace

KAVRA_IMPLEMENT(TStrokeTestInterpret, "Test")

namespace {

TEST_F(LineUtils, RenderedStrokesBecomeSimpleOrvikLines)
{
    // The tool finds its renderer by class name, so the class has to be registered before a run
    // that names it.
    RegisterKavraClass<TStrokeTestInterpret>();
    TPolyLineCollection input;
    input.AddElement(Object(Line({{0, 0}, {10, 0}, {10, 5}})));
    input.AddElement(Object(Line({{50, 50}, {60, 60}})));
    input.AddElement(Object(Point(3, 3)));
    TDevice target;

    TCopyAsSimpleLines tool;
    tool.SetInput(&input);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 1);  // no device

    tool.SetDevice(&target);
    // This names a class that is no renderer. The parameters still count as usable, so Error goes
    // back to 0 and the output exists but stays empty.
    tool.InterpretName = QStringLiteral("TPolyLineElement");  // no renderer
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    auto* out = dynamic_cast<TGeometryElementCollection*>(tool.Output());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Count(), 0);

    tool.InterpretName = QStringLiteral("TStrokeTestInterpret");
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    // out was fetched after the previous run and is read again here, which works because the tool
    // goes on filling the same collection.
    ASSERT_EQ(out->Count(), 2);
    // From the last stroke to the first.
    auto* first = dynamic_cast<TOrvikLineElement*>(out->Get(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Druh, 1);
    EXPECT_EQ(first->Barva, 13);
    EXPECT_EQ(first->Znacka, 0);
    // The minimum 50 identifies the line from (50, 50) to (60, 60), which was rendered last and is
    // therefore stored first.
    EXPECT_EQ(first->MinX(), 50);
    auto* second
        = dynamic_cast<TPolyLineElement*>(static_cast<TGeometryElement*>(out->Get(1))->GetGeometry());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->CoordsCount(), 3);
    // The collection's rectangle spans both strokes: 60 comes from the second input line and 0
    // from the first.
    EXPECT_EQ(out->MaxX(), 60);
    EXPECT_EQ(out->MinY(), 0);
    EXPECT_TRUE(dynamic_cast<TStrokeTestInterpret*>(tool.Interpret()));
}

}  // namespace
