/*
 * Makes the parcel tools and the two parcel dialogs known to the class registry in a single call,
 * which callers may repeat freely.
 */
#include "gis/cadastre/parcels/registration.h"

#include "core/model/registry.h"
#include "gis/cadastre/parcels/parceldialogs.h"
#include "gis/cadastre/parcels/parceljoin.h"
#include "gis/cadastre/parcels/skpfrompar.h"
#include "gis/cadastre/parcels/skptools.h"

void RegisterCadastreParcelClasses()
{
    // The flag is raised before the first registration, so a second call, such as the one in the
    // SetUp of each test, returns at once and no class is registered twice. A new tool class needs
    // its own line below.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TSetPSKColorByKatastr>();
    RegisterKavraClass<TRenumberSkupinyParcel>();
    RegisterKavraClass<TFindSKPInParcelModel>();
    RegisterKavraClass<TVyrovnani_SKP_DET>();
    RegisterKavraClass<TVyrovnani_SKP_ARES>();
    RegisterKavraClass<TKontrola_SKP>();
    RegisterKavraClass<THraniceSKPTestTool>();
    RegisterKavraClass<TPolyLineISFromPARTool>();
    RegisterKavraClass<TFindParcelyNoParZar>();
    RegisterKavraClass<TFindAreasWithLinePresnost>();
    RegisterKavraClass<TFindMultiAreas>();
    RegisterKavraClass<TCreateSKPfromPAR>();
    RegisterKavraClass<TTestTool>();
    RegisterKavraClass<TUpgradeParcelModel>();
    RegisterKavraClass<TJoinParcelModel>();
    RegisterKavraClass<TDuplicateParcelModelForSelect>();
    RegisterKavraClass<TSolveParcelModelMishMash>();
    RegisterKavraClass<TKatastrPDialog>();
    RegisterKavraClass<TKUPDialog>();
}
