#pragma once
// Small text, number and path helpers shared by the whole program:
// tokenizing and splitting of lines, trimming and quoting, tolerant number
// parsing and fixed-width formatting, Roman numerals, paths anchored at the
// program's root directory, and the yes/no question box.
//
// Positions in texts count from 1. Character sets hold 8-bit characters
// only: a character above 255 is never a member.
#include <QString>
#include <bitset>
#include <initializer_list>

// A set of 8-bit characters.
struct TSysCharSet {
    std::bitset<256> bits;

    TSysCharSet() = default;
    // Every byte of the text is a member (read as Latin-1).
    TSysCharSet(const char* chars);
    // Every character of the text up to 255 is a member.
    explicit TSysCharSet(const QString& chars);
    TSysCharSet(std::initializer_list<char16_t> chars);

    // Adds the characters first..last inclusive.
    TSysCharSet& AddRange(char16_t first, char16_t last);
    TSysCharSet& Add(char16_t c);

    bool Contains(QChar c) const { return c.unicode() < 256 && bits.test(c.unicode()); }
    bool Contains(char16_t c) const { return c < 256 && bits.test(c); }
    bool IsEmpty() const { return bits.none(); }

    TSysCharSet operator|(const TSysCharSet& o) const { TSysCharSet r; r.bits = bits | o.bits; return r; }
};

// ---- Tokenizing -----------------------------------------------------------

// The token from start up to (not including) the first delimiter at or after
// start; delimiter is that character (#0 when none was found) and next the
// position after it.
void ScanToken(const QString& text, const TSysCharSet& delimiters, int start,
               QString& token, QChar& delimiter, int& next);
// As ScanToken with the token trimmed by TrimBlanks.
void ScanTokenTrim(const QString& text, const TSysCharSet& delimiters, int start,
                   QString& token, QChar& delimiter, int& next);
// As ScanTokenTrim, but delimiters inside the first quoted stretch do not
// count; the quotes stay in the token.
void ScanTokenQuoted(const QString& text, const TSysCharSet& delimiters,
                     const TSysCharSet& quotes, int start,
                     QString& token, QChar& delimiter, int& next);

// Cuts at the first c: left and right trimmed; false (whole text trimmed as
// left) when there is no c.
bool SplitAtChar(const QString& text, QChar c, QString& left, QString& right);
// As SplitAtChar without trimming.
bool SplitAtCharRaw(const QString& text, QChar c, QString& left, QString& right);
// name=value, both trimmed.
bool SplitNameValue(const QString& text, QString& name, QString& value);
// name=value where the name may hold a quoted "=".
bool SplitNameValueQuoted(const QString& text, const TSysCharSet& quotes,
                          QString& name, QString& value);

// ---- Text functions -------------------------------------------------------

QString TrimBlanks(const QString& text);      // spaces and #0 at both ends
QString RemoveBlanks(const QString& text);    // every space and #0
QString StripQuotes(const QString& text);     // 'abc' -> abc
// Replaces the first (or with all every) oldChar; whether anything changed.
bool ReplaceChar(QString& text, QChar oldChar, QChar newChar, bool all);
QString MakeSafeName(const QString& text);    // [-.0-9A-Z_a-z], others '_'
int CharCodeSum(const QString& text);
int ExtractFirstNumber(const QString& text);
QString EnsureTPrefix(const QString& text);   // tool -> Ttool

// ---- Numbers and Boolean values ---------------------------------------------

// The digits of the text (every other character dropped, a minus sign too)
// as one integer; 0 when there is none or the number is too large.
int DigitsToIntSafe(const QString& text);

// The whole text as a 32-bit integer: leading blanks, a sign, decimal digits
// or hexadecimal digits after "$", "x", "X", "0x" or "0X". ok tells whether
// the whole text was such a number.
int ParseWholeInt(const QString& text, bool& ok);
// Tolerant integer: 0 for an empty text; the number when the whole text is
// one, else the value of the digits before the first misfit, without sign.
int ParseIntText(const QString& text);

// The program's decimal separator (the system locale's unless set).
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);

bool IsFloatText(const QString& text);
// Accepts "." and "," as decimal separator; 0 when the text is no number.
double TextToFloat(const QString& text);
// Replaces the first character that is a or b by the other one.
void SwapDecimalSeparator(QString& text, QChar a, QChar b);
// The general number format: up to 15 significant digits, no trailing zeros,
// scientific form (1E-6, 1.5E20) for magnitudes below 0.00001 or with more
// than 15 integer digits; the program's decimal separator.
QString FormatGeneralFloat(double value);

QString FormatIntWidth(int value, int width, bool zeroPad);
QString FormatFloatWidth(int width, int decimals, double value);
QString BoolToText(bool value);
bool TextToBool(const QString& text);

int RomanToInt(const QString& text);
QString IntToRoman(int value);

// ---- Program-wide texts ----------------------------------------------------

QString GetActualEditLayer();               // "USR" at start
void SetActualEditLayer(const QString& value);
QString GetPrintTitle();
void SetPrintTitle(const QString& value);
