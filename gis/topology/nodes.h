#pragma once
// Nodes and branches of a planar line network: the order of the line ends
// around a node and the values a face walk sums.
//
// A branch is one end of a line as seen from the node it stands at. The
// branches of a node are kept counter-clockwise from due east; turning to
// the next branch is an index step, and following a line to its other node
// and turning there walks around a face of the network with the face on the
// right.
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/geometry.h"

#include <span>

// The direction of the vector (dx, dy) in radians counter-clockwise from the
// positive X axis, in [0, 2π): due east is 0, a direction a hair below east
// is just below 2π (never 2π itself), the zero vector gives 0.
double BranchAngle(double dx, double dy);

// The one order of branch directions around a node, counter-clockwise from
// due east: -1 when a comes before b, 1 when after, 0 for the same
// direction. Decided on the vectors themselves (half plane, then the sign
// of the cross product), so directions that differ are never tied by the
// rounding of an angle, also right above and right below east. Branches of
// the same direction keep the order in which they were filed.
int CompareBranchDirections(TDoubleCoord a, TDoubleCoord b);

// The direction in which a line leaves its end: from the end vertex to the
// first following vertex that is not at the same place (vertex 0 to 1 from
// that end unless a vertex repeats). (0, 0) when every vertex is at one
// place or there are fewer than two.
TDoubleCoord BranchDirection(std::span<const TDoubleCoord> coords, bool fromBegin);

// The angle of the line at its end (BranchAngle of BranchDirection).
double BranchLineAngle(std::span<const TDoubleCoord> coords, bool fromBegin);

// The mean direction in which a line leaves its end: for at most three
// vertices BranchLineAngle; otherwise the mean of the angles of the first
// (vertex count div 2) + 1 segments counted from that end, each weighted by
// its length. The angles are taken within half a turn of the first
// segment's, so that segments on both sides of east average to east and
// not to west; the result is in [0, 2π).
double BranchMeanAngle(std::span<const TDoubleCoord> coords, bool fromBegin);

// The trapezoid sum of an open line walked from its begin (fromBegin) or
// from its end: the sum of (x2 - x1) · (y2 + y1) / 2 over its segments,
// with every coordinate taken relative to origin. Summed over the lines of a
// closed walk it is the signed area of the ring, positive for a clockwise
// ring whatever the origin; an origin near the ring keeps the digits that
// coordinates of a national grid would otherwise eat.
double SubAreaValue(std::span<const TDoubleCoord> coords, bool fromBegin, TDoubleCoord origin = {});

class TNode;

// One end of a line at a node: the line, which of its ends stands here, the
// node at its other end once the nodes are connected, and the area on its
// right once the faces are traced.
class TNodeBranch : public TElement {
    KAVRA_CLASS(TNodeBranch, TElement)
public:
    static void DescribeClass(TClassBuilder<TNodeBranch>& b);
    TNodeBranch() = default;
    TNodeBranch(TPolyElement* line, bool lineBegin) : m_lineBegin(lineBegin), m_line(line) { }

    bool LineBegin() const { return m_lineBegin; }
    void SetLineBegin(bool v) { m_lineBegin = v; }
    TPolyElement* Line() const { return m_line; }
    void SetLine(TPolyElement* line) { m_line = line; }
    // The node at the other end of the line; none until connected.
    TNode* Node() const { return m_node; }
    void SetNode(TNode* node) { m_node = node; }
    bool NotRegularArea() const { return m_notRegularArea; }
    void SetNotRegularArea(bool v) { m_notRegularArea = v; }
    TGeometry* RightArea() const { return m_rightArea; }
    void SetRightArea(TGeometry* area) { m_rightArea = area; }
    // The right area of the branch at the other end of the line.
    TGeometry* LeftArea();

    // The direction the line leaves the node in (BranchDirection); (0, 0)
    // without a line.
    TDoubleCoord Direction() const;
    // BranchAngle of that direction: [0, 2π), east 0; 0 without a line.
    double Angle() const;
    // BranchMeanAngle of the line from this end; 0 without a line.
    double MAngle() const;
    // Vertex 1 counted from this end; 0 without a line.
    double X2() const;
    double Y2() const;

