// Notes and point elements: the note's one link per child and its field
// children, the copy, the model file, and the media tools over folders of
// the test's own, the project's data folder given by a main tool of the
// test.
#include "gis/notes/notes.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "gis/notes/registration.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A main tool whose project data folder is the test's.
class TDataFolderMainTool : public TOldMainTool {
public:
    // The folder is returned exactly as the test sets it, here without a trailing slash, so the
    // separator before "img" or "audio" has to come from the code under test.
    QString GetProjectDataDirectoryEx() const override { return dataFolder; }
    QString dataFolder;
};

// Makes the missing folders first, because QFile does not create them. ASSERT_TRUE needs a void
// function and returns from this helper only: when the file cannot be opened, the failure is
// recorded but the calling test runs on.
void WriteFile(const QString& file, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A file that cannot be opened reads as "<missing>", so a comparison with the wanted content fails
// with a clear text and an absent file differs from an empty one.
QByteArray ReadFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The list is made with new and has no owner yet; the note that takes it through SetImages or
// SetAudios frees it. With no files it is a named list without entries, which the note counts as
// no media.
TStringListElement* List(const QString& name, const QStringList& files)
{
    auto* list = new TStringListElement();
    list->SetName(name);
    for (const QString& f : files) list->SetNextName(f);
    return list;
}

// Gives each test a fresh temporary folder and a world whose main tool names "data" below that
// folder as the project's data folder. A test that needs media builds them with NoteWithMedia,
// runs a tool on the note and then looks at the files on disk.
class NoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so these calls repeat; RegisterNoteClasses returns at once
        // from its second call on. The registered names are what a model file and a script's
        // CREATE are resolved by.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterNoteClasses();
        ASSERT_TRUE(dir.isValid());
        // The trailing slash lets the tests append file and folder names directly.
        root = dir.path() + QLatin1Char('/');
        main = new TDataFolderMainTool();
        // The folder is only named here, not made, so a test can check that a tool has left no
        // "data/img" behind.
        main->dataFolder = root + QStringLiteral("data");
        world = main->CreateWorld();
    }
    void TearDown() override
    {
        // Pending messages are handled before the world is deleted, so that none is left to run
        // after it is gone.
        ProcessPendingMessages();
        delete world;
    }
    // A note with the picture and sound files given, each file present in
    // the media root `from` unless listed in `missing`.
    Tgis_Note* NoteWithMedia(const QString& from, const QStringList& images, const QStringList& audios,
        const QStringList& missing = {})
    {
        auto* note = new Tgis_Note();
        // The fixture owns the note, not the caller. A further call frees the note of the call
        // before, so a pointer from an earlier call must not be used any more.
        owned.reset(note);
        note->SetImages(List(QStringLiteral("IMG"), images));
        note->SetAudios(List(QStringLiteral("AUD"), audios));
        // The content repeats the kind and the name, for example "img a.jpg", so a file copied
        // from the wrong subfolder or under a wrong name shows up when it is read back.
        for (const QString& f : images)
            if (!missing.contains(f)) WriteFile(from + "img/" + f, "img " + f.toUtf8());
        for (const QString& f : audios)
            if (!missing.contains(f)) WriteFile(from + "audio/" + f, "aud " + f.toUtf8());
        return note;
    }

    // Declared first and therefore destroyed last: the folder with all its files is removed after
    // the owned note is freed.
    QTemporaryDir dir;
    QString root;
    TDataFolderMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    // Freed with the fixture, which gtest destroys after TearDown, so the note outlives the world.
    std::unique_ptr<Tgis_Note> owned;
};

TEST_F(NoteTest, AChildIsLinkedOnceAndAFieldListReplacesTheFormerOne)
{
    Tgis_Note note;
    // The same element is added twice; the second call must find it among the children and leave
    // the count at 1.
    auto* text = new TStringElement();
    note.AddElement(text);
    note.AddElement(text);
    EXPECT_EQ(note.Count(), 1);

    TStringListElement* images = List("IMG", {"a.jpg"});
    note.SetImages(images);
    note.SetImages(images);  // the list it holds: still the one image child
    EXPECT_EQ(note.Images(), images);
    // Counted by class, because the text element is a child as well and a plain Count() would give
    // 2.
    EXPECT_EQ(note.GetClassCount(&TStringListElement::StaticClass()), 1);

    // A new list frees the former one, which is no longer a child.
    const quint32 former = ElementHandle(images);
    // The handle was taken while the list was alive. Looking it up afterwards shows whether the
    // list was freed, without reading through the dead pointer.
    note.SetImages(List("IMG", {"b.jpg"}));
    EXPECT_EQ(ElementFromHandle(former), nullptr);
    EXPECT_EQ(note.GetClassCount(&TStringListElement::StaticClass()), 1);
    EXPECT_EQ(note.Images()->GetNameAtIndex(0), "b.jpg");

    // A list freed behind the note's back is no longer its list.
    note.FreeElement(note.Images());
    // The note remembers its lists by handle, so a list freed elsewhere resolves to null instead
    // of leaving a dangling pointer.
    EXPECT_EQ(note.Images(), nullptr);
    EXPECT_TRUE(note.NoImages());
}

