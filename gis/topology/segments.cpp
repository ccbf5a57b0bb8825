/*
 * Supplies the geometry and bookkeeping that line joining runs on: plane routines on TDoubleCoord
 * values, a packed box tree for rectangle searches, and segment views with the ordered set that
 * lists them. A TAbsc holds no coordinates but reads and writes Line->Coords through Index, so
 * moving a vertex also moves the adjoining segment's end. Dividing a segment takes two calls:
 * CreateDividedWith puts the vertex into the line, then InsertAbsc lists the remainder and raises
 * the indexes behind it. The set owns its segments through a pool, but not the lines they point
 * to.
 */
#include "gis/topology/segments.h"

#include "gis/geometry/planegeo.h"

#include <algorithm>
#include <cmath>

namespace joingeo {

double Distance(TDoubleCoord a, TDoubleCoord b) { return GiveDistance(a.X, a.Y, b.X, b.Y); }

bool WithinTolerance(TDoubleCoord a, TDoubleCoord b, double tolerance)
{
    return PointsAreWithinTolerance(a.X, a.Y, b.X, b.Y, tolerance);
}

bool SegmentBoxesOverlap(TDoubleCoord a1, TDoubleCoord a2, TDoubleCoord b1, TDoubleCoord b2, double tolerance)
{
    // The :: is needed: inside joingeo the plain name finds the function being defined here, which
    // hides the global one taking doubles.
    return ::SegmentBoxesOverlap(a1.X, a1.Y, a2.X, a2.Y, b1.X, b1.Y, b2.X, b2.Y, tolerance);
}

bool InSegmentBox(TDoubleCoord p, TDoubleCoord a, TDoubleCoord b)
{
    return XYIsInSegmentBox(p.X, p.Y, a.X, a.Y, b.X, b.Y);
}

TDoubleCoord FootOfPerpendicular(
    TDoubleCoord p, TDoubleCoord a, TDoubleCoord b, bool& onSegment, double& distance)
{
    TDoubleCoord f;
    GiveFootOfPerpendicular(onSegment, f.X, f.Y, p.X, p.Y, a.X, a.Y, b.X, b.Y, distance);
    return f;
}

bool IntersectSegments(TDoubleCoord a1, TDoubleCoord a2, TDoubleCoord b1, TDoubleCoord b2, TDoubleCoord& x,
    bool& onFirst, bool& onSecond)
{
    bool parallel = false;
    ::IntersectSegments(
        x.X, x.Y, parallel, a1.X, a1.Y, a2.X, a2.Y, b1.X, b1.Y, b2.X, b2.Y, onFirst, onSecond);
    // Parallel lines give no single crossing, so both flags are cleared and a caller that tests
    // only the flags sees no hit.
    if (parallel) onFirst = onSecond = false;
    return !parallel;
}

TDoubleCoord PointTowards(TDoubleCoord a, TDoubleCoord b, double maxDistance, double grid)
{
    TDoubleCoord r;
    GivePointTowards(r.X, r.Y, a.X, a.Y, b.X, b.Y, maxDistance, grid);
    return r;
}

}  // namespace joingeo

using namespace joingeo;

// ---------------------------------------------------------------- TBoxTree

namespace {

constexpr size_t kBoxTreeFan = 16;

TDoubleRect Union(const TDoubleRect& a, const TDoubleRect& b)
{
    return {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::max(a.MaxX, b.MaxX),
        std::max(a.MaxY, b.MaxY)};
}

}  // namespace

