/*
 * Two interactive editors over line layers: one moves, inserts and deletes line vertices and
 * shared end nodes, the other replaces a stretch of one line by a stretch of another so that two
 * borders coincide. Activation builds quadtrees of nodes and lines from the named levels; mouse
 * moves search them and record what is under the pointer, and clicks act on that record. Picked
 * objects are kept as handles and resolved again on use. Marks are drawn in XOR mode, so drawing
 * one again from unchanged state removes it, and state must change between such calls. A finished
 * change updates the lines, then the areas owning them, then posts a model-changed and a redraw
 * message.
 */
#include "gis/tools/edit/nodeeditor.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/lineextractor.h"
#include "gis/topology/cleaning.h"
#include "gis/topology/nodes.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
const char* const kUnitNodes = "t_NodeEditor";

// The values are positions in the name list of RegisterCursors, so the list and these numbers must
// change together. CHangeSelectCursor also computes with them: a vertex or node cursor plus 3 is
// its selected form, plus 6 its move form, for example 1 + 6 = 7 and 2 + 6 = 8.
enum : int {
    kCurNone = 0,
    kCurPointOld = 1,
    kCurNodeOld = 2,
    kCurPointOldMove = 7,
    kCurNodeOldMove = 8,
    kCurSnapPoint = 9,
    kCurSnapBody = 10,
    kCurPointNew = 11,
    kCurPointDelete = 12,
    kCurForbidden = 13,
};

TDoubleCoord Shifted(TDoubleCoord c, double dx, double dy) { return {c.X + dx, c.Y + dy}; }
}  // namespace

KAVRA_IMPLEMENT(TNodeEditor, kUnitNodes)

void TNodeEditor::DescribeClass(TClassBuilder<TNodeEditor>& b)
{
    using E = TNodeEditor;
    b.prop(
        "LevelName", [](E* e) { return e->LevelName; }, [](E* e, const QString& v) { e->LevelName = v; });
    b.prop(
        "Level1Name", [](E* e) { return e->Level1Name; }, [](E* e, const QString& v) { e->Level1Name = v; });
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop("SnapTool", &E::SnapTool, &E::SetSnapTool);
    b.prop(
        "SnapLevelName", [](E* e) { return e->SnapLevelName; },
        [](E* e, const QString& v) { e->SnapLevelName = v; });
    b.prop(
        "AuxProjectsName", [](E* e) { return e->AuxProjectsName; },
        [](E* e, const QString& v) { e->AuxProjectsName = v; });
    b.prop("AllowEditTool", &E::AllowEditTool, &E::SetAllowEditTool);
    b.prop(
        "VarningText", [](E* e) { return e->VarningText; },
        [](E* e, const QString& v) { e->VarningText = v; });
    b.readOnly("Snapping", &E::Snapping).never();
    b.readOnly("IsSelect", [](E* e) { return e->IsSelect; }).never();
    b.readOnly("SelP", [](E* e) { return e->SelP; }).never();
}

TNodeEditor::~TNodeEditor() = default;

// ---------------------------------------------------------------- parts

TPointLineSnapTool* TNodeEditor::SnapTool() const
{
    return dynamic_cast<TPointLineSnapTool*>(ElementFromHandle(m_snapTool));
}

void TNodeEditor::SetSnapTool(TPointLineSnapTool* tool) { ExchangeSubTool(m_snapTool, tool); }

TBooleanTool* TNodeEditor::AllowEditTool() const
{
    return dynamic_cast<TBooleanTool*>(ElementFromHandle(m_allowEdit));
}

void TNodeEditor::SetAllowEditTool(TBooleanTool* tool) { ExchangeSubTool(m_allowEdit, tool); }

TEntity* TNodeEditor::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }
TEntity* TNodeEditor::Level1() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level1)); }
TEntity* TNodeEditor::AuxProjects() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_auxProjects)); }

TRectEntityQTree* TNodeEditor::NodeQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_nodeQT));
}

TRectEntityQTree* TNodeEditor::LineQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_lineQT));
}

TRectEntityQTree* TNodeEditor::SnapQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_snapQT));
}

// The new tree is held before the old one is released, and handing in the tree already stored does
// not release it. On_DeActivate passes null to let a tree go.
void TNodeEditor::SetTree(quint32& ref, TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(ref);
    ref = ElementHandle(tree);
    Hold(tree);
    if (old && old != tree) Release(old);
}

// Made on first use and kept as a child of the editor. It has no geometry of its own: its
// rectangle gathers the area touched by an edit and travels with the tm_ReViewByElement message to
// say what to redraw.
TRectEntity* TNodeEditor::R()
{
    if (auto* r = dynamic_cast<TRectEntity*>(ElementFromHandle(m_r))) return r;
    auto* r = new TRectEntity();
    AddElement(r);
    m_r = ElementHandle(r);
    return r;
}

TNode* TNodeEditor::SelN() const { return dynamic_cast<TNode*>(ElementFromHandle(m_selN)); }

TPolyLineElement* TNodeEditor::SelL() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_selL));
}

// SnapToLine is the master switch; without it neither the vertex nor the body setting has an
// effect, and with it at least one of the two must be on.
bool TNodeEditor::Snapping() const
{
    TPointLineSnapTool* s = SnapTool();
    return s && s->SnapToLine && (s->SnapToLinePoint || s->SnapToLineBody);
}

// ---------------------------------------------------------------- indexes

void TNodeEditor::CollectLines(TEntity* level, std::vector<TRectEntity*>& into)
{
    if (!level || level->Count() == 0) return;
    TElement* first = level->Get(0);
    // The first child decides for the whole level. If it yields a line, the children are taken as
    // they stand and those without a line are skipped; otherwise the extractor has to find the
    // lines.
    if (LineOfHit(first)) {
        for (int i = 0; i < level->Count(); ++i)
            if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && LineOfHit(r)) into.push_back(r);
        return;
    }
    // The boundary lines of areas too, each once.
    auto extractor = std::make_unique<TLineExtractor>();
    auto* found = new TQuickEntity();
    extractor->SetOutput(found);
    extractor->NoDuplicates = true;
    extractor->SetInput(level);
    extractor->DoIt();
    for (int i = 0; i < found->Count(); ++i)
        if (auto* line = dynamic_cast<TPolyLineElement*>(found->Get(i))) into.push_back(line);
    found->Clear();
}

// Builds the node and line trees that hovering, clicking and frame selection search, then the snap
// tree. A named auxiliary project that is not found, a missing main level or a set of lines
// without usable ends stops it early, leaving no new trees; a missing second level just adds
// nothing.
void TNodeEditor::PrepareQTree()
{
    m_auxProjects = 0;
    if (!AuxProjectsName.isEmpty()) {
        TEntity* aux = FindLevel(AuxProjectsName);
        if (!aux) return;
        m_auxProjects = ElementHandle(aux);
    }
    TEntity* level = FindLevel(LevelName);
    m_level = ElementHandle(level);
    if (!level) return;
    std::vector<TRectEntity*> lines;
    CollectLines(level, lines);
    m_level1 = 0;
    if (!Level1Name.isEmpty()) {
        TEntity* level1 = FindLevel(Level1Name);
        m_level1 = ElementHandle(level1);
        CollectLines(level1, lines);
    }
    // The nodes: the line ends that meet at one point.
    std::map<std::pair<double, double>, TNode*> nodes;
    // Ends are joined by exact equality of both coordinates, with no tolerance. Lines ending at
    // (100, 200) and (100, 200) share one node and move together; an end at (100.001, 200) gets a
    // node of its own.
    auto nodeAt = [&](TDoubleCoord c) {
        TNode*& node = nodes[{c.X, c.Y}];
        if (!node) {
            node = new TNode();
            node->SetNodeX(c.X);
            node->SetNodeY(c.Y);
        }
        return node;
    };
    for (TRectEntity* holder : lines) {
        TPolyLineElement* line = LineOfHit(holder);
        // A line of fewer than two vertices has no two ends and takes part in no node. A closed
        // line enters its node twice, once as beginning and once as end, so both end vertices
        // follow when the node moves.
        if (!line || line->CoordsCount() < 2) continue;
        nodeAt(line->Coord(0))->AddLine(line, true);
        nodeAt(line->Coord(line->CoordsCount() - 1))->AddLine(line, false);
    }
    if (nodes.empty()) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    auto* nodeTree = new TRectEntityQTree();
    nodeTree->SetName(QStringLiteral("Node QT"));
    SetTree(m_nodeQT, nodeTree);
    for (auto& [at, node] : nodes) {
        // A node is filed with a square of one model unit to each side of its point: (100, 200)
        // gets 99 to 101 by 199 to 201. StoreNode must use the same square when it files a moved
        // node again.
        node->SetByDoubleRect({at.first - 1, at.second - 1, at.first + 1, at.second + 1});
        node->SetAbsRefX(at.first);
        node->SetAbsRefY(at.second);
        // A node nobody can hold would be lost: the tree is its only owner.
        if (!nodeTree->Extend(node) && node->NoOwners()) delete node;
    }
    auto* lineTree = new TRectEntityQTree();
    lineTree->SetName(QStringLiteral("Line QT"));
    SetTree(m_lineQT, lineTree);
    for (TRectEntity* holder : lines)
        if (holder->IsValid()) lineTree->Extend(holder);
    EndProgress();
    PrepareSnapQTree();
}

