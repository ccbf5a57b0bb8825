// Number helpers, and the power routines the mensuration formulas rest on.
#include "forest/codes/numbers.h"

#include "forest/mensuration/power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QString>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, NumberHelpers)
{
    EXPECT_EQ(MaxInt(3, -4), 3);
    EXPECT_EQ(MinInt(3, -4), -4);
    // Nine decimals are cut to six, so both values scale to 1000000 after rounding.
    EXPECT_TRUE(SameValueToDecimals(9, 1.0000001, 1.0000004));  // compared at 6 decimals
    EXPECT_FALSE(SameValueToDecimals(2, 1.004, 1.006));
    EXPECT_TRUE(SameValueToDecimals(0, 2.5, 2.4));  // halves to even: 2 and 2
    EXPECT_DOUBLE_EQ(RoundTo6Decimals(0.12345650000001), 0.123457);
    // 1.499999 plus 0.50000001 stays below 2, so the result is one ten.
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(1, 14.99999), 10);
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(1, 15), 20);
    // Halves go away from zero here, unlike in RoundHalfEven, which would give -2.
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(0, -2.5), -3);
    EXPECT_DOUBLE_EQ(RoundToPowerOf10(-2, 1.005), 1.01);
    EXPECT_NEAR(Log10(1000), 3, 1e-12);
    EXPECT_DOUBLE_EQ(StrToFloatNoSpaces(U(" ")), 0);
    // Removing the inner blank joins the digits to "12,5".
    EXPECT_DOUBLE_EQ(StrToFloatNoSpaces(U(" 1 2,5")), 12.5);

    struct Case {
        double base;
        double exponent;
        double expected;
    };
    const Case cases[] = {
        {2, 0.5, std::sqrt(2.0)}, {0, 3, 0}, {0, 1.5, 0}, {0.001, 50, 0}, {3, 2, 9}, {1.5, 5, 7.59375},
        {0.5, 2.5, std::pow(0.5, 2.5)}, {0.5, -200, 1e30},  // e < -75
    };
    // The tolerance grows with the expected value: results up to 1 may differ by 1e-12, the result
    // 1e30 by 1e18.
    for (const Case& c : cases)
        EXPECT_NEAR(RaiseToPower(c.base, c.exponent), c.expected, 1e-12 * std::max(1.0, c.expected))
            << c.base << "^" << c.exponent;
    // A negative base with exponent 1/3 must give the real cube root, where std::pow would return
    // NaN.
    EXPECT_NEAR(double(RaiseToPowerExt(-8.0L, 1.0L / 3.0L)), -2.0, 1e-12);
    // A zero base with a negative exponent is expected to give 0, not infinity.
    EXPECT_EQ(RaiseToPowerExt(0.0L, -1.0L), 0.0L);
    EXPECT_NEAR(double(RaiseToPowerExt(2.0L, 0.5L)), std::sqrt(2.0), 1e-12);
}

}  // namespace
