// Synchronising a user layer between the desktop's user data and a
// device's or another desktop-shaped file, over files of the test's own:
// which version of an element wins, what the counters say, the result
// codes, the repair of a device layer's lines, the media list, the file
// events held back, and the pair of files written all or nothing.
#include "gis/projects/userlayersync.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/notes/notes.h"
#include "gis/notes/registration.h"
#include "gis/projects/engineprojects.h"
#include "platform/errors/exception.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Stamps are day counts with the time as the fraction of the day, so 10:00 is about 45000.4167 and
// 11:00 about 45000.4583; the greater number is the later version.
constexpr double kTen = 45000.0 + 10.0 / 24;     // a day at 10:00
constexpr double kEleven = 45000.0 + 11.0 / 24;  // the same day at 11:00

// An area object with its identity; its name tells which side made it.
TGeometryElement* Area(const QString& uuid, double stamp, const QString& side, const QString& uid = "U")
{
    auto* e = new TGeometryElement();
    e->SetName(side);
    e->SetUUID(uuid);
    e->SetTimeStamp(stamp);
    e->SetUID(uid);
    auto* shape = new TPointElement();
    shape->SetX(100);
    shape->SetY(200);
    e->SetGeometry(shape);
    return e;
}

// A deletion record carries the identity of the deleted element as its name, so it is the name
// that has to meet an element's UUID. The stamp is the time of the deletion and competes with the
// stamps of edits.
TGeometryElementRIP* RIP(const QString& uuid, double stamp)
{
    auto* r = new TGeometryElementRIP();
    r->SetName(uuid);
    r->TimeStamp = stamp;
    r->UID = "U";
    return r;
}

// A file that cannot be opened gives a text of its own and not an empty array, so a comparison of
// before and after also notices a file that has vanished.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// One layer of a file as text: "name:uuid" of each element in order, then
// "-uuid" of each deletion record; "<none>" without the layer.
std::string LayerText(TEntity* layer)
{
    if (!layer) return "<none>";
    QStringList parts;
    for (int i = 0; i < layer->Count(); ++i) {
        TElement* e = layer->Get(i);
        if (auto* g = dynamic_cast<TGeometryElement*>(e))
            parts << g->GetName() + ":" + g->UUID();
        else if (auto* n = dynamic_cast<Tgis_Note*>(e))
            parts << n->GetName() + ":" + n->UUID();
        else
            parts << "?" + e->ClassName();
    }
    // The layers of a device file and those of a desktop file are of different classes, so both
    // casts are tried. For an entity of neither class rips stays null and the text ends with the
    // elements.
    TSortedEntity* rips = nullptr;
    if (auto* g = dynamic_cast<TGeometryElementCollection*>(layer)) rips = g->DeletedUUIDs();
    if (auto* c = dynamic_cast<TComplicatedGECollection*>(layer)) rips = c->DeletedUUIDs();
    if (rips)
        for (int i = 0; i < rips->Count(); ++i) parts << "-" + rips->Get(i)->GetName();
    return parts.join(' ').toStdString();
}

// Gives the first child of exactly this name, still held by root. The result is null for a null
// root, a root that is no entity, a name not found, or a child of that name that is no entity
// itself.
TEntity* Child(TElement* root, const QString& name)
{
    auto* entity = dynamic_cast<TEntity*>(root);
    if (!entity) return nullptr;
    for (int i = 0; i < entity->Count(); ++i)
        if (entity->Get(i)->GetName() == name) return dynamic_cast<TEntity*>(entity->Get(i));
    return nullptr;
}

std::string FileLayer(const QString& file, const QString& layer)
{
    std::unique_ptr<TElement> root(LoadElementFile(file));
    if (!root) return "<unreadable>";
    return LayerText(Child(root.get(), layer));
}

