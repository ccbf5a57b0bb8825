// Height-growth curves and site-index searches. The reference numbers come
// from testdata/growthcurves_ref.py, an independent transcription of the
// curves with Python's own power and logarithm.
#include "forest/mensuration/growthcurves.h"

#include "forest/mensuration/species.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>

namespace {

// Relative rather than absolute, since the reference numbers are given to about 12 significant
// digits whatever their size.
constexpr double kRelTolerance = 1e-9;

// Compares with a tolerance proportional to the expected value; the label is printed on failure.
void ExpectNear(double expected, double got, const char* what)
{
    // The added 1e-12 keeps a small allowance when the expected value is 0, where the relative
    // part vanishes.
    EXPECT_NEAR(expected, got, std::fabs(expected) * kRelTolerance + 1e-12) << what;
}

// Pins all 16 combinations of model and kind, each at one age below 100 and one above it, so that
// a wrong table entry or a mixed-up parameter shows in at least one height.
TEST(ChapmanRichards, MatchesReferenceForEveryModelAndKind)
{
    struct Case {
        int age, model, kind;
        double siteIndex, height;
    };
    // The site indices 22 and 34 lie below the asymptote of every model and kind, so each row must
    // yield a value.
    const Case cases[] = {
        {30, 1, 0, 22.0, 5.67278316254},  {130, 1, 0, 34.0, 38.6706156144},
        {30, 1, 1, 22.0, 6.50713885663},  {130, 1, 1, 34.0, 37.848519351},
        {30, 1, 4, 22.0, 7.77118600577},  {130, 1, 4, 34.0, 39.2255478557},
        {30, 1, 5, 22.0, 4.96789063537},  {130, 1, 5, 34.0, 42.2504288444},
        {30, 2, 0, 22.0, 7.46442047636},  {130, 2, 0, 34.0, 38.6875315739},
        {30, 2, 1, 22.0, 7.59104843407},  {130, 2, 1, 34.0, 39.8933156714},
        {30, 2, 4, 22.0, 7.21861992313},  {130, 2, 4, 34.0, 41.0316183879},
        {30, 2, 5, 22.0, 5.8766531923},   {130, 2, 5, 34.0, 42.2588086157},
        {30, 3, 0, 22.0, 7.14671520091},  {130, 3, 0, 34.0, 38.1728804498},
        {30, 3, 1, 22.0, 5.04318695344},  {130, 3, 1, 34.0, 38.3114099666},
        {30, 3, 4, 22.0, 4.72329950327},  {130, 3, 4, 34.0, 39.6630194527},
        {30, 3, 5, 22.0, 3.05289534273},  {130, 3, 5, 34.0, 40.5380320018},
        {30, 4, 0, 22.0, 7.46252458008},  {130, 4, 0, 34.0, 38.0613446345},
        {30, 4, 1, 22.0, 5.3742831539},   {130, 4, 1, 34.0, 38.1978184139},
        {30, 4, 4, 22.0, 5.47929419383},  {130, 4, 4, 34.0, 39.2296011728},
        {30, 4, 5, 22.0, 3.52312827114},  {130, 4, 5, 34.0, 39.9914641267},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " kind " << c.kind << " age " << c.age);
        const std::optional<double> h = ComputeHeightChapmanRichards(c.age, c.model, c.kind, c.siteIndex);
        // Has to be an assertion that stops the test, because the next line dereferences the
        // optional.
        ASSERT_TRUE(h.has_value());
        ExpectNear(c.height, *h, "height");
    }
}

// Checks the two fixed points of the curve, which hold whatever the parameters are and so need no
// reference numbers.
TEST(ChapmanRichards, PassesThroughSiteIndexAtAge100AndStartsAtZero)
{
    // The largest site index, 40, is still below the lowest model 1 asymptote of 43.47, so value()
    // finds a result in every combination.
    for (int model = 1; model <= 4; ++model)
        for (int kind : {0, 1, 4, 5})
            for (double s : {12.0, 26.5, 40.0}) {
                SCOPED_TRACE(testing::Message() << "model " << model << " kind " << kind << " S " << s);
                EXPECT_NEAR(s, ComputeHeightChapmanRichards(100, model, kind, s).value(), 1e-9);
                // Exact equality is right here: age 0 returns a literal 0 and no arithmetic is
                // involved.
                EXPECT_EQ(0.0, ComputeHeightChapmanRichards(0, model, kind, s).value());
            }
}

