#include "forest/operations/optable.h"

void AddSiteCodeOperations(TOperationTable&) { }
