#pragma once
// The protected-area outputs of the state forest report set: 3 SkOchrPrir
// (by protected area, zone, organisation unit and stand group, with
// subtotals at each level) and 4 OchrPrSum (by protected area, with the
// share of the unit's area). Registered by RegisterProtectedAreaLayouts.
#include "forest/xlsreports/qvtlayouts.h"

#include <QString>

namespace dx::xlsreports {

// The layouts, written into the opened template of the output.
void RozvrzeniSkOchrPrir(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup);
void RozvrzeniOchrPrSum(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup);

// The locality's name: what follows the first "-" of the protected area's
// name (code "-" name), the whole name when it has none.
QString JmenoOchrLokality(const QString& ochrJmeno);
// The name, two blanks, the zone and " zóna".
QString TextZonyOchrLokality(const QString& ochrJmeno, const QString& zona);
// plocha as a per cent of celkem with two decimals, halves to the even
// neighbour (celkem must be above 0).
double PodilZCelkuProcent(double plocha, double celkem);

}  // namespace dx::xlsreports
