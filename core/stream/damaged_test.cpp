// Damaged and hostile model files: every one ends in a root or in a failed
// load reported to the protocol, with everything built so far freed; none
// crashes, hangs or allocates what its bytes cannot justify.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/stream/streamfixtures_test.h"
#include "core/stream/valuestream.h"
#include "platform/ui/headlessui.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>

// Counts its living instances, so a test sees whether a load freed them.
class TLiveProbe : public TOwnerEntity {
    KAVRA_CLASS(TLiveProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TLiveProbe>& b)
    {
        // Publishes Other as a readable and writable element reference, so the files below can set
        // it through a property index.
        b.prop(
            "Other", [](TLiveProbe* p) { return p->Other; },
            [](TLiveProbe* p, TElement* v) { p->Other = v; });
    }
    TLiveProbe() { ++Live; }
    ~TLiveProbe() override { --Live; }
    // Not owned: the destructor leaves it alone. An element held by nothing but this pointer has
    // to be freed by the test.
    TElement* Other = nullptr;
    // Shared by the whole process, so the fixture sets it back to 0 before each test.
    static inline int Live = 0;
};
KAVRA_IMPLEMENT(TLiveProbe, "StreamTests")

namespace {

// Writes model files value by value, damaged ones included.
struct FileBuilder {
    // The order of these three members matters: the writer is built on the buffer and the buffer
    // on the bytes, so each must exist before the next.
    QByteArray bytes;
    QBuffer buffer {&bytes};
    TTaggedWriter w {&buffer};

    // Writes what precedes the first record: the signature, the three header texts and the start
    // of the record list. That list stays open until Done closes it.
    FileBuilder()
    {
        buffer.open(QIODevice::WriteOnly);
        w.WriteSignature("KVR0");
        for (const char* t : {"G KAVRA", "4.0 BETA", "No comment"}) w.WriteString(QString::fromLatin1(t));
        w.WriteListBegin();
    }
    // A class record naming the class's own published properties.
    FileBuilder& Class(TElementClass cls, int index)
    {
        w.WriteInteger(-1);
        w.WriteString(cls->name);
        w.WriteInteger(index);
        w.WriteListBegin();
        for (const TPropInfo& p : cls->props) {
            w.WriteString(p.name);
            // Text properties go out under the older kind tkLString, as the format asks of a
            // writer.
            w.WriteInteger(p.kind == tkUString ? tkLString : p.kind);
        }
        w.WriteListEnd();
        return *this;
    }
    // An element record; props writes the property entries.
    FileBuilder& Record(int classIndex, int number, const std::function<void(TTaggedWriter&)>& props,
        const std::vector<int>& children = {})
    {
        // Neither number is checked here, so a test can name a class that has no record. The
        // element number is for show too: the reader counts positions, nested records included.
        w.WriteInteger(classIndex);
        w.WriteInteger(number);
        w.WriteListBegin();
        if (props) props(w);
        w.WriteListEnd();
        // The children field is 0 for no list, or 1 followed by the list. Children {0, 1} thus
        // give the integer 1, a list start, 0, 1 and a list end.
        if (children.empty()) {
            w.WriteInteger(0);
        } else {
            w.WriteInteger(1);
            w.WriteListBegin();
            for (int c : children) w.WriteInteger(c);
            w.WriteListEnd();
        }
        return *this;
    }
    // Closes the list the constructor opened. The flush has to come before the copy, or output
    // still held by the writer would be missing from it.
    QByteArray Done()
    {
        w.WriteListEnd();
        w.Flush();
        return bytes;
    }
    QByteArray Open()  // without the closing list end
    {
        w.Flush();
        return bytes;
    }
};

const TClassInfo* Probe() { return &TLiveProbe::StaticClass(); }
// Class writes the properties in the order of the class's own list, so an index found here is also
// the index within the file.
int PropIndex(const char* name) { return Probe()->PropIndexOf(QString::fromLatin1(name)); }
// The returned function keeps the pointer and not the text, so pass literals or other text that
// outlives the writing.
auto Named(const char* name)
{
    return [name](TTaggedWriter& w) {
        w.WriteInteger(PropIndex("Name"));
        w.WriteString(QString::fromLatin1(name));
    };
}

class DamagedFiles : public StreamTest {
protected:
    void SetUp() override
    {
        StreamTest::SetUp();
        // The registry outlives a single test, so the probe is registered by whichever test of the
        // process comes first.
        if (!GetKavraClass(QStringLiteral("TLiveProbe"))) RegisterKavraClass<TLiveProbe>();
        // Keeps probes leaked by a failed test from spoiling the counts of the next one.
        TLiveProbe::Live = 0;
    }
    // Loads the bytes; the protocol of this load only.
    std::unique_ptr<TElement> Load(const QByteArray& bytes, const char* name = "m.kvr")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closed before loading, so that the loader finds the complete bytes in the file.
        f.close();
        // Messages may reach the protocol through the event queue. Leftovers of earlier work are
        // delivered before the clear, and those of this load before the caller looks.
        QCoreApplication::processEvents();
        protocol.clear();
        std::unique_ptr<TElement> root(LoadElementFile(path));
        QCoreApplication::processEvents();
        return root;
    }
    bool Reported(const QString& part) const
    {
        for (const QString& line : protocol)
            if (line.contains(part)) return true;
        return false;
    }
};

