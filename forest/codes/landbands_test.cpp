// The bands of numeric land codes.
#include "forest/codes/landbands.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The bounds outlive a single test, so the fixture saves them before each one and puts them back
// afterwards; a test may change them freely.
class LandCodeBands : public ::testing::Test {
protected:
    void SetUp() override { GetLandCodeBands(b1, b2, b3); }
    void TearDown() override { SetLandCodeBands(b1, b2, b3); }
    int b1 = 0, b2 = 0, b3 = 0;
};

TEST_F(LandCodeBands, DefaultBoundsSortCodesIntoFourKinds)
{
    // Stand-group marks are at most two digits; the bands lie above them.
    EXPECT_EQ(b1, 100);
    EXPECT_EQ(b2, 200);
    EXPECT_EQ(b3, 300);
    struct Case {
        const char* code;
        bool below, band1, band2, band3;
    };
    // Each row sets exactly one flag. The pairs 99/100, 199/200 and 299/300 probe both sides of
    // each bound, and the sign in -5 makes it a text that is not digits alone.
    const Case cases[] = {
        {"1a", true, false, false, false}, {"12", true, false, false, false},
        {" 99 ", true, false, false, false}, {"100", false, true, false, false},
        {"199", false, true, false, false}, {"200", false, false, true, false},
        {"299", false, false, true, false}, {"300", false, false, false, true},
        {"-5", true, false, false, false}, {"", true, false, false, false},
        {"99999999999999999999999", true, false, false, false},  // no conversion
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumberBelowBand1(U(c.code)), c.below) << c.code;
        EXPECT_EQ(IsNumberInBand1(U(c.code)), c.band1) << c.code;
        EXPECT_EQ(IsNumberInBand2(U(c.code)), c.band2) << c.code;
        EXPECT_EQ(IsNumberInBand3(U(c.code)), c.band3) << c.code;
    }
}

TEST_F(LandCodeBands, OnlyAscendingBoundsAreAccepted)
{
    EXPECT_FALSE(SetLandCodeBands(50, 40, 60));
    EXPECT_FALSE(SetLandCodeBands(-1, 40, 60));
    int x, y, z;
    // Read back after both refusals, the first for its order and the second for its negative
    // bound, to show that neither changed anything.
    GetLandCodeBands(x, y, z);
    EXPECT_EQ(x, 100);
    // Equal bounds are accepted: 15 lies in [10, 20), while [20, 20) holds nothing, so 20 falls to
    // the last band.
    EXPECT_TRUE(SetLandCodeBands(10, 20, 20));
    EXPECT_TRUE(IsNumberInBand1(U("15")));
    EXPECT_FALSE(IsNumberInBand2(U("20")));  // an empty band
    EXPECT_TRUE(IsNumberInBand3(U("20")));
}

}  // namespace
