#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <mutex>

namespace dx::paths {

namespace {

std::mutex g_rootMutex;
QString g_explicitRoot;
QString g_createdRoot; // last root that was made sure to exist

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString absoluteDir(const QString& dir)
{
    const QString n = normalize(dir);
    return n.startsWith(QLatin1Char('/')) ? n : withSlash(QDir::currentPath()) + n;
}

// The entry of `dir` (ending with '/') whose name equals `name` ignoring
// case; empty when there is none. Sorted listing keeps the choice stable
// when several names differ only in case.
QString findIgnoringCase(const QString& dir, const QString& name)
{
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

} // namespace

QString normalize(const QString& path)
{
    QString result;
    result.reserve(path.size());
    bool lastWasSeparator = false;
    for (QChar c : path) {
        const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
        if (separator) {
            if (!lastWasSeparator)
                result += QLatin1Char('/');
        } else {
            result += c;
        }
        lastWasSeparator = separator;
    }
    return result;
}

QString resolve(const QString& path)
{
    const QString normalized = normalize(path);
    if (normalized.isEmpty())
        return normalized;
    const QString absolute = normalized.startsWith(QLatin1Char('/'))
                                 ? normalized
                                 : withSlash(QDir::currentPath()) + normalized;
    // A path that exists as written is its own answer: every folder on the
    // way exists under its exact name too (the walk below would keep each
    // name), so one look at the file system does instead of one per name.
    if (QFileInfo::exists(absolute))
        return absolute;
    const bool trailing = absolute.size() > 1 && absolute.endsWith(QLatin1Char('/'));
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString current = QStringLiteral("/");
    bool parentExists = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString name = part;
        if (parentExists && part != QLatin1String(".") && part != QLatin1String("..")) {
            if (!QFileInfo::exists(current + part)) {
                const QString found = findIgnoringCase(current, part);
                if (found.isEmpty())
                    parentExists = false; // the rest is to be created: keep as given
                else
                    name = found;
            }
        }
        current += name;
        if (i + 1 < parts.size())
            current += QLatin1Char('/');
    }
    if (trailing && !current.endsWith(QLatin1Char('/')))
        current += QLatin1Char('/');
    return current;
}

bool exists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo::exists(resolve(path));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0
        && S_ISLNK(st.st_mode);
}

QString programDir()
{
    static const QString dir = [] {
        const QFileInfo exe(QStringLiteral("/proc/self/exe"));
        const QString target = exe.canonicalFilePath();
        return withSlash(target.isEmpty() ? QDir::currentPath() : QFileInfo(target).absolutePath());
    }();
    return dir;
}

QString writableRoot()
{
    std::lock_guard lock(g_rootMutex);
    QString root = g_explicitRoot;
    if (root.isEmpty()) {
        const QString fromEnv = qEnvironmentVariable("DENDRIX24_ROOT");
        if (!fromEnv.isEmpty()) {
            root = absoluteDir(fromEnv);
        } else {
            // XDG asks to ignore a relative XDG_DATA_HOME.
            const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
            if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
                root = withSlash(normalize(xdg)) + QStringLiteral("dendrix24");
            else
                root = withSlash(QDir::homePath()) + QStringLiteral(".local/share/dendrix24");
        }
    }
    root = withSlash(root);
    if (root != g_createdRoot || !QFileInfo::exists(root)) {
        if (QDir().mkpath(root))
            g_createdRoot = root;
    }
    return root;
}

void setWritableRoot(const QString& root)
{
    std::lock_guard lock(g_rootMutex);
    g_explicitRoot = root.isEmpty() ? QString() : withSlash(absoluteDir(root));
}

QString besideProgram(const QString& name)
{
    QString relative = normalize(name);
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return resolve(writableRoot() + relative);
}

} // namespace dx::paths
