#include "forest/operations/optable.h"

void AddRecomputeOperations(TOperationTable&) { }
