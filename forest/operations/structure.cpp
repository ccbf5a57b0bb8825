#include "forest/operations/optable.h"

void AddStructureOperations(TOperationTable&) { }
