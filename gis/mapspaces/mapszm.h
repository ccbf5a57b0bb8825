#pragma once
// The sheet system of the national base map: sheets at 1:200000, 1:100000,
// 1:50000, 1:25000 and 1:10000, each a quadrangle in S-JTSK whose edges
// follow the sheet lines. The object keeps the selected sheet of every
// level with its four corners in internal coordinates, names the sheet,
// parses a name and finds the sheet that holds a point.
#include "gis/geometry/rectentity.h"

#include <array>

// The four corners of a sheet: [0] north-west, [1] north-east,
// [2] south-west, [3] south-east; the boundary runs 1, 2, 4, 3.
using TCorns = std::array<TDoubleCoord, 4>;

namespace dx::basemap {

// Whether n is one of the twenty 1:200000 sheets (1-4, 11-16, 21-26, 32-35).
bool IsValidSheet200(int n);
// The corners of 1:200000 sheet n in internal coordinates (-Y, -X of
// S-JTSK); false for a number that is no sheet. Sheet n takes lattice nodes
// n, n + 1, n + 10 and n + 11 and no other.
bool Sheet200Corners(int n, TCorns& corners);
// Quarter q (1..4) of a quadrangle.
TCorns Quarter(const TCorns& parent, int q);
// Part n (1..25) of a quadrangle cut five by five.
TCorns Part25(const TCorns& parent, int n);

}  // namespace dx::basemap

class TMapsZM : public TRectEntity {
    KAVRA_CLASS(TMapsZM, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TMapsZM>& b);
    TMapsZM();

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    double PenWidth() const { return m_penWidth; }
    void SetPenWidth(double v) { m_penWidth = v; }
    qint32 PenStyle() const { return m_penStyle; }
    void SetPenStyle(qint32 v) { m_penStyle = v; }
    qint32 Scale() const { return m_scale; }
    void SetScale(qint32 v) { m_scale = v; }

    qint32 Map200() const { return m_map[0]; }
    qint32 Map100() const { return m_map[1]; }
    qint32 Map50() const { return m_map[2]; }
    qint32 Map25() const { return m_map[3]; }
    qint32 Map10() const { return m_map[4]; }
    void SetMap200(qint32 n);
    void SetMap100(qint32 n);
    void SetMap50(qint32 n);
    void SetMap25(qint32 n);
    void SetMap10(qint32 n);
    // The corners of the selected sheet of a level: 0 for 1:200000 to 4 for
    // 1:10000.
    const TCorns& Corners(int level) const { return m_corns[level]; }

    // Corner aIndex (1..4) of the level Scale picks (1:50000 for any other
    // scale); 0 outside 1..4.
    double GetXCorn(int aIndex) const;
    double GetYCorn(int aIndex) const;
    double ZMCenterX() const;
    double ZMCenterY() const;
    // The direction of the south edge, radians.
    double Angle() const;
    QString MapName() const;
    // Sets Scale to 10000 and selects the sheets the name gives; a part
    // that is no number shows a message and keeps what was selected before.
    void SetMapName(const QString& name);
    QString GetNameByCoords(double x, double y);

private:
    const TCorns& LevelCorners() const;

    qint32 m_color = 0;
    double m_penWidth = 1;
    qint32 m_penStyle = 0;
    qint32 m_scale = 200000;
    qint32 m_map[5] = {0, 0, 0, 0, 0};
    TCorns m_corns[5] {};
};

void RegisterBaseMapClasses();
