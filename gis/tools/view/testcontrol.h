#pragma once
// A small tool bar control for trying out the map's coordinate entry: the
// edits "Ex" and "Ey" with their labels " X: " and " Y: " on a borderless
// bar "TB". The tool does nothing with the fields.
#include "gis/tools/formtool.h"

class TTestControlTool : public TControlTool {
    KAVRA_CLASS(TTestControlTool, TControlTool)
public:
    static void DescribeClass(TClassBuilder<TTestControlTool>& b);
    // The bar with its four controls, owned by the bar; none without a
    // factory of script controls.
    TWindowPart* CreateControl() override;
};
