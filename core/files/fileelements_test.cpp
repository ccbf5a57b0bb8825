/*
 * Checks the scan, the checksum, the drives and the file-name models against real folders and a
 * fixed mount table. Folder tests build a small tree in a temporary directory, name it to a
 * TDirectoryElement and compare the children with what was written. Drive tests mostly feed a text
 * in the kernel's mountinfo format through ParseMountInfo, so the expected drives do not depend on
 * the machine. Many values are set and read as published property text, which also covers the
 * property descriptions of the classes.
 */
#include "core/files/fileelements.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces an existing file. A short write counts as failure, and the file is closed on return, so
// a scan that follows sees all the bytes.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The target is stored as given and need not exist; a relative one is resolved from the folder
// that holds the link.
bool Link(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

QStringList ChildNames(TEntity& e)
{
    QStringList names;
    for (int i = 0; i < e.Count(); ++i) names << e.Get(i)->GetName();
    return names;
}

// Every file name below the element, depth first.
void CollectNames(TEntity& e, QStringList& out)
{
    // Children that are no file elements are passed over together with all below them.
    for (int i = 0; i < e.Count(); ++i) {
        auto* f = dynamic_cast<TFileElement*>(e.Get(i));
        if (!f) continue;
        out << f->FileName();
        CollectNames(*f, out);
    }
}

// A folder with two unit files, a sub-folder with one file, and a file.
class FolderTree : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on the whole tree
    // being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The checksum test cuts the last four characters off this path, so the folder name has to
        // stay four letters long.
        root = dir.filePath(QStringLiteral("tree"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Sub")));
        // Unit files are INI files in code page 1250.
        ASSERT_TRUE(Write(root + QStringLiteral("/UNIT.PAS"),
            dx::encoding::toCodePage(
                QStringLiteral(
                    "[Unit_Description]\r\nDescription=Výpočet zásob\r\nVersion=2.1\r\nAdmin=jn\r\n"),
                "CP1250")));
        ASSERT_TRUE(Write(root + QStringLiteral("/unit2.pas"), "[Unit_Description]\r\nVersion=9\r\n"));
        ASSERT_TRUE(Write(root + QStringLiteral("/a.dat"), "12345"));
        ASSERT_TRUE(Write(root + QStringLiteral("/Sub/inner.txt"), "abc"));
    }

    // Removes the folder from disk when the fixture goes; each test gets a fresh one.
    QTemporaryDir dir;
    QString root;
};

TEST_F(FolderTree, NamingAFolderBuildsItsTreeInNameOrderWithUnitFilesAsUnits)
{
    TDirectoryElement d;
    SetPublishedPropText(&d, QStringLiteral("FileName"), root);
    // Order without regard to case: by code units alone "Sub" and "UNIT.PAS" would come before
    // "a.dat". "UNIT.PAS" precedes "unit2.pas" because the dot sorts before the digit 2.
    EXPECT_EQ(ChildNames(d),
        (QStringList {QStringLiteral("a.dat"), QStringLiteral("Sub"), QStringLiteral("UNIT.PAS"),
            QStringLiteral("unit2.pas")}));
    EXPECT_EQ(d.Get(0)->ClassName(), QStringLiteral("TFileElement"));
    EXPECT_EQ(d.Get(1)->ClassName(), QStringLiteral("TDirectoryElement"));
    EXPECT_EQ(d.Get(2)->ClassName(), QStringLiteral("TPascalUnitElement"));
    EXPECT_EQ(d.Get(3)->ClassName(), QStringLiteral("TFileElement"));  // "pas" is no unit
    auto* a = dynamic_cast<TFileElement*>(d.Get(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->FileName(), root + QStringLiteral("/a.dat"));
    EXPECT_EQ(a->FileSize(), 5);
    auto* sub = dynamic_cast<TDirectoryElement*>(d.Get(1));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->Attr(faDirectory));
    EXPECT_TRUE(sub->Exists());
    EXPECT_FALSE(a->Attr(faDirectory));
    EXPECT_EQ(ChildNames(*sub), QStringList {QStringLiteral("inner.txt")});
    // The names of deeper elements carry the full path from the folder named at the top.
    EXPECT_EQ(GetPublishedPropText(sub->Get(0), QStringLiteral("FileName")),
        root + QStringLiteral("/Sub/inner.txt"));

    // A unit element reads its description anew each time; writing does nothing.
    TElement* unit = d.Get(2);
    // The file holds code page 1250 bytes, so the accented letters show that the reader decodes
    // them.
    EXPECT_EQ(GetPublishedPropText(unit, QStringLiteral("Description")), QStringLiteral("Výpočet zásob"));
    EXPECT_EQ(GetPublishedPropText(unit, QStringLiteral("Version")), QStringLiteral("2.1"));
    EXPECT_EQ(GetPublishedPropText(unit, QStringLiteral("Admin")), QStringLiteral("jn"));
    EXPECT_EQ(GetPublishedPropText(unit, QStringLiteral("Topic")), QString());
    // This write must leave no trace: after the file is replaced below, the property gives "3.0"
    // from the disk, neither "7" nor the earlier "2.1".
    SetPublishedPropText(unit, QStringLiteral("Version"), QStringLiteral("7"));
    ASSERT_TRUE(Write(root + QStringLiteral("/UNIT.PAS"), "[Unit_Description]\r\nVersion=3.0\r\n"));
    EXPECT_EQ(GetPublishedPropText(unit, QStringLiteral("Version")), QStringLiteral("3.0"));

    // Only folders.
    TDirectoryElement folders;
    // Set before the name, because naming the folder is what starts the scan.
    folders.DirOnly = true;
    folders.SetFileName(root);
    EXPECT_EQ(ChildNames(folders), QStringList {QStringLiteral("Sub")});
    // The only entry of "Sub" is a file, so nothing is left below it.
    EXPECT_EQ(dynamic_cast<TEntity*>(folders.Get(0))->Count(), 0);
    EXPECT_TRUE(dynamic_cast<TDirectoryElement*>(folders.Get(0))->DirOnly);
}

TEST_F(FolderTree, TheCheckSumIsTheSumOfTheTreeAndFollowsItsChanges)
{
    TDirectoryElement d;
    d.SetFileName(root);
    // The element adds up its sum while building children, the function straight from the scanned
    // records; both must come to the same value.
    EXPECT_DOUBLE_EQ(d.CheckSum, DirectoryCheckSum(root));
    // By hand: every entry's upper-cased name sum, size and time parts.
    double expected = 0;
    // The ASSERT leaves only this lambda, not the test; an entry that could not be read would then
    // show up as a wrong total.
    const auto add = [&](const QString& path) {
        TSearchRec rec;
        ASSERT_TRUE(ReadSearchRec(path, rec));
        TFileElement e;
        e.SearchRec = rec;
        // The element was given a record and no name, so its share comes from the record alone.
        expected += CharCodeSum(rec.Name.toUpper()) + e.FileCheckSum();
    };
    // "Sub" is in the list because a folder counts with its own name, size and time, besides its
    // contents. The order differs from that of the scan, which a comparison of doubles with
    // tolerance allows for.
    for (const char* name : {"a.dat", "Sub", "Sub/inner.txt", "UNIT.PAS", "unit2.pas"})
        add(root + QLatin1Char('/') + QLatin1String(name));
    EXPECT_DOUBLE_EQ(d.CheckSum, expected);
    const double before = d.CheckSum;

    // A second write of the same name (in any case) keeps the old tree.
    ASSERT_TRUE(Write(root + QStringLiteral("/new.txt"), "n"));
    // Replaces the final "tree" by "TREE", so the new name differs from the stored one in letter
    // case only and no scan follows.
    d.SetFileName(root.toUpper() == root ? root : root.left(root.size() - 4) + QStringLiteral("TREE"));
    EXPECT_DOUBLE_EQ(d.CheckSum, before);
    // Still the four entries of the first scan, although "new.txt" is already on the disk.
    EXPECT_EQ(d.Count(), 4);
    // The function keeps nothing between calls and so counts the new file.
    EXPECT_NE(DirectoryCheckSum(root), before);

    // A sub-folder taken from the tree keeps its name.
    auto* sub = dynamic_cast<TDirectoryElement*>(d.Get(1));
    ASSERT_NE(sub, nullptr);
    // The owner of "Sub" is a directory element, so the new name is ignored and its one child
    // stays.
    sub->SetFileName(dir.path());
    EXPECT_EQ(sub->FileName(), root + QStringLiteral("/Sub"));
    EXPECT_EQ(sub->Count(), 1);

    // Touching a file's time changes the sum.
    const double withNew = DirectoryCheckSum(root);
    TFileElement touch;
    touch.SetFileName(root + QStringLiteral("/a.dat"));
    // The new time goes to the file on disk, where the next scan finds it. Its parts add 2020 + 5
    // + 6 + 7 + 8 + 9 = 2055 to the sum.
    touch.SetFileTime(DateTimeToValue(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9))));
    EXPECT_NE(DirectoryCheckSum(root), withNew);
}

