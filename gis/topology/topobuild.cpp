/*
 * Turns lines into nodes, branches and faces in two ways. TLineNetwork works on plain arrays: it
 * gathers line ends into nodes, sorts the branches round a node by direction, can peel off dead
 * ends, then walks the faces and matches holes to the faces around them. The second way works on
 * entities in quadtree leaves: line ends are filed into a cell's nodes, nodes are linked through
 * their lines, and areas are walked from linked branches. Walker classes carry the cell functions
 * over the leaves. The order matters in both: areas can be walked after nodes are filed and
 * linked.
 */
#include "gis/topology/topobuild.h"

#include "gis/topology/areabuild.h"
#include "gis/topology/nodes.h"

#include "core/model/registry.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/spacecell.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {

const char* const kUnit = "Topology";

void Tell(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// Key of one square of the grid BuildNodes searches; the square is as wide as the node tolerance.
struct TCellKey {
    std::int64_t I;
    std::int64_t J;
    bool operator==(const TCellKey&) const = default;
};

struct TCellKeyHash {
    size_t operator()(const TCellKey& k) const
    {
        const std::uint64_t a = static_cast<std::uint64_t>(k.I) * 0x9E3779B97F4A7C15ull;
        const std::uint64_t b = static_cast<std::uint64_t>(k.J) * 0xC2B2AE3D27D4EB4Full;
        return static_cast<size_t>(a ^ (b >> 17) ^ (b << 13));
    }
};

// The line must have at least one vertex, since front() and back() are undefined on an empty span.
// BuildNodes asks after it has skipped the branches without a direction.
TDoubleCoord EndCoord(std::span<const TDoubleCoord> coords, bool begin)
{
    return begin ? coords.front() : coords.back();
}

// The first vertex sets the rectangle outright, so whatever r held before does not count; later
// vertices widen it.
void Extend(TDoubleRect& r, TDoubleCoord c, bool& first)
{
    if (first) {
        r = {c.X, c.Y, c.X, c.Y};
        first = false;
        return;
    }
    Include(r, c);
}

// Shared edges count as inside, so a hole reaching the border of the outer rectangle is still
// considered.
bool RectInside(const TDoubleRect& inner, const TDoubleRect& outer)
{
    return inner.MinX >= outer.MinX && inner.MinY >= outer.MinY && inner.MaxX <= outer.MaxX
        && inner.MaxY <= outer.MaxY;
}

}  // namespace

// The network keeps a view of the vertices, not a copy, so the caller's array must stay alive and
// unmoved as long as the network is used. A line with a NaN or infinite coordinate is stored as
// empty instead of being refused, which keeps the returned indexes in step with the order of the
// calls.
int TLineNetwork::AddLine(std::span<const TDoubleCoord> coords)
{
    const bool finite = std::all_of(coords.begin(), coords.end(),
        [](const TDoubleCoord& c) { return std::isfinite(c.X) && std::isfinite(c.Y); });
    m_lines.push_back(finite ? coords : std::span<const TDoubleCoord>());
    m_removed.push_back(0);
    return static_cast<int>(m_lines.size()) - 1;
}

// Gathers line ends into nodes, discarding nodes made earlier. A node stays at the coordinate of
// its first end and is not averaged, so closeness does not chain: with tolerance 1, ends at X 0,
// 0.8 and 1.6 on one level give node 0 for the first two and a new node for the third. The
// tolerance must be above zero, as it is the divisor for the grid.
void TLineNetwork::BuildNodes(double tolerance)
{
    const int branches = 2 * LineCount();
    m_nodeCoord.clear();
    m_filedNode.assign(branches, -1);
    std::vector<int> nextInCell;
    std::unordered_map<TCellKey, int, TCellKeyHash> cells;
    cells.reserve(branches);
    // Cells far beyond any map share the outermost index instead of
    // overflowing it.
    auto index = [tolerance](double v) {
        // A double outside the 64-bit range has no defined conversion, hence the clamp before the
        // cast. The limit also leaves room for the steps of one cell added during the search.
        return static_cast<std::int64_t>(std::clamp(std::floor(v / tolerance), -4e18, 4e18));
    };
    auto cellOf = [&index](TDoubleCoord c) { return TCellKey {index(c.X), index(c.Y)}; };
    for (int b = 0; b < branches; ++b) {
        const auto coords = m_lines[LineOf(b)];
        const TDoubleCoord dir = BranchDirection(coords, IsBegin(b));
        // Without a direction the branch could not be sorted round a node, so it stays at -1 and
        // belongs to none.
        if (dir.X == 0 && dir.Y == 0) continue;
        const TDoubleCoord p = EndCoord(coords, IsBegin(b));
        const TCellKey key = cellOf(p);
        int found = -1;
        // Two coordinates closer than the tolerance lie at most one cell apart on each axis, so
        // the three by three block holds every node that can match.
        for (std::int64_t di = -1; di <= 1; ++di) {
            for (std::int64_t dj = -1; dj <= 1; ++dj) {
                auto it = cells.find(TCellKey {key.I + di, key.J + dj});
                if (it == cells.end()) continue;
                for (int n = it->second; n >= 0; n = nextInCell[n]) {
                    const TDoubleCoord c = m_nodeCoord[n];
                    // Closeness is tested per axis and strictly. When several nodes match, the
                    // lowest index wins, so the result does not depend on the order of the cells
                    // or of their chains.
                    if (std::abs(c.X - p.X) < tolerance && std::abs(c.Y - p.Y) < tolerance
                        && (found < 0 || n < found))
                        found = n;
                }
            }
        }
        if (found < 0) {
            found = AddNode(p);
            auto [it, inserted] = cells.try_emplace(key, found);
            // The nodes of a cell form a linked list by index. One entry is pushed for each new
            // node, so nextInCell[n] always speaks of node n; the new node becomes the head and
            // points at the former one.
            nextInCell.push_back(inserted ? -1 : it->second);
            it->second = found;
        }
        m_filedNode[b] = found;
    }
    OrderBranches();
}

