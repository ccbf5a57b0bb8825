#pragma once
// Line joining by topology: lines that meet at a node of exactly two line
// ends become one line (plain lines, or Orvik lines where the join loses
// nothing), and a layer of moving lines is fitted to a layer of fixed lines
// within an attraction distance.
#include "core/tools/tool.h"

class TNode;
class TNodeBranch;
class TPolyElement;
class TGeometryElementCollection;
class TRectEntityQTree;

// Joins the lines of the two first branches of a node, A the first (the
// second with secondSurvives) and B the other: B's vertices are added on
// A's side of the node, the node's branches go, the node at B's far end
// takes A in B's place, and B is freed. False (nothing changed) when the
// node has no two different lines.
bool JoinLinesAtNode(TNode* node, bool secondSurvives = false);

// Every pair of polylines that meet at a node of two line ends, merged.
class TJoinSimpleLines : public TTool {
    KAVRA_CLASS(TJoinSimpleLines, TTool)
public:
    void DoIt() override;
};

// The same for Orvik line layers, where both lines bound the same areas,
// carry equal attributes in every layer that uses them and at most one has
// a symbol.
class TJoinOrvikLines : public TTool {
    KAVRA_CLASS(TJoinOrvikLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TJoinOrvikLines>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    TEntity* RefLines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_refLines)); }
    void SetRefLines(TEntity* e) { m_refLines = ElementHandle(e); }
    // "D…" sets SameDirection, "P…" IgnorePresnost.
    void SetNextSwitch(const QString& word);
    // The working collection, made on first read.
    TGeometryElementCollection* Lines();

    bool JoinRefLines = false;
    bool IgnorePresnost = false;
    bool SameDirection = false;

private:
    // The node is joined when every rule holds.
    bool TryJoin(TNode* node, TEntity* input, TEntity* solved, TEntity* tl1, TEntity* tl2);
    quint32 m_refLines = 0;
    TGeometryElementCollection* m_lines = nullptr;
};

// A fixed line and a moving line that leave one node in similar
// directions.
class THBridge : public TOwnerEntity {
    KAVRA_CLASS(THBridge, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<THBridge>& b);
    TElement* A1() const { return m_a1; }
    TElement* A2() const { return m_a2; }
    void SetA1(TElement* e) { ExchangeFieldElement(m_a1, e); }
    void SetA2(TElement* e) { ExchangeFieldElement(m_a2, e); }
    bool IsKomplementaryElement(TElement* e) const { return e && (e == m_a1 || e == m_a2); }
    void RemoveElement(TElement* element) override;

    bool A1b = false;
    bool A2b = false;
    bool SameDirection = false;
    bool Done = false;
    qint32 A1Index = 0;
    qint32 A2Index = 0;
    qint32 A1Index1 = 0;
    qint32 A2Index1 = 0;

private:
    TElement* m_a1 = nullptr;
    TElement* m_a2 = nullptr;
};

// Fits the moving lines to the fixed lines: divides lines at each other's
// nodes and sharp breaks, pulls the moving nodes onto fixed nodes within
// Gravity and replaces the stretches of moving lines along fixed lines by
// the fixed geometry. Error: 0 ran, 1 no moving lines, 2 no fixed lines.
class TSynchronizeLinesByGravity : public TTool {
    KAVRA_CLASS(TSynchronizeLinesByGravity, TTool)
public:
    static void DescribeClass(TClassBuilder<TSynchronizeLinesByGravity>& b);
    ~TSynchronizeLinesByGravity() override;
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    TEntity* Lines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }
    void SetLines(TEntity* e) { m_lines = ElementHandle(e); }
    TEntity* FixedLines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_fixed)); }
    void SetFixedLines(TEntity* e) { m_fixed = ElementHandle(e); }
    TEntity* DestNodes() const { return m_destNodes; }
    void SetDestNodes(TEntity* e) { ExchangeFieldElement(m_destNodes, e); }
    TEntity* SrcNodes() const { return m_srcNodes; }
    void SetSrcNodes(TEntity* e) { ExchangeFieldElement(m_srcNodes, e); }
    TRectEntityQTree* QTreeDest() const { return m_qtreeDest; }
    void SetQTreeDest(TRectEntityQTree* e);
    TEntity* SolvedN() const { return m_solvedN; }
    TEntity* SolvedL() const { return m_solvedL; }
    TEntity* Komplementaries() const { return m_komplement; }

    double Gravity = 0;
    bool GIndexSetting = false;
    bool Test = false;

private:
    // Divides each line of the layer at its sharp breaks.
    void DivideAtSingularities(TEntity* layer);
    // Node lists and the quadtree of the destination nodes.
    void BuildNodes(TEntity* fixed, TEntity* moving);
    // Divides the lines of the layer where the nodes lie on them.
    void DivideLinesAtNodes(TEntity* layer, TEntity* nodes);
    void MoveNodes(bool test);
    void ResolveComplementaryLines(THBridge* bridge);
    void ResolveComplementaryParts(THBridge* bridge);
    void AddGIndex(TElement* line, int value);
    void SetGIndex(TElement* line, int value);

    quint32 m_lines = 0;
    quint32 m_fixed = 0;
    TEntity* m_destNodes = nullptr;
    TEntity* m_srcNodes = nullptr;
    TRectEntityQTree* m_qtreeDest = nullptr;
    TEntity* m_solvedN = nullptr;
    TEntity* m_solvedL = nullptr;
    TEntity* m_komplement = nullptr;
};

// Divides the line at vertex k (1 ≤ k < last): a new line takes vertices
// 0..k, the line keeps k..last; the line's owners hear of the new piece
// (message 64) before this returns. The new piece, or none.
TPolyElement* DivideLineAtVertex(TPolyElement* line, int k);
