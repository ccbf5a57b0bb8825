// The file, archive and network procedures as scripts call them, with the
// engine messages they post to the main tool, and a small HTTP server of
// the test's own on 127.0.0.1.
#include "gis/fileprocs/fileprocs.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "platform/net/httpserver_test.h"
#include "platform/net/net.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <zip.h>

namespace {

using TMode = TTestHttpServer::TMode;

// A main tool that records the messages reaching it: the number with the
// text a text message carries or the process name of a progress message.
class TRecordingMainTool : public TTechnology {
    KAVRA_CLASS(TRecordingMainTool, TTechnology)
public:
    // Turns each message into "number text" and marks it handled without calling the base class,
    // so the list holds what the tools posted in order of arrival. A start message named "Copy x"
    // with a maximum of 2000 is recorded as "10 Copy x|2000".
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        if (!m) return;
        QString text;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m)) text = t->Text;
        if (auto* p = dynamic_cast<TProgressMessage*>(m)) {
            text = p->ProcessName;
            if (m->Message == tm_StartProgress) text += QStringLiteral("|%1").arg(p->MaxProgress);
            // For these two kinds the number replaces the process name, so the tests look for "12
            // 300000" or "11 300000". Other progress messages keep the name.
            if (m->Message == tm_MaxProgress) text = QString::number(p->MaxProgress);
            if (m->Message == tm_Progress) text = QString::number(p->Progress);
        }
        // The space is written even when the text is empty, which is why the tests look for "13 "
        // with a trailing space.
        messages.append(QStringLiteral("%1 %2").arg(m->Message).arg(text));
        handled = true;
    }
    QStringList messages;
};
KAVRA_IMPLEMENT(TRecordingMainTool, "FileProcsTest")

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so a test can lay out a whole tree just by writing its
    // files.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion leaves only this helper and not the calling test, which goes on and
    // reports further failures.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that is absent apart from one that is empty; the zero-byte copy case
    // relies on that.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lists everything below root, hidden entries included, as relative names with "/" after folders.
// It is sorted because the iterator promises no order, so the expected lists must be in sorted
// order too.
QStringList Tree(const QString& root)
{
    QStringList list;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        list.append(QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : ""));
    }
    list.sort();
    return list;
}

// Repeats the ten digits, so Pattern(12) is "012345678901". Comparing with it catches a wrong
// length as well as misplaced bytes.
QByteArray Pattern(int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i) b.append(char('0' + i % 10));
    return b;
}

class FileProcs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These run before every test of the process and so must bear being repeated. The
        // recording tool is registered here directly and needs the static flag, since each test
        // gets a new fixture object.
        RegisterCoreClasses();
        RegisterCommandLineClasses();
        RegisterFileProcedureClasses();
        static bool done = false;
        if (!done) {
            done = true;
            RegisterKavraClass<TRecordingMainTool>();
        }
        world = new TWorld();
        world->Install();
        mainTool = new TRecordingMainTool();
        world->SetMainTool(mainTool);
        // When an assertion fails here the test body is skipped but TearDown still runs, so the
        // world has to exist by now.
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(server.listening());
    }
    void TearDown() override
    {
        // Events still queued are delivered while the world exists. The world is then uninstalled
        // before it is deleted, so that no installed pointer outlives it.
        QCoreApplication::processEvents();
        SetWorld(nullptr);
        delete world;
    }

    // Runs the script (lines separated by \n) and answers its result lines;
    // "%T" stands for the temporary folder, "%U" for the server's address.
    QStringList run(QString script)
    {
        script.replace(QStringLiteral("%T"), tmp.path());
        // The address put in already ends in a slash, so scripts write "%Udata.kvr" and not
        // "%U/data.kvr".
        script.replace(QStringLiteral("%U"), server.url("/"));
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLines(script.split(QLatin1Char('\n')));
        cl.DoIt();
        return cl.ResultLines();
    }
    // For scripts that must give exactly one result line. Any other count comes back as text such
    // as "<2 lines: a|b>", which fails the comparison and shows the output; an empty result line
    // stays distinct from no line at all.
    QString one(const QString& script)
    {
        const QStringList lines = run(script);
        return lines.size() == 1 ? lines[0]
                                 : QStringLiteral("<%1 lines: %2>").arg(lines.size()).arg(lines.join('|'));
    }
    // The messages the main tool got since the last call.
    QStringList messages()
    {
        // The tools post their messages, so the queue must be drained before the list is read.
        // Tests also call this just to throw away what earlier steps left.
        DrainEngineMessages();
        QStringList m = mainTool->messages;
        mainTool->messages.clear();
        return m;
    }
    QString at(const QString& rel) const { return tmp.filePath(rel); }

    dx::ui::HeadlessUi ui;
    // Refers to ui and must stay declared after it: members are destroyed in reverse order, so the
    // scope ends before the object it points to.
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir tmp;
    TTestHttpServer server;
    TWorld* world = nullptr;
    TRecordingMainTool* mainTool = nullptr;
};

