// Thematic maps over a layer class of the test's own: the reset links the
// data layers the layers name (again and again the same links), a missing
// layers entity is reported, the user's maps join the set once however
// often it is reset, another set is joined layer by layer and taken out
// again, clearing keeps the joining connections empty, and a generated
// maps file is read back and reset.
#include "gis/mapmodel/mapmodelfixture_test.h"
#include "gis/mapmodel/testroot_test.h"
#include "gis/mapmodel/thematicmaps.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"

#include <QTemporaryDir>

// A thematic layer as the maps see it.
class TTestThematicLayer : public TRectEntity, public TThematicLayerFace {
    KAVRA_CLASS(TTestThematicLayer, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TTestThematicLayer>& b)
    {
        using L = TTestThematicLayer;
        b.prop(
            "LayerName", [](L* l) { return l->LayerName; }, [](L* l, const QString& v) { l->LayerName = v; });
        b.prop(
            "AsText", [](L* l) { return l->AsText; }, [](L* l, bool v) { l->AsText = v; });
    }
    QString ThematicLayerName() const override { return LayerName; }
    void SetThematicLayerName(const QString& name) override { LayerName = name; }
    bool ThematicAsText() const override { return AsText; }
    void ReleaseData() override { FreeAll(); }
    QString LayerName;
    bool AsText = false;
};
KAVRA_IMPLEMENT(TTestThematicLayer, "MapModelTest")

namespace {

class ThematicMaps : public MapModelTest {
protected:
    void SetUp() override
    {
        MapModelTest::SetUp();
        RegisterKavraClass<TTestThematicLayer>();
        data = ModelEntity(QStringLiteral("DATA"));
        layers = new TOwnerEntity();
        layers->SetName(QStringLiteral("LAYERS"));
        data->AddElement(layers);
        for (const char* name : {"Porosty", "Linie", "Body"}) {
            auto* layer = new TRectEntity();
            layer->SetName(QString::fromLatin1(name));
            layer->SetByDoubleRect({0, 0, 100, 50});
            layers->AddElement(layer);
        }
    }
    static TTestThematicLayer* Layer(TThematicMap& map, const QString& name, bool asText = false)
    {
        auto* l = new TTestThematicLayer();
        l->SetName(name);
        l->LayerName = name;
        l->AsText = asText;
        map.AddElement(l);
        return l;
    }
    TElement* Data(const char* name) { return layers->FindElementName(QString::fromLatin1(name)); }
    static QStringList Names(TEntity& e)
    {
        QStringList names;
        for (int i = 0; i < e.Count(); ++i) names.append(e.Get(i)->GetName());
        return names;
    }

