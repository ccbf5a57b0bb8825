#include "forest/element/sidefiles.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "forest/element/forestelement.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/lockfiles.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Sdileni");
const QString kHolderKey = QStringLiteral("Prave_uziva");
const QString kPidKey = QStringLiteral("Proces");
const QString kBootKey = QStringLiteral("Boot_id");
const QString kStartKey = QStringLiteral("Start_procesu");
const QString kNobody = QStringLiteral("nikdo");

// Sets of a side file only take their stored read-only value while the file
// loads: the share lock belongs to whoever loads the file, afterwards.
int g_loadingSideFile = 0;
int g_saveFaultStep = 0;

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

void Show(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Information)
{
    dx::ui::ui().message(text, kind);
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// ---- processes -------------------------------------------------------------------

QString ReadBootId()
{
    static const QString boot = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    }();
    return boot;
}

// The start of a process in clock ticks since boot (field 22 of its stat
// line); 0 when unknown. Tells a process from a later one that got the same
// number.
qint64 ProcessStartTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = f.readAll();
    const qsizetype close = line.lastIndexOf(')');  // the command name may hold anything
    if (close < 0) return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start with field 3 (state); field 22 is at 19.
    if (fields.size() <= 19) return 0;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);
    return ok ? ticks : 0;
}

struct Identity {
    QString host;
    qint64 pid = 0;
    QString boot;
    qint64 start = 0;
};

Identity Me()
{
    Identity me;
    me.host = GetComputerNameText();
    me.pid = qint64(::getpid());
    me.boot = ReadBootId();
    me.start = ProcessStartTicks(me.pid);
    return me;
}

// Whether a process of this computer named by number, boot and start still runs.
bool ProcessRuns(qint64 pid, const QString& boot, qint64 start)
{
    if (pid <= 0) return false;
    const QString myBoot = ReadBootId();
    if (!boot.isEmpty() && !myBoot.isEmpty() && boot != myBoot) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    if (start > 0) {
        const qint64 now = ProcessStartTicks(pid);
        if (now > 0 && now != start) return false;  // the number was given to a later process
    }
    return true;
}

// ---- the guard of the lock file ----------------------------------------------------

// How long a process waits for another's guard, and the age at which a
// guard of another computer counts as left behind.
constexpr int kGuardWaitMs = 10000;
constexpr qint64 kForeignGuardStaleMs = 30000;

QByteArray ReadAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The guard is created exclusively for the instant the lock file is read
// and rewritten; it names the process that made it.
class TLockGuard {
public:
    explicit TLockGuard(const QString& lockPath) : m_path(lockPath + QStringLiteral(".lck"))
    {
        const Identity me = Me();
        const QByteArray content = QStringLiteral("%1\n%2\n%3\n%4\n%5\n")
                                       .arg(me.host)
                                       .arg(me.pid)
                                       .arg(me.boot)
                                       .arg(me.start)
                                       .arg(QRandomGenerator::global()->generate64())
                                       .toUtf8();
        QElapsedTimer waited;
        waited.start();
        int failures = 0;
        for (;;) {
            QFile f(m_path);
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                const bool written = f.write(content) == content.size() && f.flush();
                f.close();
                if (!written) {
                    QFile::remove(m_path);
                    throw Exception(
                        QStringLiteral("Zámek ") + Quoted(m_path) + QStringLiteral(" nejde zapsat."));
                }
                return;
            }
            if (!QFileInfo::exists(m_path)) {
                // Not another's guard: the folder refuses the file.
                if (++failures > 3)
                    throw Exception(QStringLiteral("Zámek ") + Quoted(m_path)
                        + QStringLiteral(" nejde vytvořit: ") + f.errorString());
                continue;
            }
            if (BreakIfLeftBehind()) continue;
            if (waited.elapsed() > kGuardWaitMs)
                throw Exception(QStringLiteral("Zámek ") + Quoted(m_path)
                    + QStringLiteral(" drží jiný program, zkuste to znovu."));
            QThread::usleep(500 + QRandomGenerator::global()->bounded(1500));
        }
    }
    ~TLockGuard() { QFile::remove(m_path); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    // Breaks a guard whose maker cannot be in the middle of its step any
    // more: a dead process of this computer, or another computer's guard
    // older than half a minute. The guard is first renamed aside (only one
    // process can do that) and checked to be the one judged; a fresh guard
    // taken aside by mistake is put back.
    bool BreakIfLeftBehind()
    {
        const QByteArray seen = ReadAllOf(m_path);
        const QStringList f = QString::fromUtf8(seen).split(QLatin1Char('\n'));
        bool stale = false;
        if (f.size() >= 4 && f[0] == GetComputerNameText()) {
            stale = !ProcessRuns(f[1].toLongLong(), f[2], f[3].toLongLong());
        } else {
            // Another computer, or a guard being written this very moment.
            const QDateTime when = QFileInfo(m_path).lastModified();
            stale = when.isValid() && when.msecsTo(QDateTime::currentDateTime()) > kForeignGuardStaleMs;
        }
        if (!stale) return false;
        const QString aside = m_path + QStringLiteral(".stary") + QString::number(::getpid());
        if (::rename(Native(m_path).constData(), Native(aside).constData()) != 0)
            return true;  // somebody else broke it
        if (ReadAllOf(aside) != seen) {
            if (::link(Native(aside).constData(), Native(m_path).constData()) != 0 && errno != EEXIST)
                QFile::rename(aside, m_path);  // a folder without hard links
        }
        QFile::remove(aside);
        return true;
    }

    QString m_path;
};

