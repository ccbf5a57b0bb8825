#pragma once
// The text of a symbol file: the installation's files are Windows-1250,
// files written here may be UTF-8; a file that is valid UTF-8 is read as
// such, any other as Windows-1250.
#include <QByteArray>
#include <QString>

QString DecodeSymbolText(const QByteArray& bytes);

// The bytes of a file a symbol file names (a font, say): only a regular file
// of at most 64 MB is read, so that a name that leads to a device, a pipe or
// a folder, or holds a zero character, is a file that does not open rather
// than a read without end.
bool ReadSymbolFileBytes(const QString& path, QByteArray& bytes);
