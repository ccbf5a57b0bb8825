/*
 * Converts positions between WGS84 degrees and two plane grids. The way from degrees to S-JTSK is
 * a closed chain: geocentric coordinates, a Helmert shift to the Bessel ellipsoid, a conformal
 * sphere, then an oblique cone. Its inverse has no formulas of its own; it searches and then
 * refines by calling the forward conversion repeatedly, so a change to the forward chain or its
 * area check also changes the inverse. The Gauss-Krüger pair uses separate series that share the
 * radius, offsets and ellipsoid constants. There is no mutable state, so calls are independent.
 */
#include "gis/geometry/geodesy.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180;

// ---- S-JTSK ----

// WGS84.
constexpr double kWgsA = 6378137;
constexpr double kWgsBOverA = 0.9966471893352525;
constexpr double kWgsE2 = 1 - kWgsBOverA * kWgsBOverA;

// The Helmert transformation WGS84 -> S-JTSK (position-vector rotations in
// radians, scale factor applied before the translations).
constexpr double kDx = -570.69, kDy = -85.69, kDz = -462.84;
constexpr double kWx = 2.423200589058494e-05, kWy = 7.692829566373674e-06, kWz = 2.55065325768538e-05;
constexpr double kM = 0.999996457;

// Bessel 1841.
constexpr double kBesselA = 6377397.15508;
constexpr double kBesselBOverA = 0.9966572268184174;
constexpr double kBesselAOverB = 1.0033539847919968;
constexpr double kBesselE2 = 1 - kBesselBOverA * kBesselBOverA;

// Křovák.
constexpr double kKrE = 0.081696831215303;
constexpr double kKrAlpha = 1.000597498371542;
constexpr double kKrK = 1.00685001861538;
constexpr double kSinUQ = 0.863499969506341, kCosUQ = 0.504348889819882;
constexpr double kSinVQ = 0.420215144586493, kCosVQ = 0.907424504992097;
constexpr double kKrN = 0.97992470462083;
constexpr double kRho0 = 12310230.12797036;

bool inArea(double latitude, double longitude)
{
    // NaN fails each comparison, so it is refused like a point outside.
    return latitude >= kJTSKMinLatitude && latitude <= kJTSKMaxLatitude && longitude >= kJTSKMinLongitude
        && longitude <= kJTSKMaxLongitude;
}

// ---- Gauss-Krüger ----

constexpr double kGkA = 6377397.155;
constexpr double kGkN = 0.0016741848011149888;
constexpr double kGkE2 = 0.006674372231802145;
constexpr double kGkK0 = 1;
constexpr double kGkLambda0 = 0.2850704444924071;  // 16°20′ east
// The same meridian as kGkLambda0, in degrees: the forward conversion subtracts the radians and
// the inverse adds the degrees, so both must change together.
constexpr double kGkLambda0Deg = 16.33333333333333;
constexpr double kGkFalseNorthing = -5000000;
constexpr double kGkFalseEasting = 0;

// The rectifying radius A = a / (1 + n) · (1 + n²/4 + n⁴/64).
double rectifyingRadius()
{
    const double n2 = kGkN * kGkN;
    return kGkA / (1 + kGkN) * (1 + n2 / 4 + n2 * n2 / 64);
}

}  // namespace

bool ConvertWGS84ToJTSK(double latitude, double longitude, TJTSKPair& jtsk)
{
    // Cleared first, so each return of false below leaves (0, 0).
    jtsk = {};
    if (!inArea(latitude, longitude)) return false;
    const double phi = latitude * kDegToRad;
    const double lambda = longitude * kDegToRad;

    // Geodetic to geocentric on WGS84, height 0.
    const double sinPhi = std::sin(phi);
    const double n = kWgsA / std::sqrt(1 - kWgsE2 * sinPhi * sinPhi);
    const double x = n * std::cos(phi) * std::cos(lambda);
    const double y = n * std::cos(phi) * std::sin(lambda);
    const double z = (1 - kWgsE2) * n * sinPhi;

    // Helmert to the S-JTSK datum.
    const double x1 = (x + kWz * y - kWy * z) * kM + kDx;
    const double y1 = (-kWz * x + y + kWx * z) * kM + kDy;
    const double z1 = (kWy * x - kWx * y + z) * kM + kDz;

    // Geocentric to geodetic on Bessel, Bowring's closed form.
    const double p = std::sqrt(x1 * x1 + y1 * y1);
    const double theta = std::atan(z1 * kBesselAOverB / p);
    const double sinT = std::sin(theta), cosT = std::cos(theta);
    const double t = (z1 + kBesselE2 * kBesselAOverB * kBesselA * sinT * sinT * sinT)
        / (p - kBesselE2 * kBesselA * cosT * cosT * cosT);
    const double phiB = std::atan(t);
    const double lambdaB = 2 * std::atan(y1 / (p + x1));

    // Křovák: the conformal sphere, the oblique cone.
    const double s = std::sin(phiB);
    // (1 + s)² / (1 - s²) is the squared tangent of 45° + φ/2, so u is the squared tangent for the
    // sphere's latitude, and its sine follows as (u - 1) / (u + 1) without halving angles.
    const double u = kKrK
        * std::exp(kKrAlpha
            * std::log((1 + s) * (1 + s) / (1 - s * s)
                * std::exp(kKrE * std::log((1 - kKrE * s) / (1 + kKrE * s)))));
    const double sinU = (u - 1) / (u + 1);
    const double cosU = std::sqrt(1 - sinU * sinU);
    const double v = kKrAlpha * lambdaB;
    const double cosV = std::cos(v), sinV = std::sin(v);
    // The bracket is cos(VQ - v) and the one for sinD is sin(VQ - v), which makes d, and with it
    // the westing, positive west of VQ.
    const double sinS = kSinUQ * sinU + kCosUQ * cosU * (kCosVQ * cosV + kSinVQ * sinV);
    const double cosS = std::sqrt(1 - sinS * sinS);
    const double sinD = cosU * (kSinVQ * cosV - kCosVQ * sinV) / cosS;
    const double d = std::atan(sinD / std::sqrt(1 - sinD * sinD));
    const double eps = kKrN * d;
    // (1 + sinS) / cosS is the tangent of 45° + S/2; it is 1 at S = 0, where the radius is kRho0.
    const double rho = kRho0 * std::exp(-kKrN * std::log((1 + sinS) / cosS));

    const double gy = rho * std::sin(eps);
    const double gx = rho * std::cos(eps);
    if (!std::isfinite(gy) || !std::isfinite(gx)) return false;
    jtsk = {gy, gx};
    return true;
}