// The sound file the truncation test cuts up: records 0 "a" and 1 "b", then 2 "root", which lists
// both and refers to 0 through Other. Children come first, since a child list can name just the
// records already read.
QByteArray SmallTree()
{
    FileBuilder f;
    f.Class(Probe(), 0);
    f.Record(0, 0, Named("a")).Record(0, 1, Named("b"));
    f.Record(0, 2,
        [](TTaggedWriter& w) {
            Named("root")(w);
            w.WriteInteger(PropIndex("Other"));
            w.WriteInteger(0);
        },
        {0, 1});
    return f.Done();
}

}  // namespace

TEST_F(DamagedFiles, TheSmallTreeLoadsWhole)
{
    auto root = Load(SmallTree());
    ASSERT_NE(root, nullptr);
    auto* r = dynamic_cast<TLiveProbe*>(root.get());
    ASSERT_EQ(r->Count(), 2);
    // Number 0 in the child list and number 0 in the reference must lead to the same object, not
    // to two copies.
    EXPECT_EQ(r->Other, r->Get(0));
    root.reset();
    EXPECT_EQ(TLiveProbe::Live, 0);
}

TEST_F(DamagedFiles, TruncatedAtEveryByteFailsAndFreesWhatItBuilt)
{
    const QByteArray whole = SmallTree();
    // Runs up to one byte short of the whole, so even a file that lacks nothing but the end of its
    // record list must fail.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        auto root = Load(whole.left(n));
        EXPECT_EQ(root, nullptr) << n;
        // Load has returned no root, so a probe still alive here would be one the loader built and
        // forgot.
        EXPECT_EQ(TLiveProbe::Live, 0) << n;
        EXPECT_FALSE(protocol.isEmpty()) << n;  // the failure is in the protocol
    }
    // Load clears the protocol, so this looks at the last cut alone, the one with a single byte
    // missing.
    EXPECT_TRUE(Reported(QStringLiteral("Stream read error")));
}

