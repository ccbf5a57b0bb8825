#include "forest/operations/optable.h"

void AddOwnerParcelOperations(TOperationTable&) { }
