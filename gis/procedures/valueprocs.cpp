/*
 * Computes single values for scripts: comparisons, the current time, rounding, angles, text edits,
 * code page conversion, hashes, sums over children and colours. A procedure is an object whose
 * DescribeClass publishes its fields as properties and whose NumberToPropertyName maps an
 * argument's position to one of them. The fields, and Input where one is used, must be set before
 * DoIt, which leaves its answer as text in Result. TRoundTo, TAngle22PI and TCat also write the
 * answer back into a fitting Input element, while the sums and averages only read Input's
 * children. The free functions hold the actual arithmetic and text work and know nothing of the
 * procedure objects.
 */
#include "gis/procedures/valueprocs.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/values.h"
#include "gis/engine/palette.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"

#include <QCryptographicHash>
#include <QLocale>

#include <cmath>
#include <limits>
#include <numbers>

KAVRA_IMPLEMENT(TCompareValue, "ValueProcs")
KAVRA_IMPLEMENT(TCompareDateTime, "ValueProcs")
KAVRA_IMPLEMENT(TNow, "ValueProcs")
KAVRA_IMPLEMENT(TRoundTo, "ValueProcs")
KAVRA_IMPLEMENT(TAngle22PI, "ValueProcs")
KAVRA_IMPLEMENT(TCat, "ValueProcs")
KAVRA_IMPLEMENT(TStringToInteger, "ValueProcs")
KAVRA_IMPLEMENT(TStringToDelimiter, "ValueProcs")
KAVRA_IMPLEMENT(TStringCopy, "ValueProcs")
KAVRA_IMPLEMENT(TUpperCase, "ValueProcs")
KAVRA_IMPLEMENT(TStringReplace, "ValueProcs")
KAVRA_IMPLEMENT(TStringTranslate, "ValueProcs")
KAVRA_IMPLEMENT(TConvertCodePage, "ValueProcs")
KAVRA_IMPLEMENT(THashString, "ValueProcs")
KAVRA_IMPLEMENT(TSumProperty, "ValueProcs")
KAVRA_IMPLEMENT(TAverageProperty, "ValueProcs")
KAVRA_IMPLEMENT(TSumVectors, "ValueProcs")
KAVRA_IMPLEMENT(TPaletteColorToRGB, "ValueProcs")

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Maps an argument position, counted from 0, to a property name. A position outside the list gives
// an empty name, unlike in procedures such as TCat, where every further position maps to the same
// property again.
QString nameAt(int number, std::initializer_list<const char*> names)
{
    if (number < 0 || number >= int(names.size())) return QString();
    return QString::fromLatin1(names.begin()[number]);
}

QString numberText(double value) { return FormatGeneralFloat(value); }

// ---- texts as bytes of the program's 8-bit code page (Windows-1250) ----

const dx::encoding::SingleByteTable& ansiTable()
{
    // The lookup runs once, on first use, and later calls share the table.
    static const dx::encoding::SingleByteTable* table = dx::encoding::singleByteTable("CP1250");
    return *table;
}

// A byte the code page leaves undefined travels as the control character
// of the same number, so that a text in another code page held in the
// program's form keeps every byte.
QByteArray toAnsi(const QString& text)
{
    const auto& t = ansiTable();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        // Only the range 0x80 to 0x9F is tested, and only where the table has no character: U+0081
        // becomes byte 0x81 again if that entry is 0xFFFD. This must stay the mirror of the
        // fallback in fromAnsi, or a text would change on its way through both.
        if (c >= 0x80 && c <= 0x9F && t.toUnicode[c] == 0xFFFD) {
            out.append(char(c));
            ++i;
        } else {
            // The loop has no increment of its own here: encode takes i and has to move it past
            // what it consumed.
            out.append(t.encode(text, i));
        }
    }
    return out;
}

// The inverse of toAnsi: one character for each byte, so the result is as long as the input. An
// undefined byte becomes the character of its own number instead of U+FFFD, which would merge
// different bytes into one and lose them.
QString fromAnsi(const QByteArray& bytes)
{
    const auto& t = ansiTable();
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = quint8(b);
        const char16_t c = t.toUnicode[u];
        out.append(QChar(c == 0xFFFD ? char16_t(u) : c));
    }
    return out;
}

// The group of a code page name by its first three letters; -1 for a name
// the conversion does not know.
int codePageGroup(const QString& name)
{
    // The comparison is with lower-case names, so callers lower them first, as the CP1 and CP2
    // setters of TConvertCodePage do. Three letters are enough to put "win" and "1250" into group
    // 1, or "utf8" and "utf-8" into group 5.
    const QString head = name.left(3);
    if (head == u"ans" || head == u"ibm") return 0;
    if (head == u"125" || head == u"win") return 1;
    if (head == u"852" || head == u"lat") return 2;
    if (head == u"kam") return 3;
    if (head == u"885") return 4;
    if (head == u"utf") return 5;
    return -1;
}