    // The node and branch at the other end of the line: the first owner of
    // the line that is a node with a branch for the line's other end other
    // than this one. Both none when there is none.
    void GiveLineSecondNodeBranch(TNode*& node, TNodeBranch*& branch);
    // The next branch of the face on this branch's right, and its node.
    TNodeBranch* GetNextNodeBranchRight(TNode*& nextNode);
    // Walks the face on the right (see the face walk in the .cpp).
    void GiveRightAreaPropertyAndSet(double& areaValue, bool& ok, int& branchCount, bool setRegularity);

private:
    bool m_lineBegin = false;
    bool m_notRegularArea = false;
    TGeometry* m_rightArea = nullptr;
    TNode* m_node = nullptr;
    TPolyElement* m_line = nullptr;
};

// A point where line ends meet: its branches (children, counter-clockwise
// from east) and then the lines that end here, each once.
class TNode : public TRectEntity {
    KAVRA_CLASS(TNode, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TNode>& b);
    ~TNode() override;

    T2DCoordinate* Coord() const { return m_coord; }
    TDoubleCoord Position() const { return m_coord ? m_coord->DoubleCoord() : TDoubleCoord {}; }
    double NodeX() const { return m_coord ? m_coord->GetX() : 0; }
    double NodeY() const { return m_coord ? m_coord->GetY() : 0; }
    // Writing either makes the coordinate when there is none yet.
    void SetNodeX(double v);
    void SetNodeY(double v);

    // The children that are branches (they come first).
    int BranchCount();
    TNodeBranch* Branch(int k);

    // The branch of the line's end (begin or end) at this node, made when
    // missing and put in direction order after the branches of the same
    // direction; the line becomes a child. The node's place is the first
    // line end it is given.
    TNodeBranch* AddLine(TPolyElement* aLin, bool aBegin);
    TNodeBranch* GetBranchOfLine(const TPolyElement* aLin, bool aBegin);
    TNodeBranch* GetBranchOfLineSimp(const TPolyElement* aLin);
    // The next branch counter-clockwise (left) or clockwise (right), with
    // wrap-around; none when the branch is not this node's.
    TNodeBranch* GetNextBranchLeft(TNodeBranch* aBranch);
    TNodeBranch* GetNextBranchRight(TNodeBranch* aBranch);

    bool IsHitByXY(double x, double y, double tolerance) override;
    bool IsHit(TCoordinate* coordEl, double tolerance) override;
    // A line that leaves the node takes its branches here with it.
    void RemoveElement(TElement* element) override;

private:
    int BranchIndex(const TNodeBranch* b);
    T2DCoordinate* m_coord = nullptr;
};

// The first node among the line's owners with a branch for that end, and
// the branch; both none when there is none.
void GetNodeAndBranchOfLine(TPolyElement* line, bool aBegin, TNode*& node, TNodeBranch*& branch);

// One vertex of a line marked for the model-building tools; it follows the
// vertex when the line is divided.
class TSingularity : public TRectEntity {
    KAVRA_CLASS(TSingularity, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSingularity>& b);
    qint32 CoordIndex() const { return m_coordIndex; }
    void SetCoordIndex(qint32 v) { m_coordIndex = v; }
    double SX() const { return m_x; }
    double SY() const { return m_y; }
    void SetSX(double v) { m_x = v; }
    void SetSY(double v) { m_y = v; }
    TPolyElement* Line() const { return m_line; }
    void SetLine(TPolyElement* line) { ExchangeFieldElement(m_line, line); }
    double SAngle() const { return m_angle; }
    void SetSAngle(double v) { m_angle = v; }

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void RemoveElement(TElement* element) override;

private:
    void on_tm_DivideGeometry(TKavraMessage* message);
    double m_y = 0;
    double m_x = 0;
    TPolyElement* m_line = nullptr;
    double m_angle = 0;
    qint32 m_coordIndex = 0;
};

// Registers the classes of nodes and branches.
void RegisterNodeClasses();
