/*
 * The first call runs four registrations in a fixed order; a static flag makes later calls return
 * at once.
 */
#include "forest/flat/registration.h"

#include "forest/flat/flatbulk.h"
#include "forest/stats/registration.h"

void RegisterForestFlatClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterForestStatsClasses();
    RegisterFlatAccessorClasses();
    RegisterQueryClasses();
    RegisterFlatBulkClasses();
}
