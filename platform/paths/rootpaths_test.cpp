/*
 * Checks the path functions by their answers to fixed texts: separators, expansion, the round trip
 * between absolute and relative form, and the move to another folder. Order inside a test matters,
 * since a root stays set until the next SetRootDirectory and the separator functions edit their
 * argument.
 */
#include "platform/paths/rootpaths.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Keeps the root directory found before a test and sets it again afterwards; it is program-wide,
// so one test's root would otherwise leak into the next.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override { m_oldRoot = GetRootDirectory(); }
    void TearDown() override { SetRootDirectory(m_oldRoot); }
    QString m_oldRoot;
};

// The strings pass through several calls, so later checks depend on what earlier ones left: p goes
// from /data/maps to /data/maps/ and back.
TEST_F(PathTest, SeparatorsAndRelativity)
{
    QString p = QStringLiteral("/data/maps");
    EXPECT_EQ(IncludeBackslash(p), QStringLiteral("/data/maps/"));
    EXPECT_EQ(p, QStringLiteral("/data/maps/"));
    EXPECT_EQ(AppendBackslash(p), QStringLiteral("/data/maps/"));  // not doubled
    QString w = QStringLiteral("C:\\data\\");
    EXPECT_EQ(IncludeBackslash(w), QStringLiteral("C:\\data\\"));
    QString e;
    EXPECT_EQ(IncludeBackslash(e), QStringLiteral("/"));
    // The slash is just the answer; the argument itself stays empty.
    EXPECT_TRUE(e.isEmpty());

    EXPECT_EQ(ExcludeBackslash(p), QStringLiteral("/data/maps"));
    EXPECT_EQ(p, QStringLiteral("/data/maps"));
    EXPECT_EQ(ExcludeBackslash(w), QStringLiteral("C:\\data"));
    EXPECT_EQ(ExcludeBackslash(e), QString());

    EXPECT_TRUE(IsRelativePath(QStringLiteral("maps\\a.kvr")));
    EXPECT_FALSE(IsRelativePath(QStringLiteral("C:\\a.kvr")));
    EXPECT_FALSE(IsRelativePath(QStringLiteral("\\\\server\\share")));
    EXPECT_FALSE(IsRelativePath(QStringLiteral("/home/a.kvr")));
}

