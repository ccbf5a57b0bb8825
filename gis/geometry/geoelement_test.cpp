// Map objects: the shape as the element's rectangle and its name, what is
// written with and without a shape, attributes by name, adding shapes, and
// the clone made when the shape is cut, handed to the layers holding the
// element in a headless run.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/modelformat_test.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using Line = std::vector<TDoubleCoord>;

TPolyLineElement* NewLine(const Line& coords)
{
    auto* line = new TPolyLineElement();
    for (const TDoubleCoord& c : coords) line->AddXY(c.X, c.Y);
    line->RecalculateRect();
    return line;
}

Line View(TPolyElement* shape)
{
    const std::span<const TDoubleCoord> v = shape->CoordsView();
    return Line(v.begin(), v.end());
}

TDynamicProperties* Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
    auto* p = new TDynamicProperties();
    for (const auto& [name, value] : values) p->SetPropertyStringByName(name, value);
    return p;
}

class MapObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        world->UID = QStringLiteral("terén 3");
    }
    void TearDown() override
    {
        DrainEngineMessages();
        world.reset();
    }
    std::unique_ptr<TWorld> world;
};

TEST_F(MapObjects, TheShapeIsTheElementsRectangleAndAnswersToGeometry)
{
    TGeometryElement e;
    e.SetByDoubleRect({1, 2, 3, 4});
    EXPECT_TRUE(e.NoGeometry());
    const TPropInfo* minX = e.ClassType().Prop("MinX");
    ASSERT_NE(minX, nullptr);
    EXPECT_TRUE(minX->IsStoredFor(&e));

    TPolyLineElement* line = NewLine({{10, 20}, {30, 25}});
    auto* other = new TStringEntity();
    other->SetName("Popis");
    e.AddElement(other);
    e.SetGeometry(line);
    EXPECT_EQ(e.GetGeometry(), line);
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {10, 20, 30, 25}));
    EXPECT_DOUBLE_EQ(e.GetPropertyFloatByName("MinX"), 10);
    EXPECT_DOUBLE_EQ(e.GetPropertyFloatByName("Width"), 20);
    EXPECT_FALSE(minX->IsStoredFor(&e));  // the shape's values are not written
    EXPECT_EQ(e.FindElementName("geometry"), line);
    EXPECT_EQ(e.FindElementName("GeOmEtRy"), line);
    EXPECT_EQ(e.FindElementName("POPIS"), other);
    EXPECT_TRUE(e.IsHitByXY(20, 22.5, 0.1));
    EXPECT_FALSE(e.IsHitByXY(20, 24, 0.1));
    EXPECT_TRUE(e.IsOverRegionEx(19, 21, 21, 24));
    EXPECT_EQ(e.GetSimpleGeometryByXY(20, 22.5, 0.1), line);
    e.SetPropertyFloatByName("Angle", 1.25);
    EXPECT_DOUBLE_EQ(line->Angle(), 1.25);

    // The shape is the first geometry child, also after another comes.
    e.AddElement(NewLine({{0, 0}, {1, 1}}));
    EXPECT_EQ(e.GetGeometry(), line);

    // Without a shape: the element's own (empty) rectangle, written again.
    e.SetGeometry(nullptr);
    EXPECT_EQ(e.IndexOf(line), -1);
    TGeometry* next = e.GetGeometry();
    ASSERT_NE(next, nullptr);  // the second line is the shape now
    e.SetGeometry(nullptr);
    EXPECT_TRUE(e.NoGeometry());
    EXPECT_FALSE(e.IsValid());
    EXPECT_TRUE(minX->IsStoredFor(&e));
    EXPECT_FALSE(e.IsHitByXY(20, 22.5, 0.1));
    EXPECT_FALSE(e.IsOverRegionEx(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(e.GetPropertyFloatByName("Angle"), 0);
    EXPECT_EQ(e.FindElementName("GEOMETRY"), nullptr);
}

TEST_F(MapObjects, ASharedShapeOutlivesItsReplacement)
{
    TOwnerEntity layer;
    TPolyLineElement* shared = NewLine({{0, 0}, {1, 0}});
    layer.AddElement(shared);
    TGeometryElement e;
    e.SetGeometry(shared);
    e.SetGeometry(NewLine({{5, 5}, {6, 6}}));
    EXPECT_EQ(layer.Get(0), shared);
    EXPECT_FALSE(shared->IsMyOwner(&e));
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {5, 5, 6, 6}));
    // Adding a shape to an element that merges none replaces it too.
    TPolyLineElement* third = NewLine({{7, 7}, {8, 9}});
    e.SetPropertyStringByName("NextGeometry", ElementHandleText(third));
    EXPECT_EQ(e.GetGeometry(), third);
    EXPECT_EQ(e.Count(), 1);

    // Another geometry child keeps its rectangle when the shape is replaced
    // (only the element's own one gives way).
    TPolyLineElement* extra = NewLine({{3, 3}, {4, 5}});
    e.AddElement(extra);
    TPolyLineElement* fourth = NewLine({{7, 7}, {8, 8}});
    e.SetGeometry(fourth);
    EXPECT_EQ(extra->DoubleRect(), (TDoubleRect {3, 3, 4, 5}));
    EXPECT_EQ(e.GetGeometry(), fourth);
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {7, 7, 8, 8}));
}