// Holds one world, three paths in a temporary directory and the four counters that a
// synchronisation fills. A test writes only the files it needs; a path left without a file stands
// for a side that does not exist.
class UserLayerSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before a test saves or loads anything, since the trees are
        // read back as objects of these classes.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        RegisterNoteClasses();
        // When the directory cannot be made, the fatal assertion ends SetUp and GoogleTest skips
        // the test body. TearDown still runs, with world null, which delete accepts.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        main = new TMainTool();
        world = main->CreateWorld();
        world->UID = "stanice";
        device = root + "mobil.kvr";
        desktop = root + "USERDATA_7_2020.kvr";
        media = root + "media.txt";
    }
    void TearDown() override
    {
        // The hook is not part of the fixture and would stay set for the next test. The one in the
        // half-way test also refers to locals of that test, so it must not outlive it.
        dx::projects::detail::setUserLayerSyncTestHook({});
        // Messages still waiting are worked off while the world exists, before it is deleted.
        ProcessPendingMessages();
        delete world;
    }
    // The desktop file: collections "ARE_X" etc. with the elements given.
    static std::unique_ptr<TOwnerEntity> DesktopTree()
    {
        auto tree = std::make_unique<TOwnerEntity>();
        tree->SetName("USERDATA");
        return tree;
    }
    // The collection joins the tree before it is returned, so callers fill an object the tree
    // already holds and do not delete it.
    static TGeometryElementCollection* Collection(TOwnerEntity* tree, const QString& name)
    {
        auto* c = new TGeometryElementCollection();
        c->SetName(name);
        tree->AddElement(c);
        return c;
    }
    // A device file is one tree named after the user layer, with its kinds as sublayers of one
    // letter. The desktop keeps the same kinds as collections named by kind and layer: for layer
    // X, "A" meets "ARE_X", "N" meets "NOT_X" and "L" meets "LIN_K_X".
    static std::unique_ptr<TComplicatedGECollection> DeviceTree()
    {
        auto tree = std::make_unique<TComplicatedGECollection>();
        tree->SetName("X");
        return tree;
    }
    // Results the tests expect: 0 neither file exists, 1 the device file was made, 10 the desktop
    // file was made, 40 the same with the device file repaired as well, 11 both sides merged, 55
    // no difference, 30 the device side and 3 the desktop side of the wrong form. The counters are
    // filled in the fixture.
    int SyncDevice()
    {
        return TUserLayerSync::Synchronize_with_mobile_user_data_layer(
            *main, "X", device, desktop, media, added, deleted, changed, ressurected);
    }
    // Uses the same paths and counters, but here the file at the device path has to be shaped like
    // a desktop file: an owner entity with named collections.
    int SyncNew()
    {
        return TUserLayerSync::Synchronize_with_New_user_data_layer(
            *main, "X", device, desktop, media, added, deleted, changed, ressurected);
    }
    std::string Counters() const
    {
        return QStringLiteral("+%1 -%2 ~%3 ^%4")
            .arg(added)
            .arg(deleted)
            .arg(changed)
            .arg(ressurected)
            .toStdString();
    }

    // GoogleTest makes a new fixture for each test, so every test gets an empty directory of its
    // own, removed with its contents when the fixture goes.
    QTemporaryDir dir;
    QString root, device, desktop, media;
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    // Starting at -1 makes a counter visible that the first call of a test left unset: it would
    // print as "+-1" and not match "+0".
    qint32 added = -1, deleted = -1, changed = -1, ressurected = -1;
};