// ---- names and paths --------------------------------------------------------

TEST_F(FileProcs, NamesAndPathsAsScriptsWriteThem)
{
    // The rows fix the path rules. A drive colon ends the folder part like a separator, and a name
    // that starts with a drive or a separator ignores the root. A relative name is cut only at a
    // whole folder, compared without case: "/database/a.kvr" does not lie under "/data", while
    // "c:\Data\Maps\a.kvr" under "C:\DATA" becomes "Maps\a.kvr", keeping its own spelling.
    const struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"ExtractFilePath(\"C:\\Data\\Maps\\a.kvr\")", "C:\\Data\\Maps\\"},
        {"ExtractFileName(\"C:\\Data\\Maps\\a.kvr\")", "a.kvr"},
        {"ExtractFilePath(\"C:a.kvr\")", "C:"},
        {"ExtractFileName(\"/data/maps/a.kvr\")", "a.kvr"},
        {"ExtractFilePath(\"a.kvr\")", ""},
        {"ExtractFileName(\"a.kvr\")", "a.kvr"},
        {"GetAbsoluteFilePath(\"Maps\\a.kvr\", \"C:\\DATA\")", "C:\\DATA\\Maps\\a.kvr"},
        {"GetAbsoluteFilePath(\"maps/a.kvr\", \"/data/\")", "/data/maps/a.kvr"},
        {"GetAbsoluteFilePath(\"D:\\x.kvr\", \"C:\\DATA\")", "D:\\x.kvr"},
        {"GetAbsoluteFilePath(\"\\x.kvr\", \"C:\\DATA\")", "\\x.kvr"},
        {"GetRelativeFilePath(\"c:\\Data\\Maps\\a.kvr\", \"C:\\DATA\")", "Maps\\a.kvr"},
        {"GetRelativeFilePath(\"D:\\Data\\Maps\\a.kvr\", \"C:\\DATA\")", "D:\\Data\\Maps\\a.kvr"},
        {"GetRelativeFilePath(\"Data\\Maps\\a.kvr\", \"C:\\DATA\")", "Data\\Maps\\a.kvr"},
        {"GetRelativeFilePath(\"/Data/Maps/a.kvr\", \"/data\")", "Maps/a.kvr"},
        {"GetRelativeFilePath(\"/database/a.kvr\", \"/data\")", "/database/a.kvr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(one(QString::fromUtf8(c.script)), QString::fromUtf8(c.result)) << c.script;
}

