/*
 * Cuts tokens out of condition and expression text and finds the operators at which it divides.
 * TCondSource pairs the parentheses once; FindMainOperators then walks a range of that source one
 * precedence level at a time, weakest first, and stops at the first level that yields an operator,
 * stepping over quotes and groups. FindMainOperator reduces that result to the last operator. The
 * scanners work apart from this, on a view and a position the caller keeps. Their positions count
 * from 1 with 0 for the end, while the walks use 0-based indices.
 */
#include "script/line/condscanner.h"

namespace {

// The order must match TOperatorCode, since a code is the index plus one. Letters must be upper
// case, because LookupOperator folds only the word it is given.
const char* const kOperatorWords[opLast] = {"MATCH", "CONTAINSTEXT", "STARTSTEXT", "ENDSTEXT", "FINDTOLEVEL",
    "CLASS", "ANCESTOR", "EXISTSPROP", "ROUND", "TRUNC", "COS", "SIN", "ARCTAN", "EXP", "FRAC", "LN", "SQR",
    "SQRT", "ODD", "ABS", "NOT", "AND", "OR", "MOD", "DIV", "<", ">", "=", "<=", ">=", "<>", "+", "-", "*",
    "/", "TOBOOLEAN", "TOCHAR", "TOBYTE", "TOFLOAT", "TOSTRING", "TOINTEGER", "IS", "NIL"};

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == '.' || u == '@' || u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')
        || (u >= 'a' && u <= 'z');
}

// Decides word boundaries for the operators. Digits, dots and underscores do not count, so "5AND
// 6" still contains AND.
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
bool wordAt(QStringView text, qsizetype i, const char* word)
{
    const qsizetype n = qsizetype(strlen(word));
    // Callers pass indices close to the end, so this check keeps the loop inside the text.
    if (i < 0 || i + n > text.size()) return false;
    for (qsizetype k = 0; k < n; ++k)
        if (upper(text[i + k]) != char16_t(word[k])) return false;
    return true;
}

// The character before index i is no letter (or i is the start).
bool startsWord(QStringView text, qsizetype i) { return i == 0 || !isLetter(text[i - 1]); }
// The character at index i is no letter (or the text ends there).
bool endsWord(QStringView text, qsizetype i) { return i >= text.size() || !isLetter(text[i]); }

}  // namespace

int LookupOperator(const QString& word)
{
    QString u = word;
    for (QChar& c : u) c = QChar(upper(c));
    // "nil" becomes "NIL", matches index 42 and gives 43, which is opNil.
    for (int i = 0; i < opLast; ++i)
        if (u == QLatin1String(kOperatorWords[i])) return i + 1;
    return opNone;
}

QString OperatorWord(int code)
{
    if (code < 1 || code > opLast) return QString();
    return QString::fromLatin1(kOperatorWords[code - 1]);
}

int SkipBlanks(QStringView text, int pos)
{
    // Position 0 stays 0, so a scanner can be called again after the end and simply gets nothing.
    if (pos <= 0 || pos > text.size()) return 0;
    while (pos <= text.size() && text[pos - 1] == QLatin1Char(' ')) ++pos;
    return pos > text.size() ? 0 : pos;
}

bool IsBlankFrom(QStringView text, int pos) { return SkipBlanks(text, pos) == 0; }

namespace {
// Shared body of ScanIdentifier and ScanNumber. An empty result with a nonzero pos means that a
// character pred refuses stands there; pos does not move past it, so a caller that loops must
// handle that case. For "ab + 1" from 1, names give "ab" and pos 3.
template <class Pred> QString scanWhile(QStringView text, int& pos, Pred pred)
{
    pos = SkipBlanks(text, pos);
    if (pos == 0) return QString();
    const int start = pos;
    while (pos <= text.size() && pred(text[pos - 1])) ++pos;
    QString r = text.mid(start - 1, pos - start).toString();
    if (pos > text.size()) pos = 0;
    return r;
}
}  // namespace

QString ScanIdentifier(QStringView text, int& pos) { return scanWhile(text, pos, isNameChar); }

// Only the character set is checked, so "1.2.3" is taken whole.
QString ScanNumber(QStringView text, int& pos) { return scanWhile(text, pos, isNumberChar); }

