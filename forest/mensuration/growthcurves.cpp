/*
 * Converts between stand height, age and site index, using two table-driven Chapman-Richards
 * families and one Korf-type curve, and maps site indices onto a relative class scale. Each public
 * function first looks up its species row or checks its domain, and only then does arithmetic. The
 * inverse searches hold no formula of their own: they run the forward curve on trial site indices
 * and compare heights, so a change to a curve or table also moves their results. The tables are
 * compile-time constants and there is no mutable state, so calls need no particular order.
 */
#include "forest/mensuration/growthcurves.h"

#include "forest/mensuration/power.h"
#include "forest/mensuration/species.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// ---- Chapman-Richards parameters by species kind ------------------------------

struct TKindParameters {
    // Key that KindParameters compares against. It is not a position in the table, so gaps such as
    // 2 and 3 are harmless.
    int kind;
    double model1Asymptote, model1Shape;             // S∞, c
    double model2Slope, model2Offset, model2Shape;   // S∞ = z·S + t, c
    double model3AsymptoteSlope, model3AsymptoteOffset;  // S∞ = s1·S + s0
    double model3ShapeSlope, model3ShapeOffset;          // c = c1·S + c0 (models 3, 4)
};

// Each row follows the field order of TKindParameters. The rows are found by their first value, so
// their order does not matter.
constexpr std::array<TKindParameters, 4> kKinds = {{
    {0, 46.1221, 0.670385, 1.00607, 13.2426, 0.782496, 1.16735, 4.69937, 0.00518823, 0.527199},
    {1, 43.47, 0.751328, 1.16, 18.5, 0.9, 0.916981, 13.5814, 0.0158335, 0.143628},
    {4, 54.4084, 0.990771, 1.6, 17, 0.9, 0.997249, 14.9862, 0.00467562, 0.39595},
    {5, 71.2237, 0.677029, 1.6, 23, 0.75, 0.883101, 21.5162, 0.00921755, 0.175762},
}};

// Rate of model 4.
constexpr double kModel4Rate = 0.018;

// Linear search that returns a pointer into the constant table, or null for a kind without a row.
// Callers must test for null before reading parameters.
const TKindParameters* KindParameters(int kind)
{
    for (const TKindParameters& p : kKinds)
        if (p.kind == kind) return &p;
    return nullptr;
}

