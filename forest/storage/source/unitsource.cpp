// The survey of a folder the drivers identify their kinds by, and the one
// refusal of the read-only storages.
//
// Only the folder's own files are looked at, by name (letter case ignored);
// no SQL text and no path text is made of anything the folder holds, so a
// file or folder name with quotes, semicolons or ".." in it is only ever a
// name.
#include "forest/storage/source/unitsource.h"

#include "forest/storage/source/codelisthome.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TSourceFolder SurveySourceFolder(const QString& directoryText, bool acceptPre2011)
{
    TSourceFolder f;
    QString dir = directoryText.trimmed();
    if (dir.endsWith(QLatin1Char('\\')) || (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))) dir.chop(1);
    f.directory = dir;
    f.acceptPre2011 = acceptPre2011;
    f.path = dx::paths::resolve(dir);
    f.isFolder = !dir.isEmpty() && QFileInfo(f.path).isDir();
    if (f.isFolder) f.files = QDir(f.path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return f;
}

QString TSourceFolder::File(const QString& name) const
{
    if (!isFolder) return QString();
    const QString found = dx::paths::resolve(path + QLatin1Char('/') + name);
    return QFileInfo(found).isFile() ? found : QString();
}

QStringList TSourceFolder::FirstLines(const QString& name, int count) const
{
    QStringList lines;
    const QString file = File(name);
    // No such file, or a link to another place, which is never read.
    if (file.isEmpty() || dx::paths::isLink(file)) return lines;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return lines;
    while (lines.size() < count && !f.atEnd()) {
        QByteArray line = f.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines.append(dx::encoding::fromCodePage(line, "CP1250"));
    }
    return lines;
}

// ---- the read-only storages ------------------------------------------------------------

void TReadOnlyUnitSource::WriteHeader(TLHC&) { throw Exception(Refusal()); }

bool TReadOnlyUnitSource::Resave(TOddeleni&, TVcetneBarev)
{
    dx::ui::ui().message(Refusal(), dx::ui::MessageKind::Warning);
    return false;
}

bool TReadOnlyUnitSource::Delete(TOddeleni&)
{
    dx::ui::ui().message(Refusal(), dx::ui::MessageKind::Warning);
    return false;
}

// ---- code-list homes ---------------------------------------------------------------------

QString CodeListHome98(const QString& dataFolder)
{
    const QString root = GetRootDirectory();
    if (!root.isEmpty() && QFileInfo(dx::paths::resolve(root + QStringLiteral("/CISELNIK"))).isDir())
        return root;
    const QString near = NearestFolderHolding(dataFolder, QStringLiteral("CISELNIK"));
    return near.isEmpty() ? root : near;
}

QString NearestFolderHolding(const QString& start, const QString& child)
{
    QString folder = dx::paths::resolve(start);
    for (int up = 0; up < 4 && !folder.isEmpty(); ++up) {
        if (QFileInfo(dx::paths::resolve(folder + QLatin1Char('/') + child)).isDir()) return folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) break;
        folder = parent;
    }
    return QString();
}
