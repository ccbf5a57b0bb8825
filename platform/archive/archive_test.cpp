/*
 * Packs and unpacks zip archives in temporary folders and checks the bytes, file trees and errors
 * that result. Helpers write and read files, list a folder tree, list an archive through Python's
 * zipfile and build archives directly with libzip. Archives made by PackDirectory are thus judged
 * by a second reader, and UnpackArchive also gets entries with chosen names and modes. Refusal
 * tests compare whole trees rather than single files, so a stray or half-written file shows up
 * too.
 */
#include "platform/archive/archive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <vector>

using namespace dx::archive;

namespace {

// Makes the parent folders first, so tests can name deep paths directly. A failed ASSERT returns
// from this helper alone; the calling test runs on, already marked as failed.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that can't be opened yields the marker "<missing>", which keeps it distinct from an empty
// file in comparisons.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every path below the folder (files and folders, folders ending in "/"),
// sorted; links are listed as "name@".
QStringList Tree(const QString& root)
{
    QStringList list;
    // Hidden and System bring dot files, dangling links and special files into the list, so
    // leftovers can't go unseen. Without FollowSymlinks the iterator doesn't descend into linked
    // folders.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        QString rel = QDir(root).relativeFilePath(fi.filePath());
        // The link test has to come first: isDir() follows links, so a link to a folder would
        // otherwise be listed as a folder.
        if (fi.isSymLink())
            rel += QLatin1Char('@');
        else if (fi.isDir())
            rel += QLatin1Char('/');
        list.append(rel);
    }
    list.sort();
    return list;
}

// The names, methods and sizes of an archive's entries as Python's zipfile
// reads them, after it has checked every entry's CRC.
QStringList PythonListing(const QString& zipFile)
{
    QProcess p;
    // Each entry gives one line of name, method and size; "a.txt 8 6" is a deflated file of 6
    // bytes, and method 0 means stored. A failed CRC adds a "bad" line, which makes the caller's
    // comparison fail.
    p.start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "bad = z.testzip()\n"
                           "print('bad', bad) if bad else None\n"
                           "for i in z.infolist(): print(i.filename, i.compress_type, i.file_size)\n"),
            zipFile});
    // EXPECT is used because ASSERT needs a function returning void. The tests that call this
    // helper need python3 on the path.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList lines
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorting makes the listing independent of the order in which the folder was packed.
    lines.sort();
    return lines;
}

// For a symbolic link entry, data holds the link's target, as Unix zip archives store it.
struct TEntry {
    const char* name;
    QByteArray data;
    quint32 unixMode = 0;  // with the file type bits; 0: none recorded
};

// An archive of our own making with exactly these entries.
void MakeArchive(const QString& path, const std::vector<TEntry>& entries)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const TEntry& e : entries) {
        // The last argument 0 leaves ownership of the buffer with the caller. libzip reads it only
        // in zip_close, so entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t index = zip_file_add(za, e.name, src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        if (e.unixMode) {
            // Unix archives keep the mode in the upper 16 bits of the external attributes: 0120777
            // is 0xA1FF and is stored as 0xA1FF0000.
            ASSERT_EQ(zip_file_set_external_attributes(
                          za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16),
                0);
        }
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Each test gets its own fixture and so a fresh temporary folder, removed with its contents when
// the test ends.
class Archive : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString at(const QString& rel) const { return tmp.filePath(rel); }
};

