// libFuzzer target of the archive reader: any bytes as a zip archive,
// unpacked into a fresh folder. Unpacking must end in the unpacked tree or
// an EArchiveError, and nothing may appear beside the target folder nor be
// a link inside it. An archive that unpacks is packed again from the tree
// and unpacked once more: the second tree must hold the same files with the
// same bytes.
#include "cmake/fuzz/fuzzinput.h"
#include "platform/archive/archive.h"

#include <QDirIterator>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fault(const char* what, const QString& path)
{
    std::fprintf(stderr, "unzip_fuzz: %s: %s\n", what, qPrintable(path));
    std::abort();
}

QStringList Names(const QString& folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The files below root with their bytes, folders as "name/".
QStringList Tree(const QString& root)
{
    QStringList list;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink()) Fault("a link in the unpacked tree", fi.filePath());
        const QString rel = QDir(root).relativeFilePath(fi.filePath());
        if (fi.isDir()) {
            list.append(rel + QLatin1Char('/'));
            continue;
        }
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) Fault("an unpacked file cannot be read", fi.filePath());
        list.append(rel + QLatin1Char('=') + QString::fromLatin1(f.readAll().toHex()));
    }
    list.sort();
    return list;
}

bool Unpack(const QString& zip, const QString& target)
{
    try {
        dx::archive::UnpackArchive(zip, target);
        return true;
    } catch (const dx::archive::EArchiveError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString dir = dx::fuzz::InputFolder(QStringLiteral("unzip_fuzz"));
    const QString zip = dir + QStringLiteral("/in.zip");
    const QString box = dir + QStringLiteral("/box");
    QDir(box).removeRecursively();
    QFile::remove(dir + QStringLiteral("/again.zip"));
    if (!QDir().mkpath(box + QStringLiteral("/dst")))
        dx::fuzz::Fail(QStringLiteral("making ") + box, QString());
    dx::fuzz::WriteInput(zip, data, size);
    const bool unpacked = Unpack(zip, box + QStringLiteral("/dst"));
    if (Names(box) != QStringList {QStringLiteral("dst")}) Fault("something beside the target folder", box);
    if (Names(dir) != (QStringList {QStringLiteral("box"), QStringLiteral("in.zip")}))
        Fault("something beside the box", dir);
    const QStringList first = Tree(box + QStringLiteral("/dst"));
    if (!unpacked) return 0;
    const QString again = dir + QStringLiteral("/again.zip");
    dx::archive::PackDirectory(again, box + QStringLiteral("/dst"));
    QDir().mkpath(box + QStringLiteral("/dst2"));
    if (!Unpack(again, box + QStringLiteral("/dst2"))) Fault("a packed tree does not unpack", again);
    if (Tree(box + QStringLiteral("/dst2")) != first) Fault("the tree packed again differs", again);
    return 0;
}
