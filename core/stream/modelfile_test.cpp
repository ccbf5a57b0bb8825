// Model files end to end: the exact bytes of the current format, every
// value kind through a save and a load, shared and referenced elements,
// files of an older class layout, the older format, and a save that fails
// without touching the previous file.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/stream/streamfixtures_test.h"
#include "core/stream/valuestream.h"
#include "core/tools/sorting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

// A class with one published property of every kind the writer writes.
class TStreamProbe : public TOwnerEntity {
    KAVRA_CLASS(TStreamProbe, TOwnerEntity)
public:
    // Getters and setters go straight to the fields, so a loaded value can be compared with the
    // saved one. Two of the getters can be told to throw, which lets a test break a save at a
    // chosen property.
    static void DescribeClass(TClassBuilder<TStreamProbe>& b)
    {
        b.prop(
            "Number",
            [](TStreamProbe* p) {
                // Thrown from inside the getter, so the save fails while it is already reading an
                // element's properties, not when it opens the file.
                if (p->FailOnSave) throw std::runtime_error("disk on fire");
                return p->Number;
            },
            [](TStreamProbe* p, int v) { p->Number = v; });
        b.prop(
            "Flag", [](TStreamProbe* p) { return p->Flag; }, [](TStreamProbe* p, bool v) { p->Flag = v; });
        b.prop(
            "Kind", [](TStreamProbe* p) { return p->Kind; },
            [](TStreamProbe* p, TTypeKind v) { p->Kind = v; });
        // The int is published as a set over TTypeKind, one bit per member: the value 5 used below
        // has bits 0 and 2 set.
        b.prop(
             "Bits", [](TStreamProbe* p) { return p->Bits; }, [](TStreamProbe* p, int v) { p->Bits = v; })
            .asSet(TEnumTraits<TTypeKind>::info());
        b.prop(
            "Ratio", [](TStreamProbe* p) { return p->Ratio; },
            [](TStreamProbe* p, double v) { p->Ratio = v; });
        b.prop(
            "Letter", [](TStreamProbe* p) { return p->Letter; },
            [](TStreamProbe* p, QChar v) { p->Letter = v; });
        b.prop(
            "Text", [](TStreamProbe* p) { return p->Text; },
            [](TStreamProbe* p, const QString& v) { p->Text = v; });
        b.prop(
            "Ref",
            [](TStreamProbe* p) {
                // Unlike the failure in Number, this one does not end the save: the reference is
                // written as no element and the save goes on.
                if (p->FailRef) throw std::runtime_error("no reference today");
                return p->Ref;
            },
            [](TStreamProbe* p, TElement* v) { p->Ref = v; });
        // Marked never, so the value stays out of the file: a child saved with 99 loads with the
        // constructor's 0.
        b.prop(
             "Scratch", [](TStreamProbe* p) { return p->Scratch; },
             [](TStreamProbe* p, int v) { p->Scratch = v; })
            .never();
    }
    int Number = 7;  // a constructor default: 0 is not written and loads as 7
    bool Flag = false;
    TTypeKind Kind = tkUnknown;
    int Bits = 0;
    // Not 0, so that a stored 0.0 lost on the way would show up as 1.5 after loading. Letter
    // starts as x for the same reason: a character 0 that was not written would come back as x.
    double Ratio = 1.5;
    QChar Letter = u'x';
    QString Text;
    // A plain pointer that the probe does not free. When a load makes a copy that is reachable
    // only through it, the test has to delete that copy itself.
    TElement* Ref = nullptr;
    int Scratch = 0;
    bool FailOnSave = false;
    bool FailRef = false;
};
KAVRA_IMPLEMENT(TStreamProbe, "StreamTests")

// Refers to another element in both formats: through a published property
// in the current one, through its own record hooks in the older one.
class TRefProbe : public TOwnerEntity {
    KAVRA_CLASS(TRefProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRefProbe>& b)
    {
        b.prop(
            "Other", [](TRefProbe* p) { return p->Other; }, [](TRefProbe* p, TElement* v) { p->Other = v; });
    }
    // The older format has no property table to go by, so the class writes its own data: first the
    // base record, then the one reference.
    void Save(TValueWriter& writer) override
    {
        TOwnerEntity::Save(writer);
        SaveElement(Other, writer);
    }
    // Mirrors Save step by step. The values are read in sequence, so a change of order or number
    // in one of the two methods needs the same change in the other.
    void Load(TValueReader& reader, TEntity* index) override
    {
        TOwnerEntity::Load(reader, index);
        Other = LoadElement(reader, index);
    }
    TElement* Other = nullptr;
};
KAVRA_IMPLEMENT(TRefProbe, "StreamTests")

