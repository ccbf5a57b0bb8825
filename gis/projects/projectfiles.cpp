/*
 * Saves, exchanges, moves and copies files so that a new content takes a name through a rename,
 * never by writing into the file in place. A save or copy first makes a temporary file in the
 * target's own folder, holds its name in a guard that deletes it if anything throws, renames it
 * over the target and then clears the guard. Helpers report errors by throwing, which is what sets
 * off the guards and the undo steps. The points between stages call one process-wide hook, which
 * may throw like a real failure.
 */
#include "gis/projects/projectfiles.h"

#include "core/model/messages.h"
#include "core/stream/saver.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A function-local static, so one hook serves the whole process. While it is empty, Step does
// nothing.
std::function<void(const char*)>& TestHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void Step(const char* name)
{
    if (TestHook()) TestHook()(name);
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void Fail(const QString& what, const QString& file, const QString& reason)
{
    throw Exception(what + QStringLiteral(" ") + file + QStringLiteral(": ") + reason);
}

// Refuses a name that is a symbolic link: data files are written only under
// their own names.
void RefuseLink(const QString& file)
{
    if (dx::paths::isLink(file))
        Fail(QStringLiteral("Soubor"), file, QStringLiteral("je symbolický odkaz, nelze jej přepsat"));
}

// The directory entry of a rename reaches the disk.
void SyncDirectory(const QString& file)
{
    const int fd = ::open(Native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Opens the file anew by name, since fsync acts on the file's data whichever descriptor wrote it.
void SyncFile(const QString& file)
{
    const int fd = ::open(Native(file).constData(), O_RDONLY);
    if (fd < 0) Fail(QStringLiteral("Soubor"), file, SystemError());
    const bool ok = ::fsync(fd) == 0;
    // The reason is taken before close, which may overwrite errno.
    const QString reason = ok ? QString() : SystemError();
    ::close(fd);
    if (!ok) Fail(QStringLiteral("Soubor"), file, reason);
}

// Replaces an existing target in one step. The folder is synced only after the rename has
// succeeded, and errno is read before anything else is called.
void RenameChecked(const QString& from, const QString& to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) != 0)
        Fail(QStringLiteral("Soubor ") + from + QStringLiteral(" nelze přejmenovat na"), to, SystemError());
    SyncDirectory(to);
}

mode_t NewFileMode()
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the result is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t FileMode(const QString& file)
{
    struct stat st { };
    // The mask 07777 drops the file type from st_mode: 0100640 gives 0640. When stat fails, the
    // mode of a new file is used.
    return ::stat(Native(file).constData(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
}

// A free name beside the file for a temporary copy of it, created empty so
// that no other writer takes it.
QString TemporaryBeside(const QString& file)
{
    // The same folder means the same file system, which rename needs. For /p/a.kvr the name is
    // /p/.a.kvr. followed by six characters that Qt picks.
    QTemporaryFile temp(QFileInfo(file).absolutePath() + QStringLiteral("/.") + QFileInfo(file).fileName()
        + QStringLiteral(".XXXXXX"));
    // The file must outlive this object; from the return on, the caller has to rename or remove
    // it.
    temp.setAutoRemove(false);
    if (!temp.open()) Fail(QStringLiteral("Dočasný soubor vedle"), file, temp.errorString());
    // The file keeps the permissions it had; a new one gets those of any
    // new file, not the private ones of a temporary file.
    if (::fchmod(temp.handle(), QFileInfo::exists(file) ? FileMode(file) : NewFileMode()) != 0)
        Fail(QStringLiteral("Dočasný soubor vedle"), file, SystemError());
    return temp.fileName();
}

// Owns a temporary file until its name is cleared. Clear it only once the file has been renamed or
// handed to a caller, or the destructor deletes it.
struct TRemoveOnFailure {
    QString file;
    ~TRemoveOnFailure()
    {
        if (!file.isEmpty()) QFile::remove(file);
    }
};

// The model file written whole under a temporary name beside target.
QString WriteBeside(TElement* root, const QString& target)
{
    // The result is not looked at: if the folder is still missing, TemporaryBeside raises.
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = TemporaryBeside(target);
    TRemoveOnFailure guard {temp};
    TSave save;
    save.SetInput(root);
    save.FileName = temp;
    save.MuteFileEvents = 1;
    save.DoIt();
    guard.file.clear();
    return temp;
}

// Copies source into a temporary file beside target, on the disk when done.
QString CopyBeside(const QString& source, const QString& target)
{
    // The copy takes the permissions of an existing target, or those of a new file, not those of
    // source.
    const QString temp = TemporaryBeside(target);
    TRemoveOnFailure guard {temp};
    QFile in(source);
    QFile out(temp);
    if (!in.open(QIODevice::ReadOnly)) Fail(QStringLiteral("Soubor"), source, in.errorString());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("Soubor"), temp, out.errorString());
    // Blocks of 65536 bytes: a file of 150000 bytes is read as 65536, 65536 and 18928, then a read
    // of 0 ends the loop.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) Fail(QStringLiteral("Soubor"), source, in.errorString());
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) Fail(QStringLiteral("Soubor"), temp, out.errorString());
    }
    // QFile buffers what is written, so a full disk may show only here or at close.
    if (!out.flush()) Fail(QStringLiteral("Soubor"), temp, out.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError) Fail(QStringLiteral("Soubor"), temp, out.errorString());
    // Catches a source whose length changed while it was being copied.
    if (out.size() != in.size()) Fail(QStringLiteral("Soubor"), temp, QStringLiteral("kopie není úplná"));
    SyncFile(temp);
    guard.file.clear();
    return temp;
}

