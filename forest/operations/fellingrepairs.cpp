#include "forest/operations/optable.h"

void AddFellingRepairOperations(TOperationTable&) { }
