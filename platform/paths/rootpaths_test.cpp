#include "platform/paths/rootpaths.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class PathTest : public ::testing::Test {
protected:
    void SetUp() override { m_oldRoot = GetRootDirectory(); }
    void TearDown() override { SetRootDirectory(m_oldRoot); }
    QString m_oldRoot;
};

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
    for (const char* abs : {"C:\\maps\\x.kvr", "\\\\server\\x.kvr", "/abs/x.kvr"})
        EXPECT_EQ(ExpandRootPath(QString::fromLatin1(abs)), QString::fromLatin1(abs));

    EXPECT_EQ(ExpandPathFrom(QStringLiteral("/base"), QStringLiteral("f")), QStringLiteral("/base/f"));
    EXPECT_EQ(ExpandPathFrom(QStringLiteral("/base"), QString()), QStringLiteral("/base/"));
    EXPECT_EQ(ExpandPathFrom(QString(), QStringLiteral("f")), QStringLiteral("/srv/dendrix/f"));
}

TEST(Paths, WindowsDirIsWritableRoot)
{
    const QString dir = GetWindowsDir();
    EXPECT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
}

TEST_F(PathTest, StoreDirectory)
{
    SetStoreDirectory(QStringLiteral("/store"));
    EXPECT_EQ(GetStoreDirectory(), QStringLiteral("/store"));
    SetStoreDirectory(QString());
}

} // namespace
