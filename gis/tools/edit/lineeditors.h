#pragma once
// The line and shape editors on the vertex editor, and the line editor of
// the map's line-editing action, which needs no select tool: it indexes
// the layer it edits (and the same layer of auxiliary projects) once, picks
// the line under a click itself, files it back into its layer and its
// index, keeps what the line was for a dropped edit, records deleted
// objects and may clean the topology of the lines around a stored one.
#include "gis/tools/edit/polyeditor.h"

class TGeometryElementCollection;
class TRectEntityQTree;

class TPolyLineEditor : public TPolyElementEditor {
    KAVRA_CLASS(TPolyLineEditor, TPolyElementEditor)
public:
    static void DescribeClass(TClassBuilder<TPolyLineEditor>& b);
    double Length() const;
    // A new empty line replaces the element; no vertex is active.
    void CreateNewObject() override;
    // The line with the vertex handles, the active vertex and the active
    // end (crossed out when the drop will close the line).
    void XORDraw() override;
    // A drop near the other end closes the line onto it.
    void On_tm_DragDrop(TKavraMessage*& message, bool& handled) override;
};

class TShapeEditor : public TPolyElementEditor {
    KAVRA_CLASS(TShapeEditor, TPolyElementEditor)
public:
    static void DescribeClass(TClassBuilder<TShapeEditor>& b);
    double Length() const;
    // The absolute area, 0 below 1e-7.
    double Area() const;
    // As the line editor's.
    void CreateNewObject() override;
    // As a polygon from three vertices on, the active vertex with both
    // squares.
    void XORDraw() override;
    // No length message.
    void SendInfo() override { }
};

class TPolyLineEditorNoFrame : public TPolyLineEditor {
    KAVRA_CLASS(TPolyLineEditorNoFrame, TPolyLineEditor)
public:
    ~TPolyLineEditorNoFrame() override;
    static void DescribeClass(TClassBuilder<TPolyLineEditorNoFrame>& b);

    QString LevelName() const { return m_levelName; }
    // Also finds the level.
    void SetLevelName(const QString& name);
    QString SnapLevels;
    qint32 PixelTolerance = 0;
    bool Topology = false;
    QString AuxProjectsName;
    QString AuxLevelName;
    QString AuxSnapLevels;
    QString ActualProjectName;
    QString OnProjectChangeScript;
    bool CheckLineClass = false;
    qint32 Backup_Druh = 0;
    qint32 Backup_Barva = 0;
    qint32 Backup_Znacka = 0;

    // Owned; a new one frees the one before.
    TRectEntityQTree* LevelQT() const;
    void SetLevelQT(TRectEntityQTree* tree);
    TRectEntityQTree* SnapQT() const;
    void SetSnapQT(TRectEntityQTree* tree);
    TEntity* Level() const;
    TEntity* ActualLevel() const;
    TEntity* ActualProject() const;
    TEntity* AuxProjects() const;

    virtual void ClearTopology(TEntity* level, TRectEntity* stored, TGeometryElementCollection* around);
    virtual void PrepareQTree();
    virtual void PrepareSnapQTree();

    void RegisterCursors() override;
    void On_Activate() override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void RestoreObject() override;
    void StoreObject() override;
    void DeleteObject() override;
    void NextNearLine() override;

    // The select cursor: 0 over a line of the level, 5 elsewhere.
    void CHangeSelectCursor();
    // The level and project the picked line belongs to.
    void FindLevel_ProjectEntity(TElement* line);
    // Posts OnProjectChangeScript when there is one.
    void SendProjectChange();

private:
    // Takes the line as the element under edit (step of a pick and of Tab).
    void TakeLine(TRectEntity* line);
    void Collect(TEntity* level, TEntity* into);

    QString m_levelName;
    quint32 m_levelQT = 0;
    quint32 m_snapQT = 0;
    quint32 m_level = 0;
    quint32 m_actualLevel = 0;
    quint32 m_actualProject = 0;
    quint32 m_auxProjects = 0;
    bool m_attributesBackedUp = false;
    bool m_foundLine = false;
    bool m_wasActive = false;
    bool m_finderBusy = false;
};
