#include "forest/operations/optable.h"

void AddOrgRepairOperations(TOperationTable&) { }
