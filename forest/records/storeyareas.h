#pragma once
// Storey areas that follow the stand-group area, the afforestation area of
// a storey and the species areas.
#include "forest/records/records.h"

// Species areas: each ZAST × ETAZ_PP / 100, rounded to hundredths, the
// remainder given to the largest so that they add up to ETAZ_PP.
void VypocitejPlochyDrevin(TEtaz* e);
// The storey's afforestation area: the sum of its rows' ZAL_P; writing
// distributes the area over the rows by their shares.
double PlochaZalesneni(TEtaz* e);
void SetPlochaZalesneni(TEtaz* e, double x);
