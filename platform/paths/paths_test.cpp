/*
 * Checks the path functions against a real file system, because matching names ignoring case,
 * links and the writable root all depend on what is on disk. Normalizing is tested on plain text,
 * resolving and link detection on a small tree built anew for each test, and the root by switching
 * environment variables. The guards put the environment and the current directory back when their
 * scope ends, so tests in the same process do not affect one another.
 */
#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::paths;

namespace {

// Creates the missing folders too. A failed assertion returns from this function only; the calling
// test goes on, marked as failed.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sets an environment variable for the lifetime of the guard.
class EnvGuard {
public:
    // A null value unsets the variable, while an empty but non-null one sets it to empty text.
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        // qgetenv alone cannot settle this by content, as an unset and an empty variable both read
        // as empty; m_had keeps them apart.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Restores the current directory.
class CwdGuard {
public:
    explicit CwdGuard(const QString& dir) : m_old(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CwdGuard() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

TEST(Paths, Normalize)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A run counts as one separator even when mixed: the three in "a/\/b" give "a/b", and the two
    // that open a network path shrink to a single leading '/'.
    const Case cases[] = {
        {"", ""},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"\\\\server\\share\\x", "/server/share/x"},
        {"/usr//lib///x", "/usr/lib/x"},
        {"a/\\/b", "a/b"},
        {"C:\\Data\\Cis_LT.db", "C:/Data/Cis_LT.db"},
        {"dir\\", "dir/"},
        {"\\", "/"},
        {"Lesní\\úsek", "Lesní/úsek"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalize(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The tree holds "readme" and "README" side by side, so these tests need a file system that tells
// case apart.
class PathsOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QLatin1Char('/');
        touch(root + QStringLiteral("Data/cis_lt.DB"));
        touch(root + QStringLiteral("Data/Číselník.txt"));
        touch(root + QStringLiteral("Mixed/readme"));
        touch(root + QStringLiteral("Mixed/README"));
    }

    QTemporaryDir tmp;
    QString root;
};

TEST_F(PathsOnDisk, ResolveMatchesComponentsIgnoringCase)
{
    struct Case {
        QString in;
        QString out;
    };
    // In "data/New/Sub/X.txt" the first name is matched to "Data"; "New" has no match, and from
    // there on the names are appended without looking at the disk.
    const Case cases[] = {
        // Exact names pass through.
        {root + QStringLiteral("Data/cis_lt.DB"), root + QStringLiteral("Data/cis_lt.DB")},
        // Windows separators and other case in every component.
        {root + QStringLiteral("DATA\\Cis_LT.db"), root + QStringLiteral("Data/cis_lt.DB")},
        // Czech letters fold too.
        {root + QStringLiteral("data/ČÍSELNÍK.TXT"), root + QStringLiteral("Data/Číselník.txt")},
        // A file to be created: existing folder + the name as given.
        {root + QStringLiteral("data\\Nový.ini"), root + QStringLiteral("Data/Nový.ini")},
        // Missing folders are kept as given, with everything below them.
        {root + QStringLiteral("data/New/Sub/X.txt"), root + QStringLiteral("Data/New/Sub/X.txt")},
        // Trailing separator kept.
        {root + QStringLiteral("DATA\\"), root + QStringLiteral("Data/")},
        // The exact name wins over other-case siblings.
        {root + QStringLiteral("mixed/README"), root + QStringLiteral("Mixed/README")},
        {root + QStringLiteral("mixed/readme"), root + QStringLiteral("Mixed/readme")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.in), c.out) << c.in.toStdString();

    // Of two other-case siblings one is chosen, and always the same.
    const QString first = resolve(root + QStringLiteral("Mixed/ReadMe"));
    // Either sibling is accepted, since which one sorts first is not what matters here; the
    // repeated call below checks that the choice is stable.
    EXPECT_TRUE(first == root + QStringLiteral("Mixed/README")
                || first == root + QStringLiteral("Mixed/readme"));
    EXPECT_EQ(resolve(root + QStringLiteral("Mixed/ReadMe")), first);
}

TEST_F(PathsOnDisk, RelativePathsResolveAgainstTheCurrentDirectory)
{
    CwdGuard cwd(tmp.path());
    // Read back after the change of directory, because the system may report the temporary folder
    // under another path than tmp.path() when a link leads to it.
    const QString canonicalRoot = QDir::currentPath() + QLatin1Char('/');
    EXPECT_EQ(resolve(QStringLiteral("data\\CIS_LT.DB")),
              canonicalRoot + QStringLiteral("Data/cis_lt.DB"));
    EXPECT_TRUE(exists(QStringLiteral("DATA/cis_lt.db")));
    EXPECT_FALSE(exists(QStringLiteral("DATA/none.db")));
    // An empty path is refused before resolving, so it does not stand for the current directory.
    EXPECT_FALSE(exists(QString()));
    // A drive letter is just a name here.
    EXPECT_EQ(resolve(QStringLiteral("C:\\x")), canonicalRoot + QStringLiteral("C:/x"));
}

TEST_F(PathsOnDisk, IsLinkLooksAtTheNameItself)
{
    ASSERT_TRUE(QFile::link(root + QStringLiteral("Data/cis_lt.DB"), root + QStringLiteral("toFile")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("Data"), root + QStringLiteral("toFolder")));
    // The target is never created. The link still counts, because lstat looks at the entry itself
    // and does not follow it.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("gone"), root + QStringLiteral("dangling")));
    struct Case {
        QString path;
        bool link;
    };
    const Case cases[] = {
        {root + QStringLiteral("toFile"), true},
        {root + QStringLiteral("toFolder"), true},
        {root + QStringLiteral("dangling"), true},
        {root + QStringLiteral("Data/cis_lt.DB"), false},
        {root + QStringLiteral("Data"), false},
        {root + QStringLiteral("missing"), false},
        // A file reached through a linked folder: the name itself is none.
        {root + QStringLiteral("toFolder/cis_lt.DB"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLink(c.path), c.link) << c.path.toStdString();
}

TEST(Paths, ProgramDirIsTheExecutablesFolder)
{
    const QString dir = programDir();
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    // Both sides are made canonical, so a link on the way to the build folder or the trailing '/'
    // makes no difference.
    EXPECT_EQ(QFileInfo(dir).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
}

// Each block sets up one source of the root, and its guards undo the variables before the next
// block starts. The blocks rely on no explicit root being set on entry, as that would win over
// them all.
TEST(Paths, WritableRootFollowsSettingThenEnvironmentThenXdg)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString base = tmp.path();
    {
        EnvGuard root("DENDRIX24_ROOT", QByteArray());
        EnvGuard xdg("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/xdg")));
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/xdg/dendrix24/"));
        // Asking for the root is what creates the folder; nothing else in the test makes it.
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/xdg/dendrix24")).isDir());
    }
    {
        EnvGuard root("DENDRIX24_ROOT", QByteArray());
        EnvGuard xdg("XDG_DATA_HOME", QByteArray());
        // With both other variables unset the choice falls to the home folder, which Qt takes from
        // HOME.
        EnvGuard home("HOME", QFile::encodeName(base + QStringLiteral("/home")));
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/home/.local/share/dendrix24/"));
    }
    {
        // Backslashes in the variable are normalized like in any other path, hence "/env/root/"
        // below.
        EnvGuard root("DENDRIX24_ROOT", QFile::encodeName(base + QStringLiteral("\\env\\root")));
        EnvGuard xdg("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/xdg")));
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/env/root/"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/env/root")).isDir());

        // DENDRIX24_ROOT is still set here, so this shows that the explicit setting goes first.
        setWritableRoot(base + QStringLiteral("/explicit"));
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/explicit/"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/explicit")).isDir());

        // Created again if it vanished.
        QDir(base + QStringLiteral("/explicit")).removeRecursively();
        // The root equals the one remembered as created, so only the check on disk makes it appear
        // again.
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/explicit/"));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/explicit")).isDir());

        touch(base + QStringLiteral("/explicit/Dendrix.INI"));
        EXPECT_EQ(besideProgram(QStringLiteral("dendrix.ini")),
                  base + QStringLiteral("/explicit/Dendrix.INI"));
        // The leading separator is dropped, which keeps the path inside the root; "Logs" does not
        // exist, so the rest stays as given.
        EXPECT_EQ(besideProgram(QStringLiteral("\\Logs\\run.log")),
                  base + QStringLiteral("/explicit/Logs/run.log"));

        // The explicit root is state of the whole process that no guard restores, so it is cleared
        // here for later tests.
        setWritableRoot(QString());
        EXPECT_EQ(writableRoot(), base + QStringLiteral("/env/root/"));
    }
}
