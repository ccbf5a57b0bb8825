#pragma once
// Felling volumes and increments of a species: thinning values from their
// input method, regeneration-felling volumes from the felling area, the
// recorded felling areas of a storey, control values and growth-table
// increments.
#include "forest/records/records.h"

// Thinning values of every species of the storey from its input method.
void DR_TVPodlePlochy(TEtaz* e);
// Regeneration-felling volumes of the storey's species from its felling
// area (may ask the user for felling methods 4, 5 and 6).
void DR_TOPodlePlochy(TEtaz* e);
// TO_P_TAX write: the recorded regeneration-felling area, with the
// species' volumes and the afforestation area following it.
void SetTO_P_TAX(TEtaz* e, double x);