// The texts of a property over an entity's children as numbers (a
// property a child lacks reads as 0).
double childValue(TElement* child, const QString& property)
{
    return child ? TextToFloat(child->GetPropertyStringByName(property)) : 0.0;
}

// A digit of 0 means "leave the value as it is" here, whereas RoundToDigit itself takes 0 as
// rounding to whole numbers. The sums and averages go through this function, TRoundTo does not.
double roundedIf(qint32 digit, double value) { return digit != 0 ? RoundToDigit(digit, value) : value; }

}  // namespace

// ---- the computations ----

double RoundToDigit(int digit, double value)
{
    if (!std::isfinite(value)) return value;
    // Only the low eight bits count, read as a signed number, so 254 means the same as -2. This
    // also keeps the power of ten within the range of a double.
    const int d = qint8(quint8(digit));
    const double magnitude = std::fabs(value);
    double r;
    // Dividing by a negative power of ten would go through an inexact
    // factor (0.01); multiplying by the positive one does not.
    if (d < 0) {
        const double f = std::pow(10.0, -d);
        // A value with no digits left below the place is whole there
        // already (and scaling it could overflow).
        if (magnitude * f >= 4503599627370496.0) return value;
        // The addend is slightly more than a half, to make up for products that land just below
        // one. With 1.005 and digit -2 the product is 100.49999999999999; a plain 0.5 could not be
        // relied on to lift it, but this sum passes 101 and the result is 1.01.
        r = std::floor(magnitude * f + 0.500000001) / f;
    } else {
        const double f = std::pow(10.0, d);
        // For 1250 and digit 2 the quotient is 12.5, which goes up to 13 and gives 1300.
        r = std::floor(magnitude / f + 0.500000001) * f;
    }
    return value < 0 ? -r : r;
}

// Brings an angle in radians into the range 0 to 2 pi, both ends included. Whole turns are taken
// off the magnitude first and a negative angle is then measured back from the full turn, so -pi/2
// gives 3 pi/2. An input of exactly 2 pi stays 2 pi, because only larger values are reduced.
double AngleTo2Pi(double value)
{
    if (!std::isfinite(value)) return value;
    double a = std::fabs(value);
    if (a > kTwoPi) a -= std::floor(a / kTwoPi) * kTwoPi;
    return value < 0 ? kTwoPi - a : a;
}

// Finds the first run of digits anywhere in the text and returns it as a normalised 32-bit
// integer: "abc-12x" gives "-12" and "007" gives "7". A text without digits, or with a number out
// of range, gives "0", so the caller cannot tell these from a real zero.
QString LeadingIntegerText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9')) ++i;
    if (i == text.size()) return QStringLiteral("0");
    // The minus sign counts only directly before the first digit: "- 5" gives 5.
    const bool negative = i > 0 && text[i - 1] == u'-';
    // The loop leaves as soon as value passes 2147483648, so the next step of times ten plus a
    // digit always fits into 64 bits, however long the run of digits is.
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Past the 32-bit range (the negative one reaches one further).
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1) return QStringLiteral("0");
    }
    if (negative) value = -value;
    // A positive 2147483648 gets through the check in the loop, since the sign is not applied
    // there, and is turned away here. As -2147483648 it is valid and stays.
    if (value > std::numeric_limits<qint32>::max()) return QStringLiteral("0");
    return QString::number(value);
}

