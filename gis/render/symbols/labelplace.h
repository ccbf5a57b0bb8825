#pragma once
// Label points of areas: the point inside an area where its number, text or
// symbol is drawn (the area's reference point).
//
// The area is drawn onto a small square analysis page that its bounding
// rectangle fills, and the point is taken in the middle of the widest inside
// run of the page's middle scan line; the page is made finer (500, 1000,
// 5000, 10000 device units a side) until that point falls inside the area.
// When no page gives an inside point, a horizontal line through the area
// gives one between its two boundary crossings nearest to the left edge;
// when that point is outside too, the middle of the widest inside stretch
// between any two neighbouring vertex heights. An area with an inside thus
// always gets a point in it; only an area without one (no width, fewer than
// 3 vertices) keeps a point outside, and an area with a coordinate that is
// not a number, or beyond 1e150 in size, is not searched.
//
// Registering the symbols installs this search as geometry's label placer
// (labelplacer.h), so area building and every other caller use it.
#include "core/tools/recursor.h"
#include "core/tools/tool.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/page.h"

#include <memory>
#include <vector>

class TAreaElement;

// One ring in device units.
struct TIntegerPolygon {
    std::vector<TPoint> Points;
    int Count() const { return int(Points.size()); }
};

// The rings of one area in device units: the outer ring first.
class TPolygonList {
public:
    void Clear() { m_rings.clear(); }
    void Add(TIntegerPolygon ring) { m_rings.push_back(std::move(ring)); }
    int Count() const { return int(m_rings.size()); }
    const TIntegerPolygon& Get(int i) const { return m_rings[size_t(i)]; }
    // The points of all rings.
    int PointsCount() const;

private:
    std::vector<TIntegerPolygon> m_rings;
};

// The page the search draws on: a square of PageSize device units at 200
// device units per inch, with a projection that fits a model rectangle onto
// it. It converts points only; nothing is painted.
class TAnalDevice {
public:
    static constexpr int MinPageSize = 500;
    static constexpr double Resolution = 7874.0157480314965;  // device units per metre

    TAnalDevice();
    ~TAnalDevice();
    TAnalDevice(const TAnalDevice&) = delete;
    TAnalDevice& operator=(const TAnalDevice&) = delete;

    int PageSize() const { return m_pageSize; }
    void SetPageSize(int size) { m_pageSize = size; }
    // Makes the page (0, 0)-(size, size) with the same clip region and the
    // resolution above, the size raised to MinPageSize when smaller, and
    // applies the projection's centre and scale to it again.
    void SetupPage();
    // The projection that shows all of the rectangle, centred.
    void ChangeProjectionByRect(const TDoubleRect& modelRect);

    TPoint DevicePoint(TDoubleCoord c) const;
    TDoubleCoord ModelPoint(TPoint p) const;
    // The ring's vertices as device points.
    TIntegerPolygon Convert(std::span<const TDoubleCoord> ring) const;

    T_Page* Page() const { return m_page.get(); }
    TPageProjection* Projection() const { return m_projection.get(); }

private:
    int m_pageSize = MinPageSize;
    std::unique_ptr<T_Page> m_page;
    std::unique_ptr<TPageProjection> m_projection;
};

// The scan of a polygon list: the edge table of its rings by device rows,
// as the hatching of area symbols builds it, and the middle of the widest
// run on the middle row.
class TAnalArea {
public:
    // The edge table of the rings; PocetHran gets the
    // number of entries, NejnizsiY the smallest device y of all points (at
    // most 10000).
    void UvodniZpracovaniPolyHranice(const TPolygonList& list, int& PocetHran, int& NejnizsiY);
    // The device point in the middle of the widest run of the row halfway
    // between the first entry's top and NejnizsiY (the leftmost of equally
    // wide runs); (0, 0) when the rings have no edge off a row or the row no
    // run.
    TPoint FindCentroid(const TPolygonList& list);

private:
    struct Edge {
        qint64 top = 0;   // the edge's first row, scanning down from the largest y
        qint64 rows = 0;  // rows it spans
        qint64 t = 0;     // x at the top row, times 1000
        qint64 step = 0;  // x less per row, times 1000
    };
    // The entries in ring order, and the largest top among them: the row
    // the scan starts from.
    std::vector<Edge> m_edges;
    qint64 m_top = 0;
    std::vector<qint64> m_crossings;
};

// How a label point was found.
enum class TLabelMethod {
    Raster,     // the analysis page
    Crossings,  // the two crossings of a horizontal line nearest to the left edge
    Stretch,    // the widest inside stretch between two vertex heights
    Outside,    // no inside point: the area has none
    Damaged,    // a coordinate that is not a number or beyond 1e150 in size
};

struct TLabelPoint {
    TDoubleCoord Point;
    TLabelMethod Method = TLabelMethod::Outside;
    int PageSize = 0;  // the analysis page that gave it (Raster only)
    bool Inside() const { return Method != TLabelMethod::Outside && Method != TLabelMethod::Damaged; }
};

// The search with its working memory, kept for many areas.
class TAreaLabelSearch {
public:
    // The label point of the area. A point that stays outside, or the
    // point of damaged rings (the centre of the rectangle of their finite
    // vertices), is told by engine message 8 from the sender ("Chyba
    // umístění pop.bodu u plochy"); an area without crossings on its lines
    // (no height) gets its left edge at 30 % of its height silently.
    TLabelPoint Place(const TAreaRings& rings, TElement* sender = nullptr);

    TAnalDevice Device;
    TPolygonList PolygonList;
    TAnalArea AnalArea;
};

// Strictly inside the outer ring and neither inside nor on a hole of 3 or
// more vertices.
bool LabelPointIsInside(const TAreaRings& rings, TDoubleCoord p);

// The search as geometry's label placer.
TDoubleCoord AreaLabelSearchPoint(const TAreaRings& rings);

// Places an area's reference point. Input: a TAreaElement (or any area
// kind: a polyline-area through its own ring, a multi-area in its largest
// part); Output := Input. An error on the way puts the point at the centre
// of the area's rectangle.
class TAreaPointPlacer : public TTool {
    KAVRA_CLASS(TAreaPointPlacer, TTool)
public:
    static void DescribeClass(TClassBuilder<TAreaPointPlacer>& b);
    void DoIt() override;
    // Set by the walker over many areas; the search does not use it.
    bool NotRectify() const { return m_notRectify; }
    void SetNotRectify(bool v) { m_notRectify = v; }
    // How the last area's point was found.
    const TLabelPoint& LastPoint() const { return m_last; }

private:
    TAreaLabelSearch& Search();
    std::unique_ptr<TAreaLabelSearch> m_search;
    bool m_notRectify = false;
    TLabelPoint m_last;
};

// Places the reference point of every area of a tree (each TAreaElement
// that is not a multi-area, the parts of a multi-area included), with the
// wait cursor on. An error ends the walk; the areas done keep their points.
class TMultiAreaPointPlacer : public TRecursor {
    KAVRA_CLASS(TMultiAreaPointPlacer, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TMultiAreaPointPlacer>& b);
    void DoIt() override;
    bool QProcessBefore(TElement* element) override;
    // Into every entity but a shape's vertices; a multi-area's parts are
    // entered.
    bool QGoInside(TElement* element) override;
    void Process(TElement* element) override;
    // The placer of the running walk (none between walks).
    TAreaPointPlacer* PointPlacer() const { return m_placer; }
    int ProcessAreaCount() const { return m_count; }

private:
    TAreaPointPlacer* m_placer = nullptr;
    int m_count = 0;
};

// Installs the search as geometry's label placer and registers the two
// tools.
void RegisterLabelPlacement();
