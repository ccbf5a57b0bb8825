/*
 * Turns text into tokens, numbers and Boolean values and formats values back into text, tolerating
 * imperfect input instead of throwing. The scanners hand back a token, the delimiter that ended it
 * and the next start position, so a caller can walk a line by feeding next back in as start.
 * Integer parsing goes through scanInt and floating-point parsing through parseFloat, with thin
 * public functions choosing what a failure returns. The decimal separator is shared state:
 * changing it affects later float parsing and formatting alike. The edit layer and print title are
 * likewise single values for the whole process.
 */
#include "core/text/textutils.h"


#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

// ---- TSysCharSet -------------------------------------------------------------

TSysCharSet::TSysCharSet(const char* chars)
{
    if (!chars)
        return;
    // The bytes are read as unsigned because a plain char may be signed, and a byte above 127
    // would then give a negative value instead of an index from 128 to 255.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(chars); *p; ++p)
        bits.set(*p);
}

TSysCharSet::TSysCharSet(const QString& chars)
{
    for (QChar c : chars)
        Add(c.unicode());
}

TSysCharSet::TSysCharSet(std::initializer_list<char16_t> chars)
{
    for (char16_t c : chars)
        Add(c);
}

TSysCharSet& TSysCharSet::AddRange(char16_t first, char16_t last)
{
    // The range is cut at 255, so 250 to 300 adds only 250 to 255, and a first above last adds
    // nothing.
    for (unsigned c = first; c <= last && c < 256; ++c)
        bits.set(c);
    return *this;
}

TSysCharSet& TSysCharSet::Add(char16_t c)
{
    if (c < 256)
        bits.set(c);
    return *this;
}

// ---- Tokenizing -----------------------------------------------------------

void ScanToken(const QString& text, const TSysCharSet& delimiters, int start,
               QString& token, QChar& delimiter, int& next)
{
    // token is cleared before text is read, so the two must not be the same object.
    token.clear();
    delimiter = QChar(0);
    const int len = int(text.size());
    if (len == 0) {
        // An empty text leaves next at start, so a loop over tokens cannot rely on next moving
        // forward here.
        next = start;
        return;
    }
    // In "ab;cd" with ";" a start of 1 stops at p = 3: token "ab", next 4. From 4 no delimiter
    // follows, so p becomes 6 and next 7, two past the length. After a trailing delimiter next is
    // only one past it, which tells a last empty token from the end of the text.
    int p = std::max(start, 1);
    while (p <= len && !delimiters.Contains(text[p - 1]))
        ++p;
    if (p <= len)
        delimiter = text[p - 1];
    else
        p = len + 1;
    // A start below 1 is read as 1, so the token then begins at the first character.
    if (start >= 1 && p > start)
        token = text.mid(start - 1, p - start);
    else if (start < 1 && p > 1)
        token = text.left(p - 1);
    next = p + 1;
}

void ScanTokenTrim(const QString& text, const TSysCharSet& delimiters, int start,
                   QString& token, QChar& delimiter, int& next)
{
    ScanToken(text, delimiters, start, token, delimiter, next);
    token = TrimBlanks(token);
}

void ScanTokenQuoted(const QString& text, const TSysCharSet& delimiters,
                     const TSysCharSet& quotes, int start,
                     QString& token, QChar& delimiter, int& next)
{
    token.clear();
    delimiter = QChar(0);
    const int len = int(text.size());
    if (len == 0) {
        next = start;
        return;
    }
    const int from = std::max(start, 1);
    int p = from;
    bool quoteClosed = false;  // after the first quoted stretch quotes are plain
    while (p <= len) {
        const QChar c = text[p - 1];
        // Delimiters are tested before quotes, so a character in both sets ends the token instead
        // of opening a quoted stretch.
        if (delimiters.Contains(c))
            break;
        // With ";" as delimiter and the apostrophe as quote, a';'b;c meets the quote at 2 and its
        // partner at 4, continues at 5 and stops at the second semicolon, at 6. The token is a';'b
        // and next is 7. Only the same character closes the stretch, so another kind of quote
        // inside it is plain text.
        if (!quoteClosed && quotes.Contains(c)) {
            int q = p + 1;
            while (q <= len && text[q - 1] != c)
                ++q;
            if (q > len) {  // unclosed: the token runs to the end
                p = len + 1;
                break;
            }
            quoteClosed = true;
            p = q + 1;
            continue;
        }
        ++p;
    }
    if (p <= len)
        delimiter = text[p - 1];
    else
        p = len + 1;
    if (p > from)
        token = TrimBlanks(text.mid(from - 1, p - from));
    next = p + 1;
}

