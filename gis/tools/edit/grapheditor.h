#pragma once
// The base of the interactive map editors and three light tools beside it.
//
// A graphic editor lives in a map frame, gets the frame's input as engine
// messages through its owner (the link tool's group), draws its feedback in
// XOR on the frame's device, so that drawing it again erases it, and hands a
// finished element to its store tool. It picks the element to edit through
// its select tool: while that sub-tool is active every message goes to it,
// and the selection it reports (message 7) takes the element out of every
// layer, collection and quadtree that held it; the editor alone holds it
// (as its Output) until it is filed again or dropped. An element the editor
// lets go of that nobody else holds is freed.
//
// TSimpleGraphicEditor reports clicks in model coordinates to a script or
// a handler, TSimpleRectEditor drags a rubber rectangle and hands it over.
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/rectentity.h"
#include "gis/tools/frameselect.h"

#include <QPoint>
#include <QRect>
#include <functional>

class TFindRectEntityInQTreeByXY;
class TKavraDialog;
class TPageProjection;

enum TGraphicEditorStatus : quint8 { gesPrepare, gesSelect, gesEdit, gesAdd, gesSetup };

class TGraphicEditor : public TFrameTool {
    KAVRA_CLASS(TGraphicEditor, TFrameTool)
public:
    ~TGraphicEditor() override;
    static void DescribeClass(TClassBuilder<TGraphicEditor>& b);

    // ---- sub-tools, owned: a new one frees the one before
    TInterfaceTool* SelectTool() const;
    void SetSelectTool(TInterfaceTool* tool);
    TTool* StoreTool() const;
    void SetStoreTool(TTool* tool);
    TKavraDialog* Dialog() const;
    void SetDialog(TKavraDialog* dialog);
    // The sub-tool that gets every message now (the select tool while it
    // selects); none otherwise.
    TInterfaceTool* ActiveSubTool() const;
    // The finder of rect entities at a point, made when first asked for.
    TFindRectEntityInQTreeByXY* QTFinder();

    // The element under edit is the Output: the editor is one of its
    // owners, and the one it replaces is freed unless somebody else holds
    // it.
    void SetOutput(TElement* e) override;
    bool NewObject() const { return Input() == nullptr; }

    // ---- the editor's steps
    // Draws or erases the feedback (XOR: a second call erases); nothing here.
    virtual void XORDraw() { }
    virtual void StartEditing() { }
    virtual void CreateNewObject() { }
    // A copy of Input (its class and stored properties); none without one.
    virtual TElement* CreateObjectCopy();
    // The select tool's selection: the element leaves its owners and
    // becomes the one edited. A message of any other sender is ignored.
    virtual void On_tm_ElementSelected(TKavraMessage*& message, bool& handled);
    virtual void ExecuteDialog() { }

    // While a sub-tool is active: 7 to On_tm_ElementSelected, 78 to
    // On_tm_Cursor, everything else to the sub-tool only.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // Hands a cursor message at once to every owner.
    void On_tm_Cursor(TKavraMessage*& message, bool& handled) override;
    // No element yet; the select tool starts, or without one a new element
    // is started when the editor may make one, and the feedback is drawn.
    void On_Activate() override;
    // No while the editor prepares itself.
    bool IsPossibleToDeactivate() override;
    void StartFlashTool() override { }
    // The feedback again, and the first cursor.
    void EndFlashTool() override;
    // The feedback goes before the view is drawn again.
    void BeforeFlashReview() override;

    // ---- levels and owners
    // The element the script line names (its result read as an element
    // reference), when it is an entity; "$USR" in any letter case stands
    // for the layer being edited. A line that names nothing gives none and
    // tells the user nothing.
    static TEntity* FindLevel(const QString& level);
    // The same with the entity as the line's input and no "$USR".
    static TEntity* FindLevelInEntity(TEntity* entity, const QString& level);
    // Takes the element out of every entity that holds it, without freeing
    // it.
    static void RemoveElementOwners(TElement* element);