TEST_F(FileProcs, FilesAndFoldersExist)
{
    // Written in mixed case and asked for as "data/map.KVR", so the lookup must find it even on a
    // file system that tells case apart.
    WriteFile(at("Data/Map.kvr"), "x");
    QStringList results;
    for (const char* line :
        {"FileExists(\"%T/data/map.KVR\")", "FileExists(\"%T/Data\")", "FileExists(\"%T/none\")",
            "DirectoryExists(\"%T\\Data\")", "DirectoryExists(\"%T/Data/Map.kvr\")", "DirectoryExists(\"\")"})
        results.append(one(QString::fromUtf8(line)));
    EXPECT_EQ(results, (QStringList {"true", "false", "false", "true", "false", "false"}));
    // FileExists tells the main tool of every file it tests, by its full name.
    const QStringList m = messages();
    // Three messages for six calls: DirectoryExists posts none. The file found is reported as
    // spelled on disk, not as the script wrote it, and a missing file is reported too.
    EXPECT_EQ(m.filter(QRegularExpression("^85 ")),
        (QStringList {"85 " + at("Data/Map.kvr"), "85 " + at("Data"), "85 " + at("none")}));
    EXPECT_EQ(one("ForceDirectories(\"%T/a/b/c\")"), "0");
    EXPECT_TRUE(QFileInfo(at("a/b/c")).isDir());
    EXPECT_EQ(one("ForceDirectories(\"\")"), "1");
    // A path that runs through an existing file cannot become a folder, so this answers "1" like
    // the empty name.
    EXPECT_EQ(one("ForceDirectories(\"%T/Data/Map.kvr/sub\")"), "1");
    EXPECT_EQ(one("DeleteFile(\"%T/DATA/map.kvr\")"), "");
    EXPECT_FALSE(QFile::exists(at("Data/Map.kvr")));
    // A folder is left alone, yet the answer is the same "" as for a deleted file, so the result
    // alone does not tell that something was removed.
    EXPECT_EQ(one("DeleteFile(\"%T/Data\")"), "");
    EXPECT_TRUE(QFileInfo(at("Data")).isDir());
}

// ---- copying and moving files ------------------------------------------------

TEST_F(FileProcs, CopyFileCopiesEveryByteWithEventsAndProgress)
{
    // Progress appears only above a size limit: with 0 given the limit is 1024 bytes, so 1024
    // stays silent and 1025 reports. A given limit replaces it: 2000 bytes under 5000 stay silent,
    // 200000 over 100000 report.
    const struct {
        int size;
        int progressSize;
        bool progress;
    } cases[] = {
        {0, 0, false},
        {1024, 0, false},
        {1025, 0, true},
        {2000, 0, true},
        {2000, 5000, false},
        {200000, 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.progressSize);
        const QByteArray bytes = Pattern(c.size);
        WriteFile(at("src.bin"), bytes);
        // The former target is longer than the empty copy, so old bytes left at the end would
        // show.
        WriteFile(at("dst.bin"), "former, longer than some copies");
        messages();
        EXPECT_EQ(
            one(QStringLiteral("CopyFile(\"%T/src.bin\", \"%T/dst.bin\", {%1})").arg(c.progressSize)), "");
        EXPECT_EQ(ReadFile(at("dst.bin")), bytes);
        const QStringList m = messages();
        ASSERT_FALSE(m.isEmpty());
        // The event for the source comes before any progress message and the one for the target
        // after all of them, so the order is part of what is checked.
        EXPECT_EQ(m.first(), "85 " + at("src.bin"));
        EXPECT_EQ(m.last(), "84 " + at("dst.bin"));
        // Compares in both directions: the start message must be there when progress is due and
        // absent when it is not. Its maximum is the size in bytes.
        EXPECT_EQ(m.contains(QStringLiteral("10 Copy %1|%2").arg(at("src.bin")).arg(c.size)), c.progress)
            << m.join('\n').toStdString();
        if (c.progress) {
            EXPECT_TRUE(m.contains(QStringLiteral("11 %1").arg(c.size)));
            EXPECT_TRUE(m.contains(QStringLiteral("14 ") + at("dst.bin")));
        }
    }
    // After all the copies only the two named files are listed, so no temporary name is left
    // beside them.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), (QStringList {"dst.bin", "src.bin"}));
}

