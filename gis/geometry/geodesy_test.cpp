// The conversions between WGS84 and the engine's plane systems, checked
// against PROJ's cs2cs (where installed) over points across the country and
// against themselves by round trips.
#include "gis/geometry/geodesy.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <vector>

namespace {

struct LatLon {
    double lat, lon;
};

// From the western tip to the eastern, the north to the south, with the
// central meridian of the Gauss-Krüger system among them.
const LatLon kCountry[] = {
    {50.0, 14.5},    // the capital
    {50.25, 12.09},  // the western tip
    {51.05, 14.31},  // the northern tip
    {48.55, 14.33},  // the southern tip
    {49.55, 18.86},  // the eastern tip
    {49.19, 16.61},  // the south-east's capital
    {49.0, 16.33333333333333},
    {50.73, 15.74},  // the highest mountain
    {49.74, 13.38},
    {48.97, 14.47},
    {49.84, 18.29},
    {50.21, 15.83},
};

// Runs cs2cs from one system to another on "longitude latitude" lines and
// answers the first two numbers of each output line; empty when cs2cs is
// missing.
std::vector<std::pair<double, double>> cs2cs(const QStringList& args, const QStringList& lines)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (tool.isEmpty()) return {};
    QProcess proj;
    proj.start(tool, QStringList {QStringLiteral("-f"), QStringLiteral("%.5f")} + args);
    EXPECT_TRUE(proj.waitForStarted());
    proj.write((lines.join(u'\n') + u'\n').toLatin1());
    proj.closeWriteChannel();
    EXPECT_TRUE(proj.waitForFinished(30000));
    std::vector<std::pair<double, double>> out;
    const QStringList outLines
        = QString::fromLatin1(proj.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& l : outLines) {
        const QStringList v = l.simplified().split(u' ');
        if (v.size() >= 2) out.emplace_back(v[0].toDouble(), v[1].toDouble());
    }
    EXPECT_EQ(out.size(), size_t(lines.size())) << proj.readAllStandardError().constData();
    return out;
}

QStringList countryLines()
{
    QStringList lines;
    for (const LatLon& p : kCountry)
        lines << QStringLiteral("%1 %2").arg(p.lon, 0, 'f', 10).arg(p.lat, 0, 'f', 10);
    return lines;
}

// The national grid with the survey authority's Helmert parameters
// (translations in metres, position-vector rotations in seconds, scale in
// parts per million) in the direction S-JTSK -> WGS84; PROJ writes the
// grid's values negated, as the engine's model holds them.
const QStringList kKrovak
    = QStringLiteral("+proj=longlat +datum=WGS84 +to +proj=krovak +lat_0=49.5 +lon_0=24.8333333333333 "
                     "+alpha=30.2881397527778 +k=0.9999 +x_0=0 +y_0=0 +ellps=bessel "
                     "+towgs84=570.69,85.69,462.84,4.99821,1.58676,5.2611,3.543 +units=m +no_defs")
          .split(u' ');

// Transverse Mercator of the Bessel ellipsoid on the latitude and longitude
// as given (no datum change), central meridian 16°20′, false northing -5e6.
const QStringList kGaussKruger = QStringLiteral(
    "+proj=longlat +ellps=bessel +to +proj=tmerc +lat_0=0 +lon_0=16.33333333333333 +k=1 +x_0=0 "
    "+y_0=-5000000 +ellps=bessel +units=m +no_defs")
                                     .split(u' ');

TEST(Geodesy, SJtskAgreesWithProjAcrossTheCountry)
{
    const auto proj = cs2cs(kKrovak, countryLines());
    if (proj.empty()) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
    ASSERT_EQ(proj.size(), std::size(kCountry));
    for (size_t i = 0; i < proj.size(); ++i) {
        SCOPED_TRACE(i);
        TJTSKPair p;
        ASSERT_TRUE(ConvertWGS84ToJTSK(kCountry[i].lat, kCountry[i].lon, p));
        // The survey authority's form of the Helmert step scales and turns
        // first and translates last, where PROJ inverts the published
        // transformation exactly; with translations of some 700 m and
        // rotations of 2.5e-5 the two part by up to 2 cm. 5 cm still tells
        // a wrong constant, sign or axis (those move a point by metres).
        EXPECT_NEAR(-p.Y, proj[i].first, 0.05);
        EXPECT_NEAR(-p.X, proj[i].second, 0.05);
    }
}

