#pragma once
// Conversions between WGS84 latitude and longitude and the two plane
// systems of the engine: the national grid S-JTSK (the Křovák conformal
// conic projection of the Bessel ellipsoid, reached from WGS84 through the
// survey authority's seven-parameter Helmert transformation) and the
// Gauss-Krüger system of the Bessel ellipsoid (central meridian 16°20′ east,
// scale 1, false northing -5 000 000 m, taken straight from the given
// latitude and longitude with a fixed plane shift).
//
// S-JTSK pairs here are positive, as the grid itself is written: Y (the
// westing) and X (the southing). The engine's model holds them with both
// signs inverted: model X = -Y, model Y = -X. Gauss-Krüger eastings and
// northings are the model's X and Y as they are.
//
// Angles are degrees. Nothing here raises; failures are answered.

// A point of S-JTSK with its positive grid values in metres.
struct TJTSKPair {
    double Y = 0;
    double X = 0;
};

struct TLatLon {
    double Latitude = 0;
    double Longitude = 0;
};

// The area the S-JTSK conversion accepts (bounds included).
inline constexpr double kJTSKMinLatitude = 40;
inline constexpr double kJTSKMaxLatitude = 60;
inline constexpr double kJTSKMinLongitude = 5;
inline constexpr double kJTSKMaxLongitude = 25;

// WGS84 latitude and longitude (height 0) to S-JTSK. False, with the fixed
// substitute point (0, 0), outside the accepted area or when the arithmetic
// gives no finite result.
bool ConvertWGS84ToJTSK(double latitude, double longitude, TJTSKPair& jtsk);

// S-JTSK to WGS84 by searching with the forward conversion: a coarse
// pattern search from latitude 49, longitude 14 that narrows its step to
// 0.00001°, then Newton steps to full precision. True only when the point
// found converts forward to the given pair within a millimetre; false for
// the pair (0, 0), which gives (0, 0), and for a pair no point of the
// accepted area reaches, which gives the point the search ended at.
bool ConvertJTSKToWGS84(const TJTSKPair& jtsk, TLatLon& wgs);

// The fixed plane shift that the Gauss-Krüger forward conversion adds to
// the projected northing and easting, in metres.
inline constexpr double kGKShiftNorthing = 65.506;
inline constexpr double kGKShiftEasting = 85.203;

// Latitude and longitude to the Gauss-Krüger easting and northing (Krüger's
// series to the fourth power of n), the plane shift added.
void ConvertWGS84ToGK(double latitude, double longitude, double& easting, double& northing);
// The inverse: the plane shift taken off first, so that a point converted
// forward and back returns where it started.
TLatLon ConvertGKToWGS84(double easting, double northing);