// An element that merges the shapes added to it into a multi-line.
class TTestMultiLineElement : public TGeometryElement {
    KAVRA_CLASS(TTestMultiLineElement, TGeometryElement)
public:
    bool GetMultiElement() override { return true; }
    TElementClass MultiElementClass() override { return multiClass; }
    TElementClass multiClass = &TMultiPolyLineElement::StaticClass();
};
KAVRA_IMPLEMENT(TTestMultiLineElement, "GeometryTest")

TEST_F(MapObjects, AMultiElementMergesAddedShapesIntoItsMultiGeometry)
{
    TTestMultiLineElement e;
    TPolyLineElement* first = NewLine({{0, 0}, {2, 0}});
    first->SetAbsRefX(1);
    e.AddGeometry(first);
    EXPECT_EQ(e.GetGeometry(), first);
    TPolyLineElement* second = NewLine({{2, 0}, {2, 3}});
    e.AddGeometry(second);
    auto* multi = dynamic_cast<TMultiPolyLineElement*>(e.GetGeometry());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Count(), 2);
    EXPECT_EQ(multi->Get(0), first);
    EXPECT_EQ(multi->Get(1), second);
    EXPECT_FALSE(first->IsMyOwner(&e));
    EXPECT_DOUBLE_EQ(multi->AbsRefX(), 1);
    EXPECT_EQ(e.DoubleRect(), (TDoubleRect {0, 0, 2, 3}));

    auto* more = new TMultiPolyLineElement();
    TPolyLineElement* third = NewLine({{2, 3}, {5, 3}});
    more->AddPolyLine(third, true);
    e.AddGeometry(more);  // its parts join; the empty holder goes
    EXPECT_EQ(e.GetGeometry(), multi);
    EXPECT_EQ(multi->Count(), 3);
    EXPECT_EQ(multi->Get(2), third);
    EXPECT_EQ(e.MaxX(), 5);

    // A multi-geometry class that is no shape: the added shape replaces.
    TTestMultiLineElement odd;
    odd.multiClass = &TStringEntity::StaticClass();
    odd.AddGeometry(NewLine({{0, 0}, {1, 0}}));
    TPolyLineElement* replacing = NewLine({{1, 0}, {1, 1}});
    odd.AddGeometry(replacing);
    EXPECT_EQ(odd.GetGeometry(), replacing);
    EXPECT_EQ(odd.Count(), 1);
}

TEST_F(MapObjects, AttributesAnswerNamesTheElementDoesNotHaveOrLeavesEmpty)
{
    TPropertyGeometryElement e;
    EXPECT_TRUE(e.NoProperties());
    EXPECT_FALSE(e.HasPropertyByName("Porost"));
    e.SetPropertyStringByName("Porost", "1a");  // nowhere to go
    EXPECT_EQ(e.GetPropertyStringByName("Porost"), QString());

    e.SetProperties(Attributes({{"Porost", "12b"}, {"UID", "z atributů"}}));
    ASSERT_FALSE(e.NoProperties());
    EXPECT_TRUE(e.HasPropertyByName("porost"));
    EXPECT_EQ(e.GetPropertyStringByName("Porost"), "12b");
    // An own property that is empty gives way to the attribute of the name.
    EXPECT_EQ(e.GetPropertyStringByName("UID"), QString::fromUtf8("z atributů"));
    e.SetPropertyStringByName("UID", "vlastní");
    EXPECT_EQ(e.UID(), "vlastní");
    EXPECT_EQ(e.Properties()->GetPropertyStringByName("UID"), QString::fromUtf8("z atributů"));
    e.SetPropertyStringByName("Porost", "7c");
    EXPECT_EQ(e.Properties()->GetPropertyStringByName("Porost"), "7c");

    // A new attribute set replaces the old one.
    e.SetProperties(Attributes({{"Dil", "A"}}));
    EXPECT_EQ(e.GetPropertyStringByName("Porost"), QString());
    EXPECT_EQ(e.GetPropertyStringByName("Dil"), "A");
    EXPECT_EQ(e.Count(), 1);
}