namespace {

// Every test works with files in the fixture's own directory and can read the engine messages
// gathered while it ran.
class ModelFiles : public StreamTest {
protected:
    void SetUp() override
    {
        StreamTest::SetUp();
        // SetUp runs before each test but the registry outlives them, so a class is registered
        // only when it is not found. Without the registration the loader would not know the name
        // and would build a TOwnerEntity instead of the probe.
        if (!GetKavraClass(QStringLiteral("TStreamProbe"))) RegisterKavraClass<TStreamProbe>();
        if (!GetKavraClass(QStringLiteral("TRefProbe"))) RegisterKavraClass<TRefProbe>();
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened gives the same empty array as an empty file; a comparison with
    // expected content fails in both cases.
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The data is complete on disk only once f is closed, which its destructor does on return,
        // before the caller loads the file.
        f.write(bytes);
    }
    QStringList Protocol()
    {
        // Lets queued events run first, so that messages still waiting in the event loop are in
        // the list before it is copied. Call this after the load, not before.
        QCoreApplication::processEvents();
        return protocol;
    }
    // A file put together value by value.
    QByteArray Craft(const std::function<void(TTaggedWriter&)>& f) const
    {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        TTaggedWriter w(&buf);
        // The signature and three strings form the fixed head of a file; the records follow inside
        // one list. The callback therefore writes only class and element records, and must close
        // every list it opens itself.
        w.WriteSignature("KVR0");
        w.WriteString(QStringLiteral("G KAVRA"));
        w.WriteString(QStringLiteral("4.0 BETA"));
        w.WriteString(QStringLiteral("No comment"));
        w.WriteListBegin();
        f(w);
        w.WriteListEnd();
        // Pushes out whatever the writer still holds; without it the returned array could lack the
        // end of the file.
        w.Flush();
        return out;
    }
    // The caller owns the returned root, which is null when the load fails. Each call writes the
    // same file name, so a second call in one test replaces the first file.
    std::unique_ptr<TElement> SaveAndLoad(TElement* root, bool noGandalf = false)
    {
        TSave save;
        save.SetInput(root);
        save.FileName = Path("model.kvr");
        // True leaves out the end marker element that the saver otherwise appends as the last
        // record.
        save.NoGandalf = noGandalf;
        save.DoIt();
        return std::unique_ptr<TElement>(LoadElementFile(Path("model.kvr")));
    }
};

// A tag byte, a length byte, then the characters without a closing zero. The length has one byte
// only, so the text may have at most 255 bytes.
QByteArray Str(const char* s) { return QByteArray(1, char(vaString)) + char(qstrlen(s)) + QByteArray(s); }
// A tag byte and one signed byte, so v must lie in -128 to 127; -1 is stored as FF.
QByteArray Int8(int v) { return QByteArray(1, char(vaInt8)) + char(qint8(v)); }

}  // namespace

