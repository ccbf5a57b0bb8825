#pragma once
// The engine's default interpret script: which renderer draws which class
// of the map's elements when no layer names a script of its own. Scripts
// and batch tools run the creator and hand its output to a universal
// renderer.
#include "core/tools/tool.h"

#include <span>

// One row of the default table: the element classes of the row share one
// renderer instance. With raster the row is entered only while the
// engine's raster switch is on.
struct TDefaultInterpretRow {
    const char* classes[2];
    const char* interpret;
    bool raster = false;
};
// The rows in the order they are entered.
std::span<const TDefaultInterpretRow> DefaultInterpretTable();

// Builds the default script: every class of the table that is registered
// gets a new instance of its row's renderer (the classes of a row share
// one), all drawing with the tool's NoRect. A row whose renderer is not
// registered is left out; a raster row whose renderer cannot be made
// switches the engine's raster support off. The script becomes the Output;
// the caller owns it.
class TUniversalOrvikScriptCreator : public TTool {
    KAVRA_CLASS(TUniversalOrvikScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TUniversalOrvikScriptCreator>& b);
    void DoIt() override;

    bool NoRect = false;
};
