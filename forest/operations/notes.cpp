#include "forest/operations/optable.h"

void AddNoteOperations(TOperationTable&) { }