// Follows the lists from missing over empty to filled, and checks that CheckImages creates a list
// only in the first of these states.
TEST_F(NoteTest, CheckMakesEmptyListsOnlyWhenMissing)
{
    Tgis_Note note;
    EXPECT_TRUE(note.NoImages());
    EXPECT_TRUE(note.NoAudios());
    EXPECT_TRUE(note.CheckImages());
    EXPECT_TRUE(note.CheckAudios());
    ASSERT_NE(note.Images(), nullptr);
    ASSERT_NE(note.Audios(), nullptr);
    EXPECT_EQ(note.Images()->GetName(), "IMG");
    EXPECT_EQ(note.Audios()->GetName(), "AUD");
    EXPECT_TRUE(note.NoImages());  // empty counts as none
    TStringListElement* images = note.Images();
    images->SetNextName("a.jpg");
    // On a filled list the check must hand back the same object with its entry. The count of 2 at
    // the end, one list of each kind, shows that the repeated call has linked nothing more.
    EXPECT_TRUE(note.CheckImages());
    EXPECT_EQ(note.Images(), images);
    EXPECT_FALSE(note.NoImages());
    EXPECT_TRUE(note.NoAudios());
    EXPECT_EQ(note.Count(), 2);
}

TEST_F(NoteTest, PropertiesAreTheFirstPropertyChildAndAreExchanged)
{
    Tgis_Note note;
    EXPECT_TRUE(note.NoProperties());
    auto* first = new TDynamicProperties();
    // A child of another class goes in first, so the properties have to be found by class and not
    // by position.
    note.AddElement(new TStringElement());
    note.AddElement(first);
    note.AddElement(new TDynamicProperties());
    EXPECT_EQ(note.Properties(), first);
    EXPECT_FALSE(note.NoProperties());
    // Setting the properties the note already uses must neither free them nor link them again: the
    // string and the two property children still make 3.
    note.SetProperties(first);
    EXPECT_EQ(note.Count(), 3);

    auto* other = new TDynamicProperties();
    const quint32 former = ElementHandle(first);
    // One child is freed and one is added, so the count is 3 - 1 + 1 = 3: the string, the second
    // property child and the new one.
    note.SetProperties(other);
    EXPECT_EQ(ElementFromHandle(former), nullptr);
    EXPECT_EQ(note.Count(), 3);
    // The new one is the field, though another property child comes first.
    EXPECT_EQ(note.Properties(), other);
}