TEST_F(ModelFiles, ANamedEntityGivesExactlyTheDocumentedBytes)
{
    TNameEntity a;
    a.SetName(QStringLiteral("A"));
    TSave save;
    save.SetInput(&a);
    save.FileName = Path("a.kvr");
    save.NoGandalf = true;
    save.DoIt();

    QByteArray expected = "KVR0" + Str("G KAVRA") + Str("4.0 BETA") + Str("No comment");
    expected += char(vaList);
    // A class record starts with -1, where an element record starts with its class index, 0 or
    // more; this is how the two can be told apart. After the name come the index of the class and
    // the list of its properties.
    expected += Int8(-1) + Str("TNameEntity") + Int8(0) + char(vaList);
    // Pairs of property name and kind, in the order the file must have them. Element records name
    // a property by its position here, so Name is number 1; moving an entry changes the numbers
    // that follow it.
    const struct {
        const char* name;
        int kind;
    } props[] = {{"ID", 1}, {"Name", 10}, {"OwnersCount", 1}, {"Size", 1}, {"WholeSize", 1},
        {"_ClassName", 10}, {"NextElement", 7}, {"ElementToFree", 7}, {"ElementToRemove", 7},
        {"AddAllFrom", 7}, {"AddAllFromRev", 7}, {"WholeCount", 1}, {"Count", 1}, {"LastIndex", 1}};
    for (const auto& p : props) expected += Str(p.name) + Int8(p.kind);
    expected += char(vaNull);
    // The element record: class index, element number, the list of stored properties, the number
    // of children. Of the fourteen properties declared above only Name is stored, as its position
    // followed by its value.
    expected += QByteArray::fromHex("0200"
                                    "0200"
                                    "01"
                                    "0201"
                                    "060141"
                                    "00"
                                    "0200");
    expected += char(vaNull);
    // Compared as spaced hex so that a failure prints readable bytes on both sides.
    EXPECT_EQ(Bytes(Path("a.kvr")).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(a.ID, 0);  // the saved element keeps its number
}

// A missing input is no error for the saver: DoIt returns and leaves a file. The loader in turn
// reports the failure as a null root and does not let an exception out.
TEST_F(ModelFiles, ASaverWithoutInputWritesOneByte)
{
    TSave save;
    save.FileName = Path("empty.kvr");
    save.DoIt();
    EXPECT_EQ(Bytes(Path("empty.kvr")), QByteArray(1, char(vaNull)));
    EXPECT_EQ(LoadElementFile(Path("empty.kvr")), nullptr);  // a file of one byte does not load
}

TEST_F(ModelFiles, EveryKindSurvivesASaveAndALoad)
{
    TStreamProbe root;
    root.SetName(QString::fromUtf8("kořen"));
    // Below -32768, so it does not fit in 16 bits and needs a wider integer form than the small
    // numbers elsewhere in the file.
    root.Number = -40000;
    root.Flag = true;
    root.Kind = tkUString;
    root.Bits = 5;
    root.Ratio = 0.0;  // a float 0 is written
    root.Letter = QChar(u'ž');
    // Longer than the 255 characters a one-byte length can count, so the text needs a form with a
    // longer length.
    root.Text = QString(400, u'y');
    auto* child = new TStreamProbe();
    child->Number = 0;  // not written: loads back as the constructor's 7
    child->Flag = false;
    child->Text = QString::fromUtf8("Černý les");
    child->Letter = QChar(0);
    child->Scratch = 99;  // never stored
    root.AddElement(child);
    child->Ref = &root;  // an ancestor: not yet written when the child is

    auto loaded = SaveAndLoad(&root);
    auto* r = dynamic_cast<TStreamProbe*>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), QString::fromUtf8("kořen"));
    EXPECT_EQ(r->Number, -40000);
    EXPECT_TRUE(r->Flag);
    EXPECT_EQ(r->Kind, tkUString);
    EXPECT_EQ(r->Bits, 5);
    EXPECT_EQ(r->Ratio, 0.0);
    EXPECT_EQ(r->Letter, QChar(u'ž'));
    EXPECT_EQ(r->Text, QString(400, u'y'));
    ASSERT_EQ(r->Count(), 1);
    auto* c = dynamic_cast<TStreamProbe*>(r->Get(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Number, 7);
    EXPECT_EQ(c->Text, QString::fromUtf8("Černý les"));
    EXPECT_EQ(c->Letter, QChar(0));
    EXPECT_EQ(c->Scratch, 0);
    EXPECT_FALSE(c->StoreName());
    // The reference to the root pointed forward in the file.
    EXPECT_EQ(c->Ref, nullptr);
    EXPECT_TRUE(Protocol().contains(QStringLiteral("Loader Error: TStreamProbe ClassProperty Ref")));
}

// Two cases stand side by side: an element with two parents inside the tree keeps its identity
// through the file, while one outside the tree is copied for each reference to it.
TEST_F(ModelFiles, SharedElementsAreWrittenOnceAndOutsideOnesInPlace)
{
    TOwnerEntity root;
    auto* left = new TOwnerEntity();
    auto* right = new TOwnerEntity();
    auto* shared = new TStreamProbe();
    shared->SetName(QStringLiteral("shared"));
    left->AddElement(shared);
    right->AddElement(shared);
    root.AddElement(left);
    root.AddElement(right);
    auto* user = new TStreamProbe();
    user->Ref = shared;  // written before: a number
    root.AddElement(user);
    TStreamProbe outside;  // not in the tree: written in place at each reference
    outside.SetName(QStringLiteral("outside"));
    outside.Text = QStringLiteral("o");
    auto* a = new TStreamProbe();
    auto* b = new TStreamProbe();
    // The element gets a number while it is written in place and gives it back afterwards. The
    // second reference therefore finds no number and writes it again, which is why two separate
    // copies are loaded.
    a->Ref = &outside;
    b->Ref = &outside;
    root.AddElement(a);
    root.AddElement(b);

    auto loaded = SaveAndLoad(&root, true);
    EXPECT_EQ(outside.ID, -1);  // given back after being written in place
    auto* r = dynamic_cast<TOwnerEntity*>(loaded.get());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count(), 5);
    auto* l = dynamic_cast<TEntity*>(r->Get(0));
    auto* rt = dynamic_cast<TEntity*>(r->Get(1));
    ASSERT_TRUE(l && rt);
    EXPECT_EQ(l->Get(0), rt->Get(0));
    // One object listed by both parents, with both counted as owners; two equal copies would each
    // have a count of 1.
    EXPECT_EQ(l->Get(0)->GetOwnersCount(), 2);
    EXPECT_EQ(dynamic_cast<TStreamProbe*>(r->Get(2))->Ref, l->Get(0));
    auto* ra = dynamic_cast<TStreamProbe*>(r->Get(3));
    auto* rb = dynamic_cast<TStreamProbe*>(r->Get(4));
    ASSERT_TRUE(ra && rb && ra->Ref && rb->Ref);
    EXPECT_NE(ra->Ref, rb->Ref);  // two copies
    EXPECT_EQ(ra->Ref->GetName(), QStringLiteral("outside"));
    EXPECT_EQ(dynamic_cast<TStreamProbe*>(rb->Ref)->Text, QStringLiteral("o"));
    delete ra->Ref;  // elements reached only through references belong to no one
    delete rb->Ref;
}

