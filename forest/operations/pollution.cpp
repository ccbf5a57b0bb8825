#include "forest/operations/optable.h"

void AddPollutionOperations(TOperationTable&) { }
