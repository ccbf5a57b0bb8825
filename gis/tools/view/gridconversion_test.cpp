// The conversions behind the coordinate monitor: WGS84 into the national
// grid and back by the search, the angle texts and the number format.
#include "core/text/textutils.h"
#include "gis/tools/view/gridconversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the forward conversion against fixed grid values first, then uses it to make the input
// for the search.
TEST(GridConversion, WgsPointsLandOnTheGridAndTheSearchFindsThemAgain)
{
    // Grid values of the points worked out by hand from the published
    // formulas (the transformation of the survey authority).
    const struct {
        // The point 40, 5 lies on two bounds of the region at once, so it also shows that the
        // bounds are included.
        double lat, lon;
        double y, x;
    } cases[] = {
        {50, 14.5, 738542.948, 1053416.643},
        {40, 5, 1694451.394, 2000483.156},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lat);
        TGridPoint g;
        ASSERT_TRUE(Wgs84ToSjtsk(c.lat, c.lon, g));
        // The tolerance is five millimetres, since the expected values are given to whole
        // millimetres.
        EXPECT_NEAR(g.y, c.y, 0.005);
        EXPECT_NEAR(g.x, c.x, 0.005);
    }
    // Points over the country come back within a hundred-thousandth of a
    // degree.
    const double points[][2] = {{50, 14.5}, {49.2, 16.6}, {50.77, 12.1}, {48.6, 18.9}, {49.95, 15.0}};
    for (const auto& p : points) {
        SCOPED_TRACE(QString("%1 %2").arg(p[0]).arg(p[1]).toStdString());
        TGridPoint g;
        ASSERT_TRUE(Wgs84ToSjtsk(p[0], p[1], g));
        double lat = 0, lon = 0;
        // The search must also report success, not just come close.
        EXPECT_TRUE(SjtskToWgs84(g, lat, lon));
        EXPECT_NEAR(lat, p[0], 1e-5);
        EXPECT_NEAR(lon, p[1], 1e-5);
    }
}

TEST(GridConversion, OutsideItsRegionTheConversionFails)
{
    // The first four points each break one bound by a tenth of a degree; NaN must be refused as
    // well.
    const double outside[][2] = {{39.9, 14}, {60.1, 14}, {50, 25.1}, {50, 4.9}, {NAN, 14}};
    for (const auto& p : outside) {
        SCOPED_TRACE(QString("%1 %2").arg(p[0]).arg(p[1]).toStdString());
        // Starting from 5, 5 shows that a failed call really overwrites the result with zeros; the
        // 7s below do the same for the search.
        TGridPoint g {5, 5};
        EXPECT_FALSE(Wgs84ToSjtsk(p[0], p[1], g));
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(g.x, 0);
    }
    double lat = 7, lon = 7;
    EXPECT_FALSE(SjtskToWgs84({0, 0}, lat, lon));
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(lon, 0);
}

// 49.999999 is the telling case: split before rounding, it would read 49° 60.000' instead of 50°
// 0.000'.
TEST(GridConversion, AnglesAreRoundedBeforeTheyAreSplit)
{
    const QString sep = DecimalSeparator();
    const struct {
        double degrees;
        const char* minutes;
        const char* seconds;
    } cases[] = {
        {49.999999, "50° 0.000'", "50° 0' 0.0''"},
        {50.5, "50° 30.000'", "50° 30' 0.0''"},
        {14.123456, "14° 7.407'", "14° 7' 24.4''"},
        {0, "0° 0.000'", "0° 0' 0.0''"},
        {16.75, "16° 45.000'", "16° 45' 0.0''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The expected texts are written with a full stop and changed to the program's separator,
        // so the test passes under either.
        EXPECT_EQ(AngleMinuteText(c.degrees), QString::fromUtf8(c.minutes).replace(QStringLiteral("."), sep));
        EXPECT_EQ(AngleSecondText(c.degrees), QString::fromUtf8(c.seconds).replace(QStringLiteral("."), sep));
    }
}

// The cases cover rounding, dropping one zero, dropping the point with its zeros, keeping the
// zeros of 2500, and a negative value that rounds to plain zero.
TEST(GridConversion, NumbersShowAtMostTheirDecimals)
{
    const QString sep = DecimalSeparator();
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {-738542.948, 2, "-738542.95"},
        {1053416.6, 2, "1053416.6"},
        {99.5, 2, "99.5"},
        {100, 2, "100"},
        {2500.4, 0, "2500"},
        {-0.001, 2, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatUpToDecimals(c.value, c.decimals), QString(c.text).replace(QStringLiteral("."), sep));
    }
}

}  // namespace
