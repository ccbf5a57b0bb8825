#include "forest/stats/unitcatalogue.h"

#include "forest/stats/registration.h"

void RegisterUnitCatalogueClasses() { }
