#include "script/line/condscanner.h"

namespace {

const char* const kOperatorWords[opLast] = {
    "MATCH", "CONTAINSTEXT", "STARTSTEXT", "ENDSTEXT", "FINDTOLEVEL",
    "CLASS", "ANCESTOR", "EXISTSPROP",
    "ROUND", "TRUNC", "COS", "SIN", "ARCTAN", "EXP", "FRAC", "LN", "SQR", "SQRT",
    "ODD", "ABS", "NOT", "AND", "OR", "MOD", "DIV",
    "<", ">", "=", "<=", ">=", "<>",
    "+", "-", "*", "/",
    "TOBOOLEAN", "TOCHAR", "TOBYTE", "TOFLOAT", "TOSTRING", "TOINTEGER",
    "IS", "NIL"};

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == '.' || u == '@' || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
           (u >= 'a' && u <= 'z');
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return u == '@' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == '.' || (u >= '0' && u <= '9');
}

char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? char16_t(u - 32) : u;
}

// The ASCII word at index i (0-based), letter case ignored.
bool wordAt(const QString& text, qsizetype i, const char* word)
{
    const qsizetype n = qsizetype(strlen(word));
    if (i < 0 || i + n > text.size()) return false;
    for (qsizetype k = 0; k < n; ++k)
        if (upper(text[i + k]) != char16_t(word[k])) return false;
    return true;
}

// The character before index i is no letter (or i is the start).
bool startsWord(const QString& text, qsizetype i) { return i == 0 || !isLetter(text[i - 1]); }
// The character at index i is no letter (or the text ends there).
bool endsWord(const QString& text, qsizetype i) { return i >= text.size() || !isLetter(text[i]); }

} // namespace

int LookupOperator(const QString& word)
{
    QString u = word;
    for (QChar& c : u) c = QChar(upper(c));
    for (int i = 0; i < opLast; ++i)
        if (u == QLatin1String(kOperatorWords[i])) return i + 1;
    return opNone;
}

QString OperatorWord(int code)
{
    if (code < 1 || code > opLast) return QString();
    return QString::fromLatin1(kOperatorWords[code - 1]);
}

int SkipBlanks(const QString& text, int pos)
{
    if (pos <= 0 || pos > text.size()) return 0;
    while (pos <= text.size() && text[pos - 1] == QLatin1Char(' ')) ++pos;
    return pos > text.size() ? 0 : pos;
}

bool IsBlankFrom(const QString& text, int pos) { return SkipBlanks(text, pos) == 0; }

namespace {
template <class Pred>
QString scanWhile(const QString& text, int& pos, Pred pred)
{
    pos = SkipBlanks(text, pos);
    if (pos == 0) return QString();
    const int start = pos;
    while (pos <= text.size() && pred(text[pos - 1])) ++pos;
    QString r = text.mid(start - 1, pos - start);
    if (pos > text.size()) pos = 0;
    return r;
}
} // namespace

QString ScanIdentifier(const QString& text, int& pos) { return scanWhile(text, pos, isNameChar); }

QString ScanNumber(const QString& text, int& pos) { return scanWhile(text, pos, isNumberChar); }

QString ScanString(const QString& text, int& pos)
{
    pos = SkipBlanks(text, pos);
    if (pos == 0) return QString();
    const qsizetype open = pos - 1;  // the opening quote, stepped over
    const qsizetype close = text.indexOf(QLatin1Char('\''), open + 1);
    if (close < 0) {
        pos = 0;
        return text.mid(open + 1);
    }
    pos = close + 2 > text.size() ? 0 : int(close + 2);
    return text.mid(open + 1, close - open - 1);
}

QString ScanParenthesized(const QString& text, int& pos)
{
    const int given = pos;
    pos = SkipBlanks(text, pos);
    if (pos == 0)
        throw SyntaxExcept(QStringLiteral("Ocekavam: ("), given == 0 ? int(text.size()) + 1 : given);
    if (text[pos - 1] != QLatin1Char('(')) throw SyntaxExcept(QStringLiteral("Ocekavam: ("), pos);
    const int start = pos;  // the "("
    int depth = 0;
    for (qsizetype i = pos - 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                pos = i + 2 > text.size() ? 0 : int(i + 2);
                return text.mid(start, i - start);
            }
        }
    }
    throw SyntaxExcept(QStringLiteral("Ocekavam: )"), int(text.size()) + 1);
}

