/*
 * Orders the line ends that meet at a point and walks from one to the next around the faces of a
 * line network. The free functions turn vertex spans into directions, angles and trapezoid sums,
 * and a branch feeds them its line's vertices as seen from its own end. AddLine files both branch
 * and line in the node, and that makes the node an owner of the line. A face walk depends on this:
 * it finds a line's other end among the line's owners, then steps to the neighbouring branch
 * there. File both ends and link the starting branch with SetNode before walking.
 */
#include "gis/topology/nodes.h"

#include "core/model/registry.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <numbers>
#include <unordered_set>

double BranchAngle(double dx, double dy)
{
    const double twoPi = 2 * std::numbers::pi;
    // Needed besides atan2, which gives π for a dx of negative zero with a dy of zero.
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx);
    // atan2 returns values from -π to π, so the lower half is lifted by a full turn: (0, -1) gives
    // -π/2 and comes out as 3π/2.
    if (a < 0) a += twoPi;
    // A direction a hair below east rounds up to 2π; it stays the last one.
    if (a >= twoPi) a = std::nextafter(twoPi, 0.0);
    return a;
}

namespace {

// 0 for the directions from east (inclusive) to west (exclusive), 1 for the
// rest; the zero vector counts as east.
int HalfPlane(TDoubleCoord v)
{
    if (v.Y > 0) return 0;
    if (v.Y == 0 && v.X >= 0) return 0;
    return 1;
}

}  // namespace

int CompareBranchDirections(TDoubleCoord a, TDoubleCoord b)
{
    const int ha = HalfPlane(a);
    const int hb = HalfPlane(b);
    // The cross product can order only vectors less than half a turn apart, so directions in
    // different halves are settled before it is used.
    if (ha != hb) return ha < hb ? -1 : 1;
    // Positive when b lies counter-clockwise of a: a = (1, 0) and b = (0, 1) give 1, so a comes
    // first. Opposite directions also give 0, but they lie in different halves and have been
    // decided above.
    const double cross = a.X * b.Y - a.Y * b.X;
    if (cross > 0) return -1;
    if (cross < 0) return 1;
    return 0;
}

TDoubleCoord BranchDirection(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const size_t n = coords.size();
    if (n < 2) return {};
    const TDoubleCoord start = fromBegin ? coords[0] : coords[n - 1];
    for (size_t k = 1; k < n; ++k) {
        const TDoubleCoord c = fromBegin ? coords[k] : coords[n - 1 - k];
        // The comparison is exact, without a tolerance. The difference is returned unscaled, which
        // is enough for the ordering because it looks at signs alone.
        if (c.X != start.X || c.Y != start.Y) return {c.X - start.X, c.Y - start.Y};
    }
    return {};
}

double BranchLineAngle(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const TDoubleCoord d = BranchDirection(coords, fromBegin);
    return BranchAngle(d.X, d.Y);
}

double BranchMeanAngle(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const size_t n = coords.size();
    // Also keeps the loop below in range: two vertices would make 2 segments and read a third
    // vertex.
    if (n <= 3) return BranchLineAngle(coords, fromBegin);
    const double twoPi = 2 * std::numbers::pi;
    auto at = [&](size_t k) { return fromBegin ? coords[k] : coords[n - 1 - k]; };
    // From four vertices on this is at most n - 1, so at(k + 1) stays inside the line: 4 vertices
    // give 3 segments, the last of which ends at vertex 3.
    const size_t segments = n / 2 + 1;
    double first = 0;
    bool haveFirst = false;
    double sum = 0;
    double length = 0;
    for (size_t k = 0; k < segments; ++k) {
        const TDoubleCoord p = at(k);
        const TDoubleCoord q = at(k + 1);
        const double len = std::hypot(q.X - p.X, q.Y - p.Y);
        // A segment without length has no direction; BranchAngle would call it east, and as the
        // first one it would set the reference for all the others.
        if (len == 0) continue;
        double a = BranchAngle(q.X - p.X, q.Y - p.Y);
        // The first real segment fixes the reference, and later angles are moved by a full turn to
        // lie within π of it. With a first angle of 0.01, one of 2π - 0.01 becomes -0.01, and at
        // equal lengths the mean is 0 instead of π.
        if (!haveFirst) {
            first = a;
            haveFirst = true;
        } else if (a - first > std::numbers::pi) {
            a -= twoPi;
        } else if (first - a > std::numbers::pi) {
            a += twoPi;
        }
        sum += a * len;
        length += len;
    }
    // The counted segments all sit at one place, but vertices further on may not; BranchLineAngle
    // searches the whole line for one.
    if (length == 0) return BranchLineAngle(coords, fromBegin);
    // The shifted angles can leave the range on either side: below 0 after a first angle near 0,
    // above 2π after one near 2π. fmod keeps the sign, so a negative mean still needs a turn
    // added, and a tiny negative one then rounds to 2π itself.
    double mean = std::fmod(sum / length, twoPi);
    if (mean < 0) mean += twoPi;
    if (mean >= twoPi) mean = std::nextafter(twoPi, 0.0);
    return mean;
}

