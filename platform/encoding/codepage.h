#pragma once
// Conversions between QString and single-byte Windows / DOS code pages
// ("CP1250", "CP852") through iconv.
#include <QByteArray>
#include <QString>

namespace dx::encoding {

// Characters the code page cannot hold become '?'.
QByteArray toCodePage(const QString& text, const char* codepage);
// Bytes the code page leaves undefined become U+FFFD.
QString fromCodePage(const QByteArray& bytes, const char* codepage);

} // namespace dx::encoding