QString ScanString(QStringView text, int& pos)
{
    pos = SkipBlanks(text, pos);
    if (pos == 0) return QString();
    // The character here is not compared with a quote; the caller must have seen one at this
    // position.
    const qsizetype open = pos - 1;  // the opening quote, stepped over
    const qsizetype close = text.indexOf(QLatin1Char('\''), open + 1);
    // Without a closing quote the rest of the text is the result and nothing is raised, unlike in
    // skipQuoted.
    if (close < 0) {
        pos = 0;
        return text.mid(open + 1).toString();
    }
    // Index close + 1 follows the quote, which is position close + 2. In "'ab' x" close is 3, so
    // pos becomes 5.
    pos = close + 2 > text.size() ? 0 : int(close + 2);
    return text.mid(open + 1, close - open - 1).toString();
}

QString ScanParenthesized(QStringView text, int& pos)
{
    // SkipBlanks may overwrite pos with 0, so the original is kept for the error position.
    const int given = pos;
    pos = SkipBlanks(text, pos);
    if (pos == 0)
        throw SyntaxExcept(QStringLiteral("Ocekavam: ("), given == 0 ? int(text.size()) + 1 : given);
    if (text[pos - 1] != QLatin1Char('(')) throw SyntaxExcept(QStringLiteral("Ocekavam: ("), pos);
    // This 1-based position of "(" is also the 0-based index of the character after it, which is
    // why mid can use it directly below.
    const int start = pos;  // the "("
    int depth = 0;
    for (qsizetype i = pos - 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // In "(a(b))c" the depth returns to 0 at index 5, so the result is "a(b)" and pos is
            // 7, the "c".
            if (--depth == 0) {
                pos = i + 2 > text.size() ? 0 : int(i + 2);
                return text.mid(start, i - start).toString();
            }
        }
    }
    throw SyntaxExcept(QStringLiteral("Ocekavam: )"), int(text.size()) + 1);
}

TCondSource::TCondSource(const QString& text) : m_text(text), m_close(size_t(text.size()), -1)
{
    // Open "(" indices waiting for their ")"; a ")" without one is ignored
    // here, as ScanParenthesized never meets it.
    std::vector<qint32> open;
    // The innermost open group closes first, so a stack pairs them: "(a(b))" gives 5 for index 0
    // and 4 for index 2. Groups never closed keep -1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '(') {
            open.push_back(qint32(i));
        } else if (c == ')' && !open.empty()) {
            m_close[size_t(open.back())] = qint32(i);
            open.pop_back();
        }
    }
}

// The table holds indices of the whole source, while open and the result count from begin. With
// begin 4, open 2 and a close at 9, the answer is 6.
qsizetype SkipGroup(const TCondSource& source, qsizetype begin, qsizetype end, qsizetype open)
{
    const qsizetype close = source.CloseOf(begin + open);
    // A group that closes beyond the range counts as unclosed, so the error points just past the
    // range.
    if (close < 0 || close >= end) throw SyntaxExcept(QStringLiteral("Ocekavam: )"), int(end - begin) + 1);
    return close - begin + 1;
}

namespace {

// Steps over a quoted text starting at index i; answers the index after
// the closing quote.
qsizetype skipQuoted(QStringView text, qsizetype i)
{
    // A doubled quote is no escape: the first one closes the text and the walk then meets the
    // second as a new opening.
    const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
    if (close >= 0) return close + 1;
    const int at = int(text.size()) + 1;
    if (i == text.size() - 1) throw SyntaxExcept(QString::fromUtf8("Chybí párový apos.: '"), at);
    throw SyntaxExcept(QString::fromUtf8("Očekávám uzavření textu: '"), at);
}

// The range being walked: its text and where its groups close.
struct TWalk {
    // Held by reference, and text is a view into its string, so the source must outlive the walk.
    const TCondSource& source;
    qsizetype begin;
    QStringView text;