bool SplitAtCharRaw(const QString& text, QChar c, QString& left, QString& right)
{
    // Only the first c cuts: "a=b=c" gives "a" and "b=c". left is assigned before right is taken
    // from text, so left must not be the same object as text.
    const qsizetype i = text.indexOf(c);
    if (i < 0) {
        left = text;
        right.clear();
        return false;
    }
    left = text.left(i);
    right = text.mid(i + 1);
    return true;
}

bool SplitAtChar(const QString& text, QChar c, QString& left, QString& right)
{
    const bool found = SplitAtCharRaw(text, c, left, right);
    left = TrimBlanks(left);
    right = TrimBlanks(right);
    return found;
}

bool SplitNameValue(const QString& text, QString& name, QString& value)
{
    return SplitAtChar(text, QLatin1Char('='), name, value);
}

bool SplitNameValueQuoted(const QString& text, const TSysCharSet& quotes,
                          QString& name, QString& value)
{
    QChar delimiter;
    int next = 0;
    ScanTokenQuoted(text, TSysCharSet("="), quotes, 1, name, delimiter, next);
    if (delimiter == QLatin1Char('=')) {
        // next counts from 1 and mid from 0, hence the minus one: in "a=b" next is 3 and the value
        // starts at index 2. Without an equals sign outside quotes, name keeps the whole trimmed
        // text and value is emptied.
        value = TrimBlanks(text.mid(next - 1));
        return true;
    }
    value.clear();
    return false;
}

// ---- Text functions -------------------------------------------------------

static bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c.unicode() == 0;
}

QString TrimBlanks(const QString& text)
{
    // Only spaces and #0 are removed; a tab stays. The second loop stops at b, so a text of blanks
    // alone ends with e equal to b and gives an empty result.
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString RemoveBlanks(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            r.append(c);
    return r;
}

QString StripQuotes(const QString& text)
{
    // A lone apostrophe both starts and ends the text, so it gives an empty text just as a pair
    // does. Doubled apostrophes inside are kept doubled.
    if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.size() <= 2 ? QString() : text.mid(1, text.size() - 2);
    return text;
}

bool ReplaceChar(QString& text, QChar oldChar, QChar newChar, bool all)
{
    // #0 is refused as the character to look for, even if the text contains it.
    if (text.isEmpty() || oldChar.unicode() == 0)
        return false;
    const qsizetype first = text.indexOf(oldChar);
    if (first < 0)
        return false;
    // Replacing a character by itself changes nothing but still "found" it.
    if (newChar == oldChar)
        return true;
    if (!all) {
        text[first] = newChar;
        return true;
    }
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] == oldChar)
            text[i] = newChar;
    return true;
}

QString MakeSafeName(const QString& text)
{
    QString r = text;
    // The length stays the same, one underscore for each replaced UTF-16 unit. Different texts can
    // give the same name: "a b" and "a_b" both end as "a_b".
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = r[i].unicode();
        const bool keep = c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9')
                          || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!keep)
            r[i] = QLatin1Char('_');
    }
    return r;
}

int CharCodeSum(const QString& text)
{
    // A 32-bit sum that wraps like the program's integers always did.
    quint32 sum = 0;
    for (QChar c : text)
        sum += c.unicode();
    return int(sum);
}

