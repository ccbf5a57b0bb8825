#pragma once
// The selectors of the embedded map's stand-group and parcel actions: a
// left click picks the stand group or the parcel part under it (through the
// quadtree of their rectangles), outlines it on the map and reports it to
// the owners with message 7, which the link tool turns into its OnSelect. A
// client selector reports only the point, with itself as the message's
// data. Another button calls OnDialog.
#include "gis/maptools/unitindex.h"
#include "gis/tools/frameselect.h"

#include <QRect>
#include <functional>

// The entity that one script line names: every "$USR" (any case) becomes
// the name of the user layer being edited; the line's result is read as an
// element reference. None for an empty text, a result that is no number or
// an element that is no entity.
TEntity* FindLevel(const QString& level);

// The base of the map selectors. A selector reports what it picks to its
// owners (message 7, which the link tool turns into its OnSelect); with a
// selection layer ("SelectLevelName") a pick joins the layer or, when
// there, leaves it, else the picked object is the selector's output. After
// every change of the selection, activation, deactivation and drawing of
// the map the selection script is posted to the main tool.
class TGraphicSelector : public TFrameTool {
    KAVRA_CLASS(TGraphicSelector, TFrameTool)
public:
    static void DescribeClass(TClassBuilder<TGraphicSelector>& b);
    void RegisterCursors() override;
    // Nothing is selected while the tool is taken up, after a redraw and
    // when it is put away; each posts the selection script.
    void On_Activate() override;
    void On_DeActivate() override;
    // Performs the deactivation and agrees.
    bool IsPossibleToDeactivate() override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    // The stand-group and parcel selectors' click: left picks the unit
    // under it (FindAt), outlines it and reports it; a client selector
    // reports only the point, with itself as the message's data; another
    // button calls OnDialog.
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    // The rubber rectangle of MultiSelect: a press starts it, a drag draws
    // it, the end of the drag selects by it (ProcessSelectForRect, mode 1
    // with Shift, 2 with Ctrl, else 0).
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;

    // The unit under the point of the selector's kind; none here.
    virtual TRectEntity* FindAt(double, double) { return nullptr; }
    // Single selection (no selection layer): the object becomes the output
    // (drawn through the renderer with InterpretAlways) unless it is the
    // output already; with a selection layer it joins the layer or, when
    // there, leaves it, the layer being emptied first without multi. A
    // changed layer posts 29.
    virtual void ProcessSelect(TElement* selected, bool multi);
    // The objects touching the model rectangle; nothing here.
    virtual void ProcessSelectForRect(double, double, double, double, int) { }

    TEntity* Level() const;
    TEntity* SelectLevel() const;
    bool Dragging() const { return m_dragging; }
    QRect ShR() const { return m_shr; }

    QString LevelName;
    QString LocalLevelName;
    QString SelectLevelName;
    qint32 PixelTolerance = 0;
    bool MultiSelect = false;
    bool InterpretAlways = false;
    QString OnSelectScript;
    QString DialogScript;
    double SelX = 0;
    double SelY = 0;
    TShiftState Shift = 0;
    std::function<void()> OnDialog;

protected:
    void SetLevel(TEntity* level) { m_level = ElementHandle(level); }
    void SetSelectLevel(TEntity* level) { m_selectLevel = ElementHandle(level); }
    void PostSelectScript();
    // Draws the object through the selector's renderer, then 52 to the
    // owners; nothing without a renderer.
    void DrawThrough(TElement* object);
    // A report of the pick: the output and message 7 with it to the owners.
    void Report(TElement* picked);

private:
    // Outlines the found unit in XOR: a second time restores the picture.
    void XORDraw(TRectEntity* unit);
    void DrawRubber();

    quint32 m_level = 0;
    quint32 m_selectLevel = 0;
    QRect m_shr;
    bool m_dragging = false;
};

class Tgis_PorostniSkupinaSelector : public TGraphicSelector {
    KAVRA_CLASS(Tgis_PorostniSkupinaSelector, TGraphicSelector)
public:
    TRectEntity* FindAt(double x, double y) override;

private:
    TStandGroupIndex m_index;
};

class Tgis_ParcelaCastSelector : public TGraphicSelector {
    KAVRA_CLASS(Tgis_ParcelaCastSelector, TGraphicSelector)
public:
    TRectEntity* FindAt(double x, double y) override;

private:
    TParcelPartIndex m_index;
};
