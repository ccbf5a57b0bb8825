/*
 * Sorts a land code into one of four kinds by comparing its number with three bounds. The
 * predicates parse through one helper, and because the bounds stay ascending, exactly one
 * predicate is true for a given code. The bounds are shared by the whole program, so a change
 * affects all later calls.
 */
#include "forest/codes/landbands.h"

#include "forest/codes/text.h"

namespace {

const QChar kBlank = QLatin1Char(' ');

// Strips the blank character only, unlike QString::trimmed, which also drops tabs and line ends.
QString TrimmedBlanks(const QString& text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text[b] == kBlank) ++b;
    while (e > b && text[e - 1] == kBlank) --e;
    return text.mid(b, e - b);
}

int g_band1 = 100;
int g_band2 = 200;
int g_band3 = 300;

// The code as a non-negative number: false when it is not made of digits
// alone; ok false when it does not convert.
bool LandCodeNumber(const QString& code, qint64& n, bool& ok)
{
    const QString t = TrimmedBlanks(code);
    if (!IsDigitsOnly(t)) return false;
    // Digits beyond the qint64 range leave ok false, and such a code counts as below the first
    // bound.
    n = t.toLongLong(&ok);
    return true;
}

}  // namespace

void GetLandCodeBands(int& b1, int& b2, int& b3)
{
    b1 = g_band1;
    b2 = g_band2;
    b3 = g_band3;
}

bool SetLandCodeBands(int b1, int b2, int b3)
{
    // The chained comparisons also rule out a negative b2 or b3.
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
    if (!LandCodeNumber(code, n, ok)) return true;
    if (!ok) return true;
    return n < g_band1;
}

bool IsNumberInBand1(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    return LandCodeNumber(code, n, ok) && ok && n >= g_band1 && n < g_band2;
}

bool IsNumberInBand2(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    return LandCodeNumber(code, n, ok) && ok && n >= g_band2 && n < g_band3;
}

bool IsNumberInBand3(const QString& code)
{
    qint64 n = 0;
    bool ok = false;
    return LandCodeNumber(code, n, ok) && ok && n >= g_band3;
}
