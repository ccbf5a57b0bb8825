/*
 * Computes stem volumes, table stock and basal area from a species code, a diameter and a height,
 * and reads two small integer tables. The public functions check their input, turn the code into a
 * type through the species tables and pass it to the equation of that type. Basal area builds on
 * the table values, optionally with the stock replaced by a power law. Input outside an equation's
 * range gives 0, and NaN or negative volumes are flattened to 0 before they leave. No state is
 * kept between calls.
 */
#include "forest/mensuration/stemvolume.h"

#include "forest/mensuration/power.h"
#include "forest/mensuration/species.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Half to even, as every whole number of the mensuration formulas; saturates instead of
// overflowing.
int RoundInt(double x)
{
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range tests below come
    // before the cast because converting an out-of-range double to int is undefined.
    const double r = std::nearbyint(x);
    if (std::isnan(r)) return 0;
    if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(r < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(r);
}

// Plain products, used by the form-factor polynomials instead of RaiseToPower.
double Sq(double x) { return x * x; }
double Cube(double x) { return x * x * x; }

// A positive finite number, else 0.
double PositiveOrZero(double x) { return std::isfinite(x) && x > 0 ? x : 0.0; }

// ---- Single-stem volume -------------------------------------------------------------

double StemVolumeOfType(int type, double D, double H)
{
    // The shift by 1 keeps the base above 1 for a positive D, so the negative powers of t stay
    // bounded for thin stems.
    const double t = D + 1;
    // The volume of a cylinder in m³ for D in cm and H in m: D = 20 and H = 20 give about 0.628.
    // The polynomials multiplied by k act as form factors on it.
    const double k = std::numbers::pi * D * D * H / 40000;
    switch (type) {
    case kSpeciesTypeSpruce:
        // The subtracted term outweighs the first for very small stems and makes the result
        // negative; ComputeStemVolume turns that into 0.
        return 3.1989e-05 * RaiseToPower(t, 1.8465) * RaiseToPower(H, 1.1474) -
               0.00829054252 * RaiseToPower(t, -1.02037409) * RaiseToPower(H, 0.896100664);
    case kSpeciesTypePine:
        // The exponent of t itself falls slowly with the diameter: at t = 10 it is 2.115334 -
        // 0.012722 = 2.102612.
        return 2.2575e-05 * RaiseToPower(t, 2.115334 - 0.012722 * std::log10(t)) * RaiseToPower(H, 0.979596) -
               0.064263613848 * RaiseToPower(t, -2.12448503) * RaiseToPower(H, 1.37259082);
    case kSpeciesTypeLarch:
        return (3.0907e-05 * RaiseToPower(D, 1.73649) + 8.524e-06) * RaiseToPower(H, 1.244054) -
               0.01234247 * RaiseToPower(H, 1.209406) * RaiseToPower(t, -1.590811);
    case kSpeciesTypeFir:
        return 3.4922e-05 * RaiseToPower(t, 1.8665) * RaiseToPower(H, 1.122) -
               0.0267458917 * RaiseToPower(t, -1.30154794) * RaiseToPower(H, 0.739959292);
    case kSpeciesTypeOak:
        // Divides by H and by powers of D, so both must be nonzero; ComputeStemVolume checks the
        // inputs before it calls here.
        return k * (2.1553367 / H + 0.452724601 + 9.10487721 / Sq(H) - 12.0542387 / D +
                    0.180590883 * H / D - 0.00401143165 * Sq(H) / D) +
               k * (-6.82529655 / Sq(D) + 9.43795573 * H / Sq(D) - 0.0244460966 * Sq(H) / Sq(D) +
                    33.6921784 / Cube(D) - 9.09993782 * H / Cube(D) - 2.15772652 * Sq(H) / Cube(D));
    case kSpeciesTypeBeech:
        return k * (0.542013151 - 3.11830069 / D + 44.3274566 / Sq(D) - 235.972716 / Cube(D) -
                    0.00107177084 * H - 1.86003884e-05 * D * H + 8.80627782e-07 * Sq(D) * H -
                    5.99567437e-09 * Cube(D) * H);
    case kSpeciesTypeAsh:
        return 3.54843329e-05 * Sq(D - 1) * (H - 2) - 0.0002 + 8.64984059e-08 * Sq(D - 1) * Sq(H - 2) -
               6.67500906e-08 * Cube(D - 1) * (H - 2);
    case kSpeciesTypeBirch: {
        // H - 4.5 is raised to a fractional power, which is NaN for a negative base, so low stems
        // leave first.
        if (H < 4.51) return 0;
        const double w = RaiseToPower(H - 4.5, 1.08471) *
                         (31152.28 * std::exp(-23.18602 * RaiseToPower(D + 5.5, -0.1425706)) - 0.00115);
        // Reduces w by a factor that depends on w itself: about 0.69 when w is near 0, approaching
        // 1 - 0.1726, or about 0.83, for large w. The added 0.1 keeps the negative power finite at
        // w = 0.
        return w * (1 - 0.1725996107 * std::exp(0.00505467839 * RaiseToPower(w + 0.1, -2.057607473)));
    }
    case kSpeciesTypeAlder: {
        const double q = 2.98786491e-05 * RaiseToPower(t, 2.25569529 - 0.064301769 * std::log10(t)) *
                         RaiseToPower(H, 0.771934004 + 0.063258505 * std::log10(H));
        // Below the threshold q - 0.011 would be a negative base for the fractional power that
        // follows.
        if (q < 0.011) return 0;
        return (1 - 0.11613 / (RaiseToPower(H, 0.0696) * RaiseToPower(t, 0.0324))) * 1.00849912 *
               RaiseToPower(q - 0.011, 0.992841601);
    }
    case kSpeciesTypePoplar: {
        const double q = 2.3284e-05 * RaiseToPower(t, 1.8703 - 0.0068 * std::log10(t)) *
                         RaiseToPower(H, 1.1769 + 0.0346 * std::log10(H));
        // The same kind of threshold as for alder, with 0.01 taken off.
        if (q < 0.01) return 0;
        return (1 - 0.67628 * RaiseToPower(t, 0.0024) / RaiseToPower(H, 0.4331)) * 1.066333 * RaiseToPower(q - 0.01, 1.027266);
    }
    case kSpeciesTypeHornbeam: {
        if (H < 3.1) return 0;
        const double w =
            (1948936330 * std::exp(-34.444916539252056 * RaiseToPower(D + 6, -0.09480205)) - 0.0025) * (H - 3);
        // A thin stem makes w negative, for example at D = 1, and its fractional power is then
        // NaN. That passes through to ComputeStemVolume, which returns 0 for it.
        return w * (1 - 0.0643257636 * RaiseToPower(w, -0.0863612668));
    }
    case kSpeciesTypeBlackLocust:
        // The leading factor rises with D towards 0.818. Its base 1 - exp(...) lies between 0 and
        // 1 for a positive D, so RaiseToPower takes its reciprocal form.
        return 0.818032686833711 * RaiseToPower(1 - std::exp(-0.0718083194663755 * D), 0.181285086338607) *
               (k * (0.90059752481353 - 9.11461319023597 / H + 22.785416455305 / Sq(H) +
                     60.2518940238899 / D - 4.8850163290717 * H / D + 0.0876827379294966 * Sq(H) / D) +
                k * (-1128.84760349393 / Sq(D) + 97.3463021858105 * H / Sq(D) -
                     1.88221931193961 * Sq(H) / Sq(D) + 5975.44628277277 / Cube(D) -
                     555.292126717648 * H / Cube(D) + 11.0987842199602 * Sq(H) / Cube(D)));
    case kSpeciesTypeDouglasFir:
        // The form of the fir equation for V in TableVolumes, scaled by 0.8467.
        return 0.8467 * (4.48581e-05 * RaiseToPower(t, 1.8401) * RaiseToPower(H, 1.10613) -
                         0.0299553985 * RaiseToPower(t, -1.30154794) * RaiseToPower(H, 0.739959292));
    default:
        // Type 14 ends here. The species of growth type 13 do not, because the volume overrides
        // give them other types.
        return 0;
    }
}

// ---- Growth-table equations -------------------------------------------------------------

struct StockPolynomial {
    // Highest power first: a[0] belongs to H to the fifth and a[5] is the constant.
    std::array<double, 6> a;  // a5 .. a0
    // The height beyond which the polynomial is no longer evaluated; from there the stock grows by
    // addPerMetre for each metre.
    double cap;               // 0: none
    double addPerMetre;
};

// Indexed by growth type, so the rows must stay in the order of types 0 to 12. A new type with an
// equation needs a row here and a case in TableVolumes.
constexpr std::array<StockPolynomial, 13> kStockPolynomials{{
    {{-3.337858e-06, 0.0002611765, -0.007342272, 0.4725315, 11.43678, -9.9649}, 45, 38},
    {{-6.23041e-06, 0.0006255685, -0.02900866, 0.9274968, 5.29123, -3.323526}, 40, 23},
    {{-8.223272e-06, 0.000770277, -0.03002448, 0.8720092, 7.304262, -5.010821}, 0, 0},
    {{-7.245857e-06, 0.001006349, -0.05159644, 1.436948, 6.483743, -4.664736}, 0, 0},
    {{4.280925e-06, -0.0007935021, 0.04154725, -0.5505593, 14.23112, -13.42907}, 40, 23},
    {{-1.764446e-05, 0.001914963, -0.07104336, 1.314453, 3.622401, 0.6558711}, 40, 32},
    {{-9.034502e-06, 0.0008566892, -0.03115062, 0.6900244, 4.16648, -4.790424}, 0, 0},
    {{-7.095541e-07, 0.0002476178, -0.01391729, 0.5784896, 3.660323, -1.603128}, 0, 0},
    {{3.148896e-05, -0.002171724, 0.03740009, 0.3607632, 1.149221, 0.1822508}, 0, 0},
    {{-7.142145e-06, 0.0003077536, 0.004553574, 0.2697607, 1.128143, 0.7945997}, 0, 0},
    {{-1.669336e-05, 0.001945142, -0.06856329, 1.239956, 1.17912, -1.810632}, 0, 0},
    {{-9.559409e-06, 0.0005978408, -0.009466462, 0.3806145, 3.173368, 4.506102}, 0, 0},
    {{-6.289606e-07, -5.065974e-05, 0.004575053, 0.1702549, 13.8955, 0.4598147}, 0, 0},
}};

double EvalPolynomial(const StockPolynomial& p, double H)
{
    const auto& a = p.a;
    // The whole-number exponents take the exact-product branches of RaiseToPower, so no logarithm
    // is involved.
    return a[0] * RaiseToPower(H, 5) + a[1] * RaiseToPower(H, 4) + a[2] * RaiseToPower(H, 3) + a[3] * RaiseToPower(H, 2) + a[4] * H + a[5];
}

double TableStock(int type, double H)
{
    // The index is not checked here; ComputeTableStockValues rejects types outside 0 to 12 first.
    const StockPolynomial& p = kStockPolynomials[size_t(type)];
    // Continues in a straight line from the value at the cap, so there is no jump. Spruce at 47 m
    // gets its stock at 45 m plus 2 * 38 = 76.
    if (p.cap > 0 && H > p.cap) return EvalPolynomial(p, p.cap) + p.addPerMetre * (H - p.cap);
    return EvalPolynomial(p, H);
}

// The black-locust pair, which hornbeam uses with a third more diameter.
void BlackLocustTableVolumes(double D, double H, double& v, double& v1)
{
    v1 = RaiseToPower(H, 1.229) * (0.691360261 * std::exp(-39.274379004076735 * RaiseToPower(D + 12, -0.62254676)) - 0.0002);
    v = (H - 3) * (1948936330 * std::exp(-34.444916539252056 * RaiseToPower(D + 6, -0.09480205)) - 0.0025);
}

// V and V1 of a growth type; V may come out NaN where the equation is
// undefined.
void TableVolumes(int type, double D, double H, double& v, double& v1)
{
    // A shorter constant than the std::numbers::pi of StemVolumeOfType; exchanging them would
    // shift the oak and beech results in the last digits.
    constexpr double pi = 3.1415926;
    const double t = D + 1;
    const double k = pi * D * D * H / 40000;
    switch (type) {
    case kSpeciesTypeSpruce:
        v1 = 4.01384e-05 * RaiseToPower(t, 1.821816) * RaiseToPower(H, 1.132062);
        // V is V1 less a term that shrinks as the diameter grows, so V1 must be computed first.
        // Pine, larch and fir follow the same pattern.
        v = v1 - 0.00928540767 * RaiseToPower(t, -1.02037409) * RaiseToPower(H, 0.896100664);
        break;
    case kSpeciesTypePine:
        v1 = 3.034274e-05 * RaiseToPower(t, 2.0752378 - 0.0124923 * std::log10(t)) * RaiseToPower(H, 0.9610277);
        v = v1 - 0.071975247126 * RaiseToPower(t, -2.12448503) * RaiseToPower(H, 1.37259082);
        break;
    case kSpeciesTypeLarch:
        v1 = (5.219852e-05 * RaiseToPower(D, 1.734207) + 0.000297247) * RaiseToPower(H, 1.159614);
        v = v1 - 0.01667506 * RaiseToPower(H, 1.083725) * RaiseToPower(t, -1.440381);
        break;
    case kSpeciesTypeFir:
    // Douglas fir shares the fir volumes here but has its own stock polynomial in
    // kStockPolynomials.
    case kSpeciesTypeDouglasFir:
        v1 = 4.48581e-05 * RaiseToPower(t, 1.8401) * RaiseToPower(H, 1.10613);
        v = v1 - 0.0299553985 * RaiseToPower(t, -1.30154794) * RaiseToPower(H, 0.739959);
        break;
    case kSpeciesTypeOak:
        v1 = k * (0.74623908 / Sq(D) + 0.431461468 / D + 0.462072828 - 0.906163094 / Cube(D) +
                  0.000995857017 * H - 6.72924823e-06 * D * H - 9.81844892e-07 * Sq(D) * H +
                  7.7539933e-09 * Cube(D) * H);
        v = k * (5.98292446 / H + 0.446734203 - 2.08602528 / Sq(H) - 14.9126481 / D +
                 0.0869829035 * H / D + 0.00105976318 * Sq(H) / D) +
            k * (-26.8673666 / Sq(D) + 16.7799101 * H / Sq(D) - 0.221473958 * Sq(H) / Sq(D) +
                 223.051911 / Cube(D) - 53.892038 * H / Cube(D) - 1.01188892 * Sq(H) / Cube(D));
        break;
    case kSpeciesTypeBeech:
        v1 = k * (0.676631311 - 0.0142524815 * D + 0.000291806808 * Sq(D) - 2.11296852e-06 * Cube(D) -
                  0.00312671449 * H + 0.000266625592 * D * H - 5.91398197e-06 * Sq(D) * H +
                  4.18813634e-08 * Cube(D) * H);
        v = k * (0.564707688 - 2.32565273 / D + 39.259493 / Sq(D) - 233.762065 / Cube(D) -
                 0.00141540405 * H - 1.82856747e-06 * D * H + 6.20653033e-07 * Sq(D) * H -
                 4.76942633e-09 * Cube(D) * H);
        break;
    case kSpeciesTypeAsh:
        v1 = 3.09165768e-05 * Sq(D + 0.8) * H + 2.3670006e-07 * Sq(D + 0.8) * Sq(H) -
             1.70369517e-07 * Cube(D + 0.8) * H;
        // Written as a negated test so that NaN is caught too. The tiny positive value keeps V1
        // usable as a divisor in BasalArea.
        if (!(v1 > 0)) v1 = 0.00001;
        v = 4.54715242e-05 * Sq(D - 1) * (H - 2) - 0.0002 - 3.93837738e-08 * Sq(D - 1) * Sq(H - 2) -
            7.78230466e-08 * Cube(D - 1) * (H - 2);
        break;
    case kSpeciesTypeBirch:
        v1 = RaiseToPower(H, 1.315372) * (64.34456 * std::exp(-20.41107 * RaiseToPower(D + 8, -0.2318491)) - 0.00023);
        v = RaiseToPower(H - 4.5, 1.08471) * (31152.38 * std::exp(-23.18602 * RaiseToPower(D + 5.5, -0.1425706)) - 0.00115);
        break;
    case kSpeciesTypeAlder:
        v1 = 2.9878649e-05 * RaiseToPower(t, 2.25569529 - 0.064301769 * std::log(t)) *
             RaiseToPower(H, 0.771934004 + 0.063258505 * std::log(H));
        // V is taken from V1 above a threshold. Without the test a smaller V1 would give a
        // negative base and NaN.
        v = v1 < 0.011 ? 0.0 : 1.00849912 * RaiseToPower(v1 - 0.011, 0.9928);
        break;
    case kSpeciesTypePoplar:
        v1 = 2.3284e-05 * RaiseToPower(t, 1.8703 - 0.0068 * std::log(t)) * RaiseToPower(H, 1.1769 + 0.0346 * std::log(H));
        v = v1 < 0.01 ? 0.0 : 1.066333 * RaiseToPower(v1 - 0.01, 1.027266);
        break;
    case kSpeciesTypeHornbeam:
        // Hornbeam at 30 cm is computed as black locust at 40 cm.
        BlackLocustTableVolumes(4 * D / 3, H, v, v1);
        break;
    case kSpeciesTypeBlackLocust:
        BlackLocustTableVolumes(D, H, v, v1);
        break;
    default:
        v = v1 = 0;
        break;
    }
}

// ---- Power-law stock -------------------------------------------------------------------

struct PowerLaw {
    int type;
    // The stock is c times the height to the power d times the diameter to the power e.
    double c, d, e;
};
constexpr std::array<PowerLaw, 4> kPowerLaws{{
    {kSpeciesTypeSpruce, 5.17464693438672, 1.24365090273776, 0.208504276623029},
    {kSpeciesTypePine, 4.19697279248371, 1.12443992970618, 0.312403500848222},
    {kSpeciesTypeOak, 2.42066724394305, 1.12038398857206, 0.467253237464997},
    {kSpeciesTypeBeech, 6.11513726868364, 1.01320159560722, 0.335589662502662},
}};

// Lets BasalArea tell a type without a power law from one whose power law gives 0, since
// ComputeTableStockNew returns 0 for both.
bool HasPowerLaw(int type)
{
    for (const PowerLaw& p : kPowerLaws)
        if (p.type == type) return true;
    return false;
}

double BasalArea(const QString& code, double D, double H, bool powerLaw)
{
    double v = 0, v1 = 0, z = 0;
    ComputeTableStockValues(code, v, v1, D, H, z);
    if (powerLaw) {
        const int type = GetGrowthSpeciesType(code);
        // Replaces the stock alone; V and V1 still come from the table equations, so their limits
        // on diameter and height apply here too. Types without a power law keep the table stock.
        if (HasPowerLaw(type)) z = ComputeTableStockNew(type, H, D);
    }
    // Without a positive V1 there is no stem count.
    if (!(v > 0.0001) || !(v1 > 0)) return 0;
    // A negative stock or an overflow ends as 0.
    return PositiveOrZero(D * D / 40000 * (z / v1) * 3.14159);
}

// ---- Tables ---------------------------------------------------------------------------

// Coppice oak, m³/ha: rows by height 8, 10, ..., 24 m, columns by age 20, 30, ..., 90.
constexpr int kVymlDub[9][8] = {
    {30, 42, 53, 60, 60, 60, 60, 60},
    {52, 63, 75, 80, 85, 86, 86, 86},
    {88, 91, 94, 98, 103, 105, 106, 106},
    {121, 122, 122, 122, 123, 124, 124, 124},
    {170, 165, 156, 152, 151, 151, 150, 150},
    {200, 196, 193, 187, 182, 180, 178, 178},
    {226, 226, 225, 223, 220, 216, 212, 212},
    {261, 261, 261, 261, 261, 259, 251, 251},
    {261, 261, 261, 261, 261, 259, 251, 251},
};

// Percent by age class against the rotation (rows 0-7) and the regeneration
// period in decades (columns 1-6).
constexpr int kProcHS[8][6] = {
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 2, 8},
    {0, 0, 4, 12, 18, 18},
    {12, 25, 30, 29, 25, 22},
    {86, 67, 50, 40, 33, 29},
    {100, 100, 88, 67, 50, 40},
    {100, 100, 100, 100, 88, 67},
    {100, 100, 100, 100, 100, 100},
};

} // namespace

