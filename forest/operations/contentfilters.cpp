#include "forest/operations/optable.h"

void AddContentFilterOperations(TOperationTable&) { }