// Files the lines of the snap level in a tree of their own and gives it to the snap tool. Without
// a level name, a snap tool or a line found, the tool keeps whatever tree it had.
void TNodeEditor::PrepareSnapQTree()
{
    TPointLineSnapTool* snap = SnapTool();
    if (SnapLevelName.isEmpty() || !snap) return;
    StartProgress(QStringLiteral("Příprava chňapáků..."), 0, 1);
    std::vector<TRectEntity*> lines;
    if (TEntity* level = FindLevel(SnapLevelName)) {
        SetProgressText(QStringLiteral("Hledání linií v ") + level->GetName());
        ProcessPendingMessages();
        auto extractor = std::make_unique<TLineExtractor>();
        auto* found = new TQuickEntity();
        extractor->SetOutput(found);
        extractor->NoDuplicates = true;
        extractor->SetInput(level);
        extractor->DoIt();
        for (int i = 0; i < found->Count(); ++i)
            if (auto* r = dynamic_cast<TRectEntity*>(found->Get(i))) lines.push_back(r);
        found->Clear();
    }
    if (!lines.empty()) {
        SetProgressText(QStringLiteral("chňapáci lezou na strom"));
        ProcessPendingMessages();
        auto* tree = new TRectEntityQTree();
        tree->SetName(QStringLiteral("SNAP QT"));
        for (TRectEntity* r : lines)
            if (r->IsValid()) tree->Extend(r);
        SetTree(m_snapQT, tree);
        snap->SetFrameQT(tree);
    }
    EndProgress();
}

// The trees hold either bare lines or geographic elements whose geometry is a line, depending on
// what CollectLines met. This brings both to the line; null, a node or an element with other
// geometry gives null.
TPolyLineElement* TNodeEditor::LineOfHit(TElement* e) const
{
    if (auto* line = dynamic_cast<TPolyLineElement*>(e)) return line;
    if (auto* g = dynamic_cast<TGeometryElement*>(e))
        return dynamic_cast<TPolyLineElement*>(g->GetGeometry());
    return nullptr;
}

// The reverse of LineOfHit: the element that has this line as its geometry, because that element
// is what the index holds when the level stores elements. A line without such an owner stands for
// itself, and null gives null.
TRectEntity* TNodeEditor::IndexHolder(TPolyLineElement* line) const
{
    for (int i = 0; line && i < line->GetOwnersCount(); ++i)
        if (auto* g = dynamic_cast<TGeometryElement*>(line->GetOwnerEntity(i)); g && g->GetGeometry() == line)
            return g;
    return line;
}

// Moves an element within one tree after its rectangle has changed, so the rectangle must be
// recalculated before the call. With an invalid rectangle the element is taken out and not filed
// again.
void TNodeEditor::Refile(TRectEntityQTree* tree, TRectEntity* element)
{
    if (!tree || !element) return;
    // Counted downwards because removing the element from a leaf takes an owner off the list being
    // walked.
    for (int i = element->GetOwnersCount() - 1; i >= 0; --i) {
        auto* leaf = dynamic_cast<TQTree*>(element->GetOwnerEntity(i));
        // An element can sit in leaves of several trees, such as the line tree and the snap tree;
        // just the leaves under the given tree are touched.
        if (leaf && leaf->Top() == tree) leaf->RemoveElement(element);
    }
    if (element->IsValid()) tree->Extend(element);
}

TRectEntity* TNodeEditor::FindIn(TRectEntityQTree* tree, double tolerance)
{
    if (!tree) return nullptr;
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    finder->SetInput(tree);
    // The finder is shared between searches, so its output is emptied first; otherwise a search
    // that finds nothing could hand back the hit of the previous one.
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    finder->Tolerance = tolerance;
    finder->DoIt();
    return dynamic_cast<TRectEntity*>(finder->Output());
}

// ---------------------------------------------------------------- selection

bool TNodeEditor::IsSelectedNode(TNode* node) const
{
    return node && std::find(m_nodes.begin(), m_nodes.end(), ElementHandle(node)) != m_nodes.end();
}

bool TNodeEditor::IsSelectedLine(TPolyLineElement* line) const
{
    return line && m_points.count(ElementHandle(line)) > 0;
}

bool TNodeEditor::IsSelectedLinePoint(TPolyLineElement* line, int index) const
{
    if (!line) return false;
    const auto it = m_points.find(ElementHandle(line));
    return it != m_points.end() && it->second.count(index) > 0;
}

std::vector<int> TNodeEditor::SelectedPoints(TPolyLineElement* line) const
{
    const auto it = line ? m_points.find(ElementHandle(line)) : m_points.end();
    if (it == m_points.end()) return {};
    return {it->second.begin(), it->second.end()};
}

int TNodeEditor::SelectedNodeCount() const { return int(m_nodes.size()); }

// Selecting a node also selects the end vertex of each line that meets there, index 0 or the last
// one by the branch's direction. StoreNode relies on this: it shifts the node and the vertices
// separately, and without these entries the lines would stay behind.
void TNodeEditor::SelectNode(TNode* node)
{
    if (!node) return;
    if (!IsSelectedNode(node)) m_nodes.push_back(ElementHandle(node));
    for (int k = 0; k < node->BranchCount(); ++k) {
        TNodeBranch* branch = node->Branch(k);
        auto* line = branch ? dynamic_cast<TPolyLineElement*>(branch->Line()) : nullptr;
        if (line) SelectLinePoint(line, branch->LineBegin() ? 0 : line->CoordsCount() - 1);
    }
    IsSelect = true;
}

// An index outside the line is ignored. The indices are kept in a set, so choosing a vertex twice
// has no effect and PrepareTrainingNode can read them in rising order.
void TNodeEditor::SelectLinePoint(TPolyLineElement* line, int index)
{
    if (!line || index < 0 || index >= line->CoordsCount()) return;
    m_points[ElementHandle(line)].insert(index);
    IsSelect = true;
}

void TNodeEditor::ClearSelect()
{
    IsSelect = false;
    m_nodes.clear();
    m_points.clear();
}

// Asks the optional permission tool about one line; with no tool set, editing is allowed.
bool TNodeEditor::CheckLine(TPolyLineElement* line)
{
    TBooleanTool* allow = AllowEditTool();
    if (!allow) return true;
    allow->SetInput(line);
    allow->DoIt();
    return allow->Result;
}

// Moving a node moves the ends of the lines meeting there, so a single line refused by CheckLine
// refuses the node.
bool TNodeEditor::CheckNode(TNode* node)
{
    for (int k = 0; node && k < node->BranchCount(); ++k)
        if (TNodeBranch* branch = node->Branch(k))
            if (auto* line = dynamic_cast<TPolyLineElement*>(branch->Line()); line && !CheckLine(line))
                return false;
    return true;
}

// ---------------------------------------------------------------- hover