// Each case: one element or its deletion record on each side.
TEST_F(UserLayerSyncTest, TheNewerVersionOrDeletionWinsOnBothSides)
{
    // With both flags false the side knows nothing of the element, neither a version nor a
    // deletion.
    struct Side {
        bool element = false;
        double stamp = 0;
        bool deleted = false;
        QString uid = "U";
    };
    struct Case {
        const char* what;
        Side onDevice, onDesktop;
        int result;
        const char* counters;
        const char* layer;  // both files' "ARE_X" afterwards
    };
    // The counters tell what happened to the desktop side only. A device edit at 11 against a
    // desktop deletion at 10 gives ^1, as the desktop gets the element back; the reverse win
    // changes just the device and counts nothing, though the result is 11. With equal stamps the
    // desktop's version stays: different users make it a difference (11), users differing only in
    // letter case do not (55). Two deletion records agree even with different stamps.
    const Case cases[] = {
        {"deleted on the device at 10, edited on the desktop at 11", {false, kTen, true}, {true, kEleven}, 11,
            "+0 -0 ~0 ^0", "desktop:{E}"},
        {"edited on the device at 11, deleted on the desktop at 10", {true, kEleven}, {false, kTen, true}, 11,
            "+0 -0 ~0 ^1", "device:{E}"},
        {"deleted on the device at 11, edited on the desktop at 10", {false, kEleven, true}, {true, kTen}, 11,
            "+0 -1 ~0 ^0", "-{E}"},
        {"edited on both, the device later", {true, kEleven}, {true, kTen}, 11, "+0 -0 ~1 ^0", "device:{E}"},
        {"edited on both, the desktop later", {true, kTen}, {true, kEleven}, 11, "+0 -0 ~0 ^0",
            "desktop:{E}"},
        {"edited on both at once by different users", {true, kTen, false, "A"}, {true, kTen, false, "B"}, 11,
            "+0 -0 ~0 ^0", "desktop:{E}"},
        {"the same version on both (users differ in case)", {true, kTen, false, "ab"},
            {true, kTen, false, "AB"}, 55, "+0 -0 ~0 ^0", "desktop:{E}"},
        {"new on the device", {true, kTen}, {}, 11, "+1 -0 ~0 ^0", "device:{E}"},
        {"new on the desktop", {}, {true, kTen}, 11, "+0 -0 ~0 ^0", "desktop:{E}"},
        {"deleted on both", {false, kTen, true}, {false, kEleven, true}, 55, "+0 -0 ~0 ^0", "-{E}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = DeviceTree();
        // The layer is made even if the side has nothing to put in it, so the "new on" cases merge
        // with an empty layer. A kind missing altogether takes another way, tested further down.
        TComplicatedGECollection* a = dev->GetLayer("A");
        if (c.onDevice.element) a->AddElement(Area("{E}", c.onDevice.stamp, "device", c.onDevice.uid));
        if (c.onDevice.deleted) a->AddRIPElement(RIP("{E}", c.onDevice.stamp));
        // Both files are written again in every round, so no case starts from what the one before
        // it left.
        SaveElementFile(dev.get(), device);
        auto desk = DesktopTree();
        TGeometryElementCollection* b = Collection(desk.get(), "ARE_X");
        if (c.onDesktop.element) b->AddElement(Area("{E}", c.onDesktop.stamp, "desktop", c.onDesktop.uid));
        if (c.onDesktop.deleted) b->AddRIPElement(RIP("{E}", c.onDesktop.stamp));
        SaveElementFile(desk.get(), desktop);

        EXPECT_EQ(SyncDevice(), c.result);
        EXPECT_EQ(Counters(), c.counters);
        // Both files must end with the same content whichever side won; the name in the text tells
        // whose object that was.
        EXPECT_EQ(FileLayer(device, "A"), c.layer);
        EXPECT_EQ(FileLayer(desktop, "ARE_X"), c.layer);
    }
}

// Deletion records meet elements with letter case ignored; of one name
// (case ignored) the first record met stays in both lists, which are in
// name order; a record is kept unless an element of exactly its name took
// part. Which side's object stays shows in its name and user.
TEST_F(UserLayerSyncTest, DeletionRecordsMeetElementsWithLetterCaseIgnored)
{
    constexpr double kNine = 45000.0 + 9.0 / 24;
    // RIP gives every record the same user, so the side is put there to tell later which of two
    // records with one name was kept.
    auto record = [](const QString& uuid, double stamp, const QString& side) {
        TGeometryElementRIP* r = RIP(uuid, stamp);
        r->UID = side;
        return r;
    };
    TOwnerEntity otherRoot, desktopRoot;
    auto* a = new TGeometryElementCollection();
    a->SetName("ARE_X");
    otherRoot.AddElement(a);
    auto* b = new TGeometryElementCollection();
    b->SetName("ARE_X");
    desktopRoot.AddElement(b);
    // {E1} has the same stamp and user on both sides, so it is one version and the desktop's
    // object stays. {e2} of 10:00 meets the desktop's record {E2} of 11:00 and goes; this deletes
    // on the other side only and is not counted.
    TGeometryElement* lost = Area("{E1}", kTen, "a");
    TGeometryElement* deletedOnDesktop = Area("{e2}", kTen, "a");
    for (TGeometryElement* e : {lost, deletedOnDesktop, Area("{E4}", kEleven, "a")}) a->AddElement(e);
    // {E5} of 9:00 falls to the other side's record {e5} of 10:00, which is the one deletion
    // counted. {e3} of 11:00 outlives the record {E3} of 10:00 and counts nothing, as the desktop
    // had it already.
    TGeometryElement* deletedOnDevice = Area("{E5}", kNine, "b");
    for (TGeometryElement* e : {Area("{E1}", kTen, "b"), Area("{e3}", kEleven, "b"), deletedOnDevice})
        b->AddElement(e);
    TGeometryElementRIP* twin = record("{x9}", kTen, "a");
    for (TGeometryElementRIP* r : {twin, record("{E3}", kTen, "a"), record("{e5}", kTen, "a")})
        a->AddRIPElement(r);
    // The record {e4} of 10:00 loses to the other side's {E4} of 11:00, the one element brought
    // back to the desktop. {X9} and {x9} are one name for the lists, and the desktop's record is
    // the one that stays.
    for (TGeometryElementRIP* r :
        {record("{E2}", kEleven, "b"), record("{X9}", kTen, "b"), record("{e4}", kTen, "b")})
        b->AddRIPElement(r);
    // Handles are taken before the merge because the pointers may no longer be used once the
    // objects are freed. A handle can still be asked afterwards and gives null for an object that
    // is gone.
    const quint32 gone[] = {ElementHandle(lost), ElementHandle(deletedOnDesktop),
        ElementHandle(deletedOnDevice), ElementHandle(twin)};

    TUserLayerSync::TKind kind;
    kind.otherRoot = &otherRoot;
    kind.other = a;
    kind.desktopRoot = &desktopRoot;
    kind.desktop = b;
    TUserLayerSyncCounts counts;
    EXPECT_TRUE(TUserLayerSync::MergeKind(kind, false, true, counts));
    EXPECT_EQ(counts.Added, 0);
    EXPECT_EQ(counts.Deleted, 1);
    EXPECT_EQ(counts.Changed, 0);
    EXPECT_EQ(counts.Ressurected, 1);
    for (TGeometryElementCollection* layer : {a, b}) {
        QStringList records;
        for (int i = 0; i < layer->DeletedUUIDs()->Count(); ++i) {
            auto* r = static_cast<TGeometryElementRIP*>(layer->DeletedUUIDs()->Get(i));
            records << r->GetName() + "/" + r->UID;
        }
        // Elements follow the other side's order and then come those only the desktop had: {E1},
        // {E4}, {e3}. The records {E3} and {e4} stay although elements won over them, since the
        // names differ in letter case. Name order ignores case as well; otherwise {X9} would stand
        // before {e4}.
        EXPECT_EQ(LayerText(layer), "b:{E1} a:{E4} b:{e3} -{E2} -{E3} -{e4} -{e5} -{X9}");
        EXPECT_EQ(records.join(' '), "{E2}/b {E3}/a {e4}/b {e5}/a {X9}/b");
    }
    // After the merge both layers hold the very same object, not two equal ones.
    EXPECT_EQ(a->Get(0), b->Get(0));
    for (quint32 h : gone) EXPECT_EQ(ElementFromHandle(h), nullptr);
}

TEST_F(UserLayerSyncTest, TheNewFileVariantMergesTheSameWay)
{
    auto other = DesktopTree();
    // The note {N} is newer on this side and should replace the desktop's. The record {D} is newer
    // than the desktop's element and should remove it.
    TGeometryElementCollection* a = Collection(other.get(), "NOT_X");
    auto* note = new Tgis_Note();
    note->SetName("jinde");
    note->SetUUID("{N}");
    note->SetTimeStamp(kEleven);
    note->SetImages(TStringListElement::CreateFromStringList({"a.jpg"}));
    a->AddElement(note);
    a->AddRIPElement(RIP("{D}", kEleven));
    Collection(other.get(), "ARE_X")->AddElement(Area("{Z}", kTen, "jinde"));
    SaveElementFile(other.get(), device);
    auto desk = DesktopTree();
    // The desktop starts with the older {N} and {D} and with no "ARE_X" at all, so one run shows a
    // change, a deletion and a layer taken over whole.
    TGeometryElementCollection* b = Collection(desk.get(), "NOT_X");
    auto* old = new Tgis_Note();
    old->SetName("tady");
    old->SetUUID("{N}");
    old->SetTimeStamp(kTen);
    b->AddElement(old);
    b->AddElement(Area("{D}", kTen, "tady"));
    SaveElementFile(desk.get(), desktop);

    EXPECT_EQ(SyncNew(), 11);
    // The area layer missing on the desktop counts the children of what it
    // took over: one shape.
    EXPECT_EQ(Counters(), "+1 -1 ~1 ^0");
    for (const QString& file : {device, desktop}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(FileLayer(file, "NOT_X"), "jinde:{N} -{D}");
        EXPECT_EQ(FileLayer(file, "ARE_X"), "jinde:{Z}");
    }
    // Each name ends with its own CR LF, the last one too.
    EXPECT_EQ(Bytes(media), "a.jpg\r\n");
    // Nothing left to do the second time.
    EXPECT_EQ(SyncNew(), 55);
    EXPECT_EQ(Counters(), "+0 -0 ~0 ^0");
}

TEST_F(UserLayerSyncTest, OneFileMakesTheOther)
{
    // Device only: the desktop file made, each layer of the kind named.
    {
        auto dev = DeviceTree();
        dev->GetLayer("A")->AddElement(Area("{A}", kTen, "a"));
        dev->GetLayer("N")->AddElement(new Tgis_Note());  // gets its identity
        // An empty layer whose letter leads to no desktop name is carried over as well, which is
        // why three collections are expected below.
        dev->GetLayer("Q");
        SaveElementFile(dev.get(), device);
        EXPECT_EQ(SyncDevice(), 40);  // the note's new identity went back to the device
        EXPECT_EQ(Counters(), "+2 -0 ~0 ^0");
        std::unique_ptr<TElement> back(LoadElementFile(desktop));
        auto* owner = dynamic_cast<TOwnerEntity*>(back.get());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetName(), "USERDATA");
        ASSERT_EQ(owner->Count(), 3);
        EXPECT_EQ(LayerText(dynamic_cast<TEntity*>(owner->Get(0))), "a:{A}");
        EXPECT_EQ(owner->Get(1)->GetName(), "NOT_X");
        EXPECT_EQ(owner->Get(2)->GetName(), "TGeometryElementCollection");  // no name of its own
        // The identity is made during the run and cannot be known beforehand. So the two files are
        // compared with each other, and the text is only searched for the start of an identity in
        // braces.
        const std::string noteLayer = FileLayer(desktop, "NOT_X");
        EXPECT_EQ(FileLayer(device, "N"), noteLayer);
        EXPECT_NE(noteLayer.find(":{"), std::string::npos) << noteLayer;
    }
    // Desktop only: the device file made from the collections of the kinds.
    QFile::remove(device);
    // Removed so that the check for a missing media list below sees only what this run does.
    QFile::remove(media);
    {
        auto desk = DesktopTree();
        Collection(desk.get(), "ARE_X")->AddElement(Area("{A}", kTen, "a"));
        Collection(desk.get(), "LIN_X")->AddElement(Area("{L}", kTen, "l"));
        // Of the two line collections only this one ends up in the device's "L": the file made
        // below holds {K} there and not {L}.
        Collection(desk.get(), "LIN_K_X")->AddElement(Area("{K}", kTen, "k"));
        SaveElementFile(desk.get(), desktop);
        // The desktop file is only the source here, so its bytes must not change.
        const QByteArray before = Bytes(desktop);
        EXPECT_EQ(SyncDevice(), 1);
        EXPECT_EQ(Counters(), "+0 -0 ~0 ^0");
        EXPECT_EQ(Bytes(desktop), before);
        std::unique_ptr<TElement> back(LoadElementFile(device));
        auto* tree = dynamic_cast<TComplicatedGECollection*>(back.get());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetName(), "X");
        EXPECT_EQ(tree->Text, "X");
        EXPECT_EQ(FileLayer(device, "A"), "a:{A}");
        EXPECT_EQ(FileLayer(device, "L"), "k:{K}");
        // The desktop had no "NOT_X", so the device tree gets no such layer, not even an empty
        // one.
        EXPECT_EQ(FileLayer(device, "N"), "<none>");
        EXPECT_FALSE(QFile::exists(media));  // no notes, no media list
    }
    // The new-file variant: each way a plain copy of the tree.
    QFile::remove(device);
    // The device file is gone again while the desktop file still holds its three collections. No
    // kinds are picked out here, so "LIN_X" is copied too, and on the way back the three areas
    // give +3.
    EXPECT_EQ(SyncNew(), 1);
    EXPECT_EQ(Bytes(device), Bytes(desktop));
    QFile::remove(desktop);
    EXPECT_EQ(SyncNew(), 10);
    EXPECT_EQ(Counters(), "+3 -0 ~0 ^0");
    EXPECT_EQ(FileLayer(desktop, "LIN_K_X"), "k:{K}");
}