// Walks the pattern from left to right, taking a run of the same letter (case ignored) as one
// field and copying whatever is no field. Day and month names come from the default locale, so the
// same pattern can give different texts on different machines.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QLocale locale;
    // The marker may stand after the hour it affects, as in "h:mm am/pm", so the whole pattern is
    // searched before the walk starts.
    const bool twelveHours = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    // True while the last date or time field written was an hour. It lets "m" mean minutes in
    // "hh:mm" but the month in "d.m.yyyy".
    bool afterHour = false;
    const qsizetype n = pattern.size();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar u = c.toLower();
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == u) ++run;
        if (c == u'"' || c == u'\'') {
            // Quoted text is copied without its quotes and not read as fields. If the closing
            // quote is missing, the rest of the pattern counts as quoted.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (u == u'a') {
            // The markers leave the loop step through continue, so afterHour keeps its value. An
            // "a" that starts neither marker falls through to the default case and is copied as
            // text.
            if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                i += 5;
                continue;
            }
            if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
                i += 3;
                continue;
            }
        }
        bool hour = false;
        switch (u.unicode()) {
        case u'd':
            // Cutting the run to the longest known form leaves the surplus letters for the next
            // round: "ddddd" gives the long day name followed by the day number.
            run = std::min<qsizetype>(run, 4);
            out += run == 1 ? QString::number(date.day())
                : run == 2  ? two(date.day())
                : run == 3  ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                            : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case u'm':
            // Three or more letters mean a month name even after an hour. Once the minutes are
            // written afterHour is cleared, so a later "m" is the month again.
            if (afterHour && run <= 2) {
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            } else {
                run = std::min<qsizetype>(run, 4);
                out += run == 1 ? QString::number(date.month())
                    : run == 2  ? two(date.month())
                    : run == 3  ? locale.monthName(date.month(), QLocale::ShortFormat)
                                : locale.monthName(date.month(), QLocale::LongFormat);
            }
            break;
        case u'y':
            // The run is not cut here, so a "y" run of any length is one field: one or two letters
            // give two digits, three or more give at least four.
            out += run <= 2 ? two(date.year() % 100)
                            : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        case u'h': {
            run = std::min<qsizetype>(run, 2);
            int h = time.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHours) h = h % 12 == 0 ? 12 : h % 12;
            out += run == 1 ? QString::number(h) : two(h);
            hour = true;
            break;
        }
        case u'n':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case u's':
            run = std::min<qsizetype>(run, 2);
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            break;
        case u'z':
            // Only one or three letters form a field, so "zz" writes the unpadded milliseconds
            // twice.
            run = run >= 3 ? 3 : 1;
            out += run == 1 ? QString::number(time.msec())
                            : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            break;
        default:
            // Characters that are no part of a date keep an hour's claim on
            // the next "m" (as in "hh:mm").
            out += pattern.mid(i, run);
            i += run;
            continue;
        }
        // Reached only after a real field; quotes, markers and plain characters have already
        // continued and left the flag alone.
        afterHour = hour;
        i += run;
    }
    return out;
}

// Counts the days since the epoch below, with the time of day as the fraction: a moment two days
// and six hours after it gives 2.25.
double DateTimeToNumber(const QDateTime& when)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The wall clock reading is relabelled as UTC, not converted. Both ends then lie on a scale
    // without daylight saving jumps, and each day is exactly 86400000 milliseconds long.
    const QDateTime asUtc(when.date(), when.time(), Qt::UTC);
    return double(epoch.msecsTo(asUtc)) / 86400000.0;
}

// Text in any code page travels as a QString whose characters stand for single bytes in
// Windows-1250. Conversions between two other pages go through the Windows form. Equal names,
// names under three characters, unknown names and pairs without a case below return the text
// unchanged, with no sign that nothing was converted.
QString ConvertCodePageText(const QString& text, const QString& cp1, const QString& cp2)
{
    using namespace dx::encoding;
    if (cp1 == cp2 || cp1.size() < 3 || cp2.size() < 3) return text;
    const int from = codePageGroup(cp1);
    const int to = codePageGroup(cp2);
    if (from < 0 || to < 0) return text;
    auto utf8 = [](const QString& t) { return fromAnsi(StringToUtf8(t)); };
    // Takes the characters back to bytes and reads those as UTF-8: the two characters U+0102 and
    // U+02C7 are the bytes C3 A1 and become the single letter U+00E1. The lambda above goes the
    // opposite way.
    auto decoded = [](const QString& t) { return QString::fromUtf8(toAnsi(t)); };
    // The tens digit is the source group and the units digit the target group from codePageGroup,
    // so 25 means from group 2 to group 5. Changing a group number means changing these cases as
    // well.
    switch (from * 10 + to) {
    case 10:
        return fromAnsi(WinToAscii(toAnsi(text)));
    case 12:
        return fromAnsi(WinToCP852(toAnsi(text)));
    case 14:
        return fromAnsi(WinToLatin2(toAnsi(text)));
    case 15:
        return utf8(text);
    case 20:
        return fromAnsi(WinToAscii(CP852ToWin(toAnsi(text))));
    case 21:
        return fromAnsi(CP852ToWin(toAnsi(text)));
    case 24:
        return fromAnsi(WinToLatin2(CP852ToWin(toAnsi(text))));
    case 25:
        return utf8(fromAnsi(CP852ToWin(toAnsi(text))));
    case 50:
        return fromAnsi(WinToAscii(toAnsi(decoded(text))));
    case 51:
        return decoded(text);
    case 52:
        return fromAnsi(WinToCP852(toAnsi(decoded(text))));
    case 54:
        return fromAnsi(WinToLatin2(toAnsi(decoded(text))));
    default:
        return text;
    }
}

