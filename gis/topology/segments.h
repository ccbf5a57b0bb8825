#pragma once
// Line joining works segment by segment ("abscissa" is the engine's word for
// a straight segment). The model here is what the joining phases run on:
// lines held as plain vertex arrays, segment views that name a line and the
// index of their first vertex and carry the marks the phases leave on them,
// and the ordered set of the segments of one joining step, grouped line by
// line. Everything works on TDoubleCoord values; no element is made per
// vertex or per segment.
#include "gis/geometry/doublecoord.h"

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

// The engine's plane routines (gis/geometry/planegeo.h) in the form the
// joining phases use them: on TDoubleCoord values.
namespace joingeo {

double Distance(TDoubleCoord a, TDoubleCoord b);
// Within the tolerance on both axes and by distance.
bool WithinTolerance(TDoubleCoord a, TDoubleCoord b, double tolerance);
// The boxes of two segments overlap, the second one widened by tolerance.
bool SegmentBoxesOverlap(
    TDoubleCoord a1, TDoubleCoord a2, TDoubleCoord b1, TDoubleCoord b2, double tolerance);
// Inside the segment's box or closer than 1e-4 to it.
bool InSegmentBox(TDoubleCoord p, TDoubleCoord a, TDoubleCoord b);
// The foot of the perpendicular from p onto the line through a and b, whether
// it lies on the segment (its box) and its distance from p.
TDoubleCoord FootOfPerpendicular(
    TDoubleCoord p, TDoubleCoord a, TDoubleCoord b, bool& onSegment, double& distance);
// Intersection of the lines through a1-a2 and b1-b2; false when parallel.
// onFirst/onSecond: the point lies within the segment's range, bounds
// included (touching at an end counts).
bool IntersectSegments(TDoubleCoord a1, TDoubleCoord a2, TDoubleCoord b1, TDoubleCoord b2, TDoubleCoord& x,
    bool& onFirst, bool& onSecond);
// The point maxDistance from a towards b (b itself when nearer), each
// coordinate rounded to a multiple of grid when grid is not 0.
TDoubleCoord PointTowards(TDoubleCoord a, TDoubleCoord b, double maxDistance, double grid);

}  // namespace joingeo

// A static index of boxes, packed by sort-tile-recursive: built once over
// numbered boxes, then asked for the numbers of every box that overlaps a
// rectangle (edges touching count).
class TBoxTree {
public:
    void Build(std::vector<std::pair<TDoubleRect, int>> items);
    bool Empty() const { return m_items.empty(); }
    template <class F> void Query(const TDoubleRect& r, F&& f) const
    {
        if (m_levels.empty()) return;
        Visit(int(m_levels.size()) - 1, 0, r, f);
    }

private:
    struct Node {
        TDoubleRect box;
        int first = 0;
        int count = 0;
    };
    static bool Overlap(const TDoubleRect& a, const TDoubleRect& b)
    {
        return a.MinX <= b.MaxX && a.MaxX >= b.MinX && a.MinY <= b.MaxY && a.MaxY >= b.MinY;
    }
    template <class F> void Visit(int level, int index, const TDoubleRect& r, F& f) const
    {
        const Node& n = m_levels[size_t(level)][size_t(index)];
        if (!Overlap(n.box, r)) return;
        for (int k = n.first; k < n.first + n.count; ++k) {
            if (level > 0) {
                Visit(level - 1, k, r, f);
            } else if (Overlap(m_items[size_t(k)].first, r)) {
                f(m_items[size_t(k)].second);
            }
        }
    }
    std::vector<std::pair<TDoubleRect, int>> m_items;
    std::vector<std::vector<Node>> m_levels;  // [0] over the boxes, each next one over the one below
};

// One line of a joining run: its vertices and what the run keeps of it.
struct TJoinLine {
    std::vector<TDoubleCoord> Coords;
    int No = -1;                   // the line's number ("Cislo"); -1 without one
    const void* Source = nullptr;  // the object register the line came from (identity only)
    void* Tag = nullptr;           // the caller's object behind the line
    bool Done = false;             // processed in this run
    bool Dead = false;             // replaced by its pieces and freed
    unsigned Visit = 0;            // scratch mark of the searches
    int Entry = -1;                // its place in the index of finished lines
    double Length() const;
    TDoubleRect Box() const;
};

// A segment of a line: vertex Index to Index + 1, with the joining marks.
struct TAbsc {
    TJoinLine* Line = nullptr;
    int Index = 0;
    TAbsc* NewAbscissa = nullptr;  // the existing segment that this one duplicates
    bool Swap = false;             // ... running the other way
    bool IsNewEnd = false;         // the first vertex is a cut point: a new line starts there
    bool IsNew = false;            // made by dividing another segment
    bool IsDeleted = false;        // duplicates an existing segment, not to be saved
    bool FixedBegin = false;       // the first vertex was moved onto another line
    bool FixedEnd = false;         // the second vertex was moved onto another line
    // Where the segment stands in its set: increasing with the position, kept
    // while segments are inserted before it (TAbscSet).
    double Seq = 0;
    // Scratch marks of the candidate index of the join rules.
    unsigned Indexed = 0;
    unsigned Hit = 0;