// Last gate for results handed out as optionals: NaN and both infinities become an empty optional.
std::optional<double> Finite(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// ---- Polynomial site-index table ------------------------------------------------

using TPolynomial = std::array<double, 6>;  // a5 ... a0

// One species type's range and the three polynomials that PolyHeight evaluates at a site index.
struct TSiteIndexCurve {
    // Both ends must stay even, because FindSiteIndexFromAgeHeight walks from minimum in steps of
    // 2 and would otherwise try odd values or miss the maximum.
    int minimum, maximum;  // site-index range (even integers)
    TPolynomial asymptote, rate, shape;
};

// The row position is the species type, so rows must not be reordered. kRelativeScaleTop is
// indexed by the same numbers.
constexpr std::array<TSiteIndexCurve, 13> kCurves = {{
    // 0 spruce
    {14, 38,
     {-2.304044e-08, -3.298132e-05, 0.003637155, -0.1307877, 3.066846, -11.53434},
     {6.613055e-10, -5.04623e-08, 5.442134e-07, 7.075253e-05, -0.004124547, 0.09686884},
     {4.50891e-08, -8.505454e-06, 0.0005286943, -0.01380787, 0.1783321, -0.7748832}},
    // 1 pine
    {12, 34,
     {3.597726e-07, -3.465371e-05, 0.0009011718, 0.004157837, 0.708835, 2.343035},
     {1.709353e-10, 2.189214e-08, -4.206355e-06, 0.0002643379, -0.008044235, 0.1229302},
     {6.542925e-08, -9.074047e-06, 0.0003986828, -0.006726368, 0.07088921, -0.2266258}},
    // 2 larch
    {14, 40,
     {-1.128282e-06, 9.045884e-05, -0.0008155441, -0.08990404, 3.727922, -21.76176},
     {3.835147e-09, -3.269676e-07, 3.905486e-06, 0.0003640033, -0.01376823, 0.17877},
     {-7.17727e-08, 4.11511e-06, 6.257978e-05, -0.007330625, 0.17212, -1.100393}},
    // 3 fir
    {18, 40,
     {1.65329e-06, -0.0001751517, 0.004138547, 0.1272093, -5.167828, 65.64729},
     {-5.453397e-09, 5.283113e-07, -7.946327e-06, -0.0006273699, 0.02302569, -0.183186},
     {3.306081e-08, -2.417973e-06, -0.0001271082, 0.01495002, -0.3886583, 3.410419}},
    // 4 oak
    {12, 34,
     {1.981522e-07, -2.487129e-05, 0.0009822339, -0.01136986, 1.090875, -0.4426131},
     {1.954306e-09, -2.150352e-07, 7.156478e-06, 2.68002e-05, -0.006085214, 0.1165194},
     {9.64654e-08, -1.128614e-05, 0.00043738, -0.006500127, 0.06349622, -0.1840514}},
    // 5 beech
    {16, 38,
     {-1.928343e-06, 0.0001657751, -0.003880168, -0.01169429, 2.648134, -16.19054},
     {8.048343e-09, -8.539291e-07, 2.844903e-05, -7.853354e-05, -0.01367818, 0.2303669},
     {-4.031396e-08, 9.4399e-07, 7.461541e-05, -0.001929691, 0.03163752, -0.2354654}},
    // 6 ash
    {18, 34,
     {1.529042e-07, -2.072385e-05, 0.001972328, -0.1113898, 3.849772, -23.63632},
     {-9.292794e-11, 1.148909e-08, -5.470603e-06, 0.0005014346, -0.01568612, 0.1914133},
     {-7.10563e-09, 6.020485e-07, -0.0001184371, 0.008499026, -0.1784131, 1.385298}},
    // 7 birch
    {12, 30,
     {-1.713646e-07, -1.398458e-05, 0.002274657, -0.08481061, 2.277359, -6.636608},
     {4.734185e-09, -2.223046e-08, -2.537221e-05, 0.001208234, -0.02237025, 0.2030692},
     {-2.233866e-08, -1.432984e-05, 0.001323294, -0.04000124, 0.5353965, -2.529534}},
    // 8 alder
    {16, 30,
     {4.425651e-06, -0.0005205919, 0.02282283, -0.4588501, 5.211632, -13.14337},
     {-3.55683e-08, 4.265322e-06, -0.0001915342, 0.003999899, -0.03977616, 0.1984716},
     {7.839453e-07, -9.684457e-05, 0.004293596, -0.08111473, 0.6212718, -0.9455016}},
    // 9 poplar
    {16, 30,
     {1.700879e-07, 1.544198e-05, -0.002461942, 0.09293992, -0.3532861, 7.373779},
     {-5.324919e-09, 7.530764e-08, 2.424123e-05, -0.00111876, 0.01611847, -0.02408234},
     {2.493816e-07, -2.162628e-05, 0.0003529915, 0.01320233, -0.3892919, 2.844032}},
    // 10 hornbeam
    {10, 22,
     {-3.835152e-06, 0.0004787659, -0.01920268, 0.3378964, -1.630517, 7.4384},
     {-1.060861e-07, 7.642516e-06, -0.0002432427, 0.00445843, -0.04713587, 0.2603153},
     {6.509116e-07, -3.873089e-05, 0.001079253, -0.01871586, 0.2257518, -0.8974645}},
    // 11 black locust
    {10, 24,
     {4.511268e-07, 8.903867e-06, -0.001975259, 0.05940642, 0.3438057, 2.466352},
     {-1.357591e-07, 6.039274e-06, -8.044033e-06, -0.002858265, 0.0400159, -0.07390255},
     {1.778483e-06, -9.704786e-05, 0.001141687, 0.01882119, -0.4074228, 2.023912}},
    // 12 Douglas fir
    {26, 40,
     {1.867225e-06, -2.719922e-05, -0.005458192, 0.08409866, 6.19782, -100.5137},
     {-1.073444e-08, 8.448094e-07, -1.015984e-05, -0.0005982188, 0.01458878, -0.02500446},
     {5.509293e-08, -9.113789e-07, -0.0001551623, 0.002336417, 0.1824447, -3.516636}},
}};

// Tops of the relative site-class scale by species type 0-12.
constexpr std::array<int, 13> kRelativeScaleTop = {36, 32, 34, 38, 32, 36, 34, 30, 30, 32, 24, 26, 40};

// The bounds are checked on the signed value, since a negative type cast to size_t would become a
// huge index.
const TSiteIndexCurve* Curve(int type)
{
    if (type < 0 || type >= int(kCurves.size())) return nullptr;
    return &kCurves[size_t(type)];
}

// Coefficients run from the fifth power down to the constant, so {0, 0, 0, 0, 2, 3} at s = 10
// gives 2 * 10 + 3 = 23.
double Evaluate(const TPolynomial& a, double s)
{
    return a[0] * RaiseToPower(s, 5) + a[1] * RaiseToPower(s, 4) + a[2] * RaiseToPower(s, 3) + a[3] * RaiseToPower(s, 2) + a[4] * s +
           a[5];
}

// The polynomial-parameter curve at a site index taken as it is.
double PolyHeight(const TSiteIndexCurve& curve, int age, double s)
{
    // With a positive rate a negative age would make 1 - exp(-k * age) negative, which has no real
    // value under a fractional power.
    if (age < 0) return 0;
    const double a = Evaluate(curve.asymptote, s);
    const double k = Evaluate(curve.rate, s);
    const double c = Evaluate(curve.shape, s);
    // Unscaled height at age 100, the reference that the result is normalised by.
    const double h100 = a * RaiseToPower(1 - std::exp(-100 * k), 1 / c);
    // The next step divides by h100, so a value that is not finite or is practically zero ends
    // here with 0.
    if (!std::isfinite(h100) || std::fabs(h100) < 1e-20) return 0;
    // Scaling by s / h100 forces the curve through s: at age 100 the power term times a equals
    // h100 and exactly s remains. The factor a also sits inside h100 and cancels, so apart from
    // rounding and the guard above only rate and shape decide the height.
    const double h = RaiseToPower(1 - std::exp(-k * age), 1 / c) * s * a / h100;
    return std::isfinite(h) ? h : 0;
}

// ---- Korf constants ----------------------------------------------------------------

constexpr long double kKorfM = 1.21322695218141L;
constexpr long double kKorfK = 1.17560680218945L;
// Upper limit of the curve. Site indices must stay below it so that the ratio raised to a power in
// ComputeHeightKorf is less than 1.
constexpr long double kKorfAsymptote = 142.606860434086L;

} // namespace