// A tool cuts the element's line: the line keeps its second half, the first
// goes to a new line posted to the line's owners; the element answers with a
// clone for the new piece, which reaches the layer holding the element
// before the tool goes on, with nothing but the engine's own drain.
TEST_F(MapObjects, CuttingTheShapeHandsACloneToTheLayersBeforeTheNextLine)
{
    TPolyLineCollection layer;
    TAreaCollection second;  // a second layer holding the same element
    auto* e = new TPropertyGeometryElement();
    layer.AddElement(e);
    second.AddElement(e);
    e->CreateUUID();
    e->SetUID("původní");
    e->SetProperties(Attributes({{"Porost", "3a"}}));
    TPolyLineElement* line = NewLine({{0, 0}, {4, 0}, {8, 0}});
    e->SetGeometry(line);
    const QString uuid = e->UUID();

    const double before = NowAsDateTime();
    TPolyLineElement* piece = NewLine({{0, 0}, {4, 0}});
    line->SetCoords({{4, 0}, {8, 0}});
    line->RecalculateRect();
    line->PostMsgToOwners(tm_DivideGeometry, piece, false);
    // One round of delivery brings the message to the element; the clone
    // has reached both layers when that round is over.
    QCoreApplication::sendPostedEvents();
    const double after = NowAsDateTime();

    ASSERT_EQ(layer.Count(), 2);
    ASSERT_EQ(second.Count(), 2);
    auto* clone = dynamic_cast<TPropertyGeometryElement*>(layer.Get(1));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(second.Get(1), clone);
    EXPECT_EQ(clone->GetGeometry(), piece);
    EXPECT_EQ(View(piece), (Line {{0, 0}, {4, 0}}));
    EXPECT_EQ(e->GetGeometry(), line);
    EXPECT_EQ(clone->DoubleRect(), (TDoubleRect {0, 0, 4, 0}));
    EXPECT_EQ(e->UUID(), uuid);
    EXPECT_FALSE(clone->UUID().isEmpty());
    EXPECT_NE(clone->UUID(), uuid);
    for (TGeometryElement* x : {static_cast<TGeometryElement*>(e), static_cast<TGeometryElement*>(clone)}) {
        EXPECT_EQ(x->UID(), QString::fromUtf8("terén 3"));
        EXPECT_GE(x->TimeStamp(), before);
        EXPECT_LE(x->TimeStamp(), after);
    }
    // The attributes are copied, not shared.
    ASSERT_FALSE(clone->NoProperties());
    EXPECT_NE(clone->Properties(), e->Properties());
    EXPECT_EQ(clone->GetPropertyStringByName("Porost"), "3a");

    // Another message or a sender that is not the shape makes no clone.
    TPolyLineElement* stray = NewLine({{9, 9}, {9, 10}});
    e->PostMsg(tm_DivideGeometry, e, stray, false);
    e->PostMsg(tm_StartTask, e, stray, false);
    DrainEngineMessages();
    EXPECT_EQ(layer.Count(), 2);
    delete stray;
}

TEST_F(MapObjects, ACloneNobodyTakesIsNotLeftBehindAndAFreedElementGetsNothing)
{
    // An element without owners: its clone would be nobody's; the piece
    // stays the cutting tool's.
    TOwnerEntity tool;
    auto e = std::make_unique<TGeometryElement>();
    TPolyLineElement* line = NewLine({{0, 0}, {8, 0}});
    e->SetGeometry(line);
    TPolyLineElement* piece = NewLine({{0, 0}, {4, 0}});
    tool.AddElement(piece);
    line->PostMsgToOwners(tm_DivideGeometry, piece, false);
    DrainEngineMessages();
    EXPECT_EQ(tool.Get(0), piece);
    EXPECT_EQ(piece->GetOwnersCount(), 1);

    // The element is freed while the message waits: it is dropped.
    TPolyLineCollection layer;
    auto* held = new TGeometryElement();
    layer.AddElement(held);
    TPolyLineElement* heldLine = NewLine({{0, 0}, {8, 0}});
    held->SetGeometry(heldLine);
    heldLine->PostMsgToOwners(tm_DivideGeometry, piece, false);
    layer.FreeElement(held);
    DrainEngineMessages();
    EXPECT_EQ(layer.Count(), 0);
    EXPECT_EQ(piece->GetOwnersCount(), 1);
}

TEST_F(MapObjects, ALayerFindsBareShapesAndMapObjectsByTheirExactUUID)
{
    TPolyLineCollection layer;
    TPolyLineElement* bare = NewLine({{0, 0}, {1, 1}});
    bare->SetUUID("{AB}");
    layer.AddElement(bare);
    auto* e = new TGeometryElement();
    e->SetUUID("{CD}");
    TPolyLineElement* shape = NewLine({{2, 2}, {3, 3}});
    shape->SetUUID("{EF}");  // the element's shape is no child of the layer
    e->SetGeometry(shape);
    layer.AddElement(e);
    EXPECT_EQ(layer.FindElementByUUID("{AB}"), bare);
    EXPECT_EQ(layer.FindElementByUUID("{CD}"), e);
    EXPECT_EQ(layer.FindElementByUUID("{cd}"), nullptr);
    EXPECT_EQ(layer.FindElementByUUID("{EF}"), nullptr);
    EXPECT_EQ(layer.FindElementByUUID(QString()), nullptr);
}

