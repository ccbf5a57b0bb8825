/*
 * Refuses every LHP 160 unit: throws TSourceKindNotReadable, reading neither argument.
 */
#include "forest/unit/source160.h"

std::unique_ptr<TUnitSource> OpenLhp160UnitSource(const QString&, const TUnitSourceOptions&)
{
    throw TSourceKindNotReadable(LHP160, false);
}
