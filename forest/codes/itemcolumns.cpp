/*
 * Computes one read-only column value; a null or differently typed element yields -1.
 */
#include "forest/codes/itemcolumns.h"

TPropValue ReadOwnerLhcKod(TElement* e, const TColumnDef&)
{
    auto* item = dynamic_cast<TObecnyLesniPrvek*>(e);
    return TPropValue(qint64(item ? item->LHC_KODOwnEnt() : -1));
}
