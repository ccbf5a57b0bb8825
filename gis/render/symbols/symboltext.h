#pragma once
// The text of a symbol file: the installation's files are Windows-1250,
// files written here may be UTF-8; a file that is valid UTF-8 is read as
// such, any other as Windows-1250.
#include <QByteArray>
#include <QString>

QString DecodeSymbolText(const QByteArray& bytes);
