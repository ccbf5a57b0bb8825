#pragma once
// Czech texts in the older 8-bit encodings: diacritics removed, CP852 and
// the program's own variant converted, hex-coded letters decoded. Texts
// hold one Windows-1250 character per byte.
#include <QString>

QString RemoveCzechDiacritics(const QString& text);
QString ConvertCP852ToAnsi(const QString& text);
QString ConvertAltCzechToAnsi(const QString& text);
QString DecodeHexCzechLetters(const QString& text);
