/*
 * Cleans, splits and normalises short texts and codes, with small helpers for rounding, Czech
 * letters, user feedback and number bands. The functions are free-standing and build on a few
 * private ones that trim blanks, filter characters or map them by position. Letter and digit tests
 * are ASCII only, so accented letters do not count as letters. The letter converters share tables
 * aligned by position, built on first use and constant afterwards. The three band bounds are the
 * mutable state here: SetLandCodeBands replaces them together, and the band tests read them on
 * every call.
 */
#include "forest/codes/helpers.h"

#include "core/model/element.h"
#include "core/text/fileversion.h"
#include "core/text/textutils.h"
#include "platform/encoding/codepage.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSysInfo>
#include <QVariant>

#include <array>
#include <cerrno>
#include <cmath>

namespace {

const QChar kBlank = QLatin1Char(' ');

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool IsAsciiLetter(QChar c) { return IsAsciiUpper(c) || IsAsciiLower(c); }

// Strips only the plain blank (U+0020) from both ends. Tabs and non-breaking spaces stay, so a
// code padded with them still fails the digit tests.
QString TrimmedBlanks(const QString& text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text[b] == kBlank) ++b;
    while (e > b && text[e - 1] == kBlank) --e;
    return text.mid(b, e - b);
}

template <class Pred>
QString Keep(const QString& text, Pred keep)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (keep(c)) r.append(c);
    return r;
}

// The character each byte stands for in a Windows-1250 text; a byte the code
// page leaves undefined stands for the character of the same number.
const std::array<QChar, 256>& Cp1250Chars()
{
    // Built by the first caller and reused. The initialisation of a function-local static is
    // thread-safe in C++11 and later.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString s = dx::encoding::fromCodePage(QByteArray(1, char(b)), "CP1250");
            // A byte that does not decode to exactly one character is treated like an undefined
            // one, so the table has an entry for all 256 values.
            const QChar c = s.size() == 1 ? s[0] : QChar(0xFFFD);
            t[b] = c == QChar(0xFFFD) ? QChar(char16_t(b)) : c;
        }
        return t;
    }();
    return table;
}

// Table A: the accented letters; table B: the same letters without accents.
const QString& AccentedLetters()
{
    // 38 letters whose order is a contract: PlainLetters, kCp852Bytes and kAltCzechBytes describe
    // the same letter at the same index. A letter added, removed or moved here needs the same
    // change in all three, or the conversions yield wrong letters.
    static const QString a = QString::fromUtf8("ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěľňöřšťůž");
    return a;
}
const QString& PlainLetters()
{
    static const QString b = QStringLiteral("AEILORUYaeiloruyCDELNORSTUZcdelnorstuz");
    return b;
}

// Entry i is the byte for AccentedLetters()[i]. For example 0xAC is entry 16 and gives Č, and 0xA0
// is entry 8 and gives á.
constexpr std::array<unsigned char, 38> kCp852Bytes = {
    0xB5, 0x90, 0xD6, 0x91, 0xE0, 0xE8, 0xE9, 0xED, 0xA0, 0x82, 0xA1, 0x92, 0xA2,
    0xEA, 0xA3, 0xEC, 0xAC, 0xD2, 0xB7, 0x95, 0xD5, 0xE2, 0xFC, 0xE6, 0x9B, 0xDE,
    0xA6, 0x9F, 0xD4, 0xD8, 0x96, 0xE5, 0x93, 0xFD, 0xE7, 0x9C, 0x85, 0xA7};
// Aligned with AccentedLetters() in the same way. 0xC5, 0xE0 and 0xE5 each appear twice, and the
// lookup takes the earlier entry: 0xC5 sits at 0 and 3 and gives entry 0, Á.
constexpr std::array<unsigned char, 38> kAltCzechBytes = {
    0xC5, 0xC9, 0xEF, 0xC5, 0xD3, 0xC0, 0xF9, 0xA5, 0xE1, 0xE9, 0xED, 0xE5, 0xF3,
    0xE0, 0xFA, 0xFF, 0xC7, 0xE0, 0xEB, 0xBC, 0xD1, 0xD6, 0xD8, 0xA2, 0xE5, 0xAA,
    0xC6, 0xE7, 0xE2, 0xEA, 0xBE, 0xF1, 0xF6, 0x80, 0xBF, 0x9D, 0xFB, 0xE6};