// The two files differ in their root and in their layer names, so "identical" refers to the
// elements and deletion records in them. The bytes are compared as well, to show that neither file
// came out different.
TEST_F(UserLayerSyncTest, IdenticalFilesGive55AndStayAsTheyWere)
{
    auto dev = DeviceTree();
    dev->GetLayer("A")->AddElement(Area("{A}", kTen, "a"));
    dev->GetLayer("A")->AddRIPElement(RIP("{R}", kTen));
    SaveElementFile(dev.get(), device);
    auto desk = DesktopTree();
    TGeometryElementCollection* areas = Collection(desk.get(), "ARE_X");
    areas->AddElement(Area("{A}", kTen, "a"));
    areas->AddRIPElement(RIP("{R}", kTen));
    SaveElementFile(desk.get(), desktop);
    const QByteArray deviceBefore = Bytes(device);
    const QByteArray desktopBefore = Bytes(desktop);
    EXPECT_EQ(SyncDevice(), 55);
    EXPECT_EQ(Bytes(device), deviceBefore);
    EXPECT_EQ(Bytes(desktop), desktopBefore);
    EXPECT_FALSE(QFile::exists(media));
}

TEST_F(UserLayerSyncTest, DeviceLinesSharingAnIdentifierAreRepairedAndRenumbered)
{
    auto dev = DeviceTree();
    TComplicatedGECollection* lines = dev->GetLayer("L");
    // Two different lines with one identity: the first runs from (0, 0) to (100, 5), the second
    // from (0, 10) to (100, 15). Both must survive the repair, so they may not be taken for two
    // versions of one line.
    for (int i = 0; i < 2; ++i) {
        auto* line = new TOrvikLineElement();
        line->SetUUID("{L}");
        line->SetTimeStamp(kTen);
        auto* shape = new TPolyLineElement();
        shape->AddXY(0, i * 10.0);
        shape->AddXY(100, i * 10.0 + 5);
        line->SetGeometry(shape);
        lines->AddElement(line);
    }
    SaveElementFile(dev.get(), device);
    // There is no desktop file, so it is made, and the repaired lines go back into the device
    // file: together 40.
    EXPECT_EQ(SyncDevice(), 40);
    std::unique_ptr<TElement> back(LoadElementFile(device));
    TEntity* l = Child(back.get(), "L");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count(), 2);
    const QString first = static_cast<TGeometryElement*>(l->Get(0))->UUID();
    const QString second = static_cast<TGeometryElement*>(l->Get(1))->UUID();
    // The first line keeps the identity and the second gets a new one. The order in the layer
    // stays as it was, which lets the test ask for them by position.
    EXPECT_EQ(first, "{L}");
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    // The new identity has to be the same in both files, or the next run would take the line for
    // another one.
    EXPECT_EQ(FileLayer(desktop, "LIN_K_X"), FileLayer(device, "L"));
}

