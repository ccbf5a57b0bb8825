#pragma once
// The renderer of the old cadastral sheet grids: each sheet's outline, its
// map sections when asked for, and the sheet of the last lookup filled.
#include "gis/render/interpret.h"

class TInterpretMap_SK : public TRectInterpret {
    KAVRA_CLASS(TInterpretMap_SK, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TInterpretMap_SK>& b);
    // Grids and sheets, of exactly those classes.
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;

    bool ShowSections = false;
    qint32 Color = 0;
    qint32 SectionsColor = 0;
    bool NoSelect = false;
};

void RegisterSheetInterpretClass();
