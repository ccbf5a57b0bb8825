/*
 * Checks two-decimal rounding: 0.125 is an exact half and goes down to the even 0.12.
 */
#include "forest/storage/paradox97/module97.h"

#include <gtest/gtest.h>

TEST(Ovr97Round, HalvesGoToEvenOnTheStoredValue)
{
    EXPECT_DOUBLE_EQ(RoundTo2Decimals(2.675), 2.67);
    EXPECT_DOUBLE_EQ(RoundTo2Decimals(0.125), 0.12);
    EXPECT_DOUBLE_EQ(RoundTo2Decimals(-1.005), -1.0);
    EXPECT_DOUBLE_EQ(RoundTo2Decimals(3.14159), 3.14);
}
