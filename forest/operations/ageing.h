#pragma once
// Ageing a compartment's plan by a number of years: every storey grows
// older, every species takes the height and mean diameter its growth curve
// gives for the new age, and its table stock and stocks per hectare and in
// total follow from them. Nothing is saved; the compartment is changed in
// memory only.
//
// Per species (age is the storey's age before ageing, n the years):
//   - the growth type of the species code picks the curve; types 13 and 14
//     (no curve, unknown code) keep height, diameter and stocks;
//   - storeys of 25 years or less follow the site-index polynomial from the
//     species' BON_A; older ones keep the Chapman-Richards site index that
//     fits their current height (PostarsiDynStat: from 80 years on, the
//     site index of the polynomial that fits the current height);
//   - the diameter grows in the proportion of the heights (without a
//     diameter: height + 0.5);
//   - ZAS_TAB_HA from the new height and diameter, then DR_ZAS_HA and
//     DR_ZAS_CEL from ZAS_TAB_HA, ZAST, the storey's ZAKM and the group's
//     area (or, in PostarsiDynStat with pocitatZredPlochy, from the reduced
//     area the species had before).
// Stocks are never negative or NaN: a species whose curve gives no value,
// or whose group has no area where the stock per hectare must be divided by
// it, is reported ("  Chyba : " and its label) and keeps what was written
// before; the walk goes on. Every colour mark of the species, storeys,
// stand groups and stands goes back to the plain mark. Storeys age by n
// even when some of their species failed; n is used as given (0 and
// negative included).
#include <QtGlobal>

class TOddeleni;

void PostarsiDyn(TOddeleni& o, qint32 OKolikPostarsitVEK);
// As PostarsiDyn, with three differences: storeys of 80 years and more
// take the polynomial curve through their current height, a computed
// diameter below 7 cm becomes 0, and
//   - menitOznSkupin: each storey is designated after its new age class
//     (EtazPodleVeku, through the ETAZ setter) and each stand group's PSK
//     becomes the list of its storeys' designations (written into the
//     field as it is: a designation another group still holds is taken
//     over, since that group is renamed later in the same walk);
//   - pocitatZredPlochy: each species keeps its reduced area (DR_ZAS_CEL
//     over ZAS_TAB_HA before ageing), DR_ZAS_CEL := ZAS_TAB_HA × that area
//     and DR_ZAS_HA := DR_ZAS_CEL / the group's area.
void PostarsiDynStat(TOddeleni& o, qint32 OKolikPostarsitVEK, bool menitOznSkupin, bool pocitatZredPlochy);
