#pragma once
// Topology queries over a line layer: the nodes where line ends meet with
// a chosen number of branches (free ends, pseudo-nodes, any count or all),
// the lines of a node list, and the sharp breaks inside lines.
#include "core/tools/tool.h"
#include "gis/topology/topobuild.h"

class TProjection;

// Builds the nodes of the input's lines and hands those of ConnectionsNumber
// branches (every node with AllNodes) to the output, a new list when none
// is set; the caller frees a list the tool made.
class TFindBreakLineConnections : public TTool {
    KAVRA_CLASS(TFindBreakLineConnections, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindBreakLineConnections>& b);
    void DoIt() override;

    TProjection* Projection() const;
    void SetProjection(TProjection* p);

    qint32 ConnectionsNumber = 0;
    bool AllNodes = false;
    bool ByProjection = false;

private:
    quint32 m_projection = 0;
};

// Hands the nodes of every leaf of a line-end index with ConnectionsNumber
// branches (any number for 0) to the output.
class TFindSingleNodesInQTree : public TProchazecListuQTreeGauge {
    KAVRA_CLASS(TFindSingleNodesInQTree, TProchazecListuQTreeGauge)
public:
    void Process(TElement* element) override;
    qint32 ConnectionsNumber = 0;
};

// The map objects of LinesEntity whose lines end in the nodes of the input,
// each once, in a new output list (the caller's).
class TFindLinesInNodesForEntity : public TTool {
    KAVRA_CLASS(TFindLinesInNodesForEntity, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindLinesInNodesForEntity>& b);
    void DoIt() override;
    TEntity* LinesEntity() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }
    void SetLinesEntity(TEntity* e) { m_lines = ElementHandle(e); }

private:
    quint32 m_lines = 0;
};

// The inner vertices of lines whose inner angle is at most Angle (3π/4
// when 0), as break records in the output.
class TFindSingularities : public TTool {
    KAVRA_CLASS(TFindSingularities, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindSingularities>& b);
    void DoIt() override;

    double Angle = 0;
    bool NoBorderPoints = false;
    double BorderLength = 0;
};

// Registers the node and line tools of line layers.
void RegisterLineAnalysisClasses();
