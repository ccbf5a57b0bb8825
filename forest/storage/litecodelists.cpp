/*
 * Hands both calls on to the module: one to its code-list holder, the other to the decree loader
 * with the fd_MelDrVyhl query.
 */
#include "forest/storage/litecodelists.h"

#include "forest/codes/codelistattach.h"
#include "forest/codes/decreeload.h"
#include "forest/storage/litemodule.h"
#include "platform/tables/tables.h"

tciselnikVCL* naplnCiselnikVCL(TFOVR98VCL& module) { return module.CodeLists().naplnCiselnikVCL(); }

void NactiMelDRVyhlDBKdyzJe(TFOVR98VCL& module)
{
    NactiMelDRVyhlDBKdyzJeVCL(module.CodeLists().Query(TFdSlot::fd_MelDrVyhl));
}
