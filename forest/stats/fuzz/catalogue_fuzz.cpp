// libFuzzer target of the catalogue's walk over the disk: the input is a
// tree of folders and files, laid out in a folder of its own, which the
// catalogue reads twice, as the root of the units' auxiliary folders
// ("*.pom" with their identifi.ini and Obdelni.Kvr) and as the folder
// dvx.ini names for the disk scan (every folder holding LHC.DB, PP.FST or a
// SQLite database, the kind detected and the unit header read). A damaged
// tree must end in messages, never in a crash, a sanitizer report or a
// walk outside the tree.
//
// The input, one entry after another, each starting on a line of its own:
//   @path/          a folder
//   @path -> other  a symbolic link to another path of the tree
//   @path           a file; its bytes are the lines up to the next entry
// Paths are relative, of the letters, digits and ". _-" only, no "." or
// ".." part, at most six parts; entries that break this are passed over.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/stats/registration.h"
#include "forest/stats/unitcatalogue.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unistd.h>

namespace {

bool SafePath(const QByteArray& path)
{
    if (path.isEmpty() || path.size() > 200) return false;
    const QList<QByteArray> parts = path.split('/');
    if (parts.size() > 6) return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'
                    || c == ' '))
                return false;
    }
    return true;
}

// Lays the entries of the input out below root (emptied first).
void LayOut(const QString& root, const QByteArray& input)
{
    if (!QDir(root).removeRecursively() || !QDir().mkpath(root))
        dx::fuzz::Fail(QStringLiteral("emptying ") + root, QStringLiteral("cannot"));
    QList<QByteArray> entries;
    qsizetype start = input.startsWith('@') ? 1 : input.indexOf("\n@");
    if (start < 0) return;
    if (!input.startsWith('@')) start += 2;
    while (start >= 0) {
        const qsizetype next = input.indexOf("\n@", start);
        entries << input.mid(start, next < 0 ? -1 : next - start);
        start = next < 0 ? -1 : next + 2;
    }
    int count = 0;
    for (const QByteArray& entry : entries) {
        if (++count > 64) break;
        const qsizetype eol = entry.indexOf('\n');
        const QByteArray head = eol < 0 ? entry : entry.left(eol);
        const QByteArray body = eol < 0 ? QByteArray() : entry.mid(eol + 1);
        const qsizetype arrow = head.indexOf(" -> ");
        if (arrow >= 0) {
            const QByteArray link = head.left(arrow), target = head.mid(arrow + 4);
            if (!SafePath(link) || !SafePath(target)) continue;
            QDir().mkpath(QFileInfo(root + QLatin1Char('/') + QString::fromLatin1(link)).path());
            (void)::symlink(
                QFile::encodeName(root + QLatin1Char('/') + QString::fromLatin1(target)).constData(),
                QFile::encodeName(root + QLatin1Char('/') + QString::fromLatin1(link)).constData());
        } else if (head.endsWith('/')) {
            if (SafePath(head.chopped(1))) QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(head));
        } else if (SafePath(head)) {
            const QString path = root + QLatin1Char('/') + QString::fromLatin1(head);
            // A folder or link of that name, or a parent that is a file,
            // leaves the entry out.
            QDir().mkpath(QFileInfo(path).path());
            if (!QFileInfo(QFileInfo(path).path()).isDir() || QFileInfo(path).isDir()
                || QFileInfo(path).isSymLink())
                continue;
            dx::fuzz::WriteInput(
                path, reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "catalogue_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestStatsClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);
    static const QString folder = dx::fuzz::InputFolder(QStringLiteral("catalogue_fuzz"));
    static const QString writable = folder + QStringLiteral("/writable");
    static const QString tree = folder + QStringLiteral("/tree");
    static const bool prepared = [] {
        if (!QDir().mkpath(writable))
            dx::fuzz::Fail(QStringLiteral("making ") + writable, QStringLiteral("cannot"));
        dx::paths::setWritableRoot(writable);
        SetRootDirectory(folder + QLatin1Char('/'));
        const QByteArray dvx = "[ProhledavaneDisky]\r\nD1=tree\r\n[NacitaneFormaty]\r\n"
                               "F1=LHP160\r\nF2=Vyr97\r\nF3=Vyr98\r\nF4=IsKvo98\r\nF5=IsKvo99\r\n"
                               "F6=DBlite\r\nF7=IsKvo2000\r\n";
        dx::fuzz::WriteInput(writable + QStringLiteral("/dvx.ini"),
            reinterpret_cast<const uint8_t*>(dvx.constData()), size_t(dvx.size()));
        return true;
    }();
    (void)prepared;
    LayOut(tree, QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    ui.clear();

    auto catalogue = std::make_unique<TpolozkaSeznamuCelkuMN>();
    try {
        catalogue->SetAdresarPomDatu(tree);
        catalogue->NactizAdresaruPomDat(true);
        catalogue->nactiZPocitace();
        for (TpolozkaSeznamuCelku* item : catalogue->Polozky()) {
            TPodobnostPolozkyCelku grade;
            (void)catalogue->PodobnaPolozka(*item, grade);
        }
    } catch (const Exception&) {
    }
    return 0;
}
