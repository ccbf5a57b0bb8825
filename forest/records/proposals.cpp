#include "forest/records/proposals.h"

void ZrusTezbu(TEtaz*) { }
