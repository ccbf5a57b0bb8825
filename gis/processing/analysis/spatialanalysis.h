#pragma once
// Whether two geometries relate: touch, overlap, cross or lie one in the
// other, within a tolerance. A predicate object: callers make one, set its
// flags, call Relate for every pair and read the answer and Inside. The area
// filter and the rectangle selection of the map use it.
#include "core/tools/technology.h"
#include "gis/geometry/doublecoord.h"

#include <span>

class TGeometry;
class TPolyElement;
class TAreaElement;

class TSpatialAnalysisTool : public TTechnology {
    KAVRA_CLASS(TSpatialAnalysisTool, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TSpatialAnalysisTool>& b);

    // Clears Inside and Over and dispatches on the classes (point, polyline,
    // area, for the first geometry and then the second); false for none
    // and for any other class (texts).
    bool Relate(TGeometry* g1, TGeometry* g2);
    // No point predicate exists: always false.
    bool Relate_Point_Point(TGeometry*, TGeometry*) { return false; }
    bool Relate_Point_Line(TGeometry*, TGeometry*) { return false; }
    bool Relate_Point_Area(TGeometry*, TGeometry*) { return false; }
    // Vertices or segments within Tolerance, or crossing segments. NotEnds
    // leaves out the vertex test of two end vertices. The flags stay.
    bool Relate_Line_Line(TPolyElement* l1, TPolyElement* l2);
    // Clears the flags. A vertex or segment midpoint of the line inside the
    // area, or the line running along the boundary, sets Inside; a line
    // that only crosses the boundary relates with Inside false.
    bool Relate_Line_Area(TPolyElement* line, TAreaElement* area);
    // Some part of one holds a reference point, vertex or segment midpoint
    // of some part of the other, or their boundaries cross. Areas that only
    // share boundary segments or touch at vertices do not relate. The flags
    // stay.
    bool Relate_Area_Area(TAreaElement* a1, TAreaElement* a2);
    // The boundaries compared segment by segment (see the source); closing
    // segments when asked; overlapping segments count (and set Inside) when
    // overlapCounts is set.
    bool Relate_2PolyElements(
        TPolyElement* p1, TPolyElement* p2, bool closeP1, bool closeP2, bool overlapCounts);

    bool Inside = false;
    bool Over = false;
    bool NotEnds = false;
    double Tolerance = 0;

private:
    bool RelateVertices(std::span<const TDoubleCoord> p1, std::span<const TDoubleCoord> p2, bool closeP1,
        bool closeP2, bool overlapCounts);
    bool RelateLineToPart(TPolyElement* line, TAreaElement* part);
    bool RelateParts(TAreaElement* a, TAreaElement* b);
};
