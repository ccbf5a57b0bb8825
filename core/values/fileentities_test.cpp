/*
 * Exercises the file element, the file-based entity and the text-line readers against real files
 * in temporary folders that vanish with the test. Many writes go in as text through published
 * properties, so the property binding is checked along with the setter behind it. Effects are then
 * read back from the disk by separate means, such as lstat and folder listings, and not only from
 * the element's own record. Where a refusal must be told to the user, a headless UI collects the
 * messages and the test counts them.
 */
#include "core/values/fileentities.h"

#include "core/model/properties.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Remembers what it was asked to load; a name holding "bad" fails.
class TProbeFileEntity : public TFileBasedEntity {
    KAVRA_CLASS(TProbeFileEntity, TFileBasedEntity)
public:
    void LoadFromFile(const QString& fileName) override
    {
        // Recorded before the throw, so a load that fails still counts as one attempt; the outcome
        // table relies on this for bad.txt.
        loaded << fileName;
        if (fileName.contains(QLatin1String("bad"))) throw Exception(QStringLiteral("broken"));
    }
    QStringList loaded;
};
KAVRA_IMPLEMENT(TProbeFileEntity, "test")

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // An empty string stands for a failed open or a short write, so a caller can assert on the
    // returned path. The file is closed when f goes out of scope, which puts the bytes on disk
    // before the caller uses the path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

TEST(FileBasedEntity, NamingTheFileLoadsItAndTellsTheOutcomeByError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = WriteFile(dir, QStringLiteral("good.txt"), "a\n");
    const QString bad = WriteFile(dir, QStringLiteral("bad.txt"), "b\n");
    ASSERT_FALSE(good.isEmpty());
    ASSERT_FALSE(bad.isEmpty());

    // The loads column tells a load that was tried and failed from one that never began: bad.txt
    // gives kLoadFailed with one recorded call, while a missing file, a folder and an empty name
    // give their codes with none.
    struct Case {
        QString name;
        qint32 error;
        bool loads;
    } cases[] = {
        {good, 0, true},
        {bad, TFileBasedEntity::kLoadFailed, true},
        {dir.filePath(QStringLiteral("none.txt")), TFileBasedEntity::kFileMissing, false},
        {dir.path(), TFileBasedEntity::kFileMissing, false},  // a folder is no file
        {QString(), TFileBasedEntity::kNoFileName, false},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<TProbeFileEntity>();
        // 99 is none of the expected outcomes. Error starts at 0, so without this the good.txt row
        // would pass even if naming the file never touched Error.
        e->Error = 99;
        SetPublishedPropText(e.get(), QStringLiteral("FileName"), c.name);
        EXPECT_EQ(e->Error, c.error) << c.name.toStdString();
        EXPECT_EQ(e->loaded.size(), c.loads ? 1 : 0) << c.name.toStdString();
        // The name is kept as given in each case, also when the load failed or no file was there.
        EXPECT_EQ(GetPublishedPropText(e.get(), QStringLiteral("FileName")), c.name);
        EXPECT_EQ(GetPublishedPropText(e.get(), QStringLiteral("Error")), QString::number(c.error));
    }
}

TEST(FileElement, ItsNameIsTheFilePartOfTheName)
{
    TFileElement e;
    // The backslash has to count as a separator here although the platform's own is the slash; a
    // name without either is its own file part. One element serves all three, so each name must
    // fully replace the one before.
    for (const auto& [full, name] : {std::pair {"C:\\Data\\Plan.MSD", "Plan.MSD"},
             std::pair {"/tmp/x/y.txt", "y.txt"}, std::pair {"bare", "bare"}}) {
        e.SetFileName(QString::fromLatin1(full));
        EXPECT_EQ(e.Name(), QString::fromLatin1(name)) << full;
        EXPECT_EQ(e.FileName(), QString::fromLatin1(full));
    }
}

