#pragma once
// The node-and-branch topology of a set of clean lines (lines that meet only
// at their end points) and the faces it bounds, worked on the lines' vertex
// arrays.
//
// Branch b of line k is 2k for the line's begin and 2k + 1 for its end, so
// the branch at the other end of a line is b ^ 1. Every step of a face walk
// is a constant-time array look-up, and every branch belongs to exactly one
// face: tracing all faces costs one pass over the vertices.
#include "core/tools/tool.h"
#include "gis/geometry/doublecoord.h"
#include "gis/index/qtree.h"
#include "gis/index/walkers.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

class TNode;

// Line ends closer than this in both X and Y stand at one node.
inline constexpr double NodeTolerance = 1e-4;

// Faces whose absolute area is at most this are left without an area.
inline constexpr double MinFaceArea = 0.001;

class TLineNetwork {
public:
    // One face of the network: its branches in walking order (the face lies
    // on their right), the signed area of the walk (positive for a bounded
    // face, negative for the outside of a connected part) and the connected
    // part it belongs to.
    struct TFace {
        int FirstBranch = 0;  // index into FaceBranches()
        int BranchCount = 0;
        double Area = 0;
        int Component = 0;
        TDoubleRect Rect;
    };

    static int LineOf(int branch) { return branch >> 1; }
    static bool IsBegin(int branch) { return (branch & 1) == 0; }
    static int FarBranch(int branch) { return branch ^ 1; }
    static int BranchOf(int line, bool begin) { return 2 * line + (begin ? 0 : 1); }

    // Adds a line; the vertex array must outlive the network. Returns its
    // index. A line without two distinct vertices, or with a coordinate
    // that is not a finite number, gets no branches.
    int AddLine(std::span<const TDoubleCoord> coords);
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    std::span<const TDoubleCoord> Line(int line) const { return m_lines[line]; }

    // Files the line ends into nodes: an end joins the first node (in order
    // of creation) within tolerance of it in X and Y, otherwise it makes a
    // new node. Branches around each node are ordered by
    // CompareBranchDirections, equal directions in filing order (lines in
    // order, a line's begin before its end).
    void BuildNodes(double tolerance = NodeTolerance);

    // Files the line ends into nodes chosen by the caller (the node lists of
    // an index, for example): AddNode makes a node, FileBranch puts a line
    // end at it (a line without two distinct vertices is not filed) and
    // OrderBranches orders the branches of every node as BuildNodes does.
    int AddNode(TDoubleCoord coord);
    void FileBranch(int branch, int node);
    void OrderBranches();

    int NodeCount() const { return static_cast<int>(m_nodeCoord.size()); }
    TDoubleCoord NodeCoord(int node) const { return m_nodeCoord[node]; }
    int NodeBranchCount(int node) const { return m_nodeStart[node + 1] - m_nodeStart[node]; }
    int NodeBranch(int node, int k) const { return m_nodeBranches[m_nodeStart[node] + k]; }

    // The node a branch stands at, -1 for a line without branches or one
    // removed as dangling.
    int NodeOf(int branch) const { return m_branchNode[branch]; }
    bool HasBranch(int branch) const { return m_branchNode[branch] >= 0; }

    // The next branch counter-clockwise (left) or clockwise (right) around
    // the branch's node, wrapping around; the branch itself at a node with
    // one branch.
    int NextBranchLeft(int branch) const;
    int NextBranchRight(int branch) const;

    // The next branch of the face on the branch's right: along the line to
    // its other node, then the next branch left of the line's end there.
    int NextFaceBranch(int branch) const { return NextBranchLeft(FarBranch(branch)); }

    // Removes the lines that end at a node of one branch, and again those
    // left so by the removal, until every node has two branches or more.
    // Returns the number of lines removed.
    int RemoveDanglingLines();
    bool IsRemoved(int line) const { return m_removed[line]; }

