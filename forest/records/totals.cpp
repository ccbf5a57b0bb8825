#include "forest/records/totals.h"

qint32 Etaz_TO(TEtaz*) { return 0; }
qint32 Etaz_TV(TEtaz*) { return 0; }
qint32 Etaz_ZAS_CELK(TEtaz*) { return 0; }
