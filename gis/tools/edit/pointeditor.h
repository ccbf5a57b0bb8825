#pragma once
// The point editor: places, moves, turns and deletes the point objects of
// one level. A click on empty map places a new point, a click on a point
// picks it (it leaves its level and index while it is edited), a drag moves
// it, and the property dialog decides whether it is stored, deleted or
// turned: while turning, the symbol's angle follows the mouse until the next
// click. A renderer draws the point under the cursor as feedback.
#include "gis/tools/edit/grapheditor.h"

class TGeometryElement;
class TRectEntityQTree;

class TPointEditor : public TGraphicEditor {
    KAVRA_CLASS(TPointEditor, TGraphicEditor)
public:
    ~TPointEditor() override;
    static void DescribeClass(TClassBuilder<TPointEditor>& b);

    // The renderer's class name; a registered renderer class installs a new
    // renderer, anything else leaves none.
    QString InterpretName() const;
    void SetInterpretName(const QString& name);
    QString LevelName() const { return m_levelName; }
    void SetLevelName(const QString& name);
    qint32 PixelTolerance = 0;

    TEntity* Level() const;
    TRectEntityQTree* LevelQT() const;
    // The point object under edit: the Output.
    TGeometryElement* Point() const;
    bool IsDraged = false;
    double X = 0, Y = 0, ActX = 0, ActY = 0;
    double OldX = 0, OldY = 0, OldAngle = 0;

    void PrepareQTree();
    void CHangeSelectCursor();
    // The symbol's angle towards the pointer.
    void ChangeAngle();
    // By the dialog's answer (1 without a dialog or when silent): filed, deleted
    // (3), turned further (4) or put back as it was.
    void StorePoint(bool dontShowDialog);

    void XORDraw() override;
    void RegisterCursors() override;
    void On_Activate() override;
    bool IsPossibleToDeactivate() override { return true; }
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragDrop(TKavraMessage*& message, bool& handled) override;
    void On_tm_Resize(bool& handled) override;

private:
    void MoveTo(TKavraMessage* message);
    QString m_levelName;
    quint32 m_level = 0;
    quint32 m_levelQT = 0;
    quint32 m_candidate = 0;
    bool m_wasActive = false;
    bool m_busy = false;
};
