#include "forest/operations/optable.h"

void AddCancelOperations(TOperationTable&) { }
