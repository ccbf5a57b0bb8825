#pragma once
// The node editor: reshapes a line network in place and keeps it joined.
// The user selects topology nodes (where line ends meet) and inner vertices
// of lines, by clicks or by a dragged rectangle, and drags the selection by
// one offset; every line end at a moved node moves with it, and the areas
// bounded by the moved lines are computed again with new label points. With
// Ctrl a click deletes an inner vertex or inserts one on a segment. The
// editor indexes the layer's nodes and lines when it is taken up and drops
// the indexes when it is put away.
//
// What lies under the cursor is looked up again at every click, and the
// selection follows a vertex deleted or inserted by Ctrl: no operation works
// on a vertex index taken before the line changed.
#include "gis/geometry/rectentity.h"
#include "gis/tools/edit/grapheditor.h"

#include <map>
#include <set>
#include <vector>

class TBooleanTool;
class TNode;
class TPointLineSnapTool;
class TPolyLineElement;
class TRectEntityQTree;

enum TNodeEditor_SelStatus : quint8 { ness_None, ness_Node, ness_Line, ness_Point, ness_Insert };

class TNodeEditor : public TGraphicEditor {
    KAVRA_CLASS(TNodeEditor, TGraphicEditor)
public:
    ~TNodeEditor() override;
    static void DescribeClass(TClassBuilder<TNodeEditor>& b);

    QString LevelName;
    QString Level1Name;
    qint32 PixelTolerance = 0;
    QString SnapLevelName;
    QString AuxProjectsName;
    QString VarningText;

    TPointLineSnapTool* SnapTool() const;
    void SetSnapTool(TPointLineSnapTool* tool);
    TBooleanTool* AllowEditTool() const;
    void SetAllowEditTool(TBooleanTool* tool);
    TEntity* Level() const;
    TEntity* Level1() const;
    TEntity* AuxProjects() const;
    TRectEntityQTree* NodeQT() const;
    TRectEntityQTree* LineQT() const;
    TRectEntityQTree* SnapQT() const;
    // The region the last operation changed (a child, made when first
    // asked for).
    TRectEntity* R();
    bool Snapping() const;

    // ---- what is under the cursor
    double X = 0;
    double Y = 0;
    double XIns = 0;
    double YIns = 0;
    TNode* SelN() const;
    TPolyLineElement* SelL() const;
    qint32 SelP = -1;
    TNodeEditor_SelStatus SelStatus = ness_None;
    bool SelSel = false;
    bool SelShift = false;
    bool SelCtrl = false;
    bool IsSelect = false;
    double DX() const { return m_dX; }
    double DY() const { return m_dY; }

    // ---- the selection
    void SelectNode(TNode* node);
    void SelectLinePoint(TPolyLineElement* line, int index);
    bool IsSelectedNode(TNode* node) const;
    bool IsSelectedLine(TPolyLineElement* line) const;
    bool IsSelectedLinePoint(TPolyLineElement* line, int index) const;
    // The indices selected on a line, in order.
    std::vector<int> SelectedPoints(TPolyLineElement* line) const;
    int SelectedNodeCount() const;
    void ClearSelect();
    bool CheckNode(TNode* node);
    bool CheckLine(TPolyLineElement* line);

    // ---- the steps
    virtual void PrepareQTree();
    virtual void PrepareSnapQTree();
    void CHangeSelectCursor();
    void CHangeSetupCursor();
    void PrepareTrainingNode();
    void StoreNode();
    // The chains of the move: per run of selected vertices its points, the
    // fixed neighbours flagged.
    struct TChainPoint {
        TDoubleCoord c;
        bool fixed = false;
    };
    const std::vector<std::vector<TChainPoint>>& TrainingChains() const { return m_chains; }

    void RegisterCursors() override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_Activate() override;
    void On_DeActivate() override;
    bool IsPossibleToDeactivate() override { return true; }
    void XORDraw() override;

private:
    void SetTree(quint32& ref, TRectEntityQTree* tree);
    void CollectLines(TEntity* level, std::vector<TRectEntity*>& into);
    TRectEntity* FindIn(TRectEntityQTree* tree, double tolerance);
    TPolyLineElement* LineOfHit(TElement* e) const;
    // The element the line index holds for the line (its map object or the
    // line itself).
    TRectEntity* IndexHolder(TPolyLineElement* line) const;
    // Files the element again into the tree at its present box.
    void Refile(TRectEntityQTree* tree, TRectEntity* element);
    void EditVertex(bool insert);
    void StartMove();
    void ReadMouse(TKavraMessage* message);
    void DrawSelectRect();

