#pragma once
// Urgency forms, planned interventions and measure texts of a storey.
#include "forest/records/records.h"

// TO_P_ZAL write: the afforestation area follows TO_P when it equalled it,
// then TO_P := x.
void SetTO_P_ZAL(TEtaz* e, double x);
