#pragma once
// Obligatory soil-improving species, clearings and regeneration-felling
// rules of a storey.
#include "forest/records/records.h"

// Age 0, no species and afforestation kind "1", "4" or "-".
bool JeHolina(TEtaz* e);
// Regeneration-felling percentage by age, rotation and regeneration period.
qint32 PROC_HS(TEtaz* e);
