#pragma once
// The vertex editor: the base of the line, shape and measuring editors.
//
// The user digitises a line with left clicks (each appends a vertex at the
// active end), drags a vertex to move it, drags a segment to insert a
// vertex there, deletes vertices with keys, snaps onto the lines around
// (the snap tool) and at the end stores, drops or deletes the element. The
// element under edit is PolyElement (the editor's Output); a map object
// whose shape it is is GElement. A copy of the vertices taken when an
// existing element is picked lets a dropped edit restore it; permission
// tools decide whether it may be deleted or its shape changed.
//
// Every store of a changed element posts message 29 (the main tool marks
// the project changed), so that leaving the program asks to save it.
#include "gis/tools/edit/grapheditor.h"

class TBooleanTool;
class TDynamicProperties;
class TGeometryElement;
class TPointLineSnapTool;
class TPolyElement;
class TQuickEntity;

// Model data changed: the main tool marks the open project changed.
enum : int { tm_ModelChanged = 29 };

class TPolyElementEditor : public TGraphicEditor {
    KAVRA_CLASS(TPolyElementEditor, TGraphicEditor)
public:
    TPolyElementEditor();
    ~TPolyElementEditor() override;
    static void DescribeClass(TClassBuilder<TPolyElementEditor>& b);

    // ---- owned parts
    TPointLineSnapTool* SnapTool() const;
    void SetSnapTool(TPointLineSnapTool* tool);
    TBooleanTool* AllowDeleteTool() const;
    void SetAllowDeleteTool(TBooleanTool* tool);
    TBooleanTool* AllowChangeGeometryTool() const;
    void SetAllowChangeGeometryTool(TBooleanTool* tool);

    // ---- the element under edit
    TPolyElement* PolyElement() const;
    void SetPolyElement(TPolyElement* e);
    TPolyElement* PolyElementBackUp() const;
    // Also forgets the active vertex.
    void SetPolyElementBackUp(TPolyElement* e);
    TGeometryElement* GElement() const;
    // A map object also makes its shape the PolyElement.
    void SetGElement(TGeometryElement* e);
    TDynamicProperties* PropertiesCopy() const;
    void SetPropertiesCopy(TDynamicProperties* p);
    TQuickEntity* NearLines();
    // The snap tool exists, snaps to lines and to their vertices or
    // segments.
    bool Snapping() const;
    int ActualCrdIndex() const { return FActualCrdIndex; }
    int MovedCrdIndex() const { return FMovedCrdIndex; }
    bool MovedBetween() const { return FMovedBetween; }
    bool HeaderAtTale() const { return FHeaderAtTale; }
    bool CloseEnds() const { return FCloseEnds; }

    // ---- the operations
    virtual void FindMovedCrd();
    virtual void ConfirmClick();
    // Message 58: length, last segment length and area, or "0:0:0".
    virtual void SendInfo();
    virtual void DoStartDrag();
    virtual void AddCrdToActualEnd();
    // Whether the editor may be left: an unchanged element is stored; a
    // changed one asks the user to store it, drop it or go on.
    virtual bool ConfirmAndStore();
    virtual void RestoreObject();
    virtual void StoreObject();
    virtual void CheckAndStoreObject();
    virtual void DeleteObject();
    virtual void DeletePoint();
    virtual void CloseObject();
    virtual void SwapDirection();
    virtual void FindNearLines();
    virtual void NextNearLine() { }
    virtual void TestForDelete();
    virtual void TestForChangeGeometry();

    void XORDraw() override;
    void StartEditing() override;
    TElement* CreateObjectCopy() override;
    void ExecuteDialog() override;
    bool IsPossibleToDeactivate() override;
    void RegisterCursors() override;
    void On_Activate() override;
    void On_DeActivate() override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void On_tm_ExternalDeviceDown(TKavraMessage*& message, bool& handled) override;

    // A square outline about the point (model units).
    void DrawRect(double x, double y, double halfSize);
    // The pointer lies within twice the handle size of the vertex.
    bool NearTo(int index);
    // Moves the snap circle to the pixel point; (0, 0) only erases it.
    void SnapDraw(qint32 x, qint32 y);

    bool AllowSwapDirection = false;
    bool Swap = false;
    double ActX = 0;
    double ActY = 0;
    qint32 Sx = 0;
    qint32 Sy = 0;
    qint32 Sd = 0;
    qint32 edX = 0;
    qint32 edY = 0;
    bool FreeToDelete = true;
    bool FreeToChangeGeometry = true;

    // The handle size in pixels.
    static constexpr int kHandle = 3;

protected:
    // Erases the feedback, runs the change and draws it again.
    template <class F> void Redrawn(F change)
    {
        XORDraw();
        change();
        XORDraw();
    }
    // Snaps the pointer when snapping is on: the snapped point replaces it;
    // the cursor tells a vertex (3) or a segment (4) snap. Answers the snap
    // status.
    int SnapPointer(int cursorWhenNone);
    void DropEdit();
    void ShowError(const QString& prefix, const std::exception& e);
    void SetActualCrdIndex(int i) { FActualCrdIndex = i; }
    // The outline (a polygon from three vertices on when asked) and the
    // handles: a square on every vertex, a second one on the active vertex
    // (and the large one with bigActive), the large one on the active end,
    // crossed out when a drop will close the line; then a repaint.
    void DrawOutlineAndHandles(bool polygon, bool bigActive, bool hatched = false);
    // Replaces the element by a new empty line.
    void NewEmptyLine();

    bool FDragIsStarted = false;
    // The pixel of the last move the editor saw; none before the first.
    QPoint m_movedTo {-1, -1};
    int FActualCrdIndex = -1;
    int FMovedCrdIndex = -1;
    bool FMovedBetween = false;
    bool FHeaderAtTale = false;
    bool FCloseEnds = false;

private:
    quint32 m_snapTool = 0;
    quint32 m_allowDelete = 0;
    quint32 m_allowChange = 0;
    quint32 m_backup = 0;
    quint32 m_gelement = 0;
    quint32 m_properties = 0;
    TQuickEntity* m_nearLines = nullptr;
};
