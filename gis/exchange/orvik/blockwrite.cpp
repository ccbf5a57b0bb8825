/*
 * Builds block file paths, replaces a file's whole content through a save file, and lays down an
 * empty block. CreateEmptyBlock goes through the other two functions for each file, so it replaces
 * block files already in the folder, and a failure partway leaves the ones written before it in
 * place.
 */
#include "gis/exchange/orvik/blockwrite.h"

#include "gis/exchange/orvik/blockfiles.h"
#include "gis/exchange/orvik/blockformat.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QDir>

namespace dx::orvik {

namespace f = format;

// An empty folder gets no slash, which would turn the name into a path from the root. An empty
// name gives the folder itself.
QString BlockFilePath(const QString& blockDir, const char* name)
{
    QString dir = dx::paths::normalize(blockDir);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dx::paths::resolve(dir + QString::fromLatin1(name));
}

void WriteBlockFile(const QString& path, const QByteArray& bytes)
{
    dx::paths::TSaveFile file(path);
    // The chain stops at the first failure, so a short write is never committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, file.errorString()));
}

void CreateEmptyBlock(const QString& blockDir)
{
    const QString dir = dx::paths::resolve(dx::paths::normalize(blockDir));
    if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("Složku %1 nelze vytvořit").arg(dir));
    WriteBlockFile(BlockFilePath(dir, f::kCrdFile), QByteArray(f::crd::kSize, '\0'));
    QByteArray lin(f::lin::kSize, '\0');
    // Unmarked, the zeros would read as a real line; the coordinate record above carries no such
    // mark.
    lin[f::lin::Atributy] = char(f::lin::ZrusenaL);
    WriteBlockFile(BlockFilePath(dir, f::kLinFile), lin);
    QByteArray are(f::are::kSize, '\0');
    are[f::are::Atributy] = char(f::are::ZrusenaP);
    WriteBlockFile(BlockFilePath(dir, f::kAreFile), are);
    QByteArray pnt(f::pnt::kSize, '\0');
    pnt[f::pnt::Atributy] = char(f::pnt::Zruseny);
    WriteBlockFile(BlockFilePath(dir, f::kPntFile), pnt);
    QByteArray tbx(f::tbx::kSize, '\0');
    tbx[f::tbx::TextAtrib] = char(f::tbx::ZrusenT);
    WriteBlockFile(BlockFilePath(dir, f::kTbxFile), tbx);
    WriteBlockFile(BlockFilePath(dir, f::kTtxFile),
        EncodeTextLine(
            QStringLiteral("Kavra-export pro Orvik (2002) ... soubor textu pro blok ") + blockDir));
}

}  // namespace dx::orvik
