#include "gis/geoprocs/coordprocs.h"

#include "core/model/registry.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geodesy.h"

namespace {

constexpr const char* kUnit = "GeoProcs";

QString nameAt(int number, std::initializer_list<const char*> names)
{
    if (number < 0 || number >= int(names.size())) return QString();
    return QString::fromLatin1(names.begin()[number]);
}

// The model's value of a grid value: the sign inverted, and a zero written
// as 0, never as -0.
double negated(double v) { return -v + 0.0; }

}  // namespace

KAVRA_IMPLEMENT(TWGS84toJTSK, kUnit)
KAVRA_IMPLEMENT(TWGS84toGK, kUnit)
KAVRA_IMPLEMENT(TJTSKtoWGS84, kUnit)
KAVRA_IMPLEMENT(TGKtoWGS84, kUnit)

// ---- WGS84 to a plane system ----

void TWGS84toJTSK::DescribeClass(TClassBuilder<TWGS84toJTSK>& b)
{
    b.prop("Coord", &TWGS84toJTSK::Coord, &TWGS84toJTSK::SetCoord);
    b.prop(
        "Latitude", [](TWGS84toJTSK* t) { return t->Latitude; },
        [](TWGS84toJTSK* t, double v) { t->Latitude = v; });
    b.prop(
        "Longitude", [](TWGS84toJTSK* t) { return t->Longitude; },
        [](TWGS84toJTSK* t, double v) { t->Longitude = v; });
}

QString TWGS84toJTSK::NumberToPropertyName(int number)
{
    return nameAt(number, {"Latitude", "Longitude", "Coord"});
}

T2DCoordinate* TWGS84toJTSK::Coord() const
{
    return dynamic_cast<T2DCoordinate*>(ElementFromHandle(m_coord));
}

void TWGS84toJTSK::SetCoord(T2DCoordinate* c) { m_coord = ElementHandle(c); }

void TWGS84toJTSK::DoIt()
{
    if (auto* input = dynamic_cast<T2DCoordinate*>(Input())) {
        SetCoord(input);
        Latitude = input->GetX();
        Longitude = input->GetY();
    } else if (!Coord()) {
        SetCoord(new T2DCoordinate());
    }
    T2DCoordinate* c = Coord();
    SetOutput(c);
    Convert(c);
}

void TWGS84toJTSK::Convert(T2DCoordinate* c)
{
    // A point outside the area gets the substitute point the conversion
    // answers with its failure.
    TJTSKPair grid;
    ConvertWGS84ToJTSK(Latitude, Longitude, grid);
    c->SetXY(negated(grid.Y), negated(grid.X));
}

void TWGS84toGK::Convert(T2DCoordinate* c)
{
    double easting = 0, northing = 0;
    ConvertWGS84ToGK(Latitude, Longitude, easting, northing);
    c->SetXY(easting, northing);
}

// ---- a plane system to WGS84 ----

void TJTSKtoWGS84::DescribeClass(TClassBuilder<TJTSKtoWGS84>& b)
{
    b.prop("Coord", &TJTSKtoWGS84::Coord, &TJTSKtoWGS84::SetCoord);
    b.prop("X", &TJTSKtoWGS84::X, &TJTSKtoWGS84::SetX);
    b.prop("Y", &TJTSKtoWGS84::Y, &TJTSKtoWGS84::SetY);
}

QString TJTSKtoWGS84::NumberToPropertyName(int number) { return nameAt(number, {"X", "Y", "Coord"}); }

T2DCoordinate* TJTSKtoWGS84::Coord() const
{
    return dynamic_cast<T2DCoordinate*>(ElementFromHandle(m_coord));
}

void TJTSKtoWGS84::SetCoord(T2DCoordinate* c) { m_coord = ElementHandle(c); }

void TJTSKtoWGS84::SetX(double v)
{
    m_x = v;
    m_xGiven = true;
}

void TJTSKtoWGS84::SetY(double v)
{
    m_y = v;
    m_yGiven = true;
}

void TJTSKtoWGS84::DoIt()
{
    if (auto* input = dynamic_cast<T2DCoordinate*>(Input())) {
        SetCoord(input);
        // The coordinate converted is the one given, unless the call names
        // other values: the result must not replace it with the
        // conversion of a point nobody asked for.
        if (!m_xGiven) m_x = input->GetX();
        if (!m_yGiven) m_y = input->GetY();
    } else if (!Coord()) {
        SetCoord(new T2DCoordinate());
    }
    T2DCoordinate* c = Coord();
    SetOutput(c);
    Convert(c);
}

void TJTSKtoWGS84::Convert(T2DCoordinate* c)
{
    TLatLon wgs;
    ConvertJTSKToWGS84({negated(m_x), negated(m_y)}, wgs);
    c->SetXY(wgs.Latitude, wgs.Longitude);
}

void TGKtoWGS84::Convert(T2DCoordinate* c)
{
    const TLatLon wgs = ConvertGKToWGS84(X(), Y());
    c->SetXY(wgs.Latitude, wgs.Longitude);
}

void RegisterCoordinateProcedureClasses()
{
    RegisterKavraClass<TWGS84toJTSK>();
    RegisterKavraClass<TWGS84toGK>();
    RegisterKavraClass<TJTSKtoWGS84>();
    RegisterKavraClass<TGKtoWGS84>();
}
