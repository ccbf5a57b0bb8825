/*
 * Rounds, compares and parses numbers; nearbyint follows the floating-point rounding mode, by
 * default to nearest with halves to even.
 */
#include "forest/codes/numbers.h"

#include "core/text/textutils.h"
#include "forest/codes/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

int MaxInt(int a, int b) { return a > b ? a : b; }
int MinInt(int a, int b) { return a < b ? a : b; }

bool SameValueToDecimals(int decimals, double a, double b)
{
    // Both values are scaled by at most 10^6 and compared as whole numbers.
    const double p = std::pow(10.0, std::min(decimals, 6));
    return std::nearbyint(a * p) == std::nearbyint(b * p);
}

double RoundTo6Decimals(double x) { return std::nearbyint(x * 1000000.0) / 1000000.0; }

qint32 RoundHalfEven(double x)
{
    if (!std::isfinite(x)) return 0;
    const double r = std::nearbyint(x);
    // Limited before the cast, because converting an out-of-range double to qint32 is undefined.
    if (r >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
    if (r <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
    return qint32(r);
}

double RoundToPowerOf10(int exponent, double x)
{
    const double p = std::pow(10.0, exponent);
    // The offset slightly above one half lets a quotient that falls just short of a half through
    // inexact division still round away from zero.
    if (x >= 0) return p * std::trunc(x / p + 0.50000001);
    return p * std::trunc(x / p - 0.500000001);
}

double Log10(double x) { return std::log(x) / std::log(10.0); }

double StrToFloatNoSpaces(const QString& text)
{
    const QString t = RemoveSpaces(text);
    return t.isEmpty() ? 0.0 : TextToFloat(t);
}