// Invalid input must produce an empty optional, not a NaN or a number that looks usable.
TEST(ChapmanRichards, OutOfDomainGivesNoValue)
{
    struct Case {
        int age, model, kind;
        double siteIndex;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first rows probe the asymptote itself, which is excluded because a rate exists only
    // strictly below it. The others each break one further precondition: model, kind, age, sign or
    // finiteness.
    const Case cases[] = {
        {50, 1, 0, 46.1221},  // exactly the asymptote of model 1, spruce
        {50, 1, 0, 50.0},     // above it
        {50, 1, 1, 43.47},    // pine's asymptote
        {50, 1, 5, 80.0},
        {50, 0, 0, 28.0},     // unknown model
        {50, 5, 0, 28.0},
        {50, 1, 2, 28.0},     // larch has no Chapman-Richards kind
        {50, 2, 14, 28.0},
        {-5, 1, 0, 28.0},     // negative age
        {50, 1, 0, -3.0},     // negative site index
        {50, 3, 4, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " kind " << c.kind << " S " << c.siteIndex);
        EXPECT_FALSE(ComputeHeightChapmanRichards(c.age, c.model, c.kind, c.siteIndex).has_value());
    }
    // Just below the asymptote the curve still has a (finite) value.
    const std::optional<double> h = ComputeHeightChapmanRichards(50, 1, 0, 46.12);
    // At 46.12 against an asymptote of 46.1221 the logarithm for the rate gets an argument close
    // to 0, so this is where a result that is not finite would show first.
    ASSERT_TRUE(h.has_value());
    EXPECT_TRUE(std::isfinite(*h));
}

// Covers the search in four parts: exact stopping points, a round trip, an unreachable height and
// rejected arguments.
TEST(ChapmanRichards, FindSiteIndex)
{
    struct Case {
        int age, model, kind;
        double height, siteIndex;
    };
    // The expected values are sums of halved steps, so they pin the route of the search and not
    // just its accuracy. The row ending in 26.296875 goes 30, 18, 24, 27, 25.5, 26.25, 26.625,
    // 26.4375, 26.34375, 26.296875 and stops there because the heights agree within 0.001.
    // Changing the start, the first step or the tolerance changes these numbers.
    const Case cases[] = {
        {50, 1, 0, 18.0, 31.9072265625},
        // The search passes S = 48, beyond spruce's asymptote, on its way.
        {100, 1, 0, 44.0, 44.0009765625},
        {80, 2, 1, 25.0, 29.3818359375},
        {120, 3, 4, 30.0, 26.296875},
        {40, 4, 5, 12.0, 33.03515625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " kind " << c.kind << " H " << c.height);
        const std::optional<double> s = FindSiteIndexChapmanRichards(c.age, c.model, c.kind, c.height);
        ASSERT_TRUE(s.has_value());
        ExpectNear(c.siteIndex, *s, "site index");
    }

    // Round trip: the height model 1 gives at age 50 for S = 28 leads back to 28.
    const double h = ComputeHeightChapmanRichards(50, 1, 0, 28).value();
    // The search stops on a height difference of 0.001, not on the site index, so the round trip
    // is allowed a wider margin of 0.01.
    EXPECT_NEAR(28.0, FindSiteIndexChapmanRichards(50, 1, 0, h).value(), 0.01);

    // A height no site index reaches ends the search at the asymptote,
    // finite.
    const std::optional<double> tall = FindSiteIndexChapmanRichards(100, 1, 0, 60);
    ASSERT_TRUE(tall.has_value());
    // Trials below the asymptote are all too low for 60 and trials above it count as too high, so
    // the steps close in on 46.1221 from both sides.
    EXPECT_NEAR(46.1221, *tall, 0.01);

    // An unknown model, an unknown kind and an infinite height are each refused before the first
    // trial.
    EXPECT_FALSE(FindSiteIndexChapmanRichards(50, 7, 0, 20).has_value());
    EXPECT_FALSE(FindSiteIndexChapmanRichards(50, 1, 3, 20).has_value());
    EXPECT_FALSE(FindSiteIndexChapmanRichards(50, 1, 0, std::numeric_limits<double>::infinity()).has_value());
}

// Three heights per type exercise all three polynomials of each row. The third column lies above
// the range, so spruce with 43 must give the height for 38.
TEST(PolynomialCurve, MatchesReferenceForEveryType)
{
    struct Case {
        int type, age;
        double siteIndex, height;
    };
    // Per type: mid-range, near the minimum at an old age, and above the
    // maximum (clamped).
    const Case cases[] = {
        {0, 40, 26.0, 14.1230047158},  {0, 120, 16.5, 16.9253320344},  {0, 70, 43.0, 32.4962657334},
        {1, 40, 23.0, 14.549120834},   {1, 120, 14.5, 14.7545219691},  {1, 70, 39.0, 30.6528682323},
        {2, 40, 27.0, 16.2315260432},  {2, 120, 16.5, 16.8305951804},  {2, 70, 45.0, 34.9324302264},
        {3, 40, 29.0, 15.2265763065},  {3, 120, 20.5, 21.9998961664},  {3, 70, 45.0, 33.8435696224},
        {4, 40, 23.0, 14.0901065754},  {4, 120, 14.5, 14.7939876601},  {4, 70, 39.0, 30.1211129369},
        {5, 40, 27.0, 14.7090959117},  {5, 120, 18.5, 19.0183791305},  {5, 70, 43.0, 32.1707708276},
        {6, 40, 26.0, 15.7583209048},  {6, 120, 20.5, 21.3950825573},  {6, 70, 39.0, 31.8406131435},
        {7, 40, 21.0, 14.6604785109},  {7, 120, 14.5, 14.6522681867},  {7, 70, 35.0, 28.0750816313},
        {8, 40, 23.0, 15.008449167},   {8, 120, 18.5, 19.0206215735},  {8, 70, 35.0, 27.4290558313},
        {9, 40, 23.0, 16.5590318246},  {9, 120, 18.5, 18.9004710748},  {9, 70, 35.0, 28.7466450743},
        {10, 40, 16.0, 10.6099390034}, {10, 120, 12.5, 12.6967976564}, {10, 70, 27.0, 20.3658738796},
        {11, 40, 17.0, 13.6161243279}, {11, 120, 12.5, 12.531277794},  {11, 70, 29.0, 23.3853452398},
        {12, 40, 33.0, 15.2075201808}, {12, 120, 28.5, 30.8849831787}, {12, 70, 45.0, 32.6880996834},
    };
    // The second column uses site indices such as 16.5, which shows that the curve accepts values
    // between the even ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " age " << c.age << " S " << c.siteIndex);
        ExpectNear(c.height, ComputeHeightFromSiteIndexPoly(c.type, c.age, c.siteIndex), "height");
    }
}

