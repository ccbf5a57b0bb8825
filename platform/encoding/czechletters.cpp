/*
 * Converts and recognises Czech and Slovak letters byte by byte through parallel tables: an index
 * means the same letter in each of them, so a conversion finds a byte's index in the source table
 * and writes the target table's byte at that index. czechLetters gives the tables from index to
 * byte, most of them made through toCodePage, and LookupOf inverts them into arrays from byte to
 * index. Both keep their tables in function statics built on the first call. Convert joins the two
 * directions, while detection needs the inverted arrays alone, to ask whether a byte is a letter.
 */
#include "platform/encoding/czechletters.h"

#include "platform/encoding/codepage.h"

namespace dx::encoding {

namespace {

// This order fixes the index shared by kKamenicky, kAscii and the tables from iconv, so a letter
// moved here has to move there too. The extra element is the terminating null.
const char16_t kLetters[kCzechLetterCount + 1] = u"ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěňöřšťůžľ";

// The Kamenický code page is not among iconv's: its codes of the letters
// above, in their order.
constexpr std::array<unsigned char, kCzechLetterCount> kKamenicky = {
    0x8F, 0x90, 0x8B, 0x8A, 0x95, 0xAB, 0x97, 0x9D,                    // ÁÉÍĹÓŔÚÝ
    0xA0, 0x82, 0xA1, 0x8D, 0xA2, 0xAA, 0xA3, 0x98,                    // áéíĺóŕúý
    0x80, 0x85, 0x89, 0x9C, 0xA5, 0x99, 0x9E, 0x9B, 0x86, 0xA6, 0x92,  // ČĎĚĽŇÖŘŠŤŮŽ
    0x87, 0x83, 0x88, 0xA4, 0x94, 0xA9, 0xA8, 0x9F, 0x96, 0x91,        // čďěňöřšťůž
    0x8C,                                                              // ľ
};

// The base letter of kLetters at the same index: 10 is í there and i here. Letters repeat, E
// standing at 1 for É and at 18 for Ě.
constexpr char kAscii[kCzechLetterCount + 1] = "AEILORUYaeiloruyCDELNORSTUZcdenorstuzl";

// Encodes the letters in one call; one byte comes back per character, so byte i is the code of
// letter i. A page lacking a letter would yield '?' in its place, so use this only for pages that
// hold them all.
std::array<unsigned char, kCzechLetterCount> FromIconv(const char* codepage)
{
    std::array<unsigned char, kCzechLetterCount> codes {};
    const QByteArray bytes = toCodePage(QString::fromUtf16(kLetters, kCzechLetterCount), codepage);
    for (int i = 0; i < kCzechLetterCount && i < bytes.size(); ++i)
        codes[i] = static_cast<unsigned char>(bytes[i]);
    return codes;
}

// For every byte: its position in the table, or -1.
struct Lookup {
    std::array<int, 256> position;
    explicit Lookup(const std::array<unsigned char, kCzechLetterCount>& table)
    {
        // Must come before the loop: a byte that is no letter has to read -1, since 0 means Á.
        position.fill(-1);
        for (int i = 0; i < kCzechLetterCount; ++i) position[table[i]] = i;
    }
};

const Lookup& LookupOf(CzechTable table)
{
    static const Lookup win(czechLetters(CzechTable::Windows1250));
    static const Lookup latin2(czechLetters(CzechTable::Latin2));
    static const Lookup kam(czechLetters(CzechTable::Kamenicky));
    static const Lookup cp852(czechLetters(CzechTable::CP852));
    static const Lookup ascii(czechLetters(CzechTable::Ascii));
    switch (table) {
    case CzechTable::Windows1250:
        return win;
    case CzechTable::Latin2:
        return latin2;
    case CzechTable::Kamenicky:
        return kam;
    case CzechTable::CP852:
        return cp852;
    case CzechTable::Ascii:
        break;
    }
    return ascii;
}

// For example, WinToCP852 meets 0xE8 (č), finds index 27 and writes 0x9F, the code of č in CP852.
QByteArray Convert(const QByteArray& text, CzechTable from, CzechTable to)
{
    const Lookup& source = LookupOf(from);
    const auto& target = czechLetters(to);
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The cast keeps the index within 0 to 255; where char is signed, 0xE8 would otherwise
        // index at -24.
        const int k = source.position[static_cast<unsigned char>(out[i])];
        if (k >= 0) out[i] = static_cast<char>(target[k]);
    }
    return out;
}

}  // namespace

