#pragma once
// Repairs of the prescribed interventions of a compartment and of the
// values that follow from its management sets: felling and thinning areas
// snapped to the storey area, felling volumes against the stock, thinnings
// entered as a percentage, missing felling reasons, regeneration ages, and
// rotation, regeneration period and management method from the unit's
// management-set list (cisHsMN of the code-list container).
//
// Each walks sub-compartments, stands, stand groups, storeys and species in
// set order and changes the compartment in memory only; none sets an edited
// flag (the runner marks the compartment before writing it back). Volumes
// are whole m³ rounded half to even from the stored (over-bark) values; no
// repair writes a negative or non-numeric volume, and a stocking (ZAKM) is
// never touched.
#include "forest/records/records.h"

// Intervention areas within tolerance of the storey area become the storey
// area: a thinning (cleaning) area above 0.001 ha that falls short of
// ETAZ_PS by more than 0.001 and less than 0.011 ha; a felling area above
// 0.001 ha that exceeds ETAZ_PS by more than 0.001 ha or falls short by more
// than 0.001 and less than 0.031 ha, and then every species fells its whole
// stock (DR_TO := DR_ZAS_CEL). An afforestation area that was within 0.011
// ha of the felling area (both above 0.001) follows the felling area.
void OpravTezbyCele(TOddeleni& o);

// DR_TO of each species whose DR_TO mark is not blue := Round(DR_ZAS_HA ×
// the storey's TO_P) when that differs from it by more than 1 m³, limited
// to DR_ZAS_CEL. A felling area that is no number or below 0 counts as 0.
void OpravTezbyDrBile(TOddeleni& o);

// Where the storey's TV_P is not the stand group's area (to three
// decimals), a species whose N_ProcentoTV is marked blue gets DR_TV :=
// Round(DR_ZAS_CEL × N_ProcentoTV / 100); then every species thinned at
// 100 % takes its whole stock (N_ObjemHaTV := DR_ZAS_HA, DR_TV :=
// DR_ZAS_CEL).
void OpravProbirky100(TOddeleni& o);

// A storey under 80 years with a felling (TO_P above 0.001 ha or a felling
// volume) and a felling reason "0" or empty gets reason "4" below its
// regeneration age POC_OBNOVY, else "6".
void OpravDuvodTez0Ml80LetNa4a6(TOddeleni& o);

// A regeneration age that is not 0 and ends in 0 is moved on by one year
// (80 becomes 81).
void UpravPOC_OBNOVYna1(TOddeleni& o);

// OBMYTI, OBN_DOBA and POC_OBNOVY of every storey from the management-set
// row of its HS; all three 0 when the list has no such row (or the storey
// reaches no code-list container).
void Uprav_Obm_ObnD_PocObn_Zatwin(TOddeleni& o);

// HOSP_ZP of every stand group from the management-set row of its oldest
// storey (the first of equal ages); 0 when the list has no such row. A
// group without storeys is reported ("V porostní skupině ... neumím nalézt
// hosp.způsob, etáž=nil") and left alone.
void UpravHosp_zp_dleHSZatwin(TOddeleni& o);

// HS of every storey := the management set the rule tables give
// (HSdleZatwinNas); each storey whose set changes is reported with its
// label, the old and the new set.
void UpravHSdleZatwin(TOddeleni& o);

// DR_TV, N_ObjemHaTV and N_ProcentoTV of every species × 0.8, rounded.
void UberProbirky(TOddeleni& o);

// Thinning and cleaning cancelled in every storey of management set
// "451p"; the walk leaves the last visited sub-compartment, stand, stand
// group and storey current in their sets.
void OpravProbirkyProHalmer(TOddeleni& o);
