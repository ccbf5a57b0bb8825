#include "forest/operations/optable.h"

void AddInterventionOperations(TOperationTable&) { }
