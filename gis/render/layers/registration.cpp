#include "gis/render/layers/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/render/layers/lineinterprets.h"
#include "gis/render/layers/orvikinterprets.h"
#include "gis/render/registration.h"
#include "gis/topology/registration.h"

void RegisterLayerRendererClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterTopologyClasses();
    RegisterRenderClasses();
    RegisterKavraClass<TPolyLineElementInterpret>();
    RegisterKavraClass<TNodeInterpret>();
    RegisterKavraClass<TNodeInterpretEx>();
    RegisterKavraClass<TSelectedGeometryInterpret>();
    RegisterExchangeClasses();
    RegisterKavraClass<TInterpretOrvObject>();
    RegisterKavraClass<TInterpretOrvTextu>();
    RegisterKavraClass<TInterpretOrvBodu>();
    RegisterKavraClass<TInterpretOrvLinii>();
    RegisterKavraClass<TInterpretOrvPloch>();
}