// Maps every character found in the source table (first position wins) to
// the character at the same position of the target.
QString MapChars(const QString& text, const QString& source, const QString& target)
{
    QString r = text;
    // Each position is looked up once in the source and never revisited, so a replacement that
    // also occurs in the source is not mapped again. The target must be at least as long as the
    // source, since k indexes it unchecked.
    for (qsizetype i = 0; i < r.size(); ++i) {
        const qsizetype k = source.indexOf(r[i]);
        if (k >= 0) r[i] = target[k];
    }
    return r;
}

QString ByteTableAsText(const std::array<unsigned char, 38>& bytes)
{
    // Turns raw byte values into the characters they show as when read as Windows-1250, which is
    // the form in which the converters receive their text.
    const auto& cp = Cp1250Chars();
    QString s;
    for (unsigned char b : bytes) s.append(cp[b]);
    return s;
}

// Lower bounds of three half-open bands: [g_band1, g_band2), [g_band2, g_band3) and g_band3
// upwards. They are process-wide and unlocked, and must stay non-negative and ascending for the
// four band tests to exclude one another.
int g_band1 = 100;
int g_band2 = 200;
int g_band3 = 300;

// The code as a non-negative number: false when it is not made of digits
// alone; ok false when it does not convert.
bool LandCodeNumber(const QString& code, qint64& n, bool& ok)
{
    const QString t = TrimmedBlanks(code);
    // Returns before n and ok are written, so callers must look at the result before they read
    // either. A sign is not a digit, which makes "-5" land here.
    if (!IsDigitsOnly(t)) return false;
    // Digits alone can still exceed 64 bits. Then ok becomes false while the function returns
    // true.
    n = t.toLongLong(&ok);
    return true;
}

} // namespace

// ---------------------------------------------------------------- text helpers

bool IsItemInDelimitedList(QChar separator, const QString& item, const QString& list)
{
    // Wrapping both sides in separators makes only whole items match: ",A," is not found in
    // ",AB,C,". An empty item matches an empty list or two adjacent separators.
    return (separator + list + separator).contains(separator + item + separator);
}

QString RemoveTrailingChar(const QString& text, QChar c)
{
    // Takes off one character at most: "a,," becomes "a,". RemoveTrailingChars removes the whole
    // run.
    return text.endsWith(c) ? text.left(text.size() - 1) : text;
}

QString RemoveTrailingChars(const QString& text, QChar c)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == c) --n;
    return text.left(n);
}

QString RemoveChar(const QString& text, QChar c)
{
    QString r = text;
    r.remove(c);
    return r;
}

QString RemoveSpaces(const QString& text) { return RemoveChar(text, kBlank); }

QString RemoveSpacesOrZero(const QString& text)
{
    const QString r = RemoveSpaces(text);
    return r.isEmpty() ? QStringLiteral("0") : r;
}

QString KeepAlphanumeric(const QString& text)
{
    return Keep(text, [](QChar c) { return IsAsciiLetter(c) || IsAsciiDigit(c); });
}

QString KeepLetters(const QString& text) { return Keep(text, IsAsciiLetter); }

QString KeepDigits(const QString& text) { return Keep(TrimmedBlanks(text), IsAsciiDigit); }

