#pragma once
// The colour dialog of script-built windows: a yes/no tool that shows the
// colour dialog (the map colour chooser the windowed program installs)
// starting at Color; confirmed, Color is the chosen colour and the result
// true, cancelled, Color stays and the result is false.
#include "core/tools/tool.h"

class TKavra_ColorDialog : public TBooleanTool {
    KAVRA_CLASS(TKavra_ColorDialog, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_ColorDialog>& b);
    void DoIt() override;
    qint32 Color = 0;
};