// An element outside the saved tree may still hold a number in its ID: one
// it got in an earlier file (written or read), as a child of an element
// written in place there, from a sorted list, or a walk's mark. That is no
// number in this file: the current format writes the element in place, the
// older one writes no element, and the reference never names another
// record.
TEST_F(ModelFiles, AnOutsideElementIsNeverReferredToByANumberItKeptFromElsewhere)
{
    // Each case brings a number into x's ID by another route. The returned pointer is borrowed: x
    // belongs to the tree in holder and dies with it.
    const struct {
        const char* what;
        // Makes x, leaving a number in its ID; holder keeps x alive.
        std::function<TRefProbe*(std::unique_ptr<TElement>& holder)> make;
    } cases[] = {
        {"saved in another tree",
            [&](std::unique_ptr<TElement>& holder) {
                auto* other = new TOwnerEntity();
                holder.reset(other);
                // This sibling is numbered before x, so x is left with a number other than the
                // first.
                other->AddElement(new TNameElement());
                auto* x = new TRefProbe();
                other->AddElement(x);
                SaveElementFile(other, Path("other.kvr"));
                return x;
            }},
        {"saved as a root",
            [&](std::unique_ptr<TElement>& holder) {
                auto* x = new TRefProbe();
                holder.reset(x);
                SaveElementFileOlder(x, Path("x.tpf"));
                return x;
            }},
        {"loaded from a file of the older format",
            [&](std::unique_ptr<TElement>& holder) {
                TOwnerEntity saved;
                saved.AddElement(new TNameElement());
                saved.AddElement(new TRefProbe());
                SaveElementFileOlder(&saved, Path("loaded.tpf"));
                holder.reset(LoadElementFile(Path("loaded.tpf")));
                auto* e = dynamic_cast<TEntity*>(holder.get());
                // A failed load or a wrong number of children gives null instead of an access out
                // of range; the check after make then fails the case.
                return e && e->Count() == 2 ? dynamic_cast<TRefProbe*>(e->Get(1)) : nullptr;
            }},
        {"written in place as a child",
            [&](std::unique_ptr<TElement>& holder) {
                auto* outside = new TOwnerEntity();  // outside the tree saved here
                holder.reset(outside);
                auto* x = new TRefProbe();
                outside->AddElement(x);
                TOwnerEntity tree;
                tree.AddElement(new TNameElement());
                auto* user = new TRefProbe();
                // Saving the tree writes outside in place, and its child x along with it. The tree
                // is gone when this function returns, but it only refers to outside, so holder
                // still keeps both alive.
                user->Other = outside;
                tree.AddElement(user);
                SaveElementFile(&tree, Path("inplace.kvr"));
                return x;
            }},
        {"kept in a sorted list",
            [&](std::unique_ptr<TElement>& holder) {
                auto* sorted = new TSortedEntity();
                holder.reset(sorted);
                sorted->AddElement(new TNameElement());
                auto* x = new TRefProbe();
                sorted->AddElement(x);
                return x;
            }},
        {"counted by a walk",
            [&](std::unique_ptr<TElement>& holder) {
                auto* counted = new TOwnerEntity();
                holder.reset(counted);
                auto* x = new TRefProbe();
                counted->AddElement(x);
                // Called for its side effect: the walk leaves its mark in the ID of x. The count
                // itself is not needed.
                counted->WholeCount();
                return x;
            }},
    };
    for (const auto& c : cases)
        for (bool older : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (older ? ", older format" : ", current format"));
            // Made anew for each format, because a save changes the IDs and the second round must
            // start from the same state as the first.
            std::unique_ptr<TElement> holder;
            TRefProbe* x = c.make(holder);
            ASSERT_NE(x, nullptr);
            // An ID of -1 means that the element holds no number, and the case would then prove
            // nothing.
            ASSERT_NE(x->ID, -1);
            x->SetName(QStringLiteral("X"));

            TOwnerEntity tree;
            // Three named elements that take up low record numbers. If the saver took the old
            // number in x for one of this file, the loaded reference would name one of these
            // instead of x.
            for (const char* n : {"a0", "a1", "a2"}) {
                auto* e = new TNameElement();
                e->SetName(QString::fromLatin1(n));
                tree.AddElement(e);
            }
            auto* user = new TRefProbe();
            user->SetName(QStringLiteral("user"));
            user->Other = x;
            // Added last, so the three elements before it already have their numbers when the
            // reference to x is written.
            tree.AddElement(user);
            const QString path = Path(older ? "tree.tpf" : "tree.kvr");
            if (older)
                SaveElementFileOlder(&tree, path);
            else
                SaveElementFile(&tree, path);

            std::unique_ptr<TElement> loaded(LoadElementFile(path));
            auto* root = dynamic_cast<TOwnerEntity*>(loaded.get());
            ASSERT_NE(root, nullptr);
            ASSERT_EQ(root->Count(), 4);
            auto* u = dynamic_cast<TRefProbe*>(root->Get(3));
            ASSERT_NE(u, nullptr);
            // Compared by address with the root and all its children, user included, so a
            // reference to any record of the tree is caught whatever its name.
            bool inTree = u->Other == root;
            for (int i = 0; i < root->Count(); ++i) inTree = inTree || u->Other == root->Get(i);
            // The name is read only when the check fails; Other is then the root or one of its
            // children, so it is not null.
            EXPECT_FALSE(inTree) << u->Other->GetName().toStdString();
            if (older) {
                EXPECT_EQ(u->Other, nullptr);
            } else {
                ASSERT_NE(u->Other, nullptr);
                EXPECT_EQ(u->Other->GetName().toStdString(), "X");
                EXPECT_NE(u->Other, x);
                // A copy outside the tree has to be freed here. If the check above failed, Other
                // belongs to the loaded tree, and deleting it here would free it twice.
                if (!inTree) delete u->Other;  // a copy that belongs to no one
            }
        }
}

