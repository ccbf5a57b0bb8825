/*
 * Wraps TIniFile for callers that need a single value, building one for the length of each call,
 * and tells whether a folder is writable by really writing an INI file there and removing it.
 */
#include "platform/ini/inifunctions.h"

#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void WriteIniString(const QString& file, const QString& section, const QString& ident, const QString& value)
{
    dx::ini::TIniFile ini(file);
    ini.WriteString(section, ident, value);
}

QString ReadIniString(const QString& file, const QString& section, const QString& ident,
                      const QString& defaultValue)
{
    dx::ini::TIniFile ini(file);
    return ini.ReadString(section, ident, defaultValue);
}

bool IsDirectoryWritable(const QString& folder)
{
    // Any exception, from resolving the path or from the write, means not writable.
    try {
        const QString dir = dx::paths::resolve(folder);
        // The INI writer would create a missing folder; a missing one is not writable.
        if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
        const QString path = QDir(dir).filePath(QStringLiteral("testZapi.pok"));
        {
            // The object is gone before the removal, whose own failure also answers false.
            dx::ini::TIniFile ini(path);
            ini.WriteString(QStringLiteral("Test"), QStringLiteral("Zapis"), QStringLiteral("1"));
        }
        return QFile::remove(path);
    } catch (...) {
        return false;
    }
}

