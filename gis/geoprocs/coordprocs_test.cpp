// The coordinate procedures: which coordinate they read and which they
// write, the model's signs of S-JTSK, failures written as the conversion
// answers them, and round trips through the procedures.
#include "gis/geoprocs/coordprocs.h"

#include "gis/geometry/coordinate.h"
#include "gis/geometry/geodesy.h"
#include "gis/geoprocs/geoprocs_test.h"

#include <cmath>

namespace {

class CoordinateProcedures : public GeoProcedureTest {
protected:
    T2DCoordinate* point(double x, double y)
    {
        auto* c = new T2DCoordinate(x, y);
        world->ObjectModel()->AddElement(c);
        return c;
    }
    // The Output of a call as a coordinate (owned by the object model from
    // then on, so that the test frees it).
    T2DCoordinate* output(const char* className, TElement* input, const QStringList& args = {})
    {
        std::unique_ptr<TTool> tool = call(className, input, args);
        auto* c = dynamic_cast<T2DCoordinate*>(tool ? tool->Output() : nullptr);
        if (c && c->NoOwners()) world->ObjectModel()->AddElement(c);
        return c;
    }
};

TEST_F(CoordinateProcedures, WGS84ToSJtskWritesTheModelsNegativeValues)
{
    TJTSKPair grid;
    ASSERT_TRUE(ConvertWGS84ToJTSK(50, 14.5, grid));

    // From the arguments into a new coordinate.
    T2DCoordinate* made = output("TWGS84toJTSK", nullptr, {"50", "14.5"});
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->GetX(), -grid.Y);
    EXPECT_DOUBLE_EQ(made->GetY(), -grid.X);

    // A coordinate Input is read (latitude X, longitude Y) and written.
    T2DCoordinate* c = point(50, 14.5);
    EXPECT_EQ(output("TWGS84toJTSK", c), c);
    EXPECT_DOUBLE_EQ(c->GetX(), -grid.Y);
    EXPECT_DOUBLE_EQ(c->GetY(), -grid.X);

    // A coordinate named as the third argument takes the result.
    T2DCoordinate* target = point(1, 2);
    EXPECT_EQ(output("TWGS84toJTSK", nullptr, {"50", "14.5", ElementHandleText(target)}), target);
    EXPECT_DOUBLE_EQ(target->GetX(), -grid.Y);

    // Outside the area the substitute point is written, as 0 and not -0.
    T2DCoordinate* outside = point(39.9, 14);
    output("TWGS84toJTSK", outside);
    EXPECT_EQ(outside->GetX(), 0);
    EXPECT_FALSE(std::signbit(outside->GetX()));
    EXPECT_FALSE(std::signbit(outside->GetY()));
    EXPECT_EQ(outside->GetPropertyStringByName("X"), "0");
}

TEST_F(CoordinateProcedures, SJtskToWGS84ConvertsTheCoordinateGiven)
{
    TJTSKPair grid;
    ASSERT_TRUE(ConvertWGS84ToJTSK(49.5, 15.25, grid));
    const QString mx = QString::number(-grid.Y, 'f', 6), my = QString::number(-grid.X, 'f', 6);

    // From the arguments.
    T2DCoordinate* made = output("TJTSKtoWGS84", nullptr, {mx, my});
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->GetX(), 49.5, 1e-9);
    EXPECT_NEAR(made->GetY(), 15.25, 1e-9);

    // A coordinate Input called without arguments is converted itself and
    // takes the result; it never becomes the conversion of (0, 0).
    T2DCoordinate* c = point(-grid.Y, -grid.X);
    EXPECT_EQ(output("TJTSKtoWGS84", c), c);
    EXPECT_NEAR(c->GetX(), 49.5, 1e-9);
    EXPECT_NEAR(c->GetY(), 15.25, 1e-9);

    // Arguments given win over the coordinate's own values, which take
    // the result.
    TJTSKPair other;
    ASSERT_TRUE(ConvertWGS84ToJTSK(50, 17, other));
    T2DCoordinate* d = point(-grid.Y, -grid.X);
    output("TJTSKtoWGS84", d, {QString::number(-other.Y, 'f', 6), QString::number(-other.X, 'f', 6)});
    EXPECT_NEAR(d->GetX(), 50, 1e-9);
    EXPECT_NEAR(d->GetY(), 17, 1e-9);

    // (0, 0) fails and writes zeros.
    T2DCoordinate* zero = output("TJTSKtoWGS84", nullptr, {"0", "0"});
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetX(), 0);
    EXPECT_EQ(zero->GetY(), 0);
}

TEST_F(CoordinateProcedures, GaussKrugerThroughTheProceduresReturnsItsInput)
{
    const struct {
        double lat, lon;
    } cases[] = {{49, 16.33333333333333}, {50.1, 14.2}, {48.7, 18.9}, {51.0, 12.2}};
    for (const auto& p : cases) {
        SCOPED_TRACE(p.lat);
        T2DCoordinate* c = point(p.lat, p.lon);
        EXPECT_EQ(output("TWGS84toGK", c), c);
        double e = 0, n = 0;
        ConvertWGS84ToGK(p.lat, p.lon, e, n);
        EXPECT_DOUBLE_EQ(c->GetX(), e);  // X the easting, Y the northing
        EXPECT_DOUBLE_EQ(c->GetY(), n);
        EXPECT_EQ(output("TGKtoWGS84", c), c);
        // Within a millimetre: a millionth of a second of arc is 0.03 mm.
        EXPECT_NEAR(c->GetX(), p.lat, 1e-8);
        EXPECT_NEAR(c->GetY(), p.lon, 1e-8);
    }
}

TEST_F(CoordinateProcedures, ScriptsCallThemByName)
{
    // The last line's value: the grid value, then the coordinate converted
    // back in place.
    const QString made = QStringLiteral("C:T2DCoordinate\nC = WGS84TOJTSK(\"50\", \"14.5\")\n");
    const QString back = made + QStringLiteral("C.JTSKTOWGS84()\n");
    const struct {
        QString script;
        double expected, tolerance;
    } cases[] = {
        {made + QStringLiteral("C.X"), -738543, 1},
        {made + QStringLiteral("C.Y"), -1053417, 1},
        {back + QStringLiteral("C.X"), 50, 1e-9},
        {back + QStringLiteral("C.Y"), 14.5, 1e-9},
    };
    for (const auto& c : cases) {
        const QStringList lines = run(c.script);
        ASSERT_FALSE(lines.isEmpty()) << c.script.toStdString();
        EXPECT_NEAR(lines.last().toDouble(), c.expected, c.tolerance) << c.script.toStdString() << "\n"
                                                                      << lines.join(u'\n').toStdString();
    }
}

}  // namespace
