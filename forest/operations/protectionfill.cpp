#include "forest/operations/optable.h"

void AddProtectionOperations(TOperationTable&) { }