TEST(TextFileLines, MarksLineEndsAndCodePages)
{
    // The UTF-16 row passes its length because its bytes contain zeros, at which a plain C string
    // would end: FF FE is the mark, 7E 01 is U+017E, 0A 00 the line feed and 61 00 the letter a,
    // hence two lines. The UTF-8 row shows that the mark itself doesn't end up in the text. In
    // "a\n\nb\n" the empty middle line counts, but the final break adds no fourth one.
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\nthree", {"one", "two", "three"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\xEF\xBB\xBF\xC5\xBE\x6C\x75\x74\xC3\xA9", {QStringLiteral("žluté")}},
        {QByteArray("\xFF\xFE\x7E\x01\x0A\x00\x61\x00", 8), {QStringLiteral("ž"), "a"}},
        {dx::encoding::toCodePage(QStringLiteral("Lesní úsek\r\n"), "CP1250"),
            {QStringLiteral("Lesní úsek")}},
    };
    // The label is in hex because several rows hold bytes that are not printable text.
    for (const Case& c : cases)
        EXPECT_EQ(TextLinesFromBytes(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(TextFileLines, AFileIsReadWholeAndAMissingOneIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, QStringLiteral("t.txt"), "x\r\ny\r\n");
    EXPECT_EQ(ReadTextFileLines(path), (QStringList {"x", "y"}));
    EXPECT_TRUE(TextFileExists(path));
    EXPECT_FALSE(TextFileExists(dir.path()));
    EXPECT_THROW(ReadTextFileLines(dir.filePath(QStringLiteral("no.txt"))), Exception);
    // A folder does exist under this name, so existence alone must not be enough for reading; it
    // is refused like the missing file above.
    EXPECT_THROW(ReadTextFileLines(dir.path()), Exception);
}

}  // namespace

// ---------------------------------------------------------------- the file element on disk

