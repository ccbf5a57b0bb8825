#pragma once
// Repairs of a compartment's designations and clean-ups of compartments
// delivered by other systems. Designations go through their setters (which
// normalise them and rename the records); a stand-group designation that
// another group of the stand already has is refused by the setter, which
// tells the user, and the group keeps the designation it had. Records
// removed here go into their parents' deleted-children sets, so the next
// save deletes their stored rows. Nothing is saved.
#include <QtGlobal>

class TOddeleni;

// Each stand group's PSK normalised with a leading "0" turned into a blank
// ("01" -> " 1 "), then its storeys' ETAZ normalised likewise.
void UberNulyVPSK(TOddeleni& o);
// Each storey's ETAZ normalised with a leading "0" turned into a blank, then
// the group's PSK := its storeys' designations, greatest first, joined by "/".
void Uber0vOznPSK(TOddeleni& o);
// Every sub-compartment lettered "A", every stand's POR lower-cased; species
// and afforestation codes "BOR" become "BO "; species "000" and "???" and
// afforestation rows of less than 0.001 ha (or no number) are removed.
void OpravDrevinyAOznaceni(TOddeleni& o);
// Stands' POR lower-cased; letters stored as code-page-852 numbers in hex
// ("E7", "A1", ...) in POR_TEXT and PSK_TEXT decoded.
void OpravTextyZKodu852(TOddeleni& o);
// Stands' POR lower-cased; "=" removed from POR_TEXT, PSK, PSK_TEXT and ETAZ.
void OdstranRovnitka(TOddeleni& o);
// A compartment surveyed on a field tablet prepared for checking: the marks
// of its designations, ages, stockings and species data fixed (aqua), every
// stand's categories := "10", every storey's area 1 ha (and thinning or
// cleaning area 1 ha where a count is given without area), DR_ZAS_HA from
// the table stock, share and stocking.
void UpravZTabletu(TOddeleni& o);
