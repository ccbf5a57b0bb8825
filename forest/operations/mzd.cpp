#include "forest/operations/optable.h"

void AddMzdOperations(TOperationTable&) { }
