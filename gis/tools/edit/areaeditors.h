#pragma once
// The area editors from lines: one click inside an area takes it, assembled
// from the lines around the point, shows it hatched and hands it to the
// property dialog, which makes it a map object.
//
// TPolyLineAreaEditor works inside the frame (a map unit) its frame
// selector finds under the click: the lines of named child levels of the
// frame (and of its neighbours) are collected, those of the copy lists as
// copies, the areas built from them, and the one under the click taken; an
// area already stored in the frame's area level is picked instead. The
// working lines of a new area leave their levels: the area holds them.
//
// TPolyLineAreaEditorNoFrame works on whole levels: on each activation it
// builds every area the lines in view can form; a click picks a stored area
// (of a multi-area the part under the click) or one of the built ones, and
// the dialog files it (1) or deletes it (3).
#include "gis/tools/edit/grapheditor.h"

class TAreaElement;
class TGeometryElement;

class TPolyLineAreaEditor : public TGraphicEditor {
    KAVRA_CLASS(TPolyLineAreaEditor, TGraphicEditor)
public:
    ~TPolyLineAreaEditor() override;
    static void DescribeClass(TClassBuilder<TPolyLineAreaEditor>& b);

    QString LevelName;
    QString WorkingLinesLevels;
    QString CopyLinesLevels;
    QString NeighbourhoodWorkingLinesLevels;
    QString NeighbourhoodCopyLinesLevels;
    // Owned: lists the frames around a frame (input the frame, output an
    // entity it fills).
    TTool* NeighbourhoodTool() const;
    void SetNeighbourhoodTool(TTool* tool);

    TAreaElement* Area() const;
    TEntity* Frame() const;
    double X = 0, Y = 0;

    void XORDraw() override;
    void RegisterCursors() override;
    // Ready for clicks once active.
    void On_Activate() override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

private:
    void SetArea(TAreaElement* area);
    void CollectLines(
        TEntity* frame, TEntity* lines, const QString& copyLevels, const QString& workingLevels);
    TAreaElement* BuildArea(TEntity* frame);
    quint32 m_neighbourhood = 0;
    quint32 m_area = 0;
    quint32 m_frame = 0;
};

class TPolyLineAreaEditorNoFrame : public TGraphicEditor {
    KAVRA_CLASS(TPolyLineAreaEditorNoFrame, TGraphicEditor)
public:
    ~TPolyLineAreaEditorNoFrame() override;
    static void DescribeClass(TClassBuilder<TPolyLineAreaEditorNoFrame>& b);

    // Level expressions; writing one finds its level.
    QString OldAreasLevel() const { return m_oldAreasLevel; }
    void SetOldAreasLevel(const QString& v);
    QString NewAreasLevel() const { return m_newAreasLevel; }
    void SetNewAreasLevel(const QString& v);
    QString FrameAreasLevel() const { return m_frameAreasLevel; }
    void SetFrameAreasLevel(const QString& v);
    QString LinesLevel() const { return m_linesLevel; }
    void SetLinesLevel(const QString& v);
    // Deleting a stored area removes only its shape.
    bool KillGeometryOnly = false;

    TEntity* OldAreas() const;
    TEntity* FrameAreas() const;
    TEntity* Lines() const;
    // The areas built at the last activation, owned.
    TEntity* NewAreas() const;
    // The shape under edit and the stored map object it belongs to.
    TAreaElement* Area() const;
    TGeometryElement* GArea() const;
    double X = 0, Y = 0;

    // Builds NewAreas from the lines over the view, widened by the frame
    // areas over it.
    void PrepareAreas();

    void XORDraw() override;
    void RegisterCursors() override;
    void On_Activate() override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

private:
    void SetNewAreas(TEntity* areas);
    void DrawArea(TAreaElement* area, bool cross);
    QString m_oldAreasLevel, m_newAreasLevel, m_frameAreasLevel, m_linesLevel;
    quint32 m_oldAreas = 0, m_newAreas = 0, m_frameAreas = 0, m_lines = 0;
    quint32 m_area = 0, m_garea = 0;
};

// Draws an area (one assembled from lines as a plain area) filled with a
// hatch in XOR with a pen 3 pixels wide; the colour 0 stands for 11184810.
void DrawAreaFeedback(TDevice* device, TAreaElement* area, qint32 color, Qt::BrushStyle hatch);