QString KeepDigits1To9(const QString& text)
{
    // Zeros are dropped wherever they stand, not just in front: "1020" gives "12".
    return Keep(TrimmedBlanks(text), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

QString TrimDigitsOrZero(const QString& text) { return DigitsOrZero(TrimmedBlanks(text)); }

QString DigitsOrZero(const QString& text)
{
    // Signs and decimal points vanish and the remaining digits close up, so "-1.5" gives "15", not
    // 1 or -1.
    const QString r = Keep(text, IsAsciiDigit);
    return r.isEmpty() ? QStringLiteral("0") : r;
}

QString NonZeroNumberTextOrEmpty(const QString& text)
{
    // Any digit other than 0 makes the number non-zero, however long it is.
    const QString d = Keep(text, IsAsciiDigit);
    for (QChar c : d)
        if (c != QLatin1Char('0')) return text;
    // An empty result covers both a text without digits and one whose digits are all 0. Otherwise
    // the caller gets the original text back, not the filtered digits: "0 1" stays "0 1".
    return QString();
}

int DigitsToIntSafe(const QString& text)
{
    bool ok = false;
    const int v = Keep(text, IsAsciiDigit).toInt(&ok);
    // No digits and a number too large for int both give 0, so the result cannot be told from a
    // real zero.
    return ok ? v : 0;
}

bool IsDigitsOnly(const QString& text)
{
    // Blanks are ignored only at the ends: " 12 " passes and "1 2" does not. A blank text is
    // rejected, because the loop below would accept it.
    const QString t = TrimmedBlanks(text);
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

bool IsDigitsAndSlashes(const QString& text)
{
    const QString t = TrimmedBlanks(text);
    if (t.isEmpty()) return false;
    // Only the characters are checked, not the position or number of slashes, so "/" alone passes.
    for (QChar c : t)
        if (!IsAsciiDigit(c) && c != QLatin1Char('/')) return false;
    return true;
}

bool IsLettersSpacesDashes(const QString& text)
{
    // An empty or blank text never enters the loop and is accepted, unlike in IsDigitsOnly and
    // IsDigitsAndSlashes.
    for (QChar c : TrimmedBlanks(text))
        if (!IsAsciiLetter(c) && c != kBlank && c != QLatin1Char('-')) return false;
    return true;
}

bool StartsWithAOrT(const QString& text)
{
    return !text.isEmpty() && (text[0] == QLatin1Char('A') || text[0] == QLatin1Char('T'));
}

QString CommaToDot(const QString& text)
{
    QString r = text;
    r.replace(QLatin1Char(','), QLatin1Char('.'));
    return r;
}

QString CommaToDotOrNull(const QString& text)
{
    // Gives the bare word null for an empty text, without quotes around it.
    return text.isEmpty() ? QStringLiteral("null") : CommaToDot(text);
}

QString DoubleApostrophes(const QString& text)
{
    QString r = text;
    // Doubling is how SQL writes an apostrophe inside a quoted literal. The enclosing quotes are
    // not added here.
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText)
{
    // An empty search text would match between all characters and insert newText everywhere, so it
    // means no change.
    if (oldText.isEmpty()) return text;
    QString r = text;
    // Matches are taken left to right and results are not searched again: replacing "aa" by "b" in
    // "aaa" gives "ba".
    r.replace(oldText, newText);
    return r;
}

// A text already longer than length is returned whole, never cut. The same holds for PadRight.
QString PadLeft(const QString& text, int length, QChar c) { return text.rightJustified(length, c); }
QString PadRight(const QString& text, int length, QChar c) { return text.leftJustified(length, c); }

void SplitAtFirst(const QString& text, const QString& separator, QString& before, QString& after)
{
    // indexOf finds an empty separator at position 0, so that case is turned into "not found"
    // explicitly.
    const qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (i < 0) {
        // before is assigned ahead of clearing after, because after may be the same object as
        // text.
        before = text;
        after.clear();
        return;
    }
    // Copies first: the outputs may alias the input.
    const QString b = text.left(i);
    const QString a = text.mid(i + separator.size());
    before = b;
    after = a;
}

QString InsertBeforeFirst(const QString& text, const QString& separator, const QString& insert)
{
    const qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
    // Without a match the separator is supplied as well: "abc" with "." and "X" gives "abcX.".
    // InsertAfterFirst mirrors this with "abc.X".
    if (i < 0) return text + insert + separator;
    return text.left(i) + insert + separator + text.mid(i + separator.size());
}

QString InsertAfterFirst(const QString& text, const QString& separator, const QString& insert)
{
    const qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (i < 0) return text + separator + insert;
    return text.left(i) + separator + insert + text.mid(i + separator.size());
}

QString InsertBeforeLastChar(const QString& text, QChar c, const QString& insert)
{
    const qsizetype i = text.lastIndexOf(c);
    // Here a missing character is not added; the insert simply goes to the end. This suits file
    // names: "soubor" with "1" becomes "soubor1".
    if (i < 0) return text + insert;
    return text.left(i) + insert + text.mid(i);
}

QString TextAfterFirst(const QString& text, const QString& substring)
{
    const qsizetype i = substring.isEmpty() ? -1 : text.indexOf(substring);
    // A missing substring returns the whole text, while a match at the very end returns an empty
    // one.
    return i < 0 ? text : text.mid(i + substring.size());
}

QString TextAfterFirstChar(const QString& text, QChar c)
{
    const qsizetype i = text.indexOf(c);
    return i < 0 ? text : text.mid(i + 1);
}

QString TextBeforeFirstChar(const QString& text, QChar c)
{
    const qsizetype i = text.indexOf(c);
    return i < 0 ? text : text.left(i);
}

QString TextBeforeLastChar(const QString& text, QChar c)
{
    const qsizetype i = text.lastIndexOf(c);
    return i < 0 ? text : text.left(i);
}

QString TextAfterLastChar(const QString& text, QChar c)
{
    const qsizetype i = text.lastIndexOf(c);
    return i < 0 ? text : text.mid(i + 1);
}

// Splits at the last separator that lies wholly within the first position characters, and drops
// it. With "one two three" and position 9 the blank at 8 is found, giving "one two" and "three".
// Without such a separator the text is cut just before position, losing nothing: "onetwothree" at
// 4 gives "one" and "twothree".
void SplitAtLastBefore(const QString& text, const QString& separator, int position, QString& before,
                       QString& after)
{
    const QString src = text;  // the outputs may alias the input
    int k = 0;                 // 1-based start of the separator
    if (!separator.isEmpty()) {
        for (int i = position; i >= 1 && k == 0; --i) {
            // The window runs from character i to position and grows leftwards, so the first hit
            // is the rightmost separator.
            const QString tail = src.mid(i - 1, position - i + 1);
            const qsizetype at = tail.indexOf(separator);
            if (at >= 0) k = i + int(at);
        }
    }
    if (k > 0) {
        before = src.left(k - 1);
        after = src.mid(k - 1 + separator.size());
    } else {
        // qMax keeps the length at 0 or more, since QString::left returns the whole text for a
        // negative length. A position below 1 thus gives an empty before and the full text in
        // after.
        before = src.left(qMax(0, position - 1));
        after = src.mid(qMax(0, position - 1));
    }
}

QString RemoveDuplicateListItems(QChar separator, const QString& list)
{
    const QString text = RemoveTrailingChar(list, separator);
    QStringList kept;
    for (const QString& part : text.split(separator)) {
        // Blanks inside an item go too, so "1 a" and "1a" count as duplicates. The first
        // occurrence decides the order: " 1a / 2 /1a//3/" becomes "1a/2/3".
        const QString item = RemoveSpaces(part);
        if (item.isEmpty() || kept.contains(item)) continue;
        kept.append(item);
    }
    return RemoveTrailingChar(kept.join(separator), separator);
}

// Orders empty lowest, then "0", then the rest by character code. It is not a numeric comparison:
// "10" is not higher than "9", because '1' comes before '9'. Equal codes give false.
bool IsHigherCode(const QString& first, const QString& second)
{
    const QString a = RemoveSpaces(first);
    const QString b = RemoveSpaces(second);
    if (a.isEmpty()) return false;
    if (b.isEmpty()) return true;
    if (a == QLatin1String("0")) return false;
    if (b == QLatin1String("0")) return true;
    return QString::compare(a, b, Qt::CaseSensitive) > 0;
}

QString PrepareNoteText(const QString& note)
{
    const QString marker = QStringLiteral("@$&");
    QString t = note;
    if (t.size() > 135) {
        t.truncate(135);
        // Once a whole marker survives the cut, the text ends before the last '@', even one
        // belonging to a marker that the cut split. With 99 characters ahead of the only marker,
        // 99 remain.
        if (t.contains(marker)) t.truncate(t.lastIndexOf(QLatin1Char('@')));
    }
    // Marker and replacement are both three characters long, so the limit of 135 still holds.
    t.replace(marker, QStringLiteral("   "));
    return t;
}

// Expects day.month.rest and builds 'DD-MON-rest'. Fewer than two dots or a month outside 1 to 12
// gives the word null, while a month that is not an integer throws. The day is padded but not
// range-checked.
QString DateToSqlMonthLiteral(const QString& text)
{
    const qsizetype d1 = text.indexOf(QLatin1Char('.'));
    const qsizetype d2 = d1 < 0 ? -1 : text.indexOf(QLatin1Char('.'), d1 + 1);
    if (d2 < 0) return QStringLiteral("null");
    QString day = RemoveSpaces(text.left(d1));
    if (day.size() == 1) day.prepend(QLatin1Char('0'));
    const QString monthText = RemoveSpaces(text.mid(d1 + 1, d2 - d1 - 1));
    bool ok = false;
    const int month = monthText.toInt(&ok);
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(monthText));
    // Czech month abbreviations, January first.
    static const char* const kMonths[12] = {"LED", "ÚNO", "BŘE", "DUB", "KVĚ", "ČER",
                                            "ČVC", "SRP", "ZÁŘ", "ŘÍJ", "LIS", "PRO"};
    if (month < 1 || month > 12) return QStringLiteral("null");
    // Everything after the second dot is copied as it stands, so a time survives: "15.2.2021
    // 10:30:00" ends in "-2021 10:30:00'".
    return QLatin1Char('\'') + day + QLatin1Char('-') + QString::fromUtf8(kMonths[month - 1]) +
           QLatin1Char('-') + text.mid(d2 + 1) + QLatin1Char('\'');
}

// ---------------------------------------------------------------- code normalisers

void NormalizeDrevinaCode(QString& code)
{
    code = RemoveSpaces(code.toUpper());
    // Three characters is a minimum width, not a limit: "sm" becomes "SM " and "jdlx" becomes
    // "JDLX".
    if (code.size() < 3) code = code.leftJustified(3, kBlank);
}

QString NormalizeDrevinaCodeCopy(const QString& code)
{
    QString c = code;
    NormalizeDrevinaCode(c);
    return c;
}

// Lays a mark out in three columns, a number right-aligned in the first two and a letter in the
// third: "1" gives " 1 ", "12" gives "12 " and "1A" gives " 1a". Any other length, not counting
// blanks, is only lower-cased and keeps its blanks.
void NormalizeEtazMark(QString& mark)
{
    const QString lower = mark.toLower();
    const QString s = RemoveSpaces(lower);
    if (s.size() == 1)
        mark = kBlank + s + kBlank;
    else if (s.size() == 2)
        mark = IsAsciiDigit(s[1]) ? s + kBlank : kBlank + s;
    else
        mark = lower;
}

QString NormalizeEtazMarkCopy(const QString& mark)
{
    // Removing blanks first makes this differ from the in-place form for longer marks: "1 a b"
    // becomes "1ab", where NormalizeEtazMark would keep the blanks.
    QString m = RemoveSpaces(mark);
    NormalizeEtazMark(m);
    return m;
}

QString NormalizeEtazMarkBlankZero(const QString& mark)
{
    QString m = mark;
    NormalizeEtazMark(m);
    // Checked after normalising, so only a zero in the tens column is blanked: "01" becomes " 1 ",
    // while "0a" is already " 0a" and keeps its zero.
    if (m.startsWith(QLatin1Char('0'))) m[0] = kBlank;
    if (m.isEmpty()) m = QString(kBlank);
    return m;
}

QString NormalizePSKMark(const QString& mark)
{
    QStringList parts;
    QString current;
    // Normalises the part collected so far and starts the next. An empty part stays empty, so
    // doubled or trailing slashes survive into the result.
    auto flush = [&] {
        NormalizeEtazMark(current);
        parts.append(current);
        current.clear();
    };
    for (QChar c : mark) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            flush();
        else
            current.append(c);
    }
    // The last part has no slash after it and would be lost without this call.
    flush();
    return parts.join(QLatin1Char('/'));
}

void NormalizeOblastCode(QString& code)
{
    const QString s = RemoveSpaces(code);
    // Shifts a single character, or a pair whose second character is no digit, into the next
    // column. Other codes keep their own blanks: "4 1" stays "4 1".
    if (s.size() == 1 || (s.size() == 2 && !IsAsciiDigit(s[1]))) code = kBlank + s;
    // Only the exact upper-case "XXX" keeps its case.
    if (code != QLatin1String("XXX")) code = code.toLower();
}

void NormalizeCode3(QString& code)
{
    NormalizeOblastCode(code);
    // NormalizeOblastCode leaves short codes unpadded on the right; this fills them to three
    // characters, so "A" becomes " a ".
    if (code.size() < 3) code = code.leftJustified(3, kBlank);
}

bool IsLesTypCode(const QString& text)
{
    const QString s = RemoveSpaces(text);
    if (s.size() < 3) return false;
    if (!IsAsciiDigit(s[0]) || !IsAsciiUpper(s[1]) || !IsAsciiDigit(s[2])) return false;
    // Only the fourth character is tested; whatever follows it is ignored, so "1A2ex" passes.
    return s.size() == 3 || s[3] == QLatin1Char('e');
}

bool IsEtazMark(const QString& text)
{
    // Blanks count here: the mark must already have the three-column layout, so "1a" fails and "
    // 1a" passes.
    if (text.size() != 3) return false;
    return (text[0] == kBlank || IsAsciiDigit(text[0])) && IsAsciiDigit(text[1]) &&
           (text[2] == kBlank || IsAsciiLower(text[2]));
}

bool IsEtazMarkList(const QString& text)
{
    if (text.isEmpty()) return false;
    QStringList parts = text.split(QLatin1Char('/'));
    // Forgives one final slash only. "/" alone still fails, because an empty first part remains.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();  // a trailing "/"
    for (const QString& p : parts)
        if (!IsEtazMark(p)) return false;
    return true;
}

// ---------------------------------------------------------------- numbers

int MaxInt(int a, int b) { return a > b ? a : b; }
int MinInt(int a, int b) { return a < b ? a : b; }

bool SameValueToDecimals(int decimals, double a, double b)
{
    // Precision is capped at 6 decimals, so a request for 9 compares at 6.
    const double p = std::pow(10.0, std::min(decimals, 6));
    // nearbyint follows the current rounding mode, by default halves to even: at 0 decimals 2.5
    // and 2.4 both become 2 and count as equal.
    return std::nearbyint(a * p) == std::nearbyint(b * p);
}

double RoundTo6Decimals(double x) { return std::nearbyint(x * 1000000.0) / 1000000.0; }

double RoundToPowerOf10(int exponent, double x)
{
    const double p = std::pow(10.0, exponent);
    // The offset is slightly above one half so that a half stored a little too low still rounds
    // up: 1.005 at exponent -2 is about 100.49999999999999, and the sum truncates to 101, giving
    // 1.01. Negative values round away from zero likewise.
    if (x >= 0) return p * std::trunc(x / p + 0.50000001);
    return p * std::trunc(x / p - 0.500000001);
}

double Log10(double x) { return std::log(x) / std::log(10.0); }

double StrToFloatNoSpaces(const QString& text)
{
    const QString t = RemoveSpaces(text);
    // A blank field counts as 0 and never reaches TextToFloat.
    return t.isEmpty() ? 0.0 : TextToFloat(t);
}

// ---------------------------------------------------------------- encodings

QString RemoveCzechDiacritics(const QString& text) { return MapChars(text, AccentedLetters(), PlainLetters()); }

QString ConvertCP852ToAnsi(const QString& text)
{
    // The text must hold the original bytes as their Windows-1250 characters. Characters outside
    // the table pass through unchanged.
    static const QString source = ByteTableAsText(kCp852Bytes);
    return MapChars(text, source, AccentedLetters());
}

QString ConvertAltCzechToAnsi(const QString& text)
{
    static const QString source = ByteTableAsText(kAltCzechBytes);
    return MapChars(text, source, AccentedLetters());
}

// Reads left to right and consumes two characters per match, so in "9FD8" the pairs are 9F and D8,
// never the FD across them. Nothing marks a pair as encoded: a literal "82" becomes é too. Only
// upper-case hex matches.
QString DecodeHexCzechLetters(const QString& text)
{
    struct Code {
        const char* hex;
        const char* letter;
    };
    static const Code kCodes[] = {{"E7", "š"}, {"A1", "í"}, {"A0", "á"}, {"FD", "ř"},
                                  {"82", "é"}, {"85", "ů"}, {"9F", "č"}, {"A7", "ž"},
                                  {"D8", "ě"}, {"EC", "ý"}, {"A3", "ú"}};
    QString r;
    r.reserve(text.size());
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
        if (!decoded) r.append(text[i++]);
    }
    return r;
}

