#include "gis/render/layers/registration.h"

#include "core/model/registry.h"
#include "gis/render/layers/lineinterprets.h"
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
}