TEST(DirectoryCheckSum, SkippedNamesCountNothingAndAMissingFolderIsZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One name for each skipping rule, with the extensions in small and in capital letters, as the
    // comparison ignores case.
    for (const char* name : {"MIND.MIX", "map.tfe", "x.JGE"})
        ASSERT_TRUE(Write(dir.filePath(QLatin1String(name)), "z"));
    // Exact comparison is right here: nothing is added, so the sum is still the initial zero.
    EXPECT_EQ(DirectoryCheckSum(dir.path()), 0.0);
    TDirectoryElement d;
    d.SetFileName(dir.path());
    // Skipped names are missing from the sum only; they are children like any others.
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.CheckSum, 0.0);
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("other")), "z"));
    EXPECT_GT(DirectoryCheckSum(dir.path()), 0.0);

    // A folder that does not exist is scanned like an empty one: no children, a sum of zero and no
    // exception.
    TDirectoryElement missing;
    missing.SetFileName(dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.CheckSum, 0.0);
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(DirectoryCheckSum(dir.filePath(QStringLiteral("none"))), 0.0);
}

TEST(DirectoryElement, AScanNeverFollowsASymbolicLinkOutOfItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Lies beside the scanned folder, so anything of it in the result can only have come through a
    // link.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/inner")));
    ASSERT_TRUE(Write(outside + QStringLiteral("/secret.txt"), "s"));
    ASSERT_TRUE(Write(tree + QStringLiteral("/inner/own.txt"), "o"));
    ASSERT_TRUE(Link(outside, tree + QStringLiteral("/to-outside")));
    ASSERT_TRUE(Link(QStringLiteral(".."), tree + QStringLiteral("/inner/loop")));  // would never end
    ASSERT_TRUE(Link(outside + QStringLiteral("/secret.txt"), tree + QStringLiteral("/secret-link")));

    TDirectoryElement d;
    d.SetFileName(tree);
    QStringList names;
    CollectNames(d, names);
    // Depth first: the contents of "inner" follow it directly, before its neighbours. Neither
    // "secret.txt" below "to-outside" nor a second "inner" below "loop" may appear.
    EXPECT_EQ(names,
        (QStringList {tree + QStringLiteral("/inner"), tree + QStringLiteral("/inner/loop"),
            tree + QStringLiteral("/inner/own.txt"), tree + QStringLiteral("/secret-link"),
            tree + QStringLiteral("/to-outside")}));
    // The links are entries of their own, with nothing below them.
    for (int i = 1; i < d.Count(); ++i) {
        // Child 0 is the real folder "inner"; the loop starts at 1 and so meets just the two
        // links, one to a file and one to a folder.
        auto* link = dynamic_cast<TFileElement*>(d.Get(i));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->ClassName(), QStringLiteral("TFileElement"));
        EXPECT_FALSE(link->Attr(faDirectory));
        // The file behind "secret-link" holds one byte, so a size of 0 shows that the target was
        // not asked.
        EXPECT_EQ(link->FileSize(), 0);
    }
    // Only folders: links are none.
    TDirectoryElement folders;
    folders.DirOnly = true;
    folders.SetFileName(tree);
    // "to-outside" leads to a folder and is still left out, since the link itself is none.
    EXPECT_EQ(ChildNames(folders), QStringList {QStringLiteral("inner")});

    // A folder asked for by a link is refused, and said so.
    dx::ui::HeadlessUi ui;
    // Sends messages to ui until the end of the scope. It is declared after ui so that it is
    // undone first.
    dx::ui::ScopedUi scoped(ui);
    TDirectoryElement byLink;
    byLink.SetFileName(tree + QStringLiteral("/to-outside"));
    EXPECT_EQ(byLink.Count(), 0);
    // Has to be checked before the next line, which tries the same link again and so brings a
    // message of its own.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1);
    EXPECT_EQ(DirectoryCheckSum(tree + QStringLiteral("/to-outside")), 0.0);
}

