// The thematic layer: which display settings reach its renderer and when,
// by the kind of the layer; a map's reset and clearing leave the layer's own
// renderer alone; maps make their layers by the class name; the settings
// go through a model file.
#include "gis/mapmodel/thematic/thematiclayer.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A renderer that keeps every setting it is given by name.
class TSettingsInterpret : public TInterpret {
    KAVRA_CLASS(TSettingsInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TSettingsInterpret>& b)
    {
        // These are the names the layer passes. Pass skips a property that the renderer lacks, so
        // a setting added to the layer must be listed here too, or the tests below will not see
        // it.
        for (const char* name : {"DrawBorder", "BorderColor", "BorderSymbol", "LinePoints", "LinePointsColor",
                 "UseLinePointsColor", "SimpleLines", "FillBackGround", "ProcessClassName", "PropText",
                 "PropX", "PropY", "ValHeight", "ValFont", "AbsSize", "UseColor"}) {
            // Each pair of lambdas holds its own copy of the name. Reading a setting that was
            // never passed gives an empty string and adds no entry to the map.
            const std::string key = name;
            b.prop(
                name, [key](TSettingsInterpret* r) { return r->got.count(key) ? r->got.at(key) : QString(); },
                [key](TSettingsInterpret* r, const QString& v) { r->got[key] = v; });
        }
    }
    // Holds only what was really passed, so comparing the whole map also catches settings that
    // should have stayed away.
    std::map<std::string, QString> got;
};
KAVRA_IMPLEMENT(TSettingsInterpret, "ThematicLayerTest")

namespace {

// Gives each test the registered classes and a fresh installed world, in which paths beginning
// with "WORLD" can be resolved.
class ThematicLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterThematicLayerClasses();
        RegisterKavraClass<TSettingsInterpret>();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        // Messages posted during the test, such as a map's report of missing layers, are drained
        // while the world still exists.
        DrainEngineMessages();
        world.reset();
    }
    // Gives the layer a recording renderer, which becomes its child. The record is emptied
    // afterwards because SetInterpret itself passes settings; what a test then finds there comes
    // from its own calls.
    static TSettingsInterpret* Renderer(TThematicLayer& layer)
    {
        auto* r = new TSettingsInterpret();
        layer.SetInterpret(r);
        r->got.clear();
        return r;
    }
    std::unique_ptr<TWorld> world;
};

TEST_F(ThematicLayer, SettingsReachTheRendererByTheKindOfTheLayer)
{
    struct Case {
        const char* layerType;
        const char* property;
        const char* value;
        std::map<std::string, QString> passed;
    };
    // Each row sets one property on a fresh layer and lists everything the renderer should
    // receive. Settings travel in groups, so the first row changes only BorderColor but expects
    // DrawBorder "False" and BorderSymbol "0" with it. An empty map means that the layer type, or
    // not being a text layer, held the setting back.
    const Case cases[] = {
        {"ARE", "BorderColor", "255",
            {{"DrawBorder", "False"}, {"BorderColor", "255"}, {"BorderSymbol", "0"}}},
        {"ARE", "DrawBorder", "True", {{"DrawBorder", "True"}, {"BorderColor", "0"}, {"BorderSymbol", "0"}}},
        {"LIN", "BorderColor", "255", {}},
        {"are", "DrawBorder", "True", {}},  // the kind is compared exactly
        {"LIN", "LinePointsColor", "7",
            {{"LinePoints", "False"}, {"LinePointsColor", "7"}, {"UseLinePointsColor", "False"}}},
        {"ARE", "LinePoints", "True", {}},
        {"LIN", "SimpleLines", "True", {{"SimpleLines", "True"}}},
        {"PNT", "SimpleLines", "True", {}},
        {"PNT", "FillBackGround", "True", {{"FillBackGround", "True"}}},
        {"LIN", "TextSize", "2.5", {}},  // not a text layer
        {"LIN", "PropertyName", "CISLO", {}},
    };
    for (const Case& c : cases) {
        TThematicLayer layer;
        layer.LayerType = QString::fromLatin1(c.layerType);
        TSettingsInterpret* r = Renderer(layer);
        // Set by name, so that the property described for the class is tested along with the
        // setter behind it.
        layer.SetPropertyStringByName(QString::fromLatin1(c.property), QString::fromLatin1(c.value));
        EXPECT_EQ(r->got, c.passed) << c.layerType << " " << c.property;
    }
    // Without a renderer nothing is passed and nothing fails.
    TThematicLayer bare;
    bare.LayerType = QStringLiteral("ARE");
    bare.SetDrawBorder(true);
    EXPECT_TRUE(bare.DrawBorder);
}