// Adds a node without looking for a close one; together with FileBranch this lets a caller set the
// nodes itself instead of using BuildNodes. OrderBranches must follow.
int TLineNetwork::AddNode(TDoubleCoord coord)
{
    m_nodeCoord.push_back(coord);
    return NodeCount() - 1;
}

// Notes the node of one branch for the next OrderBranches; the sorted tables do not change until
// then. The array grows with the lines added meanwhile, and entries already filed keep their
// value. A branch without a direction is ignored.
void TLineNetwork::FileBranch(int branch, int node)
{
    if (m_filedNode.size() != m_lines.size() * 2) m_filedNode.resize(m_lines.size() * 2, -1);
    const TDoubleCoord dir = BranchDirection(m_lines[LineOf(branch)], IsBegin(branch));
    if (dir.X == 0 && dir.Y == 0) return;
    m_filedNode[branch] = node;
}

// Makes the filed branches the current order and uses them up: the filing array is emptied, so a
// second call without new filing would leave the nodes without branches. Faces go too, because
// they were walked in the old order.
void TLineNetwork::OrderBranches()
{
    m_filedNode.resize(m_lines.size() * 2, -1);
    SortNodes(m_filedNode);
    m_filedNode.clear();
    m_faces.clear();
    m_faceBranches.clear();
    m_rightFace.assign(m_branchNode.size(), -1);
}

// Packs the branches of all nodes into one array, with m_nodeStart[n] to m_nodeStart[n + 1] as the
// slots of node n. For branches filed at nodes 0, 1, 0 and -1 the counts become 0, 2, 1 and their
// running sums 0, 2, 3: node 0 holds branches 0 and 2, node 1 holds branch 1, and the unfiled one
// appears nowhere.
void TLineNetwork::SortNodes(const std::vector<int>& branchNode)
{
    const int nodes = NodeCount();
    const int branches = static_cast<int>(branchNode.size());
    m_nodeStart.assign(nodes + 1, 0);
    for (int b = 0; b < branches; ++b)
        if (branchNode[b] >= 0) ++m_nodeStart[branchNode[b] + 1];
    for (int n = 0; n < nodes; ++n) m_nodeStart[n + 1] += m_nodeStart[n];
    m_nodeBranches.assign(m_nodeStart[nodes], -1);
    std::vector<int> fill(m_nodeStart.begin(), m_nodeStart.end() - 1);
    for (int b = 0; b < branches; ++b)
        if (branchNode[b] >= 0) m_nodeBranches[fill[branchNode[b]]++] = b;

    std::vector<TDoubleCoord> dir(branches);
    for (int b = 0; b < branches; ++b)
        if (branchNode[b] >= 0) dir[b] = BranchDirection(m_lines[LineOf(b)], IsBegin(b));
    for (int n = 0; n < nodes; ++n) {
        auto first = m_nodeBranches.begin() + m_nodeStart[n];
        auto last = m_nodeBranches.begin() + m_nodeStart[n + 1];
        // A stable sort keeps branches of equal direction in index order, so the same input gives
        // the same faces.
        if (last - first > 1)
            std::stable_sort(
                first, last, [&dir](int a, int b) { return CompareBranchDirections(dir[a], dir[b]) < 0; });
    }
    m_branchNode = branchNode;
    // The reverse table: the slot of a branch, so its neighbours round the node are found without
    // a search.
    m_branchPos.assign(branches, -1);
    for (int n = 0; n < nodes; ++n)
        for (int k = m_nodeStart[n]; k < m_nodeStart[n + 1]; ++k) m_branchPos[m_nodeBranches[k]] = k;
}

// The neighbour one slot up, wrapping from the node's last slot to its first. The sole branch of a
// node is its own neighbour, which lets a walk turn back at a dead end; -1 means the branch is at
// no node.
int TLineNetwork::NextBranchLeft(int branch) const
{
    const int n = m_branchNode[branch];
    if (n < 0) return -1;
    int k = m_branchPos[branch] + 1;
    if (k == m_nodeStart[n + 1]) k = m_nodeStart[n];
    return m_nodeBranches[k];
}

// The neighbour one slot down. With slots 4 to 6, the branch in slot 4 moves k to 7 and gets the
// one in slot 6.
int TLineNetwork::NextBranchRight(int branch) const
{
    const int n = m_branchNode[branch];
    if (n < 0) return -1;
    int k = m_branchPos[branch];
    if (k == m_nodeStart[n]) k = m_nodeStart[n + 1];
    return m_nodeBranches[k - 1];
}