namespace {

// Steps over a quoted text starting at index i; answers the index after
// the closing quote.
qsizetype skipQuoted(const QString& text, qsizetype i)
{
    const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
    if (close >= 0) return close + 1;
    const int at = int(text.size()) + 1;
    if (i == text.size() - 1) throw SyntaxExcept(QString::fromUtf8("Chybí párový apos.: '"), at);
    throw SyntaxExcept(QString::fromUtf8("Očekávám uzavření textu: '"), at);
}

// Steps over a group starting at index i; answers the index after ")".
qsizetype skipGroup(const QString& text, qsizetype i)
{
    int pos = int(i) + 1;
    ScanParenthesized(text, pos);
    return pos == 0 ? text.size() : pos - 1;
}

struct TFound {
    qsizetype start = -1;
    qsizetype length = 0;
};

// Level 1: AND, OR.
qsizetype checkAndOr(const QString& text, qsizetype i)
{
    if (!startsWord(text, i)) return 0;
    if (wordAt(text, i, "AND") && endsWord(text, i + 3)) return 3;
    if (wordAt(text, i, "OR") && endsWord(text, i + 2)) return 2;
    return 0;
}

// Level 2: comparisons.
qsizetype checkCompare(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    if (c == QLatin1Char('<')) return (next == QLatin1Char('=') || next == QLatin1Char('>')) ? 2 : 1;
    if (c == QLatin1Char('>')) return next == QLatin1Char('=') ? 2 : 1;
    if (c == QLatin1Char('=')) return 1;
    return 0;
}

// Level 3: the word operators.
qsizetype checkWords(const QString& text, qsizetype i)
{
    const char16_t c = upper(text[i]);
    const bool start = startsWord(text, i);
    switch (c) {
    case 'C':
        if (start && wordAt(text, i, "CONTAINSTEXT") && endsWord(text, i + 12)) return 12;
        break;
    case 'S':
        if (start && wordAt(text, i, "STARTSTEXT") && endsWord(text, i + 10)) return 10;
        break;
    case 'E':
        if (start && wordAt(text, i, "ENDSTEXT") && endsWord(text, i + 8)) return 8;
        break;
    case 'I':
        if (start && wordAt(text, i, "IS")) {
            if (i + 2 >= text.size()) return 2;
            const QChar n = text[i + 2];
            if (!isLetter(n) && !n.isDigit() && n != QLatin1Char('_')) return 2;
        }
        break;
    default:
        break;
    }
    if ((c == 'M' || c == 'D') && i + 1 < text.size() && upper(text[i + 1]) == 'A') {
        // MATCH is not bounded by letters.
        if (wordAt(text, i, "MATCH")) return 5;
    }
    if (start && (wordAt(text, i, "MOD") || wordAt(text, i, "DIV")) && endsWord(text, i + 3)) return 3;
    return 0;
}

// Walks one level; check answers the operator's length at an index (0 when
// none). lastExcluded: the last character is not examined.
template <class Check>
TFound walkLevel(const QString& text, bool lastExcluded, Check check)
{
    TFound found;
    qsizetype i = 0;
    const qsizetype end = lastExcluded ? text.size() - 1 : text.size();
    while (i < end) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            i = skipGroup(text, i);
            continue;
        }
        if (const qsizetype n = check(text, i)) {
            found.start = i;
            found.length = n;
            i += n;
            continue;
        }
        ++i;
    }
    return found;
}

// Level 4: two-operand "+" and "-"; a sign without an operand before it
// belongs to its operand.
TFound walkSigns(const QString& text)
{
    TFound found;
    bool operand = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            i = skipQuoted(text, i);
            operand = true;
            continue;
        }
        if (c == QLatin1Char('(')) {
            i = skipGroup(text, i);
            operand = true;
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (operand) {
                found.start = i;
                found.length = 1;
            }
            operand = false;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('/')) {
            operand = false;
        } else if (c != QLatin1Char(' ')) {
            operand = true;
        }
        ++i;
    }
    return found;
}

} // namespace

bool FindMainOperator(const QString& text, QString& op, int& pos)
{
    TFound f = walkLevel(text, true, checkAndOr);
    if (f.start < 0) f = walkLevel(text, false, checkCompare);
    if (f.start < 0) f = walkLevel(text, true, checkWords);
    if (f.start < 0) f = walkSigns(text);
    if (f.start < 0)
        f = walkLevel(text, false, [](const QString& t, qsizetype i) -> qsizetype {
            return (t[i] == QLatin1Char('*') || t[i] == QLatin1Char('/')) ? 1 : 0;
        });
    if (f.start < 0) return false;
    op = text.mid(f.start, f.length);
    const qsizetype after = f.start + f.length;  // 0-based index after the operator
    pos = after >= text.size() ? 0 : int(after + 1);
    return true;
}