const std::array<unsigned char, kCzechLetterCount>& czechLetters(CzechTable table)
{
    static const auto win = FromIconv("CP1250");
    static const auto latin2 = FromIconv("ISO-8859-2");
    static const auto cp852 = FromIconv("CP852");
    static const auto ascii = [] {
        std::array<unsigned char, kCzechLetterCount> codes {};
        for (int i = 0; i < kCzechLetterCount; ++i) codes[i] = static_cast<unsigned char>(kAscii[i]);
        return codes;
    }();
    switch (table) {
    case CzechTable::Windows1250:
        return win;
    case CzechTable::Latin2:
        return latin2;
    case CzechTable::Kamenicky:
        return kKamenicky;
    case CzechTable::CP852:
        return cp852;
    case CzechTable::Ascii:
        break;
    }
    return ascii;
}

// For example, 0xE9 is a letter in Windows-1250 and CP852, so the scan goes on with
// kCodePageSeveral; a following 0xF8 strikes CP852 and the answer is kCodePageWindows.
int DetectCodePage(const QByteArray& text)
{
    const Lookup& win = LookupOf(CzechTable::Windows1250);
    const Lookup& cp852 = LookupOf(CzechTable::CP852);
    const Lookup& kam = LookupOf(CzechTable::Kamenicky);
    bool isWin = true, is852 = true, isKam = true;
    int result = kCodePageAscii;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) continue;
        isWin = isWin && win.position[c] >= 0;
        is852 = is852 && cp852.position[c] >= 0;
        isKam = isKam && kam.position[c] >= 0;
        const int left = int(isWin) + int(is852) + int(isKam);
        // The bytes after the deciding one are not looked at, so a later byte foreign to the
        // remaining page does not change the answer.
        if (left == 1) return isWin ? kCodePageWindows : is852 ? kCodePageCP852 : kCodePageKamenicky;
        if (left == 0) return kCodePageUnknown;
        result = kCodePageSeveral;
    }
    return result;
}

// Unlike DetectCodePage this reads on to the first byte that fails and ignores the other pages, so
// empty and plain ASCII texts give true.
bool IsCP852Text(const QByteArray& text)
{
    const Lookup& cp852 = LookupOf(CzechTable::CP852);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && cp852.position[c] < 0) return false;
    }
    return true;
}

QByteArray WinToLatin2(const QByteArray& text)
{
    return Convert(text, CzechTable::Windows1250, CzechTable::Latin2);
}
QByteArray Latin2ToWin(const QByteArray& text)
{
    return Convert(text, CzechTable::Latin2, CzechTable::Windows1250);
}
QByteArray WinToCP852(const QByteArray& text)
{
    return Convert(text, CzechTable::Windows1250, CzechTable::CP852);
}
QByteArray CP852ToWin(const QByteArray& text)
{
    return Convert(text, CzechTable::CP852, CzechTable::Windows1250);
}
// Cannot be undone: É and Ě both become E.
QByteArray WinToAscii(const QByteArray& text)
{
    return Convert(text, CzechTable::Windows1250, CzechTable::Ascii);
}

QByteArray StringToUtf8(const QString& text) { return text.toUtf8(); }

QString CodePageCaption(int codePage)
{
    switch (codePage) {
    case kCodePageKamenicky:
        return QStringLiteral("Kameníci");
    case kCodePageAscii:
        return QStringLiteral("IBM");
    case kCodePageSeveral:
        return QStringLiteral("několik");
    case kCodePageCP852:
        return QStringLiteral("Latin 2");
    case kCodePageWindows:
        return QStringLiteral("Windows");
    default:
        return QStringLiteral("unknown");
    }
}

}  // namespace dx::encoding