TEST(Geodesy, SJtskRoundTrips)
{
    // The published example point.
    TJTSKPair capital;
    ASSERT_TRUE(ConvertWGS84ToJTSK(50, 14.5, capital));
    EXPECT_NEAR(capital.Y, 738543, 1);
    EXPECT_NEAR(capital.X, 1053417, 1);

    for (const LatLon& p : kCountry) {
        SCOPED_TRACE(p.lat);
        TJTSKPair grid;
        ASSERT_TRUE(ConvertWGS84ToJTSK(p.lat, p.lon, grid));
        TLatLon back;
        ASSERT_TRUE(ConvertJTSKToWGS84(grid, back));
        EXPECT_NEAR(back.Latitude, p.lat, 1e-9);
        EXPECT_NEAR(back.Longitude, p.lon, 1e-9);
        // And from the grid: a whole-metre point comes back within a
        // millimetre.
        const TJTSKPair whole {std::round(grid.Y), std::round(grid.X)};
        ASSERT_TRUE(ConvertJTSKToWGS84(whole, back));
        TJTSKPair again;
        ASSERT_TRUE(ConvertWGS84ToJTSK(back.Latitude, back.Longitude, again));
        EXPECT_NEAR(again.Y, whole.Y, 0.001);
        EXPECT_NEAR(again.X, whole.X, 0.001);
    }
}

TEST(Geodesy, SJtskFailuresAreReported)
{
    const struct {
        double lat, lon;
        bool ok;
    } forward[] = {
        {39.9, 15, false}, {60.1, 15, false}, {50, 4.9, false}, {50, 25.1, false}, {40, 5, true},
        {60, 25, true},  // the bounds belong to the area
    };
    for (const auto& c : forward) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
        TJTSKPair p {7, 7};
        EXPECT_EQ(ConvertWGS84ToJTSK(c.lat, c.lon, p), c.ok);
        if (!c.ok) {
            EXPECT_EQ(p.Y, 0);  // the fixed substitute point
            EXPECT_EQ(p.X, 0);
        }
    }

    TLatLon w {7, 7};
    EXPECT_FALSE(ConvertJTSKToWGS84({0, 0}, w));
    EXPECT_EQ(w.Latitude, 0);
    EXPECT_EQ(w.Longitude, 0);

    // Pairs no point of the area converts to: the model's negated values
    // given by mistake, and a pair far beyond the area. The search ends
    // somewhere and must not call that a success.
    const TJTSKPair unreachable[] = {{-738543, -1053417}, {2000000, 3000000}, {5000000, 100000}};
    for (const TJTSKPair& p : unreachable) {
        SCOPED_TRACE(p.Y);
        EXPECT_FALSE(ConvertJTSKToWGS84(p, w));
        EXPECT_TRUE(std::isfinite(w.Latitude) && std::isfinite(w.Longitude));
    }
    EXPECT_FALSE(ConvertJTSKToWGS84({std::nan(""), 1e6}, w));
}

TEST(Geodesy, GaussKrugerAgreesWithProjPlusItsPlaneShift)
{
    const auto proj = cs2cs(kGaussKruger, countryLines());
    if (proj.empty()) GTEST_SKIP() << "cs2cs (proj-bin) not installed";
    ASSERT_EQ(proj.size(), std::size(kCountry));
    for (size_t i = 0; i < proj.size(); ++i) {
        SCOPED_TRACE(i);
        double e = 0, n = 0;
        ConvertWGS84ToGK(kCountry[i].lat, kCountry[i].lon, e, n);
        // Krüger's series to n⁴ stays within micrometres of PROJ's exact
        // transverse Mercator this close to the central meridian (under
        // 3°); a millimetre leaves room for cs2cs's printed decimals.
        EXPECT_NEAR(e - kGKShiftEasting, proj[i].first, 0.001);
        EXPECT_NEAR(n - kGKShiftNorthing, proj[i].second, 0.001);
    }
}

TEST(Geodesy, GaussKrugerRoundTripReturnsItsInput)
{
    for (const LatLon& p : kCountry) {
        SCOPED_TRACE(p.lat);
        double e = 0, n = 0;
        ConvertWGS84ToGK(p.lat, p.lon, e, n);
        const TLatLon back = ConvertGKToWGS84(e, n);
        EXPECT_NEAR(back.Latitude, p.lat, 1e-9);
        EXPECT_NEAR(back.Longitude, p.lon, 1e-9);
        // Measured on the plane: within a millimetre.
        double e2 = 0, n2 = 0;
        ConvertWGS84ToGK(back.Latitude, back.Longitude, e2, n2);
        EXPECT_NEAR(e2, e, 0.001);
        EXPECT_NEAR(n2, n, 0.001);
    }
    // On the central meridian the easting is the plane shift alone.
    double e = 0, n = 0;
    ConvertWGS84ToGK(49, 16.33333333333333, e, n);
    EXPECT_NEAR(e, kGKShiftEasting, 1e-6);
    const TLatLon back = ConvertGKToWGS84(e, n);
    EXPECT_NEAR(back.Latitude, 49, 1e-9);
    EXPECT_NEAR(back.Longitude, 16.33333333333333, 1e-9);
}

}  // namespace
