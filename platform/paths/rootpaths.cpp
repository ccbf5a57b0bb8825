#include "platform/paths/rootpaths.h"

#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QFileInfo>

static bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

QString GetExeDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return IncludeBackslash(dir);
}

QString GetWindowsDir()
{
    QString dir = dx::paths::writableRoot();
    return IncludeBackslash(dir);
}

bool IsRelativePath(const QString& path)
{
    return !path.contains(QLatin1Char(':')) && !path.startsWith(QLatin1String("\\\\"))
           && !path.startsWith(QLatin1Char('/'));
}

QString ExpandRootPath(const QString& path)
{
    QString base = GetRootDirectory();
    if (base.isEmpty())
        base = GetExeDir();
    else
        IncludeBackslash(base);
    if (path.isEmpty())
        return base;
    return IsRelativePath(path) ? base + path : path;
}

QString ExpandPathFrom(const QString& base, const QString& path)
{
    if (base.isEmpty())
        return ExpandRootPath(path);
    QString b = base;
    IncludeBackslash(b);
    if (path.isEmpty())
        return b;
    return IsRelativePath(path) ? b + path : path;
}

QString IncludeBackslash(QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("/");
    if (!endsWithSeparator(path))
        path += QLatin1Char('/');
    return path;
}

QString AppendBackslash(QString& path)
{
    return IncludeBackslash(path);
}

QString ExcludeBackslash(QString& path)
{
    if (path.isEmpty())
        return QString();
    if (endsWithSeparator(path))
        path.chop(1);
    return path;
}

namespace {
struct RootTexts {
    QString root;
    QString store;
};
RootTexts& roots()
{
    static RootTexts r;
    return r;
}
} // namespace

QString GetRootDirectory() { return roots().root; }
void SetRootDirectory(const QString& value) { roots().root = value; }
QString GetStoreDirectory() { return roots().store; }
void SetStoreDirectory(const QString& value) { roots().store = value; }
