#pragma once
// The renderer of the base-map sheet lines: the 1:200000 sheets in view,
// and inside each sheet drawn the finer levels down to the object's own
// scale while the drawing's scale is fine enough for them.
#include "gis/render/interpret.h"

#include <array>

class TMapsZM;

class TInterpretZM : public TRectInterpret {
    KAVRA_CLASS(TInterpretZM, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TInterpretZM>&) { }

    bool IsItsClass(TElement* element) override;
    // True for the class TMapsZM itself, not for its descendants.
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;

private:
    // Draws the quadrangle when its box meets the view; true when drawn.
    bool DrawSheet(const std::array<TDoubleCoord, 4>& c);
};

void RegisterBaseMapInterpretClasses();