// Whatever IDs the tree's elements hold before a save, even one equal to
// the mark the save's walk picks, every element is written and each entity
// lists its own children. The marks of the entities below cover every mark
// a walk can pick, so one of them always meets it.
TEST_F(ModelFiles, EveryChildIsWrittenWhateverItsIdHeldBefore)
{
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        constexpr int kMarks = 32000;
        TOwnerEntity tree;
        tree.SetName(QStringLiteral("root"));
        // Entity and leaf both carry the number m as their name, so each pair can be recognised
        // after loading. The IDs set below run from -3 to -32000.
        for (int m = 3; m <= kMarks; ++m) {
            auto* e = new TNameEntity();
            e->SetName(QString::number(m));
            auto* leaf = new TNameElement();
            leaf->SetName(QString::number(m));
            e->AddElement(leaf);
            tree.AddElement(e);
            // Set after the elements are added, so that these are the values the save meets and
            // not ones left by building the tree.
            e->ID = -m;
            // A saver that believed this number would take each leaf as already written in record
            // 0, and all the entities would then list the same child.
            leaf->ID = 0;  // as if the first record of an earlier file
        }
        const QString path = Path(older ? "marks.tpf" : "marks.kvr");
        if (older)
            SaveElementFileOlder(&tree, path);
        else
            SaveElementFile(&tree, path);

        std::unique_ptr<TElement> loaded(LoadElementFile(path));
        auto* root = dynamic_cast<TOwnerEntity*>(loaded.get());
        ASSERT_NE(root, nullptr);
        // m runs from 3 to 32000 inclusive, which makes 32000 - 3 + 1 = 31998 entities.
        ASSERT_EQ(root->Count(), kMarks - 2);
        int wrong = 0;
        for (int i = 0; i < root->Count(); ++i) {
            auto* e = dynamic_cast<TEntity*>(root->Get(i));
            ASSERT_NE(e, nullptr);
            // A count of 1 alone is not enough: entity 5 with the leaf of entity 3 also has one
            // child, and only the names show the mix-up.
            if (e->Count() != 1 || e->Get(0)->GetName() != e->GetName()) {
                ADD_FAILURE() << "entity " << e->GetName().toStdString() << " has " << e->Count()
                              << " children";
                // Stops after the sixth wrong entity, since a general failure would otherwise
                // print tens of thousands of messages. Only the loop over the children ends; the
                // other format is still tested.
                if (++wrong > 5) break;
            }
        }
    }
}

