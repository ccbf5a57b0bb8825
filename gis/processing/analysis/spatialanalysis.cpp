/*
 * Decides whether two shapes meet, for points, lines and areas in either order. Relate clears the
 * flags, sorts the pair by kind and passes it on; the line and area methods can also be called
 * directly. Areas are first split into plain parts, and the parts are tried until one pair
 * relates. Cheap tests of rectangles and points come first, and the comparison of each segment
 * with each other segment comes last. The methods return the answer, while Inside adds how a line
 * and an area met.
 */
#include "gis/processing/analysis/spatialanalysis.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"

#include <cmath>
#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TSpatialAnalysisTool, "Analysis")

namespace {

// The parts of an area as plain areas: a multi-area's parts in order, any
// other area itself; a polyline-bounded part as a plain copy, held here.
class TPlainParts {
public:
    explicit TPlainParts(TAreaElement* area)
    {
        // A null area leaves the list empty, so callers looping over the parts find no relation.
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(area)) {
            for (int i = 0; i < multi->Count(); ++i)
                if (TAreaElement* part = multi->GetAreaElement(i)) Add(part);
        } else if (area) {
            Add(area);
        }
    }
    const std::vector<TAreaElement*>& Parts() const { return m_parts; }

private:
    void Add(TAreaElement* part)
    {
        if (auto* chain = dynamic_cast<TPolyLineAreaElement*>(part)) {
            // The copies are owned by m_made while m_parts holds plain pointers to them. Growth of
            // m_made moves only the owning pointers, not the areas, so the entries in m_parts stay
            // valid as long as this object lives.
            m_made.emplace_back(chain->CreateAreaElement());
            m_parts.push_back(m_made.back().get());
        } else {
            m_parts.push_back(part);
        }
    }
    std::vector<TAreaElement*> m_parts;
    std::vector<std::unique_ptr<TAreaElement>> m_made;
};

