// A project's data file is never lost: every write goes through a temporary
// file beside its place, and a save killed or failing at any step leaves the
// data file whole with its former or its new content.
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/values/values.h"
#include "gis/projects/projectfiles.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dx::projects::detail::setProjectFileTestHook;

struct HookReset {
    ~HookReset() { setProjectFileTestHook({}); }
};

// A "DATA" tree whose one child names the version.
std::unique_ptr<TOwnerEntity> DataOf(const QString& version)
{
    auto data = std::make_unique<TOwnerEntity>();
    data->SetName(QStringLiteral("DATA"));
    auto* child = new TStringListElement();
    child->SetName(version);
    data->AddElement(child);
    return data;
}

// The version a data file holds; empty when it does not read as data.
QString VersionIn(const QString& file)
{
    std::unique_ptr<TElement> root(LoadElementFile(file));
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity || entity->GetName() != QLatin1String("DATA") || entity->Count() != 1) return QString();
    return entity->Get(0)->GetName();
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class ProjectFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        ASSERT_TRUE(dir.isValid());
        data = dir.filePath(QStringLiteral("LHP_601000_2016.kvr"));
        backup = dir.filePath(QStringLiteral("LHP_601000_2016.KV_"));
        swap = dir.filePath(QStringLiteral("LHP_601000_2016.KV1"));
    }
    // The files of the folder, hidden ones too.
    QStringList Entries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QTemporaryDir dir;
    QString data, backup, swap;
    HookReset reset;
};

TEST_F(ProjectFilesTest, SavingKeepsTheFormerDataAsBackupAndLeavesNoTemporaryFile)
{
    SaveModelFileWithBackup(DataOf("v1").get(), data);
    EXPECT_EQ(VersionIn(data), "v1");
    EXPECT_EQ(Entries(), QStringList {"LHP_601000_2016.kvr"});
    // A new file gets the permissions of any new file; a saved one keeps
    // its own.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    WriteBytes(plain, "x");
    EXPECT_EQ(QFile::permissions(data), QFile::permissions(plain));
    QFile::remove(plain);
    const auto own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(data, own));
    const QFileDevice::Permissions kept = QFile::permissions(data);
    const QByteArray first = Bytes(data);
    SaveModelFileWithBackup(DataOf("v2").get(), data);
    EXPECT_EQ(VersionIn(data), "v2");
    EXPECT_EQ(Bytes(backup), first);
    EXPECT_EQ(QFile::permissions(data), kept);
    SaveModelFileWithBackup(DataOf("v3").get(), data);
    EXPECT_EQ(VersionIn(data), "v3");
    EXPECT_EQ(VersionIn(backup), "v2");
    EXPECT_EQ(Entries(), (QStringList {"LHP_601000_2016.KV_", "LHP_601000_2016.kvr"}));
    // The backup is a file of its own: the next save does not change it
    // through the data file's name.
    EXPECT_NE(Bytes(backup), Bytes(data));
}

TEST_F(ProjectFilesTest, ALinkInPlaceOfTheDataFileIsRefused)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.kvr"));
    WriteBytes(elsewhere, "keep");
    ASSERT_TRUE(QFile::link(elsewhere, data));
    EXPECT_THROW(SaveModelFileWithBackup(DataOf("v1").get(), data), Exception);
    EXPECT_EQ(Bytes(elsewhere), "keep");
    EXPECT_TRUE(QFileInfo(data).isSymLink());
}

// A failure at each step of a save (a full disk, a rename refused) raises
// and leaves the former data file whole, and no temporary file behind.
TEST_F(ProjectFilesTest, AFailedSaveLeavesTheFormerDataWhole)
{
    for (const char* failAt : {"written", "backup-linked", "backup"}) {
        SCOPED_TRACE(failAt);
        QFile::remove(data);
        QFile::remove(backup);
        SaveModelFileWithBackup(DataOf("v0").get(), data);
        SaveModelFileWithBackup(DataOf("v1").get(), data);
        setProjectFileTestHook([&](const char* step) {
            if (QByteArray(step) == failAt) throw Exception(QStringLiteral("Disk je plný (zkouška)"));
        });
        EXPECT_THROW(SaveModelFileWithBackup(DataOf("v2").get(), data), Exception);
        setProjectFileTestHook({});
        EXPECT_EQ(VersionIn(data), "v1");
        // Before the backup was put in place it is the older one.
        EXPECT_EQ(VersionIn(backup), QByteArray(failAt) == "backup" ? "v1" : "v0");
        EXPECT_EQ(Entries(), (QStringList {"LHP_601000_2016.KV_", "LHP_601000_2016.kvr"}));
    }
}

