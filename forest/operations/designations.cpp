#include "forest/operations/optable.h"

void AddDesignationOperations(TOperationTable&) { }