namespace {

QString MakeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

qint64 MTimeSeconds(const QString& path)
{
    struct stat st;
    // lstat describes a link itself, so the time of a link's target can't be mistaken for the
    // link's. Fractions of a second are dropped, and -1 means that there is no such entry.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) : -1;
}

mode_t Mode(const QString& path)
{
    struct stat st;
    // The mask keeps the permission bits and drops the file type that st_mode also carries, so the
    // result can be compared or tested with plain octal masks.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

TEST(FileElement, NamePartsAndExtensionFollowTheFileName)
{
    // The extension is what follows the last dot of the file part: a.tar.gz gives gz, and .hidden
    // gives hidden even though its only dot comes first.
    struct Case {
        const char* name;
        const char* path;
        const char* ext;
        const char* upperName;
    } cases[] = {
        {"C:\\Data\\Plan.msd", "C:\\Data\\", "msd", "PLAN.MSD"},
        {"/tmp/x/a.tar.gz", "/tmp/x/", "gz", "A.TAR.GZ"},
        {"/tmp/x/ends.", "/tmp/x/", "", "ENDS."},   // a bare dot is no extension
        {"plain", "", "", "PLAIN"},
        {"/tmp/.hidden", "/tmp/", "hidden", ".HIDDEN"},
    };
    for (const Case& c : cases) {
        TFileElement e;
        SetPublishedPropText(&e, QStringLiteral("FileName"), QString::fromUtf8(c.name));
        EXPECT_EQ(GetPublishedPropText(&e, QStringLiteral("FilePath")), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(GetPublishedPropText(&e, QStringLiteral("FileExt")), QString::fromUtf8(c.ext)) << c.name;
        EXPECT_EQ(GetPublishedPropText(&e, QStringLiteral("UpperExt")), QString::fromUtf8(c.ext).toUpper()) << c.name;
        EXPECT_EQ(GetPublishedPropText(&e, QStringLiteral("UpperName")), QString::fromUtf8(c.upperName)) << c.name;
    }
    // Writing the extension, with or without its dot.
    for (const char* ext : {"txt", ".txt"}) {
        TFileElement e;
        // The folder part is written with a backslash, which must survive the change of extension
        // unaltered.
        e.SetFileName(QStringLiteral("d\\a.dat"));
        SetPublishedPropText(&e, QStringLiteral("FileExt"), QString::fromLatin1(ext));
        EXPECT_EQ(e.FileName(), QStringLiteral("d\\a.txt")) << ext;
    }
}

TEST(FileElement, AnExtensionNamingAnotherFolderIsRefusedAndSaidSo)
{
    // Declared before the scope object that uses it, so it is destroyed after it.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    TFileElement e;
    e.SetFileName(QStringLiteral("/data/a.dat"));
    // Both kinds of separator are tried, since either one would let the new extension lead to
    // another folder.
    for (const char* ext : {"/../../etc/passwd", "x\\..\\y"}) {
        // Emptied on each pass so that the count of one below belongs to this extension alone.
        ui.clear();
        e.SetFileExt(QString::fromLatin1(ext));
        EXPECT_EQ(e.FileName(), QStringLiteral("/data/a.dat")) << ext;
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1) << ext;
    }
}

TEST(FileElement, ReadInfoDescribesTheFileAndTheTimeAndAttributesReachTheDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = MakeFile(dir.filePath(QStringLiteral("data.bin")), QByteArray(1234, 'x'));
    ASSERT_FALSE(path.isEmpty());
    TFileElement e;
    e.SetFileName(path);
    // Setting the name does not read the disk, so the record still has its defaults. Exists on the
    // next line is right all the same because it asks the disk itself.
    EXPECT_EQ(e.FileSize(), 0);  // nothing read yet
    EXPECT_TRUE(e.Exists());
    SetPublishedPropText(&e, QStringLiteral("ReadInfo"), QStringLiteral("True"));
    EXPECT_EQ(e.FileSize(), 1234);
    EXPECT_TRUE(e.Attr(faArchive));
    EXPECT_FALSE(e.Attr(faDirectory));
    EXPECT_FALSE(e.Attr(faReadOnly));
    EXPECT_EQ(qint64(std::llround(DateTimeFromValue(e.FileTime()).toSecsSinceEpoch())), MTimeSeconds(path));

    // The time as text sets the file's modification time (read back by stat).
    SetPublishedPropText(&e, QStringLiteral("FileTimeString"), QStringLiteral("2.3.2021 4:05:06"));
    // Built without a time zone, so it is local time, as the program's date-time values are; the
    // text is read as day, month, year.
    const QDateTime expected(QDate(2021, 3, 2), QTime(4, 5, 6));
    EXPECT_EQ(MTimeSeconds(path), expected.toSecsSinceEpoch());
    EXPECT_EQ(e.FileTimeString(), QStringLiteral("2.3.2021 4:05:06"));
    // 1234 + 2021 + 3 + 2 + 4 + 5 + 6 + 0
    EXPECT_DOUBLE_EQ(e.FileCheckSum(), 1234.0 + 2021 + 3 + 2 + 4 + 5 + 6);
    // Text that is no time is ignored.
    SetPublishedPropText(&e, QStringLiteral("FileTimeString"), QStringLiteral("včera"));
    // The earlier time has to remain, both on the disk and as the result of the last valid text.
    EXPECT_EQ(MTimeSeconds(path), expected.toSecsSinceEpoch());

    // Read-only as the write permissions, and back.
    SetPublishedPropText(&e, QStringLiteral("AttrReadOnly"), QStringLiteral("True"));
    // Read-only takes the write permission from owner, group and others alike. On the way back
    // only the owner's bit is demanded.
    EXPECT_EQ(Mode(path) & 0222, 0u);
    SetPublishedPropText(&e, QStringLiteral("AttrReadOnly"), QStringLiteral("False"));
    EXPECT_NE(Mode(path) & S_IWUSR, 0u);
    TFileElement missing;
    missing.SetFileName(dir.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing.Exists());
}

TEST(FileElement, WritesThroughASymbolicLinkNeverReachItsTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = MakeFile(dir.filePath(QStringLiteral("target.txt")), "t");
    ASSERT_FALSE(target.isEmpty());
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    // Taken before the writes through the link, as the values the target must still have
    // afterwards.
    const qint64 before = MTimeSeconds(target);
    const mode_t mode = Mode(target);

    TFileElement e;
    e.SetFileName(link);
    // A time years in the past can't equal that of the target just created, so a write that
    // followed the link would show.
    e.SetFileTime(DateTimeToValue(QDateTime(QDate(2001, 1, 1), QTime(1, 1, 1))));
    e.SetAttr(faReadOnly, true);
    EXPECT_EQ(MTimeSeconds(target), before);
    EXPECT_EQ(Mode(target), mode);
    // The link is described by itself.
    e.ReadInfo(true);
    // A link is neither a regular file nor a folder, which makes it a system file in the record.
    // Its size is expected as 0, neither the target's one byte nor the length of the stored path
    // that lstat gives for a link.
    EXPECT_TRUE(e.Attr(faSysFile));
    EXPECT_EQ(e.FileSize(), 0);
}

TEST(FileElement, RenamingStaysInTheFileFolderOrIsRefusedAndSaidSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The extra level keeps an escape observable: ../escaped.txt would land in the temporary
    // folder itself, where the checks after the loop look for it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    // Ends in a slash because file names are appended to it directly.
    const QString folder = dir.filePath(QStringLiteral("inner/"));
    ASSERT_FALSE(MakeFile(folder + QStringLiteral("a.txt"), "a").isEmpty());
    ASSERT_FALSE(MakeFile(folder + QStringLiteral("other.txt"), "o").isEmpty());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);

    TFileElement e;
    e.SetFileName(folder + QStringLiteral("a.txt"));
    // Names that would move the file out of its folder (or nowhere).
    for (const QString& name : {QStringLiteral("../escaped.txt"), dir.filePath(QStringLiteral("abs.txt")),
             QStringLiteral("sub/x.txt"), QStringLiteral("..\\win.txt"), QStringLiteral(".."), QString()}) {
        ui.clear();
        SetPublishedPropText(&e, QStringLiteral("Name"), name);
        // A refusal must leave both sides alone, the name held by the element and the file on the
        // disk, and produce exactly one message.
        EXPECT_EQ(e.FileName(), folder + QStringLiteral("a.txt")) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("a.txt"))) << name.toStdString();
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("abs.txt"))));

    // An existing file is never overwritten: nothing changes.
    ui.clear();
    SetPublishedPropText(&e, QStringLiteral("Name"), QStringLiteral("other.txt"));
    EXPECT_EQ(e.Name(), QStringLiteral("a.txt"));
    QFile other(folder + QStringLiteral("other.txt"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The content tells the two files apart: an "a" here would mean that a.txt had been moved over
    // other.txt.
    EXPECT_EQ(other.readAll(), QByteArray("o"));

    // A plain name renames, a change of letter case too.
    for (const QString& name : {QStringLiteral("b.txt"), QStringLiteral("B.TXT")}) {
        // The second pass starts from b.txt, so B.TXT differs from the current name by case only
        // and must not be taken for an existing other file.
        SetPublishedPropText(&e, QStringLiteral("Name"), name);
        EXPECT_EQ(e.FileName(), folder + name);
        EXPECT_EQ(e.SearchRec.Name, name);
        // The full listing shows that the old name is gone as well as that the new one is there.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList {name, QStringLiteral("other.txt")}));
    }
    // The list was last emptied before the attempt on other.txt, so this covers that refusal too:
    // unlike the names that leave the folder, a name already taken is declined without a message.
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

namespace {

// Makes the file impossible to remove for this process: immutable for the
// superuser (where the file system has the flag), its folder read-only for
// anybody else. Undone when the object goes.
class Blocker {
public:
    explicit Blocker(const QString& file) : m_file(file), m_folder(ExtractPathPart(file))
    {
        // The superuser is not held back by folder permissions, so only the immutable flag can
        // stop a removal there. For other users, removing an entry needs write permission on its
        // folder, not on the file.
        if (::geteuid() == 0) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            int flags = 0;
            // The present flags are read first so that setting one bit keeps the others.
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            if (fd >= 0) ::close(fd);
            m_active = m_immutable;
        } else {
            m_active = ::chmod(QFile::encodeName(m_folder).constData(), 0555) == 0;
        }
    }
    ~Blocker()
    {
        // m_immutable tells which of the two ways was used and so which one to undo. An immutable
        // file can still be opened for reading, which is all the flag calls need.
        if (m_immutable) {
            const int fd = ::open(QFile::encodeName(m_file).constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        } else if (m_active) {
            ::chmod(QFile::encodeName(m_folder).constData(), 0755);
        }
    }
    // False when neither way took effect, for example on a file system without the flag; a test
    // must then skip, since nothing is blocked.
    bool active() const { return m_active; }

private:
    QString m_file;
    QString m_folder;
    bool m_immutable = false;
    bool m_active = false;
};

}  // namespace

TEST(FileElement, DeletingAFolderThatCannotGoWholeLeavesEverything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("victim"));
    // The blocked file goes two levels down, beside thirty removable files at the top, so a
    // removal that simply deleted as it went could lose some of them before meeting the obstacle.
    ASSERT_TRUE(QDir().mkpath(victim + QStringLiteral("/zz/sub")));
    QStringList files;
    for (int i = 0; i < 30; ++i) files << MakeFile(victim + QStringLiteral("/a%1.txt").arg(i), "x");
    files << MakeFile(victim + QStringLiteral("/zz/sub/blocked.txt"), "b");
    // One check covers all the files, because a failed creation puts an empty string in the list.
    ASSERT_FALSE(files.contains(QString()));
    {
        // Lives in an inner block so that the block is lifted before the temporary folder is
        // cleaned up; otherwise the cleanup would meet the same obstacle.
        Blocker blocker(files.last());
        if (!blocker.active()) GTEST_SKIP() << "no way to make a file unremovable here";
        TFileElement e;
        e.SetFileName(victim);
        QString error;
        EXPECT_FALSE(e.DeleteFromDisk(&error));
        EXPECT_FALSE(error.isEmpty());
        // Checking each file also shows that the folder is back under, or never left, its own
        // name, since these paths run through it.
        for (const QString& f : std::as_const(files)) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        // Nothing hidden away beside it either.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {QStringLiteral("victim")});
    }
}

TEST(FileElement, DeletingRemovesTheWholeFolderButNothingALinkPointsTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = MakeFile(dir.filePath(QStringLiteral("keep.txt")), "k");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tree/a/b"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
    ASSERT_FALSE(MakeFile(dir.filePath(QStringLiteral("elsewhere/e.txt")), "e").isEmpty());
    ASSERT_FALSE(MakeFile(dir.filePath(QStringLiteral("tree/a/b/deep.txt")), "d").isEmpty());
    // One link to a file and one to a folder: following the first would cost keep.txt, following
    // the second would empty elsewhere.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                  QFile::encodeName(dir.filePath(QStringLiteral("tree/a/file-link"))).constData()),
        0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                  QFile::encodeName(dir.filePath(QStringLiteral("tree/dir-link"))).constData()),
        0);

    TFileElement tree;
    tree.SetFileName(dir.filePath(QStringLiteral("tree")));
    QString error;
    EXPECT_TRUE(tree.DeleteFromDisk(&error)) << error.toStdString();
    // Hidden entries are listed too, so a temporary name left behind by the removal would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList {QStringLiteral("elsewhere"), QStringLiteral("keep.txt")}));
    // The folder elsewhere being listed is not enough, as it could have been emptied through the
    // link.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/e.txt"))));

    // A plain file, and one that is not there.
    TFileElement file;
    file.SetFileName(outside);
    EXPECT_TRUE(file.DeleteFromDisk());
    EXPECT_FALSE(QFileInfo::exists(outside));
    // The element keeps its name after the removal, so a second call finds nothing there and must
    // report failure with a reason.
    EXPECT_FALSE(file.DeleteFromDisk(&error));
    EXPECT_FALSE(error.isEmpty());
}
