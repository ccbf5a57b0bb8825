#pragma once
// TLHCPrezCele: the current position in a loaded unit as one flat row of
// named columns (flatcolumns.h). It holds no forest data: each column reads
// or writes the record of its level that is current at that moment.
#include "forest/flat/flatcolumns.h"
