#include "forest/records/fellings.h"

void DR_TVPodlePlochy(TEtaz*) { }
void DR_TOPodlePlochy(TEtaz*) { }
void SetTO_P_TAX(TEtaz* e, double x) { e->m_c.FTO_P = x; }
