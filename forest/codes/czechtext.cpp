/*
 * Converts Czech text one character at a time through parallel tables, in which a character's
 * position in the source table selects the character of the target. The two 8-bit conversions
 * first turn their byte tables into Windows-1250 characters, because that is how the input holds
 * its bytes, and then share MapChars with the removal of diacritics. Hex-coded letters take a
 * separate path, a left-to-right scan for two-character codes.
 */
#include "forest/codes/czechtext.h"

#include "platform/encoding/codepage.h"

#include <QByteArray>
#include <array>

namespace {

// The character each byte stands for in a Windows-1250 text; a byte the code
// page leaves undefined stands for the character of the same number.
const std::array<QChar, 256>& Cp1250Chars()
{
    // Built on the first call and kept, so the code page is asked for the 256 characters once.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t {};
        for (int b = 0; b < 256; ++b) {
            const QString s = dx::encoding::fromCodePage(QByteArray(1, char(b)), "CP1250");
            const QChar c = s.size() == 1 ? s[0] : QChar(0xFFFD);
            // The fallback gives every byte exactly one character, which keeps the positions in
            // ByteTableAsText aligned with the letters.
            t[b] = c == QChar(0xFFFD) ? QChar(char16_t(b)) : c;
        }
        return t;
    }();
    return table;
}

// Table A: the accented letters; table B: the same letters without accents.
const QString& AccentedLetters()
{
    // The order is shared with PlainLetters and both byte tables, 38 entries each. A letter added
    // or moved here needs the same change in all of them, or MapChars picks wrong letters or reads
    // past the end of the target.
    static const QString a = QString::fromUtf8("ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěľňöřšťůž");
    return a;
}
const QString& PlainLetters()
{
    static const QString b = QStringLiteral("AEILORUYaeiloruyCDELNORSTUZcdelnorstuz");
    return b;
}

// Each byte stands at the index of its letter in AccentedLetters: 0xAC is at index 16, where that
// table has "Č".
constexpr std::array<unsigned char, 38> kCp852Bytes = {0xB5, 0x90, 0xD6, 0x91, 0xE0, 0xE8, 0xE9, 0xED, 0xA0,
    0x82, 0xA1, 0x92, 0xA2, 0xEA, 0xA3, 0xEC, 0xAC, 0xD2, 0xB7, 0x95, 0xD5, 0xE2, 0xFC, 0xE6, 0x9B, 0xDE,
    0xA6, 0x9F, 0xD4, 0xD8, 0x96, 0xE5, 0x93, 0xFD, 0xE7, 0x9C, 0x85, 0xA7};
// Some bytes occur twice, and indexOf finds the first: 0xC5 stands at 0 and 3 and gives "Á", not
// "Ĺ".
constexpr std::array<unsigned char, 38> kAltCzechBytes = {0xC5, 0xC9, 0xEF, 0xC5, 0xD3, 0xC0, 0xF9, 0xA5,
    0xE1, 0xE9, 0xED, 0xE5, 0xF3, 0xE0, 0xFA, 0xFF, 0xC7, 0xE0, 0xEB, 0xBC, 0xD1, 0xD6, 0xD8, 0xA2, 0xE5,
    0xAA, 0xC6, 0xE7, 0xE2, 0xEA, 0xBE, 0xF1, 0xF6, 0x80, 0xBF, 0x9D, 0xFB, 0xE6};

// Maps every character found in the source table (first position wins) to
// the character at the same position of the target.
QString MapChars(const QString& text, const QString& source, const QString& target)
{
    QString r = text;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const qsizetype k = source.indexOf(r[i]);
        // A character missing from the source stays as it is. Each position is replaced at most
        // once, so a result is not mapped again.
        if (k >= 0) r[i] = target[k];
    }
    return r;
}

QString ByteTableAsText(const std::array<unsigned char, 38>& bytes)
{
    const auto& cp = Cp1250Chars();
    QString s;
    for (unsigned char b : bytes) s.append(cp[b]);
    return s;
}

}  // namespace

QString RemoveCzechDiacritics(const QString& text)
{
    return MapChars(text, AccentedLetters(), PlainLetters());
}

QString ConvertCP852ToAnsi(const QString& text)
{
    static const QString source = ByteTableAsText(kCp852Bytes);
    return MapChars(text, source, AccentedLetters());
}

QString ConvertAltCzechToAnsi(const QString& text)
{
    static const QString source = ByteTableAsText(kAltCzechBytes);
    return MapChars(text, source, AccentedLetters());
}

QString DecodeHexCzechLetters(const QString& text)
{
    struct Code {
        const char* hex;
        const char* letter;
    };
    static const Code kCodes[] = {{"E7", "š"}, {"A1", "í"}, {"A0", "á"}, {"FD", "ř"}, {"82", "é"},
        {"85", "ů"}, {"9F", "č"}, {"A7", "ž"}, {"D8", "ě"}, {"EC", "ý"}, {"A3", "ú"}};
    QString r;
    r.reserve(text.size());
    // A decoded pair is consumed whole. In "9FD8" the scan takes "9F" and then "D8"; the "FD"
    // across them is not seen, though it is a code too.
    for (qsizetype i = 0; i < text.size();) {
        bool decoded = false;
        if (i + 1 < text.size()) {
            const QString pair = text.mid(i, 2);
            for (const Code& c : kCodes) {
                if (pair == QLatin1String(c.hex)) {
                    r += QString::fromUtf8(c.letter);
                    i += 2;
                    decoded = true;
                    break;
                }
            }
        }
        // A character that starts no known pair, or is the last one, is copied alone and the scan
        // moves on by one.
        if (!decoded) r.append(text[i++]);
    }
    return r;
}
