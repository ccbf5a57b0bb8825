/*
 * Works on path texts: expansion joins a relative path to a base that ends in a separator, a blank
 * base standing for the root directory and a blank root for the executable's folder. The opposite
 * direction brings path and folder to a clean absolute form and compares them as text. The root
 * and store directories are program-wide strings, so a new root shows in the next call.
 */
#include "platform/paths/rootpaths.h"

#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

static bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

QString GetExeDir()
{
    QString dir;
    // Without an application object Qt cannot tell the directory, so the process's own link is
    // read: /opt/app/prog loses its last section and gives /opt/app.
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
    // A colon anywhere makes the path absolute, not just one after a drive letter.
    return !path.contains(QLatin1Char(':')) && !path.startsWith(QLatin1String("\\\\"))
           && !path.startsWith(QLatin1Char('/'));
}

QString ExpandRootPath(const QString& path)
{
    // A copy: the separator added below does not reach the stored root.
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

namespace {
// The absolute form of a path with '/' separators, without "." and ".."
// and without a trailing separator.
QString CleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QDir(dx::paths::normalize(path)).absolutePath());
}
// The part of path below folder ("" for the folder itself), or none when
// the path lies elsewhere; both are taken absolute.
std::optional<QString> PartBelow(const QString& path, const QString& folder)
{
    const QString p = CleanAbsolute(path);
    const QString f = CleanAbsolute(folder);
    if (p == f) return QString();
    // The separator belongs to the prefix, so /srv/data2 does not count as lying below /srv/data;
    // the file system root already ends in one.
    const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
    if (!p.startsWith(prefix)) return std::nullopt;
    return p.mid(prefix.size());
}
}  // namespace

QString RelativeToFolder(const QString& path, const QString& base)
{
    const QString t = path.trimmed();
    if (base.trimmed().isEmpty() || t.isEmpty() || IsRelativePath(t)) return path;
    const std::optional<QString> below = PartBelow(t, base);
    if (!below) return path;
    // The folder itself becomes a dot, since FromFolder hands a blank path back unexpanded.
    return below->isEmpty() ? QStringLiteral(".") : *below;
}

QString RelativeToRoot(const QString& path) { return RelativeToFolder(path, GetRootDirectory()); }

QString FromFolder(const QString& path, const QString& base)
{
    const QString t = path.trimmed();
    if (t.isEmpty() || !IsRelativePath(t)) return path;
    // Cleaning turns /srv/k/. into /srv/k, which undoes the dot of RelativeToFolder.
    return QDir::cleanPath(ExpandPathFrom(base, dx::paths::normalize(t)));
}

QString FromRootDirectory(const QString& path) { return FromFolder(path, QString()); }

QString MovedWithFolder(const QString& path, const QString& from, const QString& to)
{
    const QString t = path.trimmed();
    if (t.isEmpty() || IsRelativePath(t) || from.trimmed().isEmpty() || to.trimmed().isEmpty()) return path;
    const std::optional<QString> below = PartBelow(t, from);
    if (!below) return path;
    const QString base = CleanAbsolute(to);
    return below->isEmpty() ? base : QDir(base).filePath(*below);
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
    // Just one goes: a// becomes a/, and / becomes empty.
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
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static RootTexts r;
    return r;
}
} // namespace

QString GetRootDirectory() { return roots().root; }
void SetRootDirectory(const QString& value) { roots().root = value; }
QString GetStoreDirectory() { return roots().store; }
void SetStoreDirectory(const QString& value) { roots().store = value; }
