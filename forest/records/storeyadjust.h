#pragma once
// Storey adjustments: the stocks, stem counts, basal areas, shares and
// stocking of a storey brought back into agreement with its area after the
// area changed, each value by the way it was entered; and the corrections
// that lower a storey's age, stocking or heights and recompute its stocks
// and fellings.
//
// The computations work over bark (StockUnderBark is off while they run and
// put back afterwards). Rounding to an integer is to the nearest, halves to
// even; a division by a zero stock, table value or area gives 0 or leaves
// the value, never NaN. e must not be null.
#include "forest/records/records.h"

// The stock input method of every species from the storey's M_Z_ZASOBY:
// 1 dleVsCel, 2 and 6 dleVsHA, 3 DleKrZak, 4 dleZast, 5 DleKmenu, any other
// value none (an empty method).
void upravZpZadZasDleM_Z_ZASOBY(TEtaz* e);
// After ETAZ_PS changed: every species' stock, stems and basal area by its
// input method; for a storey entered directly the stocking and the shares
// from the stock, for one entered both ways the shares of the directly
// entered species; then the thinning and regeneration-felling volumes from
// the felling areas. A storey below 0.001 ha is left unchanged. Every
// species is flagged edited.
void upravZasobyZakmZastDleetaz_PS(TEtaz* e);
// Stocks from the tables; each species' regeneration felling, thinning and
// thinning per hectare scaled with its stock (a felling of the whole stock
// stays the whole stock; a species without stock before gets no felling),
// then kept within 0 and the new stock.
void vypoctiZasoby_A_UberTezbuProUpravu(TEtaz* e);
// Above age 50: age − 30, heights from the growth curves at the new age,
// stocks and fellings recomputed, the regeneration felling cancelled below
// age 80.
void UpravVek1(TEtaz* e);
// From stocking 4: stocking − 2, stocks and fellings recomputed, the
// regeneration felling cancelled below age 80.
void UpravZakm(TEtaz* e);
// Heights lowered by 5 above 32 m, by 4 above 28 m, by 3 above 20 m; a
// species whose height no longer fits its age lowers the storey's age
// (UpravVek1); its site index follows the height; then stocks and fellings
// are recomputed.
void UpravVysky1(TEtaz* e);
// Changes nothing.
void UpravBezZmeny1(TEtaz* e);