TEST_F(ModelFiles, TheEndMarkerIsWrittenAndDroppedOnLoading)
{
    TNameEntity root;
    root.SetName(QStringLiteral("R"));
    TSave save;
    save.SetInput(&root);
    save.FileName = Path("g.kvr");
    save.DoIt();
    const QByteArray bytes = Bytes(Path("g.kvr"));
    EXPECT_TRUE(bytes.contains(Str("TYouShallNotPass")));
    // class index 1, element number 1, no properties, no children, end.
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0201"
                                                   "0201"
                                                   "0100"
                                                   "0200"
                                                   "00")));
    // The marker is the last record at the top level, so the loader must take the element before
    // it as the root. A marker that was not dropped would show here as a wrong name and class.
    std::unique_ptr<TElement> loaded(LoadElementFile(Path("g.kvr")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), QStringLiteral("R"));
    EXPECT_EQ(loaded->ClassName(), QStringLiteral("TNameEntity"));
}

TEST_F(ModelFiles, AFailedSaveLeavesThePreviousFileAlone)
{
    const QString path = Path("keep.kvr");
    Write(path, "previous model");
    TOwnerEntity root;
    auto* bad = new TStreamProbe();
    // The root can be read and only its child throws, so the failure comes from within the tree.
    bad->FailOnSave = true;
    root.AddElement(bad);
    EXPECT_THROW(SaveElementFile(&root, path), std::exception);
    EXPECT_EQ(Bytes(path), QByteArray("previous model"));
    // The whole directory is listed, so a partly written or temporary file left by the failed save
    // would be found too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("keep.kvr")});
    // A reference that cannot be read is written as no element.
    bad->FailOnSave = false;
    bad->FailRef = true;
    SaveElementFile(&root, path);
    // The previous content is gone, so this save went through although the getter threw.
    EXPECT_NE(Bytes(path), QByteArray("previous model"));
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    ASSERT_NE(loaded, nullptr);
}