TEST_F(DamagedFiles, HostileStructuresFailWithAMessage)
{
    // One level more than the limit of 100. Each turn opens an element record and its property
    // list, then starts an in-place reference whose nested list holds the next turn's record.
    auto deepReferences = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        const int levels = kModelMaxNesting + 1;
        for (int i = 0; i < levels; ++i) {
            f.w.WriteInteger(0), f.w.WriteInteger(i), f.w.WriteListBegin();
            f.w.WriteInteger(PropIndex("Other")), f.w.WriteInteger(-2), f.w.WriteListBegin();
        }
        return f.Open();  // never closed: the limit strikes first
    };
    // A chain in which record i lists record i - 1. Counting from 0 up to and including 1000 gives
    // 1001 levels, one more than the limit.
    auto deepTree = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.Record(0, 0, nullptr);
        for (int i = 1; i <= kModelMaxDepth; ++i) f.Record(0, i, nullptr, {i - 1});
        return f.Done();
    };
    // Begins a class record (integer -1) whose name is a vaLString of 2147483647 bytes, while five
    // follow. The reader must run into the end of the data instead of trusting the length.
    auto bigLength = [] {
        QByteArray b = FileBuilder().Open();
        b += QByteArray::fromHex("02ff"
                                 "0cffffff7f")
            + "TLive";
        return b;
    };
    // Tag 7 stands where the text of Name is due, and the tag table has nothing between 6 and 12.
    // The bytes after it complete the record and the file, so the tag is the failure under test.
    auto unknownTag = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.w.WriteInteger(0), f.w.WriteInteger(0), f.w.WriteListBegin(), f.w.WriteInteger(PropIndex("Name"));
        QByteArray b = f.Open();
        return b
            + QByteArray::fromHex("07414243"
                                  "00"
                                  "0200"
                                  "00");
    };
    // The integer 5 stands where the property list should start.
    auto listWithoutList = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.w.WriteInteger(0), f.w.WriteInteger(0), f.w.WriteInteger(5);
        return f.Done();
    };
    // No class record is written, so class index 7 fails for each of the 200 records. One such
    // record is skipped and reported; past kModelMaxAbandoned (100) the reader gives up on the
    // file.
    auto manyBadRecords = [] {
        FileBuilder f;
        for (int i = 0; i < 200; ++i) f.Record(7, i, nullptr);
        return f.Done();
    };
    // The bytes come from a function, so a case's file is built when its turn comes. The message
    // is a fragment that must occur in some line of the protocol.
    const struct {
        const char* what;
        std::function<QByteArray()> bytes;
        QString message;
    } cases[] = {
        {"references nested too deep", deepReferences, QStringLiteral("nested deeper than")},
        {"a tree too deep", deepTree, QStringLiteral("Element tree deeper than")},
        {"a length beyond the file", bigLength, QStringLiteral("Stream read error")},
        {"a tag no value has", unknownTag, QStringLiteral("Invalid property value")},
        {"a property list that is no list", listWithoutList, QStringLiteral("Invalid property value")},
        {"too many damaged records", manyBadRecords, QStringLiteral("Too many damaged element records")},
        {"a foreign signature", [] { return QByteArray("PK\x03\x04 not a model"); },
            QStringLiteral("neznámý typ souboru")},
        {"one byte", [] { return QByteArray(1, 'K'); }, QStringLiteral("Stream read error")},
    };
    for (const auto& c : cases) {
        auto root = Load(c.bytes());
        EXPECT_EQ(root, nullptr) << c.what;
        // A failed load has to free its partial tree itself, as the caller gets nothing to free.
        EXPECT_EQ(TLiveProbe::Live, 0) << c.what;
        EXPECT_TRUE(Reported(c.message))
            << c.what << ": " << protocol.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(DamagedFiles, ATreeJustWithinTheLimitLoadsAndFrees)
{
    FileBuilder f;
    f.Class(Probe(), 0);
    f.Record(0, 0, nullptr);
    // Stops one record before the failing chain above: records 0 to 999 make exactly 1000 levels,
    // the deepest tree allowed.
    for (int i = 1; i < kModelMaxDepth; ++i) f.Record(0, i, nullptr, {i - 1});
    auto root = Load(f.Done());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TLiveProbe::Live, kModelMaxDepth);
    // Saving it again gives a file the reader takes.
    SaveElementFile(root.get(), dir.filePath(QStringLiteral("again.kvr")));
    // Freed before the second load, so the count of 0 speaks for the first tree alone. Freeing
    // runs down the full depth too.
    root.reset();
    EXPECT_EQ(TLiveProbe::Live, 0);
    std::unique_ptr<TElement> again(LoadElementFile(dir.filePath(QStringLiteral("again.kvr"))));
    EXPECT_NE(again, nullptr);
}

TEST_F(DamagedFiles, ALoadedMessageNeverFreesItsData)
{
    // A message that would free a sibling of the loaded tree when freed.
    auto* root = new TOwnerEntity();
    auto* data = new TElement();
    auto* message = new TKavraMessage();
    root->AddElement(data);
    root->AddElement(message);
    message->SetData(data);
    // Set just for the saving. It must be off again before the root is deleted, because the root
    // frees the data as its own child and the message would free it a second time.
    message->KillData = true;
    const QString path = dir.filePath(QStringLiteral("message.kvr"));
    SaveElementFile(root, path);
    message->KillData = false;
    delete root;

    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    ASSERT_NE(loaded, nullptr);
    auto* entity = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(entity, nullptr);
    auto* m = entity->FindChild<TKavraMessage>();
    ASSERT_NE(m, nullptr);
    // The file was saved with the flag set, yet the loaded message must not claim the data: the
    // loaded root owns it.
    EXPECT_FALSE(m->KillData);
    // The data was added first, so it is child 0, and the message must point to that same object.
    EXPECT_EQ(m->Data(), entity->Get(0));
    loaded.reset();  // frees each element once
}

