/*
 * Decodes the text of symbol files through the parameter reader and reads a file's bytes after
 * checking its name, kind and size.
 */
#include "gis/render/symbols/symboltext.h"

#include "gis/engine/paramfile.h"

#include <QFile>
#include <QFileInfo>

QString DecodeSymbolText(const QByteArray& bytes) { return TCteniParametru::DecodeText(bytes); }

bool ReadSymbolFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    constexpr qint64 kLargest = qint64(64) << 20;
    if (path.isEmpty() || path.contains(QChar(0))) return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargest) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The limit stands here too, as the file may grow after its size was checked.
    bytes = f.read(kLargest);
    return f.error() == QFileDevice::NoError;
}
