/*
 * Builds new content in a hidden file beside the target, then swaps it in. The order matters:
 * permissions and any old content go in first, the file is closed, the callback writes to it by
 * path, and the rename comes last.
 */
#include "forest/catalogue/replacefile.h"

#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

void ReplaceFileWhole(
    const QString& target, bool keepOld, const std::function<void(const QString& tempPath)>& write)
{
    const QString path = dx::paths::resolve(target);
    const QFileInfo info(path);
    QString tempPath;
    {
        // The same folder keeps the rename within one file system, which it cannot cross.
        QTemporaryFile temp(
            info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
        // The object is destroyed before write runs and would delete the file with it; hence the
        // removal by hand on each failure below.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw Exception(
                QStringLiteral("nelze založit dočasný soubor u \"%1\": %2").arg(path, temp.errorString()));
        tempPath = temp.fileName();
        // A temporary file is private to its owner; the file it replaces
        // keeps the permissions it had (a new one gets the usual ones).
        temp.setPermissions(info.exists() ? info.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (keepOld && info.exists()) {
            QFile old(path);
            bool ok = old.open(QIODevice::ReadOnly);
            const QByteArray bytes = ok ? old.readAll() : QByteArray();
            // Flushing brings out errors of buffered writes while they can still be reported.
            ok = ok && old.error() == QFile::NoError && temp.write(bytes) == bytes.size() && temp.flush();
            if (!ok) {
                temp.close();
                QFile::remove(tempPath);
                throw Exception(QStringLiteral("nelze zkopírovat \"%1\"").arg(path));
            }
        }
        temp.close();
    }
    try {
        write(tempPath);
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
    // On POSIX systems std::rename replaces an existing target, which QFile::rename refuses to do.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tempPath);
        throw Exception(QStringLiteral("nelze přejmenovat \"%1\" na \"%2\"").arg(tempPath, path));
    }
}
