/*
 * Reads values one after another from a line of text through the cursor Ukazovatko, which counts
 * from 1, so the character under it is Obsah[Ukazovatko - 1]. The Dej methods return a value and
 * move the cursor over what they took; the others mostly just position it. ChybaCteni is sticky:
 * once set, the Dej methods return an empty, zero or false result without moving, until NovyString
 * clears it, so a caller can read several values and test the flag once. Running out of text is an
 * error for characters, numbers and booleans, but not for strings.
 */
#include "core/text/linereader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The old line readers counted their position in one byte; single steps and
// single characters stop there, delimited reads do not.
constexpr int kLastStepPosition = 253;

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

// The legacy 6-byte real: 39 stored mantissa bits plus the hidden one, a
// binary exponent from -128 to 126. Returns false when the value is too
// large for the format; tiny values become 0.
bool toReal48(double value, double& result)
{
    if (!std::isfinite(value))
        return false;
    if (value == 0) {
        result = 0;
        return true;
    }
    int e = 0;
    const double m = std::frexp(value, &e);           // m in [0.5, 1)
    // For 10, frexp gives m = 0.625 and e = 4; r is 687194767360 and scaling by 2^-36 gives back
    // 10 exactly. A value such as 0.1 loses its lower bits here.
    const double r = std::nearbyint(std::ldexp(m, 40)); // 40 significant bits
    double v = std::ldexp(r, e - 40);
    // value = 1.f * 2^(exp-129) with exp 1..255
    const double maxReal48 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
    const double minReal48 = std::ldexp(1.0, -128);
    // The range is tested after rounding, because rounding can carry a value just below 2^127 up
    // to 2^127, which no longer fits.
    if (std::fabs(v) > maxReal48)
        return false;
    if (std::fabs(v) < minReal48)
        v = 0.0;
    result = v;
    return true;
}

} // namespace

TCtiRadekClass::TCtiRadekClass(const QString& ObsahRadku)
{
    NovyString(ObsahRadku);
}

void TCtiRadekClass::NovyString(const QString& ObsahRadku)
{
    Obsah = ObsahRadku;
    Ukazovatko = 1;
    ChybaCteni = false;
}

QChar TCtiRadekClass::AktualniZnak() const
{
    return charAt(Ukazovatko);
}

// Out-of-range positions are clamped, not reported, and the line's length is not considered. 0
// stands before the first character: DejChar fails there, while most other reads first move to 1.
void TCtiRadekClass::JdiNa(int Pozice)
{
    Ukazovatko = std::clamp(Pozice, 0, 255);
}

void TCtiRadekClass::StepVl()
{
    if (Ukazovatko <= 0)
        ChybaCteni = true;
    else
        --Ukazovatko;
}

void TCtiRadekClass::StepVp()
{
    // The last successful step goes from 253 to 254; from 254 on the cursor stays and the error is
    // set.
    if (Ukazovatko > kLastStepPosition)
        ChybaCteni = true;
    else
        ++Ukazovatko;
}

// Skips blanks but not tabs, and may end at length() + 1, which is no error.
void TCtiRadekClass::PreskocMezery()
{
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    while (Ukazovatko <= length() && Obsah[Ukazovatko - 1] == QLatin1Char(' '))
        ++Ukazovatko;
}

void TCtiRadekClass::PreskocMnozinu(const TSysCharSet& Mn)
{
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    while (Ukazovatko <= length() && Mn.Contains(Obsah[Ukazovatko - 1]))
        ++Ukazovatko;
}

// Stops on the first member of Mn, not after it, or at length() + 1 if there is none.
void TCtiRadekClass::JdiNaMnozinu(const TSysCharSet& Mn)
{
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    while (Ukazovatko <= length() && !Mn.Contains(Obsah[Ukazovatko - 1]))
        ++Ukazovatko;
}

// In "a=b" with '=' the cursor ends at 3, on the b. If Znak is missing it ends at length() + 1
// without an error, so the second step is taken only when something was found.
void TCtiRadekClass::JdiZaZnak(QChar Znak)
{
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    while (Ukazovatko <= length() && Obsah[Ukazovatko - 1] != Znak)
        ++Ukazovatko;
    if (Ukazovatko <= length())
        ++Ukazovatko;
}