// Copies a note in three states and compares each field. The copy must have its own lists and
// properties, since it and the original are freed separately.
TEST_F(NoteTest, SelfCopyCarriesTheNoteButNoEmptyList)
{
    struct Case {
        const char* what;
        QStringList images, audios;
        bool withProperties;
    };
    const Case cases[] = {
        {"empty image list, no properties", {}, {"z.wav"}, false},
        {"both lists and properties", {"a.jpg", "b.jpg"}, {"z.wav"}, true},
        {"no lists at all", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tgis_Note note;
        note.SetName("pozn");
        note.Symbol = 12;
        note.Text = "u cesty";
        note.SetUUID("{A}");
        note.SetX(-700100.5);
        note.SetY(-1100200.25);
        // The image list is set even when it is empty, while the sound list is left out when the
        // case names no sounds. Thus both an empty and a missing list are covered, and the copy
        // must have no list for either.
        note.SetImages(List("IMG", c.images));
        if (!c.audios.isEmpty()) note.SetAudios(List("AUD", c.audios));
        if (c.withProperties) {
            auto* p = new TDynamicProperties();
            p->AddElement(TStringElement::CreateAll("DRUH", "buk"));
            note.SetProperties(p);
        }
        // The caller owns the copy. The check for no owners below matters for this: an entity
        // holding the copy would free it a second time.
        std::unique_ptr<Tgis_Note> copy(note.MakeSelfCopy());
        EXPECT_EQ(copy->GetName(), "pozn");
        EXPECT_EQ(copy->Symbol, 12);
        EXPECT_EQ(copy->Text, "u cesty");
        EXPECT_EQ(copy->UUID(), "{A}");
        EXPECT_DOUBLE_EQ(copy->X(), -700100.5);
        EXPECT_DOUBLE_EQ(copy->Y(), -1100200.25);
        EXPECT_TRUE(copy->NoOwners());
        // The copy has properties even when the note has none; they are then empty, which the
        // expected count of 0 checks.
        ASSERT_FALSE(copy->NoProperties());
        EXPECT_NE(copy->Properties(), note.Properties());
        EXPECT_EQ(copy->Properties()->Count(), c.withProperties ? 1 : 0);
        if (c.withProperties) {
            EXPECT_EQ(copy->Properties()->GetPropertyStringByName("DRUH"), "buk");
        }
        EXPECT_EQ(copy->Images() == nullptr, c.images.isEmpty());
        EXPECT_EQ(copy->Audios() == nullptr, c.audios.isEmpty());
        if (!c.images.isEmpty()) {
            EXPECT_NE(copy->Images(), note.Images());
            EXPECT_EQ(copy->Images()->CreateStringList().size(), c.images.size());
            // Index 1 exists because the only case with pictures has two, "a.jpg" and "b.jpg"; the
            // second entry also shows that the order was kept.
            EXPECT_EQ(copy->Images()->GetNameAtIndex(1), "b.jpg");
        }
    }
}

TEST_F(NoteTest, ANoteAndAPointElementSurviveTheirModelFile)
{
    auto* layer = new TOwnerEntity();
    // The layer is held from the start, so the note and the point added to it are freed with it,
    // also when an ASSERT leaves the test early.
    std::unique_ptr<TOwnerEntity> hold(layer);
    auto* note = new Tgis_Note();
    // The accented letters check that the text passes through the file without loss; plain ASCII
    // would not show a wrong encoding.
    note->Text = "Text s háčky";
    note->Symbol = 3;
    note->SetUUID("{N1}");
    note->SetTimeStamp(45000.5);
    note->SetX(10);
    note->SetY(20);
    note->SetImages(List("IMG", {"a.jpg"}));
    note->SetAudios(List("AUD", {"z.wav"}));
    auto* p = new TDynamicProperties();
    p->AddElement(TStringElement::CreateAll("DRUH", "buk"));
    note->SetProperties(p);
    layer->AddElement(note);
    auto* point = new Tgis_PointElement();
    // Five different values, so that two fields exchanged on saving or loading would be noticed.
    point->Symbol = 1;
    point->Comment = 2;
    point->Color = 3;
    point->Status = 4;
    point->Group = 5;
    layer->AddElement(point);
    const QString file = root + "note.kvr";
    SaveElementFile(layer, file);

    // The loaded tree belongs to this pointer; the note and the point taken from it below are only
    // borrowed.
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* back = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 2);
    auto* n = dynamic_cast<Tgis_Note*>(back->Get(0));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Text, "Text s háčky");
    EXPECT_EQ(n->Symbol, 3);
    EXPECT_EQ(n->UUID(), "{N1}");
    EXPECT_DOUBLE_EQ(n->TimeStamp(), 45000.5);
    EXPECT_DOUBLE_EQ(n->X(), 10);
    // Asked through the note's own accessors, so this checks that the note knows its lists again
    // and not only that they are among its children.
    ASSERT_NE(n->Images(), nullptr);
    ASSERT_NE(n->Audios(), nullptr);
    EXPECT_EQ(n->Images()->GetNameAtIndex(0), "a.jpg");
    EXPECT_EQ(n->Audios()->GetNameAtIndex(0), "z.wav");
    EXPECT_EQ(n->Count(), 3);  // the lists and the properties, each once
    ASSERT_FALSE(n->NoProperties());
    EXPECT_EQ(n->Properties()->GetPropertyStringByName("DRUH"), "buk");
    auto* pt = dynamic_cast<Tgis_PointElement*>(back->Get(1));
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(
        QList<int>({pt->Symbol, pt->Comment, pt->Color, pt->Status, pt->Group}), QList<int>({1, 2, 3, 4, 5}));
}

