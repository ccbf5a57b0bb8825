#include "forest/operations/optable.h"

void AddAgeingOperations(TOperationTable&) { }