    // Walks every face once. Faces whose absolute area is at most minArea
    // are not kept. No face is too long: a walk always returns to its start
    // within the branches of the network.
    void TraceFaces(double minArea = MinFaceArea);
    std::span<const TFace> Faces() const { return m_faces; }
    std::span<const int> FaceBranches() const { return m_faceBranches; }
    std::span<const int> FaceBranches(const TFace& f) const
    {
        return std::span<const int>(m_faceBranches).subspan(f.FirstBranch, f.BranchCount);
    }
    // The face on the right of a branch, -1 when it has none.
    int RightFace(int branch) const { return m_rightFace[branch]; }

    // The signed area of the walk from a branch around its face with every
    // coordinate relative to origin (see SubAreaValue).
    double WalkArea(int branch, TDoubleCoord origin) const;

    // Whether (x, y) lies strictly inside the ring of a face; a point on its
    // boundary may come out either way.
    bool FaceContains(const TFace& f, TDoubleCoord p) const;

    // For every face that is the outside of a connected part (negative
    // area), the bounded face of another part that holds it and is the
    // smallest one to do so; -1 when none does. Indexed as Faces().
    std::vector<int> EnclosingFaces() const;

private:
    std::vector<std::span<const TDoubleCoord>> m_lines;
    std::vector<TDoubleCoord> m_nodeCoord;
    std::vector<int> m_nodeStart;      // CSR offsets into m_nodeBranches
    std::vector<int> m_nodeBranches;   // the branches of every node in order
    std::vector<int> m_branchNode;     // per branch
    std::vector<int> m_filedNode;      // per branch, until OrderBranches
    std::vector<int> m_branchPos;      // per branch, its index at its node
    std::vector<int> m_nodeComponent;  // per node
    std::vector<char> m_removed;       // per line
    std::vector<TFace> m_faces;
    std::vector<int> m_faceBranches;
    std::vector<int> m_rightFace;

    void SortNodes(const std::vector<int>& branchNode);
    void FindComponents();
};

// The vertices of two lines joined at the node where both end (the pseudo-
// node merge): first's vertices keep their order; second's vertices but the
// one at the node are added on first's side of the node, so that second's
// far end becomes first's begin (first begins at the node) or its end.
// Nothing is joined (nullopt) when maxCoordsCount > 0 and the joined line
// would have more vertices, or when a line has fewer than two vertices. The
// inputs are not touched: a caller replaces its lines only with a result.
std::optional<std::vector<TDoubleCoord>> JoinAtNode(std::span<const TDoubleCoord> first, bool firstBegins,
    std::span<const TDoubleCoord> second, bool secondBegins, int maxCoordsCount);

// Connects one node to the nodes at the other ends of its lines; with
// DeletePseudoNode it first joins the two lines of a node of two branches
// into one and frees the node.
class TNodeConector : public TTool {
    KAVRA_CLASS(TNodeConector, TTool)
public:
    static void DescribeClass(TClassBuilder<TNodeConector>& b);
    bool JoinDifferentLines = false;
    bool DeletePseudoNode = false;
    qint32 MaxCoordsCount = 0;

    // Input: a node. Output: the node, or none when it was freed.
    void DoIt() override;
    // Joins the node's two lines into its first one; true when they were
    // joined (the node is then to be freed). The joined vertices are made
    // in full before anything changes, so a join that fails leaves both
    // lines and the node as they were.
    bool MergePseudoNode(TNode* node);
};

// Traces the face on the right of one branch into a polyline-area: a
// bounded face (positive walk) as an area with its label point, the
// outside of a connected part (negative walk) as a hole. Every branch of
// the face gets the area as its right area (the start branch of a hole
// keeps none); a face that cannot be closed leaves its branches marked.
class TCreateAreaForBranch : public TTool {
    KAVRA_CLASS(TCreateAreaForBranch, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateAreaForBranch>& b);
    // Input: a branch. Output: the new area, or none.
    void DoIt() override;
    // The signed area of the last walk.
    double AreaValue() const { return m_areaValue; }
    void SetAreaValue(double v) { m_areaValue = v; }

private:
    double m_areaValue = 0;
};

// ---------------------------------------------------------------- one cell of the line-end index
//
// What the leaf walkers of the line-end index do in each leaf cell. A cell
// holds its lines in the lists "BEGINS" (lines that begin in it) and "ENDS"
// (lines that end in it); lines filed in the cell itself, or in lists of
// another name, count with both ends. The nodes built from the line ends go
// into the cell's list "NODES".