TEST_F(FileProcs, CopyFileFailuresAndMutedEvents)
{
    WriteFile(at("src.txt"), "abc");
    // The tool is used directly because a script shows only the Result, not Error. The same object
    // runs again after failures, so each DoIt must set both afresh: "3" and 3 turn into "" and 0.
    TCopyFile copy;
    copy.FileName = at("none.txt");
    copy.FileName1 = at("dst.txt");
    copy.DoIt();
    EXPECT_EQ(copy.Result, "1");
    EXPECT_EQ(copy.Error, 1);
    copy.FileName = at("src.txt");
    copy.FileName1 = at("no/such/folder/dst.txt");
    copy.DoIt();
    EXPECT_EQ(copy.Result, "3");
    EXPECT_EQ(copy.Error, 3);
    // A copy does not create the missing folders of its target.
    EXPECT_FALSE(QFileInfo::exists(at("no")));
    copy.FileName1 = at("dst.txt");
    copy.DoIt();
    EXPECT_EQ(copy.Result, "");
    EXPECT_EQ(copy.Error, 0);
    // Bit 0 mutes the event before reading, bit 1 the one after writing.
    const struct {
        int mute;
        QStringList numbers;
    } mutes[] = {{0, {"85", "84"}}, {1, {"84"}}, {2, {"85"}}, {3, {}}};
    // The source has three bytes, far below the progress limit, so only the two file events can
    // appear in the list.
    for (const auto& c : mutes) {
        messages();
        copy.MuteFileEvents = c.mute;
        copy.DoIt();
        QStringList numbers;
        for (const QString& m : messages()) numbers.append(m.section(' ', 0, 0));
        EXPECT_EQ(numbers, c.numbers) << c.mute;
    }
}

// A move that did not happen is reported, and leaves both files as they were.
TEST_F(FileProcs, RenameFileReportsAMoveThatFailed)
{
    WriteFile(at("a.txt"), "a");
    WriteFile(at("b.txt"), "b");
    // An existing target is never overwritten and a missing target folder is not created; both
    // answer "2". A missing source answers "1".
    const struct {
        const char* from;
        const char* to;
        const char* result;
    } cases[] = {
        {"a.txt", "b.txt", "2"},
        {"a.txt", "no/such/c.txt", "2"},
        {"none.txt", "c.txt", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Each case runs once through a script and once on the object, where Error can be compared
        // with the Result. Both files must survive both runs.
        EXPECT_EQ(one(QStringLiteral("RenameFile(\"%T/%1\", \"%T/%2\")").arg(c.from, c.to)), c.result);
        TRenameFile rename;
        rename.FileName = at(c.from);
        rename.FileName1 = at(c.to);
        rename.DoIt();
        EXPECT_EQ(rename.Result, c.result);
        EXPECT_EQ(QString::number(rename.Error), c.result);
        EXPECT_EQ(ReadFile(at("a.txt")), "a");
        EXPECT_EQ(ReadFile(at("b.txt")), "b");
    }
    EXPECT_EQ(one("RenameFile(\"%T/A.TXT\", \"%T/c.txt\")"), "");
    EXPECT_FALSE(QFile::exists(at("a.txt")));
    EXPECT_EQ(ReadFile(at("c.txt")), "a");
}

// ---- copying folders ---------------------------------------------------------

TEST_F(FileProcs, CopyDirectoryCopiesTheTreeUnderItsNameOrItsContents)
{
    WriteFile(at("src/b/one.txt"), "1");
    WriteFile(at("src/b/sub/two.txt"), "22");
    QDir().mkpath(at("src/b/empty"));
    QDir().mkpath(at("x"));
    QDir().mkpath(at("y"));
    // Without a separator at the end the folder itself is copied, giving x/b. With one, as in the
    // copy to y below, only its contents are. The target folder must exist already, otherwise the
    // answer is "2" and it is not made.
    EXPECT_EQ(one("CopyDirectory(\"%T\\src\\b\", \"%T\\x\")"), "0");
    EXPECT_EQ(Tree(at("x")), (QStringList {"b/", "b/empty/", "b/one.txt", "b/sub/", "b/sub/two.txt"}));
    EXPECT_EQ(ReadFile(at("x/b/sub/two.txt")), "22");
    const QStringList m = messages();
    // The start text shows the names as the script wrote them, with "/" added to the target. The
    // maximum begins at 0 and is set later: the 4 matches the entries below b, namely empty,
    // one.txt, sub and sub/two.txt.
    EXPECT_TRUE(m.contains(
        QStringLiteral("10 copy Dir %1 to %2|0").arg(tmp.path() + "\\src\\b", tmp.path() + "\\x/")))
        << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("12 4"));
    EXPECT_TRUE(m.contains("11 4"));
    EXPECT_TRUE(m.contains("84 " + at("x/b/sub/two.txt")));
    EXPECT_EQ(one("CopyDirectory(\"%T/src/b/\", \"%T/y\")"), "0");
    EXPECT_EQ(Tree(at("y")), (QStringList {"empty/", "one.txt", "sub/", "sub/two.txt"}));
    EXPECT_EQ(one("CopyDirectory(\"%T/none\", \"%T/y\")"), "1");
    EXPECT_EQ(one("CopyDirectory(\"%T/src\", \"%T/none\")"), "2");
    EXPECT_FALSE(QFileInfo::exists(at("none")));
    // Into itself: the tree as it was before the copy, once.
    EXPECT_EQ(one("CopyDirectory(\"%T/src/b\", \"%T/src/b\")"), "0");
    EXPECT_EQ(Tree(at("src/b/b")), (QStringList {"empty/", "one.txt", "sub/", "sub/two.txt"}));
}

