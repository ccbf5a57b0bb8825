#include "forest/operations/optable.h"

void AddAreaFilterOperations(TOperationTable&) { }
