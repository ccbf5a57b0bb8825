#include "forest/records/regeneration.h"

bool JeHolina(TEtaz*) { return false; }
qint32 PROC_HS(TEtaz*) { return 0; }
