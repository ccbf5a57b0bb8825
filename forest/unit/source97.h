#pragma once
// The source of a unit kept in the older Paradox table set (before 1998),
// read only. The driver of vyr97 opens it (OpenParadox97UnitSource).
#include "forest/unit/unitsource.h"

std::unique_ptr<TUnitSource> OpenParadox97UnitSource(const QString& folder, const TUnitSourceOptions& options);