// ---- Chapman-Richards by species kind --------------------------------------------

std::optional<double> ComputeHeightChapmanRichards(int age, int model, int kind, double siteIndex)
{
    const TKindParameters* p = KindParameters(kind);
    if (!p || model < 1 || model > 4 || age < 0 || !std::isfinite(siteIndex) || siteIndex < 0)
        return std::nullopt;
    // Answered before the asymptote test below, so age 0 gives 0 without deriving a rate.
    if (age == 0) return 0.0;
    const double s = siteIndex;
    double k = 0, c = 0, asymptote = 0;
    switch (model) {
    case 1:
        asymptote = p->model1Asymptote;
        c = p->model1Shape;
        break;
    case 2:
        asymptote = p->model2Slope * s + p->model2Offset;
        c = p->model2Shape;
        break;
    // Models 3 and 4 share the shape c. Model 4 replaces the asymptote computed here further down.
    default:
        asymptote = p->model3AsymptoteSlope * s + p->model3AsymptoteOffset;
        c = p->model3ShapeSlope * s + p->model3ShapeOffset;
        break;
    }
    // Written as a negation so that NaN is refused too. The exponent 1 / c needs a positive c.
    if (!(c > 0)) return std::nullopt;
    // Model 4 fixes the rate and solves for the asymptote instead. For kind 1 and S = 22, c is
    // about 0.492 and 1 - exp(-1.8) about 0.835, which gives an asymptote near 31.76 and again 22
    // at age 100.
    if (model == 4) {
        k = kModel4Rate;
        asymptote = s / RaiseToPower(1 - std::exp(-100 * k), 1 / c);
    } else {
        // The rate that makes the curve pass through S at age 100; it exists
        // only below the asymptote.
        if (!(s < asymptote)) return std::nullopt;
        // The curve equation solved for k at age 100. For model 1, kind 0 and S = 22, 22 / 46.1221
        // raised to 0.670385 is about 0.609, so k = -ln(0.391) / 100, about 0.0094.
        k = -std::log(1 - RaiseToPower(s / asymptote, c)) / 100;
    }
    return Finite(asymptote * RaiseToPower(1 - std::exp(-k * age), 1 / c));
}

std::optional<double> FindSiteIndexChapmanRichards(int age, int model, int kind, double height)
{
    if (!KindParameters(kind) || model < 1 || model > 4 || !std::isfinite(height)) return std::nullopt;
    // Starting at 30 with steps that halve from 12, the trials stay between about 6 and 54, so no
    // site index outside that span can be returned.
    double s = 30;
    double step = 12;
    for (;;) {
        const std::optional<double> h = ComputeHeightChapmanRichards(age, model, kind, s);
        // Without a value the trial lies beyond the asymptote, where every
        // reachable height is lower: treat it as too high.
        const double difference = h ? height - *h : -1;
        if (h && std::fabs(difference) <= 0.001) return s;
        // Checked before moving, so the returned s is always a trial that was just evaluated. The
        // step falls to 0.001 or less after 14 moves, which bounds the loop.
        if (!(step > 0.001)) return s;
        s += difference < 0 ? -step : step;
        step /= 2;
    }
}

// ---- Chapman-Richards with polynomial parameters --------------------------------