// Covers the properties common to the types, both ends of the clamp, the inputs that mean no
// height, and the lookup by species code.
TEST(PolynomialCurve, AgeHundredClampAndTypesWithoutCurve)
{
    // Through the site index at age 100, within each type's range.
    const int minimum[] = {14, 12, 14, 18, 12, 16, 18, 12, 16, 16, 10, 10, 26};
    // Two above the minimum is inside every type's range, so the clamp leaves the value alone and
    // the curve has to return it at age 100.
    for (int type = 0; type <= 12; ++type)
        EXPECT_NEAR(minimum[type] + 2, ComputeHeightFromSiteIndexPoly(type, 100, minimum[type] + 2), 1e-9)
            << "type " << type;
    // Spruce with S 50 is computed with the range maximum 38.
    EXPECT_DOUBLE_EQ(ComputeHeightFromSiteIndexPoly(0, 60, 38), ComputeHeightFromSiteIndexPoly(0, 60, 50));
    // The lower end of the clamp: 3 is computed as 14.
    EXPECT_DOUBLE_EQ(ComputeHeightFromSiteIndexPoly(0, 60, 14), ComputeHeightFromSiteIndexPoly(0, 60, 3));

    struct Case {
        int type, age;
        double siteIndex;
    };
    // Every row must give exactly 0, this family's way of saying that there is no height. NaN has
    // to be caught before the clamp, which would let it through.
    const Case zero[] = {
        {13, 60, 28}, {14, 60, 28}, {15, 60, 28}, {-1, 60, 28},   // no curve
        {0, 0, 28},                                               // age 0
        {0, -10, 28},                                             // negative age
        {0, 60, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : zero)
        EXPECT_EQ(0.0, ComputeHeightFromSiteIndexPoly(c.type, c.age, c.siteIndex))
            << "type " << c.type << " age " << c.age;

    // By species code: beech code, synonym of oak, a code with no model.
    EXPECT_DOUBLE_EQ(ComputeHeightFromSiteIndexPoly(5, 40, 27), ComputeHeightForSpeciesCode("BK", 40, 27));
    EXPECT_DOUBLE_EQ(ComputeHeightFromSiteIndexPoly(4, 40, 23), ComputeHeightForSpeciesCode("DBM", 40, 23));
    // A code whose type has no curve ends in the same 0 as an invalid type number.
    EXPECT_EQ(0.0, ComputeHeightForSpeciesCode("KR", 40, 23));
}

// Checks the twelve-round bisection for every type, then the scaled result beyond the range and
// the inputs that give 0.
TEST(PolynomialCurve, FindSiteIndexFromHeight)
{
    struct Case {
        int type, age;
        double height, siteIndex, lastDifference;
    };
    // The site indices are exact bisection points: spruce ends at 26 minus 531 times the final
    // step of 12 / 2048, which is 22.888671875. A different number of rounds would miss them.
    const Case cases[] = {
        {0, 60, 17.7, 22.888671875, -0.000298441406265},   {1, 60, 16.7, 20.1694335938, -0.00805945102118},
        {2, 60, 18.8, 23.5659179688, 0.0103218347493},     {3, 60, 19.3, 26.1049804688, -0.000682648758879},
        {4, 60, 16.3, 20.0834960938, -0.00130502058889},   {5, 60, 18.2, 24.1586914062, 0.00418471406604},
        {6, 60, 18.8, 23.94921875, 0.00175424786827},      {7, 60, 16.3, 18.6225585938, 0.00153178863302},
        {8, 60, 17.6, 21.2192382812, 0.00645822316937},    {9, 60, 18.3, 21.1372070312, 0.00509051101445},
        {10, 60, 12.4, 14.4560546875, -0.00412651252182},  {11, 60, 14.3, 15.2260742188, -0.000684710144034},
        {12, 60, 21.4, 31.1850585938, -0.000846975583453},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Far from every expected difference, so a search that failed to write the value would be
        // noticed.
        double d = 99;
        ExpectNear(c.siteIndex, FindSiteIndexFromHeightPoly(c.type, d, c.age, c.height), "site index");
        // The sign is checked as well: a positive difference means that the curve at the last
        // trial lies below the given height.
        EXPECT_NEAR(c.lastDifference, d, 1e-9);
    }

    // A height beyond the range's top is scaled up past the range.
    double d = 0;
    const double top = ComputeHeightFromSiteIndexPoly(0, 60, 38);
    // Each round asks for more height, so s stays pinned at 38 and the result is 38 times the
    // ratio of wanted height to curve height.
    EXPECT_NEAR(38 * 30 / top, FindSiteIndexFromHeightPoly(0, d, 60, 30), 1e-9);

    // No curve: 0 and the out value untouched.
    d = 7;
    EXPECT_EQ(0.0, FindSiteIndexFromHeightPoly(13, d, 60, 20));
    // The 7 set before the call must survive, since the missing curve is detected before the out
    // value is written.
    EXPECT_EQ(7.0, d);
    // Age 0: the curve height is 0 and cannot be scaled.
    EXPECT_EQ(0.0, FindSiteIndexFromHeightPoly(0, d, 0, 20));
    EXPECT_EQ(0.0, FindSiteIndexFromHeightPoly(0, d, 60, std::numeric_limits<double>::quiet_NaN()));
}

// Checks the search over even site indices for every type, both the chosen value and the distance
// it reports.
TEST(PolynomialCurve, FindEvenSiteIndexFromAgeHeight)
{
    struct Case {
        int type, age, height, siteIndex;
        double best;
    };
    // Types 10 and 11 at age 110 end at their range tops, 22 and 24, with distances of about 4.7
    // and 2.9. The nearest curve is returned even when it fits poorly.
    const Case cases[] = {
        {0, 50, 15, 22, 0.559846354626},   {0, 110, 27, 26, 0.341345783952},
        {1, 50, 15, 20, 0.313593413897},   {1, 110, 27, 26, 0.521284634894},
        {2, 50, 15, 22, 0.201086713663},   {2, 110, 27, 26, 0.42892965965},
        {3, 50, 15, 24, 0.512302756872},   {3, 110, 27, 26, 0.131727787407},
        {4, 50, 15, 20, 0.679832927407},   {4, 110, 27, 26, 0.413338758459},
        {5, 50, 15, 24, 0.405677233665},   {5, 110, 27, 26, 0.187226058146},
        {6, 50, 15, 22, 0.570104702052},   {6, 110, 27, 26, 0.433840270746},
        {7, 50, 15, 18, 0.867723014397},   {7, 110, 27, 26, 0.76973218673},
        {8, 50, 15, 20, 0.64274818716},    {8, 110, 27, 26, 0.553820894101},
        {9, 50, 15, 20, 0.471437738603},   {9, 110, 27, 26, 0.76153549763},
        {10, 50, 15, 18, 0.70413108078},   {10, 110, 27, 22, 4.73617994582},
        {11, 50, 15, 16, 0.839078129738},  {11, 110, 27, 24, 2.93292124513},
        {12, 50, 15, 28, 0.440988416367},  {12, 110, 27, 26, 0.141745216791},
    };
    for (const Case& c : cases) {
        // The search takes a species code, so the type is turned into one here; the rows pass only
        // if the code leads back to the same type.
        const QString code = GrowthKindToSpeciesCode(c.type);
        SCOPED_TRACE(testing::Message() << "code " << code.toStdString() << " age " << c.age);
        // A distance cannot be negative, so -1 shows up if the out value is never written.
        double best = -1;
        EXPECT_EQ(c.siteIndex, FindSiteIndexFromAgeHeight(code, c.age, c.height, best));
        EXPECT_NEAR(c.best, best, 1e-9);
    }

    // Spruce answers only even values of its range, whatever the height.
    for (int height : {1, 5, 20, 35, 60}) {
        double best = 0;
        // Heights 1 and 60 are meant to press against the ends of the range, where the answer must
        // still be one of the tried values.
        const int s = FindSiteIndexFromAgeHeight("SM", 80, height, best);
        EXPECT_GE(s, 14);
        EXPECT_LE(s, 38);
        EXPECT_EQ(0, s % 2);
    }

    // Shared by the three calls that follow, none of which may write to it, as the final check
    // confirms.
    double best = 3;
    EXPECT_EQ(0, FindSiteIndexFromAgeHeight("SM", 7, 5, best));   // too young
    EXPECT_EQ(0, FindSiteIndexFromAgeHeight("KR", 50, 15, best)); // no model
    EXPECT_EQ(0, FindSiteIndexFromAgeHeight("QQQ", 50, 15, best));
    EXPECT_EQ(3.0, best);
}

// Covers the forward curve, its fixed point at age 100, the search and the limits of the domain.
TEST(KorfCurve, HeightAndSiteIndex)
{
    struct HeightCase {
        int age, siteIndex;
        double height;
    };
    const HeightCase heights[] = {
        {20, 24, 2.24640559116},
        {55, 30, 18.0991173308},
        {140, 36, 43.2464968333},
        {100, 28, 28},
    };
    for (const HeightCase& c : heights) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << " S " << c.siteIndex);
        const std::optional<double> h = ComputeHeightKorf(c.age, c.siteIndex);
        ASSERT_TRUE(h.has_value());
        ExpectNear(c.height, *h, "height");
    }
    // Runs through 10, 18, 26, 34, 42 and 50, which includes values outside the 16-44 span that
    // the search covers.
    for (int s = 10; s <= 50; s += 8) EXPECT_NEAR(s, ComputeHeightKorf(100, s).value(), 1e-9);

    struct FindCase {
        int age;
        double height;
        int siteIndex;
    };
    // The last two rows are out of reach: S = 44 gives only about 53 at age 150, and S = 16
    // already gives about 8.9 at age 60. The search then answers with the end of its span.
    const FindCase finds[] = {{30, 9.0, 32}, {80, 25.5, 30}, {150, 60.0, 44}, {60, 1.0, 16}};
    for (const FindCase& c : finds)
        EXPECT_EQ(c.siteIndex, FindSiteIndexKorf(c.age, c.height)) << "age " << c.age << " H " << c.height;

    // Outside the curve's domain.
    EXPECT_FALSE(ComputeHeightKorf(0, 28).has_value());
    EXPECT_FALSE(ComputeHeightKorf(-3, 28).has_value());
    EXPECT_FALSE(ComputeHeightKorf(50, 143).has_value());  // at/above the asymptote 142.6
    EXPECT_FALSE(ComputeHeightKorf(50, -1).has_value());
    // At age 0 every trial is skipped for lack of a value, so the initial result of 0 remains.
    EXPECT_EQ(0, FindSiteIndexKorf(0, 20));
}

