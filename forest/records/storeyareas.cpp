#include "forest/records/storeyareas.h"

void VypocitejPlochyDrevin(TEtaz*) { }
double PlochaZalesneni(TEtaz*) { return 0; }
void SetPlochaZalesneni(TEtaz*, double) { }
