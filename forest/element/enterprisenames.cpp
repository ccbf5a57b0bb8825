/*
 * Reaches the names by a cast from the record's code-list owner, with null passing through each
 * step.
 */
#include "forest/element/enterprisenames.h"

#include "forest/element/forestelement.h"

TEnterpriseNames* EnterpriseNamesOf(TObecnyLesniPrvek* record)
{
    TOwnerEntity* lists = record ? record->ciselKavraOwnEnt() : nullptr;
    auto* link = dynamic_cast<TEnterpriseNamesLink*>(lists);
    return link ? link->LOraQVT : nullptr;
}