// ---- the lock file -----------------------------------------------------------------

QString ResolvedLockPath(const QString& objectPath) { return dx::paths::resolve(ShareLockPath(objectPath)); }

// The lock as one snapshot of its section.
TShareLock ReadLockFile(const QString& lockPath)
{
    TShareLock lock;
    QString boot;
    qint64 start = 0;
    bool havePid = false;
    if (QFileInfo::exists(lockPath)) {
        QStringList values;
        dx::ini::TIniFile(lockPath).ReadSectionValues(kSection, values);
        bool haveHolder = false, haveBoot = false, haveStart = false;
        for (const QString& line : values) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1);
            if (!haveHolder && key.compare(kHolderKey, Qt::CaseInsensitive) == 0) {
                lock.holder = value;
                haveHolder = true;
            } else if (!havePid && key.compare(kPidKey, Qt::CaseInsensitive) == 0) {
                lock.pid = value.trimmed().toLongLong(&havePid);
            } else if (!haveBoot && key.compare(kBootKey, Qt::CaseInsensitive) == 0) {
                boot = value.trimmed();
                haveBoot = true;
            } else if (!haveStart && key.compare(kStartKey, Qt::CaseInsensitive) == 0) {
                start = value.trimmed().toLongLong();
                haveStart = true;
            }
        }
    }
    const Identity me = Me();
    if (lock.holder == kNobody || lock.holder.trimmed().isEmpty())
        lock.state = TShareLockState::Free;
    else if (lock.holder != me.host)
        lock.state = TShareLockState::OtherComputer;
    else if (!havePid || lock.pid <= 0)
        lock.state = TShareLockState::ThisComputer;
    else if (lock.pid == me.pid && (boot.isEmpty() || boot == me.boot) && (start == 0 || start == me.start))
        lock.state = TShareLockState::ThisProcess;
    else
        lock.state = ProcessRuns(lock.pid, boot, start) ? TShareLockState::LiveOtherProcess
                                                        : TShareLockState::DeadProcess;
    return lock;
}

