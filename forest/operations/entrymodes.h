#pragma once
// Entry-mode codes and colour marks of a compartment. Several values of a
// storey, a species and an afforestation row depend on one another; which
// of them was entered is kept twice: as a stored code of the record
// (ZPZADZAS, ZpZadTV, ZpZadTO, ZpZadZal) and as the blue (aqua) colour mark
// of the entered property, which the grids show. These operations translate
// between the two; DoplnBarvy after a compartment has been read and
// DoplnZpZdPodleBarev before it is written back are inverse on the codes.
#include "forest/records/records.h"

// Marks from the stored codes. A group of values (the areas of a storey,
// an afforestation row, the stock of a species, the thinning volume of a
// species) that already carries a blue mark keeps all its marks. The
// records that end with a blue mark are flagged edited; nothing else is.
// konfliktVBarvach is set false (no two entered values of one group can
// be marked, so no conflict arises).
void DoplnBarvy(TOddeleni& o, bool& konfliktVBarvach);
void DoplnBarvy(TOddeleni& o);
// The same marks for a compartment fetched for display, flagging nothing
// edited: the marks say no more than the stored codes, so a compartment that
// is only looked at has nothing to write back (and a read-only unit can be
// walked without failed saves).
void DoplnBarvyProZobrazeni(TOddeleni& o);

// Stored codes from the blue marks; a code whose properties carry no blue
// mark is left as it is. Sets no edited flag.
void DoplnZpZdPodleBarev(TOddeleni& o);

// The stock entry mode (ZPZADZAS) and the stock marks of every species from
// its storey's method of stock determination M_Z_ZASOBY (1 total stock,
// 2 stock per ha, 3 basal area, 5 stem count; other methods change
// nothing). Sets no edited flag.
void DoplnPodleZjistZasob(TOddeleni& o);

// The stock entry mode as the species stores it (the digits of ZPZADZAS;
// 0 when there are none), whatever its marks say.
int StoredZpZadZas(TDrevina& d);
