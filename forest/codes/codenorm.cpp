/*
 * Brings forest-record codes to blank-padded shapes and tests whether a text has such a shape.
 * Some normalisers change the caller's string in place, others return a new one; the storey-mark
 * and stand-group ones all go through NormalizeEtazMark. The two groups are independent: a
 * normaliser does not reject a malformed code, and a shape test changes nothing.
 */
#include "forest/codes/codenorm.h"

#include "forest/codes/text.h"

#include <QStringList>

namespace {

const QChar kBlank = QLatin1Char(' ');

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool IsAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool IsAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }

}  // namespace

void NormalizeDrevinaCode(QString& code)
{
    // Blanks go before the padding, so " b k " becomes "BK" and then "BK ". Longer codes are not
    // cut: "jdlx" gives "JDLX".
    code = RemoveSpaces(code.toUpper());
    if (code.size() < 3) code = code.leftJustified(3, kBlank);
}

QString NormalizeDrevinaCodeCopy(const QString& code)
{
    QString c = code;
    NormalizeDrevinaCode(c);
    return c;
}

void NormalizeEtazMark(QString& mark)
{
    const QString lower = mark.toLower();
    const QString s = RemoveSpaces(lower);
    // The digit belongs in the middle position and a letter in the last: "12" becomes "12 ", but
    // "1A" becomes " 1a".
    if (s.size() == 1)
        mark = kBlank + s + kBlank;
    else if (s.size() == 2)
        mark = IsAsciiDigit(s[1]) ? s + kBlank : kBlank + s;
    else
        mark = lower;
}

QString NormalizeEtazMarkCopy(const QString& mark)
{
    QString m = RemoveSpaces(mark);
    NormalizeEtazMark(m);
    return m;
}

QString NormalizeEtazMarkBlankZero(const QString& mark)
{
    QString m = mark;
    NormalizeEtazMark(m);
    // The test runs on the normalised mark: "01" is "01 " by now and becomes " 1 ", while "0a" is
    // " 0a" and keeps its zero.
    if (m.startsWith(QLatin1Char('0'))) m[0] = kBlank;
    if (m.isEmpty()) m = QString(kBlank);
    return m;
}

QString NormalizePSKMark(const QString& mark)
{
    QStringList parts;
    QString current;
    // An empty part is appended too, so "1a/" gives " 1a/" and the separators keep their number.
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
    flush();
    return parts.join(QLatin1Char('/'));
}

void NormalizeOblastCode(QString& code)
{
    const QString s = RemoveSpaces(code);
    // The blank-free text decides the case but replaces the code only here; "4 1" ends in a digit
    // and keeps its inner blank.
    if (s.size() == 1 || (s.size() == 2 && !IsAsciiDigit(s[1]))) code = kBlank + s;
    if (code != QLatin1String("XXX")) code = code.toLower();
}

void NormalizeCode3(QString& code)
{
    NormalizeOblastCode(code);
    if (code.size() < 3) code = code.leftJustified(3, kBlank);
}

bool IsLesTypCode(const QString& text)
{
    const QString s = RemoveSpaces(text);
    if (s.size() < 3) return false;
    if (!IsAsciiDigit(s[0]) || !IsAsciiUpper(s[1]) || !IsAsciiDigit(s[2])) return false;
    // Nothing after the fourth character is checked, so "1A2ex" passes.
    return s.size() == 3 || s[3] == QLatin1Char('e');
}

bool IsEtazMark(const QString& text)
{
    if (text.size() != 3) return false;
    return (text[0] == kBlank || IsAsciiDigit(text[0])) && IsAsciiDigit(text[1])
        && (text[2] == kBlank || IsAsciiLower(text[2]));
}

bool IsEtazMarkList(const QString& text)
{
    if (text.isEmpty()) return false;
    QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();  // a trailing "/"
    for (const QString& p : parts)
        if (!IsEtazMark(p)) return false;
    return true;
}
