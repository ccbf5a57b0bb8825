#pragma once
// Grids over the whole page: crosses or lines every Width model units
// across and every Height up, counted from multiples of the steps (the
// first column or row may lie left of or below the page and is clipped by
// the device). A grid that would need more than 1000 steps either way, or
// has a step of 0 or less, is not drawn and the user is told once per
// drawing.
#include "gis/render/interpret.h"

// A grid of crosses.
class TCross : public TElement {
    KAVRA_CLASS(TCross, TElement)
public:
    static void DescribeClass(TClassBuilder<TCross>& b);
    double Width = 0;
    double Height = 0;
    double Size = 0;  // the size of a cross
    qint32 Color = 0;
    double PenWidth = 0;  // model units
    // Both steps at once.
    void SetStep(double step) { Width = Height = step; }
};

// A grid of lines.
class TLines : public TElement {
    KAVRA_CLASS(TLines, TElement)
public:
    static void DescribeClass(TClassBuilder<TLines>& b);
    double Width = 0;
    double Height = 0;
    qint32 Color = 0;
    qint32 PenWidth = 0;  // model units
};

// What the grid renderers share: the page's model rectangle, taken when
// the walk starts, and the check of the steps.
class TGridInterpret : public TInterpret {
    KAVRA_CLASS(TGridInterpret, TInterpret)
public:
    static constexpr double kMaxSteps = 1000;
    const TDoubleRect& Rect() const { return m_rect; }
    // The page's whole model view (not the clip area), then the walk.
    void DoIt() override;
    void Reset(TDevice* device) override;

protected:
    // Whether a grid of these steps fits the page; the user is told, once
    // per drawing, about one that does not.
    bool StepsFit(TElement* grid, double width, double height);

private:
    TDoubleRect m_rect;
    bool m_told = false;
};

class TInterpretKrizku : public TGridInterpret {
    KAVRA_CLASS(TInterpretKrizku, TGridInterpret)
public:
    static void DescribeClass(TClassBuilder<TInterpretKrizku>& b);
    // Half the size of a cross, set by the drawing.
    double PolomerKrizku = 0;
    bool IsItsClass(TElement* element) override;
    // Exactly a TCross.
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
};

class TLinesInterpret : public TGridInterpret {
    KAVRA_CLASS(TLinesInterpret, TGridInterpret)
public:
    bool IsItsClass(TElement* element) override;
    // Exactly a TLines.
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
};

// Registers the grids and their renderers (once).
void RegisterGridClasses();