// Peels off dead ends until no node has a single branch. With a chain A-B-C hanging on a ring at
// C, A goes first, which leaves B with one branch; then B-C goes, and C drops from three branches
// to two and stays. A line closed on one node counts twice there and is kept, as is a line linking
// two rings. Call it before TraceFaces, which walks the order rebuilt here.
int TLineNetwork::RemoveDanglingLines()
{
    const int nodes = NodeCount();
    std::vector<int> degree(nodes);
    std::vector<int> queue;
    for (int n = 0; n < nodes; ++n) {
        degree[n] = NodeBranchCount(n);
        if (degree[n] == 1) queue.push_back(n);
    }
    // Removals are marked in this copy while the slot tables stay as they were, so the loops over
    // slots remain valid until SortNodes rebuilds everything at the end.
    std::vector<int> branchNode = m_branchNode;
    int removed = 0;
    while (!queue.empty()) {
        const int n = queue.back();
        queue.pop_back();
        // A node may have lost its last branch while it waited: a lone line queues both its ends,
        // and handling one brings the other to zero.
        if (degree[n] != 1) continue;
        int b = -1;
        for (int k = m_nodeStart[n]; k < m_nodeStart[n + 1]; ++k)
            if (branchNode[m_nodeBranches[k]] >= 0) b = m_nodeBranches[k];
        if (b < 0) continue;
        const int far = FarBranch(b);
        m_removed[LineOf(b)] = 1;
        ++removed;
        branchNode[b] = -1;
        degree[n] = 0;
        const int farNode = branchNode[far];
        if (farNode >= 0) {
            branchNode[far] = -1;
            if (--degree[farNode] == 1) queue.push_back(farNode);
        }
    }
    if (removed > 0) SortNodes(branchNode);
    return removed;
}

void TLineNetwork::FindComponents()
{
    const int nodes = NodeCount();
    std::vector<int> parent(nodes);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](int n) {
        while (parent[n] != n) {
            // Halves the path while climbing, which keeps later searches short.
            parent[n] = parent[parent[n]];
            n = parent[n];
        }
        return n;
    };
    for (int line = 0; line < LineCount(); ++line) {
        const int a = m_branchNode[BranchOf(line, true)];
        const int b = m_branchNode[BranchOf(line, false)];
        if (a < 0 || b < 0) continue;
        const int ra = root(a);
        const int rb = root(b);
        if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
    m_nodeComponent.resize(nodes);
    for (int n = 0; n < nodes; ++n) m_nodeComponent[n] = root(n);
}

// Sums the area of the walk that starts at this branch without storing a face. One origin must
// serve the whole walk, as the partial areas add up only against the same point.
double TLineNetwork::WalkArea(int branch, TDoubleCoord origin) const
{
    if (!HasBranch(branch)) return 0;
    double sum = 0;
    int b = branch;
    do {
        sum += SubAreaValue(m_lines[LineOf(b)], IsBegin(b), origin);
        b = NextFaceBranch(b);
    } while (b != branch);
    return sum;
}