void TNodeEditor::CHangeSelectCursor()
{
    m_selN = 0;
    m_selL = 0;
    SelSel = false;
    SelP = -1;
    SelStatus = ness_None;
    if (QTFinder()->Busy()) return;
    const double tol = ModelLength(PixelTolerance);
    int cursor = kCurNone;
    TNode* node = dynamic_cast<TNode*>(FindIn(NodeQT(), tol));
    if (node) {
        // With Ctrl down a node under the pointer gives no hit at all, and the line below it is
        // not searched either. This keeps inserting and deleting away from the shared ends.
        if (!SelCtrl) {
            if (!CheckNode(node)) {
                SetCursorIndex(kCurForbidden);
                return;
            }
            m_selN = ElementHandle(node);
            SelStatus = ness_Node;
            SelSel = IsSelectedNode(node);
        }
    } else if (TPolyLineElement* line = LineOfHit(FindIn(LineQT(), tol))) {
        if (!CheckLine(line)) {
            SetCursorIndex(kCurForbidden);
            return;
        }
        const std::span<const TDoubleCoord> v = line->CoordsView();
        const int n = int(v.size());
        if (n > 2) {
            // Twice the tolerance is more than the distance of any vertex that passes the test
            // below, so the first one within reach is always taken.
            double best = 2 * tol;
            // The two end vertices are left out, since they belong to nodes and are moved through
            // them.
            for (int i = 1; i < n - 1; ++i) {
                const TDoubleCoord c = v[size_t(i)];
                const double d = GiveDistance(X, Y, c.X, c.Y);
                const bool near = std::abs(X - c.X) <= tol && std::abs(Y - c.Y) <= tol && d <= tol;
                if (!near) {
                    // Once a vertex closer than the tolerance is found, the next one out of reach
                    // ends the walk. With a tolerance of 5 and distances 9, 4, 3, 8 along the
                    // line, the vertex at 3 is taken and the walk stops at 8.
                    if (best < tol) break;
                    continue;
                }
                if (d < best) {
                    best = d;
                    m_selL = ElementHandle(line);
                    SelP = i;
                }
            }
            if (SelP >= 0) {
                SelStatus = ness_Point;
                SelSel = IsSelectedLinePoint(line, SelP);
            }
        }
        // With Ctrl and no vertex in reach, the first segment whose perpendicular foot lies on it
        // within the tolerance becomes the place for a new vertex. The foot is kept in XIns and
        // YIns, so the new vertex lies on the line and does not bend it.
        if (SelCtrl) {
            if (SelP < 0 && n >= 2) {
                for (int i = 0; i + 1 < n; ++i) {
                    bool on = false;
                    double fx = 0, fy = 0, d = 0;
                    GiveFootOfPerpendicular(on, fx, fy, X, Y, v[size_t(i)].X, v[size_t(i)].Y,
                        v[size_t(i + 1)].X, v[size_t(i + 1)].Y, d);
                    if (on && d < tol) {
                        SelStatus = ness_Insert;
                        m_selL = ElementHandle(line);
                        // The index the new vertex will have: inserted between vertices 2 and 3,
                        // it becomes 3 and the old 3 moves to 4.
                        SelP = i + 1;
                        XIns = fx;
                        YIns = fy;
                        break;
                    }
                }
            } else if (SelP >= 0 && SelSel) {
                // A selected vertex is never deleted.
                m_selL = 0;
                SelP = -1;
                SelSel = false;
                SelStatus = ness_None;
            }
        }
    }
    if (SelCtrl) {
        cursor = SelStatus == ness_Point ? kCurPointDelete
            : SelStatus == ness_Insert   ? kCurPointNew
                                         : kCurNone;
    } else {
        cursor = SelStatus == ness_Node ? kCurNodeOld : SelStatus == ness_Point ? kCurPointOld : kCurNone;
        if (cursor != kCurNone) {
            // The cursor tells what a click would do. With Shift, an unselected object shows the
            // plain cursor and a selected one the selected form. Without it, the move form shows
            // if nothing is selected or the object is; over an unselected object beside an
            // existing selection a click does nothing, so no cursor is shown.
            if (SelShift)
                cursor += SelSel ? 3 : 0;
            else
                cursor = (!IsSelect || SelSel) ? cursor + 6 : kCurNone;
        }
    }
    // Remembered so that CHangeSetupCursor can go back to it during a move whenever the pointer is
    // not snapped.
    m_hoverCursor = cursor;
    SetCursorIndex(cursor);
}

// Follows the pointer during a move. A snap replaces X and Y before the offset is worked out, so
// the grabbed point lands exactly on the snapped place and the other selected points keep their
// distance from it.
void TNodeEditor::CHangeSetupCursor()
{
    TPointLineSnapTool* snap = SnapTool();
    bool snapped = false;
    if (Snapping() && snap) {
        snap->X = X;
        snap->Y = Y;
        snap->SnapDistance = ModelLength(PixelTolerance);
        snap->DoIt();
        if (snap->Snapped) {
            X = snap->SnapX;
            Y = snap->SnapY;
            SetCursorIndex(snap->SnapStatus == 1 ? kCurSnapPoint : kCurSnapBody);
            snapped = true;
        }
    }
    if (!snapped) SetCursorIndex(m_hoverCursor);
    // The chains are erased with the old offset, then drawn with the new one. If a vertex grabbed
    // at (100, 50) is now at (130, 45), the offset is (30, -5), and a selected vertex at (110, 60)
    // is drawn at (140, 55).
    XORDraw();
    m_dX = X - m_rX;
    m_dY = Y - m_rY;
    XORDraw();
}

// ---------------------------------------------------------------- moves

void TNodeEditor::PrepareTrainingNode()
{
    R()->SetByDoubleRect(kEmptyDoubleRect);
    m_chains.clear();
    TDoubleRect extent = kEmptyDoubleRect;
    auto widen = [&extent](TDoubleCoord c) {
        extent.MinX = std::min(extent.MinX, c.X);
        extent.MinY = std::min(extent.MinY, c.Y);
        extent.MaxX = std::max(extent.MaxX, c.X);
        extent.MaxY = std::max(extent.MaxY, c.Y);
    };
    for (const auto& [ref, indices] : m_points) {
        auto* line = dynamic_cast<TPolyLineElement*>(ElementFromHandle(ref));
        if (!line || indices.empty()) continue;
        const int last = line->CoordsCount() - 1;
        std::vector<TChainPoint> chain;
        // The value -2 means no index of this line has been handled yet. It cannot be mistaken for
        // a neighbour, since index 0 would follow -1.
        int previous = -2;
        for (int c : indices) {
            if (c > last) continue;
            if (previous < -1) {
                if (c > 0) chain.push_back({line->Coord(c - 1), true});
            } else if (c != previous + 1) {
                // A gap in the indices closes one chain and opens the next. With 1, 2 and 5
                // selected on a line of eight vertices, the chains are 0, 1, 2, 3 and 4, 5, 6,
                // where 0, 3, 4 and 6 are fixed; segment 3 to 4 appears in neither.
                chain.push_back({line->Coord(previous + 1), true});
                m_chains.push_back(std::move(chain));
                chain.clear();
                chain.push_back({line->Coord(c - 1), true});
            }
            chain.push_back({line->Coord(c), false});
            previous = c;
        }
        if (previous >= 0 && previous < last) chain.push_back({line->Coord(previous + 1), true});
        if (!chain.empty()) m_chains.push_back(std::move(chain));
    }
    for (const auto& chain : m_chains)
        for (const TChainPoint& p : chain) widen(p.c);
    // The rectangle now covers the moving parts at their old place. StoreNode adds the changed
    // lines to it, so the redraw takes in both the old and the new position.
    if (TRectangle::IsValid(extent)) R()->SetByDoubleRect(extent);
}

// Sets the grabbed node or vertex as the reference point from which CHangeSetupCursor measures the
// offset, and switches from choosing to moving.
void TNodeEditor::StartMove()
{
    if (SelStatus == ness_Node) {
        if (TNode* node = SelN()) {
            m_rX = node->NodeX();
            m_rY = node->NodeY();
        }
    } else if (TPolyLineElement* line = SelL(); line && SelP >= 0 && SelP < line->CoordsCount()) {
        m_rX = line->Coord(SelP).X;
        m_rY = line->Coord(SelP).Y;
    }
    m_dX = m_dY = 0;
    // XORDraw chooses its picture by EditorStatus: this call handles the selection squares, the
    // one after the switch to gesSetup the chains. The chains must be built before that second
    // call, and the offset must be zero.
    XORDraw();
    PrepareTrainingNode();
    EditorStatus = gesSetup;
    XORDraw();
}

