/*
 * Holds one process-wide symbol directory and turns script names into absolute paths, resolving
 * both against the root directory of platform/paths.
 */
#include "gis/engine/enginedirs.h"

#include "platform/paths/rootpaths.h"

#include <optional>

namespace {

std::optional<QString>& ServiceDirectoryText()
{
    // Optional, so that a directory set to empty text differs from none set.
    static std::optional<QString> dir;
    return dir;
}

}  // namespace

QString EngineServiceDirectory()
{
    if (const std::optional<QString>& dir = ServiceDirectoryText()) return *dir;
    // Worked out anew on every call, so an unset directory follows the root.
    QString dir = ExpandRootPath(QString());
    return ExcludeBackslash(dir);
}

void SetEngineServiceDirectory(const QString& directory) { ServiceDirectoryText() = directory; }

void ResetEngineServiceDirectory() { ServiceDirectoryText().reset(); }

QString ExpandScriptName(const QString& name, const QString& scriptDirectory)
{
    if (name.isEmpty()) return QString();
    QString expanded = name;
    expanded.replace(QStringLiteral("$SCRIPT"), scriptDirectory, Qt::CaseInsensitive);
    return ExpandRootPath(expanded);
}
