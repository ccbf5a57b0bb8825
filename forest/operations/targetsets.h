#pragma once
// Target management sets (CIL_HS) of the area records of a compartment:
// from the management sets of the storeys or from the forest types. The
// lookups of a storey's management set in the unit's management-set list
// (the felling transport code ODVOZ_TEZzHS, the permission of final felling
// below the rotation age PovolenaTezbaDleObmytiHS) are in
// forest/records/regeneration.h. None of these sets an edited flag.
#include "forest/records/records.h"

// CIL_HS of every stand group := CIL_HSzHS of its storeys in index order
// (the last storey decides; a group without storeys keeps its value).
void DoplnCIL_HSzHS(TOddeleni& o);
// The same with the three-digit form CIL_HSzHS_TVL.
void VypCIL_HSzHS_TVL(TOddeleni& o);
// CIL_HS of the stand groups, non-forest land and other land of every stand
// from the forest-type table by their LT (other areas are left alone).
void DoplnCIL_HSzLT(TOddeleni& o);