TEST(DirectoryElement, DeletingTakesTheFolderAndForgetsItsTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("gone"));
    // Two levels with a file at the bottom, so the deletion has to work through folders that are
    // not empty.
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a/b")));
    ASSERT_TRUE(Write(tree + QStringLiteral("/a/b/f.txt"), "f"));
    TDirectoryElement d;
    d.SetFileName(tree);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_TRUE(d.DeleteFromDisk());
    EXPECT_FALSE(QFileInfo::exists(tree));
    // The tree in memory goes together with the folder, without a new scan.
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.CheckSum, 0.0);
}

// ---------------------------------------------------------------- models

TEST(FileModel, PathIsTheFolderPartAndWritingItMovesTheName)
{
    // Each case gives the starting name, the folder to write, the folder expected before the write
    // and the whole name expected after it.
    struct Case {
        const char* name;
        const char* newPath;
        const char* path;
        const char* after;
    } cases[] = {
        {"C:\\Data\\plan.msd", "D:\\Other", "C:\\Data\\", "D:\\Other\\plan.msd"},
        {"/srv/a/plan.msd", "/srv/b/", "/srv/a/", "/srv/b/plan.msd"},
        {"plan.msd", "rel/dir", "", "rel/dir/plan.msd"},
        {"/srv/a/plan.msd", "", "/srv/a/", "plan.msd"},
    };
    // The separator follows the path written: "D:\Other" is joined with a backslash, "rel/dir"
    // with a slash, and "/srv/b/" gets no second one. An empty path leaves the bare name.
    for (const Case& c : cases) {
        TFilePathModel m;
        SetPublishedPropText(&m, QStringLiteral("FileName"), QString::fromLatin1(c.name));
        // Read before Path is written, so it shows the folder of the original name; a bare
        // "plan.msd" has an empty one.
        EXPECT_EQ(GetPublishedPropText(&m, QStringLiteral("Path")), QString::fromLatin1(c.path)) << c.name;
        SetPublishedPropText(&m, QStringLiteral("Path"), QString::fromLatin1(c.newPath));
        EXPECT_EQ(m.FileName(), QString::fromLatin1(c.after)) << c.name;
    }
    TFilePathModel m;
    SetPublishedPropText(&m, QStringLiteral("Path1"), QStringLiteral("x"));
    EXPECT_EQ(GetPublishedPropText(&m, QStringLiteral("Path1")), QStringLiteral("x"));
}

