#pragma once
// Shares of the species and afforestation rows of a storey.
#include "forest/records/records.h"

// Rounded sum of the species' ZAST.
qint32 ZastoupeniDrevin(TEtaz* e);
// Species sorted by ZAST, greatest first; the only-species felling flags
// move to the first species.
void SrovnejDrevinyPodleZastoupeni(TEtaz* e);
// DR_ZKR of the species with the largest share; without species the code
// of the afforestation row with the largest share; "xxx" with neither.
QString DrevinaSMaxZast(TEtaz* e);