    qsizetype skipGroup(qsizetype i) const { return SkipGroup(source, begin, begin + text.size(), i); }
};

// Level 1: AND, OR.
qsizetype checkAndOr(QStringView text, qsizetype i)
{
    if (!startsWord(text, i)) return 0;
    if (wordAt(text, i, "AND") && endsWord(text, i + 3)) return 3;
    if (wordAt(text, i, "OR") && endsWord(text, i + 2)) return 2;
    return 0;
}

// Level 2: comparisons.
qsizetype checkCompare(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    // The two-character forms are tried first; otherwise "<=" would be found as "<" followed by
    // "=".
    if (c == QLatin1Char('<')) return (next == QLatin1Char('=') || next == QLatin1Char('>')) ? 2 : 1;
    if (c == QLatin1Char('>')) return next == QLatin1Char('=') ? 2 : 1;
    if (c == QLatin1Char('=')) return 1;
    return 0;
}

// Level 3: the word operators.
qsizetype checkWords(QStringView text, qsizetype i)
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
            // Stricter than endsWord: a digit or underscore also blocks the word, so "a IS5" has
            // no operator while "a MOD5" has one.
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

// Level 5: "*" and "/".
qsizetype checkTimes(QStringView text, qsizetype i)
{
    return (text[i] == QLatin1Char('*') || text[i] == QLatin1Char('/')) ? 1 : 0;
}

// Walks one level and collects its operators; check answers the operator's
// length at an index (0 when none). lastExcluded: the last character is
// not examined.
template <class Check>
void walkLevel(const TWalk& w, bool lastExcluded, Check check, std::vector<TFoundOperator>& found)
{
    const QStringView text = w.text;
    qsizetype i = 0;
    // Used for the levels whose operators are words, as these have at least two letters and cannot
    // start on the last character. An empty text gives -1 and the loop does not run.
    const qsizetype end = lastExcluded ? text.size() - 1 : text.size();
    while (i < end) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            i = w.skipGroup(i);
            continue;
        }
        if (const qsizetype n = check(text, i)) {
            found.push_back({i, n});
            // Jumping over the whole operator keeps the ">" of "<>" from being found again.
            i += n;
            continue;
        }
        ++i;
    }
}

// Level 4: two-operand "+" and "-"; a sign without an operand before it
// belongs to its operand.
void walkSigns(const TWalk& w, std::vector<TFoundOperator>& found)
{
    const QStringView text = w.text;
    // True once an operand has begun since the last operator. In "-a+b" only the "+" is recorded,
    // and in "a*-b" no sign is, which leaves the "*" to level 5.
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
            i = w.skipGroup(i);
            operand = true;
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            if (operand) found.push_back({i, 1});
            // Cleared after a unary sign too, so in "a--b" only the first "-" is an operator.
            // Weaker operators need no such handling, because this walk runs only when their
            // levels found none.
            operand = false;
        } else if (c == QLatin1Char('*') || c == QLatin1Char('/')) {
            operand = false;
        } else if (c != QLatin1Char(' ')) {
            operand = true;
        }
        ++i;
    }
}

}  // namespace

std::vector<TFoundOperator> FindMainOperators(
    const TCondSource& source, qsizetype begin, qsizetype end, int* level)
{
    const TWalk w {source, begin, QStringView(source.Text()).mid(begin, end - begin)};
    std::vector<TFoundOperator> found;
    int at = 1;
    walkLevel(w, true, checkAndOr, found);
    // The increment is never zero; it sits in the condition so that at advances only while nothing
    // has been found. For "a+b*c" it stops at 4, and the "*" is not collected.
    if (found.empty() && ++at) walkLevel(w, false, checkCompare, found);
    if (found.empty() && ++at) walkLevel(w, true, checkWords, found);
    if (found.empty() && ++at) walkSigns(w, found);
    if (found.empty() && ++at) walkLevel(w, false, checkTimes, found);
    if (level) *level = found.empty() ? 0 : at;
    return found;
}

bool EndsWithGluedOperator(const TCondSource& source, qsizetype begin, qsizetype end, qsizetype previousEnd)
{
    // Only a word operator can end where the text is cut, and only when the
    // next operator (a MATCH, unbounded by letters) follows it unspaced:
    // then the cut text ends in a word that the whole text did not see.
    const QStringView text = QStringView(source.Text()).mid(begin, end - begin);
    // The lengths are those of IS, MOD and DIV, ENDSTEXT, STARTSTEXT and CONTAINSTEXT. In "a
    // MODMATCH b" the letter M after MOD hides it, but the text cut before MATCH is "a MOD", where
    // it counts as an operator.
    for (const qsizetype n : {2, 3, 8, 10, 12}) {
        const qsizetype i = text.size() - n;
        // previousEnd counts from begin; the check keeps a match from reaching back into the
        // operator before it.
        if (i >= previousEnd && i >= 0 && checkWords(text, i) == n) return true;
    }
    return false;
}

bool FindMainOperator(const QString& text, QString& op, int& pos)
{
    const TCondSource source(text);
    const std::vector<TFoundOperator> found = FindMainOperators(source, 0, text.size());
    if (found.empty()) return false;
    // Taking the last operator makes the split left-associative: "a-b-c" divides into "a-b" and
    // "c", with pos 5.
    const TFoundOperator& f = found.back();
    op = text.mid(f.start, f.length);
    const qsizetype after = f.start + f.length;  // 0-based index after the operator
    pos = after >= text.size() ? 0 : int(after + 1);
    return true;
}
