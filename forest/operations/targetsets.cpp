#include "forest/operations/optable.h"

void AddTargetSetOperations(TOperationTable&) { }