TEST(ArchiveEntryPath, NamesThatStayInsideTheFolder)
{
    // An empty path means the name is refused. Only a whole part ".." counts, so "a..b/..c"
    // passes, while "a/../b" is refused even though it would resolve inside the folder. "./" is
    // refused because nothing remains once the "." is dropped.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"a.txt", "a.txt"},
        {"dir/", "dir/"},
        {"dir/sub/b.kvr", "dir/sub/b.kvr"},
        {"dir\\win\\c.txt", "dir/win/c.txt"},
        {"./x/./y", "x/y"},
        {"x//y", "x/y"},
        {"a..b/..c", "a..b/..c"},
        {"", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\f", ""},
        {"..", ""},
        {"../evil", ""},
        {"a/../../evil", ""},
        {"a/../b", ""},
        {"..\\evil", ""},
        {"C:/Windows/x", ""},
        {"C:x", ""},
        {"./", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeEntryPath(QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST_F(Archive, PackedTreeUnpacksTheSameAndReadsElsewhere)
{
    QByteArray big;
    // Numbers 0 to 96 repeat, each followed by a space, giving 57930 bytes that are large beside
    // the other files and compress well.
    for (int i = 0; i < 20000; ++i) big += QByteArray::number(i % 97) + ' ';
    WriteFile(at("src/a.txt"), "alpha\n");
    WriteFile(at("src/empty.dat"), QByteArray());
    WriteFile(at("src/sub/deep/big.txt"), big);
    WriteFile(at(QString::fromUtf8("src/sub/žluťoučký kůň.txt")), "kůň\n");
    QDir().mkpath(at("src/nothing"));
    QFile::link(at("src/a.txt"), at("src/link.txt"));

    const QString zip = at("out.zip");
    QStringList noticed;
    PackDirectory(zip, at("src"), [&](const QString& entry, qint64 done, qint64 size) {
        EXPECT_LE(done, size);
        // An entry may be reported several times in a row, so only a change of name is recorded.
        if (noticed.isEmpty() || noticed.last() != entry) noticed.append(entry);
    });
    EXPECT_TRUE(noticed.contains(QStringLiteral("sub/deep/big.txt")));
    // Deflated files, stored folders, the link left out.
    EXPECT_EQ(PythonListing(zip),
        (QStringList {"a.txt 8 6", "empty.dat 8 0", "nothing/ 0 0", "sub/ 0 0", "sub/deep/ 0 0",
            QStringLiteral("sub/deep/big.txt 8 %1").arg(big.size()),
            QString::fromUtf8("sub/žluťoučký kůň.txt 8 6")}));

    QDir().mkpath(at("dst"));
    QList<qint64> bigDone;
    UnpackArchive(zip, at("dst"), [&](const QString& entry, qint64 done, qint64 size) {
        if (entry == QLatin1String("sub/deep/big.txt")) {
            EXPECT_EQ(size, big.size());
            bigDone.append(done);
        }
    });
    ASSERT_FALSE(bigDone.isEmpty());
    // The notices for an entry must start at 0 and finish at its full size; the number of steps
    // between is left open.
    EXPECT_EQ(bigDone.first(), 0);
    EXPECT_EQ(bigDone.last(), big.size());
    EXPECT_EQ(Tree(at("dst")),
        (QStringList {"a.txt", "empty.dat", "nothing/", "sub/", "sub/deep/", "sub/deep/big.txt",
            QString::fromUtf8("sub/žluťoučký kůň.txt")}));
    EXPECT_EQ(ReadFile(at("dst/sub/deep/big.txt")), big);
    EXPECT_EQ(ReadFile(at(QString::fromUtf8("dst/sub/žluťoučký kůň.txt"))), QByteArray("kůň\n"));
}

TEST_F(Archive, PackingReplacesTheArchiveAndLeavesItselfOut)
{
    WriteFile(at("src/one.txt"), "1");
    const QString zip = at("src/self.zip");
    // A file already lies at the archive's path inside the packed folder, so packing must skip it
    // by its path, whatever it holds. The second packing repeats this with a real archive there.
    WriteFile(zip, "not an archive yet");
    PackDirectory(zip, at("src"));
    EXPECT_EQ(PythonListing(zip), (QStringList {"one.txt 8 1"}));
    WriteFile(at("src/two.txt"), "22");
    PackDirectory(zip, at("src"));
    EXPECT_EQ(PythonListing(zip), (QStringList {"one.txt 8 1", "two.txt 8 2"}));
}

TEST_F(Archive, EmptyFolderGivesAnEmptyArchive)
{
    QDir().mkpath(at("empty"));
    PackDirectory(at("e.zip"), at("empty"));
    // The listing helper also expects Python to exit with 0, so a missing or invalid file would
    // fail here rather than pass as an empty list.
    EXPECT_EQ(PythonListing(at("e.zip")), QStringList());
    QDir().mkpath(at("dst"));
    UnpackArchive(at("e.zip"), at("dst"));
    EXPECT_EQ(Tree(at("dst")), QStringList());
}

TEST_F(Archive, MissingFoldersAndArchivesAreErrors)
{
    EXPECT_THROW(PackDirectory(at("x.zip"), at("none")), EArchiveError);
    EXPECT_FALSE(QFile::exists(at("x.zip")));
    QDir().mkpath(at("dst"));
    EXPECT_THROW(UnpackArchive(at("none.zip"), at("dst")), EArchiveError);
    MakeArchive(at("ok.zip"), {{"a", "a"}});
    EXPECT_THROW(UnpackArchive(at("ok.zip"), at("no/such/folder")), EArchiveError);
    EXPECT_FALSE(QFileInfo::exists(at("no")));
}

// Entries that would land outside the target folder refuse the whole
// archive: nothing is written inside it nor beside it.
TEST_F(Archive, EntriesLeavingTheFolderRefuseTheArchive)
{
    // The offending entry stands last because the checks below take its name with back(). The good
    // entry before it would be left behind by an unpacker that wrote as it went. Mode 0120777
    // marks a symbolic link, 0010644 a FIFO.
    const std::vector<TEntry> hostile[] = {
        {{"good.txt", "g"}, {"../evil.txt", "e"}},
        {{"good.txt", "g"}, {"a/../../evil.txt", "e"}},
        {{"good.txt", "g"}, {"..\\evil.txt", "e"}},
        {{"good.txt", "g"}, {"/tmp/evil.txt", "e"}},
        {{"good.txt", "g"}, {"C:/evil.txt", "e"}},
        {{"good.txt", "g"}, {"evil.txt", "../outside.txt", 0120777}},
        {{"good.txt", "g"}, {"fifo", "", 0010644}},
    };
    for (size_t i = 0; i < std::size(hostile); ++i) {
        SCOPED_TRACE(hostile[i].back().name);
        const QString zip = at(QStringLiteral("hostile%1.zip").arg(i));
        MakeArchive(zip, hostile[i]);
        // The target lies one level down so that "../evil.txt" would land in the box folder, where
        // the tree check below sees it.
        const QString dst = at(QStringLiteral("box%1/dst").arg(i));
        QDir().mkpath(dst);
        try {
            UnpackArchive(zip, dst);
            ADD_FAILURE() << "unpacked";
        } catch (const EArchiveError& e) {
            // The message must carry the entry's name as the archive spells it, backslashes
            // included, and the fixed Czech phrase; rewording that phrase in the library breaks
            // this test.
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(hostile[i].back().name))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("archiv nebyl rozbalen"))) << e.what();
        }
        EXPECT_EQ(Tree(at(QStringLiteral("box%1").arg(i))), QStringList {"dst/"});
    }
    // This needs a /tmp without a file of that name before the test starts.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.txt")));
}

// A link that already lies in the target is never written through, whether
// an entry names the link itself or a path below it.
TEST_F(Archive, NoFileIsWrittenThroughALinkInTheTarget)
{
    WriteFile(at("outside/victim.txt"), "keep");
    QDir().mkpath(at("dst"));
    ASSERT_TRUE(QFile::link(at("outside"), at("dst/dirlink")));
    ASSERT_TRUE(QFile::link(at("outside/victim.txt"), at("dst/filelink")));
    MakeArchive(at("a.zip"), {{"dirlink/victim.txt", "overwritten"}});
    MakeArchive(at("b.zip"), {{"filelink", "overwritten"}});
    MakeArchive(at("c.zip"), {{"dirlink/new.txt", "new"}});
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(UnpackArchive(at(QString::fromLatin1(name)), at("dst")), EArchiveError);
        EXPECT_EQ(ReadFile(at("outside/victim.txt")), QByteArray("keep"));
        // The exact listing also catches new.txt or a temporary file made through the folder link.
        EXPECT_EQ(Tree(at("outside")), QStringList {"victim.txt"});
    }
}

