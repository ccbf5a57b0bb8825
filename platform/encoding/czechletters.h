#pragma once
// The Czech and Slovak letters of the old 8-bit code pages: detecting which
// code page a text was written in, and converting the letters between
// Windows-1250, ISO 8859-2, CP852 (Latin 2 of DOS) and plain ASCII.
//
// Texts are bytes (QByteArray), one character a byte. Only the 38 letters
// of the tables below are converted, every other byte is copied unchanged;
// the result always has as many bytes as the text.
//
// The letters, in the order of every table:
//   ÁÉÍĹÓŔÚÝ áéíĺóŕúý ČĎĚĽŇÖŘŠŤŮŽ čďěňöřšťůž ľ
// with their codes in Windows-1250, ISO 8859-2 and CP852 (as iconv gives
// them), in the Kamenický code page, and the same letters without
// diacritics (AEILORUY aeiloruy CDELNORSTUZ cdenorstuz l).
#include <QByteArray>
#include <QString>

#include <array>

namespace dx::encoding {

inline constexpr int kCzechLetterCount = 38;

enum class CzechTable { Windows1250, Latin2, Kamenicky, CP852, Ascii };

// The codes of the 38 letters in the table.
const std::array<unsigned char, kCzechLetterCount>& czechLetters(CzechTable table);

// What DetectCodePage answers.
enum : int {
    kCodePageUnknown = 0,  // some letter belongs to none of the three
    kCodePageKamenicky = 1,
    kCodePageAscii = 2,    // no byte from 128 up
    kCodePageSeveral = 3,  // more than one code page is still possible
    kCodePageCP852 = 852,
    kCodePageWindows = 1250,
};

// Which of Windows-1250, CP852 and Kamenický the text was written in: every
// byte from 128 up strikes the code pages whose table lacks it; the scan
// ends as soon as exactly one is left. Byte 128 counts (it is the
// Kamenický Č).
int DetectCodePage(const QByteArray& text);
// Every byte from 128 up is a letter of the CP852 table.
bool IsCP852Text(const QByteArray& text);

QByteArray WinToLatin2(const QByteArray& text);
QByteArray Latin2ToWin(const QByteArray& text);
QByteArray WinToCP852(const QByteArray& text);
QByteArray CP852ToWin(const QByteArray& text);
// The Windows-1250 letters of the table without their diacritics.
QByteArray WinToAscii(const QByteArray& text);
// The text's UTF-8 bytes.
QByteArray StringToUtf8(const QString& text);

// The caption of a DetectCodePage answer as the protocol window shows it:
// "Kameníci", "IBM", "několik", "Latin 2", "Windows", else "unknown".
QString CodePageCaption(int codePage);

}  // namespace dx::encoding
