/*
 * Enters the forest tools, editors and dialogs in the class registry through one function, which
 * has to run before code relies on these classes being registered. A new class of this kind needs
 * its own line in that function.
 */
#include "gis/cadastre/forest/registration.h"

#include "core/model/registry.h"
#include "gis/cadastre/forest/balancing.h"
#include "gis/cadastre/forest/forestjoin.h"
#include "gis/cadastre/forest/lhcgeometry.h"
#include "gis/cadastre/forest/linkloops.h"
#include "gis/cadastre/forest/srfeditor.h"
#include "gis/cadastre/forest/tezdialog.h"

void RegisterCadastreForestClasses()
{
    // Later calls return at once, so each test's SetUp can call this without registering a class
    // twice.
    static bool done = false;
    if (done) return;
    // Set before the registrations, so that a call arriving from within one of them would also
    // return.
    done = true;
    RegisterKavraClass<TForestBorderTestTool>();
    RegisterKavraClass<TPolyLineISFromZAKTool>();
    RegisterKavraClass<TPolyLineISFromLayerTool>();
    RegisterKavraClass<TSRFBorderTestTool>();
    RegisterKavraClass<TPresnostTestTool>();
    RegisterKavraClass<TSelectForestBorderLines>();
    RegisterKavraClass<TSelectPorostniSkupinaNumber>();
    RegisterKavraClass<TCreateLHCGeometry>();
    RegisterKavraClass<TVyrovnani_ZAK_DET>();
    RegisterKavraClass<TJoinForestModel>();
    RegisterKavraClass<TSolveForestModelMishMash>();
    RegisterKavraClass<TDuplicateForestModelForSelect>();
    RegisterKavraClass<TCheckForestConnection>();
    RegisterKavraClass<TTezPDialog>();
    RegisterKavraClass<TPrepareARESymbols>();
    RegisterKavraClass<TFindDETforTEZ>();
    RegisterKavraClass<TEditorSRFPloch>();
    RegisterKavraClass<TSluckovaniDialog>();
    RegisterKavraClass<TSluckovani>();
    RegisterKavraClass<TPulslucky>();
}