void ComputeStemVolume(const QString& code, double& volume, double d, double h)
{
    // Set before the checks so that an early return leaves 0 and not the caller's old value.
    volume = 0;
    // Keeps zero and negative diameters away from the divisions by D in the equations.
    if (!std::isfinite(d) || !std::isfinite(h) || d <= 0 || h < kBreastHeight) return;
    volume = PositiveOrZero(StemVolumeOfType(GetVolumeSpeciesType(code), d, h));
}

void ComputeTableStockValues(const QString& code, double& v, double& v1, double d, double h, double& z)
{
    // The outputs are cleared first, so each early return below leaves three zeros.
    v = v1 = z = 0;
    if (!std::isfinite(d) || !std::isfinite(h)) return;
    // Passes when both values are at least 6, or when the diameter is at least 10 and the height
    // at least 4. So 7 and 7 pass, 12 and 5 pass, and 8 and 5 do not.
    if ((d < 6 || h < 6) && (d < 10 || h < 4)) return;
    const int type = GetGrowthSpeciesType(code);
    // Also protects the array index in TableStock; types 13 and 14 have no row there.
    if (type < 0 || type >= kSpeciesTypeNoModel) return;
    // With rounding half to even a height of 4.5 still counts as 4 and a diameter of 11.5 already
    // counts as 12.
    if (type == kSpeciesTypeBirch && RoundInt(h) <= 4 && RoundInt(d) >= 12) {
        // Short birch is read from the table as a young 5 m stand.
        h = 5;
        // Changes the local copies, as d and h are passed by value; the caller's own measurements
        // stay as they were.
        d = 10;
    }
    TableVolumes(type, d, h, v, v1);
    z = TableStock(type, h);
    // Birch below 4.5 m has no mean-stem volume (the equation's power has a
    // negative base): it stays 0 rather than NaN.
    v = PositiveOrZero(v);
    // Clears NaN and infinity but lets a negative value through, which is why BasalArea tests V1
    // for being positive.
    if (!std::isfinite(v1)) v1 = 0;
    if (!std::isfinite(z)) z = 0;
}