TEST_F(DamagedFiles, MissingAndUnnamedFilesFail)
{
    // Load is not used here, so the protocol is cleared and the events are processed by hand.
    protocol.clear();
    EXPECT_EQ(LoadElementFile(dir.filePath(QStringLiteral("nothing.kvr"))), nullptr);
    EXPECT_EQ(LoadElementFile(QString()), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Reported(QStringLiteral("nothing.kvr neexistuje!")));
    EXPECT_TRUE(Reported(QStringLiteral("Chybné jméno souboru :  !")));
    // Used directly, the loader raises for a missing file name; LoadElementFile turned the same
    // condition into a null result above.
    TLoad load;
    EXPECT_THROW(load.DoIt(), EBadStreamName);
}

TEST_F(DamagedFiles, DamagedRecordsAreSkippedAndReadingGoesOn)
{
    FileBuilder f;
    f.Class(Probe(), 0);
    // The skipped record still takes element number 0, so the numbers of the later records stay
    // right. A child list naming 0, as the next record's does, finds no element there and adds
    // none.
    f.Record(5, 0, Named("no class record"), {0});  // class index without class record
    f.Record(0, 1,
        [](TTaggedWriter& w) {
            Named("x")(w);
            w.WriteInteger(99);  // property index without class property
            // A well-formed value for the unknown property: an in-place reference with an empty
            // record list. The reader has to get past it, and past the second Name, to find the
            // record's child list.
            w.WriteInteger(-2), w.WriteListBegin(), w.WriteListEnd();
            w.WriteInteger(PropIndex("Name")), w.WriteString(QStringLiteral("y"));
        },
        {0});
    f.Record(0, 2, Named("leaf"));
    // Numbers 1 and 2 are "x" and "leaf", since the abandoned record was counted as 0.
    f.Record(0, 3, Named("root"), {1, 2});
    auto root = Load(f.Done());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), QStringLiteral("root"));
    auto* r = dynamic_cast<TEntity*>(root.get());
    ASSERT_EQ(r->Count(), 2);
    EXPECT_EQ(r->Get(0)->GetName(), QStringLiteral("x"));  // its record stopped at the bad index
    EXPECT_EQ(r->Get(1)->GetName(), QStringLiteral("leaf"));
    EXPECT_TRUE(Reported(QStringLiteral("without class record")));
    EXPECT_TRUE(Reported(QStringLiteral("property index 99 without class property")));
}

// A number that names no complete record (past the records read, the
// record itself, a walk's mark) leaves the property unset and is reported;
// the rest of the file loads.
TEST_F(DamagedFiles, AReferenceToNoRecordLeavesThePropertyUnset)
{
    // The leaf is record 0 and the root record 1, so 1 is the record still being read, and 2 and
    // 1000 lie past the end. -1 and -2 are left out because they have meanings: no element, and a
    // record in place.
    for (int n : {2, 1000, 1, -3, -31999}) {
        SCOPED_TRACE(n);
        FileBuilder f;
        f.Class(Probe(), 0);
        f.Record(0, 0, Named("leaf"));
        f.Record(0, 1,
            [n](TTaggedWriter& w) {
                Named("root")(w);
                w.WriteInteger(PropIndex("Other")), w.WriteInteger(n);
            },
            {0});
        auto root = Load(f.Done());
        auto* r = dynamic_cast<TLiveProbe*>(root.get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetName(), QStringLiteral("root"));
        EXPECT_EQ(r->Other, nullptr);
        // The child list follows the bad reference in the file, so finding the leaf shows that
        // reading went on in step.
        ASSERT_EQ(r->Count(), 1);
        EXPECT_EQ(r->Get(0)->GetName(), QStringLiteral("leaf"));
        EXPECT_TRUE(Reported(QStringLiteral("Loader Error: TLiveProbe ClassProperty Other")));
    }
}

