#pragma once
// Area building: which area holds a hole.
//
// A hole is the outer boundary of a connected part of a line network (or any
// ring marked as a hole); it goes to the smallest area around it. Sharing a
// boundary line with that area does not keep it out: what counts is whether
// the hole's ring lies inside the area's ring, judged at a place of the hole
// that is not on the area's boundary.
#include "core/tools/sorting.h"
#include "core/tools/technology.h"
#include "gis/geometry/area.h"
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/geometry.h"
#include "gis/index/qtree.h"
#include "gis/index/walkers.h"

#include <span>
#include <vector>

// A uniform grid over rectangles for point look-ups: each rectangle is
// listed in every cell it overlaps, so a look-up reads one cell.
class TRectGrid {
public:
    explicit TRectGrid(std::span<const TDoubleRect> rects);
    // The indices of the rectangles that hold p (closed), in ascending order.
    void At(TDoubleCoord p, std::vector<int>& found) const;

private:
    std::span<const TDoubleRect> m_rects;
    TDoubleRect m_extent;
    int m_nx = 0;
    int m_ny = 0;
    double m_cellW = 1;
    double m_cellH = 1;
    std::vector<int> m_start;  // CSR offsets per cell
    std::vector<int> m_items;
    int CellX(double x) const;
    int CellY(double y) const;
};

// Where a point is with respect to a ring (closed by its last vertex back
// to the first): strictly inside (1), strictly outside (-1) or on the
// boundary within tolerance (0).
int PointInRing(std::span<const TDoubleCoord> ring, TDoubleCoord p, double tolerance);

// Whether ring inner lies inside ring outer: the first vertex of inner that
// is not on outer's boundary decides, then the first midpoint of one of
// inner's segments that is not; a ring that runs wholly along outer's
// boundary (the outline of the area itself) is not inside.
bool RingLiesInside(
    std::span<const TDoubleCoord> inner, std::span<const TDoubleCoord> outer, double tolerance);

// One area or hole offered to AttachHoles: its outer ring, the absolute
// value of its area and its rectangle.
struct THoleCandidate {
    std::span<const TDoubleCoord> Ring;
    double Area = 0;
    bool IsHole = false;
    TDoubleRect Rect;
};

// For every hole, the index of the smallest area (not a hole) that is
// larger than the hole, whose rectangle holds the hole's rectangle and whose
// ring the hole's ring lies inside; -1 for areas and for holes that nothing
// holds. Equal areas are tried in the given order.
std::vector<int> AttachHoles(std::span<const THoleCandidate> areas, double tolerance = 1e-9);

// ---------------------------------------------------------------- the tools

// Every area under an element, each once, holes included (the holes an
// area already holds are not visited); shapes are not entered.
std::vector<TAreaElement*> CollectAreas(TElement* root);
// Every polyline under an element, each once (multi-lines and the border
// lines of polyline-areas are not); shapes are not entered.
std::vector<TPolyLineElement*> CollectLines(TElement* root);

// Attaches every hole filed in an area quadtree that is not done yet to the
// smallest area of the tree around it: found by a point query at the hole's
// first vertex, larger than the hole (absolute fixed area), its rectangle
// holding the hole's, and the hole's ring inside its ring (RingLiesInside:
// a hole may share boundary lines with it). The hole is marked done either
// way. Returns the number attached.
int AttachHolesInQTree(TQTree* tree);
// The same for one hole (whatever its mark); true when it was attached.
bool AttachHoleInQTree(TAreaElement* hole, TQTree* tree);

// Attaches the holes of an area quadtree (its input) to the smallest area
// around each (AttachHoleInQTree), in place.
class TSubAreaMakerInQTree : public TProchazecPlochGauge {
    KAVRA_CLASS(TSubAreaMakerInQTree, TProchazecPlochGauge)
public:
    static void DescribeClass(TClassBuilder<TSubAreaMakerInQTree>& b);
    void DoIt() override;
    TRectEntityQTree* AreaQTree() const;
    void SetAreaQTree(TRectEntityQTree* tree);

protected:
    void ProcessArea(TAreaElement* area) override;

private:
    quint32 m_qtree = 0;
};

// Orders areas by the absolute value of their fixed area, smaller first.
class TSortAreasByAbsWholeArea : public TSortElementsByFloat {
    KAVRA_CLASS(TSortAreasByAbsWholeArea, TSortElementsByFloat)
public:
    int CompareElements(TElement* e1, TElement* e2) override;
};

// Attaches every hole under its input to the smallest area around it (see
// AttachHoles) and answers a new area string of the areas that are not
// holes, smallest first, their fixed areas reset to 0.
class TSubAreasLinear : public TTool {
    KAVRA_CLASS(TSubAreasLinear, TTool)
public:
    void DoIt() override;
};

// Builds the areas of a layer of clean lines (lines that meet only at their
// ends): input a rect entity under which the lines lie, output an area
// string of the areas, each holding its holes. Ends closer than 1e-4 meet;
// lines that end nowhere are left out; every face becomes a polyline-area
// over the lines around it with its label point.
class TAreasFromClearLines : public TTool {
    KAVRA_CLASS(TAreasFromClearLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TAreasFromClearLines>& b);
    void DoIt() override;
};

// Joins the lines under its input so that they meet only at their ends:
// input a rect entity under which the lines lie, output the same entity.
class TClearLines : public TTool {
    KAVRA_CLASS(TClearLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TClearLines>& b);
    TClearLines();
    void DoIt() override;

    // Lines that others are joined to but that stay as they are.
    TEntity* FixedLines() const;
    void SetFixedLines(TEntity* e);
    double SnapDistance() const { return m_snapDistance; }
    // Above 0 as given, otherwise 0.01.
    void SetSnapDistance(double v) { m_snapDistance = v > 0 ? v : 0.01; }
    bool SelfTest = true;
    bool OnlyEnds = false;

private:
    quint32 m_fixedLines = 0;
    double m_snapDistance = 0;
};

// Joins the lines under its input so that they meet only at their ends
// (TClearLines), then builds the areas from them (TAreasFromClearLines).
class TCreateAreasFromLinesTool : public TSeqTechnology {
    KAVRA_CLASS(TCreateAreasFromLinesTool, TSeqTechnology)
public:
    TCreateAreasFromLinesTool();
};

// Registers the area-building classes.
void RegisterAreaBuildingClasses();