TEST(PascalUnits, GroupsAreChildrenMadeOnceOnFirstRead)
{
    TPascalUnits u;
    TOwnerEntity* admins = u.Group(QStringLiteral("Admins"));
    // Only the group asked for exists; the other three are not made along with it.
    EXPECT_EQ(u.Count(), 1);
    EXPECT_EQ(u.Group(QStringLiteral("Admins")), admins);
    // Both reads reach the same group. The list below would show a second "Tech topics" if each
    // read made its own.
    EXPECT_EQ(GetPublishedPropText(&u, QStringLiteral("TechTopics")),
        GetPublishedPropText(&u, QStringLiteral("TechTopics")));
    EXPECT_EQ(ChildNames(u), (QStringList {QStringLiteral("Admins"), QStringLiteral("Tech topics")}));
}

// ---------------------------------------------------------------- drives

const QByteArray kMountInfo = "21 1 0:20 / /proc rw,nosuid - proc proc rw\n"
                              "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "30 1 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
                              "31 1 8:17 / /media/jan/MY\\040KEY rw,nosuid shared:3 - vfat /dev/sdb1 rw\n"
                              "32 1 0:40 / /mnt/share rw - nfs4 server:/export rw,vers=4.2\n"
                              "33 1 7:0 / /mnt/dvd ro - iso9660 /dev/sr0 ro\n"
                              "34 1 0:41 / /mnt/auto rw - autofs systemd-1 rw\n"
                              "35 1 0:42 / /mnt/ram rw - tmpfs tmpfs rw\n"
                              "36 1 0:43 / /run/media/eva/CARD rw - exfat /dev/mmcblk0p1 rw\n"
                              "37 1 0:44 / /sys rw - sysfs sysfs rw\n"
                              "broken line\n"
                              "38 1 0:45 / /mnt/box rw - fuse.sshfs eva@host: rw\n";

