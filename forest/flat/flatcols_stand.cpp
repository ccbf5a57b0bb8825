#include "forest/flat/flatcolumns.h"

TFlatColumnTable FlatColumnsOfStand() { return {}; }
TFlatColumnTable FlatColumnsOfOwner() { return {}; }
