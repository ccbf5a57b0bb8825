#pragma once
// Sums of the species values per storey and of the storey values over a
// subtree, computed on reading and never stored.
#include "forest/records/records.h"

// Rounded sums over the storey's species of DR_TO, DR_TV and DR_ZAS_CEL.
qint32 Etaz_TO(TEtaz* e);
qint32 Etaz_TV(TEtaz* e);
qint32 Etaz_ZAS_CELK(TEtaz* e);
