/*
 * Raises a number to a power in double and in extended precision, choosing a branch by the
 * exponent and the base before falling back on logarithms.
 */
#include "forest/mensuration/power.h"

#include <cmath>

double RaiseToPower(double base, double exponent)
{
    if (exponent == 2) return base * base;
    if (exponent == 3) return base * base * base;
    if (exponent == 4) return base * base * base * base;
    if (exponent == 5) return base * base * base * base * base;
    if (base > 1) return std::exp(exponent * std::log(base));
    if (base == 0) return 0;
    if (base < 0) return std::pow(base, exponent);  // outside the routine's domain
    // Here e is minus the logarithm of the result, so 1 / exp(e) is the power; beyond 80 the
    // result would lie under about 1.8e-35. A base of exactly 1 gives e = 0 and so 1.
    const double e = exponent * std::log(1 / base);
    if (e > 80) return 0;
    if (e < -75) return 1e30;
    return 1 / std::exp(e);
}

long double RaiseToPowerExt(long double base, long double exponent)
{
    // Tested before the division 1 / base below can be reached; a zero base gives 0 even for an
    // exponent of 0 or less.
    if (base == 0) return 0;
    if (exponent == 2) return base * base;
    if (exponent == 3) return base * base * base;
    if (exponent == 4) return base * base * base * base;
    if (base > 1) return std::exp(exponent * std::log(base));
    if (base < 0) {
        // The signed cube root.
        if (std::fabs(exponent - 1.0L / 3.0L) < 1e-20L) return -RaiseToPowerExt(-base, exponent);
        return std::pow(base, exponent);
    }
    const long double e = exponent * std::log(1 / base);
    if (e > 80) return 0;
    if (e < -75) return 1e30L;
    return 1 / std::exp(e);
}