// A tree copy that could not copy a file does not report success.
TEST_F(FileProcs, CopyDirectoryReportsALostFile)
{
    WriteFile(at("src/a.txt"), "a");
    WriteFile(at("src/b.txt"), "b");
    QDir().mkpath(at("x/src/a.txt"));  // a folder where the copy of a file must go
    // One file that cannot be written does not stop the copy: b.txt still arrives, and the
    // protocol line gives the number lost, here 1.
    EXPECT_EQ(one("CopyDirectory(\"%T/src\", \"%T/x\")"), "3");
    EXPECT_EQ(ReadFile(at("x/src/b.txt")), "b");
    EXPECT_TRUE(messages().filter(QRegularExpression("^8 Kopie složky .* není úplná: 1 ")).size() == 1);
}

// ---- archives ----------------------------------------------------------------

TEST_F(FileProcs, ZipAndUnzipWithTheirResultsAndProgress)
{
    WriteFile(at("src/a.txt"), Pattern(5000));
    WriteFile(at("src/d/b.txt"), "bb");
    QDir().mkpath(at("dst"));
    // A new archive answers "2", an archive replaced "1".
    EXPECT_EQ(one("ZipDirectory(\"%T/out.zip\", \"%T/src\")"), "2");
    EXPECT_EQ(one("ZipDirectory(\"%T/out.zip\", \"%T/src\")"), "1");
    const QStringList packed = messages();
    // The maximum is 100 whatever the size of the files. Packing notes the source folder, while
    // unpacking notes the entry names.
    EXPECT_TRUE(packed.contains(QStringLiteral("10 ZIP %1|100").arg(at("out.zip"))))
        << packed.join('\n').toStdString();
    EXPECT_TRUE(packed.contains("14 " + at("src")));
    EXPECT_TRUE(packed.contains("13 "));
    EXPECT_EQ(one("ZipDirectory(\"%T/new.zip\", \"%T/none\")"), "3");
    // The numbers mean different things in each tool: "2" is a new archive from ZipDirectory but a
    // missing archive from Unzip. A missing folder is "3" in both, and it leaves no archive
    // behind.
    EXPECT_EQ(one("Unzip(\"%T/none.zip\", \"%T/dst\")"), "2");
    EXPECT_EQ(one("Unzip(\"%T/out.zip\", \"%T/none\")"), "3");
    EXPECT_EQ(one("Unzip(\"%T/out.zip\", \"%T/dst\")"), "1");
    EXPECT_FALSE(QFile::exists(at("new.zip")));
    EXPECT_EQ(Tree(at("dst")), (QStringList {"a.txt", "d/", "d/b.txt"}));
    EXPECT_EQ(ReadFile(at("dst/a.txt")), Pattern(5000));
    const QStringList unpacked = messages();
    EXPECT_TRUE(unpacked.contains(QStringLiteral("10 UNZIP %1|100").arg(at("out.zip"))));
    EXPECT_TRUE(unpacked.contains("14 a.txt"));
    EXPECT_TRUE(unpacked.contains("14 d/b.txt"));
    EXPECT_TRUE(unpacked.contains("11 100"));
    // Python's zipfile reads what was packed.
    QProcess p;
    // Here testzip gives None when every checksum fits. The name "d/" in the list shows that
    // folders are stored as entries of their own.
    p.start("python3",
        {"-c",
            "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
            "print(z.testzip(), sorted(z.namelist()))",
            at("out.zip")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "None ['a.txt', 'd/', 'd/b.txt']");
}

TEST_F(FileProcs, UnzipRefusesAnArchiveLeavingTheFolder)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(at("evil.zip")).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    // libzip does not copy a buffer source and reads it only in zip_close, so the bytes must live
    // until then. The length 5 leaves out the closing zero.
    static const char kData[] = "pwned";
    for (const char* name : {"fine.txt", "../escaped.txt"})
        ASSERT_GE(zip_file_add(za, name, zip_source_buffer(za, kData, 5, 0), 0), 0);
    ASSERT_EQ(zip_close(za), 0);
    QDir().mkpath(at("box/dst"));
    messages();
    EXPECT_EQ(one("Unzip(\"%T/evil.zip\", \"%T/box/dst\")"), "4");
    // From box/dst the second entry would land in box, so listing box covers both places. The
    // harmless first entry must be absent too: one bad name refuses the whole archive.
    EXPECT_EQ(Tree(at("box")), QStringList {"dst/"});
    const QStringList m = messages();
    EXPECT_EQ(m.filter(QRegularExpression("^8 .*../escaped.txt.*mimo cílovou složku")).size(), 1)
        << m.join('\n').toStdString();
    // The progress is closed even when unpacking fails, so no progress display is left open.
    EXPECT_TRUE(m.contains("13 "));
}