// ---- comparisons, date and time ----

void TCompareValue::DescribeClass(TClassBuilder<TCompareValue>& b)
{
    b.prop(
        "V1", [](TCompareValue* t) { return t->V1; }, [](TCompareValue* t, double v) { t->V1 = v; });
    b.prop(
        "V2", [](TCompareValue* t) { return t->V2; }, [](TCompareValue* t, double v) { t->V2 = v; });
    b.prop(
        "Epsilon", [](TCompareValue* t) { return t->Epsilon; },
        [](TCompareValue* t, double v) { t->Epsilon = v; });
}

QString TCompareValue::NumberToPropertyName(int number)
{
    // Every position from 2 on maps to Epsilon.
    if (number < 0) return QString();
    return number == 0 ? QStringLiteral("V1")
        : number == 1  ? QStringLiteral("V2")
                       : QStringLiteral("Epsilon");
}

void TCompareValue::DoIt()
{
    double eps = Epsilon;
    // Without a given Epsilon the tolerance follows the smaller magnitude, but is never below
    // 1e-12, so comparisons near zero still work. For two values near 1000000 it is about 1e-6.
    // The result goes into the local variable, so Epsilon stays 0 and the next run works out its
    // own tolerance.
    if (eps == 0) eps = std::max(std::min(std::fabs(V1), std::fabs(V2)) * 1e-12, 1e-12);
    const int r = std::fabs(V1 - V2) <= eps ? 0 : V1 < V2 ? -1 : 1;
    Result = QString::number(r);
}

void TCompareDateTime::DescribeClass(TClassBuilder<TCompareDateTime>& b)
{
    b.prop(
        "T1", [](TCompareDateTime* t) { return t->T1; }, [](TCompareDateTime* t, double v) { t->T1 = v; });
    b.prop(
        "T2", [](TCompareDateTime* t) { return t->T2; }, [](TCompareDateTime* t, double v) { t->T2 = v; });
}

QString TCompareDateTime::NumberToPropertyName(int number)
{
    if (number < 0) return QString();
    return number == 0 ? QStringLiteral("T1") : QStringLiteral("T2");
}

void TCompareDateTime::DoIt()
{
    // T1 and T2 are in days, as DateTimeToNumber gives them, so a millisecond is this fraction.
    // Times closer than that count as equal, which absorbs the rounding of the day fraction.
    const double millisecond = 1.0 / 86400000.0;
    const int r = std::fabs(T1 - T2) < millisecond ? 0 : T1 < T2 ? -1 : 1;
    Result = QString::number(r);
}

void TNow::DescribeClass(TClassBuilder<TNow>& b)
{
    b.prop(
        "Format", [](TNow* t) { return t->Format; }, [](TNow* t, const QString& v) { t->Format = v; });
}

QString TNow::NumberToPropertyName(int number) { return number < 0 ? QString() : QStringLiteral("Format"); }

void TNow::DoIt()
{
    // The default is stored in the property itself, so it can be read back after the run.
    if (Format.isEmpty()) Format = QStringLiteral("d.m.yyyy");
    const QDateTime now = QDateTime::currentDateTime();
    // The single letter "I", in either case, asks for the day number instead of a formatted text.
    // It is tested first because the formatter would just copy it.
    if (Format.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0)
        Result = numberText(DateTimeToNumber(now));
    else
        Result = FormatDateTimePattern(Format, now);
}

// ---- numbers and angles ----

void TRoundTo::DescribeClass(TClassBuilder<TRoundTo>& b)
{
    b.prop(
        "aValue", [](TRoundTo* t) { return t->aValue; }, [](TRoundTo* t, double v) { t->aValue = v; });
    b.prop(
        "aDigit", [](TRoundTo* t) { return t->aDigit; }, [](TRoundTo* t, qint32 v) { t->aDigit = v; });
}

QString TRoundTo::NumberToPropertyName(int number)
{
    // A float element as Input gives the value: the one argument is the digit.
    if (dynamic_cast<TFloatElement*>(Input())) return nameAt(number, {"aDigit"});
    return nameAt(number, {"aValue", "aDigit"});
}

void TRoundTo::DoIt()
{
    // A float element at Input overrides aValue and receives the rounded number, so the script's
    // element changes as well as Result. Without one, only Result is set.
    auto* element = dynamic_cast<TFloatElement*>(Input());
    if (element) aValue = element->GetAsFloat();
    const double r = RoundToDigit(aDigit, aValue);
    if (element) element->SetAsFloat(r);
    Result = numberText(r);
}

