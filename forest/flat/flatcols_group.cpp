#include "forest/flat/flatcolumns.h"

TFlatColumnTable FlatColumnsOfStandGroup() { return {}; }
