#pragma once
// The polyline that runs beside a polyline at a fixed distance on one side:
// mitred corners on the outside of turns, or, with a tolerance, circular
// joins whose chords stay within that many percent of the distance from the
// arc. Line symbols draw their side chains along it.
#include "gis/geometry/doublecoord.h"

#include <span>
#include <vector>

class TParalel {
public:
    // Distance in model units, the side (right is the clockwise side of the
    // direction of travel) and the tolerance in percent of the distance; a
    // tolerance below 0 counts as 0, one above 99 as 99 (also one that is
    // not a number).
    void Setup(double InitRozestup, bool InitVpravo, double PresnostVProcRozest);

    double Rozestup() const { return m_rozestup; }
    bool Vpravo() const { return m_vpravo; }
    double ProcRozs() const { return m_procRozs; }

    // The parallel of the vertices; empty for fewer than two. The first and
    // the last point stand perpendicular to the first and the last segment.
    std::vector<TDoubleCoord> DoIt(std::span<const TDoubleCoord> vertices) const;

private:
    double m_rozestup = 0;
    bool m_vpravo = true;
    double m_procRozs = 0;
};