namespace {

// The distance of the forward conversion of a point from the target; a
// point the conversion refuses is infinitely far (1e32).
double searchDistance(double latitude, double longitude, const TJTSKPair& target)
{
    TJTSKPair p;
    if (!ConvertWGS84ToJTSK(latitude, longitude, p)) return 1e32;
    const double d = std::hypot(p.Y - target.Y, p.X - target.X);
    return d < 0.0001 ? 0 : d;
}

// The forward conversion's miss of the target in metres; false where the
// conversion refuses the point.
bool residual(double latitude, double longitude, const TJTSKPair& target, double& ry, double& rx)
{
    TJTSKPair p;
    if (!ConvertWGS84ToJTSK(latitude, longitude, p)) return false;
    ry = p.Y - target.Y;
    rx = p.X - target.X;
    return true;
}

}  // namespace

bool ConvertJTSKToWGS84(const TJTSKPair& jtsk, TLatLon& wgs)
{
    wgs = {};
    if (jtsk.Y == 0 && jtsk.X == 0) return false;
    if (!std::isfinite(jtsk.Y) || !std::isfinite(jtsk.X)) return false;

    // The coarse search: towards the best of four corners, the step
    // shrinking by 0.55 a pass down to 0.00001°.
    double lat = 49, lon = 14, c = 5;
    int evaluations = 0;
    do {
        const double d1 = searchDistance(lat - c, lon - c, jtsk);
        const double d2 = searchDistance(lat - c, lon + c, jtsk);
        const double d3 = searchDistance(lat + c, lon - c, jtsk);
        const double d4 = searchDistance(lat + c, lon + c, jtsk);
        const double h = c / 2;
        // The four tests are not exclusive. On a tie more than one applies: with d1 = d2 the
        // longitude moves cancel, and when all four corners are refused (1e32 each) the centre
        // stays where it is.
        if (d1 <= d2 && d1 <= d3 && d1 <= d4) {
            lat -= h;
            lon -= h;
        }
        if (d2 <= d1 && d2 <= d3 && d2 <= d4) {
            lat -= h;
            lon += h;
        }
        if (d3 <= d1 && d3 <= d2 && d3 <= d4) {
            lat += h;
            lon -= h;
        }
        if (d4 <= d1 && d4 <= d2 && d4 <= d3) {
            lat += h;
            lon += h;
        }
        // After a move of h the later ones can still add up to h · 0.55 / 0.45, about 1.22 h, so a
        // wrong turn can be made good; at 0.5 they would add up to no more than h. From 5° the
        // step needs 22 passes, or 88 conversions.
        c *= 0.55;
        evaluations += 4;
    } while (c >= 0.00001 && evaluations <= 1000);
    // Stored before refining, so a later false still hands back the point the search ended at.
    wgs = {lat, lon};
    if (evaluations >= 1000) return false;

    // Newton steps on the forward conversion, its derivatives taken by
    // central differences; the best point seen is kept.
    double ry = 0, rx = 0;
    if (!residual(lat, lon, jtsk, ry, rx)) return false;
    double best = std::hypot(ry, rx);
    constexpr double kH = 1e-6;
    for (int step = 0; step < 12 && best > 1e-7; ++step) {
        double y1, x1, y2, x2, y3, x3, y4, x4;
        if (!residual(lat + kH, lon, jtsk, y1, x1) || !residual(lat - kH, lon, jtsk, y2, x2)
            || !residual(lat, lon + kH, jtsk, y3, x3) || !residual(lat, lon - kH, jtsk, y4, x4))
            break;
        // Metres of grid per degree. The 2 x 2 system J · d = -r is then solved by Cramer's rule,
        // which is why a zero determinant ends the steps.
        const double jyLat = (y1 - y2) / (2 * kH), jxLat = (x1 - x2) / (2 * kH);
        const double jyLon = (y3 - y4) / (2 * kH), jxLon = (x3 - x4) / (2 * kH);
        const double det = jyLat * jxLon - jyLon * jxLat;
        if (!std::isfinite(det) || det == 0) break;
        const double dLat = -(ry * jxLon - jyLon * rx) / det;
        const double dLon = -(jyLat * rx - jxLat * ry) / det;
        const double nLat = lat + dLat, nLon = lon + dLon;
        double nry = 0, nrx = 0;
        if (!residual(nLat, nLon, jtsk, nry, nrx)) break;
        const double miss = std::hypot(nry, nrx);
        // Written as a negation so that a NaN miss stops too. Only improving points are kept, so
        // wgs and best belong together.
        if (!(miss < best)) break;
        lat = nLat;
        lon = nLon;
        ry = nry;
        rx = nrx;
        best = miss;
        wgs = {lat, lon};
    }
    return best <= 0.001;
}