TEST_F(NoteTest, TransferCopiesTheMediaBetweenRoots)
{
    const QString data = root + "data/";
    const QString other = root + "jinde/";
    struct Case {
        const char* what;
        QString from, to;
        QString source, target;  // the roots the files are expected in
    };
    // The roots are written without a slash ("cil"), with one ("jinde/") and with two ("jinde//"),
    // and the automatic root in lower and upper case. The expected roots in the last two columns
    // have exactly one slash.
    const Case cases[] = {
        {"explicit roots", other, root + "cil", other, root + "cil/"},
        {"from the project's data folder", "auto", other, data, other},
        {"into the project's data folder", other + "/", "AUTO", other, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The roots change roles between the cases: "jinde" is the source of the first and the
        // target of the second. Without clearing the target, the "img/a.jpg" written there as a
        // source would pass for a copied file. Clearing comes before NoteWithMedia, which writes
        // the new source files.
        QDir(c.target).removeRecursively();
        // The note names "b.jpg", but the file is not written, so the transfer meets a missing
        // source between two files it has to copy.
        Tgis_Note* note = NoteWithMedia(c.source, {"a.jpg", "b.jpg"}, {"z.wav"}, {"b.jpg"});
        Tgis_NoteTransfer tool;
        tool.FromDirectory = c.from;
        tool.ToDirectory = c.to;
        tool.SetInput(note);
        tool.DoIt();
        EXPECT_EQ(tool.Error, 0);
        EXPECT_EQ(ReadFile(c.target + "img/a.jpg"), "img a.jpg");
        EXPECT_FALSE(QFile::exists(c.target + "img/b.jpg"));  // missing at the source: skipped
        EXPECT_EQ(ReadFile(c.target + "audio/z.wav"), "aud z.wav");
        EXPECT_EQ(ReadFile(c.source + "img/a.jpg"), "img a.jpg");  // a copy
    }
}

TEST_F(NoteTest, TransferAndDeletionReportWhatTheyCannotDo)
{
    // Declared outside the loop, so it outlives the tools that take it as input.
    Tgis_PointElement point;
    struct Case {
        const char* what;
        TElement* input;
        QString from, to;
        int transferError, killError;
    };
    Tgis_Note* note = NoteWithMedia(root + "src/", {"a.jpg"}, {});
    // The first two cases have usable roots, so the errors 1 and 2 can only come from the input.
    // The last two give a real note: the transfer ends with 3, while the deletion takes no roots
    // and ends with 0, although the data folder has no such file.
    const Case cases[] = {
        {"no input", nullptr, root + "src", root + "dst", 1, 1},
        {"not a note", &point, root + "src", root + "dst", 2, 2},
        {"both roots empty", note, "", "", 3, 0},
        {"both roots automatic", note, "Auto", "", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tgis_NoteTransfer transfer;
        transfer.FromDirectory = c.from;
        transfer.ToDirectory = c.to;
        transfer.SetInput(c.input);
        transfer.DoIt();
        EXPECT_EQ(transfer.Error, c.transferError);
        Tgis_NoteKillData kill;
        kill.SetInput(c.input);
        kill.DoIt();
        EXPECT_EQ(kill.Error, c.killError);
    }
    // A refused transfer must not have made its target folder, nor a media folder in the project's
    // data.
    EXPECT_FALSE(QFile::exists(root + "dst"));
    EXPECT_FALSE(QFile::exists(root + "data/img"));
}

TEST_F(NoteTest, DeletionRemovesTheMediaFromTheDataFolderAndKeepsTheLists)
{
    const QString data = root + "data/";
    Tgis_Note* note = NoteWithMedia(data, {"a.jpg", "gone.jpg"}, {"z.wav"}, {"gone.jpg"});
    // A file the note does not name. It must survive, because the deletion goes by the note's
    // lists and not by what lies in the folder.
    WriteFile(data + "img/jiny.jpg", "other");
    Tgis_NoteKillData kill;
    kill.SetInput(note);
    kill.DoIt();
    EXPECT_EQ(kill.Error, 0);
    EXPECT_FALSE(QFile::exists(data + "img/a.jpg"));
    EXPECT_FALSE(QFile::exists(data + "audio/z.wav"));
    EXPECT_TRUE(QFile::exists(data + "img/jiny.jpg"));
    // Both picture names are still listed, the one whose file never existed included.
    EXPECT_EQ(note->Images()->Count(), 2);
    EXPECT_EQ(note->Audios()->Count(), 1);
    // Again, with every file gone: nothing to do, no error.
    kill.DoIt();
    EXPECT_EQ(kill.Error, 0);
}

// A note read from another device names its media; a name that is not a
// plain file name must not reach files outside the media folders.
TEST_F(NoteTest, MediaNamesThatLeaveTheMediaFolderAreNotTouched)
{
    const QString data = root + "data/";
    WriteFile(data + "keep.txt", "keep");
    WriteFile(root + "outside.txt", "outside");
    WriteFile(data + "img/a.jpg", "img a.jpg");
    auto* note = new Tgis_Note();
    owned.reset(note);
    // Seen from "data/img/", the first name leads to "data/keep.txt" and the second to
    // "outside.txt" in the test's folder; the third is an absolute path to that same file. Only
    // "a.jpg" is a plain file name.
    note->SetImages(List("IMG", {"../keep.txt", "../../outside.txt", root + "outside.txt", "a.jpg"}));
    // The backslash separates folders on Windows and is an ordinary character elsewhere; the
    // expected result is the same on both.
    note->SetAudios(List("AUD", {"..\\keep.txt"}));

    Tgis_NoteTransfer transfer;
    transfer.FromDirectory = "auto";
    transfer.ToDirectory = root + "dst";
    transfer.SetInput(note);
    transfer.DoIt();
    EXPECT_EQ(transfer.Error, 0);
    EXPECT_EQ(ReadFile(root + "dst/img/a.jpg"), "img a.jpg");
    // The target has no "audio" folder, because the only sound name is passed over and nothing is
    // left to copy there.
    EXPECT_EQ(QDir(root + "dst").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"img"}));
    EXPECT_EQ(QDir(root + "dst/img").entryList(QDir::Files), QStringList({"a.jpg"}));

    Tgis_NoteKillData kill;
    kill.SetInput(note);
    kill.DoIt();
    EXPECT_EQ(kill.Error, 0);
    EXPECT_EQ(ReadFile(data + "keep.txt"), "keep");
    EXPECT_EQ(ReadFile(root + "outside.txt"), "outside");
    EXPECT_FALSE(QFile::exists(data + "img/a.jpg"));
}