// Rewrites the lock as a whole: a copy beside it takes the values and is
// renamed over it, so readers see the old lock or the new one.
void WriteLockFile(const QString& lockPath, bool ours)
{
    const QString tmp = lockPath + QStringLiteral(".novy") + QString::number(::getpid());
    QFile::remove(tmp);
    if (QFileInfo::exists(lockPath) && !QFile::copy(lockPath, tmp))
        throw Exception(QStringLiteral("Zámek ") + Quoted(lockPath) + QStringLiteral(" nejde přečíst."));
    try {
        dx::ini::TIniFile ini(tmp);
        if (ours) {
            const Identity me = Me();
            ini.WriteString(kSection, kHolderKey, me.host);
            ini.WriteString(kSection, kPidKey, QString::number(me.pid));
            ini.WriteString(kSection, kBootKey, me.boot);
            ini.WriteString(kSection, kStartKey, QString::number(me.start));
        } else {
            ini.WriteString(kSection, kHolderKey, kNobody);
            ini.DeleteKey(kSection, kPidKey);
            ini.DeleteKey(kSection, kBootKey);
            ini.DeleteKey(kSection, kStartKey);
        }
        if (::rename(Native(tmp).constData(), Native(lockPath).constData()) != 0)
            throw Exception(QStringLiteral("Zámek ") + Quoted(lockPath) + QStringLiteral(" nejde zapsat: ")
                + QString::fromLocal8Bit(strerror(errno)));
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
}

// Takes the lock when this process may do so without asking; the lock as
// it was found.
TShareLock TakeLockIfAllowed(const QString& objectPath)
{
    const QString lockPath = ResolvedLockPath(objectPath);
    TLockGuard guard(lockPath);
    const TShareLock seen = ReadLockFile(lockPath);
    if (MayTakeShareLock(seen.state)) WriteLockFile(lockPath, true);
    return seen;
}

void TakeLock(const QString& objectPath)
{
    const QString lockPath = ResolvedLockPath(objectPath);
    TLockGuard guard(lockPath);
    WriteLockFile(lockPath, true);
}

// Gives the lock back when it is this process's (or this computer's
// without a process, or a dead process's of this computer).
void ReleaseLock(const QString& objectPath)
{
    const QString lockPath = ResolvedLockPath(objectPath);
    if (!QFileInfo::exists(lockPath)) return;
    TLockGuard guard(lockPath);
    const TShareLockState state = ReadLockFile(lockPath).state;
    if (state == TShareLockState::ThisProcess || state == TShareLockState::ThisComputer
        || state == TShareLockState::DeadProcess)
        WriteLockFile(lockPath, false);
}

// The question when somebody else holds the file; true for "Ano".
bool AskToOverwrite(const QString& path, const QString& holder)
{
    return dx::ui::ui().askAnoNe(QStringLiteral("Soubor ") + Quoted(path) + QLatin1Char('\n')
        + QStringLiteral("je uživatelem ") + Quoted(holder) + QStringLiteral(" již otevřen pro zápis.")
        + QLatin1Char('\n')
        + QStringLiteral("Pokud jej přepišete, nemusí se zapsat některé změny. Chcete přesto zapsat?"));
}

// ---- saving ------------------------------------------------------------------------

void FaultPoint(int step)
{
    if (g_saveFaultStep == step) throw Exception(QStringLiteral("test fault"));
}

void RemoveIfExists(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Exception(QStringLiteral("Soubor ") + Quoted(path) + QStringLiteral(" nejde smazat."));
}

void MoveOver(const QString& from, const QString& to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) != 0)
        throw Exception(QStringLiteral("Soubor ") + Quoted(from) + QStringLiteral(" nejde přejmenovat."));
}

}  // namespace

// ---------------------------------------------------------------- path helpers

QString InsertBeforeExtension(const QString& path, const QString& insert)
{
    // The file name alone: a dot in a folder name is not the file's.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) return path + insert;
    return path.left(dot) + insert + path.mid(dot);
}

QString BackupFilePath(const QString& path, int k) { return InsertBeforeExtension(path, QString::number(k)); }

QString ReplacementTwinPath(const QString& path) { return InsertBeforeExtension(path, QStringLiteral("nn")); }

QString ShareLockPath(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + QStringLiteral(".UZI");
}

// ---------------------------------------------------------------- loading

TElement* LoadOwnerEntityFile(const QString& path, bool reportMissing)
{
    QString shown = path;
    QString file = dx::paths::resolve(path);
    const QString twinShown = ReplacementTwinPath(path);
    const QString twin = dx::paths::resolve(twinShown);
    const QFileInfo twinInfo(twin);
    if (twinInfo.isFile()) {
        const QFileInfo info(file);
        if (!info.exists() || info.lastModified() < twinInfo.lastModified()) {
            file = twin;
            shown = twinShown;
        } else {
            QFile::remove(twin);
        }
    }
    if (!QFileInfo(file).isFile()) {
        if (reportMissing) Show(QStringLiteral("Soubor ") + Quoted(shown) + QStringLiteral(" neexistuje."));
        return nullptr;
    }
    std::unique_ptr<TElement> root;
    {
        struct Loading {
            Loading() { ++g_loadingSideFile; }
            ~Loading() { --g_loadingSideFile; }
        } loading;
        root.reset(LoadElementFile(file));
    }
    if (!root) {
        Show(QStringLiteral("Soubor ") + Quoted(shown) + QStringLiteral(" nejde načíst jako Kvr."),
            dx::ui::MessageKind::Error);
        return nullptr;
    }
    auto* owner = dynamic_cast<TOwnerEntity*>(root.get());
    if (owner && owner->GetName() == QStringLiteral("BaUKL")) {
        // The wrapper goes; its first child is the content.
        TElement* content = owner->Count() > 0 ? owner->Get(0) : nullptr;
        if (content) owner->RemoveElement(content);
        root.reset(content);
        owner = dynamic_cast<TOwnerEntity*>(content);
    }
    if (!owner) {
        Show(QStringLiteral("Soubor ") + Quoted(shown) + QStringLiteral(" neobsahuje TOwnerEntity."),
            dx::ui::MessageKind::Error);
        return nullptr;
    }
    return root.release();
}

