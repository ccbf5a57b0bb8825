#pragma once
// Owners, parcels and cadastre codes of a compartment: the forest manager of
// the stands from the unit's property table, the forestry office of the
// area records from their cadastral area, a parcel part for every area
// record that keeps parcels, and the forest area summed per owner. None of
// them sets an edited flag.
#include "forest/operations/optable.h"

class TOddeleni;
class TKodPlochaMN;

// Every stand: OLH_XML := OlH_DleTb_Majetky, the manager of the stand's
// owner in the unit's property table (empty when the table or the owner's
// row is missing, never the lookup's marker text).
void DoplnOlH_DleTb_Majetky(TOddeleni& o);

// Every stand group, non-forest land, other land and other area of every
// stand, in that order: LES_URAD := the office of its KU_KOD as the
// record's code lists give it (VypORP; 0 for an area they do not know),
// stored in the form the unit's cadastre-code setting asks for. A failure of
// the code-list tables reaches the caller; the records done stay done.
void DoplnORPdleKU6(TOddeleni& o);

// Every stand group, non-forest land and other land gets its current parcel
// part; a set without one gets an empty parcel part (a new record). Running
// it again makes no second one. The parcel-part counters of the unit call it
// on each compartment before they count.
void DoplnCastParcely(TOddeleni& o);

// Per stand: the element of KodPlochaMN keyed by the stand's MAJ_KOD (made
// when missing) gets Kod := MAJ_KOD and Plocha := Plocha + the stand's
// PlochaPUPFL. The caller makes the set, empties it and owns it; run over
// every compartment of a unit it ends with one element per owner and the
// owner's forest area.
void DoplnPlochyMajitelu(TOddeleni& o, TKodPlochaMN& KodPlochaMN);

// The set of owner areas a table entry was handed (parameter i): raises
// Exception naming the parameter when it is none or of another class.
TKodPlochaMN& KodPlochaMNParametr(const TOperationArgs& a, int i);