void ConvertWGS84ToGK(double latitude, double longitude, double& easting, double& northing)
{
    const double phi = latitude * kDegToRad;
    const double l = longitude * kDegToRad - kGkLambda0;
    const double e2 = kGkE2, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double n = kGkN, n2 = n * n, n3 = n2 * n, n4 = n2 * n2;

    // The conformal latitude.
    const double a1 = e2;
    const double b1 = (5 * e4 - e6) / 6;
    const double c1 = (104 * e6 - 45 * e8) / 120;
    const double d1 = 1237 * e8 / 1260;
    const double sp = std::sin(phi), cp = std::cos(phi), s2 = sp * sp;
    const double chi = phi - sp * cp * (a1 + b1 * s2 + c1 * s2 * s2 + d1 * s2 * s2 * s2);

    // The transverse Mercator of the sphere; at l = 0 eta0 is 0 and the easting terms vanish,
    // leaving the plane shift.
    const double xi0 = std::atan2(std::tan(chi), std::cos(l));
    const double eta0 = std::atanh(std::cos(chi) * std::sin(l));
    const double alpha[4] = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180,
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440, 61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280};
    double xi = xi0, eta = eta0;
    for (int j = 1; j <= 4; ++j) {
        // The terms use xi0 and eta0, not the running sums; feeding a corrected value back in
        // would change the series.
        xi += alpha[j - 1] * std::sin(2 * j * xi0) * std::cosh(2 * j * eta0);
        eta += alpha[j - 1] * std::cos(2 * j * xi0) * std::sinh(2 * j * eta0);
    }
    const double a = rectifyingRadius();
    northing = kGkK0 * a * xi + kGkFalseNorthing + kGKShiftNorthing;
    easting = kGkK0 * a * eta + kGkFalseEasting + kGKShiftEasting;
}

TLatLon ConvertGKToWGS84(double easting, double northing)
{
    const double a = rectifyingRadius();
    // Shift and false northing come off before dividing by the radius, the forward steps in
    // reverse.
    const double xi = (northing - kGKShiftNorthing - kGkFalseNorthing) / (kGkK0 * a);
    const double eta = (easting - kGKShiftEasting - kGkFalseEasting) / (kGkK0 * a);
    const double n = kGkN, n2 = n * n, n3 = n2 * n, n4 = n2 * n2;
    // Not alpha with its signs turned: the inverse is a series of its own, agreeing with alpha
    // only in the first two terms of the first coefficient.
    const double beta[4] = {n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360, n2 / 48 + n3 / 15 - 437 * n4 / 1440,
        17 * n3 / 480 - 37 * n4 / 840, 4397 * n4 / 161280};
    double xi1 = xi, eta1 = eta;
    for (int j = 1; j <= 4; ++j) {
        xi1 -= beta[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
        eta1 -= beta[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    }
    const double chi = std::asin(std::sin(xi1) / std::cosh(eta1));
    const double l = std::atan2(std::sinh(eta1), std::cos(xi1));

    const double e2 = kGkE2, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    const double a2 = e2 + e4 + e6 + e8;
    const double b2 = -(7 * e4 + 17 * e6 + 30 * e8) / 6;
    const double c2 = (224 * e6 + 889 * e8) / 120;
    const double d2 = -4279 * e8 / 1260;
    const double sc = std::sin(chi), cc = std::cos(chi), s2 = sc * sc;
    // Back from conformal to geodetic latitude, again by a truncated series, so a round trip
    // closes to rounding and series error rather than exactly.
    const double phi = chi + sc * cc * (a2 + b2 * s2 + c2 * s2 * s2 + d2 * s2 * s2 * s2);
    return {phi / kDegToRad, l / kDegToRad + kGkLambda0Deg};
}