TEST_F(DamagedFiles, NoElementOwnsItselfOrIsFreedTwice)
{
    FileBuilder f;
    // Class indexes for the records below: 0 is the probe, 1 the name entity, 2 the quick entity.
    f.Class(Probe(), 0).Class(&TNameEntity::StaticClass(), 1).Class(&TQuickEntity::StaticClass(), 2);
    f.Record(1, 0, nullptr);  // 0: keeps no owners
    f.Record(0, 1, nullptr);  // 1: keeps its owners
    f.Record(0, 2, nullptr, {0, 1});
    f.Record(0, 3, nullptr, {0, 1});  // a second parent: only the owner-keeping child
    f.Record(2, 4, nullptr, {1});     // a quick list does not become an owner
    // 5 lists itself and refers to itself; its nested element refers to it
    // and tries to adopt it.
    f.Record(0, 5,
        [](TTaggedWriter& w) {
            // The nested record gets number 6: its enclosing record took 5 when it began, and both
            // draw on the same count. Its own Other and its child list name 5, which is not
            // complete at that point.
            w.WriteInteger(PropIndex("Other")), w.WriteInteger(-2), w.WriteListBegin();
            w.WriteInteger(0), w.WriteInteger(6), w.WriteListBegin();
            w.WriteInteger(PropIndex("Other")), w.WriteInteger(5);
            w.WriteListEnd(), w.WriteInteger(1), w.WriteListBegin(), w.WriteInteger(5), w.WriteListEnd();
            w.WriteListEnd();
        },
        {5, 6, 2, 3, 4});
    auto root = Load(f.Done());
    ASSERT_NE(root, nullptr);
    auto* r = dynamic_cast<TLiveProbe*>(root.get());
    // The list 5, 6, 2, 3, 4 loses its first entry, so children 0 to 3 are the nested element, the
    // two parents and the quick list.
    ASSERT_EQ(r->Count(), 4);  // not itself
    EXPECT_EQ(r->IndexOf(r), -1);
    auto* nested = dynamic_cast<TLiveProbe*>(r->Get(0));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(r->Other, nested);
    EXPECT_EQ(nested->Other, nullptr);  // its enclosing record was not read yet
    EXPECT_EQ(nested->Count(), 0);
    auto* p2 = dynamic_cast<TEntity*>(r->Get(1));
    auto* p3 = dynamic_cast<TEntity*>(r->Get(2));
    auto* quick = dynamic_cast<TEntity*>(r->Get(3));
    ASSERT_TRUE(p2 && p3 && quick);
    EXPECT_EQ(p2->Count(), 2);
    EXPECT_EQ(p3->Count(), 1);  // the element without owners stayed with its first parent
    // Record 1 is shared: second in the list of parent 2, and the sole child left to parent 3.
    EXPECT_EQ(p3->Get(0), p2->Get(1));
    EXPECT_EQ(quick->Count(), 0);  // would have freed an element others still hold
    EXPECT_TRUE(Reported(QStringLiteral("Loader Error: TLiveProbe ClassProperty Other")));
    root.reset();
    // Also covers the shared child: it sits in two lists but may be destroyed once, or the count
    // would fall below 0.
    EXPECT_EQ(TLiveProbe::Live, 0);
}

