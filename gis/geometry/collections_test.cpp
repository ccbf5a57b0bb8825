// Layers: the deleted-element records (kept sorted, found by UUID, saved
// and loaded in both model-file formats, saved again after a load), the
// layer tree's sub-layers made on demand, and the new piece of a cut line
// taken in from message 64.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/modelformat_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

class Layers : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterGeometryClasses();
        ASSERT_TRUE(dir.isValid());
        world = std::make_unique<TWorld>();
        world->Install();
        world->UID = QStringLiteral("stanice 7");
    }
    void TearDown() override
    {
        DrainEngineMessages();
        world.reset();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QStringList RecordNames(TSortedEntity* list)
    {
        QStringList names;
        for (int i = 0; list && i < list->Count(); ++i) names << list->Get(i)->GetName();
        return names;
    }

    QTemporaryDir dir;
    std::unique_ptr<TWorld> world;
};

TEST_F(Layers, DeletedRecordsAreKeptSortedAndFoundByUUIDWithoutRegardToCase)
{
    TGeometryElementCollection layer;
    layer.AddDeletedUUID(QString());
    EXPECT_EQ(layer.DeletedUUIDs(), nullptr);  // nothing made for nothing

    const double before = NowAsDateTime();
    layer.SetPropertyStringByName("NextDeletedUUID", "{B0000000-0000-0000-0000-000000000002}");
    layer.AddDeletedUUID("{a0000000-0000-0000-0000-000000000001}");
    layer.AddDeletedUUID("{B0000000-0000-0000-0000-000000000002}");  // deleted twice: recorded twice
    const double after = NowAsDateTime();
    ASSERT_NE(layer.DeletedUUIDs(), nullptr);
    EXPECT_EQ(RecordNames(layer.DeletedUUIDs()),
        QStringList({"{a0000000-0000-0000-0000-000000000001}", "{B0000000-0000-0000-0000-000000000002}",
            "{B0000000-0000-0000-0000-000000000002}"}));

    TGeometryElementRIP* rip = layer.FindDeletedUUID("{A0000000-0000-0000-0000-000000000001}");
    ASSERT_NE(rip, nullptr);
    EXPECT_EQ(rip->GetPropertyStringByName("UUID"), "{a0000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(rip->UID, "stanice 7");
    EXPECT_GE(rip->TimeStamp, before);
    EXPECT_LE(rip->TimeStamp, after);
    EXPECT_EQ(layer.FindDeletedUUID("{C0000000-0000-0000-0000-000000000003}"), nullptr);

    // A record of a name already present stays the caller's.
    auto* twin = new TGeometryElementRIP();
    twin->SetName("{A0000000-0000-0000-0000-000000000001}");
    EXPECT_FALSE(layer.AddRIPElement(twin));
    EXPECT_TRUE(twin->NoOwners());
    delete twin;
    EXPECT_FALSE(layer.AddRIPElement(nullptr));
    EXPECT_EQ(layer.DeletedUUIDs()->Count(), 3);

    auto* fresh = new TGeometryElementRIP();
    fresh->SetName("{0}");
    EXPECT_TRUE(layer.AddRIPElement(fresh));
    EXPECT_EQ(layer.DeletedUUIDs()->Get(0), fresh);

    layer.SetPropertyBooleanByName("DoFlushDeletedUUIDs", false);
    EXPECT_EQ(layer.DeletedUUIDs()->Count(), 4);
    layer.SetPropertyBooleanByName("DoFlushDeletedUUIDs", true);
    EXPECT_EQ(layer.DeletedUUIDs()->Count(), 0);
    EXPECT_EQ(layer.FindDeletedUUID("{0}"), nullptr);
}

// Records added to several layers at once end in each list as AddRIP one
// record after the other puts them: in name order, one of a name (letter
// case ignored), the others left to the caller; a list holding something
// else than records still finds names that way, and nothing makes a list
// where there is no record.
TEST_F(Layers, RecordsAddedAtOnceEndAsAddedOneByOne)
{
    const QStringList names = {"{c}", "{A}", "{b}", "{a}", "{B}", "{Č}", "{č}", "{d}", "{10}", "{9}"};
    struct Side {
        TGeometryElementCollection plain;
        TComplicatedGECollection tree;
        TGeometryElementCollection odd;  // its list holds a stranger
        std::vector<TGeometryElementRIP*> rips;
    };
    Side ref, got;
    for (Side* side : {&ref, &got}) {
        auto* list = new TSortedEntity();
        auto* stranger = new TOwnerEntity();
        stranger->SetName("{b}");
        list->AddElement(stranger);
        side->odd.SetDeletedUUIDs(list);
        ASSERT_EQ(side->odd.DeletedUUIDs(), list);
        for (const QString& n : names) {
            auto* rip = new TGeometryElementRIP();
            rip->SetName(n);
            side->rips.push_back(rip);
        }
    }
    std::vector<TGeometryElementRIP*> refTaken;
    for (TGeometryElementRIP* rip : ref.rips) {
        if (ref.plain.AddRIPElement(rip)) refTaken.push_back(rip);
        ref.tree.AddRIPElement(rip);
        ref.odd.AddRIPElement(rip);
    }
    const std::vector<TGeometryElementRIP*> taken = TDeletedRecords::AddRIPs(
        {&got.plain.DeletedRecords(), &got.tree.DeletedRecords(), &got.odd.DeletedRecords()}, got.rips);

    auto indexes = [](const Side& side, TSortedEntity* list) {
        QList<int> out;
        for (int i = 0; list && i < list->Count(); ++i) {
            auto it = std::find(side.rips.begin(), side.rips.end(), list->Get(i));
            out << (it == side.rips.end() ? -1 : int(it - side.rips.begin()));
        }
        return out;
    };
    EXPECT_EQ(indexes(got, got.plain.DeletedUUIDs()), indexes(ref, ref.plain.DeletedUUIDs()));
    EXPECT_EQ(indexes(got, got.tree.DeletedUUIDs()), indexes(ref, ref.tree.DeletedUUIDs()));
    EXPECT_EQ(indexes(got, got.odd.DeletedUUIDs()), indexes(ref, ref.odd.DeletedUUIDs()));
    EXPECT_EQ(RecordNames(got.odd.DeletedUUIDs()), RecordNames(ref.odd.DeletedUUIDs()));
    ASSERT_EQ(taken.size(), refTaken.size());
    for (size_t i = 0; i < ref.rips.size(); ++i) {
        EXPECT_EQ(got.rips[i]->ID, ref.rips[i]->ID) << i;
        EXPECT_EQ(got.rips[i]->GetOwnersCount(), ref.rips[i]->GetOwnersCount()) << i;
        EXPECT_EQ(std::find(taken.begin(), taken.end(), got.rips[i]) != taken.end(),
            std::find(refTaken.begin(), refTaken.end(), ref.rips[i]) != refTaken.end())
            << i;
    }
    for (Side* side : {&ref, &got})
        for (TGeometryElementRIP* rip : side->rips)
            if (rip->NoOwners()) delete rip;

    TGeometryElementCollection empty;
    EXPECT_TRUE(TDeletedRecords::AddRIPs({&empty.DeletedRecords()}, {nullptr}).empty());
    EXPECT_EQ(empty.DeletedUUIDs(), nullptr);
}

TEST_F(Layers, WritingTheRecordListTakesTheRecordsOfASortedEntityOnly)
{
    TComplicatedGECollection layer;
    layer.AddDeletedUUID("{old}");
    TSortedEntity* own = layer.DeletedUUIDs();

    TOwnerEntity notSorted;
    layer.SetDeletedUUIDs(&notSorted);
    EXPECT_EQ(layer.DeletedUUIDs(), own);
    EXPECT_NE(layer.FindDeletedUUID("{old}"), nullptr);

    // A list somebody else holds stays theirs; its records are shared.
    TOwnerEntity holder;
    auto* other = new TSortedEntity();
    holder.AddElement(other);
    auto* rip = new TGeometryElementRIP();
    rip->SetName("{new}");
    other->AddElement(rip);
    layer.SetDeletedUUIDs(other);
    EXPECT_EQ(layer.DeletedUUIDs(), own);
    EXPECT_EQ(layer.FindDeletedUUID("{old}"), nullptr);
    EXPECT_EQ(layer.FindDeletedUUID("{new}"), rip);
    EXPECT_EQ(other->Count(), 1);

    // The list taken in elsewhere and freed there leaves none behind.
    {
        TOwnerEntity taker;
        taker.AddElement(layer.DeletedUUIDs());
    }
    EXPECT_EQ(layer.DeletedUUIDs(), nullptr);
    EXPECT_EQ(layer.FindDeletedUUID("{new}"), nullptr);
    layer.AddDeletedUUID("{again}");
    EXPECT_NE(layer.FindDeletedUUID("{again}"), nullptr);
}

// Sub-layers are made on demand; a child of another class that bears the
// name is somebody's data: it is neither freed nor taken for the layer.
TEST_F(Layers, GetLayerMakesASubLayerOnceAndLeavesOtherChildrenOfTheNameAlone)
{
    TComplicatedGECollection tree;
    TComplicatedGECollection* lines = tree.GetLayer("LIN_K_");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetName(), "LIN_K_");
    EXPECT_EQ(lines->ObjectType, "L");
    EXPECT_EQ(tree.GetLayer("lin_k_"), lines);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.GetLayers(0), lines);

    auto* data = new TStringEntity();
    data->SetName(QString::fromUtf8("ústí"));
    data->SetValue("keep");
    tree.AddElement(data);
    const quint32 handle = ElementHandle(data);
    TComplicatedGECollection* layer = tree.GetLayer(QString::fromUtf8("ÚSTÍ"));
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(static_cast<TElement*>(layer), static_cast<TElement*>(data));
    ASSERT_EQ(ElementFromHandle(handle), data);  // still alive
    EXPECT_EQ(data->Value(), "keep");
    EXPECT_EQ(tree.IndexOf(data), 1);
    EXPECT_EQ(layer->ObjectType, QString::fromUtf8("Ú"));
    EXPECT_EQ(tree.GetLayer(QString::fromUtf8("ústí")), layer);
    tree.CheckLayer(QString::fromUtf8("ústí"));
    EXPECT_EQ(tree.Count(), 3);

    EXPECT_EQ(tree.GetLayer(QString())->ObjectType, QString());
}

