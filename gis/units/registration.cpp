/*
 * Registers the element classes of the forest units, parcels and user areas, one explicit template
 * call per class, in a single function. A flag local to that function lets the first call run
 * through the list and turns later calls into no-ops.
 */
#include "gis/units/registration.h"

#include "core/model/registry.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"

// May be called from several places and more than once: a second call finds the flag set and
// returns before reaching any registration.
void RegisterUnitClasses()
{
    static bool done = false;
    if (done) return;
    // Set ahead of the registrations, so a call that came back here from one of them would return
    // instead of starting the list again. It also means that an exception part way leaves the flag
    // set, and a later call does not resume the list.
    done = true;
    RegisterExchangeClasses();
    RegisterKavraClass<TPersonElement>();
    RegisterKavraClass<Tgis_Taxator>();
    RegisterKavraClass<Tgis_Taxator_Collection>();
    RegisterKavraClass<Tgis_ForestModelCollection>();
    RegisterKavraClass<Tgis_LSCollection>();
    RegisterKavraClass<Tgis_OddeleniCollection>();
    RegisterKavraClass<Tgis_DilecCollection>();
    RegisterKavraClass<Tgis_PorostCollection>();
    RegisterKavraClass<Tgis_PorostniSkupinaCollection>();
    RegisterKavraClass<Tgis_TezbaCollection>();
    RegisterKavraClass<Tgis_UserCollection>();
    RegisterKavraClass<TGis_LuCollection>();
    // Base classes have lines of their own beside the classes built on them, as here with the unit
    // bases ahead of Tgis_LHC. The type is given only as the template argument, so a class added
    // to the headers is not picked up here until it gets its own line.
    RegisterKavraClass<Tgis_ForestUnit>();
    RegisterKavraClass<Tgis_ItemsForestUnit>();
    RegisterKavraClass<Tgis_CisloForestUnit>();
    RegisterKavraClass<Tgis_LHC>();
    RegisterKavraClass<Tgis_LS>();
    RegisterKavraClass<TGis_LU>();
    RegisterKavraClass<Tgis_Oddeleni>();
    RegisterKavraClass<Tgis_Dilec>();
    RegisterKavraClass<Tgis_Porost>();
    RegisterKavraClass<Tgis_PorostniSkupina>();
    RegisterKavraClass<Tgis_Etaz>();
    RegisterKavraClass<Tgis_ForestModel>();
    RegisterKavraClass<Tgis_ParcelModel>();
    RegisterKavraClass<Tgis_KatastralElement>();
    RegisterKavraClass<Tgis_Katastr>();
    RegisterKavraClass<Tgis_ParcelCollection>();
    RegisterKavraClass<Tgis_SkupinyParcel>();
    RegisterKavraClass<Tgis_Parcely>();
    RegisterKavraClass<Tgis_KParcely>();
    RegisterKavraClass<Tgis_ParCasti>();
    RegisterKavraClass<Tgis_ParcelaElement>();
    RegisterKavraClass<Tgis_SkupinaParcel>();
    RegisterKavraClass<Tgis_Parcela>();
    RegisterKavraClass<Tgis_ParcelaCast>();
    RegisterKavraClass<Tgis_ParcelaCast_Props>();
    RegisterKavraClass<Tgis_Majitel>();
    RegisterKavraClass<Tgis_Majitele>();
    RegisterKavraClass<TGis_OLH>();
    RegisterKavraClass<TGis_OLHs>();
    RegisterKavraClass<Tgis_Vlastnictvi>();
    RegisterKavraClass<tgis_Tel>();
    RegisterKavraClass<Tgis_Person>();
    RegisterKavraClass<Tgis_People>();
    RegisterKavraClass<TForest_ParcelConnectionEntity>();
    RegisterKavraClass<TForest_ParcelDetailConnectionEntity>();
    RegisterKavraClass<Tgis_UserAreaElement>();
    RegisterKavraClass<TTEZPlocha>();
    RegisterKavraClass<TTEZBod>();
    RegisterKavraClass<TSRFPlocha>();
    RegisterKavraClass<TSRFBod>();
    RegisterKavraClass<Tgis_LT>();
    RegisterKavraClass<TUserLHCAreaDialog>();
}