// With 100 boxes there are 7 leaves, so 3 slices of up to 48 boxes: 48, 48 and 4. They pack into 3
// + 3 + 1 leaves, and one root covers the 7.
void TBoxTree::Build(std::vector<std::pair<TDoubleRect, int>> items)
{
    m_items = std::move(items);
    m_levels.clear();
    const size_t n = m_items.size();
    // Leaves m_levels empty, which Query tests before it looks for a root.
    if (n == 0) return;
    // Slices across x, each sorted along y and cut into leaves.
    const size_t leaves = (n + kBoxTreeFan - 1) / kBoxTreeFan;
    const size_t slices = size_t(std::ceil(std::sqrt(double(leaves))));
    const size_t perSlice = slices * kBoxTreeFan;
    // The sum of the bounds is twice the centre, which sorts in the same order without a division.
    auto centreX = [](const std::pair<TDoubleRect, int>& e) { return e.first.MinX + e.first.MaxX; };
    auto centreY = [](const std::pair<TDoubleRect, int>& e) { return e.first.MinY + e.first.MaxY; };
    std::sort(m_items.begin(), m_items.end(),
        [&](const auto& a, const auto& b) { return centreX(a) < centreX(b); });
    for (size_t s = 0; s < n; s += perSlice)
        std::sort(m_items.begin() + std::ptrdiff_t(s),
            m_items.begin() + std::ptrdiff_t(std::min(n, s + perSlice)),
            [&](const auto& a, const auto& b) { return centreY(a) < centreY(b); });
    std::vector<Node> level;
    // perSlice is a multiple of the fan, so no leaf spans two slices. The last leaf takes what is
    // left: with 100 boxes it starts at 96 and holds 4.
    for (size_t i = 0; i < n; i += kBoxTreeFan) {
        Node node {m_items[i].first, int(i), int(std::min(kBoxTreeFan, n - i))};
        for (size_t k = i + 1; k < i + size_t(node.count); ++k) node.box = Union(node.box, m_items[k].first);
        level.push_back(node);
    }
    m_levels.push_back(std::move(level));
    // Goes on until one node is left, because Query starts at node 0 of the top level. The
    // reference below must not be used after the push_back, which may move the levels.
    while (m_levels.back().size() > 1) {
        const std::vector<Node>& below = m_levels.back();
        std::vector<Node> up;
        for (size_t i = 0; i < below.size(); i += kBoxTreeFan) {
            Node node {below[i].box, int(i), int(std::min(kBoxTreeFan, below.size() - i))};
            for (size_t k = i + 1; k < i + size_t(node.count); ++k) node.box = Union(node.box, below[k].box);
            up.push_back(node);
        }
        m_levels.push_back(std::move(up));
    }
}

// ---------------------------------------------------------------- TJoinLine

double TJoinLine::Length() const
{
    double s = 0;
    for (size_t i = 1; i < Coords.size(); ++i) s += Distance(Coords[i - 1], Coords[i]);
    return s;
}

TDoubleRect TJoinLine::Box() const { return BoundsOf(Coords); }

// ---------------------------------------------------------------- TAbsc