QChar TCtiRadekClass::DejChar()
{
    if (ChybaCteni)
        return QChar(0);
    if (Ukazovatko < 1 || Ukazovatko > length()) {
        ChybaCteni = true;
        return QChar(0);
    }
    const QChar c = Obsah[Ukazovatko - 1];
    // At position 254 this step fails: the character is still returned, but ChybaCteni is set and
    // the next read gives nothing.
    StepVp();
    return c;
}

QString TCtiRadekClass::DejString(int DelkaRetezce)
{
    if (ChybaCteni || DelkaRetezce <= 0)
        return QString();
    const int from = std::max(Ukazovatko, 1);
    const QString r = from <= length() ? Obsah.mid(from - 1, DelkaRetezce) : QString();
    // The cursor moves by the full requested length even when fewer characters were left: asking
    // for 5 from "ab" at position 1 returns "ab" and leaves it at 6, with no error.
    Ukazovatko += DelkaRetezce;
    return r;
}

// Leaves the cursor on the delimiter: "ab,cd" read up to ',' gives "ab" and position 3. The caller
// must step over it, or the same call again returns an empty string. Without a delimiter the rest
// of the line is returned.
QString TCtiRadekClass::DejStringPoZnak(QChar Zn)
{
    if (ChybaCteni)
        return QString();
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    const int from = Ukazovatko;
    while (Ukazovatko <= length() && Obsah[Ukazovatko - 1] != Zn)
        ++Ukazovatko;
    return from <= length() ? Obsah.mid(from - 1, Ukazovatko - from) : QString();
}

QString TCtiRadekClass::DejStringPoMnozinu(const TSysCharSet& Mn)
{
    if (ChybaCteni)
        return QString();
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    const int from = Ukazovatko;
    JdiNaMnozinu(Mn);
    return from <= length() ? Obsah.mid(from - 1, Ukazovatko - from) : QString();
}

// Expects the cursor just after the opening apostrophe. From "it''s' x" it returns "it's" and
// stops at 6, on the closing apostrophe, which the caller steps over. A missing closing apostrophe
// is no error: the rest of the line is taken.
QString TCtiRadekClass::DejStringPoApostrof()
{
    if (ChybaCteni)
        return QString();
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    const QChar apostrophe = QLatin1Char('\'');
    QString r;
    while (Ukazovatko <= length()) {
        const QChar c = Obsah[Ukazovatko - 1];
        if (c == apostrophe) {
            if (charAt(Ukazovatko + 1) != apostrophe)
                break;  // the closing apostrophe: stay on it
            ++Ukazovatko;  // a doubled apostrophe stands for one
        }
        r += c;
        ++Ukazovatko;
    }
    return r;
}

QString TCtiRadekClass::DejStringMeziApostrofy()
{
    if (ChybaCteni)
        return QString();
    JdiZaZnak(QLatin1Char('\''));
    const QString r = DejStringPoApostrof();
    if (Ukazovatko <= length())
        ++Ukazovatko;  // over the closing apostrophe
    return r;
}

// Leading blanks are not skipped; on a blank the result is empty and the cursor does not move, so
// callers pass blanks first. "'a b' c" gives "a b" with the flag true and the cursor at 6; "abc d"
// gives "abc" with the flag false.
QString TCtiRadekClass::DejParametrStr(bool& MeziApostrofy)
{
    MeziApostrofy = false;
    if (ChybaCteni)
        return QString();
    const QChar c = DejChar();
    if (c == QLatin1Char('\'')) {
        MeziApostrofy = true;
        const QString r = DejStringPoApostrof();
        if (Ukazovatko <= length())
            ++Ukazovatko;
        return r;
    }
    // Takes back the character DejChar consumed, as it belongs to the unquoted text.
    StepVl();
    return DejStringPoZnak(QLatin1Char(' '));
}

