#pragma once
// Conversions between QString and single-byte Windows / DOS code pages
// ("CP1250", "CP852") through iconv.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace dx::encoding {

// Characters the code page cannot hold become '?' (one for a pair of
// surrogates).
QByteArray toCodePage(const QString& text, const char* codepage);
// Bytes the code page leaves undefined become U+FFFD.
QString fromCodePage(const QByteArray& bytes, const char* codepage);

// A stateless code page of one byte per character whose first 128 bytes
// are ASCII (CP1250, CP852 and the other common Windows and DOS pages) as
// two tables, made once from iconv's own answers for each byte, so that
// converting through them gives what iconv gives. Table files convert
// every value they read or write, and an iconv conversion per value costs
// more than the rest of that work.
struct SingleByteTable {
    char16_t toUnicode[256];            // U+FFFD: the byte is undefined
    QHash<char16_t, char> fromUnicode;  // the bytes from 0x80 up

    // The byte of the character at text[i], advancing i past it: '?' for
    // a character the code page lacks (one for a pair of surrogates).
    char encode(const QString& text, qsizetype& i) const
    {
        const char16_t c = text[i++].unicode();
        if (c < 0x80) return char(c);
        const auto it = fromUnicode.constFind(c);
        if (it != fromUnicode.constEnd()) return it.value();
        if (QChar::isHighSurrogate(c) && i < text.size() && QChar::isLowSurrogate(text[i].unicode())) ++i;
        return '?';
    }
};
// The tables of the code page (letter case ignored); nullptr for a code
// page converted through iconv only. Owned by the process; safe to call
// from several threads.
const SingleByteTable* singleByteTable(const char* codepage);

} // namespace dx::encoding
