#include "forest/records/measuretexts.h"

void SetTO_P_ZAL(TEtaz* e, double x) { e->m_c.FTO_P = x; }
