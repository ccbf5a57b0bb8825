#pragma once
// Thinning and cleaning proposed for a storey by the unit's rules: the
// thinning rules of the management-set program (ProbirkaPhsMN) and the
// measure a management set prescribes for an age (cisHsMN).
#include "forest/records/records.h"

#include <QString>

// Thinning by the rules: the storey gets TV_P := ETAZ_PS, TV_NAL "1" up to
// age 40 and "0" above, TV_POC 1 (marks clInfoBk, storey edited). Each
// species in turn becomes the current species; the last rule that lists it
// and whose condition holds ("vzdy" or empty: always) sets its
// N_ProcentoTV by the storey's age (with the admixture adjustment when the
// unit's ZasetrovatHodnotnePrimesy is on and ZAST < 25), DR_TV and
// N_ObjemHaTV from its stocks (marks clInfoBk, species edited). A species
// no rule applies to keeps its values. The current species is restored.
void navrhniNavrhniTVpuvProEtaz(TEtaz* e);

// The measure the storey's management set prescribes for its age
// ("t<percentage>", "o", "v10", "p1", "neni soubor"); "neni CiselKavra"
// without a code-list container.
QString zasahDlePHS(TEtaz* e);

// The cleaning of navrhniProrezavku1 (proposals.h) exactly when
// zasahDlePHS gives "p1".
void navrhniProrezavkuDlePHS1(TEtaz* e);