TEST_F(UserLayerSyncTest, ATemporaryDeviceLayerEmptiesBothSides)
{
    auto dev = DeviceTree();
    // The mark on the device's layer decides for both sides: its own {A}, the desktop's {B} and
    // the desktop's deletion record {R} are all dropped.
    dev->GetLayer("A")->Temporary = true;
    dev->GetLayer("A")->AddElement(Area("{A}", kTen, "a"));
    SaveElementFile(dev.get(), device);
    auto desk = DesktopTree();
    TGeometryElementCollection* areas = Collection(desk.get(), "ARE_X");
    areas->AddElement(Area("{B}", kTen, "b"));
    areas->AddRIPElement(RIP("{R}", kTen));
    SaveElementFile(desk.get(), desktop);
    EXPECT_EQ(SyncDevice(), 11);
    EXPECT_EQ(FileLayer(device, "A"), "");
    EXPECT_EQ(FileLayer(desktop, "ARE_X"), "");
}

TEST_F(UserLayerSyncTest, FilesOfTheWrongFormAreReportedAndNotWritten)
{
    // Each case holds functions that make the trees, not the trees themselves; the loop calls them
    // and owns what they return.
    struct Case {
        const char* what;
        bool deviceVariant;
        std::function<TElement*()> other, desk;
        int result;
    };
    const auto layerTree = [] { return new TComplicatedGECollection(); };
    const auto owner = [] { return new TOwnerEntity(); };
    // The root is of the right class here, but a layer tree among its children makes the file one
    // of the device's form, which the new-file variant refuses on either side.
    const auto withTree = [] {
        auto* o = new TOwnerEntity();
        o->AddElement(new TComplicatedGECollection());
        return o;
    };
    const auto text = [] { return new TStringElement(); };
    const Case cases[] = {
        {"device root no layer tree", true, owner, owner, 30},
        {"desktop root no owner entity", true, layerTree, text, 3},
        {"new file with a layer tree", false, withTree, owner, 30},
        {"desktop with a layer tree", false, owner, withTree, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TElement> o(c.other());
        std::unique_ptr<TElement> d(c.desk());
        SaveElementFile(o.get(), device);
        SaveElementFile(d.get(), desktop);
        // Read after saving, so that the bytes compared below are those the run itself found.
        const QByteArray deviceBefore = Bytes(device);
        const QByteArray desktopBefore = Bytes(desktop);
        EXPECT_EQ(c.deviceVariant ? SyncDevice() : SyncNew(), c.result);
        EXPECT_EQ(Bytes(device), deviceBefore);
        EXPECT_EQ(Bytes(desktop), desktopBefore);
        EXPECT_FALSE(QFile::exists(media));
    }
    // A file that does not load is of no expected form either.
    QFile f(device);
    // Opening for writing empties the file first, so nothing of the last case's tree remains
    // behind these bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nesmysl");
    // Closing writes out what is still buffered, so the run below finds the text in the file.
    f.close();
    EXPECT_EQ(SyncDevice(), 30);
}

TEST_F(UserLayerSyncTest, FileEventsReachTheApplicationAgainAfterwards)
{
    // Both former values are tried because the flag has to return to what it was: simply clearing
    // it at the end would pass for false and fail for true.
    for (bool former : {false, true}) {
        main->No_FileEvents = former;
        // No file has been written yet, so the run ends with 0. The counters are still set to zero
        // and do not keep their -1.
        EXPECT_EQ(SyncDevice(), 0);
        EXPECT_EQ(Counters(), "+0 -0 ~0 ^0");
        EXPECT_EQ(main->No_FileEvents, former);
    }
    // Also after a failure.
    main->No_FileEvents = false;
    auto desk = DesktopTree();
    // With one file present the run has something to make and reaches a step that calls the hook;
    // the exception then leaves through the part that sets the flag back.
    SaveElementFile(desk.get(), desktop);
    dx::projects::detail::setUserLayerSyncTestHook([](const char*) { throw Exception("selhalo"); });
    EXPECT_THROW(SyncDevice(), Exception);
    EXPECT_FALSE(main->No_FileEvents);
}

// Both files are written as a pair: a failure before both are in place
// leaves both as they were, whichever step fails.
TEST_F(UserLayerSyncTest, AFailureHalfWayLeavesBothFilesAsTheyWere)
{
    // {A} is newer on the device and {B} exists only on the desktop, so both files must change. If
    // just one of them were replaced, the byte comparison would show it.
    const auto write = [this] {
        auto dev = DeviceTree();
        dev->GetLayer("A")->AddElement(Area("{A}", kEleven, "device"));
        SaveElementFile(dev.get(), device);
        auto desk = DesktopTree();
        TGeometryElementCollection* areas = Collection(desk.get(), "ARE_X");
        areas->AddElement(Area("{A}", kTen, "desktop"));
        areas->AddElement(Area("{B}", kTen, "desktop"));
        SaveElementFile(desk.get(), desktop);
    };
    for (const char* failAt : {"staged", "placed"}) {
        for (int nth : {1, 2}) {
            SCOPED_TRACE(std::string(failAt) + " " + std::to_string(nth));
            write();
            const QByteArray deviceBefore = Bytes(device);
            const QByteArray desktopBefore = Bytes(desktop);
            int seen = 0;
            // Steps of another name do not count, as ++seen is evaluated only when the name fits.
            // With nth 1 the first step of that name fails; with nth 2 the first one passes and
            // the failure comes when part of the work is done.
            dx::projects::detail::setUserLayerSyncTestHook([&](const char* step) {
                if (std::string(step) == failAt && ++seen == nth) throw Exception("disk je plný");
            });
            EXPECT_THROW(SyncDevice(), Exception);
            EXPECT_EQ(Bytes(device), deviceBefore);
            EXPECT_EQ(Bytes(desktop), desktopBefore);
            // Nothing else may be listed: no half-made file and no media list. QDir sorts by name
            // without regard to letter case, so "mobil.kvr" comes before "USERDATA_7_2020.kvr".
            EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"mobil.kvr", "USERDATA_7_2020.kvr"}));
        }
    }
    // The last hook refers to variables of the loop that no longer exist, so it has to go before
    // the next run.
    dx::projects::detail::setUserLayerSyncTestHook({});
    // The files left by the last failure serve as input again: they are still usable, and without
    // a failure the same content does change both.
    EXPECT_EQ(SyncDevice(), 11);
    EXPECT_EQ(FileLayer(device, "A"), "device:{A} desktop:{B}");
    EXPECT_EQ(FileLayer(desktop, "ARE_X"), "device:{A} desktop:{B}");
}