    TDoubleCoord P1() const { return Line->Coords[size_t(Index)]; }
    TDoubleCoord P2() const { return Line->Coords[size_t(Index) + 1]; }
    TDoubleCoord Vertex(bool begin) const { return begin ? P1() : P2(); }
    void SetVertex(bool begin, TDoubleCoord c) { Line->Coords[size_t(Index) + (begin ? 0 : 1)] = c; }
    bool Fixed(bool begin) const { return begin ? FixedBegin : FixedEnd; }
    void SetFixed(bool begin) { (begin ? FixedBegin : FixedEnd) = true; }
    int LineNo() const { return Line ? Line->No : -1; }

    bool IsFirst() const { return Index == 0; }
    bool IsLast() const { return Index >= int(Line->Coords.size()) - 2; }
    bool IsMargin() const { return IsFirst() || IsLast(); }
    double Length() const { return joingeo::Distance(P1(), P2()); }
    TDoubleRect Box() const;

    // Moves the begin (end) vertex to p when it lies within the snap distance.
    // Fixed marks are neither tested nor set.
    bool JoinToPoint(bool begin, TDoubleCoord p, double snap);
    // p := other's begin (otherBegin) or end vertex; true when this segment's
    // chosen vertex is not fixed and lies within the snap distance of p.
    bool IsJoinedPoint(bool begin, const TAbsc& other, bool otherBegin, double snap, double& distance,
        TDoubleCoord& p) const;
    // As IsJoinedPoint; on success the vertex moves onto p and is fixed.
    bool JoinToAbscPoint(bool begin, const TAbsc& other, bool otherBegin, double snap);
    // The chosen vertex's foot on other, when the vertex is not fixed, is
    // none of other's vertices, and the foot lies on other nearer than snap.
    bool IsJoinToAbsc(
        bool begin, const TAbsc& other, double snap, double& distance, TDoubleCoord& foot) const;
    // As IsJoinToAbsc; on success the vertex moves to the foot and is fixed.
    bool JoinToAbsc(bool begin, const TAbsc& other, double snap, TDoubleCoord& foot);
    // How other's begin (otherBegin) or end vertex lies to this segment: near
    // when its foot lies on the segment nearer than snap; dangerous when it is
    // nearer to an end of this segment than to the segment's line.
    void RelationToPoint(const TAbsc& other, bool otherBegin, double snap, bool& nearPoint, bool& danger,
        TDoubleCoord& p, TDoubleCoord& foot) const;
    // Exact vertex comparisons: begin-begin, end-end, begin-end, end-begin.
    void IdentTest(const TAbsc& other, bool& id11, bool& id22, bool& id12, bool& id21) const;
    bool IsIdenticalTo(const TAbsc& other) const;
    // The box widened by tolerance overlaps the rectangle (closed).
    bool IsOverRectangle(const TDoubleRect& r, double tolerance) const;
    // Deletes the first vertex from the line.
    void RemoveFromLine();
};

// The segments of one joining step: the first run is the line being joined,
// whole and in vertex order; each later run holds segments of one other line
// in increasing index order. Within a run the indexes follow the line's
// vertices as segments are inserted and deleted.
class TAbscSet {
public:
    TAbscSet() = default;
    TAbscSet(const TAbscSet&) = delete;
    TAbscSet& operator=(const TAbscSet&) = delete;

    int Count() const { return int(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    TAbsc& operator[](int i) { return *m_items[size_t(i)]; }
    const TAbsc& operator[](int i) const { return *m_items[size_t(i)]; }
    TAbsc* Get(int i) const { return m_items[size_t(i)]; }
    int PositionOf(const TAbsc* a) const;
    void Clear();

    // A new segment view (not yet listed).
    TAbsc* Make(TJoinLine* line, int index);
    void Append(TAbsc* a)
    {
        a->Seq = m_items.empty() ? 0.0 : m_items.back()->Seq + 1;
        m_items.push_back(a);
    }
    // The position of the listed segment whose Seq is seq (binary search).
    int PositionOfSeq(double seq) const;
    // One segment per segment of the line, in order.
    void AppendLine(TJoinLine* line);
    // Number of segments of the first run.
    int FirstRunCount() const;
    // Position of the last segment of the run holding position pos.
    int LastOfRun(int pos) const;

    // Inserts a vertex p after a's first vertex, so that a now ends at p; the
    // remainder is a new segment (index + 1, IsNew), not yet listed.
    TAbsc* CreateDividedWith(TAbsc& a, TDoubleCoord p);
    // At or beyond the end: appends. Otherwise inserts at pos and moves the
    // indexes of the following segments of a's line up by one.
    void InsertAbsc(int pos, TAbsc* a);
    // Deletes the first vertex of the segment at pos from its line, moves the
    // following segments of the run down by one and drops the segment.
    void DeleteAbsc(int pos);
    // entityEnd: the last of the set or the next belongs to another line;
    // physically: the last segment of its line; otherwise logically: the next
    // one is a cut point or deleted.
    void GiveEndProps(int pos, bool& entityEnd, bool& physically, bool& logically) const;
    bool PieceEndsAfter(int pos) const;
    bool ContainLine(const TJoinLine* line) const;
    // Some segment is new or deleted.
    bool IsChanged() const;

private:
    std::deque<TAbsc> m_pool;  // stable addresses: marks refer to each other
    std::vector<TAbsc*> m_items;
};