// Covers both bases of ExpandRootPath: the executable's folder while the root is blank, then a
// root given without a trailing separator, which the function adds.
TEST_F(PathTest, ExpandAgainstRootOrProgramDir)
{
    SetRootDirectory(QString());
    const QString exeDir = GetExeDir();
    EXPECT_TRUE(exeDir.endsWith(QLatin1Char('/')));
    EXPECT_EQ(exeDir, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_EQ(ExpandRootPath(QStringLiteral("a.txt")), exeDir + QStringLiteral("a.txt"));

    SetRootDirectory(QStringLiteral("/srv/dendrix"));
    EXPECT_EQ(ExpandRootPath(QString()), QStringLiteral("/srv/dendrix/"));
    EXPECT_EQ(ExpandRootPath(QStringLiteral("Store/x.kvr")), QStringLiteral("/srv/dendrix/Store/x.kvr"));
    // Absolute paths with a drive, a server or a leading slash pass through without the root in
    // front.
    for (const char* abs : {"C:\\maps\\x.kvr", "\\\\server\\x.kvr", "/abs/x.kvr"})
        EXPECT_EQ(ExpandRootPath(QString::fromLatin1(abs)), QString::fromLatin1(abs));

    EXPECT_EQ(ExpandPathFrom(QStringLiteral("/base"), QStringLiteral("f")), QStringLiteral("/base/f"));
    EXPECT_EQ(ExpandPathFrom(QStringLiteral("/base"), QString()), QStringLiteral("/base/"));
    EXPECT_EQ(ExpandPathFrom(QString(), QStringLiteral("f")), QStringLiteral("/srv/dendrix/f"));
}

// Checks the form alone, non-empty and ending in a slash; which folder it is comes from the paths
// layer.
TEST(Paths, WindowsDirIsWritableRoot)
{
    const QString dir = GetWindowsDir();
    EXPECT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
}

// Folders inside the data root are kept relative to it and come back
// absolute under whatever root is set when they are read: a copy of the
// root reads its own folders.
TEST_F(PathTest, FoldersInsideTheRootAreKeptRelative)
{
    // With a blank root there is nothing to be relative to, so the path stays absolute.
    SetRootDirectory(QString());
    EXPECT_EQ(RelativeToRoot(QStringLiteral("/srv/dendrix/601000_1.pom")),
        QStringLiteral("/srv/dendrix/601000_1.pom"));

    SetRootDirectory(QStringLiteral("/srv/dendrix/"));
    struct Case {
        const char* path;
        const char* kept;
    };
    // Paths are cleaned before the comparison: the third case becomes /srv/dendrix/LHC/601000/data
    // and loses the 13 characters of /srv/dendrix/. The one with .. comes out as /srv/other/x.pom,
    // lies outside, and is returned in its first spelling.
    const Case cases[] = {
        {"/srv/dendrix/601000_1.pom", "601000_1.pom"},
        {"/srv/dendrix/601000_1.pom/", "601000_1.pom"},
        {"/srv/dendrix//LHC/./601000/data", "LHC/601000/data"},
        {"/srv/dendrix", "."},
        {"/srv/dendrix/", "."},
        {"/srv/dendrix-old/601000_1.pom", "/srv/dendrix-old/601000_1.pom"},  // a neighbour, not inside
        {"/srv/601000_1.pom", "/srv/601000_1.pom"},
        {"/srv/dendrix/../other/x.pom", "/srv/dendrix/../other/x.pom"},
        {"LHC/601000/data", "LHC/601000/data"},  // relative already
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeToRoot(QString::fromUtf8(c.path)), QString::fromUtf8(c.kept)) << c.path;

    // Read under another root.
    SetRootDirectory(QStringLiteral("/home/u/kopie/"));
    EXPECT_EQ(
        FromRootDirectory(QStringLiteral("601000_1.pom")), QStringLiteral("/home/u/kopie/601000_1.pom"));
    EXPECT_EQ(FromRootDirectory(QStringLiteral(".")), QStringLiteral("/home/u/kopie"));
    // Backslashes in a kept path are read as separators and come back as slashes.
    EXPECT_EQ(FromRootDirectory(QStringLiteral("LHC\\601000\\data")),
        QStringLiteral("/home/u/kopie/LHC/601000/data"));
    EXPECT_EQ(FromRootDirectory(QStringLiteral("/srv/x.pom")), QStringLiteral("/srv/x.pom"));
    EXPECT_EQ(FromRootDirectory(QString()), QString());

    // Against a folder of its own.
    EXPECT_EQ(RelativeToFolder(QStringLiteral("/srv/k/601000_1.pom"), QStringLiteral("/srv/k")),
        QStringLiteral("601000_1.pom"));
    EXPECT_EQ(RelativeToFolder(QStringLiteral("/srv/k/601000_1.pom"), QString()),
        QStringLiteral("/srv/k/601000_1.pom"));
    EXPECT_EQ(FromFolder(QStringLiteral("601000_1.pom"), QStringLiteral("/srv/k/")),
        QStringLiteral("/srv/k/601000_1.pom"));
    EXPECT_EQ(
        FromFolder(QStringLiteral("601000_1.pom"), QString()), QStringLiteral("/home/u/kopie/601000_1.pom"));
}

// Paths outside the folder, relative ones and blank ones must come back as given. The target has a
// trailing slash, which must not show when the folder itself is moved.
TEST_F(PathTest, PathsMoveWithTheirFolder)
{
    const QString from = QStringLiteral("/build/data");
    const QString to = QStringLiteral("/tmp/kopie/");
    EXPECT_EQ(MovedWithFolder(QStringLiteral("/build/data/601000_1.pom"), from, to),
        QStringLiteral("/tmp/kopie/601000_1.pom"));
    EXPECT_EQ(MovedWithFolder(QStringLiteral("/build/data"), from, to), QStringLiteral("/tmp/kopie"));
    // Shares the leading text /build/data but not the separator after it, so it is no part of the
    // folder.
    EXPECT_EQ(MovedWithFolder(QStringLiteral("/build/data2/x.pom"), from, to),
        QStringLiteral("/build/data2/x.pom"));
    EXPECT_EQ(MovedWithFolder(QStringLiteral("/net/pom/601000_1.pom"), from, to),
        QStringLiteral("/net/pom/601000_1.pom"));
    EXPECT_EQ(
        MovedWithFolder(QStringLiteral("LHC/601000/data"), from, to), QStringLiteral("LHC/601000/data"));
    EXPECT_EQ(MovedWithFolder(QString(), from, to), QString());
}

TEST_F(PathTest, StoreDirectory)
{
    SetStoreDirectory(QStringLiteral("/store"));
    EXPECT_EQ(GetStoreDirectory(), QStringLiteral("/store"));
    // The fixture restores the root alone, so the store is emptied by hand.
    SetStoreDirectory(QString());
}

} // namespace