// Takes the height before the diameter, unlike the functions around it. Both are doubles, so
// swapped arguments compile without a warning.
double ComputeTableStockNew(int type, double h, double d)
{
    if (!std::isfinite(h) || !std::isfinite(d) || h < kBreastHeight || d <= 0) return 0;
    for (const PowerLaw& p : kPowerLaws)
        if (p.type == type) return PositiveOrZero(p.c * RaiseToPower(h, p.d) * RaiseToPower(d, p.e));
    // Reached for types without a row in kPowerLaws.
    return 0;
}

double ComputeTableBasalArea(const QString& code, double d, double h) { return BasalArea(code, d, h, false); }

double ComputeTableBasalAreaNew(const QString& code, double d, double h) { return BasalArea(code, d, h, true); }

// Interpolates by age within a row, then by height between two rows, rounding at each step. For
// age 34 and height 11 the row for 10 m gives 63 + 5 = 68 and the row for 12 m gives 91 + 1 = 92;
// the odd height adds half the difference, 12, so the result is 80.
int LookupVymlDubTable(int age, int height)
{
    // Column c and c + 1, row r and r + 1 must exist.
    if (age < 20 || age > 89 || height < 8 || height > 23) return 0;
    // At the upper limits age 89 gives column 6 and height 23 gives row 7, so the neighbours 7 and
    // 8 are the last ones in the table.
    const int c = (age - 20) / 10;
    const int r = (height - 8) / 2;
    const int step = age % 10;
    const auto along = [&](int row) {
        const int here = kVymlDub[row][c];
        return here + RoundInt(double(kVymlDub[row][c + 1] - here) / 10 * step);
    };
    const int xr = along(r);
    // Rows are 2 m apart, so an odd height lies exactly midway and an even one needs no second
    // row.
    const int half = height % 2 != 0 ? RoundInt(double(along(r + 1) - xr) / 2) : 0;
    return xr + half;
}

