#pragma once
// The polyline that runs beside a polyline at a fixed distance on one side:
// mitred corners on the outside of turns, or, with a tolerance, circular
// joins whose chords stay within that many percent of the distance from the
// arc. Line symbols draw their side chains along it.
#include "core/tools/tool.h"
#include "gis/geometry/doublecoord.h"

#include <span>
#include <vector>

// The parallel of the vertices at distance rozestup on the right (vpravo:
// the clockwise side of the direction of travel) or the left, with the
// tolerance in percent of the distance (below 0 or not a number counts as
// 0, above 99 as 99); empty for fewer than two vertices. The first and the
// last point stand perpendicular to the first and the last segment.
std::vector<TDoubleCoord> ParalelniLinie(
    std::span<const TDoubleCoord> vertices, double rozestup, bool vpravo, double procRozs);

// As a tool: Input is an entity whose coordinate children are the vertices
// in order (other children are passed over); DoIt makes Output a new rect
// entity of new 2D coordinates, which the caller frees (the previous output
// is not freed).
class TParalel : public TTool {
    KAVRA_CLASS(TParalel, TTool)
public:
    void DoIt() override;

    // Distance in model units, side and tolerance as for ParalelniLinie.
    void Setup(double InitRozestup, bool InitVpravo, double PresnostVProcRozest);

    double Rozestup() const { return m_rozestup; }
    bool Vpravo() const { return m_vpravo; }
    double ProcRozs() const { return m_procRozs; }

    // ParalelniLinie with the tool's settings.
    std::vector<TDoubleCoord> DoIt(std::span<const TDoubleCoord> vertices) const
    {
        return ParalelniLinie(vertices, m_rozestup, m_vpravo, m_procRozs);
    }

private:
    double m_rozestup = 0;
    bool m_vpravo = true;
    double m_procRozs = 0;
};
