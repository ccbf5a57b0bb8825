/*
 * Turns typed text into numbers and numbers into fixed-notation text, both with the decimal point
 * of the default QLocale at the time of the call. Text goes through parseNumber, which fails
 * silently; TKEdit::convert adds the error box. FixedText rounds on a string of decimal digits and
 * not on the binary value. AsFloatRound parses the text AsStringRound produced, so the number it
 * gives agrees with the one displayed.
 */
#include "platform/ui_widgets/editcontrols.h"

#include "platform/ui/userinteraction.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dx::ui {

namespace {

// The user's number: the locale's decimal point, no group separators.
bool parseNumber(const QString& text, double& value)
{
    // Refusing group separators makes "1,234.5" fail under an English locale instead of reading as
    // 1234.5.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void conversionError() { ui().message(QStringLiteral("Chyba převodu."), MessageKind::Error); }

}  // namespace

bool IsEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

QString FixedText(double value, int precision, int decimals, const QLocale& locale)
{
    // With at most 17 digits the longest output, such as 17 digits, a point and "e-308", takes 23
    // characters and fits the buffer. The lower limit of 1 keeps precision - 1 from going
    // negative.
    precision = std::clamp(precision, 1, 17);
    decimals = std::clamp(decimals, 0, 18);
    // The significant digits, correctly rounded by the C library:
    // "d.ddd…e±x".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    const std::string text(buffer);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    const int exponent = std::atoi(text.c_str() + e + 1);
    const bool negative = std::signbit(value);
    const QString minus = locale.negativeSign();

    // exponent + 1 is the number of integer digits. 123456 at precision 3 has the digits "123" and
    // exponent 5; 6 is more than 3, so the result is "1.23E+5". The decimals argument plays no
    // part here, and trailing zeros of the mantissa are dropped.
    if (exponent + 1 > precision) {
        // Too many integer digits for the precision.
        QString mantissa = QString::fromLatin1(digits.substr(0, 1).c_str());
        std::string rest = digits.substr(1);
        while (!rest.empty() && rest.back() == '0') rest.pop_back();
        if (!rest.empty()) mantissa += locale.decimalPoint() + QString::fromLatin1(rest.c_str());
        return (negative ? minus : QString()) + mantissa + QStringLiteral("E+") + QString::number(exponent);
    }

    // digits with the decimal point after `point` of them; bring it to
    // whole digits before the point and decimals + 1 after it.
    int point = exponent + 1;
    // For values below one, zeros go in front until one digit stands before the point. 0.00123 has
    // the digits "123" and point -2, so three zeros are added: "000123" with point 1.
    if (point <= 0) {
        digits.insert(0, std::size_t(1 - point), '0');
        point = 1;
    }
    // keep counts the digits that stay, and the one after them decides the rounding, so the string
    // is padded to at least keep + 1. For 2.345 with two decimals keep is 3; digits[3] is '5', and
    // "234" becomes "235".
    const std::size_t keep = std::size_t(point + decimals);
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        // The carry runs left through the nines. 9.996 with two decimals keeps "999", which turns
        // into "000"; i reaches 0, so a 1 goes in front and point grows to 2, giving "10.00".
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
            ++point;
        } else {
            ++digits[i - 1];
        }
    }
    std::string whole = digits.substr(0, std::size_t(point));
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    const std::string fraction = digits.substr(std::size_t(point));
    QString result = QString::fromLatin1(whole.c_str());
    if (decimals > 0) result += locale.decimalPoint() + QString::fromLatin1(fraction.c_str());
    // Tested after rounding, so -0.004 with two decimals, which leaves only zeros, gives "0.00"
    // without a minus.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return (negative && !zero ? minus : QString()) + result;
}

bool TKEdit::convert(double& value) const
{
    if (parseNumber(text(), value)) return true;
    conversionError();
    return false;
}

double TKEdit::AsFloat() const
{
    // An empty field never reaches convert, so it raises no error box.
    if (text().isEmpty()) return 0;
    double value = 0;
    return convert(value) ? value : 0;
}

QString TKEdit::AsStringRound(std::uint8_t Precesion, std::uint8_t Decimal) const
{
    if (text().isEmpty()) return QString();
    double value = 0;
    if (!convert(value)) return QString();
    return FixedText(value, Precesion, Decimal, QLocale());
}

double TKEdit::AsFloatRound(std::uint8_t Precesion, std::uint8_t Decimal) const
{
    // Any error box has already come from AsStringRound, so this second parse stays silent and one
    // bad text is reported once. An empty result stands for an empty or unreadable text and gives
    // 0. Scientific text parses too: "1.23E+5" gives 123000.
    const QString rounded = AsStringRound(Precesion, Decimal);
    double value = 0;
    if (rounded.isEmpty() || !parseNumber(rounded, value)) return 0;
    return value;
}

}  // namespace dx::ui