// ---- the network -------------------------------------------------------------

TEST_F(FileProcs, WGetDownloadsWithProgress)
{
    const QByteArray body = Pattern(300000);
    // The same route serves both downloads below: the first asks for no progress and must post
    // none of the messages 10 to 14, the second asks for it.
    server.routes["/data.kvr"] = {200, "OK", "application/octet-stream", body, TMode::Pause, 300};
    EXPECT_EQ(one("WGet(\"%Udata.kvr\", \"%T/Data.kvr\")"), "1");
    EXPECT_EQ(ReadFile(at("Data.kvr")), body);
    EXPECT_TRUE(messages().filter(QRegularExpression("^1[0-4] ")).isEmpty());
    EXPECT_EQ(one("WGet(\"%Udata.kvr\", \"%T/Data.kvr\", {1 = 1})"), "1");
    const QStringList m = messages();
    // The download starts with a maximum of 0, and the length of 300000 follows in a message of
    // its own.
    EXPECT_TRUE(m.contains("10 Download|0")) << m.join('\n').toStdString();
    EXPECT_TRUE(m.contains("12 300000"));
    EXPECT_TRUE(m.contains("11 300000"));
    EXPECT_TRUE(m.contains("14 300000 z 300000 bajtů"));
    EXPECT_TRUE(m.contains("13 "));
}