// A symbolic link planted at the model file's name does not carry the
// model to the link's target: the save is refused and the target kept.
TEST_F(ModelFiles, ASaveNeverWritesThroughASymbolicLink)
{
    const QString target = Path("elsewhere.kvr");
    const QString path = Path("model.kvr");
    Write(target, "someone else's file");
    // Without a real link the rest of the test would check an ordinary save, so it stops here when
    // the link cannot be made.
    ASSERT_TRUE(QFile::link(target, path));
    TOwnerEntity root;
    root.SetName(QStringLiteral("R"));
    EXPECT_THROW(SaveElementFile(&root, path), std::exception);
    EXPECT_EQ(Bytes(target), QByteArray("someone else's file"));
    // A save that put a new file in place of the link would spare the target but lose the link;
    // this line rules that out.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(ModelFiles, PropertiesThatChangedSinceTheFileLoadWithMessages)
{
    // A file written when TStreamProbe had other property kinds and one more
    // property, and named a class that no longer exists.
    const QByteArray file = Craft([](TTaggedWriter& w) {
        w.WriteInteger(-1);
        w.WriteString(QStringLiteral("TStreamProbe"));
        w.WriteInteger(0);
        w.WriteListBegin();
        // Names and kinds as the old class had them; the position in the list is the number used
        // in the element record below. Ratio and RATIO differ only in case and lead to the same
        // property of the running class.
        const std::pair<const char*, int> props[] = {{"Name", 10}, {"Text", 1}, {"Number", 10}, {"Gone", 1},
            {"Ratio", 7}, {"Letter", 10}, {"Kind", 4}, {"Flag", 5}, {"RATIO", 5}};
        for (auto [n, k] : props) {
            w.WriteString(QString::fromLatin1(n));
            w.WriteInteger(k);
        }
        w.WriteListEnd();
        w.WriteInteger(0);  // element record
        w.WriteInteger(0);
        w.WriteListBegin();
        // Each line is one stored property: its position in the list above, then a value in the
        // form its old kind had.
        w.WriteInteger(0), w.WriteString(QStringLiteral("p"));
        w.WriteInteger(1), w.WriteInteger(42);
        w.WriteInteger(2), w.WriteString(QStringLiteral("12"));
        // The running class has no such property, but its value must still be read and dropped, or
        // the reader would take it for the next property's number.
        w.WriteInteger(3), w.WriteInteger(5);
        w.WriteInteger(4), w.WriteInteger(-1);
        w.WriteInteger(5), w.WriteString(QString());
        w.WriteInteger(6), w.WriteFloat(3.0);
        w.WriteInteger(7), w.WriteString(QStringLiteral("abc"));
        w.WriteInteger(8), w.WriteString(QStringLiteral("2,5"));
        w.WriteListEnd();
        w.WriteInteger(0);
    });
    Write(Path("old.kvr"), file);
    std::unique_ptr<TElement> loaded(LoadElementFile(Path("old.kvr")));
    auto* p = dynamic_cast<TStreamProbe*>(loaded.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), QStringLiteral("p"));
    EXPECT_EQ(p->Text, QStringLiteral("42"));
    EXPECT_EQ(p->Number, 12);
    EXPECT_EQ(p->Letter, QChar(u'-'));  // an empty text becomes "-"
    EXPECT_EQ(p->Kind, tkUnknown);      // a float cannot become an enumeration
    EXPECT_FALSE(p->Flag);              // "abc" is no integer: 0
    // Ratio itself was refused because its old kind was an element reference, so this value comes
    // from RATIO, whose text with a decimal comma was converted. The constructor's 1.5 would mean
    // that neither had been taken.
    EXPECT_EQ(p->Ratio, 2.5);
    // Kinds that can be converted are reported as "type conv." with both names, the others as
    // "type error" with the number of the stored kind. Only presence is checked, so neither the
    // order nor further messages matter.
    const QStringList expected = {
        QStringLiteral("TStreamProbe property \"Text\" type conv.: tkInteger to tkUString"),
        QStringLiteral("TStreamProbe property \"Number\" type conv.: tkLString to tkInteger"),
        QStringLiteral("TStreamProbe lost property: Gone"),
        QStringLiteral("TStreamProbe property \"Ratio\" type error: 7"),
        QStringLiteral("TStreamProbe property \"Letter\" type conv.: tkLString to tkWChar"),
        QStringLiteral("TStreamProbe property \"Kind\" type error: 4"),
        QStringLiteral("TStreamProbe property \"Flag\" type conv.: tkString to tkEnumeration"),
        QStringLiteral("TStreamProbe property \"RATIO\" type conv.: tkString to tkFloat"),
    };
    const QStringList got = Protocol();
    for (const QString& m : expected)
        EXPECT_TRUE(got.contains(m)) << m.toStdString() << "\n" << got.join('\n').toStdString();
}

TEST_F(ModelFiles, UnknownClassesLoadAsOwnerEntitiesWithNameAndChildren)
{
    const QByteArray file = Craft([](TTaggedWriter& w) {
        // The child's class and element come first: a parent lists its children by element number,
        // and such a number must belong to an element already read.
        w.WriteInteger(-1), w.WriteString(QStringLiteral("TNameElement")), w.WriteInteger(0);
        w.WriteListBegin(), w.WriteString(QStringLiteral("Name")), w.WriteInteger(10), w.WriteListEnd();
        w.WriteInteger(0), w.WriteInteger(0), w.WriteListBegin(), w.WriteInteger(0),
            w.WriteString(QStringLiteral("leaf")), w.WriteListEnd(), w.WriteInteger(0);
        w.WriteInteger(-1), w.WriteString(QStringLiteral("TVanished")), w.WriteInteger(1);
        w.WriteListBegin(), w.WriteString(QStringLiteral("Name")), w.WriteInteger(10);
        w.WriteString(QStringLiteral("Colour")), w.WriteInteger(1), w.WriteListEnd();
        w.WriteInteger(1), w.WriteInteger(1), w.WriteListBegin(), w.WriteInteger(0),
            w.WriteString(QStringLiteral("old")), w.WriteInteger(1), w.WriteInteger(3), w.WriteListEnd();
        // The number of children, then a list of their element numbers: one child, element 0,
        // which is the leaf above.
        w.WriteInteger(1), w.WriteListBegin(), w.WriteInteger(0), w.WriteListEnd();
    });
    Write(Path("unknown.kvr"), file);
    std::unique_ptr<TElement> loaded(LoadElementFile(Path("unknown.kvr")));
    auto* root = dynamic_cast<TOwnerEntity*>(loaded.get());
    ASSERT_NE(root, nullptr);
    // The class name in the file is not kept by the element; it appears only in the messages.
    EXPECT_EQ(root->ClassName(), QStringLiteral("TOwnerEntity"));
    EXPECT_EQ(root->GetName(), QStringLiteral("old"));
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(root->Get(0)->GetName(), QStringLiteral("leaf"));
    const QStringList got = Protocol();
    EXPECT_TRUE(got.contains(QStringLiteral("TVanished - Unknown class !")));
    EXPECT_TRUE(got.contains(QStringLiteral("TVanished ? lost property: Colour")));
}