    TOwnerEntity* data = nullptr;
    TOwnerEntity* layers = nullptr;
};

const QString kLayersPath = QStringLiteral("WORLD.ObjectModel.DATA.LAYERS");

TEST_F(ThematicMaps, AResetLinksTheDataLayersTheLayersName)
{
    TThematicMaps set;
    set.LayersPath = kLayersPath;
    TThematicMap* map = set.NewMap(QStringLiteral("A"));
    EXPECT_EQ(map->LayersPath, kLayersPath);
    EXPECT_EQ(set.LastMap(), map);
    TTestThematicLayer* stands = Layer(*map, QStringLiteral("Porosty"));
    TTestThematicLayer* missing = Layer(*map, QStringLiteral("Nic"));
    TTestThematicLayer* points = Layer(*map, QStringLiteral("Body"));
    set.SetPropertyStringByName("Reset", "False");  // does nothing
    EXPECT_EQ(stands->Count(), 0);
    for (int pass = 0; pass < 2; ++pass) {
        set.SetPropertyStringByName("Reset", "True");
        ASSERT_EQ(stands->Count(), 1) << pass;
        EXPECT_EQ(stands->Get(0), Data("Porosty"));
        EXPECT_EQ(missing->Count(), 0);
        ASSERT_EQ(points->Count(), 1);
        EXPECT_EQ(Data("Porosty")->GetOwnersCount(), 2);  // the layers entity and the thematic layer
    }
    EXPECT_EQ(map->Layers(), layers);
    EXPECT_DOUBLE_EQ(stands->MaxX(), 100);
    EXPECT_DOUBLE_EQ(map->MaxY(), 50);
    EXPECT_DOUBLE_EQ(set.MaxX(), 100);
    // Clearing drops the links; the data stay where they are.
    set.SetPropertyStringByName("ClearIt", "True");
    EXPECT_EQ(stands->Count(), 0);
    EXPECT_EQ(Data("Porosty")->GetOwnersCount(), 1);
    EXPECT_EQ(layers->Count(), 3);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ThematicMaps, AMissingLayersEntityIsReported)
{
    TThematicMap map;
    map.SetName(QStringLiteral("A"));
    map.LayersPath = QStringLiteral("WORLD.ObjectModel.DATA.NIC");
    TTestThematicLayer* stands = Layer(map, QStringLiteral("Porosty"));
    stands->AddElement(Data("Porosty"));
    map.SetReset(false);  // a map resets whatever is written
    EXPECT_EQ(stands->Count(), 0);
    EXPECT_EQ(map.Layers(), nullptr);
    const auto& messages = Posted();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, 8);
    EXPECT_EQ(messages[0].second, "ThematicMap A: Layers entity WORLD.ObjectModel.DATA.NIC not found");
    // The line must name an entity: a text or a plain element is none.
    EXPECT_EQ(TThematicMapEntity::FindEntity(QStringLiteral("\"abc\"")), nullptr);
    EXPECT_EQ(TThematicMapEntity::FindEntity(QString()), nullptr);
    EXPECT_EQ(TThematicMapEntity::FindEntity(kLayersPath), layers);
}

// The user's maps join the set at every reset, and a set is reset after
// each load and each save of the maps file: each user map must be in the
// set once, however many resets there were.
TEST_F(ThematicMaps, UserMapsJoinOnceWhateverTheResets)
{
    TOwnerEntity* userMaps = ModelEntity(QStringLiteral("USERMAPS"));
    for (const char* name : {"Moje 1", "Moje 2"}) {
        auto* m = new TThematicMap();
        m->SetName(QString::fromLatin1(name));
        m->LayersPath = kLayersPath;
        Layer(*m, QStringLiteral("Linie"));
        userMaps->AddElement(m);
    }
    userMaps->AddElement(new TOwnerEntity());  // not a map: passed over
    TThematicMaps set;
    set.LayersPath = kLayersPath;
    set.UserMapsPath = QStringLiteral("WORLD.ObjectModel.USERMAPS");
    Layer(*set.NewMap(QStringLiteral("A")), QStringLiteral("Porosty"));
    for (int reset = 0; reset < 3; ++reset) {
        set.SetReset(true);
        EXPECT_EQ(Names(set), (QStringList {"A", "Moje 1", "Moje 2"})) << reset;
    }
    auto* mine = dynamic_cast<TThematicMap*>(userMaps->Get(0));
    EXPECT_TRUE(mine->UserMap);
    EXPECT_EQ(mine->GetOwnersCount(), 2);
    EXPECT_EQ(dynamic_cast<TEntity*>(mine->Get(0))->Get(0), Data("Linie"));
    set.Clear();
}