// A note as a script builds it: its symbol, its picture list made on
// demand, a media file copied to another root, and the error of a
// transfer that has no root of its own.
TEST_F(NoteTest, ScriptsBuildANoteAndCopyItsMedia)
{
    // Each NextValue line appends one result to S, and the last line returns them joined by
    // spaces. CREATE gets the class names without their leading "T". The picture list does not
    // exist until CheckImages makes it, so that line must come before the one that adds a name
    // through N.Images.
    QString script = QStringLiteral("N:Tgis_Note\n"
                                    "N = CREATE(gis_Note, Poznamka)\n"
                                    "N.Symbol = \"7\"\n"
                                    "N.Text = \"na okraji\"\n"
                                    "S:TStringListElement\n"
                                    "S = CREATE(StringListElement, vysledek)\n"
                                    "S.Separator = \" \"\n"
                                    "S.NextValue = N.Name\n"
                                    "S.NextValue = N.Symbol\n"
                                    "S.NextValue = N.Text\n"
                                    "S.NextValue = N.NoImages\n"
                                    "S.NextValue = N.CheckImages\n"
                                    "N.Images.NextName = \"a.txt\"\n"
                                    "S.NextValue = N.Images.Name\n"
                                    "S.NextValue = N.NoImages\n"
                                    "X:Tgis_NoteTransfer\n"
                                    "X = CREATE(gis_NoteTransfer, prenos)\n"
                                    "X.Input = N\n"
                                    "X.FromDirectory = \"%T/src\"\n"
                                    "X.ToDirectory = \"%T/dst\"\n"
                                    "X.DOIT()\n"
                                    "S.NextValue = X.Error\n"
                                    "X.FromDirectory = \"auto\"\n"
                                    "X.ToDirectory = \"\"\n"
                                    "X.DOIT()\n"
                                    "S.NextValue = X.Error\n"
                                    "S.ValuesString");
    // The temporary folder is known only at run time. The path has no trailing slash, which the
    // script's "%T/src" supplies.
    script.replace(QStringLiteral("%T"), dir.path());
    WriteFile(root + "src/img/a.txt", "foto");
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines(script.split(QLatin1Char('\n')));
    cl.DoIt();
    const QStringList lines = cl.ResultLines();
    ASSERT_FALSE(lines.isEmpty());
    // The values in order: name, symbol 7, the text "na okraji" (two words, one value), NoImages
    // True, CheckImages True, the list's name IMG, NoImages False after a name was added, error 0
    // for the copy, and error 3 once "auto" and an empty root both mean the data folder.
    EXPECT_EQ(lines.last(), "Poznamka 7 na okraji True True IMG False 0 3");
    EXPECT_EQ(ReadFile(root + "dst/img/a.txt"), "foto");
}

}  // namespace