    qint32 Color = 0;
    bool Modified = false;
    bool CanCreateNewObject = false;
    QString ConfirmText;
    TGraphicEditorStatus EditorStatus = gesPrepare;

protected:
    // The projection of the editor's device; none without a device.
    TPageProjection* Projection() const;
    // The model length of a number of pixels; 0 without a projection.
    double ModelLength(double pixels) const;
    // Asks the owners to show what was drawn on the device.
    void ShowDrawing();
    // Makes the editor an owner of the element / gives up its hold, freeing
    // an element nobody else holds.
    void Hold(TElement* e);
    void Release(TElement* e);
    // Frees a sub-tool held by the reference and takes the new one.
    void ExchangeSubTool(quint32& ref, TTool* tool);
    void SetActiveSubTool(TInterfaceTool* tool) { m_subTool = ElementHandle(tool); }

private:
    quint32 m_selectTool = 0;
    quint32 m_storeTool = 0;
    quint32 m_dialog = 0;
    quint32 m_subTool = 0;
    quint32 m_finder = 0;
};

// Reports its clicks and moves in model coordinates.
class TSimpleGraphicEditor : public TInterfaceTool {
    KAVRA_CLASS(TSimpleGraphicEditor, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TSimpleGraphicEditor>& b);
    // A press or release with its script posts the script to the main tool
    // (message 112) with X, Y and MB set first; then the handler runs.
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;

    using TOn_CoordsClick = std::function<void(double x, double y, QPoint mouse, int button)>;
    double X = 0;
    double Y = 0;
    qint32 MB = 0;
    QString OnMouseDownScript;
    QString OnMouseUpScript;
    TOn_CoordsClick On_MouseDown;
    TOn_CoordsClick On_MouseUp;
    TOn_CoordsClick On_MouseMove;

private:
    void Mouse(TKavraMessage* message, const QString& script, const TOn_CoordsClick& handler);
};

// Drags a rubber rectangle and hands it over, in model units sorted and in
// pixels as dragged.
class TSimpleRectEditor : public TInterfaceTool {
    KAVRA_CLASS(TSimpleRectEditor, TInterfaceTool)
public:
    void RegisterCursors() override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;

    using TOn_RectChange = std::function<void(const TDoubleRect& model, const QRect& pixels)>;
    TOn_RectChange On_RectChange;
    // The rectangle being dragged: corner at the press, corner at the
    // pointer.
    QRect ShiftRect() const { return QRect(m_start, m_end); }

private:
    void Draw();
    QPoint m_start;
    QPoint m_end;
    bool m_drawn = false;
};

// Shows a frame rectangle (the area of a print or an export) that the user
// moves by dragging inside it and resizes by dragging its edges or corners
// (within 10 pixels of them); Enter confirms it, Esc leaves.
class TGeneralRectEditor : public TInterfaceTool {
    KAVRA_CLASS(TGeneralRectEditor, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TGeneralRectEditor>& b);

    enum TDragSide : quint8 { dsLeft = 1, dsRight = 2, dsTop = 4, dsBottom = 8, dsMove = 16 };
    using TOn_RectChange = std::function<void(const TDoubleRect& model, const QRect& pixels)>;

    double CenterX = 0;
    double CenterY = 0;
    double MinX = 0;
    double MinY = 0;
    double Width = 0;
    double Height = 0;
    bool FixRatio = false;
    bool FixScale = false;
    bool Auto = false;
    bool Confirm = false;
    // Writing any value calls On_ConfirmRect and leaves the tool.
    void SetConfirm(bool v);
    TOn_RectChange On_ConfirmRect;
    std::function<void(bool& possible)> on_PossibleToDeacivate;

    // The centre and size from the view when asked (Auto, or none given),
    // then the model rectangle.
    virtual void PrepareRect();
    // The edges under the pointer and their cursor.
    virtual void ChangeCursor();
    virtual void XORDraw();
    TDoubleRect RealRect() const { return m_real; }
    quint8 DragStatus() const { return m_drag; }

    bool IKnowIDontHaveAnyCursors() override { return true; }
    bool IsPossibleToDeactivate() override;
    void On_Activate() override;
    void On_DeActivate() override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;
    void BeforeFlashReview() override { XORDraw(); }
    void EndFlashTool() override { XORDraw(); }

private:
    QRect PixelRect() const;
    void Leave();
    TDoubleRect m_real;
    QPoint m_mouse;
    quint8 m_drag = 0;
    double m_ratio = 1;
};