TEST_F(ModelFiles, TheOlderFormatRoundTrips)
{
    TNameEntity a;
    a.SetName(QStringLiteral("A"));
    TSaver saver;
    saver.SetName(Path("a.tpf"));
    saver.SetInput(&a);
    saver.DoIt();
    // There is no head with comments and no table of property names here: after the signature and
    // the class name come the values in the order the class writes them.
    EXPECT_EQ(Bytes(Path("a.tpf")),
        "TPF0" + QByteArray(1, char(vaList)) + Str("TNameEntity")
            + QByteArray::fromHex("0200"
                                  "0100")
            + Str("A") + QByteArray(1, char(vaNull)));

    TOwnerEntity root;
    root.SetName(QStringLiteral("kořen"));
    auto* x = new TNameElement();
    x->SetName(QStringLiteral("x"));
    auto* shared = new TOwnerEntity();
    shared->SetName(QStringLiteral("s"));
    auto* mid = new TNameEntity();
    // The element s is met first as a child of mid and again as the root's third child. The second
    // time it must be written as a reference to the first, or the loaded tree would hold two of
    // them.
    mid->AddElement(shared);
    root.AddElement(x);
    root.AddElement(mid);
    root.AddElement(shared);
    // The same tool is used again: a new name and input are enough for a second file.
    saver.SetName(Path("tree.tpf"));
    saver.SetInput(&root);
    saver.DoIt();
    std::unique_ptr<TElement> loaded(LoadElementFile(Path("tree.tpf")));  // TLoad hands it to TLoader
    auto* r = dynamic_cast<TOwnerEntity*>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), QString::fromUtf8("kořen"));
    ASSERT_EQ(r->Count(), 3);
    EXPECT_EQ(r->Get(0)->GetName(), QStringLiteral("x"));
    auto* m = dynamic_cast<TNameEntity*>(r->Get(1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Get(0), r->Get(2));
    EXPECT_EQ(r->Get(2)->GetName(), QStringLiteral("s"));
}

TEST_F(ModelFiles, ScriptsReachTheToolsByName)
{
    EXPECT_EQ(GetKavraClass(QStringLiteral("TSave")), &TSave::StaticClass());
    // Written in lower case to check that the lookup of class names ignores case.
    EXPECT_EQ(GetKavraClass(QStringLiteral("tload")), &TLoad::StaticClass());
    EXPECT_EQ(GetKavraClass(QStringLiteral("TSaver")), &TSaver::StaticClass());
    EXPECT_EQ(GetKavraClass(QStringLiteral("TLoader")), &TLoader::StaticClass());
    TStringEntity s;
    s.SetName(QStringLiteral("hodnota"));
    s.SetValue(QStringLiteral("smrk"));
    // Created under the name without the leading T and then used only through TTool, so the test
    // needs nothing of the concrete class.
    std::unique_ptr<TElement> save(CreateRegisteredElement(QStringLiteral("Save")));
    auto* saveTool = dynamic_cast<TTool*>(save.get());
    ASSERT_NE(saveTool, nullptr);
    // Property 0 is the file name in both tools, so a caller can set it without knowing the class.
    saveTool->SetPropertyNumber(0, Path("s.kvr"));
    saveTool->SetInput(&s);
    saveTool->DoIt();
    std::unique_ptr<TElement> load(CreateRegisteredElement(QStringLiteral("Load")));
    auto* loadTool = dynamic_cast<TTool*>(load.get());
    loadTool->SetPropertyNumber(0, Path("s.kvr"));
    loadTool->DoIt();
    // No ContainerEntity was set, so the root belongs to the caller and not to the tool, and has
    // to be freed here.
    std::unique_ptr<TElement> out(loadTool->Output());
    auto* v = dynamic_cast<TStringEntity*>(out.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Value(), QStringLiteral("smrk"));
    EXPECT_EQ(v->GetName(), QStringLiteral("hodnota"));
}