// Walks the branches into closed faces and records for each branch the face it borders. The sign
// of the area tells the kind: EnclosingFaces takes positive faces as possible surroundings and
// negative ones as holes. Earlier faces are replaced.
void TLineNetwork::TraceFaces(double minArea)
{
    FindComponents();
    const int branches = 2 * LineCount();
    m_faces.clear();
    m_faceBranches.clear();
    m_rightFace.assign(branches, -1);
    std::vector<char> walked(branches, 0);
    for (int start = 0; start < branches; ++start) {
        if (walked[start] || !HasBranch(start)) continue;
        TFace face;
        face.FirstBranch = static_cast<int>(m_faceBranches.size());
        face.Component = m_nodeComponent[NodeOf(start)];
        const TDoubleCoord origin = NodeCoord(NodeOf(start));
        bool firstCoord = true;
        double sum = 0;
        // Every branch has exactly one successor and one predecessor, so
        // the walk comes back to its start before it runs out of branches.
        int b = start;
        do {
            walked[b] = 1;
            m_faceBranches.push_back(b);
            const auto coords = m_lines[LineOf(b)];
            sum += SubAreaValue(coords, IsBegin(b), origin);
            for (const TDoubleCoord& c : coords) Extend(face.Rect, c, firstCoord);
            b = NextFaceBranch(b);
        } while (b != start);
        face.BranchCount = static_cast<int>(m_faceBranches.size()) - face.FirstBranch;
        face.Area = sum;
        // A walk that encloses next to nothing, such as out and back along a single line, makes no
        // face. Its branches are cut from the shared array again, so that the ranges of kept faces
        // stay contiguous; they keep -1 as their face and, being marked as walked, do not start
        // another walk.
        if (std::abs(sum) <= minArea) {
            m_faceBranches.resize(face.FirstBranch);
            continue;
        }
        const int index = static_cast<int>(m_faces.size());
        for (int k : FaceBranches(face)) m_rightFace[k] = index;
        m_faces.push_back(face);
    }
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. A line the face
// passes on both sides is counted twice and cancels out.
bool TLineNetwork::FaceContains(const TFace& f, TDoubleCoord p) const
{
    if (p.X < f.Rect.MinX || p.X > f.Rect.MaxX || p.Y < f.Rect.MinY || p.Y > f.Rect.MaxY) return false;
    bool inside = false;
    for (int b : FaceBranches(f)) {
        const auto coords = m_lines[LineOf(b)];
        for (size_t k = 1; k < coords.size(); ++k) {
            const TDoubleCoord a = coords[k - 1];
            const TDoubleCoord c = coords[k];
            // An end level with p counts as below, so a ray through a vertex is not counted twice.
            // For p (1, 1) and the triangle (0, 0), (4, 1), (0, 2), the first edge is skipped, the
            // second crosses at X 4 and the third at X 0, left of p: one crossing, inside. Level
            // edges are skipped as well, so the division below never has a zero divisor.
            if ((a.Y > p.Y) == (c.Y > p.Y)) continue;
            const double x = a.X + (p.Y - a.Y) * (c.X - a.X) / (c.Y - a.Y);
            if (x > p.X) inside = !inside;
        }
    }
    return inside;
}

// Gives for each hole the smallest face of another part that surrounds it, or -1 if there is none;
// faces that are not holes get -1 too. A hole of area -30 lying within faces of 100 and 400 gets
// the one of 100.
std::vector<int> TLineNetwork::EnclosingFaces() const
{
    const int faces = static_cast<int>(m_faces.size());
    std::vector<int> result(faces, -1);
    // Faces that cannot surround anything keep an inverted rectangle instead of being left out, so
    // a position in the grid's input is also the face's index.
    std::vector<TDoubleRect> rects(faces, TDoubleRect {1, 1, 0, 0});
    for (int f = 0; f < faces; ++f)
        if (m_faces[f].Area > 0) rects[f] = m_faces[f].Rect;
    const TRectGrid grid(rects);
    std::vector<int> candidates;
    for (int h = 0; h < faces; ++h) {
        const TFace& hole = m_faces[h];
        if (hole.Area >= 0) continue;
        // The hole's part touches no other part, so any of its vertices is
        // strictly inside or outside a face of another part.
        const TDoubleCoord p = NodeCoord(NodeOf(m_faceBranches[hole.FirstBranch]));
        grid.At(p, candidates);
        int best = -1;
        for (int f : candidates) {
            const TFace& face = m_faces[f];
            // A face of the hole's own part is not its surroundings, and neither is one no larger
            // than the hole. Comparing with the negated area also drops other holes, whose area is
            // below zero.
            if (face.Component == hole.Component || face.Area <= -hole.Area) continue;
            if (best >= 0 && face.Area >= m_faces[best].Area) continue;
            // The rectangle test is cheap and comes first; FaceContains visits every edge of the
            // face.
            if (!RectInside(hole.Rect, face.Rect) || !FaceContains(face, p)) continue;
            best = f;
        }
        result[h] = best;
    }
    return result;
}

// Joins two lines that meet at a node, keeping the direction of the first and turning the second
// if needed. The shared vertex is taken from the first line, hence one vertex less than the sum.
// If N is the node, first N, A and second N, B, C give C, B, N, A. A line of fewer than two
// vertices or a result over the limit gives nothing; a limit of zero or less means none.
std::optional<std::vector<TDoubleCoord>> JoinAtNode(std::span<const TDoubleCoord> first, bool firstBegins,
    std::span<const TDoubleCoord> second, bool secondBegins, int maxCoordsCount)
{
    if (first.size() < 2 || second.size() < 2) return std::nullopt;
    const size_t count = first.size() + second.size() - 1;
    if (maxCoordsCount > 0 && count > static_cast<size_t>(maxCoordsCount)) return std::nullopt;
    std::vector<TDoubleCoord> joined;
    joined.reserve(count);
    // second's vertices counted from the node, without the one at the node
    auto fromNode = [&](size_t k) { return secondBegins ? second[k] : second[second.size() - 1 - k]; };
    if (firstBegins) {
        for (size_t k = second.size() - 1; k >= 1; --k) joined.push_back(fromNode(k));
        joined.insert(joined.end(), first.begin(), first.end());
    } else {
        joined.assign(first.begin(), first.end());
        for (size_t k = 1; k < second.size(); ++k) joined.push_back(fromNode(k));
    }
    return joined;
}

// ---------------------------------------------------------------- TNodeConector

KAVRA_IMPLEMENT(TNodeConector, kUnit)

void TNodeConector::DescribeClass(TClassBuilder<TNodeConector>& b)
{
    b.prop(
        "JoinDifferentLines", [](TNodeConector* t) { return t->JoinDifferentLines; },
        [](TNodeConector* t, bool v) { t->JoinDifferentLines = v; });
    b.prop(
        "DeletePseudoNode", [](TNodeConector* t) { return t->DeletePseudoNode; },
        [](TNodeConector* t, bool v) { t->DeletePseudoNode = v; });
    b.prop(
        "MaxCoordsCount", [](TNodeConector* t) { return t->MaxCoordsCount; },
        [](TNodeConector* t, qint32 v) { t->MaxCoordsCount = v; });
}

// Either merges the two lines of a node and removes it, or links its branches with the nodes at
// the other ends of their lines. The output is the node, or null once it is deleted; the input
// then points at a deleted object and must be set anew before the next run.
void TNodeConector::DoIt()
{
    auto* node = dynamic_cast<TNode*>(Input());
    SetOutput(node);
    if (!node) return;
    try {
        if (DeletePseudoNode && node->BranchCount() == 2 && MergePseudoNode(node)) {
            SetOutput(nullptr);
            delete node;
            return;
        }
        const int n = node->BranchCount();
        for (int k = 0; k < n; ++k) {
            TNodeBranch* b = node->Branch(k);
            // Already linked, perhaps when the node at the other end was handled, since a link is
            // set from both sides at once.
            if (b->Node()) continue;
            TNode* far = nullptr;
            TNodeBranch* farBranch = nullptr;
            b->GiveLineSecondNodeBranch(far, farBranch);
            if (!far) continue;
            b->SetNode(far);
            farBranch->SetNode(node);
        }
    } catch (const std::exception&) {
        Tell(QStringLiteral("TNodeConector.Process: Chyba"));
    }
}

// Joins the second line of a two-branch node onto the first and deletes the second; the caller
// deletes the node. The refusals come before the first line is changed, so false from them leaves
// both lines as they were. Lines with different Druh values are joined only under
// JoinDifferentLines.
bool TNodeConector::MergePseudoNode(TNode* node)
{
    TNodeBranch* b1 = node->Branch(0);
    TNodeBranch* b2 = node->Branch(1);
    TPolyElement* l1 = b1 ? b1->Line() : nullptr;
    TPolyElement* l2 = b2 ? b2->Line() : nullptr;
    // One line with both ends here is a closed loop; joining it to itself makes no sense.
    if (!l1 || !l2 || l1 == l2) return false;
    if (MaxCoordsCount > 0 && l1->CoordsCount() + l2->CoordsCount() - 1 > MaxCoordsCount) return false;
    TNode* n1 = nullptr;
    TNodeBranch* f1 = nullptr;
    // The far nodes are looked up now, since the second one is reached through the line that is
    // deleted below.
    b1->GiveLineSecondNodeBranch(n1, f1);
    TNode* n2 = nullptr;
    TNodeBranch* b3 = nullptr;
    b2->GiveLineSecondNodeBranch(n2, b3);
    if (b3 == b1) return false;
    if (!JoinDifferentLines
        && l1->GetPropertyIntByName(QStringLiteral("Druh"))
            != l2->GetPropertyIntByName(QStringLiteral("Druh")))
        return false;
    const bool l1Begins = b1->LineBegin();
    try {
        std::optional<std::vector<TDoubleCoord>> joined
            = JoinAtNode(l1->CoordsView(), l1Begins, l2->CoordsView(), b2->LineBegin(), MaxCoordsCount);
        if (!joined) return false;
        l1->SetCoords(std::move(*joined));
    } catch (const std::exception& e) {
        Tell(QStringLiteral("Chyba při spojování v pseudouzlu linie č.")
            + l1->GetPropertyStringByName(QStringLiteral("Cislo")) + QStringLiteral(": ") + ExceptionText(e));
        return false;
    }
    l1->RecalculateRect();
    l1->CalculateLabelProps();
    // The second line goes; the nodes that hold it let go of its branches.
    delete l2;
    // The first line keeps its direction, so the end it had at the removed node is the end that
    // now reaches n2. If it began here, the joined line begins at n2, and the same flag files it
    // there.
    if (n2) {
        if (TNodeBranch* nb = n2->AddLine(l1, l1Begins)) nb->SetNode(n1);
    }
    // The far end of the first line now looks at the node past the join
    // (none when the second line's far end had no node), never at the
    // node that goes.
    if (f1) f1->SetNode(n2);
    return true;
}

// ---------------------------------------------------------------- TCreateAreaForBranch

KAVRA_IMPLEMENT(TCreateAreaForBranch, kUnit)

void TCreateAreaForBranch::DescribeClass(TClassBuilder<TCreateAreaForBranch>& b)
{
    b.prop("AreaValue", &TCreateAreaForBranch::AreaValue, &TCreateAreaForBranch::SetAreaValue);
}

// Makes the area to the right of a branch in two walks: the first measures and counts, the second
// collects the lines. The branch must have a line and a linked node, so ConnectCellNodes has to
// come first. AreaValue receives the signed sum even when no area results, for instance because
// the walk did not close or the sum is not above MinFaceArea.
void TCreateAreaForBranch::DoIt()
{
    SetOutput(nullptr);
    auto* start = dynamic_cast<TNodeBranch*>(Input());
    if (!start || !start->Line() || !start->Node() || start->RightArea() || start->NotRegularArea()) return;
    double sum = 0;
    bool ok = false;
    int count = 0;
    start->GiveRightAreaPropertyAndSet(sum, ok, count, true);
    m_areaValue = sum;
    if (!ok || std::abs(sum) <= MinFaceArea) return;
    const bool hole = sum < 0;
    TPolyLineAreaElement* area = nullptr;
    try {
        area = new TPolyLineAreaElement();
        start->SetNotRegularArea(false);
        // The walking direction of a line is set at its position before the line itself is added;
        // the loop below keeps the same order for the others.
        area->SetOrigin(0, start->LineBegin());
        area->AddAndUpdateRect(start->Line());
        if (hole)
            area->SetIsHole(true);
        else
            start->SetRightArea(area);
        // The walk again, now that it is known to close: at most the
        // branches the first walk counted.
        TNode* node = nullptr;
        TNodeBranch* b = start->GetNextNodeBranchRight(node);
        // The first walk's count limits this one, so it ends even if it should not come back to
        // start.
        for (int k = 1; b && b != start && k < count; ++k) {
            b->SetNotRegularArea(false);
            b->SetRightArea(area);
            area->SetOrigin(k, b->LineBegin());
            area->AddAndUpdateRect(b->Line());
            b = b->GetNextNodeBranchRight(node);
            if ((k & 1023) == 0) ProcessPendingMessages();
        }
        const std::span<const TDoubleCoord> ring = area->CoordsView();
        if (!hole) {
            const TDoubleCoord label = PlaceAreaLabel(TAreaRings {ring, {}});
            area->SetAbsRefX(label.X);
            area->SetAbsRefY(label.Y);
        }
        // The size is stored without its sign; whether it is a hole was set separately.
        area->SetFixedArea(std::abs(sum));
        SetOutput(area);
    } catch (const std::exception&) {
        // The area is discarded; the branches that already named it forget it.
        if (area) {
            // The failure may have come halfway, so the branches are walked from the start again
            // and just those that name this area are cleared. This must precede the delete, or
            // they would point at freed memory.
            TNode* node = nullptr;
            TNodeBranch* b = start;
            for (int k = 0; b && k < count; ++k) {
                if (b->RightArea() == area) b->SetRightArea(nullptr);
                b = b->GetNextNodeBranchRight(node);
            }
            delete area;
        }
        SetOutput(nullptr);
    }
}

// ---------------------------------------------------------------- one cell of the line-end index

namespace {

const QString kNodes = QStringLiteral("NODES");
const QString kBeginsList = QStringLiteral("BEGINS");
const QString kEndsList = QStringLiteral("ENDS");

// Finds the first node within the tolerance on both axes, or adds a new one. The new node is not
// given p: it is passed over here while it has no coordinate, so the caller must add its line end
// right away.
TNode* NodeAt(TOwnerEntity* nodes, TDoubleCoord p)
{
    const int count = nodes->Count();
    for (int k = 0; k < count; ++k) {
        auto* n = dynamic_cast<TNode*>(nodes->Get(k));
        if (!n || !n->Coord()) continue;
        if (std::abs(n->NodeX() - p.X) < NodeTolerance && std::abs(n->NodeY() - p.Y) < NodeTolerance)
            return n;
    }
    auto* n = new TNode();
    nodes->AddElement(n);
    return n;
}

}  // namespace

// Finds the container of a cell's nodes by name, passing over rectangle entities that bear the
// same name. With make false the result may be null, which the cell functions take as nothing to
// do.
TOwnerEntity* CellNodes(TEntity* cell, bool make)
{
    if (!cell) return nullptr;
    const int count = cell->Count();
    for (int k = 0; k < count; ++k) {
        auto* e = dynamic_cast<TOwnerEntity*>(cell->Get(k));
        if (e && !dynamic_cast<TRectEntity*>(e) && e->GetName() == kNodes) return e;
    }
    if (!make) return nullptr;
    auto* nodes = new TOwnerEntity();
    nodes->SetName(kNodes);
    cell->AddElement(nodes);
    return nodes;
}

// Files line ends of one cell into its nodes. Lines held directly, or in a list of another name,
// are filed with both ends; BEGINS gives just the starts and ENDS just the ends, so a line listed
// in two cells gets each end filed where it lies. The result counts filings: a line in both lists
// of a cell counts twice.
int FileCellLineEnds(TEntity* cell)
{
    if (!cell) return 0;
    int filed = 0;
    auto file = [&](TPolyLineElement* line, bool begins, bool ends) {
        if ((filed & 255) == 0) ProcessPendingMessages();
        // Made at the first line, so a cell without lines gets no node container.
        TOwnerEntity* nodes = CellNodes(cell, true);
        for (bool begin : {true, false}) {
            if (begin ? !begins : !ends) continue;
            NodeAt(nodes, line->GetOrientedCoord(0, begin))->AddLine(line, begin);
        }
        line->SetIsDone(true);
        ++filed;
    };
    // The lists are read as they are now: nodes made here do not join them.
    std::vector<TElement*> children;
    for (int k = 0; k < cell->Count(); ++k) children.push_back(cell->Get(k));
    for (TElement* e : children) {
        if (auto* line = dynamic_cast<TPolyLineElement*>(e)) {
            file(line, true, true);
            continue;
        }
        auto* list = dynamic_cast<TEntity*>(e);
        // Nodes and their container are entities as well, but they are results of the filing, not
        // lists of lines to file.
        if (!list || dynamic_cast<TNode*>(e) || list == CellNodes(cell, false)) continue;
        const bool isBegins = dynamic_cast<TPolyLineString*>(e) && e->GetName() == kBeginsList;
        const bool isEnds = dynamic_cast<TPolyLineString*>(e) && e->GetName() == kEndsList;
        for (int i = 0; i < list->Count(); ++i)
            if (auto* line = dynamic_cast<TPolyLineElement*>(list->Get(i))) file(line, !isEnds, !isBegins);
    }
    return filed;
}

// Links or merges the nodes of one cell with the settings of the given conector. The nodes must
// have been filed before.
void ConnectCellNodes(TEntity* cell, TNodeConector& conector)
{
    TOwnerEntity* nodes = CellNodes(cell, false);
    if (!nodes) return;
    try {
        for (int k = 0; k < nodes->Count(); ++k) {
            TElement* node = nodes->Get(k);
            if (!dynamic_cast<TNode*>(node)) continue;
            conector.SetInput(node);
            conector.DoIt();
            // A merged node is gone from the container and the next one has moved into its place,
            // so the step is taken back. With X, Y, Z and Y merged at position 1, Z now stands
            // there and k comes to 1 again. The old pointer is compared but not followed.
            if (k < nodes->Count() && nodes->Get(k) != node) --k;
        }
    } catch (const std::exception&) {
        Tell(QStringLiteral("TNodesConector.Process: Chyba"));
    }
}

// Removes nodes with a single branch, going from last to first so that a removal does not shift
// the ones still to come. One call is one pass: a node that drops to a single branch meanwhile is
// handled in it only if it stands at a lower position. The nodes must be linked, or the far node
// is not found.
void RemoveCellDanglingLines(TEntity* cell)
{
    TOwnerEntity* nodes = CellNodes(cell, false);
    if (!nodes) return;
    try {
        for (int k = nodes->Count() - 1; k >= 0; --k) {
            // More than one node may have left the container since the last step.
            if (k >= nodes->Count()) continue;
            auto* node = dynamic_cast<TNode*>(nodes->Get(k));
            if (!node || node->BranchCount() != 1) continue;
            for (int b = node->Count() - 1; b >= 0; --b) {
                auto* branch = dynamic_cast<TNodeBranch*>(node->Get(b));
                if (!branch || !branch->Line()) continue;
                TNode* far = nullptr;
                TNodeBranch* farBranch = nullptr;
                branch->GiveLineSecondNodeBranch(far, farBranch);
                // The far node lets go of the line, and with it of its branch.
                if (far && far != node) far->RemoveElement(branch->Line());
            }
            delete node;
        }
    } catch (const std::exception&) {
        Tell(QStringLiteral("Chyba v CreateAreaForQtree"));
    }
}

// Drops the lists of line starts and ends. FileCellLineEnds reads them, so this belongs after the
// nodes are filed. Going backwards keeps the positions still to be visited valid.
void DropCellEndLists(TEntity* cell)
{
    if (!cell) return;
    for (int k = cell->Count() - 1; k >= 0; --k) {
        if (k >= cell->Count()) continue;
        TElement* e = cell->Get(k);
        if (dynamic_cast<TPolyLineString*>(e) && (e->GetName() == kBeginsList || e->GetName() == kEndsList))
            cell->FreeElement(e);
    }
}

// Tries each branch of the cell's nodes as the start of an area and hands the areas made to
// insert, which takes them over; nothing here deletes them. Branches that already have an area on
// the right are skipped, so an area is not made again from its other branches.
int CreateCellAreas(TEntity* cell, const std::function<void(TElement*)>& insert)
{
    TOwnerEntity* nodes = CellNodes(cell, false);
    if (!nodes) return 0;
    int made = 0;
    try {
        std::unique_ptr<TCreateAreaForBranch> tool(new TCreateAreaForBranch());
        for (int k = 0; k < nodes->Count(); ++k) {
            auto* node = dynamic_cast<TNode*>(nodes->Get(k));
            if (!node) continue;
            for (int b = 0; b < node->BranchCount(); ++b) {
                TNodeBranch* branch = node->Branch(b);
                if (!branch->Line() || branch->RightArea() || branch->NotRegularArea()) continue;
                tool->SetInput(branch);
                tool->DoIt();
                // The tool clears its output at the start of a run, so an area seen here comes
                // from this branch and not from an earlier one.
                if (TElement* area = tool->Output()) {
                    ++made;
                    insert(area);
                }
                if ((made & 255) == 0) ProcessPendingMessages();
            }
        }
    } catch (const std::exception&) {
        Tell(QStringLiteral("Chyba v CreateAreaForQtree"));
    }
    return made;
}

// ---------------------------------------------------------------- the leaf walkers

namespace {

bool IsLeafCell(TElement* e)
{
    auto* cell = dynamic_cast<TSpaceLineBegEndCell*>(e);
    return cell && cell->Last();
}

}  // namespace

KAVRA_IMPLEMENT(TProchazecListuQTree, kUnit)

void TProchazecListuQTree::DescribeClass(TClassBuilder<TProchazecListuQTree>& b)
{
    b.prop("LeavesCount", &TProchazecListuQTree::LeavesCount, &TProchazecListuQTree::SetLeavesCount);
}

// Starts the count from zero, so the same walker can be run again.
void TProchazecListuQTree::DoIt()
{
    m_pocetListu = 0;
    TProchazecObjektu::DoIt();
}

bool TProchazecListuQTree::QGoInside(TElement* element)
{
    return dynamic_cast<TSpaceLineBegEndCell*>(element);
}

// Lets just the leaves through to Process. The derived walkers rely on this when they cast the
// element without a check.
bool TProchazecListuQTree::QProcessBefore(TElement* element) { return IsLeafCell(element); }

void TProchazecListuQTree::Process(TElement*) { ++m_pocetListu; }

// Derived walkers override Process and so lose its counting; they call this first, which also
// moves the progress gauge.
void TProchazecListuQTree::CountLeaf()
{
    ++m_pocetListu;
    GaugeSet(m_pocetListu);
}

KAVRA_IMPLEMENT(TProchazecListuQTreeGauge, kUnit)

void TProchazecListuQTreeGauge::DoIt()
{
    int leaves = 0;
    {
        // A separate plain walker counts the leaves first, because this object's own Process may
        // already change them. The total serves as the gauge's maximum.
        std::unique_ptr<TProchazecListuQTree> counter(new TProchazecListuQTree());
        counter->SetInput(Input());
        counter->DoIt();
        leaves = counter->LeavesCount();
    }
    if (leaves > 100) {
        StartProgress(GetName(), 0, leaves);
        GaugeMaxValue(leaves);
    }
    try {
        TProchazecListuQTree::DoIt();
    } catch (...) {
        // The gauge must not stay on screen when a leaf fails; the exception then goes on to the
        // caller.
        GaugeHide();
        throw;
    }
    GaugeHide();
}

KAVRA_IMPLEMENT(TPutNodesIntoQTree, kUnit)

void TPutNodesIntoQTree::Process(TElement* element)
{
    CountLeaf();
    FileCellLineEnds(static_cast<TEntity*>(element));
}

KAVRA_IMPLEMENT(TNodesConector, kUnit)

void TNodesConector::DescribeClass(TClassBuilder<TNodesConector>& b)
{
    b.prop(
        "JoinDifferentLines", [](TNodesConector* t) { return t->JoinDifferentLines; },
        [](TNodesConector* t, bool v) { t->JoinDifferentLines = v; });
    b.prop(
        "DeletePseudoNodes", [](TNodesConector* t) { return t->DeletePseudoNodes; },
        [](TNodesConector* t, bool v) { t->DeletePseudoNodes = v; });
    b.prop(
        "MaxCoordsCount", [](TNodesConector* t) { return t->MaxCoordsCount; },
        [](TNodesConector* t, qint32 v) { t->MaxCoordsCount = v; });
}

// Each leaf gets a fresh conector carrying this walker's settings, so no input or output is left
// over from the previous cell.
void TNodesConector::Process(TElement* element)
{
    CountLeaf();
    std::unique_ptr<TNodeConector> conector(new TNodeConector());
    conector->JoinDifferentLines = JoinDifferentLines;
    conector->DeletePseudoNode = DeletePseudoNodes;
    conector->MaxCoordsCount = MaxCoordsCount;
    ConnectCellNodes(static_cast<TEntity*>(element), *conector);
}

KAVRA_IMPLEMENT(TRemoveSingleLinesInQTree, kUnit)

void TRemoveSingleLinesInQTree::Process(TElement* element)
{
    CountLeaf();
    RemoveCellDanglingLines(static_cast<TEntity*>(element));
}

KAVRA_IMPLEMENT(TDeleteDirectRelationsToLinesInQTree, kUnit)

void TDeleteDirectRelationsToLinesInQTree::Process(TElement* element)
{
    CountLeaf();
    DropCellEndLists(static_cast<TEntity*>(element));
}

KAVRA_IMPLEMENT(TCreateAreasForQTree, kUnit)

void TCreateAreasForQTree::DoIt()
{
    if (!dynamic_cast<TOwnerEntity*>(Input())) return;
    // The quadtree must exist before the walk, because Process puts the areas of each leaf into
    // it. It becomes the output after the walk; an unsuitable input returns earlier and leaves the
    // output alone.
    m_ukladacPloch = new TRectEntityQTree();
    m_areaCount = 0;
    TProchazecListuQTreeGauge::DoIt();
    // An area the quadtree could not take is not silently missing.
    if (!m_ukladacPloch->IsComplete())
        dx::ui::ui().message(
            IncompleteIndexText(m_ukladacPloch->MissingCount()), dx::ui::MessageKind::Warning);
    SetOutput(m_ukladacPloch);
}

void TCreateAreasForQTree::Process(TElement* element)
{
    CountLeaf();
    m_areaCount += CreateCellAreas(
        static_cast<TEntity*>(element), [this](TElement* area) { m_ukladacPloch->Extend(area); });
}

// Files the line ends of a single cell given as input, without walking a tree. For any other input
// the count stays at zero.
KAVRA_IMPLEMENT(TPutLinesIntoNodes, kUnit)

void TPutLinesIntoNodes::DoIt()
{
    m_pocetLinii = 0;
    if (auto* cell = dynamic_cast<TSpaceLineBegEndCell*>(Input())) m_pocetLinii = FileCellLineEnds(cell);
}

void RegisterTopologyBuildingClasses()
{
    // TNodeConector, TProchazecListuQTreeGauge and TRemoveSingleLinesInQTree
    // are made in code only.
    RegisterKavraClass<TCreateAreaForBranch>();
    RegisterKavraClass<TProchazecListuQTree>();
    RegisterKavraClass<TPutLinesIntoNodes>();
    RegisterKavraClass<TPutNodesIntoQTree>();
    RegisterKavraClass<TNodesConector>();
    RegisterKavraClass<TDeleteDirectRelationsToLinesInQTree>();
    RegisterKavraClass<TCreateAreasForQTree>();
}