int ExtractFirstNumber(const QString& text)
{
    qsizetype i = 0;
    // Everything before the first digit is skipped, a minus sign too: "ab-12c34" gives 12.
    while (i < text.size() && !(text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')))
        ++i;
    qint64 v = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        any = true;
        v = v * 10 + (text[i].unicode() - u'0');
        // Checking after each digit keeps v within the int range before the next multiplication,
        // so the 64-bit value itself cannot overflow however long the digits run.
        if (v > std::numeric_limits<int>::max())
            return 0;  // does not fit
    }
    return any ? int(v) : 0;
}

QString EnsureTPrefix(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A small t counts as the prefix too, so "table" is returned as it is while "box" becomes
    // "Tbox".
    if (text[0].toUpper() != QLatin1Char('T'))
        return QLatin1Char('T') + text;
    return text;
}

// ---- Numbers and Boolean values ---------------------------------------------

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9')
        d = u - u'0';
    else if (u >= u'a' && u <= u'f')
        d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        d = u - u'A' + 10;
    // Letters are given their values 10 to 15 whatever the base; this comparison is what rejects
    // them in decimal numbers.
    return d < base ? d : -1;
}

// Reads the number; ok when the whole text is one. magnitude is the value of
// the digits read before the first misfit (or the overflowing digit).
struct IntScan {
    bool ok = false;
    bool negative = false;
    quint64 magnitude = 0;
    int base = 10;
};

// Accepts leading spaces, then one sign, then an optional hexadecimal prefix, so "-$10" is minus
// 16. Anything after the digits, even a trailing space, leaves ok false while magnitude keeps what
// was read so far.
IntScan scanInt(const QString& text)
{
    IntScan s;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        s.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        s.base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        s.base = 16;
        i += 2;
    }
    // Decimal numbers reach the signed 32-bit range; hexadecimal ones all 32
    // bits (they wrap into the negative range).
    const quint64 limit = s.base == 16 ? 0xFFFFFFFFull
                                       : (s.negative ? 0x80000000ull : 0x7FFFFFFFull);
    bool any = false;
    for (; i < n; ++i) {
        const int d = digitValue(text[i], s.base);
        if (d < 0)
            return s;
        const quint64 v = s.magnitude * quint64(s.base) + quint64(d);
        // The digit that would pass the limit is not taken in: "2147483648" returns with magnitude
        // 214748364 and ok false.
        if (v > limit)
            return s;
        s.magnitude = v;
        any = true;
    }
    // A sign or prefix alone, such as "-" or "0x", is no number because no digit followed.
    s.ok = any;
    return s;
}

} // namespace

int ParseWholeInt(const QString& text, bool& ok)
{
    const IntScan s = scanInt(text);
    ok = s.ok;
    if (!ok)
        return 0;
    // The sign is applied in unsigned arithmetic, where "-2147483648" works although its magnitude
    // exceeds the largest int. Hexadecimal values above 7FFFFFFF turn negative: "$FFFFFFFF" gives
    // -1.
    const quint32 bits = quint32(s.magnitude);
    return s.negative ? int(0u - bits) : int(bits);
}

int ParseIntText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const IntScan s = scanInt(text);
    // The sign counts only when the whole text is a number: "-12" gives -12, but "-12 " with a
    // trailing space gives 12.
    if (s.ok) {
        const quint32 bits = quint32(s.magnitude);
        return s.negative ? int(0u - bits) : int(bits);
    }
    // Not entirely a number: the digits before the misfit, without the sign.
    return int(quint32(s.magnitude));
}