// The table has twelve lines, one of them broken, which leaves eleven mounts in the order of the
// text.
TEST(Mounts, TheKernelTableIsReadWithItsEscapesAndBrokenLinesPassedOver)
{
    const QList<TMountPoint> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 11);
    // The table writes a space as the octal escape \040; the parsed path has the space back.
    EXPECT_EQ(mounts[3].mountPoint, QStringLiteral("/media/jan/MY KEY"));
    EXPECT_EQ(mounts[3].fsType, QStringLiteral("vfat"));
    EXPECT_EQ(mounts[3].source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(mounts[4].fsType, QStringLiteral("nfs4"));
    EXPECT_EQ(mounts[10].source, QStringLiteral("eva@host:"));
    EXPECT_EQ(MountOf(QStringLiteral("/mnt/share/a/b"), mounts)->mountPoint, QStringLiteral("/mnt/share"));
    // "/mnt/shared" begins with the text "/mnt/share" but is not below it. Mount points match by
    // whole path components, so the root mount is the one that holds it.
    EXPECT_EQ(MountOf(QStringLiteral("/mnt/shared"), mounts)->mountPoint, QStringLiteral("/"));
    EXPECT_EQ(MountOf(QStringLiteral("/home"), mounts)->mountPoint, QStringLiteral("/home"));
}

TEST(Mounts, TheDrivesAreThePlacesAUserPicksWithTheirKinds)
{
    const QList<TMountPoint> mounts = ParseMountInfo(kMountInfo);
    TLocalComputerElement computer(mounts);
    // The drives come sorted by path, not in the order of the table. "/proc", "/sys" and the
    // autofs mount at "/mnt/auto" are in the table but are not offered as drives.
    EXPECT_EQ(ChildNames(computer),
        (QStringList {QStringLiteral("/ HD"), QStringLiteral("/home HD"),
            QStringLiteral("/media/jan/MY KEY Removable disk"), QStringLiteral("/mnt/box REMOTE disk"),
            QStringLiteral("/mnt/dvd CDROM"), QStringLiteral("/mnt/ram RAM Disk"),
            QStringLiteral("/mnt/share REMOTE disk"), QStringLiteral("/run/media/eva/CARD Removable disk")}));
    auto* first = dynamic_cast<TLogicalDriveElement*>(computer.Get(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->RootName, QLatin1Char('/'));
    EXPECT_EQ(first->Root(), QStringLiteral("/"));

    // "/home/jan" is no mount point and takes the kind of "/home". "/mnt/gone" and
    // "/media/jan/OLD" lie in places where only a mount counts, so they do not exist, although the
    // root mount would hold them.
    struct Case {
        const char* root;
        TDriveType type;
    } cases[] = {
        {"/", TDriveType::HardDisk},
        {"/home/jan", TDriveType::HardDisk},
        {"/mnt/share", TDriveType::Network},
        {"/mnt/gone", TDriveType::DontExists},  // was a mount, is no more
        {"/media/jan/OLD", TDriveType::DontExists},
        {"", TDriveType::DontExists},
        {"/mnt/dvd", TDriveType::CDROM},
        {"/mnt/ram", TDriveType::RAM},
        {"/mnt/box", TDriveType::Network},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(DriveTypeOf(QString::fromLatin1(c.root), mounts)), int(c.type)) << c.root;
    // Exact texts, including the capital K in "UnKnown" and the space at the end of "not found ".
    const std::pair<TDriveType, const char*> texts[] = {{TDriveType::Unknown, "UnKnown"},
        {TDriveType::DontExists, "not found "}, {TDriveType::Removable, "Removable disk"},
        {TDriveType::HardDisk, "HD"}, {TDriveType::Network, "REMOTE disk"}, {TDriveType::CDROM, "CDROM"},
        {TDriveType::RAM, "RAM Disk"}};
    for (const auto& [type, text] : texts) EXPECT_EQ(DriveTypeText(type), QString::fromLatin1(text));
}

// Uses the mount table of the running machine, so it checks only the root and leaves the number
// and kinds of further drives open.
TEST(Mounts, ThisMachineHasItsRootAsTheFirstDrive)
{
    TLocalComputerElement computer;
    ASSERT_GE(computer.Count(), 1);
    auto* root = dynamic_cast<TLogicalDriveElement*>(computer.Get(0));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Root(), QStringLiteral("/"));
    EXPECT_TRUE(root->Exists());
    EXPECT_TRUE(root->GetName().startsWith(QStringLiteral("/ ")));
    // Making the drive does not scan it; it stays inactive until Active is written.
    EXPECT_EQ(GetPublishedPropText(root, QStringLiteral("Active")), QStringLiteral("False"));
}

