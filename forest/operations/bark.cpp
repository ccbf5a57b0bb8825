#include "forest/operations/optable.h"

void AddBarkOperations(TOperationTable&) { }
