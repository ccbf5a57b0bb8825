/*
 * Filters, splits, joins and compares short texts, mostly codes, numbers typed as text and
 * separated lists. The digit and letter filters share one copying loop and differ only in the test
 * they pass to it, and only ASCII letters and digits count. The splitting functions treat an empty
 * separator as absent, and each has a fixed answer for a separator that is not found. Nothing is
 * kept between calls; the results depend on the arguments alone.
 */
#include "forest/codes/text.h"

#include "platform/errors/exception.h"

#include <QStringList>

namespace {

const QChar kBlank = QLatin1Char(' ');

// Plain range tests, because QChar's own isDigit and isLetter also accept characters outside
// ASCII, such as "Č".
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool IsAsciiLetter(QChar c) { return IsAsciiUpper(c) || IsAsciiLower(c); }

// Strips U+0020 only, whereas QString::trimmed would take tabs and line ends as well.
QString TrimmedBlanks(const QString& text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text[b] == kBlank) ++b;
    while (e > b && text[e - 1] == kBlank) --e;
    return text.mid(b, e - b);
}

template <class Pred> QString Keep(const QString& text, Pred keep)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (keep(c)) r.append(c);
    return r;
}

}  // namespace

bool IsItemInDelimitedList(QChar separator, const QString& item, const QString& list)
{
    // The added separators let the first and last items match like the inner ones: "AB,C" becomes
    // ",AB,C,", which does not contain ",A,". An empty item is found in an empty list.
    return (separator + list + separator).contains(separator + item + separator);
}

QString RemoveTrailingChar(const QString& text, QChar c)
{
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
    return Keep(TrimmedBlanks(text), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

QString TrimDigitsOrZero(const QString& text) { return DigitsOrZero(TrimmedBlanks(text)); }

QString DigitsOrZero(const QString& text)
{
    // Signs and decimal points are dropped with the rest, so "-1.5" gives "15".
    const QString r = Keep(text, IsAsciiDigit);
    return r.isEmpty() ? QStringLiteral("0") : r;
}

QString NonZeroNumberTextOrEmpty(const QString& text)
{
    // Any digit other than 0 makes the number non-zero, however long it is.
    const QString d = Keep(text, IsAsciiDigit);
    for (QChar c : d)
        if (c != QLatin1Char('0')) return text;
    return QString();
}

bool IsDigitsOnly(const QString& text)
{
    // Only outer blanks are forgiven; "1 2" fails on the blank inside, and a text of blanks alone
    // is no number.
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
    for (QChar c : t)
        if (!IsAsciiDigit(c) && c != QLatin1Char('/')) return false;
    return true;
}

bool IsLettersSpacesDashes(const QString& text)
{
    for (QChar c : TrimmedBlanks(text))
        if (!IsAsciiLetter(c) && c != kBlank && c != QLatin1Char('-')) return false;
    return true;
}

bool StartsWithAOrT(const QString& text)
{
    // Upper case only, and without trimming: "ano" and " A" both give false.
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
    return text.isEmpty() ? QStringLiteral("null") : CommaToDot(text);
}

QString DoubleApostrophes(const QString& text)
{
    QString r = text;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText)
{
    // QString::replace matches an empty search text at every position and would insert newText
    // throughout.
    if (oldText.isEmpty()) return text;
    QString r = text;
    // The scan goes on after each replacement, so "aaa" with "aa" to "b" gives "ba".
    r.replace(oldText, newText);
    return r;
}

// Neither padding function cuts: a text longer than length comes back whole.
QString PadLeft(const QString& text, int length, QChar c) { return text.rightJustified(length, c); }
QString PadRight(const QString& text, int length, QChar c) { return text.leftJustified(length, c); }

void SplitAtFirst(const QString& text, const QString& separator, QString& before, QString& after)
{
    // indexOf finds an empty separator at 0, so that case is turned into "not found" here.
    const qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (i < 0) {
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
    // Without a separator both the insert and the separator are appended: "abc" with "." and "X"
    // gives "abcX.".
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
    // Here only the insert is appended, not the character looked for: "soubor" with "1" gives
    // "soubor1".
    if (i < 0) return text + insert;
    return text.left(i) + insert + text.mid(i);
}

// When the substring is missing the whole text comes back, not an empty one; the single-character
// variants below do the same.
QString TextAfterFirst(const QString& text, const QString& substring)
{
    const qsizetype i = substring.isEmpty() ? -1 : text.indexOf(substring);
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

void SplitAtLastBefore(
    const QString& text, const QString& separator, int position, QString& before, QString& after)
{
    const QString src = text;  // the outputs may alias the input
    int k = 0;                 // 1-based start of the separator
    if (!separator.isEmpty()) {
        // The examined stretch always ends at position and grows to the left, so the first hit is
        // the last separator. The separator has to fit in it whole: in "a, b, c" with position 6,
        // " " fails, then ", " matches and k is 5.
        for (int i = position; i >= 1 && k == 0; --i) {
            const QString tail = src.mid(i - 1, position - i + 1);
            const qsizetype at = tail.indexOf(separator);
            if (at >= 0) k = i + int(at);
        }
    }
    if (k > 0) {
        before = src.left(k - 1);
        after = src.mid(k - 1 + separator.size());
    } else {
        // With no separator the character at position starts the second part: "onetwothree" at 4
        // gives "one" and "twothree". qMax is needed because left with a negative length returns
        // the whole text.
        before = src.left(qMax(0, position - 1));
        after = src.mid(qMax(0, position - 1));
    }
}

QString RemoveDuplicateListItems(QChar separator, const QString& list)
{
    const QString text = RemoveTrailingChar(list, separator);
    QStringList kept;
    for (const QString& part : text.split(separator)) {
        // Blanks inside an item go too, so "1 a" and "1a" count as the same item; the first one
        // met keeps its place.
        const QString item = RemoveSpaces(part);
        if (item.isEmpty() || kept.contains(item)) continue;
        kept.append(item);
    }
    return RemoveTrailingChar(kept.join(separator), separator);
}

bool IsHigherCode(const QString& first, const QString& second)
{
    const QString a = RemoveSpaces(first);
    const QString b = RemoveSpaces(second);
    // Blank codes rank lowest, then exactly "0", then the others by character. Each first-code
    // test comes before its counterpart so that equal codes give false. As text, "10" is not
    // higher than "9".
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
        // A long note that still holds a marker after the cut is shortened again to its last "@",
        // dropping the unfinished line. A marker at 99 in a 140-character note leaves 99
        // characters.
        t.truncate(135);
        if (t.contains(marker)) t.truncate(t.lastIndexOf(QLatin1Char('@')));
    }
    // Three blanks replace three characters, so the length stays within the limit.
    t.replace(marker, QStringLiteral("   "));
    return t;
}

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
    // An empty month, as in "5..2020", fails the conversion and throws too, while a number such as
    // 13 gives "null" below.
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(monthText));
    // Czech month abbreviations, January first.
    static const char* const kMonths[12]
        = {"LED", "ÚNO", "BŘE", "DUB", "KVĚ", "ČER", "ČVC", "SRP", "ZÁŘ", "ŘÍJ", "LIS", "PRO"};
    if (month < 1 || month > 12) return QStringLiteral("null");
    // Everything after the second dot is copied as it stands, so a time of day stays in the
    // literal: "15.2.2021 10:30:00" ends in "-2021 10:30:00'".
    return QLatin1Char('\'') + day + QLatin1Char('-') + QString::fromUtf8(kMonths[month - 1])
        + QLatin1Char('-') + text.mid(d2 + 1) + QLatin1Char('\'');
}