// A download that fails answers "0", says why in the protocol and leaves
// the former file as it was.
TEST_F(FileProcs, WGetFailureKeepsTheFormerFile)
{
    server.routes["/cut"] = {200, "OK", "text/plain", Pattern(100000), TMode::CutShort};
    server.routes["/stalls"] = {200, "OK", "text/plain", Pattern(4000), TMode::Pause, 3000};
    // Shortened so that the stalled answer fails quickly. The setting belongs to the process and
    // not to the fixture, which is why it is set again after the loop.
    SetNetworkTimeoutMs(400);
    // Three ways to fail: no such route, a body cut short and a pause longer than the timeout. The
    // path also serves as the pattern for the protocol line, which must therefore name what was
    // asked for.
    for (const char* path : {"missing", "cut", "stalls"}) {
        SCOPED_TRACE(path);
        WriteFile(at("Data.kvr"), "former");
        messages();
        EXPECT_EQ(one(QStringLiteral("WGet(\"%U%1\", \"%T/Data.kvr\", {1 = 1})").arg(path)), "0");
        EXPECT_EQ(ReadFile(at("Data.kvr")), "former");
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"Data.kvr"});
        const QStringList m = messages();
        EXPECT_EQ(m.filter(QRegularExpression(QStringLiteral("^8 .*%1").arg(path))).size(), 1)
            << m.join('\n').toStdString();
        EXPECT_TRUE(m.contains("13 "));
    }
    SetNetworkTimeoutMs(0);
}

TEST_F(FileProcs, WGetUsesTheHostsHandlerAlone)
{
    server.routes["/data"] = {200, "OK", "text/plain", "from the server"};
    QStringList asked;
    bool succeed = true;
    // The handler captures local variables by reference and stays installed for the whole process,
    // so the previous one must be put back before the test ends.
    const TDownloadUrlHandler previous
        = SetDownloadUrlHandler([&](const QString& url, QByteArray& content, QString& status) {
              asked.append(url);
              if (!succeed) {
                  status = QStringLiteral("host refused");
                  return false;
              }
              content = "from the host";
              return true;
          });
    EXPECT_EQ(one("WGet(\"%Udata\", \"%T/f.txt\", {1 = 1})"), "1");
    EXPECT_EQ(ReadFile(at("f.txt")), "from the host");
    // Progress was asked for, but a download through the handler posts none.
    EXPECT_TRUE(messages().filter(QRegularExpression("^1[0-4] ")).isEmpty());
    succeed = false;
    EXPECT_EQ(one("WGet(\"%Udata\", \"%T/f.txt\")"), "0");
    EXPECT_EQ(ReadFile(at("f.txt")), "from the host");
    EXPECT_TRUE(messages().contains("8 host refused"));
    EXPECT_EQ(asked, (QStringList {server.url("/data"), server.url("/data")}));
    // The route offers other content, so a request that went past the handler would show both in
    // the file and here.
    EXPECT_TRUE(server.requests.isEmpty());
    SetDownloadUrlHandler(previous);
}