// Applies the offset for good: first the selected nodes, then the selected vertices, then the
// areas bounded by the changed lines. It reads the selection but does not clear it; On_tm_MouseUp
// does so afterwards.
void TNodeEditor::StoreNode()
{
    TRectEntity* r = R();
    TRectEntityQTree* nodeTree = NodeQT();
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) {
        auto* node = dynamic_cast<TNode*>(ElementFromHandle(*it));
        if (!node) continue;
        // The node is taken from its owners, the tree included, before its position changes, and
        // filed again at the new place. If no tree takes it and nobody owns it, it is deleted
        // here, or it would be lost.
        RemoveElementOwners(node);
        const double x = node->NodeX() + m_dX, y = node->NodeY() + m_dY;
        node->SetNodeX(x);
        node->SetNodeY(y);
        node->SetByDoubleRect({x - 1, y - 1, x + 1, y + 1});
        node->SetAbsRefX(x);
        node->SetAbsRefY(y);
        if (!nodeTree || !nodeTree->Extend(node))
            if (node->NoOwners()) delete node;
    }
    std::vector<TAreaElement*> areas;
    for (const auto& [ref, indices] : m_points) {
        auto* line = dynamic_cast<TPolyLineElement*>(ElementFromHandle(ref));
        if (!line) continue;
        for (int i : indices)
            if (i < line->CoordsCount()) line->SetCoord(i, Shifted(line->Coord(i), m_dX, m_dY));
        line->RecalculateRect();
        line->CalculateLabelProps();
        r->UpdateRect(line);
        // An area is listed once even if several of its border lines moved. The list is worked off
        // after this loop, so an area is updated when its lines have their final shape.
        for (int k = 0; k < line->GetOwnersCount(); ++k)
            if (auto* area = dynamic_cast<TAreaElement*>(line->GetOwnerEntity(k));
                area && std::find(areas.begin(), areas.end(), area) == areas.end())
                areas.push_back(area);
        // The line index follows the line to its new extent.
        Refile(LineQT(), IndexHolder(line));
    }
    auto placer = std::make_unique<TAreaPointPlacer>();
    TWorld* world = World();
    for (TAreaElement* area : areas) {
        area->Update();
        area->RecalculateRect();
        placer->SetInput(area);
        placer->DoIt();
        for (int k = 0; k < area->GetOwnersCount(); ++k)
            if (auto* g = dynamic_cast<TGeometryElement*>(area->GetOwnerEntity(k))) {
                // The elements that show a changed area get the time and the user of the change,
                // because their own outline was altered through the shared lines.
                g->SetTimeStamp(NowAsDateTime());
                if (world) g->SetUID(world->UID);
                g->Update();
            }
    }
    // The owner of the main level that lies under the auxiliary project entity is named in the
    // message as the changed project. Without such an entity or owner the message carries null.
    TEntity* project = nullptr;
    if (TEntity* aux = AuxProjects(); aux && Level())
        for (int k = 0; k < Level()->GetOwnersCount() && !project; ++k)
            if (TEntity* owner = Level()->GetOwnerEntity(k); owner && owner->IsMyOwner(aux)) project = owner;
    PostMsg(tm_ModelChanged, nullptr, project, false);
    PostMsgToOwners(tm_ReViewByElement, r, false);
}

// Inserts or deletes the vertex found by the last hover. Inserting accepts an index equal to the
// vertex count, which appends; deleting needs an existing vertex. The hover offers inner vertices
// only, so a line keeps its ends and its nodes.
void TNodeEditor::EditVertex(bool insert)
{
    TPolyLineElement* line = SelL();
    if (!line || SelP < 0) return;
    const int n = line->CoordsCount();
    if (insert ? SelP > n : SelP >= n) return;
    // The squares are drawn from the line's vertices through the stored indices, so they have to
    // be erased before either changes.
    XORDraw();
    if (insert)
        line->InsertXY(SelP, XIns, YIns);
    else
        line->DeleteCoord(SelP);
    // The selected vertices of the line keep pointing at the same vertices.
    if (auto it = m_points.find(ElementHandle(line)); it != m_points.end()) {
        // With 2 and 5 selected, inserting at 3 gives 2 and 6, and deleting 3 gives 2 and 4. A
        // second set is filled because the members of a set cannot be changed in place.
        std::set<int> moved;
        for (int i : it->second) {
            if (insert)
                moved.insert(i >= SelP ? i + 1 : i);
            else if (i != SelP)
                moved.insert(i > SelP ? i - 1 : i);
        }
        it->second = std::move(moved);
        if (it->second.empty()) m_points.erase(it);
    }
    line->RecalculateRect();
    Refile(LineQT(), IndexHolder(line));
    // The vertex the cursor was over is gone or moved on.
    m_selL = 0;
    SelP = -1;
    SelStatus = ness_None;
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    PostMsgToOwners(tm_ReViewByElement, line, false);
    ProcessPendingMessages();
    XORDraw();
}

// ---------------------------------------------------------------- drawing

void TNodeEditor::XORDraw()
{
    TDevice* device = Device();
    if (!device || (EditorStatus != gesSelect && EditorStatus != gesSetup)) return;
    device->SetXorMode(true);
    const QColor color = ColorToQColor(Color);
    device->SetPen(QPen(color, 1, Qt::SolidLine));
    device->SetBrush(QBrush(color));
    bool drawn = false;
    if (EditorStatus == gesSelect) {
        // The half sizes are converted from pixels, so the squares look the same at each map
        // scale: 14 pixels wide for a node, 10 for a vertex.
        const double nodeHalf = ModelLength(7), pointHalf = ModelLength(5);
        for (quint32 ref : m_nodes)
            if (auto* node = dynamic_cast<TNode*>(ElementFromHandle(ref))) {
                device->Rectangle(node->NodeX() - nodeHalf, node->NodeY() - nodeHalf,
                    node->NodeX() + nodeHalf, node->NodeY() + nodeHalf);
                drawn = true;
            }
        for (const auto& [ref, indices] : m_points) {
            auto* line = dynamic_cast<TPolyLineElement*>(ElementFromHandle(ref));
            if (!line) continue;
            const int last = line->CoordsCount() - 1;
            for (int i : indices) {
                // End vertices come into the selection through their node, whose larger square
                // already marks the place.
                if (i <= 0 || i >= last) continue;
                const TDoubleCoord c = line->Coord(i);
                device->Rectangle(c.X - pointHalf, c.Y - pointHalf, c.X + pointHalf, c.Y + pointHalf);
                drawn = true;
            }
        }
    } else {
        for (const auto& chain : m_chains) {
            for (size_t i = 0; i < chain.size(); ++i) {
                const TDoubleCoord c = chain[i].fixed ? chain[i].c : Shifted(chain[i].c, m_dX, m_dY);
                if (i == 0)
                    device->MoveTo(c.X, c.Y);
                else
                    device->LineTo(c.X, c.Y);
            }
            drawn = true;
        }
    }
    device->SetXorMode(false);
    if (drawn) ShowDrawing();
}

// Toggles the drag frame, in device pixels as the mouse reports them. m_selectRectShown flips with
// each call, so the drag handlers know whether a frame has to be erased first.
void TNodeEditor::DrawSelectRect()
{
    TDevice* device = Device();
    if (!device) return;
    device->SetXorMode(true);
    device->SetPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    device->MoveToDevice(m_press.left(), m_press.top());
    device->LineToDevice(m_press.right(), m_press.top());
    device->LineToDevice(m_press.right(), m_press.bottom());
    device->LineToDevice(m_press.left(), m_press.bottom());
    device->LineToDevice(m_press.left(), m_press.top());
    device->SetXorMode(false);
    m_selectRectShown = !m_selectRectShown;
    ShowDrawing();
}

// ---------------------------------------------------------------- input

void TNodeEditor::RegisterCursors()
{
    for (const char* name : {"NOSELECT", "POINTOLD", "NODEOLD", "LINESELECT", "POINTSELECTED", "NODESELECTED",
             "LINESELECTED", "POINTOLDMOVE", "NODEOLDMOVE", "SNAP_LPOINT", "SNAP_LBODY", "POINTNEW",
             "POINTDELETE", "SELECTVAR"})
        NewCursorname(QString::fromLatin1(name));
}

// Stores the pointer in model coordinates together with the Shift and Ctrl state. If the message
// is no mouse event or there is no projection, the former values stay.
void TNodeEditor::ReadMouse(TKavraMessage* message)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p) return;
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    SelShift = m->FShift & ssShift;
    SelCtrl = m->FShift & ssCtrl;
}

void TNodeEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    if (!dynamic_cast<TKavraMouseEvent*>(message) || !Active()) return;
    ReadMouse(message);
    if (EditorStatus == gesSelect)
        CHangeSelectCursor();
    else if (EditorStatus == gesSetup)
        CHangeSetupCursor();
}

// The press point becomes the fixed corner of the frame should a drag follow. A mere click leaves
// this rectangle unused.
void TNodeEditor::On_tm_MouseDown(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || EditorStatus != gesSelect) return;
    m_press = QRect(QPoint(m->FX, m->FY), QPoint(m->FX, m->FY));
}

void TNodeEditor::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    if (EditorStatus != gesSelect) return;
    handled = true;
    m_dragging = true;
    m_press.setBottomRight(m_press.topLeft() + QPoint(2, 2));
    DrawSelectRect();
}

void TNodeEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || !m_dragging || EditorStatus != gesSelect) return;
    handled = true;
    // The old frame has to be erased while m_press still holds its corners; after the next
    // statement it could no longer be drawn in the same place.
    if (m_selectRectShown) DrawSelectRect();
    m_press.setBottomRight(QPoint(m->FX, m->FY));
    DrawSelectRect();
}

