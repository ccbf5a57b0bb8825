#pragma once
// The procedures of the script language that convert coordinates between
// WGS84 latitude and longitude and the engine's plane systems
// (gis/geometry/geodesy.h). On the WGS84 side a coordinate's X holds the
// latitude and Y the longitude, in degrees; S-JTSK is held as the model
// holds it, with both signs inverted; Gauss-Krüger X is the easting and Y
// the northing. Output is the coordinate that took the result: Coord, the
// coordinate Input when Input is one, else a new coordinate nobody owns.
// A failed S-JTSK conversion still writes what the conversion answered
// (the substitute point (0, 0), or where the search ended).
#include "core/tools/tool.h"

class T2DCoordinate;

// WGS84 (Latitude, Longitude) to S-JTSK. A coordinate Input gives the
// latitude and longitude (its X and Y) and takes the result.
class TWGS84toJTSK : public TTool {
    KAVRA_CLASS(TWGS84toJTSK, TTool)
public:
    static void DescribeClass(TClassBuilder<TWGS84toJTSK>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;

    T2DCoordinate* Coord() const;
    void SetCoord(T2DCoordinate* c);
    double Latitude = 0, Longitude = 0;

protected:
    // Writes the plane coordinates of (Latitude, Longitude).
    virtual void Convert(T2DCoordinate* c);

private:
    quint32 m_coord = 0;
};

// WGS84 (Latitude, Longitude) to Gauss-Krüger easting and northing.
class TWGS84toGK : public TWGS84toJTSK {
    KAVRA_CLASS(TWGS84toGK, TWGS84toJTSK)
protected:
    void Convert(T2DCoordinate* c) override;
};

// S-JTSK (X, Y, both negative as the model holds them) to WGS84 latitude
// (the coordinate's X) and longitude (its Y). A coordinate Input takes the
// result; its own X and Y are converted unless X or Y are given as
// arguments.
class TJTSKtoWGS84 : public TTool {
    KAVRA_CLASS(TJTSKtoWGS84, TTool)
public:
    static void DescribeClass(TClassBuilder<TJTSKtoWGS84>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;

    T2DCoordinate* Coord() const;
    void SetCoord(T2DCoordinate* c);
    double X() const { return m_x; }
    double Y() const { return m_y; }
    void SetX(double v);
    void SetY(double v);

protected:
    // Writes latitude and longitude of (X, Y).
    virtual void Convert(T2DCoordinate* c);

private:
    quint32 m_coord = 0;
    double m_x = 0, m_y = 0;
    bool m_xGiven = false, m_yGiven = false;
};

// Gauss-Krüger (X the easting, Y the northing) to WGS84.
class TGKtoWGS84 : public TJTSKtoWGS84 {
    KAVRA_CLASS(TGKtoWGS84, TJTSKtoWGS84)
protected:
    void Convert(T2DCoordinate* c) override;
};

void RegisterCoordinateProcedureClasses();