// Checks the class scale of every type, its limits at 1 and 9, and the conversion back.
TEST(RelativeSiteClass, ConversionsBothWays)
{
    struct Case {
        int type;
        double absolute, relative;
    };
    // The result 0 lies outside the 1-9 scale, so it cannot be confused with a class. It is
    // expected for types without a scale and for NaN.
    const Case toRelative[] = {
        {0, 36, 1},   // 0 limited up to 1
        {0, 20, 8},
        {0, 10, 9},   // 13 limited down to 9
        {0, 27, 4.5}, // unrounded
        {1, 24, 4},  {2, 24, 5},  {3, 24, 7},  {4, 24, 4},  {5, 24, 6},  {6, 24, 5}, {7, 24, 3},
        {8, 24, 3},  {9, 24, 4},  {10, 18, 3}, {11, 18, 4}, {12, 24, 8},
        {13, 24, 0}, {14, 24, 0}, {-1, 24, 0}, {0, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : toRelative)
        EXPECT_DOUBLE_EQ(c.relative, AbsToRelSiteClass(c.type, c.absolute)) << "type " << c.type;

    // Top minus twice the class: 40 - 2 * 3 = 34 for type 12.
    EXPECT_DOUBLE_EQ(34, RelToAbsSiteIndex(12, 3));
    // Reverses the unrounded row above, where 27 became 4.5; rounding the class would lose this.
    EXPECT_DOUBLE_EQ(27, RelToAbsSiteIndex(0, 4.5));
    EXPECT_DOUBLE_EQ(20, RelToAbsSiteIndex(10, 2));
    EXPECT_EQ(0.0, RelToAbsSiteIndex(13, 3));
    EXPECT_EQ(0.0, RelToAbsSiteIndex(14, 3));
}

} // namespace