TEST_F(FileProcs, HttpPostSendsTheListWithItsHeaders)
{
    // The answer is in windows-1250, where the byte F8 is "ř". The script must get "přijato", so
    // the body is decoded by the charset of its content type.
    server.routes["/api"]
        = {200, "Accepted", "text/plain; charset=windows-1250", QByteArray("p\xf8ijato", 7)};
    auto* lines = new TStringListElement();
    lines->SetName("Lines");
    lines->AddString(QString::fromUtf8("první řádek"));
    // Only the value of a named line is sent: the body ends with "hodnota" and has no "klic". Each
    // line, the last one too, is closed by a carriage return and line feed.
    lines->AddNameString("klic", "hodnota");
    world->ObjectModel()->AddElement(lines);
    // The arguments after the third are extra headers. Each is split at its first "=", so
    // "X-Two=a=b" sends the value "a=b".
    EXPECT_EQ(
        run("P:TElement = WORLD.ObjectModel.Lines\n"
            "P.HTTP_POST(\"%Uapi\", \"text/plain; charset=utf-8\", \"text/plain\", \"X-One=1\", \"ignored\", "
            "\"X-Two=a=b\")"),
        QStringList {QString::fromUtf8("přijato")});
    ASSERT_EQ(server.requests.size(), 1);
    const TTestHttpServer::TRequest& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(QString::fromUtf8(r.body), QString::fromUtf8("první řádek\r\nhodnota\r\n"));
    EXPECT_EQ(r.header("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r.header("accept"), "text/plain");
    EXPECT_EQ(r.header("x-one"), "1");
    EXPECT_EQ(r.header("x-two"), "a=b");
    EXPECT_EQ(r.header("ignored"), "");

    THTTP_POST post;
    post.URL = server.url("/api");
    post.SetInput(lines);
    post.DoIt();
    EXPECT_EQ(post.StatusText, "Accepted");
    // Not a list: nothing is sent.
    post.SetInput(world->ObjectModel());
    post.DoIt();
    EXPECT_EQ(post.Result, "");
    EXPECT_EQ(server.requests.size(), 2);
    // A failed request raises, with the status it got.
    post.URL = server.url("/missing");
    post.SetInput(lines);
    // StatusText must be set before the exception leaves DoIt, as it is read afterwards. In a
    // script the same failure comes back as result lines that contain the 404.
    EXPECT_THROW(post.DoIt(), dx::net::ENetError);
    EXPECT_EQ(post.StatusText, "Not Found");
    const QStringList reported = run("P:TElement = WORLD.ObjectModel.Lines\nP.HTTP_POST(\"%Umissing\")");
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_TRUE(reported.join('\n').contains("404")) << reported.join('\n').toStdString();
}

// ---- programs and help -------------------------------------------------------

TEST_F(FileProcs, ProgramsAndDocumentsStartThroughTheStarter)
{
    QStringList started;
    const TProgramStarter previous = SetProgramStarter({
        [&](const QString& program, const QStringList& arguments) {
            started.append(program + "(" + arguments.join(',') + ")");
            return true;
        },
        [&](const QString& document) {
            started.append("open " + document);
            return false;
        },
    });
    // The second argument is passed on as one piece, spaces included. With an empty program name
    // it is opened as a document, and calls with nothing to start do nothing.
    run("RunProcess(\"editor\", \"my file.txt\")\nRunProcess(\"editor\")\nRunProcess(\"\", \"plan.pdf\")\n"
        "RunProcess()\nHTMLHelp(\"help.chm\")\nHTMLHelp()");
    EXPECT_EQ(started, (QStringList {"editor(my file.txt)", "editor()", "open plan.pdf", "open help.chm"}));
    // The programs started; the documents did not, which the protocol tells.
    EXPECT_EQ(messages().filter(QRegularExpression("^8 ")),
        (QStringList {QString::fromUtf8("8 Soubor plan.pdf nelze otevřít."),
            QString::fromUtf8("8 Nápovědu help.chm nelze otevřít.")}));
    // The installed functions refer to the local list, so they must not stay in place after the
    // test.
    SetProgramStarter(previous);
}

// Without a starter of the test's own the program really starts, and one
// that cannot start is told in the protocol.
TEST_F(FileProcs, RunProcessStartsAProgramWithoutWaiting)
{
    // The spaces show that Params reaches the program as a single argument: split up, touch would
    // create other files and not this one.
    const QString made = at("started by touch");
    run(QStringLiteral("RunProcess(\"/usr/bin/touch\", \"%1\")\nRunProcess(\"%T/no such program\")")
            .arg(made));
    // The tool returns without waiting, so the file may appear later. This looks for it up to 100
    // times, 50 ms apart, about five seconds in all.
    for (int i = 0; i < 100 && !QFile::exists(made); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_EQ(messages().filter(QRegularExpression("^8 ")),
        QStringList {QStringLiteral("8 Program %1 nelze spustit.").arg(at("no such program"))});
}

}  // namespace