TEST_F(ThematicLayer, ANewRendererGetsTheLayersSettings)
{
    TThematicLayer line;
    line.LayerType = QStringLiteral("LIN");
    // The fields are written directly, so nothing can be passed before SetInterpret. DrawBorder is
    // set as well, yet missing from the expected map, because a "LIN" layer has no border group to
    // pass.
    line.LinePoints = true;
    line.SimpleLines = true;
    line.DrawBorder = true;
    // Made without the Renderer helper, which would empty the very record this test compares.
    auto* r = new TSettingsInterpret();
    line.SetInterpret(r);
    // The layer's colour settings come first (UseColor here), then its own.
    EXPECT_EQ(r->got,
        (std::map<std::string, QString> {{"UseColor", "0"}, {"LinePoints", "True"}, {"LinePointsColor", "0"},
            {"UseLinePointsColor", "False"}, {"SimpleLines", "True"}, {"FillBackGround", "False"}}));

    TThematicLayer text;
    // Written as a field because SetAsText would also choose a renderer by its class name.
    text.AsText = true;
    text.TextSize = 2.5;
    text.PropertyName = QStringLiteral("CISLO");
    auto* t = new TSettingsInterpret();
    text.SetInterpret(t);
    EXPECT_EQ(t->got,
        (std::map<std::string, QString> {{"ProcessClassName", ""}, {"PropText", "CISLO"}, {"PropX", "X"},
            {"PropY", "Y"}, {"ValHeight", "2.5"}, {"ValFont", "Arial"}, {"AbsSize", "True"},
            {"UseColor", "True"}}));
    t->got.clear();
    // One changed text setting sends the full group of eight again, hence the size checked below
    // after the record was emptied.
    text.SetPropertyStringByName("TextSize", "4");
    EXPECT_EQ(t->got.at("ValHeight"), "4");
    EXPECT_EQ(t->got.size(), 8u);
}