    quint32 m_snapTool = 0;
    quint32 m_allowEdit = 0;
    quint32 m_level = 0;
    quint32 m_level1 = 0;
    quint32 m_auxProjects = 0;
    quint32 m_nodeQT = 0;
    quint32 m_lineQT = 0;
    quint32 m_snapQT = 0;
    quint32 m_r = 0;
    quint32 m_selN = 0;
    quint32 m_selL = 0;
    // The selection by reference numbers: nodes, and lines with the sorted
    // indices of their selected vertices.
    std::vector<quint32> m_nodes;
    std::map<quint32, std::set<int>> m_points;
    std::vector<std::vector<TChainPoint>> m_chains;
    double m_rX = 0, m_rY = 0, m_dX = 0, m_dY = 0;
    int m_hoverCursor = 0;
    QRect m_press;
    bool m_dragging = false;
    bool m_selectRectShown = false;
    bool m_wasActive = false;
};

// The line-border zip: the user picks a stretch of a line of the first
// layer by its two ends (I and III) and the matching stretch of the second
// layer (II and IV); the first stretch takes the second's geometry, its
// ends move onto the second's ends, and every line of the first layer that
// meets a moved end node follows it. The second layer never changes. A pick
// whose two ends fall on one vertex, or that names one line for both
// borders, is refused: every zip ends.
class TLineBorderZip : public TGraphicEditor {
    KAVRA_CLASS(TLineBorderZip, TGraphicEditor)
public:
    ~TLineBorderZip() override;
    static void DescribeClass(TClassBuilder<TLineBorderZip>& b);

    QString LevelName;
    QString LevelpName;
    QString Level1Name;
    QString Level1pName;
    qint32 PixelTolerance = 0;
    QString AuxProjectsName;
    bool OnlyLevel = false;

    TRectEntityQTree* NodeQT() const;
    TRectEntityQTree* LineQT() const;
    TRectEntityQTree* Node1QT() const;
    TRectEntityQTree* Line1QT() const;
    TEntity* AuxProjects() const;
    TRectEntity* R();

    double X = 0;
    double Y = 0;
    // The step, 1 to 5.
    qint32 SelStatus = 1;
    TNodeEditor_SelStatus SelEStatus = ness_None;
    TNode* SelN() const;
    TPolyLineElement* SelL() const;
    qint32 SelP = -1;

    // The picks: the ends as nodes or as vertices of the border lines.
    TNode* N11() const;
    TNode* N12() const;
    TNode* N21() const;
    TNode* N22() const;
    void SetN11(TNode* n);
    void SetN12(TNode* n);
    void SetN21(TNode* n);
    void SetN22(TNode* n);
    TPolyLineElement* L1() const;
    TPolyLineElement* L2() const;
    void SetL1(TPolyLineElement* l);
    void SetL2(TPolyLineElement* l);
    qint32 P11 = -1, P12 = -1, P21 = -1, P22 = -1;

    virtual void PrepareQTree();
    void CHangeSelectCursor();
    void ClearSelect();
    // Zips border 1 onto border 2 and starts over at step 1; a pick that
    // cannot be zipped is reported and changes nothing.
    void ZipIt();

    void RegisterCursors() override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_Activate() override;
    void On_DeActivate() override;
    bool IsPossibleToDeactivate() override { return true; }
    void XORDraw() override;

private:
    bool FindNode(TRectEntityQTree* tree);
    bool FindVertex(TRectEntityQTree* tree);
    void TestNodeConnection(TNode* first, TPolyLineElement* line);
    void TestVertexConnection(TNode* first, TPolyLineElement* line, int index);
    void SetTree(quint32& ref, TRectEntityQTree* tree);
    void MarkEnd(TNode* node, TPolyLineElement* line, int index);

    quint32 m_nodeQT = 0, m_lineQT = 0, m_node1QT = 0, m_line1QT = 0;
    quint32 m_selNQT = 0, m_selLQT = 0, m_selNQT1 = 0, m_selLQT1 = 0;
    quint32 m_auxProjects = 0;
    quint32 m_r = 0;
    quint32 m_selN = 0, m_selL = 0;
    quint32 m_n11 = 0, m_n12 = 0, m_n21 = 0, m_n22 = 0;
    quint32 m_l1 = 0, m_l2 = 0;
    bool m_wasActive = false;
};