void TNodeEditor::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    if (!m_dragging) return;
    handled = true;
    m_dragging = false;
    if (m_selectRectShown) DrawSelectRect();
    // Erases the squares of the selection as it was before the drag; the call at the end draws
    // them with the additions. A drag adds to the selection and removes nothing from it.
    XORDraw();
    TPageProjection* p = Projection();
    if (p) {
        const double xmin = p->GetModelX(m_press.left()), ymin = p->GetModelY(m_press.bottom());
        const double xmax = p->GetModelX(m_press.right()), ymax = p->GetModelY(m_press.top());
        bool warned = false;
        // However many refused nodes and lines the frame holds, the user sees the warning once per
        // drag, and not at all when no text is set.
        auto warn = [&] {
            if (warned || VarningText.isEmpty()) return;
            warned = true;
            dx::ui::ui().message(VarningText, dx::ui::MessageKind::Warning);
        };
        TQTreeWalker walker;
        std::vector<TElement*> found;
        if (TRectEntityQTree* nodes = NodeQT())
            for (TElement* e = walker.GetFirstElementForRectangle(nodes, xmin, ymin, xmax, ymax, 0); e;
                 e = walker.GetNextElement())
                found.push_back(e);
        for (TElement* e : found)
            if (auto* node = dynamic_cast<TNode*>(e)) {
                // The tree answers by the square filed around a node, which reaches one unit
                // beyond it, so the point itself is tested. A node at x = 100 is filed up to 101
                // and could be found by a frame starting at 100.5.
                if (node->NodeX() < xmin || node->NodeX() > xmax || node->NodeY() < ymin
                    || node->NodeY() > ymax)
                    continue;
                if (!CheckNode(node))
                    warn();
                else if (!IsSelectedNode(node))
                    SelectNode(node);
            }
        found.clear();
        if (TRectEntityQTree* lines = LineQT())
            for (TElement* e = walker.GetFirstElementForRectangle(lines, xmin, ymin, xmax, ymax, 0); e;
                 e = walker.GetNextElement())
                found.push_back(e);
        for (TElement* e : found) {
            TPolyLineElement* line = LineOfHit(e);
            // A line of two vertices has nothing but ends, and those were handled with the nodes
            // above.
            if (!line || line->CoordsCount() <= 2) continue;
            if (!CheckLine(line)) {
                warn();
                continue;
            }
            for (int i = 1; i < line->CoordsCount() - 1; ++i) {
                const TDoubleCoord c = line->Coord(i);
                if (xmin <= c.X && c.X <= xmax && ymin <= c.Y && c.Y <= ymax) SelectLinePoint(line, i);
            }
        }
    }
    XORDraw();
}

// The click logic. During a move any button ends it: the left one stores, another drops the move,
// and both clear the selection. Otherwise Ctrl edits a vertex, Shift adds to the selection, and a
// plain click starts a move.
void TNodeEditor::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || EditorStatus == gesPrepare) return;
    if (EditorStatus == gesSetup) {
        handled = true;
        // The chains go before StoreNode runs, while the offset and the chains are still those
        // last drawn.
        XORDraw();
        if (m->FButton == mbLeft) StoreNode();
        m_chains.clear();
        ClearSelect();
        EditorStatus = gesSelect;
        SetCursorIndex(kCurNone);
        return;
    }
    if (EditorStatus != gesSelect || m_dragging) return;
    // What lies under the pointer now, not what a hover found before the
    // last change.
    ReadMouse(message);
    CHangeSelectCursor();
    handled = true;
    if (m->FButton == mbRight) {
        // A right click on empty ground drops the selection; over an object it is kept.
        if (SelStatus == ness_None) {
            XORDraw();
            ClearSelect();
        }
        return;
    }
    if (SelStatus == ness_None) return;
    if (SelCtrl) {
        // After a deletion EditVertex leaves SelStatus at none, so the second condition does not
        // hold as well.
        if (SelStatus == ness_Point) EditVertex(false);
        if (SelStatus == ness_Insert) EditVertex(true);
        return;
    }
    if (SelShift) {
        if (SelSel) return;
        XORDraw();
        if (SelStatus == ness_Node) SelectNode(SelN());
        if (SelStatus == ness_Point) SelectLinePoint(SelL(), SelP);
        XORDraw();
        return;
    }
    // While something is selected, only a click on a selected object starts a move; a click
    // elsewhere on an unselected one is ignored. With nothing selected, the object hit is selected
    // and moved at once.
    if (IsSelect) {
        if (SelSel) StartMove();
        return;
    }
    if (SelStatus == ness_Node) SelectNode(SelN());
    if (SelStatus == ness_Point) SelectLinePoint(SelL(), SelP);
    StartMove();
}

void TNodeEditor::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* k = dynamic_cast<TKavraKeyEvent*>(message);
    if (!k || EditorStatus == gesPrepare) return;
    // Esc drops a running move and the selection. Nothing has to be restored, because the model is
    // not touched until StoreNode.
    if (k->FKey == 27) {
        handled = true;
        XORDraw();
        m_chains.clear();
        ClearSelect();
        EditorStatus = gesSelect;
        SetCursorIndex(kCurNone);
        return;
    }
    TPointLineSnapTool* snap = SnapTool();
    if (EditorStatus != gesSetup || !snap) return;
    // During a move Shift turns snapping to the body of a line on or off, and the space bar turns
    // snapping to lines as a whole. The change is felt at the next mouse move, when
    // CHangeSetupCursor asks Snapping again.
    if (k->FKey == 16) {
        handled = true;
        snap->SnapToLineBody = !snap->SnapToLineBody;
    } else if (k->FKey == 32) {
        handled = true;
        snap->SnapToLine = !snap->SnapToLine;
    }
}

void TNodeEditor::On_tm_Review(TKavraMessage*&, bool&)
{
    ProcessPendingMessages();
    XORDraw();
}

void TNodeEditor::On_Activate()
{
    // While the trees are being built the status is gesPrepare, which the click, key and drag
    // handlers turn away. Building can process pending messages, so input may arrive before the
    // trees are complete.
    EditorStatus = gesPrepare;
    SetHighActivity(true);
    if (!m_wasActive || !NodeQT()) PrepareQTree();
    m_wasActive = true;
    EditorStatus = gesSelect;
    // A finder still marked busy would make CHangeSelectCursor return before each search.
    QTFinder()->SetStatusBit(TTool::stBusy, false);
    // XOR with zero leaves a pixel as it was, so marks in colour 0 would be invisible.
    if (Color == 0) Color = 12632256;
    TGraphicEditor::On_Activate();
    SetHighActivity(false);
    IsSelect = false;
}

void TNodeEditor::On_DeActivate()
{
    TGraphicEditor::On_DeActivate();
    XORDraw();
    m_chains.clear();
    ClearSelect();
    // Lines may be changed by others while the tool is off, so both trees are given up. Clearing
    // m_wasActive makes the next activation build them anew.
    SetTree(m_nodeQT, nullptr);
    SetTree(m_lineQT, nullptr);
    m_wasActive = false;
}

// ---------------------------------------------------------------- TLineBorderZip

namespace {

TPolyLineElement* PolyLineOf(TElement* e)
{
    if (auto* line = dynamic_cast<TPolyLineElement*>(e)) return line;
    if (auto* g = dynamic_cast<TGeometryElement*>(e))
        return dynamic_cast<TPolyLineElement*>(g->GetGeometry());
    return nullptr;
}

// The children of the layers, as the zip takes them: lines held directly.
void ChildrenOf(TEntity* level, std::vector<TRectEntity*>& into)
{
    for (int i = 0; level && i < level->Count(); ++i)
        if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && PolyLineOf(r)) into.push_back(r);
}

// The nodes where the lines' ends meet, in a new tree; none without a node.
TRectEntityQTree* NodeTreeOf(const std::vector<TRectEntity*>& lines, const QString& name)
{
    std::map<std::pair<double, double>, TNode*> nodes;
    auto nodeAt = [&](TDoubleCoord c) {
        TNode*& node = nodes[{c.X, c.Y}];
        if (!node) {
            node = new TNode();
            node->SetNodeX(c.X);
            node->SetNodeY(c.Y);
        }
        return node;
    };
    for (TRectEntity* holder : lines) {
        TPolyLineElement* line = PolyLineOf(holder);
        if (!line || line->CoordsCount() < 2) continue;
        nodeAt(line->Coord(0))->AddLine(line, true);
        nodeAt(line->Coord(line->CoordsCount() - 1))->AddLine(line, false);
    }
    if (nodes.empty()) return nullptr;
    auto* tree = new TRectEntityQTree();
    tree->SetName(name);
    for (auto& [at, node] : nodes) {
        node->SetByDoubleRect({at.first - 1, at.second - 1, at.first + 1, at.second + 1});
        node->SetAbsRefX(at.first);
        node->SetAbsRefY(at.second);
        if (!tree->Extend(node) && node->NoOwners()) delete node;
    }
    return tree;
}