void TAngle22PI::DescribeClass(TClassBuilder<TAngle22PI>& b)
{
    b.prop(
        "aValue", [](TAngle22PI* t) { return t->aValue; }, [](TAngle22PI* t, double v) { t->aValue = v; });
}

QString TAngle22PI::NumberToPropertyName(int number)
{
    return number < 0 ? QString() : QStringLiteral("aValue");
}

void TAngle22PI::DoIt()
{
    // Input is handled as in TRoundTo: its value replaces aValue and the reduced angle is written
    // back to it.
    auto* element = dynamic_cast<TFloatElement*>(Input());
    if (element) aValue = element->GetAsFloat();
    const double r = AngleTo2Pi(aValue);
    if (element) element->SetAsFloat(r);
    Result = numberText(r);
}

// ---- texts ----

void TCat::DescribeClass(TClassBuilder<TCat>& b)
{
    // Setting this property appends instead of replacing, and reading it gives everything joined
    // so far. As each argument position maps to NextString, the arguments "a", "b" and "c" build
    // up "abc", in the order in which they are set.
    b.prop(
        "NextString", [](TCat* t) { return t->Joined; }, [](TCat* t, const QString& v) { t->Joined += v; });
}

QString TCat::NumberToPropertyName(int number)
{
    return number < 0 ? QString() : QStringLiteral("NextString");
}

void TCat::DoIt()
{
    // The element's own text comes first and the joined arguments follow. Joined is not cleared
    // here, so a second run on the same object appends the same text to the element again.
    auto* element = dynamic_cast<TStringElement*>(Input());
    Result = element ? element->GetAsString() + Joined : Joined;
    if (element) element->SetAsString(Result);
}

void TStringToInteger::DescribeClass(TClassBuilder<TStringToInteger>& b)
{
    b.prop(
        "aString", [](TStringToInteger* t) { return t->aString; },
        [](TStringToInteger* t, const QString& v) { t->aString = v; });
}

QString TStringToInteger::NumberToPropertyName(int number)
{
    return number < 0 ? QString() : QStringLiteral("aString");
}

void TStringToInteger::DoIt()
{
    // A string element at Input takes precedence over aString. Unlike in TCat it is only read, and
    // the number goes to Result alone.
    auto* element = dynamic_cast<TStringElement*>(Input());
    Result = LeadingIntegerText(element ? element->GetAsString() : aString);
}

void TStringToDelimiter::DescribeClass(TClassBuilder<TStringToDelimiter>& b)
{
    b.prop(
        "aString", [](TStringToDelimiter* t) { return t->aString; },
        [](TStringToDelimiter* t, const QString& v) { t->aString = v; });
    b.prop(
        "aDelimiter", [](TStringToDelimiter* t) { return t->aDelimiter; },
        [](TStringToDelimiter* t, const QString& v) { t->aDelimiter = v; });
    b.prop(
        "aStart", [](TStringToDelimiter* t) { return t->aStart; },
        [](TStringToDelimiter* t, qint32 v) { t->aStart = v; });
}

QString TStringToDelimiter::NumberToPropertyName(int number)
{
    return nameAt(number, {"aString", "aDelimiter", "aStart"});
}

void TStringToDelimiter::DoIt()
{
    // Only the first character of aDelimiter is used, and an empty one means "=".
    const QChar delimiter = aDelimiter.isEmpty() ? QLatin1Char('=') : aDelimiter.at(0);
    QString left, right;
    SplitAtChar(aString, delimiter, left, right);
    // aStart selects the part: 0 the left one, 1 the right one. Any other number gives an empty
    // text.
    Result = aStart == 0 ? left : aStart == 1 ? right : QString();
}

void TStringCopy::DescribeClass(TClassBuilder<TStringCopy>& b)
{
    b.prop(
        "aString", [](TStringCopy* t) { return t->aString; },
        [](TStringCopy* t, const QString& v) { t->aString = v; });
    b.prop(
        "aStart", [](TStringCopy* t) { return t->aStart; }, [](TStringCopy* t, qint32 v) { t->aStart = v; });
    b.prop(
        "aCount", [](TStringCopy* t) { return t->aCount; }, [](TStringCopy* t, qint32 v) { t->aCount = v; });
}

QString TStringCopy::NumberToPropertyName(int number)
{
    return nameAt(number, {"aString", "aStart", "aCount"});
}