int TCtiRadekClass::DejInteger()
{
    if (ChybaCteni)
        return 0;
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    while (Ukazovatko <= length() && !isDigit(Obsah[Ukazovatko - 1]) && !isSign(Obsah[Ukazovatko - 1]))
        ++Ukazovatko;
    if (Ukazovatko > length()) {
        ChybaCteni = true;
        return 0;
    }
    QString collected;
    while (Ukazovatko <= length()) {
        const QChar c = Obsah[Ukazovatko - 1];
        // Signs are taken only until a digit has been collected. "5-3" therefore gives 5 and
        // leaves the cursor on '-', so the next call gives -3, while "--5" is collected whole and
        // rejected below.
        if (isDigit(c) || (isSign(c) && (collected.isEmpty() || !isDigit(collected.back()))))
            collected += c;
        else
            break;
        ++Ukazovatko;
    }
    // One optional sign and decimal digits, in the 32-bit range.
    const QByteArray a = collected.toLatin1();
    const char* b = a.constData();
    const char* e = b + a.size();
    if (b != e && *b == '+')
        ++b;  // from_chars takes no plus sign
    int v = 0;
    bool ok = false;
    if (b == e || *b != '+') {
        const auto r = std::from_chars(b, e, v);
        // The last test rejects "+-5", which from_chars would accept as -5 once the plus is
        // skipped. A lone sign or a value outside the int range fails through r.ec; the cursor
        // stays after the collected text.
        ok = r.ec == std::errc() && r.ptr == e && !(b != a.constData() && *b == '-');
    }
    if (!ok) {
        ChybaCteni = true;
        return 0;
    }
    return v;
}

int TCtiRadekClass::DejLongInt()
{
    return DejInteger();
}

double TCtiRadekClass::DejExtended()
{
    if (ChybaCteni)
        return 0;
    if (Ukazovatko < 1)
        Ukazovatko = 1;
    auto inSet = [](QChar c) { return isDigit(c) || isSign(c) || c == QLatin1Char('.'); };
    while (Ukazovatko <= length() && !inSet(Obsah[Ukazovatko - 1]))
        ++Ukazovatko;
    std::string collected;
    // Unlike DejInteger, signs are collected anywhere, so "1-2" is taken whole and fails instead
    // of giving 1. A comma or an exponent letter ends the number: "1e5" gives 1 and stops on the
    // e.
    while (Ukazovatko <= length() && inSet(Obsah[Ukazovatko - 1])) {
        collected += char(Obsah[Ukazovatko - 1].unicode());
        ++Ukazovatko;
    }
    // One optional sign, digits with at most one point, at least one digit.
    size_t i = 0;
    if (i < collected.size() && isSign(QLatin1Char(collected[i])))
        ++i;
    int digits = 0, points = 0;
    for (size_t k = i; k < collected.size(); ++k) {
        if (collected[k] == '.')
            ++points;
        else if (collected[k] >= '0' && collected[k] <= '9')
            ++digits;
        else
            points = 2;  // a sign inside
    }
    double v = 0;
    bool ok = digits > 0 && points <= 1;
    if (ok) {
        // from_chars takes no leading plus. collected[0] exists here, because ok needs at least
        // one digit.
        std::string s = collected.substr(collected[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        ok = r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
    }
    if (!ok) {
        ChybaCteni = true;
        return 0;
    }
    return v;
}

// The result is rounded to the 40 significant bits of the old format: 1e39 sets ChybaCteni, and
// 1e-50 becomes 0 without an error.
double TCtiRadekClass::DejReal()
{
    const double v = DejExtended();
    if (ChybaCteni)
        return 0;
    double r = 0;
    if (!toReal48(v, r)) {
        // Too large for the format: a read error rather than a wrong value.
        ChybaCteni = true;
        return 0;
    }
    return r;
}

// Skips characters until one decides, in either letter case, and consumes just that one: after
// "Ano" the cursor is on the n, which another call would read as false. At the end of the line
// DejChar sets ChybaCteni and ends the loop, so a false result counts only if the flag is clear.
bool TCtiRadekClass::DejBoolean()
{
    while (!ChybaCteni) {
        const QChar c = DejChar().toUpper();
        switch (c.unicode()) {
        case u'1':
        case u'A':
        case u'T':
            return true;
        case u'0':
        case u'F':
        case u'N':
            return false;
        default:
            break;
        }
    }
    return false;
}
