#pragma once
// The area editor of the hatch and harvest layers: a click inside a stand
// group builds the smallest area that the lines around the click enclose
// (the stand group's own border, link-loop lines, construction lines and
// the borders of the areas drawn already), further clicks with Shift add
// neighbouring pieces of the same stand group, and the property dialog
// makes the area a map object of the target layer. A click on an area
// drawn already opens the dialog for it: changed, deleted (its border
// optionally given back as construction lines) or turned into link-loop
// lines.
//
// The borders of the areas of the target layer take part in the building
// as copies: the cleaning cuts the lines it joins, and building an area
// never cuts, moves or drops a line that another area of the layer is made
// of. A deleted area gives back only the lines that run along no other
// area of the layer.
#include "gis/tools/edit/grapheditor.h"

#include <vector>

class TAreaElement;
class TGeometryElement;
class TRectEntityQTree;
class TTool;

class TEditorSRFPloch : public TGraphicEditor {
    KAVRA_CLASS(TEditorSRFPloch, TGraphicEditor)
public:
    ~TEditorSRFPloch() override;
    static void DescribeClass(TClassBuilder<TEditorSRFPloch>& b);

    // Level expressions; writing one looks its level up.
    QString FrameLevelName() const { return m_frameLevelName; }
    void SetFrameLevelName(const QString& v);
    QString TargetLevelName() const { return m_targetLevelName; }
    void SetTargetLevelName(const QString& v);
    // Comma-separated level expressions.
    QString ConstructLevelName;
    bool ConstructLevelCopy = false;
    QString SluLevelName;
    // Kind, colour, mark and symbol of the link-loop lines an area's border
    // becomes.
    qint32 DefSluGroup = 0;
    qint32 DefSluColor = 0;
    qint32 DefSluSymbol = 0;
    qint32 DefSluSymbolExtra = 0;

    // The property dialog: a dialog tool (the hatch and harvest dialog) or
    // any tool that answers Result, Input, Output, BigFrame and Frame by
    // name (the user area dialog). Owned.
    TTool* DialogTool() const;
    void SetDialogTool(TTool* tool);

    TEntity* FrameLevel() const;
    TEntity* TargetLevel() const;
    // The editor's groups "CONSTR" and "SLU": the construction and
    // link-loop layers, and the lines given back by the editor.
    TEntity* ConstructGroup() const;
    TEntity* SluGroup() const;
    TRectEntityQTree* FrameQT() const;
    TRectEntityQTree* TargetQT() const;
    TRectEntityQTree* ConstructQT() const;
    TRectEntityQTree* SluQT() const;

    // The area under edit, the map object of an existing one, the areas
    // built from the collected lines and those lines.
    TAreaElement* Area() const;
    TGeometryElement* GArea() const;
    TEntity* Areas() const;
    TEntity* Lines() const;
    // The stand group under the click and the part of its area there.
    TElement* BigFrame() const { return ElementFromHandle(m_bigFrame); }
    TAreaElement* Frame() const;

    double X = 0;
    double Y = 0;
    bool TargetFound = false;
    bool FrameFound = false;

    // Builds the four quadtrees from the levels (nothing without the frame
    // or the target level).
    void PrepareQTrees();
    void XORDraw() override;
    void RegisterCursors() override;
    void On_Activate() override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

    // The steps, public for the tests and scripts: collect the lines around
    // Frame and build the area at (X, Y); merge the piece at the point into
    // the area; let the collected lines go; the area's border as link-loop
    // lines.
    bool CollectLinesAndBuildArea();
    void ExtendArea(double x, double y);
    void ReleaseCollectedLines();
    void BorderToSlu();

private:
    void SetArea(TAreaElement* area);
    void SetGArea(TGeometryElement* g);
    void SetAreas(TEntity* areas);
    void SetLines(TEntity* lines);
    void SetQT(quint32& ref, TRectEntityQTree* tree);
    TEntity* MakeGroup(quint32& ref, const char* name);
    void FillGroup(TEntity* group, const QString& names);
    void EmptyGroup(TEntity* group);
    TElement* FrameAt(double x, double y);
    void RunDialog();
    void ReturnLines(TAreaElement* area, TGeometryElement* object);
    // Frees the map objects of those left without a shape.
    void FreeEmptyObjects(const std::vector<quint32>& objects);

    QString m_frameLevelName;
    QString m_targetLevelName;
    quint32 m_frameLevel = 0, m_targetLevel = 0;
    quint32 m_constr = 0, m_slu = 0;
    quint32 m_frameQT = 0, m_targetQT = 0, m_constructQT = 0, m_sluQT = 0;
    quint32 m_frameFinder = 0;
    quint32 m_dialog = 0;
    quint32 m_area = 0, m_garea = 0, m_areas = 0, m_lines = 0;
    quint32 m_bigFrame = 0, m_frame = 0;
};