// The save runs in a child process killed at each step (and at moments
// across the whole save): the data file always reads whole, with the
// former content before the last rename and the new one after it.
TEST_F(ProjectFilesTest, ASaveKilledAtAnyStepLeavesAWholeDataFile)
{
    struct Case {
        const char* step;  // none: killed after a delay
        qint64 delayUs;
        const char* dataAfter;
        const char* backupAfter;
    };
    const Case cases[] = {
        {"written", 0, "v1", "v0"},
        {"backup-linked", 0, "v1", "v0"},
        {"backup", 0, "v1", "v1"},
        {"renamed", 0, "v2", "v1"},
        {nullptr, 0, nullptr, nullptr},
        {nullptr, 300, nullptr, nullptr},
        {nullptr, 1000, nullptr, nullptr},
        {nullptr, 3000, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step ? c.step : "delay " + std::to_string(c.delayUs));
        QFile::remove(data);
        QFile::remove(backup);
        SaveModelFileWithBackup(DataOf("v0").get(), data);
        SaveModelFileWithBackup(DataOf("v1").get(), data);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.step)
                setProjectFileTestHook([&](const char* step) {
                    if (QByteArray(step) == c.step) ::raise(SIGKILL);
                });
            try {
                SaveModelFileWithBackup(DataOf("v2").get(), data);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(c.step ? 3 : 0);
        }
        if (!c.step) {
            ::usleep(useconds_t(c.delayUs));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.step) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_EQ(VersionIn(data), c.dataAfter);
            EXPECT_EQ(VersionIn(backup), c.backupAfter);
        } else {
            const QString now = VersionIn(data);
            EXPECT_TRUE(now == "v1" || now == "v2") << now.toStdString();
            const QString kept = VersionIn(backup);
            EXPECT_TRUE(kept == "v0" || kept == "v1") << kept.toStdString();
        }
    }
}

TEST_F(ProjectFilesTest, ExchangeWithBackupSwapsTheNamesOrLeavesThemAsTheyWere)
{
    WriteBytes(data, "damaged");
    WriteBytes(backup, "good");
    WriteBytes(swap, "stale swap of an earlier restore");
    ExchangeWithBackup(data, backup, swap);
    EXPECT_EQ(Bytes(data), "good");
    EXPECT_EQ(Bytes(backup), "damaged");
    EXPECT_FALSE(QFileInfo::exists(swap));

    // A move refused after the first or the second rename: both files are
    // back under their names.
    for (const char* failAt : {"swap", "exchanged"}) {
        SCOPED_TRACE(failAt);
        setProjectFileTestHook([&](const char* step) {
            if (QByteArray(step) == failAt) throw Exception(QStringLiteral("Přesun odmítnut (zkouška)"));
        });
        EXPECT_THROW(ExchangeWithBackup(data, backup, swap), Exception);
        setProjectFileTestHook({});
        EXPECT_EQ(Bytes(data), "good");
        EXPECT_EQ(Bytes(backup), "damaged");
        EXPECT_FALSE(QFileInfo::exists(swap));
    }

    // Without the backup nothing moves.
    QFile::remove(backup);
    EXPECT_THROW(ExchangeWithBackup(data, backup, swap), Exception);
    EXPECT_EQ(Bytes(data), "good");
}

TEST_F(ProjectFilesTest, MoveAndCopyReplaceTheTargetWhole)
{
    const QString source = dir.filePath(QStringLiteral("src.kvr"));
    WriteBytes(source, "project data");
    WriteBytes(data, "older");
    CopyFileChecked(source, data);
    EXPECT_EQ(Bytes(data), "project data");
    EXPECT_EQ(Bytes(source), "project data");

    WriteBytes(source, "moved data");
    MoveFileChecked(source, data);
    EXPECT_EQ(Bytes(data), "moved data");
    EXPECT_FALSE(QFileInfo::exists(source));

    // A missing source raises and leaves the target.
    EXPECT_THROW(MoveFileChecked(source, data), Exception);
    EXPECT_EQ(Bytes(data), "moved data");

    // Across file systems (memory to disk) the copy is complete before the
    // source goes; a failed copy leaves the source.
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir()) {
        QTemporaryDir shm(QStringLiteral("/dev/shm/projectfiles-XXXXXX"));
        ASSERT_TRUE(shm.isValid());
        const QString far = shm.filePath(QStringLiteral("far.kvr"));
        WriteBytes(far, "far data");
        setProjectFileTestHook([](const char* step) {
            if (QByteArray(step) == "copied") throw Exception(QStringLiteral("Disk je plný (zkouška)"));
        });
        EXPECT_THROW(MoveFileChecked(far, data), Exception);
        setProjectFileTestHook({});
        EXPECT_EQ(Bytes(far), "far data");
        EXPECT_EQ(Bytes(data), "moved data");
        MoveFileChecked(far, data);
        EXPECT_EQ(Bytes(data), "far data");
        EXPECT_FALSE(QFileInfo::exists(far));
    }
    EXPECT_EQ(Entries(), QStringList {"LHP_601000_2016.kvr"});
}

}  // namespace
