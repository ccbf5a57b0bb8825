#include "forest/batch/batch.h"

void RegisterForestBatchClasses() { }