// The renderer is a child of its layer: releasing the data layer the map
// linked there must leave it, or every reset would drop the layer's
// renderer.
TEST_F(ThematicLayer, AResetKeepsTheLayersRenderer)
{
    // Builds WORLD.ObjectModel.DATA with one child named "Porosty", the name by which the map's
    // layer will look for its data.
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    world->ObjectModel()->AddElement(data);
    auto* stands = new TRectEntity();
    stands->SetName(QStringLiteral("Porosty"));
    data->AddElement(stands);
    TThematicMaps set;
    set.LayersPath = QStringLiteral("WORLD.ObjectModel.DATA");
    TThematicMap* map = set.NewMap(QStringLiteral("A"));
    auto* layer = dynamic_cast<TThematicLayer*>(map->NewLayer(QStringLiteral("Porosty")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->LayerName, "Porosty");
    EXPECT_EQ(map->LastLayer(), layer);
    // Set before the first reset, so the renderer is child 0 and the linked data becomes child 1.
    TSettingsInterpret* r = Renderer(*layer);
    // The second pass shows that a reset releases the old link before making the new one: the
    // count stays at 2 instead of growing to 3.
    for (int pass = 0; pass < 2; ++pass) {
        set.SetReset(true);
        EXPECT_EQ(layer->Interpret(), r);
        ASSERT_EQ(layer->Count(), 2);
        EXPECT_EQ(layer->Get(1), stands);
    }
    // Clearing takes out the linked data only, so the renderer is the single child left.
    set.Clear();
    EXPECT_EQ(layer->Interpret(), r);
    EXPECT_EQ(layer->Count(), 1);
    layer->SetPropertyStringByName("ClearIt", "True");
    EXPECT_EQ(layer->Interpret(), r);
    // The data itself survived the releases and is back to one owner, DATA.
    EXPECT_EQ(stands->GetOwnersCount(), 1);
}

TEST_F(ThematicLayer, SettingsGoThroughAModelFile)
{
    TThematicMaps set;
    set.SetName(QStringLiteral("MAPS"));
    // The loaded set finds its map again through this name, in ActualMap.
    set.MapName = QStringLiteral("A");
    TThematicMap* map = set.NewMap(QStringLiteral("A"));
    auto* layer = dynamic_cast<TThematicLayer*>(map->NewLayer(QStringLiteral("LIN_X")));
    ASSERT_NE(layer, nullptr);
    layer->LayerType = QStringLiteral("LIN");
    layer->SetLinePointsColor(255);
    layer->SetBorderSymbol(1200);
    layer->ItemsString = QStringLiteral("CISLO,NAZEV");
    layer->SetupScript = QStringLiteral("$SCRIPT\\Nastav.oil");
    layer->SetTextSize(1.5);
    // The layer's own renderer with what the layer handed it.
    TSettingsInterpret* renderer = Renderer(*layer);
    // The helper emptied the record, so the settings are made again. The border symbol passes
    // nothing on a "LIN" layer; the colour passes the three vertex settings.
    layer->SetBorderSymbol(1200);
    layer->SetLinePointsColor(255);
    // Makes sure the record is not empty, since the comparison loop after loading would otherwise
    // check nothing.
    ASSERT_EQ(renderer->got.at("LinePointsColor"), QStringLiteral("255"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/Maps.kvr");
    SaveElementFile(&set, file);
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* set2 = dynamic_cast<TThematicMaps*>(loaded.get());
    ASSERT_NE(set2, nullptr);
    // The map holds a single layer, so it is child 0.
    auto* layer2 = dynamic_cast<TThematicLayer*>(dynamic_cast<TEntity*>(set2->ActualMap())->Get(0));
    ASSERT_NE(layer2, nullptr);
    for (const char* name : {"LayerName", "LayerType", "LinePointsColor", "BorderSymbol", "ItemsString",
             "SetupScript", "TextSize", "AsText"})
        EXPECT_EQ(layer2->GetPropertyStringByName(name), layer->GetPropertyStringByName(name)) << name;
    // The renderer comes back as the layer's own, with its settings, and
    // stays its own through a reset.
    auto* renderer2 = dynamic_cast<TSettingsInterpret*>(layer2->Interpret());
    ASSERT_NE(renderer2, nullptr);
    for (const auto& [name, value] : renderer->got) EXPECT_EQ(renderer2->got[name], value) << name;
    EXPECT_EQ(layer2->InterpretName(), QStringLiteral("TSettingsInterpret"));
    // No data is linked here, but the reset still runs ReleaseData on the layer, which must spare
    // the loaded renderer.
    set2->SetReset(true);
    EXPECT_EQ(layer2->Interpret(), renderer2);
    EXPECT_EQ(layer2->IndexOf(renderer2), 0);
}

// Logs the names of the elements it is run on.
class TNamingInterpret : public TInterpret {
public:
    // The log is borrowed, not owned, and must outlive the renderer.
    explicit TNamingInterpret(QStringList* log) : m_log(log) { }
    void DoIt() override { *m_log << Input()->GetName(); }

private:
    QStringList* m_log;
};

// A map shows what its layers link: the universal renderer enters each
// thematic layer as a map layer (a switched-off one not at all) and draws
// the data layer below it.
TEST_F(ThematicLayer, AMapDrawsTheDataItsLayersLink)
{
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    world->ObjectModel()->AddElement(data);
    // Each data layer gets one area with a name of its own, such as "Porosty-plocha", so the log
    // tells which layer was entered.
    for (const char* name : {"Porosty", "Linie"}) {
        auto* layer = new TOwnerEntity();
        layer->SetName(QString::fromLatin1(name));
        auto* area = new TAreaElement();
        area->SetName(QString::fromLatin1(name) + QStringLiteral("-plocha"));
        layer->AddElement(area);
        data->AddElement(layer);
    }
    TThematicMaps set;
    set.LayersPath = QStringLiteral("WORLD.ObjectModel.DATA");
    TThematicMap* map = set.NewMap(QStringLiteral("A"));
    map->NewLayer(QStringLiteral("Porosty"));
    // Its data is linked like the other layer's; only the switch keeps "Linie-plocha" out of the
    // log.
    dynamic_cast<TThematicLayer*>(map->NewLayer(QStringLiteral("Linie")))->SetSwitchedOff(true);
    set.SetReset(true);

    QStringList log;
    TOwnerEntity window;
    auto* universal = new TUniversalInterpret();
    window.AddElement(universal);
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    // The naming renderer is tied to areas, so the map and its layers leave no entries of their
    // own.
    script->CreateAndAddClass(&TAreaElement::StaticClass(), new TNamingInterpret(&log));
    universal->SetScript(script);
    universal->SetInput(map);
    auto* device = new TDevice();
    // The page runs from 0 to 100 both ways, and the projection below is given its middle, {50,
    // 50}.
    device->Page()->SetRect(0, 0, 100, 100);
    device->Page()->SetClipRegion({0, 0, 100, 100});
    device->Page()->SetResolution(1, 1);
    device->Projection()->ChangeProjection({50, 50}, 1, device->Page());
    universal->Reset(device);
    universal->DoIt();
    EXPECT_EQ(log, QStringList {"Porosty-plocha"});
    // Drained here as well, because TearDown runs only after this test's local set and window are
    // gone.
    DrainEngineMessages();
}

}  // namespace
