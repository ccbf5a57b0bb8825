// Gravity synchronisation of a moving line layer to a fixed line layer and
// the division of lines, beside the joining tools of linejoining.cpp.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/processing/analysis/lines/linejoining.h"
#include "gis/processing/analysis/lines/nodeconnections.h"
#include "gis/tools/edit/snapping.h"
#include "gis/topology/nodes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {
const char* const kUnit = "t_LineGravity";

// Accepts either a bare polyline or a map object whose geometry is one. Anything else, null
// included, gives null, which callers use to pass over other elements.
TPolyElement* PolyOf(TElement* e)
{
    if (auto* p = dynamic_cast<TPolyElement*>(e)) return p;
    if (auto* g = dynamic_cast<TGeometryElement*>(e)) return dynamic_cast<TPolyElement*>(g->GetGeometry());
    return nullptr;
}

// Empties a list from its end, so that a removal does not shift the elements still to be visited.
void Detach(TEntity* list)
{
    if (!list) return;
    for (int i = list->Count() - 1; i >= 0; --i) list->RemoveElement(list->Get(i));
}

// A named working entity of the tool.
template <class C> C* Named(const char* name)
{
    auto* e = new C();
    e->SetName(QString::fromUtf8(name));
    return e;
}

// The vertices of a line from its begin or, reversed, from its end.
std::vector<TDoubleCoord> Oriented(TPolyElement* line, bool fromBegin)
{
    // The view belongs to the line, so the vertices are copied before they are reversed or handed
    // to another line.
    const std::span<const TDoubleCoord> v = line->CoordsView();
    std::vector<TDoubleCoord> out(v.begin(), v.end());
    if (!fromBegin) std::reverse(out.begin(), out.end());
    return out;
}

// With exact set, index is the number of a vertex; otherwise it is the number of the vertex that
// starts the matched segment. An index of -1 means that nothing lay near enough.
struct TMatch {
    int index = -1;
    bool exact = false;
};

// The point on the line: the last vertex within the distance met walking
// from the node end, else the first segment (in index order) whose foot of
// the perpendicular lies on it closer than the distance.
TMatch Locate(TDoubleCoord e, TPolyElement* line, bool begins, double gravity)
{
    TMatch m;
    const std::span<const TDoubleCoord> v = line->CoordsView();
    const int n = int(v.size());
    for (int s = 0; s < n; ++s) {
        const int i = begins ? s : n - 1 - s;
        const TDoubleCoord p = v[size_t(i)];
        if (std::abs(p.X - e.X) > gravity || std::abs(p.Y - e.Y) > gravity) continue;
        if (std::hypot(p.X - e.X, p.Y - e.Y) > gravity) continue;
        // There is no break, so a later hit replaces an earlier one and the vertex farthest along
        // from the node end wins. If vertices 2 and 3 are both near, a walk from the begin gives 3
        // and a walk from the end gives 2.
        m.index = i;
        m.exact = true;
    }
    if (m.index >= 0) return m;
    for (int i = 0; i + 1 < n; ++i) {
        bool on = false;
        double fx = 0, fy = 0, d = 0;
        GiveFootOfPerpendicular(
            on, fx, fy, e.X, e.Y, v[size_t(i)].X, v[size_t(i)].Y, v[size_t(i + 1)].X, v[size_t(i + 1)].Y, d);
        // The limit is strict here, while the vertex test above admits equality. With a gravity of
        // 0 only a coincident vertex can therefore match.
        if (on && d < gravity) {
            m.index = i;
            return m;
        }
    }
    return m;
}
}  // namespace