TEST_F(DamagedFiles, OlderFormatFailuresEndWithoutResult)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // A vaString by hand: tag, one length byte, the characters. The length byte limits the text to
    // 255 bytes.
    auto str = [](const char* s) { return QByteArray(1, char(vaString)) + char(qstrlen(s)) + QByteArray(s); };
    // An older-format record: class name, element number 0, an empty child list, then the name.
    // The number and the list come from the base classes, so they stand before the name.
    const QByteArray leaf = str("TLiveProbe")
        + QByteArray::fromHex("0200"
                              "0100")
        + str("a");
    // In the second case the child list of record 1 names 5, although record 0 is the sole one
    // read before it. In the third the data ends right after the element number, before the child
    // list.
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"an unregistered class", "TPF0\x01" + leaf + str("TNoSuchThing"),
            QStringLiteral("Neregistrovaný element: TNoSuchThing")},
        {"a child number beyond the elements read",
            "TPF0\x01" + leaf + str("TLiveProbe")
                + QByteArray::fromHex("0201"
                                      "01"
                                      "0205"
                                      "00")
                + str("b") + QByteArray(1, 0),
            QStringLiteral("Chyba při čtení elementu: TLiveProbe")},
        {"a record cut short", "TPF0\x01" + leaf + str("TLiveProbe") + QByteArray::fromHex("0201"),
            QStringLiteral("Chyba při čtení elementu: TLiveProbe")},
    };
    for (const auto& c : cases) {
        auto root = Load(c.bytes, "old.kvr");
        EXPECT_EQ(root, nullptr) << c.what;
        EXPECT_EQ(TLiveProbe::Live, 0) << c.what;
        EXPECT_TRUE(Reported(c.message))
            << c.what << ": " << protocol.join(QStringLiteral(" | ")).toStdString();
    }
    // The same rules for shared children as in the current format.
    const QByteArray shared = "TPF0\x01" + str("TNameEntity")
        + QByteArray::fromHex("0200"
                              "0100")
        + str("n") + str("TLiveProbe")
        + QByteArray::fromHex("0201"
                              "01"
                              "0200"
                              "00")
        + str("p") + str("TLiveProbe")
        + QByteArray::fromHex("0202"
                              "01"
                              "0200"
                              "0201"
                              "00")
        + str("r") + QByteArray(1, 0);
    // An element left outside the root still reaches the ContainerEntity,
    // whichever format the file has.
    const QByteArray outside = "TPF0\x01" + str("TLiveProbe")
        + QByteArray::fromHex("0200"
                              "0100")
        + str("a") + str("TLiveProbe")
        + QByteArray::fromHex("0201"
                              "0100")
        + str("b") + QByteArray(1, 0);
    // Written by hand instead of through Load, because the container has to be set on the loader
    // itself.
    QFile of(dir.filePath(QStringLiteral("outside.kvr")));
    ASSERT_TRUE(of.open(QIODevice::WriteOnly));
    of.write(outside);
    of.close();
    TQuickEntity all;
    {
        // The inner block ends the loader's life before the container is examined, so the elements
        // must outlive it.
        TLoad load;
        load.FileName = of.fileName();
        load.SetContainerEntity(&all);
        load.DoIt();
        ASSERT_NE(load.Output(), nullptr);
        EXPECT_EQ(load.Output()->GetName(), QStringLiteral("b"));
    }
    // "b" is the root and does not list "a", yet both are handed over.
    ASSERT_EQ(all.Count(), 2);
    // With a container set, the elements are the caller's to free. Clear then drops the two stale
    // pointers before the container itself is destroyed.
    delete all.Get(0);
    delete all.Get(1);
    all.Clear();
    EXPECT_EQ(TLiveProbe::Live, 0);

    // Record 0 is "n", record 1 "p" lists it, and record 2 "r" lists 0 and 1. "n" keeps no owners,
    // so it stays with "p" and "r" is left with one child.
    auto root = Load(shared, "shared.kvr");
    ASSERT_NE(root, nullptr);
    auto* r = dynamic_cast<TEntity*>(root.get());
    ASSERT_EQ(r->Count(), 1);  // the name entity stays with its first parent
    EXPECT_EQ(r->Get(0)->GetName(), QStringLiteral("p"));
    root.reset();
    EXPECT_EQ(TLiveProbe::Live, 0);
}