namespace {

QChar& decimalSeparatorRef()
{
    // The system locale is asked once, on first use, so a later change of the locale has no
    // effect. The reference returned lets SetDecimalSeparator overwrite the same character that
    // parsing and formatting read.
    static QChar sep = [] {
        const QString p = QLocale::system().decimalPoint();
        return p.isEmpty() ? QChar(QLatin1Char('.')) : p[0];
    }();
    return sep;
}

// A number in the program's format: blanks around, a sign, digits with at
// most one separator, an optional exponent. Converted without any locale.
bool parseFloat(const QString& text, QChar separator, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        // Only the minus is copied, because std::from_chars does not accept a leading plus.
        if (t[i] == QLatin1Char('-'))
            ascii += '-';
        ++i;
    }
    // Digits on both sides of the separator are counted together, so "5." and ".5" pass but a
    // separator alone does not.
    int digits = 0;
    for (; i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i, ++digits)
        ascii += char(t[i].unicode());
    if (i < n && t[i] == separator) {
        ascii += '.';
        ++i;
        for (; i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i, ++digits)
            ascii += char(t[i].unicode());
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ascii += 'e';
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ascii += char(t[i++].unicode());
        int expDigits = 0;
        for (; i < n && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i, ++expDigits)
            ascii += char(t[i].unicode());
        if (expDigits == 0)
            return false;
    }
    // Any leftover character rejects the text, for example the second separator in "1.2.3".
    if (i != n)
        return false;
    double v = 0;
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // A number out of range such as 1E999 fails here. value is written only on success, so callers
    // keep their initial 0 otherwise.
    if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool textToFloat(const QString& text, double& value)
{
    const QChar sep = DecimalSeparator();
    // The text is tried as written first, so the program's separator has precedence. With a comma
    // set, "2.5" fails here, becomes "2,5" and passes on the second try. "1,234.5" fails both
    // ways, since only one character is swapped.
    if (parseFloat(text, sep, value))
        return true;
    QString swapped = text;
    SwapDecimalSeparator(swapped, QLatin1Char('.'), QLatin1Char(','));
    return parseFloat(swapped, sep, value);
}

} // namespace

QChar DecimalSeparator()
{
    return decimalSeparatorRef();
}

void SetDecimalSeparator(QChar separator)
{
    decimalSeparatorRef() = separator;
}

bool IsFloatText(const QString& text)
{
    double v = 0;
    return textToFloat(text, v);
}

double TextToFloat(const QString& text)
{
    double v = 0;
    // A failure and a real zero both give 0; IsFloatText tells them apart.
    return textToFloat(text, v) ? v : 0.0;
}

void SwapDecimalSeparator(QString& text, QChar a, QChar b)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == a) {
            text[i] = b;
            return;
        }
        if (text[i] == b) {
            text[i] = a;
            return;
        }
    }
}

QString FormatGeneralFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits: d.dddddddddddddde[+-]x
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    // Rounding to 15 digits has already happened, so a carry such as 9.99... to 10 is included in
    // the exponent read here.
    const int exponent = e.mid(ePos + 1).toInt();  // value = d.ddd * 10^exponent
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QChar sep = DecimalSeparator();
    QString r = value < 0 ? QStringLiteral("-") : QString();
    // The number of digits before the separator: 1234.5 has digits "12345" and exponent 3, so 4 of
    // them go in front. Zero or less means the value is below 1.
    const int intDigits = exponent + 1;
    // 0.00001 has exponent -5 and is still written out, while 0.000001 becomes 1E-6. At the other
    // end 1E14 is written with all 15 digits and 1E15 switches to the scientific form.
    if (intDigits > 15 || exponent < -5) {
        r += digits[0];
        if (digits.size() > 1)
            r += sep + digits.mid(1);
        r += QLatin1Char('E') + QString::number(exponent);
    } else if (intDigits <= 0) {
        // For 0.05 the digits are "5" and intDigits is -1, so one zero goes between the separator
        // and the 5.
        r += QLatin1Char('0') + QString(sep) + QString(-intDigits, QLatin1Char('0')) + digits;
    } else if (digits.size() <= intDigits) {
        // Puts back the zeros stripped above: 1200 has digits "12" and intDigits 4, so two are
        // appended.
        r += digits + QString(intDigits - digits.size(), QLatin1Char('0'));
    } else {
        r += digits.left(intDigits) + sep + digits.mid(intDigits);
    }
    return r;
}

