#pragma once
// The growing stock of a compartment as a whole: how much of it agrees with
// the control values from the growth tables and how much looks entered under
// or over bark, the repair of stocks that look over bark, the reductions of
// the main species' stock in the zones of a protected area, and the lowered
// stocking of old stands of four management sets. All work on the stored
// (over-bark) volumes whatever the under-bark switch shows; no stock ends
// negative or NaN, and a stocking of 0 stays 0. None sets an edited flag.
#include "forest/records/records.h"

// The ten sums (m³) of the compartment's species, each set to 0 first. Per
// species the stock per ha v (control c = KontrolniDR_ZAS_HADleETAZ_PS) is
// added to exactly one of: spravneZAS_HA (v = c); odkorZAS_HA (v < c and v
// within 2 of c converted under bark); chybneZAS_HAdolu (v < c otherwise);
// prikorZAS_HA (v > c and within 2 of c converted over bark);
// chybneZAS_HAnahoru (v > c otherwise). The total stock goes the same way
// with KontrolniDR_ZAS_CEL into the CEL sums. Nothing changes.
void Odkorneni(TOddeleni& o, qint32& chybneZAS_HAnahoru, qint32& chybneZAS_HAdolu, qint32& odkorZAS_HA,
    qint32& prikorZAS_HA, qint32& spravneZAS_HA, qint32& chybneZAS_CELnahoru, qint32& chybneZAS_CELdolu,
    qint32& odkorZAS_CEL, qint32& prikorZAS_CEL, qint32& spravneZAS_CEL);

// Per storey: the shares of the species whose stock per ha, and again whose
// total stock, lies strictly between 1.05 and 1.3 times its control value
// are summed; above 80 every species of the storey gets its control values.
void OpravOdkorneni(TOddeleni& o);

// Kept for scripts that call it; does nothing.
void OdkorniPokudJePrikornnene(TOddeleni& o);

// Stock per ha and total of spruce "SM", fir "JD", pine "BO" and beech "BK"
// (code without blanks) times 0.6, 0.1, 0.4, 0.2 (zones 2A, 2B) or 0.8, 0.1,
// 0.4, 0.3 (zone 2C), rounded; other species unchanged.
void UberZasobyvZone2AB(TOddeleni& o);
void UberZasobyvZone2C(TOddeleni& o);

// Storeys older than 80 years of management set "451", "431", "471" or
// "453": stocking ZAKM one tenth lower (a storey already at 0 is left
// alone), then each species' stock per ha and total, stem count and basal
// area recomputed from the tables with the lowered stocking.
void SnizZakmNad80Let(TOddeleni& o);
