/*
 * Runs three class registrations in order on the first call; later calls return at once.
 */
#include "forest/stats/registration.h"

#include "forest/unit/lesnicelek.h"

void RegisterForestStatsClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterForestUnitClasses();
    RegisterStatisticsClasses();
    RegisterUnitCatalogueClasses();
}
