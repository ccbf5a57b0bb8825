#include "forest/operations/optable.h"

void AddEntryModeOperations(TOperationTable&) { }
