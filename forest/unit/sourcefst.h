#pragma once
// The source of a unit handed over in the institute's exchange files
// (PP.FST, BZL.FST, JP.FST and, from the 1999 layout on, LHC.FST) in one
// folder, read only. The drivers of IsKvo98, IsKvo99a and isKvo2000 open it
// (OpenExchangeUnitSource with their kind).
#include "forest/unit/unitsource.h"

std::unique_ptr<TUnitSource> OpenExchangeUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions& options);
