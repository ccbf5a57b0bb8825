#include "forest/operations/optable.h"

void AddRemovalOperations(TOperationTable&) { }