TRectEntityQTree* LineTreeOf(const std::vector<TRectEntity*>& lines, const QString& name)
{
    auto* tree = new TRectEntityQTree();
    tree->SetName(name);
    for (TRectEntity* r : lines)
        if (r->IsValid()) tree->Extend(r);
    return tree;
}

// The index of the line's end at the node; -1 when the node is no end of
// it.
int EndIndexAt(TNode* node, TPolyLineElement* line)
{
    if (!node || !line) return -1;
    for (int k = 0; k < node->BranchCount(); ++k)
        if (TNodeBranch* b = node->Branch(k); b && b->Line() == line)
            return b->LineBegin() ? 0 : line->CoordsCount() - 1;
    return -1;
}

// A Roman numeral of the zip's ends drawn in page pixels about (x, y).
void DrawNumeral(TDevice* device, const QColor& color, int numeral, qint32 x, qint32 y)
{
    auto stroke = [&](int width, qint32 x1, qint32 y1, qint32 x2, qint32 y2) {
        device->SetPen(QPen(color, width, Qt::SolidLine));
        device->MoveToDevice(x1, y1);
        device->LineToDevice(x2, y2);
    };
    static const std::vector<int> kStrokes[] = {{0}, {-3, 3}, {-5, 0, 5}, {-5}};
    static const int kSerif[][2] = {{-5, 5}, {-8, 8}, {-10, 10}, {-10, 11}};
    for (int dx : kStrokes[numeral]) stroke(3, x + dx, y + 10, x + dx, y - 10);
    // IV has one upright in the table; the two slanting strokes here make the V.
    if (numeral == 3) {
        stroke(3, x, y - 10, x + 3, y + 13);
        stroke(3, x + 3, y + 13, x + 6, y - 10);
        stroke(0, x + 3, y + 11, x + 3, y + 2);
    }
    stroke(0, x + kSerif[numeral][0], y - 12, x + kSerif[numeral][1], y - 12);
    stroke(0, x + kSerif[numeral][0], y + 12, x + kSerif[numeral][1], y + 12);
}

}  // namespace

// Zips border 1 onto border 2 in five steps held in SelStatus: the first end on border 1, the
// first on border 2, the second on border 1, the second on border 2, and a click that carries it
// out. An end is a node or an inner vertex. Border 1 takes the shape of border 2, which lends its
// coordinates.
KAVRA_IMPLEMENT(TLineBorderZip, kUnitNodes)

void TLineBorderZip::DescribeClass(TClassBuilder<TLineBorderZip>& b)
{
    using E = TLineBorderZip;
    b.prop(
        "LevelName", [](E* e) { return e->LevelName; }, [](E* e, const QString& v) { e->LevelName = v; });
    b.prop(
        "LevelpName", [](E* e) { return e->LevelpName; }, [](E* e, const QString& v) { e->LevelpName = v; });
    b.prop(
        "Level1Name", [](E* e) { return e->Level1Name; }, [](E* e, const QString& v) { e->Level1Name = v; });
    b.prop(
        "Level1pName", [](E* e) { return e->Level1pName; },
        [](E* e, const QString& v) { e->Level1pName = v; });
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop(
        "AuxProjectsName", [](E* e) { return e->AuxProjectsName; },
        [](E* e, const QString& v) { e->AuxProjectsName = v; });
    b.prop(
        "OnlyLevel", [](E* e) { return e->OnlyLevel; }, [](E* e, bool v) { e->OnlyLevel = v; });
    b.readOnly("SelStatus", [](E* e) { return e->SelStatus; }).never();
}

TLineBorderZip::~TLineBorderZip() = default;

TRectEntityQTree* TLineBorderZip::NodeQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_nodeQT));
}
TRectEntityQTree* TLineBorderZip::LineQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_lineQT));
}
TRectEntityQTree* TLineBorderZip::Node1QT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_node1QT));
}
TRectEntityQTree* TLineBorderZip::Line1QT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_line1QT));
}

TRectEntity* TLineBorderZip::R()
{
    if (auto* r = dynamic_cast<TRectEntity*>(ElementFromHandle(m_r))) return r;
    auto* r = new TRectEntity();
    AddElement(r);
    m_r = ElementHandle(r);
    return r;
}

TNode* TLineBorderZip::SelN() const { return dynamic_cast<TNode*>(ElementFromHandle(m_selN)); }
TPolyLineElement* TLineBorderZip::SelL() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_selL));
}
TNode* TLineBorderZip::N11() const { return dynamic_cast<TNode*>(ElementFromHandle(m_n11)); }
TNode* TLineBorderZip::N12() const { return dynamic_cast<TNode*>(ElementFromHandle(m_n12)); }
TNode* TLineBorderZip::N21() const { return dynamic_cast<TNode*>(ElementFromHandle(m_n21)); }
TNode* TLineBorderZip::N22() const { return dynamic_cast<TNode*>(ElementFromHandle(m_n22)); }
void TLineBorderZip::SetN11(TNode* n) { m_n11 = ElementHandle(n); }
void TLineBorderZip::SetN12(TNode* n) { m_n12 = ElementHandle(n); }
void TLineBorderZip::SetN21(TNode* n) { m_n21 = ElementHandle(n); }
void TLineBorderZip::SetN22(TNode* n) { m_n22 = ElementHandle(n); }
TPolyLineElement* TLineBorderZip::L1() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_l1));
}
TPolyLineElement* TLineBorderZip::L2() const
{
    return dynamic_cast<TPolyLineElement*>(ElementFromHandle(m_l2));
}
void TLineBorderZip::SetL1(TPolyLineElement* l) { m_l1 = ElementHandle(l); }
void TLineBorderZip::SetL2(TPolyLineElement* l) { m_l2 = ElementHandle(l); }

void TLineBorderZip::SetTree(quint32& ref, TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(ref);
    ref = ElementHandle(tree);
    Hold(tree);
    if (old && old != tree) Release(old);
}

// Builds a node tree and a line tree for each of the two layers, the further level of a layer
// being added to its main one. A missing main level or a layer without nodes ends the work, so the
// trees of a layer done before stay in place.
void TLineBorderZip::PrepareQTree()
{
    m_auxProjects = 0;
    if (!AuxProjectsName.isEmpty()) {
        TEntity* aux = FindLevel(AuxProjectsName);
        if (!aux) return;
        m_auxProjects = ElementHandle(aux);
    }
    const struct {
        const QString& level;
        const QString& further;
        quint32& nodes;
        quint32& lines;
        const char* progress;
        const char* nodeName;
        const char* lineName;
    } layers[] = {
        {LevelName, LevelpName, m_nodeQT, m_lineQT, "Příprava vrstev 1...", "Node QT", "Line QT"},
        {Level1Name, Level1pName, m_node1QT, m_line1QT, "Příprava vrstev 2...", "Node1 QT", "Line1 QT"},
    };
    for (const auto& layer : layers) {
        TEntity* level = FindLevel(layer.level);
        if (!level) return;
        std::vector<TRectEntity*> lines;
        ChildrenOf(level, lines);
        if (!layer.further.isEmpty()) ChildrenOf(FindLevel(layer.further), lines);
        TRectEntityQTree* nodes = NodeTreeOf(lines, QString::fromLatin1(layer.nodeName));
        if (!nodes) return;
        StartProgress(QString::fromUtf8(layer.progress), 0, 1);
        SetTree(layer.nodes, nodes);
        SetTree(layer.lines, LineTreeOf(lines, QString::fromLatin1(layer.lineName)));
        EndProgress();
    }
}

// Forgets the picked ends and lines but leaves the step alone; callers set SelStatus back to 1
// themselves.
void TLineBorderZip::ClearSelect()
{
    m_n11 = m_n12 = m_n21 = m_n22 = 0;
    m_l1 = m_l2 = 0;
    P11 = P12 = P21 = P22 = -1;
}

// On a hit it sets m_selN and SelEStatus; on a miss both keep what they had, so the caller can go
// on to try another tree or FindVertex.
bool TLineBorderZip::FindNode(TRectEntityQTree* tree)
{
    if (!tree) return false;
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    finder->SetInput(tree);
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    finder->Tolerance = ModelLength(PixelTolerance);
    finder->DoIt();
    auto* node = dynamic_cast<TNode*>(finder->Output());
    if (!node) return false;
    m_selN = ElementHandle(node);
    SelEStatus = ness_Node;
    return true;
}

