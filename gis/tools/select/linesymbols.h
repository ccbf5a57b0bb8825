#pragma once
// The symbols that exchange-block lines carry turned into point objects: a
// script tool over a layer of such lines.
#include "core/tools/tool.h"

// For every line of the input (an entity) with a symbol, in order: a point
// object at the line's reference point, turned a right angle from the
// line's direction, with the line's colour, the symbol as its mark and the
// kind Group. The points go into the output, a point layer of the tool's
// own when none is given; a second run appends.
class TExtractSymbolsFromLines : public TTool {
    KAVRA_CLASS(TExtractSymbolsFromLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TExtractSymbolsFromLines>& b);
    void DoIt() override;

    qint32 Group = 0;
};
