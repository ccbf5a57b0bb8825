#pragma once
// The export of a forest plan's map geometry into an Orvik block: lines
// (copied, joined where two meet at a node, simplified), areas rebuilt from
// those lines and given the attributes of the plan's areas they lie in,
// points and texts, each written by the block export tools (blockexport.h)
// or, for texts, by the block writer. Scripts choose the layers and the
// kinds, colours and symbols; nothing of that is fixed here. Nothing is
// exported when BlockName is empty or "0".
#include "core/tools/tool.h"

class TOrvikLineElement;

class TExportLHCBasic : public TTool {
    KAVRA_CLASS(TExportLHCBasic, TTool)
public:
    static void DescribeClass(TClassBuilder<TExportLHCBasic>& b);

    QString BlockName;
    QString ControlDIR;  // made absolute against the root when set
    QString Comment;
    bool FreeRegisterIfPossible = false;
    bool DBFromSource = false;
    bool AllInOriginal = false;

protected:
    bool HasBlock() const { return !BlockName.isEmpty() && BlockName != QLatin1String("0"); }
    // Frees the world's object register when asked to.
    void FreeWorldRegister();
};

class TExportLHCLines : public TExportLHCBasic {
    KAVRA_CLASS(TExportLHCLines, TExportLHCBasic)
public:
    static void DescribeClass(TClassBuilder<TExportLHCLines>& b);
    ~TExportLHCLines() override;
    void DoIt() override;
    // Builds the line topology (nodes) when CreateTopology is set.
    virtual void PrepareLines();

    // The lines to export (not owned unless the tool made the copy).
    TEntity* LinesEntity() const;
    void SetLinesEntity(TEntity* lines);

    // Copies the Orvik lines into a collection of the tool's own ("Lines
    // copy"), which becomes LinesEntity.
    void CopyLines();
    // Joins the lines that meet two at a node.
    void JoinLines_();
    // Drops the vertices that lie within GenerTolerance of the chord that
    // replaces them; the ends stay.
    void GeneralizeLines_();

    bool CreateTopology = false;
    bool CreateLinesCopy = false;
    bool ChangeLinesCopy = false;
    qint32 LineCopyGroup = 0;
    qint32 LineCopyColor = 0;
    qint32 LineCopySymbol = 0;
    bool JoinLines = false;
    bool Join_IgnorePresnost = false;
    bool Join_SameDirection = false;
    bool GeneralizeLines = false;
    double GenerTolerance = 0.001;

protected:
    // Copy, join and simplify as asked.
    void PrepareLineWork();
    quint32 m_lines = 0;
    TEntity* m_ownLines = nullptr;
    TElement* m_topology = nullptr;
};

class TExportLHCLinesAndAreas : public TExportLHCLines {
    KAVRA_CLASS(TExportLHCLinesAndAreas, TExportLHCLines)
public:
    static void DescribeClass(TClassBuilder<TExportLHCLinesAndAreas>& b);
    ~TExportLHCLinesAndAreas() override;
    void DoIt() override;

    // Held as children of the tool; setting one releases the previous.
    TEntity* AreasEntity() const { return m_areas; }
    void SetAreasEntity(TEntity* v);
    TEntity* ExportLines() const { return m_exportLines; }
    void SetExportLines(TEntity* v);
    TEntity* NewAreasString() const { return m_newAreas; }
    void SetNewAreasString(TEntity* v);
    TEntity* ExportAreas() const { return m_exportAreas; }
    void SetExportAreas(TEntity* v);

    // The boundary lines of the areas (holes too), each once, as new
    // Orvik lines in ExportLines, which becomes LinesEntity.
    void FindLinesOfAreas();
    // The areas the lines enclose, in NewAreasString.
    void RebuildAreas();
    // The rebuilt areas as Orvik export areas with the attributes of the
    // plan's area each lies in, in ExportAreas.
    void PrepareExportAreas();

    bool FindLinesInAreas = false;
    qint32 MaxLineLevel = 0;
    qint32 LineGroup = 0;
    qint32 LineColor = 0;
    qint32 LineSymbol = 0;
    qint32 AreaGroup = 0;
    bool ChangeAreaColorAndSymbol = false;
    qint32 AreaColor = 0;
    qint32 AreaSymbol = 0;
    QString AreaColorPropertyName;
    QString AreaSymbolPropertyName;
    qint32 HolesGroup = 0;
    qint32 HolesColor = 0;
    qint32 HolesSymbol = 0;
    bool AreaInHa = false;
    qint32 RoundArea = 0;
    QString AreaElementClassName;

private:
    void Hold(TEntity*& field, TEntity* value);
    TEntity* m_areas = nullptr;
    TEntity* m_exportLines = nullptr;
    TEntity* m_newAreas = nullptr;
    TEntity* m_exportAreas = nullptr;
};

class TExportLHCPoints : public TExportLHCBasic {
    KAVRA_CLASS(TExportLHCPoints, TExportLHCBasic)
public:
    static void DescribeClass(TClassBuilder<TExportLHCPoints>& b);
    void DoIt() override;
    TEntity* PointsEntity() const;
    void SetPointsEntity(TEntity* v);

private:
    quint32 m_points = 0;
};

// The texts come as the tool's input.
class TExportLHCTexts : public TExportLHCBasic {
    KAVRA_CLASS(TExportLHCTexts, TExportLHCBasic)
public:
    static void DescribeClass(TClassBuilder<TExportLHCTexts>& b);
    void DoIt() override;
    QString CodePageStr;
};

void RegisterLHCExportClasses();