double SubAreaValue(std::span<const TDoubleCoord> coords, bool fromBegin, TDoubleCoord origin)
{
    const size_t n = coords.size();
    if (n < 2) return 0;
    double sum = 0;
    if (fromBegin) {
        for (size_t k = 1; k < n; ++k) {
            const TDoubleCoord p = coords[k - 1];
            const TDoubleCoord q = coords[k];
            // Twice the signed area between the segment and the horizontal through origin. From
            // (0, 2) to (3, 2) with origin (0, 0) it is 3 · (2 + 2) = 12, halved at the end to 6.
            // Walking the segment the other way flips the sign of the first factor alone, so a
            // line walked out and back adds nothing.
            sum += (q.X - p.X) * ((q.Y - origin.Y) + (p.Y - origin.Y));
        }
    } else {
        // k is unsigned, so the loop has to end at 1; the segment from vertex 1 to vertex 0 is the
        // last one.
        for (size_t k = n - 1; k > 0; --k) {
            const TDoubleCoord p = coords[k];
            const TDoubleCoord q = coords[k - 1];
            sum += (q.X - p.X) * ((q.Y - origin.Y) + (p.Y - origin.Y));
        }
    }
    return sum / 2;
}

namespace {

const char* const kUnit = "Topology";

void Tell(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// Pending window messages are let through now and then during long walks.
void LetMessagesThrough(int step)
{
    // True when the low ten bits are zero, that is at steps 1024, 2048 and so on.
    if ((step & 1023) == 0) ProcessPendingMessages();
}

std::span<const TDoubleCoord> CoordsOf(TPolyElement* line)
{
    // No line gives an empty span, for which BranchDirection returns (0, 0) and SubAreaValue 0.
    return line ? line->CoordsView() : std::span<const TDoubleCoord>();
}

}  // namespace

// ---------------------------------------------------------------- TNodeBranch

KAVRA_IMPLEMENT(TNodeBranch, kUnit)

void TNodeBranch::DescribeClass(TClassBuilder<TNodeBranch>& b)
{
    b.readOnly("Angle", &TNodeBranch::Angle).never();
    b.readOnly("MAngle", &TNodeBranch::MAngle).never();
    b.prop("LineBegin", &TNodeBranch::LineBegin, &TNodeBranch::SetLineBegin);
    b.prop("Line", &TNodeBranch::Line, &TNodeBranch::SetLine);
    b.readOnly("X2", &TNodeBranch::X2).never();
    b.readOnly("Y2", &TNodeBranch::Y2).never();
    b.readOnly("RightArea", &TNodeBranch::RightArea).never();
    b.readOnly("LeftArea", &TNodeBranch::LeftArea).never();
    b.prop("NotRegularArea", &TNodeBranch::NotRegularArea, &TNodeBranch::SetNotRegularArea);
}

TDoubleCoord TNodeBranch::Direction() const { return BranchDirection(CoordsOf(m_line), m_lineBegin); }

double TNodeBranch::Angle() const { return m_line ? BranchLineAngle(m_line->CoordsView(), m_lineBegin) : 0; }

double TNodeBranch::MAngle() const { return m_line ? BranchMeanAngle(m_line->CoordsView(), m_lineBegin) : 0; }

double TNodeBranch::X2() const { return m_line ? m_line->GetOrientedCoord(1, m_lineBegin).X : 0; }

double TNodeBranch::Y2() const { return m_line ? m_line->GetOrientedCoord(1, m_lineBegin).Y : 0; }

void TNodeBranch::GiveLineSecondNodeBranch(TNode*& node, TNodeBranch*& branch)
{
    node = nullptr;
    branch = nullptr;
    if (!m_line) return;
    try {
        // Works from the line's owners and not from m_node, so it can be used to find the node
        // that SetNode is then given. For a closed line the node found is the one this branch
        // stands at, with its other branch.
        const int owners = m_line->GetOwnersCount();
        for (int i = 0; i < owners; ++i) {
            auto* n = dynamic_cast<TNode*>(m_line->GetOwnerEntity(i));
            if (!n) continue;
            TNodeBranch* b = n->GetBranchOfLine(m_line, !m_lineBegin);
            if (!b || b == this) continue;
            node = n;
            branch = b;
            return;
        }
    } catch (const std::exception&) {
        // Both are cleared again, so that a failure leaves no node without its branch.
        node = nullptr;
        branch = nullptr;
        Tell(QStringLiteral("TNodeBranch.GiveLineSecondNodeBranch: Chyba"));
    }
}

TNodeBranch* TNodeBranch::GetNextNodeBranchRight(TNode*& nextNode)
{
    TNodeBranch* far = nullptr;
    GiveLineSecondNodeBranch(nextNode, far);
    if (!nextNode || !far) {
        nextNode = nullptr;
        return nullptr;
    }
    // far points back along the line just walked. The next branch counter-clockwise from it is the
    // sharpest turn that keeps the face on the right; at a dead end that is far itself, and the
    // walk goes back along the same line.
    return nextNode->GetNextBranchLeft(far);
}

TGeometry* TNodeBranch::LeftArea()
{
    TNode* node = nullptr;
    TNodeBranch* far = nullptr;
    GiveLineSecondNodeBranch(node, far);
    // Seen from the other end the two sides of the line change places.
    return far ? far->RightArea() : nullptr;
}

// The face walk: from this branch along its line, at every node on to the
// next branch left of the line's end, until the walk is back here. The
// trapezoid sums of the lines in walking direction add up to the face's
// area with the sign of a clockwise ring. The walk fails (ok false) when a
// line has no other end, or when it meets a branch marked by an earlier
// walk or met before in this one (a walk that would never come back); no
// count of branches cuts it short.
void TNodeBranch::GiveRightAreaPropertyAndSet(
    double& areaValue, bool& ok, int& branchCount, bool setRegularity)
{
    ok = true;
    branchCount = 1;
    if (setRegularity) m_notRegularArea = true;
    // An unlinked branch ends here with ok true, a count of 1 and areaValue untouched, though its
    // mark may already be set.
    if (!m_line || !m_node) return;
    try {
        TNode* node = nullptr;
        TNodeBranch* b = GetNextNodeBranchRight(node);
        if (!b) return;
        const std::span<const TDoubleCoord> start = m_line->CoordsView();
        // One origin serves the whole walk. The sum of a single line depends on it and the choice
        // cancels out over the closed ring only when the lines share it.
        const TDoubleCoord origin = m_lineBegin ? start.front() : start.back();
        double sum = SubAreaValue(start, m_lineBegin, origin);
        std::unordered_set<const TNodeBranch*> met;
        if (!setRegularity) met.insert(this);
        bool marked = false;
        while (b != this) {
            if (setRegularity) {
                // The start has been marked above but is not tested here, since the loop ends on
                // reaching it.
                if (b->m_notRegularArea) {
                    marked = true;
                    break;
                }
                b->m_notRegularArea = true;
            } else if (!met.insert(b).second) {
                marked = true;
                break;
            }
            sum += SubAreaValue(CoordsOf(b->m_line), b->m_lineBegin, origin);
            b = b->GetNextNodeBranchRight(node);
            if (!b) {
                ok = false;
                break;
            }
            // The step from the start to the first b is not counted but the step that closes the
            // ring is, so a face of four branches gives 4.
            ++branchCount;
            LetMessagesThrough(branchCount);
        }
        // Also set after a failed walk, then with a partial sum: look at ok before using it.
        areaValue = sum;
        if (marked) ok = false;
    } catch (const std::exception&) {
        ok = false;
    }
}

// ---------------------------------------------------------------- TNode

KAVRA_IMPLEMENT(TNode, kUnit)

void TNode::DescribeClass(TClassBuilder<TNode>& b)
{
    b.readOnly("BranchCount", &TNode::BranchCount).never();
    b.prop("X", &TNode::NodeX, &TNode::SetNodeX);
    b.prop("Y", &TNode::NodeY, &TNode::SetNodeY);
}

TNode::~TNode() { delete m_coord; }

// A node read from a model file gets its place back through X and Y: the
// first of them makes the coordinate.
void TNode::SetNodeX(double v)
{
    if (!m_coord) m_coord = new T2DCoordinate(0, 0);
    m_coord->SetX(v);
}

void TNode::SetNodeY(double v)
{
    if (!m_coord) m_coord = new T2DCoordinate(0, 0);
    m_coord->SetY(v);
}

int TNode::BranchCount()
{
    // The branches are counted anew on each call, up to the first child of another kind. This
    // holds as long as branches are inserted ahead of the lines, as AddLine does.
    const int count = Count();
    int k = 0;
    while (k < count && dynamic_cast<TNodeBranch*>(Get(k))) ++k;
    return k;
}

TNodeBranch* TNode::Branch(int k) { return dynamic_cast<TNodeBranch*>(Get(k)); }

int TNode::BranchIndex(const TNodeBranch* b)
{
    if (!b) return -1;
    const int n = BranchCount();
    for (int k = 0; k < n; ++k)
        if (Get(k) == b) return k;
    return -1;
}

TNodeBranch* TNode::GetBranchOfLine(const TPolyElement* aLin, bool aBegin)
{
    const int n = BranchCount();
    for (int k = 0; k < n; ++k) {
        // The static cast rests on BranchCount having checked the type of the children before n.
        auto* b = static_cast<TNodeBranch*>(Get(k));
        if (b->Line() == aLin && b->LineBegin() == aBegin) return b;
    }
    return nullptr;
}

TNodeBranch* TNode::GetBranchOfLineSimp(const TPolyElement* aLin)
{
    const int n = BranchCount();
    for (int k = 0; k < n; ++k) {
        auto* b = static_cast<TNodeBranch*>(Get(k));
        // Either end will do; of a closed line, the branch that comes first in direction order is
        // returned.
        if (b->Line() == aLin) return b;
    }
    return nullptr;
}

TNodeBranch* TNode::AddLine(TPolyElement* aLin, bool aBegin)
{
    TNodeBranch* result = nullptr;
    try {
        if (!aLin) return nullptr;
        const TDoubleCoord p = aLin->GetOrientedCoord(0, aBegin);
        // Later lines neither move the node nor are compared with its place; the caller has to
        // pass ends that belong here.
        if (!m_coord) m_coord = new T2DCoordinate(p.X, p.Y);
        result = GetBranchOfLine(aLin, aBegin);
        if (result) return result;
        result = new TNodeBranch(aLin, aBegin);
        const TDoubleCoord dir = result->Direction();
        const int n = BranchCount();
        int pos = n;
        for (int k = 0; k < n; ++k) {
            // Strictly greater, so a branch goes behind those of equal direction. With branches to
            // the north and west filed, one to the east stops at k = 0 and goes in front. The
            // place is found once, here; changing the line's vertices later does not sort again.
            if (CompareBranchDirections(Branch(k)->Direction(), dir) > 0) {
                pos = k;
                break;
            }
        }
        InsertElement(pos, result);
        // The second end of a closed line finds the line already among the children.
        if (IndexOf(aLin) < 0) AddAndUpdateRect(aLin);
    } catch (const std::exception&) {
        Tell(QStringLiteral("Error: TNode.AddLine"));
    }
    return result;
}

TNodeBranch* TNode::GetNextBranchLeft(TNodeBranch* aBranch)
{
    const int k = BranchIndex(aBranch);
    if (k < 0) return nullptr;
    const int n = BranchCount();
    // Past the last branch comes the first, so a lone branch is its own neighbour.
    return Branch(k + 1 == n ? 0 : k + 1);
}

TNodeBranch* TNode::GetNextBranchRight(TNodeBranch* aBranch)
{
    const int k = BranchIndex(aBranch);
    if (k < 0) return nullptr;
    const int n = BranchCount();
    return Branch(k == 0 ? n - 1 : k - 1);
}

bool TNode::IsHitByXY(double x, double y, double tolerance)
{
    // A distance equal to the tolerance is a miss, so a tolerance of 0 hits nothing. The sign of
    // the tolerance is ignored.
    return std::hypot(x - NodeX(), y - NodeY()) < std::abs(tolerance);
}

bool TNode::IsHit(TCoordinate* coordEl, double tolerance)
{
    return coordEl && IsHitByXY(coordEl->GetX(), coordEl->GetY(), tolerance);
}

void TNode::RemoveElement(TElement* element)
{
    // A line that leaves the node takes its branches here with it, so that
    // no branch is left holding a line that may be gone. (A line on its way
    // out is no longer known as a polyline: compare the objects.)
    if (element && !dynamic_cast<TNodeBranch*>(element)) {
        // Counts down, so that freeing a child does not shift those still to be looked at. A
        // closed line can have two branches to free here.
        for (int k = BranchCount() - 1; k >= 0; --k)
            if (static_cast<TElement*>(Branch(k)->Line()) == element) FreeElementIndex(k);
    }
    TRectEntity::RemoveElement(element);
}

void GetNodeAndBranchOfLine(TPolyElement* line, bool aBegin, TNode*& node, TNodeBranch*& branch)
{
    node = nullptr;
    branch = nullptr;
    if (!line) return;
    const int owners = line->GetOwnersCount();
    for (int i = 0; i < owners; ++i) {
        auto* n = dynamic_cast<TNode*>(line->GetOwnerEntity(i));
        if (!n) continue;
        if (TNodeBranch* b = n->GetBranchOfLine(line, aBegin)) {
            node = n;
            branch = b;
            return;
        }
    }
}

// ---------------------------------------------------------------- TSingularity

KAVRA_IMPLEMENT(TSingularity, kUnit)

void TSingularity::DescribeClass(TClassBuilder<TSingularity>& b)
{
    b.prop("CoordIndex", &TSingularity::CoordIndex, &TSingularity::SetCoordIndex);
    // X and Y are stored values of their own; neither the index nor a division of the line updates
    // them.
    b.prop("X", &TSingularity::SX, &TSingularity::SetSX);
    b.prop("Y", &TSingularity::SY, &TSingularity::SetSY);
    b.prop("Line", &TSingularity::Line, &TSingularity::SetLine);
    b.prop("Angle", &TSingularity::SAngle, &TSingularity::SetSAngle);
}

void TSingularity::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    // The base class has the first say. handled stays false after a division has been dealt with
    // here.
    TRectEntity::HandleMessage(message, handled);
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message);
}

