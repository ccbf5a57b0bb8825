#pragma once
// One-call INI access and the writability probe of a folder.
#include <QString>

// One value per call; the file is opened and closed each time. Write errors
// raise dx::ini::EIniFileException.
void WriteIniString(const QString& file, const QString& section, const QString& ident,
                    const QString& value);
QString ReadIniString(const QString& file, const QString& section, const QString& ident,
                      const QString& defaultValue);
// Writes and deletes the test file "testZapi.pok" in the folder.
bool IsDirectoryWritable(const QString& folder);
