#pragma once
// The per-unit assignment tables of a unit (PorPO ... PorKtg, PorZvl and
// the combined KategPor): where a record sits in them. A row belongs to one
// place of the unit: an areal element of a stand (its group key filled), a
// stand, a sub-compartment, a compartment or the whole unit (compartment 0).
#include "forest/codes/codelistcatalog.h"

#include <QString>

class TLesniPlosnyPrvek;
class TPorost;

namespace dx::unittab {

// The place of a stand in the tables: compartment number, sub-compartment
// mark and stand mark (0 and empty texts for a stand outside a unit tree).
struct TStandPlace {
    qint32 odd = 0;
    QString dil;
    QString por;
};
TStandPlace PlaceOf(TPorost* stand);
// The place of the stand that owns the element.
TStandPlace PlaceOf(TLesniPlosnyPrvek* element);

// The group key of an areal element: a stand group's PSK with every blank
// removed; the number of a non-forest land part, other land part or other
// part in decimal; empty for anything else.
QString GroupKey(TLesniPlosnyPrvek* element);

// One assignment table of the unit as the code-list facade hands it out.
struct TAssignmentTable {
    TCodeList list;          // the facade's slot (TB_PorPO)
    const char* name;        // the table's name in messages ("PorPO")
    const char* codeColumn;  // the column of its code ("PO_KOD"); "" for KategPor
};
// The nine protection tables (with group key), PorKtg, PorZvl and the
// combined KategPor. A slot that is none of them must not be asked for
// (asserted); the optimised build answers an entry with an empty name and
// column.
const TAssignmentTable& AssignmentTable(TCodeList list);

}  // namespace dx::unittab