void TStringCopy::DoIt()
{
    // Clearing first makes the early return below give an empty text and not the result of an
    // earlier run.
    Result.clear();
    // Positions count from 1, so "abcdef" with start 2 and count 3 gives "bcd". The check on
    // aCount matters because QString::mid reads a count of -1 as "up to the end". A count that
    // reaches past the end gives what is left.
    if (aStart <= 0 || aCount <= 0 || aStart > aString.size()) return;
    Result = aString.mid(aStart - 1, aCount);
}

void TUpperCase::DescribeClass(TClassBuilder<TUpperCase>& b)
{
    b.prop(
        "Text", [](TUpperCase* t) { return t->Text; }, [](TUpperCase* t, const QString& v) { t->Text = v; });
}

QString TUpperCase::NumberToPropertyName(int number)
{
    return number < 0 ? QString() : QStringLiteral("Text");
}

// Follows the case rules of the default locale, which QString::toUpper would not.
void TUpperCase::DoIt() { Result = QLocale().toUpper(Text); }

void TStringReplace::DescribeClass(TClassBuilder<TStringReplace>& b)
{
    b.prop(
        "aString", [](TStringReplace* t) { return t->aString; },
        [](TStringReplace* t, const QString& v) { t->aString = v; });
    b.prop(
        "OldPattern", [](TStringReplace* t) { return t->OldPattern; },
        [](TStringReplace* t, const QString& v) { t->OldPattern = v; });
    b.prop(
        "NewPattern", [](TStringReplace* t) { return t->NewPattern; },
        [](TStringReplace* t, const QString& v) { t->NewPattern = v; });
}

QString TStringReplace::NumberToPropertyName(int number)
{
    return nameAt(number, {"aString", "OldPattern", "NewPattern"});
}

namespace {

// Every occurrence of what (case ignored) replaced; an empty pattern
// matches nothing.
QString replaceAll(QString text, const QString& what, const QString& with)
{
    // QString::replace would find an empty pattern between all characters and insert the new text
    // at each of those places.
    if (what.isEmpty()) return text;
    return text.replace(what, with, Qt::CaseInsensitive);
}

}  // namespace

void TStringReplace::DoIt() { Result = replaceAll(aString, OldPattern, NewPattern); }

void TStringTranslate::DescribeClass(TClassBuilder<TStringTranslate>& b)
{
    b.prop("TranslateTable", &TStringTranslate::TranslateTable, &TStringTranslate::SetTranslateTable);
}

QString TStringTranslate::NumberToPropertyName(int number)
{
    return nameAt(number, {"aString", "TranslateTable"});
}

// Returns the list among the tool's children and creates it on first demand, so callers need no
// null check. Reading the property can therefore add a child to the tool.
TStringListElement* TStringTranslate::TranslateTable()
{
    if (auto* table = dynamic_cast<TStringListElement*>(FindElementClass(&TStringListElement::StaticClass())))
        return table;
    auto* table = new TStringListElement();
    AddElement(table);
    return table;
}

// Copies the names and strings of the given list into the tool's own table, replacing what was
// there. A null list just empties the table, and handing the tool its own table changes nothing.
void TStringTranslate::SetTranslateTable(TStringListElement* list)
{
    TStringListElement* table = TranslateTable();
    if (list == table) return;
    // The list stays with whoever holds it; the tool keeps its items.
    QList<std::pair<QString, QString>> items;
    if (list)
        for (int i = 0; i < list->Count(); ++i) items.append({list->GetNameAtIndex(i), list->GetString(i)});
    // The old entries go only after the new ones have been read into items, so nothing is read
    // from a list while the table is being emptied.
    table->FreeAll();
    for (const auto& [name, value] : items) table->AddNameString(name, value);
}

void TStringTranslate::DoIt()
{
    Result = aString;
    TStringListElement* table = TranslateTable();
    // Each entry works on the outcome of the one before, so their order matters: with a to b
    // followed by b to c, the text "a" ends as "c". Names are matched with case ignored, and an
    // entry with an empty name does nothing.
    for (int i = 0; i < table->Count(); ++i)
        Result = replaceAll(Result, table->GetNameAtIndex(i), table->GetString(i));
}

void TConvertCodePage::DescribeClass(TClassBuilder<TConvertCodePage>& b)
{
    b.prop(
        "Text", [](TConvertCodePage* t) { return t->Text; },
        [](TConvertCodePage* t, const QString& v) { t->Text = v; });
    // Both code page names are lowered when set, since codePageGroup knows only lower-case
    // prefixes.
    b.prop(
        "CP1", [](TConvertCodePage* t) { return t->CP1; },
        [](TConvertCodePage* t, const QString& v) { t->CP1 = v.toLower(); });
    b.prop(
        "CP2", [](TConvertCodePage* t) { return t->CP2; },
        [](TConvertCodePage* t, const QString& v) { t->CP2 = v.toLower(); });
}