int InterpolateVymlDubTable(int age, int height)
{
    // Ages beyond the limits use the nearest one, so age 85 reads as 80, whereas the direct lookup
    // would interpolate it.
    age = std::clamp(age, 20, 80);
    if (height < 8) return 0;
    if (height <= 22) return LookupVymlDubTable(age, height);
    // Above 22 m the stock continues with the slope between 20 m and 22 m. Age 40 and height 26
    // give 225 and 261, so 36 / 2 * 4 = 72 is added and the result is 333.
    const int s20 = LookupVymlDubTable(age, 20);
    const int s22 = LookupVymlDubTable(age, 22);
    // Summed in double so that an absurd height saturates instead of wrapping.
    return RoundInt(s22 + std::nearbyint(double(s22 - s20) / 2 * (double(height) - 22)));
}

int LookupProcHSTable(int age, int rotation, int period)
{
    // Rounds the period to whole decades, half to even: 15 and 25 both become 2. A period that
    // rounds to 0 or to more than 6 has no column and gives 0.
    const int k = RoundInt(double(period) / 10);
    if (k < 1 || k > 6) return 0;
    // An age equal to the rotation gives 49 / 10 = 4, the fifth row; with a period of 30 the
    // result is 50. Ages far from the rotation are held at the first or last row. The subtraction
    // runs in long long so that extreme ages cannot overflow.
    const long long row = std::clamp((static_cast<long long>(age) - rotation + 49) / 10, 0LL, 7LL);
    return kProcHS[row][k - 1];
}