// Splits a line at an inner vertex: the new piece takes vertices 0 to k and the line itself keeps
// k to the end, so both hold vertex k. With four vertices and k = 2 the piece has three and the
// line two. An end vertex, a k out of range or a null line gives nullptr and changes nothing.
TPolyElement* DivideLineAtVertex(TPolyElement* line, int k)
{
    const int n = line ? line->CoordsCount() : 0;
    if (k < 1 || k >= n - 1) return nullptr;
    const std::span<const TDoubleCoord> v = line->CoordsView();
    // Both halves are copied out first, because v looks into the line's own vertices and SetCoords
    // replaces them.
    std::vector<TDoubleCoord> head(v.begin(), v.begin() + k + 1);
    std::vector<TDoubleCoord> tail(v.begin() + k, v.end());
    auto* piece = dynamic_cast<TPolyElement*>(line->ClassType().create());
    if (!piece) return nullptr;
    piece->SetName(line->Name());
    piece->SetGIndex(line->GIndex());
    piece->SetCoords(std::move(head));
    piece->RecalculateRect();
    piece->CalculateLabelProps();
    line->SetCoords(std::move(tail));
    line->RecalculateRect();
    line->CalculateLabelProps();
    line->SetAngle(0);
    // Owners learn of the piece by message. The queue is drained at once so that they can take the
    // piece before NoOwners is asked, and both halves already have their final shape by then.
    line->PostMsgToOwners(tm_DivideGeometry, piece, false);
    DrainEngineMessages();
    if (piece->NoOwners()) {
        // Nobody keeps map objects of the line: the piece would be nobody's.
        delete piece;
        return nullptr;
    }
    return piece;
}

// ---------------------------------------------------------------- THBridge

KAVRA_IMPLEMENT(THBridge, kUnit)