TEST_F(DamagedFiles, ElementsOutsideTheRootAreFreedWhenOnlyTheRootIsTaken)
{
    auto str = [](const char* s) { return QByteArray(1, char(vaString)) + char(qstrlen(s)) + QByteArray(s); };
    // A nested element record written in place of a reference.
    auto inPlace = [](TTaggedWriter& w, const char* name) {
        // The order is fixed by the format: the reference code -2, a record list, then in it one
        // record with class index 0, its properties and no children. Class 0 must be the probe,
        // and the number 0 is ignored as the position counts.
        w.WriteInteger(-2), w.WriteListBegin();
        w.WriteInteger(0), w.WriteInteger(0), w.WriteListBegin();
        Named(name)(w);
        w.WriteListEnd(), w.WriteInteger(0);
        w.WriteListEnd();
    };
    auto twoTops = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.Record(0, 0, Named("a")).Record(0, 1, Named("root"));
        return f.Done();
    };
    // "b" owns "a", and the root would have been the record that fails. With no root to return,
    // both have to be freed by the load.
    auto abandonedLast = [] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.Record(0, 0, Named("a")).Record(0, 1, Named("b"), {0});
        f.Record(7, 2, nullptr, {1});  // no such class: the last record has no element
        return f.Done();
    };
    auto badPropertyIndex = [&] {
        FileBuilder f;
        f.Class(Probe(), 0);
        f.Record(0, 0, [&](TTaggedWriter& w) {
            w.WriteInteger(PropIndex("Other"));
            inPlace(w, "nested");
            w.WriteInteger(99);  // no such property: the rest of the record is skipped
            w.WriteInteger(1);
        });
        f.Record(0, 1, Named("root"));
        return f.Done();
    };
    auto lostReference = [&] {
        // An unknown class stands in as a plain entity: its reference
        // property is lost, and nobody refers to the element read for it.
        FileBuilder f;
        // The probe takes class index 0 for the nested record; the unknown class is 1, and its
        // single property Other has index 0 within that record.
        f.Class(Probe(), 0);
        f.w.WriteInteger(-1), f.w.WriteString(QStringLiteral("TNoSuchClass")), f.w.WriteInteger(1);
        f.w.WriteListBegin(), f.w.WriteString(QStringLiteral("Other")), f.w.WriteInteger(tkClass),
            f.w.WriteListEnd();
        f.Record(1, 0, [&](TTaggedWriter& w) {
            w.WriteInteger(0);
            inPlace(w, "orphan");
        });
        return f.Done();
    };
    auto olderFormat = [&] {
        return "TPF0\x01" + str("TLiveProbe")
            + QByteArray::fromHex("0200"
                                  "0100")
            + str("a") + str("TLiveProbe")
            + QByteArray::fromHex("0201"
                                  "0100")
            + str("root") + QByteArray(1, 0);
    };
    const struct {
        const char* what;
        std::function<QByteArray()> bytes;
        bool root;         // a root is loaded
        int liveWithRoot;  // probes alive while the root is held
    } cases[] = {
        {"two top-level records", twoTops, true, 1},
        {"the last record abandoned", abandonedLast, false, 0},
        {"a record cut short after an in-place element", badPropertyIndex, true, 1},
        {"an in-place element under a lost property", lostReference, true, 0},
        {"two top-level records in the older format", olderFormat, true, 1},
    };
    for (const auto& c : cases) {
        auto root = Load(c.bytes(), "outside.kvr");
        EXPECT_EQ(root != nullptr, c.root) << c.what;
        // Checked while the root is still held: elements outside its tree must be gone by now, not
        // just after the root is freed.
        EXPECT_EQ(TLiveProbe::Live, c.liveWithRoot) << c.what;
        if (root && c.liveWithRoot) {
            EXPECT_EQ(root->GetName(), QStringLiteral("root")) << c.what;
        }
        root.reset();
        EXPECT_EQ(TLiveProbe::Live, 0) << c.what;
    }

    // An element outside the tree that the tree refers to stays: its
    // referrer may hold it, and decides.
    FileBuilder f;
    f.Class(Probe(), 0);
    f.Record(0, 0, Named("a"));
    f.Record(0, 1, [&](TTaggedWriter& w) {
        Named("root")(w);
        w.WriteInteger(PropIndex("Other"));
        inPlace(w, "held");
    });
    auto root = Load(f.Done());
    ASSERT_NE(root, nullptr);
    auto* r = dynamic_cast<TLiveProbe*>(root.get());
    ASSERT_NE(r->Other, nullptr);
    EXPECT_EQ(r->Other->GetName(), QStringLiteral("held"));
    // The two are the root and "held". "a" was neither a child of the root nor referred to by it,
    // so the load freed it.
    EXPECT_EQ(TLiveProbe::Live, 2);  // "a" is gone
    // Taken before the root goes, since the pointer is read from the root and the probe does not
    // free what Other points to.
    std::unique_ptr<TElement> held(r->Other);
    root.reset();
    held.reset();
    EXPECT_EQ(TLiveProbe::Live, 0);
}

TEST_F(DamagedFiles, InputsTheFuzzerFoundStayHarmless)
{
    QDirIterator it(QStringLiteral(DX_STREAM_REGRESSIONS), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The result is a temporary, so a loaded tree is freed at the end of this statement, which
        // puts the freeing under test as well.
        Load(f.readAll());  // a root or none; freed either way
    }
    // The fuzzer's seeds are sound files of both formats.
    QDirIterator seeds(QStringLiteral(DX_STREAM_SEEDS), QDir::Files);
    int n = 0;
    while (seeds.hasNext()) {
        QFile f(seeds.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_NE(Load(f.readAll()), nullptr) << f.fileName().toStdString();
        ++n;
    }
    // Guards against a seed directory that is missing or empty, where the loop would pass without
    // loading anything. Adding or removing a seed means changing this number.
    EXPECT_EQ(n, 5);
}
