/*
 * Converts positions between WGS84 and the S-JTSK grid and formats angles and numbers as text. The
 * forward conversion is a closed chain: geocentric coordinates, a Helmert shift, the Bessel
 * ellipsoid, a sphere, and a cone unrolled onto the plane. The reverse has no formula of its own
 * but calls the forward conversion again and again, closing in on the point whose grid position
 * fits. Both therefore share one set of constants and one region of validity. The text functions
 * round before they split or trim, so a carry reaches the higher units.
 */
#include "gis/tools/view/gridconversion.h"

#include "core/text/textutils.h"

#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// WGS84.
constexpr double kWgsA = 6378137;
constexpr double kWgsBA = 0.9966471893352525;
// Helmert WGS84 -> the datum of S-JTSK.
constexpr double kDx = -570.69, kDy = -85.69, kDz = -462.84;
// The rotations are small angles in radians, used directly as matrix entries in place of sines and
// cosines.
constexpr double kWx = 2.423200589058494e-05, kWy = 7.692829566373674e-06, kWz = 2.55065325768538e-05;
constexpr double kM = 0.999996457;
// Bessel 1841.
constexpr double kBesselA = 6377397.15508;
constexpr double kBesselBA = 0.9966572268184174;
// The reciprocal of kBesselBA; the two must be changed together.
constexpr double kBesselAB = 1.0033539847919968;
// The conformal conic projection of the grid.
constexpr double kE = 0.081696831215303;
constexpr double kAlfa = 1.000597498371542;
constexpr double kK = 1.00685001861538;
// Sine and cosine of one angle, as in the next line: the squares of each pair add up to 1.
constexpr double kSinUQ = 0.863499969506341, kCosUQ = 0.504348889819882;
constexpr double kSinVQ = 0.420215144586493, kCosVQ = 0.907424504992097;
constexpr double kN = 0.97992470462083;
constexpr double kRho0 = 12310230.12797036;

double Rad(double degrees) { return degrees * kPi / 180; }
double Deg(double radians) { return radians * 180 / kPi; }

// Halves to even, as the rounding of the angle texts.
double Rnd(double v) { return std::nearbyint(v); }
// Keeps the sign: -1.25 gives -0.25.
double Frac(double v) { return v - std::trunc(v); }

}  // namespace

bool Wgs84ToSjtsk(double latitude, double longitude, TGridPoint& result)
{
    result = {};
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(latitude >= 40 && latitude <= 60 && longitude >= 5 && longitude <= 25)) return false;
    // Geodetic to geocentric on WGS84.
    const double phi = Rad(latitude), lambda = Rad(longitude);
    double e2 = 1 - kWgsBA * kWgsBA;
    const double n = kWgsA / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    const double x = n * std::cos(phi) * std::cos(lambda);
    const double y = n * std::cos(phi) * std::sin(lambda);
    const double z = (1 - e2) * n * std::sin(phi);
    // Helmert.
    const double x2 = (x + kWz * y - kWy * z) * kM + kDx;
    const double y2 = (-kWz * x + y + kWx * z) * kM + kDy;
    const double z2 = (kWy * x - kWx * y + z) * kM + kDz;
    // Geocentric to geodetic on Bessel (Bowring's closed form).
    e2 = 1 - kBesselBA * kBesselBA;
    const double p = std::sqrt(x2 * x2 + y2 * y2);
    const double theta = std::atan(z2 * kBesselAB / p);
    const double st = std::sin(theta), ct = std::cos(theta);
    const double t = (z2 + e2 * kBesselAB * kBesselA * st * st * st) / (p - e2 * kBesselA * ct * ct * ct);
    const double phiB = Rad(Deg(std::atan(t)));
    // The half-angle form gives the longitude without separate cases for the quadrants.
    const double lambdaB = Rad(Deg(2 * std::atan(y2 / (p + x2))));
    // The conformal conic projection.
    const double s = std::sin(phiB);
    // The fraction equals (1 + s) / (1 - s): for s = 0.5 it is 2.25 / 0.75 = 3. Since u is thus a
    // squared tangent, the next line gets the sine on the sphere as (u - 1) / (u + 1).
    const double u = kK
        * std::exp(kAlfa
            * std::log(
                ((1 + s) * (1 + s) / (1 - s * s)) * std::exp(kE * std::log((1 - kE * s) / (1 + kE * s)))));
    const double sinU = (u - 1) / (u + 1);
    const double cosU = std::sqrt(1 - sinU * sinU);
    const double v = kAlfa * lambdaB;
    // Turns the sphere to the tilted axis of the cone: sinS is the latitude about that axis, and d
    // below is the longitude.
    const double sinS = kSinUQ * sinU + kCosUQ * cosU * (kCosVQ * std::cos(v) + kSinVQ * std::sin(v));
    const double cosS = std::sqrt(1 - sinS * sinS);
    const double sinD = cosU * (kSinVQ * std::cos(v) - kCosVQ * std::sin(v)) / cosS;
    const double d = std::atan(sinD / std::sqrt(1 - sinD * sinD));
    const double eps = kN * d;
    const double rho = kRho0 * std::exp(-kN * std::log((1 + sinS) / cosS));
    const TGridPoint r {rho * std::sin(eps), rho * std::cos(eps)};
    // The result is written only when both numbers are finite; otherwise it stays at the zeros set
    // on entry.
    if (!std::isfinite(r.y) || !std::isfinite(r.x)) return false;
    result = r;
    return true;
}

