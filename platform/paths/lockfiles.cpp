/*
 * Decides which lock files this process may delete by comparing the owner record inside a file
 * with the record of the running process. Writing stores host, process number and boot id as lines
 * of text. Deleting walks the folders and the two lock names, reads each record back and asks
 * whether its owner can still be running. A file that cannot be read or recognised counts as held,
 * so doubt leaves it in place.
 */
#include "platform/paths/lockfiles.h"

#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

const QString kLockMagic = QStringLiteral("DX-PARADOX-LOCK 1");

// Empty when the file cannot be read; the removal check then skips the boot comparison and goes by
// the process number.
QString CurrentBootId()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll()).trimmed();
}

// Signal 0 delivers nothing; kill only checks that the process exists and may be signalled.
bool ProcessAlive(qint64 pid)
{
    // For kill, zero and negative numbers mean process groups, so the answer would not be about
    // one process.
    if (pid <= 0) return false;
    if (::kill(pid_t(pid), 0) == 0) return true;
    return errno == EPERM;  // it exists, it is just not ours to signal
}

} // namespace

QString GetComputerNameText() { return QSysInfo::machineHostName(); }

TParadoxLockOwner CurrentParadoxLockOwner()
{
    TParadoxLockOwner o;
    o.host = QSysInfo::machineHostName();
    o.pid = QCoreApplication::applicationPid();
    o.bootId = CurrentBootId();
    return o;
}

bool WriteParadoxLockOwnerRecord(const QString& lockFilePath)
{
    const TParadoxLockOwner o = CurrentParadoxLockOwner();
    dx::paths::TSaveFile f(dx::paths::resolve(lockFilePath));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString text = kLockMagic + QStringLiteral("\nHost=") + o.host + QStringLiteral("\nPid=") +
                         QString::number(o.pid) + QStringLiteral("\nBoot=") + o.bootId + QLatin1Char('\n');
    f.write(text.toUtf8());
    return f.commit();
}

bool ReadParadoxLockOwnerRecord(const QString& lockFilePath, TParadoxLockOwner& owner)
{
    QFile f(dx::paths::resolve(lockFilePath));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.read(4096);
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines[0].trimmed() != kLockMagic) return false;
    // Filled apart from the caller's owner, which stays unchanged on every false return.
    TParadoxLockOwner o;
    bool havePid = false;
    bool haveHost = false;
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Host")) {
            o.host = value;
            haveHost = !value.isEmpty();
        } else if (key == QLatin1String("Pid")) {
            // "Pid=12x" does not convert and leaves havePid false, so the record is refused.
            o.pid = value.toLongLong(&havePid);
        } else if (key == QLatin1String("Boot")) {
            o.bootId = value;
        }
    }
    if (!havePid || !haveHost) return false;
    owner = o;
    return true;
}

bool IsParadoxLockFileRemovable(const QString& lockFilePath)
{
    TParadoxLockOwner rec;
    if (!ReadParadoxLockOwnerRecord(lockFilePath, rec)) return false;
    const TParadoxLockOwner me = CurrentParadoxLockOwner();
    // Process numbers and boot ids mean something only on the computer that issued them, so this
    // comes before both.
    if (rec.host.compare(me.host, Qt::CaseInsensitive) != 0) return false;
    // A lock from an earlier boot of this computer is held by nobody.
    if (!rec.bootId.isEmpty() && !me.bootId.isEmpty() && rec.bootId != me.bootId) return true;
    // This process is alive, so the test below would call its own lock held.
    if (rec.pid == me.pid) return true;
    return !ProcessAlive(rec.pid);
}

QStringList ParadoxLockFolders(const QString& dataFolder)
{
    // With the slash left on, the path() of "/lhc/data/" is "/lhc/data" and PHS would be sought
    // inside the data folder, not beside it.
    QString data = dx::paths::normalize(dataFolder);
    while (data.size() > 1 && data.endsWith(QLatin1Char('/'))) data.chop(1);
    QStringList folders;
    folders << data;
    folders << QFileInfo(data).path() + QStringLiteral("/PHS");
    QString cis = dx::paths::besideProgram(QStringLiteral("ciselnik"));
    while (cis.size() > 1 && cis.endsWith(QLatin1Char('/'))) cis.chop(1);
    folders << cis;
    return folders;
}

QStringList DeleteParadoxLockFiles(const QString& dataFolder)
{
    QStringList removed;
    for (const QString& folder : ParadoxLockFolders(dataFolder)) {
        for (const char* name : {"Pdoxusrs.lck", "Paradox.lck"}) {
            // Resolving also finds the name in another case, such as PDOXUSRS.LCK.
            const QString path = dx::paths::resolve(folder + QLatin1Char('/') + QLatin1String(name));
            if (!QFileInfo(path).isFile()) continue;
            if (!IsParadoxLockFileRemovable(path)) continue;
            if (QFile::remove(path)) removed << path;
        }
    }
    return removed;
}