class MapObjectFiles : public MapObjects, public ::testing::WithParamInterface<FormatCase> {
protected:
    void Save(TElement* root, const QString& path) { SaveInFormat(root, path, GetParam().oldFormat); }
    QTemporaryDir dir;
};

// The shape comes back as the element's child and rectangle; an element
// without a shape gets its own rectangle back.
TEST_P(MapObjectFiles, ElementsWithAndWithoutShapeSurviveSaveAndLoad)
{
    ASSERT_TRUE(dir.isValid());
    TGeometryElementCollection root;
    auto* with = new TPropertyGeometryElement();
    root.AddElement(with);
    with->CreateUUID();
    with->SetUID("stanice");
    with->SetTimeStamp(45000.5);
    with->SetGeometry(NewLine({{-750000, -1100000}, {-749990, -1100020}}));
    with->SetProperties(Attributes({{"Porost", "5b"}}));
    auto* without = new TGeometryElement();
    root.AddElement(without);
    without->SetByDoubleRect({1, 2, 3, 5});
    without->SetAbsRefX(2);

    const QString path = dir.filePath(GetParam().file);
    Save(&root, path);
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    auto* r = dynamic_cast<TGeometryElementCollection*>(loaded.get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count(), 2);
    auto* w = dynamic_cast<TPropertyGeometryElement*>(r->Get(0));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->GetGeometry(), nullptr);
    EXPECT_EQ(w->DoubleRect(), (TDoubleRect {-750000, -1100020, -749990, -1100000}));
    EXPECT_FALSE(w->NoProperties());
    auto* wo = dynamic_cast<TGeometryElement*>(r->Get(1));
    ASSERT_NE(wo, nullptr);
    EXPECT_TRUE(wo->NoGeometry());
    EXPECT_EQ(wo->DoubleRect(), (TDoubleRect {1, 2, 3, 5}));
    // The older format carries no published values (nor those of the
    // attribute set's values).
    if (!GetParam().oldFormat) {
        EXPECT_EQ(w->GetPropertyStringByName("Porost"), "5b");
        EXPECT_EQ(w->UUID(), with->UUID());
        EXPECT_EQ(w->UID(), "stanice");
        EXPECT_DOUBLE_EQ(w->TimeStamp(), 45000.5);
        EXPECT_DOUBLE_EQ(wo->AbsRefX(), 2);
    }
    EXPECT_EQ(r->FindElementByUUID(with->UUID()), GetParam().oldFormat ? nullptr : w);
}

// The model-file writer checks every published property it writes (both
// read and write, element-valued ones of an element class) and complains
// in the protocol: none of the map's classes gives it cause.
TEST_P(MapObjectFiles, TheWriterHasNothingToSayAboutTheMapsClasses)
{
    ASSERT_TRUE(dir.isValid());
    QStringList protocol;
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    TComplicatedGECollection root;
    root.AddDeletedUUID("{X}");
    TComplicatedGECollection* sub = root.GetLayer("PLOCHY");
    auto* layer = new TAreaCollection();
    sub->AddElement(layer);
    layer->AddDeletedUUID("{Y}");
    auto* e = new TPropertyGeometryElement();
    layer->AddElement(e);
    e->SetProperties(Attributes({{"Porost", "1"}}));
    auto* area = new TPolyLineAreaElement();
    area->AddPolyLine(NewLine({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), true);
    auto* hole = new TAreaElement();
    hole->SetCoords({{0.5, 0.2}, {0.6, 0.2}, {0.6, 0.3}});
    area->AddHole(hole);
    e->SetGeometry(area);
    auto* multi = new TGeometryElement();
    layer->AddElement(multi);
    auto* parts = new TMultiAreaElement();
    parts->AddAndUpdateRect(new TAreaElement());
    multi->SetGeometry(parts);
    auto* line = new TGeometryElement();
    layer->AddElement(line);
    auto* chain = new TMultiPolyLineElement();
    chain->AddPolyLine(NewLine({{0, 0}, {2, 2}}), false);
    line->SetGeometry(chain);
    Save(&root, dir.filePath(GetParam().file));
    std::unique_ptr<TElement> loaded(LoadElementFile(dir.filePath(GetParam().file)));
    ASSERT_NE(loaded, nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(protocol.isEmpty()) << protocol.join('\n').toStdString();
    world->Install();
}

INSTANTIATE_TEST_SUITE_P(BothFormats, MapObjectFiles,
    ::testing::Values(FormatCase {"objects.kvr", false}, FormatCase {"objects.tpf", true}), FormatName);

}  // namespace
