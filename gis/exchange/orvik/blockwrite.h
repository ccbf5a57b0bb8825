#pragma once
// Block files written whole: each under a temporary name beside it and
// renamed when complete, never through a link; an empty block made with
// the placeholder record of each record file.
#include <QByteArray>
#include <QString>

namespace dx::orvik {

// Throws Exception with the reason when the file cannot be written.
void WriteBlockFile(const QString& path, const QByteArray& bytes);

// Makes the folder when missing and writes the placeholders of an empty
// block into it (TN.CRD, TN.LIN, TN.ARE, TN.PNT, TN.TBX, TN.TTX).
void CreateEmptyBlock(const QString& blockDir);

// The path of a block file: the folder (either separator) and the name.
QString BlockFilePath(const QString& blockDir, const char* name);

}  // namespace dx::orvik