TDoubleRect TAbsc::Box() const
{
    const TDoubleCoord a = P1(), b = P2();
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

bool TAbsc::JoinToPoint(bool begin, TDoubleCoord p, double snap)
{
    if (!WithinTolerance(Vertex(begin), p, snap)) return false;
    SetVertex(begin, p);
    return true;
}

bool TAbsc::IsJoinedPoint(
    bool begin, const TAbsc& other, bool otherBegin, double snap, double& distance, TDoubleCoord& p) const
{
    // Set before any test, so the caller gets other's vertex even on false; distance is written
    // only on success.
    p = other.Vertex(otherBegin);
    if (Fixed(begin)) return false;
    const TDoubleCoord v = Vertex(begin);
    if (!WithinTolerance(v, p, snap)) return false;
    distance = Distance(v, p);
    return true;
}

bool TAbsc::JoinToAbscPoint(bool begin, const TAbsc& other, bool otherBegin, double snap)
{
    double d;
    TDoubleCoord p;
    if (!IsJoinedPoint(begin, other, otherBegin, snap, d, p)) return false;
    SetVertex(begin, p);
    SetFixed(begin);
    return true;
}

bool TAbsc::IsJoinToAbsc(
    bool begin, const TAbsc& other, double snap, double& distance, TDoubleCoord& foot) const
{
    const TDoubleCoord a = P1(), b = P2(), c = other.P1(), d = other.P2();
    // A cheap rejection before the perpendicular is computed; on this path foot and distance stay
    // unwritten.
    if (!SegmentBoxesOverlap(a, b, c, d, snap)) return false;
    const TDoubleCoord v = Vertex(begin);
    if (Fixed(begin) || v == c || v == d) return false;
    bool on = false;
    foot = FootOfPerpendicular(v, c, d, on, distance);
    return on && distance < snap;
}

bool TAbsc::JoinToAbsc(bool begin, const TAbsc& other, double snap, TDoubleCoord& foot)
{
    double d;
    if (!IsJoinToAbsc(begin, other, snap, d, foot)) return false;
    SetVertex(begin, foot);
    SetFixed(begin);
    return true;
}

// The early returns leave p or foot unwritten, so both are to be read only when nearPoint is true.
void TAbsc::RelationToPoint(const TAbsc& other, bool otherBegin, double snap, bool& nearPoint, bool& danger,
    TDoubleCoord& p, TDoubleCoord& foot) const
{
    nearPoint = danger = false;
    bool id11, id22, id12, id21;
    IdentTest(other, id11, id22, id12, id21);
    if ((id11 && id22) || (id12 && id21)) return;
    // other's chosen vertex already is one of this segment's ends, so there is nothing to join.
    if (otherBegin && (id11 || id21)) return;
    if (!otherBegin && (id12 || id22)) return;
    // The following segment of the same line shares a vertex and would otherwise count as near by
    // nature; the test on the vertex before this segment covers the preceding side.
    if ((id11 || id22 || id12 || id21) && other.Line == Line && other.Index == Index + 1) return;
    p = other.Vertex(otherBegin);
    if (Index > 0 && Line->Coords[size_t(Index) - 1] == p) return;
    bool on = false;
    double d = 0;
    foot = FootOfPerpendicular(p, P1(), P2(), on, d);
    if (!on || !(d < snap)) return;
    nearPoint = true;
    // Compares d with the foot's distance to each end. For a segment from (0,0) to (10,0) and snap
    // 3, the point (1,2) has d = 2 and its foot 1 from the begin, so it is dangerous; (5,2) is
    // not.
    danger = d > Distance(foot, P1()) || d > Distance(foot, P2());
}

void TAbsc::IdentTest(const TAbsc& other, bool& id11, bool& id22, bool& id12, bool& id21) const
{
    const TDoubleCoord a = P1(), b = P2(), c = other.P1(), d = other.P2();
    id11 = a == c;
    id22 = b == d;
    id12 = a == d;
    id21 = b == c;
}

bool TAbsc::IsIdenticalTo(const TAbsc& other) const
{
    bool id11, id22, id12, id21;
    IdentTest(other, id11, id22, id12, id21);
    return (id11 && id22) || (id12 && id21);
}

bool TAbsc::IsOverRectangle(const TDoubleRect& r, double tolerance) const
{
    const TDoubleRect b = Box();
    return b.MinX - tolerance <= r.MaxX && b.MaxX + tolerance >= r.MinX && b.MinY - tolerance <= r.MaxY
        && b.MaxY + tolerance >= r.MinY;
}

// Index stays as it is, so later views of the line are one too high until DeleteAbsc lowers them.
void TAbsc::RemoveFromLine() { Line->Coords.erase(Line->Coords.begin() + Index); }

// ---------------------------------------------------------------- TAbscSet

int TAbscSet::PositionOf(const TAbsc* a) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == a) return int(i);
    return -1;
}

// Destroys the pooled segments too, so every pointer obtained from Make, including those kept in
// NewAbscissa, is invalid afterwards.
void TAbscSet::Clear()
{
    m_items.clear();
    m_pool.clear();
}

TAbsc* TAbscSet::Make(TJoinLine* line, int index)
{
    // Growing a deque at its end leaves the existing elements in place, so earlier segment
    // pointers stay valid.
    TAbsc& a = m_pool.emplace_back();
    a.Line = line;
    a.Index = index;
    return &a;
}

void TAbscSet::AppendLine(TJoinLine* line)
{
    // A line with fewer than two vertices adds nothing; three vertices give the indexes 0 and 1.
    for (int i = 0; i + 1 < int(line->Coords.size()); ++i) Append(Make(line, i));
}

int TAbscSet::FirstRunCount() const
{
    if (m_items.empty()) return 0;
    return LastOfRun(0) + 1;
}

int TAbscSet::LastOfRun(int pos) const
{
    const TJoinLine* line = m_items[size_t(pos)]->Line;
    int i = pos;
    while (i + 1 < Count() && m_items[size_t(i) + 1]->Line == line) ++i;
    return i;
}

