#pragma once
// Proposals of cleaning, thinning and felling of a storey, their
// cancelling and classification, and the computed thinning percentage.
//
// Every operation works on one storey and its live species (records must
// not be null). Marks named below are set to clInfoBk, and only on a record
// that has a mark list. No proposal gives a negative or non-numeric area or
// volume.
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// ---- the built-in species table ---------------------------------------------------

// The position of a species code in the built-in table (1 to 82; 83 for a
// code not in it) and its growth type (14 for a code not in it). The code
// is upper-cased and a two-letter code padded with one blank; a code
// shorter than two characters is reported ("Chybné zadání dřeviny") and
// then not found.
int FindDrevinaIndex(const QString& code);
int FindDrevinaGrowthType(const QString& code);

// The adjustment of a valuable admixture (a species under 25 %): by the
// code's group the value is divided by 3 or by 2 (integer division) or
// doubled, then limited to 100. thirdAndHalf: whether the dividing groups
// apply; doubled: whether the doubling group does. Codes of no group keep
// the value (also not limited).
qint32 UpravaHodnotnePrimesi(const QString& code, qint32 percent, bool thirdAndHalf, bool doubled);

// The computed thinning percentage of a species from the built-in thinning
// table: code, the storey's ZAKM and VEK, the ZasetrovatHodnotnePrimesy
// setting, the second character of the stand group's LT (a blank when LT
// is shorter), the species' BON_A and ZAST. 99 for a species of no thinning
// group (the admixture adjustment still applies).
qint32 ComputeThinningPercent(
    const QString& code, qint32 zakm, qint32 vek, bool zasetrovat, QChar ltSecond, qint32 bonA, qint32 zast);

// ---- proposals --------------------------------------------------------------------

// Cleaning over the whole storey: PRO_P := ETAZ_PS, PRO_NAL "1", PRO_POC
// 1. No marks, no edited flag.
void navrhniProrezavku1(TEtaz* e);
// Thinning over the area not under regeneration felling: TV_P := ETAZ_PS −
// TO_P (0 when that is negative or no number), TV_NAL "1", TV_POC 1. No
// marks, no edited flag.
void navrhniProbirku1(TEtaz* e);

// ---- cancelling and clearing ------------------------------------------------------

// Cleaning: PRO_P 0, PRO_NAL empty, PRO_POC 0; the storey edited.
void ZrusProrezavku(TEtaz* e);
// Thinning: TV_P 0, TV_NAL empty, TV_POC 0, and each species' DR_TV,
// N_ProcentoTV and N_ObjemHaTV 0; all edited.
void ZrusProbirku(TEtaz* e);
// The species' thinning values 0 (the storey's area stays); all edited.
void SmazKubikyVProbirce(TEtaz* e);
// The species' DR_TO 0; all edited.
void SmazKubikyVTezbe(TEtaz* e);
// Cancels the storey's regeneration felling (area, urgency, reason,
// method and the species' volumes); a species is marked edited only when
// its DR_TO was not 0.
void ZrusTezbu(TEtaz* e);
// Every afforestation row, last first, moves to the deleted set; ZAL_P_TAX
// 0, ZAL_DRUH "-"; the storey edited.
void ZrusZalesneni(TEtaz* e);

// ---- felling volumes and flags ----------------------------------------------------

// DR_TO of each species whose DR_TO mark is recomputable := Round(DR_ZAS_HA
// × TO_P + DR_ZAS_HA × TBH_P × ProcentoTBH / 100) (over bark); a blue mark
// or none leaves it, an unknown colour is reported and leaves it. Every
// species is marked edited.
void DoplnDR_TOPoTBH(TEtaz* e);
// Whether some species carries the storey's felling (thinning) area alone;
// a second flagged species is reported.
bool ExistujeJedinaProTO_P(TEtaz* e);
bool ExistujeJedinaProTV_P(TEtaz* e);
// Keeps the thinning-area flag only on the first species.
void SmazVicenezJednuJedinouProTV_P(TEtaz* e);
// The kind of measure: 10 when Etaz_TV < Etaz_TO; else 11 when TV_P −
// PRO_P > 0.005; else 12 when PRO_P > 0.005; else 0.
qint32 DruhVykonu(TEtaz* e);

// ---- column routines --------------------------------------------------------------
