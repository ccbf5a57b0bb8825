/*
 * Checks the lock file rules on real files in a temporary tree that stands for the data folder,
 * its PHS neighbour and the code list folder. One test covers the folder list; the other lays out
 * one lock per kind of owner, runs the deletion once and looks at what is left.
 */
#include "platform/paths/lockfiles.h"

#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(HostName, IsKnown) { EXPECT_FALSE(GetComputerNameText().isEmpty()); }

class ParadoxLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Puts the "ciselnik" folder inside the temporary tree, so the deletion works only there.
        dx::paths::setWritableRoot(tmp.filePath(QStringLiteral("root")));
        for (const char* d : {"lhc/data", "lhc/PHS", "root/ciselnik"}) QDir(tmp.path()).mkpath(QLatin1String(d));
    }
    void TearDown() override { dx::paths::setWritableRoot(QString()); }

    QString P(const char* rel) { return tmp.filePath(QLatin1String(rel)); }
    // Spells out the record format by hand, so it has to change together with kLockMagic and the
    // keys in lockfiles.cpp.
    void WriteRecord(const char* rel, const QString& host, qint64 pid, const QString& boot)
    {
        QFile f(P(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("DX-PARADOX-LOCK 1\nHost=%1\nPid=%2\nBoot=%3\n").arg(host).arg(pid).arg(boot).toUtf8());
    }
    QTemporaryDir tmp;
};

TEST_F(ParadoxLocks, FoldersAreTheDataFolderPhsBesideItAndTheCodeListFolder)
{
    // The trailing backslash becomes '/' and is then cut off, hence no slash at the end of f[0].
    const QStringList f = ParadoxLockFolders(P("lhc/data") + QStringLiteral("\\"));
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0], P("lhc/data"));
    EXPECT_EQ(f[1], P("lhc/PHS"));
    EXPECT_EQ(QDir(f[2]).canonicalPath(), QDir(P("root/ciselnik")).canonicalPath());
}

TEST_F(ParadoxLocks, OnlyLocksProvablyHeldByNobodyElseAreRemoved)
{
    const TParadoxLockOwner me = CurrentParadoxLockOwner();
    ASSERT_TRUE(WriteParadoxLockOwnerRecord(P("lhc/data/Paradox.lck")));  // this process
    // Process number and boot id are this process's own, so only the host name can keep the file.
    WriteRecord("lhc/data/PDOXUSRS.LCK", U("jiny-pocitac"), me.pid, me.bootId);  // another computer
    // Process 1 runs as long as the system does; an EPERM from signalling it also counts as alive.
    WriteRecord("lhc/PHS/Paradox.lck", me.host, 1, me.bootId);  // a live process of this computer
    // Above the highest process number Linux gives out.
    WriteRecord("lhc/PHS/Pdoxusrs.lck", me.host, 999999999, me.bootId);  // a process that is gone
    // Process 1 is alive, so only the differing boot id can release this lock.
    WriteRecord("root/ciselnik/Paradox.lck", me.host, 1, U("jiny-boot"));  // an earlier boot
    {
        QFile f(P("root/ciselnik/Pdoxusrs.lck"));  // some other engine's lock
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x01\x02NET", 5));
    }

    TParadoxLockOwner rec;
    ASSERT_TRUE(ReadParadoxLockOwnerRecord(P("lhc/data/Paradox.lck"), rec));
    EXPECT_EQ(rec.pid, me.pid);
    EXPECT_EQ(rec.host, me.host);
    EXPECT_FALSE(ReadParadoxLockOwnerRecord(P("root/ciselnik/Pdoxusrs.lck"), rec));

    const QStringList removed = DeleteParadoxLockFiles(P("lhc/data"));
    EXPECT_FALSE(QFile::exists(P("lhc/data/Paradox.lck")));
    EXPECT_TRUE(QFile::exists(P("lhc/data/PDOXUSRS.LCK")));
    EXPECT_TRUE(QFile::exists(P("lhc/PHS/Paradox.lck")));
    EXPECT_FALSE(QFile::exists(P("lhc/PHS/Pdoxusrs.lck")));
    const bool bootKnown = !me.bootId.isEmpty();
    EXPECT_EQ(QFile::exists(P("root/ciselnik/Paradox.lck")), !bootKnown);
    EXPECT_TRUE(QFile::exists(P("root/ciselnik/Pdoxusrs.lck")));
    // Removed are the own lock and that of the gone process, plus the earlier boot's where the
    // boot id can be read.
    EXPECT_EQ(removed.size(), bootKnown ? 3 : 2);
}

} // namespace
