#pragma once
// Proposals of cleaning, thinning and felling of a storey, their
// cancelling and classification, and the computed thinning percentage.
#include "forest/records/records.h"

// Cancels the storey's regeneration felling (area, urgency, reason,
// method and the species' volumes).
void ZrusTezbu(TEtaz* e);
