/*
 * Answers every call with TSourceKindNotReadable for the kind asked.
 */
#include "forest/unit/sourcefst.h"

std::unique_ptr<TUnitSource> OpenExchangeUnitSource(TTypDatLHP kind, const QString&, const TUnitSourceOptions&)
{
    throw TSourceKindNotReadable(kind, false);
}