// Looks at the one line the finder returns and takes its nearest inner vertex within the
// tolerance, by the same early stop as in the vertex editor. Ends are left to FindNode, so a line
// of two vertices gives no hit.
bool TLineBorderZip::FindVertex(TRectEntityQTree* tree)
{
    if (!tree) return false;
    const double tol = ModelLength(PixelTolerance);
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    finder->SetInput(tree);
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    finder->Tolerance = tol;
    finder->DoIt();
    TPolyLineElement* line = PolyLineOf(finder->Output());
    if (!line || line->CoordsCount() <= 2) return false;
    const std::span<const TDoubleCoord> v = line->CoordsView();
    double best = 2 * tol;
    int taken = -1;
    for (int i = 1; i < int(v.size()) - 1; ++i) {
        const TDoubleCoord c = v[size_t(i)];
        const double d = GiveDistance(X, Y, c.X, c.Y);
        if (!(std::abs(X - c.X) <= tol && std::abs(Y - c.Y) <= tol && d <= tol)) {
            if (best < tol) break;
            continue;
        }
        if (d < best) {
            best = d;
            taken = i;
        }
    }
    if (taken < 0) return false;
    m_selL = ElementHandle(line);
    SelP = taken;
    SelEStatus = ness_Point;
    return true;
}

// Accepts the node under the pointer as second end of a border only if one line joins it to the
// first end. If the first end is a vertex, the node must be an end of that vertex's line. A
// refused node is taken back, and a click then does nothing.
void TLineBorderZip::TestNodeConnection(TNode* first, TPolyLineElement* line)
{
    TNode* node = SelN();
    bool ok = false;
    if (node && first) {
        TPolyLineElement* shortest = nullptr;
        for (int k = 0; k < node->BranchCount(); ++k) {
            TNodeBranch* b = node->Branch(k);
            auto* l = b ? dynamic_cast<TPolyLineElement*>(b->Line()) : nullptr;
            if (!l || EndIndexAt(first, l) < 0) continue;
            // The line's other end must be the first node.
            const int here = b->LineBegin() ? 0 : l->CoordsCount() - 1;
            if (EndIndexAt(first, l) == here) continue;
            if (!shortest || l->Length() < shortest->Length()) shortest = l;
        }
        if (shortest) {
            m_selL = ElementHandle(shortest);
            ok = true;
        }
    } else if (node && line) {
        ok = EndIndexAt(node, line) >= 0;
    }
    if (!ok) {
        m_selN = 0;
        SelEStatus = ness_None;
    }
}

// The same check for a vertex: its line must end at the first node or, if the first end was a
// vertex too, be the same line with another index.
void TLineBorderZip::TestVertexConnection(TNode* first, TPolyLineElement* line, int index)
{
    TPolyLineElement* hovered = SelL();
    const bool ok = first ? EndIndexAt(first, hovered) >= 0 : (hovered && hovered == line && SelP != index);
    if (!ok) {
        m_selL = 0;
        SelP = -1;
        SelEStatus = ness_None;
    }
}

// Each step searches only where its end may lie. The cursor numbers follow the list in
// RegisterCursors: 1 to 4 for a vertex and 5 to 8 for a node of that step, 9 and 10 for a refused
// vertex or node, 11 for ready.
void TLineBorderZip::CHangeSelectCursor()
{
    SelEStatus = ness_None;
    m_selN = 0;
    m_selL = 0;
    SelP = -1;
    if (QTFinder()->Busy()) return;
    int cursor = 0;
    switch (SelStatus) {
    case 1: {
        // The layer of the hit is border 1.
        int layer = 0;
        if (FindNode(NodeQT()))
            layer = 1;
        else if (!OnlyLevel && FindNode(Node1QT()))
            layer = 2;
        else if (FindVertex(LineQT()))
            layer = 1;
        else if (!OnlyLevel && FindVertex(Line1QT()))
            layer = 2;
        // The layer hit first becomes border 1, and the handles are set so that m_selNQT and
        // m_selLQT mean its trees and those ending in 1 the trees of the other layer. Later steps
        // use just these four, so the user may begin on either layer unless OnlyLevel is set.
        if (layer == 0) break;
        const bool second = layer == 2;
        m_selNQT = second ? m_node1QT : m_nodeQT;
        m_selLQT = second ? m_line1QT : m_lineQT;
        m_selNQT1 = second ? m_nodeQT : m_node1QT;
        m_selLQT1 = second ? m_lineQT : m_line1QT;
        cursor = SelEStatus == ness_Node ? 5 : 1;
        break;
    }
    case 2:
        if (FindNode(dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_selNQT1))))
            cursor = 6;
        else if (FindVertex(dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_selLQT1))))
            cursor = 2;
        break;
    case 3:
    case 4: {
        // Step 3 looks for the second end on border 1, step 4 for the one on border 2; the two
        // differ in the trees and in the first end they are checked against.
        const bool three = SelStatus == 3;
        auto* nodes = dynamic_cast<TRectEntityQTree*>(ElementFromHandle(three ? m_selNQT : m_selNQT1));
        auto* lines = dynamic_cast<TRectEntityQTree*>(ElementFromHandle(three ? m_selLQT : m_selLQT1));
        TNode* first = three ? N11() : N21();
        TPolyLineElement* line = three ? L1() : L2();
        const int index = three ? P11 : P21;
        if (FindNode(nodes)) {
            TestNodeConnection(first, line);
            cursor = SelEStatus == ness_Node ? (three ? 7 : 8) : 10;
        } else if (FindVertex(lines)) {
            TestVertexConnection(first, line, index);
            cursor = SelEStatus == ness_Point ? (three ? 3 : 4) : 9;
        }
        break;
    }
    default:
        cursor = 11;
        break;
    }
    SetCursorIndex(cursor);
}

void TLineBorderZip::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || !Active() || EditorStatus != gesSelect) return;
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    CHangeSelectCursor();
}

void TLineBorderZip::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus != gesSelect) return;
    handled = true;
    // A right click drops the picks at any step; the marks are erased first, while the picks still
    // say where they are.
    if (m->FButton == mbRight) {
        XORDraw();
        ClearSelect();
        SelEStatus = ness_None;
        SelStatus = 1;
        return;
    }
    // What lies under the pointer at the click.
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    CHangeSelectCursor();
    // A click that hits nothing, or an end refused by the connection checks, leaves the step as it
    // is. Step 5 needs no object, as any place will do to confirm.
    if (SelEStatus == ness_None && SelStatus != 5) return;
    XORDraw();
    const bool node = SelEStatus == ness_Node;
    switch (SelStatus) {
    case 1:
        m_n11 = node ? m_selN : 0;
        if (!node) {
            m_l1 = m_selL;
            P11 = SelP;
        }
        break;
    case 2:
        m_n21 = node ? m_selN : 0;
        if (!node) {
            m_l2 = m_selL;
            P21 = SelP;
        }
        break;
    case 3:
        m_n12 = node ? m_selN : 0;
        if (node) {
            // With a node at both ends the line is known only now, as the one TestNodeConnection
            // chose. If the first end was a vertex, its line was stored in step 1 and stays.
            if (N11()) m_l1 = m_selL;
        } else {
            m_l1 = m_selL;
            P12 = SelP;
        }
        break;
    case 4:
        m_n22 = node ? m_selN : 0;
        if (node) {
            if (N21()) m_l2 = m_selL;
        } else {
            m_l2 = m_selL;
            P22 = SelP;
        }
        break;
    default:
        ZipIt();
        return;
    }
    SelEStatus = ness_None;
    ++SelStatus;
    XORDraw();
}