QString FormatIntWidth(int value, int width, bool zeroPad)
{
    const bool negative = value < 0;
    // Negating as unsigned also covers the smallest int, whose magnitude does not fit an int.
    const quint32 magnitude = negative ? 0u - quint32(value) : quint32(value);
    QString digits = QString::number(magnitude);
    // Zero padding counts the digits alone and the sign comes on top: -5 at width 3 gives "-005",
    // but " -5" with blanks. A longer number is never cut.
    if (zeroPad && digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    if (negative)
        digits.prepend(QLatin1Char('-'));
    if (digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char(' ')) + digits;
    return digits;
}

QString FormatFloatWidth(int width, int decimals, double value)
{
    QString s = QString::number(value, 'f', std::max(decimals, 0));
    const QChar sep = DecimalSeparator();
    // QString::number always writes a point, so the program's separator is put in afterwards,
    // before the width is filled.
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    if (s.size() < width)
        s = QString(width - s.size(), QLatin1Char(' ')) + s;
    return s;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool TextToBool(const QString& text)
{
    // Only the first character decides, in either case: "true" and "Tab" are true, "1" is false.
    return !text.isEmpty() && text[0].toUpper() == QLatin1Char('T');
}

int RomanToInt(const QString& text)
{
    const QString s = text.toUpper();
    int result = 0;
    int prevValue = 0;         // value of the character to the right
    int prevContribution = 0;  // its signed contribution
    // Working from the right lets each character be compared with its right neighbour: a larger
    // one is added, a smaller one subtracted, and an equal one takes the neighbour's sign. "XIV"
    // gives 5 - 1 + 10 = 14, and "IIX" gives 10 - 1 - 1 = 8.
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        int v = prevValue;  // an unknown character repeats its right neighbour
        switch (s[i].unicode()) {
        case u'I': v = 1; break;
        case u'V': v = 5; break;
        case u'X': v = 10; break;
        case u'L': v = 50; break;
        case u'C': v = 100; break;
        case u'D': v = 500; break;
        case u'M': v = 1000; break;
        default: break;
        }
        int contribution;
        if (v > prevValue)
            contribution = v;
        else if (v < prevValue)
            contribution = -v;
        else
            contribution = prevContribution < 0 ? -v : v;
        result += contribution;
        prevValue = v;
        prevContribution = contribution;
    }
    return result;
}

QString IntToRoman(int value)
{
    struct Step {
        int value;
        const char* text;
        bool repeated;
    };
    // The values must stay in descending order, as each step takes what it can from the rest. 1994
    // becomes M, CM, XC, IV. Because of the 490 step, 499 is written XDIX, which RomanToInt reads
    // back as 499.
    static constexpr Step steps[] = {
        {1000, "M", true}, {900, "CM", false}, {500, "D", false}, {490, "XD", false},
        {400, "CD", false}, {100, "C", true},  {90, "XC", false}, {50, "L", false},
        {40, "XL", false},  {10, "X", true},   {9, "IX", false},  {5, "V", false},
        {4, "IV", false},   {1, "I", true},
    };
    QString r;
    int rest = value;
    for (const Step& s : steps) {
        // Ends the loop once nothing is left; a value of zero or below therefore gives an empty
        // text.
        if (rest <= 0)
            break;
        if (s.repeated) {
            while (rest >= s.value) {
                r += QLatin1String(s.text);
                rest -= s.value;
            }
        } else if (rest >= s.value) {
            r += QLatin1String(s.text);
            rest -= s.value;
        }
    }
    return r;
}

// ---- Program-wide texts ----------------------------------------------------

namespace {
struct GlobalTexts {
    QString editLayer = QStringLiteral("USR");
    QString printTitle;
};
GlobalTexts& globals()
{
    // Built on the first call, so the texts are ready even if another unit asks for them during
    // its own static initialization.
    static GlobalTexts g;
    return g;
}
} // namespace

QString GetActualEditLayer() { return globals().editLayer; }
void SetActualEditLayer(const QString& value) { globals().editLayer = value; }
QString GetPrintTitle() { return globals().printTitle; }
void SetPrintTitle(const QString& value) { globals().printTitle = value; }

int DigitsToIntSafe(const QString& text)
{
    qint64 v = 0;
    bool any = false;
    for (QChar c : text) {
        // Other characters are skipped rather than ending the number, so "1-2a3" gives 123 where
        // ExtractFirstNumber gives 1.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        any = true;
        v = v * 10 + (c.unicode() - u'0');
        if (v > std::numeric_limits<int>::max()) return 0;
    }
    return any ? int(v) : 0;
}
