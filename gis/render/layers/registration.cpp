/*
 * Enters the layer interprets and the script creator in the Kavra class registry, once per
 * process, calling first the registration functions of the modules they build on. A single static
 * flag guards the whole sequence, so callers need not know whether another has run it already.
 */
#include "gis/render/layers/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/defaultscript.h"
#include "gis/render/layers/lineinterprets.h"
#include "gis/render/layers/orvikinterprets.h"
#include "gis/render/registration.h"
#include "gis/topology/registration.h"
#include "gis/units/registration.h"

void RegisterLayerRendererClasses()
{
    // The flag outlives the call: the SymbolImages fixture calls this in SetUp before each of its
    // tests, and from the second test in a process on the call returns here.
    static bool done = false;
    if (done) return;
    // Set before the work, not after it, so that a call coming back here from one of the
    // registrations below would return at once instead of recursing.
    done = true;
    RegisterTopologyClasses();
    RegisterRenderClasses();
    RegisterUnitClasses();
    RegisterKavraClass<TPolyLineElementInterpret>();
    RegisterKavraClass<TNodeInterpret>();
    RegisterKavraClass<TNodeInterpretEx>();
    RegisterKavraClass<TSelectedGeometryInterpret>();
    // Runs ahead of the TInterpretOrv classes; keep a new one of that group below this call.
    RegisterExchangeClasses();
    RegisterKavraClass<TInterpretOrvObject>();
    RegisterKavraClass<TInterpretOrvTextu>();
    RegisterKavraClass<TInterpretOrvBodu>();
    RegisterKavraClass<TInterpretOrvLinii>();
    RegisterKavraClass<TInterpretOrvPloch>();
    RegisterKavraClass<TGeometryAreaElementInterpret>();
    RegisterKavraClass<Tgis_ForestUnitInterpret>();
    RegisterKavraClass<Tgis_PorostniSkupinaInterpret>();
    RegisterKavraClass<TSRFPlochaInterpret>();
    RegisterKavraClass<TTezPlochaInterpret>();
    RegisterKavraClass<Tgis_PorostInterpret>();
    RegisterKavraClass<Tgis_LSInterpret>();
    RegisterKavraClass<Tgis_OddeleniInterpret>();
    RegisterKavraClass<Tgis_UserAreaElementInterpret>();
    RegisterKavraClass<Tgis_LTInterpret>();
    RegisterKavraClass<Tgis_KatastralElementInterpret>();
    RegisterKavraClass<Tgis_SkupinaParcelInterpret>();
    RegisterKavraClass<Tgis_ParcelaInterpret>();
    RegisterKavraClass<Tgis_ParcelaCastInterpret>();
    RegisterKavraClass<Tgis_KatastrInterpret>();
    RegisterKavraClass<TAreaElementInterpret>();
    RegisterKavraClass<TAreaAsLineInterpret>();
    RegisterKavraClass<TUniversalOrvikScriptCreator>();
}
