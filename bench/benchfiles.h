#pragma once
// Copies of the sample units the benchmarks work on (a module adds its
// indexes and a save adds rows, so the build's units stay as they were).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace bench {

// Copies the folder with everything below it into to (made when missing),
// replacing the files a copy made before left there.
inline void CopyDir(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + f.fileName();
        if (f.isDir()) {
            CopyDir(f.filePath(), target);
        } else {
            QFile::remove(target);
            QFile::copy(f.filePath(), target);
        }
    }
}

}  // namespace bench
