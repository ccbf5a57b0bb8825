#pragma once
// Copies of the sample units the benchmarks work on (a module adds its
// indexes and a save adds rows, so the build's units stay as they were).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace bench {

// Copies the folder with everything below it into to (made when missing).
inline void CopyDir(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            CopyDir(f.filePath(), to + QLatin1Char('/') + f.fileName());
        else
            QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    }
}

}  // namespace bench