bool RectsOverlap(const TDoubleRect& a, const TDoubleRect& b)
{
    // The borders count: rectangles that share only an edge or a corner overlap and go on to the
    // exact tests.
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// The hit test is made with tolerance 0.
bool Hits(TAreaElement* area, TDoubleCoord p) { return area->IsHitByXY(p.X, p.Y, 0); }

TDoubleCoord Mid(TDoubleCoord a, TDoubleCoord b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// The area holds a vertex of the ring or the midpoint of two consecutive
// vertices.
bool HoldsVertexOrMidpoint(TAreaElement* area, std::span<const TDoubleCoord> ring)
{
    for (size_t i = 0; i < ring.size(); ++i) {
        if (Hits(area, ring[i])) return true;
        // The midpoint catches a segment that passes through with both ends outside: from (-5, 5)
        // to (15, 5) it is (5, 5), inside a square from 0 to 10. The pair of last and first vertex
        // is not tried, so open lines can be passed too.
        if (i > 0 && Hits(area, Mid(ring[i - 1], ring[i]))) return true;
    }
    return false;
}

}  // namespace

void TSpatialAnalysisTool::DescribeClass(TClassBuilder<TSpatialAnalysisTool>& b)
{
    using T = TSpatialAnalysisTool;
    b.prop(
        "Inside", [](T* t) { return t->Inside; }, [](T* t, bool v) { t->Inside = v; });
    b.prop(
        "Over", [](T* t) { return t->Over; }, [](T* t, bool v) { t->Over = v; });
    b.prop(
        "NotEnds", [](T* t) { return t->NotEnds; }, [](T* t, bool v) { t->NotEnds = v; });
    b.prop(
        "Tolerance", [](T* t) { return t->Tolerance; }, [](T* t, double v) { t->Tolerance = v; });
}

bool TSpatialAnalysisTool::Relate(TGeometry* g1, TGeometry* g2)
{
    // The flags are cleared before the null check, so a refused call leaves no answer from an
    // earlier one.
    Inside = false;
    Over = false;
    if (!g1 || !g2) return false;
    auto* p1 = dynamic_cast<TPointElement*>(g1);
    auto* p2 = dynamic_cast<TPointElement*>(g2);
    auto* l1 = dynamic_cast<TPolyLineElement*>(g1);
    auto* l2 = dynamic_cast<TPolyLineElement*>(g2);
    auto* a1 = dynamic_cast<TAreaElement*>(g1);
    auto* a2 = dynamic_cast<TAreaElement*>(g2);
    if (p1) {
        if (p2) return Relate_Point_Point(g1, g2);
        if (l2) return Relate_Point_Line(g1, g2);
        if (a2) return Relate_Point_Area(g1, g2);
    } else if (l1) {
        // The arguments are swapped because the point comes first in this method; the relation is
        // the same either way round. The mixed calls below do likewise.
        if (p2) return Relate_Point_Line(g2, g1);
        if (l2) return Relate_Line_Line(l1, l2);
        if (a2) return Relate_Line_Area(l1, a2);
    } else if (a1) {
        if (p2) return Relate_Point_Area(g2, g1);
        if (l2) return Relate_Line_Area(l2, a1);
        if (a2) return Relate_Area_Area(a1, a2);
    }
    // Shapes that are neither point, line nor area do not relate to anything.
    return false;
}

bool TSpatialAnalysisTool::RelateVertices(std::span<const TDoubleCoord> p1, std::span<const TDoubleCoord> p2,
    bool closeP1, bool closeP2, bool overlapCounts)
{
    // Fewer than two vertices form no segment. This also guards the closing edges below, which
    // read the last vertex.
    if (p1.size() < 2 || p2.size() < 2) return false;
    // One pair of segments: true when it counts.
    auto pair = [&](TDoubleCoord a0, TDoubleCoord a1, TDoubleCoord b0, TDoubleCoord b1) {
        // Segments of no length are ignored, among them the closing edge of a ring that repeats
        // its first vertex at the end.
        if (PointsAreEqual(a0.X, a0.Y, a1.X, a1.Y) || PointsAreEqual(b0.X, b0.Y, b1.X, b1.Y)) return false;
        const bool sa0 = XYIsOnSegment(a0.X, a0.Y, b0.X, b0.Y, b1.X, b1.Y);
        const bool sa1 = XYIsOnSegment(a1.X, a1.Y, b0.X, b0.Y, b1.X, b1.Y);
        const bool sb0 = XYIsOnSegment(b0.X, b0.Y, a0.X, a0.Y, a1.X, a1.Y);
        const bool sb1 = XYIsOnSegment(b1.X, b1.Y, a0.X, a0.Y, a1.X, a1.Y);
        const bool sharedEnd = PointsAreEqual(a0.X, a0.Y, b0.X, b0.Y)
            || PointsAreEqual(a0.X, a0.Y, b1.X, b1.Y) || PointsAreEqual(a1.X, a1.Y, b0.X, b0.Y)
            || PointsAreEqual(a1.X, a1.Y, b1.X, b1.Y);
        // Overlap means a shared stretch, not a shared point. On one axis, 0 to 10 and 5 to 15
        // overlap, since each has an end on the other. For 0 to 10 and 10 to 20 that also holds,
        // but the common end at 10 rules it out.
        const bool overlap = (sa0 && sa1) || (sb0 && sb1) || ((sa0 || sa1) && (sb0 || sb1) && !sharedEnd);
        if (overlap) {
            // The caller decides whether running along an edge is a relation: it is for a line on
            // an area's border, but not for two areas side by side.
            if (!overlapCounts) return false;
            Inside = true;
            return true;
        }
        // A mere touch by an end does not count, so only a crossing in the interior of both
        // segments is left for the last test.
        if (sa0 || sa1 || sb0 || sb1) return false;
        return SegmentsIntersect(a0.X, a0.Y, a1.X, a1.Y, b0.X, b0.Y, b1.X, b1.Y);
    };
    const size_t n1 = p1.size(), n2 = p2.size();
    for (size_t i = 0; i + 1 < n1; ++i)
        for (size_t j = 0; j + 1 < n2; ++j)
            if (pair(p1[i], p1[i + 1], p2[j], p2[j + 1])) return true;
    // The edge from the last vertex back to the first is not part of the vertex list, so it is
    // tested separately for closed shapes.
    if (closeP1)
        for (size_t j = 0; j + 1 < n2; ++j)
            if (pair(p1[n1 - 1], p1[0], p2[j], p2[j + 1])) return true;
    if (closeP2)
        for (size_t i = 0; i + 1 < n1; ++i)
            if (pair(p1[i], p1[i + 1], p2[n2 - 1], p2[0])) return true;
    return false;
}

bool TSpatialAnalysisTool::Relate_2PolyElements(
    TPolyElement* p1, TPolyElement* p2, bool closeP1, bool closeP2, bool overlapCounts)
{
    if (!p1 || !p2) return false;
    // The first view is copied: a chain shape's view lasts until its next
    // call only, and both may be one shape.
    const std::span<const TDoubleCoord> v1 = p1->CoordsView();
    const std::vector<TDoubleCoord> c1(v1.begin(), v1.end());
    return RelateVertices(c1, p2->CoordsView(), closeP1, closeP2, overlapCounts);
}

// Lines relate when two vertices lie within Tolerance, when a vertex lies that close to a segment
// of the other line, or when segments cross. A line without vertices relates to nothing.
bool TSpatialAnalysisTool::Relate_Line_Line(TPolyElement* l1, TPolyElement* l2)
{
    if (!l1 || !l2) return false;
    const std::span<const TDoubleCoord> v1 = l1->CoordsView();
    // The first line's vertices are copied because both arguments may be the same shape.
    const std::vector<TDoubleCoord> a(v1.begin(), v1.end());
    const std::span<const TDoubleCoord> b = l2->CoordsView();
    const size_t n1 = a.size(), n2 = b.size();
    const double tol = Tolerance;
    for (size_t i = 0; i < n1; ++i)
        for (size_t j = 0; j < n2; ++j) {
            const bool endI = i == 0 || i + 1 == n1;
            const bool endJ = j == 0 || j + 1 == n2;
            // NotEnds leaves out pairs in which both vertices are line ends; an end near an inner
            // vertex still counts here.
            if (NotEnds && endI && endJ) continue;
            const double dx = std::abs(a[i].X - b[j].X), dy = std::abs(a[i].Y - b[j].Y);
            // The differences are compared first to save the distance computation. With a
            // tolerance of 1, offsets of 0.9 and 0.9 pass that check, but the distance of about
            // 1.27 then fails.
            if (dx <= tol && dy <= tol && GiveDistance(a[i].X, a[i].Y, b[j].X, b[j].Y) <= tol) return true;
        }
    // The point lies within the tolerance of the segment, its foot on it.
    auto nearSegment = [tol](TDoubleCoord p, TDoubleCoord s0, TDoubleCoord s1) {
        // A box reaching one unit around the point sorts out distant segments before the
        // perpendicular is computed.
        if (!SegmentBoxesOverlap(s0.X, s0.Y, s1.X, s1.Y, p.X - 1, p.Y - 1, p.X + 1, p.Y + 1, tol))
            return false;
        bool on = false;
        double fx = 0, fy = 0, d = 0;
        GiveFootOfPerpendicular(on, fx, fy, p.X, p.Y, s0.X, s0.Y, s1.X, s1.Y, d);
        // A point beyond the end of the segment has its foot outside and is refused, however near
        // it is; the vertex loop above deals with nearness to ends.
        return on && d <= tol;
    };
    // Both loops run to the last vertex, because that vertex is still tested against the other
    // line's segments; lastI and lastJ keep the index i + 1 or j + 1 within the list.
    for (size_t i = 0; i < n1; ++i) {
        const bool lastI = i + 1 == n1;
        for (size_t j = 0; j < n2; ++j) {
            const bool lastJ = j + 1 == n2;
            if (!lastJ && nearSegment(a[i], b[j], b[j + 1])) return true;
            if (!lastI && nearSegment(b[j], a[i], a[i + 1])) return true;
            if (!lastI && !lastJ
                && SegmentsIntersect(
                    a[i].X, a[i].Y, a[i + 1].X, a[i + 1].Y, b[j].X, b[j].Y, b[j + 1].X, b[j + 1].Y))
                return true;
        }
    }
    return false;
}

bool TSpatialAnalysisTool::RelateLineToPart(TPolyElement* line, TAreaElement* part)
{
    const std::span<const TDoubleCoord> v = line->CoordsView();
    const std::vector<TDoubleCoord> c(v.begin(), v.end());
    // A line can lie wholly within the part and cross no edge, so this test is needed besides the
    // one for segments.
    if (HoldsVertexOrMidpoint(part, c)) {
        Inside = true;
        return true;
    }
    // The part is closed and the line is not. A line from (-5, 5) to (30, 5) has its ends and its
    // midpoint (12.5, 5) outside a square from 0 to 10, and is found here by crossing the edge x =
    // 0, with Inside left false.
    return RelateVertices(c, part->CoordsView(), false, true, true);
}

bool TSpatialAnalysisTool::Relate_Line_Area(TPolyElement* line, TAreaElement* area)
{
    Inside = false;
    Over = false;
    if (!line || !area) return false;
    // The rectangle of the whole area is tested before the parts are made, which saves copying
    // them for distant lines.
    if (!RectsOverlap(line->DoubleRect(), area->DoubleRect())) return false;
    const TPlainParts parts(area);
    for (TAreaElement* part : parts.Parts())
        if (RelateLineToPart(line, part)) return true;
    return false;
}

bool TSpatialAnalysisTool::RelateParts(TAreaElement* a, TAreaElement* b)
{
    if (!RectsOverlap(a->DoubleRect(), b->DoubleRect())) return false;
    // An area lying wholly within another crosses none of its edges, so points are tested both
    // ways: first the reference points, then vertices and midpoints.
    if (Hits(a, {b->AbsRefX(), b->AbsRefY()}) || Hits(b, {a->AbsRefX(), a->AbsRefY()})) return true;
    const std::span<const TDoubleCoord> va = a->CoordsView();
    const std::vector<TDoubleCoord> ca(va.begin(), va.end());
    if (HoldsVertexOrMidpoint(b, ca)) return true;
    const std::span<const TDoubleCoord> vb = b->CoordsView();
    const std::vector<TDoubleCoord> cb(vb.begin(), vb.end());
    if (HoldsVertexOrMidpoint(a, cb)) return true;
    // Long shapes can cross without holding each other's points: a bar with x from 0 to 30 and y
    // from 4 to 6, and one with x from 4 to 6 and y from 0 to 30, meet only through their edges. A
    // shared edge alone does not count in this test.
    return RelateVertices(ca, cb, true, true, false);
}

// Only the return value carries the result; Inside and Over are left as they were. The first pair
// of parts that relates ends the search.
bool TSpatialAnalysisTool::Relate_Area_Area(TAreaElement* a1, TAreaElement* a2)
{
    if (!a1 || !a2) return false;
    const TPlainParts parts1(a1);
    const TPlainParts parts2(a2);
    for (TAreaElement* a : parts1.Parts())
        for (TAreaElement* b : parts2.Parts())
            if (RelateParts(a, b)) return true;
    return false;
}
