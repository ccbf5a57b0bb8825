#include "forest/flat/query.h"

#include "forest/flat/registration.h"

void RegisterQueryClasses() { }