void TSingularity::on_tm_DivideGeometry(TKavraMessage* message)
{
    // Divisions of other lines are ignored; their vertex counts would spoil the index.
    if (!m_line || message->Sender() != m_line) return;
    auto* piece = dynamic_cast<TPolyElement*>(message->Data());
    if (!piece) return;
    const int last = piece->CoordsCount() - 1;
    // The piece holds the front of the divided line and ends at the cut vertex. For a cut at
    // vertex 3, last is 3: index 2 moves to the piece unchanged, index 5 stays on the old line as
    // 2, and the cut vertex itself stays there as 0.
    if (m_coordIndex < last) {
        // The vertex went with the new piece. The divided line lives on:
        // the singularity only lets go of it.
        TPolyElement* old = m_line;
        m_line = nullptr;
        RemoveElement(old);
        m_line = piece;
        if (IndexOf(piece) < 0) AddElement(piece);
    } else {
        m_coordIndex -= last;
    }
}

void TSingularity::RemoveElement(TElement* element)
{
    // Compares addresses alone, so it also works for a line that is being destroyed, and leaves no
    // pointer to it behind.
    if (element && element == m_line) m_line = nullptr;
    TRectEntity::RemoveElement(element);
}

void RegisterNodeClasses()
{
    RegisterKavraClass<TNode>();
    RegisterKavraClass<TNodeBranch>();
    RegisterKavraClass<TSingularity>();
}