// A damaged archive is an error, and the file an entry would have replaced
// keeps its former bytes.
TEST_F(Archive, DamagedArchivesAreErrorsAndKeepFormerFiles)
{
    QByteArray data(5000, 'x');
    MakeArchive(at("good.zip"), {{"f.txt", data}});
    const QByteArray good = ReadFile(at("good.zip"));
    QByteArray crc = good;
    // The stored CRC sits at offset 14 of the local header; the central one
    // at offset 16 of the central directory record.
    const qsizetype central = crc.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    for (int i = 0; i < 4; ++i) {
        // Both copies get the same change, so they still agree with each other and only the
        // checksum of the unpacked data can reveal the damage.
        crc[14 + i] = char(crc[14 + i] ^ 0x5A);
        crc[central + 16 + i] = char(crc[central + 16 + i] ^ 0x5A);
    }
    // The recorded sizes (local header offset 22, central record offset 24)
    // set smaller than what the data holds.
    QByteArray shorter = good;
    // Sizes are little-endian: 5000 is 0x1388, stored as 88 13 00 00. Replacing the two low bytes
    // with 10 00 records 16 bytes.
    for (const qsizetype at : {qsizetype(22), central + 24}) {
        shorter[at] = char(0x10);
        shorter[at + 1] = 0;
    }
    const QByteArray damaged[] = {
        QByteArray("this is no archive"),
        good.left(good.size() / 2),
        crc,
        shorter,
    };
    QDir().mkpath(at("dst"));
    for (const QByteArray& bytes : damaged) {
        // The former file is written anew for each case, so one case can't affect the next.
        WriteFile(at("dst/f.txt"), "former");
        WriteFile(at("bad.zip"), bytes);
        EXPECT_THROW(UnpackArchive(at("bad.zip"), at("dst")), EArchiveError);
        EXPECT_EQ(Tree(at("dst")), QStringList {"f.txt"});
        EXPECT_EQ(ReadFile(at("dst/f.txt")), QByteArray("former"));
    }
    // The undamaged archive must unpack over the same file, which shows that the refusals above
    // came from the damage.
    UnpackArchive(at("good.zip"), at("dst"));
    EXPECT_EQ(ReadFile(at("dst/f.txt")), data);
}

}  // namespace