// The clone made for a cut line's new piece arrives as the data of
// message 64; other messages' data is not the layer's business.
TEST_F(Layers, MessageSixtyFourAddsItsDataAndOtherNumbersDoNot)
{
    TPolyLineCollection layer;
    TOwnerElement sender;
    auto* piece = new TRectEntity();
    auto* stranger = new TRectEntity();
    sender.PostMsg(11, &layer, stranger, false);
    sender.PostMsg(64, &layer, piece, false);
    sender.PostMsg(64, &layer, nullptr, false);
    DrainEngineMessages();
    ASSERT_EQ(layer.Count(), 1);
    EXPECT_EQ(layer.Get(0), piece);
    delete stranger;

    // The piece freed before the message arrives: nothing is added.
    auto* gone = new TRectEntity();
    sender.PostMsg(64, &layer, gone, false);
    delete gone;
    DrainEngineMessages();
    EXPECT_EQ(layer.Count(), 1);
}

class LayerFiles : public Layers, public ::testing::WithParamInterface<FormatCase> {
protected:
    void Save(TElement* root, const QString& path) { SaveInFormat(root, path, GetParam().oldFormat); }
};

// The records, their UUID, UID and time, come back; a loaded layer saved
// again keeps them too (the list is written in place, never as a number
// of a file position). The older format carries no published properties,
// so the display settings travel in the current one only.
TEST_P(LayerFiles, DeletedRecordsAndSettingsSurviveSaveLoadAndSaveAgain)
{
    TOwnerEntity root;
    auto* tree = new TComplicatedGECollection();
    root.AddElement(tree);
    tree->SetName("Mapa");
    tree->Text = QString::fromUtf8("Porostní mapa");
    tree->Visible = true;
    tree->Restriction = 5;  // not written
    TComplicatedGECollection* sub = tree->GetLayer("PLO");
    sub->UseSymbol = 3;
    auto* layer = new TAreaCollection();
    sub->AddElement(layer);
    layer->Color = 255;
    layer->Temporary = true;
    layer->AddDeletedUUID("{B}");
    layer->AddDeletedUUID("{a}");
    tree->AddDeletedUUID("{T}");
    const TGeometryElementRIP* rip = layer->FindDeletedUUID("{a}");
    const double stamp = rip->TimeStamp;

    const QString first = Path(GetParam().file);
    Save(&root, first);
    std::unique_ptr<TElement> loaded(LoadElementFile(first));
    ASSERT_NE(loaded, nullptr);
    const bool settings = !GetParam().oldFormat;
    auto check = [&](TElement* top) {
        auto* t = dynamic_cast<TComplicatedGECollection*>(dynamic_cast<TEntity*>(top)->Get(0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetName(), "Mapa");
        EXPECT_EQ(t->Text, settings ? QString::fromUtf8("Porostní mapa") : QString());
        EXPECT_EQ(t->Visible, settings);
        EXPECT_EQ(t->Restriction, 0);
        ASSERT_NE(t->FindDeletedUUID("{T}"), nullptr);
        EXPECT_EQ(t->Count(), 1);  // the records are no child
        auto* s = dynamic_cast<TComplicatedGECollection*>(t->Get(0));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetName(), "PLO");
        EXPECT_EQ(s->ObjectType, settings ? "P" : "");
        EXPECT_EQ(s->UseSymbol, settings ? 3 : 0);
        auto* l = dynamic_cast<TAreaCollection*>(s->Get(0));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Color, settings ? 255 : 0);
        EXPECT_EQ(l->Temporary, settings);
        EXPECT_EQ(RecordNames(l->DeletedUUIDs()), QStringList({"{a}", "{B}"}));
        TGeometryElementRIP* r = l->FindDeletedUUID("{A}");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->UID, "stanice 7");
        EXPECT_DOUBLE_EQ(r->TimeStamp, stamp);
    };
    check(loaded.get());

    const QString second = Path(QStringLiteral("again_") + GetParam().file);
    Save(loaded.get(), second);
    std::unique_ptr<TElement> again(LoadElementFile(second));
    ASSERT_NE(again, nullptr);
    check(again.get());
}

