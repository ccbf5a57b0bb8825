#include "forest/operations/optable.h"

void AddStockOperations(TOperationTable&) { }