QString TConvertCodePage::NumberToPropertyName(int number) { return nameAt(number, {"Text", "CP1", "CP2"}); }

void TConvertCodePage::DoIt() { Result = ConvertCodePageText(Text, CP1, CP2); }

void THashString::DescribeClass(TClassBuilder<THashString>& b)
{
    // The type is raised to upper case when set, so "md5" matches the comparison in DoIt.
    b.prop(
        "HashType", [](THashString* t) { return t->HashType; },
        [](THashString* t, const QString& v) { t->HashType = v.toUpper(); });
    b.prop(
        "aString", [](THashString* t) { return t->aString; },
        [](THashString* t, const QString& v) { t->aString = v; });
}

QString THashString::NumberToPropertyName(int number)
{
    if (number < 0) return QString();
    return number == 0 ? QStringLiteral("aString") : QStringLiteral("HashType");
}

void THashString::DoIt()
{
    QCryptographicHash::Algorithm algorithm;
    if (HashType == u"MD5")
        algorithm = QCryptographicHash::Md5;
    else if (HashType.isEmpty() || HashType == u"SHA1")
        algorithm = QCryptographicHash::Sha1;
    else {
        // An unknown type gives "0", which no real digest can equal, as those have 32 or 40 hex
        // digits.
        Result = QStringLiteral("0");
        return;
    }
    // The hash is taken over the Windows-1250 bytes, not over UTF-8. For plain ASCII the two
    // agree; an accented letter is one byte here and two there, so the digests differ.
    Result = QString::fromLatin1(QCryptographicHash::hash(toAnsi(aString), algorithm).toHex());
}

// ---- sums over children ----

void TSumProperty::DescribeClass(TClassBuilder<TSumProperty>& b)
{
    b.prop(
        "PropertyToSum", [](TSumProperty* t) { return t->PropertyToSum; },
        [](TSumProperty* t, const QString& v) { t->PropertyToSum = v; });
    b.prop(
        "Digit", [](TSumProperty* t) { return t->Digit; }, [](TSumProperty* t, qint32 v) { t->Digit = v; });
}

QString TSumProperty::NumberToPropertyName(int number) { return nameAt(number, {"PropertyToSum", "Digit"}); }

void TSumProperty::DoIt()
{
    // Set first, so that each early return below answers "0": no entity at Input, no children or
    // no property name.
    Result = QStringLiteral("0");
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity || entity->Count() == 0 || PropertyToSum.isEmpty()) return;
    double sum = 0;
    for (int i = 0; i < entity->Count(); ++i) sum += childValue(entity->Get(i), PropertyToSum);
    // A Digit of -1 turns a sum of 12.345 into 12.3, and a Digit of 1 turns it into 10.
    Result = numberText(roundedIf(Digit, sum));
}

void TAverageProperty::DescribeClass(TClassBuilder<TAverageProperty>& b)
{
    b.prop(
        "PropertyToAverage", [](TAverageProperty* t) { return t->PropertyToAverage; },
        [](TAverageProperty* t, const QString& v) { t->PropertyToAverage = v; });
    b.prop(
        "PropertyToWeight", [](TAverageProperty* t) { return t->PropertyToWeight; },
        [](TAverageProperty* t, const QString& v) { t->PropertyToWeight = v; });
    b.prop(
        "Digit", [](TAverageProperty* t) { return t->Digit; },
        [](TAverageProperty* t, qint32 v) { t->Digit = v; });
}

QString TAverageProperty::NumberToPropertyName(int number)
{
    // Digit comes before the weight, so a plain average can be rounded without naming a weight
    // property.
    return nameAt(number, {"PropertyToAverage", "Digit", "PropertyToWeight"});
}

void TAverageProperty::DoIt()
{
    Result = QStringLiteral("0");
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity || entity->Count() == 0 || PropertyToAverage.isEmpty()) return;
    const int n = entity->Count();
    double sum = 0, weights = 0;
    for (int i = 0; i < n; ++i) {
        TElement* child = entity->Get(i);
        double w = 1;
        if (!PropertyToWeight.isEmpty()) {
            w = childValue(child, PropertyToWeight);
            // A weight that is missing, zero, negative or NaN counts as 1; the negated test is
            // what catches NaN. So the child still takes part, and the division below never has a
            // zero divisor. Values 10 and 20 with weights 3 and 1 give 50 / 4 = 12.5.
            if (!(w > 0)) w = 1;
        }
        sum += childValue(child, PropertyToAverage) * w;
        weights += w;
    }
    Result = numberText(roundedIf(Digit, sum / weights));
}