TEST_F(ThematicMaps, AnotherSetIsJoinedLayerByLayer)
{
    TThematicMaps set;
    TThematicMap* a = set.NewMap(QStringLiteral("A"));
    Layer(*a, QStringLiteral("Porosty"));
    Layer(*a, QStringLiteral("Body"));
    TTestThematicLayer* ownLine = Layer(*a, QStringLiteral("lin_x"));  // index 2; names match without case
    Layer(*a, QStringLiteral("Konec"));

    auto* other = new TThematicMaps();
    other->SetName(QStringLiteral("DRUHA"));
    TOwnerEntity holder;
    holder.AddElement(other);
    TThematicMap* oa = other->NewMap(QStringLiteral("A"));
    TTestThematicLayer* plain = Layer(*oa, QStringLiteral("LIN_X"));
    TTestThematicLayer* text = Layer(*oa, QStringLiteral("LIN_X"), true);
    TThematicMap* ob = other->NewMap(QStringLiteral("B"));
    TTestThematicLayer* onlyThere = Layer(*ob, QStringLiteral("Porosty"));

    for (int twice = 0; twice < 2; ++twice) {
        set.SetPropertyStringByName("ConnectMaps", ElementHandleText(other));
        EXPECT_EQ(Names(*a),
            (QStringList {"Porosty", "Body", "LIN_X_CONNECT", "lin_x", "LIN_X_CONNECT_txt", "Konec"}))
            << twice;
        ASSERT_EQ(set.Count(), 3);  // A, the new map B and the set-level connection
    }
    EXPECT_EQ(a->Get(3), ownLine);
    auto* c = dynamic_cast<TThematicConnection*>(a->Get(2));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ConnectionType, 1);
    EXPECT_EQ(Names(*c), QStringList {"LIN_X"});
    EXPECT_EQ(c->Get(0), plain);
    auto* ct = dynamic_cast<TThematicConnection*>(a->Get(4));
    ASSERT_NE(ct, nullptr);
    EXPECT_EQ(ct->Get(0), text);
    auto* b = dynamic_cast<TThematicMap*>(set.FindElementName(QStringLiteral("B")));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Count(), 1);
    EXPECT_EQ(dynamic_cast<TEntity*>(b->Get(0))->Get(0), onlyThere);
    auto* joined = dynamic_cast<TThematicConnection*>(set.FindElementName(QStringLiteral("_CONNECT")));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->ConnectionType, 0);
    ASSERT_EQ(joined->Count(), 1);
    EXPECT_EQ(joined->Get(0), other);
    EXPECT_EQ(plain->GetOwnersCount(), 2);

    set.SetPropertyStringByName("DisConnectMaps", ElementHandleText(other));
    EXPECT_EQ(c->Count(), 0);
    EXPECT_EQ(ct->Count(), 0);
    EXPECT_EQ(plain->GetOwnersCount(), 1);  // its own map still holds it
    EXPECT_EQ(onlyThere->GetOwnersCount(), 1);
    EXPECT_EQ(joined->Count(), 0);
    EXPECT_EQ(other->GetOwnersCount(), 1);
    // Nothing joins from what is not a set with maps.
    set.ConnectMaps(a);
    set.ConnectMaps(nullptr);
    TThematicMaps empty;
    set.ConnectMaps(&empty);
    EXPECT_EQ(set.Count(), 3);
}

TEST_F(ThematicMaps, ClearingFreesTheSetConnectionsAndEmptiesTheJoiningOnes)
{
    TThematicMaps set;
    TThematicMap* a = set.NewMap(QStringLiteral("A"));
    TTestThematicLayer* stands = Layer(*a, QStringLiteral("Porosty"));
    stands->AddElement(Data("Porosty"));
    auto* keep = new TThematicConnection();
    keep->ConnectionType = 1;
    keep->SetName(QStringLiteral("K"));
    keep->AddElement(Data("Linie"));
    a->AddElement(keep);
    auto* drop = new TThematicConnection();
    drop->SetName(QStringLiteral("D"));
    a->AddElement(drop);
    const quint32 dropHandle = ElementHandle(drop);
    auto* setLevel = new TThematicConnection();
    setLevel->SetName(QStringLiteral("_CONNECT"));
    setLevel->AddElement(Data("Body"));
    set.AddElement(setLevel);
    set.Clear();
    EXPECT_EQ(Names(*a), (QStringList {"Porosty", "K"}));
    EXPECT_EQ(keep->Count(), 0);
    EXPECT_EQ(ElementFromHandle(dropHandle), nullptr);
    EXPECT_EQ(stands->Count(), 0);
    EXPECT_EQ(setLevel->Count(), 0);
    EXPECT_EQ(layers->Count(), 3);
    for (const char* name : {"Porosty", "Linie", "Body"}) EXPECT_EQ(Data(name)->GetOwnersCount(), 1) << name;
}