// A file that ends anywhere within a layer's records (a damaged or
// hostile one) fails to load or loads what it holds, and leaves no record
// behind unfreed (the leak check of the test build).
TEST_P(LayerFiles, AFileCutShortWithinTheRecordsLeavesNothingBehind)
{
    TAreaCollection layer;
    layer.AddDeletedUUID("{A0000000-0000-0000-0000-000000000001}");
    layer.AddDeletedUUID("{B0000000-0000-0000-0000-000000000002}");
    const QString whole = Path(GetParam().file);
    Save(&layer, whole);
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_GT(bytes.size(), 60);
    const QString cut = Path(QStringLiteral("cut_") + GetParam().file);
    int loadedWhole = 0;
    for (qsizetype size = bytes.size() - 1; size > bytes.size() - 120 && size > 0; --size) {
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes.left(size)), size);
        out.close();
        try {
            std::unique_ptr<TElement> loaded(LoadElementFile(cut));
            if (auto* l = dynamic_cast<TAreaCollection*>(loaded.get()); l && l->DeletedUUIDs()) ++loadedWhole;
        } catch (const Exception&) {
        }
    }
    EXPECT_LT(loadedWhole, 120);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, LayerFiles,
    ::testing::Values(FormatCase {"layers.kvr", false}, FormatCase {"layers.tpf", true}), FormatName);

}  // namespace
