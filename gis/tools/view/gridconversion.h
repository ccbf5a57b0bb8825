#pragma once
// The national grid S-JTSK and latitude and longitude on WGS84, as the
// coordinate monitor shows them. The forward conversion takes a WGS84 point
// through geocentric coordinates, a seven-parameter Helmert transformation
// to the datum of S-JTSK and the Bessel ellipsoid into the conformal conic
// projection of the grid; the way back is a search with the forward
// conversion. The grid's pair is (Y, X) in metres, both positive over the
// country (the map's model coordinates are the same with both signs
// inverted: model x = -Y, model y = -X).
#include <QString>

struct TGridPoint {
    double y = 0;
    double x = 0;
};

// Latitude and longitude in degrees (height 0) to the grid's (Y, X); false
// and (0, 0) outside latitudes 40 to 60 and longitudes 5 to 25 (bounds
// included) or when the arithmetic fails.
bool Wgs84ToSjtsk(double latitude, double longitude, TGridPoint& result);

// The grid's (Y, X) to latitude and longitude in degrees, found by halving
// a square of corners around the point in 22 passes: false for (0, 0) or
// when the search gives up; the numbers it reached are kept then.
bool SjtskToWgs84(const TGridPoint& point, double& latitude, double& longitude);

// An angle in degrees as degrees and minutes to thousandths ("50° 0.000'"),
// the value rounded to whole thousandths of a minute first.
QString AngleMinuteText(double degrees);
// The same as degrees, whole minutes and seconds to tenths
// ("14° 7' 24.4''").
QString AngleSecondText(double degrees);

// A number with at most the given decimals, trailing zeros dropped, in the
// program's decimal separator ("0.##" for two).
QString FormatUpToDecimals(double value, int decimals);