// A device file that needed repair is not rewritten when the desktop file
// it was to make cannot be written.
TEST_F(UserLayerSyncTest, ARepairedDeviceFileStaysWhenTheDesktopFileCannotBeMade)
{
    auto dev = DeviceTree();
    dev->GetLayer("N")->AddElement(new Tgis_Note());  // without identity: a repair
    SaveElementFile(dev.get(), device);
    const QByteArray before = Bytes(device);
    // A plain file stands where the desktop file's folder should be. That makes writing fail
    // without depending on access rights, which a privileged user could pass.
    QFile blocker(root + "soubor");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    desktop = root + "soubor/USERDATA.kvr";  // its folder is a file
    EXPECT_THROW(SyncDevice(), Exception);
    EXPECT_EQ(Bytes(device), before);
}

TEST_F(UserLayerSyncTest, TheMediaListNamesTheMediaOfTheLayersNotes)
{
    auto dev = DeviceTree();
    auto* note = new Tgis_Note();
    note->SetUUID("{N}");
    note->SetTimeStamp(kTen);
    // The list follows the note: images in their order, then the audio file, one name a line. The
    // second note has no media and adds no line, not even an empty one.
    auto* images = TStringListElement::CreateFromStringList({"a.jpg", "b.jpg"});
    note->SetImages(images);
    note->SetAudios(TStringListElement::CreateFromStringList({"c.wav"}));
    dev->GetLayer("N")->AddElement(note);
    auto* bare = new Tgis_Note();
    bare->SetUUID("{M}");
    bare->SetTimeStamp(kTen);
    dev->GetLayer("N")->AddElement(bare);
    SaveElementFile(dev.get(), device);
    // The desktop file exists but has no collections, so this is a merge (11) and not the making
    // of a missing file (10 or 40).
    auto desk = DesktopTree();
    SaveElementFile(desk.get(), desktop);
    EXPECT_EQ(SyncDevice(), 11);
    EXPECT_EQ(Counters(), "+2 -0 ~0 ^0");  // the desktop lacked the kind: both notes taken over
    EXPECT_EQ(Bytes(media), "a.jpg\r\nb.jpg\r\nc.wav\r\n");
    EXPECT_EQ(FileLayer(desktop, "NOT_X"), "Tgis_Note:{N} Tgis_Note:{M}");
}

}  // namespace