bool SjtskToWgs84(const TGridPoint& point, double& latitude, double& longitude)
{
    latitude = 0;
    longitude = 0;
    // (0, 0) is what a failed forward conversion leaves, so it counts as no point.
    if (point.y == 0 && point.x == 0) return false;
    // The first square reaches 5 degrees each way, with corners at latitudes 44 and 54 and
    // longitudes 9 and 19.
    double lat = 49, lon = 14, c = 5;
    int evaluations = 0;
    static const std::array<std::array<double, 2>, 4> kSigns {{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
    do {
        std::array<double, 4> distance {};
        for (int i = 0; i < 4; ++i) {
            TGridPoint g;
            if (!Wgs84ToSjtsk(lat + kSigns[i][0] * c, lon + kSigns[i][1] * c, g)) {
                // A corner outside the region gets a huge distance, so it loses to one that could
                // be converted.
                distance[i] = 1e32;
                continue;
            }
            const double dd = std::hypot(g.y - point.y, g.x - point.x);
            distance[i] = dd < 0.0001 ? 0 : dd;
        }
        // The corners are tried in turn: each nearest one moves the point
        // half a step towards itself.
        for (int i = 0; i < 4; ++i) {
            bool nearest = true;
            for (int j = 0; j < 4; ++j)
                if (distance[i] > distance[j]) nearest = false;
            if (!nearest) continue;
            // If the corner (1, 1) is nearest in the first pass, the point moves from 49, 14 to
            // 51.5, 16.5. Corners that tie for nearest all move it.
            lat += kSigns[i][0] * c / 2;
            lon += kSigns[i][1] * c / 2;
        }
        // Slightly more than half, so the next square overlaps its neighbours and a step into the
        // wrong quarter can be made good. From 5 degrees it takes 22 passes, or 88 evaluations, to
        // fall below 0.00001.
        c *= 0.55;
        evaluations += 4;
    } while (c >= 0.00001 && evaluations <= 1000);
    latitude = lat;
    longitude = lon;
    return evaluations < 1000;
}

QString AngleMinuteText(double degrees)
{
    // 14.123456 degrees makes 847407 thousandths of a minute, which split into 14° and 7.407'.
    const double t = Rnd(degrees * 60 * 1000);
    const double d = t / 60 / 1000;
    const int whole = int(std::trunc(d));
    // The second rounding removes the binary error of the division, so whole thousandths stay
    // whole.
    const double minutes = Rnd(Frac(d) * 60000) / 1000;
    return QStringLiteral("%1° %2'").arg(whole).arg(FormatFloatWidth(0, 3, minutes));
}

QString AngleSecondText(double degrees)
{
    // Works in tenths of a second: 14.123456 degrees gives 508444, shown as 14° 7' 24.4''.
    const double t = Rnd(degrees * 60 * 600);
    const double d = t / 60 / 600;
    const int whole = int(std::trunc(d));
    const int minutes = int(std::trunc(Frac(d) * 60));
    const double seconds = Rnd(Frac(d * 60) * 600) / 10;
    return QStringLiteral("%1° %2' %3''").arg(whole).arg(minutes).arg(FormatFloatWidth(0, 1, seconds));
}

QString FormatUpToDecimals(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    // Zeros are dropped only behind a decimal point, so 2500 with no decimals keeps its own.
    if (decimals > 0 && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative value such as -0.001 becomes "-0.00", is trimmed to "-0" and loses its sign
    // here. The separator is replaced last because the trimming looks for a full stop.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}