TEST_F(ThematicMaps, ASetLevelConnectionResetsTheJoinedSet)
{
    auto* other = new TThematicMaps();
    TOwnerEntity holder;
    holder.AddElement(other);
    TThematicMap* oa = other->NewMap(QStringLiteral("A"));
    oa->LayersPath = kLayersPath;
    TTestThematicLayer* joinedLayer = Layer(*oa, QStringLiteral("Body"));
    TThematicConnection c;
    c.ConnectionType = 1;
    c.AddElement(other);
    c.SetReset(true);  // a layer connection is not reset
    EXPECT_EQ(joinedLayer->Count(), 0);
    c.ConnectionType = 0;
    c.SetReset(true);
    ASSERT_EQ(joinedLayer->Count(), 1);
    EXPECT_EQ(joinedLayer->Get(0), Data("Body"));
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(other->GetOwnersCount(), 1);
}

TEST_F(ThematicMaps, NewLayersNeedTheLayerClass)
{
    TThematicMap map;
    // No thematic layer class is registered in this program.
    EXPECT_EQ(map.NewLayer(QStringLiteral("Porosty")), nullptr);
    map.SetPropertyStringByName("NewLayer", "Porosty");
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.LastLayer(), nullptr);
    TThematicMaps set;
    set.MapName = QStringLiteral("B");
    set.SetPropertyStringByName("NewMap", "A");
    set.SetPropertyStringByName("NewMap", "B");
    EXPECT_EQ(set.ActualMap(), set.LastMap());
    set.MapName = QStringLiteral("C");
    EXPECT_EQ(set.ActualMap(), nullptr);
}

TEST_F(ThematicMaps, AGeneratedMapsFileIsReadBackAndReset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TTestRoot root = WriteTestRoot(dir.path(), 20, 10, [](TThematicMap& map, const QString& name) {
        auto* l = new TTestThematicLayer();
        l->SetName(name);
        l->LayerName = name;
        map.AddElement(l);
        return l;
    });
    std::unique_ptr<TElement> loaded(LoadElementFile(root.mapsFile));
    auto* set = dynamic_cast<TThematicMaps*>(loaded.get());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 10);
    EXPECT_EQ(set->ActualMap(), set->Get(0));
    set->SetReset(true);
    for (int m = 0; m < 10; ++m) {
        auto* map = dynamic_cast<TThematicMap*>(set->Get(m));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->LayersPath, kLayersPath);
        EXPECT_EQ(Names(*map), LayersOfMap(m + 1));
        for (int l = 0; l < map->Count(); ++l) {
            auto* layer = dynamic_cast<TEntity*>(map->Get(l));
            ASSERT_EQ(layer->Count(), 1);
            EXPECT_EQ(layer->Get(0), Data(qPrintable(layer->GetName())));
        }
    }
    // Saved as the engine saves it (cleared first), the file holds no data
    // layer.
    set->Clear();
    const QString again = dir.path() + QStringLiteral("/again.kvr");
    SaveElementFile(set, again);
    std::unique_ptr<TElement> reread(LoadElementFile(again));
    auto* set2 = dynamic_cast<TThematicMaps*>(reread.get());
    ASSERT_NE(set2, nullptr);
    for (int m = 0; m < set2->Count(); ++m) {
        auto* map = dynamic_cast<TEntity*>(set2->Get(m));
        for (int l = 0; l < map->Count(); ++l) EXPECT_EQ(dynamic_cast<TEntity*>(map->Get(l))->Count(), 0);
    }
    for (const auto& m : Posted()) EXPECT_NE(m.first, 8) << m.second.toStdString();
}

}  // namespace