// The cell's node list; made (and added to the cell) when make is set and
// it is missing.
TOwnerEntity* CellNodes(TEntity* cell, bool make);

// Files the line ends of the cell into its nodes: an end joins the first
// node of the list closer than NodeTolerance in X and Y, otherwise a new
// node at the end of the list. Every filed line is marked done. Returns the
// number of lines filed.
int FileCellLineEnds(TEntity* cell);

// Runs the connector on every node of the cell in list order (a node it
// frees makes the walk look at the same position again).
void ConnectCellNodes(TEntity* cell, TNodeConector& conector);

// One pass that removes dangling lines: the nodes from the last to the
// first; a node of one branch lets the node at the line's other end drop
// the line and its branch there, and goes itself. A node left with one
// branch goes in the same pass when it comes earlier in the list.
void RemoveCellDanglingLines(TEntity* cell);

// Frees the cell's lists "BEGINS" and "ENDS" (the lines stay with their
// other owners).
void DropCellEndLists(TEntity* cell);

// Traces the face on the right of every branch of the cell's nodes that has
// a line, no right area and no mark, and hands each area or hole made to
// insert. Returns the number made.
int CreateCellAreas(TEntity* cell, const std::function<void(TElement*)>& insert);

// ---------------------------------------------------------------- the leaf walkers of the line-end index

// Visits the leaf cells of a line-end index and counts them.
class TProchazecListuQTree : public TProchazecObjektu {
    KAVRA_CLASS(TProchazecListuQTree, TProchazecObjektu)
public:
    static void DescribeClass(TClassBuilder<TProchazecListuQTree>& b);
    void DoIt() override;
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
    qint32 LeavesCount() const { return m_pocetListu; }
    void SetLeavesCount(qint32 v) { m_pocetListu = v; }

protected:
    // Counts the leaf and shows the count.
    void CountLeaf();
    qint32 m_pocetListu = 0;
};

// Counts the leaves first and shows progress over more than 100.
class TProchazecListuQTreeGauge : public TProchazecListuQTree {
    KAVRA_CLASS(TProchazecListuQTreeGauge, TProchazecListuQTree)
public:
    void DoIt() override;
};

// Files the line ends of every leaf into its nodes.
class TPutNodesIntoQTree : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TPutNodesIntoQTree, TProchazecListuQTreeGauge)
public:
    void Process(TElement* element) override;
};

// Connects the nodes of every leaf (TNodeConector with these settings).
class TNodesConector : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TNodesConector, TProchazecListuQTreeGauge)
public:
    static void DescribeClass(TClassBuilder<TNodesConector>& b);
    void Process(TElement* element) override;
    bool JoinDifferentLines = false;
    bool DeletePseudoNodes = false;
    qint32 MaxCoordsCount = 0;
};

// One pass of dropping dangling lines in every leaf.
class TRemoveSingleLinesInQTree : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TRemoveSingleLinesInQTree, TProchazecListuQTreeGauge)
public:
    void Process(TElement* element) override;
};

// Frees the end lists of every leaf.
class TDeleteDirectRelationsToLinesInQTree : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TDeleteDirectRelationsToLinesInQTree, TProchazecListuQTreeGauge)
public:
    void Process(TElement* element) override;
};

// Traces the faces of every leaf's branches into areas and holes; the
// output is the area quadtree that holds them all.
class TCreateAreasForQTree : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TCreateAreasForQTree, TProchazecListuQTreeGauge)
public:
    void DoIt() override;
    void Process(TElement* element) override;
    TRectEntityQTree* UkladacPloch() const { return m_ukladacPloch; }
    qint32 AreaCount() const { return m_areaCount; }

private:
    TRectEntityQTree* m_ukladacPloch = nullptr;
    qint32 m_areaCount = 0;
};

// Files the line ends of one leaf cell (its input) into its nodes.
class TPutLinesIntoNodes : public TProchazecLinii {
    KAVRA_CLASS(TPutLinesIntoNodes, TProchazecLinii)
public:
    void DoIt() override;
};

// Registers the classes of topology building.
void RegisterTopologyBuildingClasses();