// Gives the stretch of border 1 between its picked ends the vertices of border 2 between its own.
// Then it pulls along the lines that meet at the end nodes, refreshes the areas and starts again
// at step 1.
void TLineBorderZip::ZipIt()
{
    auto restart = [this] {
        ClearSelect();
        SelStatus = 1;
        SelEStatus = ness_None;
    };
    TPolyLineElement* l1 = L1();
    TPolyLineElement* l2 = L2();
    // One line for both borders would be zipped onto itself while it is
    // read.
    if (!l1 || !l2 || l1 == l2) {
        dx::ui::ui().message(QStringLiteral("Select Error: Line"), dx::ui::MessageKind::Error);
        restart();
        return;
    }
    // Picked nodes carry no vertex index, so it is worked out here from the line finally chosen.
    // Ends picked as vertices keep the index stored at the click.
    if (N11()) P11 = EndIndexAt(N11(), l1);
    if (N12()) P12 = EndIndexAt(N12(), l1);
    if (N21()) P21 = EndIndexAt(N21(), l2);
    if (N22()) P22 = EndIndexAt(N22(), l2);
    const int n1 = l1->CoordsCount(), n2 = l2->CoordsCount();
    // Both ends of a border on one vertex (a closed line picked at its one
    // node twice, or one vertex twice) leave no stretch to zip.
    if (P11 < 0 || P12 < 0 || P21 < 0 || P22 < 0 || P11 >= n1 || P12 >= n1 || P21 >= n2 || P22 >= n2
        || P11 == P12 || P21 == P22) {
        dx::ui::ui().message(QStringLiteral("Select Error: Point"), dx::ui::MessageKind::Error);
        restart();
        return;
    }
    TRectEntity* r = R();
    r->SetByDoubleRect(kEmptyDoubleRect);
    std::vector<TAreaElement*> areas;
    // To be called after a line has its new vertices: it refreshes the extent and label data, adds
    // the line to the redraw rectangle and notes the owning areas, each once.
    auto collect = [&](TPolyLineElement* line) {
        line->RecalculateRect();
        line->CalculateLabelProps();
        r->UpdateRect(line);
        for (int k = 0; k < line->GetOwnersCount(); ++k)
            if (auto* area = dynamic_cast<TAreaElement*>(line->GetOwnerEntity(k));
                area && std::find(areas.begin(), areas.end(), area) == areas.end())
                areas.push_back(area);
    };
    const TDoubleCoord first = l2->Coord(P21), second = l2->Coord(P22);
    l1->SetCoord(P11, first);
    l1->SetCoord(P12, second);
    int p11 = P11, p12 = P12, p21 = P21, p22 = P22;
    // The work below needs the first index on border 1 to be the lower. Both pairs are swapped
    // together, so each end of border 1 keeps its partner on border 2.
    if (p12 < p11) {
        std::swap(p11, p12);
        std::swap(p21, p22);
    }
    // Deleted from the top down, so the lower indices still to come do not shift. With ends 2 and
    // 6 the vertices 5, 4 and 3 go, and the second end comes to 3.
    for (int i = p12 - 1; i > p11; --i) l1->DeleteCoord(i);
    // From next to the second end towards the first: each goes in right
    // after the first end, so they end up in order from the first end.
    const int step = p22 > p21 ? -1 : 1;
    // The direction may differ between the lines, hence the step of either sign. With border 2
    // picked from 1 to 4, vertex 3 goes in at 3 and then vertex 2 at 3 pushes it to 4, giving
    // first end, 2, 3, second end.
    for (int i = p22 + step; i != p21; i += step) {
        const TDoubleCoord c = l2->Coord(i);
        l1->InsertXY(p11 + 1, c.X, c.Y);
    }
    collect(l1);
    const std::pair<TNode*, TDoubleCoord> ends[] = {{N11(), first}, {N12(), second}};
    // The other lines meeting at a moved node get the new point as their end, so they remain
    // joined to border 1. An end picked as a vertex has no node, and nothing else has to follow.
    for (const auto& [node, at] : ends) {
        if (!node) continue;
        node->SetNodeX(at.X);
        node->SetNodeY(at.Y);
        node->SetByDoubleRect({at.X - 1, at.Y - 1, at.X + 1, at.Y + 1});
        node->SetAbsRefX(at.X);
        node->SetAbsRefY(at.Y);
        for (int k = 0; k < node->BranchCount(); ++k) {
            TNodeBranch* b = node->Branch(k);
            auto* line = b ? dynamic_cast<TPolyLineElement*>(b->Line()) : nullptr;
            if (!line || line == l1) continue;
            line->SetCoord(b->LineBegin() ? 0 : line->CoordsCount() - 1, at);
            collect(line);
        }
    }
    auto placer = std::make_unique<TAreaPointPlacer>();
    for (TAreaElement* area : areas) {
        area->Update();
        placer->SetInput(area);
        placer->DoIt();
    }
    TEntity* project = nullptr;
    if (TEntity* aux = AuxProjects())
        for (int k = 0; k < l1->GetOwnersCount() && !project; ++k)
            if (TEntity* owner = l1->GetOwnerEntity(k); owner && owner->IsMyOwner(aux)) project = owner;
    PostMsg(tm_ModelChanged, nullptr, project, false);
    PostMsgToOwners(tm_ReViewByElement, r, false);
    restart();
}

// Marks one picked end, a node with a larger square than a vertex; an end not picked yet draws
// nothing. XORDraw calls it after checking the device and setting pen and XOR mode.
void TLineBorderZip::MarkEnd(TNode* node, TPolyLineElement* line, int index)
{
    TDevice* device = Device();
    double half = 0;
    TDoubleCoord at;
    if (node) {
        at = node->Position();
        half = ModelLength(7);
    } else if (line && index >= 0 && index < line->CoordsCount()) {
        at = line->Coord(index);
        half = ModelLength(5);
    } else {
        return;
    }
    device->Rectangle(at.X - half, at.Y - half, at.X + half, at.Y + half);
}

void TLineBorderZip::XORDraw()
{
    TDevice* device = Device();
    TPageProjection* p = Projection();
    if (!device || !p || EditorStatus != gesSelect) return;
    const QColor color = ColorToQColor(Color);
    device->SetXorMode(true);
    device->SetPen(QPen(color, 1, Qt::SolidLine));
    device->SetBrush(QBrush(color));
    MarkEnd(N11(), L1(), P11);
    MarkEnd(N21(), L2(), P21);
    MarkEnd(N12(), L1(), P12);
    MarkEnd(N22(), L2(), P22);
    // The numerals: I and II, III and IV, each pair on the line joining them.
    auto endOf = [](TNode* n, TPolyLineElement* l, int i, TDoubleCoord& at) {
        if (n) {
            at = n->Position();
            return true;
        }
        if (l && i >= 0 && i < l->CoordsCount()) {
            at = l->Coord(i);
            return true;
        }
        return false;
    };
    const double h = ModelLength(25);
    auto pair = [&](int numeral, bool hasA, TDoubleCoord a, bool hasB, TDoubleCoord b) {
        if (!hasA) return;
        // Until the partner is picked the numeral stands diagonally beside its end. Afterwards
        // both move onto the joining line, outside the ends: for ends at x = 0 and x = 10 and a
        // distance of 2 they stand at -2 and 12.
        TDoubleCoord la {a.X + h, a.Y + h};
        if (hasB) {
            const double d = GiveDistance(a.X, a.Y, b.X, b.Y);
            // Ends on the same point have no direction between them, and the division by their
            // distance must not happen; the first numeral then stays in its diagonal place and the
            // second is left out.
            if (d > 0) {
                la = {a.X - (b.X - a.X) / d * h, a.Y - (b.Y - a.Y) / d * h};
                const TDoubleCoord lb {b.X + (b.X - a.X) / d * h, b.Y + (b.Y - a.Y) / d * h};
                device->SetPen(QPen(color, 1, Qt::DotLine));
                device->MoveTo(a.X, a.Y);
                device->LineTo(b.X, b.Y);
                DrawNumeral(device, color, numeral + 1, p->GetPageX(lb.X), p->GetPageY(lb.Y));
            }
        }
        DrawNumeral(device, color, numeral, p->GetPageX(la.X), p->GetPageY(la.Y));
    };
    TDoubleCoord i1, i2, i3, i4;
    const bool h1 = endOf(N11(), L1(), P11, i1), h2 = endOf(N21(), L2(), P21, i2);
    const bool h3 = endOf(N12(), L1(), P12, i3), h4 = endOf(N22(), L2(), P22, i4);
    pair(0, h1, i1, h2, i2);
    pair(2, h3, i3, h4, i4);
    device->SetXorMode(false);
    ShowDrawing();
    ProcessPendingMessages();
}

TEntity* TLineBorderZip::AuxProjects() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_auxProjects));
}

void TLineBorderZip::RegisterCursors()
{
    for (const char* name : {"NOSELECT", "POINTOLD1", "POINTOLD2", "POINTOLD3", "POINTOLD4", "NODEOLD1",
             "NODEOLD2", "NODEOLD3", "NODEOLD4", "POINTNOSELECT", "NODENOSELECT", "OK"})
        NewCursorname(QString::fromLatin1(name));
}

void TLineBorderZip::On_tm_Review(TKavraMessage*&, bool&) { XORDraw(); }

void TLineBorderZip::On_Activate()
{
    EditorStatus = gesPrepare;
    SetHighActivity(true);
    // Trees, picks and step are set up on the first activation after a deactivation; a repeated
    // activation in between keeps a selection in progress.
    if (!m_wasActive) {
        PrepareQTree();
        ClearSelect();
        SelStatus = 1;
    }
    m_wasActive = true;
    EditorStatus = gesSelect;
    QTFinder()->SetStatusBit(TTool::stBusy, false);
    if (Color == 0) Color = 12632256;
    TGraphicEditor::On_Activate();
    SetHighActivity(false);
}

void TLineBorderZip::On_DeActivate()
{
    TGraphicEditor::On_DeActivate();
    XORDraw();
    // The trees of both layers are let go. The picks stay behind, and the next On_Activate clears
    // them before they are used.
    for (quint32* ref : {&m_nodeQT, &m_node1QT, &m_lineQT, &m_line1QT}) SetTree(*ref, nullptr);
    m_wasActive = false;
}
