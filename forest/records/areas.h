#pragma once
// Areas of areal records and the area sums of composite records.
#include "forest/records/records.h"

// The area as read: Vymera when PouzivatPlochuJakoVymeru is set, else the
// stored area, rounded to hundredths of a hectare (halves away from zero).
double Plocha(TLesniPlosnyPrvek* p);