// Dividing A-B of the line A, B, C at p gives A, p, B, C: a now covers A-p and the new segment
// p-B. The listed segment B-C keeps index 1 until InsertAbsc raises it to 2, so that call must
// follow before its vertices are read.
TAbsc* TAbscSet::CreateDividedWith(TAbsc& a, TDoubleCoord p)
{
    a.Line->Coords.insert(a.Line->Coords.begin() + a.Index + 1, p);
    TAbsc* n = Make(a.Line, a.Index + 1);
    n->IsNew = true;
    return n;
}

void TAbscSet::InsertAbsc(int pos, TAbsc* a)
{
    if (pos >= Count()) {
        Append(a);
        return;
    }
    if (pos < 0) pos = 0;
    // Between the neighbours' places; when no number lies between them any
    // more, every segment is numbered afresh by its position.
    const double next = m_items[size_t(pos)]->Seq;
    // Before the first segment the gap is taken as 2, so the new number is next - 1: ahead of 0
    // comes -1.
    const double prev = pos > 0 ? m_items[size_t(pos) - 1]->Seq : next - 2;
    const double mid = prev + (next - prev) / 2;
    m_items.insert(m_items.begin() + pos, a);
    // Between 3 and 4 the new number is 3.5. Repeated halving ends when the middle rounds to a
    // neighbour; renumbering then restores the strict order, but Seq values a caller has kept no
    // longer match.
    if (prev < mid && mid < next) {
        a->Seq = mid;
    } else {
        for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->Seq = double(i);
    }
    // Stops at the first segment of another line, so it relies on a line's segments standing
    // together.
    for (int i = pos + 1; i < Count() && m_items[size_t(i)]->Line == a->Line; ++i)
        ++m_items[size_t(i)]->Index;
}

// Relies on Seq increasing with position; gaps left by deletions do no harm. A number that is not
// listed gives the position of the next larger one, or Count().
int TAbscSet::PositionOfSeq(double seq) const
{
    const auto it = std::lower_bound(
        m_items.begin(), m_items.end(), seq, [](const TAbsc* a, double s) { return a->Seq < s; });
    return int(it - m_items.begin());
}

// In the line A, B, C, D, deleting segment 1 erases B: segment 0 now runs A-C, and the segment C-D
// drops from index 2 to 1. The dropped segment stays in the pool, so pointers to it hold until
// Clear.
void TAbscSet::DeleteAbsc(int pos)
{
    if (pos < 0 || pos >= Count()) return;
    TAbsc* a = m_items[size_t(pos)];
    a->RemoveFromLine();
    for (int i = pos + 1; i < Count() && m_items[size_t(i)]->Line == a->Line; ++i)
        --m_items[size_t(i)]->Index;
    m_items.erase(m_items.begin() + pos);
}

void TAbscSet::GiveEndProps(int pos, bool& entityEnd, bool& physically, bool& logically) const
{
    const TAbsc& a = *m_items[size_t(pos)];
    // Looks at the set, while IsLast looks at the line's vertices. The two can differ, since a
    // later run may hold only some of its line's segments.
    entityEnd = pos + 1 >= Count() || m_items[size_t(pos) + 1]->Line != a.Line;
    physically = a.IsLast();
    logically = false;
    // Only here is the next entry sure to exist and to belong to the same line.
    if (!entityEnd && !physically) {
        const TAbsc& next = *m_items[size_t(pos) + 1];
        logically = next.IsNewEnd || next.IsDeleted;
    }
}

bool TAbscSet::PieceEndsAfter(int pos) const
{
    bool e, p, l;
    GiveEndProps(pos, e, p, l);
    return e || p || l;
}

bool TAbscSet::ContainLine(const TJoinLine* line) const
{
    return std::any_of(m_items.begin(), m_items.end(), [line](const TAbsc* a) { return a->Line == line; });
}

// Reads just the marks of listed segments: a vertex that was only moved, or a segment dropped by
// DeleteAbsc, does not count as a change.
bool TAbscSet::IsChanged() const
{
    return std::any_of(
        m_items.begin(), m_items.end(), [](const TAbsc* a) { return a->IsNew || a->IsDeleted; });
}
