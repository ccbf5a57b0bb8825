#pragma once
// The selectors of a whole layer ("level"): when taken up, the selector
// builds a quadtree of the layer's objects; the cursor tells whether the
// object under the pointer is selected; a click selects the object under the
// pointer, into a selection layer when the selector has one (a second click
// on the same object with Shift takes it out again), else as the
// selector's output; with MultiSelect a dragged rectangle selects every
// object it touches. Layers are named by one script line whose result is
// the layer ("$USR" stands for the user layer being edited).
#include "gis/maptools/selectors.h"

class TRectEntityQTree;
class TFindRectEntityInQTreeByXY;

class TGraphicSelectorNoFrame : public TGraphicSelector {
    KAVRA_CLASS(TGraphicSelectorNoFrame, TGraphicSelector)
public:
    static void DescribeClass(TClassBuilder<TGraphicSelectorNoFrame>& b);

    // The three cursors: nothing, an unselected or a selected object under
    // the pointer ("NOSELECT" for a name left empty).
    void RegisterCursors() override;
    // Error 0, or 1 when the layer or the selection layer is missing; the
    // layer's quadtree is built again; nothing is selected.
    void On_Activate() override;
    void On_DeActivate() override;
    // The cursor tells what lies under the pointer (the first object of the
    // quadtree hit within PixelTolerance pixels); the move stays unhandled
    // for the monitors and the map.
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    // Left: selects the object found at the last move (Shift adds or
    // toggles with MultiSelect); other buttons post the dialog script. No
    // message 7.
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

    // Every object of the layer whose shape touches the model rectangle:
    // mode 0 adds it to the selection layer, 1 (Shift) toggles it, 2 (Ctrl)
    // takes it out. Only with MultiSelect and a selection layer.
    void ProcessSelectForRect(double x1, double y1, double x2, double y2, int mode) override;
    // The layer's quadtree "LEVEL QT", made anew from the layer.
    virtual void PrepareQTree();

    TRectEntityQTree* LevelQT() const;
    TFindRectEntityInQTreeByXY* QTFinder();
    // The object under the pointer at the last move; none.
    TElement* FoundAtMove() const;
    // In the selection layer; without one, the output.
    bool IsSelected(TElement* object) const;

    QString Cursor0Name;
    QString Cursor1Name;
    QString Cursor2Name;

protected:
    // Needs the layer (and the selection layer, for the line selector) to
    // take a click.
    virtual bool CanTakeClick() const { return Level() != nullptr; }

private:
    quint32 m_levelQT = 0;
    quint32 m_finder = 0;
    quint32 m_found = 0;
};

// The line selector of a layer: it needs its selection layer to take a
// click.
class TPolyLineSelectorNoFrame : public TGraphicSelectorNoFrame {
    KAVRA_CLASS(TPolyLineSelectorNoFrame, TGraphicSelectorNoFrame)
public:
    void RegisterCursors() override;

protected:
    bool CanTakeClick() const override { return Level() && SelectLevel(); }
};

// Selectors that only hold quadtrees for the scripts that use them.
class TQTreeSelector : public TGraphicSelector {
    KAVRA_CLASS(TQTreeSelector, TGraphicSelector)
public:
    static void DescribeClass(TClassBuilder<TQTreeSelector>& b);
    TRectEntityQTree* QTree() const;
    void SetQTree(TRectEntityQTree* tree);

private:
    quint32 m_qtree = 0;
};

class TDoubleQTreeSelector : public TQTreeSelector {
    KAVRA_CLASS(TDoubleQTreeSelector, TQTreeSelector)
public:
    static void DescribeClass(TClassBuilder<TDoubleQTreeSelector>& b);
    TRectEntityQTree* QTree1() const;
    void SetQTree1(TRectEntityQTree* tree);

private:
    quint32 m_qtree1 = 0;
};

// Whether the shape of the object (its own, or that of a map object)
// touches the closed rectangle: a vertex or a segment of a line or an area
// inside it, the rectangle inside an area, a point inside it.
bool TouchesRectangle(TElement* object, double minX, double minY, double maxX, double maxY);
