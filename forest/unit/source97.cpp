/*
 * Refuses every vyr97 unit: throws TSourceKindNotReadable, reading neither argument.
 */
#include "forest/unit/source97.h"

std::unique_ptr<TUnitSource> OpenParadox97UnitSource(const QString&, const TUnitSourceOptions&)
{
    throw TSourceKindNotReadable(vyr97, false);
}