TEST(LogicalDrive, ActivatingReadsTheRootAndDeactivatingFreesItAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("one.txt")), "1"));
    TLogicalDriveElement drive;
    // Any folder can serve as a root for the scan, which spares the test a real mount.
    drive.SetRoot(dir.path());
    drive.SetName(QStringLiteral("test drive"));
    SetPublishedPropText(&drive, QStringLiteral("Active"), QStringLiteral("True"));
    EXPECT_EQ(ChildNames(drive), QStringList {QStringLiteral("one.txt")});
    // Activation sets FileName, and for a plain directory element the name would follow it; the
    // drive keeps the one it was given.
    EXPECT_EQ(drive.GetName(), QStringLiteral("test drive"));  // a name of its own
    SetPublishedPropText(&drive, QStringLiteral("Active"), QStringLiteral("False"));
    EXPECT_EQ(drive.Count(), 0);
    // Added while the drive is inactive, so it can appear only if the next activation really reads
    // the folder again.
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("two.txt")), "2"));
    SetPublishedPropText(&drive, QStringLiteral("Active"), QStringLiteral("True"));
    // Works because deactivating clears the stored file name; otherwise SetFileName would take the
    // root for the name it already has and skip the scan.
    EXPECT_EQ(ChildNames(drive), (QStringList {QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
}

TEST(RunWithin, WorkThatDoesNotEndInTimeIsLeftBehindWithoutWaiting)
{
    // The worker outlives the call that gave up on it, so the flag is shared and captured by
    // value, not by reference.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunWithin(
        [finished]() {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            *finished = true;
        },
        std::chrono::milliseconds(50)));
    // The bound lies between the limit of 50 ms and the worker's 600 ms: waiting for the worker to
    // end would exceed it, while a slow machine still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(*finished);
    bool quick = false;
    // Capturing a local by reference is allowed here, since the work ends within the call; the
    // limit of five seconds is far more than it needs.
    EXPECT_TRUE(RunWithin([&quick]() { quick = true; }, std::chrono::milliseconds(5000)));
    EXPECT_TRUE(quick);
    // Let the slow one end before the test does.
    while (!*finished) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(FileElementClasses, AreCreatedByNameWithTheirProperties)
{
    // Both calls are needed: the list below also names classes such as FileElement and
    // FileBasedEntity, which RegisterFileElementClasses does not register.
    RegisterFileEntityClasses();
    RegisterFileElementClasses();
    // Classes are looked up without their leading T, which the ClassName check below puts back.
    // The property beside each may be inherited, like "Name", or write-only, like "NextUnit".
    const std::pair<const char*, const char*> classes[]
        = {{"FileElement", "FileCheckSum"}, {"DirectoryElement", "CheckSum"},
            {"LogicalDriveElement", "DriveTypeString"}, {"LocalComputerElement", "Name"},
            {"TextFileElement", "ReadInfo"}, {"FileModel", "Path"}, {"FilePathModel", "Path1"},
            {"FileBasedEntity", "Error"}, {"PascalUnitElement", "TechTopic"}, {"PascalUnits", "NextUnit"}};
    for (const auto& [name, property] : classes) {
        std::unique_ptr<TElement> e(CreateRegisteredElement(QString::fromLatin1(name)));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->ClassName(), QLatin1Char('T') + QString::fromLatin1(name));
        EXPECT_TRUE(e->HasPropertyByName(QString::fromLatin1(property))) << name;
    }
}

}  // namespace