double ComputeHeightFromSiteIndexPoly(int type, int age, double siteIndex)
{
    const TSiteIndexCurve* curve = Curve(type);
    if (!curve || !std::isfinite(siteIndex)) return 0;
    // The finite check has to come first, because std::clamp passes NaN through.
    const double s = std::clamp(siteIndex, double(curve->minimum), double(curve->maximum));
    return PolyHeight(*curve, age, s);
}

double ComputeHeightForSpeciesCode(const QString& code, int age, double siteIndex)
{
    return ComputeHeightFromSiteIndexPoly(GetGrowthSpeciesType(code), age, siteIndex);
}

double FindSiteIndexFromHeightPoly(int type, double& lastDifference, int age, double height)
{
    const TSiteIndexCurve* curve = Curve(type);
    if (!curve) return 0;
    if (!std::isfinite(height)) return 0;
    const double minimum = curve->minimum;
    const double maximum = curve->maximum;
    // Starts in the middle with half the range as step, so the first move lands on an end of the
    // range. Spruce starts at 26 and goes to 14 or 38.
    double s = (minimum + maximum) / 2;
    double step = (maximum - minimum) / 2;
    double h = 0;
    for (int round = 0; round < 12; ++round) {
        h = PolyHeight(*curve, age, s);
        lastDifference = height - h;
        s += lastDifference > 0 ? step : -step;
        // Keeps the search inside the range when every move points the same way; s then stays
        // pinned to the end.
        s = std::clamp(s, minimum, maximum);
        step /= 2;
    }
    // h belongs to the trial before the final move, so s is one last small step away from it, 12 /
    // 2048 or about 0.006 for spruce.
    if (std::fabs(height - h) <= 0.1) return s;
    if (h == 0) return 0;  // no curve height to scale by
    return s * height / h;
}

int FindSiteIndexFromAgeHeight(const QString& code, int age, int height, double& smallestDifference)
{
    const TSiteIndexCurve* curve = Curve(GetGrowthSpeciesType(code));
    if (!curve || age < 8) return 0;
    // Larger than any realistic distance, so the first trial is taken. It is set only after the
    // early return, which leaves the caller's value untouched.
    smallestDifference = 1e20;
    int result = 0;
    for (int s = curve->minimum; s <= curve->maximum; s += 2) {
        const double difference = std::fabs(PolyHeight(*curve, age, s) - height);
        // No distance is too large to be accepted, so a height far outside the table still gets
        // the nearest end of the range. Callers can judge the fit by smallestDifference.
        if (difference < smallestDifference) {
            smallestDifference = difference;
            result = s;
        }
    }
    return result;
}

// ---- Korf curve --------------------------------------------------------------------

std::optional<double> ComputeHeightKorf(int age, int siteIndex)
{
    // Age 0 would put a zero power of the age into a denominator below.
    if (age <= 0 || siteIndex < 0 || siteIndex >= kKorfAsymptote) return std::nullopt;
    const long double m1 = kKorfM - 1;
    // At age 100 both terms are equal, the exponent is 1 and the site index comes back unchanged.
    // Younger ages give an exponent above 1 and, with a ratio below 1, a lower height: age 55 with
    // S = 30 has an exponent of about 1.324 and a height of about 18.1.
    const long double exponent =
        std::exp(kKorfK / (m1 * RaiseToPowerExt(age, m1)) - kKorfK / (m1 * RaiseToPowerExt(100, m1)));
    return Finite(double(kKorfAsymptote * RaiseToPowerExt(siteIndex / kKorfAsymptote, exponent)));
}

int FindSiteIndexKorf(int age, double height)
{
    // Doubles as the cutoff, since a difference of 500 or more never replaces it.
    double best = 500;
    int result = 0;
    for (int s = 16; s <= 44; s += 2) {
        const std::optional<double> h = ComputeHeightKorf(age, s);
        if (!h) continue;
        const double difference = std::fabs(*h - height);
        if (difference < best) {
            best = difference;
            result = s;
        }
    }
    return result;
}

// ---- Relative site classes ---------------------------------------------------------

double AbsToRelSiteClass(int type, double siteIndex)
{
    if (type < 0 || type >= int(kRelativeScaleTop.size()) || !std::isfinite(siteIndex)) return 0;
    // Spruce with a site index of 20 gives (36 - 20) / 2 = 8. A site index of 10 gives 13, which
    // the clamp brings down to 9.
    const double relative = (kRelativeScaleTop[size_t(type)] - siteIndex) / 2;
    return std::clamp(relative, 1.0, 9.0);
}

double RelToAbsSiteIndex(int type, double relativeClass)
{
    if (type < 0 || type >= int(kRelativeScaleTop.size())) return 0;
    // Undoes AbsToRelSiteClass only where its clamp did not act: spruce at 36 becomes class 1, and
    // class 1 leads back to 34. The class itself is not limited here.
    return kRelativeScaleTop[size_t(type)] - 2 * relativeClass;
}