// ---------------------------------------------------------------- system helpers

void Beep32Times()
{
    for (int i = 0; i < 32; ++i) dx::ui::ui().beep();
}

void ShowMessageAfterBeeps(const QString& text)
{
    Beep32Times();
    dx::ui::ui().message(text);
}

void ShowStatusText(const QString& text, QObject* edit)
{
    if (edit) {
        // The target is reached by property name, so no widget class is needed. An object without
        // a "visible" property reads as false and is not repainted.
        edit->setProperty("text", text);
        if (edit->property("visible").toBool()) QMetaObject::invokeMethod(edit, "repaint");
    }
    ProcessPendingMessages();
}

QString GetExeFileVersion()
{
    TFileVersion v;
    v.SetFileName(QCoreApplication::applicationFilePath());
    return v.FileVersion();
}

// ---------------------------------------------------------------- bands

void GetLandCodeBands(int& b1, int& b2, int& b3)
{
    b1 = g_band1;
    b2 = g_band2;
    b3 = g_band3;
}

bool SetLandCodeBands(int b1, int b2, int b3)
{
    // Checks everything before assigning, so a rejected call leaves the old bounds intact. Equal
    // bounds are accepted and make a band empty.
    if (b1 < 0 || b1 > b2 || b2 > b3) return false;
    g_band1 = b1;
    g_band2 = b2;
    g_band3 = b3;
    return true;
}

bool IsNumberBelowBand1(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    // Codes that are no number, and numbers too large to convert, count as below the first band.
    // The other three tests reject them, so exactly one of the four tests holds for any code.
    if (!LandCodeNumber(code, n, ok)) return true;
    if (!ok) return true;
    return n < g_band1;
}

bool IsNumberInBand1(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    // The order matters: ok and n have a meaning only once LandCodeNumber has returned true.
    return LandCodeNumber(code, n, ok) && ok && n >= g_band1 && n < g_band2;
}

bool IsNumberInBand2(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    // The upper bound is exclusive: with the default bounds 299 belongs here and 300 to the next
    // band.
    return LandCodeNumber(code, n, ok) && ok && n >= g_band2 && n < g_band3;
}

bool IsNumberInBand3(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    return LandCodeNumber(code, n, ok) && ok && n >= g_band3;
}