TLesniMnozina* LoadSharedMnozina(const QString& path)
{
    std::unique_ptr<TElement> root(LoadOwnerEntityFile(path, true));
    if (!root) return nullptr;
    auto* set = dynamic_cast<TLesniMnozina*>(root.get());
    if (!set) {
        Show(QStringLiteral("Soubor ") + Quoted(path) + QStringLiteral(" neobsahuje TLesniMnozina."),
            dx::ui::MessageKind::Error);
        return nullptr;
    }
    root.release();
    set->SetAdresaKavru(path);
    const TShareLockState state = ReadShareLock(path).state;
    set->SetPouzeCteni(!(state == TShareLockState::ThisProcess || state == TShareLockState::ThisComputer
        || state == TShareLockState::DeadProcess));
    return set;
}

TShareLock ReadShareLock(const QString& objectPath) { return ReadLockFile(ResolvedLockPath(objectPath)); }

bool MayTakeShareLock(TShareLockState state)
{
    switch (state) {
    case TShareLockState::Free:
    case TShareLockState::ThisProcess:
    case TShareLockState::ThisComputer:
    case TShareLockState::DeadProcess:
        return true;
    case TShareLockState::LiveOtherProcess:
    case TShareLockState::OtherComputer:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- saving

void SetSideFileSaveFaultForTests(int step) { g_saveFaultStep = step; }

bool SaveEntityFileWithBackups(TElement* element, const QString& path, int backups, bool noGandalf)
{
    int step = 1;
    QString fresh;
    TSave save;
    try {
        FaultPoint(step);
        ProcessPendingMessages();

        step = 2;
        FaultPoint(step);
        if (!element) throw Exception(QStringLiteral("nothing to save"));
        const QString target = dx::paths::resolve(path);
        const QFileInfo targetInfo(target);
        if (target.isEmpty() || !QDir().mkpath(targetInfo.absolutePath()))
            throw Exception(QStringLiteral("no folder"));

        // The new file is whole before any copy moves. Its name is this
        // save's own: window messages run during a save, and another save
        // of the same file may start meanwhile.
        step = 3;
        static int saves = 0;
        fresh = QDir(targetInfo.absolutePath())
                    .filePath(QStringLiteral(".%1.ukladani%2-%3")
                                  .arg(targetInfo.fileName())
                                  .arg(::getpid())
                                  .arg(++saves));
        FaultPoint(step);
        save.SetInput(element);
        save.FileName = fresh;
        save.NoGandalf = noGandalf;
        save.MuteFileEvents = 1;
        save.DoIt();

        // The oldest copy goes, the others move one number up.
        step = 4;
        FaultPoint(step);
        if (backups > 0) RemoveIfExists(dx::paths::resolve(BackupFilePath(target, backups)));
        step = 5;
        FaultPoint(step);
        for (int k = backups - 1; k >= 1; --k) {
            const QString to = dx::paths::resolve(BackupFilePath(target, k + 1));
            const QString from = dx::paths::resolve(BackupFilePath(target, k));
            RemoveIfExists(to);
            if (QFileInfo::exists(from)) MoveOver(from, dx::paths::resolve(BackupFilePath(target, k + 1)));
        }

        // The previous file becomes backup 1 while staying in place: a hard
        // link, or a whole copy renamed into place.
        step = 6;
        FaultPoint(step);
        if (backups > 0) {
            const QString first = dx::paths::resolve(BackupFilePath(target, 1));
            RemoveIfExists(first);
            if (QFileInfo::exists(target)
                && ::link(Native(target).constData(), Native(first).constData()) != 0) {
                const QString copy = fresh + QStringLiteral(".kopie");
                QFile::remove(copy);
                if (!QFile::copy(target, copy)) {
                    QFile::remove(copy);
                    throw Exception(QStringLiteral("no copy"));
                }
                MoveOver(copy, first);
            }
        }

        // One rename puts the new file in place of the old one.
        step = 7;
        FaultPoint(step);
        MoveOver(fresh, target);
        fresh.clear();

        step = 8;
        FaultPoint(step);
        save.PostTextMsg(tm_FileSaved, target);
        ProcessPendingMessages();
        return true;
    } catch (...) {
        if (!fresh.isEmpty()) QFile::remove(fresh);
        Show(QStringLiteral("Chyba při ukládání do bloku ") + Quoted(path) + QStringLiteral("  č.")
                + QString::number(step),
            dx::ui::MessageKind::Error);
        return false;
    }
}

// ---------------------------------------------------------------- members

bool TObecnyLesniPrvek::SaveToFileWithBackups(const QString& path, int backups)
{
    return SaveEntityFileWithBackups(this, path, backups, true);
}

void TLesniMnozina::SetPouzeCteni(bool value)
{
    // A set being loaded takes its stored value; the lock is the loader's business.
    if (g_loadingSideFile > 0) {
        SetPouzeCteniFlag(value);
        return;
    }
    int mark = 0;
    try {
        mark = 1;
        if (value) {
            mark = 2;
            if (!PouzeCteni() && KontrolovatSdileni() && !AdresaKavru().isEmpty()) ReleaseLock(AdresaKavru());
            mark = 3;
            SetPouzeCteniFlag(true);
            return;
        }
        mark = 4;
        if (!KontrolovatSdileni() || AdresaKavru().isEmpty()) {  // a set without a file has no lock
            SetPouzeCteniFlag(false);
            return;
        }
        mark = 5;
        const TShareLock seen = TakeLockIfAllowed(AdresaKavru());
        mark = 6;
        if (MayTakeShareLock(seen.state)) {
            SetPouzeCteniFlag(false);
            return;
        }
        mark = 7;
        if (AskToOverwrite(AdresaKavru(), seen.holder)) {
            mark = 8;
            TakeLock(AdresaKavru());
            mark = 9;
            SetPouzeCteniFlag(false);
        } else {
            mark = 10;
            SetPouzeCteniFlag(true);
        }
    } catch (...) {
        Show(QStringLiteral(" chyba v TLesniMnozina.SetPouzeCteni chy=") + QString::number(mark),
            dx::ui::MessageKind::Error);
        Show(QStringLiteral("AO=") + AdresaKavru(), dx::ui::MessageKind::Error);
        Show(QStringLiteral("historie=") + historie, dx::ui::MessageKind::Error);
    }
}

void TLesniMnozina::OdhlasSeZeZapisu()
{
    if (PouzeCteni() || !KontrolovatSdileni() || AdresaKavru().isEmpty()) return;
    try {
        ReleaseLock(AdresaKavru());
    } catch (const std::exception& e) {
        Show(ExceptionText(e), dx::ui::MessageKind::Error);
    }
}

bool TLesniMnozina::UlozDoKavruPodleAdresy(int backups)
{
    if (PouzeCteni()) return false;
    if (KontrolovatSdileni() && !AdresaKavru().isEmpty()) {
        TShareLock seen;
        try {
            seen = TakeLockIfAllowed(AdresaKavru());
        } catch (const std::exception& e) {
            Show(ExceptionText(e), dx::ui::MessageKind::Error);
            return false;
        }
        if (!MayTakeShareLock(seen.state)) {
            if (!AskToOverwrite(AdresaKavru(), seen.holder)) return false;
            const bool saved = SaveEntityFileWithBackups(this, AdresaKavru(), backups);
            try {
                TakeLock(AdresaKavru());
            } catch (const std::exception& e) {
                Show(ExceptionText(e), dx::ui::MessageKind::Error);
            }
            return saved;
        }
    }
    return SaveEntityFileWithBackups(this, AdresaKavru(), backups);
}