void TSumVectors::DescribeClass(TClassBuilder<TSumVectors>& b)
{
    b.prop(
        "PropertyToAngle", [](TSumVectors* t) { return t->PropertyToAngle; },
        [](TSumVectors* t, const QString& v) { t->PropertyToAngle = v; });
    b.prop(
        "PropertyToValue", [](TSumVectors* t) { return t->PropertyToValue; },
        [](TSumVectors* t, const QString& v) { t->PropertyToValue = v; });
    b.prop(
        "Digit", [](TSumVectors* t) { return t->Digit; }, [](TSumVectors* t, qint32 v) { t->Digit = v; });
}

QString TSumVectors::NumberToPropertyName(int number)
{
    return nameAt(number, {"PropertyToAngle", "PropertyToValue", "Digit"});
}

// Adds the children up as vectors, with angles in radians, and answers only the direction of the
// sum, from 0 to 2 pi. Lengths 1 at angle 0 and 1 at pi/2 give x = 1 and y = 1, so pi/4. Missing
// input answers "0", while a sum that cancels out answers pi/2.
void TSumVectors::DoIt()
{
    Result = QStringLiteral("0");
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity || entity->Count() == 0 || PropertyToAngle.isEmpty() || PropertyToValue.isEmpty()) return;
    double x = 0, y = 0, lengths = 0;
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* child = entity->Get(i);
        const double angle = childValue(child, PropertyToAngle);
        const double length = childValue(child, PropertyToValue);
        x += length * std::cos(angle);
        y += length * std::sin(angle);
        // A negative length counts as a vector the other way. The absolute value keeps this total
        // a measure of the size of the terms, which the test for cancelling below compares
        // against.
        lengths += std::fabs(length);
    }
    // Vectors that cancel out leave a remainder of rounding errors whose
    // direction is noise: the sum counts as the zero vector, which points
    // along the Y axis.
    double angle = std::numbers::pi / 2;
    // Lengths 1 at angle 0 and 1 at pi leave about 1e-16, well under the limit of 2e-12. The
    // strict comparison also covers children whose lengths are all 0.
    if (std::hypot(x, y) > lengths * 1e-12) {
        angle = std::atan2(y, x);
        // atan2 answers from -pi to pi, so the lower half is moved up by a full turn: -pi/2
        // becomes 3 pi/2.
        if (angle < 0) angle += kTwoPi;
    }
    Result = numberText(roundedIf(Digit, angle));
}

// ---- colours ----

void TPaletteColorToRGB::DescribeClass(TClassBuilder<TPaletteColorToRGB>& b)
{
    b.prop(
        "aColor", [](TPaletteColorToRGB* t) { return t->aColor; },
        [](TPaletteColorToRGB* t, qint32 v) { t->aColor = v; });
    b.prop(
        "WinOrvik", [](TPaletteColorToRGB* t) { return t->WinOrvik; },
        [](TPaletteColorToRGB* t, bool v) { t->WinOrvik = v; });
}

QString TPaletteColorToRGB::NumberToPropertyName(int number)
{
    return nameAt(number, {"aColor", "WinOrvik"});
}

void TPaletteColorToRGB::DoIt()
{
    // WinOrvik selects which of the two palette conversions is applied to the index; either way
    // Result holds the colour as a decimal number.
    Result = QString::number(WinOrvik ? ColorIndexToDirectColor(aColor) : ColorIndexToColor(aColor));
}

// A new procedure needs a line here as well as its KAVRA_IMPLEMENT line above. The guard against a
// second run is in RegisterProcedureClasses, not here.
void RegisterValueProcedureClasses()
{
    RegisterKavraClass<TCompareValue>();
    RegisterKavraClass<TCompareDateTime>();
    RegisterKavraClass<TNow>();
    RegisterKavraClass<TRoundTo>();
    RegisterKavraClass<TAngle22PI>();
    RegisterKavraClass<TCat>();
    RegisterKavraClass<TStringToInteger>();
    RegisterKavraClass<TStringToDelimiter>();
    RegisterKavraClass<TStringCopy>();
    RegisterKavraClass<TUpperCase>();
    RegisterKavraClass<TStringReplace>();
    RegisterKavraClass<TStringTranslate>();
    RegisterKavraClass<TConvertCodePage>();
    RegisterKavraClass<THashString>();
    RegisterKavraClass<TSumProperty>();
    RegisterKavraClass<TAverageProperty>();
    RegisterKavraClass<TSumVectors>();
    RegisterKavraClass<TPaletteColorToRGB>();
}
