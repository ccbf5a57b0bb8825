#pragma once
// The LHP 160 source of a unit: the fixed-record sentence files of its
// districts (<unit>.<district>V) in the unit's data folder, read only. The
// driver of LHP160 opens it (OpenLhp160UnitSource).
#include "forest/unit/unitsource.h"

std::unique_ptr<TUnitSource> OpenLhp160UnitSource(const QString& folder, const TUnitSourceOptions& options);
