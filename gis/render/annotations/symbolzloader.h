#pragma once
// The loader of the bitmap point symbols: the list SymbolZ.xml of a
// definition directory read into a new symbol set (TKavra_SymbolZ, named
// "SymbolZ"), which the start-up script puts into the object model, where
// the note renderers look their symbols up by code.
#include "core/tools/tool.h"

class TKavra_SymbolZ_Loader : public TTool {
    KAVRA_CLASS(TKavra_SymbolZ_Loader, TTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_SymbolZ_Loader>& b);
    // Every positional argument sets the definition directory.
    QString NumberToPropertyName(int number) override;
    // Output: the new set (the caller takes it), empty when the file is
    // missing (Error 1) or is no symbol list (Error 2); Error 0 otherwise.
    void DoIt() override;

    // The folder of SymbolZ.xml; empty: the engine's store directory. A
    // relative folder lies below the engine root.
    QString DefinitionDirectory;
};

void RegisterSymbolZLoader();
