#include "forest/stats/statistics.h"

#include "forest/stats/registration.h"

void RegisterStatisticsClasses() { }