void PostSaved(const QString& fileName)
{
    TElement poster;
    poster.PostTextMsg(tm_FileSaved, fileName);
}

}  // namespace

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype slash
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator: a/b.kvr becomes a/b.KV_, but a.d/b becomes
    // a.d/b.KV_. With neither dot nor slash both are -1, and the extension is appended.
    if (dot > slash) return fileName.left(dot) + extension;
    return fileName + extension;
}

void SaveModelFileWithBackup(TElement* root, const QString& fileName)
{
    const QString file = dx::paths::resolve(fileName);
    const QString backup = dx::paths::resolve(ChangeFileExt(fileName, QStringLiteral(".KV_")));
    RefuseLink(file);
    RefuseLink(backup);
    const QString written = WriteBeside(root, file);
    TRemoveOnFailure guard {written};
    Step("written");
    if (QFileInfo::exists(file)) {
        // The former content becomes the backup by a second name of the
        // same file (a copy where the file system has no links), put in
        // place of the former backup in one rename.
        const QString link = TemporaryBeside(backup);
        TRemoveOnFailure linkGuard {link};
        // link() refuses an existing name, so the empty placeholder has to go first.
        QFile::remove(link);
        if (::link(Native(file).constData(), Native(link).constData()) != 0) {
            const QString copy = CopyBeside(file, backup);
            // Puts the copy under the name the link would have had, so both ways go on with the
            // same rename below.
            RenameChecked(copy, link);
        }
        Step("backup-linked");
        RenameChecked(link, backup);
        linkGuard.file.clear();
        Step("backup");
    }
    // Only the directory entry changes here, so the former content lives on under the backup name.
    RenameChecked(written, file);
    guard.file.clear();
    Step("renamed");
    PostSaved(fileName);
}

void SaveModelFileInPlace(TElement* root, const QString& fileName)
{
    const QString file = dx::paths::resolve(fileName);
    RefuseLink(file);
    const QString written = WriteBeside(root, file);
    TRemoveOnFailure guard {written};
    Step("written");
    RenameChecked(written, file);
    guard.file.clear();
    Step("renamed");
    PostSaved(fileName);
}

// With data holding A and backup B, the renames give swap=A, then data=B, then backup=A. Each
// catch block undoes the renames made so far and passes the error on.
void ExchangeWithBackup(const QString& dataFile, const QString& backupFile, const QString& swapFile)
{
    const QString data = dx::paths::resolve(dataFile);
    const QString backup = dx::paths::resolve(backupFile);
    const QString swap = dx::paths::resolve(swapFile);
    RefuseLink(data);
    RefuseLink(backup);
    RefuseLink(swap);
    if (QFileInfo::exists(swap)) RemoveFileChecked(swap);
    // Neither name may be taken over by a rename while the other is missing.
    if (!QFileInfo::exists(data)) Fail(QStringLiteral("Soubor"), data, QStringLiteral("neexistuje"));
    if (!QFileInfo::exists(backup)) Fail(QStringLiteral("Soubor"), backup, QStringLiteral("neexistuje"));
    RenameChecked(data, swap);
    try {
        Step("swap");
        RenameChecked(backup, data);
    } catch (...) {
        RenameChecked(swap, data);
        throw;
    }
    try {
        Step("exchanged");
        RenameChecked(swap, backup);
    } catch (...) {
        // The order matters: B must leave the data name before A returns to it, or A would replace
        // B.
        RenameChecked(data, backup);
        RenameChecked(swap, data);
        throw;
    }
    Step("renamed");
}

void MoveFileChecked(const QString& sourceFile, const QString& targetFile)
{
    const QString source = dx::paths::resolve(sourceFile);
    const QString target = dx::paths::resolve(targetFile);
    RefuseLink(source);
    RefuseLink(target);
    if (!QFileInfo::exists(source)) Fail(QStringLiteral("Soubor"), source, QStringLiteral("neexistuje"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Called directly rather than through RenameChecked, because errno must tell a move across
    // file systems (EXDEV) from a real failure.
    if (::rename(Native(source).constData(), Native(target).constData()) == 0) {
        SyncDirectory(target);
        // The source folder lost an entry, and it may be another folder than the target's.
        SyncDirectory(source);
        Step("moved");
        return;
    }
    if (errno != EXDEV)
        Fail(QStringLiteral("Soubor ") + source + QStringLiteral(" nelze přesunout do"), target,
            SystemError());
    const QString copy = CopyBeside(source, target);
    TRemoveOnFailure guard {copy};
    Step("copied");
    RenameChecked(copy, target);
    guard.file.clear();
    Step("moved");
    RemoveFileChecked(source);
}

void CopyFileChecked(const QString& sourceFile, const QString& targetFile)
{
    const QString source = dx::paths::resolve(sourceFile);
    const QString target = dx::paths::resolve(targetFile);
    RefuseLink(source);
    RefuseLink(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A missing source raises in here, before target is touched.
    const QString copy = CopyBeside(source, target);
    TRemoveOnFailure guard {copy};
    Step("copied");
    RenameChecked(copy, target);
    guard.file.clear();
}

void RemoveFileChecked(const QString& fileName)
{
    const QString file = dx::paths::resolve(fileName);
    // exists() follows links and is false for a link whose target is gone; the second test lets
    // such a link be removed too. A name that is not there counts as success.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink()) return;
    if (::unlink(Native(file).constData()) != 0) Fail(QStringLiteral("Soubor"), file, SystemError());
    SyncDirectory(file);
}

void dx::projects::detail::setProjectFileTestHook(std::function<void(const char*)> hook)
{
    TestHook() = std::move(hook);
}