void THBridge::DescribeClass(TClassBuilder<THBridge>& b)
{
    using E = THBridge;
    b.prop("A1", &E::A1, &E::SetA1);
    b.prop("A2", &E::A2, &E::SetA2);
// The field's name also becomes the property's name, so renaming a field renames the property that
// DescribeClass registers.
#define DX_FIELD(F)                                                                                          \
    b.prop(                                                                                                  \
        #F, [](E* e) { return e->F; }, [](E* e, decltype(E::F) v) { e->F = v; })
    DX_FIELD(A1b);
    DX_FIELD(A2b);
    DX_FIELD(SameDirection);
    DX_FIELD(Done);
    DX_FIELD(A1Index);
    DX_FIELD(A2Index);
    DX_FIELD(A1Index1);
    DX_FIELD(A2Index1);
#undef DX_FIELD
}

// Drops the bridge's own pointers before the base class removes the element, so neither end still
// refers to a line that has left. Both ends are tested because they may hold the same element.
void THBridge::RemoveElement(TElement* element)
{
    if (element && element == m_a1) m_a1 = nullptr;
    if (element && element == m_a2) m_a2 = nullptr;
    TOwnerEntity::RemoveElement(element);
}

// ---------------------------------------------------------------- TSynchronizeLinesByGravity

KAVRA_IMPLEMENT(TSynchronizeLinesByGravity, kUnit)

void TSynchronizeLinesByGravity::DescribeClass(TClassBuilder<TSynchronizeLinesByGravity>& b)
{
    using E = TSynchronizeLinesByGravity;
    b.prop("Lines", &E::Lines, &E::SetLines);
    b.prop("FixedLines", &E::FixedLines, &E::SetFixedLines);
    b.prop(
        "Gravity", [](E* e) { return e->Gravity; }, [](E* e, double v) { e->Gravity = v; });
    b.prop(
        "GIndexSetting", [](E* e) { return e->GIndexSetting; }, [](E* e, bool v) { e->GIndexSetting = v; });
    b.prop(
        "Test", [](E* e) { return e->Test; }, [](E* e, bool v) { e->Test = v; });
    b.prop("DestNodes", &E::DestNodes, &E::SetDestNodes).never();
    b.prop("SrcNodes", &E::SrcNodes, &E::SetSrcNodes).never();
    b.prop("QTreeDest", &E::QTreeDest, &E::SetQTreeDest).never();
    b.readOnly("SolvedN", &E::SolvedN).never();
    b.readOnly("SolvedL", &E::SolvedL).never();
    b.readOnly("Komplementaries", &E::Komplementaries).never();
}

TSynchronizeLinesByGravity::~TSynchronizeLinesByGravity()
{
    // The working lists only point at the layers' lines and nodes.
    Detach(m_solvedN);
    Detach(m_solvedL);
}

// The numbers stand for positional arguments, so reordering the cases changes the meaning of calls
// that pass arguments by position.
QString TSynchronizeLinesByGravity::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("FixedLines");
    case 1:
        return QStringLiteral("Gravity");
    case 2:
        return QStringLiteral("Test");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

void TSynchronizeLinesByGravity::SetQTreeDest(TRectEntityQTree* e) { ExchangeFieldElement(m_qtreeDest, e); }

// Adds to the index, so marks of several steps pile up. A line set to 1 at the start, paired once
// (10) and then given a whole fixed course (200) ends at 211.
void TSynchronizeLinesByGravity::AddGIndex(TElement* line, int value)
{
    if (auto* p = PolyOf(line)) p->SetGIndex(p->GIndex() + value);
}

void TSynchronizeLinesByGravity::SetGIndex(TElement* line, int value)
{
    if (auto* p = PolyOf(line)) p->SetGIndex(value);
}

void TSynchronizeLinesByGravity::DivideAtSingularities(TEntity* layer)
{
    std::unique_ptr<TFindSingularities> find(new TFindSingularities());
    find->SetInput(layer);
    find->DoIt();
    // The result is held on its own, so it outlives the finder, which is released before the lines
    // are divided.
    std::unique_ptr<TElement> found(find->Output());
    find.reset();
    auto* list = dynamic_cast<TEntity*>(found.get());
    if (!list) return;
    // Each record follows its vertex when an earlier record divides its line.
    for (int i = 0; i < list->Count(); ++i) {
        auto* s = dynamic_cast<TSingularity*>(list->Get(i));
        // A record at the first or last vertex has no effect, as DivideLineAtVertex declines end
        // vertices.
        if (s && s->Line()) DivideLineAtVertex(s->Line(), s->CoordIndex());
    }
}

void TSynchronizeLinesByGravity::BuildNodes(TEntity* fixed, TEntity* moving)
{
    // The tree goes first because it indexes the destination nodes. The old nodes describe the
    // lines as they were before any division, so none of them is kept.
    SetQTreeDest(nullptr);
    SetDestNodes(nullptr);
    SetSrcNodes(nullptr);
    auto nodesOf = [](TEntity* layer, const char* name) {
        auto* nodes = Named<TGeometryElementCollection>(name);
        std::unique_ptr<TFindBreakLineConnections> find(new TFindBreakLineConnections());
        find->AllNodes = true;
        find->SetInput(layer);
        find->SetOutput(nodes);
        find->DoIt();
        nodes->ResetAndUpdate();
        return nodes;
    };
    SetProgressText(QStringLiteral("Destination nodes"));
    SetDestNodes(nodesOf(fixed, "DstNode"));
    SetProgressText(QStringLiteral("Source nodes"));
    SetSrcNodes(nodesOf(moving, "SrcNode"));
    SetProgressText(QStringLiteral("Destination nodes QTree"));
    // Only the fixed layer's nodes are indexed: MoveNodes walks the moving nodes in order and
    // looks up their neighbours here.
    auto* tree = Named<TRectEntityQTree>("DestNode QT");
    for (int i = 0; i < m_destNodes->Count(); ++i) tree->Extend(m_destNodes->Get(i));
    SetQTreeDest(tree);
}

// Cuts the layer's lines where a node of the other layer lies close to their body, so that the
// next BuildNodes finds a node there to pair with. Nodes that the trial MoveNodes put in m_solvedN
// already have a partner and are passed over, so that list must exist before this call.
void TSynchronizeLinesByGravity::DivideLinesAtNodes(TEntity* layer, TEntity* nodes)
{
    if (!layer || !nodes) return;
    SetProgressText(QStringLiteral("Nodes Snapping..."));
    SetMaxProgress(nodes->LastIndex());
    auto* tree = Named<TRectEntityQTree>("Lines QT");
    AddElement(tree);
    for (int i = 0; i < layer->Count(); ++i)
        if (TPolyElement* p = PolyOf(layer->Get(i))) tree->Extend(p);
    std::unique_ptr<TPointLineSnapTool> snap(new TPointLineSnapTool());
    snap->SetFrameQT(tree);
    // Cutting reaches less far than node pairing. With a gravity of 1, a node 0.8 from a line's
    // body does not cut it, although two nodes 0.8 apart can be paired.
    snap->SnapDistance = 0.75 * Gravity;
    snap->SnapToLine = true;
    snap->SnapToLinePoint = true;
    snap->SnapToLineBody = true;
    snap->SnapInAngle = false;
    snap->NotEnds = false;
    for (int i = 0; i < nodes->Count(); ++i) {
        if (i % 50 == 0) SetProgress(i);
        auto* node = dynamic_cast<TNode*>(nodes->Get(i));
        if (!node || m_solvedN->IndexOf(node) >= 0) continue;
        snap->X = node->NodeX();
        snap->Y = node->NodeY();
        snap->DoIt();
        auto* line = dynamic_cast<TPolyElement*>(snap->Output());
        // A hit on a line's end needs no cut, since the line already stops there.
        if (!snap->Snapped || !line || snap->WasEnd) continue;
        int k = snap->SnapIndex;
        // Here the point falls inside the segment that starts at vertex k, so it first becomes a
        // vertex of its own. For a hit between vertices 1 and 2 the point is inserted as number 2
        // and the line is divided at 2.
        if (snap->SnapStatus == 2) {
            line->InsertXY(k + 1, snap->SnapX, snap->SnapY);
            ++k;
        }
        DivideLineAtVertex(line, k);
    }
    // The snap tool refers to the tree, so it goes before the tree is freed.
    snap.reset();
    FreeElement(tree);
}

// Pairs moving nodes with fixed nodes within the gravity. The test pass only records paired nodes
// in m_solvedN and alters no geometry. The real pass bridges branches of like direction, then
// moves the node and the line ends that meet in it. It needs the nodes, the tree and the working
// lists in place, m_solvedL included, because ResolveComplementaryLines writes to that one.
void TSynchronizeLinesByGravity::MoveNodes(bool test)
{
    SetProgressText(QStringLiteral("Nodes moving ... test"));
    SetMaxProgress(m_srcNodes->LastIndex());
    const double g = Gravity;
    for (int i = 0; i < m_srcNodes->Count(); ++i) {
        if (i % 50 == 0) SetProgress(i);
        auto* n = dynamic_cast<TNode*>(m_srcNodes->Get(i));
        if (!n) continue;
        if (n->BranchCount() == 1) {
            TPolyElement* only = n->Branch(0)->Line();
            if (only && only->Length() < g) continue;
        }
        const double nx = n->NodeX(), ny = n->NodeY();
        std::vector<TElement*> found;
        m_qtreeDest->QueryWindow({nx - g, ny - g, nx + g, ny + g}, found);
        // Any distance within the gravity is below this bound.
        const double bound = 2 * g + 1;
        TNode *nearest = nullptr, *same = nullptr, *most = nullptr;
        double dNearest = bound, dSame = bound, dMost = bound;
        int mostCount = -1;
        const int count = n->BranchCount();
        for (TElement* e : found) {
            auto* c = dynamic_cast<TNode*>(e);
            if (!c) continue;
            const double d = std::hypot(c->NodeX() - nx, c->NodeY() - ny);
            // The query window is a square, so it can return nodes in its corners, up to about
            // 1.41 times the gravity away. The true distance drops them.
            if (d > g) continue;
            if (d < dNearest) {
                nearest = c;
                dNearest = d;
            }
            const int bc = c->BranchCount();
            if (bc == count && d < dSame) {
                same = c;
                dSame = d;
            }
            // More branches win, and among equals the nearer node.
            if (bc > mostCount || (bc == mostCount && d < dMost)) {
                most = c;
                mostCount = bc;
                dMost = d;
            }
        }
        if (!nearest) continue;
        // The node with most branches is the first choice. One with as many branches as the moving
        // node replaces it when nearer, and the nearest node replaces either when it lies at less
        // than half the chosen distance. With the choice at 0.9, a node at 0.44 wins because the
        // limit is 0.45, while one at 0.46 does not.
        TNode* target = most;
        double dTarget = dMost;
        if (same && dSame < dMost) {
            target = same;
            dTarget = dSame;
        }
        if (dNearest < dTarget / 2) target = nearest;
        if (test) {
            if (m_solvedN->IndexOf(target) < 0) {
                m_solvedN->AddElement(target);
                m_solvedN->AddElement(n);
            }
            continue;
        }
        for (int k = 0; k < n->BranchCount(); ++k) {
            TNodeBranch* b = n->Branch(k);
            TPolyElement* line = b->Line();
            if (!line) continue;
            // Looks for an earlier bridge of this line, as made when the node at its other end was
            // handled. If the target also has a branch on that bridge, the two lines meet at both
            // ends and the moving one takes the whole fixed course at once.
            THBridge* held = nullptr;
            for (int j = 0; j < m_komplement->Count() && !held; ++j) {
                auto* h = dynamic_cast<THBridge*>(m_komplement->Get(j));
                if (h && h->IsKomplementaryElement(line)) held = h;
            }
            TNodeBranch* chosen = nullptr;
            // Branches pair only if their directions differ by less than 30 degrees. Each better
            // match lowers the limit, so the closest direction wins.
            double best = std::numbers::pi / 6;
            for (int j = 0; j < target->BranchCount(); ++j) {
                TNodeBranch* t = target->Branch(j);
                if (held && held->IsKomplementaryElement(t->Line())) {
                    if (!held->Done) ResolveComplementaryLines(held);
                    break;
                }
                double diff = std::abs(b->Angle() - t->Angle());
                // Folds the difference across the full turn: angles of 6.2 and 0.1 differ by 6.1,
                // which becomes about 0.18 radians.
                if (diff > std::numbers::pi) diff = 2 * std::numbers::pi - diff;
                if (diff < best) {
                    best = diff;
                    chosen = t;
                }
            }
            if (!chosen) continue;
            if (GIndexSetting) {
                AddGIndex(chosen->Line(), held ? 30 : 10);
                AddGIndex(line, held ? 30 : 10);
            }
            auto* bridge = new THBridge();
            bridge->SetA1(chosen->Line());
            bridge->SetA2(line);
            bridge->A1b = chosen->LineBegin();
            bridge->A2b = b->LineBegin();
            // Two begins or two ends at the node mean that the lines run the same way. A begin
            // against an end means opposite ways, and the fixed course is then reversed when
            // copied.
            bridge->SameDirection = bridge->A1b == bridge->A2b;
            m_komplement->AddElement(bridge);
        }
        const double tx = target->NodeX(), ty = target->NodeY();
        n->SetNodeX(tx);
        n->SetNodeY(ty);
        if (m_solvedN->IndexOf(target) < 0) m_solvedN->AddElement(target);
        // The node's box and reference point follow its new position. The margin of 1 is fixed and
        // does not depend on the gravity.
        n->SetByDoubleRect({tx - 1, ty - 1, tx + 1, ty + 1});
        n->SetAbsRefX(tx);
        n->SetAbsRefY(ty);
        for (int k = 0; k < n->BranchCount(); ++k) {
            TNodeBranch* b = n->Branch(k);
            TPolyElement* line = b->Line();
            // A line without vertices has no end to move; its last index would be -1.
            if (!line || line->CoordsCount() == 0) continue;
            line->SetCoord(b->LineBegin() ? 0 : line->CoordsCount() - 1, {tx, ty});
            line->RecalculateRect();
        }
    }
}

// Gives the moving line all vertices of the fixed one, turned so that the moving line keeps its
// own direction. The fixed line's course is only read.
void TSynchronizeLinesByGravity::ResolveComplementaryLines(THBridge* bridge)
{
    auto* fixed = dynamic_cast<TPolyElement*>(bridge->A1());
    auto* moving = dynamic_cast<TPolyElement*>(bridge->A2());
    // Set before the null check, so that the closing loop of DoIt does not take up this bridge
    // again as a partial match.
    bridge->Done = true;
    if (!fixed || !moving) return;
    if (GIndexSetting) {
        AddGIndex(fixed, 200);
        AddGIndex(moving, 200);
    }
    moving->SetCoords(Oriented(fixed, bridge->SameDirection));
    moving->RecalculateRect();
    moving->CalculateLabelProps();
    // Being listed here keeps the moving line from being reshaped again by
    // ResolveComplementaryParts through another bridge.
    if (m_solvedL->IndexOf(fixed) < 0) m_solvedL->AddElement(fixed);
    if (m_solvedL->IndexOf(moving) < 0) m_solvedL->AddElement(moving);
}

// Fits lines that were bridged at one node without being matched along their whole length. The far
// end of the shorter line is located on the longer one. A shorter moving line takes the fixed
// course up to that place; otherwise the moving line takes the whole fixed course and keeps its
// own remainder. The fixed line's vertices stay as they are.
void TSynchronizeLinesByGravity::ResolveComplementaryParts(THBridge* bridge)
{
    auto* fa = dynamic_cast<TPolyElement*>(bridge->A1());
    auto* p = dynamic_cast<TPolyElement*>(bridge->A2());
    if (!fa || !p || m_solvedL->IndexOf(p) >= 0) return;
    bridge->Done = true;
    const bool a1b = bridge->A1b, a2b = bridge->A2b;
    if (p->Length() < fa->Length()) {
        // Counted from the shared node, the last vertex is the far end of the moving line,
        // whichever way the line runs.
        const TDoubleCoord e = p->GetOrientedCoord(p->CoordsCount() - 1, a2b);
        if (GIndexSetting) SetGIndex(p, 10);
        const TMatch m = Locate(e, fa, a1b, Gravity);
        // Without a match the line keeps its course, apart from the ends that MoveNodes has
        // already shifted.
        if (m.index < 0) return;
        const std::span<const TDoubleCoord> v = fa->CoordsView();
        std::vector<TDoubleCoord> out;
        // The copy runs from the shared node to the match. For five vertices and a vertex hit at 2
        // it takes 0, 1, 2 from the begin, or 4, 3, 2 from the end.
        if (a1b)
            out.assign(v.begin(), v.begin() + m.index + 1);
        else
            for (int i = int(v.size()) - 1; i >= m.index; --i) out.push_back(v[size_t(i)]);
        p->SetCoords(std::move(out));
    } else {
        const TDoubleCoord f = fa->GetOrientedCoord(fa->CoordsCount() - 1, a1b);
        TMatch m = Locate(f, p, a2b, Gravity);
        if (GIndexSetting) SetGIndex(p, 9);
        if (m.index < 0) return;
        TNode* farNode = nullptr;
        TNodeBranch* farBranch = nullptr;
        GetNodeAndBranchOfLine(p, !a2b, farNode, farBranch);
        // More than one branch at the other end of P means that another line is joined there, so
        // that end vertex has to survive the fitting.
        const bool connected = farNode && farNode->BranchCount() > 1;
        const std::span<const TDoubleCoord> pv = p->CoordsView();
        const int last = int(pv.size()) - 1;
        int i = m.index;
        std::vector<TDoubleCoord> out;
        if (a2b) {
            // P starts with FA from the node to F, then what is left of P.
            int from = i + 1;
            // When F meets the last vertex of P, nothing of P would follow FA. If another line is
            // joined there the vertex is kept: with four vertices and i = 3, from is 3 instead of
            // 4.
            if (connected && m.exact && i == last) from = i;
            if (connected && !m.exact) from = i;
            out = Oriented(fa, a1b);
            // For an unconnected P hit at its last vertex, from equals last + 1, so nothing is
            // appended and P becomes a copy of FA.
            out.insert(out.end(), pv.begin() + std::min(from, last + 1), pv.end());
        } else {
            // P keeps its start and ends with FA from F to the node.
            int keep = i;  // vertices 0..keep-1 stay
            // The mirrored case: a hit at vertex 0 would leave nothing of P's start, so a
            // connected P keeps that one vertex.
            if (connected && m.exact && i == 0) keep = 1;
            if (connected && !m.exact) keep = i + 1;
            out.assign(pv.begin(), pv.begin() + std::max(0, std::min(keep, last + 1)));
            // Turned the other way from the branch above, FA is listed from F to the node, so it
            // continues the kept start of P.
            const std::vector<TDoubleCoord> tail = Oriented(fa, !a1b);
            out.insert(out.end(), tail.begin(), tail.end());
        }
        p->SetCoords(std::move(out));
    }
    p->RecalculateRect();
    p->CalculateLabelProps();
}

// Divides both layers at their singularities, builds nodes and makes a trial pairing, then cuts
// lines at nodes left without a partner. As the cuts create new line ends, the nodes are built
// again before the real pass moves them. Error is 1 without moving lines and 2 without fixed ones,
// and in both cases no geometry has been touched.
void TSynchronizeLinesByGravity::DoIt()
{
    Error = 0;
    TEntity* lines = Lines();
    // Input stands in only when Lines is unset or empty, and it is then stored as Lines.
    if ((!lines || lines->Count() == 0) && dynamic_cast<TEntity*>(Input())) {
        lines = static_cast<TEntity*>(Input());
        SetLines(lines);
    }
    TEntity* fixed = FixedLines();
    if (!lines || lines->Count() == 0) {
        Error = 1;
        return;
    }
    if (!fixed || fixed->Count() == 0) {
        Error = 2;
        return;
    }
    StartProgress(QStringLiteral("Gravitace T linií..."), 0, 0);
    if (GIndexSetting) {
        // Gives both layers the same starting mark, since later steps add to the index.
        for (TEntity* layer : {lines, fixed})
            for (int i = 0; i < layer->Count(); ++i) SetGIndex(layer->Get(i), 1);
    }
    SetProgressText(QStringLiteral("Singularities 1"));
    DivideAtSingularities(fixed);
    SetProgressText(QStringLiteral("Singularities 2"));
    DivideAtSingularities(lines);
    BuildNodes(fixed, lines);

    // Takes the field by reference to put the new list in its place. The solved lists are emptied
    // before being freed, because their entries are nodes and lines held elsewhere.
    auto replace = [this](TEntity*& field, TEntity* made) {
        if (field) {
            Detach(field);
            FreeElement(field);
        }
        field = made;
        AddElement(made);
    };
    replace(m_solvedN, Named<TQuickEntity>("Solved N"));
    replace(m_komplement, Named<TOwnerEntity>("Komplement"));
    MoveNodes(true);
    DivideLinesAtNodes(lines, m_destNodes);
    DivideLinesAtNodes(fixed, m_srcNodes);
    // The next BuildNodes drops the nodes gathered by the trial pass, so the list lets go of them
    // first. The real pass then also starts with an empty list.
    Detach(m_solvedN);

    SetProgressText(QStringLiteral("Destination nodes again"));
    BuildNodes(fixed, lines);
    replace(m_solvedL, Named<TQuickEntity>("Solved L"));
    MoveNodes(false);
    // Bridges still open matched at one end only. They wait until MoveNodes has finished, so that
    // a match at the other end can still settle a line as a whole and the shared ends are already
    // in place.
    for (int i = 0; i < m_komplement->Count(); ++i) {
        auto* h = dynamic_cast<THBridge*>(m_komplement->Get(i));
        if (h && !h->Done) ResolveComplementaryParts(h);
    }
}
